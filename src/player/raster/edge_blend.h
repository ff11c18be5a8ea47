// The edge-pixel blends of the software drawer's analytic rows: every
// crossing of a row adds its step to the blend of each of its edge pixels,
// the layers of one scan (the fill parts of one shape) in turn, and the
// target pixel is written once the row is done. Where two fills of one
// shape meet inside a pixel, the pixel is theirs alone.
//
// The scan converter (scan_fill.cpp) alone includes this file: the steps
// run once per edge pixel and crossing, and are defined here to be inlined
// there.
#ifndef KLV_PLAYER_RASTER_EDGE_BLEND_H
#define KLV_PLAYER_RASTER_EDGE_BLEND_H

#include "base/checked_size.h"
#include "player/raster/sw_draw.h"

#include <climits>
#include <cstring>

inline bool ZFSWDraw::reserveEdgeSums()
{
    if (widthPixels <= edgeSumCapacity)
        return true;
    // The records and the pixel list in one block; the records start
    // unused, and every row leaves them so. The list takes one entry more:
    // the ranges of a sampled row, apart, take up to width + 1.
    size_t bytes;
    if (!zbBlockSize(widthPixels, sizeof(ZFEdgeSum) + sizeof(int32_t), sizeof(int32_t), &bytes))
        return false;
    void* block = zbx_malloc_hook(bytes);
    if (!block)
        return false;
    memset(block, 0, bytes);
    zbx_free_hook(edgeSums);
    edgeSums = static_cast<ZFEdgeSum*>(block);
    edgePixelList = reinterpret_cast<int32_t*>(edgeSums + widthPixels);
    edgeSumCapacity = widthPixels;
    edgePixelCount = 0;
    return true;
}

inline void ZFSWDraw::reserveEdgeSteps(int64_t n)
{
    // A row of very many long shallow edges would keep a record for each
    // of their pixels: past a few per pixel of the row its pixels keep
    // their sums alone.
    int64_t need = int64_t(stepCount) + n;
    if (!keepSteps || need <= stepCapacity)
        return;
    if (need > 8 * int64_t(widthPixels) + 1024 || !zfReserveRecords(edgeSteps, stepCapacity, int(need), 256))
        keepSteps = 0;
}

inline void ZFSWDraw::addEdgeStep(uint8_t const* target, int x, uint8_t const* lc, uint8_t const* rc, int cover,
                                  int exact, int32_t at, int layer)
{
    ZFEdgeSum& s = edgeSums[x];
    int32_t index = -1;
    ZFEdgeStep* step = nullptr;
    if (keepSteps) {
        index = stepCount++;
        step = &edgeSteps[index];
        step->next = -1;
        step->layer = layer;
        step->cover = cover;
        step->exact = exact;
        step->sides = static_cast<uint8_t>((lc ? 1 : 0) | (rc ? 2 : 0));
    }
    if (!s.used) {
        // The pixel is still as the layers found it: edge pixels are
        // written only at the end of the row. Left of the crossing the
        // pixel is its left colour, right of it its right one.
        uint8_t const* d = target + 4 * size_t(x);
        uint8_t const* l = lc ? lc : d;
        uint8_t const* r = rc ? rc : d;
        s.used = 1;
        s.layered = 0;
        s.crowded = 0;
        s.at = at;
        s.layer = layer;
        s.firstStep = s.lastStep = index;
        for (int k = 0; k < 3; ++k) {
            s.under[k] = s.before[k] = d[k];
            s.sum[k] = l[k] * 256 + (r[k] - l[k]) * cover;
            s.exactSum[k] = l[k] * 256 + (r[k] - l[k]) * exact;
        }
        if (step) {
            memcpy(step->left, l, 4);
            memcpy(step->right, r, 4);
        }
        if (edgePixelCount == 0 || x < edgePixelMin)
            edgePixelMin = x;
        if (edgePixelCount == 0 || x > edgePixelMax)
            edgePixelMax = x;
        edgePixelList[edgePixelCount++] = x;
        return;
    }
    uint8_t const* l = lc ? lc : s.under;
    uint8_t const* r = rc ? rc : s.under;
    if (s.layer != layer) {
        // A later layer's first crossing here: the part of the pixel left
        // of it is that layer's left fill, in the place of what was under.
        if (s.firstStep >= 0)
            s.layered = 1;
        s.layer = layer;
        for (int k = 0; k < 3; ++k) {
            s.sum[k] += (l[k] - s.under[k]) * 256;
            s.exactSum[k] += (l[k] - s.under[k]) * 256;
        }
    }
    for (int k = 0; k < 3; ++k) {
        s.sum[k] += (r[k] - l[k]) * cover;
        s.exactSum[k] += (r[k] - l[k]) * exact;
    }
    if (at >= 0) {
        // A part (or a gap) narrower than an eighth between this crossing
        // and the one before it.
        int32_t apart = at > s.at ? at - s.at : s.at - at;
        s.crowded = s.crowded | (s.at >= 0 && apart != 0 && apart < 0x2000);
        s.at = at;
    }
    if (!step)
        return;
    memcpy(step->left, l, 4);
    memcpy(step->right, r, 4);
    if (s.firstStep < 0)
        s.firstStep = index;
    else
        edgeSteps[s.lastStep].next = index;
    s.lastStep = index;
}

inline void ZFSWDraw::rebaseEdgePixels(uint8_t const* target, int from, int to)
{
    if (edgePixelCount == 0 || to < edgePixelMin || from > edgePixelMax)
        return;
    int a = from > edgePixelMin ? from : edgePixelMin;
    int b = to < edgePixelMax ? to : edgePixelMax;
    auto rebase = [this, target](int x) {
        ZFEdgeSum& s = edgeSums[x];
        uint8_t const* d = target + 4 * size_t(x);
        s.layer = -1;
        s.layered = 0;
        s.crowded = 0;
        s.at = -1;
        s.firstStep = s.lastStep = -1;
        for (int k = 0; k < 3; ++k) {
            s.under[k] = d[k];
            s.sum[k] = s.exactSum[k] = d[k] * 256;
        }
    };
    // The used records are those of the pixel list: the shorter of the list
    // and the run is walked.
    if (edgePixelCount <= b - a) {
        for (int i = 0; i < edgePixelCount; ++i) {
            int x = edgePixelList[i];
            if (x >= a && x <= b)
                rebase(x);
        }
        return;
    }
    for (int x = a; x <= b; ++x) {
        if (edgeSums[x].used)
            rebase(x);
    }
}

namespace zfedgeblend {

// The most pieces a pixel painted from its steps is cut into.
constexpr int kMostPieces = 32;

// A pixel cut into pieces along x: piece i runs from at[i] to at[i + 1]
// (the last to 256) in 256ths of the pixel.
struct Pieces {
    int32_t at[kMostPieces];
    uint8_t colour[kMostPieces][3];
    int count;

    // Paints c over a to b (0 <= a < b <= 256); false when the pieces would
    // be too many.
    bool paint(int32_t a, int32_t b, uint8_t const* c)
    {
        // The pieces that a to b covers whole go; the one it starts in is
        // cut at a, the one it ends in starts again at b.
        int first = 0;
        while (first + 1 < count && at[first + 1] <= a)
            ++first;
        int last = first;
        while (last + 1 < count && at[last + 1] < b)
            ++last;
        int32_t lastEnd = last + 1 < count ? at[last + 1] : 256;
        uint8_t tail[3];
        memcpy(tail, colour[last], 3);
        // first keeps its start below a; then the new piece; then the tail
        // from b when the last piece reaches past it.
        int keep = at[first] < a ? first + 1 : first;
        int added = 1 + (lastEnd > b ? 1 : 0);
        int rest = count - (last + 1);
        if (keep + added + rest > kMostPieces)
            return false;
        memmove(at + keep + added, at + last + 1, sizeof(int32_t) * size_t(rest));
        memmove(colour + keep + added, colour + last + 1, 3 * size_t(rest));
        at[keep] = a;
        memcpy(colour[keep], c, 3);
        if (lastEnd > b) {
            at[keep + 1] = b;
            memcpy(colour[keep + 1], tail, 3);
        }
        count = keep + added + rest;
        return true;
    }
};

// The area right of a step: its exact one in a crowded pixel.
inline int32_t stepCover(ZFEdgeStep const& step, bool exact)
{
    return exact ? step.exact : step.cover;
}

// Whether the fills of the layers whose steps start at first (the steps
// of one layer after one another) only meet in the pixel: each layer's
// steps in the order of their lines, its fills clear of the span that the
// fills of the layers before reach. Then the pixel's sums are its colour.
// exact: the steps' exact areas are read (a crowded pixel).
inline bool layersMeet(ZFEdgeStep const* steps, int32_t first, bool exact)
{
    int32_t low = 256; // the span the layers before fill
    int32_t high = 0;
    int32_t step = first;
    while (step >= 0) {
        int32_t layer = steps[step].layer;
        int32_t layerLow = 256;
        int32_t layerHigh = 0;
        int32_t line = 256 - stepCover(steps[step], exact);
        auto fill = [&](int32_t a, int32_t b) {
            if (a >= b)
                return true;
            layerLow = a < layerLow ? a : layerLow;
            layerHigh = b > layerHigh ? b : layerHigh;
            return b <= low || a >= high;
        };
        if ((steps[step].sides & 1) && !fill(0, line))
            return false;
        for (;;) {
            ZFEdgeStep const& e = steps[step];
            step = e.next;
            bool more = step >= 0 && steps[step].layer == layer;
            int32_t end = more ? 256 - stepCover(steps[step], exact) : 256;
            if (end < line)
                return false;
            if ((e.sides & 2) && !fill(line, end))
                return false;
            if (!more)
                break;
            line = end;
        }
        low = layerLow < low ? layerLow : low;
        high = layerHigh > high ? layerHigh : high;
    }
    return true;
}

// Paints into d (bytes 0 to 2) the pixel whose steps start at first over
// the colour under: each layer paints its fills over the pieces of the
// pixel, its crossings in the order of their lines (their exact areas with
// exact). False, d untouched, when the pixel is cut too finely.
inline bool paintSteps(ZFEdgeStep const* steps, int32_t first, uint8_t const* under, uint8_t* d, bool exact)
{
    Pieces pieces;
    pieces.at[0] = 0;
    memcpy(pieces.colour[0], under, 3);
    pieces.count = 1;
    int32_t step = first;
    while (step >= 0) {
        // The layer's steps, by the line each stands for.
        int32_t group[kMostPieces];
        int g = 0;
        int32_t layer = steps[step].layer;
        for (; step >= 0 && steps[step].layer == layer; step = steps[step].next) {
            if (g == kMostPieces)
                return false;
            int at = g++;
            int32_t line = 256 - stepCover(steps[step], exact);
            for (; at > 0 && 256 - stepCover(steps[group[at - 1]], exact) > line; --at)
                group[at] = group[at - 1];
            group[at] = step;
        }
        for (int j = 0; j < g; ++j) {
            ZFEdgeStep const& e = steps[group[j]];
            int32_t line = 256 - stepCover(e, exact);
            if (j == 0 && (e.sides & 1) && line > 0 && !pieces.paint(0, line, e.left))
                return false;
            int32_t end = j + 1 < g ? 256 - stepCover(steps[group[j + 1]], exact) : 256;
            if ((e.sides & 2) && end > line && !pieces.paint(line, end, e.right))
                return false;
        }
    }
    for (int k = 0; k < 3; ++k) {
        int32_t sum = 0;
        for (int j = 0; j < pieces.count; ++j) {
            int32_t to = j + 1 < pieces.count ? pieces.at[j + 1] : 256;
            sum += pieces.colour[j][k] * (to - pieces.at[j]);
        }
        d[k] = static_cast<uint8_t>(sum >> 8);
    }
    return true;
}

} // namespace zfedgeblend

inline void ZFSWDraw::finishEdgePixels(uint8_t* target)
{
    for (int i = 0; i < edgePixelCount; ++i) {
        int x = edgePixelList[i];
        ZFEdgeSum& s = edgeSums[x];
        uint8_t* d = target + 4 * size_t(x);
        s.used = 0;
        // Fills of two layers in one pixel may overlap there rather than
        // meet, and the sums would count both: such a pixel is painted
        // from its steps (a pixel cut too finely keeps its sums).
        bool const exact = s.crowded != 0;
        if (s.layered && keepSteps && !zfedgeblend::layersMeet(edgeSteps, s.firstStep, exact)
            && zfedgeblend::paintSteps(edgeSteps, s.firstStep, s.under, d, exact))
            continue;
        // Edges that cross inside the pixel, and fills of two layers that
        // overlap there, can take a sum past either end.
        int32_t const* sum = exact ? s.exactSum : s.sum;
        for (int k = 0; k < 3; ++k) {
            int32_t v = sum[k] < 0 ? 0 : sum[k] >> 8;
            d[k] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
    }
    keptPixels = edgePixelCount;
    edgePixelCount = 0;
    stepCount = 0;
    keepSteps = stepsWanted;
}

#endif
