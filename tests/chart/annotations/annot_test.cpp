/*
 * Pins down the behaviour of annotations at three levels: the bytes they are stored as, the
 * geometry and animation they hand to a scene, and the factory that turns type codes into objects.
 * Expected records are assembled by hand through the byte helpers, so the writer is compared with
 * an independent layout and the reader can be given damaged input. The factory tests come last and
 * build on the same record, with a type code and an id in front of it. Scene tests build an
 * annotation first and then inspect or add the node it holds, since adding one before a build does
 * nothing.
 */
#include "chart/annotations/annot.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "chart/annotations/test_annot.h"
#include "io/memory_streams.h"
#include "scene/curves.h"
#include "scene/scene.h"
#include "support/alloc_failure.h"
#include "support/stream_fixtures.h"

namespace {

// Raw bit patterns, because the helper below writes the two times as 32-bit words and the
// comparison with the writer's output is byte for byte.
constexpr uint32_t kOne = 0x3F800000;      // 1.0f
constexpr uint32_t kOneHalf = 0x3FC00000;  // 1.5f
constexpr uint32_t kTwo = 0x40000000;      // 2.0f

// Captures what write() emits, which starts at the version word. The type and id are not in it;
// writeTyped() puts those in front.
std::vector<unsigned char> recordOf(FCAnnot const& annot)
{
    CollectingOutStream out;
    annot.write(out);
    return out.bytes;
}

// An FCAnnot record with the given fields and no anchors after the count.
Bytes annotRecord(uint32_t version, int32_t x, int32_t y, int32_t kind, uint32_t start, uint32_t end, int32_t count)
{
    // Seven 32-bit words make a 28-byte header. Casting to uint32_t keeps the bits of a negative
    // value, so -5 goes out as 0xFFFFFFFB. The count is written as given and never checked against
    // the anchors appended later, which lets tests claim more anchors than are present.
    Bytes b;
    b.le32(version).le32(uint32_t(x)).le32(uint32_t(y)).le32(uint32_t(kind)).le32(start).le32(end);
    b.le32(uint32_t(count));
    return b;
}

// Appends one anchor: a flag byte, six 32-bit words and two lock bytes, 1 + 24 + 2 = 27 bytes. The
// flags are ints rather than bools so that a test can store a byte such as 0x80. Each range is
// stored as min then max, x before y, the same order as the fields in the FCAnnotAnchor
// initialisers below.
Bytes& anchorBytes(Bytes& b, int relative, int32_t x, int32_t y, int32_t minX, int32_t maxX, int32_t minY,
                   int32_t maxY, int lockX, int lockY)
{
    b.u8(relative).le32(uint32_t(x)).le32(uint32_t(y)).le32(uint32_t(minX)).le32(uint32_t(maxX));
    return b.le32(uint32_t(minY)).le32(uint32_t(maxY)).u8(lockX).u8(lockY);
}

// Compares field by field because the bools sit next to wider integers, and a raw memory
// comparison could also pick up padding bytes.
bool sameAnchor(FCAnnotAnchor const& a, FCAnnotAnchor const& b)
{
    return a.relative == b.relative && a.x == b.x && a.y == b.y && a.minX == b.minX && a.maxX == b.maxX
           && a.minY == b.minY && a.maxY == b.maxY && a.lockX == b.lockX && a.lockY == b.lockY;
}

// The (time, value) keys of a visibility curve.
std::vector<std::pair<float, int>> visibilityKeys(FGNode const& node)
{
    std::vector<std::pair<float, int>> keys;
    // A missing curve and a curve without keys both give an empty result, so tests that care about
    // the difference look at the curve pointer itself.
    if (!node.visible.curve)
        return keys;
    for (int i = 0; i < node.visible.curve->keys.count; ++i) {
        auto const* key = static_cast<FGFCKeyInteger const*>(node.visible.curve->keys.data[i]);
        keys.push_back({key->time, key->value});
    }
    return keys;
}

// The (time, value, tension) keys of an alpha curve.
struct AlphaKey {
    float time;
    float value;
    float tension;
};

std::vector<AlphaKey> alphaKeys(FGNode const& node)
{
    std::vector<AlphaKey> keys;
    if (!node.alpha.curve)
        return keys;
    for (int i = 0; i < node.alpha.curve->keys.count; ++i) {
        FGFCKey const* key = node.alpha.curve->keys.data[i];
        // EXPECT rather than ASSERT, because the ASSERT macros can only be used in functions that
        // return void. A key of another type still marks the calling test as failed.
        EXPECT_EQ(key->type, FGFCKey::kKB);
        auto const* kb = static_cast<FGFCKeyKB const*>(key);
        keys.push_back({kb->time, kb->value, kb->tension});
    }
    return keys;
}

} // namespace

// The defaults fixed here are version 1, position (0, 0), kind 2, times 1.0 to 1.5 and no anchors.
// Later tests lean on them: FadeEdgeTimes never sets a kind and relies on 2 being one that fades.
TEST(Annot, NewAnnotationRecord)
{
    TestAnnot annot(nullptr, 7, kFCABox);
    EXPECT_EQ(annot.type, kFCABox);
    EXPECT_EQ(annot.id, 7);
    EXPECT_EQ(annot.node, nullptr);
    EXPECT_EQ(recordOf(annot), annotRecord(1, 0, 0, 2, kOne, kOneHalf, 0).data);
}

TEST(Annot, AnchorsAreTwentySevenBytesEachAfterTheirCount)
{
    TestAnnot annot;
    annot.position = FGPoint(-5, 600);
    FCAnnotAnchor* relative = annot.addRelativeAnchor(250, 750);
    ASSERT_NE(relative, nullptr);
    // Set before the second append, because the pointer leads into the annotation's growable
    // array, whose storage may move when it grows.
    relative->lockY = true;
    FCAnnotAnchor* point = annot.addPointAnchor(-40, 90);
    ASSERT_NE(point, nullptr);

    Bytes expected = annotRecord(1, -5, 600, 2, kOne, kOneHalf, 2);
    anchorBytes(expected, 1, 250, 750, 0, 1000, 0, 1000, 0, 1);
    anchorBytes(expected, 0, -40, 90, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, 0, 0);
    std::vector<unsigned char> record = recordOf(annot);
    // 28 header bytes plus two anchors of 27 give 82, so padding written from the struct would
    // show up here.
    EXPECT_EQ(record.size(), size_t(28 + 2 * 27));
    EXPECT_EQ(record, expected.data);
}

// The position, kind and times all differ from a new annotation's defaults, so a field that read()
// skipped would keep its default and fail the comparison.
TEST(Annot, RecordRoundTrip)
{
    TestAnnot from;
    from.position = FGPoint(1234, -99);
    from.animKind = 5;
    from.animStart = 0.25f;
    from.animEnd = 4.0f;
    from.addRelativeAnchor(1, 2)->lockX = true;
    from.addPointAnchor(3, 4)->minY = -7;

    ZBOutMemStream out;
    from.write(out);
    ZBInMemStream in(out.data, out.size);
    TestAnnot to;
    to.read(in);
    EXPECT_TRUE(in.isOK());
    // The reader must stop exactly at the end of the record, because in a sequence of entries the
    // next one starts at that byte.
    EXPECT_EQ(in.tell(), out.size);
    EXPECT_EQ(to.position, from.position);
    EXPECT_EQ(to.animKind, 5);
    EXPECT_EQ(to.animStart, 0.25f);
    EXPECT_EQ(to.animEnd, 4.0f);
    ASSERT_EQ(to.anchors.count, 2);
    EXPECT_TRUE(sameAnchor(to.anchors.data[0], from.anchors.data[0]));
    EXPECT_TRUE(sameAnchor(to.anchors.data[1], from.anchors.data[1]));
}

// The record stores 2.0 as start and 1.0 as end. The reader puts them in order and reports no
// error, so reversed times are repaired rather than rejected.
TEST(Annot, StartAfterEndReadsSwapped)
{
    Bytes b = annotRecord(1, 0, 0, 2, kTwo, kOne, 0);
    ZBInMemStream in(b.ptr(), b.size());
    TestAnnot annot;
    annot.read(in);
    EXPECT_TRUE(in.isOK());
    EXPECT_EQ(annot.animStart, 1.0f);
    EXPECT_EQ(annot.animEnd, 2.0f);
}

TEST(Annot, AnchorFlagBytesAreTrueWhenNotZero)
{
    Bytes b = annotRecord(1, 0, 0, 2, kOne, kOne, 1);
    // The flag bytes 0x80 and 2 must both become true. The six integers run from 1 to 6 with no
    // repeats, so two fields read in the wrong order cannot cancel out.
    anchorBytes(b, 0x80, 1, 2, 3, 4, 5, 6, 2, 0);
    ZBInMemStream in(b.ptr(), b.size());
    TestAnnot annot;
    annot.read(in);
    ASSERT_TRUE(in.isOK());
    ASSERT_EQ(annot.anchors.count, 1);
    FCAnnotAnchor expected = {true, 1, 2, 3, 4, 5, 6, true, false};
    EXPECT_TRUE(sameAnchor(annot.anchors.data[0], expected));
}

TEST(Annot, NegativeOrZeroAnchorCountEmptiesTheAnchors)
{
    for (int32_t count : {0, -1, INT32_MIN}) {
        SCOPED_TRACE(count);
        Bytes b = annotRecord(1, 0, 0, 2, kOne, kOne, count);
        ZBInMemStream in(b.ptr(), b.size());
        TestAnnot annot;
        // An anchor is already there before the read, which shows that read() replaces the list
        // instead of adding to it, even when the record brings no anchors.
        annot.addPointAnchor(1, 1);
        annot.read(in);
        EXPECT_TRUE(in.isOK());
        EXPECT_EQ(annot.anchors.count, 0);
    }
}

// The version has to be checked before members are assigned. The record carries position (5, 5)
// and kind 1, both unlike the defaults, so an early assignment would be visible after the failure.
TEST(Annot, UnknownVersionIsMalformedAndChangesNothing)
{
    for (uint32_t version : {0u, 2u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(version);
        Bytes b = annotRecord(version, 5, 5, 1, kTwo, kTwo, 0);
        ZBInMemStream in(b.ptr(), b.size());
        TestAnnot annot;
        annot.read(in);
        EXPECT_EQ(in.getError(), kZBOSMalformed);
        EXPECT_EQ(annot.position, FGPoint(0, 0));
        EXPECT_EQ(annot.animKind, 2);
    }
}

// After the header 27 bytes remain. A count of 2 already needs 54, and INT32_MAX anchors would
// need 57,982,058,469 bytes, more than 32 bits can hold. The count must be compared with the
// remaining length before it sizes an allocation.
TEST(Annot, AnchorCountBeyondTheBytesLeftFailsBeforeAllocating)
{
    // One anchor's bytes, but a count of two, a million and the largest.
    for (int32_t count : {2, 1000000, INT32_MAX}) {
        SCOPED_TRACE(count);
        Bytes b = annotRecord(1, 0, 0, 2, kOne, kOne, count);
        anchorBytes(b, 1, 0, 0, 0, 0, 0, 0, 0, 0);
        ZBInMemStream in(b.ptr(), b.size());
        TestAnnot annot;
        {
            // From here to the end of the block allocations are refused. Zero recorded failures
            // therefore means that read() never asked for memory, not merely that it coped with a
            // refusal. The stream and annotation are created outside the block so that their own
            // setup is unaffected.
            ZBAllocFailure noMemory(0);
            annot.read(in);
            EXPECT_EQ(ZBAllocFailure::failures(), 0);
        }
        EXPECT_EQ(in.getError(), kZBOSMalformed);
        EXPECT_EQ(annot.anchors.count, 0);
    }
}

TEST(Annot, AnchorsFromAStreamThatCannotTellGrowAsTheyArrive)
{
    // Three anchors present: they read. A count of a million over the same
    // bytes stops at the end of the data with the anchors freed.
    Bytes anchors;
    // Anchor i has x and y equal to i, so finding x == 2 in the third one shows that they arrived
    // in order.
    for (int i = 0; i < 3; ++i)
        anchorBytes(anchors, 0, i, i, 0, 0, 0, 0, 0, 0);
    for (int32_t count : {3, 1000000}) {
        SCOPED_TRACE(count);
        Bytes b = annotRecord(1, 0, 0, 2, kOne, kOne, count);
        b.raw(anchors.data);
        TrickleInStream in(b.data, 5);
        TestAnnot annot;
        annot.read(in);
        if (count == 3) {
            EXPECT_TRUE(in.isOK());
            ASSERT_EQ(annot.anchors.count, 3);
            EXPECT_EQ(annot.anchors.data[2].x, 2);
        } else {
            // The error is kZBOSNoData here but kZBOSMalformed for the memory stream in the
            // previous test. Without a known length the count cannot be ruled out in advance and
            // is only disproved when the data ends, after three whole anchors were read.
            EXPECT_EQ(in.getError(), kZBOSNoData);
            EXPECT_EQ(annot.anchors.count, 0);
        }
    }
}

TEST(Annot, EveryTruncationFailsCleanly)
{
    TestAnnot from;
    from.addRelativeAnchor(10, 20);
    from.addPointAnchor(30, 40);
    std::vector<unsigned char> record = recordOf(from);
    // The record is 82 bytes long, so the cuts run from 0 to 81 and fall inside the header,
    // between anchors and in the middle of fields. The full length is left out because it would
    // succeed.
    for (size_t cut = 0; cut < record.size(); ++cut) {
        SCOPED_TRACE(cut);
        TrickleInStream in(std::vector<unsigned char>(record.begin(), record.begin() + long(cut)));
        TestAnnot to;
        to.read(in);
        EXPECT_FALSE(in.isOK());
    }
}

TEST(Annot, NothingIsReadFromAStreamInError)
{
    Bytes b = annotRecord(1, 9, 9, 3, kOne, kOne, 0);
    ZBInMemStream in(b.ptr(), b.size());
    in.setError(kZBOSNoMemory);
    TestAnnot annot;
    annot.read(in);
    // The offset stays at 0, so an error set beforehand makes read() return before it consumes a
    // byte, and the annotation keeps its defaults.
    EXPECT_EQ(in.tell(), 0);
    EXPECT_EQ(annot.position, FGPoint(0, 0));
}

TEST(Annot, ScaleMovesPositionAndPointAnchorsOnly)
{
    struct Case {
        int32_t v;
        float f;
        int32_t scaled;
    };
    // The result is v * f + 0.5, truncated toward zero and then limited to the int32 range. So
    // -100 * 1.5 gives -149.5 and ends as -149, one off the exact product, while 2000000000 * 2
    // exceeds INT32_MAX and is pinned there instead of wrapping.
    Case const cases[] = {
        {100, 1.5f, 150},
        {-100, 1.5f, -149}, // -150 + 0.5 truncates toward zero
        {3, 0.5f, 2},       // 1.5 + 0.5
        {-3, 0.5f, -1},     // -1.5 + 0.5
        {2000000000, 2.0f, INT32_MAX},
        {-2000000000, 2.0f, INT32_MIN},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.v);
        TestAnnot annot;
        annot.position = FGPoint(c.v, c.v);
        FCAnnotAnchor* relative = annot.addRelativeAnchor(c.v, c.v);
        relative->minX = c.v;
        annot.addPointAnchor(c.v, c.v)->minX = c.v;
        annot.scale(c.f);
        EXPECT_EQ(annot.position, FGPoint(c.scaled, c.scaled));
        // Relative anchors are thousandths of the annotation's size, so they follow a resize
        // without being scaled themselves.
        EXPECT_EQ(annot.anchors.data[0].x, c.v);
        EXPECT_EQ(annot.anchors.data[0].y, c.v);
        EXPECT_EQ(annot.anchors.data[1].x, c.scaled);
        EXPECT_EQ(annot.anchors.data[1].y, c.scaled);
        // Only x and y of a point anchor are scaled; its limits keep their old values.
        EXPECT_EQ(annot.anchors.data[1].minX, c.v);
    }
}

TEST(Annot, AnchorAppendersSetRangesAndNoLocks)
{
    TestAnnot annot;
    annot.addRelativeAnchor(300, 400);
    annot.addPointAnchor(-5, 6);
    // A relative anchor may range over 0 to 1000, the whole frame in thousandths, while a point
    // anchor starts with the full int32 range, which amounts to no limit.
    FCAnnotAnchor relative = {true, 300, 400, 0, 1000, 0, 1000, false, false};
    FCAnnotAnchor point = {false, -5, 6, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, false, false};
    ASSERT_EQ(annot.anchors.count, 2);
    EXPECT_TRUE(sameAnchor(annot.anchors.data[0], relative));
    EXPECT_TRUE(sameAnchor(annot.anchors.data[1], point));
}

TEST(Annot, AnchorAppenderReportsAnArrayThatCannotGrow)
{
    TestAnnot annot;
    // Starts after the annotation exists, so only the appends are refused. A failed append returns
    // null and leaves the count alone, which means callers have to test the pointer before writing
    // through it.
    ZBAllocFailure noMemory(0);
    EXPECT_EQ(annot.addRelativeAnchor(1, 1), nullptr);
    EXPECT_EQ(annot.addPointAnchor(1, 1), nullptr);
    EXPECT_EQ(annot.anchors.count, 0);
}

TEST(Annot, SetAnchorWritesOnlyAnchorsThatExist)
{
    TestAnnot annot;
    annot.addRelativeAnchor(1, 2);
    // Both values lie outside the 0 to 1000 range of a relative anchor and are stored unchanged:
    // setAnchor() does not apply the limits.
    annot.setAnchor(0, 2000, -3);
    EXPECT_EQ(annot.anchors.data[0].x, 2000);
    EXPECT_EQ(annot.anchors.data[0].y, -3);
    // Index 1 equals the count and -1 lies below it. Both are ignored, so setAnchor() never
    // extends the list.
    annot.setAnchor(1, 7, 7);
    annot.setAnchor(-1, 7, 7);
    EXPECT_EQ(annot.anchors.count, 1);
    EXPECT_EQ(annot.anchors.data[0].x, 2000);
}

TEST(Annot, AnchorPlaceInTheCentredFrame)
{
    struct Case {
        bool relative;
        int32_t x, y, width, height;
        FGPoint place;
    };
    // A relative coordinate becomes ((x - 500) * width + 500) / 1000: with x = 250 and width = 333
    // that is (-83250 + 500) / 1000, or -82. A point coordinate becomes x - width / 2 with integer
    // division, so 0 in a width of 7 gives -3. The last two rows leave the int32 range and must be
    // pinned to its ends.
    Case const cases[] = {
        {true, 500, 500, 1000, 600, FGPoint(0, 0)},
        {true, 0, 0, 1000, 600, FGPoint(-499, -299)}, // (-500000 + 500) / 1000 truncates toward zero
        {true, 1000, 1000, 1000, 600, FGPoint(500, 300)},
        {true, 250, 750, 333, 333, FGPoint(-82, 83)},
        {false, 100, 50, 1000, 600, FGPoint(-400, -250)},
        {false, 0, 0, 7, 9, FGPoint(-3, -4)},
        {true, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, FGPoint(INT32_MAX, INT32_MIN)},
        {false, INT32_MIN, INT32_MAX, INT32_MAX, -INT32_MAX, FGPoint(INT32_MIN, INT32_MAX)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.x);
        // All four limits are zero while most expected places are not, so fcAnchorLocalPoint()
        // does not clamp to them.
        FCAnnotAnchor a = {c.relative, c.x, c.y, 0, 0, 0, 0, false, false};
        EXPECT_EQ(fcAnchorLocalPoint(a, c.width, c.height), c.place);
    }
}

TEST(Annot, CopyFromKeepsTheEntranceAnimationTypeAndOwner)
{
    FCAnnotsList list;
    TestAnnot from(nullptr, 12, kFCABox);
    from.position = FGPoint(5, 6);
    from.addPointAnchor(1, 2);
    from.animKind = 4;
    from.animStart = 3.0f;

    TestAnnot to(&list, 1, kFCAOval);
    to.animKind = 1;
    to.animStart = 0.5f;
    // The target starts with two anchors and the source has one, so a copy that appended, or that
    // failed to shrink the list, would miss the expected count of 1.
    to.addRelativeAnchor(9, 9);
    to.addRelativeAnchor(9, 9);
    to.copyFrom(from);

    EXPECT_EQ(to.id, 12);
    EXPECT_EQ(to.position, FGPoint(5, 6));
    ASSERT_EQ(to.anchors.count, 1);
    EXPECT_TRUE(sameAnchor(to.anchors.data[0], from.anchors.data[0]));
    EXPECT_EQ(to.animKind, 1);
    EXPECT_EQ(to.animStart, 0.5f);
    EXPECT_EQ(to.type, kFCAOval);
    EXPECT_EQ(to.owner, &list);
}

TEST(Annot, AnimTimesOfEveryKindButNone)
{
    for (int32_t kind : {0, 1, 2, 3, 6, 7}) {
        SCOPED_TRACE(kind);
        TestAnnot annot;
        annot.animKind = kind;
        annot.animStart = 0.5f;
        annot.animEnd = 2.5f;
        // Both start at -1, a value neither time uses, to show that kind 1 returns false without
        // writing to the outputs. Kinds 0 and 7 do report their times, although build() does not
        // fade them.
        float start = -1.0f, end = -1.0f;
        EXPECT_EQ(annot.getAnimTimes(&start, &end), kind != 1);
        EXPECT_EQ(start, kind != 1 ? 0.5f : -1.0f);
        EXPECT_EQ(end, kind != 1 ? 2.5f : -1.0f);
    }
}

TEST(Annot, BuildFadesTheNodeInForTheAnimatingKinds)
{
    // Kinds 3 to 6 will also slide; until then they fade like kind 2.
    struct Case {
        int32_t kind;
        bool animate;
        bool fades;
    };
    Case const cases[] = {
        {2, true, true},  {3, true, true},   {6, true, true},   {1, true, false},
        {0, true, false}, {7, true, false},  {2, false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.kind);
        FGScene scene;
        TestAnnot annot;
        annot.animKind = c.kind;
        annot.animStart = 1.0f;
        annot.animEnd = 1.5f;
        // The return value reports that a node was made, not that it was animated, so it is true
        // for the rows without a fade as well.
        EXPECT_TRUE(annot.build(nullptr, &scene, c.animate));
        ASSERT_NE(annot.node, nullptr);
        if (!c.fades) {
            EXPECT_EQ(annot.node->visible.curve, nullptr);
            EXPECT_EQ(annot.node->alpha.curve, nullptr);
            EXPECT_TRUE(annot.node->visible.value);
            EXPECT_EQ(annot.node->alpha.value, 1.0f);
            continue;
        }
        // The node is hidden from a key at -1, before time zero, and switched on at the start
        // time. Alpha then runs from 0 at 1.0 to 1 at 1.5, so the node appears fully transparent.
        std::vector<std::pair<float, int>> expectedVisible = {{-1.0f, 0}, {1.0f, 1}};
        EXPECT_EQ(visibilityKeys(*annot.node), expectedVisible);
        std::vector<AlphaKey> alpha = alphaKeys(*annot.node);
        ASSERT_EQ(alpha.size(), 2u);
        EXPECT_EQ(alpha[0].time, 1.0f);
        EXPECT_EQ(alpha[0].value, 0.0f);
        EXPECT_EQ(alpha[0].tension, 1.0f);
        EXPECT_EQ(alpha[1].time, 1.5f);
        EXPECT_EQ(alpha[1].value, 1.0f);
        EXPECT_EQ(alpha[1].tension, 1.0f);
        EXPECT_EQ(annot.node->alpha.value, 1.0f);
    }
}

TEST(Annot, FadeEdgeTimes)
{
    // An empty interval ends 0.01 s after its start; a start at 0 or before
    // keeps the node visible throughout.
    struct Case {
        float start, end;
        bool hidden;
        float last;
    };
    // With start and end both 2.0 the last key moves to 2.01, which keeps the two alpha keys
    // apart. The sum is written in float arithmetic because it is compared for exact equality.
    Case const cases[] = {
        {2.0f, 2.0f, true, 2.0f + 0.01f},
        {0.0f, 1.0f, false, 1.0f},
        {-1.0f, 0.5f, false, 0.5f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.start);
        FGScene scene;
        TestAnnot annot;
        annot.animStart = c.start;
        annot.animEnd = c.end;
        annot.build(nullptr, &scene, true);
        ASSERT_NE(annot.node, nullptr);
        // Only a start after time zero needs a hiding curve, since otherwise there is no time
        // before the fade to hide. The alpha keys are made either way, and the first keeps the
        // given start even when it is -1.
        EXPECT_EQ(annot.node->visible.curve != nullptr, c.hidden);
        EXPECT_TRUE(annot.node->visible.value);
        std::vector<AlphaKey> alpha = alphaKeys(*annot.node);
        ASSERT_EQ(alpha.size(), 2u);
        EXPECT_EQ(alpha[0].time, c.start);
        EXPECT_EQ(alpha[1].time, c.last);
    }
}

TEST(Annot, BuildWithoutANodeAnimatesNothing)
{
    FGScene scene;
    TestAnnot annot;
    annot.makeNode = false;
    // Animation is requested although no node is made, so build() must notice the missing node
    // before it adds curves, and report false.
    EXPECT_FALSE(annot.build(nullptr, &scene, true));
    EXPECT_EQ(annot.node, nullptr);
    EXPECT_EQ(annot.builds, 1);
}

TEST(Annot, AddToSceneTagsTheNodeAndItLeavesWithTheAnnotation)
{
    FGScene scene;
    // Allocated on the heap so that the annotation can be deleted while the scene is still alive
    // and its root can be examined afterwards.
    TestAnnot* annot = new TestAnnot();
    annot->build(nullptr, &scene, false);
    annot->addToScene(4, &scene);
    ASSERT_EQ(scene.root->children.count, 1);
    EXPECT_EQ(scene.root->children.data[0], annot->node);
    EXPECT_EQ(annot->node->tag, kFCAnnotNodeTag);
    EXPECT_EQ(annot->node->subTag, 4);

    // A rebuild deletes the old node, which leaves the root.
    annot->build(nullptr, &scene, false);
    // The slot of a deleted child is set to null and not removed. The next add therefore goes to
    // index 1 and the count becomes 2, and code that walks the children has to expect null
    // entries.
    EXPECT_EQ(scene.root->children.data[0], nullptr);
    annot->addToScene(5, &scene);
    ASSERT_EQ(scene.root->children.count, 2);
    delete annot;
    EXPECT_EQ(scene.root->children.data[1], nullptr);
}

TEST(Annot, AddToSceneWithoutANodeAddsNothing)
{
    FGScene scene;
    TestAnnot annot;
    annot.addToScene(0, &scene);
    EXPECT_EQ(scene.root->children.count, 0);
}

TEST(Annot, TypedEntryIsTypeIdThenRecord)
{
    TestAnnot annot(nullptr, 42, kFCA5PStar);
    CollectingOutStream out;
    annot.writeTyped(out);
    Bytes expected;
    // The type code 27 and the id 42 come before the version word. The rest is taken from
    // recordOf(), so this test checks only the prefix and that the record follows it directly.
    expected.le32(27).le32(42).raw(recordOf(annot));
    EXPECT_EQ(out.bytes, expected.data);
}

TEST(AnnotFactory, MakesEveryClass)
{
    FCAnnotsList list;
    // Runs past both ends of the valid range, so the null result is checked below the first type
    // and above the last one.
    for (int32_t type = -1; type <= 36; ++type) {
        SCOPED_TRACE(type);
        FCAnnot* annot = fcCreateAnnot(&list, type, 12);
        bool built = type >= kFCAnnotFirstType && type <= kFCAnnotLastType;
        EXPECT_EQ(annot != nullptr, built);
        if (!annot)
            continue;
        EXPECT_EQ(annot->type, type);
        EXPECT_EQ(annot->id, 12);
        EXPECT_EQ(annot->owner, &list);
        // The caller owns what the factory returns, even when the annotation was given a list as
        // its owner.
        delete annot;
    }
}

TEST(AnnotFactory, ReadsEveryKind)
{
    for (int32_t type = kFCAnnotFirstType; type <= kFCAnnotLastType; ++type) {
        SCOPED_TRACE(type);
        FCAnnot* made = fcCreateAnnot(nullptr, type, 31);
        ASSERT_NE(made, nullptr);
        made->position = FGPoint(-8, 9);
        CollectingOutStream out;
        made->writeTyped(out);
        // Followed directly by the next entry.
        made->writeTyped(out);
        delete made;

        ZBInMemStream in(out.bytes.data(), int(out.bytes.size()));
        // Two entries lie back to back, so a class that consumed a byte too many or too few in the
        // first would misread the type or id of the second.
        for (int k = 0; k < 2; ++k) {
            FCAnnot* read = fcReadAnnot(nullptr, in);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->type, type);
            EXPECT_EQ(read->id, 31);
            EXPECT_EQ(read->position, FGPoint(-8, 9));
            delete read;
        }
        EXPECT_TRUE(in.isOK());
        EXPECT_EQ(in.tell(), int(out.bytes.size()));
    }
}

TEST(AnnotFactory, AnEntryThatNamesNoClassIsMalformed)
{
    for (int32_t type : {0, 36, -5, 1000}) {
        SCOPED_TRACE(type);
        Bytes b;
        // A complete, valid record follows the type and id, so the type code is the only thing
        // that can cause the error.
        b.le32(uint32_t(type)).le32(1).raw(annotRecord(1, 0, 0, 2, kOne, kOne, 0).data);
        ZBInMemStream in(b.ptr(), b.size());
        EXPECT_EQ(fcReadAnnot(nullptr, in), nullptr);
        EXPECT_EQ(in.getError(), kZBOSMalformed);
    }
}

TEST(AnnotFactory, ReadingStopsAtAStreamError)
{
    Bytes b;
    b.le32(2).le32(1);
    ZBInMemStream failed(b.ptr(), b.size());
    failed.setError(kZBOSNoMemory);
    EXPECT_EQ(fcReadAnnot(nullptr, failed), nullptr);
    // Neither the offset nor the error changes: an error that is already set is passed on and not
    // replaced by kZBOSMalformed.
    EXPECT_EQ(failed.tell(), 0);
    EXPECT_EQ(failed.getError(), kZBOSNoMemory);

    // A type code cut short keeps the stream's own error.
    ZBInMemStream cut(b.ptr(), 6);
    // Six of the eight bytes are available, all four of the type and two of the id, so it is the
    // id that cannot be read in full.
    EXPECT_EQ(fcReadAnnot(nullptr, cut), nullptr);
    EXPECT_EQ(cut.getError(), kZBOSNoData);
}
