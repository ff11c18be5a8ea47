#include "chart/document/raw_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/date_parser.h"
#include "base/decode_budget.h"
#include "io/memory_streams.h"
#include "io/string_records.h"
#include "support/alloc_failure.h"
#include "support/raw_sheet_probe.h"
#include "support/stream_fixtures.h"
#include "support/string_probe.h"

namespace {

typedef std::vector<unsigned char> ByteVec;
typedef std::vector<std::wstring> Texts;

const int E = kFCCellEmpty;
const int T = kFCCellText;
const int N = kFCCellNumber;
const int D = kFCCellDate;

ByteVec bytesOf(ZBOutMemStream const& out)
{
    return ByteVec(out.data, out.data + out.size);
}

ByteVec recordOf(FCRawSheet const& sheet)
{
    ZBOutMemStream out;
    sheet.write(out);
    EXPECT_TRUE(out.isOK());
    return bytesOf(out);
}

ByteVec dateRecordOf(ZBDateParser const& parser)
{
    ZBOutMemStream out;
    parser.write(out);
    return bytesOf(out);
}

// A wide string record as the writer makes it (marker 1, 16-bit units).
Bytes& wide(Bytes& b, std::wstring const& text)
{
    b.le32(static_cast<uint32_t>(text.size()));
    if (!text.empty())
        b.u8(1);
    for (wchar_t ch : text)
        b.le16(static_cast<uint32_t>(ch) & 0xFFFF);
    return b;
}

// The items of a data sheet record of the given version in front of its
// cells: rows, columns, and each setting only when the version stores it.
// texts holds the six legacy texts; those the version stores are written.
Bytes recordHead(uint32_t version, uint32_t rows, uint32_t columns, int inRows, int firstRow, int firstColumn,
                 uint32_t decimal, uint32_t thousands, ZBDateParser const& dates, Texts const& texts)
{
    Bytes b;
    b.le32(version).le32(rows).le32(columns);
    if (version >= 2)
        b.u8(inRows);
    if (version >= 3)
        b.u8(firstRow).u8(firstColumn);
    if (version >= 4)
        b.le16(decimal).le16(thousands);
    if (version >= 5)
        b.raw(dateRecordOf(dates));
    int first = version == 8 ? 0 : 1;
    int last = version == 6 ? 1 : version == 7 || version == 8 ? 5 : 0;
    for (int i = first; i <= last; ++i)
        wide(b, texts[size_t(i)]);
    return b;
}

Bytes& cells(Bytes& b, SheetTexts const& grid)
{
    for (auto const& row : grid) {
        for (auto const& text : row)
            wide(b, text);
    }
    return b;
}

Texts legacyOf(FCRawSheet const& sheet)
{
    Texts out;
    for (auto const& text : sheet.legacyTexts)
        out.push_back(zbText(text));
    return out;
}

// A sheet whose every setting differs from what the records below store and
// from the defaults an old record gives.
void presetSheet(FCRawSheet& sheet)
{
    fillSheet(sheet, {{L"old", L"1"}, {L"2", L"3"}, {L"4", L"5"}});
    sheet.seriesInRows = true;
    sheet.titlesInFirstRow = true;
    sheet.titlesInFirstColumn = true;
    sheet.parser.setSeparators(L';', L'_');
    sheet.parser.dateParser->dateOrder = 2;
    sheet.parser.dateParser->monthNames[0] = ZBStringW(L"J\u00E4nner");
    sheet.hasLegacyTexts = true;
    for (auto& text : sheet.legacyTexts)
        text = ZBStringW(L"stale");
}

void expectPreset(FCRawSheet const& sheet)
{
    EXPECT_EQ(sheetTexts(sheet), (SheetTexts{{L"old", L"1"}, {L"2", L"3"}, {L"4", L"5"}}));
    EXPECT_TRUE(sheet.seriesInRows);
    EXPECT_TRUE(sheet.titlesInFirstRow);
    EXPECT_TRUE(sheet.titlesInFirstColumn);
    EXPECT_EQ(sheet.parser.decimalSeparator, L';');
    EXPECT_EQ(sheet.parser.thousandsSeparator, L'_');
    EXPECT_EQ(sheet.parser.dateParser->dateOrder, 2);
    EXPECT_EQ(zbText(sheet.parser.dateParser->monthNames[0]), L"J\u00E4nner");
}

void readFrom(FCRawSheet& sheet, Bytes const& record, ZBInMemStream& in)
{
    in.attach(record.ptr(), record.size());
    sheet.read(in);
}

} // namespace

TEST(RawSheetRecord, WritesVersion9)
{
    FCRawSheet sheet;
    sheet.parser.setSeparators(L',', L'.');
    fillSheet(sheet, {{L"", L"Jan"}, {L"A", L"1,5"}});
    sheet.seriesInRows = true;
    sheet.titlesInFirstRow = true;
    Bytes expected;
    expected.le32(9).le32(2).le32(2).u8(1).u8(1).u8(0).le16(',').le16('.');
    expected.raw(dateRecordOf(*sheet.parser.dateParser));
    expected.le32(0);
    expected.le32(3).u8(1).le16('J').le16('a').le16('n');
    expected.le32(1).u8(1).le16('A');
    expected.le32(3).u8(1).le16('1').le16(',').le16('5');
    EXPECT_EQ(recordOf(sheet), expected.data);

    // No cells: the settings only.
    FCRawSheet empty;
    Bytes head;
    head.le32(9).le32(0).le32(0).u8(0).u8(0).u8(0).le16('.').le16(',');
    head.raw(dateRecordOf(*empty.parser.dateParser));
    EXPECT_EQ(recordOf(empty), head.data);
}

TEST(RawSheetRecord, RoundTripRecomputesKinds)
{
    FCRawSheet sheet;
    sheet.parser.setSeparators(L',', L'.');
    sheet.parser.dateParser->dateOrder = 1; // day-month-year
    fillSheet(sheet, {{L"", L"13/01/2020", L"Feb"}, {L"North", L"1.234,5", L"  "}, {L"South", L"-3", L""}});
    sheet.titlesInFirstRow = true;
    sheet.titlesInFirstColumn = true;
    // A title the front end marked as text by hand: only texts are stored,
    // so it reads back with the kind its text has.
    sheet.getCell(2, 1)->kind = T;
    sheet.getCell(2, 1)->value = 0;
    ByteVec record = recordOf(sheet);

    for (bool trickle : {false, true}) {
        SCOPED_TRACE(trickle ? "stream that cannot tell" : "memory stream");
        ZBInMemStream memory(record.data(), static_cast<int>(record.size()));
        TrickleInStream pieces(record);
        ZBInStreamBase& in = trickle ? static_cast<ZBInStreamBase&>(pieces) : memory;
        FCRawSheet* back = FCRawSheet::create(in);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(in.isOK());
        ASSERT_EQ(sheetTexts(*back), sheetTexts(sheet));
        EXPECT_EQ(sheetKinds(*back), (SheetKinds{{E, D, T}, {T, N, E}, {T, N, E}}));
        EXPECT_EQ(back->cellAt(0, 1)->value, 43843.0);
        EXPECT_EQ(back->cellAt(1, 1)->value, 1234.5);
        EXPECT_EQ(back->cellAt(2, 1)->value, -3.0);
        EXPECT_FALSE(back->seriesInRows);
        EXPECT_TRUE(back->titlesInFirstRow);
        EXPECT_TRUE(back->titlesInFirstColumn);
        EXPECT_EQ(back->parser.decimalSeparator, L',');
        EXPECT_EQ(back->parser.thousandsSeparator, L'.');
        EXPECT_TRUE(back->parser.dateParser->equals(*sheet.parser.dateParser));
        EXPECT_FALSE(back->hasLegacyTexts);
        EXPECT_EQ(recordOf(*back), record);
        delete back;
    }
}

// Within a load's budget the grid's cells come off it before they are
// made, and each text once read: a sheet past the budget is left without
// cells and the stream says so.
TEST(RawSheetRecord, CellsAndTextsComeOffTheBudget)
{
    FCRawSheet sheet;
    fillSheet(sheet, {{L"", L"Jan", L"Feb"}, {L"North", L"12", L"a long text of the cell"}});
    ByteVec record = recordOf(sheet);
    uint64_t cells = 6 * (sizeof(FCRawSheet::Cell) + sizeof(FCRawSheet::Cell*));
    uint64_t texts = (3 + 3 + 5 + 2 + 23) * sizeof(wchar_t);
    struct Case {
        uint64_t budget;
        bool read;
    } const cases[] = {{cells + texts, true}, {cells + texts - 1, false}, {cells - 1, false}};
    for (Case const& c : cases) {
        ZBDecodeBudget budget(c.budget);
        ZBInMemStream in(record.data(), static_cast<int>(record.size()));
        FCRawSheet* back = FCRawSheet::create(in, &budget);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(in.getError(), c.read ? kZBOSOk : kZBOSOverBudget) << c.budget;
        EXPECT_EQ(back->rowCount, c.read ? 2 : 0) << c.budget;
        delete back;
    }
}

TEST(RawSheetRecord, ReadsOlderVersions)
{
    // Every record stores orientation "series in rows", title flags row 0
    // and column 1, separators ',' and '.', day-month-year dates, and its
    // texts; the sheet read into held other settings before. Cell [1][1]
    // "1,5" is 1.5 with a decimal ',' and 15 with a thousands ','.
    ZBDateParser dates;
    dates.dateOrder = 1;
    const Texts stored = {L"Chart", L"Sub", L"X1", L"Y1", L"X2", L"Y2"};
    const SheetTexts grid = {{L"Title", L"b"}, {L"13/01/2020", L"1,5"}};
    struct Case {
        uint32_t version;
        bool inRows, firstRow, firstColumn;
        wchar_t decimal;
        double value;
        bool recordDates; // the record's date settings, else the English defaults
        Texts legacy;
        bool cornerKept;
    };
    const Case cases[] = {
        {1, false, true, true, L'.', 15, false, {L"Title", L"", L"", L"", L"", L""}, false},
        {2, true, true, true, L'.', 15, false, {L"Title", L"", L"", L"", L"", L""}, false},
        {3, true, false, true, L'.', 15, false, {L"Title", L"", L"", L"", L"", L""}, false},
        {4, true, false, true, L',', 1.5, false, {L"Title", L"", L"", L"", L"", L""}, false},
        {5, true, false, true, L',', 1.5, true, {L"Title", L"", L"", L"", L"", L""}, false},
        {6, true, false, true, L',', 1.5, true, {L"Title", L"Sub", L"", L"", L"", L""}, false},
        {7, true, false, true, L',', 1.5, true, {L"Title", L"Sub", L"X1", L"Y1", L"X2", L"Y2"}, false},
        {8, true, false, true, L',', 1.5, true, stored, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.version);
        Bytes record = recordHead(c.version, 2, 2, 1, 0, 1, ',', '.', dates, stored);
        cells(record, grid);
        FCRawSheet sheet;
        presetSheet(sheet);
        ZBInMemStream in;
        readFrom(sheet, record, in);
        EXPECT_TRUE(in.isOK());
        EXPECT_EQ(in.tell(), record.size());
        EXPECT_EQ(sheet.seriesInRows, c.inRows);
        EXPECT_EQ(sheet.titlesInFirstRow, c.firstRow);
        EXPECT_EQ(sheet.titlesInFirstColumn, c.firstColumn);
        EXPECT_EQ(sheet.parser.decimalSeparator, c.decimal);
        EXPECT_EQ(sheet.parser.thousandsSeparator, c.decimal == L',' ? L'.' : L',');
        ZBDateParser english;
        EXPECT_TRUE(sheet.parser.dateParser->equals(c.recordDates ? dates : english));
        EXPECT_TRUE(sheet.hasLegacyTexts);
        EXPECT_EQ(legacyOf(sheet), c.legacy);
        EXPECT_EQ(sheetTexts(sheet), (SheetTexts{{c.cornerKept ? L"Title" : L"", L"b"}, {L"13/01/2020", L"1,5"}}));
        EXPECT_EQ(sheet.cellAt(0, 0)->kind, c.cornerKept ? T : E);
        EXPECT_EQ(sheet.cellAt(1, 1)->kind, N);
        EXPECT_EQ(sheet.cellAt(1, 1)->value, c.value);
        if (c.recordDates) {
            EXPECT_EQ(sheet.cellAt(1, 0)->kind, D);
        }
    }
}

TEST(RawSheetRecord, OldCornerTitleNeedsACell)
{
    // Versions 1 to 7 take the title from the corner; a record without
    // cells leaves it empty.
    struct Case {
        uint32_t version, rows, columns;
        int rowsRead;
    };
    const Case cases[] = {{1, 0, 0, 0}, {3, 0, 4, 0}, {7, 2, 0, 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.version);
        Bytes record = recordHead(c.version, c.rows, c.columns, 0, 0, 0, '.', ',', ZBDateParser(),
                                  Texts(6, L"t"));
        FCRawSheet sheet;
        presetSheet(sheet);
        ZBInMemStream in;
        readFrom(sheet, record, in);
        EXPECT_TRUE(in.isOK());
        EXPECT_EQ(sheet.rowCount, c.rowsRead);
        EXPECT_EQ(sheet.columnCount, int(c.columns));
        EXPECT_TRUE(sheet.hasLegacyTexts);
        EXPECT_EQ(zbText(sheet.legacyTexts[0]), L"");
    }
}

TEST(RawSheetRecord, RefusesUnknownVersions)
{
    for (uint32_t version : {0u, 10u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(version);
        Bytes record = recordHead(9, 1, 1, 0, 0, 0, '.', ',', ZBDateParser(), Texts(6));
        for (int i = 0; i < 4; ++i)
            record.data[size_t(i)] = static_cast<unsigned char>(version >> (8 * i));
        wide(record, L"x");
        FCRawSheet sheet;
        presetSheet(sheet);
        ZBInMemStream in;
        readFrom(sheet, record, in);
        EXPECT_EQ(in.getError(), kZBOSMalformed);
        EXPECT_EQ(in.tell(), 4);
        expectPreset(sheet);
        EXPECT_FALSE(sheet.hasLegacyTexts);

        // A sheet made from such a record is there, without cells.
        in.attach(record.ptr(), record.size());
        FCRawSheet* made = FCRawSheet::create(in);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(in.getError(), kZBOSMalformed);
        EXPECT_EQ(made->rowCount, 0);
        delete made;
    }
}

TEST(RawSheetRecord, SizeTest)
{
    // after: the bytes that follow the settings. Counts that are negative or
    // too many in all read no cells and set no status; more cells than the
    // bytes left can hold (4 bytes each) read none and mark the record
    // malformed.
    struct Case {
        const char* name;
        uint32_t rows, columns;
        size_t after;
        ZBOSError status;
        int rowsRead, columnsRead;
    };
    const Case cases[] = {
        {"40,000 x 40,000", 40000, 40000, 64, kZBOSOk, 0, 0},
        {"2^31 - 1 squared", 0x7FFFFFFF, 0x7FFFFFFF, 64, kZBOSOk, 0, 0},
        {"negative rows", 0xFFFFFFFF, 3, 64, kZBOSOk, 0, 0},
        {"negative columns", 3, 0x80000000, 64, kZBOSOk, 0, 0},
        {"a million cells in 16 bytes", 1000, 1000, 16, kZBOSMalformed, 0, 0},
        {"4 cells in 15 bytes", 2, 2, 15, kZBOSMalformed, 0, 0},
        {"4 cells in 16 bytes", 2, 2, 16, kZBOSOk, 2, 2},
        {"a billion columns, no rows", 0, 1000000000, 0, kZBOSOk, 0, 1000000000},
        // Rows cost memory even without cells: a grid without columns keeps
        // none.
        {"a hundred million rows, no columns", 100794370, 0, 0, kZBOSOk, 0, 0},
        {"three rows, no columns", 3, 0, 0, kZBOSOk, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes record = recordHead(9, c.rows, c.columns, 1, 0, 0, ',', '.', ZBDateParser(), Texts(6));
        int settingsEnd = record.size();
        record.fill(c.after, 0);
        FCRawSheet sheet;
        presetSheet(sheet);
        ZBInMemStream in;
        readFrom(sheet, record, in);
        EXPECT_EQ(in.getError(), c.status);
        EXPECT_EQ(sheet.rowCount, c.rowsRead);
        EXPECT_EQ(sheet.columnCount, c.columnsRead);
        EXPECT_TRUE(sheetShapeOK(sheet));
        if (c.rowsRead == 0) {
            EXPECT_EQ(in.tell(), settingsEnd);
        }
        // The settings were taken all the same.
        EXPECT_EQ(sheet.parser.decimalSeparator, L',');
        EXPECT_FALSE(sheet.titlesInFirstRow);
    }
}

TEST(RawSheetRecord, CutRecords)
{
    // A record cut before its cells changes nothing. Among its cells: when
    // fewer bytes are left than the smallest cells need, no grid at all;
    // otherwise the grid with the cells that arrived.
    ZBDateParser dates;
    Bytes record = recordHead(8, 2, 3, 0, 1, 0, ',', ' ', dates, {L"a", L"b", L"c", L"d", L"e", L"f"});
    int settingsEnd = record.size();
    cells(record, {{L"1", L"2", L"3"}, {L"4", L"5", L"6"}});
    for (int cut = 0; cut < record.size(); ++cut) {
        SCOPED_TRACE(cut);
        FCRawSheet sheet;
        presetSheet(sheet);
        ZBInMemStream in(record.ptr(), cut);
        sheet.read(in);
        // Running dry, or a string record longer than what is left.
        ZBOSError error = in.getError();
        EXPECT_TRUE(error == kZBOSNoData || error == kZBOSMalformed) << error;
        if (cut < settingsEnd) {
            expectPreset(sheet);
            EXPECT_FALSE(sheet.hasLegacyTexts);
            continue;
        }
        EXPECT_TRUE(sheet.hasLegacyTexts);
        EXPECT_EQ(zbText(sheet.legacyTexts[5]), L"f");
        EXPECT_EQ(sheet.parser.thousandsSeparator, L' ');
        if (cut - settingsEnd < 6 * 4) {
            EXPECT_EQ(in.getError(), kZBOSMalformed);
            EXPECT_EQ(sheet.rowCount, 0);
            continue;
        }
        SheetTexts texts = sheetTexts(sheet);
        ASSERT_EQ(texts.size(), 2u);
        // Each cell record is 7 bytes: a whole one arrived or it is empty.
        const wchar_t* all[] = {L"1", L"2", L"3", L"4", L"5", L"6"};
        for (int i = 0; i < 6; ++i) {
            bool arrived = settingsEnd + 7 * (i + 1) <= cut;
            EXPECT_EQ(texts[size_t(i / 3)][size_t(i % 3)], arrived ? all[i] : L"");
        }
    }
}

TEST(RawSheetRecord, RejectedCellRecordLeavesTheRestEmpty)
{
    Bytes record = recordHead(9, 1, 3, 0, 0, 0, '.', ',', ZBDateParser(), Texts(6));
    wide(record, L"a");
    record.le32(0x7FFFFFFF).u8(1).le16('b');
    wide(record, L"c");
    FCRawSheet sheet;
    ZBInMemStream in;
    readFrom(sheet, record, in);
    EXPECT_EQ(in.getError(), kZBOSMalformed);
    EXPECT_EQ(sheetTexts(sheet), (SheetTexts{{L"a", L"", L""}}));
}

TEST(RawSheetRecord, SeparatorsKeepSixteenBits)
{
    FCRawSheet sheet;
    sheet.parser.setSeparators(static_cast<wchar_t>(0x1002C), static_cast<wchar_t>(0x2009));
    ByteVec record = recordOf(sheet);
    ZBInMemStream in(record.data(), static_cast<int>(record.size()));
    FCRawSheet back;
    back.read(in);
    EXPECT_TRUE(in.isOK());
    EXPECT_EQ(back.parser.decimalSeparator, L',');
    EXPECT_EQ(back.parser.thousandsSeparator, static_cast<wchar_t>(0x2009));
}

TEST(RawSheetRecord, FlagBytesAreTrueWhenNotZero)
{
    Bytes record = recordHead(9, 0, 0, 0x80, 2, 0xFF, '.', ',', ZBDateParser(), Texts(6));
    FCRawSheet sheet;
    ZBInMemStream in;
    readFrom(sheet, record, in);
    EXPECT_TRUE(in.isOK());
    EXPECT_TRUE(sheet.seriesInRows);
    EXPECT_TRUE(sheet.titlesInFirstRow);
    EXPECT_TRUE(sheet.titlesInFirstColumn);
}

TEST(RawSheetRecord, StreamInErrorReadsNothing)
{
    FCRawSheet source;
    fillSheet(source, {{L"x"}});
    ByteVec record = recordOf(source);
    ZBInMemStream in(record.data(), static_cast<int>(record.size()));
    in.setError(-7);
    FCRawSheet sheet;
    presetSheet(sheet);
    sheet.read(in);
    EXPECT_EQ(in.tell(), 0);
    expectPreset(sheet);
    EXPECT_FALSE(sheet.hasLegacyTexts);
}

TEST(RawSheetRecord, RunningOutOfMemory)
{
    // Every allocation failing in turn: the sheet keeps a sound grid, and a
    // read that reports no error read the whole record.
    FCRawSheet source;
    fillSheet(source, {{L"", L"a", L"b"}, {L"c", L"1", L"2"}, {L"d", L"3", L"4"}});
    ByteVec record = recordOf(source);
    bool done = false;
    for (int allowed = 0; !done && allowed < 10000; ++allowed) {
        SCOPED_TRACE(allowed);
        FCRawSheet sheet;
        ZBInMemStream in(record.data(), static_cast<int>(record.size()));
        {
            ZBAllocFailure failure(allowed);
            sheet.read(in);
        }
        EXPECT_TRUE(sheetShapeOK(sheet));
        if (in.isOK()) {
            EXPECT_EQ(sheetTexts(sheet), sheetTexts(source));
            done = true;
        } else {
            EXPECT_EQ(in.getError(), kZBOSNoMemory);
        }
    }
    EXPECT_TRUE(done);
}

TEST(RawSheetRecord, LoadedTextsOfEveryStorageRoundTrip)
{
    // Plain numbers and labels up to and past the length a cell holds in
    // place, texts outside ASCII and texts trimmed on loading: the sheet's
    // text, its record and the record read back give the same characters.
    std::string text = "Series;12345678901;123456789012;-1.5;P123456\n"
                       "abcdefghijk;abcdefghijkl;caf\xC3\xA9; 7 ;+00012.50000\n";
    FCRawSheet sheet;
    ASSERT_TRUE(sheet.loadText(text.data(), text.size(), ZBStringW(L";"), false, false, false, false));
    SheetTexts expected = {{L"Series", L"12345678901", L"123456789012", L"-1.5", L"P123456"},
                           {L"abcdefghijk", L"abcdefghijkl", L"caf\u00e9", L"7", L"+00012.50000"}};
    EXPECT_EQ(sheetTexts(sheet), expected);
    EXPECT_EQ(sheet.cellAt(0, 2)->value, 123456789012.0);
    EXPECT_EQ(sheet.cellAt(1, 4)->value, 12.5);

    ZBTArray<char> out;
    int n = sheet.toText(false, L';', false, out);
    std::string trimmed = text;
    trimmed.replace(trimmed.find(" 7 "), 3, "7");
    EXPECT_EQ(std::string(out.data, size_t(n)), trimmed);

    // The same texts set one by one make the same record.
    FCRawSheet byCells;
    byCells.resize(2, 5);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c)
            byCells.setCellText(byCells.getCell(r, c), ZBStringW(expected[size_t(r)][size_t(c)].c_str()));
    ByteVec record = recordOf(sheet);
    EXPECT_EQ(recordOf(byCells), record);

    ZBInMemStream in;
    in.attach(record.data(), static_cast<int>(record.size()));
    FCRawSheet back;
    back.read(in);
    EXPECT_EQ(sheetTexts(back), expected);
    EXPECT_EQ(sheetKinds(back), sheetKinds(sheet));
    EXPECT_EQ(recordOf(back), record);
}
