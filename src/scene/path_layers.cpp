// The paths of a shape that need a layer of their own in the SWF records
// (path_layers.h). Charts draw boxes side by side, frames round their
// interiors and markers apart: their paths meet at most at their borders
// and keep one layer, so that their records stay as short as before.
#include "scene/path_layers.h"

#include "scene/box_pairs.h"

#include <algorithm>
#include <cmath>

namespace {

bool filled(FGShapeEdge const& e)
{
    return e.fill0 != 0 || e.fill1 != 0;
}

// The box of an edge with its control point: it holds the whole edge.
FGBox hullOf(FGShapeEdge const& e)
{
    FGBox b{std::min(e.from.x, e.to.x), std::min(e.from.y, e.to.y), std::max(e.from.x, e.to.x),
            std::max(e.from.y, e.to.y)};
    if (!e.isStraight) {
        b.x0 = std::min(b.x0, e.control.x);
        b.y0 = std::min(b.y0, e.control.y);
        b.x1 = std::max(b.x1, e.control.x);
        b.y1 = std::max(b.y1, e.control.y);
    }
    return b;
}

// Whether the filled edges [first, end) fill the point (x, y), which lies
// on none of them and on no column of a corner (x is not whole): the
// sides of the nearest filled edge above it (towards smaller y) say, the
// fill 1 side lying below an edge that runs towards growing x.
bool fillsPoint(FGShapeEdge const* edges, int first, int end, double x, double y)
{
    double nearest = -INFINITY;
    bool inside = false;
    auto consider = [&](double cy, double dx, FGShapeEdge const& e) {
        if (cy < y && cy > nearest) {
            nearest = cy;
            inside = (dx > 0 ? e.fill1 : e.fill0) != 0;
        }
    };
    for (int i = first; i < end; ++i) {
        FGShapeEdge const& e = edges[i];
        if (!filled(e))
            continue;
        double x0 = e.from.x, y0 = e.from.y, x1 = e.to.x, y1 = e.to.y;
        if (e.isStraight) {
            if ((x0 < x && x < x1) || (x1 < x && x < x0))
                consider(y0 + (y1 - y0) * (x - x0) / (x1 - x0), x1 - x0, e);
            continue;
        }
        // x(t) = a t^2 + b t + x0 on the curve; the times it passes x.
        double xc = e.control.x, yc = e.control.y;
        double a = x0 - 2.0 * xc + x1;
        double b = 2.0 * (xc - x0);
        double c = x0 - x;
        double roots[2];
        int n = 0;
        if (a == 0.0) {
            if (b != 0.0)
                roots[n++] = -c / b;
        } else {
            double d = b * b - 4.0 * a * c;
            if (d > 0.0) {
                double s = std::sqrt(d);
                roots[n++] = (-b - s) / (2.0 * a);
                roots[n++] = (-b + s) / (2.0 * a);
            }
        }
        for (int k = 0; k < n; ++k) {
            double t = roots[k];
            if (t <= 0.0 || t >= 1.0)
                continue;
            double u = 1.0 - t;
            consider(u * u * y0 + 2.0 * t * u * yc + t * t * y1, 2.0 * a * t + b, e);
        }
    }
    return inside;
}

// The filled edges of [first, end) that reach into the open box; false
// when memory runs out.
bool edgesInto(FGShapeEdge const* edges, int first, int end, FGBox const& box, ZBTArray<int>& into)
{
    into.setSize(0);
    for (int i = first; i < end; ++i) {
        if (!filled(edges[i]))
            continue;
        FGBox h = hullOf(edges[i]);
        if (h.x0 < box.x1 && box.x0 < h.x1 && h.y0 < box.y1 && box.y0 < h.y1 && !into.append(i))
            return false;
    }
    return true;
}

int64_t cross(int64_t ax, int64_t ay, int64_t bx, int64_t by)
{
    return ax * by - ay * bx;
}

int sign(int64_t v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Whether two straight edges meet other than end to end or along one
// line: they cross, or an end of one lies inside the other while they run
// apart.
bool meetAcross(FGShapeEdge const& a, FGShapeEdge const& b)
{
    int64_t ax = int64_t(a.to.x) - a.from.x, ay = int64_t(a.to.y) - a.from.y;
    int64_t bx = int64_t(b.to.x) - b.from.x, by = int64_t(b.to.y) - b.from.y;
    int d1 = sign(cross(ax, ay, int64_t(b.from.x) - a.from.x, int64_t(b.from.y) - a.from.y));
    int d2 = sign(cross(ax, ay, int64_t(b.to.x) - a.from.x, int64_t(b.to.y) - a.from.y));
    int d3 = sign(cross(bx, by, int64_t(a.from.x) - b.from.x, int64_t(a.from.y) - b.from.y));
    int d4 = sign(cross(bx, by, int64_t(a.to.x) - b.from.x, int64_t(a.to.y) - b.from.y));
    if (d1 == 0 && d2 == 0)
        return false; // along one line
    // An end of one on the other, strictly inside it.
    auto inside = [](FGShapeEdge const& e, FGPoint const& p) {
        int64_t lo = std::min(e.from.x, e.to.x), hi = std::max(e.from.x, e.to.x);
        int64_t loY = std::min(e.from.y, e.to.y), hiY = std::max(e.from.y, e.to.y);
        bool within = lo <= p.x && p.x <= hi && loY <= p.y && p.y <= hiY;
        return within && !(p == e.from) && !(p == e.to);
    };
    if ((d1 == 0 && inside(a, b.from)) || (d2 == 0 && inside(a, b.to)) || (d3 == 0 && inside(b, a.from))
        || (d4 == 0 && inside(b, a.to)))
        return true;
    return d1 * d2 < 0 && d3 * d4 < 0;
}

// Whether the fill of the edges [first, end) covers a point just beside
// the middle of straight edge e, on each side of e that e fills.
bool fillsBeside(FGShapeEdge const* edges, int first, int end, FGShapeEdge const& e)
{
    double dx = double(e.to.x) - e.from.x, dy = double(e.to.y) - e.from.y;
    double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0)
        return false;
    // A sixty-fourth of a twip off the edge, towards its fill 0 side
    // (left of travel, y growing downwards), and a little off the twip
    // column of the middle.
    double nx = dy / length / 64.0, ny = -dx / length / 64.0;
    double mx = 0.5 * (double(e.from.x) + e.to.x) + 1.0 / 8192.0, my = 0.5 * (double(e.from.y) + e.to.y);
    return (e.fill0 != 0 && fillsPoint(edges, first, end, mx + nx, my + ny))
           || (e.fill1 != 0 && fillsPoint(edges, first, end, mx - nx, my - ny));
}

// The most pairs of edges compared for two paths; past it they count as
// overlapping, so that two long outlines cost no more than their records.
constexpr size_t kMaxEdgePairs = 4096;

// Whether the filled edges of path p and path q share area inside the open
// box (where their boxes overlap). Where neither reaches into it, each
// fills all of it or nothing, as a point in its middle says. Otherwise
// their straight edges there must not cross, and the fill beside each must
// lie outside the other's; a curve in it counts as overlapping, and so do
// paths whose edges cannot be listed for want of memory.
bool shareArea(FGShapeEdge const* edges, int pFirst, int pEnd, int qFirst, int qEnd, FGBox const& box,
               ZBTArray<int>& inP, ZBTArray<int>& inQ)
{
    if (!edgesInto(edges, pFirst, pEnd, box, inP) || !edgesInto(edges, qFirst, qEnd, box, inQ))
        return true;
    // A point off every whole column and row inside the box.
    double x = 0.5 * (double(box.x0) + double(box.x1)) + 0.25;
    double y = 0.5 * (double(box.y0) + double(box.y1)) + 0.25;
    if (inP.count == 0 && !fillsPoint(edges, pFirst, pEnd, x, y))
        return false;
    if (inQ.count == 0 && !fillsPoint(edges, qFirst, qEnd, x, y))
        return false;
    if (inP.count == 0 || inQ.count == 0)
        return true;
    if (size_t(inP.count) * size_t(inQ.count) > kMaxEdgePairs)
        return true;
    for (int k = 0; k < inP.count; ++k) {
        FGShapeEdge const& a = edges[inP.data[k]];
        if (!a.isStraight)
            return true;
        for (int m = 0; m < inQ.count; ++m) {
            FGShapeEdge const& b = edges[inQ.data[m]];
            if (!b.isStraight || meetAcross(a, b))
                return true;
        }
    }
    for (int k = 0; k < inP.count; ++k) {
        if (fillsBeside(edges, qFirst, qEnd, edges[inP.data[k]]))
            return true;
    }
    for (int m = 0; m < inQ.count; ++m) {
        if (fillsBeside(edges, pFirst, pEnd, edges[inQ.data[m]]))
            return true;
    }
    return false;
}

} // namespace

bool fgPlanPathLayers(FGShapeEdge const* edges, int count, ZBTArray<uint8_t>& startsLayer)
{
    startsLayer.setSize(0);
    // The filled paths: their first edges, their ends and their boxes.
    ZBTArray<int> firsts;
    ZBTArray<int> ends;
    ZBTArray<FGBox> boxes;
    for (int i = 0; i < count;) {
        int end = i + 1;
        while (end < count && !edges[end].newPath)
            ++end;
        bool any = false;
        FGBox box{0, 0, 0, 0};
        for (int k = i; k < end; ++k) {
            if (!filled(edges[k]))
                continue;
            FGBox h = hullOf(edges[k]);
            if (!any) {
                box = h;
                any = true;
            } else {
                box.x0 = std::min(box.x0, h.x0);
                box.y0 = std::min(box.y0, h.y0);
                box.x1 = std::max(box.x1, h.x1);
                box.y1 = std::max(box.y1, h.y1);
            }
        }
        if (any && !(firsts.append(i) && ends.append(end) && boxes.append(box)))
            return false;
        i = end;
    }
    if (boxes.count < 2)
        return true;
    ZBTArray<uint8_t> overlaps;
    overlaps.setSize(boxes.count);
    if (overlaps.count != boxes.count)
        return false;
    for (int k = 0; k < overlaps.count; ++k)
        overlaps.data[k] = 0;
    bool any = false;
    ZBTArray<int> inEarly;
    ZBTArray<int> inLate;
    // A later path that overlaps any earlier one begins a layer; then no
    // two paths of one layer overlap, and the layers keep the paths' order.
    bool swept = fgForEachMeetingPair(boxes.data, boxes.count, [&](int a, int b) {
        int early = a < b ? a : b;
        int late = a < b ? b : a;
        if (overlaps.data[late])
            return;
        FGBox const& p = boxes.data[early];
        FGBox const& q = boxes.data[late];
        FGBox shared{std::max(p.x0, q.x0), std::max(p.y0, q.y0), std::min(p.x1, q.x1), std::min(p.y1, q.y1)};
        if (shared.x0 >= shared.x1 || shared.y0 >= shared.y1)
            return;
        if (shareArea(edges, firsts.data[early], ends.data[early], firsts.data[late], ends.data[late], shared, inEarly,
                      inLate)) {
            overlaps.data[late] = 1;
            any = true;
        }
    });
    if (!swept)
        return false;
    if (!any)
        return true;
    startsLayer.setSize(count);
    if (startsLayer.count != count)
        return false;
    for (int i = 0; i < count; ++i)
        startsLayer.data[i] = 0;
    for (int k = 0; k < overlaps.count; ++k)
        startsLayer.data[firsts.data[k]] = overlaps.data[k];
    return true;
}
