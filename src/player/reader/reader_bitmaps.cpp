// ZFReader: the zlib-compressed bitmaps (DefineBitsLossless,
// DefineBitsLossless2).
#include "player/reader/reader.h"

#include "base/checked_size.h"
#include "player/model/bitmap.h"
#include "player/model/dictionary.h"
#include "player/model/image.h"
#include "player/reader/input_streams.h"

#include <climits>
#include <cstring>

// Reads the fixed fields, then hands everything left in the tag to decodeLossless as zlib data.
// The unnamed tag length isn't needed, since the cursor's end already bounds the tag.
bool ZFReader::readBitsLossless(uint32_t, bool alpha)
{
    uint16_t id = readU16();
    int format = readU8();
    int width = readU16();
    int height = readU16();
    if (overrun || width == 0 || height == 0)
        return false;
    int tableEntries = 0;
    // The byte holds the entry count less one, so 0 to 255 stand for 1 to 256 entries. A missing
    // byte also reads as 0, which is why the overrun is tested again below.
    if (format == 3)
        tableEntries = readU8() + 1;
    if (overrun)
        return false;
    ZFBitmap* bitmap = new ZFBitmap(id);
    if (!bitmap)
        return false;
    // The data runs to the tag's end.
    ZFImage* image = decodeLossless(format, width, height, tableEntries, alpha, bytesLeft());
    if (!image) {
        delete bitmap;
        return false;
    }
    // From here on the failure path deletes only the bitmap, not the image separately.
    bitmap->setImage(image);
    if (!dictionary->add(bitmap)) {
        delete bitmap;
        return false;
    }
    return true;
}

ZFImage* ZFReader::decodeLossless(int format, int width, int height, int tableEntries, bool alpha,
                                  size_t dataLength)
{
    // Bytes per pixel in the inflated rows; 0 marks a format that is refused.
    int sourceBytes = format == 3 ? 1 : format == 4 ? 2 : format == 5 ? 4 : 0;
    // position is compared with limit before the subtraction, which would otherwise wrap. The
    // INT_MAX bound keeps the cast to int for the inflater lossless.
    if (sourceBytes == 0 || width < 1 || height < 1 || dataLength > size_t(INT_MAX) || position > limit
        || dataLength > limit - position)
        return nullptr;
    // 64-bit arithmetic matters here: 65535 x 65535 pixels of 4 bytes would overflow 32 bits
    // before the size test.
    int64_t tableBytes = format == 3 ? int64_t(tableEntries) * (alpha ? 4 : 3) : 0;
    // Source rows are padded to a multiple of 4 bytes: 5 pixels of format 4 take 10 bytes, padded
    // to 12.
    int64_t stride = (int64_t(width) * sourceBytes + 3) / 4 * 4;
    int64_t size = tableBytes + int64_t(height) * stride;
    // No block larger than its zlib bytes could inflate to, nor past what
    // the load may still decode.
    if (size > kMaxInflation * int64_t(dataLength) || size > INT_MAX || !takeDecodedBytes(uint64_t(size)))
        return nullptr;
    // The bytes are already counted against the load's budget and are not given back if a later
    // step fails.
    uint8_t* block = static_cast<uint8_t*>(zbx_malloc_hook(size_t(size)));
    if (!block)
        return nullptr;
    ZFImage* image = nullptr;
    // position is not advanced by the decoding.
    if (zfInflateExact(buffer + position, int(dataLength), block, int(size))) {
        uint8_t const* rows = block + tableBytes;
        switch (format) {
        case 3:
            image = ZFImage::create(ZFImage::kPalette, width, height, tableEntries);
            // The palette lies at the start of the block, ahead of the index rows.
            if (image && !image->setPalette(block, tableEntries, alpha ? 2 : 1)) {
                delete image;
                image = nullptr;
            }
            if (image) {
                image->optimizePalette();
                // The index rows as they are: the image's stride is the
                // source's.
                size_t n = size_t(stride < image->stride ? stride : image->stride);
                for (int y = 0; y < height; ++y)
                    memcpy(image->pixels + size_t(y) * size_t(image->stride), rows + size_t(y) * size_t(stride), n);
            }
            break;
        case 4:
            // A pad bit, then red, green and blue in 5 bits each.
            image = ZFImage::create(ZFImage::kColor, width, height, 0);
            for (int y = 0; image && y < height; ++y) {
                uint8_t const* s = rows + size_t(y) * size_t(stride);
                uint8_t* d = image->pixels + size_t(y) * size_t(image->stride);
                for (int x = 0; x < width; ++x, s += 2, d += 3) {
                    // The pixel is stored high byte first: bytes 7C 1F give 0x7C1F, so red 31,
                    // green 0, blue 31, written as 248, 0, 248.
                    unsigned v = unsigned(s[0]) << 8 | s[1];
                    d[0] = uint8_t(((v >> 10) & 0x1F) << 3);
                    d[1] = uint8_t(((v >> 5) & 0x1F) << 3);
                    d[2] = uint8_t((v & 0x1F) << 3);
                }
            }
            if (image)
                image->optimizeFormat();
            break;
        default:
            // (pad or alpha, red, green, blue).
            image = ZFImage::create(alpha ? ZFImage::kColorAlpha : ZFImage::kColor, width, height, 0);
            for (int y = 0; image && y < height; ++y) {
                uint8_t const* s = rows + size_t(y) * size_t(stride);
                uint8_t* d = image->pixels + size_t(y) * size_t(image->stride);
                for (int x = 0; x < width; ++x, s += 4) {
                    *d++ = s[1];
                    *d++ = s[2];
                    *d++ = s[3];
                    // Alpha comes first in the source but last in the image, so d moves 4 bytes
                    // per pixel with alpha and 3 without.
                    if (alpha)
                        *d++ = s[0];
                }
            }
            if (image)
                image->optimizeFormat();
            break;
        }
    }
    // Reached after failures too, with image null; the image must not keep pointers into the
    // block.
    zbx_free_hook(block);
    return image;
}
