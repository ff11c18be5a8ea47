/*
 * Checks the image class from allocation to in-place conversion. An image is a pixel block whose
 * rows are rounded up to 4 bytes, plus a palette of 4-byte entries for format 6. Creation and size
 * tests watch the allocation hooks to see what was asked for and what was refused beforehand.
 * Cloning, resampling and palette expansion give new images for the caller to delete, though
 * expansion returns the same object when there is nothing to expand. The optimize, swap and flip
 * methods change the image itself and return it.
 */
#include "player/model/image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "support/alloc_failure.h"
#include "support/hook_guard.h"

namespace {

// Frees the image when a failed ASSERT returns early from a test. Never wrap the result of a
// method that returns its own object, or it would be deleted twice.
typedef std::unique_ptr<ZFImage> ImagePtr;

// Allocation hook that records every request and refuses those of 64 MB and
// more (no test needs that much; such a request is what is looked for).
std::vector<size_t> g_requests;
void* recordingMalloc(size_t size)
{
    g_requests.push_back(size);
    // The limit is 67108864 bytes. Refusing with null lets a test ask for nearly 2 GB and see the
    // size without the machine having to supply it.
    return size >= (64u << 20) ? nullptr : malloc(size);
}
void* recordingRealloc(void* block, size_t size)
{
    g_requests.push_back(size);
    return size >= (64u << 20) ? nullptr : realloc(block, size);
}

// Starts a fresh record for the scope it lives in. The guard is a member, so it is built before
// the constructor body replaces the hooks. Tests with several cases declare one per case, so that
// indices into g_requests count from that case's first allocation.
struct RequestLog {
    HookGuard saved;
    RequestLog()
    {
        g_requests.clear();
        zbx_malloc_hook = recordingMalloc;
        zbx_realloc_hook = recordingRealloc;
    }
};

// The bytes of pixel (x, y).
uint8_t* at(ZFImage& image, int x, int y)
{
    // Rows are stepped by the stride, which may include padding, and not by width times pixel
    // size. The casts come before the multiplication so that it is not done in int.
    return image.pixels + size_t(y) * size_t(image.stride) + size_t(x) * ZFImage::bytesPerPixel(image.format);
}

// An image whose pixel (x, y) has bytes f(x, y, k) for k below its bytes per
// pixel.
template <class F>
ImagePtr filled(int format, int width, int height, F f)
{
    ImagePtr image(ZFImage::create(format, width, height, 0));
    EXPECT_TRUE(image);
    int bpp = ZFImage::bytesPerPixel(format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < bpp; ++k)
                at(*image, x, y)[k] = static_cast<uint8_t>(f(x, y, k));
    return image;
}

std::vector<uint8_t> pixel(ZFImage& image, int x, int y)
{
    uint8_t* p = at(image, x, y);
    return std::vector<uint8_t>(p, p + ZFImage::bytesPerPixel(image.format));
}

typedef std::vector<uint8_t> Bytes;

// ---------------------------------------------------------------------------
// Creation and sizes
// ---------------------------------------------------------------------------

TEST(ZFImage, CreateLaysOutTheBlock)
{
    // The stride is the width times the bytes per pixel, rounded up to 4. Format 5 has 2 bytes per
    // pixel, so 3 pixels take 6 bytes and a stride of 8, and two rows need 16. Only 3-byte pixels
    // can need the extra byte, when the rows have no padding at the end.
    struct Case {
        int format, width, height;
        int stride;
        size_t block;
    } const cases[] = {
        {1, 5, 3, 16, 48},  // 16 >= 3 * 5 + 1: no extra byte
        {1, 4, 3, 12, 37},  // 12 < 13: one byte for the last 4-byte read
        {1, 1, 2, 4, 8},    // 4 >= 4
        {2, 3, 2, 12, 24},  {3, 5, 1, 8, 8}, {4, 4, 2, 4, 8}, {5, 3, 2, 8, 16},
        {6, 3, 1, 4, 4},
    };
    for (Case const& c : cases) {
        RequestLog log;
        ImagePtr image(ZFImage::create(c.format, c.width, c.height, 0));
        ASSERT_TRUE(image) << c.format << " " << c.width;
        EXPECT_EQ(image->stride, c.stride) << c.format << " " << c.width;
        // The object first, then the pixel block.
        ASSERT_GE(g_requests.size(), 2u);
        EXPECT_EQ(g_requests[1], c.block) << c.format << " " << c.width;
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        EXPECT_EQ(image->format, c.format);
        EXPECT_TRUE(image->isValid());
    }
}

TEST(ZFImage, PaletteImagesGetAtLeast256Entries)
{
    // A count below 1 becomes 1, yet the block never holds fewer than 256 entries of 4 bytes, that
    // is 1024. Above that it follows the count: 300 * 4 = 1200.
    struct Case {
        int asked;
        int count;
        size_t block;
    } const cases[] = {{0, 1, 1024}, {-5, 1, 1024}, {1, 1, 1024}, {256, 256, 1024}, {300, 300, 1200}};
    for (Case const& c : cases) {
        RequestLog log;
        ImagePtr image(ZFImage::create(6, 2, 2, c.asked));
        ASSERT_TRUE(image) << c.asked;
        EXPECT_EQ(image->paletteCount, c.count) << c.asked;
        // The object, the pixels and the palette, in that order; exactly three requests show that
        // the palette is allocated once, at its final size.
        ASSERT_EQ(g_requests.size(), 3u);
        EXPECT_EQ(g_requests[2], c.block) << c.asked;
        EXPECT_EQ(image->paletteFormat, 1);
        EXPECT_TRUE(image->isValid());
    }
    // Other formats carry no palette.
    ImagePtr plain(ZFImage::create(2, 2, 2, 300));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->palette, nullptr);
    EXPECT_EQ(plain->paletteCount, 0);
}

TEST(ZFImage, CreateRefusesBadArguments)
{
    // Formats run from 1 to 6, so 0, 7 and -1 fall just outside; both sides must be at least 1.
    struct Case {
        int format, width, height;
    } const cases[] = {{0, 1, 1}, {7, 1, 1}, {-1, 1, 1}, {1, 0, 1}, {1, 1, 0}, {2, -4, 4}};
    for (Case const& c : cases)
        EXPECT_EQ(ZFImage::create(c.format, c.width, c.height, 0), nullptr) << c.format << " " << c.width;
}

TEST(ZFImage, SizesPastTheLimitAreRefusedBeforeAllocating)
{
    // The limit is 2^31 - 1 bytes for the whole block. 65536 * 32767 = 2147418112 still fits, and
    // one more row makes exactly 2^31. In the last case 3 * 0x2AAAAAAB is 0x80000001, which as a
    // signed int would turn negative and could slip past a simple comparison.
    struct Case {
        int format, width, height;
        size_t requested; // 0: no pixel block asked for
    } const cases[] = {
        {3, 1 << 20, 1 << 20, 0},              // 2^40 bytes
        {2, 1 << 29, 1, 0},                    // stride 2^31
        {3, 65536, 32768, 0},                  // exactly 2^31
        {3, 65536, 32767, 2147418112},         // just below: asked for (and refused by the hook)
        {1, 0x2AAAAAAB, 1, 0},                 // 3 x width passes 32 bits
    };
    for (Case const& c : cases) {
        RequestLog log;
        EXPECT_EQ(ZFImage::create(c.format, c.width, c.height, 0), nullptr) << c.width << " x " << c.height;
        size_t largest = 0;
        for (size_t r : g_requests)
            largest = r > largest ? r : largest;
        if (c.requested == 0) {
            // The object itself may be allocated before the size is refused, so a small request is
            // allowed; only a pixel block would reach 4096 bytes.
            EXPECT_LT(largest, 4096u) << c.width << " x " << c.height;
        } else {
            EXPECT_EQ(largest, c.requested);
        }
    }
}

TEST(ZFImage, ByteSize)
{
    // Each row is rounded up to 4 bytes, and with levels both sides halve, staying at 1 or more,
    // until 1 x 1 is added. For 2 bytes and 5 x 3 the first row is 10 bytes, rounded to 12, times
    // 3 rows gives 36; the two smaller levels take 4 each. Bad arguments and totals past 2^31 - 1
    // both give 0, so the result alone does not tell them apart.
    struct Case {
        int bpp, width, height;
        bool levels;
        int size;
    } const cases[] = {
        {4, 4, 4, true, 84},        // 64 + 16 + 4
        {3, 2, 1, false, 8},        // 3 bytes count as 4
        {1, 3, 1, false, 4},        // rows rounded to 4
        {4, 1, 8, true, 60},        // 32 + 16 + 8 + 4: the height alone halves on
        {2, 5, 3, true, 36 + 4 + 4}, // 5 x 3, 2 x 1, 1 x 1
        {1, 1, 1, true, 4},
        {0, 4, 4, false, 0},
        {4, 0, 4, false, 0},
        {4, 4, -1, true, 0},
        {4, 40000, 40000, false, 0},         // 6.4e9
        {1, 65536, 32767, false, 2147418112},
        {1, 65536, 32767, true, 0},          // the levels pass 2^31 - 1
    };
    for (Case const& c : cases)
        EXPECT_EQ(ZFImage::byteSize(c.bpp, c.width, c.height, c.levels), c.size)
            << c.bpp << " " << c.width << " x " << c.height << " " << c.levels;
}

TEST(ZFImage, CreateWithoutMemoryLeavesNothing)
{
    // The object, the pixels, the palette.
    for (int allowed = 0; allowed < 3; ++allowed) {
        // Fails the first, second and third request in turn. What was allocated before the failure
        // must be freed inside create(), as the caller gets only null.
        ZBAllocFailure fail(allowed);
        EXPECT_EQ(ZFImage::create(6, 4, 4, 16), nullptr) << allowed;
    }
}

TEST(ZFImage, ResetReplacesTheBlocks)
{
    ImagePtr image(ZFImage::create(6, 4, 4, 16));
    ASSERT_TRUE(image);
    // The first argument is the width here, not the format as in create(): 3 pixels of 4 bytes
    // give the stride of 12 expected below. Format 3 with width 2 would give 4.
    ASSERT_TRUE(image->reset(3, 2, 2, 0));
    EXPECT_EQ(image->palette, nullptr);
    EXPECT_EQ(image->paletteCount, 0);
    EXPECT_EQ(image->stride, 12);
    // A refused reset does not keep the former picture: the pixels are gone and the image is
    // invalid until a later reset succeeds.
    EXPECT_FALSE(image->reset(0, 2, 2, 0));
    EXPECT_EQ(image->pixels, nullptr);
    EXPECT_FALSE(image->isValid());
}

TEST(ZFImage, Validity)
{
    ImagePtr image(ZFImage::create(6, 2, 2, 4));
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->isValid());
    // Each field is broken alone and repaired before the next, so every failure has one cause. A
    // palette may not itself have palette format 6.
    image->paletteFormat = 6;
    EXPECT_FALSE(image->isValid());
    image->paletteFormat = 2;
    image->paletteCount = 0;
    EXPECT_FALSE(image->isValid());
    image->paletteCount = 4;
    image->format = 7;
    EXPECT_FALSE(image->isValid());
    image->format = 6;
    image->height = 0;
    EXPECT_FALSE(image->isValid());
    image->height = 2;
    EXPECT_TRUE(image->isValid());
    // A default image has no pixels or size but already has palette format 1.
    ZFImage empty;
    EXPECT_FALSE(empty.isValid());
    EXPECT_EQ(empty.paletteFormat, 1);
}

// ---------------------------------------------------------------------------
// Palettes and copies
// ---------------------------------------------------------------------------

TEST(ZFImage, SetPaletteByType)
{
    uint8_t const source[] = {10, 20, 30, 40, 50, 60, 70, 80};
    // The type sets how many source bytes make one entry: 3, 4, 1, 1 and 2 for types 1 to 5.
    // Entries are always stored as 4 bytes, with grey repeated three times and a missing alpha set
    // to 255. Type 5 turns 10, 20 into 10, 10, 10, 20. An unknown type such as 9 still succeeds
    // and records count and type, but writes no entry.
    struct Case {
        int type;
        Bytes entry0, entry1;
    } const cases[] = {
        {1, {10, 20, 30, 255}, {40, 50, 60, 255}},
        {2, {10, 20, 30, 40}, {50, 60, 70, 80}},
        {3, {10, 10, 10, 255}, {20, 20, 20, 255}},
        {4, {10, 10, 10, 255}, {20, 20, 20, 255}},
        {5, {10, 10, 10, 20}, {30, 30, 30, 40}},
        {9, {1, 2, 3, 4}, {5, 6, 7, 8}}, // entries left as they were
    };
    for (Case const& c : cases) {
        ImagePtr image(ZFImage::create(6, 1, 1, 2));
        ASSERT_TRUE(image);
        // Known values 1 to 8, so that entries left alone can be told from entries written.
        for (int i = 0; i < 8; ++i)
            image->palette[i] = static_cast<uint8_t>(i + 1);
        EXPECT_TRUE(image->setPalette(source, 2, c.type)) << c.type;
        EXPECT_EQ(image->paletteCount, 2);
        EXPECT_EQ(image->paletteFormat, c.type);
        EXPECT_EQ(Bytes(image->palette, image->palette + 4), c.entry0) << c.type;
        EXPECT_EQ(Bytes(image->palette + 4, image->palette + 8), c.entry1) << c.type;
    }
}

TEST(ZFImage, SetPaletteGrowsOnlyWhenNeeded)
{
    std::vector<uint8_t> source(300 * 4, 7);
    ImagePtr image(ZFImage::create(6, 1, 1, 2));
    ASSERT_TRUE(image);
    uint8_t* block = image->palette;
    {
        ZBAllocFailure fail;
        EXPECT_TRUE(image->setPalette(source.data(), 2, 2)); // fits: no memory needed
        // 300 entries need 1200 bytes, more than the 1024 every palette starts with. The failed
        // call must leave the old block and count in place, since the image goes on using them.
        EXPECT_FALSE(image->setPalette(source.data(), 300, 2));
    }
    EXPECT_EQ(image->palette, block);
    EXPECT_EQ(image->paletteCount, 2);
    ASSERT_TRUE(image->setPalette(source.data(), 300, 2));
    EXPECT_EQ(image->paletteCount, 300);
    EXPECT_EQ(image->palette[299 * 4 + 3], 7);
}

TEST(ZFImage, CloneCopiesPixelsAndPalette)
{
    ImagePtr image(filled(6, 3, 2, [](int x, int y, int) { return x + 3 * y; }));
    uint8_t const entries[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_TRUE(image->setPalette(entries, 3, 2));
    ImagePtr copy(image->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->width, 3);
    EXPECT_EQ(copy->height, 2);
    EXPECT_EQ(copy->paletteCount, 3);
    EXPECT_EQ(copy->paletteFormat, 2);
    EXPECT_NE(copy->pixels, image->pixels);
    // Eight bytes are two rows of stride 4, so the padding byte after each row of 3 pixels is
    // compared too.
    EXPECT_EQ(0, memcmp(copy->pixels, image->pixels, 8));
    EXPECT_EQ(0, memcmp(copy->palette, entries, 12));
    image->paletteCount = 0;
    EXPECT_EQ(image->clone(), nullptr); // invalid
}

TEST(ZFImage, CloneOfAWrappedImageCopiesRowByRow)
{
    // A wrapper over a store whose rows lie further apart than its own.
    std::vector<uint8_t> store(3 * 16, 0xEE);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            store[size_t(y) * 16 + x] = static_cast<uint8_t>(y * 10 + x);
    ZFImage wrapper;
    wrapper.width = 4;
    wrapper.height = 3;
    wrapper.format = 4;
    wrapper.stride = 16;
    wrapper.pixels = store.data();
    ImagePtr copy(wrapper.clone());
    // The pixels belong to the vector, so they are taken away before the wrapper's destructor
    // could free them. It is done ahead of the ASSERT, which may return early.
    wrapper.pixels = nullptr;
    ASSERT_TRUE(copy);
    // The copy is packed to its own stride of 4. Copying the store as one block would fill row 1
    // from offset 4, where only the 0xEE filler lies, instead of from offset 16.
    EXPECT_EQ(copy->stride, 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(at(*copy, x, y)[0], y * 10 + x);
}

// ---------------------------------------------------------------------------
// Resampling
// ---------------------------------------------------------------------------

TEST(ZFImage, ResizedRepeatsColumnsAndRows)
{
    // Every byte holds its own offset in the block, 0 to 31, so a pixel taken from a wrong column
    // or row cannot match by chance.
    ImagePtr image(filled(2, 4, 2, [](int x, int y, int k) { return 16 * y + 4 * x + k; }));
    ImagePtr wide(image->resized(8, 4));
    ASSERT_TRUE(wide);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(pixel(*wide, x, y), pixel(*image, x / 2, y / 2)) << x << ", " << y;
    ImagePtr narrow(image->resized(3, 1));
    ASSERT_TRUE(narrow);
    // Whole-number division: 4 / 3 gives 1 and 8 / 3 gives 2, so the last source column is
    // dropped.
    int const columns[] = {0, 1, 2}; // j * 4 / 3
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(pixel(*narrow, j, 0), pixel(*image, columns[j], 0));
    ImagePtr same(image->resized(4, 2));
    ASSERT_TRUE(same);
    // An unchanged size still yields a separate image, so the caller can delete the result in
    // every case.
    EXPECT_NE(same.get(), image.get());
    EXPECT_EQ(0, memcmp(same->pixels, image->pixels, 32));
    EXPECT_EQ(image->resized(0, 2), nullptr);
}

TEST(ZFImage, ResizedTakesSourceRowsWithoutOverflow)
{
    // Row i of the result is source row i * 65536 / 40000, a product past
    // 32 bits for most rows. Each source row holds its own number.
    ImagePtr image(filled(5, 1, 65536, [](int, int y, int k) { return k == 0 ? y & 0xFF : y >> 8; }));
    ImagePtr out(image->resized(1, 40000));
    ASSERT_TRUE(out);
    for (int i = 0; i < 40000; ++i) {
        // From row 32768 on the product reaches 2^31 and no longer fits a signed int. For the last
        // row, 39999 * 65536 = 2621374464, and dividing by 40000 gives source row 65534.
        int row = int(int64_t(i) * 65536 / 40000);
        uint8_t* p = at(*out, 0, i);
        ASSERT_EQ(p[0] | (p[1] << 8), row) << i;
    }
}

TEST(ZFImage, ResizedPaletteImageKeepsItsPalette)
{
    ImagePtr image(filled(6, 2, 1, [](int x, int, int) { return x; }));
    uint8_t const entries[] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(image->setPalette(entries, 2, 1));
    ImagePtr out(image->resized(4, 1));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->paletteCount, 2);
    EXPECT_EQ(out->paletteFormat, 1);
    EXPECT_EQ(Bytes(out->palette, out->palette + 8), (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));
    // The indices are repeated, not blended: a value between two indices would name an unrelated
    // colour.
    EXPECT_EQ(Bytes(out->pixels, out->pixels + 4), (Bytes{0, 0, 1, 1}));
}

TEST(ZFImage, ScaledAveragesAreas)
{
    // 2 x 2 blocks of one value each.
    ImagePtr image(filled(4, 4, 4, [](int x, int y, int) { return 40 * (y / 2) + 10 * (x / 2); }));
    ImagePtr out(image->scaled(2, 2));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->format, 4);
    EXPECT_EQ(at(*out, 0, 0)[0], 0);
    EXPECT_EQ(at(*out, 1, 0)[0], 10);
    EXPECT_EQ(at(*out, 0, 1)[0], 40);
    EXPECT_EQ(at(*out, 1, 1)[0], 50);
    ImagePtr same(image->scaled(4, 4));
    ASSERT_TRUE(same);
    EXPECT_EQ(0, memcmp(same->pixels, image->pixels, 16));
    ImagePtr palette(ZFImage::create(6, 4, 4, 1));
    // Averaging palette indices would be meaningless, so the image is refused; expandPalette()
    // gives one that can be scaled.
    EXPECT_EQ(palette->scaled(2, 2), nullptr);
}

TEST(ZFImage, Halvings)
{
    // A pointer to member lets the table name the method to call, so one loop covers all three.
    typedef ZFImage* (ZFImage::*Halving)() const;
    struct Case {
        // A side can be halved only if it is even, and a method checks just the side it halves: 3
        // x 4 is refused by halved() but gives 3 x 2 from halvedHeight(). Palette images are
        // refused whatever their size.
        int format, width, height;
        Halving halving;
        int outWidth, outHeight; // 0: refused
    } const cases[] = {
        {4, 4, 4, &ZFImage::halved, 2, 2},
        {4, 3, 4, &ZFImage::halved, 0, 0},       // odd width
        {4, 4, 3, &ZFImage::halved, 0, 0},       // odd height
        {4, 3, 4, &ZFImage::halvedHeight, 3, 2},
        {4, 4, 3, &ZFImage::halvedWidth, 2, 3},
        {4, 1, 4, &ZFImage::halvedHeight, 1, 2},
        {4, 1, 4, &ZFImage::halvedWidth, 0, 0},  // width below 2
        {2, 2, 2, &ZFImage::halved, 1, 1},
        {6, 4, 4, &ZFImage::halved, 0, 0},       // palette
        {6, 4, 4, &ZFImage::halvedWidth, 0, 0},
    };
    for (Case const& c : cases) {
        ImagePtr image(filled(c.format, c.width, c.height, [](int x, int y, int k) { return 20 * y + 4 * x + k; }));
        ImagePtr out((image.get()->*c.halving)());
        if (c.outWidth == 0) {
            EXPECT_FALSE(out) << c.format << " " << c.width << " x " << c.height;
            continue;
        }
        ASSERT_TRUE(out) << c.format << " " << c.width << " x " << c.height;
        EXPECT_EQ(out->width, c.outWidth);
        EXPECT_EQ(out->height, c.outHeight);
        EXPECT_EQ(out->format, c.format);
    }
    // Values: the 2 x 2 average of 0, 4, 20, 24.
    ImagePtr grey(filled(4, 2, 2, [](int x, int y, int) { return 20 * y + 4 * x; }));
    ImagePtr half(grey->halved());
    ASSERT_TRUE(half);
    // The sum 0 + 4 + 20 + 24 is 48, and a quarter of it is 12.
    EXPECT_EQ(half->pixels[0], 12);
}

// ---------------------------------------------------------------------------
// Format changes
// ---------------------------------------------------------------------------

TEST(ZFImage, ExpandPaletteByPaletteFormat)
{
    uint8_t const entries[] = {10, 20, 30, 40, 50, 60, 70, 80};
    // The palette format becomes the pixel format and selects bytes from the 4-byte entry: the
    // first three, all four, the first alone, or for format 5 the first and the last. Index 1
    // names the entry 50, 60, 70, 80, so format 5 yields 50, 80.
    struct Case {
        int paletteFormat;
        Bytes pixels; // indices 1, 0
    } const cases[] = {
        {1, {50, 60, 70, 10, 20, 30}},
        {2, {50, 60, 70, 80, 10, 20, 30, 40}},
        {3, {50, 10}},
        {4, {50, 10}},
        {5, {50, 80, 10, 40}},
    };
    for (Case const& c : cases) {
        ImagePtr image(filled(6, 2, 1, [](int x, int, int) { return 1 - x; }));
        ASSERT_TRUE(image->setPalette(entries, 2, 2));
        // Set after setPalette(), which would otherwise leave format 2. Loading as type 2 copies
        // all four bytes unchanged, so each case reads the same entries.
        image->paletteFormat = c.paletteFormat;
        ImagePtr out(image->expandPalette());
        ASSERT_TRUE(out) << c.paletteFormat;
        EXPECT_EQ(out->format, c.paletteFormat);
        EXPECT_EQ(Bytes(out->pixels, out->pixels + c.pixels.size()), c.pixels) << c.paletteFormat;
    }
}

TEST(ZFImage, ExpandPaletteLeavesOtherImagesAndRefusesBadOnes)
{
    ImagePtr colour(ZFImage::create(1, 2, 2, 0));
    // The same object comes back, not a copy. A caller must compare the pointers before deleting
    // both; here the result is left unowned for that reason.
    EXPECT_EQ(colour->expandPalette(), colour.get());
    ImagePtr image(ZFImage::create(6, 2, 2, 2));
    // Palette formats run from 1 to 5; 6 would mean a palette whose entries are indices again.
    int const refused[] = {6, 0, 7};
    for (int pf : refused) {
        image->paletteFormat = pf;
        EXPECT_EQ(image->expandPalette(), nullptr) << pf;
    }
    image->paletteFormat = 1;
    image->paletteCount = 0; // invalid
    EXPECT_EQ(image->expandPalette(), nullptr);
}

TEST(ZFImage, OptimizePalette)
{
    // For formats 1 and 2 the entries decide: grey means the three colour bytes are equal, opaque
    // means every alpha is 255. Grey gives 4 or, with alpha, 5; colour gives 1 or 2. The alpha
    // byte counts even when the starting format is 1, as the entry with 128 turns it into 5.
    // Formats 0, 3 and 6 are left alone.
    struct Case {
        int paletteFormat;
        Bytes entries;
        int result;
    } const cases[] = {
        {1, {7, 7, 7, 255, 9, 9, 9, 255}, 4},
        {1, {7, 7, 7, 255, 9, 9, 9, 128}, 5},
        {2, {7, 8, 7, 255, 9, 9, 9, 255}, 1},
        {1, {7, 8, 7, 255, 9, 9, 9, 254}, 2},
        {2, {}, 4}, // empty: grey and opaque
        {4, {7, 8, 9, 254}, 5}, // grey formats test alpha only
        {4, {7, 8, 9, 255}, 4},
        {5, {7, 8, 9, 255}, 4},
        {5, {7, 7, 7, 0}, 5},
        {3, {7, 7, 7, 255}, 3},
        {6, {7, 7, 7, 255}, 6},
        {0, {7, 7, 7, 255}, 0},
    };
    for (Case const& c : cases) {
        ImagePtr image(ZFImage::create(6, 1, 1, 1));
        int n = int(c.entries.size() / 4);
        // The empty case skips setPalette() and sets the count by hand below, because create()
        // never leaves a palette image with fewer than one entry.
        if (n > 0) {
            ASSERT_TRUE(image->setPalette(c.entries.data(), n, 2));
        }
        image->paletteCount = n;
        image->paletteFormat = c.paletteFormat;
        EXPECT_EQ(image->optimizePalette(), image.get());
        EXPECT_EQ(image->paletteFormat, c.result) << c.paletteFormat << " with " << n;
    }
}

TEST(ZFImage, OptimizeFormat)
{
    // One pixel is enough to hold a property for the whole image: in the fourth case a single
    // alpha of 254 keeps format 2, and in the eighth one blue byte of 11 beside two 10s keeps
    // format 1. Otherwise the bytes no longer needed are dropped, so 10, 10, 10, 200 shrinks to
    // 10, 200.
    struct Case {
        int format;
        Bytes first, second; // the pixels of a 2 x 1 image
        int result;
        Bytes stored;        // the pixel bytes after
    } const cases[] = {
        {2, {10, 10, 10, 200}, {10, 10, 10, 200}, 5, {10, 200, 10, 200}},
        {2, {10, 10, 10, 255}, {20, 20, 20, 255}, 4, {10, 20}},
        {2, {10, 11, 12, 255}, {20, 20, 20, 255}, 1, {10, 11, 12, 20, 20, 20}},
        {2, {10, 11, 12, 255}, {20, 20, 20, 254}, 2, {10, 11, 12, 255, 20, 20, 20, 254}},
        {5, {10, 255}, {20, 255}, 4, {10, 20}},
        {5, {10, 255}, {20, 0}, 5, {10, 255, 20, 0}},
        {1, {10, 10, 10}, {20, 20, 20}, 4, {10, 20}},
        {1, {10, 10, 11}, {20, 20, 20}, 1, {10, 10, 11, 20, 20, 20}},
    };
    for (Case const& c : cases) {
        ImagePtr image(filled(c.format, 2, 1, [&](int x, int, int k) { return (x == 0 ? c.first : c.second)[k]; }));
        EXPECT_EQ(image->optimizeFormat(), image.get());
        EXPECT_EQ(image->format, c.result) << c.format;
        EXPECT_EQ(Bytes(image->pixels, image->pixels + c.stored.size()), c.stored) << c.format;
    }
    // Formats 3, 4 and 6 stay.
    int const kept[] = {3, 4, 6};
    for (int format : kept) {
        ImagePtr image(filled(format, 2, 1, [](int, int, int) { return 255; }));
        image->optimizeFormat();
        EXPECT_EQ(image->format, format);
    }
}

TEST(ZFImage, OptimizeFormatMovesRowsToTheNewStride)
{
    // 5 x 3 colour with alpha, opaque and coloured: stride 20 becomes 16.
    ImagePtr image(filled(2, 5, 3, [](int x, int y, int k) { return k == 3 ? 255 : 30 * y + 5 * x + k; }));
    // Row 1 starts at byte 20 before and at byte 16 after, so rows must move as well as pixels
    // shrink. Moving them from the top down keeps each write behind the data still to be read.
    image->optimizeFormat();
    ASSERT_EQ(image->format, 1);
    ASSERT_EQ(image->stride, 16);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(pixel(*image, x, y), (Bytes{uint8_t(30 * y + 5 * x), uint8_t(30 * y + 5 * x + 1),
                                                  uint8_t(30 * y + 5 * x + 2)}))
                << x << ", " << y;
}

TEST(ZFImage, OptimizeFormatOfAnImageWithoutRows)
{
    int const formats[] = {1, 2, 5};
    for (int format : formats) {
        // No pixel exists to show colour or transparency, so the image counts as grey and opaque
        // and ends at format 4. The stride is still worked out anew, with 5 bytes rounded up to 8,
        // and the null pixel pointer must not be read.
        ZFImage image;
        image.format = format;
        image.width = 5;
        image.height = 0;
        image.optimizeFormat();
        EXPECT_EQ(image.format, 4) << format;
        EXPECT_EQ(image.stride, 8) << format;
    }
}

TEST(ZFImage, SwapRedBlue)
{
    // Only formats 1 and 2 hold separate red and blue bytes. In format 5 the second byte is alpha,
    // so swapping there would damage the picture.
    struct Case {
        int format;
        Bytes before, after;
    } const cases[] = {
        {1, {1, 2, 3}, {3, 2, 1}},
        {2, {1, 2, 3, 4}, {3, 2, 1, 4}},
        {5, {1, 2}, {1, 2}},
        {4, {1}, {1}},
    };
    for (Case const& c : cases) {
        ImagePtr image(filled(c.format, 3, 2, [&](int, int, int k) { return c.before[k]; }));
        EXPECT_EQ(image->swapRedBlue(), image.get());
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(pixel(*image, x, y), c.after) << c.format;
    }
    // Palette entries in use, for colour palette formats only.
    uint8_t const entries[] = {1, 2, 3, 4, 5, 6, 7, 8};
    int const paletteFormats[] = {1, 2, 5};
    for (int pf : paletteFormats) {
        ImagePtr image(ZFImage::create(6, 1, 1, 2));
        ASSERT_TRUE(image->setPalette(entries, 2, 2));
        // This third entry lies past the count of 2 but inside the block, which always has room
        // for 256. The swap must stop at the count: 9, 0, 11 has to stay as it is, not become 11,
        // 0, 9.
        image->palette[8] = 9;
        image->palette[10] = 11;
        image->paletteFormat = pf;
        image->swapRedBlue();
        Bytes expected = pf == 5 ? Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 11} : Bytes{3, 2, 1, 4, 7, 6, 5, 8, 9, 0, 11};
        EXPECT_EQ(Bytes(image->palette, image->palette + 11), expected) << pf;
    }
}

TEST(ZFImage, FlipVertical)
{
    // An odd height has a middle row that stays in place, an even one swaps every row, and a
    // single row must come out unchanged.
    struct Case {
        int format, width, height;
    } const cases[] = {{4, 3, 3}, {4, 3, 4}, {2, 300, 5}, {1, 2, 1}}; // 300 x 4 bytes: rows wider than any scratch
    for (Case const& c : cases) {
        ImagePtr image(filled(c.format, c.width, c.height, [](int x, int y, int k) { return 50 * y + x + k; }));
        // The flip overwrites its own rows, so the expected order has to be taken from a copy made
        // beforehand.
        ImagePtr original(image->clone());
        EXPECT_EQ(image->flipVertical(), image.get());
        // Whole strides are compared, so the padding has to travel with its row.
        for (int y = 0; y < c.height; ++y)
            EXPECT_EQ(0, memcmp(at(*image, 0, y), at(*original, 0, c.height - 1 - y), size_t(image->stride)))
                << c.width << " row " << y;
    }
}

} // namespace
