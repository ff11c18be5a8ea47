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

#include <cstring>

inline bool ZFSWDraw::reserveEdgeSums()
{
    if (widthPixels <= edgeSumCapacity)
        return true;
    // The records and the pixel list in one block; the records start
    // unused, and every row leaves them so.
    size_t bytes;
    if (!zbBlockSize(widthPixels, sizeof(ZFEdgeSum) + sizeof(int32_t), 0, &bytes))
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

inline void ZFSWDraw::addEdgeStep(uint8_t const* target, int x, uint8_t const* lc, uint8_t const* rc, int cover,
                                  int layer)
{
    ZFEdgeSum& s = edgeSums[x];
    if (!s.used) {
        // The pixel is still as the layers found it: edge pixels are
        // written only at the end of the row. Left of the crossing the
        // pixel is its left colour, right of it its right one.
        uint8_t const* d = target + 4 * size_t(x);
        uint8_t const* l = lc ? lc : d;
        uint8_t const* r = rc ? rc : d;
        s.used = 1;
        s.layer = layer;
        for (int k = 0; k < 3; ++k) {
            s.under[k] = d[k];
            s.sum[k] = l[k] * 256 + (r[k] - l[k]) * cover;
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
        s.layer = layer;
        for (int k = 0; k < 3; ++k)
            s.sum[k] += (l[k] - s.under[k]) * 256;
    }
    for (int k = 0; k < 3; ++k)
        s.sum[k] += (r[k] - l[k]) * cover;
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
        for (int k = 0; k < 3; ++k) {
            s.under[k] = d[k];
            s.sum[k] = d[k] * 256;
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

inline void ZFSWDraw::finishEdgePixels(uint8_t* target)
{
    for (int i = 0; i < edgePixelCount; ++i) {
        int x = edgePixelList[i];
        ZFEdgeSum& s = edgeSums[x];
        uint8_t* d = target + 4 * size_t(x);
        // Edges that cross inside the pixel, and fills of two layers that
        // overlap there, can take a sum past either end.
        for (int k = 0; k < 3; ++k) {
            int32_t v = s.sum[k] < 0 ? 0 : s.sum[k] >> 8;
            d[k] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
        s.used = 0;
    }
    edgePixelCount = 0;
}

#endif
