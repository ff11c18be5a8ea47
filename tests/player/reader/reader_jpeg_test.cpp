// The SWF reader's JPEG bitmaps: JPEGTables, DefineBits, DefineBitsJPEG2
// and DefineBitsJPEG3, on JPEG data made with libjpeg and pixels checked
// against the library's own decoder program (djpeg -dct int).
#include "player/reader/reader.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "player/model/bitmap.h"
#include "player/model/image.h"
#include "reader_fixture.h"
#include "support/run_command.h"
#include "support/swf_walker.h"
#include "support/temp_dir.h"

namespace {

using namespace zfread;

// What a JPEG made for a test looks like.
struct JpegSpec {
    int width = 13;
    int height = 9;
    int components = 3; // 1 grey, 3 RGB, 4 CMYK
    bool progressive = false;
};

// Pixel bytes of a pattern: smooth enough to survive compression visibly.
Bytes patternPixels(JpegSpec const& spec)
{
    Bytes rows;
    for (int y = 0; y < spec.height; ++y) {
        for (int x = 0; x < spec.width; ++x) {
            for (int c = 0; c < spec.components; ++c)
                rows.push_back(uint8_t((x * 17 + y * 23 + c * 80) & 0xFF));
        }
    }
    return rows;
}

// A JPEG as libjpeg writes it; with tables set, the image is abbreviated
// (no tables) and the tables go into their own datastream.
Bytes jpegOf(JpegSpec const& spec, Bytes* tables = nullptr)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    c.image_width = JDIMENSION(spec.width);
    c.image_height = JDIMENSION(spec.height);
    c.input_components = spec.components;
    c.in_color_space = spec.components == 1 ? JCS_GRAYSCALE : spec.components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    if (spec.progressive)
        jpeg_simple_progression(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (tables) {
        jpeg_mem_dest(&c, &out, &size);
        jpeg_write_tables(&c);
        tables->assign(out, out + size);
        free(out);
        out = nullptr;
        size = 0;
    }
    jpeg_mem_dest(&c, &out, &size);
    jpeg_start_compress(&c, tables ? FALSE : TRUE);
    Bytes rows = patternPixels(spec);
    size_t stride = size_t(spec.width) * size_t(spec.components);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = rows.data() + c.next_scanline * stride;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    Bytes bytes(out, out + size);
    free(out);
    jpeg_destroy_compress(&c);
    return bytes;
}

// The pixels djpeg decodes the file to with the integer slow DCT: its
// PNM's bytes after the header (grey or RGB), and the size.
struct Decoded {
    bool ok = false;
    int width = 0;
    int height = 0;
    Bytes pixels;
};

Decoded djpeg(Bytes const& jpeg)
{
    Decoded d;
    ZBTempDir dir;
    std::string in = dir.file("in.jpg");
    std::string out = dir.file("out.pnm");
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<char const*>(jpeg.data()), std::streamsize(jpeg.size()));
    ZBCommandResult r = zbRunCommand("djpeg -dct int -pnm -outfile '" + out + "' '" + in + "'");
    if (!r.ran || r.status != 0)
        return d;
    std::ifstream f(out, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    f >> magic >> d.width >> d.height >> maxValue;
    f.get();
    Bytes data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    d.pixels = data;
    d.ok = (magic == "P5" || magic == "P6") && maxValue == 255;
    return d;
}

// Loads the movie with a reader whose JPEG memory limit may be lowered.
struct JpegLoad {
    ZFPlayer player;
    bool ok = false;

    explicit JpegLoad(Bytes const& file, long memoryLimit = ZFReader::kJPEGMemoryLimit)
    {
        EXPECT_TRUE(player.init());
        ZFReader reader;
        reader.jpegMemoryLimit = memoryLimit;
        ok = reader.loadFromMemory(file.data(), file.data() + 8, int32_t(file.size() - 8), &player);
    }
    ZFBitmap* bitmap(int id) const
    {
        ZFDictionary* d = player.dictionary;
        ZFChar* c = id < d->chars.count ? d->chars.data[id] : nullptr;
        return c && c->kind == ZFChar::kBitmap ? static_cast<ZFBitmap*>(c) : nullptr;
    }
    bool marked() const
    {
        ZFDictionary* d = player.dictionary;
        return 99 < d->chars.count && d->chars.data[99];
    }
};

Bytes movie(SwfFileBuilder& file, bool walk)
{
    file.tag(2, SwfWriter().u16(99).rect(0, 20, 0, 20).u8(0).u8(0).u8(0).shapeEnd());
    file.showFrame().end();
    Bytes bytes = file.build();
    if (walk) {
        SwfWalkOptions options;
        options.backgroundFirst = false;
        SwfMovie walked = swfWalk(bytes, options);
        EXPECT_TRUE(walked.ok()) << walked.report();
    }
    return bytes;
}

// The image's colour (or grey) bytes without alpha, in red, green, blue
// order, rows packed.
Bytes colourBytes(ZFImage const* image)
{
    Bytes out;
    int step = ZFImage::bytesPerPixel(image->format);
    bool colour = image->format == ZFImage::kColor || image->format == ZFImage::kColorAlpha;
    for (int y = 0; y < image->height; ++y) {
        uint8_t const* p = image->pixels + size_t(y) * size_t(image->stride);
        for (int x = 0; x < image->width; ++x, p += step) {
            if (colour) {
                out.push_back(p[2]);
                out.push_back(p[1]);
                out.push_back(p[0]);
            } else {
                out.push_back(p[0]);
            }
        }
    }
    return out;
}

// --- Images equal the library's decoder's ------------------------------------

TEST(ZFReaderJPEG, SelfContainedImagesDecodeAsTheLibraryDoes)
{
    struct Case {
        std::string what;
        JpegSpec spec;
        int format;
    } const cases[] = {
        {"RGB", {13, 9, 3, false}, ZFImage::kColor},
        {"grey", {13, 9, 1, false}, ZFImage::kGrey},
        {"progressive", {40, 33, 3, true}, ZFImage::kColor},
        {"progressive grey", {17, 8, 1, true}, ZFImage::kGrey},
    };
    for (Case const& c : cases) {
        Bytes jpeg = jpegOf(c.spec);
        Decoded want = djpeg(jpeg);
        ASSERT_TRUE(want.ok) << c.what;
        SwfFileBuilder file;
        file.tag(21, SwfWriter().u16(3).raw(jpeg));
        JpegLoad l(movie(file, true));
        ZFBitmap* b = l.bitmap(3);
        ASSERT_NE(b, nullptr) << c.what;
        EXPECT_TRUE(l.marked()) << c.what;
        EXPECT_EQ(b->image->format, c.format) << c.what;
        EXPECT_EQ(b->width, want.width) << c.what;
        EXPECT_EQ(b->height, want.height) << c.what;
        EXPECT_EQ(colourBytes(b->image), want.pixels) << c.what;
    }
}

TEST(ZFReaderJPEG, AlphaPlanes)
{
    for (int components : {3, 1}) {
        JpegSpec spec;
        spec.components = components;
        Bytes jpeg = jpegOf(spec);
        Decoded want = djpeg(jpeg);
        ASSERT_TRUE(want.ok);
        Bytes alpha;
        for (int k = 0; k < spec.width * spec.height; ++k)
            alpha.push_back(uint8_t(k * 3));
        SwfFileBuilder file;
        file.tag(35, SwfWriter().u16(3).u32(uint32_t(jpeg.size())).raw(jpeg).raw(zlibOf(alpha)));
        JpegLoad l(movie(file, true));
        ZFBitmap* b = l.bitmap(3);
        ASSERT_NE(b, nullptr) << components;
        ZFImage const* image = b->image;
        EXPECT_EQ(b->hasAlpha, 1);
        // Colour with alpha as the fourth byte; grey with alpha at the odd
        // positions.
        int step = components == 3 ? 4 : 2;
        EXPECT_EQ(image->format, components == 3 ? ZFImage::kColorAlpha : ZFImage::kGreyAlpha);
        EXPECT_EQ(colourBytes(image), want.pixels);
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
                uint8_t got = image->pixels[size_t(y) * size_t(image->stride) + size_t(x * step + step - 1)];
                ASSERT_EQ(got, alpha[size_t(y * image->width + x)]) << x << "," << y;
            }
        }
    }
}

TEST(ZFReaderJPEG, TablesAndAbbreviatedImages)
{
    // One JPEGTables, two DefineBits decoding with the same tables.
    JpegSpec a;
    JpegSpec b;
    b.width = 21;
    b.height = 4;
    Bytes tables;
    Bytes imageA = jpegOf(a, &tables);
    Bytes tablesB;
    Bytes imageB = jpegOf(b, &tablesB);
    ASSERT_EQ(tables, tablesB);
    // What the library makes of tables and image in one datastream.
    Bytes joinedA(tables.begin(), tables.end() - 2);
    joinedA.insert(joinedA.end(), imageA.begin() + 2, imageA.end());
    Bytes joinedB(tables.begin(), tables.end() - 2);
    joinedB.insert(joinedB.end(), imageB.begin() + 2, imageB.end());
    Decoded wantA = djpeg(joinedA);
    Decoded wantB = djpeg(joinedB);
    ASSERT_TRUE(wantA.ok && wantB.ok);

    SwfFileBuilder file;
    file.tag(8, tables).tag(6, SwfWriter().u16(3).raw(imageA)).tag(6, SwfWriter().u16(4).raw(imageB));
    JpegLoad l(movie(file, true));
    ASSERT_NE(l.bitmap(3), nullptr);
    ASSERT_NE(l.bitmap(4), nullptr);
    EXPECT_EQ(colourBytes(l.bitmap(3)->image), wantA.pixels);
    EXPECT_EQ(colourBytes(l.bitmap(4)->image), wantB.pixels);
    EXPECT_TRUE(l.marked());

    // A tables-only datastream ahead of the image in DefineBitsJPEG2.
    Bytes both = tables;
    both.insert(both.end(), imageA.begin(), imageA.end());
    SwfFileBuilder joined;
    joined.tag(21, SwfWriter().u16(3).raw(both));
    JpegLoad j(movie(joined, false));
    ASSERT_NE(j.bitmap(3), nullptr);
    EXPECT_EQ(colourBytes(j.bitmap(3)->image), wantA.pixels);
}

TEST(ZFReaderJPEG, EndMarkerAheadOfStartIsExchanged)
{
    // Data opening FF D9 FF D8 reads as FF D8 FF D9 (an empty datastream)
    // and the image after it.
    JpegSpec spec;
    Bytes jpeg = jpegOf(spec);
    Decoded want = djpeg(jpeg);
    Bytes data = {0xFF, 0xD9, 0xFF, 0xD8};
    data.insert(data.end(), jpeg.begin(), jpeg.end());
    SwfFileBuilder file;
    file.tag(21, SwfWriter().u16(3).raw(data));
    JpegLoad l(movie(file, false));
    ASSERT_NE(l.bitmap(3), nullptr);
    EXPECT_EQ(colourBytes(l.bitmap(3)->image), want.pixels);

    // JPEGTables data opening FF D9 FF D8 is changed in the buffer (an
    // empty datastream, read as tables only); FF D8 FF D9 stays.
    struct Case {
        Bytes data;
        Bytes after;
    } const cases[] = {
        {{0xFF, 0xD9, 0xFF, 0xD8}, {0xFF, 0xD8, 0xFF, 0xD9}},
        {{0xFF, 0xD8, 0xFF, 0xD9}, {0xFF, 0xD8, 0xFF, 0xD9}},
        {{0x00, 0xD9, 0x00, 0xD8, 0xFF, 0xD8, 0xFF, 0xD9}, {0x00, 0xD8, 0x00, 0xD9}},
    };
    for (Case const& c : cases) {
        FieldReader r(c.data);
        bool read = r->readJPEGTables(uint32_t(c.data.size()));
        EXPECT_EQ(Bytes(r->buffer, r->buffer + 4), c.after);
        // The first and third bytes are not examined; the library then
        // refuses what does not open with a marker.
        EXPECT_EQ(read, c.data[0] == 0xFF);
        EXPECT_EQ(r->jpegTables != nullptr, read);
    }
}

// The offset of the SOF marker's precision byte, or 0.
size_t sofAt(Bytes const& jpeg)
{
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2))
            return i + 4;
    }
    return 0;
}

// Where the coded data of the first scan begins: after the scan header.
size_t scanDataAt(Bytes const& jpeg)
{
    for (size_t i = 2; i + 3 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            return i + 2 + (size_t(jpeg[i + 2]) << 8 | jpeg[i + 3]);
    }
    return 0;
}

TEST(ZFReaderJPEG, FailingImages)
{
    JpegSpec cmyk;
    cmyk.components = 4;
    Bytes twelve = jpegOf(JpegSpec());
    size_t sof = sofAt(twelve);
    ASSERT_NE(sof, 0u);
    twelve[sof] = 12;
    Bytes plain = jpegOf(JpegSpec());
    Bytes cut(plain.begin(), plain.begin() + 40);
    // The library would fill what follows a premature end with grey.
    size_t data = scanDataAt(plain);
    ASSERT_NE(data, 0u);
    Bytes cutAtScan(plain.begin(), plain.begin() + long(data));
    Bytes endAtScan = cutAtScan;
    endAtScan.push_back(0xFF);
    endAtScan.push_back(0xD9);
    Bytes tables;
    Bytes abbreviated = jpegOf(JpegSpec(), &tables);
    size_t abbreviatedData = scanDataAt(abbreviated);
    ASSERT_NE(abbreviatedData, 0u);
    Bytes abbreviatedCut(abbreviated.begin(), abbreviated.begin() + long(abbreviatedData + 4));
    struct Case {
        std::string what;
        int code;
        SwfWriter body;
    } const cases[] = {
        {"CMYK", 21, SwfWriter().u16(3).raw(jpegOf(cmyk))},
        {"12 bits", 21, SwfWriter().u16(3).raw(twelve)},
        {"not JPEG", 21, SwfWriter().u16(3).raw(Bytes(50, 0x42))},
        {"cut", 21, SwfWriter().u16(3).raw(cut)},
        {"3 bytes", 21, SwfWriter().u16(3).raw(Bytes{0xFF, 0xD8, 0xFF})},
        {"no data", 21, SwfWriter().u16(3)},
        {"alpha not zlib", 35, SwfWriter().u16(3).u32(uint32_t(plain.size())).raw(plain).raw(Bytes(20, 7))},
        {"alpha offset past the data", 35, SwfWriter().u16(3).u32(uint32_t(plain.size() + 1)).raw(plain)},
        {"alpha a byte short", 35,
         SwfWriter().u16(3).u32(uint32_t(plain.size())).raw(plain).raw(zlibOf(Bytes(13 * 9 - 1, 1)))},
        {"alpha a byte long", 35,
         SwfWriter().u16(3).u32(uint32_t(plain.size())).raw(plain).raw(zlibOf(Bytes(13 * 9 + 1, 1)))},
        {"DefineBits without tables", 6, SwfWriter().u16(3).raw(plain)},
        {"cut after the scan header", 21, SwfWriter().u16(3).raw(cutAtScan)},
        {"cut before the end marker", 21, SwfWriter().u16(3).raw(Bytes(plain.begin(), plain.end() - 2))},
        {"end marker after the scan header", 21, SwfWriter().u16(3).raw(endAtScan)},
        {"alpha after a cut image", 35,
         SwfWriter().u16(3).u32(uint32_t(cutAtScan.size())).raw(cutAtScan).raw(zlibOf(Bytes(13 * 9, 1)))},
        {"DefineBits cut in the scan", 6, SwfWriter().u16(3).raw(abbreviatedCut)},
    };
    for (Case const& c : cases) {
        SwfFileBuilder file;
        if (c.code == 6 && c.what != "DefineBits without tables")
            file.tag(8, tables);
        file.tag(c.code, c.body);
        JpegLoad l(movie(file, false));
        EXPECT_TRUE(l.ok) << c.what;
        EXPECT_EQ(l.bitmap(3), nullptr) << c.what;
        EXPECT_FALSE(l.marked()) << c.what;
    }
}

TEST(ZFReaderJPEG, ShortTagsFail)
{
    Bytes tables;
    jpegOf(JpegSpec(), &tables);
    // DefineBits of 0 to 2 bytes after good tables; JPEGTables of fewer
    // than 4 bytes.
    for (int n = 0; n <= 2; ++n) {
        SwfFileBuilder file;
        Bytes body = {3, 0};
        body.resize(size_t(n));
        file.tag(8, tables).tag(6, body);
        JpegLoad l(movie(file, false));
        EXPECT_FALSE(l.marked()) << n;
    }
    for (int n = 0; n < 4; ++n) {
        SwfFileBuilder file;
        file.tag(8, Bytes(tables.begin(), tables.begin() + n));
        JpegLoad l(movie(file, false));
        EXPECT_FALSE(l.marked()) << n;
    }
    // Broken tables fail their tag.
    SwfFileBuilder broken;
    broken.tag(8, Bytes{0x00, 0x01, 0x02, 0x03, 0x04});
    JpegLoad b(movie(broken, false));
    EXPECT_FALSE(b.marked());
}

TEST(ZFReaderJPEG, TheLibrarysMemoryIsBounded)
{
    // A progressive 65500 x 65500 JPEG: its image block alone would pass
    // the one-block limit, so the tag fails before the library takes any
    // working memory for the whole image's coefficients.
    JpegSpec spec;
    spec.progressive = true;
    Bytes huge = jpegOf(spec);
    size_t sof = sofAt(huge);
    ASSERT_NE(sof, 0u);
    huge[sof + 1] = 0xFF;
    huge[sof + 2] = 0xDC;
    huge[sof + 3] = 0xFF;
    huge[sof + 4] = 0xDC;
    SwfFileBuilder file;
    file.tag(21, SwfWriter().u16(3).raw(huge));
    JpegLoad l(movie(file, false));
    EXPECT_EQ(l.bitmap(3), nullptr);

    // A lowered limit refuses what the default takes.
    spec.width = 1000;
    spec.height = 1000;
    SwfFileBuilder normal;
    normal.tag(21, SwfWriter().u16(3).raw(jpegOf(spec)));
    Bytes bytes = movie(normal, true);
    EXPECT_NE(JpegLoad(bytes).bitmap(3), nullptr);
    EXPECT_EQ(JpegLoad(bytes, 1L << 20).bitmap(3), nullptr);
}

} // namespace
