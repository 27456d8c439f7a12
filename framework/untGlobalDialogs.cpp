// File dialogs, folder browser, mail and web links and the process list.
#include "untGlobalBase.h"
