/*
 * Turns rectangles, bands, ellipses and half circles into the edge list of a shape, and answers
 * style lookups and bounds from that list. The builders compute their points and pass them through
 * addEdge, addLine or addCurve to appendEdge, which stamps the pen's current styles on each edge.
 * A caller therefore sets the pen before it draws; several builders leave it changed for the next
 * one. An edge or style that cannot be kept sets incomplete, and nothing here clears that flag.
 * Bounds do not follow the edges by themselves: updateBounds has to run after the last append. The
 * record buffer beside the shape holds an exact-size copy of encoded bytes, or nothing and a
 * failed mark.
 */
#include "scene/shape.h"

#include "base/zbx.h"
#include "scene/float_to_int.h"

#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>

namespace {

// Coordinates are computed in 64 bits and held to the int range, so
// rectangles at the edge of the range never overflow.
int32_t clampInt(int64_t v)
{
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : int32_t(v);
}

// Takes corners as 64-bit sums, so that x1 + 1 at INT_MAX stays at INT_MAX instead of wrapping to
// the far side of the drawing.
FGPoint point(int64_t x, int64_t y)
{
    return FGPoint(clampInt(x), clampInt(y));
}

// width / 2 rounded down.
int64_t halfDown(int64_t width)
{
    // Integer division truncates toward zero, so a negative width is turned round first: -3 gives
    // -((3 + 1) / 2) = -2, where -3 / 2 would give -1.
    return width >= 0 ? width / 2 : -((-width + 1) / 2);
}

// Sorts each axis on its own, so p0 and p1 may be any two opposite corners: (9, 2) and (4, 7) give
// x 4 to 9 and y 2 to 7. The results are 64-bit so that callers can add widths to them before
// point() clamps.
void normalise(FGPoint const& p0, FGPoint const& p1, int64_t* x0, int64_t* y0, int64_t* x1, int64_t* y1)
{
    *x0 = p0.x < p1.x ? p0.x : p1.x;
    *x1 = p0.x < p1.x ? p1.x : p0.x;
    *y0 = p0.y < p1.y ? p0.y : p1.y;
    *y1 = p0.y < p1.y ? p1.y : p0.y;
}

// Widens box to hold (x, y). With first set, the point replaces all four sides, so whatever the
// box held before cannot leak into the result.
void include(FGRect& box, bool first, int32_t x, int32_t y)
{
    if (first || x < box.xmin)
        box.xmin = x;
    if (first || x > box.xmax)
        box.xmax = x;
    if (first || y < box.ymin)
        box.ymin = y;
    if (first || y > box.ymax)
        box.ymax = y;
}

// The 32-bit float constants of the eighth-circle arcs: the control point
// and the end point of each arc, deliberately not tan 22.5 degrees and the
// square root of one half.
constexpr float kArcT = 0.414229155f;
constexpr float kArcS = 0.707114577f;

// Points on or around the unit circle, as factors of the radii: the a values run along the first
// axis, the b values along the second.
struct Segment {
    float sa, sb; // start
    float ca, cb; // control
    float ea, eb; // end
};

// Eight arcs from the rightmost point over the top (b = -1) and back, so the inside lies on the
// left of the travel, the fill0 side. Each arc starts with the very constants the previous one
// ends with; both map to the same integer point and the outline has no gaps.
const Segment kEllipse[8] = {
    {1, 0, 1, -kArcT, kArcS, -kArcS},
    {kArcS, -kArcS, kArcT, -1, 0, -1},
    {0, -1, -kArcT, -1, -kArcS, -kArcS},
    {-kArcS, -kArcS, -1, -kArcT, -1, 0},
    {-1, 0, -1, kArcT, -kArcS, kArcS},
    {-kArcS, kArcS, -kArcT, 1, 0, 1},
    {0, 1, kArcT, 1, kArcS, kArcS},
    {kArcS, kArcS, 1, kArcT, 1, 0},
};

// The last four arcs of kEllipse: from (-1, 0) through (0, 1) to (1, 0).
const Segment kHalfCircle[4] = {
    {-1, 0, -1, kArcT, -kArcS, kArcS},
    {-kArcS, kArcS, -kArcT, 1, 0, 1},
    {0, 1, kArcT, 1, kArcS, kArcS},
    {kArcS, kArcS, 1, kArcT, 1, 0},
};

bool sameMatrix(FGMatrix const& a, FGMatrix const& b)
{
    // Bit for bit: a style search must not merge 0.0 and -0.0 or miss NaN.
    float x[6] = {a.a, a.d, a.b, a.c, a.tx, a.ty};
    float y[6] = {b.a, b.d, b.b, b.c, b.tx, b.ty};
    return memcmp(x, y, sizeof x) == 0;
}

// Compares just the fields that the fill's type uses, so leftovers in the others cannot keep two
// equal fills apart. Bitmap fills match by the bitmap member itself, not by its pixels.
bool sameFill(FGFillStyle const& a, FGFillStyle const& b)
{
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case FGFillStyle::kSolid:
        return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
    case FGFillStyle::kLinearGradient:
    case FGFillStyle::kRadialGradient:
        if (a.gradient.count != b.gradient.count)
            return false;
        for (int i = 0; i < a.gradient.usedStops(); ++i) {
            FGGradient::Stop const& s = a.gradient.stops[i];
            FGGradient::Stop const& t = b.gradient.stops[i];
            if (s.red != t.red || s.green != t.green || s.blue != t.blue || s.alpha != t.alpha
                || s.ratio != t.ratio)
                return false;
        }
        return sameMatrix(a.matrix, b.matrix);
    case FGFillStyle::kRepeatedBitmap:
    case FGFillStyle::kClippedBitmap:
        return a.bitmap == b.bitmap && sameMatrix(a.matrix, b.matrix);
    default:
        // A type not listed above equals nothing, not even itself, so a search never finds it.
        return false;
    }
}

// True when the 16-bit edge fields hold the style index unchanged; the
// largest they hold is the largest index the records encode.
bool fitsEdge(int32_t index)
{
    static_assert(FGShape::kMaxStyleIndex == INT16_MAX, "edge indices are 16-bit fields");
    return index >= INT16_MIN && index <= FGShape::kMaxStyleIndex;
}

} // namespace

FGShapeRecords::~FGShapeRecords()
{
    zbx_free_hook(data);
}

void* FGShapeRecords::operator new(size_t size) noexcept
{
    // Because this operator is noexcept, a null from the hook makes the new expression yield null
    // without running the constructor; whoever creates the records has to test the pointer.
    return zbx_malloc_hook(size);
}

void FGShapeRecords::operator delete(void* block) noexcept
{
    zbx_free_hook(block);
}

void FGShapeRecords::fail()
{
    zbx_free_hook(data);
    data = nullptr;
    size = 0;
    failed = true;
}

bool FGShapeRecords::assign(FGByteBuffer const& buffer)
{
    if (buffer.failed || buffer.size < 0) {
        fail();
        return false;
    }
    // A block that already has the right size is reused, so encoding again to the same length asks
    // for no memory.
    if (buffer.size != size || !data) {
        unsigned char* block = nullptr;
        if (buffer.size > 0) {
            // The result goes to block first: when the request is refused, data still points to
            // the old bytes and fail() can free them.
            block = static_cast<unsigned char*>(zbx_realloc_hook(data, size_t(buffer.size)));
            if (!block) {
                fail();
                return false;
            }
        } else {
            zbx_free_hook(data);
        }
        data = block;
        size = buffer.size;
    }
    // An empty buffer leaves data null, which must not reach memcpy even with a length of 0.
    if (size > 0)
        memcpy(data, buffer.data, size_t(size));
    failed = false;
    return true;
}

FGShape::FGShape()
    : FGChar(kShape), penFill0(0), penFill1(0), penLine(0), records(nullptr), penNewPath(true), penHasPoint(false),
      hasAlpha(false), hasLayers(false), dirty(true), keepDegenerate(false), incomplete(false)
{
}

FGShape::~FGShape()
{
    delete records;
}

bool FGShape::empty() const
{
    return edges.count == 0;
}

void FGShape::appendEdge(bool straight, FGPoint const& from, FGPoint const& control, FGPoint const& to)
{
    // The flag is used up here even if the edge is then refused; the shape is incomplete by that
    // point, so the lost path start no longer matters.
    bool newPath = penNewPath;
    penNewPath = false;
    dirty = true;
    // A lost edge, or one whose style indices its 16-bit fields would cut,
    // would silently change the drawing; every output refuses the shape
    // instead.
    if (!fitsEdge(penFill0) || !fitsEdge(penFill1) || !fitsEdge(penLine)) {
        incomplete = true;
        return;
    }
    FGShapeEdge edge;
    edge.isStraight = straight;
    edge.newPath = newPath;
    edge.from = from;
    edge.to = to;
    edge.control = control;
    edge.fill0 = int16_t(penFill0);
    edge.fill1 = int16_t(penFill1);
    edge.line = int16_t(penLine);
    if (!edges.append(edge))
        incomplete = true;
}

void FGShape::appendFillStyle(FGFillStyle const& style)
{
    if (!fillStyles.append(style))
        incomplete = true;
    // After the append the count is the 1-based index of the new style: the first style of a shape
    // gets 1. Equal styles are not merged here; a caller that wants to share one asks
    // findFillStyle first.
    penFill0 = fillStyles.count;
    penFill1 = 0;
    dirty = true;
}

void FGShape::addLine(FGPoint const& from, FGPoint const& to)
{
    appendEdge(true, from, FGPoint(), to);
}

void FGShape::addEdge(FGPoint const& from, FGPoint const& to)
{
    // A skipped edge leaves penNewPath pending, so the path still starts at the next edge stored.
    // With keepDegenerate set, the number of edges does not depend on the coordinates.
    if (from == to && !keepDegenerate)
        return;
    addLine(from, to);
}

void FGShape::addCurve(FGPoint const& from, FGPoint const& control, FGPoint const& to)
{
    appendEdge(false, from, control, to);
}

void FGShape::addQuad(FGPoint const& p1, FGPoint const& p2, FGPoint const& p3, FGPoint const& p4, int32_t fill)
{
    // Stays set after the call, and fill1 is whatever the pen already held.
    penFill0 = fill;
    penNewPath = true;
    addEdge(p1, p2);
    addEdge(p2, p3);
    addEdge(p3, p4);
    addEdge(p4, p1);
}

void FGShape::addRect(FGPoint const& p0, FGPoint const& p1)
{
    int64_t x0, y0, x1, y1;
    normalise(p0, p1, &x0, &y0, &x1, &y1);
    penNewPath = true;
    FGPoint a = point(x0, y0);
    // Runs down the left side first, which puts the inside on the left of the travel, in fill0.
    // Corners (0, 0) and (99, 49) give a rectangle 100 by 50 twips.
    FGPoint b = point(x0, y1 + 1);
    FGPoint c = point(x1 + 1, y1 + 1);
    FGPoint d = point(x1 + 1, y0);
    addEdge(a, b);
    addEdge(b, c);
    addEdge(c, d);
    addEdge(d, a);
}

void FGShape::addBand(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width)
{
    // Splits the width over the outline, the odd twip going outside. For width 5, h is 2: the
    // outer left side lies at x0 + 2 - 5 = x0 - 3 and the inner at x0 + 2, 5 twips apart.
    int64_t h = halfDown(width);
    int64_t left = int64_t(x0) + h - width;
    int64_t right = int64_t(x1) + width - h;
    int64_t top = int64_t(y0) + h - width;
    int64_t bottom = int64_t(y1) + width - h;
    FGPoint o1 = point(left, top), o2 = point(left, bottom), o3 = point(right, bottom), o4 = point(right, top);
    addEdge(o1, o2);
    addEdge(o2, o3);
    addEdge(o3, o4);
    addEdge(o4, o1);
    // The inner path runs the other way round, so the band between them is
    // the filled area.
    FGPoint i1 = point(x0 + h, y0 + h), i2 = point(x1 - h, y0 + h), i3 = point(x1 - h, y1 - h),
            i4 = point(x0 + h, y1 - h);
    addEdge(i1, i2);
    addEdge(i2, i3);
    addEdge(i3, i4);
    addEdge(i4, i1);
}

void FGShape::addRectBand(FGPoint const& p0, FGPoint const& p1, int32_t width)
{
    if (width <= 0)
        return;
    int64_t x0, y0, x1, y1;
    normalise(p0, p1, &x0, &y0, &x1, &y1);
    // Raised once for both contours of the band: the inner one must stay in the same path as the
    // outer, or it would count as an outline of its own and be filled instead of cutting the hole.
    penNewPath = true;
    addBand(int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1), width);
}

void FGShape::addRectFrame(FGPoint const& p0, FGPoint const& p1, int32_t width, FGFillStyle const& style)
{
    if (width < 1)
        return;
    int64_t x0, y0, x1, y1;
    normalise(p0, p1, &x0, &y0, &x1, &y1);
    penNewPath = true;
    appendFillStyle(style);
    addBand(int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1), width);
}

void FGShape::addBorderedRect(FGPoint const& p0, FGPoint const& p1, int32_t width)
{
    int64_t x0, y0, x1, y1;
    normalise(p0, p1, &x0, &y0, &x1, &y1);
    if (width > 0) {
        // The inner rectangle runs down its left side first, so fill0 lies inside it and fill1 on
        // its outer side, in the band. The outer one runs the opposite way, along the top first,
        // and has the band on its right, in fill1 too. The pen's fill0 is 0 afterwards, so a
        // caller drawing a second rectangle sets it again.
        int64_t h = halfDown(width);
        penNewPath = true;
        FGPoint i1 = point(x0 + h, y0 + h), i2 = point(x0 + h, y1 - h), i3 = point(x1 - h, y1 - h),
                i4 = point(x1 - h, y0 + h);
        addLine(i1, i2);
        addLine(i2, i3);
        addLine(i3, i4);
        addLine(i4, i1);
        // The border band lies between this inner rectangle and the outer
        // one: only fill1 reaches it.
        penFill0 = 0;
        int64_t left = x0 + h - width;
        int64_t right = x1 + width - h;
        int64_t top = y0 + h - width;
        int64_t bottom = y1 + width - h;
        FGPoint o1 = point(left, top), o2 = point(right, top), o3 = point(right, bottom), o4 = point(left, bottom);
        addLine(o1, o2);
        addLine(o2, o3);
        addLine(o3, o4);
        addLine(o4, o1);
    } else if (penFill0 != 0) {
        // Without a border nothing may lie outside the rectangle, so a fill1 left in the pen is
        // dropped.
        penFill1 = 0;
        penNewPath = true;
        FGPoint a = point(x0, y0), b = point(x0, y1), c = point(x1, y1), d = point(x1, y0);
        addLine(a, b);
        addLine(b, c);
        addLine(c, d);
        addLine(d, a);
    }
}

void FGShape::addFramedRect(FGPoint const& p0, FGPoint const& p1, int32_t width, FGFillStyle const& interior,
                            FGFillStyle const& frame)
{
    // Either style may be one of this shape's own, which appending moves.
    FGFillStyle inside = interior;
    // Interior is appended after the frame, so a reference into the style array could be stale by
    // then.
    FGFillStyle outside = frame;
    int64_t x0, y0, x1, y1;
    normalise(p0, p1, &x0, &y0, &x1, &y1);
    if (width < 1) {
        penNewPath = true;
        appendFillStyle(inside);
        FGPoint a = point(x0, y0), b = point(x0, y1), c = point(x1, y1), d = point(x1, y0);
        addEdge(a, b);
        addEdge(b, c);
        addEdge(c, d);
        addEdge(d, a);
        return;
    }
    penNewPath = true;
    appendFillStyle(outside);
    addBand(int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1), width);
    int64_t h = halfDown(width);
    // The interior is a path of its own with its own style; its outline coincides with the inner
    // contour of the band, so the two meet without a gap.
    penNewPath = true;
    appendFillStyle(inside);
    FGPoint i1 = point(x0 + h, y0 + h), i2 = point(x0 + h, y1 - h), i3 = point(x1 - h, y1 - h),
            i4 = point(x1 - h, y0 + h);
    addEdge(i1, i2);
    addEdge(i2, i3);
    addEdge(i3, i4);
    addEdge(i4, i1);
}

void FGShape::addEllipse(FGPoint const& p0, FGPoint const& p1)
{
    int64_t x0, y0, x1, y1;
    normalise(p0, p1, &x0, &y0, &x1, &y1);
    if (x0 == x1 || y0 == y1)
        return;
    penNewPath = true;
    float cx = float(x0 + x1) / 2.0f;
    float rx = float(x1 - x0) / 2.0f;
    float cy = float(y0 + y1) / 2.0f;
    float ry = float(y1 - y0) / 2.0f;
    // Adding 0.5 before the conversion rounds positive coordinates to the nearest twip. In the
    // rectangle (0, 0)-(100, 100) the first arc runs from (100, 50) with control (100, 29) to (85,
    // 15).
    auto map = [&](float a, float b) { return FGPoint(fgFloatToInt(rx * a + cx + 0.5f), fgFloatToInt(ry * b + cy + 0.5f)); };
    for (Segment const& s : kEllipse) {
        FGPoint start = map(s.sa, s.sb);
        FGPoint control = map(s.ca, s.cb);
        FGPoint end = map(s.ea, s.eb);
        // In a small ellipse the rounding can put the control point on an end point. Such an arc
        // is drawn as a straight edge, or dropped when its ends coincide as well.
        if ((control != start && control != end) || keepDegenerate)
            addCurve(start, control, end);
        else if (start != end)
            addLine(start, end);
    }
}

void FGShape::addCircle(FGPoint const& centre, int32_t radius)
{
    addEllipse(point(int64_t(centre.x) - radius, int64_t(centre.y) - radius),
               point(int64_t(centre.x) + radius, int64_t(centre.y) + radius));
}

void FGShape::addHalfCircle(FGPoint const& p, FGPoint const& q)
{
    // Stands in for the direction when p equals q, which would otherwise divide by a length of 0.
    // For p = (100, 100) the half circle then runs from (100, 100) through (110, 110) to (120,
    // 100).
    float dx = 20.0f;
    float dy = 0.0f;
    if (p != q) {
        dx = float(int64_t(q.x) - p.x);
        dy = float(int64_t(q.y) - p.y);
    }
    float length = std::sqrt(dx * dx + dy * dy);
    float r = length / 2.0f;
    float ux = dx / length * r;
    float uy = dy / length * r;
    float cx = float(p.x) + ux;
    float cy = float(p.y) + uy;
    // u is the radius along the segment and v is u turned by a quarter, so the bulge lies on the
    // right of the way from p to q: downwards when q is to the right of p.
    float vx = -uy;
    float vy = ux;
    // No 0.5 here: the coordinates are truncated toward zero.
    auto map = [&](float a, float b) { return FGPoint(fgFloatToInt(cx + a * ux + b * vx), fgFloatToInt(cy + a * uy + b * vy)); };

    FGPoint first = map(kHalfCircle[0].sa, kHalfCircle[0].sb);
    // Half circles chain while penHasPoint is set. After p = (0, 0), q = (100, 0) the pen point is
    // (100, 0); a call with the two swapped starts there, needs no joining edge and closes the
    // circle. No new path is started here, so that is up to the caller.
    if (penHasPoint && (penPoint != first || keepDegenerate))
        addLine(penPoint, first);
    FGPoint end = first;
    for (Segment const& s : kHalfCircle) {
        FGPoint start = map(s.sa, s.sb);
        FGPoint control = map(s.ca, s.cb);
        end = map(s.ea, s.eb);
        if (!keepDegenerate && (control == start || control == end)) {
            if (start != end)
                addLine(start, end);
        } else {
            addCurve(start, control, end);
        }
    }
    penPoint = end;
    penHasPoint = true;
}

int FGShape::findFillStyle(FGFillStyle const& style) const
{
    for (int i = 0; i < fillStyles.count; ++i) {
        // The result can go straight into a pen index, where 0 means no fill.
        if (sameFill(fillStyles.data[i], style))
            return i + 1;
    }
    return 0;
}

void FGShape::reserve(int moreEdges, FGFillStyle const* fills, int count)
{
    int added = 0;
    for (int i = 0; i < count; ++i) {
        bool known = findFillStyle(fills[i]) != 0;
        // A style repeated within fills is counted at its first occurrence. With B already in the
        // shape, the list A, B, A adds 1.
        for (int j = 0; j < i && !known; ++j)
            known = sameFill(fills[j], fills[i]);
        if (!known)
            ++added;
    }
    // The sum is taken in 64 bits and an impossible total skips the reservation.
    if (int64_t(fillStyles.count) + added <= INT_MAX)
        fillStyles.reserve(fillStyles.count + added);
    if (moreEdges > 0 && int64_t(edges.count) + moreEdges <= INT_MAX)
        edges.reserve(edges.count + moreEdges);
}

int FGShape::findLineStyle(FGLineStyle const& style) const
{
    for (int i = 0; i < lineStyles.count; ++i) {
        FGLineStyle const& s = lineStyles.data[i];
        if (s.width == style.width && s.red == style.red && s.green == style.green && s.blue == style.blue
            && s.alpha == style.alpha)
            return i + 1;
    }
    return 0;
}

void FGShape::growByLines(FGRect& box) const
{
    if (lineStyles.count == 0)
        return;
    int64_t widest = 0;
    for (int i = 0; i < lineStyles.count; ++i) {
        if (lineStyles.data[i].width > widest)
            widest = lineStyles.data[i].width;
    }
    // Half the width rounded up, so an odd line is not cut: 5 twips give 3 on each side. The
    // widest style counts even if no edge uses it.
    int64_t g = (widest + 1) / 2;
    box.xmin = clampInt(box.xmin - g);
    box.ymin = clampInt(box.ymin - g);
    box.xmax = clampInt(box.xmax + g);
    box.ymax = clampInt(box.ymax + g);
}

void FGShape::updateBounds()
{
    FGRect box;
    if (edges.count == 0) {
        bounds = box;
        return;
    }
    for (int i = 0; i < edges.count; ++i) {
        FGShapeEdge const& e = edges.data[i];
        include(box, i == 0, e.from.x, e.from.y);
        include(box, false, e.to.x, e.to.y);
        // A quadratic curve stays within the triangle of its three points, so including the
        // control point is enough to hold it; the box may be larger than the curve itself.
        if (!e.isStraight)
            include(box, false, e.control.x, e.control.y);
    }
    growByLines(box);
    bounds = box;
}

bool FGShape::getTransformedBounds(FGMatrix const& matrix, FGRect& out) const
{
    FGRect box;
    if (edges.count == 0) {
        out = box;
        return false;
    }
    bool first = true;
    // Maps every point and not the corners of bounds, which keeps the box tight under a rotation.
    auto add = [&](FGPoint const& p) {
        float x, y;
        matrix.map(float(p.x), float(p.y), &x, &y);
        include(box, first, fgFloatToInt(x + 0.5f), fgFloatToInt(y + 0.5f));
        first = false;
    };
    for (int i = 0; i < edges.count; ++i) {
        FGShapeEdge const& e = edges.data[i];
        add(e.from);
        add(e.to);
        if (!e.isStraight)
            add(e.control);
    }
    // The line width is added after the mapping and is not scaled by matrix: a 20-twip line adds
    // 10 on each side under any scale.
    growByLines(box);
    out = box;
    return true;
}
