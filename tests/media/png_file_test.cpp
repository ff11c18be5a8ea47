/*
 * Checks writing pictures as PNG and reading them back, through memory, files and streams. The
 * writer's output is parsed chunk by chunk or decoded by libpng's own reader, and the reader is
 * fed files that libpng wrote from a PngSpec, so neither side is judged only by the other.
 * Pictures store their bottom row first while a PNG starts with the top row, which is why many
 * comparisons reorder or flip rows. Blocks handed out by the library are freed with zbx_free_hook.
 * Failing calls, whether from refused memory, damaged data or a cancelling callback, must return
 * null or false and leave no partial result behind.
 */
#include "media/picture.h"

#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/zbx.h"
#include "io/memory_streams.h"
#include "media/picture_fixtures.h"
#include "support/alloc_failure.h"
#include "support/temp_dir.h"

namespace {

// Saves to memory, copies the block into a vector and frees the block, so callers have nothing to
// release. The check is an EXPECT because an ASSERT cannot be used in a function that returns a
// value; after a failed save the result is an empty vector.
ByteVec pngOf(ZBPicture const& picture, int level = 3)
{
    unsigned char* data = nullptr;
    int size = 0;
    EXPECT_TRUE(picture.savePNGToMemory(&data, &size, level));
    ByteVec bytes = bytesOf(data, size);
    zbx_free_hook(data);
    return bytes;
}

// Gives a null PicturePtr when the reading fails, so tests can compare the result with nullptr
// directly.
PicturePtr readPng(ByteVec const& png, ZBProgressFn progress = nullptr, void* user = nullptr)
{
    return PicturePtr(ZBPicture::readPNGFromMemory(png.data(), static_cast<int>(png.size()), progress, user));
}

// A progress callback that counts its calls in the int behind user. Returning 0 lets the reading
// go on.
int countCalls(void* user)
{
    ++*static_cast<int*>(user);
    return 0;
}

// Counts like countCalls but returns a nonzero value, which asks the reader to stop.
int cancelAtOnce(void* user)
{
    ++*static_cast<int*>(user);
    return 1;
}

// Rows of a PNG of 8-bit samples, top first: pixel (x, y) channel c.
ByteVec sampleRows(int width, int height, int channels)
{
    // Here x runs over samples, not pixels, so neighbouring channels differ by 7 and neighbouring
    // rows by 40. The sum wraps at 256: in a 13 x 11 RGBA picture the last sample is 10 * 40 + 51
    // * 7 + 3 = 760, stored as 248.
    ByteVec rows;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * channels; ++x)
            rows.push_back(static_cast<unsigned char>(y * 40 + x * 7 + 3));
    return rows;
}

} // namespace

// ---------------------------------------------------------------------------
// Writer
// ---------------------------------------------------------------------------

TEST(PngWriter, SmallRgbPicture)
{
    PicturePtr p(patterned(kZBPictureRGB, 2, 2));
    ByteVec png = pngOf(*p, 3);
    PngHeader h;
    ASSERT_TRUE(pngHeader(png, &h));
    EXPECT_EQ(h.width, 2u);
    EXPECT_EQ(h.height, 2u);
    EXPECT_EQ(h.bitDepth, 8);
    EXPECT_EQ(h.colorType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(h.interlace, 0);
    // The block holds exactly the PNG: it ends with the IEND chunk.
    ByteVec iend = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    // An empty chunk takes 12 bytes: a length of four zero bytes, four of type and four of CRC.
    // Any spare bytes counted in the returned size would push it away from the end.
    EXPECT_EQ(ByteVec(png.end() - 12, png.end()), iend);
}

TEST(PngWriter, LevelsAreLimited)
{
    PicturePtr p(patterned(kZBPictureRGBA, 40, 30));
    // Levels outside 0..9 are moved to the nearest end. Comparing whole files works because the
    // same picture at the same level gives the same bytes.
    EXPECT_EQ(pngOf(*p, -5), pngOf(*p, 0));
    EXPECT_EQ(pngOf(*p, 12), pngOf(*p, 9));
    // Shows that the level reaches the compressor; without this, a writer ignoring it would pass
    // the two checks above.
    EXPECT_NE(pngOf(*p, 0), pngOf(*p, 9));
}

// The filter type byte of every row of an 8-bit PNG without interlacing:
// the IDAT chunks joined and inflated, one byte in front of each row of
// rowBytes.
std::vector<int> rowFilters(ByteVec const& png, size_t rowBytes)
{
    ByteVec compressed;
    // Starts after the 8-byte signature. A chunk is a big-endian length, a type, the data and a
    // CRC, so the next one begins length + 12 bytes further on. The condition keeps the reads of
    // length and type inside the vector.
    for (size_t at = 8; at + 12 <= png.size();) {
        size_t length = (size_t(png[at]) << 24) | (size_t(png[at + 1]) << 16) | (size_t(png[at + 2]) << 8) | png[at + 3];
        if (memcmp(&png[at + 4], "IDAT", 4) == 0)
            compressed.insert(compressed.end(), png.begin() + long(at + 8), png.begin() + long(at + 8 + length));
        at += length + 12;
    }
    // One megabyte is ample for the small test pictures. If the data did not fit or was damaged,
    // uncompress would fail and the empty result would not match the expected filters.
    ByteVec rows(1 << 20);
    uLongf size = rows.size();
    std::vector<int> filters;
    if (uncompress(rows.data(), &size, compressed.data(), compressed.size()) != Z_OK)
        return filters;
    // Each row is one filter byte followed by rowBytes of samples. For the 30 x 20 RGB chart that
    // makes 20 steps of 91 bytes, 1820 in all.
    for (size_t at = 0; at < size; at += rowBytes + 1)
        filters.push_back(rows[at]);
    return filters;
}

// A rendered chart (a BGRX buffer) goes through the Up filter on every row,
// whatever the level, except stored rows (level 0), which go unfiltered;
// the picture reads back unchanged.
TEST(PngWriter, ChartRowFilters)
{
    PicturePtr p(patterned(kZBPictureRGB, 30, 20));
    // The buffer belongs to the test and serves all four levels, so it is freed only after the
    // loop.
    unsigned char* buffer = p->toBGRX();
    ASSERT_TRUE(buffer);
    for (int level : {0, 1, 3, 9}) {
        SCOPED_TRACE(level);
        unsigned char* data = nullptr;
        int size = 0;
        // The buffer's rows run top-down: the picture's stored rows
        // bottom-up.
        ASSERT_TRUE(zbEncodePNGFromBGRX(30, 20, buffer, level, &data, &size));
        ByteVec png = bytesOf(data, size);
        zbx_free_hook(data);
        // The buffer has four bytes per pixel but the PNG stores three, hence rows of 90 bytes.
        // One filter value is expected for each of the 20 rows, so a row with a different filter,
        // the first included, fails.
        EXPECT_EQ(rowFilters(png, 30 * 3), std::vector<int>(20, level == 0 ? PNG_FILTER_VALUE_NONE : PNG_FILTER_VALUE_UP));
        PicturePtr back = readPng(png);
        ASSERT_TRUE(back);
        // The encoder took the picture's bottom row as the top one, so the PNG shows the picture
        // upside down. One flip restores the stored order before the comparison.
        ASSERT_TRUE(back->flipVertical());
        EXPECT_TRUE(back->isEqual(p.get()));
    }
    zbx_free_hook(buffer);
}

// What libpng's own reader finds in the PNG of each format: the colour
// type, and the pixels top row first.
TEST(PngWriter, FormatsAsLibpngReadsThem)
{
    // colorType is what the file's header must say; readFormat is the layout asked of libpng,
    // chosen to match so that no conversion hides a difference. An alpha picture goes out as grey,
    // as PNG has no colour type for alpha alone, and indexed pictures are written as full samples
    // instead of a palette.
    struct Case {
        char const* name;
        int32_t format;
        int32_t paletteFormat;
        int colorType;
        uint32_t readFormat;
    } cases[] = {
        {"RGB", kZBPictureRGB, 0, PNG_COLOR_TYPE_RGB, PNG_FORMAT_RGB},
        {"RGBA", kZBPictureRGBA, 0, PNG_COLOR_TYPE_RGB_ALPHA, PNG_FORMAT_RGBA},
        {"Alpha", kZBPictureAlpha, 0, PNG_COLOR_TYPE_GRAY, PNG_FORMAT_GRAY},
        {"Gray", kZBPictureGray, 0, PNG_COLOR_TYPE_GRAY, PNG_FORMAT_GRAY},
        {"GrayAlpha", kZBPictureGrayAlpha, 0, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_FORMAT_GA},
        {"RGBA 5551", kZBPictureRGBA5551, 0, PNG_COLOR_TYPE_RGB_ALPHA, PNG_FORMAT_RGBA},
        {"Indexed RGB", kZBPictureIndexed, kZBPaletteRGB, PNG_COLOR_TYPE_RGB, PNG_FORMAT_RGB},
        {"Indexed RGBA", kZBPictureIndexed, kZBPaletteRGBA, PNG_COLOR_TYPE_RGB_ALPHA, PNG_FORMAT_RGBA},
        {"Indexed alpha", kZBPictureIndexed, kZBPaletteAlpha, PNG_COLOR_TYPE_GRAY, PNG_FORMAT_GRAY},
        {"Indexed grey", kZBPictureIndexed, kZBPaletteGray, PNG_COLOR_TYPE_GRAY, PNG_FORMAT_GRAY},
        {"Indexed grey alpha", kZBPictureIndexed, kZBPaletteGrayAlpha, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_FORMAT_GA},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        PicturePtr p(patterned(c.format, 5, 4, 9));
        // asIndexed gives null for the other formats, so the palette format in their cases is just
        // a filler.
        if (p->asIndexed())
            p->asIndexed()->paletteFormat = c.paletteFormat;
        ByteVec png = pngOf(*p);
        PngHeader h;
        ASSERT_TRUE(pngHeader(png, &h));
        EXPECT_EQ(h.colorType, c.colorType);
        EXPECT_EQ(h.bitDepth, 8);

        // The samples expected: the picture's own bytes, the palette's
        // colours for an indexed picture, RGBA for 5551 with the alpha bit
        // fully opaque or transparent.
        PicturePtr expected;
        // Builds the reference by a route that does not involve PNG. Each branch yields a new
        // picture, which expected then owns.
        if (c.format == kZBPictureIndexed) {
            expected.reset(p->expandIndexedToPaletteFormat());
        } else if (c.format == kZBPictureRGBA5551) {
            expected.reset(p->rgba5551ToRGBA());
            // Replaces the alpha of the converted picture by one taken straight from the packed
            // pixel: the lowest bit of its second byte. A second byte of 0x35 gives 255 and 0x34
            // gives 0.
            for (int i = 0; i < expected->height; ++i)
                for (int j = 0; j < expected->width; ++j)
                    expected->row(i)[4 * j + 3] = (p->row(i)[2 * j + 1] & 1) ? 255 : 0;
        } else {
            expected.reset(p->clone());
        }
        ByteVec pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(libpngRead(png, c.readFormat, &pixels, &width, &height));
        EXPECT_EQ(width, 5);
        EXPECT_EQ(height, 4);
        // topFirstRows reorders the stored rows to the PNG's order, so the two byte sequences can
        // be compared directly.
        EXPECT_EQ(pixels, topFirstRows(*expected));
    }
}

TEST(PngWriter, FilesAndRemovalOnFailure)
{
    ZBTempDir dir;
    PicturePtr p(patterned(kZBPictureGrayAlpha, 6, 5));
    // The backslash is deliberate: savePNG must still create picture.png inside the directory,
    // where dir.read finds it by its plain name.
    ZBStringW path = ZBStringW(dir.path().c_str()) + L"\\picture.png";
    ASSERT_TRUE(p->savePNG(path, 6));
    std::string bytes = dir.read("picture.png");
    // Saving to a file and to memory at the same level must give identical bytes.
    EXPECT_EQ(ByteVec(bytes.begin(), bytes.end()), pngOf(*p, 6));
    PicturePtr loaded(ZBPicture::loadPNG(dir.wide("picture.png"), nullptr, nullptr));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->isEqual(p.get()));
    // The reader's path is taken as it is.
    EXPECT_EQ(ZBPicture::loadPNG(path, nullptr, nullptr), nullptr);

    FILE* f = tmpfile();
    EXPECT_TRUE(p->savePNGToFile(f, 6));
    // Writing leaves the position at the end of the file, so it has to go back to the start before
    // reading. The stream stays open through both calls and the test closes it.
    rewind(f);
    PicturePtr fromFile(ZBPicture::readPNGFromFile(f, nullptr, nullptr));
    fclose(f);
    ASSERT_TRUE(fromFile);
    EXPECT_TRUE(fromFile->isEqual(p.get()));

    // A picture without pixels cannot be written. The failed save must not leave an empty or
    // partial file at the path, and dir.read reports an absent file as <missing>.
    PicturePtr empty(ZBPicture::createEmpty(kZBPictureRGB));
    EXPECT_FALSE(empty->savePNG(dir.wide("empty.png"), 3));
    EXPECT_EQ(dir.read("empty.png"), "<missing>");
    EXPECT_FALSE(p->savePNGToFile(nullptr, 3));
    EXPECT_FALSE(p->writePNG(nullptr, nullptr, nullptr, 3));
}

TEST(PngWriter, MemoryFailures)
{
    PicturePtr p(patterned(kZBPictureRGB, 4, 4));
    // Deliberately wrong starting values: a failing save has to overwrite them with null and 0.
    // The pointer value 1 is compared but not dereferenced.
    unsigned char* data = reinterpret_cast<unsigned char*>(1);
    int size = 5;
    {
        // Refuses memory from the first request on. The block around it lifts the refusal before
        // the results are checked.
        ZBAllocFailure failure(0);
        EXPECT_FALSE(p->savePNGToMemory(&data, &size, 3));
    }
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);

    // The memory block grows with the file: the stored rows of an RGBA
    // picture at level 0, more bytes than the block starts with, are
    // written whole and read back.
    PicturePtr large(patterned(kZBPictureRGBA, 200, 200));
    ByteVec stored = pngOf(*large, 0);
    // 200 * 200 pixels of 4 bytes are 160000 bytes, and unpacked storage adds a filter byte per
    // row as well as the chunks, so the file must be larger than the samples.
    EXPECT_GT(stored.size(), size_t(200 * 200 * 4));
    ByteVec pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(libpngRead(stored, PNG_FORMAT_RGBA, &pixels, &width, &height));
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 200);
    EXPECT_EQ(pixels, topFirstRows(*large));
    // Whichever request is refused, the growth's among them, the writer
    // fails and hands nothing out; with them all it writes.
    int allowed = 0;
    // Lets one more request through in each round, so each request of the writer is the first to
    // be refused once. The loop ends at the first save that succeeds, and the limit of 200 keeps a
    // writer that never succeeds from looping forever.
    for (;; ++allowed) {
        ASSERT_LT(allowed, 200);
        ZBAllocFailure failure(allowed);
        // Reset in each round, because the previous failure already set both to null and 0 and
        // would hide a save that forgets to do so.
        data = reinterpret_cast<unsigned char*>(1);
        size = 5;
        if (large->savePNGToMemory(&data, &size, 0))
            break;
        EXPECT_EQ(data, nullptr) << allowed;
        EXPECT_EQ(size, 0) << allowed;
    }
    // A save under the counting object must equal the earlier one byte for byte. The object is
    // gone by now, as leaving the loop destroyed it.
    EXPECT_EQ(bytesOf(data, size), stored);
    zbx_free_hook(data);
    // Makes sure the loop really met refusals: the save failed with 0, 1 and 2 requests allowed,
    // so it needs at least three.
    EXPECT_GT(allowed, 2) << "the block, its growth and the library's own";

    PicturePtr empty(ZBPicture::createEmpty(kZBPictureRGB));
    EXPECT_FALSE(empty->savePNGToMemory(&data, &size, 3));
    EXPECT_FALSE(p->savePNGToMemory(nullptr, &size, 3));
}

// ---------------------------------------------------------------------------
// Reader
// ---------------------------------------------------------------------------

TEST(PngReader, ReadsWhatTheWriterWrites)
{
    // Alpha is the one format here that does not come back as itself. It is stored as grey, so the
    // reader returns Gray with the same bytes.
    struct Case {
        int32_t format;
        int32_t readAs;
    } cases[] = {
        {kZBPictureRGB, kZBPictureRGB},       {kZBPictureRGBA, kZBPictureRGBA},
        {kZBPictureAlpha, kZBPictureGray},    {kZBPictureGray, kZBPictureGray},
        {kZBPictureGrayAlpha, kZBPictureGrayAlpha},
    };
    for (Case const& c : cases) {
        PicturePtr p(patterned(c.format, 9, 7));
        PicturePtr back(readPng(pngOf(*p)));
        ASSERT_TRUE(back) << c.format;
        EXPECT_EQ(back->format, c.readAs);
        EXPECT_EQ(back->sourceKind, kZBPictureFromPNG);
        EXPECT_EQ(pixelBytes(*back), pixelBytes(*p)) << c.format;
    }
}

TEST(PngReader, LowAndHighBitDepths)
{
    // 1-bit grey: samples 0 and 255.
    PngSpec grey1;
    // Ten pixels of one bit need two bytes, and the unused low bits of the second are padding.
    // 0xA5 is 1010 0101 and the top of 0xC0 is 11, which expand to 255 for 1 and 0 for 0.
    grey1.width = 10;
    grey1.height = 1;
    grey1.bitDepth = 1;
    grey1.colorType = PNG_COLOR_TYPE_GRAY;
    grey1.rows = {0xA5, 0xC0};
    PicturePtr g(readPng(libpngWrite(grey1)));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->format, kZBPictureGray);
    EXPECT_EQ(pixelBytes(*g), (ByteVec{255, 0, 255, 0, 0, 255, 0, 255, 255, 255}));

    // 16-bit RGB: the high bytes.
    PngSpec rgb16;
    // Two pixels of three 16-bit samples make 12 bytes, high byte first. The sample 0x00FF tells
    // cutting from rounding: dropping the low byte gives 0, while scaling to the nearest 8-bit
    // value would give 1.
    rgb16.width = 2;
    rgb16.height = 1;
    rgb16.bitDepth = 16;
    rgb16.colorType = PNG_COLOR_TYPE_RGB;
    rgb16.rows = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0x00, 0x00, 0xFF, 0x80, 0x80};
    PicturePtr r(readPng(libpngWrite(rgb16)));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->format, kZBPictureRGB);
    EXPECT_EQ(pixelBytes(*r), (ByteVec{0x12, 0x56, 0x9A, 0xFF, 0x00, 0x80}));

    // 16-bit grey and alpha.
    PngSpec ga16;
    // The alpha is reduced in the same way as the grey: 0x4001 becomes 0x40 and 0xC002 becomes
    // 0xC0.
    ga16.width = 1;
    ga16.height = 1;
    ga16.bitDepth = 16;
    ga16.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    ga16.rows = {0x40, 0x01, 0xC0, 0x02};
    PicturePtr a(readPng(libpngWrite(ga16)));
    ASSERT_TRUE(a);
    EXPECT_EQ(pixelBytes(*a), (ByteVec{0x40, 0xC0}));
}

TEST(PngReader, Palettes)
{
    // The palette format is chosen by the content. Entries whose three colours are equal make it
    // grey, and an alpha below 255 adds the alpha variant, so a tRNS chunk holding just 255 still
    // gives plain RGB.
    struct Case {
        char const* name;
        ByteVec palette;
        ByteVec alphas;
        int32_t paletteFormat;
    } cases[] = {
        {"colour, short tRNS", {10, 20, 30, 40, 50, 60, 70, 80, 90}, {0, 128}, kZBPaletteRGBA},
        {"colour, opaque tRNS", {10, 20, 30, 40, 50, 60}, {255}, kZBPaletteRGB},
        {"colour", {10, 20, 30, 40, 50, 60}, {}, kZBPaletteRGB},
        {"grey", {10, 10, 10, 90, 90, 90}, {}, kZBPaletteGray},
        {"grey, tRNS", {10, 10, 10, 90, 90, 90}, {7}, kZBPaletteGrayAlpha},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Both depths must give one byte per index in the picture. At depth 2 four indices share a
        // byte, the first in the highest bits: 0x45 is 01 00 01 01, which reads as 1 0 1 1.
        for (int depth : {2, 8}) {
            PngSpec spec;
            spec.width = 4;
            spec.height = 2;
            spec.bitDepth = depth;
            spec.colorType = PNG_COLOR_TYPE_PALETTE;
            spec.palette = c.palette;
            spec.alphas = c.alphas;
            // Indices 1 0 1 1 / 0 1 0 0, top row first.
            spec.rows = depth == 2 ? ByteVec{0x45, 0x10} : ByteVec{1, 0, 1, 1, 0, 1, 0, 0};
            PicturePtr p(readPng(libpngWrite(spec)));
            ASSERT_TRUE(p);
            ZBPictureIndexed const* indexed = p->asIndexed();
            ASSERT_NE(indexed, nullptr);
            EXPECT_EQ(indexed->paletteFormat, c.paletteFormat);
            // The count comes from the colours in the file, not from the bit depth: nine bytes
            // make 3 entries, although two bits could address 4.
            int count = static_cast<int>(c.palette.size() / 3);
            EXPECT_EQ(indexed->paletteCount, count);
            for (int k = 0; k < count; ++k) {
                // Entries beyond the end of the tRNS data are opaque. In the first case entries 0
                // and 1 take 0 and 128, and entry 2 gets 255.
                ByteVec entry = {c.palette[3 * k], c.palette[3 * k + 1], c.palette[3 * k + 2],
                                 static_cast<unsigned char>(k < int(c.alphas.size()) ? c.alphas[k] : 255)};
                EXPECT_EQ(ByteVec(indexed->palette[k], indexed->palette[k] + 4), entry) << k;
            }
            EXPECT_EQ(ByteVec(p->row(1), p->row(1) + 4), (ByteVec{1, 0, 1, 1})) << "the top row is stored last";
            EXPECT_EQ(ByteVec(p->row(0), p->row(0) + 4), (ByteVec{0, 1, 0, 0}));
            EXPECT_EQ(p->sourceKind, kZBPictureFromPNG);
        }
    }
}

// A grey PNG with a transparent grey reads as grey with alpha: the rows
// never take more than the picture's stride.
TEST(PngReader, TransparentGreyBecomesAlpha)
{
    for (int depth : {8, 4}) {
        PngSpec spec;
        spec.width = 3;
        spec.height = 1;
        spec.bitDepth = depth;
        spec.colorType = PNG_COLOR_TYPE_GRAY;
        spec.rows = depth == 8 ? ByteVec{5, 9, 5} : ByteVec{0x59, 0x50};
        spec.transGray = 5;
        PicturePtr p(readPng(libpngWrite(spec)));
        ASSERT_TRUE(p) << depth;
        EXPECT_EQ(p->format, kZBPictureGrayAlpha);
        // Four-bit samples are spread over the full range by a factor of 17, since 15 * 17 = 255;
        // 5 becomes 85 and 9 becomes 153. The transparent value is given at the file's own depth,
        // so it must be matched against 5 before the spreading.
        unsigned char five = depth == 8 ? 5 : 5 * 17, nine = depth == 8 ? 9 : 9 * 17;
        EXPECT_EQ(pixelBytes(*p), (ByteVec{five, 0, nine, 255, five, 0})) << depth;
    }
    // An RGB PNG with a transparent colour stays RGB.
    PngSpec rgb;
    // The single pixel has 2 in each channel, the same value as transGray, so nothing but the
    // pixel format decides whether an alpha appears.
    rgb.width = 1;
    rgb.height = 1;
    rgb.colorType = PNG_COLOR_TYPE_RGB;
    rgb.rows = {2, 2, 2};
    rgb.transGray = 2;
    ByteVec png = libpngWrite(rgb);
    PicturePtr plain(readPng(png));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->format, kZBPictureRGB);
    EXPECT_EQ(pixelBytes(*plain), (ByteVec{2, 2, 2}));
}

TEST(PngReader, InterlacedReadsLikeItsTwin)
{
    // Both files come from one spec and differ only in the interlaced flag. At 13 x 11 the picture
    // is large enough for each of the seven interlace passes to contain pixels.
    PngSpec spec;
    spec.width = 13;
    spec.height = 11;
    spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    spec.rows = sampleRows(13, 11, 4);
    ByteVec flat = libpngWrite(spec);
    spec.interlaced = true;
    ByteVec interlaced = libpngWrite(spec);
    PngHeader h;
    // Confirms that the second file really is interlaced; otherwise the test would compare two
    // flat files and prove nothing.
    ASSERT_TRUE(pngHeader(interlaced, &h));
    ASSERT_EQ(h.interlace, 1);

    PicturePtr a(readPng(flat));
    int calls = 0;
    PicturePtr b(readPng(interlaced, countCalls, &calls));
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_TRUE(a->isEqual(b.get()));
    // Ties the flat picture to the original samples, so two readings that are wrong in the same
    // way do not pass.
    EXPECT_EQ(topFirstRows(*a), spec.rows);
    EXPECT_GE(calls, 7) << "at least once per pass";
}

TEST(PngReader, ProgressAndCancel)
{
    // Rows of more than 64 KB: one row per report, and the reading ends.
    PicturePtr wide(patterned(kZBPictureRGB, 30000, 3));
    // A row is 30000 * 3 = 90000 bytes, more than 65536. Three rows must therefore give exactly
    // three reports, neither none nor an endless series.
    ByteVec png = pngOf(*wide, 1);
    int calls = 0;
    PicturePtr back(readPng(png, countCalls, &calls));
    ASSERT_TRUE(back);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(back->isEqual(wide.get()));

    calls = 0;
    // Cancelling at the first report must end the reading after that one call and yield no
    // picture, not one with some rows filled.
    EXPECT_EQ(readPng(png, cancelAtOnce, &calls), nullptr);
    EXPECT_EQ(calls, 1);
}

TEST(PngReader, DamagedData)
{
    PicturePtr p(patterned(kZBPictureRGB, 20, 20));
    ByteVec png = pngOf(*p);
    // The header case keeps 20 bytes: the signature (8), the chunk's length and type (8) and the
    // first 4 of the 13 bytes of IHDR data, so the width is there but the height is not.
    struct Case {
        char const* name;
        ByteVec bytes;
    } cases[] = {
        {"cut in the image data", ByteVec(png.begin(), png.begin() + png.size() / 2)},
        {"cut in the header", ByteVec(png.begin(), png.begin() + 20)},
        {"junk", ByteVec(10, 0x42)},
        {"empty", ByteVec()},
    };
    for (Case const& c : cases)
        EXPECT_EQ(readPng(c.bytes), nullptr) << c.name;
    ByteVec badCrc = png;
    // The signature, length, type and 13 data bytes fill offsets 0 to 28, so byte 30 lies in the
    // chunk's CRC. Width and height are still intact, and the picture must be refused for the
    // checksum alone.
    badCrc[30] ^= 0xFF; // inside IHDR
    EXPECT_EQ(readPng(badCrc), nullptr);
    EXPECT_EQ(ZBPicture::readPNG(nullptr, nullptr, 5, nullptr, nullptr), nullptr);
    EXPECT_EQ(ZBPicture::readPNGFromFile(nullptr, nullptr, nullptr), nullptr);

    // Comes last because it affects every later request in the test; the PNG it is tried on was
    // encoded before.
    ZBAllocFailure failure(0);
    EXPECT_EQ(readPng(png), nullptr);
}

TEST(PngReader, SizeQueries)
{
    PicturePtr p(patterned(kZBPictureRGB, 17, 9));
    ByteVec png = pngOf(*p);
    int width = -1, height = -1;
    EXPECT_TRUE(ZBPicture::getPNGSize(png.data(), static_cast<int>(png.size()), &width, &height));
    EXPECT_EQ(width, 17);
    EXPECT_EQ(height, 9);

    // Set to -1 so the zeros checked below can only come from the call: a failed query has to
    // clear both values.
    width = height = -1;
    ByteVec junk(10, 0x42);
    EXPECT_FALSE(ZBPicture::getPNGSize(junk.data(), 10, &width, &height));
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    // The cast picks the overload for a block in memory, as a bare nullptr would fit several of
    // them.
    EXPECT_FALSE(ZBPicture::getPNGSize(static_cast<unsigned char const*>(nullptr), 5, &width, &height));

    ZBInMemStream in(png.data(), static_cast<int>(png.size()));
    width = height = 0;
    EXPECT_TRUE(ZBPicture::getPNGSize(&in, &width, &height));
    EXPECT_EQ(width, 17);
    EXPECT_FALSE(ZBPicture::getPNGSize(static_cast<ZBInStreamBase*>(nullptr), &width, &height));
    // The width still held 17 from the query before, so the 0 shows that a null stream clears it
    // too.
    EXPECT_EQ(width, 0);

    FILE* f = tmpfile();
    fwrite(png.data(), 1, png.size(), f);
    rewind(f);
    width = height = 0;
    EXPECT_TRUE(ZBPicture::getPNGSize(f, &width, &height));
    EXPECT_EQ(height, 9);
    // Reading the header moved the file position, so the file has to be rewound before the next
    // overload can find the signature. That overload also takes a block of bytes and its length,
    // here none.
    rewind(f);
    EXPECT_TRUE(ZBPicture::getPNGSize(f, nullptr, 0, &width, &height));
    fclose(f);
    EXPECT_FALSE(ZBPicture::getPNGSize(static_cast<FILE*>(nullptr), &width, &height));
}
