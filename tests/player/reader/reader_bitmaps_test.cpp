// The SWF reader's lossless bitmaps (DefineBitsLossless,
// DefineBitsLossless2).
#include "player/reader/reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/model/bitmap.h"
#include "player/model/image.h"
#include "reader_fixture.h"

namespace {

using namespace zfread;

// A DefineBitsLossless(2) body: id 3, the format, size, table size byte for
// format 3, then the zlib data of the pixel bytes.
SwfWriter lossless(int format, int width, int height, Bytes const& plain, int tableSize = -1)
{
    SwfWriter w;
    w.u16(3).u8(format).u16(uint32_t(width)).u16(uint32_t(height));
    if (tableSize >= 0)
        w.u8(tableSize);
    return w.raw(zlibOf(plain));
}

ZFBitmap* bitmapOf(Loaded const& l)
{
    return l.as<ZFBitmap>(3, ZFChar::kBitmap);
}

// The image's bytes of row y, width pixels of n bytes.
Bytes rowOf(ZFImage const* image, int y, int bytes)
{
    uint8_t const* p = image->pixels + size_t(y) * size_t(image->stride);
    return Bytes(p, p + size_t(image->width) * size_t(bytes));
}

TEST(ZFReaderLossless, FifteenBitPixels)
{
    // A pad bit, then red, green and blue in 5 bits, each times 8. The
    // bitmap keeps blue, green, red.
    SwfFileBuilder file;
    file.tag(20, lossless(4, 4, 1, {0xFF, 0xFF, 0x7C, 0x00, 0x03, 0xE0, 0x00, 0x1F}));
    Loaded l(wellFormed(file));
    ZFBitmap* b = bitmapOf(l);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->image, nullptr);
    EXPECT_EQ(b->image->format, ZFImage::kColor);
    EXPECT_EQ(b->hasAlpha, 0);
    EXPECT_EQ(rowOf(b->image, 0, 3), Bytes({0xF8, 0xF8, 0xF8, 0, 0, 0xF8, 0, 0xF8, 0, 0xF8, 0, 0}));
}

TEST(ZFReaderLossless, ThirtyTwoBitPixelsAndStrides)
{
    // 5 pixels of 4 bytes: a row of 20 bytes; the image must take exactly
    // the rows' bytes.
    Bytes plain;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 5; ++x) {
            Bytes px = {0x80, 0x10, 0x20, uint8_t(0x30 + x + 5 * y)};
            plain.insert(plain.end(), px.begin(), px.end());
        }
    }
    {
        SwfFileBuilder file;
        file.tag(36, lossless(5, 5, 2, plain));
        Loaded l(wellFormed(file));
        ZFBitmap* b = bitmapOf(l);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->image->format, ZFImage::kColorAlpha);
        EXPECT_EQ(b->hasAlpha, 1);
        Bytes row = rowOf(b->image, 1, 4);
        EXPECT_EQ(Bytes(row.begin(), row.begin() + 4), Bytes({0x35, 0x20, 0x10, 0x80}));
    }
    {
        // Without alpha the first byte is padding.
        SwfFileBuilder file;
        file.tag(20, lossless(5, 5, 2, plain));
        Loaded l(wellFormed(file));
        ZFBitmap* b = bitmapOf(l);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->image->format, ZFImage::kColor);
        Bytes row = rowOf(b->image, 0, 3);
        EXPECT_EQ(Bytes(row.begin(), row.begin() + 3), Bytes({0x30, 0x20, 0x10}));
    }
}

TEST(ZFReaderLossless, PaletteImages)
{
    // Three pixels a row: index rows of 4 bytes after the table.
    Bytes plain = {255, 0, 0, 255, 0, 0, 255, 128, // red opaque, blue at 128
                   0, 1, 1, 0xEE, 1, 0, 0, 0xEE};
    SwfFileBuilder file;
    file.tag(36, lossless(3, 3, 2, plain, 1));
    Loaded l(wellFormed(file));
    ZFBitmap* b = bitmapOf(l);
    ASSERT_NE(b, nullptr);
    ZFImage const* image = b->image;
    EXPECT_EQ(image->format, ZFImage::kPalette);
    EXPECT_EQ(image->paletteCount, 2);
    EXPECT_EQ(image->paletteFormat, ZFImage::kColorAlpha);
    EXPECT_EQ(b->hasAlpha, 1);
    EXPECT_EQ(rowOf(image, 0, 1), Bytes({0, 1, 1}));
    EXPECT_EQ(rowOf(image, 1, 1), Bytes({1, 0, 0}));
    // Entries in the player's order.
    EXPECT_EQ(Bytes(image->palette, image->palette + 8), Bytes({0, 0, 255, 255, 255, 0, 0, 128}));

    // Without alpha: 3-byte entries.
    SwfFileBuilder plainFile;
    plainFile.tag(20, lossless(3, 3, 1, {10, 20, 30, 0, 0, 0, 0xEE}, 0));
    Loaded p(wellFormed(plainFile));
    ASSERT_NE(bitmapOf(p), nullptr);
    EXPECT_EQ(bitmapOf(p)->hasAlpha, 0);
}

TEST(ZFReaderLossless, FailingBitmaps)
{
    Bytes pixels(8, 0x11); // two 4-byte pixels
    Bytes cutZlib = zlibOf(pixels);
    cutZlib.pop_back();
    struct Case {
        std::string what;
        SwfWriter body;
    } const cases[] = {
        {"width 0", lossless(5, 0, 2, pixels)},
        {"height 0", lossless(5, 2, 0, pixels)},
        {"format 6", lossless(6, 2, 1, pixels)},
        {"a byte short", lossless(5, 2, 1, Bytes(7, 0x11))},
        {"a byte long", lossless(5, 2, 1, Bytes(9, 0x11))},
        {"not zlib", SwfWriter().u16(3).u8(5).u16(2).u16(1).raw(pixels)},
        {"cut zlib", SwfWriter().u16(3).u8(5).u16(2).u16(1).raw(cutZlib)},
        {"no data", SwfWriter().u16(3).u8(5).u16(2).u16(1)},
        {"cut header", SwfWriter().u16(3).u8(5).u16(2)},
    };
    for (Case const& c : cases) {
        SwfFileBuilder file;
        file.tag(20, c.body);
        addMarker(file);
        Loaded l(anyMovie(file));
        EXPECT_EQ(l.character(3), nullptr) << c.what;
        EXPECT_EQ(l.shape(99), nullptr) << c.what;
    }
}

TEST(ZFReaderLossless, BlocksBeyondWhatTheDataInflatesToAreNotMade)
{
    // 65535 x 65535 over 10 zlib bytes: no block above 64 KB is asked for.
    SwfWriter w;
    w.u16(3).u8(5).u16(65535).u16(65535).raw(Bytes{0x78, 0x9C, 0xED, 0xC1, 0x01, 0x0D, 0x00, 0x00, 0x00, 0xC2});
    SwfFileBuilder file;
    file.tag(36, w);
    Bytes bytes = anyMovie(file);
    BlockLimit limit(65536);
    Loaded l(bytes);
    EXPECT_EQ(l.character(3), nullptr);
    EXPECT_LE(BlockLimit::largest(), size_t(65536));
}

} // namespace
