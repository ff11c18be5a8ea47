/*
 * Checks the curve that one trend computes from its source series, its captions and its record,
 * and the least-squares and matrix routines for fits. The Chart helper sets up one series, the
 * plot that draws it and a trend on it; buildSeries then returns a new series that the caller
 * deletes, or null when no curve is possible. The source plot decides the shape: a line plot gives
 * one value per category, an XY plot gives the ends of a straight line or a sampled curve. The
 * main comparison sends the same points to a Python script and matches the results case by case.
 */
#include "chart/styles/trend_style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "chart/document/chart_data.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/style_records.h"
#include "chart/styles/trend_fits.h"
#include "chart/styles/trend_style_list.h"
#include "support/python_run.h"

namespace {

// NaN is unequal even to itself, so the helpers have to test for it with isnan.
const double kMissing = NAN; // marks a missing value in the tables

void setValues(FCDataValues& set, std::vector<double> const& values)
{
    set.resize(int(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        // A value that is skipped here stays missing, as resize leaves it.
        if (!std::isnan(values[i]))
            set.values.data[i].setPresent(values[i], false);
    }
    // Has to come last, since the values above are written straight into the array.
    set.updateStatistics();
}

// A chart of one series captioned Sales, drawn by a line plot (or an XY
// plot when xs is not empty), and a trend on it.
struct Chart {
    FCPlotAreaStyle style;
    FCData data;
    // Belongs to the trend list of style; a test may change it but must not delete it.
    FCTrendStyle* trend;

    Chart(std::vector<double> const& ys, std::vector<double> const& xs = {}, int32_t kind = kFCTrendLinear)
    {
        FCDataSeries* s = data.newSeries();
        s->caption = ZBStringW(L"Sales");
        setValues(s->y, ys);
        if (!xs.empty())
            setValues(s->x, xs);
        // Any xs at all select the XY plot, even when every one is missing; one test relies on
        // that to get an XY source without X values.
        FCPlotStyle* plot = fcCreatePlotStyle(&style, xs.empty() ? kFCPlotLine : kFCPlotXY);
        plot->addSeries(0);
        style.plotStyles.append(plot);
        trend = new FCTrendStyle(&style);
        trend->seriesIndex = 0;
        trend->kind = kind;
        style.trends->add(trend);
    }
};

// The present values of a set, NaN for the missing ones.
std::vector<double> valuesOf(FCDataValues const& set)
{
    // Also checks each value on the way: the current value used while drawing must equal the
    // stored one, and a computed value is not a date.
    std::vector<double> out;
    for (int i = 0; i < set.values.count; ++i) {
        FCDataValues::Value const& v = set.values.data[i];
        out.push_back(v.missing ? kMissing : v.value);
        if (!v.missing) {
            EXPECT_FALSE(v.curMissing);
            EXPECT_EQ(v.curValue, v.value);
            EXPECT_FALSE(v.isDate);
            EXPECT_EQ(v.aux, 0.0);
        } else {
            EXPECT_TRUE(v.curMissing);
        }
    }
    return out;
}

void expectValues(std::vector<double> const& got, std::vector<double> const& want, double tolerance,
                  std::string const& what)
{
    // A size mismatch ends this helper before the loop could index past the shorter vector.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        if (std::isnan(want[i])) {
            EXPECT_TRUE(std::isnan(got[i])) << what << " value " << i;
        } else {
            // The tolerance is relative above 1 and absolute below. With 1e-12, a wanted 200 may
            // be off by 2e-10, and a wanted 0.01 by 1e-12; a purely relative test would be too
            // strict near zero.
            double scale = std::fabs(want[i]) > 1.0 ? std::fabs(want[i]) : 1.0;
            EXPECT_NEAR(got[i], want[i], tolerance * scale) << what << " value " << i;
        }
    }
}

std::string numbers(std::vector<double> const& values)
{
    std::string text;
    char buffer[64];
    for (double v : values) {
        // Seventeen significant digits are enough for a double to come back unchanged, so Python
        // fits exactly the same points.
        snprintf(buffer, sizeof buffer, " %.17g", v);
        text += buffer;
    }
    return text;
}

std::vector<double> parseNumbers(std::string const& text)
{
    std::vector<double> out;
    std::istringstream in(text);
    std::string word;
    // Words are split at white space, so the blank before each number does no harm.
    while (in >> word)
        out.push_back(word == "nan" ? kMissing : std::stod(word));
    return out;
}

// Fits the valid points the way the trend kinds are defined, with
// Python's statistics.linear_regression on the transformed points and an
// exact solution of the normal equations for the polynomial; prints the
// curve's x and y at the points the chart shows.
const char* const kFits = R"PY(
import sys, math, statistics
from fractions import Fraction
for line in sys.stdin:
    head, xs, ys, ok = line.split('|')
    kind, usesx, order = map(int, head.split())
    xs = [float(t) for t in xs.split()]
    ys = [float(t) for t in ys.split()]
    ok = [int(t) for t in ok.split()]
    X = [x for x, v in zip(xs, ok) if v]
    Y = [y for y, v in zip(ys, ok) if v]
    xmin, xmax = min(X), max(X)
    if kind == 2:
        a, b = statistics.linear_regression(X, Y)
        f = lambda x: a * x + b
    elif kind == 3:
        a, b = statistics.linear_regression([math.log(x) for x in X], Y)
        f = lambda x: a * math.log(x) + b
    elif kind == 5:
        p, c = statistics.linear_regression([math.log(x) for x in X], [math.log(y) for y in Y])
        f = lambda x: math.exp(c) * x ** p
    elif kind == 6:
        r, c = statistics.linear_regression(X, [math.log(y) for y in Y])
        f = lambda x: math.exp(c) * math.exp(r * x)
    else:
        n = order + 1
        A = [[Fraction(0)] * n for _ in range(n)]
        v = [Fraction(0)] * n
        for x, y in zip(X, Y):
            x, y = Fraction(x), Fraction(y)
            for i in range(n):
                v[i] += y * x ** i
                for j in range(n):
                    A[i][j] += x ** (i + j)
        for col in range(n):
            piv = next(r for r in range(col, n) if A[r][col] != 0)
            A[col], A[piv] = A[piv], A[col]
            v[col], v[piv] = v[piv], v[col]
            for r in range(n):
                if r != col and A[r][col] != 0:
                    k = A[r][col] / A[col][col]
                    A[r] = [a - k * b for a, b in zip(A[r], A[col])]
                    v[r] -= k * v[col]
        coef = [v[i] / A[i][i] for i in range(n)]
        f = lambda x: float(sum(c * Fraction(x) ** j for j, c in enumerate(coef)))
    if not usesx:
        at = xs
    elif kind == 2:
        at = [xmin, xmax]
    else:
        at = [k / 29.0 * (xmax - xmin) + xmin for k in range(30)]
    print(' '.join(repr(x) for x in at), '|', ' '.join(repr(f(x)) for x in at))
)PY";

struct FitCase {
    int32_t kind;
    // Degree of the polynomial; the other kinds carry 0 here.
    int32_t order;
    std::vector<double> ys;
    std::vector<double> xs; // empty: categories
    // Widest for the polynomials: a fit of degree 4 sums x up to its eighth power, which costs
    // digits.
    double tolerance;
};

} // namespace

TEST(FCTrendStyle, FitsMatchAnIndependentComputation)
{
    // The gap in fourth place does not shift later points: 10.1 still belongs to x = 5. A value is
    // expected at x = 4 too, since the curve runs over all categories.
    const std::vector<double> categoryY = {2.1, 3.9, 6.2, kMissing, 10.1, 11.8, 14.2, 15.5};
    const std::vector<double> growY = {1.1, 2.3, 3.2, 6.5, 8.8, 15.1, kMissing, 30.5};
    const std::vector<double> xyX = {0.5, 1.2, 2.0, 3.3, 4.1, 5.6, 6.0, kMissing};
    // The seventh point has no y and the eighth no x, so neither counts. The largest valid x is
    // then 5.6, not 6.0, and that is where the XY curves must end.
    const std::vector<double> xyY = {1.4, 2.9, 4.1, 6.8, 9.9, 14.7, kMissing, 5.0};
    const FitCase cases[] = {
        {kFCTrendLinear, 0, categoryY, {}, 1e-12},
        {kFCTrendLinear, 0, xyY, xyX, 1e-12},
        {kFCTrendLogarithmic, 0, categoryY, {}, 1e-11},
        {kFCTrendLogarithmic, 0, xyY, xyX, 1e-11},
        {kFCTrendPower, 0, growY, {}, 1e-11},
        {kFCTrendPower, 0, xyY, xyX, 1e-11},
        {kFCTrendExponential, 0, growY, {}, 1e-11},
        {kFCTrendExponential, 0, xyY, xyX, 1e-11},
        {kFCTrendPolynomial, 2, categoryY, {}, 1e-9},
        {kFCTrendPolynomial, 3, growY, {}, 1e-9},
        {kFCTrendPolynomial, 4, xyY, {0.5, 1.2, 2.0, 3.3, 4.1, 5.6, 6.0, 7.1}, 1e-8},
    };
    std::string input;
    std::vector<std::vector<double>> gotX, gotY;
    for (FitCase const& c : cases) {
        Chart chart(c.ys, c.xs, c.kind);
        chart.trend->order = c.order;
        bool usesX = false;
        FCDataSeries* series = chart.trend->buildSeries(&chart.data, &usesX);
        ASSERT_NE(series, nullptr) << c.kind;
        EXPECT_EQ(usesX, !c.xs.empty());
        gotX.push_back(valuesOf(series->x));
        gotY.push_back(valuesOf(series->y));
        // The values were copied out above, so the series can go before the results are compared.
        delete series;

        std::vector<double> xs, ys, ok;
        for (size_t i = 0; i < c.ys.size(); ++i) {
            // Categories count from 1, which keeps the logarithm of the first one defined.
            double x = c.xs.empty() ? double(i + 1) : c.xs[i];
            bool valid = !std::isnan(x) && !std::isnan(c.ys[i]);
            // Zeros only keep the columns aligned; the script drops these points by the flags in
            // ok before it fits.
            xs.push_back(std::isnan(x) ? 0.0 : x);
            ys.push_back(std::isnan(c.ys[i]) ? 0.0 : c.ys[i]);
            ok.push_back(valid ? 1 : 0);
        }
        char head[64];
        // The script knows the kinds by the plain numbers 2, 3, 5 and 6 and takes any other for a
        // polynomial. If the constants are renumbered, the script has to follow.
        snprintf(head, sizeof head, "%d %d %d", c.kind, c.xs.empty() ? 0 : 1, c.order);
        std::string okText;
        for (double v : ok)
            okText += v != 0 ? " 1" : " 0";
        input += std::string(head) + " |" + numbers(xs) + " |" + numbers(ys) + " |" + okText + "\n";
    }
    std::string output;
    // One run of Python handles all cases, one line in and one line out, so output line k belongs
    // to case k.
    ASSERT_TRUE(zbRunPython(kFits, input, &output)) << output;
    std::istringstream lines(output);
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << k;
        size_t bar = line.find('|');
        std::vector<double> at = parseNumbers(line.substr(0, bar));
        std::vector<double> want = parseNumbers(line.substr(bar + 1));
        std::string what = "case " + std::to_string(k);
        if (cases[k].xs.empty()) {
            // Without X values the position of each y is its category, so the x set stays empty.
            EXPECT_TRUE(gotX[k].empty()) << what;
        } else {
            // Checks where the curve is sampled, apart from its heights: both ends for a line, 30
            // even steps from the smallest to the largest valid x for the other kinds.
            expectValues(gotX[k], at, 1e-15, what + " x");
        }
        expectValues(gotY[k], want, cases[k].tolerance, what + " y");
    }
}

TEST(FCTrendStyle, ExactFits)
{
    // A straight line through (1, 2), (2, 4), (3, 6).
    Chart line({2, 4, 6});
    // The second argument is optional; null means the caller does not ask whether X values were
    // used.
    FCDataSeries* s = line.trend->buildSeries(&line.data, nullptr);
    ASSERT_NE(s, nullptr);
    expectValues(valuesOf(s->y), {2, 4, 6}, 1e-15, "categories");
    EXPECT_EQ(s->x.values.count, 0);
    delete s;
    Chart xy({2, 4, 6}, {1, 2, 3});
    s = xy.trend->buildSeries(&xy.data, nullptr);
    ASSERT_NE(s, nullptr);
    // On an XY plot a straight line needs two points only, so three sources give (1, 2) and (3,
    // 6).
    expectValues(valuesOf(s->x), {1, 3}, 0, "x");
    expectValues(valuesOf(s->y), {2, 6}, 1e-15, "y");
    delete s;

    // The mean of 1, missing, 3 on every category; with X at both ends.
    Chart mean({1, kMissing, 3}, {}, kFCTrendMean);
    s = mean.trend->buildSeries(&mean.data, nullptr);
    ASSERT_NE(s, nullptr);
    // (1 + 3) / 2 = 2. The missing value does not count in the divisor, yet its category gets the
    // mean as well.
    expectValues(valuesOf(s->y), {2, 2, 2}, 0, "mean");
    delete s;
    // The 5 has no x and is left out: the mean is (1 + 3) / 2 = 2, where all three would give 3.
    // The ends come out in rising order although the source starts at 4.
    Chart meanXY({1, 5, 3}, {4, kMissing, -2}, kFCTrendMean);
    s = meanXY.trend->buildSeries(&meanXY.data, nullptr);
    ASSERT_NE(s, nullptr);
    expectValues(valuesOf(s->x), {-2, 4}, 0, "mean x");
    expectValues(valuesOf(s->y), {2, 2}, 0, "mean y");
    delete s;

    // A quadratic through three points is found exactly even when a cubic
    // is asked for.
    Chart quad({1, 4, 9}, {}, kFCTrendPolynomial);
    // A cubic has four coefficients and three points cannot fix them, so the degree has to come
    // down to 2, which gives x squared exactly.
    quad.trend->order = 3;
    s = quad.trend->buildSeries(&quad.data, nullptr);
    ASSERT_NE(s, nullptr);
    expectValues(valuesOf(s->y), {1, 4, 9}, 1e-12, "quadratic");
    // Building also changes the trend's own series style: a curved polynomial is joined smoothly.
    EXPECT_EQ(quad.trend->seriesStyle.lineKind, kFCLineSmooth);
    delete s;
}

TEST(FCTrendStyle, SampledCurvesSpanTheValidPoints)
{
    // The x values are out of order and the largest, 50, belongs to a missing value. The curve
    // must therefore run from 2 to 9.
    Chart chart({1, 3, 2, 5, kMissing}, {2, 9, 4, 7, 50}, kFCTrendLogarithmic);
    bool usesX = false;
    FCDataSeries* s = chart.trend->buildSeries(&chart.data, &usesX);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(usesX);
    ASSERT_EQ(s->x.values.count, kFCTrendSamples);
    ASSERT_EQ(s->y.values.count, kFCTrendSamples);
    EXPECT_EQ(s->x.values.data[0].value, 2.0);
    EXPECT_EQ(s->x.values.data[kFCTrendSamples - 1].value, 9.0);
    // Compared without tolerance, so the step has to be worked out in this same order: k / 29
    // times the width 7, plus the start 2.
    EXPECT_EQ(s->x.values.data[1].value, 1 / 29.0 * 7.0 + 2.0);
    // The statistics of the new series are set.
    EXPECT_EQ(s->y.count, kFCTrendSamples);
    EXPECT_EQ(s->x.min, 2.0);
    delete s;
}

TEST(FCTrendStyle, DomainsAndDegenerateInputsMakeNoCurve)
{
    struct Case {
        int32_t kind;
        std::vector<double> ys;
        std::vector<double> xs;
        int32_t parameter; // order or period
        bool made;
    };
    // Neighbouring rows mostly differ in one thing. An x of 0 rules out a logarithm only when its
    // point is valid, so the first row fails and the second succeeds. With three values, a moving
    // average accepts period 2 but refuses 1 and 3. Kinds 0 and 8 lie outside the known range.
    const Case cases[] = {
        {kFCTrendLogarithmic, {1, 2, 3}, {0, 1, 2}, 0, false},         // a valid x of 0
        {kFCTrendLogarithmic, {kMissing, 2, 3}, {0, 1, 2}, 0, true},   // x 0 of a missing value
        {kFCTrendLogarithmic, {1, 2, 3}, {kMissing, 1, 2}, 0, true},   // x missing: x 0, not valid
        {kFCTrendPower, {1, -2, 3}, {}, 0, false},                     // a y below 0
        {kFCTrendPower, {1, 2, 3}, {-1, 1, 2}, 0, false},              // an x below 0
        {kFCTrendExponential, {1, 0, 3}, {}, 0, false},                // a y of 0
        {kFCTrendExponential, {1, 2, 3}, {-1, 1, 2}, 0, true},         // x may be negative
        {kFCTrendLinear, {1, kMissing, kMissing}, {}, 0, false},       // one valid point
        {kFCTrendLinear, {1, 2, 3}, {5, 5, 5}, 0, false},              // zero determinant
        {kFCTrendLinear, {kMissing, kMissing}, {}, 0, false},          // no present value
        {kFCTrendPolynomial, {1, 2, 4}, {}, 2, true},
        {kFCTrendPolynomial, {1, 2, 4}, {3, 3, 7}, 3, true},          // two x: the line
        {kFCTrendPolynomial, {1, 2, 4}, {3, 3, 3}, 2, false},         // one x
        {kFCTrendPolynomial, {1, 2, 4}, {}, 0, false},                // degree 0
        {kFCTrendPolynomial, {1, 2, 4}, {}, -3, false},
        {kFCTrendMovingAverage, {1, 2, 3}, {}, 3, false},              // period = count
        {kFCTrendMovingAverage, {1, 2, 3}, {}, 1, false},
        {kFCTrendMovingAverage, {1, 2, 3}, {}, 2, true},
        {8, {1, 2, 3}, {}, 2, false},
        {0, {1, 2, 3}, {}, 2, false},
    };
    for (Case const& c : cases) {
        Chart chart(c.ys, c.xs, c.kind);
        // One number fills both fields, so a polynomial row reads it as its order and a moving
        // average row as its period.
        chart.trend->order = c.parameter;
        chart.trend->period = c.parameter;
        FCDataSeries* s = chart.trend->buildSeries(&chart.data, nullptr);
        EXPECT_EQ(s != nullptr, c.made) << c.kind << " " << c.parameter;
        // The x values 3, 3, 7 hold only two distinct positions, which support degree 1 at most.
        // The result must then have the two points of a line, not 30 samples.
        if (s && c.kind == kFCTrendPolynomial && c.parameter == 3) {
            // Reduced to a line: its two ends.
            EXPECT_EQ(s->x.values.count, 2);
        }
        // Null for the cases without a curve, which delete accepts.
        delete s;
    }
}

TEST(FCTrendStyle, MovingAverage)
{
    Chart chart({1, 2, 6, kMissing, 10}, {}, kFCTrendMovingAverage);
    chart.trend->period = 3;
    FCDataSeries* s = chart.trend->buildSeries(&chart.data, nullptr);
    ASSERT_NE(s, nullptr);
    // The first two places have no full window of three. Then (1 + 2 + 6) / 3 = 3, and past the
    // gap (2 + 6) / 2 = 4 and (6 + 10) / 2 = 8: the sum is divided by the values present, not by
    // the period.
    expectValues(valuesOf(s->y), {kMissing, kMissing, 3, 4, 8}, 0, "categories");
    EXPECT_EQ(chart.trend->seriesStyle.lineKind, kFCLineStraight);
    EXPECT_EQ(chart.trend->seriesStyle.markerMode, kFCShowFirstLast);
    delete s;

    // With X values; a window without present values and a point without
    // its own X give missing values.
    Chart xy({1, 3, kMissing, kMissing, 8, 2}, {1, 2, 3, 4, kMissing, 6}, kFCTrendMovingAverage);
    xy.trend->period = 2;
    s = xy.trend->buildSeries(&xy.data, nullptr);
    ASSERT_NE(s, nullptr);
    // Windows of two: (1 + 3) / 2 = 2, then 3 alone, then nothing, 8 alone, and (8 + 2) / 2 = 5.
    // The 8 enters the averages although its own x is missing.
    expectValues(valuesOf(s->y), {kMissing, 2, 3, kMissing, 8, 5}, 0, "y");
    // Each x is that of the window's last point, not an average. It is missing where the average
    // is missing, as in fourth place, and also where the point has no x.
    expectValues(valuesOf(s->x), {kMissing, 2, 3, kMissing, kMissing, 6}, 0, "x");
    delete s;
}

TEST(FCTrendStyle, NoSeriesWithoutASource)
{
    Chart chart({1, 2, 3});
    // The data holds one series, so 1 is the first index past the end.
    chart.trend->seriesIndex = 1;
    EXPECT_EQ(chart.trend->buildSeries(&chart.data, nullptr), nullptr);
    chart.trend->seriesIndex = -1;
    EXPECT_EQ(chart.trend->buildSeries(&chart.data, nullptr), nullptr);
    chart.trend->seriesIndex = 0;
    // The series is still in the data, but no plot draws it, so there is nothing to say which kind
    // of curve to make.
    chart.style.plotStyles.data[0]->seriesIndices.clear();
    // Starts as true so that the check below proves the flag is written even when no series is
    // made.
    bool usesX = true;
    EXPECT_EQ(chart.trend->buildSeries(&chart.data, &usesX), nullptr);
    EXPECT_FALSE(usesX);
    // An XY source without present X values.
    Chart xy({1, 2, 3}, {kMissing, kMissing, kMissing});
    EXPECT_EQ(xy.trend->buildSeries(&xy.data, nullptr), nullptr);
}

TEST(FCTrendStyle, LegendTextsAndCaptions)
{
    struct Case {
        int32_t kind;
        const wchar_t* text;
    };
    const Case cases[] = {
        {kFCTrendMean, L"Mean (Sales)"},       {kFCTrendLinear, L"Linear (Sales)"},
        {kFCTrendLogarithmic, L"Log. (Sales)"}, {kFCTrendPolynomial, L"Poly. (Sales)"},
        {kFCTrendPower, L"Power (Sales)"},     {kFCTrendExponential, L"Expon. (Sales)"},
        {kFCTrendMovingAverage, L"Mov.Avg/4 (Sales)"}, {9, L" (Sales)"},
    };
    for (Case const& c : cases) {
        Chart chart({1, 2, 3, 4, 5}, {}, c.kind);
        // Only the moving average shows its period in the text. An unknown kind, 9 here, leaves
        // the part before the bracket empty.
        chart.trend->period = 4;
        EXPECT_EQ(chart.trend->getLegendText(&chart.data), ZBStringW(c.text));
    }
    Chart chart({1, 2, 3});
    FCDataSeries* s = chart.trend->buildSeries(&chart.data, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->caption, ZBStringW(L"Linear (Sales)"));
    delete s;
    // With the automatic name off, the caption is the trend's own name, without the source caption
    // in brackets.
    chart.trend->autoName = false;
    chart.trend->name = ZBStringW(L"Own");
    s = chart.trend->buildSeries(&chart.data, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->caption, ZBStringW(L"Own"));
    delete s;
    // A source the data does not hold has no caption.
    chart.trend->seriesIndex = 3;
    EXPECT_EQ(chart.trend->getLegendText(&chart.data), ZBStringW(L"Linear ()"));
}

TEST(FCTrendStyle, RecordAndCopies)
{
    FCTrendStyle t;
    EXPECT_TRUE(t.autoName);
    EXPECT_EQ(t.seriesIndex, -1);
    EXPECT_EQ(t.kind, kFCTrendLinear);
    EXPECT_EQ(t.order, 2);
    EXPECT_EQ(t.period, 2);
    t.autoName = false;
    t.name = ZBStringW(L"Fit");
    t.seriesIndex = 4;
    t.kind = kFCTrendPower;
    t.order = 5;
    t.period = 6;
    // The label settings are moved away from what is expected after reading, so that the reset
    // further down can be seen.
    t.seriesStyle.labelMode = kFCShowLast;
    t.seriesStyle.defaultLabelStyle.contents = 0x04;
    t.seriesStyle.lineStyle.width = 31;
    RecordBytes r = recordOf(t);
    // Starts with the version, 1, and the series index set above, 4. The zero is autoName, which
    // takes a single byte, so the fields after it are not aligned to four.
    EXPECT_EQ(RecordBytes(r.begin(), r.begin() + 9), cat({le32(1), le32(4), RecordBytes{0}}));

    FCTrendStyle back;
    int used = 0;
    ASSERT_EQ(readRecord(back, r, &used), kZBOSOk);
    EXPECT_EQ(used, int(r.size()));
    EXPECT_FALSE(back.autoName);
    EXPECT_EQ(back.name, ZBStringW(L"Fit"));
    EXPECT_EQ(back.seriesIndex, 4);
    EXPECT_EQ(back.kind, kFCTrendPower);
    EXPECT_EQ(back.order, 5);
    EXPECT_EQ(back.period, 6);
    EXPECT_EQ(back.seriesStyle.lineStyle.width, 31);
    // Trend series show no value labels.
    EXPECT_EQ(back.seriesStyle.labelMode, kFCShowEveryNth);
    EXPECT_EQ(back.seriesStyle.defaultLabelStyle.contents, 0);

    FCPlotAreaStyle owner;
    FCTrendStyle copy(&owner);
    copy = t;
    // Assignment copies the settings but leaves the owner alone, in the trend and in its nested
    // series style. Taking over the null owner of t would cut the copy off from its plot area.
    EXPECT_EQ(copy.owner, &owner);
    EXPECT_EQ(copy.seriesStyle.owner, &owner);
    // Equal records show that every stored field was copied, without comparing them one by one.
    EXPECT_EQ(recordOf(copy), r);

    // Other versions: -1001, nothing read.
    for (uint32_t v : {0u, 2u}) {
        RecordBytes bad = r;
        RecordBytes word = le32(v);
        std::copy(word.begin(), word.end(), bad.begin());
        FCTrendStyle other;
        EXPECT_EQ(readRecord(other, bad, &used), kZBOSMalformed);
        EXPECT_EQ(used, 4);
        EXPECT_EQ(other.seriesIndex, -1);
    }
    // Cuts the record at each length from 0 up to one byte short; there is no point at which a
    // shorter record passes as complete.
    for (size_t n = 0; n < r.size(); ++n) {
        FCTrendStyle cut;
        EXPECT_NE(readRecord(cut, RecordBytes(r.begin(), r.begin() + long(n))), kZBOSOk) << n;
    }
}

TEST(FCTrendFits, LeastSquaresLine)
{
    double x[] = {1, 2, 3, 4};
    double y[] = {3, 5, 7, 100};
    // The last point, (4, 100), is switched off. The others lie on y = 2x + 1; counting it would
    // raise the slope to 29.3.
    int32_t valid[] = {1, 1, 1, 0};
    double slope = -1, intercept = -1;
    EXPECT_EQ(fcLeastSquaresLine(x, y, valid, 4, &slope, &intercept), 1);
    EXPECT_DOUBLE_EQ(slope, 2.0);
    EXPECT_DOUBLE_EQ(intercept, 1.0);
    // A single point does not fix a slope, and neither does an empty set; both give 0.
    int32_t one[] = {0, 1, 0, 0};
    EXPECT_EQ(fcLeastSquaresLine(x, y, one, 4, &slope, &intercept), 0);
    EXPECT_EQ(fcLeastSquaresLine(x, y, valid, 0, &slope, &intercept), 0);
    // With three valid x of 2 the determinant is 3 * 12 - 6 * 6 = 0, so the line would be
    // vertical.
    double same[] = {2, 2, 2, 2};
    EXPECT_EQ(fcLeastSquaresLine(same, y, valid, 4, &slope, &intercept), 0);
}

TEST(FCTrendFits, GaussJordanSolvesAndRefusesSingularSystems)
{
    // 2a + b = 5, a + 3b = 10 (and a row exchange is needed for c).
    NRMatrix a;
    NRVector b;
    ASSERT_TRUE(a.init(3, 3));
    ASSERT_TRUE(b.init(3));
    // The first column is zero except in row 3, so elimination cannot start without an exchange.
    // Row 3 says 4c = 8, giving c = 2 as the first unknown; the other rows give a = 1 and b = 3.
    double rows[3][3] = {{0, 2, 1}, {0, 1, 3}, {4, 0, 0}};
    double rhs[3] = {5, 10, 8};
    // Matrix and vector count from 1, the plain arrays from 0.
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j)
            a(i, j) = rows[i - 1][j - 1];
        b(i) = rhs[i - 1];
    }
    // Both arguments are overwritten: b becomes the solution and a the inverse. The originals stay
    // available in rows and rhs.
    ASSERT_EQ(fcGaussJordan(a, b), 1);
    EXPECT_NEAR(b(1), 2.0, 1e-15);
    EXPECT_NEAR(b(2), 1.0, 1e-15);
    EXPECT_NEAR(b(3), 3.0, 1e-15);
    // a now holds the inverse: its first row times the columns.
    EXPECT_NEAR(a(3, 1) * rows[0][0] + a(3, 2) * rows[1][0] + a(3, 3) * rows[2][0], 0.0, 1e-15);

    NRMatrix s;
    NRVector v;
    ASSERT_TRUE(s.init(2, 2));
    ASSERT_TRUE(v.init(2));
    // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0 and no unique
    // solution exists.
    s(1, 1) = 1;
    s(1, 2) = 2;
    s(2, 1) = 2;
    s(2, 2) = 4;
    EXPECT_EQ(fcGaussJordan(s, v), 0);
    NRMatrix n;
    NRVector w;
    ASSERT_TRUE(n.init(2, 2));
    ASSERT_TRUE(w.init(2));
    // NaN compares false with every number, so a matrix full of it offers no usable pivot and has
    // to be refused like a singular one.
    n(1, 1) = n(1, 2) = n(2, 1) = n(2, 2) = NAN;
    EXPECT_EQ(fcGaussJordan(n, w), 0);
    // Sizes beyond the block limit are refused before anything is made.
    NRMatrix huge;
    // 70000 * 70000 is 4.9 billion elements, more than 32 bits can count. A wrapped product would
    // look like a much smaller matrix, so the sizes have to be checked first.
    EXPECT_FALSE(huge.init(70000, 70000));
    EXPECT_EQ(huge.rows, 0);
}
