/*
 * Pins down the C string helpers for comparing without case, changing case in place and
 * duplicating. Comparisons give exactly -1, 0 or 1, so the tests check the value and not just its
 * sign. Wide text maps case beyond ASCII, while narrow text changes ASCII letters only. Duplicates
 * are allocated through the malloc hook and belong to the caller, who releases them with the free
 * hook.
 */
#include "base/zbx.h"

#include "support/hook_guard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

TEST(CaseCompare, Wide)
{
    // Letters are folded before they are ordered: "a" against "B" gives -1, although B (66) comes
    // before a (97) by code.
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        int expected;
    } cases[] = {
        {L"Style", L"STYLE", 0},
        {L"a", L"B", -1},
        {L"B", L"a", 1},
        {L"abc", L"ab", 1},
        {L"ab", L"abc", -1},
        {L"", L"", 0},
        {L"", L"a", -1},
        {L"\xC9t\xE9", L"\xE9T\xC9", 0},  // beyond ASCII through towupper
        {L"\x3C2", L"\x3A3", 0},          // final sigma and capital sigma
        {L"\x212A", L"k", 0},             // Kelvin sign: equal only after towlower
        {L"a", L"\x20AC", -1},
        {L"\x7FFFFFFF", L"a", 1},
        {L"_", L"a", -1},                 // '_' sorts against 'a', not 'A'
    };
    for (const Case& c : cases)
        EXPECT_EQ(zbx_wcsicmp(c.a, c.b), c.expected);

    // Wide characters compare as signed values.
    const wchar_t negative[] = {static_cast<wchar_t>(-5), 0};
    // Read as unsigned, -5 would be a huge value and the result would be 1.
    EXPECT_EQ(zbx_wcsicmp(negative, L"a"), -1);
}

TEST(CaseCompare, WideBounded)
{
    EXPECT_EQ(zbx_wcsnicmp(L"abcX", L"ABCy", 3), 0);
    EXPECT_EQ(zbx_wcsnicmp(L"abcX", L"ABCy", 4), -1);
    // A bound of 0 compares nothing, so different texts count as equal. A bound past the end, as
    // below, stops at the terminator.
    EXPECT_EQ(zbx_wcsnicmp(L"abc", L"xyz", 0), 0);
    EXPECT_EQ(zbx_wcsnicmp(L"ab", L"AB", 10), 0);
    EXPECT_EQ(zbx_wcsnicmp(L"ab", L"ABC", 10), -1);
}

TEST(CaseCompare, Narrow)
{
    // Bytes compare as signed values: 0xC3 is -61, below a at 97, and 0x89 (-119) comes before
    // 0xA9 (-87).
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"Style", "STYLE", 0},
        {"a", "B", -1},
        {"abc", "ab", 1},
        {"", "", 0},
        {"PNG", "png", 0},
        {"\xC3\xA9", "a", -1}, // bytes from 0x80 up order before ASCII
        {"a", "\xC3\xA9", 1},
        {"\xC3\x89", "\xC3\xA9", -1}, // no case mapping of single bytes above 0x7F
        {"\xC3\xA9", "\xC3\xA9", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zbx_stricmp(c.a, c.b), c.expected) << c.a << " " << c.b;

    EXPECT_EQ(zbx_strnicmp("abcX", "ABCy", 3), 0);
    EXPECT_EQ(zbx_strnicmp("abcX", "ABCy", 4), -1);
    EXPECT_EQ(zbx_strnicmp("q", "r", 0), 0);
}

TEST(CaseConvert, WideInPlace)
{
    wchar_t text[] = {0xC0, L'B', 0, L'Q'};
    EXPECT_EQ(zbx_wcslwr(text), text);
    EXPECT_EQ(text[0], static_cast<wchar_t>(0xE0));
    EXPECT_EQ(text[1], L'b');
    EXPECT_EQ(text[2], 0);
    EXPECT_EQ(text[3], L'Q'); // nothing past the terminator

    // Conversion in place maps one character to one character, so ß stays and the length does not
    // change.
    wchar_t upper[] = L"straße \xE9";
    zbx_wcsupr(upper);
    EXPECT_TRUE(std::wstring(upper) == L"STRAßE \xC9");
}

TEST(CaseConvert, NarrowInPlace)
{
    char text[] = "MiXeD \xC3\x89 123";
    EXPECT_EQ(zbx_strlwr(text), text);
    EXPECT_STREQ(text, "mixed \xC3\x89 123"); // UTF-8 bytes stay as they are
    zbx_strupr(text);
    EXPECT_STREQ(text, "MIXED \xC3\x89 123");
}

TEST(StringCopy, Duplicates)
{
    char* copy = zbx_strdup("chart");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "chart");
    zbx_free_hook(copy);

    // An empty text still gets a block of its own; only a null source gives null.
    char* empty = zbx_strdup("");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    zbx_free_hook(empty);

    wchar_t* wide = zbx_wcsdup(L"\x20AC x");
    ASSERT_NE(wide, nullptr);
    EXPECT_TRUE(std::wstring(wide) == L"\x20AC x");
    zbx_free_hook(wide);

    EXPECT_EQ(zbx_strdup(nullptr), nullptr);
    EXPECT_EQ(zbx_wcsdup(nullptr), nullptr);
}

TEST(StringCopy, NoMemory)
{
    char* copy;
    wchar_t* wide;
    {
        HookGuard guard;
        zbx_malloc_hook = zbFailingMalloc;
        copy = zbx_strdup("x");
        wide = zbx_wcsdup(L"x");
    }
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(wide, nullptr);
}
