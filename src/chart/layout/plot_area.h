// FCPlotArea: the chart element that holds the plots, the four axes and the
// two grid lines. The chart area gives it a rectangle and its style, asks
// it to create its plots from the plot-area style, to lay itself out and
// later to build its nodes and add them to the scene. Plots and axes reach
// the chart (its number settings, its locale, its selection outlines)
// through it.
#ifndef KLV_CHART_LAYOUT_PLOT_AREA_H
#define KLV_CHART_LAYOUT_PLOT_AREA_H

#include <cstdint>

#include "base/tarray.h"
#include "chart/document/element.h"
#include "chart/layout/grid_line.h"
#include "chart/layout/h_axis.h"
#include "chart/layout/v_axis.h"
#include "scene/geometry.h"

class FCChartArea;
class FCChartAreaStyle;
class FCChartSelRep;
class FCPlot;
class FCPlotAreaStyle;
class FGNode;
class ZBNumberPrinterParams;

// Axis numbers of isAxisUsed.
constexpr int kFCAxisV1 = 0;
constexpr int kFCAxisV2 = 1;
constexpr int kFCAxisH1 = 2;
constexpr int kFCAxisH2 = 3;

class FCPlotArea : public FCElement {
public:
    FCChartArea* chartArea;    // the owning chart area; not owned; null
    FCPlotAreaStyle* style;    // the plot-area style, owned by the chart-area style; null
    ZBTArray<FCPlot*> plots;   // in the order of the style's plot styles; owned; no null entries
    FGRect inner;              // inner plot rectangle in which plots draw (xmin left, xmax right,
                               //   ymin top, ymax bottom; twips, inclusive); set by the layout; 0
    FCGridLine gridLines[2];   // kind 0 (at the horizontal axis' ticks), kind 1 (the vertical's)
    FCHAxis hAxis1;            // primary horizontal axis
    FCHAxis hAxis2;            // secondary horizontal axis
    FCVAxis vAxis1;            // primary vertical axis
    FCVAxis vAxis2;            // secondary vertical axis
    FGNode* background;        // node of the background rectangle; owned; null

    // Empty rectangle; no chart area, style or plots; inner rectangle 0;
    // grid lines of kinds 0 and 1; the four axes; no background.
    FCPlotArea();
    // Deletes the background node and every plot, then the axes and grid
    // lines go.
    ~FCPlotArea() override;

    // Stores the chart area and makes this the owner of the four axes.
    void setChartArea(FCChartArea* area);
    // The plot-area style of chartStyle (null for a null chart style);
    // grid line 0 takes its first grid-line style, grid line 1 its second,
    // each axis the axis style of the same name.
    void setStyle(FCChartAreaStyle* chartStyle);
    // Deletes every plot (its slot nulled first) and frees the list; then
    // appends a plot for each plot style of the style, in order. A plot
    // style whose kind makes no plot adds none.
    void createPlots();
    // Deletes every plot and frees the list.
    void deletePlots();

    // Whether the axis (kFCAxisV1, kFCAxisV2, kFCAxisH1, kFCAxisH2) has
    // plots; false for other numbers.
    bool isAxisUsed(int which) const;
    // The chart's locale identifier from the chart area's style; 0 without
    // one.
    int32_t getLocale() const;
    // The chart's number parameters; null without a chart area or style.
    ZBNumberPrinterParams* getNumberParams() const;
    // The chart area's selection outlines; null when none are being made.
    FCChartSelRep* getChartSelRep() const;
};

#endif
