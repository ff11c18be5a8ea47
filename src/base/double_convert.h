// The one way the system turns a double into an integer: NaN and values
// beyond the target's range would be undefined behaviour in a plain cast.
#ifndef KLV_BASE_DOUBLE_CONVERT_H
#define KLV_BASE_DOUBLE_CONVERT_H

#include <cstdint>
#include <limits>

// Truncates v toward zero; values beyond the range of T clamp to its ends;
// NaN gives nanValue.
template <class T>
inline T zbDoubleTo(double v, T nanValue = 0)
{
    if (v != v)
        return nanValue;
    if (v <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (v >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

inline int zbDoubleToInt(double v, int nanValue = 0) { return zbDoubleTo<int>(v, nanValue); }
inline int64_t zbDoubleToInt64(double v, int64_t nanValue = 0) { return zbDoubleTo<int64_t>(v, nanValue); }

#endif
