// FGNode: the element of the scene graph into which the chart layout draws
// and from which every output reads. A node shows one character of the
// scene's library under a transform made of a fixed matrix and four
// animated attributes (pivot, scale, rotation, position), with an animated
// alpha, visibility and morph ratio; it owns its children. Each node carries
// a tag and a sub-tag naming the chart element it draws, and holds the movie
// compiler's per-node record while a movie is compiled.
//
// Transform at time t: points are mapped by the fixed matrix first, then
// translated by minus the pivot, scaled, rotated, and translated by
// position plus pivot: M(t) = T(position + pivot) R(rotation) S(scale)
// T(-pivot) F. Geometry in twips, rotation in radians, alpha 0 to 1.
//
// A clip layer holds its children inside a rectangle: its content, a shape
// of that rectangle, never shows itself, and what the children draw shows
// only inside the box of the shape's edges under the node's transform. The
// movie makes it a clip layer over the children's depths; the pictures, SVG
// and PDF clip to the box.
//
// Render flags cache facts that let consumers skip constant identity
// factors. Two passes compute them and each keeps its own set, so a scene
// compiled first and exported afterwards never reads the other pass's
// meaning: prepareForCompile fills the node's own flags (read by the
// compiler and the SVG and PDF exporters: alphaFlag means "alpha is
// constant 1"), updateRenderFlags fills renderFlags (read by the picture
// renderer: alphaFlag means "the constant alpha differs from 1").
#ifndef KLV_SCENE_NODE_H
#define KLV_SCENE_NODE_H

#include "base/tarray.h"
#include "scene/attributes.h"
#include "scene/character.h"
#include "scene/geometry.h"

#include <cstddef>
#include <cstdint>

class FGButton;
class FGMorph;
class FGScene;
class FGShape;
class FGText;

// The movie compiler's per-node record, a plain record in hook memory.
struct FGCompNode;

class FGNode {
public:
    // The renderer's pass: facts about the constant values only.
    // (One bit each, as the compile pass's flags: a chart keeps a node or
    // two per value, and both sets then fit the four bytes before the
    // settled times.)
    struct RenderFlags {
        bool pivotIsZero : 1;    // pivot value (0, 0)
        bool scaleIsOne : 1;     // scale value (1, 1)
        bool rotationIsZero : 1; // rotation value 0
        bool positionIsZero : 1; // position value (0, 0)
        bool isIdentity : 1;     // all four and no fixed matrix
        bool alphaFlag : 1;      // the constant alpha differs from 1
    };

    // (The fields are ordered so that they leave little padding: a chart
    // keeps a node or two per value.)
    int32_t tag;               // chart element drawn by the node; 0
    int32_t subTag;            // index within that element; -1 for none
    FGMatrix matrix;           // fixed transform, applied before all animated ones; identity
    FGAVector2 pivot;          // centre of scaling and rotation, twips; (0, 0)
    FGAVector2 scale;          // scale factors; (1, 1)
    FGAReal rotation;          // radians; 0
    FGAVector2 position;       // translation, twips; (0, 0)
    FGAReal alpha;             // opacity 0..1; 1
    FGABool visible;           // visibility; true
    FGAReal ratio;             // morph ratio 0..1; 0
    bool hasMatrix;            // matrix is in force
    bool clipLayer;            // the content is a clip layer over the children; false
    // The compile pass's flags (prepareForCompile), all false until it runs:
    bool pivotIsZero : 1;      // pivot has no curve and is (0, 0)
    bool scaleIsOne : 1;       // scale has no curve and is (1, 1)
    bool rotationIsZero : 1;   // rotation has no curve and is 0
    bool positionIsZero : 1;   // position has no curve and is (0, 0)
    bool isIdentity : 1;       // all four and no fixed matrix
    bool alphaFlag : 1;        // alpha has no curve and is 1
    bool ratioIsZero : 1;      // ratio has no curve and is 0
    RenderFlags renderFlags;   // the render pass's flags (updateRenderFlags), all false until it runs
    float settledOwn;          // from this time on the node's own curves hold their values; +infinity
    float settledBelow;        // the latest settledOwn of the subtree, the node's own included; +infinity
    float changesOwn;          // before this time the node's own curves hold their first values; -infinity
    float changesBelow;        // the earliest changesOwn of the subtree, the node's own included; -infinity
    int32_t indexInParent;     // slot of this node in the parent's children; -1
    FGChar* content;           // the character shown, or null; one reference held
    FGNode* parent;            // the node whose children hold this node, or null
    ZBTArray<FGNode*> children; // owned, in drawing order; a slot may be null
    FGCompNode* compNode;      // the compiler's record; owned; null

    // All fields as above; takes a reference on content when it is not null.
    explicit FGNode(FGChar* content_ = nullptr);
    // Releases the content, deletes the children, leaves the parent's slot
    // empty, frees the compiler's record.
    virtual ~FGNode();
    FGNode(FGNode const&) = delete;
    FGNode& operator=(FGNode const&) = delete;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // --- Tree ---

    // Appends child (a null child takes an empty slot). A child that has a
    // parent leaves it, so no node is owned twice. When the slot cannot be
    // stored nothing changes: the child stays with its parent, or the
    // caller's.
    void addChild(FGNode* child);
    // addChild for a node that has no other owner: a child the slot cannot
    // be stored for is deleted. True when the child is held; false for a
    // null child (nothing appended) or a deleted one.
    bool adoptChild(FGNode* child);
    // Empties this node's slot in its parent (the slot stays, null) and
    // forgets the parent; the node is not deleted.
    void removeFromParent();
    // Unlinks every child without deleting it and releases the array.
    void detachChildren();
    // Appends this node, then the nodes of each child's subtree (pre-order).
    void collectNodes(ZBTArray<FGNode*>& list);

    // --- Content: the node shows exactly one character ---

    // The content when it is a shape; otherwise the content is released and
    // replaced by a new shape of the scene's library, which the node holds.
    // Null when memory runs out.
    FGShape* getShape(FGScene* scene);
    FGMorph* getMorph(FGScene* scene);
    FGText* getText(FGScene* scene);
    FGButton* getButton(FGScene* scene);
    // Takes a reference on c, releases the old content, stores c.
    void setContent(FGChar* c);
    // The content, references untouched.
    FGChar* getContent() const { return content; }
    // Makes the node a clip layer for the rectangle box (twips; xmax and
    // ymax inclusive, as a plot rectangle is): its content becomes a new
    // shape of the rectangle. False, the node unchanged, when the shape
    // cannot be made.
    bool setClipBox(FGScene* scene, FGRect const& box);

    // --- Transform ---

    // Copies m into matrix and sets hasMatrix.
    void setMatrix(FGMatrix const& m);
    // The transform at t into out (compile flags skip constant identity
    // factors). False, out untouched, when it is the identity.
    bool getMatrixAt(float t, FGMatrix& out);
    // The same on the constant values with the render flags.
    bool getMatrix(FGMatrix& out) const;
    // The transform of the constant values with the position left out
    // (every factor computed, whatever the flags say): while pivot, scale
    // and rotation hold their values, the transform at t is this one
    // translated by the position at t. False, out untouched, when it is
    // the identity.
    bool getMatrixUnplaced(FGMatrix& out) const;

    // --- Opacity ---

    // a = alpha at t; true when a is not 1 (NaN included).
    bool getAlphaAt(float t, float& a);
    bool getAlpha(float& a) const;
    // Additions 0 and multipliers (1, 1, 1, alpha at t); false, cx
    // untouched, when alpha is 1.
    bool getCXFormAt(float t, FGCXForm& cx);
    bool getCXForm(FGCXForm& cx) const;

    // --- Passes and resets ---

    // The compiler's pass over the subtree, visible or not: drops constant
    // curves, then sets the node's own flags and settled times.
    void prepareForCompile();
    // The renderer's pass over the visible part of the subtree: sets
    // renderFlags from the constant values. Nothing for an invisible node.
    void updateRenderFlags();
    // Every attribute but visible back to its initial value without curves;
    // no fixed matrix.
    void resetTransform();
    // resetTransform; visible true without curve; the content released and
    // no clip layer; the children deleted; the compiler's record freed.
    void clear();
    // Frees the compiler's record and sets compNode to null.
    void freeCompNode();
    // Frees the compiler's record and makes a fresh one for this node
    // (compiler.cpp); null, compNode null, when memory runs out.
    FGCompNode* createCompNode();

    // --- Animation (node_animation.cpp) ---
    // Keys are added to the curves an attribute already has; a key at a
    // time that holds one is refused and skipped. Every operation with an
    // end time t1 uses t0 + 0.01 when t0 >= t1. The first and last key of a
    // fade or move get tension 1. The attribute's constant value is left at
    // the value of the last key made. Times in seconds. A real attribute
    // (alpha, ratio, rotation) whose curve comes out equal to another one's
    // of the node holds that curve with it (FGAReal::shareCurveOf).

    // Visible from t on: false keyed at -1 and true at t; for t <= 0
    // constant true without a curve.
    void showFrom(float t);
    // showFrom under the second name the chart code uses.
    void appearAt(float t);
    // Visible from t0 until t1: false at -1, true at t0, false at t1 (times
    // used as given).
    void showBetween(float t0, float t1);
    // visible constant true without a curve.
    void resetVisible();
    // alpha constant 1 without a curve.
    void resetAlpha();
    // alpha a0 at t0 and a1 at t1: linear in time between two keys.
    void animateAlpha(float t0, float a0, float t1, float a1);
    // The eleven-key power ramp of alpha (p = 1: animateAlpha).
    void animateAlphaPow(float t0, float a0, float t1, float a1, float p);
    // ratio r0 at t0 and r1 at t1.
    void animateRatio(float t0, float r0, float t1, float r1);
    // The eleven-key power ramps: keys at t0 + (t1 - t0) i / 10 holding
    // (1 - w) start + w end with w = (i / 10)^p, so p > 1 starts slowly and
    // p < 1 ends slowly.
    void animateRatioPow(float t0, float r0, float t1, float r1, float p);
    void animateRotationPow(float t0, float r0, float t1, float r1, float p);
    void animatePositionPow(float t0, ZBVector2T<float> const& p0, float t1, ZBVector2T<float> const& p1, float p);
    // The mirrored weight w = 1 - (1 - i / 10)^(1 / p).
    void animatePositionPowReverse(float t0, ZBVector2T<float> const& p0, float t1, ZBVector2T<float> const& p1,
                                   float p);
    void animateScalePow(float t0, ZBVector2T<float> const& s0, float t1, ZBVector2T<float> const& s1, float p);
    // Moves the node by (dx, dy) twips at every time: the constant position
    // and every key of its position curves.
    void movePosition(float dx, float dy);

private:
    // Releases the content and sets it to null.
    void releaseContent();
    // Deletes every child and releases the array.
    void deleteChildren();
};

// Timing of n items animated one after another between t0 and t1, each
// overlapping the next by overlap percent of its duration (held to 0..100):
// each takes *duration seconds and starts *step seconds after the previous,
// the last ending at t1 (t0 + 0.01 when t0 >= t1). Both 0 for n <= 0.
void fgStaggerTiming(float t0, float t1, int n, int overlap, float* step, float* duration);
// Node i of count appears at t0 + i x step and fades in from 0 to 1 over
// the duration, with fgStaggerTiming's step and duration; null nodes are
// skipped.
void fgStaggerFadeIn(float t0, float t1, FGNode** nodes, int count, int overlap);

#endif
