#include "base/string_table.h"

#include <gtest/gtest.h>

#include <xxhash.h>

#include <algorithm>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "support/alloc_failure.h"
#include "support/chosen_keys.h"
#include "support/xxh32_rounds.h"
#include "support/string_probe.h"

namespace {

ZBStringW wide(const std::wstring& text)
{
    return ZBStringW(text.c_str());
}

ZBStringTable::Key key(const std::wstring& text)
{
    return ZBStringTable::Key(wide(text));
}

std::wstring name(int i)
{
    return L"font-" + std::to_wstring(i);
}

void* tag(int i)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(i) * 8 + 8);
}

bool isPrime(uint64_t n)
{
    if (n < 2)
        return false;
    for (uint64_t d = 2; d * d <= n; ++d)
        if (n % d == 0)
            return false;
    return true;
}

// A heap string in hook storage, as the font directories make their values.
ZBStringW* heapString(const wchar_t* text)
{
    void* block = zbx_malloc_hook(sizeof(ZBStringW));
    return new (block) ZBStringW(text);
}

int g_released = 0;

struct Counted : ZBRefClass {
    ~Counted() override { ++g_released; }
};

} // namespace

TEST(StringTable, BucketCountsAreTheLargestPrimesBelowPowersOfTwo)
{
    for (int i = 0; i < 30; ++i) {
        uint64_t power = uint64_t(1) << (i + 3);
        uint64_t p = ZBStringTable::kPrimes[i];
        EXPECT_TRUE(isPrime(p)) << p;
        EXPECT_LT(p, power);
        for (uint64_t q = p + 1; q < power; ++q)
            EXPECT_FALSE(isPrime(q)) << q;
    }
}

namespace {

// 2^blocks texts of 8 * blocks CJK characters that share one XXH32 with
// seed 0 over their characters as stored, and so one bucket at every size
// of a table with that hash. Each block of eight characters feeds the first
// lane of the hash twice (its characters 0 and 4) and the other lanes a
// filler; of the two choices of those two characters that each block
// offers, either leaves the lane in the same state, so that every text
// ends with the same state. A choice is two pairs (a, b), (a2, b2) with
// round(s, a) + b * p2 = round(s, a2) + b2 * p2: found among neighbours of
// the sorted round(s, c) / p2.
std::vector<ZBStringW> fixedHashCollisions(int blocks)
{
    const uint32_t first = 0x4E00, last = 0x9FFF, filler = 0x4E2D;
    uint32_t const inverse = zbXxh32Prime2Inverse();
    struct Choice {
        uint32_t a, b, a2, b2;
    };
    std::vector<Choice> choices;
    uint32_t lane = kXxh32Prime1 + kXxh32Prime2;
    for (int k = 0; k < blocks; ++k) {
        std::vector<std::pair<uint32_t, uint32_t>> scaled;
        for (uint32_t c = first; c <= last; ++c)
            scaled.emplace_back(zbXxh32Round(lane, c) * inverse, c);
        std::sort(scaled.begin(), scaled.end());
        for (size_t i = 1; i < scaled.size(); ++i) {
            uint32_t d = scaled[i].first - scaled[i - 1].first;
            if (d <= last - first) {
                choices.push_back({scaled[i].second, first, scaled[i - 1].second, first + d});
                break;
            }
        }
        EXPECT_EQ(choices.size(), size_t(k + 1));
        lane = zbXxh32Round(zbXxh32Round(lane, choices.back().a), choices.back().b);
    }
    std::vector<ZBStringW> texts;
    for (uint32_t m = 0; m < (1u << blocks); ++m) {
        std::wstring text;
        for (int k = 0; k < blocks; ++k) {
            const Choice& c = choices[size_t(k)];
            bool second = (m >> k) & 1;
            text += wchar_t(second ? c.a2 : c.a);
            text.append(3, wchar_t(filler));
            text += wchar_t(second ? c.b2 : c.b);
            text.append(3, wchar_t(filler));
        }
        texts.push_back(wide(text));
    }
    return texts;
}

// The chain steps that adding every key, looking each up and finding each
// by its characters take.
struct TableWork {
    uint64_t adding, lookingUp, finding;
};

TableWork tableWork(const std::vector<ZBStringW>& texts)
{
    ZBStringTable table;
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_TRUE(table.add(ZBStringTable::Key(texts[i]), tag(int(i))));
    TableWork work{table.probes(), 0, 0};
    for (size_t i = 0; i < texts.size(); ++i) {
        ZBStringTable::Entry* e = table.lookup(ZBStringTable::Key(texts[i]));
        EXPECT_TRUE(e && e->value == tag(int(i)));
    }
    work.lookingUp = table.probes() - work.adding;
    for (const ZBStringW& text : texts)
        EXPECT_NE(table.find(text.getChars(), text.getLength()), nullptr);
    work.finding = table.probes() - work.adding - work.lookingUp;
    return work;
}

} // namespace

// Texts that share one XXH32 with seed 0 (checked here), the hash the
// tables once had, cost the table what ordinary texts cost: a few chain
// steps each for adding, looking up and finding, not a walk along all the
// texts added before.
TEST(StringTable, ChosenKeysCostWhatOrdinaryOnesCost)
{
    const std::vector<ZBStringW> chosen = fixedHashCollisions(12);
    const size_t n = chosen.size();
    std::set<uint32_t> hashes;
    std::set<std::wstring> distinct;
    for (const ZBStringW& text : chosen) {
        hashes.insert(XXH32(text.getChars(), size_t(text.getLength()) * 4, 0));
        distinct.insert(std::wstring(text.getChars(), size_t(text.getLength())));
    }
    EXPECT_EQ(hashes.size(), 1u);
    EXPECT_EQ(distinct.size(), n);
    std::vector<ZBStringW> ordinary;
    for (size_t i = 0; i < n; ++i)
        ordinary.push_back(wide(name(int(i))));

    const TableWork plain = tableWork(ordinary);
    const TableWork crowded = tableWork(chosen);
    zbExpectChosenKeysCostLikeOrdinary({{"adding", plain.adding, crowded.adding},
                                        {"looking up", plain.lookingUp, crowded.lookingUp},
                                        {"finding", plain.finding, crowded.finding}},
                                       n, 4);
}

// A null or negative run hashes as the empty text, and a text hashes alike
// in any block.
TEST(StringTable, HashOfTheStoredCharacters)
{
    const uint32_t empty = ZBStringTable::hashOf(L"", 0);
    EXPECT_EQ(ZBStringTable::hashOf(nullptr, 0), empty);
    EXPECT_EQ(ZBStringTable::hashOf(nullptr, 5), empty);
    EXPECT_EQ(ZBStringTable::hashOf(L"abc", -1), empty);
    ZBStringW text(L"DejaVu Sans");
    ZBStringW copy(L"DejaVu Sans!");
    EXPECT_EQ(ZBStringTable::Key(text).hash, ZBStringTable::hashOf(copy.getChars(), 11));
}

TEST(StringTable, IndicesCountFromOne)
{
    ZBStringTable table;
    EXPECT_EQ(table.insert(key(L"Arial"), tag(1)), 1);
    EXPECT_EQ(table.insert(key(L"Times"), tag(2)), 2);
    EXPECT_EQ(table.entries.count, 3);
    EXPECT_EQ(table.entries.data[0], nullptr);
    EXPECT_EQ(table.buckets.count, 31);

    // A present key: its index, its value unchanged.
    EXPECT_EQ(table.insert(key(L"Arial"), tag(9)), 1);
    EXPECT_FALSE(table.add(key(L"Arial"), tag(9)));
    ZBStringTable::Entry* entry = table.findOrAdd(key(L"Arial"), tag(9));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->index, 1);
    EXPECT_EQ(entry->value, tag(1));
    EXPECT_EQ(table.count, 2);

    EXPECT_TRUE(table.add(key(L"Courier"), tag(3)));
    ZBStringTable::Entry* added = table.findOrAdd(key(L"Symbol"), tag(4));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->index, 4);
    EXPECT_EQ(table.entries.data[4], added);
}

TEST(StringTable, BucketsGrowAlongThePrimes)
{
    // The test runs before the new entry counts, so n buckets carry up to
    // 2n + 1 entries and the next insertion grows them.
    struct Step {
        int insertion;
        int bucketsBefore;
        int bucketsAfter;
    } steps[] = {
        {64, 31, 61}, {124, 61, 127}, {256, 127, 251}, {504, 251, 509}, {1020, 509, 1021}, {2044, 1021, 2039},
    };
    ZBStringTable table;
    int inserted = 0;
    for (const Step& s : steps) {
        for (; inserted < s.insertion - 1; ++inserted)
            ASSERT_EQ(table.insert(key(name(inserted)), tag(inserted)), inserted + 1);
        EXPECT_EQ(table.buckets.count, s.bucketsBefore);
        ASSERT_EQ(table.insert(key(name(inserted)), tag(inserted)), inserted + 1);
        ++inserted;
        EXPECT_EQ(table.buckets.count, s.bucketsAfter);
        EXPECT_EQ(table.buckets.capacity, s.bucketsAfter);
    }
    for (int i = 0; i < inserted; ++i) {
        ZBStringTable::Entry* e = table.lookup(key(name(i)));
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(e->index, i + 1);
        EXPECT_EQ(e->value, tag(i));
    }
    EXPECT_GE(table.maxChainLength(), 1);
    EXPECT_LE(table.maxChainLength(), 12);
}

TEST(StringTable, MatchingRules)
{
    ZBStringTable table;
    ZBStringW text(L"Helvetica");
    table.insert(ZBStringTable::Key(text), tag(1));

    // The same characters in another block match.
    ZBStringW copy(L"Helvetica");
    ASSERT_NE(copy.getChars(), text.getChars());
    ASSERT_NE(table.lookup(ZBStringTable::Key(copy)), nullptr);

    // Equal hashes never make different texts match. A table of its own:
    // the seeded hash of "Helvetica" may share a bucket with hash 5.
    ZBStringTable same;
    same.insert(ZBStringTable::Key(wide(L"ab"), 5), tag(2));
    EXPECT_EQ(same.lookup(ZBStringTable::Key(wide(L"abc"), 5)), nullptr);
    EXPECT_EQ(same.lookup(ZBStringTable::Key(wide(L"ax"), 5)), nullptr);
    EXPECT_EQ(same.insert(ZBStringTable::Key(wide(L"abc"), 5), tag(3)), 2);
    EXPECT_EQ(same.maxChainLength(), 2);
    // A wrong hash does not find the text.
    EXPECT_EQ(same.lookup(ZBStringTable::Key(wide(L"ab"), 6)), nullptr);
}

TEST(StringTable, FindHashesBareCharacters)
{
    ZBStringTable table;
    EXPECT_EQ(table.find(L"Arial", 5), nullptr);
    table.insert(key(L"Arial"), tag(1));
    table.insert(key(L""), tag(2));
    ZBStringTable::Entry* e = table.find(L"Arial Black", 5);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->index, 1);
    EXPECT_EQ(table.find(L"Arial", 4), nullptr);
    ZBStringTable::Entry* empty = table.find(L"", 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->index, 2);
    EXPECT_EQ(table.find(nullptr, 3), nullptr);
}

TEST(StringTable, SetValueAndRemoveKey)
{
    ZBStringTable table;
    EXPECT_FALSE(table.setValue(key(L"a"), tag(1)));
    EXPECT_EQ(table.removeKey(key(L"a")), nullptr);
    EXPECT_EQ(table.maxChainLength(), 0);

    table.insert(key(L"a"), tag(1));
    EXPECT_TRUE(table.setValue(key(L"a"), tag(7)));
    EXPECT_FALSE(table.setValue(key(L"b"), tag(7)));
    EXPECT_EQ(table.lookup(key(L"a"))->value, tag(7));
    EXPECT_EQ(table.removeKey(key(L"b")), nullptr);
    EXPECT_EQ(table.removeKey(key(L"a")), tag(7));
    EXPECT_EQ(table.count, 0);
    EXPECT_EQ(table.lookup(key(L"a")), nullptr);
}

TEST(StringTable, RemovedIndicesAreNotReused)
{
    ZBStringTable table;
    for (int i = 1; i <= 3; ++i)
        table.insert(key(name(i)), tag(i));
    ZBStringW kept = table.entries.data[2]->key;
    EXPECT_EQ(zbRefsOf(kept), 2);
    table.remove(table.entries.data[2]);
    EXPECT_EQ(zbRefsOf(kept), 1); // the entry's reference went with it
    EXPECT_EQ(table.count, 2);
    EXPECT_EQ(table.entries.count, 4);
    EXPECT_EQ(table.entries.data[2], nullptr);
    EXPECT_EQ(table.lookup(key(name(2))), nullptr);
    EXPECT_NE(table.lookup(key(name(3))), nullptr);
    EXPECT_EQ(table.insert(key(name(4)), tag(4)), 4);

    // An entry of another table is left alone.
    ZBStringTable other;
    other.insert(key(name(1)), tag(1));
    table.remove(other.entries.data[1]);
    EXPECT_EQ(other.count, 1);
    EXPECT_EQ(table.count, 3);
}

TEST(StringTable, CompactIndex)
{
    ZBStringTable table;
    table.compactIndex(); // nothing to do on an unused table
    EXPECT_EQ(table.entries.count, 0);
    for (int i = 1; i <= 5; ++i)
        table.insert(key(name(i)), tag(i));
    table.removeKey(key(name(3)));
    table.removeKey(key(name(5)));
    table.removeKey(key(name(4)));
    int capacity = table.entries.capacity;
    table.compactIndex();
    EXPECT_EQ(table.entries.count, 3);
    EXPECT_EQ(table.entries.capacity, capacity);
    EXPECT_EQ(table.insert(key(name(6)), tag(6)), 3);

    for (int i : {1, 2, 6})
        table.removeKey(key(name(i)));
    table.compactIndex();
    EXPECT_EQ(table.entries.count, 1);
    EXPECT_EQ(table.insert(key(name(7)), tag(7)), 1);
}

TEST(StringTable, IteratorVisitsEveryEntryOnce)
{
    ZBStringTable table;
    ZBStringTable::Iterator it;
    it.start(table);
    EXPECT_EQ(it.next(), nullptr);

    for (int i = 0; i < 100; ++i)
        table.insert(key(name(i)), tag(i));
    std::set<int> seen;
    uint32_t lastBucket = 0;
    it.start(table);
    while (ZBStringTable::Entry* e = it.next()) {
        uint32_t bucket = e->hash % static_cast<uint32_t>(table.buckets.count);
        EXPECT_GE(bucket, lastBucket); // bucket by bucket
        lastBucket = bucket;
        EXPECT_TRUE(seen.insert(e->index).second);
    }
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_EQ(it.next(), nullptr);
}

TEST(StringTable, ClearMakesTheTableNew)
{
    ZBStringTable table;
    for (int i = 0; i < 70; ++i)
        table.insert(key(name(i)), tag(i));
    table.clear();
    EXPECT_EQ(table.count, 0);
    EXPECT_EQ(table.buckets.data, nullptr);
    EXPECT_EQ(table.entries.data, nullptr);
    EXPECT_EQ(table.lookup(key(name(0))), nullptr);
    EXPECT_EQ(table.insert(key(name(5)), tag(5)), 1);
    EXPECT_EQ(table.buckets.count, 31);
}

TEST(StringTable, DestroyTableDeletesHeapStrings)
{
    ZBStringTable table;
    ZBStringW shared(L"shared text");
    table.insert(key(L"a"), heapString(L"one"));
    table.insert(key(L"b"), nullptr);
    ZBStringW* value = static_cast<ZBStringW*>(zbx_malloc_hook(sizeof(ZBStringW)));
    new (value) ZBStringW(shared);
    table.insert(key(L"c"), value);
    EXPECT_EQ(zbRefsOf(shared), 2);
    zbDestroyTable<ZBStringW>(table);
    EXPECT_EQ(zbRefsOf(shared), 1);
    EXPECT_EQ(table.count, 0);
    EXPECT_EQ(table.entries.data, nullptr);
}

TEST(StringTable, DestroyTableWithNullValuesStillEmpties)
{
    ZBStringTable table;
    for (int i = 0; i < 10; ++i)
        table.insert(key(name(i)), nullptr);
    zbDestroyTable<ZBStringW>(table);
    EXPECT_EQ(table.count, 0);
    EXPECT_EQ(table.buckets.count, 0);
    EXPECT_EQ(table.insert(key(name(1)), nullptr), 1);
}

TEST(StringTable, ReleaseTableDropsOneReferenceEach)
{
    g_released = 0;
    ZBStringTable table;
    Counted* once = new Counted;
    once->addRef();
    Counted* twice = new Counted;
    twice->addRef();
    twice->addRef();
    table.insert(key(L"once"), static_cast<ZBRefClass*>(once));
    table.insert(key(L"twice"), static_cast<ZBRefClass*>(twice));
    table.insert(key(L"none"), nullptr);
    zbReleaseTable(table);
    EXPECT_EQ(g_released, 1);
    EXPECT_EQ(twice->refCount(), 1);
    EXPECT_EQ(table.count, 0);
    twice->unref();
    EXPECT_EQ(g_released, 2);
}

TEST(StringTable, WithoutMemoryNothingIsAdded)
{
    ZBStringTable table;
    ZBStringTable::Key a = key(L"a");
    {
        ZBAllocFailure failure;
        EXPECT_EQ(table.insert(a, tag(1)), 0);
        EXPECT_FALSE(table.add(a, tag(1)));
        EXPECT_EQ(table.findOrAdd(a, tag(1)), nullptr);
    }
    EXPECT_EQ(table.buckets.count, 0);
    EXPECT_EQ(table.entries.count, 0);
    {
        ZBAllocFailure failure(1); // the buckets, not the index slot
        EXPECT_EQ(table.insert(a, tag(1)), 0);
    }
    EXPECT_EQ(table.buckets.count, 0);
    EXPECT_EQ(table.entries.count, 0);

    // The index cannot grow past its eight slots.
    for (int i = 1; i <= 7; ++i)
        ASSERT_EQ(table.insert(key(name(i)), tag(i)), i);
    ZBStringTable::Key eighth = key(name(8));
    {
        ZBAllocFailure failure;
        EXPECT_EQ(table.insert(eighth, tag(8)), 0);
    }
    EXPECT_EQ(table.count, 7);
    EXPECT_EQ(table.lookup(eighth), nullptr);
    EXPECT_EQ(table.insert(eighth, tag(8)), 8);
}

TEST(StringTable, BucketsThatCannotGrowStillTakeEntries)
{
    ZBStringTable table;
    for (int i = 0; i < 63; ++i)
        table.insert(key(name(i)), tag(i));
    ZBStringTable::Key last = key(name(63));
    {
        ZBAllocFailure failure; // the index has room; only the buckets fail
        EXPECT_EQ(table.insert(last, tag(63)), 64);
    }
    EXPECT_EQ(table.buckets.count, 31);
    EXPECT_EQ(table.insert(key(name(64)), tag(64)), 65);
    EXPECT_EQ(table.buckets.count, 61);
    for (int i = 0; i <= 64; ++i)
        EXPECT_NE(table.lookup(key(name(i))), nullptr) << i;
}
