// FCIPClipper: Boolean combinations of two closed polygonal outlines given
// in twips as doubles. The polygon shapes use one of them: an outline minus
// a copy of itself moved by an offset (shiftDifference), the part of a drop
// shadow that stays visible beside a translucent figure.
//
// The method inserts every crossing of the two outlines into working copies
// of both vertex lists, marks every vertex inside or outside the other
// outline, marks every edge of the working lists, selects the edges that
// bound the result and chains them into closed polygons. Every decision
// uses one tolerance, kFCIPTolerance, on each coordinate separately.
//
// The result is a list of polygons, each a list of indices into the point
// table (getPoint), drawn closed from the last point back to the first.
#ifndef KLV_CHART_ANNOTATIONS_POLYGON_CLIPPER_H
#define KLV_CHART_ANNOTATIONS_POLYGON_CLIPPER_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/zbx.h"

// Twips within which two coordinates count as equal.
constexpr double kFCIPTolerance = 0.0001;

// Point kinds (FCIPPoint::kind).
constexpr int32_t kFCIPInput = 1;   // an input vertex not yet classified
constexpr int32_t kFCIPCrossing = 2; // a crossing point, or an input vertex a crossing falls on
constexpr int32_t kFCIPInside = 3;  // inside the other outline
constexpr int32_t kFCIPOutside = 4; // outside the other outline

// Edge classes (FCIPEdge::edgeClass): kFCIPInside, kFCIPOutside, or this.
constexpr int32_t kFCIPOnBoundary = 0;

// The operations of computeOperation.
constexpr int kFCIPIntersection = 3;
constexpr int kFCIPUnion = 4;
constexpr int kFCIPDifference = 5;

struct FCIPPoint {
    int32_t index;       // position in the clipper's point table
    double x;            // twips
    double y;
    int32_t kind;        // kFCIPInput, kFCIPCrossing, kFCIPInside or kFCIPOutside
    int32_t source;      // -1; for an input vertex a crossing falls on: 1 of outline 0, 0 of outline 1
    int32_t insertCount; // crossings inserted on the working-list edge starting here

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }
};

// An edge of the edge table, and the form of the crossing pass's insertion
// records (which read start and distance only).
struct FCIPEdge {
    int32_t start;     // point index of the first point
    int32_t end;       // point index of the second point
    int32_t edgeClass; // kFCIPInside, kFCIPOutside or kFCIPOnBoundary
    int32_t outline;   // 0 or 1: the working list the edge comes from
    double distance;   // 0 in the edge table; an insertion's distance from start, twips
};

struct FCIPPolygon {
    ZBTArray<int> points; // point indices in drawing order

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }
};

// A segment between two points with its line and bounding box.
struct FCIPSegment {
    double x0, y0, x1, y1;   // the end points
    double slope;            // (y1 - y0) / (x1 - x0); 0 when vertical
    double intercept;        // y at x = 0; x0 when vertical
    bool vertical;           // x1 - x0 is 0
    double minX, minY, maxX, maxY;

    FCIPSegment(double x0, double y0, double x1, double y1);

    // 1 when the segments cross at one point (written to out[0], out[1]),
    // 2 when both are vertical on one x or parallel lines on one x0, else
    // 0. The crossing must lie within both segments' ranges, to within the
    // tolerance.
    int intersect(FCIPSegment const& other, double out[2]) const;
};

class FCIPClipper {
public:
    ZBTArray<FCIPPolygon*> results; // the polygons of the last computation; owned
    ZBTArray<FCIPEdge> edges;       // the edge table of the last computation
    ZBTArray<FCIPPoint*> points;    // the point table; owned
    FCIPPolygon outlines[2];        // vertex indices of outline 0 and outline 1 in input order

    FCIPClipper();
    // Frees the result polygons and the points.
    ~FCIPClipper();

    FCIPClipper(FCIPClipper const&) = delete;
    FCIPClipper& operator=(FCIPClipper const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // xy holds count points as (x, y) pairs, without a closing repeat of the
    // first. Resets, makes for each point the vertex (x, y) and then
    // (x + dx, y + dy), the first going to outline 1 when mode is 1 (else
    // to outline 0) and the second to the other, and computes the
    // difference: with mode 1 the moved copy minus the outline, otherwise
    // the outline minus the moved copy. Nothing for a count of 0 or less.
    void shiftDifference(double const* xy, int count, double dx, double dy, int mode);
    // The point at index of the point table; null outside it.
    FCIPPoint* getPoint(int index) const;
    // Frees the results and the points, empties the edge table and both
    // outlines.
    void reset();
    // Appends an input vertex to the point table and its index to outline
    // (0 or 1; another value adds nothing).
    void addPoint(double x, double y, int outline);
    // Outline 0 minus outline 1.
    void computeDifference();
    // kFCIPIntersection, kFCIPUnion or kFCIPDifference of the outlines;
    // another op leaves no result.
    void computeOperation(int op);
    // 0 when the point lies outside the outline, 1 inside, 2 within the
    // tolerance of one of its edges.
    int classifyPoint(double x, double y, int outline) const;

private:
    // Inserts every crossing of the outlines into the working lists wa and
    // wb.
    void insertCrossings(ZBTArray<int>& wa, ZBTArray<int>& wb);
    // Marks the points of a working list inside or outside the other
    // outline; isFirst says that list is outline 0's.
    void classifyOutlinePoints(ZBTArray<int> const& list, int other, bool isFirst);
    // Appends the edges of a working list of outline to the edge table.
    void buildEdges(ZBTArray<int> const& list, int outline);
    // The selected edges chained into result polygons.
    void chainSelected(ZBTArray<FCIPEdge>& selected, bool forwardOnly);
    // Appends the next point of polygon for edge and returns the position
    // in remaining of the edge that follows it, or -1 when the polygon ends.
    int chainEdge(FCIPEdge const& edge, ZBTArray<FCIPEdge> const& remaining, FCIPPolygon& polygon,
                  int firstPoint);
    // A new point appended to the point table; null when memory runs out.
    FCIPPoint* newPoint(double x, double y, int32_t kind);
    // The whole computation for op.
    void compute(int op);
};

#endif
