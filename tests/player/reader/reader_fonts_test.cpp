// The SWF reader's fonts, font information and static texts (DefineFont,
// DefineFont2, DefineFontInfo, DefineFontInfo2, DefineText, DefineText2).
#include "player/reader/reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/model/font.h"
#include "player/model/text.h"
#include "reader_fixture.h"

namespace {

using namespace zfread;

// A glyph outline: a square of the size at (x, y), fill 1 on the right.
SwfWriter glyph(int x, int y, int size)
{
    SwfWriter w;
    w.u8(0x10).styleChange(0x05, x, y, 0, 1, 0, 1, 0);
    w.line(size, 0).line(0, size).line(-size, 0).line(0, -size).shapeEnd();
    return w;
}

std::string outline(ZFShape const* s)
{
    if (!s)
        return "(none)";
    std::string out;
    for (ZFShapeEdge const* e = s->firstEdge; e; e = e->next)
        out += (out.empty() ? "" : " ") + std::to_string(e->x0) + "," + std::to_string(e->y0) + ">"
               + std::to_string(e->x1) + "," + std::to_string(e->y1);
    return out;
}

ZFFont* fontOf(Loaded const& l, int id)
{
    return l.as<ZFFont>(id, ZFChar::kFont);
}

// --- Fonts -------------------------------------------------------------------

TEST(ZFReaderFonts, DefineFontCountsGlyphsFromTheFirstOffset)
{
    // First offset 6: three glyphs. The outlines lie at the offsets,
    // whatever lies between (here junk ahead of the second and third).
    SwfWriter g0 = glyph(0, 0, 10), g1 = glyph(5, 5, 20), g2 = glyph(-3, 0, 7);
    size_t o1 = 6 + g0.bytes.size() + 3;
    size_t o2 = o1 + g1.bytes.size() + 1;
    SwfWriter w;
    w.u16(4).u16(6).u16(uint32_t(o1)).u16(uint32_t(o2)).raw(g0).raw(Bytes{0xEE, 0xEE, 0xEE}).raw(g1).u8(0xEE).raw(g2);
    SwfFileBuilder file;
    file.tag(10, w);
    Loaded l(anyMovie(file));
    ZFFont* font = fontOf(l, 4);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->glyphShapes.count, 3);
    EXPECT_EQ(font->info, nullptr);
    EXPECT_EQ(outline(font->glyphShapes.data[0]), "0,0>10,0 10,0>10,10 10,10>0,10 0,10>0,0");
    EXPECT_EQ(outline(font->glyphShapes.data[1]), "5,5>25,5 25,5>25,25 25,25>5,25 5,25>5,5");
    EXPECT_EQ(outline(font->glyphShapes.data[2]), "-3,0>4,0 4,0>4,7 4,7>-3,7 -3,7>-3,0");
    // Glyphs get one opaque black fill, on the side the records name.
    ZFShape const* g = font->glyphShapes.data[0];
    ASSERT_EQ(g->fillStyles.count, 1);
    EXPECT_EQ(g->edges.data[0].fill1, g->fillStyles.data[0]->entries);
    EXPECT_EQ(g->fillStyles.data[0]->entries[0].color, zfColor(0, 0, 0, 255));
}

TEST(ZFReaderFonts, DefineFontWithoutGlyphs)
{
    for (int first : {0, 1}) {
        SwfFileBuilder file;
        file.tag(10, SwfWriter().u16(4).u16(uint32_t(first)));
        addMarker(file);
        Loaded l(anyMovie(file));
        ASSERT_NE(fontOf(l, 4), nullptr) << first;
        EXPECT_EQ(fontOf(l, 4)->glyphShapes.count, 0);
        EXPECT_NE(l.shape(99), nullptr);
    }
}

// A DefineFont2 body of the glyphs, with 16- or 32-bit offsets by the flag.
SwfWriter font2(int id, int flags, std::string const& name, std::vector<SwfWriter> const& glyphs,
                std::vector<int> const& codes)
{
    bool wide = (flags & 0x08) != 0;
    SwfWriter w;
    w.u16(uint32_t(id)).u8(flags).u8(1).u8(int(name.size()));
    for (char c : name)
        w.u8(uint8_t(c));
    w.u16(uint32_t(glyphs.size()));
    size_t entry = wide ? 4 : 2;
    size_t offset = (glyphs.size() + 1) * entry;
    for (size_t i = 0; i <= glyphs.size(); ++i) {
        if (wide)
            w.u32(uint32_t(offset));
        else
            w.u16(uint32_t(offset));
        if (i < glyphs.size())
            offset += glyphs[i].bytes.size();
    }
    for (SwfWriter const& g : glyphs)
        w.raw(g);
    for (int c : codes) {
        if (flags & 0x04)
            w.u16(uint32_t(c));
        else
            w.u8(c);
    }
    return w;
}

TEST(ZFReaderFonts, DefineFont2OffsetsByTheWideOffsetsFlag)
{
    struct Case {
        int flags;
        std::vector<int> codes;
    } const cases[] = {
        {0x00, {65, 66}},           // 16-bit offsets, 8-bit codes
        {0x08, {65, 66}},           // 32-bit offsets, as the project's writer sets the flag
        {0x04 | 0x08, {0x263A, 66}}, // and wide codes
        {0x01 | 0x02 | 0x10 | 0x20 | 0x40, {1, 2}},
    };
    for (Case const& c : cases) {
        SwfFileBuilder file;
        file.tag(48, font2(7, c.flags, "Sans", {glyph(0, 0, 10), glyph(1, 2, 3)}, c.codes));
        Loaded l(wellFormed(file));
        ZFFont* font = fontOf(l, 7);
        ASSERT_NE(font, nullptr) << c.flags;
        ASSERT_EQ(font->glyphShapes.count, 2);
        EXPECT_EQ(outline(font->glyphShapes.data[1]), "1,2>4,2 4,2>4,5 4,5>1,5 1,5>1,2") << c.flags;
        ZFFontInfo const* info = font->info;
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(std::string(info->name, size_t(info->nameLength)), "Sans");
        EXPECT_EQ(info->name[4], 0);
        ASSERT_EQ(info->codes.count, 2);
        EXPECT_EQ(info->codes.data[0], c.codes[0]);
        EXPECT_EQ(info->codes.data[1], c.codes[1]);
        EXPECT_EQ(info->bold, c.flags & 1);
        EXPECT_EQ(info->italic, (c.flags >> 1) & 1);
        EXPECT_EQ(info->wideCodes, (c.flags >> 2) & 1);
        EXPECT_EQ(info->ansi, (c.flags >> 4) & 1);
        EXPECT_EQ(info->smallText, (c.flags >> 5) & 1);
        EXPECT_EQ(info->shiftJIS, (c.flags >> 6) & 1);
    }
    // No name: no name block.
    SwfFileBuilder file;
    file.tag(48, font2(7, 0, "", {glyph(0, 0, 10)}, {32}));
    Loaded l(wellFormed(file));
    ASSERT_NE(fontOf(l, 7), nullptr);
    EXPECT_EQ(fontOf(l, 7)->info->name, nullptr);
}

TEST(ZFReaderFonts, FontInfoReplacesTheRecord)
{
    // Three glyphs, wide codes: exactly three 16-bit codes; a second
    // record for the font replaces the first.
    SwfWriter font;
    SwfWriter g = glyph(0, 0, 4);
    font.u16(3).u16(6).u16(6 + uint32_t(g.bytes.size())).u16(6 + 2 * uint32_t(g.bytes.size())).raw(g).raw(g).raw(g);
    SwfWriter info = SwfWriter().u16(3).u8(2).u8('A').u8('b').u8(0x01 | 0x02 | 0x08).u16(0x4E00).u16(66).u16(67);
    SwfFileBuilder file;
    file.tag(10, font).tag(13, info);
    Loaded first(wellFormed(file));
    ZFFont* f = fontOf(first, 3);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->info, nullptr);
    EXPECT_EQ(std::string(f->info->name), "Ab");
    ASSERT_EQ(f->info->codes.count, 3);
    EXPECT_EQ(f->info->codes.data[0], 0x4E00);
    EXPECT_EQ(f->info->codes.data[2], 67);
    EXPECT_EQ(f->info->wideCodes, 1);
    EXPECT_EQ(f->info->bold, 1);
    EXPECT_EQ(f->info->italic, 0);
    EXPECT_EQ(f->info->ansi, 1);

    // DefineFontInfo2: a language byte, then 8-bit codes.
    SwfFileBuilder replaced;
    replaced.tag(10, font).tag(13, info);
    replaced.tag(62, SwfWriter().u16(3).u8(0).u8(0x04 | 0x10 | 0x20).u8(1).u8(7).u8(8).u8(9));
    addMarker(replaced);
    Loaded second(wellFormed(replaced));
    f = fontOf(second, 3);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->info->name, nullptr);
    EXPECT_EQ(f->info->wideCodes, 0);
    EXPECT_EQ(f->info->italic, 1);
    EXPECT_EQ(f->info->shiftJIS, 1);
    EXPECT_EQ(f->info->smallText, 1);
    EXPECT_EQ(f->info->codes.data[0], 7);
    EXPECT_EQ(f->info->codes.data[2], 9);
    EXPECT_NE(second.shape(99), nullptr);
}

TEST(ZFReaderFonts, FontInfoForSomethingElseFails)
{
    // No character at the id, or a shape there: the tag fails and reading
    // stops.
    for (int id : {5, 6}) {
        SwfFileBuilder file;
        file.tag(2, SwfWriter().u16(6).rect(0, 20, 0, 20).u8(0).u8(0).u8(0).shapeEnd());
        file.tag(13, SwfWriter().u16(uint32_t(id)).u8(0).u8(0));
        addMarker(file);
        Loaded l(anyMovie(file));
        EXPECT_TRUE(l.ok);
        EXPECT_EQ(l.shape(99), nullptr) << id;
    }
}

// --- Texts -------------------------------------------------------------------

TEST(ZFReaderTexts, StyleRecordsAndGlyphRuns)
{
    SwfWriter w;
    w.u16(8).rect(-10, 500, 0, 300).matrix(100, 200, 2 * 65536, 65536).u8(5).u8(7);
    // Font and colour (0x8C): no offsets, the height read.
    w.u8(0x8C).u16(4).rgb(1, 2, 3).u16(240);
    // Three glyphs of 5 + 7 bits: 36 bits, then the next record starts at
    // the following byte.
    w.u8(3).ub(5, 1).sb(7, 60).ub(5, 31).sb(7, -64).ub(5, 0).sb(7, 63).align();
    // Offsets only.
    w.u8(0x83).u16(uint32_t(-20 & 0xFFFF)).u16(400);
    w.u8(1).ub(5, 2).sb(7, 1).align();
    // Nothing but the style bit: colour bytes all 0.
    w.u8(0x80);
    w.u8(0);
    SwfFileBuilder file;
    file.tag(11, w);
    addMarker(file);
    Bytes bytes = anyMovie(file);
    Loaded l(bytes);
    ZFText* t = l.as<ZFText>(8, ZFChar::kText);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(l.shape(99), nullptr);
    EXPECT_EQ(t->bounds.xMin, -10.0f);
    EXPECT_EQ(t->bounds.yMax, 300.0f);
    EXPECT_EQ(describeMatrix(t->matrix), "[2 1 0 0 100 200]");
    ASSERT_EQ(t->styles.count, 3);
    ZFTextRecord1 const& s0 = t->styles.data[0];
    EXPECT_EQ(s0.flags, 0x8C);
    EXPECT_EQ(s0.fontId, 4);
    EXPECT_EQ(s0.color, zfColor(3, 2, 1, 255));
    EXPECT_EQ(s0.xOffset, 0);
    EXPECT_EQ(s0.yOffset, 0);
    EXPECT_EQ(s0.height, 240);
    EXPECT_EQ(s0.runCount, 1);
    EXPECT_EQ(s0.firstRun, 0);
    ZFTextRecord1 const& s1 = t->styles.data[1];
    EXPECT_EQ(s1.fontId, 0);
    EXPECT_EQ(s1.xOffset, -20);
    EXPECT_EQ(s1.yOffset, 400);
    EXPECT_EQ(s1.height, 0);
    EXPECT_EQ(s1.firstRun, 1);
    ZFTextRecord1 const& s2 = t->styles.data[2];
    EXPECT_EQ(s2.color, zfColor(0, 0, 0, 0));
    EXPECT_EQ(s2.runCount, 0);
    EXPECT_EQ(s2.firstRun, 2);
    ASSERT_EQ(t->runs.count, 2);
    EXPECT_EQ(t->runs.data[1].glyphCount, 1);
    EXPECT_EQ(t->runs.data[1].firstGlyph, 3);
    ASSERT_EQ(t->glyphEntries.count, 4);
    int const indexes[4] = {1, 31, 0, 2};
    int const advances[4] = {60, -64, 63, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t->glyphEntries.data[i].glyphIndex, indexes[i]) << i;
        EXPECT_EQ(t->glyphEntries.data[i].advance, advances[i]) << i;
    }
    // The arrays hold no more than their records.
    EXPECT_EQ(t->styles.capacity, 3);
    EXPECT_EQ(t->glyphEntries.capacity, 4);
}

TEST(ZFReaderTexts, DefineText2ReadsAlpha)
{
    SwfFileBuilder file;
    file.tag(33, SwfWriter().u16(8).rect(0, 0, 0, 0).matrix(0, 0).u8(1).u8(1).u8(0x84).rgb(9, 8, 7, 100, true).u8(0));
    Loaded l(anyMovie(file));
    ZFText* t = l.as<ZFText>(8, ZFChar::kText);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->styles.data[0].color, zfColor(7, 8, 9, 100));
    EXPECT_EQ(t->runs.count, 0);
    EXPECT_EQ(t->runs.data, nullptr); // empty arrays keep no block
}

TEST(ZFReaderTexts, FailingTexts)
{
    SwfWriter const cases[] = {
        // A glyph record before any style record.
        SwfWriter().u16(8).rect(0, 0, 0, 0).matrix(0, 0).u8(1).u8(1).u8(1).ub(1, 0).ub(1, 0).align().u8(0),
        // Glyph bits above 32.
        SwfWriter().u16(8).rect(0, 0, 0, 0).matrix(0, 0).u8(33).u8(1).u8(0),
        SwfWriter().u16(8).rect(0, 0, 0, 0).matrix(0, 0).u8(1).u8(33).u8(0),
        // Glyphs past the tag's end.
        SwfWriter().u16(8).rect(0, 0, 0, 0).matrix(0, 0).u8(32).u8(32).u8(0x80).u8(127).u32(0),
        // No end record.
        SwfWriter().u16(8).rect(0, 0, 0, 0).matrix(0, 0).u8(1).u8(1).u8(0x80),
    };
    for (SwfWriter const& w : cases) {
        SwfFileBuilder file;
        file.tag(11, w);
        addMarker(file);
        Loaded l(anyMovie(file));
        EXPECT_EQ(l.character(8), nullptr);
        EXPECT_EQ(l.shape(99), nullptr);
    }
}

} // namespace
