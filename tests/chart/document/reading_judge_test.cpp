// The judge of a table reading.
#include <gtest/gtest.h>

#include "chart/document/reading_judge.h"
