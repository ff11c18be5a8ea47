/*
 * Checks how an axis gets its scale: minimum, maximum, step, tick count, crossings and labels. A
 * test builds an AxisChart, writes settings into the style its axis points to, calls prepare, and
 * reads the results back from that same style object, so the settings have to be in place before
 * the call. One test sends a table of cases to a Python model and demands exactly equal answers.
 * The others compare value, date and category axes with literal numbers or limits, including
 * extreme, non-finite and absent data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "chart/layout/h_axis.h"
#include "chart/layout/plots/test_plot.h"
#include "chart/layout/v_axis.h"
#include "chart/styles/axis_style.h"
#include "support/python_run.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One plot of one series against a vertical axis (the one under test) and
// a horizontal crossing axis.
struct AxisChart {
    // The axes and the plot list below store addresses inside this member, so it is declared
    // first: it is built before them and destroyed after them. For the same reason an AxisChart
    // has to stay where it was built, since a member-wise copy would still point into the first
    // chart.
    PlotChart chart;
    FCVAxis axis{true};
    FCHAxis crossing{true};
    ZBTArray<FCPlot*> plots;

    // The braces make ys the one series of the chart. It may be empty; HostileScalesEndAtOnce
    // starts that way and fills the series by hand.
    AxisChart(int32_t type, std::vector<double> const& ys) : chart(type, {ys})
    {
        axis.style = &chart.area.vAxis1Style;
        crossing.style = &chart.area.hAxis1Style;
        plots.append(&chart.plot);
    }

    // Input and output share this object: prepare reads the fixed bounds, step and crossing from
    // it and writes the finished scale back over them. A reference taken before the call therefore
    // shows the results after it.
    FCAxisStyle& style() { return *axis.style; }
    // May be called again after the style or the data change. CategoryAxisSettings prepares one
    // chart three times and expects 3, 7 and then 0 labels, so each run replaces the labels of the
    // run before.
    void prepare(bool keepCrossOrder = false) { axis.prepareScale(&chart.data, &plots, &crossing, keepCrossOrder); }
};

// The value-axis preparation as the scale has always been made, written
// out once more in Python from its description (steps 3 to 8 of the
// preparation, the fitting and the automatic step). One case a line:
//   lo hi percent log fixedMin min fixedMax max fixedStep step crossAtMax
//   fixedCross crossValue
// One answer a line: minimum maximum step tickCount primaryCross
// secondaryCross.
char const* const kScaleModel = R"(
import math, sys

def log10(x):
    return math.log(x) / 2.302585092994046

def nice(mn, mx, lg, iz, ref):
    r = mx - mn
    n = lambda s: math.trunc(r / s)
    s = 10.0 ** (math.trunc(log10(r)) - 1)
    if lg:
        while n(s) <= 3:
            s = s / 10
        return max(s, 1.0)
    d = 1.0
    while True:
        m = s / d
        if n(m) > 3:
            break
        m = s / (2 * d)
        if n(m) > 3:
            break
        d *= 10
    base, i, mult = m, 0, (1, 2, 5)
    while True:
        c = base * mult[i]
        ok = n(c) + 1 <= 11
        if ok and iz and 1.9999 <= abs(ref) / c < 2.3:
            ok = False
        if ok:
            return c
        i += 1
        if i == 3:
            i = 0
            base *= 10

def align_min(mn, step, margin, lg, strict):
    l = step * math.floor(mn / step)
    if mn == 0 or lg:
        while mn < l:
            l -= step
    elif strict:
        while l >= mn - margin:
            l -= step
    else:
        while l > mn - margin:
            l -= step
    return l

def align_max(mn, M, step, margin, lg):
    if lg:
        mx = mn + step
        while M > mx:
            mx += step
        return mx
    if M == 0:
        return 0.0
    mx = mn + step
    while mx < M + margin:
        mx += step
    return mx

for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    lo, hi = float(f[0]), float(f[1])
    percent, lg, fmin = f[2] == '1', f[3] == '1', f[4] == '1'
    minv = float(f[5])
    fmax = f[6] == '1'
    maxv = float(f[7])
    fstep = f[8] == '1'
    stepv = float(f[9])
    cross_at_max, fcross, cross_value = f[10] == '1', f[11] == '1', float(f[12])
    iz = True
    if lo == hi:
        v = lo
        if percent:
            lo, hi = 0.0, 100.0
        elif v == 0:
            lo, hi = 0.0, 1.0
        elif v > 0:
            hi = 1.1 * v
        else:
            lo = 1.1 * v
    elif percent:
        iz = True
    elif lo <= 0:
        iz = True if hi >= 0 else (hi - lo) / -hi > 0.2
    else:
        iz = (hi - lo) / hi > 0.2
    mn = minv if fmin else lo
    mx = maxv if fmax else hi
    if not mn < mx:
        fmin = fmax = False
        mn, mx = lo, hi
    ref = mn
    if iz and not fmin:
        if mn > 0:
            mn = 0.0
        elif mx < 0:
            mx = 0.0
    if percent and not fmax and mx < 100:
        mx = 100.0
    g = nice(mn, mx, lg, iz, ref)
    step = stepv if fstep else g
    min0, M = mn, mx
    keep100 = percent and M == 100
    if not fmin:
        mn = align_min(min0, step, g / 4, lg, False)
    if not fmax and not keep100:
        mx = align_max(mn, M, step, g / 4, lg)
    if not fstep and not (fmin and fmax):
        t = nice(mn, mx, lg, iz, ref)
        if t != step:
            step = t
            if not fmin:
                mn = align_min(min0, t, t / 4, lg, True)
            if not fmax:
                mx = 100.0 if keep100 else align_max(mn, M, t, t / 4, lg)
    ticks = math.trunc((mx - mn) / step + 0.00001) + 1
    while ticks > 500:
        step *= 10
        ticks = math.trunc((mx - mn) / step + 0.00001) + 1
    p, q = mn, mx
    if 0 >= mn and 0 >= mx:
        p, q = q, p
    if cross_at_max:
        p, q = q, p
    if fcross:
        p = cross_value
    elif mn < 0 < mx:
        p = 0.0
    p = mn if p < mn else mx if p > mx else p
    q = mn if q < mn else mx if q > mx else q
    print(repr(mn), repr(mx), repr(step), ticks, repr(p), repr(q))
)";

// The order of the fields is a contract: the case tables fill them by position, and the model
// reads them as f[0] to f[12] in the same order. A field added or moved here needs the same change
// in caseLine, in the model and in the tables.
struct ScaleCase {
    double lo;
    double hi;
    // Reaches the chart through setStacked, not through the axis style like the settings below it.
    // In the model it lifts a maximum under 100 to 100 unless the maximum is fixed.
    bool percent;
    bool logarithmic;
    bool fixedMin;
    double min;
    bool fixedMax;
    double max;
    bool fixedStep;
    double step;
    bool crossAtMax;
    bool fixedCross;
    double crossValue;
};

// Turns a case into one input line for the model. It doubles as the failure label, so a failing
// case can be given to the model again as printed.
std::string caseLine(ScaleCase const& c)
{
    std::ostringstream out;
    // Seventeen significant digits bring a double back unchanged when it is read again. With the
    // default six, the model would work on slightly different numbers and the exact comparisons
    // would fail. The flags print as 0 and 1, which is what the model compares with.
    out.precision(17);
    out << c.lo << " " << c.hi << " " << c.percent << " " << c.logarithmic << " " << c.fixedMin << " " << c.min
        << " " << c.fixedMax << " " << c.max << " " << c.fixedStep << " " << c.step << " " << c.crossAtMax << " "
        << c.fixedCross << " " << c.crossValue << "\n";
    return out.str();
}

// Holds the six answers in the order the model prints them. They are copied out by value because
// the chart and its style end with prepareCase.
struct ScaleResult {
    double min;
    double max;
    double step;
    int32_t ticks;
    double primaryCross;
    double secondaryCross;
};

// Runs the C++ side of a case. The two values lo and hi form the series, so they are also the data
// range that the model is given. The expectation on noData does not stop the function; a result is
// returned either way.
ScaleResult prepareCase(ScaleCase const& c)
{
    AxisChart a(kFCPlotColumn, {c.lo, c.hi});
    a.chart.setStacked(c.percent, c.percent);
    FCAxisStyle& s = a.style();
    s.logarithmic = c.logarithmic;
    s.fixedMinimum = c.fixedMin;
    s.minimum = c.min;
    s.fixedMaximum = c.fixedMax;
    s.maximum = c.max;
    s.fixedMajorStep = c.fixedStep;
    s.majorStep = c.step;
    s.crossAtMaximum = c.crossAtMax;
    s.fixedCrossing = c.fixedCross;
    s.crossingValue = c.crossValue;
    a.prepare();
    EXPECT_FALSE(a.axis.noData);
    return {s.minimum, s.maximum, s.majorStep, s.tickCount, s.primaryCrossing, s.secondaryCrossing};
}

// A case with no user settings. The zeros stand beside flags that are off, so they are
// placeholders and not bounds, steps or crossings.
ScaleCase plain(double lo, double hi)
{
    return {lo, hi, false, false, false, 0, false, 0, false, 0, false, false, 0};
}

} // namespace

TEST(FCAxisScale, ValueScalesAgreeWithTheModel)
{
    // Covers wide and narrow spreads on both sides of 0, equal values, percent and logarithmic
    // scales, and fixed bounds, steps and crossings. Example with a fixed step of 7 over 0..100:
    // the automatic step is 10 and a quarter of it, 2.5, is the room kept above the data, so the
    // top is the first multiple of 7 not below 102.5, which is 105, with 16 positions. Bounds of
    // 50 and 40 are the wrong way round, so the model drops both and uses the data.
    std::vector<ScaleCase> cases = {
        plain(5, 95),
        plain(20, 95),
        plain(50, 50),
        {-0.3, 2.7, false, true, false, 0, false, 0, false, 0, false, false, 0},
        plain(-80, -50),
        plain(-60, -55),
        plain(1000, 1003),
        plain(0.001, 0.0047),
        {10, 80, true, false, false, 0, false, 0, false, 0, false, false, 0},
        {20, 95, false, false, true, 10, false, 0, false, 0, false, false, 0},
        {20, 95, false, false, false, 0, true, 250, false, 0, false, false, 0},
        {0, 100, false, false, false, 0, false, 0, true, 7, false, false, 0},
        {1, 600, false, false, false, 0, false, 0, true, 1, false, false, 0},
        {5, 95, false, false, true, 0, true, 1000, true, 1, false, false, 0},
        plain(-37.5, 1234),
        plain(1e-5, 3e-5),
        {0.5, 4.2, false, true, false, 0, false, 0, false, 0, false, false, 0},
        {-20, 80, false, false, false, 0, false, 0, false, 0, true, false, 0},
        {0, 100, false, false, false, 0, false, 0, false, 0, false, true, 30},
        {0, 100, false, false, false, 0, false, 0, false, 0, false, true, 130},
        {20, 95, false, false, true, 50, true, 40, false, 0, false, false, 0},
        plain(0, 1e9),
        plain(-1, 1),
        plain(0, 0),
        plain(-7, -7),
        {3, 3, true, false, false, 0, false, 0, false, 0, false, false, 0},
        plain(2, 1000),
        plain(-1234.5, -3.25),
        {-2.2, 0.3, false, true, false, 0, false, 0, false, 0, false, false, 0},
    };
    // All cases go through one run of Python. The answers carry no key, so the loop below has to
    // walk the cases in the same order as this one.
    std::string input;
    for (ScaleCase const& c : cases)
        input += caseLine(c);
    std::string output;
    // Without the model's output nothing below has a meaning, so a failed run ends the test here.
    ASSERT_TRUE(zbRunPython(kScaleModel, input, &output));
    std::istringstream lines(output);
    for (ScaleCase const& c : cases) {
        std::string words[6];
        for (std::string& w : words)
            lines >> w;
        ScaleResult got = prepareCase(c);
        std::string label = caseLine(c);
        // Exact equality is intended. The model prints with repr, whose text gives the same double
        // back through strtod, so a difference in the last bit counts as a disagreement. The C++
        // arithmetic therefore has to keep the model's order of operations, such as adding steps
        // one after another instead of multiplying.
        EXPECT_EQ(got.min, std::strtod(words[0].c_str(), nullptr)) << label;
        EXPECT_EQ(got.max, std::strtod(words[1].c_str(), nullptr)) << label;
        EXPECT_EQ(got.step, std::strtod(words[2].c_str(), nullptr)) << label;
        EXPECT_EQ(got.ticks, std::atoi(words[3].c_str())) << label;
        EXPECT_EQ(got.primaryCross, std::strtod(words[4].c_str(), nullptr)) << label;
        EXPECT_EQ(got.secondaryCross, std::strtod(words[5].c_str(), nullptr)) << label;
    }
}

// These numbers do not come from the model, so a mistake shared by the model and the C++ code
// still shows. For 20..95 a step of 10 is refused because the lowest value would lie two steps
// from zero; the next candidate, 20, gives 0..100 with 6 positions. For data 1..600 the automatic
// step is 100, and a quarter of it above 600 explains the 625.
TEST(FCAxisScale, KnownScales)
{
    struct Case {
        char const* name;
        ScaleCase c;
        double min;
        double max;
        double step;
        int32_t ticks;
    } const cases[] = {
        {"5..95 with zero", plain(5, 95), 0, 100, 10, 11},
        {"20 is two steps of 10 from zero", plain(20, 95), 0, 100, 20, 6},
        {"all values 50", plain(50, 50), 0, 60, 10, 7},
        {"logarithmic exponents", {-0.3, 2.7, false, true, false, 0, false, 0, false, 0, false, false, 0}, -1, 3, 1, 5},
        {"a user step of 1 over 0..1000 keeps its last position",
         {5, 95, false, false, true, 0, true, 1000, true, 1, false, false, 0}, 0, 1000, 10, 101},
        // Aligned with the user's step to 0..625; 626 positions grow the
        // step to 10, counted afresh: 0, 10, ..., 620.
        {"a user step of 1 over data 1..600", {1, 600, false, false, false, 0, false, 0, true, 1, false, false, 0}, 0,
         625, 10, 63},
    };
    for (Case const& k : cases) {
        ScaleResult got = prepareCase(k.c);
        EXPECT_EQ(got.min, k.min) << k.name;
        EXPECT_EQ(got.max, k.max) << k.name;
        EXPECT_EQ(got.step, k.step) << k.name;
        EXPECT_EQ(got.ticks, k.ticks) << k.name;
    }
}

TEST(FCAxisScale, CrossingValues)
{
    // All negative with a wide spread: the maximum becomes 0 and the
    // primary axis of the other direction stands at the top.
    ScaleResult negative = prepareCase(plain(-80, -50));
    // The spread of 30 is 0.6 of the 50 nearest to zero, above the model's limit of 0.2, so zero
    // joins the range. With -60..-55 the share is about 0.09 and the scale would stay away from
    // zero.
    EXPECT_EQ(negative.max, 0);
    EXPECT_EQ(negative.primaryCross, 0);
    EXPECT_EQ(negative.secondaryCross, negative.min);

    // A range across 0 puts the primary crossing at 0.
    ScaleResult across = prepareCase(plain(-20, 80));
    EXPECT_EQ(across.primaryCross, 0);
    // The data's -20..80 widens to -40..100 in steps of 20. Zero replaces the primary crossing
    // only; the secondary one stays at the maximum.
    EXPECT_EQ(across.secondaryCross, across.max);

    // A secondary horizontal axis exchanges its crossings unless asked to
    // keep them.
    for (bool keep : {false, true}) {
        // The values 5 and 95 give a scale of 0..100, so the crossings below are its two ends.
        // Here the horizontal axis is the one being scaled and the vertical one merely crosses it,
        // the reverse of the roles in AxisChart.
        AxisChart a(kFCPlotColumn, {5, 95});
        FCHAxis secondary(false);
        secondary.style = &a.chart.area.hAxis2Style;
        FCVAxis vertical(true);
        vertical.style = &a.chart.area.vAxis1Style;
        secondary.prepareScale(&a.chart.data, &a.plots, &vertical, keep);
        EXPECT_EQ(secondary.style->primaryCrossing, keep ? 0 : 100) << keep;
        EXPECT_EQ(secondary.style->secondaryCrossing, keep ? 100 : 0) << keep;
    }

    // A fixed crossing replaces the crossing of the crossing axis' role and
    // is held inside the scale; a crossing that is not a number takes the
    // minimum.
    struct Case {
        // Selects which crossing the fixed value replaces. With true, 30 becomes the primary
        // crossing and the secondary stays at 100; with false, the primary stays at 0 and the
        // secondary becomes 30.
        bool crossingPrimary;
        double value;
        double primary;
        double secondary;
    } const cases[] = {{true, 30, 30, 100}, {false, 30, 0, 30}, {true, 130, 100, 100}, {true, -5, 0, 100},
                       {true, kNaN, 0, 100}};
    for (Case const& c : cases) {
        AxisChart a(kFCPlotColumn, {5, 95});
        FCHAxis crossing(c.crossingPrimary);
        crossing.style = &a.chart.area.hAxis1Style;
        a.style().fixedCrossing = true;
        a.style().crossingValue = c.value;
        // Called directly because prepare() would pass the chart's own crossing axis, which is
        // built with true, and the case with false needs another one.
        a.axis.prepareScale(&a.chart.data, &a.plots, &crossing, false);
        EXPECT_EQ(a.style().primaryCrossing, c.primary) << c.value;
        EXPECT_EQ(a.style().secondaryCrossing, c.secondary) << c.value;
    }
}

TEST(FCAxisScale, HostileScalesEndAtOnce)
{
    // Every axis ends with a finite minimum below its maximum, a step above
    // 0 and at most 500 positions, whatever the data and settings hold.
    struct Case {
        // Two cases rest on the spacing of doubles: 1e20 and 1e20 + 16384 are neighbours, so
        // adding a smaller step such as 1 to 1e20 leaves it unchanged, and a loop that adds steps
        // would not advance. Such a range counts as no data, even with a fixed step. An infinite
        // or NaN data value does too, whereas an unusable user bound or step leaves the axis with
        // data.
        char const* name;
        std::vector<double> values;
        bool fixedStep;
        double step;
        bool fixedMin;
        double min;
        bool fixedMax;
        double max;
        bool noData;
    } const cases[] = {
        {"fixed step 0", {0, 1e9}, true, 0, false, 0, false, 0, false},
        {"fixed step -1", {0, 1e9}, true, -1, false, 0, false, 0, false},
        {"fixed step NaN", {0, 1e9}, true, kNaN, false, 0, false, 0, false},
        {"fixed step 1e-12", {0, 1e9}, true, 1e-12, false, 0, false, 0, false},
        {"fixed step infinite", {0, 1e9}, true, kInf, false, 0, false, 0, false},
        {"fixed step 1e-300 over fixed bounds", {0, 1}, true, 1e-300, true, 0, true, 1e300, false},
        {"1e20 and 1e20 + 16384", {1e20, 1e20 + 16384}, false, 0, false, 0, false, 0, true},
        {"1e20 and 1e20 + 16384, step 1", {1e20, 1e20 + 16384}, true, 1, false, 0, false, 0, true},
        {"0 and 1e-323", {0, 1e-323}, false, 0, false, 0, false, 0, false},
        {"an infinite value", {1, kInf}, false, 0, false, 0, false, 0, true},
        {"a negative infinite value", {-kInf, 3}, false, 0, false, 0, false, 0, true},
        {"only infinite values", {kInf, kInf}, false, 0, false, 0, false, 0, true},
        {"the widest range", {-1.7e308, 1.7e308}, false, 0, false, 0, false, 0, false},
        {"the widest range, step 1", {-1.7e308, 1.7e308}, true, 1, false, 0, false, 0, false},
        {"a NaN value", {kNaN, 5}, false, 0, false, 0, false, 0, true},
        {"fixed minimum -infinite", {1, 5}, false, 0, true, -kInf, false, 0, false},
        {"fixed maximum NaN", {1, 5}, false, 0, false, 0, true, kNaN, false},
        {"fixed bounds 0 and 1e-323", {1, 5}, false, 0, true, 0, true, 1e-323, false},
        {"fixed bounds around 1e300", {1, 5}, false, 0, true, -1e300, true, 1e300, false},
        // The range and half the automatic step together pass the largest
        // double: the fine user step grows until the range takes few enough
        // positions, and stays finite.
        {"fixed step 1e-300 over 0 .. 1.7e308", {0, 1}, true, 1e-300, true, 0, true, 1.7e308, false},
    };
    for (Case const& c : cases) {
        AxisChart a(kFCPlotColumn, {});
        // NaN here is a present value that is not a number.
        FCDataValues& y = a.chart.series(0).y;
        // The series starts empty, so it needs its size before the values are written in place.
        // Writing them directly also means that updateStatistics has to run before prepare, so
        // that the range reflects the new values.
        y.resize(int(c.values.size()));
        for (size_t i = 0; i < c.values.size(); ++i)
            y.values.data[i].setPresent(c.values[i], false);
        y.updateStatistics();
        FCAxisStyle& s = a.style();
        s.fixedMajorStep = c.fixedStep;
        s.majorStep = c.step;
        s.fixedMinimum = c.fixedMin;
        s.minimum = c.min;
        s.fixedMaximum = c.fixedMax;
        s.maximum = c.max;
        a.prepare();
        EXPECT_TRUE(std::isfinite(s.minimum) && std::isfinite(s.maximum)) << c.name;
        EXPECT_LT(s.minimum, s.maximum) << c.name;
        // Both halves are needed: a NaN step fails the first comparison, but an infinite step
        // would pass it.
        EXPECT_TRUE(s.majorStep > 0 && std::isfinite(s.majorStep)) << c.name;
        EXPECT_GE(s.tickCount, 0) << c.name;
        EXPECT_LE(s.tickCount, 500) << c.name;
        EXPECT_EQ(a.axis.noData, c.noData) << c.name;
        // A value axis makes one label for each position, so the limit of 500 positions also
        // limits the labels.
        EXPECT_EQ(a.axis.labels.count, c.noData ? 0 : s.tickCount) << c.name;
        if (c.noData) {
            EXPECT_EQ(s.minimum, 0) << c.name;
            EXPECT_EQ(s.maximum, 1) << c.name;
            EXPECT_EQ(s.tickCount, 0) << c.name;
        }
        EXPECT_TRUE(std::isfinite(s.primaryCrossing) && std::isfinite(s.secondaryCrossing)) << c.name;
    }

    // A user step that is not a finite number above 0 is automatic: the
    // scale of 0..1e9 without a fixed step, and the flag is dropped.
    AxisChart automatic(kFCPlotColumn, {0, 1e9});
    automatic.prepare();
    // Each of these steps must be caught before the alignment, where the minimum and maximum move
    // by whole steps: adding 0 or NaN never reaches the data's end, and -1 moves away from it.
    for (double step : {0.0, -1.0, kNaN}) {
        AxisChart a(kFCPlotColumn, {0, 1e9});
        a.style().fixedMajorStep = true;
        a.style().majorStep = step;
        a.prepare();
        EXPECT_FALSE(a.style().fixedMajorStep) << step;
        EXPECT_EQ(a.style().majorStep, automatic.style().majorStep) << step;
        EXPECT_EQ(a.style().tickCount, automatic.style().tickCount) << step;
        EXPECT_EQ(a.style().maximum, automatic.style().maximum) << step;
    }
    // 0 .. 1.1e9 in steps of 1e8 would take twelve positions: the second
    // try widens the step.
    EXPECT_EQ(automatic.style().majorStep, 2e8);
    // The new step of 2e8 asks for a quarter of itself as room above the data: 1e9 + 5e7 is past
    // 1e9, so the top moves to the next multiple, 1.2e9. That is six steps and so seven positions.
    EXPECT_EQ(automatic.style().maximum, 1.2e9);
    EXPECT_EQ(automatic.style().tickCount, 7);
}

TEST(FCAxisScale, ExtremeValuesGetASaneScale)
{
    // Values near the largest double: the bounds are halved until the
    // aligned scale and its span stay finite. Values near 0: the scale
    // takes the smallest span a plot can divide by.
    double const kMax = std::numeric_limits<double>::max();
    // First case: halving once gives about -5e307..9e307. A step of 2e307 then puts the ends at
    // -6e307 and 1e308, eight steps apart. With the largest double both ways one halving is not
    // enough: about -9e307..9e307 would align to -1e308..1e308, whose span of 2e308 overflows, so
    // a second halving leads to -5e307..5e307. The minimum and maximum may therefore lie inside
    // the data's range.
    struct Case {
        char const* name;
        std::vector<double> values;
        double min;
        double max;
        double step;
        int32_t ticks;
    } const cases[] = {
        {"1e308, -1e308 and the largest double", {1e308, -1e308, kMax}, -6e307, 1e308, 2e307, 9},
        {"0 .. the largest double", {0, kMax}, 0, 1e308, 1e307, 11},
        {"the largest double both ways", {-kMax, kMax}, -5e307, 5e307, 1e307, 11},
        {"-1e308 and -1e307", {-1e308, -1e307}, -1.2e308, 0, 2e307, 7},
        // 1.1e-290 / 1e-291 is a little below 11 in doubles: eleven steps
        // pass for ten, as they would anywhere else.
        {"1e-308, 2e-308 and 5e-324", {1e-308, 2e-308, 5e-324}, 0, 1.1e-290, 1e-291, 12},
        {"three values of 2e-308", {2e-308, 2e-308, 2e-308}, 0, 1.1e-290, 1e-291, 12},
        {"-2e-308 and -1e-308", {-2e-308, -1e-308}, -1.1e-290, 0, 1e-291, 12},
        {"0 and 1e-323", {0, 1e-323}, 0, 1.1e-290, 1e-291, 12},
    };
    for (Case const& c : cases) {
        AxisChart a(kFCPlotColumn, c.values);
        a.prepare();
        FCAxisStyle& s = a.style();
        EXPECT_FALSE(a.axis.noData) << c.name;
        // Sums of many steps near the largest double may differ in the last
        // bit from the literal.
        EXPECT_DOUBLE_EQ(s.minimum, c.min) << c.name;
        EXPECT_DOUBLE_EQ(s.maximum, c.max) << c.name;
        EXPECT_DOUBLE_EQ(s.majorStep, c.step) << c.name;
        EXPECT_EQ(s.tickCount, c.ticks) << c.name;
        // Besides the tick count, this shows that walking the positions to make labels ends at the
        // same number, even when the step is 1e-291.
        EXPECT_EQ(a.axis.labels.count, c.ticks) << c.name;
        // A plot's length in twips divided by the span stays finite.
        EXPECT_TRUE(std::isfinite(2147483647.0 / (s.maximum - s.minimum))) << c.name;
    }

    // User bounds that a plot cannot draw give way to the data's.
    struct Bounds {
        // Each pair fails in the division of a length by the span. For 0..1e-300, 2147483647 /
        // 1e-300 passes the largest double; for the other two the span itself is already infinite.
        // The bounds are finite and in order, so checking just that would let them through.
        double min;
        double max;
    } const unusable[] = {{0, 1e-300}, {-1e308, 1e308}, {-kMax, kMax}};
    for (Bounds const& b : unusable) {
        AxisChart a(kFCPlotColumn, {1, 5});
        a.style().fixedMinimum = true;
        a.style().minimum = b.min;
        a.style().fixedMaximum = true;
        a.style().maximum = b.max;
        a.prepare();
        // The flags are cleared along with the values, so the style shows afterwards that the
        // user's bounds were not used.
        EXPECT_FALSE(a.style().fixedMinimum) << b.min << " " << b.max;
        EXPECT_FALSE(a.style().fixedMaximum) << b.min << " " << b.max;
        EXPECT_EQ(a.style().minimum, 0) << b.min << " " << b.max;
        // Data 1..5 with zero included: a step of 0.5 is refused because 1 lies two steps from
        // zero, so the step is 1. The top must reach 5.25 and becomes 6.
        EXPECT_EQ(a.style().maximum, 6) << b.min << " " << b.max;
    }
}

TEST(FCAxisScale, NoValues)
{
    // No present value: 0 .. 1, no data, no ticks and no labels; a user
    // step stays.
    AxisChart a(kFCPlotColumn, {kMissing, kMissing});
    a.style().fixedMajorStep = true;
    a.style().majorStep = 5;
    a.prepare();
    EXPECT_TRUE(a.axis.noData);
    EXPECT_EQ(a.style().minimum, 0);
    EXPECT_EQ(a.style().maximum, 1);
    EXPECT_EQ(a.style().tickCount, 0);
    // The step of 5 is wider than the whole 0..1 scale. It survives because it is a valid setting
    // that applies again once the chart has values.
    EXPECT_EQ(a.style().majorStep, 5);
    EXPECT_EQ(a.axis.labels.count, 0);
    EXPECT_TRUE(a.axis.onTicks);
}

TEST(FCAxisScale, AreaGapsReachZero)
{
    // An area plot with gaps falls to 0 between them: its range includes 0.
    AxisChart area(kFCPlotArea, {2000, kMissing, 2010});
    // The spread of 10 is only about 0.005 of 2010, so the values by themselves would not bring
    // zero into the scale. The gap in the middle does.
    area.prepare();
    EXPECT_EQ(area.style().minimum, 0);
    // The same values as a line plot form the control: a gap there does not pull the scale down to
    // zero.
    AxisChart line(kFCPlotLine, {2000, kMissing, 2010});
    line.prepare();
    EXPECT_GT(line.style().minimum, 1000);
}

TEST(FCAxisScale, DateAxis)
{
    // The general number format gives way to a date or time kind chosen from the x values: 40000
    // and 40100 give a date, while 0.25 and 0.75, fractions of a day, give a time. The third case
    // starts from the time kind with x values that would otherwise choose a date.
    struct Case {
        std::vector<double> xs;
        int32_t kind;
        int32_t expected;
    } const cases[] = {
        {{40000, 40100}, kZbPrintGeneral, kZbPrintDate},
        {{0.25, 0.75}, kZbPrintGeneral, kZbPrintTime},
        {{40000, 40100}, kZbPrintTime, kZbPrintTime}, // a date kind stays
    };
    for (Case const& c : cases) {
        AxisChart a(kFCPlotXY, {1, 2});
        FCDataValues& x = a.chart.series(0).x;
        x.resize(2);
        x.values.data[0].setPresent(c.xs[0], true);
        x.values.data[1].setPresent(c.xs[1], true);
        x.updateStatistics();
        // Switches the vertical axis to the series' x values. The y values 1 and 2 are the same in
        // each case, so the kind follows from x.
        a.axis.setXValuesAxis(true);
        a.style().numberFormat.kind = c.kind;
        a.prepare();
        EXPECT_EQ(a.style().numberFormat.kind, c.expected) << c.xs[0];
    }
}

// Between ticks, n categories need n + 1 positions; on ticks they need n, but a single category
// still gets 2 so that the scale has a length. Left to choose, columns sit between ticks and areas
// on them. The expected intervals fit n / 30 rounded up: 30 gives 1, 31 and 45 give 2, and 62
// gives 3.
TEST(FCAxisScale, CategoryAxes)
{
    struct Case {
        char const* name;
        int32_t type;
        int categories;
        int32_t placement;
        bool onTicks;
        int32_t ticks;
        int32_t interval;
    } const cases[] = {
        {"45 categories", kFCPlotColumn, 45, kFCCategoriesAuto, false, 46, 2},
        {"31 between ticks", kFCPlotColumn, 31, kFCCategoriesBetween, false, 32, 2},
        {"30 between ticks", kFCPlotColumn, 30, kFCCategoriesBetween, false, 31, 1},
        {"62 categories", kFCPlotColumn, 62, kFCCategoriesAuto, false, 63, 3},
        {"one category on ticks", kFCPlotColumn, 1, kFCCategoriesOnTicks, true, 2, 1},
        {"areas sit on ticks", kFCPlotArea, 12, kFCCategoriesAuto, true, 12, 1},
        {"areas asked between", kFCPlotArea, 12, kFCCategoriesBetween, false, 13, 1},
    };
    for (Case const& c : cases) {
        AxisChart a(c.type, {1, 2});
        std::vector<std::wstring> names;
        for (int i = 0; i < c.categories; ++i)
            names.push_back(L"C" + std::to_wstring(i));
        // Filled in a second loop, after names has reached its final size. Growing names may move
        // its strings, and pointers taken earlier would then dangle. Both vectors outlive the call
        // to setCategories.
        std::vector<wchar_t const*> texts;
        for (std::wstring const& n : names)
            texts.push_back(n.c_str());
        a.chart.data.setCategories(texts.data(), int(texts.size()));
        a.axis.setCategoryAxis(true);
        a.style().categoryPlacement = c.placement;
        a.prepare();
        FCAxisStyle& s = a.style();
        EXPECT_EQ(a.axis.onTicks, c.onTicks) << c.name;
        EXPECT_EQ(s.tickCount, c.ticks) << c.name;
        EXPECT_EQ(s.minimum, 0) << c.name;
        // Positions are counted from 0 in steps of 1, so the maximum is one less than their
        // number.
        EXPECT_EQ(s.maximum, c.ticks - 1) << c.name;
        EXPECT_EQ(s.majorStep, 1) << c.name;
        EXPECT_EQ(s.labelInterval, c.interval) << c.name;
        EXPECT_EQ(s.tickInterval, c.interval) << c.name;
        EXPECT_EQ(s.primaryCrossing, 0) << c.name;
        EXPECT_EQ(s.secondaryCrossing, s.maximum) << c.name;
        EXPECT_FALSE(a.axis.noData) << c.name;
    }
}

// Uses one chart through three preparations. The reference s and the settings carry over, so the
// later parts still run with the fixed label interval and the crossing at the maximum.
TEST(FCAxisScale, CategoryAxisSettings)
{
    AxisChart a(kFCPlotColumn, {1, 2});
    wchar_t const* names[] = {L"A", L"B", L"C", L"D", L"E", L"F", L"G"};
    a.chart.data.setCategories(names, 7);
    a.axis.setCategoryAxis(true);
    FCAxisStyle& s = a.style();
    s.fixedLabelInterval = true;
    s.labelInterval = 3;
    s.crossAtMaximum = true;
    s.fixedMinimum = true; // user bounds do not apply to categories
    s.minimum = 3;
    a.prepare();
    EXPECT_EQ(s.minimum, 0);
    // Seven categories between ticks make eight positions, 0 to 7. The crossing at the maximum
    // then exchanges the two ends, so the primary crossing is 7.
    EXPECT_EQ(s.maximum, 7);
    EXPECT_EQ(s.primaryCrossing, 7);
    EXPECT_EQ(s.secondaryCrossing, 0);
    // An interval of 3 labels categories 0, 3 and 6, which are A, D and G. The assertion stops the
    // test on another count, because the lines below index three labels.
    ASSERT_EQ(a.axis.labels.count, 3);
    // Wrapped in a wstring so that the characters are compared; two bare pointers would compare by
    // address.
    EXPECT_EQ(std::wstring(a.axis.labels.data[0]->text.getChars()), L"A");
    EXPECT_EQ(std::wstring(a.axis.labels.data[1]->text.getChars()), L"D");
    EXPECT_EQ(std::wstring(a.axis.labels.data[2]->text.getChars()), L"G");

    // A stored interval below 1 walks every category.
    s.labelInterval = -4;
    // The interval is still marked as fixed, so -4 is not replaced by an automatic one. It has to
    // count as at least 1, or a walk adding it to the category index would not move forward.
    a.prepare();
    EXPECT_EQ(a.axis.labels.count, 7);

    // No categories: the no-data scale, no labels.
    a.chart.data.clearCategories();
    a.prepare();
    EXPECT_TRUE(a.axis.noData);
    EXPECT_EQ(s.tickCount, 0);
    EXPECT_EQ(s.minimum, 0);
    EXPECT_EQ(s.maximum, 1);
    EXPECT_EQ(a.axis.labels.count, 0);
}
