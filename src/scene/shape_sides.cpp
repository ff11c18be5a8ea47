// FGShape::orientFills: the sides of each filled outline's fill. Under the
// movie's fill rule a fill lies on the sides of its edges that name it
// (fill 0 on the left of travel, fill 1 on the right), so an outline drawn
// the other way round with its fill in fill 0 paints its outside. The
// builders draw boxes, polygons and curves in whichever direction their
// corners come, and areas that dip below their base line cross themselves;
// the sides are settled here, once, when the chart's scene is finished.
//
// Each path that is an outline of one fill is filled by the nonzero rule of
// its own edges as drawn, which does not depend on the way it runs. A
// straight outline is cut where its edges meet (outline_cuts.h), so that
// every piece has one winding number on each side, and every piece takes
// the fill on each side the outline winds round (fgReadPieceSides), on both
// where both are. Outlines with curves are not cut and are settled loop by
// loop. Paths are outlines of their own in every output, which draws them
// one over the other (the movie separates them, the SVG writes an element
// each, the PDF fills each fill's boundaries together by the nonzero rule),
// so that outlines of one fill that overlap cover what either covers.
#include "scene/shape.h"

#include "scene/outline_cuts.h"
#include "scene/outline_winding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// One path: the edges [first, end) of a shape, from a new-path edge to the
// next one.
struct PathSpan {
    int first;
    int end;
};

PathSpan nextPath(FGShape const& shape, int first)
{
    int end = first + 1;
    while (end < shape.edges.count && !shape.edges.data[end].newPath)
        ++end;
    return PathSpan{first, end};
}

bool filled(FGShapeEdge const& e)
{
    return e.fill0 != 0 || e.fill1 != 0;
}

// The one fill of a single-fill outline: every filled edge of the path
// carries the same fill on one side and nothing on the other, and the
// filled edges run round closed contours, one after another (a contour
// ends where the next edge starts elsewhere). 0 for any other path.
// Edges with a line and no fill (lines alone) take no part; an edge with
// neither is a piece settled without a fill, and the path is settled.
int32_t outlineFill(FGShape const& shape, PathSpan path)
{
    int32_t fill = 0;
    FGPoint contourStart;
    FGPoint at;
    for (int i = path.first; i < path.end; ++i) {
        FGShapeEdge const& e = shape.edges.data[i];
        if (!filled(e) && e.line == 0)
            return 0;
        if (!filled(e))
            continue;
        int32_t f = e.fill0 != 0 ? e.fill0 : e.fill1;
        if (e.fill0 != 0 && e.fill1 != 0)
            return 0;
        if (fill == 0) {
            fill = f;
            contourStart = e.from;
        } else if (f != fill) {
            return 0;
        } else if (e.from != at) {
            if (at != contourStart)
                return 0;
            contourStart = e.from;
        }
        at = e.to;
    }
    return fill != 0 && at == contourStart ? fill : 0;
}

// Twice the area an edge adds on its fill's side, measured from origin: a
// straight edge its shoelace term, a quadratic curve its chord's term and
// two thirds of the triangle between the chord and the control point. y
// grows downwards, so a region on the left of travel gives a negative
// shoelace sum: the sign turns for fill 0.
double sideArea(FGShapeEdge const& e, FGPoint const& origin)
{
    // Coordinates relative to the origin are exact in doubles.
    double x0 = double(int64_t(e.from.x) - origin.x), y0 = double(int64_t(e.from.y) - origin.y);
    double x1 = double(int64_t(e.to.x) - origin.x), y1 = double(int64_t(e.to.y) - origin.y);
    double twice = x0 * y1 - x1 * y0;
    if (!e.isStraight) {
        double cx = double(int64_t(e.control.x) - origin.x), cy = double(int64_t(e.control.y) - origin.y);
        twice = (2.0 * (x0 * cy - cx * y0) + 2.0 * (cx * y1 - x1 * cy) + twice) / 3.0;
    }
    return e.fill0 != 0 ? -twice : twice;
}

void swapSides(FGShapeEdge& e)
{
    int32_t f = e.fill0;
    e.fill0 = e.fill1;
    e.fill1 = f;
}

// The outlines of boxes, markers, slices and hit areas are short: a path of
// at most this many filled edges is checked pair by pair, without the
// sweeps and the lists.
constexpr int kShortPath = 16;

// A short path whose edges meet only at shared ends and whose contours
// pass no point twice: it needs no cut and is one loop per contour. Edges
// of no length take no part: they enclose nothing, and the edges beside
// them show where they lie (a box of a chart of many values, drawn a twip
// wide, has corners that fall together).
bool shortAndSimple(FGShape const& shape, PathSpan path)
{
    int filledEdges[kShortPath];
    int n = 0;
    for (int i = path.first; i < path.end; ++i) {
        FGShapeEdge const& e = shape.edges.data[i];
        if (!filled(e) || e.from == e.to)
            continue;
        if (n == kShortPath)
            return false;
        filledEdges[n++] = i;
    }
    FGShapeEdge const* edges = shape.edges.data;
    for (int i = 0; i < n; ++i) {
        FGShapeEdge const& a = edges[filledEdges[i]];
        for (int j = i + 1; j < n; ++j) {
            FGShapeEdge const& b = edges[filledEdges[j]];
            if (a.from == b.from)
                return false;
            if (a.isStraight && b.isStraight && fgStraightEdgesMeet(a, b))
                return false;
        }
    }
    return true;
}

// --- Loops -------------------------------------------------------------------

// The loops of the path's filled edges: each contour is cut where it comes
// back to a point it passed, so that a contour crossing itself (cut at its
// crossings first) falls into the loops it is made of. loopOf receives a
// loop number per edge of the path (-1 for edges without a fill); the
// number of loops is returned, or -1 when memory runs out.
int findLoops(FGShape const& shape, PathSpan path, ZBTArray<int>& loopOf)
{
    int n = path.end - path.first;
    FGShapeEdge const* edges = shape.edges.data + path.first;
    // A number per distinct start point, through the edges sorted by it
    // (the points copied beside the numbers, so that the sort reads no
    // edge).
    struct PointKey {
        FGPoint at;
        int edge;
    };
    ZBTArray<PointKey> byPoint;
    ZBTArray<int> pointId;
    ZBTArray<int> stackAt; // per point number: the place of its edge on the stack, -1 for none
    ZBTArray<int> stack;
    loopOf.setSize(n);
    pointId.setSize(n);
    if (loopOf.count != n || pointId.count != n)
        return -1;
    for (int i = 0; i < n; ++i) {
        loopOf.data[i] = -1;
        if (filled(edges[i]) && !byPoint.append(PointKey{edges[i].from, i}))
            return -1;
    }
    std::sort(byPoint.data, byPoint.data + byPoint.count, [](PointKey const& a, PointKey const& b) {
        if (a.at.x != b.at.x)
            return a.at.x < b.at.x;
        return a.at.y != b.at.y ? a.at.y < b.at.y : a.edge < b.edge;
    });
    int points = 0;
    for (int k = 0; k < byPoint.count; ++k) {
        if (k > 0 && byPoint.data[k - 1].at != byPoint.data[k].at)
            ++points;
        pointId.data[byPoint.data[k].edge] = points;
    }
    stackAt.setSize(points + 1);
    if (stackAt.count != points + 1)
        return -1;
    for (int k = 0; k <= points; ++k)
        stackAt.data[k] = -1;

    int loops = 0;
    auto closeLoop = [&](int from) {
        for (int s = from; s < stack.count; ++s) {
            loopOf.data[stack.data[s]] = loops;
            stackAt.data[pointId.data[stack.data[s]]] = -1;
        }
        stack.count = from;
        ++loops;
    };
    FGPoint at;
    for (int i = 0; i < n; ++i) {
        if (!filled(edges[i]))
            continue;
        // A contour ends where the next edge starts elsewhere.
        if (stack.count > 0 && edges[i].from != at)
            closeLoop(0);
        int place = stackAt.data[pointId.data[i]];
        if (place >= 0)
            closeLoop(place);
        stackAt.data[pointId.data[i]] = stack.count;
        if (!stack.append(i))
            return -1;
        at = edges[i].to;
    }
    if (stack.count > 0)
        closeLoop(0);
    return loops;
}

// The filled edges of the path run round one contour.
bool oneContour(FGShape const& shape, PathSpan path)
{
    bool any = false;
    FGPoint at;
    for (int i = path.first; i < path.end; ++i) {
        FGShapeEdge const& e = shape.edges.data[i];
        if (!filled(e))
            continue;
        if (any && e.from != at)
            return false;
        any = true;
        at = e.to;
    }
    return true;
}

// Twice the area a loop encloses, and the side its fill lies on.
struct LoopArea {
    double plain; // the shoelace sum of its edges: negative for an inside on the left of travel
    double side;  // the sum of sideArea: positive where the fill lies inside, negative outside
};

// Where a loop's fill goes: the side it encloses, the other side, or both
// (a loop inside a region the outline winds round twice).
enum LoopFill : uint8_t { kFillInside, kFillOutside, kFillBoth };

// The probes a loop tries, one at a time, on its first edges that take
// one: the first that no other edge passes through decides. A loop whose
// probes are all blocked takes its fill inside.
constexpr int kProbesPerLoop = 3;

// The fill of each loop of an outline of several loops, from the winding
// number of the whole outline beside it: its inside, where the outline
// winds round the points just inside the loop and not those just outside;
// its outside, the other way round (the inner circle of a ring drawn as one
// contour, running the other way round, is its hole); both where it winds
// round both. Loops enclosing nothing have no probe. Each round reads one
// probe of every loop still open: a second round is for loops whose probe
// lay on an edge that another runs along. False when memory runs out.
bool loopFills(FGShapeEdge const* edges, int n, ZBTArray<int> const& loopOf, ZBTArray<LoopArea> const& areas,
               ZBTArray<uint8_t>& fills)
{
    int loops = areas.count;
    ZBTArray<int> lastTried; // per loop: its edge probed last, -1 before the first; n once decided
    ZBTArray<int> roundOf;   // per loop: the round of its last probe, -1 before the first
    ZBTArray<FGWindingProbe> probes;
    fills.setSize(loops);
    lastTried.setSize(loops);
    roundOf.setSize(loops);
    if (fills.count != loops || lastTried.count != loops || roundOf.count != loops)
        return false;
    for (int k = 0; k < loops; ++k) {
        fills.data[k] = kFillInside;
        lastTried.data[k] = areas.data[k].plain == 0.0 ? n : -1;
        roundOf.data[k] = -1;
    }
    for (int round = 0; round < kProbesPerLoop; ++round) {
        probes.count = 0;
        for (int i = 0; i < n; ++i) {
            int loop = loopOf.data[i];
            FGWindingProbe probe;
            if (loop < 0 || roundOf.data[loop] == round || i <= lastTried.data[loop]
                || !fgPlaceWindingProbe(edges[i], i, &probe))
                continue;
            lastTried.data[loop] = i;
            roundOf.data[loop] = round;
            if (!probes.append(probe))
                return false;
        }
        if (probes.count == 0)
            break;
        if (!fgReadWindings(edges, n, probes))
            return false;
        for (int j = 0; j < probes.count; ++j) {
            FGWindingProbe const& p = probes.data[j];
            int loop = loopOf.data[p.edge];
            if (p.blocked)
                continue;
            lastTried.data[loop] = n;
            // Left of travel is above where the edge runs towards growing x.
            bool insideAbove = (areas.data[loop].plain < 0.0) == (p.direction > 0);
            int above = p.above;
            int below = p.above + p.direction;
            int inside = insideAbove ? above : below;
            int outside = insideAbove ? below : above;
            fills.data[loop] = outside == 0 ? kFillInside : (inside == 0 ? kFillOutside : kFillBoth);
        }
    }
    return true;
}

// Settles the sides of a single-fill outline of reference that is short,
// one contour and meets itself nowhere, and of other's paired edges (a
// morph's other shape, or null): its fill goes on the side of its enclosed
// area. An outline enclosing nothing keeps its sides.
void orientSimple(FGShape& reference, FGShape* other, PathSpan path)
{
    FGShapeEdge* edges = reference.edges.data + path.first;
    int n = path.end - path.first;
    FGPoint origin = edges[0].from;
    double whole = 0.0;
    for (int i = 0; i < n; ++i) {
        if (filled(edges[i]))
            whole += sideArea(edges[i], origin);
    }
    if (whole >= 0.0)
        return;
    FGShape* shapes[2] = {&reference, other};
    for (FGShape* s : shapes) {
        if (!s)
            continue;
        for (int i = path.first; i < path.end; ++i) {
            if (filled(s->edges.data[i]))
                swapSides(s->edges.data[i]);
        }
        s->dirty = true;
    }
}

// Settles the sides of a single-fill outline with curves of reference, and
// of other's paired edges (a morph's other shape, or null). Curves are not
// cut: the outline is filled by the nonzero rule of its edges as drawn loop
// by loop. Its contours fall into loops where they come back to a point
// they passed, and each loop takes its fill where the outline winds round
// the points beside it (loopFills), so that the inner circle of a ring
// drawn as one contour stays a hole; an outline of one loop takes the side
// of its enclosed area.
void orientLoops(FGShape& reference, FGShape* other, PathSpan path)
{
    FGShapeEdge* edges = reference.edges.data + path.first;
    int n = path.end - path.first;
    FGPoint origin = edges[0].from;
    // both: the fill on both sides of the edge; else its sides trade places.
    auto change = [&](int i, bool both) {
        FGShape* shapes[2] = {&reference, other};
        for (FGShape* s : shapes) {
            if (!s)
                continue;
            FGShapeEdge& e = s->edges.data[path.first + i];
            if (both)
                e.fill0 = e.fill1 = e.fill0 != 0 ? e.fill0 : e.fill1;
            else
                swapSides(e);
            s->dirty = true;
        }
    };
    ZBTArray<int> loopOf;
    int loops = findLoops(reference, path, loopOf);
    ZBTArray<LoopArea> areas;
    areas.setSize(loops);
    if (loops <= 0 || areas.count != loops)
        return;
    for (int k = 0; k < loops; ++k)
        areas.data[k] = LoopArea{0.0, 0.0};
    for (int i = 0; i < n; ++i) {
        if (loopOf.data[i] < 0)
            continue;
        LoopArea& a = areas.data[loopOf.data[i]];
        double side = sideArea(edges[i], origin);
        a.side += side;
        a.plain += edges[i].fill0 != 0 ? -side : side;
    }
    ZBTArray<uint8_t> fills;
    if (loops > 1 && !loopFills(edges, n, loopOf, areas, fills))
        return;
    for (int i = 0; i < n; ++i) {
        int loop = loopOf.data[i];
        if (loop < 0)
            continue;
        uint8_t fill = loops > 1 ? fills.data[loop] : uint8_t(kFillInside);
        double side = areas.data[loop].side;
        if (fill == kFillBoth)
            change(i, true);
        else if (fill == kFillInside ? side < 0.0 : side > 0.0)
            change(i, false);
    }
}

// --- Straight outlines -------------------------------------------------------

// The fill of an edge on each side, the outline's fill where want0 or
// want1, none elsewhere: in reference and in other's paired edge (a
// morph's other shape, or null).
void setSides(FGShape& reference, FGShape* other, int edge, int32_t fill, bool want0, bool want1)
{
    int32_t f0 = want0 ? fill : 0, f1 = want1 ? fill : 0;
    FGShape* shapes[2] = {&reference, other};
    for (FGShape* s : shapes) {
        if (!s)
            continue;
        FGShapeEdge& e = s->edges.data[edge];
        if (e.fill0 == f0 && e.fill1 == f1)
            continue;
        e.fill0 = f0;
        e.fill1 = f1;
        s->dirty = true;
    }
}

// Settles a straight single-fill outline of reference, cut where it meets
// itself, and other's paired edges: each piece takes the fill on the sides
// where the outline, as drawn, winds round the points beside it.
void settleAlone(FGShape& reference, FGShape* other, PathSpan span, int32_t fill)
{
    ZBTArray<FGSidePiece> pieces;
    ZBTArray<int> edgeOf;
    for (int i = span.first; i < span.end; ++i) {
        FGShapeEdge const& e = reference.edges.data[i];
        if (!filled(e) || e.from == e.to)
            continue;
        if (!pieces.append(FGSidePiece{e.from, e.to, -1, 0, 0, false}) || !edgeOf.append(i))
            return;
    }
    if (!fgReadPieceSides(pieces))
        return;
    // Pieces that run between the same two points (a contour passing along
    // one stretch twice) are one boundary: the first names its fills, the
    // others none, so that every output meets the boundary once.
    for (int k = 0; k < pieces.count; ++k) {
        FGSidePiece const& p = pieces.data[k];
        setSides(reference, other, edgeOf.data[k], fill, p.side0 != 0 && !p.repeats, p.side1 != 0 && !p.repeats);
    }
}

// The box of the path's filled edges has no width or no height.
bool flat(FGShape const& shape, PathSpan path)
{
    bool any = false;
    FGPoint low, high;
    for (int i = path.first; i < path.end; ++i) {
        FGShapeEdge const& e = shape.edges.data[i];
        if (!filled(e))
            continue;
        FGPoint const points[3] = {e.from, e.to, e.control};
        for (int k = 0; k < (e.isStraight ? 2 : 3); ++k) {
            FGPoint const& p = points[k];
            if (!any) {
                low = high = p;
                any = true;
            }
            low = FGPoint(std::min(low.x, p.x), std::min(low.y, p.y));
            high = FGPoint(std::max(high.x, p.x), std::max(high.y, p.y));
        }
    }
    return !any || low.x == high.x || low.y == high.y;
}

// Every filled edge of the path is straight.
bool straightPath(FGShape const& shape, PathSpan path)
{
    for (int i = path.first; i < path.end; ++i) {
        if (filled(shape.edges.data[i]) && !shape.edges.data[i].isStraight)
            return false;
    }
    return true;
}

// The shape (0 first, 1 second) whose outline decides each path of
// shapes that pair up edge for edge: 0 or 1, or -1 for a path that is no
// single-fill outline in it or is flat there (it encloses nothing and
// keeps its sides). A single shape (second null) decides its own outlines.
int decider(FGShape const& first, FGShape const* second, PathSpan path)
{
    // A morph follows its end shape (the second), where it arrives and
    // stays; its start when the end is flat (a box grows from a flat
    // sliver, or shrinks to one).
    if (second && outlineFill(*second, path) != 0 && !flat(*second, path))
        return 1;
    return outlineFill(first, path) != 0 && !flat(first, path) ? 0 : -1;
}

// The most rounds of the search for cuts, the later ones for pieces that a
// rounded crossing point made meet others anew. A crowded outline may need
// several; one that still meets itself after them all is settled loop by
// loop, as an outline with curves is.
constexpr int kCutRounds = 32;

// The contour runs from a to b and turns back at b along the same line
// towards c.
bool turnsBack(FGPoint const& a, FGPoint const& b, FGPoint const& c)
{
    if (a == b || b == c)
        return false;
    __int128 cross = __int128(int64_t(b.x) - a.x) * (int64_t(c.y) - b.y)
                     - __int128(int64_t(b.y) - a.y) * (int64_t(c.x) - b.x);
    __int128 dot = __int128(int64_t(b.x) - a.x) * (int64_t(c.x) - b.x)
                   + __int128(int64_t(b.y) - a.y) * (int64_t(c.y) - b.y);
    return cross == 0 && dot < 0;
}

// Folds the contours of the marked paths where they turn back along the
// line they came on: two edges one after the other, a to b and b back
// towards c, enclose nothing between them and fill as the one edge from a
// to c does, which replaces them (none where c is a). A dense column of an
// area that the thinning left at its first, topmost, bottommost and last
// point runs up and down its line so; folded, it is the one edge from its
// first point to its last, and it makes no pieces that enclose nothing.
// Only edges of one fill pair without a line fold, and a morph's two shapes
// only where both turn back there (or one of them has a point there that
// its edge does not move from), so that they keep pairing edge for edge. A
// path keeps its first edge. False when memory runs out (nothing changed).
bool foldTurns(FGShape& first, FGShape* second, ZBTArray<uint8_t> const& marked)
{
    FGShape* shapes[2] = {&first, second};
    int count = second ? 2 : 1;
    auto foldable = [](FGShapeEdge const& e) { return e.isStraight && e.line == 0 && filled(e); };
    // Whether the output's edge top + 1 folds onto edge top in every
    // shape, one of them turning back.
    auto folds = [&](ZBTArray<FGShapeEdge>* out, int top) {
        bool turn = false;
        for (int k = 0; k < count; ++k) {
            FGShapeEdge const& a = out[k].data[top];
            FGShapeEdge const& b = out[k].data[top + 1];
            if (!foldable(a) || !foldable(b) || b.newPath || a.to != b.from || a.fill0 != b.fill0
                || a.fill1 != b.fill1)
                return false;
            bool back = turnsBack(a.from, a.to, b.to);
            if (!back && a.from != a.to && b.from != b.to)
                return false;
            turn = turn || back;
        }
        return turn;
    };
    ZBTArray<FGShapeEdge> out[2];
    bool folded = false;
    int path = -1;
    int pathFirst = 0; // the output's index of the path's first edge
    for (int j = 0; j < first.edges.count; ++j) {
        if (j == 0 || first.edges.data[j].newPath) {
            ++path;
            pathFirst = out[0].count;
        }
        for (int k = 0; k < count; ++k) {
            if (!out[k].append(shapes[k]->edges.data[j]))
                return false;
        }
        // The edge folds onto the one before, and what that leaves may
        // fold onto the one before it (a run up and down a line folds
        // whole).
        while (marked.data[path] && out[0].count - 1 > pathFirst && folds(out, out[0].count - 2)) {
            folded = true;
            int top = out[0].count - 2;
            for (int k = 0; k < count; ++k) {
                out[k].data[top].to = out[k].data[top + 1].to;
                --out[k].count;
            }
            // A fold that closes a spike leaves nothing of it.
            bool empty = top > pathFirst;
            for (int k = 0; k < count; ++k)
                empty = empty && out[k].data[top].from == out[k].data[top].to;
            if (empty) {
                for (int k = 0; k < count; ++k)
                    --out[k].count;
            }
        }
    }
    if (!folded)
        return true;
    for (int k = 0; k < count; ++k) {
        std::swap(shapes[k]->edges.data, out[k].data);
        std::swap(shapes[k]->edges.count, out[k].count);
        std::swap(shapes[k]->edges.capacity, out[k].capacity);
        shapes[k]->dirty = true;
    }
    return true;
}

// Cuts every straight single-fill outline of the shapes where it meets
// itself, then settles the sides of every outline. second is null or pairs
// up with first edge for edge.
void settle(FGShape& first, FGShape* second)
{
    FGShape* shapes[2] = {&first, second};
    // What settling reads of each path, in order.
    struct Plan {
        int decides;   // the shape whose outline decides the path (0 first, 1 second), -1 when it stays
        bool straight; // its filled edges are straight in both shapes
        bool simple;   // short, one contour meeting itself nowhere: settled by its area, without cuts
    };
    ZBTArray<Plan> plans;
    bool cuts = false;
    for (int at = 0; at < first.edges.count;) {
        PathSpan span = nextPath(first, at);
        Plan plan = {decider(first, second, span), false, false};
        if (plan.decides >= 0) {
            FGShape const& d = *shapes[plan.decides];
            plan.straight = straightPath(first, span) && (!second || straightPath(*second, span));
            plan.simple = shortAndSimple(d, span) && oneContour(d, span);
            cuts = cuts || (plan.straight && !plan.simple);
        }
        if (!plans.append(plan))
            return;
        at = span.end;
    }
    if (cuts) {
        ZBTArray<uint8_t> marked;
        for (int k = 0; k < plans.count; ++k) {
            Plan const& plan = plans.data[k];
            if (!marked.append(plan.decides >= 0 && plan.straight && !plan.simple ? 1 : 0))
                return;
        }
        if (!foldTurns(first, second, marked))
            return;
    }
    // The cuts, each straight outline's edges against each other. Where a
    // crossing point was rounded to the twip, the pieces ending there may
    // meet others anew: the search runs again for the paths that the last
    // round cut, until it cuts nothing or rounds no point. Paths it still
    // cuts in its last round are left meeting themselves.
    ZBTArray<uint8_t> cutting; // whether each path is cut (again) this round
    ZBTArray<int> lengths;     // each path's edges before the round
    if (cuts) {
        cutting.setSize(plans.count);
        lengths.setSize(plans.count);
        if (cutting.count != plans.count || lengths.count != plans.count)
            return;
        for (int p = 0; p < plans.count; ++p) {
            Plan const& plan = plans.data[p];
            cutting.data[p] = plan.decides >= 0 && plan.straight && !plan.simple ? 1 : 0;
        }
    }
    ZBTArray<int> cutEdges;
    ZBTArray<FGCutGroup> cutGroups;
    for (int round = 0; cuts && round < kCutRounds; ++round) {
        cutEdges.count = 0;
        cutGroups.count = 0;
        int p = 0;
        for (int at = 0; at < first.edges.count; ++p) {
            PathSpan span = nextPath(first, at);
            at = span.end;
            lengths.data[p] = span.end - span.first;
            if (!cutting.data[p])
                continue;
            FGShape const& d = *shapes[plans.data[p].decides];
            FGCutGroup group = {cutEdges.count, 0, plans.data[p].decides};
            for (int i = span.first; i < span.end; ++i) {
                if (filled(d.edges.data[i]) && !cutEdges.append(i))
                    return;
            }
            group.end = cutEdges.count;
            if (!cutGroups.append(group))
                return;
        }
        bool rounded;
        if (!fgCutOutlines(first, second, cutEdges, cutGroups, &rounded))
            return;
        // The paths cut this round (their pieces grew in number) go round
        // again when a point was rounded.
        cuts = false;
        p = 0;
        for (int at = 0; at < first.edges.count; ++p) {
            PathSpan span = nextPath(first, at);
            at = span.end;
            cutting.data[p] = cutting.data[p] && rounded && span.end - span.first != lengths.data[p] ? 1 : 0;
            cuts = cuts || cutting.data[p];
        }
    }
    int k = 0;
    for (int at = 0; at < first.edges.count; ++k) {
        PathSpan span = nextPath(first, at);
        at = span.end;
        Plan const& plan = plans.data[k];
        if (plan.decides < 0)
            continue;
        FGShape& reference = *shapes[plan.decides];
        FGShape* other = shapes[1 - plan.decides];
        if (plan.simple)
            orientSimple(reference, other, span);
        else if (plan.straight && !(cuts && cutting.data[k]))
            settleAlone(reference, other, span, outlineFill(reference, span));
        else
            orientLoops(reference, other, span);
    }
}

} // namespace

void FGShape::orientFills()
{
    thinOutlines();
    settle(*this, nullptr);
}

void FGShape::orientFills(FGShape* start, FGShape* end)
{
    if (!start || !end)
        return;
    // Shapes that do not pair up are settled each alone.
    bool paired = start->edges.count == end->edges.count;
    for (int i = 0; paired && i < start->edges.count; ++i) {
        FGShapeEdge const& s = start->edges.data[i];
        FGShapeEdge const& e = end->edges.data[i];
        paired = s.newPath == e.newPath && s.fill0 == e.fill0 && s.fill1 == e.fill1;
    }
    if (!paired) {
        settle(*start, nullptr);
        settle(*end, nullptr);
        return;
    }
    thinOutlines(start, end);
    settle(*start, end);
}
