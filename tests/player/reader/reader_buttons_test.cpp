// The SWF reader's buttons (DefineButton, DefineButton2,
// DefineButtonCxform).
#include "player/reader/reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/runtime/button.h"
#include "reader_fixture.h"

namespace {

using namespace zfread;

// DefineButton carries an action list but no condition of its own, so the reader supplies the
// single condition 8, the mouse button released over the button. Each case defines shape 1, a
// button 5 that uses it and one action list, then reads the result back as conditions and as the
// frames of the state movie.
TEST(ZFReaderButtons, DefineButtonHasOneReleaseCondition)
{
    struct Case {
        SwfWriter actions;
        std::string described;
    } const cases[] = {
        {SwfWriter().u8(0), ""},
        {SwfWriter().action(0x06).action(0x07).u8(0), "06 07"},
    };
    for (Case const& c : cases) {
        SwfFileBuilder file;
        file.tag(2, SwfWriter().u16(1).rect(0, 20, 0, 20).u8(0).u8(0).u8(0).shapeEnd());
        SwfWriter w;
        // Each record is a state byte, a character id, a depth and a matrix, and a zero state byte
        // ends them. The first is for up and hit test (0x01 | 0x08), the second for over (0x02).
        w.u16(5).u8(0x01 | 0x08).u16(1).u16(3).matrix(40, 60).u8(0x02).u16(1).u16(4).matrix(0, 0).u8(0);
        w.raw(c.actions);
        file.tag(7, w);
        Loaded l(wellFormed(file));
        ZFButton* b = l.as<ZFButton>(5, ZFChar::kButton);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->conditions.count, 1);
        EXPECT_EQ(b->conditions.data[0]->condition, 8);
        EXPECT_EQ(describeActions(b->conditions.data[0]->actions), c.described);
        EXPECT_EQ(b->trackAsMenu, 0);
        // The records became the state movie: up places depth 3, over
        // removes it and places depth 4.
        ASSERT_NE(b->movie, nullptr);
        // Flags 14 are 2 + 4 + 8: a character, a matrix and a colour transform. DefineButton
        // records hold no transform, so the neutral one of 256 and 0 is expected.
        EXPECT_EQ(describeFrame(b->movie, 0), "26 flags 14 depth 3 id 1 [1 1 0 0 40 60] {256 256 256 256; 0 0 0 0} "
                                              "ratio 0 clip 0");
        EXPECT_EQ(describeFrame(b->movie, 1), "28 depth 3; 26 flags 14 depth 4 id 1 [1 1 0 0 0 0] {256 256 256 256; "
                                              "0 0 0 0} ratio 0 clip 0");
    }
}

TEST(ZFReaderButtons, DefineButton2ConditionsAndColourTransforms)
{
    SwfWriter records;
    records.u8(0x01).u16(1).u16(2).matrix(0, 0).cxform({128, 256, 256, 64}, {10, 0, 0, 0}, true).u8(0);
    // Action offset 0: no conditions.
    {
        SwfFileBuilder file;
        file.tag(2, SwfWriter().u16(1).rect(0, 20, 0, 20).u8(0).u8(0).u8(0).shapeEnd());
        // The byte 1 is the menu flag and the 16-bit 0 is the action offset.
        file.tag(34, SwfWriter().u16(6).u8(1).u16(0).raw(records));
        Loaded l(wellFormed(file));
        ZFButton* b = l.as<ZFButton>(6, ZFChar::kButton);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->trackAsMenu, 1);
        EXPECT_EQ(b->conditions.count, 0);
        // Red multiplier 128, green 256, blue 256, alpha 64, red add 10.
        EXPECT_EQ(describeFrame(b->movie, 0), "26 flags 14 depth 2 id 1 [1 1 0 0 0 0] {256 256 128 64; 0 0 10 0} "
                                              "ratio 0 clip 0");
    }
    // Two conditions, the second of size 0.
    SwfWriter first;
    first.u16(0x0001).action(0x07).u8(0);
    SwfWriter w;
    // The action offset counts from its own field, hence the 2 added to the records' size.
    w.u16(6).u8(0).u16(uint32_t(2 + records.bytes.size())).raw(records);
    w.u16(uint32_t(2 + first.bytes.size())).raw(first);
    // A size of 0 marks the last condition; its word 0x0008 | 0x0100 must come back whole as
    // 0x0108.
    w.u16(0).u16(0x0008 | 0x0100).action(0x06).action(0x81, {2, 0}).u8(0);
    SwfFileBuilder file;
    file.tag(2, SwfWriter().u16(1).rect(0, 20, 0, 20).u8(0).u8(0).u8(0).shapeEnd());
    file.tag(34, w);
    // A colour transform for the button replaces the records'.
    file.tag(23, SwfWriter().u16(6).cxform({256, 0, 256}, {}, false));
    Loaded l(wellFormed(file));
    ZFButton* b = l.as<ZFButton>(6, ZFChar::kButton);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->conditions.count, 2);
    EXPECT_EQ(b->conditions.data[0]->condition, 1);
    EXPECT_EQ(describeActions(b->conditions.data[0]->actions), "07");
    EXPECT_EQ(b->conditions.data[1]->condition, 0x0108);
    EXPECT_EQ(describeActions(b->conditions.data[1]->actions), "06 81(2)");
    EXPECT_EQ(describeFrame(b->movie, 0), "26 flags 14 depth 2 id 1 [1 1 0 0 0 0] {256 0 256 256; 0 0 0 0} "
                                          "ratio 0 clip 0");
}

// Character 1 exists but is a shape. The transform has no button to go to, so the tag fails and
// the marker after it is not read.
TEST(ZFReaderButtons, ColourTransformOfSomethingElseFails)
{
    SwfFileBuilder file;
    file.tag(2, SwfWriter().u16(1).rect(0, 20, 0, 20).u8(0).u8(0).u8(0).shapeEnd());
    file.tag(23, SwfWriter().u16(1).cxform({256, 0, 256}, {}, false));
    addMarker(file);
    Loaded l(anyMovie(file));
    EXPECT_EQ(l.shape(99), nullptr);
}

// The record stops after its depth, where the matrix would begin. Neither the button nor the
// marker behind it may appear.
TEST(ZFReaderButtons, RecordsCutByTheTagFail)
{
    SwfFileBuilder file;
    file.tag(7, SwfWriter().u16(5).u8(0x01).u16(1).u16(3));
    addMarker(file);
    Loaded l(anyMovie(file));
    EXPECT_EQ(l.character(5), nullptr);
    EXPECT_EQ(l.shape(99), nullptr);
}

} // namespace
