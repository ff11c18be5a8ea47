/*
 * Exercises a reference-counted wide string through its public calls and a few probes that expose
 * what the text alone hides: block address, capacity and reference count. Equal addresses show
 * that two strings share a block, differing ones that a change made its own copy first. Capacity
 * includes the terminator, so a fresh four-letter text has 5. Empty strings normally point at one
 * static block, which is also what construction yields when memory runs out, so the failure checks
 * near the end build on the sharing rules set out first.
 */
#include "base/wide_string.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/narrow_string.h"
#include "support/alloc_failure.h"
#include "support/string_probe.h"

// --- Representation and sharing ---------------------------------------------

TEST(WideString, EmptyStringsShareTheStaticBlock)
{
    ZBStringW a;
    // The casts choose between the wide and the UTF-8 constructor; a null pointer of either kind
    // counts as empty text.
    ZBStringW b(static_cast<wchar_t const*>(nullptr));
    ZBStringW c(L"");
    ZBStringW d(static_cast<char const*>(nullptr));
    ZBStringW e("");
    ZBStringW f(L'x', 0);
    for (ZBStringW const* s : {&a, &b, &c, &d, &e, &f}) {
        EXPECT_TRUE(zbIsSharedEmpty(*s));
        EXPECT_EQ(s->getLength(), 0);
        EXPECT_EQ(s->getChars()[0], 0);
        EXPECT_EQ(s->getCapacity(), 1);
    }
    // Copies and releases of empty strings only make the count drift; the
    // static block is never released (the sanitizer would catch it).
    for (int i = 0; i < 100; ++i) {
        ZBStringW copy(a);
        ZBStringW other;
        other = copy;
    }
    EXPECT_TRUE(zbIsSharedEmpty(a));
}

TEST(WideString, CopiesShareOneBlockAndCountIt)
{
    ZBStringW a(L"text");
    EXPECT_EQ(zbRefsOf(a), 1);
    EXPECT_EQ(a.getCapacity(), 5);
    {
        ZBStringW b(a);
        ZBStringW c;
        c.set(a);
        EXPECT_EQ(b.getChars(), a.getChars());
        EXPECT_EQ(c.getChars(), a.getChars());
        EXPECT_EQ(zbRefsOf(a), 3);
        c.set(b); // same block already: nothing changes
        EXPECT_EQ(zbRefsOf(a), 3);
    }
    EXPECT_EQ(zbRefsOf(a), 1);
    ZBStringW& same = a; // assigned through another name, as code meets it
    // With a count of 1, releasing the old block before taking the new reference would free the
    // very text being assigned.
    a = same;
    EXPECT_EQ(zbRefsOf(a), 1);
    EXPECT_EQ(zbText(a), L"text");
}

TEST(WideString, InPlaceChangeOfASharerCopiesFirst)
{
    ZBStringW a = zbWideWithCapacity(L"path\\name", 20);
    ZBStringW b;
    b.set(a);
    EXPECT_EQ(zbRefsOf(a), 2);
    b.replace(L'\\', L'/');
    EXPECT_EQ(zbText(a), L"path\\name");
    EXPECT_EQ(zbText(b), L"path/name");
    EXPECT_NE(a.getChars(), b.getChars());
    EXPECT_EQ(b.getCapacity(), 20); // a private copy keeps the capacity
    EXPECT_EQ(zbRefsOf(a), 1);
    EXPECT_EQ(zbRefsOf(b), 1);
}

TEST(WideString, CountsStayExactUnderConcurrentCopies)
{
    ZBStringW shared(L"shared by threads");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Captured by reference, so the threads add no copies of their own. Each holds at most two
        // extra references at a time, which moves the count between 1 and 9; an update lost to a
        // race would leave it off 1 at the end.
        threads.emplace_back([&shared] {
            for (int i = 0; i < 20000; ++i) {
                ZBStringW copy(shared);
                ZBStringW other;
                other = copy;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(zbRefsOf(shared), 1);
}

// --- Construction -------------------------------------------------------------

TEST(WideString, ConstructsFromUTF8)
{
    ZBStringW s("h\xC3\xA9");
    EXPECT_EQ(s.getLength(), 2);
    // Three bytes decode to two characters, and the block is sized for those plus the terminator,
    // not for the bytes.
    EXPECT_EQ(s.getCapacity(), 3);
    EXPECT_EQ(zbText(s), std::wstring(L"h\u00E9"));
    // Malformed sequences become question marks; a cut last one is dropped.
    EXPECT_EQ(zbText(ZBStringW("a\xFF" "b\xC3")), L"a?b");
    // Dropping the cut sequence leaves no characters, so the result is the static block and not an
    // allocated empty one.
    EXPECT_TRUE(zbIsSharedEmpty(ZBStringW("\xC3")));
}

TEST(WideString, ConstructsRepeatedCharacter)
{
    ZBStringW s(L'x', 3);
    EXPECT_EQ(zbText(s), L"xxx");
    EXPECT_EQ(s.getCapacity(), 4);
    EXPECT_TRUE(zbIsSharedEmpty(ZBStringW(L'x', -2)));
}

// --- Assignment of text -------------------------------------------------------

TEST(WideString, AssigningTextReusesARoomyPrivateBlock)
{
    ZBStringW s = zbWideWithCapacity(L"abcdefghi", 10);
    wchar_t const* block = s.getChars();
    // Three characters and the terminator need 4 of the 10 places and nobody else holds the block,
    // so it is overwritten where it stands.
    s = L"xyz";
    EXPECT_EQ(s.getChars(), block);
    EXPECT_EQ(s.getCapacity(), 10);
    EXPECT_EQ(zbText(s), L"xyz");

    s = L"twenty characters...";
    EXPECT_EQ(s.getCapacity(), 21);
    EXPECT_EQ(zbText(s), L"twenty characters...");
}

TEST(WideString, AssigningTextToASharedBlockLeavesTheSharer)
{
    ZBStringW a(L"abcdef");
    ZBStringW b(a);
    b = L"xy";
    EXPECT_EQ(zbText(a), L"abcdef");
    EXPECT_EQ(zbText(b), L"xy");
    // Sized for the new text, 2 + 1; the old capacity of 7 is not carried over as it is when
    // replace copies a shared block.
    EXPECT_EQ(b.getCapacity(), 3);
}

TEST(WideString, AssigningEmptyTextPointsAtTheSharedBlock)
{
    ZBStringW s(L"abc");
    s = L"";
    EXPECT_TRUE(zbIsSharedEmpty(s));
    ZBStringW t(L"abc");
    t = static_cast<wchar_t const*>(nullptr);
    EXPECT_TRUE(zbIsSharedEmpty(t));
}

TEST(WideString, AssigningItsOwnTailIsSafe)
{
    ZBStringW s(L"abcdef"); // private, large enough: moved in place
    // Source and target overlap: c moves from index 2 to index 0 of the same block, so the copy
    // has to tolerate that.
    s = s.getChars() + 2;
    EXPECT_EQ(zbText(s), L"cdef");

    ZBStringW shared(L"abcdef");
    ZBStringW keep(shared); // shared: a new block, the old one kept alive
    shared = shared.getChars() + 3;
    EXPECT_EQ(zbText(shared), L"def");
    EXPECT_EQ(zbText(keep), L"abcdef");
}

// --- Concatenation and equality -----------------------------------------------

TEST(WideString, ConcatenationSharesAnEmptySidesPartner)
{
    ZBStringW empty;
    ZBStringW b(L"bee");
    ZBStringW r = empty + b;
    EXPECT_EQ(r.getChars(), b.getChars());
    EXPECT_EQ(zbRefsOf(b), 2);

    ZBStringW r2 = b + ZBStringW();
    EXPECT_EQ(r2.getChars(), b.getChars());

    ZBStringW r3 = b + static_cast<wchar_t const*>(nullptr);
    EXPECT_EQ(r3.getChars(), b.getChars());
    ZBStringW r4 = b + L"";
    EXPECT_EQ(r4.getChars(), b.getChars());

    ZBStringW r5 = empty + L"text"; // a new copy of the text
    EXPECT_EQ(zbText(r5), L"text");
    // A raw pointer has no block to share, unlike the string operands above.
    EXPECT_EQ(zbRefsOf(r5), 1);
}

TEST(WideString, ConcatenationMakesAnExactBlock)
{
    ZBStringW a(L"ab");
    ZBStringW both = a + ZBStringW(L"cde");
    EXPECT_EQ(zbText(both), L"abcde");
    EXPECT_EQ(both.getCapacity(), 6);
    ZBStringW withText = a + L"xyz";
    EXPECT_EQ(zbText(withText), L"abxyz");
    EXPECT_EQ(withText.getCapacity(), 6);
    EXPECT_EQ(zbText(a), L"ab");
}

TEST(WideString, EqualityComparesTexts)
{
    ZBStringW a(L"ab");
    ZBStringW b(L"ab");
    // Separate blocks, so comparing addresses alone would call these equal texts different.
    EXPECT_NE(a.getChars(), b.getChars());
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == ZBStringW(L"abc"));
    EXPECT_FALSE(a == ZBStringW(L"aB"));
    ZBStringW ownEmpty(L"x");
    ownEmpty.erase(0, 1); // an empty string with a block of its own
    EXPECT_FALSE(zbIsSharedEmpty(ownEmpty));
    EXPECT_TRUE(ownEmpty == ZBStringW());
}

// --- Running out of memory ----------------------------------------------------

TEST(WideString, OutOfMemoryLeavesStringsValidAndUnchanged)
{
    ZBStringW a(L"abc");
    // The second owner makes even erase and makeUpper allocate, which could otherwise work in
    // place.
    ZBStringW shared(a);
    {
        ZBAllocFailure fail;
        EXPECT_TRUE(zbIsSharedEmpty(ZBStringW(L"new text")));
        EXPECT_TRUE(zbIsSharedEmpty(ZBStringW("utf8")));
        EXPECT_TRUE(zbIsSharedEmpty(ZBStringW(L'x', 4)));
        EXPECT_TRUE(zbIsSharedEmpty(a + L"def"));
        EXPECT_TRUE(zbIsSharedEmpty(a.substring(1, 1)));

        a = L"a longer text";          // needs a new block
        a.append(L"def", 3);           // shared: needs a new block
        // The 3 returned here and by erase is the length of the untouched text.
        EXPECT_EQ(a.insert(1, L'x'), 3);
        EXPECT_EQ(a.erase(0, 1), 3);   // the private copy fails
        a.makeUpper();
        EXPECT_EQ(zbText(a), L"abc");
        // Still the same address: no failed step gave up the shared block on its way to a new one.
        EXPECT_EQ(a.getChars(), shared.getChars());

        ZBStringW own(L'x', 1); // fails: empty
        EXPECT_TRUE(zbIsSharedEmpty(own));
        // Guards against an empty pass: allocations really were refused.
        EXPECT_GT(ZBAllocFailure::failures(), 0);
    }
    // Built outside the failing scopes because it needs a real block, of capacity 4.
    ZBStringW roomy(L"abc");
    {
        ZBAllocFailure fail;
        roomy.append(L"defg", 4); // private and too small: the resize fails
        EXPECT_EQ(zbText(roomy), L"abc");
        // The result abbbc would need 6 places and the block has 4, so nothing is replaced and the
        // count is 0.
        EXPECT_EQ(roomy.replace(L"b", L"bbb"), 0);
        EXPECT_EQ(zbText(roomy), L"abc");
        EXPECT_EQ(roomy.replace(L"b", L""), 1); // shrinking needs no memory
        EXPECT_EQ(zbText(roomy), L"ac");
    }
}

// --- UTF-8 assignment -----------------------------------------------------------

TEST(WideString, SetUTF8)
{
    ZBStringW s(L"abc");
    s.setUTF8("\xC3\xA9", 2);
    EXPECT_EQ(zbText(s), std::wstring(L"\u00E9"));
    // A zero count makes the text empty despite a valid pointer; the next call shows the reverse,
    // a null pointer with a count of 3.
    s.setUTF8("xyz", 0);
    EXPECT_TRUE(zbIsSharedEmpty(s));
    s.setUTF8(nullptr, 3);
    EXPECT_TRUE(zbIsSharedEmpty(s));

    ZBStringW roomy = zbWideWithCapacity(L"abc", 10);
    wchar_t const* block = roomy.getChars();
    // Six bytes become five characters, which fit the 10 places along with their terminator.
    roomy.setUTF8("h\xC3\xA9llo", 6);
    EXPECT_EQ(roomy.getChars(), block);
    EXPECT_EQ(zbText(roomy), std::wstring(L"h\u00E9llo"));

    ZBStringW small(L"a");
    small.setUTF8("abcdef", 3); // only count bytes are read
    EXPECT_EQ(zbText(small), L"abc");
    EXPECT_EQ(small.getCapacity(), 4);
}

TEST(WideString, SetUTF8FromANarrowString)
{
    // The escape takes exactly four hex digits, so the 1 is a second character. Both have to
    // survive the way to UTF-8 and back.
    ZBStringA narrow(ZBStringW(L"\u20AC1"));
    ZBStringW s;
    s.setUTF8(narrow);
    EXPECT_EQ(zbText(s), std::wstring(L"\u20AC1"));
    ZBStringW t(L"old");
    t.assign(narrow);
    EXPECT_EQ(zbText(t), std::wstring(L"\u20AC1"));
    t.assign(ZBStringA());
    EXPECT_TRUE(zbIsSharedEmpty(t));
}
