// The colour overrides against a plain model of them (a list in the order
// first set, searched from the front): long random runs of settings,
// replacements and removals over keys that crowd the index, the order a
// removed pair takes when set again, a refused allocation that leaves
// every override as it was, and the work of pairs chosen to collide under a
// fixed hash, counted in probes of the index.
#include "app/api/color_overrides.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/refuse_one_alloc.h"

namespace {

// The model: what the overrides must hold, in order.
struct Model {
    std::vector<FCGenColorOverride> held;

    int at(int32_t series, int32_t value) const
    {
        for (size_t i = 0; i < held.size(); ++i)
            if (held[i].series == series && held[i].value == value)
                return static_cast<int>(i);
        return -1;
    }
    void set(int32_t series, int32_t value, FCColor color)
    {
        int i = at(series, value);
        if (i >= 0)
            held[size_t(i)].color = color;
        else
            held.push_back({series, value, color});
    }
    void remove(int32_t series, int32_t value)
    {
        int i = at(series, value);
        if (i >= 0)
            held.erase(held.begin() + i);
    }
};

std::string text(FCGenColorOverride const& c)
{
    return std::to_string(c.series) + "/" + std::to_string(c.value) + "=" + std::to_string(c.color.red) + "."
           + std::to_string(c.color.green) + "." + std::to_string(c.color.blue) + "." + std::to_string(c.color.alpha);
}

std::vector<std::string> listed(FCGenColorOverrides const& overrides)
{
    std::vector<std::string> out;
    for (FCGenColorOverride const& c : overrides)
        out.push_back(text(c));
    return out;
}

std::vector<std::string> listed(Model const& model)
{
    std::vector<std::string> out;
    for (FCGenColorOverride const& c : model.held)
        out.push_back(text(c));
    return out;
}

FCColor colorOf(uint32_t n)
{
    return FCColor(uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24));
}

} // namespace

// Random runs agree with the model step by step: every pair found where the
// model has it (and only there), the walk in the model's order, the count.
// The key sets crowd the index in different ways: a few series with the
// value indices of a long series, the special values and the ends of the
// value range, and keys drawn from the whole range; the mix of settings and
// removals keeps the index filling and emptying, so that removals meet runs
// of entries whose homes lie before, at and after the hole, and runs that
// wrap around the index's end.
TEST(ColorOverrides, RandomRunsAgreeWithTheModel)
{
    struct KeySet {
        char const* name;
        int steps;
        int removeOneIn; // a removal every n steps on average
        std::function<std::pair<int32_t, int32_t>(std::mt19937&)> key;
    } const keySets[] = {
        {"value indices of a few series", 20000, 3,
         [](std::mt19937& r) { return std::make_pair(int32_t(r() % 3), int32_t(r() % 2000)); }},
        {"special values and range ends", 6000, 2,
         [](std::mt19937& r) {
             int32_t const values[] = {-2, -1, -3, INT_MIN, INT_MAX, 0, 1, INT_MAX - 1};
             return std::make_pair(int32_t(r() % 10001), values[r() % 8]);
         }},
        {"the whole range", 20000, 4,
         [](std::mt19937& r) { return std::make_pair(int32_t(r() % 40), int32_t(r() % 600) * 65536 - 20000000); }},
        {"a handful of keys in a small index, whose runs wrap around its end", 20000, 2,
         [](std::mt19937& r) { return std::make_pair(int32_t(r() % 3), int32_t(r() % 4)); }},
        {"mostly removals", 20000, 1,
         [](std::mt19937& r) { return std::make_pair(int32_t(r() % 2), int32_t(r() % 300)); }},
    };
    for (KeySet const& k : keySets) {
        SCOPED_TRACE(k.name);
        std::mt19937 random(20240615u);
        FCGenColorOverrides overrides;
        Model model;
        for (int step = 0; step < k.steps; ++step) {
            std::pair<int32_t, int32_t> key = k.key(random);
            if (random() % uint32_t(k.removeOneIn + 1) == 0) {
                overrides.remove(key.first, key.second);
                model.remove(key.first, key.second);
            } else {
                FCColor color = colorOf(random());
                ASSERT_TRUE(overrides.set(key.first, key.second, color));
                model.set(key.first, key.second, color);
            }
            ASSERT_EQ(overrides.count(), static_cast<int>(model.held.size())) << "step " << step;
            std::pair<int32_t, int32_t> probe = k.key(random);
            FCGenColorOverride const* found = overrides.find(probe.first, probe.second);
            int at = model.at(probe.first, probe.second);
            ASSERT_EQ(found != nullptr, at >= 0) << "step " << step;
            if (found) {
                ASSERT_EQ(text(*found), text(model.held[size_t(at)])) << "step " << step;
            }
            if (step % 251 == 0) {
                ASSERT_EQ(listed(overrides), listed(model)) << "step " << step;
            }
        }
        EXPECT_EQ(listed(overrides), listed(model));
        // Every pair the model holds is found, and the walk ends.
        for (FCGenColorOverride const& c : model.held)
            ASSERT_NE(overrides.find(c.series, c.value), nullptr) << text(c);
        overrides.clear();
        EXPECT_EQ(overrides.count(), 0);
        EXPECT_TRUE(listed(overrides).empty());
        EXPECT_EQ(overrides.find(0, 0), nullptr);
        ASSERT_TRUE(overrides.set(0, 0, colorOf(1)));
        EXPECT_EQ(listed(overrides), std::vector<std::string>{"0/0=1.0.0.0"});
    }
}

// A pair set again keeps its first place; a pair removed and set again
// comes last, behind pairs set after it first was; removing what is not
// held changes nothing.
TEST(ColorOverrides, OrderIsThatOfTheFirstSetting)
{
    FCGenColorOverrides overrides;
    EXPECT_EQ(overrides.find(1, 1), nullptr);
    overrides.remove(1, 1);
    ASSERT_TRUE(overrides.set(1, 1, colorOf(1)));
    ASSERT_TRUE(overrides.set(2, -1, colorOf(2)));
    ASSERT_TRUE(overrides.set(1, -2, colorOf(3)));
    ASSERT_TRUE(overrides.set(1, 1, colorOf(4)));
    EXPECT_EQ(listed(overrides), (std::vector<std::string>{"1/1=4.0.0.0", "2/-1=2.0.0.0", "1/-2=3.0.0.0"}));
    overrides.remove(1, 1);
    overrides.remove(7, 7);
    ASSERT_TRUE(overrides.set(1, 1, colorOf(5)));
    EXPECT_EQ(listed(overrides), (std::vector<std::string>{"2/-1=2.0.0.0", "1/-2=3.0.0.0", "1/1=5.0.0.0"}));
    overrides.remove(1, -2);
    overrides.remove(1, 1);
    overrides.remove(2, -1);
    EXPECT_EQ(overrides.count(), 0);
    EXPECT_TRUE(listed(overrides).empty());
    ASSERT_TRUE(overrides.set(3, 3, colorOf(6)));
    EXPECT_EQ(listed(overrides), std::vector<std::string>{"3/3=6.0.0.0"});
}

// A setting that finds no memory (for the slot or for a larger index)
// holds nothing new and leaves every override, and its order, as it was;
// the same setting succeeds afterwards.
TEST(ColorOverrides, ARefusedAllocationLeavesTheOverrides)
{
    ZBRefuseOneAlloc refusing;
    zbRefuseEachAllocation(200, [](long refused) {
        FCGenColorOverrides overrides;
        // Enough pairs that the slots and the index both grow again.
        for (int i = 0; i < 40; ++i)
            EXPECT_TRUE(overrides.set(0, i, colorOf(uint32_t(i))));
        overrides.remove(0, 5);
        std::vector<std::string> before = listed(overrides);
        ZBRefuseOneAlloc::restart(refused);
        bool all = true;
        int i = 100;
        for (; i < 200 && all; ++i)
            all = overrides.set(1, i, colorOf(uint32_t(i)));
        long calls = ZBRefuseOneAlloc::calls();
        ZBRefuseOneAlloc::restart(0);
        if (!all) {
            --i;
            EXPECT_EQ(overrides.find(1, i), nullptr);
            std::vector<std::string> now = listed(overrides);
            EXPECT_EQ(now.size(), before.size() + size_t(i - 100));
            EXPECT_TRUE(std::equal(before.begin(), before.end(), now.begin()));
            EXPECT_TRUE(overrides.set(1, i, colorOf(uint32_t(i))));
            EXPECT_EQ(text(*overrides.find(1, i)), text({1, i, colorOf(uint32_t(i))}));
        }
        return calls;
    });
}

namespace {

using Pair = std::pair<int32_t, int32_t>;

// The bucket of a pair under the fixed hash the index once had: the top
// bits of (series << 32 | value) times 0x9E3779B97F4A7C15.
uint32_t fixedHashHome(Pair p, int bits)
{
    uint64_t key = (uint64_t(uint32_t(p.first)) << 32) | uint32_t(p.second);
    return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - bits));
}

// n pairs that the fixed hash sends into a few buckets: the keys
// m * q (m = 0 .. n - 1) for q the largest denominator of a convergent of
// 0x9E3779B97F4A7C15 / 2^64 that keeps them below series 10001. q times
// the multiplier lies within 2^64 / q of a multiple of 2^64, so the
// products of consecutive keys differ by that little and share their top
// bits.
std::vector<Pair> fixedHashCollisions(int n)
{
    using Wide = unsigned __int128;
    Wide a = 0x9E3779B97F4A7C15ULL;
    Wide b = Wide(1) << 64;
    uint64_t const bound = (uint64_t(10001) << 32) / uint64_t(n);
    uint64_t q0 = 0;
    uint64_t q1 = 1;
    uint64_t q = 1;
    while (b != 0 && q1 <= bound) {
        q = q1;
        Wide t = a / b;
        Wide r = a - t * b;
        a = b;
        b = r;
        uint64_t next = uint64_t(t) * q1 + q0;
        q0 = q1;
        q1 = next;
    }
    std::vector<Pair> pairs;
    for (int m = 0; m < n; ++m) {
        uint64_t key = uint64_t(m) * q;
        pairs.emplace_back(int32_t(key >> 32), int32_t(uint32_t(key)));
    }
    return pairs;
}

// The probes that setting every pair, finding each, and removing them all
// take.
struct Work {
    uint64_t setting, finding, removing;
};

Work workOf(std::vector<Pair> const& pairs)
{
    FCGenColorOverrides overrides;
    Work work{};
    for (Pair p : pairs)
        EXPECT_TRUE(overrides.set(p.first, p.second, colorOf(1)));
    work.setting = overrides.probes();
    for (Pair p : pairs)
        EXPECT_NE(overrides.find(p.first, p.second), nullptr);
    work.finding = overrides.probes() - work.setting;
    for (Pair p : pairs)
        overrides.remove(p.first, p.second);
    work.removing = overrides.probes() - work.setting - work.finding;
    EXPECT_EQ(overrides.count(), 0);
    return work;
}

} // namespace

// Pairs that crowd into a few buckets of the fixed hash (checked here on
// that hash, at the index sizes their setting passes through) cost the
// keyed index what a series' consecutive values cost it: a few probes a
// pair for setting, finding and removing, not a walk along all the pairs
// held before.
TEST(ColorOverrides, ChosenPairsCostWhatOrdinaryOnesCost)
{
    int const n = 20000;
    std::vector<Pair> chosen = fixedHashCollisions(n);
    for (Pair p : chosen) {
        ASSERT_GE(p.first, 0);
        ASSERT_LE(p.first, 10000);
    }
    for (int bits = 4; (1 << bits) <= 2 * n * 2; ++bits) {
        std::set<uint32_t> homes;
        for (Pair p : chosen)
            homes.insert(fixedHashHome(p, bits));
        EXPECT_LE(homes.size(), 8u) << bits << " bits";
    }
    std::vector<Pair> ordinary;
    for (int i = 0; i < n; ++i)
        ordinary.emplace_back(i % 3, i / 3);

    Work const plain = workOf(ordinary);
    Work const crowded = workOf(chosen);
    struct Phase {
        char const* name;
        uint64_t plain, crowded;
    } const phases[] = {
        {"setting", plain.setting, crowded.setting},
        {"finding", plain.finding, crowded.finding},
        {"removing", plain.removing, crowded.removing},
    };
    for (Phase const& phase : phases) {
        SCOPED_TRACE(phase.name);
        EXPECT_LE(phase.plain, uint64_t(8) * n);
        EXPECT_LE(phase.crowded, uint64_t(8) * n);
        EXPECT_LE(phase.crowded, 2 * phase.plain);
    }
}
