#include "media/picture.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/zbx.h"
#include "media/picture_fixtures.h"
#include "support/alloc_failure.h"
#include "support/refuse_one_alloc.h"

namespace {

// A block from the allocate hook, released with the free hook.
struct HookBlock {
    unsigned char* bytes;
    ~HookBlock()
    {
        if (bytes)
            zbx_free_hook(bytes);
    }
};

// The pixels of a buffer of four-byte pixels (blue, green, red, unused) as
// red, green, blue.
ByteVec rgbOfBGRX(ByteVec const& buffer)
{
    ByteVec rgb;
    for (size_t k = 0; k + 3 < buffer.size(); k += 4)
        rgb.insert(rgb.end(), {buffer[k + 2], buffer[k + 1], buffer[k]});
    return rgb;
}

// A 24-bit uncompressed BMP read by its file layout: the pixels red, green,
// blue, top row first (the file holds them bottom row first, blue first,
// each row padded to four bytes); empty when the layout is not that.
ByteVec bmpRgb(ByteVec const& bmp, int* width, int* height)
{
    auto le = [&](size_t at, int bytes) {
        uint32_t v = 0;
        for (int k = bytes - 1; k >= 0; --k)
            v = v << 8 | bmp[at + size_t(k)];
        return v;
    };
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M' || le(28, 2) != 24 || le(30, 4) != 0)
        return {};
    *width = int(le(18, 4));
    *height = int(le(22, 4));
    size_t const offset = le(10, 4);
    size_t const rowBytes = (size_t(*width) * 3 + 3) / 4 * 4;
    if (*width <= 0 || *height <= 0 || offset + rowBytes * size_t(*height) > bmp.size())
        return {};
    ByteVec rgb;
    for (int y = *height - 1; y >= 0; --y) {
        unsigned char const* row = bmp.data() + offset + rowBytes * size_t(y);
        for (int x = 0; x < *width; ++x)
            rgb.insert(rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
    }
    return rgb;
}

} // namespace

TEST(PictureBuffer, ToBGRXOrdersBytesAndRows)
{
    PicturePtr one(filled(kZBPictureRGB, 1, 1, {10, 20, 30}));
    HookBlock single{one->toBGRX()};
    ASSERT_TRUE(single.bytes);
    EXPECT_EQ(bytesOf(single.bytes, 4), (ByteVec{30, 20, 10, 255}));

    // Buffer row i is stored row i, without padding: 12 bytes a row, where
    // the picture has 9 bytes of pixels in a stride of 12.
    PicturePtr p(patterned(kZBPictureRGB, 3, 2));
    HookBlock buffer{p->toBGRX()};
    ASSERT_TRUE(buffer.bytes);
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 3; ++j) {
            ByteVec rgb = pixelAt(*p, i, j);
            EXPECT_EQ(bytesOf(buffer.bytes + (i * 3 + j) * 4, 4), (ByteVec{rgb[2], rgb[1], rgb[0], 255})) << i << j;
        }
    }
}

TEST(PictureBuffer, ToBGRXRefusals)
{
    // Without pixels, or with pixels of another size, there is nothing to
    // read three bytes at a time.
    PicturePtr empty(ZBPicture::createEmpty(kZBPictureRGB));
    EXPECT_EQ(empty->toBGRX(), nullptr);
    PicturePtr gray(patterned(kZBPictureGray, 3, 2));
    EXPECT_EQ(gray->toBGRX(), nullptr);
    PicturePtr rgba(patterned(kZBPictureRGBA, 3, 2));
    EXPECT_EQ(rgba->toBGRX(), nullptr);
    PicturePtr p(patterned(kZBPictureRGB, 3, 2));
    ZBAllocFailure failure(0);
    EXPECT_EQ(p->toBGRX(), nullptr);
}

TEST(PictureBuffer, BGRXRoundTrips)
{
    PicturePtr p(patterned(kZBPictureRGB, 5, 3));
    HookBlock buffer{p->toBGRX()};
    ASSERT_TRUE(buffer.bytes);
    // The fourth bytes are ignored on the way back.
    for (int k = 0; k < 5 * 3; ++k)
        buffer.bytes[4 * k + 3] = static_cast<unsigned char>(k);

    PicturePtr same(ZBPicture::createFromBGRX(5, 3, buffer.bytes, false));
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->isEqual(p.get()));

    PicturePtr reversed(ZBPicture::createFromBGRX(5, 3, buffer.bytes, true));
    ASSERT_TRUE(reversed);
    ASSERT_TRUE(reversed->flipVertical());
    EXPECT_TRUE(reversed->isEqual(p.get()));

    PicturePtr target(filled(kZBPictureRGB, 5, 3, {0, 0, 0}));
    target->setFromBGRX(buffer.bytes, true);
    EXPECT_EQ(pixelAt(*target, 0, 0), pixelAt(*p, 2, 0));

    EXPECT_EQ(ZBPicture::createFromBGRX(0, 3, buffer.bytes, false), nullptr);
    EXPECT_EQ(ZBPicture::createFromBGRX(5, 3, nullptr, false), nullptr);
    // A null buffer or a picture of another pixel size is left alone.
    ByteVec before = blockOf(*target);
    target->setFromBGRX(nullptr, false);
    EXPECT_EQ(blockOf(*target), before);
    PicturePtr gray(patterned(kZBPictureGray, 5, 3));
    before = blockOf(*gray);
    gray->setFromBGRX(buffer.bytes, false);
    EXPECT_EQ(blockOf(*gray), before);
}

TEST(PictureBuffer, PackRGB565)
{
    struct Case {
        ByteVec pixel;
        uint16_t packed;
    } cases[] = {
        {{255, 255, 255, 0}, 0xFFFF}, {{8, 4, 8, 99}, 0x0821}, {{0, 0, 0, 255}, 0x0000},
        {{7, 3, 7, 0}, 0x0000},       {{255, 0, 0, 0}, 0xF800}, {{0, 255, 0, 0}, 0x07E0},
        {{0, 0, 255, 0}, 0x001F},
    };
    for (Case const& c : cases) {
        uint16_t out[2] = {0xAAAA, 0xAAAA};
        EXPECT_EQ(zbPackRGB565(out, c.pixel.data(), 1, 1), out + 1);
        EXPECT_EQ(out[0], c.packed) << int(c.pixel[0]) << "," << int(c.pixel[1]) << "," << int(c.pixel[2]);
        EXPECT_EQ(out[1], 0xAAAA);
    }

    // Rows follow each other without gaps: 3 x 2 pixels give 6 values.
    ByteVec pixels;
    for (int k = 0; k < 6; ++k)
        pixels.insert(pixels.end(), {static_cast<unsigned char>(k << 3), 0, 0, 0});
    uint16_t out[7] = {};
    EXPECT_EQ(zbPackRGB565(out, pixels.data(), 3, 2), out + 6);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(out[k], k << 11);

    for (int w : {0, -1}) {
        uint16_t untouched = 0x1234;
        EXPECT_EQ(zbPackRGB565(&untouched, pixels.data(), w, 2), &untouched);
        EXPECT_EQ(untouched, 0x1234);
    }
}

// The buffer encoders give what the RGB picture made of the buffer gives
// through its own writers, whatever the fourth bytes hold: the same JPEG
// and BMP bytes, and a PNG of the same pixels (its rows filtered the
// chart's way); a JPEG of the buffer also reads back through libjpeg at the
// buffer's size.
TEST(PictureBuffer, EncodersReadTheBufferAsItsPicture)
{
    int const width = 37, height = 23; // odd sizes: BMP rows get padding
    ByteVec buffer(size_t(width) * height * 4);
    for (size_t k = 0; k < buffer.size(); ++k)
        buffer[k] = static_cast<unsigned char>((k * 29 + k / 148 * 7) & 0xFF);
    PicturePtr picture(ZBPicture::createFromBGRX(width, height, buffer.data(), true));
    ASSERT_TRUE(picture);

    struct Case {
        char const* name;
        std::function<bool(unsigned char const*, int, int, unsigned char**, int*)> encode;
        std::function<bool(unsigned char**, int*)> pictureRoad;
    } const cases[] = {
        {"PNG level 3", [](unsigned char const* p, int w, int h, unsigned char** d,
                           int* s) { return zbEncodePNGFromBGRX(w, h, p, 3, d, s); },
         [&](unsigned char** d, int* s) { return picture->savePNGToMemory(d, s, 3); }},
        {"PNG level 0", [](unsigned char const* p, int w, int h, unsigned char** d,
                           int* s) { return zbEncodePNGFromBGRX(w, h, p, 0, d, s); },
         [&](unsigned char** d, int* s) { return picture->savePNGToMemory(d, s, 0); }},
        {"JPEG", [](unsigned char const* p, int w, int h, unsigned char** d,
                    int* s) { return zbEncodeJPEGFromBGRX(w, h, p, 85, d, s); },
         [&](unsigned char** d, int* s) {
             return picture->saveJPEGToMemory(d, s, 85, false, false, nullptr, nullptr);
         }},
        {"BMP", [](unsigned char const* p, int w, int h, unsigned char** d,
                   int* s) { return zbEncodeBMPFromBGRX(w, h, p, d, s); },
         [&](unsigned char** d, int* s) { return picture->saveBMPToMemory(d, s); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        HookBlock expected{nullptr};
        int expectedSize = 0;
        ASSERT_TRUE(c.pictureRoad(&expected.bytes, &expectedSize));
        HookBlock made{nullptr};
        int size = 0;
        ASSERT_TRUE(c.encode(buffer.data(), width, height, &made.bytes, &size));
        if (std::string(c.name).rfind("PNG", 0) == 0) {
            PicturePtr expectedPicture(ZBPicture::readPNGFromMemory(expected.bytes, expectedSize, nullptr, nullptr));
            PicturePtr madePicture(ZBPicture::readPNGFromMemory(made.bytes, size, nullptr, nullptr));
            ASSERT_TRUE(expectedPicture && madePicture);
            EXPECT_TRUE(madePicture->isEqual(expectedPicture.get()));
        } else {
            EXPECT_EQ(bytesOf(made.bytes, size), bytesOf(expected.bytes, expectedSize));
        }

        // Refusals: both outputs null and 0.
        unsigned char* data = reinterpret_cast<unsigned char*>(1);
        size = 5;
        EXPECT_FALSE(c.encode(nullptr, width, height, &data, &size));
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0);
        size = 5;
        EXPECT_FALSE(c.encode(buffer.data(), 0, height, &data, &size));
        EXPECT_EQ(size, 0);
        EXPECT_FALSE(c.encode(buffer.data(), width, height, nullptr, &size));
        {
            ZBAllocFailure failure(0);
            data = reinterpret_cast<unsigned char*>(1);
            EXPECT_FALSE(c.encode(buffer.data(), width, height, &data, &size));
            EXPECT_EQ(data, nullptr);
            EXPECT_EQ(size, 0);
        }
    }

    HookBlock jpeg{nullptr};
    int jpegSize = 0;
    ASSERT_TRUE(zbEncodeJPEGFromBGRX(width, height, buffer.data(), 85, &jpeg.bytes, &jpegSize));
    JpegImage image;
    ASSERT_TRUE(libjpegRead(bytesOf(jpeg.bytes, jpegSize), &image));
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    EXPECT_EQ(image.components, 3);
}

// An encoding that finds no memory is known as such: whichever block is
// refused, the refusal is counted once, as the hooks count theirs (a
// chart's export names memory as its cause by that count), and the
// encoder either fails with no output or, for a block it can do without,
// gives the whole encoding all the same. The PNG writer's library takes
// its records and its compressor's state from the hooks too, so their
// refusals are among them.
TEST(PictureBuffer, AnEncodingWithoutMemoryFailsAndIsCounted)
{
    int const width = 64, height = 48;
    ByteVec buffer(size_t(width) * height * 4);
    for (size_t k = 0; k < buffer.size(); ++k)
        buffer[k] = static_cast<unsigned char>((k * 13 + k / 256) & 0xFF);
    ByteVec const rgb = rgbOfBGRX(buffer);
    enum Format { Png, Jpeg, Bmp };
    struct Case {
        char const* name;
        Format format;
        bool (*encode)(unsigned char const* pixels, int w, int h, unsigned char** data, int* size);
        long leastBlocks; // the encoder's own blocks and, for PNG, the library's
    } const cases[] = {
        {"PNG", Png,
         [](unsigned char const* p, int w, int h, unsigned char** d, int* s) {
             return zbEncodePNGFromBGRX(w, h, p, 6, d, s);
         },
         6},
        {"JPEG", Jpeg,
         [](unsigned char const* p, int w, int h, unsigned char** d, int* s) {
             return zbEncodeJPEGFromBGRX(w, h, p, 85, d, s);
         },
         2},
        {"BMP", Bmp,
         [](unsigned char const* p, int w, int h, unsigned char** d, int* s) {
             return zbEncodeBMPFromBGRX(w, h, p, d, s);
         },
         1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        HookBlock whole{nullptr};
        int wholeSize = 0;
        ASSERT_TRUE(c.encode(buffer.data(), width, height, &whole.bytes, &wholeSize));
        ByteVec const expected = bytesOf(whole.bytes, wholeSize);
        // The encoding that every one made under refusals must equal reads
        // back as the buffer's picture: libpng's and libjpeg's own readers
        // (the JPEG within its loss), the BMP by its file layout.
        ByteVec pixels;
        int readWidth = 0, readHeight = 0;
        if (c.format == Png) {
            ASSERT_TRUE(libpngRead(expected, PNG_FORMAT_RGB, &pixels, &readWidth, &readHeight));
        } else if (c.format == Jpeg) {
            JpegImage image;
            ASSERT_TRUE(libjpegRead(expected, &image));
            ASSERT_EQ(image.components, 3);
            pixels = image.pixels;
            readWidth = image.width;
            readHeight = image.height;
        } else {
            pixels = bmpRgb(expected, &readWidth, &readHeight);
        }
        EXPECT_EQ(readWidth, width);
        EXPECT_EQ(readHeight, height);
        ASSERT_EQ(pixels.size(), rgb.size());
        if (c.format == Jpeg) {
            long total = 0;
            for (size_t k = 0; k < rgb.size(); ++k)
                total += std::abs(int(pixels[k]) - int(rgb[k]));
            // This noisy buffer loses about 15 a byte on average at
            // quality 85.
            EXPECT_LE(double(total) / double(rgb.size()), 18.0);
        } else {
            EXPECT_EQ(pixels, rgb);
        }
        ZBRefuseOneAlloc refusing;
        long blocks = 0;
        int failed = 0;
        zbRefuseEachAllocation(1000, [&](long refused) {
            uint64_t before = zbx_alloc_failures();
            HookBlock made{reinterpret_cast<unsigned char*>(1)};
            int size = 5;
            ZBRefuseOneAlloc::restart(refused);
            bool ok = c.encode(buffer.data(), width, height, &made.bytes, &size);
            long calls = ZBRefuseOneAlloc::calls();
            ZBRefuseOneAlloc::restart(0);
            blocks = calls;
            bool refusedOne = refused <= calls;
            EXPECT_EQ(zbx_alloc_failures(), before + (refusedOne ? 1 : 0)) << "block " << refused;
            if (ok) {
                EXPECT_EQ(bytesOf(made.bytes, size), expected) << "block " << refused;
            } else {
                ++failed;
                EXPECT_TRUE(refusedOne);
                EXPECT_EQ(made.bytes, nullptr) << "block " << refused;
                EXPECT_EQ(size, 0) << "block " << refused;
            }
            return calls;
        });
        EXPECT_GE(blocks, c.leastBlocks);
        EXPECT_GT(failed, 0);
    }
}
