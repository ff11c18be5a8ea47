// Hostile movies: cut, damaged, oversized or deeply nested input, and
// loads under failing allocation hooks. Each fails cleanly (the sanitizers
// watch) and keeps what it read before the trouble.
#include "player/reader/reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "reader_fixture.h"
#include "support/alloc_failure.h"

namespace {

using namespace zfread;

SwfWriter placeAt(int depth, int id, int x = 0, int y = 0)
{
    SwfWriter w;
    return w.u8(0x06).u16(uint32_t(depth)).u16(uint32_t(id)).matrix(x, y);
}

SwfWriter shapeBody(int id, bool alpha)
{
    SwfWriter w;
    w.u16(uint32_t(id)).rect(0, 300, 0, 200);
    w.u8(2).u8(0).rgb(255, 0, 0, 128, alpha).u8(0x10).matrix(10, 10, 65536 * 2, 65536).u8(2);
    w.u8(0).rgb(1, 2, 3, 255, alpha).u8(255).rgb(4, 5, 6, 255, alpha);
    w.u8(1).u16(20).rgb(7, 8, 9, 255, alpha);
    w.ub(4, 2).ub(4, 1);
    w.styleChange(0x0F, 0, 0, 1, 2, 1, 2, 1).line(300, 0).curve(0, 100, -50, 100).line(-250, 0).line(0, -200);
    return w.shapeEnd();
}

// A movie of every kind the reader handles, and a skipped one: 4 frames.
SwfFileBuilder everyKind()
{
    SwfFileBuilder f;
    f.frameCount = 4;
    SwfWriter bg;
    f.tag(9, bg.u8(1).u8(2).u8(3)).tag(31, Bytes()).tag(25, Bytes());
    f.tag(2, shapeBody(1, false)).tag(22, shapeBody(2, false)).tag(32, shapeBody(3, true));
    SwfWriter name;
    f.tag(40, name.u16(1).str("first"));
    SwfFileBuilder inner;
    inner.tag(2, shapeBody(10, false)).tag(26, placeAt(1, 10)).showFrame().tag(28, SwfWriter().u16(1)).showFrame().end();
    f.tag(39, SwfWriter().u16(11).u16(2).raw(inner.tags));
    f.tag(43, SwfWriter().str("one"));
    f.tag(4, SwfWriter().u16(1).u16(1).matrix(5, 5).cxform({128, 128, 128}, {}, false));
    f.tag(26, placeAt(2, 11, 100, 100)).showFrame();
    SwfWriter po2;
    po2.u8(0x7E).u16(3).u16(2).matrix(1, 2, 70000, 60000, 100, -100);
    po2.cxform({256, 256, 256, 128}, {1, 2, 3, 4}, true).u16(9).str("third").u16(4);
    f.tag(26, po2).tag(15, Bytes{1, 2, 3, 4});
    f.tag(12, SwfWriter().action(0x8C, {'o', 'n', 'e', 0}).action(0x96, {0, 'x', 0}).action(0x07).u8(0));
    f.showFrame();
    f.tag(5, SwfWriter().u16(1).u16(1)).tag(28, SwfWriter().u16(2)).tag(41, SwfWriter().str("s"));
    f.tag(56, SwfWriter().u16(1).u16(11).str("clip")).tag(57, SwfWriter().str("u").u16(0));
    f.tag(3, SwfWriter().u16(2)).showFrame();
    f.tag(26, SwfWriter().u8(0x01).u16(3)).showFrame().end();
    return f;
}

// Offsets in the file at which each tag of the movie's own timeline ends,
// with their codes.
std::vector<std::pair<size_t, int>> tagEnds(SwfFileBuilder const& f)
{
    std::vector<std::pair<size_t, int>> ends;
    size_t at = f.body().size() + 8 - f.tags.size();
    Bytes const& t = f.tags;
    size_t i = 0;
    while (i + 2 <= t.size()) {
        uint32_t header = t[i] | t[i + 1] << 8;
        size_t length = header & 0x3F;
        i += 2;
        if (length == 0x3F) {
            length = t[i] | t[i + 1] << 8 | t[i + 2] << 16 | uint32_t(t[i + 3]) << 24;
            i += 4;
        }
        i += length;
        ends.push_back({at + i, int(header >> 6)});
    }
    return ends;
}

// The index of the last frame that holds a record or a label, -1 for none.
int lastFilledFrame(ZFMovie const* m)
{
    int last = -1;
    for (int i = 0; m && i < m->frames.count; ++i) {
        if (m->frames.data[i])
            last = i;
    }
    return last;
}

// The frame without the actions of its DoAction records.
std::string withoutActions(std::string s)
{
    for (size_t at = s.find("12 ["); at != std::string::npos; at = s.find("12 [", at + 2)) {
        size_t close = s.find(']', at);
        s.erase(at + 2, close == std::string::npos ? std::string::npos : close + 1 - (at + 2));
    }
    return s;
}

// Every frame of got before its last filled one equals the full load's;
// with actionsMayEnd, their action lists may have ended early.
void expectPrefixOf(Loaded const& got, Loaded const& full, std::string const& what, bool actionsMayEnd = false)
{
    int last = lastFilledFrame(got.movie());
    for (int f = 0; f < last; ++f) {
        std::string a = describeFrame(got.movie(), f);
        std::string b = describeFrame(full.movie(), f);
        if (actionsMayEnd) {
            a = withoutActions(a);
            b = withoutActions(b);
        }
        EXPECT_EQ(a, b) << what << " frame " << f;
    }
}

TEST(ZFReaderHostile, EveryPrefixKeepsTheFramesBeforeTheCut)
{
    SwfFileBuilder f = everyKind();
    Bytes bytes = f.build();
    Loaded full(bytes);
    ASSERT_TRUE(full.ok);
    ASSERT_EQ(lastFilledFrame(full.movie()), 3) << describeMovie(full.movie());
    std::vector<std::pair<size_t, int>> ends = tagEnds(f);
    size_t firstTag = bytes.size() - f.tags.size();
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        Loaded l(Bytes(bytes.begin(), bytes.begin() + long(cut)));
        std::string what = "cut " + std::to_string(cut);
        // Loaded as soon as the frame header arrived whole.
        EXPECT_EQ(l.ok, cut >= firstTag) << what;
        if (!l.ok)
            continue;
        // Each frame whose ShowFrame arrived is as in the whole movie, and
        // each character whose tag arrived is there.
        int frame = 0;
        for (auto const& end : ends) {
            if (end.first > cut)
                break;
            if (end.second == 1) {
                EXPECT_EQ(describeFrame(l.movie(), frame), describeFrame(full.movie(), frame)) << what;
                ++frame;
            }
        }
        for (int id : {1, 2, 3, 10, 11}) {
            bool arrived = false;
            for (auto const& end : ends) {
                if (end.first <= cut && ((end.second == 2 && id == 1) || (end.second == 22 && id == 2)
                                         || (end.second == 32 && id == 3) || (end.second == 39 && id >= 10)))
                    arrived = true;
            }
            // Shape 2 is freed in frame 2.
            if (!arrived) {
                EXPECT_EQ(l.character(id), nullptr) << what << " id " << id;
            } else if (id != 2) {
                EXPECT_NE(l.character(id), nullptr) << what << " id " << id;
            }
        }
    }
}

TEST(ZFReaderHostile, CompressedMoviesCutOrDamaged)
{
    SwfFileBuilder f = everyKind();
    Loaded full(f.build());
    Bytes packed = f.build(true);
    for (size_t cut = 8; cut <= packed.size(); ++cut) {
        Loaded l(Bytes(packed.begin(), packed.begin() + long(cut)));
        expectPrefixOf(l, full, "cut " + std::to_string(cut));
        if (cut == packed.size()) {
            EXPECT_TRUE(l.ok);
            EXPECT_EQ(describeMovie(l.movie()), describeMovie(full.movie()));
        }
    }
    // Damaged deflate data may inflate to other bytes before zlib finds the
    // damage; the reader takes them as any other input.
    for (size_t at = 8; at < packed.size(); ++at) {
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            Bytes damaged = packed;
            damaged[at] ^= flip;
            Loaded l(damaged);
            EXPECT_EQ(l.ok, l.player.root != nullptr);
        }
    }
}

TEST(ZFReaderHostile, ImpossibleLengths)
{
    // A tag length of 0xFFFFFFFF ends the movie there.
    SwfFileBuilder f;
    f.frameCount = 2;
    f.tag(26, placeAt(1, 0)).showFrame().header(26, 0xFFFFFFFFu, true).raw(placeAt(2, 0).bytes).showFrame().end();
    Loaded l(f.build());
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(lastFilledFrame(l.movie()), 0);

    // A header that announces 2 GB over 30 bytes: nothing above 64 KB is
    // asked for, and what came is read.
    for (bool compressed : {false, true}) {
        SwfFileBuilder big;
        big.declaredLength = 0x7FFFFFFF;
        big.tag(26, placeAt(1, 0)).showFrame().end();
        Bytes bytes = big.build(compressed);
        Loaded cut;
        {
            BlockLimit limit(65536);
            cut.ok = loadBytes(cut.player, bytes);
            EXPECT_LE(BlockLimit::largest(), 65536u);
        }
        ASSERT_TRUE(cut.ok) << compressed;
        EXPECT_EQ(lastFilledFrame(cut.movie()), 0);
    }

    // A frame rectangle in 31 bits.
    SwfFileBuilder wide;
    wide.frame[0] = -0x40000000;
    wide.frame[1] = 0x3FFFFFFF;
    wide.frame[2] = -1;
    wide.frame[3] = 0x20000000;
    wide.showFrame().end();
    Loaded w(wide.build());
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.player.frameXMin, -0x40000000);
    EXPECT_EQ(w.player.frameXMax, 0x3FFFFFFF);
    EXPECT_EQ(w.player.frameYMax, 0x20000000);
}

TEST(ZFReaderHostile, SpriteTagsThatHoldNoTimeline)
{
    // Sprites of six bytes (id and frame count alone): each reads nothing
    // further, so the loading is linear, not doubled with each sprite.
    SwfFileBuilder six;
    for (int i = 0; i < 64; ++i)
        six.tag(39, SwfWriter().u16(uint32_t(i + 1)).u16(1));
    six.tag(26, placeAt(1, 64)).showFrame().end();
    auto start = std::chrono::steady_clock::now();
    Loaded l(six.build());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.ids().size(), 64u);
    EXPECT_EQ(l.sprite(64)->movie->frameCount, 1);
    EXPECT_EQ(lastFilledFrame(l.sprite(64)->movie), -1);
    EXPECT_EQ(lastFilledFrame(l.movie()), 0);

    // Sprites of zero bytes: the first fails and stops the load there.
    SwfFileBuilder zero;
    zero.tag(26, placeAt(1, 0)).showFrame();
    for (int i = 0; i < 20; ++i)
        zero.tag(39, Bytes());
    zero.tag(26, placeAt(2, 0)).showFrame().end();
    Loaded z(zero.build());
    ASSERT_TRUE(z.ok);
    EXPECT_TRUE(z.ids().empty());
    EXPECT_EQ(lastFilledFrame(z.movie()), 0);
}

// depth sprites, each the only tag of the one around it (long headers).
Bytes nestedSprites(int depth)
{
    SwfFileBuilder f;
    for (int level = 1; level <= depth; ++level) {
        // Each level holds its id, its frame count and the levels inside.
        uint32_t length = uint32_t(depth - level) * 10 + 4;
        f.header(39, length, true).raw(SwfWriter().u16(uint32_t(level)).u16(1).bytes);
    }
    f.tag(26, placeAt(1, 0)).showFrame().end();
    return f.build();
}

TEST(ZFReaderHostile, NestedSprites)
{
    Loaded ok(nestedSprites(32));
    ASSERT_TRUE(ok.ok);
    EXPECT_EQ(ok.ids().size(), 32u);
    EXPECT_EQ(lastFilledFrame(ok.movie()), 0);
    // One level more fails the innermost sprite, and so each around it.
    for (int depth : {33, 10000}) {
        Loaded deep(nestedSprites(depth));
        ASSERT_TRUE(deep.ok) << depth;
        EXPECT_TRUE(deep.ids().empty()) << depth;
        EXPECT_EQ(lastFilledFrame(deep.movie()), -1) << depth;
    }
}

TEST(ZFReaderHostile, FrameSlotsAreLimited)
{
    // 1,000 sprites of 65,535 frames: 64 of them fill the load's 2^22
    // slots beside the root's one frame; the next fails and stops the load.
    SwfFileBuilder f;
    for (int i = 0; i < 1000; ++i)
        f.tag(39, SwfWriter().u16(uint32_t(i + 1)).u16(65535).u16(0));
    f.showFrame().end();
    Loaded l(f.build());
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.ids().size(), 64u);
    EXPECT_EQ(l.sprite(64)->movie->frameCount, 65535);
}

// A load decodes at most kMaxInflation bytes per byte of the file as it
// came, body and images together: an outer compression no longer
// multiplies the ratio of the bitmaps inside (a 6 KB movie of twelve
// 8000 x 8000 bitmaps once asked for 3.2 GB). Here twelve 256 x 256
// bitmaps of 256 KB each: the plain file holds them all, its compressed
// twin only what its few hundred bytes allow, and reading stops at the
// first bitmap past the budget.
TEST(ZFReaderHostile, DecodingIsHeldToTheFileAsItCame)
{
    int const count = 12;
    size_t const block = 256 * 256 * 4;
    Bytes packedPixels = zlibOf(Bytes(block, 0));
    SwfFileBuilder f;
    for (int i = 1; i <= count; ++i)
        f.tag(20, SwfWriter().u16(uint32_t(i)).u8(5).u16(256).u16(256).raw(packedPixels));
    f.showFrame().end();
    Bytes plain = f.build();
    Bytes packed = f.build(true);
    struct Case {
        char const* name;
        Bytes const& file;
    } cases[] = {{"FWS", plain}, {"CWS", packed}};
    for (Case const& c : cases) {
        uint64_t budget = uint64_t(ZFReader::kMaxInflation) * c.file.size();
        size_t fitting = size_t((budget - plain.size()) / block);
        Loaded l(c.file);
        ASSERT_TRUE(l.ok) << c.name;
        EXPECT_EQ(l.ids().size(), fitting < size_t(count) ? fitting : size_t(count)) << c.name;
    }
    EXPECT_EQ(Loaded(plain).ids().size(), size_t(count));
    EXPECT_LT(Loaded(packed).ids().size(), size_t(count));

    // A compressed body inflates to at most kMaxBodyInflation bytes per
    // byte that came (a 1 MB movie once pinned 1 GB): 1 MB of zeros in a
    // tag end the body, and the shape after them is not read.
    size_t const body = size_t(1) << 20;
    SwfFileBuilder zeros;
    zeros.tag(1000, Bytes(body, 0));
    addMarker(zeros);
    zeros.showFrame().end();
    Bytes zerosPacked = zeros.build(true);
    ASSERT_LT(uint64_t(ZFReader::kMaxBodyInflation) * zerosPacked.size(), body);
    Loaded cut(zerosPacked);
    EXPECT_TRUE(cut.ok);
    EXPECT_EQ(cut.character(99), nullptr);
    Loaded whole(zeros.build());
    EXPECT_NE(whole.character(99), nullptr);
}

TEST(ZFReaderHostile, StyleCountsBeyondTheTag)
{
    SwfWriter body;
    body.u16(1).rect(0, 10, 0, 10).u8(0xFF).u16(0xFFFF).u8(0).u8(0).u8(0);
    SwfFileBuilder f;
    f.tag(26, placeAt(1, 0)).tag(22, body).showFrame().end();
    Loaded l;
    {
        BlockLimit limit(1 << 20);
        l.ok = loadBytes(l.player, f.build());
        EXPECT_LT(BlockLimit::largest(), 65536u);
    }
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.shape(1), nullptr);
    EXPECT_EQ(lastFilledFrame(l.movie()), 0);
}

TEST(ZFReaderHostile, FailingAllocationsFailCleanly)
{
    SwfFileBuilder f = everyKind();
    Loaded full(f.build());
    for (bool compressed : {false, true}) {
        Bytes bytes = f.build(compressed);
        for (int allowed = 0;; ++allowed) {
            Loaded l;
            int failures;
            {
                ZBAllocFailure failing(allowed);
                l.ok = loadBytes(l.player, bytes);
                failures = ZBAllocFailure::failures();
            }
            std::string what = std::to_string(allowed) + (compressed ? " CWS" : " FWS");
            if (l.ok)
                expectPrefixOf(l, full, what, true);
            if (failures == 0) {
                ASSERT_TRUE(l.ok) << what;
                EXPECT_EQ(describeMovie(l.movie()), describeMovie(full.movie()));
                break;
            }
        }
    }
}

} // namespace
