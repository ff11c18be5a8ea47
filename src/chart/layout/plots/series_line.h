// SeriesLine: what the morph animations of the line, XY and bubble plots
// keep of one series while they build it: its point list, the path length
// up to every point and the length its line's pieces draw (the drawing
// animation only) and the y of its mean value (the scale animations).
#ifndef KLV_CHART_LAYOUT_PLOTS_SERIES_LINE_H
#define KLV_CHART_LAYOUT_PLOTS_SERIES_LINE_H

#include <cstddef>

#include "base/tarray.h"
#include "base/zbx.h"
#include "scene/geometry.h"

struct SeriesLine {
    ZBTArray<FGPoint> points; // position of every present value, value order, twips
    ZBTArray<float> lengths;  // cumulative path length at every point; empty unless drawing
    float drawnLength = 0;    // the path length its drawing animation draws, twips: its line as
                              // thinned and dashed, which may be far shorter than the points' path
    int baseY = 0;            // y of the series' reference line, twips

    // Records live in hook memory; new yields null when it runs out.
    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }
};

#endif
