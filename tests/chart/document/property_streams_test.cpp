/*
 * Checks the binary records for number formats and colours that the typed streams FCSPOutStream
 * and FCSPInStream write to and read from another stream. The helpers build printers, turn them
 * into bytes and lay out records by hand, so the tests can compare against fixed bytes, against a
 * round trip or against stored values that a printer would not produce. Reads start from printers
 * filled with odd values, which shows both fields the reader forgot and fields it touched on a
 * failed read. Other tests cover cut input, errors already set on a stream, output that runs out
 * of room, records mixed with plain fields, and failed allocation.
 */
#include "chart/document/property_streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/number_printer.h"
#include "chart/styles/style_fields.h"
#include "io/memory_streams.h"
#include "io/string_records.h"
#include "support/alloc_failure.h"
#include "support/stream_fixtures.h"
#include "support/string_probe.h"

namespace {

typedef std::vector<unsigned char> ByteVec;

ByteVec bytesOf(ZBOutMemStream const& out)
{
    // Copies the bytes, so the result stays valid after the memory stream is gone; writePrinter
    // relies on this because its stream is a local.
    return ByteVec(out.data, out.data + out.size);
}

// A failed write is recorded with EXPECT_TRUE and does not stop the test, so the caller still gets
// whatever bytes reached the memory stream.
ByteVec writePrinter(ZBNumberPrinter const& printer)
{
    ZBOutMemStream memory;
    FCSPOutStream out(&memory);
    EXPECT_TRUE(out.writeNumberPrinter(printer));
    return bytesOf(memory);
}

// A UTF-8 string record.
Bytes& utf8(Bytes& b, std::string const& text)
{
    // The length counts UTF-8 bytes, not characters: the single character U+202F is passed as
    // three bytes and gets the length 3.
    return b.le32(static_cast<uint32_t>(text.size())).text(text);
}

// The number format record of the fields given, in stream order.
Bytes printerRecord(uint32_t kind, uint32_t decimals, int grouping, std::string const& prefix,
                    std::string const& suffix, std::string const& date, std::string const& time, uint32_t lcid,
                    std::string const& decimal, std::string const& thousands)
{
    Bytes b;
    // Grouping is an int rather than a bool so that a test can store a byte such as 0x80, which
    // must also read as true.
    b.le32(kind).le32(decimals).u8(grouping);
    // The record has no flag for showing the prefix or the suffix. An empty string stands for one
    // that is not shown, so the reader has to derive both flags from the strings.
    utf8(b, prefix);
    utf8(b, suffix);
    utf8(b, date);
    utf8(b, time);
    b.le32(lcid);
    utf8(b, decimal);
    utf8(b, thousands);
    return b;
}

// A printer unlike the constructor's in every field.
void setOddPrinter(ZBNumberPrinter& p)
{
    p.kind = kZbPrintScientific;
    p.decimals = 7;
    p.useGrouping = false;
    p.showPrefix = true;
    p.prefix = ZBStringW(L"pre");
    p.showSuffix = true;
    p.suffix = ZBStringW(L"suf");
    p.datePattern = ZBStringW(L"d");
    p.timePattern = ZBStringW(L"t");
    p.lcid = 99;
    p.decimalSeparator = L'x';
    p.thousandsSeparator = L'y';
}

// The separators are compared on their own as well, so the check covers them whatever operator==
// takes into account, and a mismatch prints the two values.
void expectSamePrinter(ZBNumberPrinter const& a, ZBNumberPrinter const& b)
{
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.decimalSeparator, b.decimalSeparator);
    EXPECT_EQ(a.thousandsSeparator, b.thousandsSeparator);
}

} // namespace

TEST(PropertyStreams, NumberPrinterRecordBytes)
{
    // Kind 2, 2 decimals, grouping, prefix "$", the constructor's patterns,
    // LCID 1033, decimal separator 0 (the parameters'), thousands U+00A0.
    // The bytes were made by Python's struct from the record's table.
    ZBNumberPrinter printer;
    printer.kind = kZbPrintFixed;
    printer.decimals = 2;
    printer.useGrouping = true;
    printer.showPrefix = true;
    printer.prefix = ZBStringW(L"$");
    printer.lcid = 1033;
    printer.decimalSeparator = 0;
    printer.thousandsSeparator = 0x00A0;
    // By offset: kind at 0, decimals at 4, grouping at 8, prefix length at 9 and "$" at 13, the
    // empty suffix's length at 14, the date pattern at 18 (length 10), the time pattern at 32
    // (length 8), LCID 0x0409 at 44, the empty decimal separator at 48, and the thousands
    // separator at 52 with length 2 and bytes C2 A0. That makes 58 bytes. Fixed bytes catch a
    // layout change made alike in writer and reader, which a round trip would miss.
    const ByteVec expected = {
        0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x24, 0x00,
        0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x4D, 0x4D, 0x2F, 0x64, 0x64, 0x2F, 0x79, 0x79,
        0x79, 0x79, 0x08, 0x00, 0x00, 0x00, 0x48, 0x48, 0x3A, 0x6D, 0x6D, 0x3A, 0x73, 0x73, 0x09,
        0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0xC2, 0xA0};
    ByteVec bytes = writePrinter(printer);
    EXPECT_EQ(bytes, expected);

    ZBInMemStream memory(bytes.data(), static_cast<int>(bytes.size()));
    FCSPInStream in(&memory);
    ZBNumberPrinter back;
    // Starting from odd values makes a field that the reader leaves out show up, since a fresh
    // printer might already hold the expected value.
    setOddPrinter(back);
    EXPECT_TRUE(in.readNumberPrinter(back));
    EXPECT_EQ(memory.tell(), 58);
    EXPECT_EQ(back.kind, kZbPrintFixed);
    EXPECT_EQ(back.decimals, 2);
    EXPECT_TRUE(back.useGrouping);
    EXPECT_TRUE(back.showPrefix);
    EXPECT_EQ(zbText(back.prefix), L"$");
    EXPECT_FALSE(back.showSuffix);
    EXPECT_EQ(zbText(back.suffix), L"");
    EXPECT_EQ(zbText(back.datePattern), L"MM/dd/yyyy");
    EXPECT_EQ(zbText(back.timePattern), L"HH:mm:ss");
    EXPECT_EQ(back.lcid, 1033);
    // A separator of 0 is stored as an empty string, and an empty string reads back as 0.
    EXPECT_EQ(back.decimalSeparator, 0);
    // The no-break space is written as it is but read back as a plain space, so this record does
    // not survive a second write byte for byte: the separator shrinks from C2 A0 to 20 and the
    // record from 58 bytes to 57.
    EXPECT_EQ(back.thousandsSeparator, L' ');
}

TEST(PropertyStreams, NumberPrinterRoundTrips)
{
    // Each case changes a printer with the constructor's settings and tells
    // what reads back.
    struct Case {
        const char* name;
        void (*change)(ZBNumberPrinter&);
        // Applied to a second printer fresh from the constructor, not to the changed one. An empty
        // function therefore says that the change is lost and the constructor's settings come
        // back.
        void (*expect)(ZBNumberPrinter&);
    };
    const Case cases[] = {
        {"kind none is general", [](ZBNumberPrinter& p) { p.kind = kZbPrintNone; },
         [](ZBNumberPrinter& p) { p.kind = kZbPrintGeneral; }},
        {"unknown kind is general", [](ZBNumberPrinter& p) { p.kind = 7; },
         [](ZBNumberPrinter& p) { p.kind = kZbPrintGeneral; }},
        {"negative kind is general", [](ZBNumberPrinter& p) { p.kind = -3; },
         [](ZBNumberPrinter& p) { p.kind = kZbPrintGeneral; }},
        {"date kind kept", [](ZBNumberPrinter& p) { p.kind = kZbPrintDate; },
         [](ZBNumberPrinter& p) { p.kind = kZbPrintDate; }},
        {"scientific kind kept", [](ZBNumberPrinter& p) { p.kind = kZbPrintScientific; },
         [](ZBNumberPrinter& p) { p.kind = kZbPrintScientific; }},
        {"shown empty prefix is not shown", [](ZBNumberPrinter& p) { p.showPrefix = true; },
         [](ZBNumberPrinter&) {}},
        {"hidden prefix is dropped", [](ZBNumberPrinter& p) { p.prefix = ZBStringW(L"EUR "); },
         [](ZBNumberPrinter&) {}},
        {"shown suffix and prefix",
         [](ZBNumberPrinter& p) {
             p.showPrefix = p.showSuffix = true;
             // Text outside ASCII makes byte and character counts differ: the prefix is one
             // character in three bytes, the suffix three characters in four bytes.
             p.prefix = ZBStringW(L"\u20AC");
             p.suffix = ZBStringW(L" k\u00E9");
         },
         [](ZBNumberPrinter& p) {
             p.showPrefix = p.showSuffix = true;
             p.prefix = ZBStringW(L"\u20AC");
             p.suffix = ZBStringW(L" k\u00E9");
         }},
        {"hidden suffix is dropped", [](ZBNumberPrinter& p) { p.suffix = ZBStringW(L"%"); },
         [](ZBNumberPrinter&) {}},
        {"negative decimals and LCID",
         [](ZBNumberPrinter& p) {
             // Both fields are stored as 32 bits, so -1 is written as FF FF FF FF and has to come
             // back signed, with no clamping.
             p.decimals = -1;
             p.lcid = -2;
             p.useGrouping = false;
         },
         [](ZBNumberPrinter& p) {
             p.decimals = -1;
             p.lcid = -2;
             p.useGrouping = false;
         }},
        {"thousands no-break space becomes a space", [](ZBNumberPrinter& p) { p.thousandsSeparator = 0x00A0; },
         [](ZBNumberPrinter& p) { p.thousandsSeparator = L' '; }},
        {"decimal no-break space stays", [](ZBNumberPrinter& p) { p.decimalSeparator = 0x00A0; },
         [](ZBNumberPrinter& p) { p.decimalSeparator = 0x00A0; }},
        {"separators 0 stay 0",
         [](ZBNumberPrinter& p) { p.decimalSeparator = p.thousandsSeparator = 0; },
         [](ZBNumberPrinter& p) { p.decimalSeparator = p.thousandsSeparator = 0; }},
        {"separators outside the BMP",
         [](ZBNumberPrinter& p) {
             // This value needs a wchar_t wider than 16 bits. It takes four bytes in UTF-8, while
             // U+2009 takes three and, unlike U+00A0, is not turned into a plain space.
             p.decimalSeparator = 0x1F600;
             p.thousandsSeparator = 0x2009;
         },
         [](ZBNumberPrinter& p) {
             p.decimalSeparator = 0x1F600;
             p.thousandsSeparator = 0x2009;
         }},
        {"patterns", [](ZBNumberPrinter& p) {
             p.datePattern = ZBStringW(L"yyyy-MM-dd");
             // An empty pattern must stay empty and not fall back to the constructor's pattern.
             p.timePattern = ZBStringW();
         },
         [](ZBNumberPrinter& p) {
             p.datePattern = ZBStringW(L"yyyy-MM-dd");
             p.timePattern = ZBStringW();
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ZBNumberPrinter printer, expected, back;
        c.change(printer);
        c.expect(expected);
        setOddPrinter(back);
        ByteVec bytes = writePrinter(printer);
        ZBInMemStream memory(bytes.data(), static_cast<int>(bytes.size()));
        FCSPInStream in(&memory);
        EXPECT_TRUE(in.readNumberPrinter(back));
        // The reader must stop exactly at the end of the record, because other fields can follow
        // it in the same stream.
        EXPECT_EQ(memory.tell(), static_cast<int>(bytes.size()));
        expectSamePrinter(back, expected);
        // What was read writes the same record again.
        EXPECT_EQ(writePrinter(back), writePrinter(expected));
    }
}

TEST(PropertyStreams, NumberPrinterReadsStoredValues)
{
    struct Case {
        const char* name;
        // Built by hand instead of by the writer, to reach stored forms such as a separator of two
        // characters, which a printer's single wchar_t field cannot hold.
        Bytes record;
        int32_t kind;
        bool grouping;
        std::wstring prefix;
        wchar_t decimal;
        wchar_t thousands;
    };
    // Kinds outside the known range, 0 included, read as 1. A separator string gives only its
    // first character, so "ab" reads as 'a', and an empty one gives 0.
    const Case cases[] = {
        {"kind above the range", printerRecord(0x80000002u, 2, 1, "", "", "", "", 0, ".", ","), 1, true, L"",
         L'.', L','},
        {"kind 0", printerRecord(0, 2, 0, "", "", "", "", 0, ".", ","), 1, false, L"", L'.', L','},
        {"kind 5, grouping byte 0x80", printerRecord(5, 2, 0x80, "", "", "", "", 0, ".", ","), 5, true, L"",
         L'.', L','},
        {"separators take their first character", printerRecord(2, 2, 1, "", "", "", "", 0, "ab", " \xC2\xA0"),
         2, true, L"", L'a', L' '},
        {"invalid UTF-8 becomes '?'", printerRecord(2, 2, 1, "\xFF", "", "", "", 0, "\xFF", ""), 2, true, L"?",
         L'?', 0},
        {"three-byte separator", printerRecord(2, 2, 1, "", "", "", "", 0, "\xE2\x80\xAF", "'"), 2, true, L"",
         0x202F, L'\''},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ZBInMemStream memory(c.record.ptr(), c.record.size());
        FCSPInStream in(&memory);
        ZBNumberPrinter printer;
        EXPECT_TRUE(in.readNumberPrinter(printer));
        EXPECT_EQ(printer.kind, c.kind);
        EXPECT_EQ(printer.useGrouping, c.grouping);
        EXPECT_EQ(zbText(printer.prefix), c.prefix);
        // The flag follows from the stored string alone: it is set exactly when the prefix is not
        // empty.
        EXPECT_EQ(printer.showPrefix, !c.prefix.empty());
        EXPECT_EQ(printer.decimalSeparator, c.decimal);
        EXPECT_EQ(printer.thousandsSeparator, c.thousands);
    }
}

TEST(PropertyStreams, CutNumberPrinterRecordChangesNothing)
{
    ZBNumberPrinter printer;
    printer.showSuffix = true;
    printer.suffix = ZBStringW(L"kg");
    ByteVec bytes = writePrinter(printer);
    // Tries each length short of the full record. With a cut of 10, the prefix length at offset 9
    // has one of its four bytes. With a cut of 18, the suffix length says 2 but only the "k" at
    // offset 17 is left.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        ZBInMemStream memory(bytes.data(), static_cast<int>(cut));
        FCSPInStream in(&memory);
        ZBNumberPrinter back, untouched;
        setOddPrinter(back);
        setOddPrinter(untouched);
        // For the printer to stay unchanged at each cut, the reader may assign its fields only
        // after the whole record has been read.
        EXPECT_FALSE(in.readNumberPrinter(back));
        // Running dry, or a string longer than what is left.
        EXPECT_TRUE(in.getError() == kZBOSNoData || in.getError() == kZBOSMalformed) << in.getError();
        expectSamePrinter(back, untouched);
    }
}

TEST(PropertyStreams, StreamAlreadyInErrorReadsNoPrinter)
{
    // The bytes of a good record are there, but an earlier record failed:
    // the result says so and the printer keeps its settings.
    ByteVec bytes = writePrinter(ZBNumberPrinter());
    ZBInMemStream memory(bytes.data(), static_cast<int>(bytes.size()));
    // Set on the stream behind before the typed stream is made, so the typed reader has to take
    // notice of an error it did not cause.
    memory.setError(kZBOSMalformed);
    FCSPInStream in(&memory);
    ZBNumberPrinter back, untouched;
    setOddPrinter(back);
    setOddPrinter(untouched);
    EXPECT_FALSE(in.readNumberPrinter(back));
    // The first error is kept and not replaced by one from the refused read.
    EXPECT_EQ(memory.getError(), kZBOSMalformed);
    expectSamePrinter(back, untouched);
}

TEST(PropertyStreams, WriteFailuresOfTheStreamBehindAreReported)
{
    // The typed output stream keeps no status of its own; a refusal of the
    // stream behind must still make the record's write fail. Every limit
    // short of the whole record fails it.
    ZBNumberPrinter printer;
    ByteVec whole = writePrinter(printer);
    for (size_t limit = 0; limit < whole.size(); ++limit) {
        SCOPED_TRACE(limit);
        CollectingOutStream target(static_cast<long long>(limit));
        FCSPOutStream out(&target);
        EXPECT_FALSE(out.writeNumberPrinter(printer));
    }
    // A limit of exactly the record's size must succeed, which shows that the failures above come
    // from the missing bytes and not from the target itself.
    CollectingOutStream roomy(static_cast<long long>(whole.size()));
    FCSPOutStream out(&roomy);
    EXPECT_TRUE(out.writeNumberPrinter(printer));
    EXPECT_EQ(roomy.bytes, whole);

    // A colour takes four bytes, so room for three is one short.
    CollectingOutStream full(3);
    FCSPOutStream colorOut(&full);
    EXPECT_FALSE(colorOut.writeColor(FCColor(1, 2, 3, 4)));

    // A status set on the typed stream itself fails the write too.
    ZBOutMemStream memory;
    FCSPOutStream flagged(&memory);
    flagged.setError(-5);
    EXPECT_FALSE(flagged.writeNumberPrinter(printer));
    // The record still reaches the stream behind in full although the call returns false, so a
    // false result does not mean that nothing was written.
    EXPECT_EQ(memory.size, static_cast<int>(whole.size()));
}

TEST(PropertyStreams, ColorRecord)
{
    ZBOutMemStream memory;
    FCSPOutStream out(&memory);
    EXPECT_TRUE(out.writeColor(FCColor(0x11, 0x22, 0x33, 0x44)));
    EXPECT_TRUE(out.writeColor(FCColor(0xFF, 0x00, 0x80, 0x00)));
    // Each colour is stored as the constructor's third, second, first and fourth arguments: (0x11,
    // 0x22, 0x33, 0x44) becomes 33 22 11 44. The second colour's final 0 shows that a zero fourth
    // component is kept.
    EXPECT_EQ(bytesOf(memory), (ByteVec{0x33, 0x22, 0x11, 0x44, 0x80, 0x00, 0xFF, 0x00}));

    ZBInMemStream source(memory.data, memory.size);
    FCSPInStream in(&source);
    FCColor first, second, third(9, 9, 9, 9);
    EXPECT_TRUE(in.readColor(&first));
    EXPECT_EQ(first, FCColor(0x11, 0x22, 0x33, 0x44));
    EXPECT_TRUE(in.readColor(&second));
    EXPECT_EQ(second, FCColor(0xFF, 0x00, 0x80, 0x00));
    // At the end: false, the colour untouched.
    EXPECT_FALSE(in.readColor(&third));
    EXPECT_EQ(third, FCColor(9, 9, 9, 9));
    EXPECT_EQ(source.getError(), kZBOSNoData);
}

TEST(PropertyStreams, RecordsMixWithPlainFields)
{
    // The settings text form interleaves these records with plain fields
    // written through the same stream; everything passes through unchanged
    // and in order, also into a stream that delivers a byte at a time.
    ZBOutMemStream memory;
    FCSPOutStream out(&memory);
    ZBNumberPrinter printer;
    printer.kind = kZbPrintPercent;
    printer.decimals = 1;
    EXPECT_TRUE(zbWriteLE32(out, 0x01020304));
    EXPECT_TRUE(out.writeColor(FCColor(1, 2, 3, 4)));
    EXPECT_TRUE(out.writeNumberPrinter(printer));
    EXPECT_TRUE(zbWriteStringUTF8(out, ZBStringW(L"end")));
    // The count runs over plain fields and records alike, since both go through the same typed
    // stream.
    EXPECT_EQ(out.getSentBytes(), memory.size);

    TrickleInStream source(bytesOf(memory));
    FCSPInStream in(&source);
    int32_t word = 0;
    FCColor color;
    ZBNumberPrinter back;
    // Nothing in the stream tells one field from the next, so the reads must follow the order of
    // the writes exactly.
    EXPECT_TRUE(zbReadLE32(in, &word));
    EXPECT_EQ(word, 0x01020304);
    EXPECT_TRUE(in.readColor(&color));
    EXPECT_EQ(color, FCColor(1, 2, 3, 4));
    EXPECT_TRUE(in.readNumberPrinter(back));
    EXPECT_EQ(back.kind, kZbPrintPercent);
    EXPECT_EQ(back.decimals, 1);
    EXPECT_EQ(zbText(zbReadStringUTF8(in)), L"end");
    EXPECT_TRUE(in.isOK());
    // Equal totals on both sides show that the reads together took exactly the bytes that were
    // written.
    EXPECT_EQ(in.getSentBytes(), memory.size);
}

TEST(PropertyStreams, HeapStreamsComeFromTheHooks)
{
    ZBInMemStream source;
    ZBOutMemStream target;
    {
        // Allocation fails only while this object lives; the inner block ends that before the
        // allocations below, which must succeed.
        ZBAllocFailure failure;
        // A failed allocation gives a null pointer instead of an exception, so code that creates
        // these streams with new has to check the result.
        EXPECT_EQ(new FCSPInStream(&source), nullptr);
        EXPECT_EQ(new FCSPOutStream(&target), nullptr);
    }
    ZBInStreamBase* in = new FCSPInStream(&source);
    ZBOutStreamBase* out = new FCSPOutStream(&target);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    // Deleting through the base pointers requires virtual destructors in the bases. The wrapped
    // streams are locals of this test, so a typed stream must not delete the stream it was given.
    delete in;
    delete out;
}
