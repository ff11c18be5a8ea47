/*
 * Tests how a chart's categories and series are tied to runs of sheet cells, and how those ties
 * are stored, read back and edited. Most tests follow one path: grid() texts fill a sheet, the
 * orientation flag and plot styles are set, buildRefs() derives the references, and describe()
 * turns them into strings to compare. The flag and the styles must be in place before buildRefs(),
 * which works from both. The record tests add write() and read(), with exact bytes and damaged
 * input. The rest follow reference counts and the renumbering of styles when a series goes.
 */
#include "chart/document/data_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/document/chart_area_style.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/trend_style.h"
#include "chart/styles/trend_style_list.h"
#include "io/memory_streams.h"
#include "support/raw_sheet_probe.h"
#include "support/stream_fixtures.h"

namespace {

typedef std::vector<unsigned char> ByteVec;

// A reference as "row,column,count,r" (r: along a row, c: down a column),
// or "-" for none.
std::string describe(FCSDSRef const* ref)
{
    if (!ref)
        return "-";
    // The cast is unchecked, so a reference passed in must really be an FCRS_SDSRef, the type
    // these tests create themselves.
    FCRS_SDSRef const* run = static_cast<FCRS_SDSRef const*>(ref);
    return std::to_string(run->row) + "," + std::to_string(run->column) + "," + std::to_string(run->count)
           + (run->alongRow ? "r" : "c");
}

// The categories, then per series "title y x size" with X and size flags.
std::vector<std::string> describe(FCDataSource const& source)
{
    std::vector<std::string> out;
    out.push_back(describe(source.categories));
    for (int i = 0; i < source.series.count; ++i) {
        FCDataSource::Series const& s = source.series.data[i];
        // The flags come from their own fields and are not worked out from the references, so an
        // entry can show "-" for X and still end in " X", as the lone Y line of an XY plot does.
        out.push_back(describe(s.title) + " " + describe(s.y) + " " + describe(s.x) + " " + describe(s.size)
                      + (s.hasX ? " X" : "") + (s.hasSize ? " S" : ""));
    }
    return out;
}

SheetTexts grid(int rows, int columns)
{
    // Row 0 and column 0 get the text "t" so that they can serve as categories and titles. The
    // other cells get a number that names their place: row 2, column 3 gives "23".
    SheetTexts texts(static_cast<size_t>(rows), std::vector<std::wstring>(static_cast<size_t>(columns)));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            texts[size_t(r)][size_t(c)] = r == 0 || c == 0 ? L"t" : std::to_wstring(r * 10 + c);
    }
    return texts;
}

// Plot styles of the given types, plot i holding series i.
void addPlots(FCChartAreaStyle& style, std::vector<int> const& types)
{
    // A series beyond the end of the types gets no plot style at all, which the case of the odd XY
    // line relies on.
    for (size_t i = 0; i < types.size(); ++i) {
        FCPlotStyle* plot = fcCreatePlotStyle(style.plotAreaStyle, types[i]);
        plot->addSeries(static_cast<int>(i));
        style.plotAreaStyle->plotStyles.append(plot);
    }
}

ByteVec recordOf(FCDataSource const& source)
{
    ZBOutMemStream out;
    source.write(out);
    // The bytes are copied so that the result does not depend on the stream, which is gone after
    // the return.
    return ByteVec(out.data, out.data + out.size);
}

// One sheet shape with its plot types. The expected strings are what describe() returns, so a lone
// "-" means neither categories nor series.
struct BuildCase {
    const char* name;
    int rows;
    int columns;
    bool inRows;
    std::vector<int> plots; // plot types of series 0, 1, ...
    std::vector<std::string> expected;
};

TEST(DataSourceBuild, BuildsReferencesByOrientationAndPlotKind)
{
    // In the 4x4 bubble case one series takes three lines: row 1 gives X and the title cell 1,0,
    // row 2 gives Y and row 3 the sizes. An XY series takes two, so in "XY then column" columns 1
    // and 2 go to series 0 and column 3 is left for the column plot.
    BuildCase const cases[] = {
        {"one row", 1, 5, true, {}, {"-"}},
        {"one column", 5, 1, false, {}, {"-"}},
        {"2x2 in rows", 2, 2, true, {}, {"0,1,1r", "1,0,1r 1,1,1r - -"}},
        {"columns, column plot", 3, 3, false, {kFCPlotColumn},
         {"1,0,2c", "0,1,1c 1,1,2c - -", "0,2,1c 1,2,2c - -"}},
        {"bubble in rows", 4, 4, true, {kFCPlotBubble}, {"0,1,3r", "1,0,1r 2,1,3r 1,1,3r 3,1,3r X S"}},
        // The second series has no plot style and takes the first one's
        // needs; its line is the last, so it has Y values only.
        {"XY with an odd line", 4, 3, true, {kFCPlotXY},
         {"0,1,2r", "1,0,1r 2,1,2r 1,1,2r - X", "3,0,1r 3,1,2r - - X"}},
        {"XY then column", 4, 4, false, {kFCPlotXY, kFCPlotColumn},
         {"1,0,3c", "0,1,1c 1,2,3c 1,1,3c - X", "0,3,1c 1,3,3c - -"}},
        {"bubble without a size line", 3, 3, true, {kFCPlotBubble}, {"0,1,2r", "1,0,1r 2,1,2r 1,1,2r - X S"}},
    };
    for (BuildCase const& c : cases) {
        SCOPED_TRACE(c.name);
        FCRawSheet sheet;
        fillSheet(sheet, grid(c.rows, c.columns));
        sheet.seriesInRows = c.inRows;
        FCChartAreaStyle style;
        addPlots(style, c.plots);
        FCRSDataSource source;
        source.buildRefs(&sheet, &style);
        EXPECT_EQ(describe(source), c.expected);
    }
}

TEST(DataSourceBuild, WithoutAStyleEveryLineIsASeriesOfYValues)
{
    FCRawSheet sheet;
    fillSheet(sheet, grid(3, 4));
    sheet.seriesInRows = true;
    FCRSDataSource source;
    source.buildRefs(&sheet, nullptr);
    EXPECT_EQ(describe(source), (std::vector<std::string>{"0,1,3r", "1,0,1r 1,1,3r - -", "2,0,1r 2,1,3r - -"}));
    // Building again replaces what was there.
    sheet.seriesInRows = false;
    // Read by columns, the 3x4 grid has series in columns 1 to 3. Had they been added to the two
    // series built before, the count would be 5.
    source.buildRefs(&sheet, nullptr);
    EXPECT_EQ(source.series.count, 3);
}

TEST(DataSourceRef, TextsAndValuesOfCells)
{
    FCRawSheet sheet;
    fillSheet(sheet, {{L"", L"a", L"3/4/2021"}, {L"x", L"12.5", L""}});
    ASSERT_EQ(sheet.cellAt(0, 2)->kind, kFCCellDate);
    FCRS_SDSRef* along = new FCRS_SDSRef(0, 1, 3, true);
    FCRS_SDSRef* down = new FCRS_SDSRef(0, 1, 2, false);
    // A new reference starts with a count of 0, so the test takes its own here and gives it back
    // with unref() at the end.
    along->addRef();
    down->addRef();
    struct ValueCase {
        FCRS_SDSRef* ref;
        int index;
        int status;
        double value;
    };
    // A value no cell holds: finding it again after the call shows that value() left the output
    // alone for an empty or missing cell.
    double const untouched = -7.0;
    // The sheet has 2 rows and 3 columns. The run "along" names columns 1 to 3 of row 0, so its
    // index 2 falls on column 3, outside the sheet. The last case points at cell 1,2, which exists
    // but holds an empty text, and therefore reports empty and not missing.
    ValueCase const cases[] = {
        {along, 0, kFCRefValueOk, 0.0},                         // a text gives 0
        {along, 1, kFCRefValueDate, sheet.cellAt(0, 2)->value}, // a date
        {along, 2, kFCRefValueMissing, untouched},               // past the sheet's edge
        {along, -1, kFCRefValueMissing, untouched},
        {along, 3, kFCRefValueMissing, untouched},               // past the run
        {down, 1, kFCRefValueOk, 12.5},
        {new FCRS_SDSRef(1, 2, 1, true), 0, kFCRefValueEmpty, untouched},
    };
    for (ValueCase const& c : cases) {
        double out = untouched;
        EXPECT_EQ(c.ref->value(nullptr, &sheet, c.index, &out), c.status) << describe(c.ref) << " " << c.index;
        EXPECT_EQ(out, c.value);
    }
    FCRawSheet::Cell::ShortChars buffer;
    EXPECT_EQ(std::wstring(along->text(nullptr, &sheet, 0, buffer)), L"a");
    EXPECT_EQ(std::wstring(down->text(nullptr, &sheet, 1, buffer)), L"12.5");
    EXPECT_EQ(along->text(nullptr, &sheet, 2, buffer), nullptr);
    // The length is the run's own count and is not cut to the sheet, although the cell at index 2
    // does not exist.
    EXPECT_EQ(along->length(nullptr, &sheet), 3);
    // The reference made inside the table has no owner yet. Taking one and dropping it brings the
    // count back to 0, after which the pointer must not be used.
    cases[6].ref->addRef();
    cases[6].ref->unref();
    along->unref();
    down->unref();
}

TEST(DataSourceRecord, ExactBytesAndRoundTrip)
{
    FCRawSheet sheet;
    fillSheet(sheet, grid(4, 4));
    sheet.seriesInRows = true;
    FCChartAreaStyle style;
    addPlots(style, {kFCPlotBubble});
    FCRSDataSource source;
    source.buildRefs(&sheet, &style);
    Bytes expected;
    // The record starts with the version, the categories and the number of series. A reference
    // that is present takes 14 bytes: a 1, then row, column and count as 32-bit numbers, then 1
    // for a run along a row. An absent one is a single 0.
    expected.le32(1).u8(1).le32(0).le32(1).le32(3).u8(1).le32(1);
    // The references of a series follow in the order title, Y, X, size, so row 2 (Y) is written
    // before row 1 (X). Two flag bytes close the series, which makes 4 + 14 + 4 + 56 + 2 = 80
    // bytes in all.
    expected.u8(1).le32(1).le32(0).le32(1).u8(1);
    expected.u8(1).le32(2).le32(1).le32(3).u8(1);
    expected.u8(1).le32(1).le32(1).le32(3).u8(1);
    expected.u8(1).le32(3).le32(1).le32(3).u8(1);
    expected.u8(1).u8(1);
    EXPECT_EQ(recordOf(source), expected.data);

    ZBInMemStream in(expected.ptr(), expected.size());
    // The object that create() returns belongs to the caller, hence the delete at the end.
    FCRSDataSource* read = FCRSDataSource::create(in, &sheet);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(in.isOK());
    EXPECT_EQ(describe(*read), describe(source));
    EXPECT_EQ(recordOf(*read), expected.data);
    delete read;
}

TEST(DataSourceRecord, BadRecordsLeaveTheSourceEmpty)
{
    FCRawSheet sheet;
    fillSheet(sheet, grid(3, 5));
    struct BadCase {
        const char* name;
        Bytes record;
        ZBOSError status;
        size_t parts; // entries of describe() afterwards
    };
    // Appends a reference that is present and returns the same buffer, so calls can be chained.
    // Negative numbers pass through uint32_t and keep their bit pattern: -1 is written as
    // 0xFFFFFFFF.
    auto ref = [](Bytes& b, int32_t row, int32_t column, int32_t count, int along) -> Bytes& {
        return b.u8(1).le32(uint32_t(row)).le32(uint32_t(column)).le32(uint32_t(count)).u8(along);
    };
    Bytes version2;
    version2.le32(2).u8(0).le32(0);
    Bytes noSeries;
    ref(noSeries.le32(1), 0, 1, 4, 1).le32(0);
    Bytes negativeCount;
    // The title is absent and the Y reference carries the count of -1; the zeros after it stand
    // for X, size and the two flags. The record is complete, so the count alone makes it
    // malformed.
    ref(negativeCount.le32(1), 0, 1, 4, 1).le32(1).u8(0);
    ref(negativeCount, 1, 1, -1, 1).u8(0).u8(0).u8(0).u8(0);
    Bytes negativeRow;
    ref(negativeRow.le32(1), -1, 1, 4, 1).le32(0);
    Bytes negativeColumn;
    ref(negativeColumn.le32(1), 0, -3, 2, 0).le32(0);
    // Five columns: a run along a row may hold five cells, not six; a run
    // down a column three.
    Bytes longAlong;
    ref(longAlong.le32(1), 0, 0, 6, 1).le32(0);
    Bytes longDown;
    ref(longDown.le32(1), 0, 0, 4, 0).le32(0);
    Bytes fitting;
    ref(fitting.le32(1), 0, 0, 5, 1).le32(1);
    ref(fitting, 0, 0, 3, 0).u8(0).u8(0).u8(0).u8(1).u8(0);
    // Each series takes at least 6 bytes.
    Bytes hugeCount;
    // The 60 bytes after the count have room for 60 / 6 = 10 series. The huge count has to be
    // refused, while the next record asks for exactly ten and gives 11 entries with the
    // categories.
    hugeCount.le32(1).u8(0).le32(0x7FFFFFFF).fill(60, 0);
    Bytes justEnough;
    justEnough.le32(1).u8(0).le32(10).fill(60, 0);

    BadCase const cases[] = {
        {"version 2", version2, kZBOSMalformed, 1},
        {"no series", noSeries, kZBOSOk, 1},
        {"negative count", negativeCount, kZBOSMalformed, 1},
        {"negative row", negativeRow, kZBOSMalformed, 1},
        {"negative column", negativeColumn, kZBOSMalformed, 1},
        {"run longer than a row", longAlong, kZBOSMalformed, 1},
        {"run longer than a column", longDown, kZBOSMalformed, 1},
        {"runs as long as the sheet", fitting, kZBOSOk, 2},
        {"series count beyond the bytes", hugeCount, kZBOSMalformed, 1},
        {"series count the bytes hold", justEnough, kZBOSOk, 11},
    };
    for (BadCase const& c : cases) {
        SCOPED_TRACE(c.name);
        ZBInMemStream in(c.record.ptr(), c.record.size());
        FCRSDataSource source;
        // The source is filled first, so that a failed read has old references to drop. Reading
        // into an empty source would not show whether they are cleared.
        source.buildRefs(&sheet, nullptr);
        source.read(in, &sheet);
        EXPECT_EQ(in.getError(), c.status);
        std::vector<std::string> parts = describe(source);
        EXPECT_EQ(parts.size(), c.parts);
        // The record without series also ends with one entry, but that entry is its valid
        // categories, so "-" is expected just for the failures.
        if (c.status != kZBOSOk) {
            EXPECT_EQ(parts[0], "-");
        }
    }
    // Without a sheet no run has room.
    ZBInMemStream in(fitting.ptr(), fitting.size());
    FCRSDataSource source;
    // The same bytes are accepted in the table above with the 3x5 sheet, so the error here comes
    // from the null sheet alone.
    source.read(in, nullptr);
    EXPECT_EQ(in.getError(), kZBOSMalformed);
}

TEST(DataSourceRecord, RecordCutAnywhereReadsSafely)
{
    FCRawSheet sheet;
    fillSheet(sheet, grid(4, 4));
    sheet.seriesInRows = true;
    FCChartAreaStyle style;
    addPlots(style, {kFCPlotBubble});
    FCRSDataSource source;
    source.buildRefs(&sheet, &style);
    ByteVec record = recordOf(source);
    // The loop stops one byte short of the full record, because the whole record would read
    // without an error.
    for (size_t cut = 0; cut < record.size(); ++cut) {
        ZBInMemStream in(record.data(), static_cast<int>(cut));
        FCRSDataSource read;
        read.read(in, &sheet);
        EXPECT_FALSE(in.isOK()) << cut;
        // A stream that cannot tell its length is read field by field.
        TrickleInStream trickle(ByteVec(record.begin(), record.begin() + long(cut)), 3);
        FCRSDataSource slow;
        // Nothing is expected of the result here; the read just has to come to an end on the
        // shortened bytes.
        slow.read(trickle, &sheet);
    }
}

TEST(DataSource, CountsOfSharedReferences)
{
    FCRSDataSource source;
    FCRS_SDSRef* shared = new FCRS_SDSRef(0, 1, 3, true);
    shared->addRef();
    source.setCategories(shared);
    source.setCategories(shared);
    // One count is the test's own and one belongs to the categories. Setting the same reference
    // twice must release the old hold, or this would be 3.
    EXPECT_EQ(shared->refCount(), 2);
    FCDataSource::Series s;
    // Filling the local struct takes no count; addSeries() takes them for the copy it stores.
    s.title = shared;
    s.y = shared;
    EXPECT_EQ(source.addSeries(s), 0);
    EXPECT_EQ(source.addSeries(s), 1);
    // Each addSeries() adds one count for the title and one for Y: 2 + 2 + 2 = 6.
    EXPECT_EQ(shared->refCount(), 6);
    ZBTArray<FCSDSRef*> refs;
    source.collectRefs(refs);
    // The categories and two references from each of the two series make 5; the null X and size
    // are left out. The collected pointers are borrowed, so the count stays at 6.
    EXPECT_EQ(refs.count, 5);
    EXPECT_EQ(shared->refCount(), 6);
    source.removeSeries(0);
    EXPECT_EQ(shared->refCount(), 4);
    EXPECT_EQ(source.series.count, 1);
    source.clear();
    // From 4, clear() gives back one count for the categories and two for the remaining series,
    // which leaves the test's own.
    EXPECT_EQ(shared->refCount(), 1);
    EXPECT_EQ(source.series.data, nullptr);
    shared->unref();
}

TEST(DataSource, UsedLinesAndValueCounts)
{
    FCRawSheet sheet;
    fillSheet(sheet, grid(4, 4));
    sheet.seriesInRows = true;
    FCChartAreaStyle style;
    addPlots(style, {kFCPlotXY});
    FCRSDataSource source;
    source.buildRefs(&sheet, &style);
    // Series 0 uses rows 1 and 2, series 1 row 3; the categories are no
    // series.
    EXPECT_FALSE(source.isRowUsed(0, -1));
    EXPECT_TRUE(source.isRowUsed(2, -1));
    // The second argument names a series to leave out, and -1 leaves out none. Row 2 is used by
    // series 0 alone, so it counts as free once that series is skipped.
    EXPECT_FALSE(source.isRowUsed(2, 0));
    EXPECT_TRUE(source.isRowUsed(3, 0));
    EXPECT_TRUE(source.isColumnUsed(0, -1));
    // Column 0 counts through the title cells, while column 2 does not, although the value runs
    // pass over it from column 1 to 3.
    EXPECT_FALSE(source.isColumnUsed(2, -1));
    source.setValueCount(7);
    // The categories, X and Y take the new length, while the titles stay single cells. Seven is
    // more than the sheet's four columns, so the length is not limited by the sheet.
    EXPECT_EQ(describe(source),
              (std::vector<std::string>{"0,1,7r", "1,0,1r 2,1,7r 1,1,7r - X", "3,0,1r 3,1,7r - - X"}));
    source.releaseX(0);
    // Series 1 has no size reference, so this also covers releasing one that is already null.
    source.releaseSize(1);
    EXPECT_EQ(source.series.data[0].x, nullptr);
}

TEST(DataSource, RemovingASeriesMovesTheStylesAlong)
{
    FCRawSheet sheet;
    fillSheet(sheet, grid(5, 3));
    sheet.seriesInRows = true;
    FCChartAreaStyle style;
    FCPlotAreaStyle* area = style.plotAreaStyle;
    // Series 0 and 2 in a column plot, series 1 alone in a line plot, 3 in
    // the column plot too.
    FCPlotStyle* column = fcCreatePlotStyle(area, kFCPlotColumn);
    column->addSeries(0);
    column->addSeries(2);
    column->addSeries(3);
    FCPlotStyle* line = fcCreatePlotStyle(area, kFCPlotLine);
    line->addSeries(1);
    area->plotStyles.append(column);
    area->plotStyles.append(line);
    area->ensureSeriesStyles(4);
    // The pointer is kept to recognise the style of series 2 after it has moved to index 1.
    FCSeriesStyle* third = area->seriesStyles.data[2];
    // Two trends belong to the series that goes and stand on either side of one that stays, so
    // both must be found even though the list shrinks.
    for (int series : {1, 3, 1}) {
        FCTrendStyle* trend = new FCTrendStyle(area);
        trend->seriesIndex = series;
        ASSERT_GE(area->trends->add(trend), 0);
    }
    FCRSDataSource source;
    source.buildRefs(&sheet, &style);
    ASSERT_EQ(source.series.count, 4);

    // The indices above 1 move down, turning 0, 2, 3 of the column plot into 0, 1, 2 and the trend
    // of series 3 into that of 2. The line plot loses its one series and leaves the list with it.
    // The old series 2, titled in row 3, is now at index 1.
    source.removeSeriesWithStyles(1, &style);
    EXPECT_EQ(source.series.count, 3);
    EXPECT_EQ(describe(source.series.data[1].title), "3,0,1r");
    ASSERT_EQ(area->plotStyles.count, 1);
    EXPECT_EQ(area->plotStyles.data[0], column);
    EXPECT_EQ(std::vector<int>(column->seriesIndices.data, column->seriesIndices.data + column->seriesIndices.count),
              (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(area->seriesStyles.count, 3);
    EXPECT_EQ(area->seriesStyles.data[1], third);
    ASSERT_EQ(area->trends->trends.count, 1);
    EXPECT_EQ(area->trends->trends.data[0]->seriesIndex, 2);

    // Without a chart style only the references go.
    source.removeSeriesWithStyles(0, nullptr);
    EXPECT_EQ(source.series.count, 2);
}

} // namespace
