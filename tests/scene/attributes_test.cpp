#include "scene/attributes.h"

#include "support/alloc_failure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FGAReal, KeysAndTime)
{
    FGAReal a(0.5f);
    EXPECT_FALSE(a.isAnimated());
    EXPECT_FALSE(a._setTime(1));
    EXPECT_TRUE(a.setKey(1));
    a.value = 1;
    EXPECT_TRUE(a.setKey(2));
    EXPECT_TRUE(a.isAnimated());
    EXPECT_FALSE(a.isConstant());
    EXPECT_TRUE(a._setTime(1.5f));
    EXPECT_NEAR(a.value, 0.75f, 1e-5);
    EXPECT_FALSE(a._setTime(1.5f));
    EXPECT_TRUE(a._setTime(0));
    EXPECT_EQ(a.value, 0.5f);

    a.setConstant();
    EXPECT_FALSE(a.isAnimated());
    EXPECT_EQ(a.value, 0.5f);
}

TEST(FGAReal, SecondKeyAtTheSameTimeFails)
{
    FGAReal a(2);
    EXPECT_TRUE(a.setKey(1));
    a.value = 3;
    EXPECT_FALSE(a.setKey(1));
    ASSERT_NE(a.curve, nullptr);
    EXPECT_EQ(a.curve->keys.count, 1);
    EXPECT_EQ(a.curve->getValueAt(1), 2.0f);
}

TEST(FGAReal, FailedFirstKeyLeavesItConstant)
{
    FGAReal a(2);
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
    same.value = 0;
    EXPECT_TRUE(same.simplify());
    EXPECT_EQ(same.curve, nullptr);
    EXPECT_EQ(same.value, 3.0f);

    FGAReal differ(3);
    differ.setKey(0);
    differ.value = 4;
    differ.setKey(1);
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
    EXPECT_FALSE(copy->step);
    ASSERT_NE(copy->curve, nullptr);
    EXPECT_NE(copy->curve, a.curve);
    copy->value = 99;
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
    b = same;
    ASSERT_NE(b.curve, nullptr);
    EXPECT_EQ(b.curve->keys.count, 2);

    FGAReal c(1);
    c.setKey(0);
    FGAReal constant(7);
    constant.copyTo(c);
    EXPECT_EQ(c.curve, nullptr);
    EXPECT_EQ(c.value, 7.0f);
    delete copy;
}

TEST(FGAReal, SetPulse)
{
    FGAReal a;
    EXPECT_TRUE(a.setPulse(1, 5, 0, 1, 2));
    ASSERT_NE(a.curve, nullptr);
    EXPECT_EQ(a.curve->keys.count, 3);
    EXPECT_EQ(a.value, 1.0f);
    EXPECT_EQ(a.curve->getValueAt(1), 5.0f);
    EXPECT_EQ(a.curve->getValueAt(2), 1.0f);

    EXPECT_TRUE(a.setPulse(1, 5, 1, 1, 2)); // no key before t1
    EXPECT_EQ(a.curve->keys.count, 2);
    EXPECT_TRUE(a.setPulse(1, 5, 0, 2, 2));
    EXPECT_EQ(a.curve, nullptr);
    EXPECT_EQ(a.value, 1.0f);
}

TEST(FGAReal, SetFromBool)
{
    FGABool visible(true);
    FGAReal a;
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
    EXPECT_TRUE(v._setTime(0));
    EXPECT_FALSE(v.value);
    EXPECT_TRUE(v._setTime(2));
    EXPECT_TRUE(v.value);
    EXPECT_FALSE(v._setTime(3));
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
    v.value = false;
    EXPECT_TRUE(v.simplify());
    EXPECT_TRUE(v.value);
    EXPECT_FALSE(v.isAnimated());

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

    EXPECT_TRUE(v.setPulse(true, 0, 2, 1));
    EXPECT_FALSE(v.isAnimated());
    EXPECT_FALSE(v.value);
}

TEST(FGAVector2, KeysEveryComponent)
{
    FGAVector2 p(1, 2);
    EXPECT_TRUE(p.setKey(0));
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
    p.curveCount = 1;
    EXPECT_TRUE(p._setTime(0.5f));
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
    EXPECT_FALSE(p.setKey(1));
    ASSERT_NE(p.curves[0], nullptr);
    EXPECT_EQ(p.curves[0]->keys.count, 1);
    EXPECT_EQ(p.curveCount, 2);
}

TEST(FGAVector2, NoMemory)
{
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

} // namespace
