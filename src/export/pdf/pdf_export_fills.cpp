// Gradient and bitmap fills as images clipped to their paths: the gradient
// pictures with their cache, the bitmaps of the scene's library, and the
// matrix that places an image's unit square on the fill.
#include <cmath>
#include <cstring>

#include "export/pdf/pdf_colors.h"
#include "export/pdf/pdf_export.h"
#include "export/pdf/pdf_doc.h"
#include "media/picture.h"
#include "scene/library.h"
#include "scene/shape_styles.h"

namespace {

constexpr int kRadialTable = 512; // entry t stands for the ratio t / 2

int clampRatio(int32_t ratio)
{
    return ratio < 0 ? 0 : ratio > 255 ? 255 : static_cast<int>(ratio);
}

// The bytes of a stop in the picture's format.
void stopBytes(FGGradient::Stop const& stop, int32_t format, unsigned char* out)
{
    switch (format) {
    case kZBPictureGray:
        out[0] = stop.red;
        break;
    case kZBPictureGrayAlpha:
        out[0] = stop.red;
        out[1] = stop.alpha;
        break;
    case kZBPictureRGB:
        out[0] = stop.red;
        out[1] = stop.green;
        out[2] = stop.blue;
        break;
    default:
        out[0] = stop.red;
        out[1] = stop.green;
        out[2] = stop.blue;
        out[3] = stop.alpha;
        break;
    }
}

// The colour ramp of the stops over entries 0 .. last, `scale` entries to a
// ratio step: before the first stop its colour, from the last stop on its
// colour (up to the last entry, so that a stop at 255 colours it too), and
// between two stops with rising ratios the integer blend (m c0 + j (c1 -
// c0)) / m. Entries no rule reaches (stops out of order) stay 0.
void fillRamp(FGGradient const& ramp, int32_t format, int bpp, int last, bool radial, unsigned char* table)
{
    int n = ramp.usedStops();
    memset(table, 0, static_cast<size_t>(last + 1) * static_cast<size_t>(bpp));
    unsigned char first[4];
    unsigned char end[4];
    stopBytes(ramp.stops[0], format, first);
    stopBytes(ramp.stops[n - 1], format, end);
    int r0 = clampRatio(ramp.stops[0].ratio);
    int rn = clampRatio(ramp.stops[n - 1].ratio);
    int firstStart = radial ? 2 * r0 : r0;
    int endStart = radial ? 2 * rn : rn;
    for (int t = 0; t < firstStart; ++t)
        memcpy(table + t * bpp, first, static_cast<size_t>(bpp));
    for (int t = endStart; t <= last; ++t)
        memcpy(table + t * bpp, end, static_cast<size_t>(bpp));
    for (int k = 0; k + 1 < n; ++k) {
        int ra = clampRatio(ramp.stops[k].ratio);
        int rb = clampRatio(ramp.stops[k + 1].ratio);
        // The radial table spans each pair to the odd entry after the next
        // stop; the strip skips pairs of equal ratios.
        int start = radial ? 2 * ra : ra;
        int stop = radial ? 2 * rb + 1 : rb;
        if (radial ? ra > rb : ra >= rb)
            continue;
        int m = stop - start;
        unsigned char a[4];
        unsigned char b[4];
        stopBytes(ramp.stops[k], format, a);
        stopBytes(ramp.stops[k + 1], format, b);
        for (int j = 0; j <= m; ++j) {
            unsigned char* px = table + (start + j) * bpp;
            for (int c = 0; c < bpp; ++c)
                px[c] = static_cast<unsigned char>((m * a[c] + j * (b[c] - a[c])) / m);
        }
    }
}

// The image matrix: the unit square point (u, v) lands where the fill's
// point (w u + o, h v + o) lands through node x fill. The image's first
// sample row is the picture's top (last stored) row, which lands at v = 1:
// the stored rows keep the order in which the movie's bitmaps place them
// (stored row 0 at bitmap row 0), so a fill shows the same way up in both.
FGMatrix imageMatrix(FGMatrix const& node, FGMatrix const& fill, float w, float h, float o)
{
    FGMatrix k = FGMatrix::compose(node, fill);
    return FGMatrix(k.a * w, k.d * h, k.b * w, k.c * h, o * (k.a + k.c) + k.tx, o * (k.b + k.d) + k.ty);
}

bool degenerate(FGMatrix const& m)
{
    float det = m.a * m.d - m.b * m.c;
    return std::fabs(static_cast<double>(det)) < 1e-6;
}

} // namespace

void FCPDFExport::makeGradientPicture(GradStruct& grad)
{
    grad.picture = nullptr;
    FGGradient const& ramp = grad.ramp;
    if (ramp.usedStops() == 0)
        return;
    bool opaque = ramp.isOpaque();
    bool gray = ramp.isGray();
    int32_t format = gray ? (opaque ? kZBPictureGray : kZBPictureGrayAlpha) : (opaque ? kZBPictureRGB : kZBPictureRGBA);
    int bpp = zbPictureBytesPerPixel(format);

    if (grad.isLinear) {
        ZBPicture* picture = ZBPicture::create(format, 256, 1);
        if (!picture) {
            noteNoMemory();
            return;
        }
        fillRamp(ramp, format, bpp, 255, false, picture->row(0));
        grad.picture = picture;
        return;
    }

    unsigned char table[kRadialTable * 4];
    fillRamp(ramp, format, bpp, kRadialTable - 1, true, table);
    int size = ramp.usedStops() <= 3 ? 64 : 128;
    int half = size / 2;
    float step = static_cast<float>(kRadialTable / half);
    ZBPicture* picture = ZBPicture::create(format, size, size);
    if (!picture) {
        noteNoMemory();
        return;
    }
    // The centre lies between the middle pixels: both distances run from 1
    // to half. One quarter is computed, the rest mirrored.
    for (int y = 0; y < half; ++y) {
        unsigned char* row = picture->row(y);
        int dy = half - y;
        for (int x = 0; x < half; ++x) {
            int dx = half - x;
            float distance = std::sqrt(static_cast<float>(dx * dx + dy * dy));
            int t = static_cast<int>(distance * step);
            if (t > kRadialTable - 1)
                t = kRadialTable - 1;
            memcpy(row + x * bpp, table + t * bpp, static_cast<size_t>(bpp));
            memcpy(row + (size - 1 - x) * bpp, table + t * bpp, static_cast<size_t>(bpp));
        }
        memcpy(picture->row(size - 1 - y), row, static_cast<size_t>(size * bpp));
    }
    grad.picture = picture;
}

int FCPDFExport::pictureNumber(ZBPicture* picture)
{
    for (int i = 0; i < pictures.count; ++i) {
        if (pictures.data[i] == picture)
            return i;
    }
    if (!pictures.append(picture)) {
        noteNoMemory();
        return -1;
    }
    return pictures.count - 1;
}

void FCPDFExport::gradientFill(ZPDFGraphics& g, FGFillStyle const& style, FGMatrix const& m, FGCXForm const& cx,
                               ImageFill* fill)
{
    FGGradient ramp = style.gradient;
    int n = ramp.usedStops();
    ramp.count = n;
    for (int i = 0; i < n; ++i) {
        FGGradient::Stop& s = ramp.stops[i];
        unsigned char rgba[4];
        zpdfTransformColor(s.red, s.green, s.blue, s.alpha, cx, rgba);
        s.red = rgba[0];
        s.green = rgba[1];
        s.blue = rgba[2];
        s.alpha = rgba[3];
    }
    // One alpha for all stops becomes the opacity state; differing alphas
    // stay in the picture, whose soft mask carries them.
    bool constantAlpha = true;
    for (int i = 1; i < n && constantAlpha; ++i)
        constantAlpha = ramp.stops[i].alpha == ramp.stops[0].alpha;
    unsigned char alpha = n == 0 ? 255 : ramp.stops[0].alpha;
    if (constantAlpha) {
        for (int i = 0; i < n; ++i)
            ramp.stops[i].alpha = 255;
    }

    unsigned char isLinear = style.type == FGFillStyle::kLinearGradient ? 1 : 0;
    ZBPicture* picture = nullptr;
    bool found = false;
    for (int i = 0; i < gradientCache.count && !found; ++i) {
        GradStruct const& cached = gradientCache.data[i];
        if (cached.isLinear == isLinear && cached.ramp.isSimilar(ramp)) {
            found = true;
            picture = cached.picture;
        }
    }
    if (!found) {
        GradStruct grad;
        grad.isLinear = isLinear;
        grad.ramp = ramp;
        grad.picture = nullptr;
        makeGradientPicture(grad);
        if (!gradientCache.append(grad)) {
            delete grad.picture;
            grad.picture = nullptr;
            noteNoMemory();
        }
        picture = grad.picture;
    }
    // A picture that could not be listed is not drawn.
    int number = picture ? pictureNumber(picture) : -1;
    if (number < 0)
        picture = nullptr;

    setFillAlpha(g, constantAlpha ? zpdfOpacityPercent(alpha) : 100);

    fill->picture = picture;
    fill->number = number;
    fill->matrix = imageMatrix(m, style.matrix, 32768.0f, 32768.0f, -16384.0f);
    if (picture && degenerate(fill->matrix))
        fill->picture = nullptr;
}

void FCPDFExport::bitmapFill(ZPDFGraphics& g, FGLib* lib, FGFillStyle const& style, FGMatrix const& m,
                             ImageFill* fill)
{
    ZBPicture* picture = nullptr;
    FGPicture* entry = lib ? lib->pictures.getPicture(style.bitmap) : nullptr;
    // A picture without pixels would make an image without samples.
    if (entry && entry->picture && entry->picture->isValid())
        picture = entry->picture;
    int number = picture ? pictureNumber(picture) : -1;
    if (number < 0)
        picture = nullptr;

    setFillAlpha(g, 100);

    float w = picture ? static_cast<float>(picture->width) : 1.0f;
    float h = picture ? static_cast<float>(picture->height) : 1.0f;
    fill->picture = picture;
    fill->number = number;
    fill->matrix = imageMatrix(m, style.matrix, w, h, 0.0f);
    if (picture && degenerate(fill->matrix))
        fill->picture = nullptr;
}
