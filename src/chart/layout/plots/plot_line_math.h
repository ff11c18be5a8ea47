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
