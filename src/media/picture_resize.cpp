// Resizes: nearest neighbour, area averaging, bilinear, the exact halvings,
// and the in-place halving and quartering. The averaging itself is the
// downscalers' work; this file picks the formats and sizes and makes the
// pictures.
#include "media/picture.h"

#include <cstring>

#include "media/picture_downscale.h"

namespace {

// x x total / parts for x = 0, 1, 2 ... without a multiplication or a
// division per step: the quotient and remainder advance by those of
// total / parts.
class Stepper {
public:
    Stepper(int32_t total, int32_t parts)
        : m_parts(parts), m_whole(total / parts), m_extra(total % parts), m_value(0), m_remainder(0)
    {
    }
    int32_t value() const { return static_cast<int32_t>(m_value); }
    void next()
    {
        m_value += m_whole;
        m_remainder += m_extra;
        if (m_remainder >= m_parts) {
            m_remainder -= m_parts;
            ++m_value;
        }
    }

private:
    int64_t m_parts;
    int64_t m_whole;
    int64_t m_extra;
    int64_t m_value;
    int64_t m_remainder;
};

// The formats whose channels the averaging downscalers take.
bool averagable(int32_t format)
{
    return format == kZBPictureRGB || format == kZBPictureRGBA || format == kZBPictureGray ||
           format == kZBPictureGrayAlpha;
}

typedef bool (*ResizeFn)(int, int, int, int, unsigned char const*, int, int, int, unsigned char*, ZBProgressFn,
                         void*);
typedef bool (*HalveFn)(int, int, int, int, unsigned char const*, int, unsigned char*, ZBProgressFn, void*);

ZBPicture* resizeBy(ZBPicture const& picture, ResizeFn resize, int32_t w, int32_t h, ZBProgressFn progress,
                    void* user)
{
    if (!picture.isValid())
        return nullptr;
    if (w == picture.width && h == picture.height)
        return picture.clone();
    if (!averagable(picture.format))
        return nullptr;
    ZBPicture* result = ZBPicture::create(picture.format, w, h);
    if (!result)
        return nullptr;
    if (!resize(picture.width, picture.height, zbPictureBytesPerPixel(picture.format), picture.stride, picture.bits(),
                w, h, result->stride, result->bits(), progress, user)) {
        delete result;
        return nullptr;
    }
    return result;
}

// A halving into a new picture of w x h.
ZBPicture* halveBy(ZBPicture const& picture, HalveFn halveFn, int32_t w, int32_t h, ZBProgressFn progress,
                   void* user)
{
    if (!picture.isValid() || picture.format == kZBPictureIndexed || w < 1 || h < 1)
        return nullptr;
    ZBPicture* result = ZBPicture::create(picture.format, w, h);
    if (!result)
        return nullptr;
    if (!halveFn(picture.width, picture.height, zbPictureBytesPerPixel(picture.format), picture.stride,
                 picture.bits(), result->stride, result->bits(), progress, user)) {
        delete result;
        return nullptr;
    }
    return result;
}

// The picture shrunk by divisor in both directions within its own block.
bool shrinkInPlace(ZBPicture& picture, int divisor, HalveFn shrink, ZBProgressFn progress, void* user)
{
    // Another picture over the same store would keep reading it at the old
    // size and stride: the rows cannot be rewritten under it.
    if (!picture.isValid() || picture.format == kZBPictureIndexed || picture.data->refCount() > 1)
        return false;
    int32_t w = picture.width / divisor;
    int32_t h = picture.height / divisor;
    int32_t stride;
    if (w < 1 || h < 1 || !zbPictureStride(picture.format, w, &stride))
        return false;
    // The target rows start at or before the source rows they come from, and
    // each target byte is written after the source bytes it averages are read.
    if (!shrink(picture.width, picture.height, zbPictureBytesPerPixel(picture.format), picture.stride, picture.bits(),
                stride, picture.bits(), progress, user))
        return false;
    picture.width = w;
    picture.height = h;
    picture.stride = stride;
    // A refused shrink leaves the larger block, which still holds the rows.
    picture.data->realloc(static_cast<size_t>(stride) * static_cast<size_t>(h));
    return true;
}

} // namespace

ZBPicture* ZBPicture::resizeNearest(int32_t w, int32_t h, ZBProgressFn progress, void* user) const
{
    if (!isValid())
        return nullptr;
    if (w == width && h == height)
        return clone();
    ZBPicture* result = create(format, w, h);
    if (!result)
        return nullptr;
    if (format == kZBPictureIndexed)
        result->copyPalette(this);
    int bpp = zbPictureBytesPerPixel(format);
    size_t rowBytes = static_cast<size_t>(w) * bpp;
    Stepper source(height, h);
    int32_t previous = -1;
    for (int32_t i = 0; i < h; ++i, source.next()) {
        int32_t o = source.value();
        unsigned char* d = result->row(i);
        if (o == previous) {
            memcpy(d, result->row(i - 1), rowBytes);
        } else {
            unsigned char const* s = row(o);
            Stepper column(width, w);
            for (int32_t x = 0; x < w; ++x, column.next(), d += bpp)
                memcpy(d, s + static_cast<size_t>(column.value()) * bpp, static_cast<size_t>(bpp));
            previous = o;
        }
        if (progress && progress(user) != 0) {
            delete result;
            return nullptr;
        }
    }
    return result;
}

ZBPicture* ZBPicture::resizeArea(int32_t w, int32_t h, ZBProgressFn progress, void* user) const
{
    return resizeBy(*this, zbImageDownscale, w, h, progress, user);
}

ZBPicture* ZBPicture::resizeBilinear(int32_t w, int32_t h, ZBProgressFn progress, void* user) const
{
    return resizeBy(*this, zbImageResample, w, h, progress, user);
}

ZBPicture* ZBPicture::halve(ZBProgressFn progress, void* user) const
{
    return halveBy(*this, zbImageHalve, width / 2, height / 2, progress, user);
}

ZBPicture* ZBPicture::halveWidth(ZBProgressFn progress, void* user) const
{
    if (width & 1)
        return nullptr;
    return halveBy(*this, zbImageHalveWidth, width / 2, height, progress, user);
}

ZBPicture* ZBPicture::halveHeight(ZBProgressFn progress, void* user) const
{
    if (height & 1)
        return nullptr;
    // The height halving writes its rows at the source's stride, which is
    // the result's too: the width stays.
    return halveBy(*this, zbImageHalveHeight, width, height / 2, progress, user);
}

bool ZBPicture::halveInPlace(ZBProgressFn progress, void* user)
{
    return shrinkInPlace(*this, 2, zbImageHalve, progress, user);
}

bool ZBPicture::quarterInPlace(ZBProgressFn progress, void* user)
{
    return shrinkInPlace(*this, 4, zbImageQuarter, progress, user);
}
