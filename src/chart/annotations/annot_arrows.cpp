/*
 * Turns one to three draggable handles into the outlines and text rectangles of arrow-shaped
 * annotations. Each constructor adds its handles in thousandths of the shape's size; the text and
 * outline methods read them again with the same values as fallbacks, so a changed default has to
 * be changed in all of these places. Outlines are in twips from the top-left corner (0, 0) to (w,
 * h). Most shapes are straight-edged polygons, the striped arrow consists of several outlines, and
 * the curved arrow is computed along an ellipse. Records go through one shared pair of read and
 * write functions.
 */
#include "chart/annotations/annot_arrows.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "base/double_convert.h"
#include "chart/annotations/shape_outline_math.h"

namespace {

// Handle 0 of a shape: x and y, or the defaults when the record held none.
struct Handle {
    // Kept in 64 bits so that products of two handle values, or of a handle and a size, are not
    // formed in 32 bits.
    int64_t x, y;
    Handle(FCAShapeGen const& shape, int32_t defX, int32_t defY)
        : x(fcHandleX(shape, 0, defX)), y(fcHandleY(shape, 0, defY))
    {
    }
};

// The outlines of the block arrows draw a shaft inset of at most 499
// thousandths: the shaft never vanishes or turns inside out.
int64_t limit499(int64_t v) { return v < 499 ? v : 499; }

// Where the slanted side of a right-pointing head crosses the shaft's edge,
// thousandths of the width. (2·ax·ay)/1000 is taken as ax·ay/500, the same
// quotient, whose product stays within 64 bits for any stored handle.
int64_t headRight(Handle const& a) { return fcClampThousandths(a.x + 2 * a.y - a.x * a.y / 500); }

// The same for the head of a vertical arrow, thousandths of the height.
int64_t headVertical(Handle const& a) { return fcClampThousandths(1000 + 2 * a.x - a.y - a.x * (1000 - a.y) / 500); }

// Appends the points (x, y) in order, saturated.
void addPoints(ZBTArray<FGPoint>& outline, std::initializer_list<std::pair<int64_t, int64_t>> points)
{
    for (auto const& p : points)
        outline.append(fcSatPoint(p.first, p.second));
}

// The right edge of a text rectangle whose handle put it left of its left
// edge: just beside it.
int64_t keepRightOf(int64_t x0, int64_t x1) { return x1 < x0 - 1 ? x0 + 20 : x1; }

// The single-precision steps of the curved arrow take float operands.
float f(int64_t v) { return float(v); }

} // namespace

// ---- right block arrow

FCABlockRArrow::FCABlockRArrow(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCABlockRArrow, id)
{
    // The handle sits where the head's base meets the shaft: x is the base, y the shaft's inset
    // from the top. The inset ends at 499 because at 500 the upper and lower shaft edges would
    // meet.
    fcAddShapeAnchor(*this, 750, 250, 0, 1000, 0, 499, false, false);
}
FCABlockRArrow::~FCABlockRArrow() {}
float FCABlockRArrow::getDefaultAspectRatio() const { return 2.0f; }

void FCABlockRArrow::getTextRect(FGRect& r) const
{
    Handle a(*this, 750, 250);
    int64_t w = size.x, h = size.y;
    // The text may reach into the head up to the point where the slanted side crosses the shaft's
    // edge. With the default handle, headRight gives 750 + 500 - 750 · 250 / 500 = 875, so a 2000
    // by 1000 shape has text from x 0 to 1750 and y 250 to 750. The bottom subtracts the same
    // truncated inset as the top, which keeps the two margins equal.
    r = fcShapeTextRect(size.x, size.y, line.width, 0, headRight(a) * w / 1000, a.y * h / 1000, h - a.y * h / 1000);
}

void FCABlockRArrow::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    Handle k(*this, 750, 250);
    int64_t w = size.x, h = size.y;
    // For 2000 by 1000 and the default handle, c is 250 and a is 1500. The shaft then runs from y
    // 250 to 750 and the head from x 1500 to the tip at (2000, 500).
    int64_t c = fcMulDiv(h, limit499(k.y), 1000), a = fcMulDiv(w, k.x, 1000);
    // Emptied first because addPoints appends; a reused array would otherwise keep its former
    // points in front.
    outline.clear();
    // The first point is repeated at the end to close the outline, as in the other polygons here.
    addPoints(outline, {{0, c}, {a, c}, {a, 0}, {w, h / 2}, {a, h}, {a, h - c}, {0, h - c}, {0, c}});
}

void FCABlockRArrow::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCABlockRArrow::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

// ---- left block arrow

FCABlockLArrow::FCABlockLArrow(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCABlockLArrow, id)
{
    // Here x is again the head's base, but the head lies to its left, so a larger x makes a longer
    // head.
    fcAddShapeAnchor(*this, 250, 250, 0, 1000, 0, 499, false, false);
}
FCABlockLArrow::~FCABlockLArrow() {}
float FCABlockLArrow::getDefaultAspectRatio() const { return 2.0f; }

void FCABlockLArrow::getTextRect(FGRect& r) const
{
    Handle a(*this, 250, 250);
    int64_t w = size.x, h = size.y;
    // The mirror image of headRight, with 1000 - x put in for x and the result taken from 1000.
    // The default handle gives 250 - 500 + 250 · 750 / 500 = 125, which is 1000 - 875. At a width
    // of 2000 the text starts at 250.
    int64_t kL = fcClampThousandths(a.x - 2 * a.y + a.y * (1000 - a.x) / 500);
    r = fcShapeTextRect(size.x, size.y, line.width, w * kL / 1000, w, a.y * h / 1000, h - a.y * h / 1000);
}

void FCABlockLArrow::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    Handle k(*this, 250, 250);
    int64_t w = size.x, h = size.y;
    int64_t b = fcMulDiv(h, limit499(k.y), 1000), a = fcMulDiv(k.x, w, 1000);
    outline.clear();
    // Starts at the upper corner of the tail on the right edge and goes round by the lower side,
    // the tip at (0, h / 2) and the upper barb.
    addPoints(outline, {{w, b}, {w, h - b}, {a, h - b}, {a, h}, {0, h / 2}, {a, 0}, {a, b}, {w, b}});
}

void FCABlockLArrow::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCABlockLArrow::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

// ---- up block arrow

FCABlockUArrow::FCABlockUArrow(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCABlockUArrow, id)
{
    // In the upright arrows the two coordinates change roles: x is the shaft's inset, limited to
    // 499, and y the head's base.
    fcAddShapeAnchor(*this, 250, 250, 0, 499, 0, 1000, false, false);
}
FCABlockUArrow::~FCABlockUArrow() {}
float FCABlockUArrow::getDefaultAspectRatio() const { return 0.5f; }

void FCABlockUArrow::getTextRect(FGRect& r) const
{
    Handle a(*this, 250, 250);
    int64_t w = size.x, h = size.y;
    // headVertical measures from the bottom edge, hence the subtraction from h. The default gives
    // 1000 + 500 - 250 - 250 · 750 / 500 = 875; at a height of 2000 the text begins at 2000 - 1750
    // = 250, inside the head, and runs to the bottom.
    r = fcShapeTextRect(size.x, size.y, line.width, a.x * w / 1000, w - a.x * w / 1000, h - headVertical(a) * h / 1000,
                        h);
}

void FCABlockUArrow::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    Handle k(*this, 250, 250);
    int64_t w = size.x, h = size.y;
    // Only the inset goes through limit499; the head's base may lie anywhere along the height. For
    // 1000 by 2000 the defaults give b = 250 and a = 500.
    int64_t b = fcMulDiv(w, limit499(k.x), 1000), a = fcMulDiv(k.y, h, 1000);
    outline.clear();
    addPoints(outline, {{b, h}, {b, a}, {0, a}, {w / 2, 0}, {w, a}, {w - b, a}, {w - b, h}, {b, h}});
}

void FCABlockUArrow::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCABlockUArrow::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

// ---- down block arrow

FCABlockDArrow::FCABlockDArrow(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCABlockDArrow, id)
{
    fcAddShapeAnchor(*this, 250, 750, 0, 499, 0, 1000, false, false);
}
FCABlockDArrow::~FCABlockDArrow() {}
float FCABlockDArrow::getDefaultAspectRatio() const { return 0.5f; }

void FCABlockDArrow::getTextRect(FGRect& r) const
{
    Handle a(*this, 250, 750);
    int64_t w = size.x, h = size.y;
    // headRight with x and y exchanged: 750 + 500 - 250 · 750 / 500 = 875. At a height of 2000 the
    // text ends at 1750, while the head's base is at 1500.
    int64_t kD = fcClampThousandths(a.y + 2 * a.x - a.x * a.y / 500);
    r = fcShapeTextRect(size.x, size.y, line.width, a.x * w / 1000, w - a.x * w / 1000, 0, kD * h / 1000);
}

void FCABlockDArrow::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    Handle k(*this, 250, 750);
    int64_t w = size.x, h = size.y;
    // For 1000 by 2000 the defaults give c = 250 and a = 1500, so the head takes the lowest 500
    // twips.
    int64_t c = fcMulDiv(w, limit499(k.x), 1000), a = fcMulDiv(h, k.y, 1000);
    outline.clear();
    addPoints(outline, {{c, 0}, {w - c, 0}, {w - c, a}, {w, a}, {w / 2, h}, {0, a}, {c, a}, {c, 0}});
}

void FCABlockDArrow::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCABlockDArrow::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

// ---- double horizontal arrow

FCABlockDHArrow::FCABlockDHArrow(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCABlockDHArrow, id)
{
    // Both coordinates end at 499: y to keep the shaft open, x because the same value is used from
    // both ends and two heads of 500 would leave no shaft between them.
    fcAddShapeAnchor(*this, 200, 250, 0, 499, 0, 499, false, false);
}
FCABlockDHArrow::~FCABlockDHArrow() {}
float FCABlockDHArrow::getDefaultAspectRatio() const { return 2.5f; }

void FCABlockDHArrow::getTextRect(FGRect& r) const
{
    Handle a(*this, 200, 250);
    int64_t w = size.x, h = size.y;
    // The right head's base is at 1000 - x, which takes the place of x in headRight. The default
    // gives 800 + 500 - 800 · 250 / 500 = 900, so at a width of 2500 the text runs from 250 to
    // 2250.
    int64_t kH = fcClampThousandths((1000 - a.x) + 2 * a.y - (1000 - a.x) * a.y / 500);
    r = fcShapeTextRect(size.x, size.y, line.width, w - w * kH / 1000, kH * w / 1000, a.y * h / 1000,
                        h - a.y * h / 1000);
}

void FCABlockDHArrow::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    Handle k(*this, 200, 250);
    int64_t w = size.x, h = size.y;
    // b is the length of either head and a the shaft's inset: 500 and 250 for a shape of 2500 by
    // 1000 with the default handle.
    int64_t b = fcMulDiv(w, limit499(k.x), 1000), a = fcMulDiv(h, limit499(k.y), 1000);
    outline.clear();
    addPoints(outline, {{b, a},
                        {w - b, a},
                        {w - b, 0},
                        {w, h / 2},
                        {w - b, h},
                        {w - b, h - a},
                        {b, h - a},
                        {b, h},
                        {0, h / 2},
                        {b, 0},
                        {b, a}});
}

void FCABlockDHArrow::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCABlockDHArrow::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

// ---- double vertical arrow

FCABlockDVArrow::FCABlockDVArrow(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCABlockDVArrow, id)
{
    fcAddShapeAnchor(*this, 250, 200, 0, 499, 0, 499, false, false);
}
FCABlockDVArrow::~FCABlockDVArrow() {}
float FCABlockDVArrow::getDefaultAspectRatio() const { return 0.4f; }

void FCABlockDVArrow::getTextRect(FGRect& r) const
{
    Handle a(*this, 250, 200);
    // One factor serves both ends because the heads are equal. The default gives 1000 + 500 - 200
    // - 250 · 800 / 500 = 900, so at a height of 2500 the text runs from 250 to 2250.
    int64_t w = size.x, h = size.y, kV = headVertical(a);
    r = fcShapeTextRect(size.x, size.y, line.width, a.x * w / 1000, w - a.x * w / 1000, h - kV * h / 1000,
                        kV * h / 1000);
}

void FCABlockDVArrow::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    Handle k(*this, 250, 200);
    int64_t w = size.x, h = size.y;
    // a is the shaft's inset from the sides and b the height of either head, the reverse of the
    // letters in the horizontal double arrow.
    int64_t a = fcMulDiv(w, limit499(k.x), 1000), b = fcMulDiv(h, limit499(k.y), 1000);
    outline.clear();
    addPoints(outline, {{a, b},
                        {0, b},
                        {w / 2, 0},
                        {w, b},
                        {w - a, b},
                        {w - a, h - b},
                        {w, h - b},
                        {w / 2, h},
                        {0, h - b},
                        {a, h - b},
                        {a, b}});
}

void FCABlockDVArrow::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCABlockDVArrow::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

// ---- notched right arrow

FCANotchedRArrow::FCANotchedRArrow(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCANotchedRArrow, id)
{
    fcAddShapeAnchor(*this, 750, 250, 0, 1000, 0, 499, false, false);
}
FCANotchedRArrow::~FCANotchedRArrow() {}
float FCANotchedRArrow::getDefaultAspectRatio() const { return 2.0f; }

namespace {

// The notch's depth, twips, for the shaft inset ay: its sides parallel to
// the head's. The thousandths (2·(500 − ay)·(1000 − ax))/1000, taken as the
// same quotient by 500, are held to 32 bits so that the product by the
// width stays within 64 (handles in range give at most 1000).
int64_t notchDepth(int64_t w, int64_t ax, int64_t ay)
{
    // For the default handle this is 250 · 250 / 500 = 125 thousandths, or 250 twips at a width of
    // 2000. At a height of 1000 the head rises 500 over 500 twips and the notch 250 over 250, the
    // same slope.
    return fcMulDiv(w, fcSat32((500 - ay) * (1000 - ax) / 500), 1000);
}

} // namespace

void FCANotchedRArrow::getTextRect(FGRect& r) const
{
    Handle a(*this, 750, 250);
    int64_t w = size.x, h = size.y;
    int64_t x0 = notchDepth(w, a.x, a.y);
    // A long head with a deep notch can push the notch past the text's right edge. With the handle
    // at (100, 100) and a width of 2000, x0 is 1440 and the head's crossing 560, so the right edge
    // becomes 1460.
    int64_t x1 = keepRightOf(x0, headRight(a) * w / 1000);
    r = fcShapeTextRect(size.x, size.y, line.width, x0, x1, a.y * h / 1000, h - a.y * h / 1000);
}

void FCANotchedRArrow::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    Handle k(*this, 750, 250);
    // The inset is limited once, before both the notch and the shaft use it, so that the notch's
    // sides start exactly at the tail's corners.
    int64_t w = size.x, h = size.y, ay = limit499(k.y);
    int64_t n = notchDepth(w, k.x, ay), a = fcMulDiv(h, ay, 1000), b = fcMulDiv(k.x, w, 1000);
    outline.clear();
    // The point (n, h / 2) just before the closing one cuts the notch; the rest goes round as in
    // the plain right arrow.
    addPoints(outline, {{0, a}, {b, a}, {b, 0}, {w, h / 2}, {b, h}, {b, h - a}, {0, h - a}, {n, h / 2}, {0, a}});
}

void FCANotchedRArrow::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCANotchedRArrow::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

// ---- chevron

FCAChevronRArrow::FCAChevronRArrow(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCAChevronRArrow, id)
{
    // Only x shapes the chevron. y is locked and its range is the single value -125, which places
    // the handle an eighth of the height above the top edge, clear of the outline.
    fcAddShapeAnchor(*this, 750, -125, 0, 1000, -125, -125, false, true);
}
FCAChevronRArrow::~FCAChevronRArrow() {}
float FCAChevronRArrow::getDefaultAspectRatio() const { return 2.0f; }

void FCAChevronRArrow::getTextRect(FGRect& r) const
{
    int64_t w = size.x, h = size.y, ax = fcHandleX(*this, 0, 750);
    // The text lies between the notch's point and the head's base. At a width of 2000 and x = 750
    // that is 500 to 1500. Below x = 500 the two change sides: x = 300 gives 1400 and 600, and
    // keepRightOf makes the right edge 1420.
    int64_t x0 = w - w * ax / 1000;
    r = fcShapeTextRect(size.x, size.y, line.width, x0, keepRightOf(x0, ax * w / 1000), 0, h);
}

void FCAChevronRArrow::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    int64_t w = size.x, h = size.y, p = fcMulDiv(w, fcHandleX(*this, 0, 750), 1000);
    outline.clear();
    // The notch is w - p deep, exactly the length of the head, which keeps the front and back
    // edges parallel.
    addPoints(outline, {{0, 0}, {p, 0}, {w, h / 2}, {p, h}, {0, h}, {w - p, h / 2}, {0, 0}});
}

void FCAChevronRArrow::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCAChevronRArrow::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

// ---- pentagon arrow

FCAPentagonRArrow::FCAPentagonRArrow(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCAPentagonRArrow, id)
{
    fcAddShapeAnchor(*this, 750, -125, 0, 1000, -125, -125, false, true);
}
FCAPentagonRArrow::~FCAPentagonRArrow() {}
float FCAPentagonRArrow::getDefaultAspectRatio() const { return 2.0f; }

void FCAPentagonRArrow::getTextRect(FGRect& r) const
{
    int64_t w = size.x, h = size.y, ax = fcHandleX(*this, 0, 750);
    // The text ends at the head's base and not further in: it uses the full height, and the
    // slanted sides start at the corners there.
    r = fcShapeTextRect(size.x, size.y, line.width, 0, ax * w / 1000, 0, h);
}

void FCAPentagonRArrow::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    // At x = 1000 p equals w and the point flattens into a rectangle; at x = 0 only a triangle
    // remains.
    int64_t w = size.x, h = size.y, p = fcMulDiv(w, fcHandleX(*this, 0, 750), 1000);
    outline.clear();
    addPoints(outline, {{0, 0}, {p, 0}, {w, h / 2}, {p, h}, {0, h}, {0, 0}});
}

void FCAPentagonRArrow::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCAPentagonRArrow::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

// ---- striped right arrow

FCAStrippedRArrow::FCAStrippedRArrow(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCAStrippedRArrow, id)
{
    // The stripes and their gaps take up 5/32 of the width, 156.25 thousandths. The lower limit of
    // 156 keeps the head's base from moving into them.
    fcAddShapeAnchor(*this, 750, 250, 156, 1000, 0, 499, false, false);
}
FCAStrippedRArrow::~FCAStrippedRArrow() {}
float FCAStrippedRArrow::getDefaultAspectRatio() const { return 2.0f; }
// The body and the two stripes are separate polygons, which a single outline could not hold.
bool FCAStrippedRArrow::isComplexShape() const { return true; }

void FCAStrippedRArrow::getTextRect(FGRect& r) const
{
    Handle a(*this, 750, 250);
    int64_t w = size.x, h = size.y;
    // Starts where the body does, right of the stripes. At a width of 3200 the default handle
    // gives text from 500 to 2800.
    r = fcShapeTextRect(size.x, size.y, line.width, w * 5 / 32, headRight(a) * w / 1000, a.y * h / 1000,
                        h - a.y * h / 1000);
}

void FCAStrippedRArrow::getComplexShape(FCAOutlineList& outlines, ZBTArray<bool>& solid)
{
    Handle k(*this, 750, 250);
    int64_t w = size.x, h = size.y;
    int64_t b = fcMulDiv(h, limit499(k.y), 1000), c = fcMulDiv(w, k.x, 1000), d = h - b;
    // At a width of 3200 the thin stripe covers 0 to 100, the wide one 200 to 400, and the body
    // starts at 500, leaving two gaps of 100. Multiplying before dividing keeps the fractions of a
    // 32nd.
    int64_t back = w * 5 / 32, wide0 = w * 2 / 32, wide1 = w * 4 / 32, narrow = w / 32;
    // A null outline skips just that part; the other parts are still tried.
    if (ZBTArray<FGPoint>* arrow = fcAddOutline(outlines, solid, true))
        addPoints(*arrow, {{back, b}, {c, b}, {c, 0}, {w, h / 2}, {c, h}, {c, d}, {back, d}, {back, b}});
    if (ZBTArray<FGPoint>* wide = fcAddOutline(outlines, solid, true))
        addPoints(*wide, {{wide0, b}, {wide1, b}, {wide1, d}, {wide0, d}, {wide0, b}});
    if (ZBTArray<FGPoint>* thin = fcAddOutline(outlines, solid, true))
        addPoints(*thin, {{0, b}, {narrow, b}, {narrow, d}, {0, d}, {0, b}});
}

void FCAStrippedRArrow::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCAStrippedRArrow::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

// ---- callout with a down arrow

FCACalloutDArrow::FCACalloutDArrow(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCACalloutDArrow, id)
{
    // The order of the three handles is fixed, since the methods below address them by index.
    // Handle 0 holds the shaft's inset and the height of the head's base, handle 1 the inset of
    // the head's barbs, and handle 2 the bottom of the box.
    fcAddShapeAnchor(*this, 375, 833, 0, 499, 0, 1000, false, false);
    // Locked below the shape at 1125; only its x is used.
    fcAddShapeAnchor(*this, 250, 1125, 0, 499, 1125, 1125, false, true);
    // Locked left of the shape at -125; only its y is used.
    fcAddShapeAnchor(*this, -125, 666, -125, -125, 0, 1000, true, false);
}
FCACalloutDArrow::~FCACalloutDArrow() {}
float FCACalloutDArrow::getDefaultAspectRatio() const { return static_cast<float>(2.0 / 3.0); }

void FCACalloutDArrow::getTextRect(FGRect& r) const
{
    int64_t w = size.x, h = size.y, a2y = fcHandleY(*this, 2, 666);
    // Text stays in the box above the arrow: at a height of 3000 the default ends it at 1998.
    r = fcShapeTextRect(size.x, size.y, line.width, 0, w, 0, a2y * h / 1000);
}

void FCACalloutDArrow::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    int64_t w = size.x, h = size.y;
    // B is the bottom of the box, D the shaft's inset, A the head's base and E the inset of the
    // barbs. For 2000 by 3000 the defaults give 1998, 750, 2499 and 500.
    int64_t B = fcMulDiv(h, fcHandleY(*this, 2, 666), 1000);
    int64_t D = fcMulDiv(w, fcHandleX(*this, 0, 375), 1000);
    int64_t A = fcMulDiv(h, fcHandleY(*this, 0, 833), 1000);
    int64_t E = fcMulDiv(w, fcHandleX(*this, 1, 250), 1000);
    outline.clear();
    // The arrow keeps its form while E is at most D and B at most A; setAnchor holds the handles
    // to that.
    addPoints(outline, {{0, 0},
                        {w, 0},
                        {w, B},
                        {w - D, B},
                        {w - D, A},
                        {w - E, A},
                        {w / 2, h},
                        {E, A},
                        {D, A},
                        {D, B},
                        {0, B},
                        {0, 0}});
}

void FCACalloutDArrow::setAnchor(int i, int32_t x, int32_t y)
{
    if (i < 0 || i >= anchors.count)
        return;
    FCAnnotAnchor const& own = anchors.data[i];
    // Starts from the handle's own range and then replaces the side where a neighbouring handle is
    // the nearer limit.
    int32_t minX = own.minX, maxX = own.maxX, minY = own.minY, maxY = own.maxY;
    if (i == 0) {
        // The shaft may not become wider than the head, nor the head's base rise above the box.
        // With the other handles at their defaults, dragging handle 0 to (100, 500) stores (250,
        // 666).
        minX = fcHandleX(*this, 1, 250);
        minY = fcHandleY(*this, 2, 666);
    } else if (i == 1) {
        maxX = fcHandleX(*this, 0, 375);
    } else if (i == 2) {
        // The counterpart for the box: its bottom stops at the head's base, so a drag to 900
        // stores 833 by default.
        maxY = fcHandleY(*this, 0, 833);
    }
    // The locks need no test of their own: the constructor gives a locked coordinate equal limits,
    // so the clamp returns that value.
    x = x < minX ? minX : (x < maxX ? x : maxX);
    y = y < minY ? minY : (y < maxY ? y : maxY);
    // The base class does the storing; calling setAnchor without the qualifier would come back to
    // this override.
    FCAnnot::setAnchor(i, x, y);
}

void FCACalloutDArrow::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCACalloutDArrow::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

// ---- curved arrow

FCAZipArrow::FCAZipArrow(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCAZipArrow, id)
{
    // The handle gives a direction from the top-left corner, and the arrow ends where that
    // direction sets the angle on the ellipse.
    fcAddShapeAnchor(*this, 1000, 250, 0, 1000, 0, 1000, false, false);
}
FCAZipArrow::~FCAZipArrow() {}
float FCAZipArrow::getDefaultAspectRatio() const { return 0.5f; }

void FCAZipArrow::getTextRect(FGRect& r) const
{
    r = fcShapeTextRect(size.x, size.y, line.width, 0, size.x, 0, size.y);
}

// The arrow follows the ellipse (w · sin, h · cos) around the top-left corner, from the tail at
// (0, h) towards (w, 0). The outline goes up the inner edge, around the head and back down the
// outer edge, 16 + 3 + 16 = 35 points.
void FCAZipArrow::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    int64_t w = size.x, h = size.y;
    int32_t ax = fcHandleX(*this, 0, 1000), ay = fcHandleY(*this, 0, 250);
    outline.clear();
    // x is passed first because the angle is counted from the downward axis: a handle at (0, 250)
    // gives 0 and one at (1000, 0) a quarter turn. The default (1000, 250) gives about 1.33
    // radians.
    float theta = atan2f(f(ax), f(ay));
    float wf = f(w), hf = f(h);
    float g = sqrtf(wf * wf + hf * hf);
    // Without a handle, or turned back from the tail, the arrow is a stub
    // that fills nothing; so is one without size (g = 0 would divide 0 by 0).
    if ((ax == 0 && ay == 0) || !(theta >= 0.00001f) || g == 0.0f) {
        addPoints(outline, {{0, h}, {10, h}});
        return;
    }
    // The shaft ends at nine tenths of the angle; the last tenth is left for the head.
    float o = theta - theta / 10.0f;
    // The divisor is a quarter turn, so p is 1 for a full arc and falls for shorter ones, which
    // makes them thinner. The default handle gives about 0.9.
    float p = powf(theta / 1.5707964f, 0.5882353f);
    // A tenth of the shorter side, times p: about 90 twips for 1000 by 2000 with the default
    // handle. The floor of 40 keeps small or short arrows from shrinking to a line.
    int64_t t = zbDoubleToInt(f(w < h ? w : h) / 10.0f * p);
    if (t < 40)
        t = 40;
    float m = f(t);

    // The inner edge: the thickness term grows from 0 at the tail to m.
    for (int i = 0; i < 16; ++i) {
        float v = f(i) / 15.0f;
        // The power makes the shaft widen quickly near the tail: halfway along, s is already about
        // 0.63.
        float s = i == 0 ? 0.0f : powf(v, 0.6666667f);
        float phi = v * o;
        float sn = sinf(phi), cs = cosf(phi);
        // Subtracting the offset puts the point inside the ellipse; the return loop adds the same
        // offset to get the outer edge. At i = 0 the offset is zero and the point is (0, h).
        outline.append(fcSatPoint(zbDoubleToInt(wf * sn - m * s * hf * sn / g),
                                  zbDoubleToInt(hf * cs - m * s * wf * cs / g)));
    }
    // The head: inner barb, tip on the ellipse, outer barb.
    float t2 = 2.0f * m, so = sinf(o), co = cosf(o);
    // Both barbs stand at the angle where the shaft ends but at twice its offset, so they project
    // beyond its edges by m on either side.
    outline.append(fcSatPoint(zbDoubleToInt(wf * so - t2 * hf * so / g), zbDoubleToInt(hf * co - t2 * wf * co / g)));
    outline.append(fcSatPoint(zbDoubleToInt(wf * sinf(theta)), zbDoubleToInt(hf * cosf(theta))));
    outline.append(fcSatPoint(zbDoubleToInt(t2 * hf * so / g + wf * so), zbDoubleToInt(t2 * wf * co / g + hf * co)));
    // The outer edge back to the tail, ending on (0, h).
    for (int j = 0; j < 16; ++j) {
        // Runs from 1 down to 0, so the return begins at the angle of the barbs. The last step is
        // set to exactly 0 instead of being computed, which closes the outline on its first point.
        float v = j < 15 ? 1.0f - f(j) / 15.0f : 0.0f;
        float s = j < 15 ? powf(v, 0.6666667f) : 0.0f;
        float phi = v * o;
        float sn = sinf(phi), cs = cosf(phi);
        outline.append(fcSatPoint(zbDoubleToInt(m * s * hf * sn / g + wf * sn),
                                  zbDoubleToInt(m * s * wf * cs / g + hf * cs)));
    }
}

void FCAZipArrow::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCAZipArrow::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }
