/*
 * Checks the editing, searching, splitting and formatting operations of the wide string. Copies of
 * a string share one block, so many tests make a second holder first, then change one and check
 * that the other keeps its text. Comparing getChars() pointers shows whether an operation kept the
 * block, shared it or took a new one. Capacity counts the terminator, and a new block is mostly
 * sized to the exact text. Several tests pass pointers into the string being changed, which has to
 * work even when its block is replaced.
 */
#include "base/wide_string.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/narrow_string.h"
#include "base/tarray.h"
#include "support/alloc_failure.h"
#include "support/string_probe.h"

// --- Appending ----------------------------------------------------------------

TEST(WideString, AppendGrowsExactly)
{
    // Three characters and the terminator make a capacity of 4; after the append it is 6 + 1, with
    // no spare room added.
    ZBStringW s(L"pqr");
    EXPECT_EQ(s.getCapacity(), 4);
    s.append(L"xyz", 3);
    EXPECT_EQ(zbText(s), L"pqrxyz");
    EXPECT_EQ(s.getCapacity(), 7);

    // The six characters and terminator fit in the capacity of 10, so the text grows in place and
    // the pointer stays the same.
    ZBStringW roomy = zbWideWithCapacity(L"pqr", 10);
    wchar_t const* block = roomy.getChars();
    roomy.append(L"xyzw", 3); // only count characters are taken
    EXPECT_EQ(roomy.getChars(), block);
    EXPECT_EQ(roomy.getCapacity(), 10);
    EXPECT_EQ(zbText(roomy), L"pqrxyz");
}

TEST(WideString, AppendToASharedOrEmptyBlockTakesANewOne)
{
    ZBStringW a = zbWideWithCapacity(L"pqr", 10);
    ZBStringW b(a);
    // The shared block has room for ten, but writing there would change a as well. The new block
    // holds 5 + 1 and does not inherit the spare room.
    b.append(L"st", 2);
    EXPECT_EQ(zbText(a), L"pqr");
    EXPECT_EQ(zbText(b), L"pqrst");
    EXPECT_EQ(b.getCapacity(), 6);

    // A default string refers to the shared empty block, which must not be written to, so even the
    // first append allocates.
    ZBStringW e;
    e.append(L"ab", 2);
    EXPECT_EQ(zbText(e), L"ab");
    EXPECT_EQ(e.getCapacity(), 3);
}

TEST(WideString, AppendOfItsOwnCharactersUsesANewBlock)
{
    ZBStringW s(L"pqr");
    s.append(s.getChars(), s.getLength());
    EXPECT_EQ(zbText(s), L"pqrpqr");
    EXPECT_EQ(s.getCapacity(), 7);

    ZBStringW roomy = zbWideWithCapacity(L"pqr", 10);
    wchar_t const* block = roomy.getChars();
    // The result would fit in the old block, but the source lies inside that block, so a new one
    // of 5 + 1 is taken.
    roomy.append(roomy.getChars() + 1, 2);
    EXPECT_EQ(zbText(roomy), L"pqrqr");
    EXPECT_EQ(roomy.getCapacity(), 6);
    EXPECT_NE(roomy.getChars(), block);
}

TEST(WideString, AppendOfNothingChangesNothing)
{
    ZBStringW s(L"pqr");
    // The second holder makes an unwanted copy visible: if one of the three calls detached s, the
    // pointers would differ.
    ZBStringW other(s);
    s.append(L"x", 0);
    s.append(L"x", -1);
    s.append(nullptr, 3);
    EXPECT_EQ(s.getChars(), other.getChars());
}

// --- Insert, erase, remove ----------------------------------------------------

TEST(WideString, InsertCharacter)
{
    // Positions outside the text are moved to its nearest end, so 100 appends and -5 puts the
    // character first. Inserting a zero character is ignored, as it would end the text early.
    struct Case {
        int pos;
        wchar_t ch;
        wchar_t const* result;
        int length;
    } cases[] = {
        {1, L'x', L"axb", 3}, {100, L'x', L"abx", 3}, {-5, L'x', L"xab", 3},
        {2, L'x', L"abx", 3}, {0, L'\0', L"ab", 2},
    };
    for (Case const& c : cases) {
        ZBStringW s(L"ab");
        // A second holder forces every real insertion to work on a private block.
        ZBStringW other(s);
        EXPECT_EQ(s.insert(c.pos, c.ch), c.length) << c.pos;
        EXPECT_EQ(zbText(s), c.result);
        EXPECT_EQ(zbText(other), L"ab");
    }
}

TEST(WideString, InsertText)
{
    struct Case {
        int pos;
        wchar_t const* text;
        wchar_t const* result;
    } cases[] = {
        {1, L"XY", L"aXYbc"}, {-1, L"XY", L"XYabc"}, {99, L"XY", L"abcXY"},
        {3, L"XY", L"abcXY"}, {1, L"", L"abc"}, {1, nullptr, L"abc"},
    };
    for (Case const& c : cases) {
        ZBStringW s(L"abc");
        int length = s.insert(c.pos, c.text);
        EXPECT_EQ(zbText(s), c.result);
        // insert returns the new length, also when nothing was inserted.
        EXPECT_EQ(length, s.getLength());
    }
    ZBStringW self(L"abc");
    self.insert(1, self.getChars()); // its own text: copied before the block moves
    // The old text goes in after the first character: "a", then "abc", then "bc".
    EXPECT_EQ(zbText(self), L"aabcbc");
}

TEST(WideString, Erase)
{
    // A negative start becomes 0 while the count stays as given, so (-2, 2) removes "ab". A count
    // past the end is cut to what is left; with 2147483647 the sum of start and count would not
    // fit in an int.
    struct Case {
        int start;
        int count;
        wchar_t const* result;
        int length;
    } cases[] = {
        {3, 100, L"abc", 3}, {-2, 2, L"cxyz", 4}, {1, 2, L"axyz", 4},
        {6, 1, L"abcxyz", 6}, {2, 0, L"abcxyz", 6}, {2, -3, L"abcxyz", 6},
        {0, 6, L"", 0}, {5, 2147483647, L"abcxy", 5},
    };
    for (Case const& c : cases) {
        ZBStringW s = zbWideWithCapacity(L"abcxyz", 12);
        ZBStringW other(s);
        EXPECT_EQ(s.erase(c.start, c.count), c.length) << c.start << " " << c.count;
        EXPECT_EQ(zbText(s), c.result);
        EXPECT_EQ(zbText(other), L"abcxyz");
        // Erasing keeps the capacity even when the text first moves to a private block, unlike an
        // append to a shared block.
        EXPECT_EQ(s.getCapacity(), 12);
        // A length of 6 means nothing was erased, and then the block must still be shared.
        if (c.length == 6) {
            EXPECT_EQ(s.getChars(), other.getChars()) << "no private copy";
        }
    }
}

TEST(WideString, Remove)
{
    ZBStringW s(L"aab");
    // The result is the number of characters removed, not the new length.
    EXPECT_EQ(s.remove(L'a'), 2);
    EXPECT_EQ(zbText(s), L"b");

    ZBStringW b(L"bcd");
    ZBStringW other(b);
    EXPECT_EQ(b.remove(L'a'), 0);
    EXPECT_NE(b.getChars(), other.getChars()); // made private all the same
    // The count is 1 because b alone holds its new block.
    EXPECT_EQ(zbRefsOf(b), 1);

    ZBStringW mixed(L"xaxbxx");
    EXPECT_EQ(mixed.remove(L'x'), 4);
    EXPECT_EQ(zbText(mixed), L"ab");
    // The terminator is not treated as a character that can be removed.
    EXPECT_EQ(mixed.remove(L'\0'), 0);
    ZBStringW empty;
    EXPECT_EQ(empty.remove(L'a'), 0);
    EXPECT_TRUE(zbIsSharedEmpty(empty));
}

// --- Replace ------------------------------------------------------------------

TEST(WideString, ReplaceCharacter)
{
    ZBStringW a(L"c:\\dir\\file");
    ZBStringW b(a);
    b.replace(L'\\', L'/');
    EXPECT_EQ(zbText(b), L"c:/dir/file");
    EXPECT_EQ(zbText(a), L"c:\\dir\\file");

    ZBStringW none(L"c:/dir");
    // The second holder shows whether a search without a match made a copy.
    ZBStringW sharer(none);
    none.replace(L'\\', L'/');
    EXPECT_EQ(none.getChars(), sharer.getChars()); // nothing found: no copy
    // Replacing by a zero character would cut the text short, so it does nothing.
    none.replace(L'd', L'\0');
    EXPECT_EQ(zbText(none), L"c:/dir");
}

TEST(WideString, ReplaceText)
{
    // Matches are taken from left to right without overlap, and inserted text is not searched
    // again. That is why "aa" with "a" replaced by "aa" ends at four characters, and why "aaa" has
    // one match of "aa" and keeps its last character. A null replacement deletes the match; a null
    // or empty search text matches nothing.
    struct Case {
        wchar_t const* text;
        wchar_t const* from;
        wchar_t const* to;
        wchar_t const* result;
        int count;
    } cases[] = {
        {L"abab", L"ab", L"xyz", L"xyzxyz", 2},
        {L"aaaa", L"aa", L"a", L"aa", 2},
        {L"aa", L"a", L"aa", L"aaaa", 2},
        {L"a.b.c", L".", nullptr, L"abc", 2},
        {L"a.b.c", L".", L"", L"abc", 2},
        {L"abc", L"", L"x", L"abc", 0},
        {L"abc", nullptr, L"x", L"abc", 0},
        {L"abc", L"d", L"x", L"abc", 0},
        {L"xaxbx", L"x", L"<=>", L"<=>a<=>b<=>", 3},
        {L"aaa", L"aa", L"b", L"ba", 1},
        {L"", L"a", L"b", L"", 0},
    };
    for (Case const& c : cases) {
        ZBStringW s(c.text);
        ZBStringW other(s);
        EXPECT_EQ(s.replace(c.from, c.to), c.count) << zbText(ZBStringW(c.text));
        EXPECT_EQ(zbText(s), c.result);
        EXPECT_EQ(zbText(other), c.text);
    }
}

TEST(WideString, ReplaceGrowsToExactlyTheFinalLength)
{
    ZBStringW s(L"a-b-c");
    s.replace(L"-", L"<=>");
    // Five characters with two matches, each growing by 2, make 9, and the terminator makes 10.
    EXPECT_EQ(s.getCapacity(), 10);
    ZBStringW roomy = zbWideWithCapacity(L"a-b", 20);
    wchar_t const* block = roomy.getChars();
    roomy.replace(L"-", L"<=>");
    EXPECT_EQ(roomy.getChars(), block);
    EXPECT_EQ(roomy.getCapacity(), 20);
    EXPECT_EQ(zbText(roomy), L"a<=>b");
}

TEST(WideString, ReplaceWithItsOwnCharacters)
{
    ZBStringW s(L"ab");
    // Both arguments point into the text being rewritten, so neither may be read after it has
    // changed. The kept "a" followed by "ab" gives "aab".
    s.replace(s.getChars() + 1, s.getChars()); // "b" by "ab"
    EXPECT_EQ(zbText(s), L"aab");
}

// --- Case mapping and reverse -------------------------------------------------

TEST(WideString, CaseMapping)
{
    // The mapping goes character by character and never changes the length, so the sharp s, which
    // has no single-character capital here, stays as it is in upper case.
    ZBStringW a(L"Stra\u00DFe \u00C9t\u00E9 123");
    ZBStringW b(a);
    a.makeUpper();
    EXPECT_EQ(zbText(a), std::wstring(L"STRA\u00DFE \u00C9T\u00C9 123"));
    b.makeLower();
    EXPECT_EQ(zbText(b), std::wstring(L"stra\u00DFe \u00E9t\u00E9 123"));

    ZBStringW upper(L"ABC 1");
    ZBStringW sharer(upper);
    // Digits, blanks and capitals map to themselves, so no private copy is made.
    upper.makeUpper();
    EXPECT_EQ(upper.getChars(), sharer.getChars()); // nothing changed: no copy
}

TEST(WideString, Reverse)
{
    struct Case {
        wchar_t const* text;
        wchar_t const* result;
    } cases[] = {{L"abc", L"cba"}, {L"abcd", L"dcba"}, {L"a", L"a"}, {L"", L""}};
    for (Case const& c : cases) {
        ZBStringW s(c.text);
        ZBStringW other(s);
        s.reverse();
        EXPECT_EQ(zbText(s), c.result);
        EXPECT_EQ(zbText(other), c.text);
        // Even a one-character text gets a private block, although its reverse is the same. The
        // empty text is left out because it stays on the shared empty block.
        if (c.text[0]) {
            EXPECT_NE(s.getChars(), other.getChars());
        }
    }
}

// --- Trimming -----------------------------------------------------------------

TEST(WideString, TrimWhiteSpace)
{
    ZBStringW r(L"  ab  ");
    r.trimRight();
    EXPECT_EQ(zbText(r), L"  ab");
    // The block of 6 + 1 is kept; trimming shortens the text without shrinking the block.
    EXPECT_EQ(r.getCapacity(), 7);
    ZBStringW l(L"  ab  ");
    l.trimLeft();
    EXPECT_EQ(zbText(l), L"ab  ");
    EXPECT_EQ(l.getCapacity(), 7);

    // Tabs, line feeds and carriage returns count as white space. The two strings share a block,
    // so trimming one end of the first must not show in the second.
    ZBStringW mixed(L"\t\n x \r\n");
    ZBStringW mixedLeft(mixed);
    mixed.trimRight();
    EXPECT_EQ(zbText(mixed), L"\t\n x");
    mixedLeft.trimLeft();
    EXPECT_EQ(zbText(mixedLeft), L"x \r\n");

    // With nothing but blanks the trim has to stop at the edge of the text instead of running past
    // it.
    ZBStringW blank(L"   ");
    blank.trimRight();
    EXPECT_EQ(zbText(blank), L"");
    ZBStringW blank2(L"   ");
    blank2.trimLeft();
    EXPECT_EQ(zbText(blank2), L"");
}

TEST(WideString, TrimCharactersAndSets)
{
    ZBStringW s(L"  a b ; ");
    ZBStringW right(s), left(s);
    // The argument is a set, not a suffix: blanks and semicolons are removed in whatever order
    // they come, up to the first other character. The blank between a and b is therefore kept.
    right.trimRight(L" ;");
    EXPECT_EQ(zbText(right), L"  a b");
    left.trimLeft(L" ;");
    EXPECT_EQ(zbText(left), L"a b ; ");

    ZBStringW zeros(L"001200");
    ZBStringW zerosLeft(zeros);
    // Only the zeros at the chosen end go; the pair at the other end stays.
    zeros.trimRight(L'0');
    EXPECT_EQ(zbText(zeros), L"0012");
    zerosLeft.trimLeft(L'0');
    EXPECT_EQ(zbText(zerosLeft), L"1200");
    EXPECT_EQ(zbText(s), L"  a b ; ");
}

TEST(WideString, TrimmingNothingTakesNoCopy)
{
    ZBStringW s(L"abc");
    // One pair of strings goes through all ten calls, so a single pointer comparison at the end
    // covers each of them.
    ZBStringW sharer(s);
    s.trimRight();
    s.trimLeft();
    s.trimRight(L'x');
    s.trimLeft(L'x');
    s.trimLeft(L'\0');
    s.trimRight(L'\0');
    s.trimRight(L"xy");
    s.trimLeft(L"xy");
    s.trimRight(static_cast<wchar_t const*>(nullptr));
    s.trimLeft(L"");
    EXPECT_EQ(s.getChars(), sharer.getChars());
    EXPECT_EQ(zbText(s), L"abc");
}

// --- Extraction ---------------------------------------------------------------

TEST(WideString, Substring)
{
    // A negative start is moved to 0 without shortening the count, so (-5, 2) gives "he". The
    // count is cut to what is left, and a start at the end or a count below 1 gives the shared
    // empty text.
    struct Case {
        int start;
        int count;
        wchar_t const* result;
    } cases[] = {
        {0, 3, L"hel"}, {1, 2, L"el"}, {-5, 2, L"he"}, {2, 10, L"llo"}, {5, 1, L""},
        {1, 0, L""},    {0, -1, L""},  {1, -1, L""},   {4, 1, L"o"},    {2, 2147483647, L"llo"},
    };
    ZBStringW s(L"hello");
    for (Case const& c : cases) {
        ZBStringW part = s.substring(c.start, c.count);
        EXPECT_EQ(zbText(part), c.result) << c.start << " " << c.count;
        if (c.result[0] == 0) {
            EXPECT_TRUE(zbIsSharedEmpty(part));
        } else {
            EXPECT_EQ(part.getCapacity(), part.getLength() + 1);
        }
    }
    // Asking for the whole text, or more, returns another holder of the same block instead of a
    // copy.
    for (int count : {5, 6}) {
        ZBStringW whole = s.substring(0, count);
        EXPECT_EQ(whole.getChars(), s.getChars());
    }
    // Each holder from the loop is gone, so s is the only one left.
    EXPECT_EQ(zbRefsOf(s), 1);
}

TEST(WideString, LeftAndRight)
{
    ZBStringW s(L"hello");
    EXPECT_EQ(zbText(s.left(4)), L"hell");
    EXPECT_EQ(zbText(s.right(4)), L"ello");
    EXPECT_EQ(zbText(s.right(2)), L"lo");
    EXPECT_EQ(s.left(5).getChars(), s.getChars());
    EXPECT_EQ(s.left(6).getChars(), s.getChars());
    EXPECT_EQ(s.right(5).getChars(), s.getChars());
    // A count above the length means the whole text, and the block is shared.
    EXPECT_EQ(s.right(100).getChars(), s.getChars());
    EXPECT_TRUE(zbIsSharedEmpty(s.left(0)));
    EXPECT_TRUE(zbIsSharedEmpty(s.right(-1)));
}

TEST(WideString, Indent)
{
    // The blanks go in front of every line, and an empty line gets them too. A line feed at the
    // very end does not start another line, so "a\n" is indented once, and an empty text has no
    // line at all.
    struct Case {
        wchar_t const* text;
        int n;
        wchar_t const* result;
    } cases[] = {
        {L"a\nb", 2, L"  a\n  b"},
        {L"a\n", 2, L"  a\n"},
        {L"\n\n", 2, L"  \n  \n"},
        {L"abc", 1, L" abc"},
        {L"", 3, L""},
    };
    for (Case const& c : cases) {
        ZBStringW r = ZBStringW(c.text).indent(c.n);
        EXPECT_EQ(zbText(r), c.result);
        EXPECT_EQ(r.getCapacity(), r.getLength() + 1);
    }
    ZBStringW s(L"a\nb");
    // With no blanks to add, the result shares the block.
    EXPECT_EQ(s.indent(0).getChars(), s.getChars());
}

// --- Searching ----------------------------------------------------------------

TEST(WideString, FindLastCharacter)
{
    ZBStringW s(L"a.b.c");
    EXPECT_EQ(s.findLast(L'.'), 3);
    EXPECT_EQ(s.findLast(L'x'), -1);
    EXPECT_EQ(s.findLast(L'\0'), -1);
    // The position is the last index looked at, itself included: the dots are at 1 and 3, so 3
    // finds 3 but 2 finds 1. A position past the end searches everything, and a negative one finds
    // nothing.
    struct Case {
        int pos;
        int result;
    } cases[] = {{2, 1}, {3, 3}, {0, -1}, {-1, -1}, {99, 3}, {4, 3}};
    for (Case const& c : cases)
        EXPECT_EQ(s.findLast(L'.', c.pos), c.result) << c.pos;
    EXPECT_EQ(ZBStringW(L"abcde").findLast(L'e', 10), 4);
    EXPECT_EQ(s.findLast(L'\0', 3), -1);
}

TEST(WideString, FindLastText)
{
    // The position limits where a match may start, not where it ends. From 3, "bc" gives 1 because
    // the later match starts at 4, while "xbc" gives 3 although it runs on to index 5.
    ZBStringW s(L"xbcxbc");
    struct Case {
        wchar_t const* text;
        int pos;
        int result;
    } cases[] = {
        {L"bc", 99, 4}, {L"bc", 3, 1}, {L"bc", 0, -1}, {L"xbc", 3, 3},
        {L"xbc", 2, 0}, {L"", 5, -1},  {nullptr, 5, -1}, {L"bc", -1, -1},
        {L"xbcxbcx", 10, -1},
    };
    for (Case const& c : cases)
        EXPECT_EQ(s.findLast(c.text, c.pos), c.result) << c.pos;
}

TEST(WideString, FindOneOfAndCountOf)
{
    // The result is an index into the text, whichever character of the set is found there. A
    // negative start searches from the beginning, and a start at the length finds nothing.
    ZBStringW s(L"ab;cd,e");
    EXPECT_EQ(s.findOneOf(L",;", 0), 2);
    EXPECT_EQ(s.findOneOf(L",;", 3), 5);
    EXPECT_EQ(s.findOneOf(L",;", -4), 2);
    EXPECT_EQ(s.findOneOf(L",;", 7), -1);
    EXPECT_EQ(s.findOneOf(L"xyz", 0), -1);
    EXPECT_EQ(s.findOneOf(L"", 0), -1);
    EXPECT_EQ(s.findOneOf(nullptr, 0), -1);

    // The dots are at 1, 3 and 5, so counting from 2 leaves two of them.
    ZBStringW dots(L"a.b.c.");
    EXPECT_EQ(dots.countOf(L'.', 0), 3);
    EXPECT_EQ(dots.countOf(L'.', 2), 2);
    EXPECT_EQ(dots.countOf(L'.', 6), 0);
    EXPECT_EQ(dots.countOf(L'.', -3), 3);
    EXPECT_EQ(dots.countOf(L'\0', 0), 0);
}

TEST(WideString, MatchUsesTheWildcardMatcher)
{
    // Matching is case-sensitive, and a null pattern matches.
    ZBStringW s(L"chart.kcs");
    EXPECT_TRUE(s.match(L"*.kcs"));
    EXPECT_FALSE(s.match(L"*.KCS"));
    EXPECT_TRUE(s.match(nullptr));
}

// --- Lists of strings -----------------------------------------------------------

namespace {

std::vector<std::wstring> splitToVector(wchar_t const* text, wchar_t const* separators, int collapse)
{
    ZBTOArray<ZBStringW> parts;
    // The temporary string is destroyed at the end of this statement, so the parts must hold their
    // text independently of it.
    ZBStringW(text).split(parts, separators, collapse);
    return zbTexts(parts);
}

} // namespace

TEST(WideString, Split)
{
    typedef std::vector<std::wstring> Parts;
    // Null or empty separators stand for a semicolon. Without collapsing, n separators give n + 1
    // parts, except that an empty text gives none. Collapsing treats a run of separators as one,
    // but a run at either end still leaves an empty part there: "a;;;b;;" gives "a", "b" and an
    // empty one.
    struct Case {
        wchar_t const* text;
        wchar_t const* separators;
        int collapse;
        Parts parts;
    } cases[] = {
        {L"a;b", nullptr, 0, {L"a", L"b"}},
        {L"a;", nullptr, 0, {L"a", L""}},
        {L";a", nullptr, 0, {L"", L"a"}},
        {L"a;;b", nullptr, 0, {L"a", L"", L"b"}},
        {L"", nullptr, 0, {}},
        {L";", nullptr, 0, {L"", L""}},
        {L";;", L"", 0, {L"", L"", L""}},
        {L"a;;b", nullptr, 1, {L"a", L"b"}},
        {L";;a", nullptr, 1, {L"", L"a"}},
        {L"a;;", nullptr, 1, {L"a", L""}},
        {L"a;;;b;;", nullptr, 1, {L"a", L"b", L""}},
        {L"c:\\dir/file", L"/\\", 0, {L"c:", L"dir", L"file"}},
        {L"x|y", L"|", 0, {L"x", L"y"}},
        {L"a,b", nullptr, 0, {L"a,b"}},
    };
    for (Case const& c : cases)
        EXPECT_EQ(splitToVector(c.text, c.separators, c.collapse), c.parts) << zbText(ZBStringW(c.text));
}

TEST(WideString, SplitEmptiesTheArrayFirstAndSharesEmptyParts)
{
    ZBTOArray<ZBStringW> parts;
    ZBStringW(L"x;y;z").split(parts, nullptr, 0);
    // Splitting into the same array again replaces the three earlier parts instead of adding to
    // them.
    ZBStringW(L";b").split(parts, nullptr, 0);
    ASSERT_EQ(parts.count, 2);
    EXPECT_TRUE(zbIsSharedEmpty(parts.data[0]));
    EXPECT_EQ(zbText(parts.data[1]), L"b");
    // A part has its own block, sized for one character and the terminator.
    EXPECT_EQ(parts.data[1].getCapacity(), 2);
    ZBStringW().split(parts, nullptr, 0);
    EXPECT_EQ(parts.count, 0);
}

TEST(WideString, SplitMayCutAnElementOfItsOwnOutput)
{
    // The text and the separators are both elements of the output array,
    // each the only holder of its block.
    ZBTOArray<ZBStringW> parts;
    ASSERT_TRUE(parts.append(ZBStringW(L"a|b;c")));
    ASSERT_TRUE(parts.append(ZBStringW(L"|;")));
    // Emptying the output array destroys both the text and the separators, so split has to keep
    // hold of them, or have finished reading them, before it lets the old elements go.
    parts.data[0].split(parts, parts.data[1].getChars(), 0);
    EXPECT_EQ(zbTexts(parts), (std::vector<std::wstring>{L"a", L"b", L"c"}));
}

TEST(WideString, SplitOutOfMemoryLeavesNoParts)
{
    ZBTOArray<ZBStringW> parts;
    ZBStringW text(L"a;b;c");
    // The text is built before the failure starts, so it does not use up one of the two
    // allocations allowed. The second part then fails, and the array with the first part in it is
    // given up as a whole.
    ZBAllocFailure fail(2); // the array block and one part
    text.split(parts, nullptr, 0);
    EXPECT_EQ(parts.count, 0);
    EXPECT_EQ(parts.data, nullptr);
}

TEST(WideString, Join)
{
    // The string that join is called on is the separator. The arguments after the items are their
    // number, the first index and how many to take; (1, 5) is cut to the two items left, and a
    // start of -2 becomes 0 with the count of 2 unchanged.
    ZBStringW items[] = {ZBStringW(L"a"), ZBStringW(L"bb"), ZBStringW(L"ccc")};
    ZBStringW sep(L", ");
    struct Case {
        int start;
        int count;
        wchar_t const* result;
    } cases[] = {
        {0, 3, L"a, bb, ccc"}, {1, 5, L"bb, ccc"}, {0, -1, L""}, {-2, 2, L"a, bb"},
        {2, 5, L"ccc"},        {3, 1, L""},        {0, 0, L""},  {5, 1, L""},
    };
    for (Case const& c : cases) {
        ZBStringW joined = sep.join(items, 3, c.start, c.count);
        EXPECT_EQ(zbText(joined), c.result) << c.start << " " << c.count;
        if (c.result[0]) {
            EXPECT_EQ(joined.getCapacity(), joined.getLength() + 1);
        } else {
            EXPECT_TRUE(zbIsSharedEmpty(joined));
        }
    }
    ZBStringW empties[] = {ZBStringW(), ZBStringW()};
    // Nothing but empty items and an empty separator gives no characters, so the shared empty text
    // is returned instead of a new block.
    EXPECT_TRUE(zbIsSharedEmpty(ZBStringW().join(empties, 2, 0, 2)));
    EXPECT_EQ(zbText(ZBStringW(L"-").join(empties, 2, 0, 2)), L"-");
}

// --- Number text ----------------------------------------------------------------

TEST(WideString, ParseFirstInt)
{
    // Reads the first run of digits and ignores all else, including a minus sign, so "-17" gives
    // 17. A number too large for an int gives 0, while 2147483647 is still accepted.
    struct Case {
        wchar_t const* text;
        int value;
    } cases[] = {
        {L"abc42xyz7", 42}, {L"-17", 17}, {L"none", 0}, {L"", 0},
        {L"v99999999999", 0}, {L"0012", 12}, {L"x2147483647", 2147483647},
    };
    for (Case const& c : cases)
        EXPECT_EQ(ZBStringW(c.text).parseFirstInt(), c.value) << zbText(ZBStringW(c.text));
}

TEST(WideString, HexText)
{
    EXPECT_EQ(zbText(zbHexTextW(0)), L"0");
    EXPECT_EQ(zbText(zbHexTextW(255)), L"ff");
    EXPECT_EQ(zbText(zbHexTextW(0xFFFFFFFFu)), L"ffffffff");
    EXPECT_EQ(zbText(zbHexTextW(65536)), L"10000");
}

TEST(WideString, GroupDigits)
{
    // Groups of three are counted from the end, and a leading sign is not part of them, so "-1234"
    // gives "-1,234". The characters need not be digits. Only the first count characters are used:
    // "12345" with 2 gives "12".
    struct Case {
        wchar_t const* digits;
        int count;
        wchar_t const* result;
    } cases[] = {
        {L"1234567", 7, L"1,234,567"}, {L"-1234", 5, L"-1,234"}, {L"123456", 6, L"123,456"},
        {L"+", 1, L"+"},               {L"123", 3, L"123"},      {L"1234", 0, L""},
        {L"+1234", 5, L"+1,234"},      {L"pqrstuv", 7, L"p,qrs,tuv"}, {L"12345", 2, L"12"},
        {nullptr, 3, L""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(zbText(zbGroupDigits(c.digits, c.count, L',')), c.result) << c.count;

    std::wstring hundred(100, L'0');
    ZBStringW grouped = zbGroupDigits(hundred.c_str(), 100, L'.');
    // The leading group has one character and 33 groups of three follow, each after a separator:
    // 100 + 33.
    EXPECT_EQ(grouped.getLength(), 133);
    EXPECT_EQ(grouped.countOf(L'.', 0), 33);
    std::wstring longer(101, L'1');
    // A text of more than 100 characters comes back without separators.
    EXPECT_EQ(zbText(zbGroupDigits(longer.c_str(), 101, L',')), longer);
}

// --- Copy to a byte buffer --------------------------------------------------------

TEST(WideString, CopyToBuffer)
{
    char buffer[8];
    // The filler makes it visible which bytes a call has written.
    memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(zbCopyToBufferW(L"h\u00E9", buffer, 8), 1);
    EXPECT_STREQ(buffer, "h\xC3\xA9");
    EXPECT_EQ(zbCopyToBufferW(L"h\u00E9", buffer, 4), 1); // exactly fits

    // Too small: whole characters that fit in size - 1 bytes, terminated.
    memset(buffer, 'Z', sizeof buffer);
    // The second character needs two bytes, but only one is left beside the terminator, so it is
    // left out whole instead of being split.
    EXPECT_EQ(zbCopyToBufferW(L"h\u00E9", buffer, 3), 0);
    EXPECT_STREQ(buffer, "h");
    EXPECT_EQ(buffer[3], 'Z');
    EXPECT_EQ(zbCopyToBufferW(L"abcdef", buffer, 4), 0);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(zbCopyToBufferW(L"abc", buffer, 1), 0);
    EXPECT_STREQ(buffer, "");

    memset(buffer, 'Z', sizeof buffer);
    // A null text does not even write a terminator, as the filler in the first byte shows below.
    EXPECT_EQ(zbCopyToBufferW(nullptr, buffer, 8), 0);
    EXPECT_EQ(zbCopyToBufferW(L"abc", buffer, 0), 0);
    EXPECT_EQ(zbCopyToBufferW(L"abc", nullptr, 8), 0);
    EXPECT_EQ(buffer[0], 'Z');
}

// --- Formatting -------------------------------------------------------------------

TEST(WideString, FormatReplacesTheText)
{
    ZBStringW s(L"old");
    s.format(L"%d-%ls", 42, L"x");
    EXPECT_EQ(zbText(s), L"42-x");
    // The cast is needed because format has a wide and a narrow overload, and a bare nullptr fits
    // both.
    s.format(static_cast<wchar_t const*>(nullptr));
    EXPECT_TRUE(zbIsSharedEmpty(s));

    ZBStringW e;
    e.format(L"");
    EXPECT_EQ(e.getLength(), 0);
    EXPECT_FALSE(zbIsSharedEmpty(e)); // an empty text in a block of its own

    EXPECT_EQ(zbText(zbFormatW(L"%03d|%lc", 7, L'\u00E9')), std::wstring(L"007|\u00E9"));
    EXPECT_TRUE(zbIsSharedEmpty(zbFormatW(nullptr)));
}

TEST(WideString, FormatReusesARoomyPrivateBlock)
{
    ZBStringW s = zbWideWithCapacity(L"abc", 10);
    wchar_t const* block = s.getChars();
    // Nine digits and the terminator fill the capacity of 10 exactly, so the private block is
    // reused.
    s.format(L"%d", 123456789);
    EXPECT_EQ(s.getChars(), block);
    EXPECT_EQ(s.getCapacity(), 10);
    EXPECT_EQ(zbText(s), L"123456789");

    ZBStringW shared(s); // shared: a new block of exactly the text
    shared.format(L"%d", 1);
    EXPECT_EQ(shared.getCapacity(), 2);
    EXPECT_EQ(zbText(s), L"123456789");
}

TEST(WideString, FormatOfLongTexts)
{
    // The lengths lie on both sides of 511 characters, where formatting goes from one pass to two.
    for (int length : {510, 511, 512, 600}) {
        std::wstring text(static_cast<size_t>(length), L'a');
        // A different last character shows whether the end of the text was lost at the limit.
        text[static_cast<size_t>(length) - 1] = L'z';

        ZBStringW roomy = zbWideWithCapacity(L"", 1000);
        wchar_t const* block = roomy.getChars();
        roomy.format(L"%ls", text.c_str());
        EXPECT_EQ(zbText(roomy), text);
        EXPECT_EQ(roomy.getChars(), block);
        EXPECT_EQ(roomy.getCapacity(), 1000);

        ZBStringW small = zbWideWithCapacity(L"", 4);
        small.format(L"%ls", text.c_str());
        EXPECT_EQ(zbText(small), text);
        EXPECT_EQ(small.getCapacity(), length + 1);
    }
}

TEST(WideString, FormatMayReadItsOwnText)
{
    // Arguments that point into the string, whether the result needs a new
    // block or fits the one it has, and whether it is formatted once (up to
    // 511 characters) or twice.
    std::wstring part(300, L'p');
    // Two different first characters make the argument that starts one character later
    // distinguishable from the whole text.
    part[0] = L'a';
    part[1] = L'b';
    for (int capacity : {0, 2000}) {
        // With 100 characters the result has 202 and is formatted once; with 300 it has 602 and
        // takes the second pass.
        for (size_t cut : {size_t(100), part.size()}) {
            SCOPED_TRACE(testing::Message() << "capacity " << capacity << ", part " << cut);
            std::wstring piece = part.substr(0, cut);
            ZBStringW s = zbWideWithCapacity(piece.c_str(), capacity);
            wchar_t const* block = s.getChars();
            s.format(L"[%ls+%ls]", s.getChars(), s.getChars() + 1);
            EXPECT_EQ(zbText(s), L"[" + piece + L"+" + piece.substr(1) + L"]");
            if (capacity > 0) {
                EXPECT_EQ(s.getChars(), block); // the block with room is kept
            }
        }
    }
}

TEST(WideString, FormatWithAUTF8Format)
{
    ZBStringW s(L"old");
    s.format("\xC3\xA9%d", 5);
    EXPECT_EQ(zbText(s), std::wstring(L"\u00E95"));
    // An empty narrow format gives the shared empty text, whereas an empty wide format takes a
    // block of its own.
    s.format("");
    EXPECT_TRUE(zbIsSharedEmpty(s));
    // Puts a text back first, so that the effect of the null format can be seen.
    s.format("x");
    s.format(static_cast<char const*>(nullptr));
    EXPECT_TRUE(zbIsSharedEmpty(s));
}

TEST(WideString, FormatOutOfMemoryKeepsTheText)
{
    ZBStringW s(L"keep");
    ZBAllocFailure fail;
    s.format(L"%ls", L"a longer text");
    EXPECT_EQ(zbText(s), L"keep");
    // Five digits and the terminator need 6, one more than the block of "keep" holds.
    s.format("%d", 12345);
    EXPECT_EQ(zbText(s), L"keep");
    s.format(L"%d", 1); // fits the private block: no memory needed
    EXPECT_EQ(zbText(s), L"1");
}

TEST(WideString, DecimalTextWithoutTrailingZeros)
{
    // The value is rounded to the given number of decimals, then trailing zeros and a bare point
    // are removed: 0.001 with 2 decimals becomes 0.00 and then 0. Zeros before the point stay, so
    // 100 with no decimals is still 100.
    struct Case {
        double value;
        int decimals;
        wchar_t const* text;
    } cases[] = {
        {1.5, 3, L"1.5"},   {2.0, 2, L"2"},     {100.0, 0, L"100"},   {0.0, 2, L"0"},
        {0.001, 2, L"0"},   {-0.25, 6, L"-0.25"}, {10.0, 1, L"10"},   {1e21, 2, L"1000000000000000000000"},
        {1234.5678, 2, L"1234.57"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(zbText(zbDoubleTextW(c.value, c.decimals)), c.text) << c.value;
        // A float does not hold values such as 1234.5678 or 1e21 exactly, so its text is compared
        // with that of the same float widened to double, not with the table.
        EXPECT_EQ(zbText(zbFloatTextW(static_cast<float>(c.value), c.decimals)),
                  zbText(zbDoubleTextW(static_cast<float>(c.value), c.decimals)));
    }
    EXPECT_EQ(zbText(zbFloatTextW(1.5f, 2)), L"1.5");
}
