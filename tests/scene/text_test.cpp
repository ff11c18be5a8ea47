#include "scene/text.h"

#include <gtest/gtest.h>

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

TEST_F(Text, BoxesUnderAnOuterMatrixAreExactInFloatingPoint)
{
    FGText text;
    // Size 1000: s = 0.9765625; the pen moves by 97.65625 exactly.
    text.addElement(0, 0, even_, 1000, red_, ZBStringW(L"ab"), true);
    text.addElement(0, 0, even_, 1000, red_, ZBStringW(L" "), true);
    FGRect out(1, 2, 3, 4);
    ASSERT_TRUE(text.getElementBounds(0, FGMatrix(1.0f, 1.0f, 0.0f, 0.0f, 5.0f, 0.0f), out));
    // b ends at 97.65625 + 90 x 0.9765625 = 185.546875, + 5, rounded as
    // the shape rounds its transformed points.
    EXPECT_EQ(out, FGRect(5, 191, -683, 0));
    EXPECT_FALSE(text.getElementBounds(1, FGMatrix(), out));
    EXPECT_EQ(out, FGRect());
    EXPECT_FALSE(text.getElementBounds(2, FGMatrix(), out));

    FGRect all(1, 2, 3, 4);
    ASSERT_TRUE(text.getBounds(FGMatrix(), all));
    EXPECT_EQ(all, FGRect(0, 186, -683, 0));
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
