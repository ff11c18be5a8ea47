// The sampled rows of the scan converter: a row in which an edge of any
// layer starts or ends is sampled 4 x 4, every layer painting into the
// same samples in its order under its own fill rule, and each sampled pixel
// is the mean of its samples once the last layer has painted.
//
// A part thinner than a sub-row would come out in four sub-rows as nothing
// or as a whole sub-row by where it happens to lie, and many of them in a
// row as a pattern of their phases. A row that such a part crosses is cut
// instead into bands where its edges start and end: each band is sampled
// across, the edges that cross its middle where they lie there, and each
// pixel is the mean of its bands weighed by their heights.
#include "player/raster/sw_draw.h"

#include "player/model/shape.h"
#include "player/raster/crossing_rule.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using zfcrossing::SubCrossing;
using zfcrossing::applyFillRule;
using zfcrossing::nextBoundary;
using zfcrossing::sortCrossings;

namespace {

// Every other byte of a word, each in a 16-bit lane.
uint64_t const kByteLanes = 0x00FF00FF00FF00FFull;
bool const kBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

// The sum of bytes b and b + 4 (b 0 to 3, in memory order) of words whose
// bytes were added up as even (word & kByteLanes) and odd ((word >> 8) &
// kByteLanes), each folded onto its low half (lanes + (lanes >> 32)):
// bytes b and b + 4 lie in lanes two apart.
inline int pairSum(uint64_t even, uint64_t odd, int b)
{
    int place = kBigEndian ? 7 - b : b;
    uint64_t lanes = place & 1 ? odd : even;
    return static_cast<int>((lanes >> (16 * ((place >> 1) & 1))) & 0xFFFF);
}

// The crossing of a sub-row (or band) with the edge at x, in quarter
// pixels (16.16).
inline void setSubCrossing(ZFSubCrossing& s, ZFRasterEdge const* e, int64_t x)
{
    s.x = x;
    s.subX = static_cast<int32_t>((x + 0x8000) >> 16);
    s.fill0 = e->fill0;
    s.fill1 = e->fill1;
}

} // namespace

bool ZFSWDraw::sampleLayer(int row, ZFCrossing* c, int n, ZFFillRule rule, ZFCXForm const* cxform, bool* hit)
{
    *hit = false;
    int64_t const top = int64_t(row) << 16;
    // The sub-rows each edge covers (rounded, halves up) and the sub-pixels
    // its crossings reach.
    int64_t minSub = INT64_MAX;
    int64_t maxSub = INT64_MIN;
    for (int i = 0; i < n; ++i) {
        ZFRasterEdge const* e = c[i].edge;
        int64_t k0 = ((e->y - top) * 4 + 0x8000) >> 16;
        int64_t end = e->y1 - top;
        int64_t k1 = end >= 0x10000 ? 4 : (end * 4 + 0x8000) >> 16;
        c[i].subFirst = static_cast<int32_t>(k0);
        c[i].subEnd = static_cast<int32_t>(k1);
        if (k0 >= k1)
            continue;
        int64_t x0 = e->x * 4;
        int64_t x1 = x0 + (k1 - 1 - k0) * e->dxdy;
        int64_t s0 = (x0 + 0x8000) >> 16;
        int64_t s1 = (x1 + 0x8000) >> 16;
        minSub = s0 < minSub ? s0 : minSub;
        minSub = s1 < minSub ? s1 : minSub;
        maxSub = s0 > maxSub ? s0 : maxSub;
        maxSub = s1 > maxSub ? s1 : maxSub;
    }
    if (minSub > maxSub)
        return true;
    int64_t lo = minSub >> 2;
    int64_t hi = maxSub >> 2;
    lo = lo < clipLeft ? clipLeft : lo;
    hi = hi > clipRight - 1 ? clipRight - 1 : hi;
    if (!hitPass && lo > hi)
        return true;

    uint8_t* target = pixels ? pixels + size_t(row) * size_t(stride) : nullptr;
    size_t const subStride = 4 * size_t(stride);
    if (!hitPass)
        startSamples(target, static_cast<int>(lo), static_cast<int>(hi));
    int64_t const subLo = 4 * lo;
    int64_t const subHi = 4 * (hi + 1);
    int subRows = hitPass ? 1 : 4;
    if (!reserveSub(n))
        return false;
    for (int k = 0; k < subRows; ++k) {
        // The sub-row's crossings from the row's, which are sorted at its
        // top: they stand out of order only where edges cross within it.
        int m = 0;
        for (int i = 0; i < n; ++i) {
            if (k < c[i].subFirst || k >= c[i].subEnd)
                continue;
            ZFRasterEdge const* e = c[i].edge;
            setSubCrossing(subCrossings[m++], e, e->x * 4 + (k - c[i].subFirst) * e->dxdy);
        }
        if (m == 0)
            continue;
        sortCrossings<ZFSubCrossing, SubCrossing>(subCrossings, m);
        applyFillRule<ZFSubCrossing, SubCrossing>(subCrossings, m, rule);
        if (!hitPass) {
            paintSubRow(superRows + k * subStride, target, row, m, subLo, subHi, cxform);
            continue;
        }
        for (int i = 0; i < m; ++i) {
            ZFSubCrossing const& sc = subCrossings[i];
            if (!sc.boundary || !sc.right)
                continue;
            int j = nextBoundary(subCrossings, m, i);
            if (j >= m)
                continue;
            // Floor of a / 4 and ceiling of b / 4.
            int64_t a = sc.subX;
            int64_t b = subCrossings[j].subX;
            double hx = hitXf;
            if (a < b && double(a >> 2) <= hx && hx < double((b + 3) >> 2)) {
                setButtonUnderPoint(hitButton);
                *hit = true;
                return true;
            }
        }
    }
    return true;
}

void ZFSWDraw::paintSubRow(uint8_t* sub, uint8_t const* target, int row, int m, int64_t subLo, int64_t subHi,
                           ZFCXForm const* cxform)
{
    for (int i = 0; i < m; ++i) {
        ZFSubCrossing const& sc = subCrossings[i];
        ZFFillStyle* R = sc.right;
        if (!sc.boundary || !R)
            continue;
        int j = nextBoundary(subCrossings, m, i);
        if (j >= m)
            continue;
        int64_t a = sc.subX;
        int64_t b = subCrossings[j].subX;
        a = a < subLo ? subLo : a;
        b = b > subHi ? subHi : b;
        ZFSpanPainter const* painter = R->painter;
        if (a >= b || !painter || painter->paint == paintNone)
            continue;
        if (painter->opaqueSolid) {
            // One colour throughout: stored as the analytic rows store
            // such runs, through the painter's own body, without a call
            // for each of the many short runs.
            zfStorePixels(sub, static_cast<int>(a), static_cast<int>(b - a), painter->color.bytes);
            continue;
        }
        if (painter->uniform) {
            // The same wherever it lies: the painter paints the
            // sub-row's samples a to b - 1 as a row of pixels, over
            // themselves.
            painter->paint(sub, sub, row, static_cast<int>(a), static_cast<int>(b - a), R, cxform);
            continue;
        }
        int pa = static_cast<int>(a >> 2);
        int pb = static_cast<int>((b - 1) >> 2);
        if (!painter->blends) {
            // The same whatever lies under it: painted once per pixel.
            painter->paint(target, scratchA, row, pa, pb - pa + 1, R, cxform);
            for (int64_t x = a; x < b; ++x)
                memcpy(sub + 4 * x, scratchA + 4 * (x >> 2), 4);
            continue;
        }
        // Over each sample: the samples of one column of the run's
        // pixels are painted together.
        for (int h = 0; h < 4; ++h) {
            int64_t first = a + ((h - a) & 3);
            if (first >= b)
                continue;
            for (int x = pa; x <= pb; ++x)
                memcpy(scratchB + 4 * size_t(x), sub + 16 * size_t(x) + 4 * h, 4);
            painter->paint(scratchB, scratchA, row, pa, pb - pa + 1, R, cxform);
            for (int64_t x = first; x < b; x += 4)
                memcpy(sub + 4 * x, scratchA + 4 * (x >> 2), 4);
        }
    }
}

void ZFSWDraw::startSamples(uint8_t const* target, int lo, int hi)
{
    // The sampled pixels of the row are kept as ranges, in order, apart
    // and not touching: those that lo to hi meets or touches become one,
    // and the pixels between them start.
    size_t const subStride = 4 * size_t(stride);
    auto start = [&](int from, int to) {
        for (int x = from; x <= to; ++x) {
            uint32_t word;
            memcpy(&word, target + 4 * size_t(x), 4);
            for (int k = 0; k < 4; ++k) {
                uint8_t* q = superRows + k * subStride + 16 * size_t(x);
                for (int h = 0; h < 4; ++h)
                    memcpy(q + 4 * h, &word, 4);
            }
        }
    };
    int32_t* ranges = edgePixelList;
    int count = edgePixelCount;
    // The first range that ends at lo - 1 or later.
    int first = 0;
    int last = count;
    while (first < last) {
        int middle = (first + last) / 2;
        if (ranges[2 * middle + 1] < lo - 1)
            first = middle + 1;
        else
            last = middle;
    }
    int end = first;
    int from = lo;
    int low = lo;
    int high = hi;
    for (; end < count && ranges[2 * end] <= hi + 1; ++end) {
        int a = ranges[2 * end];
        int b = ranges[2 * end + 1];
        if (from < a)
            start(from, a - 1 < hi ? a - 1 : hi);
        from = b + 1 > from ? b + 1 : from;
        low = a < low ? a : low;
        high = b > high ? b : high;
    }
    if (from <= hi)
        start(from, hi);
    // Ranges first to end - 1 become one.
    int merged = end - first;
    if (merged != 1)
        memmove(ranges + 2 * (first + 1), ranges + 2 * end, sizeof(int32_t) * 2 * size_t(count - end));
    ranges[2 * first] = low;
    ranges[2 * first + 1] = high;
    edgePixelCount = count - merged + 1;
}

void ZFSWDraw::reduceSamples(uint8_t* target)
{
    // Each pixel: the mean of its 16 samples, rounded. The samples are read
    // two to a word, their bytes summed in 16-bit lanes (8 x 255 at most).
    size_t const subStride = 4 * size_t(stride);
    for (int i = 0; i < edgePixelCount; ++i) {
        for (int x = edgePixelList[2 * i]; x <= edgePixelList[2 * i + 1]; ++x) {
            uint64_t even = 0;
            uint64_t odd = 0;
            for (int k = 0; k < 4; ++k) {
                uint8_t const* s = superRows + k * subStride + 16 * size_t(x);
                for (int h = 0; h < 2; ++h) {
                    uint64_t word;
                    memcpy(&word, s + 8 * h, 8);
                    even += word & kByteLanes;
                    odd += (word >> 8) & kByteLanes;
                }
            }
            even += even >> 32;
            odd += odd >> 32;
            uint8_t* d = target + 4 * size_t(x);
            for (int ch = 0; ch < 3; ++ch)
                d[ch] = static_cast<uint8_t>((pairSum(even, odd, ch) + 8) >> 4);
        }
    }
    edgePixelCount = 0;
}

bool ZFSWDraw::sampleBands(int row, int32_t const* open, int openCount, ZFFillRule rule, ZFCXForm const* cxform,
                           int* bandLo, int* bandHi)
{
    *bandLo = 0;
    *bandHi = -1;
    int64_t const top = int64_t(row) << 16;
    int64_t const bottom = top + 0x10000;
    // The places where an edge of any layer starts or ends inside the row,
    // and its top and bottom, in order: the bands' bounds.
    int bounds = 0;
    auto addBound = [&](int32_t y) {
        if (bounds >= bandCapacity && !zfReserveRecords(bandBounds, bandCapacity, bounds + 1, 64))
            return false;
        bandBounds[bounds++] = y;
        return true;
    };
    if (!addBound(0) || !addBound(0x10000))
        return false;
    // The pixels the thin parts' crossings reach within the row.
    int64_t least = INT64_MAX;
    int64_t most = INT64_MIN;
    int crossings = 0;
    for (int o = 0; o < openCount; ++o) {
        ZFScanLayer const& layer = scanLayerStates[open[o]];
        crossings = layer.count > crossings ? layer.count : crossings;
        for (int i = 0; i < layer.count; ++i) {
            ZFRasterEdge const* e = activeEdges[layer.first + i].edge;
            if (e->y0 > top && !addBound(static_cast<int32_t>(e->y0 - top)))
                return false;
            if (e->y1 < bottom && !addBound(static_cast<int32_t>(e->y1 - top)))
                return false;
            if (!layer.thin)
                continue;
            int64_t end = e->y1 < bottom ? e->y1 : bottom;
            int64_t x1 = e->x + ((end - e->y) * e->dxdy >> 16);
            least = e->x < least ? e->x : least;
            least = x1 < least ? x1 : least;
            most = e->x > most ? e->x : most;
            most = x1 > most ? x1 : most;
        }
    }
    std::sort(bandBounds, bandBounds + bounds);
    bounds = static_cast<int>(std::unique(bandBounds, bandBounds + bounds) - bandBounds);
    if (bounds - 1 > kMostBands) {
        // Too many bands to sample each: the row is cut instead into
        // kMostBands equal slices, each sampled at its middle like a band,
        // so that a part thinner than a slice counts as a slice or as
        // nothing by where it lies, on a grid 16 times finer than the
        // sub-rows'.
        int32_t const slice = 0x10000 / kMostBands;
        for (int b = 0; b <= kMostBands; ++b)
            bandBounds[b] = b * slice;
        bounds = kMostBands + 1;
    }
    if (least > most)
        return true;
    int64_t lo = least >> 16;
    int64_t hi = most >> 16;
    lo = lo < clipLeft ? clipLeft : lo;
    hi = hi > clipRight - 1 ? clipRight - 1 : hi;
    if (lo > hi)
        return true;
    if (!reserveSub(crossings))
        return false;

    // One sub-row of samples for the band, and below it the sums of the
    // bands' samples weighed by their heights; the pixels go to the
    // coverage row, which the row's samples do not use.
    uint8_t const* target = pixels + size_t(row) * size_t(stride);
    uint8_t* sub = superRows;
    int32_t* sums = reinterpret_cast<int32_t*>(superRows + 4 * size_t(stride));
    memset(sums + 3 * lo, 0, sizeof(int32_t) * 3 * size_t(hi - lo + 1));
    for (int b = 0; b + 1 < bounds; ++b) {
        int64_t const from = top + bandBounds[b];
        int64_t const to = top + bandBounds[b + 1];
        int64_t const middle = (from + to) / 2;
        int const weight = static_cast<int>((to - from) >> 8);
        // A band that no edge crosses is the target as it lies.
        bool crossed = false;
        for (int o = 0; o < openCount && !crossed; ++o) {
            ZFScanLayer const& layer = scanLayerStates[open[o]];
            for (int i = 0; i < layer.count && !crossed; ++i) {
                ZFRasterEdge const* e = activeEdges[layer.first + i].edge;
                crossed = e->y0 <= middle && e->y1 > middle;
            }
        }
        if (!crossed) {
            for (int64_t x = lo; x <= hi; ++x) {
                for (int ch = 0; ch < 3; ++ch)
                    sums[3 * x + ch] += 4 * target[4 * x + ch] * weight;
            }
            continue;
        }
        for (int64_t x = lo; x <= hi; ++x) {
            uint32_t word;
            memcpy(&word, target + 4 * x, 4);
            for (int h = 0; h < 4; ++h)
                memcpy(sub + 16 * x + 4 * h, &word, 4);
        }
        // Each layer in turn, its edges across the band as they lie at its
        // middle, over the samples of the layers before.
        for (int o = 0; o < openCount; ++o) {
            ZFScanLayer const& layer = scanLayerStates[open[o]];
            int m = 0;
            for (int i = 0; i < layer.count; ++i) {
                ZFRasterEdge const* e = activeEdges[layer.first + i].edge;
                if (e->y0 > middle || e->y1 <= middle)
                    continue;
                setSubCrossing(subCrossings[m++], e, (e->x + ((middle - e->y) * e->dxdy >> 16)) * 4);
            }
            if (m == 0)
                continue;
            sortCrossings<ZFSubCrossing, SubCrossing>(subCrossings, m);
            applyFillRule<ZFSubCrossing, SubCrossing>(subCrossings, m, rule);
            paintSubRow(sub, target, row, m, 4 * lo, 4 * (hi + 1), cxform);
        }
        for (int64_t x = lo; x <= hi; ++x) {
            uint8_t const* q = sub + 16 * x;
            for (int ch = 0; ch < 3; ++ch)
                sums[3 * x + ch] += (q[ch] + q[4 + ch] + q[8 + ch] + q[12 + ch]) * weight;
        }
    }
    // The bands' heights add up to 256, four samples each.
    for (int64_t x = lo; x <= hi; ++x) {
        uint8_t* d = reinterpret_cast<uint8_t*>(coverage + x);
        for (int ch = 0; ch < 3; ++ch)
            d[ch] = static_cast<uint8_t>((sums[3 * x + ch] + 512) >> 10);
    }
    *bandLo = static_cast<int>(lo);
    *bandHi = static_cast<int>(hi);
    return true;
}
