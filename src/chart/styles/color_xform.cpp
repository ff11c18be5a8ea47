#include "chart/styles/color_xform.h"

#include <cmath>

#include "base/hsv.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/font_style.h"
#include "chart/styles/line_style.h"
#include "scene/float_to_int.h"

namespace {

// Held to 0-1; NaN counts as 0.
float unit(float v)
{
    return v > 1.0f ? 1.0f : v >= 0.0f ? v : 0.0f;
}

// A channel 0-1 as a byte: x 255 + 0.5, truncated.
uint8_t toByte(float v)
{
    int b = fgFloatToInt(v * 255.0f + 0.5f);
    return uint8_t(b < 0 ? 0 : b > 255 ? 255 : b);
}

} // namespace

void FCColorXForm::applyToLine(FCLineStyle& line)
{
    if (line.kind == 1)
        line.color = transform(line.color);
}

void FCColorXForm::applyToFill(FCFillStyle& fill)
{
    if (fill.type == kFCFillSolid) {
        fill.color = transform(fill.color);
    } else if (fill.type == kFCFillLinear || fill.type == kFCFillRadial) {
        for (int i = 0; i < fill.usedStops(); ++i)
            fill.stopColors[i] = transform(fill.stopColors[i]);
    }
}

void FCColorXForm::applyToLine2(FCLineStyle2& line)
{
    applyToFill(line.fill);
}

void FCColorXForm::applyToFont(FCFontStyle& font)
{
    font.color = transform(font.color);
}

// --- FCHSVColorXForm --------------------------------------------------------

FCHSVColorXForm::FCHSVColorXForm()
    : hueScale(1.0f),
      saturationScale(1.0f),
      valueScale(1.0f),
      hueOffset(0.0f),
      saturationOffset(0.0f),
      valueOffset(0.0f),
      alphaScale(1.0f),
      alphaOffset(0.0f),
      shiftGreys(false)
{
}

FCColor FCHSVColorXForm::transform(FCColor const& color) const
{
    float rgb[3] = {color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f};
    float hsv[3];
    zbRGBToHSV(rgb, hsv);
    float h = hsv[0], s = hsv[1], v = hsv[2];
    if (!shiftGreys && (v < 0.01f || s < 0.01f)) {
        // Near black keeps hue, saturation and value. A grey takes the
        // value step only, near white not even that.
        if (v >= 0.01f && v < 0.99f)
            v = unit(v * valueScale + valueOffset);
    } else {
        h = h * hueScale + hueOffset;
        // Whole turns are added until the hue is not negative. A hue so
        // far below 0 that adding no longer changes it wraps to 0 rather
        // than looping for ever.
        while (h < 0.0f) {
            float next = h + 1000.0f;
            if (next == h) {
                h = 0.0f;
                break;
            }
            h = next;
        }
        h = std::fmod(h, 1.0f);
        s = unit(s * saturationScale + saturationOffset);
        v = unit(v * valueScale + valueOffset);
    }
    // Every colour goes back through the conversion, changed or not. A hue
    // that is not a number leaves the channels as they came in.
    float hsvOut[3] = {h, s, v};
    float result[3] = {rgb[0], rgb[1], rgb[2]};
    zbHSVToRGB(hsvOut, result);
    float alpha = unit(color.alpha / 255.0f * alphaScale + alphaOffset);
    return FCColor(toByte(result[0]), toByte(result[1]), toByte(result[2]), toByte(alpha));
}

// --- FCGammaColorXForm ------------------------------------------------------

FCGammaColorXForm::FCGammaColorXForm()
{
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(i);
}

void FCGammaColorXForm::setGamma(float gamma)
{
    if (gamma < 0.001f)
        gamma = 0.001f;
    if (gamma > 1000.0f)
        gamma = 1000.0f;
    if (std::fabs(gamma - 1.0f) < 0.01f) {
        for (int i = 0; i < 256; ++i)
            table[i] = uint8_t(i);
        return;
    }
    for (int i = 0; i < 256; ++i)
        table[i] = toByte(std::pow(float(i) / 255.0f, 1.0f / gamma));
}

FCColor FCGammaColorXForm::transform(FCColor const& color) const
{
    return FCColor(table[color.red], table[color.green], table[color.blue], color.alpha);
}
