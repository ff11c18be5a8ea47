// FGShape: the shape character (kind 1): straight and quadratic edges in
// twips, each carrying the 1-based indices of the fill styles on its two
// sides and of its line style (0 = none), plus the arrays of those styles.
// Chart elements, markers, annotations and glyph outlines are drawn into
// shapes. A pen state (the styles the next edges get, a new-path flag, the
// end of the last half circle) lets builders append edges without repeating
// the styles; the chart styles append style records and set the pen's
// indices directly, and nothing checks an index against its array.
//
// Compiling (compileRecords, in shape_records.cpp) encodes the shape once
// per change as SWF shape records into the shape's own record buffer, from
// which the definition tags copy them.
#ifndef KLV_SCENE_SHAPE_H
#define KLV_SCENE_SHAPE_H

#include "base/tarray.h"
#include "scene/character.h"
#include "scene/geometry.h"
#include "scene/shape_styles.h"
#include "scene/swf_buffer.h"

#include <cstddef>
#include <cstdint>

// The character library of a scene; it resolves bitmap fills to bitmap
// characters when shapes are compiled.
class FGLib;

// The bits of a record plan's byte (FGShape::compileRecords).
enum : uint8_t {
    kFGPlanSeparate = 1, // a path separation before the edge
    kFGPlanRecord = 2,   // a style-change record with a move before the edge
};

// Shapes of charts with many values hold many edges, so an edge keeps its
// style indices in 16 bits (an index the records can encode fits; an
// appended edge whose pen index does not marks its shape incomplete) and
// its fields in an order without padding.
struct FGShapeEdge {
    bool isStraight; // straight edge, else quadratic curve
    bool newPath;    // the edge starts a new path
    int16_t line;    // 1-based line style, 0 = none
    FGPoint from;    // start point, twips
    FGPoint to;      // end point, twips
    FGPoint control; // control point of a curve; unused for a straight edge
    int16_t fill0;   // 1-based fill style on the SWF fill-style-0 side, 0 = none
    int16_t fill1;   // 1-based fill style on the SWF fill-style-1 side, 0 = none
};
static_assert(sizeof(FGShapeEdge) == 32, "a shape edge stays 32 bytes");

// The compiled records a shape keeps: exactly their bytes, in one block of
// their size. Shapes are many and their records short, so the kilobyte of
// inline storage that a record buffer carries stays with the buffer the
// compile encodes into.
class FGShapeRecords {
public:
    unsigned char* data; // owned; null while empty
    int32_t size;        // bytes at data
    bool failed;         // the last compile could not encode the shape

    FGShapeRecords() : data(nullptr), size(0), failed(false) {}
    ~FGShapeRecords();
    FGShapeRecords(FGShapeRecords const&) = delete;
    FGShapeRecords& operator=(FGShapeRecords const&) = delete;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Holds a copy of the buffer's bytes (whole bytes: the caller aligns it
    // first), failed cleared; false, empty and failed, when the buffer
    // failed or memory runs out.
    bool assign(FGByteBuffer const& buffer);
    // Empty and failed.
    void fail();
};

class FGShape : public FGChar {
public:
    // The largest style index the 15-bit index fields of the records hold.
    static constexpr int32_t kMaxStyleIndex = 32767;

    // (The fields are ordered so that they leave no padding: a chart keeps
    // a shape or two per value.)
    int32_t penFill0;                 // fill0 of appended edges; 0 = no fill
    int32_t penFill1;                 // fill1 of appended edges; 0 = no fill
    int32_t penLine;                  // line of appended edges; 0 = no line
    FGPoint penPoint;                 // end of the last half circle
    FGRect bounds;                    // twips, including half the widest line
    ZBTArray<FGShapeEdge> edges;      // in drawing order
    ZBTArray<FGFillStyle> fillStyles; // referenced by 1-based index
    ZBTArray<FGLineStyle> lineStyles; // referenced by 1-based index
    FGShapeRecords* records;          // compiled shape records; owned; made by the first compile
    bool penNewPath;                  // copied into the next edge's newPath, then cleared
    bool penHasPoint;                 // penPoint holds the end of the last half circle
    bool hasAlpha;                    // the last compile with styles met a colour that is not opaque
    bool hasLayers;                   // the last compile wrote new style layers (DefineShape2 and later only)
    bool dirty;                       // changed since the last compile
    bool keepDegenerate;              // builders keep zero-length edges and degenerate curves
    bool incomplete;                  // an edge or style could not be stored; compiling fails

    // An empty shape: no edges or styles, pen indices 0, new path pending,
    // dirty.
    FGShape();
    // Frees the edges, the styles and the record buffer.
    ~FGShape() override;

    // True when the shape has no edges.
    bool empty() const override;

    // --- Builders (corners are normalised so that x0 <= x1 and y0 <= y1) ---

    // A straight edge with the pen's styles; no zero-length test.
    void addLine(FGPoint const& from, FGPoint const& to);
    // addLine unless the points are equal and keepDegenerate is clear.
    void addEdge(FGPoint const& from, FGPoint const& to);
    // A quadratic curve edge with the pen's styles.
    void addCurve(FGPoint const& from, FGPoint const& control, FGPoint const& to);
    // Closed path p1, p2, p3, p4 with fill0 = fill; new path.
    void addQuad(FGPoint const& p1, FGPoint const& p2, FGPoint const& p3, FGPoint const& p4, int32_t fill);
    // Closed rectangle whose far sides lie one unit outside p1 (x1 + 1,
    // y1 + 1), pen styles; new path.
    void addRect(FGPoint const& p0, FGPoint const& p1);
    // Band of the width (twips) centred on the rectangle's outline, pen
    // styles; nothing for a width of 0 or less.
    void addRectBand(FGPoint const& p0, FGPoint const& p1, int32_t width);
    // The same band filled with a copy of style (appended; fill0 = its
    // index, fill1 = 0); nothing for a width below 1.
    void addRectFrame(FGPoint const& p0, FGPoint const& p1, int32_t width, FGFillStyle const& style);
    // Interior in the pen's fill0 and a border band of the width in the
    // pen's fill1; without a width, the rectangle in fill0 alone.
    void addBorderedRect(FGPoint const& p0, FGPoint const& p1, int32_t width);
    // Frame band and interior, each filled with an appended copy of its
    // style; without a width, the interior alone.
    void addFramedRect(FGPoint const& p0, FGPoint const& p1, int32_t width, FGFillStyle const& interior,
                       FGFillStyle const& frame);
    // Ellipse inscribed in the rectangle, eight curves; nothing for a
    // rectangle without width or height.
    void addEllipse(FGPoint const& p0, FGPoint const& p1);
    // addEllipse on (centre - radius, centre + radius).
    void addCircle(FGPoint const& centre, int32_t radius);
    // Half circle over the segment from p to q (equal points: a 20-twip
    // diameter to the right), four curves, joined by a straight edge to the
    // previous half circle's end when it differs from p.
    void addHalfCircle(FGPoint const& p, FGPoint const& q);

    // Thins the shape's filled outlines (shape_thinning.cpp): where a chain
    // of straight edges with one fill pair and no line passes more than five
    // points in a row in one twip column, the run keeps its first, topmost,
    // bottommost and last point. The area the outline encloses, on either
    // side of every edge, and the shape's bounds stay as they were; edges
    // with a line, curves and short runs stay as they are, and a second
    // call changes nothing. The first step of orientFills.
    void thinOutlines();
    // The same for a morph's two shapes, paired edge for edge: a run of
    // more than six points is thinned where its points lie in one twip
    // column in both shapes (so in every frame between them), and keeps the
    // extremes of both. Nothing when either is null or the two do not pair
    // up.
    static void thinOutlines(FGShape* start, FGShape* end);

    // Puts every outline's fill where the outline, as drawn, winds round the
    // points: the nonzero rule (shape_sides.cpp), after thinOutlines. A path
    // (the edges from one new-path edge to the next) whose filled edges all
    // carry one fill, each on one side with nothing on the other, and run
    // round closed contours is an outline; each is filled by its own edges,
    // whichever way round it runs. Where the straight edges of an outline
    // cross, touch or run along each other (an area dipping below its base
    // line, a pentagram, a contour passing a point twice), they are cut
    // there, so that every piece has one winding number on each side; each
    // piece then takes the fill on each side the outline winds round: one
    // side on its border, both inside (the seam of a ring drawn as one
    // contour, the edges of a loop inside another turning the same way), none
    // in a hole. Pieces that run between the same two points (a contour
    // passing along one stretch twice) are one boundary: the first of them
    // takes its fills, the others none, so that every output meets the
    // boundary once. Short outlines that meet themselves nowhere (boxes,
    // markers) take it on the side of their enclosed area without cuts;
    // outlines with curves are not cut and take it loop by loop, where the
    // whole outline winds round the points beside each loop. Other paths
    // (two fills, open contours), flat outlines, short outlines that enclose
    // nothing and edges without a fill stay. Settling is meant to run once:
    // a second call may thin a column of pieces the cuts made and leave a
    // path it can no longer settle with the sides it had. A chart's
    // scene settles every shape once, when it is built
    // (FGScene::settleFills); the outputs read the sides as they are.
    void orientFills();
    // The same for two shapes drawn edge for edge (a morph's start and
    // end): each path follows the end shape, or the start where the end is
    // flat (no width or no height), and both shapes are cut at the same
    // places and change sides alike, so that they keep pairing edge for
    // edge (thinned together first). Shapes whose paths and fills do not
    // pair up are oriented each alone, without thinning; nothing when
    // either is null.
    static void orientFills(FGShape* start, FGShape* end);

    // 1-based index of the first equal fill / line style, 0 when none.
    int findFillStyle(FGFillStyle const& style) const;
    int findLineStyle(FGLineStyle const& style) const;
    // Makes exact room for moreEdges edges and for those of the count fill
    // styles that findFillStyle would not find (each distinct one once), so
    // that a shape built in one go holds no unused slots. Nothing is lost
    // when the room cannot be had: the appends try again.
    void reserve(int moreEdges, FGFillStyle const* fills, int count);

    // Recomputes bounds: the box of the edges (control points included),
    // grown by half the widest line when there are line styles; all 0
    // without edges.
    void updateBounds();
    // The integer box of the edges mapped through matrix, grown like
    // bounds; false and a zero box without edges.
    bool getTransformedBounds(FGMatrix const& matrix, FGRect& out) const;

    // Encodes the shape as SWF shape records into records (nothing while
    // not dirty), the edges' sides as they are, with the fill and line
    // style arrays when withStyles is set; endShape writes the end shape of a morph (index widths 0, moves
    // only). With styles, a path that overlaps an earlier one in area begins
    // a layer of the same styles again (path_layers.h). Also recomputes
    // bounds, hasAlpha and hasLayers. False, with the record
    // buffer marked failed, when the shape cannot be encoded: more than
    // kMaxStyleIndex styles or a larger index, an incomplete shape, or no
    // memory. An edge whose deltas pass the 17-bit fields is written as
    // several records; edgePieces (one count per edge, for the two shapes
    // of a morph, whose edges must pair up) fixes how many: a straight edge
    // becomes that many equal parts (more if it needs more), a curve is
    // halved evenly into that many (a power of two). Null, or a count of 0,
    // lets each edge split as it needs. recordPlan (one byte per edge, for
    // the two shapes of a morph, whose records must pair up one by one)
    // fixes where the style-change records go: kFGPlanSeparate parts the
    // paths before the edge (a move to the origin; in the start shape with
    // every style cleared), kFGPlanRecord writes a record that moves to the
    // edge's start (with the style changes the start shape needs); null
    // lets each shape write the records it needs.
    bool compileRecords(FGLib* library, bool withStyles, bool endShape, int32_t const* edgePieces = nullptr,
                        uint8_t const* recordPlan = nullptr);

private:
    void appendEdge(bool straight, FGPoint const& from, FGPoint const& control, FGPoint const& to);
    void appendFillStyle(FGFillStyle const& style);
    // Outer and inner path of a band of the width around (x0, y0)-(x1, y1).
    void addBand(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width);
    // Grows box by half the widest line when there are line styles.
    void growByLines(FGRect& box) const;
};

#endif
