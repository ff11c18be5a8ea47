// Pixel buffers: RGB pictures to and from buffers of four-byte pixels in
// blue, green, red order, and four-byte pixels packed into 5-6-5 values.
#include "media/picture.h"

#include "base/checked_size.h"
#include "base/zbx.h"

namespace {

// The loops below step p by 3 bytes per pixel, so a format of another pixel size would be walked
// out of step.
bool isRGB(ZBPicture const& picture)
{
    return picture.isValid() && zbPictureBytesPerPixel(picture.format) == 3;
}

} // namespace

// Buffer row 0 is stored row 0, with no padding between rows. The block comes from zbx_malloc_hook
// and passes to the caller; null means a wrong format, a refused size or a failed allocation.
unsigned char* ZBPicture::toBGRX() const
{
    size_t bytes;
    if (!isRGB(*this) || !zbBlockSize(int64_t(width) * height, 4, 0, &bytes))
        return nullptr;
    unsigned char* buffer = static_cast<unsigned char*>(zbx_malloc_hook(bytes));
    if (!buffer)
        return nullptr;
    unsigned char* out = buffer;
    for (int32_t i = 0; i < height; ++i) {
        unsigned char const* p = row(i);
        for (int32_t j = 0; j < width; ++j, p += 3, out += 4) {
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
            out[3] = 255;
        }
    }
    return buffer;
}

// With reverse set the buffer's rows are taken last first: at height 3, stored row 0 reads buffer
// row 2. The fourth byte of a pixel is ignored.
void ZBPicture::setFromBGRX(unsigned char const* buffer, bool reverse)
{
    if (!buffer || !isRGB(*this))
        return;
    size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int32_t i = 0; i < height; ++i) {
        unsigned char const* in = buffer + static_cast<size_t>(reverse ? height - 1 - i : i) * rowBytes;
        unsigned char* p = row(i);
        for (int32_t j = 0; j < width; ++j, p += 3, in += 4) {
            p[0] = in[2];
            p[1] = in[1];
            p[2] = in[0];
        }
    }
}

ZBPicture* ZBPicture::createFromBGRX(int32_t width, int32_t height, unsigned char const* buffer, bool reverse)
{
    if (!buffer)
        return nullptr;
    ZBPicture* picture = createRGB(width, height);
    if (picture)
        picture->setFromBGRX(buffer, reverse);
    return picture;
}

// Returns the position after the last value written, or out itself for an empty size. Bytes 255,
// 128, 8 give fields 31, 32, 1, so 63488 + 1024 + 1 = 64513.
uint16_t* zbPackRGB565(uint16_t* out, unsigned char const* in, int32_t width, int32_t height)
{
    if (width < 1 || height < 1)
        return out;
    int64_t count = int64_t(width) * height;
    for (int64_t k = 0; k < count; ++k, in += 4)
        *out++ = static_cast<uint16_t>(((in[0] >> 3) << 11) | ((in[1] >> 2) << 5) | (in[2] >> 3));
    return out;
}
