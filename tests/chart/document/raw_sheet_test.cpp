/*
 * Checks the chart's data grid, FCRawSheet: resizing, row and column edits, the parsing of cell
 * texts, titles, delimiter guessing, text output, copying, memory use and behaviour when
 * allocation fails. Most tests build a sheet with fillSheet, run one operation and compare the
 * whole grid through sheetTexts and sheetKinds, so a cell that moved wrongly shows up as well as
 * the one meant to change. Larger groups are tables of cases, with SCOPED_TRACE naming the case
 * that failed and a fresh sheet for every run. Two kinds of state recur in the checks: the kind a
 * cell got when its text was parsed, and the flags that say which way the series run and whether
 * title lines exist.
 */
#include "chart/document/raw_sheet.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/date_parser.h"
#include "support/alloc_failure.h"
#include "support/peak_memory.h"
#include "support/raw_sheet_probe.h"
#include "support/string_probe.h"

namespace {

// Short names keep an expected grid of kinds as compact as the grid of texts it stands beside, so
// the two can be compared by eye.
const int E = kFCCellEmpty;
const int T = kFCCellText;
const int N = kFCCellNumber;
const int D = kFCCellDate;

// A 3 x 3 sheet of texts "a".."i", row by row.
void fillLetters(FCRawSheet& sheet)
{
    fillSheet(sheet, {{L"a", L"b", L"c"}, {L"d", L"e", L"f"}, {L"g", L"h", L"i"}});
}

} // namespace

// A new sheet has its series in columns, no title lines and a dot as decimal separator. Later
// tests rely on these defaults when they leave the flags unset.
TEST(RawSheet, Construction)
{
    FCRawSheet sheet;
    EXPECT_FALSE(sheet.seriesInRows);
    EXPECT_EQ(sheet.rowCount, 0);
    EXPECT_EQ(sheet.columnCount, 0);
    EXPECT_EQ(sheet.rows.count, 0);
    EXPECT_FALSE(sheet.hasLegacyTexts);
    EXPECT_FALSE(sheet.titlesInFirstRow);
    EXPECT_FALSE(sheet.titlesInFirstColumn);
    EXPECT_EQ(sheet.parser.decimalSeparator, L'.');
    for (auto const& text : sheet.legacyTexts)
        EXPECT_TRUE(text.isEmpty());
}

// A resized grid is empty and stores no cell until one is written.
TEST(RawSheet, ResizeMakesAnEmptyGrid)
{
    FCRawSheet sheet;
    // The sheet is filled first so that the checks below prove resize() drops old contents and
    // does not merely change the counts.
    fillLetters(sheet);
    sheet.resize(2, 5);
    EXPECT_EQ(sheet.rowCount, 2);
    EXPECT_EQ(sheet.columnCount, 5);
    // Three rows were listed before, so a capacity of 2 shows that the row list is sized exactly
    // to the new grid.
    EXPECT_EQ(sheet.rows.capacity, 2);
    EXPECT_EQ(sheet.storedCells(0), 0);
    EXPECT_EQ(sheet.storedCells(1), 0);
    EXPECT_EQ(sheetKinds(sheet), (SheetKinds{{E, E, E, E, E}, {E, E, E, E, E}}));
    // Row 1 stores no cell, yet cellAt() must still return something readable for any position
    // inside the grid, here an empty cell of value 0.
    EXPECT_EQ(sheet.cellAt(1, 4)->value, 0);
    // A sheet without rows still remembers its width. Row insertion depends on that width later.
    sheet.resize(0, 3);
    EXPECT_EQ(sheet.rowCount, 0);
    EXPECT_EQ(sheet.columnCount, 3);
}

TEST(RawSheet, CellRuleParsesOnlyChangedTexts)
{
    FCRawSheet sheet;
    sheet.resize(1, 1);
    // getCell() gives a cell to write to, although a freshly resized row stores none. The tests
    // read through cellAt() instead.
    FCRawSheet::Cell* cell = sheet.getCell(0, 0);
    sheet.setCellText(cell, ZBStringW(L"12"));
    EXPECT_EQ(cell->kind, N);
    EXPECT_EQ(cell->value, 12);
    // The same characters: not parsed again.
    cell->kind = T;
    // The kind was falsified by hand just before. Had setCellText() parsed the equal text again,
    // it would have put the number kind back, so the surviving text kind proves the shortcut.
    sheet.setCellText(cell, ZBStringW(L"12"));
    EXPECT_EQ(cell->kind, T);
    // Blanks make the cell empty in kind but are kept as its text. Code that asks whether a cell
    // is empty must therefore choose between the kind and the text.
    sheet.setCellText(cell, ZBStringW(L"  "));
    EXPECT_EQ(cell->kind, E);
    EXPECT_EQ(zbText(cell->text()), L"  ");
}

// Each case starts from a fresh sheet of nine letters, applies one edit and compares the complete
// result, so cases do not depend on their order.
TEST(RawSheet, Edits)
{
    typedef std::function<void(FCRawSheet&)> Edit;
    struct Case {
        char const* name;
        Edit edit;
        SheetTexts expected;
    };
    const Case cases[] = {
        {"insert row at start", [](FCRawSheet& s) { s.insertRowAtStart(); },
         {{L"", L"", L""}, {L"a", L"b", L"c"}, {L"d", L"e", L"f"}, {L"g", L"h", L"i"}}},
        {"insert column at start", [](FCRawSheet& s) { s.insertColumnAtStart(); },
         {{L"", L"a", L"b", L"c"}, {L"", L"d", L"e", L"f"}, {L"", L"g", L"h", L"i"}}},
        {"insert two rows at 1", [](FCRawSheet& s) { s.insertRows(1, 2); },
         {{L"a", L"b", L"c"}, {L"", L"", L""}, {L"", L"", L""}, {L"d", L"e", L"f"}, {L"g", L"h", L"i"}}},
        {"insert rows at the end", [](FCRawSheet& s) { s.insertRows(3, 1); },
         {{L"a", L"b", L"c"}, {L"d", L"e", L"f"}, {L"g", L"h", L"i"}, {L"", L"", L""}}},
        {"insert no rows", [](FCRawSheet& s) { s.insertRows(1, 0); },
         {{L"a", L"b", L"c"}, {L"d", L"e", L"f"}, {L"g", L"h", L"i"}}},
        {"insert columns at 2", [](FCRawSheet& s) { s.insertColumns(2, 2); },
         {{L"a", L"b", L"", L"", L"c"}, {L"d", L"e", L"", L"", L"f"}, {L"g", L"h", L"", L"", L"i"}}},
        {"add rows", [](FCRawSheet& s) { s.addRows(1); },
         {{L"a", L"b", L"c"}, {L"d", L"e", L"f"}, {L"g", L"h", L"i"}, {L"", L"", L""}}},
        {"add columns", [](FCRawSheet& s) { s.addColumns(1); },
         {{L"a", L"b", L"c", L""}, {L"d", L"e", L"f", L""}, {L"g", L"h", L"i", L""}}},
        {"delete row 1", [](FCRawSheet& s) { s.deleteRows(1, 1); }, {{L"a", L"b", L"c"}, {L"g", L"h", L"i"}}},
        {"delete rows clipped", [](FCRawSheet& s) { s.deleteRows(1, 10); }, {{L"a", L"b", L"c"}}},
        {"delete columns clipped", [](FCRawSheet& s) { s.deleteColumns(1, 10); }, {{L"a"}, {L"d"}, {L"g"}}},
        {"delete column 0", [](FCRawSheet& s) { s.deleteColumns(0, 1); },
         {{L"b", L"c"}, {L"e", L"f"}, {L"h", L"i"}}},
        {"delete no columns", [](FCRawSheet& s) { s.deleteColumns(1, 0); },
         {{L"a", L"b", L"c"}, {L"d", L"e", L"f"}, {L"g", L"h", L"i"}}},
        {"indices outside change nothing", [](FCRawSheet& s) {
             // The valid range differs by operation. With three rows, inserting at 3 appends, as
             // an earlier case shows, but deleting at 3 is already outside; 4 is the first index
             // that insertRows() refuses. Negative indices are refused as well. All four calls
             // must leave the letters as they were.
             s.deleteRows(3, 1);
             s.deleteColumns(-1, 1);
             s.insertRows(4, 1);
             s.insertColumns(-2, 1);
         },
         {{L"a", L"b", L"c"}, {L"d", L"e", L"f"}, {L"g", L"h", L"i"}}},
        {"remove last row and column", [](FCRawSheet& s) { s.removeLast(1, 1); }, {{L"a", L"b"}, {L"d", L"e"}}},
        {"remove last two columns", [](FCRawSheet& s) { s.removeLast(0, 2); }, {{L"a"}, {L"d"}, {L"g"}}},
        {"remove last of every row", [](FCRawSheet& s) { s.removeLast(3, 0); }, {}},
        {"remove last of every column", [](FCRawSheet& s) { s.removeLast(1, 3); }, {}},
        {"transpose", [](FCRawSheet& s) { s.transpose(); },
         {{L"a", L"d", L"g"}, {L"b", L"e", L"h"}, {L"c", L"f", L"i"}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FCRawSheet sheet;
        fillLetters(sheet);
        c.edit(sheet);
        EXPECT_EQ(sheetTexts(sheet), c.expected);
        // Removing every column with removeLast() is expected to leave no rows either, so the row
        // count is checked even when the expected grid is empty.
        EXPECT_EQ(sheet.rowCount, static_cast<int>(c.expected.size()));
        // An empty expectation has no first row to take a width from, so the column count is
        // compared only when there is one.
        if (!c.expected.empty()) {
            EXPECT_EQ(sheet.columnCount, static_cast<int>(c.expected[0].size()));
        }
    }
}

// The same edits over rows that store different numbers of cells (a whole
// row, an empty one, a short one): the cells they do not store read empty
// before and after, and appending columns or rows stores nothing.
TEST(RawSheet, EditsOverRowsOfEveryLength)
{
    typedef std::function<void(FCRawSheet&)> Edit;
    struct Case {
        char const* name;
        Edit edit;
        SheetTexts expected;
        // A row stores its cells from column 0 up to some length, and the rest read as empty. The
        // row holding d stores 1; a column inserted before d raises that to 2, while columns
        // inserted at 1, past its stored end, leave it at 1.
        std::vector<int> stored; // per row afterwards
    };
    const Case cases[] = {
        {"nothing", [](FCRawSheet&) {}, {{L"a", L"b", L"c"}, {L"", L"", L""}, {L"d", L"", L""}}, {3, 0, 1}},
        {"insert column at start", [](FCRawSheet& s) { s.insertColumnAtStart(); },
         {{L"", L"a", L"b", L"c"}, {L"", L"", L"", L""}, {L"", L"d", L"", L""}}, {4, 0, 2}},
        {"insert columns beyond the short row", [](FCRawSheet& s) { s.insertColumns(1, 2); },
         {{L"a", L"", L"", L"b", L"c"}, {L"", L"", L"", L"", L""}, {L"d", L"", L"", L"", L""}}, {5, 0, 1}},
        {"add columns", [](FCRawSheet& s) { s.addColumns(2); },
         {{L"a", L"b", L"c", L"", L""}, {L"", L"", L"", L"", L""}, {L"d", L"", L"", L"", L""}}, {3, 0, 1}},
        {"add rows", [](FCRawSheet& s) { s.addRows(2); },
         {{L"a", L"b", L"c"}, {L"", L"", L""}, {L"d", L"", L""}, {L"", L"", L""}, {L"", L"", L""}},
         {3, 0, 1, 0, 0}},
        {"delete column 0", [](FCRawSheet& s) { s.deleteColumns(0, 1); },
         {{L"b", L"c"}, {L"", L""}, {L"", L""}}, {2, 0, 0}},
        {"delete columns past the short row", [](FCRawSheet& s) { s.deleteColumns(1, 2); },
         {{L"a"}, {L""}, {L"d"}}, {1, 0, 1}},
        {"delete the empty row", [](FCRawSheet& s) { s.deleteRows(1, 1); }, {{L"a", L"b", L"c"}, {L"d", L"", L""}},
         {3, 1}},
        {"transpose", [](FCRawSheet& s) { s.transpose(); },
         {{L"a", L"", L"d"}, {L"b", L"", L""}, {L"c", L"", L""}}, {3, 1, 1}},
        {"transpose twice", [](FCRawSheet& s) {
             s.transpose();
             s.transpose();
         },
         // The empty cell stored between a and d in the first transpose
         // comes back stored.
         {{L"a", L"b", L"c"}, {L"", L"", L""}, {L"d", L"", L""}}, {3, 1, 1}},
        {"trailing empty columns", [](FCRawSheet& s) { s.removeTrailingEmptyColumns(); },
         {{L"a", L"b", L"c"}, {L"", L"", L""}, {L"d", L"", L""}}, {3, 0, 1}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FCRawSheet sheet;
        // The longest row sets the width, so the sheet has three columns while its rows store 3, 0
        // and 1 cells.
        fillSheet(sheet, {{L"a", L"b", L"c"}, {}, {L"d"}});
        c.edit(sheet);
        EXPECT_EQ(sheetTexts(sheet), c.expected);
        // This must stop the test case on a mismatch, because the loop below uses the row number
        // as an index into the expected lengths.
        ASSERT_EQ(sheet.rowCount, static_cast<int>(c.stored.size()));
        for (int r = 0; r < sheet.rowCount; ++r)
            EXPECT_EQ(sheet.storedCells(r), c.stored[size_t(r)]) << r;
        // A copy reads the same and stores no more.
        FCRawSheet copy;
        // The assignment goes into a sheet that never held anything, so the lengths found
        // afterwards come from the copying alone.
        copy = sheet;
        EXPECT_EQ(sheetTexts(copy), c.expected);
        for (int r = 0; r < copy.rowCount; ++r)
            EXPECT_EQ(copy.storedCells(r), c.stored[size_t(r)]) << r;
    }
}

TEST(RawSheet, EditsAtTheEdges)
{
    FCRawSheet sheet;
    // Adding to a sheet with neither rows nor columns also creates the missing other dimension:
    // two columns bring one row, and, below, two rows bring one column.
    sheet.addColumns(2);
    EXPECT_EQ(sheetTexts(sheet), (SheetTexts{{L"", L""}}));

    FCRawSheet rows;
    rows.addRows(2);
    EXPECT_EQ(sheetTexts(rows), (SheetTexts{{L""}, {L""}}));

    FCRawSheet columns;
    // Inserting differs from adding here: no row is created, and only the width grows to 1. The
    // row inserted next takes that width and yields one empty cell.
    columns.insertColumnAtStart();
    EXPECT_EQ(columns.rowCount, 0);
    EXPECT_EQ(columns.columnCount, 1);
    columns.insertRowAtStart();
    EXPECT_EQ(sheetTexts(columns), (SheetTexts{{L""}}));

    FCRawSheet gone;
    fillLetters(gone);
    // Deleting all rows releases the row list, hence the null pointer, but the column count stays
    // at 3.
    gone.deleteRows(0, 3);
    EXPECT_EQ(gone.rowCount, 0);
    EXPECT_EQ(gone.rows.data, nullptr);
    EXPECT_EQ(gone.columnCount, 3);

    FCRawSheet narrow;
    fillLetters(narrow);
    // Deleting all columns is the mirror case: the three rows remain in the list, and their cell
    // blocks are gone, so a row pointer may be null and must not be followed without looking at
    // the stored length.
    narrow.deleteColumns(0, 3);
    EXPECT_EQ(narrow.rowCount, 3);
    EXPECT_EQ(narrow.columnCount, 0);
    EXPECT_EQ(narrow.storedCells(0), 0);
    EXPECT_EQ(narrow.rows.data[0], nullptr);

    FCRawSheet transposed;
    // Two rows of no cells turn into no rows of two cells. Even without a cell to move, the counts
    // are exchanged and seriesInRows flips from its default of false.
    transposed.resize(2, 0);
    transposed.transpose();
    EXPECT_EQ(transposed.rowCount, 0);
    EXPECT_EQ(transposed.columnCount, 2);
    EXPECT_TRUE(transposed.seriesInRows);
}

TEST(RawSheet, EmptyLines)
{
    // Kinds decide emptiness: a text of spaces is an empty cell.
    const SheetTexts layout = {
        {L"", L" ", L"", L""},
        {L"", L"1", L"", L""},
        {L"", L"", L"x", L" "},
        {L"", L"", L"", L""},
        {L" ", L"", L"", L""},
    };
    FCRawSheet sheet;
    fillSheet(sheet, layout);
    // Row 0 holds a single space and still counts as empty, while the 1 in row 1 makes that row
    // count as filled.
    EXPECT_TRUE(sheet.isRowEmpty(0));
    EXPECT_FALSE(sheet.isRowEmpty(1));
    EXPECT_TRUE(sheet.isColumnEmpty(0));
    EXPECT_FALSE(sheet.isColumnEmpty(2));
    EXPECT_TRUE(sheet.isColumnEmpty(3));

    struct Case {
        char const* name;
        std::function<void(FCRawSheet&)> edit;
        int rows, columns;
        wchar_t const* firstText; // text of cell [0][0] afterwards
    };
    // Only the 1 in row 1, column 1, and the x in row 2, column 2, are not empty. Removing
    // trailing lines therefore keeps rows 0 to 2 or columns 0 to 2, which is 3. Trimming drops the
    // leading empty lines too and keeps 2. After trimming columns, the space from column 1 has
    // moved to the corner, which is why that case expects a space as first text.
    const Case cases[] = {
        {"trailing rows", [](FCRawSheet& s) { s.removeTrailingEmptyRows(); }, 3, 4, L""},
        {"trailing columns", [](FCRawSheet& s) { s.removeTrailingEmptyColumns(); }, 5, 3, L""},
        {"trim rows", [](FCRawSheet& s) { s.trimEmptyRows(); }, 2, 4, L""},
        {"trim columns", [](FCRawSheet& s) { s.trimEmptyColumns(); }, 5, 2, L" "},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FCRawSheet s;
        fillSheet(s, layout);
        c.edit(s);
        EXPECT_EQ(s.rowCount, c.rows);
        EXPECT_EQ(s.columnCount, c.columns);
        EXPECT_EQ(zbText(s.cellAt(0, 0)->text()), c.firstText);
        EXPECT_TRUE(sheetShapeOK(s));
    }

    // Without columns every row is empty; without rows removing trailing
    // columns does nothing but trimming them removes all.
    FCRawSheet noColumns;
    noColumns.resize(3, 0);
    EXPECT_TRUE(noColumns.isRowEmpty(1));
    noColumns.removeTrailingEmptyRows();
    EXPECT_EQ(noColumns.rowCount, 0);

    FCRawSheet noRows;
    noRows.resize(0, 4);
    EXPECT_TRUE(noRows.isColumnEmpty(2));
    // With no rows, every column passes as empty, yet this call must leave the width at 4;
    // trimming right after it takes the width to 0.
    noRows.removeTrailingEmptyColumns();
    EXPECT_EQ(noRows.columnCount, 4);
    noRows.trimEmptyColumns();
    EXPECT_EQ(noRows.columnCount, 0);

    FCRawSheet allEmpty;
    allEmpty.resize(3, 2);
    // Trimming a grid with no content at all must end at zero rows and not stop at a last
    // remaining one.
    allEmpty.trimEmptyRows();
    EXPECT_EQ(allEmpty.rowCount, 0);
}

TEST(RawSheet, TrimAndReparse)
{
    FCRawSheet sheet;
    fillSheet(sheet, {{L" 1,5 ", L"\tx\n", L"3/4/2021"}});
    // Trimming strips spaces, tabs and line ends around a text and leaves the kinds fitting the
    // trimmed texts.
    sheet.trimTexts();
    EXPECT_EQ(sheetTexts(sheet), (SheetTexts{{L"1,5", L"x", L"3/4/2021"}}));
    EXPECT_EQ(sheetKinds(sheet), (SheetKinds{{N, T, D}}));
    // With the dot as decimal separator the comma in 1,5 does not start a fraction, so the digits
    // read as 15.
    EXPECT_EQ(sheet.cellAt(0, 0)->value, 15);

    sheet.parser.setSeparators(L',', L'.');
    // The texts are the same as before, so setting them again would skip the parser. reparse()
    // reads them anew under the changed separators: 1,5 becomes 1.5, and the date stays a date.
    sheet.reparse();
    EXPECT_EQ(sheet.cellAt(0, 0)->value, 1.5);
    EXPECT_EQ(sheetKinds(sheet), (SheetKinds{{N, T, D}}));
}

TEST(RawSheet, TransposeKeepsCellsAndTitleFlags)
{
    FCRawSheet sheet;
    fillSheet(sheet, {{L"x", L"1", L"2"}, {L"y", L"3", L"4"}});
    sheet.titlesInFirstColumn = true;
    // Transposing moves whole cells with their kinds and values, so the 4 from row 1, column 2,
    // arrives at row 2, column 1. It flips seriesInRows but does not exchange the two title flags:
    // the column flag is still set although x and y now stand in row 0.
    sheet.transpose();
    EXPECT_EQ(sheetTexts(sheet), (SheetTexts{{L"x", L"y"}, {L"1", L"3"}, {L"2", L"4"}}));
    EXPECT_EQ(sheetKinds(sheet), (SheetKinds{{T, T}, {N, N}, {N, N}}));
    EXPECT_EQ(sheet.cellAt(2, 1)->value, 4);
    EXPECT_TRUE(sheet.seriesInRows);
    EXPECT_TRUE(sheet.titlesInFirstColumn);
    EXPECT_FALSE(sheet.titlesInFirstRow);
}

TEST(RawSheet, CopiesLeaveTheLegacyTextsBehind)
{
    FCRawSheet sheet;
    fillSheet(sheet, {{L"", L"a"}, {L"b", L"2"}});
    sheet.seriesInRows = true;
    sheet.titlesInFirstRow = true;
    sheet.hasLegacyTexts = true;
    sheet.legacyTexts[0] = ZBStringW(L"Title");
    sheet.parser.setSeparators(L',', L'.');

    // clone() returns a new sheet that the caller owns; it is deleted at the end of this test.
    // Grid, flags and parser settings come along, and the legacy texts and their flag start out
    // empty.
    FCRawSheet* copy = sheet.clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(sheetTexts(*copy), sheetTexts(sheet));
    EXPECT_EQ(sheetKinds(*copy), sheetKinds(sheet));
    EXPECT_TRUE(copy->seriesInRows);
    EXPECT_TRUE(copy->titlesInFirstRow);
    EXPECT_FALSE(copy->hasLegacyTexts);
    EXPECT_TRUE(copy->legacyTexts[0].isEmpty());
    EXPECT_EQ(copy->parser.decimalSeparator, L',');
    // Texts are copied, long ones shared; cells are not.
    EXPECT_EQ(sheetTexts(*copy), sheetTexts(sheet));
    // Different addresses mean that writing to a cell of the copy cannot change the source.
    EXPECT_NE(copy->getCell(1, 0), sheet.getCell(1, 0));

    FCRawSheet target;
    fillLetters(target);
    // Assignment replaces the grid but must leave the target's own legacy texts alone, neither
    // taking those of the source nor clearing these.
    target.legacyTexts[1] = ZBStringW(L"kept");
    target = sheet;
    EXPECT_EQ(sheetTexts(target), sheetTexts(sheet));
    EXPECT_EQ(zbText(target.legacyTexts[1]), L"kept");
    FCRawSheet& same = target; // assigned through another name, as code meets it
    // An assignment that cleared the target before reading the source would lose everything here.
    // The two rows must survive.
    target = same;
    EXPECT_EQ(target.rowCount, 2);
    delete copy;
}

TEST(RawSheet, CategoryTitles)
{
    FCRawSheet sheet;
    fillSheet(sheet, {{L"", L"Q1", L" "}, {L"A", L"1", L"2"}, {L"B", L"3", L"4"}});
    CSList<ZBStringW> list;
    // The leftover entry shows that getCategories() replaces the contents of the list: two entries
    // are expected below, not three.
    list.Add(ZBStringW(L"old"));

    sheet.seriesInRows = true;
    // With series in rows the categories are row 0 without its corner, here Q1 and a blank. One
    // title that is not empty is enough for the answer to be true, and the blank one is still
    // listed so that positions match the data columns.
    EXPECT_TRUE(sheet.hasCategoryTitles());
    sheet.getCategories(list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(zbText(list[0]), L"Q1");
    EXPECT_EQ(zbText(list[1]), L" ");

    // The same sheet read the other way takes its categories from column 0 below the corner,
    // giving A and B.
    sheet.seriesInRows = false;
    EXPECT_TRUE(sheet.hasCategoryTitles());
    sheet.getCategories(list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(zbText(list[1]), L"B");

    FCRawSheet blank;
    // The x stands in the corner, which belongs to neither list of categories. Everything else in
    // row 0 and column 0 is blank, so the answer is false in both directions.
    fillSheet(blank, {{L"x", L" ", L""}, {L"\t", L"1", L"2"}});
    blank.seriesInRows = true;
    EXPECT_FALSE(blank.hasCategoryTitles());
    blank.seriesInRows = false;
    EXPECT_FALSE(blank.hasCategoryTitles());

    FCRawSheet empty;
    EXPECT_FALSE(empty.hasCategoryTitles());
    // The list still holds A and B from before, so a count of zero shows that an empty sheet
    // clears it.
    empty.getCategories(list);
    EXPECT_EQ(list.Count(), 0);
}

// The outcomes fit one rule on the number of delimiters against the number of lines with content:
// there must be at least one per line, and the total must be a whole multiple of the lines or at
// least twice as many. Thus 4 on 3 lines fails, 6 passes as a multiple and 7 passes for being more
// than twice 3. A text that consists of the delimiter alone fails regardless.
TEST(RawSheet, LikelyDelimiter)
{
    struct Case {
        char const* text;
        char delimiter;
        bool likely;
    };
    const Case cases[] = {
        {"a;b;c", ';', true},        // one line of five holding it twice
        {"a;b", ';', true},          // three characters, once
        {"abc", ';', false},
        {";", ';', false},           // one character, once: a / j is 1
        {"a;b\nc;d\n", ';', true},   // once per line
        {"a;b\ncd\n", ';', false},   // fewer than the lines
        {"a;b;c\nd;e\n", ';', false},              // 3 over 2 lines: neither a multiple nor twice
        {"a;b;c\nd;e\nf;g\n", ';', false},        // 4 over 3
        {"a;b;c\nd;e;f;g\nh;i\n", ';', true},     // 6 over 3: a multiple
        {"a;b;c;d;e;f\ng;h\ni;j\n", ';', true},   // 7 over 3: twice per line
        {"a;b\r\n\r\nc;d\r\n", ';', true},    // CR-only lines do not count
        {"\n\n\n", '\n', false},              // no line with content: no division by zero
        {"\r\n\r", '\r', false},
        {"", ';', false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "text '" << c.text << "'");
        EXPECT_EQ(FCRawSheet::isLikelyDelimiter(c.text, false, c.delimiter), c.likely);
        // The table is plain ASCII, so widening it character by character gives the same text, and
        // the wide reading must reach the same verdict as the narrow one.
        std::wstring wide(c.text, c.text + strlen(c.text));
        EXPECT_EQ(FCRawSheet::isLikelyDelimiter(wide.c_str(), true, c.delimiter), c.likely);
    }
    // Outside ASCII, narrow text counts the delimiter's whole sequence.
    EXPECT_TRUE(FCRawSheet::isLikelyDelimiter("a\xC2\xA7" "b\nc\xC2\xA7" "d", false, L'\u00A7'));
    // The letter here is C3 A7 in UTF-8 and the delimiter is C2 A7. They share the second byte, so
    // a search for that byte alone would wrongly count two delimiters.
    EXPECT_FALSE(FCRawSheet::isLikelyDelimiter("\xC3\xA7\xC3\xA7", false, L'\u00A7'));
    // A null text is accepted and answered with false.
    EXPECT_FALSE(FCRawSheet::isLikelyDelimiter(nullptr, false, L';'));
}

TEST(RawSheet, ToText)
{
    FCRawSheet sheet;
    fillSheet(sheet, {{L"a", L"\u00e7\u20ac"}, {L"", L"2"}});
    ZBTArray<char> out;

    // The result is the length in bytes without the terminator, while the array's count includes
    // it. The first argument selects wide output and the third selects CR LF line ends.
    int n = sheet.toText(false, L';', false, out);
    EXPECT_EQ(std::string(out.data, size_t(n)), "a;\xC3\xA7\xE2\x82\xAC\n;2\n");
    ASSERT_EQ(out.count, n + 1);
    EXPECT_EQ(out.data[n], 0);

    // A delimiter outside ASCII is written as its full two-byte UTF-8 sequence. In the expected
    // string the literal is split before the 2, since a hex escape would otherwise take that digit
    // in.
    n = sheet.toText(false, L'\u00A7', true, out);
    EXPECT_EQ(std::string(out.data, size_t(n)), "a\xC2\xA7\xC3\xA7\xE2\x82\xAC\r\n\xC2\xA7" "2\r\n");

    n = sheet.toText(true, L'\t', true, out);
    std::wstring expected = L"a\t\u00e7\u20ac\r\n\t2\r\n";
    // Wide output is also measured in bytes, at four per character on this platform: ten
    // characters make 40, and the array holds 44 with the wide terminator.
    ASSERT_EQ(n, static_cast<int>(expected.size() * 4));
    EXPECT_EQ(std::wstring(reinterpret_cast<wchar_t const*>(out.data), expected.size()), expected);
    ASSERT_EQ(out.count, n + 4);
    EXPECT_EQ(*reinterpret_cast<wchar_t const*>(out.data + n), 0);

    FCRawSheet empty;
    // An empty sheet is not an error. It gives length 0 and an array that still ends in a
    // terminator, so 0 must be kept apart from the -1 used for failure.
    EXPECT_EQ(empty.toText(false, L',', false, out), 0);
    ASSERT_EQ(out.count, 1);
    EXPECT_EQ(out.data[0], 0);

    {
        // The array held a terminator from the call before. On failure it must come back empty, so
        // no caller can mistake old output for new.
        ZBAllocFailure failure;
        EXPECT_EQ(sheet.toText(false, L';', false, out), -1);
    }
    EXPECT_EQ(out.count, 0);
}

TEST(RawSheet, DetectTitles)
{
    struct Case {
        char const* name;
        SheetTexts texts;
        bool firstRow, firstColumn;
    };
    // Apart from the empty corner, which sets both flags, the results follow two cells: the last
    // of row 0 decides on the title row and the first of the last row decides on the title column.
    // A number there means no titles, while a word or a date means titles. For x, 1 / 2, 3 / b, 4
    // these cells are 1 and b, so only the column flag is set.
    const Case cases[] = {
        {"word corner, number at the end of row 0, word at the start of the last row",
         {{L"x", L"1"}, {L"2", L"3"}, {L"b", L"4"}}, false, true},
        {"empty corner sets both", {{L"", L"1", L"2"}, {L"3", L"4", L"5"}}, true, true},
        {"a date at the end of row 0 is a title", {{L"x", L"1/2/2021"}, {L"3", L"4"}}, true, false},
        {"numbers only", {{L"1", L"2"}, {L"3", L"4"}}, false, false},
        {"titles both ways", {{L"x", L"a"}, {L"b", L"4"}}, true, true},
        {"one cell", {{L"w"}}, true, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FCRawSheet sheet;
        fillSheet(sheet, c.texts);
        sheet.detectTitles(false);
        EXPECT_EQ(sheet.titlesInFirstRow, c.firstRow);
        EXPECT_EQ(sheet.titlesInFirstColumn, c.firstColumn);
        // Called with false, detectTitles() only sets the flags and must not touch the grid.
        EXPECT_EQ(sheetTexts(sheet), c.texts);
    }

    FCRawSheet empty;
    // Both flags are set beforehand to show that detection resets them. On an empty sheet no title
    // lines are added either, although true asks for them.
    empty.titlesInFirstRow = empty.titlesInFirstColumn = true;
    empty.detectTitles(true);
    EXPECT_FALSE(empty.titlesInFirstRow);
    EXPECT_FALSE(empty.titlesInFirstColumn);
    EXPECT_EQ(empty.rowCount, 0);
    EXPECT_EQ(empty.columnCount, 0);

    FCRawSheet ensured;
    fillSheet(ensured, {{L"1", L"2"}, {L"3", L"4"}});
    ensured.seriesInRows = true;
    // With numbers only, neither line is recognised, and true makes detection go on to add both:
    // the 2 x 2 sheet becomes 3 x 3 with numbered categories and named series.
    ensured.detectTitles(true);
    EXPECT_EQ(sheetTexts(ensured), (SheetTexts{{L"", L"1", L"2"}, {L"Series 1", L"1", L"2"}, {L"Series 2", L"3", L"4"}}));
}

TEST(RawSheet, EnsureTitles)
{
    struct Case {
        char const* name;
        bool seriesInRows, firstRow, firstColumn, labels;
        SheetTexts expected;
        // Left empty in cases that do not compare kinds; the texts are compared in all of them.
        SheetKinds kinds;
    };
    const SheetTexts start = {{L"p", L"1", L"2"}, {L"q", L"3", L"4"}};
    // A missing title line is inserted, and a present one is kept as it is. New series titles read
    // Series 1, Series 2 and so on, new category titles are plain numbers, and without labels the
    // new cells stay empty. If row 0 already holds titles, only the lines after it are numbered:
    // the row of q becomes Series 1. The corner ends up empty in every case, which costs the p
    // when both flags were set.
    const Case cases[] = {
        {"no titles, series in rows, labels", true, false, false, true,
         {{L"", L"1", L"2", L"3"}, {L"Series 1", L"p", L"1", L"2"}, {L"Series 2", L"q", L"3", L"4"}},
         {{E, N, N, N}, {T, T, N, N}, {T, T, N, N}}},
        {"no titles, series in columns, labels", false, false, false, true,
         {{L"", L"Series 1", L"Series 2", L"Series 3"}, {L"1", L"p", L"1", L"2"}, {L"2", L"q", L"3", L"4"}},
         {{E, T, T, T}, {N, T, N, N}, {N, T, N, N}}},
        {"no titles, no labels", true, false, false, false,
         {{L"", L"", L"", L""}, {L"", L"p", L"1", L"2"}, {L"", L"q", L"3", L"4"}}, {}},
        {"column titles only, labels", true, false, true, true,
         {{L"", L"1", L"2"}, {L"p", L"1", L"2"}, {L"q", L"3", L"4"}}, {}},
        {"column titles only, no labels", true, false, true, false,
         {{L"", L"", L""}, {L"p", L"1", L"2"}, {L"q", L"3", L"4"}}, {}},
        {"row titles only, labels", true, true, false, true,
         {{L"", L"p", L"1", L"2"}, {L"Series 1", L"q", L"3", L"4"}}, {}},
        {"row titles only, no labels", false, true, false, false,
         {{L"", L"p", L"1", L"2"}, {L"", L"q", L"3", L"4"}}, {}},
        {"both: the corner is emptied", true, true, true, true, {{L"", L"1", L"2"}, {L"q", L"3", L"4"}},
         {{E, N, N}, {T, N, N}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FCRawSheet sheet;
        fillSheet(sheet, start);
        sheet.seriesInRows = c.seriesInRows;
        sheet.titlesInFirstRow = c.firstRow;
        sheet.titlesInFirstColumn = c.firstColumn;
        sheet.ensureTitles(c.labels);
        // Whatever flags a case starts with, both must be set afterwards, since both lines now
        // exist.
        EXPECT_TRUE(sheet.titlesInFirstRow);
        EXPECT_TRUE(sheet.titlesInFirstColumn);
        EXPECT_EQ(sheetTexts(sheet), c.expected);
        if (!c.kinds.empty()) {
            EXPECT_EQ(sheetKinds(sheet), c.kinds);
        }
    }
}

TEST(RawSheet, EnsureTitlesNumbersTheNewLines)
{
    // 2 x 3 without title lines, series in rows: 3 x 4 with numbered
    // categories (number cells) and named series (text cells).
    FCRawSheet sheet;
    fillSheet(sheet, {{L"5", L"6", L"7"}, {L"8", L"9", L"10"}});
    sheet.seriesInRows = true;
    sheet.ensureTitles(true);
    EXPECT_EQ(sheetTexts(sheet),
              (SheetTexts{{L"", L"1", L"2", L"3"}, {L"Series 1", L"5", L"6", L"7"}, {L"Series 2", L"8", L"9", L"10"}}));
    EXPECT_EQ(sheetKinds(sheet), (SheetKinds{{E, N, N, N}, {T, N, N, N}, {T, N, N, N}}));
    // The number label was parsed into a value like any other number, so the cell holds 3 and not
    // just the digit as text.
    EXPECT_EQ(sheet.cellAt(0, 3)->value, 3);
}

// Series read from columns are a row per line of values: each line's row
// holds its cells (the category title numbered for it among them) and
// costs two words besides, its pointer in the row list (grown as the lines
// come) and its block's header. The same values read in rows, a row per
// series, hold their cells alone. A table of one, two or three series of
// 100,000 values, loaded and given its titles, takes at most 24 bytes a
// line more in columns than in rows, at its peak: the lines of a column
// cost near what their values cost in a row.
TEST(RawSheet, SeriesInColumnsCostNearWhatTheyCostInRows)
{
    constexpr int kLines = 100000;
    constexpr uint64_t kMostPerLine = 24; // bytes
    auto taken = [](std::string const& text, bool seriesInRows) {
        FCRawSheet sheet;
        sheet.seriesInRows = seriesInRows;
        // The reading is taken after the sheet object exists and before loading, so the difference
        // returned covers the loading and titling, including temporary memory at the highest
        // point.
        uint64_t before = zbx_memory_in_use();
        ZBPeakMemory measuring;
        EXPECT_TRUE(sheet.loadText(text.data(), text.size(), ZBStringW(L";"), false, false, false, false));
        // Each layout lacks one title line. In columns, the last row starts with a number, so a
        // category column is added; in rows, row 0 ends with a number, so a category row is added.
        // Either way the sheet has one line more than the values on the long side.
        sheet.detectTitles(true);
        EXPECT_TRUE(sheet.titlesInFirstRow && sheet.titlesInFirstColumn);
        EXPECT_EQ(seriesInRows ? sheet.columnCount : sheet.rowCount, kLines + 1);
        return ZBPeakMemory::peak() - before;
    };
    for (int series = 1; series <= 3; ++series) {
        SCOPED_TRACE(series);
        std::string columns;
        std::vector<std::string> rows;
        for (int s = 0; s < series; ++s) {
            columns += (s > 0 ? ";S" : "S") + std::to_string(s + 1);
            rows.push_back("S" + std::to_string(s + 1));
        }
        columns += '\n';
        for (int i = 0; i < kLines; ++i) {
            for (int s = 0; s < series; ++s) {
                std::string value = std::to_string(100 + (i * 7 + s) % 900);
                columns += value + (s + 1 < series ? ';' : '\n');
                rows[size_t(s)] += ';' + value;
            }
        }
        std::string inRows;
        for (std::string const& row : rows)
            inRows += row + '\n';
        uint64_t columnBytes = taken(columns, false);
        uint64_t rowBytes = taken(inRows, true);
        // The allowance of 2,400,000 bytes is added to the row figure and not subtracted from the
        // column figure, because the unsigned difference would wrap if columns happened to cost
        // less.
        EXPECT_LE(columnBytes, rowBytes + kLines * kMostPerLine)
            << "bytes a line: " << columnBytes / kLines << " in columns, " << rowBytes / kLines << " in rows";
    }
}

TEST(RawSheet, EnsureTitlesWithoutMemoryKeepsTheData)
{
    FCRawSheet sheet;
    fillSheet(sheet, {{L"5", L"6"}, {L"8", L"9"}});
    sheet.seriesInRows = true;
    {
        ZBAllocFailure failure;
        sheet.ensureTitles(true);
    }
    // When the title lines cannot be allocated, the grid stays whole and the row flag stays false,
    // so the first data row is not taken for titles.
    EXPECT_EQ(sheetTexts(sheet), (SheetTexts{{L"5", L"6"}, {L"8", L"9"}}));
    EXPECT_FALSE(sheet.titlesInFirstRow);
}

TEST(RawSheet, RoleTitles)
{
    struct Case {
        char const* name;
        int chartType, subType, lines;
        std::vector<std::wstring> titles; // the series titles afterwards, line 1 first
    };
    // Lines take the roles of the chart type in turn, in groups. One group goes without a number
    // and several groups are numbered from 1, so four XY lines give X (1), Y (1), X (2), Y (2).
    // Lines left over after the whole groups stay untitled. With fewer lines than roles the first
    // role is passed over: a single XY line is Y, and three lines of the stock type that begins
    // with volume are High, Low and Close.
    const Case cases[] = {
        {"column: one group", 0, 0, 1, {L"Series"}},
        {"column: three groups", 0, 0, 3, {L"Series 1", L"Series 2", L"Series 3"}},
        {"XY, two groups", 4, 15, 4, {L"X (1)", L"Y (1)", L"X (2)", L"Y (2)"}},
        {"XY, a line left over", 4, 15, 3, {L"X", L"Y", L""}},
        {"stock volume, two groups", 8, 30, 8,
         {L"Volume1", L"High 1", L"Low 1", L"Close 1", L"Volume2", L"High 2", L"Low 2", L"Close 2"}},
        {"stock, fewer lines than roles", 8, 30, 3, {L"High", L"Low", L"Close"}},
        {"stock, two lines of five roles", 8, 31, 2, {L"Open", L"High"}},
        {"XY, one line", 4, 15, 1, {L"Y"}},
        {"bubble, two lines", 7, 27, 2, {L"Y", L"Size"}},
        {"stock without roles", 8, 3, 2, {L"", L""}},
        {"chart type without roles", 12, 0, 2, {L"", L""}},
    };
    for (bool seriesInRows : {true, false}) {
        for (Case const& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (seriesInRows ? ", series in rows" : ", series in columns"));
            // Title lines in place, the series titles all empty.
            FCRawSheet sheet;
            // Every case runs in both directions. The grid is three cells long along the
            // categories, and the expected titles are the same either way.
            sheet.seriesInRows = seriesInRows;
            if (seriesInRows)
                sheet.resize(c.lines + 1, 3);
            else
                sheet.resize(3, c.lines + 1);
            // Both flags are set so that no title line is inserted, which the unchanged count
            // after the call confirms.
            sheet.titlesInFirstRow = sheet.titlesInFirstColumn = true;
            sheet.ensureRoleTitles(c.chartType, c.subType);
            ASSERT_EQ(seriesInRows ? sheet.rowCount : sheet.columnCount, c.lines + 1);
            std::vector<std::wstring> titles;
            for (int line = 1; line <= c.lines; ++line)
                titles.push_back(zbText((seriesInRows ? sheet.cellAt(line, 0) : sheet.cellAt(0, line))->text()));
            EXPECT_EQ(titles, c.titles);
        }
    }
}

TEST(RawSheet, RoleTitlesAddTheTitleLines)
{
    FCRawSheet sheet;
    fillSheet(sheet, {{L"1", L"2"}, {L"3", L"4"}});
    sheet.seriesInRows = false;
    // Without title lines both are inserted first. Only the series get titles: the new category
    // cells stay empty, unlike after ensureTitles(true).
    sheet.ensureRoleTitles(4, 15);
    EXPECT_TRUE(sheet.titlesInFirstRow);
    EXPECT_TRUE(sheet.titlesInFirstColumn);
    EXPECT_EQ(sheetTexts(sheet), (SheetTexts{{L"", L"X", L"Y"}, {L"", L"1", L"2"}, {L"", L"3", L"4"}}));

    // The corner is emptied here as well, although both title lines existed. The one series column
    // then gets its title without a number.
    FCRawSheet corner;
    fillSheet(corner, {{L"x", L""}, {L"", L"4"}});
    corner.titlesInFirstRow = corner.titlesInFirstColumn = true;
    corner.ensureRoleTitles(0, 0);
    EXPECT_EQ(sheetTexts(corner), (SheetTexts{{L"", L"Series"}, {L"", L"4"}}));
}

TEST(RawSheet, RoleTitlesKeepGivenTitles)
{
    FCRawSheet sheet;
    // Three lines make one whole XY group and one line left over. The first keeps its given title,
    // and the second still becomes Y, because roles go by position and are not handed to the first
    // free line. The third has no role to receive, so its blank stays.
    fillSheet(sheet, {{L"", L"Jan", L"Feb"}, {L"Mine", L"1", L"2"}, {L"", L"3", L"4"}, {L" ", L"5", L"6"}});
    sheet.seriesInRows = true;
    sheet.titlesInFirstRow = sheet.titlesInFirstColumn = true;
    sheet.ensureRoleTitles(4, 15);
    EXPECT_EQ(sheetTexts(sheet), (SheetTexts{{L"", L"Jan", L"Feb"},
                                             {L"Mine", L"1", L"2"},
                                             {L"Y", L"3", L"4"},
                                             {L" ", L"5", L"6"}}));
    EXPECT_EQ(sheet.cellAt(2, 0)->kind, T);
}

TEST(RawSheet, InsertWithoutMemoryLeavesTheSheet)
{
    const SheetTexts start = {{L"a", L"b"}, {L"c", L"d"}, {L"e", L"f"}};
    // Raising the number of permitted allocations moves the failure step by step through each
    // operation, from its very first allocation to later ones, so that a partly done change would
    // be caught at some step.
    for (int allowed = 0; allowed < 12; ++allowed) {
        SCOPED_TRACE(testing::Message() << allowed << " allocations allowed");
        FCRawSheet sheet;
        fillSheet(sheet, start);
        {
            ZBAllocFailure failure(allowed);
            sheet.insertColumns(1, 2);
        }
        // The column count tells which outcome happened. Either nothing changed or every row got
        // its two new cells; a mixture of widths is not accepted.
        if (sheet.columnCount == 2)
            EXPECT_EQ(sheetTexts(sheet), start);
        else
            EXPECT_EQ(sheetTexts(sheet), (SheetTexts{{L"a", L"", L"", L"b"}, {L"c", L"", L"", L"d"}, {L"e", L"", L"", L"f"}}));

        FCRawSheet rows;
        fillSheet(rows, start);
        {
            ZBAllocFailure failure(allowed);
            // Two operations run under one limit and either may fail, so the contents are left
            // open and only the shape of the grid is checked.
            rows.insertRows(1, 2);
            rows.transpose();
        }
        EXPECT_TRUE(sheetShapeOK(rows));

        FCRawSheet copy;
        {
            ZBAllocFailure failure(allowed);
            copy = sheet;
        }
        // A failed assignment must leave the target empty, never with part of the rows.
        EXPECT_TRUE(copy.rowCount == 0 || sheetTexts(copy) == sheetTexts(sheet));
    }
}

TEST(RawSheet, CellTextsShortOrLongGiveBackTheirCharacters)
{
    // Short ASCII texts lie in the cell, the rest in a string: either way a
    // cell gives back, compares and trims the characters it was given.
    std::wstring withZero = std::wstring(L"a") + L'\0' + L"b";
    // The list sits on the borders between the two ways of storing: 11 characters against 12, the
    // last ASCII character against the first letters beyond it, and a zero inside a text. The
    // negative character matters where wchar_t is signed: it is below 128, so an upper bound alone
    // would take it for ASCII.
    std::vector<std::wstring> texts = {
        L"",
        L"7",
        L"-12.5",
        L"abcdefghijk",  // the longest short text
        L"abcdefghijkl", // one more
        L"P123456",
        L"\x7F",
        L"\u00e9",
        L"caf\u00e9",
        std::wstring(1, static_cast<wchar_t>(-5)),
        withZero,
        L"  7 ",
        L" \t",
        L"   spaced out long text   ",
    };
    for (std::wstring const& t : texts) {
        // The cell first holds nothing, a short text or a long one, so that every text is also
        // written over each way of storing, including a short text that replaces a string.
        for (wchar_t const* before : {L"", L"x", L"a long text before it"}) {
            SCOPED_TRACE(testing::Message() << "text of " << t.size() << " '" << t.c_str() << "' after '" << before
                                            << "'");
            ZBStringW text;
            // Appending with an explicit length carries the embedded zero along.
            text.append(t.data(), static_cast<int>(t.size()));
            FCRawSheet::Cell cell;
            cell.setText(ZBStringW(before));
            cell.setText(text);
            EXPECT_EQ(cell.text(), text);
            EXPECT_EQ(cell.textLength(), static_cast<int>(t.size()));
            EXPECT_EQ(cell.textIsEmpty(), t.empty());
            // The buffer is declared ahead of the calls so that characters placed in it are still
            // there when they are read through the returned pointer.
            FCRawSheet::Cell::ShortChars buffer;
            EXPECT_EQ(std::wstring(cell.textChars(buffer), t.size()), t);
            EXPECT_EQ(cell.textChars(buffer)[t.size()], 0);
            EXPECT_TRUE(cell.textEquals(text));
            if (!t.empty()) {
                std::wstring changed = t;
                // Only the last character differs and the length stays equal, so the comparison
                // has to read to the very end. A text that already ended in an exclamation mark
                // would get a question mark to be sure of a difference.
                changed.back() = changed.back() == L'!' ? L'?' : L'!';
                ZBStringW other;
                other.append(changed.data(), static_cast<int>(changed.size()));
                EXPECT_FALSE(cell.textEquals(other));
                EXPECT_FALSE(cell.textEquals(ZBStringW()));
            }
            // One more character must make the texts unequal even though the cell's text is a
            // prefix. For the text of eleven characters this also compares across the two ways of
            // storing.
            ZBStringW longer = text + ZBStringW(L"z");
            EXPECT_FALSE(cell.textEquals(longer));

            // The copy is taken before trimming. If the two cells shared changeable characters,
            // trimming the first would show in the second.
            FCRawSheet::Cell copy = cell;
            EXPECT_EQ(copy.text(), text);
            ZBStringW trimmed = text;
            trimmed.trimLeft();
            trimmed.trimRight();
            // Trimming is measured against the string class's own trimLeft() and trimRight(). A
            // text of blanks only ends up empty.
            cell.trimText();
            EXPECT_EQ(cell.text(), trimmed);
            EXPECT_EQ(copy.text(), text) << "a copy keeps its own text";
        }
    }
}

TEST(RawSheet, CellsKeepTheirTextsThroughEdits)
{
    FCRawSheet sheet;
    // The sheet mixes texts kept in the cell with ones kept in strings: two are longer than eleven
    // characters and one is not ASCII. Moving cells about must neither lose nor release those
    // strings.
    fillSheet(sheet, {{L"", L"a long title text", L"B"}, {L"1", L"123456789012", L"\u00e9"}, {L"2", L"-0.5", L"x y"}});
    // The clone serves as the reference for the edits below. Its long texts share their characters
    // with the sheet, so a string released once too often could damage both.
    FCRawSheet* copy = sheet.clone();
    ASSERT_NE(copy, nullptr);
    sheet.insertColumns(1, 2);
    sheet.insertRows(1, 1);
    EXPECT_EQ(sheetTexts(sheet), (SheetTexts{{L"", L"", L"", L"a long title text", L"B"},
                                             {L"", L"", L"", L"", L""},
                                             {L"1", L"", L"", L"123456789012", L"\u00e9"},
                                             {L"2", L"", L"", L"-0.5", L"x y"}}));
    // These calls remove exactly the lines inserted above, so the sheet must equal the untouched
    // clone again in texts and in kinds.
    sheet.deleteColumns(1, 2);
    sheet.deleteRows(1, 1);
    EXPECT_EQ(sheetTexts(sheet), sheetTexts(*copy));
    EXPECT_EQ(sheetKinds(sheet), sheetKinds(*copy));
    sheet.transpose();
    EXPECT_EQ(sheetTexts(sheet), (SheetTexts{{L"", L"1", L"2"},
                                             {L"a long title text", L"123456789012", L"-0.5"},
                                             {L"B", L"\u00e9", L"x y"}}));
    EXPECT_EQ(sheetKinds(sheet), (SheetKinds{{E, N, N}, {T, N, N}, {T, T, T}}));
    delete copy;
}
