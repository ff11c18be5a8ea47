/*
 * Integer helpers for building shape outlines, text rectangles, anchors and records. Intermediate
 * values are formed in 64 bits and brought back to 32 bits through fcSat32, so extreme sizes end
 * at the limits instead of wrapping. The outline helpers leave their arrays in step with each
 * other when memory runs out.
 */
#include "chart/annotations/shape_outline_math.h"

#include <limits>

#include "chart/styles/style_fields.h"

int32_t fcSat32(int64_t v)
{
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

int32_t fcMulDiv(int64_t a, int64_t b, int64_t d)
{
    // Callers pass 32-bit sizes and handles: the product fits in 64 bits.
    if (d == 0)
        return 0;
    return fcSat32(a * b / d);
}

FGPoint fcSatPoint(int64_t x, int64_t y) { return FGPoint(fcSat32(x), fcSat32(y)); }

FGRect fcShapeTextRect(int32_t w, int32_t h, int32_t lw, int64_t x0, int64_t x1, int64_t y0, int64_t y1)
{
    // Example with w = 1001, lw = 15, x0 = 0 and x1 = 1001: inset is 7 and hw 500, so x runs from
    // -493 to 494.
    int64_t inset = lw / 2, hw = w / 2, hh = h / 2;
    return FGRect(fcSat32(x0 + inset - hw), fcSat32(x1 - inset - hw), fcSat32(y0 + inset - hh),
                  fcSat32(y1 - inset - hh));
}

int32_t fcHandleX(FCAShapeGen const& shape, int i, int32_t def)
{
    // Only the upper bound is tested, so i must not be negative.
    return i < shape.anchors.count ? shape.anchors.data[i].x : def;
}

int32_t fcHandleY(FCAShapeGen const& shape, int i, int32_t def)
{
    return i < shape.anchors.count ? shape.anchors.data[i].y : def;
}

void fcAddShapeAnchor(FCAShapeGen& shape, int32_t x, int32_t y, int32_t minX, int32_t maxX, int32_t minY,
                      int32_t maxY, bool lockX, bool lockY)
{
    FCAnnotAnchor* anchor = shape.addRelativeAnchor(x, y);
    if (!anchor)
        return;
    anchor->minX = minX;
    anchor->maxX = maxX;
    anchor->minY = minY;
    anchor->maxY = maxY;
    anchor->lockX = lockX;
    anchor->lockY = lockY;
}

void fcWritePredefShape(FCAShapeGen const& shape, ZBOutStreamBase& out)
{
    zbWriteLE32(out, 1);
    // The qualified call runs the base class's code directly, so a shape's own write can use this
    // helper without being called again.
    shape.FCAShapeGen::write(out);
}

void fcReadPredefShape(FCAShapeGen& shape, ZBInStreamBase& in)
{
    if (!fcReadVersion1(in))
        return;
    shape.FCAShapeGen::read(in);
}

void fcTableOutline(ZBTArray<FGPoint>& outline, int32_t w, int32_t h, int32_t gx, int32_t gy,
                    int16_t const (*points)[2], int count)
{
    outline.clear();
    // A table x of 5 on a grid of gx = 20 lands at 5 · 3000 / 20 = 750 for w = 3000. gx and gy
    // must not be zero.
    for (int i = 0; i < count; ++i)
        outline.append(fcSatPoint(int64_t(points[i][0]) * w / gx, int64_t(points[i][1]) * h / gy));
    if (count > 0)
        outline.append(fcSatPoint(int64_t(points[0][0]) * w / gx, int64_t(points[0][1]) * h / gy));
}

float fcUnitClamp(float v)
{
    // Written as a negated test because comparisons with NaN are false, which sends NaN to 0 as
    // well.
    if (!(v > 0.0f))
        return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

int64_t fcClampThousandths(int64_t v)
{
    if (v < 0)
        return 0;
    return v < 1000 ? v : 1000;
}

ZBTArray<FGPoint>* fcAddOutline(FCAOutlineList& outlines, ZBTArray<bool>& solid, bool filled)
{
    ZBTArray<FGPoint>* outline = new ZBTArray<FGPoint>;
    if (!outline)
        return nullptr;
    if (!outlines.append(outline)) {
        delete outline;
        return nullptr;
    }
    // The two lists stay parallel: an outline without its flag goes.
    if (!solid.append(filled)) {
        // The new outline is the last entry, so lowering the count removes exactly it, before the
        // delete would leave a dangling pointer in the list.
        --outlines.count;
        delete outline;
        return nullptr;
    }
    return outline;
}

int32_t fcCurveSamples(int32_t w, int32_t h)
{
    // A longer side of 10000 gives 160 samples; one of 1000 gives 16 and is raised to 32.
    int64_t n = int64_t(w > h ? w : h) * 32 / 2000;
    if (n < 32)
        return 32;
    return n < kFCMaxShapeSamples ? int32_t(n) : kFCMaxShapeSamples;
}
