// Orientation: the eight ways of mirroring and turning a picture by its
// orientation code. Codes 2 to 4 keep the shape and exchange pixels in
// place; codes 5 to 8 exchange width and height and make a new picture.
#include "media/picture.h"

#include <cstring>

namespace {

inline void swapPixels(unsigned char* a, unsigned char* b, int bpp)
{
    for (int k = 0; k < bpp; ++k) {
        unsigned char t = a[k];
        a[k] = b[k];
        b[k] = t;
    }
}

// Pixel c of row a exchanged with pixel W - 1 - c of row b, for every c
// (a and b different rows) or for c below W / 2 (one row mirrored).
void exchangeMirrored(unsigned char* a, unsigned char* b, int32_t width, int bpp)
{
    int32_t count = a == b ? width / 2 : width;
    for (int32_t c = 0; c < count; ++c)
        swapPixels(a + static_cast<size_t>(c) * bpp, b + static_cast<size_t>(width - 1 - c) * bpp, bpp);
}

// Pixel c of row a exchanged with pixel c of row b.
void exchangeRows(unsigned char* a, unsigned char* b, int32_t width, int bpp)
{
    for (int32_t c = 0; c < width; ++c)
        swapPixels(a + static_cast<size_t>(c) * bpp, b + static_cast<size_t>(c) * bpp, bpp);
}

} // namespace

ZBPicture* ZBPicture::orient(int code)
{
    if (code < 2 || code > 8)
        return this;
    if (!isValid())
        return nullptr;
    int bpp = zbPictureBytesPerPixel(format);
    int32_t w = width;
    int32_t h = height;
    switch (code) {
    case 2:
        for (int32_t r = 0; r < h; ++r)
            exchangeMirrored(row(r), row(r), w, bpp);
        return this;
    case 3:
        for (int32_t r = 0; r < h / 2; ++r)
            exchangeMirrored(row(r), row(h - 1 - r), w, bpp);
        if (h & 1)
            exchangeMirrored(row(h / 2), row(h / 2), w, bpp);
        return this;
    case 4:
        for (int32_t r = 0; r < h / 2; ++r)
            exchangeRows(row(r), row(h - 1 - r), w, bpp);
        return this;
    default:
        break;
    }

    // Codes 5 to 8: the result is h wide and w high; its stored row r,
    // column c comes from source stored row sr, column sc.
    ZBPicture* result = create(format, h, w);
    if (!result)
        return nullptr;
    if (format == kZBPictureIndexed)
        result->copyPalette(this);
    for (int32_t r = 0; r < w; ++r) {
        unsigned char* d = result->row(r);
        // The source column is fixed along a result row.
        int32_t sc = code == 5 || code == 6 ? r : w - 1 - r;
        for (int32_t c = 0; c < h; ++c, d += bpp) {
            int32_t sr = code == 5 || code == 8 ? c : h - 1 - c;
            memcpy(d, row(sr) + static_cast<size_t>(sc) * bpp, static_cast<size_t>(bpp));
        }
    }
    result->carryNames(*this);
    return result;
}

ZBPicture* ZBPicture::applyOrientation(int code)
{
    if (!isValid())
        return nullptr;
    if (code < 2)
        return this;
    return orient(code);
}

ZBPicture* ZBPicture::undoOrientation(ZBPicture* picture, int code)
{
    if (!picture)
        return nullptr;
    if (code < 2 || code > 8)
        return picture;
    if (!picture->isValid())
        return nullptr;
    // A quarter turn one way is undone by a quarter turn the other way; every
    // other code undoes itself.
    if (code == 6)
        code = 8;
    else if (code == 8)
        code = 6;
    return picture->orient(code);
}
