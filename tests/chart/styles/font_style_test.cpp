/*
 * Tests the chart's font style and the list that collects such styles under generated names. The
 * style tests cover the stored record, equality, scaling and text metrics, first with no movie
 * font and then with one that prepare() finds through a library. Metrics depend on that call:
 * without a movie font they all come out as 0. The prepared font is reference counted, so several
 * tests follow the count through copies, a change of weight and the library's deletion. The list
 * tests build on the same helper styles and check naming, duplicates, copying, moving and
 * clearing.
 */
#include "chart/styles/font_style.h"

#include <gtest/gtest.h>

#include <cwchar>

#include "chart/styles/style_records.h"
#include "scene/library.h"
#include "scene/movie_font.h"
#include "scene/scene_fonts.h"

namespace {

// Clearing the whole name first and copying at most kFaceNameSize - 1 characters keeps it
// terminated even for a long face. font.height keeps its default, which the list tests rely on.
FCFontStyle styleOf(wchar_t const* face, int32_t size, int32_t weight = 400, uint8_t italic = 0)
{
    FCFontStyle s;
    wmemset(s.font.faceName, 0, ZBFont::kFaceNameSize);
    wcsncpy(s.font.faceName, face, ZBFont::kFaceNameSize - 1);
    s.size = size;
    s.font.weight = weight;
    s.font.italic = italic;
    return s;
}

std::wstring text(ZBStringW const& s)
{
    return std::wstring(s.getChars(), size_t(s.getLength()));
}

} // namespace

TEST(FCFontStyle, DefaultsAndRecord)
{
    FCFontStyle style;
    EXPECT_EQ(style.size, 200);
    EXPECT_EQ(style.color, FCColor(0, 0, 0, 255));
    EXPECT_EQ(style.movieFont, nullptr);
    ZBOutMemStream fontRecord;
    style.font.write(fontRecord);
    // After the leading 1 and the font's own bytes come the size, 200 as little-endian C8 00 00
    // 00, and the four colour bytes.
    EXPECT_EQ(recordOf(style), cat({le32(1), RecordBytes(fontRecord.data, fontRecord.data + fontRecord.size),
                                    RecordBytes{0xC8, 0, 0, 0, 0, 0, 0, 0xFF}}));
}

TEST(FCFontStyle, IsEqual)
{
    FCFontStyle base = styleOf(L"Even", 200);
    struct Case {
        const char* name;
        FCFontStyle other;
        int equal;
    } cases[] = {
        {"same", styleOf(L"Even", 200), 1},
        {"face name in another case", styleOf(L"EVEN", 200), 1},
        {"font height is not compared", [] { FCFontStyle s = styleOf(L"Even", 200); s.font.height = -99; return s; }(), 1},
        {"font quality is not compared", [] { FCFontStyle s = styleOf(L"Even", 200); s.font.quality = 5; return s; }(), 1},
        {"size", styleOf(L"Even", 201), 0},
        {"alpha", [] { FCFontStyle s = styleOf(L"Even", 200); s.color.alpha = 1; return s; }(), 0},
        {"weight", styleOf(L"Even", 200, 700), 0},
        {"face", styleOf(L"Odd", 200), 0},
    };
    for (Case const& c : cases)
        EXPECT_EQ(base.isEqual(c.other), c.equal) << c.name;
}

// A nonzero size does not shrink to 0: 2 x 0.1 = 0.2 gives 1 and -3 x 0.1 = -0.3 gives -1, while 0
// stays 0.
TEST(FCFontStyle, Scale)
{
    struct Case {
        int32_t size;
        float factor;
        int32_t scaled;
    } cases[] = {{2, 0.1f, 1}, {0, 0.1f, 0}, {200, 1.5f, 300}, {-3, 0.1f, -1}};
    for (Case const& c : cases) {
        FCFontStyle s;
        s.size = c.size;
        s.scale(c.factor);
        EXPECT_EQ(s.size, c.scaled) << c.size;
    }
}

TEST(FCFontStyle, MetricsWithoutAMovieFont)
{
    FCFontStyle s = styleOf(L"Even", 1024);
    s.prepare(nullptr);
    EXPECT_EQ(s.movieFont, nullptr);
    // Nonzero starting values show that getTextExtent writes both results even without a font.
    int32_t w = 5, h = 5;
    s.getTextExtent(L"ab", 1024, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s.getTextWidth(L"ab"), 0);
    EXPECT_EQ(s.getTextWidthAt(L"ab", 1024), 0);
    EXPECT_EQ(s.getTextAdvanceAt(L"ab", 1024), 0);
    EXPECT_EQ(s.getGlyphHeight('a'), 0);
    EXPECT_EQ(s.getAscent(1024), 0);
    EXPECT_EQ(s.getDescent(1024), 0);
}

// GoogleTest does not allow TEST and TEST_F in one suite, so the tests that need fonts get a
// fixture name of their own.
class FCFontStyleFonts : public SceneFonts {};

// The Even face has 1024 units per em: a and b advance 100 with ink
// 0-90 x 0-700, ascender 800, descender 224.
TEST_F(FCFontStyleFonts, Metrics)
{
    FGLib lib;
    FCFontStyle s = styleOf(L"Even", 1024);
    s.prepare(&lib);
    ASSERT_NE(s.movieFont, nullptr);
    EXPECT_EQ(s.getTextAdvanceAt(L"ab", 1024), 200);
    EXPECT_EQ(s.getTextAdvanceAt(L"", 1024), 0);
    EXPECT_EQ(s.getTextAdvanceAt(nullptr, 1024), 0);
    // The last glyph counts by its ink, not its advance: 100 for a, 90 for b, plus 1. At 512 this
    // halves to 95.5, cut to 95.
    EXPECT_EQ(s.getTextWidth(L"ab"), 191);
    EXPECT_EQ(s.getTextWidthAt(L"ab", 512), 95);
    int32_t w = 0, h = 0;
    s.getTextExtent(L"ab", 512, w, h);
    EXPECT_EQ(w, 95);
    EXPECT_EQ(h, 512);
    EXPECT_EQ(s.getGlyphHeight('a'), 701);
    EXPECT_EQ(s.getAscent(1024), 800);
    EXPECT_EQ(s.getDescent(1024), 224);
    // 800 x 100 / 1024 = 78.125, cut to 78.
    EXPECT_EQ(s.getAscent(100), 78);
}

TEST_F(FCFontStyleFonts, PrepareHoldsItsOwnReference)
{
    FGLib lib;
    FCFontStyle s = styleOf(L"Even", 200);
    s.prepare(&lib);
    FGFont* font = s.movieFont;
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->refCount(), 2); // the library's and the style's

    // The same description, or only another size: the font stays.
    s.prepare(&lib);
    s.size = 999;
    s.font.height = -999;
    s.prepare(&lib);
    EXPECT_EQ(s.movieFont, font);
    EXPECT_EQ(font->refCount(), 2);

    {
        // Assignment and copy construction each take a reference, and both are given back at the
        // end of this block.
        FCFontStyle copy;
        copy = s;
        EXPECT_EQ(copy.movieFont, font);
        EXPECT_EQ(font->refCount(), 3);
        FCFontStyle constructed(s);
        EXPECT_EQ(font->refCount(), 4);
        // Self-assignment must leave the count as it was.
        FCFontStyle& same = constructed;
        constructed = same;
        EXPECT_EQ(font->refCount(), 4);
    }
    EXPECT_EQ(font->refCount(), 2);

    // Another face: the old font loses the style's reference.
    s.font.weight = 700;
    s.prepare(&lib);
    EXPECT_NE(s.movieFont, font);
    // The library still holds the old font, so reading its count here is valid.
    EXPECT_EQ(font->refCount(), 1);
    EXPECT_EQ(s.movieFont->refCount(), 2);

    // The style may outlive the library: it keeps the font alive.
    FGLib* scratch = new FGLib;
    FCFontStyle kept = styleOf(L"Alpha", 200);
    kept.prepare(scratch);
    delete scratch;
    ASSERT_NE(kept.movieFont, nullptr);
    EXPECT_EQ(kept.movieFont->refCount(), 1);
}

TEST(FCFontList, NamesAndEntries)
{
    FCFontList list;
    EXPECT_FALSE(list.noSizeSuffix);
    FCFontStyle small = styleOf(L"Even", 200);
    FCFontStyle large = styleOf(L"Even", 240);
    FCFontStyle boldItalic = styleOf(L"Even", 200, 700, 1);
    EXPECT_EQ(text(list.getListName(boldItalic)), L"Even Bold Italic 200");
    EXPECT_EQ(list.find(small), -1);
    EXPECT_EQ(list.add(small), 1);
    EXPECT_EQ(list.add(large), 1);
    EXPECT_EQ(list.add(small), 0);
    // Unlike isEqual, which ignores the case of the face, the list treats this as a new entry.
    EXPECT_EQ(list.add(styleOf(L"EVEN", 200)), 1); // names compare with case
    ASSERT_EQ(list.fonts.count, 3);
    EXPECT_EQ(list.find(large), 1);
    EXPECT_EQ(text(list.fonts.data[1]->name), L"Even 240");
    // An entry whose name carries the size gets the negated size as its font height.
    EXPECT_EQ(list.fonts.data[1]->font.height, -240);

    FCFontList plain;
    plain.noSizeSuffix = true;
    EXPECT_EQ(plain.add(small), 1);
    // Without the size suffix both styles are named "Even", so the second counts as a duplicate.
    EXPECT_EQ(plain.add(large), 0);
    ASSERT_EQ(plain.fonts.count, 1);
    EXPECT_EQ(text(plain.fonts.data[0]->name), L"Even");
    EXPECT_EQ(plain.fonts.data[0]->font.height, small.font.height);
}

TEST(FCFontList, CopyMoveCompareClear)
{
    FCFontList list;
    list.add(styleOf(L"Even", 200));
    list.add(styleOf(L"Odd", 300));
    FCFontList copy;
    // This entry must be gone after the assignment, which replaces the contents instead of adding
    // to them.
    copy.add(styleOf(L"Other", 1));
    copy = list;
    ASSERT_EQ(copy.fonts.count, 2);
    // The copy owns separate entries; moveFrom below hands over the same pointers instead.
    EXPECT_NE(copy.fonts.data[0], list.fonts.data[0]);
    EXPECT_EQ(copy.isEqual(list), 1);
    FCFontList& same = copy;
    copy = same;
    EXPECT_EQ(copy.fonts.count, 2);

    FCFontList reversed;
    reversed.add(styleOf(L"Odd", 300));
    reversed.add(styleOf(L"Even", 200));
    // The same entries in another order make the lists unequal.
    EXPECT_EQ(reversed.isEqual(list), 0);

    FCFontList moved;
    moved.add(styleOf(L"Gone", 5));
    FCFontList::Font* first = list.fonts.data[0];
    moved.moveFrom(list);
    EXPECT_EQ(list.fonts.count, 0);
    ASSERT_EQ(moved.fonts.count, 2);
    EXPECT_EQ(moved.fonts.data[0], first);
    EXPECT_EQ(moved.isEqual(copy), 1);

    moved.clear();
    EXPECT_EQ(moved.fonts.count, 0);
    EXPECT_EQ(moved.fonts.data, nullptr);
}
