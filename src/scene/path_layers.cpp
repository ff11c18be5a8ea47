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

// The sign of the cross product of (ax, ay) and (bx, by), exact for any
// differences of 32-bit coordinates.
int crossSign(int64_t ax, int64_t ay, int64_t bx, int64_t by)
{
    __int128 v = __int128(ax) * by - __int128(ay) * bx;
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Whether two straight edges meet other than end to end or along one
// line: they cross, or an end of one lies inside the other while they run
// apart.
bool meetAcross(FGShapeEdge const& a, FGShapeEdge const& b)
{
    int64_t ax = int64_t(a.to.x) - a.from.x, ay = int64_t(a.to.y) - a.from.y;
    int64_t bx = int64_t(b.to.x) - b.from.x, by = int64_t(b.to.y) - b.from.y;
    int d1 = crossSign(ax, ay, int64_t(b.from.x) - a.from.x, int64_t(b.from.y) - a.from.y);
    int d2 = crossSign(ax, ay, int64_t(b.to.x) - a.from.x, int64_t(b.to.y) - a.from.y);
    int d3 = crossSign(bx, by, int64_t(a.from.x) - b.from.x, int64_t(a.from.y) - b.from.y);
    int d4 = crossSign(bx, by, int64_t(a.to.x) - b.from.x, int64_t(a.to.y) - b.from.y);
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
// paths whose edges cannot be listed for want of memory. Reading the fill
// beside each edge of one path there reads every edge of the other: that
// is charged to the budget, and past it the paths count as overlapping.
bool shareArea(FGShapeEdge const* edges, int pFirst, int pEnd, int qFirst, int qEnd, FGBox const& box,
               ZBTArray<int>& inP, ZBTArray<int>& inQ, int64_t& budget)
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
    budget -= int64_t(inP.count) * (qEnd - qFirst) + int64_t(inQ.count) * (pEnd - pFirst);
    if (budget < 0)
        return true;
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

// Calls meet(i, j), i < j, for pairs of the count boxes that share area
// (not only a side or a corner), each pair at most once: for each later box
// j its earlier ones in turn, until meet(i, j) says it has read enough of
// j (true). The boxes go into a grid of about twice as many cells as
// boxes, each cell about the size of the mean box, and are compared within
// the cells they share, each pair in the cell that holds the corner of
// their common box: the dashes of a dashed grid, which line up by the
// hundred along both axes, cost what a sweep along either axis would cost
// for the dashes of each line together, and boxes piled on one another
// each stop at the first that meet takes. Where the boxes would fill the
// grid many times over (boxes of very different sizes), one sweep
// (box_pairs.h) finds the pairs, every one of them. False when memory runs
// out.
template <class Meet>
bool forEachOverlappingPair(FGBox const* boxes, int count, Meet meet)
{
    auto overlap = [boxes](int i, int j) {
        FGBox const& a = boxes[i];
        FGBox const& b = boxes[j];
        return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
    };
    int64_t x0 = boxes[0].x0, y0 = boxes[0].y0, x1 = boxes[0].x1, y1 = boxes[0].y1;
    double width = 0.0, height = 0.0;
    for (int i = 0; i < count; ++i) {
        x0 = std::min<int64_t>(x0, boxes[i].x0);
        y0 = std::min<int64_t>(y0, boxes[i].y0);
        x1 = std::max<int64_t>(x1, boxes[i].x1);
        y1 = std::max<int64_t>(y1, boxes[i].y1);
        width += double(int64_t(boxes[i].x1) - boxes[i].x0 + 1);
        height += double(int64_t(boxes[i].y1) - boxes[i].y0 + 1);
    }
    double spanX = double(x1 - x0 + 1), spanY = double(y1 - y0 + 1);
    double cellW = std::max(1.0, width / count), cellH = std::max(1.0, height / count);
    double cells = std::ceil(spanX / cellW) * std::ceil(spanY / cellH);
    double most = 2.0 * count;
    if (cells > most) {
        double grow = std::sqrt(cells / most);
        cellW *= grow;
        cellH *= grow;
    }
    int64_t w = std::max<int64_t>(1, int64_t(std::ceil(cellW)));
    int64_t h = std::max<int64_t>(1, int64_t(std::ceil(cellH)));
    int64_t columns = (x1 - x0) / w + 1, rows = (y1 - y0) / h + 1;
    // The cells of each box (first and last column and row), and how many
    // boxes each cell holds.
    struct Cells {
        int32_t c0, r0, c1, r1;
    };
    bool fits = columns * rows <= 4 * int64_t(count) + 64;
    int cellCount = fits ? int(columns * rows) : 0;
    ZBTArray<Cells> spans;
    ZBTArray<int> start;
    spans.setSize(count);
    start.setSize(cellCount + 1);
    if (spans.count != count || start.count != cellCount + 1)
        return false;
    for (int c = 0; c <= cellCount; ++c)
        start.data[c] = 0;
    int64_t filled = 0;
    for (int i = 0; i < count && fits; ++i) {
        FGBox const& b = boxes[i];
        Cells& k = spans.data[i];
        k = Cells{int32_t((b.x0 - x0) / w), int32_t((b.y0 - y0) / h), int32_t((b.x1 - x0) / w),
                  int32_t((b.y1 - y0) / h)};
        filled += int64_t(k.c1 - k.c0 + 1) * int64_t(k.r1 - k.r0 + 1);
        fits = filled <= 8 * int64_t(count) + 64;
        for (int r = k.r0; r <= k.r1 && fits; ++r) {
            for (int c = k.c0; c <= k.c1; ++c)
                ++start.data[r * columns + c];
        }
    }
    if (!fits) {
        return fgForEachMeetingPair(boxes, count, [&](int a, int b) {
            if (overlap(a, b))
                (void)meet(std::min(a, b), std::max(a, b));
        });
    }
    ZBTArray<int> members;
    members.setSize(int(filled));
    if (members.count != int(filled))
        return false;
    // Each cell's end; filled from there backwards, boxes in falling order,
    // so that start holds each cell's beginning and each list ends up in
    // the order of the boxes' indices.
    for (int c = 1; c < cellCount; ++c)
        start.data[c] += start.data[c - 1];
    start.data[cellCount] = int(filled);
    for (int i = count - 1; i >= 0; --i) {
        Cells const& k = spans.data[i];
        for (int r = k.r0; r <= k.r1; ++r) {
            for (int c = k.c0; c <= k.c1; ++c)
                members.data[--start.data[r * columns + c]] = i;
        }
    }
    for (int j = 1; j < count; ++j) {
        Cells const& k = spans.data[j];
        bool enough = false;
        for (int r = k.r0; r <= k.r1 && !enough; ++r) {
            for (int c = k.c0; c <= k.c1 && !enough; ++c) {
                int cell = int(r * columns + c);
                // The cell's boxes before j, in the order of their indices.
                for (int m = start.data[cell]; m < start.data[cell + 1] && !enough; ++m) {
                    int i = members.data[m];
                    if (i >= j)
                        break;
                    if (!overlap(i, j))
                        continue;
                    int64_t cornerX = std::max(boxes[i].x0, boxes[j].x0), cornerY = std::max(boxes[i].y0, boxes[j].y0);
                    if (((cornerY - y0) / h) * columns + (cornerX - x0) / w == cell)
                        enough = meet(i, j);
                }
            }
        }
    }
    return true;
}

} // namespace

bool fgPlanPathLayers(FGShapeEdge const* edges, int count, ZBTArray<uint8_t>& startsLayer)
{
    startsLayer.setSize(0);
    if (count < 2)
        return true;
    // The filled paths: their first edges, their ends and their boxes (a
    // chart's shape may hold a path per value: one pass into room for as
    // many paths as edges).
    ZBTArray<int> firsts;
    ZBTArray<int> ends;
    ZBTArray<FGBox> boxes;
    firsts.setSize(count);
    ends.setSize(count);
    boxes.setSize(count);
    if (firsts.count != count || ends.count != count || boxes.count != count)
        return false;
    int kept = 0;
    for (int i = 0; i < count;) {
        FGBox box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        int end = i;
        do {
            FGShapeEdge const& e = edges[end];
            if (filled(e)) {
                FGBox h = hullOf(e);
                box = FGBox{std::min(box.x0, h.x0), std::min(box.y0, h.y0), std::max(box.x1, h.x1),
                            std::max(box.y1, h.y1)};
            }
            ++end;
        } while (end < count && !edges[end].newPath);
        if (box.x0 <= box.x1) {
            firsts.data[kept] = i;
            ends.data[kept] = end;
            boxes.data[kept] = box;
            ++kept;
        }
        i = end;
    }
    // (Shrinking to the paths found keeps the storage.)
    firsts.count = ends.count = boxes.count = kept;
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
    // Each pair compared reads the edges of both its paths, and each
    // edge of one inside their common box reads all edges of the other: a
    // long path whose box holds many small ones, or a long one beside it,
    // would make that quadratic. Past a budget linear in the edges, pairs
    // count as overlapping unread, which costs only bytes.
    int64_t budget = 64 * int64_t(count) + 65536;
    // A later path that overlaps any earlier one begins a layer; then no
    // two paths of one layer overlap, and the layers keep the paths' order.
    bool swept = forEachOverlappingPair(boxes.data, boxes.count, [&](int early, int late) {
        if (overlaps.data[late])
            return true;
        FGBox const& p = boxes.data[early];
        FGBox const& q = boxes.data[late];
        FGBox shared{std::max(p.x0, q.x0), std::max(p.y0, q.y0), std::min(p.x1, q.x1), std::min(p.y1, q.y1)};
        budget -= int64_t(ends.data[early] - firsts.data[early]) + (ends.data[late] - firsts.data[late]);
        if (budget < 0
            || shareArea(edges, firsts.data[early], ends.data[early], firsts.data[late], ends.data[late], shared,
                         inEarly, inLate, budget)) {
            overlaps.data[late] = 1;
            any = true;
        }
        return overlaps.data[late] != 0;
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
