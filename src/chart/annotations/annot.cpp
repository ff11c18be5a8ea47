/*
 * Holds the state and default behaviour shared by the annotations, together with the functions
 * that create one from its type code or read it from a stream. An entry goes out through
 * writeTyped as type code, id and record, and fcReadAnnot takes the same three in the same order,
 * choosing the class from the code before the virtual read fills it in. For display, build has the
 * derived class make the node and then applies the entrance, and addToScene hangs that node in the
 * scene, so build has to come first. The annotation keeps ownership of the node while the scene
 * shows it.
 */
#include "chart/annotations/annot.h"

#include <climits>
#include <cstring>

#include "chart/annotations/annot_box.h"
#include "chart/annotations/annot_callout.h"
#include "chart/annotations/annot_connector.h"
#include "chart/annotations/annot_polygons.h"
#include "chart/annotations/annot_records.h"
#include "chart/document/chart_area.h"
#include "io/stream.h"
#include "scene/curve_keys.h"
#include "scene/float_to_int.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace {

// Written as the first word by write and compared by read, so a change to the record's layout
// needs a new number here and a branch in read.
constexpr int32_t kAnnotRecordVersion = 1;

int32_t saturate(int64_t v)
{
    // Both limits are compared in 64 bits before the cast, so 3000000000 becomes 2147483647
    // instead of wrapping to a negative number.
    if (v < INT32_MIN)
        return INT32_MIN;
    if (v > INT32_MAX)
        return INT32_MAX;
    return static_cast<int32_t>(v);
}

// float(v) · f + 0.5 truncated: the rounding the stored charts were scaled
// with (halves of negative values round toward zero, as they always did).
int32_t scaleCoordinate(int32_t v, float f)
{
    // For v = 101 and f = 0.5 this is 50.5 + 0.5 = 51. A float holds 24 significant bits, so
    // coordinates beyond 16777216 may lose their lowest digits here.
    return fgFloatToInt(static_cast<float>(v) * f + 0.5f);
}

// Hidden before start and visible from then on, fading from 0 to 1 between
// start and end.
void fadeIn(FGNode* node, float start, float end)
{
    node->appearAt(start);
    node->animateAlpha(start, 0.0f, end, 1.0f);
}

// Reads into locals first and fills the anchor after the last byte has arrived, so a stream that
// ends early leaves *anchor as it was.
bool readAnchor(ZBInStreamBase& in, FCAnnotAnchor* anchor)
{
    unsigned char relative = 0, lockX = 0, lockY = 0;
    int32_t words[6] = {0, 0, 0, 0, 0, 0};
    if (!in.readUByte(&relative))
        return false;
    // The six words come in the order x, y, minX, maxX, minY, maxY, which writeAnchor must keep
    // too.
    for (int32_t& w : words) {
        if (!zbReadLE32(in, &w))
            return false;
    }
    if (!in.readUByte(&lockX) || !in.readUByte(&lockY))
        return false;
    anchor->relative = relative != 0;
    anchor->x = words[0];
    anchor->y = words[1];
    anchor->minX = words[2];
    anchor->maxX = words[3];
    anchor->minY = words[4];
    anchor->maxY = words[5];
    anchor->lockX = lockX != 0;
    anchor->lockY = lockY != 0;
    return true;
}

// Written field by field, so neither struct padding nor the machine's byte order reaches the
// stream. The sum 1 + 6 · 4 + 2 = 27 has to stay equal to kFCAnnotAnchorBytes, which read uses as
// the size of an element.
void writeAnchor(ZBOutStreamBase& out, FCAnnotAnchor const& a)
{
    out.writeUByte(a.relative ? 1 : 0);
    zbWriteLE32(out, static_cast<uint32_t>(a.x));
    zbWriteLE32(out, static_cast<uint32_t>(a.y));
    zbWriteLE32(out, static_cast<uint32_t>(a.minX));
    zbWriteLE32(out, static_cast<uint32_t>(a.maxX));
    zbWriteLE32(out, static_cast<uint32_t>(a.minY));
    zbWriteLE32(out, static_cast<uint32_t>(a.maxY));
    out.writeUByte(a.lockX ? 1 : 0);
    out.writeUByte(a.lockY ? 1 : 0);
}

} // namespace

// With width 2000, a relative x of 750 gives (2000 · 250 + 500) / 1000 = 500, a quarter of the
// width right of the centre. An x of 500 gives 500 / 1000 = 0, the centre itself.
FGPoint fcAnchorLocalPoint(FCAnnotAnchor const& anchor, int32_t width, int32_t height)
{
    // Stored anchors and sizes come from style files: products and
    // differences are taken in 64 bits so no value can overflow.
    if (anchor.relative)
        return FGPoint(saturate((int64_t(width) * (int64_t(anchor.x) - 500) + 500) / 1000),
                       saturate((int64_t(height) * (int64_t(anchor.y) - 500) + 500) / 1000));
    return FGPoint(saturate(int64_t(anchor.x) - width / 2), saturate(int64_t(anchor.y) - height / 2));
}

FCAnnot::FCAnnot(FCAnnotsList* owner_, int32_t type_, int32_t id_)
    : type(type_),
      id(id_),
      owner(owner_),
      node(nullptr),
      animKind(kFCAnnotAnimFadeIn),
      animStart(1.0f),
      animEnd(1.5f)
{
}

// The destructor is pure virtual but still needs this body, because the destructors of derived
// classes call it.
FCAnnot::~FCAnnot()
{
    delete node;
}

FCAnnotText* FCAnnot::getText() const
{
    return nullptr;
}

bool FCAnnot::canRotate() const
{
    return false;
}

// Stores x and y as given, without looking at the anchor's range or locks. A class that limits its
// handles does so in an override before calling this one, as FCACalloutDArrow does.
void FCAnnot::setAnchor(int i, int32_t x, int32_t y)
{
    // The index comes from an editor's handle; one outside the anchors
    // would write past the array.
    if (i < 0 || i >= anchors.count)
        return;
    anchors.data[i].x = x;
    anchors.data[i].y = y;
}

void FCAnnot::realize(FGLib*) {}

void FCAnnot::copyFrom(FCAnnot const& source)
{
    if (this == &source)
        return;
    id = source.id;
    position = source.position;
    // The count is compared again after setSize, so the copy runs only if the array really has the
    // source's length. memcpy is enough because an anchor holds nothing but bools and integers.
    anchors.setSize(source.anchors.count);
    if (anchors.count == source.anchors.count && anchors.count > 0)
        memcpy(anchors.data, source.anchors.data, size_t(anchors.count) * sizeof(FCAnnotAnchor));
}

void FCAnnot::setPosition(FGPoint p)
{
    position = p;
}

void FCAnnot::applyColorXForm(FCColorXForm*) {}

void FCAnnot::scale(float f)
{
    position.x = scaleCoordinate(position.x, f);
    position.y = scaleCoordinate(position.y, f);
    for (int i = 0; i < anchors.count; ++i) {
        FCAnnotAnchor& a = anchors.data[i];
        // Thousandths follow the shape's size by themselves; scaling them as well would move the
        // handle twice.
        if (a.relative)
            continue;
        a.x = scaleCoordinate(a.x, f);
        a.y = scaleCoordinate(a.y, f);
    }
}

void FCAnnot::collectFonts(FCFontList*, bool) {}

void FCAnnot::collectBitmaps(ZBTArray<int>*) {}

// The fixed part takes 4 + 8 + 4 + 8 + 4 = 28 bytes, so a record with one anchor has 55. The order
// must match read, which has no field markers to go by.
void FCAnnot::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kAnnotRecordVersion);
    zbWriteLE32(out, static_cast<uint32_t>(position.x));
    zbWriteLE32(out, static_cast<uint32_t>(position.y));
    zbWriteLE32(out, static_cast<uint32_t>(animKind));
    fcWriteFloat(out, animStart);
    fcWriteFloat(out, animEnd);
    zbWriteLE32(out, static_cast<uint32_t>(anchors.count));
    for (int i = 0; i < anchors.count; ++i)
        writeAnchor(out, anchors.data[i]);
}

void FCAnnot::read(ZBInStreamBase& in)
{
    if (!in.isOK())
        return;
    int32_t version = 0;
    if (!zbReadLE32(in, &version))
        return;
    if (version != kAnnotRecordVersion) {
        in.setError(kZBOSMalformed);
        return;
    }
    int32_t x = 0, y = 0, kind = 0;
    float start = 0.0f, end = 0.0f;
    // All five values are read before the first member changes, so a stream ending here leaves the
    // annotation as it was. A failure further down can leave the new position and times in place,
    // which is why fcReadAnnot checks the stream afterwards.
    if (!zbReadLE32(in, &x) || !zbReadLE32(in, &y) || !zbReadLE32(in, &kind) || !fcReadFloat(in, &start)
        || !fcReadFloat(in, &end))
        return;
    position = FGPoint(x, y);
    // An unknown kind is kept and written back unchanged; applyEntrance gives it no animation.
    animKind = kind;
    if (start > end) {
        float t = start;
        start = end;
        end = t;
    }
    animStart = start;
    animEnd = end;

    int32_t n = 0;
    if (!zbReadLE32(in, &n))
        return;
    // Passing the element size lets the count be checked against the bytes left: 100 bytes hold at
    // most 3 anchors, since 4 would need 108.
    fcReadCountedArray(in, n, kFCAnnotAnchorBytes, anchors, readAnchor);
}

FCAnnotAnchor* FCAnnot::addRelativeAnchor(int32_t x, int32_t y)
{
    // The values follow the declaration order of FCAnnotAnchor, so a field inserted there shifts
    // them here and in addPointAnchor.
    FCAnnotAnchor a = {true, x, y, 0, 1000, 0, 1000, false, false};
    if (!anchors.append(a))
        return nullptr;
    return &anchors.data[anchors.count - 1];
}

FCAnnotAnchor* FCAnnot::addPointAnchor(int32_t x, int32_t y)
{
    FCAnnotAnchor a = {false, x, y, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, false, false};
    if (!anchors.append(a))
        return nullptr;
    return &anchors.data[anchors.count - 1];
}

// createNode replaces the node, so the entrance has to be applied after it and again on each
// animated build. The test looks at node and not at the result, while the caller still gets
// createNode's answer.
bool FCAnnot::build(FCChartArea* area, FGScene* scene, bool animate)
{
    bool made = createNode(area, scene);
    if (animate && node)
        applyEntrance();
    return made;
}

void FCAnnot::applyEntrance()
{
    // The slides of kinds 3 to 6 start a tenth of the chart's width or
    // height away; they come with the chart-area style, which holds that
    // size. Until then those kinds fade in like kind 2.
    switch (animKind) {
    case kFCAnnotAnimFadeIn:
    case kFCAnnotAnimFromLeft:
    case kFCAnnotAnimFromRight:
    case kFCAnnotAnimFromTop:
    case kFCAnnotAnimFromBottom:
        fadeIn(node, animStart, animEnd);
        break;
    // kFCAnnotAnimNone and unknown kinds end here and leave the node as createNode made it.
    default:
        break;
    }
}

void FCAnnot::addToScene(int orderIndex, FGScene* scene)
{
    if (!node || !scene)
        return;
    node->tag = kFCAnnotNodeTag;
    node->subTag = orderIndex;
    scene->addChild(node);
}

// Either pointer may be null when the caller wants just one time. On false neither is written.
bool FCAnnot::getAnimTimes(float* start, float* end) const
{
    if (animKind == kFCAnnotAnimNone)
        return false;
    if (start)
        *start = animStart;
    if (end)
        *end = animEnd;
    return true;
}

// The type code has to come first because the reader needs it to pick the class. write is virtual,
// so the derived class's whole record follows.
void FCAnnot::writeTyped(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, static_cast<uint32_t>(type));
    zbWriteLE32(out, static_cast<uint32_t>(id));
    write(out);
}

FCChartSelRep* fcAnnotSelReps(FCChartArea* area)
{
    return area ? area->selectionReps : nullptr;
}

// The class's operator new is noexcept, so a failed allocation makes the new expression yield null
// without running the constructor. A null result can therefore mean an unknown code or no memory.
FCAnnot* fcCreateAnnot(FCAnnotsList* owner, int32_t type, int32_t id)
{
    // Each annotation class adds its type code here as it is built; until
    // then a code names nothing that can be made.
    switch (type) {
    case kFCALine:
        return new FCALine(owner, id);
    case kFCABox:
        return new FCABox(owner, id);
    case kFCATextBoxArrow:
        return new FCATextBoxArrow(owner, id);
    case kFCABoxArrow:
        return new FCABoxArrow(owner, id);
    case kFCARightTriangle:
        return new FCARightTriangle(owner, id);
    case kFCATriangle:
        return new FCATriangle(owner, id);
    case kFCADiamond:
        return new FCADiamond(owner, id);
    case kFCAParallelogram:
        return new FCAParallelogram(owner, id);
    case kFCATrapezoid:
        return new FCATrapezoid(owner, id);
    case kFCAHexagon:
        return new FCAHexagon(owner, id);
    case kFCAOctagon:
        return new FCAOctagon(owner, id);
    case kFCACross:
        return new FCACross(owner, id);
    case kFCA5PStar:
        return new FCA5PStar(owner, id);
    case kFCALightningBolt:
        return new FCALightningBolt(owner, id);
    case kFCAExplosion1:
        return new FCAExplosion1(owner, id);
    case kFCAExplosion2:
        return new FCAExplosion2(owner, id);
    case kFCAPentagon:
        return new FCAPentagon(owner, id);
    case kFCALightningBolt2:
        return new FCALightningBolt2(owner, id);
    case kFCACheckMark:
        return new FCACheckMark(owner, id);
    default:
        return nullptr;
    }
}

FCAnnot* fcReadAnnot(FCAnnotsList* owner, ZBInStreamBase& in)
{
    if (!in.isOK())
        return nullptr;
    int32_t type = 0, id = 0;
    if (!zbReadLE32(in, &type) || !zbReadLE32(in, &id))
        return nullptr;
    // The entry has no length, so an annotation that cannot be made cannot
    // be skipped either: the record is malformed from here on.
    FCAnnot* annot = fcCreateAnnot(owner, type, id);
    if (!annot) {
        in.setError(kZBOSMalformed);
        return nullptr;
    }
    annot->read(in);
    // The half-filled annotation is deleted here through the virtual destructor, so the caller
    // takes ownership only of one read completely.
    if (!in.isOK()) {
        delete annot;
        return nullptr;
    }
    return annot;
}
