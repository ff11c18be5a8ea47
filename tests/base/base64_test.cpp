/*
 * Checks the Base64 encoders and decoders for narrow and wide text, from raw buffers up to
 * allocated blocks, arrays and strings. Small helpers size the buffers, call the raw functions and
 * return standard strings, so the tests compare whole values, zero bytes included. One table of
 * texts fixes the decoding rules, and the wide decoder is held to the narrow one's answers. Some
 * tests swap the allocation hooks or limit allocations to see what callers get when memory runs
 * out.
 */
#include "base/base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/alloc_failure.h"
#include "support/hook_guard.h"
#include "support/string_probe.h"

namespace {

std::string encode(const std::string& bytes)
{
    // The exact text size plus a terminator: 4 bytes need (4 + 2) / 3 * 4 + 1 = 9 characters. The
    // '#' filling proves that the NUL found at index n was stored by the encoder.
    std::vector<char> out((bytes.size() + 2) / 3 * 4 + 1, '#');
    int n = zbBase64Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                           static_cast<int>(bytes.size()), out.data());
    EXPECT_EQ(out[static_cast<size_t>(n)], '\0');
    return std::string(out.data(), static_cast<size_t>(n));
}

std::wstring encodeW(const std::string& bytes)
{
    std::vector<wchar_t> out((bytes.size() + 2) / 3 * 4 + 1, L'#');
    int n = zbBase64EncodeW(reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()), out.data());
    EXPECT_EQ(out[static_cast<size_t>(n)], L'\0');
    return std::wstring(out.data(), static_cast<size_t>(n));
}

// Decodes with the smallest output area the decoder may use.
std::string decode(const std::string& text, int* count = nullptr)
{
    // The division rounds down, so "TWE" gets 3 * 3 / 4 + 1 = 3 bytes for its 2. The extra byte
    // also keeps the area non-empty for an empty text.
    std::vector<unsigned char> out(3 * text.size() / 4 + 1);
    int n = zbBase64Decode(text.data(), static_cast<int>(text.size()), out.data());
    if (count)
        *count = n;
    return std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(n));
}

std::string decodeW(const std::wstring& text)
{
    std::vector<unsigned char> out(3 * text.size() / 4 + 1);
    int n = zbBase64DecodeW(text.data(), static_cast<int>(text.size()), out.data());
    return std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(n));
}

} // namespace

TEST(Base64, EncodesTheExamples)
{
    // The last two rows reach the characters that are not letters or digits: FB EF splits into the
    // 6-bit values 62, 62 and 60, which gives "++8" and one pad.
    struct Case {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"", ""}, {"M", "TQ=="}, {"Ma", "TWE="}, {"Man", "TWFu"},
        {"\xff\xfe\xfd", "//79"}, {"\xfb\xef", "++8="},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encode(c.bytes), c.text);
        EXPECT_EQ(encodeW(c.bytes), zbWiden(c.text));
    }
}

TEST(Base64, EveryLengthRoundTrips)
{
    std::string bytes;
    // A byte is appended at the end of each pass, so the input holds exactly length bytes when it
    // is checked, and all three remainders of the 3-byte group come up.
    for (int length = 0; length <= 64; ++length) {
        std::string text = encode(bytes);
        EXPECT_EQ(text.size(), static_cast<size_t>((length + 2) / 3 * 4));
        EXPECT_EQ(decode(text), bytes) << length;
        EXPECT_EQ(decodeW(zbWiden(text)), bytes) << length;
        // The cast wraps modulo 256 (200, 237, then 274 becomes 18), so bytes above 127 appear
        // from the start.
        bytes.push_back(static_cast<char>(length * 37 + 200));
    }
}

// Decoding stops at the first pad, line break or invalid character, and k characters of an
// unfinished group give k - 1 bytes. A pad at position 0 or 1 of a group instead discards
// everything, so "TWFu=" gives 0 bytes and not 3. "TW+E" has the values 19, 22, 62 and 4, which
// pack into 4D 6F 84.
TEST(Base64, DecodingRules)
{
    struct Case {
        std::string text;
        int count;
        const char* bytes;
    } cases[] = {
        {"TWE=", 2, "Ma"},
        {"TWE", 2, "Ma"},          // a missing pad is accepted
        {"TQ", 1, "M"},
        {"T", 0, ""},
        {"", 0, ""},
        {"TWFu=", 0, ""},          // pad at group position 0: failed
        {"=", 0, ""},
        {"TWFuT=", 0, ""},         // pad at group position 1: failed
        {"TW=u", 1, "M"},          // anything after the pad is ignored
        {"TWFuTQ=", 4, "ManM"},
        {"TW E", 3, "\x4d\x6f\x84"}, // a space stands for +
        {"TW+E", 3, "\x4d\x6f\x84"},
        {"TWFu\nTWFu", 3, "Man"},  // a line break ends the decoding
        {std::string("TWFu\0TWFu", 9), 3, "Man"},
        {"TWF*", 2, "Ma"},         // an invalid character keeps what came before
    };
    for (const Case& c : cases) {
        int count = -1;
        std::string got = decode(c.text, &count);
        EXPECT_EQ(count, c.count) << c.text;
        // Built with an explicit count because the decoded bytes are not treated as a C string.
        EXPECT_EQ(got, std::string(c.bytes, static_cast<size_t>(c.count))) << c.text;
        EXPECT_EQ(decodeW(zbWiden(c.text)), got) << c.text;
    }
}

TEST(Base64, WideCharactersAbove255AreInvalid)
{
    // 0x154 would land on 'T' if only the low byte were looked at.
    EXPECT_EQ(decodeW(std::wstring{L'T', L'W', L'F', L'u', 0x154, L'Q'}), "Man");
    // The bad character is at position 2, so the two before it still yield one byte.
    EXPECT_EQ(decodeW(std::wstring{L'T', L'W', static_cast<wchar_t>(-1), L'u'}), "M");
    // An 8-bit character above 127 is invalid too.
    EXPECT_EQ(decode(std::string("TW\xc6u")), "M");
}

TEST(Base64, NegativeLengthsAndNullCountAsEmpty)
{
    unsigned char byte = 'M';
    char text[8] = "xxxx";
    EXPECT_EQ(zbBase64Encode(&byte, -3, text), 0);
    // A negative length still stores the terminator: the first 'x' has become NUL.
    EXPECT_EQ(text[0], '\0');
    unsigned char out[4] = {};
    EXPECT_EQ(zbBase64Decode("TWFu", -1, out), 0);
    EXPECT_EQ(zbBase64Decode(nullptr, 4, out), 0);
}

TEST(Base64, AllocatingDecoders)
{
    int count = -1;
    unsigned char* block = zbBase64DecodeAlloc("TWFuTQ==", 8, &count);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(std::memcmp(block, "ManM", 4), 0);
    // The caller owns the block and releases it through the hook, not with delete or a direct
    // free.
    zbx_free_hook(block);

    const wchar_t wide[] = L"TWE=";
    block = zbBase64DecodeAllocW(wide, 4, &count);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::memcmp(block, "Ma", 2), 0);
    zbx_free_hook(block);

    // A block comes back also when nothing decodes.
    block = zbBase64DecodeAlloc("", 0, &count);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(count, 0);
    zbx_free_hook(block);

    HookGuard guard;
    zbx_malloc_hook = zbFailingMalloc;
    // Starting from -1 shows that a failed allocation also stores a count of 0. The last call
    // shows that the count pointer may be null.
    count = -1;
    EXPECT_EQ(zbBase64DecodeAlloc("TWFu", 4, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(zbBase64DecodeAllocW(wide, 4, nullptr), nullptr);
}

TEST(Base64, ArrayDecoders)
{
    ZBTArray<unsigned char> bytes;
    zbBase64DecodeToArray("TWFuTQ==", 8, bytes);
    ASSERT_EQ(bytes.count, 4);
    // The capacity follows from the text length, not from the result: 8 characters reserve 8 bytes
    // although only 4 are decoded.
    EXPECT_EQ(bytes.capacity, 3 * 8 / 4 + 2);
    EXPECT_EQ(std::memcmp(bytes.data, "ManM", 4), 0);

    const wchar_t wide[] = L"TWE";
    zbBase64DecodeToArrayW(wide, 3, bytes);
    ASSERT_EQ(bytes.count, 2);
    EXPECT_EQ(std::memcmp(bytes.data, "Ma", 2), 0);

    // Nothing decoded: no storage at all.
    for (const char* text : {"", "T", "=", "TWFu="}) {
        // Refilled on each pass, so the checks show that old storage is dropped and not merely
        // left unset.
        zbBase64DecodeToArray("TWFu", 4, bytes);
        zbBase64DecodeToArray(text, static_cast<int>(std::strlen(text)), bytes);
        EXPECT_EQ(bytes.data, nullptr) << text;
        EXPECT_EQ(bytes.count, 0);
        EXPECT_EQ(bytes.capacity, 0);
    }

    HookGuard guard;
    zbx_realloc_hook = zbFailingRealloc;
    zbBase64DecodeToArray("TWFu", 4, bytes);
    EXPECT_EQ(bytes.data, nullptr);
    EXPECT_EQ(bytes.count, 0);
}

TEST(Base64, StringEncoders)
{
    const unsigned char man[] = {'M', 'a', 'n', 'M'};
    ZBStringA text('x', 40); // a former block, released on replacement
    EXPECT_EQ(zbBase64EncodeToString(man, 4, text), 8);
    EXPECT_EQ(zbText(text), "TWFuTQ==");
    // Eight characters and the terminator.
    EXPECT_EQ(text.getCapacity(), 9);
    EXPECT_EQ(zbRefsOf(text), 1);

    // A length of zero or less replaces the previous text with the shared empty string, not with a
    // block of its own.
    EXPECT_EQ(zbBase64EncodeToString(man, 0, text), 0);
    EXPECT_TRUE(zbIsSharedEmpty(text));
    EXPECT_EQ(zbBase64EncodeToString(man, -2, text), 0);
    EXPECT_TRUE(zbIsSharedEmpty(text));

    ZBStringW wide = zbBase64EncodeToStringW(man, 2);
    EXPECT_EQ(zbText(wide), L"TWE=");
    EXPECT_EQ(wide.getCapacity(), 5);
    EXPECT_EQ(zbRefsOf(wide), 1);
    EXPECT_TRUE(zbIsSharedEmpty(zbBase64EncodeToStringW(man, 0)));
}

TEST(Base64, StringEncodersWithoutMemoryGiveTheEmptyString)
{
    const unsigned char man[] = {'M', 'a', 'n'};
    for (int allowed : {0, 1}) {
        // Built before the failure object, so that its own block does not depend on the allowance.
        ZBStringA text('x', 4);
        ZBAllocFailure failure(allowed);
        EXPECT_EQ(zbBase64EncodeToString(man, 3, text), 0);
        EXPECT_TRUE(text.isEmpty());
        EXPECT_TRUE(zbBase64EncodeToStringW(man, 3).isEmpty());
    }
}

TEST(Base64, DecodeWholeWideString)
{
    ZBTArray<unsigned char> bytes;
    // No pads here: "TWFu" gives three bytes and the short group "TQ" one more.
    zbBase64DecodeStringToArray(ZBStringW(L"TWFuTQ"), bytes);
    ASSERT_EQ(bytes.count, 4);
    EXPECT_EQ(std::memcmp(bytes.data, "ManM", 4), 0);
    zbBase64DecodeStringToArray(ZBStringW(), bytes);
    EXPECT_EQ(bytes.data, nullptr);
    EXPECT_EQ(bytes.count, 0);
}
