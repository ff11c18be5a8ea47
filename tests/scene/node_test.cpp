/*
 * Tests a scene node's transform, alpha, child slots, content and per-pass flags. The matrix and
 * colour getters return whether there is anything to apply, so several tests preload the output
 * with an odd value and check that a false result left it alone. prepareForCompile() and
 * updateRenderFlags() work out the flags from the attribute values at the moment they are called,
 * so a test sets its attributes first and calls the pass afterwards. The ownership tests rely on a
 * node deleting the children still in its slots and holding one counted reference to its content.
 */
#include "scene/node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/zbx.h"
#include "support/alloc_failure.h"
#include "scene/button.h"
#include "scene/morph.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/text.h"

namespace {

// Rounds the mapped point to whole units, so float error, such as that of a quarter turn built
// from an approximate pi, does not upset the exact comparison with an integer point.
FGPoint apply(FGMatrix const& m, float x, float y)
{
    float ox, oy;
    m.map(x, y, &ox, &oy);
    return FGPoint(int32_t(lroundf(ox)), int32_t(lroundf(oy)));
}

// Keys a real attribute with the values at times 0, 1, 2, ...
void keyReal(FGAReal& attribute, std::vector<float> const& values)
{
    // setKey() records whatever the attribute's value is at that moment, so the value is assigned
    // before each key. After the loop the value is still the last one keyed. A failed ASSERT_TRUE
    // leaves just this helper, and the calling test runs on.
    for (size_t i = 0; i < values.size(); ++i) {
        attribute.value = values[i];
        ASSERT_TRUE(attribute.setKey(float(i)));
    }
}

void keyVector(FGAVector2& attribute, std::vector<ZBVector2T<float>> const& values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        attribute.value = values[i];
        ASSERT_TRUE(attribute.setKey(float(i)));
    }
}

TEST(Node, ANewNodeIsTheIdentity)
{
    FGNode node;
    EXPECT_EQ(node.tag, 0);
    EXPECT_EQ(node.subTag, -1);
    EXPECT_FALSE(node.hasMatrix);
    EXPECT_TRUE(node.matrix == FGMatrix::getIdent());
    EXPECT_EQ(node.scale.value, ZBVector2T<float>(1.0f, 1.0f));
    EXPECT_EQ(node.alpha.value, 1.0f);
    EXPECT_TRUE(node.visible.value);
    EXPECT_EQ(node.ratio.value, 0.0f);
    EXPECT_FALSE(node.isIdentity);
    EXPECT_FALSE(node.alphaFlag);
    EXPECT_FALSE(node.renderFlags.isIdentity);
    EXPECT_EQ(node.content, nullptr);
    EXPECT_EQ(node.parent, nullptr);
    EXPECT_EQ(node.indexInParent, -1);
    EXPECT_EQ(node.children.count, 0);
    EXPECT_EQ(node.children.data, nullptr);
    EXPECT_EQ(node.compNode, nullptr);

    // The nines are no result a default node could produce, so finding them again proves that a
    // false return wrote nothing. With no curves keyed, the time makes no difference, not even a
    // negative one.
    FGMatrix out(9, 9, 9, 9, 9, 9);
    const float times[] = {0.0f, 1.5f, -3.0f};
    for (float t : times) {
        EXPECT_FALSE(node.getMatrixAt(t, out));
        EXPECT_TRUE(out == FGMatrix(9, 9, 9, 9, 9, 9));
        FGCXForm cx;
        cx.addRed = 7;
        EXPECT_FALSE(node.getCXFormAt(t, cx));
        EXPECT_EQ(cx.addRed, 7);
    }
    EXPECT_FALSE(node.getMatrix(out));
    // The flags start out false, which here means not yet worked out rather than not the identity.
    // Until a pass has run, the getters have to look at the values themselves, and they reach the
    // same answer as after it.
    node.prepareForCompile();
    EXPECT_TRUE(node.isIdentity);
    EXPECT_TRUE(node.alphaFlag);
    EXPECT_TRUE(node.ratioIsZero);
    EXPECT_FALSE(node.getMatrixAt(0.0f, out));
}

// One node setup with points to push through its matrix. The expected points are whole numbers
// because apply() rounds.
struct TransformCase {
    char const* name;
    std::function<void(FGNode&)> setUp;
    std::vector<std::pair<FGPoint, FGPoint>> points; // in, expected out
};

// The order checked is the fixed matrix, then scaling and rotation about the pivot, then the
// position. In the case with pivot (10,10), scale (3,2) and position (1,1), the point (11,12) lies
// (1,2) from the pivot, scales to (3,4), goes back to (13,14) and ends at (14,15). With a fixed
// scaling of 2 and position 10, x = 1 gives 1*2+10 = 12, where the opposite order would give 22.
TEST(Node, TransformsComposeInTheirOrder)
{
    // Some setups capture this by reference, so it has to stay in scope for as long as the cases
    // are run.
    const float pi = 3.14159265f;
    const TransformCase cases[] = {
        {"a fixed matrix alone", [](FGNode& n) { n.setMatrix(FGMatrix(2, 3, 0, 0, 5, 7)); },
         {{FGPoint(1, 1), FGPoint(7, 10)}}},
        {"pivot and rotation",
         [&](FGNode& n) {
             n.pivot.value = ZBVector2T<float>(100.0f, 0.0f);
             n.rotation.value = pi / 2;
         },
         {{FGPoint(100, 0), FGPoint(100, 0)}, {FGPoint(200, 0), FGPoint(100, 100)}}},
        {"scaling before the translation",
         [](FGNode& n) {
             n.position.value = ZBVector2T<float>(50.0f, 20.0f);
             n.scale.value = ZBVector2T<float>(2.0f, 2.0f);
         },
         {{FGPoint(10, 10), FGPoint(70, 40)}}},
        {"the fixed translation first",
         [](FGNode& n) {
             n.setMatrix(FGMatrix(1, 1, 0, 0, 5, 0));
             n.position.value = ZBVector2T<float>(10.0f, 0.0f);
         },
         {{FGPoint(0, 0), FGPoint(15, 0)}}},
        {"the fixed scaling first",
         [](FGNode& n) {
             n.setMatrix(FGMatrix(2, 2, 0, 0, 0, 0));
             n.position.value = ZBVector2T<float>(10.0f, 0.0f);
         },
         {{FGPoint(1, 0), FGPoint(12, 0)}}},
        {"pivot with scaling and position",
         [](FGNode& n) {
             n.pivot.value = ZBVector2T<float>(10.0f, 10.0f);
             n.scale.value = ZBVector2T<float>(3.0f, 2.0f);
             n.position.value = ZBVector2T<float>(1.0f, 1.0f);
         },
         {{FGPoint(10, 10), FGPoint(11, 11)}, {FGPoint(11, 12), FGPoint(14, 15)}}},
        {"a pivot alone is the identity in effect",
         [](FGNode& n) { n.pivot.value = ZBVector2T<float>(30.0f, -4.0f); }, {{FGPoint(3, 4), FGPoint(3, 4)}}},
        {"a quarter turn about the origin",
         [&](FGNode& n) { n.rotation.value = pi / 2; }, {{FGPoint(10, 0), FGPoint(0, 10)}}},
    };
    for (TransformCase const& c : cases) {
        SCOPED_TRACE(c.name);
        FGNode node;
        c.setUp(node);
        // Without flags (every factor evaluated), with the compile flags and
        // with the render flags.
        for (int pass = 0; pass < 3; ++pass) {
            // The passes share one node and their order matters: pass 0 needs the flags as they
            // were constructed, and prepareForCompile() in pass 1 changes them for good.
            SCOPED_TRACE(pass);
            FGMatrix m;
            bool written;
            if (pass == 0) {
                written = node.getMatrixAt(0.5f, m);
            } else if (pass == 1) {
                node.prepareForCompile();
                written = node.getMatrixAt(0.5f, m);
            } else {
                node.updateRenderFlags();
                written = node.getMatrix(m);
            }
            // True is expected of every case, the lone pivot included, although that one maps each
            // point to itself. The result says that some factor is set, not that the matrix
            // differs from the identity, so a case added here needs at least one factor.
            EXPECT_TRUE(written);
            for (auto const& p : c.points)
                EXPECT_EQ(apply(m, float(p.first.x), float(p.first.y)), p.second);
        }
    }
}

// Setting a matrix counts as having one, whatever its contents. The output is therefore
// overwritten with the identity, and the compile pass does not mark the node as an identity.
TEST(Node, AFixedIdentityMatrixIsStillWritten)
{
    FGNode node;
    node.setMatrix(FGMatrix());
    FGMatrix out(9, 9, 9, 9, 9, 9);
    EXPECT_TRUE(node.getMatrixAt(0.0f, out));
    EXPECT_TRUE(out == FGMatrix());
    node.prepareForCompile();
    EXPECT_FALSE(node.isIdentity);
}

// NaN compares unequal to everything, 0 and 1 included, so it must not be mistaken for a factor at
// its default and skipped.
TEST(Node, NaNCountsAsAFactor)
{
    FGNode node;
    node.pivot.value = ZBVector2T<float>(std::numeric_limits<float>::quiet_NaN(), 0.0f);
    FGMatrix out;
    EXPECT_TRUE(node.getMatrixAt(0.0f, out));
    node.alpha.value = std::numeric_limits<float>::quiet_NaN();
    float a = 0;
    EXPECT_TRUE(node.getAlphaAt(0.0f, a));
}

TEST(Node, AnimatedAttributesAreSampledAtTheirTime)
{
    FGNode node;
    // After keying, the value is (100,0), the same as the curve gives at time 1. That is why the
    // test later changes the value to 7: the two sources can then be told apart.
    keyVector(node.position, {ZBVector2T<float>(0, 0), ZBVector2T<float>(100, 0)});
    FGMatrix m;
    ASSERT_TRUE(node.getMatrixAt(1.0f, m));
    EXPECT_EQ(apply(m, 0, 0), FGPoint(100, 0));
    // The constant value stays what was keyed last and the renderer reads
    // only it.
    node.position.value = ZBVector2T<float>(7, 0);
    node.updateRenderFlags();
    ASSERT_TRUE(node.getMatrix(m));
    EXPECT_EQ(apply(m, 0, 0), FGPoint(7, 0));
}

TEST(Node, AlphaReachingOneIsNoTransform)
{
    FGNode node;
    // Alpha runs from 0.5 at time 0 to 1 at time 1 and stays there past the last key. Unlike the
    // matrix getters, getAlphaAt() does write its output when it returns false: the variable goes
    // from 0 to 1.
    keyReal(node.alpha, {0.5f, 1.0f});
    float a = 0;
    EXPECT_FALSE(node.getAlphaAt(1.0f, a));
    EXPECT_EQ(a, 1.0f);
    EXPECT_FALSE(node.getAlphaAt(5.0f, a));
    FGCXForm cx;
    ASSERT_TRUE(node.getCXFormAt(0.0f, cx));
    EXPECT_EQ(cx.addRed, 0.0f);
    EXPECT_EQ(cx.addGreen, 0.0f);
    EXPECT_EQ(cx.addBlue, 0.0f);
    EXPECT_EQ(cx.addAlpha, 0.0f);
    EXPECT_EQ(cx.mulRed, 1.0f);
    EXPECT_EQ(cx.mulGreen, 1.0f);
    EXPECT_EQ(cx.mulBlue, 1.0f);
    EXPECT_EQ(cx.mulAlpha, 0.5f);

    // Drops the curve, so that the value assigned next is what counts.
    node.alpha.setConstant();
    node.alpha.value = 0.25f;
    EXPECT_TRUE(node.getAlpha(a));
    EXPECT_EQ(a, 0.25f);
    ASSERT_TRUE(node.getCXForm(cx));
    EXPECT_EQ(cx.mulAlpha, 0.25f);
    node.alpha.value = 1.0f;
    // A marker value: alpha is back at 1, so getCXForm() has nothing to apply and must leave the 3
    // in place.
    cx.mulAlpha = 3;
    EXPECT_FALSE(node.getCXForm(cx));
    EXPECT_EQ(cx.mulAlpha, 3.0f);
}

TEST(Node, ChildrenKeepTheirSlots)
{
    FGNode parent;
    // Children come from new because the parent's destructor deletes whatever is still in its
    // slots. A child on the stack would be destroyed twice.
    FGNode* a = new FGNode();
    FGNode* b = new FGNode();
    FGNode* c = new FGNode();
    parent.addChild(a);
    parent.addChild(b);
    parent.addChild(c);
    EXPECT_EQ(b->parent, &parent);
    EXPECT_EQ(b->indexInParent, 1);
    EXPECT_EQ(parent.children.capacity, 8);

    // Removal empties the slot without closing the gap, so the indices of the later siblings stay
    // valid and the count remains 3. The second removal finds no parent and does nothing. Adding
    // the node again appends it at index 3 rather than reusing slot 1.
    b->removeFromParent();
    EXPECT_EQ(parent.children.count, 3);
    EXPECT_EQ(parent.children.data[1], nullptr);
    EXPECT_EQ(b->parent, nullptr);
    EXPECT_EQ(b->indexInParent, -1);
    b->removeFromParent();
    parent.addChild(b);
    EXPECT_EQ(b->indexInParent, 3);

    // A null child still takes up a slot, so code that walks the array has to expect empty
    // entries.
    parent.addChild(nullptr);
    EXPECT_EQ(parent.children.count, 5);
    EXPECT_EQ(parent.children.data[4], nullptr);

    // Deleting a child still in the array leaves its slot empty.
    delete c;
    EXPECT_EQ(parent.children.data[2], nullptr);

    std::vector<FGNode*> seen;
    ZBTArray<FGNode*> list;
    FGNode* grandchild = new FGNode();
    a->addChild(grandchild);
    // The slots now hold a, empty, empty, b, empty. The walk lists a node before its children,
    // goes down into a before it reaches b, and passes over the empty slots.
    parent.collectNodes(list);
    seen.assign(list.data, list.data + list.count);
    EXPECT_EQ(seen, (std::vector<FGNode*>{&parent, a, grandchild, b}));
}

TEST(Node, AChildWithAParentMovesInsteadOfBeingOwnedTwice)
{
    FGNode* first = new FGNode();
    FGNode second;
    FGNode* child = new FGNode();
    first->addChild(child);
    // The move empties the slot in the old parent. If the pointer stayed there as well, deleting
    // the first parent would destroy a node that the second still owns.
    second.addChild(child);
    EXPECT_EQ(first->children.data[0], nullptr);
    EXPECT_EQ(child->parent, &second);
    EXPECT_EQ(child->indexInParent, 0);
    delete first; // must not take the child with it
    EXPECT_EQ(child->parent, &second);
    // Adding it again to its own parent moves it to a new slot.
    second.addChild(child);
    EXPECT_EQ(second.children.data[0], nullptr);
    EXPECT_EQ(child->indexInParent, 1);
}

TEST(Node, AChildStaysWhereItWasWhenNoSlotCanBeHad)
{
    FGNode full;
    // Fills the array to its capacity of 8, so that the ninth child forces it to grow, which is
    // the allocation made to fail below. addChild() has to secure the new slot before it takes the
    // child from its old parent, or a failure would leave the child with no owner.
    for (int i = 0; i < 8; ++i)
        full.addChild(new FGNode());
    ASSERT_EQ(full.children.capacity, 8);
    FGNode home;
    FGNode* child = new FGNode();
    home.addChild(child);
    {
        ZBAllocFailure failing;
        full.addChild(child);
    }
    EXPECT_EQ(full.children.count, 8);
    EXPECT_EQ(child->parent, &home);
    EXPECT_EQ(home.children.data[0], child);
    EXPECT_EQ(child->indexInParent, 0);
}

TEST(Node, DetachedChildrenSurvive)
{
    FGNode* parent = new FGNode();
    FGNode* a = new FGNode();
    FGNode* b = new FGNode();
    parent->addChild(a);
    parent->addChild(b);
    // Ownership passes back to the caller here: the array is released, the children's links are
    // cleared, and the test has to delete both nodes itself.
    parent->detachChildren();
    EXPECT_EQ(parent->children.count, 0);
    EXPECT_EQ(parent->children.data, nullptr);
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(b->indexInParent, -1);
    delete parent;
    delete a;
    delete b;
}

TEST(Node, ContentIsOneCharacterAtATime)
{
    FGScene scene;
    FGNode node;
    FGShape* shape = node.getShape(&scene);
    ASSERT_NE(shape, nullptr);
    // One reference belongs to the node and one to the scene's library. Asking again for the same
    // kind returns the existing character and adds no reference.
    EXPECT_EQ(shape->refCount(), 2);
    EXPECT_EQ(node.getShape(&scene), shape);
    EXPECT_EQ(shape->refCount(), 2);

    // Another kind replaces the shape, which the library keeps alive.
    FGText* text = node.getText(&scene);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(shape->refCount(), 1);
    EXPECT_EQ(text->refCount(), 2);
    EXPECT_EQ(node.getContent(), text);
    FGMorph* morph = node.getMorph(&scene);
    ASSERT_NE(morph, nullptr);
    EXPECT_EQ(text->refCount(), 1);
    FGButton* button = node.getButton(&scene);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(node.getButton(&scene), button);
    EXPECT_EQ(scene.lib->chars.count, 4);

    // setContent takes the new reference before releasing the old.
    FGShape* own = new FGShape();
    // The node holds the sole reference to this shape. On the second call, releasing first would
    // take the count from 1 to 0 while the same shape is about to be stored again. Once the
    // content is set to null, the pointer must not be used any more.
    node.setContent(own);
    node.setContent(own);
    EXPECT_EQ(own->refCount(), 1);
    node.setContent(nullptr);
    EXPECT_EQ(node.content, nullptr);
    EXPECT_EQ(node.getShape(nullptr), nullptr);
}

TEST(Node, TheCompilePassDropsConstantCurves)
{
    FGNode node;
    FGNode* hidden = new FGNode();
    hidden->visible.value = false;
    node.addChild(hidden);
    // Equal keys make a constant curve, which is dropped while its value stays. Position keeps
    // (10,10) and so is not zero. Scale x is 1 at both keys and loses its curve, while y goes from
    // 1 to 2 and keeps it. A remaining curve also rules out the default flag, as rotation shows.
    keyVector(node.position, {ZBVector2T<float>(10, 10), ZBVector2T<float>(10, 10)});
    keyVector(node.scale, {ZBVector2T<float>(1, 1), ZBVector2T<float>(1, 2)});
    keyReal(node.alpha, {1.0f, 1.0f, 1.0f});
    keyReal(node.rotation, {0.0f, 1.0f});
    keyReal(hidden->ratio, {0.5f, 0.5f});
    node.prepareForCompile();

    EXPECT_EQ(node.position.curveCount, 0);
    EXPECT_EQ(node.position.value, ZBVector2T<float>(10, 10));
    EXPECT_FALSE(node.positionIsZero);
    // Only the component that changes keeps its curve.
    EXPECT_EQ(node.scale.curveCount, 1);
    EXPECT_EQ(node.scale.curves[0], nullptr);
    EXPECT_NE(node.scale.curves[1], nullptr);
    EXPECT_FALSE(node.scaleIsOne);
    EXPECT_EQ(node.alpha.curve, nullptr);
    EXPECT_TRUE(node.alphaFlag);
    EXPECT_NE(node.rotation.curve, nullptr);
    EXPECT_FALSE(node.rotationIsZero);
    EXPECT_TRUE(node.pivotIsZero);
    EXPECT_FALSE(node.isIdentity);
    // Invisible children are prepared too.
    EXPECT_EQ(hidden->ratio.curve, nullptr);
    EXPECT_EQ(hidden->ratio.value, 0.5f);
    EXPECT_FALSE(hidden->ratioIsZero);
    // The ratio of 0.5 does not matter here, because the identity flag covers the transform and
    // not the ratio.
    EXPECT_TRUE(hidden->isIdentity);
}

// The two alpha flags have opposite senses: the compile pass sets its flag when alpha is 1, the
// render pass when it is not. The hidden node has alpha 0.5 and the node below it is an identity,
// so a render pass that visited them would turn their flags true.
TEST(Node, TheRenderPassKeepsItsOwnFlags)
{
    FGNode node;
    node.alpha.value = 0.5f;
    FGNode* hidden = new FGNode();
    hidden->visible.value = false;
    hidden->alpha.value = 0.5f;
    FGNode* below = new FGNode();
    hidden->addChild(below);
    node.addChild(hidden);

    node.prepareForCompile();
    EXPECT_FALSE(node.alphaFlag); // alpha is not 1
    node.updateRenderFlags();
    EXPECT_TRUE(node.renderFlags.alphaFlag); // alpha differs from 1
    EXPECT_TRUE(node.renderFlags.isIdentity);
    // The compile pass's flags are untouched by the render pass.
    EXPECT_FALSE(node.alphaFlag);
    EXPECT_TRUE(node.isIdentity);
    // An invisible node and its subtree keep what they had.
    EXPECT_FALSE(hidden->renderFlags.alphaFlag);
    EXPECT_FALSE(hidden->renderFlags.isIdentity);
    EXPECT_FALSE(below->renderFlags.isIdentity);

    // And the other way round.
    node.alpha.value = 1.0f;
    node.prepareForCompile();
    EXPECT_TRUE(node.alphaFlag);
    // Still true although alpha is now 1: the render flag keeps its old answer until
    // updateRenderFlags() runs again.
    EXPECT_TRUE(node.renderFlags.alphaFlag);
}

// The flags of both passes share their bytes: a factor that is not the
// identity clears its own flags (and the identity's) and no other.
TEST(Node, EachFactorClearsOnlyItsOwnFlags)
{
    struct Flags {
        // The cases fill these by position, so the order here has to match the rows of the table.
        // The alpha entry means that alpha is 1, which is why it is compared directly with the
        // compile flag and negated for the render flag.
        bool pivot, scale, rotation, position, identity, alpha;
    };
    struct Case {
        char const* name;
        std::function<void(FGNode&)> setUp;
        Flags expected;  // both passes' flags for the four factors, the identity and alpha at 1
        bool ratioIsZero; // the compile pass's own
    };
    Case const cases[] = {
        {"none", [](FGNode&) {}, {true, true, true, true, true, true}, true},
        {"pivot", [](FGNode& n) { n.pivot.value = ZBVector2T<float>(3.0f, 0.0f); },
         {false, true, true, true, false, true}, true},
        {"scale", [](FGNode& n) { n.scale.value = ZBVector2T<float>(1.0f, 2.0f); },
         {true, false, true, true, false, true}, true},
        {"rotation", [](FGNode& n) { n.rotation.value = 0.5f; }, {true, true, false, true, false, true}, true},
        {"position", [](FGNode& n) { n.position.value = ZBVector2T<float>(0.0f, -4.0f); },
         {true, true, true, false, false, true}, true},
        {"fixed matrix", [](FGNode& n) { n.setMatrix(FGMatrix(2, 2, 0, 0, 0, 0)); },
         {true, true, true, true, false, true}, true},
        {"alpha", [](FGNode& n) { n.alpha.value = 0.25f; }, {true, true, true, true, true, false}, true},
        {"ratio", [](FGNode& n) { n.ratio.value = 0.5f; }, {true, true, true, true, true, true}, false},
    };
    for (Case const& c : cases) {
        FGNode node;
        c.setUp(node);
        node.prepareForCompile();
        node.updateRenderFlags();
        Flags const& e = c.expected;
        EXPECT_EQ(node.pivotIsZero, e.pivot) << c.name;
        EXPECT_EQ(node.scaleIsOne, e.scale) << c.name;
        EXPECT_EQ(node.rotationIsZero, e.rotation) << c.name;
        EXPECT_EQ(node.positionIsZero, e.position) << c.name;
        EXPECT_EQ(node.isIdentity, e.identity) << c.name;
        EXPECT_EQ(node.alphaFlag, e.alpha) << c.name; // alpha is 1
        EXPECT_EQ(node.ratioIsZero, c.ratioIsZero) << c.name;
        EXPECT_EQ(node.renderFlags.pivotIsZero, e.pivot) << c.name;
        EXPECT_EQ(node.renderFlags.scaleIsOne, e.scale) << c.name;
        EXPECT_EQ(node.renderFlags.rotationIsZero, e.rotation) << c.name;
        EXPECT_EQ(node.renderFlags.positionIsZero, e.position) << c.name;
        EXPECT_EQ(node.renderFlags.isIdentity, e.identity) << c.name;
        EXPECT_EQ(node.renderFlags.alphaFlag, !e.alpha) << c.name; // alpha differs from 1
        EXPECT_FALSE(node.clipLayer) << c.name;
        // The case is recognised by its name, so renaming that row in the table means changing
        // this string too.
        EXPECT_EQ(node.hasMatrix, std::string(c.name) == "fixed matrix") << c.name;
    }
}

TEST(Node, ResetAndClear)
{
    FGScene scene;
    FGNode node;
    node.getShape(&scene);
    node.setMatrix(FGMatrix(2, 2, 0, 0, 0, 0));
    keyVector(node.pivot, {ZBVector2T<float>(1, 1), ZBVector2T<float>(2, 2)});
    node.scale.value = ZBVector2T<float>(3, 3);
    keyReal(node.rotation, {1.0f, 2.0f});
    node.position.value = ZBVector2T<float>(4, 4);
    node.alpha.value = 0.5f;
    node.ratio.value = 0.5f;
    node.visible.value = false;
    node.addChild(new FGNode());

    // Resets the fixed matrix, the factors, alpha and ratio, and drops their curves. Visibility,
    // content and children are not part of the transform and stay until clear().
    node.resetTransform();
    EXPECT_FALSE(node.hasMatrix);
    EXPECT_TRUE(node.matrix == FGMatrix());
    EXPECT_EQ(node.pivot.curveCount, 0);
    EXPECT_EQ(node.pivot.value, ZBVector2T<float>(0, 0));
    EXPECT_EQ(node.scale.value, ZBVector2T<float>(1, 1));
    EXPECT_EQ(node.rotation.curve, nullptr);
    EXPECT_EQ(node.rotation.value, 0.0f);
    EXPECT_EQ(node.position.value, ZBVector2T<float>(0, 0));
    EXPECT_EQ(node.alpha.value, 1.0f);
    EXPECT_EQ(node.ratio.value, 0.0f);
    EXPECT_FALSE(node.visible.value);
    EXPECT_NE(node.content, nullptr);
    EXPECT_EQ(node.children.count, 1);

    // The node takes over this block and clear() frees it, so the test must not free it itself.
    node.compNode = static_cast<FGCompNode*>(zbx_malloc_hook(64));
    node.clear();
    EXPECT_TRUE(node.visible.value);
    EXPECT_EQ(node.content, nullptr);
    EXPECT_EQ(node.children.count, 0);
    EXPECT_EQ(node.compNode, nullptr);
}

TEST(Node, TheCompilerRecordIsFreedWithTheNode)
{
    // A leak of either record would show in the sanitized run.
    FGNode* node = new FGNode();
    node->compNode = static_cast<FGCompNode*>(zbx_malloc_hook(64));
    delete node;
    FGNode other;
    other.compNode = static_cast<FGCompNode*>(zbx_malloc_hook(64));
    other.freeCompNode();
    EXPECT_EQ(other.compNode, nullptr);
    // A second call finds a null pointer and must do nothing. The destructor relies on the same
    // thing when the record has already been freed.
    other.freeCompNode();
}

TEST(Node, DeletingANodeDeletesItsSubtreeAndReleasesContent)
{
    FGShape* shape = new FGShape();
    // The test's own reference keeps the shape alive past the deletion, so its count can still be
    // read. It makes 1, and the three nodes built on the shape bring it to 4. Deleting the root
    // takes the child and grandchild with it, which gives back three references and leaves 1 for
    // the final unref().
    shape->addRef();
    FGNode* root = new FGNode(shape);
    FGNode* child = new FGNode(shape);
    child->addChild(new FGNode(shape));
    root->addChild(child);
    EXPECT_EQ(shape->refCount(), 4);
    delete root;
    EXPECT_EQ(shape->refCount(), 1);
    shape->unref();
}

} // namespace
