/*
 * Exercises editing, searching, splitting and number formatting on narrow strings whose copies
 * share one block. Many tests copy a string, edit one of the two, and check the text, the
 * untouched copy and the capacity: equal character pointers mean the block is still shared, and a
 * capacity of length + 1 means it was sized to fit. Text is handled as bytes, so UTF-8 sequences
 * in the tables catch code that takes bytes from 0x80 for letters or spaces. Number texts are also
 * compared with Python. The last test repeats part of this on ZBStringU8.
 */
#include "base/narrow_string.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/cs_list.h"
#include "base/tarray.h"
#include "support/alloc_failure.h"
#include "support/python_run.h"
#include "support/string_probe.h"

namespace {

std::string bytes(ZBStringBase<char> const& s)
{
    return zbText(s);
}

// A narrow string holding the bytes of a NUL-terminated text as they are.
ZBStringA narrow(char const* text)
{
    // The length passed is that of strlen, so the text ends at its first NUL. The block comes out
    // at length + 1, which later capacity checks rely on: "old" has a capacity of 4.
    ZBStringA s;
    s.append(text, static_cast<int>(strlen(text)));
    return s;
}

} // namespace

// --- Case mapping, replacing, removing -------------------------------------------

TEST(NarrowStringOps, CaseMappingLeavesBytesFrom0x80)
{
    // The literals are split after an escape when a hex digit follows, because "\x9Fe" would be
    // read as one longer escape.
    ZBStringA a = narrow("Stra\xC3\x9F" "e \xC3\x89t\xC3\xA9 x1"); // "Straße Été x1" in UTF-8
    ZBStringA b(a);
    a.makeUpper();
    EXPECT_EQ(bytes(a), "STRA\xC3\x9F" "E \xC3\x89T\xC3\xA9 X1");
    b.makeLower();
    EXPECT_EQ(bytes(b), "stra\xC3\x9F" "e \xC3\x89t\xC3\xA9 x1");

    ZBStringA upper = narrow("AB \xC3\xA9 1");
    ZBStringA sharer(upper);
    upper.makeUpper();
    EXPECT_EQ(upper.getChars(), sharer.getChars()); // nothing changed: no copy
}

TEST(NarrowStringOps, ReplaceByte)
{
    ZBStringA a = narrow("a.b.c");
    ZBStringA sharer(a);
    // The byte form returns 0 even though it replaces two points here; a count comes from the text
    // form.
    EXPECT_EQ(a.replace('.', '/'), 0);
    EXPECT_EQ(bytes(a), "a/b/c");
    EXPECT_EQ(bytes(sharer), "a.b.c");

    ZBStringA none = narrow("a/b");
    ZBStringA other(none);
    none.replace('.', '/');
    // NUL is refused on either side. Writing one would end the text before its stored length, and
    // looking for one must not hit the terminator.
    none.replace('a', '\0');
    none.replace('\0', 'x');
    EXPECT_EQ(none.getChars(), other.getChars()); // nothing to change: no copy
    EXPECT_EQ(bytes(none), "a/b");
}

TEST(NarrowStringOps, ReplaceText)
{
    // Matches are taken from the left without overlapping, and inserted text is not searched
    // again. "aaa" with "aa" replaced by "b" matches at 0 and leaves one a, so the result is "ba"
    // with a count of 1. A null or empty search text changes nothing, while a null replacement
    // deletes the matches.
    struct Case {
        char const* text;
        char const* find;
        char const* with;
        char const* result;
        int count;
    } cases[] = {
        {"aXbXc", "X", "-", "a-b-c", 2},
        {"aXbXc", "X", "<=>", "a<=>b<=>c", 2},
        {"aaa", "a", "aa", "aaaaaa", 3},
        {"abab", "ab", "xyz", "xyzxyz", 2},
        {"aaaa", "aa", "a", "aa", 2},
        {"aaa", "aa", "b", "ba", 1},
        {"a.b.c", ".", nullptr, "abc", 2},
        {"a.b.c", ".", "", "abc", 2},
        {"abc", "", "x", "abc", 0},
        {"abc", nullptr, "x", "abc", 0},
        {"abc", "d", "x", "abc", 0},
        {"", "a", "b", "", 0},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9", "e", "ete", 2},
    };
    for (Case const& c : cases) {
        ZBStringA s = narrow(c.text);
        ZBStringA other(s);
        EXPECT_EQ(s.replace(c.find, c.with), c.count) << c.text;
        EXPECT_EQ(bytes(s), c.result);
        EXPECT_EQ(bytes(other), c.text);
        if (c.count > 0) {
            EXPECT_GE(s.getCapacity(), s.getLength() + 1);
        }
    }
}

TEST(NarrowStringOps, ReplaceSizesTheBlockToTheFinalLength)
{
    // Two matches grow by two characters each: 5 + 2 * 2 = 9, plus the terminator.
    ZBStringA grows = narrow("aXbXc");
    grows.replace("X", "<=>");
    EXPECT_EQ(grows.getCapacity(), 10); // exactly the final length + 1

    // Six is just the five characters and the terminator, and the block has no sharer, so the edit
    // needs no new block.
    ZBStringA same = zbNarrowWithCapacity("aXbXc", 6);
    char const* block = same.getChars();
    same.replace("X", "-");
    EXPECT_EQ(same.getChars(), block); // equal lengths: in place
    EXPECT_EQ(bytes(same), "a-b-c");

    // A growing text stays in place too while its private block has room: "a<=>b" needs 6 of the
    // 20.
    ZBStringA roomy = zbNarrowWithCapacity("a-b", 20);
    block = roomy.getChars();
    roomy.replace("-", "<=>");
    EXPECT_EQ(roomy.getChars(), block);
    EXPECT_EQ(roomy.getCapacity(), 20);
    EXPECT_EQ(bytes(roomy), "a<=>b");
}

TEST(NarrowStringOps, ReplaceWithItsOwnBytes)
{
    ZBStringA s = narrow("ab");
    // Both arguments point into the string being edited. The result must come from their bytes as
    // they were before the call, or the edit would change its own search text and replacement.
    s.replace(s.getChars() + 1, s.getChars()); // "b" by "ab"
    EXPECT_EQ(bytes(s), "aab");
}

TEST(NarrowStringOps, Remove)
{
    struct Case {
        char const* text;
        char c;
        char const* result;
        int removed;
    } cases[] = {
        {"aaaa", 'a', "", 4}, {"baab", 'a', "bb", 2}, {"xyz", 'a', "xyz", 0}, {"xyz", '\0', "xyz", 0},
    };
    for (Case const& c : cases) {
        ZBStringA s = narrow(c.text);
        int capacity = s.getCapacity();
        // The bytes that stay are closed up within the block, so the capacity does not shrink with
        // the length.
        EXPECT_EQ(s.remove(c.c), c.removed) << c.text;
        EXPECT_EQ(bytes(s), c.result);
        EXPECT_EQ(s.getCapacity(), capacity);
    }
    ZBStringA b = narrow("xyz");
    ZBStringA other(b);
    b.remove('a');
    // This differs from replace, which keeps sharing when it finds nothing to change. A caller
    // cannot take an unchanged text to mean an unchanged pointer.
    EXPECT_NE(b.getChars(), other.getChars()); // made private all the same
    ZBStringA empty;
    EXPECT_EQ(empty.remove('a'), 0);
    EXPECT_TRUE(zbIsSharedEmpty(empty));
}

// --- Insert, erase, reverse ---------------------------------------------------------

TEST(NarrowStringOps, InsertByte)
{
    // Positions are clamped to the text: -5 inserts at 0 and 99 at the end. A NUL inserts nothing,
    // and the length is returned unchanged.
    struct Case {
        int position;
        char c;
        char const* result;
        int length;
    } cases[] = {
        {1, 'X', "aXbc", 4}, {-5, 'X', "Xabc", 4}, {99, 'X', "abcX", 4}, {3, 'X', "abcX", 4}, {1, '\0', "abc", 3},
    };
    for (Case const& c : cases) {
        ZBStringA s = narrow("abc");
        ZBStringA other(s);
        EXPECT_EQ(s.insert(c.position, c.c), c.length) << c.position;
        EXPECT_EQ(bytes(s), c.result);
        EXPECT_EQ(s.getCapacity(), c.length + 1);
        EXPECT_EQ(bytes(other), "abc");
    }
}

TEST(NarrowStringOps, InsertText)
{
    struct Case {
        int position;
        char const* text;
        char const* result;
    } cases[] = {
        {1, "XY", "aXYbc"}, {-1, "XY", "XYabc"}, {99, "XY", "abcXY"}, {1, "", "abc"}, {1, nullptr, "abc"},
    };
    for (Case const& c : cases) {
        ZBStringA s = narrow("abc");
        ZBStringA other(s);
        EXPECT_EQ(s.insert(c.position, c.text), static_cast<int>(strlen(c.result))) << c.position;
        EXPECT_EQ(bytes(s), c.result);
        EXPECT_EQ(s.getCapacity(), s.getLength() + 1);
        EXPECT_EQ(bytes(other), "abc");
    }
    // A text inside the string's own block is copied before the block moves.
    ZBStringA self = narrow("abc");
    // The text to insert is the string itself, so "a", "abc" and "bc" are put together.
    self.insert(1, self.getChars());
    EXPECT_EQ(bytes(self), "aabcbc");
    // With room for 20 the block can stay, but its bytes still move. Shifting "abc" right by two
    // leaves "ba" where the source "bc" stood, so the source has to be copied first here as well.
    ZBStringA roomy = zbNarrowWithCapacity("abc", 20);
    roomy.insert(0, roomy.getChars() + 1);
    EXPECT_EQ(bytes(roomy), "bcabc");
}

TEST(NarrowStringOps, Erase)
{
    // A negative start becomes 0 and the count is not reduced for it: -1 with 2 removes "pq". A
    // count beyond the end is cut to what is left. Start 5 with the largest int would overflow if
    // the two were added, so the count has to be compared with length - start.
    struct Case {
        int start;
        int count;
        char const* result;
        int length;
    } cases[] = {
        {1, 2, "pstu", 4},   {-1, 2, "rstu", 4},  {2, 99, "pq", 2},      {2, -1, "pqrstu", 6},
        {6, 1, "pqrstu", 6}, {2, 0, "pqrstu", 6}, {0, 6, "", 0},         {5, 2147483647, "pqrst", 5},
    };
    for (Case const& c : cases) {
        ZBStringA s = zbNarrowWithCapacity("pqrstu", 12);
        ZBStringA other(s);
        EXPECT_EQ(s.erase(c.start, c.count), c.length) << c.start << " " << c.count;
        EXPECT_EQ(bytes(s), c.result);
        EXPECT_EQ(bytes(other), "pqrstu");
        // The private copy takes over the capacity of 12 instead of being sized to the shorter
        // text.
        EXPECT_EQ(s.getCapacity(), 12);
        // Length 6 means that nothing was erased, and then the two strings must still share their
        // block.
        if (c.length == 6) {
            EXPECT_EQ(s.getChars(), other.getChars()) << "no private copy";
        }
    }
}

TEST(NarrowStringOps, ReverseTurnsBytesRound)
{
    // The order is turned byte by byte, so the two bytes of a UTF-8 sequence change places and the
    // result is no longer valid UTF-8.
    struct Case {
        char const* text;
        char const* result;
    } cases[] = {{"abc", "cba"}, {"abcd", "dcba"}, {"a", "a"}, {"", ""}, {"x\xC3\xA9", "\xA9\xC3x"}};
    for (Case const& c : cases) {
        ZBStringA s = narrow(c.text);
        ZBStringA other(s);
        s.reverse();
        EXPECT_EQ(bytes(s), c.result);
        EXPECT_EQ(bytes(other), c.text);
    }
}

// --- Trimming ----------------------------------------------------------------------

TEST(NarrowStringOps, TrimSetsAndBytes)
{
    ZBStringA s = narrow("  a b ; ");
    // Both start as sharers of s, so the trims must not touch its block. Their private blocks keep
    // the size for 8 characters and the terminator, although the trimmed texts are shorter.
    ZBStringA right(s), left(s);
    right.trimRight(" ;");
    EXPECT_EQ(bytes(right), "  a b");
    EXPECT_EQ(right.getCapacity(), 9);
    left.trimLeft(" ;");
    EXPECT_EQ(bytes(left), "a b ; ");
    EXPECT_EQ(left.getCapacity(), 9);
    EXPECT_EQ(bytes(s), "  a b ; ");

    ZBStringA blank = narrow("   "), blankLeft = narrow("   ");
    blank.trimRight(" ");
    EXPECT_EQ(bytes(blank), "");
    blankLeft.trimLeft(' ');
    EXPECT_EQ(bytes(blankLeft), "");

    // Trimming works on one end at a time: zeros at the other end stay.
    ZBStringA zeros = narrow("001200"), zerosLeft = narrow("001200");
    zeros.trimRight('0');
    EXPECT_EQ(bytes(zeros), "0012");
    zerosLeft.trimLeft('0');
    EXPECT_EQ(bytes(zerosLeft), "1200");
}

TEST(NarrowStringOps, TrimWhiteSpaceStopsAtBytesFrom0x80)
{
    // White space is the space and \t, \n, \v, \f and \r. Bytes such as 0xA0 and 0x85 are spaces
    // in some single-byte character sets, but here they may belong to a UTF-8 sequence, so they
    // stop the trim.
    struct Case {
        char const* text;
        char const* right;
        char const* left;
    } cases[] = {
        {"\t\n x \r\n", "\t\n x", "x \r\n"},
        {"\v\f a \f\v", "\v\f a", "a \f\v"},
        {"\xE9 x \xE9", "\xE9 x \xE9", "\xE9 x \xE9"},
        {" \xC2\xA0", " \xC2\xA0", "\xC2\xA0"},          // U+00A0 as bytes: not white space
        {"\x85 x \x85", "\x85 x \x85", "\x85 x \x85"},  // neither is 0x85
        {"   ", "", ""},
    };
    for (Case const& c : cases) {
        ZBStringA right = narrow(c.text), left = narrow(c.text);
        right.trimRight();
        EXPECT_EQ(bytes(right), c.right) << c.text;
        left.trimLeft();
        EXPECT_EQ(bytes(left), c.left) << c.text;
    }
}

TEST(NarrowStringOps, TrimmingNothingTakesNoCopy)
{
    ZBStringA s = narrow("abc");
    ZBStringA sharer(s);
    // A trim returns the string itself, so the whole chain works on s. A NUL byte, a null set and
    // an empty set trim nothing, and a set without the end characters takes no private copy
    // either.
    s.trimRight().trimLeft().trimRight('x').trimLeft('x').trimRight('\0').trimLeft('\0');
    s.trimRight("xy").trimLeft("xy").trimRight(static_cast<char const*>(nullptr)).trimLeft("");
    EXPECT_EQ(s.getChars(), sharer.getChars());
    EXPECT_EQ(bytes(s), "abc");
}

// --- Searching ----------------------------------------------------------------------

TEST(NarrowStringOps, FindLastByte)
{
    ZBStringA s = narrow("a.b.c");
    EXPECT_EQ(s.findLast('.'), 3);
    EXPECT_EQ(s.findLast('x'), -1);
    EXPECT_EQ(s.findLast('\0'), -1);
    // The position is the last index at which a match may stand. With points at 1 and 3, a search
    // from 2 finds 1 and one from 3 finds 3. A position beyond the text is lowered to its last
    // character; a negative one finds nothing.
    struct Case {
        int position;
        int result;
    } cases[] = {{2, 1}, {3, 3}, {0, -1}, {-1, -1}, {99, 3}, {4, 3}};
    for (Case const& c : cases)
        EXPECT_EQ(s.findLast('.', c.position), c.result) << c.position;
    EXPECT_EQ(s.findLast('\0', 3), -1);
    EXPECT_EQ(narrow("abcde").findLast('e', 10), 4);
}

TEST(NarrowStringOps, FindLastText)
{
    ZBStringA s = narrow("xbcxbc");
    // The position limits where a match starts, not where it ends: "xbc" from 3 is found at 3
    // although it runs on to index 5, while "bc" from 3 must fall back to 1. An empty or null
    // text, or one longer than the string, is not found.
    struct Case {
        char const* text;
        int position;
        int result;
    } cases[] = {
        {"bc", 99, 4},  {"bc", 3, 1},      {"bc", 0, -1},  {"xbc", 3, 3},        {"xbc", 2, 0},
        {"", 5, -1},    {nullptr, 5, -1},  {"bc", -1, -1}, {"xbcxbcx", 10, -1},  {"xbcxbc", 0, 0},
    };
    for (Case const& c : cases)
        EXPECT_EQ(s.findLast(c.text, c.position), c.result) << (c.text ? c.text : "(null)") << " " << c.position;
}

TEST(NarrowStringOps, FindOneOfAndCountOf)
{
    ZBStringA s = narrow("ab;cd,e");
    // The separators stand at 2 and 5 in a text of length 7. A negative start searches from 0, and
    // a start at the length finds nothing rather than the terminator.
    struct Case {
        char const* set;
        int start;
        int result;
    } finds[] = {{",;", 0, 2}, {",;", 3, 5}, {",;", -4, 2}, {",;", 7, -1}, {",;", 6, -1}, {"xyz", 0, -1}, {"", 0, -1},
                 {nullptr, 0, -1}};
    for (Case const& c : finds)
        EXPECT_EQ(s.findOneOf(c.set, c.start), c.result) << c.start;

    ZBStringA dots = narrow("a.b.c.");
    // The points stand at 1, 3 and 5, so counting from 2 gives two. Starting at the length, 6,
    // gives none, and the terminator is not counted for NUL.
    struct Count {
        char c;
        int start;
        int result;
    } counts[] = {{'.', 0, 3}, {'.', 2, 2}, {'.', 6, 0}, {'.', -3, 3}, {'\0', 0, 0}, {'x', 0, 0}};
    for (Count const& c : counts)
        EXPECT_EQ(dots.countOf(c.c, c.start), c.result) << c.start;
}

TEST(NarrowStringOps, MatchStaysTheWildcardMatcher)
{
    EXPECT_TRUE(narrow("chart.kcs").match("*.kcs"));
    EXPECT_FALSE(narrow("chart.kcs").match("*.KCS"));
}

// --- Lists of strings -----------------------------------------------------------------

namespace {

typedef std::vector<std::string> Parts;

Parts splitIntoArray(char const* text, char const* separators, int collapse)
{
    ZBTOArray<ZBStringA> parts;
    narrow(text).split(parts, separators, collapse);
    return zbTexts(parts);
}

Parts splitIntoList(char const* text, char const* separators, int collapse)
{
    CSList<ZBStringA> parts;
    narrow(text).split(parts, separators, collapse);
    Parts texts;
    for (int i = 0; i < parts.Count(); ++i)
        texts.push_back(zbText(parts[i]));
    return texts;
}

} // namespace

TEST(NarrowStringOps, SplitIntoArrayAndList)
{
    // With collapse a run of separators cuts once, but the empty part before a leading run or
    // after a trailing one stays: "a;;;b;;" gives "a", "b" and "". Several separator characters
    // form a set, and each of them cuts alone; with a null or empty set these texts are cut at
    // ';'. An empty text gives no parts, not one empty part.
    struct Case {
        char const* text;
        char const* separators;
        int collapse;
        Parts parts;
    } cases[] = {
        {"a;b;c", nullptr, 0, {"a", "b", "c"}},
        {"a;;b", nullptr, 0, {"a", "", "b"}},
        {"a;;b", nullptr, 1, {"a", "b"}},
        {";a;", nullptr, 0, {"", "a", ""}},
        {";a;", nullptr, 1, {"", "a", ""}},
        {";;", nullptr, 0, {"", "", ""}},
        {";;", nullptr, 1, {"", ""}},
        {"a;;;b;;", nullptr, 1, {"a", "b", ""}},
        {"a;;;b;;", nullptr, 0, {"a", "", "", "b", "", ""}},
        {"", nullptr, 0, {}},
        {"", nullptr, 1, {}},
        {"a;b", "", 0, {"a", "b"}},
        {"a,b;c", ",", 0, {"a", "b;c"}},
        {"c:\\dir/file", "/\\", 0, {"c:", "dir", "file"}},
        {"\xC3\xA9|x", "|", 0, {"\xC3\xA9", "x"}},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(splitIntoArray(c.text, c.separators, c.collapse), c.parts) << c.text << " " << c.collapse;
        EXPECT_EQ(splitIntoList(c.text, c.separators, c.collapse), c.parts) << c.text << " " << c.collapse;
    }
}

TEST(NarrowStringOps, SplitEmptiesTheContainerFirst)
{
    ZBTOArray<ZBStringA> array;
    narrow("x;y;z").split(array, nullptr, 0);
    // Two parts must replace the three of the first call, not follow them. The empty one uses the
    // shared empty block, and "b" gets a block of exactly two bytes.
    narrow(";b").split(array, nullptr, 0);
    ASSERT_EQ(array.count, 2);
    EXPECT_TRUE(zbIsSharedEmpty(array.data[0]));
    EXPECT_EQ(zbText(array.data[1]), "b");
    EXPECT_EQ(array.data[1].getCapacity(), 2);

    CSList<ZBStringA> list;
    narrow("1;2;3;4;5").split(list, nullptr, 0);
    int capacity = list.Capacity();
    narrow("q").split(list, nullptr, 0);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(zbText(list[0]), "q");
    EXPECT_EQ(list.Capacity(), capacity); // Clear keeps the array
    // An empty string has no parts to add, yet the old ones must still go.
    ZBStringA().split(list, nullptr, 0);
    EXPECT_EQ(list.Count(), 0);
}

TEST(NarrowStringOps, SplitMayCutAnElementOfItsOwnOutput)
{
    // The text and the separators are both elements of the output, each
    // the only holder of its block.
    ZBTOArray<ZBStringA> array;
    ASSERT_TRUE(array.append(narrow("a|b;c")));
    ASSERT_TRUE(array.append(narrow("|;")));
    // Emptying the array releases both elements, so split has to secure the text and the
    // separators first. Otherwise it would read freed memory.
    array.data[0].split(array, array.data[1].getChars(), 0);
    EXPECT_EQ(zbTexts(array), (Parts{"a", "b", "c"}));

    CSList<ZBStringA> list;
    ASSERT_TRUE(list.Add(narrow("a|b;c")));
    ASSERT_TRUE(list.Add(narrow("|;")));
    list[0].split(list, list[1].getChars(), 0);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(zbText(list[0]), "a");
    EXPECT_EQ(zbText(list[1]), "b");
    EXPECT_EQ(zbText(list[2]), "c");
}

TEST(NarrowStringOps, SplitOutOfMemoryLeavesNoParts)
{
    // Built before the failure is armed, so its own block does not use up one of the two
    // allocations allowed.
    ZBStringA text = narrow("a;b;c");
    {
        ZBTOArray<ZBStringA> parts;
        ZBAllocFailure fail(2); // the array block and one part
        text.split(parts, nullptr, 0);
        // The first part was stored before the allocation for the second failed. It must be taken
        // out again, so that the caller sees no parts instead of a list cut short.
        EXPECT_EQ(parts.count, 0);
    }
    {
        CSList<ZBStringA> parts;
        ZBAllocFailure fail(2); // the list's array and one part
        text.split(parts, nullptr, 0);
        EXPECT_EQ(parts.Count(), 0);
    }
}

TEST(NarrowStringOps, Join)
{
    ZBStringA items[] = {narrow("a"), narrow("bb"), narrow("ccc")};
    ZBStringA sep = narrow(", ");
    // A negative start becomes 0 with the count unchanged, so -2 with 2 joins the first two items.
    // A count beyond the items is cut, and a negative count joins nothing.
    struct Case {
        int start;
        int count;
        char const* result;
    } cases[] = {
        {0, 3, "a, bb, ccc"}, {1, 2, "bb, ccc"}, {-2, 2, "a, bb"}, {2, 5, "ccc"}, {3, 1, ""},
        {0, 0, ""},           {0, -1, ""},       {1, -1, ""},      {5, 1, ""},
    };
    for (Case const& c : cases) {
        ZBStringA joined = sep.join(items, 3, c.start, c.count);
        EXPECT_EQ(bytes(joined), c.result) << c.start << " " << c.count;
        if (c.result[0]) {
            EXPECT_EQ(joined.getCapacity(), joined.getLength() + 1);
        } else {
            EXPECT_TRUE(zbIsSharedEmpty(joined));
        }
    }
    // Two empty items still have one separator between them, so "-" comes back alone. With an
    // empty separator no character is left to store, and the result is the shared empty string.
    ZBStringA empties[] = {ZBStringA(), ZBStringA()};
    EXPECT_TRUE(zbIsSharedEmpty(ZBStringA().join(empties, 2, 0, 2)));
    EXPECT_EQ(bytes(narrow("-").join(empties, 2, 0, 2)), "-");
}

TEST(NarrowStringOps, Indent)
{
    // The spaces go in front of each line, empty ones included. A newline at the end opens no
    // further line, so "ab\ncd\n" gets two indents and not three.
    struct Case {
        char const* text;
        int n;
        char const* result;
    } cases[] = {
        {"ab\ncd", 2, "  ab\n  cd"}, {"ab\ncd\n", 2, "  ab\n  cd\n"}, {"\n\n", 1, " \n \n"}, {"", 3, ""},
    };
    for (Case const& c : cases) {
        ZBStringA r = narrow(c.text).indent(c.n);
        EXPECT_EQ(bytes(r), c.result);
        if (c.result[0]) {
            EXPECT_EQ(r.getCapacity(), r.getLength() + 1);
        }
    }
    ZBStringA s = narrow("ab\ncd");
    // With nothing to insert the result shares the block of s instead of copying it.
    EXPECT_EQ(s.indent(0).getChars(), s.getChars());
    EXPECT_EQ(s.indent(-1).getChars(), s.getChars());
}

// --- UTF-8 normalising -------------------------------------------------------------------

TEST(NarrowStringOps, SetUTF8NormalisesTheBytes)
{
    // A byte that cannot start a sequence becomes '?', while a sequence cut off by the end of the
    // input is dropped without a mark. The result can thus be shorter than the input, or empty.
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"\xFF\xC3\xA9", "\x3F\xC3\xA9"},
        {"\x61\xC3", "\x61"},                    // a cut last sequence is dropped
        {"\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},
        {"\x80x", "?x"},
        {"\xC3", ""},
    };
    for (Case const& c : cases) {
        ZBStringA s = narrow("old");
        s.setUTF8(c.in.data(), static_cast<int>(c.in.size()));
        EXPECT_EQ(bytes(s), c.out) << zbText(narrow(c.in.c_str()));
        // Results of up to 3 bytes fit the 4-byte block of "old"; the 5 bytes of the third case
        // need a new block of 6.
        if (c.out.empty()) {
            EXPECT_TRUE(zbIsSharedEmpty(s)); // nothing decoded
        } else {
            // The private block of "old" is reused when it has room.
            EXPECT_EQ(s.getCapacity(), s.getLength() < 4 ? 4 : s.getLength() + 1);
        }
        ZBStringA from = narrow(c.in.c_str()), to = narrow("old");
        to.setUTF8(from);
        EXPECT_EQ(bytes(to), c.out);
    }
    // A null pointer, a length of 0 and an empty source each replace the old text by the empty
    // string. The string is set to "old" again in between, so that each call has something to
    // clear.
    ZBStringA s = narrow("old");
    s.setUTF8(nullptr, 3);
    EXPECT_TRUE(zbIsSharedEmpty(s));
    s = narrow("old");
    s.setUTF8("abc", 0);
    EXPECT_TRUE(zbIsSharedEmpty(s));
    s = narrow("old");
    s.setUTF8(ZBStringA());
    EXPECT_TRUE(zbIsSharedEmpty(s));
}

TEST(NarrowStringOps, SetUTF8ReusesOnlyAPrivateBlockWithRoom)
{
    ZBStringA roomy = zbNarrowWithCapacity("old text", 10);
    char const* block = roomy.getChars();
    roomy.setUTF8("\xC3\xA9", 2);
    EXPECT_EQ(roomy.getChars(), block);
    EXPECT_EQ(roomy.getCapacity(), 10);
    EXPECT_EQ(bytes(roomy), "\xC3\xA9");

    // The sharer still needs the old bytes, so a new block is taken and sized for "xy" and its
    // terminator, not for the old capacity of 10.
    ZBStringA shared = zbNarrowWithCapacity("old text", 10);
    ZBStringA sharer(shared);
    shared.setUTF8("xy", 2);
    EXPECT_EQ(bytes(shared), "xy");
    EXPECT_EQ(shared.getCapacity(), 3);
    EXPECT_EQ(bytes(sharer), "old text");

    ZBStringA self = narrow("a\xFF" "b");
    // Source and target are the same block, so the input must be decoded before the old bytes are
    // overwritten or released. The next case starts two bytes into the block and needs the same.
    self.setUTF8(self); // its own bytes as the source
    EXPECT_EQ(bytes(self), "a?b");
    ZBStringA selfPart = narrow("abcdef");
    selfPart.setUTF8(selfPart.getChars() + 2, 3);
    EXPECT_EQ(bytes(selfPart), "cde");
}

TEST(NarrowStringOps, SetUTF8WithoutMemoryLeavesTheEmptyString)
{
    ZBStringA s = narrow("old");
    ZBAllocFailure fail;
    // Three bytes would fit the block of "old", yet a failed allocation still costs the old text.
    // A caller cannot count on it being kept.
    s.setUTF8("abc", 3);
    EXPECT_TRUE(zbIsSharedEmpty(s));
}

TEST(NarrowStringOps, ParseFirstInt)
{
    // The first run of digits counts, and a sign in front is ignored, so "-12" gives 12. A number
    // above the int range gives 0, which a caller cannot tell from a text without digits.
    struct Case {
        char const* text;
        int value;
    } cases[] = {
        {"xy42z7", 42}, {"-12", 12}, {"xyz", 0}, {"", 0}, {"99999999999", 0}, {"0012", 12},
        {"x2147483647", 2147483647}, {"\xC3\xA9" "5", 5},
    };
    for (Case const& c : cases)
        EXPECT_EQ(narrow(c.text).parseFirstInt(), c.value) << c.text;
}

// --- Number text ---------------------------------------------------------------------------

TEST(NarrowStringOps, DecimalTextWithoutTrailingZeros)
{
    // Halves are rounded away from zero: -0.25 with one decimal gives -0.3 and 0.125 with two
    // gives 0.13, where printf commonly gives -0.2 and 0.12. Zeros are dropped only behind the
    // point, so 100 and 1000 keep theirs.
    struct Case {
        double value;
        int decimals;
        char const* text;
    } cases[] = {
        {1.5, 3, "1.5"},       {2.0, 2, "2"},          {100.0, 0, "100"},     {0.001, 2, "0"},
        {-0.25, 6, "-0.25"},   {1e21, 2, "1000000000000000000000"},            {1000.0, 2, "1000"},
        {-0.25, 1, "-0.3"},    {0.125, 2, "0.13"},     {1234.5678, 2, "1234.57"},
    };
    for (Case const& c : cases) {
        ZBStringA text = zbDoubleTextA(c.value, c.decimals);
        EXPECT_EQ(bytes(text), c.text) << c.value << " " << c.decimals;
        EXPECT_EQ(text.getCapacity(), text.getLength() + 1);
        // The float form must give the text of the same value widened to double. The float nearest
        // to 0.1 lies slightly above it, which shows at the ninth decimal below.
        EXPECT_EQ(bytes(zbFloatTextA(static_cast<float>(c.value), c.decimals)),
                  bytes(zbDoubleTextA(static_cast<float>(c.value), c.decimals)));
    }
    EXPECT_EQ(bytes(zbFloatTextA(0.1f, 9)), "0.100000001");
}

// Values exact in binary, printed with at least the decimals they need, read
// the same as Python's "%.*f" with the zeros and a bare point removed. The
// random values are k / 2^m with k below 2^40: their integer parts stay
// within the digits that the engine's double arithmetic holds.
TEST(NarrowStringOps, DecimalTextAgreesWithPython)
{
    struct Value {
        double value;
        int decimals;
    };
    std::vector<Value> values = {{1.5, 1}, {1.5, 4}, {2.0, 0}, {2.0, 2}, {-0.25, 2}, {-0.25, 6}, {1e21, 0}, {1e21, 2},
                                 {0.0, 3}};
    std::mt19937_64 random(49);
    for (int i = 0; i < 300; ++i) {
        int64_t k = static_cast<int64_t>(random() % (uint64_t(1) << 40)) - (int64_t(1) << 39);
        int m = static_cast<int>(random() % 31);
        // k / 2^m has at most m decimals, so m or more print it exactly. Nothing is rounded then,
        // and the different treatment of halves in Python cannot cause a mismatch.
        values.push_back({std::ldexp(static_cast<double>(k), -m), m + static_cast<int>(random() % 4)});
    }
    std::string input;
    for (Value const& v : values) {
        char hex[64];
        // The %a form hands the double to Python without loss, which a short decimal text might
        // not.
        snprintf(hex, sizeof hex, "%a %d\n", v.value, v.decimals);
        input += hex;
    }
    std::string output;
    // The script strips zeros only if the text has a point; without that test "1000" would turn
    // into "1".
    ASSERT_TRUE(zbRunPython("import sys\n"
                            "for line in sys.stdin:\n"
                            "    x, d = line.split()\n"
                            "    t = '%.*f' % (int(d), float.fromhex(x))\n"
                            "    if '.' in t:\n"
                            "        t = t.rstrip('0').rstrip('.')\n"
                            "    print(t)\n",
                            input, &output));
    std::istringstream expected(output);
    for (Value const& v : values) {
        std::string line;
        std::getline(expected, line);
        EXPECT_EQ(bytes(zbDoubleTextA(v.value, v.decimals)), line) << v.value << " " << v.decimals;
    }
}

TEST(NarrowStringOps, HexTextAgreesWithPython)
{
    std::mt19937 random(4660);
    std::vector<uint32_t> values = {0, 255, 4660, 65536, 0xFFFFFFFFu};
    // The random shift spreads the values over short and long hex texts. It stays below 32, the
    // width of the type, where a shift would be undefined.
    for (int i = 0; i < 100; ++i)
        values.push_back(static_cast<uint32_t>(random()) >> (random() % 32));
    std::string input;
    for (uint32_t v : values)
        input += std::to_string(v) + "\n";
    std::string output;
    ASSERT_TRUE(zbRunPython("import sys\nfor line in sys.stdin:\n    print(format(int(line), 'x'))\n", input, &output));
    std::istringstream expected(output);
    for (uint32_t v : values) {
        std::string line;
        std::getline(expected, line);
        ZBStringA text = zbHexTextA(v);
        EXPECT_EQ(bytes(text), line) << v;
        EXPECT_EQ(text.getCapacity(), text.getLength() + 1);
    }
}

TEST(NarrowStringOps, GroupDigits)
{
    // Groups of three are counted from the right with the sign left out, so "-12345" gives
    // "-12,345" and a lone sign stays as it is. The characters are not checked to be digits. The
    // length decides where the text ends, not a NUL: "12345" with 2 gives "12".
    struct Case {
        char const* digits;
        int length;
        char const* result;
    } cases[] = {
        {"1234", 4, "1,234"},        {"123", 3, "123"},     {"+1234", 5, "+1,234"}, {"-12345", 6, "-12,345"},
        {"1234567", 7, "1,234,567"}, {"+", 1, "+"},         {"-", 1, "-"},          {"pqrstuv", 7, "p,qrs,tuv"},
        {"12345", 2, "12"},          {"1234", 0, ""},       {nullptr, 3, ""},
    };
    for (Case const& c : cases) {
        ZBStringA grouped = zbGroupDigitsA(c.digits, c.length, ',');
        EXPECT_EQ(bytes(grouped), c.result) << c.length;
        if (c.result[0]) {
            EXPECT_EQ(grouped.getCapacity(), grouped.getLength() + 1);
        }
    }
    // 100 digits take (100 - 1) / 3 = 33 commas, 133 characters in all. This is the longest input
    // that is grouped; one more character and the text comes back as it was.
    std::string hundred(100, '0');
    ZBStringA grouped = zbGroupDigitsA(hundred.c_str(), 100, ',');
    EXPECT_EQ(grouped.getLength(), 133);
    EXPECT_EQ(grouped.countOf(',', 0), 33);
    std::string longer(101, '1');
    EXPECT_EQ(bytes(zbGroupDigitsA(longer.c_str(), 101, ',')), longer);
    // The sign counts towards the limit, so 100 digits with a minus are already too long.
    std::string signedHundred = "-" + std::string(100, '7');
    EXPECT_EQ(bytes(zbGroupDigitsA(signedHundred.c_str(), 101, ',')), signedHundred);
}

// Every length up to 100 characters, the sign counted, unsigned and with
// either sign, against Python's thousands grouping.
TEST(NarrowStringOps, GroupDigitsAgreesWithPython)
{
    std::mt19937 random(1234);
    std::vector<std::string> texts;
    for (int length = 1; length <= 100; ++length) {
        for (char const* sign : {"", "+", "-"}) {
            std::string text = sign;
            int digits = length - static_cast<int>(text.size());
            // A sign alone fills length 1 and leaves no digit, which Python's int() would reject.
            if (digits < 1)
                continue;
            // The first digit is not 0, because int() would drop leading zeros and the two texts
            // would differ.
            text += static_cast<char>('1' + random() % 9);
            for (int i = 1; i < digits; ++i)
                text += static_cast<char>('0' + random() % 10);
            texts.push_back(text);
        }
    }
    std::string input;
    for (std::string const& t : texts)
        input += t + "\n";
    std::string output;
    // int() also loses a plus sign, so the format '+,' puts it back where the input had one.
    ASSERT_TRUE(zbRunPython("import sys\n"
                            "for line in sys.stdin:\n"
                            "    t = line.strip()\n"
                            "    print(format(int(t), '+,' if t[0] == '+' else ','))\n",
                            input, &output));
    std::istringstream expected(output);
    for (std::string const& t : texts) {
        std::string line;
        std::getline(expected, line);
        EXPECT_EQ(bytes(zbGroupDigitsA(t.c_str(), static_cast<int>(t.size()), ',')), line) << t;
    }
}

TEST(NarrowStringOps, CopyToBuffer)
{
    // The size includes the terminator, and the result is true only if the whole text fits. A cut
    // goes back to the start of a sequence: "h\xC3\xA9" in 3 bytes has room for two, which would
    // split the last character, so "h" is left. The four-byte sequence in 4 bytes leaves nothing.
    struct Case {
        char const* text;
        int size;
        bool result;
        char const* copied;
    } cases[] = {
        {"h\xC3\xA9", 8, true, "h\xC3\xA9"},
        {"h\xC3\xA9", 4, true, "h\xC3\xA9"},   // exactly fits
        {"h\xC3\xA9", 3, false, "h"},          // the sequence is not cut
        {"abcdef", 4, false, "abc"},
        {"abc", 1, false, ""},
        {"", 1, true, ""},
        {"\xE2\x82\xAC\xE2\x82\xAC", 6, false, "\xE2\x82\xAC"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 7, true, "\xE2\x82\xAC\xE2\x82\xAC"},
        {"ab\x80\x80\x80\x80", 5, false, "ab\x80\x80"}, // stray continuation bytes stand alone
        {"a\xC3", 2, false, "a"},
        {"\xF0\x9D\x84\x9E" "x", 4, false, ""},
    };
    for (Case const& c : cases) {
        char buffer[16];
        // The fill turns the byte just behind the given size into a guard; the sizes stay below
        // 16, so that byte is still inside the array.
        memset(buffer, 'Z', sizeof buffer);
        EXPECT_EQ(zbCopyToBuffer(c.text, buffer, c.size), c.result) << c.text << " " << c.size;
        EXPECT_STREQ(buffer, c.copied);
        EXPECT_EQ(buffer[c.size], 'Z') << "wrote past the buffer";
    }
    char buffer[8];
    memset(buffer, 'Z', sizeof buffer);
    // With a null text, a null buffer or a size below 1 nothing is written, not even a terminator.
    // A false result therefore does not promise a readable buffer, unlike the cuts in the table
    // above.
    EXPECT_FALSE(zbCopyToBuffer(nullptr, buffer, 8));
    EXPECT_FALSE(zbCopyToBuffer("abc", buffer, 0));
    EXPECT_FALSE(zbCopyToBuffer("abc", buffer, -1));
    EXPECT_FALSE(zbCopyToBuffer("abc", nullptr, 8));
    EXPECT_EQ(buffer[0], 'Z');
}

// --- ZBStringU8 ------------------------------------------------------------------------------

TEST(NarrowStringOps, TheUTF8StringSharesTheNineMembers)
{
    ZBStringU8 s;
    s.append("  a;b;  ", 8);
    ZBStringU8 sharer(s);
    s.trimRight().trimLeft();
    EXPECT_EQ(bytes(s), "a;b;");
    EXPECT_EQ(bytes(sharer), "  a;b;  ");
    // Step by step: "a;b;" becomes "a;b", then ";b", then "b".
    s.trimRight(';').trimLeft('a').trimLeft(";");
    EXPECT_EQ(bytes(s), "b");
    s.append(";;x,,", 5);
    // Both x and the commas are in the set, so ",,", and then "x" go, and the trim stops at the
    // semicolon.
    s.trimRight(",x");
    EXPECT_EQ(bytes(s), "b;;");

    ZBStringU8 t;
    t.append("xbcxbc \xE9", 8);
    t.trimRight();
    EXPECT_EQ(t.getLength(), 8); // 0xE9 is not white space
    EXPECT_EQ(t.findLast("bc", 99), 4);
    EXPECT_EQ(t.findLast("bc", 3), 1);
    EXPECT_EQ(t.findLast("", 3), -1);
    EXPECT_EQ(t.replace('x', 'y'), 0);
    EXPECT_EQ(bytes(t), "ybcybc \xE9");
    // Two matches grow by one byte each, from 8 to 10, so the new block holds 11. Deleting them
    // again below leaves 10 - 6 = 4 bytes.
    EXPECT_EQ(t.replace("bc", "<=>"), 2);
    EXPECT_EQ(bytes(t), "y<=>y<=> \xE9");
    EXPECT_EQ(t.getCapacity(), 11);
    EXPECT_EQ(t.replace("<=>", nullptr), 2);
    EXPECT_EQ(bytes(t), "yy \xE9");
}
