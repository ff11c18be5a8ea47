/*
 * Tests how FGMovie lays out an SWF file: the header, the frame header, control tags and the
 * characters of an FGLib. Most tests hand a callback to makeMovie or walkMovie; the callback
 * writes into the movie, and the finished bytes are parsed back into an SwfMovie whose tag codes
 * and bodies are compared. A few drive FGMovie directly on a stream, where exact offsets or
 * refused writes matter. The library tests must number characters before writeLibrary, because an
 * id of 0 keeps a character out of the file.
 */
#include "scene/movie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/tarray.h"
#include "io/memory_streams.h"
#include "media/picture_fixtures.h"
#include "movie_fixtures.h"
#include "scene/bitmap.h"
#include "scene/library.h"
#include "scene/shape.h"
#include "scene/text.h"
#include "scene_fonts.h"
#include "support/stream_fixtures.h"

namespace {

typedef std::vector<uint8_t> ByteVec;

TEST(MovieFile, PlainMovieHeaderAndFrameHeader)
{
    bool wrote = false;
    ByteVec file = makeMovie([](FGMovie&) { return true; }, &wrote);
    // Stops the test on a short file before the iterators below reach past its end.
    ASSERT_GE(file.size(), 21u);
    EXPECT_EQ(ByteVec(file.begin(), file.begin() + 4), (ByteVec{'F', 'W', 'S', 6}));
    SwfMovie movie = swfWalk(file);
    ASSERT_TRUE(movie.ok()) << movie.report();
    EXPECT_EQ(movie.declaredLength, file.size());
    EXPECT_EQ(movie.frameSize.xmin, 0);
    EXPECT_EQ(movie.frameSize.xmax, 8000);
    EXPECT_EQ(movie.frameSize.ymin, 0);
    EXPECT_EQ(movie.frameSize.ymax, 6000);
    EXPECT_EQ(movie.frameCount, 1);
    // The rate bytes follow the RECT: 0x00 0x0C for 12 frames a second.
    EXPECT_EQ(movie.rate, 0x0C00);
    // 9 sets the background colour, 1 shows the frame and 0 ends the file. These three frame
    // whatever a callback adds, so the later tests expect them around their own tags.
    EXPECT_EQ(movie.tagCodes(), (std::vector<int>{9, 1, 0}));
    EXPECT_EQ(movie.background[0], 1);
    EXPECT_EQ(movie.background[2], 3);
}

TEST(MovieFile, FrameRateIsEightDotEight)
{
    // The rate is a 16-bit number of 1/256 frames: 12.5 x 256 = 3200 = 0x0C80, and 0.1 x 256 =
    // 25.6 rounds to 26. 256 x 256 = 65536 no longer fits and keeps only its low 16 bits, 0. NAN
    // has a fixed result too, 0xFFFF.
    struct Case {
        float rate;
        int bytes;
    } const cases[] = {
        {12.0f, 0x0C00}, {12.5f, 0x0C80}, {0.1f, 26}, {255.0f, 0xFF00}, {256.0f, 0x0000}, {NAN, 0xFFFF},
    };
    for (Case const& c : cases) {
        ZBOutMemStream out;
        FGMovie movie(&out, false);
        ASSERT_TRUE(movie.writeFrameHeader(FGRect(0, 0, 0, 0), c.rate, 7));
        // RECT of four 0s in 2-bit fields: 13 bits, 2 bytes.
        ASSERT_EQ(out.size, 2 + 4);
        // After the two RECT bytes come the rate and then the frame count, both low byte first.
        EXPECT_EQ(out.data[2] | out.data[3] << 8, c.bytes) << c.rate;
        EXPECT_EQ(out.data[4] | out.data[5] << 8, 7);
    }
}

TEST(MovieFile, CompressedLengthIsTheUncompressedLength)
{
    bool wrote = false;
    auto tags = [](FGMovie& m) {
        // The repeated label gives the compressor something to shrink, so the size comparison
        // below is sure to hold.
        for (int i = 0; i < 50; ++i)
            m.writeFrameLabel(L"same label again and again");
        return true;
    };
    MovieSettings plain;
    MovieSettings packed;
    packed.compress = true;
    ByteVec fws = makeMovie(tags, &wrote, plain);
    ByteVec cws = makeMovie(tags, &wrote, packed);
    EXPECT_EQ(ByteVec(cws.begin(), cws.begin() + 4), (ByteVec{'C', 'W', 'S', 6}));
    EXPECT_LT(cws.size(), fws.size());
    SwfMovie movie = swfWalk(cws);
    ASSERT_TRUE(movie.ok()) << movie.report();
    // The length field counts the header plus the unpacked body, so it equals the size of the
    // plain file and not that of the shorter compressed one.
    EXPECT_EQ(movie.declaredLength, uint32_t(fws.size()));
    EXPECT_EQ(movie.fileLength, fws.size());
}

// A plain movie starts at version 4 and a compressed one at 6, the first version that allows CWS.
// The needVersion calls only raise the number: asking for 6 after 7 leaves 7.
TEST(MovieFile, VersionAndStartOffset)
{
    ZBOutMemStream out;
    // Bytes already in the stream are not part of the movie, so the plain movie remembers 3 as its
    // start.
    out.write("abc", 3);
    FGMovie plain(&out, false);
    EXPECT_EQ(plain.version, 4);
    EXPECT_EQ(plain.startOffset, 3);
    EXPECT_TRUE(plain.fontInfo);
    plain.needVersion7();
    plain.needVersion6();
    EXPECT_EQ(plain.version, 7);
    plain.needVersion8();
    EXPECT_EQ(plain.version, 8);
    out.write("12345", 5);
    unsigned char header[8];
    plain.makeHeader(header);
    // The length is the 8 header bytes plus what was written since the start: 8 + (8 - 3) = 13.
    EXPECT_EQ(ByteVec(header, header + 8), (ByteVec{'F', 'W', 'S', 8, 13, 0, 0, 0}));
    CollectingOutStream copy;
    ASSERT_TRUE(plain.writeHeader(copy));
    EXPECT_EQ(copy.bytes, ByteVec(header, header + 8));

    ZBOutMemStream target;
    target.write("abc", 3);
    FGMovie packed(&target, true);
    EXPECT_EQ(packed.version, 6);
    // A compressed movie starts at 0 although the target already holds 3 bytes. With no body yet,
    // its header declares a length of just 8.
    EXPECT_EQ(packed.startOffset, 0);
    packed.needVersion9();
    packed.makeHeader(header);
    EXPECT_EQ(ByteVec(header, header + 8), (ByteVec{'C', 'W', 'S', 9, 8, 0, 0, 0}));
}

TEST(MovieFile, ControlTagsParse)
{
    SwfMovie movie = walkMovie([](FGMovie& m) {
        // The sprite gets its two frames and its end tag before defineSprite embeds it; the frame
        // count of 2 checked below comes from the two showFrame calls.
        FGSprite sprite;
        sprite.showFrame();
        sprite.showFrame();
        sprite.writeEnd();
        unsigned char const data[3] = {7, 8, 9};
        int tagCode = 0;
        ZBOutMemStream sound;
        // The chain stops at the first writer that fails, so a true result means each call
        // succeeded. The order of the calls is the order of the tag codes expected below.
        return m.writeFileAttributes(0x08) && m.writeScriptLimits(1000, 60)
               && m.writeProductInfo(3, 2, 1, 0, 10, 0, 20, 0) && m.defineBinaryData(1, data, 3)
               && m.defineBinaryData(2, nullptr, 5) && m.defineVideoStream(3, 10, 320, 240, 0, 2)
               && m.defineSound(4, 0x3E, 100, data, 3) && m.defineSprite(5, sprite)
               && m.writeSymbolClass(5, ZBStringW(L"Clip")) && m.exportAssets(5, ZBStringW(L"clip"))
               && FGMovie::writeSoundBody(4, 0x3E, 100, data, 3, sound, tagCode) && tagCode == 14
               && sound.size == 12;
    });
    EXPECT_EQ(movie.tagCodes(), (std::vector<int>{9, 69, 65, 41, 87, 87, 60, 14, 39, 76, 56, 1, 0}));
    // Two 4-byte fields, two single bytes and four 4-byte halves: 8 + 2 + 16 = 26.
    EXPECT_EQ(bodiesOf(movie, 41)[0].size(), 26u);
    EXPECT_EQ(bodiesOf(movie, 87)[0], (ByteVec{1, 0, 0, 0, 0, 0, 7, 8, 9}));
    // Null data writes no data bytes even with a length of 5, which leaves the 2-byte id and 4
    // reserved bytes.
    EXPECT_EQ(bodiesOf(movie, 87)[1].size(), 6u);
    // Words are stored low byte first: the width 320 is 0x0140, hence 0x40, 1.
    EXPECT_EQ(bodiesOf(movie, 60)[0], (ByteVec{3, 0, 10, 0, 0x40, 1, 240, 0, 0, 2}));
    // Id, flag byte, a 4-byte sample count of 100, two zero bytes and the data: 2 + 1 + 4 + 2 + 3
    // = 12, the size that writeSoundBody must give as well.
    EXPECT_EQ(bodiesOf(movie, 14)[0], (ByteVec{4, 0, 0x3E, 100, 0, 0, 0, 0, 0, 7, 8, 9}));
    EXPECT_EQ(movie.character(5)->frameCount, 2);
    EXPECT_EQ(movie.exports, (std::vector<std::pair<int, std::string>>{{5, "Clip"}, {5, "clip"}}));
}

TEST(MovieFile, NameListsWriteEveryPairOrNothing)
{
    ZBTArray<int32_t> ids;
    ZBTOArray<ZBStringW> names;
    SwfMovie empty = walkMovie([&](FGMovie& m) { return m.writeSymbolClass(ids, names) && m.exportAssets(ids, names); });
    EXPECT_EQ(empty.tagCodes(), (std::vector<int>{9, 1, 0}));

    // The lists are captured by reference and filled inside the callback, so ids 1 and 2 with
    // their names are still there for the mismatch check below.
    SwfMovie pairs = walkMovie([&](FGMovie& m) {
        FGSprite a;
        a.writeEnd();
        FGSprite b;
        b.writeEnd();
        ids.append(1);
        ids.append(2);
        names.append(ZBStringW(L"one"));
        names.append(ZBStringW(L"two"));
        return m.defineSprite(1, a) && m.defineSprite(2, b) && m.exportAssets(ids, names);
    });
    EXPECT_EQ(pairs.exports, (std::vector<std::pair<int, std::string>>{{1, "one"}, {2, "two"}}));

    // Three ids now face two names. Joining the calls with || makes the result true if either one
    // accepts the lists, so false proves that both refused. Starting wrote at true keeps an
    // untouched flag from passing.
    ids.append(3);
    bool wrote = true;
    makeMovie([&](FGMovie& m) { return m.writeSymbolClass(ids, names) || m.exportAssets(ids, names); }, &wrote);
    EXPECT_FALSE(wrote);
}

// A sprite built on a stream passed in from outside cannot be embedded, so defineSprite has to
// refuse it.
TEST(MovieFile, DefineSpriteNeedsASpriteOfItsOwnStream)
{
    ZBOutMemStream out;
    FGMovie movie(&out, false);
    ZBOutMemStream elsewhere;
    FGSprite sprite(&elsewhere, false);
    EXPECT_FALSE(movie.defineSprite(1, sprite));
}

TEST(MovieFile, WritersFailWhenTheOutputRefuses)
{
    // This stream takes no bytes, so each writer has to hand the failed write back as false.
    CollectingOutStream out(0);
    FGMovie movie(&out, false);
    EXPECT_FALSE(movie.writeFrameHeader(FGRect(0, 1, 0, 1), 12.0f, 1));
    EXPECT_FALSE(movie.writeBackgroundColor(0, 0, 0));
    EXPECT_FALSE(movie.writeProductInfo(0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_FALSE(movie.defineBinaryData(1, "x", 1));
}

// Fixture with a fresh library for each test. The tests call assignIds themselves, since text and
// font need ids before writeLibrary.
class MovieLibrary : public SceneFonts {
protected:
    // A text of "ab" in the Even font, numbered with the library.
    void addText()
    {
        // The ASSERT macros need a void function and leave only this helper, not the test that
        // called it.
        FGFont* font = library_.getFont(fontNamed(L"Even"));
        ASSERT_NE(font, nullptr);
        FGText* text = library_.newText();
        ASSERT_NE(text, nullptr);
        unsigned char const black[4] = {0, 0, 0, 255};
        ASSERT_EQ(text->addElement(0, 200, font, 240, black, ZBStringW(L"ab"), true), 0);
    }

    FGLib library_;
};

TEST_F(MovieLibrary, AnEmptyLibraryWritesNothing)
{
    SwfMovie movie = walkMovie([&](FGMovie& m) { return m.writeLibrary(library_); });
    EXPECT_EQ(movie.tagCodes(), (std::vector<int>{9, 1, 0}));
}

// With font info, version 6 writes one DefineFont2 (48), while 5 and 4 write DefineFont (10) plus
// DefineFontInfo (13). Without it, 10 stands alone at any of these versions. The text (11) follows
// the font it refers to.
TEST_F(MovieLibrary, FontTagsFollowVersionAndFontInfo)
{
    struct Case {
        int version;
        bool fontInfo;
        std::vector<int> codes;
    } const cases[] = {
        {6, true, {9, 48, 11, 1, 0}},
        {5, true, {9, 10, 13, 11, 1, 0}},
        {4, true, {9, 10, 13, 11, 1, 0}},
        {6, false, {9, 10, 11, 1, 0}},
        {5, false, {9, 10, 11, 1, 0}},
    };
    addText();
    // Numbered once and then written five times, so writing must leave the library and its ids fit
    // for another run.
    ASSERT_TRUE(library_.assignIds());
    for (Case const& c : cases) {
        MovieSettings settings;
        settings.version = c.version;
        settings.fontInfo = c.fontInfo;
        SwfMovie movie = walkMovie([&](FGMovie& m) { return m.writeLibrary(library_); }, settings);
        EXPECT_EQ(movie.tagCodes(), c.codes) << c.version << " " << c.fontInfo;
        // The second expected code is the font's defining tag, 48 or 10.
        std::vector<SwfCharacter const*> fonts = movie.definitions(c.codes[1]);
        ASSERT_EQ(fonts.size(), 1u);
        EXPECT_EQ(fonts[0]->glyphCount, 2);
        // Character codes and the font name come only with font info; the glyph count is known
        // either way.
        if (c.fontInfo) {
            EXPECT_EQ(fonts[0]->codes, (std::vector<int>{'a', 'b'}));
            EXPECT_NE(fonts[0]->fontName.find("Even"), std::string::npos);
        }
    }
}

// The text is added first, yet the shape (2) comes before it in the file: writeLibrary orders by
// kind and not by creation.
TEST_F(MovieLibrary, TextsComeAfterEverythingElse)
{
    addText();
    FGShape* shape = library_.newShape();
    shape->addRect(FGPoint(0, 0), FGPoint(10, 10));
    ASSERT_TRUE(library_.assignIds());
    SwfMovie movie = walkMovie([&](FGMovie& m) { return m.writeLibrary(library_); });
    EXPECT_EQ(movie.tagCodes(), (std::vector<int>{9, 48, 2, 11, 1, 0}));
}

TEST_F(MovieLibrary, UnnumberedCharactersAreSkipped)
{
    FGShape* shape = library_.newShape();
    shape->addRect(FGPoint(0, 0), FGPoint(10, 10));
    ASSERT_TRUE(library_.assignIds());
    // Taking the id back after numbering makes the shape look unnumbered.
    shape->id = 0;
    SwfMovie movie = walkMovie([&](FGMovie& m) { return m.writeLibrary(library_); });
    EXPECT_EQ(movie.tagCodes(), (std::vector<int>{9, 1, 0}));
}

// Fixture for bitmap characters. It numbers them by hand with 1, so a tag body starts with the
// bytes 1, 0.
class MovieBitmapLibrary : public testing::Test {
protected:
    // A numbered bitmap character for a picture of the library's table.
    FGBitmap* numberedBitmap(ZBPicture* picture)
    {
        FGPicture* entry = library_.pictures.addPicture(picture);
        // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT; hence
        // the null checks further down.
        EXPECT_NE(entry, nullptr);
        // The picture entry has to survive this call, as its index is read right after it.
        library_.clearKeepFonts();
        FGBitmap* bitmap = library_.getBitmapForPicture(entry ? entry->index : 0);
        EXPECT_NE(bitmap, nullptr);
        if (bitmap)
            bitmap->id = 1;
        return bitmap;
    }

    FGLib library_;
};

TEST_F(MovieBitmapLibrary, EncodedPictureBecomesItsTag)
{
    FGBitmap* bitmap = numberedBitmap(filled(kZBPictureRGBA, 3, 2, {10, 20, 30, 128}));
    ASSERT_NE(bitmap, nullptr);
    FGPicture* picture = library_.pictures.getPicture(bitmap->pictureIndex);
    // Must be set before encode, which builds the body. Without JPEG, a picture with alpha becomes
    // DefineBitsLossless2 (36).
    picture->useJPEG = 0;
    ASSERT_TRUE(picture->encode());
    SwfMovie movie = walkMovie([&](FGMovie& m) { return m.writeLibrary(library_); });
    EXPECT_EQ(movie.tagCodes(), (std::vector<int>{9, 36, 1, 0}));
    ByteVec body = bodiesOf(movie, 36)[0];
    // The tag body is the 2-byte id followed by the encoded picture unchanged.
    ByteVec expected = {1, 0};
    expected.insert(expected.end(), picture->body->data, picture->body->data + picture->body->size);
    EXPECT_EQ(body, expected);
    EXPECT_EQ(movie.character(1)->width, 3);
}

// encode is never called here, so the picture has no body. Tag code 0 would read as the end of the
// movie, so writeLibrary has to report failure.
TEST_F(MovieBitmapLibrary, APictureWithoutBodyFailsInsteadOfWritingTagZero)
{
    FGBitmap* bitmap = numberedBitmap(filled(kZBPictureRGB, 2, 2, {1, 2, 3}));
    ASSERT_NE(bitmap, nullptr);
    bool wrote = true;
    ByteVec file = makeMovie([&](FGMovie& m) { return m.writeLibrary(library_); }, &wrote);
    EXPECT_FALSE(wrote);
}

TEST_F(MovieBitmapLibrary, ABitmapOfNoPictureWritesNoTag)
{
    // The picture table is empty, so index 5 finds nothing. Unlike a picture without body, this
    // leaves the bitmap out and adds no tag.
    FGBitmap* bitmap = library_.newBitmap(5);
    ASSERT_NE(bitmap, nullptr);
    bitmap->id = 1;
    SwfMovie movie = walkMovie([&](FGMovie& m) { return m.writeLibrary(library_); });
    EXPECT_EQ(movie.tagCodes(), (std::vector<int>{9, 1, 0}));
}

} // namespace
