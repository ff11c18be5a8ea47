// FCGridLine: the grid of one direction of the plot area: lines across the
// plot rectangle at the tick positions of one axis and coloured bands
// between neighbouring positions. The plot area owns two: kind 0 draws
// vertical lines at the ticks of the horizontal axis, kind 1 horizontal
// lines at the ticks of the vertical axis. Each takes its look from one
// grid-line style of the plot-area style. The nodes are built by the
// chart build and handed to the scene by the plot area.
#ifndef KLV_CHART_LAYOUT_GRID_LINE_H
#define KLV_CHART_LAYOUT_GRID_LINE_H

#include <cstddef>

#include "base/zbx.h"
#include "chart/layout/nodes_array.h"

class FCGridLineStyle;
class FCHAxis;
class FCPlotArea;
class FCVAxis;
class FGScene;

class FCGridLine {
public:
    int kind;               // 0 vertical lines (horizontal axis' ticks), 1 horizontal lines
    FCGridLineStyle* style; // set by the plot area; not owned; null
    FCNodesArray bands;     // one shape node per drawn band; owning
    FCNodesArray lines;     // one shape node holding all lines; owning

    // Both arrays empty and owning, no style.
    explicit FCGridLine(int kind_);
    // Destroys both arrays with their nodes.
    virtual ~FCGridLine();

    // Builds the bands and the lines across the plot area's inner rectangle
    // at the ticks of the axis of this kind (hAxis for kind 0, vAxis for
    // kind 1); either axis may be null. animate is not used.
    void build(FCPlotArea* plotArea, FCHAxis* hAxis, FCVAxis* vAxis, FGScene* scene, bool animate);
    // Whether the grid of this kind draws anything against these axes.
    bool isShown(FCHAxis* hAxis, FCVAxis* vAxis) const;

    FCGridLine(FCGridLine const&) = delete;
    FCGridLine& operator=(FCGridLine const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }
};

#endif
