// The crossings of a row and of a sub-row of the scan converter: their
// sort by x, and the fill rule that decides which fill lies between two of
// them. The scan converter's analytic rows (scan_fill.cpp) and its sampled
// rows (sample_rows.cpp) alone include this file.
#ifndef KLV_PLAYER_RASTER_CROSSING_RULE_H
#define KLV_PLAYER_RASTER_CROSSING_RULE_H

#include "player/raster/raster_edge.h"

#include <cstdint>
#include <utility>

namespace zfcrossing {

// What the fill rule reads of the crossings of a row and of a sub-row.
struct RowCrossing {
    static int64_t x(ZFCrossing const& c) { return c.x; }
    static int64_t pixel(ZFCrossing const& c) { return c.x >> 16; }
    static ZFFillStyle*& fill0(ZFCrossing& c) { return c.edge->fill0; }
    static ZFFillStyle*& fill1(ZFCrossing& c) { return c.edge->fill1; }
};
struct SubCrossing {
    static int64_t x(ZFSubCrossing const& c) { return c.x; }
    static int64_t pixel(ZFSubCrossing const& c) { return c.subX; }
    static ZFFillStyle*& fill0(ZFSubCrossing& c) { return c.fill0; }
    static ZFFillStyle*& fill1(ZFSubCrossing& c) { return c.fill1; }
};

// Sorts crossings by x: direct selection for 19 or fewer, else a quicksort
// on the middle element that leaves the small ranges to the selection.
template <class Item, class Traits>
void sortRange(Item* a, int lo, int hi)
{
    while (hi - lo + 1 > 19) {
        int64_t pivot = Traits::x(a[lo + (hi - lo) / 2]);
        int i = lo;
        int j = hi;
        while (i <= j) {
            while (Traits::x(a[i]) < pivot)
                ++i;
            while (Traits::x(a[j]) > pivot)
                --j;
            if (i <= j) {
                std::swap(a[i], a[j]);
                ++i;
                --j;
            }
        }
        // The smaller side recursively, the larger one in the loop.
        if (j - lo < hi - i) {
            sortRange<Item, Traits>(a, lo, j);
            lo = i;
        } else {
            sortRange<Item, Traits>(a, i, hi);
            hi = j;
        }
    }
    // The first smallest x of the rest, kept in locals so that the search
    // runs without branches.
    for (int i = lo; i < hi; ++i) {
        int m = i;
        int64_t least = Traits::x(a[i]);
        for (int j = i + 1; j <= hi; ++j) {
            int64_t v = Traits::x(a[j]);
            bool below = v < least;
            m = below ? j : m;
            least = below ? v : least;
        }
        if (m != i)
            std::swap(a[i], a[m]);
    }
}

// Sorts the n crossings by x from the order they come in: that of the row
// (or sub-row) before, in which crossings stand out of order only where
// their edges crossed in between. An insertion sort, which costs what
// moved and keeps crossings of equal x in the order they had; past a budget
// of moves, linear in n, the rest is left to sortRange.
template <class Item, class Traits>
inline void sortCrossings(Item* a, int n)
{
    int64_t budget = 4 * int64_t(n) + 64;
    for (int i = 1; i < n; ++i) {
        int64_t v = Traits::x(a[i]);
        if (Traits::x(a[i - 1]) <= v)
            continue;
        Item item = a[i];
        int j = i;
        do {
            a[j] = a[j - 1];
            --j;
        } while (j > 0 && Traits::x(a[j - 1]) > v);
        a[j] = item;
        budget -= i - j;
        if (budget < 0) {
            sortRange<Item, Traits>(a, 0, n - 1);
            return;
        }
    }
}

// Decides the fill to the right of each crossing, in order, and which
// crossings are boundaries.
//
// Two-sided: every edge names the fills on both sides; the fill to the right
// is fill0, and fill1 should be the fill on the left. Where it is not, the
// crossings stand out of order: where edges meet at a point of the row
// (several crossings at one x) or where rounding put converging edges the
// wrong way round. Another crossing at the same x that has it takes this
// one's place; with the next crossing elsewhere, the two change places. They
// change places once at a position: a second mismatch there is taken as it
// is, where changing back would never end.
//
// Settled sides (kZFSettledSides): a chart scene's outlines carry fills on
// the sides where they lie (FGShape::orientFills), so every mismatch is one
// of order, and the rule changes nothing but the order.
//
// Repaired sides (kZFRepairedSides), for movies read from outside, whose
// sides may disagree: a crossing at the same x on the same pixel whose fill1
// is the fill on the left exchanges its fill pair with this one (in the edge
// record, so it holds for the rows after). Our own movies carry settled
// sides and meet only the mismatches of order.
//
// One-sided (kZFWinding): edges naming their fill on one side only; the rule
// counts up at one kind of crossing and down at the other, the kind chosen
// by the crossings at the leftmost x. A crossing that leaves the fill to its
// right as it was is no boundary.
//
// True when two edge records exchanged their fill pairs: only then does the
// rule leave the edges other than it found them.
template <class Item, class Traits>
bool applyFillRule(Item* c, int n, ZFFillRule rule)
{
    if (n == 0)
        return false;
    bool exchanged = false;
    if (rule != kZFWinding) {
        ZFFillStyle* left = nullptr;
        int exchangedAt = -1;
        for (int i = 0; i < n;) {
            if (Traits::fill1(c[i]) != left && i + 1 < n) {
                if (Traits::x(c[i + 1]) == Traits::x(c[i])) {
                    for (int j = i + 1; j < n && Traits::pixel(c[j]) == Traits::pixel(c[i]); ++j) {
                        if (Traits::fill1(c[j]) != left)
                            continue;
                        if (rule == kZFRepairedSides) {
                            std::swap(Traits::fill0(c[i]), Traits::fill0(c[j]));
                            std::swap(Traits::fill1(c[i]), Traits::fill1(c[j]));
                            exchanged = true;
                        } else if (Traits::x(c[j]) == Traits::x(c[i])) {
                            std::swap(c[i], c[j]);
                        }
                        break;
                    }
                } else if (exchangedAt != i) {
                    std::swap(c[i], c[i + 1]);
                    exchangedAt = i;
                    continue;
                }
            }
            ZFFillStyle* right = Traits::fill0(c[i]);
            c[i].right = right;
            c[i].boundary = left || right ? 1 : 0;
            left = right;
            ++i;
        }
        return exchanged;
    }
    int64_t leftmost = Traits::x(c[0]);
    bool byFill0 = false;
    for (int j = 0; j < n && Traits::x(c[j]) == leftmost; ++j) {
        if (!Traits::fill1(c[j]))
            byFill0 = true;
    }
    int count = 0;
    ZFFillStyle* previous = nullptr;
    for (int i = 0; i < n; ++i) {
        ZFFillStyle* f0 = Traits::fill0(c[i]);
        ZFFillStyle* f1 = Traits::fill1(c[i]);
        count += (byFill0 ? f0 != nullptr : f1 != nullptr) ? 1 : -1;
        ZFFillStyle* right = count > 0 ? (f0 ? f0 : f1) : nullptr;
        c[i].right = right;
        c[i].boundary = right != previous ? 1 : 0;
        if (c[i].boundary)
            previous = right;
    }
    return false;
}

// The next boundary after i, or n.
template <class Item>
int nextBoundary(Item const* c, int n, int i)
{
    for (++i; i < n; ++i) {
        if (c[i].boundary)
            return i;
    }
    return n;
}

} // namespace zfcrossing

#endif
