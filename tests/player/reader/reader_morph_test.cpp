// The SWF reader's morph shapes (DefineMorphShape).
#include "player/reader/reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/model/morph.h"
#include "reader_fixture.h"

namespace {

using namespace zfread;

// A DefineMorphShape body of id 9: the fill and line style pairs given,
// then the start and end edge records.
SwfWriter morph(SwfWriter const& fills, SwfWriter const& lines, SwfWriter const& startEdges, SwfWriter const& endEdges)
{
    SwfWriter w;
    w.u16(9).rect(0, 100, 0, 100).rect(0, 200, 0, 200);
    SwfWriter after;
    after.raw(fills).raw(lines).raw(startEdges);
    w.u32(uint32_t(after.bytes.size())).raw(after).raw(endEdges);
    return w;
}

SwfWriter oneSolid(int startAlpha, int endAlpha)
{
    return SwfWriter().u8(1).u8(0).rgb(10, 20, 30, startAlpha, true).rgb(10, 20, 30, endAlpha, true);
}

SwfWriter oneLine(int startWidth, int endWidth)
{
    return SwfWriter().u8(1).u16(uint32_t(startWidth)).u16(uint32_t(endWidth)).rgb(1, 2, 3, 255, true).rgb(1, 2, 3,
                                                                                                             255, true);
}

// Start edges: a square running clockwise on the screen, fill 1 on the
// FillStyle1 side (its inside), line 1.
SwfWriter squareEdges(int size)
{
    SwfWriter w;
    w.u8(0x11).styleChange(0x0D, 0, 0, 0, 1, 1, 1, 1);
    return w.line(size, 0).line(0, size).line(-size, 0).line(0, -size).shapeEnd();
}

SwfWriter plainEdges(std::vector<std::vector<int>> const& moves)
{
    SwfWriter w;
    w.u8(0x00).moveTo(0, 0);
    for (std::vector<int> const& m : moves) {
        if (m.size() == 2)
            w.line(m[0], m[1]);
        else
            w.curve(m[0], m[1], m[2], m[3]);
    }
    return w.shapeEnd();
}

ZFMorph* morphOf(Loaded const& l)
{
    return l.as<ZFMorph>(9, ZFChar::kMorph);
}

TEST(ZFReaderMorphs, EqualEndsDifferInNothing)
{
    SwfFileBuilder file;
    file.tag(46, morph(oneSolid(255, 255), oneLine(20, 20), squareEdges(100),
                       plainEdges({{100, 0}, {0, 100}, {-100, 0}, {0, -100}})));
    Loaded l(wellFormed(file));
    ZFMorph* m = morphOf(l);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->fillsDiffer, 0);
    EXPECT_EQ(m->linesDiffer, 0);
    EXPECT_EQ(m->edgesDiffer, 0);
    EXPECT_EQ(m->startShape->bounds.xMax, 100.0f);
    EXPECT_EQ(m->endShape->bounds.xMax, 200.0f);
    ZFFillStyleArray const* startFills = m->startShape->fillStyles.data[0];
    ZFFillStyleArray const* endFills = m->endShape->fillStyles.data[0];
    EXPECT_EQ(startFills->entries[0].color, zfColor(30, 20, 10, 255));
    // Start edges keep their fills on the sides the records give, as a
    // plain shape's (fill 1 on the FillStyle1 side); the end edges carry the
    // styles at the same positions.
    ZFShapeEdge const& s = m->startShape->edges.data[0];
    ZFShapeEdge const& e = m->endShape->edges.data[0];
    EXPECT_EQ(s.fill0, nullptr);
    EXPECT_EQ(s.fill1, startFills->entries);
    EXPECT_EQ(e.fill0, nullptr);
    EXPECT_EQ(e.fill1, endFills->entries);
    EXPECT_EQ(e.line, m->endShape->lineStyles.data[0]->entries);
    // Straight edges get their midpoint as control point.
    EXPECT_EQ(s.cx, 50);
    EXPECT_EQ(s.cy, 0);
    // The current shape is a copy of the start, in tables of its own.
    ZFShape const* c = m->current;
    ASSERT_EQ(c->edges.count, 4);
    ZFFillStyleArray const* currentFills = c->fillStyles.data[0];
    EXPECT_EQ(c->edges.data[0].fill0, nullptr);
    EXPECT_EQ(c->edges.data[0].fill1, currentFills->entries);
    EXPECT_EQ(currentFills->entries[0].color, zfColor(30, 20, 10, 255));
    EXPECT_EQ(c->lineStyles.data[0]->entries[0].width, 20);
    EXPECT_EQ(c->firstEdge, c->edges.data);
}

TEST(ZFReaderMorphs, EndEdgesTakeTheOutlinesOfTheStart)
{
    // Two outlines in the start edges, parted by a record that resets the
    // pen and all styles; the end edges have only moves, as every end shape
    // has. Each end edge begins an outline where its start edge does, so the
    // end shape is drawn outline by outline as the start is.
    SwfWriter start;
    start.u8(0x11).styleChange(0x03, 0, 0, 1, 0, 0, 1, 1).line(10, 0).line(0, 10).line(-10, 0);
    start.styleChange(0x0F, 0, 0, 0, 0, 0, 1, 1, 2).styleChange(0x03, 20, 0, 1, 0, 0, 1, 1).line(10, 0).line(0, 10);
    start.shapeEnd();
    SwfWriter end;
    end.u8(0x00).moveTo(0, 0).line(20, 0).line(0, 20).line(-20, 0).moveTo(40, 0).line(20, 0).line(0, 20);
    end.shapeEnd();
    SwfFileBuilder file;
    file.tag(46, morph(oneSolid(255, 255), SwfWriter().u8(0), start, end));
    Loaded l(anyMovie(file));
    ZFMorph* m = morphOf(l);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->startShape->edges.count, 5);
    ASSERT_EQ(m->endShape->edges.count, 5);
    for (int i = 0; i < 5; ++i) {
        int starts = i == 0 || i == 3 ? 1 : 0;
        EXPECT_EQ(m->startShape->edges.data[i].startsOutline, starts) << i;
        EXPECT_EQ(m->endShape->edges.data[i].startsOutline, starts) << i;
    }
    // The end state keeps them.
    ASSERT_TRUE(m->setRatio(65535));
    EXPECT_EQ(m->current->edges.data[3].x0, 40);
    EXPECT_EQ(m->current->edges.data[3].startsOutline, 1);
}

TEST(ZFReaderMorphs, WhatSetsTheDifferFlags)
{
    SwfWriter square = squareEdges(100);
    SwfWriter same = plainEdges({{100, 0}, {0, 100}, {-100, 0}, {0, -100}});
    SwfWriter gradientMoved;
    gradientMoved.u8(1).u8(0x10).matrix(0, 0).matrix(1, 0).u8(1).u8(0).rgb(1, 1, 1, 255, true).u8(0).rgb(1, 1, 1, 255,
                                                                                                         true);
    SwfWriter bitmapSame;
    bitmapSame.u8(1).u8(0x41).u16(7).matrix(5, 5).matrix(5, 5);
    struct Case {
        std::string what;
        SwfWriter fills;
        SwfWriter lines;
        int fillsDiffer;
        int linesDiffer;
    } const cases[] = {
        {"alpha", oneSolid(255, 254), oneLine(20, 20), 1, 0},
        {"gradient translation", gradientMoved, oneLine(20, 20), 1, 0},
        {"bitmap", bitmapSame, oneLine(20, 20), 0, 0},
        {"line width", oneSolid(255, 255), oneLine(20, 21), 0, 1},
    };
    for (Case const& c : cases) {
        SwfFileBuilder file;
        file.tag(46, morph(c.fills, c.lines, square, same));
        Loaded l(anyMovie(file));
        ZFMorph* m = morphOf(l);
        ASSERT_NE(m, nullptr) << c.what;
        EXPECT_EQ(m->fillsDiffer, c.fillsDiffer) << c.what;
        EXPECT_EQ(m->linesDiffer, c.linesDiffer) << c.what;
        EXPECT_EQ(m->edgesDiffer, 0) << c.what;
        // Lines that differ are left for the ratio to fill.
        EXPECT_EQ(m->current->lineStyles.data[0]->entries[0].width, c.linesDiffer ? 0 : 20) << c.what;
    }
}

TEST(ZFReaderMorphs, GradientPairsPastEight)
{
    SwfWriter fills;
    fills.u8(1).u8(0x12).matrix(0, 0).matrix(0, 0).u8(9);
    for (int k = 0; k < 9; ++k)
        fills.u8(k * 10).rgb(k, 0, 0, 255, true).u8(k * 10).rgb(k, 0, 0, k == 4 ? 200 : 255, true);
    SwfFileBuilder file;
    file.tag(46, morph(fills, oneLine(1, 1), squareEdges(10), plainEdges({{10, 0}, {0, 10}, {-10, 0}, {0, -10}})));
    Loaded l(anyMovie(file));
    ZFMorph* m = morphOf(l);
    ASSERT_NE(m, nullptr);
    ZFFillStyle const& s = m->startShape->fillStyles.data[0]->entries[0];
    ZFFillStyle const& e = m->endShape->fillStyles.data[0]->entries[0];
    EXPECT_EQ(s.gradient.count, 8);
    EXPECT_EQ(e.gradient.count, 8);
    EXPECT_EQ(s.gradient.ratios[7], 80);
    EXPECT_EQ(s.gradient.colors[7], zfColor(0, 0, 8, 255));
    EXPECT_EQ(s.gradient.opaque, 0);
    EXPECT_EQ(e.gradient.opaque, 0);
    EXPECT_EQ(m->fillsDiffer, 1);
    EXPECT_NE(s.gradient.texture, nullptr);
    EXPECT_NE(e.gradient.texture, nullptr);
}

TEST(ZFReaderMorphs, EdgesThatDiffer)
{
    // A straight start edge against a curved end edge; the straight one's
    // control point is its midpoint, (-3 + 0) / 2 giving -1.
    SwfWriter start;
    start.u8(0x11).styleChange(0x03, -3, 4, 1, 0, 0, 1, 1).line(3, 0).line(0, 3).shapeEnd();
    SwfFileBuilder file;
    file.tag(46, morph(oneSolid(255, 255), oneLine(1, 1), start, plainEdges({{1, 1, 1, 1}, {0, 3}})));
    Loaded l(anyMovie(file));
    ZFMorph* m = morphOf(l);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->edgesDiffer, 1);
    ZFShapeEdge const& s = m->startShape->edges.data[0];
    EXPECT_EQ(s.cx, -1); // (-3 + 0) / 2
    EXPECT_EQ(s.cy, 4);
    ZFShapeEdge const& t = m->endShape->edges.data[1];
    EXPECT_EQ(t.cx, 2);
    EXPECT_EQ(t.cy, 3);

    // Ends near the 32-bit limit (the farthest move, then the longest
    // edge): the sum of the ends passes it, the midpoint does not.
    int32_t const far = (int32_t(1) << 30) - 1;
    int32_t const step = 65535;
    SwfWriter wide;
    wide.u8(0x11).styleChange(0x03, far, -far, 1, 0, 0, 1, 1).line(step, 0).line(0, -step).shapeEnd();
    SwfFileBuilder wideFile;
    wideFile.tag(46, morph(oneSolid(255, 255), oneLine(1, 1), wide, plainEdges({{1, 1, 1, 1}, {0, 3}})));
    Loaded w(anyMovie(wideFile));
    ZFMorph* wm = morphOf(w);
    ASSERT_NE(wm, nullptr);
    ZFShapeEdge const& ws = wm->startShape->edges.data[0];
    EXPECT_EQ(ws.x1, far + step);
    EXPECT_EQ(ws.cx, int32_t((int64_t(far) + far + step) / 2));
    EXPECT_EQ(ws.cy, -far);
    ZFShapeEdge const& wl = wm->startShape->edges.data[1];
    EXPECT_EQ(wl.y1, -far - step);
    EXPECT_EQ(wl.cy, int32_t((-int64_t(far) - far - step) / 2));

    // Same kinds, other points.
    SwfFileBuilder moved;
    moved.tag(46, morph(oneSolid(255, 255), oneLine(1, 1), squareEdges(10),
                        plainEdges({{10, 0}, {0, 10}, {-10, 0}, {0, -11}})));
    Loaded n(anyMovie(moved));
    ASSERT_NE(morphOf(n), nullptr);
    EXPECT_EQ(morphOf(n)->edgesDiffer, 1);
}

TEST(ZFReaderMorphs, FailingMorphs)
{
    SwfWriter moreTables;
    // A style change with new styles (flag 0x10) and a move by 0 bits.
    moreTables.u8(0x11).ub(1, 0).ub(5, 0x11).ub(5, 0);
    moreTables.u8(0).u8(0).ub(4, 0).ub(4, 0).line(5, 0).shapeEnd();
    struct Case {
        std::string what;
        SwfWriter body;
    } const cases[] = {
        {"4 start edges, 5 end edges",
         morph(oneSolid(255, 255), oneLine(1, 1), squareEdges(10),
               plainEdges({{10, 0}, {0, 10}, {-10, 0}, {0, -5}, {0, -5}}))},
        {"a second table", morph(oneSolid(255, 255), oneLine(1, 1), moreTables, plainEdges({{5, 0}}))},
        {"fill pairs past the tag", SwfWriter().u16(9).rect(0, 1, 0, 1).rect(0, 1, 0, 1).u32(0).u8(0xFF).u16(60000)},
        {"line pairs past the tag",
         SwfWriter().u16(9).rect(0, 1, 0, 1).rect(0, 1, 0, 1).u32(0).u8(0).u8(20).raw(Bytes(200, 0))},
        {"no end edges", morph(oneSolid(255, 255), oneLine(1, 1), squareEdges(10), SwfWriter())},
    };
    for (Case const& c : cases) {
        SwfFileBuilder file;
        file.tag(46, c.body);
        addMarker(file);
        Loaded l(anyMovie(file));
        EXPECT_EQ(l.character(9), nullptr) << c.what;
        EXPECT_EQ(l.shape(99), nullptr) << c.what;
    }
}

} // namespace
