// The movie with every definition tag: loaded, drawn, cut at every byte and
// loaded with memory running out; and hostile fonts whose offsets and
// counts do not fit their tags.
#include "player/reader/reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/picture_fixtures.h"
#include "player/model/bitmap.h"
#include "player/model/font.h"
#include "player/model/morph.h"
#include "player/model/text.h"
#include "player/render/scene_render.h"
#include "player/runtime/button.h"
#include "reader_fixture.h"
#include "support/alloc_failure.h"
#include "support/swf_definitions.h"
#include "support/swf_walker.h"

namespace {

using namespace zfread;

// Makes a 24 x 16 picture whose first component grows with x and second with y. The largest values
// are 23 * 10 = 230 and 15 * 15 = 225, so neither wraps in a byte.
Bytes sampleJPEG()
{
    ByteVec rows;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x) {
            rows.push_back(uint8_t(x * 10));
            rows.push_back(uint8_t(y * 15));
            rows.push_back(uint8_t(128));
        }
    }
    return libjpegWrite(rows, 24, 16, 3, 80);
}

Bytes everyDefinition(bool compressed = false)
{
    return swfEveryDefinitionMovie(sampleJPEG(), compressed);
}

// The picture's bytes, bottom row first.
Bytes pictureBytes(ZBPicture const* p)
{
    // A null picture gives empty bytes, so two null pictures would compare equal; callers check
    // the pointers first.
    return p ? Bytes(p->bits(), p->bits() + size_t(p->stride) * size_t(p->height)) : Bytes();
}

// Loads one movie holding the definition tags and checks it in three steps: the walker's count of
// tags, the kind and some contents of the characters, and the drawn pictures. The walker comes
// first so that a malformed movie is reported as such and not as a reader failure.
TEST(ZFReaderEveryDefinition, EveryTagLoadsAndDraws)
{
    Bytes plain = everyDefinition();
    SwfMovie walked = swfWalk(plain);
    ASSERT_TRUE(walked.ok()) << walked.report();
    for (int code : {6, 7, 8, 10, 11, 13, 20, 21, 23, 33, 34, 35, 36, 46, 48, 62})
        EXPECT_EQ(walked.countTags(code), 1) << code;

    Loaded l(plain);
    ASSERT_TRUE(l.ok);
    struct Want {
        int id;
        int kind;
    } const wants[] = {{1, ZFChar::kShape},   {10, ZFChar::kFont},   {11, ZFChar::kFont},   {12, ZFChar::kText},
                       {13, ZFChar::kText},   {14, ZFChar::kButton}, {15, ZFChar::kButton}, {16, ZFChar::kBitmap},
                       {17, ZFChar::kBitmap}, {18, ZFChar::kBitmap}, {19, ZFChar::kBitmap}, {20, ZFChar::kBitmap},
                       {21, ZFChar::kMorph},  {34, ZFChar::kShape}};
    for (Want const& w : wants) {
        ASSERT_NE(l.character(w.id), nullptr) << w.id;
        EXPECT_EQ(l.character(w.id)->kind, w.kind) << w.id;
    }
    ZFFont* font = l.as<ZFFont>(10, ZFChar::kFont);
    ASSERT_NE(font->info, nullptr);
    EXPECT_EQ(std::string(font->info->name), "Sans");
    ZFFont* wide = l.as<ZFFont>(11, ZFChar::kFont);
    ASSERT_EQ(wide->glyphShapes.count, 2);
    // 0x263A does not fit in 8 bits, so this also shows that the codes were read as 16-bit ones.
    EXPECT_EQ(wide->info->codes.data[1], 0x263A);
    EXPECT_EQ(l.as<ZFButton>(15, ZFChar::kButton)->conditions.count, 2);
    // The three JPEG bitmaps hold the same pixels, the third with alpha.
    ZFImage const* a = l.as<ZFBitmap>(18, ZFChar::kBitmap)->image;
    ZFImage const* b = l.as<ZFBitmap>(19, ZFChar::kBitmap)->image;
    ZFImage const* c = l.as<ZFBitmap>(20, ZFChar::kBitmap)->image;
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(Bytes(a->pixels, a->pixels + a->stride * a->height), Bytes(b->pixels, b->pixels + b->stride * b->height));
    EXPECT_EQ(c->format, ZFImage::kColorAlpha);
    // Byte 4 * 5 + 3 = 23 is the alpha of the sixth pixel in the first stored row, at 4 bytes a
    // pixel.
    EXPECT_EQ(c->pixels[4 * 5 + 3], 35);

    // Drawn, plain and compressed alike; the morph changes in frame 1.
    Bytes packed = everyDefinition(true);
    ASSERT_TRUE(swfWalk(packed).ok());
    FCRenderZlash r;
    // The 8 header bytes are passed apart from the body, and the length counts the body only. In a
    // compressed movie those 8 bytes stay plain, so both forms are split at the same place.
    ASSERT_TRUE(r.loadMovie(plain.data(), plain.data() + 8, int32_t(plain.size() - 8)));
    ZBPicture* first = r.renderFramePicture(200, 150, 0);
    ZBPicture* second = r.renderFramePicture(200, 150, 1);
    FCRenderZlash q;
    ASSERT_TRUE(q.loadMovie(packed.data(), packed.data() + 8, int32_t(packed.size() - 8)));
    ZBPicture* fromPacked = q.renderFramePicture(200, 150, 0);
    // Must stand before the comparisons, which would take two missing pictures for equal ones, and
    // before pixelFromTop, which gets a dereferenced pointer.
    ASSERT_TRUE(first && second && fromPacked);
    EXPECT_EQ(pictureBytes(first), pictureBytes(fromPacked));
    EXPECT_NE(pictureBytes(first), pictureBytes(second));
    // The red square at (100, 100) twips: pixel (10, 10) from the top.
    ByteVec px = pixelFromTop(*first, 10, 10);
    EXPECT_EQ(px, (ByteVec{200, 0, 0}));
    delete first;
    delete second;
    delete fromPacked;
}

// Whether a prefix loads is not asserted, since a cut may fall behind a complete frame. What
// counts is that loading returns for each length and that a movie reported as loaded can be drawn.
// The lengths start at 9, one byte of body after the header.
TEST(ZFReaderEveryDefinition, EveryPrefixFailsCleanly)
{
    for (bool compressed : {false, true}) {
        Bytes whole = everyDefinition(compressed);
        for (size_t n = 9; n < whole.size(); ++n) {
            // The prefix gets a block of its own, so a read past the cut leaves that block instead
            // of landing in the rest of the movie.
            Bytes cut(whole.begin(), whole.begin() + long(n));
            FCRenderZlash r;
            // Each prefix is loaded, but only lengths divisible by 16 are drawn, which keeps the
            // run short.
            if (r.loadMovie(cut.data(), cut.data() + 8, int32_t(n - 8)) && n % 16 == 0) {
                EXPECT_NE(r.renderFrame(40, 30, 0), nullptr) << n;
                EXPECT_NE(r.renderFrame(40, 30, 1), nullptr) << n;
            }
        }
    }
}

TEST(ZFReaderEveryDefinition, FailingAllocationsFailCleanly)
{
    Bytes plain = everyDefinition();
    // Every allocation of the load and the first frame in turn.
    for (int allowed = 0;; ++allowed) {
        bool complete;
        {
            // Declared before the renderer and therefore destroyed after it, so the renderer is
            // also torn down under the allocation limit.
            ZBAllocFailure failure(allowed);
            FCRenderZlash r;
            bool loaded = r.loadMovie(plain.data(), plain.data() + 8, int32_t(plain.size() - 8));
            if (loaded)
                r.renderFrame(40, 30, 0);
            // Without a failure the allowance covered the whole load and frame, and a larger one
            // would test nothing new.
            complete = ZBAllocFailure::failures() == 0;
        }
        if (complete)
            break;
        // Bounds the loop should failures never stop being counted.
        ASSERT_LT(allowed, 100000);
    }
}

// --- Fonts whose offsets and counts do not fit ----------------------------------

TEST(ZFReaderHostileFonts, OffsetsAndCounts)
{
    SwfWriter g = swfGlyphSquare(100);
    uint32_t gs = uint32_t(g.bytes.size());
    // Three glyphs on one outline: 3 outline reads within the tag's bytes.
    SwfWriter shared;
    // Three 16-bit offsets make a table of 6 bytes, so the first offset is 6, and the other two
    // name the same outline. The two further copies of the outline only make the tag long enough
    // for three reads.
    shared.u16(4).u16(6).u16(6).u16(6).raw(g).raw(g).raw(g);
    // 1000 glyphs on one outline: more outline reads than the tag holds.
    SwfWriter many;
    // The first offset 2000 stands for 2000 / 2 = 1000 glyphs, yet a single outline follows the
    // table.
    many.u16(4);
    for (int i = 0; i < 1000; ++i)
        many.u16(2000);
    many.raw(g);
    // Code 10 is DefineFont and 48 DefineFont2. With two offsets the table takes 4 bytes and the
    // outline ends at 4 + gs, so 4 + gs + 1 lies just past the tag. The flag loads holds for the
    // font and for the marker alike, as a failing font stops the reading.
    struct Case {
        std::string what;
        int code;
        SwfWriter body;
        bool loads;
    } const cases[] = {
        {"shared outline", 10, shared, true},
        {"all equal, past the tag's bytes", 10, many, false},
        {"offset past the tag", 10, SwfWriter().u16(4).u16(4).u16(4 + gs + 1).raw(g), false},
        {"table past the tag", 10, SwfWriter().u16(4).u16(200).raw(g), false},
        {"65535 glyphs in 4 bytes", 48, SwfWriter().u16(4).u8(0).u8(0).u8(0).u16(65535).u16(0).u16(0), false},
        {"wide offsets past the tag", 48, SwfWriter().u16(4).u8(0x08).u8(0).u8(0).u16(1).u32(8).u32(0x7FFFFFFF).raw(g),
         false},
        {"code table past the tag", 48, SwfWriter().u16(4).u8(0).u8(0).u8(0).u16(1).u16(4).u16(4 + gs + 5).raw(g),
         false},
        {"codes cut", 48, SwfWriter().u16(4).u8(0x04).u8(0).u8(0).u16(1).u16(4).u16(4 + gs).raw(g).u8(65), false},
        {"name past the tag", 48, SwfWriter().u16(4).u8(0).u8(0).u8(200).u16(0), false},
    };
    for (Case const& c : cases) {
        SwfFileBuilder file;
        file.tag(c.code, c.body);
        file.tag(2, SwfWriter().u16(99).rect(0, 20, 0, 20).u8(0).u8(0).u8(0).shapeEnd());
        file.showFrame().end();
        Bytes bytes = file.build();
        // Set after the movie is built, so the builder's blocks stay out of the measurement and
        // only the load has to keep below 64 KB, whatever counts the font claims.
        BlockLimit limit(65536);
        Loaded l(bytes);
        EXPECT_EQ(l.character(4) != nullptr, c.loads) << c.what;
        EXPECT_EQ(l.shape(99) != nullptr, c.loads) << c.what;
        EXPECT_LE(BlockLimit::largest(), size_t(65536)) << c.what;
    }
}

} // namespace
