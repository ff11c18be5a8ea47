/*
 * Keeps a shape as a box centred on its position, with a turn in degrees and an optional owned
 * text, and converts points between that centred frame and the chart. Size, angle and text are the
 * shared state that the matrices, the record and the text handling work from. Point conversions
 * are plain integer sums for angle 0 and go through the matrices otherwise. Once a shape's group
 * is drawn, placeNode turns it, places it and wraps it as the annotation's node.
 */
#include "chart/annotations/annot_shape.h"

#include <cmath>

#include "chart/annotations/annot_text.h"
#include "chart/styles/color_xform.h"
#include "chart/styles/font_style.h"
#include "chart/styles/style_fields.h"
#include "io/stream.h"
#include "scene/float_to_int.h"
#include "scene/node.h"

namespace {

constexpr int32_t kShapeRecordVersion = 1;

// The magnitude of a negative dimension; INT32_MIN has none in 32 bits and
// saturates.
int32_t magnitude(int32_t v)
{
    return v < 0 ? fcClampInt(-int64_t(v)) : v;
}

} // namespace

FCAShape::FCAShape(FCAnnotsList* owner_, int32_t type_, int32_t id_)
    : FCAnnot(owner_, type_, id_), angle(0), size(1000, 600), text(nullptr)
{
    position = FGPoint(400, 400);
}

FCAShape::~FCAShape()
{
    delete text;
}

FCAnnotText* FCAShape::getText() const
{
    return text;
}

bool FCAShape::canRotate() const
{
    return true;
}

void FCAShape::realize(FGLib* lib)
{
    if (text)
        text->realize(lib);
}

void FCAShape::copyFrom(FCAnnot const& source)
{
    // Without type information at run time, the type code is what says that
    // the source is a shape of this class.
    if (&source == this || source.type != type)
        return;
    FCAnnot::copyFrom(source);
    FCAShape const& from = static_cast<FCAShape const&>(source);
    angle = from.angle;
    size = from.size;
    if (!from.text) {
        deleteText();
        return;
    }
    // Angle and size are already copied here, so running out of memory leaves a shape with the
    // source's box but no text.
    FCAnnotText* own = getOrCreateText();
    if (own)
        own->copyFrom(*from.text);
}

FGPoint FCAShape::localToWorld(FGPoint p) const
{
    // Angle 0 stays in integers because single precision holds every whole number only up to
    // 16777216; larger coordinates could be rounded on the matrix path.
    if (angle == 0)
        return fcPointAt(int64_t(p.x) + position.x, int64_t(p.y) + position.y);
    FGMatrix m;
    getLocalToWorldMatrix(m);
    float x = 0.0f, y = 0.0f;
    m.map(float(p.x), float(p.y), &x, &y);
    return FGPoint(fgRoundFloat(x), fgRoundFloat(y));
}

FGPoint FCAShape::worldToLocal(FGPoint p) const
{
    if (angle == 0)
        return fcPointAt(int64_t(p.x) - position.x, int64_t(p.y) - position.y);
    FGMatrix m;
    getWorldToLocalMatrix(m);
    float x = 0.0f, y = 0.0f;
    m.map(float(p.x), float(p.y), &x, &y);
    return FGPoint(fgRoundFloat(x), fgRoundFloat(y));
}

// Angle 90 gives r of about -1.57, so c is near 0 and s near -1: local point (100, 0) lands about
// 100 above the centre. The result only tells whether a turn is present; out is filled in both
// cases.
bool FCAShape::getLocalToWorldMatrix(FGMatrix& out) const
{
    float px = float(position.x);
    float py = float(position.y);
    if (angle == 0) {
        out = FGMatrix(1.0f, 1.0f, 0.0f, 0.0f, px, py);
        return false;
    }
    // Negating the float rather than the integer gives the same product and
    // cannot overflow.
    float r = -float(angle) * kFCDegreesToRadians;
    float c = std::cos(r);
    float s = std::sin(r);
    out = FGMatrix(c, c, s, -s, px, py);
    return true;
}

bool FCAShape::getWorldToLocalMatrix(FGMatrix& out) const
{
    float px = float(position.x);
    float py = float(position.y);
    if (angle == 0) {
        out = FGMatrix(1.0f, 1.0f, 0.0f, 0.0f, -px, -py);
        return false;
    }
    float r = float(angle) * kFCDegreesToRadians;
    float c = std::cos(r);
    float s = std::sin(r);
    // The translation is the position turned by the inverse and negated, which makes position
    // itself map to (0, 0).
    out = FGMatrix(c, c, s, -s, -px * c + py * s, -px * s - py * c);
    return true;
}

void FCAShape::applyColorXForm(FCColorXForm* xform)
{
    if (xform && text)
        text->applyColorXForm(*xform);
}

void FCAShape::scale(float f)
{
    FCAnnot::scale(f);
    size.x = fcScaleSize(size.x, f);
    size.y = fcScaleSize(size.y, f);
    if (text)
        text->scale(f);
}

void FCAShape::collectFonts(FCFontList* fonts, bool onlyUsed)
{
    if (fonts && text)
        text->collectFonts(*fonts, onlyUsed);
}

void FCAShape::collectBitmaps(ZBTArray<int>*) {}

void FCAShape::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kShapeRecordVersion);
    FCAnnot::write(out);
    zbWriteLE32(out, uint32_t(size.x));
    zbWriteLE32(out, uint32_t(size.y));
    // setAngle keeps values of a full turn or more, so the remainder is taken here: 725 is written
    // as 5 and -450 as -90.
    zbWriteLE32(out, uint32_t(angle % 360));
    out.writeUByte(text ? 1 : 0);
    if (text)
        text->write(out);
}

void FCAShape::read(ZBInStreamBase& in)
{
    if (!fcReadVersion1(in))
        return;
    FCAnnot::read(in);
    if (!in.isOK())
        return;
    // The values go into locals first, so a stream that ends among them leaves size, angle and
    // text as they were, although the FCAnnot part has already been read.
    int32_t width = 0, height = 0, turn = 0;
    unsigned char hasText = 0;
    if (!zbReadLE32(in, &width) || !zbReadLE32(in, &height) || !zbReadLE32(in, &turn) || !in.readUByte(&hasText))
        return;
    size = FGPoint(width, height);
    angle = turn % 360;
    if (!hasText) {
        deleteText();
        return;
    }
    FCAnnotText* own = getOrCreateText();
    if (!own) {
        // The text record is still unread at this point; the error stops FCAShapeGen::read from
        // taking its bytes for the line that follows.
        in.setError(kZBOSNoMemory);
        return;
    }
    own->read(in);
}

bool FCAShape::isShapeGen() const
{
    return false;
}

void FCAShape::setSize(FGPoint s)
{
    // With position (400, 400), a size of (-300, 200) is stored as (300, 200) and the shape moves
    // to (100, 400).
    size = FGPoint(magnitude(s.x), magnitude(s.y));
    if (s.x < 0 || s.y < 0)
        setPosition(fcPointAt(int64_t(position.x) + (s.x < 0 ? s.x : 0), int64_t(position.y) + (s.y < 0 ? s.y : 0)));
}

void FCAShape::setSizePosition(FGPoint s, FGPoint p)
{
    setSize(s);
    // Comes after setSize so that p is applied last, over the shift a negative size causes.
    setPosition(p);
}

void FCAShape::initSizePosition(FGPoint s, FGPoint p)
{
    setSizePosition(s, p);
}

float FCAShape::getDefaultAspectRatio() const
{
    return 1.0f;
}

void FCAShape::getTextRect(FGRect& out) const
{
    out = localRect();
}

FCAnnotText* FCAShape::getOrCreateText()
{
    if (!text)
        text = new FCAnnotText(this);
    return text;
}

void FCAShape::deleteText()
{
    delete text;
    text = nullptr;
}

void FCAShape::setAngle(int32_t a)
{
    angle = a;
}

FGPoint FCAShape::anchorToLocal(int i) const
{
    if (i < 0 || i >= anchors.count)
        return FGPoint();
    return fcAnchorLocalPoint(anchors.data[i], size.x, size.y);
}

// The far side is the size minus the truncated half, so odd sizes lose nothing: a width of 1001
// runs from -500 to 501.
FGRect FCAShape::localRect() const
{
    // Every 32-bit width has halves that fit: no step here can overflow.
    return FGRect(-(size.x / 2), size.x - size.x / 2, -(size.y / 2), size.y - size.y / 2);
}

// Overwrites node without deleting what it held, so an older node must be gone before the call;
// createNodeIn sees to that.
bool FCAShape::placeNode(FGNode* group)
{
    if (!group)
        return false;
    if (angle != 0) {
        group->rotation.value = -float(angle) * kFCDegreesToRadians;
        group->rotation.setConstant();
    }
    group->position.value = ZBVector2T<float>(float(position.x), float(position.y));
    group->position.setConstant();
    FGNode* wrapper = new FGNode();
    if (!wrapper) {
        delete group;
        return false;
    }
    wrapper->addChild(group);
    // The parent link tells whether addChild took the group. If it did not, the wrapper does not
    // own it and the two are deleted separately.
    if (group->parent != wrapper) {
        delete group;
        delete wrapper;
        return false;
    }
    node = wrapper;
    return true;
}
