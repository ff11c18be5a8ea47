/*
 * Opens test faces by name and checks how their glyphs become outlines, advances, metrics and code
 * ranges. A ZBFont description goes either straight to an FGGetGlyph, which hands each outline to
 * its caller, or into an FGFont, which keeps outlines in glyph records held in a table indexed by
 * character code. Text measuring fetches the glyphs it needs, while writing a font needs a fixed
 * order: mark glyphs as used, number them, then encode their outlines. The last tests cover the
 * sorted first/last pairs of codes without any face.
 */
#include "scene/movie_font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/library.h"
#include "scene_fonts.h"

namespace {

// The edges of an outline, one token each: "Lx,y>x,y" for a line,
// "Qx,y/cx,cy>x,y" for a curve.
std::string edgesOf(FGShape const* shape)
{
    std::string text;
    // A marker that no token can equal, so a missing outline is not mistaken for an outline
    // without edges, whose text is empty.
    if (!shape)
        return "<none>";
    for (int i = 0; i < shape->edges.count; ++i) {
        FGShapeEdge const& e = shape->edges.data[i];
        if (!text.empty())
            text += ' ';
        text += e.isStraight ? "L" : "Q";
        text += std::to_string(e.from.x) + "," + std::to_string(e.from.y);
        if (!e.isStraight)
            text += "/" + std::to_string(e.control.x) + "," + std::to_string(e.control.y);
        text += ">" + std::to_string(e.to.x) + "," + std::to_string(e.to.y);
    }
    return text;
}

// The tests run on the faces that SceneFonts provides; a family it does not have, such as Nobody,
// serves as the failing case.
class MovieFont : public SceneFonts {
protected:
    // A font character of the family (the caller deletes it).
    static FGFont* makeFont(wchar_t const* family)
    {
        FGFont* font = new FGFont();
        // The result is dropped on purpose: for a family without a face the font still comes back,
        // which is what the tests of missing faces need.
        font->setFont(fontNamed(family));
        return font;
    }
};

// One glyph and what getGlyph must give for it. The edges are in the notation of edgesOf, and the
// bounds list xmin, xmax, ymin, ymax in the same 1024-unit em, with y growing downwards.
struct OutlineCase {
    wchar_t const* family;
    int code;
    char const* edges;
    int advance;
    FGRect bounds;
};

TEST_F(MovieFont, GlyphOutlinesBecomeEdgesInA1024UnitEm)
{
    const OutlineCase cases[] = {
        // 2048 units: (1000, 1500) becomes (500, -750), (-3, 3) becomes
        // (-1, -1); the advance 1229 becomes 614.
        {L"Glyphs", 'C', "L500,-750>-1,-1 L-1,-1>0,0 L0,0>500,-750", 614, FGRect(-1, 500, -750, 0)},
        // Control points only: the start is the midpoint of the first and
        // last points, and every edge is a curve.
        {L"Glyphs", 'D', "Q0,-50/0,0>50,0 Q50,0/100,0>100,-50 Q100,-50/100,-100>50,-100 Q50,-100/0,-100>0,-50",
         200, FGRect(0, 100, -100, 0)},
        // One on-curve point: no edge at all.
        {L"Glyphs", 'E', "", 150, FGRect(0, 0, 0, 0)},
        // A control point on the previous on-curve point: a line.
        {L"Glyphs", 'F', "L0,0>100,0 L100,0>0,0", 150, FGRect(0, 100, 0, 0)},
        // A contour that starts with a control point and ends on the curve
        // starts at its last point; two controls in a row meet at their
        // midpoint.
        {L"Glyphs", 'G',
         "Q0,0/50,-100>100,0 L100,0>0,0 Q200,0/300,0>300,-50 Q300,-50/300,-100>200,-100 L200,-100>200,0", 250,
         FGRect(0, 300, -100, 0)},
        // The space holds no outline: an empty shape with its advance.
        {L"Glyphs", ' ', "", 125, FGRect(0, 0, 0, 0)},
        // A 1000-unit face scales by 1.024: the box 100..500 x 0..700 of A
        // and its advance 600.
        {L"Alpha", 'A', "L102,0>102,-716 L102,-716>512,-716 L512,-716>512,0 L512,0>102,0", 614,
         FGRect(102, 512, -716, 0)},
        // A code the face does not map gets the missing-glyph outline.
        {L"Alpha", 0x263A, "L51,0>51,-716 L51,-716>460,-716 L460,-716>460,0 L460,0>51,0", 512,
         FGRect(51, 460, -716, 0)},
    };
    for (OutlineCase const& c : cases) {
        SCOPED_TRACE(std::to_string(c.code));
        FGGetGlyph fetcher;
        ASSERT_TRUE(fetcher.open(fontNamed(c.family)));
        // Start values that no case expects, so a getGlyph that left its outputs untouched would
        // fail, also for the glyphs with empty bounds.
        int advance = -1;
        FGRect bounds(7, 7, 7, 7);
        FGShape* outline = fetcher.getGlyph(c.code, advance, bounds);
        // An empty glyph such as the space still gives a shape; null is kept for a fetcher without
        // a face.
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(edgesOf(outline), c.edges);
        EXPECT_EQ(advance, c.advance);
        EXPECT_EQ(bounds, c.bounds);
        // Filled black on the left side of every edge, no line.
        ASSERT_EQ(outline->fillStyles.count, 1);
        EXPECT_EQ(outline->fillStyles.data[0].type, FGFillStyle::kSolid);
        EXPECT_EQ(outline->fillStyles.data[0].alpha, 255);
        // One sum stands for three checks: with no component below 0 it is 0 for black alone.
        EXPECT_EQ(outline->fillStyles.data[0].red + outline->fillStyles.data[0].green
                      + outline->fillStyles.data[0].blue,
                  0);
        for (int i = 0; i < outline->edges.count; ++i) {
            EXPECT_EQ(outline->edges.data[i].fill0, 1);
            EXPECT_EQ(outline->edges.data[i].fill1, 0);
            EXPECT_EQ(outline->edges.data[i].line, 0);
        }
        // An outline taken straight from the fetcher belongs to the caller, unlike one that an
        // FGFont has stored in a glyph record.
        delete outline;
    }
}

TEST_F(MovieFont, FetcherKnowsTheFaceUnits)
{
    FGGetGlyph glyphs;
    ASSERT_TRUE(glyphs.open(fontNamed(L"Glyphs")));
    EXPECT_EQ(glyphs.unitsPerEm, 2048);
    FGGetGlyph alpha;
    ASSERT_TRUE(alpha.open(fontNamed(L"Alpha")));
    EXPECT_EQ(alpha.unitsPerEm, 1000);
    FGGetGlyph nobody;
    EXPECT_FALSE(nobody.open(fontNamed(L"Nobody")));
    // Starts at 1 to show that a fetcher whose open failed sets the advance to 0 besides returning
    // null.
    int advance = 1;
    FGRect bounds;
    EXPECT_EQ(nobody.getGlyph('A', advance, bounds), nullptr);
    EXPECT_EQ(advance, 0);
}

// Expected metrics of a family. When setFont fails, the three values must be 0 and not left over
// from anything earlier.
struct MetricsCase {
    wchar_t const* family;
    bool ok;
    int ascent;
    int descent;
    int leading;
};

// Ascent and descent are shares of the line distance, not of the em: 1854 * 1024 / 2355 gives 806,
// while dividing by the em of 2048 would give 927. The descender loses its sign, so -434 becomes
// 188.
TEST_F(MovieFont, MetricsComeFromTheLineDistance)
{
    const MetricsCase cases[] = {
        // Ascender 1854, descender -434, line distance 2355.
        {L"Glyphs", true, 806, 188, 935},
        // Ascender 800, descender -200, line distance 1000.
        {L"Alpha", true, 819, 204, 400},
        // A line distance of 0 gives no proportions.
        {L"Flat", false, 0, 0, 0},
        // No face at all.
        {L"Nobody", false, 0, 0, 0},
    };
    for (MetricsCase const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.family)));
        FGFont font;
        EXPECT_EQ(font.setFont(fontNamed(c.family)), c.ok);
        EXPECT_EQ(font.ascent, c.ascent);
        EXPECT_EQ(font.descent, c.descent);
        EXPECT_EQ(font.leading, c.leading);
        // The -1 values show that getMetrics writes its outputs even when it returns false.
        int a = -1, d = -1, l = -1;
        EXPECT_EQ(font.getMetrics(a, d, l), c.ok);
        EXPECT_EQ(a, c.ascent);
        EXPECT_EQ(d, c.descent);
        EXPECT_EQ(l, c.leading);
    }
}

TEST_F(MovieFont, SetFontCopiesTheDescription)
{
    FGFont font;
    ZBFont description = fontNamed(L"Glyphs");
    description.height = -27;
    description.weight = 700;
    EXPECT_TRUE(font.setFont(description));
    EXPECT_TRUE(font.font.isEqual(description, false));
    // Its own description, given back, stays as it is.
    EXPECT_TRUE(font.setFont(font.font));
    // The argument was the font's own member, so setFont must not reset its description before it
    // has read the new one.
    EXPECT_EQ(font.font.height, -27);
    EXPECT_EQ(font.kind, FGChar::kFont);
    EXPECT_FALSE(font.empty());
}

// The numbers below are per 1024-unit em and scale by size / 1024, cut toward zero. At size -1000
// the advance of A is -292.97, so -292 is expected where rounding down would give -293.
TEST_F(MovieFont, MeasuresTextAtASize)
{
    // At 2048 units: A advance 300, box 50..250 x -350..0; B advance 325,
    // box 50..275 x -350..0.
    FGFont* font = makeFont(L"Glyphs");
    // Text width is the advance of every glyph but the last plus the ink width of the last one.
    // Ink width counts both border columns: B spans 50 to 275, which makes 226. At size 20 this is
    // 20 * 526 / 1024, so 10.
    EXPECT_EQ(font->getTextWidth(20, L"AB"), 20 * (300 + 226) / 1024);
    EXPECT_EQ(font->getTextWidth(2048, L"AB"), 2 * (300 + 226));
    EXPECT_EQ(font->getTextWidth(2048, L"A"), 2 * 201);
    EXPECT_EQ(font->getTextWidth(2048, L""), 0);
    // The advance adds up whole glyph advances, 300 + 325 = 625, and so exceeds the text width,
    // which stops at the ink of the last glyph.
    EXPECT_EQ(font->getTextAdvance(2048, L"AB"), 2 * 625);
    EXPECT_EQ(font->getTextAdvance(20, L""), 0);
    EXPECT_EQ(font->getCharAdvance(2048, 'B'), 650);
    EXPECT_EQ(font->getCharAdvance(2048, 0), 0);
    EXPECT_EQ(font->getCharInkWidth(2048, 'B'), 452);
    // Truncation toward zero, also for negative sizes.
    EXPECT_EQ(font->getCharAdvance(-1000, 'A'), -292);

    FGFont::TextBox box;
    // The box is placed from the pen: B starts at 300, so its right edge is 300 + 275 = 575,
    // doubled to 1150. The left edge is that of A, 50 doubled.
    font->getTextBounds(2048, L"AB", box);
    EXPECT_EQ(box.advance, 1250);
    EXPECT_EQ(box.xmin, 100);
    EXPECT_EQ(box.xmax, 1150);
    EXPECT_EQ(box.ymin, -700);
    EXPECT_EQ(box.ymax, 0);
    font->unref();
}

// Measuring and findGlyph cut a code to 16 bits, so 0x10043 means 0x43, the letter C. The table
// then has 0x44 slots, one past that index. getGlyphRecord does not cut but returns null for a
// code outside 0 to 0xFFFF.
TEST_F(MovieFont, CodesBeyond16BitsShareTheGlyphOfTheirLowBits)
{
    FGFont* font = makeFont(L"Glyphs");
    EXPECT_EQ(font->getCharAdvance(1024, 0x10043), 614);
    EXPECT_EQ(font->glyphs.count, 0x44);
    ASSERT_NE(font->findGlyph('C'), nullptr);
    EXPECT_EQ(font->findGlyph(0x10043), font->findGlyph('C'));
    EXPECT_EQ(font->findGlyph('C')->code, 'C');
    EXPECT_EQ(font->getGlyphRecord(0x10043), nullptr);
    EXPECT_EQ(font->getGlyphRecord(-1), nullptr);
    font->unref();
}

TEST_F(MovieFont, GlyphRecordsGrowTheTableWithEmptySlots)
{
    FGFont font;
    FGFont::Glyph* glyph = font.getGlyphRecord(0x2000);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(font.glyphs.count, 0x2001);
    EXPECT_EQ(glyph->outline, nullptr);
    EXPECT_EQ(glyph->index, -1);
    EXPECT_FALSE(glyph->used);
    EXPECT_EQ(font.getGlyphRecord(0x2000), glyph);
    for (int i = 0; i < 0x2000; ++i)
        ASSERT_EQ(font.glyphs.data[i], nullptr) << i;
    ASSERT_NE(font.getGlyphRecord(0xFFFF), nullptr);
    EXPECT_EQ(font.glyphs.count, 0x10000);
    // Growing the table moves the slots and not the records, so a Glyph pointer obtained earlier
    // stays valid.
    EXPECT_EQ(font.glyphs.data[0x2000], glyph);

    // Records only: nothing is fetched.
    font.addGlyphRecords(L"AB");
    ASSERT_NE(font.findGlyph('A'), nullptr);
    EXPECT_EQ(font.findGlyph('A')->outline, nullptr);
    // A null text is accepted and adds nothing.
    font.addGlyphRecords(nullptr);
}

TEST_F(MovieFont, OutlinesAreFetchedOnceAndKept)
{
    FGFont* font = makeFont(L"Glyphs");
    EXPECT_TRUE(font->addText(L"AC"));
    FGShape* outline = font->findGlyph('C')->outline;
    ASSERT_NE(outline, nullptr);
    EXPECT_TRUE(font->addGlyphs(L"CB"));
    // The same pointer shows that C was not fetched again; a second fetch would also leave earlier
    // holders with a stale outline.
    EXPECT_EQ(font->findGlyph('C')->outline, outline);
    EXPECT_NE(font->findGlyph('B')->outline, nullptr);
    EXPECT_TRUE(font->addText(nullptr));
    EXPECT_TRUE(font->addText(L""));

    font->addGlyphRecords(L"DE");
    EXPECT_EQ(font->findGlyph('D')->outline, nullptr);
    // Fills in the records that exist but have no outline yet, here D and E, together with their
    // advances.
    EXPECT_TRUE(font->loadAllGlyphs());
    EXPECT_NE(font->findGlyph('D')->outline, nullptr);
    EXPECT_EQ(font->findGlyph('D')->advance, 200);
    font->unref();
}

TEST_F(MovieFont, WithoutAFaceGlyphsStayWithoutOutlines)
{
    FGFont* font = makeFont(L"Nobody");
    EXPECT_EQ(font->ascent, 0);
    // The call fails, yet the records are made, so later lookups find a glyph with a null outline
    // and must be ready for that.
    EXPECT_FALSE(font->addGlyphs(L"AB"));
    ASSERT_NE(font->findGlyph('A'), nullptr);
    EXPECT_EQ(font->findGlyph('A')->outline, nullptr);
    EXPECT_FALSE(font->loadAllGlyphs());
    EXPECT_EQ(font->getTextWidth(1024, L"AB"), 0);
    EXPECT_EQ(font->getCharInkWidth(1024, 'A'), 0);
    EXPECT_EQ(font->numberUsed(), -1);
    font->unref();
}

// numberUsed returns the highest index given, not the number of glyphs, so three used glyphs give
// 2 and none gives -1. The marks are set in the order C, A, B to show that the indices follow the
// codes instead.
TEST_F(MovieFont, UsedGlyphsAreNumberedInCodeOrder)
{
    FGFont* font = makeFont(L"Glyphs");
    font->addText(L"ABCD");
    EXPECT_EQ(font->numberUsed(), -1);
    for (wchar_t code : {L'C', L'A', L'B'})
        font->findGlyph(code)->used = true;
    EXPECT_EQ(font->numberUsed(), 2);
    EXPECT_EQ(font->findGlyph('A')->index, 0);
    EXPECT_EQ(font->findGlyph('B')->index, 1);
    EXPECT_EQ(font->findGlyph('C')->index, 2);
    EXPECT_EQ(font->findGlyph('D')->index, -1);
    font->findGlyph('D')->used = true;
    EXPECT_EQ(font->numberUsed(), 3);

    FGLib library;
    // Starts a new selection. After renumbering, B must be back at -1, since an old index would
    // point at another glyph of the font written next.
    font->clearUsed();
    font->findGlyph('A')->used = true;
    EXPECT_EQ(font->numberUsed(), 0);
    EXPECT_EQ(font->findGlyph('B')->index, -1);
    // Compiles the outlines of used glyphs only, so A gets records while B, no longer marked, has
    // none.
    font->encodeUsedGlyphs(library);
    FGShape const* a = font->findGlyph('A')->outline;
    ASSERT_NE(a->records, nullptr);
    EXPECT_FALSE(a->records->failed);
    EXPECT_GT(a->records->size, 0);
    EXPECT_EQ(font->findGlyph('B')->outline->records, nullptr);
    font->unref();
}

int g_released = 0;
// Adds the number the attachment points to, so the total tells how often and with what the font
// called it.
void countRelease(void* attachment)
{
    g_released += *static_cast<int*>(attachment);
}

TEST_F(MovieFont, DestructionReleasesAttachments)
{
    int weight = 5;
    // The counter is global and would keep the sum of an earlier run of this test.
    g_released = 0;
    FGFont* font = new FGFont();
    font->getGlyphRecord('A')->attachment = &weight;
    font->getGlyphRecord('B')->attachment = &weight;
    // A record without an attachment: the callback must not run for it, as it would dereference
    // null. The two others add 5 each, which makes 10.
    font->getGlyphRecord('C');
    font->attachmentRelease = countRelease;
    delete font;
    EXPECT_EQ(g_released, 10);
}

TEST_F(MovieFont, CoverageAndRangesOfTheFace)
{
    FGGetGlyph fetcher;
    ASSERT_TRUE(fetcher.open(fontNamed(L"Glyphs")));
    ZBTArray<uint32_t> coverage;
    ASSERT_TRUE(fetcher.getCodeCoverage(coverage));
    // One bit for each 16-bit code, 65536 / 32 = 2048 words. Code c is bit c % 32 of word c / 32,
    // so 0x41 is bit 1 of word 2 and 0x41 to 0x47 give 0xFE.
    ASSERT_EQ(coverage.count, 2048);
    EXPECT_EQ(coverage.data[0], 0u);
    EXPECT_EQ(coverage.data[1], 1u);           // 0x20
    EXPECT_EQ(coverage.data[2], 0xFEu);        // 0x41 .. 0x47
    EXPECT_EQ(coverage.data[3], 0u);
    ZBTArray<uint16_t> ranges;
    ASSERT_TRUE(fetcher.getCodeRanges(ranges));
    std::vector<uint16_t> got(ranges.data, ranges.data + ranges.count);
    EXPECT_EQ(got, (std::vector<uint16_t>{0x20, 0x20, 0x41, 0x47}));
    EXPECT_TRUE(fgCodeRangesContain(ranges, 'D'));
    EXPECT_FALSE(fgCodeRangesContain(ranges, 'H'));

    // A fetcher that was never opened reports failure for both queries.
    FGGetGlyph closed;
    EXPECT_FALSE(closed.getCodeCoverage(coverage));
    EXPECT_FALSE(closed.getCodeRanges(ranges));
}

// Codes in any order, duplicates allowed, and the inclusive first/last pairs expected from them.
struct RangeCase {
    std::vector<uint16_t> codes;
    std::vector<uint16_t> ranges;
};

// The codes are sorted before runs are formed, and a duplicate does not break a run: 4, 4, 5 gives
// the pair 4, 5. The case with 0xFFFF guards against a 16-bit successor that wraps to 0 and joins
// both ends.
TEST(CodeRanges, RunsOfConsecutiveCodesBecomePairs)
{
    const RangeCase cases[] = {
        {{}, {}},
        {{5}, {5, 5}},
        {{3, 1, 2, 9, 7, 8}, {1, 3, 7, 9}},
        {{4, 4, 5, 10}, {4, 5, 10, 10}},
        {{0xFFFF, 0, 0xFFFE}, {0, 0, 0xFFFE, 0xFFFF}},
    };
    for (RangeCase const& c : cases) {
        ZBTArray<uint16_t> codes;
        for (uint16_t code : c.codes)
            codes.append(code);
        ZBTArray<uint16_t> ranges;
        // An old entry that must be gone afterwards: the function replaces the contents and does
        // not append.
        ranges.append(77);
        fgCodeRangesFromCodes(ranges, codes);
        std::vector<uint16_t> got(ranges.data, ranges.data + ranges.count);
        EXPECT_EQ(got, c.ranges);
        // Shrunk to its size, released when empty.
        EXPECT_EQ(ranges.capacity, ranges.count);
        EXPECT_EQ(ranges.data == nullptr, c.ranges.empty());
    }
}

TEST(CodeRanges, ContainmentByBisection)
{
    ZBTArray<uint16_t> ranges;
    // An empty table restricts nothing, so it contains every code.
    EXPECT_TRUE(fgCodeRangesContain(ranges, 12345));
    // The pairs must be ascending and disjoint for the bisection. The codes below hit both ends of
    // pairs, the gaps between them, the single-code pair 20, 20 and the outside on both sides.
    const uint16_t pairs[] = {1, 3, 7, 9, 20, 20, 100, 200};
    for (uint16_t v : pairs)
        ranges.append(v);
    const struct {
        int code;
        bool in;
    } cases[] = {{0, false}, {1, true}, {3, true}, {5, false}, {8, true}, {10, false}, {20, true},
                 {21, false}, {150, true}, {200, true}, {201, false}};
    for (auto const& c : cases)
        EXPECT_EQ(fgCodeRangesContain(ranges, c.code), c.in) << c.code;
}

} // namespace
