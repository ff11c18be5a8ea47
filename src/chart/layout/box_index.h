// Indexes of boxes on the page (twips), so that a question about the boxes
// near one place reads those near it rather than every box:
//
// FCSpanIndex: boxes by the span of one coordinate (x, or y), each kept in
// the buckets of that coordinate its span reaches; finds the boxes whose
// span may meet a given span.
//
// FCCellIndex: boxes by the cells of a grid over the page that they reach;
// asks whether a box near a given box passes a test.
//
// Boxes are numbered by the caller (0 up to the count it gave); a box that
// reaches more than kFCMostBoxSpan buckets or cells is kept in one list
// that every query reads, so that a few wide boxes do not fill them all.
// The queries mark the boxes they visit in the caller's seen array (one int
// per box) with a stamp no earlier query with that array used, and visit a
// box once. Storage comes from the allocation hooks; a method that cannot
// grow it answers false.
#ifndef KLV_CHART_LAYOUT_BOX_INDEX_H
#define KLV_CHART_LAYOUT_BOX_INDEX_H

#include <cstdint>

#include "base/tarray.h"
#include "scene/geometry.h"

// Buckets of a span index at most.
constexpr int kFCMostBuckets = 4096;
// Buckets or cells a box reaches at most before it is kept as wide.
constexpr int kFCMostBoxSpan = 32;

class FCSpanIndex {
public:
    // Empties the index: buckets over lo..hi for about count boxes of about
    // unit twips along the coordinate. False when memory runs out.
    bool start(int64_t lo, int64_t hi, int count, int64_t unit);
    // Keeps box k, whose span is a..b.
    bool add(int k, int64_t a, int64_t b);
    // Calls visit(k) for every box whose buckets meet a..b and every wide
    // one.
    template <typename Visit>
    void find(int64_t a, int64_t b, ZBTArray<int>& seen, int stamp, Visit visit) const
    {
        for (int i = 0; i < wide.count; ++i)
            visit(wide.data[i]);
        if (heads.count == 0)
            return;
        int last = bucket(b);
        for (int i = bucket(a); i <= last; ++i) {
            for (int e = heads.data[i]; e >= 0; e = entries.data[e].next) {
                int k = entries.data[e].box;
                if (seen.data[k] == stamp)
                    continue;
                seen.data[k] = stamp;
                visit(k);
            }
        }
    }

private:
    struct Entry {
        int box;
        int next; // the bucket's next entry, -1 at its end
    };
    int64_t origin = 0; // where bucket 0 begins
    int64_t width = 1;  // of a bucket
    ZBTArray<int> heads; // per bucket its last entry, -1 for none
    ZBTArray<Entry> entries;
    ZBTArray<int> wide;

    // The bucket of v, the first or the last for one outside.
    int bucket(int64_t v) const;
};

class FCCellIndex {
public:
    // Empties the index: cells over span for about count boxes of about
    // unitX x unitY twips. False when memory runs out.
    bool start(FGRect const& span, int count, int64_t unitX, int64_t unitY);
    // Keeps box k.
    bool add(int k, FGRect const& box);
    // Whether test(k) holds for a box k in the cells that box reaches or a
    // wide one; stops at the first.
    template <typename Test>
    bool any(FGRect const& box, ZBTArray<int>& seen, int stamp, Test test) const
    {
        for (int i = 0; i < wide.count; ++i) {
            if (test(wide.data[i]))
                return true;
        }
        if (heads.count == 0)
            return false;
        int x0 = column(box.xmin), x1 = column(box.xmax), y0 = row(box.ymin), y1 = row(box.ymax);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                for (int e = heads.data[int(y * columns() + x)]; e >= 0; e = entries.data[e].next) {
                    int k = entries.data[e].box;
                    if (seen.data[k] == stamp)
                        continue;
                    seen.data[k] = stamp;
                    if (test(k))
                        return true;
                }
            }
        }
        return false;
    }

private:
    struct Entry {
        int box;
        int next;
    };
    FGRect span;       // the page the cells cover
    int64_t cellX = 1; // a cell's width
    int64_t cellY = 1; // and height
    ZBTArray<int> heads;
    ZBTArray<Entry> entries;
    ZBTArray<int> wide;

    int64_t columns() const { return (int64_t(span.xmax) - span.xmin) / cellX + 1; }
    int64_t rows() const { return (int64_t(span.ymax) - span.ymin) / cellY + 1; }
    // The cell column of x and row of y, the first or the last outside.
    int column(int64_t x) const;
    int row(int64_t y) const;
};

#endif
