/*
 * Checks how a list of trends is edited, written to and read from a byte record, and turned into
 * extra chart series drawn by generated plots. The helpers build a plot-area style whose plots
 * refer to series by index, and data to match; a trend names its source by the same index.
 * Building appends the computed series to the data, adds generated plots, and lends each trend's
 * own series style to the style list. Removing the generated plots and trimming the data undoes
 * this, so both steps belong after each drawing.
 */
#include "chart/styles/trend_style_list.h"

#include <gtest/gtest.h>

#include <cstring>

#include "chart/document/chart_data.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/font_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/style_records.h"
#include "support/alloc_failure.h"

namespace {

// Gives the exact bit pattern of a float in record byte order, so a written time can be compared
// byte for byte without rounding.
RecordBytes floatBits(float v)
{
    uint32_t bits;
    memcpy(&bits, &v, sizeof bits);
    return le32(bits);
}

// The trend is allocated here and passes to the list once add accepts it; if add returns -1, the
// caller has to delete it.
FCTrendStyle* trendOn(FCPlotAreaStyle* owner, int series, int32_t kind = kFCTrendLinear)
{
    FCTrendStyle* trend = new FCTrendStyle(owner);
    trend->seriesIndex = series;
    trend->kind = kind;
    return trend;
}

// count series of n values 1 .. n, captioned S0, S1, ...
void fillData(FCData& data, int count, int n)
{
    for (int i = 0; i < count; ++i) {
        FCDataSeries* s = data.newSeries();
        s->caption.format(L"S%d", i);
        s->y.resize(n);
        s->x.resize(n);
        for (int k = 0; k < n; ++k) {
            // Series i rises by i + 1 per point: with n = 5, S0 holds 1 2 3 4 5 and S1 holds 1 3 5
            // 7 9. The x values start at 0, which makes a logarithmic fit impossible.
            s->y.values.data[k].setPresent(k * (i + 1) + 1.0, false);
            s->x.values.data[k].setPresent(k * 2.0, false);
        }
        s->updateStatistics();
    }
}

FCPlotStyle* addPlot(FCPlotAreaStyle& style, int32_t type, std::initializer_list<int> series)
{
    FCPlotStyle* plot = fcCreatePlotStyle(&style, type);
    for (int s : series)
        plot->addSeries(s);
    // The style's list holds the plot from here on; the returned pointer only lets a test adjust
    // it, for example to mark it stacked.
    style.plotStyles.append(plot);
    return plot;
}

} // namespace

TEST(FCTrendStyleList, DefaultsAndAnimationNames)
{
    FCTrendStyleList list;
    EXPECT_EQ(list.anim, 2);
    EXPECT_EQ(list.animStart, 1.0f);
    EXPECT_EQ(list.animEnd, 3.0f);
    EXPECT_EQ(list.overlap, 75);
    EXPECT_TRUE(list.hasAnim());
    list.setAnim(1);
    EXPECT_FALSE(list.hasAnim());
    EXPECT_EQ(list.getAnim(), 1);
    EXPECT_EQ(list.getLastAnimIndex(), 7);
    const wchar_t* names[] = {L"", L"None", L"Appear", L"Draw", L"Horizontal Scale", L"Vertical Scale",
                              L"From Bottom", L"From Top", L""};
    // Kinds 1 to 7 have names. 0 and 8 lie just outside and must give an empty name and no overlap
    // instead of reading past a table.
    for (int kind = 0; kind <= 8; ++kind) {
        EXPECT_EQ(list.getAnimName(kind), ZBStringW(names[kind])) << kind;
        bool overlaps = kind == 2 || (kind >= 4 && kind <= 7);
        EXPECT_EQ(list.animNeedsOverlap(kind), overlaps) << kind;
    }
}

TEST(FCTrendStyleList, AddRemoveAndFind)
{
    FCTrendStyleList list;
    EXPECT_EQ(list.add(nullptr), -1);
    EXPECT_EQ(list.trends.count, 0);
    EXPECT_EQ(list.add(trendOn(nullptr, 3)), 0);
    EXPECT_EQ(list.add(trendOn(nullptr, 5)), 1);
    EXPECT_EQ(list.add(trendOn(nullptr, 3, kFCTrendMean)), 2);
    EXPECT_EQ(list.findBySeries(3), list.trends.data[0]);
    EXPECT_EQ(list.findBySeries(4), nullptr);
    list.removeAt(0);
    // Positions outside the list are ignored. After the first removal the only trend left on
    // series 3 is the mean, so the search below finds that one.
    list.removeAt(7);
    list.removeAt(-1);
    ASSERT_EQ(list.trends.count, 2);
    EXPECT_EQ(list.findBySeries(3)->kind, kFCTrendMean);

    // A list that cannot grow refuses the trend, which stays the caller's.
    FCTrendStyleList full;
    // Eight trends use up the array, so the ninth add has to allocate. With room to spare it would
    // succeed even under the forced failure.
    for (int i = 0; i < 8; ++i)
        full.add(trendOn(nullptr, i));
    // Created before the failure guard starts, since its own allocation must succeed.
    FCTrendStyle* extra = trendOn(nullptr, 9);
    {
        ZBAllocFailure none(0);
        EXPECT_EQ(full.add(extra), -1);
    }
    EXPECT_EQ(full.trends.count, 8);
    delete extra;
    // Clearing gives the array back as well as the trends, hence the capacity of 0.
    full.clear();
    EXPECT_EQ(full.trends.count, 0);
    EXPECT_EQ(full.trends.capacity, 0);
}

TEST(FCTrendStyleList, RecordRoundTripsAndOrdersTheTimes)
{
    FCTrendStyleList list;
    list.anim = 5;
    list.animStart = 3.0f;
    list.animEnd = 1.0f;
    list.overlap = 20;
    list.add(trendOn(nullptr, 1, kFCTrendPower));
    list.add(trendOn(nullptr, 2, kFCTrendMovingAverage));
    RecordBytes r = recordOf(list);
    // The header is six 32-bit words: version, anim, start, end, overlap and trend count. The
    // times are written as they stand, 3 before 1; the exchange shows up only in the list read
    // back.
    EXPECT_EQ(RecordBytes(r.begin(), r.begin() + 24),
              cat({le32(1), le32(5), floatBits(3.0f), floatBits(1.0f), le32(20), le32(2)}));
    FCPlotAreaStyle owner;
    FCTrendStyleList back(&owner);
    // A trend already present shows that reading replaces the contents: the count afterwards is 2,
    // not 3.
    back.add(trendOn(&owner, 9));
    int used = 0;
    ASSERT_EQ(readRecord(back, r, &used), kZBOSOk);
    EXPECT_EQ(used, int(r.size()));
    EXPECT_EQ(back.anim, 5);
    EXPECT_EQ(back.animStart, 1.0f);
    EXPECT_EQ(back.animEnd, 3.0f);
    EXPECT_EQ(back.overlap, 20);
    ASSERT_EQ(back.trends.count, 2);
    EXPECT_EQ(back.trends.data[1]->kind, kFCTrendMovingAverage);
    // The owner is not taken from the bytes; each trend read must get the owner of the list that
    // reads it.
    EXPECT_EQ(back.trends.data[0]->owner, &owner);

    // An unknown version empties the list and reads no further.
    RecordBytes bad = r;
    RecordBytes word = le32(2);
    std::copy(word.begin(), word.end(), bad.begin());
    EXPECT_EQ(readRecord(back, bad, &used), kZBOSMalformed);
    EXPECT_EQ(used, 4);
    EXPECT_EQ(back.trends.count, 0);

    // A count beyond the bytes left; every truncation fails.
    RecordBytes hostile = r;
    RecordBytes count = le32(0x10000000);
    // Five words of four bytes precede the count, so it starts at byte 20.
    std::copy(count.begin(), count.end(), hostile.begin() + 20);
    EXPECT_EQ(readRecord(back, hostile), kZBOSMalformed);
    EXPECT_EQ(back.trends.count, 0);
    for (size_t n = 0; n < r.size(); ++n) {
        FCTrendStyleList cut;
        EXPECT_NE(readRecord(cut, RecordBytes(r.begin(), r.begin() + long(n))), kZBOSOk) << n;
        // A failed read may leave some trends behind, but no null entries, because other code
        // walks the list without checking.
        for (int i = 0; i < cut.trends.count; ++i)
            EXPECT_NE(cut.trends.data[i], nullptr);
    }
}

TEST(FCTrendStyleList, RemoveInvalidKeepsTrendsOfPlotsThatTakeThem)
{
    FCPlotAreaStyle style;
    FCPlotStyle* stacked = addPlot(style, kFCPlotColumn, {0});
    static_cast<FCPlotColumnStyle*>(stacked)->stacked = true;
    addPlot(style, kFCPlotPie, {1});
    addPlot(style, kFCPlotLine, {2});
    addPlot(style, kFCPlotBubble, {3});
    FCPlotStyle* percent = addPlot(style, kFCPlotArea, {4});
    static_cast<FCPlotZoneStyle*>(percent)->stacked = true;
    static_cast<FCPlotZoneStyle*>(percent)->percentStacked = true;
    // Series 0 is in a stacked column plot, 1 in a pie, 4 in a percent-stacked area, and no plot
    // draws 6. What stays is 2, 3, 2: the order is kept, and two trends on one series are both
    // allowed.
    for (int s : {0, 2, 1, 6, 3, 4, 2})
        style.trends->add(trendOn(&style, s));
    style.trends->removeInvalid();
    ASSERT_EQ(style.trends->trends.count, 3);
    EXPECT_EQ(style.trends->trends.data[0]->seriesIndex, 2);
    EXPECT_EQ(style.trends->trends.data[1]->seriesIndex, 3);
    EXPECT_EQ(style.trends->trends.data[2]->seriesIndex, 2);

    EXPECT_EQ(fcPlotStyleAllowsTrend(nullptr), 0);
    // Column and area plots take trends as created; it is the stacking set above that rules them
    // out.
    for (int32_t type : {kFCPlotColumn, kFCPlotLine, kFCPlotXY, kFCPlotArea, kFCPlotBubble}) {
        FCPlotStyle* plot = fcCreatePlotStyle(nullptr, type);
        EXPECT_EQ(fcPlotStyleAllowsTrend(plot), 1) << type;
        delete plot;
    }
    for (int32_t type : {kFCPlotPie, kFCPlotBar}) {
        FCPlotStyle* plot = fcCreatePlotStyle(nullptr, type);
        EXPECT_EQ(fcPlotStyleAllowsTrend(plot), 0) << type;
        delete plot;
    }
}

TEST(FCTrendStyleList, BuildsTrendSeriesIntoGeneratedPlots)
{
    FCPlotAreaStyle style;
    FCData data;
    fillData(data, 4, 5);
    addPlot(style, kFCPlotColumn, {0, 1});
    FCPlotStyle* xy = addPlot(style, kFCPlotXY, {2});
    xy->secondaryAxis = true;
    addPlot(style, kFCPlotLine, {3});
    // Four series need four styles. The two surplus ones occupy indices 4 and 5, where the first
    // trend series will go, so building has to drop them before it lends anything.
    style.ensureSeriesStyles(6); // more than the data has
    FCTrendStyleList& list = *style.trends;
    list.anim = 4;
    list.animStart = 0.5f;
    list.animEnd = 2.5f;
    list.overlap = 30;
    list.add(trendOn(&style, 0));
    list.add(trendOn(&style, 0, kFCTrendMean));
    list.add(trendOn(&style, 7));                         // no such series
    list.add(trendOn(&style, 1, kFCTrendMovingAverage)); // period 2: fits
    list.trends.data[3]->period = 9;                     // now it does not
    list.add(trendOn(&style, 2, kFCTrendLogarithmic));  // x from 0: no fit
    list.add(trendOn(&style, 2, kFCTrendLinear));
    // Set so that the build can be seen to switch it off: a trend's curve is drawn without value
    // error bars.
    list.trends.data[0]->seriesStyle.valueErrorBars.display = 1;

    // Of six trends, those at 0, 1 and 5 give a curve. Their series follow the four of the data,
    // at indices 4, 5 and 6.
    EXPECT_EQ(list.buildTrendSeries(&data), 3);
    ASSERT_EQ(data.series.count, 7);
    EXPECT_EQ(data.series.data[4]->caption, ZBStringW(L"Linear (S0)"));
    EXPECT_EQ(data.series.data[5]->caption, ZBStringW(L"Mean (S0)"));
    EXPECT_EQ(data.series.data[6]->caption, ZBStringW(L"Linear (S2)"));
    // Three plots of the chart plus two generated ones. Both trends on S0 come from a column plot
    // and share one line plot; the trend on S2 comes from an XY plot, so it needs an XY plot on
    // the same secondary axis.
    ASSERT_EQ(style.plotStyles.count, 5);
    FCPlotStyle* lines = style.plotStyles.data[3];
    EXPECT_TRUE(lines->generated);
    EXPECT_EQ(lines->plotType, kFCPlotLine);
    EXPECT_FALSE(lines->secondaryAxis);
    ASSERT_EQ(lines->seriesIndices.count, 2);
    EXPECT_EQ(lines->seriesIndices.data[0], 4);
    EXPECT_EQ(lines->seriesIndices.data[1], 5);
    // The list's own animation settings carry over to the generated plots, not those of the source
    // plots.
    EXPECT_EQ(lines->getAnim(), 4);
    EXPECT_EQ(lines->animStart, 0.5f);
    EXPECT_EQ(lines->animEnd, 2.5f);
    EXPECT_EQ(lines->overlap, 30);
    FCPlotStyle* points = style.plotStyles.data[4];
    EXPECT_TRUE(points->generated);
    EXPECT_EQ(points->plotType, kFCPlotXY);
    EXPECT_TRUE(points->secondaryAxis);
    EXPECT_EQ(points->seriesIndices.data[0], 6);

    // The series styles beyond the data went; the trends' own styles are
    // lent at the new indices.
    ASSERT_EQ(style.seriesStyles.count, 7);
    EXPECT_EQ(style.seriesStyles.data[4], &list.trends.data[0]->seriesStyle);
    EXPECT_EQ(style.seriesStyles.data[5], &list.trends.data[1]->seriesStyle);
    EXPECT_EQ(style.seriesStyles.data[6], &list.trends.data[5]->seriesStyle);
    EXPECT_EQ(style.seriesStyles.data[4]->trendIndex, 0);
    // trendIndex counts in the trend list, not among the curves made: style 6 belongs to trend 5
    // because trends 2 to 4 gave no series.
    EXPECT_EQ(style.seriesStyles.data[6]->trendIndex, 5);
    EXPECT_EQ(style.seriesStyles.data[4]->valueErrorBars.display, 0);
    // The first lookup takes a source series, and finds trend 4 as the first one on series 2
    // although it made no curve. The second takes a position in the trend list, where 6 is one
    // past the end.
    EXPECT_EQ(style.getTrendSeriesStyle(2), &list.trends.data[4]->seriesStyle);
    EXPECT_EQ(style.getTrendStyleSeriesStyle(1), &list.trends.data[1]->seriesStyle);
    EXPECT_EQ(style.getTrendStyleSeriesStyle(6), nullptr);

    // After drawing the generated plots go and the lent styles return.
    style.removeGeneratedPlots();
    // The three trend series have to be removed from the data separately; dropping the plots does
    // not touch them.
    data.removeLastSeries(3);
    EXPECT_EQ(style.plotStyles.count, 3);
    EXPECT_EQ(style.seriesStyles.count, 4);
    EXPECT_EQ(list.trends.data[0]->seriesStyle.owner, &style);
}

TEST(FCTrendStyleList, TrendsOfGeneratedPlotsAreSkipped)
{
    FCPlotAreaStyle style;
    FCData data;
    fillData(data, 2, 4);
    addPlot(style, kFCPlotLine, {0});
    FCPlotStyle* generated = addPlot(style, kFCPlotLine, {1});
    // Trend curves are themselves drawn by generated plots, so a trend on such a series would be a
    // trend of a trend.
    generated->generated = true;
    style.trends->add(trendOn(&style, 1));
    EXPECT_EQ(style.trends->buildTrendSeries(&data), 0);
    EXPECT_EQ(data.series.count, 2);
    FCTrendStyleList empty(&style);
    EXPECT_EQ(empty.buildTrendSeries(&data), 0);
}

TEST(FCTrendStyleList, LentStylesAreNeverDeletedByTheirBorrower)
{
    // The plot-area style goes while the styles are lent: each is deleted
    // once, by its trend (the sanitized build sees a second deletion).
    FCPlotAreaStyle* style = new FCPlotAreaStyle();
    FCData data;
    fillData(data, 1, 4);
    addPlot(*style, kFCPlotLine, {0});
    style->trends->add(trendOn(style, 0));
    ASSERT_EQ(style->trends->buildTrendSeries(&data), 1);
    FCPlotAreaStyle copy;
    copy = *style; // copies the lent style as a style of its own
    ASSERT_EQ(copy.seriesStyles.count, 2);
    EXPECT_NE(copy.seriesStyles.data[1], &style->trends->trends.data[0]->seriesStyle);
    // Index 1 is the lent style. Removing it, and clearing the whole list below, must only drop
    // the pointer, since the trend still holds the object.
    style->removeSeriesStyle(1);
    // The data still has the earlier trend series, so this build appends another one and lends the
    // style at a later index.
    style->trends->buildTrendSeries(&data);
    style->clearSeriesStyles();
    style->trends->buildTrendSeries(&data);
    // Destroying a trend takes its lent style out of the list.
    style->trends->removeAt(0);
    // The slot stays and becomes null, so the styles keep matching their series by index.
    EXPECT_EQ(style->seriesStyles.data[style->seriesStyles.count - 1], nullptr);
    // Lends once more, so that the final delete happens while a style is on loan.
    style->trends->add(trendOn(style, 0));
    style->trends->buildTrendSeries(&data);
    delete style;
}

TEST(FCTrendStyleList, CollectsTheTrendsFonts)
{
    FCTrendStyleList list;
    list.add(trendOn(nullptr, 0));
    // The font sits inside the label style of the trend's series style, so collecting has to
    // descend through both.
    list.trends.data[0]->seriesStyle.defaultLabelStyle.font.size = 333;
    FCFontList fonts;
    list.collectFonts(fonts);
    EXPECT_EQ(fonts.fonts.count, 1);
}
