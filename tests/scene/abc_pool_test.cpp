// The ABC constant pool: indices handed out by the seven pools, the hashed
// pools' buckets, and what an add without memory leaves.
#include "scene/abc_pool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/alloc_failure.h"
#include "support/python_run.h"

namespace {

// NaN compares unequal to itself, so a pool that looks values up with == never finds a stored one.
double const kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ABCPool, IntegersUnsignedAndDoubles)
{
    FGConstantPool pool;
    struct IntCase {
        // The value 0 gets index 0 and takes no entry, so the seven adds below store only 5, -1
        // and INT32_MIN.
        int32_t value;
        int index;
    } const ints[] = {{5, 1}, {0, 0}, {5, 1}, {-1, 2}, {INT32_MIN, 3}, {-1, 2}, {0, 0}};
    for (IntCase const& c : ints)
        EXPECT_EQ(pool.ints.add(c.value), c.index) << c.value;
    EXPECT_EQ(pool.ints.count(), 3);

    // Unlike the signed pool, this one stores 0 as an ordinary entry, at index 1 here.
    struct UIntCase {
        uint32_t value;
        int index;
    } const uints[] = {{0, 1}, {0, 1}, {0xFFFFFFFF, 2}, {0x10000, 3}, {0xFFFFFFFF, 2}};
    for (UIntCase const& c : uints)
        EXPECT_EQ(pool.uints.add(c.value), c.index) << c.value;
    EXPECT_EQ(pool.uints.count(), 3);

    // The two zeros compare equal and share index 1, so they must also land in the same bucket
    // although their bits differ. Each NaN adds a new entry, at 2 and then 3.
    struct DoubleCase {
        double value;
        int index;
    } const doubles[] = {{-0.0, 1}, {0.0, 1}, {kNaN, 2}, {kNaN, 3}, {1.5, 4}, {-0.0, 1}, {1.5, 4}, {-1.5, 5}};
    for (DoubleCase const& c : doubles)
        EXPECT_EQ(pool.doubles.add(c.value), c.index) << c.value;
    EXPECT_EQ(pool.doubles.count(), 5);
    // Entries are an array from 0 while indices start at 1, so index 1 is data[0].
    EXPECT_TRUE(std::signbit(pool.doubles.entries.data[0])); // the first zero is the one kept
}

TEST(ABCPool, Strings)
{
    FGConstantPool pool;
    // Long texts are hashed from ten sampled characters: these two share
    // the samples (positions 0, 4, 8, ... of 37) and differ elsewhere.
    std::wstring longA(37, L'x');
    std::wstring longB = longA;
    // Position 1 is not sampled, so both texts hash alike and only a comparison of all the
    // characters tells them apart. Without it longB would get 5, the index of longA.
    longB[1] = L'y';
    struct Case {
        ZBStringW text;
        int index;
    } const cases[] = {
        {ZBStringW(), 1},
        {ZBStringW(L""), 1},
        {ZBStringW(L"a"), 2},
        {ZBStringW(L"\u00e9"), 3},
        {ZBStringW(L"a"), 2}, // another block, the same characters
        {ZBStringW(L"ab"), 4},
        {ZBStringW(longA.c_str()), 5},
        {ZBStringW(longB.c_str()), 6},
        {ZBStringW(longA.c_str()), 5},
        {ZBStringW(L"\U0001F600"), 7},
    };
    for (Case const& c : cases)
        EXPECT_EQ(pool.strings.add(c.text), c.index);
    EXPECT_EQ(pool.strings.count(), 7);
    // The pool remembers where the empty string went; 0 means that it has not been added yet.
    EXPECT_EQ(pool.strings.emptyIndex, 1);

    ZBStringW out(L"stale");
    EXPECT_TRUE(pool.strings.get(3, out));
    EXPECT_TRUE(out == ZBStringW(L"\u00e9"));
    // 0 is no entry and 8 is one past the seven stored. A failed get empties the output, so a
    // caller never goes on with the old text.
    for (int index : {0, 8, -1}) {
        out = ZBStringW(L"stale");
        EXPECT_FALSE(pool.strings.get(index, out)) << index;
        EXPECT_TRUE(out.isEmpty());
    }

    pool.strings.clear();
    // Were emptyIndex to stay at 1 after the clear, adding the empty string would return the index
    // that now belongs to "b".
    EXPECT_EQ(pool.strings.emptyIndex, 0);
    EXPECT_EQ(pool.strings.add(ZBStringW(L"b")), 1);
    EXPECT_EQ(pool.strings.add(ZBStringW()), 2);
}

TEST(ABCPool, NamespacesKeepTheirNamesInTheStringPool)
{
    FGConstantPool pool;
    // Added first so that the count below shows the namespaces reusing this entry instead of
    // storing the name again.
    EXPECT_EQ(pool.strings.add(ZBStringW(L"pkg")), 1);
    struct Case {
        wchar_t const* name;
        int kind;
        int index;
    } const cases[] = {
        {L"pkg", 0x16, 1}, {L"pkg", 0x08, 2}, {L"pkg", 0x16, 1}, {L"", 0x16, 3}, {L"other", 0x05, 4},
    };
    // Name and kind together form the key: "pkg" gets 1 with kind 0x16 and 2 with kind 0x08.
    for (Case const& c : cases)
        EXPECT_EQ(pool.namespaces.add(ZBStringW(c.name), c.kind), c.index) << c.kind;
    EXPECT_EQ(pool.namespaces.count(), 4);
    EXPECT_EQ(pool.strings.count(), 3); // "pkg", "", "other"

    ZBStringW name;
    int kind = -1;
    EXPECT_TRUE(pool.namespaces.get(4, name, kind));
    EXPECT_TRUE(name == ZBStringW(L"other"));
    EXPECT_EQ(kind, 0x05);
    // One past the last index: both outputs are reset, the name to empty and the kind to 0.
    EXPECT_FALSE(pool.namespaces.get(5, name, kind));
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(kind, 0);
    // A namespace whose name is no longer in the string pool.
    pool.strings.clear();
    // The namespace entry itself is still there, but it holds only a reference to its name, so get
    // must fail once that cannot be resolved.
    name = ZBStringW(L"stale");
    EXPECT_FALSE(pool.namespaces.get(1, name, kind));
    EXPECT_TRUE(name.isEmpty());
}

TEST(ABCPool, NamespaceSets)
{
    FGConstantPool pool;
    struct Case {
        std::vector<int> members;
        int index;
    } const cases[] = {
        {{1, 2}, 1}, {{1, 2}, 1}, {{2, 1}, 2}, {{}, 3}, {{1}, 4}, {{}, 3}, {{1, 2, 3}, 5}, {{1}, 4},
    };
    // Order and length both count: {2, 1} is not {1, 2}, and {1} must not match the start of {1,
    // 2}. The empty set takes an entry of its own.
    for (Case const& c : cases) {
        ZBTArray<int> set;
        for (int m : c.members)
            set.append(m);
        EXPECT_EQ(pool.nsSets.add(set), c.index) << c.members.size();
    }
    EXPECT_EQ(pool.nsSets.count(), 5);
    // The members of all sets lie in one array. Only the five distinct sets add to it, the empty
    // one nothing, which makes 8; a repeated set must not append its members again.
    EXPECT_EQ(pool.nsSets.members.count, 2 + 2 + 1 + 3);
}

TEST(ABCPool, MultinamesByKindAndOperands)
{
    FGConstantPool pool;
    struct Case {
        int kind;
        int first;
        int second;
        int index;
        int storedFirst;
        int storedSecond;
    } const cases[] = {
        {0x07, 1, 2, 1, 1, 2},
        {0x07, 1, 2, 1, 1, 2},
        {0x0D, 1, 2, 2, 1, 2},  // the attribute kind is another multiname
        {0x07, 2, 1, 3, 2, 1},
        {0x0F, 3, 0, 4, 3, 0},
        {0x0F, 3, 9, 4, 3, 0},  // RTQName has one operand: the second is 0
        {0x1B, 5, 7, 5, 5, 0},
        {0x11, 4, 4, 6, 0, 0},  // RTQNameL has none
        {0x11, 0, 0, 6, 0, 0},
        {0x00, 1, 1, 7, 0, 0},  // any other kind up to 0x1C: none
        {0x1C, 2, 0, 8, 2, 0},
        {0x09, 3, 1, 9, 3, 1},
        {0x1D, 1, 1, -1, 0, 0}, // beyond 0x1C: nothing stored
        {-1, 1, 1, -1, 0, 0},
        {0x107, 1, 2, -1, 0, 0},
    };
    // Operands that a kind does not use are zeroed before the lookup, otherwise equal multinames
    // would be stored twice. The kind is checked at its full width: cut to a byte, 0x107 would be
    // 0x07 and match entry 1.
    for (Case const& c : cases) {
        EXPECT_EQ(pool.multinames.add(c.kind, c.first, c.second), c.index) << c.kind;
        int first = -1;
        int second = -1;
        if (c.index > 0) {
            EXPECT_TRUE(pool.multinames.get(c.index, c.kind, first, second));
            EXPECT_EQ(first, c.storedFirst) << c.kind;
            EXPECT_EQ(second, c.storedSecond) << c.kind;
        }
    }
    EXPECT_EQ(pool.multinames.count(), 9);

    int first = -1;
    int second = -1;
    // Entry 1 exists with kind 0x07. The caller must name the right kind, so operands are never
    // read under the meaning of another one.
    EXPECT_FALSE(pool.multinames.get(1, 0x0D, first, second)); // another kind
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    EXPECT_FALSE(pool.multinames.get(10, 0x07, first, second));
    EXPECT_FALSE(pool.multinames.get(0, 0x07, first, second));
}

TEST(ABCPool, BucketCountsAreTheLargestPrimesBelowPowersOfTwo)
{
    std::string primes;
    // The search starts at 2^k - 1 and goes down: 7 for k = 3, 15 to 13 for k = 4, and for k = 31
    // the prime 2147483647, which still fits int32_t.
    ASSERT_TRUE(zbRunPython("def prime(n):\n"
                            "    d = 2\n"
                            "    while d * d <= n:\n"
                            "        if n % d == 0:\n"
                            "            return False\n"
                            "        d += 1\n"
                            "    return True\n"
                            "for k in range(3, 32):\n"
                            "    n = 2 ** k - 1\n"
                            "    while not prime(n):\n"
                            "        n -= 1\n"
                            "    print(n)\n",
                            "", &primes));
    std::string ours;
    // One line for each count, so the comparison also covers the order and the length of the
    // table.
    for (int32_t count : kFGCPBucketCounts)
        ours += std::to_string(count) + "\n";
    EXPECT_EQ(ours, primes);
}

TEST(ABCPool, BucketsGrowBeforeAValueBeyondTwiceTheirCount)
{
    // The first add creates the buckets. After that, growth depends on the values already stored:
    // with 7 buckets, the add that finds 15 stored (more than 14) rebuilds to 13, so the change
    // shows at n = 16. In the same way 13 buckets last until 27 are stored and change at 28.
    FGConstantPool pool;
    EXPECT_EQ(pool.ints.index.bucketCount, 0);
    // The number of values added when the count changes, and the new count.
    std::map<int, int> changes = {{1, 7}, {16, 13}, {28, 31}, {64, 61}, {124, 127}, {256, 251}, {504, 509}};
    int expected = 0;
    for (int n = 1; n <= 600; ++n) {
        // Each value is new and none is 0, so every add stores one entry and n equals the count.
        pool.ints.add(n * 1000);
        if (changes.count(n))
            expected = changes[n];
        ASSERT_EQ(pool.ints.index.bucketCount, expected) << n;
    }
}

TEST(ABCPool, IndicesSurviveRebuildsOfEveryHashedPool)
{
    // The fixed seed makes each run use the same values.
    std::mt19937 random(49);
    FGConstantPool pool;
    std::map<int32_t, int> ints;
    std::map<uint32_t, int> uints;
    std::map<double, int> doubles;
    std::map<std::wstring, int> strings;
    for (int i = 0; i < 1000; ++i) {
        int32_t v = int32_t(random());
        // 0 is left out because the signed pool gives it no entry, which would upset the
        // comparison of sizes below.
        if (v != 0 && !ints.count(v))
            ints[v] = pool.ints.add(v);
        uint32_t u = random() % 5000;
        if (!uints.count(u))
            uints[u] = pool.uints.add(u);
        // Dividing by 64 is exact for a 32-bit integer, so different integers stay different
        // doubles.
        double d = double(int32_t(random())) / 64.0;
        if (!doubles.count(d))
            doubles[d] = pool.doubles.add(d);
        // Short and long texts, the long ones differing away from their
        // sampled characters too.
        std::wstring s = std::to_wstring(random() % 3000);
        if (i % 3 == 0)
            s = std::wstring(40, L'q') + s;
        if (!strings.count(s))
            strings[s] = pool.strings.add(ZBStringW(s.c_str()));
    }
    EXPECT_GT(pool.ints.index.bucketCount, 127);
    EXPECT_GT(pool.strings.index.bucketCount, 127);
    // Adding a known value again must return its first index, however often the buckets were
    // rebuilt since. The counts compared afterwards show that this second pass stored nothing.
    for (auto const& e : ints)
        ASSERT_EQ(pool.ints.add(e.first), e.second);
    for (auto const& e : uints)
        ASSERT_EQ(pool.uints.add(e.first), e.second);
    for (auto const& e : doubles)
        ASSERT_EQ(pool.doubles.add(e.first), e.second);
    for (auto const& e : strings)
        ASSERT_EQ(pool.strings.add(ZBStringW(e.first.c_str())), e.second);
    EXPECT_EQ(pool.ints.count(), int(ints.size()));
    EXPECT_EQ(pool.uints.count(), int(uints.size()));
    EXPECT_EQ(pool.doubles.count(), int(doubles.size()));
    EXPECT_EQ(pool.strings.count(), int(strings.size()));
    // Indices are 1 to count in the order of first addition.
    std::vector<bool> seen(ints.size() + 1, false);
    for (auto const& e : ints)
        seen[size_t(e.second)] = true;
    // Slot 0 stays false, as no stored value has index 0.
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_TRUE(seen[i]) << i;
}

TEST(ABCPool, AnAddWithoutMemoryStoresNothing)
{
    FGConstantPool pool;
    ZBTArray<int> set;
    // Filled before memory is taken away, because the append needs some itself.
    set.append(1);
    {
        ZBAllocFailure noMemory;
        EXPECT_EQ(pool.ints.add(5), -1);
        EXPECT_EQ(pool.uints.add(5), -1);
        EXPECT_EQ(pool.doubles.add(5.0), -1);
        EXPECT_EQ(pool.strings.add(ZBStringW(L"a")), -1);
        // This add touches two pools, and the sum below, which includes the strings, shows that
        // neither keeps anything.
        EXPECT_EQ(pool.namespaces.add(ZBStringW(L"a"), 0x16), -1);
        EXPECT_EQ(pool.nsSets.add(set), -1);
        EXPECT_EQ(pool.multinames.add(0x07, 1, 1), -1);
    }
    EXPECT_EQ(pool.ints.count() + pool.uints.count() + pool.doubles.count() + pool.strings.count()
                  + pool.namespaces.count() + pool.nsSets.count() + pool.multinames.count(),
              0);
    EXPECT_EQ(pool.strings.emptyIndex, 0);
    // Index 1 is still free: a failed add uses up no index.
    EXPECT_EQ(pool.ints.add(5), 1);
    EXPECT_EQ(pool.strings.add(ZBStringW(L"a")), 1);
    EXPECT_EQ(pool.nsSets.add(set), 1);
    EXPECT_EQ(pool.multinames.add(0x07, 1, 1), 1);
}

TEST(ABCPool, BucketsThatCannotGrowStillFindEverything)
{
    FGConstantPool pool;
    // Fifteen values on 7 buckets is the most before a rebuild; the next add is the first to ask
    // for 13.
    for (int n = 1; n <= 15; ++n)
        pool.ints.add(n);
    {
        // The entry arrays have room for the sixteenth value; the new
        // buckets do not come.
        ZBAllocFailure noMemory;
        // More buckets only make lookups faster, so the add succeeds without them and links the
        // value into the old 7.
        EXPECT_EQ(pool.ints.add(16), 16);
        // Exactly one refusal: the request for new buckets was made, and nothing else needed
        // memory.
        EXPECT_EQ(ZBAllocFailure::failures(), 1);
    }
    EXPECT_EQ(pool.ints.index.bucketCount, 7);
    for (int n = 1; n <= 16; ++n)
        EXPECT_EQ(pool.ints.add(n), n);
    EXPECT_EQ(pool.ints.add(17), 17); // the rebuild comes with the next value
    // The rebuild takes in all entries, including the sixteenth, which was added while growth
    // failed.
    EXPECT_EQ(pool.ints.index.bucketCount, 13);
    for (int n = 1; n <= 17; ++n)
        EXPECT_EQ(pool.ints.add(n), n);
}

} // namespace
