/*
 * Stores raster images and converts them between sizes, pixel formats and palette layouts. New
 * blocks are sized by one shared calculation behind create and allocate; the copying operations
 * get their output from create and then fill it. Those operations leave the source as it was and
 * discard their output on failure, while the optimizing, swapping and flipping ones rewrite the
 * image they are called on and return it. Validity hangs on the pixel pointer, so a failed
 * allocation leaves an image that isValid refuses.
 */
#include "player/model/image.h"

#include "base/checked_size.h"
#include "media/picture_downscale.h"

#include <climits>
#include <cstring>

namespace {

// Entries a palette block always has room for.
constexpr int kMinPaletteEntries = 256;

// The stride and block size of an image, in 64 bits; false when either is 0
// or the block passes 2^31 - 1 bytes.
bool imageSizes(int width, int height, int format, int32_t* stride, size_t* bytes)
{
    int bpp = ZFImage::bytesPerPixel(format);
    if (bpp == 0 || width < 1 || height < 1)
        return false;
    // Adding 3 and clearing the low two bits rounds up to a multiple of 4: five 3-byte pixels take
    // 15 bytes and get a stride of 16, four take 12 and stay at 12. In the second case the row has
    // no padding, so the test below adds one byte, and two such rows need 25.
    int64_t rowBytes = (int64_t(width) * bpp + 3) & ~int64_t(3);
    int64_t total = rowBytes * height;
    // A 4-byte read of the last 3-byte pixel must stay inside the block.
    if (bpp == 3 && rowBytes < int64_t(width) * 3 + 1)
        total += 1;
    // With at least one row, total is not below rowBytes, so passing this limit also makes the
    // narrowing to a 32-bit stride lossless. The stride is written only on success.
    if (total > INT_MAX || !zbBlockSize(total, 1, 0, bytes))
        return false;
    *stride = static_cast<int32_t>(rowBytes);
    return true;
}

// A zeroed palette block of max(256, count) entries, or null.
uint8_t* newPalette(int count)
{
    size_t bytes;
    // The floor of 256 covers every value of an 8-bit index even when fewer entries are in use, so
    // expandPalette can look up a pixel without comparing it with paletteCount.
    if (!zbBlockSize(count > kMinPaletteEntries ? count : kMinPaletteEntries, 4, 0, &bytes))
        return nullptr;
    uint8_t* block = static_cast<uint8_t*>(zbx_malloc_hook(bytes));
    // Entries not yet filled read as zero, alpha included, so optimizePalette takes them as not
    // opaque if they are in use.
    if (block)
        memset(block, 0, bytes);
    return block;
}

// The same rounding as in imageSizes, so optimizeFormat arrives at the stride a fresh image of the
// new format would get. Five 1-byte pixels give 8.
int32_t strideFor(int width, int bpp)
{
    return static_cast<int32_t>((int64_t(width) * bpp + 3) & ~int64_t(3));
}

} // namespace

ZFImage::ZFImage()
    : width(0), height(0), format(0), pixels(nullptr), stride(0), paletteCount(0), palette(nullptr),
      paletteFormat(1)
{
}

ZFImage::~ZFImage()
{
    releaseBuffers();
}

// The 0 for an unknown code doubles as the format check of create, reset, isValid and imageSizes,
// so a new format needs its size here before they accept it.
int ZFImage::bytesPerPixel(int format)
{
    switch (format) {
    case kColor:
        return 3;
    case kColorAlpha:
        return 4;
    case kAlpha:
    case kGrey:
    case kPalette:
        return 1;
    case kGreyAlpha:
        return 2;
    default:
        return 0;
    }
}

ZFImage* ZFImage::create(int format, int width, int height, int paletteCount)
{
    if (width < 1 || height < 1 || bytesPerPixel(format) == 0)
        return nullptr;
    ZFImage* image = new ZFImage();
    // The class's operator new is noexcept and may yield null, in which case no constructor runs.
    if (!image)
        return nullptr;
    if (!image->allocate(width, height, format, paletteCount)) {
        delete image;
        return nullptr;
    }
    return image;
}

bool ZFImage::allocate(int width_, int height_, int format_, int paletteCount_)
{
    // The old pixels go first, so the old and new blocks are not held together, and a failure
    // below loses the former contents. Width, height and format are overwritten by then; the null
    // pixel pointer is what marks the image as unusable.
    if (pixels) {
        zbx_free_hook(pixels);
        pixels = nullptr;
    }
    width = width_;
    height = height_;
    format = format_;
    size_t bytes;
    if (!imageSizes(width, height, format, &stride, &bytes))
        return false;
    pixels = static_cast<uint8_t*>(zbx_malloc_hook(bytes));
    if (!pixels)
        return false;
    // The old palette is dropped only once the new pixels are held. A kPalette image gets a fresh
    // zeroed one even if it had one before, so its entries must be filled again.
    if (palette) {
        zbx_free_hook(palette);
        palette = nullptr;
    }
    paletteCount = 0;
    if (format == kPalette) {
        // A count of 0 or less still puts one entry in use, because isValid demands a paletteCount
        // above 0.
        int n = paletteCount_ > 1 ? paletteCount_ : 1;
        palette = newPalette(n);
        if (!palette) {
            zbx_free_hook(pixels);
            pixels = nullptr;
            return false;
        }
        paletteCount = n;
    }
    return true;
}

bool ZFImage::reset(int width_, int height_, int format_, int paletteCount_)
{
    // A refused request still costs the pixels, while width, height and format keep their old
    // values; callers must go by the result or by isValid, not by the size fields.
    if (pixels) {
        zbx_free_hook(pixels);
        pixels = nullptr;
    }
    if (width_ < 1 || height_ < 1 || bytesPerPixel(format_) == 0)
        return false;
    return allocate(width_, height_, format_, paletteCount_);
}

void ZFImage::releaseBuffers()
{
    if (pixels)
        zbx_free_hook(pixels);
    if (palette)
        zbx_free_hook(palette);
    // Clearing the pointers lets the destructor, or a second call, run after this without freeing
    // a block twice. The sizes and paletteCount keep their values.
    pixels = nullptr;
    palette = nullptr;
}

int ZFImage::byteSize(int bpp, int width, int height, bool withLevels)
{
    if (bpp < 1 || width < 1 || height < 1)
        return 0;
    if (bpp == 3)
        bpp = 4;
    int64_t total = int64_t(strideFor(width, bpp)) * height;
    if (withLevels) {
        int64_t w = width;
        int64_t h = height;
        // Each pass halves both sides, rounding down but not below 1, and adds that level with its
        // own padded rows. For 4 x 2 at 4 bytes the base is 32, then 2 x 1 adds 8 and 1 x 1 adds
        // 4, giving 44.
        while (w > 1 || h > 1) {
            w = w / 2 > 1 ? w / 2 : 1;
            h = h / 2 > 1 ? h / 2 : 1;
            total += ((w * bpp + 3) & ~int64_t(3)) * h;
        }
    }
    return total > INT_MAX ? 0 : static_cast<int>(total);
}

bool ZFImage::isValid() const
{
    if (!pixels || width < 1 || height < 1 || bytesPerPixel(format) == 0)
        return false;
    if (format == kPalette)
        return palette && paletteCount > 0 && paletteFormat != kPalette;
    return true;
}

ZFImage* ZFImage::clone() const
{
    if (!isValid())
        return nullptr;
    // isValid has assured a paletteCount of at least 1 for palette images, so the copy gets
    // exactly as many entries in use.
    ZFImage* copy = create(format, width, height, paletteCount);
    if (!copy)
        return nullptr;
    // An image wrapped around a picture's store may carry a stride of its
    // own; copy the rows, not more than either row holds.
    int32_t rowBytes = stride < copy->stride ? stride : copy->stride;
    // Equal strides allow one copy of all rows, padding included. The spare byte that may follow
    // the last 3-byte pixel is not copied.
    if (stride == copy->stride) {
        memcpy(copy->pixels, pixels, size_t(stride) * size_t(height));
    } else {
        for (int y = 0; y < height; ++y)
            memcpy(copy->pixels + size_t(y) * size_t(copy->stride), pixels + size_t(y) * size_t(stride),
                   size_t(rowBytes));
    }
    if (format == kPalette) {
        copy->paletteFormat = paletteFormat;
        memcpy(copy->palette, palette, size_t(paletteCount) * 4);
    }
    return copy;
}

bool ZFImage::setPalette(uint8_t const* source, int count, int type)
{
    // Growth is judged by the entries in use, not by the size of the block: an image created with
    // 1 entry and given 16 reallocates to 256 entries, though it has room for 256 already. Count
    // and type are stored only afterwards, so a failure leaves the old palette in force.
    if (count > paletteCount) {
        int entries = count > kMinPaletteEntries ? count : kMinPaletteEntries;
        size_t bytes;
        if (!zbBlockSize(entries, 4, 0, &bytes))
            return false;
        uint8_t* block = static_cast<uint8_t*>(zbx_realloc_hook(palette, bytes));
        if (!block)
            return false;
        palette = block;
    }
    paletteCount = count;
    paletteFormat = type;
    for (int i = 0; i < count; ++i) {
        // An entry takes four bytes whatever the source layout, so lookups need not depend on
        // paletteFormat. A grey value of 90 is stored as 90, 90, 90, 255, and expandPalette takes
        // it back from the first byte.
        uint8_t* entry = palette + size_t(i) * 4;
        switch (type) {
        case kColor:
            entry[0] = source[i * 3];
            entry[1] = source[i * 3 + 1];
            entry[2] = source[i * 3 + 2];
            entry[3] = 255;
            break;
        case kColorAlpha:
            memcpy(entry, source + size_t(i) * 4, 4);
            break;
        case kAlpha:
        case kGrey:
            entry[0] = entry[1] = entry[2] = source[i];
            entry[3] = 255;
            break;
        case kGreyAlpha:
            entry[0] = entry[1] = entry[2] = source[i * 2];
            entry[3] = source[i * 2 + 1];
            break;
        default:
            return true;
        }
    }
    return true;
}

ZFImage* ZFImage::resized(int newWidth, int newHeight) const
{
    if (!isValid() || newWidth < 1 || newHeight < 1)
        return nullptr;
    if (newWidth == width && newHeight == height)
        return clone();
    ZFImage* out = create(format, newWidth, newHeight, paletteCount);
    if (!out)
        return nullptr;
    if (format == kPalette) {
        out->paletteFormat = paletteFormat;
        memcpy(out->palette, palette, size_t(paletteCount) * 4);
    }
    int bpp = bytesPerPixel(format);
    int64_t lastRow = -1;
    // Integer division picks the source row at or before the exact position, and i below newHeight
    // keeps it below height. Going from 2 rows to 4 gives 0, 0, 1, 1.
    for (int i = 0; i < newHeight; ++i) {
        // Products of two dimensions pass 32 bits for large images.
        int64_t row = int64_t(i) * height / newHeight;
        uint8_t* dst = out->pixels + size_t(i) * size_t(out->stride);
        // A repeated source row is copied from the output row just finished, which saves picking
        // its columns again. Starting lastRow at -1 keeps the first row from matching, where there
        // is no row above to copy.
        if (row == lastRow) {
            memcpy(dst, dst - out->stride, size_t(out->stride));
            continue;
        }
        lastRow = row;
        uint8_t const* src = pixels + size_t(row) * size_t(stride);
        for (int j = newWidth - 1; j >= 0; --j) {
            // Columns use the same mapping: 3 columns stretched to 5 give 0, 0, 1, 1, 2. Source
            // and output are separate blocks, so the direction of the loop does not affect the
            // result.
            int64_t column = int64_t(j) * width / newWidth;
            memcpy(dst + size_t(j) * bpp, src + size_t(column) * bpp, size_t(bpp));
        }
    }
    return out;
}

ZFImage* ZFImage::scaled(int newWidth, int newHeight) const
{
    if (!isValid())
        return nullptr;
    if (newWidth == width && newHeight == height)
        return clone();
    // An average of palette indices would name an unrelated entry, so palette images stop here;
    // the clone above still serves them at an unchanged size.
    if (format == kPalette)
        return nullptr;
    ZFImage* out = create(format, newWidth, newHeight, 0);
    if (!out)
        return nullptr;
    if (!zbImageDownscale(width, height, bytesPerPixel(format), stride, pixels, newWidth, newHeight, out->stride,
                          out->pixels, nullptr, nullptr)) {
        delete out;
        return nullptr;
    }
    return out;
}

namespace {

// The common signature of the three halving functions lets halve do the checks, the allocation and
// the cleanup once.
typedef bool (*Halving)(int, int, int, int, unsigned char const*, int, unsigned char*, ZBProgressFn, void*);

// The shared body of the three halvings: the source must be a valid image
// other than a palette image, and each halved dimension even and at least 2.
ZFImage* halve(ZFImage const& source, bool halveWidth, bool halveHeight, Halving halving)
{
    if (!source.isValid() || source.format == ZFImage::kPalette)
        return nullptr;
    // Only a side that is halved must be even, so that no row or column is left without a partner.
    // A 6 x 5 image becomes 3 x 5 through halvedWidth, but halved refuses it because of the 5.
    if (halveWidth && (source.width < 2 || source.width % 2 != 0))
        return nullptr;
    if (halveHeight && (source.height < 2 || source.height % 2 != 0))
        return nullptr;
    int w = halveWidth ? source.width / 2 : source.width;
    int h = halveHeight ? source.height / 2 : source.height;
    ZFImage* out = ZFImage::create(source.format, w, h, 0);
    if (!out)
        return nullptr;
    if (!halving(source.width, source.height, ZFImage::bytesPerPixel(source.format), source.stride, source.pixels,
                 out->stride, out->pixels, nullptr, nullptr)) {
        delete out;
        return nullptr;
    }
    return out;
}

} // namespace

ZFImage* ZFImage::halved() const
{
    return halve(*this, true, true, zbImageHalve);
}

ZFImage* ZFImage::halvedWidth() const
{
    return halve(*this, true, false, zbImageHalveWidth);
}

ZFImage* ZFImage::halvedHeight() const
{
    return halve(*this, false, true, zbImageHalveHeight);
}

// The result is either this image or a new one, and this one is not deleted in the second case, so
// a caller must compare the pointers before releasing either.
ZFImage* ZFImage::expandPalette()
{
    if (format != kPalette)
        return this;
    if (!isValid())
        return nullptr;
    int outBpp = bytesPerPixel(paletteFormat);
    if (outBpp == 0 || paletteFormat == kPalette)
        return nullptr;
    ZFImage* out = create(paletteFormat, width, height, 0);
    if (!out)
        return nullptr;
    for (int y = 0; y < height; ++y) {
        uint8_t const* src = pixels + size_t(y) * size_t(stride);
        uint8_t* dst = out->pixels + size_t(y) * size_t(out->stride);
        for (int x = 0; x < width; ++x) {
            // Indices reach 255 at most, and the palette block holds at
            // least 256 entries.
            uint8_t const* entry = palette + size_t(src[x]) * 4;
            switch (paletteFormat) {
            case kColor:
                memcpy(dst, entry, 3);
                break;
            case kColorAlpha:
                memcpy(dst, entry, 4);
                break;
            case kAlpha:
            case kGrey:
                // A kAlpha palette filled by setPalette carries its value in the colour bytes and
                // 255 in the fourth, so the first byte is the right one here too.
                dst[0] = entry[0];
                break;
            case kGreyAlpha:
                dst[0] = entry[0];
                dst[1] = entry[3];
                break;
            }
            dst += outBpp;
        }
    }
    return out;
}

// Only paletteFormat changes; the entries keep their four bytes, and a later expandPalette creates
// its output in the new format. A kAlpha palette is left alone.
ZFImage* ZFImage::optimizePalette()
{
    if (paletteFormat != kColor && paletteFormat != kColorAlpha && paletteFormat != kGrey
        && paletteFormat != kGreyAlpha)
        return this;
    bool opaque = true;
    bool grey = true;
    int n = palette ? paletteCount : 0;
    for (int i = 0; i < n; ++i) {
        uint8_t const* entry = palette + size_t(i) * 4;
        if (entry[3] != 255)
            opaque = false;
        if (entry[0] != entry[1] || entry[1] != entry[2])
            grey = false;
    }
    switch (paletteFormat) {
    case kColor:
    case kColorAlpha:
        // The alpha bytes decide, not the former format: a kColor palette with a zeroed entry in
        // use becomes kColorAlpha or kGreyAlpha.
        if (grey)
            paletteFormat = opaque ? kGrey : kGreyAlpha;
        else
            paletteFormat = opaque ? kColor : kColorAlpha;
        break;
    case kGrey:
        if (!opaque)
            paletteFormat = kGreyAlpha;
        break;
    case kGreyAlpha:
        if (opaque)
            paletteFormat = kGrey;
        break;
    }
    return this;
}

ZFImage* ZFImage::optimizeFormat()
{
    if (format != kColor && format != kColorAlpha && format != kGreyAlpha)
        return this;
    int rows = height > 0 ? height : 0;
    if (rows > 0 && !pixels)
        return this;
    int bpp = bytesPerPixel(format);
    // Only what can still change the format is looked for: a colour image
    // has no alpha to test, a grey image with alpha no colours.
    bool grey = format != kGreyAlpha;
    bool opaque = format != kColor;
    // This pass only reads, so returning with the format unchanged leaves the pixels untouched. It
    // stops after the row in which the last open question is settled.
    for (int y = 0; y < rows && (grey || opaque); ++y) {
        uint8_t const* p = pixels + size_t(y) * size_t(stride);
        for (int x = 0; x < width; ++x, p += bpp) {
            if (format == kGreyAlpha) {
                if (p[1] != 255)
                    opaque = false;
                continue;
            }
            if (p[0] != p[1] || p[1] != p[2])
                grey = false;
            if (format == kColorAlpha && p[3] != 255)
                opaque = false;
        }
    }
    int newFormat = format;
    // If each pixel has equal colours and some alpha differs from 255, as with 80, 80, 80, 128,
    // the image becomes kGreyAlpha.
    if (format == kColorAlpha) {
        if (grey && opaque)
            newFormat = kGrey;
        else if (opaque)
            newFormat = kColor;
        else if (grey)
            newFormat = kGreyAlpha;
    } else if (format == kGreyAlpha) {
        if (opaque)
            newFormat = kGrey;
    } else if (grey) {
        newFormat = kGrey;
    }
    if (newFormat == format)
        return this;
    int newBpp = bytesPerPixel(newFormat);
    int32_t newStride = strideFor(width, newBpp);
    // Rows move down in the same block: each new pixel lies at or before its
    // old place, so reading a pixel whole before writing it is enough.
    for (int y = 0; y < rows; ++y) {
        // At width 3, going from kColorAlpha to kGrey takes the stride from 12 to 4, so the pixel
        // in column 2 of row 1 moves from offset 20 to offset 6. The order from top left onward is
        // essential: the reverse would overwrite pixels not yet read.
        uint8_t const* src = pixels + size_t(y) * size_t(stride);
        uint8_t* dst = pixels + size_t(y) * size_t(newStride);
        for (int x = 0; x < width; ++x, src += bpp, dst += newBpp) {
            uint8_t c0 = src[0];
            uint8_t c1 = src[1];
            uint8_t c2 = bpp > 2 ? src[2] : 0;
            uint8_t alpha = format == kColorAlpha ? src[3] : src[1];
            if (newFormat == kGrey) {
                dst[0] = c0;
            } else if (newFormat == kColor) {
                dst[0] = c0;
                dst[1] = c1;
                dst[2] = c2;
            } else { // grey with alpha
                dst[0] = c0;
                dst[1] = alpha;
            }
        }
    }
    // Format and stride change together, after the last row, since the loop above still reads by
    // the old ones. The block keeps its old size.
    format = newFormat;
    stride = newStride;
    return this;
}

ZFImage* ZFImage::swapRedBlue()
{
    // The exchange is its own inverse, so a second call restores the former order.
    if ((format == kColor || format == kColorAlpha) && pixels) {
        int bpp = bytesPerPixel(format);
        for (int y = 0; y < height; ++y) {
            uint8_t* p = pixels + size_t(y) * size_t(stride);
            for (int x = 0; x < width; ++x, p += bpp) {
                uint8_t t = p[0];
                p[0] = p[2];
                p[2] = t;
            }
        }
    } else if (format == kPalette && palette && (paletteFormat == kColor || paletteFormat == kColorAlpha)) {
        for (int i = 0; i < paletteCount; ++i) {
            uint8_t* entry = palette + size_t(i) * 4;
            uint8_t t = entry[0];
            entry[0] = entry[2];
            entry[2] = t;
        }
    }
    return this;
}

ZFImage* ZFImage::flipVertical()
{
    if (!pixels || stride <= 0)
        return this;
    // Rows are exchanged through a buffer on the stack, a piece at a time,
    // so that turning an image over never needs memory it may not get.
    uint8_t scratch[512];
    // With an odd height the middle row has no partner and stays in place.
    for (int i = 0; i < height / 2; ++i) {
        uint8_t* a = pixels + size_t(i) * size_t(stride);
        uint8_t* b = pixels + size_t(height - 1 - i) * size_t(stride);
        for (size_t done = 0; done < size_t(stride);) {
            // A stride of 1200 goes through in pieces of 512, 512 and 176 bytes; padding is
            // exchanged along with the pixels.
            size_t n = size_t(stride) - done < sizeof scratch ? size_t(stride) - done : sizeof scratch;
            memcpy(scratch, a + done, n);
            memcpy(a + done, b + done, n);
            memcpy(b + done, scratch, n);
            done += n;
        }
    }
    return this;
}
