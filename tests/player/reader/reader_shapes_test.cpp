// The SWF reader's bit fields, records, style arrays, shape records and
// DefineShape tags.
#include "player/reader/reader.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "reader_fixture.h"
#include "support/alloc_failure.h"

namespace {

using namespace zfread;

TEST(ZFReaderBits, UnsignedAndSignedFields)
{
    // 1011 0110 0111 1111 1000 0000 ...
    FieldReader r({0xB6, 0x7F, 0x80, 0x01, 0x02, 0x03, 0x04, 0xFF});
    EXPECT_EQ(r->readUB(0), 0u);
    EXPECT_EQ(r.used(), 0u); // nothing read
    EXPECT_EQ(r->readUB(1), 1u);
    EXPECT_EQ(r->readSB(1), 0);
    EXPECT_EQ(r->readSB(1), -1);      // a set bit alone
    EXPECT_EQ(r->readUB(5), 0x16u);   // 10110
    EXPECT_EQ(r->readSB(4), 7);       // 0111
    EXPECT_EQ(r->readSB(5), -1);      // 1111 and the top bit of 0x80
    EXPECT_EQ(r->readUB(3), 0u);      // the rest of 0x80
    EXPECT_EQ(r->readU8(), 0x01);     // a byte field starts at the next byte
    EXPECT_EQ(r->bitCount, 0);
    EXPECT_EQ(r->readUB(32), 0x020304FFu);
    EXPECT_FALSE(r->overrun);
    EXPECT_EQ(r->readUB(1), 0u); // past the end
    EXPECT_TRUE(r->overrun);
}

TEST(ZFReaderBits, WidthsAbove32FailTheTag)
{
    FieldReader r({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(r->readSB(32), -1);
    EXPECT_FALSE(r->overrun);
    EXPECT_EQ(r->readUB(33), 0u);
    EXPECT_TRUE(r->overrun);
}

TEST(ZFReaderRecords, Rectangles)
{
    struct Case {
        Bytes bytes;
        ZFRect rect;
        size_t used;
    } const cases[] = {
        {{0x00, 0xEE}, {0, 0, 0, 0}, 1},
        // Nbits 15: 5 + 60 bits, nine bytes: 1, -1, 16383, -16384.
        {SwfWriter().rect(1, -1, 16383, -16384, 15).bytes, {1, -1, 16383, -16384}, 9},
        // 31 bits: the widest values.
        {SwfWriter().rect(0x3FFFFFFF, -0x40000000, -1, 0, 31).bytes, {0x3FFFFFFF, -0x40000000, -1, 0}, 17},
    };
    for (Case const& c : cases) {
        FieldReader r(c.bytes);
        ZFRect got = r->readRect();
        EXPECT_EQ(got.xMin, c.rect.xMin);
        EXPECT_EQ(got.xMax, c.rect.xMax);
        EXPECT_EQ(got.yMin, c.rect.yMin);
        EXPECT_EQ(got.yMax, c.rect.yMax);
        EXPECT_EQ(r.used(), c.used);
        EXPECT_FALSE(r->overrun);
    }
    EXPECT_EQ(cases[1].bytes[0], 0x78); // the byte that announces 15 bits
}

TEST(ZFReaderRecords, Matrices)
{
    struct Case {
        Bytes bytes;
        std::string matrix;
        size_t used;
    } const cases[] = {
        {{0x00, 0xEE}, "[1 1 0 0 0 0]", 1},
        {SwfWriter().matrix(-7, 300).bytes, "[1 1 0 0 -7 300]", 4},
        {SwfWriter().matrix(0, 0, 98304, -65536).bytes, "[1.5 -1 0 0 0 0]", 6},
        {SwfWriter().matrix(1, 2, 65536, 65536, 32768, -8192).bytes, "[1 1 0.5 -0.125 1 2]", 7},
    };
    for (Case const& c : cases) {
        FieldReader r(c.bytes);
        EXPECT_EQ(describeMatrix(r->readMatrix()), c.matrix);
        EXPECT_EQ(r.used(), c.used) << c.matrix;
    }
}

TEST(ZFReaderRecords, ColourTransforms)
{
    struct Case {
        Bytes bytes;
        bool alpha;
        std::string cxform;
    } const cases[] = {
        // Both flags, Nbits 0: every term 0, but the alpha multiplier of a
        // transform without alpha is 256.
        {{0xC0}, false, "{0 0 0 256; 0 0 0 0}"},
        {{0xC0}, true, "{0 0 0 0; 0 0 0 0}"},
        {{0x00}, true, "{256 256 256 256; 0 0 0 0}"},
        {SwfWriter().cxform({}, {-255, 0, 255}, false).bytes, false, "{256 256 256 256; 255 0 -255 0}"},
        {SwfWriter().cxform({10, 20, 30, 40}, {}, true).bytes, true, "{30 20 10 40; 0 0 0 0}"},
    };
    for (Case const& c : cases) {
        FieldReader r(c.bytes);
        EXPECT_EQ(describeCxform(r->readCXForm(c.alpha)), c.cxform);
        EXPECT_FALSE(r->overrun);
    }
}

// A reader over the shape body after a DefineShape id and bounds.
SwfWriter shapeTag(int id)
{
    SwfWriter w;
    return w.u16(uint32_t(id)).rect(-10, 110, -10, 110);
}

TEST(ZFReaderStyles, FillStyles)
{
    SwfWriter w;
    w.u8(5);
    w.u8(0x00).rgb(1, 2, 3);
    w.u8(0x10).matrix(5, 6).u8(2).u8(0).rgb(10, 20, 30).u8(255).rgb(40, 50, 60);
    w.u8(0x13); // unknown: opaque black, the next byte is the next entry
    w.u8(0x41).u16(77).matrix(0, 0, 20 << 16, 20 << 16);
    w.u8(0x12).matrix(0, 0).u8(10);
    for (int k = 0; k < 10; ++k)
        w.u8(k * 25).rgb(k, k, k);
    FieldReader r(w.bytes);
    ZFFillStyleArray* table = r->readFillStyles(false, false);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(r.used(), w.bytes.size());
    ASSERT_EQ(table->count, 5);
    ZFFillStyle const* e = table->entries;
    EXPECT_EQ(e[0].type, 0);
    EXPECT_EQ(e[0].color, zfColor(3, 2, 1, 255));
    EXPECT_EQ(e[1].type, 0x10);
    EXPECT_EQ(describeMatrix(e[1].matrix), "[1 1 0 0 5 6]");
    EXPECT_EQ(e[1].gradient.count, 2);
    EXPECT_EQ(e[1].gradient.colors[0], zfColor(30, 20, 10, 255));
    EXPECT_EQ(e[1].gradient.ratios[1], 255);
    EXPECT_EQ(e[1].gradient.colors[1], zfColor(60, 50, 40, 255));
    EXPECT_EQ(e[1].gradient.opaque, 1);
    EXPECT_EQ(e[1].gradient.texture, nullptr);
    EXPECT_EQ(e[2].type, 0);
    EXPECT_EQ(e[2].color, zfColor(0, 0, 0, 255));
    EXPECT_EQ(e[3].type, 0x41);
    EXPECT_EQ(e[3].bitmapId, 77);
    EXPECT_EQ(describeMatrix(e[3].matrix), "[20 20 0 0 0 0]");
    // Ten records: count 8, slot 7 holds the tenth.
    EXPECT_EQ(e[4].type, 0x12);
    EXPECT_EQ(e[4].gradient.count, 8);
    EXPECT_EQ(e[4].gradient.ratios[6], 150);
    EXPECT_EQ(e[4].gradient.ratios[7], 225);
    EXPECT_EQ(e[4].gradient.colors[7], zfColor(9, 9, 9, 255));
    ZFFillStyleArray::destroy(table);
}

TEST(ZFReaderStyles, AlphaCountsAndLineStyles)
{
    SwfWriter w;
    w.u8(2).u8(0x00).rgb(1, 2, 3, 128, true);
    w.u8(0x10).matrix(0, 0).u8(2).u8(0).rgb(1, 1, 1, 255, true).u8(255).rgb(2, 2, 2, 254, true);
    w.u8(1).u16(40).rgb(9, 8, 7, 6, true);
    FieldReader r(w.bytes);
    ZFFillStyleArray* fills = r->readFillStyles(true, true);
    ASSERT_NE(fills, nullptr);
    EXPECT_EQ(fills->entries[0].color, zfColor(3, 2, 1, 128));
    EXPECT_EQ(fills->entries[1].gradient.opaque, 0);
    ZFLineStyleArray* lines = r->readLineStyles(true, true);
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->count, 1);
    EXPECT_EQ(lines->entries[0].width, 40);
    EXPECT_EQ(lines->entries[0].color, zfColor(7, 8, 9, 6));
    EXPECT_EQ(r.used(), w.bytes.size());
    ZFFillStyleArray::destroy(fills);
    ZFLineStyleArray::destroy(lines);

    // A count byte of 0xFF: 255 entries without the escape, the 16-bit
    // count after it with the escape.
    SwfWriter counts;
    counts.u8(0xFF).u16(2);
    for (int i = 0; i < 300; ++i)
        counts.u8(0).rgb(i, 0, 0);
    FieldReader plain(counts.bytes);
    ZFFillStyleArray* t255 = plain->readFillStyles(false, false);
    ASSERT_NE(t255, nullptr);
    EXPECT_EQ(t255->count, 255);
    ZFFillStyleArray::destroy(t255);
    FieldReader extended(counts.bytes);
    ZFFillStyleArray* t2 = extended->readFillStyles(true, false);
    ASSERT_NE(t2, nullptr);
    EXPECT_EQ(t2->count, 2);
    ZFFillStyleArray::destroy(t2);
}

TEST(ZFReaderStyles, CountsBeyondTheBytesLeftFailBeforeAllocating)
{
    struct Case {
        Bytes bytes;
        bool line;
        bool alpha;
    } const cases[] = {
        {{0xFF, 0xFF, 0xFF, 0, 0, 0}, false, false}, // 65535 fills in 3 bytes
        {{0xFF, 0xFF, 0xFF, 0, 0, 0}, true, false},
        {{3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0}, true, true}, // 3 x 6 bytes needed, 14 left
        {{2, 0, 0}, false, false},                                   // 2 fills, 1 byte each at least, cut
    };
    for (Case const& c : cases) {
        FieldReader r(c.bytes);
        BlockLimit limit(1024);
        bool made = c.line ? r->readLineStyles(true, c.alpha) != nullptr : r->readFillStyles(true, c.alpha) != nullptr;
        EXPECT_FALSE(made);
        EXPECT_TRUE(r->overrun);
        EXPECT_LE(BlockLimit::largest(), 1024u);
    }
}

// Loads a movie with one DefineShape tag of the code and body, and returns
// the load with the shape at id 1.
struct ShapeLoad {
    Loaded l;
    ZFShape* shape = nullptr;

    ShapeLoad(int code, SwfWriter const& body)
    {
        SwfFileBuilder file;
        file.tag(code, body).showFrame().end();
        l.ok = loadBytes(l.player, file.build());
        EXPECT_TRUE(l.ok);
        shape = l.shape(1);
    }
};

// "x0,y0>x1,y1" (with "^cx,cy" for curves), "*" when it starts an
// outline, then the 1-based indexes of its styles in the table it points
// into (0 for none).
std::string describeEdges(ZFShape const* s)
{
    std::string out;
    int n = 0;
    for (ZFShapeEdge const* e = s->firstEdge; e; e = e->next, ++n) {
        if (!out.empty())
            out += " ";
        if (e->startsOutline)
            out += "*";
        out += std::to_string(e->x0) + "," + std::to_string(e->y0) + ">";
        if (!e->straight)
            out += "^" + std::to_string(e->cx) + "," + std::to_string(e->cy) + ">";
        out += std::to_string(e->x1) + "," + std::to_string(e->y1);
        auto index = [&](ZFFillStyle const* f) {
            for (int t = 0; t < s->fillStyles.count; ++t) {
                ZFFillStyleArray const* table = s->fillStyles.data[t];
                if (f >= table->entries && f < table->entries + table->count)
                    return std::to_string(f - table->entries + 1);
            }
            return std::string(f ? "?" : "0");
        };
        std::string line = "0";
        for (int t = 0; t < s->lineStyles.count; ++t) {
            ZFLineStyleArray const* table = s->lineStyles.data[t];
            if (e->line >= table->entries && e->line < table->entries + table->count)
                line = std::to_string(e->line - table->entries + 1);
        }
        out += "(" + index(e->fill0) + "," + index(e->fill1) + "," + line + ")";
    }
    EXPECT_EQ(n, s->edgeCount);
    return out;
}

TEST(ZFReaderShapes, RecordsIndexesAndOutlines)
{
    SwfWriter w = shapeTag(1);
    w.u8(2).u8(0).rgb(255, 0, 0).u8(0).rgb(0, 255, 0); // two fills
    w.u8(1).u16(20).rgb(0, 0, 255);                   // one line
    w.ub(4, 2).ub(4, 1);
    w.styleChange(0x0F, 10, 20, 1, 3, 1, 2, 1); // fill1 3 lies beyond the table
    w.line(100, 0).line(0, 50, 9).curve(-10, 10, -20, -5);
    // Back to the origin with every index 0: the next edge starts an outline.
    w.styleChange(0x0F, 0, 0, 0, 0, 0, 2, 1).line(30, 30);
    // The same record moving to (1, 0) does not.
    w.styleChange(0x0F, 1, 0, 0, 0, 0, 2, 1).line(-1, 0);
    w.styleChange(0x02, 0, 0, 2, 0, 0, 2, 1).line(0, 5);
    w.shapeEnd();
    ShapeLoad s(2, w);
    ASSERT_NE(s.shape, nullptr);
    EXPECT_EQ(s.shape->bounds.xMin, -10.0f);
    EXPECT_EQ(s.shape->bounds.yMax, 110.0f);
    EXPECT_EQ(s.shape->empty, 0);
    EXPECT_EQ(describeEdges(s.shape),
              "*10,20>110,20(1,0,1) 110,20>110,70(1,0,1) 110,70>^100,80>80,75(1,0,1) *0,0>30,30(0,0,0) "
              "1,0>0,0(0,0,0) 0,0>0,5(2,0,0)");
    // The edge block was shrunk to its count.
    EXPECT_EQ(s.shape->edges.capacity, s.shape->edges.count);
    EXPECT_EQ(s.shape->edges.data[0].flipped, 0);
}

TEST(ZFReaderShapes, EdgeWidthsTakeTheirBits)
{
    // NumBits 3 (5-bit deltas): a horizontal edge takes 2 + 4 + 2 + 5 = 13
    // bits, a general one 2 + 4 + 1 + 10 = 17.
    struct Case {
        int32_t dx, dy;
        int bits;
        int recordBits;
    } const cases[] = {{9, 0, 5, 13}, {0, -9, 5, 13}, {9, -9, 5, 17}, {1, 1, 2, 11}};
    for (Case const& c : cases) {
        SwfWriter w;
        w.u8(0x00).line(c.dx, c.dy, c.bits).ub(6, 0); // widths 0 and 0, then the edge
        FieldReader r(w.bytes);
        ZFShape shape(1);
        ASSERT_TRUE(r->readShapeBody(&shape, false, false, false));
        ASSERT_EQ(shape.edgeCount, 1);
        EXPECT_EQ(shape.edges.data[0].x1, c.dx);
        EXPECT_EQ(shape.edges.data[0].y1, c.dy);
        // The end record's six bits follow the edge's directly.
        EXPECT_EQ(r.used(), size_t(1 + (c.recordBits + 6 + 7) / 8)) << c.dx << "," << c.dy;
    }
}

TEST(ZFReaderShapes, BodyWithoutStylesGivesAGlyphOneBlackFill)
{
    SwfWriter w;
    w.ub(4, 1).ub(4, 0).styleChange(0x05, 0, 0, 0, 1, 0, 1, 0).line(50, 0).line(0, 50).line(-50, -50).shapeEnd();
    FieldReader r(w.bytes);
    ZFShape glyph(0);
    ASSERT_TRUE(r->readShapeBody(&glyph, false, false, false));
    ASSERT_EQ(glyph.fillStyles.count, 1);
    EXPECT_EQ(glyph.lineStyles.count, 0);
    ZFFillStyleArray* table = glyph.fillStyles.data[0];
    ASSERT_EQ(table->count, 1);
    EXPECT_EQ(table->entries[0].type, 0);
    EXPECT_EQ(table->entries[0].color, zfColor(0, 0, 0, 255));
    EXPECT_EQ(describeEdges(&glyph), "*0,0>50,0(0,1,0) 50,0>50,50(0,1,0) 50,50>0,0(0,1,0)");
    // A second body into the same shape uses its first table.
    FieldReader again(w.bytes);
    ASSERT_TRUE(again->readShapeBody(&glyph, false, false, false));
    EXPECT_EQ(glyph.fillStyles.count, 1);
    // A body without edges leaves no edge block.
    FieldReader empty({0x11, 0x00});
    ZFShape none(0);
    ASSERT_TRUE(empty->readShapeBody(&none, false, false, false));
    EXPECT_EQ(none.edges.data, nullptr);
    EXPECT_EQ(none.firstEdge, nullptr);
}

TEST(ZFReaderShapes, NewStylesInTheRecords)
{
    SwfWriter w = shapeTag(1);
    w.u8(1).u8(0).rgb(1, 1, 1).u8(0).ub(4, 1).ub(4, 0);
    w.styleChange(0x03, 0, 0, 1, 0, 0, 1, 0).line(10, 0);
    // New styles: two fills, one line, then widths 2 and 1.
    w.ub(1, 0).ub(5, 0x10);
    w.u8(2).u8(0).rgb(2, 2, 2).u8(0).rgb(3, 3, 3).u8(1).u16(7).rgb(4, 4, 4);
    w.ub(4, 2).ub(4, 1);
    // The indexes kept their values: fill0 1 now names the new table's.
    w.line(0, 10);
    w.styleChange(0x0C, 0, 0, 0, 2, 1, 2, 1).line(-10, 0);
    w.shapeEnd();
    ShapeLoad s(22, w);
    ASSERT_NE(s.shape, nullptr);
    ASSERT_EQ(s.shape->fillStyles.count, 2);
    ASSERT_EQ(s.shape->lineStyles.count, 2);
    ZFShapeEdge const* e = s.shape->edges.data;
    ZFFillStyleArray const* second = s.shape->fillStyles.data[1];
    EXPECT_EQ(e[0].fill0, &s.shape->fillStyles.data[0]->entries[0]);
    EXPECT_EQ(e[1].fill0, &second->entries[0]);
    EXPECT_EQ(e[2].fill1, &second->entries[1]);
    EXPECT_EQ(e[2].line, &s.shape->lineStyles.data[1]->entries[0]);
    EXPECT_EQ(e[2].line->width, 7);
    EXPECT_EQ(e[2].fill1->color, zfColor(3, 3, 3, 255));
}

TEST(ZFReaderShapes, DefineShapeKindsAndExtendedCounts)
{
    // 300 fills: DefineShape2 and 3 read the 16-bit count; DefineShape
    // takes 255 entries and reads the rest as records.
    for (int code : {22, 32}) {
        SwfWriter w = shapeTag(1);
        w.u8(0xFF).u16(300);
        for (int i = 0; i < 300; ++i)
            w.u8(0).rgb(i & 0xFF, i >> 8, 0, 200, code == 32);
        w.u8(0).ub(4, 9).ub(4, 0).styleChange(0x02, 0, 0, 300, 0, 0, 9, 0).line(5, 0).shapeEnd();
        ShapeLoad s(code, w);
        ASSERT_NE(s.shape, nullptr) << code;
        ASSERT_EQ(s.shape->fillStyles.data[0]->count, 300);
        EXPECT_EQ(s.shape->edges.data[0].fill0->color, zfColor(0, 1, 299 & 0xFF, code == 32 ? 200 : 255));
    }
    SwfWriter w = shapeTag(1);
    w.u8(0xFF);
    for (int i = 0; i < 255; ++i)
        w.u8(0).rgb(i, 0, 0);
    w.u8(0).ub(4, 0).ub(4, 0).shapeEnd();
    ShapeLoad s(2, w);
    ASSERT_NE(s.shape, nullptr);
    EXPECT_EQ(s.shape->fillStyles.data[0]->count, 255);
}

TEST(ZFReaderShapes, GradientShapesTakeTheirTextures)
{
    SwfWriter w = shapeTag(1);
    w.u8(1).u8(0x10).matrix(0, 0).u8(2).u8(0).rgb(255, 0, 0).u8(255).rgb(0, 0, 255).u8(0);
    w.ub(4, 1).ub(4, 0).styleChange(0x03, 0, 0, 1, 0, 0, 1, 0).line(10, 10).shapeEnd();
    ShapeLoad s(2, w);
    ASSERT_NE(s.shape, nullptr);
    EXPECT_NE(s.shape->fillStyles.data[0]->entries[0].gradient.texture, nullptr);
}

TEST(ZFReaderShapes, WidePenMovesSaturate)
{
    // A 31-bit move, then 70,000 maximal curves (17-bit deltas of 65535):
    // the pen stops at the int32 border.
    SwfWriter w = shapeTag(1);
    w.u8(0).u8(0).ub(4, 0).ub(4, 0);
    w.styleChange(0x01, -0x40000000, 0x3FFFFFFF, 0, 0, 0, 0, 0, 31);
    for (int i = 0; i < 70000; ++i)
        w.curve(65535, 65535, 65535, -65536, 17);
    w.shapeEnd();
    ShapeLoad s(2, w);
    ASSERT_NE(s.shape, nullptr);
    ASSERT_EQ(s.shape->edgeCount, 70000);
    ZFShapeEdge const& first = s.shape->edges.data[0];
    EXPECT_EQ(first.x0, -0x40000000);
    EXPECT_EQ(first.y0, 0x3FFFFFFF);
    EXPECT_EQ(first.cy, 0x3FFFFFFF + 65535);
    ZFShapeEdge const& last = s.shape->edges.data[69999];
    EXPECT_EQ(last.x1, INT32_MAX);
    EXPECT_EQ(last.y1, 0x3FFFFFFF - 70000);
    EXPECT_EQ(last.cx, INT32_MAX);
}

TEST(ZFReaderShapes, FailuresDestroyTheShape)
{
    SwfWriter w = shapeTag(1);
    w.u8(1).u8(0x10).matrix(0, 0).u8(1).u8(0).rgb(1, 2, 3).u8(1).u16(5).rgb(1, 1, 1);
    w.ub(4, 1).ub(4, 1).styleChange(0x0B, 0, 0, 1, 0, 1, 1, 1);
    for (int i = 0; i < 40; ++i)
        w.line(10, i % 2 ? 10 : -10);
    w.shapeEnd();
    // Cut: every length short of the whole body fails the tag, and the
    // sanitizer sees nothing left behind.
    for (size_t cut = 0; cut < w.bytes.size(); ++cut) {
        SwfFileBuilder file;
        file.tag(2, Bytes(w.bytes.begin(), w.bytes.begin() + long(cut))).showFrame().end();
        Loaded l(file.build());
        EXPECT_TRUE(l.ok);
        EXPECT_EQ(l.shape(1), nullptr) << cut;
    }
    // Running out of memory anywhere fails the tag likewise.
    SwfFileBuilder file;
    file.tag(2, w).showFrame().end();
    Bytes bytes = file.build();
    for (int allowed = 0;; ++allowed) {
        Loaded l;
        bool ok;
        int failures;
        {
            ZBAllocFailure failing(allowed);
            ok = loadBytes(l.player, bytes);
            failures = ZBAllocFailure::failures();
        }
        if (failures == 0) {
            ASSERT_TRUE(ok);
            ASSERT_NE(l.shape(1), nullptr);
            EXPECT_EQ(l.shape(1)->edgeCount, 40);
            break;
        }
        if (ok) {
            EXPECT_TRUE(l.shape(1) == nullptr || l.shape(1)->edgeCount == 40) << allowed;
        }
    }
}

} // namespace
