/*
 * Checks orient, applyOrientation and undoOrientation on small pictures whose pixels are letters,
 * so that expected results read as rows of text. lettered builds a picture from strings seen from
 * the top and lettersOf turns one back into strings, both allowing for the bottom-first storage.
 * The calls under test may return the same picture, a new one or null, and the tests check which
 * of these comes back as well as the pixels.
 */
#include "media/picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/picture_fixtures.h"
#include "support/alloc_failure.h"
#include "support/string_probe.h"

namespace {

// A picture of the format whose rows, seen from the top, are the given
// letters; every byte of a pixel holds its letter.
ZBPicture* lettered(int32_t format, std::vector<std::string> const& rows)
{
    // rows must not be empty, and its first string sets the width for all of them.
    int h = int(rows.size());
    int w = int(rows[0].size());
    int bpp = zbPictureBytesPerPixel(format);
    ZBPicture* p = ZBPicture::create(format, w, h);
    // With two rows, "abc" at t = 0 goes to stored row 1 and "def" to stored row 0.
    for (int t = 0; t < h; ++t)
        for (int j = 0; j < w; ++j)
            for (int c = 0; c < bpp; ++c)
                p->row(h - 1 - t)[j * bpp + c] = static_cast<unsigned char>(rows[t][j]);
    // The letters serve as palette indices. The grey palette format is what
    // EveryCodeOnEveryPixelSize looks for on a turned copy.
    if (format == kZBPictureIndexed) {
        p->asIndexed()->paletteCount = 256;
        p->asIndexed()->paletteFormat = kZBPaletteGray;
    }
    return p;
}

// The rows of a picture seen from the top, each pixel read as the letter in
// its first byte (after checking that every byte holds it).
std::vector<std::string> lettersOf(ZBPicture const& p)
{
    std::vector<std::string> rows;
    int bpp = zbPictureBytesPerPixel(p.format);
    for (int t = 0; t < p.height; ++t) {
        std::string row;
        for (int j = 0; j < p.width; ++j) {
            ByteVec px = pixelFromTop(p, t, j);
            // A pixel whose bytes differ becomes '?', which no expected image contains, so a turn
            // that splits or mixes the bytes of pixels fails the comparison.
            row += ByteVec(bpp, px[0]) == px ? char(px[0]) : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// Wider than high and without repeated letters, so swapped dimensions and every misplaced pixel
// show up.
std::vector<std::string> const kImage = {"abc", "def"};

} // namespace

// Codes 2 to 4 keep the shape and work in place, while 5 to 8 exchange width and height and need a
// new picture. Code 6, for instance, reads the columns from the right, each from top to bottom:
// "cf", "be", "ad". Codes 0, 9 and -1 stand for values outside 1 to 8 and must change nothing.
TEST(PictureOrient, EveryCodeOnEveryPixelSize)
{
    // The image as seen, after Python's list operations on its top-down rows:
    // mirrors, half turn, the two diagonals and the two quarter turns.
    struct Case {
        int code;
        std::vector<std::string> seen;
        bool inPlace;
    } cases[] = {
        {1, {"abc", "def"}, true},        {2, {"cba", "fed"}, true},        {3, {"fed", "cba"}, true},
        {4, {"def", "abc"}, true},        {5, {"fc", "eb", "da"}, false},    {6, {"cf", "be", "ad"}, false},
        {7, {"ad", "be", "cf"}, false},   {8, {"da", "eb", "fc"}, false},    {0, {"abc", "def"}, true},
        {9, {"abc", "def"}, true},        {-1, {"abc", "def"}, true},
    };
    for (int32_t format = kZBPictureRGB; format <= kZBPictureRGBA5551; ++format) {
        for (Case const& c : cases) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", code " << c.code);
            PicturePtr p(lettered(format, kImage));
            p->name = L"name";
            p->userValue = 5;
            ZBPicture* result = p->orient(c.code);
            ASSERT_TRUE(result);
            // Owned only when it is another object; otherwise p and owned would both delete the
            // same picture.
            PicturePtr owned(result == p.get() ? nullptr : result);
            EXPECT_EQ(result == p.get(), c.inPlace);
            EXPECT_EQ(result->format, format);
            EXPECT_EQ(lettersOf(*result), c.seen);
            // A new picture has to carry over the name, user value and palette format, and the
            // source must keep its pixels.
            if (!c.inPlace) {
                EXPECT_EQ(lettersOf(*p), kImage) << "the source is not changed";
                EXPECT_EQ(zbText(result->name), L"name");
                EXPECT_EQ(result->userValue, 5u);
                if (format == kZBPictureIndexed) {
                    EXPECT_EQ(result->asIndexed()->paletteFormat, kZBPaletteGray);
                }
            }
        }
    }
}

TEST(PictureOrient, CodesUndoThemselvesOrEachOther)
{
    // Odd and even sizes, so that the middle row and column are exercised.
    std::vector<std::vector<std::string>> images = {kImage, {"abc", "def", "ghi"}, {"abcd", "efgh", "ijkl"}, {"a"}};
    for (auto const& image : images) {
        for (int code = 2; code <= 8; ++code) {
            SCOPED_TRACE(testing::Message() << image.size() << " rows, code " << code);
            PicturePtr p(lettered(kZBPictureRGB, image));
            ZBPicture* once = p->orient(code);
            ASSERT_TRUE(once);
            PicturePtr ownedOnce(once == p.get() ? nullptr : once);
            // The mirrors, the half turn and both diagonals undo themselves, but the quarter turns
            // undo each other. Code 6 makes "cf", "be", "ad" of the first image, and code 8 reads
            // those columns from the bottom up, giving "abc", "def" again.
            int back = code == 6 ? 8 : (code == 8 ? 6 : code);
            ZBPicture* twice = once->orient(back);
            ASSERT_TRUE(twice);
            // Compared with once and not p, because once is the picture this second call was made
            // on.
            PicturePtr ownedTwice(twice == once ? nullptr : twice);
            EXPECT_EQ(lettersOf(*twice), image);

            // undoOrientation knows the way back.
            PicturePtr q(lettered(kZBPictureRGB, image));
            ZBPicture* turned = q->orient(code);
            PicturePtr ownedTurned(turned == q.get() ? nullptr : turned);
            // Takes the code that was applied, not its inverse, so 6 here has to act as orient(8).
            ZBPicture* undone = ZBPicture::undoOrientation(turned, code);
            ASSERT_TRUE(undone);
            PicturePtr ownedUndone(undone == turned ? nullptr : undone);
            EXPECT_EQ(lettersOf(*undone), image);
        }
    }
}

// With three rows the middle one has no partner to change places with and must be reversed within
// itself: "def" becomes "fed". Exchanging the outer rows alone would leave it as it was.
TEST(PictureOrient, HalfTurnMirrorsTheMiddleRow)
{
    PicturePtr p(lettered(kZBPictureGray, {"abc", "def", "ghi"}));
    EXPECT_EQ(p->orient(3), p.get());
    EXPECT_EQ(lettersOf(*p), (std::vector<std::string>{"ihg", "fed", "cba"}));
}

// The three calls treat a picture without pixels differently. applyOrientation gives null even for
// code 1, while orient and undoOrientation return the picture itself when the code changes
// nothing.
TEST(PictureOrient, ApplyAndUndoTestThePicture)
{
    PicturePtr p(lettered(kZBPictureRGB, kImage));
    PicturePtr empty(ZBPicture::createEmpty(kZBPictureRGB));
    EXPECT_EQ(p->applyOrientation(0), p.get());
    EXPECT_EQ(p->applyOrientation(1), p.get());
    EXPECT_EQ(empty->applyOrientation(1), nullptr);
    EXPECT_EQ(empty->applyOrientation(6), nullptr);
    // Code 6 leaves p unchanged, so p serves as the source below, and six is kept to compare with
    // undo8.
    PicturePtr six(p->applyOrientation(6));
    ASSERT_TRUE(six);
    EXPECT_EQ(lettersOf(*six), (std::vector<std::string>{"cf", "be", "ad"}));

    EXPECT_EQ(ZBPicture::undoOrientation(nullptr, 6), nullptr);
    EXPECT_EQ(ZBPicture::undoOrientation(empty.get(), 1), empty.get());
    EXPECT_EQ(ZBPicture::undoOrientation(empty.get(), 9), empty.get());
    EXPECT_EQ(ZBPicture::undoOrientation(empty.get(), 2), nullptr);
    PicturePtr undo6(ZBPicture::undoOrientation(p.get(), 6));
    PicturePtr orient8(p->orient(8));
    ASSERT_TRUE(undo6 && orient8);
    EXPECT_TRUE(undo6->isEqual(orient8.get()));
    PicturePtr undo8(ZBPicture::undoOrientation(p.get(), 8));
    EXPECT_TRUE(undo8->isEqual(six.get()));

    // orient on a picture without pixels: itself for codes that change
    // nothing, null for the others.
    EXPECT_EQ(empty->orient(1), empty.get());
    for (int code = 2; code <= 8; ++code)
        EXPECT_EQ(empty->orient(code), nullptr) << code;
    // Code 5 needs a new picture and gives null when allocation fails, while code 2 works in place
    // and still succeeds. It mirrors p, so it has to come after the checks that use p's original
    // pixels.
    ZBAllocFailure failure(0);
    EXPECT_EQ(p->orient(5), nullptr);
    EXPECT_EQ(p->orient(2), p.get());
}
