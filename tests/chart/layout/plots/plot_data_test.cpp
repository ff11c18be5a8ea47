#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chart/layout/plots/test_plot.h"
#include "chart/layout/v_axis.h"
#include "chart/layout/h_axis.h"
#include "chart/styles/axis_style.h"

namespace {

struct BaseTop {
    double base;
    double top;
};

// (base, top) of value j of every series.
std::vector<BaseTop> column(PlotChart& chart, int j)
{
    std::vector<BaseTop> out;
    for (int s = 0; s < chart.data.series.count; ++s) {
        FCDataValues::Value const& v = chart.series(s).y.values.data[j];
        out.push_back({v.aux, v.curValue});
    }
    return out;
}

// A vertical value axis of the chart, logarithmic or not.
struct ValueAxis {
    FCVAxis axis{true};
    ValueAxis(PlotChart& chart, bool logarithmic)
    {
        axis.style = &chart.area.vAxis1Style;
        axis.style->logarithmic = logarithmic;
        chart.plot.vAxis = &axis;
        chart.plot.valueAxis = &axis;
    }
};

} // namespace

TEST(FCPlotPrepareData, StacksBySign)
{
    // Columns keep values below 0 in their own stack; lines and areas run
    // one signed sum.
    struct Case {
        int32_t type;
        std::vector<BaseTop> expected;
    } const cases[] = {
        {kFCPlotColumn, {{0, 2}, {0, -3}, {2, 6}}},
        {kFCPlotBar, {{0, 2}, {0, -3}, {2, 6}}},
        {kFCPlotLine, {{0, 2}, {2, -1}, {-1, 3}}},
        {kFCPlotArea, {{0, 2}, {2, -1}, {-1, 3}}},
    };
    for (Case const& c : cases) {
        PlotChart chart(c.type, {{2}, {-3}, {4}});
        chart.setStacked(true, false);
        chart.plot.prepareData(&chart.data);
        std::vector<BaseTop> got = column(chart, 0);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t s = 0; s < got.size(); ++s) {
            EXPECT_EQ(got[s].base, c.expected[s].base) << "type " << c.type << " series " << s;
            EXPECT_EQ(got[s].top, c.expected[s].top) << "type " << c.type << " series " << s;
        }
        // The statistics describe the stacked tops.
        EXPECT_EQ(chart.series(2).y.max, c.expected[2].top);
    }
}

TEST(FCPlotPrepareData, MissingValuesStandOnThePositiveSum)
{
    PlotChart chart(kFCPlotColumn, {{2, 1}, {kMissing, 5}, {-4, 1}});
    chart.setStacked(true, false);
    chart.plot.prepareData(&chart.data);
    FCDataValues::Value const& gap = chart.series(1).y.values.data[0];
    EXPECT_TRUE(gap.curMissing);
    EXPECT_EQ(gap.aux, 2);
    EXPECT_EQ(chart.series(2).y.values.data[0].aux, 0); // the negative stack
    EXPECT_EQ(chart.series(2).y.values.data[1].aux, 6);
    EXPECT_EQ(chart.series(2).y.values.data[1].curValue, 7);
}

TEST(FCPlotPrepareData, PercentStacking)
{
    // 1 and 3: tops 25 and 100 over bases 0 and 25; a position of zeros and
    // gaps becomes missing in every series.
    PlotChart chart(kFCPlotColumn, {{1, 0, 2}, {3, kMissing, -2}});
    chart.setStacked(true, true);
    chart.plot.prepareData(&chart.data);
    std::vector<BaseTop> first = column(chart, 0);
    EXPECT_EQ(first[0].base, 0);
    EXPECT_EQ(first[0].top, 25);
    EXPECT_EQ(first[1].base, 25);
    EXPECT_EQ(first[1].top, 100);
    for (int s = 0; s < 2; ++s) {
        FCDataValues::Value const& v = chart.series(s).y.values.data[1];
        EXPECT_TRUE(v.curMissing) << s;
        EXPECT_EQ(v.curValue, 0) << s;
        EXPECT_EQ(v.aux, 0) << s;
    }
    // 2 and -2 in separate stacks: +50 % and -50 %.
    EXPECT_EQ(chart.series(0).y.values.data[2].curValue, 50);
    EXPECT_EQ(chart.series(1).y.values.data[2].curValue, -50);

    // A line stacks 2, -3, 5 as one sum; its total is the sum of the
    // magnitudes, 10.
    PlotChart line(kFCPlotLine, {{2}, {-3}, {5}});
    line.setStacked(true, true);
    line.plot.prepareData(&line.data);
    std::vector<BaseTop> got = column(line, 0);
    EXPECT_EQ(got[0].top, 20);
    EXPECT_EQ(got[1].base, 20);
    EXPECT_EQ(got[1].top, -10);
    EXPECT_EQ(got[2].base, -10);
    EXPECT_EQ(got[2].top, 40);
}

TEST(FCPlotPrepareData, LogarithmicValues)
{
    PlotChart chart(kFCPlotColumn, {{1000, 0.1, 0, -5, kMissing}});
    ValueAxis axis(chart, true);
    chart.plot.prepareData(&chart.data);
    FCDataValues const& y = chart.series(0).y;
    // The layout's logarithm: ln x / ln 10, which falls just below the
    // exact powers (Python: math.log(1000) / 2.302585092994046).
    EXPECT_EQ(y.values.data[0].curValue, 2.9999999999999996);
    EXPECT_EQ(y.values.data[1].curValue, -0.9999999999999998);
    EXPECT_TRUE(y.values.data[2].curMissing);
    EXPECT_TRUE(y.values.data[3].curMissing);
    EXPECT_EQ(y.count, 2);
    EXPECT_EQ(y.max, 2.9999999999999996);
    // The values as set stay.
    EXPECT_EQ(y.values.data[3].value, -5);
    EXPECT_FALSE(y.values.data[3].missing);
}

TEST(FCPlotPrepareData, LogarithmicStacks)
{
    // Stacked: the bounds as logarithms, 0 for bounds at or below 0.
    PlotChart chart(kFCPlotColumn, {{10}, {90}});
    ValueAxis axis(chart, true);
    chart.setStacked(true, false);
    chart.plot.prepareData(&chart.data);
    std::vector<BaseTop> got = column(chart, 0);
    EXPECT_EQ(got[0].base, 0);
    EXPECT_EQ(got[0].top, std::log(10.0) / 2.302585092994046);
    EXPECT_EQ(got[1].base, std::log(10.0) / 2.302585092994046);
    EXPECT_EQ(got[1].top, std::log(100.0) / 2.302585092994046);

    // To 100 %: 1 and 999 give 0.1 % and 100 %; the lowest segment starts
    // a decade below the smallest base (trunc(-0.99...) - 1 = -1).
    PlotChart percent(kFCPlotColumn, {{1, 50}, {999, 50}});
    ValueAxis percentAxis(percent, true);
    percent.setStacked(true, true);
    percent.plot.prepareData(&percent.data);
    std::vector<BaseTop> first = column(percent, 0);
    EXPECT_EQ(first[0].base, -1);
    EXPECT_EQ(first[0].top, -0.9999999999999998);
    EXPECT_EQ(first[1].base, -0.9999999999999998);
    EXPECT_EQ(first[1].top, 2);
    std::vector<BaseTop> second = column(percent, 1);
    EXPECT_EQ(second[0].base, -1);
}

TEST(FCPlotPrepareData, PreparingTwiceGivesTheSameResult)
{
    // A stacked build leaves bases behind; the next preparation starts
    // from 0 again, so an unstacked build does not draw a gap at the old
    // stacked base.
    PlotChart chart(kFCPlotArea, {{3, 4}, {kMissing, 2}});
    chart.setStacked(true, false);
    chart.plot.prepareData(&chart.data);
    EXPECT_EQ(chart.series(1).y.values.data[0].aux, 3);
    chart.setStacked(false, false);
    chart.plot.prepareData(&chart.data);
    EXPECT_EQ(chart.series(1).y.values.data[0].aux, 0);
    EXPECT_EQ(chart.series(0).y.values.data[1].curValue, 4);

    chart.setStacked(true, true);
    chart.plot.prepareData(&chart.data);
    std::vector<double> once;
    for (int s = 0; s < 2; ++s)
        for (int j = 0; j < 2; ++j) {
            FCDataValues::Value const& v = chart.series(s).y.values.data[j];
            once.insert(once.end(), {v.aux, v.curValue, double(v.curMissing), double(v.isMin), double(v.isMax)});
        }
    chart.plot.prepareData(&chart.data);
    std::vector<double> twice;
    for (int s = 0; s < 2; ++s)
        for (int j = 0; j < 2; ++j) {
            FCDataValues::Value const& v = chart.series(s).y.values.data[j];
            twice.insert(twice.end(), {v.aux, v.curValue, double(v.curMissing), double(v.isMin), double(v.isMax)});
        }
    EXPECT_EQ(once, twice);
}

TEST(FCPlotPrepareData, AreaGapsOnAnAxisAwayFromZero)
{
    struct Case {
        double minimum;
        double maximum;
        bool crossAtMaximum;
        double base;
    } const cases[] = {
        {10, 50, false, 10}, {10, 50, true, 50}, {-50, -10, false, -50}, {-10, 10, false, 0},
    };
    for (Case const& c : cases) {
        PlotChart chart(kFCPlotArea, {{20, kMissing, 30}});
        ValueAxis axis(chart, false);
        axis.axis.style->minimum = c.minimum;
        axis.axis.style->maximum = c.maximum;
        axis.axis.style->crossAtMaximum = c.crossAtMaximum;
        chart.plot.prepareData(&chart.data);
        EXPECT_EQ(chart.series(0).y.values.data[1].aux, c.base) << c.minimum << ".." << c.maximum;
    }
}

TEST(FCPlotPrepareData, ExtremeMarks)
{
    PlotChart chart(kFCPlotLine, {{3, 1, 7, 1, kMissing, 7}});
    chart.plot.prepareData(&chart.data);
    std::string marks;
    for (FCDataValues::Value const& v : std::vector<FCDataValues::Value>(
             chart.series(0).y.values.data, chart.series(0).y.values.data + 6))
        marks += v.isMin ? "m" : v.isMax ? "M" : ".";
    EXPECT_EQ(marks, ".mMm.M");
}

TEST(FCPlotPrepareData, ErrorBarsWidenTheRange)
{
    struct Case {
        int32_t display;
        int32_t kind;
        bool lineShown;
        double min;
        double max;
    } const cases[] = {
        {kFCErrBarBoth, kFCErrBarFixed, true, -1, 7},
        {kFCErrBarPlus, kFCErrBarFixed, true, 1, 7},   // only the high end
        {kFCErrBarMinus, kFCErrBarFixed, true, -1, 5}, // only the low end
        {kFCErrBarNone, kFCErrBarFixed, true, 1, 5},
        {kFCErrBarBoth, kFCErrBarFixed, false, 1, 5},  // a hidden line measures nothing
        {kFCErrBarBoth, kFCErrBarFraction, true, 0.95, 5.25},
    };
    for (Case const& c : cases) {
        PlotChart chart(kFCPlotColumn, {{1, 3, 5}});
        FCErrBarStyle& bar = chart.seriesStyle(0).valueErrorBars;
        bar.display = c.display;
        bar.kind = c.kind;
        bar.fixedAmount = 2;
        if (!c.lineShown)
            bar.line.line.kind = 0;
        chart.plot.prepareData(&chart.data);
        EXPECT_DOUBLE_EQ(chart.series(0).y.min, c.min) << c.display << " " << c.kind;
        EXPECT_DOUBLE_EQ(chart.series(0).y.max, c.max) << c.display << " " << c.kind;
    }

    // Deviation bars centre on the mean: 3 +- 2 (the sample deviation).
    PlotChart deviation(kFCPlotColumn, {{1, 3, 5}});
    FCErrBarStyle& bar = deviation.seriesStyle(0).valueErrorBars;
    bar.display = kFCErrBarBoth;
    bar.kind = kFCErrBarDeviation;
    bar.factor = 2;
    deviation.plot.prepareData(&deviation.data);
    EXPECT_DOUBLE_EQ(deviation.series(0).y.deviation, 2);
    EXPECT_DOUBLE_EQ(deviation.series(0).y.min, -1);
    EXPECT_DOUBLE_EQ(deviation.series(0).y.max, 7);
}

TEST(FCPlotPrepareData, ErrorBarsOnALogarithmicAxis)
{
    // The bar ends come in value units and are compared as logarithms with
    // the list's logarithmic range: 10 .. 1000 with bars of 5 reach from
    // log 5 to log 1005.
    PlotChart chart(kFCPlotColumn, {{10, 100, 1000}});
    ValueAxis axis(chart, true);
    FCErrBarStyle& bar = chart.seriesStyle(0).valueErrorBars;
    bar.display = kFCErrBarBoth;
    bar.fixedAmount = 5;
    chart.plot.prepareData(&chart.data);
    EXPECT_EQ(chart.series(0).y.min, std::log(5.0) / 2.302585092994046);
    EXPECT_EQ(chart.series(0).y.max, std::log(1005.0) / 2.302585092994046);

    // A bar end at or below 0 counts as 0 (the value 1).
    PlotChart small(kFCPlotColumn, {{1, 2}});
    ValueAxis smallAxis(small, true);
    FCErrBarStyle& down = small.seriesStyle(0).valueErrorBars;
    down.display = kFCErrBarMinus;
    down.fixedAmount = 10;
    small.plot.prepareData(&small.data);
    EXPECT_EQ(small.series(0).y.min, 0);
    EXPECT_EQ(small.series(0).y.max, std::log(2.0) / 2.302585092994046);
}

TEST(FCPlotPrepareData, ALaterPlotKeepsTheExtentsOfAnEarlierOne)
{
    // Two plots over one chart data: preparing the second must not undo the
    // error-bar extent the first gave its own series.
    PlotChart chart(kFCPlotColumn, {{1, 3, 5}});
    FCErrBarStyle& bar = chart.seriesStyle(0).valueErrorBars;
    bar.display = kFCErrBarBoth;
    bar.fixedAmount = 2;
    FCPlotStyle* lineStyle = fcCreatePlotStyle(&chart.area, kFCPlotLine);
    chart.area.plotStyles.append(lineStyle);
    FCDataSeries* other = chart.data.newSeries();
    fillValues(other->y, {4, 4});
    lineStyle->addSeries(other->index);
    chart.area.ensureSeriesStyles(2);
    TestPlot line(nullptr, lineStyle);

    chart.plot.prepareData(&chart.data);
    line.prepareData(&chart.data);
    EXPECT_EQ(chart.series(0).y.min, -1);
    EXPECT_EQ(chart.series(0).y.max, 7);
}

TEST(FCPlotPrepareData, SeriesWithoutStylesOrData)
{
    // A listed series that does not exist and one without a series style
    // are passed over; the plot still prepares the rest.
    PlotChart chart(kFCPlotColumn, {{1, 2}});
    chart.plotStyle->addSeries(7);
    FCDataSeries* unstyled = chart.data.newSeries();
    fillValues(unstyled->y, {5, 6});
    chart.plotStyle->addSeries(unstyled->index);
    chart.setStacked(true, false);
    chart.plot.prepareData(&chart.data);
    EXPECT_EQ(chart.series(1).y.values.data[0].curValue, 6);
    EXPECT_EQ(chart.plot.getSeriesStyle(1), nullptr);
    EXPECT_EQ(chart.plot.getSeriesStyle(-1), nullptr);
    EXPECT_NE(chart.plot.getSeriesStyle(0), nullptr);
}

namespace {

// A bubble chart of one series with X 0 .. 10, Y 5 and the Z values.
struct BubbleChart : PlotChart {
    explicit BubbleChart(std::vector<double> const& zs) : PlotChart(kFCPlotBubble)
    {
        std::vector<double> ys(zs.size(), 5.0);
        std::vector<double> xs;
        for (size_t i = 0; i < zs.size(); ++i)
            xs.push_back(zs.size() > 1 ? 10.0 * double(i) / double(zs.size() - 1) : 0.0);
        int s = addSeries(ys);
        fillValues(series(s).x, xs);
        fillValues(series(s).z, zs);
    }
};

} // namespace

TEST(FCPlotPrepareData, BubbleSizes)
{
    // The largest bubble by area is sqrt(0.11) / pi of the X range
    // (Python: math.sqrt(0.11) / math.pi = 0.10557144595323659).
    BubbleChart area({1, 2, 4});
    area.plot.prepareData(&area.data);
    FCDataValues const& z = area.series(0).z;
    EXPECT_NEAR(z.values.data[2].curValue / 10.0, 0.105571, 1e-6);
    EXPECT_DOUBLE_EQ(z.values.data[2].curValue / 10.0, 0.10557144595323659);
    // r = c x m x factor with c = 10 x 0.11 / 4: 0.275 for the bubble of 1
    // at x 0, 1.1 for the one of 4 at x 10.
    EXPECT_DOUBLE_EQ(area.series(0).x.min, -0.275);
    EXPECT_DOUBLE_EQ(area.series(0).x.max, 11.1);
    EXPECT_DOUBLE_EQ(area.series(0).y.min, 5 - 1.1);
    EXPECT_DOUBLE_EQ(area.series(0).y.max, 5 + 1.1);

    // Linear sizes: the largest is 0.11 of the range.
    BubbleChart linear({1, 2, 4});
    linear.seriesStyle(0).sizeIsArea = false;
    linear.plot.prepareData(&linear.data);
    EXPECT_DOUBLE_EQ(linear.series(0).z.values.data[2].curValue, 1.1);

    // A negative bubble shown by its magnitude is sized as the positive
    // one, by both formulas.
    for (bool sizeIsArea : {true, false}) {
        BubbleChart magnitude({4, -4});
        magnitude.seriesStyle(0).negativeAsMagnitude = true;
        magnitude.seriesStyle(0).sizeIsArea = sizeIsArea;
        magnitude.plot.prepareData(&magnitude.data);
        FCDataValues const& mz = magnitude.series(0).z;
        EXPECT_FALSE(std::isnan(mz.values.data[1].curValue)) << sizeIsArea;
        EXPECT_EQ(mz.values.data[1].curValue, mz.values.data[0].curValue) << sizeIsArea;
        EXPECT_GT(mz.values.data[1].curValue, 0) << sizeIsArea;
    }

    // Without the magnitude, bubbles at or below 0 are skipped; all of them
    // at 0 keep the ranges.
    BubbleChart zeros({0, 0});
    zeros.plot.prepareData(&zeros.data);
    EXPECT_EQ(zeros.series(0).x.min, 0);
    EXPECT_EQ(zeros.series(0).x.max, 10);
    EXPECT_EQ(zeros.series(0).y.min, 5);
    EXPECT_EQ(zeros.series(0).y.max, 5);
    EXPECT_EQ(zeros.series(0).z.values.data[0].curValue, 0);

    // A Z list shorter than the Y values counts as missing beyond its end.
    BubbleChart shortZ({2});
    fillValues(shortZ.series(0).y, {5, 6, 7});
    shortZ.plot.prepareData(&shortZ.data);
    EXPECT_EQ(shortZ.series(0).z.values.count, 1);
}

// The values a plot draws along its value axis: the values with their error
// bars, and the bases stacked segments start from.
TEST(FCPlotPrepareData, DrawnValueRange)
{
    struct Case {
        char const* name;
        int32_t type;
        bool stacked;
        bool percent;
        std::vector<std::vector<double>> ys;
        double lo;
        double hi;
    } const cases[] = {
        {"columns", kFCPlotColumn, false, false, {{4, -3, 9}, {2, 5, 1}}, -3, 9},
        {"lines, values of one sign", kFCPlotLine, false, false, {{-40, -20, -30}}, -40, -20},
        // Stacked segments start at the sums below them: the first at 0.
        {"stacked columns above 0", kFCPlotColumn, true, false, {{60, 70}, {20, 10}}, 0, 80},
        {"stacked bars by sign", kFCPlotBar, true, false, {{6, -2}, {-5, 3}}, -5, 6},
        {"stacked lines, one signed sum", kFCPlotLine, true, false, {{-2, -1}, {-3, -4}}, -5, 0},
        {"percent areas", kFCPlotArea, true, true, {{1, 3}, {1, 1}}, 0, 100},
        {"a gap and a value", kFCPlotColumn, false, false, {{kMissing, -7, kMissing}}, -7, -7},
    };
    for (Case const& c : cases) {
        PlotChart chart(c.type, c.ys);
        chart.setStacked(c.stacked, c.percent);
        chart.plot.prepareData(&chart.data);
        double lo = 1e9, hi = -1e9;
        ASSERT_TRUE(chart.plot.drawnValueRange(&chart.data, &lo, &hi)) << c.name;
        EXPECT_DOUBLE_EQ(lo, c.lo) << c.name;
        EXPECT_DOUBLE_EQ(hi, c.hi) << c.name;
    }

    // Error bars reach past the values: 1 - 2 .. 5 + 2.
    PlotChart bars(kFCPlotColumn, {{1, 3, 5}});
    FCErrBarStyle& bar = bars.seriesStyle(0).valueErrorBars;
    bar.display = kFCErrBarBoth;
    bar.kind = kFCErrBarFixed;
    bar.fixedAmount = 2;
    bars.plot.prepareData(&bars.data);
    double lo = 0, hi = 0;
    ASSERT_TRUE(bars.plot.drawnValueRange(&bars.data, &lo, &hi));
    EXPECT_DOUBLE_EQ(lo, -1);
    EXPECT_DOUBLE_EQ(hi, 7);

    // Nothing to draw: no range, the bounds untouched.
    PlotChart empty(kFCPlotColumn, {{kMissing, kMissing}});
    empty.plot.prepareData(&empty.data);
    lo = 11;
    hi = 12;
    EXPECT_FALSE(empty.plot.drawnValueRange(&empty.data, &lo, &hi));
    EXPECT_FALSE(empty.plot.drawnValueRange(nullptr, &lo, &hi));
    EXPECT_EQ(lo, 11);
    EXPECT_EQ(hi, 12);
}
