// Fills and blends: one value over a whole picture or a clipped rectangle,
// a colour or an RGBA picture blended over an RGB picture, and the vertical
// two-colour gradient.
//
// Every operation first checks that the picture is valid and that its pixel
// size is the one the operation writes: a three-byte fill on a picture of
// one-byte rows would write three times past each row.
#include "media/picture.h"

#include <cstring>

#include "base/double_convert.h"

namespace {

// A rectangle clipped to a picture: columns [x0, x1), stored rows [r0, r1).
struct Span {
    int32_t x0, x1;
    int32_t r0, r1;
};

// Clips columns [x, x + w) and rows [y, y + h) to the picture, in 64 bits so
// that x + w cannot wrap; false when nothing is left. With fromTop the rows
// count from the top of the image and are turned into stored rows.
bool clip(ZBPicture const& picture, int32_t x, int32_t y, int32_t w, int32_t h, bool fromTop, Span* span)
{
    int64_t x0 = x < 0 ? 0 : x;
    int64_t x1 = int64_t(x) + w;
    if (x1 > picture.width)
        x1 = picture.width;
    int64_t y0 = y < 0 ? 0 : y;
    int64_t y1 = int64_t(y) + h;
    if (y1 > picture.height)
        y1 = picture.height;
    if (x0 >= x1 || y0 >= y1)
        return false;
    span->x0 = static_cast<int32_t>(x0);
    span->x1 = static_cast<int32_t>(x1);
    if (fromTop) {
        span->r0 = static_cast<int32_t>(picture.height - y1);
        span->r1 = static_cast<int32_t>(picture.height - y0);
    } else {
        span->r0 = static_cast<int32_t>(y0);
        span->r1 = static_cast<int32_t>(y1);
    }
    return true;
}

bool covers(ZBPicture const& picture, Span const& span)
{
    return span.x0 == 0 && span.x1 == picture.width && span.r0 == 0 && span.r1 == picture.height;
}

// A valid picture whose pixels are bpp bytes.
bool holds(ZBPicture const& picture, int bpp)
{
    return picture.isValid() && zbPictureBytesPerPixel(picture.format) == bpp;
}

size_t blockSize(ZBPicture const& picture)
{
    return static_cast<size_t>(picture.stride) * static_cast<size_t>(picture.height);
}

// Writes the pixel into the span's first row, then copies that row into the
// others: one block copy per row.
void fillSpan(ZBPicture& picture, Span const& span, unsigned char const* pixel, int bpp)
{
    size_t start = static_cast<size_t>(span.x0) * bpp;
    size_t bytes = static_cast<size_t>(span.x1 - span.x0) * bpp;
    unsigned char* first = picture.row(span.r0) + start;
    for (size_t k = 0; k < bytes; k += bpp)
        memcpy(first + k, pixel, static_cast<size_t>(bpp));
    for (int32_t i = span.r0 + 1; i < span.r1; ++i)
        memcpy(picture.row(i) + start, first, bytes);
}

// Repeats a pixel of bpp bytes over the whole block; the block holds a whole
// number of pixels when the stride is a multiple of bpp (2 and 4).
void fillBlock(ZBPicture& picture, unsigned char const* pixel, int bpp)
{
    size_t total = blockSize(picture);
    unsigned char* block = picture.bits();
    for (size_t k = 0; k + bpp <= total; k += bpp)
        memcpy(block + k, pixel, static_cast<size_t>(bpp));
}

} // namespace

// ---------------------------------------------------------------------------
// RGB
// ---------------------------------------------------------------------------

void ZBPicture::fillRGB(unsigned char r, unsigned char g, unsigned char b)
{
    if (!holds(*this, 3))
        return;
    if (r == g && r == b) {
        memset(bits(), r, blockSize(*this));
        return;
    }
    unsigned char const pixel[3] = {r, g, b};
    fillSpan(*this, Span{0, width, 0, height}, pixel, 3);
}

void ZBPicture::fillRectRGB(int32_t x, int32_t y, int32_t w, int32_t h, unsigned char r, unsigned char g,
                            unsigned char b)
{
    Span span;
    if (!holds(*this, 3) || !clip(*this, x, y, w, h, true, &span))
        return;
    unsigned char const pixel[3] = {r, g, b};
    fillSpan(*this, span, pixel, 3);
}

void ZBPicture::fillStoredRowsRGB(int32_t x, int32_t y, int32_t w, int32_t h, unsigned char r, unsigned char g,
                                  unsigned char b)
{
    Span span;
    if (!holds(*this, 3) || !clip(*this, x, y, w, h, false, &span))
        return;
    unsigned char const pixel[3] = {r, g, b};
    fillSpan(*this, span, pixel, 3);
}

void ZBPicture::blendRectRGB(int32_t x, int32_t y, int32_t w, int32_t h, unsigned char r, unsigned char g,
                             unsigned char b, unsigned char alpha)
{
    if (alpha == 255) {
        fillRectRGB(x, y, w, h, r, g, b);
        return;
    }
    Span span;
    if (alpha == 0 || !holds(*this, 3) || !clip(*this, x, y, w, h, true, &span))
        return;
    // (t + (t >> 8)) >> 8 with the bias 128 divides by 255 rounding to
    // nearest for every t up to 255 x 255 + 128. Each channel's result
    // depends only on the old byte: one table per channel.
    unsigned char table[3][256];
    unsigned const colour[3] = {r, g, b};
    for (int c = 0; c < 3; ++c) {
        for (unsigned v = 0; v < 256; ++v) {
            uint32_t t = v * (255u - alpha) + colour[c] * alpha + 128u;
            table[c][v] = static_cast<unsigned char>((t + (t >> 8)) >> 8);
        }
    }
    for (int32_t i = span.r0; i < span.r1; ++i) {
        unsigned char* p = row(i) + static_cast<size_t>(span.x0) * 3;
        for (int32_t j = span.x0; j < span.x1; ++j, p += 3) {
            p[0] = table[0][p[0]];
            p[1] = table[1][p[1]];
            p[2] = table[2][p[2]];
        }
    }
}

void ZBPicture::blendRGBA(ZBPicture const* source, int32_t x, int32_t y)
{
    if (!source || !holds(*this, 3) || !holds(*source, 4))
        return;
    // A negative corner cuts the source: its first rows and columns fall
    // outside the picture.
    int64_t skipRows = y < 0 ? -int64_t(y) : 0;
    int64_t skipColumns = x < 0 ? -int64_t(x) : 0;
    int64_t rows = source->height - skipRows;
    if (int64_t(y) + skipRows + rows > height)
        rows = height - (int64_t(y) + skipRows);
    int64_t columns = source->width - skipColumns;
    if (int64_t(x) + skipColumns + columns > width)
        columns = width - (int64_t(x) + skipColumns);
    if (rows < 1 || columns < 1)
        return;
    for (int64_t k = 0; k < rows; ++k) {
        int64_t top = int64_t(y) + skipRows + k;
        unsigned char const* s = source->row(static_cast<int32_t>(source->height - 1 - (skipRows + k))) +
                                 static_cast<size_t>(skipColumns) * 4;
        unsigned char* d = row(static_cast<int32_t>(height - 1 - top)) + static_cast<size_t>(x + skipColumns) * 3;
        for (int64_t j = 0; j < columns; ++j, s += 4, d += 3) {
            float a = static_cast<float>(s[3]) / 255.0f;
            float keep = 1.0f - a;
            for (int c = 0; c < 3; ++c) {
                float v = static_cast<float>(s[c]) * a + static_cast<float>(d[c]) * keep + 0.5f;
                int out = zbDoubleToInt(v, d[c]);
                d[c] = static_cast<unsigned char>(out > 255 ? 255 : (out < 0 ? 0 : out));
            }
        }
    }
}

// ---------------------------------------------------------------------------
// RGBA
// ---------------------------------------------------------------------------

void ZBPicture::fillRGBA(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    if (!holds(*this, 4))
        return;
    unsigned char const pixel[4] = {r, g, b, a};
    fillSpan(*this, Span{0, width, 0, height}, pixel, 4);
}

void ZBPicture::fillRectRGBA(int32_t x, int32_t y, int32_t w, int32_t h, unsigned char r, unsigned char g,
                             unsigned char b, unsigned char a)
{
    Span span;
    if (!holds(*this, 4) || !clip(*this, x, y, w, h, true, &span))
        return;
    unsigned char const pixel[4] = {r, g, b, a};
    if (covers(*this, span))
        fillBlock(*this, pixel, 4);
    else
        fillSpan(*this, span, pixel, 4);
}

// ---------------------------------------------------------------------------
// One and two bytes per pixel
// ---------------------------------------------------------------------------

void ZBPicture::fill8(unsigned char value)
{
    if (isValid())
        memset(bits(), value, blockSize(*this));
}

void ZBPicture::fillRect8(int32_t x, int32_t y, int32_t w, int32_t h, unsigned char value)
{
    Span span;
    if (!holds(*this, 1) || !clip(*this, x, y, w, h, true, &span))
        return;
    if (covers(*this, span))
        memset(bits(), value, blockSize(*this));
    else
        fillSpan(*this, span, &value, 1);
}

void ZBPicture::frame8(unsigned char value)
{
    if (!holds(*this, 1))
        return;
    size_t bytes = static_cast<size_t>(width);
    memset(row(0), value, bytes);
    memset(row(height - 1), value, bytes);
    for (int32_t i = 1; i < height - 1; ++i) {
        unsigned char* p = row(i);
        p[0] = value;
        p[width - 1] = value;
    }
}

void ZBPicture::fill16(unsigned char high, unsigned char low)
{
    if (!holds(*this, 2))
        return;
    unsigned char const pixel[2] = {high, low};
    fillBlock(*this, pixel, 2);
}

void ZBPicture::fillRect16(int32_t x, int32_t y, int32_t w, int32_t h, unsigned char high, unsigned char low)
{
    Span span;
    if (!holds(*this, 2) || !clip(*this, x, y, w, h, true, &span))
        return;
    unsigned char const pixel[2] = {high, low};
    if (covers(*this, span))
        fillBlock(*this, pixel, 2);
    else
        fillSpan(*this, span, pixel, 2);
}

void ZBPicture::fill5551(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    if (!holds(*this, 2))
        return;
    // The layout of the format: red bits 15-11, green 10-6, blue 5-1, the
    // alpha bit 0; each channel keeps its five high bits, alpha its top bit.
    unsigned value = (unsigned(r >> 3) << 11) | (unsigned(g >> 3) << 6) | (unsigned(b >> 3) << 1) | (a >> 7);
    unsigned char const pixel[2] = {static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    fillSpan(*this, Span{0, width, 0, height}, pixel, 2);
}

void ZBPicture::fillIndexed(unsigned char index)
{
    if (format == kZBPictureIndexed && isValid())
        memset(bits(), index, blockSize(*this));
}

// ---------------------------------------------------------------------------
// Gradient
// ---------------------------------------------------------------------------

ZBPicture* ZBPicture::createGradientRGB(int32_t width, int32_t height, unsigned char r1, unsigned char g1,
                                        unsigned char b1, unsigned char r2, unsigned char g2, unsigned char b2)
{
    ZBPicture* picture = createRGB(width, height);
    if (!picture)
        return nullptr;
    // Row k from the top is (c2 x (height - 1) + k x (c1 - c2)) / (height - 1):
    // a running sum in 64 bits, since 255 x (height - 1) passes 32 bits for
    // tall pictures. A single row has no steps and takes colour 2.
    int64_t steps = int64_t(height) - 1;
    int const first[3] = {r2, g2, b2};
    int const last[3] = {r1, g1, b1};
    int64_t sum[3];
    for (int c = 0; c < 3; ++c)
        sum[c] = int64_t(first[c]) * steps;
    for (int32_t k = 0; k < height; ++k) {
        unsigned char pixel[3];
        for (int c = 0; c < 3; ++c) {
            pixel[c] = static_cast<unsigned char>(steps > 0 ? sum[c] / steps : first[c]);
            sum[c] += last[c] - first[c];
        }
        fillSpan(*picture, Span{0, width, height - 1 - k, height - k}, pixel, 3);
    }
    return picture;
}
