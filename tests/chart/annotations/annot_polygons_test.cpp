/*
 * Pins the geometry and the records of the polygon annotations to literal numbers. Shapes are made
 * by type code, have their size or first handle changed in memory, and are then asked for their
 * outline, their text rectangle or their bytes. Most tests write a handle straight into the
 * anchor, which bypasses the limit that setAnchor applies, so stored values far out of range reach
 * the geometry; one test goes through setAnchor to check the limit itself. Outlines are in box
 * coordinates, from (0, 0) to the size, and repeat their first point at the end.
 */
#include "chart/annotations/annot_polygons.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "chart/annotations/annot_fixtures.h"
#include "chart/annotations/predef_shape_fixtures.h"
#include "io/memory_streams.h"

namespace {

std::unique_ptr<FCAShapeGen> make(int32_t type) { return makeShape(type); }

// The types walked by the out-of-range and record tests, the same fifteen as in the first test's
// table. A new polygon type has to be added in both places to be covered by all three.
int32_t const kPolygonTypes[] = {kFCARightTriangle, kFCATriangle, kFCADiamond,      kFCAParallelogram,
                                 kFCATrapezoid,     kFCAHexagon,  kFCAOctagon,      kFCACross,
                                 kFCA5PStar,        kFCALightningBolt, kFCAExplosion1, kFCAExplosion2,
                                 kFCAPentagon,      kFCALightningBolt2, kFCACheckMark};

} // namespace

TEST(AnnotPolygons, ClassesRatiosAndHandles)
{
    struct Case {
        int32_t type;
        float ratio;
        int anchors;
        FCAnnotAnchor first; // relative, x, y, minX, maxX, minY, maxY, lockX, lockY
    };
    // The odd ratios are those of the boxes used in the Outlines test: 726 / 692 = 1.0491329 for
    // the star, 731 / 694 for the pentagon, 446 / 440 for the second bolt and 233 / 248 for the
    // check mark. Types with 0 anchors leave the last entry empty, and the loop does not read it.
    Case const cases[] = {
        {kFCARightTriangle, 1.0f, 0, {}},
        {kFCATriangle, float(2.0 / std::sqrt(3.0)), 1, {true, 500, 0, 0, 1000, 0, 0, false, true}},
        {kFCADiamond, 1.0f, 0, {}},
        {kFCAParallelogram, 1.25f, 1, {true, 250, 0, 0, 990, 0, 0, false, true}},
        {kFCATrapezoid, 1.25f, 1, {true, 250, 1000, 0, 500, 1000, 1000, false, true}},
        {kFCAHexagon, 1.125f, 1, {true, 250, 0, 0, 500, 0, 0, false, true}},
        {kFCAOctagon, 1.0f, 1, {true, 250, 0, 0, 500, 0, 0, false, true}},
        {kFCACross, 1.0f, 1, {true, 250, 0, 0, 500, 0, 0, false, true}},
        {kFCA5PStar, 1.0491329f, 0, {}},
        {kFCALightningBolt, 1.0f, 0, {}},
        {kFCAExplosion1, 1.0f, 0, {}},
        {kFCAExplosion2, 1.0f, 0, {}},
        {kFCAPentagon, 1.0533141f, 0, {}},
        {kFCALightningBolt2, 1.0136364f, 0, {}},
        {kFCACheckMark, 0.9395161f, 0, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<FCAShapeGen> shape = make(c.type);
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->type, c.type);
        EXPECT_TRUE(shape->isShapeGen());
        EXPECT_FALSE(shape->isComplexShape());
        EXPECT_FLOAT_EQ(shape->getDefaultAspectRatio(), c.ratio);
        // A wrong count has to end the test here, because anchor 0 is read next and would not
        // exist in an empty array.
        ASSERT_EQ(shape->anchors.count, c.anchors);
        if (c.anchors) {
            FCAnnotAnchor const& a = shape->anchors.data[0];
            EXPECT_EQ(a.relative, c.first.relative);
            // The fields are compared as one list so that a single failure message shows all
            // eight; the two locks become 0 or 1.
            EXPECT_EQ(std::vector<int>({a.x, a.y, a.minX, a.maxX, a.minY, a.maxY, a.lockX, a.lockY}),
                      std::vector<int>({c.first.x, c.first.y, c.first.minX, c.first.maxX, c.first.minY,
                                        c.first.maxY, c.first.lockX, c.first.lockY}));
        }
    }
    // The ratios are the floats nearest the exact fractions.
    EXPECT_EQ(make(kFCA5PStar)->getDefaultAspectRatio(), float(726.0 / 692.0));
    // Asks for the identical float, where the loop's EXPECT_FLOAT_EQ accepts a difference of four
    // units in the last place.
    EXPECT_EQ(make(kFCATriangle)->getDefaultAspectRatio(), 1.1547005f);
}

TEST(AnnotPolygons, Outlines)
{
    struct Case {
        int32_t type;
        int32_t w, h;
        int32_t handle; // anchor 0's x, or -1: the default
        Points points;
    };
    // A handle counts thousandths of the width: the parallelogram's default 250 puts its top left
    // corner at 250 and its bottom right at 1000 - 250 = 750. The octagon and the cross use the
    // same twips on both axes, so the octagon's 200 cuts the sides at y = 200 and y = 600 - 200 =
    // 400.
    Case const cases[] = {
        {kFCADiamond, 1000, 600, -1, {{500, 0}, {1000, 300}, {500, 600}, {0, 300}, {500, 0}}},
        {kFCARightTriangle, 600, 1000, -1, {{0, 0}, {600, 1000}, {0, 1000}, {0, 0}}},
        {kFCATriangle, 1000, 600, -1, {{500, 0}, {1000, 600}, {0, 600}, {500, 0}}},
        {kFCATriangle, 1000, 600, 0, {{0, 0}, {1000, 600}, {0, 600}, {0, 0}}},
        {kFCAParallelogram, 1000, 600, -1, {{250, 0}, {1000, 0}, {750, 600}, {0, 600}, {250, 0}}},
        {kFCATrapezoid, 1000, 600, -1, {{0, 0}, {1000, 0}, {750, 600}, {250, 600}, {0, 0}}},
        {kFCAHexagon, 1000, 600, -1, {{250, 0}, {750, 0}, {1000, 300}, {750, 600}, {250, 600}, {0, 300}, {250, 0}}},
        {kFCAOctagon,
         1000,
         600,
         200,
         {{200, 0}, {800, 0}, {1000, 200}, {1000, 400}, {800, 600}, {200, 600}, {0, 400}, {0, 200}, {200, 0}}},
        {kFCACross,
         1000,
         600,
         -1,
         {{250, 0},
          {750, 0},
          {750, 250},
          {1000, 250},
          {1000, 350},
          {750, 350},
          {750, 600},
          {250, 600},
          {250, 350},
          {0, 350},
          {0, 250},
          {250, 250},
          {250, 0}}},
        {kFCA5PStar,
         726,
         692,
         -1,
         {{364, 0},
          {448, 266},
          {726, 266},
          {500, 430},
          {586, 692},
          {364, 531},
          {144, 692},
          {227, 430},
          {0, 266},
          {279, 266},
          {364, 0}}},
        {kFCAPentagon, 731, 694, -1, {{365, 0}, {731, 266}, {587, 694}, {142, 694}, {0, 266}, {365, 0}}},
        {kFCALightningBolt2, 446, 440, -1, {{446, 0}, {250, 358}, {196, 256}, {0, 440}, {196, 96}, {250, 186}, {446, 0}}},
        {kFCACheckMark, 233, 248, -1, {{233, 0}, {233, 100}, {83, 248}, {0, 167}, {0, 67}, {83, 148}, {233, 0}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.w << "x" << c.h << " " << c.handle);
        std::unique_ptr<FCAShapeGen> shape = make(c.type);
        // Only rows of types that own an anchor give a handle of 0 or more; with -1 the array is
        // not touched.
        if (c.handle >= 0)
            shape->anchors.data[0].x = c.handle;
        EXPECT_EQ(outlineOf(*shape, c.w, c.h), c.points);
    }

    // Scaled tables round each point toward zero; every outline ends on its
    // first point.
    EXPECT_EQ(outlineOf(*make(kFCA5PStar), 1000, 600)[1], std::make_pair(617, 230));
    struct Count {
        int32_t type;
        size_t points;
    };
    // The counts include the repeated first point: the star has 10 corners and 11 points, the
    // pentagon 5 and 6, the check mark 6 and 7.
    for (Count c : {Count{kFCA5PStar, 11}, Count{kFCAExplosion1, 25}, Count{kFCAExplosion2, 29},
                    Count{kFCALightningBolt, 12}, Count{kFCAPentagon, 6}, Count{kFCALightningBolt2, 7},
                    Count{kFCACheckMark, 7}}) {
        SCOPED_TRACE(c.type);
        // This size differs from the tables' own, so the points are scaled: the star's (448, 266)
        // becomes 448 * 1000 / 726 = 617 and 266 * 600 / 692 = 230, both cut, not rounded up.
        Points points = outlineOf(*make(c.type), 1000, 600);
        EXPECT_EQ(points.size(), c.points);
        EXPECT_EQ(points.front(), points.back());
    }
    // The explosions and the bolt keep their table's extremes on the box.
    Points e1 = outlineOf(*make(kFCAExplosion1), 932, 932);
    // Point 6 has to touch the right side of the box and point 12 its bottom; a scale taken from
    // the wrong denominator would leave a gap or run past the box.
    EXPECT_EQ(e1[6], std::make_pair(932, 576));
    EXPECT_EQ(e1[12], std::make_pair(366, 932));
    Points bolt = outlineOf(*make(kFCALightningBolt), 698 * 2, 698);
    EXPECT_EQ(bolt[5], std::make_pair(1396, 698));
    Points e2 = outlineOf(*make(kFCAExplosion2), 932, 932);
    EXPECT_EQ(e2[16], std::make_pair(213, 932));
}

TEST(AnnotPolygons, TextRectangles)
{
    struct Case {
        int32_t type;
        int32_t w, h;
        FGRect box; // before the inset, box coordinates
    };
    // The star's rectangle is bounded by coordinates of its own outline: x from 227 to 500 and y
    // from 266 to 531. The octagon's leaves out half the cut on every side: 250 / 2 = 125, and
    // 1000 - 125 = 875.
    Case const cases[] = {
        {kFCADiamond, 1000, 600, FGRect(250, 750, 150, 450)},
        {kFCARightTriangle, 1000, 600, FGRect(0, 500, 300, 600)},
        {kFCATriangle, 1000, 600, FGRect(250, 750, 300, 600)},
        {kFCAParallelogram, 1000, 600, FGRect(200, 800, 120, 480)},
        {kFCATrapezoid, 1000, 600, FGRect(200, 800, 120, 480)},
        {kFCAHexagon, 1000, 600, FGRect(167, 833, 100, 500)},
        {kFCAOctagon, 1000, 600, FGRect(125, 875, 125, 475)},
        {kFCACross, 1000, 600, FGRect(250, 750, 250, 350)},
        {kFCA5PStar, 726, 692, FGRect(227, 500, 266, 531)},
        {kFCAExplosion1, 932, 932, FGRect(201, 715, 279, 673)},
        {kFCAExplosion2, 932, 932, FGRect(236, 626, 281, 681)},
        {kFCALightningBolt, 698, 698, FGRect(286, 448, 241, 457)},
        // The pentagon's, the second bolt's and the check mark's rectangles
        // keep their own denominators.
        {kFCAPentagon, 1000, 1000, FGRect(196, 842, 232, 997)},
        {kFCALightningBolt2, 1000, 1000, FGRect(224, 790, 313, 695)},
        {kFCACheckMark, 233, 248, FGRect(0, 218, 0, 248)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<FCAShapeGen> shape = make(c.type);
        // This rectangle is in box coordinates. The textRectOf calls below expect it moved by half
        // the size and then inset by half the line: for the diamond 250 - 500 + 10 = -240 and 450
        // - 300 - 10 = 140.
        EXPECT_EQ(boxTextRect(*shape, c.w, c.h), c.box);
    }

    // The inset: half the line width on every side, centred frame.
    EXPECT_EQ(textRectOf(*make(kFCADiamond), 1000, 600, 20), FGRect(-240, 240, -140, 140));
    // Odd sizes and widths: each half truncated on its own.
    EXPECT_EQ(textRectOf(*make(kFCARightTriangle), 1001, 601, 21), FGRect(-490, -10, 10, 291));

    // Handles: the parallelogram without slant takes its limit (the top
    // edge); a handle beyond the text's room is not normalised.
    struct HandleCase {
        int32_t type;
        int32_t handle;
        FGRect box;
    };
    // The octagon's row shows what "not normalised" means: half of a cut of 1000 is 500, so x runs
    // from 500 to 1000 - 500 = 500 and y from 500 to 600 - 500 = 100, with the lower bound above
    // the upper one.
    HandleCase const handles[] = {
        {kFCAParallelogram, 0, FGRect(0, 1000, 0, 600)},
        {kFCATrapezoid, 0, FGRect(0, 1000, 0, 600)},
        {kFCATrapezoid, 500, FGRect(334, 666, 200, 400)},
        {kFCAHexagon, 500, FGRect(250, 750, 150, 450)},
        {kFCATriangle, 1000, FGRect(500, 1000, 300, 600)},
        {kFCAOctagon, 1000, FGRect(500, 500, 500, 100)},
    };
    for (HandleCase const& c : handles) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.handle);
        std::unique_ptr<FCAShapeGen> shape = make(c.type);
        // Written past setAnchor, which would hold the octagon's 1000 to 300 at this size.
        shape->anchors.data[0].x = c.handle;
        EXPECT_EQ(boxTextRect(*shape, 1000, 600), c.box);
    }
}

TEST(AnnotPolygons, StoredHandlesOutOfRange)
{
    // Factors that would divide by zero are held to 0 .. 1: the rectangle
    // stays finite (here the whole box, factor 1).
    struct Case {
        int32_t type;
        int32_t handle;
        FGRect box;
    };
    // The parallelogram's rectangle is finite too but is not held to the box: a handle of -1000
    // makes it 5000 wide and 1800 high around the same centre.
    Case const cases[] = {
        {kFCATrapezoid, -1000, FGRect(0, 1000, 0, 600)},
        {kFCAHexagon, -500, FGRect(0, 1000, 0, 600)},
        {kFCAParallelogram, -1000, FGRect(-2000, 3000, -600, 1200)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<FCAShapeGen> shape = make(c.type);
        shape->anchors.data[0].x = c.handle;
        EXPECT_EQ(boxTextRect(*shape, 1000, 600), c.box);
    }

    // Hostile handles and sizes: saturated points, no overflow, every
    // outline closed; a record without anchors takes the defaults.
    for (int32_t type : kPolygonTypes) {
        for (int32_t handle : {-1000, -500, 0, INT32_MAX, INT32_MIN + 1, -INT32_MAX}) {
            // The same number serves as width and height and, in the textRectOf call below, as
            // line width too, so a negative line is covered as well.
            for (int32_t size : {0, 1, INT32_MAX, INT32_MIN}) {
                SCOPED_TRACE(::testing::Message() << type << " " << handle << " " << size);
                std::unique_ptr<FCAShapeGen> shape = make(type);
                if (shape->anchors.count)
                    shape->anchors.data[0].x = handle;
                Points points = outlineOf(*shape, size, size);
                // front() and back() on an empty vector are undefined, so an empty outline has to
                // end the test first.
                ASSERT_FALSE(points.empty());
                EXPECT_EQ(points.front(), points.back());
                // The result is not compared, because such sizes have no meaningful rectangle; the
                // call only has to return.
                textRectOf(*shape, size, size, size);
            }
        }
        std::unique_ptr<FCAShapeGen> plain = make(type), bare = make(type);
        // Removes the handles a new shape starts with, which is the state after reading a record
        // that stores none.
        bare->anchors.clear();
        EXPECT_EQ(outlineOf(*bare, 1000, 600), outlineOf(*plain, 1000, 600));
        EXPECT_EQ(textRectOf(*bare, 1000, 600, 20), textRectOf(*plain, 1000, 600, 20));
    }
}

TEST(AnnotPolygons, CutLimitOfCrossAndOctagon)
{
    struct Case {
        int32_t w, h;
        int32_t x;
        int32_t stored;
    };
    // The cut is the handle's thousandths of the width and may not pass half the height. At 1000 x
    // 600 a handle of 400 is 400 twips, so 300 * 1000 / 1000 = 300 is stored. At a width of 3 a
    // handle of 1000 is only 3 twips and stays as it is.
    Case const cases[] = {
        {1000, 600, 400, 300},  // a cut of 400 twips would pass half the height
        {1000, 600, 200, 200},  // within: unchanged
        {0, 600, 400, 400},     // no width: kept
        {1000, INT32_MAX, INT32_MAX, 1073741823}, // products in 64 bits
        {3, 600, 1000, 1000},
    };
    for (int32_t type : {kFCACross, kFCAOctagon}) {
        for (Case const& c : cases) {
            SCOPED_TRACE(::testing::Message() << type << " " << c.w << "x" << c.h << " " << c.x);
            std::unique_ptr<FCAShapeGen> shape = make(type);
            // The size has to be set before the handle, since setAnchor works out the limit from
            // it. The handle's y of 7 passes through unlimited.
            shape->size = FGPoint(c.w, c.h);
            shape->setAnchor(0, c.x, 7);
            EXPECT_EQ(shape->anchors.data[0].x, c.stored);
            EXPECT_EQ(shape->anchors.data[0].y, 7);
            // An index beyond the anchors changes nothing.
            shape->setAnchor(1, 1, 1);
            shape->setAnchor(-1, 1, 1);
            EXPECT_EQ(shape->anchors.count, 1);
        }
    }
}

TEST(AnnotPolygons, Records)
{
    // A new star's typed entry, every field spelt out.
    FCA5PStar star(nullptr, 9);
    star.position = FGPoint(400, 400);
    Bytes b;
    // The typed entry puts two words, the second being the constructor's 9, ahead of the shape's
    // record, which starts with the third word.
    b.le32(27).le32(9).le32(1).le32(1);
    b.le32(1).raw(newAnnotRecord(400, 400).data).le32(1000).le32(600).le32(0).u8(0);
    b.le32(1).le32(1).u8(0x00).u8(0x00).u8(0x00).u8(0xFF).le32(0x14);
    b.le32(1).le32(1).le32(1).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF);
    // The record ends with the shadow: the switch, the colour with alpha 127, the angle 45 and the
    // distance 60, 13 bytes in all.
    b.u8(0).u8(0x00).u8(0x00).u8(0x00).u8(0x7F).le32(45).le32(60);
    std::vector<unsigned char> entry = typedEntryOf(star);
    // 16 bytes of leading words, 45 of position, size and the rest of the base, 16 for the line,
    // 16 for the fill and 13 for the shadow make 106.
    EXPECT_EQ(entry.size(), 106u);
    EXPECT_EQ(entry, b.data);

    // Every class reads back what it wrote through the factory, handles
    // included; shape versions 0 and 2 are refused.
    for (int32_t type : kPolygonTypes) {
        SCOPED_TRACE(type);
        std::unique_ptr<FCAShapeGen> shape = make(type);
        // Size and handle differ from the defaults, so a field that is not written or not read
        // cannot pass by keeping its initial value.
        shape->size = FGPoint(321, 123);
        if (shape->anchors.count)
            shape->anchors.data[0].x = 77;
        expectRecordRoundTrip(*shape);
    }
}
