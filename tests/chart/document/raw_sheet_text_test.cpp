#include "chart/document/raw_sheet.h"

#include "base/zbx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/alloc_failure.h"
#include "support/peak_memory.h"
#include "support/raw_sheet_probe.h"
#include "support/string_probe.h"
#include "support/temp_dir.h"

namespace {

const int E = kFCCellEmpty;
const int T = kFCCellText;
const int N = kFCCellNumber;
const int D = kFCCellDate;

SheetTexts loadNarrow(FCRawSheet& sheet, std::string const& text, wchar_t const* delimiters, bool merge)
{
    EXPECT_TRUE(sheet.loadText(text.data(), text.size(), ZBStringW(delimiters), merge, false, false, false));
    return sheetTexts(sheet);
}

SheetTexts loadWide(FCRawSheet& sheet, std::wstring const& text, wchar_t const* delimiters, bool merge)
{
    EXPECT_TRUE(sheet.loadText(text.data(), text.size() * sizeof(wchar_t), ZBStringW(delimiters), merge, true, false,
                               false));
    return sheetTexts(sheet);
}

// Each byte of a UTF-8 text as its code point would be wrong for the wide
// form; decode instead (zeros included).
std::wstring wideOf(std::string const& utf8)
{
    int length = static_cast<int>(utf8.size());
    std::wstring wide(size_t(zbx_utf8_count(utf8.data(), length)) + 1, L'\0');
    wide.resize(size_t(zbx_utf8_to_wcs(utf8.data(), length, &wide[0], static_cast<int>(wide.size()))));
    return wide;
}

} // namespace

TEST(RawSheetText, SplitsLinesAndFields)
{
    struct Case {
        char const* name;
        std::string text;
        wchar_t const* delimiters;
        bool merge;
        SheetTexts expected;
    };
    const Case cases[] = {
        {"run of delimiters", "a;;b", L";", false, {{L"a", L"", L"b"}}},
        {"run merged", "a;;b", L";", true, {{L"a", L"b"}}},
        {"leading delimiter", ";a", L";", false, {{L"", L"a"}}},
        {"leading delimiter merged", ";a", L";", true, {{L"", L"a"}}},
        {"trailing delimiter", "a;", L";", false, {{L"a", L""}}},
        {"trailing delimiter merged", "a;", L";", true, {{L"a", L""}}},
        {"two lines", "1;2\n3;4", L";", false, {{L"1", L"2"}, {L"3", L"4"}}},
        {"final line feed", "1;2\n3;4\n", L";", false, {{L"1", L"2"}, {L"3", L"4"}}},
        {"CR LF", "1;2\r\n3;4\r\n", L";", false, {{L"1", L"2"}, {L"3", L"4"}}},
        {"CR inside a line stays", "a\rb;c\r\r\n", L";", false, {{L"a\rb", L"c"}}},
        {"ragged lines", "a\nb;c;d\ne;f", L";", false, {{L"a", L"", L""}, {L"b", L"c", L"d"}, {L"e", L"f", L""}}},
        {"field of spaces", "a;   ;b", L";", false, {{L"a", L"", L"b"}}},
        {"quotes mean nothing", "\"a;b\";c", L";", false, {{L"\"a", L"b\"", L"c"}}},
        {"several delimiters", "a;b,c\td", L";,\t", false, {{L"a", L"b", L"c", L"d"}}},
        {"no delimiters", "a;b c", L"", false, {{L"a;b c"}}},
        {"empty lines between stay", "a\n\nb", L";", false, {{L"a"}, {L""}, {L"b"}}},
        {"blank lines only", "\n \n\t\n", L";", false, {}},
        {"trimmed texts", "  a b ;\t1 ", L";", false, {{L"a b", L"1"}}},
        {"a zero ends the text", std::string("a;b\0c;d\ne", 9), L";", false, {{L"a", L"b"}}},
        {"a zero after a line feed", std::string("a\n\0b", 4), L";", false, {{L"a"}}},
        {"decoded UTF-8", "\xC3\xA7" "a;\xE2\x82\xAC", L";", false, {{L"\u00e7a", L"\u20ac"}}},
        {"malformed UTF-8 becomes '?'", "a\xFF" "b;c", L";", false, {{L"a?b", L"c"}}},
        // A delimiter outside ASCII splits at its whole sequence only:
        // '\u00A7' is C2 A7, '\u00e7' C3 A7.
        {"non-ASCII delimiter", "\xC3\xA7" "a\xC2\xA7" "b", L"\u00A7", false, {{L"\u00e7a", L"b"}}},
        {"non-ASCII delimiter merged", "a\xC2\xA7\xC2\xA7" "b", L"\u00A7", true, {{L"a", L"b"}}},
        {"non-ASCII delimiter beside ASCII", "a\xE2\x82\xAC" "b;c", L";\u20ac", false, {{L"a", L"b", L"c"}}},
        // A malformed sequence ends at the first byte that does not continue
        // it: a Latin-1 letter is one '?', and the delimiter after it splits.
        {"Latin-1 letter before a delimiter", "Caf\xE9;10;20", L";", false, {{L"Caf?", L"10", L"20"}}},
        {"Latin-1 letters inside fields", "M\xE9xico;Z\xFCrich", L";", false, {{L"M?xico", L"Z?rich"}}},
        {"cut sequence before a line feed", "a\xC2\nb", L";", false, {{L"a?"}, {L"b"}}},
        {"cut sequence before a delimiter", "\xE2\x82;x", L";", false, {{L"?", L"x"}}},
        {"cut sequence before a non-ASCII delimiter", "a\xC3\xC2\xA7" "b", L"\u00A7", false, {{L"a?", L"b"}}},
        {"cut sequence before a zero", std::string("a;b\xC3\0c", 6), L";", false, {{L"a", L"b?"}}},
        {"cut sequence at the end of the text dropped", "a;b\xE2\x82", L";", false, {{L"a", L"b"}}},
        {"nothing but a cut sequence", "\xF7", L";\u20ac|", true, {}},
        // A byte-order mark at the start is no character of the first cell;
        // anywhere else it is one.
        {"a byte-order mark passed over", "\xEF\xBB\xBFJan;Feb\n1;2", L";", false, {{L"Jan", L"Feb"}, {L"1", L"2"}}},
        {"a byte-order mark before an empty field", "\xEF\xBB\xBF;a", L";", false, {{L"", L"a"}}},
        {"a byte-order mark alone", "\xEF\xBB\xBF", L";", false, {}},
        {"a byte-order mark inside stays", "a;\xEF\xBB\xBF" "b", L";", false, {{L"a", L"\uFEFF" L"b"}}},
        {"a second byte-order mark is passed over as the first", "\xEF\xBB\xBF\xEF\xBB\xBF" "a;b", L";", false,
         {{L"a", L"b"}}},
        {"half a byte-order mark is malformed", "\xEF\xBB" "a;b", L";", false, {{L"?a", L"b"}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FCRawSheet narrow;
        EXPECT_EQ(loadNarrow(narrow, c.text, c.delimiters, c.merge), c.expected);
        // The wide form splits the same text the same way (decoding first,
        // so malformed bytes are already '?').
        FCRawSheet wide;
        EXPECT_EQ(loadWide(wide, wideOf(c.text), c.delimiters, c.merge), c.expected);
    }
}

TEST(RawSheetText, BlankTextLeavesColumnsWithoutRows)
{
    FCRawSheet sheet;
    loadNarrow(sheet, "\n\n\n", L";", false);
    EXPECT_EQ(sheet.rowCount, 0);
    EXPECT_EQ(sheet.columnCount, 1);
    sheet.detectTitles(true);
    EXPECT_FALSE(sheet.titlesInFirstRow);
    EXPECT_FALSE(sheet.titlesInFirstColumn);

    loadNarrow(sheet, " ; ; \n", L";", false);
    EXPECT_EQ(sheet.rowCount, 0);
    EXPECT_EQ(sheet.columnCount, 3);

    loadNarrow(sheet, "", L";", false);
    EXPECT_EQ(sheet.rowCount, 0);
    EXPECT_EQ(sheet.columnCount, 0);

    // Wide text shorter than one character loads nothing.
    EXPECT_TRUE(sheet.loadText(L"a", 3, ZBStringW(L";"), false, true, false, false));
    EXPECT_EQ(sheet.columnCount, 0);
    EXPECT_TRUE(sheet.loadText(nullptr, 10, ZBStringW(L";"), false, false, false, false));
    EXPECT_EQ(sheet.columnCount, 0);
}

TEST(RawSheetText, KindsComeFromTheUntrimmedTexts)
{
    FCRawSheet sheet;
    loadNarrow(sheet, "12 ; x ;3/4/2021;  ;1,234.5", L";", false);
    EXPECT_EQ(sheetTexts(sheet), (SheetTexts{{L"12", L"x", L"3/4/2021", L"", L"1,234.5"}}));
    EXPECT_EQ(sheetKinds(sheet), (SheetKinds{{N, T, D, E, N}}));
    EXPECT_EQ(sheet.cellAt(0, 4)->value, 1234.5);
}

// A number read from the start of a date (written with dashes or slashes)
// that a further field follows is read in part, and so is one before
// another reading's delimiter and a digit; a range, a fraction, a code and
// a date in quotes are not.
TEST(RawSheetText, TheStartOfADateBeforeAFurtherFieldIsReadInPart)
{
    struct Case {
        char const* cell;
        int64_t cut;
    } const cases[] = {
        {"0,2024-01-01,823.1", 1}, {"2024-01-01,823.1", 1}, {"\"2024-01-01\"", 0},
        {"5-10", 0},               {"1.5-2.5", 0},          {"555-1234-567", 0},
        {"1/1/2024,739.4", 1},     {"12/31/2024;7", 1},     {"1/2", 0}, {"1/2/3", 0},
        {"1.5;2", 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.cell);
        std::string const text = std::string("a|b\nx|") + c.cell + "\n";
        FCRawSheet sheet;
        FCTextShape shape;
        ASSERT_TRUE(sheet.loadText(text.data(), text.size(), ZBStringW(L"|"), false, false, false, false, &shape));
        EXPECT_EQ(shape.facts.cells[kFCFactCut].cells(false, false), c.cut);
    }
}

// Every cell where values stand is compared whole with what its number
// took: over generated tables (cells of plain numbers, numbers in quotes,
// brackets or with a symbol after them, numbers with a word, a range or a
// quoted field after them, lines of words among lines of numbers), at
// each delimiter, the loader counts exactly the cells read in part past
// the title lines, the first of them by line and column, and the lines of
// words and no number where values stand.
TEST(RawSheetText, EveryCellReadInPartAndEveryLineOfWordsIsCounted)
{
    std::vector<std::string> const whole = {"\"12\"", "(7)", "5%", "$3", "4 \xE2\x82\xAC", "8-", "1 500", "n/a"};
    std::vector<std::string> const partial = {"12abc", "1.5-2.5", "3 kg", "\"1\" \"Jan\" 9", "1\xC2\xB7" "500",
                                              "7 (est.)"};
    uint32_t seed = 2024;
    auto next = [&seed](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    for (char delimiter : {';', '\t', '|'}) {
        for (int table = 0; table < 40; ++table) {
            int lines = 2 + static_cast<int>(next(60));
            int columns = 2 + static_cast<int>(next(5));
            std::string text = "Name";
            for (int c = 1; c < columns; ++c)
                text += delimiter + std::string("C") + std::to_string(c);
            text += "\n";
            int64_t expected = 0;
            int64_t wordLines = 0;
            int firstLine = -1, firstColumn = -1, firstWordLine = -1;
            for (int l = 1; l < lines; ++l) {
                bool words = next(12) == 0;
                text += "R" + std::to_string(l);
                for (int c = 1; c < columns; ++c) {
                    std::string cell;
                    if (words) {
                        cell = c == 1 ? "none" : "-";
                    } else if (next(6) == 0) {
                        cell = partial[next(static_cast<uint32_t>(partial.size()))];
                        if (expected++ == 0) {
                            firstLine = l;
                            firstColumn = c;
                        }
                    } else if (next(3) == 0) {
                        cell = whole[next(static_cast<uint32_t>(whole.size()))];
                    } else {
                        cell = std::to_string(next(10000));
                    }
                    text += delimiter + cell;
                }
                text += "\n";
                if (words && wordLines++ == 0)
                    firstWordLine = l;
            }
            SCOPED_TRACE(text);
            FCRawSheet sheet;
            FCTextShape shape;
            ZBStringW const delimiters(static_cast<wchar_t>(delimiter), 1);
            ASSERT_TRUE(sheet.loadText(text.data(), text.size(), delimiters, false, false, false, false, &shape));
            FCCellFact const& fact = shape.facts.cells[kFCFactPartial];
            EXPECT_EQ(fact.cells(true, true), expected);
            FCFactCell const* first = fact.firstCell(true, true);
            ASSERT_EQ(first != nullptr, expected > 0);
            if (first) {
                EXPECT_EQ(first->line, firstLine);
                EXPECT_EQ(first->column, firstColumn);
            }
            EXPECT_EQ(shape.facts.wordLines, wordLines);
            if (wordLines > 0) {
                EXPECT_EQ(shape.facts.wordLineAt[0], firstWordLine);
            }
        }
    }
}

// The cells whose reading passed over what changes their meaning, counted
// as the text is loaded; those past the title lines the flags give, and
// the first of them, for every pair of flags: the corner stands in both
// title lines.
TEST(RawSheetText, CellsReadOtherThanWrittenPastTheTitleLines)
{
    std::string const text = "5-;\xE2\x80\x94" "1;b\n"   // corner and first row
                             "2-;1;2\n"                      // first column
                             "S;3;4-\n"
                             "T;\xEF\xBC\x91;\xE2\x80\x94" "6\n";
    FCRawSheet sheet;
    FCTextShape shape;
    ASSERT_TRUE(sheet.loadText(text.data(), text.size(), ZBStringW(L";"), false, false, false, false, &shape));
    FCCellFact const& passed = shape.facts.cells[kFCFactPassed];
    EXPECT_EQ(passed.cells(false, false), 6);
    EXPECT_EQ(passed.count[kFCPlaceRow] + passed.count[kFCPlaceCorner], 2);
    EXPECT_EQ(passed.count[kFCPlaceColumn] + passed.count[kFCPlaceCorner], 2);
    EXPECT_EQ(passed.count[kFCPlaceCorner], 1);
    EXPECT_EQ(passed.firstCell(false, false)->line, 0);
    struct Case {
        bool row, column;
        int64_t cells;
        int32_t firstRow, firstColumn, what;
        wchar_t const* text;
    } const cases[] = {
        {false, false, 6, 0, 0, kFCPassedMinusAfter, L"5-"},
        {true, false, 4, 1, 0, kFCPassedMinusAfter, L"2-"},
        {false, true, 4, 0, 1, kFCPassedSign, L"\u20141"},
        {true, true, 3, 2, 2, kFCPassedMinusAfter, L"4-"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "titles " << c.row << c.column);
        sheet.titlesInFirstRow = c.row;
        sheet.titlesInFirstColumn = c.column;
        FCPassedOver found;
        sheet.findPassedOver(shape, found);
        EXPECT_EQ(found.cells, c.cells);
        EXPECT_EQ(found.row, c.firstRow);
        EXPECT_EQ(found.column, c.firstColumn);
        EXPECT_EQ(found.what, c.what);
        EXPECT_EQ(zbText(found.text), c.text);
    }
    // A table of none finds none.
    FCRawSheet plain;
    FCTextShape plainShape;
    ASSERT_TRUE(plain.loadText("a;b\n1;2\n", 8, ZBStringW(L";"), false, false, false, false, &plainShape));
    FCPassedOver none;
    plain.findPassedOver(plainShape, none);
    EXPECT_EQ(none.cells, 0);
    EXPECT_EQ(none.row, -1);
}

TEST(RawSheetText, WideTextSizes)
{
    FCRawSheet sheet;
    std::wstring text = L"a;b\nc;d";
    // A size that is not a multiple of four drops the partial character.
    EXPECT_TRUE(sheet.loadText(text.data(), text.size() * 4 + 3, ZBStringW(L";"), false, true, false, false));
    EXPECT_EQ(sheetTexts(sheet), (SheetTexts{{L"a", L"b"}, {L"c", L"d"}}));
    EXPECT_TRUE(sheet.loadText(text.data(), 6 * 4, ZBStringW(L";"), false, true, false, false));
    EXPECT_EQ(sheetTexts(sheet), (SheetTexts{{L"a", L"b"}, {L"c", L""}}));

    // Characters that are not aligned are read all the same.
    std::vector<char> bytes(text.size() * 4 + 1);
    memcpy(bytes.data() + 1, text.data(), text.size() * 4);
    EXPECT_TRUE(sheet.loadText(bytes.data() + 1, text.size() * 4, ZBStringW(L";"), false, true, false, false));
    EXPECT_EQ(sheetTexts(sheet), (SheetTexts{{L"a", L"b"}, {L"c", L"d"}}));

    // Wide characters outside Unicode are kept as they are.
    std::wstring odd = {L'a', static_cast<wchar_t>(0x7FFFFFFF), L';', static_cast<wchar_t>(-5)};
    EXPECT_TRUE(sheet.loadText(odd.data(), odd.size() * 4, ZBStringW(L";"), false, true, false, false));
    ASSERT_EQ(sheet.columnCount, 2);
    EXPECT_EQ(sheet.cellAt(0, 0)->text().getChars()[1], static_cast<wchar_t>(0x7FFFFFFF));
    EXPECT_EQ(sheet.cellAt(0, 1)->kind, T);
}

TEST(RawSheetText, LoadingReplacesOnlyTheCells)
{
    FCRawSheet sheet;
    loadNarrow(sheet, "a;b;c\n1;2;3\n4;5;6", L";", false);
    sheet.seriesInRows = true;
    sheet.titlesInFirstRow = true;
    sheet.legacyTexts[2] = ZBStringW(L"axis");
    sheet.parser.setSeparators(L',', L'.');
    loadNarrow(sheet, "1,5", L";", false);
    EXPECT_EQ(sheetTexts(sheet), (SheetTexts{{L"1,5"}}));
    EXPECT_EQ(sheet.cellAt(0, 0)->value, 1.5);
    EXPECT_TRUE(sheet.seriesInRows);
    EXPECT_TRUE(sheet.titlesInFirstRow);
    EXPECT_EQ(zbText(sheet.legacyTexts[2]), L"axis");
}

TEST(RawSheetText, DetectsTitlesOnRequest)
{
    FCRawSheet sheet;
    sheet.seriesInRows = true;
    std::string text = "x;Jan;Feb\nA;1;2\nB;3;4\n";
    ASSERT_TRUE(sheet.loadText(text.data(), text.size(), ZBStringW(L";"), false, false, false, true));
    EXPECT_TRUE(sheet.titlesInFirstRow);
    EXPECT_TRUE(sheet.titlesInFirstColumn);
    EXPECT_EQ(zbText(sheet.cellAt(0, 0)->text()), L""); // the corner is emptied

    std::string numbers = "1;2\n3;4";
    ASSERT_TRUE(sheet.loadText(numbers.data(), numbers.size(), ZBStringW(L";"), false, false, false, true));
    EXPECT_EQ(sheetTexts(sheet), (SheetTexts{{L"", L"1", L"2"}, {L"Series 1", L"1", L"2"}, {L"Series 2", L"3", L"4"}}));
}

TEST(RawSheetText, InvariantLoading)
{
    FCRawSheet sheet;
    sheet.parser.setSeparators(L',', L'.');
    std::string text = "\"1,234.5\";\"word\";2.5";
    ASSERT_TRUE(sheet.loadText(text.data(), text.size(), ZBStringW(L";"), false, false, true, false));
    EXPECT_EQ(sheetTexts(sheet), (SheetTexts{{L"1.234,5", L"\"word\"", L"2,5"}}));
    EXPECT_EQ(sheetKinds(sheet), (SheetKinds{{N, T, N}}));
    EXPECT_EQ(sheet.cellAt(0, 0)->value, 1234.5);
}

TEST(RawSheetText, OutOfMemoryLeavesAnEmptySheet)
{
    std::string text = "a;b;c\n1;2;3\n4;5;6\n7;8;9;10\n\xC2\xA7;x";
    ZBStringW delimiters(L";\u00A7");
    int failures = 0;
    for (int allowed = 0;; ++allowed) {
        SCOPED_TRACE(testing::Message() << allowed << " allocations allowed");
        FCRawSheet sheet;
        loadNarrow(sheet, "old", L";", false);
        bool loaded;
        {
            ZBAllocFailure failure(allowed);
            loaded = sheet.loadText(text.data(), text.size(), delimiters, false, false, false, false);
        }
        ASSERT_TRUE(sheetShapeOK(sheet));
        if (loaded) {
            EXPECT_EQ(sheet.rowCount, 5);
            EXPECT_EQ(sheet.columnCount, 4);
            EXPECT_EQ(zbText(sheet.cellAt(4, 2)->text()), L"x");
            EXPECT_GT(failures, 10); // every allocation of the load was refused once
            break;
        }
        ++failures;
        EXPECT_EQ(sheet.rowCount, 0);
        EXPECT_EQ(sheet.columnCount, 0);
        ASSERT_LT(allowed, 500);
    }
}

TEST(RawSheetText, LoadTextFile)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.write("data.txt", "x;1\ny;2\n"));
    ASSERT_TRUE(dir.write("empty.txt", ""));
    ASSERT_TRUE(dir.write("blank.txt", "\n"));
    ASSERT_TRUE(dir.write("short.txt", "abc"));
    std::wstring wide = L"p\tq\n";
    ASSERT_TRUE(dir.write("wide.txt", std::string(reinterpret_cast<char const*>(wide.data()), wide.size() * 4) + "ab"));

    FCRawSheet sheet;
    loadNarrow(sheet, "keep", L";", false);
    ZBStringW semicolon(L";");
    // Each failure tells its cause.
    struct Failure {
        ZBStringW path;
        bool wide;
        int status;
    } const failures[] = {
        {dir.wide("missing.txt"), false, kFCTextMissing},
        {dir.wide("nodir/data.txt"), false, kFCTextMissing},
        {dir.wide("empty.txt"), false, kFCTextEmpty},
        {ZBStringW(L"/dev/null"), false, kFCTextEmpty},
        {dir.wide("short.txt"), true, kFCTextEmpty}, // under 4 bytes wide
        {dir.wide(), false, kFCTextDirectory},
    };
    for (Failure const& f : failures) {
        int status = -1;
        EXPECT_FALSE(sheet.loadTextFile(f.path, semicolon, false, f.wide, false, &status)) << zbText(f.path);
        EXPECT_EQ(status, f.status) << zbText(f.path);
    }
    EXPECT_EQ(sheetTexts(sheet), (SheetTexts{{L"keep"}}));

    EXPECT_TRUE(sheet.loadTextFile(dir.wide("data.txt"), semicolon, false, false, false));
    EXPECT_EQ(sheetTexts(sheet), (SheetTexts{{L"x", L"1"}, {L"y", L"2"}}));

    EXPECT_TRUE(sheet.loadTextFile(dir.wide("blank.txt"), semicolon, false, false, false));
    EXPECT_EQ(sheet.rowCount, 0);

    EXPECT_TRUE(sheet.loadTextFile(dir.wide("wide.txt"), ZBStringW(L"\t"), false, true, true));
    // Both title lines detected: the corner is emptied.
    EXPECT_EQ(sheetTexts(sheet), (SheetTexts{{L"", L"q"}}));
    EXPECT_TRUE(sheet.titlesInFirstRow);
}

// A file that starts with a byte-order mark loads as the same file without
// it, narrow or wide; a file of the mark alone is empty.
TEST(RawSheetText, LoadTextFilePassesOverAByteOrderMark)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    std::wstring const wideMark = L"\uFEFFx;1\ny;2\n";
    std::wstring const wideMarkAlone = L"\uFEFF";
    auto bytesOf = [](std::wstring const& text) {
        return std::string(reinterpret_cast<char const*>(text.data()), text.size() * sizeof(wchar_t));
    };
    ASSERT_TRUE(dir.write("marked.txt", "\xEF\xBB\xBFx;1\ny;2\n"));
    ASSERT_TRUE(dir.write("wide.txt", bytesOf(wideMark)));
    ASSERT_TRUE(dir.write("mark.txt", "\xEF\xBB\xBF"));
    ASSERT_TRUE(dir.write("widemark.txt", bytesOf(wideMarkAlone)));
    ZBStringW semicolon(L";");
    FCRawSheet sheet;
    for (bool wide : {false, true}) {
        int status = -1;
        ASSERT_TRUE(sheet.loadTextFile(dir.wide(wide ? "wide.txt" : "marked.txt"), semicolon, false, wide, false,
                                       &status));
        EXPECT_EQ(status, kFCTextRead);
        EXPECT_EQ(sheetTexts(sheet), (SheetTexts{{L"x", L"1"}, {L"y", L"2"}}));
        EXPECT_FALSE(sheet.loadTextFile(dir.wide(wide ? "widemark.txt" : "mark.txt"), semicolon, false, wide, false,
                                        &status));
        EXPECT_EQ(status, kFCTextEmpty);
    }
}

// Two saved texts joined end to end hold the second one's byte-order mark
// at the start of a line inside the text: at the start of any line, one
// mark or two are passed over as those before the first line are, in
// narrow and wide text alike. The cells and every fact of the lines (the
// first line repeated, rules, notes, lines without a value) are those of
// the text without them; a mark inside a line is no line's start and
// stays.
TEST(RawSheetText, AByteOrderMarkAtTheStartOfAnyLineIsPassedOver)
{
    std::string const mark = "\xEF\xBB\xBF";
    std::vector<std::string> const tables = {
        "Name;A;B\nr1;1;2\nr2;3;4\nName;A;B\nr3;5;6\n",
        "Region;Jan;Feb\n---;---;---\nNorth;12;15\n\n;;\nSouth;9;14\n---;---;---\n(2 rows)\n",
    };
    auto load = [](FCRawSheet& sheet, std::string const& text, bool wide, FCTextShape& shape) {
        if (!wide)
            return sheet.loadText(text.data(), text.size(), ZBStringW(L";"), false, false, false, false, &shape);
        std::wstring chars = wideOf(text);
        return sheet.loadText(chars.data(), chars.size() * sizeof(wchar_t), ZBStringW(L";"), false, true, false, false,
                              &shape);
    };
    for (std::string const& table : tables) {
        std::vector<size_t> starts{0};
        for (size_t at = 0; (at = table.find('\n', at)) != std::string::npos && at + 1 < table.size(); ++at)
            starts.push_back(at + 1);
        for (bool wide : {false, true}) {
            FCRawSheet plain;
            FCTextShape plainShape;
            ASSERT_TRUE(load(plain, table, wide, plainShape));
            FCReadFacts const& p = plainShape.facts;
            for (size_t line = 0; line < starts.size(); ++line) {
                for (int marks : {1, 2}) {
                    SCOPED_TRACE(testing::Message() << table << "line " << line << ", marks " << marks << ", wide "
                                                    << wide);
                    std::string marked = table;
                    for (int m = 0; m < marks; ++m)
                        marked.insert(starts[line], mark);
                    FCRawSheet sheet;
                    FCTextShape shape;
                    ASSERT_TRUE(load(sheet, marked, wide, shape));
                    EXPECT_EQ(sheetTexts(sheet), sheetTexts(plain));
                    EXPECT_EQ(sheetKinds(sheet), sheetKinds(plain));
                    FCReadFacts const& f = shape.facts;
                    EXPECT_EQ(f.repeatLines, p.repeatLines);
                    EXPECT_EQ(f.firstRepeat, p.firstRepeat);
                    EXPECT_EQ(f.ruleLines, p.ruleLines);
                    EXPECT_EQ(f.firstRule, p.firstRule);
                    EXPECT_EQ(zbText(f.ruleText), zbText(p.ruleText));
                    EXPECT_EQ(f.notes, p.notes);
                    EXPECT_EQ(f.notesFrom, p.notesFrom);
                    EXPECT_EQ(f.valuelessLines, p.valuelessLines);
                    EXPECT_EQ(f.firstValueless, p.firstValueless);
                    EXPECT_EQ(shape.valuelessForm, plainShape.valuelessForm);
                    EXPECT_EQ(f.cells[kFCFactWord].cells(false, false), p.cells[kFCFactWord].cells(false, false));
                }
            }
        }
    }
    // A mark after a line's first character is part of its cell.
    FCRawSheet inside;
    loadNarrow(inside, "a;b\nc;" + mark + "d\n", L";", false);
    EXPECT_EQ(zbText(inside.cellAt(1, 1)->text()), L"\uFEFFd");
}

// Bytes that are no part of a UTF-8 character (a text saved as Windows-1252)
// are counted wherever they stand: a no-break space 0xA0 put at every
// place of a table, in a title, a name or a number, at a field's start or
// end, is one such byte at its line and place in the line; it reads as '?'
// as before, and a cell that reads as a number with a digit before the
// byte and after it is counted as read up to it. Text without them counts
// none, and so does wide text, which holds characters.
TEST(RawSheetText, BytesOfAnotherEncodingAreCountedWhereverTheyStand)
{
    std::string const table = "Mois;Ventes;Couts\nJanv;1500,5;300\nFev;22;7x\n";
    FCRawSheet plainSheet;
    FCTextShape plain;
    ASSERT_TRUE(plainSheet.loadText(table.data(), table.size(), ZBStringW(L";"), false, false, false, false, &plain));
    EXPECT_EQ(plain.badBytes, 0);
    EXPECT_EQ(plain.badCuts, 0);
    for (size_t at = 0; at < table.size(); ++at) {
        std::string text = table;
        text.insert(at, "\xA0");
        SCOPED_TRACE(testing::Message() << "byte at " << at);
        // Where it stands: its line and place, and its field.
        int line = 0;
        size_t lineStart = 0;
        for (size_t k = 0; k < at; ++k) {
            if (table[k] == '\n') {
                ++line;
                lineStart = k + 1;
            }
        }
        size_t fieldStart = at;
        while (fieldStart > lineStart && table[fieldStart - 1] != ';')
            --fieldStart;
        size_t fieldEnd = at;
        while (fieldEnd < table.size() && table[fieldEnd] != ';' && table[fieldEnd] != '\n')
            ++fieldEnd;
        std::string before = table.substr(fieldStart, at - fieldStart);
        std::string after = table.substr(at, fieldEnd - at);
        auto digits = [](std::string const& t) { return t.find_first_of("0123456789") != std::string::npos; };
        // The cell reads as a number where its first character that is no
        // '?' is a digit; the byte ends it where digits stand on both sides.
        std::string const& lead = before.empty() ? after : before;
        bool number = !lead.empty() && isdigit(static_cast<unsigned char>(lead[0]));
        bool cut = number && digits(before) && digits(after);
        FCRawSheet sheet;
        FCTextShape shape;
        ASSERT_TRUE(sheet.loadText(text.data(), text.size(), ZBStringW(L";"), false, false, false, false, &shape));
        EXPECT_EQ(shape.badBytes, 1);
        EXPECT_EQ(shape.badLine, line);
        EXPECT_EQ(shape.badByte, int32_t(at - lineStart));
        EXPECT_EQ(shape.badValue, 0xA0);
        EXPECT_EQ(shape.badCuts, cut ? 1 : 0);
        int column = int(std::count(table.begin() + lineStart, table.begin() + fieldStart, ';'));
        std::wstring cellText = zbText(sheet.cellAt(line, column)->text());
        EXPECT_NE(cellText.find(L'?'), std::wstring::npos);
        if (cut) {
            EXPECT_EQ(shape.firstBadCut.line, line);
            EXPECT_EQ(shape.firstBadCut.column, column);
            EXPECT_EQ(zbText(shape.firstBadCut.text), cellText);
            EXPECT_EQ(shape.firstBadCut.value, sheet.cellAt(line, column)->value);
        }
        // The same text as characters holds no such byte.
        std::wstring chars = wideOf(text);
        FCRawSheet wide;
        FCTextShape wideShape;
        ASSERT_TRUE(wide.loadText(chars.data(), chars.size() * sizeof(wchar_t), ZBStringW(L";"), false, true, false,
                                  false, &wideShape));
        EXPECT_EQ(wideShape.badBytes, 0);
        EXPECT_EQ(sheetTexts(wide), sheetTexts(sheet));
    }
    // Every byte counted, the first first, a sequence's bytes as the
    // decoder takes them ("\xE9\xA0" is one '?'), a literal '?' none.
    std::string const latin = "Mois;Ventes;Co\xFBts\nJanv;1\xA0" "500,5;300\nF\xE9\xA0v?;2\xA0" "300,25;310\n";
    FCRawSheet sheet;
    FCTextShape shape;
    ASSERT_TRUE(sheet.loadText(latin.data(), latin.size(), ZBStringW(L";"), false, false, false, false, &shape));
    EXPECT_EQ(shape.badBytes, 5);
    EXPECT_EQ(shape.badLine, 0);
    EXPECT_EQ(shape.badByte, 14);
    EXPECT_EQ(shape.badValue, 0xFB);
    EXPECT_EQ(shape.badCuts, 2);
    EXPECT_EQ(zbText(shape.firstBadCut.text), L"1?500,5");
    EXPECT_EQ(zbText(sheet.cellAt(2, 0)->text()), L"F?v?");
}

TEST(RawSheetText, PipesAndStreamsAreReadToTheirEnd)
{
    // A pipe named by path has no length to seek: it is read to its end.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string const data = "x;1\ny;2\n";
    ASSERT_EQ(write(fds[1], data.data(), data.size()), ssize_t(data.size()));
    close(fds[1]);
    FCRawSheet sheet;
    int status = -1;
    std::string path = "/dev/fd/" + std::to_string(fds[0]);
    EXPECT_TRUE(sheet.loadTextFile(ZBStringW(path.c_str()), ZBStringW(L";"), false, false, false, &status));
    close(fds[0]);
    EXPECT_EQ(status, kFCTextRead);
    EXPECT_EQ(sheetTexts(sheet), (SheetTexts{{L"x", L"1"}, {L"y", L"2"}}));

    // A stream that tells no length, longer than the first piece read.
    std::string text(200000, 'a');
    for (size_t i = 1; i < text.size(); i += 7)
        text[i] = char('0' + i % 10);
    for (bool wide : {false, true}) {
        FILE* stream = fmemopen(&text[0], text.size() - 1, "rb");
        ASSERT_NE(stream, nullptr);
        ZBTArray<char> buffer;
        EXPECT_EQ(FCRawSheet::readStream(stream, wide, buffer), kFCTextRead);
        fclose(stream);
        size_t length = text.size() - 1 - (wide ? (text.size() - 1) % 4 : 0);
        size_t terminator = wide ? 4 : 1;
        ASSERT_EQ(size_t(buffer.count), length + terminator) << wide;
        EXPECT_EQ(std::string(buffer.data, length), text.substr(0, length)) << wide;
        EXPECT_EQ(std::string(buffer.data + length, terminator), std::string(terminator, '\0')) << wide;
    }

    // A stream that cannot be read says so.
    ZBTempDir dir;
    FILE* writeOnly = fopen(dir.file("w").c_str(), "w");
    ASSERT_NE(writeOnly, nullptr);
    ZBTArray<char> buffer;
    EXPECT_EQ(FCRawSheet::readStream(writeOnly, false, buffer), kFCTextUnreadable);
    EXPECT_EQ(buffer.data, nullptr);
    fclose(writeOnly);
    {
        FILE* stream = fmemopen(&text[0], text.size(), "rb");
        ASSERT_NE(stream, nullptr);
        ZBAllocFailure noMemory(1);
        EXPECT_EQ(FCRawSheet::readStream(stream, false, buffer), kFCTextNoMemory);
        fclose(stream);
    }
}

TEST(RawSheetText, ReadFileBuffer)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.write("abc.txt", "abc"));
    ASSERT_TRUE(dir.write("six.txt", "abcdef"));
    ASSERT_TRUE(dir.write("empty.txt", ""));

    ZBTArray<char> buffer;
    ASSERT_EQ(FCRawSheet::readTextFile(dir.wide("abc.txt"), false, buffer), kFCTextRead);
    EXPECT_EQ(std::string(buffer.data, size_t(buffer.count)), std::string("abc\0", 4));

    // Wide: the length cut to a multiple of four, then four zero bytes.
    ASSERT_EQ(FCRawSheet::readTextFile(dir.wide("six.txt"), true, buffer), kFCTextRead);
    EXPECT_EQ(std::string(buffer.data, size_t(buffer.count)), std::string("abcd\0\0\0\0", 8));

    EXPECT_NE(FCRawSheet::readTextFile(dir.wide("empty.txt"), false, buffer), kFCTextRead);
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.count, 0);
}

TEST(RawSheetText, FilesTooLongForThirtyTwoBitsAreRefused)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    // Sparse files: nothing is read, the length alone decides.
    const long long lengths[] = {kFCMaxTextFileBytes + 1, INT32_MAX, 3LL << 30};
    for (long long length : lengths) {
        SCOPED_TRACE(testing::Message() << length << " bytes");
        std::string path = dir.file("big.txt");
        int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        bool sized = ftruncate(fd, length) == 0;
        close(fd);
        if (!sized)
            GTEST_SKIP() << "no sparse files here";
        ZBTArray<char> buffer;
        EXPECT_NE(FCRawSheet::readTextFile(dir.wide("big.txt"), false, buffer), kFCTextRead);
        EXPECT_EQ(buffer.data, nullptr);
        FCRawSheet sheet;
        EXPECT_FALSE(sheet.loadTextFile(dir.wide("big.txt"), ZBStringW(L";"), false, true, false));
    }
}

TEST(RawSheetText, LargeTableLoadsInOnePass)
{
    // 2,000 lines of 50 fields: every cell parsed once, widths grown as the
    // widest line arrives at the end.
    std::string text;
    for (int r = 0; r < 2000; ++r) {
        for (int c = 0; c < 50; ++c) {
            text += std::to_string(r * 50 + c);
            text += c + 1 < 50 ? ';' : '\n';
        }
    }
    text += "a;b;c;d;e;f;g;h;i;j;k;l;m;n;o;p;q;r;s;t;u;v;w;x;y;z;a;b;c;d;e;f;g;h;i;j;k;l;m;n;o;p;q;r;s;t;u;v;w;x;y\n";
    FCRawSheet sheet;
    ASSERT_TRUE(sheet.loadText(text.data(), text.size(), ZBStringW(L";"), false, false, false, false));
    EXPECT_EQ(sheet.rowCount, 2001);
    EXPECT_EQ(sheet.columnCount, 51);
    EXPECT_EQ(sheet.cellAt(1999, 49)->value, 99999);
    EXPECT_EQ(sheet.cellAt(1999, 50)->kind, E);
    EXPECT_EQ(sheet.cellAt(2000, 50)->kind, T);
    EXPECT_TRUE(sheetShapeOK(sheet));
}

// A row stores its cells up to its last field that holds something, and an
// empty line stores none: the cells the others lack read empty.
TEST(RawSheetText, RowsStoreOnlyTheirOwnCells)
{
    struct Case {
        char const* name;
        std::string text;
        int columns;
        std::vector<int> stored; // per row
    };
    const Case cases[] = {
        {"a wide line over short ones", "1;2;3;4;5\n6\n7;8\n", 5, {5, 1, 2}},
        {"empty lines inside", "a;1\n\n\nb;2;3\n", 3, {2, 0, 0, 3}},
        {"empty fields at a line's end", "a;;;\nb;1\n", 4, {1, 2}},
        {"empty lines after the table make no rows", "1;2\n\n\n\n;;;;;\n", 6, {2}},
        {"a field of spaces is stored, then trimmed", "x; \n", 2, {2}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FCRawSheet sheet;
        ASSERT_TRUE(sheet.loadText(c.text.data(), c.text.size(), ZBStringW(L";"), false, false, false, false));
        EXPECT_TRUE(sheetShapeOK(sheet));
        EXPECT_EQ(sheet.columnCount, c.columns);
        ASSERT_EQ(sheet.rowCount, static_cast<int>(c.stored.size()));
        for (int r = 0; r < sheet.rowCount; ++r)
            EXPECT_EQ(sheet.storedCells(r), c.stored[size_t(r)]) << r;
        // What is not stored reads as an empty cell.
        for (int r = 0; r < sheet.rowCount; ++r) {
            for (int col = sheet.storedCells(r); col < sheet.columnCount; ++col) {
                EXPECT_EQ(sheet.cellAt(r, col)->kind, E);
                EXPECT_TRUE(sheet.cellAt(r, col)->textIsEmpty());
            }
        }
    }
}

// Tables whose lines differ in length take memory for the cells they hold,
// not for every line times the widest one: one line of 1,000 fields with
// 50,000 empty lines before or after it, and 10 MB of line feeds.
TEST(RawSheetText, ATableCostsWhatItHolds)
{
    std::string wide;
    for (int i = 0; i < 1000; ++i)
        wide += std::to_string(i) + (i + 1 < 1000 ? ";" : "\n");
    std::string empty(50000, '\n');
    struct Case {
        char const* name;
        std::string text;
        int rows;
        int columns;
        uint64_t most; // bytes
    };
    const Case cases[] = {
        // 1,000 cells and a row list of 50,001 pointers.
        {"wide line after empty lines", empty + wide, 50001, 1000, 2000000},
        // Empty lines after the table are never rows.
        {"wide line before empty lines", wide + empty, 1, 1000, 200000},
        {"line feeds only", std::string(10000000, '\n'), 0, 1, 200000},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FCRawSheet sheet;
        uint64_t before = zbx_memory_in_use();
        uint64_t taken;
        {
            ZBPeakMemory measuring;
            ASSERT_TRUE(sheet.loadText(c.text.data(), c.text.size(), ZBStringW(L";"), false, false, false, false));
            taken = ZBPeakMemory::peak() - before;
        }
        EXPECT_EQ(sheet.rowCount, c.rows);
        EXPECT_EQ(sheet.columnCount, c.columns);
        EXPECT_LT(taken, c.most);
        if (c.rows > 0) {
            EXPECT_EQ(sheet.cellAt(c.rows - 1, 999)->value, 999);
        }
    }
}

// Every cell the loader fills holds its field's text and what parseText
// makes of it, whether the field was read in place as a plain number or
// went through the parser; lines longer than those before them grow the
// grid to their own field count.
TEST(RawSheetText, CellsHoldWhatTheParserReads)
{
    std::string text = "Name;x\n12;-3.25;+.5;7.;1,234\n3/4/2021;1e5; 12 ;12:30;word;\xC2\xB7" "5\n;;;;;;;9";
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        FCRawSheet sheet;
        if (wide)
            loadWide(sheet, wideOf(text), L";", false);
        else
            loadNarrow(sheet, text, L";", false);
        ASSERT_TRUE(sheetShapeOK(sheet));
        EXPECT_EQ(sheet.rowCount, 4);
        EXPECT_EQ(sheet.columnCount, 8);
        EXPECT_EQ(sheetTexts(sheet)[1], (std::vector<std::wstring>{L"12", L"-3.25", L"+.5", L"7.", L"1,234", L"", L"", L""}));
        EXPECT_EQ(sheetKinds(sheet)[2], (std::vector<int>{D, N, N, D, T, N, E, E}));
        for (int r = 0; r < sheet.rowCount; ++r) {
            for (int c = 0; c < sheet.columnCount; ++c) {
                SCOPED_TRACE(testing::Message() << r << "," << c);
                FCRawSheet::Cell const* cell = sheet.cellAt(r, c);
                double value = -1;
                int32_t kind = -1;
                FCRawSheet::Cell::ShortChars buffer;
                if (cell->textIsEmpty()) {
                    value = 0;
                    kind = E;
                } else {
                    sheet.parser.parseText(cell->textChars(buffer), &value, &kind);
                }
                EXPECT_EQ(cell->kind, kind);
                EXPECT_EQ(cell->value, value);
            }
        }
        EXPECT_EQ(sheet.cellAt(1, 1)->value, -3.25);
        EXPECT_EQ(sheet.cellAt(3, 7)->value, 9);
    }
}

namespace {

// --- Tables as tools write them, for the survey of the other readings ---------

// How a writer writes a number: its decimal mark, the mark between groups
// of thousands ("" for none), the decimals, its minus.
struct NumberStyle {
    char const* decimal;
    char const* thousands;
    int decimals;
    char const* minus;
};

NumberStyle const kNumberStyles[] = {
    {".", "", 2, "-"},  {".", ",", 2, "-"},   {",", ".", 2, "-"},       {",", ".", 0, "-"},
    {",", "\xE2\x80\xAF", 2, "\xE2\x88\x92"}, {".", "'", 2, "-"},       {".", "", 3, "-"},
    {".", ",", 0, "-"}, {".", " ", 1, "-"},   {",", "\xC2\xA0", 1, "-"},
};

std::string numberText(long long cents, int scale, NumberStyle const& style)
{
    bool negative = cents < 0;
    unsigned long long magnitude = static_cast<unsigned long long>(negative ? -cents : cents);
    unsigned long long whole = magnitude / static_cast<unsigned long long>(scale);
    std::string digits = std::to_string(whole);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += style.thousands;
        out += digits[i];
    }
    if (style.decimals > 0) {
        std::string fraction = std::to_string(magnitude % static_cast<unsigned long long>(scale));
        fraction = std::string(size_t(style.decimals) - fraction.size(), '0') + fraction;
        out += style.decimal + fraction;
    }
    return (negative ? style.minus : "") + out;
}

// A generated table: its text, the delimiter it is written with (quoted:
// a spreadsheet's CSV, cells holding a comma or a quote in quotes; merge:
// fields set apart by runs of spaces).
struct WrittenTable {
    std::string text;
    wchar_t delimiter;
    bool quoted = false;
    bool merge = false;
};

unsigned nextRandom(unsigned& state)
{
    state = state * 1103515245u + 12345u;
    return (state >> 8) & 0xFFFFFF;
}

WrittenTable writtenTable(unsigned seed)
{
    unsigned state = seed * 2654435761u + 7;
    auto pick = [&](unsigned n) { return nextRandom(state) % n; };
    static wchar_t const kDelimiters[] = {L';', L',', L'\t', L'|', L' ', L','};
    int kind = int(pick(6));
    WrittenTable t;
    t.delimiter = kDelimiters[kind];
    t.quoted = kind == 5;
    t.merge = t.delimiter == L' ';
    NumberStyle const& style = kNumberStyles[pick(sizeof kNumberStyles / sizeof *kNumberStyles)];
    // A style whose marks are the delimiter is written only in quotes.
    bool commaInNumbers = strchr(style.decimal, ',') || strchr(style.thousands, ',');
    bool spaceInNumbers = strchr(style.thousands, ' ') != nullptr;
    if ((commaInNumbers && t.delimiter == L',' && !t.quoted) || (spaceInNumbers && t.merge)) {
        t.delimiter = L';';
        t.merge = false;
    }
    std::string d = t.merge ? "   " : std::string(1, char(t.delimiter));
    int scale = style.decimals == 0 ? 1 : style.decimals == 1 ? 10 : style.decimals == 2 ? 100 : 1000;
    int columns = 2 + int(pick(5));
    int rows = 3 + int(pick(70));
    bool dates = pick(2) == 0;
    auto cell = [&](std::string const& text) {
        if (t.quoted && (text.find(',') != std::string::npos || text.find('"') != std::string::npos)) {
            std::string q = "\"";
            for (char c : text)
                q += c == '"' ? std::string("\"\"") : std::string(1, c);
            return q + "\"";
        }
        return text;
    };
    std::string out;
    if (pick(6) == 0)
        out += "Report of the year\n\n";
    if (t.delimiter == L'|')
        out += "|";
    out += cell(dates ? "Date" : "Region");
    for (int c = 1; c < columns; ++c)
        out += d + cell(t.quoted && pick(3) == 0 ? "Sales, EUR" : "Series" + std::to_string(c));
    out += t.delimiter == L'|' ? "|\n" : "\n";
    if (t.delimiter == L'|')
        out += "|---|" + std::string(size_t(columns - 1) * 4, '-') + "|\n";
    for (int r = 0; r < rows; ++r) {
        if (t.delimiter == L'|')
            out += "|";
        char date[16];
        snprintf(date, sizeof date, "2024-%02d-%02d", 1 + r / 28 % 12, 1 + r % 28);
        out += dates ? std::string(date) : "R" + std::to_string(r);
        for (int c = 1; c < columns; ++c) {
            unsigned roll = pick(40);
            std::string value;
            if (roll == 0)
                value = "#N/A";
            else if (roll == 1)
                value = "-";
            else if (roll == 2)
                value = "";
            else if (roll == 3)
                value = "n/a";
            else
                value = numberText((long long)(pick(3000000)) * (roll == 4 ? -1 : 1) / (roll < 20 ? 1 : 1000), scale,
                                   style);
            out += d + cell(value);
        }
        if (pick(50) == 0)
            out += d + "9";
        out += t.delimiter == L'|' ? "|\n" : "\n";
        if (pick(60) == 0)
            out += "\n";
    }
    if (pick(4) == 0)
        out += "\nSource: company ledger\n(" + std::to_string(rows) + " rows)\n";
    t.text = out;
    return t;
}

// A string's characters as UTF-8.
std::string utf8Of(ZBStringW const& text)
{
    std::string out(size_t(text.getLength()) * 4 + 1, '\0');
    int n = zbx_wcs_encode_utf8(text.getChars(), text.getLength(), &out[0], static_cast<int>(out.size()));
    out.resize(size_t(n));
    return out;
}

// The text as the survey's spreadsheet reading reads it: each line saved
// with tabs.
std::string tabSaved(std::string const& text)
{
    std::string out;
    size_t at = 0;
    while (at <= text.size()) {
        size_t feed = text.find('\n', at);
        std::string line = text.substr(at, feed == std::string::npos ? std::string::npos : feed - at);
        ZBStringW wide;
        wide.setUTF8(line.data(), static_cast<int>(line.size()));
        std::vector<wchar_t> chars(size_t(wide.getLength()) + 1);
        ZBStringW saved;
        saved.append(chars.data(), FCRawSheet::tabSavedLine(wide.getChars(), wide.getLength(), L',', chars.data()));
        out += utf8Of(saved);
        if (feed == std::string::npos)
            break;
        out += '\n';
        at = feed + 1;
    }
    return out;
}

// The facts of text read with delimiters, merge and separators; a format
// other than the run's (the default one) reads a second decimal separator
// as a loose mark, as the survey weighs it.
FCReadFacts factsOf(std::string const& text, ZBStringW const& delimiters, bool merge, wchar_t decimal,
                    wchar_t thousands)
{
    FCRawSheet sheet;
    wchar_t const runDecimal = sheet.parser.decimalSeparator, runThousands = sheet.parser.thousandsSeparator;
    sheet.parser.setSeparators(decimal, thousands);
    sheet.parser.secondPointLoose = decimal != runDecimal || thousands != runThousands;
    FCTextShape shape;
    EXPECT_TRUE(sheet.loadText(text.data(), text.size(), delimiters, merge, false, false, false, &shape));
    return shape.facts;
}

void expectSameCell(FCFactCell const& a, FCFactCell const& b, std::string const& where)
{
    EXPECT_EQ(a.line, b.line) << where;
    EXPECT_EQ(a.column, b.column) << where;
    EXPECT_EQ(zbText(a.text), zbText(b.text)) << where;
    EXPECT_EQ(a.kind, b.kind) << where;
    EXPECT_EQ(a.value, b.value) << where;
    EXPECT_EQ(a.what, b.what) << where;
}

// Every fact of two readings alike.
void expectSameFacts(FCReadFacts const& got, FCReadFacts const& meant, std::string const& where)
{
    for (int k = 0; k < kFCFactKinds; ++k) {
        for (int place = 0; place < kFCPlaces; ++place) {
            std::string at = where + ", fact " + std::to_string(k) + " at " + std::to_string(place);
            ASSERT_EQ(got.cells[k].count[place], meant.cells[k].count[place])
                << at << ": such as " << utf8Of(meant.cells[k].first[place].text) << utf8Of(got.cells[k].first[place].text);
            if (meant.cells[k].count[place] > 0)
                expectSameCell(got.cells[k].first[place], meant.cells[k].first[place], at);
        }
    }
    EXPECT_EQ(got.lines, meant.lines) << where;
    EXPECT_EQ(got.rows, meant.rows) << where;
    EXPECT_EQ(got.ruleLines, meant.ruleLines) << where;
    EXPECT_EQ(got.firstRule, meant.firstRule) << where;
    EXPECT_EQ(got.repeatLines, meant.repeatLines) << where;
    EXPECT_EQ(got.valuelessLines, meant.valuelessLines) << where;
    EXPECT_EQ(got.firstValueless, meant.firstValueless) << where;
    EXPECT_EQ(got.valuelessInTable, meant.valuelessInTable) << where;
    EXPECT_EQ(got.lastFull, meant.lastFull) << where;
    EXPECT_EQ(got.notesFrom, meant.notesFrom) << where;
    EXPECT_EQ(got.notes, meant.notes) << where;
    EXPECT_EQ(zbText(got.noteText), zbText(meant.noteText)) << where;
    EXPECT_EQ(got.rowsForThousands, meant.rowsForThousands) << where;
    EXPECT_EQ(got.rowsForDecimals, meant.rowsForDecimals) << where;
    EXPECT_EQ(got.columnsForThousands, meant.columnsForThousands) << where;
    EXPECT_EQ(got.columnsForDecimals, meant.columnsForDecimals) << where;
    EXPECT_EQ(got.rowPeriods, meant.rowPeriods) << where;
    EXPECT_EQ(got.columnPeriods, meant.columnPeriods) << where;
    EXPECT_EQ(got.columnOthers, meant.columnOthers) << where;
    EXPECT_EQ(got.tableWidth(), meant.tableWidth()) << where;
    EXPECT_EQ(got.widestLine(), meant.widestLine()) << where;
    int32_t gotFirst = -1, meantFirst = -1, gotWidth = 0, meantWidth = 0;
    ZBStringW gotText, meantText;
    EXPECT_EQ(got.wideLines(&gotFirst, &gotWidth, &gotText), meant.wideLines(&meantFirst, &meantWidth, &meantText))
        << where;
    EXPECT_EQ(gotFirst, meantFirst) << where;
    EXPECT_EQ(got.firstFull, meant.firstFull) << where;
    EXPECT_EQ(got.heldCharacters, meant.heldCharacters) << where;
    EXPECT_EQ(got.apostropheNumbers, meant.apostropheNumbers) << where;
    EXPECT_EQ(got.firstLineEndKind, meant.firstLineEndKind) << where;
    EXPECT_EQ(got.firstLineFields, meant.firstLineFields) << where;
    EXPECT_EQ(got.fields, meant.fields) << where;
    EXPECT_EQ(got.lastRowStartKind, meant.lastRowStartKind) << where;
    EXPECT_EQ(got.lastFullStartKind, meant.lastFullStartKind) << where;
    EXPECT_EQ(got.firstFullEndKind, meant.firstFullEndKind) << where;
    EXPECT_EQ(got.firstFullFields, meant.firstFullFields) << where;
    EXPECT_EQ(got.fullLines, meant.fullLines) << where;
    EXPECT_EQ(got.emptyEndLines, meant.emptyEndLines) << where;
    EXPECT_EQ(got.untitledLines, meant.untitledLines) << where;
    EXPECT_EQ(got.lastValueless, meant.lastValueless) << where;
    EXPECT_EQ(got.valuelessRuns, meant.valuelessRuns) << where;
    EXPECT_EQ(got.repeatLines, meant.repeatLines) << where;
    EXPECT_EQ(zbText(got.ruleText), zbText(meant.ruleText)) << where;
}

} // namespace

// The survey of the other readings counts each of them as the loader
// reads the text with its delimiter and number format: for tables as
// tools write them (every delimiter, a spreadsheet's quoted CSV, runs of
// spaces; numbers of every style, signs, missing values; titles above,
// rules, empty lines, notes below, a line of a cell too many), read by a
// run of any other delimiter, narrow and wide, the survey's facts of the
// table's own delimiter in every format are those of the text loaded with
// them (the spreadsheet's CSV: saved with tabs and read at tabs), over the
// whole text and over the head's lines; and its facts of the run's own
// delimiter in another format those of the run's text loaded in that
// format.
// A wide text may hold any 32-bit value: the word tests of the notes and
// the periods read such a character as no letter, whatever its sign.
TEST(RawSheetText, NotesAndPeriodsReadCharactersOutsideUnicode)
{
    wchar_t const outside[] = {static_cast<wchar_t>(0x80000020), L' ', L'(', 0};
    EXPECT_FALSE(FCRawSheet::isNoteText(outside));
    wchar_t const word[] = {L'N', L'o', L't', L'e', L' ', static_cast<wchar_t>(0x80000020), 0};
    EXPECT_TRUE(FCRawSheet::isNoteText(word));
    wchar_t const period[] = {static_cast<wchar_t>(0x80000041), L' ', L'1', 0};
    EXPECT_FALSE(FCRawSheet::isPeriod(kFCCellText, 0, period));
    EXPECT_TRUE(FCRawSheet::isPeriod(kFCCellText, 0, L"Q1 2023"));
}

TEST(RawSheetText, TheSurveyCountsEveryReadingAsTheLoaderReadsIt)
{
    static wchar_t const* const kRuns[] = {L";", L",", L"\t", L"|"};
    for (unsigned seed = 0; seed < 160; ++seed) {
        WrittenTable t = writtenTable(seed);
        std::string label = "table " + std::to_string(seed);
        int own = -1;
        for (int d = 0; d < kFCSurveyDelimiters; ++d) {
            bool quoted = d == kFCSurveyQuotedCommas;
            if (quoted == t.quoted && kFCSurveyCharacters[d] == t.delimiter && (d == kFCSurveySpaces) == t.merge)
                own = d;
        }
        ASSERT_GE(own, 0) << label;
        std::string meantText = t.quoted ? tabSaved(t.text) : t.text;
        ZBStringW meantDelimiters(t.quoted ? L'\t' : t.delimiter, 1);
        for (wchar_t const* runDelimiters : kRuns) {
            if (!t.quoted && !t.merge && runDelimiters[0] == t.delimiter)
                continue;
            std::string at = label + ", read at character " + std::to_string(int(runDelimiters[0]));
            bool wide = seed % 2 == 1;
            FCRawSheet sheet;
            FCTextShape shape;
            std::wstring chars = wideOf(t.text);
            ASSERT_TRUE(wide ? sheet.loadText(chars.data(), chars.size() * sizeof(wchar_t), ZBStringW(runDelimiters),
                                              false, true, false, false, &shape, true)
                             : sheet.loadText(t.text.data(), t.text.size(), ZBStringW(runDelimiters), false, false,
                                              false, false, &shape, true));
            ASSERT_TRUE(shape.survey) << at;
            FCReadingSurvey const& survey = *shape.survey;
            // A text of no double quote reads as the spreadsheet saves it
            // as it reads at its commas: that reading is not counted.
            bool counted = !t.quoted || t.text.find('"') != std::string::npos;
            ASSERT_EQ(survey.counted[own], counted) << at;
            for (int f = 0; f < survey.formatCount; ++f) {
                std::string format = at + ", format " + std::to_string(f);
                FCReadFacts got;
                if (counted) {
                    survey.facts(own, f, false, shape.facts, &got);
                    expectSameFacts(got,
                                    factsOf(meantText, meantDelimiters, t.merge, survey.decimal[f], survey.thousands[f]),
                                    format + ", the table's delimiter");
                }
                survey.facts(-1, f, false, shape.facts, &got);
                expectSameFacts(got,
                                factsOf(t.text, ZBStringW(runDelimiters), false, survey.decimal[f], survey.thousands[f]),
                                format + ", the run's delimiter");
                if (shape.headCut || !counted)
                    continue;
                // The head's lines alone.
                std::string head = utf8Of(shape.head);
                survey.facts(own, f, true, survey.head.own, &got);
                expectSameFacts(got,
                                factsOf(t.quoted ? tabSaved(head) : head, meantDelimiters, t.merge, survey.decimal[f],
                                        survey.thousands[f]),
                                format + ", the head");
            }
            if (HasFatalFailure())
                return;
        }
    }
}
