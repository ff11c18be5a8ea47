// The one shared empty string block of every string class.
#include "base/string_core.h"

// Count 0x3FFFFFFF: far from zero whichever way copies and releases of empty
// strings make it drift; it is never consulted.
ZBStringEmptyBlock g_zbStringEmptyBlock = {0, 1, 0x3FFFFFFF, 0};
