/*
 * Checks how two growable arrays, a null-skipping destroy helper, a zeroing array and a range
 * sorter behave at their edges: growth steps, failed allocation, self-insertion, release and
 * element lifetime. Allocation is observed by swapping the process-wide zbx_ hook pointers for
 * counting, failing or inspecting functions, and a HookGuard in the enclosing scope puts the
 * earlier hooks back when that scope ends. Object lifetime is observed through static counters in
 * small helper types, so a test must leave those counters balanced or reset them before use. A
 * recurring theme is which operations keep the old contents on failure and which leave the array
 * empty.
 */
#include "base/tarray.h"

#include "support/hook_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Shared by the three counting hooks below, so a test sets it to zero before the calls it
// measures.
int g_hookCalls = 0;
void* countingMalloc(size_t size)
{
    ++g_hookCalls;
    return malloc(size);
}
void* countingRealloc(void* block, size_t size)
{
    ++g_hookCalls;
    return realloc(block, size);
}
void countingFree(void* block)
{
    // Freeing null is a legal no-op, so only real releases count. Otherwise an array without a
    // block could upset the exact totals the tests compare.
    if (block)
        ++g_hookCalls;
    free(block);
}

// An object that logs its construction and destruction.
struct Tracked {
    // Each constructor adds one and the destructor takes one away, while assignment leaves the
    // number alone. It therefore equals the number of objects alive at that moment, including
    // unused default elements inside an array's block.
    static int live;
    static std::vector<int>* destroyed;
    int id = -1;
    std::string text; // makes a missing destructor or copy visible to ASan

    Tracked() { ++live; }
    // Forty characters exceed the inline buffer of the common std::string implementations, so the
    // text lives on the heap. The letter follows from the id, for example 5 gives 'f', which lets
    // a test recognise whose text was copied.
    explicit Tracked(int i) : id(i), text(std::string(40, char('a' + i % 26))) { ++live; }
    Tracked(const Tracked& o) : id(o.id), text(o.text) { ++live; }
    Tracked& operator=(const Tracked&) = default;
    ~Tracked()
    {
        --live;
        if (destroyed)
            destroyed->push_back(id);
    }
};
int Tracked::live = 0;
std::vector<int>* Tracked::destroyed = nullptr;

struct Owned {
    static int deleted;
    ~Owned() { ++deleted; }
};
int Owned::deleted = 0;

} // namespace

TEST(ZBTArray, GrowthRuleTable)
{
    // The new capacity is half as much again, rounded down, but at least count + 1, and an empty
    // array starts at 8. So 27 gives 40 (40.5 cut), and 1 gives 2 because half of one rounds to
    // nothing.
    struct Case {
        int capacity, count, expected;
    } cases[] = {
        {0, 0, 8}, {1, 1, 2}, {2, 2, 3}, {8, 8, 12}, {12, 12, 18}, {18, 18, 27}, {27, 27, 40},
        {40, 40, 60}, {3, 20, 21}, // the needed count wins over the growth factor
    };
    for (const Case& c : cases) {
        int result = 0;
        EXPECT_TRUE(zbArrayGrowCapacity(c.capacity, c.count, INT_MAX, &result));
        EXPECT_EQ(result, c.expected) << c.capacity;
    }
    int untouched = 77;
    // Half as much again would be 2250000000, which exceeds INT_MAX. Refusal must be reported by
    // the return value alone, with the output argument left as it was.
    EXPECT_FALSE(zbArrayGrowCapacity(1500000000, 1500000000, INT_MAX, &untouched));
    EXPECT_FALSE(zbArrayGrowCapacity(0x15555556, 0x15555556, kZbMaxObjectArrayCount, &untouched));
    EXPECT_FALSE(zbArrayGrowCapacity(INT_MAX, INT_MAX, INT_MAX, &untouched));
    EXPECT_EQ(untouched, 77);
}

TEST(ZBTArray, AppendGrowsEightThenByHalf)
{
    ZBTArray<int> a;
    EXPECT_EQ(a.data, nullptr);
    std::vector<int> capacities;
    // Forty-one appends are the fewest that reach the last step: the 41st finds 40 slots full and
    // forces 60.
    for (int i = 0; i < 41; ++i) {
        ASSERT_TRUE(a.append(i * 3));
        if (capacities.empty() || capacities.back() != a.capacity)
            capacities.push_back(a.capacity);
        if (i == 8) {
            EXPECT_EQ(a.capacity, 12);
        }
    }
    EXPECT_EQ(capacities, (std::vector<int>{8, 12, 18, 27, 40, 60}));
    ASSERT_EQ(a.count, 41);
    for (int i = 0; i < 41; ++i)
        EXPECT_EQ(a.data[i], i * 3);
}

TEST(ZBTArray, FullArrayOfCapacityOneGrowsToTwo)
{
    ZBTArray<double> a;
    // setSize allocates exactly one slot, which sets up the case where growth by half alone would
    // add no room.
    a.setSize(1);
    a.data[0] = 1.5;
    ASSERT_EQ(a.capacity, 1);
    ASSERT_TRUE(a.append(2.5));
    EXPECT_EQ(a.capacity, 2);
    EXPECT_EQ(a.count, 2);
    EXPECT_EQ(a.data[0], 1.5);
    EXPECT_EQ(a.data[1], 2.5);
}

TEST(ZBTArray, FailedGrowthLeavesArrayIntact)
{
    ZBTArray<int> a;
    for (int i = 0; i < 8; ++i)
        a.append(100 + i);
    int* block = a.data;
    {
        HookGuard guard;
        zbx_realloc_hook = zbFailingRealloc;
        EXPECT_FALSE(a.append(999));
        // The argument refers to the array's own storage, so the failing path is also tried with a
        // source inside the block that has to survive.
        EXPECT_FALSE(a.append(a.data[0]));
    }
    EXPECT_EQ(a.data, block);
    EXPECT_EQ(a.count, 8);
    EXPECT_EQ(a.capacity, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(a.data[i], 100 + i);
    EXPECT_TRUE(a.append(999)); // the hook is back
    EXPECT_EQ(a.data[8], 999);
}

// reserve grows to exactly what is asked and never shrinks; a failure
// leaves the array as it was.
TEST(ZBTArray, ReserveGrowsExactly)
{
    ZBTArray<int> a;
    ASSERT_TRUE(a.reserve(3));
    EXPECT_EQ(a.capacity, 3);
    EXPECT_EQ(a.count, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(a.append(i + 1));
    EXPECT_EQ(a.capacity, 3) << "the reserved slots were used";
    EXPECT_TRUE(a.reserve(2));
    EXPECT_EQ(a.capacity, 3);
    int* block = a.data;
    {
        HookGuard guard;
        zbx_realloc_hook = zbFailingRealloc;
        EXPECT_FALSE(a.reserve(10));
    }
    EXPECT_EQ(a.data, block);
    EXPECT_EQ(a.capacity, 3);
    ASSERT_TRUE(a.reserve(5));
    EXPECT_EQ(a.capacity, 5);
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(a.data[2], 3);
    EXPECT_FALSE(a.reserve(INT_MAX)) << "a block past 32-bit sizes";
    EXPECT_EQ(a.capacity, 5);
}

TEST(ZBTArray, AppendOfOwnElementSurvivesTheMove)
{
    ZBTArray<long> a;
    for (long i = 0; i < 8; ++i)
        a.append(i + 40);
    // The array must be exactly full here, or the next append would not move the block and the
    // test would prove nothing.
    ASSERT_EQ(a.count, a.capacity);
    ASSERT_TRUE(a.append(a.data[3])); // the block moves while the argument points into it
    EXPECT_EQ(a.data[8], 43);
}

TEST(ZBTArray, SetSize)
{
    ZBTArray<int> a;
    a.setSize(10);
    EXPECT_EQ(a.count, 10);
    EXPECT_EQ(a.capacity, 10); // exactly n, no growth factor
    a.data[2] = 7;
    a.setSize(3);
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(a.capacity, 10);
    EXPECT_EQ(a.data[2], 7);
    a.setSize(0);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
    a.setSize(4);
    // A negative size acts like zero: the block is released and all three fields return to their
    // initial state.
    a.setSize(-5);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
}

TEST(ZBTArray, SetSizeFailureLeavesEmptyArray)
{
    ZBTArray<int> a;
    a.setSize(4);
    {
        HookGuard guard;
        zbx_realloc_hook = zbFailingRealloc;
        a.setSize(5); // the old block is released, not leaked
    }
    // Unlike a failed append or reserve, a failed setSize does not keep the old contents, so
    // callers must not expect the four earlier elements to be there.
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
}

TEST(ZBTArray, OversizedRequestsNeverReachTheHook)
{
    // Declared before the array, so it is destroyed after it and the array's own cleanup still
    // runs under the test's hooks.
    HookGuard guard;
    g_hookCalls = 0;
    zbx_realloc_hook = countingRealloc;
    ZBTArray<int64_t> a;
    a.setSize(INT_MAX); // 16 GiB: beyond the largest block
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(g_hookCalls, 0);
}

TEST(ZBTArray, RemoveFirstOccurrenceOnly)
{
    struct Case {
        std::vector<int> before;
        int value;
        std::vector<int> after;
    } cases[] = {
        {{1, 2, 3, 2, 4}, 2, {1, 3, 2, 4}},
        {{1, 2, 3}, 9, {1, 2, 3}},
        {{1, 2, 3}, 3, {1, 2}},
        {{5}, 5, {}},
        {{}, 5, {}},
    };
    for (const Case& c : cases) {
        ZBTArray<int> a;
        for (int v : c.before)
            a.append(v);
        int capacity = a.capacity;
        a.remove(c.value);
        // For the empty case data is null and count is 0, which still forms a valid empty range.
        EXPECT_EQ(std::vector<int>(a.data, a.data + a.count), c.after);
        EXPECT_EQ(a.capacity, capacity);
    }
}

TEST(ZBTArray, HeapObjectUsesTheHooks)
{
    HookGuard guard;
    zbx_malloc_hook = countingMalloc;
    zbx_free_hook = countingFree;
    g_hookCalls = 0;
    ZBTArray<int>* a = new ZBTArray<int>;
    ASSERT_NE(a, nullptr);
    // Only the object itself is allocated, since an empty array has no block. Deleting it
    // therefore adds exactly one more call, making two.
    EXPECT_EQ(g_hookCalls, 1);
    delete a;
    EXPECT_EQ(g_hookCalls, 2);

    zbx_malloc_hook = zbFailingMalloc;
    // A new expression checks for null and skips the constructor only when the class's operator
    // new is declared non-throwing, so that declaration must stay.
    EXPECT_EQ(new ZBTArray<int>, nullptr); // no memory: null, nothing constructed
    EXPECT_EQ(new ZBTOArray<Tracked>, nullptr);
}

TEST(ZBTArray, DestroyDeletesOwnedElementsAndSkipsNulls)
{
    Owned::deleted = 0;
    ZBTArray<Owned*> a;
    a.append(new Owned);
    a.append(nullptr);
    a.append(new Owned);
    a.append(nullptr);
    zbDestroyTArray(a);
    EXPECT_EQ(Owned::deleted, 2);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
    zbDestroyTArray(a); // an empty array stays empty
    EXPECT_EQ(a.data, nullptr);
}

namespace {
// Wipe check of ZPP9Array: the release hook looks at the block first.
std::vector<unsigned char> g_releasedBytes;
size_t g_watchBytes = 0;
// Works once per arming: the first non-null block released while g_watchBytes is set is copied,
// then the watch is switched off so later releases can't overwrite the copy. The bytes must be
// read before free, as the block is invalid afterwards.
void inspectingFree(void* block)
{
    if (block && g_watchBytes) {
        const unsigned char* p = static_cast<const unsigned char*>(block);
        g_releasedBytes.assign(p, p + g_watchBytes);
        g_watchBytes = 0;
    }
    free(block);
}
} // namespace

TEST(ZPP9Array, StorageIsZeroedUpToCapacityBeforeRelease)
{
    HookGuard guard;
    zbx_free_hook = inspectingFree;
    {
        ZPP9Array<char> secret;
        const char text[] = "top secret";
        for (char c : text)
            secret.append(c);
        secret.setSize(3); // the wipe still covers the whole capacity
        // Armed last, so that the block captured is the one released by the destructor at the end
        // of this scope. Elements are single chars, so capacity equals the size in bytes.
        g_watchBytes = size_t(secret.capacity);
        g_releasedBytes.clear();
    }
    // The text has 11 characters with its terminator, so the capacity went from 8 to 12. The size
    // check also proves that the hook ran.
    ASSERT_EQ(g_releasedBytes.size(), 12u);
    for (unsigned char b : g_releasedBytes)
        EXPECT_EQ(b, 0);
}

TEST(ZBTOArray, AllocOfZeroOrNegativeGivesEmptyArray)
{
    for (int n : {0, -1}) {
        ZBTOArray<Tracked> a;
        EXPECT_TRUE(a.alloc(n));
        EXPECT_EQ(a.count, 0);
        EXPECT_EQ(a.capacity, 0);
        EXPECT_TRUE(a.append(Tracked(4))); // grows from the empty block
        EXPECT_EQ(a.capacity, 8);
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(ZBTOArray, AllocReplacesContentsWithDefaults)
{
    ZBTOArray<Tracked> a;
    a.append(Tracked(1));
    ASSERT_TRUE(a.alloc(3));
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(a.capacity, 3);
    // Exactly the three new defaults remain: the appended element, the spare defaults of the
    // earlier block and the temporary are all gone.
    EXPECT_EQ(Tracked::live, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.data[i].id, -1);
        EXPECT_TRUE(a.data[i].text.empty());
    }
    a.clear();
    EXPECT_EQ(Tracked::live, 0);
    EXPECT_EQ(a.data, nullptr);
}

TEST(ZBTOArray, AllocFailureLeavesEmptyArray)
{
    ZBTOArray<Tracked> a;
    a.alloc(2);
    {
        HookGuard guard;
        zbx_malloc_hook = zbFailingMalloc;
        EXPECT_FALSE(a.alloc(4));
    }
    // alloc gives up the old elements even when it fails, whereas a failed append keeps them.
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(Tracked::live, 0);

    HookGuard guard;
    g_hookCalls = 0;
    zbx_malloc_hook = countingMalloc;
    EXPECT_FALSE(a.alloc(kZbMaxObjectArrayCount + 1)); // never requested
    EXPECT_EQ(g_hookCalls, 0);
}

TEST(ZBTOArray, AppendKeepsEveryElementAlive)
{
    {
        ZBTOArray<Tracked> a;
        std::vector<int> capacities;
        for (int i = 0; i < 13; ++i) {
            ASSERT_TRUE(a.append(Tracked(i)));
            if (capacities.empty() || capacities.back() != a.capacity)
                capacities.push_back(a.capacity);
        }
        EXPECT_EQ(capacities, (std::vector<int>{8, 12, 18}));
        EXPECT_EQ(a.count, 13);
        // Thirteen elements sit in a block of 18, and all 18 slots hold constructed objects. Code
        // that writes a slot past count must therefore assign to it, not construct over it.
        EXPECT_EQ(Tracked::live, 18); // defaults fill the block beyond count
        for (int i = 0; i < 13; ++i) {
            EXPECT_EQ(a.data[i].id, i);
            EXPECT_EQ(a.data[i].text, std::string(40, char('a' + i)));
        }
        // With 13 of 18 slots used nothing moves here; the next test covers the same call on a
        // full array.
        ASSERT_TRUE(a.append(a.data[2])); // an element of the array itself
        EXPECT_EQ(a.data[13].id, 2);
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(ZBTOArray, AppendOfOwnElementAcrossGrowth)
{
    ZBTOArray<Tracked> a;
    for (int i = 0; i < 8; ++i)
        a.append(Tracked(i));
    ASSERT_EQ(a.count, a.capacity);
    ASSERT_TRUE(a.append(a.data[5])); // the old block dies during this call
    EXPECT_EQ(a.data[8].id, 5);
    EXPECT_EQ(a.data[8].text, std::string(40, 'f'));
}

TEST(ZBTOArray, FailedGrowthLeavesArrayIntact)
{
    ZBTOArray<Tracked> a;
    for (int i = 0; i < 8; ++i)
        a.append(Tracked(i));
    Tracked* block = a.data;
    {
        HookGuard guard;
        zbx_malloc_hook = zbFailingMalloc;
        EXPECT_FALSE(a.append(Tracked(99)));
    }
    EXPECT_EQ(a.data, block);
    EXPECT_EQ(a.count, 8);
    EXPECT_EQ(a.capacity, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(a.data[i].id, i);
}

TEST(ZBTOArray, ClearDestroysLastToFirst)
{
    ZBTOArray<Tracked> a;
    a.alloc(3);
    for (int i = 0; i < 3; ++i)
        a.data[i].id = i;
    std::vector<int> order;
    Tracked::destroyed = &order;
    a.clear();
    // The log pointer must be reset before the test ends, because order is destroyed before a and
    // a later destructor would write into a dead vector.
    Tracked::destroyed = nullptr;
    EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
}

TEST(ZBQuickSort, SortsCodes)
{
    ZBQuickSort<unsigned short, unsigned short> sorter;
    unsigned short codes[] = {5, 1, 4, 1, 3};
    // Both bounds are inclusive indexes, so five elements are sorted with 0 and 4.
    sorter._sort(codes, 0, 4);
    EXPECT_EQ(std::vector<unsigned short>(codes, codes + 5), (std::vector<unsigned short>{1, 1, 3, 4, 5}));

    unsigned short one[] = {9, 3, 1};
    sorter._sort(one, 1, 1); // a one-element range
    sorter._sort(one, 2, 0); // an empty range
    EXPECT_EQ(std::vector<unsigned short>(one, one + 3), (std::vector<unsigned short>{9, 3, 1}));

    unsigned short middle[] = {9, 8, 7, 6, 5, 0};
    // The 9 and the 0 at the ends are out of order on purpose: a sort that strayed outside indexes
    // 1 to 4 would move them.
    sorter._sort(middle, 1, 4); // only the range moves
    EXPECT_EQ(std::vector<unsigned short>(middle, middle + 6), (std::vector<unsigned short>{9, 5, 6, 7, 8, 0}));
}

TEST(ZBQuickSort, MatchesAReferenceSortOnLargeInputs)
{
    ZBQuickSort<unsigned short, unsigned short>* sorter = new ZBQuickSort<unsigned short, unsigned short>;
    std::vector<std::vector<unsigned short>> inputs(4);
    // A fixed seed makes the pseudo-random input the same on every run, and unsigned arithmetic
    // wraps without undefined behaviour.
    unsigned state = 12345;
    for (int i = 0; i < 50000; ++i) {
        state = state * 1103515245u + 12345u;
        inputs[0].push_back(static_cast<unsigned short>(state >> 16)); // random
        // Values stay below 50000 and so fit in 16 bits; a longer loop could wrap and the input
        // would no longer be sorted.
        inputs[1].push_back(static_cast<unsigned short>(i));            // sorted
        inputs[2].push_back(static_cast<unsigned short>(50000 - i));    // reversed
        inputs[3].push_back(static_cast<unsigned short>(i % 3));        // many equal
    }
    for (std::vector<unsigned short>& v : inputs) {
        std::vector<unsigned short> expected = v;
        std::sort(expected.begin(), expected.end());
        sorter->_sort(v.data(), 0, static_cast<int>(v.size()) - 1);
        EXPECT_EQ(v, expected);
    }
    delete sorter;
}
