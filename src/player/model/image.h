// ZFImage: the movie player's raster image. A block of pixels in one of six
// formats, rows top row first, with an optional palette. The reader decodes
// bitmap tags into images, gradient ramps are images, and the renderer wraps
// a chart picture's pixel store in one. Colour bytes are red, green, blue (,
// alpha) as decoded, and blue, green, red (, alpha) once the image belongs
// to a bitmap character (ZFBitmap::setImage swaps them).
//
// Formats (image and palette formats share the codes), bytes per pixel:
//   1 colour 3, 2 colour with alpha 4, 3 alpha 1, 4 grey 1,
//   5 grey with alpha 2 (grey, alpha), 6 palette 1 (an index).
// Any other code is invalid (0 bytes per pixel).
//
// Sizes: stride is width x bytes per pixel raised to a multiple of 4; the
// pixel block holds stride x height bytes, plus one byte for 3-byte pixels
// when stride < 3 x width + 1, so that a 4-byte read of the last pixel stays
// inside the block. Strides and blocks are computed in 64 bits; an image
// whose block would pass 2^31 - 1 bytes is refused, as a failed allocation.
// A palette block holds 4-byte entries (three colour bytes, alpha), at least
// 256 of them, so any index of a valid palette image lies inside it.
//
// Every block comes from the allocation hooks. Operations that allocate
// return null or false when memory runs out and leave no half-made image;
// an invalid source makes the copying operations return null.
#ifndef KLV_PLAYER_MODEL_IMAGE_H
#define KLV_PLAYER_MODEL_IMAGE_H

#include "base/zbx.h"

#include <cstddef>
#include <cstdint>

class ZFImage {
public:
    enum Format {
        kColor = 1,
        kColorAlpha = 2,
        kAlpha = 3,
        kGrey = 4,
        kGreyAlpha = 5,
        kPalette = 6,
    };

    int32_t width;         // pixels
    int32_t height;        // pixels
    int32_t format;        // Format
    uint8_t* pixels;       // rows top first, stride bytes apart; owned (hooks)
    int32_t stride;        // bytes from one row to the next, a multiple of 4
    int32_t paletteCount;  // palette entries in use
    uint8_t* palette;      // 4-byte entries; owned (hooks); null without palette
    int32_t paletteFormat; // the format that describes the entries; 1 at construction

    // All fields zero, palette format 1.
    ZFImage();
    // Releases pixels and palette. An image wrapped around someone else's
    // blocks has both pointers cleared before it is deleted.
    virtual ~ZFImage();

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Bytes per pixel of a format; 0 for an invalid code.
    static int bytesPerPixel(int format);

    // A new image with uninitialised pixels; for format 6 a palette of
    // max(256, n) zeroed entries where n = max(1, paletteCount) is in use.
    // Null for a size below 1, an invalid format, a block past the limit or
    // no memory.
    static ZFImage* create(int format, int width, int height, int paletteCount);
    // Sets width, height, format and stride and allocates the pixel block
    // (replacing any held one); other formats than 6 drop the palette, format
    // 6 gets a new one as create does. False when the block is empty, too
    // large or not to be had (pixels is then null).
    bool allocate(int width, int height, int format, int paletteCount);
    // Releases the pixels, then the checks of create and allocate.
    bool reset(int width, int height, int format, int paletteCount);
    // Releases pixels and palette and clears both pointers.
    void releaseBuffers();

    // Bytes of an image of bpp bytes per pixel (3 counts as 4), width x
    // height; with levels, plus every half-size level down to 1 x 1. 0 when
    // bpp, width or height is below 1, or when the sum passes 2^31 - 1.
    static int byteSize(int bpp, int width, int height, bool withLevels);

    // Pixels set, size positive, format 1 to 6; for format 6 also a palette
    // with paletteCount > 0 and a palette format other than 6.
    bool isValid() const;

    // A copy (pixels, and for format 6 the palette format and the entries in
    // use); null when invalid or out of memory. The caller owns it.
    ZFImage* clone() const;
    // Makes count entries of the given type from source (1: 3 bytes, alpha
    // 255; 2: 4 bytes; 3 and 4: one byte to the three colours, alpha 255; 5:
    // grey and alpha; another type leaves the entries as they were), and sets
    // paletteCount and paletteFormat. The block grows to max(256, count)
    // entries when count exceeds paletteCount; false when it cannot (nothing
    // changed).
    bool setPalette(uint8_t const* source, int count, int type);

    // Nearest-neighbour resampling to width x height; a clone for the same
    // size; null for an invalid image, a size below 1 or no memory.
    ZFImage* resized(int width, int height) const;
    // Area-averaging resampling (zbImageDownscale); a clone for the same
    // size; null for palette images, invalid images or a failed downscale.
    ZFImage* scaled(int width, int height) const;
    // Half width and height, half width, half height (2 x 2 or pair
    // averages); null for palette or invalid images and unless the halved
    // dimensions are even and at least 2.
    ZFImage* halved() const;
    ZFImage* halvedWidth() const;
    ZFImage* halvedHeight() const;

    // A palette image becomes a new image of its palette format with every
    // index replaced by its entry; any other format returns this image
    // itself. Null for an invalid palette image, a palette format of 6 or
    // another code, or no memory.
    ZFImage* expandPalette();
    // Narrows the palette format to what the entries in use need; returns
    // this image.
    ZFImage* optimizePalette();
    // Narrows the pixel format in place (colour with alpha to grey, grey
    // with alpha or colour; grey with alpha to grey; colour to grey) when
    // every pixel allows it; returns this image.
    ZFImage* optimizeFormat();
    // Exchanges the first and third byte of every pixel of formats 1 and 2
    // and of every palette entry in use of a format 6 image whose palette
    // format is 1 or 2; returns this image.
    ZFImage* swapRedBlue();
    // Turns the rows upside down; returns this image.
    ZFImage* flipVertical();

private:
    ZFImage(ZFImage const&) = delete;
    ZFImage& operator=(ZFImage const&) = delete;
};

#endif
