#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/document/chart_area.h"
#include "chart/layout/axes_frame.h"
#include "chart/layout/plots/plot_pie.h"
#include "chart/layout/plots/test_plot.h"
#include "chart/layout/ruler_font.h"
#include "chart/styles/label_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/value_style.h"
#include "io/memory_streams.h"
#include "scene/button.h"
#include "scene/compiler.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/swf_buffer.h"
#include "scene/text.h"
#include "support/alloc_failure.h"
#include "support/swf_walker.h"

namespace {

// The largest distance of a shape's edge ends from (cx, cy) along x and y:
// the edges' extent.
struct Extent {
    int32_t x0 = INT32_MAX;
    int32_t x1 = INT32_MIN;
    int32_t y0 = INT32_MAX;
    int32_t y1 = INT32_MIN;
    int edges = 0;
};

Extent extentOf(FGNode const* node)
{
    Extent e;
    FGChar* content = node ? node->content : nullptr;
    if (!content || content->kind != FGChar::kShape)
        return e;
    FGShape const* shape = static_cast<FGShape const*>(content);
    e.edges = shape->edges.count;
    for (int i = 0; i < shape->edges.count; ++i) {
        for (FGPoint const& p : {shape->edges.data[i].from, shape->edges.data[i].to}) {
            e.x0 = std::min(e.x0, p.x);
            e.x1 = std::max(e.x1, p.x);
            e.y0 = std::min(e.y0, p.y);
            e.y1 = std::max(e.y1, p.y);
        }
    }
    return e;
}

// A pie plot over the plot rectangle 0..4000 x 0..4000 (W = H = 4001, the
// largest radius 2000, the centre (2000, 2000)), without categories unless
// a test gives them.
struct PieChart {
    AxesFrame frame;
    FCData data;
    FGScene scene;
    FCPlotPieStyle* pieStyle; // owned by frame.style
    FCPlotPie plot;

    explicit PieChart(std::vector<std::vector<double>> const& ys, FGRect inner = FGRect(0, 4000, 0, 4000))
        : frame(inner.xmin, inner.xmax, inner.ymin, inner.ymax), pieStyle(new FCPlotPieStyle(&frame.style)),
          plot(&frame.area, pieStyle)
    {
        frame.style.plotStyles.append(pieStyle);
        for (std::vector<double> const& values : ys)
            addValueSeries(data, frame.style, pieStyle, values);
    }

    FCSeriesStyle& seriesStyle(int i) { return *frame.style.ownSeriesStyle(i); }
    FCPieValueStyle& look(int i) { return seriesStyle(i).defaultValueStyle.pie; }
    FCPlotPie::PieValue& value(int s, int j) { return plot.pieValues.data[s]->data[j]; }
    FCPlotPie::SliceNodes& slice(int s, int j) { return *plot.sliceSeries.data[s]->slices.data[j]; }
    Extent fill(int s, int j) { return extentOf(slice(s, j).fills.data[0]); }

    // The Y value as the label of every value, without a font or box: the
    // label boxes have width 0, so a text starts at its anchor.
    void labelValues(int32_t size = 200)
    {
        for (int i = 0; i < frame.style.seriesStyles.count; ++i) {
            FCLabelStyle& label = seriesStyle(i).defaultLabelStyle;
            label.contents = kFCLabelY;
            label.font.size = size;
        }
    }
    void build(bool animate = false, bool interactive = false)
    {
        frame.style.prepare(scene.lib);
        plot.prepareData(&data);
        plot.build(&data, &scene, animate, interactive);
    }
    // The origin of text element k of value (s, j)'s label.
    FGPoint textAt(int s, int j, int k = 0)
    {
        FGNode* label = value(s, j).label;
        FGNode* text = label ? label->children.data[label->children.count - 1] : nullptr;
        FGText* t = text ? static_cast<FGText*>(text->content) : nullptr;
        if (!t || k >= t->elements.count)
            return FGPoint(INT32_MIN, INT32_MIN);
        return FGPoint(t->elements.data[k]->x, t->elements.data[k]->y);
    }
};

// The collected value arrays of a pie without layout.
std::vector<FCPlotPie::PieValue> collect(PieChart& chart)
{
    ZBTArray<FCDataSeries*> list;
    chart.plot.getSeriesList(&chart.data, list);
    chart.plot.prepareData(&chart.data);
    chart.plot.collectValues(list);
    std::vector<FCPlotPie::PieValue> out;
    if (chart.plot.pieValues.count > 0) {
        ZBTArray<FCPlotPie::PieValue>* v = chart.plot.pieValues.data[0];
        out.assign(v->data, v->data + v->count);
    }
    return out;
}

// An attribute's value at time t.
template <typename A>
auto at(A& attribute, float t) -> decltype(attribute.value)
{
    attribute._setTime(t);
    return attribute.value;
}

double const kNaN = std::numeric_limits<double>::quiet_NaN();
double const kInf = std::numeric_limits<double>::infinity();

} // namespace

// Angles in single precision (worked out with float32 arithmetic): values
// 1, 2, 3, 4 start at the top and run clockwise; the last slice ends one
// turn after the first starts.
TEST(FCPlotPie, AnglesOfTheSlices)
{
    PieChart chart({{1, 2, 3, 4}});
    std::vector<FCPlotPie::PieValue> v = collect(chart);
    ASSERT_EQ(v.size(), 4u);
    float const starts[4] = {-1.5707964f, -0.9424778f, 0.3141594f, 2.1991153f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[size_t(i)].index, i);
        EXPECT_FLOAT_EQ(v[size_t(i)].startAngle, starts[i]) << i;
        EXPECT_EQ(v[size_t(i)].endAngle, i < 3 ? v[size_t(i) + 1].startAngle : v[0].startAngle + 6.2831855f);
        EXPECT_DOUBLE_EQ(v[size_t(i)].fraction, (i + 1) / 10.0);
    }
    EXPECT_EQ(v[3].endAngle, 4.712389f);

    // startAngle 90 turns every slice a quarter clockwise; negative values
    // count by size and keep their sign.
    PieChart turned({{-1, 1}});
    turned.pieStyle->startAngle = 90;
    v = collect(turned);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_FLOAT_EQ(v[0].startAngle, 0.0f);
    EXPECT_FLOAT_EQ(v[1].startAngle, 3.1415927f);
    EXPECT_EQ(v[0].value, -1.0);
    EXPECT_EQ(v[0].fraction, 0.5);
}

// The arc resolution: 64 segments a turn, by sweep. A wedge's fill outline
// is the centre, the outer arc (segs + 1 points) and the centre again:
// segs + 2 edges.
TEST(FCPlotPie, ArcSegments)
{
    struct Case {
        std::vector<double> values;
        std::vector<int> segs;
    } const cases[] = {
        {{1, 2, 3, 4}, {6, 13, 19, 26}},
        {{5}, {64}},
        {{1, 1, 1}, {21, 21, 21}},
    };
    for (Case const& c : cases) {
        PieChart chart({c.values});
        chart.build();
        for (size_t j = 0; j < c.segs.size(); ++j)
            EXPECT_EQ(chart.fill(0, int(j)).edges, c.segs[j] + 2) << j;
    }
}

// Interleaving of the sorted slices for n = 1 .. 8: the values are given
// largest first (value k is 10 - k), so the sort reverses them and the
// interleave takes them apart as listed.
TEST(FCPlotPie, InterleavedSlices)
{
    std::vector<std::vector<int>> const orders = {
        {0}, {0, 1}, {0, 1, 2}, {0, 2, 1, 3}, {0, 2, 1, 3, 4}, {0, 3, 1, 4, 2, 5},
        {0, 3, 1, 4, 2, 5, 6}, {0, 4, 1, 5, 2, 6, 3, 7},
    };
    for (size_t n = 1; n <= 8; ++n) {
        std::vector<double> ys;
        for (size_t k = 0; k < n; ++k)
            ys.push_back(double(10 - k));
        PieChart chart({ys});
        chart.seriesStyle(0).interleaveSlices = true;
        std::vector<FCPlotPie::PieValue> v = collect(chart);
        ASSERT_EQ(v.size(), n);
        for (size_t p = 0; p < n; ++p) {
            // Sorted position a_i holds value index n - 1 - i.
            EXPECT_EQ(v[p].index, int(n) - 1 - orders[n - 1][p]) << n << " " << p;
        }
    }
    // Among equal values the earlier one is chosen first.
    PieChart equal({{2, 1, 2, 1}});
    equal.seriesStyle(0).interleaveSlices = true;
    std::vector<FCPlotPie::PieValue> v = collect(equal);
    std::vector<int> indices;
    for (FCPlotPie::PieValue const& p : v)
        indices.push_back(p.index);
    // The sort exchanges records: 1 3 2 0 (a0..a3; the first 1 comes
    // first); interleaved a0 a2 a1 a3.
    EXPECT_EQ(indices, (std::vector<int>{1, 2, 3, 0}));
}

// Empty series: removed when the data has categories; without categories
// an all-zero series reaches the pie with total 1, so its last slice covers
// the circle. Values that are not finite take no share.
TEST(FCPlotPie, EmptyAndNonFiniteSeries)
{
    {
        PieChart chart({{0, 0}, {kMissing, kMissing}, {1, 2}, {kNaN, kInf}, {-kInf, 3}});
        wchar_t const* names[] = {L"a", L"b"};
        chart.data.setCategories(names, 2);
        ZBTArray<FCDataSeries*> list;
        chart.plot.getSeriesList(&chart.data, list);
        ASSERT_EQ(list.count, 2);
        EXPECT_EQ(list.data[0]->index, 2);
        EXPECT_EQ(list.data[1]->index, 4);
    }
    {
        PieChart chart({{0, 0, 0}});
        std::vector<FCPlotPie::PieValue> v = collect(chart);
        ASSERT_EQ(v.size(), 3u);
        for (FCPlotPie::PieValue const& p : v) {
            EXPECT_EQ(p.fraction, 0.0);
            EXPECT_FLOAT_EQ(p.startAngle, -1.5707964f);
        }
        EXPECT_FLOAT_EQ(v[2].endAngle - v[2].startAngle, 6.2831855f);
    }
    {
        // A NaN or an infinite value is a zero slice; the arcs stay within
        // one turn.
        PieChart chart({{kNaN, 1, kInf, 1, -kInf}});
        chart.build();
        for (int j = 0; j < 5; ++j) {
            FCPlotPie::PieValue const& p = chart.value(0, j);
            EXPECT_TRUE(std::isfinite(p.startAngle) && std::isfinite(p.endAngle)) << j;
            EXPECT_EQ(p.fraction, j == 1 || j == 3 ? 0.5 : 0.0) << j;
            EXPECT_LE(chart.fill(0, j).edges, 66) << j;
        }
    }
}

// The radius: a single pie without labels keeps 1.05 of room, explosion
// shrinks the outer radius; several rings and inside labels take the
// largest radius (single precision, worked out with float32 arithmetic).
TEST(FCPlotPie, RadiusAndRings)
{
    {
        PieChart chart({{1, 1}});
        chart.build();
        // Slice 0 runs from the top to the bottom over the right side.
        Extent e = chart.fill(0, 0);
        EXPECT_EQ(e.x1, 1905);
        // near(-1904.99) truncates toward zero after adding one half.
        EXPECT_EQ(e.y0, -1904);
        EXPECT_EQ(e.x0, 0);
        EXPECT_EQ(chart.slice(0, 0).nodes.data[0]->position.value, ZBVector2T<float>(2000, 2000));
    }
    {
        // Exploded 20 %: R = near(1905 / 1.2) = 1587; the slice's centre
        // moves out by near(1587 x 0.2) = 317 along its middle (right).
        PieChart chart({{1, 1}});
        chart.look(0).explodePercent = 20;
        chart.build();
        EXPECT_EQ(chart.value(0, 0).offsetX, 317);
        EXPECT_EQ(chart.value(0, 0).offsetY, 0);
        EXPECT_EQ(chart.fill(0, 0).x1, 317 + 1587);
        EXPECT_EQ(chart.fill(0, 0).x0, 317);
    }
    {
        // Labels inside: radius 2000, the label 0.65 of it out.
        PieChart chart({{1, 1}});
        chart.labelValues();
        chart.seriesStyle(0).labelsInside = true;
        chart.build();
        EXPECT_EQ(chart.fill(0, 0).x1, 2000);
        // One line: the anchor moves up by size / 2.
        EXPECT_EQ(chart.textAt(0, 0).x, 1300);
        EXPECT_EQ(chart.textAt(0, 1).x, -1299);
    }
    {
        // Hole 50 with two rings: 1000-1500 and 1500-2000; the labels lie
        // at 1259 and 1756; only the outer ring explodes.
        PieChart chart({{1, 1}, {1, 1}});
        chart.pieStyle->holeSize = 50;
        chart.labelValues();
        chart.look(0).explodePercent = 50;
        chart.build();
        Extent inner = chart.fill(0, 0);
        Extent outer = chart.fill(1, 0);
        EXPECT_EQ(inner.x0, 0);
        EXPECT_EQ(inner.x1, 1500);
        EXPECT_EQ(inner.y0, -1499);
        EXPECT_EQ(inner.y1, 1500);
        EXPECT_EQ(outer.x1, 2000);
        EXPECT_EQ(outer.y1, 2000);
        EXPECT_EQ(chart.textAt(0, 0).x, 1259);
        EXPECT_EQ(chart.textAt(1, 0).x, 1756);
        EXPECT_EQ(chart.value(0, 0).offsetX, 0);
    }
}

// Stored settings out of range: the hole counts within 0 .. 99, the
// explosion within 0 .. 0.99. The outline starts at the inner arc's start
// (the top) moved by the slice's offset.
TEST(FCPlotPie, SettingsOutOfRange)
{
    struct Case {
        int32_t hole;
        int32_t explode;
        FGPoint start;
    } const cases[] = {
        // 0.99 x 1905 = 1885.95 up: near(-1885.95) = -1885.
        {150, 0, FGPoint(0, -1885)},
        {99, 0, FGPoint(0, -1885)},
        {-300, 0, FGPoint(0, 0)},
        {INT32_MIN, 0, FGPoint(0, 0)},
        // Explosion 120 % acts as 99 %: R = near(1905 / 1.99) = 957,
        // d = near(957 x 0.99) = 947 to the right.
        {0, 120, FGPoint(947, 0)},
        {0, INT32_MAX, FGPoint(947, 0)},
        {0, -40, FGPoint(0, 0)},
    };
    for (Case const& c : cases) {
        PieChart chart({{1, 1}});
        chart.pieStyle->holeSize = c.hole;
        chart.look(0).explodePercent = c.explode;
        chart.build();
        FGShape* shape = static_cast<FGShape*>(chart.slice(0, 0).fills.data[0]->content);
        ASSERT_GT(shape->edges.count, 0);
        EXPECT_EQ(shape->edges.data[0].from, c.start) << c.hole << " " << c.explode;
    }
}

// Outline modes, shadows and the scene passes.
TEST(FCPlotPie, OutlinesShadowsAndPasses)
{
    // Three equal values: slice 1 runs from 30 to 150 degrees (below the
    // centre), its outer arc reaching down to 1905, its radii ending at
    // y = 952. The outline line is 20 twips wide.
    struct Case {
        int32_t mode;
        bool centre; // the line reaches the centre
        bool arc;    // the line reaches the bottom of the arc
    } const cases[] = {{0, true, true}, {1, false, true}, {2, true, false}, {7, true, true}};
    for (Case const& c : cases) {
        PieChart chart({{1, 1, 1}});
        chart.look(0).outlineMode = c.mode;
        chart.build();
        FCPlotPie::SliceNodes& s = chart.slice(0, 1);
        ASSERT_EQ(s.outlines.count, 1) << c.mode;
        Extent line = extentOf(s.outlines.data[0]);
        EXPECT_EQ(line.y0 < 100, c.centre) << c.mode << " " << line.y0;
        EXPECT_EQ(line.y1 > 1880, c.arc) << c.mode << " " << line.y1;
    }

    PieChart chart({{1, 1}, {1, 2, 3}});
    chart.look(1).effect.kind = kFCEffectShadow;
    chart.build();
    EXPECT_EQ(chart.slice(0, 0).shadows.count, 0);
    ASSERT_GE(chart.slice(1, 0).shadows.count, 1);
    chart.plot.addToScenePass1(&chart.scene);
    int shadows = chart.scene.root->children.count;
    EXPECT_GE(shadows, 3);
    chart.plot.addToScenePass2(&chart.scene);
    // All five fills come before any outline.
    ASSERT_EQ(chart.scene.root->children.count, shadows + 10);
    for (int i = 0; i < 10; ++i) {
        FGNode* node = chart.scene.root->children.data[shadows + i];
        EXPECT_EQ(node->tag, 41);
        EXPECT_EQ(node->subTag, i < 2 || (i >= 5 && i < 7) ? 0 : 1) << i;
        bool isFill = i < 5;
        int s = (i % 5) < 2 ? 0 : 1;
        int j = s == 0 ? i % 5 : i % 5 - 2;
        FCPlotPie::SliceNodes& slice = chart.slice(s, j);
        EXPECT_EQ(node, isFill ? slice.fills.data[0] : slice.outlines.data[0]) << i;
    }
    // No slice fill: no shadow either.
    PieChart bare({{1, 1}});
    bare.look(0).fill.type = kFCFillNone;
    bare.look(0).effect.kind = kFCEffectHardShadow;
    bare.build();
    EXPECT_EQ(bare.slice(0, 0).fills.count, 0);
    for (int i = 0; i < bare.slice(0, 0).shadows.count; ++i)
        EXPECT_NE(bare.slice(0, 0).shadows.data[i], nullptr);
    EXPECT_EQ(bare.slice(0, 0).nodes.count, bare.slice(0, 0).shadows.count + bare.slice(0, 0).outlines.count);
}

// Outside labels: right-side labels start at the anchor, left-side labels
// end at it, top and bottom ones are centred; the text block lies below the
// anchor at the bottom and above it at the top.
TEST(FCPlotPie, OutsideLabelSides)
{
    // Four equal values: middles at -pi/4 (a = 45), pi/4 (135), 3pi/4
    // (225), 5pi/4 (315). The box widths come from the frame: without a
    // font a shown box is 2 x (200 x 100 / 100) = 400 wide.
    PieChart chart({{1, 1, 1, 1}});
    chart.labelValues();
    FCFrameStyle& frame = chart.seriesStyle(0).defaultLabelStyle.frame;
    frame.fill.type = kFCFillSolid;
    frame.allSides = true;
    frame.borders[0].fill.type = kFCFillNone;
    frame.horizontalMargin = 100;
    frame.verticalMargin = 0;
    chart.build();
    // The radius: T = 300, r1 = near(1700 / 1.05) = 1619; dist =
    // trunc(80.95 + 1619.5) + 100 = 1800.
    int32_t d = 1800;
    int32_t c = int32_t(std::trunc(float(d) * 0.70710677f + 0.5f));
    // Equal insets (L = R = 200) leave the anchor in place; the text
    // starts L inside the box. Right side: the box starts at the anchor;
    // left side: it ends there.
    FGPoint p0 = chart.textAt(0, 0);
    FGPoint p3 = chart.textAt(0, 3);
    EXPECT_NEAR(p0.x, c + 200, 1);
    EXPECT_NEAR(p3.x, -c - 400 + 200, 1);
    // Bottom right (a = 135) is below the top right (a = 45).
    EXPECT_GT(chart.textAt(0, 1).y, p0.y);
}

// Labels at the top and bottom are centred on their anchor (t = 0.5), and
// two lines are centred in the wider one; with a names line missing the
// value line is the only line.
TEST(FCPlotPie, CentredAndTwoLineLabels)
{
    // One value: its middle points down (a = 180). Box widths without a
    // font: 400.
    PieChart chart(std::vector<std::vector<double>>{{1}});
    chart.labelValues();
    FCLabelStyle& label = chart.seriesStyle(0).defaultLabelStyle;
    label.frame.fill.type = kFCFillSolid;
    label.frame.allSides = true;
    label.frame.borders[0].fill.type = kFCFillNone;
    label.frame.horizontalMargin = 100;
    label.frame.verticalMargin = 0;
    chart.build();
    FCPlotPie::PieValue& v = chart.value(0, 0);
    ASSERT_NE(v.label, nullptr);
    // Only the value line: one text element, centred: X = -trunc(0.5 x
    // 400 + 0 + 0.5) = -200, text at -200 + ax + 200.
    FGNode* textNode = v.label->children.data[v.label->children.count - 1];
    FGText* text = static_cast<FGText*>(textNode->content);
    ASSERT_EQ(text->elements.count, 1);
    EXPECT_NEAR(chart.textAt(0, 0).x, 0, 1);
    // Box, effect and text.
    EXPECT_EQ(v.label->children.count, 3);

    // Caption and value: two lines, the second size lower.
    PieChart two(std::vector<std::vector<double>>{{1}});
    two.labelValues();
    two.seriesStyle(0).defaultLabelStyle.contents = kFCLabelY | kFCLabelCaption;
    two.data.series.data[0]->caption = ZBStringW(L"s");
    two.build();
    FGPoint a = two.textAt(0, 0, 0);
    FGPoint b = two.textAt(0, 0, 1);
    EXPECT_EQ(b.y - a.y, 200);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(two.value(0, 0).label->children.count, 1);
}

// Chart-event buttons: on interactive builds with chart events each
// labelled value has a button owned by the plot, with the slice as hit
// area at the pie centre and the label records over it; the label stays
// hidden. No button on pictures, none without a label.
TEST(FCPlotPie, Buttons)
{
    for (bool interleave : {false, true}) {
        PieChart chart({{3, 1, 2, 4}});
        chart.labelValues();
        chart.seriesStyle(0).chartEvents = 1;
        chart.seriesStyle(0).interleaveSlices = interleave;
        chart.build(false, true);
        for (int j = 0; j < 4; ++j) {
            FCPlotPie::PieValue& v = chart.value(0, j);
            ASSERT_NE(v.button, nullptr) << j;
            ASSERT_NE(v.label, nullptr);
            EXPECT_FALSE(v.label->visible.value);
            bool owned = false;
            for (int i = 0; i < chart.plot.nodes.count; ++i)
                owned = owned || chart.plot.nodes.data[i] == v.button;
            EXPECT_TRUE(owned) << j;
            FGButton* button = static_cast<FGButton*>(v.button->content);
            ASSERT_EQ(button->records.count, 2);
            FGButton::Record* hit = button->records.data[0];
            EXPECT_TRUE(hit->hitTest && hit->over && !hit->down);
            EXPECT_EQ(hit->depth, 1);
            EXPECT_EQ(hit->matrix, FGMatrix(1, 1, 0, 0, 2000, 2000));
            EXPECT_EQ(extentOf(nullptr).edges, 0);
            FGButton::Record* text = button->records.data[1];
            EXPECT_TRUE(text->over && text->down && !text->hitTest);
            EXPECT_EQ(text->depth, 2);
            EXPECT_EQ(text->matrix, FGMatrix(1, 1, 0, 0, 2000, 2000));
            // The actions carry the series and the value's category index.
            ASSERT_EQ(button->condActions.count, 7);
            FGSWFBuffer own;
            fcAddChartEventAction(1, &own, 0, v.index);
            ASSERT_EQ(button->condActions.data[0]->actions->size, own.size);
            EXPECT_EQ(memcmp(button->condActions.data[0]->actions->data, own.data, size_t(own.size)), 0);
            EXPECT_EQ(button->condActions.data[0]->actions->data[4], v.index);
        }
        chart.plot.addLabelsToScene(&chart.scene);
        ASSERT_EQ(chart.scene.root->children.count, 8);
        EXPECT_EQ(chart.scene.root->children.data[0]->tag, 45);
        EXPECT_EQ(chart.scene.root->children.data[1]->tag, 46);
    }
    {
        // Pictures: no button, the label shows.
        PieChart chart({{1, 2}});
        chart.labelValues();
        chart.seriesStyle(0).chartEvents = 1;
        chart.build(false, false);
        EXPECT_EQ(chart.value(0, 0).button, nullptr);
        EXPECT_TRUE(chart.value(0, 0).label->visible.value);
    }
    {
        // No label text: no button either.
        PieChart chart({{1, 2}});
        chart.seriesStyle(0).chartEvents = 1;
        chart.build(false, true);
        EXPECT_EQ(chart.value(0, 0).label, nullptr);
        EXPECT_EQ(chart.value(0, 0).button, nullptr);
    }
}

// Selection outlines: per value the slice outline (kind 1) first, per
// label its rectangle (kind 7).
TEST(FCPlotPie, SelectionOutlines)
{
    PieChart chart({{1, 1}});
    chart.labelValues();
    FCChartArea area;
    delete area.selectionReps;
    area.selectionReps = new FCChartSelRep();
    chart.frame.area.chartArea = &area;
    chart.build();
    FCSeriesSelRep* rep = area.selectionReps->getSeriesRep(0);
    ASSERT_NE(rep, nullptr);
    for (int j = 0; j < 2; ++j) {
        ZBTArray<FCElementSelRep::Point> const& cells = rep->getValueRep(j)->records;
        ASSERT_GE(cells.count, 1);
        EXPECT_EQ(FCElementSelRep::headerFlags(cells.data[0].x), 1);
        ZBTArray<FCElementSelRep::Point> const& labelCells = rep->getLabelRep(j)->records;
        ASSERT_GE(labelCells.count, 1);
        EXPECT_EQ(FCElementSelRep::headerFlags(labelCells.data[0].x), 7);
    }
    chart.frame.area.chartArea = nullptr;
}

class FCPlotPieText : public RulerFont {};

// The fitting loop against a float32 model of it fed with the Ruler
// font's widths ("X" 100 twips at size 160): captions of 3, 8 and 80 X.
// Plot 4001 wide: half width 2000, reserve T = 160 + 80 = 240.
TEST_F(FCPlotPieText, RadiusFitsTheLabels)
{
    struct Case {
        std::vector<double> values;
        int xs;
        int32_t radius;
    } const cases[] = {
        // 1676 (E 2140), then 1532 (E 1989 fits).
        {{1, 1}, 3, 1532},
        // 1676, 1247, 1144, then 1112 fits.
        {{1, 2, 3, 4}, 8, 1112},
        // Never fits: after ten passes the floor of 100.
        {{1, 2, 3, 4}, 80, 100},
    };
    for (Case const& c : cases) {
        PieChart chart({c.values});
        FCLabelStyle& label = chart.seriesStyle(0).defaultLabelStyle;
        label.contents = kFCLabelCaption;
        useRulerFace(label.font, 160);
        chart.data.series.data[0]->caption = ZBStringW(std::wstring(size_t(c.xs), L'X').c_str());
        chart.build();
        int32_t reach = 0;
        for (int j = 0; j < int(c.values.size()); ++j)
            reach = std::max(reach, std::max(chart.fill(0, j).x1, -chart.fill(0, j).x0));
        EXPECT_EQ(reach, c.radius) << c.xs;
    }
}

// Every movie made (every animation kind and none) passes the tag walker;
// with chart events each labelled value has one DefineButton2.
TEST_F(FCPlotPieText, Movies)
{
    for (int32_t kind = 0; kind <= 9; ++kind) {
        for (bool animate : {false, true}) {
            PieChart chart({{1, 2, 3}, {4, 5}});
            chart.pieStyle->holeSize = 20;
            chart.pieStyle->setAnim(kind);
            for (int i = 0; i < 2; ++i) {
                FCSeriesStyle& s = chart.seriesStyle(i);
                s.defaultLabelStyle.contents = kFCLabelCaption | kFCLabelPercent;
                useRulerFace(s.defaultLabelStyle.font, 160);
                s.defaultLabelStyle.frame.fill.type = kFCFillSolid;
                s.defaultValueStyle.pie.effect.kind = kFCEffectShadow;
                s.defaultValueStyle.pie.explodePercent = 10;
                s.chartEvents = i;
                chart.data.series.data[i]->caption = ZBStringW(L"XX");
            }
            chart.build(animate, true);
            chart.plot.addToScenePass1(&chart.scene);
            chart.plot.addToScenePass2(&chart.scene);
            chart.plot.addToScenePass3(&chart.scene);
            chart.plot.addLabelsToScene(&chart.scene);
            chart.scene.width = 4001;
            chart.scene.height = 4001;
            chart.scene.settleFills();
            FGCompiler compiler;
            ZBOutMemStream* stream = nullptr;
            ASSERT_TRUE(compiler.compileToMemory(stream, &chart.scene)) << kind;
            SwfMovie movie = swfWalk(stream->data, size_t(stream->size));
            delete stream;
            ASSERT_TRUE(movie.ok()) << kind << " " << movie.report();
            std::vector<SwfCharacter const*> buttons = movie.definitions(34);
            ASSERT_EQ(buttons.size(), 2u) << kind;
            for (SwfCharacter const* b : buttons) {
                // The hit shape, then the box's effect, the box and the
                // text.
                EXPECT_EQ(b->buttonStates, (std::vector<int>{0x0A, 0x06, 0x06, 0x06}));
                EXPECT_EQ(b->buttonDepths, (std::vector<int>{1, 2, 3, 4}));
            }
        }
    }
}

// The animation builders: slices staggered series by series; labels fade
// in over the last eighth of their slice's time; the fan turns each slice
// so that its middle points up; a build without animation shows all.
TEST(FCPlotPie, Animations)
{
    {
        // 3 + 4 slices, overlap 0 between 1 and 8: each slice 1 second.
        PieChart chart({{1, 1, 1}, {1, 1, 1, 1}});
        chart.labelValues();
        chart.pieStyle->setAnim(7);
        chart.pieStyle->animStart = 1.0f;
        chart.pieStyle->animEnd = 8.0f;
        chart.pieStyle->overlap = 0;
        chart.build(true);
        int i = 0;
        for (int s = 0; s < 2; ++s) {
            for (int j = 0; j < (s == 0 ? 3 : 4); ++j, ++i) {
                FGNode* node = chart.slice(s, j).fills.data[0];
                float t0 = 1.0f + float(i);
                EXPECT_FALSE(at(node->visible, t0 - 0.05f)) << i;
                EXPECT_TRUE(at(node->visible, t0 + 0.05f)) << i;
                float mid = chart.value(s, j).midAngle;
                EXPECT_NEAR(at(node->rotation, t0), -mid - 1.5707964f, 1e-4) << i;
                EXPECT_NEAR(at(node->rotation, t0 + 1.0f), 0.0f, 1e-4) << i;
                FGNode* label = chart.value(s, j).label;
                EXPECT_FALSE(at(label->visible, t0 + 0.8f)) << i;
                EXPECT_TRUE(at(label->visible, t0 + 0.9f)) << i;
            }
        }
    }
    {
        // Slide: from 1.5 plot half-sizes out along the middle to the
        // centre. One value: middle down, from (2000, 2000 + 3000).
        PieChart chart(std::vector<std::vector<double>>{{1}});
        chart.pieStyle->setAnim(3);
        chart.build(true);
        FGNode* node = chart.slice(0, 0).fills.data[0];
        ZBVector2T<float> from = at(node->position, chart.pieStyle->animStart);
        EXPECT_NEAR(from.x, 2000.0f, 1.0f);
        EXPECT_NEAR(from.y, 5000.0f, 1.0f);
        ZBVector2T<float> to = at(node->position, chart.pieStyle->animEnd);
        EXPECT_EQ(to, ZBVector2T<float>(2000.0f, 2000.0f));
    }
    {
        // Scale from 0.001; without animation nothing moves.
        PieChart chart({{1, 2}});
        chart.pieStyle->setAnim(8);
        chart.build(true);
        FGNode* node = chart.slice(0, 1).fills.data[0];
        EXPECT_NEAR(at(node->scale, chart.pieStyle->animStart).x, 0.001f, 1e-6);
        PieChart still({{1, 2}});
        still.pieStyle->setAnim(8);
        still.build(false);
        FGNode* fixed = still.slice(0, 1).fills.data[0];
        EXPECT_TRUE(at(fixed->visible, 0.0f));
        EXPECT_EQ(at(fixed->scale, 1.0f), ZBVector2T<float>(1.0f, 1.0f));
    }
}

// When memory runs out the pie builds what it can: nothing leaks, no node
// is left without an owner, and with enough memory everything is made.
TEST(FCPlotPie, BuildsWhileMemoryRunsOut)
{
    bool completed = false;
    for (int allowed = 0; allowed < 6000 && !completed; ++allowed) {
        PieChart chart({{1, 2}, {3, 4}});
        chart.labelValues();
        for (int i = 0; i < 2; ++i) {
            chart.seriesStyle(i).chartEvents = 1;
            chart.look(i).effect.kind = kFCEffectShadow;
        }
        chart.frame.style.prepare(chart.scene.lib);
        chart.plot.prepareData(&chart.data);
        int failures = 0;
        {
            ZBAllocFailure failure(allowed);
            chart.plot.build(&chart.data, &chart.scene, true, true);
            chart.plot.addToScenePass1(&chart.scene);
            chart.plot.addToScenePass2(&chart.scene);
            chart.plot.addLabelsToScene(&chart.scene);
            failures = ZBAllocFailure::failures();
        }
        if (failures == 0) {
            completed = true;
            ASSERT_EQ(chart.plot.sliceSeries.count, 2);
            for (int s = 0; s < 2; ++s) {
                for (int j = 0; j < 2; ++j) {
                    EXPECT_NE(chart.value(s, j).label, nullptr);
                    EXPECT_NE(chart.value(s, j).button, nullptr);
                    EXPECT_EQ(chart.slice(s, j).fills.count, 1);
                }
            }
        }
    }
    EXPECT_TRUE(completed);
}
