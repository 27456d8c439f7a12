// Starting other programs.
#include "untGlobal.h"
