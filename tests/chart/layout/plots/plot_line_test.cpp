#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/layout/axes_frame.h"
#include "chart/layout/plots/painted_pixels.h"
#include "chart/layout/plots/plot_line.h"
#include "chart/layout/plots/test_plot.h"
#include "chart/layout/plots/value_plot_chart.h"
#include "chart/layout/ruler_font.h"
#include "chart/styles/label_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "io/memory_streams.h"
#include "scene/button.h"
#include "scene/compiler.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/swf_buffer.h"
#include "support/swf_walker.h"

namespace {

std::vector<int> nonNullChildren(FGNode* holder)
{
    std::vector<int> out;
    for (int i = 0; i < holder->children.count; ++i) {
        if (holder->children.data[i])
            out.push_back(i);
    }
    return out;
}

} // namespace

TEST(FCPlotLine, FactoryMakesTheLinePlot)
{
    PlotChart chart(kFCPlotLine);
    FCPlot* plot = fcCreatePlot(nullptr, chart.plotStyle);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(static_cast<FCPlotLine*>(plot)->lineStyle, chart.plotStyle);
    delete plot;
}

// Four values over a width of 999 twips: slot offset 999 / 4 / 2 = 124,
// then trunc(999 i / 4 + 0.5) (124, 374, 624, 873); on the ticks
// trunc(999 i / 3 + 0.5) (0, 333, 666, 999). A missing value breaks the line and keeps
// no point, and the point's data index is listed beside it.
TEST(FCPlotLine, PointsAndBrokenLine)
{
    struct Case {
        bool onTicks;
        std::vector<std::pair<int, int>> points;
    } const cases[] = {
        {false, {{124, 999}, {374, 499}, {873, 0}}},
        {true, {{0, 999}, {333, 499}, {999, 0}}},
    };
    for (Case const& c : cases) {
        LineChart chart(4, {{0, 50, kMissing, 100}});
        chart.frame.area.hAxis1.onTicks = c.onTicks;
        chart.seriesStyle(0).defaultValueStyle.line.line.width = 0;
        ZBTArray<FGPoint> segments, points;
        ZBTArray<int> indices;
        chart.layOut(0, segments, points, indices);
        EXPECT_EQ(pointList(points), c.points) << c.onTicks;
        EXPECT_EQ(std::vector<int>(indices.data, indices.data + indices.count), (std::vector<int>{0, 1, 3}));
        // Only the pair before the gap is joined.
        std::vector<std::pair<int, int>> first(c.points.begin(), c.points.begin() + 2);
        EXPECT_EQ(pointList(segments), first) << c.onTicks;
    }
}

// The automatic intervals: 250 values give markers every third value (and
// the last), 120 values give labels every third.
TEST(FCPlotLine, AutomaticIntervals)
{
    LineChart chart(8, {std::vector<double>(250, 10.0), std::vector<double>(120, 10.0)});
    chart.seriesStyle(1).defaultLabelStyle.contents = kFCLabelY;
    chart.build();
    EXPECT_EQ(chart.seriesStyle(0).markerInterval, 3);
    EXPECT_EQ(chart.seriesStyle(1).labelInterval, 3);
    std::vector<int> markers = nonNullChildren(chart.markerHolder(0));
    ASSERT_EQ(chart.markerHolder(0)->children.count, 250);
    // 0, 3, ..., 249: the last value falls on the interval.
    ASSERT_EQ(markers.size(), 84u);
    EXPECT_EQ(markers[1], 3);
    EXPECT_EQ(markers.back(), 249);
    std::vector<int> labels = nonNullChildren(chart.labelHolder(1));
    ASSERT_EQ(labels.size(), 41u);
    EXPECT_EQ(labels[40], 119);
}

// An arrow head at the line's end drops the last value's marker.
TEST(FCPlotLine, ArrowHeadDropsTheLastMarker)
{
    for (bool arrow : {false, true}) {
        LineChart chart(3, {{10, 20, 30}});
        chart.seriesStyle(0).defaultValueStyle.line.arrowHead = arrow;
        chart.build();
        std::vector<int> expected = arrow ? std::vector<int>{0, 1} : std::vector<int>{0, 1, 2};
        EXPECT_EQ(nonNullChildren(chart.markerHolder(0)), expected) << arrow;
        EXPECT_EQ(chart.plot.lineNodes.count, 1);
    }
}

// A series whose line is off gets markers but no line node and no event
// node; a series without values places nothing.
TEST(FCPlotLine, LineOffAndEmptySeries)
{
    LineChart chart(3, {{10, 20, 30}, {}});
    chart.seriesStyle(0).defaultValueStyle.line.line.kind = 0;
    chart.seriesStyle(0).chartEvents = 1;
    chart.build(true);
    ASSERT_EQ(chart.plot.seriesIndices.count, 2);
    ASSERT_EQ(chart.plot.eventNodes.count, 2);
    EXPECT_EQ(chart.plot.eventNodes.data[0], nullptr);
    EXPECT_EQ(chart.plot.lineNodes.data[0], nullptr);
    EXPECT_EQ(nonNullChildren(chart.markerHolder(0)).size(), 3u);
    EXPECT_EQ(chart.markerHolder(1)->children.count, 0);
}

// Value labels go around the value's point by the series' label position,
// clear of the marker (size m) and a space's glyph height (0 without a
// font); the box is W x H.
TEST(FCPlotLine, ValueLabelPositions)
{
    LineChart chart(1, {{50}});
    FCSeriesStyle& s = chart.seriesStyle(0);
    FCLabelStyle& label = s.defaultLabelStyle;
    boxedLabel(label);
    s.defaultValueStyle.marker.size = 80;
    struct Case {
        int option;
        int x;
        int y;
    } const cases[] = {
        // W = 600, H = 200, point (1000, 2000), offset (7, -3).
        {1, 1000 + 80 + 7, 2000 - 100 - 3},  {2, 1000 - 300 + 7, 2000 - 80 - 50 - 200 - 3},
        {3, 1000 - 600 - 80 + 7, 1900 - 3},  {4, 700 + 7, 2000 + 80 + 50 - 3},
        {5, 700 + 7, 1900 - 3},              {0, 1007, 1997},
        {9, 1007, 1997},
    };
    chart.frame.style.prepare(chart.scene.lib);
    for (Case const& c : cases) {
        s.seriesOption = c.option;
        FGNode node;
        FGPoint at;
        FGRect box;
        FGPoint r = FCPlotLine::makeValueLabel(&chart.plot, &chart.scene, &node, ZBStringW(L"x"), &s,
                                               &s.defaultValueStyle, &label, FGPoint(7, -3), FGPoint(1000, 2000),
                                               &at, &box);
        EXPECT_EQ(r.x, c.x) << c.option;
        EXPECT_EQ(r.y, c.y) << c.option;
        EXPECT_EQ(at.x, r.x);
        EXPECT_EQ(box.xmax, 600);
        EXPECT_EQ(box.ymax, 200);
        // Box, its effect and the text.
        EXPECT_EQ(node.children.count, 3);
    }
}

// Chart events of a series 4, missing, 6, 7: three buttons sending the
// data indices 0, 2 and 3; the movie passes the walker.
class FCPlotLineText : public RulerFont {};

TEST_F(FCPlotLineText, ChartEventsSendDataIndices)
{
    LineChart chart(4, {{4, kMissing, 6, 7}});
    chart.seriesStyle(0).chartEvents = 1;
    chart.seriesStyle(0).defaultLabelStyle.contents = kFCLabelY;
    useRulerFace(chart.seriesStyle(0).defaultLabelStyle.font, 160);
    chart.build(true);
    ASSERT_EQ(chart.plot.eventNodes.count, 1);
    FGNode* holder = chart.plot.eventNodes.data[0];
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->children.count, 3);
    int const expected[3] = {0, 2, 3};
    for (int i = 0; i < 3; ++i) {
        FGNode* node = holder->children.data[i];
        ASSERT_TRUE(node && node->content && node->content->kind == FGChar::kButton);
        FGButton* button = static_cast<FGButton*>(node->content);
        ASSERT_EQ(button->condActions.count, 7);
        // The first push is the value index (type 7, 32 bits).
        EXPECT_EQ(button->condActions.data[0]->actions->data[4], expected[i]) << i;
        // Hit square at the point, at least 120 twips wide; label parts and
        // the marker (scaled 1.2) over and down.
        ASSERT_GE(button->records.count, 2);
        EXPECT_TRUE(button->records.data[0]->hitTest);
        FGNode* marker = chart.markerHolder(0)->children.data[i];
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(button->records.data[0]->matrix.tx, marker->position.value[0]);
        EXPECT_EQ(button->records.data[0]->matrix.ty, marker->position.value[1]);
        FGButton::Record const* last = button->records.data[button->records.count - 1];
        EXPECT_FLOAT_EQ(last->matrix.a, 1.2f);
    }
    addPlotToScene(chart.plot, chart.scene);
    EXPECT_EQ(holder->tag, 46);
    EXPECT_EQ(holder->subTag, 0);
    chart.scene.width = 1000;
    chart.scene.height = 1000;
    SwfMovie movie = compiledScene(chart.scene);
    ASSERT_TRUE(movie.ok()) << movie.report();
    EXPECT_EQ(movie.definitions(34).size(), 3u);
}

// Stock values across three series per category: high, low, open (first
// series), close (last series), and the conditions for a line and a box.
TEST(FCPlotLine, HighLowOpenCloseValues)
{
    LineChart chart(4, {{10, kMissing, 5, 7}, {20, 30, 5, 8}, {15, 25, 5}});
    chart.lineStyle->highLowLines = true;
    ZBTArray<FCDataSeries*> list;
    chart.lineStyle->getSeriesList(&chart.data, &list);
    chart.plot.prepareData(&chart.data);
    ZBTArray<FCPlotLine::HighLowOpenCloseValue> values;
    chart.plot.computeHighLowOpenClose(list, &values);
    ASSERT_EQ(values.count, 4);
    EXPECT_FALSE(values.data[0].noRange);
    EXPECT_EQ(values.data[0].high, 20);
    EXPECT_EQ(values.data[0].low, 10);
    EXPECT_FALSE(values.data[0].noBody);
    EXPECT_EQ(values.data[0].open, 10);
    EXPECT_EQ(values.data[0].close, 15);
    // Open missing: no body; a range from the others.
    EXPECT_TRUE(values.data[1].noBody);
    EXPECT_FALSE(values.data[1].noRange);
    // All equal: a day that did not move, with its range and body.
    EXPECT_FALSE(values.data[2].noRange);
    EXPECT_FALSE(values.data[2].noBody);
    EXPECT_EQ(values.data[2].high, 5);
    EXPECT_EQ(values.data[2].low, 5);
    // Beyond the last series: range only.
    EXPECT_FALSE(values.data[3].noRange);
    EXPECT_TRUE(values.data[3].noBody);

    // One series, or both switches off: nothing.
    ZBTArray<FCPlotLine::HighLowOpenCloseValue> none;
    chart.lineStyle->highLowLines = false;
    chart.plot.computeHighLowOpenClose(list, &none);
    EXPECT_EQ(none.count, 0);
}

// Boxes in n equal slots of 100 twips: gap 150 gives x0 + 30 .. x0 + 69,
// gap 0 x0 .. x0 + 99; a gap below 0 counts as 0. High-low lines stand at
// the category middles.
TEST(FCPlotLine, OpenCloseBoxesAndHighLowLines)
{
    struct Case {
        int32_t gap;
        int32_t x0;
        int32_t x1;
    } const cases[] = {{150, 30, 69}, {0, 0, 99}, {-500, 0, 99}};
    for (Case const& c : cases) {
        std::vector<double> open(10, 10.0), close(10, 20.0);
        close[3] = 5.0;
        LineChart chart(10, {open, close});
        chart.lineStyle->highLowLines = true;
        chart.lineStyle->upDownBoxes = true;
        chart.lineStyle->boxGapWidth = c.gap;
        chart.lineStyle->upBox.borders[0].fill.type = kFCFillNone;
        chart.lineStyle->downBox.borders[0].fill.type = kFCFillNone;
        chart.build();
        ASSERT_EQ(chart.plot.boxNodes.count, 10) << c.gap;
        for (int j = 0; j < 10; ++j) {
            FGNode* box = chart.plot.boxNodes.data[j];
            ASSERT_NE(box, nullptr) << j;
            ASSERT_EQ(box->children.count, 2);
            Extent e = extentOf(box->children.data[1]);
            EXPECT_EQ(e.x0, 100 * j + c.x0) << c.gap << " " << j;
            EXPECT_EQ(e.x1, 100 * j + c.x1) << c.gap << " " << j;
        }
        ASSERT_EQ(chart.plot.highLowNodes.count, 10);
        ASSERT_NE(chart.plot.highLowNodes.data[4], nullptr);
    }
}

// The borders along a box's sides give way to its body as the slots
// narrow (boxes over 0..999 in n slots, gap 150): as they are while they
// take at most a third of the box, then scaled down to that third, and
// left out where they would be thinner than a quarter pixel; the borders
// at the box's ends stay.
TEST(FCPlotLine, CandleBordersGiveWayToTheirBody)
{
    struct Case {
        int days;
        int32_t box0, box1;   // the first box across
        int32_t body0, body1; // its body across
    } const cases[] = {
        {2, 150, 349, 165, 334}, // 199 wide: borders of 15
        {10, 30, 69, 36, 63},    // 39 wide: 6 each, a third
        {20, 15, 34, 15, 34},    // 19 wide: 3 each, left out
    };
    FCColor const rising(0x33, 0xCC, 0x33, 0xFF);
    for (Case const& c : cases) {
        LineChart chart(c.days, {repeated(c.days, 10), repeated(c.days, 60)});
        chart.lineStyle->upDownBoxes = true;
        chart.lineStyle->upBox.fill.color = rising;
        chart.build();
        ASSERT_EQ(chart.plot.boxNodes.count, c.days);
        FGNode* box = chart.plot.boxNodes.data[0];
        ASSERT_NE(box, nullptr) << c.days;
        ASSERT_EQ(box->children.count, 2) << c.days;
        // y(10) = 999 - trunc(99.9 + 0.5), y(60) = 999 - trunc(599.4 + 0.5).
        EXPECT_EQ(extentOf(box->children.data[1]), (Extent{c.box0, c.box1, 400, 899})) << c.days;
        FGShape const* shape = static_cast<FGShape const*>(box->children.data[1]->content);
        FGShape body;
        for (int i = 0; i < shape->edges.count; ++i) {
            FGFillStyle const& f = shape->fillStyles.data[shape->edges.data[i].fill0 - 1];
            if (FCColor(f.red, f.green, f.blue, f.alpha) == rising)
                body.edges.append(shape->edges.data[i]);
        }
        EXPECT_EQ(shapeExtent(&body), (Extent{c.body0, c.body1, 415, 884})) << c.days;
    }
}

// The width of the stroke of category k's high-low line; 0 without one.
int32_t highLowStrokeWidth(FCPlotLine const& plot, int k)
{
    FCNodesArray const* lines = k < plot.highLowNodes.count ? plot.highLowNodes.data[k] : nullptr;
    FGNode const* node = lines && lines->count > 0 ? lines->data[lines->count - 1] : nullptr;
    FGChar const* content = node ? node->content : nullptr;
    if (!content || content->kind != FGChar::kShape)
        return 0;
    FGShape const* shape = static_cast<FGShape const*>(content);
    return shape->lineStyles.count > 0 ? shape->lineStyles.data[0].width : 0;
}

// The high-low lines give way to the bodies as the days narrow (days over
// 0..999 in n slots, a body 100 / (100 + gap) of its slot): the style's
// width while it takes at most a third of the body, then a third of the
// body, but never thinner than a pixel; a line the style makes thinner
// than a pixel stays so. With the boxes off the lines narrow alike.
TEST(FCPlotLine, HighLowLinesGiveWayToTheirBody)
{
    struct Case {
        int days, gap;
        int32_t style;
        bool boxes;
        int32_t width;
    } const cases[] = {
        {2, 150, 60, true, 60},  // body 200
        {5, 150, 60, true, 27},  // body 80
        {5, 150, 60, false, 27}, // the same days without boxes
        {5, 0, 60, true, 60},    // body 200
        {10, 150, 60, true, 20}, // body 40: a third is 13
        {20, 150, 60, true, 20}, // body 20, a pixel
        {10, 150, 10, true, 10}, // thinner than a pixel by the style
    };
    for (Case const& c : cases) {
        std::string const name = std::to_string(c.days) + " days, gap " + std::to_string(c.gap) + ", width "
                                 + std::to_string(c.style) + (c.boxes ? "" : ", no boxes");
        LineChart chart(c.days, {repeated(c.days, 30), repeated(c.days, 60), repeated(c.days, 20),
                                 repeated(c.days, 50)});
        chart.lineStyle->highLowLines = true;
        chart.lineStyle->upDownBoxes = c.boxes;
        chart.lineStyle->boxGapWidth = c.gap;
        chart.lineStyle->lineStyle.line.width = c.style;
        chart.build();
        ASSERT_EQ(chart.plot.highLowNodes.count, c.days) << name;
        for (int k = 0; k < c.days; ++k)
            EXPECT_EQ(highLowStrokeWidth(chart.plot, k), c.width) << name << ", day " << k;
    }
}

// A day whose open equals its close and a day that did not move draw a box
// a pixel high (20 twips) about their price, as a day a cent away does,
// and a high-low line at least a pixel long; the dash moves with the
// price. Values 0..100 over 999 twips: y(v) = 999 - trunc(9.99 v + 0.5).
TEST(FCPlotLine, DaysThatDidNotMoveShowAtTheirPrice)
{
    for (double price : {20.0, 55.5, 80.0}) {
        // Closes where it opened; did not move; a cent up.
        LineChart chart(3, {{price, price, price}, {price + 5, price, price}, {price - 5, price, price},
                            {price, price, price + 0.01}});
        chart.lineStyle->highLowLines = true;
        chart.lineStyle->upDownBoxes = true;
        chart.build();
        int32_t const y = 999 - int32_t(std::trunc(9.99 * price + 0.5));
        ASSERT_EQ(chart.plot.boxNodes.count, 3) << price;
        for (int j = 0; j < 3; ++j) {
            FGNode const* box = chart.plot.boxNodes.data[j];
            ASSERT_TRUE(box && box->children.count == 2) << price << " " << j;
            // Slots of 333 twips, the box 40 % of one, centred.
            Extent e = extentOf(box->children.data[1]);
            EXPECT_EQ(e.y0, y - 10) << price << " " << j;
            EXPECT_EQ(e.y1, y + 10) << price << " " << j;
            EXPECT_EQ(e.x0, 333 * j + 100) << price << " " << j;
        }
        // The day that did not move has a line a pixel long.
        FCNodesArray const* line = chart.plot.highLowNodes.data[1];
        ASSERT_TRUE(line && line->count > 0) << price;
        Extent e = extentOf(line->data[line->count - 1]);
        EXPECT_EQ(e.y0, y - 10) << price;
        EXPECT_EQ(e.y1, y + 10) << price;
    }
}

// Days narrower than a pixel (a plot of whole pixels, 60 twips a unit of
// the values): the plot paints each pixel whole, once. Each day falls into
// the pixel column that holds the middle of its body's slot; there the
// high-low lines fill the rows from each day's high to its low, and over
// them the bodies fill the rows from open to close (a body and a line at
// least a pixel long about their middle) in the mix of the rising and
// falling colours of the days that reach the row, as opaque as the share
// of the row they reach. The boxes and the lines are then a node per pixel
// column, left to right. The days run from the left, or from the right on a
// reversed axis; with the categories on the ticks, the lines stand in the
// pixel column of their tick, the boxes in that of their slot.
TEST(FCPlotLine, CrowdedCandlesFillTheirPixelColumnsWithTheirColours)
{
    // Counts whose days' middles keep off the pixel columns' edges.
    struct Case {
        int days;
        bool reversed, onTicks;
    } const cases[] = {{2000, false, false}, {1000, true, false}, {256, false, false}, {1000, false, true}};
    FCColor const rising(0x33, 0xCC, 0x33, 0xFF), falling(0xE0, 0x00, 0x00, 0xFF), lines(0x40, 0x40, 0x40, 0xFF);
    int const width = 600, height = 300;
    for (Case const& c : cases) {
        std::string const name =
            std::to_string(c.days) + (c.reversed ? " reversed" : "") + (c.onTicks ? " on ticks" : "");
        std::vector<double> open, high, low, close;
        uint32_t seed = 11;
        auto next = [&seed](int from, int to) {
            seed = seed * 1664525u + 1013904223u;
            return double(from + int((seed >> 8) % uint32_t(to - from + 1)));
        };
        for (int j = 0; j < c.days; ++j) {
            open.push_back(next(20, 80));
            // Some days close where they opened, some do not move.
            close.push_back(j % 17 == 0 ? open.back() : next(20, 80));
            high.push_back(std::max(open.back(), close.back()) + (j % 23 == 0 ? 0 : next(0, 10)));
            low.push_back(std::min(open.back(), close.back()) - (j % 23 == 0 ? 0 : next(0, 10)));
        }
        LineChart chart(c.days, {open, high, low, close}, FGRect(0, 11999, 0, 6000));
        chart.lineStyle->highLowLines = true;
        chart.lineStyle->upDownBoxes = true;
        chart.lineStyle->upBox.fill.color = rising;
        chart.lineStyle->downBox.fill.color = falling;
        chart.lineStyle->lineStyle.line.color = lines;
        chart.frame.style.hAxis1Style.reversed = c.reversed;
        chart.frame.area.hAxis1.onTicks = c.onTicks;
        chart.build();

        // The days' parts from their prices: y(v) = 6000 - trunc(60 v + 0.5);
        // a tick at trunc(11999 j / (n - 1) + 0.5).
        ColumnCover bodies(width, height), ranges(width, height);
        double const slot = 12000.0 / c.days;
        auto y = [](double v) { return 6000 - int32_t(std::trunc(60 * v + 0.5)); };
        auto pixelLong = [](int32_t* a, int32_t* b) {
            int32_t missing = 20 - (*a - *b);
            if (missing > 0) {
                *a += missing - missing / 2;
                *b -= missing / 2;
            }
        };
        for (int j = 0; j < c.days; ++j) {
            double middle = slot * (j + 0.5);
            if (c.reversed)
                middle = 12000 - middle;
            size_t const i = size_t(j);
            int32_t lowest = y(std::min(open[i], close[i])), highest = y(std::max(open[i], close[i]));
            pixelLong(&lowest, &highest);
            bodies.add(middle, highest, lowest, open[i] < close[i] ? rising : falling);
            int32_t bottom = y(low[i]), top = y(high[i]);
            pixelLong(&bottom, &top);
            ranges.add(c.onTicks ? std::trunc(11999.0 * j / (c.days - 1) + 0.5) : middle, top, bottom, lines);
        }
        ASSERT_EQ(bodies.fault, "") << name;

        struct Layer {
            char const* name;
            ZBTArray<FGNode*> const* nodes;
            ColumnCover const* reference;
        } const layers[] = {
            {"boxes", &chart.plot.boxNodes, &bodies},
            {"high-low lines", chart.plot.highLowNodes.count == 1 ? chart.plot.highLowNodes.data[0] : nullptr,
             &ranges},
        };
        for (Layer const& layer : layers) {
            ASSERT_NE(layer.nodes, nullptr) << name << " " << layer.name;
            PaintedPixels painted(width, height);
            EXPECT_LE(layer.nodes->count, width) << name << " " << layer.name;
            int32_t left = -20;
            for (int k = 0; k < layer.nodes->count; ++k) {
                FGNode const* node = layer.nodes->data[k];
                ASSERT_NE(node, nullptr) << name << " " << layer.name << " " << k;
                // A pixel column, right of the one before.
                Extent e = extentOf(node);
                EXPECT_EQ(e.x1 - e.x0, 20) << name << " " << layer.name << " " << k;
                EXPECT_GE(e.x0, left + 20) << name << " " << layer.name << " " << k;
                left = e.x0;
                painted.paintNode(node, false);
            }
            EXPECT_EQ(painted.fault, "") << name << " " << layer.name;
            std::string first;
            EXPECT_EQ(layer.reference->wrongPixels(painted, &first), 0) << name << " " << layer.name << ": " << first;
        }
        EXPECT_EQ(chart.plot.highLowEffectNodes.count, 0) << name;
    }
}

// Crowded days that did not move: a dash a pixel high about their price in
// every pixel column, which moves with the price (the mean of the painted
// rows' middles by their opacity, twips).
TEST(FCPlotLine, CrowdedDaysThatDidNotMoveShowAtTheirPrice)
{
    int const days = 2000, width = 600, height = 300;
    for (double price : {30.0, 47.25, 75.0}) {
        std::vector<double> flat = repeated(days, price);
        LineChart chart(days, {flat, flat, flat, flat}, FGRect(0, 11999, 0, 6000));
        chart.lineStyle->highLowLines = true;
        chart.lineStyle->upDownBoxes = true;
        chart.build();
        PaintedPixels painted(width, height);
        for (int k = 0; k < chart.plot.boxNodes.count; ++k)
            painted.paintNode(chart.plot.boxNodes.data[k], false);
        double const y = 6000 - std::trunc(60 * price + 0.5);
        for (int x = 0; x < width; ++x) {
            double weight = 0, at = 0;
            for (int row = 0; row < height; ++row) {
                int alpha = painted.rgba[size_t(row) * size_t(width) + size_t(x)][3];
                weight += alpha;
                at += alpha * (20.0 * row + 10);
            }
            // A pixel high in all: the rows' shares add up to one.
            EXPECT_NEAR(weight, 255, 2) << price << ", column " << x;
            EXPECT_NEAR(at / weight, y, 1) << price << ", column " << x;
        }
    }
}

// A generated (trend) plot style never draws stock parts.
TEST(FCPlotLine, GeneratedStyleHasNoStockParts)
{
    LineChart chart(3, {{1, 2, 3}, {3, 2, 1}});
    chart.lineStyle->highLowLines = true;
    chart.lineStyle->upDownBoxes = true;
    chart.lineStyle->generated = true;
    chart.build();
    EXPECT_EQ(chart.plot.boxNodes.count, 0);
    EXPECT_EQ(chart.plot.highLowNodes.count, 0);
}

// The path lengths run along the points.
TEST(FCPlotLine, PathLengths)
{
    LineChart chart(2, {{0, 100}});
    ZBTArray<FGPoint> segments, points;
    ZBTArray<int> indices;
    ZBTArray<float> lengths;
    chart.layOut(0, segments, points, indices, &lengths);
    ASSERT_EQ(lengths.count, 2);
    EXPECT_EQ(lengths.data[0], 0.0f);
    // (250, 999) to (750, 0).
    EXPECT_FLOAT_EQ(lengths.data[1], sqrtf(500.0f * 500.0f + 999.0f * 999.0f));
}

// A series of 12,000 values that leap between the upper and the lower part
// of the axis across a plot 12,000 twips wide (some 20 values a pixel
// column): its line keeps at most four points in a quarter of a pixel
// column, and in each the lowest and the highest of its points.
TEST(FCPlotLine, DenseLineKeepsEachColumnsExtremes)
{
    int const n = 12000;
    std::vector<double> const values = leapingValues(n, 130);
    LineChart chart(n, {values}, FGRect(0, 11999, 0, 5999));
    ZBTArray<FGPoint> segments, points;
    ZBTArray<int> indices;
    chart.layOut(0, segments, points, indices);
    ASSERT_EQ(points.count, n);
    std::map<int, std::pair<int, int>> data, drawn;
    auto widen = [](std::map<int, std::pair<int, int>>& range, FGPoint const& p) {
        auto found = range.find(p.x / 5);
        if (found == range.end())
            range[p.x / 5] = {p.y, p.y};
        else
            found->second = {std::min(found->second.first, p.y), std::max(found->second.second, p.y)};
    };
    for (int i = 0; i < points.count; ++i)
        widen(data, points.data[i]);
    int stay = 0;
    for (int k = 0; 2 * k + 1 < segments.count; ++k) {
        FGPoint const& a = segments.data[2 * k];
        FGPoint const& b = segments.data[2 * k + 1];
        if (k == 0) {
            widen(drawn, a);
            stay = 1;
        } else {
            ASSERT_EQ(a, segments.data[2 * k - 1]) << "one run";
        }
        widen(drawn, b);
        stay = b.x / 5 == a.x / 5 ? stay + 1 : 1;
        ASSERT_LE(stay, 4) << "at x " << b.x;
    }
    EXPECT_EQ(drawn, data);
    EXPECT_LT(segments.count, 2 * 4 * 2400);
}
