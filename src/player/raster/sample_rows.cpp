// The sampled rows of the scan converter: a row in which an edge of any
// layer starts or ends is sampled 4 x 4, every layer painting into the
// same samples in its order under its own fill rule, and each sampled pixel
// is the mean of its samples once the last layer has painted.
#include "player/raster/sw_draw.h"

#include "player/model/shape.h"
#include "player/raster/crossing_rule.h"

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
            ZFSubCrossing& s = subCrossings[m++];
            s.x = e->x * 4 + (k - c[i].subFirst) * e->dxdy;
            s.subX = static_cast<int32_t>((s.x + 0x8000) >> 16);
            s.fill0 = e->fill0;
            s.fill1 = e->fill1;
        }
        if (m == 0)
            continue;
        sortCrossings<ZFSubCrossing, SubCrossing>(subCrossings, m);
        applyFillRule<ZFSubCrossing, SubCrossing>(subCrossings, m, rule);
        uint8_t* sub = superRows + k * subStride;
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
            if (hitPass) {
                // Floor of a / 4 and ceiling of b / 4.
                double hx = hitXf;
                if (a < b && double(a >> 2) <= hx && hx < double((b + 3) >> 2)) {
                    setButtonUnderPoint(hitButton);
                    *hit = true;
                    return true;
                }
                continue;
            }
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
    return true;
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
