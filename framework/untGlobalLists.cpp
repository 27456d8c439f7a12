// List-view, tree-view, icon and control helpers of the global object.
#include "untGlobalBase.h"
