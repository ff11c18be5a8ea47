// Test helper of the column, bar, line and area plot tests: plots against
// hand-set axes around a plot rectangle, their common set-up, the extents
// of the shapes they draw, and readers of node state and point lists.
#ifndef KLV_TESTS_CHART_LAYOUT_PLOTS_VALUE_PLOT_CHART_H
#define KLV_TESTS_CHART_LAYOUT_PLOTS_VALUE_PLOT_CHART_H

#include <algorithm>
#include <climits>
#include <ostream>
#include <utility>
#include <vector>

#include "chart/document/chart_data.h"
#include "chart/layout/axes_frame.h"
#include "chart/layout/plots/plot_bar.h"
#include "chart/layout/plots/plot_column.h"
#include "chart/layout/plots/plot_line.h"
#include "chart/layout/plots/test_plot.h"
#include "chart/styles/label_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "io/memory_streams.h"
#include "scene/compiler.h"
#include "scene/morph.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "support/swf_walker.h"


// The extent of a shape's edges: (xmin, xmax, ymin, ymax); all INT_MIN
// for a node without edges.
struct Extent {
    int32_t x0 = INT32_MIN;
    int32_t x1 = INT32_MIN;
    int32_t y0 = INT32_MIN;
    int32_t y1 = INT32_MIN;
    bool operator==(Extent const& o) const { return x0 == o.x0 && x1 == o.x1 && y0 == o.y0 && y1 == o.y1; }
};

inline std::ostream& operator<<(std::ostream& out, Extent const& e)
{
    return out << "x " << e.x0 << ".." << e.x1 << " y " << e.y0 << ".." << e.y1;
}

inline Extent shapeExtent(FGShape const* shape)
{
    Extent e;
    if (!shape)
        return e;
    bool firstPoint = true;
    auto take = [&](FGPoint const& p) {
        if (firstPoint) {
            e.x0 = e.x1 = p.x;
            e.y0 = e.y1 = p.y;
            firstPoint = false;
            return;
        }
        e.x0 = std::min(e.x0, p.x);
        e.x1 = std::max(e.x1, p.x);
        e.y0 = std::min(e.y0, p.y);
        e.y1 = std::max(e.y1, p.y);
    };
    for (int i = 0; i < shape->edges.count; ++i) {
        take(shape->edges.data[i].from);
        take(shape->edges.data[i].to);
    }
    return e;
}

// The extent of a shape node's shape; of a morph node's start shape (end
// set: its end shape).
inline Extent extentOf(FGNode const* node, bool end = false)
{
    FGChar* content = node ? node->content : nullptr;
    if (content && content->kind == FGChar::kShape)
        return shapeExtent(static_cast<FGShape const*>(content));
    if (content && content->kind == FGChar::kMorph) {
        FGMorph const* morph = static_cast<FGMorph const*>(content);
        return shapeExtent(end ? morph->end : morph->start);
    }
    return Extent();
}

// The plot's nodes added to the scene in every pass.
inline void addPlotToScene(FCPlot& plot, FGScene& scene)
{
    plot.addToScenePass1(&scene);
    plot.addToScenePass2(&scene);
    plot.addToScenePass3(&scene);
    plot.addLabelsToScene(&scene);
}

// The scene finished as a chart's build finishes it (its fill sides
// settled), compiled and read back by the SWF walker; a scene that does
// not compile gives a movie with that error.
inline SwfMovie compiledScene(FGScene& scene)
{
    scene.settleFills();
    FGCompiler compiler;
    ZBOutMemStream* stream = nullptr;
    if (!compiler.compileToMemory(stream, &scene)) {
        SwfMovie failed;
        failed.errors.push_back("the scene does not compile");
        return failed;
    }
    SwfMovie movie = swfWalk(stream->data, size_t(stream->size));
    delete stream;
    return movie;
}

// A node's state at time t: shown, alpha (1 without an alpha curve),
// position and morph ratio.
inline bool visibleAt(FGNode* node, float t)
{
    node->visible._setTime(t);
    return node->visible.value;
}

inline float alphaAt(FGNode* node, float t)
{
    float a = 1.0f;
    node->getAlphaAt(t, a);
    return a;
}

inline ZBVector2T<float> positionAt(FGNode* node, float t)
{
    node->position._setTime(t);
    return node->position.value;
}

inline float ratioAt(FGNode* node, float t)
{
    node->ratio._setTime(t);
    return node->ratio.value;
}

// The node's shape, or null when it holds none.
inline FGShape* shapeOf(FGNode* node)
{
    return node && node->content && node->content->kind == FGChar::kShape ? static_cast<FGShape*>(node->content)
                                                                         : nullptr;
}

// A point list as (x, y) pairs.
inline std::vector<std::pair<int, int>> pointList(ZBTArray<FGPoint> const& a)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < a.count; ++i)
        out.push_back({a.data[i].x, a.data[i].y});
    return out;
}

// n values on an axis of 0 to 100 that leap between its lower part (0 to
// 39) and its upper part (60 to 99) in turn, from a fixed generator of the
// seed: the dense noisy series whose neighbours never lie close.
inline std::vector<double> leapingValues(int n, unsigned seed)
{
    std::vector<double> values;
    unsigned state = seed;
    for (int i = 0; i < n; ++i) {
        state = state * 1103515245u + 12345u;
        values.push_back(double((state >> 16) % 40u) + (i % 2 ? 0 : 60));
    }
    return values;
}

inline std::vector<wchar_t const*> categoryNames(int n)
{
    static wchar_t const* const names[] = {L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h",
                                           L"i", L"j", L"k", L"l", L"m", L"n", L"o", L"p"};
    std::vector<wchar_t const*> out;
    for (int i = 0; i < n; ++i)
        out.push_back(names[i % 16]);
    return out;
}

// The set-up every category chart shares: style joins the frame's plot
// styles, data gets categories categories and one value series of style
// per entry of ys, and plot is hung on the primary axes, the horizontal one
// carrying the categories (the vertical one with categoriesUpright).
inline void setUpCategoryChart(AxesFrame& frame, FCData& data, FCPlotStyle* style, FCPlot& plot, int categories,
                               std::vector<std::vector<double>> const& ys, bool categoriesUpright = false)
{
    frame.style.plotStyles.append(style);
    std::vector<wchar_t const*> names = categoryNames(categories);
    data.setCategories(names.data(), categories);
    for (std::vector<double> const& values : ys)
        addValueSeries(data, frame.style, style, values);
    plot.hAxis = &frame.area.hAxis1;
    plot.vAxis = &frame.area.vAxis1;
    if (categoriesUpright) {
        plot.categoryAxis = plot.vAxis;
        plot.valueAxis = plot.hAxis;
        frame.area.vAxis1.categoryAxis = true;
    } else {
        plot.categoryAxis = plot.hAxis;
        plot.valueAxis = plot.vAxis;
        frame.area.hAxis1.categoryAxis = true;
    }
}

// A value label's look in the plot tests: a solid box without borders
// round the text, font size 200 (no font: a box of 600 x 200 twips for
// three characters), side margins 150 %, no top or bottom margin.
inline void boxedLabel(FCLabelStyle& label)
{
    label.font.size = 200;
    label.frame.fill.type = kFCFillSolid;
    label.frame.allSides = true;
    label.frame.borders[0].fill.type = kFCFillNone;
    label.frame.horizontalMargin = 150;
    label.frame.verticalMargin = 0;
}

// A column plot against hand-set axes: the primary horizontal axis carries
// the categories, the primary vertical one the values (0 to 100, crossing
// at 0), around the plot rectangle 0..11999 x 0..5999. The columns are
// drawn with the value style's default box (borders included), whose
// outer corners are the column's ends.
struct ColumnChart {
    AxesFrame frame;
    FCData data;
    FGScene scene;
    FCPlotColumnStyle* columnStyle; // owned by frame.style
    FCPlotColumn plot;

    ColumnChart(int categories, std::vector<std::vector<double>> const& ys, FGRect inner = FGRect(0, 11999, 0, 5999))
        : frame(inner.xmin, inner.xmax, inner.ymin, inner.ymax),
          columnStyle(new FCPlotColumnStyle(&frame.style)), plot(&frame.area, columnStyle)
    {
        setUpCategoryChart(frame, data, columnStyle, plot, categories, ys);
        h().axisLineShown = false;
        setScale(0, 100, 0);
    }

    FCAxisStyle& h() { return frame.style.hAxis1Style; }
    FCAxisStyle& v() { return frame.style.vAxis1Style; }
    FCSeriesStyle& seriesStyle(int i) { return *frame.style.ownSeriesStyle(i); }
    FCPlotColumn::NDValue* value(int series, int d)
    {
        if (series >= plot.seriesNodes.count || !plot.seriesNodes.data[series])
            return nullptr;
        FCPlot::NDSeries* record = plot.seriesNodes.data[series];
        return d < record->count ? record->data[d] : nullptr;
    }
    Extent column(int series, int d)
    {
        FCPlotColumn::NDValue* v = value(series, d);
        return v && v->bodies.count ? extentOf(v->bodies.data[0]) : Extent();
    }

    void setScale(double minimum, double maximum, double crossing)
    {
        v().minimum = minimum;
        v().maximum = maximum;
        v().majorStep = (maximum - minimum) / 10;
        v().primaryCrossing = crossing;
    }
    // Labels of the Y value on every value of every series, in a box of
    // 600 x 200 twips without a font (size 200, side margins 150 %).
    void labelAll()
    {
        for (int i = 0; i < frame.style.seriesStyles.count; ++i) {
            FCLabelStyle& label = seriesStyle(i).defaultLabelStyle;
            label.contents = kFCLabelY;
            boxedLabel(label);
        }
    }
    void build(bool interactive = false, bool animate = false)
    {
        frame.style.prepare(scene.lib);
        plot.prepareData(&data);
        plot.build(&data, &scene, animate, interactive);
    }
};

inline std::vector<double> repeated(int n, double v)
{
    return std::vector<double>(size_t(n), v);
}


// A bar plot against hand-set axes: the primary vertical axis carries the
// categories (its line at x = 0), the primary horizontal one the values (0
// to 100), around the plot rectangle 0..11999 x 0..1000.
struct BarChart {
    AxesFrame frame;
    FCData data;
    FGScene scene;
    FCPlotBarStyle* barStyle; // owned by frame.style
    FCPlotBar plot;

    BarChart(int categories, std::vector<std::vector<double>> const& ys, FGRect inner = FGRect(0, 11999, 0, 1000))
        : frame(inner.xmin, inner.xmax, inner.ymin, inner.ymax), barStyle(new FCPlotBarStyle(&frame.style)),
          plot(&frame.area, barStyle)
    {
        setUpCategoryChart(frame, data, barStyle, plot, categories, ys, true);
        frame.area.vAxis1.position = inner.xmin;
        v().axisLineShown = false;
        h().minimum = 0;
        h().maximum = 100;
        h().majorStep = 10;
    }

    FCAxisStyle& h() { return frame.style.hAxis1Style; }
    FCAxisStyle& v() { return frame.style.vAxis1Style; }
    FCSeriesStyle& seriesStyle(int i) { return *frame.style.ownSeriesStyle(i); }
    FCPlot::NDValue* value(int series, int d)
    {
        if (series >= plot.seriesNodes.count || !plot.seriesNodes.data[series])
            return nullptr;
        FCPlot::NDSeries* record = plot.seriesNodes.data[series];
        return d < record->count ? record->data[d] : nullptr;
    }
    Extent bar(int series, int d, bool end = false)
    {
        FCPlot::NDValue* v = value(series, d);
        return v && v->bodies.count ? extentOf(v->bodies.data[0], end) : Extent();
    }
    void build(bool interactive = false, bool animate = false)
    {
        frame.style.prepare(scene.lib);
        plot.prepareData(&data);
        plot.build(&data, &scene, animate, interactive);
    }
};

// A line plot against hand-set axes: categories along the primary
// horizontal axis, values 0 to 100 on the primary vertical one, around the
// plot rectangle 0..999 x 0..999 unless another is given.
struct LineChart {
    AxesFrame frame;
    FCData data;
    FGScene scene;
    FCPlotLineStyle* lineStyle; // owned by frame.style
    FCPlotLine plot;

    LineChart(int categories, std::vector<std::vector<double>> const& ys, FGRect inner = FGRect(0, 999, 0, 999))
        : frame(inner.xmin, inner.xmax, inner.ymin, inner.ymax), lineStyle(new FCPlotLineStyle(&frame.style)),
          plot(&frame.area, lineStyle)
    {
        setUpCategoryChart(frame, data, lineStyle, plot, categories, ys);
        frame.style.vAxis1Style.minimum = 0;
        frame.style.vAxis1Style.maximum = 100;
    }

    FCSeriesStyle& seriesStyle(int i) { return *frame.style.ownSeriesStyle(i); }
    FGNode* markerHolder(int i) { return plot.markerHolders.data[i]; }
    FGNode* labelHolder(int i) { return plot.labelHolders.data[i]; }

    void build(bool interactive = false, bool animate = false)
    {
        frame.style.prepare(scene.lib);
        plot.prepareData(&data);
        plot.build(&data, &scene, animate, interactive);
    }

    // One series' points, data indices and segments by buildSeriesLine.
    void layOut(int series, ZBTArray<FGPoint>& segments, ZBTArray<FGPoint>& points, ZBTArray<int>& indices,
                ZBTArray<float>* lengths = nullptr)
    {
        frame.style.prepare(scene.lib);
        plot.prepareData(&data);
        FGNode labels;
        FGNode markers;
        plot.buildSeriesLine(0, &scene, &data, data.series.data[series], &segments, &seriesStyle(series), &points,
                             lengths, &labels, &markers, &indices);
        // The plot's node array owns the markers and labels.
        labels.detachChildren();
        markers.detachChildren();
    }
};

// A series without a series style draws nothing but keeps its place in
// the cluster: of three series over two categories, series 1 without a
// style, series 0 and 2 lie where they lie when every series has a style
// (box reads a value's body), and the animation counts only the four
// values drawn. more(chart, full) adds a kind's own checks.
template <class Chart, class Box, class More>
void expectStylelessSeriesKeepsItsSlot(Box box, More more)
{
    std::vector<std::vector<double>> const ys = {{10, 20}, {30, 40}, {50, 60}};
    Chart full(2, ys);
    full.build();
    Chart chart(2, ys);
    delete chart.frame.style.ownSeriesStyle(1);
    chart.frame.style.seriesStyles.data[1] = nullptr;
    chart.build();
    for (int d = 0; d < 2; ++d) {
        FCPlot::NDValue* missing = chart.value(1, d);
        EXPECT_TRUE(!missing || (missing->bodies.count == 0 && !missing->label && missing->overlays.count == 0)) << d;
        for (int s : {0, 2}) {
            EXPECT_EQ(box(chart, s, d), box(full, s, d)) << s << " " << d;
            EXPECT_NE(box(chart, s, d).x0, INT32_MIN) << s << " " << d;
        }
    }
    EXPECT_EQ(chart.plot.countValueBodies(), 4);
    more(chart, full);
}

#endif
