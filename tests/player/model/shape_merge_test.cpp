/*
 * Checks how a shape's edges are put in scan order and how edges that lie on each other become one
 * edge with a fill on both sides. Small builders make the edges, and Outline puts them into a
 * shape with four fills and links them into a list. Tests set fills and outline starts on the
 * linked edges, then call mergeCoincidentEdges, which works on one outline and hands back the
 * start of the next. Edges that merge away leave the list but stay in the array, so both can be
 * examined.
 */
#include "player/model/shape.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

ZFShapeEdge line(int x0, int y0, int x1, int y1)
{
    ZFShapeEdge e = ZFShapeEdge();
    e.straight = 1;
    e.x0 = x0;
    e.y0 = y0;
    e.x1 = x1;
    e.y1 = y1;
    // A straight edge has its control point at its end, so the direction from start to control
    // point is also that of the line.
    e.cx = x1;
    e.cy = y1;
    return e;
}

// Starts from a straight edge between the same ends, then clears the flag and sets the real
// control point.
ZFShapeEdge curve(int x0, int y0, int cx, int cy, int x1, int y1)
{
    ZFShapeEdge e = line(x0, y0, x1, y1);
    e.straight = 0;
    e.cx = cx;
    e.cy = cy;
    return e;
}

// Sorts the pair [p, r] (p the first half) and says whether p came first.
bool pFirst(ZFShapeEdge p, ZFShapeEdge r)
{
    // Both edges are copies, so the links written here do not reach the caller's table of cases.
    p.link = &r;
    r.link = nullptr;
    ZFShapeEdge* head = zfSortShapeEdges(&p, 2);
    // Whichever edge leads must link to the other, and that one must end the chain; a lost edge or
    // a loop would show here.
    EXPECT_EQ(head->link, head == &p ? &r : &p);
    EXPECT_EQ(head->link->link, nullptr);
    return head == &p;
}

TEST(ShapeEdgeOrder, Pairs)
{
    // The start y decides first, then the start x, then the direction. Where directions differ and
    // are not both level, the expected order follows the sign of dx(p) * dy(r) - dy(p) * dx(r),
    // negative putting p first: for (-5, 5) and (5, 5) it is -25 - 25 = -50. A curve's direction
    // is that towards its control point: (2, 2) ties with (4, 4), although the curve ends at (9,
    // 3), and in that tie the curve goes first.
    struct Case {
        char const* what;
        ZFShapeEdge p, r;
        bool pFirst;
    } const cases[] = {
        {"lower start y", line(5, 1, 0, 9), line(0, 2, 0, 9), true},
        {"higher start y", line(0, 3, 0, 9), line(5, 2, 0, 9), false},
        {"same y, lower x", line(1, 2, 0, 9), line(4, 2, 0, 9), true},
        {"same y, higher x", line(5, 2, 0, 9), line(4, 2, 0, 9), false},
        {"r points up", line(0, 0, 5, 5), line(0, 0, 5, -5), true},
        {"p points up", line(0, 0, 5, -5), line(0, 0, 5, 5), false},
        {"both down, p left of r", line(0, 0, -5, 5), line(0, 0, 5, 5), true},
        {"both down, p right of r", line(0, 0, 5, 5), line(0, 0, -5, 5), false},
        {"both up, by cross product", line(0, 0, 5, -5), line(0, 0, -5, -5), true},
        {"same direction, p curve, r straight", curve(0, 0, 2, 2, 9, 3), line(0, 0, 4, 4), true},
        {"same direction, p straight, r curve", line(0, 0, 4, 4), curve(0, 0, 2, 2, 9, 3), false},
        {"only r level, to the right", line(0, 0, 0, 5), line(0, 0, 5, 0), true},
        {"only r level, to the left", line(0, 0, 0, 5), line(0, 0, -5, 0), false},
        {"only p level, to the left", line(0, 0, -5, 0), line(0, 0, 0, 5), true},
        {"only p level, to the right", line(0, 0, 5, 0), line(0, 0, 0, 5), false},
        {"both level, p left", line(0, 0, -5, 0), line(0, 0, 5, 0), true},
        {"both level, p right", line(0, 0, 5, 0), line(0, 0, -5, 0), false},
        {"equal: the second half first", line(0, 0, 3, 3), line(0, 0, 3, 3), false},
        // Both down from the far corner; the cross product needs 64 bits and more.
        {"far apart: p right of r", line(INT_MIN, INT_MIN, INT_MAX, INT_MAX), line(INT_MIN, INT_MIN, INT_MIN + 1, INT_MAX),
         false},
        {"far apart: p left of r", line(INT_MIN, INT_MIN, INT_MIN + 1, INT_MAX), line(INT_MIN, INT_MIN, INT_MAX, INT_MAX),
         true},
    };
    for (Case const& c : cases)
        EXPECT_EQ(pFirst(c.p, c.r), c.pFirst) << c.what;
}

TEST(ShapeEdgeOrder, SortsALongerChain)
{
    // Start points in scan order are y, then x.
    std::vector<ZFShapeEdge> edges = {line(4, 3, 4, 9), line(0, 1, 0, 9), line(9, 0, 9, 9),
                                      line(2, 3, 2, 9), line(7, 1, 7, 9)};
    // Indices into edges, whose starts in this order are (9, 0), (0, 1), (7, 1), (2, 3) and (4,
    // 3).
    int const order[] = {2, 1, 4, 3, 0};
    // The last edge keeps the null link it was built with, which ends the chain.
    for (size_t i = 0; i + 1 < edges.size(); ++i)
        edges[i].link = &edges[i + 1];
    ZFShapeEdge* head = zfSortShapeEdges(&edges[0], int(edges.size()));
    for (int expected : order) {
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head, &edges[size_t(expected)]);
        head = head->link;
    }
    EXPECT_EQ(head, nullptr);
    ZFShapeEdge one = line(0, 0, 1, 1);
    EXPECT_EQ(zfSortShapeEdges(&one, 1), &one);
}

// A shape whose edges are given; fills point into its table of four.
struct Outline {
    ZFShape shape;
    ZFFillStyle* fills;

    explicit Outline(std::vector<ZFShapeEdge> const& edges) : shape(0)
    {
        EXPECT_TRUE(shape.fillStyles.append(ZFFillStyleArray::create(4)));
        fills = shape.fillStyles.data[0]->entries;
        for (ZFShapeEdge const& e : edges)
            EXPECT_TRUE(shape.edges.append(e));
        // Linking has to wait until the last append, because growing the array moves the edges and
        // would leave the links pointing at the old block.
        shape.linkEdges();
    }
    // Indexes the array, not the list, so it also reaches an edge that a merge has taken out.
    ZFShapeEdge& edge(int i) { return shape.edges.data[i]; }
    // Walks the next links from firstEdge, so it gives just the edges that are still in the shape.
    std::vector<ZFShapeEdge*> list()
    {
        std::vector<ZFShapeEdge*> out;
        for (ZFShapeEdge* e = shape.firstEdge; e; e = e->next)
            out.push_back(e);
        return out;
    }
};

TEST(MergeCoincidentEdges, SharedBorderCarriesBothFills)
{
    // Two squares meet at x = 10; each names its own fill on its border,
    // and they run the border in opposite directions.
    Outline o({line(0, 0, 10, 0), line(10, 0, 10, 10), line(10, 10, 10, 0), line(10, 10, 20, 10)});
    o.edge(0).startsOutline = 1;
    o.edge(0).fill1 = &o.fills[0];
    o.edge(1).fill1 = &o.fills[0]; // square A on one side
    o.edge(2).fill1 = &o.fills[1]; // square B, drawn upward
    o.edge(3).fill0 = &o.fills[1];
    // Set to an edge beforehand, so that the null expected below must have been written by the
    // call.
    ZFShapeEdge* next = &o.edge(0);
    ASSERT_TRUE(o.shape.mergeCoincidentEdges(&o.edge(0), &next));
    EXPECT_EQ(next, nullptr);
    // The border was there twice, as edges 1 and 2; one of them goes, leaving top, border and
    // bottom.
    EXPECT_EQ(o.shape.edgeCount, 3);
    std::vector<ZFShapeEdge*> left = o.list();
    ASSERT_EQ(left.size(), 3u);
    // The border edge that stays names both squares.
    ZFShapeEdge* border = left[1];
    EXPECT_EQ(border->x0, 10);
    EXPECT_EQ(border->y0, 0);
    EXPECT_EQ(border->y1, 10);
    EXPECT_TRUE((border->fill0 == &o.fills[1] && border->fill1 == &o.fills[0])
                || (border->fill0 == &o.fills[0] && border->fill1 == &o.fills[1]));
    EXPECT_NE(border->fill0, border->fill1);
    // The upward edge was turned over, B moving to its other side.
    EXPECT_EQ(o.edge(2).flipped, 1);
    EXPECT_EQ(o.edge(2).y0, 0);
    EXPECT_EQ(o.edge(2).fill0, &o.fills[1]);
    EXPECT_EQ(o.edge(1).flipped, 0);
}

TEST(MergeCoincidentEdges, RemovingTheHeadMovesTheList)
{
    // Two equal edges: the sort puts the second first, so the head goes.
    Outline o({line(0, 0, 0, 5), line(0, 0, 0, 5), line(3, 0, 3, 5)});
    // The two equal edges have their fills on opposite sides, so the merged edge can keep both.
    o.edge(0).fill0 = &o.fills[0];
    o.edge(1).fill1 = &o.fills[1];
    o.edge(2).fill1 = &o.fills[2];
    ZFShapeEdge* next = nullptr;
    ASSERT_TRUE(o.shape.mergeCoincidentEdges(o.shape.firstEdge, &next));
    // Edge 0 was the head of the list. If firstEdge stayed there, a walk would begin at an edge
    // that is no longer part of the shape.
    EXPECT_EQ(o.shape.firstEdge, &o.edge(1));
    EXPECT_EQ(o.edge(1).prev, nullptr);
    // This fill was set on edge 0 and has to be carried over before that edge is dropped.
    EXPECT_EQ(o.edge(1).fill0, &o.fills[0]);
    EXPECT_EQ(o.edge(1).fill1, &o.fills[1]);
    EXPECT_EQ(o.shape.edgeCount, 2);
}

TEST(MergeCoincidentEdges, LongerRunsTakeTheFirstFillOfEachSide)
{
    Outline o({line(0, 0, 0, 5), line(0, 0, 0, 5), line(0, 0, 0, 5), line(0, 0, 0, 5)});
    // Edges 1 and 2 compete for side 0, edges 3 and 0 for side 1. Whichever edge is kept, neither
    // of its sides may end up empty.
    o.edge(1).fill0 = &o.fills[1];
    o.edge(2).fill0 = &o.fills[2];
    o.edge(3).fill1 = &o.fills[3];
    o.edge(0).fill1 = &o.fills[0];
    ZFShapeEdge* next = nullptr;
    ASSERT_TRUE(o.shape.mergeCoincidentEdges(o.shape.firstEdge, &next));
    ASSERT_EQ(o.shape.edgeCount, 1);
    ZFShapeEdge* kept = o.shape.firstEdge;
    EXPECT_EQ(kept->next, nullptr);
    EXPECT_NE(kept->fill0, nullptr);
    EXPECT_NE(kept->fill1, nullptr);
}

TEST(MergeCoincidentEdges, OnlyIdenticalEdgesMerge)
{
    // left is the number of edges that remain: 1 if the pair merged, 2 if not. In the case of a
    // curve against a straight edge all coordinates are equal, since the curve's control point
    // lies on its end, so only the straight flag keeps them apart.
    struct Case {
        char const* what;
        ZFShapeEdge a, b;
        int left;
    } const cases[] = {
        {"opposite directions", line(0, 0, 5, 5), line(5, 5, 0, 0), 1},
        {"different ends", line(0, 0, 5, 5), line(0, 0, 6, 6), 2},
        {"curves with other control points", curve(0, 0, 3, 1, 5, 5), curve(0, 0, 1, 3, 5, 5), 2},
        {"same curves", curve(0, 0, 3, 1, 5, 5), curve(0, 0, 3, 1, 5, 5), 1},
        {"curve against straight", curve(0, 0, 5, 5, 5, 5), line(0, 0, 5, 5), 2},
        {"level edges both ways", line(0, 3, 5, 3), line(5, 3, 0, 3), 1},
    };
    for (Case const& c : cases) {
        Outline o({c.a, c.b});
        // Both fills are on side 0, so they also compete when the edges run the same way; that
        // does not prevent the merge.
        o.edge(0).fill0 = &o.fills[0];
        o.edge(1).fill0 = &o.fills[1];
        ZFShapeEdge* next = nullptr;
        ASSERT_TRUE(o.shape.mergeCoincidentEdges(o.shape.firstEdge, &next));
        EXPECT_EQ(o.shape.edgeCount, c.left) << c.what;
        EXPECT_EQ(int(o.list().size()), c.left) << c.what;
    }
}

TEST(MergeCoincidentEdges, StopsAtTheNextOutlineAndSkipsUnfilledEdges)
{
    // All five edges cover the same segment, so only a missing fill or the start of another
    // outline can keep them from merging.
    Outline o({line(0, 0, 0, 5), line(0, 5, 0, 0), line(0, 0, 0, 5), line(0, 0, 0, 5), line(0, 0, 0, 5)});
    o.edge(0).startsOutline = 1;
    o.edge(0).fill0 = &o.fills[0];
    // Edge 1 has no fill: it is left alone, not turned over.
    o.edge(2).fill1 = &o.fills[1];
    o.edge(3).startsOutline = 1; // the next outline
    o.edge(3).fill0 = &o.fills[2];
    o.edge(4).fill1 = &o.fills[3];
    ZFShapeEdge* next = nullptr;
    ASSERT_TRUE(o.shape.mergeCoincidentEdges(&o.edge(0), &next));
    // The edge handed back begins the second outline and is what the next call takes as its start.
    EXPECT_EQ(next, &o.edge(3));
    EXPECT_EQ(o.shape.edgeCount, 4); // edges 0 and 2 merged; the rest untouched
    EXPECT_EQ(o.edge(1).flipped, 0);
    EXPECT_EQ(o.edge(1).y0, 5);
    // Edge 4 would have brought a fill for this side, so null shows that the first call did not
    // reach into the second outline.
    EXPECT_EQ(o.edge(3).fill1, nullptr);
    // The next outline merges on its own call.
    ZFShapeEdge* after = &o.edge(0);
    ASSERT_TRUE(o.shape.mergeCoincidentEdges(next, &after));
    EXPECT_EQ(after, nullptr);
    EXPECT_EQ(o.shape.edgeCount, 3);
}

TEST(MergeCoincidentEdges, NothingFilledChangesNothing)
{
    // Two identical upward edges: with fills they would be turned over and merged into one.
    Outline o({line(0, 5, 0, 0), line(0, 5, 0, 0)});
    ZFShapeEdge* next = &o.edge(0);
    ASSERT_TRUE(o.shape.mergeCoincidentEdges(o.shape.firstEdge, &next));
    EXPECT_EQ(next, nullptr);
    EXPECT_EQ(o.shape.edgeCount, 2);
    EXPECT_EQ(o.edge(0).y0, 5);
    EXPECT_EQ(o.edge(0).flipped, 0);
}

} // namespace
