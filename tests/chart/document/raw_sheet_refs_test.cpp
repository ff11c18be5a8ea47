#include "chart/document/raw_sheet.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "chart/document/data_source.h"
#include "support/alloc_failure.h"
#include "support/raw_sheet_probe.h"

namespace {

// A reference as "row,column,count,r" (r: along a row, c: down a column),
// or "-" for none.
std::string describe(FCSDSRef const* ref)
{
    if (!ref)
        return "-";
    FCRS_SDSRef const* run = static_cast<FCRS_SDSRef const*>(ref);
    return std::to_string(run->row) + "," + std::to_string(run->column) + "," + std::to_string(run->count)
           + (run->alongRow ? "r" : "c");
}

// The categories, then per series "title y x size".
std::vector<std::string> describe(FCDataSource const& source)
{
    std::vector<std::string> out;
    out.push_back(describe(source.categories));
    for (int i = 0; i < source.series.count; ++i) {
        FCDataSource::Series const& s = source.series.data[i];
        out.push_back(describe(s.title) + " " + describe(s.y) + " " + describe(s.x) + " " + describe(s.size));
    }
    return out;
}

// What a reference reads: every cell's text, "?" for a cell it misses.
std::vector<std::wstring> cellsOf(FCSDSRef* ref, FCRawSheet& sheet)
{
    std::vector<std::wstring> out;
    for (int i = 0; i < ref->length(nullptr, &sheet); ++i) {
        FCRawSheet::Cell::ShortChars buffer;
        wchar_t const* text = ref->text(nullptr, &sheet, i, buffer);
        out.push_back(text ? text : L"?");
    }
    return out;
}

// Per series, the texts of its title and Y references.
std::vector<std::vector<std::wstring>> seriesCells(FCDataSource& source, FCRawSheet& sheet)
{
    std::vector<std::vector<std::wstring>> out;
    for (int i = 0; i < source.series.count; ++i) {
        std::vector<std::wstring> cells = cellsOf(source.series.data[i].title, sheet);
        std::vector<std::wstring> y = cellsOf(source.series.data[i].y, sheet);
        cells.insert(cells.end(), y.begin(), y.end());
        out.push_back(cells);
    }
    return out;
}

// Cell texts: titles "t", values 10 x row + column.
SheetTexts grid(int rows, int columns)
{
    SheetTexts texts(static_cast<size_t>(rows), std::vector<std::wstring>(static_cast<size_t>(columns)));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            texts[size_t(r)][size_t(c)] = r == 0 || c == 0 ? L"t" : std::to_wstring(r * 10 + c);
    }
    return texts;
}

// A sheet of that size with its references built, one series per line.
void buildSheet(FCRawSheet& sheet, FCRSDataSource& source, int rows, int columns, bool inRows)
{
    fillSheet(sheet, grid(rows, columns));
    sheet.seriesInRows = inRows;
    source.buildRefs(&sheet, nullptr);
}

FCRS_SDSRef* run(int row, int column, int count, bool along)
{
    return new FCRS_SDSRef(row, column, count, along);
}

// Adds a series of the references given (the source takes its counts).
void addSeries(FCDataSource& source, FCSDSRef* title, FCSDSRef* y, FCSDSRef* x = nullptr, FCSDSRef* size = nullptr)
{
    FCDataSource::Series s;
    s.title = title;
    s.y = y;
    s.x = x;
    s.size = size;
    ASSERT_GE(source.addSeries(s), 0);
}

enum EditKind { kDeleteRow, kDeleteColumn, kInsertRows, kInsertColumns };

struct EditCase {
    char const* name;
    bool inRows;
    EditKind kind;
    int index;
    int count;
    std::vector<std::string> expected; // the source afterwards
};

void apply(FCRawSheet& sheet, FCDataSource* source, EditKind kind, int index, int count)
{
    switch (kind) {
    case kDeleteRow:
        sheet.deleteRowWithRefs(source, index);
        break;
    case kDeleteColumn:
        sheet.deleteColumnWithRefs(source, index);
        break;
    case kInsertRows:
        sheet.insertRowsWithRefs(source, index, count);
        break;
    case kInsertColumns:
        sheet.insertColumnsWithRefs(source, index, count);
        break;
    }
}

} // namespace

// Each edit on a 5 x 4 sheet with series in columns (categories down column
// 0 from row 1, series titled in row 0 with values from row 1) and on its
// transpose with series in rows.
TEST(RawSheetRefs, EditsMoveLengthenAndShortenReferences)
{
    std::vector<EditCase> cases = {
        // Series in columns: lines are columns, cross lines rows.
        {"row inside the values", false, kDeleteRow, 2, 0,
         {"1,0,3c", "0,1,1c 1,1,3c - -", "0,2,1c 1,2,3c - -", "0,3,1c 1,3,3c - -"}},
        {"row 0", false, kDeleteRow, 0, 0,
         {"1,0,4c", "0,1,1c 1,1,4c - -", "0,2,1c 1,2,4c - -", "0,3,1c 1,3,4c - -"}},
        {"row past the end", false, kDeleteRow, 5, 0,
         {"1,0,4c", "0,1,1c 1,1,4c - -", "0,2,1c 1,2,4c - -", "0,3,1c 1,3,4c - -"}},
        {"negative row", false, kDeleteRow, -1, 0,
         {"1,0,4c", "0,1,1c 1,1,4c - -", "0,2,1c 1,2,4c - -", "0,3,1c 1,3,4c - -"}},
        {"column of series 2", false, kDeleteColumn, 2, 0,
         {"1,0,4c", "0,1,1c 1,1,4c - -", "0,2,1c 1,2,4c - -", "0,2,1c 1,2,4c - -"}},
        {"column 0", false, kDeleteColumn, 0, 0,
         {"1,0,4c", "0,1,1c 1,1,4c - -", "0,2,1c 1,2,4c - -", "0,3,1c 1,3,4c - -"}},
        {"rows appended", false, kInsertRows, 5, 2,
         {"1,0,6c", "0,1,1c 1,1,6c - -", "0,2,1c 1,2,6c - -", "0,3,1c 1,3,6c - -"}},
        {"rows at the first value", false, kInsertRows, 1, 2,
         {"1,0,6c", "0,1,1c 1,1,6c - -", "0,2,1c 1,2,6c - -", "0,3,1c 1,3,6c - -"}},
        {"row among the values", false, kInsertRows, 3, 1,
         {"1,0,5c", "0,1,1c 1,1,5c - -", "0,2,1c 1,2,5c - -", "0,3,1c 1,3,5c - -"}},
        {"row before the titles", false, kInsertRows, 0, 1,
         {"2,0,4c", "0,1,2c 2,1,4c - -", "0,2,2c 2,2,4c - -", "0,3,2c 2,3,4c - -"}},
        {"no rows", false, kInsertRows, 2, 0,
         {"1,0,4c", "0,1,1c 1,1,4c - -", "0,2,1c 1,2,4c - -", "0,3,1c 1,3,4c - -"}},
        {"rows past the end", false, kInsertRows, 6, 1,
         {"1,0,4c", "0,1,1c 1,1,4c - -", "0,2,1c 1,2,4c - -", "0,3,1c 1,3,4c - -"}},
        {"column before series 2", false, kInsertColumns, 2, 1,
         {"1,0,4c", "0,1,1c 1,1,4c - -", "0,3,1c 1,3,4c - -", "0,4,1c 1,4,4c - -"}},
        {"column appended", false, kInsertColumns, 4, 1,
         {"1,0,4c", "0,1,1c 1,1,4c - -", "0,2,1c 1,2,4c - -", "0,3,1c 1,3,4c - -"}},
        {"negative column count", false, kInsertColumns, 1, -2,
         {"1,0,4c", "0,1,1c 1,1,4c - -", "0,2,1c 1,2,4c - -", "0,3,1c 1,3,4c - -"}},

        // Series in rows: lines are rows, cross lines columns.
        {"row of series 2", true, kDeleteRow, 2, 0,
         {"0,1,4r", "1,0,1r 1,1,4r - -", "2,0,1r 2,1,4r - -", "2,0,1r 2,1,4r - -"}},
        {"column inside the values", true, kDeleteColumn, 2, 0,
         {"0,1,3r", "1,0,1r 1,1,3r - -", "2,0,1r 2,1,3r - -", "3,0,1r 3,1,3r - -"}},
        {"column past the end", true, kDeleteColumn, 5, 0,
         {"0,1,4r", "1,0,1r 1,1,4r - -", "2,0,1r 2,1,4r - -", "3,0,1r 3,1,4r - -"}},
        {"rows before series 2", true, kInsertRows, 2, 2,
         {"0,1,4r", "1,0,1r 1,1,4r - -", "4,0,1r 4,1,4r - -", "5,0,1r 5,1,4r - -"}},
        {"rows appended", true, kInsertRows, 4, 1,
         {"0,1,4r", "1,0,1r 1,1,4r - -", "2,0,1r 2,1,4r - -", "3,0,1r 3,1,4r - -"}},
        {"columns appended", true, kInsertColumns, 5, 2,
         {"0,1,4r", "1,0,1r 1,1,4r - -", "2,0,1r 2,1,4r - -", "3,0,1r 3,1,4r - -"}},
        {"column among the values", true, kInsertColumns, 2, 1,
         {"0,1,5r", "1,0,1r 1,1,5r - -", "2,0,1r 2,1,5r - -", "3,0,1r 3,1,5r - -"}},
        {"column at the first value", true, kInsertColumns, 1, 1,
         {"0,1,5r", "1,0,1r 1,1,5r - -", "2,0,1r 2,1,5r - -", "3,0,1r 3,1,5r - -"}},
        {"column before the titles", true, kInsertColumns, 0, 1,
         {"0,2,4r", "1,0,2r 1,2,4r - -", "2,0,2r 2,2,4r - -", "3,0,2r 3,2,4r - -"}},
    };
    for (EditCase const& c : cases) {
        SCOPED_TRACE(c.name);
        FCRawSheet sheet;
        FCRSDataSource source;
        buildSheet(sheet, source, c.inRows ? 4 : 5, c.inRows ? 5 : 4, c.inRows);
        apply(sheet, &source, c.kind, c.index, c.count);
        EXPECT_EQ(describe(source), c.expected);
        EXPECT_TRUE(sheetShapeOK(sheet));
    }
}

// Deleting row 2 of series in rows 1 to 3: the series of row 3 now starts
// on row 2 and reads the same cells. The series that started on row 2
// keeps its references, which now read the next row; deleteSeries removes
// a series with its lines.
TEST(RawSheetRefs, DeletedLineTakesNoSeriesAlong)
{
    FCRawSheet sheet;
    FCRSDataSource source;
    buildSheet(sheet, source, 4, 4, true);
    std::vector<std::vector<std::wstring>> before = seriesCells(source, sheet);
    sheet.deleteRowWithRefs(&source, 2);
    std::vector<std::vector<std::wstring>> after = seriesCells(source, sheet);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[2]);
    EXPECT_EQ(after[2], before[2]);
}

// Inserts and deletes keep every series on its cells, the new cells empty.
TEST(RawSheetRefs, SeriesReadTheirCellsAfterEdits)
{
    for (bool inRows : {false, true}) {
        SCOPED_TRACE(inRows ? "series in rows" : "series in columns");
        FCRawSheet sheet;
        FCRSDataSource source;
        buildSheet(sheet, source, 4, 4, inRows);
        std::vector<std::vector<std::wstring>> before = seriesCells(source, sheet);
        // A line before series 2, a cross line among the values.
        if (inRows) {
            sheet.insertRowsWithRefs(&source, 2, 3);
            sheet.insertColumnsWithRefs(&source, 2, 1);
        } else {
            sheet.insertColumnsWithRefs(&source, 2, 3);
            sheet.insertRowsWithRefs(&source, 2, 1);
        }
        std::vector<std::vector<std::wstring>> after = seriesCells(source, sheet);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) {
            std::vector<std::wstring> expected = before[i];
            expected.insert(expected.begin() + 2, L"");
            EXPECT_EQ(after[i], expected);
        }
        // Both removed again.
        if (inRows) {
            sheet.deleteColumnWithRefs(&source, 2);
            for (int k = 0; k < 3; ++k)
                sheet.deleteRowWithRefs(&source, 2);
        } else {
            sheet.deleteRowWithRefs(&source, 2);
            for (int k = 0; k < 3; ++k)
                sheet.deleteColumnWithRefs(&source, 2);
        }
        EXPECT_EQ(seriesCells(source, sheet), before);
        EXPECT_EQ(sheetTexts(sheet), grid(4, 4));
    }
}

// Rows appended with series in columns lengthen the references that reach
// the last row, and only those.
TEST(RawSheetRefs, AppendedRowsLengthenSeriesReachingTheEnd)
{
    FCRawSheet sheet;
    FCRSDataSource source;
    buildSheet(sheet, source, 4, 3, false);
    static_cast<FCRS_SDSRef*>(source.series.data[1].y)->count = 2;
    sheet.insertRowsWithRefs(&source, 4, 2);
    EXPECT_EQ(describe(source), (std::vector<std::string>{"1,0,5c", "0,1,1c 1,1,5c - -", "0,2,1c 1,2,2c - -"}));
}

// Stored references may lie anywhere. Edits outside the sheet and counts
// below 1 change nothing, a reference far outside only moves, and moves
// stop at the end of the 32-bit range.
TEST(RawSheetRefs, ReferencesOutsideTheSheet)
{
    FCRawSheet sheet;
    fillSheet(sheet, grid(3, 3));
    sheet.seriesInRows = true;
    FCRSDataSource source;
    addSeries(source, run(5000, 0, 1, true), run(5000, 1, 2, true));
    addSeries(source, run(1, 0, 1, true), run(INT_MAX - 1, 1, INT_MAX, true));

    sheet.deleteRowWithRefs(&source, 7);
    sheet.insertRowsWithRefs(&source, 1, -2);
    sheet.insertRowsWithRefs(&source, -1, 2);
    sheet.insertColumnsWithRefs(&source, 4, 1);
    sheet.deleteColumnWithRefs(&source, -3);
    EXPECT_EQ(describe(source),
              (std::vector<std::string>{"-", "5000,0,1r 5000,1,2r - -", "1,0,1r 2147483646,1,2147483647r - -"}));
    EXPECT_EQ(sheetTexts(sheet), grid(3, 3));

    ZBTArray<bool> used;
    sheet.markUsedLines(&source, used);
    ASSERT_EQ(used.count, 3);
    EXPECT_FALSE(used.data[0]);
    EXPECT_TRUE(used.data[1]);
    EXPECT_FALSE(used.data[2]);

    sheet.insertRowsWithRefs(&source, 2, 5);
    sheet.insertColumnsWithRefs(&source, 1, 3);
    EXPECT_EQ(describe(source),
              (std::vector<std::string>{"-", "5005,0,1r 5005,1,5r - -", "1,0,1r 2147483647,1,2147483647r - -"}));
    sheet.deleteRowWithRefs(&source, 1);
    EXPECT_EQ(describe(source),
              (std::vector<std::string>{"-", "5004,0,1r 5004,1,5r - -", "1,0,1r 2147483646,1,2147483647r - -"}));
    EXPECT_EQ(sheet.rowCount, 7);
    EXPECT_TRUE(sheetShapeOK(sheet));
}

TEST(RawSheetRefs, TransposeTwiceGivesBackSheetAndReferences)
{
    FCRawSheet sheet;
    FCRSDataSource source;
    buildSheet(sheet, source, 3, 4, true);
    std::vector<std::string> refs = describe(source);
    std::vector<std::vector<std::wstring>> cells = seriesCells(source, sheet);

    sheet.transposeWithRefs(&source);
    EXPECT_FALSE(sheet.seriesInRows);
    EXPECT_EQ(describe(source), (std::vector<std::string>{"1,0,3c", "0,1,1c 1,1,3c - -", "0,2,1c 1,2,3c - -"}));
    EXPECT_EQ(seriesCells(source, sheet), cells);

    sheet.transposeWithRefs(&source);
    EXPECT_EQ(describe(source), refs);
    EXPECT_EQ(sheetTexts(sheet), grid(3, 4));
}

// An edit that runs out of memory leaves sheet and references as they were.
TEST(RawSheetRefs, EditsWithoutMemoryChangeNothing)
{
    FCRawSheet sheet;
    FCRSDataSource source;
    buildSheet(sheet, source, 3, 3, false);
    std::vector<std::string> refs = describe(source);
    {
        ZBAllocFailure failing;
        sheet.insertRowsWithRefs(&source, 3, 2);
        sheet.insertRowsWithRefs(&source, 1, 1);
        sheet.insertColumnsWithRefs(&source, 1, 1);
        sheet.transposeWithRefs(&source);
    }
    EXPECT_EQ(describe(source), refs);
    EXPECT_FALSE(sheet.seriesInRows);
    EXPECT_EQ(sheetTexts(sheet), grid(3, 3));
}

// An XY series takes its title and X values from one line and its Y values
// from the next.
TEST(RawSheetRefs, LineQueries)
{
    for (bool inRows : {true, false}) {
        SCOPED_TRACE(inRows ? "series in rows" : "series in columns");
        FCRawSheet sheet;
        fillSheet(sheet, grid(6, 6));
        sheet.seriesInRows = inRows;
        // (line, first cell) as a reference along the lines.
        auto at = [inRows](int line, int first, int count) {
            return inRows ? run(line, first, count, true) : run(first, line, count, false);
        };
        FCRSDataSource source;
        source.setCategories(at(0, 1, 5));
        addSeries(source, at(1, 0, 1), at(1, 1, 5));
        addSeries(source, at(3, 0, 1), at(4, 1, 5), at(3, 1, 5));
        addSeries(source, at(5, 0, 1), at(5, 1, 5));

        ZBTArray<bool> used;
        sheet.markUsedLines(&source, used);
        std::vector<bool> flags(used.data, used.data + used.count);
        EXPECT_EQ(flags, (std::vector<bool>{true, true, false, true, true, true}));

        std::vector<bool> lineUsed;
        for (int line = -1; line <= 6; ++line)
            lineUsed.push_back(sheet.isLineUsed(&source, line));
        // Line 0 holds the categories only.
        EXPECT_EQ(lineUsed, (std::vector<bool>{false, false, true, false, true, true, true, false}));

        ZBTArray<int> all, once;
        sheet.findSeriesOnLine(&source, 3, all, false);
        sheet.findSeriesOnLine(&source, 3, once, true);
        sheet.findSeriesOnLine(&source, 5, once, true);
        EXPECT_EQ(std::vector<int>(all.data, all.data + all.count),
                  (inRows ? std::vector<int>{1, 1} : std::vector<int>{1}));
        EXPECT_EQ(std::vector<int>(once.data, once.data + once.count), (std::vector<int>{1, 2}));
    }
}

// deleteSeries of the XY series on lines 3 (title, X) and 4 (Y) deletes
// exactly those two lines; the series after it follows.
TEST(RawSheetRefs, DeleteSeriesDeletesItsOwnLines)
{
    for (bool inRows : {true, false}) {
        SCOPED_TRACE(inRows ? "series in rows" : "series in columns");
        FCRawSheet sheet;
        fillSheet(sheet, grid(6, 6));
        sheet.seriesInRows = inRows;
        auto at = [inRows](int line, int first, int count) {
            return inRows ? run(line, first, count, true) : run(first, line, count, false);
        };
        FCRSDataSource source;
        source.setCategories(at(0, 1, 5));
        addSeries(source, at(1, 0, 1), at(1, 1, 5));
        addSeries(source, at(2, 0, 1), at(2, 1, 5));
        addSeries(source, at(3, 0, 1), at(4, 1, 5), at(3, 1, 5));
        addSeries(source, at(5, 0, 1), at(5, 1, 5));
        std::vector<std::vector<std::wstring>> before = seriesCells(source, sheet);

        sheet.deleteSeries(&source, 2);
        ASSERT_EQ(source.series.count, 3);
        EXPECT_EQ(inRows ? sheet.rowCount : sheet.columnCount, 4);
        EXPECT_EQ(inRows ? sheet.columnCount : sheet.rowCount, 6);
        std::vector<std::vector<std::wstring>> after = seriesCells(source, sheet);
        EXPECT_EQ(after, (std::vector<std::vector<std::wstring>>{before[0], before[1], before[3]}));
        EXPECT_EQ(describe(source.series.data[2].title), inRows ? "3,0,1r" : "0,3,1c");

        // Indices that name no series change nothing.
        sheet.deleteSeries(&source, 3);
        sheet.deleteSeries(&source, -1);
        EXPECT_EQ(source.series.count, 3);
        EXPECT_EQ(inRows ? sheet.rowCount : sheet.columnCount, 4);
    }
}

// Lines that another series starts on stay; lines collected out of order
// and a line 0 that cannot go are deleted at their new places.
TEST(RawSheetRefs, DeleteSeriesKeepsSharedLinesAndRenumbers)
{
    FCRawSheet sheet;
    fillSheet(sheet, grid(7, 3));
    sheet.seriesInRows = true;
    FCRSDataSource source;
    // Series 0: title on row 5, Y on row 2, X on row 0 (left alone), size
    // on row 3, which series 1's title shares.
    addSeries(source, run(5, 0, 1, true), run(2, 1, 2, true), run(0, 1, 2, true), run(3, 1, 2, true));
    addSeries(source, run(3, 0, 1, true), run(6, 1, 2, true));
    std::vector<std::vector<std::wstring>> before = seriesCells(source, sheet);

    sheet.deleteSeries(&source, 0);
    SheetTexts expected = grid(7, 3);
    expected.erase(expected.begin() + 5);
    expected.erase(expected.begin() + 2);
    EXPECT_EQ(sheetTexts(sheet), expected);
    EXPECT_EQ(describe(source), (std::vector<std::string>{"-", "2,0,1r 4,1,2r - -"}));
    EXPECT_EQ(seriesCells(source, sheet), (std::vector<std::vector<std::wstring>>{before[1]}));
}

// Without a source the sheet is edited alone; queries find nothing.
TEST(RawSheetRefs, NoSource)
{
    FCRawSheet sheet;
    fillSheet(sheet, grid(3, 3));
    sheet.insertRowsWithRefs(nullptr, 1, 1);
    sheet.deleteColumnWithRefs(nullptr, 1);
    EXPECT_EQ(sheet.rowCount, 4);
    EXPECT_EQ(sheet.columnCount, 2);
    ZBTArray<bool> used;
    sheet.markUsedLines(nullptr, used);
    EXPECT_EQ(used.count, 2);
    EXPECT_FALSE(sheet.isLineUsed(nullptr, 1));
    sheet.deleteSeries(nullptr, 0);
}
