/*
 * Tests chart axes in two layers. The plain tests give a bare horizontal or vertical axis its own
 * style object, call one step (making labels, measuring boxes, adding nodes to a scene) and
 * compare the fields it leaves behind. The title and position tests need the surroundings as well,
 * so they build a plot area and reach the axes through it. An axis holds its style by pointer, so
 * the tests change the style first and then call the axis. The last test covers the integer
 * halving search on its own, without an axis.
 */
#include "chart/layout/axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chart/layout/axes_frame.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/layout/h_axis.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/v_axis.h"
#include "chart/styles/axis_style.h"
#include "scene/library.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/scene_fonts.h"

namespace {

// Takes the length from the string itself instead of looking for a terminator, so the copy has
// exactly getLength() characters and an empty string gives an empty result.
std::wstring text(ZBStringW const& s)
{
    return std::wstring(s.getChars(), size_t(s.getLength()));
}

// Flattens the labels into a vector in list order, so that one comparison checks their number,
// order and texts together.
std::vector<std::wstring> labelTexts(FCAxis const& axis)
{
    std::vector<std::wstring> out;
    for (int i = 0; i < axis.labels.count; ++i)
        out.push_back(text(axis.labels.data[i]->text));
    return out;
}

} // namespace

TEST(FCAxis, Defaults)
{
    FCHAxis h(true);
    FCVAxis v(false);
    EXPECT_TRUE(h.horizontal);
    EXPECT_TRUE(h.primary);
    EXPECT_FALSE(v.horizontal);
    EXPECT_FALSE(v.primary);
    // Both axes are viewed through the base class, so one set of expectations covers the two
    // kinds. The casts are needed because the elements of the braced list must share one type.
    for (FCAxis const* a : {static_cast<FCAxis const*>(&h), static_cast<FCAxis const*>(&v)}) {
        EXPECT_EQ(a->plotArea, nullptr);
        EXPECT_EQ(a->style, nullptr);
        EXPECT_FALSE(a->categoryAxis);
        EXPECT_FALSE(a->xValuesAxis);
        EXPECT_TRUE(a->shown);
        EXPECT_TRUE(a->noData);
        EXPECT_EQ(a->labelFontSize, 160);
        EXPECT_EQ(a->titleFontSize, 160);
        EXPECT_EQ(a->axisNode, nullptr);
        EXPECT_EQ(a->titleNode, nullptr);
        EXPECT_FALSE(a->farSide);
        EXPECT_EQ(a->getNumberParams(), nullptr);
    }
}

TEST(FCAxis, BecomingACategoryAxis)
{
    FCAxisStyle style;
    FCVAxis axis(true);
    axis.style = &style;
    // The three settings start away from the values a category axis forces (1, 1 and false),
    // otherwise the reset could not be seen.
    style.labelInterval = 5;
    style.tickInterval = 4;
    style.logarithmic = true;
    axis.setCategoryAxis(true);
    EXPECT_TRUE(axis.categoryAxis);
    EXPECT_EQ(style.labelInterval, 1);
    EXPECT_EQ(style.tickInterval, 1);
    EXPECT_FALSE(style.logarithmic);
    // Only a change touches the style.
    style.labelInterval = 5;
    axis.setCategoryAxis(true);
    EXPECT_EQ(style.labelInterval, 5);
    // Switching back is one-way for the style: the interval stays 5 and nothing from before the
    // first switch is restored.
    axis.setCategoryAxis(false);
    EXPECT_FALSE(axis.categoryAxis);
    EXPECT_EQ(style.labelInterval, 5);
    axis.setXValuesAxis(true);
    EXPECT_TRUE(axis.xValuesAxis);
}

TEST(FCAxis, ValueLabels)
{
    // The last three cases share a scale that would give four labels and differ in a single switch
    // each, so each switch is shown to suppress the labels by itself.
    struct Case {
        char const* name;
        double minimum;
        double step;
        int32_t ticks;
        bool logarithmic;
        int32_t labelPosition;
        bool noData;
        bool shown;
        std::vector<std::wstring> expected;
    } const cases[] = {
        {"decades", 0, 1, 4, true, kFCAxisLabelsNextTo, false, true, {L"1", L"10", L"100", L"1000"}},
        {"halves", -1, 0.5, 5, false, kFCAxisLabelsNextTo, false, true, {L"-1", L"-0.5", L"0", L"0.5", L"1"}},
        {"no label position", 0, 1, 4, false, kFCAxisLabelsNone, false, true, {}},
        {"no data", 0, 1, 4, false, kFCAxisLabelsNextTo, true, true, {}},
        {"hidden", 0, 1, 4, false, kFCAxisLabelsNextTo, false, false, {}},
    };
    // A label stands at minimum + i * step for each tick i. For "halves" that runs from -1 to -1 +
    // 4 * 0.5 = 1. On a logarithmic axis the same sum is an exponent, so 0, 1, 2, 3 become 1, 10,
    // 100, 1000.
    for (Case const& c : cases) {
        FCAxisStyle style;
        FCVAxis axis(true);
        axis.style = &style;
        style.minimum = c.minimum;
        style.majorStep = c.step;
        style.tickCount = c.ticks;
        style.logarithmic = c.logarithmic;
        style.labelPosition = c.labelPosition;
        // A new axis starts with noData set, which suppresses labels, so it has to be cleared for
        // the cases that expect some.
        axis.noData = c.noData;
        axis.shown = c.shown;
        axis.makeValueLabels();
        EXPECT_EQ(labelTexts(axis), c.expected) << c.name;
    }
}

TEST(FCAxis, CategoryLabels)
{
    FCData data;
    wchar_t const* names[] = {L"Mo", L"Tu", L"We", L"Th", L"Fr", L"Sa", L"Su"};
    data.setCategories(names, 7);
    // Labels are taken at positions 0, interval, 2 * interval and so on. With interval 3 the seven
    // categories give positions 0, 3 and 6, hence Mo, Th, Su. An interval of 0 acts like 1. With
    // ten ticks and interval 4 the third position is 8, past the last category, and its label is
    // kept with an empty text.
    struct Case {
        int32_t ticks;
        int32_t interval;
        std::vector<std::wstring> expected;
    } const cases[] = {
        {8, 3, {L"Mo", L"Th", L"Su"}},  // between ticks: one candidate per category
        {7, 2, {L"Mo", L"We", L"Fr", L"Su"}},
        {8, 0, {L"Mo", L"Tu", L"We", L"Th", L"Fr", L"Sa", L"Su"}},
        {10, 4, {L"Mo", L"Fr", L""}},   // more positions than categories
        {0, 1, {}},
    };
    for (Case const& c : cases) {
        FCAxisStyle style;
        FCHAxis axis(true);
        axis.style = &style;
        axis.noData = false;
        style.tickCount = c.ticks;
        style.labelInterval = c.interval;
        axis.makeCategoryLabels(&data);
        EXPECT_EQ(labelTexts(axis), c.expected) << c.ticks << " " << c.interval;
    }
}

TEST(FCAxis, LabelBoxes)
{
    // A quarter turn in either direction swaps width and height of the box, and a half turn keeps
    // them. heightDx and heightDy give the way the text's height runs: the full 224 to negative x
    // for both quarter turns, to negative y for the half turn.
    struct Case {
        int32_t angle;
        int32_t boxWidth;
        int32_t boxHeight;
        int32_t heightDx;
        int32_t heightDy;
    } const cases[] = {
        // The text box is 320 x 224 (margins 100 % and 20 % of 160).
        {0, 320, 224, 0, 0},
        {90, 224, 320, -224, 0},
        {-90, 224, 320, -224, 0},
        {180, 320, 224, 0, -224},
    };
    for (Case const& c : cases) {
        FCAxisStyle style;
        setBoxFrame(style, 100, 20);
        style.labelAngle = c.angle;
        FCHAxis axis(true);
        axis.style = &style;
        // The label has no text, so the measured box is margins plus one line: 2 * 160 = 320 wide
        // and 160 + 2 * 32 = 224 high.
        axis.labels.append(new FCAxis::AxisLabel());
        axis.measureLabelBoxes();
        FCAxis::AxisLabel const* label = axis.labels.data[0];
        EXPECT_EQ(label->textWidth, 320) << c.angle;
        EXPECT_EQ(label->textHeight, 224) << c.angle;
        EXPECT_EQ(label->boxWidth, c.boxWidth) << c.angle;
        EXPECT_EQ(label->boxHeight, c.boxHeight) << c.angle;
        EXPECT_EQ(label->heightDx, c.heightDx) << c.angle;
        EXPECT_EQ(label->heightDy, c.heightDy) << c.angle;
    }
}

class FCAxisFonts : public SceneFonts {};

TEST_F(FCAxisFonts, TitleMeasures)
{
    FGLib lib; // outlives the fonts the styles hold
    FCChartArea chart;
    ASSERT_NE(chart.style, nullptr);
    FCPlotArea area;
    area.setChartArea(&chart);
    area.setStyle(chart.style);
    chart.style->setAxisTitle(0, ZBStringW(L"ab"));
    chart.style->setAxisTitle(3, ZBStringW(L"abab"));
    // One vertical and one horizontal axis are prepared, because the title's width and height
    // trade places between them. They take the titles stored under index 0 and index 3.
    for (FCAxisStyle* s : {&area.style->vAxis1Style, &area.style->hAxis2Style}) {
        s->titleFont.font = fontNamed(L"Even");
        s->titleFont.size = 1024;
        // Without a frame no margins are added, so the measures below are those of the text alone.
        s->titleFrame.setNone();
        // The font is prepared after its face and size are set and before measureTitle runs.
        s->titleFont.prepare(&lib);
    }
    // The Even face advances a and b by 100 units of 1024.
    area.vAxis1.measureTitle();
    // Two letters of 100 units at size 1024 run 200 along the axis, and four letters run 400.
    EXPECT_EQ(text(area.vAxis1.title), L"ab");
    EXPECT_EQ(area.vAxis1.titleFontSize, 1024);
    EXPECT_EQ(area.vAxis1.titleWidth, 1024); // turned: the text's height
    EXPECT_EQ(area.vAxis1.titleHeight, 200);
    area.hAxis2.measureTitle();
    EXPECT_EQ(text(area.hAxis2.title), L"abab");
    EXPECT_EQ(area.hAxis2.titleWidth, 400);
    EXPECT_EQ(area.hAxis2.titleHeight, 1024);
    // The title is shared with the chart-area style.
    EXPECT_EQ(area.hAxis2.title.getChars(), chart.style->getAxisTitle(3).getChars());
}

// Checks which nodes an axis hands to a scene, in which order and with which tags, and that its
// origin is written to the axis node on the way.
TEST(FCAxis, SceneTags)
{
    struct Case {
        bool horizontal;
        bool primary;
        int32_t line;
        int32_t label;
    } const cases[] = {{false, true, 13, 21}, {false, false, 14, 22}, {true, true, 15, 23}, {true, false, 16, 24}};
    for (Case const& c : cases) {
        FCHAxis h(c.primary);
        FCVAxis v(c.primary);
        // Both axes are built in each turn, and the reference picks the one under test. The
        // positions of both are set through the concrete objects.
        FCAxis& axis = c.horizontal ? static_cast<FCAxis&>(h) : static_cast<FCAxis&>(v);
        h.start = 100;
        h.position = 900;
        v.position = 300;
        v.start = 50;
        axis.axisNode = new FGNode();
        axis.titleNode = new FGNode();
        axis.ticks.append(new FCAxis::AxisTick());
        axis.ticks.append(new FCAxis::AxisTick());
        axis.labels.append(new FCAxis::AxisLabel());
        axis.labels.data[0]->node = new FGNode();
        axis.labels.append(new FCAxis::AxisLabel()); // without a node
        FGScene scene;
        axis.addToScene(&scene);
        std::vector<int32_t> tags;
        for (int i = 0; i < scene.root->children.count; ++i)
            tags.push_back(scene.root->children.data[i]->tag);
        // The axis node comes first, then the title with the line tag plus 4, then one node per
        // tick with the line tag again. For the primary vertical axis that is 13, 17, 13, 13.
        EXPECT_EQ(tags, (std::vector<int32_t>{c.line, c.line + 4, c.line, c.line})) << c.line;
        FGPoint origin = axis.getAxisOrigin();
        EXPECT_EQ(axis.axisNode->position.value.x, float(origin.x));
        EXPECT_EQ(axis.axisNode->position.value.y, float(origin.y));
        // A horizontal axis starts at x = start and lies at y = position. A vertical one has the
        // two the other way round.
        EXPECT_EQ(origin, c.horizontal ? FGPoint(100, 900) : FGPoint(300, 50));
        // Emptied so that the next count sees the labels alone.
        scene.root->detachChildren();
        axis.addLabelsToScene(&scene);
        // Two labels are in the list, but the one without a node is skipped.
        ASSERT_EQ(scene.root->children.count, 1);
        EXPECT_EQ(scene.root->children.data[0]->tag, c.label);
        EXPECT_EQ(scene.root->children.data[0]->subTag, -1);
        // The scene is destroyed before the axes, which were declared earlier, so it lets go of
        // their nodes first.
        scene.root->detachChildren();
    }
}

// Where a value of an axis' scale stands across the plot rectangle: from
// the left end of a horizontal axis, from the bottom of a vertical one,
// from the other end when reversed; the distance rounded as trunc(x + 0.5),
// so that a run backwards loses its half: -999.5 becomes -999.
TEST(FCAxis, ValuePositions)
{
    // A value maps to (value + 50) / 200 of the extent. For 0 on the horizontal axis that is 0.25
    // * 4000 = 1000, added to the left end 1000. Values outside the scale are not clamped: 250
    // gives 1.5 * 4000 + 1000 = 7000.
    struct Case {
        char const* name;
        bool horizontal;
        bool reversed;
        double value; // on the scale -50 .. 150
        int64_t position;
    } const cases[] = {
        // x over 1000 .. 5000, y over 0 .. 2000.
        {"horizontal, minimum", true, false, -50, 1000},
        {"horizontal, 0", true, false, 0, 2000},
        {"horizontal, maximum", true, false, 150, 5000},
        // 5000 + trunc(0.25 x -4000 + 0.5).
        {"horizontal, reversed, 0", true, true, 0, 4001},
        {"horizontal, beyond the maximum", true, false, 250, 7000},
        {"vertical, minimum", false, false, -50, 2000},
        {"vertical, 0", false, false, 0, 1500},
        // 0.125 x 2000 = 250.
        {"vertical, -25", false, false, -25, 1750},
        // 0 - trunc(0.25 x -2000 + 0.5).
        {"vertical, reversed, 0", false, true, 0, 499},
        // 1/3 of 2000 is 666.67: rounded to 667 from the bottom.
        {"vertical, a third", false, false, 50.0 / 3.0, 2000 - 667},
    };
    for (Case const& c : cases) {
        AxesFrame f(1000, 5000, 0, 2000);
        FCAxis& axis = c.horizontal ? static_cast<FCAxis&>(f.area.hAxis1) : f.area.vAxis1;
        axis.style->minimum = -50;
        axis.style->maximum = 150;
        axis.style->reversed = c.reversed;
        EXPECT_EQ(axis.valuePosition(c.value), c.position) << c.name;
    }
    // Without a style every value stands at the minimum's end.
    AxesFrame f(1000, 5000, 0, 2000);
    f.area.vAxis1.style = nullptr;
    f.area.hAxis1.style = nullptr;
    EXPECT_EQ(f.area.vAxis1.valuePosition(75), 2000);
    EXPECT_EQ(f.area.hAxis1.valuePosition(75), 1000);
}

// The halving between a value that holds and one that does not, in either
// direction: the last value that holds, asked only strictly between the
// two, about log2 of their distance times.
TEST(FCAxis, HalvingFindsTheLastValueThatHolds)
{
    // The cases cover an edge next to either end, neighbours with nothing between them, a downward
    // search, and the full int32_t range, whose distance does not fit the type.
    struct Case {
        int32_t good, bad, edge; // holds from good up to edge (or down to it)
    } const cases[] = {
        {120, 160, 133}, {120, 160, 159}, {120, 160, 120}, {120, 121, 120},
        {89, 8, 8 + 1}, {89, 8, 47}, {89, 8, 88}, {1, INT32_MAX, 1 << 30},
        {INT32_MAX, INT32_MIN, -5},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.good) + " " + std::to_string(c.bad) + " " + std::to_string(c.edge));
        bool up = c.good < c.bad;
        int asked = 0;
        int32_t found = fcHalve(c.good, c.bad, [&](int32_t v) {
            ++asked;
            // Both ends count as known, so the predicate must not be asked about them. For 120 and
            // 121 it is therefore not asked at all.
            EXPECT_TRUE(up ? v > c.good && v < c.bad : v < c.good && v > c.bad) << v;
            return up ? v <= c.edge : v >= c.edge;
        });
        EXPECT_EQ(found, c.edge);
        // Converted to double before subtracting, since INT32_MAX - INT32_MIN would overflow
        // int32_t.
        double distance = up ? double(c.bad) - c.good : double(c.good) - c.bad;
        // From 120 to 160 the distance is 40, log2 is about 5.3, and at most 6 + 1 = 7 questions
        // are allowed.
        EXPECT_LE(asked, int(std::ceil(std::log2(distance))) + 1);
    }
}
