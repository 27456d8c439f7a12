// Window helpers of the global object.
#include "untGlobalBase.h"
