/*
 * Exercises a library of scene characters: registering them, sharing them by reference count,
 * clearing them and numbering them. Factories append to one ordered array and leave the library
 * holding a reference. Numbering walks that array, gives ids to the characters marked used, and
 * takes in a font right after the first text that uses it and bitmaps after everything else.
 * Clearing rebuilds one bitmap character per picture, so tests that need bitmaps add pictures,
 * clear, and then draw and number.
 */
#include "scene/library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/picture_fixtures.h"
#include "scene/button.h"
#include "scene/morph.h"
#include "scene/movie_font.h"
#include "scene/node.h"
#include "scene/shape.h"
#include "scene/text.h"
#include "scene_fonts.h"
#include "support/alloc_failure.h"

namespace {

// The kinds of the registered characters, in order.
std::vector<int> kindsOf(FGLib const& library)
{
    std::vector<int> kinds;
    // A null slot is listed as 0, apart from the kinds the tests expect: 1 shape, 2 morph, 3
    // bitmap, 4 font, 5 text, 6 button.
    for (int i = 0; i < library.chars.count; ++i)
        kinds.push_back(library.chars.data[i] ? library.chars.data[i]->kind : 0);
    return kinds;
}

ZBPicture* pictureNumber(unsigned char n)
{
    return filled(kZBPictureRGB, 2, 2, {n, n, n});
}

FGFillStyle bitmapFill(int picture)
{
    FGFillStyle fill;
    fill.type = FGFillStyle::kClippedBitmap;
    // This is the picture's number in the library, not a character id; the encoded shape carries
    // the id of the bitmap character made for that picture.
    fill.bitmap = picture;
    return fill;
}

// A shape of one square edge path with the fill.
void drawWith(FGShape* shape, FGFillStyle const& fill)
{
    shape->fillStyles.append(fill);
    // The count after the append is the new style's number, counted from 1. It is set before the
    // square is drawn so that the edges carry the fill.
    shape->penFill0 = shape->fillStyles.count;
    shape->addRect(FGPoint(0, 0), FGPoint(100, 100));
}

class Library : public SceneFonts {
protected:
    FGLib library_;
};

TEST_F(Library, StartsEmpty)
{
    EXPECT_EQ(library_.chars.count, 0);
    EXPECT_EQ(library_.nextId, 1);
    // Slot 0 exists from the start and holds no picture, so the first picture added gets number 1.
    EXPECT_EQ(library_.pictures.slots.count, 1);
    EXPECT_EQ(library_.pictures.pictureCount, 0);
    // With nothing numbered the largest id is reported as 1, not as nextId - 1 = 0.
    EXPECT_EQ(library_.getMaxId(), 1);
    EXPECT_TRUE(library_.assignIds());
    EXPECT_EQ(library_.nextId, 1);
}

TEST_F(Library, FactoriesRegisterWithTheLibrarysReference)
{
    // Braced initializers run from left to right, so the order here is the order of registration
    // that the kinds below rely on.
    FGChar* made[] = {library_.newShape(), library_.newMorph(), library_.newFont(), library_.newText(),
                      library_.newButton(), library_.newBitmap(4)};
    EXPECT_EQ(kindsOf(library_), (std::vector<int>{1, 2, 4, 5, 6, 3}));
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(made[i], nullptr);
        EXPECT_EQ(library_.chars.data[i], made[i]);
        EXPECT_EQ(made[i]->refCount(), 1);
        EXPECT_EQ(made[i]->id, 0);
    }
    EXPECT_EQ(static_cast<FGBitmap*>(made[5])->pictureIndex, 4);
    EXPECT_EQ(library_.getFontAt(2), made[2]);
    // A character of another kind and an index outside the array both give null.
    EXPECT_EQ(library_.getFontAt(0), nullptr);
    EXPECT_EQ(library_.getFontAt(6), nullptr);
    EXPECT_EQ(library_.getFontAt(-1), nullptr);
}

TEST_F(Library, AFactoryThatCannotRegisterHandsNothingOut)
{
    for (int i = 0; i < 8; ++i)
        library_.newShape();
    // The array must be exactly full here, so that the next registration needs a second
    // allocation, the one that fails.
    ASSERT_EQ(library_.chars.capacity, 8);
    ZBAllocFailure failing(1); // the character, not the larger array
    EXPECT_EQ(library_.newText(), nullptr);
    // The failed growth leaves the eight registered shapes as they were.
    EXPECT_EQ(library_.chars.count, 8);
}

TEST_F(Library, OneFontCharacterServesEverySizeOfAFace)
{
    ZBFont small = fontNamed(L"Even");
    small.height = -10;
    ZBFont large = fontNamed(L"EVEN");
    large.height = -40;
    large.width = 3;
    large.quality = 5;
    FGFont* a = library_.getFont(small);
    ASSERT_NE(a, nullptr);
    // Names match without regard to case, and height, width and quality take no part in the match.
    // Weight does, as the bold face below shows.
    EXPECT_EQ(library_.getFont(large), a);
    // Only the library's reference; the description and metrics are set.
    EXPECT_EQ(a->refCount(), 1);
    // The description comes from the first request: the height stays -10 although -40 was asked
    // for later.
    EXPECT_EQ(a->font.height, -10);
    EXPECT_EQ(a->ascent, 800);
    EXPECT_EQ(a->descent, 224);

    FGFont* b = library_.getFont(fontNamed(L"Glyphs"));
    EXPECT_NE(b, a);
    ZBFont bold = fontNamed(L"Even");
    bold.weight = 700;
    EXPECT_NE(library_.getFont(bold), a);
    EXPECT_EQ(library_.chars.count, 3);
}

TEST_F(Library, AShapeLivesWhileANodeShowsIt)
{
    FGShape* shape = library_.newShape();
    FGNode* first = new FGNode(shape);
    FGNode* second = new FGNode(shape);
    // One reference belongs to the library and one to each node. Clearing gives up only the
    // library's, so the nodes keep the shape alive.
    EXPECT_EQ(shape->refCount(), 3);
    library_.clearKeepFonts();
    EXPECT_EQ(library_.chars.count, 0);
    EXPECT_EQ(shape->refCount(), 2);
    delete first;
    EXPECT_EQ(shape->refCount(), 1);
    delete second; // the last reference: the shape goes (a leak would show)
}

TEST_F(Library, ClearKeepsFontsThenOneBitmapPerPicture)
{
    library_.newShape();
    FGFont* a = library_.getFont(fontNamed(L"Even"));
    library_.newText();
    FGFont* b = library_.getFont(fontNamed(L"Glyphs"));
    library_.pictures.addPicture(pictureNumber(1));
    library_.pictures.addPicture(pictureNumber(2));
    library_.pictures.addPicture(pictureNumber(3));
    // Removal leaves a gap instead of renumbering, so the pictures left are still 1 and 3.
    library_.pictures.removePicture(2);

    library_.clearKeepFonts();
    // The shape and the text go, the fonts close up in their old order, and one bitmap follows for
    // each remaining picture.
    EXPECT_EQ(kindsOf(library_), (std::vector<int>{4, 4, 3, 3}));
    EXPECT_EQ(library_.chars.data[0], a);
    EXPECT_EQ(library_.chars.data[1], b);
    EXPECT_EQ(static_cast<FGBitmap*>(library_.chars.data[2])->pictureIndex, 1);
    EXPECT_EQ(static_cast<FGBitmap*>(library_.chars.data[3])->pictureIndex, 3);
    // The recorded index is a position in the character array: the fonts take 0 and 1, so the
    // bitmaps sit at 2 and 3. It has to be renewed whenever the array is rebuilt.
    EXPECT_EQ(library_.pictures.getPicture(1)->bitmapIndex, 2);
    EXPECT_EQ(library_.pictures.getPicture(3)->bitmapIndex, 3);
    EXPECT_EQ(library_.getBitmapForPicture(3), library_.chars.data[3]);
    EXPECT_EQ(library_.getBitmapForPicture(1), library_.chars.data[2]);

    // Clearing again replaces the bitmaps.
    library_.clearKeepFonts();
    EXPECT_EQ(kindsOf(library_), (std::vector<int>{4, 4, 3, 3}));
}

TEST_F(Library, BitmapLookupsThatFindNothing)
{
    library_.getFont(fontNamed(L"Even"));
    library_.pictures.addPicture(pictureNumber(1));
    library_.clearKeepFonts();
    // Added after the clear: its recorded index (0) names the font.
    library_.pictures.addPicture(pictureNumber(2));
    // Number 0 is the slot without a picture, 2 is the picture whose index leads to the font, and
    // 3, -1 and 1000 lie outside the slots.
    const int indices[] = {0, 2, 3, -1, 1000};
    for (int index : indices)
        EXPECT_EQ(library_.getBitmapForPicture(index), nullptr) << index;
    EXPECT_NE(library_.getBitmapForPicture(1), nullptr);
}

TEST_F(Library, RegistrationAndRemoval)
{
    FGShape* shape = new FGShape();
    // A new shape starts with no references. The test takes its own so that it can still inspect
    // the shape once the library lets go.
    shape->addRef();
    library_.addChar(shape);
    library_.addChar(nullptr);
    EXPECT_EQ(library_.chars.count, 1);
    EXPECT_EQ(shape->refCount(), 2);
    FGText* text = library_.newText();
    library_.removeChar(shape);
    EXPECT_EQ(shape->refCount(), 1);
    EXPECT_EQ(kindsOf(library_), std::vector<int>{5});
    // Removing a character that is no longer registered must not drop a second reference, which
    // here would delete the shape under the test.
    library_.removeChar(shape);
    EXPECT_EQ(shape->refCount(), 1);
    EXPECT_EQ(library_.chars.data[0], text);
    shape->unref();
}

TEST_F(Library, MarksAreCleared)
{
    FGShape* shape = library_.newShape();
    shape->id = 9;
    library_.clearMarks();
    EXPECT_EQ(shape->id, 0);
    EXPECT_FALSE(shape->used);
}

TEST_F(Library, AFontTakesTheIdAfterItsFirstText)
{
    // [text T using font F, shape S, font F], all used.
    FGText* text = library_.newText();
    FGShape* shape = library_.newShape();
    FGFont* font = library_.getFont(fontNamed(L"Even"));
    unsigned char black[4] = {0, 0, 0, 255};
    // The letters are given in reverse order, so that numbering by code (a is 0, b is 1) differs
    // from numbering by first use.
    text->addElement(0, 0, font, 200, black, ZBStringW(L"ba"), true);
    shape->addRect(FGPoint(0, 0), FGPoint(10, 10));
    EXPECT_TRUE(library_.assignIds());
    EXPECT_EQ(text->id, 1);
    // The font stands last in the array but is reached through the text, so it gets 2 and the
    // shape moves on to 3. Its own turn must not number it again.
    EXPECT_EQ(font->id, 2);
    EXPECT_EQ(shape->id, 3);
    EXPECT_EQ(library_.nextId, 4);
    EXPECT_EQ(library_.getMaxId(), 3);

    // The text's glyphs are used, numbered in code order and encoded.
    EXPECT_EQ(font->findGlyph('a')->index, 0);
    EXPECT_EQ(font->findGlyph('b')->index, 1);
    EXPECT_NE(font->findGlyph('a')->outline->records, nullptr);
    EXPECT_FALSE(text->boundsDirty);
    ASSERT_NE(shape->records, nullptr);
    EXPECT_FALSE(shape->records->failed);

    // A second numbering starts over: nothing unused keeps a number.
    shape->used = false;
    EXPECT_TRUE(library_.assignIds());
    // The 3 from the first pass is wiped, since a stale id would make an unused character look
    // numbered.
    EXPECT_EQ(shape->id, 0);
    EXPECT_EQ(text->id, 1);
    EXPECT_EQ(font->id, 2);
}

TEST_F(Library, BitmapsAreNumberedAfterEverythingElse)
{
    library_.pictures.addPicture(pictureNumber(1));
    library_.pictures.addPicture(pictureNumber(2));
    // The bitmaps come first in the array, so their late ids cannot be a result of their position.
    library_.clearKeepFonts(); // [bitmap 1, bitmap 2]
    FGShape* s1 = library_.newShape();
    drawWith(s1, bitmapFill(1));
    FGText* text = library_.newText();
    FGFont* font = library_.getFont(fontNamed(L"Even"));
    unsigned char black[4] = {0, 0, 0, 255};
    text->addElement(0, 0, font, 200, black, ZBStringW(L"a"), true);
    // This is the only shape that shows picture 2. Marked unused, it must leave that bitmap
    // without an id as well.
    FGShape* unused = library_.newShape();
    drawWith(unused, bitmapFill(2));
    unused->used = false;
    FGShape* s2 = library_.newShape();
    drawWith(s2, bitmapFill(1));

    EXPECT_TRUE(library_.assignIds());
    FGBitmap* bitmap1 = library_.getBitmapForPicture(1);
    FGBitmap* bitmap2 = library_.getBitmapForPicture(2);
    EXPECT_EQ(s1->id, 1);
    EXPECT_EQ(text->id, 2);
    EXPECT_EQ(font->id, 3);
    EXPECT_EQ(unused->id, 0);
    EXPECT_EQ(s2->id, 4);
    // Both s1 and s2 show picture 1, yet its bitmap is numbered once, after s2 took 4.
    EXPECT_EQ(bitmap1->id, 5);
    // Only numbered characters number their bitmaps.
    EXPECT_EQ(bitmap2->id, 0);
    EXPECT_EQ(library_.getMaxId(), 5);
    // The numbered bitmap's picture is encoded, the other is not.
    EXPECT_EQ(library_.pictures.getPicture(1)->tagCode, kFGTagDefineBitsJPEG2);
    EXPECT_EQ(library_.pictures.getPicture(2)->body, nullptr);
    // The shape's fill style names the bitmap's id: count, type, id.
    ASSERT_NE(s1->records, nullptr);
    ASSERT_GE(s1->records->size, 4);
    EXPECT_EQ(s1->records->data[0], 1);
    EXPECT_EQ(s1->records->data[1], FGFillStyle::kClippedBitmap);
    // The fill was set with picture number 1, while the record holds character id 5 as two bytes,
    // low byte first.
    EXPECT_EQ(s1->records->data[2], 5);
    EXPECT_EQ(s1->records->data[3], 0);
}

TEST_F(Library, MorphsAndButtonsNumberTheBitmapsTheyShow)
{
    for (int n = 1; n <= 3; ++n)
        library_.pictures.addPicture(pictureNumber(static_cast<unsigned char>(n)));
    library_.clearKeepFonts(); // [bitmap 1, bitmap 2, bitmap 3]
    FGMorph* morph = library_.newMorph();
    // The start shows picture 2 and the end picture 1, so the order of the fills can be told apart
    // from the order of the pictures.
    drawWith(morph->start, bitmapFill(2));
    drawWith(morph->end, bitmapFill(1));
    FGButton* button = library_.newButton();
    // The face belongs to the button's record and is not registered, so it takes no id: the
    // bitmaps follow the button directly, from 3.
    FGShape* face = new FGShape();
    drawWith(face, bitmapFill(3));
    button->addRecord(face);
    EXPECT_TRUE(library_.assignIds());
    EXPECT_EQ(morph->id, 1);
    EXPECT_EQ(button->id, 2);
    // The start shape's fills first, then the end shape's, then the button.
    EXPECT_EQ(library_.getBitmapForPicture(2)->id, 3);
    EXPECT_EQ(library_.getBitmapForPicture(1)->id, 4);
    EXPECT_EQ(library_.getBitmapForPicture(3)->id, 5);
}

TEST_F(Library, TheLastIdIs65535)
{
    // Buttons are cheap characters that number without encoding anything.
    std::vector<FGButton*> buttons;
    for (int i = 0; i < 65536; ++i)
        buttons.push_back(library_.newButton());
    // Ids begin at 1, so 65536 buttons need one more than there are. Numbering then reports
    // failure, but the ids already given stay and the last button keeps 0.
    EXPECT_FALSE(library_.assignIds());
    EXPECT_EQ(buttons[0]->id, 1);
    EXPECT_EQ(buttons[65534]->id, 65535);
    EXPECT_EQ(buttons[65535]->id, 0);
    EXPECT_EQ(library_.getMaxId(), 65535);

    // One fewer fits.
    buttons[65535]->used = false;
    EXPECT_TRUE(library_.assignIds());
    EXPECT_EQ(buttons[65534]->id, 65535);
}

} // namespace
