/*
 * Checks how the byte strings ZBStringA and ZBStringU8 share, grow, encode and format their text.
 * Copies and whole-string substrings hand on one reference-counted block, so the tests compare
 * getChars() pointers and counts to tell sharing from copying. Capacities include the terminating
 * zero: a block made for n bytes reports n + 1. A write may stay in place only when the block has
 * room, has no other owner and doesn't hold the source bytes; otherwise the string moves to a new
 * block of exact size. When memory runs out, new strings come out empty and existing ones keep
 * their text.
 */
#include "base/narrow_string.h"

#include <gtest/gtest.h>

#include "base/wide_string.h"
#include "support/alloc_failure.h"
#include "support/string_probe.h"

TEST(NarrowString, SharesTheEmptyBlockOfTheWideString)
{
    ZBStringA a;
    ZBStringU8 u;
    ZBStringW w;
    EXPECT_TRUE(zbIsSharedEmpty(a));
    EXPECT_TRUE(zbIsSharedEmpty(u));
    EXPECT_EQ(static_cast<void const*>(zbBlockOf(a)), static_cast<void const*>(zbBlockOf(w)));
    EXPECT_EQ(a.getChars()[0], 0);
    EXPECT_TRUE(zbIsSharedEmpty(ZBStringA('x', 0)));
    EXPECT_TRUE(zbIsSharedEmpty(ZBStringA(ZBStringW())));
}

TEST(NarrowString, EncodesWideText)
{
    // The three characters take 2, 3 and 4 bytes in UTF-8, which gives length 9, and the
    // terminator makes the capacity 10.
    ZBStringA s(ZBStringW(L"\u00E9\u20AC\U0001D11E"));
    EXPECT_EQ(zbText(s), "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E");
    EXPECT_EQ(s.getLength(), 9);
    EXPECT_EQ(s.getCapacity(), 10);
    EXPECT_EQ(s.getChars()[9], 0);
}

TEST(NarrowString, RepeatedByteCopyAndEquality)
{
    ZBStringA s('x', 3);
    EXPECT_EQ(zbText(s), "xxx");
    EXPECT_EQ(s.getCapacity(), 4);
    ZBStringA copy(s);
    EXPECT_EQ(copy.getChars(), s.getChars());
    EXPECT_EQ(zbRefsOf(s), 2);
    ZBStringA other('x', 3);
    EXPECT_TRUE(other == s);
    EXPECT_FALSE(ZBStringA('x', 2) == s);
    ZBStringA assigned;
    assigned = s;
    assigned.set(s);
    // The owners are s, copy and assigned. Setting assigned to the block it already holds must
    // leave the count at 3, and other doesn't count because it has a block of its own with equal
    // bytes.
    EXPECT_EQ(zbRefsOf(s), 3);
}

TEST(NarrowString, AppendGrowsExactlyOrReusesRoom)
{
    ZBStringA s;
    s.append("pqr", 3);
    EXPECT_EQ(s.getCapacity(), 4);
    // The block holds 4 bytes and the result needs 3 + 3 + 1 = 7, so the string gets a new block
    // of just that size.
    s.append("xyz", 3);
    EXPECT_EQ(zbText(s), "pqrxyz");
    EXPECT_EQ(s.getCapacity(), 7);

    ZBStringA roomy = zbNarrowWithCapacity("pqr", 10);
    char const* block = roomy.getChars();
    // The same 7 bytes fit in the 10 available and nobody shares the block, so the pointer and the
    // capacity must both stay.
    roomy.append("xyz", 3);
    EXPECT_EQ(roomy.getChars(), block);
    EXPECT_EQ(roomy.getCapacity(), 10);
    EXPECT_EQ(zbText(roomy), "pqrxyz");
}

TEST(NarrowString, AppendKeepsBytesOfAnyValue)
{
    ZBStringA s;
    s.append("a\0b\xFF", 4);
    EXPECT_EQ(s.getLength(), 4);
    // The expected value needs an explicit length, since a std::string made from the bare literal
    // would end at the embedded zero.
    EXPECT_EQ(zbText(s), std::string("a\0b\xFF", 4));
}

TEST(NarrowString, AppendToASharedBlockLeavesTheSharer)
{
    ZBStringA a = zbNarrowWithCapacity("pqr", 10);
    ZBStringA b(a);
    // The block has room for all 6 bytes, but writing there would change a as well. b therefore
    // leaves it for a block of 5 + 1 bytes, without taking over the capacity of 10.
    b.append("st", 2);
    EXPECT_EQ(zbText(a), "pqr");
    EXPECT_EQ(zbText(b), "pqrst");
    EXPECT_EQ(b.getCapacity(), 6);
}

TEST(NarrowString, AppendOfItsOwnBytesUsesANewBlock)
{
    ZBStringA s;
    s.append("pqr", 3);
    s.append(s.getChars(), s.getLength());
    EXPECT_EQ(zbText(s), "pqrpqr");
    EXPECT_EQ(s.getCapacity(), 7);

    ZBStringA roomy = zbNarrowWithCapacity("pqr", 10);
    char const* block = roomy.getChars();
    // Room alone isn't enough here: the source points into the string's own block, so the result
    // is built in a new one of 3 + 2 + 1 = 6 bytes.
    roomy.append(roomy.getChars() + 1, 2);
    EXPECT_EQ(zbText(roomy), "pqrqr");
    EXPECT_EQ(roomy.getCapacity(), 6);
    EXPECT_NE(roomy.getChars(), block);
}

TEST(NarrowString, AppendOfNothingChangesNothing)
{
    ZBStringA s('p', 3);
    char const* block = s.getChars();
    s.append("x", 0);
    // A null source is ignored even with a positive count.
    s.append(nullptr, 2);
    s.append("x", -4);
    EXPECT_EQ(s.getChars(), block);
    EXPECT_EQ(zbText(s), "ppp");
}

TEST(NarrowString, SubstringFamily)
{
    ZBStringA s(ZBStringW(L"hello"));
    struct Case {
        int start;
        int count;
        char const* result;
    } cases[] = {
        {0, 3, "hel"}, {1, 2, "el"}, {-5, 2, "he"}, {2, 10, "llo"}, {5, 1, ""},
        {1, 0, ""},    {0, -1, ""},  {1, -1, ""},
    };
    // A negative start becomes 0 without shortening the count, so (-5, 2) gives "he". A count past
    // the end is cut, so (2, 10) gives the 3 characters "llo". Empty results must use the shared
    // empty block and not a block of their own.
    for (Case const& c : cases) {
        ZBStringA part = s.substring(c.start, c.count);
        EXPECT_EQ(zbText(part), c.result) << c.start << " " << c.count;
        if (c.result[0] == 0) {
            EXPECT_TRUE(zbIsSharedEmpty(part));
        }
    }
    EXPECT_EQ(s.substring(0, 5).getChars(), s.getChars());
    EXPECT_EQ(s.substring(0, 6).getChars(), s.getChars());
    EXPECT_EQ(zbText(s.left(4)), "hell");
    EXPECT_EQ(zbText(s.right(4)), "ello");
    EXPECT_EQ(s.left(5).getChars(), s.getChars());
    EXPECT_EQ(s.left(6).getChars(), s.getChars());
    EXPECT_EQ(s.right(5).getChars(), s.getChars());
    EXPECT_TRUE(zbIsSharedEmpty(s.left(0)));
    EXPECT_TRUE(zbIsSharedEmpty(s.right(-1)));
}

TEST(NarrowString, U8SubstringsAndConversionToA)
{
    ZBStringU8 u;
    u.append("hello", 5);
    EXPECT_EQ(zbText(u.substring(1, 3)), "ell");
    EXPECT_EQ(zbText(u.left(2)), "he");
    EXPECT_EQ(zbText(u.right(2)), "lo");
    EXPECT_EQ(u.left(9).getChars(), u.getChars());
    ZBStringA a = u; // handed on without conversion
    EXPECT_EQ(a.getChars(), u.getChars());
    EXPECT_EQ(zbRefsOf(u), 2);
}

TEST(NarrowString, U8AppendReturnsTheString)
{
    ZBStringU8 u;
    ZBStringU8& same = u.append("ab", 2).append("cd", 2);
    EXPECT_EQ(&same, &u);
    EXPECT_EQ(zbText(u), "abcd");
    u.append(u.getChars() + 1, 2); // its own bytes: safe all the same
    EXPECT_EQ(zbText(u), "abcdbc");
}

TEST(NarrowString, U8AppendWideEncodes)
{
    ZBStringU8 u;
    u.append("ab", 2);
    // The array has no terminating zero, so the count passed to appendWide is what bounds the
    // read.
    wchar_t const wide[] = {L'c', 0xE9};
    u.appendWide(wide, 2);
    EXPECT_EQ(zbText(u), "abc\xC3\xA9");
    EXPECT_EQ(u.getLength(), 5);
    EXPECT_EQ(u.getCapacity(), 6);
    u.appendWide(nullptr, 2);
    u.appendWide(wide, 0);
    EXPECT_EQ(u.getLength(), 5);

    ZBStringU8 shared(u);
    shared.appendWide(L"\u20AC", 1);
    EXPECT_EQ(zbText(shared), "abc\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(zbText(u), "abc\xC3\xA9");
}

TEST(NarrowString, OutOfMemoryLeavesStringsUnchanged)
{
    ZBStringA s('p', 3);
    ZBStringU8 u;
    u.append("ab", 2);
    // Declared after the setup because allocations fail from here to the end of the scope; the
    // strings above must get their memory first.
    ZBAllocFailure fail;
    EXPECT_TRUE(zbIsSharedEmpty(ZBStringA(ZBStringW())));
    EXPECT_TRUE(zbIsSharedEmpty(ZBStringA('x', 5)));
    s.append("xyz", 3);
    EXPECT_EQ(zbText(s), "ppp");
    EXPECT_TRUE(zbIsSharedEmpty(s.substring(1, 1)));
    u.appendWide(L"cd", 2);
    EXPECT_EQ(zbText(u), "ab");
}

TEST(NarrowString, FormatReplacesTheText)
{
    ZBStringA s('x', 2);
    ZBStringA& same = s.format("%d:%s", 7, "seven");
    EXPECT_EQ(&same, &s);
    EXPECT_EQ(zbText(s), "7:seven");
    s.format(static_cast<char const*>(nullptr));
    EXPECT_TRUE(zbIsSharedEmpty(s));
    // An empty format is still formatted and leaves a block that isn't the shared empty one,
    // whereas a null format drops to the shared one.
    s.format("");
    EXPECT_EQ(s.getLength(), 0);
    EXPECT_FALSE(zbIsSharedEmpty(s));
    EXPECT_EQ(zbText(zbFormatA(" stroke-width=\"%d\"", 3)), " stroke-width=\"3\"");
}

TEST(NarrowString, FormatOfLongTexts)
{
    for (int length : {511, 512, 600}) {
        std::string text(static_cast<size_t>(length), 'a');
        // A different last character reveals a text that was cut short or lost its final byte.
        text[static_cast<size_t>(length) - 1] = 'z';
        ZBStringA roomy = zbNarrowWithCapacity("", 1000);
        char const* block = roomy.getChars();
        roomy.format("%s", text.c_str());
        EXPECT_EQ(zbText(roomy), text);
        EXPECT_EQ(roomy.getChars(), block);
        EXPECT_EQ(roomy.getCapacity(), 1000);

        ZBStringA small = zbNarrowWithCapacity("", 4);
        small.format("%s", text.c_str());
        EXPECT_EQ(zbText(small), text);
        EXPECT_EQ(small.getCapacity(), length + 1);
    }
}

TEST(NarrowString, FormatWithAWideFormat)
{
    ZBStringA s;
    s.format(L"\u00E9=%d", 5);
    EXPECT_EQ(zbText(s), "\xC3\xA9=5");
    s.format(static_cast<wchar_t const*>(nullptr));
    EXPECT_EQ(s.getLength(), 0);
    s.format(L"x");
    s.format(L"");
    EXPECT_EQ(s.getLength(), 0);
}

TEST(NarrowString, U8Format)
{
    ZBStringU8 u;
    ZBStringU8& same = u.format("<%s>", "id");
    EXPECT_EQ(&same, &u);
    EXPECT_EQ(zbText(u), "<id>");
    EXPECT_EQ(zbText(zbFormatU8("%04X", 255)), "00FF");
    ZBStringA handedOn = zbFormatU8("%d", 12);
    EXPECT_EQ(zbText(handedOn), "12");
}

TEST(NarrowString, FormatOutOfMemoryKeepsTheText)
{
    ZBStringA s('k', 4);
    ZBAllocFailure fail;
    // The 13 characters and their terminator don't fit the block of "kkkk", so formatting has to
    // allocate, fails, and must not have touched the old text by then.
    s.format("%s", "a longer text");
    EXPECT_EQ(zbText(s), "kkkk");
    s.format(L"%d", 1); // the converted format needs memory
    EXPECT_EQ(zbText(s), "kkkk");
}
