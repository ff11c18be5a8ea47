/*
 * Checks a shape's style tables, its edge list, its gradient textures and the copying of all these
 * between shapes. Edges point into the fill and line tables of their own shape, so a copy has to
 * find the entry at the same position in the target's tables. Gradients take counted textures from
 * a shared list, which drops a texture when its last user gives it back. The target of a copy gets
 * its tables before the copy is made, and a texture list has to outlive the shapes that use it.
 */
#include "player/model/shape.h"

#include <gtest/gtest.h>

#include "support/alloc_failure.h"

namespace {

// A shape with one fill table of n entries and one line table of m.
ZFShape* shapeWithTables(int fills, int lines)
{
    // The caller owns the shape and deletes it. A size of 0 still adds a table, one without
    // entries.
    ZFShape* s = new ZFShape(0);
    EXPECT_TRUE(s->fillStyles.append(ZFFillStyleArray::create(fills)));
    EXPECT_TRUE(s->lineStyles.append(ZFLineStyleArray::create(lines)));
    return s;
}

ZFShapeEdge edge(int x0, int y0, int x1, int y1)
{
    ZFShapeEdge e = ZFShapeEdge();
    e.straight = 1;
    e.x0 = x0;
    e.y0 = y0;
    e.x1 = x1;
    e.y1 = y1;
    e.cx = x1;
    e.cy = y1;
    return e;
}

// Two stops, from a red of the given level to white. Gradients of the same type and level share a
// texture; another type or level needs one of its own.
void makeGradient(ZFFillStyle& f, uint8_t type, int level)
{
    f.type = type;
    f.gradient.count = 2;
    f.gradient.colors[0] = zfColor(uint8_t(level), 0, 0, 255);
    f.gradient.colors[1] = zfColor(255, 255, 255, 255);
    f.gradient.ratios[1] = 255;
}

TEST(ZFShape, NewShape)
{
    ZFShape* s = new ZFShape(42);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, ZFChar::kShape);
    EXPECT_EQ(s->id, 42);
    EXPECT_EQ(s->firstEdge, nullptr);
    EXPECT_EQ(s->edgeCount, 0);
    EXPECT_EQ(s->edges.count, 0);
    s->linkEdges(); // no edges: still nothing
    EXPECT_EQ(s->firstEdge, nullptr);
    EXPECT_EQ(s->edgeCount, 0);
    EXPECT_TRUE(s->finishEdges());
    EXPECT_TRUE(s->finishShape());
    s->addRef();
    // The shape is given up through its reference count here, with no delete.
    s->unref();
}

TEST(ZFShape, FillTableEntriesStartOpaqueWithoutTexture)
{
    ZFFillStyleArray* table = ZFFillStyleArray::create(3);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table->entries[i].gradient.count, 0);
        EXPECT_EQ(table->entries[i].gradient.texture, nullptr);
        EXPECT_EQ(table->entries[i].gradient.opaque, 1);
        EXPECT_EQ(table->entries[i].painter, nullptr);
    }
    ZFFillStyleArray::destroy(table);
    // A negative size counts as 0 and still gives a table, so null is left to mean that memory ran
    // out.
    ZFFillStyleArray* none = ZFFillStyleArray::create(-2);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->count, 0);
    ZFFillStyleArray::destroy(none);
    // Making a table takes more than one allocation, so create has to return null both when the
    // first fails and when a later one does.
    for (int allowed = 0; allowed < 2; ++allowed) {
        ZBAllocFailure fail(allowed);
        EXPECT_EQ(ZFFillStyleArray::create(2), nullptr) << allowed;
        EXPECT_EQ(ZFLineStyleArray::create(2), nullptr) << allowed;
    }
}

TEST(ZFShape, LinkEdgesChainsTheArray)
{
    ZFShape s(0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(s.edges.append(edge(i, 0, i + 1, 0)));
    s.linkEdges();
    EXPECT_EQ(s.edgeCount, 3);
    EXPECT_EQ(s.firstEdge, &s.edges.data[0]);
    EXPECT_EQ(s.edges.data[0].next, &s.edges.data[1]);
    EXPECT_EQ(s.edges.data[1].next, &s.edges.data[2]);
    EXPECT_EQ(s.edges.data[2].next, nullptr);
    EXPECT_EQ(s.edges.data[0].prev, nullptr);
    EXPECT_EQ(s.edges.data[2].prev, &s.edges.data[1]);
}

TEST(ZFShape, ResolveTexturesTakesEveryGradientFromTheList)
{
    // Declared before the shape is made and still alive when it is deleted, because the shape
    // hands its textures back to this list.
    ZFGradTexList list(0);
    ZFShape* s = shapeWithTables(3, 0);
    // A second table, so that resolving cannot stop after the first.
    ASSERT_TRUE(s->fillStyles.append(ZFFillStyleArray::create(1)));
    ZFFillStyle* first = s->fillStyles.data[0]->entries;
    makeGradient(first[0], ZFFillStyle::kLinearGradient, 1);
    first[1].type = ZFFillStyle::kSolid;
    makeGradient(first[2], ZFFillStyle::kRadialGradient, 1);
    makeGradient(s->fillStyles.data[1]->entries[0], ZFFillStyle::kLinearGradient, 1);
    ASSERT_TRUE(s->resolveTextures(&list));
    ZFGradTex* linear = first[0].gradient.texture;
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->linear, 1);
    EXPECT_EQ(first[1].gradient.texture, nullptr);
    ASSERT_NE(first[2].gradient.texture, nullptr);
    EXPECT_EQ(first[2].gradient.texture->linear, 0);
    EXPECT_EQ(s->fillStyles.data[1]->entries[0].gradient.texture, linear); // the second table too
    // The linear gradients of both tables are alike and share one texture, hence two users. The
    // radial one has its own, which makes two textures in the list.
    EXPECT_EQ(linear->refCount(), 2);
    EXPECT_EQ(list.textures.count, 2);
    delete s; // hands every texture back
    EXPECT_EQ(list.textures.count, 0);
}

TEST(ZFShape, ResolveTexturesFailsWithoutMemory)
{
    ZFGradTexList list(0);
    ZFShape* s = shapeWithTables(1, 0);
    makeGradient(s->fillStyles.data[0]->entries[0], ZFFillStyle::kLinearGradient, 1);
    {
        ZBAllocFailure fail;
        EXPECT_FALSE(s->resolveTextures(&list));
    }
    // The pointer stays null, so deleting the shape has no texture to hand back.
    EXPECT_EQ(s->fillStyles.data[0]->entries[0].gradient.texture, nullptr);
    delete s;
}

TEST(ZFShape, CopyEdgesMovesStylePointersToTheSamePositions)
{
    ZFShape* from = shapeWithTables(3, 2);
    ZFShape* to = shapeWithTables(3, 2);
    ZFFillStyle* fills = from->fillStyles.data[0]->entries;
    ZFShapeEdge a = edge(1, 2, 3, 4);
    // Points at entry 2 of the source's table. The copy must point at entry 2 of the target's own
    // table, or it would dangle once the source is deleted.
    a.fill1 = &fills[2];
    a.line = &from->lineStyles.data[0]->entries[1];
    a.startsOutline = 1;
    ZFShapeEdge b = edge(3, 4, 5, 6);
    b.straight = 0;
    b.cx = 9;
    b.cy = 8;
    b.fill0 = &fills[0];
    b.flipped = 1;
    ASSERT_TRUE(from->edges.append(a));
    ASSERT_TRUE(from->edges.append(b));
    from->bounds = ZFBounds{1, 9, 2, 8};
    from->empty = 0;
    ASSERT_TRUE(to->copyEdges(*from));
    ASSERT_EQ(to->edges.count, 2);
    ZFShapeEdge const& ca = to->edges.data[0];
    ZFShapeEdge const& cb = to->edges.data[1];
    EXPECT_EQ(ca.fill0, nullptr);
    EXPECT_EQ(ca.fill1, &to->fillStyles.data[0]->entries[2]);
    EXPECT_EQ(ca.line, &to->lineStyles.data[0]->entries[1]);
    EXPECT_EQ(ca.startsOutline, 1);
    EXPECT_EQ(cb.fill0, &to->fillStyles.data[0]->entries[0]);
    EXPECT_EQ(cb.straight, 0);
    EXPECT_EQ(cb.cx, 9);
    EXPECT_EQ(cb.cy, 8);
    EXPECT_EQ(cb.x1, 5);
    EXPECT_EQ(cb.flipped, 0); // not copied
    EXPECT_EQ(to->bounds.xMax, 9.0f);
    // copyEdges also links the copied edges, so no separate call to linkEdges is needed.
    EXPECT_EQ(to->firstEdge, &to->edges.data[0]);
    EXPECT_EQ(to->edgeCount, 2);
    delete from;
    delete to;
}

TEST(ZFShape, CopyEdgesDropsPointersWithoutATarget)
{
    ZFShape* from = shapeWithTables(3, 0);
    // This table ends at entry 1, so the source's entry 2 has no counterpart here.
    ZFShape* smaller = shapeWithTables(2, 0);
    ZFShape* bare = new ZFShape(0);
    // Belongs to no shape, so the test destroys it itself.
    ZFFillStyleArray* other = ZFFillStyleArray::create(1);
    ZFShapeEdge e = edge(0, 0, 1, 1);
    e.fill0 = &from->fillStyles.data[0]->entries[2]; // beyond the smaller table
    e.fill1 = &other->entries[0];                     // not in the source's first table
    ASSERT_TRUE(from->edges.append(e));
    ASSERT_TRUE(smaller->copyEdges(*from));
    EXPECT_EQ(smaller->edges.data[0].fill0, nullptr);
    EXPECT_EQ(smaller->edges.data[0].fill1, nullptr);
    // The target has no fill table at all, and the pointer again becomes null.
    ASSERT_TRUE(bare->copyEdges(*from));
    EXPECT_EQ(bare->edges.data[0].fill0, nullptr);
    ZFFillStyleArray::destroy(other);
    delete from;
    delete smaller;
    delete bare;
}

TEST(ZFShape, CopyEdgesWithoutMemoryFails)
{
    ZFShape* from = shapeWithTables(0, 0);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(from->edges.append(edge(i, 0, i, 1)));
    ZFShape to(0);
    ZBAllocFailure fail;
    EXPECT_FALSE(to.copyEdges(*from));
    // A failed copy leaves no edges behind, not even part of them.
    EXPECT_EQ(to.edges.count, 0);
    delete from;
}

TEST(ZFShape, CopyStylesCountsTextures)
{
    ZFGradTexList list(0);
    ZFShape* from = shapeWithTables(2, 2);
    // One line style against the source's two: the copy still succeeds, and the entry that both
    // tables have is taken over.
    ZFShape* to = shapeWithTables(2, 1);
    makeGradient(from->fillStyles.data[0]->entries[0], ZFFillStyle::kLinearGradient, 1);
    // Another level than the source's, so the target starts with a texture of its own and the list
    // holds two.
    makeGradient(to->fillStyles.data[0]->entries[0], ZFFillStyle::kLinearGradient, 200);
    from->fillStyles.data[0]->entries[1].color = zfColor(1, 2, 3, 4);
    from->lineStyles.data[0]->entries[0] = ZFLineStyle{40, zfColor(5, 6, 7, 8)};
    from->lineStyles.data[0]->entries[1] = ZFLineStyle{60, zfColor(9, 9, 9, 9)};
    ASSERT_TRUE(from->resolveTextures(&list));
    ASSERT_TRUE(to->resolveTextures(&list));
    ZFGradTex* source = from->fillStyles.data[0]->entries[0].gradient.texture;
    EXPECT_EQ(list.textures.count, 2);
    EXPECT_TRUE(to->copyFillStyles(*from));
    EXPECT_EQ(to->fillStyles.data[0]->entries[0].gradient.texture, source);
    // The copy shares the texture, so its count goes from 1 to 2, while the target's former
    // texture loses its only user and leaves the list.
    EXPECT_EQ(source->refCount(), 2);
    EXPECT_EQ(list.textures.count, 1); // the replaced texture went
    EXPECT_EQ(to->fillStyles.data[0]->entries[1].color, zfColor(1, 2, 3, 4));
    EXPECT_TRUE(to->copyLineStyles(*from));
    EXPECT_EQ(to->lineStyles.data[0]->entries[0].width, 40);
    EXPECT_EQ(to->lineStyles.data[0]->entries[0].color, zfColor(5, 6, 7, 8));
    // A copy onto itself keeps the count.
    ZFFillStyle& f = to->fillStyles.data[0]->entries[0];
    // Source and target are the same entry, so the texture taken and the texture given back are
    // one, and the count of 2 must come out unchanged.
    f.copy(f);
    EXPECT_EQ(source->refCount(), 2);
    // Deleting one shape gives back one use; the texture stays for the other shape until that goes
    // too.
    delete from;
    EXPECT_EQ(source->refCount(), 1);
    delete to;
    EXPECT_EQ(list.textures.count, 0);
}

} // namespace
