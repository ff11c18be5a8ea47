// The arithmetic every part of the chart layout shares: the decimal
// logarithm, the rounding of coordinates and the saturation of 64-bit
// geometry into 32-bit twips.
#ifndef KLV_CHART_LAYOUT_LAYOUT_MATH_H
#define KLV_CHART_LAYOUT_LAYOUT_MATH_H

#include <climits>
#include <cmath>
#include <cstdint>

#include "base/double_convert.h"

// The decimal logarithm as the layout has always computed it: the natural
// logarithm divided by ln 10. At some exact powers of ten the quotient falls
// just below the integer (1000 gives 2.9999999999999996) and truncations see
// that value, so std::log10 must not be used instead.
inline double fcLog10(double x)
{
    return std::log(x) / 2.302585092994046;
}

// trunc(x + 0.5): truncation toward zero after adding one half, also for
// negative values; NaN gives INT_MAX and values beyond the int range clamp.
inline int32_t fcRoundHalf(double x)
{
    return zbDoubleToInt(x + 0.5, INT_MAX);
}

// The same for a sum already formed in single precision.
inline int32_t fcTruncFloat(float x)
{
    return zbDoubleToInt(double(x), INT_MAX);
}

// A 64-bit coordinate held to the int32 range.
inline int32_t fcSaturate(int64_t v)
{
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v);
}

#endif
