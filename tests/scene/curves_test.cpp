#include "scene/curves.h"

#include "support/alloc_failure.h"
#include "support/refuse_one_alloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

std::vector<float> times(FGFCurve const& c)
{
    std::vector<float> t;
    for (int i = 0; i < c.keys.count; ++i)
        t.push_back(c.keys.data[i]->time);
    return t;
}

// A spline through the given (time, value) keys.
void keysOf(FGFCurveReal& c, std::vector<std::pair<float, float>> const& keys)
{
    for (auto const& k : keys)
        ASSERT_NE(c.setKeyAt(k.first, k.second), nullptr);
}

TEST(FGFCurve, InsertKeyPlacesByTime)
{
    FGFCurveStep c;
    EXPECT_TRUE(c.insertKey(new FGFCKeyReal(2, 20)));
    EXPECT_TRUE(c.insertKey(new FGFCKeyReal(0, 0)));
    EXPECT_TRUE(c.insertKey(new FGFCKeyReal(1, 10)));
    EXPECT_TRUE(c.insertKey(new FGFCKeyReal(1.5f, 15)));
    EXPECT_EQ(times(c), (std::vector<float>{0, 1, 1.5f, 2}));
    EXPECT_TRUE(c.dirty);

    // A key at a time that holds one is refused and stays the caller's.
    FGFCKeyReal* again = new FGFCKeyReal(1, 99);
    EXPECT_FALSE(c.insertKey(again));
    EXPECT_EQ(c.keys.count, 4);
    delete again;

    FGFCurveStep one;
    EXPECT_TRUE(one.insertKey(new FGFCKeyReal(3, 0)));
    FGFCKeyReal same(3, 1);
    EXPECT_FALSE(one.insertKey(&same));
    EXPECT_FALSE(one.insertKey(nullptr));
}

TEST(FGFCurve, AppendKeyNeedsALaterTime)
{
    FGFCurveStep c;
    EXPECT_TRUE(c.appendKey(new FGFCKeyReal(1, 0)));
    FGFCKeyReal same(1, 0), earlier(0.5f, 0);
    EXPECT_FALSE(c.appendKey(&same));
    EXPECT_FALSE(c.appendKey(&earlier));
    EXPECT_FALSE(c.appendKey(nullptr));
    EXPECT_TRUE(c.appendKey(new FGFCKeyReal(1.25f, 0)));
    EXPECT_EQ(times(c), (std::vector<float>{1, 1.25f}));
}

TEST(FGFCurve, NonFiniteTimesAreRefused)
{
    const float bad[] = {std::nanf(""), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (float t : bad) {
        FGFCurveKB c;
        keysOf(c, {{0, 0}, {1, 1}});
        FGFCKeyKB key(t, 5);
        EXPECT_FALSE(c.insertKey(&key)) << t;
        EXPECT_FALSE(c.appendKey(&key)) << t;
        EXPECT_EQ(c.setKeyAt(t, 5), nullptr) << t;
        FGFCurveKB empty;
        EXPECT_FALSE(empty.appendKey(&key)) << t;
        EXPECT_EQ(c.keys.count, 2);
    }
}

TEST(FGFCurve, FindSpan)
{
    struct Case {
        std::vector<float> keys;
        float t;
        int span;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {{0, 1, 2, 3}, -1, -1}, {{0, 1, 2, 3}, 0, 0},     {{0, 1, 2, 3}, 0.5f, 0}, {{0, 1, 2, 3}, 1, 1},
        {{0, 1, 2, 3}, 2.5f, 2}, {{0, 1, 2, 3}, 3, 3},    {{0, 1, 2, 3}, 3.5f, -1}, {{0, 1, 2, 3}, nan, -1},
        {{0, 1}, -0.5f, -1},     {{0, 1}, 0, 0},          {{0, 1}, 0.5f, 0},       {{0, 1}, 1, 1},
        {{0, 1}, 2, -1},         {{0, 1}, nan, -1},       {{1}, 1, 0},             {{1}, 0, -1},
        {{}, 0, -1},
    };
    for (Case const& c : cases) {
        FGFCurveStep curve;
        for (float k : c.keys)
            curve.setKeyAt(k, 0);
        EXPECT_EQ(curve.findSpan(c.t), c.span) << c.keys.size() << " keys, t " << c.t;
    }
}

TEST(FGFCurve, FindKeyNear)
{
    FGFCurveStep c;
    keysOf(c, {{0, 0}, {1, 1}, {2, 2}});
    EXPECT_EQ(c.findKeyNear(1.01f, 0.05f), c.keys.data[1]);
    EXPECT_EQ(c.findKeyNear(1.0f, 0.0f), c.keys.data[1]);
    EXPECT_EQ(c.findKeyNear(1.2f, 0.05f), nullptr);
    EXPECT_EQ(c.findKeyNear(5.0f, 10.0f), nullptr);
}

TEST(FGFCurve, FindSpanLooped)
{
    FGFCurveStep c;
    EXPECT_EQ(c.findSpanLooped(3), 0);
    keysOf(c, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    EXPECT_EQ(c.findSpanLooped(-1), 0);
    EXPECT_EQ(c.findSpanLooped(1.5f), 1);
    EXPECT_EQ(c.findSpanLooped(7), 2);
    c.setLoop(true, 1);
    EXPECT_EQ(c.findSpanLooped(3.5f), 1); // 1 + fmod(0.5, 2)
    EXPECT_EQ(c.findSpanLooped(4.5f), 2);
    c.setLoop(true, 3); // no loop length
    EXPECT_EQ(c.findSpanLooped(9), 2);
}

TEST(FGFCurve, RemoveKeys)
{
    FGFCurveKB c;
    keysOf(c, {{0, 0}, {1, 10}, {2, 0}});
    EXPECT_EQ(c.getValueAt(1), 10.0f);
    EXPECT_FALSE(c.removeKeyAt(-1));
    EXPECT_FALSE(c.removeKeyAt(3));
    FGFCKeyKB stranger(1, 10);
    EXPECT_FALSE(c.removeKey(&stranger));
    EXPECT_TRUE(c.removeKey(c.keys.data[1]));
    EXPECT_EQ(times(c), (std::vector<float>{0, 2}));
    // The change re-tessellates: the peak is gone.
    EXPECT_EQ(c.getValueAt(1), 0.0f);
    EXPECT_TRUE(c.removeKeyAt(0));
    c.removeAllKeys();
    EXPECT_EQ(c.keys.count, 0);
    EXPECT_FALSE(c.dirty);
    EXPECT_EQ(c.spanCount, 0);
}

TEST(FGFCurve, IsConstantComparesValuesOnly)
{
    FGFCurveKB kb;
    EXPECT_TRUE(kb.isConstant());
    keysOf(kb, {{0, 3}, {1, 3}, {2, 3}});
    static_cast<FGFCKeyKB*>(kb.keys.data[1])->tension = 1;
    EXPECT_TRUE(kb.isConstant());
    kb.setKeyAt(3, 4);
    EXPECT_FALSE(kb.isConstant());

    FGFCurveStep zeros;
    keysOf(zeros, {{0, 0.0f}, {1, -0.0f}});
    EXPECT_TRUE(zeros.isConstant());
    FGFCurveStep nans;
    keysOf(nans, {{0, std::nanf("")}, {1, std::nanf("")}});
    EXPECT_FALSE(nans.isConstant());

    FGFCurveInteger ints;
    ints.insertKey(new FGFCKeyInteger(0, 1));
    ints.insertKey(new FGFCKeyInteger(1, 1));
    EXPECT_TRUE(ints.isConstant());
    ints.insertKey(new FGFCKeyInteger(2, 0));
    EXPECT_FALSE(ints.isConstant());
}

TEST(FGFCurveKB, TwoKeysAreLinearInTime)
{
    FGFCurveKB c;
    keysOf(c, {{0, 0}, {1, 10}});
    EXPECT_NEAR(c.getValueAt(0.25f), 2.5f, 1e-5);
    EXPECT_NEAR(c.getValueAt(0.5f), 5.0f, 1e-5);
    EXPECT_NEAR(c.getValueAt(0.9f), 9.0f, 1e-5);
    EXPECT_EQ(c.getValueAt(-1), 0.0f);
    EXPECT_EQ(c.getValueAt(0), 0.0f);
    EXPECT_EQ(c.getValueAt(1), 10.0f);
    EXPECT_EQ(c.getValueAt(5), 10.0f);
}

TEST(FGFCurveKB, ThreeKeysPeakAtTheMiddleKey)
{
    FGFCurveKB c;
    keysOf(c, {{0, 0}, {1, 10}, {2, 0}});
    EXPECT_EQ(c.getValueAt(1), 10.0f);
    EXPECT_EQ(c.getValueAt(0), 0.0f);
    EXPECT_EQ(c.getValueAt(2), 0.0f);
    c.update(); // the reading at the end released the spans
    ASSERT_EQ(c.spanCount, 2);
    EXPECT_EQ(c.spans[0].count, 20); // 20 samples and the end point
    EXPECT_EQ(c.spans[1].count, 20);
    // Mirror images of each other, never above the peak.
    EXPECT_NEAR(c.getValueAt(0.5f), c.getValueAt(1.5f), 1e-4);
    float lo, hi;
    EXPECT_TRUE(c.getValueRange(&lo, &hi));
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 10.0f);
    for (float t = 0; t <= 2; t += 0.05f)
        EXPECT_LE(c.getValueAt(t), 10.0f) << t;
}

TEST(FGFCurveKB, SamplesPerSpan)
{
    // The stored interval is slightly above 1/30, so a 0.5 s span holds
    // just under 15 intervals.
    struct Case {
        float length;
        int lastPoint; // samples taken, plus the end point
    };
    const Case cases[] = {
        {0.05f, 1}, {0.066f, 1}, {0.1f, 3}, {0.5f, 14}, {0.7f, 20}, {1.0f, 20}, {100.0f, 20},
    };
    for (Case const& k : cases) {
        FGFCurveKB c;
        keysOf(c, {{0, 0}, {k.length, 1}});
        c.update();
        ASSERT_EQ(c.spanCount, 1);
        EXPECT_EQ(c.spans[0].count, k.lastPoint) << k.length;
        // The first point is the first key, the last the second key.
        EXPECT_EQ(c.spans[0].points[0].time, 0.0f);
        EXPECT_EQ(c.spans[0].points[k.lastPoint].time, k.length);
        EXPECT_EQ(c.spans[0].points[k.lastPoint].value, 1.0f);
    }
    EXPECT_EQ(FGFCurveKB().sampleInterval, 1.0f / 30.0f);
    EXPECT_GT(double(FGFCurveKB().sampleInterval), 1.0 / 30.0);
}

TEST(FGFCurveKB, FlatSpanKeepsOnePoint)
{
    FGFCurveKB c;
    keysOf(c, {{0, 5}, {1, 5}});
    EXPECT_EQ(c.getValueAt(0.5f), 5.0f);
    c.update(); // the polyline ends at its first point: the reading released the spans
    ASSERT_EQ(c.spanCount, 1);
    EXPECT_EQ(c.spans[0].count, 0);
}

TEST(FGFCurveKB, SetValueAndSetKeyAt)
{
    FGFCurveKB c;
    keysOf(c, {{0, 1}, {1, 2}});
    EXPECT_TRUE(c.setValue(3));
    ASSERT_EQ(c.keys.count, 1);
    EXPECT_EQ(c.keys.data[0]->time, 0.0f);
    for (float t : {-5.0f, 0.0f, 2.5f})
        EXPECT_EQ(c.getValueAt(t), 3.0f);

    // A new key drops the old tessellation at once.
    c.setKeyAt(1, 4);
    c.getValueAt(0.5f);
    EXPECT_GT(c.spanCount, 0);
    FGFCKey* key = c.setKeyAt(2, 5);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->type, FGFCKey::kKB);
    EXPECT_EQ(static_cast<FGFCKeyKB*>(key)->tension, 0.0f);
    EXPECT_EQ(c.spanCount, 0);
    EXPECT_EQ(c.spans, nullptr);
    EXPECT_EQ(c.setKeyAt(2, 6), nullptr);
    EXPECT_TRUE(c.isValidKey(key));
    FGFCKeyReal other(0, 0);
    EXPECT_FALSE(c.isValidKey(&other));
    EXPECT_FALSE(c.isValidKey(nullptr));
}

TEST(FGFCurveKB, TensionFlattensTheKey)
{
    FGFCurveKB loose, tight;
    keysOf(loose, {{0, 0}, {1, 5}, {2, 20}});
    keysOf(tight, {{0, 0}, {1, 5}, {2, 20}});
    static_cast<FGFCKeyKB*>(tight.keys.data[1])->tension = 1;
    tight.dirty = true;
    // The loose curve dips below the straight line to the middle key to
    // meet the steeper slope after it; with tension 1 it runs straight.
    EXPECT_NEAR(tight.getValueAt(0.9f), 4.5f, 1e-4);
    EXPECT_LT(loose.getValueAt(0.9f), 4.3f);
}

TEST(FGFCurveKB, LoopsFromTheLoopStart)
{
    FGFCurveKB c;
    keysOf(c, {{0, 0}, {1, 10}, {2, 0}});
    c.setLoop(true, -3); // raised to the first key
    EXPECT_EQ(c.loopStart, 0.0f);
    EXPECT_EQ(c.getValueAt(2.5f), c.getValueAt(0.5f));
    EXPECT_EQ(c.getValueAt(3.0f), 10.0f);
    c.setLoop(true, 2); // a loop of length 0 holds the end value
    EXPECT_EQ(c.getValueAt(2.5f), 0.0f);
    c.setLoop(false, 0);
    EXPECT_EQ(c.getValueAt(3.0f), 0.0f);
}

TEST(FGFCurveKB, NoMemoryForTheSpansGivesZero)
{
    FGFCurveKB c;
    keysOf(c, {{0, 4}, {1, 8}});
    {
        ZBAllocFailure noMemory;
        EXPECT_EQ(c.getValueAt(0.5f), 0.0f);
        EXPECT_EQ(c.spanCount, 0);
        EXPECT_TRUE(c.spansLost());
    }
    // The next change tessellates again.
    c.setKeyAt(2, 8);
    float v = c.getValueAt(0.5f);
    EXPECT_EQ(c.spanCount, 2);
    EXPECT_FALSE(c.spansLost());
    EXPECT_GT(v, 4.0f);
    EXPECT_LT(v, 8.0f);
}

TEST(FGFCurveStep, StepEvaluation)
{
    FGFCurveStep c;
    EXPECT_EQ(c.getValueAt(1), 0.0f);
    c.setKeyAt(0, 1);
    EXPECT_EQ(c.getValueAt(-4), 1.0f);
    c.setKeyAt(1, 2);
    // Two keys evaluate as many: the last key at or before t.
    const std::pair<float, float> two[] = {{-1, 1}, {0.5f, 1}, {1, 2}, {9, 2}};
    for (auto const& p : two)
        EXPECT_EQ(c.getValueAt(p.first), p.second) << p.first;
    c.setKeyAt(2, 3);
    const std::pair<float, float> three[] = {{-1, 1}, {0, 1}, {0.5f, 1}, {1, 2}, {1.99f, 2}, {2, 3}, {9, 3}};
    for (auto const& p : three)
        EXPECT_EQ(c.getValueAt(p.first), p.second) << p.first;
    c.setLoop(true, 0);
    EXPECT_EQ(c.getValueAt(3.5f), 2.0f);
    EXPECT_FALSE(c.tessellated);
    float lo, hi;
    EXPECT_FALSE(c.getValueRange(&lo, &hi));
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 0.0f);
    float t, v;
    c.evalSpan(1, 0.5f, &t, &v);
    EXPECT_EQ(t, 1.5f);
    EXPECT_EQ(v, 2.0f);
}

TEST(FGFCurveInteger, StepLookup)
{
    FGFCurveInteger c;
    EXPECT_EQ(c.get(0), 0);
    c.insertKey(new FGFCKeyInteger(-1, 0));
    EXPECT_EQ(c.get(5), 0);
    c.insertKey(new FGFCKeyInteger(0.5f, 1));
    const std::pair<float, int> cases[] = {{-2, 0}, {0, 0}, {0.49f, 0}, {0.5f, 1}, {10, 1}};
    for (auto const& p : cases)
        EXPECT_EQ(c.get(p.first), p.second) << p.first;
}

TEST(FGFCurveInteger, Looping)
{
    struct Case {
        int keys;
        float loopStart;
        float t;
        int value;
    };
    // Keys at 0, 1, 2 ... with values 10, 20, 30 ...
    const Case cases[] = {
        {2, 0, 5, 20},   // two keys never loop
        {3, 0, 2.5f, 10}, // t becomes 0.5: the key at 0
        {3, 0, 3.5f, 20},
        {3, 0, 2, 10},
        {3, 2, 7, 30}, // a loop of length 0 holds the last value
        {3, 1, 2.5f, 20},
    };
    for (Case const& k : cases) {
        FGFCurveInteger c;
        for (int i = 0; i < k.keys; ++i)
            c.insertKey(new FGFCKeyInteger(float(i), 10 * (i + 1)));
        c.setLoop(true, k.loopStart);
        EXPECT_EQ(c.get(k.t), k.value) << k.keys << " keys, start " << k.loopStart << ", t " << k.t;
    }
}

// The value of a curve at t, as its evaluator gives it.
float valueAt(FGFCurve& c, bool integer, float t)
{
    if (integer)
        return float(static_cast<FGFCurveInteger&>(c).get(t));
    return static_cast<FGFCurveReal&>(c).getValueAt(t);
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(FGFCurve, SettledFromAndChangesFromBoundTheTimesTheValueMoves)
{
    const float inf = std::numeric_limits<float>::infinity();
    enum Kind { kInteger, kStep, kSpline };
    struct Case {
        char const* name;
        Kind kind;
        std::vector<std::pair<float, float>> keys;
        bool loop;
        float loopStart;
        float settled;
        float changes;
    };
    const Case cases[] = {
        {"integer, no key", kInteger, {}, false, 0, -inf, inf},
        {"integer, one key", kInteger, {{0.5f, 1}}, true, 0, -inf, inf},
        {"integer, two keys", kInteger, {{-1, 0}, {0.5f, 1}}, false, 0, 0.5f, 0.5f},
        {"integer, two keys never loop", kInteger, {{-1, 0}, {0.5f, 1}}, true, -1, 0.5f, 0.5f},
        {"integer, three keys", kInteger, {{0, 1}, {1, 0}, {2, 1}}, false, 0, 2, 1},
        {"integer, three keys looping", kInteger, {{0, 1}, {1, 0}, {2, 1}}, true, 0, inf, 1},
        {"integer, loop of length 0", kInteger, {{0, 1}, {1, 0}, {2, 1}}, true, 2, 2, 1},
        {"step, one key", kStep, {{3, 7}}, false, 0, -inf, inf},
        {"step, two keys", kStep, {{0, 1}, {1.5f, 2}}, false, 0, 1.5f, 1.5f},
        {"step, two keys looping", kStep, {{0, 1}, {1.5f, 2}}, true, 0, inf, 1.5f},
        {"step, loop of length 0", kStep, {{0, 1}, {1.5f, 2}}, true, 1.5f, 1.5f, 1.5f},
        {"spline, one key", kSpline, {{2, 4}}, false, 0, -inf, inf},
        {"spline, two keys", kSpline, {{0, 4}, {1, 8}}, false, 0, 1, 0},
        {"spline, three keys", kSpline, {{0, 0}, {1, 10}, {2.5f, 3}}, false, 0, 2.5f, 0},
        {"spline, looping", kSpline, {{0, 0}, {1, 10}, {2, 0}}, true, 0, inf, 0},
        {"spline, loop of length 0", kSpline, {{0, 0}, {1, 10}, {2, 0}}, true, 2, 2, 0},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        bool integer = k.kind == kInteger;
        std::unique_ptr<FGFCurve> c(k.kind == kInteger ? static_cast<FGFCurve*>(new FGFCurveInteger())
                                    : k.kind == kStep  ? static_cast<FGFCurve*>(new FGFCurveStep())
                                                       : static_cast<FGFCurve*>(new FGFCurveKB()));
        for (auto const& key : k.keys) {
            if (k.kind == kSpline) {
                ASSERT_NE(static_cast<FGFCurveReal*>(c.get())->setKeyAt(key.first, key.second), nullptr);
            } else {
                FGFCKey* made = k.kind == kInteger ? static_cast<FGFCKey*>(new FGFCKeyInteger(key.first, int(key.second)))
                                                   : static_cast<FGFCKey*>(new FGFCKeyReal(key.first, key.second));
                ASSERT_TRUE(c->insertKey(made));
            }
        }
        c->setLoop(k.loop, k.loopStart);
        float settled = c->settledFrom();
        EXPECT_EQ(settled, k.settled);
        if (std::isfinite(settled)) {
            // From the settled time on every evaluation gives the same
            // bits; just before it the value is another.
            float held = valueAt(*c, integer, settled);
            for (float later : {settled + 1e-4f, settled + 0.37f, settled + 3.0f, settled + 1000.0f})
                EXPECT_TRUE(sameBits(valueAt(*c, integer, later), held)) << later;
            EXPECT_NE(valueAt(*c, integer, std::nextafter(settled, -inf)), held);
        } else if (settled < 0) {
            float held = valueAt(*c, integer, -1000.0f);
            for (float t : {-1.0f, 0.0f, 0.5f, 2.0f, 1000.0f})
                EXPECT_TRUE(sameBits(valueAt(*c, integer, t), held)) << t;
        }
        // Before the first change every evaluation gives the first value;
        // just after it another (a loop may come back to the first value).
        float changes = c->changesFrom();
        EXPECT_EQ(changes, k.changes);
        float first = valueAt(*c, integer, -1000.0f);
        for (float before : {-1.0f, std::nextafter(changes, -inf), 0.25f}) {
            if (before < changes) {
                EXPECT_TRUE(sameBits(valueAt(*c, integer, before), first)) << before;
            }
        }
        if (std::isfinite(changes) && !k.loop) {
            EXPECT_NE(valueAt(*c, integer, changes + 0.01f), first);
        }
    }
}

TEST(FGFCurveKB, SettlesAtTheLastTessellatedPoint)
{
    // A last span that repeats the value keeps one point, at its start:
    // the value holds from there, before the last key.
    FGFCurveKB c;
    keysOf(c, {{0, 1}, {1, 5}, {2, 5}, {3, 5}});
    float settled = c.settledFrom();
    EXPECT_EQ(c.spanCount, 0); // the ends need no spans
    c.update();
    ASSERT_EQ(c.spanCount, 3);
    FGFCurveReal::TesselatedSpan const* last = &c.spans[2];
    EXPECT_EQ(last->count, 0);
    EXPECT_EQ(settled, 2.0f);
    EXPECT_EQ(c.getValueAt(settled), 5.0f);
    EXPECT_NE(c.getValueAt(1.9f), 5.0f);
    // Without memory the ends are still known; a time between them, which
    // needs the spans, evaluates to 0 and says so.
    c.setKeyAt(4, 6);
    {
        ZBAllocFailure noMemory;
        EXPECT_EQ(c.settledFrom(), 4.0f);
        EXPECT_EQ(c.changesFrom(), 0.0f);
        EXPECT_EQ(c.getValueAt(4.5f), 6.0f);
        EXPECT_FALSE(c.spansLost());
        EXPECT_EQ(c.getValueAt(2.5f), 0.0f);
        EXPECT_TRUE(c.spansLost());
    }
}

TEST(FGFCurve, CloneIsIndependent)
{
    FGFCurveKB c;
    keysOf(c, {{0, 0}, {1, 10}});
    c.setLoop(true, 0.5f);
    c.maxSamples = 7;
    FGFCurveKB* copy = c.clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(times(*copy), times(c));
    EXPECT_TRUE(copy->loop);
    EXPECT_EQ(copy->loopStart, 0.5f);
    EXPECT_EQ(copy->maxSamples, 7);
    EXPECT_TRUE(copy->dirty);
    copy->setKeyAt(0.5f, 100);
    EXPECT_NEAR(c.getValueAt(0.5f), 5.0f, 1e-4);
    delete copy;

    FGFCurveInteger ints;
    ints.insertKey(new FGFCKeyInteger(0, 1));
    FGFCurveInteger* intCopy = ints.clone();
    ASSERT_NE(intCopy, nullptr);
    EXPECT_EQ(intCopy->get(0), 1);
    EXPECT_NE(intCopy->keys.data[0], ints.keys.data[0]);
    delete intCopy;

    // Copying onto itself keeps the keys.
    EXPECT_TRUE(c.copyTo(&c));
    EXPECT_EQ(c.keys.count, 2);
}

TEST(FGFCurve, CopyToWithoutMemoryLeavesNoKeys)
{
    FGFCurveStep source;
    keysOf(source, {{0, 1}, {1, 2}, {2, 3}});
    bool succeeded = false;
    for (int allowed = 0; !succeeded; ++allowed) {
        FGFCurveStep dest;
        dest.setKeyAt(7, 7);
        bool ok;
        {
            ZBAllocFailure limited(allowed);
            ok = source.copyTo(&dest);
        }
        if (ok) {
            EXPECT_EQ(times(dest), times(source)) << allowed;
            succeeded = true;
        } else {
            EXPECT_EQ(dest.keys.count, 0) << allowed;
        }
        ASSERT_LT(allowed, 100);
    }
    ZBAllocFailure none;
    EXPECT_EQ(source.clone(), nullptr);
}

// The value at t evaluated on the spans of a curve tessellated at once
// (update on a fresh copy), reading its ends from the spans themselves.
float valueOnSpans(FGFCurveReal const& c, float t)
{
    FGFCurveReal::TesselatedSpan const* lastSpan = &c.spans[c.spanCount - 1];
    FGFCurveReal::Point const& end = lastSpan->points[lastSpan->count];
    if (t >= end.time) {
        float lastKey = c.keys.data[c.keys.count - 1]->time;
        float length = lastKey - c.loopStart;
        if (!c.loop || !(length > 0.0f))
            return end.value;
        t = c.loopStart + fmodf(t - lastKey, length);
    }
    FGFCurveReal::Point const& start = c.spans[0].points[0];
    if (start.time >= t)
        return start.value;
    int i = c.findSpan(t);
    if (i < 0)
        return start.value;
    if (i >= c.spanCount)
        return end.value;
    FGFCurveReal::TesselatedSpan const* span = &c.spans[i];
    if (span->count == 0)
        return span->points[0].value;
    if (t >= span->points[span->count].time)
        return span->points[span->count].value;
    // The points run in increasing time: the last one at or before t.
    int k = 0;
    while (k + 1 < span->count && span->points[k + 1].time <= t)
        ++k;
    FGFCurveReal::Point const& p = span->points[k];
    FGFCurveReal::Point const& q = span->points[k + 1];
    if (!(q.time > p.time))
        return p.value;
    float u = (t - p.time) / (q.time - p.time);
    return (1.0f - u) * p.value + u * q.value;
}

// An eased ramp as the animations key it: eleven keys, the end keys
// flattened.
void rampKeys(FGFCurveKB& c, float t0, float t1, float a, float e)
{
    for (int i = 0; i <= 10; ++i) {
        float s = float(i) / 10.0f;
        FGFCKey* key = c.setKeyAt(t0 + (t1 - t0) * s, a + (e - a) * powf(s, 2.2f));
        ASSERT_NE(key, nullptr);
        if (i == 0 || i == 10)
            static_cast<FGFCKeyKB*>(key)->tension = 1.0f;
    }
    c.dirty = true;
}

// Every reading, in any order, gives the bits a curve tessellated at once
// gives, whether the spans are held, released or made again.
void expectReadingsOnSpans(FGFCurveKB& c, char const* name)
{
    SCOPED_TRACE(name);
    std::unique_ptr<FGFCurveKB> fresh(c.clone());
    ASSERT_TRUE(fresh);
    fresh->update();
    ASSERT_EQ(fresh->spanCount, fresh->keys.count - 1);
    float first = fresh->spans[0].points[0].time;
    FGFCurveReal::TesselatedSpan const* lastSpan = &fresh->spans[fresh->spanCount - 1];
    float last = lastSpan->points[lastSpan->count].time;
    float t0 = c.keys.data[0]->time;
    float t1 = c.keys.data[c.keys.count - 1]->time;
    std::vector<float> times = {-1.0f,
                                first,
                                std::nextafter(first, INFINITY),
                                (first + last) / 2,
                                last,
                                std::nextafter(last, -INFINITY),
                                t1 + 5,
                                t0 + (t1 - t0) / 3,
                                t1,
                                t0,
                                std::nanf(""),
                                t0 + (t1 - t0) * 0.77f,
                                INFINITY,
                                -INFINITY};
    for (int i = 1; i < c.keys.count; ++i)
        times.push_back(c.keys.data[i]->time);
    // Forward, backward and back and forth across the ends.
    std::vector<float> order = times;
    order.insert(order.end(), times.rbegin(), times.rend());
    for (int k = 0; k < 40; ++k)
        order.push_back(t0 - 0.1f + (t1 - t0 + 0.2f) * float((k * 7) % 40) / 40.0f);
    for (float t : order)
        EXPECT_TRUE(sameBits(c.getValueAt(t), valueOnSpans(*fresh, t))) << t;
    if (!c.loop) {
        EXPECT_EQ(c.settledFrom(), last);
    }
    EXPECT_EQ(c.changesFrom(), first);
    EXPECT_FALSE(c.spansLost());
}

TEST(FGFCurveKB, ReadingsInAnyOrderEqualTheTessellatedValues)
{
    struct Case {
        char const* name;
        std::function<void(FGFCurveKB&)> make;
    } const cases[] = {
        {"ramp", [](FGFCurveKB& c) { rampKeys(c, 0.5f, 2.0f, 0.0f, 1.0f); }},
        {"short ramp", [](FGFCurveKB& c) { rampKeys(c, 1.0f, 1.01f, 1.0f, 0.25f); }},
        {"one span", [](FGFCurveKB& c) { keysOf(c, {{0.2f, 0}, {0.9f, 1}}); }},
        {"one short span", [](FGFCurveKB& c) { keysOf(c, {{0, 0}, {0.05f, 1}}); }},
        {"flat stretch at the end", [](FGFCurveKB& c) { keysOf(c, {{0, 1}, {1, 5}, {2, 5}, {3, 5}}); }},
        {"flat stretch at the start", [](FGFCurveKB& c) { keysOf(c, {{0, 5}, {1, 5}, {2, 7}}); }},
        {"continuity and bias",
         [](FGFCurveKB& c) {
             keysOf(c, {{0, 0}, {0.3f, 2}, {1.7f, -1}, {2, 4}});
             for (int i = 0; i < c.keys.count; ++i) {
                 FGFCKeyKB* k = static_cast<FGFCKeyKB*>(c.keys.data[i]);
                 k->continuity = 0.4f - 0.3f * float(i);
                 k->bias = 0.2f * float(i) - 0.3f;
             }
             c.dirty = true;
         }},
        {"looping",
         [](FGFCurveKB& c) {
             keysOf(c, {{0, 0}, {1, 10}, {2, 0}});
             c.setLoop(true, 0.5f);
         }},
    };
    for (Case const& k : cases) {
        FGFCurveKB c;
        k.make(c);
        expectReadingsOnSpans(c, k.name);
    }
}

TEST(FGFCurveKB, KeysEditedAfterAReadingAreReadAnew)
{
    FGFCurveKB c;
    rampKeys(c, 0.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_NE(c.getValueAt(0.5f), 0.0f);
    ASSERT_NE(c.spans, nullptr);
    // An edit in place that marks the curve by hand, with spans held.
    FGFCKeyKB* key = static_cast<FGFCKeyKB*>(c.keys.data[10]);
    key->value = 3.0f;
    key->tension = 0.0f;
    c.dirty = true;
    expectReadingsOnSpans(c, "edited while holding spans");
    // And with the spans released by a reading at the end.
    c.getValueAt(5.0f);
    ASSERT_EQ(c.spans, nullptr);
    static_cast<FGFCKeyKB*>(c.keys.data[0])->value = -2.0f;
    c.dirty = true;
    expectReadingsOnSpans(c, "edited after a release");
    // A key removed and one added.
    ASSERT_TRUE(c.removeKeyAt(3));
    expectReadingsOnSpans(c, "key removed");
    ASSERT_NE(c.setKeyAt(1.5f, 0.5f), nullptr);
    expectReadingsOnSpans(c, "key added");
}

TEST(FGFCurveKB, SpansAreHeldOnlyWhileReadingsFallInside)
{
    FGFCurveKB c;
    rampKeys(c, 1.0f, 2.0f, 0.0f, 1.0f);
    // The ends need no spans.
    float changes = c.changesFrom();
    float settled = c.settledFrom();
    EXPECT_EQ(changes, 1.0f);
    EXPECT_GT(settled, 1.5f);
    EXPECT_EQ(c.getValueAt(0.0f), 0.0f);
    EXPECT_EQ(c.spans, nullptr);
    // Frames in increasing time: made at the first time inside, released
    // at the end; a second pass from the start makes them again.
    for (int pass = 0; pass < 2; ++pass) {
        for (float t = 0.0f; t <= 3.0f; t += 0.125f) {
            c.getValueAt(t);
            bool inside = t > changes && t < settled;
            EXPECT_EQ(c.spans != nullptr, inside) << t;
            EXPECT_EQ(c.spanCount != 0, inside) << t;
        }
        // A released curve lost nothing.
        EXPECT_FALSE(c.spansLost());
    }
    // A curve that wraps keeps them.
    c.setLoop(true, 1.5f);
    c.getValueAt(1.5f);
    c.getValueAt(7.25f);
    EXPECT_NE(c.spans, nullptr);
}

// --- Keys kept in the curve's key blocks -------------------------------------

// One step of work on a spline curve: a key made by the curve (set), a key
// of its own allocation handed in (insert), a removal by index (removeAt)
// or by pointer (remove, of the key made by step `of`).
struct KeyStep {
    enum Op { kSet, kInsert, kRemoveAt, kRemove } op;
    float time;  // kSet, kInsert: the key's time; its value is time * 10
    int of;      // kRemoveAt: the index; kRemove: the step that made the key
    bool taken;  // kSet, kInsert: the key is refused (a key holds its time)
};

KeyStep set(float t, bool taken = false)
{
    return {KeyStep::kSet, t, 0, taken};
}

KeyStep insert(float t, bool taken = false)
{
    return {KeyStep::kInsert, t, 0, taken};
}

KeyStep removeAt(int index)
{
    return {KeyStep::kRemoveAt, 0, index, false};
}

KeyStep remove(int of)
{
    return {KeyStep::kRemove, 0, of, false};
}

TEST(FGFCurveKeyBlocks, KeysKeepTheirPlaceAndTheirAddress)
{
    struct Case {
        char const* name;
        std::vector<KeyStep> steps;
        std::vector<float> times; // afterwards
    };
    std::vector<KeyStep> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(set(float((i * 7) % 40)));
    Case const cases[] = {
        {"in time order", {set(0), set(1), set(2)}, {0, 1, 2}},
        {"out of order", {set(5), set(1), set(3), set(2)},
         {1, 2, 3, 5}},
        {"a taken time", {set(1), set(1, true), set(2)}, {1, 2}},
        {"a taken time among handed-in keys",
         {insert(1), set(1, true), set(0), insert(0, true)},
         {0, 1}},
        {"the middle key removed, then one set",
         {set(0), set(1), set(2), removeAt(1), set(1.5f)},
         {0, 1.5f, 2}},
        {"the last key made removed, then one set",
         {set(0), set(2), remove(1), set(1)}, {0, 1}},
        {"made and handed-in keys removed",
         {insert(3), set(1), insert(2), remove(0),
          remove(1), set(4)},
         {2, 4}},
        {"many keys over several blocks", many, {}},
    };
    for (Case const& c : cases) {
        FGFCurveKB curve;
        std::vector<FGFCKey*> made; // per step, the key it made (null for none)
        for (KeyStep const& step : c.steps) {
            FGFCKey* key = nullptr;
            switch (step.op) {
            case KeyStep::kSet:
                key = curve.setKeyAt(step.time, step.time * 10);
                EXPECT_EQ(key == nullptr, step.taken) << c.name << " at " << step.time;
                break;
            case KeyStep::kInsert: {
                FGFCKeyKB* own = new FGFCKeyKB(step.time, step.time * 10);
                if (curve.insertKey(own))
                    key = own;
                else
                    delete own; // a refused key stays the caller's
                EXPECT_EQ(key == nullptr, step.taken) << c.name << " at " << step.time;
                break;
            }
            case KeyStep::kRemoveAt:
                EXPECT_TRUE(curve.removeKeyAt(step.of)) << c.name;
                break;
            case KeyStep::kRemove:
                EXPECT_TRUE(curve.removeKey(made[size_t(step.of)])) << c.name;
                made[size_t(step.of)] = nullptr;
                break;
            }
            made.push_back(key);
        }
        std::vector<float> expected = c.times;
        if (expected.empty()) {
            for (int i = 0; i < 40; ++i)
                expected.push_back(float(i));
        }
        EXPECT_EQ(times(curve), expected) << c.name;
        // Every key the steps made and the curve still holds is where it
        // was made, with its own time and value.
        int held = 0;
        for (FGFCKey* key : made) {
            if (!key || curve.findKeyNear(key->time, 0.0f) != key)
                continue;
            ++held;
            float v;
            EXPECT_TRUE(fgKeyRealValue(key, &v));
            EXPECT_EQ(v, key->time * 10) << c.name;
        }
        EXPECT_EQ(held, curve.keys.count) << c.name;
        EXPECT_TRUE(curve.removeKeyAt(0)) << c.name;
        EXPECT_EQ(curve.keys.count, int(expected.size()) - 1) << c.name;
    }
}

TEST(FGFCurveKeyBlocks, ReservedRoomTakesTheKeysWithoutAllocating)
{
    FGFCurveKB kb;
    FGFCurveStep step;
    FGFCurveInteger ints;
    ASSERT_TRUE(kb.reserveKeys(3));
    ASSERT_TRUE(step.reserveKeys(3));
    ASSERT_TRUE(ints.reserveKeys(3));
    ZBAllocFailure noMemory;
    // A key refused at a taken time gives its room back.
    EXPECT_NE(kb.setKeyAt(0, 1), nullptr);
    EXPECT_EQ(kb.setKeyAt(0, 2), nullptr);
    EXPECT_NE(kb.setKeyAt(1, 3), nullptr);
    EXPECT_NE(kb.setKeyAt(2, 4), nullptr);
    EXPECT_EQ(kb.setKeyAt(3, 5), nullptr); // beyond the room
    EXPECT_EQ(times(kb), (std::vector<float>{0, 1, 2}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(step.setKeyAt(float(i), 1), nullptr);
        EXPECT_NE(ints.setKeyAt(float(i), i), nullptr);
    }
    EXPECT_EQ(ints.get(1.5f), 1);
    EXPECT_EQ(ZBAllocFailure::failures(), 1);
}

// Room reserved while the curve has a block adds a block linked to the
// older one: keys in every block are found, removed and released, and a
// curve emptied starts over with a single block.
TEST(FGFCurveKeyBlocks, ReservedBlocksAfterTheFirstKeepTheOlderOnes)
{
    for (bool integer : {false, true}) {
        std::unique_ptr<FGFCurveKB> kb(new FGFCurveKB());
        std::unique_ptr<FGFCurveInteger> ints(new FGFCurveInteger());
        FGFCurve* curve = integer ? static_cast<FGFCurve*>(ints.get()) : kb.get();
        auto set = [&](float t) {
            return integer ? ints->setKeyAt(t, int32_t(t)) : kb->setKeyAt(t, t);
        };
        ASSERT_TRUE(curve->reserveKeys(2));
        FGFCKey* first = set(0);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(set(1), nullptr);
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(curve->reserveKeys(2));
            ZBAllocFailure noMemory; // the reserved room takes them
            ASSERT_NE(set(float(2 + 2 * round)), nullptr);
            ASSERT_NE(set(float(3 + 2 * round)), nullptr);
        }
        EXPECT_EQ(times(*curve), (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7}));
        std::unique_ptr<FGFCurve> copy(curve->clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(times(*copy), times(*curve));
        // The first key lies in the oldest block, found through the newer
        // ones; the last made gives its room back to the newest.
        EXPECT_TRUE(curve->removeKey(first));
        EXPECT_TRUE(curve->removeKey(curve->findKeyNear(7, 0)));
        EXPECT_NE(set(7.5f), nullptr);
        EXPECT_EQ(times(*curve), (std::vector<float>{1, 2, 3, 4, 5, 6, 7.5f}));
        curve->removeAllKeys();
        ASSERT_TRUE(curve->reserveKeys(1));
        ZBAllocFailure noMemory;
        EXPECT_NE(set(9), nullptr);
        EXPECT_EQ(times(*curve), (std::vector<float>{9}));
    }
}

TEST(FGFCurveKeyBlocks, ClonesCopyEveryKindOfKey)
{
    FGFCurveKB source;
    keysOf(source, {{0, 1}, {2, 3}});
    static_cast<FGFCKeyKB*>(source.keys.data[1])->tension = 0.5f;
    ASSERT_TRUE(source.insertKey(new FGFCKeyKB(1, 2)));
    ASSERT_TRUE(source.insertKey(new FGFCKeyReal(3, 4))); // of another kind
    source.setLoop(true, 1);
    std::unique_ptr<FGFCurveKB> copy(source.clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(times(*copy), times(source));
    for (int i = 0; i < source.keys.count; ++i) {
        FGFCKey const* a = source.keys.data[i];
        FGFCKey const* b = copy->keys.data[i];
        EXPECT_NE(a, b);
        EXPECT_EQ(a->type, b->type) << i;
        EXPECT_TRUE(a->isEqualValue(*b)) << i;
        if (a->type == FGFCKey::kKB) {
            EXPECT_EQ(static_cast<FGFCKeyKB const*>(a)->tension, static_cast<FGFCKeyKB const*>(b)->tension) << i;
        }
    }
    EXPECT_TRUE(copy->loop);
    // The copy is independent: its keys change alone and outlive the source.
    float before = source.getValueAt(0.5f);
    static_cast<FGFCKeyKB*>(copy->keys.data[0])->value = 9;
    copy->dirty = true;
    EXPECT_EQ(source.getValueAt(0.5f), before);
    copy->removeKeyAt(1);
    source.removeAllKeys();
    EXPECT_EQ(times(*copy), (std::vector<float>{0, 2, 3}));
    EXPECT_EQ(copy->getValueAt(0.0f), 9.0f);

    FGFCurveInteger ints;
    ASSERT_NE(ints.setKeyAt(0, 1), nullptr);
    ASSERT_TRUE(ints.insertKey(new FGFCKeyInteger(1, 0)));
    std::unique_ptr<FGFCurveInteger> intCopy(ints.clone());
    ASSERT_NE(intCopy, nullptr);
    EXPECT_EQ(times(*intCopy), (std::vector<float>{0, 1}));
    EXPECT_EQ(intCopy->get(0.5f), 1);
    EXPECT_EQ(intCopy->get(1.0f), 0);
}

// Keys set, refused, removed and copied with each allocation refused in
// turn: every round leaves curves whose keys are the ones that were taken,
// in time order (the sanitizers see every key released once).
TEST(FGFCurveKeyBlocks, RefusedAllocationsLeaveConsistentCurves)
{
    ZBRefuseOneAlloc refusing;
    zbRefuseEachAllocation(1000, [](long refused) {
        std::unique_ptr<FGFCurveKB> curve(new FGFCurveKB());
        std::unique_ptr<FGFCurveInteger> ints(new FGFCurveInteger());
        std::unique_ptr<FGFCurveReal> copy;
        std::vector<float> taken;
        ZBRefuseOneAlloc::restart(refused);
        curve->reserveKeys(4);
        for (float t : {3.0f, 1.0f, 1.0f, 2.0f, 0.0f, 5.0f, 4.0f, 6.0f, 7.0f, 8.0f}) {
            bool known = std::find(taken.begin(), taken.end(), t) != taken.end();
            FGFCKey* key = curve->setKeyAt(t, t);
            if (key) {
                EXPECT_FALSE(known) << t;
                taken.push_back(t);
            }
            ints->setKeyAt(t, 1);
        }
        curve->removeKey(curve->findKeyNear(1.0f, 0.0f));
        taken.erase(std::remove(taken.begin(), taken.end(), 1.0f), taken.end());
        curve->setKeyAt(1.5f, 1.5f) ? taken.push_back(1.5f) : void();
        copy.reset(curve->clone());
        long calls = ZBRefuseOneAlloc::calls();
        ZBRefuseOneAlloc::restart(0);
        std::sort(taken.begin(), taken.end());
        EXPECT_EQ(times(*curve), taken) << refused;
        for (int i = 0; i < curve->keys.count; ++i) {
            float v;
            fgKeyRealValue(curve->keys.data[i], &v);
            EXPECT_EQ(v, curve->keys.data[i]->time) << refused;
        }
        if (copy) {
            EXPECT_EQ(times(*copy), taken) << refused;
        }
        std::vector<float> intTimes = times(*ints);
        EXPECT_TRUE(std::is_sorted(intTimes.begin(), intTimes.end())) << refused;
        return calls;
    });
}

} // namespace
