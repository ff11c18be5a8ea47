// The JPEG-plus-alpha packing: a picture with alpha stored as a colour (or
// grey) JPEG stream followed by a greyscale JPEG stream of its alpha.
//
//   offset 0      1 byte   type: the format code, 1 RGB, 2 RGBA, 3 Alpha,
//                          4 Gray, 5 GrayAlpha
//   offset 1      4 bytes  types 2 and 5: length L of the first stream
//                          (little-endian)
//   offset 5      L bytes  types 2 and 5: the colour or grey stream
//   then                   the alpha stream (type 3: from offset 1)
//   offset 1               types 1 and 4: the one stream
//
// No version and no end marker: the block's length travels next to it.
#include "media/picture.h"

#include <climits>
#include <cstring>

#include "base/zbx.h"
#include "io/stream.h"

bool ZBPicture::canPackJPEGWithAlpha() const
{
    return (format >= kZBPictureRGB && format <= kZBPictureGrayAlpha) || format == kZBPictureRGBA5551;
}

namespace {

// Encodes one stream of the packing into block + offset, in the space left
// up to capacity; its length to *length.
bool encodeInto(ZBPicture const& picture, ZBPicture::JPEGWriteOptions options, bool alphaOnly,
                unsigned char* block, int offset, int capacity, int* length)
{
    unsigned char* at = block + offset;
    int room = capacity - offset;
    options.outData = &at;
    options.outSize = &room;
    options.alphaOnly = alphaOnly;
    if (!picture.isValid() || !picture.encodeJPEG(options))
        return false;
    *length = room;
    return true;
}

} // namespace

bool ZBPicture::packJPEGWithAlpha(unsigned char** data, int* size, int quality, bool progressive, bool topDown,
                                  ZBProgressFn progress, void* user) const
{
    if (!data || !size)
        return false;
    if (format < kZBPictureRGB || format > kZBPictureGrayAlpha || !isValid())
        return false;
    int64_t capacity = int64_t(width) * height * zbPictureBytesPerPixel(format) + 1029;
    if (capacity > INT_MAX)
        return false;
    unsigned char* block = static_cast<unsigned char*>(zbx_malloc_hook(static_cast<size_t>(capacity)));
    if (!block)
        return false;
    int cap = static_cast<int>(capacity);
    // The type byte is the format code.
    block[0] = static_cast<unsigned char>(format);
    JPEGWriteOptions options;
    options.dctMethod = 0;
    options.shrinkToFit = 0;
    options.optimize = 1;
    options.quality = quality;
    options.progressive = progressive;
    options.topDown = topDown;
    options.progress = progress;
    options.progressUser = user;
    bool ok;
    int total = 0;
    if (format == kZBPictureRGB || format == kZBPictureGray) {
        int length = 0;
        ok = encodeInto(*this, options, false, block, 1, cap, &length);
        total = 1 + length;
    } else {
        int alphaStart = 1;
        ok = true;
        if (format != kZBPictureAlpha) {
            int length = 0;
            ok = encodeInto(*this, options, false, block, 5, cap, &length);
            zbPutLE32(block + 1, static_cast<uint32_t>(length));
            alphaStart = 5 + length;
        }
        int alphaLength = 0;
        ok = ok && encodeInto(*this, options, true, block, alphaStart, cap, &alphaLength);
        total = alphaStart + alphaLength;
    }
    if (!ok) {
        zbx_free_hook(block);
        return false;
    }
    unsigned char* fitted = static_cast<unsigned char*>(zbx_realloc_hook(block, static_cast<size_t>(total)));
    *data = fitted ? fitted : block;
    *size = total;
    return true;
}

ZBPicture* ZBPicture::unpackJPEGWithAlpha(unsigned char const* data, int size, ZBProgressFn progress, void* user)
{
    if (!data || size <= 4)
        return nullptr;
    int type = data[0];
    if (type < 1 || type > 5)
        return nullptr;
    if (type == kZBPictureRGB || type == kZBPictureGray)
        return readJPEGFromMemory(data + 1, size - 1, progress, user);

    ZBPicture* first = nullptr;
    int alphaStart = 1;
    if (type != kZBPictureAlpha) {
        uint32_t length = zbGetLE32(data + 1);
        if (length > uint32_t(size - 5))
            return nullptr;
        first = readJPEGFromMemory(data + 5, static_cast<int>(length), progress, user);
        if (!first)
            return nullptr;
        alphaStart = 5 + static_cast<int>(length);
    }
    ZBPicture* alpha = readJPEGFromMemory(data + alphaStart, size - alphaStart, progress, user);
    // Both streams must be of the packing's own making: the alpha grey, the
    // first of the type's format, and of one size; anything else is refused
    // rather than read out of bounds.
    int32_t firstFormat = type == kZBPictureRGBA ? kZBPictureRGB : kZBPictureGray;
    bool fits = alpha && alpha->format == kZBPictureGray
                && (!first
                    || (first->format == firstFormat && first->width == alpha->width
                        && first->height == alpha->height));
    ZBPicture* result = fits ? create(type, alpha->width, alpha->height) : nullptr;
    if (result) {
        for (int32_t i = 0; i < alpha->height; ++i) {
            unsigned char const* a = alpha->row(i);
            unsigned char* d = result->row(i);
            if (type == kZBPictureAlpha) {
                memcpy(d, a, static_cast<size_t>(alpha->width));
            } else if (type == kZBPictureGrayAlpha) {
                unsigned char const* g = first->row(i);
                for (int32_t x = 0; x < alpha->width; ++x)
                    d[2 * x] = g[x], d[2 * x + 1] = a[x];
            } else {
                unsigned char const* c = first->row(i);
                for (int32_t x = 0; x < alpha->width; ++x, c += 3, d += 4)
                    d[0] = c[0], d[1] = c[1], d[2] = c[2], d[3] = a[x];
            }
        }
    }
    delete first;
    delete alpha;
    return result;
}

ZBPicture* ZBPicture::jpegRecompress(int quality, int* packedSize) const
{
    if (packedSize)
        *packedSize = 0;
    if (!isValid() || format < kZBPictureRGB || format > kZBPictureGrayAlpha)
        return nullptr;
    unsigned char* block = nullptr;
    int size = 0;
    if (!packJPEGWithAlpha(&block, &size, quality, true, false, nullptr, nullptr))
        return nullptr;
    ZBPicture* picture = unpackJPEGWithAlpha(block, size, nullptr, nullptr);
    if (packedSize)
        *packedSize = size;
    zbx_free_hook(block);
    if (picture)
        picture->carryNames(*this);
    return picture;
}
