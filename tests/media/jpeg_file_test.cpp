/*
 * Checks the encoding of pictures as JPEG, their decoding from memory and files, and a packed
 * block that keeps colour and alpha as separate JPEG streams. Small helpers run each call, copy
 * the produced bytes into a vector and release the encoder's block through the free hook.
 * libjpegRead and libjpegWrite serve as a second codec path, so a mistake shared by the picture's
 * writer and reader still shows. Pictures keep their bottom row first while a JPEG starts at the
 * top, which matters wherever rows meet scanlines. As JPEG loses detail, decoded pixels are
 * compared with their originals within a tolerance.
 */
#include "media/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/zbx.h"
#include "io/stream.h"
#include "media/picture_fixtures.h"
#include "support/alloc_failure.h"
#include "support/hook_guard.h"
#include "support/string_probe.h"
#include "support/temp_dir.h"

namespace {

// JPEG data from a writer into the writer's own buffer.
ByteVec jpegOf(ZBPicture const& picture, int quality = 90, bool topDown = false)
{
    // A null pointer asks the writer to allocate the block itself. The block then belongs to the
    // caller and goes back through zbx_free_hook once its bytes are copied.
    unsigned char* data = nullptr;
    int size = 0;
    EXPECT_TRUE(picture.writeJPEG(nullptr, &data, &size, quality, false, topDown, nullptr, nullptr));
    ByteVec bytes = bytesOf(data, size);
    zbx_free_hook(data);
    return bytes;
}

ByteVec alphaJpegOf(ZBPicture const& picture)
{
    unsigned char* data = nullptr;
    int size = 0;
    // The last argument selects the alpha channel in place of the colour, so the result is a
    // one-component stream.
    EXPECT_TRUE(picture.writeJPEGAlpha(nullptr, &data, &size, 90, false, false, nullptr, nullptr, true));
    ByteVec bytes = bytesOf(data, size);
    zbx_free_hook(data);
    return bytes;
}

PicturePtr readJpeg(ByteVec const& jpeg, ZBProgressFn progress = nullptr, void* user = nullptr)
{
    return PicturePtr(ZBPicture::readJPEGFromMemory(jpeg.data(), static_cast<int>(jpeg.size()), progress, user));
}

ByteVec packOf(ZBPicture const& picture)
{
    unsigned char* data = nullptr;
    int size = 0;
    // The packed block is allocated like a JPEG stream and released the same way.
    EXPECT_TRUE(picture.packJPEGWithAlpha(&data, &size, 90, false, false, nullptr, nullptr));
    ByteVec bytes = bytesOf(data, size);
    zbx_free_hook(data);
    return bytes;
}

PicturePtr unpack(ByteVec const& block)
{
    return PicturePtr(ZBPicture::unpackJPEGWithAlpha(block.data(), static_cast<int>(block.size()), nullptr, nullptr));
}

// A picture of smooth gradients, which JPEG keeps closely.
ZBPicture* smooth(int32_t format, int width, int height)
{
    ZBPicture* p = ZBPicture::create(format, width, height);
    int bpp = zbPictureBytesPerPixel(format);
    // Values wrap past 255 in larger pictures, which puts hard edges into the gradient. The 24 x
    // 16 RGBA picture peaks at 40 + 45 + 46 + 90 = 221, so the sizes used for pixel comparisons
    // stay free of wraps; keep that in mind when enlarging them.
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j)
            for (int c = 0; c < bpp; ++c)
                p->row(i)[j * bpp + c] = static_cast<unsigned char>(40 + i * 3 + j * 2 + c * 30);
    return p;
}

bool hasMarker(ByteVec const& jpeg, unsigned char marker)
{
    // Within scan data an 0xFF is followed by a stuffed 0 or a restart marker, so a frame marker
    // such as 0xC2 cannot turn up there by chance. The k + 1 bound also covers an empty vector.
    for (size_t k = 0; k + 1 < jpeg.size(); ++k)
        if (jpeg[k] == 0xFF && jpeg[k + 1] == marker)
            return true;
    return false;
}

// Progress callback that counts its calls; returning 0 lets the work go on.
int countCalls(void* user)
{
    ++*static_cast<int*>(user);
    return 0;
}

// Returns non-zero to stop the work. The count tells whether the codec asked again after that.
int cancelAtOnce(void* user)
{
    ++*static_cast<int*>(user);
    return 1;
}

// Allocation sizes requested through the hooks.
std::vector<size_t>* g_sizes = nullptr;
void* recordMalloc(size_t size)
{
    // Recording happens only while g_sizes is set. It points at a vector on a test's stack, so the
    // tests set it back to null as soon as the recorded call is over.
    if (g_sizes)
        g_sizes->push_back(size);
    return malloc(size);
}
void* recordRealloc(void* block, size_t size)
{
    // The size is the block's new total, not the amount added.
    if (g_sizes)
        g_sizes->push_back(size);
    return realloc(block, size);
}

} // namespace

// ---------------------------------------------------------------------------
// Writers
// ---------------------------------------------------------------------------

TEST(JpegWriter, SaveTakesRgbAndGrey)
{
    // Walks through the seven format codes. Saving takes just two of them, while writeJPEG
    // converts the others, as EveryFormatEncodes shows.
    for (int32_t format = 1; format <= 7; ++format) {
        PicturePtr p(patterned(format, 4, 4, 4));
        bool accepted = format == kZBPictureRGB || format == kZBPictureGray;
        EXPECT_EQ(p->canSaveJPEG(), accepted) << format;
        // A refused picture must leave even a nonsense output alone.
        unsigned char* data = accepted ? nullptr : reinterpret_cast<unsigned char*>(8);
        int size = 77;
        bool saved = p->saveJPEGToMemory(&data, &size, 80, false, false, nullptr, nullptr);
        EXPECT_EQ(saved, accepted) << format;
        if (saved) {
            zbx_free_hook(data);
        } else {
            EXPECT_EQ(data, reinterpret_cast<unsigned char*>(8)) << "the output is left alone";
            EXPECT_EQ(size, 77);
        }
    }
}

// The writer's own buffer starts at half a byte per pixel, and at 4 KB at
// least: a one-pixel picture would otherwise start with none.
TEST(JpegWriter, OwnBufferStartsAtHalfAPixel)
{
    // 100 x 100 is 10000 pixels and starts at 5000 bytes, and 300 x 100 starts at 15000. For 64 x
    // 64 half a byte per pixel would be 2048, so the minimum of 4096 applies.
    struct Case {
        int width, height;
        size_t start;
    } cases[] = {{100, 100, 5000}, {1, 1, 4096}, {64, 64, 4096}, {300, 100, 15000}};
    for (Case const& c : cases) {
        PicturePtr p(smooth(kZBPictureRGB, c.width, c.height));
        std::vector<size_t> sizes;
        unsigned char* data = nullptr;
        int size = 0;
        {
            HookGuard guard;
            zbx_malloc_hook = recordMalloc;
            zbx_realloc_hook = recordRealloc;
            g_sizes = &sizes;
            ASSERT_TRUE(p->saveJPEGToMemory(&data, &size, 85, false, false, nullptr, nullptr));
            g_sizes = nullptr;
        }
        // The start size may stand anywhere in the list, because a save can make other allocations
        // through the same hooks. None of them may ask for zero bytes.
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), c.start), sizes.end()) << c.width << "x" << c.height;
        EXPECT_EQ(std::find(sizes.begin(), sizes.end(), size_t(0)), sizes.end());
        // The size is the stream's: it ends with the end-of-image marker.
        ASSERT_GT(size, 2);
        EXPECT_EQ(data[size - 2], 0xFF);
        EXPECT_EQ(data[size - 1], 0xD9);
        JpegImage image;
        // The block is also decoded by libjpeg, as the right last two bytes alone would not prove
        // a readable stream.
        EXPECT_TRUE(libjpegRead(bytesOf(data, size), &image));
        EXPECT_EQ(image.width, c.width);
        zbx_free_hook(data);
    }
}

TEST(JpegWriter, OwnBufferGrowsAndShrinks)
{
    // Noise at quality 100 needs more than half a byte per pixel.
    PicturePtr noisy(patterned(kZBPictureRGB, 200, 200));
    ByteVec grown = jpegOf(*noisy, 100);
    // 200 x 200 pixels give a first buffer of 20000 bytes, so a larger result proves that the
    // buffer grew on the way.
    EXPECT_GT(grown.size(), 20000u);

    ZBPicture::JPEGWriteOptions options;
    unsigned char* data = nullptr;
    int size = 0;
    options.outData = &data;
    options.outSize = &size;
    options.quality = 100;
    // Trimming is one last reallocation to the exact length, which is why the final recorded size
    // is compared with the stream's size.
    options.shrinkToFit = 1;
    std::vector<size_t> sizes;
    {
        HookGuard guard;
        zbx_realloc_hook = recordRealloc;
        g_sizes = &sizes;
        ASSERT_TRUE(noisy->writeJPEG(options));
        g_sizes = nullptr;
    }
    // Trimming must not change the stream: the bytes equal those of the untrimmed encoding at the
    // same quality.
    EXPECT_EQ(bytesOf(data, size), grown);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back(), size_t(size)) << "trimmed to the size";
    zbx_free_hook(data);
}

TEST(JpegWriter, RedRowComesBackRed)
{
    // A single row is less than the 8 x 8 block JPEG works in, so the codec pads it; the picture
    // read back must still be one row high. The limits of 245 and 10 allow ten levels of loss in
    // each channel.
    PicturePtr p(filled(kZBPictureRGB, 8, 1, {255, 0, 0}));
    PicturePtr back(readJpeg(jpegOf(*p)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->format, kZBPictureRGB);
    EXPECT_EQ(back->width, 8);
    EXPECT_EQ(back->height, 1);
    EXPECT_EQ(back->sourceKind, kZBPictureFromJPEG);
    for (int j = 0; j < 8; ++j) {
        ByteVec px = pixelAt(*back, 0, j);
        EXPECT_GE(px[0], 245);
        EXPECT_LE(px[1], 10);
        EXPECT_LE(px[2], 10);
    }
}

TEST(JpegWriter, GreyIsOneComponent)
{
    PicturePtr p(smooth(kZBPictureGray, 24, 16));
    ByteVec jpeg = jpegOf(*p);
    JpegImage image;
    ASSERT_TRUE(libjpegRead(jpeg, &image));
    EXPECT_EQ(image.components, 1);
    // libjpeg delivers the top scanline first, so the stored rows are turned round for this
    // comparison. The picture read back is stored like the original and is compared directly.
    EXPECT_LE(maxDifference(image.pixels, topFirstRows(*p)), 3);
    PicturePtr back(readJpeg(jpeg));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->format, kZBPictureGray);
    EXPECT_LE(maxDifference(pixelBytes(*back), pixelBytes(*p)), 3);
}

// What every format becomes in a JPEG, decoded by libjpeg: colour formats
// their colour (alpha dropped), Alpha pictures white, Indexed pictures their
// palette colours; with alphaOnly the alpha as grey, 255 for an RGB picture.
TEST(JpegWriter, EveryFormatEncodes)
{
    // The 5551 pixels are taken high byte first: 0x0886 is 00001 00010 00011 0, so the colours are
    // 1, 2 and 3 and the alpha bit is clear. Each colour is multiplied by 8, giving 8, 16 and 24,
    // and the largest value 31 gives 248, not 255. The alpha bit becomes 0 or 255.
    struct Case {
        char const* name;
        int32_t format;
        ByteVec pixel;
        bool alphaOnly;
        ByteVec decoded;
    } cases[] = {
        {"RGB", kZBPictureRGB, {200, 100, 50}, false, {200, 100, 50}},
        {"RGB alpha", kZBPictureRGB, {200, 100, 50}, true, {255}},
        {"RGBA", kZBPictureRGBA, {200, 100, 50, 20}, false, {200, 100, 50}},
        {"RGBA alpha", kZBPictureRGBA, {200, 100, 50, 20}, true, {20}},
        {"Alpha", kZBPictureAlpha, {90}, false, {255, 255, 255}},
        {"Alpha alpha", kZBPictureAlpha, {90}, true, {90}},
        {"Gray", kZBPictureGray, {90}, false, {90}},
        {"GrayAlpha", kZBPictureGrayAlpha, {90, 180}, false, {90}},
        {"GrayAlpha alpha", kZBPictureGrayAlpha, {90, 180}, true, {180}},
        {"5551", kZBPictureRGBA5551, {0xFF, 0xFF}, false, {248, 248, 248}},
        {"5551 fields", kZBPictureRGBA5551, {0x08, 0x86}, false, {8, 16, 24}},
        {"5551 alpha set", kZBPictureRGBA5551, {0x08, 0x87}, true, {255}},
        {"5551 alpha clear", kZBPictureRGBA5551, {0x08, 0x86}, true, {0}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A single colour has no edges to blur, which is what allows the narrow tolerance of 2
        // below.
        PicturePtr p(filled(c.format, 16, 16, c.pixel));
        ByteVec jpeg = c.alphaOnly ? alphaJpegOf(*p) : jpegOf(*p);
        JpegImage image;
        ASSERT_TRUE(libjpegRead(jpeg, &image));
        // The length of decoded doubles as the expected component count, so grey and alpha must
        // come out as one component and not as three equal ones.
        ASSERT_EQ(image.components, static_cast<int>(c.decoded.size()));
        ByteVec expected;
        for (int k = 0; k < 16 * 16; ++k)
            expected.insert(expected.end(), c.decoded.begin(), c.decoded.end());
        EXPECT_LE(maxDifference(image.pixels, expected), 2);
    }

    // Indexed pictures go in as their palette's colours.
    PicturePtr indexed(ZBPicture::create(kZBPictureIndexed, 16, 16));
    // Two palette entries of four bytes each: a green and a light grey.
    unsigned char palette[8] = {10, 200, 30, 255, 250, 250, 250, 255};
    indexed->setPaletteRGBA(2, palette);
    for (int i = 0; i < 16; ++i)
        memset(indexed->row(i), i < 8 ? 0 : 1, 16);
    JpegImage image;
    ASSERT_TRUE(libjpegRead(jpegOf(*indexed), &image));
    ASSERT_EQ(image.components, 3);
    // Away from the edge between the two colours: the top half (stored
    // last) is entry 1, the bottom half entry 0.
    ByteVec top(image.pixels.begin() + 3 * (16 * 2 + 8), image.pixels.begin() + 3 * (16 * 2 + 8) + 3);
    // The offset is 3 * (16 * scanline + column), so scanline 13, column 8 starts at byte 648.
    // Scanlines 2 and 13 both lie well away from the edge at 8.
    ByteVec bottom(image.pixels.begin() + 3 * (16 * 13 + 8), image.pixels.begin() + 3 * (16 * 13 + 8) + 3);
    EXPECT_LE(maxDifference(top, {250, 250, 250}), 6);
    EXPECT_LE(maxDifference(bottom, {10, 200, 30}), 6);
}

TEST(JpegWriter, RowOrder)
{
    // The top half of the image (the stored rows last) white, the bottom
    // half black.
    PicturePtr p(ZBPicture::create(kZBPictureGray, 16, 32));
    // Stored rows 16 to 31 form the upper half of the image, as row 0 is the bottom.
    for (int i = 0; i < 32; ++i)
        memset(p->row(i), i >= 16 ? 255 : 0, 16);
    JpegImage image;
    ASSERT_TRUE(libjpegRead(jpegOf(*p, 90, false), &image));
    EXPECT_GE(image.pixels[0], 250) << "the top of the image is the first scanline";
    EXPECT_LE(image.pixels.back(), 5);
    // The flag changes the order in which stored rows go to the encoder, so the same picture now
    // comes out with its black half on top.
    ASSERT_TRUE(libjpegRead(jpegOf(*p, 90, true), &image));
    EXPECT_LE(image.pixels[0], 5) << "top-down: stored row 0 first";
    // The reader puts the first scanline in the top stored row.
    PicturePtr back(readJpeg(jpegOf(*p, 90, false)));
    EXPECT_GE(back->row(31)[0], 250);
    EXPECT_LE(back->row(0)[0], 5);
}

TEST(JpegWriter, OptionsReachTheEncoder)
{
    PicturePtr p(smooth(kZBPictureRGB, 64, 48));
    unsigned char* data = nullptr;
    int size = 0;
    // The fifth argument asks for a progressive stream. The plain encoding of the same picture is
    // searched for the same marker, so the check can tell the two apart.
    ASSERT_TRUE(p->writeJPEG(nullptr, &data, &size, 75, true, false, nullptr, nullptr));
    ByteVec progressive = bytesOf(data, size);
    zbx_free_hook(data);
    EXPECT_TRUE(hasMarker(progressive, 0xC2)) << "progressive frame";
    EXPECT_FALSE(hasMarker(jpegOf(*p, 75), 0xC2));
    // Shows that the quality value gets through: the same picture must take fewer bytes at 10 than
    // at 95.
    EXPECT_LT(jpegOf(*p, 10).size(), jpegOf(*p, 95).size());

    // No density unit: the JFIF header says 1:1 without a unit.
    ByteVec plain = jpegOf(*p, 75);
    ASSERT_GT(plain.size(), 20u);
    // The start marker, the APP0 marker and the segment length take two bytes each, so the
    // identifier starts at 6. With its zero byte and two version bytes it ends at 12; byte 13 is
    // the unit, and 14 and 15 are the horizontal density, high byte first, here 1.
    EXPECT_EQ(memcmp(&plain[6], "JFIF", 4), 0);
    EXPECT_EQ(plain[13], 0);
    EXPECT_EQ(plain[14], 0);
    EXPECT_EQ(plain[15], 1);
}

TEST(JpegWriter, CallersBuffer)
{
    PicturePtr p(smooth(kZBPictureRGB, 32, 32));
    ByteVec own = jpegOf(*p);
    // The extra 100 bytes leave room to spare, so the size coming back must be the stream's length
    // and not the room offered.
    ByteVec room(own.size() + 100, 0xCC);
    unsigned char* at = room.data();
    int size = static_cast<int>(room.size());
    // A non-null pointer makes the writer fill the caller's block. The size is the capacity on the
    // way in and the length of the stream on the way out.
    ASSERT_TRUE(p->writeJPEG(nullptr, &at, &size, 90, false, false, nullptr, nullptr));
    EXPECT_EQ(at, room.data());
    EXPECT_EQ(size, static_cast<int>(own.size()));
    EXPECT_EQ(ByteVec(room.begin(), room.begin() + size), own);

    // Too small: the encoding fails and the buffer stays the caller's.
    ByteVec small(100);
    // 100 bytes cannot even hold the two quantization tables of a colour JPEG, which have 64
    // entries each.
    at = small.data();
    size = 100;
    EXPECT_FALSE(p->writeJPEG(nullptr, &at, &size, 90, false, false, nullptr, nullptr));
    EXPECT_EQ(at, small.data());
    at = small.data();
    // A capacity of 0 with a non-null pointer still means the caller's buffer. The writer must
    // fail and not switch to a block of its own.
    size = 0;
    EXPECT_FALSE(p->writeJPEG(nullptr, &at, &size, 90, false, false, nullptr, nullptr));
}

TEST(JpegWriter, RefusalsAndFailures)
{
    PicturePtr p(smooth(kZBPictureRGB, 16, 16));
    // A picture without pixels is refused by the writer and by the encoder beneath it.
    PicturePtr empty(ZBPicture::createEmpty(kZBPictureRGB));
    unsigned char* data = nullptr;
    int size = 0;
    EXPECT_FALSE(empty->writeJPEG(nullptr, &data, &size, 90, false, false, nullptr, nullptr));
    EXPECT_FALSE(empty->encodeJPEG(ZBPicture::JPEGWriteOptions()));
    // The data pointer and the size pointer are both required, as either one alone would lose half
    // of the result.
    EXPECT_FALSE(p->writeJPEG(nullptr, nullptr, &size, 90, false, false, nullptr, nullptr));
    EXPECT_FALSE(p->writeJPEG(nullptr, &data, nullptr, 90, false, false, nullptr, nullptr));
    EXPECT_FALSE(p->writeJPEGToFile(nullptr, 90, false, false, nullptr, nullptr));
    EXPECT_FALSE(p->saveJPEGToFile(nullptr, 90, false, false, nullptr, nullptr));
    // Default options name neither a file nor a buffer, so there is nowhere to write to.
    ZBPicture::JPEGWriteOptions none;
    EXPECT_FALSE(p->writeJPEG(none));
    EXPECT_FALSE(p->saveJPEG(none));

    // No memory for the writer's own buffer or its row table.
    data = nullptr;
    // Starts at 5 so that the 0 expected after the failure must have been written by the save.
    size = 5;
    {
        ZBAllocFailure failure(0);
        EXPECT_FALSE(p->saveJPEGToMemory(&data, &size, 90, false, false, nullptr, nullptr));
    }
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
    {
        // One allocation is let through, so the buffer already exists when the row table fails.
        // The caller must still get null and 0, not a pointer to a half-used block.
        ZBAllocFailure failure(1);
        EXPECT_FALSE(p->saveJPEGToMemory(&data, &size, 90, false, false, nullptr, nullptr));
    }
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
}

TEST(JpegWriter, ProgressAndCancel)
{
    // Rows of more than 64 KB still move on, one row per report.
    PicturePtr wide(smooth(kZBPictureRGB, 22000, 3));
    // A row takes 22000 x 3 = 66000 bytes, more than the 65536 in 64 KB, so a step of 64 KB
    // divided by the row size would come to 0 rows and never advance. Three rows must give three
    // reports.
    int calls = 0;
    unsigned char* data = nullptr;
    int size = 0;
    ASSERT_TRUE(wide->writeJPEG(nullptr, &data, &size, 50, false, false, countCalls, &calls));
    EXPECT_EQ(calls, 3);
    ByteVec jpeg = bytesOf(data, size);
    zbx_free_hook(data);
    // The counter is shared by all the calls in this test and has to be cleared before each one.
    calls = 0;
    PicturePtr back(readJpeg(jpeg, countCalls, &calls));
    ASSERT_TRUE(back);
    EXPECT_EQ(calls, 3);

    calls = 0;
    EXPECT_EQ(readJpeg(jpeg, cancelAtOnce, &calls), nullptr);
    // A cancelled read gives no picture and must not call back a second time.
    EXPECT_EQ(calls, 1);
    data = nullptr;
    calls = 0;
    EXPECT_FALSE(wide->writeJPEG(nullptr, &data, &size, 50, false, false, cancelAtOnce, &calls));
    // A cancelled write leaves the caller without a block, so there is nothing to release.
    EXPECT_EQ(data, nullptr);
    // A converted format reports line by line.
    PicturePtr wideRGBA(smooth(kZBPictureRGBA, 17000, 4));
    // RGBA has to be converted before encoding, so cancelling is tried on that path as well; the
    // first report must end it although three more lines are waiting.
    calls = 0;
    EXPECT_FALSE(wideRGBA->writeJPEG(nullptr, &data, &size, 50, false, false, cancelAtOnce, &calls));
    EXPECT_EQ(calls, 1);
}

TEST(JpegWriter, FilesAndRemovalOnFailure)
{
    ZBTempDir dir;
    PicturePtr p(smooth(kZBPictureGray, 20, 10));
    // Saving accepts the backslash as a separator, and the file ends up inside the directory.
    // Loading takes the same string unchanged, so there it names no existing file and the load
    // fails.
    ZBStringW path = ZBStringW(dir.path().c_str()) + L"\\picture.jpg";
    ASSERT_TRUE(p->saveJPEG(path, 90, false, false, nullptr, nullptr));
    std::string bytes = dir.read("picture.jpg");
    // The file must hold the same bytes as the encoding made in memory.
    EXPECT_EQ(ByteVec(bytes.begin(), bytes.end()), jpegOf(*p));
    PicturePtr loaded(ZBPicture::loadJPEG(dir.wide("picture.jpg"), nullptr, nullptr));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->format, kZBPictureGray);
    EXPECT_EQ(ZBPicture::loadJPEG(path, nullptr, nullptr), nullptr) << "the reader's path is taken as given";

    // A format that save refuses leaves no file behind.
    PicturePtr rgba(smooth(kZBPictureRGBA, 4, 4));
    EXPECT_FALSE(rgba->saveJPEG(dir.wide("refused.jpg"), 90, false, false, nullptr, nullptr));
    EXPECT_EQ(dir.read("refused.jpg"), "<missing>");

    FILE* f = tmpfile();
    // Writing converts RGBA where saving refuses it, so this call succeeds with the picture just
    // refused.
    ASSERT_TRUE(rgba->writeJPEGToFile(f, 90, false, false, nullptr, nullptr));
    // The position stands at the end after writing, and the readers start from where the file is.
    rewind(f);
    int width = 0, height = 0;
    EXPECT_TRUE(ZBPicture::getJPEGSize(f, &width, &height));
    EXPECT_EQ(width, 4);
    // The size query has read from the file too, so it must be rewound again before the full read.
    rewind(f);
    PicturePtr fromFile(ZBPicture::readJPEGFromFile(f, nullptr, nullptr));
    fclose(f);
    ASSERT_TRUE(fromFile);
    // The alpha is dropped on writing, so four channels come back as three.
    EXPECT_EQ(fromFile->format, kZBPictureRGB);
}

// ---------------------------------------------------------------------------
// Readers
// ---------------------------------------------------------------------------

TEST(JpegReader, ColourSpaces)
{
    // The last argument is the number of components; with 1 the reader must choose the grey format
    // by itself.
    ByteVec grey = libjpegWrite(ByteVec(8 * 8, 120), 8, 8, 1);
    PicturePtr g(readJpeg(grey));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->format, kZBPictureGray);
    EXPECT_LE(maxDifference(pixelBytes(*g), ByteVec(64, 120)), 2);

    // CMYK is not converted: no picture.
    ByteVec cmyk = libjpegWrite(ByteVec(8 * 8 * 4, 60), 8, 8, 4);
    ASSERT_FALSE(cmyk.empty());
    EXPECT_EQ(readJpeg(cmyk), nullptr);
    int width = 0, height = 0;
    // The size comes from the header alone, so it is available even for a colour space that the
    // reader refuses to decode.
    EXPECT_TRUE(ZBPicture::getJPEGSize(cmyk.data(), static_cast<int>(cmyk.size()), &width, &height));
    EXPECT_EQ(width, 8);
}

TEST(JpegReader, ReadOptions)
{
    PicturePtr p(smooth(kZBPictureRGB, 40, 20));
    ByteVec jpeg = jpegOf(*p);
    ZBPicture::JPEGReadOptions o;
    o.data = jpeg.data();
    o.size = static_cast<int>(jpeg.size());

    // Both flags are set on purpose to fix which of them takes precedence.
    o.wantGray = 1;
    o.wantRGB = 1;
    PicturePtr grey(ZBPicture::readJPEG(o));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->format, kZBPictureGray) << "grey wins over RGB";

    o.wantGray = 0;
    o.wantRGBX = 1;
    // JPEG has no fourth channel, so without this flag the test would have no defined value to
    // expect there.
    o.fillOpaque = 1;
    PicturePtr rgba(ZBPicture::readJPEG(o));
    ASSERT_TRUE(rgba);
    EXPECT_EQ(rgba->format, kZBPictureRGBA);
    for (int j = 0; j < 40; ++j)
        EXPECT_EQ(pixelAt(*rgba, 0, j)[3], 255);

    o.wantRGBX = 0;
    o.fillOpaque = 0;
    // The callback learns the size before decoding and stores both numbers in one int: 40 * 1000 +
    // 20 = 40020. The scale it sets halves the picture from 40 x 20 to 20 x 10. It captures
    // nothing, so its result has to travel through the user pointer.
    o.chooseScale = [](void* user, int width, int height, int* scale) {
        *static_cast<int*>(user) = width * 1000 + height;
        *scale = 0x102;
    };
    int seen = 0;
    o.chooseScaleUser = &seen;
    PicturePtr half(ZBPicture::readJPEG(o));
    ASSERT_TRUE(half);
    EXPECT_EQ(seen, 40020) << "the stored size";
    EXPECT_EQ(half->width, 20);
    EXPECT_EQ(half->height, 10);

    // Options with neither a file nor data are refused by both entry points.
    ZBPicture::JPEGReadOptions fileOnly;
    EXPECT_EQ(ZBPicture::readJPEGFromMemory(fileOnly), nullptr);
    EXPECT_EQ(ZBPicture::readJPEG(fileOnly), nullptr);
    ZBPicture::JPEGReadOptions memory;
    memory.data = jpeg.data();
    memory.size = static_cast<int>(jpeg.size());
    PicturePtr same(ZBPicture::readJPEGFromMemory(memory));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->format, kZBPictureRGB);
}

TEST(JpegReader, DamagedData)
{
    PicturePtr p(smooth(kZBPictureRGB, 32, 32));
    ByteVec jpeg = jpegOf(*p);

    // Damage after the header (in the scan): the size is still there.
    ByteVec tail = jpeg;
    // Finds the start-of-scan marker 0xFF 0xDA. If there is none, the loop runs to the end and the
    // assertion after it stops the test.
    size_t scan = 0;
    while (scan + 1 < tail.size() && !(tail[scan] == 0xFF && tail[scan + 1] == 0xDA))
        ++scan;
    ASSERT_LT(scan + 20, tail.size());
    // The scan header of a three-component picture takes 14 bytes with its marker, so the zeros
    // begin six bytes into the compressed data and leave every header intact.
    for (size_t k = scan + 20; k < tail.size(); ++k)
        tail[k] = 0x00;
    int width = 0, height = 0;
    EXPECT_TRUE(ZBPicture::getJPEGSize(tail.data(), static_cast<int>(tail.size()), &width, &height));
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);

    // Each case fails at another point: the missing start marker, a cut at byte 30, which lies
    // behind the 20 bytes of start marker and JFIF segment, and data that is no JPEG at all.
    struct Case {
        char const* name;
        ByteVec bytes;
    } cases[] = {
        {"no start of image", ByteVec(jpeg.begin() + 2, jpeg.end())},
        {"cut in the header", ByteVec(jpeg.begin(), jpeg.begin() + 30)},
        {"junk", ByteVec(100, 0x42)},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(readJpeg(c.bytes), nullptr) << c.name;
        EXPECT_FALSE(ZBPicture::getJPEGSize(c.bytes.data(), static_cast<int>(c.bytes.size()), &width, &height));
        // The width still held 32 from the check above, so the 0 shows that a failed query clears
        // it.
        EXPECT_EQ(width, 0);
    }
    // A frame header with no components.
    ByteVec bad = jpeg;
    // In the frame header the marker, the length, the precision, the height and the width take
    // nine bytes, which puts the component count at k + 9. The loop bound keeps that index inside
    // the data.
    for (size_t k = 0; k + 9 < bad.size(); ++k)
        if (bad[k] == 0xFF && bad[k + 1] == 0xC0) {
            bad[k + 9] = 0;
            break;
        }
    EXPECT_EQ(readJpeg(bad), nullptr);

    // A null pointer, a size of 0 and a null file are each refused without a picture.
    EXPECT_EQ(ZBPicture::readJPEGFromMemory(nullptr, 10, nullptr, nullptr), nullptr);
    EXPECT_EQ(ZBPicture::readJPEGFromMemory(jpeg.data(), 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(ZBPicture::readJPEGFromFile(nullptr, nullptr, nullptr), nullptr);
    EXPECT_FALSE(ZBPicture::getJPEGSize(static_cast<FILE*>(nullptr), &width, &height));

    // Declared last so that the failing allocation hits only the read that follows.
    ZBAllocFailure failure(0);
    EXPECT_EQ(readJpeg(jpeg), nullptr);
}

// The library reads a premature end of the data as a warning and fills the
// rest with grey: 422 bytes cut after the scan header once gave a 20000 x
// 20000 picture. Here every such stream fails, whatever size it claims.
TEST(JpegReader, PrematureEndFails)
{
    PicturePtr p(smooth(kZBPictureRGB, 32, 32));
    ByteVec jpeg = jpegOf(*p);
    size_t scan = 0;
    while (scan + 3 < jpeg.size() && !(jpeg[scan] == 0xFF && jpeg[scan + 1] == 0xDA))
        ++scan;
    ASSERT_LT(scan + 3, jpeg.size());
    // The two bytes after the marker give the length of the scan header, high byte first and
    // counting themselves. Marker position plus 2 plus that length is therefore the first byte of
    // compressed data: with a length of 12 it is scan + 14.
    size_t data = scan + 2 + (size_t(jpeg[scan + 2]) << 8 | jpeg[scan + 3]);
    ASSERT_LT(data + 10, jpeg.size());

    // Every header and an end marker, but no compressed data between them.
    ByteVec endMarker(jpeg.begin(), jpeg.begin() + long(data));
    endMarker.push_back(0xFF);
    endMarker.push_back(0xD9);
    // The frame header claims 2000 x 2000 pixels for the same cut stream.
    ByteVec claimsMore(jpeg.begin(), jpeg.begin() + long(data));
    for (size_t k = 0; k + 8 < claimsMore.size(); ++k)
        if (claimsMore[k] == 0xFF && claimsMore[k + 1] == 0xC0) {
            // The frame header stores the height before the width, each with the high byte first:
            // 2000 is 0x07D0, so the bytes are 07 and D0.
            claimsMore[k + 5] = 2000 >> 8;
            claimsMore[k + 6] = 2000 & 0xFF;
            claimsMore[k + 7] = 2000 >> 8;
            claimsMore[k + 8] = 2000 & 0xFF;
            break;
        }
    // The third case holds all the compressed data and lacks only the two bytes of the end marker;
    // it is refused as well.
    struct Case {
        char const* name;
        ByteVec bytes;
    } cases[] = {
        {"cut after the scan header", ByteVec(jpeg.begin(), jpeg.begin() + long(data))},
        {"cut in the scan", ByteVec(jpeg.begin(), jpeg.begin() + long(data + 10))},
        {"cut before the end marker", ByteVec(jpeg.begin(), jpeg.end() - 2)},
        {"end marker after the scan header", endMarker},
        {"a larger picture claimed", claimsMore},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(readJpeg(c.bytes), nullptr) << c.name;
        ByteVec copy = c.bytes;
        // Memory and file input are both tried, since each has to notice the end of its data. The
        // copy is there because fmemopen takes a non-const buffer.
        FILE* file = fmemopen(copy.data(), copy.size(), "rb");
        ASSERT_TRUE(file);
        EXPECT_EQ(ZBPicture::readJPEGFromFile(file, nullptr, nullptr), nullptr) << c.name;
        fclose(file);
    }
    // Shows that the refusals above come from the cuts and not from the picture itself.
    EXPECT_TRUE(readJpeg(jpeg)) << "the whole stream reads";
}

// ---------------------------------------------------------------------------
// JPEG-plus-alpha packing
// ---------------------------------------------------------------------------

TEST(JpegPack, BlockLayoutByFormat)
{
    // A block begins with a type byte. With two streams a four-byte little-endian length follows,
    // then the colour or grey stream, then the alpha stream up to the end. With one stream the
    // JPEG data starts directly at offset 1.
    struct Case {
        int32_t format;
        bool twoStreams;
        int32_t firstFormat;
    } cases[] = {
        {kZBPictureRGB, false, kZBPictureRGB},     {kZBPictureRGBA, true, kZBPictureRGB},
        {kZBPictureAlpha, false, kZBPictureGray},  {kZBPictureGray, false, kZBPictureGray},
        {kZBPictureGrayAlpha, true, kZBPictureGray},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.format);
        PicturePtr p(smooth(c.format, 24, 16));
        EXPECT_TRUE(p->canPackJPEGWithAlpha());
        ByteVec block = packOf(*p);
        ASSERT_GT(block.size(), 5u);
        EXPECT_EQ(block[0], c.format) << "the type is the format code";
        size_t alphaStart = 1;
        if (c.twoStreams) {
            uint32_t length = zbGetLE32(&block[1]);
            // The comparison is strict, so at least one byte must be left for the alpha stream.
            ASSERT_LT(5 + length, block.size());
            ByteVec first(block.begin() + 5, block.begin() + 5 + length);
            PicturePtr colour(readJpeg(first));
            ASSERT_TRUE(colour);
            EXPECT_EQ(colour->format, c.firstFormat);
            alphaStart = 5 + length;
        } else if (c.format != kZBPictureAlpha) {
            // Setting the start to the end of the block means there is no alpha to check. An Alpha
            // picture keeps the 1 from above, as its only stream is the alpha.
            alphaStart = block.size();
            PicturePtr only(readJpeg(ByteVec(block.begin() + 1, block.end())));
            ASSERT_TRUE(only);
            EXPECT_EQ(only->format, c.firstFormat);
        }
        PicturePtr back(unpack(block));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->format, c.format);
        EXPECT_EQ(back->width, 24);
        EXPECT_EQ(back->height, 16);
        // Measured against the original pixels, so both streams may lose a little. The alpha check
        // further down allows nothing, as it compares two decodings of the same stream.
        EXPECT_LE(maxDifference(pixelBytes(*back), pixelBytes(*p)), 4);
        if (alphaStart < block.size()) {
            // The alpha bytes are exactly the decoded alpha stream.
            PicturePtr alpha(readJpeg(ByteVec(block.begin() + alphaStart, block.end())));
            ASSERT_TRUE(alpha);
            EXPECT_EQ(alpha->format, kZBPictureGray);
            // Alpha is the last byte of a pixel, at offset 3 for RGBA, 1 for GrayAlpha and 0 for
            // Alpha.
            int bpp = zbPictureBytesPerPixel(c.format);
            for (int i = 0; i < 16; ++i)
                for (int j = 0; j < 24; ++j)
                    ASSERT_EQ(back->row(i)[j * bpp + bpp - 1], alpha->row(i)[j]);
        }
        // Single-stream types come back as the decoded picture itself.
        EXPECT_EQ(back->sourceKind, c.twoStreams || c.format == kZBPictureAlpha ? 0 : kZBPictureFromJPEG);
    }
}

TEST(JpegPack, Refusals)
{
    PicturePtr c5551(patterned(kZBPictureRGBA5551, 4, 4));
    EXPECT_TRUE(c5551->canPackJPEGWithAlpha());
    unsigned char* data = nullptr;
    int size = 0;
    EXPECT_FALSE(c5551->packJPEGWithAlpha(&data, &size, 90, false, false, nullptr, nullptr));
    PicturePtr indexed(patterned(kZBPictureIndexed, 4, 4, 3));
    EXPECT_FALSE(indexed->canPackJPEGWithAlpha());
    EXPECT_FALSE(indexed->packJPEGWithAlpha(&data, &size, 90, false, false, nullptr, nullptr));
    PicturePtr empty(ZBPicture::createEmpty(kZBPictureRGB));
    EXPECT_FALSE(empty->packJPEGWithAlpha(&data, &size, 90, false, false, nullptr, nullptr));
    // No refusal above may have left a block behind.
    EXPECT_EQ(data, nullptr);

    PicturePtr rgba(smooth(kZBPictureRGBA, 16, 16));
    ByteVec block = packOf(*rgba);
    uint32_t length = zbGetLE32(&block[1]);
    // Both type cases have seven bytes, more than the five of type and length, so it is the type
    // that gets them refused. Cutting at 5 + length - 1 leaves the first stream one byte short of
    // its stated length, while cutting at 5 + length leaves it whole with nothing after it.
    struct Case {
        char const* name;
        ByteVec bytes;
    } cases[] = {
        {"four bytes", ByteVec(block.begin(), block.begin() + 4)},
        {"type 0", ByteVec({0, 1, 2, 3, 4, 5, 6})},
        {"type 6", ByteVec({6, 1, 2, 3, 4, 5, 6})},
        {"length past the end", ByteVec(block.begin(), block.begin() + 5 + length - 1)},
        {"no alpha stream", ByteVec(block.begin(), block.begin() + 5 + length)},
    };
    for (Case const& c : cases)
        EXPECT_EQ(unpack(c.bytes), nullptr) << c.name;
    EXPECT_EQ(ZBPicture::unpackJPEGWithAlpha(nullptr, 100, nullptr, nullptr), nullptr);
}

// Streams that the packing would not have made are refused, not read past
// their rows: two sizes, or a first stream of the wrong kind.
TEST(JpegPack, MismatchedStreamsAreRefused)
{
    // Builds a two-stream block by hand. The resize makes room for the four length bytes, which
    // must exist before the length is written into them.
    auto assemble = [](int type, ByteVec const& first, ByteVec const& alpha) {
        ByteVec block(1, static_cast<unsigned char>(type));
        block.resize(5);
        zbPutLE32(&block[1], static_cast<uint32_t>(first.size()));
        block.insert(block.end(), first.begin(), first.end());
        block.insert(block.end(), alpha.begin(), alpha.end());
        return block;
    };
    // The temporary picture lives until the end of the whole statement, so it may be dereferenced
    // within it.
    ByteVec smallColour = jpegOf(*PicturePtr(smooth(kZBPictureRGB, 8, 8)));
    // Differs from the small pictures in width alone, so a check that compared only the heights
    // would let it through.
    ByteVec bigColour = jpegOf(*PicturePtr(smooth(kZBPictureRGB, 64, 8)));
    ByteVec smallGrey = jpegOf(*PicturePtr(smooth(kZBPictureGray, 8, 8)));
    ByteVec bigGrey = jpegOf(*PicturePtr(smooth(kZBPictureGray, 64, 64)));

    // A matching pair is accepted first, which shows that the refusals below are due to the
    // streams and not to the way the block is put together.
    PicturePtr good(unpack(assemble(kZBPictureRGBA, smallColour, smallGrey)));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->format, kZBPictureRGBA);

    EXPECT_EQ(unpack(assemble(kZBPictureRGBA, smallColour, bigGrey)), nullptr) << "alpha larger";
    EXPECT_EQ(unpack(assemble(kZBPictureRGBA, bigColour, smallGrey)), nullptr) << "colour larger";
    EXPECT_EQ(unpack(assemble(kZBPictureRGBA, smallGrey, smallGrey)), nullptr) << "grey colour stream";
    EXPECT_EQ(unpack(assemble(kZBPictureGrayAlpha, smallColour, smallGrey)), nullptr) << "colour grey stream";
    EXPECT_EQ(unpack(assemble(kZBPictureRGBA, smallColour, smallColour)), nullptr) << "colour alpha stream";
    // An Alpha block has no length field, so the stream follows the type byte directly. Three
    // components are refused here too.
    ByteVec alphaOnly(1, kZBPictureAlpha);
    alphaOnly.insert(alphaOnly.end(), smallColour.begin(), smallColour.end());
    EXPECT_EQ(unpack(alphaOnly), nullptr);
}

TEST(JpegPack, Recompress)
{
    PicturePtr p(smooth(kZBPictureGrayAlpha, 32, 16));
    p->name = L"logo";
    p->storedName = L"stored";
    // Unpacking two streams gives a sourceKind of 0, so a 1 in the result must have been copied
    // from the original picture.
    p->sourceKind = 1;
    p->userValue = 77;
    int packed = -1;
    PicturePtr back(p->jpegRecompress(80, &packed));
    ASSERT_TRUE(back);
    // The type byte and the length already take five bytes, so a real block has to be larger.
    EXPECT_GT(packed, 5);
    EXPECT_EQ(back->format, kZBPictureGrayAlpha);
    EXPECT_LE(maxDifference(pixelBytes(*back), pixelBytes(*p)), 4);
    EXPECT_EQ(zbText(back->name), L"logo");
    EXPECT_EQ(zbText(back->storedName), L"stored");
    EXPECT_EQ(back->sourceKind, 1);
    EXPECT_EQ(back->userValue, 77u);
    // The packed size is optional; passing null must not stop the recompression.
    PicturePtr again(p->jpegRecompress(80, nullptr));
    EXPECT_TRUE(again);

    PicturePtr c5551(patterned(kZBPictureRGBA5551, 4, 4));
    // Set to -1 again because a failed packing reports a size of 0 and does not leave the variable
    // alone.
    packed = -1;
    EXPECT_EQ(c5551->jpegRecompress(80, &packed), nullptr);
    EXPECT_EQ(packed, 0);
}
