#include "scene/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/library.h"
#include "scene_fonts.h"
#include "support/alloc_failure.h"

namespace {

// The Even family: 1024 units per em; a and b advance 100, box x 0..90,
// y 0..700 (-700..0 in the em, y down); space advance 50.
class Text : public SceneFonts {
protected:
    void SetUp() override
    {
        SceneFonts::SetUp();
        even_ = library_.getFont(fontNamed(L"Even"));
        ASSERT_NE(even_, nullptr);
    }

    FGLib library_;
    FGFont* even_ = nullptr;
    unsigned char const red_[4] = {255, 0, 0, 255};
};

TEST_F(Text, NewTextIsEmptyWithTheDefaultBox)
{
    FGText text;
    EXPECT_EQ(text.kind, FGChar::kText);
    EXPECT_TRUE(text.used);
    EXPECT_EQ(text.refCount(), 0);
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(text.boundsDirty);
    EXPECT_TRUE(text.matrix == FGMatrix::getIdent());
    text.updateBounds();
    EXPECT_EQ(text.bounds, FGRect(0, 19, 0, 19));
    EXPECT_FALSE(text.boundsDirty);
}

TEST_F(Text, AddElementHoldsTheFontAndLoadsItsGlyphs)
{
    FGText text;
    int before = even_->refCount();
    EXPECT_EQ(text.addElement(0, 0, nullptr, 100, red_, ZBStringW(L"ab"), true), -1);
    EXPECT_EQ(text.elements.count, 0);

    ZBStringW chars(L"ab");
    EXPECT_EQ(text.addElement(5, 6, even_, 1000, red_, chars, false), 0);
    EXPECT_EQ(text.addElement(5, 6, even_, 1000, nullptr, ZBStringW(L""), false), 1);
    EXPECT_EQ(even_->refCount(), before + 2);
    FGText::Element const* e = text.elements.data[0];
    EXPECT_EQ(e->x, 5);
    EXPECT_EQ(e->y, 6);
    EXPECT_EQ(e->size, 1000);
    EXPECT_EQ(e->font, even_);
    EXPECT_EQ(e->color[0], 255);
    EXPECT_EQ(e->color[3], 255);
    EXPECT_EQ(e->text.getChars(), chars.getChars()); // shared
    // Without immediate layout the box is not computed yet.
    EXPECT_EQ(e->bounds, FGRect());
    ASSERT_NE(even_->findGlyph('b'), nullptr);
    EXPECT_NE(even_->findGlyph('b')->outline, nullptr);
    EXPECT_TRUE(text.boundsDirty);
    EXPECT_FALSE(text.empty());

    text.clear();
    EXPECT_EQ(text.elements.count, 0);
    EXPECT_EQ(text.elements.data, nullptr);
    EXPECT_EQ(even_->refCount(), before);
    EXPECT_TRUE(text.empty());
}

TEST_F(Text, AnElementThatCannotBeStoredIsNotAdded)
{
    FGText text;
    for (int i = 0; i < 8; ++i)
        text.addElement(0, 0, even_, 100, red_, ZBStringW(L"a"), false);
    ASSERT_EQ(text.elements.capacity, 8);
    int before = even_->refCount();
    ZBAllocFailure failing(1); // the element, not the larger array
    EXPECT_EQ(text.addElement(0, 0, even_, 100, red_, ZBStringW(L"a"), false), -1);
    EXPECT_EQ(text.elements.count, 8);
    EXPECT_EQ(even_->refCount(), before);
}

TEST_F(Text, EmptyWhenEveryElementIsEmpty)
{
    FGText text;
    text.addElement(0, 0, even_, 100, red_, ZBStringW(L""), true);
    text.addElement(0, 0, even_, 100, red_, ZBStringW(L""), true);
    EXPECT_TRUE(text.empty());
    text.addElement(0, 0, even_, 100, red_, ZBStringW(L" "), true);
    EXPECT_FALSE(text.empty());
}

struct ElementCase {
    wchar_t const* chars;
    int x;
    int y;
    int size;
    FGRect box;
};

TEST_F(Text, ElementBoxesFollowThePenOfTruncatedAdvances)
{
    const ElementCase cases[] = {
        // Size 2048: each em unit is two twips.
        {L"ab", 100, 1000, 2048, FGRect(100, 480, -400, 1000)},
        // Size 1000: advance 100 -> 97 per glyph (the pen sums truncated
        // advances: the third a starts at 194, not 195), 90 -> 87,
        // -700 -> -683.
        {L"aaa", 0, 0, 1000, FGRect(0, 281, -683, 0)},
        // The space has an empty outline: no box, but the pen moves.
        {L" a", 0, 0, 1024, FGRect(50, 140, -700, 0)},
        // No visible glyph at all.
        {L"  ", 0, 0, 1024, FGRect(0, 0, 0, 0)},
        {L"", 7, 7, 1024, FGRect(0, 0, 0, 0)},
    };
    for (ElementCase const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.chars)));
        FGText text;
        ASSERT_EQ(text.addElement(c.x, c.y, even_, c.size, red_, ZBStringW(c.chars), true), 0);
        EXPECT_EQ(text.elements.data[0]->bounds, c.box);
    }
}

TEST_F(Text, GlyphsWithoutOutlinesTakeNoSpace)
{
    FGFont* nobody = library_.getFont(fontNamed(L"Nobody"));
    ASSERT_NE(nobody, nullptr);
    FGText text;
    ASSERT_EQ(text.addElement(0, 0, nobody, 1024, red_, ZBStringW(L"ab"), true), 0);
    EXPECT_EQ(text.elements.data[0]->bounds, FGRect());
    text.updateBounds();
    EXPECT_EQ(text.bounds, FGRect(0, 19, 0, 19));
}

TEST_F(Text, BoundsUniteTheElementsThroughTheMatrix)
{
    FGText text;
    text.addElement(0, 0, even_, 1000, red_, ZBStringW(L"aaa"), true);  // (0, 281, -683, 0)
    text.addElement(0, 0, even_, 1000, red_, ZBStringW(L" "), true);    // no box: skipped
    text.addElement(500, 100, even_, 1024, red_, ZBStringW(L"a"), true); // (500, 590, -600, 100)
    text.updateBounds();
    EXPECT_EQ(text.bounds, FGRect(0, 590, -683, 100));

    // Nothing changes until the bounds are marked dirty.
    text.matrix = FGMatrix(0.5f, 0.5f, 0.0f, 0.0f, 10.0f, 0.0f);
    text.updateBounds();
    EXPECT_EQ(text.bounds, FGRect(0, 590, -683, 100));
    // Corners map in single precision and truncate toward zero:
    // -683 x 0.5 = -341.5 -> -341.
    text.boundsDirty = true;
    text.updateBounds();
    EXPECT_EQ(text.bounds, FGRect(10, 305, -341, 50));

    // A quarter turn: x' = -y, y' = x.
    text.matrix = FGMatrix(0.0f, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
    text.boundsDirty = true;
    text.updateBounds();
    EXPECT_EQ(text.bounds, FGRect(-100, 683, 0, 590));
}

TEST_F(Text, ElementBoxChangesMarkTheBoundsDirty)
{
    FGText text;
    text.addElement(0, 0, even_, 1024, red_, ZBStringW(L"a"), true);
    text.updateBounds();
    text.updateElementBounds(0);
    EXPECT_FALSE(text.boundsDirty);
    text.elements.data[0]->x = 10;
    text.updateElementBounds(0);
    EXPECT_TRUE(text.boundsDirty);
    EXPECT_EQ(text.elements.data[0]->bounds, FGRect(10, 100, -700, 0));
    text.updateElementBounds(5);
    text.updateElementBounds(-1);
}

// Every output draws an element's glyphs where the walk puts them: the pen
// starts at x and moves over each glyph by its advance in whole twips,
// truncated toward zero; a character without a glyph, or whose glyph has
// no outline, and every character of an element smaller than a pixel, is
// drawn by none and leaves the pen where it is.
TEST_F(Text, TheWalkPutsEachGlyphAtThePenOfTruncatedAdvances)
{
    struct Step {
        wchar_t code;
        bool drawn;
        int64_t pen;
    };
    struct Case {
        char const* name;
        std::wstring chars;
        int32_t x;
        int32_t size;
        std::vector<Step> steps;
    } const cases[] = {
        // Size 1000: a advances 97 twips (97.65625 truncated), the space
        // 48, W 488; each glyph's pen sums the truncated advances before it.
        {"size 1000", L"a Wa", 10, 1000, {{L'a', true, 10}, {L' ', true, 107}, {L'W', true, 155}, {L'a', true, 643}}},
        // At a pixel (20 twips) a advances a twip (1.95 truncated); under a
        // twip of advance the space leaves the pen where it is.
        {"a pixel", L"a aW", 3, 20, {{L'a', true, 3}, {L' ', true, 4}, {L'a', true, 4}, {L'W', true, 5}}},
        // Under a pixel nothing is drawn, however wide the glyph.
        {"under a pixel", L"aWb", -5, 19, {{L'a', false, -5}, {L'W', false, -5}, {L'b', false, -5}}},
        {"a twip", L"aW", 0, 1, {{L'a', false, 0}, {L'W', false, 0}}},
        // A code beyond U+FFFF draws the glyph of its low 16 bits.
        {"beyond U+FFFF", L"a\U00010061a", 0, 1024, {{L'a', true, 0}, {L'\U00010061', true, 100}, {L'a', true, 200}}},
        // After a zero character no glyph record was made for the code 0:
        // it is drawn by no output and leaves the pen.
        {"a zero character", std::wstring(L"a\0a", 3), 0, 1024, {{L'a', true, 0}, {0, false, 100}, {L'a', true, 100}}},
        {"nothing", L"", 7, 1024, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FGText text;
        ZBStringW chars;
        chars.append(c.chars.data(), int(c.chars.size()));
        ASSERT_EQ(text.addElement(c.x, 0, even_, c.size, red_, chars, true), 0);
        std::vector<Step> walked;
        int64_t end = 0;
        FGText::GlyphWalk walk(*text.elements.data[0]);
        while (walk.next()) {
            EXPECT_EQ(walk.index, int(walked.size()));
            walked.push_back({walk.code, walk.glyph != nullptr, walk.pen});
            end = walk.pen + walk.advance;
        }
        EXPECT_FALSE(walk.next()) << "the walk stays at its end";
        ASSERT_EQ(walked.size(), c.steps.size());
        for (size_t i = 0; i < walked.size(); ++i) {
            EXPECT_EQ(walked[i].code, c.steps[i].code) << i;
            EXPECT_EQ(walked[i].drawn, c.steps[i].drawn) << i;
            EXPECT_EQ(walked[i].pen, c.steps[i].pen) << i;
        }
        if (!walked.empty()) {
            EXPECT_EQ(walk.pen, end) << "past the last character the pen stands after it";
        }
    }
}

// A glyph record whose outline did not load is drawn by no output and
// leaves the pen where it is, as a missing record does.
TEST_F(Text, AGlyphWithoutOutlineLeavesThePen)
{
    FGText text;
    ASSERT_EQ(text.addElement(0, 0, even_, 1024, red_, ZBStringW(L"aba"), true), 0);
    FGFont::Glyph* b = even_->findGlyph('b');
    ASSERT_NE(b, nullptr);
    FGShape* outline = b->outline;
    b->outline = nullptr;
    std::vector<int64_t> pens;
    std::vector<bool> drawn;
    for (FGText::GlyphWalk walk(*text.elements.data[0]); walk.next();) {
        pens.push_back(walk.pen);
        drawn.push_back(walk.glyph != nullptr);
    }
    b->outline = outline;
    EXPECT_EQ(pens, (std::vector<int64_t>{0, 100, 100}));
    EXPECT_EQ(drawn, (std::vector<bool>{true, false, true}));
}

TEST_F(Text, BoxesUnderAnOuterMatrixPlaceEachGlyphAtItsPen)
{
    FGText text;
    // Size 1000: s = 0.9765625; the pen moves by 97, the advance truncated.
    text.addElement(0, 0, even_, 1000, red_, ZBStringW(L"ab"), true);
    text.addElement(0, 0, even_, 1000, red_, ZBStringW(L" "), true);
    FGRect out(1, 2, 3, 4);
    ASSERT_TRUE(text.getElementBounds(0, FGMatrix(1.0f, 1.0f, 0.0f, 0.0f, 5.0f, 0.0f), out));
    // b ends at 97 + 90 x 0.9765625 = 184.890625, + 5, rounded as the
    // shape rounds its transformed points.
    EXPECT_EQ(out, FGRect(5, 190, -683, 0));
    EXPECT_FALSE(text.getElementBounds(1, FGMatrix(), out));
    EXPECT_EQ(out, FGRect());
    EXPECT_FALSE(text.getElementBounds(2, FGMatrix(), out));

    FGRect all(1, 2, 3, 4);
    ASSERT_TRUE(text.getBounds(FGMatrix(), all));
    EXPECT_EQ(all, FGRect(0, 185, -683, 0));
    FGText blank;
    FGRect untouched(1, 2, 3, 4);
    EXPECT_FALSE(blank.getBounds(FGMatrix(), untouched));
    EXPECT_EQ(untouched, FGRect(1, 2, 3, 4));
}

TEST_F(Text, TheLastReleaseOfATextReleasesItsFonts)
{
    FGFont* font = new FGFont();
    font->addRef();
    font->setFont(fontNamed(L"Even"));
    FGText* text = new FGText();
    text->addRef();
    text->addElement(0, 0, font, 100, red_, ZBStringW(L"a"), true);
    text->addElement(0, 0, font, 100, red_, ZBStringW(L"b"), true);
    EXPECT_EQ(font->refCount(), 3);
    text->unref();
    EXPECT_EQ(font->refCount(), 1);
    font->unref();
}

} // namespace
