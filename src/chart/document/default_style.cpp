#include "chart/document/default_style.h"

char const kFCDefaultStyleText[] = "";
