#include "chart/layout/h_axis.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "chart/layout/axes_frame.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/plots/test_plot.h"
#include "chart/layout/ruler_font.h"
#include "chart/layout/v_axis.h"
#include "scene/scene.h"
#include "support/python_run.h"

namespace {

// The vertical crossing axis' scale min .. max, crossing at cross.
void setCrossing(FCAxisStyle& v, double min, double max, double step, double cross, bool reversed = false)
{
    v.minimum = min;
    v.maximum = max;
    v.majorStep = step;
    v.primaryCrossing = cross;
    v.secondaryCrossing = cross;
    v.reversed = reversed;
}

// A horizontal value axis over 0 .. 4d - 1 with five labels of the frame
// margins given (text boxes 2 x (160 x widthMargin / 100) wide): room d
// per label.
struct FittingAxis {
    AxesFrame frame;
    FCHAxis& axis;

    FittingAxis(int32_t d, int32_t widthMargin, int32_t heightMargin)
        : frame(0, 4 * d - 1, 0, 1000), axis(frame.area.hAxis1)
    {
        FCAxisStyle& s = *axis.style;
        s.labelFont.size = 160;
        s.tickCount = 5;
        setBoxFrame(s, widthMargin, heightMargin);
        for (int i = 0; i < 5; ++i)
            axis.labels.append(new FCAxis::AxisLabel());
    }
};

// The rotation and font fitting of labels that meet two apart, in single
// precision with the C library's asinf and sinf (Python's ctypes). One case
// a line: e d labelWidth; one answer a line: angle fontSize.
char const* const kRotationModel = R"(
import ctypes, math, struct, sys
libm = ctypes.CDLL('libm.so.6')
for name in ('asinf', 'sinf'):
    getattr(libm, name).restype = ctypes.c_float
    getattr(libm, name).argtypes = [ctypes.c_float]
f32 = lambda x: struct.unpack('f', struct.pack('f', x))[0]
S = 160
for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    e, d, w = f32(float(f[0])), f32(float(f[1])), int(f[2])
    v = f32(f32(f32(1.11) * e) / d)
    if v >= 1:
        angle = 90
    else:
        angle = math.trunc(f32(f32(libm.asinf(v) * f32(57.29578)) + f32(0.5)))
        if angle < 8:
            angle = 0
        else:
            print(angle, S)
            continue
    if angle:
        s = abs(libm.sinf(f32(f32(f32(-angle) * f32(math.pi)) / f32(180))))
        r = f32(d / f32(math.trunc(f32(f32(e / s) + f32(0.5))) + 80))
    else:
        r = min(f32(1), f32(f32(f32(2) * d) / f32(2 * w)))
    size = S if r >= 1 else max(1, math.trunc(f32(f32(S) * r)))
    print(angle, size)
)";

} // namespace

TEST(FCHAxis, CrossPositionIsTheColumnBaseline)
{
    // The vertical value axis from -50 to 150 over y 0 .. 2000, crossing
    // at 0: 2000 - trunc(0.25 x 2000 + 0.5).
    AxesFrame f(0, 3000, 0, 2000);
    setCrossing(*f.area.vAxis1.style, -50, 150, 50, 0);
    EXPECT_EQ(f.area.hAxis1.getCrossPosition(&f.area.vAxis1), 1500);
    f.area.hAxis1.placeAxis(&f.area.vAxis1);
    EXPECT_EQ(f.area.hAxis1.position, 1500);
    EXPECT_EQ(f.area.hAxis1.getAxisOrigin(), FGPoint(0, 1500));
    EXPECT_EQ(f.area.hAxis1.getAxisLength(), 3001);
    // Reversed, the run turns round: 0 - trunc(0.25 x -2000 + 0.5), and
    // -499.5 truncates to -499.
    f.area.vAxis1.style->reversed = true;
    EXPECT_EQ(f.area.hAxis1.getCrossPosition(&f.area.vAxis1), 499);
}

TEST(FCHAxis, RotationAgreesWithSinglePrecision)
{
    struct Case {
        int32_t heightMargin; // e = 160 + 2 x (160 x margin / 100)
        int32_t d;
    };
    std::vector<Case> cases;
    for (int32_t margin : {20, 50, 100, 200})
        for (int32_t d : {300, 450, 700, 1000, 1500, 2000, 3000})
            cases.push_back({margin, d});
    // Labels 6400 wide meet two apart at every room here.
    int32_t const widthMargin = 2000;
    int32_t const labelWidth = 2 * (160 * widthMargin / 100);
    std::string input;
    for (Case const& c : cases)
        input += std::to_string(160 + 2 * (160 * c.heightMargin / 100)) + " " + std::to_string(c.d) + " "
                 + std::to_string(labelWidth) + "\n";
    std::string output;
    ASSERT_TRUE(zbRunPython(kRotationModel, input, &output));
    std::istringstream answers(output);
    int slanted = 0;
    int upright = 0;
    int flat = 0;
    for (Case const& c : cases) {
        int angle = -1;
        int size = -1;
        answers >> angle >> size;
        FittingAxis a(c.d, widthMargin, c.heightMargin);
        a.axis.fitLabels();
        EXPECT_EQ(a.axis.style->labelAngle, angle) << c.heightMargin << " " << c.d;
        EXPECT_EQ(a.axis.labelFontSize, size) << c.heightMargin << " " << c.d;
        EXPECT_FALSE(a.axis.stagger);
        slanted += angle > 0 && angle < 90;
        upright += angle == 90;
        flat += angle == 0;
    }
    // The table reaches every branch.
    EXPECT_GT(slanted, 0);
    EXPECT_GT(upright, 0);
    EXPECT_GT(flat, 0);
}

TEST(FCHAxis, StaggeredRows)
{
    // Labels 1600 wide in rooms of 1000: neighbours meet, labels two apart
    // do not.
    FittingAxis a(1000, 500, 20);
    a.axis.fitLabels();
    EXPECT_TRUE(a.axis.stagger);
    EXPECT_EQ(a.axis.style->labelAngle, 0);
    EXPECT_EQ(a.axis.labelFontSize, 160);

    // The margin holds two rows and 40 twips between them: 2 x 224 + 40 +
    // 40 below the outside ticks of 60.
    AxesFrame& f = a.frame;
    setCrossing(*f.area.vAxis1.style, 0, 10, 1, 0);
    a.axis.computeMargins(f.area.inner, &f.area.vAxis1);
    EXPECT_EQ(a.axis.marginBottom, 60 + 2 * 224 + 40 + 40);
    EXPECT_EQ(a.axis.marginTop, 0);

    // Odd labels stand one row further out.
    a.axis.style->minimum = 0;
    a.axis.style->maximum = 4;
    a.axis.style->majorStep = 1;
    a.axis.placeAxis(&f.area.vAxis1);
    a.axis.placeLabels(&f.area.vAxis1);
    EXPECT_EQ(a.axis.labels.data[0]->top, 1000 + 60 + 40);
    EXPECT_EQ(a.axis.labels.data[1]->top, 1000 + 60 + 40 + 224 + 40);
    EXPECT_EQ(a.axis.labels.data[2]->top, 1000 + 60 + 40);

    // Without staggering the labels turn instead: trunc(asin(1.11 x 224 /
    // 1000) in degrees + 0.5) = 14.
    FittingAxis turned(1000, 500, 20);
    turned.axis.style->staggerLabels = false;
    turned.axis.fitLabels();
    EXPECT_FALSE(turned.axis.stagger);
    EXPECT_EQ(turned.axis.style->labelAngle, 14);
}

TEST(FCHAxis, FontFittingWithoutAutomaticAngle)
{
    // A user angle of 45 with e = 224: the font shrinks only when d is
    // below trunc(224 / sin 45 + 0.5) + 80 = 397.
    struct Case {
        int32_t d;
        int32_t size;
    } const cases[] = {{397, 160}, {396, 159}, {200, 80}};
    for (Case const& c : cases) {
        FittingAxis a(c.d, 2000, 20);
        a.axis.style->automaticAngle = false;
        a.axis.style->labelAngle = 45;
        a.axis.fitLabels();
        EXPECT_EQ(a.axis.style->labelAngle, 45) << c.d;
        EXPECT_EQ(a.axis.labelFontSize, c.size) << c.d;
    }

    // Nothing to fit: one tick position, or labels switched off.
    FittingAxis one(1000, 2000, 20);
    one.axis.style->tickCount = 1;
    one.axis.style->labelAngle = 30;
    one.axis.fitLabels();
    EXPECT_EQ(one.axis.style->labelAngle, 0);
    EXPECT_EQ(one.axis.labelFontSize, 160);
    EXPECT_EQ(one.axis.labels.data[0]->textWidth, 6400);
}

// Labels whose frame leaves them no height give way without a division by
// that height, also where the band below the plot has no room at all.
TEST(FCHAxis, LabelsOfNoHeightGiveWayWithNoRoom)
{
    for (int32_t gap : {0, 1000000, 1694498816}) {
        FittingAxis a(10, 2000, -50);
        a.axis.categoryAxis = true;
        a.axis.labelRoom = 0;
        a.axis.style->labelGap = gap;
        for (int i = 0; i < a.axis.labels.count; ++i)
            a.axis.labels.data[i]->full = ZBStringW(L"North");
        a.axis.fitLabels();
        EXPECT_GT(a.axis.labelFontSize, 0) << gap;
        EXPECT_LE(a.axis.labelFontSize, 160) << gap;
    }
}

TEST(FCHAxis, EndOverhang)
{
    struct Case {
        char const* name;
        bool onTicks;
        int32_t left;
        int32_t right;
    } const cases[] = {
        // 12 intervals of 100, a label every 5th: the last at 10 of 12.
        {"between ticks", false, 150, 50},
        {"on ticks", true, 200, 0},
    };
    for (Case const& c : cases) {
        AxesFrame f(0, 1199, 0, 800);
        FCHAxis& axis = f.area.hAxis1;
        axis.style->tickCount = 13;
        axis.style->labelInterval = 5;
        axis.onTicks = c.onTicks;
        addLabels(axis, 3, 400, 160);
        axis.computeMargins(f.area.inner, &f.area.vAxis1);
        EXPECT_EQ(axis.marginLeft, c.left) << c.name;
        EXPECT_EQ(axis.marginRight, c.right) << c.name;
    }

    // Kept inside, straight labels do not overhang.
    AxesFrame f(0, 1199, 0, 800);
    FCHAxis& axis = f.area.hAxis1;
    axis.style->tickCount = 13;
    axis.style->alignEndLabels = true;
    axis.onTicks = true;
    addLabels(axis, 3, 400, 160);
    axis.computeMargins(f.area.inner, &f.area.vAxis1);
    EXPECT_EQ(axis.marginLeft, 0);
    EXPECT_EQ(axis.marginRight, 0);

    // A label interval below 1 acts as 1.
    axis.style->alignEndLabels = false;
    axis.style->labelInterval = 0;
    axis.computeMargins(f.area.inner, &f.area.vAxis1);
    EXPECT_EQ(axis.marginRight, 200);
}

TEST(FCHAxis, LabelRows)
{
    struct Case {
        char const* name;
        int32_t labelPosition;
        bool farSide;
        bool vReversed;
        double cross;
        int32_t top;
        bool outside = false; // labelsOutside
    } const cases[] = {
        // Axis at y 800 at the crossing 0 of 0 .. 10 over 0 .. 800; ticks
        // 60 outside, gap 40, labels 160 high.
        {"below the axis", kFCAxisLabelsNextTo, false, false, 0, 800 + 100},
        {"above the axis", kFCAxisLabelsNextTo, true, false, 0, 800 - 260},
        // Moved off a line inside the plot to its bottom or top edge.
        {"below the plot", kFCAxisLabelsNextTo, false, false, 5, 800 + 40, true},
        {"above the plot", kFCAxisLabelsNextTo, true, false, 5, 0 - 200, true},
        {"high, at the maximum, far side", kFCAxisLabelsHigh, true, false, 10, 0 - 260},
        {"high, elsewhere", kFCAxisLabelsHigh, false, false, 0, 0 - 200},
        {"high, reversed", kFCAxisLabelsHigh, false, true, 10, 800 + 100},
        {"low, at the minimum", kFCAxisLabelsLow, false, false, 0, 800 + 100},
        {"low, reversed, far side", kFCAxisLabelsLow, true, true, 0, 0 - 260},
    };
    for (Case const& c : cases) {
        AxesFrame f(0, 1200, 0, 800);
        FCHAxis& axis = f.area.hAxis1;
        FCAxisStyle& s = *axis.style;
        s.labelPosition = c.labelPosition;
        s.minimum = 0;
        s.maximum = 4;
        s.majorStep = 1;
        s.tickCount = 5;
        axis.farSide = c.farSide;
        setCrossing(*f.area.vAxis1.style, 0, 10, 1, c.cross, c.vReversed);
        addLabels(axis, 5, 100, 160);
        axis.labelsOutside = c.outside;
        axis.placeAxis(&f.area.vAxis1);
        axis.position = c.outside ? 400 : 800;
        axis.placeLabels(&f.area.vAxis1);
        EXPECT_EQ(axis.labels.data[0]->top, c.top) << c.name;
        EXPECT_EQ(axis.labels.data[0]->bottom, c.top + 159) << c.name;
        // Value positions 0, 300, ..., 1200, labels centred on them.
        EXPECT_EQ(axis.labels.data[1]->left, 300 - 50) << c.name;
        EXPECT_EQ(axis.labels.data[4]->right, 1200 - 50 + 99) << c.name;
    }
}

// Labels beside a line inside the plot: whether they stand there, the room
// from the line to the edge of the rectangle around the plot, and the
// margin they ask for when moved outside the plot instead.
TEST(FCHAxis, LabelsAtTheLineTheirRoomAndMargins)
{
    struct Case {
        char const* name;
        bool farSide;
        double cross; // on the vertical axis 0 .. 10 over y 0 .. 800
        bool atLine;
        int64_t room; // to the edges -200 and 1000
        int64_t past; // how far y 700 lies past the line on the labels' side
    } const cases[] = {
        {"at the minimum, labels below", false, 0, false, 200, -100},
        {"at the minimum, labels up into the plot", true, 0, true, 1000, 100},
        {"at the maximum, labels above", true, 10, false, 200, -700},
        {"inside, labels below", false, 2.5, true, 400, 100},
        {"inside, labels above", true, 2.5, true, 800, -100},
    };
    for (Case const& c : cases) {
        AxesFrame f(0, 1200, 0, 800);
        FCHAxis& axis = f.area.hAxis1;
        FCAxisStyle& s = *axis.style;
        s.tickCount = 5;
        axis.farSide = c.farSide;
        setCrossing(*f.area.vAxis1.style, 0, 10, 1, c.cross);
        addLabels(axis, 5, 100, 160);
        EXPECT_EQ(axis.labelsAtLine(&f.area.vAxis1), c.atLine) << c.name;
        EXPECT_EQ(axis.lineRoom(&f.area.vAxis1, FGRect(0, 1200, -200, 1000)), c.room) << c.name;
        EXPECT_EQ(axis.pastLine(&f.area.vAxis1, 700), c.past) << c.name;
        if (!c.atLine)
            continue;
        // Beside the line the labels ask for no room; outside, their
        // height and the gap on their side.
        axis.computeMargins(f.area.inner, &f.area.vAxis1);
        EXPECT_EQ(axis.marginTop + axis.marginBottom, 0) << c.name;
        axis.labelsOutside = true;
        axis.computeMargins(f.area.inner, &f.area.vAxis1);
        EXPECT_EQ(axis.marginTop, c.farSide ? 200 : 0) << c.name;
        EXPECT_EQ(axis.marginBottom, c.farSide ? 0 : 200) << c.name;
    }
}

TEST(FCHAxis, CategoryCentresAndSlant)
{
    // 12 categories between ticks over 0 .. 1200, a label every 5th: centres
    // at 50, 550 and 1050.
    AxesFrame f(0, 1200, 0, 800);
    FCHAxis& axis = f.area.hAxis1;
    axis.categoryAxis = true;
    axis.onTicks = false;
    axis.style->tickCount = 13;
    axis.style->labelInterval = 5;
    setCrossing(*f.area.vAxis1.style, 0, 10, 1, 0);
    addLabels(axis, 3, 100, 160);
    axis.placeAxis(&f.area.vAxis1);
    axis.placeLabels(&f.area.vAxis1);
    EXPECT_EQ(axis.labels.data[0]->left, 0);
    EXPECT_EQ(axis.labels.data[1]->left, 500);
    EXPECT_EQ(axis.labels.data[2]->left, 1000);

    // Slanted labels below the axis move left for a positive angle by
    // boxWidth / 2 + heightDx / 2.
    axis.style->labelAngle = 30;
    axis.labels.data[1]->heightDx = -40;
    axis.placeLabels(&f.area.vAxis1);
    EXPECT_EQ(axis.labels.data[1]->left, 500 - (50 - 20));
    axis.style->labelAngle = -30;
    axis.placeLabels(&f.area.vAxis1);
    EXPECT_EQ(axis.labels.data[1]->left, 500 + (50 - 20));

    // Reversed, the categories run from the right end.
    axis.style->labelAngle = 0;
    axis.style->reversed = true;
    axis.placeLabels(&f.area.vAxis1);
    EXPECT_EQ(axis.labels.data[0]->left, 1200 - 50 - 50);
}

// More categories than the plot is twips wide: the labels stand less than a
// twip apart, and the ones shown after giving way still keep clear of each
// other, flat or upright.
TEST(FCHAxis, LabelsKeepApartWhereCategoriesOutnumberTheTwips)
{
    struct Case {
        char const* name;
        int32_t width; // of the plot, twips
        bool automaticAngle;
        int32_t angle;
    } const cases[] = {
        {"automatic, 0.6 twips a category", 12000, true, 0},
        {"flat, 0.6 twips a category", 12000, false, 0},
        {"upright, 0.6 twips a category", 12000, false, 90},
        {"automatic, 0.95 twips a category", 19000, true, 0},
    };
    int const categories = 20000;
    for (Case const& c : cases) {
        AxesFrame f(0, c.width - 1, 0, 8000);
        FCHAxis& axis = f.area.hAxis1;
        addCategoryLabels(axis, categories, L"North");
        axis.style->automaticAngle = c.automaticAngle;
        axis.style->labelAngle = c.angle;
        setCrossing(*f.area.vAxis1.style, 0, 10, 1, 0);
        ShownLabels labels = fitAndPlace(axis, &f.area.vAxis1);
        EXPECT_GT(labels.shown, 1) << c.name;
        EXPECT_EQ(labels.meeting, 0) << c.name << ": first at label " << labels.first;
    }
}

// Where thinning hid an end label, the label shown nearest that end is the
// one whose overhang counts: 12 categories between ticks over 0 .. 1199,
// labels 400 wide, each hidden label measured without text (no width).
TEST(FCHAxis, EndOverhangOfTheLastLabelShown)
{
    struct Case {
        char const* name;
        std::vector<int> hidden;
        int32_t left;
        int32_t right;
    } const cases[] = {
        // Label 0 centred at 50 starts at -150; label 10 centred at 1050
        // ends at 1249: 50 past the end.
        {"the last hidden", {11}, 150, 50},
        {"the last two hidden", {10, 11}, 150, 0},
        // Label 1 centred at 150 starts at -50.
        {"the first hidden", {0}, 50, 150},
    };
    for (Case const& c : cases) {
        AxesFrame f(0, 1199, 0, 800);
        FCHAxis& axis = f.area.hAxis1;
        axis.categoryAxis = true;
        axis.onTicks = false;
        axis.style->tickCount = 13;
        setCrossing(*f.area.vAxis1.style, 0, 10, 1, 0);
        addLabels(axis, 12, 400, 160);
        for (int i : c.hidden) {
            axis.labels.data[i]->hidden = true;
            axis.labels.data[i]->textWidth = axis.labels.data[i]->boxWidth = 0;
        }
        axis.computeMargins(f.area.inner, &f.area.vAxis1);
        EXPECT_EQ(axis.marginLeft, c.left) << c.name;
        EXPECT_EQ(axis.marginRight, c.right) << c.name;
        axis.placeAxis(&f.area.vAxis1);
        axis.placeLabels(&f.area.vAxis1);
        for (int i = 0; i < 12; ++i) {
            FCAxis::AxisLabel const* label = axis.labels.data[i];
            if (!label->hidden) {
                EXPECT_LE(label->right, 1199 + axis.marginRight) << c.name << " " << i;
            }
        }
    }
}

// --- Names that give way ------------------------------------------------------

class FCHAxisNames : public RulerFont {};

namespace {

// A category axis below a plot from x 0 to width - 1, its n names of length
// "X"s between the ticks in the Ruler face at 160 (100 twips an X, 160
// high): the band below the plot and the rooms past the ends given.
struct NamesAxis {
    AxesFrame frame;
    FGScene scene;
    FCHAxis& axis;

    NamesAxis(int n, int length, int32_t width, int64_t band, int32_t before, int32_t after)
        : frame(0, width - 1, 0, 8000), axis(frame.area.hAxis1)
    {
        FCAxisStyle& s = *axis.style;
        useRulerFace(s.labelFont, 160);
        s.prepare(scene.lib);
        s.tickCount = n + 1;
        axis.categoryAxis = true;
        axis.onTicks = false;
        setCrossing(*frame.area.vAxis1.style, 0, 10, 1, 0);
        addLabels(axis, n, 0, 0);
        for (int i = 0; i < n; ++i)
            axis.labels.data[i]->full = ZBStringW(std::wstring(size_t(length), L'X').c_str());
        axis.labelRoom = 0;
        axis.labelRoom = fcSaturate(band - axis.labelBand());
        axis.roomBefore = before;
        axis.roomAfter = after;
    }

    // How many names show whole, cut (a start of the name and "..."), and
    // none.
    void count(int* whole, int* cut, int* hidden) const
    {
        *whole = *cut = *hidden = 0;
        for (int i = 0; i < axis.labels.count; ++i) {
            FCAxis::AxisLabel const& label = *axis.labels.data[i];
            std::wstring text(label.text.getChars(), size_t(label.text.getLength()));
            std::wstring full(label.full.getChars(), size_t(label.full.getLength()));
            if (label.hidden)
                ++*hidden;
            else if (text == full)
                ++*whole;
            else if (text.size() > 3 && text.compare(text.size() - 3, 3, L"...") == 0
                     && full.compare(0, text.size() - 3, text, 0, text.size() - 3) == 0)
                ++*cut;
        }
    }

    // How far the labels reach past the axis' left end at the angle, the
    // font size as fitted (the overhang margin).
    int32_t reachBefore(int32_t angle)
    {
        int32_t kept = axis.style->labelAngle;
        axis.style->labelAngle = angle;
        axis.measureLabelBoxes();
        axis.computeMargins(frame.area.inner, &frame.area.vAxis1);
        axis.style->labelAngle = kept;
        axis.measureLabelBoxes();
        return axis.marginLeft;
    }
};

} // namespace

// Names give way in the order the README gives: level in one row, in two
// rows, slanted as little as it takes to clear their neighbours, steeper
// to stay within the room past the axis' end, all at their size; else at
// the largest smaller size down to the least; every second one where in no
// way even at the least size they can be told apart; cut last, at the
// least size.
TEST_F(FCHAxisNames, WholeBeforeSmallerBeforeCut)
{
    enum Shape { kLevel, kTwoRows, kSlanted };
    struct Case {
        char const* name;
        int n;
        int length;      // X's a name
        int32_t width;   // of the plot
        int64_t band;    // below it
        int32_t before;  // room past the left end
        Shape shape;
        int32_t angle;   // 0: any above the least slant, 8
        bool smaller;    // below 160, not below 120
        int whole;
        int cut;
    } const cases[] = {
        {"one row", 4, 5, 4000, 3000, 8000, kLevel, 0, false, 4, 0},
        {"two rows", 6, 12, 6000, 3000, 8000, kTwoRows, 0, false, 6, 0},
        // Slanted 5 degrees they would clear their neighbours, level they
        // would shrink below the least size: slanted at the least slant.
        {"the least slant", 5, 60, 10000, 3000, 8000, kSlanted, 8, false, 5, 0},
        // Level they would stand a space apart at 140: in two rows at
        // their size first.
        {"two rows before smaller", 5, 60, 27000, 3000, 8000, kTwoRows, 0, false, 5, 0},
        // Steeper, the first name reaches less far left.
        {"steeper for the end", 5, 60, 10000, 6000, 3000, kSlanted, 0, false, 5, 0},
        // 6000 sin 8 + 160 cos 8 = 993 twips deep at 160: smaller.
        {"smaller", 5, 60, 10000, 800, 8000, kSlanted, 8, true, 5, 0},
        // 745 deep even at 120: cut.
        {"cut", 5, 60, 10000, 500, 8000, kSlanted, 0, false, 0, 5},
        // 150 twips apart: at 160 no slant clears the neighbours, at 120
        // a steep one does (1.11 x 120 = 133), where upright they would
        // need 200: every name, slanted at a smaller size.
        {"every name smaller before every second", 40, 8, 6000, 3000, 8000, kSlanted, 0, true, 40, 0},
        // 100 twips apart: upright names of 120 would need 200, slanted
        // 133. Every second one, 200 twips apart, is as wide: level, it
        // would meet its neighbours without a space between; slanted.
        {"every second", 60, 2, 6000, 3000, 8000, kSlanted, 0, false, 30, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        NamesAxis a(c.n, c.length, c.width, c.band, c.before, 8000);
        a.axis.fitLabels();
        FCAxisStyle const& s = *a.axis.style;
        int whole = 0, cut = 0, hidden = 0;
        a.count(&whole, &cut, &hidden);
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(cut, c.cut);
        EXPECT_EQ(a.axis.stagger, c.shape == kTwoRows);
        if (c.shape == kSlanted) {
            EXPECT_GE(s.labelAngle, 8);
            EXPECT_LE(s.labelAngle, 90);
        } else {
            EXPECT_EQ(s.labelAngle, 0);
        }
        if (c.angle != 0) {
            EXPECT_EQ(s.labelAngle, c.angle);
        }
        if (c.smaller) {
            EXPECT_LT(a.axis.labelFontSize, 160);
            EXPECT_GE(a.axis.labelFontSize, 120);
        } else if (whole > 0) {
            EXPECT_EQ(a.axis.labelFontSize, 160);
        } else {
            // Cut at the least size, where the most of each name shows.
            EXPECT_EQ(a.axis.labelFontSize, 120);
        }
        // Whole names stand within the band and the room past the end; at
        // a slant one degree less steep, the first would reach further
        // where that room is short.
        if (whole > 0) {
            a.axis.computeMargins(a.frame.area.inner, &a.frame.area.vAxis1);
            EXPECT_LE(a.axis.labelDepth() - s.labelGap, c.band);
            EXPECT_LE(a.axis.marginLeft, c.before);
            if (c.shape == kSlanted && c.angle == 0 && hidden == 0 && c.before < 8000) {
                EXPECT_GT(a.reachBefore(s.labelAngle - 1), c.before);
            }
        }
    }
}

// Names that reach past the plot's end under a label of the vertical axis
// stand further out, just clear of it: names on the ticks below a plot,
// the first one centred on its left end under the value axis' lowest
// label.
TEST_F(FCHAxisNames, NamesKeepClearOfTheValueAxisLabels)
{
    NamesAxis a(5, 5, 10000, 3000, 8000, 8000);
    a.axis.onTicks = true;
    a.axis.style->tickCount = 5;
    a.axis.style->minimum = 0;
    a.axis.style->maximum = 4;
    a.axis.style->majorStep = 1;
    // A plot drawn against the vertical axis makes it used.
    TestPlot plot(&a.frame.area, nullptr);
    FCVAxis& values = a.frame.area.vAxis1;
    values.plots.append(&plot);
    // Three value labels 400 x 300 at y 8000, 4000 and 0, left of the plot.
    FCAxisStyle& v = *values.style;
    v.minimum = 0;
    v.maximum = 10;
    v.majorStep = 5;
    v.tickCount = 3;
    addLabels(values, 3, 400, 300);
    values.placeAxis(&a.axis);
    values.placeLabels(&a.axis);
    FCAxis::AxisLabel const& lowest = *values.labels.data[0];
    ASSERT_EQ(lowest.bottom, 8000 + 150 - 1);
    ASSERT_LT(lowest.right, 0);
    FCAxis::AxisLabel const& first = *a.axis.labels.data[0];

    // Without the vertical axis' labels, where the names stand.
    values.plots.clear();
    a.axis.fitLabels();
    a.axis.placeAxis(&values);
    a.axis.placeLabels(&values);
    EXPECT_EQ(a.axis.clearance, 0);
    int32_t top = first.top;
    ASSERT_LT(top, lowest.bottom);

    values.plots.append(&plot);
    a.axis.fitLabels();
    a.axis.placeLabels(&values);
    ASSERT_EQ(a.axis.style->labelAngle, 0);
    EXPECT_LE(first.left, lowest.right);
    EXPECT_EQ(first.top, lowest.bottom + 1);
    EXPECT_EQ(a.axis.clearance, first.top - top);
    // The others stand in that row too, and the margin holds it.
    EXPECT_EQ(a.axis.labels.data[4]->top, first.top);
    a.axis.computeMargins(a.frame.area.inner, &values);
    EXPECT_EQ(a.axis.marginBottom, first.bottom + 1 - 8000);
    values.plots.clear();
}
