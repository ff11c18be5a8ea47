#include "base/cs_dictionary.h"

#include <gtest/gtest.h>

#include "support/chosen_keys.h"
#include "support/xxh32_rounds.h"
#include "support/hook_guard.h"
#include "support/python_run.h"
#include "support/string_probe.h"

#include <xxhash.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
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
}

namespace {

// The word the colour keys were once hashed to: the bytes packed with the
// first one lowest.
uint32_t packed(const Colour& c)
{
    return uint32_t(c.bytes[0]) | uint32_t(c.bytes[1]) << 8 | uint32_t(c.bytes[2]) << 16 | uint32_t(c.bytes[3]) << 24;
}

// The chain steps that adding every key and then finding each take.
struct KeyWork {
    uint64_t adding, finding;
};

template <class K>
KeyWork keyWork(const std::vector<K>& keys)
{
    CSDictionary<K, const K*> d;
    for (const K& k : keys)
        EXPECT_TRUE(d.Add(k, &k));
    KeyWork work{d.Probes(), 0};
    for (const K& k : keys)
        EXPECT_EQ(d.GetValue(k), &k);
    work.finding = d.Probes() - work.adding;
    EXPECT_EQ(d.Count(), static_cast<int>(keys.size()));
    return work;
}

} // namespace

// Colours that differ only in their blue and alpha bytes, which the packed
// word put in one bucket at every size up to 65536 buckets (checked here on
// that word, at the sizes the dictionary passes through), cost what
// colours that differ in their first bytes cost: a few chain steps each,
// not a walk along all the colours added before.
TEST(Dictionary, ChosenColoursCostWhatOrdinaryOnesCost)
{
    const int n = 20000;
    std::vector<Colour> chosen, ordinary;
    for (int i = 0; i < n; ++i) {
        chosen.push_back(Colour{{7, 9, static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8)}});
        ordinary.push_back(Colour{{static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8), 0, 255}});
    }
    for (uint32_t buckets = 4; buckets <= 2 * n; buckets *= 2) {
        std::set<uint32_t> homes;
        for (const Colour& c : chosen)
            homes.insert(packed(c) & (buckets - 1));
        EXPECT_EQ(homes.size(), 1u) << buckets;
    }
    const KeyWork plain = keyWork(ordinary);
    const KeyWork crowded = keyWork(chosen);
    zbExpectChosenKeysCostLikeOrdinary(
        {{"adding", plain.adding, crowded.adding}, {"finding", plain.finding, crowded.finding}}, n, 4);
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

namespace {

void appendWord(ZBStringA& text, uint32_t word)
{
    char bytes[4] = {char(word), char(word >> 8), char(word >> 16), char(word >> 24)};
    text.append(bytes, 4);
}

// 2^blocks texts of 32 * blocks bytes that share one XXH32 seeded with
// their length, the hash the string keys once had. Each block of two
// 16-byte stripes feeds the first lane of the hash twice (its bytes 0-3
// and 16-19) and the other lanes a filler; of the two choices of those two
// words that each block offers, either leaves the lane in the same state:
// round(round(s, a), b) = round(round(s, a2), b2) where b2 - b is
// (round(s, a) - round(s, a2)) / p2.
std::vector<ZBStringA> fixedHashTexts(int blocks)
{
    uint32_t const inverse = zbXxh32Prime2Inverse();
    struct Choice {
        uint32_t a, b, a2, b2;
    };
    std::vector<Choice> choices;
    uint32_t lane = uint32_t(32 * blocks) + kXxh32Prime1 + kXxh32Prime2;
    for (int k = 0; k < blocks; ++k) {
        Choice c{uint32_t(k + 1), 0, 0x9E3779B9u ^ uint32_t(k), 0};
        c.b2 = (zbXxh32Round(lane, c.a) - zbXxh32Round(lane, c.a2)) * inverse;
        EXPECT_EQ(zbXxh32Round(zbXxh32Round(lane, c.a), c.b), zbXxh32Round(zbXxh32Round(lane, c.a2), c.b2));
        choices.push_back(c);
        lane = zbXxh32Round(zbXxh32Round(lane, c.a), c.b);
    }
    std::vector<ZBStringA> texts;
    for (uint32_t m = 0; m < (1u << blocks); ++m) {
        ZBStringA text;
        for (int k = 0; k < blocks; ++k) {
            const Choice& c = choices[size_t(k)];
            bool second = (m >> k) & 1;
            appendWord(text, second ? c.a2 : c.a);
            text.append(ZBStringA('f', 12).getChars(), 12);
            appendWord(text, second ? c.b2 : c.b);
            text.append(ZBStringA('f', 12).getChars(), 12);
        }
        texts.push_back(text);
    }
    return texts;
}

} // namespace

// Texts that share one XXH32 seeded with their length (checked here), the
// hash the string keys once had, cost what ordinary texts of that length
// cost: a few chain steps each, not a walk along all the texts added
// before.
TEST(StringKeyDictionary, ChosenTextsCostWhatOrdinaryOnesCost)
{
    const std::vector<ZBStringA> chosen = fixedHashTexts(12);
    const size_t n = chosen.size();
    std::set<uint32_t> hashes;
    std::set<std::string> distinct;
    for (const ZBStringA& text : chosen) {
        size_t length = size_t(text.getLength());
        hashes.insert(XXH32(text.getChars(), length, static_cast<XXH32_hash_t>(length)));
        distinct.insert(std::string(text.getChars(), length));
    }
    EXPECT_EQ(hashes.size(), 1u);
    EXPECT_EQ(distinct.size(), n);
    std::vector<ZBStringA> ordinary;
    for (size_t i = 0; i < n; ++i) {
        ZBStringA text('o', 32 * 12 - 8);
        char number[24];
        snprintf(number, sizeof number, "%08zu", i % 100000000);
        text.append(number, 8);
        ordinary.push_back(text);
    }
    const KeyWork plain = keyWork(ordinary);
    const KeyWork crowded = keyWork(chosen);
    zbExpectChosenKeysCostLikeOrdinary(
        {{"adding", plain.adding, crowded.adding}, {"finding", plain.finding, crowded.finding}}, n, 4);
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

// ---------------------------------------------------------------------------
// Removal, find-or-add and clearing
// ---------------------------------------------------------------------------

namespace {

using NameDictionary = CSDictionary<ZBStringA, void*>;

// The keys of a string dictionary in enumeration order, space-separated.
std::string keyOrder(const NameDictionary& d)
{
    std::string out;
    NameDictionary::Enumerator e(d);
    while (e.MoveNext()) {
        if (!out.empty())
            out += ' ';
        out.append(e.Current().Key.getChars(), static_cast<size_t>(e.Current().Key.getLength()));
    }
    return out;
}

// Runs "add KEY" / "remove KEY" / "clear" steps on a dictionary.
void runSteps(NameDictionary* d, const std::vector<std::string>& steps)
{
    for (const std::string& step : steps) {
        size_t space = step.find(' ');
        std::string verb = step.substr(0, space);
        ZBStringA key = space == std::string::npos ? ZBStringA() : narrow(step.substr(space + 1).c_str());
        if (verb == "add")
            ASSERT_NE(d->FindOrAdd(key), nullptr);
        else if (verb == "remove")
            d->Remove(key);
        else
            d->Clear();
    }
}

std::vector<std::string> addKeys(int first, int last)
{
    std::vector<std::string> steps;
    for (int i = first; i <= last; ++i)
        steps.push_back("add k" + std::to_string(i));
    return steps;
}

std::string keyRun(int from, int to)
{
    std::string out;
    for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1)
        out += (out.empty() ? "k" : " k") + std::to_string(i);
    return out;
}

} // namespace

TEST(DictionaryRemoval, FreedSlotsAreTakenAgainInTheirPlace)
{
    auto concat = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        std::string order;
    } cases[] = {
        {"last freed first taken",
         {"add a", "add b", "add c", "add d", "add e", "remove b", "remove d", "add x", "add y"},
         "a y c x e"},
        {"a key set again keeps its place", {"add a", "add b", "add c", "add a"}, "a b c"},
        {"removing an absent key changes nothing", {"add a", "add b", "remove q", "add c"}, "a b c"},
        {"a removed key added again comes back at the freed slot",
         {"add a", "add b", "add c", "remove a", "add b", "add a"},
         "a b c"},
        {"a full block that loses a key is filled again",
         concat(concat(addKeys(1, 32), {"remove k5"}), addKeys(33, 33)),
         keyRun(32, 6) + " k33 " + keyRun(4, 1)},
        {"a reopened block follows the block being filled",
         concat(addKeys(1, 34), {"remove k5"}),
         "k33 k34 " + keyRun(1, 4) + " " + keyRun(6, 32)},
        {"and, being the last open block, takes the next key",
         concat(concat(addKeys(1, 34), {"remove k5"}), addKeys(35, 35)),
         "k33 k34 " + keyRun(32, 6) + " k35 " + keyRun(4, 1)},
        {"everything removed", {"add a", "add b", "remove a", "remove b"}, ""},
        {"clear starts over", {"add a", "add b", "clear", "add c", "add a"}, "c a"},
    };
    for (const Case& c : cases) {
        NameDictionary d;
        runSteps(&d, c.steps);
        EXPECT_EQ(keyOrder(d), c.order) << c.name;
    }
}

TEST(DictionaryRemoval, FindFindOrAddAndRemove)
{
    NameDictionary d;
    int one = 1;
    int two = 2;
    EXPECT_EQ(d.Find(narrow("a")), nullptr);
    EXPECT_FALSE(d.Remove(narrow("a")));

    void** slot = d.FindOrAdd(narrow("a"));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, nullptr); // a new key's value starts null
    EXPECT_EQ(d.Count(), 1);
    *slot = &one;
    EXPECT_EQ(d.Find(narrow("a")), &one);
    EXPECT_EQ(d.FindOrAdd(narrow("a")), slot); // the same entry, not a second one
    EXPECT_EQ(d.Count(), 1);

    ASSERT_TRUE(d.Add(narrow("b"), &two));
    EXPECT_TRUE(d.Remove(narrow("a")));
    EXPECT_FALSE(d.Remove(narrow("a")));
    EXPECT_EQ(d.Count(), 1);
    EXPECT_EQ(d.Find(narrow("a")), nullptr);
    EXPECT_EQ(d.Find(narrow("b")), &two);
    EXPECT_EQ(*d.FindOrAdd(narrow("a")), nullptr);
}

TEST(DictionaryRemoval, RemovedKeysDropTheirReferences)
{
    ZBStringA key = narrow("Resources");
    NameDictionary d;
    ASSERT_TRUE(d.Add(key, nullptr));
    EXPECT_EQ(zbRefsOf(key), 2);
    EXPECT_TRUE(d.Remove(narrow("Resources")));
    EXPECT_EQ(zbRefsOf(key), 1);
    ASSERT_TRUE(d.Add(key, nullptr));
    d.Clear();
    EXPECT_EQ(zbRefsOf(key), 1);
}

TEST(DictionaryRemoval, ClearRestoresTheNewState)
{
    NameDictionary d;
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(d.Add(zbFormatA("k%d", i), nullptr));
    d.Clear();
    EXPECT_EQ(d.Count(), 0);
    EXPECT_EQ(d.BucketCount(), 0u);
    EXPECT_EQ(keyOrder(d), "");
    EXPECT_EQ(d.Find(narrow("k1")), nullptr);
    // Filled again it behaves as a new dictionary: buckets from 4, insertion order.
    runSteps(&d, addKeys(1, 5));
    EXPECT_EQ(d.BucketCount(), 8u);
    EXPECT_EQ(keyOrder(d), keyRun(1, 5));
    d.Clear();
    d.Clear(); // clearing a cleared dictionary is harmless
    EXPECT_EQ(d.Count(), 0);
}

namespace {

int g_released = 0;
void countRelease(void*)
{
    ++g_released;
}

} // namespace

TEST(DictionaryRemoval, ClearHandsEveryValueToItsOwnerWithoutMemory)
{
    // An owner deletes its values while clearing, even when no memory is
    // left for an enumerator.
    NameDictionary d;
    for (int i = 0; i < 70; ++i)
        ASSERT_TRUE(d.Add(zbFormatA("k%d", i), nullptr));
    d.Remove(narrow("k3"));
    d.Remove(narrow("k40"));
    HookGuard guard;
    zbx_malloc_hook = zbFailingMalloc;
    zbx_realloc_hook = zbFailingRealloc;
    g_released = 0;
    d.Clear(countRelease);
    EXPECT_EQ(g_released, 68);
    EXPECT_EQ(d.Count(), 0);
}

TEST(DictionaryRemoval, FindOrAddWithoutMemoryStoresNothing)
{
    HookGuard guard;
    NameDictionary d;
    ZBStringA key = narrow("Length");
    zbx_malloc_hook = zbFailingMalloc;
    EXPECT_EQ(d.FindOrAdd(key), nullptr);
    EXPECT_EQ(d.Count(), 0);
}

TEST(DictionaryRemoval, OrderMatchesThePoolModelOverRandomRuns)
{
    std::ifstream model(KLV_DICTIONARY_MODEL);
    ASSERT_TRUE(model.good()) << KLV_DICTIONARY_MODEL;
    std::string program((std::istreambuf_iterator<char>(model)), std::istreambuf_iterator<char>());

    // Key ranges around one, two and four blocks; the mix leans towards adding
    // on some runs and towards removing on others, with an occasional clear.
    struct Run {
        unsigned seed;
        int keys;
        int addPercent;
    } runs[] = {{1, 20, 60}, {2, 40, 55}, {3, 70, 65}, {4, 140, 52}, {5, 100, 80}, {6, 36, 50}};
    int marker = 0;
    std::string input;
    std::vector<std::string> expected;
    for (const Run& run : runs) {
        std::mt19937 random(run.seed);
        NameDictionary d;
        std::set<std::string> present;
        input += "clear\n";
        for (int step = 0; step < 3000; ++step) {
            std::string key = "k" + std::to_string(random() % static_cast<unsigned>(run.keys));
            unsigned roll = random() % 1000;
            if (roll == 0) {
                d.Clear();
                present.clear();
                input += "clear\n";
            } else if (static_cast<int>(roll % 100) < run.addPercent) {
                void** slot = d.FindOrAdd(narrow(key.c_str()));
                ASSERT_NE(slot, nullptr);
                *slot = &marker;
                present.insert(key);
                input += "add " + key + "\n";
            } else {
                EXPECT_EQ(d.Remove(narrow(key.c_str())), present.erase(key) == 1);
                input += "remove " + key + "\n";
            }
            if (step % 37 == 0) {
                ASSERT_EQ(d.Count(), static_cast<int>(present.size()));
                input += "order\n";
                expected.push_back(keyOrder(d));
            }
        }
        for (int k = 0; k < run.keys; ++k) {
            std::string key = "k" + std::to_string(k);
            EXPECT_EQ(d.Find(narrow(key.c_str())), present.count(key) == 1 ? &marker : nullptr) << key;
        }
    }
    std::string output;
    ASSERT_TRUE(zbRunPython(program, input, &output));
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(output.substr(start, end - start));
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(expected[i], lines[i]) << "check " << i;
}
