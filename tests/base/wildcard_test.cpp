#include "base/wildcard.h"

#include <gtest/gtest.h>

#include <string>

#include "base/narrow_string.h"
#include "base/wide_string.h"

namespace {

struct Case {
    char const* text;
    char const* pattern;
    bool matches;
};

// Both matchers must agree on ASCII cases; the wide one sees the same
// characters widened.
void expectBoth(Case const& c)
{
    EXPECT_EQ(zbWildcardMatch(c.text, c.pattern), c.matches) << c.text << " ~ " << c.pattern;
    std::wstring text(c.text, c.text + strlen(c.text));
    std::wstring pattern(c.pattern, c.pattern + strlen(c.pattern));
    EXPECT_EQ(zbWildcardMatchW(text.c_str(), pattern.c_str()), c.matches) << c.text << " ~ " << c.pattern;
}

} // namespace

TEST(Wildcard, MatchesTheTextAbc)
{
    Case cases[] = {
        {"abc", "abc", true},   {"abc", "a*", true},     {"abc", "*", true},
        {"abc", "a?c", true},   {"abc", "?bc", true},    {"abc", "*c", true},
        {"abc", "a*c", true},   {"abc", "a*b*c", true},  {"abc", "a**c", true},
        {"abc", "[a-c]bc", true}, {"abc", "abd", false}, {"abc", "a?", false},
        {"abc", "*b", false},   {"abc", "ABC", false},   {"abc", "[]bc", false},
        {"abc", "[a-]bc", false}, {"abc", "[abc", false}, {"abc", "\\xabc", false},
        {"abc", "ab", false},   {"abc", "abcd", false},  {"abc", "???", true},
        {"abc", "????", false}, {"abc", "*?", true},      {"abc", "[cba][b][c-a]", false},
        {"abc", "[cba][b][a-c]", true}, {"abc", "*a*", true}, {"abc", "*bc*", true},
    };
    for (Case const& c : cases)
        expectBoth(c);
}

TEST(Wildcard, EmptyPatternAndEmptyText)
{
    Case cases[] = {
        {"", "", true}, {"abc", "", true}, {"", "*", false}, {"", "?", false}, {"", "a", false},
    };
    for (Case const& c : cases)
        expectBoth(c);
    EXPECT_TRUE(zbWildcardMatch(nullptr, nullptr));
    EXPECT_TRUE(zbWildcardMatch(nullptr, ""));
    EXPECT_TRUE(zbWildcardMatch("x", nullptr));
    EXPECT_FALSE(zbWildcardMatch(nullptr, "*"));
    EXPECT_TRUE(zbWildcardMatchW(nullptr, nullptr));
    EXPECT_FALSE(zbWildcardMatchW(nullptr, L"*"));
}

TEST(Wildcard, StarsEscapesAndSets)
{
    Case cases[] = {
        {"a", "a*", true},         {"a", "a**", true},        {"-bc", "[-a]bc", true},
        {"a*c", "a\\*c", true},    {"abc", "a\\*c", false},   {"-", "[a\\-c]", true},
        {"b", "[a\\-c]", false},   {"]", "[\\]]", true},      {"\\", "[\\\\]", true},
        {"x", "[!x]", true},       {"^", "[^x]", true},       {"y", "[!x]", false},
        {"b", "[c-a]", false},     {"abc", "a\\", false},     {"a", "[a", false},
        {"a", "[a\\", false},      {"a", "[a-", false},       {"?", "\\?", true},
        {"x", "\\?", false},       {"ab", "[a-\\z]b", true},
    };
    for (Case const& c : cases)
        expectBoth(c);
}

TEST(Wildcard, BytesCompareAsSignedValues)
{
    EXPECT_TRUE(zbWildcardMatch("\xE9", "?"));
    EXPECT_TRUE(zbWildcardMatch("\xE9", "[\xE0-\xFF]"));
    EXPECT_FALSE(zbWildcardMatch("\xE9", "[a-z]"));
    EXPECT_TRUE(zbWildcardMatch("a", "[\xE0-a]")); // E0 is negative, so below 'a'
    // The narrow matcher sees UTF-8 sequences as several bytes.
    EXPECT_FALSE(zbWildcardMatch("\xC3\xA9", "?"));
    EXPECT_TRUE(zbWildcardMatch("\xC3\xA9", "??"));
    // The wide matcher compares 32-bit characters as signed values.
    wchar_t negative[] = {static_cast<wchar_t>(-5), 0};
    wchar_t range[] = {L'[', static_cast<wchar_t>(-10), L'-', L'a', L']', 0};
    EXPECT_TRUE(zbWildcardMatchW(negative, range));
    EXPECT_TRUE(zbWildcardMatchW(L"\u00E9", L"?"));
}

TEST(Wildcard, BraceGroups)
{
    Case cases[] = {
        {"a.png", "*.{png,jpg}", true},  {"a.jpg", "*.{png,jpg}", true},
        {"a.bmp", "*.{png,jpg}", false}, {"ab", "a{,x}b", true},
        {"axb", "a{,x}b", false},        {"axb", "a{x,}b", true},
        {"a,b", "a{\\,}b", true},        {"a", "a{x,y}", true},
        {"a", "a{x", false},             {"ax", "a{x", false},
        {"abc", "{ab,a}c", true},        {"abc", "{a,ab}c", false},
    };
    for (Case const& c : cases)
        expectBoth(c);
}

TEST(Wildcard, StringMembersAreEntryPoints)
{
    ZBStringA narrow(ZBStringW(L"report.svg"));
    EXPECT_TRUE(narrow.match("*.svg"));
    EXPECT_FALSE(narrow.match("*.pdf"));
    EXPECT_TRUE(ZBStringW(L"report.svg").match(L"r*t.???"));
}
