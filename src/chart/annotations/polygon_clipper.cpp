#include "chart/annotations/polygon_clipper.h"

#include <cmath>
#include <cstring>

#include "chart/layout/layout_math.h"

namespace {

// v lies in the range lo .. hi to within the tolerance.
bool within(double v, double lo, double hi)
{
    return v >= lo - kFCIPTolerance && v <= hi + kFCIPTolerance;
}

bool coincide(FCIPPoint const& a, double x, double y)
{
    return std::fabs(a.x - x) <= kFCIPTolerance && std::fabs(a.y - y) <= kFCIPTolerance;
}

bool coincide(FCIPPoint const& a, FCIPPoint const& b)
{
    return coincide(a, b.x, b.y);
}

double distance(FCIPPoint const& a, FCIPPoint const& b)
{
    double dx = b.x - a.x;
    double dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Inserts value at position (held to the end); false when the array cannot
// grow.
bool insertAt(ZBTArray<int>& list, int position, int value)
{
    if (!list.append(value))
        return false;
    int last = list.count - 1;
    if (position < 0)
        position = 0;
    if (position >= last)
        return true;
    memmove(list.data + position + 1, list.data + position, size_t(last - position) * sizeof(int));
    list.data[position] = value;
    return true;
}

void removeAt(ZBTArray<FCIPEdge>& list, int position)
{
    --list.count;
    memmove(list.data + position, list.data + position + 1, size_t(list.count - position) * sizeof(FCIPEdge));
}

// Whether the segment from a to b passes within the tolerance of (x, y) on
// both coordinates: it meets the square of half side tolerance around the
// point.
bool nearSegment(double x, double y, FCIPPoint const& a, FCIPPoint const& b)
{
    return fcSegmentMeetsBox(a.x, a.y, b.x, b.y, x - kFCIPTolerance, x + kFCIPTolerance, y - kFCIPTolerance,
                             y + kFCIPTolerance);
}

// The insertion position after the vertex at base for a crossing at dist
// from start: after the crossings of earlier edges and after those of the
// same edge that lie no farther (an equal distance goes after the earlier).
int insertionOffset(ZBTArray<FCIPEdge> const& records, int32_t start, double dist)
{
    int n = 0;
    for (int k = 0; k < records.count; ++k) {
        FCIPEdge const& r = records.data[k];
        if (r.start < start || (r.start == start && r.distance <= dist))
            ++n;
    }
    return n;
}

// Makes the vertex q the crossing point t; false when q already is a
// crossing, which is then not counted again.
bool claimVertex(FCIPPoint& q, int32_t source, FCIPPoint*& t)
{
    if (q.kind == kFCIPCrossing)
        return false;
    q.kind = kFCIPCrossing;
    q.source = source;
    t = &q;
    return true;
}

// Inserts the crossing t into the working list walk on the edge that starts
// at vertex (position at of walk), in order of distance from the vertex.
void recordCrossing(ZBTArray<FCIPEdge>& records, ZBTArray<int>& walk, int at, FCIPPoint& vertex,
                    FCIPPoint const& t, int32_t outline)
{
    double d = distance(vertex, t);
    FCIPEdge record = {vertex.index, t.index, 0, outline, d};
    int position = at + 1 + insertionOffset(records, vertex.index, d);
    if (!records.append(record))
        return;
    if (insertAt(walk, position, t.index))
        ++vertex.insertCount;
    else
        --records.count;
}

} // namespace

FCIPSegment::FCIPSegment(double ax, double ay, double bx, double by)
    : x0(ax), y0(ay), x1(bx), y1(by), slope(0.0), intercept(ax), vertical(bx - ax == 0.0)
{
    if (!vertical) {
        slope = (by - ay) / (bx - ax);
        intercept = (bx * ay - ax * by) / (bx - ax);
    }
    minX = ax < bx ? ax : bx;
    maxX = ax < bx ? bx : ax;
    minY = ay < by ? ay : by;
    maxY = ay < by ? by : ay;
}

int FCIPSegment::intersect(FCIPSegment const& t, double out[2]) const
{
    if (maxX < t.minX || t.maxX < minX || maxY < t.minY || t.maxY < minY)
        return 0;
    // A crossing at a segment's end is computed a rounding step away from
    // it (827.9999999999999 against 828): the ranges take the tolerance.
    if (vertical && t.vertical)
        return x0 == t.x0 ? 2 : 0;
    if (!vertical && t.vertical) {
        double y = slope * t.x0 + intercept;
        if (!within(y, minY, maxY) || !within(y, t.minY, t.maxY) || !within(t.x0, minX, maxX))
            return 0;
        out[0] = t.x0;
        out[1] = y;
        return 1;
    }
    if (vertical) {
        double y = t.slope * x0 + t.intercept;
        if (!within(y, minY, maxY) || !within(y, t.minY, t.maxY) || !within(x0, t.minX, t.maxX))
            return 0;
        out[0] = x0;
        out[1] = y;
        return 1;
    }
    double d = slope - t.slope;
    if (d == 0.0)
        return x0 == t.x0 ? 2 : 0;
    double x = (t.intercept - intercept) / d;
    if (!within(x, minX, maxX) || !within(x, t.minX, t.maxX))
        return 0;
    out[0] = x;
    out[1] = (t.intercept * slope - intercept * t.slope) / d;
    return 1;
}

FCIPClipper::FCIPClipper() {}

FCIPClipper::~FCIPClipper()
{
    reset();
}

void FCIPClipper::reset()
{
    zbDestroyTArray(results);
    edges.clear();
    zbDestroyTArray(points);
    outlines[0].points.clear();
    outlines[1].points.clear();
}

FCIPPoint* FCIPClipper::getPoint(int index) const
{
    if (index < 0 || index >= points.count)
        return nullptr;
    return points.data[index];
}

FCIPPoint* FCIPClipper::newPoint(double x, double y, int32_t kind)
{
    FCIPPoint* p = new FCIPPoint;
    if (!p)
        return nullptr;
    p->index = points.count;
    p->x = x;
    p->y = y;
    p->kind = kind;
    p->source = -1;
    p->insertCount = 0;
    if (!points.append(p)) {
        delete p;
        return nullptr;
    }
    return p;
}

void FCIPClipper::addPoint(double x, double y, int outline)
{
    if (outline != 0 && outline != 1)
        return;
    FCIPPoint* p = newPoint(x, y, kFCIPInput);
    if (p)
        outlines[outline].points.append(p->index);
}

void FCIPClipper::shiftDifference(double const* xy, int count, double dx, double dy, int mode)
{
    reset();
    if (!xy || count <= 0)
        return;
    // Both outlines are numbered in outline order (2k and 2k + 1), which
    // the crossing pass relies on.
    int given = mode == 1 ? 1 : 0;
    for (int k = 0; k < count; ++k) {
        double x = xy[2 * size_t(k)];
        double y = xy[2 * size_t(k) + 1];
        FCIPPoint* a = newPoint(x, y, kFCIPInput);
        if (a)
            outlines[given].points.append(a->index);
        FCIPPoint* b = newPoint(x + dx, y + dy, kFCIPInput);
        if (b)
            outlines[1 - given].points.append(b->index);
    }
    computeDifference();
}

void FCIPClipper::computeDifference()
{
    compute(kFCIPDifference);
}

void FCIPClipper::computeOperation(int op)
{
    compute(op);
}

int FCIPClipper::classifyPoint(double x, double y, int outline) const
{
    // Even-odd along the ray to the right. A ray through a vertex counts the
    // vertex once or not at all: an edge counts when exactly one of its ends
    // lies below the point's line (y greater), so the two edges at a vertex
    // on the ray agree. A point on the boundary is settled first.
    if (outline != 0 && outline != 1)
        return 0;
    ZBTArray<int> const& list = outlines[outline].points;
    int n = list.count;
    for (int i = 0; i < n; ++i) {
        FCIPPoint const& a = *points.data[list.data[i]];
        FCIPPoint const& b = *points.data[list.data[(i + 1) % n]];
        if (nearSegment(x, y, a, b))
            return 2;
    }
    bool inside = false;
    for (int i = 0; i < n; ++i) {
        FCIPPoint const& a = *points.data[list.data[i]];
        FCIPPoint const& b = *points.data[list.data[(i + 1) % n]];
        if ((a.y > y) == (b.y > y))
            continue;
        double cx = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (cx > x)
            inside = !inside;
    }
    return inside ? 1 : 0;
}

void FCIPClipper::insertCrossings(ZBTArray<int>& wa, ZBTArray<int>& wb)
{
    ZBTArray<FCIPEdge> recordsA;
    ZBTArray<FCIPEdge> recordsB;
    ZBTArray<int> const& first = outlines[0].points;
    ZBTArray<int> const& second = outlines[1].points;
    int n0 = first.count;
    int n1 = second.count;
    for (int i = 0; i < n0; ++i) {
        FCIPPoint& p = *points.data[first.data[i]];
        FCIPPoint& h = *points.data[first.data[(i + 1) % n0]];
        wa.append(p.index);
        FCIPSegment a(p.x, p.y, h.x, h.y);
        for (int j = 0; j < n1; ++j) {
            FCIPPoint& v = *points.data[second.data[j]];
            FCIPPoint& l = *points.data[second.data[(j + 1) % n1]];
            if (i == 0)
                wb.append(v.index);
            FCIPSegment b(v.x, v.y, l.x, l.y);

            if (coincide(h, l)) {
                // Two edges ending on one point would cross there twice over:
                // the second edge's end moves half a twip further along its
                // line, for every later test; this pair still tests the edge
                // as it was.
                if (b.vertical) {
                    l.y += l.y >= v.y ? 0.5 : -0.5;
                } else {
                    double x = l.x + 0.5;
                    double y = b.slope * x + b.intercept;
                    double ex = x - v.x, ey = y - v.y;
                    double lx = l.x - v.x, ly = l.y - v.y;
                    if (std::sqrt(lx * lx + ly * ly) < std::sqrt(ex * ex + ey * ey)) {
                        l.x = x;
                        l.y = y;
                    } else {
                        l.x -= 0.5;
                        l.y = b.slope * l.x + b.intercept;
                    }
                }
            } else if (coincide(h, v) || coincide(p, l) || coincide(p, v)) {
                continue;
            }

            double cross[2] = {0.0, 0.0};
            if (a.intersect(b, cross) != 1)
                continue;
            double cx = cross[0], cy = cross[1];

            // A crossing on a vertex takes the vertex (once) instead of a
            // new point.
            FCIPPoint* t = nullptr;
            bool onA = false, onB = false;
            bool fresh = true;
            if (coincide(p, cx, cy)) {
                fresh = claimVertex(p, 1, t);
                onA = true;
            } else if (coincide(v, cx, cy)) {
                fresh = claimVertex(v, 0, t);
                onB = true;
            } else {
                if (coincide(h, cx, cy)) {
                    fresh = claimVertex(h, 1, t);
                    onA = true;
                }
                if (fresh && coincide(l, cx, cy)) {
                    fresh = claimVertex(l, 0, t);
                    onB = true;
                }
            }
            if (!fresh)
                continue;
            if (!t) {
                t = newPoint(cx, cy, kFCIPCrossing);
                if (!t)
                    continue;
            }

            if (!onA)
                recordCrossing(recordsA, wa, i, p, *t, 0);
            if (!onB)
                recordCrossing(recordsB, wb, j, v, *t, 1);
        }
    }
}

void FCIPClipper::classifyOutlinePoints(ZBTArray<int> const& list, int other, bool isFirst)
{
    int n = list.count;
    // The walk needs one point whose side is known: the first that is not a
    // crossing and does not lie on the other outline.
    int start = -1;
    int side = 0;
    for (int k = 0; k < n && start < 0; ++k) {
        FCIPPoint const& q = *points.data[list.data[k]];
        if (q.kind == kFCIPCrossing)
            continue;
        side = classifyPoint(q.x, q.y, other);
        if (side != 2)
            start = k;
    }
    if (start < 0) {
        int32_t kind = isFirst ? kFCIPInside : kFCIPOutside;
        for (int k = 0; k < n; ++k)
            points.data[list.data[k]]->kind = kind;
        return;
    }

    FCIPPoint& s = *points.data[list.data[start]];
    bool inside = side == 1;
    s.kind = inside ? kFCIPInside : kFCIPOutside;
    // The crossings on the edge behind the last vertex; -1 after a crossing
    // on a vertex, whose count says nothing, so that the next vertex is
    // tested afresh.
    int32_t carry = s.insertCount;
    for (int step = 1; step < n; ++step) {
        int k = (start + step) % n;
        FCIPPoint& q = *points.data[list.data[k]];
        if (q.kind == kFCIPCrossing) {
            if (q.source == 0 || q.source == 1)
                carry = -1;
            continue;
        }
        if (carry == -1) {
            FCIPPoint const& before = *points.data[list.data[(k + n - 1) % n]];
            inside = classifyPoint((q.x + before.x) * 0.5, (q.y + before.y) * 0.5, other) != 0;
        } else if (carry % 2 != 0) {
            inside = !inside;
        }
        q.kind = inside ? kFCIPInside : kFCIPOutside;
        carry = q.insertCount;
    }
}

void FCIPClipper::buildEdges(ZBTArray<int> const& list, int outline)
{
    int n = list.count;
    for (int k = 0; k < n; ++k) {
        FCIPPoint const& s = *points.data[list.data[k]];
        FCIPPoint const& e = *points.data[list.data[(k + 1) % n]];
        int32_t edgeClass;
        if (s.kind == kFCIPOutside || e.kind == kFCIPOutside) {
            edgeClass = kFCIPOutside;
        } else if (s.kind == kFCIPInside || e.kind == kFCIPInside) {
            edgeClass = kFCIPInside;
        } else {
            int side = classifyPoint((s.x + e.x) * 0.5, (s.y + e.y) * 0.5, 1 - outline);
            edgeClass = side == 0 ? kFCIPOutside : side == 1 ? kFCIPInside : kFCIPOnBoundary;
        }
        FCIPEdge edge = {s.index, e.index, edgeClass, outline, 0.0};
        edges.append(edge);
    }
}

int FCIPClipper::chainEdge(FCIPEdge const& edge, ZBTArray<FCIPEdge> const& remaining, FCIPPolygon& polygon,
                           int firstPoint)
{
    // The edges of the two lists run in their outlines' directions, which
    // the difference's edges of outline 1 run against: at a crossing the
    // chain may continue through an edge that ends there.
    bool endCrossing = points.data[edge.end]->kind == kFCIPCrossing;
    for (int k = 0; k < remaining.count; ++k) {
        int32_t at = endCrossing ? remaining.data[k].end : remaining.data[k].start;
        if (at == edge.end) {
            polygon.points.append(edge.start);
            return k;
        }
    }
    bool startCrossing = points.data[edge.start]->kind == kFCIPCrossing;
    for (int k = 0; k < remaining.count; ++k) {
        int32_t at = startCrossing ? remaining.data[k].start : remaining.data[k].end;
        if (at == edge.start) {
            polygon.points.append(edge.end);
            return k;
        }
    }
    // Where the other outline only touches this one, a point of kind 2 is
    // no change of outline: the chain goes on the way it came rather than
    // ending there and leaving the rest of the boundary behind.
    for (int k = 0; endCrossing && k < remaining.count; ++k) {
        if (remaining.data[k].start == edge.end) {
            polygon.points.append(edge.start);
            return k;
        }
    }
    for (int k = 0; startCrossing && k < remaining.count; ++k) {
        if (remaining.data[k].end == edge.start) {
            polygon.points.append(edge.end);
            return k;
        }
    }
    polygon.points.append(edge.end == firstPoint ? edge.start : edge.end);
    return -1;
}

void FCIPClipper::chainSelected(ZBTArray<FCIPEdge>& selected, bool forwardOnly)
{
    while (selected.count > 0) {
        FCIPPolygon* polygon = new FCIPPolygon;
        if (!polygon)
            return;
        if (!results.append(polygon)) {
            delete polygon;
            return;
        }
        int firstPoint = selected.data[0].start;
        FCIPEdge edge = selected.data[0];
        removeAt(selected, 0);
        for (;;) {
            int next = -1;
            if (forwardOnly) {
                polygon->points.append(edge.start);
                for (int k = 0; k < selected.count && next < 0; ++k) {
                    if (selected.data[k].start == edge.end)
                        next = k;
                }
            } else {
                next = chainEdge(edge, selected, *polygon, firstPoint);
            }
            if (next < 0)
                break;
            edge = selected.data[next];
            removeAt(selected, next);
        }
    }
}

void FCIPClipper::compute(int op)
{
    zbDestroyTArray(results);
    edges.clear();
    ZBTArray<int> wa;
    ZBTArray<int> wb;
    insertCrossings(wa, wb);
    classifyOutlinePoints(wa, 1, true);
    classifyOutlinePoints(wb, 0, false);
    buildEdges(wa, 0);
    buildEdges(wb, 1);

    ZBTArray<FCIPEdge> selected;
    for (int k = 0; k < edges.count; ++k) {
        FCIPEdge const& e = edges.data[k];
        bool take = false;
        if (op == kFCIPDifference)
            take = e.outline == 0 ? e.edgeClass == kFCIPOutside : e.edgeClass == kFCIPInside;
        else if (op == kFCIPIntersection)
            take = e.edgeClass == kFCIPInside;
        else if (op == kFCIPUnion)
            take = e.edgeClass == kFCIPOutside;
        if (take)
            selected.append(e);
    }
    chainSelected(selected, op != kFCIPDifference);
}
