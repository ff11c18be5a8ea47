/*
 * Fills horizontal runs of 4-byte pixels with solid colours, gradients and bitmaps, blending over
 * a source row where the fill lets it show through. Before drawing, preparePainters gives each
 * distinct fill style on the edge lists a record, in which setUp puts the chosen paint function,
 * the image or ramp and the pixel-to-texture mapping. The paint functions then reach that record
 * through style->painter, so they depend on this preparation having succeeded. Gradients and
 * bitmaps evaluate the mapping in float at the run's first pixel and step along it in 16.16. A
 * fill that cannot be drawn gets paintNone, which passes the source row through.
 */
#include "player/raster/span_painter.h"

#include "base/checked_size.h"
#include "base/double_convert.h"
#include "player/model/bitmap.h"
#include "player/model/dictionary.h"
#include "player/model/image.h"
#include "player/model/player.h"
#include "player/model/player_setup.h"
#include "player/model/shape.h"
#include "player/raster/gradient_texture.h"
#include "player/raster/sw_draw.h"

#include <climits>
#include <cstring>

namespace {

// The coordinate of the first pixel of a run, 16.16, from the float mapping
// in single precision. Runs step from it in 64 bits: a steep mapping passes
// 2^31 within one run.
inline int64_t runStart(float perX, float perY, float origin, int x, int y)
{
    float v = (static_cast<float>(x) * perX + static_cast<float>(y) * perY + origin) * 65536.0f;
    return zbDoubleToInt(v, 0x7FFFFFFF);
}

// A 16.16 step from a float per-pixel change.
inline int32_t fixedStep(float perPixel)
{
    return zbDoubleToInt(perPixel * 65536.0f, 0x7FFFFFFF);
}

// The ramp entry of a linear gradient coordinate: the ends hold beyond.
inline int rampIndex(int64_t u)
{
    // The bound is 255 in 16.16, so the shift below yields at most 254 and the last entry comes
    // from this test alone. For example, 0x7F8000 (127.5) gives entry 127.
    if (u >= 0xFF0000)
        return 255;
    if (u < 1)
        return 0;
    return static_cast<int>(u >> 16);
}

// The two weights add up to 255, so with alpha in 0..255 and both colours in byte range the
// quotient fits a byte. For example, 200 at alpha 128 over 100 gives (25600 + 12700) / 255 = 150.
// Callers must bring alpha into range first.
inline uint8_t mix(int c, int alpha, int below)
{
    return static_cast<uint8_t>((c * alpha + (255 - alpha) * below) / 255);
}

ZFCXForm identityCxform()
{
    ZFCXForm c;
    c.setIdentity();
    return c;
}

// Stands in when paintLinearCX is called without a transform, so that its loop needs no second
// path.
ZFCXForm const kIdentity = identityCxform();

// Paints one gradient entry (channels e[0..2], alpha) under the colour
// transform: a transformed alpha below 0 leaves what lies below, one above
// 254 is opaque.
inline void paintEntryCX(uint8_t const* s, uint8_t* d, uint8_t const* e, int alpha, ZFCXForm const& c)
{
    // The alpha is taken unclamped so that both ends can be told apart: below 0 keeps the source,
    // above 254 skips the blend. What reaches mix is therefore 0..254.
    int a = c.term(3, alpha);
    if (a < 0) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        return;
    }
    for (int k = 0; k < 3; ++k) {
        int t = c.clamped(k, e[k]);
        d[k] = a > 254 ? static_cast<uint8_t>(t) : mix(t, a, s[k]);
    }
}

// Paints one entry of a 4-byte ramp without colour transform.
inline void paintEntryRGBA(uint8_t const* s, uint8_t* d, uint8_t const* e)
{
    int a = e[3];
    // The colours of an entry are not premultiplied: mix applies the alpha. Full alpha needs
    // neither the division nor the source pixel.
    if (a == 255) {
        d[0] = e[0];
        d[1] = e[1];
        d[2] = e[2];
        return;
    }
    for (int k = 0; k < 3; ++k)
        d[k] = mix(e[k], a, s[k]);
}

// A texel: three colour channels and an alpha.
struct Texel {
    // Held as int so that the colour transform and the blend can work on the channels without
    // narrowing between steps.
    int c0, c1, c2;
    int alpha;
};

// Texel readers by image format. Texels of 3 bytes are read as 3 bytes: an
// image may wrap a picture's pixel store, whose rows end at the last texel.
struct ReadColor {
    static constexpr int kBytes = 3;
    static Texel at(uint8_t const* p, ZFImage const&) { return Texel{p[0], p[1], p[2], 255}; }
};
struct ReadColorAlpha {
    static constexpr int kBytes = 4;
    static Texel at(uint8_t const* p, ZFImage const&) { return Texel{p[0], p[1], p[2], p[3]}; }
};
// The single byte is spread over all three colour channels and the texel counts as opaque.
// bitmapPaint uses this reader for both kGrey and kAlpha images.
struct ReadGrey {
    static constexpr int kBytes = 1;
    static Texel at(uint8_t const* p, ZFImage const&) { return Texel{p[0], p[0], p[0], 255}; }
};
struct ReadGreyAlpha {
    static constexpr int kBytes = 2;
    static Texel at(uint8_t const* p, ZFImage const&) { return Texel{p[0], p[0], p[0], p[1]}; }
};
struct ReadPalette {
    static constexpr int kBytes = 1;
    static Texel at(uint8_t const* p, ZFImage const& image)
    {
        // Palette entries lie 4 bytes apart whatever the palette's format, so index 5 starts at
        // byte 20. The format only decides whether the fourth byte is an alpha and whether the
        // first byte serves as all three channels.
        uint8_t const* e = image.palette + 4 * p[0];
        int f = image.paletteFormat;
        int alpha = f == ZFImage::kColorAlpha || f == ZFImage::kGreyAlpha ? e[3] : 255;
        if (f == ZFImage::kColor || f == ZFImage::kColorAlpha)
            return Texel{e[0], e[1], e[2], alpha};
        return Texel{e[0], e[0], e[0], alpha};
    }
};

// A texel coordinate on the image: repeating bitmaps wrap (negative ones to
// the far edge), clipped bitmaps hold to the border.
inline int64_t texelIndex(int64_t t, int64_t size, bool repeat)
{
    if (repeat) {
        // The remainder takes the sign of t in C++, hence the correction: with size 8, -1 stays -1
        // and becomes 7, while -8 gives 0. The size must not be 0, which paintable sees to by
        // refusing images without width or height.
        t %= size;
        return t < 0 ? t + size : t;
    }
    return t < 0 ? 0 : (t >= size ? size - 1 : t);
}

inline void paintTexel(uint8_t const* s, uint8_t* d, Texel const& t, ZFCXForm const* c)
{
    int ch[3] = {t.c0, t.c1, t.c2};
    int a = t.alpha;
    // A null transform leaves the texel as read. Otherwise colour and alpha are both clamped
    // before the opaque test, so a texel made fully opaque by the transform also skips the blend.
    if (c) {
        for (int k = 0; k < 3; ++k)
            ch[k] = c->clamped(k, ch[k]);
        a = c->clamped(3, a);
    }
    if (a == 255) {
        d[0] = static_cast<uint8_t>(ch[0]);
        d[1] = static_cast<uint8_t>(ch[1]);
        d[2] = static_cast<uint8_t>(ch[2]);
        return;
    }
    for (int k = 0; k < 3; ++k)
        d[k] = mix(ch[k], a, s[k]);
}

// One bitmap run. Along an axis-aligned mapping v stays on one texel row,
// found once.
template <class Read>
void bitmapRun(uint8_t const* source, uint8_t* destination, int y, int x, int n, ZFFillStyle const* style,
               ZFCXForm const* cxform, bool axis)
{
    ZFSpanPainter const& p = *style->painter;
    ZFImage const& image = *p.image;
    bool repeat = style->type == ZFFillStyle::kRepeatingBitmap;
    int64_t width = image.width;
    int64_t height = image.height;
    int64_t stride = image.stride;
    // Texture coordinates are computed afresh from x and y for each run, so stepping error does
    // not carry over from one run to the next.
    int64_t u = runStart(p.uPerX, p.uPerY, p.uOrigin, x, y);
    int64_t v = runStart(p.vPerX, p.vPerY, p.vOrigin, x, y);
    // The shift rounds towards minus infinity, so -0.5 falls on texel -1 and not on 0. Repeating
    // bitmaps then wrap it to the far edge and clipped ones hold it at 0. The 64-bit stride keeps
    // the row offset from overflowing an int.
    uint8_t const* row = image.pixels + texelIndex(v >> 16, height, repeat) * stride;
    uint8_t const* s = source + 4 * int64_t(x);
    uint8_t* d = destination + 4 * int64_t(x);
    for (int i = 0; i < n; ++i, s += 4, d += 4) {
        // With axis set, the row found before the loop serves the whole run. That holds only
        // because setUp picks the axis painter when vStep is 0.
        if (!axis)
            row = image.pixels + texelIndex(v >> 16, height, repeat) * stride;
        int64_t tu = texelIndex(u >> 16, width, repeat);
        paintTexel(s, d, Read::at(row + tu * Read::kBytes, image), cxform);
        // A bitmap shown at double size has a step of 32768, so starting at 0 the coordinates 0,
        // 32768 and 65536 read texels 0, 0 and 1.
        u += p.uStep;
        v += p.vStep;
    }
}

void bitmapPaint(uint8_t const* source, uint8_t* destination, int y, int x, int n, ZFFillStyle const* style,
                 ZFCXForm const* cxform, bool axis)
{
    switch (style->painter->image->format) {
    case ZFImage::kColor:
        bitmapRun<ReadColor>(source, destination, y, x, n, style, cxform, axis);
        break;
    case ZFImage::kColorAlpha:
        bitmapRun<ReadColorAlpha>(source, destination, y, x, n, style, cxform, axis);
        break;
    case ZFImage::kAlpha:
    case ZFImage::kGrey:
        bitmapRun<ReadGrey>(source, destination, y, x, n, style, cxform, axis);
        break;
    case ZFImage::kGreyAlpha:
        bitmapRun<ReadGreyAlpha>(source, destination, y, x, n, style, cxform, axis);
        break;
    case ZFImage::kPalette:
        bitmapRun<ReadPalette>(source, destination, y, x, n, style, cxform, axis);
        break;
    // paintable screens formats during preparation. A format without a reader still yields a
    // defined result here, the source row passed through.
    default:
        paintNone(source, destination, y, x, n, style, cxform);
        break;
    }
}

} // namespace

// Needs no source, since setUp picks it only for an alpha of 255 after the colour transform. That
// transform is already in the stored colour, which is why the argument is ignored.
void paintSolidOpaque(uint8_t const*, uint8_t* destination, int, int x, int n, ZFFillStyle const* style,
                      ZFCXForm const*)
{
    zfStorePixels(destination, x, n, style->painter->color.bytes);
}

// Blends with weights out of 256, so a shift replaces the division. With colour 200 at alpha 128,
// setUp stores premul 25600 and keep 128; over 100 this gives (25600 + 12800) >> 8 = 150. The
// weights sum to 256, so the result cannot exceed 255. The colour transform is already part of
// premul and keep.
void paintSolidBlend(uint8_t const* source, uint8_t* destination, int, int x, int n, ZFFillStyle const* style,
                     ZFCXForm const*)
{
    // The weights in locals: the stores could otherwise be taken to change
    // them.
    ZFSpanPainter const& p = *style->painter;
    int32_t const premul[3] = {p.premul[0], p.premul[1], p.premul[2]};
    int32_t const keep = p.keep;
    uint8_t* d = destination + 4 * int64_t(x);
    if (source == destination) {
        // Over itself (the samples of a sampled row): through one pointer,
        // which the loop can take several pixels at once through.
        for (int i = 0; i < n; ++i, d += 4) {
            for (int k = 0; k < 3; ++k)
                d[k] = static_cast<uint8_t>((premul[k] + keep * d[k]) >> 8);
        }
        return;
    }
    uint8_t const* s = source + 4 * int64_t(x);
    for (int i = 0; i < n; ++i, s += 4, d += 4) {
        for (int k = 0; k < 3; ++k)
            d[k] = static_cast<uint8_t>((premul[k] + keep * s[k]) >> 8);
    }
}

void paintNone(uint8_t const* source, uint8_t* destination, int, int x, int n, ZFFillStyle const*, ZFCXForm const*)
{
    // Painting a row over itself has nothing to copy. The test on n also matters for the size
    // below: a negative count converted to size_t would become a huge length.
    if (source == destination || n <= 0)
        return;
    // Unlike the blending painters, which work on three channels, this carries over all 4 bytes of
    // each pixel. memmove allows the two rows to overlap.
    memmove(destination + 4 * int64_t(x), source + 4 * int64_t(x), size_t(n) * 4);
}

void paintLinearRGB(uint8_t const*, uint8_t* destination, int y, int x, int n, ZFFillStyle const* style,
                    ZFCXForm const*)
{
    ZFSpanPainter const& p = *style->painter;
    uint8_t const* ramp = p.image->pixels;
    int64_t u = runStart(p.uPerX, p.uPerY, p.uOrigin, x, y);
    uint8_t* d = destination + 4 * int64_t(x);
    // A step of 0 means the gradient does not change along the row, so one entry, looked up once,
    // fills the whole run.
    if (p.uStep == 0) {
        uint8_t const* e = ramp + 3 * rampIndex(u);
        uint8_t const pixel[4] = {e[0], e[1], e[2], 255};
        for (int i = 0; i < n; ++i, d += 4)
            memcpy(d, pixel, 4);
        return;
    }
    for (int i = 0; i < n; ++i, d += 4, u += p.uStep) {
        uint8_t const* e = ramp + 3 * rampIndex(u);
        d[0] = e[0];
        d[1] = e[1];
        d[2] = e[2];
    }
}

void paintLinearRGBA(uint8_t const* source, uint8_t* destination, int y, int x, int n, ZFFillStyle const* style,
                     ZFCXForm const*)
{
    ZFSpanPainter const& p = *style->painter;
    uint8_t const* ramp = p.image->pixels;
    int64_t u = runStart(p.uPerX, p.uPerY, p.uOrigin, x, y);
    uint8_t const* s = source + 4 * int64_t(x);
    uint8_t* d = destination + 4 * int64_t(x);
    if (p.uStep == 0) {
        uint8_t const* e = ramp + 4 * rampIndex(u);
        // An opaque entry hides the source, so the run becomes a plain fill. A translucent one
        // must still be blended pixel by pixel, because the source can differ from pixel to pixel.
        if (e[3] == 255) {
            uint8_t const pixel[4] = {e[0], e[1], e[2], 255};
            for (int i = 0; i < n; ++i, d += 4)
                memcpy(d, pixel, 4);
            return;
        }
        for (int i = 0; i < n; ++i, s += 4, d += 4)
            paintEntryRGBA(s, d, e);
        return;
    }
    for (int i = 0; i < n; ++i, s += 4, d += 4, u += p.uStep)
        paintEntryRGBA(s, d, ramp + 4 * rampIndex(u));
}

void paintLinearCX(uint8_t const* source, uint8_t* destination, int y, int x, int n, ZFFillStyle const* style,
                   ZFCXForm const* cxform)
{
    ZFSpanPainter const& p = *style->painter;
    ZFCXForm const& c = cxform ? *cxform : kIdentity;
    uint8_t const* ramp = p.image->pixels;
    // The ramp's format sets both the entry size and where alpha comes from: 4-byte entries carry
    // their own, 3-byte entries count as 255. Reading e[3] from a 3-byte ramp would fetch the next
    // entry's first channel.
    bool withAlpha = p.image->format == ZFImage::kColorAlpha;
    int bytes = withAlpha ? 4 : 3;
    int64_t u = runStart(p.uPerX, p.uPerY, p.uOrigin, x, y);
    uint8_t const* s = source + 4 * int64_t(x);
    uint8_t* d = destination + 4 * int64_t(x);
    for (int i = 0; i < n; ++i, s += 4, d += 4, u += p.uStep) {
        uint8_t const* e = ramp + bytes * rampIndex(u);
        paintEntryCX(s, d, e, withAlpha ? e[3] : 255, c);
    }
}

void paintRadial(uint8_t const* source, uint8_t* destination, int y, int x, int n, ZFFillStyle const* style,
                 ZFCXForm const* cxform)
{
    ZFSpanPainter const& p = *style->painter;
    uint8_t const* ramp = p.image->pixels;
    bool withAlpha = p.image->format == ZFImage::kColorAlpha;
    int bytes = withAlpha ? 4 : 3;
    int64_t u = runStart(p.uPerX, p.uPerY, p.uOrigin, x, y);
    int64_t v = runStart(p.vPerX, p.vPerY, p.vOrigin, x, y);
    uint8_t const* s = source + 4 * int64_t(x);
    uint8_t* d = destination + 4 * int64_t(x);
    // The largest magnitude whose whole part is 254, so neither half of the table index can pass
    // 254. Anything farther out on either axis keeps index 255, the last ramp entry.
    int64_t const limit = 0xFEFFFF;
    for (int i = 0; i < n; ++i, s += 4, d += 4, u += p.uStep, v += p.vStep) {
        int index = 255;
        if (u >= -limit && u <= limit && v >= -limit && v <= limit) {
            int64_t au = u < 0 ? -u : u;
            int64_t av = v < 0 ? -v : v;
            // The table covers one quadrant, 256 columns to a row, and the absolute values fold
            // the other three onto it. For u = 3.5 and v = -2.25 the index is 2 * 256 + 3 = 515.
            index = zfDistanceTable[(av >> 16) * 256 + (au >> 16)];
        }
        uint8_t const* e = ramp + bytes * index;
        if (cxform)
            paintEntryCX(s, d, e, withAlpha ? e[3] : 255, *cxform);
        else if (withAlpha)
            paintEntryRGBA(s, d, e);
        else {
            d[0] = e[0];
            d[1] = e[1];
            d[2] = e[2];
        }
    }
}

void paintBitmapAxis(uint8_t const* source, uint8_t* destination, int y, int x, int n, ZFFillStyle const* style,
                     ZFCXForm const* cxform)
{
    bitmapPaint(source, destination, y, x, n, style, cxform, true);
}

void paintBitmapGeneral(uint8_t const* source, uint8_t* destination, int y, int x, int n, ZFFillStyle const* style,
                        ZFCXForm const* cxform)
{
    bitmapPaint(source, destination, y, x, n, style, cxform, false);
}

// ---------------------------------------------------------------------------
// Preparation
// ---------------------------------------------------------------------------

namespace {

// Marks a style as counted while the records are not there yet; only its
// address is used.
ZFSpanPainter g_counted;

// Pixel to style space: the inverse of the fill's matrix followed by the
// shape's pixel matrix, in single precision. A singular matrix maps
// unchanged.
struct Inverse {
    // A pixel (x, y) maps to u = a * x + c * y + e and v = b * x + d * y + f. Note that b belongs
    // to v and c to u when copying these into a painter record.
    float a, b, c, d, e, f;
    bool singular;
};

Inverse invert(ZFMatrix const& m, ZFMatrix const& g)
{
    // These six terms are the product of both matrices, with g applied first and m second. For an
    // identity m and a g that scales by 2 and moves by 10, A = D = 2 and TX = 10, so the inverse
    // has a = 0.5 and e = -5, and pixel 12 maps to 1.
    float A = m.sx * g.sx + m.r1 * g.r0;
    float B = m.r0 * g.sx + m.sy * g.r0;
    float C = m.sx * g.r1 + m.r1 * g.sy;
    float D = m.r0 * g.r1 + m.sy * g.sy;
    float TX = m.sx * g.tx + m.r1 * g.ty + m.tx;
    float TY = m.r0 * g.tx + m.sy * g.ty + m.ty;
    float det = A * D - C * B;
    Inverse r;
    // A NaN determinant is not 0 and inverts into NaNs, which the run start
    // turns into its NaN value.
    if (det != 0.0f) {
        r.a = D / det;
        r.c = -C / det;
        r.b = -B / det;
        r.d = A / det;
        r.e = -(r.a * TX + r.c * TY);
        r.f = -(r.b * TX + r.d * TY);
        r.singular = false;
    } else {
        r.a = r.d = 1.0f;
        r.b = r.c = r.e = r.f = 0.0f;
        r.singular = true;
    }
    return r;
}

// A texture of its own for a gradient, outside any list.
ZFGradTex* looseTexture(ZFGradient const& g, bool linear)
{
    ZFGradTex* t = new ZFGradTex(nullptr);
    if (!t)
        return nullptr;
    // A texture that fails to initialise is deleted here. One that succeeds is returned with a
    // reference taken, which gradientRamp later gives up with unref when it replaces the texture.
    if (!t->init(g, linear)) {
        delete t;
        return nullptr;
    }
    t->addRef();
    return t;
}

// The ramp of a gradient fill, built on first use and kept by its texture;
// null when there is none to be had.
ZFImage* gradientRamp(ZFFillStyle& style)
{
    ZFGradTex* t = style.gradient.texture;
    if (!t)
        return nullptr;
    bool linear = style.type == ZFFillStyle::kLinearGradient;
    // A morph blends its stops into the fill after the fill took its
    // texture, whose ramp shows the stops it was made from; such a fill
    // takes the texture of its present stops from the same list.
    if (t->gradient && ((t->linear != 0) != linear || !t->gradient->sameAs(style.gradient))) {
        ZFGradTex* fresh = t->owner ? t->owner->get(style.gradient, linear) : looseTexture(style.gradient, linear);
        // On failure the style keeps its old texture, and the null result makes setUp leave the
        // fill unpainted for this drawing.
        if (!fresh)
            return nullptr;
        // The new texture is stored before the old one is released, so the style never points at a
        // texture it has given up. The old one's owner has already been read by then.
        style.gradient.texture = fresh;
        t->unref();
        t = fresh;
    }
    t->keepRamp = 1;
    if (!t->ramp)
        t->getRamp(1, nullptr, nullptr);
    return t->ramp;
}

// An image every texel of which the bitmap painters can read.
bool paintable(ZFImage const* image)
{
    // The painters do no checks of their own: a zero width or height would divide by zero in
    // texelIndex, and null pixels would be read.
    if (!image || !image->pixels || image->width < 1 || image->height < 1 || image->stride < 1)
        return false;
    // A range test, so it relies on the enumerators' order, with kColor lowest and kPalette
    // highest. The same goes for the palette formats, from kColor to kGreyAlpha.
    if (image->format < ZFImage::kColor || image->format > ZFImage::kPalette)
        return false;
    if (image->format == ZFImage::kPalette)
        return image->palette && image->paletteFormat >= ZFImage::kColor && image->paletteFormat <= ZFImage::kGreyAlpha;
    return true;
}

ZFImage* bitmapImage(ZFPlayer const* player, int id)
{
    ZFDictionary const* dictionary = player ? player->dictionary : nullptr;
    if (!dictionary || id >= dictionary->chars.count)
        return nullptr;
    ZFChar* c = dictionary->chars.data[id];
    // The kind must be checked before the cast below, since the dictionary holds other characters
    // under the same ids.
    if (!c || c->kind != ZFChar::kBitmap)
        return nullptr;
    ZFImage* image = static_cast<ZFBitmap*>(c)->image;
    return paintable(image) ? image : nullptr;
}

void setUp(ZFSpanPainter& p, ZFFillStyle& style, ZFMatrix const& m, ZFCXForm const* cx, ZFPlayer const* player)
{
    // Records come from a reallocated block and are reused between drawings, so old contents must
    // go. The defaults set next apply to each early return: the fill paints nothing and is marked
    // as blending, because what lies below stays visible.
    memset(static_cast<void*>(&p), 0, sizeof p);
    p.paint = paintNone;
    p.blends = 1;
    // A transform that neither scales nor adds alpha makes the whole fill invisible, so it returns
    // before any gradient ramp is built.
    if (cx && cx->add[3] == 0 && cx->mul[3] == 0)
        return;
    switch (style.type) {
    case ZFFillStyle::kSolid: {
        p.uniform = 1;
        p.color = style.color;
        // Transforms the record's copy and leaves the style's own colour alone, so the next
        // preparation starts again from the original.
        if (cx)
            cx->apply(p.color);
        int alpha = p.color[3];
        if (alpha == 255) {
            p.opaqueSolid = 1;
            p.blends = 0;
            p.paint = paintSolidOpaque;
        } else if (alpha != 0) {
            // Rescales alpha from 0..255 to a weight out of 256: 128 gives 32768 / 255 = 128 and
            // 254 gives 254. An alpha of 0 skips this and keeps paintNone.
            int weight = 256 * alpha / 255;
            for (int k = 0; k < 3; ++k)
                p.premul[k] = p.color[k] * weight;
            p.keep = 256 - weight;
            p.paint = paintSolidBlend;
        }
        return;
    }
    case ZFFillStyle::kLinearGradient:
    case ZFFillStyle::kRadialGradient: {
        ZFImage* ramp = gradientRamp(style);
        if (!ramp)
            return;
        p.image = ramp;
        Inverse r = invert(m, style.matrix);
        if (style.type == ZFFillStyle::kLinearGradient) {
            p.uPerX = r.a / 128.0f;
            p.uPerY = r.c / 128.0f;
            // Maps style coordinates -16384..16384 onto the 256 ramp entries, which is 1/128 entry
            // per unit. The centre 0 lands on 128.5, the left end on 0.5, and the right end on
            // 256.5, which rampIndex holds at 255.
            p.uOrigin = (r.e / 32768.0f + 0.5f) * 256.0f + 0.5f;
            p.vPerX = r.b / 32768.0f;
            p.vPerY = r.d / 32768.0f;
            p.vOrigin = r.f / 32768.0f + 0.5f;
            p.uStep = fixedStep(p.uPerX);
            if (cx)
                p.paint = paintLinearCX;
            else
                p.paint = ramp->format == ZFImage::kColorAlpha ? paintLinearRGBA : paintLinearRGB;
            // Only the painter that ignores its source may be marked as not blending. With a
            // colour transform even a ramp without alpha can turn translucent.
            p.blends = p.paint == paintLinearRGB ? 0 : 1;
        } else {
            // Distance counts from the centre here, so 16384 units span the 256 entries, 1/64
            // entry per unit. Both axes are stepped, since the distance depends on u and v
            // together.
            p.uPerX = r.a / 64.0f;
            p.uPerY = r.c / 64.0f;
            p.vPerX = r.b / 64.0f;
            p.vPerY = r.d / 64.0f;
            p.uOrigin = r.e / 64.0f + 0.5f;
            p.vOrigin = r.f / 64.0f + 0.5f;
            p.uStep = fixedStep(p.uPerX);
            p.vStep = fixedStep(p.vPerX);
            p.paint = paintRadial;
            p.blends = cx || ramp->format == ZFImage::kColorAlpha ? 1 : 0;
        }
        return;
    }
    case ZFFillStyle::kRepeatingBitmap:
    case ZFFillStyle::kClippedBitmap: {
        ZFImage* image = bitmapImage(player, style.bitmapId);
        if (!image)
            return;
        p.image = image;
        Inverse r = invert(m, style.matrix);
        // One style unit is one texel, so the inverse is used unscaled. The record keeps the
        // blending mark set at the top, whatever the image's format.
        p.uPerX = r.a;
        p.vPerY = r.d;
        p.vPerX = r.b;
        p.uPerY = r.c;
        p.uOrigin = r.e;
        p.vOrigin = r.f;
        p.uStep = fixedStep(r.a);
        p.vStep = fixedStep(r.b);
        // The test is on the fixed-point step, the value the run adds to v, and not on the float.
        // A zero step therefore keeps v exactly constant along the run.
        p.paint = p.vStep == 0 ? paintBitmapAxis : paintBitmapGeneral;
        return;
    }
    default:
        return;
    }
}

} // namespace

bool ZFSWDraw::reservePainters(int n)
{
    if (n <= painterCapacity)
        return true;
    // Growth runs in 64 bits so that it cannot overflow before the INT_MAX test. It starts at 100
    // and adds a quarter each time: for 130 records it goes 100, 125, 156.
    int64_t capacity = painterCapacity;
    while (capacity < n)
        capacity = capacity < 100 ? 100 : capacity + capacity / 4;
    size_t bytes;
    if (capacity > INT_MAX || !zbBlockSize(capacity, sizeof(ZFSpanPainter), 0, &bytes))
        return false;
    ZFSpanPainter* block = static_cast<ZFSpanPainter*>(zbx_realloc_hook(painters, bytes));
    if (!block)
        return false;
    // The members change only once the new block is there, so a failed growth leaves the capacity
    // as it was. A successful one can move the block and leave earlier pointers into it stale.
    painters = block;
    painterCapacity = static_cast<int32_t>(capacity);
    return true;
}

bool ZFSWDraw::preparePainters(ZFMatrix const& matrix, ZFCXForm const* cxform, ZFRasterEdge* edges)
{
    return preparePainters(matrix, cxform, &edges, 1);
}

bool ZFSWDraw::preparePainters(ZFMatrix const& matrix, ZFCXForm const* cxform, ZFRasterEdge* const* lists, int count)
{
    auto forEachStyle = [lists, count](auto&& visit) {
        for (int k = 0; k < count; ++k) {
            for (ZFRasterEdge* e = lists[k]; e; e = e->next) {
                visit(e->fill0);
                visit(e->fill1);
            }
        }
    };
    // Painter pointers from an earlier drawing must be cleared first, or the counting pass would
    // take those styles as already counted and leave them out.
    forEachStyle([](ZFFillStyle* style) {
        if (style)
            style->painter = nullptr;
    });
    // The styles are counted first and the records made room for at once:
    // styles point at their records, which a later growth would move.
    int styles = 0;
    forEachStyle([&styles](ZFFillStyle* style) {
        // A style is often shared by several edges or by both sides of one. The mark makes it
        // count once: two edges with fills A, B and A, none give 2.
        if (style && !style->painter) {
            style->painter = &g_counted;
            ++styles;
        }
    });
    if (!reservePainters(styles)) {
        // Takes the mark off again, so that no style is left pointing at the shared placeholder as
        // if it were its record.
        forEachStyle([](ZFFillStyle* style) {
            if (style)
                style->painter = nullptr;
        });
        return false;
    }
    int next = 0;
    forEachStyle([&](ZFFillStyle* style) {
        // The mark is replaced at the first meeting, so later edges with the same style pass it by
        // and next stays below the number counted. Records are handed out from index 0 in each
        // call, overwriting those of the previous one.
        if (style && style->painter == &g_counted) {
            style->painter = &painters[next++];
            setUp(*style->painter, *style, matrix, cxform, player);
        }
    });
    return true;
}
