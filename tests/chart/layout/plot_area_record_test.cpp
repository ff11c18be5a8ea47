/*
 * Checks the binary record of a plot-area style by writing it, reading it back and comparing
 * fields or whole byte sequences. The writer puts out version 3, so helpers build records of
 * versions 1 and 2 by hand, in the order in which the reader takes the fields, to test how older
 * labels, fills and pies are converted. The look record, which holds border, fill and animation,
 * is tested beside the full one. The remaining tests damage a valid record through its version,
 * counts or length, or limit memory, and check the status and what the style still holds.
 */
#include "chart/layout/plot_area_style.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "chart/styles/style_records.h"
#include "chart/styles/old_series_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "chart/styles/trend_style_list.h"
#include "io/memory_streams.h"
#include "support/alloc_failure.h"
#include "support/stream_fixtures.h"

namespace {

RecordBytes floatBits(float v)
{
    // The bits are copied with memcpy because reading a float through an integer pointer is
    // undefined behaviour. The result is the exact four-byte form, so comparisons need no
    // tolerance.
    uint32_t bits;
    memcpy(&bits, &v, sizeof bits);
    return le32(bits);
}

// A plot-area style unlike the defaults in every part: three series styles,
// a column plot of series 0 and 2 on the secondary axis, a line plot of
// series 1, two trend lines, changed grid lines, axes and animation.
void fill(FCPlotAreaStyle& s)
{
    s.border.width = 35;
    s.fill.type = kFCFillSolid;
    s.fill.color = FCColor(1, 2, 3, 4);
    s.gridLines[0].dashKind = 2;
    s.gridLines[1].majorLines = true;
    s.hAxis1Style.labelGap = 11;
    s.hAxis2Style.reversed = true;
    s.vAxis1Style.minimum = -4.5;
    s.vAxis2Style.titleGap = 77;
    s.animKind = 2;
    s.animStart = 0.5f;
    s.animEnd = 1.5f;
    // Each series gets a different label interval, 10, 11 and 12, so a test can tell from the
    // value whether the order was kept.
    for (int i = 0; i < 3; ++i) {
        FCSeriesStyle* series = new FCSeriesStyle(&s);
        series->labelInterval = 10 + i;
        series->defaultLabelStyle.contents = 0x20;
        s.seriesStyles.append(series);
    }
    // The highest series named by the plots is 2, so all three series styles are written. With
    // fewer named series the record would leave styles out and the tests that add up record sizes
    // would compute wrong offsets.
    FCPlotStyle* columns = fcCreatePlotStyle(&s, kFCPlotColumn);
    columns->addSeries(0);
    columns->addSeries(2);
    columns->secondaryAxis = true;
    // (An overlap of 75 reads back as the 66 that older charts drew with.)
    columns->overlap = 50;
    s.plotStyles.append(columns);
    FCPlotStyle* lines = fcCreatePlotStyle(&s, kFCPlotLine);
    lines->addSeries(1);
    lines->overlap = 60;
    s.plotStyles.append(lines);
    // The two trend lines differ in series index and in kind, the second being the kind that
    // follows kFCTrendPolynomial, so an exchange of the two would show.
    for (int k = 0; k < 2; ++k) {
        FCTrendStyle* trend = new FCTrendStyle(&s);
        trend->seriesIndex = k;
        trend->kind = kFCTrendPolynomial + k;
        trend->name = ZBStringW(L"T");
        s.trends->add(trend);
    }
    s.trends->overlap = 40;
}

// The fields of a record after the series styles and the plot styles of
// version 3: trend list, grid lines, axes and animation, from a style.
RecordBytes tailAfterPlots(FCPlotAreaStyle const& s, bool withTrends)
{
    // A version 1 record has no trend list. The record then stays empty here, and the grid lines
    // follow the plot styles directly.
    RecordBytes r;
    if (withTrends)
        r = recordOf(*s.trends);
    return cat({r, recordOf(s.gridLines[0]), recordOf(s.gridLines[1]), recordOf(s.hAxis1Style),
                recordOf(s.hAxis2Style), recordOf(s.vAxis1Style), recordOf(s.vAxis2Style), floatBits(s.animStart),
                floatBits(s.animEnd), le32(uint32_t(s.animKind))});
}

RecordBytes plotRecord(FCPlotStyle const& plot)
{
    // writeWithType puts the type word in front of the plot's record, so the version word starts 4
    // bytes in. The test with an unreadable plot style counts on that offset.
    ZBOutMemStream out;
    plot.writeWithType(out);
    return RecordBytes(out.data, out.data + out.size);
}

// A pie style record of version 2, which holds the outline word, drawing
// series.
RecordBytes oldPieRecord(int32_t outline, std::vector<int> const& series = {})
{
    FCPlotPieStyle pie(nullptr);
    for (int index : series)
        pie.addSeries(index);
    ZBOutMemStream base;
    // The qualified call bypasses the pie's own write, which would put out today's layout. It
    // yields the part common to plot styles, around which the version 2 fields are laid by hand.
    pie.FCPlotStyle::write(base);
    return cat({le32(kFCPlotPie), le32(2), RecordBytes(base.data, base.data + base.size), le32(3),
                floatBits(0.0f), le32(uint32_t(outline)), le32(0)});
}

// An older series record of version 1: fill, line, all-sides byte, four
// borders and the number printer.
RecordBytes oldSeriesRecord(FCFillStyle const& fill)
{
    // Apart from the fill, the values are the defaults of the old style. The all-sides byte is 0,
    // which the column test later finds as allSides being false.
    FCSeriesStyle::KelvoChart2_OldSeriesStyle old;
    return cat({le32(1), recordOf(fill), recordOf(old.line), RecordBytes{0}, recordOf(old.borders[0]),
                recordOf(old.borders[1]), recordOf(old.borders[2]), recordOf(old.borders[3]),
                recordOf(old.numberPrinter)});
}

// A version 1 plot-area record of older series records and plot records.
RecordBytes version1(std::vector<RecordBytes> const& olds, std::vector<RecordBytes> const& plots)
{
    // A plain style supplies the border, the fill and the tail, so what differs between version 1
    // records is the lists passed in. Both counts are written from the vector sizes; a test that
    // needs a wrong count overwrites the bytes afterwards.
    FCPlotAreaStyle plain;
    RecordBytes r = cat({le32(1), recordOf(plain.border), recordOf(plain.fill), le32(uint32_t(olds.size()))});
    for (RecordBytes const& o : olds)
        r = cat({r, o});
    r = cat({r, le32(uint32_t(plots.size()))});
    for (RecordBytes const& p : plots)
        r = cat({r, p});
    return cat({r, tailAfterPlots(plain, false)});
}

} // namespace

TEST(FCPlotAreaRecord, RoundTripsEveryPart)
{
    FCPlotAreaStyle s;
    fill(s);
    RecordBytes r = recordOf(s);
    EXPECT_EQ(RecordBytes(r.begin(), r.begin() + 4), le32(3));
    FCPlotAreaStyle back;
    int used = 0;
    ASSERT_EQ(readRecord(back, r, &used), kZBOSOk);
    // The reader has to consume the record to its last byte, or whatever follows it in a larger
    // stream would be read from the wrong place.
    EXPECT_EQ(used, int(r.size()));
    // Writing the copy again and comparing bytes covers each field that the record holds,
    // including those not checked one by one below.
    EXPECT_EQ(recordOf(back), r);
    ASSERT_EQ(back.seriesStyles.count, 3);
    EXPECT_EQ(back.baseSeriesCount, 3);
    EXPECT_EQ(back.seriesStyles.data[2]->labelInterval, 12);
    // Owner pointers are not part of the record; the reader must set them to the style being
    // filled, not to the one that was written.
    EXPECT_EQ(back.seriesStyles.data[1]->owner, &back);
    ASSERT_EQ(back.plotStyles.count, 2);
    EXPECT_EQ(back.plotStyles.data[0]->owner, &back);
    EXPECT_TRUE(back.plotStyles.data[0]->secondaryAxis);
    ASSERT_EQ(back.trends->trends.count, 2);
    EXPECT_EQ(back.trends->trends.data[1]->owner, &back);
    EXPECT_EQ(back.trends->overlap, 40);
    EXPECT_EQ(back.vAxis1Style.minimum, -4.5);
    // Version 3 labels are today's: nothing converted.
    EXPECT_EQ(back.seriesStyles.data[0]->defaultLabelStyle.contents, 0x20);
}

TEST(FCPlotAreaRecord, WritesTheSeriesStylesThePlotsName)
{
    // The number written is the highest named index plus one, limited by the styles present.
    // Series 0 and 2 give 3, while 0 and 6 would give 7 but are cut to the 2 that exist.
    struct Case {
        int styles;
        std::vector<std::vector<int>> plots; // series of each plot style
        int written;
    };
    const Case cases[] = {
        {5, {{0, 2}}, 3},      // up to the highest named series
        {5, {{1}, {0, 3}}, 4}, // across plot styles
        {2, {{0, 6}}, 2},      // never more than there are
        {5, {}, 1},            // no plot style: one
        {0, {}, 0},            // none when there is none
        {3, {{}}, 1},          // a plot style naming no series
        {3, {{-4}}, 0},        // only a negative index: none
    };
    for (Case const& c : cases) {
        FCPlotAreaStyle s;
        s.ensureSeriesStyles(c.styles);
        for (std::vector<int> const& list : c.plots) {
            FCPlotStyle* plot = fcCreatePlotStyle(&s, kFCPlotLine);
            for (int series : list)
                plot->addSeries(series);
            s.plotStyles.append(plot);
        }
        RecordBytes r = recordOf(s);
        // The count of series styles is the word after the version, border and fill, so it starts
        // at 4 plus both sizes and ends four bytes later.
        RecordBytes count(r.begin() + 4 + long(recordOf(s.border).size() + recordOf(s.fill).size()),
                          r.begin() + 8 + long(recordOf(s.border).size() + recordOf(s.fill).size()));
        EXPECT_EQ(count, le32(uint32_t(c.written))) << c.styles;
        FCPlotAreaStyle back;
        ASSERT_EQ(readRecord(back, r), kZBOSOk);
        EXPECT_EQ(back.seriesStyles.count, c.written);
        // Reading makes the styles from the record the stored ones, which later series styles are
        // copied from in turn.
        EXPECT_EQ(back.baseSeriesCount, c.written);
    }
}

TEST(FCPlotAreaRecord, AMissingSeriesStyleIsWrittenFresh)
{
    FCPlotAreaStyle s;
    // The null entry lies below the highest named series, so it cannot be left out without moving
    // series 1 to index 0. A default style is written in its place.
    s.seriesStyles.append(nullptr);
    s.seriesStyles.append(new FCSeriesStyle(&s));
    s.ownSeriesStyle(1)->labelInterval = 9;
    FCPlotStyle* plot = fcCreatePlotStyle(&s, kFCPlotColumn);
    plot->addSeries(1);
    s.plotStyles.append(plot);
    FCPlotAreaStyle back;
    ASSERT_EQ(readRecord(back, recordOf(s)), kZBOSOk);
    ASSERT_EQ(back.seriesStyles.count, 2);
    FCSeriesStyle fresh;
    EXPECT_EQ(recordOf(*back.seriesStyles.data[0]), recordOf(fresh));
    EXPECT_EQ(back.seriesStyles.data[1]->labelInterval, 9);
}

TEST(FCPlotAreaRecord, TimesOutOfOrderAreExchanged)
{
    FCPlotAreaStyle s;
    s.animStart = 2.0f;
    s.animEnd = 1.0f;
    FCPlotAreaStyle back;
    ASSERT_EQ(readRecord(back, recordOf(s)), kZBOSOk);
    EXPECT_EQ(back.animStart, 1.0f);
    EXPECT_EQ(back.animEnd, 2.0f);

    // The look record goes through its own pair of functions, so the exchange is tested there as
    // well: 2 and 1 come back as 1 and 2, and the stream ends exactly behind the record.
    FCPlotAreaStyle look;
    ZBOutMemStream out;
    s.writeLook(out);
    ZBInMemStream in(out.data, out.size);
    look.readLook(in);
    EXPECT_TRUE(in.isOK());
    EXPECT_EQ(in.tell(), out.size);
    EXPECT_EQ(look.animStart, 1.0f);
    EXPECT_EQ(look.animEnd, 2.0f);
}

TEST(FCPlotAreaRecord, LookRecordHoldsBorderFillAndFade)
{
    FCPlotAreaStyle s;
    s.border.color = FCColor(9, 8, 7, 6);
    s.fill.type = kFCFillSolid;
    s.animKind = 2;
    s.animStart = 0.25f;
    s.animEnd = 4.0f;
    ZBOutMemStream out;
    s.writeLook(out);
    EXPECT_EQ(RecordBytes(out.data, out.data + out.size),
              cat({recordOf(s.border), recordOf(s.fill), floatBits(0.25f), floatBits(4.0f), le32(2)}));
    FCPlotAreaStyle back;
    // The look record has no series, so this style must still be there after reading.
    back.seriesStyles.append(new FCSeriesStyle(&back));
    ZBInMemStream in(out.data, out.size);
    back.readLook(in);
    EXPECT_TRUE(in.isOK());
    EXPECT_EQ(back.border.color, s.border.color);
    EXPECT_EQ(back.fill.type, kFCFillSolid);
    EXPECT_EQ(back.animKind, 2);
    EXPECT_EQ(back.seriesStyles.count, 1); // the look only

    // Nothing is read from a stream in error.
    ZBInMemStream failed(out.data, out.size);
    // With the error set beforehand, the position must stay at 0 and the animation kind at its
    // default of 1, not the 2 that the record holds.
    failed.setError(kZBOSNoData);
    FCPlotAreaStyle untouched;
    untouched.readLook(failed);
    EXPECT_EQ(failed.tell(), 0);
    EXPECT_EQ(untouched.animKind, 1);
}

TEST(FCPlotAreaRecord, UnknownVersionsEmptyTheListsAndKeepTheRest)
{
    // The values lie just below and just above the known versions 1 to 3, and at the top of the
    // unsigned range, where a signed comparison would see -1.
    for (uint32_t version : {0u, 4u, 0xFFFFFFFFu}) {
        FCPlotAreaStyle s;
        fill(s);
        RecordBytes r = recordOf(s);
        RecordBytes v = le32(version);
        std::copy(v.begin(), v.end(), r.begin());
        FCPlotAreaStyle back;
        // The receiver is filled first, so an emptied list can be told from one that was empty
        // before. Its border width of 35 and two trend lines must outlast the refused read.
        fill(back);
        EXPECT_EQ(readRecord(back, r), kZBOSMalformed) << version;
        EXPECT_EQ(back.seriesStyles.count, 0);
        EXPECT_EQ(back.plotStyles.count, 0);
        EXPECT_EQ(back.border.width, 35);
        EXPECT_EQ(back.trends->trends.count, 2);
    }
}

TEST(FCPlotAreaRecord, NothingHappensOnAStreamInError)
{
    FCPlotAreaStyle s;
    fill(s);
    RecordBytes r = recordOf(s);
    ZBInMemStream in(r.data(), int(r.size()));
    in.setError(kZBOSNoData);
    // The style reads into itself while it holds data. Unlike an unknown version, a stream already
    // in error leaves the lists as they are.
    s.read(in);
    EXPECT_EQ(in.tell(), 0);
    EXPECT_EQ(s.seriesStyles.count, 3);
    EXPECT_EQ(s.plotStyles.count, 2);
}

TEST(FCPlotAreaRecord, Version2ConvertsTheLabelContents)
{
    // Series 0 and 1 drawn by a pie (contents in the old enumeration), 2
    // and 3 by columns (labels on or off by the mode), 4 by no plot.
    FCPlotAreaStyle s;
    s.ensureSeriesStyles(5);
    // The old enumeration value 4 becomes 0x50 and 2 becomes 0x10, in the default label as in a
    // value's own label. The 9 of series 1 has no counterpart and is kept.
    s.ownSeriesStyle(0)->defaultLabelStyle.contents = 4;
    s.ownSeriesStyle(0)->getOwnLabelStyle(2)->contents = 2;
    s.ownSeriesStyle(1)->defaultLabelStyle.contents = 9;
    s.ownSeriesStyle(2)->labelMode = kFCShowLast;
    s.ownSeriesStyle(2)->defaultLabelStyle.contents = 1;
    s.ownSeriesStyle(3)->labelMode = kFCShowNone;
    s.ownSeriesStyle(3)->getOwnLabelStyle(1)->contents = 0;
    s.ownSeriesStyle(4)->defaultLabelStyle.contents = 3;
    FCPlotPieStyle pie(nullptr);
    pie.addSeries(0);
    pie.addSeries(1);
    FCPlotColumnStyle columns(nullptr);
    columns.addSeries(2);
    columns.addSeries(3);
    // The record is put together by hand because s has no plot styles: written by itself, it would
    // be a version 3 record with one series style instead of five.
    RecordBytes r = cat({le32(2), recordOf(s.border), recordOf(s.fill), le32(5)});
    for (int i = 0; i < 5; ++i)
        r = cat({r, recordOf(*s.seriesStyles.data[i])});
    // The columns come before the pie although they draw the later series. The conversion must
    // therefore go by the series each plot names, not by the order of the plots.
    r = cat({r, le32(2), plotRecord(columns), plotRecord(pie), tailAfterPlots(s, true)});

    FCPlotAreaStyle back;
    int used = 0;
    ASSERT_EQ(readRecord(back, r, &used), kZBOSOk);
    EXPECT_EQ(used, int(r.size()));
    ASSERT_EQ(back.seriesStyles.count, 5);
    EXPECT_EQ(back.seriesStyles.data[0]->defaultLabelStyle.contents, 0x50);
    EXPECT_EQ(back.seriesStyles.data[0]->labelStyles.data[2]->contents, 0x10);
    EXPECT_EQ(back.seriesStyles.data[1]->defaultLabelStyle.contents, 9);
    // For columns the old contents value 1 does not matter; labels that were on show the Y value,
    // 0x04, and the mode stays as it was.
    EXPECT_EQ(back.seriesStyles.data[2]->defaultLabelStyle.contents, 0x04);
    EXPECT_EQ(back.seriesStyles.data[2]->labelMode, kFCShowLast);
    // Mode 0: the default label goes blank and the mode becomes 1, so the
    // series' own label styles then show the Y value.
    EXPECT_EQ(back.seriesStyles.data[3]->defaultLabelStyle.contents, 0);
    EXPECT_EQ(back.seriesStyles.data[3]->labelMode, kFCShowEveryNth);
    EXPECT_EQ(back.seriesStyles.data[3]->labelStyles.data[1]->contents, 0x04);
    EXPECT_EQ(back.seriesStyles.data[4]->defaultLabelStyle.contents, 3);

    // The same bytes as version 3 are taken as they are.
    RecordBytes v = le32(3);
    // Changing just the version word shows that the conversion depends on it: the old 4 and the
    // mode for no labels now come through untouched.
    std::copy(v.begin(), v.end(), r.begin());
    FCPlotAreaStyle current;
    ASSERT_EQ(readRecord(current, r), kZBOSOk);
    EXPECT_EQ(current.seriesStyles.data[0]->defaultLabelStyle.contents, 4);
    EXPECT_EQ(current.seriesStyles.data[3]->labelMode, kFCShowNone);
}

TEST(FCPlotAreaRecord, Version1PieWithoutSeriesStyles)
{
    RecordBytes r = version1({}, {oldPieRecord(2)});
    FCPlotAreaStyle back;
    // These settings have no place in the version 1 record. The read must still reset them,
    // switching the secondary axis off and dropping the trend line, or they would carry over from
    // before.
    back.hAxis2Style.enabled = true;
    back.trends->add(new FCTrendStyle(&back));
    int used = 0;
    ASSERT_EQ(readRecord(back, r, &used), kZBOSOk);
    EXPECT_EQ(used, int(r.size()));
    EXPECT_EQ(back.seriesStyles.count, 0);
    // No series style was read, yet the stored count is 1 for a pie, so the count can be larger
    // than the list.
    EXPECT_EQ(back.baseSeriesCount, 1);
    ASSERT_EQ(back.plotStyles.count, 1);
    EXPECT_EQ(back.plotStyles.data[0]->plotType, kFCPlotPie);
    EXPECT_EQ(back.trends->trends.count, 0);
    EXPECT_TRUE(back.hAxis1Style.enabled);
    EXPECT_TRUE(back.vAxis1Style.enabled);
    EXPECT_FALSE(back.hAxis2Style.enabled);
    EXPECT_FALSE(back.vAxis2Style.enabled);
}

TEST(FCPlotAreaRecord, Version1PieKeepsTheFirstSeriesWithTheOutline)
{
    FCFillStyle red;
    red.type = kFCFillSolid;
    red.color = FCColor(255, 0, 0, 255);
    FCFillStyle blue;
    blue.type = kFCFillSolid;
    blue.color = FCColor(0, 0, 255, 255);
    // Both series are drawn by the pie, but one style is left after the read. Red against blue
    // shows that it is the first, and the outline 2 moves from the plot record to that style's
    // slice.
    RecordBytes r = version1({oldSeriesRecord(red), oldSeriesRecord(blue)}, {oldPieRecord(2, {0, 1})});
    FCPlotAreaStyle back;
    ASSERT_EQ(readRecord(back, r), kZBOSOk);
    ASSERT_EQ(back.seriesStyles.count, 1);
    EXPECT_EQ(back.baseSeriesCount, 1);
    FCPieValueStyle const& slice = back.seriesStyles.data[0]->defaultValueStyle.pie;
    // Records of version 1 hold no per-value fills: the slice takes the fill.
    EXPECT_EQ(slice.fill.color, red.color);
    EXPECT_EQ(slice.outlineMode, 2);
    EXPECT_EQ(back.seriesStyles.data[0]->owner, &back);
}

TEST(FCPlotAreaRecord, Version1ColumnsAreConvertedAndFlipped)
{
    FCFillStyle gradient;
    gradient.type = kFCFillLinear;
    gradient.direction = 1;
    FCPlotColumnStyle columns(nullptr);
    columns.addSeries(0);
    columns.addSeries(1);
    RecordBytes r = version1({oldSeriesRecord(gradient), oldSeriesRecord(gradient)}, {plotRecord(columns)});
    FCPlotAreaStyle back;
    ASSERT_EQ(readRecord(back, r), kZBOSOk);
    ASSERT_EQ(back.seriesStyles.count, 2);
    EXPECT_EQ(back.baseSeriesCount, 2);
    // The expected fill is made with the same reversal that the conversion has to apply once. A
    // gradient reversed twice or not at all would not compare equal.
    FCFillStyle reversed = gradient;
    reversed.reverseGradient();
    for (int i = 0; i < 2; ++i) {
        FCSeriesStyle const* series = back.seriesStyles.data[i];
        EXPECT_EQ(series->defaultValueStyle.frame.fill.isEqual(reversed), 1) << i;
        // Converted for columns: the all-sides byte 0 and the label mode 1
        // of a version 1 record; contents become the Y value.
        EXPECT_FALSE(series->defaultValueStyle.frame.allSides);
        EXPECT_EQ(series->defaultLabelStyle.contents, 0x04);
    }
}

TEST(FCPlotAreaRecord, APlotStyleThatCannotBeReadStopsTheRead)
{
    FCPlotAreaStyle s;
    fill(s);
    RecordBytes r = recordOf(s);
    // The offset skips the version word, the border, the fill and the series count, then each
    // series record. It ends at the count of plot styles.
    size_t plotsAt = 4 + recordOf(s.border).size() + recordOf(s.fill).size() + 4;
    for (int i = 0; i < 3; ++i)
        plotsAt += recordOf(*s.seriesStyles.data[i]).size();
    // The second plot style's version word made unknown.
    size_t secondAt = plotsAt + 4 + plotRecord(*s.plotStyles.data[0]).size();
    RecordBytes bad = r;
    RecordBytes v = le32(99);
    std::copy(v.begin(), v.end(), bad.begin() + long(secondAt) + 4);
    FCPlotAreaStyle back;
    EXPECT_EQ(readRecord(back, bad), kZBOSMalformed);
    // The first plot style was complete and stays in the list; the failed one leaves no null entry
    // behind.
    ASSERT_EQ(back.plotStyles.count, 1);
    EXPECT_NE(back.plotStyles.data[0], nullptr);
}

TEST(FCPlotAreaRecord, HostileCountsFailBeforeAllocating)
{
    FCPlotAreaStyle s;
    fill(s);
    RecordBytes r = recordOf(s);
    size_t seriesAt = 4 + recordOf(s.border).size() + recordOf(s.fill).size();
    size_t plotsAt = seriesAt + 4;
    for (int i = 0; i < 3; ++i)
        plotsAt += recordOf(*s.seriesStyles.data[i]).size();
    // The same two counts are put in place of the series count and of the plot count. Neither can
    // be met by the bytes that follow.
    for (size_t at : {seriesAt, plotsAt}) {
        for (uint32_t count : {0x7FFFFFFFu, 0x10000000u}) {
            RecordBytes bad = r;
            RecordBytes c = le32(count);
            std::copy(c.begin(), c.end(), bad.begin() + long(at));
            FCPlotAreaStyle back;
            ZBOSError status;
            {
                // No memory for the series styles before the plots: the
                // count alone is refused.
                ZBAllocFailure limit(at == seriesAt ? 0 : 1 << 20);
                // The plot count comes after the series styles, which need memory to be read, so
                // that case gets a large allowance. The expected status is a malformed record, not
                // a lack of memory, which shows that the count is refused first.
                status = readRecord(back, bad);
            }
            EXPECT_EQ(status, kZBOSMalformed) << at << " " << count;
        }
    }
    // A version 1 record with a huge count of older series records.
    RecordBytes old = version1({}, {});
    RecordBytes c = le32(0x40000000u);
    // The count of older series follows the version word, border and fill here too. The plain fill
    // has the size of a default one, so s, which has another fill, is not used for that part.
    size_t countAt = 4 + recordOf(s.border).size() + recordOf(FCFillStyle()).size();
    std::copy(c.begin(), c.end(), old.begin() + long(countAt));
    FCPlotAreaStyle back;
    EXPECT_EQ(readRecord(back, old), kZBOSMalformed);
}

TEST(FCPlotAreaRecord, TruncatedRecordsFailAtEveryLength)
{
    FCPlotAreaStyle s;
    fill(s);
    RecordBytes whole = recordOf(s);
    // Each length from 0 to one byte short of the whole is tried, so the cut falls inside each
    // field and also between fields, where a missing error check is easiest to overlook.
    for (size_t n = 0; n < whole.size(); ++n) {
        FCPlotAreaStyle back;
        EXPECT_NE(readRecord(back, RecordBytes(whole.begin(), whole.begin() + long(n))), kZBOSOk) << n;
    }
    FCFillStyle gradient;
    gradient.type = kFCFillLinear;
    // The older layouts take other paths through the reader, so a version 1 record with a series
    // and a pie is cut in the same way.
    RecordBytes old = version1({oldSeriesRecord(gradient)}, {oldPieRecord(1, {0})});
    for (size_t n = 0; n < old.size(); ++n) {
        FCPlotAreaStyle back;
        EXPECT_NE(readRecord(back, RecordBytes(old.begin(), old.begin() + long(n))), kZBOSOk) << n;
    }
}

TEST(FCPlotAreaRecord, ReadsWithoutLengthAsWithIt)
{
    FCPlotAreaStyle s;
    fill(s);
    RecordBytes whole = recordOf(s);
    TrickleInStream in(whole);
    FCPlotAreaStyle back;
    // read is called directly on the stream here. The result must be byte for byte the same as
    // from a memory stream.
    back.read(in);
    EXPECT_EQ(in.getError(), kZBOSOk);
    EXPECT_EQ(recordOf(back), whole);
}

TEST(FCPlotAreaRecord, ReadingWithoutMemoryFailsCleanly)
{
    FCPlotAreaStyle s;
    fill(s);
    RecordBytes whole = recordOf(s);
    bool succeeded = false;
    // The allowance grows by 3 per round, so memory runs out at ever later points of the read.
    // Each round uses a new style, whose destructor has to release what a failed read left. The
    // loop must reach a success before 2000.
    for (int allowed = 0; allowed < 2000 && !succeeded; allowed += 3) {
        FCPlotAreaStyle back;
        ZBOSError status;
        {
            // The limit ends with this block, because recordOf below allocates memory itself.
            ZBAllocFailure limit(allowed);
            status = readRecord(back, whole);
        }
        if (status == kZBOSOk) {
            succeeded = true;
            EXPECT_EQ(recordOf(back), whole);
        }
    }
    EXPECT_TRUE(succeeded);
}
