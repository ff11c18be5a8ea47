#include "base/cs_dictionary.h"

#include <gtest/gtest.h>

#include "support/hook_guard.h"
#include "support/string_probe.h"

#include <xxhash.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A key whose hashing is counted.
struct CountedKey {
    int id;
};
int g_hashes = 0;

// A four-byte colour key.
struct Colour {
    unsigned char bytes[4];
};

} // namespace

template <>
struct CSDictionaryKey<CountedKey> {
    static uint32_t hash(const CountedKey& key)
    {
        ++g_hashes;
        return static_cast<uint32_t>(key.id) * 7u;
    }
    static bool equal(const CountedKey& a, const CountedKey& b) { return a.id == b.id; }
};

template <>
struct CSDictionaryKey<Colour> {
    static uint32_t hash(const Colour& key) { return csColorKeyHash(key.bytes); }
    static bool equal(const Colour& a, const Colour& b)
    {
        return a.bytes[0] == b.bytes[0] && a.bytes[1] == b.bytes[1] && a.bytes[2] == b.bytes[2]
            && a.bytes[3] == b.bytes[3];
    }
};

namespace {

using PtrDictionary = CSDictionary<const int*, const int*>;

// Keys are addresses of the slots of one array; each value points to the key
// itself, so a pair is checked by identity.
struct DictionaryTest : testing::Test {
    int keys[200] = {};

    void addFirst(PtrDictionary* d, int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(d->Add(&keys[i], &keys[i]));
    }

    // Indices of the keys in enumeration order.
    std::vector<int> order(const PtrDictionary& d)
    {
        std::vector<int> seen;
        PtrDictionary::Enumerator e(d);
        while (e.MoveNext()) {
            EXPECT_EQ(e.Current().Key, e.Current().Value);
            seen.push_back(static_cast<int>(e.Current().Key - keys));
        }
        return seen;
    }
};

// The order the pool gives: the open block in insertion order, then each
// full block, in the order they filled, backwards.
std::vector<int> expectedOrder(int n)
{
    std::vector<int> out;
    int full = n / 32;
    for (int i = full * 32; i < n; ++i)
        out.push_back(i);
    for (int b = 0; b < full; ++b)
        for (int i = b * 32 + 31; i >= b * 32; --i)
            out.push_back(i);
    return out;
}

} // namespace

TEST_F(DictionaryTest, EnumerationOrderFollowsThePoolBlocks)
{
    for (int n : {0, 1, 3, 31, 32, 33, 64, 65, 100}) {
        PtrDictionary d;
        addFirst(&d, n);
        EXPECT_EQ(order(d), expectedOrder(n)) << n;
    }
    // The cases spelled out.
    PtrDictionary d;
    addFirst(&d, 33);
    std::vector<int> got = order(d);
    ASSERT_EQ(got.size(), 33u);
    EXPECT_EQ(got[0], 32);
    EXPECT_EQ(got[1], 31);
    EXPECT_EQ(got[32], 0);
}

TEST_F(DictionaryTest, ResetAndEndOfEnumeration)
{
    PtrDictionary d;
    addFirst(&d, 3);
    PtrDictionary::Enumerator e(d);
    ASSERT_TRUE(e.MoveNext());
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current().Key, &keys[1]);
    e.Reset();
    EXPECT_EQ(e.Current().Key, nullptr);
    EXPECT_EQ(e.Current().Value, nullptr);
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current().Key, &keys[0]);
    ASSERT_TRUE(e.MoveNext());
    ASSERT_TRUE(e.MoveNext());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(e.MoveNext());
    e.Dispose();
    EXPECT_EQ(e.Current().Key, nullptr);

    // The same across a full block.
    PtrDictionary big;
    addFirst(&big, 40);
    PtrDictionary::Enumerator f(big);
    int steps = 0;
    while (f.MoveNext())
        ++steps;
    EXPECT_EQ(steps, 40);
    EXPECT_FALSE(f.MoveNext());
    f.Reset();
    ASSERT_TRUE(f.MoveNext());
    EXPECT_EQ(f.Current().Key, &keys[32]);
}

TEST_F(DictionaryTest, EnumeratorOfAnEmptyDictionary)
{
    PtrDictionary d;
    PtrDictionary::Enumerator* e = new PtrDictionary::Enumerator(d);
    EXPECT_FALSE(e->MoveNext());
    addFirst(&d, 2); // the enumerator saw no pool when it was made
    EXPECT_FALSE(e->MoveNext());
    delete e;
}

TEST_F(DictionaryTest, PresentKeyKeepsItsValue)
{
    PtrDictionary d;
    int other = 0;
    ASSERT_TRUE(d.Add(&keys[0], &keys[0]));
    EXPECT_TRUE(d.Add(&keys[0], &other));
    EXPECT_EQ(d.Count(), 1);
    EXPECT_EQ(d.GetValue(&keys[0]), &keys[0]);
    EXPECT_EQ(d.GetValue(&keys[1]), nullptr);
}

TEST_F(DictionaryTest, BucketsDoubleWhenFull)
{
    PtrDictionary d;
    EXPECT_EQ(d.BucketCount(), 0u);
    struct Step {
        int entries;
        uint32_t buckets;
    } steps[] = {{1, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 16}, {17, 32}, {100, 128}};
    int added = 0;
    for (const Step& s : steps) {
        for (; added < s.entries; ++added)
            ASSERT_TRUE(d.Add(&keys[added], &keys[added]));
        EXPECT_EQ(d.BucketCount(), s.buckets) << s.entries;
        for (int i = 0; i < added; ++i)
            EXPECT_EQ(d.GetValue(&keys[i]), &keys[i]);
    }
}

TEST(Dictionary, NewDictionaryAnswersWithoutHashing)
{
    CSDictionary<CountedKey, int*> d;
    g_hashes = 0;
    EXPECT_EQ(d.GetValue(CountedKey{5}), nullptr);
    EXPECT_EQ(g_hashes, 0);
    int v = 0;
    d.Add(CountedKey{5}, &v);
    EXPECT_EQ(d.GetValue(CountedKey{5}), &v);
    EXPECT_GT(g_hashes, 0);
}

TEST(Dictionary, KeyHashes)
{
    EXPECT_EQ(CSDictionaryKey<int*>::hash(reinterpret_cast<int*>(0x1000)), 0x6EF36200u);
    EXPECT_EQ(CSDictionaryKey<int*>::hash(reinterpret_cast<int*>(0xDEADBEEF0)), 0x3971F47Eu);
    const unsigned char bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(csColorKeyHash(bytes), 0x04030201u);
}

TEST(Dictionary, ColourKeysCompareAllFourBytes)
{
    CSDictionary<Colour, const char*> d;
    d.Add(Colour{{255, 0, 0, 255}}, "red");
    d.Add(Colour{{255, 0, 0, 128}}, "half red");
    d.Add(Colour{{255, 0, 0, 255}}, "again");
    EXPECT_EQ(d.Count(), 2);
    EXPECT_STREQ(d.GetValue(Colour{{255, 0, 0, 255}}), "red");
    EXPECT_STREQ(d.GetValue(Colour{{255, 0, 0, 128}}), "half red");
    EXPECT_EQ(d.GetValue(Colour{{0, 0, 255, 255}}), nullptr);
}

TEST_F(DictionaryTest, FailedStorageLosesNoEntry)
{
    HookGuard guard;
    const zbx_malloc_fn realMalloc = zbx_malloc_hook;
    const zbx_realloc_fn realRealloc = zbx_realloc_hook;
    PtrDictionary d;
    zbx_malloc_hook = zbFailingMalloc;
    EXPECT_FALSE(d.Add(&keys[0], &keys[0]));
    EXPECT_EQ(d.Count(), 0);
    EXPECT_EQ(d.GetValue(&keys[0]), nullptr);
    zbx_malloc_hook = realMalloc;

    addFirst(&d, 32);
    // A new block is needed and refused; the bucket growth is refused too.
    zbx_malloc_hook = zbFailingMalloc;
    zbx_realloc_hook = zbFailingRealloc;
    EXPECT_FALSE(d.Add(&keys[32], &keys[32]));
    EXPECT_EQ(d.Count(), 32);
    EXPECT_EQ(d.GetValue(&keys[32]), nullptr);
    zbx_malloc_hook = realMalloc;

    // Bucket growth alone refused: the entry is stored with longer chains.
    uint32_t buckets = d.BucketCount();
    EXPECT_TRUE(d.Add(&keys[32], &keys[32]));
    EXPECT_EQ(d.BucketCount(), buckets);
    zbx_realloc_hook = realRealloc;
    for (int i = 0; i <= 32; ++i)
        EXPECT_EQ(d.GetValue(&keys[i]), &keys[i]);
    EXPECT_EQ(order(d), expectedOrder(33));
}

TEST(Dictionary, HeapDictionaryLivesInHookStorage)
{
    HookGuard guard;
    auto* d = new CSDictionary<int*, int*>;
    ASSERT_NE(d, nullptr);
    int x = 0;
    d->Add(&x, &x);
    delete d;
    zbx_malloc_hook = zbFailingMalloc;
    EXPECT_EQ((new CSDictionary<int*, int*>), nullptr);
}

namespace {

ZBStringA narrow(const char* text)
{
    ZBStringA s;
    s.append(text, static_cast<int>(strlen(text)));
    return s;
}

} // namespace

TEST(StringKeyDictionary, SameTextInOtherBlocksIsTheSameKey)
{
    CSDictionary<ZBStringA, const char*> d;
    ZBStringA type = narrow("Type");
    d.Add(type, "first");
    ZBStringA again = narrow("Type");
    ASSERT_NE(again.getChars(), type.getChars());
    d.Add(again, "second");
    EXPECT_EQ(d.Count(), 1);
    EXPECT_STREQ(d.GetValue(again), "first");
    EXPECT_EQ(d.GetValue(narrow("Typ")), nullptr);
    EXPECT_EQ(d.GetValue(narrow("Types")), nullptr);
    EXPECT_EQ(d.GetValue(ZBStringA()), nullptr);
    d.Add(ZBStringA(), "empty");
    EXPECT_STREQ(d.GetValue(narrow("")), "empty");
}

TEST(StringKeyDictionary, HashIsXxh32SeededWithTheLength)
{
    for (const char* text : {"", "a", "Length", "Filter and more bytes than sixteen"}) {
        size_t n = strlen(text);
        EXPECT_EQ(csStringKeyHash(narrow(text)), XXH32(text, n, static_cast<XXH32_hash_t>(n))) << text;
    }
}

TEST(StringKeyDictionary, KeysHoldTheirOwnReferences)
{
    ZBStringA key = narrow("MediaBox");
    {
        CSDictionary<ZBStringA, int*> d;
        int v = 0;
        d.Add(key, &v);
        EXPECT_EQ(zbRefsOf(key), 2);
        {
            CSDictionary<ZBStringA, int*>::Enumerator e(d);
            ASSERT_TRUE(e.MoveNext());
            EXPECT_EQ(e.Current().Key.getChars(), key.getChars());
            EXPECT_EQ(zbRefsOf(key), 3);
            EXPECT_EQ(e.Current().Value, &v);
            e.Reset();
            EXPECT_EQ(zbRefsOf(key), 2);
            ASSERT_TRUE(e.MoveNext());
        }
        EXPECT_EQ(zbRefsOf(key), 2);
    }
    EXPECT_EQ(zbRefsOf(key), 1);
}

TEST(StringKeyDictionary, ManyKeysKeepTheirOrder)
{
    // Key order of a serialised dictionary: the pool order over 70 keys.
    CSDictionary<ZBStringA, void*> d;
    std::vector<ZBStringA> keys;
    for (int i = 0; i < 70; ++i) {
        keys.push_back(zbFormatA("K%d", i));
        ASSERT_TRUE(d.Add(keys.back(), reinterpret_cast<void*>(static_cast<uintptr_t>(i + 1))));
    }
    std::vector<int> seen;
    CSDictionary<ZBStringA, void*>::Enumerator e(d);
    while (e.MoveNext()) {
        int i = static_cast<int>(reinterpret_cast<uintptr_t>(e.Current().Value)) - 1;
        EXPECT_TRUE(e.Current().Key == keys[static_cast<size_t>(i)]);
        seen.push_back(i);
    }
    EXPECT_EQ(seen, expectedOrder(70));
    for (int i = 0; i < 70; ++i)
        EXPECT_EQ(d.GetValue(zbFormatA("K%d", i)), reinterpret_cast<void*>(static_cast<uintptr_t>(i + 1)));
}
