#include "chart/layout/v_axis.h"

#include <gtest/gtest.h>

#include <vector>

#include "chart/document/chart_data.h"
#include "chart/layout/axes_frame.h"
#include "chart/layout/h_axis.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/ruler_font.h"
#include "scene/scene.h"

namespace {

// The horizontal crossing axis' scale 0 .. 10, step 1, crossing at cross.
void setCrossing(FCAxisStyle& h, double cross, bool reversed = false)
{
    h.minimum = 0;
    h.maximum = 10;
    h.majorStep = 1;
    h.primaryCrossing = cross;
    h.secondaryCrossing = cross;
    h.reversed = reversed;
}

} // namespace

TEST(FCVAxis, CategoryLabelCentres)
{
    // Four categories between ticks, plot top 0 and bottom 399: span 399,
    // slot 99, category base 398.
    AxesFrame f(0, 999, 0, 399);
    FCVAxis& axis = f.area.vAxis1;
    FCData data;
    wchar_t const* names[] = {L"A", L"B", L"C", L"D"};
    data.setCategories(names, 4);
    axis.setCategoryAxis(true);
    axis.noData = false;
    axis.onTicks = false;
    axis.style->tickCount = 5;
    axis.makeCategoryLabels(&data);
    axis.measureLabelBoxes();
    setCrossing(*f.area.hAxis1.style, 0);
    axis.placeAxis(&f.area.hAxis1);
    EXPECT_EQ(axis.start, 0);
    EXPECT_EQ(axis.end, 399);
    EXPECT_EQ(axis.getAxisLength(), 400);
    axis.placeLabels(&f.area.hAxis1);
    ASSERT_EQ(axis.labels.count, 4);
    int32_t const centres[4] = {348, 249, 149, 49};
    for (int i = 0; i < 4; ++i) {
        FCAxis::AxisLabel const* label = axis.labels.data[i];
        EXPECT_EQ(label->top + label->boxHeight / 2, centres[i]) << i;
        EXPECT_EQ(label->bottom, label->top + label->boxHeight - 1);
    }
}

TEST(FCVAxis, EndLabelsInside)
{
    // 0 .. 100 in steps of 25 over 0 .. 400: the lowest label sits above
    // its tick, the highest below, the others centred.
    for (bool reversed : {false, true}) {
        AxesFrame f(0, 999, 0, 400);
        FCVAxis& axis = f.area.vAxis1;
        FCAxisStyle& s = *axis.style;
        s.minimum = 0;
        s.maximum = 100;
        s.majorStep = 25;
        s.tickCount = 5;
        s.alignEndLabels = true;
        s.reversed = reversed;
        setCrossing(*f.area.hAxis1.style, 0);
        addLabels(axis, 5, 300, 160);
        axis.placeAxis(&f.area.hAxis1);
        axis.placeLabels(&f.area.hAxis1);
        std::vector<int32_t> tops;
        for (int i = 0; i < 5; ++i)
            tops.push_back(axis.labels.data[i]->top);
        // Reversed, the values run downwards from start; trunc(x + 0.5) of
        // -399.5 is -399, so the first sits at 1.
        std::vector<int32_t> expected = reversed ? std::vector<int32_t>{1, 21, 121, 221, 240}
                                                 : std::vector<int32_t>{240, 220, 120, 20, 0};
        EXPECT_EQ(tops, expected) << reversed;
    }
}

TEST(FCVAxis, Margins)
{
    struct Case {
        char const* name;
        double cross;        // on the horizontal axis 0 .. 10
        bool hReversed;
        bool farSide;
        int32_t labelPosition;
        int32_t left;
        int32_t right;
        bool outside = false; // labelsOutside
    } const cases[] = {
        // Outside ticks of 60; labels 300 wide plus a gap of 40.
        {"far end, near side", 10, false, false, kFCAxisLabelsNone, 0, 0},
        {"far end, far side", 10, false, true, kFCAxisLabelsNone, 0, 60},
        {"far end, far side, labels", 10, false, true, kFCAxisLabelsNextTo, 0, 400},
        {"far end, labels on the near side", 10, false, false, kFCAxisLabelsNextTo, 0, 0},
        {"near end", 0, false, false, kFCAxisLabelsNextTo, 400, 0},
        {"near end, labels high", 0, false, false, kFCAxisLabelsHigh, 60, 340},
        {"near end, labels low", 0, false, false, kFCAxisLabelsLow, 400, 0},
        {"reversed crossing axis, labels high", 0, true, false, kFCAxisLabelsHigh, 340, 0},
        {"middle", 5, false, false, kFCAxisLabelsNextTo, 0, 0},
        // Labels moved off a line inside the plot: the labels' room, the
        // ticks staying at the line.
        {"middle, labels outside", 5, false, false, kFCAxisLabelsNextTo, 340, 0, true},
        {"middle, far side, labels outside", 5, false, true, kFCAxisLabelsNextTo, 0, 340, true},
    };
    for (Case const& c : cases) {
        AxesFrame f(0, 999, 0, 599);
        FCVAxis& axis = f.area.vAxis1;
        FCAxisStyle& s = *axis.style;
        s.labelPosition = c.labelPosition;
        s.tickCount = 3;
        axis.farSide = c.farSide;
        setCrossing(*f.area.hAxis1.style, c.cross, c.hReversed);
        addLabels(axis, 3, 300, 160);
        axis.onTicks = true;
        axis.labelsOutside = c.outside;
        axis.computeMargins(f.area.inner, &f.area.hAxis1);
        EXPECT_EQ(axis.marginLeft, c.left) << c.name;
        EXPECT_EQ(axis.marginRight, c.right) << c.name;
        // Labels on ticks overhang the ends by half their height.
        int32_t overhang = c.labelPosition == kFCAxisLabelsNone ? 0 : 80;
        EXPECT_EQ(axis.marginTop, overhang) << c.name;
        EXPECT_EQ(axis.marginBottom, overhang) << c.name;
    }

    // Between ticks the labels stay inside: slot 200, offset 100.
    AxesFrame f(0, 999, 0, 599);
    FCVAxis& axis = f.area.vAxis1;
    axis.style->tickCount = 3;
    addLabels(axis, 2, 300, 160);
    axis.onTicks = false;
    axis.computeMargins(f.area.inner, &f.area.hAxis1);
    EXPECT_EQ(axis.marginTop, 0);
    EXPECT_EQ(axis.marginBottom, 0);

    // Slanted labels reach down from the first label.
    axis.onTicks = true;
    axis.style->labelAngle = 45;
    axis.labels.data[0]->heightDy = -100;
    axis.labels.data[0]->boxHeight = 200;
    axis.computeMargins(f.area.inner, &f.area.hAxis1);
    EXPECT_EQ(axis.marginBottom, 150);
    EXPECT_EQ(axis.marginTop, 0);

    // A hidden axis needs no room.
    axis.shown = false;
    axis.computeMargins(f.area.inner, &f.area.hAxis1);
    EXPECT_EQ(axis.marginLeft + axis.marginRight + axis.marginTop + axis.marginBottom, 0);
}

TEST(FCVAxis, FontFitting)
{
    struct Case {
        char const* name;
        int32_t bottom;       // plot 0 .. bottom, three tick positions
        bool automaticAngle;
        int32_t angle;
        bool category;
        int32_t interval;
        int32_t fontSize;
        int32_t angleAfter;
    } const cases[] = {
        {"room enough", 399, true, 0, false, 1, 160, 0},
        {"room 100 of 160", 199, true, 0, false, 1, 100, 0},
        {"automatic angle resets", 199, true, 45, false, 1, 100, 0},
        {"every second category", 199, true, 0, true, 2, 160, 0},
        {"no room", 0, true, 0, false, 1, 1, 0},
        {"upright: 2b over two heights and 80", 199, false, 90, false, 1, 80, 90},
        {"slanted 45: the height over cos 45", 199, false, 45, false, 1, 70, 45},
    };
    for (Case const& c : cases) {
        AxesFrame f(0, 999, 0, c.bottom);
        FCVAxis& axis = f.area.vAxis1;
        FCAxisStyle& s = *axis.style;
        s.labelFont.size = 160;
        s.automaticAngle = c.automaticAngle;
        s.labelAngle = c.angle;
        s.tickCount = 3;
        s.labelInterval = c.interval;
        axis.categoryAxis = c.category;
        addLabels(axis, 3, 0, 0);
        axis.fitLabels();
        EXPECT_EQ(axis.labelFontSize, c.fontSize) << c.name;
        EXPECT_EQ(s.labelAngle, c.angleAfter) << c.name;
        // Measured at the fitted size (no font: the text height is the size).
        EXPECT_EQ(axis.labels.data[0]->textHeight, c.fontSize) << c.name;
    }
}

TEST(FCVAxis, PlacedAtTheCrossing)
{
    struct Case {
        double cross;
        bool reversed;
        int32_t position;
    } const cases[] = {{2.5, false, 1100}, {2.5, true, 1301}, {0, false, 1000}, {10, false, 1400}};
    for (Case const& c : cases) {
        AxesFrame f(1000, 1400, 50, 950);
        setCrossing(*f.area.hAxis1.style, c.cross, c.reversed);
        FCVAxis& axis = f.area.vAxis1;
        EXPECT_EQ(axis.getCrossPosition(&f.area.hAxis1), c.position) << c.cross;
        axis.placeAxis(&f.area.hAxis1);
        EXPECT_EQ(axis.position, c.position);
        EXPECT_EQ(axis.getAxisOrigin(), FGPoint(c.position, 50));
        EXPECT_EQ(axis.getAxisLength(), 901);
    }
    // A secondary axis stands at the secondary crossing.
    AxesFrame f(1000, 1400, 50, 950);
    setCrossing(*f.area.hAxis1.style, 0);
    f.area.hAxis1.style->secondaryCrossing = 10;
    EXPECT_EQ(f.area.vAxis2.getCrossPosition(&f.area.hAxis1), 1400);
    // A crossing axis without a scale gives no number: the position
    // saturates instead of overflowing.
    f.area.hAxis1.style->minimum = f.area.hAxis1.style->maximum = 0;
    EXPECT_EQ(f.area.vAxis1.getCrossPosition(&f.area.hAxis1), INT32_MAX);
}

TEST(FCVAxis, LabelSides)
{
    struct Case {
        char const* name;
        int32_t labelPosition;
        bool farSide;
        bool hReversed;
        double cross; // 0 = minimum, 10 = maximum
        int32_t left;
        bool outside = false; // labelsOutside
    } const cases[] = {
        // Axis at x 2000 (or where the crossing puts it); ticks 60
        // outside, gap 40, labels 300 wide.
        {"next to, left", kFCAxisLabelsNextTo, false, false, 2.5, 1600},
        {"next to, right", kFCAxisLabelsNextTo, true, false, 2.5, 2100},
        // Moved off the line to the plot's edges 1000 and 5000.
        {"next to, left, outside", kFCAxisLabelsNextTo, false, false, 2.5, 1000 - 40 - 300, true},
        {"next to, right, outside", kFCAxisLabelsNextTo, true, false, 2.5, 5000 + 40, true},
        {"high at the maximum, far side", kFCAxisLabelsHigh, true, false, 10, 5100},
        {"high at the maximum, near side", kFCAxisLabelsHigh, false, false, 10, 5040},
        {"high, reversed, at the maximum", kFCAxisLabelsHigh, false, true, 10, 600},
        {"low at the minimum", kFCAxisLabelsLow, false, false, 0, 600},
        {"low at the minimum, far side", kFCAxisLabelsLow, true, false, 0, 660},
        {"low, reversed, at the minimum, far side", kFCAxisLabelsLow, true, true, 0, 5100},
    };
    for (Case const& c : cases) {
        AxesFrame f(1000, 5000, 0, 400);
        FCVAxis& axis = f.area.vAxis1;
        FCAxisStyle& s = *axis.style;
        s.labelPosition = c.labelPosition;
        s.minimum = 0;
        s.maximum = 1;
        s.majorStep = 1;
        s.tickCount = 2;
        axis.farSide = c.farSide;
        // The axis is put at x 2000 whatever the crossing.
        setCrossing(*f.area.hAxis1.style, c.cross, c.hReversed);
        addLabels(axis, 2, 300, 160);
        axis.labelsOutside = c.outside;
        axis.placeAxis(&f.area.hAxis1);
        axis.position = 2000;
        axis.placeLabels(&f.area.hAxis1);
        EXPECT_EQ(axis.labels.data[0]->left, c.left) << c.name;
        EXPECT_EQ(axis.labels.data[0]->right, c.left + 299) << c.name;
        // Value 0 sits at the bottom, centred.
        EXPECT_EQ(axis.labels.data[0]->top, 400 - 80) << c.name;
    }

    // Slanted labels on the right move up for a positive angle.
    AxesFrame f(1000, 5000, 0, 400);
    FCVAxis& axis = f.area.vAxis1;
    FCAxisStyle& s = *axis.style;
    s.minimum = 0;
    s.maximum = 1;
    s.majorStep = 1;
    s.tickCount = 2;
    s.labelAngle = 30;
    axis.farSide = true;
    addLabels(axis, 2, 300, 160);
    axis.labels.data[0]->heightDy = -60;
    axis.placeAxis(&f.area.hAxis1);
    axis.placeLabels(&f.area.hAxis1);
    EXPECT_EQ(axis.labels.data[0]->top, 400 - 80 - (80 - 30));
}

// Whether the labels stand beside a line inside the plot, and the room
// from that line to the edge of the rectangle around the plot.
TEST(FCVAxis, LabelsAtTheLineAndTheirRoom)
{
    struct Case {
        char const* name;
        int32_t labelPosition;
        bool farSide;
        double cross; // on the horizontal axis 0 .. 10 over x 1000 .. 5000
        bool atLine;
        int64_t room; // to the edges 0 and 6000
        int64_t past; // how far x 1500 lies past the line on the labels' side
    } const cases[] = {
        {"near end, labels left", kFCAxisLabelsNextTo, false, 0, false, 1000, -500},
        {"near end, labels right into the plot", kFCAxisLabelsNextTo, true, 0, true, 5000, 500},
        {"far end, labels right", kFCAxisLabelsNextTo, true, 10, false, 1000, -3500},
        {"far end, labels left into the plot", kFCAxisLabelsNextTo, false, 10, true, 5000, 3500},
        {"inside, labels left", kFCAxisLabelsNextTo, false, 2.5, true, 2000, 500},
        {"inside, labels right", kFCAxisLabelsNextTo, true, 2.5, true, 4000, -500},
        {"inside, labels at the plot's low edge", kFCAxisLabelsLow, false, 2.5, false, 2000, 500},
        {"inside, labels at the plot's high edge", kFCAxisLabelsHigh, false, 2.5, false, 2000, 500},
        {"inside, no labels", kFCAxisLabelsNone, false, 2.5, false, 2000, 500},
    };
    for (Case const& c : cases) {
        AxesFrame f(1000, 5000, 0, 400);
        FCVAxis& axis = f.area.vAxis1;
        axis.style->labelPosition = c.labelPosition;
        axis.farSide = c.farSide;
        setCrossing(*f.area.hAxis1.style, c.cross);
        EXPECT_EQ(axis.labelsAtLine(&f.area.hAxis1), c.atLine) << c.name;
        EXPECT_EQ(axis.lineRoom(&f.area.hAxis1, FGRect(0, 6000, 0, 400)), c.room) << c.name;
        EXPECT_EQ(axis.pastLine(&f.area.hAxis1, 1500), c.past) << c.name;
    }
}

// More categories than the plot is twips high: the labels stand less than
// a twip apart, and the ones shown after giving way still keep clear of
// each other, flat or upright.
TEST(FCVAxis, LabelsKeepApartWhereCategoriesOutnumberTheTwips)
{
    struct Case {
        char const* name;
        int32_t height; // of the plot, twips
        int32_t angle;
    } const cases[] = {
        {"flat, 0.35 twips a category", 7000, 0},
        {"flat, 0.95 twips a category", 19000, 0},
        {"upright, 0.35 twips a category", 7000, 90},
    };
    int const categories = 20000;
    for (Case const& c : cases) {
        AxesFrame f(0, 12000, 0, c.height - 1);
        FCVAxis& axis = f.area.vAxis1;
        addCategoryLabels(axis, categories, L"North");
        axis.style->automaticAngle = false;
        axis.style->labelAngle = c.angle;
        setCrossing(*f.area.hAxis1.style, 0);
        ShownLabels labels = fitAndPlace(axis, &f.area.hAxis1);
        EXPECT_GT(labels.shown, 1) << c.name;
        EXPECT_EQ(labels.meeting, 0) << c.name << ": first at label " << labels.first;
    }
}

// Where thinning hid the top label, the label shown nearest the top is the
// one whose overhang counts: 12 categories between ticks over 0 .. 1199,
// labels 400 high, the hidden one measured without text (no height).
TEST(FCVAxis, EndOverhangOfTheLastLabelShown)
{
    AxesFrame f(0, 999, 0, 1199);
    FCVAxis& axis = f.area.vAxis1;
    axis.categoryAxis = true;
    axis.onTicks = false;
    axis.style->tickCount = 13;
    setCrossing(*f.area.hAxis1.style, 0);
    addLabels(axis, 12, 100, 400);
    axis.labels.data[11]->hidden = true;
    axis.labels.data[11]->textHeight = axis.labels.data[11]->boxHeight = 0;
    axis.computeMargins(f.area.inner, &f.area.hAxis1);
    // Slot 1200 / 13 = 92: label 10's half height 200 less 46 + 92.
    EXPECT_EQ(axis.marginTop, 62);
    axis.placeAxis(&f.area.hAxis1);
    axis.placeLabels(&f.area.hAxis1);
    EXPECT_GE(axis.labels.data[10]->top, 0 - axis.marginTop);
}

// Level names beside the bars wider than the band: whole at the largest
// smaller size that holds them, not below the least; cut at the least
// where not even the least holds them. Four names of 30 X's in the Ruler face,
// 3000 twips at 160.
class FCVAxisNames : public RulerFont {};

TEST_F(FCVAxisNames, WholeAtASmallerSizeBeforeCut)
{
    struct Case {
        int64_t band;
        int32_t least; // of the size
        int32_t most;
        bool whole;
    } const cases[] = {
        {3000, 160, 160, true},
        // 3000 x 133 / 160 = 2493.
        {2500, 133, 133, true},
        // 3000 x 120 / 160 = 2250 even at the least size: cut there,
        // where the most of each shows.
        {1500, 120, 120, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.band);
        AxesFrame f(0, 8000, 0, 7999);
        FGScene scene;
        FCVAxis& axis = f.area.vAxis1;
        FCAxisStyle& s = *axis.style;
        useRulerFace(s.labelFont, 160);
        s.prepare(scene.lib);
        s.tickCount = 5;
        axis.categoryAxis = true;
        axis.onTicks = false;
        addLabels(axis, 4, 0, 0);
        for (int i = 0; i < 4; ++i)
            axis.labels.data[i]->full = ZBStringW(std::wstring(30, L'X').c_str());
        axis.labelRoom = 0;
        axis.labelRoom = fcSaturate(c.band - axis.labelBand());
        axis.fitLabels();
        EXPECT_GE(axis.labelFontSize, c.least);
        EXPECT_LE(axis.labelFontSize, c.most);
        for (int i = 0; i < 4; ++i) {
            FCAxis::AxisLabel const& label = *axis.labels.data[i];
            EXPECT_FALSE(label.hidden) << i;
            EXPECT_EQ(label.text == label.full, c.whole) << i;
            EXPECT_LE(label.boxWidth, c.band) << i;
        }
    }
}
