// The line plot's static layout: character references, chart-event
// buttons read back from the movie, far values, series without a style,
// selection outlines, and the layout's main paths (start-time keys, error
// bars, dashes, reversed axes, rebuilds, hit squares).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/annotations/selection/selection.h"
#include "chart/document/chart_area.h"
#include "chart/layout/plots/plot_line.h"
#include "chart/layout/plots/plot_line_math.h"
#include "chart/layout/plots/value_plot_chart.h"
#include "chart/layout/ruler_font.h"
#include "chart/styles/err_bar_style.h"
#include "chart/styles/label_style.h"
#include "chart/styles/marker_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/value_style.h"
#include "scene/button.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "support/scene_checks.h"
#include "support/swf_walker.h"

namespace {

// The static layout run directly (the build chooses by animation kind).
void layoutLines(LineChart& chart, bool animate, bool interactive)
{
    chart.frame.style.prepare(chart.scene.lib);
    chart.plot.prepareData(&chart.data);
    ZBTArray<FCDataSeries*> list;
    chart.lineStyle->getSeriesList(&chart.data, &list);
    chart.plot.layoutLines(list, &chart.data, &chart.scene, animate, interactive);
}

FGButton* buttonOf(FGNode* node)
{
    return node && node->content && node->content->kind == FGChar::kButton ? static_cast<FGButton*>(node->content)
                                                                          : nullptr;
}

std::vector<std::pair<int, int>> markerPoints(FGNode* holder)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < holder->children.count; ++i) {
        FGNode* m = holder->children.data[i];
        if (m)
            out.push_back({int(m->position.value[0]), int(m->position.value[1])});
    }
    return out;
}

// The union of the extents of the shape nodes of an array (INT_MIN
// fields when none has edges).
Extent extentOfAll(FCNodesArray const* nodes)
{
    Extent all;
    if (!nodes)
        return all;
    for (int i = 0; i < nodes->count; ++i) {
        Extent e = extentOf(nodes->data[i]);
        if (e.x0 == INT32_MIN)
            continue;
        if (all.x0 == INT32_MIN) {
            all = e;
            continue;
        }
        all.x0 = std::min(all.x0, e.x0);
        all.x1 = std::max(all.x1, e.x1);
        all.y0 = std::min(all.y0, e.y0);
        all.y1 = std::max(all.y1, e.y1);
    }
    return all;
}

// A label frame that shows: 600 x 200 twips without a font.
void boxedLabels(FCSeriesStyle& s)
{
    FCLabelStyle& label = s.defaultLabelStyle;
    label.contents = kFCLabelY;
    boxedLabel(label);
}

// The chart's plot as a movie of the plot rectangle, walked.
SwfMovie plotMovie(LineChart& chart)
{
    addPlotToScene(chart.plot, chart.scene);
    chart.scene.width = 1000;
    chart.scene.height = 1000;
    return compiledScene(chart.scene);
}

// An outline's records (kind, flags, cell count, width) and its data cells.
struct Record {
    int kind;
    int flags;
    int width;
    std::vector<FCElementSelRep::Point> cells;
};

std::vector<Record> recordsOf(FCElementSelRep const* rep)
{
    std::vector<Record> out;
    if (!rep)
        return out;
    ZBTArray<FCElementSelRep::Point> const& r = rep->records;
    for (int i = 0; i < r.count;) {
        Record record;
        record.kind = FCElementSelRep::headerKind(r.data[i].x);
        record.flags = FCElementSelRep::headerFlags(r.data[i].x);
        record.width = r.data[i].z;
        int n = r.data[i].y;
        for (int k = 1; k <= n && i + k < r.count; ++k)
            record.cells.push_back(r.data[i + k]);
        out.push_back(record);
        i += 1 + n;
    }
    return out;
}

} // namespace

// The references the layout leaves: the series' marker shape is held by
// the library and each default-style marker (the layout's own reference
// is released), a per-value marker shape by the library and its marker,
// and the hit shape by the library and each button; a chart-event button
// adds one to each marker shape it shows. A rebuild releases the earlier
// nodes' references; the earlier buttons, kept by the library, keep
// theirs.
TEST(FCPlotLineLayout, ReferenceCounts)
{
    for (bool interactive : {false, true}) {
        LineChart chart(3, {{10, 20, 30}});
        FCSeriesStyle& s = chart.seriesStyle(0);
        s.chartEvents = 1;
        FCValueStyle* own = s.getOwnValueStyle(1);
        ASSERT_NE(own, nullptr);
        own->marker.kind = kFCMarkerSquare;
        own->marker.size = 150;
        chart.build(interactive);
        FGNode* holder = chart.markerHolder(0);
        ASSERT_EQ(holder->children.count, 3);
        FGShape* series = shapeOf(holder->children.data[0]);
        FGShape* value = shapeOf(holder->children.data[1]);
        ASSERT_NE(series, nullptr);
        ASSERT_NE(value, nullptr);
        EXPECT_NE(series, value);
        EXPECT_EQ(shapeOf(holder->children.data[2]), series);
        int buttons = interactive ? 1 : 0;
        EXPECT_EQ(series->refCount(), 1 + 2 + 2 * buttons) << interactive;
        EXPECT_EQ(value->refCount(), 1 + 1 + buttons) << interactive;
        FGShape* hit = nullptr;
        if (interactive) {
            FGNode* events = chart.plot.eventNodes.data[0];
            ASSERT_NE(events, nullptr);
            ASSERT_EQ(events->children.count, 3);
            for (int i = 0; i < 3; ++i) {
                FGButton* button = buttonOf(events->children.data[i]);
                ASSERT_NE(button, nullptr);
                ASSERT_GE(button->records.count, 1);
                FGChar* first = button->records.data[0]->character;
                ASSERT_TRUE(first && first->kind == FGChar::kShape);
                if (!hit)
                    hit = static_cast<FGShape*>(first);
                EXPECT_EQ(first, hit) << i;
            }
            EXPECT_EQ(hit->refCount(), 1 + 3);
            hit->addRef();
        }
        // A rebuild makes new shapes; the earlier markers' references go
        // (each count below includes the test's own).
        series->addRef();
        value->addRef();
        chart.build(interactive);
        EXPECT_NE(shapeOf(chart.markerHolder(0)->children.data[0]), series);
        EXPECT_EQ(series->refCount(), 1 + 1 + 2 * buttons) << interactive;
        EXPECT_EQ(value->refCount(), 1 + 1 + buttons) << interactive;
        series->unref();
        value->unref();
        if (hit) {
            EXPECT_EQ(hit->refCount(), 1 + 3 + 1);
            hit->unref();
        }
    }
}

// After a gap, a button's marker record follows the value style of the
// data index: value 1 (missing) has an own style without a marker, value
// 2 one with a square, so button 1 (point 1, data index 2) shows the
// square's marker, scaled 1.2.
TEST(FCPlotLineLayout, EventMarkerFollowsTheDataIndex)
{
    LineChart chart(4, {{4, kMissing, 6, 7}});
    FCSeriesStyle& s = chart.seriesStyle(0);
    s.chartEvents = 1;
    s.getOwnValueStyle(1)->marker.kind = kFCMarkerNone;
    FCValueStyle* square = s.getOwnValueStyle(2);
    square->marker.kind = kFCMarkerSquare;
    square->marker.size = 150;
    chart.build(true);
    FGNode* holder = chart.markerHolder(0);
    ASSERT_EQ(holder->children.count, 3);
    FGNode* events = chart.plot.eventNodes.data[0];
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(events->children.count, 3);
    for (int i = 0; i < 3; ++i) {
        FGButton* button = buttonOf(events->children.data[i]);
        ASSERT_NE(button, nullptr);
        // The hit square, then the marker (no label here).
        ASSERT_EQ(button->records.count, 2) << i;
        FGButton::Record const* marker = button->records.data[1];
        EXPECT_EQ(marker->character, holder->children.data[i]->content) << i;
        EXPECT_FLOAT_EQ(marker->matrix.a, 1.2f);
        EXPECT_FLOAT_EQ(marker->matrix.d, 1.2f);
    }
    EXPECT_NE(holder->children.data[1]->content, holder->children.data[0]->content);
    EXPECT_EQ(shapeExtent(shapeOf(holder->children.data[1])).x1, 150);
}

// The movie's buttons push, for every event, the data index (0, 2, 3 for
// the values 4, missing, 6, 7), the series index, the event number (1 to 7) and
// the argument count 3 before "this"; read back by the walker.
class FCPlotLineLayoutMovies : public RulerFont {};

TEST_F(FCPlotLineLayoutMovies, EventIndicesInTheMovie)
{
    LineChart chart(4, {{4, kMissing, 6, 7}, {1, 2, 3, 4}});
    for (int s = 0; s < 2; ++s) {
        chart.seriesStyle(s).chartEvents = 1;
        chart.seriesStyle(s).defaultLabelStyle.contents = kFCLabelY;
        useRulerFace(chart.seriesStyle(s).defaultLabelStyle.font, 160);
    }
    chart.build(true);
    SwfMovie movie = plotMovie(chart);
    ASSERT_TRUE(movie.ok()) << movie.report();
    std::vector<SwfCharacter const*> buttons = movie.definitions(34);
    ASSERT_EQ(buttons.size(), 7u);
    std::vector<std::pair<int, int>> sent; // (series, data index)
    for (SwfCharacter const* b : buttons) {
        ASSERT_EQ(b->conditionActions.size(), 7u);
        int index = -1;
        int series = -1;
        for (size_t e = 0; e < b->conditionActions.size(); ++e) {
            bool ok = false;
            std::vector<SwfPushedValue> pushed = swfPushedValues(b->conditionActions[e], &ok);
            ASSERT_TRUE(ok);
            ASSERT_GE(pushed.size(), 5u);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(pushed[size_t(k)].type, 7) << k;
            if (e == 0) {
                index = int(pushed[0].integer);
                series = int(pushed[1].integer);
            }
            EXPECT_EQ(pushed[0].integer, index);
            EXPECT_EQ(pushed[1].integer, series);
            EXPECT_EQ(pushed[2].integer, int64_t(e) + 1);
            EXPECT_EQ(pushed[3].integer, 3);
            EXPECT_EQ(pushed[4].text, "this");
        }
        sent.push_back({series, index});
    }
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{0, 0}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}}));
}

// Values far outside a fixed axis (1e12 on 0..100) give points held to
// +-2^28 twips in every line kind: the points, the segments and the error
// bars stay there, the markers of those points are left out (their centres
// lie outside the plot), and the movie is whole.
TEST_F(FCPlotLineLayoutMovies, FarValuesAreHeld)
{
    int32_t const limit = kFCCoordinateLimit;
    for (int32_t kind : {0, 1, 2}) {
        LineChart chart(3, {{1e12, 50, -1e12}});
        FCSeriesStyle& s = chart.seriesStyle(0);
        s.lineKind = kind;
        s.valueErrorBars.display = kFCErrBarBoth;
        s.valueErrorBars.kind = kFCErrBarFixed;
        s.valueErrorBars.fixedAmount = 1e12;
        chart.build();
        // x: 166 + trunc(999 i / 3 + 0.5); y(50) = 999 - 500.
        EXPECT_EQ(markerPoints(chart.markerHolder(0)), (std::vector<std::pair<int, int>>{{499, 499}})) << kind;
        Extent line = extentOfAll(chart.plot.lineNodes.data[0]);
        EXPECT_GE(line.y0, -limit - 200) << kind;
        EXPECT_LE(line.y1, limit + 200) << kind;
        EXPECT_LT(line.y0, -limit / 2) << kind;
        EXPECT_GT(line.y1, limit / 2) << kind;
        // The middle value's bar reaches both limits; none passes them.
        Extent bars = extentOfAll(chart.plot.errorBarOverlays.data[0]);
        EXPECT_EQ(bars.y0, -limit) << kind;
        EXPECT_EQ(bars.y1, limit) << kind;
        SwfMovie movie = plotMovie(chart);
        EXPECT_TRUE(movie.ok()) << kind << ": " << movie.report();
    }
}

// The stock parts of far values: the high-low line from -2^28 to 2^28 at
// the category's x, the falling box inside the same range; a gap of
// INT32_MAX leaves the boxes no width, and nothing is drawn of them.
TEST_F(FCPlotLineLayoutMovies, FarStockValuesAreHeld)
{
    int32_t const limit = kFCCoordinateLimit;
    LineChart chart(2, {{1e12, 10}, {-1e12, 20}});
    chart.lineStyle->highLowLines = true;
    chart.lineStyle->upDownBoxes = true;
    chart.lineStyle->lineStyle.line.width = 40;
    chart.build();
    ASSERT_EQ(chart.plot.highLowNodes.count, 2);
    Extent range = extentOfAll(chart.plot.highLowNodes.data[0]);
    EXPECT_EQ(range, (Extent{249, 249, -limit, limit}));
    ASSERT_EQ(chart.plot.boxNodes.count, 2);
    ASSERT_NE(chart.plot.boxNodes.data[0], nullptr);
    ASSERT_EQ(chart.plot.boxNodes.data[0]->children.count, 2);
    Extent box = extentOf(chart.plot.boxNodes.data[0]->children.data[1]);
    EXPECT_GE(box.y0, -limit - 200);
    EXPECT_LE(box.y1, limit + 200);
    EXPECT_LT(box.y0, -limit / 2);
    EXPECT_GT(box.y1, limit / 2);
    SwfMovie movie = plotMovie(chart);
    EXPECT_TRUE(movie.ok()) << movie.report();

    // Four slots of 250 twips; the box keeps no width.
    LineChart wide(4, {{10, 10, 10, 10}, {20, 5, 20, 5}});
    wide.lineStyle->upDownBoxes = true;
    wide.lineStyle->boxGapWidth = INT32_MAX;
    wide.build();
    EXPECT_EQ(wide.plot.boxNodes.count, 0);
}

// A series without a series style draws nothing, yet keeps its place: the
// next series' nodes carry that series' index as their sub-tag, and the
// per-series arrays stay aligned.
TEST(FCPlotLineLayout, SeriesWithoutStyle)
{
    LineChart chart(3, {{10, 20, 30}, {30, 20, 10}});
    delete chart.frame.style.ownSeriesStyle(0);
    chart.frame.style.seriesStyles.data[0] = nullptr;
    chart.seriesStyle(1).valueErrorBars.display = kFCErrBarBoth;
    chart.seriesStyle(1).valueErrorBars.fixedAmount = 5;
    chart.build();
    FCPlotLine& plot = chart.plot;
    ASSERT_EQ(plot.lineNodes.count, 2);
    EXPECT_EQ(plot.lineNodes.data[0], nullptr);
    ASSERT_NE(plot.lineNodes.data[1], nullptr);
    EXPECT_EQ(plot.seriesIndices.count, plot.markerHolders.count);
    EXPECT_EQ(plot.seriesIndices.count, plot.labelHolders.count);
    EXPECT_EQ(plot.seriesIndices.count, plot.eventNodes.count);
    addPlotToScene(plot, chart.scene);
    int lines = 0;
    int markers = 0;
    for (int i = 0; i < chart.scene.root->children.count; ++i) {
        FGNode* node = chart.scene.root->children.data[i];
        if (!node)
            continue;
        if (node->tag == 41 || node->tag == 43) {
            EXPECT_EQ(node->subTag, 1) << node->tag;
            lines += node->tag == 41;
        }
        if (node->tag == 44 && node->children.count > 0) {
            EXPECT_EQ(node->subTag, 1);
            EXPECT_EQ(markerPoints(node), (std::vector<std::pair<int, int>>{{166, 699}, {499, 799}, {832, 899}}));
            ++markers;
        }
    }
    EXPECT_GE(lines, 1);
    EXPECT_EQ(markers, 1);
}

// Selection outlines: the line as its segments (flags 1) and simplified
// (flags 2), both with width max(60, line width); each label's box where
// the label lies (flags 7); high-low lines, rising and falling boxes in
// the fixed records 18, 19 and 20.
TEST(FCPlotLineLayout, SelectionOutlines)
{
    FCChartArea area;
    delete area.selectionReps;
    area.selectionReps = new FCChartSelRep();

    LineChart chart(3, {{10, 50, 90}});
    chart.frame.area.chartArea = &area;
    boxedLabels(chart.seriesStyle(0));
    for (int32_t width : {20, 100}) {
        area.selectionReps->clear();
        chart.seriesStyle(0).defaultValueStyle.line.line.width = width;
        chart.build();
        FCSeriesSelRep* rep = area.selectionReps->getSeriesRep(0);
        ASSERT_NE(rep, nullptr);
        std::vector<Record> line = recordsOf(&rep->seriesRep);
        ASSERT_EQ(line.size(), 2u) << width;
        // (166, 899), (499, 499), (832, 100); the middle joint lies more
        // than 1000 / 15 from the others, so the simplified run keeps it.
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(line[k].kind, FCElementSelRep::kPolyline);
            EXPECT_EQ(line[k].flags, int(k) + 1);
            EXPECT_EQ(line[k].width, std::max(60, width));
            ASSERT_EQ(line[k].cells.size(), 3u);
            EXPECT_EQ(line[k].cells[0].x, 166);
            EXPECT_EQ(line[k].cells[0].y, 899);
            EXPECT_EQ(line[k].cells[1].x, 499);
            EXPECT_EQ(line[k].cells[2].y, 100);
        }
        for (int d = 0; d < 3; ++d) {
            FGNode* label = chart.labelHolder(0)->children.data[d];
            ASSERT_NE(label, nullptr);
            std::vector<Record> box = recordsOf(rep->getLabelRep(d));
            ASSERT_EQ(box.size(), 1u) << d;
            EXPECT_EQ(box[0].kind, FCElementSelRep::kRect);
            EXPECT_EQ(box[0].flags, 7);
            int x = int(label->position.value[0]);
            int y = int(label->position.value[1]);
            EXPECT_EQ(box[0].cells[0].x, x) << d;
            EXPECT_EQ(box[0].cells[0].y, y) << d;
            EXPECT_EQ(box[0].cells[0].z, x + 600) << d;
            EXPECT_EQ(box[0].cells[1].x, y + 200) << d;
        }
    }
    chart.frame.area.chartArea = nullptr;

    // Open 10, 30; close 20, 10: category 0 rises, 1 falls. High-low lines
    // at x 249 and 749; boxes in slots of 500 with gap 150: 150..349 and
    // 650..849; y(10) = 899, y(20) = 799, y(30) = 699.
    area.selectionReps->clear();
    LineChart stock(2, {{10, 30}, {20, 10}});
    stock.frame.area.chartArea = &area;
    stock.lineStyle->highLowLines = true;
    stock.lineStyle->upDownBoxes = true;
    stock.build();
    std::vector<Record> ranges = recordsOf(area.selectionReps->getFixedRep(kFCSelHighLow));
    ASSERT_EQ(ranges.size(), 2u);
    int32_t const w = stock.lineStyle->lineStyle.line.width;
    int const expected[2][3] = {{249, 899, 799}, {749, 899, 699}};
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(ranges[size_t(k)].kind, FCElementSelRep::kLine);
        EXPECT_EQ(ranges[size_t(k)].flags, 3);
        EXPECT_EQ(ranges[size_t(k)].width, w);
        EXPECT_EQ(ranges[size_t(k)].cells[0].x, expected[k][0]) << k;
        EXPECT_EQ(ranges[size_t(k)].cells[0].y, expected[k][1]) << k;
        EXPECT_EQ(ranges[size_t(k)].cells[0].z, expected[k][0]) << k;
        EXPECT_EQ(ranges[size_t(k)].cells[1].x, expected[k][2]) << k;
    }
    struct BoxCase {
        int fixed;
        int32_t xmin, ymin, xmax, ymax;
    } const boxes[] = {{kFCSelRisingBoxes, 150, 799, 349, 899}, {kFCSelFallingBoxes, 650, 699, 849, 899}};
    for (BoxCase const& c : boxes) {
        std::vector<Record> r = recordsOf(area.selectionReps->getFixedRep(c.fixed));
        ASSERT_EQ(r.size(), 1u) << c.fixed;
        EXPECT_EQ(r[0].kind, FCElementSelRep::kRect);
        EXPECT_EQ(r[0].flags, 3);
        EXPECT_EQ(r[0].cells[0].x, c.xmin) << c.fixed;
        EXPECT_EQ(r[0].cells[0].y, c.ymin) << c.fixed;
        EXPECT_EQ(r[0].cells[0].z, c.xmax) << c.fixed;
        EXPECT_EQ(r[0].cells[1].x, c.ymax) << c.fixed;
    }
    stock.frame.area.chartArea = nullptr;
}

// With animate, the event node (chart events on an interactive build) or
// else the label holder shows from the animation start; the line and the
// markers show from the beginning; a series whose line is off gets no key.
TEST(FCPlotLineLayout, StartTimeKeys)
{
    struct Case {
        char const* name;
        bool interactive;
        bool events;
        bool lineOn;
    } const cases[] = {
        {"labels", false, false, true},
        {"events", true, true, true},
        {"events not interactive", false, true, true},
        {"line off", true, true, false},
    };
    for (Case const& c : cases) {
        LineChart chart(3, {{10, 20, 30}});
        FCSeriesStyle& s = chart.seriesStyle(0);
        s.chartEvents = c.events ? 1 : 0;
        s.defaultLabelStyle.contents = kFCLabelY;
        if (!c.lineOn)
            s.defaultValueStyle.line.line.kind = 0;
        chart.lineStyle->animStart = 1.5f;
        layoutLines(chart, true, c.interactive);
        FGNode* labels = chart.labelHolder(0);
        FGNode* events = chart.plot.eventNodes.data[0];
        FGNode* keyed = c.interactive && c.events && c.lineOn ? events : labels;
        ASSERT_NE(keyed, nullptr) << c.name;
        if (c.lineOn) {
            EXPECT_FALSE(visibleAt(keyed, 1.49f)) << c.name;
            EXPECT_TRUE(visibleAt(keyed, 1.5f)) << c.name;
        } else {
            EXPECT_FALSE(keyed->visible.isAnimated()) << c.name;
            EXPECT_TRUE(visibleAt(keyed, 0.0f)) << c.name;
        }
        if (keyed != labels) {
            EXPECT_FALSE(labels->visible.isAnimated()) << c.name;
            EXPECT_TRUE(visibleAt(labels, 0.0f)) << c.name;
        }
        EXPECT_FALSE(chart.markerHolder(0)->visible.isAnimated()) << c.name;
        if (c.lineOn) {
            ASSERT_NE(chart.plot.lineNodes.data[0], nullptr);
            FGNode* line = chart.plot.lineNodes.data[0]->data[0];
            EXPECT_FALSE(line->visible.isAnimated()) << c.name;
        }
        // Without animate nothing is keyed.
        layoutLines(chart, false, c.interactive);
        EXPECT_FALSE(chart.labelHolder(0)->visible.isAnimated()) << c.name;
    }
}

// Error bars of a line value: from y(c - a) to y(c + a) at the point's x,
// caps of 3.5 line widths on each side; missing values get none.
TEST(FCPlotLineLayout, ErrorBars)
{
    struct Case {
        int32_t endStyle;
        int32_t halfCap;
    } const cases[] = {{0, 0}, {1, 210}};
    for (Case const& c : cases) {
        LineChart chart(2, {{50, kMissing}});
        FCErrBarStyle& bar = chart.seriesStyle(0).valueErrorBars;
        bar.display = kFCErrBarBoth;
        bar.kind = kFCErrBarFixed;
        bar.fixedAmount = 10;
        bar.endStyle = c.endStyle;
        bar.line.line.width = 60;
        chart.build();
        FCNodesArray* overlays = chart.plot.errorBarOverlays.data[0];
        ASSERT_NE(overlays, nullptr);
        ASSERT_EQ(overlays->count, 1) << c.endStyle;
        // x = 249; y(60) = 999 - 599, y(40) = 999 - 400.
        EXPECT_EQ(extentOf(overlays->data[0]), (Extent{249 - c.halfCap, 249 + c.halfCap, 400, 599}))
            << c.endStyle;
    }
}

// A dashed line: the segments break into dashes along the same line, with
// gaps between them.
TEST(FCPlotLineLayout, Dashes)
{
    LineChart plain(2, {{50, 50}});
    ZBTArray<FGPoint> solid, points;
    ZBTArray<int> indices;
    plain.layOut(0, solid, points, indices);
    ASSERT_EQ(solid.count, 2);
    for (int dash = 1; dash <= 4; ++dash) {
        LineChart chart(2, {{50, 50}});
        chart.seriesStyle(0).defaultValueStyle.line.dashKind = dash;
        chart.seriesStyle(0).defaultValueStyle.line.line.width = 20;
        ZBTArray<FGPoint> segments;
        chart.layOut(0, segments, points, indices);
        ASSERT_GT(segments.count, 2) << dash;
        int64_t drawn = 0;
        for (int i = 0; i + 1 < segments.count; i += 2) {
            FGPoint a = segments.data[i];
            FGPoint b = segments.data[i + 1];
            EXPECT_EQ(a.y, 499) << dash;
            EXPECT_EQ(b.y, 499) << dash;
            EXPECT_GE(std::min(a.x, b.x), 249) << dash;
            EXPECT_LE(std::max(a.x, b.x), 749) << dash;
            drawn += std::abs(int64_t(b.x) - a.x);
        }
        EXPECT_LT(drawn, 500) << dash;
    }
}

// Reversed axes: x runs from the right edge (offset (0 - 999) / 4 / 2 =
// -124), y from the top edge; four values 0, 50, 100, 25.
TEST(FCPlotLineLayout, ReversedAxes)
{
    struct Case {
        bool hReversed;
        bool vReversed;
        std::vector<std::pair<int, int>> points;
    } const cases[] = {
        {false, false, {{124, 999}, {374, 499}, {624, 0}, {873, 749}}},
        {false, true, {{124, 0}, {374, 499}, {624, 998}, {873, 249}}},
        {true, false, {{875, 999}, {626, 499}, {376, 0}, {127, 749}}},
        {true, true, {{875, 0}, {626, 499}, {376, 998}, {127, 249}}},
    };
    for (Case const& c : cases) {
        LineChart chart(4, {{0, 50, 100, 25}});
        chart.frame.style.hAxis1Style.reversed = c.hReversed;
        chart.frame.style.vAxis1Style.reversed = c.vReversed;
        chart.build();
        EXPECT_EQ(markerPoints(chart.markerHolder(0)), c.points) << c.hReversed << c.vReversed;
    }
}

// A second build of the same plot gives the same nodes: the same counts,
// marker and label places and line extents, and the earlier nodes gone.
TEST(FCPlotLineLayout, RebuildGivesTheSameNodes)
{
    LineChart chart(4, {{10, kMissing, 60, 40}, {20, 30, 40, 50}});
    chart.lineStyle->highLowLines = true;
    chart.lineStyle->upDownBoxes = true;
    for (int s = 0; s < 2; ++s) {
        boxedLabels(chart.seriesStyle(s));
        chart.seriesStyle(s).valueErrorBars.display = kFCErrBarBoth;
        chart.seriesStyle(s).valueErrorBars.fixedAmount = 5;
    }
    struct Snapshot {
        int nodes;
        std::vector<std::pair<int, int>> markers[2];
        std::vector<std::pair<int, int>> labels[2];
        Extent lines[2];
        int highLow;
        int boxes;
        bool operator==(Snapshot const& o) const
        {
            return nodes == o.nodes && markers[0] == o.markers[0] && markers[1] == o.markers[1]
                   && labels[0] == o.labels[0] && labels[1] == o.labels[1] && lines[0] == o.lines[0]
                   && lines[1] == o.lines[1] && highLow == o.highLow && boxes == o.boxes;
        }
    };
    auto snapshot = [&]() {
        Snapshot shot;
        shot.nodes = chart.plot.nodes.count;
        for (int s = 0; s < 2; ++s) {
            shot.markers[s] = markerPoints(chart.markerHolder(s));
            shot.labels[s] = markerPoints(chart.labelHolder(s));
            shot.lines[s] = extentOfAll(chart.plot.lineNodes.data[s]);
        }
        shot.highLow = chart.plot.highLowNodes.count;
        shot.boxes = chart.plot.boxNodes.count;
        return shot;
    };
    chart.build();
    Snapshot first = snapshot();
    EXPECT_EQ(first.markers[0].size(), 3u);
    EXPECT_EQ(first.labels[1].size(), 4u);
    chart.build();
    EXPECT_TRUE(snapshot() == first);
    EXPECT_EQ(chart.plot.labelHolders.count, 2);
    EXPECT_EQ(chart.plot.markerHolders.count, 2);
    EXPECT_EQ(chart.plot.seriesIndices.count, 2);
}

// The hit square of a chart-event button: side max(marker size, 120),
// from (-d) / 2 to d / 2, at the value's point (249, 499).
TEST(FCPlotLineLayout, HitSquares)
{
    struct Case {
        int32_t markerSize;
        int32_t low;
        int32_t high;
    } const cases[] = {{40, -60, 60}, {0, -60, 60}, {121, -60, 60}, {300, -150, 150}};
    for (Case const& c : cases) {
        LineChart chart(2, {{50, 50}});
        chart.seriesStyle(0).chartEvents = 1;
        chart.seriesStyle(0).defaultValueStyle.marker.size = c.markerSize;
        chart.build(true);
        FGNode* events = chart.plot.eventNodes.data[0];
        ASSERT_NE(events, nullptr);
        FGButton* button = buttonOf(events->children.data[0]);
        ASSERT_NE(button, nullptr);
        FGButton::Record const* hit = button->records.data[0];
        ASSERT_TRUE(hit->hitTest);
        EXPECT_EQ(shapeExtent(static_cast<FGShape const*>(hit->character)), (Extent{c.low, c.high, c.low, c.high}))
            << c.markerSize;
        EXPECT_EQ(hit->matrix.tx, 249.0f);
        EXPECT_EQ(hit->matrix.ty, 499.0f);
    }
}

// A value label whose place around its marker the series' own line runs
// through moves where the line leaves it free: below a low point, above a
// high one, beside a point of a steep line; a place that another series'
// line crosses as well comes after one that no line crosses. It keeps its
// style's place when that is clear, when it has an offset of its own, when
// it stands centred on its point, and when the one free place would leave
// the plot. Labels 600 x 200, the plot 12000 x 6000 twips, values 0..100.
TEST(FCPlotLineLayout, ValueLabelsStepOffTheirLine)
{
    enum Side { Above, Below, Right, Centred };
    struct Case {
        char const* name;
        std::vector<std::vector<double>> ys;
        int value;   // of series 0
        Side side;   // where its label stands against its point
        bool clear;  // and clear of its own line
        int option;  // the series' label position
        bool offset; // the label has an offset of its own
        bool reversed;
    } const cases[] = {
        {"low point", {{80, 20, 80}}, 1, Below, true, 2, false, false},
        {"low point, reversed", {{80, 20, 80}}, 1, Below, true, 2, false, true},
        {"low end", {{80, 20}}, 1, Below, true, 2, false, false},
        {"high point", {{20, 80, 20}}, 1, Above, true, 2, false, false},
        {"high point labelled below", {{20, 80, 20}}, 1, Above, true, 4, false, false},
        {"steep", {{0, 0, 0, 0, 0, 50, 100, 100, 100, 100, 100, 100}}, 5, Right, true, 2, false, false},
        {"other line above", {{50, 50, 50}, {54, 54, 54}}, 1, Below, true, 2, false, false},
        {"own offset", {{80, 20, 80}}, 1, Above, false, 2, true, false},
        {"centred", {{80, 20, 80}}, 1, Centred, false, 5, false, false},
        {"at the bottom", {{80, 0, 80}}, 1, Above, false, 2, false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        LineChart chart(int(c.ys[0].size()), c.ys, FGRect(0, 11999, 0, 5999));
        chart.frame.style.hAxis1Style.reversed = c.reversed;
        for (int s = 0; s < int(c.ys.size()); ++s) {
            FCSeriesStyle& style = chart.seriesStyle(s);
            boxedLabels(style);
            style.seriesOption = c.option;
            style.defaultValueStyle.marker.size = 80;
            if (c.offset)
                style.defaultLabelOffset = FGPoint(1, 1);
        }
        chart.build();
        std::vector<std::pair<int, int>> points = markerPoints(chart.markerHolder(0));
        ASSERT_EQ(points.size(), c.ys[0].size());
        FGNode* label = chart.labelHolder(0)->children.data[c.value];
        ASSERT_NE(label, nullptr);
        int x0 = int(label->position.value[0]);
        int y0 = int(label->position.value[1]);
        int x1 = x0 + 600;
        int y1 = y0 + 200;
        std::pair<int, int> const p = points[size_t(c.value)];
        switch (c.side) {
        case Above:
            EXPECT_LT(y1, p.second);
            break;
        case Below:
            EXPECT_GT(y0, p.second);
            break;
        case Right:
            EXPECT_GT(x0, p.first);
            break;
        case Centred:
            EXPECT_EQ(x0 + 300, p.first);
            EXPECT_EQ(y0 + 100, p.second);
            break;
        }
        bool meets = false;
        int width = chart.seriesStyle(0).defaultValueStyle.line.line.width;
        for (size_t k = 1; k < points.size(); ++k)
            meets = meets
                    || strokeMeets(FGPoint(points[k - 1].first, points[k - 1].second),
                                   FGPoint(points[k].first, points[k].second), width, FGRect(x0, x1, y0, y1));
        EXPECT_EQ(meets, !c.clear);
    }
}
