#include "chart/layout/grid_line.h"

FCGridLine::FCGridLine(int kind_) : kind(kind_), style(nullptr) {}

FCGridLine::~FCGridLine() {}
