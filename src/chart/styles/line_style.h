// The two line records of the chart and the drawing of bands.
//
// FCLineStyle: a stroked line of one colour: the outline of markers, pie
// slices, areas and bubbles, the line of line and XY series, which it can
// dash and end with an arrow head. Record (little-endian): version 4 (1),
// kind 4, colour 4 (R, G, B, A), width 4; 16 bytes.
//
// FCLineStyle2: a band painted by a fill: the borders of a frame, grid
// lines and axis lines, drawn as filled rectangles so that a border can
// carry a gradient. Record: version 4 (1), width 4, then the fill record.
//
// Dash kinds belong to the owning style, which passes them in: 0 solid,
// 1-8 the patterns of fcGetDashPattern. The movie line and fill are caches
// of prepare and are never stored.
#ifndef KLV_CHART_STYLES_LINE_STYLE_H
#define KLV_CHART_STYLES_LINE_STYLE_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/zbx.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/style_fields.h"
#include "scene/geometry.h"
#include "scene/shape_styles.h"

class FGLib;
class FGShape;
class ZBInStreamBase;
class ZBOutStreamBase;

class FCLineStyle {
public:
    int32_t kind;            // 0 no line, 1 solid line; 1
    FCColor color;           // 00 00 00 FF
    int32_t width;           // line width, twips; 20
    FGLineStyle movieLine;   // (width, colour) once prepared; zero
    FGFillStyle movieFill;   // solid fill of the colour once prepared, paints outline bands; FGFillStyle's defaults

    FCLineStyle();
    FCLineStyle(FCLineStyle const& other);
    virtual ~FCLineStyle();

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Copies kind, colour, width, movie line and movie fill.
    FCLineStyle& operator=(FCLineStyle const& other);
    // 1 when the kinds are equal and, for kind 1, colour and width too.
    int isEqual(FCLineStyle const& other) const;
    // The width by the scaling rule (nonzero stays nonzero).
    void scale(float factor);
    void write(ZBOutStreamBase& out) const;
    // Kind, colour and width are stored once all three arrived.
    void read(ZBInStreamBase& in);
    // For a kind other than 0: the movie line becomes (width, colour) and
    // the movie fill a solid fill of the colour. lib is not needed.
    void prepare(FGLib* lib);

    // Replaces the segments (pairs of points, one pair a segment) by the
    // segments of their dashes. Kind 0, a kind outside 0-8 and a width
    // below 1 leave them as they are, and so does running out of memory.
    void dashPolyline(ZBTArray<FGPoint>& segments, int dashKind) const;
    // Appends the two strokes (end, P1) and (end, P2) of an arrow head at
    // the end of the last segment, sized by the width and scale (percent);
    // lengthIndex and widthIndex pick 1.5, 2 or 3 from 0-2 (below 0 counts
    // as 0, above 2 as 2). size is not used.
    void addArrowHead(ZBTArray<FGPoint>& segments, int size, int scale, int lengthIndex, int widthIndex) const;
};

class FCLineStyle2 {
public:
    FCFillStyle fill;        // paint of the band; solid 00 00 00 FF
    int32_t width;           // band width, twips; 20
    FGLineStyle movieLine;   // (width, colour) once prepared; zero

    FCLineStyle2();
    FCLineStyle2(FCLineStyle2 const& other);
    virtual ~FCLineStyle2();

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Copies fill, width and movie line.
    FCLineStyle2& operator=(FCLineStyle2 const& other);
    // Copies the fill and sets the width; the movie line stays.
    void set(FCFillStyle const& newFill, int32_t newWidth);
    // 1 for equal widths and equal fills.
    int isEqual(FCLineStyle2 const& other) const;
    // The width by the scaling rule.
    void scale(float factor);
    void write(ZBOutStreamBase& out) const;
    // The width is stored once it arrived, then the fill reads its record.
    void read(ZBInStreamBase& in);
    // The movie line becomes (width, colour), the colour being the fill's
    // for a solid fill and its first stop's otherwise; then the fill is
    // prepared.
    void prepare(FGLib* lib);

    // One band along x from y0 to y1 (inclusive), centred on x, dashed by
    // dashKind; the fill is fitted to the whole band and appended first.
    // A dashed band is cut into dashes only where it runs beside visible
    // (the chart rectangle, twips): dashes that cannot be seen are left
    // out, so the work is bounded by the picture, not by the coordinates.
    void drawVLine(int32_t x, int32_t y0, int32_t y1, int dashKind, FGRect const& visible, FGShape& shape) const;
    // The same along y.
    void drawHLine(int32_t y, int32_t x0, int32_t x1, int dashKind, FGRect const& visible, FGShape& shape) const;
    // Many vertical bands sharing one fill fitted to their common box: lines
    // holds triples (x, ya, yb); each band runs between ya and yb. Nothing
    // at all for an empty array.
    void drawVLines(ZBTArray<int> const& lines, int32_t y0, int32_t y1, int dashKind, FGRect const& visible,
                    FGShape& shape) const;
    // The horizontal twin: triples (y, xa, xb), the box from x0 to x1.
    void drawHLines(ZBTArray<int> const& lines, int32_t x0, int32_t x1, int dashKind, FGRect const& visible,
                    FGShape& shape) const;

private:
    // The rectangles of one band from 'from' to 'to' across (a0, a1),
    // solid or dashed; vertical says which axis the band runs along. The
    // dashes are those that reach the stretch from low to high along it.
    void addBand(bool vertical, int64_t a0, int64_t a1, int64_t from, int64_t to, int dashKind, int64_t low,
                 int64_t high, FGShape& shape) const;
};

// The pattern of a dash kind 1-8 in line widths: the period (dash and gap)
// and the dash. Any other kind leaves both as they are.
void fcGetDashPattern(int kind, int* period, int* dash);

// One horizontal band of the line's width from point, length twips long
// (negative: leftward), running half a width past both ends. Nothing for a
// length of 0.
void fcDrawHLine(FGShape& shape, FGPoint const& point, int32_t length, FCLineStyle2 const& line);
// The vertical twin.
void fcDrawVLine(FGShape& shape, FGPoint const& point, int32_t length, FCLineStyle2 const& line);

#endif
