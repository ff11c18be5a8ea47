// The coordinate rule of the line, XY and area plots: mapped coordinates
// are held to +-2^28 twips, so that a value far outside a fixed axis range
// still gives a point whose differences, squares and sums with plot
// geometry stay inside the int and float ranges.
#ifndef KLV_CHART_LAYOUT_PLOTS_PLOT_LINE_MATH_H
#define KLV_CHART_LAYOUT_PLOTS_PLOT_LINE_MATH_H

#include <cmath>
#include <cstdint>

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

#endif
