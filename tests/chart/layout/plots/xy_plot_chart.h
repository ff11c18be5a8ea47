// Test helper of the XY and bubble plot tests: a plot against two hand-set
// value axes (0 to 100 unless a test sets them) around a plot rectangle,
// series made from X, Y and Z lists, and readers of the built nodes.
#ifndef KLV_TESTS_CHART_LAYOUT_PLOTS_XY_PLOT_CHART_H
#define KLV_TESTS_CHART_LAYOUT_PLOTS_XY_PLOT_CHART_H

#include <cstdint>
#include <utility>
#include <vector>

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/document/chart_area.h"
#include "chart/layout/axes_frame.h"
#include "chart/layout/plots/plot_bubble.h"
#include "chart/layout/plots/plot_xy.h"
#include "chart/layout/plots/test_plot.h"
#include "chart/layout/plots/value_plot_chart.h"
#include "chart/styles/plot_style_kinds.h"
#include "scene/curves.h"
#include "scene/node.h"
#include "scene/scene.h"

// An XY (Plot = FCPlotXY, Style = FCPlotXYStyle) or bubble chart.
template <class Plot, class Style>
struct PointChart {
    AxesFrame frame;
    FCData data;
    FGScene scene;
    Style* pointStyle; // owned by frame.style
    Plot plot;
    FCChartArea chartArea; // holds the selection outlines once selection() is called

    explicit PointChart(FGRect inner = FGRect(0, 4000, 0, 2000))
        : frame(inner.xmin, inner.xmax, inner.ymin, inner.ymax), pointStyle(new Style(&frame.style)),
          plot(&frame.area, pointStyle)
    {
        frame.style.plotStyles.append(pointStyle);
        plot.hAxis = &frame.area.hAxis1;
        plot.vAxis = &frame.area.vAxis1;
        plot.valueAxis = plot.vAxis;
        setAxis(h(), 0, 100);
        setAxis(v(), 0, 100);
        scene.width = 4200;
        scene.height = 2200;
    }
    ~PointChart() { frame.area.chartArea = nullptr; }

    static void setAxis(FCAxisStyle& axis, double minimum, double maximum)
    {
        axis.minimum = minimum;
        axis.maximum = maximum;
        axis.majorStep = (maximum - minimum) / 10;
    }
    FCAxisStyle& h() { return frame.style.hAxis1Style; }
    FCAxisStyle& v() { return frame.style.vAxis1Style; }
    FCSeriesStyle& seriesStyle(int i) { return *frame.style.ownSeriesStyle(i); }
    FGNode* markerHolder(int i) { return plot.markerHolders.data[i]; }
    FGNode* labelHolder(int i) { return plot.labelHolders.data[i]; }

    // A new series listed in the plot style with its series style; its
    // index. An empty Z list leaves the series without Z values.
    int addSeries(std::vector<double> const& xs, std::vector<double> const& ys, std::vector<double> const& zs = {})
    {
        FCDataSeries* series = data.newSeries();
        fillValues(series->x, xs);
        fillValues(series->y, ys);
        if (!zs.empty())
            fillValues(series->z, zs);
        pointStyle->addSeries(series->index);
        frame.style.ensureSeriesStyles(series->index + 1);
        return series->index;
    }
    // The chart's selection outlines from the next build on.
    FCChartSelRep* selection()
    {
        if (!chartArea.selectionReps)
            chartArea.selectionReps = new FCChartSelRep();
        frame.area.chartArea = &chartArea;
        return chartArea.selectionReps;
    }
    void build(bool interactive = false, bool animate = false)
    {
        frame.style.prepare(scene.lib);
        plot.prepareData(&data);
        plot.build(&data, &scene, animate, interactive);
    }
    SwfMovie movie()
    {
        addPlotToScene(plot, scene);
        return compiledScene(scene);
    }
};

typedef PointChart<FCPlotXY, FCPlotXYStyle> XYChart;
typedef PointChart<FCPlotBubble, FCPlotBubbleStyle> BubbleChart;

// Indices of the non-null children of a holder.
inline std::vector<int> filledSlots(FGNode const* holder)
{
    std::vector<int> out;
    for (int i = 0; holder && i < holder->children.count; ++i) {
        if (holder->children.data[i])
            out.push_back(i);
    }
    return out;
}

inline std::vector<std::pair<int, int>> pointPairs(ZBTArray<FGPoint> const& a)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < a.count; ++i)
        out.emplace_back(a.data[i].x, a.data[i].y);
    return out;
}

// The times of a curve's first and last keys; (-1, -1) without a curve.
inline std::pair<float, float> keySpan(FGFCurve const* curve)
{
    if (!curve || curve->keys.count == 0)
        return {-1.0f, -1.0f};
    return {curve->keys.data[0]->time, curve->keys.data[curve->keys.count - 1]->time};
}

// The nodes of every array of a group, in order.
inline std::vector<FGNode*> groupNodes(FCNodesGroup const& group)
{
    std::vector<FGNode*> out;
    for (int a = 0; a < group.count; ++a) {
        for (int i = 0; group.data[a] && i < group.data[a]->count; ++i)
            out.push_back(group.data[a]->data[i]);
    }
    return out;
}

// The value pushed first by each button definition of the movie (the
// first action of its first condition: a Push of one 32-bit integer).
inline std::vector<int> firstButtonPushes(SwfMovie const& movie)
{
    std::vector<int> out;
    for (SwfTag const& tag : movie.tags) {
        if (tag.code != 34 || tag.body.size() < 5)
            continue;
        std::vector<uint8_t> const& b = tag.body;
        size_t at = 3 + size_t(b[3] | (b[4] << 8)); // the action offset counts from its own field
        // Condition offset and condition words, then the Push action.
        at += 4;
        if (at + 8 > b.size() || b[at] != 0x96 || b[at + 3] != 7) {
            out.push_back(-1);
            continue;
        }
        out.push_back(int(uint32_t(b[at + 4]) | uint32_t(b[at + 5]) << 8 | uint32_t(b[at + 6]) << 16
                          | uint32_t(b[at + 7]) << 24));
    }
    return out;
}

#endif
