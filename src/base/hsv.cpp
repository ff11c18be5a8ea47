// RGB and HSV conversions in single precision.
#include "base/hsv.h"

#include <cmath>

#include "base/double_convert.h"

namespace {

// The hue of the common rule from channels of any scale, delta > 0: red is
// tested first, then green.
inline float hueOf(float r, float g, float b, float max, float delta)
{
    float h;
    if (max == r)
        h = (g - b) / delta;
    else if (max == g)
        h = (b - r) / delta + 2.0f;
    else
        h = (r - g) / delta + 4.0f;
    h = h / 6.0f;
    if (h < 0.0f)
        h += 1.0f;
    return h;
}

inline float max3(float a, float b, float c)
{
    float m = a > b ? a : b;
    return m > c ? m : c;
}

inline float min3(float a, float b, float c)
{
    float m = a < b ? a : b;
    return m < c ? m : c;
}

} // namespace

void zbRGBToHSV(const float rgb[3], float hsv[3])
{
    float r = rgb[0], g = rgb[1], b = rgb[2];
    float max = max3(r, g, b);
    float delta = max - min3(r, g, b);
    hsv[2] = max;
    if (delta == 0.0f) {
        hsv[0] = 0.0f;
        hsv[1] = 0.0f;
        return;
    }
    hsv[1] = delta / max;
    hsv[0] = hueOf(r, g, b, max, delta);
}

void zbRGBBytesToHSV(const unsigned char rgb[3], float hsv[3])
{
    float r = rgb[0], g = rgb[1], b = rgb[2];
    float max = max3(r, g, b);
    float delta = max - min3(r, g, b);
    hsv[2] = max / 255.0f;
    if (delta == 0.0f) {
        hsv[0] = 0.0f;
        hsv[1] = 0.0f;
        return;
    }
    hsv[1] = delta / max;
    hsv[0] = hueOf(r, g, b, max, delta);
}

void zbRGBToHSVHexcone(const float rgb[3], float hsv[3])
{
    float r = rgb[0], g = rgb[1], b = rgb[2];
    float max = max3(r, g, b);
    float min = min3(r, g, b);
    hsv[2] = max;
    if (max == 0.0f) {
        hsv[1] = 0.0f;
        hsv[0] = 0.0f;
        return;
    }
    float delta = max - min;
    float s = delta / max;
    hsv[1] = s;
    if (s == 0.0f) {
        hsv[0] = 0.0f;
        return;
    }
    float rc = (max - r) / delta;
    float gc = (max - g) / delta;
    float bc = (max - b) / delta;
    float h;
    // The hexcone walks the six sectors from red (5 + bc ends at 6 for pure
    // red, which is why that colour gets hue 1 here).
    if (r == max)
        h = g == min ? 5.0f + bc : 1.0f - gc;
    else if (g == max)
        h = b == min ? 1.0f + rc : 3.0f - bc;
    else
        h = r == min ? 3.0f + gc : 5.0f - rc;
    hsv[0] = h * 60.0f / 360.0f;
}

void zbHSVToRGB(const float hsv[3], float rgb[3])
{
    float h = hsv[0], s = hsv[1], v = hsv[2];
    float a = std::fmod(h * 360.0f, 360.0f) / 60.0f;
    float fl = std::floor(a);
    // A NaN hue has no sector, like a negative one.
    int sector = zbDoubleToInt(fl, -1);
    float f = a - fl;
    float p = v * (1.0f - s);
    float q = v * (1.0f - s * f);
    float t = v * (1.0f - s * (1.0f - f));
    switch (sector) {
    case 0: rgb[0] = v; rgb[1] = t; rgb[2] = p; break;
    case 1: rgb[0] = q; rgb[1] = v; rgb[2] = p; break;
    case 2: rgb[0] = p; rgb[1] = v; rgb[2] = t; break;
    case 3: rgb[0] = p; rgb[1] = q; rgb[2] = v; break;
    case 4: rgb[0] = t; rgb[1] = p; rgb[2] = v; break;
    case 5: rgb[0] = v; rgb[1] = p; rgb[2] = q; break;
    default: break; // a negative hue: the destination keeps its values
    }
}
