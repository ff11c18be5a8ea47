/*
 * Checks how a string is broken into lines inside a box, aligned, and stored as positioned
 * elements of a text. A table of cases runs through one fixture helper, which lays the string out
 * in a fresh text and reads back where each element starts and which characters it got. The
 * remaining tests call the layout directly, for input that adds nothing, for the style and boxes
 * of the new elements, and for a font whose glyphs are not loaded yet.
 */
#include "scene/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/library.h"
#include "scene_fonts.h"

namespace {

// Laid out in the Even family at size 1024, so every width is the font's
// own: a, b 100 (ink 91), W 500 (ink 491), space 50; ascent 800. The box
// starts at (1000, 2000); lines are 1024 + 76 = 1100 apart, so line k has
// its baseline at 2800 + 1100 k before vertical alignment.
constexpr int kLeft = 1000;
constexpr int kTop = 2000;
constexpr int kSize = 1024;
constexpr int kGap = 76;

// What the table compares of an element. Font, size, colour and box are left out here and checked
// in ElementsGetTheirStyleAndBoxes.
struct Line {
    int x;
    int y;
    std::wstring text;
    bool operator==(Line const& o) const { return x == o.x && y == o.y && text == o.text; }
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// Line; without it a failed comparison would show raw bytes. PrintToString escapes control
// characters, which keeps a stray LF visible.
void PrintTo(Line const& line, std::ostream* os)
{
    *os << "(" << line.x << ", " << line.y << ", " << testing::PrintToString(line.text) << ")";
}

struct WrapCase {
    char const* name;
    // A std::wstring, so a case can hold zero characters by giving its length.
    std::wstring text;
    int width;
    int height;
    // 1 is left, 2 centred, 3 right; another value acts as 1.
    int hAlign;
    // 1 is top, 2 middle, 3 bottom; another value acts as 1.
    int vAlign;
    std::vector<Line> lines;
};

class TextWrap : public SceneFonts {
protected:
    void SetUp() override
    {
        SceneFonts::SetUp();
        even_ = library_.getFont(fontNamed(L"Even"));
        // A fatal failure here keeps the test body from running, so the tests use even_ unchecked.
        ASSERT_NE(even_, nullptr);
    }

    // Lays the text out in a new text character; the lines it made.
    std::vector<Line> layout(std::wstring const& chars, int width, int height, int hAlign, int vAlign,
                             int* result = nullptr, bool swapCorners = false)
    {
        FGText text;
        ZBStringW string;
        // Appended by pointer and length, so that zero characters reach the layout instead of
        // ending the string.
        string.append(chars.data(), int(chars.size()));
        // Both edges belong to the box: a width of 250 gives x 1000..1249.
        FGRect box(kLeft, kLeft + width - 1, kTop, kTop + height - 1);
        if (swapCorners)
            box = FGRect(box.xmax, box.xmin, box.ymax, box.ymin);
        int n = text.addWrappedText(even_, kSize, kGap, color_, hAlign, vAlign, string, box);
        if (result)
            *result = n;
        std::vector<Line> lines;
        for (int i = 0; i < text.elements.count; ++i) {
            FGText::Element const* e = text.elements.data[i];
            // Copied, because the text and its elements go away on return; the explicit length
            // keeps a zero character from hiding what follows it.
            lines.push_back({e->x, e->y, std::wstring(e->text.getChars(), size_t(e->text.getLength()))});
        }
        return lines;
    }

    FGLib library_;
    FGFont* even_ = nullptr;
    unsigned char const color_[4] = {1, 2, 3, 4};
};

TEST_F(TextWrap, LinesOfTheBox)
{
    const int wide = 5000;
    const int tall = 10000;
    // Traced for "aa bbb" at width 250: bbb does not fit after aa and moves down, its third b
    // would end at 291 and moves again, to the baseline 2800 + 2 x 1100 = 5000. Middle alignment
    // halves the space left: (5001 - 1100) / 2 gives 1950, and (501 - 1100) / 2 gives -299.
    const WrapCase cases[] = {
        {"two spaces kept inside a line", L"aa  bb", wide, tall, 1, 1, {{1000, 2800, L"aa  bb"}}},
        {"a word that does not fit moves down; the spaces go", L"aa  bb", 250, tall, 1, 1,
         {{1000, 2800, L"aa"}, {1000, 3900, L"bb"}}},
        {"a tab becomes one space", L"aa\tbb", wide, tall, 1, 1, {{1000, 2800, L"aa bb"}}},
        {"CR LF breaks the line once", L"aa\r\nbb", wide, tall, 1, 1, {{1000, 2800, L"aa"}, {1000, 3900, L"bb"}}},
        {"a lone CR joins the words", L"aa\rbb", wide, tall, 1, 1, {{1000, 2800, L"aabb"}}},
        {"spaces after a break are an offset", L"aa\n   bb", wide, tall, 1, 1,
         {{1000, 2800, L"aa"}, {1150, 3900, L"bb"}}},
        {"a leading space stays in the text", L" aa", wide, tall, 1, 1, {{1000, 2800, L" aa"}}},
        {"a leading LF stays in the text", L"\naa", wide, tall, 1, 1, {{1000, 2800, L"\naa"}}},
        {"a long word is cut at the box's width", L"aaaaaaa", 250, tall, 1, 1,
         {{1000, 2800, L"aa"}, {1000, 3900, L"aa"}, {1000, 5000, L"aa"}, {1000, 6100, L"a"}}},
        {"the rest of a moved word is cut too", L"aa bbb", 250, tall, 1, 1,
         {{1000, 2800, L"aa"}, {1000, 3900, L"bb"}, {1000, 5000, L"b"}}},
        {"a character wider than the box takes a line", L"WW", 250, tall, 1, 1,
         {{1000, 2800, L"W"}, {1000, 3900, L"W"}}},
        {"a one-line box holds the first line only", L"aa bb cc", 250, 1100, 1, 1, {{1000, 2800, L"aa"}}},
        {"the first line even when the box is lower", L"aa bb", 250, 500, 1, 1, {{1000, 2800, L"aa"}}},
        {"lines stop where the box ends", L"aa bb aa", 250, 2200, 1, 1, {{1000, 2800, L"aa"}, {1000, 3900, L"bb"}}},
        // Zero characters are skipped like CR: no space, no progress lost.
        {"a zero character joins like CR", std::wstring(L"aa\0bb", 5), wide, tall, 1, 1, {{1000, 2800, L"aabb"}}},
        {"the word after a zero character is measured", std::wstring(L"aa\0bb", 5), 250, tall, 1, 1,
         {{1000, 2800, L"aa"}, {1000, 3900, L"bb"}}},
        {"a leading zero character", std::wstring(L"\0aa", 3), wide, tall, 1, 1, {{1000, 2800, L"aa"}}},
        {"only zero characters", std::wstring(L"\0\0", 2), wide, tall, 1, 1, {{1000, 2800, L""}}},
        // Horizontal alignment uses the ink width of the line: 100 + 91.
        {"centred", L"aa", 1000, tall, 2, 1, {{1000 + (1000 - 191) / 2, 2800, L"aa"}}},
        {"right", L"aa", 1000, tall, 3, 1, {{1999 - 191, 2800, L"aa"}}},
        {"centred lines each on their own", L"aa\na", 1000, tall, 2, 1,
         {{1000 + (1000 - 191) / 2, 2800, L"aa"}, {1000 + (1000 - 91) / 2, 3900, L"a"}}},
        {"left alignment keeps a space offset", L"aa\n b", 1000, tall, 1, 1, {{1000, 2800, L"aa"}, {1050, 3900, L"b"}}},
        {"an unknown alignment is left and top", L" b", 1000, 5000, 9, 9, {{1000, 2800, L" b"}}},
        // Vertical alignment moves every line by the space left below.
        {"bottom", L"aa", 1000, 5000, 1, 3, {{1000, 2800 + 5000 - 1100, L"aa"}}},
        {"bottom counts a last empty line", L"aa\n", 1000, 5000, 1, 3, {{1000, 2800 + 5000 - 2200, L"aa"}}},
        {"middle truncates toward zero", L"aa", 1000, 5001, 1, 2, {{1000, 2800 + 1950, L"aa"}}},
        {"a negative shift for a low box", L"aa", 1000, 500, 1, 3, {{1000, 2800 - 600, L"aa"}}},
        {"a negative middle shift truncates toward zero", L"aa", 1000, 501, 1, 2, {{1000, 2800 - 299, L"aa"}}},
    };
    for (WrapCase const& c : cases) {
        SCOPED_TRACE(c.name);
        int n = -1;
        EXPECT_EQ(layout(c.text, c.width, c.height, c.hAlign, c.vAlign, &n), c.lines);
        // The result counts stored elements, not line breaks: "aa\n" shifts as two lines but
        // returns 1, while two zero characters return 1 for an element with no characters.
        EXPECT_EQ(n, int(c.lines.size()));
        // Corners in either order make the same box.
        EXPECT_EQ(layout(c.text, c.width, c.height, c.hAlign, c.vAlign, nullptr, true), c.lines);
    }
}

TEST_F(TextWrap, EmptyTextOrNoFontAddsNothing)
{
    FGText text;
    FGRect box(0, 1000, 0, 1000);
    EXPECT_EQ(text.addWrappedText(even_, kSize, 0, color_, 1, 1, ZBStringW(), box), 0);
    // A missing font gives 0 here, whereas addElement answers it with -1.
    EXPECT_EQ(text.addWrappedText(nullptr, kSize, 0, color_, 1, 1, ZBStringW(L"aa"), box), 0);
    EXPECT_EQ(text.elements.count, 0);
}

TEST_F(TextWrap, ElementsGetTheirStyleAndBoxes)
{
    FGText text;
    // An element already present shows that the result counts only the added lines and that these
    // go after it.
    text.addElement(0, 0, even_, 100, color_, ZBStringW(L"x"), true);
    FGRect box(kLeft, kLeft + 249, kTop, kTop + 9999);
    EXPECT_EQ(text.addWrappedText(even_, kSize, kGap, color_, 1, 1, ZBStringW(L"aa b"), box), 2);
    ASSERT_EQ(text.elements.count, 3);
    for (int i = 1; i < 3; ++i) {
        FGText::Element const* e = text.elements.data[i];
        EXPECT_EQ(e->font, even_);
        EXPECT_EQ(e->size, kSize);
        EXPECT_EQ(e->color[0], 1);
        EXPECT_EQ(e->color[3], 4);
    }
    // The boxes are computed after alignment.
    EXPECT_EQ(text.elements.data[1]->bounds, FGRect(1000, 1190, 2100, 2800));
    // At size 1024 an em unit is one twip, so b covers 1000 + 90 across and 3900 - 700 up from its
    // baseline.
    EXPECT_EQ(text.elements.data[2]->bounds, FGRect(1000, 1090, 3200, 3900));
    EXPECT_TRUE(text.boundsDirty);
}

TEST_F(TextWrap, MissingGlyphsAreLoadedFirst)
{
    FGFont* fresh = library_.newFont();
    ASSERT_NE(fresh, nullptr);
    fresh->setFont(fontNamed(L"Even"));
    // Confirms the starting point: the font has no record for the space yet.
    EXPECT_EQ(fresh->findGlyph(' '), nullptr);
    FGText text;
    FGRect box(0, 249, 0, 9999);
    // "a a" ends at 150 + 91 = 241 and fits in 250; the third a would start at 300 and wraps. The
    // split into two therefore depends on the advances being known before the line is measured.
    EXPECT_EQ(text.addWrappedText(fresh, kSize, 0, color_, 1, 1, ZBStringW(L"a a a"), box), 2);
    ASSERT_NE(fresh->findGlyph(' '), nullptr);
    // A record alone is not enough: a glyph without an outline leaves the pen in place, so even
    // the blank space needs one.
    EXPECT_NE(fresh->findGlyph(' ')->outline, nullptr);
    ASSERT_EQ(text.elements.count, 2);
    // The space inside the line stays; the one at the wrap is dropped.
    EXPECT_EQ(text.elements.data[0]->text, ZBStringW(L"a a"));
}

} // namespace
