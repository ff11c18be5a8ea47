// FGShape::orientFills: the side of each filled outline's fill. Under the
// movie's fill rule a fill lies on one side of its edges (fill 0 on the
// left of travel, fill 1 on the right), so an outline drawn the other way
// round with its fill in fill 0 paints its outside. The builders draw
// boxes, polygons and curves in whichever direction their corners come,
// and an area that dips below its base line crosses itself; the sides are
// settled here, once, when the chart's scene is finished: from the sign of
// the enclosed area for an outline of one loop, from the winding number of
// the whole outline beside each loop for one of several.
#include "scene/shape.h"

#include "base/double_convert.h"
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
// Edges without a fill (lines alone) take no part.
int32_t outlineFill(FGShape const& shape, PathSpan path)
{
    int32_t fill = 0;
    FGPoint contourStart;
    FGPoint at;
    for (int i = path.first; i < path.end; ++i) {
        FGShapeEdge const& e = shape.edges.data[i];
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

// --- Crossings ---------------------------------------------------------------

// A point where a straight edge is to be cut: its place along the edge
// (0 at the start, 1 at the end), the point on the shape whose crossings
// were found, and the point at the same place on a morph's other shape.
struct Cut {
    int edge;
    double t;
    FGPoint at[2];
    int decides; // the shape (0 or 1) whose crossing or touch made the cut
};

// The sign of the turn from a to b to c, exact.
int turn(FGPoint const& a, FGPoint const& b, FGPoint const& c)
{
    __int128 v = __int128(int64_t(b.x) - a.x) * (int64_t(c.y) - a.y)
                 - __int128(int64_t(b.y) - a.y) * (int64_t(c.x) - a.x);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Where p lies along the edge: 0 at its start, 1 at its end.
double placeOf(FGShapeEdge const& e, FGPoint const& p)
{
    double dx = double(int64_t(e.to.x) - e.from.x), dy = double(int64_t(e.to.y) - e.from.y);
    double length = dx * dx + dy * dy;
    return length > 0.0 ? (double(int64_t(p.x) - e.from.x) * dx + double(int64_t(p.y) - e.from.y) * dy) / length
                        : 0.0;
}

// The point at place t along the edge, rounded to the twip.
FGPoint pointAt(FGShapeEdge const& e, double t)
{
    return FGPoint(zbDoubleToInt(std::floor(double(e.from.x) + t * (double(e.to.x) - e.from.x) + 0.5)),
                   zbDoubleToInt(std::floor(double(e.from.y) + t * (double(e.to.y) - e.from.y) + 0.5)));
}

// p lies on the edge strictly between its ends (the turn already 0).
bool strictlyOn(FGShapeEdge const& e, FGPoint const& p)
{
    if (p == e.from || p == e.to)
        return false;
    return std::min(e.from.x, e.to.x) <= p.x && p.x <= std::max(e.from.x, e.to.x)
           && std::min(e.from.y, e.to.y) <= p.y && p.y <= std::max(e.from.y, e.to.y);
}

// How two straight edges meet, apart from shared ends: they cross inside
// both (the crossing point, rounded to the twip, to *cross), or an end of
// one lies inside the other (which also covers edges that run along each
// other). Each is a cut to make, so that the edges meet only at shared
// points.
constexpr int kCross = 1;
constexpr int kStartOnFirst = 2;  // b.from inside a
constexpr int kEndOnFirst = 4;    // b.to inside a
constexpr int kStartOnSecond = 8; // a.from inside b
constexpr int kEndOnSecond = 16;  // a.to inside b

int meeting(FGShapeEdge const& a, FGShapeEdge const& b, FGPoint* cross)
{
    int o1 = turn(a.from, a.to, b.from), o2 = turn(a.from, a.to, b.to);
    int o3 = turn(b.from, b.to, a.from), o4 = turn(b.from, b.to, a.to);
    if (o1 * o2 < 0 && o3 * o4 < 0) {
        double ax = double(int64_t(a.to.x) - a.from.x), ay = double(int64_t(a.to.y) - a.from.y);
        double bx = double(int64_t(b.to.x) - b.from.x), by = double(int64_t(b.to.y) - b.from.y);
        double qx = double(int64_t(b.from.x) - a.from.x), qy = double(int64_t(b.from.y) - a.from.y);
        *cross = pointAt(a, (qx * by - qy * bx) / (ax * by - ay * bx));
        return kCross;
    }
    int how = 0;
    if (o1 == 0 && strictlyOn(a, b.from))
        how |= kStartOnFirst;
    if (o2 == 0 && strictlyOn(a, b.to))
        how |= kEndOnFirst;
    if (o3 == 0 && strictlyOn(b, a.from))
        how |= kStartOnSecond;
    if (o4 == 0 && strictlyOn(b, a.to))
        how |= kEndOnSecond;
    return how;
}

// The outlines of boxes, markers, slices and hit areas are short: a path of
// at most this many filled edges is checked pair by pair, without the
// sweep's and the loops' lists.
constexpr int kShortPath = 16;

// A short path whose edges meet only at shared ends and whose contours
// pass no point twice: it needs no cut and is one loop per contour.
bool shortAndSimple(FGShape const& shape, PathSpan path)
{
    int filledEdges[kShortPath];
    int n = 0;
    for (int i = path.first; i < path.end; ++i) {
        if (!filled(shape.edges.data[i]))
            continue;
        if (n == kShortPath)
            return false;
        filledEdges[n++] = i;
    }
    FGShapeEdge const* edges = shape.edges.data;
    FGPoint cross;
    for (int i = 0; i < n; ++i) {
        FGShapeEdge const& a = edges[filledEdges[i]];
        for (int j = i + 1; j < n; ++j) {
            FGShapeEdge const& b = edges[filledEdges[j]];
            if (a.from == b.from)
                return false;
            if (a.isStraight && b.isStraight && meeting(a, b, &cross) != 0)
                return false;
        }
    }
    return true;
}

// The shapes a search for cuts reads: the one whose crossings count, and a
// morph's other shape (or null), whose paired edges are cut at the same
// places. Which is which may change from path to path; cuts always name
// the shapes' points in the order (first, second).
struct CutSearch {
    FGShape const* first;
    FGShape const* second;
    bool secondDecides; // the crossings are those of second
    ZBTArray<Cut> cuts;
    bool ok = true;

    FGShape const* follower() const { return secondDecides ? first : second; }

    // The cut of the edge at p: on the follower, at the same place along
    // its paired edge. counterpart, when given, is the follower's own point
    // for p (where the other edge of the meeting is cut there, or its end
    // that touches this edge): within a twip of the place along the edge,
    // the two are one point rounded two ways, and the follower takes that
    // one, so that the loops the cut makes close in both shapes (a morph
    // grown from a flat base line keeps its base line exactly). Returns
    // the follower's point.
    FGPoint add(int edge, FGPoint const& p, FGPoint const* counterpart = nullptr)
    {
        FGShape const* decider = secondDecides ? second : first;
        FGShapeEdge const& e = decider->edges.data[edge];
        Cut cut;
        cut.edge = edge;
        cut.t = placeOf(e, p);
        FGPoint follow = follower() ? pointAt(follower()->edges.data[edge], cut.t) : p;
        if (counterpart && std::abs(int64_t(follow.x) - counterpart->x) <= 1
            && std::abs(int64_t(follow.y) - counterpart->y) <= 1)
            follow = *counterpart;
        if (p == e.from || p == e.to)
            return follow;
        cut.at[0] = secondDecides ? follow : p;
        cut.at[1] = secondDecides ? p : follow;
        cut.decides = secondDecides ? 1 : 0;
        ok = cuts.append(cut) && ok;
        return follow;
    }

    // The cuts that make two straight edges meet only at shared points
    // (meeting).
    void pair(int i, int j)
    {
        FGShape const* decider = secondDecides ? second : first;
        FGShapeEdge const& a = decider->edges.data[i];
        FGShapeEdge const& b = decider->edges.data[j];
        // Two edges along one vertical line are not cut at each other's
        // ends: an edge along a vertical line changes no side, and where
        // the outline runs up and down a dense column the cuts would only
        // multiply its edges. Where another pass of the contour comes
        // through the column, the edges that bring it there and take it on
        // end at the ends of its stretch along the line, and those ends
        // still cut the edges they lie on, so that a contour crossing
        // itself along the line falls into its loops.
        if (a.from.x == a.to.x && b.from.x == b.to.x && a.from.x == b.from.x)
            return;
        FGPoint cross;
        int how = meeting(a, b, &cross);
        if (how & kCross) {
            FGPoint onFirst = add(i, cross);
            add(j, cross, &onFirst);
        }
        FGShapeEdge const* f = follower() ? follower()->edges.data : decider->edges.data;
        if (how & kStartOnFirst)
            add(i, b.from, &f[j].from);
        if (how & kEndOnFirst)
            add(i, b.to, &f[j].to);
        if (how & kStartOnSecond)
            add(j, a.from, &f[i].from);
        if (how & kEndOnSecond)
            add(j, a.to, &f[i].to);
    }

    // Every cut of the path's filled edges against each other, found by a
    // sweep over x: an edge is tested against the edges whose x range it
    // meets. Chart outlines (an area over its base line, a star) keep that
    // set small. Nothing for a path with a curved filled edge.
    void path(PathSpan span)
    {
        FGShape const* decider = secondDecides ? second : first;
        FGShapeEdge const* edges = decider->edges.data;
        ZBTArray<int> order;
        for (int i = span.first; i < span.end; ++i) {
            if (!filled(edges[i]))
                continue;
            if (!edges[i].isStraight)
                return;
            ok = order.append(i) && ok;
        }
        auto low = [edges](int i) { return std::min(edges[i].from.x, edges[i].to.x); };
        auto high = [edges](int i) { return std::max(edges[i].from.x, edges[i].to.x); };
        std::sort(order.data, order.data + order.count,
                  [&](int a, int b) { return low(a) != low(b) ? low(a) < low(b) : a < b; });
        ZBTArray<int> active;
        for (int k = 0; k < order.count; ++k) {
            int e = order.data[k];
            int kept = 0;
            for (int m = 0; m < active.count; ++m) {
                int a = active.data[m];
                if (high(a) < low(e))
                    continue;
                active.data[kept++] = a;
                pair(a, e);
            }
            active.count = kept;
            ok = active.append(e) && ok;
        }
    }
};

void takeEdges(FGShape& shape, ZBTArray<FGShapeEdge>& edges)
{
    std::swap(shape.edges.data, edges.data);
    std::swap(shape.edges.count, edges.count);
    std::swap(shape.edges.capacity, edges.capacity);
    shape.dirty = true;
}

// Makes every cut: the first shape's edges, and the second's (when not
// null) at the same places. False, nothing changed, when memory runs out.
bool applyCuts(FGShape& first, FGShape* second, ZBTArray<Cut>& cuts)
{
    std::sort(cuts.data, cuts.data + cuts.count,
              [](Cut const& a, Cut const& b) { return a.edge != b.edge ? a.edge < b.edge : a.t < b.t; });
    ZBTArray<FGShapeEdge> out[2];
    FGShape* shapes[2] = {&first, second};
    int c = 0;
    bool ok = true;
    for (int i = 0; i < first.edges.count && ok; ++i) {
        int from = c;
        while (c < cuts.count && cuts.data[c].edge == i)
            ++c;
        for (int k = 0; k < 2 && ok; ++k) {
            if (!shapes[k])
                continue;
            FGShapeEdge piece = shapes[k]->edges.data[i];
            // A cut at the same point as the one before on the shape that
            // made it (two crossings rounded to one twip) makes no piece,
            // in either shape.
            int d = from < c ? cuts.data[from].decides : 0;
            FGPoint last = shapes[d]->edges.data[i].from;
            for (int j = from; j < c && ok; ++j) {
                if (cuts.data[j].at[d] == last)
                    continue;
                last = cuts.data[j].at[d];
                FGShapeEdge part = piece;
                part.to = cuts.data[j].at[k];
                ok = out[k].append(part);
                piece.from = part.to;
                piece.newPath = false;
            }
            ok = ok && out[k].append(piece);
        }
    }
    if (!ok)
        return false;
    for (int k = 0; k < 2; ++k) {
        if (shapes[k])
            takeEdges(*shapes[k], out[k]);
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

// Settles the sides of a single-fill path of reference (already cut at its
// crossings), and of other's paired edges (a morph's other shape, or
// null). An outline of one loop takes the side of its enclosed area. An
// outline of several loops (contours, or the loops of a contour that
// touches or crossed itself) is filled by the nonzero rule of the whole
// outline as drawn: each loop takes its fill where the outline winds round
// the points beside it (loopFills), so that the inner contour of a band
// and the inner circle of a ring drawn as one contour stay holes.
void orientPath(FGShape& reference, FGShape* other, PathSpan path)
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
    if (shortAndSimple(reference, path) && oneContour(reference, path)) {
        double whole = 0.0;
        for (int i = 0; i < n; ++i) {
            if (filled(edges[i]))
                whole += sideArea(edges[i], origin);
        }
        for (int i = 0; i < n && whole < 0.0; ++i) {
            if (filled(edges[i]))
                change(i, false);
        }
        return;
    }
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

// The shape (0 first, 1 second) whose outline decides each path of
// shapes that pair up edge for edge: 0 or 1, or -1 for a path that is no
// single-fill outline in it or is flat there. A single shape (second
// null) decides its own outlines.
int decider(FGShape const& first, FGShape const* second, PathSpan path)
{
    // A morph follows its end shape (the second), where it arrives and
    // stays; its start when the end is flat (a box grows from a flat
    // sliver, or shrinks to one).
    if (second && outlineFill(*second, path) != 0 && !flat(*second, path))
        return 1;
    return outlineFill(first, path) != 0 && (!second || !flat(first, path)) ? 0 : -1;
}

// Cuts every single-fill outline of the shapes where it crosses itself,
// then settles its sides. second is null or pairs up with first edge for
// edge.
void settle(FGShape& first, FGShape* second)
{
    CutSearch search;
    search.first = &first;
    search.second = second;
    for (int at = 0; at < first.edges.count;) {
        PathSpan path = nextPath(first, at);
        int d = decider(first, second, path);
        if (d >= 0 && !shortAndSimple(d == 1 ? *second : first, path)) {
            search.secondDecides = d == 1;
            search.path(path);
        }
        at = path.end;
    }
    if (search.cuts.count > 0 && search.ok)
        applyCuts(first, second, search.cuts);
    for (int at = 0; at < first.edges.count;) {
        PathSpan path = nextPath(first, at);
        int d = decider(first, second, path);
        if (d == 0)
            orientPath(first, second, path);
        else if (d == 1)
            orientPath(*second, &first, path);
        at = path.end;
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
