#include "chart/layout/axis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/layout/axes_frame.h"
#include "chart/layout/h_axis.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/ruler_font.h"
#include "chart/layout/v_axis.h"
#include "chart/styles/axis_style.h"
#include "scene/morph.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/text.h"

namespace {

// A plot area inside a chart area (12000 x 6000 twips, selection outlines
// on). The primary horizontal axis runs from (1000, 3000) over 1000 twips,
// the primary vertical axis from (500, 1000) down over 1000 twips; both
// carry the scale 0 .. 100 with step 20 (six ticks, one division), a line
// one twip wide and outside major ticks 60 long.
struct AxisChart {
    FCChartArea chart;
    FCPlotArea area;

    AxisChart()
    {
        chart.selectionReps = new FCChartSelRep();
        area.setChartArea(&chart);
        area.setStyle(chart.style);
        area.inner = FGRect(1000, 1999, 1000, 1999);
        h().start = 1000;
        h().end = 1999;
        h().position = 3000;
        v().position = 500;
        v().start = 1000;
        v().end = 1999;
        for (FCAxisStyle* s : {&hStyle(), &vStyle()}) {
            setScale(*s, 0, 100, 20, 6);
            s->minorDivisions = 1;
            s->axisLine.width = 1;
            s->axisLine.fill.type = kFCFillSolid;
            s->majorTickKind = kFCTickOutside;
            s->majorTickLength = 60;
            s->minorTickKind = kFCTickNone;
            s->minorTickLength = 30;
        }
    }
    static void setScale(FCAxisStyle& s, double min, double max, double step, int32_t ticks)
    {
        s.minimum = min;
        s.maximum = max;
        s.majorStep = step;
        s.tickCount = ticks;
    }
    FCHAxis& h() { return area.hAxis1; }
    FCVAxis& v() { return area.vAxis1; }
    FCAxisStyle& hStyle() { return *area.hAxis1.style; }
    FCAxisStyle& vStyle() { return *area.vAxis1.style; }
    FGScene* scene() { return chart.scene; }
    FCElementSelRep* rep(int type) { return chart.selectionReps->getFixedRep(type); }
};

FGShape* shapeOf(FGNode* node)
{
    FGChar* content = node ? node->getContent() : nullptr;
    return content && content->kind == FGChar::kShape ? static_cast<FGShape*>(content) : nullptr;
}

FGText* textOf(FGNode* node)
{
    FGChar* content = node ? node->getContent() : nullptr;
    return content && content->kind == FGChar::kText ? static_cast<FGText*>(content) : nullptr;
}

// The pixels a shape of rectangles covers, inclusive; empty shapes give
// (0, -1, 0, -1).
FGRect ink(FGShape* shape)
{
    if (!shape || shape->edges.count == 0)
        return FGRect(0, -1, 0, -1);
    shape->updateBounds();
    return FGRect(shape->bounds.xmin, shape->bounds.xmax - 1, shape->bounds.ymin, shape->bounds.ymax - 1);
}

std::string text(FGRect const& r)
{
    return "(" + std::to_string(r.xmin) + ".." + std::to_string(r.xmax) + ", " + std::to_string(r.ymin) + ".." +
           std::to_string(r.ymax) + ")";
}

// The x (horizontal axis) or y (vertical axis) of every tick in order.
std::vector<int32_t> tickPlaces(FCAxis const& axis)
{
    std::vector<int32_t> out;
    for (int i = 0; i < axis.ticks.count; ++i)
        out.push_back(axis.horizontal ? axis.ticks.data[i]->x : axis.ticks.data[i]->y);
    return out;
}

// The lengths of the ticks across the axis, from their ink.
std::vector<int32_t> tickLengths(FCAxis const& axis)
{
    std::vector<int32_t> out;
    for (int i = 0; i < axis.ticks.count; ++i) {
        FGRect r = ink(shapeOf(axis.ticks.data[i]->node));
        out.push_back(axis.horizontal ? r.ymax - r.ymin + 1 : r.xmax - r.xmin + 1);
    }
    return out;
}

ZBVector2T<float> positionAt(FGNode* node, float t)
{
    node->position._setTime(t);
    return node->position.value;
}

} // namespace

// --- Ticks --------------------------------------------------------------------

TEST(FCAxisDraw, TickShapeByKindAndSide)
{
    // By hand: a tick of length u starts at the axis and draws u - 1 twips;
    // outside is below a horizontal and left of a vertical axis, the far
    // side turns it over, across centres it on the axis.
    struct Case {
        bool horizontal;
        int32_t kind;
        bool farSide;
        FGPoint record;
        FGRect ink;
    } const cases[] = {
        {true, kFCTickOutside, false, {1000, 3000}, {1000, 1000, 3000, 3058}},
        {true, kFCTickOutside, true, {1000, 3000}, {1000, 1000, 2942, 3000}},
        {true, kFCTickInside, false, {1000, 3000}, {1000, 1000, 2942, 3000}},
        {true, kFCTickInside, true, {1000, 3000}, {1000, 1000, 3000, 3058}},
        {true, kFCTickCross, false, {1000, 2970}, {1000, 1000, 2970, 3028}},
        {true, kFCTickCross, true, {1000, 2970}, {1000, 1000, 2970, 3028}},
        {true, 5, false, {1000, 3000}, {0, -1, 0, -1}},
        {false, kFCTickInside, false, {500, 2000}, {500, 558, 2000, 2000}},
        {false, kFCTickInside, true, {500, 2000}, {442, 500, 2000, 2000}},
        {false, kFCTickOutside, false, {500, 2000}, {442, 500, 2000, 2000}},
        {false, kFCTickOutside, true, {500, 2000}, {500, 558, 2000, 2000}},
        {false, kFCTickCross, false, {470, 2000}, {470, 528, 2000, 2000}},
        {false, 5, false, {500, 2000}, {500, 500, 2000, 2000}},
    };
    for (Case const& c : cases) {
        AxisChart chart;
        FCAxis& axis = c.horizontal ? static_cast<FCAxis&>(chart.h()) : static_cast<FCAxis&>(chart.v());
        axis.style->majorTickKind = c.kind;
        axis.farSide = c.farSide;
        axis.draw(chart.scene(), false);
        SCOPED_TRACE(std::string(c.horizontal ? "horizontal" : "vertical") + " kind " + std::to_string(c.kind) +
                     (c.farSide ? " far" : " near"));
        ASSERT_EQ(axis.ticks.count, 6);
        EXPECT_EQ(axis.ticks.data[0]->x, c.record.x);
        EXPECT_EQ(axis.ticks.data[0]->y, c.record.y);
        EXPECT_EQ(text(ink(shapeOf(axis.ticks.data[0]->node))), text(c.ink));
    }
}

TEST(FCAxisDraw, TickPlacesAlongTheAxis)
{
    struct Case {
        bool horizontal;
        bool reversed;
        std::vector<int32_t> places;
    } const cases[] = {
        {true, false, {1000, 1200, 1400, 1600, 1800, 2000}},
        {true, true, {2000, 1800, 1600, 1400, 1200, 1000}},
        {false, false, {2000, 1800, 1600, 1400, 1200, 1000}},
        {false, true, {1000, 1200, 1400, 1600, 1800, 2000}},
    };
    for (Case const& c : cases) {
        AxisChart chart;
        FCAxis& axis = c.horizontal ? static_cast<FCAxis&>(chart.h()) : static_cast<FCAxis&>(chart.v());
        axis.style->reversed = c.reversed;
        axis.draw(chart.scene(), false);
        EXPECT_EQ(tickPlaces(axis), c.places) << (c.horizontal ? "horizontal" : "vertical")
                                              << (c.reversed ? " reversed" : "");
    }
}

TEST(FCAxisDraw, MajorAndMinorSlots)
{
    // Major ticks 60 long draw 59 twips, minor ticks 30 long 29.
    struct Case {
        char const* name;
        int32_t divisions;
        int32_t tickInterval;
        int32_t minorKind;
        std::vector<int32_t> places;
        std::vector<int32_t> lengths;
    } const cases[] = {
        // The counter runs over the minor slots even when they draw nothing.
        {"minor kind 0", 2, 1, kFCTickNone, {1000, 1200, 1400, 1600, 1800, 2000}, {59, 59, 59, 59, 59, 59}},
        // None after the last major position.
        {"two divisions",
         2,
         1,
         kFCTickOutside,
         {1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000},
         {59, 29, 59, 29, 59, 29, 59, 29, 59, 29, 59}},
        // Every second major slot takes the minor look.
        {"tick interval 2", 1, 2, kFCTickOutside, {1000, 1200, 1400, 1600, 1800, 2000}, {59, 29, 59, 29, 59, 29}},
        // A tick interval below 1 acts as 1, never as a division by 0.
        {"tick interval 0", 1, 0, kFCTickOutside, {1000, 1200, 1400, 1600, 1800, 2000}, {59, 59, 59, 59, 59, 59}},
        {"tick interval -3", 1, -3, kFCTickOutside, {1000, 1200, 1400, 1600, 1800, 2000}, {59, 59, 59, 59, 59, 59}},
        // No divisions, no slots.
        {"no divisions", 0, 1, kFCTickOutside, {}, {}},
    };
    for (Case const& c : cases) {
        AxisChart chart;
        chart.hStyle().minorDivisions = c.divisions;
        chart.hStyle().tickInterval = c.tickInterval;
        chart.hStyle().minorTickKind = c.minorKind;
        chart.h().draw(chart.scene(), false);
        EXPECT_EQ(tickPlaces(chart.h()), c.places) << c.name;
        EXPECT_EQ(tickLengths(chart.h()), c.lengths) << c.name;
    }
}

TEST(FCAxisDraw, MinorDivisionsAboveOneHundredCountAsOneHundred)
{
    // 0 .. 100 in one step of 100: a hundred minor slots give a tick every
    // unit, 10 twips apart, and nothing after the last major position.
    AxisChart chart;
    AxisChart::setScale(chart.hStyle(), 0, 100, 100, 2);
    chart.hStyle().minorDivisions = 1000000;
    chart.hStyle().minorTickKind = kFCTickOutside;
    chart.h().draw(chart.scene(), false);
    std::vector<int32_t> expected;
    for (int k = 0; k <= 100; ++k)
        expected.push_back(1000 + 10 * k);
    EXPECT_EQ(tickPlaces(chart.h()), expected);
}

TEST(FCAxisDraw, LogarithmicMinorTicksFallOnMultiples)
{
    // Decades 1 .. 1000 over 3000 twips: the minor ticks stand at 2, 3, ...
    // 9 times each power of ten: 1000 x log10(k) from each decade's start.
    AxisChart chart;
    chart.h().start = 0;
    chart.h().end = 2999;
    AxisChart::setScale(chart.hStyle(), 0, 3, 1, 4);
    chart.hStyle().logarithmic = true;
    chart.hStyle().minorDivisions = 9;
    chart.hStyle().minorTickKind = kFCTickOutside;
    chart.h().draw(chart.scene(), false);
    std::vector<int32_t> firstDecade = {0, 301, 477, 602, 699, 778, 845, 903, 954, 1000};
    std::vector<int32_t> places = tickPlaces(chart.h());
    ASSERT_EQ(places.size(), 28u);
    EXPECT_EQ(std::vector<int32_t>(places.begin(), places.begin() + 10), firstDecade);
    EXPECT_EQ(places[10], 1301); // 20
    EXPECT_EQ(places[27], 3000);
}

TEST(FCAxisDraw, GradientLineColoursTheTicks)
{
    // Stop 0 red, stop 1 blue: along a horizontal axis the first tick is
    // red; on a vertical axis the lowest tick takes the last colour.
    for (bool horizontal : {true, false}) {
        AxisChart chart;
        FCAxis& axis = horizontal ? static_cast<FCAxis&>(chart.h()) : static_cast<FCAxis&>(chart.v());
        FCFillStyle& fill = axis.style->axisLine.fill;
        fill.type = kFCFillRadial;
        fill.direction = 5;
        fill.stopColors[0] = FCColor(255, 0, 0, 255);
        fill.stopColors[1] = FCColor(0, 0, 255, 255);
        axis.style->prepare(chart.scene()->lib);
        axis.draw(chart.scene(), false);
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        EXPECT_EQ(fill.type, kFCFillLinear);
        EXPECT_EQ(fill.direction, horizontal ? 0 : 1);
        // The line of this very build is drawn with the linear gradient.
        FGShape* line = shapeOf(axis.axisNode);
        ASSERT_NE(line, nullptr);
        ASSERT_GE(line->fillStyles.count, 1);
        EXPECT_EQ(line->fillStyles.data[0].type, FGFillStyle::kLinearGradient);
        ASSERT_EQ(axis.ticks.count, 6);
        FGShape* first = shapeOf(axis.ticks.data[0]->node);
        FGShape* last = shapeOf(axis.ticks.data[5]->node);
        ASSERT_TRUE(first && last && first->fillStyles.count >= 1 && last->fillStyles.count >= 1);
        FGFillStyle const& a = first->fillStyles.data[0];
        FGFillStyle const& b = last->fillStyles.data[0];
        EXPECT_EQ(a.type, FGFillStyle::kSolid);
        EXPECT_EQ(int(a.red), horizontal ? 255 : 0);
        EXPECT_EQ(int(a.blue), horizontal ? 0 : 255);
        EXPECT_EQ(int(b.red), horizontal ? 0 : 255);
        EXPECT_EQ(int(b.blue), horizontal ? 255 : 0);
    }
}

TEST(FCAxisDraw, LineAndTicksNeedAVisibleLine)
{
    struct Case {
        char const* name;
        int32_t fillType;
        int32_t width;
        bool lineShown;
        bool shown;
        bool axisNode;
        int ticks;
    } const cases[] = {
        {"drawn", kFCFillSolid, 1, true, true, true, 6},
        {"line hidden", kFCFillSolid, 1, false, true, false, 6},
        {"no fill", kFCFillNone, 1, true, true, false, 0},
        {"no width", kFCFillSolid, 0, true, true, false, 0},
        {"axis not shown", kFCFillSolid, 1, true, false, false, 0},
    };
    for (Case const& c : cases) {
        AxisChart chart;
        chart.hStyle().axisLine.fill.type = c.fillType;
        chart.hStyle().axisLine.width = c.width;
        chart.hStyle().axisLineShown = c.lineShown;
        chart.h().shown = c.shown;
        chart.h().title = L"T";
        addLabels(chart.h(), 2, 100, 50);
        // A second draw replaces what the first made.
        chart.h().draw(chart.scene(), false);
        chart.h().draw(chart.scene(), false);
        EXPECT_EQ(chart.h().axisNode != nullptr, c.axisNode) << c.name;
        EXPECT_EQ(chart.h().ticks.count, c.ticks) << c.name;
        // Labels go with the axis being shown; the title is always drawn.
        EXPECT_EQ(chart.h().labels.data[0]->node != nullptr, c.shown) << c.name;
        EXPECT_NE(chart.h().titleNode, nullptr) << c.name;
    }
}

TEST(FCAxisDraw, GrowingLineIsAMorph)
{
    // Line 1000 long: the end shape is the whole line, the start a piece of
    // one twip at the start (horizontal), the bottom end (vertical) or the
    // middle.
    struct Case {
        bool horizontal;
        int32_t kind;
        FGRect start;
        FGRect end;
    } const cases[] = {
        {true, 4, {0, 0, 0, 0}, {0, 999, 0, 0}},
        {true, 5, {500, 500, 0, 0}, {0, 999, 0, 0}},
        {false, 4, {0, 0, 999, 999}, {0, 0, 0, 999}},
        {false, 5, {0, 0, 500, 500}, {0, 0, 0, 999}},
    };
    for (Case const& c : cases) {
        AxisChart chart;
        FCAxis& axis = c.horizontal ? static_cast<FCAxis&>(chart.h()) : static_cast<FCAxis&>(chart.v());
        axis.style->axisAnimationKind = c.kind;
        axis.style->axisAnimationStart = 1.0f;
        axis.style->axisAnimationEnd = 2.0f;
        axis.draw(chart.scene(), true);
        SCOPED_TRACE(std::string(c.horizontal ? "horizontal" : "vertical") + " kind " + std::to_string(c.kind));
        FGChar* content = axis.axisNode ? axis.axisNode->getContent() : nullptr;
        ASSERT_TRUE(content && content->kind == FGChar::kMorph);
        FGMorph* morph = static_cast<FGMorph*>(content);
        EXPECT_EQ(text(ink(morph->start)), text(c.start));
        EXPECT_EQ(text(ink(morph->end)), text(c.end));
        axis.axisNode->ratio._setTime(1.0f);
        EXPECT_FLOAT_EQ(axis.axisNode->ratio.value, 0.0f);
        axis.axisNode->ratio._setTime(2.0f);
        EXPECT_FLOAT_EQ(axis.axisNode->ratio.value, 1.0f);
        // Without animation the same kind draws a plain line.
        axis.draw(chart.scene(), false);
        ASSERT_NE(shapeOf(axis.axisNode), nullptr);
    }
}

TEST(FCAxisDraw, SlidingLineAndTicks)
{
    // The horizontal axis starts at (1000, 3000), 1000 long, in a chart of
    // 12000 x 6000; its first tick is drawn at (1000, 3000).
    struct Case {
        int32_t kind;
        ZBVector2T<float> lineFrom;
        ZBVector2T<float> tickFrom;
    } const cases[] = {
        {6, {-1000.0f, 3000.0f}, {-1000.0f, 0.0f}},
        {7, {12000.0f, 3000.0f}, {11000.0f, 0.0f}},
        {8, {1000.0f, 0.0f}, {0.0f, -3000.0f}},
        {9, {1000.0f, 6000.0f}, {0.0f, 3000.0f}},
    };
    for (Case const& c : cases) {
        AxisChart chart;
        chart.hStyle().axisAnimationKind = c.kind;
        chart.hStyle().axisAnimationStart = 1.0f;
        chart.hStyle().axisAnimationEnd = 2.0f;
        chart.h().draw(chart.scene(), true);
        // Handing the line to the scene keeps its entrance.
        chart.h().addToScene(chart.scene());
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        FGNode* line = chart.h().axisNode;
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(positionAt(line, 1.0f), c.lineFrom);
        EXPECT_EQ(positionAt(line, 2.0f), ZBVector2T<float>(1000.0f, 3000.0f));
        FGNode* tick = chart.h().ticks.data[0]->node;
        EXPECT_EQ(positionAt(tick, 1.0f), c.tickFrom);
        EXPECT_EQ(positionAt(tick, 2.0f), ZBVector2T<float>(0.0f, 0.0f));
        tick->visible._setTime(0.5f);
        EXPECT_FALSE(tick->visible.value);
    }
}

TEST(FCAxisDraw, VerticalLineSlidesFromBelowTheChart)
{
    AxisChart chart;
    chart.vStyle().axisAnimationKind = 9;
    chart.vStyle().axisAnimationStart = 1.0f;
    chart.vStyle().axisAnimationEnd = 2.0f;
    chart.v().draw(chart.scene(), true);
    EXPECT_EQ(positionAt(chart.v().axisNode, 1.0f), ZBVector2T<float>(500.0f, 7000.0f));
    chart.vStyle().axisAnimationKind = 6;
    chart.v().draw(chart.scene(), true);
    EXPECT_EQ(positionAt(chart.v().axisNode, 1.0f), ZBVector2T<float>(0.0f, 1000.0f));
}

TEST(FCAxisDraw, AxisLineOutlineInSevenPieces)
{
    AxisChart chart;
    chart.hStyle().axisLine.width = 40;
    chart.h().draw(chart.scene(), false);
    FCElementSelRep* rep = chart.rep(fcAxisSelType(true, true));
    // Seven lines of a header cell and two data cells each: cuts at
    // trunc(1000 k / 7).
    ASSERT_EQ(rep->records.count, 21);
    int32_t const cuts[] = {0, 142, 285, 428, 571, 714, 857, 1000};
    for (int k = 0; k < 7; ++k) {
        FCElementSelRep::Point const* r = rep->records.data + 3 * k;
        EXPECT_EQ(FCElementSelRep::headerKind(r[0].x), FCElementSelRep::kLine);
        EXPECT_EQ(FCElementSelRep::headerFlags(r[0].x), 3);
        EXPECT_EQ(r[0].z, 40);
        EXPECT_EQ(r[1].x, 1000 + cuts[k]);
        EXPECT_EQ(r[1].y, 3000);
        EXPECT_EQ(r[1].z, 1000 + cuts[k + 1]);
        EXPECT_EQ(r[2].x, 3000);
    }

    // A hidden axis has no outline.
    AxisChart hidden;
    hidden.h().shown = false;
    hidden.h().draw(hidden.scene(), false);
    EXPECT_EQ(hidden.rep(fcAxisSelType(true, true))->records.count, 0);
}

// --- Labels and title ---------------------------------------------------------

class FCAxisDrawText : public RulerFont {};

namespace {

// Ruler face for the label and title fonts at 160 (ascent 125), prepared.
void useRuler(AxisChart& chart, FCAxisStyle& style)
{
    useRulerFace(style.labelFont, 160);
    useRulerFace(style.titleFont, 160);
    style.prepare(chart.scene()->lib);
}

FCAxis::AxisLabel* label(FCAxis& axis, int i)
{
    return axis.labels.data[i];
}

} // namespace

TEST_F(FCAxisDrawText, UnrotatedLabel)
{
    AxisChart chart;
    FCAxisStyle& style = chart.hStyle();
    useRuler(chart, style);
    setBoxFrame(style, 20, 25);
    addLabels(chart.h(), 1, 300, 120);
    label(chart.h(), 0)->text = L"XX";
    label(chart.h(), 0)->left = 700;
    label(chart.h(), 0)->top = 3100;
    // At size 80 of a 160 font: insets 16 and 20, the baseline at
    // 20 + trunc(125 x 0.5 + 0.5) = 83.
    chart.h().labelFontSize = 80;
    chart.h().draw(chart.scene(), false);
    FGNode* node = label(chart.h(), 0)->node;
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->children.count, 3);
    // The frame, after its shadow, from the label box's corner.
    FGRect frame = ink(shapeOf(node->children.data[1]));
    EXPECT_EQ(frame.xmin, 0);
    EXPECT_EQ(frame.ymin, 0);
    EXPECT_GT(frame.xmax, 290);
    FGText* t = textOf(node->children.data[2]);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->elements.count, 1);
    EXPECT_EQ(t->elements.data[0]->x, 16);
    EXPECT_EQ(t->elements.data[0]->y, 83);
    EXPECT_EQ(t->elements.data[0]->size, 80);
    EXPECT_FALSE(node->hasMatrix);
    EXPECT_EQ(node->position.value, ZBVector2T<float>(700.0f, 3100.0f));
    // The selection rectangle is the frame at the label's place.
    FCElementSelRep* rep = chart.rep(fcAxisSelType(true, true));
    ASSERT_EQ(rep->records.count, 21 + 3);
    FCElementSelRep::Point const* r = rep->records.data + 21;
    EXPECT_EQ(FCElementSelRep::headerKind(r[0].x), FCElementSelRep::kRect);
    EXPECT_EQ(FCElementSelRep::headerFlags(r[0].x), 1);
    EXPECT_EQ(r[1].x, 700);
    EXPECT_EQ(r[1].y, 3100);
    EXPECT_EQ(r[1].z, 999);
    EXPECT_EQ(r[2].x, 3219);
}

TEST_F(FCAxisDrawText, FontSizeZeroGivesRatioOne)
{
    // A label or title font of size 0 draws at the working size with the
    // ratio 1: the baseline stays at the inset instead of 0/0.
    AxisChart chart;
    FCAxisStyle& style = chart.vStyle();
    useRuler(chart, style);
    style.labelFont.size = 0;
    style.titleFont.size = 0;
    addLabels(chart.v(), 1, 300, 160);
    label(chart.v(), 0)->text = L"X";
    chart.v().labelFontSize = 160;
    chart.v().title = L"X";
    chart.v().titleFontSize = 160;
    chart.v().draw(chart.scene(), false);
    FGText* t = textOf(label(chart.v(), 0)->node->children.data[2]);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->elements.data[0]->y, 0);
    ASSERT_NE(chart.v().titleNode, nullptr);
    FGText* title = textOf(chart.v().titleNode->children.data[chart.v().titleNode->children.count - 1]);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->elements.data[0]->y, 0);
}

TEST_F(FCAxisDrawText, RotatedLabelOutlineIsTurned)
{
    AxisChart chart;
    FCAxisStyle& style = chart.hStyle();
    useRuler(chart, style);
    style.labelAngle = 90;
    addLabels(chart.h(), 1, 300, 160);
    FCAxis::AxisLabel* l = label(chart.h(), 0);
    l->text = L"XXX";
    l->boxWidth = 160;
    l->boxHeight = 300;
    l->left = 1000;
    l->top = 3100;
    chart.h().draw(chart.scene(), false);
    ASSERT_TRUE(l->node->hasMatrix);
    // Standing upright: the text runs up the box.
    EXPECT_NEAR(l->node->matrix.b, -1.0f, 1e-6);
    EXPECT_NEAR(l->node->matrix.c, 1.0f, 1e-6);
    FCElementSelRep* rep = chart.rep(fcAxisSelType(true, true));
    ASSERT_EQ(rep->records.count, 21 + 3);
    FCElementSelRep::Point const* r = rep->records.data + 21;
    int32_t width = r[1].z - r[1].x + 1;
    int32_t height = r[2].x - r[1].y + 1;
    // 160 wide and 300 high within the truncation of the turn, inside the
    // label's box.
    EXPECT_NEAR(width, 160, 2);
    EXPECT_NEAR(height, 300, 2);
    EXPECT_GE(r[1].x, 999);
    EXPECT_LE(r[1].z, 1160);
    EXPECT_GE(r[1].y, 3099);
    EXPECT_LE(r[2].x, 3400);
}

TEST_F(FCAxisDrawText, LabelEntrances)
{
    // Three labels entering from t0 = 1: the first in the order is visible
    // at t0, the others not yet. Sliding from the left a horizontal axis
    // brings its last label first, sliding from below a vertical axis too.
    struct Case {
        bool horizontal;
        int32_t kind;
        int firstIn;
        ZBVector2T<float> from; // of the first label in, whose place is (100 i, 50 i)
    } const cases[] = {
        {true, 4, 2, {0.0f, 100.0f}},
        {true, 5, 0, {12000.0f, 0.0f}},
        {true, 6, 0, {0.0f, 0.0f}},
        {true, 7, 0, {0.0f, 6000.0f}},
        {false, 4, 0, {0.0f, 0.0f}},
        {false, 7, 2, {200.0f, 6000.0f}},
    };
    for (Case const& c : cases) {
        AxisChart chart;
        FCAxis& axis = c.horizontal ? static_cast<FCAxis&>(chart.h()) : static_cast<FCAxis&>(chart.v());
        useRuler(chart, *axis.style);
        axis.style->labelAnimationKind = c.kind;
        axis.style->labelAnimationStart = 1.0f;
        axis.style->labelAnimationEnd = 3.0f;
        addLabels(axis, 3, 100, 50);
        for (int i = 0; i < 3; ++i) {
            label(axis, i)->text = L"X";
            label(axis, i)->left = 100 * i;
            label(axis, i)->top = 50 * i;
        }
        axis.draw(chart.scene(), true);
        SCOPED_TRACE(std::string(c.horizontal ? "horizontal" : "vertical") + " kind " + std::to_string(c.kind));
        for (int i = 0; i < 3; ++i) {
            FGNode* node = label(axis, i)->node;
            node->visible._setTime(1.0f);
            EXPECT_EQ(node->visible.value, i == c.firstIn) << "label " << i;
        }
        FGNode* first = label(axis, c.firstIn)->node;
        EXPECT_EQ(positionAt(first, 1.0f), c.from);
        EXPECT_EQ(positionAt(first, 3.0f), ZBVector2T<float>(100.0f * c.firstIn, 50.0f * c.firstIn));
    }
}

TEST_F(FCAxisDrawText, UnknownLabelKindsPlaceWithoutEntrance)
{
    for (int32_t kind : {0, 1, 8}) {
        AxisChart chart;
        useRuler(chart, chart.hStyle());
        chart.hStyle().labelAnimationKind = kind;
        chart.hStyle().labelAnimationStart = 1.0f;
        addLabels(chart.h(), 1, 100, 50);
        label(chart.h(), 0)->left = 70;
        label(chart.h(), 0)->top = 80;
        chart.h().title = L"X";
        chart.h().titleRect = FGRect(10, 100, 20, 200);
        chart.h().draw(chart.scene(), true);
        for (FGNode* node : {label(chart.h(), 0)->node, chart.h().titleNode}) {
            ASSERT_NE(node, nullptr);
            EXPECT_FALSE(node->visible.isAnimated()) << kind;
            EXPECT_FALSE(node->alpha.isAnimated()) << kind;
            EXPECT_FALSE(node->position.isAnimated()) << kind;
        }
        EXPECT_EQ(label(chart.h(), 0)->node->position.value, ZBVector2T<float>(70.0f, 80.0f));
        EXPECT_EQ(chart.h().titleNode->position.value, ZBVector2T<float>(10.0f, 20.0f));
    }
}

TEST_F(FCAxisDrawText, NoLabelPositionDeletesLabelNodes)
{
    AxisChart chart;
    useRuler(chart, chart.hStyle());
    addLabels(chart.h(), 2, 100, 50);
    chart.h().draw(chart.scene(), false);
    ASSERT_NE(label(chart.h(), 1)->node, nullptr);
    chart.hStyle().labelPosition = kFCAxisLabelsNone;
    chart.h().draw(chart.scene(), false);
    EXPECT_EQ(label(chart.h(), 0)->node, nullptr);
    EXPECT_EQ(label(chart.h(), 1)->node, nullptr);
}

TEST_F(FCAxisDrawText, VerticalTitleReadsUpward)
{
    AxisChart chart;
    FCAxisStyle& style = chart.vStyle();
    useRuler(chart, style);
    chart.v().title = L"XX";
    chart.v().titleFontSize = 80;
    // The turned box: the text height across, its width along the axis.
    chart.v().titleWidth = 80;
    chart.v().titleHeight = 100;
    chart.v().titleRect = FGRect(100, 179, 1200, 1299);
    struct Case {
        bool frame;
        int children;
    } const cases[] = {{false, 1}, {true, 3}};
    for (Case const& c : cases) {
        if (c.frame) {
            style.titleFrame.fill.type = kFCFillSolid;
            style.titleFrame.allSides = true;
            style.titleFrame.borders[0].fill.type = kFCFillNone;
            style.titleFrame.horizontalMargin = 20;
            style.titleFrame.verticalMargin = 20;
        }
        chart.v().draw(chart.scene(), false);
        FGNode* node = chart.v().titleNode;
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->children.count, c.children);
        FGText* t = textOf(node->children.data[c.children - 1]);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->matrix, FGMatrix(0.0f, 0.0f, -1.0f, 1.0f, 0.0f, 100.0f));
        // Ascent 125 at half size: 63 below the inset (16 with the frame).
        EXPECT_EQ(t->elements.data[0]->x, c.frame ? 16 : 0);
        EXPECT_EQ(t->elements.data[0]->y, c.frame ? 16 + 63 : 63);
        EXPECT_EQ(node->position.value, ZBVector2T<float>(100.0f, 1200.0f));
    }
    FCElementSelRep* rep = chart.rep(fcAxisTitleSelType(true, false));
    ASSERT_EQ(rep->records.count, 6); // one rectangle per draw
    EXPECT_EQ(FCElementSelRep::headerFlags(rep->records.data[3].x), 7);
    EXPECT_EQ(rep->records.data[4].x, 100);
    EXPECT_EQ(rep->records.data[4].y, 1200);
    EXPECT_EQ(rep->records.data[4].z, 179);
    EXPECT_EQ(rep->records.data[5].x, 1299);

    // Without a text there is no title node.
    chart.v().title = ZBStringW();
    chart.v().draw(chart.scene(), false);
    EXPECT_EQ(chart.v().titleNode, nullptr);
}
