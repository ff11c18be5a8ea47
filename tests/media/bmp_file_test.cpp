/*
 * Checks BMP writing and reading for ZBPicture, plus the raw 24-bit buffer writer. Writer tests
 * turn pictures into bytes with bmpOf, then compare them with a header built by bmpHead or pick
 * out single header fields. Reader tests work the other way: they assemble a file byte by byte and
 * pass it through readBmp, which presents memory as a FILE. Pixels in the file run blue, green,
 * red, while the pictures hold red, green, blue, so expected values often appear reversed. Rows
 * are compared in stored order, where picture row 0 is the first row in the file, and file rows
 * are padded to a multiple of 4 bytes.
 */
#include "media/picture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "base/zbx.h"
#include "io/file_streams.h"
#include "io/memory_streams.h"
#include "media/picture_fixtures.h"
#include "support/alloc_failure.h"
#include "support/stream_fixtures.h"
#include "support/temp_dir.h"

namespace {

// The saver hands over a buffer the caller must release with zbx_free_hook, so the bytes are
// copied out before that call. A failed save is recorded as a test failure but does not stop the
// calling test.
ByteVec bmpOf(ZBPicture const& picture)
{
    unsigned char* data = nullptr;
    int size = 0;
    EXPECT_TRUE(picture.saveBMPToMemory(&data, &size));
    ByteVec bytes = bytesOf(data, size);
    zbx_free_hook(data);
    return bytes;
}

// The file header and the information header (12 bytes: core; 40 or more)
// of a BMP; header bytes beyond 40 are left to the caller.
Bytes bmpHead(int dataOffset, int headerSize, int32_t width, int32_t height, int bits, int compression = 0,
              uint32_t colours = 0)
{
    Bytes b;
    // The file header takes 14 bytes: signature, file size at offset 2, a reserved field, then the
    // data offset at 10. The size stays 0 here, so tests that compare whole files patch it in
    // afterwards.
    b.text("BM").le32(0).le32(0).le32(static_cast<uint32_t>(dataOffset)).le32(static_cast<uint32_t>(headerSize));
    // A core header stores width and height in 16 bits and ends after the bit count, so pixels or
    // palette can start at 14 + 12 = 26. The compression and colours arguments have no place in it
    // and are dropped.
    if (headerSize == 12) {
        b.le16(static_cast<uint32_t>(width)).le16(static_cast<uint32_t>(height)).le16(1).le16(static_cast<uint32_t>(bits));
    } else {
        b.le32(static_cast<uint32_t>(width)).le32(static_cast<uint32_t>(height)).le16(1).le16(static_cast<uint32_t>(bits));
        // These fields lie at offsets 30 (compression), 34 (image size), 38 and 42 (resolution),
        // 46 (colours used) and 50 (important colours). They bring the head to 54 bytes, and the
        // writer tests index them by these offsets.
        b.le32(static_cast<uint32_t>(compression)).le32(0).le32(0).le32(0).le32(colours).le32(0);
    }
    return b;
}

PicturePtr readBmp(ByteVec const& bytes)
{
    // fmemopen takes a non-const buffer, hence the copy, which has to outlive the FILE. readBMP
    // leaves the FILE open, so it is closed here whether or not a picture came back.
    ByteVec copy = bytes;
    FILE* f = fmemopen(copy.data(), copy.size(), "rb");
    PicturePtr p(ZBPicture::readBMP(f));
    fclose(f);
    return p;
}

// Runs only the size query on the bytes. The outputs are passed straight through, so callers can
// see what a refusal leaves in them.
bool sizeOfBmp(ByteVec const& bytes, int* width, int* height)
{
    ByteVec copy = bytes;
    FILE* f = fmemopen(copy.data(), copy.size(), "rb");
    bool ok = ZBPicture::getBMPSize(f, width, height);
    fclose(f);
    return ok;
}

// The pixel bytes of stored row i, width pixels.
ByteVec rowOf(ZBPicture const& p, int i)
{
    // The length comes from width times bytes per pixel, so any bytes the store keeps between rows
    // are left out of comparisons.
    return ByteVec(p.row(i), p.row(i) + size_t(p.width) * zbPictureBytesPerPixel(p.format));
}

} // namespace

// ---------------------------------------------------------------------------
// Writer
// ---------------------------------------------------------------------------

TEST(BmpWriter, RgbFileLayout)
{
    PicturePtr p(patterned(kZBPictureRGB, 3, 2));
    ByteVec file = bmpOf(*p);
    Bytes expected = bmpHead(54, 40, 3, 2, 24);
    // Three pixels take 9 bytes, padded to 12; two rows make 24, and 54 + 24 = 78.
    expected.data[2] = 78;
    // Image size and the resolution fields (width and height times 100).
    zbPutLE32(&expected.data[34], 24);
    zbPutLE32(&expected.data[38], 300);
    zbPutLE32(&expected.data[42], 200);
    for (int i = 0; i < 2; ++i) { // stored row 0 first
        for (int j = 0; j < 3; ++j) {
            ByteVec px = pixelAt(*p, i, j);
            expected.u8(px[2]).u8(px[1]).u8(px[0]);
        }
        // Pads the 9 pixel bytes to 12, since each row in the file must end on a 4-byte boundary.
        expected.fill(3, 0);
    }
    EXPECT_EQ(file, expected.data);
}

TEST(BmpWriter, PixelsByFormat)
{
    struct Case {
        int32_t format;
        ByteVec pixel;
        int bits;
        // Bytes in file order, blue first. For the 5551 pixel 0x08 0x87, read high byte first, the
        // bits split into 1, 2, 3 and alpha 1; each 5-bit value times 8 gives red 8, green 16,
        // blue 24, stored as 24, 16, 8, 255.
        ByteVec written;
    } cases[] = {
        {kZBPictureRGB, {10, 20, 30}, 24, {30, 20, 10}},
        {kZBPictureRGBA, {10, 20, 30, 40}, 32, {30, 20, 10, 40}},
        {kZBPictureAlpha, {77}, 32, {0, 0, 0, 77}},
        {kZBPictureGray, {66}, 24, {66, 66, 66}},
        {kZBPictureGrayAlpha, {66, 9}, 32, {66, 66, 66, 9}},
        // As RGBA with the alpha bit fully opaque or transparent.
        {kZBPictureRGBA5551, {0x08, 0x87}, 32, {24, 16, 8, 255}},
        {kZBPictureRGBA5551, {0xFF, 0xFE}, 32, {248, 248, 248, 0}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.format);
        PicturePtr p(filled(c.format, 1, 1, c.pixel));
        ByteVec file = bmpOf(*p);
        ASSERT_GE(file.size(), 54u);
        EXPECT_EQ(zbGetLE16(&file[28]), c.bits);
        size_t rowSize = c.bits == 32 ? 4 : 4; // one pixel rounds up to 4 bytes
        ASSERT_EQ(file.size(), 54 + rowSize);
        // Only the pixel's own bytes are compared; a 24-bit pixel is followed by one byte of
        // padding that this check leaves aside.
        ByteVec row(file.begin() + 54, file.begin() + 54 + c.written.size());
        EXPECT_EQ(row, c.written);
        EXPECT_EQ(zbGetLE32(&file[2]), file.size());
        EXPECT_EQ(zbGetLE32(&file[34]), rowSize);
    }
}

TEST(BmpWriter, IndexedPictures)
{
    struct Case {
        int paletteCount;
        // Up to 16 palette entries give a 4-bit file, 17 or more an 8-bit one. The colour table is
        // written at full length in either case: 54 + 16 * 4 = 118 and 54 + 256 * 4 = 1078.
        int bits, offset, colours;
    } cases[] = {{16, 4, 118, 16}, {2, 4, 118, 16}, {17, 8, 1078, 256}, {256, 8, 1078, 256}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.paletteCount);
        PicturePtr p(patterned(kZBPictureIndexed, 3, 2, c.paletteCount));
        ByteVec file = bmpOf(*p);
        EXPECT_EQ(zbGetLE16(&file[28]), c.bits);
        EXPECT_EQ(zbGetLE32(&file[10]), uint32_t(c.offset));
        EXPECT_EQ(zbGetLE32(&file[46]), uint32_t(c.colours));
        EXPECT_EQ(zbGetLE32(&file[50]), uint32_t(c.colours));
        // Both depths end with two rows of 4 bytes: three 8-bit indices need 3 bytes and three
        // 4-bit indices need 2, and each is padded to 4.
        ASSERT_EQ(file.size(), size_t(c.offset) + 2 * 4);
        unsigned char const* row0 = &file[c.offset];
        ByteVec idx = rowOf(*p, 0);
        if (c.bits == 8) {
            EXPECT_EQ(ByteVec(row0, row0 + 4), (ByteVec{idx[0], idx[1], idx[2], 0}));
        } else {
            // Two indices per byte, the first high; an odd width ends with
            // the last index times 16.
            EXPECT_EQ(ByteVec(row0, row0 + 4),
                      (ByteVec{static_cast<unsigned char>(idx[0] * 16 + idx[1]), static_cast<unsigned char>(idx[2] * 16), 0, 0}));
        }
    }
}

TEST(BmpWriter, PaletteEntriesByPaletteFormat)
{
    struct Case {
        int32_t paletteFormat;
        // Written as blue, green, red and a fourth byte, which carries alpha only for palette
        // formats that have it. The unknown format 7 yields four zeros instead of a failed save.
        ByteVec entry; // of palette entry (10, 20, 30, 40)
    } cases[] = {
        {kZBPaletteRGB, {30, 20, 10, 0}},  {kZBPaletteRGBA, {30, 20, 10, 40}}, {kZBPaletteAlpha, {0, 0, 0, 40}},
        {kZBPaletteGray, {10, 10, 10, 0}}, {kZBPaletteGrayAlpha, {10, 10, 10, 40}}, {7, {0, 0, 0, 0}},
    };
    for (Case const& c : cases) {
        PicturePtr p(ZBPicture::create(kZBPictureIndexed, 1, 1));
        unsigned char rgba[8] = {10, 20, 30, 40, 1, 2, 3, 4};
        p->setPaletteRGBA(1, rgba);
        // Slot 1 lies past the count of 1 set above. A writer that copied the table without regard
        // to the count would let this 99 into the file.
        p->asIndexed()->palette[1][0] = 99; // beyond the count
        // Set after the palette is filled, so the same four stored bytes are interpreted under
        // each format in turn.
        p->asIndexed()->paletteFormat = c.paletteFormat;
        p->row(0)[0] = 0;
        ByteVec file = bmpOf(*p);
        EXPECT_EQ(ByteVec(file.begin() + 54, file.begin() + 58), c.entry) << c.paletteFormat;
        // The 15 unused entries of the 16-entry table, 60 bytes from 58 to 118, must be zero.
        EXPECT_EQ(ByteVec(file.begin() + 58, file.begin() + 118), ByteVec(60, 0));
    }
}

TEST(BmpWriter, TheThreeStreamFormsWriteTheSameBytes)
{
    PicturePtr p(patterned(kZBPictureGrayAlpha, 5, 3));
    ByteVec expected = bmpOf(*p);

    // The cast to the base class selects the overload for arbitrary streams; the memory and file
    // streams below go to writeBMP under their own types.
    CollectingOutStream any;
    EXPECT_TRUE(p->writeBMP(static_cast<ZBOutStreamBase&>(any)));
    EXPECT_EQ(any.bytes, expected);

    ZBOutMemStream memory;
    EXPECT_TRUE(p->writeBMP(memory));
    EXPECT_EQ(bytesOf(memory.data, memory.size), expected);

    FILE* f = tmpfile();
    {
        // The stream object ends with this scope, before saveBMPToFile appends to the same FILE.
        // The FILE itself stays open, so it ends up holding the picture twice in a row.
        ZBOutFileStream file(f);
        EXPECT_TRUE(p->writeBMP(file));
    }
    EXPECT_TRUE(p->saveBMPToFile(f));
    fflush(f);
    ByteVec both(expected.size() * 2);
    rewind(f);
    EXPECT_EQ(fread(both.data(), 1, both.size(), f), both.size());
    fclose(f);
    EXPECT_EQ(ByteVec(both.begin(), both.begin() + expected.size()), expected);
    EXPECT_EQ(ByteVec(both.begin() + expected.size(), both.end()), expected);
    EXPECT_FALSE(p->saveBMPToFile(nullptr));
}

TEST(BmpWriter, FailuresHandNothingOut)
{
    PicturePtr empty(ZBPicture::createEmpty(kZBPictureRGB));
    // Both outputs start with values that no failure should leave behind, so the checks below
    // prove that the saver resets them to null and 0.
    unsigned char* data = reinterpret_cast<unsigned char*>(1);
    int size = 9;
    EXPECT_FALSE(empty->saveBMPToMemory(&data, &size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);

    PicturePtr p(patterned(kZBPictureRGB, 4, 4));
    EXPECT_FALSE(p->saveBMPToMemory(nullptr, &size));
    {
        // The argument is the number of allocations let through before one fails, so with 0 the
        // very first is refused.
        ZBAllocFailure failure(0);
        EXPECT_FALSE(p->saveBMPToMemory(&data, &size));
        EXPECT_EQ(data, nullptr);
        CollectingOutStream any;
        EXPECT_FALSE(p->writeBMP(static_cast<ZBOutStreamBase&>(any))) << "no row buffer";
    }
    // A refusing stream fails the writer.
    CollectingOutStream refusing(60);
    EXPECT_FALSE(p->writeBMP(static_cast<ZBOutStreamBase&>(refusing)));
}

// The size fields are computed in 64 bits: a file past 2^31 - 1 bytes is
// refused before a row is read.
TEST(BmpWriter, OversizedFileIsRefused)
{
    // Declared before huge, which is built over this picture's pixel store through a raw pointer;
    // locals are destroyed in reverse order, so the store outlives its user.
    PicturePtr small(patterned(kZBPictureGray, 1, 1));
    // 40000 x 27000 grey: a 1 GB picture, a 3.2 GB file of 24-bit rows. The
    // store is tiny: the writer must not touch it.
    PicturePtr huge(ZBPicture::createWithStore(kZBPictureGray, 40000, 27000, 40000, small->data.get()));
    ASSERT_TRUE(huge);
    unsigned char* data = nullptr;
    int size = 0;
    // A row takes 40000 * 3 = 120000 bytes and needs no padding; 27000 rows make 3,240,000,000
    // bytes, above the 2,147,483,647 that the int size output can express.
    EXPECT_FALSE(huge->saveBMPToMemory(&data, &size));
    EXPECT_EQ(data, nullptr);
}

TEST(BmpWriter, SaveToPathAndRemoveOnFailure)
{
    ZBTempDir dir;
    PicturePtr p(patterned(kZBPictureRGBA, 3, 3));
    // Backslashes separate like slashes.
    ZBStringW path = ZBStringW(dir.path().c_str()) + L"\\picture.bmp";
    ASSERT_TRUE(p->saveBMP(path));
    std::string bytes = dir.read("picture.bmp");
    // Saving by path must give exactly the bytes of saving to memory.
    EXPECT_EQ(ByteVec(bytes.begin(), bytes.end()), bmpOf(*p));
    PicturePtr back(ZBPicture::loadBMP(path));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(p.get()));

    PicturePtr empty(ZBPicture::createEmpty(kZBPictureRGB));
    EXPECT_FALSE(empty->saveBMP(dir.wide("failed.bmp")));
    // A failed save must leave no file at the path, not even an empty or partial one.
    EXPECT_EQ(dir.read("failed.bmp"), "<missing>");
    EXPECT_FALSE(p->saveBMP(dir.wide("no/such/dir.bmp")));
    EXPECT_EQ(ZBPicture::loadBMP(dir.wide("absent.bmp")), nullptr);
}

TEST(BmpWriter, Buffer24)
{
    // Top-down four-byte pixels: the file starts with the bottom row.
    unsigned char pixels[2 * 2 * 4] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
    FILE* f = tmpfile();
    ASSERT_TRUE(zbWriteBMP24(f, 2, 2, pixels));
    // The position after writing from the start equals the file size, here 54 + 2 * 8 = 70.
    long size = ftell(f);
    ByteVec file(static_cast<size_t>(size));
    rewind(f);
    ASSERT_EQ(fread(file.data(), 1, file.size(), f), file.size());
    fclose(f);
    Bytes expected = bmpHead(54, 40, 2, 2, 24);
    zbPutLE32(&expected.data[2], 70);
    zbPutLE32(&expected.data[34], 16);
    zbPutLE32(&expected.data[38], 200);
    zbPutLE32(&expected.data[42], 200);
    // The channels are copied as they stand, without swapping, and only the unused fourth byte of
    // each pixel is dropped. Each row's 6 bytes are padded to 8, which gives the image size of 16.
    expected.raw({7, 8, 9, 10, 11, 12, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0});
    EXPECT_EQ(file, expected.data);

    FILE* g = tmpfile();
    EXPECT_TRUE(zbWriteBMP24(g, 2, 0, nullptr)) << "no rows: the header alone";
    EXPECT_EQ(ftell(g), 54);
    fclose(g);
    EXPECT_FALSE(zbWriteBMP24(nullptr, 2, 2, pixels));

    ZBTempDir dir;
    ASSERT_TRUE(zbSaveBMP24(dir.wide("buffer.bmp"), 2, 2, pixels));
    std::string saved = dir.read("buffer.bmp");
    EXPECT_EQ(ByteVec(saved.begin(), saved.end()), expected.data);
    PicturePtr back(ZBPicture::loadBMP(dir.wide("buffer.bmp")));
    ASSERT_TRUE(back);
    // The buffer's top row is written last and so becomes stored row 1. Its first pixel 1, 2, 3
    // counts as blue, green, red in the file and therefore reads back as 3, 2, 1.
    EXPECT_EQ(pixelAt(*back, 1, 0), (ByteVec{3, 2, 1}));
}

// ---------------------------------------------------------------------------
// Reader
// ---------------------------------------------------------------------------

TEST(BmpReader, ReadsWhatTheWriterWrites)
{
    struct Case {
        int32_t format;
        // The format that comes back depends on the bit depth alone: grey is written with 24 bits
        // and returns as RGB, while grey with alpha and alpha alone use 32 bits and return as
        // RGBA.
        int32_t readAs;
    } cases[] = {
        {kZBPictureRGB, kZBPictureRGB},        {kZBPictureRGBA, kZBPictureRGBA},
        {kZBPictureGray, kZBPictureRGB},       {kZBPictureGrayAlpha, kZBPictureRGBA},
        {kZBPictureAlpha, kZBPictureRGBA},     {kZBPictureIndexed, kZBPictureIndexed},
    };
    for (Case const& c : cases) {
        // The two counts fall on either side of the 16-entry limit, so indexed pictures pass
        // through both the 4-bit and the 8-bit form.
        for (int paletteCount : {5, 200}) {
            SCOPED_TRACE(c.format);
            PicturePtr p(patterned(c.format, 7, 3, paletteCount));
            if (p->asIndexed())
                p->asIndexed()->paletteFormat = kZBPaletteRGB;
            PicturePtr back(readBmp(bmpOf(*p)));
            ASSERT_TRUE(back);
            EXPECT_EQ(back->format, c.readAs);
            EXPECT_EQ(back->sourceKind, kZBPictureFromBMP);
            PicturePtr expected(c.format == kZBPictureGray ? p->grayToRGB()
                                : c.format == kZBPictureGrayAlpha ? p->grayAlphaToRGBA()
                                : c.format == kZBPictureAlpha ? p->alphaToRGBA() : p->clone());
            // The writer stores an alpha pixel with zero colour, so the colour bytes of the
            // converted picture are cleared before comparing.
            if (c.format == kZBPictureAlpha)
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 7; ++j)
                        memset(expected->row(i) + j * 4, 0, 3);
            // An indexed picture does not come back equal, because its palette grows to the table
            // length in the file: 5 entries become 16 and 200 become 256. Its indices must still
            // match, which the pixel comparison below checks.
            if (c.format == kZBPictureIndexed)
                EXPECT_EQ(back->asIndexed()->paletteCount, paletteCount > 16 ? 256 : 16);
            else
                EXPECT_TRUE(back->isEqual(expected.get()));
            EXPECT_EQ(pixelBytes(*back), pixelBytes(*expected));
        }
    }
}

TEST(BmpReader, CoreHeaderWithThreeBytePalette)
{
    // The header names no colour count, so the palette length follows from the space before the
    // data offset: 6 bytes at 3 per entry make 2 entries.
    Bytes f = bmpHead(26 + 6, 12, 3, 2, 8);
    f.raw({1, 2, 3, 4, 5, 6}); // blue, green, red
    f.raw({0, 1, 1, 0, 1, 0, 0, 0});
    PicturePtr p(readBmp(f.data));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->format, kZBPictureIndexed);
    EXPECT_EQ(p->asIndexed()->paletteCount, 2);
    EXPECT_EQ(p->asIndexed()->paletteFormat, kZBPaletteRGB);
    // The second entry is 4, 5, 6 in the file; it is stored reversed, and the fourth byte, which
    // the file lacks, is filled with 255.
    EXPECT_EQ(ByteVec(p->asIndexed()->palette[1], p->asIndexed()->palette[1] + 4), (ByteVec{6, 5, 4, 255}));
    EXPECT_EQ(rowOf(*p, 0), (ByteVec{0, 1, 1}));
    EXPECT_EQ(rowOf(*p, 1), (ByteVec{1, 0, 0}));
}

TEST(BmpReader, PackedIndices)
{
    // 1 bit, width 10: most significant bit first.
    Bytes one = bmpHead(54 + 8, 40, 10, 1, 1);
    one.raw({0, 0, 0, 0, 255, 255, 255, 0});
    // 0xA5 is 10100101 and gives the first eight indices; the top two bits of 0xC0 give the last
    // two. The other bits and the two zero bytes are padding.
    one.raw({0xA5, 0xC0, 0, 0});
    PicturePtr p1(readBmp(one.data));
    ASSERT_TRUE(p1);
    EXPECT_EQ(p1->asIndexed()->paletteCount, 2);
    EXPECT_EQ(rowOf(*p1, 0), (ByteVec{1, 0, 1, 0, 0, 1, 0, 1, 1, 1}));

    // 4 bits, width 3, 16 palette entries from the bit count.
    Bytes four = bmpHead(54 + 64, 40, 3, 1, 4);
    four.fill(64, 9);
    // The high half of each byte comes first: 0x1F gives 1 and 15, 0x70 gives 7, and its low half
    // is dropped because the width is 3.
    four.raw({0x1F, 0x70, 0, 0});
    PicturePtr p4(readBmp(four.data));
    ASSERT_TRUE(p4);
    EXPECT_EQ(p4->asIndexed()->paletteCount, 16);
    EXPECT_EQ(rowOf(*p4, 0), (ByteVec{1, 15, 7}));
}

TEST(BmpReader, RunLength8)
{
    Bytes f = bmpHead(54 + 8, 40, 6, 3, 8, 1, 2);
    f.raw({0, 0, 0, 0, 255, 255, 255, 0});
    f.raw({3, 1});             // three of index 1
    f.raw({0, 3, 1, 0, 1, 0}); // absolute run of 3 (padded to a word)
    f.raw({0, 0});             // end of row
    f.raw({0, 2, 2, 1});       // delta: two right, one down
    f.raw({2, 1});             // row 2 from column 2
    f.raw({0, 1});             // end of picture
    // Row 0 is filled by 3 + 3 pixels. The end of row moves to row 1, column 0; the delta leads
    // from there to row 2, column 2, where the last run sets columns 2 and 3.
    PicturePtr p(readBmp(f.data));
    ASSERT_TRUE(p);
    EXPECT_EQ(rowOf(*p, 0), (ByteVec{1, 1, 1, 1, 0, 1}));
    EXPECT_EQ(rowOf(*p, 1), (ByteVec{0, 0, 0, 0, 0, 0})) << "pixels the data skips read as 0";
    EXPECT_EQ(rowOf(*p, 2), (ByteVec{0, 0, 1, 1, 0, 0}));
}

TEST(BmpReader, RunLength4)
{
    Bytes f = bmpHead(54 + 64, 40, 8, 2, 4, 2);
    f.fill(64, 0);
    // The count is in pixels, not bytes, and the two halves of the value byte alternate, high half
    // first.
    f.raw({5, 0x12});                // 1 2 1 2 1
    f.raw({0, 3, 0x34, 0x50});       // absolute 3 4 5, no padding (2 bytes)
    f.raw({0, 0});
    // Five pixels occupy three bytes, so one more byte follows to keep the data on a 2-byte
    // boundary. Missing it would shift every later code.
    f.raw({0, 5, 0xAB, 0xCD, 0xE0, 0}); // absolute A B C D E, padded
    f.raw({0, 1});
    PicturePtr p(readBmp(f.data));
    ASSERT_TRUE(p);
    EXPECT_EQ(rowOf(*p, 0), (ByteVec{1, 2, 1, 2, 1, 3, 4, 5}));
    EXPECT_EQ(rowOf(*p, 1), (ByteVec{10, 11, 12, 13, 14, 0, 0, 0}));
}

// Runs, absolute runs and deltas that reach past the width or the last row
// are cut there: nothing wraps into the next row or leaves the picture.
TEST(BmpReader, RunLengthIsCutToThePicture)
{
    Bytes f = bmpHead(54 + 8, 40, 2, 2, 8, 1);
    f.raw({0, 0, 0, 0, 255, 255, 255, 0});
    f.raw({200, 7});       // a run of 200 in a row of 2
    // The row is already full, yet all five values and the padding byte must still be consumed.
    // Otherwise the decoder would take the leftover 8s for run codes and miss the end of row.
    f.raw({0, 5, 8, 8, 8, 8, 8, 0}); // absolute run of 5 past the end
    f.raw({0, 0});
    f.raw({1, 9});
    f.raw({0, 2, 250, 250}); // delta far beyond the picture
    // After the delta the position is outside the picture, so this run must store nothing; row 1
    // keeps only the 9 written before it.
    f.raw({255, 6});
    PicturePtr p(readBmp(f.data));
    ASSERT_TRUE(p);
    EXPECT_EQ(rowOf(*p, 0), (ByteVec{7, 7}));
    EXPECT_EQ(rowOf(*p, 1), (ByteVec{9, 0}));

    Bytes rle4 = bmpHead(54 + 64, 40, 3, 1, 4, 2);
    rle4.fill(64, 0);
    // The first run fills the row of 3 with 1, 2, 1. The absolute run of nine pixels, five bytes
    // and one of padding, then falls wholly past the width.
    rle4.raw({255, 0x12, 0, 9, 0x12, 0x34, 0x56, 0x78, 0x90, 0});
    PicturePtr q(readBmp(rle4.data));
    ASSERT_TRUE(q);
    EXPECT_EQ(rowOf(*q, 0), (ByteVec{1, 2, 1}));
}

TEST(BmpReader, SixteenBits)
{
    // Without bit fields: 5-5-5.
    Bytes plain = bmpHead(54, 40, 2, 1, 16);
    // Values are little-endian: 0x7FFF has all three channels at 31, and 31 * 8 = 248; 0x7C1F has
    // red and blue at 31 and green at 0.
    plain.raw({0xFF, 0x7F, 0x1F, 0x7C});
    PicturePtr p(readBmp(plain.data));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->format, kZBPictureRGB);
    EXPECT_EQ(rowOf(*p, 0), (ByteVec{248, 248, 248, 248, 0, 248}));

    // Bit fields after a 40-byte header: 5-6-5 when green is 0x07E0.
    struct Case {
        // Only the green mask differs between the cases. With six bits, full green is 63 * 4 =
        // 252; with five it is 31 * 8 = 248.
        uint32_t green;
        ByteVec white;
    } cases[] = {{0x07E0, {248, 252, 248}}, {0x03E0, {248, 248, 248}}};
    for (Case const& c : cases) {
        // The three masks take 12 bytes after the header, which moves the pixels to 54 + 12 = 66.
        Bytes f = bmpHead(66, 40, 1, 1, 16, 3);
        f.le32(0xF800).le32(c.green).le32(0x001F);
        f.raw({0xFF, 0xFF, 0, 0});
        PicturePtr q(readBmp(f.data));
        ASSERT_TRUE(q) << c.green;
        EXPECT_EQ(rowOf(*q, 0), c.white) << c.green;
    }

    // Bit fields inside a longer header.
    Bytes v4 = bmpHead(14 + 108, 108, 1, 1, 16, 3);
    // bmpHead supplied the first 40 header bytes and the masks bring it to 52; the fill completes
    // the 108 that the header declares.
    v4.le32(0xF800).le32(0x07E0).le32(0x001F).fill(108 - 52, 0);
    v4.raw({0xE0, 0x07, 0, 0}); // pure green
    PicturePtr r(readBmp(v4.data));
    ASSERT_TRUE(r);
    EXPECT_EQ(rowOf(*r, 0), (ByteVec{0, 252, 0}));
}

TEST(BmpReader, TrueColour)
{
    Bytes rgb = bmpHead(54, 40, 2, 2, 24);
    rgb.raw({1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0});
    PicturePtr p(readBmp(rgb.data));
    ASSERT_TRUE(p);
    EXPECT_EQ(rowOf(*p, 0), (ByteVec{3, 2, 1, 6, 5, 4}));
    EXPECT_EQ(rowOf(*p, 1), (ByteVec{9, 8, 7, 12, 11, 10}));

    Bytes rgba = bmpHead(54, 40, 1, 1, 32);
    rgba.raw({1, 2, 3, 0});
    PicturePtr q(readBmp(rgba.data));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->format, kZBPictureRGBA);
    EXPECT_EQ(rowOf(*q, 0), (ByteVec{3, 2, 1, 0})) << "a zero fourth byte reads as transparent";
}

// A colour table above 8 bits per pixel is skipped: the picture stays true
// colour and its rows keep their width.
TEST(BmpReader, ColourTableOfTrueColourIsSkipped)
{
    Bytes f = bmpHead(54 + 8, 40, 1, 1, 24, 0, 2);
    f.raw({9, 9, 9, 0, 8, 8, 8, 0});
    // The pixel sits at offset 62, after the two table entries. Without the skip it would read as
    // 9, 9, 9.
    f.raw({1, 2, 3, 0});
    PicturePtr p(readBmp(f.data));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->format, kZBPictureRGB);
    EXPECT_EQ(rowOf(*p, 0), (ByteVec{3, 2, 1}));
}

// At most 256 palette entries are read; the rest is skipped up to the data
// offset.
TEST(BmpReader, LongPaletteIsCut)
{
    Bytes f = bmpHead(54 + 300 * 4, 40, 2, 1, 8, 0, 300);
    for (int k = 0; k < 300; ++k)
        f.u8(k).u8(0).u8(0).u8(0);
    // Reading 256 entries consumes 1024 of the 1200 palette bytes. The remaining 176 must be
    // skipped, or the row would start inside entry 256 with zeros.
    f.raw({255, 4, 0, 0});
    PicturePtr p(readBmp(f.data));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->asIndexed()->paletteCount, 256);
    // Entry 255 has 255 in its first byte, which is blue and so lands in the third position.
    EXPECT_EQ(p->asIndexed()->palette[255][2], 255);
    EXPECT_EQ(rowOf(*p, 0), (ByteVec{255, 4}));
}

// Nothing before the pixels is read past the data offset.
TEST(BmpReader, DataOffsetBoundsTheHeaders)
{
    Bytes inside = bmpHead(40, 40, 1, 1, 24);
    inside.raw({1, 2, 3, 0});
    EXPECT_EQ(readBmp(inside.data), nullptr) << "offset inside the header";

    // The masks would end at 66, but the declared offset of 54 leaves no room for them, even
    // though the bytes are in the file.
    Bytes masks = bmpHead(54, 40, 1, 1, 16, 3);
    masks.le32(0xF800).le32(0x07E0).le32(0x001F).raw({0xFF, 0xFF, 0, 0});
    EXPECT_EQ(readBmp(masks.data), nullptr) << "masks past the offset";

    Bytes longHeader = bmpHead(100, 108, 1, 1, 24);
    longHeader.fill(108 - 40, 0).raw({1, 2, 3, 0});
    EXPECT_EQ(readBmp(longHeader.data), nullptr) << "a header longer than the offset";

    // A palette that does not fit before the offset is read as far as fits.
    Bytes shortPalette = bmpHead(54 + 4, 40, 1, 1, 8);
    // Eight bits would allow 256 entries, but only the 4 bytes between 54 and 58 are available, so
    // the palette ends up with one.
    shortPalette.raw({7, 8, 9, 0}).raw({0, 0, 0, 0});
    PicturePtr p(readBmp(shortPalette.data));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->asIndexed()->paletteCount, 1);
    EXPECT_EQ(ByteVec(p->asIndexed()->palette[0], p->asIndexed()->palette[0] + 3), (ByteVec{9, 8, 7}));
}

TEST(BmpReader, Refusals)
{
    // The cases built with bmpHead also carry enough bytes for any palette and one padded row, so
    // the refusal comes from the header field under test and not from missing data.
    struct Case {
        char const* name;
        Bytes file;
    } cases[] = {
        {"two bits", bmpHead(54 + 16, 40, 1, 1, 2).fill(20, 0)},
        {"JPEG inside", bmpHead(54, 40, 1, 1, 24, 4).fill(4, 0)},
        {"8-bit runs at 24 bits", bmpHead(54, 40, 1, 1, 24, 1).fill(4, 0)},
        {"4-bit runs at 8 bits", bmpHead(54 + 1024, 40, 1, 1, 8, 2).fill(1028, 0)},
        {"top-down rows", bmpHead(54, 40, 1, -1, 24).fill(4, 0)},
        {"no width", bmpHead(54, 40, 0, 1, 24).fill(4, 0)},
        {"wrong signature", Bytes().text("BX").fill(60, 0)},
        {"cut header", Bytes().text("BM").le32(0).le32(0).le32(54).le32(40).le32(1)},
        {"empty", Bytes()},
    };
    for (Case const& c : cases)
        EXPECT_EQ(readBmp(c.file.data), nullptr) << c.name;
    EXPECT_EQ(ZBPicture::readBMP(nullptr), nullptr);

    Bytes lower = bmpHead(54, 40, 1, 1, 24);
    lower.data[0] = 'b';
    lower.data[1] = 'm';
    lower.raw({1, 2, 3, 0});
    EXPECT_TRUE(readBmp(lower.data)) << "the signature is read without regard to case";
}

// A header promises rows that the rest of the file must hold (for run-length
// data, 255 pixels per two bytes): 16 bytes promising 23000 x 23000 pixels
// once made the reader allocate 1.5 GB and read zeros.
TEST(BmpReader, RowsMustFitTheFile)
{
    struct Case {
        char const* name;
        Bytes file;
        // Whether a picture must come back. Rows of 2 pixels at 24 bits take 8 bytes, so three
        // need 24 and 23 are refused. One two-byte run covers at most 255 pixels, so a width of
        // 256 is refused. The largest header asks for about 1.8e19 bytes, more than a signed
        // 64-bit size can hold.
        bool read;
    } cases[] = {
        {"rows complete", bmpHead(54, 40, 2, 3, 24).fill(24, 1), true},
        {"last row one byte short", bmpHead(54, 40, 2, 3, 24).fill(23, 1), false},
        {"huge header, 16 bytes", bmpHead(54, 40, 23000, 23000, 24).fill(16, 0), false},
        {"huge one-bit header", bmpHead(54 + 8, 40, 23000, 23000, 1).fill(8 + 16, 0), false},
        {"largest header, rows past 64 bits", bmpHead(54, 40, INT32_MAX, INT32_MAX, 32).fill(16, 0), false},
        {"one run of 255", bmpHead(54 + 8, 40, 255, 1, 8, 1).fill(8, 0).raw({255, 1}), true},
        {"256 pixels from one run", bmpHead(54 + 8, 40, 256, 1, 8, 1).fill(8, 0).raw({255, 1}), false},
        {"runs for a huge header", bmpHead(54 + 64, 40, 20000, 20000, 4, 2).fill(64, 0).raw({0, 1}), false},
    };
    for (Case const& c : cases) {
        PicturePtr p(readBmp(c.file.data));
        EXPECT_EQ(p != nullptr, c.read) << c.name;
    }
}

// A file that cannot tell its size (a pipe) is read as it comes: the rows
// it does not hold read as zeros.
TEST(BmpReader, ShortPipeReadsAsZeros)
{
    Bytes f = bmpHead(54, 40, 2, 3, 24);
    f.raw({1, 2, 3, 4, 5, 6, 0, 0, 7});
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], f.data.data(), f.data.size()), ssize_t(f.data.size()));
    // Closing the write end lets the reader meet the end of the data; while it stayed open,
    // reading past the 63 bytes would block.
    close(ends[1]);
    FILE* in = fdopen(ends[0], "rb");
    ASSERT_TRUE(in);
    PicturePtr p(ZBPicture::readBMP(in));
    // fdopen took over the read end, so this closes the descriptor as well.
    fclose(in);
    ASSERT_TRUE(p);
    EXPECT_EQ(rowOf(*p, 0), (ByteVec{3, 2, 1, 6, 5, 4}));
    // The file holds one byte of this row, the 7. An incomplete row reads as zeros throughout, so
    // that byte is not kept either.
    EXPECT_EQ(rowOf(*p, 1), ByteVec(6, 0));
    EXPECT_EQ(rowOf(*p, 2), ByteVec(6, 0));
}

TEST(BmpReader, NoMemoryGivesNull)
{
    Bytes f = bmpHead(54, 40, 2, 2, 24);
    f.fill(16, 1);
    // One allocation succeeds and the next fails, so the reader gives up halfway and must return
    // null instead of a picture without pixels.
    ZBAllocFailure failure(1); // the picture object only
    EXPECT_EQ(readBmp(f.data), nullptr);
}

TEST(BmpReader, SizeQuery)
{
    struct Case {
        char const* name;
        // The accepted files end right after the header: unlike readBMP, the size query does not
        // require the rows to be present.
        Bytes file;
        bool ok;
        int width, height;
    } cases[] = {
        {"core header", bmpHead(26, 12, 640, 480, 24), true, 640, 480},
        {"information header", bmpHead(54, 40, 1920, 1080, 32), true, 1920, 1080},
        {"zero height", bmpHead(54, 40, 10, 0, 24), false, 0, 0},
        {"top-down", bmpHead(54, 40, 10, -10, 24), false, 0, 0},
        {"core zero width", bmpHead(26, 12, 0, 5, 24), false, 0, 0},
        {"no height", Bytes().text("BM").fill(12, 0).le32(40).le32(5), false, 0, 0},
        {"wrong signature", Bytes().text("PK").fill(30, 0), false, 0, 0},
    };
    for (Case const& c : cases) {
        // The starting values match no expected result, so a refused file must actively set both
        // outputs to 0.
        int width = -7, height = -7;
        EXPECT_EQ(sizeOfBmp(c.file.data, &width, &height), c.ok) << c.name;
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
    }
    Bytes lower = bmpHead(26, 12, 3, 4, 24);
    // Only the first letter is changed, so a signature of mixed case is accepted as well.
    lower.data[0] = 'b';
    int w = 0, h = 0;
    EXPECT_TRUE(sizeOfBmp(lower.data, &w, &h));
    EXPECT_FALSE(ZBPicture::getBMPSize(nullptr, &w, &h));
}
