// The raster edges of the software drawer: the pools they come from, the
// fill edges of one outline part of a shape (curves flattened), the
// finishing of a list (orientation, slopes, order), the clipping of points
// beyond the 16.16 range, and the filling of edges appended directly (the
// strokes).
#include "player/raster/sw_draw.h"

#include "base/checked_size.h"
#include "player/model/shape.h"
#include "player/raster/curve_flatten.h"

#include <climits>
#include <cmath>

// ---------------------------------------------------------------------------
// Pools
// ---------------------------------------------------------------------------

void ZFSWDraw::restartPools()
{
    currentPool = 0;
    for (int i = 0; i < kZFEdgePools && pools[i].block; ++i)
        pools[i].used = 0;
    lastEdge = nullptr;
}

ZFRasterEdge* ZFSWDraw::takeEdge()
{
    for (;;) {
        ZFEdgePool& pool = pools[currentPool];
        if (pool.block && pool.used < pool.capacity)
            return &pool.block[pool.used++];
        if (!pool.block) {
            // Pool 0 is sized by prepare; a drawer that was not prepared
            // starts it at its first size here.
            int64_t capacity = 2000;
            if (currentPool > 0) {
                int32_t before = pools[currentPool - 1].capacity;
                capacity = int64_t(before) + before / 4;
            }
            size_t bytes;
            if (capacity > INT_MAX || !zbBlockSize(capacity, sizeof(ZFRasterEdge), 0, &bytes))
                return nullptr;
            ZFRasterEdge* block = static_cast<ZFRasterEdge*>(zbx_malloc_hook(bytes));
            if (!block)
                return nullptr;
            pool.block = block;
            pool.capacity = static_cast<int32_t>(capacity);
            pool.used = 0;
            continue;
        }
        // This pool is full: the next one, which a restart left unused.
        if (currentPool + 1 >= kZFEdgePools)
            return nullptr;
        ++currentPool;
        pools[currentPool].used = 0;
    }
}

bool ZFSWDraw::addEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, ZFFillStyle* fill0, ZFFillStyle* fill1,
                       int* counter)
{
    // End points are kept to 1/256 pixel; a piece that is horizontal then
    // crosses no row.
    int32_t const mask = ~int32_t(0xFF);
    y0 &= mask;
    y1 &= mask;
    if (y0 == y1)
        return true;
    ZFRasterEdge* e = takeEdge();
    if (!e)
        return false;
    e->x0 = x0 & mask;
    e->y0 = y0;
    e->x1 = x1 & mask;
    e->y1 = y1;
    e->fill0 = fill0;
    e->fill1 = fill1;
    e->next = nullptr;
    if (lastEdge)
        lastEdge->next = e;
    lastEdge = e;
    ++*counter;
    return true;
}

namespace {

// The largest 16.16 coordinate an edge keeps unclipped: 32767 pixels.
constexpr int64_t kFixedLimit = int64_t(32767) << 16;

inline int64_t roundToFixed(double v)
{
    return static_cast<int64_t>(std::floor(v + 0.5));
}

} // namespace

bool ZFSWDraw::offerSegment(int64_t x0, int64_t y0, int64_t x1, int64_t y1, ZFFillStyle* fill0, ZFFillStyle* fill1,
                            bool dropOutsideRows, int xScale, int* counter)
{
    if (dropOutsideRows) {
        int64_t top = y0 > y1 ? y0 : y1;
        int64_t bottom = y0 < y1 ? y0 : y1;
        if (!(int64_t(clipTop) * 65536 <= top && bottom < int64_t(clipBottom) * 65536))
            return true;
    }
    int64_t const xLimit = kFixedLimit / xScale;
    auto inside = [](int64_t v, int64_t limit) { return v >= -limit && v <= limit; };
    if (inside(x0, xLimit) && inside(x1, xLimit) && inside(y0, kFixedLimit) && inside(y1, kFixedLimit))
        return addEdge(static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                       static_cast<int32_t>(y1), fill0, fill1, counter);

    // A point beyond the 16.16 range: the segment is clipped, in double
    // precision, to a band one pixel around the clip rectangle (held inside
    // the range). Rows outside the band are never painted, so what lies
    // above or below it is cut off; what lies left or right of it is moved
    // onto its side, so every row inside keeps the crossings, and the
    // windings, it had. The visible part keeps its slope.
    if (y0 == y1)
        return true;
    double const unit = 65536.0;
    double bandTop = std::fmax(double(clipTop) - 1.0, -32767.0) * unit;
    double bandBottom = std::fmin(double(clipBottom) + 1.0, 32767.0) * unit;
    double bandLeft = std::fmax(double(clipLeft) / xScale - 1.0, -32767.0 / xScale) * unit;
    double bandRight = std::fmin(double(clipRight) / xScale + 1.0, 32767.0 / xScale) * unit;
    double ax = double(x0), ay = double(y0), dx = double(x1) - ax, dy = double(y1) - ay;
    double ta = (bandTop - ay) / dy;
    double tb = (bandBottom - ay) / dy;
    double tLow = std::fmax(0.0, std::fmin(ta, tb));
    double tHigh = std::fmin(1.0, std::fmax(ta, tb));
    if (!(tLow < tHigh))
        return true;
    // The pieces between the points where the segment meets the band's
    // sides, in order along it.
    double cuts[4] = {tLow, 0.0, 0.0, tHigh};
    int n = 1;
    if (dx != 0.0) {
        double tl = (bandLeft - ax) / dx;
        double tr = (bandRight - ax) / dx;
        if (tl > tr) {
            double t = tl;
            tl = tr;
            tr = t;
        }
        if (tl > tLow && tl < tHigh)
            cuts[n++] = tl;
        if (tr > tLow && tr < tHigh)
            cuts[n++] = tr;
    }
    cuts[n++] = tHigh;
    for (int i = 0; i + 1 < n; ++i) {
        double t0 = cuts[i], t1 = cuts[i + 1];
        double px0 = std::fmin(std::fmax(ax + dx * t0, bandLeft), bandRight);
        double px1 = std::fmin(std::fmax(ax + dx * t1, bandLeft), bandRight);
        double py0 = std::fmin(std::fmax(ay + dy * t0, bandTop), bandBottom);
        double py1 = std::fmin(std::fmax(ay + dy * t1, bandTop), bandBottom);
        if (!addEdge(static_cast<int32_t>(roundToFixed(px0)), static_cast<int32_t>(roundToFixed(py0)),
                     static_cast<int32_t>(roundToFixed(px1)), static_cast<int32_t>(roundToFixed(py1)), fill0, fill1,
                     counter))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Fill edges of one outline part
// ---------------------------------------------------------------------------

bool ZFSWDraw::buildFillEdges(ZFMatrix const& matrix, ZFShapeEdge* first, ZFRasterEdge** list, int* count,
                              ZFShapeEdge** next)
{
    restartPools();
    return appendFillEdges(matrix, first, list, count, next);
}

bool ZFSWDraw::appendFillEdges(ZFMatrix const& matrix, ZFShapeEdge* first, ZFRasterEdge** list, int* count,
                               ZFShapeEdge** next)
{
    // The part's edges are linked after a record of its own, so its list
    // starts apart from the edges made before.
    ZFRasterEdge start;
    start.next = nullptr;
    ZFRasterEdge* before = lastEdge;
    lastEdge = &start;
    bool ok = appendPartEdges(matrix, first, next, count);
    ZFRasterEdge* head = start.next;
    lastEdge = lastEdge == &start ? before : lastEdge;
    *list = nullptr;
    if (!ok)
        return false;
    if (*count == 0)
        return true;
    lastEdge->next = nullptr;
    // A mirroring matrix turns every outline over: the fills change sides.
    finishEdges(head, matrix.sx * matrix.sy < 0.0f);
    *list = *count > 1 ? zfSortEdges(head, *count) : head;
    return true;
}

bool ZFSWDraw::appendPartEdges(ZFMatrix const& matrix, ZFShapeEdge* first, ZFShapeEdge** next, int* count)
{
    *count = 0;
    *next = nullptr;
    int made = 0;
    bool started = false;
    for (ZFShapeEdge* e = first; e; e = e->next) {
        if (e->startsOutline) {
            if (started) {
                *next = e;
                break;
            }
            started = true;
        }
        if (!e->fill0 && !e->fill1)
            continue;
        ZFPoint64 a = zfMapPoint(matrix, e->x0, e->y0);
        ZFPoint64 b = zfMapPoint(matrix, e->x1, e->y1);
        ZFFillStyle* f0 = e->fill0;
        ZFFillStyle* f1 = e->fill1;
        if (e->straight) {
            if (!offerSegment(a.x, a.y, b.x, b.y, f0, f1, true, 1, &made))
                return false;
            continue;
        }
        ZFPoint64 c = zfMapPoint(matrix, e->cx, e->cy);
        bool ok = zfFlattenCurve(a, c, b, [&](ZFPoint64 const& p, ZFPoint64 const& q) {
            return offerSegment(p.x, p.y, q.x, q.y, f0, f1, true, 1, &made);
        });
        if (!ok)
            return false;
    }
    *count = made;
    return true;
}

void ZFSWDraw::finishEdges(ZFRasterEdge* list, bool mirror)
{
    for (ZFRasterEdge* e = list; e; e = e->next) {
        if (e->y1 < e->y0) {
            int32_t t = e->x0;
            e->x0 = e->x1;
            e->x1 = t;
            t = e->y0;
            e->y0 = e->y1;
            e->y1 = t;
            ZFFillStyle* f = e->fill0;
            e->fill0 = e->fill1;
            e->fill1 = f;
        }
        if (mirror) {
            ZFFillStyle* f = e->fill0;
            e->fill0 = e->fill1;
            e->fill1 = f;
        }
        e->x = e->x0;
        e->y = e->y0;
        int64_t dx = int64_t(e->x1) - e->x0;
        int64_t dy = int64_t(e->y1) - e->y0;
        // dy is never 0: horizontal edges are not made. Division truncates
        // toward zero.
        e->dxdy = dx * 65536 / dy;
        e->dydx = dx == 0 ? 0x10000 : dy * 65536 / dx;
    }
}

namespace {

// Merges two sorted lists; of two edges with equal keys the second list's
// comes first.
ZFRasterEdge* mergeEdges(ZFRasterEdge* p, ZFRasterEdge* r)
{
    ZFRasterEdge head;
    ZFRasterEdge* tail = &head;
    while (p && r) {
        if (p->y0 < r->y0 || (p->y0 == r->y0 && p->x0 < r->x0)) {
            tail->next = p;
            p = p->next;
        } else {
            tail->next = r;
            r = r->next;
        }
        tail = tail->next;
    }
    tail->next = p ? p : r;
    return head.next;
}

} // namespace

ZFRasterEdge* zfSortEdges(ZFRasterEdge* list, int count)
{
    if (count <= 1 || !list)
        return list;
    int half = count / 2;
    ZFRasterEdge* last = list;
    for (int i = 1; i < half; ++i)
        last = last->next;
    ZFRasterEdge* second = last->next;
    last->next = nullptr;
    return mergeEdges(zfSortEdges(list, half), zfSortEdges(second, count - half));
}

// ---------------------------------------------------------------------------
// Edges appended directly
// ---------------------------------------------------------------------------

bool ZFSWDraw::fillEdgeList(ZFMatrix const& matrix, ZFCXForm const* cxform, int count)
{
    if (count == 0 || !lastEdge) {
        restartPools();
        return true;
    }
    ZFRasterEdge* head = pools[0].block;
    lastEdge->next = nullptr;
    if (oversample) {
        // Stroke geometry is built in unscaled pixels; its band keeps a
        // tripled x inside 16.16.
        for (ZFRasterEdge* e = head; e; e = e->next) {
            e->x0 *= 3;
            e->x1 *= 3;
        }
    }
    finishEdges(head, false);
    ZFRasterEdge* list = count > 1 ? zfSortEdges(head, count) : head;
    uint8_t saved = postScriptPaths;
    postScriptPaths = 1;
    bool ok = paintEdges(matrix, cxform, list);
    postScriptPaths = saved;
    restartPools();
    return ok;
}

bool ZFSWDraw::paintEdges(ZFMatrix const& matrix, ZFCXForm const* cxform, ZFRasterEdge* edges)
{
    return preparePainters(matrix, cxform, edges) && scanFill(cxform, edges);
}
