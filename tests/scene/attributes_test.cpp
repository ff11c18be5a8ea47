/*
 * Checks attributes that hold a current value and, once keyed, a curve over time. A test assigns
 * value, calls setKey to record it at a time, and later calls _setTime to bring the curve's value
 * at some time back into value; without a curve the attribute is constant. Real, boolean and
 * two-component attributes are covered, including what is left after a refused key or a failed
 * allocation. The last group lets several real attributes hold one counted curve and checks that a
 * writer gets a curve of its own first, so that the other holders see no change.
 */
#include "scene/attributes.h"

#include "support/alloc_failure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(FGAReal, KeysAndTime)
{
    FGAReal a(0.5f);
    EXPECT_FALSE(a.isAnimated());
    // _setTime returns whether value changed, so a constant attribute gives false.
    EXPECT_FALSE(a._setTime(1));
    EXPECT_TRUE(a.setKey(1));
    a.value = 1;
    EXPECT_TRUE(a.setKey(2));
    EXPECT_TRUE(a.isAnimated());
    EXPECT_FALSE(a.isConstant());
    // Halfway between 0.5 at time 1 and 1 at time 2 lies 0.75. The same time again changes nothing
    // and returns false, and a time before the first key gives that key's value.
    EXPECT_TRUE(a._setTime(1.5f));
    EXPECT_NEAR(a.value, 0.75f, 1e-5);
    EXPECT_FALSE(a._setTime(1.5f));
    EXPECT_TRUE(a._setTime(0));
    EXPECT_EQ(a.value, 0.5f);

    // Dropping the curve keeps the value last evaluated, here the 0.5 from time 0.
    a.setConstant();
    EXPECT_FALSE(a.isAnimated());
    EXPECT_EQ(a.value, 0.5f);
}

TEST(FGAReal, SecondKeyAtTheSameTimeFails)
{
    FGAReal a(2);
    EXPECT_TRUE(a.setKey(1));
    a.value = 3;
    // A taken time is refused and the first key stays as it was, so the curve still gives 2 and
    // not the 3 now in value.
    EXPECT_FALSE(a.setKey(1));
    ASSERT_NE(a.curve, nullptr);
    EXPECT_EQ(a.curve->keys.count, 1);
    EXPECT_EQ(a.curve->getValueAt(1), 2.0f);
}

TEST(FGAReal, FailedFirstKeyLeavesItConstant)
{
    FGAReal a(2);
    // The curve is made for the first key, so it has to go again when that key is refused, here
    // for a time that is not a number. A curve without keys left behind would make the attribute
    // count as animated.
    EXPECT_FALSE(a.setKey(std::nanf("")));
    EXPECT_EQ(a.curve, nullptr);
    {
        ZBAllocFailure noMemory;
        EXPECT_FALSE(a.setKey(1));
    }
    EXPECT_EQ(a.curve, nullptr);
    EXPECT_EQ(a.value, 2.0f);
}

TEST(FGAReal, StepFlagMakesAStepCurve)
{
    FGAReal a(1);
    // The flag is read when the first key creates the curve, so it has to be set before setKey. A
    // step curve holds each key's value until the next key: at 0.9 it still gives the 1 from time
    // 0.
    a.step = true;
    a.setKey(0);
    a.value = 2;
    a.setKey(1);
    ASSERT_NE(a.curve, nullptr);
    EXPECT_FALSE(a.curve->tessellated);
    a._setTime(0.9f);
    EXPECT_EQ(a.value, 1.0f);
    FGFCKey* key = a.setKeyAt(2);
    ASSERT_NE(key, nullptr);
    // Keys of a step curve are plain real keys. Casting one to FGFCKeyKB would be wrong, so code
    // that edits keys has to look at the type first.
    EXPECT_EQ(key->type, FGFCKey::kReal);
}

TEST(FGAReal, Simplify)
{
    FGAReal same(3);
    EXPECT_TRUE(same.simplify());
    same.setKey(0);
    same.setKey(1);
    EXPECT_TRUE(same.isAnimated());
    EXPECT_TRUE(same.isConstant());
    // value is changed on purpose: simplify has to take the result from the curve, which gives 3,
    // and not keep the 0 found here.
    same.value = 0;
    EXPECT_TRUE(same.simplify());
    EXPECT_EQ(same.curve, nullptr);
    EXPECT_EQ(same.value, 3.0f);

    FGAReal differ(3);
    differ.setKey(0);
    differ.value = 4;
    differ.setKey(1);
    // With differing keys simplify returns false and leaves both the curve and the current value
    // alone.
    EXPECT_FALSE(differ.simplify());
    EXPECT_NE(differ.curve, nullptr);
    EXPECT_EQ(differ.value, 4.0f);
}

TEST(FGAReal, CloneAndAssignmentCopyTheCurve)
{
    FGAReal a(0);
    a.step = true;
    a.setKey(0);
    a.value = 10;
    a.setKey(1);
    FGAReal* copy = a.clone();
    ASSERT_NE(copy, nullptr);
    // The step flag is not copied, yet the copied curve is still a step curve, as its class comes
    // with it.
    EXPECT_FALSE(copy->step);
    ASSERT_NE(copy->curve, nullptr);
    EXPECT_NE(copy->curve, a.curve);
    copy->value = 99;
    // This key goes into the copy's curve alone. At 0.5 the source still holds the 0 from its key
    // at time 0, while the copy gives 99.
    copy->setKey(0.5f);
    EXPECT_EQ(a.curve->getValueAt(0.5f), 0.0f);
    EXPECT_EQ(copy->curve->getValueAt(0.5f), 99.0f);

    FGAReal b(5);
    b = a;
    EXPECT_EQ(b.value, 10.0f);
    ASSERT_NE(b.curve, nullptr);
    EXPECT_NE(b.curve, a.curve);
    EXPECT_FALSE(b.step);
    FGAReal& same = b; // assigned through another name, as code meets it
    // Self-assignment must not release the curve before copying it; both keys have to be there
    // afterwards.
    b = same;
    ASSERT_NE(b.curve, nullptr);
    EXPECT_EQ(b.curve->keys.count, 2);

    FGAReal c(1);
    c.setKey(0);
    FGAReal constant(7);
    // Copying a constant onto a keyed attribute removes the target's curve, or the old keys would
    // override the new value at the next _setTime.
    constant.copyTo(c);
    EXPECT_EQ(c.curve, nullptr);
    EXPECT_EQ(c.value, 7.0f);
    delete copy;
}

TEST(FGAReal, SetPulse)
{
    FGAReal a;
    // The arguments are the resting value, the pulse value and three times. The keys are 1 at time
    // 0, 5 at time 1 and 1 at time 2, and value is left at the resting 1.
    EXPECT_TRUE(a.setPulse(1, 5, 0, 1, 2));
    ASSERT_NE(a.curve, nullptr);
    EXPECT_EQ(a.curve->keys.count, 3);
    EXPECT_EQ(a.value, 1.0f);
    EXPECT_EQ(a.curve->getValueAt(1), 5.0f);
    EXPECT_EQ(a.curve->getValueAt(2), 1.0f);

    EXPECT_TRUE(a.setPulse(1, 5, 1, 1, 2)); // no key before t1
    EXPECT_EQ(a.curve->keys.count, 2);
    // The pulse would start and end at time 2, so it has no length: the earlier curve is dropped
    // and the resting value stays as a constant.
    EXPECT_TRUE(a.setPulse(1, 5, 0, 2, 2));
    EXPECT_EQ(a.curve, nullptr);
    EXPECT_EQ(a.value, 1.0f);
}

TEST(FGAReal, SetFromBool)
{
    FGABool visible(true);
    FGAReal a;
    // The first number stands for false and the second for true. A constant source gives a
    // constant result; a keyed one gives a key for each of its keys, at the same times.
    EXPECT_TRUE(a.setFromBool(0, 1, visible));
    EXPECT_FALSE(a.isAnimated());
    EXPECT_EQ(a.value, 1.0f);

    visible.value = false;
    visible.setKey(0);
    visible.value = true;
    visible.setKey(2);
    EXPECT_TRUE(a.setFromBool(0.25f, 0.75f, visible));
    ASSERT_NE(a.curve, nullptr);
    ASSERT_EQ(a.curve->keys.count, 2);
    EXPECT_EQ(a.curve->getValueAt(0), 0.25f);
    EXPECT_EQ(a.curve->getValueAt(2), 0.75f);
}

TEST(FGABool, KeysAndTime)
{
    FGABool v(false);
    EXPECT_TRUE(v.setKey(-1));
    v.value = true;
    EXPECT_TRUE(v.setKey(2));
    // value is still true from the last key, so reading the false at time 0 counts as a change. At
    // time 3 the last key's true still holds, and the call returns false.
    EXPECT_TRUE(v._setTime(0));
    EXPECT_FALSE(v.value);
    EXPECT_TRUE(v._setTime(2));
    EXPECT_TRUE(v.value);
    EXPECT_FALSE(v._setTime(3));
    // The new key takes the current value, true, stored as the integer 1. A second key at the same
    // time is refused with null.
    FGFCKey* key = v.setKeyAt(5);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(static_cast<FGFCKeyInteger*>(key)->value, 1);
    EXPECT_EQ(v.setKeyAt(5), nullptr);

    // A curve without keys reads as false.
    FGABool bare(true);
    bare.curve = new FGFCurveInteger();
    EXPECT_TRUE(bare._setTime(0));
    EXPECT_FALSE(bare.value);
}

TEST(FGABool, RejectedFirstKeyLeavesNoCurve)
{
    FGABool v(true);
    EXPECT_FALSE(v.setKey(std::nanf("")));
    EXPECT_FALSE(v.isAnimated());
    EXPECT_EQ(v.curve, nullptr);
}

TEST(FGABool, SimplifyAndPulse)
{
    FGABool v(true);
    v.setKey(0);
    v.setKey(1);
    EXPECT_TRUE(v.isAnimated());
    EXPECT_TRUE(v.isConstant());
    // As with real attributes, the result of simplify must come from the curve and not from this
    // value.
    v.value = false;
    EXPECT_TRUE(v.simplify());
    EXPECT_TRUE(v.value);
    EXPECT_FALSE(v.isAnimated());

    // Outside the pulse the value is the opposite of the one given. The keys are 0 at time 0, 1 at
    // time 1 and 0 at time 2, so 0.5 reads 0, 1.5 reads 1, and the pulse is over at exactly 2.
    EXPECT_TRUE(v.setPulse(true, 0, 1, 2));
    EXPECT_FALSE(v.value);
    ASSERT_NE(v.curve, nullptr);
    EXPECT_EQ(v.curve->keys.count, 3);
    EXPECT_EQ(v.curve->get(0.5f), 0);
    EXPECT_EQ(v.curve->get(1.5f), 1);
    EXPECT_EQ(v.curve->get(2), 0);
    EXPECT_FALSE(v.simplify());

    FGABool* copy = v.clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->curve, v.curve);
    EXPECT_EQ(copy->curve->keys.count, 3);
    delete copy;

    // The end lies before the start, so there is no pulse, and what remains is a constant with the
    // opposite value, false.
    EXPECT_TRUE(v.setPulse(true, 0, 2, 1));
    EXPECT_FALSE(v.isAnimated());
    EXPECT_FALSE(v.value);
}

TEST(FGAVector2, KeysEveryComponent)
{
    FGAVector2 p(1, 2);
    EXPECT_TRUE(p.setKey(0));
    // Each component has a curve of its own, and curveCount says how many of them exist.
    EXPECT_EQ(p.curveCount, 2);
    ASSERT_NE(p.lastKey(0), nullptr);
    ASSERT_NE(p.lastKey(1), nullptr);
    EXPECT_EQ(p.lastKey(0)->time, 0.0f);
    p.value = ZBVector2T<float>(3, 6);
    EXPECT_TRUE(p.setKey(1));
    EXPECT_TRUE(p._setTime(0.5f));
    EXPECT_NEAR(p.value.x, 2.0f, 1e-5);
    EXPECT_NEAR(p.value.y, 4.0f, 1e-5);
    EXPECT_FALSE(p._setTime(0.5f));
    EXPECT_FALSE(p.isConstant());

    FGAVector2* copy = p.clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->curveCount, 2);
    EXPECT_NE(copy->curves[0], p.curves[0]);
    delete copy;

    p.setConstant();
    EXPECT_EQ(p.curveCount, 0);
    EXPECT_FALSE(p.isAnimated());
    EXPECT_TRUE(p.isConstant());
}

TEST(FGAVector2, OneAnimatedComponent)
{
    FGAVector2 p(1, 2);
    p.curves[1] = new FGFCurveKB();
    p.curves[1]->setKeyAt(0, 0);
    p.curves[1]->setKeyAt(1, 10);
    // The curve was put in by hand, so the count has to be set by hand too. It is the number of
    // curves, not a bound for their indices: here it is 1 while the curve sits at index 1.
    p.curveCount = 1;
    EXPECT_TRUE(p._setTime(0.5f));
    // A component without a curve keeps its value while the other one is evaluated.
    EXPECT_EQ(p.value.x, 1.0f);
    EXPECT_NEAR(p.value.y, 5.0f, 1e-5);
}

TEST(FGAVector2, FailingComponentUndoesTheOthers)
{
    // Only y has a key at 1: x gets one, y refuses, x's is removed again and
    // its new curve goes with it.
    FGAVector2 p(1, 2);
    p.curves[1] = new FGFCurveKB();
    p.curves[1]->setKeyAt(1, 7);
    p.curveCount = 1;
    EXPECT_FALSE(p.setKey(1));
    EXPECT_EQ(p.curves[0], nullptr);
    EXPECT_EQ(p.curveCount, 1);
    EXPECT_EQ(p.curves[1]->keys.count, 1);
    EXPECT_EQ(p.lastKey(0), nullptr);

    // With an x curve of its own, x keeps its earlier key and its curve.
    p.curves[0] = new FGFCurveKB();
    p.curves[0]->setKeyAt(0, 1);
    p.curveCount = 2;
    // x accepts a key at 1 before y refuses, so that key is taken back; the key at 0 was there
    // before and must survive.
    EXPECT_FALSE(p.setKey(1));
    ASSERT_NE(p.curves[0], nullptr);
    EXPECT_EQ(p.curves[0]->keys.count, 1);
    EXPECT_EQ(p.curveCount, 2);
}

TEST(FGAVector2, NoMemory)
{
    // Each round lets a different number of allocations through, so the failure falls on a
    // different step of keying two components. When setKey fails, no curve may be left, and
    // curveCount has to match the curves that exist in either case.
    for (int allowed = 0; allowed < 4; ++allowed) {
        FGAVector2 p(1, 2);
        bool ok;
        {
            ZBAllocFailure limited(allowed);
            ok = p.setKey(0);
        }
        int curves = (p.curves[0] != nullptr) + (p.curves[1] != nullptr);
        EXPECT_EQ(p.curveCount, curves) << allowed;
        if (!ok) {
            EXPECT_EQ(curves, 0) << allowed;
        }
    }
}


// --- Shared curves -------------------------------------------------------------

// Everything of a real attribute that evaluation and the exporters read: the
// value, the curve's class, settings and every key bit for bit, and the
// curve's values at a few times.
std::string describe(FGAReal const& a)
{
    std::string s = "value=" + std::to_string(a.value);
    if (!a.curve)
        return s + " constant";
    FGFCurveReal* c = a.curve;
    s += " class=" + std::to_string(c->classCode()) + " loop=" + std::to_string(c->loop) + "@" +
         std::to_string(c->loopStart) + " samples=" + std::to_string(c->maxSamples);
    for (int i = 0; i < c->keys.count; ++i) {
        FGFCKey const* k = c->keys.data[i];
        s += " [" + std::to_string(k->time) + " t" + std::to_string(k->type);
        // The type has to be checked before the cast, as spline keys have tension, continuity and
        // bias and step keys just a value.
        if (k->type == FGFCKey::kKB) {
            FGFCKeyKB const* kb = static_cast<FGFCKeyKB const*>(k);
            s += " " + std::to_string(kb->value) + " " + std::to_string(kb->tension) + " " +
                 std::to_string(kb->continuity) + " " + std::to_string(kb->bias);
        } else if (k->type == FGFCKey::kReal) {
            s += " " + std::to_string(static_cast<FGFCKeyReal const*>(k)->value);
        }
        s += "]";
    }
    // The times fall before the first key, on and between keys of the ramp, and past its end at 2,
    // so that a change in looping shows up as well.
    for (float t : {-1.0f, 0.0f, 0.3f, 0.55f, 1.0f, 1.7f, 2.5f, 9.0f})
        s += " " + std::to_string(c->getValueAt(t));
    return s;
}

// The ramp both attributes of a sharing pair get: five keys with the end
// tangents flattened, as the node animation keys them.
void keyRamp(FGAReal& a)
{
    // The keys lie at 0, 0.5, 1, 1.5 and 2; the writers below choose their times to fall between,
    // on or after these.
    float const values[] = {0.0f, 0.1f, 0.4f, 0.8f, 1.0f};
    for (int i = 0; i < 5; ++i) {
        a.value = values[i];
        FGFCKey* key = a.setKeyAt(0.5f * float(i), i == 0 ? 5 : 0);
        // A failed assertion leaves just this helper, not the test that called it. It also needs a
        // function returning void, which is why the attribute is passed in.
        ASSERT_NE(key, nullptr);
        // A tension of 1 makes the tangent at a Kochanek-Bartels key zero, so the ramp starts and
        // ends flat.
        if (i == 0 || i == 4)
            static_cast<FGFCKeyKB*>(key)->tension = 1.0f;
    }
}

// The writers of a real attribute's curve, each applied to one attribute of
// a sharing pair and to an attribute that holds the same curve alone.
struct Writer {
    char const* name;
    void (*write)(FGAReal& a);
};

Writer const kWriters[] = {
    {"setKey between", [](FGAReal& a) { a.value = 7.0f; EXPECT_TRUE(a.setKey(0.75f)); }},
    {"setKey after", [](FGAReal& a) { a.value = 3.0f; EXPECT_TRUE(a.setKey(4.0f)); }},
    {"setKeyAt and tension", [](FGAReal& a) {
         a.value = -2.0f;
         FGFCKey* key = a.setKeyAt(1.25f, 2);
         ASSERT_NE(key, nullptr);
         static_cast<FGFCKeyKB*>(key)->bias = 0.5f;
         // The key was edited directly, past the curve's own methods, so the curve has to be
         // marked as changed. The edit is limited to this attribute because setKeyAt has already
         // given it a curve of its own.
         a.curve->dirty = true;
     }},
    {"setKey at a taken time", [](FGAReal& a) { a.value = 9.0f; EXPECT_FALSE(a.setKey(1.0f)); }},
    {"setConstant", [](FGAReal& a) { a.setConstant(); }},
    {"simplify", [](FGAReal& a) { EXPECT_FALSE(a.simplify()); }},
    {"setPulse", [](FGAReal& a) { EXPECT_TRUE(a.setPulse(0.0f, 1.0f, 0.1f, 0.2f, 0.3f)); }},
    {"setFromBool", [](FGAReal& a) {
         FGABool source(false);
         source.setKey(0.0f);
         source.value = true;
         source.setKey(1.0f);
         EXPECT_TRUE(a.setFromBool(0.5f, 2.0f, source));
     }},
    {"assignment", [](FGAReal& a) {
         // This source is gone when the lambda returns, so the target needs a curve that outlives
         // it.
         FGAReal other(4.0f);
         other.setKey(3.0f);
         a = other;
     }},
    {"copyTo", [](FGAReal& a) {
         FGAReal other(6.0f);
         other.copyTo(a);
     }},
    {"ownCurve then keys and loop", [](FGAReal& a) {
         // Direct edits of keys or of the loop must come after ownCurve; without it they would
         // reach the other holder through the shared curve.
         ASSERT_TRUE(a.ownCurve());
         static_cast<FGFCKeyKB*>(a.curve->keys.data[2])->continuity = -0.5f;
         a.curve->removeKeyAt(3);
         a.curve->setLoop(true, 0.5f);
         a.curve->dirty = true;
     }},
    {"_setTime (a reading)", [](FGAReal& a) { a._setTime(0.6f); }},
};

TEST(FGARealShared, AWriterChangesOnlyTheAttributeItWrites)
{
    for (Writer const& w : kWriters) {
        // Both roles are tried: the attribute that offered its curve and the one that took it
        // over.
        for (int written = 0; written < 2; ++written) {
            FGAReal pair[2];
            keyRamp(pair[0]);
            keyRamp(pair[1]);
            ASSERT_TRUE(pair[1].shareCurveOf(pair[0])) << w.name;
            ASSERT_EQ(pair[0].curve, pair[1].curve) << w.name;
            EXPECT_TRUE(pair[0].sharesCurve());
            EXPECT_TRUE(pair[1].sharesCurve());
            // The same write on an attribute that never shared gives the expected result, so
            // sharing must make no difference to what the writer ends up with.
            FGAReal alone;
            keyRamp(alone);
            std::string before = describe(alone);
            ASSERT_EQ(before, describe(pair[0]));

            w.write(pair[written]);
            w.write(alone);
            FGAReal& other = pair[1 - written];
            EXPECT_EQ(describe(other), before) << w.name << " written " << written;
            EXPECT_EQ(describe(pair[written]), describe(alone)) << w.name << " written " << written;
            // Some entries, such as _setTime, need not separate the pair, so the sharing state is
            // checked just when the curves differ. A writer that went constant has no curve at all
            // and must also report that it shares none.
            if (pair[0].curve != pair[1].curve) {
                EXPECT_FALSE(other.sharesCurve()) << w.name;
                EXPECT_FALSE(pair[written].sharesCurve()) << w.name;
            }
        }
    }
}

TEST(FGARealShared, EitherHolderMayGoFirst)
{
    for (int first = 0; first < 2; ++first) {
        FGAReal* pair[2] = {new FGAReal(), new FGAReal()};
        keyRamp(*pair[0]);
        keyRamp(*pair[1]);
        std::string before = describe(*pair[0]);
        ASSERT_TRUE(pair[1]->shareCurveOf(*pair[0]));
        // Deleting one holder must give up its share and leave the curve to the other, whichever
        // of the two first owned it.
        delete pair[first];
        FGAReal* left = pair[1 - first];
        ASSERT_NE(left->curve, nullptr);
        EXPECT_FALSE(left->sharesCurve());
        EXPECT_EQ(describe(*left), before);
        // The holder left owns the curve alone: it writes without a copy.
        FGFCurveReal* held = left->curve;
        left->value = 5.0f;
        EXPECT_TRUE(left->setKey(3.0f));
        EXPECT_EQ(left->curve, held);
        delete left;
    }

    // Three holders: the curve goes with the last.
    FGAReal a, b, c;
    keyRamp(a);
    keyRamp(b);
    keyRamp(c);
    ASSERT_TRUE(b.shareCurveOf(a));
    ASSERT_TRUE(c.shareCurveOf(b));
    // shares counts the holders beyond the first: three attributes on one curve give 2, and each
    // one that lets go lowers it by one. At 0 the last holder is the sole owner.
    EXPECT_EQ(a.curve->shares, 2);
    b.setConstant();
    EXPECT_EQ(a.curve->shares, 1);
    a.setConstant();
    EXPECT_FALSE(c.sharesCurve());
    EXPECT_EQ(c.curve->keys.count, 5);
}

TEST(FGARealShared, OnlyCurvesEqualInEveryRespectAreShared)
{
    struct Case {
        char const* name;
        // Each change makes b differ from the ramp in one respect. The zero with a minus sign
        // compares equal by ==, so the comparison of curves has to be stricter than that. The step
        // flag belongs to the attribute and not to the curve, yet it prevents sharing too.
        void (*change)(FGAReal& a);
    } const cases[] = {
        {"a value", [](FGAReal& a) { static_cast<FGFCKeyKB*>(a.curve->keys.data[1])->value = 0.2f; }},
        {"a time", [](FGAReal& a) { a.curve->keys.data[2]->time = 1.01f; }},
        {"tension", [](FGAReal& a) { static_cast<FGFCKeyKB*>(a.curve->keys.data[4])->tension = 0.0f; }},
        {"continuity", [](FGAReal& a) { static_cast<FGFCKeyKB*>(a.curve->keys.data[1])->continuity = 0.1f; }},
        {"bias", [](FGAReal& a) { static_cast<FGFCKeyKB*>(a.curve->keys.data[3])->bias = 0.1f; }},
        {"zero's sign", [](FGAReal& a) { static_cast<FGFCKeyKB*>(a.curve->keys.data[0])->value = -0.0f; }},
        {"a key more", [](FGAReal& a) { a.value = 1.0f; a.setKey(5.0f); }},
        {"loop", [](FGAReal& a) { a.curve->setLoop(true, 0.0f); }},
        {"loop start", [](FGAReal& a) { a.curve->loopStart = 1.0f; }},
        {"samples", [](FGAReal& a) { a.curve->maxSamples = 10; }},
        {"sample interval", [](FGAReal& a) { a.curve->sampleInterval = 0.05f; }},
        {"step flag", [](FGAReal& a) { a.step = true; }},
    };
    for (Case const& c : cases) {
        FGAReal a, b;
        keyRamp(a);
        keyRamp(b);
        c.change(b);
        std::string before = describe(b);
        // Refusal has to work in both directions and must leave b as it was.
        EXPECT_FALSE(b.shareCurveOf(a)) << c.name;
        EXPECT_FALSE(a.shareCurveOf(b)) << c.name;
        EXPECT_NE(a.curve, b.curve) << c.name;
        EXPECT_FALSE(a.sharesCurve()) << c.name;
        EXPECT_EQ(describe(b), before) << c.name;
    }

    // A step curve and a spline of the same keys differ by class.
    FGAReal spline, stepped;
    stepped.step = true;
    for (FGAReal* a : {&spline, &stepped}) {
        a->value = 1.0f;
        a->setKey(0.0f);
        a->value = 2.0f;
        a->setKey(1.0f);
    }
    // The flags are made equal again, so that the class of the curves is the one difference left.
    stepped.step = false;
    EXPECT_FALSE(stepped.shareCurveOf(spline));

    // Without a curve on either side nothing is shared.
    FGAReal constant, keyed;
    keyRamp(keyed);
    EXPECT_FALSE(constant.shareCurveOf(keyed));
    EXPECT_FALSE(keyed.shareCurveOf(constant));
    EXPECT_EQ(constant.curve, nullptr);
}

TEST(FGARealShared, SimplifyingAConstantSharedCurve)
{
    FGAReal a, b;
    for (FGAReal* x : {&a, &b}) {
        x->value = 2.0f;
        x->setKey(0.0f);
        x->setKey(1.0f);
        x->value = 0.0f;
    }
    ASSERT_TRUE(b.shareCurveOf(a));
    // b has to take its value from the curve and then just give up its share; deleting the curve
    // would leave a with a dangling pointer.
    EXPECT_TRUE(b.simplify());
    EXPECT_EQ(b.curve, nullptr);
    EXPECT_EQ(b.value, 2.0f);
    ASSERT_NE(a.curve, nullptr);
    EXPECT_FALSE(a.sharesCurve());
    EXPECT_EQ(a.curve->keys.count, 2);
    EXPECT_TRUE(a.simplify());
    EXPECT_EQ(a.value, 2.0f);
}

TEST(FGARealShared, AWriterWithoutMemoryLeavesBothAsTheyWere)
{
    FGAReal a, b;
    keyRamp(a);
    keyRamp(b);
    ASSERT_TRUE(b.shareCurveOf(a));
    std::string before = describe(a);
    {
        ZBAllocFailure noMemory;
        b.value = 3.0f;
        // Writing to a shared curve starts with a copy of it. When the copy can't be made, setKey
        // has to stop before it touches the curve that a still reads.
        EXPECT_FALSE(b.setKey(0.75f));
        EXPECT_FALSE(b.ownCurve());
    }
    // b still holds a's curve, as it was.
    EXPECT_EQ(a.curve, b.curve);
    EXPECT_TRUE(b.sharesCurve());
    EXPECT_EQ(describe(a), before);
    // The clone and the key each find memory in turn.
    for (int allowed = 1; allowed < 4; ++allowed) {
        FGAReal c, d;
        keyRamp(c);
        keyRamp(d);
        ASSERT_TRUE(d.shareCurveOf(c));
        bool ok;
        {
            ZBAllocFailure limited(allowed);
            d.value = 3.0f;
            ok = d.setKey(0.75f);
        }
        EXPECT_EQ(describe(c), before) << allowed;
        ASSERT_NE(d.curve, nullptr);
        EXPECT_EQ(d.curve->keys.count, ok ? 6 : 5) << allowed;
    }
}

} // namespace
