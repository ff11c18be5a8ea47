// The SWF reader's header, body and tag loop, on movies made by hand with
// the tests' SWF builder.
#include "player/reader/reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/reader/input_streams.h"
#include "reader_fixture.h"
#include "support/temp_dir.h"

namespace {

using namespace zfread;

std::string const kIdentity = "[1 1 0 0 0 0] {256 256 256 256; 0 0 0 0}";

// PlaceObject2 with a character at a depth, translated.
SwfWriter placeAt(int depth, int id, int x = 0, int y = 0)
{
    SwfWriter w;
    return w.u8(0x06).u16(uint32_t(depth)).u16(uint32_t(id)).matrix(x, y);
}

SwfWriter remove2(int depth)
{
    SwfWriter w;
    return w.u16(uint32_t(depth));
}

// DefineShape of a 100-twip square with one red fill.
SwfWriter squareShape(int id)
{
    SwfWriter w;
    w.u16(uint32_t(id)).rect(0, 100, 0, 100);
    w.u8(1).u8(0).rgb(255, 0, 0).u8(0); // one solid fill, no lines
    w.ub(4, 1).ub(4, 0);
    w.styleChange(0x05, 0, 0, 0, 1, 0, 1, 0).line(100, 0).line(0, 100).line(-100, 0).line(0, -100);
    return w.shapeEnd();
}

SwfWriter text(std::string const& s)
{
    SwfWriter w;
    return w.str(s);
}

// The header bytes of a file: signature, version 6, length.
Bytes header(char const* signature, uint32_t length)
{
    SwfWriter w;
    return w.u8(signature[0]).u8(signature[1]).u8(signature[2]).u8(6).u32(length).bytes;
}

TEST(ZFReaderHeader, SignatureAndLength)
{
    struct Case {
        char const* signature;
        uint32_t length;
        bool ok;
        bool compressed;
    } const cases[] = {
        {"FWS", 21, true, false},       {"CWS", 21, true, true},          {"FWS", 20, false, false},
        {"CWS", 0, false, false},       {"FWS", 0x80000000u, false, false}, {"FWS", 0x7FFFFFFF, true, false},
        {"fws", 100, false, false},     {"FWX", 100, false, false},       {"CWX", 100, false, false},
        {"GWS", 100, false, false},     {"Fws", 100, false, false},
    };
    for (Case const& c : cases) {
        ZFReader reader;
        Bytes h = header(c.signature, c.length);
        EXPECT_EQ(reader.checkHeader(h.data()), c.ok) << c.signature << " " << c.length;
        if (c.ok) {
            EXPECT_EQ(reader.compressed, c.compressed);
            EXPECT_EQ(reader.version, 6);
            EXPECT_EQ(uint32_t(reader.fileLength), c.length);
        }
    }
    ZFReader reader;
    EXPECT_FALSE(reader.checkHeader(nullptr));
}

TEST(ZFReaderHeader, RefusedHeadersAllocateNothing)
{
    SwfFileBuilder file;
    file.showFrame().end();
    for (uint32_t length : {0u, 20u}) {
        file.declaredLength = length;
        Bytes bytes = file.build();
        Loaded l;
        ZFReader reader;
        EXPECT_FALSE(reader.loadFromMemory(bytes.data(), bytes.data() + 8, int32_t(bytes.size() - 8), &l.player));
        EXPECT_EQ(reader.buffer, nullptr);
        EXPECT_EQ(l.player.root, nullptr);
    }
    // A header length of 21 passes: the body's own length does not matter.
    file.declaredLength = 21;
    Loaded l(file.build());
    EXPECT_TRUE(l.ok);
}

TEST(ZFReaderHeader, FrameRectangleRateAndCount)
{
    struct Case {
        int32_t rect[4];
        int rate;
        bool ok;
        float fps;
    } const cases[] = {
        {{0, 19, 0, 100}, 12 << 8, false, 0},      // 19 twips wide
        {{0, 100, 0, 19}, 12 << 8, false, 0},      // 19 twips high
        {{0, 20, 0, 20}, 12 << 8, true, 12.0f},    // 20 by 20
        {{-10, 10, 5, 25}, 0x0C80, true, 12.5f},   // rate bytes 80 0C
        {{500, 100, 0, 100}, 0x0C00, true, 12.0f}, // xmax below xmin
        {{0, 100, 300, 0}, 1, true, 1.0f / 256.0f},
    };
    for (Case const& c : cases) {
        SwfFileBuilder file;
        std::copy(c.rect, c.rect + 4, file.frame);
        file.rate = c.rate;
        file.frameCount = 7;
        // Enough tags for a file of more than 20 bytes.
        file.showFrame().showFrame().showFrame().end();
        Loaded l;
        l.player.frameRate = -1.0f;
        l.ok = loadBytes(l.player, file.build());
        EXPECT_EQ(l.ok, c.ok) << c.rect[1];
        // The rectangle is stored even when it is refused; the rate is not.
        EXPECT_EQ(l.player.frameXMin, c.rect[0]);
        EXPECT_EQ(l.player.frameXMax, c.rect[1]);
        EXPECT_EQ(l.player.frameYMin, c.rect[2]);
        EXPECT_EQ(l.player.frameYMax, c.rect[3]);
        EXPECT_EQ(l.player.frameRate, c.ok ? c.fps : -1.0f);
        if (c.ok) {
            ASSERT_NE(l.movie(), nullptr);
            EXPECT_EQ(l.movie()->frameCount, 7);
        }
    }
}

TEST(ZFReaderHeader, ReadFileGivesTheHeaderFieldsOnly)
{
    SwfFileBuilder file;
    file.frame[1] = 11000;
    file.frame[3] = 7000;
    file.rate = 0x1E00;
    file.frameCount = 3;
    file.tag(2, squareShape(1)).showFrame().end();
    for (bool compressed : {false, true}) {
        Bytes bytes = file.build(compressed);
        ZFInMemStream in;
        in.setData(bytes.data(), int32_t(bytes.size()));
        ZFReader reader;
        ZFRect frame = {};
        float rate = 0;
        uint16_t count = 0;
        ASSERT_TRUE(reader.readFile(&in, &frame, &rate, &count));
        EXPECT_EQ(frame.xMax, 11000);
        EXPECT_EQ(frame.yMax, 7000);
        EXPECT_EQ(rate, 30.0f);
        EXPECT_EQ(count, 3);
        EXPECT_EQ(reader.compressed, compressed);
        EXPECT_EQ(reader.dataLength, file.body().size() + 8);
    }
}

TEST(ZFReaderTags, BackgroundIsStoredBlueGreenRedAlpha)
{
    SwfFileBuilder file;
    SwfWriter color;
    file.tag(9, color.u8(0x11).u8(0x22).u8(0x33)).showFrame().end();
    Loaded l(file.build());
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.player.dictionary->background, zfColor(0x33, 0x22, 0x11, 0xFF));
}

TEST(ZFReaderTags, ShowFramePastTheCountEndsTheTimeline)
{
    SwfFileBuilder file;
    file.frameCount = 2;
    file.tag(26, placeAt(1, 0)).showFrame();
    file.tag(26, placeAt(2, 0)).showFrame();
    // After the second ShowFrame: frame index 2, which the movie adds.
    file.tag(26, placeAt(3, 0)).showFrame();
    // The third ShowFrame ended the timeline.
    file.tag(26, placeAt(4, 0)).showFrame().end();
    Loaded l(file.build());
    ASSERT_TRUE(l.ok);
    ZFMovie* m = l.movie();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->frameCount, 3) << describeMovie(m);
    EXPECT_EQ(describeFrame(m, 0), "26 flags 6 depth 1 id 0 " + kIdentity + " ratio 0 clip 0");
    EXPECT_EQ(describeFrame(m, 2), "26 flags 6 depth 3 id 0 " + kIdentity + " ratio 0 clip 0");
}

TEST(ZFReaderTags, TheLastShowFrameOfTheWidestTimelineEndsIt)
{
    // 65,535 frames: the 65,536th ShowFrame ends the timeline; the frame
    // index does not wrap to 0, so the record after it lands nowhere.
    SwfFileBuilder file;
    file.frameCount = 65535;
    file.tag(26, placeAt(1, 0));
    for (int i = 0; i < 65536; ++i)
        file.showFrame();
    file.tag(26, placeAt(2, 0)).showFrame().end();
    Loaded l(file.build());
    ASSERT_TRUE(l.ok);
    ZFMovie* m = l.movie();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->frameCount, 65535);
    EXPECT_EQ(describeFrame(m, 0), "26 flags 6 depth 1 id 0 " + kIdentity + " ratio 0 clip 0");
}

TEST(ZFReaderTags, UnhandledAndShortReadTagsEndAtTheirLength)
{
    SwfFileBuilder file;
    // A sound tag whose body looks like tags: skipped exactly.
    SwfWriter sound;
    sound.u16(28 << 6 | 2).u16(9).u16(0);
    file.tag(15, sound);
    // A background with two bytes too many: read, the rest skipped.
    SwfWriter color;
    file.tag(9, color.u8(1).u8(2).u8(3).u8(0x40).u8(0x00));
    // A long header holding a small length.
    file.tag(28, remove2(7), true);
    file.tag(26, placeAt(1, 0)).showFrame().end();
    Loaded l(file.build());
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.player.dictionary->background, zfColor(3, 2, 1, 255));
    EXPECT_EQ(describeFrame(l.movie(), 0), "28 depth 7; 26 flags 6 depth 1 id 0 " + kIdentity + " ratio 0 clip 0");
}

TEST(ZFReaderTags, ATagReadPastItsEndStopsTheLoad)
{
    struct Case {
        int code;
        Bytes body;
    } const cases[] = {
        {26, {0x02, 1, 0}},          // PlaceObject2 naming a character it does not hold
        {26, {0x20, 1, 0, 'a', 'b'}}, // a name without its terminator
        {4, {1, 0, 1}},              // PlaceObject cut in its depth
        {5, {1, 0}},                 // RemoveObject without its depth
        {9, {1, 2}},                 // a background of two bytes
        {3, {}},                     // FreeCharacter without its id
        {43, {'L', '1'}},            // a label without its terminator
        {39, {}},                    // a sprite without its id
        {2, {1, 0}},                 // a shape without its bounds
    };
    for (Case const& c : cases) {
        SwfFileBuilder file;
        file.frameCount = 3;
        file.tag(26, placeAt(1, 0)).showFrame();
        file.tag(c.code, c.body).tag(26, placeAt(2, 0)).showFrame();
        file.tag(26, placeAt(3, 0)).showFrame().end();
        Loaded l(file.build());
        ASSERT_TRUE(l.ok) << c.code;
        ZFMovie* m = l.movie();
        EXPECT_EQ(describeFrame(m, 0), "26 flags 6 depth 1 id 0 " + kIdentity + " ratio 0 clip 0") << c.code;
        EXPECT_EQ(describeFrame(m, 1), "") << c.code;
        EXPECT_EQ(describeFrame(m, 2), "") << c.code;
    }
}

TEST(ZFReaderTags, PlaceAndRemoveRecords)
{
    SwfFileBuilder file;
    // PlaceObject without a colour transform, then with one.
    SwfWriter a;
    file.tag(4, a.u16(3).u16(1).matrix(20, -40));
    SwfWriter b;
    file.tag(4, b.u16(3).u16(2).matrix(0, 0, 131072, 32768).cxform({128, 256, 512}, {1, -2, 3}, false));
    // PlaceObject2 with only the move flag.
    SwfWriter c;
    file.tag(26, c.u8(0x01).u16(5));
    // PlaceObject2 with every field, and clip actions that are not read.
    SwfWriter d;
    d.u8(0xFF).u16(6).u16(9).matrix(100, 200, 65536, 65536, 16384, -16384);
    d.cxform({256, 128, 64, 32}, {10, 20, 30, 40}, true).u16(300).str("inst").u16(8).u8(0xAA).u8(0xBB);
    file.tag(26, d);
    SwfWriter e;
    file.tag(5, e.u16(3).u16(1));
    file.tag(28, remove2(6));
    file.showFrame().end();
    Loaded l(file.build());
    ASSERT_TRUE(l.ok);
    ZFMovieFrame* f = l.movie()->frames.data[0];
    ASSERT_NE(f, nullptr);
    std::vector<std::string> tags;
    for (ZFFrameTag* t = f->firstTag; t; t = t->next)
        tags.push_back(describeTag(t));
    std::vector<std::string> const expected = {
        "26 flags 14 depth 1 id 3 [1 1 0 0 20 -40] {256 256 256 256; 0 0 0 0} ratio 0 clip 0",
        // Multipliers and add terms of red, green, blue land on channels
        // 2, 1, 0; the alpha terms stay 256 and 0.
        "26 flags 14 depth 2 id 3 [2 0.5 0 0 0 0] {512 256 128 256; 3 -2 1 0} ratio 0 clip 0",
        "26 flags 1 depth 5 " + kIdentity + " ratio 0 clip 0",
        "26 flags 255 depth 6 id 9 [1 1 0.25 -0.25 100 200] {64 128 256 32; 30 20 10 40} ratio 300 clip 8 name "
        "'inst'",
        "5 id 3 depth 1",
        "28 depth 6",
    };
    EXPECT_EQ(tags, expected);
}

TEST(ZFReaderTags, DoActionRecordsStandEvenEmpty)
{
    SwfFileBuilder file;
    SwfWriter end;
    file.tag(12, end.u8(0));
    SwfWriter list;
    file.tag(12, list.action(0x07).action(0x81, {2, 0}).u8(0));
    file.showFrame().end();
    Loaded l(file.build());
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(describeFrame(l.movie(), 0), "12 []; 12 [07 81(2)]");
}

TEST(ZFReaderTags, FrameLabels)
{
    SwfFileBuilder file;
    file.frameCount = 3;
    file.tag(43, text("start")).showFrame().showFrame();
    SwfWriter anchor;
    file.tag(43, anchor.str("last").u8(1)).showFrame().end();
    Loaded l(file.build());
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(describeFrame(l.movie(), 0), "label 'start'");
    EXPECT_EQ(describeFrame(l.movie(), 2), "label 'last'");
    EXPECT_EQ(l.movie()->findLabel("last", 4), 2);
}

TEST(ZFReaderTags, SpritesReadTheirOwnTimeline)
{
    SwfFileBuilder inner;
    // A shape defined inside the sprite goes to the one dictionary.
    inner.tag(2, squareShape(5)).tag(26, placeAt(1, 5)).showFrame();
    inner.tag(28, remove2(1)).showFrame().end();
    SwfWriter sprite;
    sprite.u16(4).u16(2).raw(inner.tags);
    SwfWriter empty;
    empty.u16(6).u16(0);
    SwfFileBuilder afterShow;
    afterShow.tag(26, placeAt(2, 0)).showFrame().tag(26, placeAt(3, 0)).end();
    empty.raw(afterShow.tags);

    SwfFileBuilder file;
    file.tag(39, sprite).tag(39, empty).tag(26, placeAt(1, 4)).showFrame().end();
    Loaded l(file.build());
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.ids(), (std::vector<int>{4, 5, 6}));
    ZFSprite* s = l.sprite(4);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(describeMovie(s->movie), "2 frames\n0: 26 flags 6 depth 1 id 5 " + kIdentity
                                           + " ratio 0 clip 0\n1: 28 depth 1\n");
    // A frame count of 0 ends at the first ShowFrame; what follows it in the
    // sprite is not read.
    ZFSprite* zero = l.sprite(6);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(describeMovie(zero->movie), "1 frames\n0: 26 flags 6 depth 2 id 0 " + kIdentity + " ratio 0 clip 0\n");
    // The root goes on after each sprite's tag.
    EXPECT_EQ(describeFrame(l.movie(), 0), "26 flags 6 depth 1 id 4 " + kIdentity + " ratio 0 clip 0");
}

TEST(ZFReaderTags, PostScriptPathsBelongToTheirTimeline)
{
    SwfWriter plain;
    plain.u16(2).u16(1).u16(1 << 6).u16(0);
    SwfWriter marked;
    marked.u16(3).u16(1).u16(25 << 6).u16(1 << 6).u16(0);
    for (bool rootMarked : {false, true}) {
        SwfFileBuilder file;
        if (rootMarked)
            file.tag(25, Bytes());
        file.tag(39, plain).tag(39, marked).showFrame().end();
        Bytes bytes = file.build();
        Loaded l;
        ZFReader reader;
        ASSERT_TRUE(reader.loadFromMemory(bytes.data(), bytes.data() + 8, int32_t(bytes.size() - 8), &l.player));
        EXPECT_EQ(reader.postScriptPaths, rootMarked);
        EXPECT_EQ(l.player.root->movie->postScriptPaths, rootMarked ? 1 : 0);
        EXPECT_EQ(static_cast<ZFSprite*>(l.player.dictionary->chars.data[2])->movie->postScriptPaths, 0);
        EXPECT_EQ(static_cast<ZFSprite*>(l.player.dictionary->chars.data[3])->movie->postScriptPaths, 1);
    }
}

TEST(ZFReaderTags, NamesFreeingAndReleasing)
{
    SwfFileBuilder file;
    file.tag(2, squareShape(1)).tag(2, squareShape(2)).tag(2, squareShape(3));
    SwfWriter name1;
    file.tag(40, name1.u16(1).str("one"));
    SwfWriter name2;
    file.tag(40, name2.u16(2).str("two"));
    SwfWriter clear2;
    file.tag(40, clear2.u16(2).str(""));
    SwfWriter unknown;
    file.tag(40, unknown.u16(99).str("nobody"));
    SwfWriter free3;
    file.tag(3, free3.u16(3));
    SwfWriter freeUnknown;
    file.tag(3, freeUnknown.u16(500));
    file.showFrame().end();
    Loaded l(file.build());
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.ids(), (std::vector<int>{1, 2}));
    ASSERT_NE(l.character(1)->name, nullptr);
    EXPECT_STREQ(l.character(1)->name, "one");
    EXPECT_EQ(l.character(2)->name, nullptr);

    // Tag 31 releases everything before it; definitions after it stay.
    SwfFileBuilder release;
    release.tag(2, squareShape(1)).tag(31, Bytes()).tag(2, squareShape(2)).showFrame().end();
    Loaded r(release.build());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.ids(), (std::vector<int>{2}));
}

TEST(ZFReaderTags, StringsAndAssetsAreReadAndDropped)
{
    SwfFileBuilder file;
    file.tag(41, text("serial"));
    SwfWriter exports;
    file.tag(56, exports.u16(2).u16(1).str("a").u16(2).str("bb"));
    SwfWriter imports;
    file.tag(57, imports.str("lib.swf").u16(1).u16(7).str("c"));
    // Cut short: they stop quietly, and so does the string tag.
    SwfWriter cutExports;
    file.tag(56, cutExports.u16(3).u16(1).str("a").u16(2).u8('x'));
    SwfWriter cutImports;
    file.tag(57, cutImports.u8('u').u8('r'));
    SwfWriter cutString;
    file.tag(41, cutString.u8('s'));
    // A name cut short is not set, and the tags go on.
    file.tag(2, squareShape(1));
    SwfWriter cutName;
    file.tag(40, cutName.u16(1).u8('n'));
    file.tag(26, placeAt(1, 1)).showFrame().end();
    Loaded l(file.build());
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.character(1)->name, nullptr);
    EXPECT_EQ(describeFrame(l.movie(), 0), "26 flags 6 depth 1 id 1 " + kIdentity + " ratio 0 clip 0");
}

// A movie with a shape, a sprite, frames, labels and actions.
SwfFileBuilder sampleMovie()
{
    SwfFileBuilder file;
    file.frameCount = 3;
    SwfWriter bg;
    file.tag(9, bg.u8(10).u8(20).u8(30)).tag(2, squareShape(1));
    SwfFileBuilder inner;
    inner.tag(26, placeAt(1, 1, 5, 5)).showFrame().end();
    SwfWriter sprite;
    file.tag(39, sprite.u16(2).u16(1).raw(inner.tags));
    file.tag(43, text("a")).tag(26, placeAt(1, 1)).tag(26, placeAt(2, 2, 40, 40)).showFrame();
    SwfWriter actions;
    file.tag(12, actions.action(0x8C, {'a', 0}).action(0x06).u8(0));
    file.tag(28, remove2(1)).showFrame().showFrame().end();
    return file;
}

TEST(ZFReaderLoad, PlainAndCompressedTwinsLoadAlike)
{
    SwfFileBuilder file = sampleMovie();
    Loaded plain(file.build(false));
    Loaded packed(file.build(true));
    ASSERT_TRUE(plain.ok);
    ASSERT_TRUE(packed.ok);
    EXPECT_EQ(describeMovie(plain.movie()), describeMovie(packed.movie()));
    EXPECT_EQ(plain.ids(), packed.ids());
    EXPECT_EQ(plain.ids(), (std::vector<int>{1, 2}));
    EXPECT_EQ(describeMovie(plain.sprite(2)->movie), describeMovie(packed.sprite(2)->movie));
    EXPECT_EQ(packed.player.dictionary->background, zfColor(30, 20, 10, 255));
    EXPECT_EQ(describeFrame(plain.movie(), 1), "12 [8C(a) 06]; 28 depth 1");
}

TEST(ZFReaderLoad, FromStreamsInPiecesAndFromFiles)
{
    // A stream that delivers one byte per read.
    class OneByte : public ZFInStream {
    public:
        explicit OneByte(Bytes b) : bytes(std::move(b)) {}
        int read(void* destination, int length) override
        {
            if (at >= bytes.size())
                return -1;
            if (length < 1)
                return 0;
            *static_cast<uint8_t*>(destination) = bytes[at++];
            return 1;
        }
        int close() override { return 0; }
        Bytes bytes;
        size_t at = 0;
    };
    SwfFileBuilder file = sampleMovie();
    ZBTempDir dir;
    for (bool compressed : {false, true}) {
        Bytes bytes = file.build(compressed);
        Loaded expected(bytes);
        OneByte stream(bytes);
        Loaded viaStream;
        ZFReader reader;
        ASSERT_TRUE(reader.loadFromStream(&stream, &viaStream.player)) << compressed;
        EXPECT_EQ(describeMovie(viaStream.movie()), describeMovie(expected.movie()));

        std::string name = compressed ? "c.swf" : "f.swf";
        ASSERT_TRUE(dir.write(name, std::string(bytes.begin(), bytes.end())));
        Loaded viaFile;
        ZFReader fileReader;
        ZBStringW path = dir.wide(name);
        ASSERT_TRUE(fileReader.loadFromFile(path.getChars(), &viaFile.player));
        EXPECT_EQ(describeMovie(viaFile.movie()), describeMovie(expected.movie()));
    }
    Loaded missing;
    ZFReader reader;
    ZBStringW path = dir.wide("none.swf");
    EXPECT_FALSE(reader.loadFromFile(path.getChars(), &missing.player));
    EXPECT_FALSE(reader.loadFromFile(L"", &missing.player));
}

TEST(ZFReaderLoad, MissingAndShortBodies)
{
    SwfFileBuilder file = sampleMovie();
    Bytes bytes = file.build();
    Loaded l;
    ZFReader reader;
    // No body at all.
    EXPECT_FALSE(reader.loadFromMemory(bytes.data(), bytes.data() + 8, 0, &l.player));
    EXPECT_FALSE(reader.loadFromMemory(bytes.data(), nullptr, 10, &l.player));
    // A body cut inside the frame header fails; one cut among the tags
    // loads what arrived.
    for (int size : {1, 5}) {
        ZFReader r;
        EXPECT_FALSE(r.loadFromMemory(bytes.data(), bytes.data() + 8, size, &l.player)) << size;
    }
    // A stream without bytes after the header.
    ZFInMemStream in;
    in.setData(bytes.data(), 8);
    ZFReader r;
    EXPECT_FALSE(r.loadFromStream(&in, &l.player));
    // A player without a dictionary takes nothing.
    ZFPlayer bare;
    ZFReader r2;
    EXPECT_FALSE(r2.loadFromMemory(bytes.data(), bytes.data() + 8, int32_t(bytes.size() - 8), &bare));
}

} // namespace
