/*
 * Checks the conversions that write UTF-8 or wide text into a caller's growable ZBTArray. Each
 * test looks at the returned pointer as well as the array, because an empty input may return a
 * text that lives outside it. The array's count includes the terminator, so it is one more than
 * the text length. One array is often passed through several calls, which makes later checks
 * depend on what the earlier ones left there.
 */
#include "base/utf8_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/alloc_failure.h"

namespace {

// Copies count bytes, so the terminator is part of the result; expected strings are built with an
// explicit length to match, as in std::string("abc", 4).
std::string bytesOf(ZBTArray<unsigned char> const& buffer)
{
    return std::string(reinterpret_cast<char const*>(buffer.data), static_cast<size_t>(buffer.count));
}

} // namespace

TEST(UTF8Buffer, UTF8ToWide)
{
    ZBTArray<wchar_t> buffer;
    wchar_t const* text = zbUTF8ToWide("abc", 3, buffer);
    EXPECT_EQ(text, buffer.data);
    EXPECT_EQ(std::wstring(text), L"abc");
    EXPECT_EQ(buffer.count, 4);

    wchar_t const* empty = zbUTF8ToWide("xyz", 0, buffer);
    EXPECT_EQ(empty[0], 0);
    EXPECT_NE(empty, buffer.data); // the static empty text
    EXPECT_EQ(buffer.count, 4);    // the buffer as it was
    EXPECT_EQ(std::wstring(buffer.data), L"abc");

    EXPECT_EQ(std::wstring(zbUTF8ToWide("\xFF", 1, buffer)), L"?");
    // The pair C3 A9 decodes to one character and the lone C3 at the end is dropped, so count is
    // 3: two characters and the terminator.
    EXPECT_EQ(std::wstring(zbUTF8ToWide("a\xC3\xA9\xC3", 4, buffer)), std::wstring(L"a\u00E9"));
    EXPECT_EQ(buffer.count, 3);
}

TEST(UTF8Buffer, BufferIsReusedWhileLargeEnough)
{
    ZBTArray<wchar_t> buffer;
    zbUTF8ToWide("abcdef", 6, buffer);
    wchar_t* storage = buffer.data;
    // Six characters and the terminator: the first block is sized exactly.
    EXPECT_EQ(buffer.capacity, 7);
    zbUTF8ToWide("xy", 2, buffer);
    EXPECT_EQ(buffer.data, storage);
    EXPECT_EQ(buffer.capacity, 7);
    EXPECT_EQ(buffer.count, 3);
}

TEST(UTF8Buffer, WideToUTF8)
{
    ZBTArray<unsigned char> buffer;
    char const* text = zbWideToUTF8(L"\u00E9\u20AC", 2, buffer);
    EXPECT_EQ(text, reinterpret_cast<char const*>(buffer.data));
    EXPECT_EQ(bytesOf(buffer), std::string("\xC3\xA9\xE2\x82\xAC", 6));
    EXPECT_EQ(buffer.count, 6);

    char const* empty = zbWideToUTF8(L"abc", 0, buffer);
    EXPECT_EQ(empty[0], 0);
    EXPECT_NE(empty, reinterpret_cast<char const*>(buffer.data));
    EXPECT_EQ(buffer.count, 6);
}

TEST(UTF8Buffer, WideToUTF8Buffer)
{
    ZBTArray<unsigned char> buffer;
    // Unlike zbWideToUTF8, this form stores an empty text in the array itself, so count becomes 1
    // rather than staying as it was.
    zbWideToUTF8Buffer(L"abc", 0, buffer);
    EXPECT_EQ(buffer.count, 1);
    EXPECT_EQ(buffer.data[0], 0);

    zbWideToUTF8Buffer(L"abc", 3, buffer);
    EXPECT_EQ(bytesOf(buffer), std::string("abc", 4));

    wchar_t const wide[] = {L'a', 0x20AC, 0};
    zbWideToUTF8Buffer(wide, 2, buffer);
    EXPECT_EQ(bytesOf(buffer), std::string("a\xE2\x82\xAC", 5));

    // A character with the top bit set takes one byte: its low 8 bits.
    wchar_t const negative[] = {static_cast<wchar_t>(0xFFFFFF41u), L'b'};
    // 0xFFFFFF41 keeps only 0x41, which is 'A'.
    zbWideToUTF8Buffer(negative, 2, buffer);
    EXPECT_EQ(bytesOf(buffer), std::string("Ab", 3));
}

TEST(UTF8Buffer, CleanBuffer)
{
    // Malformed sequences become question marks; a cut last sequence is
    // dropped, as zbx_utf8_clean drops it. More than 128 characters go
    // through a heap block.
    std::string q128(128, 'q');
    std::string q300(300, 'q');
    struct Case {
        std::string bytes;
        std::string expected;
    } const cases[] = {
        {"\xFF\xFE", "??"},
        {"\xC3\xA9x", "\xC3\xA9x"},
        {"", ""},
        {"abc\xC3", "abc"},
        {"\xE2\x82", ""},
        {"a\xF0\x9F\x98", "a"},
        {q128 + "\xC3", q128},
        {q300 + "\xC0\x80", q300 + "?"},
        {q300 + "\xE2\x82", q300},
    };
    ZBTArray<unsigned char> buffer;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.bytes);
        int length = static_cast<int>(c.bytes.size());
        zbUTF8CleanBuffer(c.bytes.data(), length, buffer);
        EXPECT_EQ(bytesOf(buffer), c.expected + std::string(1, '\0'));
        // The 8 spare bytes keep the capacity above zero for the empty case.
        std::vector<char> clean(c.bytes.size() + 8);
        int n = zbx_utf8_clean(c.bytes.data(), length, clean.data(), static_cast<int>(clean.size()));
        EXPECT_EQ(std::string(clean.data(), static_cast<size_t>(n)), c.expected);
    }
}

TEST(UTF8Buffer, OutOfMemoryWritesNothing)
{
    ZBTArray<wchar_t> wide;
    ZBTArray<unsigned char> narrow;
    ZBAllocFailure fail;
    wchar_t const* text = zbUTF8ToWide("abc", 3, wide);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(wide.data, nullptr);
    char const* bytes = zbWideToUTF8(L"abc", 3, narrow);
    EXPECT_EQ(bytes[0], 0);
    zbWideToUTF8Buffer(L"abc", 3, narrow);
    EXPECT_EQ(narrow.count, 0);
    // 300 characters exceed the 128 that need no heap block, so the failure is reached.
    std::string longText(300, 'q');
    zbUTF8CleanBuffer(longText.data(), 300, narrow);
    EXPECT_EQ(narrow.count, 0);
}
