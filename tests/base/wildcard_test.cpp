/*
 * Runs a narrow and a wide wildcard matcher over tables of text, pattern and expected result, and
 * holds the narrow one against a slow matcher written out here. The slow one walks text and
 * pattern together, hands sets to referenceSet and, once the text is used up, lets referenceRest
 * decide whether the remaining pattern may stand for nothing. allPatterns supplies short patterns
 * and texts by enumeration, and a timed test covers inputs where trying every star position would
 * take far too long.
 */
#include "base/wildcard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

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
    // Each char is widened by itself with no decoding, which suits ASCII alone.
    std::wstring text(c.text, c.text + strlen(c.text));
    std::wstring pattern(c.pattern, c.pattern + strlen(c.pattern));
    EXPECT_EQ(zbWildcardMatchW(text.c_str(), pattern.c_str()), c.matches) << c.text << " ~ " << c.pattern;
}

} // namespace

TEST(Wildcard, MatchesTheTextAbc)
{
    // A star may cover nothing, but the pattern has to reach the end of the text: *b leaves the c
    // of abc over. Sets that are empty, unclosed or end in a dangling hyphen fail, and a reversed
    // range such as c-a holds no character.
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
    // An empty pattern accepts abc, yet empty text is refused by each non-empty pattern here, even
    // the star. The null calls below give the same answers as empty strings.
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
    // Inside a set, ! and ^ are plain members, not negation: [!x] accepts x and refuses y. A
    // hyphen is literal when it comes first or is escaped, so [a\-c] holds a, - and c but not b. A
    // set must be closed even if a member already matched, which is why [a refuses a.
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
    // As signed bytes E0, E9 and FF are -32, -23 and -1, so the range holds; a to z, 97 to 122,
    // lies wholly above them.
    EXPECT_TRUE(zbWildcardMatch("\xE9", "[\xE0-\xFF]"));
    EXPECT_FALSE(zbWildcardMatch("\xE9", "[a-z]"));
    EXPECT_TRUE(zbWildcardMatch("a", "[\xE0-a]")); // E0 is negative, so below 'a'
    // The narrow matcher sees UTF-8 sequences as several bytes.
    EXPECT_FALSE(zbWildcardMatch("\xC3\xA9", "?"));
    EXPECT_TRUE(zbWildcardMatch("\xC3\xA9", "??"));
    // The wide matcher compares 32-bit characters as signed values.
    wchar_t negative[] = {static_cast<wchar_t>(-5), 0};
    wchar_t range[] = {L'[', static_cast<wchar_t>(-10), L'-', L'a', L']', 0};
    // -5 lies between -10 and 97. Compared unsigned, the range would be reversed and hold nothing.
    EXPECT_TRUE(zbWildcardMatchW(negative, range));
    EXPECT_TRUE(zbWildcardMatchW(L"\u00E9", L"?"));
}

TEST(Wildcard, BraceGroups)
{
    // The first alternative that fits is final: on abc, {a,ab}c takes a and then meets b instead
    // of c, while {ab,a}c succeeds. An empty alternative fits at once, so the x in a{,x}b is not
    // reached.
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

namespace {

// The matching rules stated as plainly as possible: a star tries every later
// text position in turn, recursively. Exponential, but exact; the matcher
// must give the same answers.
bool reference(char const* t, char const* p);

// Tests c against the set whose first member p points at. On success p ends up behind the closing
// bracket, where the caller goes on; after a failure its position no longer matters, since the
// caller gives up.
bool referenceSet(char const*& p, char c)
{
    auto element = [&p](int* v) {
        if (*p == '\\')
            ++p;
        if (*p == 0)
            return false;
        *v = static_cast<signed char>(*p++);
        return true;
    };
    // Passes over escaped characters, so \] does not end a set, and fails if the pattern ends
    // first.
    auto close = [&p](char end) {
        for (; *p != end; ++p)
            if (*p == 0 || (*p == '\\' && *++p == 0))
                return false;
        ++p;
        return true;
    };
    if (*p == ']')
        return false;
    while (*p && *p != ']') {
        int first, last;
        if (!element(&first))
            return false;
        last = first;
        // A hyphen here follows a member and makes a range; one in first place has already been
        // read as a member.
        if (*p == '-') {
            ++p;
            if (*p == ']' || !element(&last))
                return false;
        }
        if (first <= static_cast<signed char>(c) && static_cast<signed char>(c) <= last)
            return close(']');
    }
    return false;
}

// Expects the text to be used up. Stars and closed groups are skipped without a look at the
// alternatives, so {x,y} passes; a literal, a question mark or a set does not.
bool referenceRest(char const* p)
{
    for (;;) {
        if (*p == '*') {
            ++p;
        } else if (*p == '{') {
            for (++p; *p != '}'; ++p)
                if (*p == 0 || (*p == '\\' && *++p == 0))
                    return false;
            ++p;
        } else {
            return *p == 0;
        }
    }
}

bool reference(char const* t, char const* p)
{
    while (*t) {
        char q = *p;
        if (q == '*') {
            while (*p == '*')
                ++p;
            if (*p == 0)
                return true;
            for (char const* s = t; *s; ++s)
                if (reference(s, p))
                    return true;
            // No suffix matched, so the star takes all the text. For a against *{b,} the group
            // chooses its empty alternative and leaves the a over, but after the star has taken
            // the a, the group may be skipped.
            return referenceRest(p);
        }
        if (q == '[') {
            ++p;
            if (!referenceSet(p, *t))
                return false;
            ++t;
        } else if (q == '{') {
            // The first alternative equal to the text here is taken.
            ++p;
            for (;;) {
                // s runs ahead so that a failed alternative leaves t where it was.
                char const* s = t;
                bool equal = true;
                for (; *p != ',' && *p != '}'; ++p) {
                    if (*p == 0 || (*p == '\\' && *++p == 0))
                        return false;
                    if (equal && *s != 0 && *s == *p)
                        ++s;
                    else
                        equal = false;
                }
                if (equal) {
                    t = s;
                    for (; *p != '}'; ++p)
                        if (*p == 0 || (*p == '\\' && *++p == 0))
                            return false;
                    ++p;
                    break;
                }
                if (*p++ == '}')
                    return false;
            }
        } else {
            // q keeps the backslash while p moves on, so an escaped question mark is compared as a
            // character and not taken as a wildcard.
            if (q == '\\' && *++p == 0)
                return false;
            if (q != '?' && *p != *t)
                return false;
            ++p;
            ++t;
        }
        if (*p == 0)
            return *t == 0;
    }
    return referenceRest(p);
}

// Every sequence of up to `left` pieces appended to prefix.
void allPatterns(std::vector<std::string> const& pieces, std::string const& prefix, int left,
                 std::vector<std::string>& out)
{
    out.push_back(prefix);
    if (left == 0)
        return;
    for (std::string const& piece : pieces)
        allPatterns(pieces, prefix + piece, left - 1, out);
}

} // namespace

TEST(Wildcard, AgreesWithTryingEveryPosition)
{
    // Every pattern of up to four pieces against every text of up to five
    // characters over a small alphabet, groups of different lengths included.
    std::vector<std::string> patterns;
    // Nine pieces in up to four places give 1 + 9 + 81 + 729 + 6561 = 7381 patterns, some spelled
    // alike, such as a then b and the single piece ab.
    allPatterns({"a", "b", "ab", "*", "?", "[a-b]", "{aba,b}", "{a,}", "\\*"}, "", 4, patterns);
    std::vector<std::string> texts;
    allPatterns({"a", "b", "*"}, "", 5, texts);
    for (std::string const& pattern : patterns) {
        for (std::string const& text : texts) {
            // The two differ on empty input: reference lets a star match empty text and an empty
            // pattern match nothing else.
            if (text.empty() || pattern.empty())
                continue;
            ASSERT_EQ(zbWildcardMatch(text.c_str(), pattern.c_str()), reference(text.c_str(), pattern.c_str()))
                << text << " ~ " << pattern;
        }
    }
}

TEST(Wildcard, ManyStarsCostNoBacktracking)
{
    // Tried by backtracking, each of these takes seconds to hours; settled
    // star by star, they take microseconds.
    Case cases[] = {
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "*a*a*a*a*a*a*a*a*b", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "*a*a*a*a*a*a*a*a*a*a*ab", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*a*ab", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "*{a,aa}*{a,aa}*{a,aa}*{a,aa}*{a,aa}*{a,aa}*b", false},
    };
    auto begin = std::chrono::steady_clock::now();
    for (Case const& c : cases)
        expectBoth(c);
    std::string text(100000, 'a');
    // A thousand stars, each followed by an a. The missing b must not send the matcher back over
    // earlier stars.
    std::string pattern;
    for (int i = 0; i < 1000; ++i)
        pattern += "*a";
    EXPECT_FALSE(zbWildcardMatch(text.c_str(), (pattern + "b").c_str()));
    EXPECT_TRUE(zbWildcardMatch((text + "b").c_str(), (pattern + "b").c_str()));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), 5.0);
}

TEST(Wildcard, StringMembersAreEntryPoints)
{
    ZBStringA narrow(ZBStringW(L"report.svg"));
    EXPECT_TRUE(narrow.match("*.svg"));
    EXPECT_FALSE(narrow.match("*.pdf"));
    EXPECT_TRUE(ZBStringW(L"report.svg").match(L"r*t.???"));
}
