/*
 * Gives straight-edged shapes their outlines and text rectangles, worked out anew on each call
 * from the current size, the line width and, for some shapes, one handle. The simpler figures are
 * built point by point from fractions of the box; the others scale a fixed point table to it.
 * Outline coordinates start at the top-left corner with y downwards. A handle's x is a share of
 * the width, even where the same length is also cut from the height. The default given to
 * fcHandleX repeats the constructor's, so the two must change together.
 */
#include "chart/annotations/annot_polygons.h"

#include <cmath>

#include "base/double_convert.h"
#include "chart/annotations/shape_outline_math.h"

namespace {

// The handles of the one-handle polygons whose y is locked: (x, y) default,
// x range.
void addLockedHandle(FCAShapeGen& shape, int32_t x, int32_t y, int32_t maxX)
{
    // Passing y as both ends of its own range pins it, so the handle can only slide sideways
    // between 0 and maxX.
    fcAddShapeAnchor(shape, x, y, 0, maxX, y, y, false, true);
}

// The text rectangle centred in the box with c times its width and height:
// the rounding of w·c happens in single precision.
FGRect centredTextRect(FCAShapeGen const& shape, float c)
{
    // For 1000 x 600 and c = 0.6 the text is 600 x 360, so x0 is 200 and y0 is 120. Taking the far
    // edges as w - x0 and h - y0 keeps opposite margins equal, also for odd sizes.
    int32_t w = shape.size.x, h = shape.size.y;
    int64_t x0 = w / 2 - zbDoubleToInt(float(w) * c + 0.5f) / 2;
    int64_t y0 = h / 2 - zbDoubleToInt(float(h) * c + 0.5f) / 2;
    return fcShapeTextRect(w, h, shape.line.width, x0, int64_t(w) - x0, y0, int64_t(h) - y0);
}

// The cut limit of the cross and the octagon: the cut, a share of the
// width, stays within half the height.
int32_t limitCut(FCAShapeGen const& shape, int32_t x)
{
    int64_t w = shape.size.x, h = shape.size.y;
    // With no width there is no share to limit: the handle is kept.
    if (w == 0)
        return x;
    // For 2000 x 600 and x = 250 the cut is 500, more than half the height, so it becomes 300 and
    // the handle comes back as 150. Both divisions truncate, so a handle within the limit can also
    // come back slightly smaller: 250 at width 1001 returns 249.
    int64_t cut = int64_t(x) * w / 1000;
    if (h / 2 < cut)
        cut = h / 2;
    return fcSat32(cut * 1000 / w);
}

// Corners in drawing order, x then y. Each table reaches from 0 to its grid's full width and
// height, here 726 by 692, so the scaled figure fills the box; moving an outermost point means
// changing the grid size passed to fcTableOutline too. The closing point is not stored.
int16_t const kStar[][2] = {{364, 0}, {448, 266}, {726, 266}, {500, 430}, {586, 692},
                            {364, 531}, {144, 692}, {227, 430}, {0, 266}, {279, 266}};
int16_t const kPentagon[][2] = {{365, 0}, {731, 266}, {587, 694}, {142, 694}, {0, 266}};
int16_t const kExplosion1[][2] = {{625, 0},   {609, 233}, {791, 197}, {719, 319}, {906, 356}, {758, 456},
                                  {932, 576}, {725, 561}, {779, 783}, {604, 627}, {569, 854}, {454, 648},
                                  {366, 932}, {332, 678}, {206, 762}, {244, 605}, {9, 632},   {160, 512},
                                  {0, 376},   {198, 331}, {17, 103},  {313, 276}, {361, 106}, {464, 253}};
int16_t const kExplosion2[][2] = {{636, 0},   {622, 252}, {776, 140}, {706, 284}, {932, 289}, {730, 407},
                                  {785, 487}, {705, 532}, {810, 674}, {630, 620}, {642, 750}, {525, 688},
                                  {500, 811}, {426, 750}, {374, 849}, {324, 782}, {213, 932}, {207, 787},
                                  {58, 771},  {144, 663}, {0, 558},   {170, 499}, {52, 360},  {231, 339},
                                  {195, 159}, {368, 279}, {419, 87},  {493, 189}};
int16_t const kBolt[][2] = {{274, 0},   {414, 197}, {356, 221}, {533, 388}, {475, 416}, {698, 698},
                            {322, 480}, {393, 448}, {163, 313}, {245, 271}, {0, 128}};
int16_t const kBolt2[][2] = {{223, 0}, {125, 179}, {98, 128}, {0, 220}, {98, 48}, {125, 93}};
// A band of constant height: the corners pair up 100 units apart vertically, (233, 0) with (233,
// 100), (83, 148) with (83, 248) and (0, 67) with (0, 167).
int16_t const kCheck[][2] = {{233, 0}, {233, 100}, {83, 248}, {0, 167}, {0, 67}, {83, 148}};

// Takes the number of rows from the array's type, so a table can gain or lose points with no
// second number to update. A plain pointer does not compile here.
template <size_t N>
int countOf(int16_t const (&)[N][2])
{
    return int(N);
}

} // namespace

// ---- right triangle

FCARightTriangle::FCARightTriangle(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCARightTriangle, id) {}
FCARightTriangle::~FCARightTriangle() {}
float FCARightTriangle::getDefaultAspectRatio() const { return 1.0f; }

void FCARightTriangle::getTextRect(FGRect& r) const
{
    int32_t w = size.x, h = size.y;
    // The top right corner of the text, (w / 2, h / 2), is the middle of the slanted side, so the
    // rectangle just fits below it.
    r = fcShapeTextRect(w, h, line.width, 0, w / 2, h / 2, h);
}

void FCARightTriangle::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    int32_t w = size.x, h = size.y;
    outline.clear();
    // The right angle is at the bottom left; the slanted side falls from the top left corner to
    // the bottom right one.
    outline.append(FGPoint(0, 0));
    outline.append(FGPoint(w, h));
    outline.append(FGPoint(0, h));
    outline.append(FGPoint(0, 0));
}

// The class has no fields of its own to store, so the shared helpers do the whole record; write
// and read must keep using the matching pair.
void FCARightTriangle::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCARightTriangle::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

// ---- triangle

FCATriangle::FCATriangle(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCATriangle, id)
{
    // The apex may slide along the whole top edge; at 0 or 1000 one side stands upright.
    addLockedHandle(*this, 500, 0, 1000);
}
FCATriangle::~FCATriangle() {}
// Width over height of an equilateral triangle, about 1.155.
float FCATriangle::getDefaultAspectRatio() const { return static_cast<float>(2.0 / std::sqrt(3.0)); }

void FCATriangle::getTextRect(FGRect& r) const
{
    int64_t w = size.x, h = size.y, ax = fcHandleX(*this, 0, 500);
    // The text starts at half the height, where each side is midway between the apex and its base
    // corner. With width 1000 and handle 300 the apex is at 300 and the text runs from 150 to 650,
    // down to the base.
    r = fcShapeTextRect(size.x, size.y, line.width, w * ax / 2000, (w + w * ax / 1000) / 2, h / 2, h);
}

void FCATriangle::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    int32_t w = size.x, h = size.y, a = fcMulDiv(w, fcHandleX(*this, 0, 500), 1000);
    outline.clear();
    outline.append(FGPoint(a, 0));
    outline.append(FGPoint(w, h));
    outline.append(FGPoint(0, h));
    outline.append(FGPoint(a, 0));
}

void FCATriangle::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCATriangle::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

// ---- diamond

FCADiamond::FCADiamond(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCADiamond, id) {}
FCADiamond::~FCADiamond() {}
float FCADiamond::getDefaultAspectRatio() const { return 1.0f; }

void FCADiamond::getTextRect(FGRect& r) const
{
    int32_t w = size.x, h = size.y;
    // A quarter in from each side puts the text's corners on the middles of the slanted edges: for
    // 1000 x 600 the corner (250, 150) lies on the edge from (500, 0) to (0, 300).
    r = fcShapeTextRect(w, h, line.width, w / 4, w - w / 4, h / 4, h - h / 4);
}

void FCADiamond::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    int32_t w = size.x, h = size.y;
    outline.clear();
    outline.append(FGPoint(w / 2, 0));
    outline.append(FGPoint(w, h / 2));
    outline.append(FGPoint(w / 2, h));
    outline.append(FGPoint(0, h / 2));
    outline.append(FGPoint(w / 2, 0));
}

void FCADiamond::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCADiamond::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

// ---- parallelogram

FCAParallelogram::FCAParallelogram(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCAParallelogram, id)
{
    // The limit of 990 keeps some length in the top and bottom edges; at 1000 both would shrink to
    // points.
    addLockedHandle(*this, 250, 0, 990);
}
FCAParallelogram::~FCAParallelogram() {}
float FCAParallelogram::getDefaultAspectRatio() const { return 1.25f; }

void FCAParallelogram::getTextRect(FGRect& r) const
{
    int32_t w = size.x, h = size.y, ax = fcHandleX(*this, 0, 250);
    // d is the whole slant, e the part of it used up between the top edge and the text's top. For
    // 1000 x 600 and handle 250, d is 250 and e is 50, so the text starts at (200, 120), a point
    // on the left side, and ends at (800, 480).
    int64_t d = int64_t(ax) * w / 1000;
    float q = float(ax) / 1000.0f;
    // The factor q·q/(q + 1) lies in 0 .. 1 for handles in range; a stored
    // handle at -1000 would divide by 0.
    int64_t e = zbDoubleToInt(fcUnitClamp(q * q / (q + 1.0f)) * float(w));
    // With no slant (d = 0) the rectangle takes its limit as the slant
    // vanishes: from the top edge.
    int64_t y0 = d != 0 ? e * h / d : 0;
    r = fcShapeTextRect(w, h, line.width, d - e, w - (d - e), y0, h - y0);
}

void FCAParallelogram::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    int32_t w = size.x, h = size.y;
    int64_t a = fcMulDiv(w, fcHandleX(*this, 0, 250), 1000);
    outline.clear();
    outline.append(fcSatPoint(a, 0));
    outline.append(fcSatPoint(w, 0));
    outline.append(fcSatPoint(w - a, h));
    outline.append(fcSatPoint(0, h));
    outline.append(fcSatPoint(a, 0));
}

void FCAParallelogram::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCAParallelogram::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

// ---- trapezoid

FCATrapezoid::FCATrapezoid(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCATrapezoid, id)
{
    // The handle lies on the bottom edge because that is the edge it shortens; at 500 the edge
    // shrinks to a point.
    addLockedHandle(*this, 250, 1000, 500);
}
FCATrapezoid::~FCATrapezoid() {}
float FCATrapezoid::getDefaultAspectRatio() const { return 1.25f; }

void FCATrapezoid::getTextRect(FGRect& r) const
{
    // The factor puts the text's lower corners on the slanted sides. Handle 250 gives 0.75 / 1.25
    // = 0.6; for 1000 x 600 the corner (200, 480) lies on the side from (0, 0) to (250, 600).
    float q = float(fcHandleX(*this, 0, 250)) / 1000.0f;
    // (1 − q)/(1 + q) lies in 0 .. 1 for handles in range; a stored handle
    // at -1000 would divide by 0.
    r = centredTextRect(*this, fcUnitClamp((1.0f - q) / (1.0f + q)));
}

void FCATrapezoid::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    int32_t w = size.x, h = size.y;
    int64_t a = fcMulDiv(w, fcHandleX(*this, 0, 250), 1000);
    outline.clear();
    outline.append(fcSatPoint(0, 0));
    outline.append(fcSatPoint(w, 0));
    outline.append(fcSatPoint(w - a, h));
    outline.append(fcSatPoint(a, h));
    outline.append(fcSatPoint(0, 0));
}

void FCATrapezoid::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCATrapezoid::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

// ---- hexagon

FCAHexagon::FCAHexagon(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCAHexagon, id)
{
    // At 500 the top and bottom edges shrink to points and the figure is a diamond; at 0 it is the
    // whole box.
    addLockedHandle(*this, 250, 0, 500);
}
FCAHexagon::~FCAHexagon() {}
float FCAHexagon::getDefaultAspectRatio() const { return 1.125f; }

void FCAHexagon::getTextRect(FGRect& r) const
{
    // Handle 250 gives 1 / 1.5, two thirds of the box: for 1000 x 600 the text is 667 x 400 and
    // its corner (167, 100) lies, up to rounding, on the side from (250, 0) to (0, 300).
    float q = float(fcHandleX(*this, 0, 250)) / 1000.0f;
    // 1/(2q + 1) lies in 0 .. 1 for handles in range; a stored handle at
    // -500 would divide by 0.
    r = centredTextRect(*this, fcUnitClamp(1.0f / (2.0f * q + 1.0f)));
}

void FCAHexagon::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    int32_t w = size.x, h = size.y;
    int64_t a = fcMulDiv(w, fcHandleX(*this, 0, 250), 1000);
    outline.clear();
    outline.append(fcSatPoint(a, 0));
    outline.append(fcSatPoint(w - a, 0));
    outline.append(fcSatPoint(w, h / 2));
    outline.append(fcSatPoint(w - a, h));
    outline.append(fcSatPoint(a, h));
    outline.append(fcSatPoint(0, h / 2));
    outline.append(fcSatPoint(a, 0));
}

void FCAHexagon::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCAHexagon::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

// ---- octagon

FCAOctagon::FCAOctagon(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCAOctagon, id)
{
    addLockedHandle(*this, 250, 0, 500);
}
FCAOctagon::~FCAOctagon() {}
float FCAOctagon::getDefaultAspectRatio() const { return 1.0f; }

void FCAOctagon::getTextRect(FGRect& r) const
{
    // Half the cut puts each text corner on the middle of a cut-off corner: width 1000 and handle
    // 250 give a cut of 250 and c = 125.
    int64_t w = size.x, h = size.y, c = w * fcHandleX(*this, 0, 250) / 2000;
    r = fcShapeTextRect(size.x, size.y, line.width, c, w - c, c, h - c);
}

void FCAOctagon::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    int64_t w = size.x, h = size.y;
    // One length, taken from the width, is cut on both axes, so the corners slant at 45 degrees
    // whatever the box's proportions. Past half the height the points at a and h - a would change
    // places, which is why setAnchor limits the handle.
    int64_t a = fcMulDiv(w, fcHandleX(*this, 0, 250), 1000);
    outline.clear();
    outline.append(fcSatPoint(a, 0));
    outline.append(fcSatPoint(w - a, 0));
    outline.append(fcSatPoint(w, a));
    outline.append(fcSatPoint(w, h - a));
    outline.append(fcSatPoint(w - a, h));
    outline.append(fcSatPoint(a, h));
    outline.append(fcSatPoint(0, h - a));
    outline.append(fcSatPoint(0, a));
    outline.append(fcSatPoint(a, 0));
}

// The limit is worked out from the size at the time of the call, so the box needs its size before
// the handle is set. Only x is limited; y passes on unchanged.
void FCAOctagon::setAnchor(int i, int32_t x, int32_t y) { FCAnnot::setAnchor(i, limitCut(*this, x), y); }
void FCAOctagon::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCAOctagon::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

// ---- cross

FCACross::FCACross(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCACross, id)
{
    addLockedHandle(*this, 250, 0, 500);
}
FCACross::~FCACross() {}
float FCACross::getDefaultAspectRatio() const { return 1.0f; }

void FCACross::getTextRect(FGRect& r) const
{
    // The text gets the block where the two bars cross: for 1000 x 600 and handle 250, a is 250
    // and the block spans 250 .. 750 by 250 .. 350.
    int64_t w = size.x, h = size.y, a = fcMulDiv(w, fcHandleX(*this, 0, 250), 1000);
    r = fcShapeTextRect(size.x, size.y, line.width, a, w - a, a, h - a);
}

void FCACross::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    int64_t w = size.x, h = size.y;
    int64_t a = fcMulDiv(w, fcHandleX(*this, 0, 250), 1000);
    // Twelve corners clockwise from the top left of the upper arm, then the first again. Because a
    // serves both axes, the four notches are squares of side a.
    outline.clear();
    outline.append(fcSatPoint(a, 0));
    outline.append(fcSatPoint(w - a, 0));
    outline.append(fcSatPoint(w - a, a));
    outline.append(fcSatPoint(w, a));
    outline.append(fcSatPoint(w, h - a));
    outline.append(fcSatPoint(w - a, h - a));
    outline.append(fcSatPoint(w - a, h));
    outline.append(fcSatPoint(a, h));
    outline.append(fcSatPoint(a, h - a));
    outline.append(fcSatPoint(0, h - a));
    outline.append(fcSatPoint(0, a));
    outline.append(fcSatPoint(a, a));
    outline.append(fcSatPoint(a, 0));
}

// Same limit as the octagon's: with a at half the height the horizontal bar has no height left,
// and beyond it the bar's edges would cross.
void FCACross::setAnchor(int i, int32_t x, int32_t y) { FCAnnot::setAnchor(i, limitCut(*this, x), y); }
void FCACross::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCACross::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

// ---- shapes from point tables. The text rectangles' denominators are the
// stored shapes' own, also where they differ from the table's grid.

FCA5PStar::FCA5PStar(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCA5PStar, id) {}
FCA5PStar::~FCA5PStar() {}
// Width over height of the table's grid; a box with this ratio shows the star in the table's own
// proportions.
float FCA5PStar::getDefaultAspectRatio() const { return static_cast<float>(726.0 / 692.0); }

void FCA5PStar::getTextRect(FGRect& r) const
{
    int64_t w = size.x, h = size.y;
    // The bounds are coordinates found in kStar: 227 and 500 are inner corners left and right, 266
    // is the line of the upper arms, 531 the lowest inner corner. Multiplying before dividing
    // keeps the fraction and needs the 64-bit w and h: in 32 bits the product with 531 would
    // overflow above a size of about four million.
    r = fcShapeTextRect(size.x, size.y, line.width, w * 227 / 726, w * 500 / 726, h * 266 / 692, h * 531 / 692);
}

void FCA5PStar::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    fcTableOutline(outline, size.x, size.y, 726, 692, kStar, countOf(kStar));
}

void FCA5PStar::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCA5PStar::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

FCALightningBolt::FCALightningBolt(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCALightningBolt, id) {}
FCALightningBolt::~FCALightningBolt() {}
float FCALightningBolt::getDefaultAspectRatio() const { return 1.0f; }

void FCALightningBolt::getTextRect(FGRect& r) const
{
    int64_t w = size.x, h = size.y;
    // On a box of twice the grid, 1396 x 1396, the text spans 572 .. 896 by 482 .. 914, a block
    // around the centre.
    r = fcShapeTextRect(size.x, size.y, line.width, w * 286 / 698, w * 448 / 698, h * 241 / 698, h * 457 / 698);
}

void FCALightningBolt::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    fcTableOutline(outline, size.x, size.y, 698, 698, kBolt, countOf(kBolt));
}

void FCALightningBolt::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCALightningBolt::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

FCAExplosion1::FCAExplosion1(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCAExplosion1, id) {}
FCAExplosion1::~FCAExplosion1() {}
float FCAExplosion1::getDefaultAspectRatio() const { return 1.0f; }

void FCAExplosion1::getTextRect(FGRect& r) const
{
    int64_t w = size.x, h = size.y;
    // On a box of twice the grid, 1864 x 1864, the text spans 402 .. 1430 by 558 .. 1346.
    r = fcShapeTextRect(size.x, size.y, line.width, w * 201 / 932, w * 715 / 932, h * 279 / 932, h * 673 / 932);
}

void FCAExplosion1::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    fcTableOutline(outline, size.x, size.y, 932, 932, kExplosion1, countOf(kExplosion1));
}

void FCAExplosion1::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCAExplosion1::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

FCAExplosion2::FCAExplosion2(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCAExplosion2, id) {}
FCAExplosion2::~FCAExplosion2() {}
float FCAExplosion2::getDefaultAspectRatio() const { return 1.0f; }

void FCAExplosion2::getTextRect(FGRect& r) const
{
    int64_t w = size.x, h = size.y;
    // Narrower than the first explosion's rectangle, 390 units of 932 against 514, and almost as
    // high, 400 against 394.
    r = fcShapeTextRect(size.x, size.y, line.width, w * 236 / 932, w * 626 / 932, h * 281 / 932, h * 681 / 932);
}

void FCAExplosion2::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    fcTableOutline(outline, size.x, size.y, 932, 932, kExplosion2, countOf(kExplosion2));
}

void FCAExplosion2::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCAExplosion2::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

FCAPentagon::FCAPentagon(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCAPentagon, id) {}
FCAPentagon::~FCAPentagon() {}
float FCAPentagon::getDefaultAspectRatio() const { return static_cast<float>(731.0 / 694.0); }

void FCAPentagon::getTextRect(FGRect& r) const
{
    int64_t w = size.x, h = size.y;
    // Each product is truncated on its own: a box of 1462 x 1388 gives 288 .. 1232 by 322 .. 1384.
    r = fcShapeTextRect(size.x, size.y, line.width, w * 144 / 731, w * 585 / 694, h * 170 / 731, h * 692 / 694);
}

void FCAPentagon::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    fcTableOutline(outline, size.x, size.y, 731, 694, kPentagon, countOf(kPentagon));
}

void FCAPentagon::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCAPentagon::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

FCALightningBolt2::FCALightningBolt2(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCALightningBolt2, id)
{
}
FCALightningBolt2::~FCALightningBolt2() {}
float FCALightningBolt2::getDefaultAspectRatio() const { return static_cast<float>(223.0 / 220.0); }

void FCALightningBolt2::getTextRect(FGRect& r) const
{
    int64_t w = size.x, h = size.y;
    // A box of twice the grid, 446 x 440, gives 100 .. 352 by 138 .. 306, each bound truncated.
    r = fcShapeTextRect(size.x, size.y, line.width, w * 50 / 223, w * 174 / 220, h * 70 / 223, h * 153 / 220);
}

void FCALightningBolt2::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    // The grid goes in as width, then height, in the order of the table's columns; swapping 223
    // and 220 would stretch the figure past one side of the box and short of another.
    fcTableOutline(outline, size.x, size.y, 223, 220, kBolt2, countOf(kBolt2));
}

void FCALightningBolt2::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCALightningBolt2::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }

FCACheckMark::FCACheckMark(FCAnnotsList* owner, int32_t id) : FCAShapeGen(owner, kFCACheckMark, id) {}
FCACheckMark::~FCACheckMark() {}
float FCACheckMark::getDefaultAspectRatio() const { return static_cast<float>(233.0 / 248.0); }

void FCACheckMark::getTextRect(FGRect& r) const
{
    int64_t w = size.x, h = size.y;
    // The text does not follow the band of the tick: it takes the full height and the width from
    // the left edge to 233 / 248, so 466 of a width of 496.
    r = fcShapeTextRect(size.x, size.y, line.width, 0, w * 233 / 248, 0, h * 248 / 248);
}

void FCACheckMark::getSimpleShape(ZBTArray<FGPoint>& outline)
{
    fcTableOutline(outline, size.x, size.y, 233, 248, kCheck, countOf(kCheck));
}

void FCACheckMark::write(ZBOutStreamBase& out) const { fcWritePredefShape(*this, out); }
void FCACheckMark::read(ZBInStreamBase& in) { fcReadPredefShape(*this, in); }
