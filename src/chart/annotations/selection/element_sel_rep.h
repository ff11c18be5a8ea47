// FCElementSelRep: the selection outline of one chart element: simple
// shapes in chart coordinates (twips) by which a point is tested against the
// element, plus the element's rectangle and editing hints for a selection
// front end.
//
// The outline is a sequence of records in consecutive cells of three 32-bit
// words; each record is a header cell followed by its data cells:
//
//   word   header cell                         data cell (polyline, polygon)
//   0      kind (int16, low half),             x, twips
//          flags (int16, high half)
//   1      data cell count                     y, twips
//   2      line width, twips (0 for            not used
//          rectangles, circles, polygons)
//
//   kind 1 line        2 cells  x0, y0, x1, y1
//   kind 2 rectangle   2 cells  xmin, ymin, xmax, ymax (normalised, inclusive)
//   kind 3 circle      2 cells  centre x, centre y, radius, 0
//   kind 4 polyline    n cells  one point each (n >= 2)
//   kind 5 polygon     n cells  one point each, closed from last to first
//
// The four values of kinds 1 to 3 fill the three words of the first data
// cell and the first word of the second. Flag bit 0 marks a record that the
// hit test considers; owners pass 1, 2, 3 or 7.
#ifndef KLV_CHART_ANNOTATIONS_SELECTION_ELEMENT_SEL_REP_H
#define KLV_CHART_ANNOTATIONS_SELECTION_ELEMENT_SEL_REP_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/zbx.h"
#include "scene/geometry.h"

class FCElementSelRep {
public:
    // One cell of three words (see above).
    struct Point {
        int32_t x; // header: kind and flags; data: x
        int32_t y; // header: data cell count; data: y
        int32_t z; // header: line width; data: not used (the third value of kinds 1 to 3)
    };

    // Record kinds.
    enum Kind : int16_t {
        kLine = 1,
        kRect = 2,
        kCircle = 3,
        kPolyline = 4,
        kPolygon = 5,
    };

    // The header word 0 of a record of kind and flags, and its two halves.
    static int32_t headerWord(int kind, int flags);
    static int headerKind(int32_t word);
    static int headerFlags(int32_t word);

    ZBTArray<Point> records; // the record cells
    bool hasBounds;          // set by setBounds
    FGRect bounds;           // the element's rectangle, normalised
    bool flags[7];           // editing hints; 0 and 1 set by setBounds, the others by the owners
    FGPoint ends[2];         // a connector's start and end point, chart coordinates; else (0, 0)
    int32_t ownerId;         // the annotation id for outlines of annotations, else 0
    bool hasMatrix;          // the records are in local coordinates of a rotated element
    FGMatrix localToWorld;   // identity until set
    FGMatrix worldToLocal;   // identity until set; the hit test maps the point with it

    // No records, flags false, zero bounds and owner id, identity matrices.
    FCElementSelRep();
    // Frees the records.
    ~FCElementSelRep();

    FCElementSelRep(FCElementSelRep const&) = delete;
    FCElementSelRep& operator=(FCElementSelRep const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Stores the rectangle normalised (xmin <= xmax, ymin <= ymax), sets
    // flag bytes 0 and 1 and hasBounds.
    void setBounds(FGRect const& rect, bool byte0, bool byte1);
    // Stores both matrices and sets hasMatrix.
    void setMatrix(FGMatrix const& toWorld, FGMatrix const& toLocal);

    // Each add appends one record at the end; when the cells cannot grow
    // nothing is added.

    // A line from a to b.
    void addLine(FGPoint a, FGPoint b, int32_t width, int recordFlags);
    // The rectangle spanned by two points.
    void addRectFromPoints(FGPoint a, FGPoint b, int recordFlags);
    // The rectangle between origin and origin + (width, height), normalised
    // (the far corner saturated to the 32-bit range).
    void addRectFromSize(FGPoint origin, int32_t width, int32_t height, int recordFlags);
    // The rectangle, normalised.
    void addRect(FGRect const& rect, int recordFlags);
    // A polyline of five points around the normalised rectangle: (xmin,
    // ymin), (xmin, ymax), (xmax, ymax), (xmax, ymin), (xmin, ymin).
    void addRectOutline(FGRect const& rect, int32_t width, int recordFlags);
    // A circle; nothing for a radius of 0 or less.
    void addCircle(FGPoint centre, int32_t radius, int recordFlags);
    // count segments as point pairs at segments: nothing for a count of 0
    // or less, a line for one, else one polyline through every segment's
    // first point and the last segment's second point.
    void addPolylineFromSegments(FGPoint const* segments, int count, int32_t width, int recordFlags);
    // The point list read as segments (points 2i and 2i + 1; an odd last
    // point is ignored). Maximal runs of joined segments (each ending
    // exactly where the next begins) become polylines, single segments
    // lines.
    void addSegments(ZBTArray<FGPoint> const& points, int32_t width, int recordFlags);
    // addSegments with the joints of each run thinned out: with S the
    // larger side of bounds plus one, a joint is kept only when it lies
    // more than S / 15 from the last kept point, and the last kept joint
    // is dropped again when the run ends closer than S / 30 to it.
    void addSimplifiedSegments(ZBTArray<FGPoint> const& points, int32_t width, int recordFlags,
                               FGRect const& bounds);
    // A polygon through the first point of every pair (points 0, 2, 4,
    // ...); nothing with fewer than two pairs.
    void addPolygon(ZBTArray<FGPoint> const& points, int recordFlags);
    // A polygon through origin + each point; nothing with fewer than three
    // points.
    void addPolygonAt(FGPoint origin, ZBTArray<FGPoint> const& points, int recordFlags);

    // Frees the records and restores the new state.
    void clear();
    // True when a record with flag bit 0 contains the point (chart
    // coordinates; mapped with worldToLocal first when hasMatrix is set).
    bool hitTest(int32_t x, int32_t y) const;

private:
    // Appends a header cell; false when the cells cannot grow.
    bool beginRecord(int kind, int recordFlags, int cellCount, int32_t width);
    // Appends a data cell.
    bool addCell(int32_t x, int32_t y, int32_t z);
    // A record of kinds 1 to 3: header and two cells holding four values.
    void addFourValues(int kind, int recordFlags, int32_t width, int32_t v0, int32_t v1, int32_t v2,
                       int32_t v3);
    // A record of kind 4 or 5 through count points, each moved by origin.
    void addPointRecord(int kind, int recordFlags, int32_t width, FGPoint const* points, int count,
                        int step, FGPoint origin);
};

#endif
