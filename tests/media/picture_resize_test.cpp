/*
 * Checks picture resizing against values worked out from the source pixels: nearest neighbour,
 * area averaging, bilinear, and halving or quartering into a new picture or in place. A typical
 * test builds a source with a known pattern, resizes it, then compares size and pixels. Progress
 * and countCall travel together as user pointer and callback, and stop an operation at a chosen
 * poll. Methods that build a new picture answer a refusal or cancel with null, while the in-place
 * ones answer false and keep the old size. Expected pixels for an in-place call must be taken
 * beforehand, because the call overwrites its source.
 */
#include "media/picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/picture_fixtures.h"
#include "support/alloc_failure.h"
#include "support/hook_guard.h"

namespace {

// Calls of a progress callback; the call numbered cancelAt (from 1) answers
// nonzero.
struct Progress {
    int calls = 0;
    // The default never matches, because countCall raises calls to at least 1 before comparing.
    // Such a Progress only counts.
    int cancelAt = -1;
};

int countCall(void* user)
{
    Progress* p = static_cast<Progress*>(user);
    ++p->calls;
    // Equality rather than >= makes a single call ask for the stop. An operation that carried on
    // afterwards would get 0 and push calls past cancelAt, which the checks on the count would
    // show.
    return p->calls == p->cancelAt ? 1 : 0;
}

// A Gray picture of w x h whose stored rows hold the given bytes.
ZBPicture* grayRows(int w, int h, ByteVec const& bytes)
{
    ZBPicture* p = ZBPicture::create(kZBPictureGray, w, h);
    // The bytes come packed, w to a row, while stored rows start at multiples of the stride, so
    // the rows are copied one by one. For w = 2 the stride is 4 and the second row starts at byte
    // 4, not 2. The vector must hold at least w x h bytes.
    for (int i = 0; i < h; ++i)
        memcpy(p->row(i), bytes.data() + size_t(i) * w, size_t(w));
    return p;
}

} // namespace

// ---------------------------------------------------------------------------
// Nearest neighbour
// ---------------------------------------------------------------------------

TEST(PictureResize, NearestTakesTheSourcePixelBelow)
{
    // Pixel (stored row i, column x) of the result is source pixel
    // (i x H / h, x x W / w), rounded down.
    struct Case {
        int32_t format;
        // The sizes mix growing and shrinking, also within one case. Gray 2 x 2 to 5 x 4 takes
        // columns 0, 0, 0, 1, 1 and rows 0, 0, 1, 1; RGBA 7 x 5 to 3 x 9 takes columns 0, 2, 4
        // while its rows repeat.
        int W, H, w, h;
    } cases[] = {
        {kZBPictureRGB, 4, 3, 2, 3},  {kZBPictureGray, 2, 2, 5, 4},   {kZBPictureRGBA, 7, 5, 3, 9},
        {kZBPictureIndexed, 5, 4, 8, 2}, {kZBPictureGrayAlpha, 3, 3, 1, 1}, {kZBPictureRGBA5551, 6, 1, 4, 3},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << ": " << c.W << "x" << c.H << " to " << c.w << "x" << c.h);
        // The 100 is the palette count of the Indexed case, compared again at the end of the loop.
        PicturePtr p(patterned(c.format, c.W, c.H, 100));
        p->name = L"name";
        PicturePtr r(p->resizeNearest(c.w, c.h, nullptr, nullptr));
        ASSERT_TRUE(r);
        // These checks are fatal because the loop below reads the result at the target size; a
        // smaller picture would be read outside its rows.
        ASSERT_EQ(r->format, c.format);
        ASSERT_EQ(r->width, c.w);
        ASSERT_EQ(r->height, c.h);
        EXPECT_TRUE(r->name.isEmpty());
        for (int i = 0; i < c.h; ++i)
            for (int x = 0; x < c.w; ++x)
                EXPECT_EQ(pixelAt(*r, i, x), pixelAt(*p, i * c.H / c.h, x * c.W / c.w)) << i << "," << x;
        if (c.format == kZBPictureIndexed) {
            EXPECT_EQ(r->asIndexed()->paletteCount, 100);
            // 1024 bytes are the full 256 entries of 4 bytes, so the entries past the count of 100
            // must be carried over as well.
            EXPECT_EQ(memcmp(r->asIndexed()->palette, p->asIndexed()->palette, 1024), 0);
        }
    }
}

TEST(PictureResize, NearestExamples)
{
    // Width 4 to 2 takes columns 0 and 2; height 2 to 4 repeats each row.
    PicturePtr p(grayRows(4, 2, {1, 2, 3, 4, 5, 6, 7, 8}));
    PicturePtr narrow(p->resizeNearest(2, 2, nullptr, nullptr));
    EXPECT_EQ(pixelBytes(*narrow), (ByteVec{1, 3, 5, 7}));
    PicturePtr tall(p->resizeNearest(4, 4, nullptr, nullptr));
    EXPECT_EQ(pixelBytes(*tall), (ByteVec{1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8}));
}

TEST(PictureResize, NearestOfAWideRow)
{
    // x x W passes 32 bits for x near 40000 and W = 65536.
    PicturePtr p(ZBPicture::create(kZBPictureGray, 65536, 1));
    // The j >> 8 term breaks the repetition of j * 7, which comes round every 256 columns. Without
    // it a column wrong by a multiple of 256 would hold the same byte and go unnoticed.
    for (int j = 0; j < 65536; ++j)
        p->row(0)[j] = static_cast<unsigned char>(j * 7 + (j >> 8));
    PicturePtr r(p->resizeNearest(40000, 1, nullptr, nullptr));
    ASSERT_TRUE(r);
    int wrong = 0;
    // The cast keeps the expected index in 64 bits too, since an int product reaches 2^31 at x =
    // 32768. The last pixel, x = 39999, takes column 65534. Counting the mismatches gives one
    // failure instead of thousands.
    for (int x = 0; x < 40000; ++x)
        wrong += r->row(0)[x] != p->row(0)[int64_t(x) * 65536 / 40000];
    EXPECT_EQ(wrong, 0);
}

TEST(PictureResize, NearestSameSizeCancelAndRefusals)
{
    PicturePtr p(patterned(kZBPictureRGB, 4, 4));
    p->name = L"name";
    p->sourceKind = 5;
    PicturePtr same(p->resizeNearest(4, 4, nullptr, nullptr));
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->isEqual(p.get()));
    EXPECT_EQ(same->sourceKind, 5); // a clone
    EXPECT_TRUE(same->name.isEmpty());

    Progress cancel;
    cancel.cancelAt = 2;
    // The stop comes at the second poll, so a row has been started by then; the result must still
    // be null and no further poll may follow.
    EXPECT_EQ(p->resizeNearest(3, 5, countCall, &cancel), nullptr);
    EXPECT_EQ(cancel.calls, 2);
    Progress count;
    PicturePtr done(p->resizeNearest(3, 5, countCall, &count));
    EXPECT_TRUE(done);
    // Nearest polls once for each target row: height 5 gives 5 calls, whatever the source height
    // of 4.
    EXPECT_EQ(count.calls, 5);

    EXPECT_EQ(p->resizeNearest(0, 4, nullptr, nullptr), nullptr);
    PicturePtr empty(ZBPicture::createEmpty(kZBPictureRGB));
    EXPECT_EQ(empty->resizeNearest(2, 2, nullptr, nullptr), nullptr);
    // The simulated lack of memory lasts until the end of the scope, so this check has to come
    // last.
    ZBAllocFailure failure(0);
    EXPECT_EQ(p->resizeNearest(2, 2, nullptr, nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// Area averaging and bilinear
// ---------------------------------------------------------------------------

TEST(PictureResize, AreaAndBilinear)
{
    // 4 x 2 grey to 2 x 1 by area: each target pixel averages a 2 x 2 block.
    PicturePtr p(grayRows(4, 2, {0, 10, 100, 200, 20, 30, 40, 60}));
    // The left block holds 0, 10, 20, 30, sum 60, average 15. The right one holds 100, 200, 40,
    // 60, sum 400, average 100.
    PicturePtr area(p->resizeArea(2, 1, nullptr, nullptr));
    ASSERT_TRUE(area);
    EXPECT_EQ(pixelBytes(*area), (ByteVec{15, 100}));

    // 2 x 1 to 4 x 1 bilinear: x = 0, 0.25, 0.5, 0.75 between 0 and 100.
    PicturePtr pair(grayRows(2, 1, {0, 100}));
    // The step between target pixels is (2 - 1) / 4, so the last one stops at 75 and does not
    // reach the second source pixel. A mapping that pinned both ends would finish at 100.
    PicturePtr stretched(pair->resizeBilinear(4, 1, nullptr, nullptr));
    ASSERT_TRUE(stretched);
    EXPECT_EQ(pixelBytes(*stretched), (ByteVec{0, 25, 50, 75}));

    // Each channel on its own, in every format the averaging takes.
    for (int32_t format : {kZBPictureRGB, kZBPictureRGBA, kZBPictureGray, kZBPictureGrayAlpha}) {
        int bpp = zbPictureBytesPerPixel(format);
        ByteVec px1(bpp), px2(bpp);
        for (int c = 0; c < bpp; ++c) {
            px1[c] = static_cast<unsigned char>(10 * c);
            px2[c] = static_cast<unsigned char>(10 * c + 100);
        }
        // The left column holds px1 and the right column px2, so channel c averages 10c and 10c +
        // 100 to 10c + 50; channel 2 gives 70. The last channel gets no special role: weighting
        // colour by alpha would pull the RGBA result away from these values.
        PicturePtr q(filled(format, 2, 2, px1));
        memcpy(q->row(0) + bpp, px2.data(), size_t(bpp));
        memcpy(q->row(1) + bpp, px2.data(), size_t(bpp));
        PicturePtr r(q->resizeArea(1, 1, nullptr, nullptr));
        ASSERT_TRUE(r) << format;
        ByteVec expected(bpp);
        for (int c = 0; c < bpp; ++c)
            expected[c] = static_cast<unsigned char>(10 * c + 50);
        EXPECT_EQ(pixelAt(*r, 0, 0), expected) << format;
        // This grows the width from 2 to 3 while the height shrinks from 2 to 1, so both
        // directions run in one call. Just the format is compared.
        PicturePtr b(q->resizeBilinear(3, 1, nullptr, nullptr));
        ASSERT_TRUE(b) << format;
        EXPECT_EQ(b->format, format);
    }

    // Same size: a clone; other formats, sizes below 1, cancels: null.
    PicturePtr same(p->resizeArea(4, 2, nullptr, nullptr));
    EXPECT_TRUE(same && same->isEqual(p.get()));
    for (int32_t format : {kZBPictureAlpha, kZBPictureIndexed, kZBPictureRGBA5551}) {
        PicturePtr other(patterned(format, 4, 4));
        EXPECT_EQ(other->resizeArea(2, 2, nullptr, nullptr), nullptr) << format;
        EXPECT_EQ(other->resizeBilinear(2, 2, nullptr, nullptr), nullptr) << format;
    }
    EXPECT_EQ(p->resizeArea(0, 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(p->resizeBilinear(2, 0, nullptr, nullptr), nullptr);
    // The downscalers poll after a number of rows: a picture large enough
    // to reach the first poll.
    PicturePtr big(patterned(kZBPictureGray, 1024, 1024));
    Progress cancel;
    cancel.cancelAt = 1;
    EXPECT_EQ(big->resizeArea(500, 500, countCall, &cancel), nullptr);
    EXPECT_EQ(cancel.calls, 1);
    // Only the count is reset; cancelAt is still 1, so the bilinear call is stopped at its first
    // poll too.
    cancel.calls = 0;
    EXPECT_EQ(big->resizeBilinear(700, 700, countCall, &cancel), nullptr);
    EXPECT_EQ(cancel.calls, 1);
}

// ---------------------------------------------------------------------------
// Halvings
// ---------------------------------------------------------------------------

TEST(PictureResize, HalvingsIntoNewPictures)
{
    // The three halvings share one signature, so a member pointer lets a single loop check them
    // all.
    typedef ZBPicture* (ZBPicture::*Halving)(ZBProgressFn, void*) const;
    struct Case {
        char const* name;
        Halving halve;
        int W, H;
        int w, h; // 0: null
    } cases[] = {
        {"halve", &ZBPicture::halve, 5, 3, 2, 1},
        {"halve one row", &ZBPicture::halve, 4, 1, 0, 0},
        {"halve one column", &ZBPicture::halve, 1, 4, 0, 0},
        {"halveWidth", &ZBPicture::halveWidth, 6, 3, 3, 3},
        {"halveWidth odd", &ZBPicture::halveWidth, 5, 3, 0, 0},
        {"halveHeight", &ZBPicture::halveHeight, 3, 4, 3, 2},
        {"halveHeight odd", &ZBPicture::halveHeight, 3, 5, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        PicturePtr p(patterned(kZBPictureRGB, c.W, c.H));
        PicturePtr r((p.get()->*c.halve)(nullptr, nullptr));
        if (c.w == 0) {
            EXPECT_FALSE(r);
            continue;
        }
        ASSERT_TRUE(r);
        ASSERT_EQ(r->width, c.w);
        ASSERT_EQ(r->height, c.h);
        // Each result byte averages the 2 x 2, 2 x 1 or 1 x 2 block it
        // covers, rounded down.
        int fx = c.w == c.W ? 1 : 2;
        // The block covered by a result pixel follows from the sizes in the table. For
        // halveHeight, 3 x 4 to 3 x 2 gives fx = 1 and fy = 2, so two bytes are summed and divided
        // by 2.
        int fy = c.h == c.H ? 1 : 2;
        for (int i = 0; i < c.h; ++i) {
            for (int j = 0; j < c.w; ++j) {
                for (int ch = 0; ch < 3; ++ch) {
                    int sum = 0;
                    for (int a = 0; a < fy; ++a)
                        for (int b = 0; b < fx; ++b)
                            sum += pixelAt(*p, i * fy + a, j * fx + b)[ch];
                    EXPECT_EQ(pixelAt(*r, i, j)[ch], sum / (fx * fy)) << i << "," << j << "," << ch;
                }
            }
        }
    }
    // Indexed pixels are palette positions, and the mean of two positions would name an unrelated
    // colour, so the three halvings refuse them.
    PicturePtr indexed(patterned(kZBPictureIndexed, 4, 4));
    EXPECT_EQ(indexed->halve(nullptr, nullptr), nullptr);
    EXPECT_EQ(indexed->halveWidth(nullptr, nullptr), nullptr);
    EXPECT_EQ(indexed->halveHeight(nullptr, nullptr), nullptr);
    PicturePtr big(patterned(kZBPictureGray, 1024, 1024));
    Progress cancel;
    cancel.cancelAt = 1;
    EXPECT_EQ(big->halve(countCall, &cancel), nullptr);
}

TEST(PictureResize, HalveInPlaceMatchesTheNewPicture)
{
    // The in-place forms write the rows at the new, narrower stride within
    // the same block; the result equals the halving into a new picture.
    struct Case {
        int32_t format;
        int W, H;
        bool quarter;
    } cases[] = {
        {kZBPictureRGB, 5, 3, false},  {kZBPictureGray, 9, 4, false},  {kZBPictureRGBA, 6, 6, false},
        {kZBPictureGrayAlpha, 7, 2, false}, {kZBPictureRGB, 9, 8, true}, {kZBPictureGray, 17, 4, true},
        {kZBPictureRGBA5551, 8, 5, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.W << "x" << c.H << (c.quarter ? " quarter" : " half"));
        PicturePtr p(patterned(c.format, c.W, c.H));
        PicturePtr expected;
        if (c.quarter) {
            // A quarter is the 4 x 4 sum >> 4, not two halvings rounded twice:
            // work it out from the source.
            expected.reset(ZBPicture::create(c.format, c.W / 4, c.H / 4));
            int bpp = zbPictureBytesPerPixel(c.format);
            for (int i = 0; i < c.H / 4; ++i)
                for (int j = 0; j < c.W / 4; ++j)
                    for (int ch = 0; ch < bpp; ++ch) {
                        int sum = 0;
                        for (int a = 0; a < 4; ++a)
                            for (int b = 0; b < 4; ++b)
                                sum += pixelAt(*p, 4 * i + a, 4 * j + b)[ch];
                        expected->row(i)[j * bpp + ch] = static_cast<unsigned char>(sum >> 4);
                    }
        } else {
            // halve leaves its source untouched and is checked on its own above, so it can serve
            // as the reference here.
            expected.reset(p->halve(nullptr, nullptr));
        }
        ASSERT_TRUE(expected);
        EXPECT_TRUE(c.quarter ? p->quarterInPlace(nullptr, nullptr) : p->halveInPlace(nullptr, nullptr));
        EXPECT_TRUE(p->isValid());
        EXPECT_EQ(p->width, expected->width);
        EXPECT_EQ(p->height, expected->height);
        // The stride must shrink with the width: Gray 9 wide has stride 12, its half of 4 pixels
        // has stride 4. Rows left at the old distance would be read from the wrong place.
        EXPECT_EQ(p->stride, expected->stride);
        EXPECT_EQ(pixelBytes(*p), pixelBytes(*expected));
    }
}

TEST(PictureResize, HalveInPlaceRefusals)
{
    struct Case {
        char const* name;
        int32_t format;
        int W, H;
        bool quarter;
    } cases[] = {
        {"Indexed", kZBPictureIndexed, 4, 4, false},
        {"one row", kZBPictureGray, 4, 1, false},
        {"one column", kZBPictureGray, 1, 4, false},
        {"quarter of 3 rows", kZBPictureGray, 8, 3, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        PicturePtr p(patterned(c.format, c.W, c.H));
        // The whole block is kept for comparison, so a refusal has to come before the first byte
        // is written. Three rows are too few for a quarter, since 3 / 4 is 0.
        ByteVec before = blockOf(*p);
        EXPECT_FALSE(c.quarter ? p->quarterInPlace(nullptr, nullptr) : p->halveInPlace(nullptr, nullptr));
        EXPECT_EQ(p->width, c.W);
        EXPECT_EQ(p->height, c.H);
        EXPECT_EQ(blockOf(*p), before);
    }
    PicturePtr empty(ZBPicture::createEmpty(kZBPictureGray));
    EXPECT_FALSE(empty->halveInPlace(nullptr, nullptr));
    EXPECT_FALSE(empty->quarterInPlace(nullptr, nullptr));

    // A cancel keeps the size; the rows written so far stay written.
    PicturePtr big(patterned(kZBPictureGray, 1024, 1024));
    Progress cancel;
    cancel.cancelAt = 1;
    EXPECT_FALSE(big->halveInPlace(countCall, &cancel));
    EXPECT_EQ(big->width, 1024);
    EXPECT_EQ(big->stride, 1024);
    EXPECT_TRUE(big->isValid());
}

TEST(PictureResize, HalveInPlaceLeavesASharedStoreAlone)
{
    // Another picture over the same store reads it at its own size and
    // stride: the store is neither rewritten nor shrunk under it.
    PicturePtr owner(patterned(kZBPictureRGB, 6, 4));
    PicturePtr shared(ZBPicture::createWithStore(kZBPictureRGB, 6, 4, owner->stride, owner->data.get()));
    ASSERT_TRUE(shared);
    ByteVec pixels = pixelBytes(*shared);
    EXPECT_FALSE(owner->halveInPlace(nullptr, nullptr));
    EXPECT_FALSE(owner->quarterInPlace(nullptr, nullptr));
    EXPECT_EQ(owner->width, 6);
    // This gives up the owner's reference and leaves shared as the single holder, which is what
    // allows the halving below.
    owner.reset();
    EXPECT_EQ(pixelBytes(*shared), pixels);
    // Once alone with its store, it may halve.
    EXPECT_TRUE(shared->halveInPlace(nullptr, nullptr));
    EXPECT_EQ(shared->width, 3);
}

TEST(PictureResize, RefusedShrinkKeepsTheLargerBlock)
{
    PicturePtr p(patterned(kZBPictureRGB, 8, 8));
    PicturePtr expected(p->halve(nullptr, nullptr));
    // Both the expected picture and the block address are taken before halving, which changes the
    // pixels in place.
    unsigned char* block = p->bits();
    {
        HookGuard guard;
        zbx_realloc_hook = zbFailingRealloc;
        // Shrinking the block merely returns spare memory, so a failed realloc does not fail the
        // halving: the smaller picture lives at the front of the old block, at the same address.
        EXPECT_TRUE(p->halveInPlace(nullptr, nullptr));
    }
    EXPECT_TRUE(p->isValid());
    EXPECT_EQ(p->bits(), block);
    EXPECT_EQ(pixelBytes(*p), pixelBytes(*expected));
    // It stays usable: a second halving works on the kept block.
    EXPECT_TRUE(p->halveInPlace(nullptr, nullptr));
    // The width went from 8 to 4 under the failing hook and from 4 to 2 here.
    EXPECT_EQ(p->width, 2);
}
