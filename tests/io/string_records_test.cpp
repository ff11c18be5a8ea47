/*
 * Pins down the byte layout of the length-prefixed string records and what their readers do with
 * damaged input. Tests build a record by hand with Bytes or through a writer, run the reader over
 * it, then compare the text, the stream's error and often its position, because an empty text
 * alone does not tell success from failure. ZBInMemStream plays the source that knows how many
 * bytes are left and TrickleInStream the one that does not, so a payload cut short gives
 * kZBOSMalformed from the first and kZBOSNoData from the second. Where an allocation hook is
 * replaced, a HookGuard is created first.
 */
#include "io/string_records.h"

#include "base/tarray.h"
#include "base/zbx.h"
#include "io/memory_streams.h"
#include "support/hook_guard.h"
#include "support/stream_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> bytesOf(const ZBOutMemStream& out)
{
    return std::vector<unsigned char>(out.data, out.data + out.size);
}

// Takes the length from the string, not from a terminating zero, so that the text a, 0, b is
// compared with all three of its characters.
std::wstring wideOf(const ZBStringW& s)
{
    return std::wstring(s.getChars(), static_cast<size_t>(s.getLength()));
}

std::string narrowOf(const ZBStringA& s)
{
    return std::string(s.getChars(), static_cast<size_t>(s.getLength()));
}

// Appends by count for the same reason: a zero inside the text must reach the writer. The size is
// narrowed to int, so the text has to stay within that range.
ZBStringW wideText(const std::wstring& s)
{
    ZBStringW text;
    text.append(s.data(), static_cast<int>(s.size()));
    return text;
}

ZBStringA narrowText(const std::string& s)
{
    ZBStringA text;
    text.append(s.data(), static_cast<int>(s.size()));
    return text;
}

// An emptied array has a null data pointer, so L"" stands in for it with a count of 0. The array
// holds no terminating zero, which makes count the only usable length.
std::wstring charsOf(const ZBTArray<wchar_t>& chars)
{
    return std::wstring(chars.data ? chars.data : L"", static_cast<size_t>(chars.count));
}

} // namespace

// ---------------------------------------------------------------------------
// Wide records
// ---------------------------------------------------------------------------

TEST(WideRecord, KnownBytes)
{
    // The layout is a 32-bit little-endian count, a marker byte of 1 and two bytes per character.
    // "AB" is 02 00 00 00, 01, 41 00, 42 00, nine bytes in all. An empty text is the count alone,
    // without a marker.
    struct Case {
        std::wstring text;
        Bytes bytes;
    } cases[] = {
        {L"", Bytes().le32(0)},
        {L"AB", Bytes().le32(2).u8(1).le16('A').le16('B')},
        {std::wstring(1, wchar_t(0x1F600)), Bytes().le32(1).u8(1).le16(0xF600)}, // low 16 bits only
        {std::wstring(L"a\0b", 3), Bytes().le32(3).u8(1).le16('a').le16(0).le16('b')},
    };
    for (const Case& c : cases) {
        ZBOutMemStream out;
        ASSERT_TRUE(zbWriteStringW(out, wideText(c.text)));
        EXPECT_EQ(bytesOf(out), c.bytes.data);
        ZBInMemStream in(out.data, out.size);
        ZBStringW back = zbReadStringW(in);
        // The character 0x1F600 does not survive the round trip, since two bytes hold no more than
        // 0xF600. The expected text is changed to match; the other cases come back as written.
        std::wstring expected = c.text;
        if (!expected.empty() && expected[0] == wchar_t(0x1F600))
            expected[0] = 0xF600;
        EXPECT_EQ(wideOf(back), expected);
        EXPECT_EQ(in.tell(), out.size); // exactly the record
        EXPECT_TRUE(in.isOK());
    }
}

TEST(WideRecord, Utf8Payload)
{
    Bytes record;
    // With marker 0 the payload is UTF-8 and the count means bytes, not characters: three bytes,
    // C3 A9 21, give two characters.
    record.le32(3).u8(0).u8(0xC3).u8(0xA9).u8(0x21);
    ZBInMemStream in(record.ptr(), record.size());
    EXPECT_EQ(wideOf(zbReadStringW(in)), std::wstring(L"\xE9!"));
    EXPECT_TRUE(in.isOK());

    Bytes invalid;
    // Each invalid byte turns into one question mark, both 0xFF and the continuation byte 0x80
    // that follows no lead byte, so four bytes still give four characters.
    invalid.le32(4).u8(0).u8('a').u8(0xFF).u8('b').u8(0x80);
    ZBInMemStream in2(invalid.ptr(), invalid.size());
    EXPECT_EQ(wideOf(zbReadStringW(in2)), L"a?b?");

    Bytes zero;
    zero.le32(4).u8(0).text(std::string("ab\0c", 4)); // ends at the first zero
    ZBInMemStream in3(zero.ptr(), zero.size());
    EXPECT_EQ(wideOf(zbReadStringW(in3)), L"ab");
    // The text ends at the zero, yet the whole payload is consumed: 4 + 1 + 4 = 9 bytes. A reader
    // that stopped at the zero would leave the c to be taken for the start of the next record.
    EXPECT_EQ(in3.tell(), zero.size());

    Bytes cut;
    cut.le32(3).u8(0).text("ab");
    TrickleInStream trickle(cut.data);
    EXPECT_EQ(wideOf(zbReadStringW(trickle)), L"");
    EXPECT_EQ(trickle.getError(), kZBOSNoData); // a short payload is no empty text
}

TEST(WideRecord, AnyNonZeroMarkerMeansUnits)
{
    Bytes record;
    record.le32(2).u8(7).le16(0x41).le16(0xD83D);
    ZBInMemStream in(record.ptr(), record.size());
    EXPECT_EQ(wideOf(zbReadStringW(in)), std::wstring(L"A\xD83D")); // surrogates stay single units
}

TEST(WideRecord, CountLimits)
{
    struct Case {
        uint32_t count;
        int available; // bytes after the count
    } cases[] = {
        {10000000, 100},       // above the limit
        {0x80000000u, 100},    // negative
        {30, 16},              // beyond the stream
    };
    for (const Case& c : cases) {
        Bytes record;
        // The marker is one of the available bytes, so the filler is one shorter. In the last case
        // 30 characters are announced and 16 bytes remain after the count, which is too few even
        // at one byte per character.
        record.le32(c.count).u8(1).fill(static_cast<size_t>(c.available - 1), 'x');
        ZBInMemStream in(record.ptr(), record.size());
        EXPECT_EQ(zbReadStringW(in).getLength(), 0) << c.count;
        EXPECT_EQ(in.getError(), kZBOSMalformed) << c.count;
        EXPECT_EQ(in.tell(), 4) << c.count; // the marker was not read
    }
    // The largest count is fine when the stream holds it.
    const int most = kZbMaxStringWCount;
    Bytes big;
    // Marker 0 makes this one byte per character, so the record is the limit plus 5 bytes long.
    big.le32(most).u8(0).fill(static_cast<size_t>(most), 'a');
    ZBInMemStream in(big.ptr(), big.size());
    EXPECT_EQ(zbReadStringW(in).getLength(), most);
    EXPECT_TRUE(in.isOK());
}

TEST(WideRecord, AShortPayloadIsNoText)
{
    // A payload that ends early gives the empty string: a stream that knows
    // its length calls the record malformed, one that cannot tell says that
    // the bytes did not arrive. Masked records read the same way.
    struct Case {
        // These counts do not exceed the bytes left after them, unlike the last case of
        // CountLimits: 3 against 5 or 6, and 600 against 1101. What falls short is the payload at
        // two bytes per character, 6 bytes needed where 4 or 5 are present and 1200 where 1100
        // are.
        Bytes record;
        bool masked;
    } const cases[] = {
        {Bytes().le32(3).u8(1).le16('x').le16('y'), false},
        {Bytes().le32(3).u8(1).le16('x').le16('y').u8('z'), false},
        {Bytes().le32(600).u8(1).fill(1100, 'u'), false},
        {Bytes().le32(3).u8(1).le16('x').le16('y'), true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.record.data.size());
        ZBInMemStream knows(c.record.ptr(), c.record.size());
        EXPECT_EQ(wideOf(c.masked ? zbReadStringWMasked(knows) : zbReadStringW(knows)), L"");
        EXPECT_EQ(knows.getError(), kZBOSMalformed);
        TrickleInStream cannotTell(c.record.data);
        EXPECT_EQ(wideOf(c.masked ? zbReadStringWMasked(cannotTell) : zbReadStringW(cannotTell)), L"");
        EXPECT_EQ(cannotTell.getError(), kZBOSNoData);
    }
}

namespace {

// Largest size requested through the two hooks below. It sits at namespace scope because the hooks
// receive nothing but a block and a size, and it must be set to 0 before each measurement.
size_t g_largestBlock = 0;

// Notes the size before asking for the block, so a request that fails counts too. It takes blocks
// from the C heap as recordingRealloc does, so a block from here can be grown there.
void* recordingMalloc(size_t size)
{
    g_largestBlock = size > g_largestBlock ? size : g_largestBlock;
    return malloc(size);
}

void* recordingRealloc(void* block, size_t size)
{
    g_largestBlock = size > g_largestBlock ? size : g_largestBlock;
    return realloc(block, size);
}

} // namespace

TEST(WideRecord, LargeCountFromAStreamThatCannotTell)
{
    // Five bytes announcing ten million characters take storage only as
    // bytes arrive: no block near the 40 MB the count would need.
    Bytes record;
    record.le32(kZbMaxStringWCount).u8(1);
    TrickleInStream source(record.data);
    g_largestBlock = 0;
    {
        HookGuard guard;
        // Both hooks are replaced because a buffer can grow through either one; watching malloc
        // alone would miss a large realloc.
        zbx_malloc_hook = recordingMalloc;
        zbx_realloc_hook = recordingRealloc;
        EXPECT_EQ(zbReadStringW(source).getLength(), 0);
    }
    EXPECT_EQ(source.getError(), kZBOSNoData);
    // The bound is 2,097,152 bytes, about a twentieth of what the announced count would take, so
    // storage reserved from the count alone fails here.
    EXPECT_LE(g_largestBlock, size_t(2) << 20);

    // The same count whose bytes all arrive, a few thousand per read, gives
    // the whole text.
    Bytes whole;
    // All units but the last are 0x6161, made of two filler bytes. The different last unit reveals
    // a text that lost its end or slipped by one byte.
    whole.le32(kZbMaxStringWCount).u8(1).fill(size_t(2) * kZbMaxStringWCount - 2, 0x61).le16(0x20AC);
    // The step of 4093 is odd, so a read can end between the two bytes of a unit, and the reader
    // then has to join the halves.
    TrickleInStream all(whole.data, 4093);
    ZBStringW text = zbReadStringW(all);
    ASSERT_EQ(text.getLength(), kZbMaxStringWCount);
    EXPECT_EQ(text.getChars()[0], wchar_t(0x6161));
    EXPECT_EQ(text.getChars()[kZbMaxStringWCount - 1], wchar_t(0x20AC));
    EXPECT_TRUE(all.isOK());
}

TEST(WideRecord, FailedStreamsAndMemory)
{
    Bytes record;
    record.le32(2).u8(1).le16('h').le16('i');
    ZBInMemStream failed(record.ptr(), record.size());
    // The record is complete, so the error set beforehand is the sole reason for the empty text.
    // The count is still consumed, as the position of 4 shows.
    failed.setError(kZBOSNoData);
    EXPECT_EQ(zbReadStringW(failed).getLength(), 0);
    EXPECT_EQ(failed.tell(), 4); // nothing after the count

    ZBInMemStream starved(record.ptr(), record.size());
    {
        // The guard covers just the read, while the stream lives outside the block so that its
        // error can be checked afterwards. All the bytes are present, which leaves the refused
        // allocation as the cause.
        HookGuard guard;
        zbx_malloc_hook = zbFailingMalloc;
        EXPECT_EQ(zbReadStringW(starved).getLength(), 0);
    }
    EXPECT_EQ(starved.getError(), kZBOSNoMemory);

    // A writer stops at the first refused write.
    CollectingOutStream target(5);
    // "hi" needs 4 + 1 + 4 = 9 bytes and the target takes 5, so it is the payload that gets
    // refused. The part already written stays in the target.
    EXPECT_FALSE(zbWriteStringW(target, wideText(L"hi")));
    EXPECT_EQ(target.bytes.size(), 5u); // count and marker
}

TEST(MaskedRecord, RoundTripWithAHiddenPayload)
{
    std::wstring text = L"Masked text \x20AC\xE9";
    ZBOutMemStream plain;
    ZBOutMemStream masked;
    ASSERT_TRUE(zbWriteStringW(plain, wideText(text)));
    ASSERT_TRUE(zbWriteStringWMasked(masked, wideText(text)));
    // Masking keeps the size: 14 characters give 5 + 28 = 33 bytes in both streams. The
    // comparisons below depend on this, as they use the plain size for both.
    ASSERT_EQ(masked.size, plain.size);
    EXPECT_EQ(memcmp(masked.data, plain.data, 5), 0); // count and marker
    EXPECT_NE(memcmp(masked.data + 5, plain.data + 5, static_cast<size_t>(plain.size - 5)), 0);

    ZBInMemStream in(masked.data, masked.size);
    EXPECT_EQ(wideOf(zbReadStringWMasked(in)), text);
    EXPECT_TRUE(in.isOK());

    // The keystream depends on the count: same prefix, different payload.
    ZBOutMemStream longer;
    zbWriteStringWMasked(longer, wideText(text + L"!"));
    // The four bytes compared hold the first two characters, M and a, which are the same in both
    // texts. The counts, 14 and 15, are what differs.
    EXPECT_NE(memcmp(longer.data + 5, masked.data + 5, 4), 0);

    ZBOutMemStream empty;
    ASSERT_TRUE(zbWriteStringWMasked(empty, ZBStringW()));
    EXPECT_EQ(bytesOf(empty), Bytes().le32(0).data);
}

TEST(MaskedRecord, LowerLimit)
{
    Bytes record;
    record.le32(1000000).u8(1);
    ZBInMemStream in(record.ptr(), record.size());
    EXPECT_EQ(zbReadStringWMasked(in).getLength(), 0);
    EXPECT_EQ(in.getError(), kZBOSMalformed);
}

// The wide and masked writers write what their readers take back: a text
// of the reader's longest count reads back whole, one character more is
// refused before a byte is written. The whole-text writer, for records
// that are never read, writes any length.
TEST(WideRecord, WritersKeepToTheirReadersLimits)
{
    // Pairs each writer with its reader and that reader's limit, so that both kinds of record go
    // through identical checks.
    struct Case {
        const char* name;
        bool (*write)(ZBOutStreamBase&, ZBStringW const&);
        ZBStringW (*read)(ZBInStreamBase&);
        int limit;
    } const cases[] = {
        {"wide", zbWriteStringW, zbReadStringW, kZbMaxStringWCount},
        {"masked", zbWriteStringWMasked, zbReadStringWMasked, kZbMaxStringWMaskedCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring longest(static_cast<size_t>(c.limit), L'a');
        // Puts a letter from b to n at every seventh place: b at 0, i at 7, c at 14. In a text of
        // equal characters, a block that was moved or repeated would go unnoticed.
        for (size_t i = 0; i < longest.size(); i += 7)
            longest[i] = static_cast<wchar_t>(L'b' + i % 13);
        ZBOutMemStream out;
        ASSERT_TRUE(c.write(out, wideText(longest)));
        EXPECT_EQ(out.size, 5 + 2 * c.limit);
        ZBInMemStream in(out.data, out.size);
        EXPECT_TRUE(c.read(in) == wideText(longest));
        EXPECT_TRUE(in.isOK());
        EXPECT_EQ(in.tell(), out.size);

        CollectingOutStream refused;
        // The length has to be checked before the count goes out; otherwise the refused text would
        // leave the beginning of a record in the target.
        EXPECT_FALSE(c.write(refused, wideText(longest + L"z")));
        EXPECT_EQ(refused.getError(), kZBOSMalformed);
        EXPECT_TRUE(refused.bytes.empty());
    }

    // One character more than the wide reader accepts. The last one differs from the rest, so the
    // check of the final two bytes proves that the end was written too.
    std::wstring past(static_cast<size_t>(kZbMaxStringWCount) + 1, L'w');
    past.back() = L'z';
    ZBOutMemStream whole;
    ASSERT_TRUE(zbWriteStringWWhole(whole, wideText(past)));
    ASSERT_EQ(whole.size, 5 + 2 * (kZbMaxStringWCount + 1));
    Bytes start;
    // Seven bytes: the count, the marker and the first character.
    start.le32(kZbMaxStringWCount + 1).u8(1).le16('w');
    EXPECT_EQ(memcmp(whole.data, start.ptr(), start.size()), 0);
    EXPECT_EQ(memcmp(whole.data + whole.size - 2, "z\0", 2), 0);
    // Short texts give the wide record's bytes.
    ZBOutMemStream plain, asWhole;
    zbWriteStringW(plain, wideText(L"Sales \x20AC"));
    zbWriteStringWWhole(asWhole, wideText(L"Sales \x20AC"));
    EXPECT_EQ(bytesOf(asWhole), bytesOf(plain));
}

// ---------------------------------------------------------------------------
// UTF-8, narrow and variable-count records
// ---------------------------------------------------------------------------

TEST(Utf8Record, RoundTripsShortAndLong)
{
    // The sizes are chosen by bytes: 341 characters make 1023 and 342 make 1026, one on each side
    // of the buffer size.
    for (size_t n : {size_t(1), size_t(341), size_t(342), size_t(5000)}) {
        std::wstring text(n, wchar_t(0x20AC)); // three bytes each: around the 1,024-byte buffer
        ZBOutMemStream out;
        ASSERT_TRUE(zbWriteStringUTF8(out, wideText(text)));
        // The count is the number of UTF-8 bytes, and no marker follows it, hence 4 and not 5
        // bytes before the payload.
        EXPECT_EQ(out.size, static_cast<int>(4 + 3 * n));
        TrickleInStream in(bytesOf(out));
        EXPECT_EQ(wideOf(zbReadStringUTF8(in)), text) << n;
        EXPECT_TRUE(in.isOK());
    }
    ZBOutMemStream empty;
    ASSERT_TRUE(zbWriteStringUTF8(empty, ZBStringW()));
    EXPECT_EQ(bytesOf(empty), Bytes().le32(0).data);
}

TEST(Utf8Record, RejectedCounts)
{
    // As a signed number 0xFFFFFFF0 is -16. The second count asks for 30 bytes where 20 follow.
    // Zero is a valid empty text, and the last record ends after two of the count's four bytes.
    // The text is empty each time, so the status is what tells them apart.
    struct Case {
        Bytes record;
        ZBOSError status;
    } cases[] = {
        {Bytes().le32(0xFFFFFFF0u).text("abc"), kZBOSMalformed},
        {Bytes().le32(30).text("twenty bytes here..."), kZBOSMalformed},
        {Bytes().le32(0), kZBOSOk},
        {Bytes().le16(1), kZBOSNoData},
    };
    for (Case& c : cases) {
        ZBInMemStream in(c.record.ptr(), c.record.size());
        EXPECT_EQ(zbReadStringUTF8(in).getLength(), 0);
        EXPECT_EQ(in.getError(), c.status);
    }
    TrickleInStream trickle(Bytes().le32(5000).text("short").data);
    EXPECT_EQ(zbReadStringUTF8(trickle).getLength(), 0);
    EXPECT_EQ(trickle.getError(), kZBOSNoData);
}

TEST(NarrowRecord, BytesAsTheyAre)
{
    // The size of 8 must be given, as the literal starts with a zero. That zero and 0xFF, which is
    // never valid in UTF-8, show that the bytes are neither cut nor converted.
    std::string raw("\0bytes\xFF\x01", 8);
    ZBOutMemStream out;
    ASSERT_TRUE(zbWriteStringA(out, narrowText(raw)));
    EXPECT_EQ(bytesOf(out), Bytes().le32(8).text(raw).data);
    ZBInMemStream in(out.data, out.size);
    EXPECT_EQ(narrowOf(zbReadStringA(in)), raw);

    // Three empty records go into one stream: four zero bytes for the fixed count, then one for
    // each variable count.
    ZBOutMemStream empty;
    ASSERT_TRUE(zbWriteStringA(empty, ZBStringA()));
    ASSERT_TRUE(zbWriteStringAVar(empty, ZBStringA()));
    ASSERT_TRUE(zbWriteStringUTF8Var(empty, ZBStringW()));
    EXPECT_EQ(bytesOf(empty), Bytes().le32(0).u8(0).u8(0).data);
}

TEST(VarRecord, Base128Counts)
{
    // The count is stored seven bits at a time, lowest first, with the high bit set on each byte
    // but the last. 300 is 2 * 128 + 44, which gives 44 + 0x80 = 0xAC and then 0x02. At 128 and
    // 16384 the count grows by a byte.
    struct Case {
        int length;
        std::vector<unsigned char> count;
    } cases[] = {
        {1, {0x01}},
        {127, {0x7F}},
        {128, {0x80, 0x01}},
        {300, {0xAC, 0x02}},
        {16384, {0x80, 0x80, 0x01}},
    };
    for (const Case& c : cases) {
        std::string text(static_cast<size_t>(c.length), 'v');
        ZBOutMemStream out;
        ASSERT_TRUE(zbWriteStringAVar(out, narrowText(text)));
        ASSERT_EQ(out.size, static_cast<int>(c.count.size()) + c.length);
        EXPECT_EQ(std::vector<unsigned char>(out.data, out.data + c.count.size()), c.count);
        ZBInMemStream in(out.data, out.size);
        EXPECT_EQ(narrowOf(zbReadStringAVar(in)), text);
        EXPECT_EQ(in.tell(), out.size);
    }
}

TEST(VarRecord, Utf8Text)
{
    std::wstring text = L"\xE9t\xE9";
    ZBOutMemStream out;
    ASSERT_TRUE(zbWriteStringUTF8Var(out, wideText(text)));
    // The variable count also means bytes: three characters, five bytes.
    EXPECT_EQ(bytesOf(out), Bytes().u8(5).text("\xC3\xA9t\xC3\xA9").data);
    ZBInMemStream in(out.data, out.size);
    EXPECT_EQ(wideOf(zbReadStringUTF8Var(in)), text);
}

TEST(VarRecord, LongAndBrokenCounts)
{
    struct Case {
        Bytes record;
        ZBOSError status;
    } cases[] = {
        // Five bytes; the fifth brings bits 28 to 31: the count is negative.
        {Bytes().u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0x0F).text("x"), kZBOSMalformed},
        // 2^28: more than the stream holds.
        {Bytes().u8(0x80).u8(0x80).u8(0x80).u8(0x80).u8(0x01).text("x"), kZBOSMalformed},
        // Cut inside the count.
        {Bytes().u8(0x80).u8(0x80), kZBOSNoData},
    };
    // In the first record four groups of seven one bits and 0x0F shifted by 28 make 0xFFFFFFFF,
    // which is -1. In the second, 1 shifted by 28 is 268,435,456, with a single byte left to read.
    for (Case& c : cases) {
        ZBInMemStream in(c.record.ptr(), c.record.size());
        EXPECT_EQ(zbReadStringAVar(in).getLength(), 0);
        EXPECT_EQ(in.getError(), c.status);
    }
}

// ---------------------------------------------------------------------------
// Character-buffer record
// ---------------------------------------------------------------------------

TEST(CharsRecord, RoundTrip)
{
    // The length passed below is 4, so the final zero of the array stays out of the record. The
    // characters take 1, 2, 3 and 4 bytes, 10 in all, and 0x1F600 comes back whole, unlike in a
    // wide record.
    const wchar_t text[] = {L'a', 0xE9, 0x20AC, 0x1F600, 0};
    ZBOutMemStream out;
    ASSERT_TRUE(zbWriteCharsUTF8(out, text, 4));
    Bytes expected;
    expected.le32(10).text("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(bytesOf(out), expected.data);

    ZBInMemStream in(out.data, out.size);
    ZBTArray<wchar_t> chars;
    ASSERT_TRUE(zbReadCharsUTF8(in, chars));
    EXPECT_EQ(charsOf(chars), std::wstring(text, 4)); // no terminating zero
    EXPECT_TRUE(in.isOK());
}

TEST(CharsRecord, NullAndEmptyBuffers)
{
    ZBOutMemStream out;
    EXPECT_TRUE(zbWriteCharsUTF8(out, nullptr, 5));
    EXPECT_TRUE(zbWriteCharsUTF8(out, L"x", -2));
    EXPECT_TRUE(zbWriteCharsUTF8(out, L"x", 0));
    Bytes expected;
    // A null pointer is written as count -1 whatever the length says, and so is a negative length
    // with a valid pointer. An empty buffer has count 0, which keeps the two apart.
    expected.le32(0xFFFFFFFF).le32(0xFFFFFFFF).le32(0);
    EXPECT_EQ(bytesOf(out), expected.data);

    ZBInMemStream in(out.data, out.size);
    ZBTArray<wchar_t> chars;
    // The array starts with a character in it to show that the reader empties it even when it
    // returns false.
    chars.append(L'z');
    // The result false does not mean failure by itself: it comes back for a null buffer with the
    // stream still good, and at the end of the data with an error set. A caller has to look at the
    // stream to tell which it was.
    EXPECT_FALSE(zbReadCharsUTF8(in, chars)); // the null buffer
    EXPECT_EQ(chars.count, 0);
    EXPECT_EQ(chars.data, nullptr);
    EXPECT_FALSE(zbReadCharsUTF8(in, chars));
    EXPECT_TRUE(in.isOK());                  // a null buffer is no error
    EXPECT_TRUE(zbReadCharsUTF8(in, chars)); // the empty one
    EXPECT_EQ(chars.count, 0);
    EXPECT_TRUE(in.isOK());
    EXPECT_FALSE(zbReadCharsUTF8(in, chars)); // nothing left: no empty record
    EXPECT_EQ(in.getError(), kZBOSNoData);
}

TEST(CharsRecord, RejectedPayloads)
{
    // A count of -7 is malformed, although -1 stands for a null buffer. In the last record both
    // announced bytes arrive, so the stream stays good, but 0xE2 opens a three-byte sequence and
    // no character results.
    struct Case {
        Bytes record;
        ZBOSError status;
    } cases[] = {
        {Bytes().le32(30).text("only twenty bytes...."), kZBOSMalformed}, // beyond the bytes left
        {Bytes().le32(3).u8(0xE2).u8(0x82), kZBOSMalformed},
        {Bytes().le32(static_cast<uint32_t>(-7)).text("abc"), kZBOSMalformed},
        {Bytes().le32(2).u8(0xE2).u8(0x82), kZBOSOk}, // a cut sequence decodes to nothing
    };
    for (Case& c : cases) {
        ZBInMemStream in(c.record.ptr(), c.record.size());
        ZBTArray<wchar_t> chars;
        EXPECT_FALSE(zbReadCharsUTF8(in, chars));
        EXPECT_EQ(chars.count, 0);
        EXPECT_EQ(in.getError(), c.status);
    }
    // A stream that cannot tell runs dry instead.
    for (int count : {30, 3000}) {
        TrickleInStream trickle(Bytes().le32(static_cast<uint32_t>(count)).text("short").data);
        ZBTArray<wchar_t> chars;
        EXPECT_FALSE(zbReadCharsUTF8(trickle, chars));
        EXPECT_EQ(trickle.getError(), kZBOSNoData);
    }
}

TEST(CharsRecord, InvalidBytesBecomeQuestionMarks)
{
    Bytes record;
    // The literal is split because b is a hexadecimal digit and would otherwise be read as part of
    // the escape before it.
    record.le32(4).text("a\xFF" "b\xC3");
    ZBInMemStream in(record.ptr(), record.size());
    ZBTArray<wchar_t> chars;
    ASSERT_TRUE(zbReadCharsUTF8(in, chars));
    EXPECT_EQ(charsOf(chars), L"a?b"); // the cut last sequence is dropped
}

TEST(CharsRecord, LongTexts)
{
    std::wstring text(3000, 0x20AC);
    ZBOutMemStream out;
    ASSERT_TRUE(zbWriteCharsUTF8(out, text.data(), 3000));
    EXPECT_EQ(out.size, 4 + 9000);
    TrickleInStream in(bytesOf(out));
    ZBTArray<wchar_t> chars;
    ASSERT_TRUE(zbReadCharsUTF8(in, chars));
    EXPECT_EQ(charsOf(chars), text);

    // The guard lasts to the end of the test, so the text and the round trip come first. The size
    // of 0 at the end shows that not even the count was written.
    HookGuard guard;
    zbx_malloc_hook = zbFailingMalloc;
    ZBOutMemStream target(100000);
    EXPECT_FALSE(zbWriteCharsUTF8(target, text.data(), 3000));
    EXPECT_EQ(target.getError(), kZBOSNoMemory);
    EXPECT_EQ(target.size, 0);
}
