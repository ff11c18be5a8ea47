// FGNode: tree, content, transform sampling and the two flag passes.
#include "scene/node.h"

#include "base/zbx.h"
#include "scene/button.h"
#include "scene/library.h"
#include "scene/morph.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/text.h"

#include <cmath>

namespace {

// Evaluates a node's attributes into matrices and colour transforms, and maintains the links by
// which the tree owns its nodes and characters. Each query has a form that samples the curves at a
// time and one that reads the constant values; both matrix forms end in composeTransform.
// prepareForCompile must have run since the last edit of an attribute before the timed matrix
// query, and updateRenderFlags before getMatrix, because a stale flag makes a factor be skipped.
// Child slots are emptied, not closed up, so the index each child remembers stays right, and loops
// over children have to step over nulls.
typedef ZBVector2T<float> Vec2;

// The later of two settled times; a time that is not a number never
// settles.
float laterSettled(float a, float b)
{
    // A NaN would lose the comparison below and vanish; turned into +infinity it wins and stays in
    // the result through all later calls.
    if (std::isnan(b))
        return INFINITY;
    return b > a ? b : a;
}

// The earlier of two times of a first change; a time that is not a number
// changes at once.
float earlierChange(float a, float b)
{
    if (std::isnan(b))
        return -INFINITY;
    return b < a ? b : a;
}

float realAt(FGAReal& attribute, float t)
{
    // A curve takes precedence over the constant, which is then ignored.
    return attribute.curve ? attribute.curve->getValueAt(t) : attribute.value;
}

Vec2 vectorAt(FGAVector2& attribute, float t)
{
    Vec2 v = attribute.value;
    for (int i = 0; i < 2; ++i) {
        // The components are independent: with a curve on x only, the result is (curve at t,
        // constant y).
        if (attribute.curves[i])
            v[i] = attribute.curves[i]->getValueAt(t);
    }
    return v;
}

// Replaces each constant component curve by its value at time 0.
void dropConstantCurves(FGAVector2& attribute)
{
    if (attribute.curveCount == 0)
        return;
    for (int i = 0; i < 2; ++i) {
        FGFCurveReal* curve = attribute.curves[i];
        if (!curve || !curve->isConstant())
            continue;
        // The value has to be read before the curve is deleted. The count goes down with each
        // curve, since prepareForCompile takes a count of 0 to mean that the constants alone
        // describe the attribute.
        attribute.value[i] = curve->getValueAt(0.0f);
        delete curve;
        attribute.curves[i] = nullptr;
        attribute.forgetLastKey(i);
        --attribute.curveCount;
    }
}

// "Is not" tests in which NaN counts as different, as the comparisons are
// exact float comparisons.
bool isNonZero(Vec2 const& v)
{
    return v.x != 0.0f || v.y != 0.0f;
}

bool isNotOne(Vec2 const& v)
{
    return v.x != 1.0f || v.y != 1.0f;
}

// The transform composition of getMatrixAt and getMatrix: values gives the
// pivot, scale, rotation and position (at a time or constant), asked only
// for the factors the flags (the node's compile flags or its render flags,
// read where each factor is decided) do not skip.
template <class Flags, class Values>
bool composeTransform(Flags const& flags, Values&& values, bool hasMatrix, FGMatrix const& fixed, FGMatrix& out)
{
    FGMatrix m;
    // Stays true while no factor has contributed, so that the first one can set m directly instead
    // of being multiplied in.
    bool identity = true;
    Vec2 p(0.0f, 0.0f);
    bool pivotInUse = false;
    if (!flags.pivotIsZero) {
        p = values.pivot();
        if (isNonZero(p)) {
            m = FGMatrix(1.0f, 1.0f, 0.0f, 0.0f, -p.x, -p.y);
            pivotInUse = true;
            identity = false;
        }
    }
    if (!flags.scaleIsOne) {
        Vec2 s = values.scale();
        if (isNotOne(s)) {
            if (identity) {
                m = FGMatrix(s.x, s.y, 0.0f, 0.0f, 0.0f, 0.0f);
            } else {
                // Scaling after what m already does multiplies everything that makes up the new x
                // (a, c, tx) by s.x, and everything that makes up y (b, d, ty) by s.y. With pivot
                // (100, 0) and scale (2, 1), tx goes from -100 to -200.
                m.a *= s.x;
                m.c *= s.x;
                m.tx *= s.x;
                m.b *= s.y;
                m.d *= s.y;
                m.ty *= s.y;
            }
            identity = false;
        }
    }
    if (!flags.rotationIsZero) {
        float r = values.rotation();
        if (r != 0.0f) {
            float cr = cosf(r);
            float sr = sinf(r);
            FGMatrix rotate(cr, cr, sr, -sr, 0.0f, 0.0f);
            // compose applies its second argument first, so the rotation acts on points already
            // moved by the pivot and scaled.
            m = identity ? rotate : FGMatrix::compose(rotate, m);
            identity = false;
        }
    }
    Vec2 q(0.0f, 0.0f);
    if (!flags.positionIsZero)
        q = values.position();
    // A pivot in use has to be added back even when the position is zero, or the content would
    // stay shifted by minus the pivot. Continuing with pivot (100, 0), scale (2, 1) and position
    // (10, 0), tx becomes -200 + 110 = -90, and the point x = 100 lands on 200 - 90 = 110: the
    // pivot moved by the position alone.
    if (pivotInUse || isNonZero(q)) {
        float tx = pivotInUse ? q.x + p.x : q.x;
        float ty = pivotInUse ? q.y + p.y : q.y;
        if (identity) {
            m = FGMatrix(1.0f, 1.0f, 0.0f, 0.0f, tx, ty);
        } else {
            m.tx += tx;
            m.ty += ty;
        }
        identity = false;
    }
    // The fixed matrix goes in as the second argument because it acts on points before all the
    // other factors. Its presence alone gives true, even when it holds the identity.
    if (hasMatrix) {
        out = identity ? fixed : FGMatrix::compose(m, fixed);
        return true;
    }
    if (identity)
        return false;
    out = m;
    return true;
}

} // namespace

// Being noexcept, a null result makes the new expression yield null without running the
// constructor, so code that creates nodes has to test the pointer.
void* FGNode::operator new(size_t size) noexcept
{
    return zbx_malloc_hook(size);
}

void FGNode::operator delete(void* block) noexcept
{
    zbx_free_hook(block);
}

// A chart keeps a node or two per value: the node stays within the 336-byte
// block (the allocator's 8-byte header included) on 64-bit builds.
static_assert(sizeof(void*) != 8 || sizeof(FGNode) <= 328, "FGNode grew past its block size");

// With all flags false no factor is skipped, and the infinite times claim no settled or unchanged
// stretch, so a node that no pass has seen is evaluated in full.
FGNode::FGNode(FGChar* content_)
    : tag(0), subTag(-1), scale(1.0f, 1.0f), rotation(0.0f), alpha(1.0f), visible(true), ratio(0.0f),
      hasMatrix(false), clipLayer(false), pivotIsZero(false), scaleIsOne(false), rotationIsZero(false),
      positionIsZero(false), isIdentity(false), alphaFlag(false), ratioIsZero(false), renderFlags(),
      settledOwn(INFINITY), settledBelow(INFINITY), changesOwn(-INFINITY), changesBelow(-INFINITY),
      indexInParent(-1), content(content_), parent(nullptr), compNode(nullptr)
{
    if (content)
        content->addRef();
}

FGNode::~FGNode()
{
    releaseContent();
    for (int i = 0; i < children.count; ++i) {
        FGNode* child = children.data[i];
        if (!child)
            continue;
        children.data[i] = nullptr;
        // The child must leave this array alone while it dies.
        child->parent = nullptr;
        delete child;
    }
    // Reached with a parent only when the node is deleted on its own; a parent that deletes its
    // children clears this link first.
    if (parent)
        removeFromParent();
    freeCompNode();
    children.clear();
}

// The field is cleared before the reference is given up, so the node never points at a character
// that unref may have destroyed.
void FGNode::releaseContent()
{
    FGChar* old = content;
    content = nullptr;
    if (old)
        old->unref();
}

// Slot and parent link are cleared before each delete, so the child's destructor does not reach
// back into the array being walked.
void FGNode::deleteChildren()
{
    for (int i = 0; i < children.count; ++i) {
        FGNode* child = children.data[i];
        if (!child)
            continue;
        children.data[i] = nullptr;
        child->parent = nullptr;
        delete child;
    }
    children.clear();
}

void FGNode::addChild(FGNode* child)
{
    // The new slot first: when it cannot be had, the child stays where it
    // was. A child that has a parent then leaves it, so that no node is
    // owned twice.
    if (!children.append(child))
        return;
    if (child) {
        // The child has to leave before its links are overwritten, because removeFromParent finds
        // the old slot through them. This also holds for a node added again to the same parent:
        // from slot 0 of two it moves to slot 2, and slot 0 stays null.
        if (child->parent)
            child->removeFromParent();
        child->parent = this;
        child->indexInParent = children.count - 1;
    }
}

bool FGNode::adoptChild(FGNode* child)
{
    if (!child)
        return false;
    addChild(child);
    // addChild reports nothing, so the parent link tells whether the slot was stored.
    if (child->parent == this)
        return true;
    delete child;
    return false;
}

void FGNode::removeFromParent()
{
    if (!parent)
        return;
    // The slot is emptied only if it really holds this node. It is not removed, as that would
    // shift the later siblings away from their indexInParent.
    if (indexInParent >= 0 && indexInParent < parent->children.count
        && parent->children.data[indexInParent] == this)
        parent->children.data[indexInParent] = nullptr;
    parent = nullptr;
    indexInParent = -1;
}

// Ownership passes to the caller, who must already hold pointers to the children, for instance
// from collectNodes, since the array is released here.
void FGNode::detachChildren()
{
    for (int i = 0; i < children.count; ++i) {
        FGNode* child = children.data[i];
        if (!child)
            continue;
        children.data[i] = nullptr;
        child->parent = nullptr;
        child->indexInParent = -1;
    }
    children.clear();
}

void FGNode::collectNodes(ZBTArray<FGNode*>& list)
{
    list.append(this);
    for (int i = 0; i < children.count; ++i) {
        if (children.data[i])
            children.data[i]->collectNodes(list);
    }
}

// The kind test is what makes the cast valid. The old content goes before the new shape is
// requested, so after a null result the node shows nothing; the old character is not restored.
FGShape* FGNode::getShape(FGScene* scene)
{
    if (content && content->kind == FGChar::kShape)
        return static_cast<FGShape*>(content);
    releaseContent();
    FGShape* shape = scene && scene->lib ? scene->lib->newShape() : nullptr;
    setContent(shape);
    return shape;
}

// Works as getShape does, so asking a node for another kind discards what it showed: getMorph
// after getShape drops the shape.
FGMorph* FGNode::getMorph(FGScene* scene)
{
    if (content && content->kind == FGChar::kMorph)
        return static_cast<FGMorph*>(content);
    releaseContent();
    FGMorph* morph = scene && scene->lib ? scene->lib->newMorph() : nullptr;
    setContent(morph);
    return morph;
}

FGText* FGNode::getText(FGScene* scene)
{
    if (content && content->kind == FGChar::kText)
        return static_cast<FGText*>(content);
    releaseContent();
    FGText* text = scene && scene->lib ? scene->lib->newText() : nullptr;
    setContent(text);
    return text;
}

FGButton* FGNode::getButton(FGScene* scene)
{
    if (content && content->kind == FGChar::kButton)
        return static_cast<FGButton*>(content);
    releaseContent();
    FGButton* button = scene && scene->lib ? scene->lib->newButton() : nullptr;
    setContent(button);
    return button;
}

void FGNode::setContent(FGChar* c)
{
    // The new reference comes first so that setting the character already held is harmless: a
    // count of 1 goes to 2 and back to 1, where the reverse order would pass through 0.
    if (c)
        c->addRef();
    FGChar* old = content;
    content = c;
    if (old)
        old->unref();
}

bool FGNode::setClipBox(FGScene* scene, FGRect const& box)
{
    FGShape* shape = scene ? scene->newShape() : nullptr;
    if (!shape)
        return false;
    // One opaque solid fill inside the rectangle: a movie's clip layer
    // masks with the filled area of its shape.
    FGFillStyle fill;
    fill.alpha = 255;
    // A shape left without its fill stays with the library, unused.
    if (!shape->fillStyles.append(fill))
        return false;
    shape->penFill0 = 1;
    shape->addRect(FGPoint(box.xmin, box.ymin), FGPoint(box.xmax, box.ymax));
    shape->updateBounds();
    // The node is changed only here, after the steps that can fail, so a false return leaves its
    // content and clipLayer as they were.
    setContent(shape);
    clipLayer = true;
    return true;
}

// An identity m counts as a matrix too. The composed transform sees it at once, but isIdentity in
// either flag set follows only when its pass runs again.
void FGNode::setMatrix(FGMatrix const& m)
{
    matrix = m;
    hasMatrix = true;
}

// The node itself serves as the flags argument, so the compile flags decide which curves are
// sampled. A curve added after prepareForCompile to a factor flagged as constant identity is
// ignored until that pass runs again.
bool FGNode::getMatrixAt(float t, FGMatrix& out)
{
    struct AtTime {
        FGNode& n;
        float t;
        Vec2 pivot() { return vectorAt(n.pivot, t); }
        Vec2 scale() { return vectorAt(n.scale, t); }
        float rotation() { return realAt(n.rotation, t); }
        Vec2 position() { return vectorAt(n.position, t); }
    };
    return composeTransform(*this, AtTime{*this, t}, hasMatrix, matrix, out);
}

// Uses the constants even where a curve exists, and skips factors by renderFlags, which have to
// match the current values.
bool FGNode::getMatrix(FGMatrix& out) const
{
    struct Constant {
        FGNode const& n;
        Vec2 pivot() { return n.pivot.value; }
        Vec2 scale() { return n.scale.value; }
        float rotation() { return n.rotation.value; }
        Vec2 position() { return n.position.value; }
    };
    return composeTransform(renderFlags, Constant{*this}, hasMatrix, matrix, out);
}

bool FGNode::getMatrixUnplaced(FGMatrix& out) const
{
    struct AllFactors {
        bool pivotIsZero = false;
        bool scaleIsOne = false;
        bool rotationIsZero = false;
        bool positionIsZero = true;
    };
    struct Constant {
        FGNode const& n;
        Vec2 pivot() { return n.pivot.value; }
        Vec2 scale() { return n.scale.value; }
        float rotation() { return n.rotation.value; }
        // Not called, as positionIsZero is true above, but the template needs it to compile. A
        // pivot in use is still added back, so only the position is missing from the result.
        Vec2 position() { return Vec2(0.0f, 0.0f); }
    };
    return composeTransform(AllFactors(), Constant{*this}, hasMatrix, matrix, out);
}

bool FGNode::getAlphaAt(float t, float& a)
{
    a = realAt(alpha, t);
    // Written as a negated equality so that NaN gives true. Unlike the matrix queries, a is stored
    // in both cases.
    return !(a == 1.0f);
}

bool FGNode::getAlpha(float& a) const
{
    a = alpha.value;
    return !(a == 1.0f);
}

bool FGNode::getCXFormAt(float t, FGCXForm& cx)
{
    float a;
    if (!getAlphaAt(t, a))
        return false;
    // Starts from a fresh transform, so nothing the caller had in cx survives; alpha 0.25 changes
    // only mulAlpha.
    cx = FGCXForm();
    cx.mulAlpha = a;
    return true;
}

bool FGNode::getCXForm(FGCXForm& cx) const
{
    float a;
    if (!getAlpha(a))
        return false;
    cx = FGCXForm();
    cx.mulAlpha = a;
    return true;
}

// Constant curves have to go before the flags are set, since a flag requires that no curve is
// left. A scale whose x curve is constantly 1 and whose y is a plain 1 thus ends with curveCount 0
// and scaleIsOne true.
void FGNode::prepareForCompile()
{
    visible.simplify();
    dropConstantCurves(pivot);
    dropConstantCurves(scale);
    dropConstantCurves(position);
    pivotIsZero = pivot.curveCount == 0 && pivot.value.x == 0.0f && pivot.value.y == 0.0f;
    scaleIsOne = scale.curveCount == 0 && scale.value.x == 1.0f && scale.value.y == 1.0f;
    positionIsZero = position.curveCount == 0 && position.value.x == 0.0f && position.value.y == 0.0f;
    // simplify stands left of the && so that it runs whatever the value is; the other way round, a
    // non-zero value would leave a constant curve in place.
    rotationIsZero = rotation.simplify() && rotation.value == 0.0f;
    alphaFlag = alpha.simplify() && alpha.value == 1.0f;
    ratioIsZero = ratio.simplify() && ratio.value == 0.0f;
    isIdentity = pivotIsZero && scaleIsOne && rotationIsZero && positionIsZero && !hasMatrix;
    // The neutral starts for a maximum and a minimum: a node without curves keeps them, meaning it
    // is settled at all times and never changes.
    settledOwn = -INFINITY;
    changesOwn = INFINITY;
    // Collected after the constant curves were dropped, so no deleted curve is listed. A curve
    // held by two attributes appears twice, which does not alter a maximum or minimum.
    FGFCurve* curves[] = {visible.curve, alpha.curve,       ratio.curve,       rotation.curve,
                          pivot.curves[0], pivot.curves[1], scale.curves[0],   scale.curves[1],
                          position.curves[0], position.curves[1]};
    for (FGFCurve* curve : curves) {
        if (curve) {
            settledOwn = laterSettled(settledOwn, curve->settledFrom());
            changesOwn = earlierChange(changesOwn, curve->changesFrom());
        }
    }
    settledBelow = settledOwn;
    changesBelow = changesOwn;
    for (int i = 0; i < children.count; ++i) {
        FGNode* child = children.data[i];
        if (child) {
            // The child's times are valid only after its own pass, hence the recursion before the
            // reads. If this node's curves settle at 2 and 5 and a child's subtree at 7,
            // settledOwn is 5 and settledBelow 7.
            child->prepareForCompile();
            settledBelow = laterSettled(settledBelow, child->settledBelow);
            changesBelow = earlierChange(changesBelow, child->changesBelow);
        }
    }
}

void FGNode::updateRenderFlags()
{
    // An invisible node and everything below it keep the flags of an earlier pass, so the pass has
    // to run again once the node is shown.
    if (!visible.value)
        return;
    // The flags are one bit each: they are found first and stored together.
    bool pivotZero = pivot.value.x == 0.0f && pivot.value.y == 0.0f;
    bool scaleOne = scale.value.x == 1.0f && scale.value.y == 1.0f;
    // Curves are not considered: a rotation with a curve but constant value 0 counts as zero here,
    // while prepareForCompile leaves its own rotationIsZero false.
    bool rotationZero = rotation.value == 0.0f;
    bool positionZero = position.value.x == 0.0f && position.value.y == 0.0f;
    RenderFlags f = {};
    f.pivotIsZero = pivotZero;
    f.scaleIsOne = scaleOne;
    f.rotationIsZero = rotationZero;
    f.positionIsZero = positionZero;
    f.isIdentity = pivotZero && scaleOne && rotationZero && positionZero && !hasMatrix;
    f.alphaFlag = alpha.value != 1.0f;
    renderFlags = f;
    for (int i = 0; i < children.count; ++i) {
        if (children.data[i])
            children.data[i]->updateRenderFlags();
    }
}

// Each value is assigned after setConstant, so it stands whatever that call leaves behind. The
// flags and times of both passes are not updated here.
void FGNode::resetTransform()
{
    pivot.setConstant();
    pivot.value = Vec2(0.0f, 0.0f);
    scale.setConstant();
    scale.value = Vec2(1.0f, 1.0f);
    position.setConstant();
    position.value = Vec2(0.0f, 0.0f);
    rotation.setConstant();
    rotation.value = 0.0f;
    alpha.setConstant();
    alpha.value = 1.0f;
    ratio.setConstant();
    ratio.value = 0.0f;
    hasMatrix = false;
    matrix = FGMatrix();
}

// The tags and the link to the parent are kept, so the emptied node stays in its slot and can be
// filled again.
void FGNode::clear()
{
    resetTransform();
    visible.setConstant();
    visible.value = true;
    releaseContent();
    clipLayer = false;
    deleteChildren();
    freeCompNode();
}

void FGNode::freeCompNode()
{
    // A plain record without destructor, in hook memory.
    zbx_free_hook(compNode);
    // Nulled so that a later call, such as the destructor's after clear, does not free the same
    // block twice.
    compNode = nullptr;
}
