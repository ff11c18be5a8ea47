/*
 * Checks the fill, frame, blend and gradient operations of ZBPicture by running each on a small
 * picture and comparing the bytes with a model computed separately. Tables of cases drive most
 * tests: a captureless lambda carries the call and its colours, and the loop below builds the
 * picture, runs the call and compares. Where pixels must stay as they were, a second picture from
 * the same patterned() arguments, or a copy of the bytes, serves as reference, which relies on the
 * pattern being the same on every call. Two row counts are in use: stored row i is row height - 1
 * - i from the top, so the top of the image is the last stored row.
 */
#include "media/picture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "media/picture_fixtures.h"
#include "support/alloc_failure.h"

namespace {

// The common shape of the rectangle operations. The colours are written into each lambda, so the
// loop can call operations with one, two, three or four colour bytes alike.
typedef void (*RectFill)(ZBPicture&, int32_t, int32_t, int32_t, int32_t);

// Position and size as passed to the operations, unclipped: x and y may be negative, and a w or h
// of zero or less describes a rectangle without pixels.
struct Rect {
    int32_t x, y, w, h;
};

// Column j and row r lie inside the rectangle (64-bit sums: the model does
// not wrap).
bool within(Rect const& rect, int j, int r)
{
    // Widening x and y is enough to make each whole sum 64 bits. With x = 5 and w = INT32_MAX the
    // right edge is 2147483652, so columns 5 to 9 count as inside; a 32-bit sum would overflow. A
    // negative or zero w puts the edge at or before x, and no column passes both comparisons.
    return j >= rect.x && j < int64_t(rect.x) + rect.w && r >= rect.y && r < int64_t(rect.y) + rect.h;
}

// The padding bytes after the pixels of stored row i.
ByteVec paddingOf(ZBPicture const& p, int i)
{
    // The bytes that hold pixels. An RGB row 5 wide uses 15, and the rest up to the stride is
    // padding; when the pixels fill the stride, as with RGBA, the result is empty.
    size_t used = size_t(p.width) * zbPictureBytesPerPixel(p.format);
    return ByteVec(p.row(i) + used, p.row(i) + p.stride);
}

} // namespace

// ---------------------------------------------------------------------------
// Rectangles
// ---------------------------------------------------------------------------

// Every rectangle operation against every rectangle: the pixels inside the
// clipped rectangle take the fill value, all others keep their pattern.
TEST(PictureFill, RectanglesClipToThePicture)
{
    // One operation with the format it needs and the bytes one filled pixel must hold. fromTop
    // tells whether y counts from the top of the image or from stored row 0, which decides how the
    // loop translates rows.
    struct Op {
        char const* name;
        int32_t format;
        ByteVec pixel;
        bool fromTop;
        RectFill fill;
    } ops[] = {
        {"fillRectRGB", kZBPictureRGB, {1, 2, 3}, true,
         [](ZBPicture& p, int32_t x, int32_t y, int32_t w, int32_t h) { p.fillRectRGB(x, y, w, h, 1, 2, 3); }},
        {"fillStoredRowsRGB", kZBPictureRGB, {1, 2, 3}, false,
         [](ZBPicture& p, int32_t x, int32_t y, int32_t w, int32_t h) { p.fillStoredRowsRGB(x, y, w, h, 1, 2, 3); }},
        {"blendRectRGB opaque", kZBPictureRGB, {4, 5, 6}, true,
         [](ZBPicture& p, int32_t x, int32_t y, int32_t w, int32_t h) { p.blendRectRGB(x, y, w, h, 4, 5, 6, 255); }},
        {"fillRectRGBA", kZBPictureRGBA, {1, 2, 3, 4}, true,
         [](ZBPicture& p, int32_t x, int32_t y, int32_t w, int32_t h) { p.fillRectRGBA(x, y, w, h, 1, 2, 3, 4); }},
        {"fillRect8", kZBPictureGray, {9}, true,
         [](ZBPicture& p, int32_t x, int32_t y, int32_t w, int32_t h) { p.fillRect8(x, y, w, h, 9); }},
        {"fillRect16", kZBPictureGrayAlpha, {0x12, 0x34}, true,
         [](ZBPicture& p, int32_t x, int32_t y, int32_t w, int32_t h) { p.fillRect16(x, y, w, h, 0x12, 0x34); }},
    };
    // Together with the operations this makes 6 x 11 = 66 combinations. The first two rectangles
    // clip to 2 x 2 pixels at opposite corners, and four of the others leave no pixel at all
    // besides the one whose right edge is -1.
    Rect const rects[] = {
        {-2, -2, 4, 4},              // the corner where both counts start
        {8, 8, 5, 5},                // the opposite corner
        {3, 4, 2, 3},                // inside
        {0, 0, 10, 10},              // the whole picture
        {-5, 3, 3, 2},               // left of the picture
        {10, 0, 1, 1},               // right of it
        {2, 2, 0, 3},                // no columns
        {2, 2, 3, -1},               // no rows
        {5, 1, INT32_MAX, 2},        // x + w passes 32 bits
        {INT32_MIN, 0, INT32_MAX, 1}, // x + w is -1
        {0, 7, 2, INT32_MAX},        // y + h passes 32 bits
    };
    for (Op const& op : ops) {
        for (Rect const& rect : rects) {
            SCOPED_TRACE(testing::Message() << op.name << " " << rect.x << "," << rect.y << "," << rect.w << ","
                                            << rect.h);
            PicturePtr p(patterned(op.format, 10, 10));
            // A separate picture, because the fill works in place and the pixels outside the
            // rectangle need their old values for the comparison.
            PicturePtr before(patterned(op.format, 10, 10));
            op.fill(*p, rect.x, rect.y, rect.w, rect.h);
            for (int i = 0; i < 10; ++i) {
                // Translates the stored row into the count the operation uses: for one that counts
                // from the top, stored row 9 is row 0.
                int r = op.fromTop ? 9 - i : i;
                // The check in this loop is an ASSERT, so the first wrong pixel ends the test
                // instead of reporting up to 100 per combination.
                for (int j = 0; j < 10; ++j)
                    ASSERT_EQ(pixelAt(*p, i, j), within(rect, j, r) ? op.pixel : pixelAt(*before, i, j))
                        << "stored row " << i << " column " << j;
            }
        }
    }
}

// Fixes the orientation with literal stored rows, without the model of the test above. If model
// and code had the same rows reversed, that test could pass and this one would not.
TEST(PictureFill, CornerRectangleIsTheTopLeftOfTheImage)
{
    // (-2, -2, 4, 4) on 10 x 10: the first two pixels of the last two stored
    // rows; (0, 0, 1, 1) in stored rows: the first pixel of stored row 0.
    PicturePtr top(filled(kZBPictureRGB, 10, 10, {0, 0, 0}));
    top->fillRectRGB(-2, -2, 4, 4, 7, 7, 7);
    PicturePtr bottom(filled(kZBPictureRGB, 10, 10, {0, 0, 0}));
    bottom->fillStoredRowsRGB(0, 0, 1, 1, 7, 7, 7);
    int topCount = 0;
    int bottomCount = 0;
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            // A match adds 1. The counts catch stray pixels elsewhere, which the checks of the
            // expected positions below would miss.
            topCount += pixelAt(*top, i, j) == ByteVec{7, 7, 7};
            bottomCount += pixelAt(*bottom, i, j) == ByteVec{7, 7, 7};
        }
    }
    EXPECT_EQ(topCount, 4);
    for (int i : {8, 9})
        for (int j : {0, 1})
            EXPECT_EQ(pixelAt(*top, i, j), (ByteVec{7, 7, 7}));
    EXPECT_EQ(bottomCount, 1);
    EXPECT_EQ(pixelAt(*bottom, 0, 0), (ByteVec{7, 7, 7}));
}

// ---------------------------------------------------------------------------
// Whole pictures, padding
// ---------------------------------------------------------------------------

TEST(PictureFill, WholeFillsAndTheirPadding)
{
    // Pictures 5 wide, so that most formats have padding (patterned: 0xEE).
    struct Case {
        char const* name;
        int32_t format;
        void (*fill)(ZBPicture&);
        // Left empty when the rows do not all end up alike. In the partial fillRect8 case two of
        // three rows are filled over their full width, yet their padding must stay 0xEE; only the
        // rectangle covering the whole picture overwrites it.
        ByteVec pixel;
        ByteVec padding; // every row's padding afterwards
    } cases[] = {
        {"fillRGB grey", kZBPictureRGB, [](ZBPicture& p) { p.fillRGB(7, 7, 7); }, {7, 7, 7}, {7}},
        {"fillRGB colour", kZBPictureRGB, [](ZBPicture& p) { p.fillRGB(7, 8, 9); }, {7, 8, 9}, {0xEE}},
        {"fillRGBA", kZBPictureRGBA, [](ZBPicture& p) { p.fillRGBA(1, 2, 3, 4); }, {1, 2, 3, 4}, {}},
        {"fillRectRGBA whole", kZBPictureRGBA, [](ZBPicture& p) { p.fillRectRGBA(0, 0, 5, 3, 1, 2, 3, 4); },
         {1, 2, 3, 4}, {}},
        {"fill8 on RGB", kZBPictureRGB, [](ZBPicture& p) { p.fill8(0x5A); }, {0x5A, 0x5A, 0x5A}, {0x5A}},
        {"fill8 on 5551", kZBPictureRGBA5551, [](ZBPicture& p) { p.fill8(0x5A); }, {0x5A, 0x5A}, {0x5A, 0x5A}},
        {"fillRect8 whole", kZBPictureGray, [](ZBPicture& p) { p.fillRect8(-1, -1, 9, 9, 9); }, {9}, {9, 9, 9}},
        {"fillRect8 part", kZBPictureAlpha, [](ZBPicture& p) { p.fillRect8(0, 0, 5, 2, 9); }, {}, {0xEE, 0xEE, 0xEE}},
        {"fill16", kZBPictureGrayAlpha, [](ZBPicture& p) { p.fill16(0x12, 0x34); }, {0x12, 0x34}, {0x12, 0x34}},
        {"fillRect16 whole", kZBPictureRGBA5551, [](ZBPicture& p) { p.fillRect16(0, 0, 5, 3, 0x12, 0x34); },
         {0x12, 0x34}, {0x12, 0x34}},
        {"fill5551", kZBPictureRGBA5551, [](ZBPicture& p) { p.fill5551(255, 0, 8, 255); }, {0xF8, 0x03},
         {0xEE, 0xEE}},
        {"fillIndexed", kZBPictureIndexed, [](ZBPicture& p) { p.fillIndexed(3); }, {3}, {3, 3, 3}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // At width 5 the padding is one byte for RGB, two for the two-byte formats, three for the
        // one-byte formats and none for RGBA.
        PicturePtr p(patterned(c.format, 5, 3));
        c.fill(*p);
        for (int i = 0; i < 3; ++i) {
            if (!c.pixel.empty()) {
                for (int j = 0; j < 5; ++j)
                    EXPECT_EQ(pixelAt(*p, i, j), c.pixel) << i << "," << j;
            }
            if (c.padding.size() == 1 && paddingOf(*p, i).size() > 1) {
                EXPECT_EQ(paddingOf(*p, i), ByteVec(paddingOf(*p, i).size(), c.padding[0])) << i;
            } else {
                // An empty expectation is a check too: it holds only if the row has no padding.
                EXPECT_EQ(paddingOf(*p, i), c.padding) << i;
            }
        }
    }
}

TEST(PictureFill, Fill5551ReadsBackThroughTheConversion)
{
    // The pixel packs to 11111 00000 00001 1, or 0xF803. Coming back, each five-bit colour is
    // multiplied by 8, so 255 returns as 248 and 8 as 8, while the set alpha bit returns as 128.
    PicturePtr p(ZBPicture::create(kZBPictureRGBA5551, 2, 2));
    p->fill5551(255, 0, 8, 255);
    PicturePtr rgba(p->rgba5551ToRGBA());
    ASSERT_TRUE(rgba);
    EXPECT_EQ(pixelAt(*rgba, 1, 1), (ByteVec{248, 0, 8, 128}));
    // Alpha below 128 clears the bit; the low three bits of each colour go:
    // red 0, green 31, blue 1 is 00000 11111 00001 0.
    p->fill5551(7, 255, 15, 127);
    // The high byte is stored first: 0x07C2 becomes 0x07, then 0xC2.
    EXPECT_EQ(pixelAt(*p, 0, 0), (ByteVec{0x07, 0xC2}));
}

// Includes sizes where opposite edges coincide or touch, so that 1 x 1, 6 x 1 and 4 x 2 are all
// border, next to sizes with an interior such as 5 x 4, which keeps 3 x 2 zeros.
TEST(PictureFill, FrameSetsTheBorder)
{
    struct Case {
        int w, h;
    } cases[] = {{3, 3}, {4, 2}, {1, 1}, {5, 4}, {2, 5}, {6, 1}};
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        PicturePtr p(filled(kZBPictureGray, c.w, c.h, {0}));
        p->frame8(1);
        int set = 0;
        for (int t = 0; t < c.h; ++t) {
            for (int j = 0; j < c.w; ++j) {
                bool border = t == 0 || t == c.h - 1 || j == 0 || j == c.w - 1;
                EXPECT_EQ(pixelFromTop(*p, t, j)[0], border ? 1 : 0) << t << "," << j;
                // Adds the pixel values themselves, which are 1 on the border and 0 inside, so the
                // sum is the number of border pixels.
                set += pixelFromTop(*p, t, j)[0];
            }
        }
        if (c.w == 3 && c.h == 3) {
            // Nine pixels less the centre.
            EXPECT_EQ(set, 8);
        }
    }
}

// ---------------------------------------------------------------------------
// The pixel size is checked before anything is written
// ---------------------------------------------------------------------------

TEST(PictureFill, OtherPixelSizesAndEmptyPicturesStayUnchanged)
{
    // Pairs an operation with a picture whose pixel size it does not accept, or with a source it
    // cannot use. The call must return without changing the picture.
    struct Case {
        char const* name;
        int32_t format;
        void (*fill)(ZBPicture&);
    } cases[] = {
        // Three bytes a pixel into rows of one: the last row would run past
        // the block.
        {"fillRGB colour on Gray", kZBPictureGray, [](ZBPicture& p) { p.fillRGB(1, 2, 3); }},
        {"fillRGB grey on Gray", kZBPictureGray, [](ZBPicture& p) { p.fillRGB(5, 5, 5); }},
        {"fillRectRGB on Gray", kZBPictureGray, [](ZBPicture& p) { p.fillRectRGB(0, 0, 4, 2, 1, 2, 3); }},
        {"fillStoredRowsRGB on Gray", kZBPictureGray, [](ZBPicture& p) { p.fillStoredRowsRGB(0, 0, 4, 2, 1, 2, 3); }},
        {"blendRectRGB on RGBA", kZBPictureRGBA, [](ZBPicture& p) { p.blendRectRGB(0, 0, 4, 2, 1, 2, 3, 9); }},
        {"blendRectRGB on Gray", kZBPictureGray, [](ZBPicture& p) { p.blendRectRGB(0, 0, 4, 2, 1, 2, 3, 255); }},
        {"fillRGBA on RGB", kZBPictureRGB, [](ZBPicture& p) { p.fillRGBA(1, 2, 3, 4); }},
        {"fillRGBA on Gray", kZBPictureGray, [](ZBPicture& p) { p.fillRGBA(1, 2, 3, 4); }},
        {"fillRectRGBA on RGB", kZBPictureRGB, [](ZBPicture& p) { p.fillRectRGBA(0, 0, 4, 2, 1, 2, 3, 4); }},
        {"fillRect8 on RGB", kZBPictureRGB, [](ZBPicture& p) { p.fillRect8(0, 0, 2, 2, 9); }},
        {"frame8 on RGBA", kZBPictureRGBA, [](ZBPicture& p) { p.frame8(9); }},
        {"fill16 on Gray", kZBPictureGray, [](ZBPicture& p) { p.fill16(1, 2); }},
        {"fillRect16 on RGB", kZBPictureRGB, [](ZBPicture& p) { p.fillRect16(0, 0, 4, 2, 1, 2); }},
        {"fill5551 on Alpha", kZBPictureAlpha, [](ZBPicture& p) { p.fill5551(1, 2, 3, 4); }},
        {"fillIndexed on Gray", kZBPictureGray, [](ZBPicture& p) { p.fillIndexed(1); }},
        {"blendRGBA of an RGB source", kZBPictureRGB, [](ZBPicture& p) {
             // The destination is of the right format here, so the source's format alone has to
             // stop the blend. The next case turns this round: a good source, a wrong destination.
             PicturePtr source(patterned(kZBPictureRGB, 2, 2));
             p.blendRGBA(source.get(), 0, 0);
         }},
        {"blendRGBA into Gray", kZBPictureGray, [](ZBPicture& p) {
             PicturePtr source(patterned(kZBPictureRGBA, 2, 2));
             p.blendRGBA(source.get(), 0, 0);
         }},
        {"blendRGBA of null", kZBPictureRGB, [](ZBPicture& p) { p.blendRGBA(nullptr, 0, 0); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        PicturePtr p(patterned(c.format, 4, 2));
        // A copy of the bytes, so the call under test cannot alter the reference.
        ByteVec before = blockOf(*p);
        c.fill(*p);
        EXPECT_EQ(blockOf(*p), before);
    }

    // Pictures without pixels: nothing to write, nothing touched.
    void (*const all[])(ZBPicture&) = {
        [](ZBPicture& p) { p.fillRGB(1, 1, 1); },
        [](ZBPicture& p) { p.fillStoredRowsRGB(0, 0, 1, 1, 1, 2, 3); },
        [](ZBPicture& p) { p.blendRectRGB(0, 0, 1, 1, 1, 2, 3, 9); },
        [](ZBPicture& p) { p.fillRectRGBA(0, 0, 1, 1, 1, 2, 3, 4); },
        [](ZBPicture& p) { p.fill8(1); },
        [](ZBPicture& p) { p.frame8(1); },
        [](ZBPicture& p) { p.fill16(1, 2); },
        [](ZBPicture& p) { p.fill5551(1, 2, 3, 4); },
        [](ZBPicture& p) { p.fillIndexed(0); },
    };
    // Relies on the format constants being consecutive from kZBPictureRGB to kZBPictureRGBA5551.
    // Each of the nine fills meets each format, matching or not.
    for (int32_t format = kZBPictureRGB; format <= kZBPictureRGBA5551; ++format) {
        PicturePtr empty(ZBPicture::createEmpty(format));
        for (auto fill : all)
            fill(*empty);
        // Checked once after all nine calls: a fill must not give an empty picture a block either.
        EXPECT_EQ(empty->bits(), nullptr) << format;
    }
}

// ---------------------------------------------------------------------------
// Blends
// ---------------------------------------------------------------------------

TEST(PictureFill, BlendRectRoundsToNearestForEveryValue)
{
    // Every old byte c (the column), every colour value v and every alpha
    // of 1 to 254: the result is c x (255 - a) / 255 + v x a / 255 rounded
    // to nearest (255 is odd: no ties).
    PicturePtr p(ZBPicture::createRGB(256, 1));
    // There are 254 x 256 x 256 x 3, nearly 50 million, comparisons, so mismatches are counted and
    // only the first is described.
    int wrong = 0;
    std::string first;
    // Alpha 0 is checked separately below, and 255 by the opaque operation in the rectangle test.
    for (int a = 1; a <= 254; ++a) {
        for (int v = 0; v < 256; ++v) {
            // Each channel runs through all 256 values as v does, but in a different order, so
            // mixed-up channels show. For v = 0x20 the colour is 0x20, 0xDF, 0x75.
            unsigned char const colour[3] = {static_cast<unsigned char>(v), static_cast<unsigned char>(255 - v),
                                             static_cast<unsigned char>(v ^ 0x55)};
            unsigned char* row = p->row(0);
            // The blend overwrites its input, so the row is set back to c = 0 to 255 before every
            // call; otherwise the next round would start from blended values.
            for (int c = 0; c < 256; ++c)
                row[3 * c] = row[3 * c + 1] = row[3 * c + 2] = static_cast<unsigned char>(c);
            p->blendRectRGB(0, 0, 256, 1, colour[0], colour[1], colour[2], static_cast<unsigned char>(a));
            for (int c = 0; c < 256; ++c) {
                for (int k = 0; k < 3; ++k) {
                    // For c = 100, colour 200 and alpha 128 this is (12700 + 25600) / 255 = 150.2,
                    // so 150.
                    long expected = lround((c * (255.0 - a) + colour[k] * double(a)) / 255.0);
                    // The increment runs only on a mismatch, and it is zero beforehand only for
                    // the first one.
                    if (row[3 * c + k] != expected && wrong++ == 0)
                        first = testing::PrintToString(std::vector<int>{c, colour[k], a, row[3 * c + k]});
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "first: c, v, alpha, result " << first;

    // Alpha 0 changes nothing.
    PicturePtr q(patterned(kZBPictureRGB, 3, 3));
    ByteVec before = blockOf(*q);
    q->blendRectRGB(0, 0, 3, 3, 1, 2, 3, 0);
    EXPECT_EQ(blockOf(*q), before);
}

TEST(PictureFill, BlendRGBAPlacesTheSource)
{
    // An opaque source of distinct pixels: each destination pixel (row t
    // from the top, column j) that the placed source covers takes the
    // source pixel (t - y, j - x) from the top.
    struct Case {
        // Positions of the 3 x 2 source on the 4 x 3 destination. At (-1, -1) only the source's
        // lower row, columns 1 and 2, lands on the picture, and at (3, 2) a single pixel does. (4,
        // 0), (0, 3), (-3, 0) and (0, -2) are the nearest positions with no overlap.
        int32_t x, y;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}, {-1, -1}, {3, 2}, {4, 0}, {0, 3}, {-3, 0}, {0, -2}, {INT32_MIN, 0}};
    PicturePtr source(patterned(kZBPictureRGBA, 3, 2));
    // Byte 3 of each pixel is the alpha. At 255 the blend becomes a plain copy, so this test
    // depends on placement and not on rounding.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            source->row(i)[4 * j + 3] = 255;
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        PicturePtr d(patterned(kZBPictureRGB, 4, 3));
        PicturePtr before(patterned(kZBPictureRGB, 4, 3));
        d->blendRGBA(source.get(), c.x, c.y);
        for (int t = 0; t < 3; ++t) {
            for (int j = 0; j < 4; ++j) {
                // 64 bits are needed for x = INT32_MIN: column 3 then maps to source column
                // 2147483651, which is correctly outside the source but does not fit an int.
                int64_t st = int64_t(t) - c.y;
                int64_t sj = int64_t(j) - c.x;
                ByteVec expected = pixelFromTop(*before, t, j);
                if (st >= 0 && st < 2 && sj >= 0 && sj < 3) {
                    ByteVec s = pixelFromTop(*source, int(st), int(sj));
                    // Drops the alpha byte, since the destination pixel has three bytes.
                    expected = ByteVec(s.begin(), s.begin() + 3);
                }
                EXPECT_EQ(pixelFromTop(*d, t, j), expected) << t << "," << j;
            }
        }
    }
}

TEST(PictureFill, BlendRGBAMixesBySourceAlpha)
{
    // Values worked out in single precision outside the code.
    struct Case {
        ByteVec source; // R, G, B, A
        ByteVec destination;
        ByteVec expected;
    } cases[] = {
        {{200, 0, 255, 0}, {100, 255, 0}, {100, 255, 0}},
        {{200, 0, 255, 255}, {100, 255, 0}, {200, 0, 255}},
        {{200, 0, 255, 128}, {100, 255, 0}, {150, 127, 128}},
        {{255, 0, 255, 1}, {0, 255, 254}, {1, 254, 254}},
    };
    // Alpha 128 gives red (200 x 128 + 100 x 127) / 255 = 150.2, so 150. Alpha 1 still moves red
    // from 0 to 1 and green from 255 to 254, so a very low alpha may not be treated as 0.
    for (Case const& c : cases) {
        PicturePtr s(filled(kZBPictureRGBA, 2, 2, c.source));
        PicturePtr d(filled(kZBPictureRGB, 2, 2, c.destination));
        d->blendRGBA(s.get(), 0, 0);
        // Both pictures are uniform, so one pixel stands for the rest.
        EXPECT_EQ(pixelAt(*d, 0, 1), c.expected) << int(c.source[3]);
    }
}

// ---------------------------------------------------------------------------
// Gradient
// ---------------------------------------------------------------------------

TEST(PictureFill, GradientRowsFromTop)
{
    // Rows from the top worked out outside the code: colour 2 at the top,
    // colour 1 at the bottom, rounded down between.
    struct Case {
        // Row t from the top is colour 2 + (colour 1 - colour 2) x t / (h - 1), rounded down. In
        // the 2 x 5 case the blue of row 1 is 7 x 3 / 4 = 5.25, so 5. At height 1 the divisor
        // would be 0, and the single row takes colour 2.
        int32_t w, h;
        ByteVec c1, c2;
        std::vector<ByteVec> rows;
    } cases[] = {
        {1, 3, {0, 0, 0}, {255, 255, 255}, {{255, 255, 255}, {127, 127, 127}, {0, 0, 0}}},
        {2, 5, {200, 10, 0}, {0, 250, 7}, {{0, 250, 7}, {50, 190, 5}, {100, 130, 3}, {150, 70, 1}, {200, 10, 0}}},
        {3, 1, {1, 2, 3}, {4, 5, 6}, {{4, 5, 6}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        PicturePtr p(ZBPicture::createGradientRGB(c.w, c.h, c.c1[0], c.c1[1], c.c1[2], c.c2[0], c.c2[1], c.c2[2]));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->format, kZBPictureRGB);
        ASSERT_EQ(p->width, c.w);
        ASSERT_EQ(p->height, c.h);
        for (int t = 0; t < c.h; ++t)
            for (int j = 0; j < c.w; ++j)
                EXPECT_EQ(pixelFromTop(*p, t, j), c.rows[t]) << t << "," << j;
    }
    // A zero width or height yields null here, not a picture without pixels.
    EXPECT_EQ(ZBPicture::createGradientRGB(0, 3, 0, 0, 0, 1, 1, 1), nullptr);
    EXPECT_EQ(ZBPicture::createGradientRGB(3, 0, 0, 0, 0, 1, 1, 1), nullptr);
    // Comes after the zero sizes, so that those return null because of their size and this valid 3
    // x 3 request because of the failing allocation.
    ZBAllocFailure failure(0);
    EXPECT_EQ(ZBPicture::createGradientRGB(3, 3, 0, 0, 0, 1, 1, 1), nullptr);
}

TEST(PictureFill, GradientOfATallPictureKeepsItsEnds)
{
    // 255 x (height - 1) passes 32 bits: a sum kept in 32 bits would start
    // the top row at 0.
    int32_t const h = 16843012;
    // 255 x 16843011 is 4294967805, which is 509 more than 32 bits can count. One column keeps the
    // block small for such a height, though it still takes over 50 MB.
    PicturePtr p(ZBPicture::createGradientRGB(1, h, 0, 0, 0, 255, 255, 255));
    ASSERT_TRUE(p);
    EXPECT_EQ(pixelFromTop(*p, 0, 0), (ByteVec{255, 255, 255}));
    // Just past the middle the exact value is slightly below 127.5, which rounds down to 127.
    EXPECT_EQ(pixelFromTop(*p, h / 2, 0), (ByteVec{127, 127, 127}));
    EXPECT_EQ(pixelFromTop(*p, h - 1, 0), (ByteVec{0, 0, 0}));
}
