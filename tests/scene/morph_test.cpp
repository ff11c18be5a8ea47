/*
 * Checks a morph character, which creates and deletes its own start and end shapes. Edges go
 * straight into either shape, and a single call computes the bounds of both.
 */
#include "scene/morph.h"

#include <gtest/gtest.h>

namespace {

TEST(FGMorph, NewMorph)
{
    FGMorph* m = new FGMorph();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kind, FGChar::kMorph);
    EXPECT_EQ(m->id, 0);
    EXPECT_TRUE(m->used);
    EXPECT_EQ(m->refCount(), 0);
    ASSERT_NE(m->start, nullptr);
    ASSERT_NE(m->end, nullptr);
    EXPECT_TRUE(m->empty());
    m->addRef();
    m->unref(); // deletes both shapes with it (the sanitizer checks)
}

TEST(FGMorph, EmptyFollowsTheStartShape)
{
    FGMorph m;
    m.end->addLine(FGPoint(0, 0), FGPoint(10, 0));
    // Edges in the end shape alone do not count; only the start decides.
    EXPECT_TRUE(m.empty());
    m.start->addLine(FGPoint(0, 0), FGPoint(10, 0));
    EXPECT_FALSE(m.empty());
}

TEST(FGMorph, KeepsDegenerateEdges)
{
    FGMorph m;
    m.start->addEdge(FGPoint(3, 3), FGPoint(3, 3));
    m.end->addEdge(FGPoint(4, 4), FGPoint(4, 4));
    m.end->addEllipse(FGPoint(0, 0), FGPoint(2, 2));
    EXPECT_EQ(m.start->edges.count, 1);
    // One zero-length edge plus eight from the ellipse. A plain shape drops the zero-length edge,
    // as the last check shows.
    EXPECT_EQ(m.end->edges.count, 9);
    FGShape plain;
    plain.addEdge(FGPoint(3, 3), FGPoint(3, 3));
    EXPECT_EQ(plain.edges.count, 0);
}

TEST(FGMorph, ComputeBounds)
{
    FGMorph m;
    m.start->addLine(FGPoint(0, 0), FGPoint(10, 20));
    m.end->addLine(FGPoint(-5, 0), FGPoint(30, 40));
    m.computeBounds();
    EXPECT_TRUE(m.start->bounds == FGRect(0, 10, 0, 20));
    EXPECT_TRUE(m.end->bounds == FGRect(-5, 30, 0, 40));
}

} // namespace
