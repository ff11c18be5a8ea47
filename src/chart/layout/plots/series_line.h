// SeriesLine: what the morph animations of the line, XY and bubble plots
// keep of one series while they build it: its point list, the path length
// up to every point (the drawing animation only) and the y of its mean
// value (the scale animations).
#ifndef KLV_CHART_LAYOUT_PLOTS_SERIES_LINE_H
#define KLV_CHART_LAYOUT_PLOTS_SERIES_LINE_H

#include "base/tarray.h"
#include "scene/geometry.h"

struct SeriesLine {
    ZBTArray<FGPoint> points; // position of every present value, value order, twips
    ZBTArray<float> lengths;  // cumulative path length at every point; empty unless drawing
    int baseY = 0;            // y of the series' reference line, twips
};

#endif
