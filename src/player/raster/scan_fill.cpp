// The scan converter of the software drawer: walks finished edge lists
// (layers) row by row, decides which fill lies between two crossings
// (crossing_rule.h), and paints the runs through the span painters. Rows
// that every active edge crosses from top to bottom get an analytic
// coverage per edge pixel from two area tables; rows in which an edge of
// any layer starts or ends are sampled 4 x 4, every layer into the same
// samples (sample_rows.cpp). Each row's crossings come from the row
// before, in the order they had, so sorting them costs what changed. A
// layer of a few vertical edges keeps what an analytic row made of them for
// the rows that follow until one of its edges starts or ends.
#include "player/raster/sw_draw.h"

#include "base/checked_size.h"
#include "base/run_budget.h"
#include "player/raster/crossing_rule.h"
#include "player/raster/edge_blend.h"
#include "player/model/shape.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

using zfcrossing::RowCrossing;
using zfcrossing::applyFillRule;
using zfcrossing::nextBoundary;
using zfcrossing::sortCrossings;

namespace {

// Coverage tables: row f is a position in eighths of a pixel, column s a
// slope in eighths. A: close to 256 - s·(8 - f)²/4, the area on the near
// side of a shallow edge in the pixel of its current point. B: the area of a
// pixel on the near side of an edge that enters it at f/8 with slope s/8.
// The values stand as they are; neither rounding nor truncating the
// formulas gives all of them.
uint16_t const kTableA[9][9] = {
    {256, 240, 224, 208, 192, 176, 160, 144, 128},
    {256, 244, 232, 219, 207, 195, 183, 170, 158},
    {256, 247, 238, 229, 220, 211, 202, 193, 184},
    {256, 250, 243, 237, 231, 225, 218, 212, 206},
    {256, 252, 248, 244, 240, 236, 232, 228, 224},
    {256, 254, 251, 249, 247, 245, 242, 240, 238},
    {256, 255, 254, 253, 252, 251, 250, 249, 248},
    {256, 256, 255, 255, 255, 255, 254, 254, 254},
    {256, 256, 256, 256, 256, 256, 256, 256, 256},
};
uint16_t const kTableB[9][9] = {
    {0, 16, 32, 48, 64, 80, 96, 112, 128},
    {31, 48, 64, 80, 96, 112, 128, 144, 158},
    {64, 80, 96, 112, 128, 144, 160, 174, 184},
    {95, 112, 128, 144, 160, 176, 189, 199, 206},
    {128, 144, 160, 176, 192, 205, 213, 219, 224},
    {159, 176, 192, 208, 220, 227, 232, 235, 238},
    {192, 208, 224, 235, 240, 243, 245, 247, 248},
    {223, 240, 248, 251, 252, 253, 253, 254, 254},
    {256, 256, 256, 256, 256, 256, 256, 256, 256},
};

inline int64_t magnitude(int64_t v)
{
    return v < 0 ? -v : v;
}

// The edge pixels of an edge in an analytic row: from its x at the top of
// the row to its x at the bottom (a shallow edge stops at its own end).
void edgePixels(ZFRasterEdge const* e, int32_t* first, int32_t* last)
{
    if (e->dxdy == 0) {
        // A vertical edge keeps the x it starts at, which fits 32 bits.
        *first = *last = static_cast<int32_t>(e->x >> 16);
        return;
    }
    int64_t top = e->x;
    int64_t bottom = top + e->dxdy;
    int64_t p = top >> 16;
    int64_t q;
    if (magnitude(e->dxdy) < 0x10000)
        q = bottom >> 16;
    else if (e->dxdy >= 0)
        q = (bottom < e->x1 ? bottom : int64_t(e->x1)) >> 16;
    else
        q = (bottom > e->x1 ? bottom : int64_t(e->x1)) >> 16;
    int64_t a = p < q ? p : q;
    int64_t b = p < q ? q : p;
    // Far outside the target either way; held inside 32 bits.
    *first = static_cast<int32_t>(a < INT_MIN / 2 ? INT_MIN / 2 : (a > INT_MAX / 2 ? INT_MAX / 2 : a));
    *last = static_cast<int32_t>(b < INT_MIN / 2 ? INT_MIN / 2 : (b > INT_MAX / 2 ? INT_MAX / 2 : b));
}

// Writes the coverage of every edge pixel of the edge inside left ... right
// - 1: the area of the pixel on the +x side of the edge, 0 to 256. A
// vertical edge counts as going right.
void edgeCoverage(ZFRasterEdge const* e, int32_t* coverage, int left, int right)
{
    int64_t top = e->x;
    int64_t bottom = top + e->dxdy;
    int64_t p = top >> 16;
    int fraction = static_cast<int>(top & 0xFFFF);
    auto set = [&](int64_t px, int v) {
        if (px >= left && px < right)
            coverage[px] = v;
    };
    if (magnitude(e->dxdy) < 0x10000) {
        int s = static_cast<int>((magnitude(e->dxdy) * 8) >> 16);
        int fractionBottom = static_cast<int>(bottom & 0xFFFF);
        if (e->dxdy >= 0) {
            set(p, 256 - kTableB[fraction >> 13][s]);
            if ((bottom >> 16) > p)
                set(p + 1, kTableB[(0x10000 - fractionBottom) >> 13][s]);
        } else {
            set(p, kTableB[(0x10000 - fraction) >> 13][s]);
            if ((bottom >> 16) < p)
                set(p - 1, 256 - kTableB[fractionBottom >> 13][s]);
        }
        return;
    }
    int64_t step = magnitude(e->dydx);
    int s = static_cast<int>((step * 8) >> 16);
    if (e->dxdy >= 0) {
        int64_t end = (bottom < e->x1 ? bottom : int64_t(e->x1)) >> 16;
        set(p, 256 - kTableA[fraction >> 13][s]);
        // The y fraction where the edge enters the pixel on the right, then
        // one step more per pixel; pixels left of the clip are stepped over.
        int64_t y = ((0x10000 - fraction) * step) >> 16;
        int64_t px = p + 1;
        if (px < left) {
            y += (left - px) * step;
            px = left;
        }
        for (int64_t stop = end < right - 1 ? end : right - 1; px <= stop; ++px, y += step) {
            int f = y >> 13 > 8 ? 8 : static_cast<int>(y >> 13);
            coverage[px] = kTableB[f][s];
        }
    } else {
        int64_t end = (bottom > e->x1 ? bottom : int64_t(e->x1)) >> 16;
        set(p, kTableA[(0x10000 - fraction) >> 13][s]);
        int64_t y = (int64_t(fraction) * step) >> 16;
        int64_t px = p - 1;
        if (px > right - 1) {
            y += (px - (right - 1)) * step;
            px = right - 1;
        }
        for (int64_t stop = end > left ? end : left; px >= stop; --px, y += step) {
            int f = y >> 13 > 8 ? 8 : static_cast<int>(y >> 13);
            coverage[px] = 256 - kTableB[f][s];
        }
    }
}

// The coverage edgeCoverage gives the one edge pixel of a vertical edge.
inline int verticalCoverage(ZFRasterEdge const* e)
{
    return 256 - kTableB[(e->x & 0xFFFF) >> 13][0];
}

// The area right of a vertical edge in its pixel at its exact place,
// rounded (end points keep 1/256 pixel: exact).
inline int exactVerticalCoverage(ZFRasterEdge const* e)
{
    return 256 - static_cast<int>(((e->x & 0xFFFF) + 0x80) >> 8);
}

// Whether the edges of the list (sorted by start) lie within a quarter
// pixel from top to bottom: a part thinner than a sub-row. Stops at the
// first edge that reaches past.
bool thinPart(ZFRasterEdge const* e)
{
    if (!e)
        return false;
    int64_t const first = e->y0;
    for (; e; e = e->next) {
        if (int64_t(e->y1) - first >= 0x4000)
            return false;
    }
    return true;
}

// Pixels from to to of the row in the colour.
inline void storeColor(uint8_t* row, int from, int to, ZFColor const& color)
{
    zfStorePixels(row, from, to - from + 1, color.bytes);
}


} // namespace

inline void ZFSWDraw::repeatRow(int row, ZFRowPlan const& plan, int layer)
{
    reserveEdgeSteps(plan.count);
    uint8_t* target = pixels + size_t(row) * size_t(stride);
    for (int i = 0; i < plan.count; ++i) {
        ZFPlannedCrossing const& p = plan.crossings[i];
        if (p.stepped)
            addEdgeStep(target, p.x, p.lc, p.rc, p.cover, p.exact, p.at, layer);
        if (p.runFrom <= p.runTo) {
            storeColor(target, p.runFrom, p.runTo, *p.runColor);
            rebaseEdgePixels(target, p.runFrom, p.runTo);
        }
    }
}

bool ZFSWDraw::repeatKeptRow(uint8_t* target, int32_t const* open, int openCount)
{
    // Every layer repeats the plan the row before followed: the same runs
    // and the same steps in the same edge pixels. Where every edge pixel
    // also lies on the same colour as it did there, it comes out as it did.
    int const kept = keptPixels;
    for (int i = 0; i < kept; ++i) {
        int x = edgePixelList[i];
        if (memcmp(target + 4 * size_t(x), edgeSums[x].before, 3) != 0)
            return false;
    }
    for (int o = 0; o < openCount; ++o) {
        ZFScanLayer const& layer = scanLayerStates[open[o]];
        if (layer.count == 0)
            continue;
        for (int i = 0; i < layer.plan.count; ++i) {
            ZFPlannedCrossing const& p = layer.plan.crossings[i];
            if (p.runFrom <= p.runTo)
                storeColor(target, p.runFrom, p.runTo, *p.runColor);
        }
    }
    uint8_t const* before = target - stride;
    for (int i = 0; i < kept; ++i) {
        int x = edgePixelList[i];
        memcpy(target + 4 * size_t(x), before + 4 * size_t(x), 3);
    }
    return true;
}

bool ZFSWDraw::reserveNext(int n)
{
    return zfReserveRecords(nextEdges, nextCapacity, n, 64);
}

bool ZFSWDraw::reserveStarted(int n)
{
    return zfReserveRecords(startedEdges, startedCapacity, n, 64);
}

bool ZFSWDraw::reserveSub(int n)
{
    return zfReserveRecords(subCrossings, subCapacity, n, 64);
}

bool ZFSWDraw::reserveScanLayers(int n)
{
    return int64_t(n) * 3 <= INT_MAX && zfReserveRecords(scanLayerStates, scanLayerCapacity, n, 16)
           && zfReserveRecords(layerOrder, layerOrderCapacity, 3 * n, 48);
}

bool ZFSWDraw::scanFill(ZFCXForm const* cxform, ZFRasterEdge* edges)
{
    return scanLayers(cxform, &edges, 1);
}

bool ZFSWDraw::gatherLayer(int k, int64_t row, int32_t at)
{
    ZFScanLayer& layer = scanLayerStates[k];
    int64_t const top = row << 16;
    bool complex = false;
    if (!reserveNext(at + layer.count))
        return false;
    // The crossings of the row before whose edges go on, in the order they
    // had: they changed places only where their edges crossed.
    ZFCrossing* out = nextEdges + at;
    int n = 0;
    for (int i = 0; i < layer.count; ++i) {
        ZFCrossing const& c = activeEdges[layer.first + i];
        ZFRasterEdge const* e = c.edge;
        if (e->y1 <= top)
            continue;
        out[n] = c;
        out[n].x = e->x;
        ++n;
        if ((e->y1 >> 16) == row)
            complex = true;
    }
    sortCrossings<ZFCrossing, RowCrossing>(out, n);
    // The edges that start in the row (or above the first row examined,
    // moved to it), sorted apart and merged in: of equal x, those that went
    // on come first.
    int m = 0;
    while (layer.pending && (layer.pending->y0 >> 16) <= row) {
        ZFRasterEdge* e = layer.pending;
        layer.pending = e->next;
        if (e->y1 <= top)
            continue;
        if (m >= startedCapacity && !reserveStarted(m + 1))
            return false;
        startedEdges[m].edge = e;
        startedEdges[m].x = e->x;
        ++m;
        if ((e->y0 >> 16) == row || (e->y1 >> 16) == row)
            complex = true;
    }
    if (m > 0) {
        sortCrossings<ZFCrossing, RowCrossing>(startedEdges, m);
        if (!reserveNext(at + n + m))
            return false;
        out = nextEdges + at;
        int i = n - 1;
        int j = m - 1;
        for (int w = n + m - 1; j >= 0; --w) {
            if (i >= 0 && out[i].x > startedEdges[j].x)
                out[w] = out[i--];
            else
                out[w] = startedEdges[j--];
        }
    }
    layer.first = at;
    layer.count = n + m;
    layer.complex = complex ? 1 : 0;
    return true;
}

bool ZFSWDraw::scanLayers(ZFCXForm const* cxform, ZFRasterEdge** heads, int layerCount)
{
    if (!pixels && !hitPass)
        return true;
    // A scan that failed inside a sampled row (a working array that could
    // not grow) left that row's ranges in the pixel list; the next row
    // would take them for edge pixels of its own, blend their stale sums
    // into the target and add its pixels after them, past the list's end.
    // Every scan starts with no row pending, whichever way the last one
    // ended.
    edgePixelCount = 0;
    stepCount = 0;
    if (!hitPass && !reserveEdgeSums())
        return false;
    if (layerCount <= 0)
        return true;
    if (!reserveScanLayers(layerCount))
        return false;
    stepsWanted = keepSteps = layerCount > 1 ? 1 : 0;
    keptRow = -1;
    // The repair of sides that disagree is for movies read from outside:
    // a chart scene's shapes carry settled sides.
    ZFFillRule rule = drawingText || postScriptPaths ? kZFWinding
                      : settledSides                    ? kZFSettledSides
                                                        : kZFRepairedSides;
    int firstRow = clipTop;
    int endRow = clipBottom;
    if (hitPass) {
        // Only the hit row is examined; the scan stops after it.
        if (hitY < clipTop || hitY >= clipBottom)
            return true;
        firstRow = hitY;
        endRow = hitY + 1;
    }

    // The rows above the first examined are only advanced: every edge that
    // starts there moves to that row at once, as row after row would move
    // it. Edges that end above it leave the list.
    int64_t const firstTop = int64_t(firstRow) << 16;
    for (int k = 0; k < layerCount; ++k) {
        ZFRasterEdge** link = &heads[k];
        while (*link && ((*link)->y0 >> 16) < firstRow) {
            ZFRasterEdge* e = *link;
            if (e->y1 <= firstTop) {
                *link = e->next;
                continue;
            }
            e->x += -((e->y & 0xFFFF) * e->dxdy >> 16) + (firstRow - (e->y >> 16)) * e->dxdy;
            e->y = firstTop;
            link = &e->next;
        }
    }

    // The layers still to start, by their first row (then their order), and
    // those started and not done, in their order: a row visits the latter
    // alone, so a shape of many small parts costs what its parts cover.
    ZFScanLayer* const layers = scanLayerStates;
    int32_t* waiting = layerOrder;
    int32_t* open = layerOrder + layerCount;
    int32_t* opening = open + layerCount;
    int waitingCount = 0;
    for (int k = 0; k < layerCount; ++k) {
        ZFScanLayer& layer = layers[k];
        layer.pending = heads[k];
        layer.first = layer.count = 0;
        layer.steadyEnd = 0;
        layer.still = layer.moved = layer.complex = 0;
        layer.plan.count = 0;
        layer.plan.whole = false;
        layer.thin = thinPart(heads[k]) ? 1 : 0;
        if (heads[k])
            waiting[waitingCount++] = k;
    }
    auto startRow = [layers](int k) { return int64_t(layers[k].pending->y0 >> 16); };
    std::sort(waiting, waiting + waitingCount, [&startRow](int32_t a, int32_t b) {
        int64_t ra = startRow(a);
        int64_t rb = startRow(b);
        return ra < rb || (ra == rb && a < b);
    });

    // Row by row: the crossings of every open layer gathered, each layer's
    // from those of the row before. Then each layer in turn, under its own
    // fill rule, its runs painted in layer order over the layers before:
    // in a row where an edge of some layer starts or ends, every layer into
    // the row's one set of samples, which is reduced at the end; in the
    // other rows analytically, the edge pixels blended from the steps of
    // every layer and written once the row is done. A layer of a few
    // vertical edges keeps what an analytic row made of them (still) for the
    // rows up to steadyEnd, before which no edge of it starts or ends: its
    // edges do not move, so those rows would gather, sort and rule the same
    // crossings again. With opaque solid fills only, the row's steps are
    // kept as well (its plan) and repeated. The edges of a still layer are
    // not advanced meanwhile; the row where it moves again sets their y.
    int64_t row = firstRow;
    int nextWaiting = 0;
    int openCount = 0;
    for (;;) {
        // Nothing open: on to the row where the next layer starts.
        if (openCount == 0) {
            if (nextWaiting == waitingCount)
                break;
            int64_t start = startRow(waiting[nextWaiting]);
            if (start > row)
                row = start;
        }
        if (row >= endRow)
            break;
        // A row is a step of the chart's budget: a picture whose rows cost
        // more than the budget stops within it, as one whose memory does.
        if (!zbBudgetStep())
            return false;
        if (nextWaiting < waitingCount && startRow(waiting[nextWaiting]) <= row) {
            // The layers that start here join the open ones in their order.
            int from = nextWaiting;
            while (nextWaiting < waitingCount && startRow(waiting[nextWaiting]) <= row)
                ++nextWaiting;
            std::sort(waiting + from, waiting + nextWaiting);
            int i = 0;
            int j = from;
            int n = 0;
            while (i < openCount || j < nextWaiting) {
                if (j == nextWaiting || (i < openCount && open[i] < waiting[j]))
                    opening[n++] = open[i++];
                else
                    opening[n++] = waiting[j++];
            }
            std::swap(open, opening);
            openCount = n;
        }
        int64_t const top = row << 16;
        uint8_t* target = pixels ? pixels + size_t(row) * size_t(stride) : nullptr;

        // A row in which every open layer stands still crosses them all and
        // changes none of them.
        bool gather = false;
        for (int o = 0; o < openCount && !gather; ++o) {
            ZFScanLayer const& layer = layers[open[o]];
            gather = !layer.still || row >= layer.steadyEnd;
        }
        bool sampled = false;
        bool crossed = !gather;
        if (gather) {
            int32_t at = 0;
            for (int o = 0; o < openCount; ++o) {
                int k = open[o];
                ZFScanLayer& layer = layers[k];
                layer.moved = 0;
                layer.complex = 0;
                if (layer.still && row < layer.steadyEnd) {
                    if (!reserveNext(at + layer.count))
                        return false;
                    memcpy(static_cast<void*>(nextEdges + at), activeEdges + layer.first,
                           sizeof(ZFCrossing) * size_t(layer.count));
                    layer.first = at;
                    at += layer.count;
                    crossed = true;
                    continue;
                }
                if (layer.still) {
                    for (int i = 0; i < layer.count; ++i)
                        activeEdges[layer.first + i].edge->y = top;
                    layer.still = 0;
                }
                if (!gatherLayer(k, row, at))
                    return false;
                at += layer.count;
                layer.moved = 1;
                crossed = crossed || layer.count > 0;
                sampled = sampled || layer.complex;
            }
            std::swap(activeEdges, nextEdges);
            std::swap(activeCapacity, nextCapacity);
        }
        if (sampled && !hitPass) {
            // The samples start from the target as no layer of the row has
            // painted it: the still layers are sampled with the others.
            for (int o = 0; o < openCount; ++o) {
                ZFScanLayer& layer = layers[open[o]];
                if (!layer.still)
                    continue;
                for (int i = 0; i < layer.count; ++i)
                    activeEdges[layer.first + i].edge->y = top;
                layer.still = 0;
                layer.moved = 1;
            }
        }

        if (hitPass) {
            for (int o = 0; o < openCount; ++o) {
                ZFScanLayer& layer = layers[open[o]];
                ZFCrossing* c = activeEdges + layer.first;
                int n = layer.count;
                if (n == 0)
                    continue;
                if (layer.complex) {
                    bool hit = false;
                    if (!sampleLayer(static_cast<int>(row), c, n, rule, cxform, &hit))
                        return false;
                    if (hit)
                        return true;
                    continue;
                }
                applyFillRule<ZFCrossing, RowCrossing>(c, n, rule);
                double hx = hitXf;
                for (int i = 0; i < n; ++i) {
                    if (!c[i].boundary || !c[i].right)
                        continue;
                    int j = nextBoundary(c, n, i);
                    if (j < n && double(c[i].edge->x >> 16) <= hx && hx < double(c[j].edge->x >> 16)) {
                        setButtonUnderPoint(hitButton);
                        return true;
                    }
                }
            }
        } else if (sampled) {
            // The pixels that thin parts reach are cut into bands; the
            // samples of the row start from the target as the bands do.
            bool thin = false;
            for (int o = 0; o < openCount && !thin; ++o)
                thin = layers[open[o]].thin && layers[open[o]].count > 0;
            int bandLo = 0;
            int bandHi = -1;
            if (thin && !sampleBands(static_cast<int>(row), open, openCount, rule, cxform, &bandLo, &bandHi))
                return false;
            for (int o = 0; o < openCount; ++o) {
                ZFScanLayer const& layer = layers[open[o]];
                bool hit = false;
                if (layer.count > 0
                    && !sampleLayer(static_cast<int>(row), activeEdges + layer.first, layer.count, rule, cxform,
                                    &hit))
                    return false;
            }
            reduceSamples(target);
            for (int x = bandLo; x <= bandHi; ++x)
                memcpy(target + 4 * size_t(x), coverage + x, 3);
            keptRow = -1;
        } else if (!gather && keptRow == row - 1 && repeatKeptRow(target, open, openCount)) {
            keptRow = row;
        } else {
            for (int o = 0; o < openCount; ++o) {
                int k = open[o];
                ZFScanLayer& layer = layers[k];
                ZFCrossing* c = activeEdges + layer.first;
                int n = layer.count;
                if (n == 0)
                    continue;
                if (layer.still) {
                    if (layer.plan.whole)
                        repeatRow(static_cast<int>(row), layer.plan, k);
                    else
                        paintAnalyticRow(static_cast<int>(row), n, c, cxform, k, nullptr);
                    continue;
                }
                // An exchange of fills changed the edges: the next row rules
                // them afresh.
                bool exchanged = applyFillRule<ZFCrossing, RowCrossing>(c, n, rule);
                int64_t until = exchanged || n > kZFHeldCrossings ? row : stillUntil(c, n, layer.pending);
                bool hold = until > row + 1;
                paintAnalyticRow(static_cast<int>(row), n, c, cxform, k, hold ? &layer.plan : nullptr);
                if (hold) {
                    layer.still = 1;
                    layer.steadyEnd = until;
                }
            }
            finishEdgePixels(target);
            // A row whose every layer repeats a whole plan from here on
            // keeps its edge pixels for the next.
            keptRow = row;
            for (int o = 0; o < openCount && keptRow >= 0; ++o) {
                ZFScanLayer const& layer = layers[open[o]];
                if (layer.count > 0 && !(layer.still && layer.plan.whole))
                    keptRow = -1;
            }
        }
        if (!gather) {
            ++row;
            continue;
        }

        // Every edge gathered moves to the top of the next row.
        for (int o = 0; o < openCount; ++o) {
            ZFScanLayer const& layer = layers[open[o]];
            if (!layer.moved)
                continue;
            for (int i = 0; i < layer.count; ++i) {
                ZFRasterEdge* e = activeEdges[layer.first + i].edge;
                int64_t fraction = e->y & 0xFFFF;
                if (fraction)
                    e->x -= (fraction * e->dxdy) >> 16;
                e->x += e->dxdy;
                e->y = top + 0x10000;
            }
        }
        // A layer whose edges have all ended is done. A row that no edge
        // crossed goes on to the next row where one starts.
        int kept = 0;
        int64_t soonest = INT64_MAX;
        for (int o = 0; o < openCount; ++o) {
            int k = open[o];
            ZFScanLayer const& layer = layers[k];
            if (layer.count == 0 && !layer.pending)
                continue;
            open[kept++] = k;
            if (layer.pending && (layer.pending->y0 >> 16) < soonest)
                soonest = layer.pending->y0 >> 16;
        }
        openCount = kept;
        if (nextWaiting < waitingCount && startRow(waiting[nextWaiting]) < soonest)
            soonest = startRow(waiting[nextWaiting]);
        row = !crossed && soonest != INT64_MAX && soonest > row ? soonest : row + 1;
    }
    return true;
}

int64_t ZFSWDraw::stillUntil(ZFCrossing const* c, int n, ZFRasterEdge const* following) const
{
    // Up to that row the crossings stand as the rule left them: the rows
    // would sort the same x in the same order and rule the same fills the
    // same way.
    int64_t end = following ? following->y0 >> 16 : INT64_MAX;
    for (int i = 0; i < n; ++i) {
        ZFRasterEdge const* e = c[i].edge;
        if (e->dxdy != 0)
            return INT64_MIN;
        end = (e->y1 >> 16) < end ? e->y1 >> 16 : end;
    }
    return end;
}

void ZFSWDraw::paintAnalyticRow(int row, int n, ZFCrossing* c, ZFCXForm const* cxform, int layer, ZFRowPlan* plan)
{
    int const left = clipLeft;
    int const right = clipRight - 1;
    // Each crossing adds at most a step per edge pixel inside the clip.
    int64_t steps = 0;
    for (int i = 0; i < n; ++i) {
        edgePixels(c[i].edge, &c[i].first, &c[i].last);
        int64_t a = c[i].first > left ? c[i].first : left;
        int64_t b = c[i].last < right ? c[i].last : right;
        steps += a <= b ? b - a + 1 : 0;
    }
    reserveEdgeSteps(steps);
    uint8_t* target = pixels + size_t(row) * size_t(stride);
    ZFFillStyle* L = nullptr;
    // An opaque solid fill's colour is read where it is kept; other fills
    // are painted into the scratch rows, which take turns: the one painted
    // for this crossing's right is the next one's left.
    uint8_t const* lSolid = nullptr;
    uint8_t* scratch[2] = {scratchA, scratchB};
    int current = 0;
    // A plan is whole while every step reads painters' colours and every
    // edge pixel is a vertical edge's one.
    if (plan) {
        plan->count = 0;
        plan->whole = true;
    }
    int i = c[0].boundary ? 0 : nextBoundary(c, n, 0);
    while (i < n) {
        int j = nextBoundary(c, n, i);
        ZFCrossing const& here = c[i];
        ZFFillStyle* R = here.right;
        uint8_t* rs = scratch[current];
        uint8_t* ls = scratch[1 - current];
        ZFSpanPainter const* painter = R ? R->painter : nullptr;
        uint8_t const* rSolid = R && painter && painter->opaqueSolid ? painter->color.bytes : nullptr;
        ZFPlannedCrossing* planned = plan ? &plan->crossings[plan->count++] : nullptr;
        if (planned) {
            planned->stepped = false;
            planned->runFrom = 1;
            planned->runTo = 0;
            if (R && !rSolid)
                plan->whole = false;
        }
        // A fill other than an opaque solid one is painted over this
        // crossing's edge pixels and the next one's, and the run between
        // them, into the scratch row. The run covers both crossings' pixels
        // whatever their order: edges that cross within the row can put the
        // next crossing's pixels left of this one's.
        if (R && painter && !rSolid) {
            int a = here.first;
            int b = here.last;
            if (j < n) {
                a = c[j].first < a ? c[j].first : a;
                b = c[j].last > b ? c[j].last : b;
            }
            int from = a > left ? a : left;
            int to = b < right ? b : right;
            if (from <= to)
                painter->paint(target, rs, row, from, to - from + 1, R, cxform);
        }
        // The edge pixels: the step from the left colour to the right one
        // over the area right of the edge goes into the pixel's blend; a
        // side without fill counts with the pixel as it lies. The target
        // pixel is written once every crossing of the row has added its
        // step, so two fills that meet in a pixel share it between them.
        int from = here.first > left ? here.first : left;
        int to = here.last < right ? here.last : right;
        auto addStep = [&](int x, int cover, int exact, int32_t at) {
            uint8_t const* lc = lSolid ? lSolid : (L ? ls + 4 * size_t(x) : nullptr);
            uint8_t const* rc = rSolid ? rSolid : (R ? rs + 4 * size_t(x) : nullptr);
            addEdgeStep(target, x, lc, rc, cover, exact, at, layer);
        };
        if (from <= to && here.edge->dxdy == 0) {
            int cover = verticalCoverage(here.edge);
            int exact = exactVerticalCoverage(here.edge);
            int32_t at = static_cast<int32_t>(here.edge->x & 0xFFFF);
            addStep(from, cover, exact, at);
            if (planned) {
                planned->stepped = true;
                planned->x = from;
                planned->cover = cover;
                planned->exact = exact;
                planned->at = at;
                planned->lc = lSolid;
                planned->rc = rSolid;
            }
        } else if (from <= to) {
            if (plan)
                plan->whole = false;
            edgeCoverage(here.edge, coverage, clipLeft, clipRight);
            for (int x = from; x <= to; ++x)
                addStep(x, coverage[x], coverage[x], -1);
        }
        // The pixels between this crossing and the next.
        if (R && painter && j < n) {
            int a = here.last + 1 > left ? here.last + 1 : left;
            int b = c[j].first - 1 < right ? c[j].first - 1 : right;
            if (a <= b) {
                if (painter->opaqueSolid)
                    storeColor(target, a, b, painter->color);
                else
                    memcpy(target + 4 * size_t(a), rs + 4 * size_t(a), 4 * size_t(b - a + 1));
                rebaseEdgePixels(target, a, b);
                if (planned) {
                    planned->runFrom = a;
                    planned->runTo = b;
                    planned->runColor = &painter->color;
                }
            }
        }
        L = R;
        lSolid = rSolid;
        current = 1 - current;
        i = j;
    }
}
