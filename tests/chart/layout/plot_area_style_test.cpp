/*
 * Exercises a plot-area style in memory: its defaults, lookups of plots by series, type and axis,
 * changes to its lists, deep copies, and the walks that scale, recolour or collect from its parts.
 * Much of it concerns sharing: ensureSeriesStyles lets several positions hold one series style,
 * and ownSeriesStyle gives a position its own copy before a change. One test runs a sharing area
 * beside one made of separate copies and compares their written records after each step.
 * Allocation limits check that a change which cannot be completed leaves the lists as they were.
 */
#include "chart/layout/plot_area_style.h"

#include <gtest/gtest.h>

#include "support/alloc_failure.h"

#include "chart/styles/font_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "chart/styles/trend_style_list.h"
#include "chart/styles/color_xform.h"
#include "io/memory_streams.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

TEST(FCPlotAreaStyle, Defaults)
{
    FCPlotAreaStyle s;
    EXPECT_EQ(s.chartStyle, nullptr);
    EXPECT_EQ(s.border.kind, 1);
    EXPECT_EQ(s.border.color, FCColor(0, 0, 0, 255));
    EXPECT_EQ(s.border.width, 20);
    EXPECT_EQ(s.fill.type, kFCFillNone);
    EXPECT_TRUE(s.gridLines[0].majorLines);
    EXPECT_FALSE(s.gridLines[1].majorLines);
    EXPECT_FALSE(s.gridLines[1].minorLines);
    EXPECT_EQ(s.animKind, 1);
    EXPECT_EQ(s.animStart, 0.0f);
    EXPECT_EQ(s.animEnd, 0.25f);
    EXPECT_EQ(s.baseSeriesCount, 0);
    EXPECT_EQ(s.seriesStyles.count, 0);
    EXPECT_EQ(s.plotStyles.count, 0);
    // The trend list exists from the start, though empty, so code can add to it without creating
    // it first.
    ASSERT_NE(s.trends, nullptr);
    EXPECT_EQ(s.trends->trends.count, 0);
    EXPECT_EQ(s.getNumberFormat(), nullptr);
}

TEST(FCPlotAreaStyle, OwnsItsPlotAndSeriesStyles)
{
    // The leak checker of the sanitized build sees a style left behind.
    FCPlotAreaStyle* s = new FCPlotAreaStyle();
    ASSERT_NE(s, nullptr);
    s->seriesStyles.append(new FCSeriesStyle(s));
    // The list may hold null entries, and the destructor has to pass over them.
    s->seriesStyles.append(nullptr);
    s->plotStyles.append(fcCreatePlotStyle(s, kFCPlotLine));
    s->plotStyles.append(fcCreatePlotStyle(s, kFCPlotArea));
    EXPECT_EQ(s->plotStyles.data[1]->owner, s);
    delete s;
}

namespace {

FCPlotStyle* addPlot(FCPlotAreaStyle& style, int32_t type, std::initializer_list<int> series)
{
    // The plot is handed to the style's list, which deletes it with the style. The returned
    // pointer is valid until the plot is removed, unless it was detached, in which case the caller
    // deletes it.
    FCPlotStyle* plot = fcCreatePlotStyle(&style, type);
    for (int s : series)
        plot->addSeries(s);
    style.plotStyles.append(plot);
    return plot;
}

} // namespace

TEST(FCPlotAreaStyle, NewSeriesStylesCycleThroughTheStoredOnes)
{
    FCPlotAreaStyle s;
    s.ensureSeriesStyles(3);
    ASSERT_EQ(s.seriesStyles.count, 3);
    EXPECT_EQ(s.seriesStyles.data[0]->owner, &s);

    // Two stored styles: positions 2, 3 and 4 copy entries 0, 1 and 0.
    FCPlotAreaStyle t;
    t.ensureSeriesStyles(2);
    // Set by hand, because growing the list does not by itself make entries stored ones. From here
    // position i copies entry i % 2.
    t.baseSeriesCount = 2;
    t.ownSeriesStyle(0)->labelInterval = 10;
    // Series 0 gets looks for single values but does not vary its colours, so positions 2 and 4
    // must come without them. Series 1 does vary, and position 3 keeps its value style.
    t.ownSeriesStyle(0)->getOwnValueStyle(1)->marker.size = 5;
    t.ownSeriesStyle(0)->getOwnLabelStyle(1);
    t.ownSeriesStyle(1)->labelInterval = 11;
    t.ownSeriesStyle(1)->varyColors = true;
    t.ownSeriesStyle(1)->getOwnValueStyle(0);
    t.ensureSeriesStyles(5);
    ASSERT_EQ(t.seriesStyles.count, 5);
    EXPECT_EQ(t.seriesStyles.data[2]->labelInterval, 10);
    EXPECT_EQ(t.seriesStyles.data[3]->labelInterval, 11);
    EXPECT_EQ(t.seriesStyles.data[4]->labelInterval, 10);
    // Copies drop their own looks unless their values vary in colour.
    EXPECT_EQ(t.seriesStyles.data[2]->valueStyles.count, 0);
    EXPECT_EQ(t.seriesStyles.data[2]->labelStyles.count, 0);
    EXPECT_EQ(t.seriesStyles.data[3]->valueStyles.count, 1);
    EXPECT_EQ(t.seriesStyles.data[4]->owner, &t);

    // Without stored styles each copies its predecessor.
    FCPlotAreaStyle u;
    u.ensureSeriesStyles(1);
    u.ownSeriesStyle(0)->labelInterval = 4;
    // With a stored count of 0, position 1 follows position 0 and position 2 follows position 1,
    // so the interval of 4 passes along the chain.
    u.ensureSeriesStyles(3);
    EXPECT_EQ(u.seriesStyles.data[2]->labelInterval, 4);
    // Asking for fewer styles than there are does not shrink the list.
    u.ensureSeriesStyles(2);
    EXPECT_EQ(u.seriesStyles.count, 3);
}

TEST(FCPlotAreaStyle, Lookups)
{
    FCPlotAreaStyle s;
    // With no plots at all, the area counts as pie only and at the same time as having no plot
    // other than a pie.
    EXPECT_TRUE(s.isPieOnly());
    EXPECT_FALSE(s.hasNonPiePlot());
    EXPECT_EQ(s.findPlotStyleForChartType(0, 0), nullptr);
    FCPlotStyle* plain = addPlot(s, kFCPlotColumn, {0, 1});
    FCPlotStyle* stacked = addPlot(s, kFCPlotColumn, {2});
    static_cast<FCPlotColumnStyle*>(stacked)->stacked = true;
    FCPlotStyle* pie = addPlot(s, kFCPlotPie, {3});
    FCPlotStyle* second = addPlot(s, kFCPlotColumn, {4});
    second->secondaryAxis = true;
    EXPECT_EQ(s.findPlotStyleBySeries(2), stacked);
    EXPECT_EQ(s.findPlotStyleBySeries(9), nullptr);
    EXPECT_EQ(s.findPlotStyleByType(kFCPlotPie), pie);
    EXPECT_EQ(s.findPlotStyleByType(kFCPlotLine), nullptr);
    EXPECT_EQ(s.findPlotStyleByTypeAndAxis(kFCPlotColumn, true), second);
    EXPECT_EQ(s.findPlotStyleByTypeAndAxis(kFCPlotColumn, false), plain);
    // Chart type 0 (columns): sub-type 1 stacks, 0 does not.
    EXPECT_EQ(s.findPlotStyleForChartType(0, 1), stacked);
    EXPECT_EQ(s.findPlotStyleForChartType(0, 0), plain);
    // Only the leading run of columns counts.
    static_cast<FCPlotColumnStyle*>(stacked)->stacked = false;
    // The only stacked column plot now stands behind the pie. The search stops at the pie and
    // finds nothing for the stacked sub-type.
    static_cast<FCPlotColumnStyle*>(second)->stacked = true;
    EXPECT_EQ(s.findPlotStyleForChartType(0, 1), nullptr);
    // The first plot style is not of the chart type's plot type.
    EXPECT_EQ(s.findPlotStyleForChartType(3, 0), nullptr);
    EXPECT_FALSE(s.isPieOnly());
    EXPECT_TRUE(s.hasNonPiePlot());
    FCPlotAreaStyle pies;
    addPlot(pies, kFCPlotPie, {0});
    EXPECT_TRUE(pies.isPieOnly());
    EXPECT_EQ(s.getTrendSeriesStyle(0), nullptr);
    // The map answers as the lookup does for every series: a series listed
    // twice belongs to the first plot style, indices beyond the count and
    // below 0 are passed over.
    addPlot(s, kFCPlotLine, {1, 7, -1});
    ZBTArray<FCPlotStyle*> holders;
    ASSERT_TRUE(s.mapSeriesToPlotStyles(6, holders));
    ASSERT_EQ(holders.count, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(holders.data[i], s.findPlotStyleBySeries(i)) << i;
    EXPECT_EQ(holders.data[1], plain);
    EXPECT_EQ(holders.data[5], nullptr);
    // The array still holds six entries from the call before. A count of 0 has to empty it and
    // still report success.
    EXPECT_TRUE(s.mapSeriesToPlotStyles(0, holders));
    EXPECT_EQ(holders.count, 0);
}

TEST(FCPlotAreaStyle, GeneratedPlotsComeAndGo)
{
    FCPlotAreaStyle s;
    s.ensureSeriesStyles(4);
    addPlot(s, kFCPlotColumn, {0, 1, 2, 3});
    FCPlotStyle* a = s.addGeneratedSeries(4, false, kFCPlotLine);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->generated);
    EXPECT_EQ(a->owner, &s);
    // Same type and same axis, so series 5 joins the plot made for series 4. The next call asks
    // for the secondary axis and needs a plot of its own.
    EXPECT_EQ(s.addGeneratedSeries(5, false, kFCPlotLine), a);
    FCPlotStyle* b = s.addGeneratedSeries(6, true, kFCPlotLine);
    EXPECT_NE(b, a);
    EXPECT_TRUE(b->secondaryAxis);
    EXPECT_EQ(s.plotStyles.count, 3);
    ASSERT_EQ(a->seriesIndices.count, 2);

    // An owned style at a generated series' index is deleted, not leaked.
    s.ensureSeriesStyles(7);
    s.removeGeneratedPlots();
    EXPECT_EQ(s.plotStyles.count, 1);
    EXPECT_EQ(s.seriesStyles.count, 4);

    // A new generated style that cannot be made or listed is not kept (the
    // sanitized build sees one left behind).
    FCPlotAreaStyle full;
    for (int i = 0; i < 8; ++i)
        addPlot(full, kFCPlotColumn, {i});
    FCPlotStyle* made = nullptr;
    // The allowance rises one allocation at a time, so each allocation on the way to the new plot
    // is the failing one once. After a failure the list must still have eight plots, and nine as
    // soon as a plot is returned.
    for (int allowed = 0; !made && allowed < 200; ++allowed) {
        {
            ZBAllocFailure limit(allowed);
            made = full.addGeneratedSeries(9, false, kFCPlotLine);
        }
        EXPECT_EQ(full.plotStyles.count, made ? 9 : 8);
    }
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(full.plotStyles.data[8], made);

    // All entries null: the list is freed.
    FCPlotAreaStyle empty;
    empty.seriesStyles.append(nullptr);
    empty.removeGeneratedPlots();
    EXPECT_EQ(empty.seriesStyles.capacity, 0);
}

TEST(FCPlotAreaStyle, MovingSeriesBetweenAxes)
{
    FCPlotAreaStyle s;
    FCPlotStyle* columns = addPlot(s, kFCPlotColumn, {0, 1});
    // A value unlike the default, to show that the plot created for the other axis takes over the
    // animation of the one the series leaves.
    columns->animStart = 0.75f;
    FCPlotStyle* pie = addPlot(s, kFCPlotPie, {2});
    EXPECT_FALSE(s.moveSeriesToAxis(-1, true));
    EXPECT_FALSE(s.moveSeriesToAxis(5, true));
    EXPECT_FALSE(s.moveSeriesToAxis(0, false)); // already there
    EXPECT_FALSE(s.moveSeriesToAxis(2, true));  // a pie has no axis
    EXPECT_EQ(pie->seriesIndices.count, 1);

    // No secondary column plot exists yet, so one is created and added at the end, at index 2.
    // Series 1 stays behind in the old plot.
    EXPECT_TRUE(s.moveSeriesToAxis(0, true));
    ASSERT_EQ(s.plotStyles.count, 3);
    FCPlotStyle* moved = s.plotStyles.data[2];
    EXPECT_EQ(moved->plotType, kFCPlotColumn);
    EXPECT_TRUE(moved->secondaryAxis);
    EXPECT_EQ(moved->animStart, 0.75f);
    ASSERT_EQ(moved->seriesIndices.count, 1);
    EXPECT_EQ(moved->seriesIndices.data[0], 0);
    EXPECT_EQ(columns->seriesIndices.count, 1);

    // The last series of a plot style takes the plot style with it.
    EXPECT_TRUE(s.moveSeriesToAxis(1, true));
    ASSERT_EQ(s.plotStyles.count, 2);
    EXPECT_EQ(s.plotStyles.data[0], pie);
    EXPECT_EQ(moved->seriesIndices.count, 2);

    // When the target cannot take the series, nothing moves.
    FCPlotAreaStyle t;
    FCPlotStyle* lines = addPlot(t, kFCPlotLine, {0});
    {
        // Without memory the target plot cannot be made. The series must not have left its old
        // plot by then, or no plot would draw it.
        ZBAllocFailure none(0);
        EXPECT_FALSE(t.moveSeriesToAxis(0, true));
    }
    ASSERT_EQ(t.plotStyles.count, 1);
    EXPECT_EQ(t.plotStyles.data[0], lines);
    EXPECT_EQ(lines->seriesIndices.count, 1);
}

TEST(FCPlotAreaStyle, ListChanges)
{
    FCPlotAreaStyle s;
    s.ensureSeriesStyles(3);
    FCSeriesStyle* last = s.seriesStyles.data[2];
    s.removeSeriesStyle(1);
    // Index 5 is beyond the list and is ignored, so the count drops by one in total.
    s.removeSeriesStyle(5);
    ASSERT_EQ(s.seriesStyles.count, 2);
    EXPECT_EQ(s.seriesStyles.data[1], last);
    FCPlotStyle* a = addPlot(s, kFCPlotLine, {0, 1});
    FCPlotStyle* b = addPlot(s, kFCPlotXY, {2});
    // Detaching takes the plot out of the list without deleting it. Ownership passes to the
    // caller, hence the delete below.
    s.detachPlotStyle(a);
    ASSERT_EQ(s.plotStyles.count, 1);
    EXPECT_EQ(s.plotStyles.data[0], b);
    delete a;
    // This empties the series lists of the plots but keeps the plots themselves; clearPlotStyles
    // then removes those too.
    s.clearPlotSeries();
    EXPECT_EQ(b->seriesIndices.count, 0);
    s.clearPlotStyles();
    s.clearSeriesStyles();
    // A capacity of 0 shows that the storage of the list was released and not just its count
    // reset.
    EXPECT_EQ(s.plotStyles.capacity, 0);
    EXPECT_EQ(s.seriesStyles.capacity, 0);
}

TEST(FCPlotAreaStyle, AnimationTimesMergeEveryPart)
{
    FCPlotAreaStyle s;
    float start = -1, end = -1;
    // A default area has nothing that animates. The function returns false and leaves both outputs
    // at -1, so a caller has to test the result before using them.
    EXPECT_FALSE(s.getAnimTimes(&start, &end));
    EXPECT_EQ(start, -1);
    s.vAxis1Style.inUse = true;
    s.vAxis1Style.axisAnimationStart = 0.5f;
    s.vAxis1Style.axisAnimationEnd = 4.0f;
    s.vAxis1Style.labelAnimationKind = 1;
    // The end of 9 would win the merge if axes that are not in use were counted.
    s.hAxis2Style.axisAnimationEnd = 9.0f; // not in use
    ASSERT_TRUE(s.getAnimTimes(&start, &end));
    EXPECT_EQ(start, 0.5f);
    EXPECT_EQ(end, 4.0f);
    // The kind of 2 brings the area's own times in. The earliest start of 0.5, 0.25 and 2 is 0.25,
    // and the latest end of 4, 1 and 6 is 6.
    s.animKind = 2;
    s.animStart = 0.25f;
    s.animEnd = 1.0f;
    FCPlotStyle* plot = addPlot(s, kFCPlotLine, {0});
    plot->animStart = 2.0f;
    plot->animEnd = 6.0f;
    ASSERT_TRUE(s.getAnimTimes(&start, &end));
    EXPECT_EQ(start, 0.25f);
    EXPECT_EQ(end, 6.0f);
}

TEST(FCPlotAreaStyle, CopiesAreDeepAndOwnedByTheCopy)
{
    FCPlotAreaStyle s;
    s.border.width = 7;
    s.hAxis1Style.labelGap = 3;
    s.baseSeriesCount = 2;
    s.ensureSeriesStyles(2);
    // A null entry must stay null at the same index in the copy, or the later styles would belong
    // to other series.
    s.seriesStyles.append(nullptr);
    s.ownSeriesStyle(1)->labelInterval = 8;
    addPlot(s, kFCPlotPie, {0})->overlap = 12;
    FCTrendStyle* trend = new FCTrendStyle(&s);
    trend->kind = kFCTrendPower;
    s.trends->add(trend);
    s.trends->overlap = 33;

    // Each copied part must point to c as its owner. A pointer left on s would dangle once s is
    // destroyed.
    FCPlotAreaStyle c(s);
    EXPECT_EQ(c.border.width, 7);
    EXPECT_EQ(c.hAxis1Style.labelGap, 3);
    EXPECT_EQ(c.baseSeriesCount, 2);
    ASSERT_EQ(c.seriesStyles.count, 3);
    EXPECT_NE(c.seriesStyles.data[1], s.seriesStyles.data[1]);
    EXPECT_EQ(c.seriesStyles.data[1]->labelInterval, 8);
    EXPECT_EQ(c.seriesStyles.data[1]->owner, &c);
    EXPECT_EQ(c.seriesStyles.data[2], nullptr);
    ASSERT_EQ(c.plotStyles.count, 1);
    EXPECT_EQ(c.plotStyles.data[0]->plotType, kFCPlotPie);
    EXPECT_EQ(c.plotStyles.data[0]->overlap, 12);
    EXPECT_EQ(c.plotStyles.data[0]->owner, &c);
    ASSERT_EQ(c.trends->trends.count, 1);
    EXPECT_EQ(c.trends->trends.data[0]->kind, kFCTrendPower);
    EXPECT_EQ(c.trends->trends.data[0]->owner, &c);
    EXPECT_EQ(c.trends->overlap, 33);
    // Self-assignment has to leave the lists alone: clearing them before copying would destroy the
    // source as well.
    c = c;
    EXPECT_EQ(c.seriesStyles.count, 3);
}

TEST(FCPlotAreaStyle, WholeRecordWalks)
{
    FCPlotAreaStyle s;
    s.ensureSeriesStyles(2);
    s.ownSeriesStyle(1)->defaultNumberPrinter.lcid = 1031;
    s.hAxis2Style.numberFormat.lcid = 1036;
    ZBTArray<int> locales;
    s.collectLocales(locales);
    // Many parts carry the default locale 1033, but each locale is listed once, in the order it is
    // met: the first axis, then the secondary one with 1036, then the series with 1031.
    ASSERT_EQ(locales.count, 3);
    EXPECT_EQ(locales.data[0], 1033);
    EXPECT_EQ(locales.data[1], 1036);
    EXPECT_EQ(locales.data[2], 1031);

    s.hAxis1Style.titleFont.size = 111;
    s.vAxis2Style.titleFont.size = 222;
    // One changed axis is in use and the other is not. With the flag true, fonts of parts not in
    // use are left out, so that list has to be the shorter one.
    s.vAxis2Style.inUse = true;
    FCFontList shown;
    s.collectFonts(shown, true);
    FCFontList all;
    s.collectFonts(all, false);
    EXPECT_GT(all.fonts.count, shown.fonts.count);

    s.fill.type = kFCFillBitmap;
    s.fill.bitmapId = 5;
    ZBTArray<int> ids;
    s.collectBitmaps(ids);
    ASSERT_EQ(ids.count, 1);
    EXPECT_EQ(ids.data[0], 5);

    s.border.width = 20;
    s.fill.bitmapWidth = 30;
    s.gridLines[1].line.width = 8;
    s.ownSeriesStyle(0)->lineStyle.width = 10;
    addPlot(s, kFCPlotArea, {0});
    // The cast relies on fcCreatePlotStyle making an FCPlotZoneStyle for the area type.
    static_cast<FCPlotZoneStyle*>(s.plotStyles.data[0])->dividerLine.width = 6;
    FCTrendStyle* trend = new FCTrendStyle(&s);
    trend->seriesStyle.lineStyle.width = 14;
    s.trends->add(trend);
    // The halved widths are 20 to 10, 8 to 4, 10 to 5, 6 to 3 and 14 to 7, one from each kind of
    // part, so a part missed by the walk shows up.
    s.scale(0.5f);
    EXPECT_EQ(s.border.width, 10);
    EXPECT_EQ(s.fill.bitmapWidth, 30); // the fill is not scaled
    EXPECT_EQ(s.gridLines[1].line.width, 4);
    EXPECT_EQ(s.seriesStyles.data[0]->lineStyle.width, 5);
    EXPECT_EQ(static_cast<FCPlotZoneStyle*>(s.plotStyles.data[0])->dividerLine.width, 3);
    EXPECT_EQ(trend->seriesStyle.lineStyle.width, 7);
    EXPECT_EQ(s.getLocale(), 0);

    // A transform that inverts colours reaches every part.
    struct Invert : FCColorXForm {
        FCColor transform(FCColor const& c) const override
        {
            return FCColor(uint8_t(255 - c.red), uint8_t(255 - c.green), uint8_t(255 - c.blue), c.alpha);
        }
    } invert;
    s.applyColorXForm(invert);
    EXPECT_EQ(s.border.color, FCColor(255, 255, 255, 255));
    EXPECT_EQ(s.seriesStyles.data[0]->lineStyle.color, FCColor(0, 0, 0, 255));
    EXPECT_EQ(trend->seriesStyle.lineStyle.color, FCColor(0, 0, 0, 255));
    EXPECT_EQ(s.gridLines[0].line.fill.color, FCColor(255, 255, 255, 255));
}

namespace {

std::string recordOf(FCSeriesStyle const* style)
{
    // A missing entry gets a text of its own, so null and a default style do not compare as equal.
    if (!style)
        return "null";
    ZBOutMemStream out;
    style->write(out);
    // The length is passed because the record may contain zero bytes, at which a plain character
    // pointer would end the string.
    return std::string(reinterpret_cast<char const*>(out.data), size_t(out.size));
}

std::vector<std::string> recordsOf(FCPlotAreaStyle const& s)
{
    std::vector<std::string> records;
    for (int i = 0; i < s.seriesStyles.count; ++i)
        records.push_back(recordOf(s.seriesStyles.data[i]));
    return records;
}

// The series styles ensureSeriesStyles stands for: a new copy of the source
// entry at every new position, without per-value looks unless it varies
// colours.
void appendOwnCopies(FCPlotAreaStyle& s, int count)
{
    while (s.seriesStyles.count < count) {
        int i = s.seriesStyles.count;
        // With a stored count of 2, position 5 copies entry 1.
        int from = s.baseSeriesCount >= 1 ? i % s.baseSeriesCount : 0;
        // The stored count may be larger than the list. With a count of 5, position 2 would name
        // itself, so it takes entry 1 instead. At position 0 this gives -1, which the check of i
        // below keeps from being used.
        if (from >= i)
            from = i - 1;
        FCSeriesStyle* copy = new FCSeriesStyle(&s);
        FCSeriesStyle const* source = i > 0 ? s.seriesStyles.data[from] : nullptr;
        if (source) {
            *copy = *source;
            if (!copy->varyColors) {
                copy->clearValueStyles();
                copy->clearLabelStyles();
            }
        }
        s.seriesStyles.append(copy);
    }
}

int distinctStyles(FCPlotAreaStyle const& s)
{
    // Counts objects by address, not by content, since two equal styles held separately are what
    // sharing is meant to avoid.
    std::vector<FCSeriesStyle const*> seen;
    for (int i = 0; i < s.seriesStyles.count; ++i) {
        FCSeriesStyle const* style = s.seriesStyles.data[i];
        if (style && std::find(seen.begin(), seen.end(), style) == seen.end())
            seen.push_back(style);
    }
    return int(seen.size());
}

struct Invert : FCColorXForm {
    FCColor transform(FCColor const& c) const override
    {
        // Inverting twice restores the colour. A shared style reached once per holder would
        // therefore differ from its separate copy for an even number of holders.
        return FCColor(uint8_t(255 - c.red), uint8_t(255 - c.green), uint8_t(255 - c.blue), c.alpha);
    }
};

// Stored series styles of one kind, set up alike in a plot-area style.
struct SharingCase {
    char const* name;
    std::function<void(FCPlotAreaStyle&)> setUp;
    int distinct; // series styles that 12 series hold
};

void twoColours(FCPlotAreaStyle& s)
{
    s.ensureSeriesStyles(2);
    // The two styles count as stored, so later positions repeat them in turn. They differ in
    // colour, interval and line width, which makes a wrong source visible.
    s.baseSeriesCount = 2;
    s.ownSeriesStyle(0)->setColor(kFCPlotColumn, FCColor(200, 0, 0, 255), -1);
    s.ownSeriesStyle(1)->setColor(kFCPlotColumn, FCColor(0, 0, 200, 255), -1);
    s.ownSeriesStyle(1)->labelInterval = 3;
    s.ownSeriesStyle(1)->lineStyle.width = 40;
}

std::vector<SharingCase> sharingCases()
{
    return {
        {"stored styles without own looks", twoColours, 2},
        {"a stored style with own value and label looks",
         [](FCPlotAreaStyle& s) {
             twoColours(s);
             // Series 0 does not vary its colours, so its per-value looks must not reach later
             // positions. They share one copy without them, which with the two stored styles makes
             // 3.
             s.ownSeriesStyle(0)->getOwnValueStyle(1)->marker.size = 5;
             s.ownSeriesStyle(0)->getOwnLabelStyle(2)->font.size = 300;
         },
         3},
        {"a stored style with varying colours and own looks",
         [](FCPlotAreaStyle& s) {
             twoColours(s);
             FCSeriesStyle* vary = s.ownSeriesStyle(1);
             // A varying style passes its own looks on unchanged. No reduced copy is needed, and
             // the two stored styles serve all twelve series.
             vary->varyColors = true;
             vary->colorCycle.append(new FCValueStyle(&s));
             vary->getOwnValueStyle(0)->marker.size = 7;
         },
         2},
        {"no stored style",
         [](FCPlotAreaStyle& s) {
             s.ensureSeriesStyles(1);
             s.ownSeriesStyle(0)->labelInterval = 4;
         },
         1},
        {"fewer series styles than stored ones",
         [](FCPlotAreaStyle& s) {
             twoColours(s);
             // Five stored styles are claimed but two exist. Positions 2, 3 and 4 each follow the
             // position before, position 5 returns to entry 0, and positions 6 and 11 go back to
             // entry 1.
             s.baseSeriesCount = 5;
             s.ownSeriesStyle(1)->getOwnLabelStyle(0);
         },
         4},
        {"a null stored entry",
         [](FCPlotAreaStyle& s) {
             twoColours(s);
             s.baseSeriesCount = 3;
             // Positions 5, 8 and 11 have the null entry as their source. They share one default
             // style, the third one besides the two stored.
             s.seriesStyles.append(nullptr);
         },
         3},
        {"a trend line's style lent into the list",
         [](FCPlotAreaStyle& s) {
             twoColours(s);
             FCTrendStyle* trend = new FCTrendStyle(&s);
             s.trends->add(trend);
             trend->seriesStyle.trendIndex = 0;
             trend->seriesStyle.lineStyle.width = 33;
             // The list now points to a member of the trend line, which the trend line destroys,
             // so the list must not delete it. Positions 5, 8 and 11 take a copy owned by the
             // area, which is the fourth style.
             s.seriesStyles.append(&trend->seriesStyle);
             s.baseSeriesCount = 3;
         },
         4},
    };
}

} // namespace

// Series beyond the stored styles hold what their copies would be: every
// record reads as the copies', the walks that change every series style
// change each once, and a change made for one series reaches no other.
TEST(FCPlotAreaStyle, SharedSeriesStylesActAsOwnCopies)
{
    for (SharingCase const& c : sharingCases()) {
        SCOPED_TRACE(c.name);
        FCPlotAreaStyle shared;
        FCPlotAreaStyle copied;
        // The set-up runs once on each area, because assigning one to the other would already test
        // the copying.
        c.setUp(shared);
        c.setUp(copied);
        shared.ensureSeriesStyles(12);
        appendOwnCopies(copied, 12);
        ASSERT_EQ(recordsOf(shared), recordsOf(copied));
        EXPECT_EQ(distinctStyles(shared), c.distinct);
        for (int i = 0; i < shared.seriesStyles.count; ++i) {
            // Null entries and the style lent by a trend line are left out; the others must belong
            // to the area.
            if (shared.seriesStyles.data[i] && !shared.isTrendSeriesStyle(shared.seriesStyles.data[i])) {
                EXPECT_EQ(shared.seriesStyles.data[i]->owner, &shared) << i;
            }
        }

        // Scaled and recoloured once, not once per holder.
        Invert invert;
        for (FCPlotAreaStyle* s : {&shared, &copied}) {
            // A style with several holders must be met once by each walk. The line width 40
            // becomes 20, but would be 10 if the walk reached the style twice.
            s->scale(0.5f);
            s->applyColorXForm(invert);
            s->prepare(nullptr);
        }
        EXPECT_EQ(recordsOf(shared), recordsOf(copied));

        // Edits of single series, among them a stored one and the intervals
        // a plot computes.
        for (int i : {0, 4, 7}) {
            // In the sharing area the change has to go through ownSeriesStyle. In the other area
            // each position already has its own object and can be written directly.
            shared.ownSeriesStyle(i)->setColor(kFCPlotLine, FCColor(1, 2, 3, 255), 1);
            copied.seriesStyles.data[i]->setColor(kFCPlotLine, FCColor(1, 2, 3, 255), 1);
        }
        FCSeriesStyle* drawn = shared.seriesStyles.data[9];
        // The function is static and gets the style as a plot holds it while drawing. It returns
        // the style that is in the list afterwards, which may be a new copy, so the pointer drawn
        // must not be relied on to have the new intervals.
        FCSeriesStyle* stored = FCPlotAreaStyle::storeIntervals(drawn, 9, 6, 8);
        EXPECT_EQ(stored, shared.seriesStyles.data[9]);
        EXPECT_EQ(stored->labelInterval, 6);
        copied.seriesStyles.data[9]->labelInterval = 6;
        copied.seriesStyles.data[9]->markerInterval = 8;
        EXPECT_EQ(recordsOf(shared), recordsOf(copied));

        // Series leave and come back; the sanitizer sees a style deleted
        // twice or left behind.
        shared.removeSeriesStyle(0);
        copied.removeSeriesStyle(0);
        shared.removeSeriesStyle(shared.seriesStyles.count - 1);
        copied.removeSeriesStyle(copied.seriesStyles.count - 1);
        EXPECT_EQ(recordsOf(shared), recordsOf(copied));
        // Growing again after the removals shows that the stored count and the remaining entries
        // still lead to the same sources as with separate copies.
        shared.ensureSeriesStyles(14);
        appendOwnCopies(copied, 14);
        EXPECT_EQ(recordsOf(shared), recordsOf(copied));
    }
}

TEST(FCPlotAreaStyle, OwnSeriesStyleCopiesOnlyAStyleOthersHold)
{
    FCPlotAreaStyle s;
    twoColours(s);
    s.ensureSeriesStyles(6);
    FCSeriesStyle* source = s.seriesStyles.data[1];
    EXPECT_EQ(s.seriesStyles.data[3], source);
    // Positions 1, 3 and 5 hold this style. The counter gives the holders beyond the first, so
    // three holders make 2.
    EXPECT_EQ(source->shareCount, 2);

    // A stored style that others hold is copied too: they keep the old look.
    FCSeriesStyle* own = s.ownSeriesStyle(1);
    EXPECT_NE(own, source);
    EXPECT_EQ(source->shareCount, 1);
    EXPECT_EQ(recordOf(own), recordOf(source));
    own->lineStyle.width = 1;
    EXPECT_EQ(s.seriesStyles.data[3]->lineStyle.width, 40);
    // The position is now the single holder of its style, so asking again makes no further copy.
    EXPECT_EQ(s.ownSeriesStyle(1), own);
    // The last holder keeps the style itself.
    EXPECT_NE(s.ownSeriesStyle(3), source);
    EXPECT_EQ(source->shareCount, 0);
    EXPECT_EQ(s.ownSeriesStyle(5), source);

    // Intervals that do not change leave the style shared.
    FCSeriesStyle* zero = s.seriesStyles.data[0];
    EXPECT_EQ(FCPlotAreaStyle::storeIntervals(zero, 4, zero->labelInterval, zero->markerInterval), zero);
    EXPECT_EQ(s.seriesStyles.data[4], zero);
    // A shared style met at an index that does not hold it is not written.
    EXPECT_EQ(FCPlotAreaStyle::storeIntervals(zero, 1, 9, 9), zero);
    EXPECT_EQ(zero->labelInterval, 1);

    EXPECT_EQ(s.ownSeriesStyle(-1), nullptr);
    EXPECT_EQ(s.ownSeriesStyle(6), nullptr);

    // Memory running out leaves the entry shared and unchanged.
    {
        // The null result here means lack of memory, not a bad index as above, and callers that
        // write through the pointer have to check for both.
        ZBAllocFailure failure(0);
        EXPECT_EQ(s.ownSeriesStyle(4), nullptr);
    }
    EXPECT_EQ(s.seriesStyles.data[4], zero);
    // With memory available again, position 4 is split off before the intervals are written.
    // Positions 0 and 2 keep the shared style with its interval of 1.
    FCSeriesStyle* stored = FCPlotAreaStyle::storeIntervals(zero, 4, 9, 9);
    EXPECT_NE(stored, zero);
    EXPECT_EQ(stored, s.seriesStyles.data[4]);
    EXPECT_EQ(stored->labelInterval, 9);
    EXPECT_EQ(zero->labelInterval, 1);
}
