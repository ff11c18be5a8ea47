/*
 * Exercises formatted appending to a wide-character builder by checking both the returned length
 * and the array behind it. The array's count includes the terminator, while appendf returns only
 * the characters it added, so a four-character text has a count of 5. An untouched builder has no
 * storage and a count of 0. Several cases set the array's size and count directly to control when
 * an append must allocate.
 */
#include "base/string_builder.h"

#include <gtest/gtest.h>

#include <string>

#include "support/alloc_failure.h"

namespace {

std::wstring textOf(ZBStringBuilderT<wchar_t> const& b)
{
    // Needs a count of at least 1: on a fresh builder, count - 1 would turn into a huge length.
    return std::wstring(b.array.data, static_cast<size_t>(b.array.count - 1));
}

} // namespace

TEST(StringBuilder, NothingToAppendLeavesAFreshBuilderFresh)
{
    ZBStringBuilderT<wchar_t> b;
    EXPECT_EQ(b.appendf(nullptr), 0);
    EXPECT_EQ(b.appendf(L""), 0);
    EXPECT_EQ(b.appendf(L"%ls", L""), 0);
    EXPECT_EQ(b.array.count, 0);
    EXPECT_EQ(b.array.capacity, 0);
    EXPECT_EQ(b.array.data, nullptr);
}

TEST(StringBuilder, AppendsOverTheTerminator)
{
    ZBStringBuilderT<wchar_t> b;
    EXPECT_EQ(b.appendf(L"ab"), 2);
    EXPECT_EQ(b.appendf(L"%lc%d", L'c', 7), 2);
    EXPECT_EQ(b.array.count, 5);
    EXPECT_EQ(textOf(b), L"abc7");
    EXPECT_EQ(b.array.data[4], 0);
    EXPECT_EQ(b.appendf(L""), 0);
    EXPECT_EQ(b.array.count, 5);
}

TEST(StringBuilder, GrowsExactlyFirstThenByHalf)
{
    ZBStringBuilderT<wchar_t> b;
    struct Step {
        wchar_t const* text;
        int count;
        int capacity;
    } steps[] = {{L"12345", 6, 6}, {L"67890", 11, 11}, {L"x", 12, 16}, {L"yyyy", 16, 16}, {L"z", 17, 24}};
    // Capacity becomes the larger of the need and one and a half times the old: 6 gives 9, short
    // of 11, so 11; then 11 + 5 = 16 and 16 + 8 = 24.
    for (Step const& s : steps) {
        b.appendf(L"%ls", s.text);
        EXPECT_EQ(b.array.count, s.count);
        EXPECT_EQ(b.array.capacity, s.capacity);
    }
    EXPECT_EQ(textOf(b), L"1234567890xyyyyz");
}

TEST(StringBuilder, LongTextsArriveWhole)
{
    for (int length : {255, 256, 1000}) {
        std::wstring text(static_cast<size_t>(length), L'w');
        // A distinct last character exposes a lost tail.
        text[static_cast<size_t>(length) - 1] = L'!';
        ZBStringBuilderT<wchar_t> b;
        b.appendf(L"<");
        EXPECT_EQ(b.appendf(L"%ls", text.c_str()), length);
        EXPECT_EQ(textOf(b), L"<" + text);
        EXPECT_EQ(b.array.data[b.array.count - 1], 0);
    }
}

TEST(StringBuilder, ArgumentsMayPointIntoTheBuilder)
{
    // The builder's own text as an argument, for short and long results,
    // with and without room for them.
    for (int length : {10, 300}) {
        for (int room : {0, 2000}) {
            SCOPED_TRACE(testing::Message() << "length " << length << ", room " << room);
            std::wstring text(static_cast<size_t>(length), L'w');
            text[0] = L'a';
            ZBStringBuilderT<wchar_t> b;
            if (room > 0) {
                b.array.setSize(room);
                // Resetting the count keeps the capacity, so neither append has to move the
                // storage.
                b.array.count = 0;
            }
            b.appendf(L"%ls", text.c_str());
            // The argument's terminator is where the bracket lands, so the text must be read
            // before it is overwritten.
            EXPECT_EQ(b.appendf(L"[%ls]", b.array.data), length + 2);
            EXPECT_EQ(textOf(b), text + L"[" + text + L"]");
        }
    }
}

TEST(StringBuilder, FreshBuilderKeepsRoomItAlreadyHas)
{
    ZBStringBuilderT<wchar_t> b;
    b.array.setSize(100);
    b.array.count = 0;
    wchar_t* storage = b.array.data;
    EXPECT_EQ(b.appendf(L"%d", 1234567890), 10);
    EXPECT_EQ(b.array.capacity, 100);
    EXPECT_EQ(b.array.data, storage);
    EXPECT_EQ(textOf(b), L"1234567890");
}

TEST(StringBuilder, OutOfMemoryAppendsNothing)
{
    ZBStringBuilderT<wchar_t> b;
    b.appendf(L"abc");
    // "abc" fills its four slots exactly, so the next append has to allocate.
    ZBAllocFailure fail;
    EXPECT_EQ(b.appendf(L"defg"), 0);
    EXPECT_EQ(b.array.count, 4);
    EXPECT_EQ(textOf(b), L"abc");
    ZBStringBuilderT<wchar_t> fresh;
    EXPECT_EQ(fresh.appendf(L"abc"), 0);
    EXPECT_EQ(fresh.array.data, nullptr);
    EXPECT_EQ(fresh.array.count, 0);
}
