/*
 * Checks how ZBPicture cuts, copies and blends rectangles: cropRows and crop make new pictures,
 * while blit and blendAlphaUnion write into an existing one. The transfer tests keep an unchanged
 * copy of the destination and let expectTransfer work out every pixel again from the definition,
 * so pixels outside the rectangle are checked as well. A source rectangle must lie wholly inside
 * its picture or the call is refused, while the destination position may lie anywhere and is
 * clipped. Rows are stored from the bottom up, but rectangles count from the top, except in
 * cropRows.
 */
#include "media/picture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "media/picture_fixtures.h"
#include "support/alloc_failure.h"

namespace {

// x and y name the first column and row, w and h the size, so the rectangle ends before x + w and
// y + h. That sum can pass the 32-bit range, which several cases below do on purpose.
struct Rect {
    int32_t x, y, w, h;
};

struct Point {
    int32_t x, y;
};

// A Gray picture of w x h whose pixel (row t from the top, column j) is
// value(t, j).
template <class F>
ZBPicture* grayOf(int w, int h, F value)
{
    ZBPicture* p = ZBPicture::create(kZBPictureGray, w, h);
    // Row t from the top is stored row h - 1 - t. With h = 3 the top row goes to stored row 2.
    for (int t = 0; t < h; ++t)
        for (int j = 0; j < w; ++j)
            p->row(h - 1 - t)[j] = static_cast<unsigned char>(value(t, j));
    return p;
}

// The expected destination of a blit-like transfer: pixel (t, j) of the
// destination comes from source pixel (sy + t - y, sx + j - x) when that
// lies in the source rectangle and (t, j) in the destination; otherwise it
// keeps its value. combine(s, d) gives the new pixel.
template <class Combine>
void expectTransfer(ZBPicture const& result, ZBPicture const& destinationBefore, ZBPicture const& sourceBefore,
                    Point const& to, Rect const& from, Combine combine)
{
    for (int t = 0; t < result.height; ++t) {
        for (int j = 0; j < result.width; ++j) {
            // The subtraction needs 64 bits. With to.x at INT32_MIN and j = 0, sj is 2147483648,
            // one more than an int32_t can hold, and a wrapped value could appear to lie inside
            // the source rectangle.
            int64_t st = int64_t(from.y) + t - to.y;
            int64_t sj = int64_t(from.x) + j - to.x;
            // Starts from the old destination pixel, which stays the expected value when no source
            // pixel lands here. For x = -3 and a width of 4, column 0 takes source column 3, and
            // column 1 would need column 4 and so keeps its value.
            ByteVec expected = pixelFromTop(destinationBefore, t, j);
            if (st >= from.y && st < int64_t(from.y) + from.h && sj >= from.x && sj < int64_t(from.x) + from.w)
                expected = combine(pixelFromTop(sourceBefore, int(st), int(sj)), expected);
            ASSERT_EQ(pixelFromTop(result, t, j), expected) << "row " << t << " from the top, column " << j;
        }
    }
}

// The combine step of a plain blit: the source pixel replaces the old one, so the second argument
// is not used.
ByteVec copied(ByteVec const& s, ByteVec const&)
{
    return s;
}

} // namespace

// ---------------------------------------------------------------------------
// Crops
// ---------------------------------------------------------------------------

TEST(PictureCopy, CropsCutTheRectangle)
{
    // The picture is 5 x 4. A rectangle may touch the edges, as 4, 3, 1, 1 does with the last
    // pixel, but is never shrunk to fit: x = 1 with w = 5 ends at 6 and is refused. The INT32_MAX
    // cases would wrap to a negative end in 32 bits and pass a plain comparison.
    struct Case {
        Rect r;
        bool made;
    } cases[] = {
        {{0, 0, 5, 4}, true},  {{1, 1, 3, 2}, true},  {{4, 3, 1, 1}, true},   {{0, 0, 5, 1}, true},
        {{1, 0, 5, 4}, false}, {{-1, 0, 2, 2}, false}, {{0, -1, 2, 2}, false}, {{0, 0, 0, 2}, false},
        {{0, 0, 2, 0}, false}, {{0, 2, 2, 3}, false},  {{INT32_MAX, 0, 2, 1}, false}, {{0, INT32_MAX, 1, 2}, false},
    };
    // Three, two and one bytes per pixel, so a mistake in the byte offset of x cannot cancel out.
    // The palette size of 200 matters for the indexed picture.
    for (int32_t format : {kZBPictureRGB, kZBPictureGrayAlpha, kZBPictureIndexed}) {
        PicturePtr p(patterned(format, 5, 4, 200));
        p->name = L"name";
        p->userValue = 7;
        for (Case const& c : cases) {
            SCOPED_TRACE(testing::Message() << format << ": " << c.r.x << "," << c.r.y << "," << c.r.w << "," << c.r.h);
            PicturePtr rows(p->cropRows(c.r.x, c.r.y, c.r.w, c.r.h));
            PicturePtr top(ZBPicture::crop(p.get(), c.r.x, c.r.y, c.r.w, c.r.h));
            // Fatal, because the checks below dereference both results when a crop is expected.
            ASSERT_EQ(bool(rows), c.made);
            ASSERT_EQ(bool(top), c.made);
            if (!c.made)
                continue;
            for (ZBPicture* q : {rows.get(), top.get()}) {
                EXPECT_EQ(q->format, format);
                EXPECT_EQ(q->width, c.r.w);
                EXPECT_EQ(q->height, c.r.h);
                // A crop does not inherit the name or user value set on the source above.
                EXPECT_TRUE(q->name.isEmpty());
                EXPECT_EQ(q->userValue, 0u);
                if (format == kZBPictureIndexed) {
                    EXPECT_EQ(q->asIndexed()->paletteCount, 200);
                    // Compares all 256 entries of four bytes, not just the 200 in use.
                    EXPECT_EQ(memcmp(q->asIndexed()->palette, p->asIndexed()->palette, 1024), 0);
                }
            }
            for (int k = 0; k < c.r.h; ++k) {
                for (int j = 0; j < c.r.w; ++j) {
                    // cropRows counts stored rows, crop rows from the top.
                    EXPECT_EQ(pixelAt(*rows, k, j), pixelAt(*p, c.r.y + k, c.r.x + j));
                    EXPECT_EQ(pixelFromTop(*top, k, j), pixelFromTop(*p, c.r.y + k, c.r.x + j));
                }
            }
        }
    }
    EXPECT_EQ(ZBPicture::crop(nullptr, 0, 0, 1, 1), nullptr);
    PicturePtr empty(ZBPicture::createEmpty(kZBPictureRGB));
    EXPECT_EQ(empty->cropRows(0, 0, 1, 1), nullptr);
    EXPECT_EQ(ZBPicture::crop(empty.get(), 0, 0, 1, 1), nullptr);
    PicturePtr p(patterned(kZBPictureRGB, 2, 2));
    // Comes last, since the pictures above need memory of their own.
    ZBAllocFailure failure(0);
    EXPECT_EQ(p->cropRows(0, 0, 1, 1), nullptr);
}

// Shows the two ways of counting side by side. In a picture of four rows, row 0 from the top is
// stored row 3, so crop and cropRows return opposite ends for the same arguments. Nine bytes are
// one row of three RGB pixels.
TEST(PictureCopy, CropOfTheFirstRowIsTheTop)
{
    PicturePtr p(patterned(kZBPictureRGB, 3, 4));
    PicturePtr top(ZBPicture::crop(p.get(), 0, 0, 3, 1));
    PicturePtr bottom(p->cropRows(0, 0, 3, 1));
    EXPECT_EQ(pixelBytes(*top), ByteVec(p->row(3), p->row(3) + 9));
    EXPECT_EQ(pixelBytes(*bottom), ByteVec(p->row(0), p->row(0) + 9));
}

// ---------------------------------------------------------------------------
// Blits
// ---------------------------------------------------------------------------

TEST(PictureCopy, BlitClipsAtTheDestination)
{
    // Destination 6 x 5, source 4 x 3 (both RGB, distinct pixels).
    struct Case {
        Point to;  // at the destination
        Rect from; // source rectangle
    } cases[] = {
        {{0, 0}, {0, 0, 4, 3}},
        {{1, 2}, {1, 1, 2, 2}},
        {{-3, 0}, {0, 0, 4, 3}}, // the last column of the rectangle at column 0
        {{-3, 1}, {0, 0, 3, 3}}, // w 3 at x -3: nothing
        {{-5, 0}, {0, 0, 4, 3}}, // w 4 at x -5: nothing
        {{4, 3}, {0, 0, 4, 3}},  // cut at the right and bottom edges
        {{2, -2}, {1, 0, 3, 3}},
        {{6, 0}, {0, 0, 1, 1}},
        {{0, 5}, {0, 0, 1, 1}},
        {{INT32_MIN, 0}, {0, 0, 4, 3}}, // x + w and sx - x in 64 bits: nothing
        {{INT32_MAX, INT32_MAX}, {0, 0, 4, 3}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.x << "," << c.to.y << " from " << c.from.x << "," << c.from.y << ","
                                        << c.from.w << "," << c.from.h);
        // patterned gives the same pixels for the same arguments, so the second call serves as a
        // copy of the destination from before the blit.
        PicturePtr d(patterned(kZBPictureRGB, 6, 5));
        PicturePtr before(patterned(kZBPictureRGB, 6, 5));
        // Values 10 x t + j differ for all twelve pixels, so a shifted row or column shows. The
        // blit needs equal formats, hence the step to RGB.
        PicturePtr values(grayOf(4, 3, [](int t, int j) { return 10 * t + j; }));
        PicturePtr s(values->grayToRGB());
        ASSERT_TRUE(s);
        // True is expected in every case, also when no pixel lands on the destination. The result
        // tells whether the arguments were valid, not whether something was drawn.
        EXPECT_TRUE(ZBPicture::blit(d.get(), c.to.x, c.to.y, s.get(), c.from.x, c.from.y, c.from.w, c.from.h));
        expectTransfer(*d, *before, *s, c.to, c.from, copied);
    }
}

TEST(PictureCopy, BlitExampleOfANegativeColumn)
{
    // x = -3 with w = 5: the last two columns of the source rectangle land
    // on columns 0 and 1.
    PicturePtr s(grayOf(5, 1, [](int, int j) { return 10 + j; }));
    // The zeros in columns 2 and 3 of the result show that the blit stops where the source
    // rectangle ends.
    PicturePtr d(filled(kZBPictureGray, 4, 1, {0}));
    EXPECT_TRUE(ZBPicture::blit(d.get(), -3, 0, s.get(), 0, 0, 5, 1));
    EXPECT_EQ(pixelBytes(*d), (ByteVec{13, 14, 0, 0}));
}

// In each case the call must return false and leave `rgb` untouched, whether it is the source or
// the destination. Unlike the destination position, a source rectangle that sticks out is not
// clipped: x = 1 with w = 4 ends at 5 in a picture 4 wide.
TEST(PictureCopy, BlitRefusals)
{
    PicturePtr rgb(patterned(kZBPictureRGB, 4, 4));
    PicturePtr rgba(patterned(kZBPictureRGBA, 4, 4));
    PicturePtr gray(patterned(kZBPictureGray, 4, 4));
    PicturePtr empty(ZBPicture::createEmpty(kZBPictureRGB));
    // A second picture of the same format, so the refused rectangles are tested between two
    // separate blocks and not within one.
    PicturePtr other(patterned(kZBPictureRGB, 4, 4));
    struct Case {
        char const* name;
        ZBPicture* destination;
        ZBPicture const* source;
        Rect from;
    } cases[] = {
        {"RGB into RGBA", rgba.get(), rgb.get(), {0, 0, 1, 1}},
        {"Gray into RGB", rgb.get(), gray.get(), {0, 0, 1, 1}},
        {"null destination", nullptr, rgb.get(), {0, 0, 1, 1}},
        {"null source", rgb.get(), nullptr, {0, 0, 1, 1}},
        {"empty destination", empty.get(), rgb.get(), {0, 0, 1, 1}},
        {"empty source", rgb.get(), empty.get(), {0, 0, 1, 1}},
        {"one past the width", rgb.get(), other.get(), {1, 0, 4, 1}},
        {"one past the height", rgb.get(), other.get(), {0, 2, 1, 3}},
        {"negative sx", rgb.get(), other.get(), {-1, 0, 2, 1}},
        {"negative sy", rgb.get(), other.get(), {0, -1, 1, 2}},
        {"no columns", rgb.get(), other.get(), {0, 0, 0, 1}},
        {"no rows", rgb.get(), other.get(), {0, 0, 1, 0}},
        // sx + w wraps below the width in 32 bits and would read outside.
        {"sx + w wraps", rgb.get(), other.get(), {INT32_MAX, 0, 2, 1}},
        {"sy + h wraps", rgb.get(), other.get(), {0, INT32_MAX, 1, 2}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ByteVec before = blockOf(*rgb);
        EXPECT_FALSE(ZBPicture::blit(c.destination, 0, 0, c.source, c.from.x, c.from.y, c.from.w, c.from.h));
        EXPECT_EQ(blockOf(*rgb), before);
    }
}

// With one picture on both sides, a row or pixel may be overwritten before it is read. Moving rows
// 0 to 2 down by one in the wrong order would repeat row 0 all the way. The cases move down, up,
// right, left and along both diagonals, and each result must look as if the source had been copied
// first.
TEST(PictureCopy, BlitWithinOnePicture)
{
    // Source and destination overlap in one block, in each direction.
    struct Case {
        Point to;
        Rect from;
    } cases[] = {
        {{0, 1}, {0, 0, 5, 3}}, {{0, 0}, {0, 1, 5, 3}}, {{1, 0}, {0, 0, 4, 4}},
        {{0, 0}, {1, 0, 4, 4}}, {{1, 1}, {0, 0, 4, 3}}, {{0, 0}, {1, 1, 4, 3}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.x << "," << c.to.y << " from " << c.from.x << "," << c.from.y);
        for (int32_t format : {kZBPictureGray, kZBPictureRGBA}) {
            PicturePtr p(patterned(format, 5, 4));
            PicturePtr before(patterned(format, 5, 4));
            EXPECT_TRUE(ZBPicture::blit(p.get(), c.to.x, c.to.y, p.get(), c.from.x, c.from.y, c.from.w, c.from.h));
            expectTransfer(*p, *before, *before, c.to, c.from, copied);
            ByteVec bytes = blockOf(*p);
            // Runs on the picture the blit just changed. The union takes one-byte pixels only, so
            // it must succeed for Gray and be refused for RGBA.
            ASSERT_TRUE(ZBPicture::blendAlphaUnion(p.get(), c.to.x, c.to.y, p.get(), c.from.x, c.from.y, c.from.w,
                                                   c.from.h) == (format == kZBPictureGray));
            if (format != kZBPictureGray)
                continue;
            // The clone supplies a picture of the right shape, but it is taken after the union, so
            // its pixels are replaced by the bytes saved before it. Both source and destination
            // values are then the old ones.
            PicturePtr snapshot(p->clone());
            memcpy(snapshot->bits(), bytes.data(), bytes.size());
            expectTransfer(*p, *snapshot, *snapshot, c.to, c.from, [](ByteVec const& s, ByteVec const& d) {
                return ByteVec{static_cast<unsigned char>(lround(s[0] + d[0] - s[0] * d[0] / 255.0))};
            });
        }
    }
}

// ---------------------------------------------------------------------------
// Alpha union
// ---------------------------------------------------------------------------

TEST(PictureCopy, AlphaUnionRoundsForEveryPair)
{
    // Every s (the row) against every d (the column): s + d - s x d / 255
    // rounded to nearest (255 is odd: no ties).
    PicturePtr s(grayOf(256, 256, [](int t, int) { return t; }));
    // The source varies by row and the destination by column, so the pixel at row s and column d
    // holds one pair, and a single call covers all 65536.
    PicturePtr d(grayOf(256, 256, [](int, int j) { return j; }));
    ASSERT_TRUE(ZBPicture::blendAlphaUnion(d.get(), 0, 0, s.get(), 0, 0, 256, 256));
    // Failures are counted, so a rounding mistake gives one message and not thousands.
    int wrong = 0;
    for (int sv = 0; sv < 256; ++sv)
        for (int dv = 0; dv < 256; ++dv)
            wrong += pixelFromTop(*d, sv, dv)[0] != lround(sv + dv - sv * dv / 255.0);
    EXPECT_EQ(wrong, 0);
    // 128 + 128 - 16384 / 255 is 191.75, which rounds to 192; cutting off the fraction would give
    // 191. The next two lines show the limits: 255 stays full whatever it meets, and 0 changes
    // nothing.
    EXPECT_EQ(pixelFromTop(*d, 128, 128)[0], 192);
    EXPECT_EQ(pixelFromTop(*d, 255, 3)[0], 255);
    EXPECT_EQ(pixelFromTop(*d, 0, 77)[0], 77);
}

TEST(PictureCopy, AlphaUnionTakesOneBytePicturesOnly)
{
    // Alpha into Gray: formats are not compared, only the pixel size.
    PicturePtr alpha(filled(kZBPictureAlpha, 4, 3, {128}));
    PicturePtr gray(filled(kZBPictureGray, 5, 5, {128}));
    PicturePtr before(gray->clone());
    EXPECT_TRUE(ZBPicture::blendAlphaUnion(gray.get(), -1, 3, alpha.get(), 0, 0, 4, 3));
    // The 4 x 3 source at column -1 and row 3 of a 5 x 5 picture reaches columns 0 to 2 of rows 3
    // and 4. Those six pixels become 192 and the others keep 128.
    expectTransfer(*gray, *before, *alpha, {-1, 3}, {0, 0, 4, 3}, [](ByteVec const&, ByteVec const&) {
        return ByteVec{192};
    });

    // Two-byte pixels: refused, nothing read or written.
    PicturePtr a(patterned(kZBPictureGrayAlpha, 3, 3));
    PicturePtr b(patterned(kZBPictureGrayAlpha, 3, 3));
    ByteVec bytes = blockOf(*b);
    EXPECT_FALSE(ZBPicture::blendAlphaUnion(b.get(), 0, 0, a.get(), 0, 0, 3, 3));
    EXPECT_EQ(blockOf(*b), bytes);
    // One two-byte side is enough for a refusal, even for a single pixel.
    EXPECT_FALSE(ZBPicture::blendAlphaUnion(gray.get(), 0, 0, a.get(), 0, 0, 1, 1));
    EXPECT_FALSE(ZBPicture::blendAlphaUnion(gray.get(), 0, 0, alpha.get(), INT32_MAX, 0, 2, 1));
    // Columns 2 to 4 are asked of a source only 4 wide, so this is refused. The next call starts
    // at column 5 of a destination 5 wide and succeeds without writing, the same rule as for blit.
    EXPECT_FALSE(ZBPicture::blendAlphaUnion(gray.get(), 0, 0, alpha.get(), 2, 0, 3, 1));
    EXPECT_TRUE(ZBPicture::blendAlphaUnion(gray.get(), 5, 0, alpha.get(), 0, 0, 1, 1));
}
