// Fields that the title and legend style records share: flag bytes, the
// entrance animation (kind, start, end) and offsets that scale with the
// chart.
#ifndef KLV_CHART_LAYOUT_ELEMENT_STYLE_RECORDS_H
#define KLV_CHART_LAYOUT_ELEMENT_STYLE_RECORDS_H

#include <cstdint>

#include "base/double_convert.h"
#include "chart/annotations/annot_records.h"
#include "io/stream.h"
#include "scene/float_to_int.h"

// A flag as one byte, 0 or 1.
inline void fcWriteFlag(ZBOutStreamBase& out, bool flag)
{
    out.writeUByte(flag ? 1 : 0);
}

// A flag byte, true when not 0; false (flag untouched) when it did not
// arrive.
inline bool fcReadFlag(ZBInStreamBase& in, bool* flag)
{
    unsigned char byte = 0;
    if (!in.readUByte(&byte))
        return false;
    *flag = byte != 0;
    return true;
}

// Animation kind, start and end (seconds, IEEE single bits).
inline void fcWriteAnimation(ZBOutStreamBase& out, int32_t kind, float start, float end)
{
    zbWriteLE32(out, static_cast<uint32_t>(kind));
    fcWriteFloat(out, start);
    fcWriteFloat(out, end);
}

// Reads kind, start and end; stores them once all three arrived, start and
// end swapped when start is the later (a NaN swaps nothing).
inline bool fcReadAnimation(ZBInStreamBase& in, int32_t* kind, float* start, float* end)
{
    int32_t k = 0;
    float s = 0.0f, e = 0.0f;
    if (!zbReadLE32(in, &k) || !fcReadFloat(in, &s) || !fcReadFloat(in, &e))
        return false;
    *kind = k;
    *start = s > e ? e : s;
    *end = s > e ? s : e;
    return true;
}

// An offset scaled with the chart: value x factor (single precision) + 0.5,
// truncated toward zero; NaN gives 0x7FFFFFFF, values beyond the int range
// its ends.
inline int32_t fcScaleOffset(int32_t value, float factor)
{
    return zbDoubleToInt(static_cast<double>(static_cast<float>(value) * factor) + 0.5, kFGNaNInt);
}

#endif
