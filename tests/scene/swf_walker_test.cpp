// The tests' SWF walker against movies built byte by byte: what it accepts
// and each fault it must report.
#include "support/swf_walker.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> ByteVec;

// Bytes with SWF bit fields (most significant bit first) and little-endian
// byte fields, which align first.
class BitBytes {
public:
    BitBytes& bits(int n, int64_t v)
    {
        for (int i = n - 1; i >= 0; --i) {
            if (m_bit % 8 == 0)
                bytes.push_back(0);
            if ((v >> i) & 1)
                bytes.back() |= uint8_t(0x80 >> (m_bit % 8));
            ++m_bit;
        }
        return *this;
    }
    BitBytes& align()
    {
        m_bit = (m_bit + 7) / 8 * 8;
        return *this;
    }
    BitBytes& u8(int v)
    {
        align();
        return bits(8, v);
    }
    BitBytes& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    BitBytes& u32(uint32_t v) { return u16(int(v & 0xFFFF)).u16(int(v >> 16)); }
    BitBytes& raw(ByteVec const& more)
    {
        align();
        bytes.insert(bytes.end(), more.begin(), more.end());
        m_bit = bytes.size() * 8;
        return *this;
    }
    // RECT with 16-bit fields.
    BitBytes& rect(int xmin, int xmax, int ymin, int ymax)
    {
        align();
        return bits(5, 16).bits(16, xmin).bits(16, xmax).bits(16, ymin).bits(16, ymax).align();
    }
    // The identity MATRIX.
    BitBytes& identity() { return align().bits(1, 0).bits(1, 0).bits(5, 0).align(); }

    ByteVec bytes;

private:
    size_t m_bit = 0;
};

// A movie under construction: tags appended, the file made at the end.
class MovieBytes {
public:
    MovieBytes& tag(int code, ByteVec const& body)
    {
        int length = int(body.size());
        if (length < 63) {
            m_tags.u16((code << 6) | length);
        } else {
            m_tags.u16((code << 6) | 0x3F).u32(uint32_t(length));
        }
        m_tags.raw(body);
        return *this;
    }
    MovieBytes& background() { return tag(9, {255, 255, 255}); }
    MovieBytes& showFrame()
    {
        ++m_showFrames;
        return tag(1, {});
    }
    // The header's frame count; the ShowFrame tags written unless set.
    MovieBytes& declare(int frames)
    {
        m_declared = frames;
        return *this;
    }
    MovieBytes& end() { return tag(0, {}); }
    MovieBytes& bytes(ByteVec const& more)
    {
        m_tags.raw(more);
        return *this;
    }

    // The file; lengthDelta is added to the length field.
    ByteVec file(bool compressed = false, int lengthDelta = 0) const
    {
        BitBytes rest;
        rest.rect(0, 8000, 0, 6000).u16(12 << 8).u16(m_declared >= 0 ? m_declared : m_showFrames).raw(m_tags.bytes);
        uint32_t length = uint32_t(8 + rest.bytes.size()) + uint32_t(lengthDelta);
        ByteVec out = {uint8_t(compressed ? 'C' : 'F'), 'W', 'S', 6};
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(length >> (8 * i)));
        if (!compressed) {
            out.insert(out.end(), rest.bytes.begin(), rest.bytes.end());
            return out;
        }
        uLongf size = compressBound(uLong(rest.bytes.size()));
        ByteVec packed(size);
        compress2(packed.data(), &size, rest.bytes.data(), uLong(rest.bytes.size()), 9);
        out.insert(out.end(), packed.begin(), packed.begin() + long(size));
        return out;
    }

private:
    BitBytes m_tags;
    int m_showFrames = 0;
    int m_declared = -1;
};

// A DefineShape body: id, bounds, one solid fill, no lines, a closed
// triangle filled with style fill. The triangle runs clockwise on the
// screen (y grows downwards): its inside lies on the right of travel, on
// the fill 1 side; with onLeft the fill is given as fill 0, outside.
ByteVec triangle(int id, int fill, bool onLeft = false)
{
    BitBytes b;
    b.u16(id).rect(0, 100, 0, 100);
    b.u8(1).u8(0).u8(255).u8(0).u8(0); // one solid red fill
    b.u8(0);                             // no line styles
    b.bits(4, 2).bits(4, 0);             // index widths: fill 2, line 0
    // Move to (0, 0), the fill as fill0 or fill1.
    b.bits(1, 0).bits(5, onLeft ? 0x03 : 0x05).bits(5, 2).bits(2, 0).bits(2, 0).bits(2, fill);
    b.bits(1, 1).bits(1, 1).bits(4, 6).bits(1, 0).bits(1, 0).bits(8, 100);      // horizontal 100
    b.bits(1, 1).bits(1, 1).bits(4, 6).bits(1, 0).bits(1, 1).bits(8, 100);      // vertical 100
    b.bits(1, 1).bits(1, 1).bits(4, 6).bits(1, 1).bits(8, -100).bits(8, -100);  // back
    b.bits(1, 0).bits(5, 0);
    return b.align().bytes;
}

ByteVec placeNew(int id, int depth)
{
    return BitBytes().u8(0x06).u16(depth).u16(id).identity().bytes;
}

bool mentions(SwfMovie const& movie, std::string const& text)
{
    return movie.report().find(text) != std::string::npos;
}

TEST(SwfWalker, ReadsAPlainAndACompressedMovie)
{
    MovieBytes m;
    m.background().tag(2, triangle(1, 1)).tag(26, placeNew(1, 1)).showFrame().showFrame().end();
    for (bool compressed : {false, true}) {
        SwfMovie movie = swfWalk(m.file(compressed));
        ASSERT_TRUE(movie.ok()) << movie.report();
        EXPECT_EQ(movie.compressed, compressed);
        EXPECT_EQ(movie.version, 6);
        EXPECT_EQ(movie.frameSize.xmax, 8000);
        EXPECT_EQ(movie.frameSize.ymax, 6000);
        EXPECT_EQ(movie.rate, 12 << 8);
        EXPECT_EQ(movie.frameCount, 2);
        EXPECT_EQ(movie.showFrames, 2);
        EXPECT_EQ(movie.tagCodes(), (std::vector<int>{9, 2, 26, 1, 1, 0}));
        ASSERT_NE(movie.character(1), nullptr);
        EXPECT_EQ(movie.character(1)->edges, 3);
        EXPECT_EQ(movie.character(1)->fillStyles, 1);
        ASSERT_EQ(movie.placements.size(), 1u);
        EXPECT_EQ(movie.placements[0].depth, 1);
        EXPECT_EQ(movie.background[0], 255);
    }
}

TEST(SwfWalker, ReportsFaultsOfTheFileAndTheTagStream)
{
    struct Case {
        char const* what;
        ByteVec file;
        char const* error;
    } const cases[] = {
        {"length field", MovieBytes().background().end().file(false, 1), "length field"},
        {"no End", MovieBytes().background().showFrame().file(), "no End tag"},
        {"after End", MovieBytes().background().end().bytes({0}).file(), "after the End tag"},
        {"unknown kind", MovieBytes().background().tag(1000, {}).end().file(), "unknown tag kind"},
        {"left over", MovieBytes().background().tag(9, {1, 2, 3, 4}).end().file(), "1 bytes left over"},
        {"cut body", MovieBytes().background().tag(28, {1}).end().file(), "ends early"},
        {"past the end", MovieBytes().background().bytes({0x3F, 0x00, 0xFF, 0, 0, 0}).file(), "runs past the end"},
        {"background", MovieBytes().showFrame().background().end().file(), "SetBackgroundColor is not the first"},
        {"signature", ByteVec{'X', 'W', 'S', 6, 8, 0, 0, 0}, "signature"},
        // A closing frame after the frames the header declares, and a
        // count that promises one more than the movie shows.
        {"frame past the count", MovieBytes().declare(1).background().showFrame().showFrame().end().file(),
         "the header declares 1 frames, the movie shows 2"},
        {"count past the frames", MovieBytes().declare(2).background().showFrame().end().file(),
         "the header declares 2 frames, the movie shows 1"},
    };
    for (Case const& c : cases) {
        SwfMovie movie = swfWalk(c.file);
        EXPECT_TRUE(mentions(movie, c.error)) << c.what << ":\n" << movie.report();
    }
}

TEST(SwfWalker, ACutZlibBodyIsAnError)
{
    ByteVec file = MovieBytes().background().end().file(true);
    file.resize(file.size() - 3);
    EXPECT_TRUE(mentions(swfWalk(file), "zlib"));
}

TEST(SwfWalker, BackgroundRuleCanBeLifted)
{
    SwfWalkOptions options;
    options.backgroundFirst = false;
    EXPECT_TRUE(swfWalk(MovieBytes().showFrame().end().file(), options).ok());
}

TEST(SwfWalker, ChecksTheDisplayList)
{
    struct Case {
        char const* what;
        MovieBytes movie;
        char const* error;
    };
    Case cases[] = {
        {"taken depth", MovieBytes(), "depth 1 is taken"},
        {"undefined", MovieBytes(), "not defined before"},
        {"empty move", MovieBytes(), "moved but empty"},
        {"empty removal", MovieBytes(), "removed but empty"},
        {"id twice", MovieBytes(), "defined twice"},
        {"ratio", MovieBytes(), "not a morph"},
    };
    cases[0].movie.background().tag(2, triangle(1, 1)).tag(26, placeNew(1, 1)).tag(26, placeNew(1, 1)).end();
    cases[1].movie.background().tag(26, placeNew(4, 1)).end();
    cases[2].movie.background().tag(26, BitBytes().u8(0x05).u16(3).identity().bytes).end();
    cases[3].movie.background().tag(28, {2, 0}).end();
    cases[4].movie.background().tag(2, triangle(1, 1)).tag(2, triangle(1, 1)).end();
    cases[5].movie.background().tag(2, triangle(1, 1)).tag(26, BitBytes().u8(0x12).u16(1).u16(1).u16(5).bytes).end();
    for (Case const& c : cases) {
        SwfMovie movie = swfWalk(c.movie.file());
        EXPECT_TRUE(mentions(movie, c.error)) << c.what << ":\n" << movie.report();
    }
}

TEST(SwfWalker, ChecksShapeStyleIndices)
{
    SwfMovie movie = swfWalk(MovieBytes().background().tag(2, triangle(1, 2)).end().file());
    EXPECT_TRUE(mentions(movie, "fill index 2 of 1 fill styles")) << movie.report();
}

// A DefineMorphShape body of id 1: both bounds, the offset to the end
// edges, the style arrays and the two edge lists as given.
ByteVec morphBody(int32_t side, BitBytes const& styles, BitBytes const& start, BitBytes const& end)
{
    BitBytes b;
    b.u16(1).rect(0, side, 0, side).rect(0, side, 0, side);
    b.u32(uint32_t(styles.bytes.size() + start.bytes.size())).raw(styles.bytes).raw(start.bytes).raw(end.bytes);
    return b.bytes;
}

TEST(SwfWalker, FillsMustLieInsideTheirOutlines)
{
    SwfMovie inside = swfWalk(MovieBytes().background().tag(2, triangle(1, 1)).end().file());
    ASSERT_TRUE(inside.ok()) << inside.report();
    EXPECT_EQ(inside.character(1)->fillAreas, std::vector<double>{5000.0});
    SwfMovie outside = swfWalk(MovieBytes().background().tag(2, triangle(1, 1, true)).end().file());
    EXPECT_EQ(outside.character(1)->fillAreas, std::vector<double>{-5000.0});
    EXPECT_TRUE(mentions(outside, "fill 1 lies outside its outlines (area -5000.000000 square twips)"))
        << outside.report();

    // A morph whose start is flat: its end shape, drawn with the start's
    // fills edge for edge, shows the side. Square: down the left side,
    // along the bottom, up, back along the top (inside on the left);
    // upwards first, inside on the right.
    auto morph = [](bool endInsideLeft) {
        BitBytes styles;
        styles.u8(1).u8(0).u8(255).u8(0).u8(0).u8(255).u8(255).u8(0).u8(0).u8(255); // one solid fill
        styles.u8(0);                                                            // no lines
        BitBytes start;
        start.bits(4, 1).bits(4, 0);
        start.bits(1, 0).bits(5, 0x03).bits(5, 2).bits(2, 0).bits(2, 0).bits(1, 1); // move to (0, 0), fill0 1
        for (int i = 0; i < 4; ++i)
            start.bits(1, 1).bits(1, 1).bits(4, 6).bits(1, 0).bits(1, 0).bits(8, i < 2 ? 100 : -100);
        start.bits(1, 0).bits(5, 0).align();
        BitBytes end;
        end.bits(4, 0).bits(4, 0);
        end.bits(1, 0).bits(5, 0x01).bits(5, 2).bits(2, 0).bits(2, 0);
        int dy = endInsideLeft ? 100 : -100;
        end.bits(1, 1).bits(1, 1).bits(4, 6).bits(1, 0).bits(1, 1).bits(8, dy);  // down (or up)
        end.bits(1, 1).bits(1, 1).bits(4, 6).bits(1, 0).bits(1, 0).bits(8, 100); // right
        end.bits(1, 1).bits(1, 1).bits(4, 6).bits(1, 0).bits(1, 1).bits(8, -dy); // back
        end.bits(1, 1).bits(1, 1).bits(4, 6).bits(1, 0).bits(1, 0).bits(8, -100);
        end.bits(1, 0).bits(5, 0).align();
        return morphBody(100, styles, start, end);
    };
    SwfMovie right = swfWalk(MovieBytes().background().tag(46, morph(true)).end().file());
    ASSERT_TRUE(right.ok()) << right.report();
    EXPECT_EQ(right.character(1)->fillAreas, std::vector<double>{0.0});
    EXPECT_EQ(right.character(1)->endFillAreas, std::vector<double>{10000.0});
    SwfMovie wrong = swfWalk(MovieBytes().background().tag(46, morph(false)).end().file());
    EXPECT_TRUE(mentions(wrong, "fill 1 lies outside its outlines in the end shape")) << wrong.report();
}

// Shape records without style arrays, index widths 0: "E" a straight edge
// of (1, 1), "M" a style-change record that moves to (0, 0), "S" one that
// sets fill 0 (a 0-bit index) without a move.
ByteVec morphRecords(std::string const& kinds)
{
    BitBytes b;
    b.bits(4, 0).bits(4, 0);
    for (char kind : kinds) {
        if (kind == 'E')
            b.bits(1, 1).bits(1, 1).bits(4, 0).bits(1, 1).bits(2, 1).bits(2, 1);
        else if (kind == 'M')
            b.bits(1, 0).bits(5, 0x01).bits(5, 2).bits(2, 0).bits(2, 0);
        else
            b.bits(1, 0).bits(5, 0x02);
    }
    return b.bits(1, 0).bits(5, 0).align().bytes;
}

// A DefineMorphShape of id 1 without styles.
ByteVec morphTag(std::string const& start, std::string const& end)
{
    BitBytes b;
    b.u16(1).rect(0, 10, 0, 10).rect(0, 10, 0, 10);
    ByteVec styles = {0, 0}; // no fills, no lines
    ByteVec startBytes = morphRecords(start);
    b.u32(uint32_t(styles.size() + startBytes.size())).raw(styles).raw(startBytes).raw(morphRecords(end));
    return b.bytes;
}

TEST(SwfWalker, MorphRecordsMustPairUp)
{
    struct Case {
        char const* start;
        char const* end;
        char const* error; // null: accepted
    } const cases[] = {
        {"EE", "EE", nullptr},
        {"MEE", "MEE", nullptr},
        {"MEMEE", "MEMEE", nullptr},
        // The end may move where the start only changes a style.
        {"MESE", "MEME", nullptr},
        {"EE", "E", "start shape has 2 edge records, end shape 1"},
        // A path separation in the start only: the same edges, shifted pairs.
        {"MEMEE", "MEEE", "record 2 of the start (M) does not pair with the end's (E)"},
        {"MEMEE", "MEEE", "start shape has 5 records, end shape 4"},
        {"MEME", "MESE", "record 2 of the start (M) does not pair with the end's (S)"},
    };
    for (Case const& c : cases) {
        SwfMovie movie = swfWalk(MovieBytes().background().tag(46, morphTag(c.start, c.end)).end().file());
        if (!c.error) {
            EXPECT_TRUE(movie.ok()) << c.start << " / " << c.end << ":\n" << movie.report();
            ASSERT_NE(movie.character(1), nullptr);
            EXPECT_EQ(movie.character(1)->endEdges, movie.character(1)->edges);
        } else {
            EXPECT_TRUE(mentions(movie, c.error)) << c.start << " / " << c.end << ":\n" << movie.report();
        }
    }
}

TEST(SwfWalker, SpritesKeepTheirOwnTimeline)
{
    MovieBytes inner;
    inner.tag(26, placeNew(1, 1)).showFrame().tag(28, {1, 0}).showFrame().end();
    ByteVec sprite = BitBytes().u16(2).u16(2).bytes;
    ByteVec innerBytes = inner.file();
    // The sprite's tags: the file's bytes after its header, RECT, rate and
    // count (8 + 9 + 2 + 2 bytes).
    sprite.insert(sprite.end(), innerBytes.begin() + 21, innerBytes.end());
    SwfMovie movie = swfWalk(
        MovieBytes().background().tag(2, triangle(1, 1)).tag(39, sprite).tag(26, placeNew(2, 1)).showFrame().end().file());
    ASSERT_TRUE(movie.ok()) << movie.report();
    EXPECT_EQ(movie.character(2)->showFrames, 2);
    ASSERT_EQ(movie.placements.size(), 2u);
    EXPECT_EQ(movie.placements[0].timeline, 2);
    EXPECT_EQ(movie.placements[1].timeline, 0);
    ASSERT_EQ(movie.removals.size(), 1u);
    EXPECT_EQ(movie.removals[0].frame, 1);

    sprite[2] = 3; // declares three frames
    SwfMovie wrong = swfWalk(
        MovieBytes().background().tag(2, triangle(1, 1)).tag(39, sprite).end().file());
    EXPECT_TRUE(mentions(wrong, "declares 3 frames and shows 2")) << wrong.report();
}

TEST(SwfWalker, ReadsDoABCTags)
{
    ByteVec abc = {0x10, 0x00, 0x2E, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ByteVec named = {0x01, 0x00, 0x00, 0x80, 'n', 0xC3, 0xA9, 0x00};
    named.insert(named.end(), abc.begin(), abc.end());
    SwfMovie movie = swfWalk(MovieBytes().background().tag(72, abc).showFrame().tag(82, named).end().file());
    ASSERT_TRUE(movie.ok()) << movie.report();
    ASSERT_EQ(movie.abcFiles.size(), 2u);
    EXPECT_EQ(movie.abcFiles[0].code, 72);
    EXPECT_EQ(movie.abcFiles[0].frame, 0);
    EXPECT_EQ(movie.abcFiles[0].file, abc);
    EXPECT_EQ(movie.abcFiles[1].code, 82);
    EXPECT_EQ(movie.abcFiles[1].frame, 1);
    EXPECT_EQ(movie.abcFiles[1].flags, 0x80000001u);
    EXPECT_EQ(movie.abcFiles[1].name, "n\xC3\xA9");
    EXPECT_EQ(movie.abcFiles[1].file, abc);
}

TEST(SwfWalker, ReportsFaultsOfDoABCTags)
{
    ByteVec sprite = {2, 0, 0, 0, 0x10, 0x12, 0x10, 0x00, 0x2E, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        char const* what;
        ByteVec file;
        char const* error;
    } const cases[] = {
        {"name without its 0", MovieBytes().background().tag(82, {0, 0, 0, 0, 'a', 'b'}).end().file(), "ends early"},
        {"no flags", MovieBytes().background().tag(82, {0, 0}).end().file(), "ends early"},
        {"empty file", MovieBytes().background().tag(72, {}).end().file(), "no ABC file"},
        {"named, no file", MovieBytes().background().tag(82, {0, 0, 0, 0, 0}).end().file(), "no ABC file"},
        {"another version", MovieBytes().background().tag(72, {0x10, 0x00, 0x2F, 0x00}).end().file(), "no ABC file"},
        {"in a sprite", MovieBytes().background().tag(39, sprite).end().file(), "not allowed in a sprite"},
    };
    for (Case const& c : cases) {
        SwfMovie movie = swfWalk(c.file);
        EXPECT_TRUE(mentions(movie, c.error)) << c.what << ":\n" << movie.report();
    }
}

// A button's bytes after its last condition entry: zero padding inside the
// tag (which players, reading by the tag's length, pass over) is accepted,
// anything else is not.
TEST(SwfWalker, ButtonConditionsMayEndWithZeroPadding)
{
    // Id 1, no menu, conditions 3 bytes after the offset field, no records,
    // one last entry (size 0) for the release event without actions.
    ByteVec const button = {1, 0, 0, 3, 0, 0, 0, 0, 8, 0, 0};
    struct Case {
        ByteVec after;
        bool accepted;
    } const cases[] = {
        {{}, true},
        {{0, 0}, true},
        {{0, 1}, false},
    };
    for (Case const& c : cases) {
        ByteVec body = button;
        body.insert(body.end(), c.after.begin(), c.after.end());
        SwfMovie movie = swfWalk(MovieBytes().background().tag(34, body).end().file());
        EXPECT_EQ(movie.ok(), c.accepted) << c.after.size() << ":\n" << movie.report();
        EXPECT_EQ(mentions(movie, "bytes after the last condition entry"), !c.accepted) << movie.report();
        ASSERT_NE(movie.character(1), nullptr);
        EXPECT_EQ(movie.character(1)->condActions, 1);
    }
}

// A DefineButton2's condition entries keep their actions, and the values
// that their Push actions push are read back in order, whatever records
// they come in.
TEST(SwfWalker, ReadsButtonActionsAndPushedValues)
{
    // 1.5 as a double: 3FF8000000000000, the high word first, each word
    // little-endian; 2.5f as a float: 40200000.
    ByteVec push1 = {7, 2, 0, 0, 0, 7, 0xFE, 0xFF, 0xFF, 0xFF, 0, 't', 'h', 'i', 's', 0};
    ByteVec push2 = {6, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0, 1, 0, 0, 0x20, 0x40, 5, 1, 2, 3, 9, 0x34, 0x12, 8, 7, 4, 3};
    ByteVec body = {1, 0, 0, 3, 0, 0};
    // First entry (size counted from its own size field), then the last.
    ByteVec first = {8, 0, 0x96, uint8_t(push1.size()), 0};
    first.insert(first.end(), push1.begin(), push1.end());
    first.push_back(0x1C);
    first.push_back(0);
    ByteVec last = {0, 0, 0x10, 0x01, 0x96, uint8_t(push2.size()), 0};
    last.insert(last.end(), push2.begin(), push2.end());
    last.push_back(0);
    uint16_t size = uint16_t(first.size() + 2);
    body.push_back(uint8_t(size & 0xFF));
    body.push_back(uint8_t(size >> 8));
    body.insert(body.end(), first.begin(), first.end());
    body.insert(body.end(), last.begin(), last.end());
    SwfMovie movie = swfWalk(MovieBytes().background().tag(34, body).end().file());
    ASSERT_TRUE(movie.ok()) << movie.report();
    SwfCharacter const* button = movie.character(1);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->conditions, (std::vector<int>{8, 0x110}));
    ASSERT_EQ(button->conditionActions.size(), 2u);
    ASSERT_EQ(button->conditionActions[0].size(), 2u);
    EXPECT_EQ(button->conditionActions[0][1].code, 0x1C);

    bool ok = false;
    std::vector<SwfPushedValue> values = swfPushedValues(button->conditionActions[0], &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].type, 7);
    EXPECT_EQ(values[0].integer, 2);
    EXPECT_EQ(values[1].integer, -2);
    EXPECT_EQ(values[2].type, 0);
    EXPECT_EQ(values[2].text, "this");

    values = swfPushedValues(button->conditionActions[1], &ok);
    EXPECT_TRUE(ok);
    struct Expected {
        int type;
        int64_t integer;
        double number;
    } const expected[] = {{6, 0, 1.5}, {1, 0, 2.5}, {5, 1, 0}, {2, 0, 0}, {3, 0, 0}, {9, 0x1234, 0}, {8, 7, 0}, {4, 3, 0}};
    ASSERT_EQ(values.size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i].type, expected[i].type) << i;
        EXPECT_EQ(values[i].integer, expected[i].integer) << i;
        EXPECT_EQ(values[i].number, expected[i].number) << i;
    }

    // Payloads that end inside a value, or name an unknown type.
    for (ByteVec const& payload : {ByteVec{7, 1, 0}, ByteVec{0, 'a'}, ByteVec{6, 0, 0, 0}, ByteVec{10}}) {
        SwfAction push;
        push.code = 0x96;
        push.payload = payload;
        swfPushedValues({push}, &ok);
        EXPECT_FALSE(ok) << int(payload[0]);
    }
}

} // namespace
