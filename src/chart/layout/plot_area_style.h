// FCPlotAreaStyle: the appearance record of the plot area and the owner of
// everything that describes the plots: the plot styles (one per plot, each
// naming the data series it draws), the series styles (one per data series,
// indexed by series index), the trend lines, the two grid-line styles and
// the four axis styles, with the plot area's own border, fill and fade-in.
// The chart-area style holds one and sets chartStyle to itself; through it
// the plot-area style reaches the chart's number format.
#ifndef KLV_CHART_LAYOUT_PLOT_AREA_STYLE_H
#define KLV_CHART_LAYOUT_PLOT_AREA_STYLE_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/zbx.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/grid_line_style.h"
#include "chart/styles/line_style.h"

class FCChartAreaStyle;
class FCPlotStyle;
class FCSeriesStyle;
class FCTrendStyleList;
class ZBNumberPrinterParams;

class FCPlotAreaStyle {
public:
    FCChartAreaStyle* chartStyle;          // the owning chart style, set by it; gives the chart's
                                           //   locale; not owned; null
    FCLineStyle border;                    // border of the plot-area rectangle; on, black, 20 twips
    FCFillStyle fill;                      // fill of the rectangle; none
    FCGridLineStyle gridLines[2];          // lines at the horizontal axis' ticks (first) and the vertical
                                           //   axis' ticks (second, major and minor lines off)
    FCAxisStyle vAxis1Style;               // primary vertical axis
    FCAxisStyle vAxis2Style;               // secondary vertical axis
    FCAxisStyle hAxis1Style;               // primary horizontal axis
    FCAxisStyle hAxis2Style;               // secondary horizontal axis
    int32_t animKind;                      // 1 none, 2 fade in of background and grid lines; 1
    float animStart;                       // start of the fade, seconds; 0
    float animEnd;                         // end of the fade, seconds; 0.25
    ZBTArray<FCSeriesStyle*> seriesStyles; // series style of each series index; owned; null entries allowed
    int32_t baseSeriesCount;               // series styles that came from the style file or pack; 0
    ZBTArray<FCPlotStyle*> plotStyles;     // the plot styles in plot order; owned; no null entries
    FCTrendStyleList* trends;              // trend lines of the series; owned; null: none

    // The defaults above.
    FCPlotAreaStyle();
    // Deletes every plot style and every series style.
    ~FCPlotAreaStyle();

    FCPlotAreaStyle(FCPlotAreaStyle const&) = delete;
    FCPlotAreaStyle& operator=(FCPlotAreaStyle const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // The chart's number-format parameters, reached through chartStyle;
    // null while there is no chart style.
    ZBNumberPrinterParams* getNumberFormat() const;
    // The chart's size, twips, reached through chartStyle; false while there
    // is no chart style.
    bool getChartSize(int32_t* width, int32_t* height) const;
};

#endif
