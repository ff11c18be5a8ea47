// The SWF reader's definition tags beyond shapes: fonts, font information,
// static texts, buttons, lossless bitmaps and morph shapes, on movies made
// by the tests' SWF builder (each well-formed one also through the SWF
// walker).
#include "player/reader/reader.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "player/model/bitmap.h"
#include "player/model/font.h"
#include "player/model/image.h"
#include "player/model/morph.h"
#include "player/model/text.h"
#include "player/runtime/button.h"
#include "reader_fixture.h"
#include "support/swf_walker.h"

namespace {

using namespace zfread;

// The tags as a movie, which must satisfy the SWF walker.
Bytes wellFormed(SwfFileBuilder& file)
{
    // Adds the closing tags to the caller's builder, so a builder is finished after one call and
    // takes no further tags.
    file.showFrame().end();
    Bytes bytes = file.build();
    SwfWalkOptions options;
    // The movies made here have no background tag.
    options.backgroundFirst = false;
    SwfMovie walked = swfWalk(bytes, options);
    // ASSERT_TRUE would need a function returning void; with EXPECT_TRUE the bytes are still
    // returned and the test goes on after the report.
    EXPECT_TRUE(walked.ok()) << walked.report();
    return bytes;
}

// A movie of the tags, not checked (hostile or partial ones).
Bytes anyMovie(SwfFileBuilder& file)
{
    // Changes the caller's builder just as wellFormed does, so it too is called once for each
    // builder.
    file.showFrame().end();
    return file.build();
}

// A DefineShape of id 99 after the tags tells whether reading went on.
void addMarker(SwfFileBuilder& file)
{
    // The reader stops at a tag that fails, so a missing shape 99 means that something before it
    // failed. The shape is as small as possible: no fill styles, no line styles, no style index
    // bits and an end record.
    file.tag(2, SwfWriter().u16(99).rect(0, 20, 0, 20).u8(0).u8(0).u8(0).shapeEnd());
}

// Packs the bytes as one complete zlib stream. The buffer starts at the largest size zlib may
// need, compress2 writes the real size back into the variable, and the final resize drops the
// unused tail, which would otherwise follow the stream in the tag.
Bytes zlibOf(Bytes const& plain)
{
    uLongf size = compressBound(uLong(plain.size()));
    Bytes packed(size);
    EXPECT_EQ(compress2(packed.data(), &size, plain.data(), uLong(plain.size()), 9), Z_OK);
    packed.resize(size);
    return packed;
}

// A glyph outline: a square of the size at (x, y), fill 1 on the right.
SwfWriter glyph(int x, int y, int size)
{
    SwfWriter w;
    // The byte 0x10 gives one fill index bit and no line index bits. Flags 0x05 are a move (0x01)
    // and a FillStyle1 (0x04), so no line style and no FillStyle0 is written.
    w.u8(0x10).styleChange(0x05, x, y, 0, 1, 0, 1, 0);
    w.line(size, 0).line(0, size).line(-size, 0).line(0, -size).shapeEnd();
    return w;
}

// Writes the edges in list order as start>end, joined by blanks: a line from (0, 0) to (10, 0)
// becomes "0,0>10,0". Control points are left out, so a curve reads like a straight edge with the
// same ends. A null shape gives "(none)", which differs from the empty text of a shape without
// edges.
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
    // Offsets count from the start of the table, which takes 3 * 2 = 6 bytes. The second outline
    // therefore lies behind the table, the first outline and 3 junk bytes, and the third behind
    // one more junk byte.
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
    // DefineFont brings outlines only; a record with name and codes comes from a separate font
    // information tag.
    EXPECT_EQ(font->info, nullptr);
    EXPECT_EQ(outline(font->glyphShapes.data[0]), "0,0>10,0 10,0>10,10 10,10>0,10 0,10>0,0");
    EXPECT_EQ(outline(font->glyphShapes.data[1]), "5,5>25,5 25,5>25,25 25,25>5,25 5,25>5,5");
    EXPECT_EQ(outline(font->glyphShapes.data[2]), "-3,0>4,0 4,0>4,7 4,7>-3,7 -3,7>-3,0");
    // Glyphs get one opaque black fill, on the side the records name.
    ZFShape const* g = font->glyphShapes.data[0];
    ASSERT_EQ(g->fillStyles.count, 1);
    // The fill pointer leads into the glyph's own style table, so edges and table must live
    // equally long.
    EXPECT_EQ(g->edges.data[0].fill1, g->fillStyles.data[0]->entries);
    EXPECT_EQ(g->fillStyles.data[0]->entries[0].color, zfColor(0, 0, 0, 255));
}

// The glyph count is half the first offset, so both 0 and 1 give 0 glyphs. That is a valid empty
// font and not a failure, which the marker after it confirms.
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
    // Flag 0x08 chooses 32-bit offsets and flag 0x04 16-bit codes. The two are independent, so a
    // body can mix narrow offsets with wide codes.
    bool wide = (flags & 0x08) != 0;
    SwfWriter w;
    w.u16(uint32_t(id)).u8(flags).u8(1).u8(int(name.size()));
    for (char c : name)
        w.u8(uint8_t(c));
    w.u16(uint32_t(glyphs.size()));
    size_t entry = wide ? 4 : 2;
    // The table has one entry for each glyph and one more for the code table. With two glyphs the
    // first outline lies at 3 * 2 = 6 for 16-bit offsets and at 3 * 4 = 12 for 32-bit ones.
    size_t offset = (glyphs.size() + 1) * entry;
    // Runs once past the last glyph. By then the offset has grown by the size of each outline, so
    // the extra entry points right behind them, where the codes begin.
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
    // The tag has no count for the codes, so callers must pass exactly one for each glyph.
    for (int c : codes) {
        if (flags & 0x04)
            w.u16(uint32_t(c));
        else
            w.u8(c);
    }
    return w;
}

// Runs the same two glyphs through different flag sets. A wrong offset width would put the second
// outline in the wrong place, and a wrong code width would change the codes, so both are compared
// along with the single flag bits.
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
        // Read once by the stored length and once at index 4, which shows that the four letters of
        // the name are also followed by a terminating zero.
        EXPECT_EQ(std::string(info->name, size_t(info->nameLength)), "Sans");
        EXPECT_EQ(info->name[4], 0);
        ASSERT_EQ(info->codes.count, 2);
        EXPECT_EQ(info->codes.data[0], c.codes[0]);
        EXPECT_EQ(info->codes.data[1], c.codes[1]);
        // The flags byte holds bold in bit 0, italic in bit 1, wide codes in bit 2, ANSI in bit 4,
        // small text in bit 5 and Shift-JIS in bit 6. Bit 3, the offset width, only matters while
        // reading and is not compared here.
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
    // The three outlines are equal but stored apart, at 6, 6 + n and 6 + 2n for an outline of n
    // bytes.
    font.u16(3).u16(6).u16(6 + uint32_t(g.bytes.size())).u16(6 + 2 * uint32_t(g.bytes.size())).raw(g).raw(g).raw(g);
    // The bits are placed differently from those of DefineFont2: here 0x01 is wide codes, 0x02
    // bold and 0x08 ANSI. The codes have no count in this tag; the reader takes it from the glyphs
    // of font 3, which is why the font must be defined first.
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
    // The flags are italic, Shift-JIS and small text, without wide codes. The 1 is the language
    // byte: if it were taken for a code, the codes would come out as 1, 7, 8 and not 7, 8, 9.
    replaced.tag(62, SwfWriter().u16(3).u8(0).u8(0x04 | 0x10 | 0x20).u8(1).u8(7).u8(8).u8(9));
    addMarker(replaced);
    Loaded second(wellFormed(replaced));
    f = fontOf(second, 3);
    ASSERT_NE(f, nullptr);
    // The new record replaces the old one as a whole, so the earlier name "Ab" must not survive in
    // it.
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
        // The load itself still succeeds; only the tags from the failing one onwards are missing.
        EXPECT_TRUE(l.ok);
        EXPECT_EQ(l.shape(99), nullptr) << id;
    }
}

// --- Texts -------------------------------------------------------------------

TEST(ZFReaderTexts, StyleRecordsAndGlyphRuns)
{
    SwfWriter w;
    // The scales are 16.16 fixed point, so 2 * 65536 reads back as 2. The last two bytes give the
    // bits of a glyph index, 5, and of an advance, 7.
    w.u16(8).rect(-10, 500, 0, 300).matrix(100, 200, 2 * 65536, 65536).u8(5).u8(7);
    // Font and colour (0x8C): no offsets, the height read.
    w.u8(0x8C).u16(4).rgb(1, 2, 3).u16(240);
    // Three glyphs of 5 + 7 bits: 36 bits, then the next record starts at
    // the following byte.
    w.u8(3).ub(5, 1).sb(7, 60).ub(5, 31).sb(7, -64).ub(5, 0).sb(7, 63).align();
    // Offsets only.
    w.u8(0x83).u16(uint32_t(-20 & 0xFFFF)).u16(400);
    // A control byte without the top bit is a glyph count. One glyph takes 5 + 7 = 12 bits and is
    // padded to 2 bytes.
    w.u8(1).ub(5, 2).sb(7, 1).align();
    // Nothing but the style bit: colour bytes all 0.
    w.u8(0x80);
    // A zero control byte ends the records.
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
    // The tag stores red, green, blue, while zfColor is given blue first here. DefineText has no
    // alpha, so the colour becomes opaque.
    EXPECT_EQ(s0.color, zfColor(3, 2, 1, 255));
    EXPECT_EQ(s0.xOffset, 0);
    EXPECT_EQ(s0.yOffset, 0);
    EXPECT_EQ(s0.height, 240);
    EXPECT_EQ(s0.runCount, 1);
    EXPECT_EQ(s0.firstRun, 0);
    ZFTextRecord1 const& s1 = t->styles.data[1];
    // An absent field is 0 in the style and is not filled in from the style before it: the font
    // was 4 and the height 240 there.
    EXPECT_EQ(s1.fontId, 0);
    EXPECT_EQ(s1.xOffset, -20);
    EXPECT_EQ(s1.yOffset, 400);
    EXPECT_EQ(s1.height, 0);
    EXPECT_EQ(s1.firstRun, 1);
    ZFTextRecord1 const& s2 = t->styles.data[2];
    EXPECT_EQ(s2.color, zfColor(0, 0, 0, 0));
    EXPECT_EQ(s2.runCount, 0);
    // A style without glyphs still gets the index of the next run, here equal to the number of
    // runs. It must not be used as an index unless runCount is above 0.
    EXPECT_EQ(s2.firstRun, 2);
    ASSERT_EQ(t->runs.count, 2);
    EXPECT_EQ(t->runs.data[1].glyphCount, 1);
    // The first run used entries 0 to 2, so the second starts at 3.
    EXPECT_EQ(t->runs.data[1].firstGlyph, 3);
    ASSERT_EQ(t->glyphEntries.count, 4);
    // 31 is the largest index in 5 unsigned bits, and -64 and 63 are the ends of the 7-bit signed
    // range, so a wrong sign extension would show.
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

// Control byte 0x84 sets a colour and nothing else. In this tag the colour has a fourth byte,
// which must arrive as alpha 100 and not be read as the next control byte.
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
    // In the case past the tag's end, 127 glyphs of 32 + 32 bits would need 127 * 8 = 1016 bytes,
    // and 4 follow. The widths of 33 fail even though no glyph uses them.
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

// --- Buttons -----------------------------------------------------------------

TEST(ZFReaderButtons, DefineButtonHasOneReleaseCondition)
{
    // The first case has an empty action list, which must still produce the one condition, only
    // without actions.
    struct Case {
        SwfWriter actions;
        std::string described;
    } const cases[] = {
        {SwfWriter().u8(0), ""},
        {SwfWriter().action(0x06).action(0x07).u8(0), "06 07"},
    };
    for (Case const& c : cases) {
        SwfFileBuilder file;
        file.tag(2, SwfWriter().u16(1).rect(0, 20, 0, 20).u8(0).u8(0).u8(0).shapeEnd());
        SwfWriter w;
        // Places shape 1 twice, at depth 3 for up and hit test and at depth 4 for over. The
        // different depths and translations make it visible which record ended up in which frame.
        w.u16(5).u8(0x01 | 0x08).u16(1).u16(3).matrix(40, 60).u8(0x02).u16(1).u16(4).matrix(0, 0).u8(0);
        w.raw(c.actions);
        file.tag(7, w);
        Loaded l(wellFormed(file));
        ZFButton* b = l.as<ZFButton>(5, ZFChar::kButton);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->conditions.count, 1);
        EXPECT_EQ(b->conditions.data[0]->condition, 8);
        EXPECT_EQ(describeActions(b->conditions.data[0]->actions), c.described);
        EXPECT_EQ(b->trackAsMenu, 0);
        // The records became the state movie: up places depth 3, over
        // removes it and places depth 4.
        ASSERT_NE(b->movie, nullptr);
        // Frame 0 is the up state and frame 1 the over state. Code 26 places an object and 28
        // removes the one at a depth.
        EXPECT_EQ(describeFrame(b->movie, 0), "26 flags 14 depth 3 id 1 [1 1 0 0 40 60] {256 256 256 256; 0 0 0 0} "
                                              "ratio 0 clip 0");
        EXPECT_EQ(describeFrame(b->movie, 1), "28 depth 3; 26 flags 14 depth 4 id 1 [1 1 0 0 0 0] {256 256 256 256; "
                                              "0 0 0 0} ratio 0 clip 0");
    }
}

TEST(ZFReaderButtons, DefineButton2ConditionsAndColourTransforms)
{
    SwfWriter records;
    // Multipliers and additions are given as red, green, blue, alpha. The frame description prints
    // blue first, so red 128 appears in the third place.
    records.u8(0x01).u16(1).u16(2).matrix(0, 0).cxform({128, 256, 256, 64}, {10, 0, 0, 0}, true).u8(0);
    // Action offset 0: no conditions.
    {
        SwfFileBuilder file;
        file.tag(2, SwfWriter().u16(1).rect(0, 20, 0, 20).u8(0).u8(0).u8(0).shapeEnd());
        file.tag(34, SwfWriter().u16(6).u8(1).u16(0).raw(records));
        Loaded l(wellFormed(file));
        ZFButton* b = l.as<ZFButton>(6, ZFChar::kButton);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->trackAsMenu, 1);
        EXPECT_EQ(b->conditions.count, 0);
        // Red multiplier 128, green 256, blue 256, alpha 64, red add 10.
        EXPECT_EQ(describeFrame(b->movie, 0), "26 flags 14 depth 2 id 1 [1 1 0 0 0 0] {256 256 128 64; 0 0 10 0} "
                                              "ratio 0 clip 0");
    }
    // Two conditions, the second of size 0.
    SwfWriter first;
    first.u16(0x0001).action(0x07).u8(0);
    SwfWriter w;
    // The offset to the conditions starts at the offset field, so it includes the field's own 2
    // bytes.
    w.u16(6).u8(0).u16(uint32_t(2 + records.bytes.size())).raw(records);
    // The size also counts its own 2 bytes and leads to the next condition.
    w.u16(uint32_t(2 + first.bytes.size())).raw(first);
    w.u16(0).u16(0x0008 | 0x0100).action(0x06).action(0x81, {2, 0}).u8(0);
    SwfFileBuilder file;
    file.tag(2, SwfWriter().u16(1).rect(0, 20, 0, 20).u8(0).u8(0).u8(0).shapeEnd());
    file.tag(34, w);
    // A colour transform for the button replaces the records'.
    file.tag(23, SwfWriter().u16(6).cxform({256, 0, 256}, {}, false));
    Loaded l(wellFormed(file));
    ZFButton* b = l.as<ZFButton>(6, ZFChar::kButton);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->conditions.count, 2);
    EXPECT_EQ(b->conditions.data[0]->condition, 1);
    EXPECT_EQ(describeActions(b->conditions.data[0]->actions), "07");
    EXPECT_EQ(b->conditions.data[1]->condition, 0x0108);
    EXPECT_EQ(describeActions(b->conditions.data[1]->actions), "06 81(2)");
    // Only green is 0 now. The record's own red 128, alpha 64 and red addition 10 are gone, so the
    // new transform was not multiplied with the old one.
    EXPECT_EQ(describeFrame(b->movie, 0), "26 flags 14 depth 2 id 1 [1 1 0 0 0 0] {256 0 256 256; 0 0 0 0} "
                                          "ratio 0 clip 0");
}

// The id belongs to a shape. A character of the wrong kind must be refused and not treated as a
// button.
TEST(ZFReaderButtons, ColourTransformOfSomethingElseFails)
{
    SwfFileBuilder file;
    file.tag(2, SwfWriter().u16(1).rect(0, 20, 0, 20).u8(0).u8(0).u8(0).shapeEnd());
    file.tag(23, SwfWriter().u16(1).cxform({256, 0, 256}, {}, false));
    addMarker(file);
    Loaded l(anyMovie(file));
    EXPECT_EQ(l.shape(99), nullptr);
}

TEST(ZFReaderButtons, RecordsCutByTheTagFail)
{
    SwfFileBuilder file;
    // Ends after the depth, so neither the matrix nor the zero byte closing the records is there.
    file.tag(7, SwfWriter().u16(5).u8(0x01).u16(1).u16(3));
    addMarker(file);
    Loaded l(anyMovie(file));
    EXPECT_EQ(l.character(5), nullptr);
    EXPECT_EQ(l.shape(99), nullptr);
}

// --- Lossless bitmaps ----------------------------------------------------------

// A DefineBitsLossless(2) body: id 3, the format, size, table size byte for
// format 3, then the zlib data of the pixel bytes.
SwfWriter lossless(int format, int width, int height, Bytes const& plain, int tableSize = -1)
{
    SwfWriter w;
    w.u16(3).u8(format).u16(uint32_t(width)).u16(uint32_t(height));
    // A negative size leaves the byte out, as only format 3 has one. The byte holds the number of
    // colours less one: 1 stands for two colours.
    if (tableSize >= 0)
        w.u8(tableSize);
    return w.raw(zlibOf(plain));
}

ZFBitmap* bitmapOf(Loaded const& l)
{
    return l.as<ZFBitmap>(3, ZFChar::kBitmap);
}

// The image's bytes of row y, width pixels of n bytes.
Bytes rowOf(ZFImage const* image, int y, int bytes)
{
    // Steps by the stride but copies only the width, so padding at the end of a row never enters a
    // comparison.
    uint8_t const* p = image->pixels + size_t(y) * size_t(image->stride);
    return Bytes(p, p + size_t(image->width) * size_t(bytes));
}

TEST(ZFReaderLossless, FifteenBitPixels)
{
    // A pad bit, then red, green and blue in 5 bits, each times 8. The
    // bitmap keeps blue, green, red.
    SwfFileBuilder file;
    // The four pixels are white, red, green and blue, high byte first. A full channel is 31 * 8 =
    // 248, or 0xF8, and not 255. Four pixels of 2 bytes fill 8 bytes, so the row needs no padding.
    file.tag(20, lossless(4, 4, 1, {0xFF, 0xFF, 0x7C, 0x00, 0x03, 0xE0, 0x00, 0x1F}));
    Loaded l(wellFormed(file));
    ZFBitmap* b = bitmapOf(l);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->image, nullptr);
    EXPECT_EQ(b->image->format, ZFImage::kColor);
    EXPECT_EQ(b->hasAlpha, 0);
    EXPECT_EQ(rowOf(b->image, 0, 3), Bytes({0xF8, 0xF8, 0xF8, 0, 0, 0xF8, 0, 0xF8, 0, 0xF8, 0, 0}));
}

TEST(ZFReaderLossless, ThirtyTwoBitPixelsAndStrides)
{
    // 5 pixels of 4 bytes: a row of 20 bytes; the image must take exactly
    // the rows' bytes.
    Bytes plain;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Alpha, red, green, blue in the file's order. The blue value grows from 0x30 to 0x39
            // across both rows, so each pixel is distinct and a wrong row step would show.
            Bytes px = {0x80, 0x10, 0x20, uint8_t(0x30 + x + 5 * y)};
            plain.insert(plain.end(), px.begin(), px.end());
        }
    }
    {
        SwfFileBuilder file;
        file.tag(36, lossless(5, 5, 2, plain));
        Loaded l(wellFormed(file));
        ZFBitmap* b = bitmapOf(l);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->image->format, ZFImage::kColorAlpha);
        EXPECT_EQ(b->hasAlpha, 1);
        Bytes row = rowOf(b->image, 1, 4);
        // The first pixel of row 1 has blue 0x30 + 0 + 5 = 0x35, and the bytes come back reversed,
        // with alpha last.
        EXPECT_EQ(Bytes(row.begin(), row.begin() + 4), Bytes({0x35, 0x20, 0x10, 0x80}));
    }
    {
        // Without alpha the first byte is padding.
        SwfFileBuilder file;
        file.tag(20, lossless(5, 5, 2, plain));
        Loaded l(wellFormed(file));
        ZFBitmap* b = bitmapOf(l);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->image->format, ZFImage::kColor);
        Bytes row = rowOf(b->image, 0, 3);
        EXPECT_EQ(Bytes(row.begin(), row.begin() + 3), Bytes({0x30, 0x20, 0x10}));
    }
}

TEST(ZFReaderLossless, PaletteImages)
{
    // Three pixels a row: index rows of 4 bytes after the table.
    Bytes plain = {255, 0, 0, 255, 0, 0, 255, 128, // red opaque, blue at 128
                   0, 1, 1, 0xEE, 1, 0, 0, 0xEE};
    SwfFileBuilder file;
    // The table byte 1 gives two entries of 4 bytes. The 0xEE bytes pad the rows of 3 indexes to
    // 4; if they were not skipped, row 1 would start with 0xEE.
    file.tag(36, lossless(3, 3, 2, plain, 1));
    Loaded l(wellFormed(file));
    ZFBitmap* b = bitmapOf(l);
    ASSERT_NE(b, nullptr);
    ZFImage const* image = b->image;
    EXPECT_EQ(image->format, ZFImage::kPalette);
    EXPECT_EQ(image->paletteCount, 2);
    EXPECT_EQ(image->paletteFormat, ZFImage::kColorAlpha);
    EXPECT_EQ(b->hasAlpha, 1);
    EXPECT_EQ(rowOf(image, 0, 1), Bytes({0, 1, 1}));
    EXPECT_EQ(rowOf(image, 1, 1), Bytes({1, 0, 0}));
    // Entries in the player's order.
    EXPECT_EQ(Bytes(image->palette, image->palette + 8), Bytes({0, 0, 255, 255, 255, 0, 0, 128}));

    // Without alpha: 3-byte entries.
    SwfFileBuilder plainFile;
    // One entry of 3 bytes and one padded row of 4 make exactly 7 bytes.
    plainFile.tag(20, lossless(3, 3, 1, {10, 20, 30, 0, 0, 0, 0xEE}, 0));
    Loaded p(wellFormed(plainFile));
    ASSERT_NE(bitmapOf(p), nullptr);
    EXPECT_EQ(bitmapOf(p)->hasAlpha, 0);
}

TEST(ZFReaderLossless, FailingBitmaps)
{
    Bytes pixels(8, 0x11); // two 4-byte pixels
    Bytes cutZlib = zlibOf(pixels);
    // A zlib stream ends with a 4-byte checksum. Dropping its last byte leaves the pixels whole
    // but the stream unfinished, and that alone must fail.
    cutZlib.pop_back();
    // Two pixels by one of format 5 need exactly 8 bytes, so both 7 and 9 inflated bytes are
    // refused. The bodies without the helper leave out the compression, the data or the height.
    struct Case {
        std::string what;
        SwfWriter body;
    } const cases[] = {
        {"width 0", lossless(5, 0, 2, pixels)},
        {"height 0", lossless(5, 2, 0, pixels)},
        {"format 6", lossless(6, 2, 1, pixels)},
        {"a byte short", lossless(5, 2, 1, Bytes(7, 0x11))},
        {"a byte long", lossless(5, 2, 1, Bytes(9, 0x11))},
        {"not zlib", SwfWriter().u16(3).u8(5).u16(2).u16(1).raw(pixels)},
        {"cut zlib", SwfWriter().u16(3).u8(5).u16(2).u16(1).raw(cutZlib)},
        {"no data", SwfWriter().u16(3).u8(5).u16(2).u16(1)},
        {"cut header", SwfWriter().u16(3).u8(5).u16(2)},
    };
    for (Case const& c : cases) {
        SwfFileBuilder file;
        file.tag(20, c.body);
        addMarker(file);
        Loaded l(anyMovie(file));
        EXPECT_EQ(l.character(3), nullptr) << c.what;
        EXPECT_EQ(l.shape(99), nullptr) << c.what;
    }
}

TEST(ZFReaderLossless, BlocksBeyondWhatTheDataInflatesToAreNotMade)
{
    // 65535 x 65535 over 10 zlib bytes: no block above 64 KB is asked for.
    SwfWriter w;
    // The size asks for 65535 * 65535 * 4 bytes, about 16 GB and more than 32 bits can count, so
    // the reader must neither trust the header's size nor let the product wrap.
    w.u16(3).u8(5).u16(65535).u16(65535).raw(Bytes{0x78, 0x9C, 0xED, 0xC1, 0x01, 0x0D, 0x00, 0x00, 0x00, 0xC2});
    SwfFileBuilder file;
    file.tag(36, w);
    Bytes bytes = anyMovie(file);
    // Comes after the movie is built, so only blocks of the load are measured.
    BlockLimit limit(65536);
    Loaded l(bytes);
    EXPECT_EQ(l.character(3), nullptr);
    EXPECT_LE(BlockLimit::largest(), size_t(65536));
}

// --- Morph shapes ------------------------------------------------------------

// A DefineMorphShape body of id 9: the fill and line style pairs given,
// then the start and end edge records.
SwfWriter morph(SwfWriter const& fills, SwfWriter const& lines, SwfWriter const& startEdges, SwfWriter const& endEdges)
{
    SwfWriter w;
    w.u16(9).rect(0, 100, 0, 100).rect(0, 200, 0, 200);
    SwfWriter after;
    after.raw(fills).raw(lines).raw(startEdges);
    // The offset counts from behind its own field to the end edges, so it is the size of fills,
    // lines and start edges together.
    w.u32(uint32_t(after.bytes.size())).raw(after).raw(endEdges);
    return w;
}

SwfWriter oneSolid(int startAlpha, int endAlpha)
{
    // One fill pair of type 0, solid: the start colour, then the end colour. Only the alphas can
    // differ between them.
    return SwfWriter().u8(1).u8(0).rgb(10, 20, 30, startAlpha, true).rgb(10, 20, 30, endAlpha, true);
}

SwfWriter oneLine(int startWidth, int endWidth)
{
    // One line pair: both widths come first, then both colours, which are equal here.
    return SwfWriter().u8(1).u16(uint32_t(startWidth)).u16(uint32_t(endWidth)).rgb(1, 2, 3, 255, true).rgb(1, 2, 3,
                                                                                                             255, true);
}

// Start edges: fill 1 on the FillStyle0 side, line 1; a square.
SwfWriter squareEdges(int size)
{
    SwfWriter w;
    w.u8(0x11).styleChange(0x0B, 0, 0, 1, 0, 1, 1, 1);
    return w.line(size, 0).line(0, size).line(-size, 0).line(0, -size).shapeEnd();
}

// End edges carry no styles, so both index widths are 0. Two numbers make a line and otherwise
// four are read as control and anchor deltas, so each move must have exactly two or four.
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

// With equal styles and edges all three flags stay 0, although the bounds differ (100 against
// 200): bounds take no part in the comparison. The rest follows how the styles are handed to the
// edges of the start, end and current shapes.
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
    // Start edges have their fills exchanged: fill 1 now on the FillStyle1
    // side; the end edges carry the styles at the same positions.
    ZFShapeEdge const& s = m->startShape->edges.data[0];
    ZFShapeEdge const& e = m->endShape->edges.data[0];
    EXPECT_EQ(s.fill0, nullptr);
    EXPECT_EQ(s.fill1, startFills->entries);
    EXPECT_EQ(e.fill0, nullptr);
    EXPECT_EQ(e.fill1, endFills->entries);
    // The end edge points into the end shape's own line table, not the start's, although its
    // records name no line.
    EXPECT_EQ(e.line, m->endShape->lineStyles.data[0]->entries);
    // Straight edges get their midpoint as control point.
    EXPECT_EQ(s.cx, 50);
    EXPECT_EQ(s.cy, 0);
    // The current shape is a copy of the start, in tables of its own.
    ZFShape const* c = m->current;
    ASSERT_EQ(c->edges.count, 4);
    ZFFillStyleArray const* currentFills = c->fillStyles.data[0];
    // The pointer was moved to the copy's table. If it still led to the start shape, changing the
    // current colours would change the start as well.
    EXPECT_EQ(c->edges.data[0].fill1, currentFills->entries);
    EXPECT_EQ(currentFills->entries[0].color, zfColor(30, 20, 10, 255));
    EXPECT_EQ(c->lineStyles.data[0]->entries[0].width, 20);
    // The edge list starts at the first element of the current shape's own array.
    EXPECT_EQ(c->firstEdge, c->edges.data);
}

TEST(ZFReaderMorphs, WhatSetsTheDifferFlags)
{
    SwfWriter square = squareEdges(100);
    SwfWriter same = plainEdges({{100, 0}, {0, 100}, {-100, 0}, {0, -100}});
    SwfWriter gradientMoved;
    // A linear gradient with a single colour pair. Both ends are equal except for the end matrix,
    // which is moved by one unit in x.
    gradientMoved.u8(1).u8(0x10).matrix(0, 0).matrix(1, 0).u8(1).u8(0).rgb(1, 1, 1, 255, true).u8(0).rgb(1, 1, 1, 255,
                                                                                                         true);
    SwfWriter bitmapSame;
    // A bitmap fill with the same matrix twice. No character 7 is defined in the movie, and the
    // morph still loads.
    bitmapSame.u8(1).u8(0x41).u16(7).matrix(5, 5).matrix(5, 5);
    // Each case changes at most one thing by a single step, such as alpha 255 to 254 or width 20
    // to 21, so the comparison has no tolerance.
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
    // A radial gradient with nine pairs, one more than a fill style keeps. The ratios run from 0
    // to 80, and only the fifth pair has an end alpha other than 255.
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
    // The last slot holds the ninth pair, ratio 8 * 10 = 80, and not the eighth with 70: pairs
    // past the limit overwrite the last slot.
    EXPECT_EQ(s.gradient.ratios[7], 80);
    EXPECT_EQ(s.gradient.colors[7], zfColor(0, 0, 8, 255));
    // The start colours are all opaque, yet one end alpha of 200 makes both ends count as not
    // opaque.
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
    // Runs from (-3, 4) to (0, 4) and on to (0, 7). The odd negative sum tests the rounding:
    // division goes towards zero and gives -1, where a shift would give -2.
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
    // The curve ends at (2, 2) and the line at (2, 5), so the midpoint is (2, 3.5), cut to (2, 3).
    ZFShapeEdge const& t = m->endShape->edges.data[1];
    EXPECT_EQ(t.cx, 2);
    EXPECT_EQ(t.cy, 3);

    // Same kinds, other points.
    SwfFileBuilder moved;
    // Only the last move differs, -11 against -10, so the comparison has to reach the last edge.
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
    // The new tables are empty: no fills, no lines and two index widths of 0. A morph has one
    // table for each end, so a second one fails even without styles in it.
    moreTables.u8(0).u8(0).ub(4, 0).ub(4, 0).line(5, 0).shapeEnd();
    // The failing bodies differ in what does not fit. The line case claims 20 pairs of 2 + 2 + 4 +
    // 4 = 12 bytes, 240 in all, over 200 bytes. The fill case uses 0xFF to announce a 16-bit count
    // of 60000 with nothing behind it.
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
        // No half-built morph may stay under its id, and the missing marker shows that reading
        // stopped at the tag.
        EXPECT_EQ(l.character(9), nullptr) << c.what;
        EXPECT_EQ(l.shape(99), nullptr) << c.what;
    }
}

} // namespace
