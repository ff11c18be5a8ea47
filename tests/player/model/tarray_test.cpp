/*
 * Checks how the array sizes itself and what it keeps when memory runs out. Its count is the
 * number of elements in use and its capacity the number the block has room for. Slots that come
 * into use without a value are zeroed. A failed reset leaves the array empty, while a failed setAt
 * or resize leaves it as it was.
 */
#include "player/model/tarray.h"

#include <gtest/gtest.h>

#include "support/alloc_failure.h"

namespace {

TEST(ZFTArray, ResetMakesZeroedSlots)
{
    struct Case {
        int n;
        int slots;
    } const cases[] = {{-3, 0}, {0, 0}, {1, 1}, {256, 256}};
    for (Case const& c : cases) {
        ZFTArray<int*> a;
        // A non-null value, so a slot that kept its old content would fail the check for null
        // below. A negative size gives no slots.
        ASSERT_TRUE(a.append(reinterpret_cast<int*>(&a))); // replaced by the reset
        EXPECT_TRUE(a.reset(c.n)) << c.n;
        EXPECT_EQ(a.count, c.slots) << c.n;
        EXPECT_EQ(a.capacity, c.slots) << c.n;
        for (int i = 0; i < a.count; ++i)
            EXPECT_EQ(a.data[i], nullptr) << c.n << " slot " << i;
    }
}

TEST(ZFTArray, ResetWithoutMemoryLeavesEmptyArray)
{
    ZFTArray<int> a;
    ASSERT_TRUE(a.reset(4));
    ZBAllocFailure fail;
    // The four old elements are given up even though the new block cannot be had.
    EXPECT_FALSE(a.reset(8));
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
}

TEST(ZFTArray, SetBeyondCountGrowsByTheRuleAndZeroesTheGap)
{
    // index stored -> count, capacity after, starting from 3 elements of 7.
    struct Case {
        int index;
        int count;
        int capacity;
    } const cases[] = {
        {3, 4, 8},    // first block: 8
        {9, 10, 12},  // capacity + capacity / 2
        {20, 21, 21}, // at least index + 1 when half again is not enough
    };
    for (Case const& c : cases) {
        ZFTArray<int> a;
        // Three appends give a block of 8, so index 3 still fits. Index 9 needs 10 slots and gets
        // 8 + 4 = 12; index 20 needs 21, more than 12, and gets exactly that.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(a.append(7));
        ASSERT_TRUE(a.setAt(c.index, 5));
        EXPECT_EQ(a.count, c.count) << c.index;
        EXPECT_EQ(a.capacity, c.capacity) << c.index;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(a.data[i], 7);
        for (int i = 3; i < c.index; ++i)
            EXPECT_EQ(a.data[i], 0) << c.index << " slot " << i;
        EXPECT_EQ(a.data[c.index], 5);
    }
}

TEST(ZFTArray, GrowthFromAFullTableTakesHalfAgain)
{
    ZFTArray<int> a;
    ASSERT_TRUE(a.reset(256));
    ASSERT_TRUE(a.setAt(256, 1));
    EXPECT_EQ(a.count, 257);
    // 256 + 128 = 384, though only 257 were needed.
    EXPECT_EQ(a.capacity, 384);
}

TEST(ZFTArray, FailedGrowthChangesNothing)
{
    ZFTArray<int> a;
    ASSERT_TRUE(a.reset(8));
    a.data[7] = 42;
    int* block = a.data;
    // Stays in force to the end of the test, so the calls that succeed below cannot have
    // allocated.
    ZBAllocFailure fail;
    EXPECT_FALSE(a.setAt(8, 1));
    EXPECT_FALSE(a.resize(100));
    EXPECT_EQ(a.data, block);
    EXPECT_EQ(a.count, 8);
    EXPECT_EQ(a.capacity, 8);
    EXPECT_EQ(a.data[7], 42);
    // Within the capacity nothing needs memory.
    EXPECT_TRUE(a.setAt(7, 3));
    EXPECT_TRUE(a.resize(2));
    EXPECT_EQ(a.count, 2);
}

TEST(ZFTArray, SetRefusesNegativeIndex)
{
    ZFTArray<int> a;
    EXPECT_FALSE(a.setAt(-1, 1));
    EXPECT_EQ(a.count, 0);
}

TEST(ZFTArray, SetMayStoreOneOfItsOwnElements)
{
    ZFTArray<int> a;
    ASSERT_TRUE(a.reset(8));
    a.data[0] = 99;
    // The growth moves the block that the argument lies in.
    ASSERT_TRUE(a.setAt(1000, a.data[0]));
    // The value has to be read before the old block is released, or the slot would get whatever is
    // left there.
    EXPECT_EQ(a.data[1000], 99);
}

TEST(ZFTArray, ResizeShrinksAndRegrowsWithZeros)
{
    ZFTArray<int> a;
    ASSERT_TRUE(a.reset(4));
    for (int i = 0; i < 4; ++i)
        a.data[i] = i + 1;
    ASSERT_TRUE(a.resize(2));
    ASSERT_TRUE(a.resize(4));
    EXPECT_EQ(a.data[0], 1);
    EXPECT_EQ(a.data[1], 2);
    // These slots held 3 and 4 before the array shrank; growing again must not bring them back.
    EXPECT_EQ(a.data[2], 0);
    EXPECT_EQ(a.data[3], 0);
}

} // namespace
