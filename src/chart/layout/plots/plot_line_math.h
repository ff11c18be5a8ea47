// The coordinate rule of the line, XY and area plots: mapped coordinates
// are held to +-2^28 twips, so that a value far outside a fixed axis range
// still gives a point whose differences, squares and sums with plot
// geometry stay inside the int and float ranges; and the mapping, placing
// and segment-list helpers that their series builders and segment
// generators share.
#ifndef KLV_CHART_LAYOUT_PLOTS_PLOT_LINE_MATH_H
#define KLV_CHART_LAYOUT_PLOTS_PLOT_LINE_MATH_H

#include <cmath>
#include <cstdint>

#include "base/tarray.h"
#include "chart/layout/layout_math.h"
#include "scene/geometry.h"

constexpr int32_t kFCCoordinateLimit = int32_t(1) << 28;

// v held to +-2^28 and truncated toward zero; NaN gives +2^28 (the layout's
// NaN conversion gives INT_MAX, which holds to the limit).
inline int32_t fcHoldCoordinate(double v)
{
    if (std::isnan(v) || v >= kFCCoordinateLimit)
        return kFCCoordinateLimit;
    if (v <= -kFCCoordinateLimit)
        return -kFCCoordinateLimit;
    return int32_t(v);
}

// y of value v on a value axis whose minimum lies at base: base -
// trunc(yScale (v - minimum) + 0.5), held.
inline int32_t fcMapValueY(int32_t base, double yScale, double minimum, double v)
{
    return fcHoldCoordinate(double(base) - std::trunc(yScale * (v - minimum) + 0.5));
}

// origin + nearest(scaledValue) along one direction (sign -1 for y), held:
// the generators' placing of a normalised point.
inline int32_t fcPlaceCoordinate(int32_t origin, float scaledValue, int sign)
{
    return fcHoldCoordinate(double(origin) + sign * double(fcRoundHalf(double(scaledValue))));
}

// Segments per interval of the curve generators; the samples are at
// t = j / 14.
constexpr int kFCCurveSteps = 14;

// The sample at t of the cubic Hermite curve from (ax, ay) to (bx, by)
// with the end tangents (t0x, t0y) and (t1x, t1y), all scaled offsets from
// origin (y upward), placed in twips.
inline FGPoint fcHermiteSample(FGPoint origin, float t, float ax, float ay, float bx, float by, float t0x,
                               float t0y, float t1x, float t1y)
{
    float t2 = t * t;
    float t3 = t2 * t;
    float h00 = 2 * t3 - 3 * t2 + 1;
    float h01 = -2 * t3 + 3 * t2;
    float h10 = t3 - 2 * t2 + t;
    float h11 = t3 - t2;
    float x = ax * h00 + bx * h01 + t0x * h10 + t1x * h11;
    float y = ay * h00 + by * h01 + t0y * h10 + t1y * h11;
    return FGPoint(fcPlaceCoordinate(origin.x, x, 1), fcPlaceCoordinate(origin.y, y, -1));
}

// Appends the segment from a to b to a segment list: both points or
// neither, since a half pair would shift every later segment.
inline void fcAppendSegment(ZBTArray<FGPoint>* segments, FGPoint const& a, FGPoint const& b)
{
    if (segments->count > INT32_MAX - 2 || !segments->append(a))
        return;
    if (!segments->append(b))
        --segments->count;
}

#endif
