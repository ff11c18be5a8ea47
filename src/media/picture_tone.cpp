// Channel arithmetic and tones, in place: scaling with and without offsets,
// level tables, posterising, red and blue exchange, one channel scaled,
// gamma; and the soft edges that fade a copy's alpha near its border.
//
// Each byte's new value depends only on its old value and its channel, so
// every operation first builds a 256-entry table per channel and then maps
// the pixels through it. Single-precision results become integers through
// zbDoubleToInt with the old byte as the NaN answer: a NaN factor or gamma
// leaves the bytes as they were.
#include "media/picture.h"

#include <cmath>
#include <cstring>

#include "base/double_convert.h"

namespace {

// A valid picture whose pixels are bpp bytes.
bool holds(ZBPicture const& picture, int bpp)
{
    return picture.isValid() && zbPictureBytesPerPixel(picture.format) == bpp;
}

// Maps channel c of every pixel through tables[c]; a null table leaves the
// channel alone.
void mapChannels(ZBPicture& picture, int bpp, unsigned char const* const* tables)
{
    for (int32_t i = 0; i < picture.height; ++i) {
        unsigned char* p = picture.row(i);
        for (int32_t j = 0; j < picture.width; ++j, p += bpp)
            for (int c = 0; c < bpp; ++c)
                if (tables[c])
                    p[c] = tables[c][p[c]];
    }
}

// Maps every pixel byte of every row (padding left alone) through one table.
void mapPixelBytes(ZBPicture& picture, unsigned char const* table)
{
    size_t bytes = static_cast<size_t>(picture.width) * zbPictureBytesPerPixel(picture.format);
    for (int32_t i = 0; i < picture.height; ++i) {
        unsigned char* p = picture.row(i);
        for (size_t k = 0; k < bytes; ++k)
            p[k] = table[p[k]];
    }
}

// v clamped to 0 to 255 and truncated; NaN gives keep.
unsigned char clampedByte(float v, unsigned char keep)
{
    if (v > 255.0f)
        return 255;
    if (v < 0.0f)
        return 0;
    return static_cast<unsigned char>(zbDoubleToInt(v, keep));
}

// The palette bytes that hold channel c (1-based) of an entry in each
// palette format, -1 past the format's channels: red, green, blue, alpha
// in bytes 0 to 3, grey in byte 0.
int paletteByte(int32_t paletteFormat, int channel)
{
    switch (paletteFormat) {
    case kZBPaletteRGB:
        return channel <= 3 ? channel - 1 : -1;
    case kZBPaletteRGBA:
        return channel <= 4 ? channel - 1 : -1;
    case kZBPaletteAlpha:
        return channel == 1 ? 3 : -1;
    case kZBPaletteGray:
        return channel == 1 ? 0 : -1;
    case kZBPaletteGrayAlpha:
        return channel == 1 ? 0 : (channel == 2 ? 3 : -1);
    default:
        return -1;
    }
}

// Alpha times factor, rounded as the fades round: + 0.5, truncated.
inline unsigned char faded(unsigned char alpha, float factor)
{
    int v = zbDoubleToInt(static_cast<float>(alpha) * factor + 0.5f, alpha);
    return static_cast<unsigned char>(v > 255 ? 255 : (v < 0 ? 0 : v));
}

} // namespace

// ---------------------------------------------------------------------------
// RGB channel arithmetic
// ---------------------------------------------------------------------------

void ZBPicture::scaleRGB(float fr, float fg, float fb)
{
    // Adding an offset of 0 changes no single-precision value.
    scaleOffsetRGB(fr, fg, fb, 0.0f, 0.0f, 0.0f);
}

void ZBPicture::scaleOffsetRGB(float fr, float fg, float fb, float offsetR, float offsetG, float offsetB)
{
    if (!holds(*this, 3))
        return;
    float const factor[3] = {fr, fg, fb};
    float const offset[3] = {offsetR, offsetG, offsetB};
    unsigned char table[3][256];
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            table[c][v] = clampedByte(static_cast<float>(v) * factor[c] + offset[c] + 0.5f,
                                      static_cast<unsigned char>(v));
    unsigned char const* const tables[3] = {table[0], table[1], table[2]};
    mapChannels(*this, 3, tables);
}

void ZBPicture::scaleLevelsRGB(float f)
{
    if (!holds(*this, 3))
        return;
    unsigned char table[256];
    for (int v = 0; v < 256; ++v) {
        float scaled = static_cast<float>(v) * f;
        table[v] = scaled > 255.0f ? 255 : clampedByte(scaled + 0.5f, static_cast<unsigned char>(v));
    }
    mapPixelBytes(*this, table);
}

void ZBPicture::posterize(int bits)
{
    if (bits < 1 || bits > 8 || !isValid() || format == kZBPictureIndexed)
        return;
    int n = (1 << bits) - 1;
    int half = (255 / n) / 2;
    unsigned char table[256];
    for (int c = 0; c < 256; ++c) {
        int q = ((c + half) * n) / 255;
        table[c] = static_cast<unsigned char>((q * 255) / n);
    }
    mapPixelBytes(*this, table);
}

namespace {

void swapFirstAndThird(ZBPicture& picture, int bpp)
{
    for (int32_t i = 0; i < picture.height; ++i) {
        unsigned char* p = picture.row(i);
        for (int32_t j = 0; j < picture.width; ++j, p += bpp) {
            unsigned char red = p[0];
            p[0] = p[2];
            p[2] = red;
        }
    }
}

} // namespace

void ZBPicture::swapRedBlueRGB()
{
    if (holds(*this, 3))
        swapFirstAndThird(*this, 3);
}

void ZBPicture::swapRedBlueRGBA()
{
    if (holds(*this, 4))
        swapFirstAndThird(*this, 4);
}

// ---------------------------------------------------------------------------
// One channel
// ---------------------------------------------------------------------------

void ZBPicture::scaleChannel(float f, int channel)
{
    if (!isValid() || channel < 1 || format == kZBPictureRGBA5551)
        return;
    // No clamping: the integer keeps its low eight bits, a negative one its
    // two's-complement low byte.
    unsigned char table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<unsigned char>(zbDoubleToInt(static_cast<float>(v) * f + 0.5f, v) & 0xFF);

    if (ZBPictureIndexed* indexed = asIndexed()) {
        int at = paletteByte(indexed->paletteFormat, channel);
        if (at < 0)
            return;
        for (int32_t e = 0; e < indexed->paletteCount; ++e)
            indexed->palette[e][at] = table[indexed->palette[e][at]];
        return;
    }
    int bpp = zbPictureBytesPerPixel(format);
    if (channel > bpp)
        return;
    unsigned char const* tables[4] = {nullptr, nullptr, nullptr, nullptr};
    tables[channel - 1] = table;
    mapChannels(*this, bpp, tables);
}

void ZBPicture::scaleFormatChannel(float f)
{
    // The palette formats 1 to 5 have the codes of the picture formats whose
    // channels they hold.
    int32_t kind = format == kZBPictureIndexed ? asIndexed()->paletteFormat : format;
    switch (kind) {
    case kZBPictureRGBA:
        scaleChannel(f, 3);
        break;
    case kZBPictureAlpha:
    case kZBPictureGrayAlpha:
        scaleChannel(f, 1);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Soft edges
// ---------------------------------------------------------------------------

ZBPicture* ZBPicture::softEdges(int32_t n) const
{
    if (!isValid())
        return nullptr;
    if (n < 1)
        return clone();
    if (n > width / 2)
        n = width / 2;
    if (n > height / 2)
        n = height / 2;

    ZBPicture const* base = this;
    ZBPicture* expanded = nullptr;
    if (format == kZBPictureIndexed) {
        expanded = expandIndexed();
        if (!expanded)
            return nullptr;
        base = expanded;
    }
    ZBPicture* work = nullptr;
    int bpp = 4;
    switch (base->format) {
    case kZBPictureRGB:
        work = base->rgbToRGBA(255);
        break;
    case kZBPictureRGBA:
        work = base->clone();
        break;
    case kZBPictureGray:
        work = base->grayToGrayAlpha(255);
        bpp = 2;
        break;
    case kZBPictureGrayAlpha:
        work = base->clone();
        bpp = 2;
        break;
    case kZBPictureAlpha:
        return clone();
    default:
        break;
    }
    delete expanded;
    if (!work)
        return nullptr;

    int a = bpp - 1; // the alpha byte
    auto fade = [&](int32_t r, int32_t c, float factor) {
        unsigned char* p = work->row(r) + static_cast<size_t>(c) * bpp + a;
        *p = faded(*p, factor);
    };
    int32_t w = width;
    int32_t h = height;
    float steps = static_cast<float>(n + 1);
    // Bands along the four sides, between the corners: the alpha rises by
    // 1 / (n + 1) per pixel inwards.
    for (int32_t i = 0; i < n; ++i) {
        float factor = static_cast<float>(i + 1) / steps;
        for (int32_t c = n; c < w - n; ++c) {
            fade(i, c, factor);
            fade(h - 1 - i, c, factor);
        }
        for (int32_t r = n; r < h - n; ++r) {
            fade(r, i, factor);
            fade(r, w - 1 - i, factor);
        }
    }
    // Corners: the alpha falls with the distance from the corner square's
    // inner point, reaching 0 at distance 1 (in units of n + 1 pixels).
    for (int32_t k = 0; k < n; ++k) {
        float dk = static_cast<float>(n - k) / steps;
        for (int32_t c = 0; c < n; ++c) {
            float dc = static_cast<float>(n - c) / steps;
            float d = sqrtf(dk * dk + dc * dc);
            float factor = d < 1.0f ? 1.0f - d : 0.0f;
            fade(k, c, factor);
            fade(k, w - 1 - c, factor);
            fade(h - 1 - k, w - 1 - c, factor);
            fade(h - 1 - k, c, factor);
        }
    }
    work->carryNames(*this);
    return work;
}

// ---------------------------------------------------------------------------
// Gamma
// ---------------------------------------------------------------------------

ZBPicture* ZBPicture::applyGamma(float gamma)
{
    if (!isValid() || gamma != gamma)
        return this;
    if (gamma < 0.001f)
        gamma = 0.001f;
    if (gamma > 1000.0f)
        gamma = 1000.0f;
    if (fabsf(gamma - 1.0f) < 0.01f)
        return this;
    unsigned char table[256];
    bool identity = true;
    float exponent = 1.0f / gamma;
    for (int v = 0; v < 256; ++v) {
        float out = 255.0f * powf(static_cast<float>(v) / 255.0f, exponent) + 0.5f;
        table[v] = clampedByte(out, static_cast<unsigned char>(v));
        identity = identity && table[v] == v;
    }
    if (identity)
        return this;
    switch (format) {
    case kZBPictureRGB:
        gammaRGB(table);
        break;
    case kZBPictureRGBA:
        gammaRGBA(table);
        break;
    case kZBPictureAlpha:
        gammaOneByte(table);
        break;
    case kZBPictureGray:
        gammaGray(table);
        break;
    case kZBPictureGrayAlpha:
        gammaGrayAlpha(table);
        break;
    case kZBPictureIndexed:
        gammaPalette(table);
        break;
    default:
        break;
    }
    return this;
}

void ZBPicture::gammaRGB(unsigned char const* table)
{
    if (table && holds(*this, 3))
        mapPixelBytes(*this, table);
}

void ZBPicture::gammaRGBA(unsigned char const* table)
{
    if (table && holds(*this, 4))
        mapPixelBytes(*this, table);
}

void ZBPicture::gammaOneByte(unsigned char const* table)
{
    if (table && holds(*this, 1))
        mapPixelBytes(*this, table);
}

void ZBPicture::gammaGray(unsigned char const* table)
{
    gammaOneByte(table);
}

void ZBPicture::gammaGrayAlpha(unsigned char const* table)
{
    if (table && holds(*this, 2))
        mapPixelBytes(*this, table);
}

void ZBPicture::gammaPalette(unsigned char const* table)
{
    ZBPictureIndexed* indexed = asIndexed();
    if (!table || !indexed || !indexed->isValid())
        return;
    // The bytes that the palette format uses; other formats have none.
    static int const kUsed[6][4] = {
        {-1, -1, -1, -1}, {0, 1, 2, -1}, {0, 1, 2, 3}, {3, -1, -1, -1}, {0, -1, -1, -1}, {0, 3, -1, -1},
    };
    int32_t pf = indexed->paletteFormat;
    if (pf < kZBPaletteRGB || pf > kZBPaletteGrayAlpha)
        return;
    for (int32_t e = 0; e < indexed->paletteCount; ++e)
        for (int k = 0; k < 4 && kUsed[pf][k] >= 0; ++k)
            indexed->palette[e][kUsed[pf][k]] = table[indexed->palette[e][kUsed[pf][k]]];
}
