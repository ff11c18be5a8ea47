/*
 * Exercises the style of a chart's error bars: defaults, binary record, equality, the centre and
 * amount computed for a value, copying, scaling and recolouring. A series built by fill supplies
 * the mean and deviation behind getErrorRange, while the other style tests need no data. Whether
 * an amount matters depends on display and kind, so the cases vary these together. The last test
 * covers two free functions that tell which plot types have x values and which have error bars.
 */
#include "chart/styles/err_bar_style.h"

#include <gtest/gtest.h>

#include <cmath>

#include "chart/document/data_values.h"
#include "chart/styles/color_xform.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/style_records.h"

namespace {

// The values of a small series with their statistics.
void fill(FCDataValues& values, std::initializer_list<double> numbers)
{
    // The slots must exist before the loop writes into them, and the statistics come last, from
    // the finished series. For 2, 4, 6 the squared distances from the mean 4 are 4, 0 and 4; their
    // sum 8 divided by n - 1 = 2 and rooted gives the deviation 2 that the range test expects.
    values.resize(int(numbers.size()));
    int i = 0;
    for (double v : numbers)
        values.values.data[i++].setPresent(v, false);
    values.restore();
    values.updateStatistics();
    values.updateDeviation();
}

} // namespace

TEST(FCErrBarStyle, DefaultsAndRecord)
{
    FCErrBarStyle s;
    EXPECT_EQ(s.line.line.kind, 1);
    EXPECT_EQ(s.line.line.color, FCColor(0xE0, 0x32, 0, 0xFF));
    EXPECT_EQ(s.line.line.width, 60);
    EXPECT_EQ(s.line.effect.kind, kFCEffectNone);
    EXPECT_FALSE(s.line.arrowHead);
    EXPECT_EQ(recordOf(s), cat({le32(1), le32(0), le32(0), {0, 0, 0, 0, 0, 0, 0xF0, 0x3F},
                                {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xA9, 0x3F}, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F},
                                le32(1), recordOf(s.line)}));
}

TEST(FCErrBarStyle, RecordRoundTripAndVersions)
{
    // Each field is moved off its default, so a reader that skipped one would fail the comparisons
    // below.
    FCErrBarStyle s;
    s.display = kFCErrBarMinus;
    s.kind = 7; // stored without range tests
    s.fixedAmount = -2.5;
    s.fraction = 1e300;
    s.factor = 3.0;
    s.endStyle = 0;
    s.line.setColor(FCColor(1, 2, 3, 4));
    FCErrBarStyle back;
    int used = 0;
    EXPECT_EQ(readRecord(back, recordOf(s), &used), kZBOSOk);
    EXPECT_EQ(used, int(recordOf(s).size()));
    EXPECT_EQ(back.display, kFCErrBarMinus);
    EXPECT_EQ(back.kind, 7);
    EXPECT_EQ(back.fixedAmount, -2.5);
    EXPECT_EQ(back.fraction, 1e300);
    EXPECT_EQ(back.factor, 3.0);
    EXPECT_EQ(back.endStyle, 0);
    EXPECT_TRUE(back.line.isEqual(s.line));

    for (uint8_t version : {0, 2}) {
        RecordBytes wrong = recordOf(s);
        // The record opens with its version in little-endian order and a current one holds 1, so
        // changing the first byte gives the neighbours 0 and 2. A refused record leaves the target
        // at its defaults.
        wrong[0] = version;
        FCErrBarStyle target;
        EXPECT_EQ(readRecord(target, wrong), kZBOSMalformed);
        EXPECT_EQ(target.display, kFCErrBarNone);
        EXPECT_EQ(target.fixedAmount, 1.0);
    }
    // Three 32-bit fields and one double take 12 + 8 = 20 bytes, so the data ends where the second
    // double would start. Display lies wholly inside the cut, yet the failed read must not store
    // it.
    RecordBytes cut = recordOf(s);
    cut.resize(20); // inside the fixed amount
    FCErrBarStyle partial;
    EXPECT_NE(readRecord(partial, cut), kZBOSOk);
    EXPECT_EQ(partial.display, kFCErrBarNone);
}

TEST(FCErrBarStyle, IsEqual)
{
    struct Case {
        char const* name;
        int display, kind;
        double fixed, fraction, factor;
        int cap;
        int equal;
    } const cases[] = {
        {"no bars: anything goes", 0, 3, 9, 9, 9, 0, 1},
        {"display differs", 1, 0, 1, 0.05, 1, 1, 0},
        {"same", 2, 0, 1, 0.05, 1, 1, 1},
        {"fixed amount counts for kind 0", 2, 0, 2, 0.05, 1, 1, 0},
        {"fraction does not count for kind 0", 2, 0, 1, 0.5, 1, 1, 1},
        {"fraction counts for kind 1", 2, 1, 1, 0.5, 1, 1, 0},
        {"factor counts for kind 2", 2, 2, 1, 0.05, 4, 1, 0},
        {"kind 3 uses no amount", 2, 3, 7, 0.7, 7, 1, 1},
        {"cap", 2, 3, 1, 0.05, 1, 0, 0},
    };
    for (Case const& c : cases) {
        FCErrBarStyle a, b;
        // Style a keeps the default amounts and cap, and shows bars in every row but the first;
        // the row with display 1 thus compares 2 with 1. Both sides get the same kind, so a row
        // shows which amounts that kind compares.
        a.display = c.display == 0 ? 0 : 2;
        a.kind = c.kind;
        b.display = c.display;
        b.kind = c.kind;
        b.fixedAmount = c.fixed;
        b.fraction = c.fraction;
        b.factor = c.factor;
        b.endStyle = c.cap;
        EXPECT_EQ(a.isEqual(b), c.equal) << c.name;
    }
    FCErrBarStyle a, b;
    a.display = b.display = 1;
    b.line.line.width = 1;
    EXPECT_EQ(a.isEqual(b), 0);
}

TEST(FCErrBarStyle, ErrorRangeOfEachKind)
{
    FCDataValues values;
    fill(values, {2, 4, 6}); // mean 4, deviation 2
    // The fraction is 0.05, so 200 gives 10 and -200 gives -10: the amount keeps the value's sign.
    // The deviation kind centres on the mean 4 whatever the value, with 2 * 1.5 = 3. The standard
    // error keeps the value as centre and divides the deviation by the root of the count.
    struct Case {
        int kind;
        double value;
        double centre, amount;
    } const cases[] = {
        {kFCErrBarFixed, 7, 7, 1.0},
        {kFCErrBarFraction, 200, 200, 10},
        {kFCErrBarFraction, -200, -200, -10},
        {kFCErrBarDeviation, 100, 4, 2 * 1.5},
        {kFCErrBarDeviation, -3, 4, 2 * 1.5},
        {kFCErrBarStdError, 6, 6, 2 / std::sqrt(3.0)},
    };
    for (Case const& c : cases) {
        FCErrBarStyle s;
        s.kind = c.kind;
        s.factor = 1.5;
        double centre = -1, amount = -1;
        s.getErrorRange(values, c.value, &centre, &amount);
        EXPECT_DOUBLE_EQ(centre, c.centre) << c.kind << " " << c.value;
        EXPECT_DOUBLE_EQ(amount, c.amount) << c.kind << " " << c.value;
    }
    FCErrBarStyle unknown;
    unknown.kind = 4;
    // An unknown kind writes neither output, so callers must initialise both.
    double centre = -1, amount = -1;
    unknown.getErrorRange(values, 3, &centre, &amount);
    EXPECT_EQ(centre, -1);
    EXPECT_EQ(amount, -1);

    // One value: no spread.
    FCDataValues one;
    fill(one, {5});
    FCErrBarStyle deviation;
    deviation.kind = kFCErrBarDeviation;
    deviation.getErrorRange(one, 5, &centre, &amount);
    EXPECT_EQ(centre, 5);
    EXPECT_EQ(amount, 0);
}

TEST(FCErrBarStyle, CopiesScaleAndColours)
{
    FCErrBarStyle s;
    s.display = 1;
    s.kind = 2;
    s.fixedAmount = 5;
    s.scale(2.0f);
    EXPECT_EQ(s.line.line.width, 120);
    EXPECT_EQ(s.fixedAmount, 5); // amounts are values, not sizes
    // The table inverts colour channels, 0xE0 becoming 0x1F, but alpha stays 0xFF because it does
    // not go through the table.
    FCGammaColorXForm invert;
    for (int i = 0; i < 256; ++i)
        invert.table[i] = uint8_t(255 - i);
    s.applyColorXForm(invert);
    EXPECT_EQ(s.line.line.color, FCColor(0x1F, 0xCD, 0xFF, 0xFF));
    FCErrBarStyle copy(s), look;
    look.copyStyle(s);
    EXPECT_TRUE(copy.isEqual(s));
    EXPECT_TRUE(look.isEqual(s));
    // Checked apart from isEqual, which need not look at the fixed amount for kind 2.
    EXPECT_EQ(look.fixedAmount, 5);
}

TEST(FCErrBarStyle, PlotTypes)
{
    struct Case {
        int type;
        int xValues;
        int errorBars;
    } const cases[] = {
        {0, 0, 0}, {kFCPlotColumn, 0, 1}, {kFCPlotLine, 0, 1}, {kFCPlotPie, 0, 0},    {kFCPlotBar, 0, 1},
        {kFCPlotXY, 1, 1}, {kFCPlotArea, 0, 1}, {kFCPlotBubble, 1, 1}, {8, 0, 0}, {-1, 0, 0},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(fcPlotTypeHasXValues(c.type), c.xValues) << c.type;
        EXPECT_EQ(fcPlotTypeHasErrorBars(c.type), c.errorBars) << c.type;
    }
}
