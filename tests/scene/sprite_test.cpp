/*
 * Checks the bytes a sprite emits for SWF tags, from the record header up to whole placement,
 * action and label tags. Most cases build a default sprite, call one writer and compare the copy
 * of its memory stream that memoryOf returns with literal bytes; the long PlaceObject2 case is
 * decoded field by field with a bit reader instead. The output cases hand the sprite an external
 * stream, once to see failures reported and once to inflate what a compressing sprite produced.
 */
#include "scene/sprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tarray.h"
#include "io/memory_streams.h"
#include "io/zlib_streams.h"
#include "support/stream_fixtures.h"
#include "support/swf_bits.h"
#include "support/zlib_header.h"

namespace {

typedef std::vector<unsigned char> ByteVec;

// Copies the bytes out, so the result does not depend on the sprite's buffer. A sprite without a
// memory stream also gives an empty vector, so an empty result alone does not tell "nothing
// written" from "no memory stream".
ByteVec memoryOf(FGSprite const& sprite)
{
    ZBOutMemStream const* memory = sprite.getMemory();
    return memory ? ByteVec(memory->data, memory->data + memory->size) : ByteVec();
}

TEST(SpriteTagHeader, ShortUpTo62BytesLongFrom63OrWhenForced)
{
    // The header is a little-endian 16-bit word, code << 6 | length. Code 2 with length 62 gives
    // 0x80 | 0x3E = 0xBE. The low six bits at 63 mean that a 32-bit length follows, so 63 itself
    // already needs the long form, and forceLong picks it even for length 0.
    struct Case {
        int code;
        int length;
        bool forceLong;
        ByteVec header;
    } const cases[] = {
        {2, 0, false, {0x80, 0x00}},
        {2, 62, false, {0xBE, 0x00}},
        {2, 63, false, {0xBF, 0x00, 63, 0, 0, 0}},
        {2, 70000, false, {0xBF, 0x00, 0x70, 0x11, 0x01, 0x00}},
        {1, 0, true, {0x7F, 0x00, 0, 0, 0, 0}},
        {1023, 5, false, {0xC5, 0xFF}},
    };
    for (Case const& c : cases) {
        FGSprite sprite;
        ASSERT_TRUE(sprite.writeTagHeader(c.code, c.length, c.forceLong));
        EXPECT_EQ(memoryOf(sprite), c.header) << c.code << " " << c.length;
        // The FGSWFTagInfo overload has to give the same bytes as the three-argument one. A second
        // sprite is used because the first already holds a header.
        FGSprite viaInfo;
        ASSERT_TRUE(viaInfo.writeTagHeader(FGSWFTagInfo(uint16_t(c.code), c.length, c.forceLong)));
        EXPECT_EQ(memoryOf(viaInfo), c.header);
    }
}

TEST(SpriteTagHeader, RefusesWhatTheHeaderCannotSay)
{
    // The code has ten bits, so 1023 is the last one that fits, and a length must lie between 0
    // and 2^31 - 1. The check at the end shows that a refusal comes before any byte goes out,
    // leaving no half header in the stream.
    FGSprite sprite;
    EXPECT_FALSE(sprite.writeTagHeader(1024, 0));
    EXPECT_FALSE(sprite.writeTagHeader(-1, 0));
    EXPECT_FALSE(sprite.writeTagHeader(2, -1));
    EXPECT_FALSE(sprite.writeTagHeader(2, int64_t(1) << 31));
    EXPECT_TRUE(memoryOf(sprite).empty());
}

TEST(SpriteTags, WholeTagsFromBuffersRunsAndInfos)
{
    FGSprite sprite;
    FGSWFBuffer body;
    body.writeBits(3, 5); // pending bits are aligned first
    ASSERT_TRUE(sprite.writeTag(9, body));
    unsigned char const run[3] = {1, 2, 3};
    ASSERT_TRUE(sprite.writeTag(9, run, 3));
    // The info forces the long form for a three-byte body: 9 << 6 | 63 is 0x027F, then the length
    // 3 in four bytes, then the run.
    ASSERT_TRUE(sprite.writeTag(FGSWFTagInfo(9, 3, true, run)));
    ASSERT_TRUE(sprite.writeTag(FGSWFTagInfo(9, 0, false, nullptr)));
    EXPECT_EQ(memoryOf(sprite), (ByteVec{0x41, 0x02, 0xA0, 0x43, 0x02, 1, 2, 3, 0x7F, 0x02, 3, 0, 0, 0, 1, 2, 3,
                                         0x40, 0x02}));
    // A null body is accepted with length 0, as in the tag before, but refused when the length
    // promises bytes.
    EXPECT_FALSE(sprite.writeTag(FGSWFTagInfo(9, 3, false, nullptr)));
}

TEST(SpriteTags, FixedTagBytes)
{
    struct Case {
        char const* what;
        // A plain function pointer is enough here because the lambdas capture nothing.
        bool (*write)(FGSprite&);
        ByteVec bytes;
    } const cases[] = {
        {"FrameLabel a", [](FGSprite& s) { return s.writeFrameLabel(L"a"); }, {0xC2, 0x0A, 0x61, 0x00}},
        {"FrameLabel null", [](FGSprite& s) { return s.writeFrameLabel(nullptr); }, {0xC1, 0x0A, 0x00}},
        {"RemoveObject2 1", [](FGSprite& s) { return s.removeObject2(1); }, {0x02, 0x07, 0x01, 0x00}},
        {"RemoveObject 3 at 2", [](FGSprite& s) { return s.removeObject(3, 2); }, {0x44, 0x01, 3, 0, 2, 0}},
        {"ShowFrame", [](FGSprite& s) { return s.showFrame(); }, {0x40, 0x00}},
        {"End", [](FGSprite& s) { return s.writeEnd(); }, {0x00, 0x00}},
        // Flags 0x20 with an empty name: the name's single 0 byte.
        {"PlaceObject2 name",
         [](FGSprite& s) {
             // The matrix is only there to fill the parameter: flags 0x20 select neither it nor
             // the character id 0. The body is therefore flags, depth 1 and the name's terminator,
             // four bytes, which gives the header 26 << 6 | 4 = 0x0684.
             FGSWFMatrix m = {65536, 65536, 0, 0, 0, 0};
             return s.placeObject2(0, 1, 0x20, m, nullptr, 0, L"", 0, 0, nullptr);
         },
         {0x84, 0x06, 0x20, 0x01, 0x00, 0x00}},
        // PlaceObject: id, depth, the identity MATRIX (its translation in
        // 2-bit fields), no CXFORM.
        {"PlaceObject",
         [](FGSprite& s) {
             // With no scale and no rotation the matrix is the bits 0, 0, 00010, 00, 00. Those 11
             // bits pad out to 0x04 0x00, so the body is 2 + 2 + 2 = 6 bytes.
             FGSWFMatrix m = {65536, 65536, 0, 0, 0, 0};
             return s.placeObject(7, 2, m, nullptr);
         },
         {0x06, 0x01, 7, 0, 2, 0, 0x04, 0x00}},
    };
    for (Case const& c : cases) {
        FGSprite sprite;
        ASSERT_TRUE(c.write(sprite)) << c.what;
        EXPECT_EQ(memoryOf(sprite), c.bytes) << c.what;
    }
}

TEST(SpriteTags, ShowFrameCountsFrames)
{
    FGSprite sprite;
    sprite.showFrame();
    sprite.showFrame();
    EXPECT_EQ(sprite.frameCount, 2);
}

TEST(SpriteTags, DoActionEndsTheCallersBuffer)
{
    FGSprite sprite;
    FGSWFBuffer actions;
    ASSERT_TRUE(sprite.doAction(actions));
    EXPECT_EQ(memoryOf(sprite), (ByteVec{0x01, 0x03, 0x00}));
    // This overload appends the closing 0 byte to the buffer it is given, so the caller's size
    // goes from 0 to 1. A caller that goes on using the buffer has to reckon with that byte.
    EXPECT_EQ(actions.size, 1);

    FGSprite withStop;
    FGSWFBuffer stop;
    stop.stop();
    ASSERT_TRUE(withStop.doAction(stop));
    EXPECT_EQ(memoryOf(withStop), (ByteVec{0x02, 0x03, 0x07, 0x00}));
}

TEST(SpriteTags, DoActionWithAConstantPool)
{
    FGSWFBuffer actions;
    actions.play();
    // An empty pool adds no record to the tag: the body is just the play action and the end byte.
    FGSWFConstantPool empty;
    FGSprite plain;
    ASSERT_TRUE(plain.doAction(empty, actions));
    EXPECT_EQ(memoryOf(plain), (ByteVec{0x02, 0x03, 0x06, 0x00}));
    EXPECT_EQ(actions.size, 1); // the caller's buffer stays as it was

    FGSWFConstantPool pool;
    pool.strings.writeString(L"ab", 2);
    // The count is set by hand because writeString is called on the pool's byte buffer, not on the
    // pool. It goes into the record ahead of the strings: payload 2 + 3 = 5 bytes, and the tag
    // body is 3 + 5 + 1 + 1 = 10, or 0x0A.
    pool.count = 1;
    FGSprite pooled;
    ASSERT_TRUE(pooled.doAction(pool, actions));
    EXPECT_EQ(memoryOf(pooled),
              (ByteVec{0x0A, 0x03, 0x88, 0x05, 0x00, 0x01, 0x00, 'a', 'b', 0x00, 0x06, 0x00}));
}

TEST(SpritePlaceObject2, PartsFollowTheFlagsInOrder)
{
    FGSprite sprite;
    // Scales are 16.16 fixed point, so 65536 * 2 is 2.0 and 65536 is 1.0. Translations are plain
    // integers.
    FGSWFMatrix m = {65536 * 2, 65536, 0, 0, 100, -20};
    FGSWFCXForm cx = {0, 0, 0, 0, 256, 256, 256, 128};
    unsigned char const clip[3] = {9, 8, 7};
    ASSERT_TRUE(sprite.placeObject2(5, 3, 0xFF, m, &cx, 32768, L"n\u00e9", 4, 3, clip));
    ByteVec bytes = memoryOf(sprite);
    SwfBitReader r(bytes);
    uint32_t header = r.u16();
    EXPECT_EQ(header >> 6, 26u);
    // The short header is enough because the body stays below 63 bytes. Its low six bits must
    // equal what follows the two header bytes.
    EXPECT_EQ(header & 0x3F, uint32_t(bytes.size() - 2));
    EXPECT_EQ(r.u8(), 0xFFu);
    EXPECT_EQ(r.u16(), 3u);       // depth
    EXPECT_EQ(r.u16(), 5u);       // id
    EXPECT_EQ(r.ubits(1), 1u);    // has scale
    // The width is read from the stream rather than assumed, since each group carries its own.
    // Here 131072 takes 18 bits plus a sign, so the scale width is 19, while the translation, led
    // by 100, needs only 8.
    int n = int(r.ubits(5));
    EXPECT_EQ(r.sbits(n), 65536 * 2);
    EXPECT_EQ(r.sbits(n), 65536);
    EXPECT_EQ(r.ubits(1), 0u);    // no rotation
    n = int(r.ubits(5));
    EXPECT_EQ(r.sbits(n), 100);
    EXPECT_EQ(r.sbits(n), -20);
    // The colour transform starts on a byte boundary, so the bits left over from the matrix have
    // to be skipped first.
    r.align();
    EXPECT_EQ(r.ubits(1), 0u);    // no additions
    EXPECT_EQ(r.ubits(1), 1u);    // multipliers
    n = int(r.ubits(4));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r.sbits(n), 256);
    EXPECT_EQ(r.sbits(n), 128);
    EXPECT_EQ(r.u16(), 32768u);   // ratio
    EXPECT_EQ(r.u8(), uint32_t('n'));
    EXPECT_EQ(r.u8(), 0xC3u);     // UTF-8
    EXPECT_EQ(r.u8(), 0xA9u);
    EXPECT_EQ(r.u8(), 0u);
    EXPECT_EQ(r.u16(), 4u);       // clip depth
    EXPECT_EQ(r.u8(), 9u);
    EXPECT_EQ(r.u8(), 8u);
    EXPECT_EQ(r.u8(), 7u);
    EXPECT_TRUE(r.atEnd());
}

TEST(SpritePlaceObject2, AlphaFactorBecomesTheColourTransform)
{
    FGSWFMatrix m = {65536, 65536, 0, 0, 0, 0};
    struct Case {
        int alpha;
        ByteVec transform;
    } const cases[] = {
        // 256: no terms, width 2.
        {256, {0x08}},
        // 128: multipliers 256, 256, 256, 128 in 10 bits.
        {128, {0x69, 0x00, 0x40, 0x10, 0x02, 0x00}},
    };
    for (Case const& c : cases) {
        FGSprite sprite;
        // Flags 0x0A ask for the id and the colour transform but no matrix, so m leaves no bytes.
        // The transform starts right after flags, depth and id, and the comparison skips the two
        // header bytes.
        ASSERT_TRUE(sprite.placeObject2Alpha(1, 1, 0x0A, m, c.alpha, 0, nullptr, 0, 0, nullptr));
        ByteVec bytes = memoryOf(sprite);
        ByteVec expected = {0x0A, 0x01, 0x00, 0x01, 0x00};
        expected.insert(expected.end(), c.transform.begin(), c.transform.end());
        EXPECT_EQ(ByteVec(bytes.begin() + 2, bytes.end()), expected) << c.alpha;
    }
}

TEST(SpriteOutput, WritersFailWhenTheStreamRefuses)
{
    struct Case {
        char const* what;
        bool (*write)(FGSprite&);
    } const cases[] = {
        {"ShowFrame", [](FGSprite& s) { return s.showFrame(); }},
        {"End", [](FGSprite& s) { return s.writeEnd(); }},
        {"RemoveObject2", [](FGSprite& s) { return s.removeObject2(1); }},
        {"FrameLabel", [](FGSprite& s) { return s.writeFrameLabel(L"x"); }},
        {"DoAction",
         [](FGSprite& s) {
             FGSWFBuffer b;
             return s.doAction(b);
         }},
        {"PlaceObject2Alpha",
         [](FGSprite& s) {
             FGSWFMatrix m = {65536, 65536, 0, 0, 0, 0};
             return s.placeObject2Alpha(1, 1, 6, m, 256, 0, nullptr, 0, 0, nullptr);
         }},
    };
    for (Case const& c : cases) {
        // The stream is built with 0 and takes nothing, so each writer has to return false. A
        // fresh sprite per case keeps one failure from causing the next.
        CollectingOutStream out(0);
        FGSprite sprite(&out, false);
        EXPECT_FALSE(c.write(sprite)) << c.what;
        // A frame counts only once its tag is written: showFrame must leave the count at 0 when
        // the write fails.
        EXPECT_EQ(sprite.frameCount, 0) << c.what;
        // A sprite that writes to a caller's stream has no memory stream of its own to hand out.
        EXPECT_EQ(sprite.getMemory(), nullptr);
    }
}

TEST(SpriteOutput, CompressingSpriteFinishesItsZlibStreamAtTheEnd)
{
    CollectingOutStream out;
    {
        // The inner block ends the sprite's life before the output is read, so both writeEnd and
        // the destructor have run by the time the bytes are inflated. The stream is declared
        // outside because it must outlive the sprite.
        FGSprite sprite(&out, true);
        ASSERT_TRUE(sprite.showFrame());
        ASSERT_TRUE(sprite.removeObject2(1));
        ASSERT_TRUE(sprite.writeEnd());
    }
    ZBTArray<unsigned char> inflated;
    ASSERT_TRUE(zbZUncompress(out.bytes.data(), int(out.bytes.size()), inflated, false));
    EXPECT_EQ(ByteVec(inflated.data, inflated.data + inflated.count),
              (ByteVec{0x40, 0x00, 0x02, 0x07, 0x01, 0x00, 0x00, 0x00}));
    // At the level of every compressed output: the zlib header says so.
    ASSERT_GE(out.bytes.size(), 2u);
    EXPECT_EQ(std::string(out.bytes.begin(), out.bytes.begin() + 2), zbZlibHeader(kZBOutputZLevel));
}

} // namespace
