// FCAnnot: what every annotation shares (boxes with text, lines and
// connectors, callout boxes, the predefined outline shapes): its type code
// and id, its place on the chart, its handles (FCAnnotAnchor), its scene
// node and its entrance animation, with its stored record. The factory
// functions create an annotation from its type code or read a typed entry.
//
// Stored records are little-endian, floats as IEEE single-precision bits.
// The FCAnnot record (version 1):
//
//   version              4   1
//   position x, y        8   twips
//   animKind             4
//   animStart, animEnd   8   seconds
//   anchor count n       4
//   anchors              n x 27: relative (1), x, y, minX, maxX, minY, maxY
//                        (4 each), lockX (1), lockY (1)
//
// Each annotation class's record starts with its own version word and then
// embeds its base class's record. A typed entry (writeTyped) is the type
// code, the id, then the class's record.
#ifndef KLV_CHART_ANNOTATIONS_ANNOT_H
#define KLV_CHART_ANNOTATIONS_ANNOT_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/zbx.h"
#include "scene/geometry.h"

class FCAnnotText;
class FCAnnotsList;
class FCChartArea;
class FCChartSelRep;
class FCColorXForm;
class FCElementSelRep;
class FCFontList;
class FGLib;
class FGNode;
class FGScene;
class ZBInStreamBase;
class ZBOutStreamBase;

// Annotation type codes: the value of FCAnnot::type, stored before every
// annotation record. Codes outside 1 .. 35 are not valid.
enum FCAnnotType : int32_t {
    kFCALine = 1,
    kFCABox = 2,
    kFCATextBoxArrow = 3,
    kFCAOval = 4,
    kFCABlockRArrow = 5,
    kFCABlockLArrow = 6,
    kFCABlockUArrow = 7,
    kFCABlockDArrow = 8,
    kFCABlockDHArrow = 9,
    kFCABlockDVArrow = 10,
    kFCANotchedRArrow = 11,
    kFCAChevronRArrow = 12,
    kFCAPentagonRArrow = 13,
    kFCAStrippedRArrow = 14,
    kFCACalloutDArrow = 15,
    kFCARoundedBox = 16,
    kFCABoxArrow = 17,
    kFCARightTriangle = 18,
    kFCATriangle = 19,
    kFCADiamond = 20,
    kFCAParallelogram = 21,
    kFCATrapezoid = 22,
    kFCAHexagon = 23,
    kFCAOctagon = 24,
    kFCAZipArrow = 25,
    kFCACross = 26,
    kFCA5PStar = 27,
    kFCALightningBolt = 28,
    kFCAExplosion1 = 29,
    kFCAExplosion2 = 30,
    kFCAPentagon = 31,
    kFCADonut = 32,
    kFCABlockArc = 33,
    kFCALightningBolt2 = 34,
    kFCACheckMark = 35,
};

constexpr int32_t kFCAnnotFirstType = 1;
constexpr int32_t kFCAnnotLastType = 35;

// Entrance animation kinds (FCAnnot::animKind).
constexpr int32_t kFCAnnotAnimNone = 1;
constexpr int32_t kFCAnnotAnimFadeIn = 2;
constexpr int32_t kFCAnnotAnimFromLeft = 3;
constexpr int32_t kFCAnnotAnimFromRight = 4;
constexpr int32_t kFCAnnotAnimFromTop = 5;
constexpr int32_t kFCAnnotAnimFromBottom = 6;

// The scene node tag of every annotation's node.
constexpr int32_t kFCAnnotNodeTag = 10;

// One handle of an annotation: an adjustment handle of a polygon shape, or
// the arrow tip of a callout box.
struct FCAnnotAnchor {
    bool relative; // x, y in thousandths of the shape's width and height (else twips), from its top-left corner
    int32_t x;     // the handle's place
    int32_t y;
    int32_t minX;  // range the handle's x may take
    int32_t maxX;
    int32_t minY;  // range the handle's y may take
    int32_t maxY;
    bool lockX;    // the handle keeps its x (moves vertically only)
    bool lockY;    // the handle keeps its y (moves horizontally only)
};

// Bytes of one stored anchor.
constexpr int kFCAnnotAnchorBytes = 27;

// The handle's place in the centred local frame of a shape of width and
// height twips: for a relative anchor ((width·(x − 500) + 500) / 1000,
// (height·(y − 500) + 500) / 1000), for a point anchor (x − width / 2,
// y − height / 2), integer arithmetic truncating toward zero. Computed in 64
// bits, each coordinate saturated to the 32-bit range.
FGPoint fcAnchorLocalPoint(FCAnnotAnchor const& anchor, int32_t width, int32_t height);

class FCAnnot {
public:
    int32_t type;                    // annotation type code; fixed by the constructor
    int32_t id;                      // unique within the owning list; given by the list or the caller
    FCAnnotsList* owner;             // the list holding the annotation, or null; not owned
    FGPoint position;                // twips, chart coordinates (the centre of a shape); (0, 0)
    ZBTArray<FCAnnotAnchor> anchors; // the handles, in order
    FGNode* node;                    // the node made by the last createNode, owned; null before
    int32_t animKind;                // entrance animation kFCAnnotAnim...; kFCAnnotAnimFadeIn
    float animStart;                 // seconds, start of the entrance animation; 1.0
    float animEnd;                   // seconds, end of the entrance animation; 1.5

    // The defaults above with the owner, type and id given.
    FCAnnot(FCAnnotsList* owner, int32_t type, int32_t id);
    // Deletes the node (which leaves its parent) and frees the anchors.
    virtual ~FCAnnot() = 0;

    FCAnnot(FCAnnot const&) = delete;
    FCAnnot& operator=(FCAnnot const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // The annotation's text, or null (here: null); owned by the annotation.
    virtual FCAnnotText* getText() const;
    // Whether the annotation can be turned; false here.
    virtual bool canRotate() const;
    // Sets x and y of anchor i; nothing for an index outside the anchors.
    virtual void setAnchor(int i, int32_t x, int32_t y);
    // Prepares fonts and styles for drawing; nothing here.
    virtual void realize(FGLib* lib);
    // Copies from an annotation of the same type: here id, the anchors and
    // position (the entrance animation, type and owner stay).
    virtual void copyFrom(FCAnnot const& source);
    virtual void setPosition(FGPoint p);
    // Maps between the annotation's local frame and chart coordinates.
    virtual FGPoint localToWorld(FGPoint p) const = 0;
    virtual FGPoint worldToLocal(FGPoint p) const = 0;
    // The mapping matrices into out; false when the annotation is not
    // rotated.
    virtual bool getLocalToWorldMatrix(FGMatrix& out) const = 0;
    virtual bool getWorldToLocalMatrix(FGMatrix& out) const = 0;
    // Adds the annotation's outline to the chart area's selection outlines
    // and returns it (owned by them); null when the chart area keeps none.
    virtual FCElementSelRep* buildSelRep(FCChartArea* area) = 0;
    // Deletes the old node and makes a new one: a wrapper at (0, 0) around
    // the drawing, so that the entrance animation moves and fades the
    // wrapper only. False when nothing could be made.
    virtual bool createNode(FCChartArea* area, FGScene* scene) = 0;
    // Nothing here.
    virtual void applyColorXForm(FCColorXForm* xform);
    // Scales position and every point anchor (relative 0) by f: each
    // coordinate becomes float(v) · f + 0.5, truncated toward zero and
    // saturated to the 32-bit range. Relative anchors and ranges stay.
    virtual void scale(float f);
    // Nothing here.
    virtual void collectFonts(FCFontList* fonts, bool onlyUsed);
    // Nothing here.
    virtual void collectBitmaps(ZBTArray<int>* bitmaps);
    // The FCAnnot record.
    virtual void write(ZBOutStreamBase& out) const;
    // Reads the FCAnnot record. A version other than 1 sets kZBOSMalformed
    // (unless an error is held); a start time after the end time is
    // swapped; an anchor count of 0 or less empties the anchors, one larger
    // than the bytes left can hold sets kZBOSMalformed before anything is
    // allocated. Stops at the first stream error; nothing is read from a
    // stream in error.
    virtual void read(ZBInStreamBase& in);

    // Appends a relative anchor (ranges 0 .. 1000, no locks) and returns it
    // for the caller to narrow; null when the array could not grow. The
    // pointer is valid until the anchors change.
    FCAnnotAnchor* addRelativeAnchor(int32_t x, int32_t y);
    // Appends a point anchor (ranges the whole 32-bit range, no locks).
    FCAnnotAnchor* addPointAnchor(int32_t x, int32_t y);

    // createNode; when animate is set and a node exists, applies the
    // entrance animation. createNode's result.
    bool build(FCChartArea* area, FGScene* scene, bool animate);
    // Tags the node 10 with the order index as sub-tag and hangs it under
    // the scene's root. Nothing without a node.
    void addToScene(int orderIndex, FGScene* scene);
    // False when animKind is kFCAnnotAnimNone; otherwise stores animStart
    // and animEnd and returns true (also for kinds that animate nothing).
    bool getAnimTimes(float* start, float* end) const;
    // The type code, the id, then the record through write.
    void writeTyped(ZBOutStreamBase& out) const;

private:
    // The entrance animation of the node for animKind.
    void applyEntrance();
};

// The selection outlines the chart area keeps for its current build, into
// which the annotations add theirs; null when it keeps none (and for a null
// chart area). Owned by the chart area.
FCChartSelRep* fcAnnotSelReps(FCChartArea* area);

// A new annotation of the class of the type code with (owner, id), owned by
// the caller; null for codes outside 1 .. 35.
FCAnnot* fcCreateAnnot(FCAnnotsList* owner, int32_t type, int32_t id);

// Reads a typed entry (type code, id, record) and returns the annotation,
// owned by the caller. Null without reading from a stream in error; null
// with kZBOSMalformed (unless an error is held) for a type code that names
// no annotation class; null when the record left the stream in error.
FCAnnot* fcReadAnnot(FCAnnotsList* owner, ZBInStreamBase& in);

#endif
