#include "untVantaFile.h"
