// Bitmap definition tags straight from pictures and JPEG files.
#include "scene/movie.h"

#include <gtest/gtest.h>

#include <vector>

#include "io/memory_streams.h"
#include "media/picture.h"
#include "media/picture_fixtures.h"
#include "movie_fixtures.h"
#include "scene/bitmap.h"

namespace {

// The bytes a body writer put into a memory stream.
ByteVec streamBytes(ZBOutMemStream const& out)
{
    return bytesOf(out.data, out.size);
}

// The id goes in front as two bytes, low byte first: 300 becomes 0x2C, 0x01.
ByteVec withId(int id, ByteVec const& body)
{
    ByteVec out = {uint8_t(id), uint8_t(id >> 8)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

TEST(MovieBitmapTags, PicturesBecomeTheirTagsRowsTopFirst)
{
    // Within each encoding the alpha channel decides the expected code: 20 becomes 36 for lossless
    // and 21 becomes 35 for JPEG. Grey has no alpha and shares 20 with RGB.
    struct Case {
        char const* what;
        bool jpeg;
        int32_t format;
        int code;
    } const cases[] = {
        {"lossless RGB", false, kZBPictureRGB, 20},
        {"lossless RGBA", false, kZBPictureRGBA, 36},
        {"lossless grey", false, kZBPictureGray, 20},
        {"JPEG RGB", true, kZBPictureRGB, 21},
        {"JPEG RGBA", true, kZBPictureRGBA, 35},
    };
    for (Case const& c : cases) {
        // Unequal sides make a swap of width and height show up. The test keeps ownership, because
        // the same picture is encoded a second time below for comparison.
        std::unique_ptr<ZBPicture> picture(patterned(c.format, 5, 3));
        ASSERT_NE(picture, nullptr);
        SwfMovie movie = walkMovie([&](FGMovie& m) {
            return c.jpeg ? m.defineBitsJPEG(9, picture.get(), 80) : m.defineBitsLossless(9, picture.get());
        });
        // Exactly one tag must exist before its body is read by index further down.
        ASSERT_EQ(bodiesOf(movie, c.code).size(), 1u) << c.what;
        SwfCharacter const* bitmap = movie.character(9);
        ASSERT_NE(bitmap, nullptr) << c.what;
        EXPECT_EQ(bitmap->width, 5) << c.what;
        EXPECT_EQ(bitmap->height, 3) << c.what;
        // The body is the picture's body without flip: the last stored row
        // (the top of the picture) first.
        ZBOutMemStream direct;
        uint8_t code = 0;
        // Quality 80 has to equal the value given to the movie, or the two JPEG bodies would
        // differ.
        bool ok = c.jpeg ? fgWriteJPEGBits(picture.get(), direct, 80, code, false)
                         : fgWriteLosslessBits(picture.get(), direct, code, false);
        ASSERT_TRUE(ok) << c.what;
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(bodiesOf(movie, c.code)[0], withId(9, streamBytes(direct))) << c.what;
    }
}

TEST(MovieBitmapTags, BodiesIntoAStream)
{
    std::unique_ptr<ZBPicture> picture(patterned(kZBPictureRGB, 4, 4));
    ZBOutMemStream lossless;
    ZBOutMemStream jpeg;
    uint8_t code = 0;
    // Ids above 255 fill both id bytes, so a lost or swapped high byte is noticed.
    ASSERT_TRUE(FGMovie::writeLosslessBody(300, picture.get(), lossless, code));
    EXPECT_EQ(code, 20);
    ASSERT_TRUE(FGMovie::writeJPEGBody(301, picture.get(), 50, jpeg, code));
    EXPECT_EQ(code, 21);
    EXPECT_EQ(lossless.data[0], 300 & 0xFF);
    EXPECT_EQ(lossless.data[1], 300 >> 8);
    EXPECT_EQ(jpeg.data[0], 301 & 0xFF);
    // The JPEG data follows the two id bytes at once, beginning with its start marker FF D8.
    EXPECT_EQ(jpeg.data[2], 0xFF);
    EXPECT_EQ(jpeg.data[3], 0xD8);
}

TEST(MovieBitmapTags, PicturesThatDoNotEncodeWriteNothing)
{
    ZBOutMemStream out;
    // A nonzero start value shows that a failed writer resets the code to 0 and does not just
    // leave it alone.
    uint8_t code = 7;
    EXPECT_FALSE(FGMovie::writeJPEGBody(1, nullptr, 75, out, code));
    EXPECT_EQ(code, 0);
    code = 7;
    EXPECT_FALSE(FGMovie::writeLosslessBody(1, nullptr, out, code));
    EXPECT_EQ(code, 0);
    bool wrote = true;
    // The second call runs only because the first returns false, so both are tried and either
    // success would set the flag.
    ByteVec file = makeMovie([](FGMovie& m) { return m.defineBitsJPEG(1, nullptr, 75) || m.defineBitsLossless(1, nullptr); },
                             &wrote);
    EXPECT_FALSE(wrote);
    SwfMovie movie = swfWalk(file);
    EXPECT_TRUE(movie.ok()) << movie.report();
    // The movie still closes properly and holds no bitmap tag, not even an empty one.
    EXPECT_EQ(movie.tagCodes(), (std::vector<int>{9, 1, 0}));
}

// A JPEG file with an application segment and a comment before its frame.
ByteVec jpegFile()
{
    ByteVec rows(8 * 8 * 3, 0x80);
    ByteVec file = libjpegWrite(rows, 8, 8, 3, 90);
    // A comment segment: the marker FF FE, then a length of 5 that counts its own two bytes and
    // the three letters.
    ByteVec extra = {0xFF, 0xFE, 0x00, 0x05, 'h', 'i', '!'};
    // Offset 2 is just behind the start marker, which has to remain the first thing in the file.
    file.insert(file.begin() + 2, extra.begin(), extra.end());
    return file;
}

TEST(MovieBitmapTags, JpegDataKeepsOnlyTheSegmentsTheTagNeeds)
{
    ByteVec file = jpegFile();
    SwfMovie movie = walkMovie([&](FGMovie& m) { return m.defineBitsJPEGData(4, file.data(), int(file.size())); });
    ASSERT_EQ(bodiesOf(movie, 21).size(), 1u);
    ByteVec body = bodiesOf(movie, 21)[0];
    ZBOutMemStream copy;
    ASSERT_TRUE(fgCopyJPEGSegments(file.data(), int(file.size()), copy));
    EXPECT_EQ(body, withId(4, streamBytes(copy)));
    // The body gains two id bytes but loses the seven of the comment, so it must come out shorter.
    EXPECT_LT(body.size(), file.size()); // the comment is gone
    EXPECT_EQ(movie.character(4)->width, 8);

    ZBOutMemStream out;
    uint8_t code = 0;
    ASSERT_TRUE(FGMovie::writeJPEGDataBody(4, file.data(), int(file.size()), out, code));
    EXPECT_EQ(code, 21);
    // Writing into a stream and defining the tag in a movie must give the same bytes, id included.
    EXPECT_EQ(streamBytes(out), body);
}

TEST(MovieBitmapTags, JpegDataWithoutAScanFails)
{
    ByteVec file = jpegFile();
    file.resize(40); // cut before the scan
    // Starts as true, so the false below can only come from the failed call.
    bool wrote = true;
    ByteVec movieBytes =
        makeMovie([&](FGMovie& m) { return m.defineBitsJPEGData(4, file.data(), int(file.size())); }, &wrote);
    EXPECT_FALSE(wrote);
    // No half-written definition may reach the movie when the data runs out.
    EXPECT_EQ(swfWalk(movieBytes).tagCodes(), (std::vector<int>{9, 1, 0}));
    ZBOutMemStream out;
    uint8_t code = 9;
    EXPECT_FALSE(FGMovie::writeJPEGDataBody(4, file.data(), int(file.size()), out, code));
    EXPECT_EQ(code, 0);
}

} // namespace
