// FCMarkerStyle: the symbol drawn at a data point of line, XY, bubble and
// area series and in legend entries: one of eleven shapes with its outline,
// its fill and its size. createShape turns it into a new shape centred on
// the origin, which the plots and the legend place at each point.
//
// Kinds (s = size, twips, points (x, y) with y down):
//   0  no marker
//   1  circle of radius s
//   2  diamond (s, 0), (0, s), (-s, 0), (0, -s)
//   3  square (s, s), (s, -s), (-s, -s), (-s, s)
//   4  triangle (0, -s), (-s, s), (s, s)
//   5  triangle (0, s), (s, -s), (-s, -s)
//   6  filled square without outline, a diagonal cross in the outline
//   7  the same with an upright cross
//   8  the same with both crosses
//   9  outline only: a tick from the centre to (s, 0)
//   10 outline only: a bar from (-s, 0) to (s, 0)
//   11 outline only: a tick from the centre to (-s, 0)
//
// The outline shows when its kind and width are both nonzero, the fill when
// its type is not 0. Preparing is the owner's task: the outline's movie
// line and the fill's movie fill must be set before createShape.
//
// The record (little-endian): version 4 (1), kind 4, the outline's line
// record (16 bytes), the fill's record, size 4. The restyle flag is never
// stored.
#ifndef KLV_CHART_STYLES_MARKER_STYLE_H
#define KLV_CHART_STYLES_MARKER_STYLE_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/zbx.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/line_style.h"
#include "chart/styles/style_fields.h"

class FCColorXForm;
class FGLib;
class FGShape;
class ZBInStreamBase;
class ZBOutStreamBase;

// Marker kinds.
constexpr int32_t kFCMarkerNone = 0;
constexpr int32_t kFCMarkerCircle = 1;
constexpr int32_t kFCMarkerDiamond = 2;
constexpr int32_t kFCMarkerSquare = 3;
constexpr int32_t kFCMarkerTriangleUp = 4;
constexpr int32_t kFCMarkerTriangleDown = 5;
constexpr int32_t kFCMarkerDiagonalCross = 6;
constexpr int32_t kFCMarkerUprightCross = 7;
constexpr int32_t kFCMarkerStar = 8;
constexpr int32_t kFCMarkerTickRight = 9;
constexpr int32_t kFCMarkerBar = 10;
constexpr int32_t kFCMarkerTickLeft = 11;

class FCMarkerStyle {
public:
    int32_t kind;        // marker shape 0-11; kFCMarkerCircle
    FCLineStyle outline; // outline stroke; kind 1, E0 00 00 FF, width 20
    FCFillStyle fill;    // paint of the shape; solid FF FF 00 FF
    int32_t size;        // half the marker's extent (the circle's radius), twips; 80
    bool restyle;        // the next conversion of the value style to a line, area or bubble look
                         // restyles the marker and clears it; never copied or stored; false

    FCMarkerStyle();
    FCMarkerStyle(FCMarkerStyle const& other);
    // Destroys the fill and the outline.
    virtual ~FCMarkerStyle();

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Both copy kind, outline, fill and size, not the restyle flag; owners
    // use copyStyle for look-only copies.
    FCMarkerStyle& operator=(FCMarkerStyle const& other);
    void copyStyle(FCMarkerStyle const& other);
    // 1 when the kinds are equal and either the kind is 0 or outline, fill
    // and size are all equal.
    int isEqual(FCMarkerStyle const& other) const;
    // 0 for kind 0. Otherwise the shown fill's average colour, else the
    // shown outline's colour, into out: 1 when its alpha is not 0. 0 when
    // neither shows.
    int getAverageColor(FCColor& out) const;
    // The outline, then the fill.
    void applyColorXForm(FCColorXForm& xform);
    // The outline's width by the scaling rule; the size likewise, except
    // that a nonzero size never falls below 2 (-2 when negative).
    void scale(float factor);
    // The fill's pictures.
    void collectBitmaps(ZBTArray<int>& bitmaps) const;
    void write(ZBOutStreamBase& out) const;
    // Kind, outline, fill and size in record order, each stored as it
    // arrives.
    void read(ZBInStreamBase& in);

    // The outline shows: kind and width both nonzero.
    bool outlineShown() const;
    // The fill shows: type not 0.
    bool fillShown() const;

    // A new shape of the library holding the marker centred on the origin,
    // with one reference held for the caller, who releases it once a node
    // holds the shape. Null, nothing made, for kind 0, when neither outline
    // nor fill shows, or when memory runs out. A kind above 11 gives an
    // empty shape.
    FGShape* createShape(FGLib* lib) const;
    // Whether createShape makes a shape with an edge, so that a node
    // showing it takes a place in a movie: counted without making it.
    bool drawsShape() const;
};

#endif
