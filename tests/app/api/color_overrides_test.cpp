// The colour overrides against a plain model of them (a list in the order
// first set, searched from the front): long random runs of settings,
// replacements and removals over keys that crowd the index, the order a
// removed pair takes when set again, and a refused allocation that leaves
// every override as it was.
#include "app/api/color_overrides.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <random>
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
