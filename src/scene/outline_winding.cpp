// fgReadWindings: the probes in order of x meet the edges in order of their
// least x, and each probe counts the edges whose x range holds it. An
// outline of a chart crosses a vertical line a few times only (an area's
// upper and lower edges), so a sweep with a plain list of the edges under
// way costs about the edges and the probes, however many loops the outline
// falls into.
//
// fgReadPieceSides: pieces that meet only at their ends divide the plane
// into faces, and the value is constant on each. Round a point where pieces
// meet, in the order of their directions, it steps across each piece;
// walking from point to point along the pieces carries it through a whole
// group of connected pieces from one known face, the one above the group's
// topmost point. That face lies outside the group, so its value is what the
// other pieces make there: 0 for the topmost group, one ray each for the
// groups below. The walk sorts the pieces' ends once and the few ends at
// each point by direction, so that it costs about a sort of the pieces
// however many faces they make.
#include "scene/outline_winding.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

bool filled(FGShapeEdge const& e)
{
    return e.fill0 != 0 || e.fill1 != 0;
}

// Heights of curves are found in doubles: within this many twips of the
// probe an edge passes through it.
constexpr double kSamePoint = 1e-6;

double bezier(double a, double control, double b, double t)
{
    double u = 1.0 - t;
    return u * u * a + 2.0 * t * u * control + t * t * b;
}

// The x range of an edge: a curve stays inside the hull of its points.
double lowX(FGShapeEdge const& e)
{
    int32_t low = std::min(e.from.x, e.to.x);
    return double(e.isStraight ? low : std::min(low, e.control.x));
}

double highX(FGShapeEdge const& e)
{
    int32_t high = std::max(e.from.x, e.to.x);
    return double(e.isStraight ? high : std::max(high, e.control.x));
}

// The height of a straight edge that is not vertical at x = twiceX / 2, as
// num / den with den > 0: exact (the numerator stays within 2^67, the
// products compared within 2^102).
void heightAt(FGShapeEdge const& e, int64_t twiceX, __int128* num, __int128* den)
{
    int64_t dx = int64_t(e.to.x) - e.from.x;
    int64_t dy = int64_t(e.to.y) - e.from.y;
    __int128 n = __int128(2) * e.from.y * dx + __int128(twiceX - 2 * int64_t(e.from.x)) * dy;
    __int128 d = __int128(2) * dx;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    *num = n;
    *den = d;
}

// A crossing at height y of an edge running in direction, against the
// probe's own height.
void countAt(FGWindingProbe& p, int direction, double y)
{
    if (std::abs(y - p.y) <= kSamePoint)
        p.blocked = true;
    else if (y < p.y)
        p.above += direction;
}

void straightCrossing(FGShapeEdge const& f, FGShapeEdge const& on, FGWindingProbe& p)
{
    int64_t x0 = f.from.x, x1 = f.to.x;
    if (p.twiceX != 0) {
        // Both straight, the probe between two columns: no corner lies on
        // its line, and the heights compare exactly.
        int64_t q = p.twiceX;
        int direction = 2 * x0 < q && q < 2 * x1 ? 1 : (2 * x1 < q && q < 2 * x0 ? -1 : 0);
        if (direction == 0)
            return;
        __int128 fn, fd, pn, pd;
        heightAt(f, q, &fn, &fd);
        heightAt(on, q, &pn, &pd);
        __int128 difference = fn * pd - pn * fd;
        if (difference == 0)
            p.blocked = true;
        else if (difference < 0)
            p.above += direction;
        return;
    }
    if (x0 == x1) {
        // A vertical edge through the point of a curve.
        if (double(x0) == p.x && double(std::min(f.from.y, f.to.y)) <= p.y
            && p.y <= double(std::max(f.from.y, f.to.y)))
            p.blocked = true;
        return;
    }
    double x = p.x;
    int direction = double(x0) <= x && x < double(x1) ? 1 : (double(x1) <= x && x < double(x0) ? -1 : 0);
    if (direction == 0)
        return;
    double y = double(f.from.y) + (x - double(x0)) * (double(f.to.y) - f.from.y) / (double(x1) - double(x0));
    countAt(p, direction, y);
}

// A curve in its pieces on which x runs one way (split where it turns).
void curveCrossing(FGShapeEdge const& f, FGWindingProbe& p)
{
    double x0 = f.from.x, cx = f.control.x, x1 = f.to.x;
    double t[3] = {0.0, 1.0, 1.0};
    int pieces = 1;
    double a = x0 - 2.0 * cx + x1;
    if (a != 0.0) {
        double turn = (x0 - cx) / a;
        if (turn > 0.0 && turn < 1.0) {
            t[1] = turn;
            pieces = 2;
        }
    }
    for (int k = 0; k < pieces; ++k) {
        double xa = bezier(x0, cx, x1, t[k]);
        double xb = bezier(x0, cx, x1, t[k + 1]);
        int direction = xa <= p.x && p.x < xb ? 1 : (xb <= p.x && p.x < xa ? -1 : 0);
        if (direction == 0)
            continue;
        double low = t[k], high = t[k + 1];
        for (int i = 0; i < 60; ++i) {
            double middle = 0.5 * (low + high);
            if ((bezier(x0, cx, x1, middle) < p.x) == (xa < xb))
                low = middle;
            else
                high = middle;
        }
        countAt(p, direction, bezier(f.from.y, f.control.y, f.to.y, 0.5 * (low + high)));
    }
}

// An edge by its least x, or a probe by its x, in the orders of the sweep;
// the key beside the number keeps the sorts from reading the edges.
struct SweepKey {
    double x;
    int index;
};

} // namespace

bool fgPlaceWindingProbe(FGShapeEdge const& edge, int index, FGWindingProbe* probe)
{
    if (!filled(edge))
        return false;
    probe->edge = index;
    probe->above = 0;
    probe->blocked = false;
    if (edge.isStraight) {
        if (edge.from.x == edge.to.x)
            return false;
        probe->twiceX = 2 * int64_t(std::min(edge.from.x, edge.to.x)) + 1;
        __int128 num, den;
        heightAt(edge, probe->twiceX, &num, &den);
        probe->x = double(probe->twiceX) / 2.0;
        probe->y = double(num) / double(den);
        probe->direction = edge.to.x > edge.from.x ? 1 : -1;
        return true;
    }
    double x0 = edge.from.x, cx = edge.control.x, x1 = edge.to.x;
    for (double t : {0.5, 0.25}) {
        double slope = (1.0 - t) * (cx - x0) + t * (x1 - cx);
        if (slope == 0.0)
            continue;
        probe->twiceX = 0;
        probe->x = bezier(x0, cx, x1, t);
        probe->y = bezier(edge.from.y, edge.control.y, edge.to.y, t);
        probe->direction = slope > 0.0 ? 1 : -1;
        return true;
    }
    return false;
}

bool fgReadWindings(FGShapeEdge const* edges, int count, ZBTArray<FGWindingProbe>& probes)
{
    ZBTArray<SweepKey> byLow;
    ZBTArray<SweepKey> byX;
    ZBTArray<int> active;
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        if (filled(edges[i]))
            ok = byLow.append(SweepKey{lowX(edges[i]), i});
    }
    for (int k = 0; k < probes.count && ok; ++k) {
        probes.data[k].above = 0;
        probes.data[k].blocked = false;
        ok = byX.append(SweepKey{probes.data[k].x, k});
    }
    if (!ok)
        return false;
    auto keyLess = [](SweepKey const& a, SweepKey const& b) { return a.x != b.x ? a.x < b.x : a.index < b.index; };
    std::sort(byLow.data, byLow.data + byLow.count, keyLess);
    std::sort(byX.data, byX.data + byX.count, keyLess);
    int next = 0;
    for (int k = 0; k < byX.count; ++k) {
        FGWindingProbe& p = probes.data[byX.data[k].index];
        while (next < byLow.count && byLow.data[next].x <= p.x) {
            if (!active.append(byLow.data[next++].index))
                return false;
        }
        int kept = 0;
        for (int m = 0; m < active.count; ++m) {
            int f = active.data[m];
            if (highX(edges[f]) < p.x)
                continue;
            active.data[kept++] = f;
            if (f == p.edge)
                continue;
            if (edges[f].isStraight)
                straightCrossing(edges[f], edges[p.edge], p);
            else
                curveCrossing(edges[f], p);
        }
        active.count = kept;
    }
    return true;
}

namespace {

// One end of a piece, in the sort of the points where pieces meet: top to
// bottom, then left to right.
struct PieceEnd {
    int32_t x;
    int32_t y;
    int id; // 2 x the piece, + 1 for the end it arrives at
};

// The direction in which the piece leaves the point at its end id.
void leaving(FGSidePiece const* pieces, int id, int64_t* dx, int64_t* dy)
{
    FGSidePiece const& p = pieces[id >> 1];
    FGPoint const& at = (id & 1) ? p.to : p.from;
    FGPoint const& other = (id & 1) ? p.from : p.to;
    *dx = int64_t(other.x) - at.x;
    *dy = int64_t(other.y) - at.y;
}

// The order of directions round a point: by angle from -pi (exclusive) up
// to pi, x and y taken as plain coordinates. Directions with dy < 0 come
// first; within one half plane the turn from one to the other decides;
// the two opposite directions along the x axis both lie in the second
// half, +x first.
bool turnsBefore(int64_t ax, int64_t ay, int64_t bx, int64_t by)
{
    int ha = ay < 0 ? 0 : 1, hb = by < 0 ? 0 : 1;
    if (ha != hb)
        return ha < hb;
    __int128 cross = __int128(ax) * by - __int128(ay) * bx;
    if (cross != 0)
        return cross > 0;
    return ax > 0 && bx < 0;
}

bool sameDirection(int64_t ax, int64_t ay, int64_t bx, int64_t by)
{
    return __int128(ax) * by == __int128(ay) * bx && (ax > 0) == (bx > 0) && (ay > 0) == (by > 0);
}

// The value at a point (x, y) where pieces meet, just above it (or just
// left of it, along a ray to the left): the steps of the pieces that the
// ray crosses, counting from 0 far away. A piece counts on the half-open
// range of its x (y) that holds the start where it runs forward, so that
// two pieces meeting on the ray count once; pieces through the point
// itself, which belong to the point's own group, never count.
int64_t stepsCrossed(FGSidePiece const& q, int32_t x, int32_t y, bool leftRay)
{
    int64_t a = leftRay ? q.from.y : q.from.x, b = leftRay ? q.to.y : q.to.x;
    int64_t c = leftRay ? y : x;
    if (!((a <= c && c < b) || (b <= c && c < a)))
        return 0;
    // Across the ray's line, exact: the sign of the piece's other
    // coordinate at c against the point's.
    int64_t p0 = leftRay ? q.from.x : q.from.y, p1 = leftRay ? q.to.x : q.to.y;
    int64_t own = leftRay ? x : y;
    __int128 num = __int128(p0 - own) * (b - a) + __int128(c - a) * (p1 - p0);
    bool before = b > a ? num < 0 : num > 0;
    if (!before)
        return 0;
    // Up a ray, a piece running towards growing x has its fill-0 side
    // above; along a ray to the left, a piece running down has it on the
    // right.
    return (b > a) != leftRay ? -q.step : q.step;
}

// The top points of the groups after the first, their values read: each
// ray counts the pieces whose range holds it. A few rays scan the pieces;
// more are swept, in the order of their places along the axis the rays
// cross, against the pieces by the start of their ranges.
struct GroupTop {
    int32_t x;
    int32_t y;
    int group;
    int64_t value;
};

bool readGroupTops(FGSidePiece const* pieces, int n, ZBTArray<GroupTop>& tops)
{
    // Rays to the left where the pieces' ranges along y overlap less than
    // along x (bars that all start at one axis).
    double length[2] = {0.0, 0.0};
    int64_t low[2] = {INT64_MAX, INT64_MAX}, high[2] = {INT64_MIN, INT64_MIN};
    for (int i = 0; i < n; ++i) {
        FGSidePiece const& q = pieces[i];
        int64_t const c[2][2] = {{q.from.x, q.to.x}, {q.from.y, q.to.y}};
        for (int k = 0; k < 2; ++k) {
            length[k] += double(std::abs(c[k][1] - c[k][0]) + 1);
            low[k] = std::min(low[k], std::min(c[k][0], c[k][1]));
            high[k] = std::max(high[k], std::max(c[k][0], c[k][1]));
        }
    }
    bool leftRay = length[1] / double(high[1] - low[1] + 1) < length[0] / double(high[0] - low[0] + 1);
    constexpr int kScannedRays = 16;
    if (tops.count <= kScannedRays) {
        for (int t = 0; t < tops.count; ++t) {
            GroupTop& top = tops.data[t];
            top.value = 0;
            for (int i = 0; i < n; ++i)
                top.value += stepsCrossed(pieces[i], top.x, top.y, leftRay);
        }
        return true;
    }
    ZBTArray<SweepKey> byLow;
    ZBTArray<SweepKey> byPlace;
    ZBTArray<int> active;
    byLow.setSize(n);
    byPlace.setSize(tops.count);
    if (byLow.count != n || byPlace.count != tops.count)
        return false;
    auto along = [leftRay](FGPoint const& p) { return double(leftRay ? p.y : p.x); };
    for (int i = 0; i < n; ++i)
        byLow.data[i] = SweepKey{std::min(along(pieces[i].from), along(pieces[i].to)), i};
    for (int t = 0; t < tops.count; ++t)
        byPlace.data[t] = SweepKey{double(leftRay ? tops.data[t].y : tops.data[t].x), t};
    auto keyLess = [](SweepKey const& a, SweepKey const& b) { return a.x != b.x ? a.x < b.x : a.index < b.index; };
    std::sort(byLow.data, byLow.data + n, keyLess);
    std::sort(byPlace.data, byPlace.data + tops.count, keyLess);
    int next = 0;
    for (int k = 0; k < tops.count; ++k) {
        GroupTop& top = tops.data[byPlace.data[k].index];
        double place = byPlace.data[k].x;
        while (next < n && byLow.data[next].x <= place) {
            if (!active.append(byLow.data[next++].index))
                return false;
        }
        top.value = 0;
        int kept = 0;
        for (int m = 0; m < active.count; ++m) {
            FGSidePiece const& q = pieces[active.data[m]];
            if (std::max(along(q.from), along(q.to)) <= place)
                continue;
            active.data[kept++] = active.data[m];
            top.value += stepsCrossed(q, top.x, top.y, leftRay);
        }
        active.count = kept;
    }
    return true;
}

} // namespace

bool fgReadPieceSides(ZBTArray<FGSidePiece>& pieces)
{
    int n = pieces.count;
    if (n == 0)
        return true;
    if (n > INT_MAX / 2)
        return false;
    FGSidePiece* p = pieces.data;
    ZBTArray<PieceEnd> ends;  // sorted by point, then by direction round it
    ZBTArray<int> placeOf;    // per end id: its place in ends
    ZBTArray<int> pointAt;    // per place: the number of its point
    ZBTArray<int> firstPlace; // per point number: its first place; one more entry ends the last
    ZBTArray<uint8_t> reached; // per point number
    ZBTArray<int> groupOf;    // per piece: its group, -1 before its sides are read
    ends.setSize(2 * n);
    placeOf.setSize(2 * n);
    pointAt.setSize(2 * n);
    groupOf.setSize(n);
    if (ends.count != 2 * n || placeOf.count != 2 * n || pointAt.count != 2 * n || groupOf.count != n)
        return false;
    for (int id = 0; id < 2 * n; ++id) {
        FGPoint const& at = (id & 1) ? p[id >> 1].to : p[id >> 1].from;
        ends.data[id] = PieceEnd{at.x, at.y, id};
    }
    std::sort(ends.data, ends.data + 2 * n, [](PieceEnd const& a, PieceEnd const& b) {
        if (a.y != b.y)
            return a.y < b.y;
        return a.x != b.x ? a.x < b.x : a.id < b.id;
    });
    for (int k = 0; k < 2 * n; ++k) {
        if (k == 0 || ends.data[k].x != ends.data[k - 1].x || ends.data[k].y != ends.data[k - 1].y) {
            if (!firstPlace.append(k))
                return false;
        }
        pointAt.data[k] = firstPlace.count - 1;
    }
    int points = firstPlace.count;
    if (!firstPlace.append(2 * n))
        return false;
    auto byDirection = [p](PieceEnd const& a, PieceEnd const& b) {
        int64_t ax, ay, bx, by;
        leaving(p, a.id, &ax, &ay);
        leaving(p, b.id, &bx, &by);
        if (turnsBefore(ax, ay, bx, by))
            return true;
        return !turnsBefore(bx, by, ax, ay) && a.id < b.id;
    };
    for (int v = 0; v < points; ++v) {
        int s = firstPlace.data[v], e = firstPlace.data[v + 1];
        if (e - s > 1)
            std::sort(ends.data + s, ends.data + e, byDirection);
    }
    for (int k = 0; k < 2 * n; ++k)
        placeOf.data[ends.data[k].id] = k;
    auto same = [p, &ends](int a, int b) {
        int64_t ax, ay, bx, by;
        leaving(p, ends.data[a].id, &ax, &ay);
        leaving(p, ends.data[b].id, &bx, &by);
        return sameDirection(ax, ay, bx, by);
    };

    reached.setSize(points);
    if (reached.count != points)
        return false;
    for (int v = 0; v < points; ++v)
        reached.data[v] = 0;
    for (int i = 0; i < n; ++i)
        groupOf.data[i] = -1;
    // A point to walk round: the place of one end there and the value of
    // the face before it in the order round the point.
    struct Entry {
        int place;
        int64_t before;
    };
    ZBTArray<Entry> queue;
    ZBTArray<GroupTop> tops;
    for (int top = 0; top < points; ++top) {
        if (reached.data[top])
            continue;
        // The first point of a new group: its topmost, leftmost point. Every
        // piece leaves it downwards or to the right, so that the face before
        // its first end in the order round it is the face above it. Values
        // are read from that face's, 0, and moved by what the ray reads.
        int group = tops.count;
        if (!tops.append(GroupTop{ends.data[firstPlace.data[top]].x, ends.data[firstPlace.data[top]].y, group, 0}))
            return false;
        reached.data[top] = 1;
        queue.count = 0;
        if (!queue.append(Entry{firstPlace.data[top], 0}))
            return false;
        for (int head = 0; head < queue.count; ++head) {
            Entry entry = queue.data[head];
            int v = pointAt.data[entry.place];
            int s = firstPlace.data[v], size = firstPlace.data[v + 1] - s;
            // Pieces that leave in one direction run along each other to
            // their other ends: a bunch, crossed as one. The walk starts at
            // the first end of the entry's bunch.
            int offset = entry.place - s;
            for (int k = 1; k < size; ++k) {
                int previous = (offset + size - 1) % size;
                if (!same(s + previous, s + offset))
                    break;
                offset = previous;
            }
            int64_t value = entry.before;
            for (int i = 0; i < size;) {
                int j = i;
                int64_t after = value;
                do {
                    int id = ends.data[s + (offset + j) % size].id;
                    int32_t step = p[id >> 1].step;
                    after += (id & 1) ? step : -step;
                    ++j;
                } while (j < size && same(s + (offset + j - 1) % size, s + (offset + j) % size));
                // Round the point the walk crosses a piece leaving it from
                // its fill-0 side to its fill-1 side, and a piece arriving
                // there the other way. A bunch's pieces are read together,
                // at whichever end the walk reaches first.
                int first = n;
                for (int k = i; k < j; ++k)
                    first = std::min(first, ends.data[s + (offset + k) % size].id >> 1);
                for (int k = i; k < j; ++k) {
                    int id = ends.data[s + (offset + k) % size].id;
                    int piece = id >> 1;
                    if (groupOf.data[piece] >= 0)
                        continue;
                    groupOf.data[piece] = group;
                    p[piece].side0 = int32_t((id & 1) ? after : value);
                    p[piece].side1 = int32_t((id & 1) ? value : after);
                    p[piece].repeats = piece != first;
                    int other = id ^ 1;
                    int place = placeOf.data[other];
                    int u = pointAt.data[place];
                    if (reached.data[u])
                        continue;
                    reached.data[u] = 1;
                    if (!queue.append(Entry{place, (other & 1) ? p[piece].side1 : p[piece].side0}))
                        return false;
                }
                value = after;
                i = j;
            }
        }
    }
    if (tops.count > 1) {
        // The first group's top lies above every piece: its face is 0.
        std::swap(tops.data[0], tops.data[tops.count - 1]);
        --tops.count;
        if (!readGroupTops(p, n, tops))
            return false;
        ZBTArray<int64_t> moved;
        moved.setSize(tops.count + 1);
        if (moved.count != tops.count + 1)
            return false;
        for (int k = 0; k < moved.count; ++k)
            moved.data[k] = 0;
        for (int t = 0; t < tops.count; ++t)
            moved.data[tops.data[t].group] = tops.data[t].value;
        for (int i = 0; i < n; ++i) {
            p[i].side0 = int32_t(p[i].side0 + moved.data[groupOf.data[i]]);
            p[i].side1 = int32_t(p[i].side1 + moved.data[groupOf.data[i]]);
        }
    }
    return true;
}
