// Rectangle copies: crops into new pictures, and the blits that copy or
// combine a rectangle of one picture into another.
//
// Positions and sizes are added in 64 bits: a column near 2^31 plus a width
// would otherwise wrap below the picture's width and pass the bounds tests.
#include "media/picture.h"

#include <cstring>

namespace {

// Column x and row y (counted either way) with w columns and h rows lie
// wholly inside the picture.
bool inside(ZBPicture const& picture, int64_t x, int64_t y, int64_t w, int64_t h)
{
    return x >= 0 && w >= 1 && x + w <= picture.width && y >= 0 && h >= 1 && y + h <= picture.height;
}

// A rectangle of the source (sx, sy) going to (x, y) of the destination,
// rows counted from the top.
struct Transfer {
    int64_t x, y, sx, sy, w, h;
};

// The checks shared by the blits: both pictures valid with pixels of the
// same size, the source rectangle inside its picture.
bool acceptTransfer(ZBPicture const* destination, ZBPicture const* source, Transfer const& t)
{
    return destination && source && destination->isValid() && source->isValid() &&
           zbPictureBytesPerPixel(destination->format) == zbPictureBytesPerPixel(source->format) &&
           inside(*source, t.sx, t.sy, t.w, t.h);
}

// Cuts the transfer at the destination's edges; false when nothing is left.
bool clipTransfer(ZBPicture const& destination, Transfer* t)
{
    if (t->x < 0) {
        t->w += t->x;
        t->sx -= t->x;
        t->x = 0;
    }
    if (t->y < 0) {
        t->h += t->y;
        t->sy -= t->y;
        t->y = 0;
    }
    if (t->x + t->w > destination.width)
        t->w = destination.width - t->x;
    if (t->y + t->h > destination.height)
        t->h = destination.height - t->y;
    return t->w >= 1 && t->h >= 1;
}

// Runs rowFn(destination row, source row, bytes, descending) over the rows
// of a clipped transfer. When the two pictures share their block, the rows
// go in the order that reads every source byte before the destination
// overwrites it: from the highest address down when the destination lies
// above the source in memory, else from the lowest up; `descending` tells
// rowFn which way to walk its row.
template <class RowFn>
void eachRow(ZBPicture& destination, ZBPicture const& source, Transfer const& t, RowFn rowFn)
{
    int bpp = zbPictureBytesPerPixel(destination.format);
    size_t bytes = static_cast<size_t>(t.w) * bpp;
    auto destinationRow = [&](int64_t k) {
        return destination.row(static_cast<int32_t>(destination.height - 1 - (t.y + k))) +
               static_cast<size_t>(t.x) * bpp;
    };
    auto sourceRow = [&](int64_t k) {
        return source.row(static_cast<int32_t>(source.height - 1 - (t.sy + k))) + static_cast<size_t>(t.sx) * bpp;
    };
    // Rows from the top are stored from the highest address down.
    bool descending = reinterpret_cast<uintptr_t>(destinationRow(0)) > reinterpret_cast<uintptr_t>(sourceRow(0));
    for (int64_t n = 0; n < t.h; ++n) {
        int64_t k = descending ? n : t.h - 1 - n;
        rowFn(destinationRow(k), sourceRow(k), bytes, descending);
    }
}

} // namespace

ZBPicture* ZBPicture::cropRows(int32_t x, int32_t y, int32_t w, int32_t h) const
{
    if (!isValid() || !inside(*this, x, y, w, h))
        return nullptr;
    ZBPicture* result = create(format, w, h);
    if (!result)
        return nullptr;
    if (format == kZBPictureIndexed)
        result->copyPalette(this);
    int bpp = zbPictureBytesPerPixel(format);
    size_t bytes = static_cast<size_t>(w) * bpp;
    for (int32_t i = 0; i < h; ++i)
        memcpy(result->row(i), row(y + i) + static_cast<size_t>(x) * bpp, bytes);
    return result;
}

ZBPicture* ZBPicture::crop(ZBPicture const* picture, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!picture || !picture->isValid() || !inside(*picture, x, y, w, h))
        return nullptr;
    // Rows y to y + h - 1 from the top are the stored rows from
    // height - y - h up, in the same order.
    return picture->cropRows(x, picture->height - y - h, w, h);
}

bool ZBPicture::blit(ZBPicture* destination, int32_t x, int32_t y, ZBPicture const* source, int32_t sx, int32_t sy,
                     int32_t w, int32_t h)
{
    Transfer t{x, y, sx, sy, w, h};
    if (!acceptTransfer(destination, source, t) || destination->format != source->format)
        return false;
    if (!clipTransfer(*destination, &t))
        return true;
    eachRow(*destination, *source, t, [](unsigned char* d, unsigned char const* s, size_t bytes, bool) {
        memmove(d, s, bytes);
    });
    return true;
}

bool ZBPicture::blendAlphaUnion(ZBPicture* destination, int32_t x, int32_t y, ZBPicture const* source, int32_t sx,
                                int32_t sy, int32_t w, int32_t h)
{
    Transfer t{x, y, sx, sy, w, h};
    if (!acceptTransfer(destination, source, t) || zbPictureBytesPerPixel(source->format) != 1)
        return false;
    if (!clipTransfer(*destination, &t))
        return true;
    // t / 255 rounded to nearest as (t + (t >> 8)) >> 8 with the bias 128.
    auto unite = [](unsigned s, unsigned d) {
        uint32_t t = 255u * (s + d) - s * d + 128u;
        return static_cast<unsigned char>((t + (t >> 8)) >> 8);
    };
    eachRow(*destination, *source, t, [&](unsigned char* d, unsigned char const* s, size_t bytes, bool descending) {
        if (descending) {
            for (size_t k = bytes; k-- > 0;)
                d[k] = unite(s[k], d[k]);
        } else {
            for (size_t k = 0; k < bytes; ++k)
                d[k] = unite(s[k], d[k]);
        }
    });
    return true;
}
