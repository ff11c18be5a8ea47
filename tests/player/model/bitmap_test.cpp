/*
 * Checks how a bitmap character takes over an image and how it gives it up. Setting an image swaps
 * the red and blue bytes in place and fills the bitmap's width, height and alpha flag from it.
 * Detaching returns the image to the caller and may leave a callback that runs when the bitmap is
 * destroyed. The callback tests share one global record, so each resets it before creating its
 * bitmap.
 */
#include "player/model/bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Released {
    int calls = 0;
    void* data = nullptr;
    int value = 0;
};
Released g_released;

void recordRelease(void* data, int value)
{
    ++g_released.calls;
    g_released.data = data;
    g_released.value = value;
}

TEST(ZFBitmap, NewBitmap)
{
    ZFBitmap* b = new ZFBitmap(12);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->kind, ZFChar::kBitmap);
    EXPECT_EQ(b->id, 12);
    EXPECT_EQ(b->image, nullptr);
    EXPECT_EQ(b->refCount(), 0);
    // The count starts at 0, so this pair takes it to 1 and back to 0, which destroys the bitmap;
    // a delete here would be a second one.
    b->addRef();
    b->unref();
}

TEST(ZFBitmap, SetImageSwapsIntoPlayerOrder)
{
    ZFImage* image = ZFImage::create(2, 3, 2, 0);
    ASSERT_NE(image, nullptr);
    for (int y = 0; y < 2; ++y) {
        uint8_t const rgba[] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
        memcpy(image->pixels + y * image->stride, rgba, 12);
    }
    ZFBitmap b(1);
    b.setImage(image);
    EXPECT_EQ(b.image, image);
    EXPECT_EQ(b.width, 3);
    EXPECT_EQ(b.height, 2);
    EXPECT_EQ(b.hasAlpha, 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(std::vector<uint8_t>(image->pixels + y * image->stride + 4 * x,
                                           image->pixels + y * image->stride + 4 * x + 4),
                      (std::vector<uint8_t>{3, 2, 1, 4}));
    // The swap is its own inverse: 3, 2, 1, 4 becomes 1, 2, 3, 4 again, so the first byte is back
    // to 1.
    EXPECT_EQ(b.swapImageRedBlue(), 1);
    EXPECT_EQ(image->pixels[0], 1);
}

TEST(ZFBitmap, HasAlphaByFormat)
{
    struct Case {
        int format, paletteFormat;
        int hasAlpha;
    } const cases[] = {
        {1, 1, 0}, {2, 1, 1}, {3, 1, 0}, {4, 1, 0}, {5, 1, 1},
        {6, 1, 0}, {6, 2, 1}, {6, 3, 0}, {6, 4, 0}, {6, 5, 1},
    };
    for (Case const& c : cases) {
        ZFImage* image = ZFImage::create(c.format, 1, 1, 1);
        ASSERT_NE(image, nullptr);
        // Written directly, since only format 6 takes its alpha flag from here: 6 with 2 or 5 has
        // alpha, 6 with 1, 3 or 4 has none.
        image->paletteFormat = c.paletteFormat;
        ZFBitmap b(0);
        b.setImage(image);
        EXPECT_EQ(b.hasAlpha, c.hasAlpha) << c.format << "/" << c.paletteFormat;
    }
}

TEST(ZFBitmap, SetImageReplacesTheImageHeldBefore)
{
    ZFBitmap b(0);
    b.setImage(ZFImage::create(2, 4, 4, 0));
    b.setImage(ZFImage::create(4, 2, 1, 0)); // the first goes (the leak checker watches)
    EXPECT_EQ(b.width, 2);
    EXPECT_EQ(b.height, 1);
    EXPECT_EQ(b.hasAlpha, 0);
}

TEST(ZFBitmap, DetachedImageCallsBackWhenTheBitmapGoes)
{
    struct Case {
        int value;
        bool withFunction;
        // The callback needs both a nonzero value and a function; with either one absent,
        // destruction calls nothing.
        int calls;
    } const cases[] = {{7, true, 1}, {0, true, 0}, {7, false, 0}};
    for (Case const& c : cases) {
        g_released = Released();
        int token = 0;
        ZFImage* image = ZFImage::create(1, 1, 1, 0);
        ZFBitmap* b = new ZFBitmap(0);
        b->setImage(image);
        EXPECT_EQ(b->detachImage(c.value, c.withFunction ? recordRelease : nullptr, &token), image);
        EXPECT_EQ(b->image, nullptr);
        delete b;
        EXPECT_EQ(g_released.calls, c.calls) << c.value;
        if (c.calls) {
            EXPECT_EQ(g_released.data, &token);
            EXPECT_EQ(g_released.value, c.value);
        }
        delete image; // the caller's
    }
}

TEST(ZFBitmap, DetachWithoutImageRecordsNothing)
{
    g_released = Released();
    ZFBitmap* b = new ZFBitmap(0);
    // With no image to hand over, the value 5 and the function must not be kept, or destruction
    // would report a release that never took place.
    EXPECT_EQ(b->detachImage(5, recordRelease, nullptr), nullptr);
    EXPECT_EQ(b->releaseValue, 0);
    delete b;
    EXPECT_EQ(g_released.calls, 0);
}

} // namespace
