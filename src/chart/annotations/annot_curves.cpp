/*
 * Turns the size and handle of four curved figures into closed polygons and into a rectangle for
 * their text. Outlines are built in the box's own frame, origin at the top-left corner and y
 * downwards, while the text rectangle is given about the centre. The oval, the rounded box and the
 * block arc fill one outline; the donut declares itself complex and fills two. Constructors add
 * the handle with its default, and the geometry methods repeat that default when they read it, so
 * both places must change together.
 */
#include "chart/annotations/annot_curves.h"

#include <cmath>

#include "base/double_convert.h"
#include "chart/annotations/shape_outline_math.h"

namespace {

float const kTwoPi = 6.2831855f;
float const kHalfPi = 1.5707964f;
float const kPi = 3.1415927f;

// Truncated toward zero, saturated.
int64_t truncInt(float v) { return zbDoubleToInt(v); }

// The text rectangle of the oval and the donut: the box of the ellipse's
// points at 45 degrees, in the centred frame, inset by half the line width.
FGRect ovalTextRect(FCAShapeGen const& shape)
{
    // For a 1000 x 600 box and line width 20, the half sizes truncate to 353 and 212, and the
    // inset of 10 leaves -343 .. 343 by -202 .. 202.
    float hw = float(shape.size.x) * 0.5f, hh = float(shape.size.y) * 0.5f;
    int64_t inset = shape.line.width / 2;
    return FGRect(fcSat32(truncInt(hw * -0.707f) + inset), fcSat32(truncInt(hw * 0.707f) - inset),
                  fcSat32(truncInt(hh * -0.707f) + inset), fcSat32(truncInt(hh * 0.707f) - inset));
}

// n samples of the ellipse of radii rx, ry about (cx, cy), turning by
// step·i/n radians at sample i, then the first point again.
void addEllipse(ZBTArray<FGPoint>& outline, int32_t n, float step, float rx, float ry, int64_t cx, int64_t cy)
{
    // The loop stops before the full turn; copying point 0 then closes the figure exactly, which a
    // rounded angle might not. The copy takes the outline's first point, so the outline must be
    // empty on entry.
    for (int32_t i = 0; i < n; ++i) {
        float theta = float(i) * step / float(n);
        outline.append(fcSatPoint(truncInt(rx * cosf(theta)) + cx, cy + truncInt(ry * sinf(theta))));
    }
    if (outline.count > 0)
        outline.append(outline.data[0]);
}

} // namespace

// ---- oval

FCAOval::FCAOval(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCAOval, id) {}
FCAOval::~FCAOval() {}
float FCAOval::getDefaultAspectRatio() const { return 1.0f; }
void FCAOval::getTextRect(FGRect& r) const { r = ovalTextRect(*this); }

void FCAOval::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    int32_t w = size.x, h = size.y;
    outline.clear();
    addEllipse(outline, fcCurveSamples(w, h), kTwoPi, float(w) * 0.5f, float(h) * 0.5f, w / 2, h / 2);
}

void FCAOval::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCAOval::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

// ---- rounded box

FCARoundedBox::FCARoundedBox(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCARoundedBox, id)
{
    fcAddShapeAnchor(*this, 187, -125, 0, 499, -125, -125, false, true);
}
FCARoundedBox::~FCARoundedBox() {}

void FCARoundedBox::getTextRect(FGRect& r) const
{
    int32_t w = size.x, h = size.y;
    // For 1000 x 600 and handle 187 the radius is 112 and c is 32, so the text spans 32 .. 968 by
    // 32 .. 568 before the line's inset.
    float rf = float(fcMulDiv(fcHandleX(*this, 0, 187), w < h ? w : h, 1000));
    // About 1 − cos 45°: the corner's inset at its middle.
    int64_t c = truncInt(rf * 0.29299998f);
    r = fcShapeTextRect(w, h, line.width, c, int64_t(w) - c, c, int64_t(h) - c);
}

void FCARoundedBox::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    int64_t w = size.x, h = size.y;
    int64_t r = fcMulDiv(fcHandleX(*this, 0, 187), w < h ? w : h, 1000);
    float rf = float(r);
    // Each corner: its arc's start angle and the centre of its circle.
    struct Corner {
        float start;
        int64_t cx, cy;
    } const corners[] = {{-kPi, r, r}, {-kHalfPi, w - r, r}, {0.0f, w - r, h - r}, {kHalfPi, r, h - r}};
    outline.clear();
    // The corners run clockwise from the top left, so each arc ends where a straight side begins,
    // and joining the points draws the sides.
    for (Corner const& corner : corners) {
        for (int i = 0; i < 16; ++i) {
            // Dividing by 15 puts samples on both ends of the quarter turn; with 16 each arc would
            // stop short and the sides would slant.
            float theta = float(i) / 15.0f * kHalfPi + corner.start;
            outline.append(fcSatPoint(corner.cx + truncInt(rf * cosf(theta)), corner.cy + truncInt(rf * sinf(theta))));
        }
    }
    if (outline.count > 0)
        outline.append(outline.data[0]);
}

void FCARoundedBox::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCARoundedBox::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

// ---- donut

FCADonut::FCADonut(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCADonut, id)
{
    // At 500 the hole's radius would be 0, at 0 the ring would have no thickness; the range stays
    // clear of both.
    fcAddShapeAnchor(*this, 250, 500, 5, 495, 500, 500, false, true);
}
FCADonut::~FCADonut() {}
float FCADonut::getDefaultAspectRatio() const { return 1.0f; }
void FCADonut::getTextRect(FGRect& r) const { r = ovalTextRect(*this); }
bool FCADonut::isComplexShape() const { return true; }

void FCADonut::getComplexShape(FCAOutlineList& outlines, ZBTArray<bool>& solid)
{
    int32_t w = size.x, h = size.y, ax = fcHandleX(*this, 0, 250);
    float wf = float(w), hf = float(h);
    // At 1000 x 600 and handle 250 the outer radii are 500 and 300, the inner ones 250 and 150:
    // the ring is thinner where the box is shorter.
    float rx = wf * 0.5f;
    float irx = rx - float(fcMulDiv(w, ax, 1000));
    float ry, iry;
    if (w != 0) {
        ry = hf * rx / wf;
        iry = hf * irx / wf;
    } else {
        // Without width the heights' ratios are 0/0: they take their limits
        // as the width goes to 0.
        ry = hf * 0.5f;
        iry = hf * float(500 - int64_t(ax)) / 1000.0f;
    }
    int32_t n = fcCurveSamples(w, h);
    if (ZBTArray<FGPoint>* outer = fcAddOutline(outlines, solid, true))
        addEllipse(*outer, n, kTwoPi, rx, ry, w / 2, h / 2);
    // The hole runs the other way round.
    if (ZBTArray<FGPoint>* inner = fcAddOutline(outlines, solid, false))
        addEllipse(*inner, n, -kTwoPi, irx, iry, w / 2, h / 2);
}

void FCADonut::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCADonut::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

// ---- block arc

FCABlockArc::FCABlockArc(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCABlockArc, id)
{
    fcAddShapeAnchor(*this, 250, 500, 5, 995, 0, 1000, false, false);
}
FCABlockArc::~FCABlockArc() {}
float FCABlockArc::getDefaultAspectRatio() const { return 1.0f; }

void FCABlockArc::getTextRect(FGRect& r) const
{
    r = fcShapeTextRect(size.x, size.y, line.width, 0, size.x, 0, size.y);
}

void FCABlockArc::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    int64_t w = size.x, h = size.y;
    int64_t ax = fcHandleX(*this, 0, 250), ay = fcHandleY(*this, 0, 500);
    outline.clear();
    float b = float(ay - 500), c = float(ax - 500);
    // The handle's direction in whole degrees (y downwards) and its mirror
    // about the vertical axis.
    int64_t e = truncInt(atan2f(b, c) * 57.295776f);
    // Moves the angle into -90 .. 269, cut at straight up, so that 180 - fwd mirrors it without
    // wrapping: upper left, -135, becomes 225 and mirrors to -45.
    int64_t fwd = e < -90 ? e + 360 : e;
    int64_t mirror = 180 - fwd;
    int64_t hi, lo;
    if (mirror < fwd) {
        hi = fwd;
        lo = mirror;
    } else if (mirror == fwd) {
        // With the handle straight below the centre, the one degree keeps a narrow gap: the band
        // runs from 91 to 450.
        hi = mirror + 1;
        lo = mirror;
    } else {
        hi = mirror;
        lo = fwd;
    }
    // A handle right of the centre selects the arc through the bottom, any other the arc through
    // the top. The default (250, 500) points at 180 with mirror 0, so the band covers 180 .. 360,
    // the upper half.
    float start = float(ax > 500 ? lo : hi), end = float(ax > 500 ? hi : lo + 360);
    float o = start * 0.017453292f, t = end * 0.017453292f;
    float r = sqrtf(c * c + b * b);
    float bigger = float(w > h ? w : h);
    // A full turn's samples times the arc's share of it: a larger side of 10000 gives 160 for the
    // turn, about 80 for half. The floor of 32 also keeps the divisor last above 0.
    int64_t k = truncInt(bigger * 32.0f / 2000.0f * fabsf(o - t) / kTwoPi);
    if (k < 32)
        k = 32;
    if (k > kFCMaxShapeSamples)
        k = kFCMaxShapeSamples;
    float sx = float(w) / 1000.0f, sy = float(h) / 1000.0f, last = float(k - 1);
    for (int64_t i = 0; i < k; ++i) {
        float a = float(i) / last * (t - o) + o;
        outline.append(fcSatPoint(truncInt(sx * 500.0f * cosf(a)) + w / 2, truncInt(sy * 500.0f * sinf(a)) + h / 2));
    }
    // The second edge runs back from end to start, so both edges join into one polygon with
    // straight ends. Its radius r is the handle's distance from the centre in thousandths.
    for (int64_t j = 0; j < k; ++j) {
        float a = float(j) / last * (o - t) + t;
        outline.append(fcSatPoint(truncInt(sx * r * cosf(a)) + w / 2, truncInt(sy * r * sinf(a)) + h / 2));
    }
    if (outline.count > 0)
        outline.append(outline.data[0]);
}

void FCABlockArc::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCABlockArc::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }
