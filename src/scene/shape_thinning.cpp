// FGShape::thinOutlines: the first step of settling a shape's fills. An
// area of more values than the chart has twips across draws several points
// in one twip column, one after another: its outline runs up and down that
// column's vertical line, which encloses nothing, and then crossing search
// would cut each of those edges at the ends of the others. A run of points
// in one column keeps its first point, its topmost and bottommost points and
// its last point (base/column_thinning.h), so that every output fills the
// shape exactly as before and the outline costs what the picture can show:
// at most four points a twip column, however many values there are.
//
// Only chains of straight edges that carry one fill pair and no line are
// thinned: a stroke is drawn as it was built. A run of five points or fewer
// (six for a morph's two shapes; the corners of a closed box of no width
// among them) is left as it is, and the kept points include the extremes,
// so a shape keeps its bounds.
#include "scene/shape.h"

#include "base/column_thinning.h"
#include "base/zbx.h"

#include <cstddef>

namespace {

// A point of a chain: its place in each shape thinned together (a morph's
// start and end, or one shape twice), and the edge of the chain that ends
// there (-1 for the chain's start).
struct ChainPoint {
    FGPoint at[2];
    int edge;
};

// One shape: the column is the twip column, the height the y.
struct SingleColumns {
    static constexpr int kHeights = 1;
    static constexpr int kShortRun = 5;
    int64_t column(ChainPoint const& p) const { return p.at[0].x; }
    int64_t height(ChainPoint const& p, int) const { return p.at[0].y; }
    bool samePlace(ChainPoint const& a, ChainPoint const& b) const { return a.at[0] == b.at[0]; }
};

// A morph's two shapes: a run lies in one column where its points share
// one x in both shapes, so that every frame between them has them on one
// vertical line too; the extremes of both shapes are kept, so that both
// keep their bounds.
struct PairedColumns {
    static constexpr int kHeights = 2;
    static constexpr int kShortRun = 6;
    int64_t column(ChainPoint const& p) const
    {
        return int64_t(uint64_t(uint32_t(p.at[0].x)) << 32 | uint32_t(p.at[1].x));
    }
    int64_t height(ChainPoint const& p, int k) const { return p.at[k].y; }
    bool samePlace(ChainPoint const& a, ChainPoint const& b) const
    {
        return a.at[0] == b.at[0] && a.at[1] == b.at[1];
    }
};

// The edge may be thinned: straight, a fill on a side, no line.
bool thinnable(FGShapeEdge const& e)
{
    return e.isStraight && e.line == 0 && (e.fill0 != 0 || e.fill1 != 0);
}

// Edge i of every shape continues the chain whose last edge was before[k]
// in shape k.
bool continues(FGShape* const* shapes, FGShapeEdge const* before, int count, int i)
{
    for (int k = 0; k < count; ++k) {
        FGShapeEdge const& e = shapes[k]->edges.data[i];
        if (!thinnable(e) || e.newPath || e.from != before[k].to || e.fill0 != before[k].fill0
            || e.fill1 != before[k].fill1)
            return false;
    }
    return true;
}

bool startsChain(FGShape* const* shapes, int count, int i)
{
    for (int k = 0; k < count; ++k) {
        if (!thinnable(shapes[k]->edges.data[i]))
            return false;
    }
    return true;
}

// Whether a chain of the count shapes passes more than Place::kShortRun
// points in one column: that many straight edges in a row of one chain,
// each along one vertical line in every shape. Without such a run the
// thinning would write every edge back as it was, so most shapes (a bar, a
// pie slice, an area of fewer values than twips) are spared that work.
template <class Place>
bool hasLongRun(FGShape* const* shapes, int count)
{
    int const n = shapes[0]->edges.count;
    int run = 0; // edges in a row up to edge i, of one chain, each along one vertical line
    for (int i = 0; i < n; ++i) {
        bool vertical = true;
        bool chained = run > 0;
        for (int k = 0; k < count && vertical; ++k) {
            FGShapeEdge const& e = shapes[k]->edges.data[i];
            vertical = thinnable(e) && e.from.x == e.to.x;
            if (vertical && chained) {
                FGShapeEdge const& before = shapes[k]->edges.data[i - 1];
                chained = !e.newPath && e.from == before.to && e.fill0 == before.fill0 && e.fill1 == before.fill1;
            }
        }
        run = !vertical ? 0 : chained ? run + 1 : 1;
        if (run >= Place::kShortRun)
            return true;
    }
    return false;
}

// Gives the shape's edge block back down to its count of edges, when the
// allocator can: a thinned dense outline keeps a fraction of its edges.
void fitEdges(FGShape& shape)
{
    ZBTArray<FGShapeEdge>& edges = shape.edges;
    if (edges.count == 0 || edges.count == edges.capacity)
        return;
    void* block = zbx_realloc_hook(edges.data, size_t(edges.count) * sizeof(FGShapeEdge));
    if (!block)
        return;
    edges.data = static_cast<FGShapeEdge*>(block);
    edges.capacity = edges.count;
}

// Thins the chains of count shapes (1, or 2 paired edge for edge) in place:
// the edges kept are written over the edges read, never ahead of them (each
// edge written is a copy of an edge at its place or after it), so no second
// list is needed.
template <class Place>
void thinShapes(FGShape* const* shapes, int count)
{
    int const n = shapes[0]->edges.count;
    if (n < Place::kShortRun || !hasLongRun<Place>(shapes, count))
        return;
    typedef ZBColumnThinning<ChainPoint, Place> Thinning;
    Thinning thinning(Place(), true);
    ChainPoint kept[Thinning::kMostKept];
    FGPoint pen[2];
    int written = 0;    // edges written
    int chainOut = 0;   // where the chain's edges start among them
    int chainFirst = 0; // the chain's first edge read
    bool chainNewPath = false;
    auto write = [&](int k, FGShapeEdge const& e) { shapes[k]->edges.data[written] = e; };
    // The edges to the kept points, each a copy of the edge that ended at
    // its point, from the point kept before.
    auto emit = [&](int keptCount) {
        for (int j = 0; j < keptCount; ++j) {
            ChainPoint const& q = kept[j];
            if (q.edge >= 0) {
                bool first = written == chainOut;
                for (int k = 0; k < count; ++k) {
                    FGShapeEdge e = shapes[k]->edges.data[q.edge];
                    e.from = pen[k];
                    e.newPath = first && chainNewPath;
                    write(k, e);
                }
                ++written;
            }
            for (int k = 0; k < count; ++k)
                pen[k] = q.at[k];
        }
    };
    // The chain's pending points. A chain that kept no edge (every point in
    // one place) keeps the edges it had: nothing of it has been written
    // over yet.
    auto endChain = [&](int end) {
        emit(thinning.finish(kept));
        if (written != chainOut)
            return;
        for (int i = chainFirst; i < end; ++i) {
            for (int k = 0; k < count; ++k)
                write(k, shapes[k]->edges.data[i]);
            ++written;
        }
    };
    // The edges read last, as they were: their places may have been
    // written over.
    FGShapeEdge before[2];
    for (int i = 0; i < n; ++i) {
        bool chained = thinning.open() && continues(shapes, before, count, i);
        for (int k = 0; k < count; ++k)
            before[k] = shapes[k]->edges.data[i];
        if (!chained && thinning.open())
            endChain(i);
        if (!chained && !startsChain(shapes, count, i)) {
            for (int k = 0; k < count; ++k)
                write(k, shapes[k]->edges.data[i]);
            ++written;
            continue;
        }
        if (!chained) {
            ChainPoint start;
            for (int k = 0; k < 2; ++k)
                start.at[k] = shapes[k < count ? k : 0]->edges.data[i].from;
            start.edge = -1;
            thinning.begin(start);
            chainOut = written;
            chainFirst = i;
            chainNewPath = shapes[0]->edges.data[i].newPath;
        }
        ChainPoint p;
        for (int k = 0; k < 2; ++k)
            p.at[k] = shapes[k < count ? k : 0]->edges.data[i].to;
        p.edge = i;
        emit(thinning.add(p, kept));
    }
    if (thinning.open())
        endChain(n);
    if (written == n)
        return;
    for (int k = 0; k < count; ++k) {
        FGShape& s = *shapes[k];
        s.edges.count = written;
        fitEdges(s);
        s.dirty = true;
    }
}

} // namespace

void FGShape::thinOutlines()
{
    FGShape* shapes[1] = {this};
    thinShapes<SingleColumns>(shapes, 1);
}

void FGShape::thinOutlines(FGShape* start, FGShape* end)
{
    if (!start || !end || start->edges.count != end->edges.count)
        return;
    for (int i = 0; i < start->edges.count; ++i) {
        FGShapeEdge const& s = start->edges.data[i];
        FGShapeEdge const& e = end->edges.data[i];
        if (s.newPath != e.newPath || s.fill0 != e.fill0 || s.fill1 != e.fill1 || s.line != e.line
            || s.isStraight != e.isStraight)
            return;
    }
    FGShape* shapes[2] = {start, end};
    thinShapes<PairedColumns>(shapes, 2);
}
