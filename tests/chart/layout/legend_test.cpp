#include "chart/layout/legend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/annotations/selection/selection.h"
#include "chart/layout/legend_chart.h"

namespace {

// "X", "XX", "XXX" measure 100, 200 and 300 at 160; at that size the
// insets are 96, 96, 160, 160, the symbol 128, the sample 192 and the text
// offset 256; a column of n entries is 96 + n x 160 + (n - 1) x 48 + 96
// high.
int32_t columnHeight(int n)
{
    return 96 + n * 160 + (n - 1) * 48 + 96;
}

std::string rectText(int32_t l, int32_t r, int32_t t, int32_t b)
{
    return "(" + std::to_string(l) + ", " + std::to_string(r) + ", " + std::to_string(t) + ", " +
           std::to_string(b) + ")";
}

std::string rectText(FCElement const& e)
{
    return rectText(e.left, e.right, e.top, e.bottom);
}

// A chart of one column plot with three series "X", "XX", "XXX".
struct ThreeSeries : LegendChart {
    FCPlotStyle* plot;
    ThreeSeries() { plot = addPlot(kFCPlotColumn, {L"X", L"XX", L"XXX"}); }
};

} // namespace

class FCLegendTest : public RulerFont {};

TEST(FCLegend, Defaults)
{
    FCLegend legend;
    EXPECT_EQ(legend.owner, nullptr);
    EXPECT_EQ(legend.style, nullptr);
    EXPECT_EQ(legend.fontSize, 160);
    EXPECT_FALSE(legend.visible);
    EXPECT_EQ(legend.width, 0);
    EXPECT_EQ(legend.symbolSize, 0);
    EXPECT_EQ(legend.frameNode, nullptr);
    EXPECT_TRUE(legend.sampleNodes.owns);
    EXPECT_TRUE(legend.textNodes.owns);
    EXPECT_FALSE(legend.backNodes.owns);
    EXPECT_FALSE(legend.frontNodes.owns);
    EXPECT_EQ(legend.insetPercentTop, 60);
    EXPECT_EQ(legend.insetPercentBottom, 60);
    EXPECT_EQ(legend.insetPercentLeft, 100);
    EXPECT_EQ(legend.insetPercentRight, 100);
    EXPECT_EQ(legend.insetTop, 96);
    EXPECT_EQ(legend.insetLeft, 160);
}

TEST_F(FCLegendTest, MeasureByArrangement)
{
    struct Case {
        int32_t position;
        bool horizontal;
        int32_t width, height;
    };
    // A row: 160 + 3 x 256 + 600 + 2 x 160 + 160 by 96 + 160 + 96.
    int32_t const rowWidth = 2008, rowHeight = 352;
    int32_t const colWidth = 160 + 256 + 300 + 160, colHeight = columnHeight(3);
    Case const cases[] = {
        {1, false, colWidth, colHeight},  {3, false, colWidth, colHeight}, {3, true, rowWidth, rowHeight},
        {1, true, colWidth, colHeight},   {2, true, colWidth, colHeight},  {5, true, colWidth, colHeight},
        {6, true, colWidth, colHeight},   {7, true, colWidth, colHeight},  {8, true, colWidth, colHeight},
        {4, true, rowWidth, rowHeight},   {9, true, rowWidth, rowHeight},  {10, true, rowWidth, rowHeight},
        {11, true, rowWidth, rowHeight},  {12, true, rowWidth, rowHeight}, {0, true, rowWidth, rowHeight},
        {13, true, rowWidth, rowHeight},
    };
    for (Case const& c : cases) {
        ThreeSeries chart;
        chart.style().position = c.position;
        chart.style().horizontal = c.horizontal;
        chart.layout();
        FCLegend& legend = chart.legend();
        EXPECT_TRUE(legend.visible) << c.position;
        EXPECT_EQ(legend.width, c.width) << c.position << " " << c.horizontal;
        EXPECT_EQ(legend.height, c.height) << c.position << " " << c.horizontal;
        EXPECT_EQ(legend.fontSize, 160);
        EXPECT_EQ(legend.symbolSize, 128);
        EXPECT_EQ(legend.sampleWidth, 192);
        EXPECT_EQ(legend.insetTop, 96);
        EXPECT_EQ(legend.insetBottom, 96);
        EXPECT_EQ(legend.insetLeft, 160);
        EXPECT_EQ(legend.insetRight, 160);
    }
}

TEST_F(FCLegendTest, FrameBordersAddToTheSize)
{
    struct Case {
        char const* name;
        bool fill;
        bool allSides;
        int32_t widths[4]; // top, bottom, left, right
        bool on[4];
        int32_t addWidth, addHeight;
    };
    Case const cases[] = {
        {"all sides", false, true, {15, 0, 0, 0}, {true, false, false, false}, 30, 30},
        // With all sides only the top border counts, also for showing.
        {"all sides, top off", false, true, {15, 5, 5, 5}, {false, true, true, true}, 0, 0},
        {"all sides, top off, filled", true, true, {15, 5, 5, 5}, {false, true, true, true}, 0, 0},
        {"each side", false, false, {10, 20, 30, 40}, {true, true, false, true}, 40, 30},
        // A border with a fill but no width shows nothing.
        {"zero widths", false, false, {0, 0, 0, 0}, {true, true, true, true}, 0, 0},
        {"fill only", true, false, {10, 20, 30, 40}, {false, false, false, false}, 0, 0},
        // A shown frame adds the widths of the borders that have a fill.
        {"filled, one border", true, false, {0, 0, 0, 12}, {false, false, false, true}, 12, 0},
    };
    for (Case const& c : cases) {
        ThreeSeries chart;
        FCFrameStyle& frame = chart.style().frame;
        frame.fill.type = c.fill ? kFCFillSolid : kFCFillNone;
        frame.allSides = c.allSides;
        for (int i = 0; i < 4; ++i) {
            frame.borders[i].width = c.widths[i];
            frame.borders[i].fill.type = c.on[i] ? kFCFillSolid : kFCFillNone;
        }
        chart.layout();
        EXPECT_EQ(chart.legend().width, 876 + c.addWidth) << c.name;
        EXPECT_EQ(chart.legend().height, columnHeight(3) + c.addHeight) << c.name;
    }
}

TEST_F(FCLegendTest, ShrinksOnceInProportionToTheWorstOverflow)
{
    struct Case {
        char const* name;
        FGRect rect;
        bool border;
        int32_t fontSize, width, height;
    };
    // Never below 120 twips (6 pixels): at 120 the insets are 72, 72, 120,
    // 120, the symbol 96, the sample 144 and the text offset 192, so that
    // a column without captions is 120 + 192 + 120 = 432 wide and the three
    // entries 72 + 3 x 120 + 2 x 36 + 72 = 576 high. What still does not
    // fit gives way: the captions are cut (here to nothing), and a column
    // lists the entries that fit, an ellipsis ("...": the Ruler face has
    // no U+2026, 164 wide) after them (here the ellipsis alone, 264 high).
    Case const cases[] = {
        {"fits", FGRect(0, 875, 0, 767), false, 160, 876, 768},
        // 876 / 700: a size of 127, whose captions fit whole.
        {"a quarter too wide", FGRect(0, 699, 0, 99999), false, 127, 0, 0},
        {"twice too wide", FGRect(0, 437, 0, 99999), false, 120, 432, 576},
        {"twice too high", FGRect(0, 99999, 0, 383), false, 120, 596, 264},
        // The borders are not part of the fit.
        {"borders overflow again", FGRect(0, 437, 0, 99999), true, 120, 462, 606},
        {"worst", FGRect(0, 437, 0, 191), false, 120, 596, 264},
        // No room at all: the ratio is infinite, the size the least.
        {"no width", FGRect(10, 9, 0, 99999), false, 120, 432, 576},
    };
    for (Case const& c : cases) {
        ThreeSeries chart;
        if (c.border) {
            chart.style().frame.allSides = true;
            chart.style().frame.borders[0].fill.type = kFCFillSolid;
            chart.style().frame.borders[0].width = 15;
        }
        chart.layout(c.rect);
        EXPECT_EQ(chart.legend().fontSize, c.fontSize) << c.name;
        if (c.width > 0) {
            EXPECT_EQ(chart.legend().width, c.width) << c.name;
            EXPECT_EQ(chart.legend().height, c.height) << c.name;
        } else {
            EXPECT_LE(chart.legend().width, c.rect.xmax - c.rect.xmin + 1) << c.name;
            EXPECT_EQ(chart.legend().captionRoom, INT32_MAX) << c.name;
        }
        // The style's font keeps its size.
        EXPECT_EQ(chart.style().font.size, 160) << c.name;
    }

    // Without reset the size in use stays, whatever the room.
    ThreeSeries chart;
    chart.prepare();
    chart.legend().fontSize = 80;
    chart.legend().measure(&chart.data, FGRect(0, 9, 0, 9), false);
    EXPECT_EQ(chart.legend().fontSize, 80);
    EXPECT_EQ(chart.legend().width, 438);
    chart.legend().measure(&chart.data, FGRect(0, 99999, 0, 99999), true);
    EXPECT_EQ(chart.legend().fontSize, 160);
}

TEST_F(FCLegendTest, SeriesEntries)
{
    struct Case {
        char const* name;
        void (*change)(ThreeSeries&);
        int entries;
        int32_t widest;
    };
    Case const cases[] = {
        {"all", [](ThreeSeries&) {}, 3, 300},
        {"empty caption", [](ThreeSeries& c) { c.data.series.data[2]->caption = L""; }, 2, 200},
        {"caption starting with 0",
         [](ThreeSeries& c) {
             c.data.series.data[2]->caption = L"";
             c.data.series.data[2]->caption.append(L"\0XXX", 4);
         },
         2, 200},
        {"hidden series", [](ThreeSeries& c) { c.seriesStyle(2).showInLegend = false; }, 2, 200},
        {"missing series",
         [](ThreeSeries& c) {
             delete c.data.series.data[2];
             c.data.series.data[2] = nullptr;
         },
         2, 200},
        {"series index out of range", [](ThreeSeries& c) { c.plot->addSeries(7); }, 3, 300},
        // A series without a series style has no look to show.
        {"null series style",
         [](ThreeSeries& c) {
             delete c.plots().ownSeriesStyle(2);
             c.plots().seriesStyles.data[2] = nullptr;
         },
         2, 200},
        {"series style list too short",
         [](ThreeSeries& c) {
             delete c.plots().ownSeriesStyle(2);
             c.plots().seriesStyles.count = 2;
         },
         2, 200},
        {"plot not listed", [](ThreeSeries& c) { c.plot->inLegend = false; }, 0, 0},
        {"a second plot",
         [](ThreeSeries& c) { c.addPlot(kFCPlotColumn, {L"XXXXX"}); }, 4, 500},
        {"a second plot not listed",
         [](ThreeSeries& c) { c.addPlot(kFCPlotColumn, {L"XXXXX"})->inLegend = false; }, 3, 300},
        {"only the second plot listed",
         [](ThreeSeries& c) {
             c.plot->inLegend = false;
             c.addPlot(kFCPlotColumn, {L"XXXXX"});
         },
         1, 500},
        {"no plot style",
         [](ThreeSeries& c) {
             c.plots().clearPlotStyles();
         },
         0, 0},
        {"hidden legend", [](ThreeSeries& c) { c.style().visible = false; }, 0, 0},
    };
    for (Case const& c : cases) {
        ThreeSeries chart;
        c.change(chart);
        chart.style().marginRight = 5;
        chart.layout();
        FCLegend& legend = chart.legend();
        EXPECT_EQ(legend.hasEntries(&chart.data), c.entries > 0 ? 1 : 0) << c.name;
        EXPECT_EQ(legend.visible, c.entries > 0) << c.name;
        if (c.entries == 0) {
            EXPECT_EQ(legend.width, 0) << c.name;
            EXPECT_EQ(legend.height, 0) << c.name;
            // The insets are still worked out; place only clears the margins.
            EXPECT_EQ(legend.insetLeft, 160) << c.name;
            EXPECT_EQ(chart.style().marginRight, 0) << c.name;
            EXPECT_EQ(rectText(legend), rectText(0, 0, 0, 0)) << c.name;
            continue;
        }
        EXPECT_EQ(legend.height, columnHeight(c.entries)) << c.name;
        EXPECT_EQ(legend.width, 160 + 256 + c.widest + 160) << c.name;
    }
}

TEST_F(FCLegendTest, CategoryEntries)
{
    struct Case {
        char const* name;
        std::initializer_list<wchar_t const*> categories;
        int series;
        int entries;
        int32_t widest;
    };
    Case const cases[] = {
        // Empty texts are listed (and measure 0) once one text is not empty.
        {"one text", {L"", L"X", L""}, 1, 3, 100},
        {"all texts", {L"X", L"XX", L"XXX", L"X"}, 1, 4, 300},
        {"no text", {L"", L"", L""}, 1, 0, 0},
        {"no category", {}, 1, 0, 0},
        // The layout does not look at the series.
        {"no series", {L"XX"}, 0, 1, 200},
    };
    for (Case const& c : cases) {
        LegendChart chart;
        FCPlotStyle* pie = chart.addPlot(kFCPlotPie, {});
        ASSERT_TRUE(pie->legendByValue);
        if (c.series > 0) {
            FCDataSeries* series = chart.data.newSeries();
            series->caption = L"XXXXXXX";
            pie->addSeries(series->index);
            chart.plots().ensureSeriesStyles(1);
        }
        chart.setCategories(c.categories);
        chart.layout();
        EXPECT_EQ(chart.legend().hasEntries(&chart.data), c.entries > 0 ? 1 : 0) << c.name;
        EXPECT_EQ(chart.legend().visible, c.entries > 0) << c.name;
        if (c.entries == 0) {
            EXPECT_EQ(chart.legend().width, 0) << c.name;
            continue;
        }
        EXPECT_EQ(chart.legend().height, columnHeight(c.entries)) << c.name;
        EXPECT_EQ(chart.legend().width, 160 + 256 + c.widest + 160) << c.name;
    }

    // Two plot styles list their series, even pies.
    LegendChart chart;
    chart.addPlot(kFCPlotPie, {L"X"});
    chart.addPlot(kFCPlotPie, {L"XX"});
    chart.setCategories({L"XXXXX", L"XXXXX"});
    chart.layout();
    EXPECT_EQ(chart.legend().height, columnHeight(2));
    EXPECT_EQ(chart.legend().width, 160 + 256 + 200 + 160);
    // A pie that is not listed lists nothing.
    LegendChart hidden;
    hidden.addPlot(kFCPlotPie, {L"X"})->inLegend = false;
    hidden.setCategories({L"X"});
    hidden.layout();
    EXPECT_FALSE(hidden.legend().visible);
}

TEST_F(FCLegendTest, LineSamplesWithAMarkerWidenEverySample)
{
    struct Case {
        char const* name;
        int32_t type;
        int32_t markerKind;
        bool outline, fill;
        int32_t sampleWidth;
    };
    Case const cases[] = {
        {"line with marker", kFCPlotLine, kFCMarkerCircle, true, true, 384},
        {"XY with marker", kFCPlotXY, kFCMarkerSquare, true, false, 384},
        {"fill only", kFCPlotLine, kFCMarkerSquare, false, true, 384},
        {"no kind", kFCPlotLine, kFCMarkerNone, true, true, 192},
        {"nothing shown", kFCPlotLine, kFCMarkerCircle, false, false, 192},
        // Filled samples never make room for a marker.
        {"column", kFCPlotColumn, kFCMarkerCircle, true, true, 192},
        {"area", kFCPlotArea, kFCMarkerCircle, true, true, 192},
    };
    for (Case const& c : cases) {
        LegendChart chart;
        chart.addPlot(kFCPlotColumn, {L"X", L"XX"});
        chart.addPlot(c.type, {L"XXX"});
        FCMarkerStyle& marker = chart.look(2).marker;
        marker.kind = c.markerKind;
        marker.outline.kind = c.outline ? 1 : 0;
        marker.fill.type = c.fill ? kFCFillSolid : kFCFillNone;
        // Only the default value style counts.
        for (int i = 0; i < 2; ++i)
            chart.look(i).marker.kind = kFCMarkerNone;
        chart.layout();
        EXPECT_EQ(chart.legend().sampleWidth, c.sampleWidth) << c.name;
        EXPECT_EQ(chart.legend().width, 160 + c.sampleWidth + 64 + 300 + 160) << c.name;
    }
}

TEST_F(FCLegendTest, PlacedAtEachPosition)
{
    struct Case {
        int32_t position;
        FGRect expected;
        char side; // the margin written: l, r, t, b or none
    };
    // 1000 x 500 in (0, 9999, 0, 5999).
    Case const cases[] = {
        {1, FGRect(9000, 9999, 2750, 3249), 'r'},  {2, FGRect(0, 999, 2750, 3249), 'l'},
        {3, FGRect(4500, 5499, 0, 499), 't'},      {4, FGRect(4500, 5499, 5500, 5999), 'b'},
        {5, FGRect(9000, 9999, 0, 499), 'r'},      {6, FGRect(9000, 9999, 5500, 5999), 'r'},
        {7, FGRect(0, 999, 0, 499), 'l'},          {8, FGRect(0, 999, 5500, 5999), 'l'},
        {9, FGRect(0, 999, 0, 499), 't'},          {10, FGRect(9000, 9999, 0, 499), 't'},
        {11, FGRect(0, 999, 5500, 5999), 'b'},     {12, FGRect(9000, 9999, 5500, 5999), 'b'},
        // Other positions keep the rectangle as it was, here (1, 2, 3, 4).
        {0, FGRect(1, 2, 3, 4), '-'},              {13, FGRect(1, 2, 3, 4), '-'},
    };
    for (int32_t offset : {0, 1}) {
        for (Case const& c : cases) {
            LegendChart chart;
            FCLegend& legend = chart.legend();
            chart.area.style->legendGap = 400;
            chart.style().position = c.position;
            chart.style().offsetX = 30 * offset;
            chart.style().offsetY = -20 * offset;
            chart.style().marginLeft = chart.style().marginTop = 7;
            legend.visible = true;
            legend.width = 1000;
            legend.height = 500;
            legend.left = 1;
            legend.right = 2;
            legend.top = 3;
            legend.bottom = 4;
            legend.place(FGRect(0, 9999, 0, 5999));
            FGRect e = c.expected;
            EXPECT_EQ(rectText(legend), rectText(e.xmin + 30 * offset, e.xmax + 30 * offset, e.ymin - 20 * offset,
                                                 e.ymax - 20 * offset))
                << c.position;
            // The margins do not follow the offsets.
            EXPECT_EQ(chart.style().marginLeft, c.side == 'l' ? 999 + 400 : 0) << c.position;
            EXPECT_EQ(chart.style().marginRight, c.side == 'r' ? 999 + 400 : 0) << c.position;
            EXPECT_EQ(chart.style().marginTop, c.side == 't' ? 499 + 400 : 0) << c.position;
            EXPECT_EQ(chart.style().marginBottom, c.side == 'b' ? 499 + 400 : 0) << c.position;
        }
    }

    // Centring truncates toward zero, also when the legend is wider than
    // the room: (98 - 1000 + 1) / 2 = -450.
    LegendChart chart;
    chart.style().position = kFCLegendTop;
    chart.area.style->legendGap = 123;
    chart.legend().visible = true;
    chart.legend().width = 1000;
    chart.legend().height = 500;
    chart.legend().place(FGRect(0, 98, 0, 5999));
    EXPECT_EQ(rectText(chart.legend()), rectText(-450, 549, 0, 499));
    EXPECT_EQ(chart.style().marginTop, 499 + 123);

    // A hidden legend only clears the margins.
    chart.legend().visible = false;
    chart.legend().place(FGRect(0, 9999, 0, 5999));
    EXPECT_EQ(rectText(chart.legend()), rectText(-450, 549, 0, 499));
    EXPECT_EQ(chart.style().marginTop, 0);
}

TEST_F(FCLegendTest, SelectionOutline)
{
    ThreeSeries chart;
    chart.style().position = kFCLegendBottomRight;
    chart.area.selectionReps = new FCChartSelRep();
    FCElementSelRep* rep = chart.area.selectionReps->getFixedRep(kFCSelLegend);
    rep->flags[0] = rep->flags[1] = true;
    chart.layout(FGRect(0, 9999, 0, 5999));
    ASSERT_EQ(rep->records.count, 3);
    EXPECT_EQ(FCElementSelRep::headerKind(rep->records.data[0].x), FCElementSelRep::kRect);
    EXPECT_EQ(FCElementSelRep::headerFlags(rep->records.data[0].x), 3);
    ASSERT_TRUE(rep->hasBounds);
    EXPECT_EQ(rectText(rep->bounds.xmin, rep->bounds.xmax, rep->bounds.ymin, rep->bounds.ymax),
              rectText(9999 - 875, 9999, 5999 - 767, 5999));
    EXPECT_FALSE(rep->flags[0]);
    EXPECT_FALSE(rep->flags[1]);
    EXPECT_TRUE(rep->flags[2]);

    // A hidden legend leaves the outline alone.
    chart.style().visible = false;
    rep->clear();
    chart.layout(FGRect(0, 9999, 0, 5999));
    EXPECT_EQ(rep->records.count, 0);
    EXPECT_FALSE(rep->hasBounds);
}

// Sums over the entries and values from a style file may pass the int32
// range: the results are held to it instead of overflowing.
TEST_F(FCLegendTest, ExtremesAreHeldToTheIntRange)
{
    // 3000 categories at a size of one million twips make a column of
    // about 4.4e9 twips.
    LegendChart pie;
    pie.addPlot(kFCPlotPie, {L"X"});
    std::vector<wchar_t const*> texts(3000, L"XXX");
    pie.data.setCategories(texts.data(), int(texts.size()));
    pie.prepare();
    pie.legend().fontSize = 1000000;
    pie.legend().measure(&pie.data, FGRect(0, 9999, 0, 9999), false);
    EXPECT_EQ(pie.legend().height, INT32_MAX);
    // In a row the text widths and the gaps between them pass the range.
    pie.style().horizontal = true;
    pie.style().position = kFCLegendBottom;
    pie.legend().measure(&pie.data, FGRect(0, 9999, 0, 9999), false);
    EXPECT_EQ(pie.legend().width, INT32_MAX);
    // With reset the legend shrinks to what fits.
    pie.legend().measure(&pie.data, FGRect(0, 9999, 0, 9999), true);
    EXPECT_GE(pie.legend().fontSize, 1);
    EXPECT_LT(pie.legend().fontSize, 160);

    // A huge size: insets and the symbol stay in range.
    ThreeSeries huge;
    huge.prepare();
    huge.legend().fontSize = INT32_MAX;
    huge.style().frame.allSides = true;
    huge.style().frame.borders[0].fill.type = kFCFillSolid;
    huge.style().frame.borders[0].width = INT32_MAX;
    huge.legend().measure(&huge.data, FGRect(0, 9999, 0, 9999), false);
    EXPECT_EQ(huge.legend().insetLeft, INT32_MAX);
    EXPECT_EQ(huge.legend().insetTop, int32_t(int64_t(INT32_MAX) * 60 / 100));
    EXPECT_EQ(huge.legend().width, INT32_MAX);
    EXPECT_EQ(huge.legend().height, INT32_MAX);
    huge.style().position = kFCLegendLeft;
    huge.area.style->legendGap = INT32_MAX;
    huge.style().offsetX = INT32_MAX;
    huge.legend().place(FGRect(INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX));
    EXPECT_EQ(huge.style().marginLeft, INT32_MAX);
    EXPECT_EQ(huge.legend().left, -1);
    EXPECT_EQ(huge.legend().right, INT32_MAX - 2);
    huge.style().position = kFCLegendRight;
    huge.style().offsetX = INT32_MIN;
    huge.area.style->legendGap = INT32_MIN;
    huge.legend().place(FGRect(INT32_MIN, INT32_MIN + 5, INT32_MIN, INT32_MAX));
    // The gap is held to the chart's larger side.
    int64_t side = std::max(huge.area.style->width, huge.area.style->height);
    EXPECT_EQ(huge.style().marginRight, INT32_MAX - 1 - side);
    EXPECT_EQ(huge.legend().left, INT32_MIN);
    EXPECT_EQ(huge.legend().right, INT32_MIN);
}
