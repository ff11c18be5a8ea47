// The pairs of boxes that meet, found by one sweep: the search for the
// places where the edges of a filled outline meet (outline_cuts.cpp).
//
// A sweep along x meets a box against the boxes whose x ranges hold its
// start; where many boxes share an x range (an outline whose edges run
// across it side by side, all from one vertical line) that is every box
// before it. The sweep runs along the axis on which the boxes' ranges
// overlap less, measured by their summed lengths against the span they lie
// in, so that such edges are swept along y and those of areas along x.
#ifndef KLV_SCENE_BOX_PAIRS_H
#define KLV_SCENE_BOX_PAIRS_H

#include "base/tarray.h"

#include <algorithm>
#include <cstdint>

// A closed box of twips: x0 <= x1, y0 <= y1.
struct FGBox {
    int32_t x0;
    int32_t y0;
    int32_t x1;
    int32_t y1;
};

// True when ranges along y overlap less than along x: the boxes' lengths
// (a box of no length counted as one twip) summed against the span they
// cover, for each axis.
inline bool fgSweepAlongY(FGBox const* boxes, int count)
{
    if (count <= 1)
        return false;
    double length[2] = {0.0, 0.0};
    int64_t low[2] = {boxes[0].x0, boxes[0].y0};
    int64_t high[2] = {boxes[0].x1, boxes[0].y1};
    for (int i = 0; i < count; ++i) {
        FGBox const& b = boxes[i];
        length[0] += double(int64_t(b.x1) - b.x0 + 1);
        length[1] += double(int64_t(b.y1) - b.y0 + 1);
        low[0] = std::min<int64_t>(low[0], b.x0);
        low[1] = std::min<int64_t>(low[1], b.y0);
        high[0] = std::max<int64_t>(high[0], b.x1);
        high[1] = std::max<int64_t>(high[1], b.y1);
    }
    return length[1] / double(high[1] - low[1] + 1) < length[0] / double(high[0] - low[0] + 1);
}

// Calls meet(i, j) once for every pair of the count boxes that share a
// point, i the box that comes first along the sweep (the lower start, then
// the lower index). The cost is that of the sort and of the pairs whose
// ranges overlap along the axis swept. False when memory runs out (the
// pairs met so far have been reported).
template <class Meet>
bool fgForEachMeetingPair(FGBox const* boxes, int count, Meet meet)
{
    bool alongY = fgSweepAlongY(boxes, count);
    auto low = [boxes, alongY](int i) { return alongY ? boxes[i].y0 : boxes[i].x0; };
    auto high = [boxes, alongY](int i) { return alongY ? boxes[i].y1 : boxes[i].x1; };
    // The start copied beside the index, so that the sort reads no box.
    struct Key {
        int32_t low;
        int index;
    };
    ZBTArray<Key> order;
    ZBTArray<int> active;
    order.setSize(count);
    if (order.count != count)
        return false;
    for (int i = 0; i < count; ++i)
        order.data[i] = Key{low(i), i};
    std::sort(order.data, order.data + count,
              [](Key const& a, Key const& b) { return a.low != b.low ? a.low < b.low : a.index < b.index; });
    for (int k = 0; k < count; ++k) {
        int b = order.data[k].index;
        FGBox const& box = boxes[b];
        int kept = 0;
        for (int m = 0; m < active.count; ++m) {
            int a = active.data[m];
            if (high(a) < low(b))
                continue;
            active.data[kept++] = a;
            FGBox const& other = boxes[a];
            bool across = alongY ? other.x0 <= box.x1 && box.x0 <= other.x1 : other.y0 <= box.y1 && box.y0 <= other.y1;
            if (across)
                meet(a, b);
        }
        active.count = kept;
        if (!active.append(b))
            return false;
    }
    return true;
}

#endif
