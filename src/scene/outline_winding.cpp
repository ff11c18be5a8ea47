// fgReadWindings: the probes in order of x meet the edges in order of their
// least x, and each probe counts the edges whose x range holds it. An
// outline of a chart crosses a vertical line a few times only (an area's
// upper and lower edges), so a sweep with a plain list of the edges under
// way costs about the edges and the probes, however many loops the outline
// falls into.
#include "scene/outline_winding.h"

#include <algorithm>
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
