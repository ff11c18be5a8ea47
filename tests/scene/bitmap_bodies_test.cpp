/*
 * Runs the bitmap body writers and the JPEG segment functions on small pictures and hand-made byte
 * sequences, and checks the bytes they produce. The body tests share one path: a helper writes a
 * picture into a memory stream, a splitter takes the body apart, and zlib or a libjpeg reader
 * decodes the pieces for comparison with expected values. The flip argument decides whether the
 * first stored row comes first in the bitmap, so the format tests run with both values and reorder
 * their expected rows to match. The helpers hand back the tag and the success flag through
 * pointers, and the tests assert success before they look into the body.
 */
#include "scene/bitmap.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "io/memory_streams.h"
#include "media/picture_fixtures.h"

namespace {

// zlib data inflated with zlib's own inflater; false when it is not one
// complete stream or bytes follow it.
bool inflateAll(unsigned char const* data, size_t size, ByteVec* out)
{
    z_stream z;
    // Zeroed allocator fields make zlib use its own malloc and free, and inflateInit also looks at
    // next_in and avail_in, so the structure must be cleared before the call.
    memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK)
        return false;
    // The zlib field is not const by default, but inflate only reads through it.
    z.next_in = const_cast<unsigned char*>(data);
    z.avail_in = uInt(size);
    unsigned char buffer[4096];
    int result;
    // Each turn offers an empty buffer and appends what was filled: 10000 bytes arrive as 4096,
    // 4096 and 1808. A stream that is cut short cannot loop forever, because inflate returns
    // Z_BUF_ERROR once it can make no progress.
    do {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        out->insert(out->end(), buffer, buffer + (sizeof buffer - z.avail_out));
    } while (result == Z_OK);
    // Z_STREAM_END comes only after the checksum at the end of the stream has matched. Input left
    // over at that point means that other bytes follow the stream.
    bool whole = result == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return whole;
}

// Reads the lowest byte first, so 0x10 0x27 0x00 0x00 gives 10000. The bytes are widened before
// the shift because a top byte of 128 or more would overflow a signed int. The caller must make
// sure that four bytes exist at the position.
uint32_t le32(ByteVec const& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

uint16_t le16(ByteVec const& b, size_t at)
{
    return uint16_t(b[at] | b[at + 1] << 8);
}

// The stored rows of a picture's pixel bytes in bitmap order: with flip the
// first stored row first, else the last.
ByteVec bitmapRows(ZBPicture const& picture, bool flip)
{
    return flip ? pixelBytes(picture) : topFirstRows(picture);
}

// A JPEG3 body split up: the JPEG data and the inflated alpha plane.
struct Jpeg3 {
    ByteVec jpeg;
    ByteVec alpha;
};

// The layout is a four-byte JPEG length, the JPEG itself, then a zlib stream that must reach
// exactly to the end of the body. The alpha bytes are appended, so parts has to be a fresh object.
bool splitJpeg3(ByteVec const& body, Jpeg3* parts)
{
    if (body.size() < 4)
        return false;
    uint32_t size = le32(body, 0);
    // The subtraction cannot go below zero after the check above. Adding 4 to size instead could
    // wrap in 32 bits: 0xFFFFFFFE would become 2 and pass.
    if (size > body.size() - 4)
        return false;
    parts->jpeg.assign(body.begin() + 4, body.begin() + 4 + size);
    return inflateAll(body.data() + 4 + size, body.size() - 4 - size, &parts->alpha);
}

// Writes at quality 90. The bytes are returned even when the writer fails, so the caller has to
// test ok before using them.
ByteVec jpegBody(ZBPicture* picture, bool flip, uint8_t* tag, bool* ok)
{
    ZBOutMemStream out;
    *ok = fgWriteJPEGBits(picture, out, 90, *tag, flip);
    return bytesOf(out.data, out.size);
}

ByteVec losslessBody(ZBPicture* picture, bool flip, uint8_t* tag, bool* ok)
{
    ZBOutMemStream out;
    *ok = fgWriteLosslessBits(picture, out, *tag, flip);
    return bytesOf(out.data, out.size);
}

// The picture factories used here return raw pointers, and this type deletes the picture when the
// test ends, including on an early return from a failed ASSERT.
typedef std::unique_ptr<ZBPicture> Owned;

TEST(JpegBits, AnRgbPictureIsPlainJpegInEitherRowOrder)
{
    Owned picture(patterned(kZBPictureRGB, 16, 8));
    for (bool flip : {true, false}) {
        SCOPED_TRACE(flip);
        // Both start at values that the assertions below reject, so a writer that leaves them
        // unset fails the test.
        uint8_t tag = 0;
        bool ok = false;
        ByteVec body = jpegBody(picture.get(), flip, &tag, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(tag, kFGTagDefineBitsJPEG2);
        JpegImage image;
        ASSERT_TRUE(libjpegRead(body, &image));
        EXPECT_EQ(image.width, 16);
        EXPECT_EQ(image.height, 8);
        EXPECT_EQ(image.components, 3);
        // A patterned picture is hard on JPEG; the rows must still match
        // their order far better than the reversed order does.
        ByteVec expected = bitmapRows(*picture, flip);
        ByteVec reversed = bitmapRows(*picture, !flip);
        EXPECT_LT(maxDifference(image.pixels, expected), maxDifference(image.pixels, reversed));
    }
}

TEST(JpegBits, FlatColoursComeBackCloseInTheirRowOrder)
{
    // Two flat halves, each whole blocks of the encoder: stored rows 0..15
    // dark, 16..31 light.
    Owned picture(filled(kZBPictureRGB, 16, 32, {30, 60, 90}));
    // The three copied bytes are 200, 180 and 160, the same colour as the light row built below.
    // The count of 3 leaves out the terminating zero of the literal.
    for (int i = 16; i < 32; ++i)
        for (int j = 0; j < 16; ++j)
            memcpy(picture->row(i) + 3 * j, "\xC8\xB4\xA0", 3);
    ByteVec dark, light;
    for (int j = 0; j < 16; ++j) {
        dark.insert(dark.end(), {30, 60, 90});
        light.insert(light.end(), {200, 180, 160});
    }
    for (bool flip : {true, false}) {
        SCOPED_TRACE(flip);
        uint8_t tag = 0;
        bool ok = false;
        ByteVec body = jpegBody(picture.get(), flip, &tag, &ok);
        ASSERT_TRUE(ok);
        JpegImage image;
        ASSERT_TRUE(libjpegRead(body, &image));
        // The slices below take 48 bytes, one row of 16 pixels of 3 bytes, from both ends, so a
        // wrong size must stop the test first.
        ASSERT_EQ(image.pixels.size(), size_t(16 * 32 * 3));
        // The first and last rows of the bitmap, away from the edge where
        // the decoder blends the halves.
        ByteVec first(image.pixels.begin(), image.pixels.begin() + 48);
        ByteVec last(image.pixels.end() - 48, image.pixels.end());
        // With flip, stored row 0 is the first bitmap row and therefore dark. Without it stored
        // row 31 comes first, which is light.
        EXPECT_LE(maxDifference(first, flip ? dark : light), 4);
        EXPECT_LE(maxDifference(last, flip ? light : dark), 4);
    }
    // The caller's picture is left as it was.
    EXPECT_EQ(picture->row(0)[0], 30);
}

TEST(JpegBits, AGreyPictureStaysGrey)
{
    Owned picture(filled(kZBPictureGray, 8, 8, {77}));
    uint8_t tag = 0;
    bool ok = false;
    ByteVec body = jpegBody(picture.get(), true, &tag, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(tag, kFGTagDefineBitsJPEG2);
    JpegImage image;
    ASSERT_TRUE(libjpegRead(body, &image));
    EXPECT_EQ(image.components, 1);
    EXPECT_LE(maxDifference(image.pixels, ByteVec(64, 77)), 2);
}

TEST(JpegBits, AlphaTravelsInItsOwnPlaneWithPremultipliedColours)
{
    // Alpha 128 is stored as 129, and the colours multiplied by 129 / 255.
    Owned picture(filled(kZBPictureRGBA, 8, 8, {200, 100, 50, 128}));
    uint8_t tag = 0;
    bool ok = false;
    ByteVec body = jpegBody(picture.get(), true, &tag, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(tag, kFGTagDefineBitsJPEG3);
    Jpeg3 parts;
    ASSERT_TRUE(splitJpeg3(body, &parts));
    // The plane is compressed without loss and must match exactly, while the colours below get a
    // tolerance for the JPEG coding.
    EXPECT_EQ(parts.alpha, ByteVec(64, 129));
    JpegImage image;
    ASSERT_TRUE(libjpegRead(parts.jpeg, &image));
    // The integer divisions round down, so each pixel is expected as 101, 50, 25.
    ByteVec expected;
    for (int k = 0; k < 64; ++k)
        expected.insert(expected.end(), {200 * 129 / 255, 100 * 129 / 255, 50 * 129 / 255});
    EXPECT_LE(maxDifference(image.pixels, expected), 3);
}

// The picture is made by a function so that it is built only when its case runs, and the loop then
// owns it.
struct AlphaCase {
    char const* name;
    std::function<ZBPicture*()> make;
    ByteVec plane; // the alpha plane of the two stored rows, first row first
};

TEST(JpegBits, AlphaPlanesOfEveryFormatWithAlpha)
{
    auto rowsOf = [](int32_t format, std::vector<ByteVec> const& rows) {
        // The width is fixed at 2 and the height is the number of rows. The bytes are copied raw
        // without a length check, so a row must hold exactly two pixels in the given format, such
        // as 8 bytes for RGBA.
        ZBPicture* p = ZBPicture::create(format, 2, int(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i)
            memcpy(p->row(int(i)), rows[i].data(), rows[i].size());
        return p;
    };
    // The makers capture rowsOf by reference and must run while this test body is active. Only the
    // RGBA case raises its alpha; the other formats keep 1, 77, 128 and 254 as they are. In the
    // 5551 case alpha is the lowest bit of a pixel's second byte, so 0xC1 gives 255 and 0x00 gives
    // 0.
    const AlphaCase cases[] = {
        // 0 and 255 stay, 1 to 254 gain one.
        {"RGBA", [&] { return rowsOf(kZBPictureRGBA, {{9, 9, 9, 0, 9, 9, 9, 1}, {9, 9, 9, 254, 9, 9, 9, 255}}); },
         {0, 2, 255, 255}},
        {"grey and alpha", [&] { return rowsOf(kZBPictureGrayAlpha, {{9, 0, 9, 1}, {9, 254, 9, 255}}); },
         {0, 1, 254, 255}},
        {"alpha only", [&] { return rowsOf(kZBPictureAlpha, {{0, 1}, {128, 255}}); }, {0, 1, 128, 255}},
        {"indexed with an alpha palette",
         [&] {
             // The pixels are indexes into the three four-byte entries below, whose alphas are 0,
             // 77 and 255. Indexes 0, 1, 2, 0 therefore give the plane 0, 77, 255, 0.
             ZBPicture* p = rowsOf(kZBPictureIndexed, {{0, 1}, {2, 0}});
             unsigned char const palette[] = {1, 2, 3, 0, 4, 5, 6, 77, 7, 8, 9, 255};
             p->setPaletteRGBA(3, palette);
             return p;
         },
         {0, 77, 255, 0}},
        // The alpha bit counts as 255 or 0.
        {"RGBA 5551", [&] { return rowsOf(kZBPictureRGBA5551, {{0xF8, 0x01, 0xF8, 0x00}, {0x07, 0xC1, 0x00, 0x3F}}); },
         {255, 0, 255, 255}},
    };
    for (AlphaCase const& c : cases) {
        SCOPED_TRACE(c.name);
        Owned picture(c.make());
        for (bool flip : {true, false}) {
            uint8_t tag = 0;
            bool ok = false;
            ByteVec body = jpegBody(picture.get(), flip, &tag, &ok);
            ASSERT_TRUE(ok);
            EXPECT_EQ(tag, kFGTagDefineBitsJPEG3);
            Jpeg3 parts;
            ASSERT_TRUE(splitJpeg3(body, &parts));
            ByteVec plane = c.plane;
            // Swaps the two rows of two pixels, so 0, 2, 255, 255 becomes 255, 255, 0, 2. This
            // relies on every case being a 2 by 2 picture.
            if (!flip)
                plane = ByteVec{c.plane[2], c.plane[3], c.plane[0], c.plane[1]};
            EXPECT_EQ(parts.alpha, plane) << flip;
            JpegImage image;
            ASSERT_TRUE(libjpegRead(parts.jpeg, &image));
            // The picture is smaller than one 8 by 8 JPEG block, so the header has to give the
            // real size and not the padded one.
            EXPECT_EQ(image.width, 2);
            EXPECT_EQ(image.height, 2);
        }
    }
}

TEST(JpegBits, ClearPixelsBecomeBlackAndTheSizeFieldIsTheJpegLength)
{
    Owned picture(filled(kZBPictureRGBA, 8, 8, {250, 250, 250, 0}));
    uint8_t tag = 0;
    bool ok = false;
    ByteVec body = jpegBody(picture.get(), true, &tag, &ok);
    ASSERT_TRUE(ok);
    uint32_t size = le32(body, 0);
    // The checks below index the body from size, so a tiny value must stop the test here.
    ASSERT_GT(size, 4u);
    // A JPEG begins with the marker 0xFF 0xD8 and ends with 0xFF 0xD9, which makes both ends of
    // the size field's range visible in the body.
    EXPECT_EQ(body[4], 0xFF);
    EXPECT_EQ(body[5], 0xD8);
    // The JPEG ends right before the zlib stream of the plane.
    EXPECT_EQ(body[4 + size - 2], 0xFF);
    EXPECT_EQ(body[4 + size - 1], 0xD9);
    // 0x78 is the first byte of a zlib header for deflate with a 32K window.
    EXPECT_EQ(body[4 + size], 0x78);
    Jpeg3 parts;
    ASSERT_TRUE(splitJpeg3(body, &parts));
    JpegImage image;
    ASSERT_TRUE(libjpegRead(parts.jpeg, &image));
    // Multiplying by alpha 0 turns 250 into 0, so the colour of a clear pixel does not survive in
    // the JPEG.
    EXPECT_LE(maxDifference(image.pixels, ByteVec(8 * 8 * 3, 0)), 2);
}

TEST(JpegBits, APictureWithoutPixelsIsRefused)
{
    Owned empty(ZBPicture::createEmpty(kZBPictureRGB));
    ZBOutMemStream out;
    // Starting from 99 shows that a refusal sets the tag to 0 and does not merely leave it alone.
    uint8_t tag = 99;
    EXPECT_FALSE(fgWriteJPEGBits(empty.get(), out, 75, tag, true));
    EXPECT_EQ(tag, 0);
    tag = 99;
    EXPECT_FALSE(fgWriteJPEGBits(nullptr, out, 75, tag, true));
    EXPECT_EQ(tag, 0);
}

// A lossless body: its header fields and the inflated data.
struct Lossless {
    // The fields start at -1, which no parsed field can be. For a body without a colour table
    // tableSize stays at -1, and the cases use the same value to expect that.
    int format = -1;
    int width = -1;
    int height = -1;
    int tableSize = -1; // colour-mapped: the size byte + 1
    ByteVec data;
    bool storedBlocks = false; // zlib level 0
};

bool splitLossless(ByteVec const& body, Lossless* parts)
{
    if (body.size() < 5)
        return false;
    parts->format = body[0];
    parts->width = le16(body, 1);
    parts->height = le16(body, 3);
    size_t at = 5;
    if (parts->format == 3)
        parts->tableSize = body[at++] + 1;
    // The level test below reads three bytes: the two of the zlib header and the first of the
    // deflate data. In that last byte bit 0 marks the final block and bits 1 and 2 give the type,
    // so the mask 0x06 accepts 0x01 (final, stored) and rejects 0x03. Only the first block is
    // looked at.
    if (body.size() < at + 3)
        return false;
    // Level 0 writes the header 0x78 0x01 and stored blocks (type 00).
    parts->storedBlocks = body[at] == 0x78 && body[at + 1] == 0x01 && (body[at + 2] & 0x06) == 0;
    return inflateAll(body.data() + at, body.size() - at, &parts->data);
}

struct LosslessCase {
    char const* name;
    std::function<ZBPicture*()> make;
    uint8_t tag;
    int format;
    int tableSize;
    // Entries are written as in the body: three bytes each under the plain lossless tag, four
    // under the second one.
    ByteVec table;                  // colour table bytes
    // Rows include their padding to a multiple of four bytes, so three indexes take 4 bytes and
    // five take 8.
    std::vector<ByteVec> storedRows; // the data of each stored row
};

// Copies raw pixel bytes, so the rows must fit the format and width given. The caller owns the
// result.
ZBPicture* pictureOf(int32_t format, int width, std::vector<ByteVec> const& rows)
{
    ZBPicture* p = ZBPicture::create(format, width, int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        memcpy(p->row(int(i)), rows[i].data(), rows[i].size());
    return p;
}

// Entries take four bytes each whatever the palette format, and the first row sets the width, so
// there must be at least one row.
ZBPicture* indexedOf(int32_t paletteFormat, ByteVec const& entries, std::vector<ByteVec> const& rows)
{
    ZBPicture* p = pictureOf(kZBPictureIndexed, int(rows[0].size()), rows);
    ZBPictureIndexed* indexed = p->asIndexed();
    indexed->setPaletteRGBA(int(entries.size() / 4), entries.data());
    // The format decides which bytes of an entry count. In the cases below {40, 0, 0, 0} as grey
    // comes out as 40, 40, 40, and {0, 0, 0, 100} as alpha only comes out as white with alpha 100.
    indexed->paletteFormat = paletteFormat;
    return p;
}

// Entry i is the grey i, so a pixel's value serves directly as its index.
ByteVec greyTable()
{
    ByteVec table;
    for (int i = 0; i < 256; ++i)
        table.insert(table.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
    return table;
}

TEST(LosslessBits, EveryPictureFormat)
{
    // Alpha is not raised here as it is for RGBA in the JPEG body: 128 stays 128, and 200, 100, 50
    // become 100, 50, 25. Grey 1 with alpha 1 rounds down to 0. Palette colours are expected
    // unmultiplied unless their alpha is 0, so 1, 2, 3 with alpha 4 stays the same. Pixels without
    // alpha get a leading zero byte. In the 5551 case 0xF8 holds red 31, and 31 times 8 is 248.
    const LosslessCase cases[] = {
        {"RGB", [] { return pictureOf(kZBPictureRGB, 2, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}); },
         kFGTagDefineBitsLossless, 5, -1, {}, {{0, 1, 2, 3, 0, 4, 5, 6}, {0, 7, 8, 9, 0, 10, 11, 12}}},
        // Alpha first, colours premultiplied.
        {"RGBA", [] { return pictureOf(kZBPictureRGBA, 2, {{200, 100, 50, 128, 9, 9, 9, 0}, {1, 2, 3, 255, 4, 5, 6, 255}}); },
         kFGTagDefineBitsLossless2, 5, -1, {},
         {{128, 200 * 128 / 255, 100 * 128 / 255, 50 * 128 / 255, 0, 0, 0, 0}, {255, 1, 2, 3, 255, 4, 5, 6}}},
        {"grey and alpha", [] { return pictureOf(kZBPictureGrayAlpha, 2, {{200, 128, 7, 255}, {9, 0, 1, 1}}); },
         kFGTagDefineBitsLossless2, 5, -1, {},
         {{128, 100, 100, 100, 255, 7, 7, 7}, {0, 0, 0, 0, 1, 0, 0, 0}}},
        // Width 5: rows of 8 bytes after a 768-byte grey table.
        {"grey", [] { return pictureOf(kZBPictureGray, 5, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}}); },
         kFGTagDefineBitsLossless, 3, 256, greyTable(), {{1, 2, 3, 4, 5, 0, 0, 0}, {6, 7, 8, 9, 10, 0, 0, 0}}},
        // Alpha values as grey levels, without an alpha tag.
        {"alpha only", [] { return pictureOf(kZBPictureAlpha, 4, {{0, 64, 128, 255}}); }, kFGTagDefineBitsLossless, 3,
         256, greyTable(), {{0, 64, 128, 255}}},
        {"RGB palette", [] { return indexedOf(kZBPaletteRGB, {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0}, {{2, 1, 0}}); },
         kFGTagDefineBitsLossless, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {{2, 1, 0, 0}}},
        {"grey palette", [] { return indexedOf(kZBPaletteGray, {40, 0, 0, 0, 50, 0, 0, 0}, {{1, 0, 1, 0, 1}}); },
         kFGTagDefineBitsLossless, 3, 2, {40, 40, 40, 50, 50, 50}, {{1, 0, 1, 0, 1, 0, 0, 0}}},
        // Four bytes an entry; an entry of alpha 0 is all zeros.
        {"RGBA palette", [] { return indexedOf(kZBPaletteRGBA, {1, 2, 3, 4, 5, 6, 7, 0}, {{0, 1}}); },
         kFGTagDefineBitsLossless2, 3, 2, {1, 2, 3, 4, 0, 0, 0, 0}, {{0, 1, 0, 0}}},
        {"grey and alpha palette", [] { return indexedOf(kZBPaletteGrayAlpha, {9, 0, 0, 100, 8, 0, 0, 0}, {{1}}); },
         kFGTagDefineBitsLossless2, 3, 2, {9, 9, 9, 100, 0, 0, 0, 0}, {{1, 0, 0, 0}}},
        // An alpha-only palette is white with its alpha, four bytes an
        // entry as its tag requires.
        {"alpha palette", [] { return indexedOf(kZBPaletteAlpha, {0, 0, 0, 100, 0, 0, 0, 0}, {{0, 1}}); },
         kFGTagDefineBitsLossless2, 3, 2, {255, 255, 255, 100, 0, 0, 0, 0}, {{0, 1, 0, 0}}},
        // RGBA 5551: the alpha bit is 255 or 0; the channels times 8.
        {"RGBA 5551", [] { return pictureOf(kZBPictureRGBA5551, 2, {{0xF8, 0x01, 0xF8, 0x00}}); },
         kFGTagDefineBitsLossless2, 5, -1, {}, {{255, 248, 0, 0, 0, 0, 0, 0}}},
    };
    for (LosslessCase const& c : cases) {
        SCOPED_TRACE(c.name);
        Owned picture(c.make());
        for (bool flip : {true, false}) {
            SCOPED_TRACE(flip);
            uint8_t tag = 0;
            bool ok = false;
            ByteVec body = losslessBody(picture.get(), flip, &tag, &ok);
            ASSERT_TRUE(ok);
            EXPECT_EQ(tag, c.tag);
            Lossless parts;
            ASSERT_TRUE(splitLossless(body, &parts));
            EXPECT_TRUE(parts.storedBlocks);
            EXPECT_EQ(parts.format, c.format);
            EXPECT_EQ(parts.width, picture->width);
            EXPECT_EQ(parts.height, picture->height);
            EXPECT_EQ(parts.tableSize, c.tableSize);
            // The table and the rows share one zlib stream, table first. The flip reorders only
            // the rows.
            ByteVec expected = c.table;
            for (size_t k = 0; k < c.storedRows.size(); ++k) {
                // Without flip the rows are taken from the end: of two rows, k = 0 picks row 1.
                // For a single row both orders give the same bytes.
                size_t row = flip ? k : c.storedRows.size() - 1 - k;
                expected.insert(expected.end(), c.storedRows[row].begin(), c.storedRows[row].end());
            }
            EXPECT_EQ(parts.data, expected);
        }
    }
}

TEST(LosslessBits, RefusesWhatTheFieldsCannotHold)
{
    // The width field has 16 bits, so 65535 is the largest width it can hold and 65536 would wrap
    // to 0.
    Owned wide(ZBPicture::create(kZBPictureGray, 65536, 1));
    // A null picture would be refused as well, so this makes sure that the width is what gets
    // tested.
    ASSERT_NE(wide, nullptr);
    ZBOutMemStream out;
    uint8_t tag = 99;
    EXPECT_FALSE(fgWriteLosslessBits(wide.get(), out, tag, true));
    EXPECT_EQ(tag, 0);
    Owned empty(ZBPicture::createEmpty(kZBPictureRGB));
    tag = 99;
    EXPECT_FALSE(fgWriteLosslessBits(empty.get(), out, tag, true));
    EXPECT_EQ(tag, 0);
}

TEST(LosslessBits, AFailingStreamIsReported)
{
    Owned picture(filled(kZBPictureRGB, 64, 64, {1, 2, 3}));
    // The 64 by 64 pixels take 16384 bytes at four bytes each and are stored uncompressed, far
    // more than this fixed buffer holds.
    unsigned char room[16];
    ZBOutMemStream out(room, sizeof room);
    uint8_t tag = 99;
    EXPECT_FALSE(fgWriteLosslessBits(picture.get(), out, tag, true));
    EXPECT_EQ(tag, 0);
}

// JPEG segments: marker and payload bytes.
ByteVec segment(uint8_t marker, ByteVec const& payload)
{
    // The length counts its own two bytes, high byte first: a payload of 300 gives 302, written as
    // 0x01 0x2E. A payload may therefore have at most 65533 bytes.
    ByteVec s = {0xFF, marker, uint8_t((payload.size() + 2) >> 8), uint8_t(payload.size() + 2)};
    s.insert(s.end(), payload.begin(), payload.end());
    return s;
}

ByteVec join(std::vector<ByteVec> const& parts)
{
    ByteVec all;
    for (ByteVec const& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

const ByteVec kSoi = {0xFF, 0xD8};
const ByteVec kEoi = {0xFF, 0xD9};
// A scan header of length 4, some coded data and the end marker. The 0xFF 0x00 inside the data is
// an escaped 0xFF and not a marker, so a copy must not stop there.
const ByteVec kScan = {0xFF, 0xDA, 0x00, 0x04, 0x01, 0x02, 0x12, 0x34, 0xFF, 0x00, 0x56, 0xFF, 0xD9};

struct SegmentCase {
    char const* name;
    ByteVec input;
    bool ok;
    ByteVec output; // when ok
};

TEST(JpegSegments, KeepsWhatTheTagNeedsInItsOrder)
{
    ByteVec app0 = segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
    ByteVec comment = segment(0xFE, {'h', 'i'});
    ByteVec dqt = segment(0xDB, {0, 1, 2, 3});
    ByteVec sof0 = segment(0xC0, {8, 0, 1, 0, 1, 1, 1, 0x11, 0});
    ByteVec sof2 = segment(0xC2, {8, 0, 1, 0, 1, 1, 1, 0x11, 0});
    ByteVec dht = segment(0xC4, {0, 5, 6});
    ByteVec dri = segment(0xDD, {0, 4});
    // A payload over 255 bytes needs both length bytes. A reader that ignored the high one would
    // land inside the payload.
    ByteVec app1 = segment(0xE1, ByteVec(300, 7));
    // The table payloads are too short to be real ones, so the good cases pass on markers and
    // lengths alone. An end marker has no length field and is stepped over as two bytes. A length
    // of 1 cannot even cover itself, and 0x0100 claims 256 bytes where only three follow.
    const SegmentCase cases[] = {
        {"application segments and comments go", join({kSoi, app0, comment, dqt, sof0, dht, dri, app1, kScan}), true,
         join({kSoi, dqt, sof0, dht, dri, kScan})},
        {"the order stays", join({kSoi, dht, app0, sof2, dqt, kScan}), true, join({kSoi, dht, sof2, dqt, kScan})},
        {"an early EOI is stepped over", join({kSoi, kEoi, dqt, kScan}), true, join({kSoi, dqt, kScan})},
        {"no scan", join({kSoi, dqt, sof0}), false, {}},
        {"cut inside a length", join({kSoi, dqt, {0xFF, 0xDB, 0x00}}), false, {}},
        {"a length past the end", join({kSoi, {0xFF, 0xE0, 0x01, 0x00, 1, 2, 3}}), false, {}},
        {"a length below 2", join({kSoi, {0xFF, 0xE0, 0x00, 0x01}, kScan}), false, {}},
        {"no marker where one must stand", join({kSoi, {0x12, 0xE0, 0x00, 0x02}, kScan}), false, {}},
        {"only the signature", kSoi, false, {}},
    };
    for (SegmentCase const& c : cases) {
        SCOPED_TRACE(c.name);
        ZBOutMemStream out;
        EXPECT_EQ(fgCopyJPEGSegments(c.input.data(), int(c.input.size()), out), c.ok);
        // The bytes written before a failure are not checked.
        if (c.ok) {
            EXPECT_EQ(bytesOf(out.data, out.size), c.output);
        }
    }
    ZBOutMemStream out;
    EXPECT_FALSE(fgCopyJPEGSegments(nullptr, 0, out));
}

TEST(JpegSegments, BaselineTest)
{
    ByteVec dqt = segment(0xDB, {0, 1, 2, 3});
    ByteVec sof0 = segment(0xC0, {8, 0, 1, 0, 1, 1, 1, 0x11, 0});
    ByteVec sof2 = segment(0xC2, {8, 0, 1, 0, 1, 1, 1, 0x11, 0});
    struct Case {
        char const* name;
        ByteVec input;
        bool baseline;
        bool progressive;
    };
    // Both results are false when the data is neither kind, so the return value alone does not
    // mean progressive. A frame header is not enough without a scan after it, and an end marker
    // before the scan gives false here, although the segment copy steps over one.
    const Case cases[] = {
        {"baseline", join({kSoi, dqt, sof0, kScan}), true, false},
        {"progressive", join({kSoi, dqt, sof2, kScan}), false, true},
        {"EOI before the scan", join({kSoi, dqt, kEoi, sof0, kScan}), false, false},
        {"no signature", join({{0xFF, 0xD9}, dqt, kScan}), false, false},
        {"cut before the scan", join({kSoi, dqt, sof0}), false, false},
        {"a length past the end", join({kSoi, {0xFF, 0xDB, 0x10, 0x00, 1}}), false, false},
        {"no marker where one must stand", join({kSoi, dqt, {0x00}, kScan}), false, false},
        {"too short", {0xFF, 0xD8}, false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected value, so the function has to write it on the
        // failing paths too.
        bool progressive = !c.progressive;
        EXPECT_EQ(fgIsBaselineJPEG(c.input.data(), int(c.input.size()), progressive), c.baseline);
        EXPECT_EQ(progressive, c.progressive);
    }

    // The encoder's own output is baseline.
    Owned picture(filled(kZBPictureRGB, 8, 8, {1, 2, 3}));
    unsigned char* data = nullptr;
    int size = 0;
    ASSERT_TRUE(picture->saveJPEGToMemory(&data, &size, 75, false, false, nullptr, nullptr));
    bool progressive = true;
    EXPECT_TRUE(fgIsBaselineJPEG(data, size, progressive));
    EXPECT_FALSE(progressive);
    // The encoder allocated this buffer and the test owns it, so it goes back through the
    // library's own free function.
    zbx_free_hook(data);
}

} // namespace
