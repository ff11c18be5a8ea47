// The colour arithmetic the PDF exporter shares between its solid, text,
// line and image fills: colour bytes through the walk's colour transform,
// and alpha bytes as the whole percentages that name its opacity states.
#ifndef KLV_EXPORT_PDF_PDF_COLORS_H
#define KLV_EXPORT_PDF_PDF_COLORS_H

#include "base/double_convert.h"
#include "scene/geometry.h"

// One colour byte c as the low 8 bits of the integer part of
// c x mul + add + 0.5, computed in single precision.
inline unsigned char zpdfTransformByte(unsigned char c, float mul, float add)
{
    float v = static_cast<float>(c) * mul + add + 0.5f;
    return static_cast<unsigned char>(zbDoubleToInt64(static_cast<double>(v)) & 0xFF);
}

// Red, green, blue and alpha through cx into out[0..3].
inline void zpdfTransformColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a,
                               FGCXForm const& cx, unsigned char* out)
{
    out[0] = zpdfTransformByte(r, cx.mulRed, cx.addRed);
    out[1] = zpdfTransformByte(g, cx.mulGreen, cx.addGreen);
    out[2] = zpdfTransformByte(b, cx.mulBlue, cx.addBlue);
    out[3] = zpdfTransformByte(a, cx.mulAlpha, cx.addAlpha);
}

// An alpha byte as a whole percentage, halves up: 0, 128 and 255 give 0,
// 50 and 100.
inline int zpdfOpacityPercent(unsigned char alpha)
{
    return (alpha * 100 + 128) / 255;
}

#endif
