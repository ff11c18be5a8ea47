// Span painters: what colour each pixel of a run gets. The scan converter
// decides where runs of one fill style begin and end on a pixel row; the
// style's painter record, prepared once per drawn shape (ZFSWDraw::
// preparePainters), paints n consecutive pixels of the run into a scratch
// row, blending with the pixels already drawn where the fill is
// translucent.
//
// Pixels, colours and ramp entries are bytes blue, green, red, alpha: channel
// k is byte k. The fourth byte of a target pixel is written only where a
// painter says so.
//
// Gradient space: a linear gradient runs from x = -16384 (ramp entry 0) to
// x = +16384 (entry 255); a radial one is centred on (0, 0) and reaches entry
// 255 at radius 16384. A bitmap fill's space is its image's pixel grid.
#ifndef KLV_PLAYER_RASTER_SPAN_PAINTER_H
#define KLV_PLAYER_RASTER_SPAN_PAINTER_H

#include "player/model/player_types.h"

#include <cstdint>
#include <cstring>

class ZFImage;
struct ZFFillStyle;

// Paints pixels x to x + n - 1 of the destination row (a scratch row),
// reading the same pixels of the source row (what is drawn already) where it
// blends; y is the pixel row. The style gives the painter record; the colour
// transform is the one the record was prepared with, or null.
typedef void (*ZFSpanFn)(uint8_t const* source, uint8_t* destination, int y, int x, int n, ZFFillStyle const* style,
                         ZFCXForm const* cxform);

// The painter record of one fill style for one drawn shape.
struct ZFSpanPainter {
    uint8_t opaqueSolid; // 1: the run is `color` throughout; the scan converter writes it itself
    uint8_t blends;      // 1: what the run paints depends on what lies under it (a translucent
                         //   colour, ramp or image, a colour transform, no paint at all)
    uint8_t uniform;     // 1: what a pixel gets does not depend on where it lies (a solid colour):
                         //   the painter may paint a row of samples as a row of pixels
    ZFSpanFn paint;      // the span function
    ZFColor color;       // the solid colour after the colour transform
    float uPerX;         // pixel (x, y) maps to u = x·uPerX + y·uPerY + uOrigin
    float vPerY;         // and v = x·vPerX + y·vPerY + vOrigin: ramp units for
    float vPerX;         // gradients, texels for bitmaps
    float uPerY;
    float uOrigin;
    float vOrigin;
    ZFImage* image;      // the gradient ramp or the bitmap's image; not owned
    int32_t uStep;       // 16.16: u change from one pixel of a row to the next
    int32_t vStep;       // 16.16: v change likewise
    int32_t premul[3];   // translucent solid: channel k of color times the alpha weight
    int32_t keep;        // translucent solid: 256 minus the alpha weight
};

// Writes the four bytes of colour into pixels x to x + n - 1 of row: the
// body of every run of one opaque colour.
inline void zfStorePixels(uint8_t* row, int x, int n, uint8_t const* colour)
{
    // The four bytes as one word, which the loop can store several at once.
    uint32_t word;
    memcpy(&word, colour, 4);
    uint8_t* p = row + 4 * int64_t(x);
    for (int i = 0; i < n; ++i, p += 4)
        memcpy(p, &word, 4);
}

// The span functions.
void paintSolidOpaque(uint8_t const* source, uint8_t* destination, int y, int x, int n, ZFFillStyle const* style,
                      ZFCXForm const* cxform);
void paintSolidBlend(uint8_t const* source, uint8_t* destination, int y, int x, int n, ZFFillStyle const* style,
                     ZFCXForm const* cxform);
void paintNone(uint8_t const* source, uint8_t* destination, int y, int x, int n, ZFFillStyle const* style,
               ZFCXForm const* cxform);
void paintLinearRGB(uint8_t const* source, uint8_t* destination, int y, int x, int n, ZFFillStyle const* style,
                    ZFCXForm const* cxform);
void paintLinearRGBA(uint8_t const* source, uint8_t* destination, int y, int x, int n, ZFFillStyle const* style,
                     ZFCXForm const* cxform);
void paintLinearCX(uint8_t const* source, uint8_t* destination, int y, int x, int n, ZFFillStyle const* style,
                   ZFCXForm const* cxform);
void paintRadial(uint8_t const* source, uint8_t* destination, int y, int x, int n, ZFFillStyle const* style,
                 ZFCXForm const* cxform);
void paintBitmapAxis(uint8_t const* source, uint8_t* destination, int y, int x, int n, ZFFillStyle const* style,
                     ZFCXForm const* cxform);
void paintBitmapGeneral(uint8_t const* source, uint8_t* destination, int y, int x, int n, ZFFillStyle const* style,
                        ZFCXForm const* cxform);

#endif
