/*
 * Tests the animation helpers of FGNode and the stagger functions built on them by reading back
 * the keys they leave in a node's curves. keysOf flattens a curve into plain Key records, which
 * the tests compare with worked-out times, values and tensions. An animation adds keys to a
 * property's curve and leaves its end value in the property itself. Equal ramps on one node may
 * share a curve until one of them changes. The last test repeats the animations with one
 * allocation refused at a time and compares what is left with an undisturbed run.
 */
#include "scene/node.h"

#include "support/refuse_one_alloc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {

typedef ZBVector2T<float> Vec2;

// A key in one common form whatever its stored type. Only spline keys (kKB) carry a tension; for
// the others it stays 0.
struct Key {
    float time;
    float value;
    float tension;
};

// The keys of a real curve (spline or step).
std::vector<Key> keysOf(FGFCurve const* curve)
{
    std::vector<Key> keys;
    // No curve and a curve without keys both give an empty list, so tests that care about the
    // difference also compare the pointer with nullptr.
    if (!curve)
        return keys;
    for (int i = 0; i < curve->keys.count; ++i) {
        FGFCKey const* k = curve->keys.data[i];
        Key key = {k->time, 0.0f, 0.0f};
        // The type field decides which cast is valid. Types other than these two are left to
        // fgKeyRealValue.
        if (k->type == FGFCKey::kKB) {
            key.value = static_cast<FGFCKeyKB const*>(k)->value;
            key.tension = static_cast<FGFCKeyKB const*>(k)->tension;
        } else if (k->type == FGFCKey::kInteger) {
            key.value = float(static_cast<FGFCKeyInteger const*>(k)->value);
        } else {
            fgKeyRealValue(k, &key.value);
        }
        keys.push_back(key);
    }
    return keys;
}

// Visibility as (time, 0 or 1) pairs; tension has no meaning for these keys.
std::vector<std::pair<float, int>> visibilityKeys(FGNode const& node)
{
    std::vector<std::pair<float, int>> keys;
    for (Key const& k : keysOf(node.visible.curve))
        keys.emplace_back(k.time, int(k.value));
    return keys;
}

typedef std::vector<std::pair<float, int>> VisKeys;

// A start after 0 needs two keys: hidden at -1, so that time 0 is already covered, and visible
// from t. A start at or before 0 needs no curve at all.
TEST(NodeVisibility, ShowFromKeysHiddenBeforeAndVisibleFrom)
{
    struct Case {
        float t;
        VisKeys keys;
    } const cases[] = {
        {0.0f, {}},
        {-2.0f, {}},
        {1.5f, {{-1.0f, 0}, {1.5f, 1}}},
    };
    for (Case const& c : cases) {
        FGNode node;
        node.showFrom(c.t);
        EXPECT_EQ(visibilityKeys(node), c.keys) << c.t;
        // The plain value stays true even when the curve begins hidden.
        EXPECT_TRUE(node.visible.value) << c.t;
        if (c.keys.empty()) {
            EXPECT_EQ(node.visible.curve, nullptr);
        }
    }
}

// showBetween leaves three keys; appearAt drops them and starts over, so no key at 1 or 2 remains.
// Appearing at 0 removes the curve altogether.
TEST(NodeVisibility, ShowFromReplacesAnEarlierCurve)
{
    FGNode node;
    node.showBetween(1.0f, 2.0f);
    node.appearAt(3.0f);
    EXPECT_EQ(visibilityKeys(node), (VisKeys{{-1.0f, 0}, {3.0f, 1}}));
    node.appearAt(0.0f);
    EXPECT_EQ(node.visible.curve, nullptr);
}

TEST(NodeVisibility, ShowBetweenUsesTheTimesAsGiven)
{
    struct Case {
        float t0, t1;
        VisKeys keys;
    } const cases[] = {
        {1.0f, 2.0f, {{-1.0f, 0}, {1.0f, 1}, {2.0f, 0}}},
        // The keys sort by time: visible from 2 on.
        {2.0f, 1.0f, {{-1.0f, 0}, {1.0f, 0}, {2.0f, 1}}},
        // The third key is refused: visible from 1 on.
        {1.0f, 1.0f, {{-1.0f, 0}, {1.0f, 1}}},
    };
    for (Case const& c : cases) {
        // The keys go in as hidden at -1, visible at t0, hidden at t1. With t0 = t1 the time is
        // already taken when the hiding key arrives, so the visible one stays.
        FGNode node;
        node.showBetween(c.t0, c.t1);
        EXPECT_EQ(visibilityKeys(node), c.keys) << c.t0 << " " << c.t1;
    }
}

TEST(NodeVisibility, ResetsDropTheCurves)
{
    FGNode node;
    node.showFrom(2.0f);
    // Leaves the alpha value at 0.5, so the reset has to restore 1 as well as drop the curve.
    node.animateAlpha(0.0f, 0.0f, 1.0f, 0.5f);
    node.resetVisible();
    node.resetAlpha();
    EXPECT_EQ(node.visible.curve, nullptr);
    EXPECT_TRUE(node.visible.value);
    EXPECT_EQ(node.alpha.curve, nullptr);
    EXPECT_EQ(node.alpha.value, 1.0f);
}

TEST(NodeFade, AnimateAlphaKeysBothEndsWithTension)
{
    // Here end is the expected time of the second key. It is t1 if that lies after t0, otherwise
    // t0 + 0.01; a ramp from 3 to 1 thus ends at 3.01 and does not run backwards.
    struct Case {
        float t0, a0, t1, a1;
        float end;
    } const cases[] = {
        {0.5f, 0.0f, 1.5f, 1.0f, 1.5f},
        {2.0f, 0.0f, 2.0f, 1.0f, 2.01f}, // the ramp spans at least 0.01 s
        {3.0f, 1.0f, 1.0f, 0.0f, 3.01f},
    };
    for (Case const& c : cases) {
        FGNode node;
        node.animateAlpha(c.t0, c.a0, c.t1, c.a1);
        std::vector<Key> keys = keysOf(node.alpha.curve);
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys[0].time, c.t0);
        EXPECT_EQ(keys[0].value, c.a0);
        EXPECT_FLOAT_EQ(keys[1].time, c.end);
        EXPECT_EQ(keys[1].value, c.a1);
        EXPECT_EQ(keys[0].tension, 1.0f);
        EXPECT_EQ(keys[1].tension, 1.0f);
        // The property's own value becomes the end of the ramp.
        EXPECT_EQ(node.alpha.value, c.a1);
        // Two keys: linear in time.
        EXPECT_NEAR(node.alpha.curve->getValueAt((c.t0 + c.end) / 2), (c.a0 + c.a1) / 2, 1e-3);
    }
}

TEST(NodeFade, KeysAddToAnExistingCurveAndTakenTimesAreSkipped)
{
    FGNode node;
    node.animateAlpha(0.0f, 0.0f, 1.0f, 1.0f);
    // Its start at time 1 meets the end key of the first fade and is dropped, so 2 + 2 calls for
    // keys give 3, and the 0.25 appears nowhere.
    node.animateAlpha(1.0f, 0.25f, 2.0f, 0.5f);
    std::vector<Key> keys = keysOf(node.alpha.curve);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[1].time, 1.0f);
    EXPECT_EQ(keys[1].value, 1.0f); // the first key at 1 stays
    EXPECT_EQ(keys[2].value, 0.5f);
}

// A power ramp is sampled at 11 evenly spaced keys with the weight s^power; at s = 0.5 and power 3
// the value is 0.125.
TEST(NodeFade, PowerRampSamplesThePowerLaw)
{
    FGNode node;
    node.animateAlphaPow(0.0f, 0.0f, 1.0f, 1.0f, 3.0f);
    std::vector<Key> keys = keysOf(node.alpha.curve);
    ASSERT_EQ(keys.size(), 11u);
    for (int i = 0; i <= 10; ++i) {
        float s = float(i) / 10.0f;
        EXPECT_FLOAT_EQ(keys[i].time, s) << i;
        EXPECT_NEAR(keys[i].value, s * s * s, 1e-6) << i;
        // Only the two end keys have tension 1, as in a linear fade; the samples between them have
        // 0.
        EXPECT_EQ(keys[i].tension, i == 0 || i == 10 ? 1.0f : 0.0f) << i;
    }
    // The ends must be exact and not merely near, so that a finished fade is fully opaque.
    EXPECT_EQ(keys[0].value, 0.0f);
    EXPECT_EQ(keys[10].value, 1.0f);
    EXPECT_EQ(node.alpha.value, 1.0f);
}

// For alpha, power 1 takes the two-key path of animateAlpha, including its minimum span: 1 to 1
// becomes 1 to 1.01.
TEST(NodeFade, PowerOneIsTheLinearFade)
{
    FGNode node;
    node.animateAlphaPow(1.0f, 1.0f, 1.0f, 0.0f, 1.0f);
    std::vector<Key> keys = keysOf(node.alpha.curve);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_FLOAT_EQ(keys[1].time, 1.01f);
}

// animateRatioPow samples 11 keys even for power 1, where animateRatio makes two. Key 5 lies
// halfway, at time 1 with value 0.5.
TEST(NodeFade, RatioRampsHaveNoShortcut)
{
    FGNode linear;
    linear.animateRatio(0.0f, 0.0f, 2.0f, 1.0f);
    EXPECT_EQ(keysOf(linear.ratio.curve).size(), 2u);
    FGNode ramp;
    ramp.animateRatioPow(0.0f, 0.0f, 2.0f, 1.0f, 1.0f);
    std::vector<Key> keys = keysOf(ramp.ratio.curve);
    ASSERT_EQ(keys.size(), 11u);
    EXPECT_FLOAT_EQ(keys[5].value, 0.5f);
    EXPECT_FLOAT_EQ(keys[5].time, 1.0f);
}

// Two properties of one node with the same ramp point at a single curve. Whoever changes one of
// them must first give it a curve of its own, or the other property would change too.
TEST(NodeShare, EqualRampsOfOneNodeHoldOneCurve)
{
    // The ramp as a node without sharing makes it, kept as the reference for the shared curve.
    FGNode alone;
    alone.animateRatioPow(0.25f, 0.0f, 1.25f, 1.0f, 3.0f);
    std::vector<Key> ramp = keysOf(alone.ratio.curve);
    ASSERT_EQ(ramp.size(), 11u);
    // Compares exactly and without tolerance, since sharing must not alter a single key.
    auto same = [](std::vector<Key> const& a, std::vector<Key> const& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].time != b[i].time || a[i].value != b[i].value || a[i].tension != b[i].tension)
                return false;
        }
        return true;
    };

    // The grow animation's pair, in either order.
    for (int alphaFirst = 0; alphaFirst < 2; ++alphaFirst) {
        FGNode node;
        // The loop runs once with alpha first and once with ratio first, because either property
        // may be the one that finds the other's curve.
        if (alphaFirst)
            node.animateAlphaPow(0.25f, 0.0f, 1.25f, 1.0f, 3.0f);
        node.animateRatioPow(0.25f, 0.0f, 1.25f, 1.0f, 3.0f);
        if (!alphaFirst)
            node.animateAlphaPow(0.25f, 0.0f, 1.25f, 1.0f, 3.0f);
        EXPECT_EQ(node.alpha.curve, node.ratio.curve) << alphaFirst;
        EXPECT_TRUE(node.ratio.sharesCurve());
        EXPECT_TRUE(same(keysOf(node.ratio.curve), ramp)) << alphaFirst;
        EXPECT_EQ(node.alpha.value, 1.0f);
        EXPECT_EQ(node.ratio.value, 1.0f);

        // More keys for alpha go into a curve of its own.
        node.animateAlpha(2.0f, 1.0f, 3.0f, 0.0f);
        EXPECT_NE(node.alpha.curve, node.ratio.curve);
        // The 11 ramp keys are copied and the two new ones added: 13 for alpha, while ratio still
        // has its 11.
        EXPECT_EQ(keysOf(node.alpha.curve).size(), 13u);
        EXPECT_TRUE(same(keysOf(node.ratio.curve), ramp));
        node.resetAlpha();
        EXPECT_TRUE(same(keysOf(node.ratio.curve), ramp));
        // With alpha's curve gone, ratio is the only user of its curve and must no longer count as
        // sharing.
        EXPECT_FALSE(node.ratio.sharesCurve());
    }

    // Linear fades alike, and a rotation ramp equal to the alpha one.
    FGNode linear;
    linear.animateAlpha(0.0f, 0.0f, 1.0f, 1.0f);
    linear.animateRatio(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(linear.alpha.curve, linear.ratio.curve);
    FGNode turning;
    turning.animateAlphaPow(0.0f, 0.0f, 1.0f, 1.0f, 2.0f);
    turning.animateRotationPow(0.0f, 0.0f, 1.0f, 1.0f, 2.0f);
    EXPECT_EQ(turning.alpha.curve, turning.rotation.curve);

    // Ramps that differ keep their own curves, and so do other nodes.
    FGNode differing;
    // Times and end values agree and only the power differs, 3 against 2, which is enough to keep
    // the curves apart.
    differing.animateAlphaPow(0.25f, 0.0f, 1.25f, 1.0f, 3.0f);
    differing.animateRatioPow(0.25f, 0.0f, 1.25f, 1.0f, 2.0f);
    EXPECT_NE(differing.alpha.curve, differing.ratio.curve);
    EXPECT_FALSE(differing.alpha.sharesCurve());
    // Identical ramps on two nodes stay separate: sharing is limited to the properties of one
    // node.
    FGNode a, b;
    a.animateAlphaPow(0.25f, 0.0f, 1.25f, 1.0f, 3.0f);
    b.animateRatioPow(0.25f, 0.0f, 1.25f, 1.0f, 3.0f);
    EXPECT_FALSE(a.alpha.sharesCurve());
    EXPECT_FALSE(b.ratio.sharesCurve());
}

TEST(NodeMove, PositionRampKeysBothComponents)
{
    FGNode node;
    // Position has a curve for x and one for y, both sampled with the same weight. At s = 0.1 the
    // weight is 0.1^(1/3) = 0.464159, which gives x = 46.4159 and y = 23.2079 at time 2 x 0.1 =
    // 0.2.
    node.animatePositionPow(0.0f, Vec2(0.0f, 0.0f), 2.0f, Vec2(100.0f, 50.0f), 1.0f / 3.0f);
    std::vector<Key> xs = keysOf(node.position.curves[0]);
    std::vector<Key> ys = keysOf(node.position.curves[1]);
    ASSERT_EQ(xs.size(), 11u);
    ASSERT_EQ(ys.size(), 11u);
    EXPECT_FLOAT_EQ(xs[1].time, 0.2f);
    EXPECT_NEAR(xs[1].value, 46.4159f, 1e-3);
    EXPECT_NEAR(ys[1].value, 23.2079f, 1e-3);
    EXPECT_EQ(xs[10].value, 100.0f);
    EXPECT_EQ(ys[10].value, 50.0f);
    for (int c = 0; c < 2; ++c) {
        std::vector<Key> const& keys = c == 0 ? xs : ys;
        EXPECT_EQ(keys[0].tension, 1.0f);
        EXPECT_EQ(keys[10].tension, 1.0f);
        EXPECT_EQ(keys[5].tension, 0.0f);
    }
    EXPECT_EQ(node.position.value, Vec2(100.0f, 50.0f));
}

// The reverse ramp uses the weight 1 - (1 - s)^(1/power). For power 3 and s = 0.5 that is 1 -
// 0.7937 = 0.2063, so x is about 20.63 halfway through.
TEST(NodeMove, ReverseRampMirrorsTheWeight)
{
    FGNode reverse;
    reverse.animatePositionPowReverse(0.0f, Vec2(0.0f, 0.0f), 1.0f, Vec2(100.0f, 0.0f), 3.0f);
    std::vector<Key> r = keysOf(reverse.position.curves[0]);
    ASSERT_EQ(r.size(), 11u);
    for (int i = 1; i < 10; ++i) {
        float s = float(i) / 10.0f;
        EXPECT_NEAR(r[i].value, 100.0f * (1.0f - powf(1.0f - s, 1.0f / 3.0f)), 1e-3) << i;
    }
    EXPECT_EQ(r[0].value, 0.0f);
    EXPECT_EQ(r[10].value, 100.0f);
}

TEST(NodeMove, ScaleAndRotationRamps)
{
    FGNode node;
    // Start and end coincide, so the ramp is stretched to 1.01. Key 5 has the weight 0.5^2 = 0.25
    // and scales x to 0.5.
    node.animateScalePow(1.0f, Vec2(0.0f, 1.0f), 1.0f, Vec2(2.0f, 1.0f), 2.0f);
    node.animateRotationPow(0.0f, 0.0f, 1.0f, 3.0f, 0.5f);
    std::vector<Key> sx = keysOf(node.scale.curves[0]);
    ASSERT_EQ(sx.size(), 11u);
    EXPECT_FLOAT_EQ(sx[10].time, 1.01f);
    EXPECT_NEAR(sx[5].value, 2.0f * 0.25f, 1e-6);
    std::vector<Key> rotation = keysOf(node.rotation.curve);
    ASSERT_EQ(rotation.size(), 11u);
    // Power 0.5 is a square root: key 4 lies at s = 0.4.
    EXPECT_NEAR(rotation[4].value, 3.0f * sqrtf(0.4f), 1e-5);
    EXPECT_EQ(node.rotation.value, 3.0f);
    EXPECT_EQ(node.scale.value, Vec2(2.0f, 1.0f));
}

TEST(NodeStagger, TimingOfOverlappingItems)
{
    // With k = 1 - overlap / 100, the duration is the span divided by (n - 1) x k + 1, and the
    // step is the duration times k. Five items over 10 s at 50 percent: 10 / (4 x 0.5 + 1) = 3.33
    // each, starting 1.67 apart. No items, or a negative count, give 0 for both.
    struct Case {
        float t0, t1;
        int n, overlap;
        float step, duration;
    } const cases[] = {
        {0.0f, 10.0f, 5, 50, 5.0f / 3.0f, 10.0f / 3.0f},
        {0.0f, 10.0f, 1, 50, 5.0f, 10.0f},
        {0.0f, 10.0f, 0, 50, 0.0f, 0.0f},
        {0.0f, 10.0f, -3, 50, 0.0f, 0.0f},
        {0.0f, 10.0f, 4, 0, 2.5f, 2.5f},
        {0.0f, 10.0f, 4, 100, 0.0f, 10.0f},
        {2.0f, 2.0f, 1, 0, 0.01f, 0.01f},
        // Overlaps beyond the percentages are held to them: with 300 the
        // divisor would be (n - 1) x -2 + 1 = -3, a negative duration.
        {0.0f, 10.0f, 3, 300, 0.0f, 10.0f},
        {0.0f, 10.0f, 3, -50, 10.0f / 3.0f, 10.0f / 3.0f},
    };
    for (Case const& c : cases) {
        // Starting both at -1 shows that the function sets them even when there are no items.
        float step = -1.0f;
        float duration = -1.0f;
        fgStaggerTiming(c.t0, c.t1, c.n, c.overlap, &step, &duration);
        EXPECT_NEAR(step, c.step, 1e-5) << c.n << " " << c.overlap;
        EXPECT_NEAR(duration, c.duration, 1e-5) << c.n << " " << c.overlap;
        if (c.n > 0) { // the last item ends at t1
            EXPECT_NEAR((c.n - 1) * step + duration, (c.t1 > c.t0 ? c.t1 : c.t0 + 0.01f) - c.t0, 1e-4);
        }
    }
}

// The null entry is skipped but keeps its place in the timing. Four slots over 4 s without overlap
// last 1 s each, so the nodes start at 1, 3 and 4, and the second at 2 goes unused.
TEST(NodeStagger, FadeInOneAfterAnother)
{
    FGNode a, b, c;
    FGNode* nodes[4] = {&a, nullptr, &b, &c};
    fgStaggerFadeIn(1.0f, 5.0f, nodes, 4, 0);
    FGNode* shown[3] = {&a, &b, &c};
    float const starts[3] = {1.0f, 3.0f, 4.0f};
    for (int i = 0; i < 3; ++i) {
        // Each node is hidden until its own fade begins, on top of the alpha ramp from 0.
        EXPECT_EQ(visibilityKeys(*shown[i]), (VisKeys{{-1.0f, 0}, {starts[i], 1}})) << i;
        std::vector<Key> fade = keysOf(shown[i]->alpha.curve);
        ASSERT_EQ(fade.size(), 2u) << i;
        EXPECT_FLOAT_EQ(fade[0].time, starts[i]);
        EXPECT_EQ(fade[0].value, 0.0f);
        EXPECT_FLOAT_EQ(fade[1].time, starts[i] + 1.0f);
        EXPECT_EQ(fade[1].value, 1.0f);
    }
}

// A count of 0 and a null array are both accepted and leave the nodes untouched.
TEST(NodeStagger, FadeInOfNoNodesDoesNothing)
{
    FGNode a;
    FGNode* nodes[1] = {&a};
    fgStaggerFadeIn(0.0f, 1.0f, nodes, 0, 0);
    fgStaggerFadeIn(0.0f, 1.0f, nullptr, 3, 0);
    EXPECT_EQ(a.visible.curve, nullptr);
    EXPECT_EQ(a.alpha.curve, nullptr);
}

// Every curve of a node: visibility, alpha, ratio, rotation, then the x and
// y curves of pivot, scale and position.
std::vector<FGFCurve const*> curvesOf(FGNode const& node)
{
    // The order is fixed, since the refusal test below pairs the curves of two nodes by index.
    return {node.visible.curve,     node.alpha.curve,       node.ratio.curve,        node.rotation.curve,
            node.pivot.curves[0],   node.pivot.curves[1],   node.scale.curves[0],    node.scale.curves[1],
            node.position.curves[0], node.position.curves[1]};
}

// Each animation with each allocation refused in turn keeps only keys it
// would have made anyway, with their values and end tensions, in time
// order, and leaves no curve without keys behind.
TEST(NodeAnimation, RefusedAllocationsKeepOnlyWholeKeys)
{
    struct Case {
        char const* name;
        std::function<void(FGNode&)> animate;
    };
    Case const cases[] = {
        {"showFrom", [](FGNode& n) { n.showFrom(2.0f); }},
        {"showBetween", [](FGNode& n) { n.showBetween(1.0f, 2.0f); }},
        {"animateAlpha", [](FGNode& n) { n.animateAlpha(0.0f, 0.0f, 1.0f, 1.0f); }},
        {"animateAlphaPow", [](FGNode& n) { n.animateAlphaPow(0.0f, 0.0f, 1.0f, 1.0f, 3.0f); }},
        {"animateRatioPow then more keys",
         [](FGNode& n) {
             // The second call adds keys to a curve that already has some, so a refusal can also
             // hit the extension of an existing curve.
             n.animateRatioPow(0.0f, 0.0f, 1.0f, 1.0f, 3.0f);
             n.animateRatio(2.0f, 1.0f, 3.0f, 0.0f);
         }},
        {"animateRotationPow", [](FGNode& n) { n.animateRotationPow(0.0f, 0.0f, 1.0f, 3.0f, 0.5f); }},
        {"alpha and ratio ramps alike",
         [](FGNode& n) {
             // Equal ramps take the sharing path, so refusals are tried there too.
             n.animateAlphaPow(0.5f, 0.0f, 1.5f, 1.0f, 3.0f);
             n.animateRatioPow(0.5f, 0.0f, 1.5f, 1.0f, 3.0f);
         }},
        {"animatePositionPow",
         [](FGNode& n) { n.animatePositionPow(0.0f, Vec2(0.0f, 0.0f), 2.0f, Vec2(100.0f, 50.0f), 3.0f); }},
        {"animateScalePow", [](FGNode& n) { n.animateScalePow(1.0f, Vec2(0.0f, 1.0f), 2.0f, Vec2(2.0f, 1.0f), 2.0f); }},
    };
    ZBRefuseOneAlloc refusing;
    for (Case const& c : cases) {
        // An undisturbed run of the same animation supplies the keys that a disturbed one may
        // keep.
        FGNode whole;
        c.animate(whole);
        std::vector<std::vector<Key>> expected;
        for (FGFCurve const* curve : curvesOf(whole))
            expected.push_back(keysOf(curve));
        zbRefuseEachAllocation(1000, [&](long refused) {
            FGNode node;
            // Started after the node is built and stopped before the checks, so that only the
            // animation's own allocations are counted and refused. The count has to be read before
            // the second restart.
            ZBRefuseOneAlloc::restart(refused);
            c.animate(node);
            long calls = ZBRefuseOneAlloc::calls();
            ZBRefuseOneAlloc::restart(0);
            std::vector<FGFCurve const*> curves = curvesOf(node);
            for (size_t i = 0; i < curves.size(); ++i) {
                // A refusal may leave a property without a curve; only a curve with no keys is
                // wrong.
                if (!curves[i])
                    continue;
                std::vector<Key> keys = keysOf(curves[i]);
                EXPECT_FALSE(keys.empty()) << c.name << ", curve " << i << ", refused " << refused;
                // This index only moves forward through the expected keys. Keys left out are
                // stepped over, so 0, 0.2 passes against 0, 0.1, 0.2, while 0.2, 0.1 runs off the
                // end and fails.
                size_t at = 0;
                for (Key const& k : keys) {
                    while (at < expected[i].size() && expected[i][at].time != k.time)
                        ++at;
                    if (at == expected[i].size()) {
                        ADD_FAILURE() << c.name << ", curve " << i << ": a key at " << k.time << ", refused " << refused;
                        // Leaves the loop because the comparisons below would read past the last
                        // expected key.
                        break;
                    }
                    EXPECT_EQ(k.value, expected[i][at].value) << c.name << ", curve " << i;
                    EXPECT_EQ(k.tension, expected[i][at].tension) << c.name << ", curve " << i;
                }
            }
            return calls;
        });
    }
}

} // namespace
