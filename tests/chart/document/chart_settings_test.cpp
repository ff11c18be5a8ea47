/*
 * Exercises the binary settings record of a chart: fcWriteChartSettings turns a chart's style into
 * bytes, and fcReadChartSettings applies such bytes to another chart. The helpers settingsOf and
 * readSettings wrap the two calls in memory streams, while Record builds the same layout by hand
 * so that a test can feed in values the writer would not produce. The tests compare whole records
 * byte for byte, or look at single style fields after a read. Many also check the stream's status,
 * because a read can return true and still have met a damaged record. Each test builds its own
 * charts, so the order of the tests does not matter.
 */
#include "chart/document/chart_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/number_printer.h"
#include "base/number_printer_params.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/property_streams.h"
#include "chart/document/style_file.h"
#include "chart/layout/legend_style.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "io/memory_streams.h"
#include "support/stream_fixtures.h"

namespace {

typedef std::vector<unsigned char> ByteVec;

// Returns a copy of the bytes, since the memory stream ends with this call. A null data gives a
// record that stops after its series count of 0; with data, one block per series follows the
// count.
ByteVec settingsOf(FCChartArea& area, FCData* data)
{
    ZBOutMemStream memory;
    FCSPOutStream out(&memory);
    fcWriteChartSettings(&area, &out, data);
    return ByteVec(memory.data, memory.data + memory.size);
}

// Reads bytes into area; the stream's status afterwards in *status.
bool readSettings(FCChartArea& area, ByteVec const& bytes, ZBOSError* status = nullptr)
{
    // An empty vector becomes a stream of length 0. The stream has to be declared before the
    // reader on the next line, which holds its address and so must go first.
    ZBInMemStream memory(bytes.data(), static_cast<int>(bytes.size()));
    FCSPInStream in(&memory);
    // The result and the status answer different questions: a record with a good version that
    // breaks off later still returns true, and the break shows in the status.
    bool result = fcReadChartSettings(&area, &in);
    if (status)
        *status = in.getError();
    return result;
}

// Chart data with n new series and nothing else set. The tests use it to choose how many series
// blocks the writer puts out.
struct DataOf {
    explicit DataOf(int n)
    {
        for (int i = 0; i < n; ++i)
            data.newSeries();
    }
    FCData data;
};

// A UTF-8 string record.
Bytes& utf8(Bytes& b, std::string const& text)
{
    // The length counts bytes, not characters: a no-break space followed by an x has length 3. An
    // empty text is four zero bytes.
    return b.le32(static_cast<uint32_t>(text.size())).text(text);
}

// The smallest number format record: kind 1, 2 decimals, no texts.
Bytes& plainPrinter(Bytes& b)
{
    // The whole record takes 37 bytes: 4 + 4 + 1 up to here, 16 for the four empty texts, 4 for
    // the number 1033 and 8 for the last two empty texts. The block sizes worked out further down
    // rest on this.
    b.le32(1).le32(2).u8(1);
    for (int i = 0; i < 4; ++i)
        utf8(b, "");
    b.le32(1033);
    utf8(b, "");
    return utf8(b, "");
}

// A record put together field by field, each part replaceable.
struct Record {
    // The defaults form a record that reads without error, so a test sets just the field it is
    // about. Version 1 is what the writer puts out; the neighbours 0 and 2 are refused.
    uint32_t version = 1;
    // The record holds pixels, while the style holds 20 units per pixel: a height of 300 here
    // reads as 6000 there.
    uint32_t width = 600;
    uint32_t height = 300;
    uint32_t frameRate = 24;
    uint8_t compress = 0;
    std::string decimal = ".";
    std::string thousands = ",";
    uint8_t legendShown = 1;
    // The legend position travels as a column and row pair. The pair (0, 0) is outside the
    // positions' table and reads as position 1.
    uint32_t legendColumn = 0;
    uint32_t legendRow = 0;
    // Written to each of the four axes. The reader holds it to 1 to 10000, and 0x80000000 has to
    // come out as 10000, so it must be judged as an unsigned value; taken as a negative one it
    // would end up at 1.
    uint32_t minorDivisions = 2;
    // The number of blocks that bytes() appends, all with the same contents. With 0 the record
    // ends right after the count.
    uint32_t seriesCount = 0;
    // One series block: optional interval, label mode, colour, contents.
    bool withInterval = false;
    uint32_t labelMode = 1;
    bool withColor = false;
    uint32_t contents = 0;
    std::string separator = "; ";

    // The order of the calls is the layout. The record has no tags or offsets, so a field added,
    // dropped or moved here shifts the meaning of everything behind it.
    Bytes bytes() const
    {
        Bytes b;
        // The fixed values are animate 1, looping 0 and locale 127.
        b.le32(version).le32(width).le32(height).u8(1).le32(frameRate).u8(0).u8(compress).le32(127);
        utf8(b, decimal);
        utf8(b, thousands);
        // The two zero bytes are the legend's reversed and horizontal flags.
        b.u8(legendShown).u8(0).u8(0).le32(legendColumn).le32(legendRow);
        for (int axis = 0; axis < 4; ++axis) {
            // The seven flags are logarithmic, reversed, fixed minimum, fixed maximum, fixed
            // crossing, cross at maximum and fixed major step. A set flag for a minimum, maximum,
            // crossing or step is followed directly by its 8-byte value, so turning one of these
            // zeros into 1 alone would make the reader take later bytes for that value.
            b.u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).le32(minorDivisions);
            plainPrinter(b);
        }
        b.le32(seriesCount);
        for (uint32_t i = 0; i < seriesCount; ++i) {
            b.u8(1);
            if (withInterval)
                b.u8(1).le32(4);
            else
                b.u8(0);
            b.le32(labelMode);
            // The colour bytes come as blue, green, red, alpha: these four read as red 0x11, green
            // 0x22, blue 0x33 and alpha 0x44.
            if (withColor)
                b.u8(1).u8(0x33).u8(0x22).u8(0x11).u8(0x44);
            else
                b.u8(0);
            b.le32(contents);
            utf8(b, separator);
            plainPrinter(b);
        }
        return b;
    }
};

ByteVec vec(Bytes const& b)
{
    return b.data;
}

// A chart whose settings all differ from a new chart's: 800 x 450 pixels,
// every movie flag turned, locale 1031 with its separators, the legend
// hidden, reversed, horizontal at position 12, every axis with all its
// options, two series styles with their own label settings.
void changeEverything(FCChartArea& area)
{
    FCChartAreaStyle& style = *area.style;
    // Sides are given in twentieths of a pixel: 16000 / 20 = 800 and 9000 / 20 = 450.
    style.setSize(16000, 9000, false);
    style.animate = false;
    // The record has room for a whole number only, so this reads back as 30. The fraction shows
    // that it is dropped without disturbing a second write.
    style.frameRate = 30.7f;
    style.looping = true;
    style.compress = false;
    style.numberFormat->lcid = 1031;
    style.numberFormat->decimalSeparator = L',';
    style.numberFormat->thousandsSeparator = L'.';
    style.legendStyle->visible = false;
    style.legendStyle->reverseOrder = true;
    style.legendStyle->horizontal = true;
    style.legendStyle->position = kFCLegendBottomRight;
    FCPlotAreaStyle& plotArea = *style.plotAreaStyle;
    for (FCAxisStyle* axis : {&plotArea.hAxis1Style, &plotArea.vAxis1Style, &plotArea.hAxis2Style,
                              &plotArea.vAxis2Style}) {
        axis->logarithmic = true;
        axis->reversed = true;
        // The minimum, maximum, crossing value and major step travel only while their flags are
        // set, so each value below needs its flag to reach the record.
        axis->fixedMinimum = true;
        axis->minimum = -2.5;
        axis->fixedMaximum = true;
        axis->maximum = 99;
        axis->fixedCrossing = true;
        axis->crossingValue = 4;
        axis->crossAtMaximum = true;
        axis->fixedMajorStep = true;
        axis->majorStep = 0.5;
        axis->minorDivisions = 7;
        axis->numberFormat.kind = kZbPrintPercent;
        axis->numberFormat.decimals = 4;
    }
    // The styles must exist before ownSeriesStyle is asked for them in the loop below.
    plotArea.ensureSeriesStyles(2);
    for (int i = 0; i < 2; ++i) {
        FCSeriesStyle& series = *plotArea.ownSeriesStyle(i);
        series.showInLegend = false;
        series.fixedLabelInterval = true;
        // Intervals 3 and 4 differ, so two series blocks applied in the wrong order would be
        // noticed.
        series.labelInterval = 3 + i;
        series.labelMode = kFCShowMinMax;
        // Bits 1 to 6, which is every bit the reader keeps, so the value survives a round trip
        // unchanged.
        series.defaultLabelStyle.contents = 0x7E;
        series.defaultLabelStyle.separator = ZBStringW(L" | ");
        series.defaultNumberPrinter.kind = kZbPrintScientific;
        series.defaultNumberPrinter.showPrefix = true;
        // The euro sign takes three bytes in UTF-8, so a length counted in characters would break
        // the record here.
        series.defaultNumberPrinter.prefix = ZBStringW(L"\u20AC");
    }
}

// Hands a new chart to the caller, who deletes it. The check is an EXPECT because a gtest ASSERT
// can only be used in a function returning void; callers therefore test the pointer themselves.
FCChartArea* loadDefault()
{
    FCChartArea* area = nullptr;
    EXPECT_EQ(fcLoadDefaultStyle(&area), kFCStyleRead);
    return area;
}

} // namespace

// The built-in default style: 600 x 300 pixels, animated at 24 frames per
// second, looping, not compressed, the chart's own locale (127 as held),
// separators "." and ",".
TEST(ChartSettings, DefaultStyleRecordStart)
{
    FCChartArea* area = loadDefault();
    ASSERT_NE(area, nullptr);
    ByteVec bytes = settingsOf(*area, nullptr);
    // Read in order: version 1, width 0x0258 = 600, height 0x012C = 300, animate 1, frame rate
    // 0x18 = 24, looping 1, compress 0, locale 0x7F = 127, then each separator as a 4-byte length
    // of 1 and its character. That is 33 bytes.
    ByteVec expected = {0x01, 0x00, 0x00, 0x00, 0x58, 0x02, 0x00, 0x00, 0x2C, 0x01, 0x00, 0x00, 0x01, 0x18, 0x00, 0x00, 0x00,
                        0x01, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x2E, 0x01, 0x00, 0x00, 0x00, 0x2C};
    // Guards the iterator range on the next line, which would otherwise run past the end of a
    // short record.
    ASSERT_GT(bytes.size(), expected.size());
    EXPECT_EQ(ByteVec(bytes.begin(), bytes.begin() + long(expected.size())), expected);
    // Without data the record ends with a series count of 0.
    EXPECT_EQ(ByteVec(bytes.end() - 4, bytes.end()), (ByteVec{0, 0, 0, 0}));
    delete area;
}

// Written, read into a new chart and written again: the same bytes, for the
// built-in default and for a chart changed in every field, with a series
// that has no series style yet.
TEST(ChartSettings, WriteReadWriteGivesTheSameBytes)
{
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "built-in default" : "changed chart");
        FCChartArea* source = kind == 0 ? loadDefault() : new FCChartArea();
        ASSERT_NE(source, nullptr);
        if (kind == 1)
            changeEverything(*source);
        // Three series against the two styles made by changeEverything: the writer has to produce
        // a block for the third one as well.
        DataOf data(3);
        ByteVec first = settingsOf(*source, &data.data);

        FCChartArea target;
        // A start value that is not a success code, so the check below passes only if the stream's
        // real status was stored.
        ZBOSError status = -99;
        EXPECT_TRUE(readSettings(target, first, &status));
        EXPECT_EQ(status, kZBOSOk);
        // Reading makes a series style for each block, including the series that had none in the
        // source.
        EXPECT_GE(target.style->plotAreaStyle->seriesStyles.count, 3);
        EXPECT_EQ(settingsOf(target, &data.data), first);
        EXPECT_EQ(target.style->width, source->style->width);
        EXPECT_EQ(target.style->legendStyle->position, source->style->legendStyle->position);
        delete source;
    }
}

TEST(ChartSettings, OtherVersionsAreRejected)
{
    FCChartArea area;
    ByteVec before = settingsOf(area, nullptr);
    Record record;
    // A size other than the chart's own: if a refused record were applied in part, the comparison
    // of the bytes would show it.
    record.width = 800;
    for (uint32_t version : {0u, 2u, 0xFFFFFFFFu}) {
        record.version = version;
        ZBOSError status = 0;
        EXPECT_FALSE(readSettings(area, vec(record.bytes()), &status));
        EXPECT_EQ(status, kZBOSMalformed);
        EXPECT_EQ(settingsOf(area, nullptr), before);
    }
    // Nothing to read: no version either.
    EXPECT_FALSE(readSettings(area, ByteVec()));
    EXPECT_EQ(settingsOf(area, nullptr), before);
}

// Hand-built records and what the chart takes from them.
TEST(ChartSettings, ReadingHoldsValuesToTheirLimits)
{
    // One row of the table: change edits a default Record before it is turned into bytes, and
    // check looks at the style that results from reading it.
    struct Case {
        char const* name;
        std::function<void(Record&)> change;
        std::function<void(FCChartAreaStyle&)> check;
    };
    std::vector<Case> cases = {
        {"width 0 is 1 pixel, then the chart's smallest side",
         [](Record& r) { r.width = 0; },
         [](FCChartAreaStyle& s) {
             // Width 0 is first raised to 1 pixel, which is 20 units, and that is still below the
             // smallest side. The height keeps its default: 300 x 20 = 6000.
             EXPECT_EQ(s.width, kFCMinChartSide);
             EXPECT_EQ(s.height, 6000);
         }},
        {"sides beyond 100,000 pixels",
         [](Record& r) {
             // Such a number times 20 does not fit in 32 bits, so the limit has to be applied
             // before pixels are turned into units.
             r.width = 0xFFFFFFFF;
             r.height = 0xFFFFFFFF;
         },
         [](FCChartAreaStyle& s) {
             EXPECT_EQ(s.width, kFCMaxChartSide);
             EXPECT_EQ(s.height, kFCMaxChartSide);
         }},
        {"frame rate above the limit", [](Record& r) { r.frameRate = 500; },
         [](FCChartAreaStyle& s) { EXPECT_EQ(s.frameRate, kFCMaxFrameRate); }},
        {"frame rate 0", [](Record& r) { r.frameRate = 0; },
         [](FCChartAreaStyle& s) { EXPECT_EQ(s.frameRate, kFCMinFrameRate); }},
        {"compress clears protect", [](Record& r) { r.compress = 1; },
         [](FCChartAreaStyle& s) {
             EXPECT_TRUE(s.compress);
             EXPECT_FALSE(s.protect);
         }},
        {"empty separators",
         [](Record& r) {
             r.decimal = "";
             r.thousands = "";
         },
         [](FCChartAreaStyle& s) {
             EXPECT_EQ(s.numberFormat->decimalSeparator, L'.');
             EXPECT_EQ(s.numberFormat->thousandsSeparator, L',');
         }},
        {"no-break spaces",
         [](Record& r) {
             // The two separators are treated differently. The decimal one keeps the no-break
             // space, while the thousands one takes the first character of its text, drops the x
             // and turns the no-break space into a plain one.
             r.decimal = "\xC2\xA0";
             r.thousands = "\xC2\xA0x";
         },
         [](FCChartAreaStyle& s) {
             EXPECT_EQ(s.numberFormat->decimalSeparator, 0x00A0);
             EXPECT_EQ(s.numberFormat->thousandsSeparator, L' ');
         }},
        {"legend hidden", [](Record& r) { r.legendShown = 0; },
         [](FCChartAreaStyle& s) { EXPECT_FALSE(s.legendStyle->visible); }},
        {"minor divisions 0", [](Record& r) { r.minorDivisions = 0; },
         [](FCChartAreaStyle& s) { EXPECT_EQ(s.plotAreaStyle->vAxis2Style.minorDivisions, 1); }},
        {"minor divisions above the limit", [](Record& r) { r.minorDivisions = 0x80000000; },
         [](FCChartAreaStyle& s) { EXPECT_EQ(s.plotAreaStyle->hAxis1Style.minorDivisions, 10000); }},
        {"label mode 0", [](Record& r) {
             // A series block is needed for the label mode to be in the record at all, as the
             // default Record has none.
             r.seriesCount = 1;
             r.labelMode = 0;
         },
         [](FCChartAreaStyle& s) { EXPECT_EQ(s.plotAreaStyle->seriesStyles.data[0]->labelMode, kFCShowEveryNth); }},
        {"label mode 8", [](Record& r) {
             r.seriesCount = 1;
             r.labelMode = 8;
         },
         [](FCChartAreaStyle& s) { EXPECT_EQ(s.plotAreaStyle->seriesStyles.data[0]->labelMode, kFCShowEveryNth); }},
        {"label mode 5", [](Record& r) {
             // Two series, with the check on the second, so the first block must have been read to
             // its exact end for the mode to be found.
             r.seriesCount = 2;
             r.labelMode = 5;
         },
         [](FCChartAreaStyle& s) { EXPECT_EQ(s.plotAreaStyle->seriesStyles.data[1]->labelMode, kFCShowMinimum); }},
        {"label contents keep bits 1 to 6", [](Record& r) {
             r.seriesCount = 1;
             r.contents = 0xFFFFFFFF;
         },
         [](FCChartAreaStyle& s) {
             EXPECT_EQ(s.plotAreaStyle->seriesStyles.data[0]->defaultLabelStyle.contents, 0x7E);
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record and a new chart for every case, so that no change carries over to the next
        // one.
        Record record;
        c.change(record);
        FCChartArea area;
        ZBOSError status = -99;
        EXPECT_TRUE(readSettings(area, vec(record.bytes()), &status));
        EXPECT_EQ(status, kZBOSOk);
        c.check(*area.style);
    }
}

// Every pair of the legend table reads as its position, (0, 0) and pairs
// outside the table as 1; a position that changes clears the legend's
// offsets, the same position keeps them. Position 0 and positions outside
// 0 to 12 are written as (0, 0).
TEST(ChartSettings, LegendPositions)
{
    // Runs one step past both ends of the table, so -1, 0 and 13 cover the positions that have no
    // pair of their own.
    for (int32_t position = -1; position <= 13; ++position) {
        SCOPED_TRACE(position);
        FCChartArea source;
        source.style->legendStyle->position = position;
        ByteVec bytes = settingsOf(source, nullptr);
        int32_t expected = position >= 1 && position <= 12 ? position : 1;
        // The second value is the next position, with 12 going round to 1, so it always differs
        // from the expected one. For expected 12 the loop tries 12, which keeps the offsets 5 and
        // 7, and then 1, which clears them.
        for (int32_t current : {expected, expected % 12 + 1}) {
            FCChartArea target;
            target.style->legendStyle->position = current;
            target.style->legendStyle->offsetX = 5;
            target.style->legendStyle->offsetY = 7;
            ASSERT_TRUE(readSettings(target, bytes));
            EXPECT_EQ(target.style->legendStyle->position, expected);
            EXPECT_EQ(target.style->legendStyle->offsetX, current == expected ? 5 : 0);
            EXPECT_EQ(target.style->legendStyle->offsetY, current == expected ? 7 : 0);
        }
    }
    // Column 4 and row 3 lie just outside the table, and the last pair has a column that would be
    // -1 if taken as signed. The first element spells out its type so that the type of the list
    // can be deduced.
    for (std::vector<uint32_t> pair : {std::vector<uint32_t>{4, 0}, {0, 3}, {1, 3}, {0xFFFFFFFF, 1}}) {
        Record record;
        record.legendColumn = pair[0];
        record.legendRow = pair[1];
        FCChartArea target;
        // Starts at another position, so the expected one can only come from the read.
        target.style->legendStyle->position = kFCLegendTop;
        ASSERT_TRUE(readSettings(target, vec(record.bytes())));
        EXPECT_EQ(target.style->legendStyle->position, kFCLegendRight);
    }
}

// Optional values are present exactly when their flag is set; without it
// the value stays where it was in the chart read into.
TEST(ChartSettings, OptionalValuesWithoutTheirFlag)
{
    FCChartArea source;
    FCAxisStyle& axis = source.style->plotAreaStyle->hAxis1Style;
    source.style->plotAreaStyle->ensureSeriesStyles(1);
    FCSeriesStyle& series = *source.style->plotAreaStyle->seriesStyles.data[0];
    DataOf data(1);
    axis.fixedMinimum = true;
    axis.minimum = 12.5;
    series.fixedLabelInterval = true;
    series.labelInterval = 6;
    ByteVec with = settingsOf(source, &data.data);
    axis.fixedMinimum = false;
    ByteVec withoutMinimum = settingsOf(source, &data.data);
    series.fixedLabelInterval = false;
    ByteVec withoutEither = settingsOf(source, &data.data);
    // The minimum is a double of 8 bytes and the label interval an integer of 4. The flag bytes
    // stay in the record either way, so the sizes differ by the values alone.
    EXPECT_EQ(with.size(), withoutMinimum.size() + 8);
    EXPECT_EQ(withoutMinimum.size(), withoutEither.size() + 4);

    FCChartArea target;
    FCAxisStyle& read = target.style->plotAreaStyle->hAxis1Style;
    // Flags set and values unlike the source's, so that the read below must clear the flags and
    // yet leave -7 and 9 alone.
    read.fixedMinimum = true;
    read.minimum = -7;
    target.style->plotAreaStyle->ensureSeriesStyles(1);
    FCSeriesStyle& readSeries = *target.style->plotAreaStyle->seriesStyles.data[0];
    readSeries.fixedLabelInterval = true;
    readSeries.labelInterval = 9;
    ASSERT_TRUE(readSettings(target, withoutEither));
    EXPECT_FALSE(read.fixedMinimum);
    EXPECT_EQ(read.minimum, -7);
    EXPECT_FALSE(readSeries.fixedLabelInterval);
    EXPECT_EQ(readSeries.labelInterval, 9);

    // The second read goes into the same chart and shows that values left over from before give
    // way once the flag is there.
    ASSERT_TRUE(readSettings(target, with));
    EXPECT_TRUE(read.fixedMinimum);
    EXPECT_EQ(read.minimum, 12.5);
    EXPECT_TRUE(readSeries.fixedLabelInterval);
    EXPECT_EQ(readSeries.labelInterval, 6);
}

// Label modes outside 2 to 7 are written as every n-th (1) and read back so.
TEST(ChartSettings, LabelModeNoneTravelsAsEveryNth)
{
    FCChartArea source;
    source.style->plotAreaStyle->ensureSeriesStyles(1);
    FCSeriesStyle& series = *source.style->plotAreaStyle->seriesStyles.data[0];
    DataOf data(1);
    std::vector<ByteVec> records;
    // One mode below the range, the lowest written value itself, and one just above the range. All
    // three have to give the same record.
    for (int32_t mode : {kFCShowNone, kFCShowEveryNth, 8}) {
        series.labelMode = mode;
        records.push_back(settingsOf(source, &data.data));
    }
    EXPECT_EQ(records[0], records[1]);
    EXPECT_EQ(records[2], records[1]);
    FCChartArea target;
    target.style->plotAreaStyle->ensureSeriesStyles(1);
    // The mode "none" in the chart read into does not survive either, since the record always
    // states a mode.
    target.style->plotAreaStyle->ownSeriesStyle(0)->labelMode = kFCShowNone;
    ASSERT_TRUE(readSettings(target, records[0]));
    EXPECT_EQ(target.style->plotAreaStyle->seriesStyles.data[0]->labelMode, kFCShowEveryNth);
}

// The chart's separators travel as their UTF-8: a no-break space as C2 A0,
// which reads back as a plain space.
TEST(ChartSettings, NoBreakSpaceSeparator)
{
    FCChartArea source;
    source.style->numberFormat->thousandsSeparator = 0x00A0;
    ByteVec bytes = settingsOf(source, nullptr);
    ByteVec expected = {0x01, 0x00, 0x00, 0x00, 0x2E, 0x02, 0x00, 0x00, 0x00, 0xC2, 0xA0};
    // The slice needs 34 bytes: 23 bytes of fixed fields come first, then 4 + 1 for the decimal
    // point and 4 + 2 for the no-break space.
    ASSERT_GT(bytes.size(), 34u);
    EXPECT_EQ(ByteVec(bytes.begin() + 23, bytes.begin() + 34), expected);
    FCChartArea target;
    ASSERT_TRUE(readSettings(target, bytes));
    EXPECT_EQ(target.style->numberFormat->thousandsSeparator, L' ');
}

// A colour in a series block recolours the series for the plot type of the
// plot style that holds it.
TEST(ChartSettings, SeriesColour)
{
    Record record;
    record.seriesCount = 2;
    record.withColor = true;
    FCChartArea area;
    FCPlotAreaStyle& plotArea = *area.style->plotAreaStyle;
    FCPlotStyle* columns = fcCreatePlotStyle(&plotArea, kFCPlotColumn);
    FCPlotStyle* lines = fcCreatePlotStyle(&plotArea, kFCPlotLine);
    ASSERT_TRUE(columns && lines);
    // Series 0 goes to the columns and series 1 to the lines, so the same colour has to take
    // effect for two different plot types.
    columns->addSeries(0);
    lines->addSeries(1);
    plotArea.plotStyles.append(columns);
    plotArea.plotStyles.append(lines);
    ASSERT_TRUE(readSettings(area, vec(record.bytes())));
    ASSERT_EQ(plotArea.seriesStyles.count, 2);
    int32_t types[2] = {kFCPlotColumn, kFCPlotLine};
    for (int i = 0; i < 2; ++i) {
        FCColor color;
        ASSERT_TRUE(plotArea.seriesStyles.data[i]->defaultValueStyle.getAverageColor(types[i], color));
        // Each colour channel may be off by 1, as the value is an average taken from the style,
        // not the stored bytes. Alpha has to match exactly.
        EXPECT_LE(std::abs(color.red - 0x11), 1);
        EXPECT_LE(std::abs(color.green - 0x22), 1);
        EXPECT_LE(std::abs(color.blue - 0x33), 1);
        EXPECT_EQ(color.alpha, 0x44);
    }
}

// The series of a record are assigned to plot styles before their blocks
// apply: unheld series join the last plot style, indices beyond the count
// go, and without a plot style a column style takes them all.
TEST(ChartSettings, SeriesAssignedToPlotStyles)
{
    Record record;
    record.seriesCount = 3;
    {
        FCChartArea area;
        FCPlotAreaStyle& plotArea = *area.style->plotAreaStyle;
        FCPlotStyle* lines = fcCreatePlotStyle(&plotArea, kFCPlotLine);
        ASSERT_NE(lines, nullptr);
        lines->addSeries(1);
        // Index 7 is outside a record of three series and has to disappear, while index 1 keeps
        // its place at the front.
        lines->addSeries(7);
        plotArea.plotStyles.append(lines);
        ASSERT_TRUE(readSettings(area, vec(record.bytes())));
        ASSERT_EQ(plotArea.plotStyles.count, 1);
        // The plot style started with 1 and 7. With 7 gone, the unheld series 0 and 2 follow in
        // rising order, which gives 1, 0, 2.
        ASSERT_EQ(lines->seriesIndices.count, 3);
        EXPECT_EQ(lines->seriesIndices.data[0], 1);
        EXPECT_EQ(lines->seriesIndices.data[1], 0);
        EXPECT_EQ(lines->seriesIndices.data[2], 2);
        EXPECT_EQ(plotArea.seriesStyles.count, 3);
    }
    {
        FCChartArea area;
        FCPlotAreaStyle& plotArea = *area.style->plotAreaStyle;
        ASSERT_TRUE(readSettings(area, vec(record.bytes())));
        ASSERT_EQ(plotArea.plotStyles.count, 1);
        EXPECT_EQ(plotArea.plotStyles.data[0]->plotType, kFCPlotColumn);
        EXPECT_EQ(plotArea.plotStyles.data[0]->seriesIndices.count, 3);
        // The lookup by series index has to agree with the list of plot styles, so each series is
        // checked on its own.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(plotArea.findPlotStyleBySeries(i), plotArea.plotStyles.data[0]) << i;
    }
}

// The record of a chart without data has no series blocks; read back into
// the same chart it leaves the plots and the series looks as they were.
TEST(ChartSettings, ARecordWithoutSeriesAssignsNothing)
{
    FCChartArea area;
    FCPlotAreaStyle& plotArea = *area.style->plotAreaStyle;
    FCPlotStyle* lines = fcCreatePlotStyle(&plotArea, kFCPlotLine);
    ASSERT_NE(lines, nullptr);
    lines->addSeries(0);
    lines->addSeries(1);
    ASSERT_TRUE(plotArea.plotStyles.append(lines));
    plotArea.ensureSeriesStyles(2);
    plotArea.ownSeriesStyle(1)->labelMode = kFCShowLast;

    // A count of 0 must not be treated like other counts: dropping all indices beyond it would
    // empty the line plot.
    ByteVec record = settingsOf(area, nullptr);
    ZBOSError status = -99;
    EXPECT_TRUE(readSettings(area, record, &status));
    EXPECT_EQ(status, kZBOSOk);
    ASSERT_EQ(plotArea.plotStyles.count, 1);
    EXPECT_EQ(plotArea.plotStyles.data[0]->plotType, kFCPlotLine);
    EXPECT_EQ(plotArea.plotStyles.data[0]->seriesIndices.count, 2);
    ASSERT_EQ(plotArea.seriesStyles.count, 2);
    EXPECT_EQ(plotArea.seriesStyles.data[1]->labelMode, kFCShowLast);
    EXPECT_EQ(settingsOf(area, nullptr), record);
}

// A series count that the bytes left cannot hold stops the reading at once:
// nothing is made for it.
TEST(ChartSettings, SeriesCountBeyondTheBytesLeft)
{
    FCChartArea source;
    source.style->setSize(8000, 4000, false);
    ByteVec bytes = settingsOf(source, nullptr);
    // Without data the last four bytes are the series count, so cutting them off lets another
    // count take their place.
    bytes.resize(bytes.size() - 4);
    // In little-endian order these bytes are 0x7FFFFFFF, the largest signed 32-bit number.
    for (unsigned char b : {0xFF, 0xFF, 0xFF, 0x7F})
        bytes.push_back(b);
    // Ten bytes are fewer than a single block needs, so the count is impossible whatever these
    // bytes say.
    bytes.insert(bytes.end(), 10, 0);

    FCChartArea target;
    target.style->plotAreaStyle->ensureSeriesStyles(2);
    ZBOSError status = 0;
    // Still true, because the version was good and the fields before the count have been applied,
    // as the width of 8000 shows.
    EXPECT_TRUE(readSettings(target, bytes, &status));
    EXPECT_EQ(status, kZBOSMalformed);
    EXPECT_EQ(target.style->width, 8000);
    EXPECT_EQ(target.style->plotAreaStyle->seriesStyles.count, 2);

    // The smallest block takes 52 bytes: two of them need 104.
    Record record;
    record.seriesCount = 2;
    // With an empty separator a block is 1 + 1 + 4 + 1 + 4 + 4 = 15 bytes, plus 37 for the number
    // format: the 52 bytes named above.
    record.separator = "";
    record.labelMode = kFCShowLast;
    ByteVec two = vec(record.bytes());
    FCChartArea whole;
    EXPECT_TRUE(readSettings(whole, two, &status));
    EXPECT_EQ(status, kZBOSOk);
    ASSERT_EQ(whole.style->plotAreaStyle->seriesStyles.count, 2);
    EXPECT_EQ(whole.style->plotAreaStyle->seriesStyles.data[1]->labelMode, kFCShowLast);
    FCChartArea cut;
    // 103 bytes remain after the count, one less than the two blocks need, so not even the first
    // block, which is whole, leaves a series style behind.
    EXPECT_TRUE(readSettings(cut, ByteVec(two.begin(), two.end() - 1), &status));
    EXPECT_EQ(status, kZBOSMalformed);
    EXPECT_EQ(cut.style->plotAreaStyle->seriesStyles.count, 0);
}

// On a stream that cannot tell its length, a count counts only when its
// blocks arrive.
TEST(ChartSettings, SeriesCountOnAStreamOfUnknownLength)
{
    Record record;
    record.seriesCount = 2;
    record.labelMode = 6;
    ByteVec two = vec(record.bytes());
    for (size_t cut : {two.size(), two.size() - 1}) {
        // Without a known length the reader cannot compare the count with the bytes left and finds
        // the end only by running into it.
        TrickleInStream trickle(ByteVec(two.begin(), two.begin() + long(cut)));
        FCSPInStream in(&trickle);
        FCChartArea area;
        EXPECT_TRUE(fcReadChartSettings(&area, &in));
        FCPlotAreaStyle& plotArea = *area.style->plotAreaStyle;
        if (cut == two.size()) {
            EXPECT_EQ(in.getError(), kZBOSOk);
            ASSERT_EQ(plotArea.seriesStyles.count, 2);
            EXPECT_EQ(plotArea.seriesStyles.data[1]->labelMode, kFCShowMaximum);
        } else {
            EXPECT_NE(in.getError(), kZBOSOk);
            // The first block arrived whole, yet no style was made: the series are left alone
            // until all blocks have been read.
            EXPECT_EQ(plotArea.seriesStyles.count, 0);
        }
    }
    // A count of 2^31 - 1 with no block behind it.
    ByteVec huge = vec(Record().bytes());
    // A default Record ends with its series count, so the last four bytes can be overwritten in
    // place to make 0x7FFFFFFF.
    huge.back() = 0x7F;
    huge.end()[-2] = huge.end()[-3] = huge.end()[-4] = 0xFF;
    TrickleInStream trickle(huge);
    FCSPInStream in(&trickle);
    FCChartArea area;
    // Making styles for the count before reading the blocks would ask for over two billion of them
    // here.
    EXPECT_TRUE(fcReadChartSettings(&area, &in));
    EXPECT_EQ(area.style->plotAreaStyle->seriesStyles.count, 0);
}

// A record cut inside the axis blocks applies the size read before the cut
// and leaves the series and plot styles as they were.
TEST(ChartSettings, RecordCutInsideTheAxes)
{
    FCChartArea source;
    changeEverything(source);
    DataOf data(2);
    ByteVec whole = settingsOf(source, &data.data);
    // Without data just the 4-byte series count follows the axes, so taking it off gives the
    // offset at which the axes end. The record with data starts with the same bytes.
    size_t axesEnd = settingsOf(source, nullptr).size() - 4;
    // A number format record is at least 37 bytes long, so 20 bytes before the end of the axes
    // lies inside the one of the last axis.
    ByteVec cut(whole.begin(), whole.begin() + long(axesEnd) - 20);

    FCChartArea target;
    FCPlotAreaStyle& plotArea = *target.style->plotAreaStyle;
    plotArea.ensureSeriesStyles(3);
    plotArea.ownSeriesStyle(1)->labelMode = kFCShowFirst;
    FCPlotStyle* plot = fcCreatePlotStyle(&plotArea, kFCPlotLine);
    ASSERT_NE(plot, nullptr);
    plot->addSeries(2);
    plotArea.plotStyles.append(plot);
    ZBOSError status = 0;
    EXPECT_TRUE(readSettings(target, cut, &status));
    EXPECT_NE(status, kZBOSOk);
    EXPECT_EQ(target.style->width, 16000);
    EXPECT_EQ(target.style->height, 9000);
    EXPECT_FALSE(target.style->legendStyle->visible);
    EXPECT_TRUE(plotArea.hAxis1Style.logarithmic);
    // The number format is applied as a whole or not at all: its kind arrived before the cut, but
    // the axis keeps its general format.
    EXPECT_EQ(plotArea.vAxis2Style.numberFormat.kind, kZbPrintGeneral);
    EXPECT_EQ(plotArea.seriesStyles.count, 3);
    EXPECT_EQ(plotArea.seriesStyles.data[1]->labelMode, kFCShowFirst);
    ASSERT_EQ(plotArea.plotStyles.count, 1);
    // The pointer is compared, so a plot style replaced by an equal copy would fail as well.
    EXPECT_EQ(plotArea.plotStyles.data[0], plot);
    EXPECT_EQ(plot->seriesIndices.count, 1);
}

// Cut at every byte, a record applies exactly its fields that arrived
// whole: the fields that changed form a run from the start.
TEST(ChartSettings, RecordCutAtEveryByteAppliesWhatArrived)
{
    FCChartArea source;
    changeEverything(source);
    DataOf data(2);
    ByteVec whole = settingsOf(source, &data.data);

    // Tells whether one field of the record has reached the style. It works only because
    // changeEverything gives the field a value that a new chart does not have.
    typedef std::function<bool(FCChartAreaStyle&)> Applied;
    // The list must follow the order of the record, since the loop at the end looks for a run from
    // the start. A field added to the record has to be entered at its matching place.
    std::vector<Applied> fields = {
        [](FCChartAreaStyle& s) { return s.width == 16000 && s.height == 9000; },
        [](FCChartAreaStyle& s) { return !s.animate; },
        [](FCChartAreaStyle& s) { return s.frameRate == 30; },
        [](FCChartAreaStyle& s) { return s.looping; },
        [](FCChartAreaStyle& s) { return !s.compress && !s.protect; },
        [](FCChartAreaStyle& s) { return s.numberFormat->lcid == 1031; },
        [](FCChartAreaStyle& s) { return s.numberFormat->decimalSeparator == L','; },
        [](FCChartAreaStyle& s) { return s.numberFormat->thousandsSeparator == L'.'; },
        [](FCChartAreaStyle& s) { return !s.legendStyle->visible; },
        [](FCChartAreaStyle& s) { return s.legendStyle->reverseOrder; },
        [](FCChartAreaStyle& s) { return s.legendStyle->horizontal; },
        [](FCChartAreaStyle& s) { return s.legendStyle->position == kFCLegendBottomRight; },
    };
    for (int a = 0; a < 4; ++a) {
        // Captures the index by value because the tests stored in the list outlive this loop. The
        // return type is spelled out as a reference; otherwise each call would copy the axis.
        auto axisOf = [a](FCChartAreaStyle& s) -> FCAxisStyle& {
            FCPlotAreaStyle& p = *s.plotAreaStyle;
            FCAxisStyle* axes[4] = {&p.hAxis1Style, &p.vAxis1Style, &p.hAxis2Style, &p.vAxis2Style};
            return *axes[a];
        };
        // Each flag comes directly before its value, so a cut between the two leaves the flag set
        // and the old value in place, which still counts as an unbroken run.
        std::vector<Applied> axisFields = {
            [axisOf](FCChartAreaStyle& s) { return axisOf(s).logarithmic; },
            [axisOf](FCChartAreaStyle& s) { return axisOf(s).reversed; },
            [axisOf](FCChartAreaStyle& s) { return axisOf(s).fixedMinimum; },
            [axisOf](FCChartAreaStyle& s) { return axisOf(s).minimum == -2.5; },
            [axisOf](FCChartAreaStyle& s) { return axisOf(s).fixedMaximum; },
            [axisOf](FCChartAreaStyle& s) { return axisOf(s).maximum == 99; },
            [axisOf](FCChartAreaStyle& s) { return axisOf(s).fixedCrossing; },
            [axisOf](FCChartAreaStyle& s) { return axisOf(s).crossingValue == 4; },
            [axisOf](FCChartAreaStyle& s) { return axisOf(s).crossAtMaximum; },
            [axisOf](FCChartAreaStyle& s) { return axisOf(s).fixedMajorStep; },
            [axisOf](FCChartAreaStyle& s) { return axisOf(s).majorStep == 0.5; },
            [axisOf](FCChartAreaStyle& s) { return axisOf(s).minorDivisions == 7; },
            [axisOf](FCChartAreaStyle& s) {
                return axisOf(s).numberFormat.kind == kZbPrintPercent && axisOf(s).numberFormat.decimals == 4;
            },
        };
        fields.insert(fields.end(), axisFields.begin(), axisFields.end());
    }
    // The series count precedes the blocks, so its test stands before those of the series fields.
    // The full list has 12 + 4 x 13 + 1 + 2 x 7 = 79 entries.
    fields.push_back([](FCChartAreaStyle& s) { return s.plotAreaStyle->seriesStyles.count == 2; });
    for (int i = 0; i < 2; ++i) {
        auto seriesOf = [i](FCChartAreaStyle& s) -> FCSeriesStyle& { return *s.plotAreaStyle->seriesStyles.data[i]; };
        // Has to be asked before seriesOf in each test below, because a short record leaves no
        // series styles and the index would go past the end of the array.
        auto has = [](FCChartAreaStyle& s) { return s.plotAreaStyle->seriesStyles.count == 2; };
        std::vector<Applied> seriesFields = {
            [seriesOf, has](FCChartAreaStyle& s) { return has(s) && !seriesOf(s).showInLegend; },
            [seriesOf, has](FCChartAreaStyle& s) { return has(s) && seriesOf(s).fixedLabelInterval; },
            [seriesOf, has, i](FCChartAreaStyle& s) { return has(s) && seriesOf(s).labelInterval == 3 + i; },
            [seriesOf, has](FCChartAreaStyle& s) { return has(s) && seriesOf(s).labelMode == kFCShowMinMax; },
            [seriesOf, has](FCChartAreaStyle& s) { return has(s) && seriesOf(s).defaultLabelStyle.contents == 0x7E; },
            [seriesOf, has](FCChartAreaStyle& s) {
                return has(s) && seriesOf(s).defaultLabelStyle.separator == ZBStringW(L" | ");
            },
            [seriesOf, has](FCChartAreaStyle& s) {
                return has(s) && seriesOf(s).defaultNumberPrinter.kind == kZbPrintScientific;
            },
        };
        fields.insert(fields.end(), seriesFields.begin(), seriesFields.end());
    }

    // Begins with no bytes at all and ends with the whole record. The result of the read is left
    // unchecked, as it is false while the version is incomplete and true afterwards.
    for (size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE(length);
        FCChartArea target;
        readSettings(target, ByteVec(whole.begin(), whole.begin() + long(length)));
        size_t applied = 0;
        // Counts the fields that took effect from the start of the list and stops at the first
        // that did not.
        while (applied < fields.size() && fields[applied](*target.style))
            ++applied;
        // Beyond that point nothing may have changed. A later field that did would mean the reader
        // had skipped one or taken bytes for the wrong field.
        for (size_t k = applied; k < fields.size(); ++k)
            EXPECT_FALSE(fields[k](*target.style)) << "field " << k << " applied after field " << applied;
        if (length == whole.size()) {
            EXPECT_EQ(applied, fields.size());
        }
    }
}

TEST(ChartSettings, ApplyIsRead)
{
    FCChartArea source;
    changeEverything(source);
    ByteVec bytes = settingsOf(source, nullptr);
    ZBInMemStream memory(bytes.data(), static_cast<int>(bytes.size()));
    FCSPInStream in(&memory);
    FCChartArea target;
    // With its last four arguments null, this call has to give the same chart as
    // fcReadChartSettings.
    EXPECT_TRUE(fcApplyChartSettings(&target, &in, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(settingsOf(target, nullptr), bytes);
}

// Without a chart style nothing is written or read.
TEST(ChartSettings, NoChart)
{
    ZBOutMemStream memory;
    FCSPOutStream out(&memory);
    EXPECT_EQ(fcWriteChartSettings(nullptr, &out, nullptr), 0);
    FCChartArea area;
    // The pointer is cleared after the delete so that neither the calls below nor the chart's own
    // clean-up can touch the freed legend style.
    delete area.style->legendStyle;
    area.style->legendStyle = nullptr;
    DataOf data(2);
    // A chart lacking just its legend style counts as having no style. The test for it has to come
    // before the first byte is written, or the size checked next would not be 0.
    EXPECT_EQ(fcWriteChartSettings(&area, &out, &data.data), 0);
    EXPECT_EQ(memory.size, 0);

    Record record;
    ByteVec bytes = vec(record.bytes());
    ZBInMemStream source(bytes.data(), static_cast<int>(bytes.size()));
    FCSPInStream in(&source);
    EXPECT_FALSE(fcReadChartSettings(&area, &in));
    EXPECT_FALSE(fcReadChartSettings(nullptr, &in));
    // Both refused reads left the stream at its start, so the chart is checked before even the
    // version is taken.
    EXPECT_EQ(source.tell(), 0);
}
