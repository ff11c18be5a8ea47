// fgCutOutlines: the crossings, touches and overlaps of straight filled
// edges found by one sweep over the boxes of a group's edges, each made a
// cut at a place along its edge, then all cuts made in one pass over the
// shape (and over a morph's other shape at the same places).
#include "scene/outline_cuts.h"

#include "base/double_convert.h"
#include "scene/box_pairs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// A point where a straight edge is to be cut: its place along the edge
// (0 at the start, 1 at the end), the point on each shape (first, second),
// and the shape whose crossing or touch made the cut.
struct Cut {
    int edge;
    double t;
    FGPoint at[2];
    int decides;
};

// The sign of the turn from a to b to c, exact.
int turn(FGPoint const& a, FGPoint const& b, FGPoint const& c)
{
    __int128 v = __int128(int64_t(b.x) - a.x) * (int64_t(c.y) - a.y)
                 - __int128(int64_t(b.y) - a.y) * (int64_t(c.x) - a.x);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Where p lies along the edge: 0 at its start, 1 at its end.
double placeOf(FGShapeEdge const& e, FGPoint const& p)
{
    double dx = double(int64_t(e.to.x) - e.from.x), dy = double(int64_t(e.to.y) - e.from.y);
    double length = dx * dx + dy * dy;
    return length > 0.0 ? (double(int64_t(p.x) - e.from.x) * dx + double(int64_t(p.y) - e.from.y) * dy) / length
                        : 0.0;
}

// The point at place t along the edge, rounded to the twip.
FGPoint pointAt(FGShapeEdge const& e, double t)
{
    return FGPoint(zbDoubleToInt(std::floor(double(e.from.x) + t * (double(e.to.x) - e.from.x) + 0.5)),
                   zbDoubleToInt(std::floor(double(e.from.y) + t * (double(e.to.y) - e.from.y) + 0.5)));
}

// p lies on the edge strictly between its ends (the turn already 0).
bool strictlyOn(FGShapeEdge const& e, FGPoint const& p)
{
    if (p == e.from || p == e.to)
        return false;
    return std::min(e.from.x, e.to.x) <= p.x && p.x <= std::max(e.from.x, e.to.x)
           && std::min(e.from.y, e.to.y) <= p.y && p.y <= std::max(e.from.y, e.to.y);
}

// How two straight edges meet, apart from shared ends: they cross inside
// both (the crossing point, rounded to the twip, to *cross), or an end of
// one lies inside the other (which also covers edges that run along each
// other). Each is a cut to make.
constexpr int kCross = 1;
constexpr int kStartOnFirst = 2;  // b.from inside a
constexpr int kEndOnFirst = 4;    // b.to inside a
constexpr int kStartOnSecond = 8; // a.from inside b
constexpr int kEndOnSecond = 16;  // a.to inside b

int meeting(FGShapeEdge const& a, FGShapeEdge const& b, FGPoint* cross)
{
    int o1 = turn(a.from, a.to, b.from), o2 = turn(a.from, a.to, b.to);
    int o3 = turn(b.from, b.to, a.from), o4 = turn(b.from, b.to, a.to);
    if (o1 * o2 < 0 && o3 * o4 < 0) {
        double ax = double(int64_t(a.to.x) - a.from.x), ay = double(int64_t(a.to.y) - a.from.y);
        double bx = double(int64_t(b.to.x) - b.from.x), by = double(int64_t(b.to.y) - b.from.y);
        double qx = double(int64_t(b.from.x) - a.from.x), qy = double(int64_t(b.from.y) - a.from.y);
        *cross = pointAt(a, (qx * by - qy * bx) / (ax * by - ay * bx));
        return kCross;
    }
    int how = 0;
    if (o1 == 0 && strictlyOn(a, b.from))
        how |= kStartOnFirst;
    if (o2 == 0 && strictlyOn(a, b.to))
        how |= kEndOnFirst;
    if (o3 == 0 && strictlyOn(b, a.from))
        how |= kStartOnSecond;
    if (o4 == 0 && strictlyOn(b, a.to))
        how |= kEndOnSecond;
    return how;
}

// The shapes a search for cuts reads: the one whose meetings count (the
// decider), and a morph's other shape (or null), whose paired edges are
// cut at the same places. Which is which may change from group to group;
// cuts always name the shapes' points in the order (first, second).
struct CutSearch {
    FGShape const* first;
    FGShape const* second;
    bool secondDecides; // the meetings are those of second
    ZBTArray<Cut> cuts;
    bool ok = true;
    bool rounded = false; // a crossing point was rounded off the edges' lines

    FGShape const* decider() const { return secondDecides ? second : first; }
    FGShape const* follower() const { return secondDecides ? first : second; }

    // The cut of the edge at p: on the follower, at the same place along
    // its paired edge. counterpart, when given, is the follower's own point
    // for p (where the other edge of the meeting is cut there, or its end
    // that touches this edge): within a twip of the place along the edge,
    // the two are one point rounded two ways, and the follower takes that
    // one, so that the outlines the cut makes close in both shapes (a morph
    // grown from a flat base line keeps its base line exactly). Returns
    // the follower's point.
    FGPoint add(int edge, FGPoint const& p, FGPoint const* counterpart = nullptr)
    {
        FGShapeEdge const& e = decider()->edges.data[edge];
        Cut cut;
        cut.edge = edge;
        cut.t = placeOf(e, p);
        FGPoint follow = follower() ? pointAt(follower()->edges.data[edge], cut.t) : p;
        if (counterpart && std::abs(int64_t(follow.x) - counterpart->x) <= 1
            && std::abs(int64_t(follow.y) - counterpart->y) <= 1)
            follow = *counterpart;
        if (p == e.from || p == e.to)
            return follow;
        cut.at[0] = secondDecides ? follow : p;
        cut.at[1] = secondDecides ? p : follow;
        cut.decides = secondDecides ? 1 : 0;
        ok = cuts.append(cut) && ok;
        return follow;
    }

    // The cuts that make two straight edges meet only at shared points.
    void pair(int i, int j)
    {
        FGShapeEdge const& a = decider()->edges.data[i];
        FGShapeEdge const& b = decider()->edges.data[j];
        FGPoint cross;
        int how = meeting(a, b, &cross);
        if (how == 0)
            return;
        if (how & kCross) {
            FGPoint onFirst = add(i, cross);
            add(j, cross, &onFirst);
            rounded = rounded || turn(a.from, a.to, cross) != 0 || turn(b.from, b.to, cross) != 0;
        }
        FGShapeEdge const* f = follower() ? follower()->edges.data : decider()->edges.data;
        if (how & kStartOnFirst)
            add(i, b.from, &f[j].from);
        if (how & kEndOnFirst)
            add(i, b.to, &f[j].to);
        if (how & kStartOnSecond)
            add(j, a.from, &f[i].from);
        if (how & kEndOnSecond)
            add(j, a.to, &f[i].to);
    }

    // Every cut among the listed edges: each pair whose boxes meet is
    // tested.
    void group(int const* list, int count)
    {
        FGShapeEdge const* edges = decider()->edges.data;
        ZBTArray<FGBox> boxes;
        boxes.setSize(count);
        if (boxes.count != count) {
            ok = false;
            return;
        }
        for (int k = 0; k < count; ++k) {
            FGShapeEdge const& e = edges[list[k]];
            boxes.data[k] = FGBox{std::min(e.from.x, e.to.x), std::min(e.from.y, e.to.y), std::max(e.from.x, e.to.x),
                                  std::max(e.from.y, e.to.y)};
        }
        ok = fgForEachMeetingPair(boxes.data, count, [this, list](int a, int b) { pair(list[a], list[b]); }) && ok;
    }
};

void takeEdges(FGShape& shape, ZBTArray<FGShapeEdge>& edges)
{
    std::swap(shape.edges.data, edges.data);
    std::swap(shape.edges.count, edges.count);
    std::swap(shape.edges.capacity, edges.capacity);
    shape.dirty = true;
}

// Makes every cut: the first shape's edges, and the second's (when not
// null) at the same places. False, nothing changed, when memory runs out.
bool applyCuts(FGShape& first, FGShape* second, ZBTArray<Cut>& cuts)
{
    std::sort(cuts.data, cuts.data + cuts.count,
              [](Cut const& a, Cut const& b) { return a.edge != b.edge ? a.edge < b.edge : a.t < b.t; });
    ZBTArray<FGShapeEdge> out[2];
    FGShape* shapes[2] = {&first, second};
    int c = 0;
    bool ok = true;
    for (int i = 0; i < first.edges.count && ok; ++i) {
        int from = c;
        while (c < cuts.count && cuts.data[c].edge == i)
            ++c;
        for (int k = 0; k < 2 && ok; ++k) {
            if (!shapes[k])
                continue;
            FGShapeEdge piece = shapes[k]->edges.data[i];
            // A cut at the same point as the one before on the shape that
            // made it (two crossings rounded to one twip, or two edges
            // ending at one point of this one) makes no piece, in either
            // shape.
            int d = from < c ? cuts.data[from].decides : 0;
            FGPoint last = shapes[d]->edges.data[i].from;
            for (int j = from; j < c && ok; ++j) {
                if (cuts.data[j].at[d] == last)
                    continue;
                last = cuts.data[j].at[d];
                FGShapeEdge part = piece;
                part.to = cuts.data[j].at[k];
                ok = out[k].append(part);
                piece.from = part.to;
                piece.newPath = false;
            }
            ok = ok && out[k].append(piece);
        }
    }
    if (!ok)
        return false;
    for (int k = 0; k < 2; ++k) {
        if (shapes[k])
            takeEdges(*shapes[k], out[k]);
    }
    return true;
}

} // namespace

bool fgStraightEdgesMeet(FGShapeEdge const& a, FGShapeEdge const& b)
{
    FGPoint cross;
    return meeting(a, b, &cross) != 0;
}

bool fgCutOutlines(FGShape& first, FGShape* second, ZBTArray<int> const& edges, ZBTArray<FGCutGroup> const& groups,
                   bool* rounded)
{
    *rounded = false;
    CutSearch search;
    search.first = &first;
    search.second = second;
    for (int g = 0; g < groups.count && search.ok; ++g) {
        FGCutGroup const& group = groups.data[g];
        search.secondDecides = group.decides == 1;
        search.group(edges.data + group.first, group.end - group.first);
    }
    if (!search.ok)
        return false;
    *rounded = search.rounded;
    return search.cuts.count == 0 || applyCuts(first, second, search.cuts);
}
