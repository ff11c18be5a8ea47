/*
 * Pins the stored form of number printers, date printers, date parsers and the parameter object
 * that holds a set of date printers. Objects are written and compared with bytes built by hand,
 * read back, and fed records that are old, unknown or cut short. A record starts with a 32-bit
 * version; an unknown version, or a stream already in error, leaves the object as it was, while a
 * truncated record leaves the fields after the cut zero or empty. Nothing in the bytes names a
 * field, so hand-built records must keep the writer's field order exactly.
 */
#include "base/date_parser.h"
#include "base/date_printer.h"
#include "base/number_printer.h"
#include "base/number_printer_params.h"
#include "io/memory_streams.h"
#include "io/string_records.h"
#include "support/alloc_failure.h"
#include "support/stream_fixtures.h"
#include "support/string_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A wide string record as the writer makes it: count, marker 1, 16-bit units.
Bytes& wide(Bytes& b, std::wstring const& text)
{
    b.le32(static_cast<uint32_t>(text.size()));
    // An empty text is just its zero count, 4 bytes without the marker. "AM" takes 4+1+4=9 bytes.
    if (!text.empty()) {
        b.u8(1);
        // The mask gives the same bytes whether wchar_t has 16 or 32 bits.
        for (wchar_t ch : text)
            b.le16(static_cast<uint32_t>(ch) & 0xFFFF);
    }
    return b;
}

// Returns a copy, because the stream's buffer goes away with the stream. A failed write is
// reported but does not stop the test.
template <class T>
std::vector<unsigned char> recordOf(T const& object)
{
    ZBOutMemStream out;
    object.write(out);
    EXPECT_TRUE(out.isOK());
    return std::vector<unsigned char>(out.data, out.data + out.size);
}

// Reads bytes into object; returns the stream's status.
template <class T>
ZBOSError readInto(T& object, Bytes const& bytes)
{
    // The position is lost with this local stream, so tests that check how much was consumed build
    // their own.
    ZBInMemStream in(bytes.ptr(), bytes.size());
    object.read(in);
    return in.getError();
}

Bytes bytesOf(std::vector<unsigned char> const& v)
{
    Bytes b;
    b.raw(v);
    return b;
}

// The day and month name pairs of a table as string records.
Bytes& namePairs(Bytes& b, ZBDateNameTable const& table)
{
    // Months come before days, and within a pair the abbreviation before the full name: 19 pairs,
    // 38 strings.
    for (int i = 0; i < 12; ++i) {
        wide(b, zbText(ZBStringW(table.monthAbbrevs[i])));
        wide(b, zbText(ZBStringW(table.monthNames[i])));
    }
    for (int i = 0; i < 7; ++i) {
        wide(b, zbText(ZBStringW(table.dayAbbrevs[i])));
        wide(b, zbText(ZBStringW(table.dayNames[i])));
    }
    return b;
}

} // namespace

// ---------------------------------------------------------------------------
// Number printer
// ---------------------------------------------------------------------------

TEST(NumberPrinterRecord, DefaultPrinterBytes)
{
    // Version, kind, decimals, grouping flag, prefix flag and text, suffix flag and text, date
    // pattern, time pattern, LCID. The fixed part up to the patterns is 23 bytes, the patterns
    // take 25 and 21 and the LCID 4, which gives 73.
    Bytes expected;
    expected.le32(4).le32(1).le32(2).u8(1).u8(0).le32(0).u8(0).le32(0);
    wide(expected, L"MM/dd/yyyy");
    wide(expected, L"HH:mm:ss");
    expected.le32(1033);
    std::vector<unsigned char> bytes = recordOf(ZBNumberPrinter());
    EXPECT_EQ(bytes.size(), 73u);
    EXPECT_EQ(bytes, expected.data);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4),
              (std::vector<unsigned char>{0x04, 0x00, 0x00, 0x00}));
}

TEST(NumberPrinterRecord, RoundTrip)
{
    ZBNumberPrinter a;
    a.kind = kZbPrintScientific;
    a.decimals = -3;
    a.useGrouping = 0;
    a.showPrefix = 1;
    a.prefix = ZBStringW(L"\u20ac ");
    a.showSuffix = true;
    a.suffix = ZBStringW(L" kg");
    a.datePattern = ZBStringW(L"yyyy-MM-dd");
    a.timePattern = ZBStringW(L"h 'h' mm");
    a.lcid = 1036;
    // The reader keeps 0 here while this side has a comma, and the two still compare equal:
    // operator== ignores the separators, as the record does.
    a.decimalSeparator = L',';
    std::vector<unsigned char> bytes = recordOf(a);

    ZBNumberPrinter b;
    b.thousandsSeparator = L' ';
    EXPECT_EQ(readInto(b, bytesOf(bytes)), kZBOSOk);
    EXPECT_TRUE(b == a);
    // The separators are no part of the record.
    EXPECT_EQ(b.decimalSeparator, 0);
    EXPECT_EQ(b.thousandsSeparator, L' ');
}

TEST(NumberPrinterRecord, UnknownVersionsChangeNothing)
{
    for (uint32_t version : {0u, 5u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(version);
        ZBNumberPrinter p;
        p.kind = kZbPrintPercent;
        Bytes b;
        // Everything behind the version is well formed for version 4, so the number alone must
        // cause the refusal. 0 and 5 lie just outside the known 1 to 4, and 0xFFFFFFFF is -1 when
        // read as signed.
        b.le32(version).le32(2).le32(9).u8(0).u8(0).le32(0).u8(0).le32(0).le32(0).le32(0).le32(1036);
        EXPECT_EQ(readInto(p, b), kZBOSMalformed);
        ZBNumberPrinter expected;
        expected.kind = kZbPrintPercent;
        EXPECT_TRUE(p == expected);
    }
}

TEST(NumberPrinterRecord, OlderVersions)
{
    // Old records have one unit text instead of separate prefix and suffix. Placement 0 makes it a
    // suffix, and 1 or 255 a prefix. Version 2 shows a unit that is not empty; version 3 has its
    // own flag, where 2 is stored as 1, an empty text can be shown, and a hidden one is still
    // kept. Version 1 has no unit and its second number is ignored.
    struct OldCase {
        Bytes bytes;
        int32_t decimals;
        uint8_t grouping, showPrefix, showSuffix;
        wchar_t const* prefix;
        wchar_t const* suffix;
    };
    auto v2 = [](wchar_t const* unit, int placement) {
        Bytes b;
        b.le32(2).le32(3).u8(0);
        wide(b, unit);
        b.u8(placement);
        return b;
    };
    auto v3 = [](wchar_t const* unit, int placement, int shown) {
        Bytes b;
        b.le32(3).le32(1).u8(1);
        wide(b, unit);
        b.u8(placement).u8(shown);
        return b;
    };
    const OldCase cases[] = {
        {Bytes().le32(1).le32(0xDEAD).le32(4), 4, 1, 0, 0, L"", L""},
        {v2(L"%", 0), 3, 0, 0, 1, L"", L"%"},
        {v2(L"", 0), 3, 0, 0, 0, L"", L""},
        {v2(L"$", 1), 3, 0, 1, 0, L"$", L""},
        {v2(L"$", 255), 3, 0, 1, 0, L"$", L""},
        {v3(L"%", 0, 1), 1, 1, 0, 1, L"", L"%"},
        {v3(L"%", 0, 0), 1, 1, 0, 0, L"", L"%"},
        {v3(L"EUR ", 1, 2), 1, 1, 1, 0, L"EUR ", L""},
        {v3(L"", 1, 1), 1, 1, 1, 0, L"", L""},
    };
    for (OldCase const& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << int(c.bytes.data[0]) << " prefix "
                                        << std::wstring(c.prefix) << " suffix " << std::wstring(c.suffix));
        ZBNumberPrinter p;
        p.kind = kZbPrintDate;
        // Each flag starts as the opposite of what is expected and both texts start filled, so a
        // field that the reader forgets to set fails the check. The side without the unit has to
        // become empty.
        p.useGrouping = 1 - c.grouping;
        p.showPrefix = 1 - c.showPrefix;
        p.showSuffix = 1 - c.showSuffix;
        p.prefix = ZBStringW(L"old prefix");
        p.suffix = ZBStringW(L"old suffix");
        p.datePattern = ZBStringW(L"d.M.yyyy");
        p.lcid = 1031;
        ZBInMemStream in(c.bytes.ptr(), c.bytes.size());
        p.read(in);
        EXPECT_EQ(in.getError(), kZBOSOk);
        EXPECT_EQ(in.tell(), c.bytes.size());
        EXPECT_EQ(p.kind, kZbPrintFixed);
        EXPECT_EQ(p.decimals, c.decimals);
        EXPECT_EQ(p.useGrouping, c.grouping);
        EXPECT_EQ(p.showPrefix, c.showPrefix);
        EXPECT_EQ(p.showSuffix, c.showSuffix);
        EXPECT_EQ(zbText(p.prefix), c.prefix);
        EXPECT_EQ(zbText(p.suffix), c.suffix);
        // Patterns and LCID are older than these records.
        EXPECT_EQ(zbText(p.datePattern), L"d.M.yyyy");
        EXPECT_EQ(p.lcid, 1031);
    }
}

TEST(NumberPrinterRecord, NothingIsReadFromAFailedStream)
{
    std::vector<unsigned char> bytes = recordOf(ZBNumberPrinter());
    ZBInMemStream in(bytes.data(), static_cast<int>(bytes.size()));
    // The record is valid, so this status is the one thing that can stop the read. Position 0
    // shows that not even the version was consumed, and the code must survive for the caller.
    in.setError(-5);
    ZBNumberPrinter p;
    p.kind = kZbPrintNone;
    p.read(in);
    EXPECT_EQ(p.kind, kZbPrintNone);
    EXPECT_EQ(in.tell(), 0);
    EXPECT_EQ(in.getError(), -5);
}

TEST(NumberPrinterRecord, TruncatedRecordLeavesZerosAndEmptyTexts)
{
    ZBNumberPrinter a;
    a.kind = kZbPrintFixed;
    a.prefix = ZBStringW(L"$");
    std::vector<unsigned char> bytes = recordOf(a);
    // 4+4+4+1+1=14 bytes are whole, and 3 of the 4 count bytes follow. A short fixed-width read
    // yields 0, so the prefix becomes empty, and the fields behind it, the old suffix included,
    // are overwritten with zeros or empty texts rather than kept.
    bytes.resize(17);  // version, kind, decimals, two flags and part of the prefix's count
    ZBNumberPrinter p;
    p.suffix = ZBStringW(L"old");
    EXPECT_NE(readInto(p, bytesOf(bytes)), kZBOSOk);
    EXPECT_EQ(p.kind, kZbPrintFixed);
    EXPECT_TRUE(p.prefix.isEmpty());
    EXPECT_TRUE(p.suffix.isEmpty());
    EXPECT_TRUE(p.datePattern.isEmpty());
    EXPECT_EQ(p.showSuffix, 0);
    EXPECT_EQ(p.lcid, 0);
}

// ---------------------------------------------------------------------------
// Date printer
// ---------------------------------------------------------------------------

TEST(DatePrinterRecord, Bytes)
{
    Bytes expected;
    // The LCID follows the version, then the names, the two designators and the three patterns. No
    // kind or flag bytes are stored.
    expected.le32(1).le32(1033);
    namePairs(expected, kZbEnglishDateNames);
    wide(expected, L"AM");
    wide(expected, L"PM");
    wide(expected, L"M/d/yyyy");
    wide(expected, L"dddd, MMMM dd, yyyy");
    wide(expected, L"h:mm:ss tt");
    EXPECT_EQ(recordOf(ZBDatePrinter()), expected.data);
}

TEST(DatePrinterRecord, RoundTripKeepsTheStoredLCIDAndTexts)
{
    ZBDatePrinter a;
    a.useFrench();
    // The LCID no longer matches the French texts, and one designator is empty. The reader must
    // take both as stored and must not refill names from the LCID or a default.
    a.lcid = 3084;
    a.pmDesignator = ZBStringW();
    a.timePattern = ZBStringW(L"H 'h' mm");
    std::vector<unsigned char> bytes = recordOf(a);

    ZBDatePrinter b;
    EXPECT_EQ(readInto(b, bytesOf(bytes)), kZBOSOk);
    EXPECT_TRUE(b == a);
    EXPECT_EQ(zbText(b.monthNames[1]), L"f\u00e9vrier");
}

TEST(DatePrinterRecord, UnknownVersionChangesNothing)
{
    for (uint32_t version : {0u, 2u}) {
        ZBDatePrinter p;
        // French names against an English record: applying even part of it would break the
        // comparison with a fresh French printer below.
        p.useFrench();
        Bytes b;
        b.le32(version).le32(1033);
        namePairs(b, kZbEnglishDateNames);
        EXPECT_EQ(readInto(p, b), kZBOSMalformed);
        ZBDatePrinter french;
        french.useFrench();
        EXPECT_TRUE(p == french);
    }
}

TEST(DatePrinterRecord, NothingIsReadFromAFailedStream)
{
    std::vector<unsigned char> bytes = recordOf(ZBDatePrinter());
    ZBInMemStream in(bytes.data(), static_cast<int>(bytes.size()));
    in.setError(kZBOSNoData);
    ZBDatePrinter p;
    p.useFrench();
    p.read(in);
    EXPECT_EQ(p.lcid, 1036);
    EXPECT_EQ(in.tell(), 0);
}

// ---------------------------------------------------------------------------
// Date parser
// ---------------------------------------------------------------------------

TEST(DateParserRecord, BytesOfVersion3)
{
    ZBDateParser parser;
    parser.dateSeparators[2] = L'.';
    Bytes expected;
    // Version 3 puts the four separators right behind the name set; versions 1 and 2 have two
    // extra bytes there, as the hand-built records below show.
    expected.le32(3).le32(0).le32(0).le16('/').le16('-').le16('.').le16(0).le32(2029);
    namePairs(expected, kZbEnglishDateNames);
    wide(expected, L"AM");
    wide(expected, L"PM");
    wide(expected, L":");
    EXPECT_EQ(recordOf(parser), expected.data);
}

TEST(DateParserRecord, RoundTrip)
{
    ZBDateParser a;
    a.fillFrenchNameTables();
    a.dateSeparators[2] = L'.';
    a.twoDigitYearMax = 2049;
    // A designator that fits neither name table shows that these texts are stored by themselves
    // and not derived from the name set.
    a.amDesignator = ZBStringW(L"vorm.");
    a.pmDesignator = ZBStringW();
    a.timeSeparators = ZBStringW(L":h");
    std::vector<unsigned char> bytes = recordOf(a);

    ZBDateParser b;
    b.allowMonthYear = 0;
    EXPECT_EQ(readInto(b, bytesOf(bytes)), kZBOSOk);
    EXPECT_TRUE(b.equals(a));
    EXPECT_EQ(b.allowMonthYear, 0);  // not stored
}

TEST(DateParserRecord, TheFourthSeparatorIsReadButKeptEmpty)
{
    Bytes b;
    // 0xAA and 0xBB are skipped. The fourth separator 'x' must be consumed to stay in step with
    // the record but is dropped, so the list still ends in zeros. The record takes
    // 4+4+4+1+1+8+4=26 bytes, and the trailing number reads back correctly only if exactly that
    // many were used.
    b.le32(1).le32(2).le32(0).u8(0xAA).u8(0xBB).le16(';').le16(0x1234).le16(' ').le16('x').le32(1999).le32(0x5E771E);
    ZBDateParser p;
    ZBInMemStream in(b.ptr(), b.size());
    p.read(in);
    EXPECT_EQ(in.getError(), kZBOSOk);
    EXPECT_EQ(p.dateSeparators[0], L';');
    EXPECT_EQ(p.dateSeparators[1], 0x1234);
    EXPECT_EQ(p.dateSeparators[2], L' ');
    EXPECT_EQ(p.dateSeparators[3], 0);
    EXPECT_EQ(p.dateSeparators[4], 0);
    // Version 1 ends after the year window.
    int32_t sentinel = 0;
    zbReadLE32(in, &sentinel);
    EXPECT_EQ(sentinel, 0x5E771E);
}

TEST(DateParserRecord, Version1ChangesOnlyItsFields)
{
    Bytes b;
    b.le32(1).le32(2).le32(1).u8(0).u8(0).le16('.').le16(0).le16(0).le16(0).le32(2039);
    ZBDateParser p;
    // Version 1 carries no texts, so these two must outlive the read. A stored zero separator, by
    // contrast, does replace the '-' in second place.
    p.amDesignator = ZBStringW(L"a");
    p.monthNames[4] = ZBStringW(L"Mai");
    EXPECT_EQ(readInto(p, b), kZBOSOk);
    EXPECT_EQ(p.dateOrder, 2);
    EXPECT_EQ(p.nameSet, 1);
    EXPECT_EQ(p.dateSeparators[0], L'.');
    EXPECT_EQ(p.dateSeparators[1], 0);
    EXPECT_EQ(p.twoDigitYearMax, 2039);
    EXPECT_EQ(zbText(p.amDesignator), L"a");
    EXPECT_EQ(zbText(p.monthNames[4]), L"Mai");
    EXPECT_EQ(zbText(p.timeSeparators), L":");
}

TEST(DateParserRecord, Version2SkipsItsSpareFields)
{
    ZBDateParser french;
    french.fillFrenchNameTables();
    Bytes b;
    b.le32(2).le32(1).le32(1).u8(0).u8(0).le16('/').le16('-').le16(0).le16(0).le32(2029);
    namePairs(b, kZbFrenchDateNames);
    // The spare texts sit where version 3 keeps its designators. They have to be read to reach the
    // end of the record but must not end up in amDesignator.
    wide(b, L"spare one");
    wide(b, L"spare two");
    b.le32(0x5E771E);

    ZBDateParser p;
    p.amDesignator = ZBStringW(L"vorm.");
    ZBInMemStream in(b.ptr(), b.size());
    p.read(in);
    EXPECT_EQ(in.getError(), kZBOSOk);
    int32_t sentinel = 0;
    zbReadLE32(in, &sentinel);
    EXPECT_EQ(sentinel, 0x5E771E);
    EXPECT_EQ(zbText(p.amDesignator), L"vorm.");
    // Puts back the one field changed on purpose, so that the comparison covers the rest.
    p.amDesignator = ZBStringW(L"AM");
    EXPECT_TRUE(p.equals(french));
}

TEST(DateParserRecord, UnknownVersionsChangeNothing)
{
    for (uint32_t version : {0u, 4u}) {
        SCOPED_TRACE(version);
        Bytes b;
        b.le32(version).le32(2).le32(1).le16('.').le16(0).le16(0).le16(0).le32(2039);
        ZBDateParser p;
        EXPECT_EQ(readInto(p, b), kZBOSMalformed);
        EXPECT_TRUE(p.equals(ZBDateParser()));
    }
    // A status already set is kept.
    Bytes b;
    // Reading this would give kZBOSMalformed for the unknown version. The earlier status wins
    // because the read does not start at all.
    b.le32(4);
    ZBInMemStream in(b.ptr(), b.size());
    ZBDateParser p;
    in.setError(kZBOSNoData);
    p.read(in);
    EXPECT_EQ(in.getError(), kZBOSNoData);
    EXPECT_EQ(in.tell(), 0);
}

TEST(DateParserRecord, TruncatedRecordLeavesZeros)
{
    Bytes b;
    // One byte of the four-byte name set is present. It must not count as the value 1: an
    // incomplete number becomes 0.
    b.le32(3).le32(2).u8(1);
    ZBDateParser p;
    EXPECT_NE(readInto(p, b), kZBOSOk);
    EXPECT_EQ(p.dateOrder, 2);
    EXPECT_EQ(p.nameSet, 0);
    EXPECT_EQ(p.dateSeparators[0], 0);
    EXPECT_EQ(p.twoDigitYearMax, 0);
    EXPECT_TRUE(p.monthNames[0].isEmpty());
    EXPECT_TRUE(p.timeSeparators.isEmpty());
    // Whatever was read, parsing stays well defined.
    uint32_t y, m, d, h, mi, s;
    // With empty names and no separators there is nothing to match against, so the parser has to
    // answer "not a date" instead of relying on filled tables.
    EXPECT_EQ(p.parseDateTime(L"12/31/2020 10:30", &y, &m, &d, &h, &mi, &s), kZbDateNotADate);
}

// ---------------------------------------------------------------------------
// Number-printer parameters
// ---------------------------------------------------------------------------

TEST(NumberPrinterParamsRecord, BytesAndRoundTrip)
{
    ZBNumberPrinterParams a;
    a.decimalSeparator = L',';
    // 0x1202E keeps 0x202E, and the reader returns that value without restoring the upper bits.
    a.thousandsSeparator = static_cast<wchar_t>(0x1202E);  // stored by its low 16 bits
    a.getDatePrinter(1033);
    a.getDatePrinter(1036)->useFrench();
    a.lcid = 1036;

    Bytes expected;
    // Version, two 16-bit separators and the number of printers, followed by complete date printer
    // records with their own versions. The LCID is not stored, so the reader ends up with 127
    // whatever either side had before.
    expected.le32(1).le16(',').le16(0x202E).le32(2);
    expected.raw(recordOf(*a.datePrinters.data[0]));
    expected.raw(recordOf(*a.datePrinters.data[1]));
    std::vector<unsigned char> bytes = recordOf(a);
    EXPECT_EQ(bytes, expected.data);

    ZBNumberPrinterParams b;
    b.lcid = 2057;
    b.getDatePrinter(2057);
    b.getDatePrinter(3082);
    b.getDatePrinter(4105);
    // Adding a printer does not set the index; finding an existing one does. The repeated lookup
    // therefore leaves 2, which is out of range once the two stored printers replace these three.
    EXPECT_EQ(b.lastUsed, -1);
    b.getDatePrinter(4105);
    EXPECT_EQ(b.lastUsed, 2);
    EXPECT_EQ(readInto(b, bytesOf(bytes)), kZBOSOk);
    EXPECT_EQ(b.lcid, 127);
    EXPECT_EQ(b.decimalSeparator, L',');
    EXPECT_EQ(b.thousandsSeparator, 0x202E);
    ASSERT_EQ(b.datePrinters.count, 2);
    EXPECT_TRUE(*b.datePrinters.data[0] == *a.datePrinters.data[0]);
    EXPECT_TRUE(*b.datePrinters.data[1] == *a.datePrinters.data[1]);
    // The last-used index outlived the printers it pointed at; lookups check
    // it before trusting it.
    EXPECT_EQ(b.lastUsed, 2);
    EXPECT_EQ(b.getDatePrinter(1036), b.datePrinters.data[1]);
    EXPECT_EQ(zbText(b.getDatePrinter(1036)->monthNames[0]), L"janvier");
    // 127 matches neither stored LCID and is answered with the first printer.
    EXPECT_EQ(b.getDatePrinter(127), b.datePrinters.data[0]);
}

TEST(NumberPrinterParamsRecord, NoBreakSpacesReadAsSpaces)
{
    // 0xFFA0 is the byte 0xA0 sign-extended to 16 bits. Both forms must turn into a plain space.
    for (uint32_t stored : {0x00A0u, 0xFFA0u}) {
        Bytes b;
        b.le32(1).le16('.').le16(stored).le32(0);
        ZBNumberPrinterParams p;
        EXPECT_EQ(readInto(p, b), kZBOSOk);
        EXPECT_EQ(p.thousandsSeparator, L' ');
    }
}

TEST(NumberPrinterParamsRecord, UnknownVersionChangesNothing)
{
    ZBNumberPrinterParams p;
    p.lcid = 1036;
    p.decimalSeparator = L',';
    ZBDatePrinter* kept = p.getDatePrinter(1036);
    Bytes b;
    b.le32(2).le16('.').le16(',').le32(0);
    EXPECT_EQ(readInto(p, b), kZBOSMalformed);
    EXPECT_EQ(p.lcid, 1036);
    EXPECT_EQ(p.decimalSeparator, L',');
    ASSERT_EQ(p.datePrinters.count, 1);
    // Comparing the pointer shows that the printer was left in place and not replaced by an equal
    // one.
    EXPECT_EQ(p.datePrinters.data[0], kept);
}

TEST(NumberPrinterParamsRecord, CountsWithoutPrinters)
{
    // The two large values are negative as signed numbers and mean no printers, as 0 does. The
    // read stays OK, the old printers are released, and the stream stands right behind the 12
    // header bytes.
    for (uint32_t count : {0u, 0xFFFFFFFFu, 0x80000000u}) {
        SCOPED_TRACE(count);
        ZBNumberPrinterParams p;
        p.getDatePrinter(1033);
        Bytes b;
        b.le32(1).le16('.').le16(',').le32(count).le32(0x5E771E);
        ZBInMemStream in(b.ptr(), b.size());
        p.read(in);
        EXPECT_EQ(in.getError(), kZBOSOk);
        EXPECT_EQ(p.datePrinters.count, 0);
        EXPECT_EQ(p.datePrinters.data, nullptr);
        int32_t sentinel = 0;
        zbReadLE32(in, &sentinel);
        EXPECT_EQ(sentinel, 0x5E771E);
    }
}

TEST(NumberPrinterParamsRecord, ImpossibleCountsAllocateNothing)
{
    std::vector<unsigned char> printer = recordOf(ZBDatePrinter());
    // A stream that can tell its length lets the count be checked against the bytes left; for the
    // others there is just the fixed maximum, and one above it is the smallest count refused. A
    // version 1 printer takes at least 180 bytes (8, plus 4 for each of 43 strings), so 20 would
    // need 3600.
    struct CountCase {
        int32_t count;
        int records;
        bool canTell;
    };
    const CountCase cases[] = {
        {0x7FFFFFFF, 1, true},
        {0x7FFFFFFF, 1, false},
        {20, 2, true},            // more than the bytes left can hold
        {kZbMaxRecordDatePrinters + 1, 1, false},
    };
    for (CountCase const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << (c.canTell ? " telling" : " not telling"));
        Bytes b;
        b.le32(1).le16('.').le16(',').le32(static_cast<uint32_t>(c.count));
        for (int i = 0; i < c.records; ++i)
            b.raw(printer);
        ZBNumberPrinterParams p;
        p.getDatePrinter(1033);
        ZBOSError status;
        if (c.canTell) {
            status = readInto(p, b);
        } else {
            TrickleInStream in(b.data);
            p.read(in);
            status = in.getError();
        }
        EXPECT_EQ(status, kZBOSMalformed);
        EXPECT_EQ(p.datePrinters.count, 0);
        EXPECT_EQ(p.datePrinters.data, nullptr);
        // The refused record has already cost the object its old printers, but it must remain
        // usable and create new ones on request.
        EXPECT_NE(p.getDatePrinter(1033), nullptr);
    }
}

TEST(NumberPrinterParamsRecord, ReadingStopsWhenTheStreamFails)
{
    // Three printers announced on a stream that cannot tell, one and a half
    // delivered: the whole one and the cut one are kept, nothing more.
    ZBDatePrinter french;
    french.useFrench();
    std::vector<unsigned char> first = recordOf(french);
    std::vector<unsigned char> second = recordOf(ZBDatePrinter());
    Bytes b;
    b.le32(1).le16('.').le16(',').le32(3).raw(first);
    // 60 bytes reach past the version and LCID into the names, so the cut printer still has its
    // LCID of 1033. The third is not started once the stream has failed.
    b.data.insert(b.data.end(), second.begin(), second.begin() + 60);
    TrickleInStream in(b.data, 7);
    ZBNumberPrinterParams p;
    p.read(in);
    EXPECT_NE(in.getError(), kZBOSOk);
    ASSERT_EQ(p.datePrinters.count, 2);
    EXPECT_TRUE(*p.datePrinters.data[0] == french);
    EXPECT_EQ(p.datePrinters.data[1]->lcid, 1033);
    for (int i = 0; i < p.datePrinters.count; ++i)
        EXPECT_NE(p.datePrinters.data[i], nullptr);
}

TEST(NumberPrinterParamsRecord, NoMemoryForTheArrayIsReported)
{
    Bytes b;
    b.le32(1).le16('.').le16(',').le32(1).raw(recordOf(ZBDatePrinter()));
    ZBNumberPrinterParams p;
    ZBInMemStream in(b.ptr(), b.size());
    {
        // The count and the bytes are valid, so the allocation is the one thing that fails. The
        // inner scope ends the failure before the checks run.
        ZBAllocFailure noMemory;
        p.read(in);
    }
    EXPECT_EQ(in.getError(), kZBOSNoMemory);
    EXPECT_EQ(p.datePrinters.count, 0);
}

TEST(NumberPrinterParamsRecord, NothingIsReadFromAFailedStream)
{
    Bytes b;
    // The separators are swapped against the defaults and the count is 0, so reading this record
    // would change the decimal separator and drop the printer added below.
    b.le32(1).le16(',').le16('.').le32(0);
    ZBInMemStream in(b.ptr(), b.size());
    in.setError(kZBOSNoData);
    ZBNumberPrinterParams p;
    p.lcid = 1036;
    p.getDatePrinter(1033);
    p.read(in);
    EXPECT_EQ(p.lcid, 1036);
    EXPECT_EQ(p.decimalSeparator, L'.');
    EXPECT_EQ(p.datePrinters.count, 1);
}
