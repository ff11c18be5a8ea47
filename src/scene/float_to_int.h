// The two conversions of scene floats (twips, fixed-point terms, sample
// counts) to integers. Both saturate: NaN gives 0x7FFFFFFF, values beyond
// the int range give INT_MIN or INT_MAX, so no float ever reaches a plain
// cast.
#ifndef KLV_SCENE_FLOAT_TO_INT_H
#define KLV_SCENE_FLOAT_TO_INT_H

#include "base/double_convert.h"

// The int that NaN converts to.
constexpr int kFGNaNInt = 0x7FFFFFFF;

// v truncated toward zero.
inline int fgFloatToInt(float v)
{
    return zbDoubleToInt(v, kFGNaNInt);
}

// v rounded half away from zero: 0.5 is added to a value of 0 or more and
// subtracted from a negative one, in single precision, then truncated.
inline int fgRoundFloat(float v)
{
    return fgFloatToInt(v >= 0.0f ? v + 0.5f : v - 0.5f);
}

#endif
