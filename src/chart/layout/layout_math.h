// The arithmetic every part of the chart layout shares: the decimal
// logarithm, the rounding of coordinates, the saturation of 64-bit
// geometry into 32-bit twips, and whether a segment meets a box.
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

// An angle in degrees in radians, in double and, where a measure has
// always been taken in single precision, in float.
inline double fcRadians(double degrees)
{
    return degrees * 3.14159265358979323846 / 180.0;
}

inline float fcRadiansF(float degrees)
{
    return degrees * 3.14159265358979323846f / 180.0f;
}

// A 64-bit coordinate held to the int32 range.
inline int32_t fcSaturate(int64_t v)
{
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v);
}

// A distance read from a style (an inset, a margin, a gap) held to
// -size..size, size being the chart's extent in its direction: a style may
// store any 32-bit value, and an element pushed further away than the chart
// is large shows nothing more, while the plot it would stretch costs work
// in proportion to its length.
inline int64_t fcHoldToChart(int64_t value, int64_t size)
{
    return value < -size ? -size : value > size ? size : value;
}

// Intermediate lengths built from stored settings (a label interval of
// 2^31, a rectangle of 2^32 twips) are held to +-2^62: far beyond any
// coordinate, yet a sum of one with a few 32-bit values cannot overflow.
constexpr int64_t kFCLengthLimit = int64_t(1) << 62;

inline int64_t fcHoldLength(__int128 v)
{
    return v < -kFCLengthLimit ? -kFCLengthLimit : v > kFCLengthLimit ? kFCLengthLimit : int64_t(v);
}

// a x b, held.
inline int64_t fcMulHeld(int64_t a, int64_t b)
{
    return fcHoldLength(static_cast<__int128>(a) * b);
}

// a + b, held.
inline int64_t fcAddHeld(int64_t a, int64_t b)
{
    return fcHoldLength(static_cast<__int128>(a) + b);
}

// Of two values where holds(good) is true and holds(bad) false, and holds
// changes once between them, the one nearest bad at which it is still
// true, found by halving: the largest size that holds names whole, the
// least angle that keeps them apart.
template <class Holds>
int32_t fcHalve(int32_t good, int32_t bad, Holds holds)
{
    for (;;) {
        int64_t low = good < bad ? good : bad;
        int64_t high = good < bad ? bad : good;
        if (high - low <= 1)
            return good;
        int32_t middle = int32_t(low + (high - low) / 2);
        if (holds(middle))
            good = middle;
        else
            bad = middle;
    }
}

// a x b x c / d (d not 0), the quotient truncated toward zero, held. a and
// b are taken whole; c only while the product stays far inside 128 bits.
inline int64_t fcMulDivHeld(int64_t a, int64_t b, int64_t c, int64_t d)
{
    __int128 p = static_cast<__int128>(a) * b;
    __int128 magnitude = c < 0 ? -static_cast<__int128>(c) : c;
    if (magnitude != 0 && (p > (static_cast<__int128>(1) << 126) / magnitude
                           || p < -((static_cast<__int128>(1) << 126) / magnitude))) {
        bool positive = ((p > 0) == (c > 0)) == (d > 0);
        return positive ? kFCLengthLimit : -kFCLengthLimit;
    }
    return fcHoldLength(p * c / d);
}

// Whether the segment from (ax, ay) to (bx, by) meets the closed box
// xmin..xmax by ymin..ymax: the segment's parameter range, cut down to the
// part between each pair of sides in turn, is not empty.
inline bool fcSegmentMeetsBox(double ax, double ay, double bx, double by, double xmin, double xmax, double ymin,
                              double ymax)
{
    double const dx = bx - ax;
    double const dy = by - ay;
    double const p[4] = {-dx, dx, -dy, dy};
    double const q[4] = {ax - xmin, xmax - ax, ay - ymin, ymax - ay};
    double t0 = 0.0;
    double t1 = 1.0;
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0.0) {
            if (q[k] < 0.0)
                return false;
            continue;
        }
        double r = q[k] / p[k];
        if (p[k] < 0.0) {
            if (r > t0)
                t0 = r;
        } else if (r < t1) {
            t1 = r;
        }
    }
    return t0 <= t1;
}

#endif
