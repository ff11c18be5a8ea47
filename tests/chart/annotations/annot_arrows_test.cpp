#include "chart/annotations/annot_arrows.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <utility>
#include <vector>

#include "chart/annotations/annot_fixtures.h"
#include "chart/annotations/predef_shape_fixtures.h"
#include "io/memory_streams.h"

namespace {

int32_t const kArrowTypes[] = {kFCABlockRArrow,   kFCABlockLArrow,   kFCABlockUArrow,    kFCABlockDArrow,
                               kFCABlockDHArrow,  kFCABlockDVArrow,  kFCANotchedRArrow,  kFCAChevronRArrow,
                               kFCAPentagonRArrow, kFCAStrippedRArrow, kFCACalloutDArrow, kFCAZipArrow};

// Anchor fields as a list: relative, x, y, minX, maxX, minY, maxY, lockX,
// lockY.
std::vector<int> fieldsOf(FCAnnotAnchor const& a)
{
    return {a.relative, a.x, a.y, a.minX, a.maxX, a.minY, a.maxY, a.lockX, a.lockY};
}

// Sets handle i of a shape.
void setHandle(FCAShapeGen& shape, int i, int32_t x, int32_t y)
{
    shape.anchors.data[i].x = x;
    shape.anchors.data[i].y = y;
}

} // namespace

TEST(AnnotArrows, ClassesRatiosAndHandles)
{
    struct Case {
        int32_t type;
        float ratio;
        bool complex;
        std::vector<std::vector<int>> anchors;
    };
    Case const cases[] = {
        {kFCABlockRArrow, 2.0f, false, {{1, 750, 250, 0, 1000, 0, 499, 0, 0}}},
        {kFCABlockLArrow, 2.0f, false, {{1, 250, 250, 0, 1000, 0, 499, 0, 0}}},
        {kFCABlockUArrow, 0.5f, false, {{1, 250, 250, 0, 499, 0, 1000, 0, 0}}},
        {kFCABlockDArrow, 0.5f, false, {{1, 250, 750, 0, 499, 0, 1000, 0, 0}}},
        {kFCABlockDHArrow, 2.5f, false, {{1, 200, 250, 0, 499, 0, 499, 0, 0}}},
        {kFCABlockDVArrow, 0.4f, false, {{1, 250, 200, 0, 499, 0, 499, 0, 0}}},
        {kFCANotchedRArrow, 2.0f, false, {{1, 750, 250, 0, 1000, 0, 499, 0, 0}}},
        {kFCAChevronRArrow, 2.0f, false, {{1, 750, -125, 0, 1000, -125, -125, 0, 1}}},
        {kFCAPentagonRArrow, 2.0f, false, {{1, 750, -125, 0, 1000, -125, -125, 0, 1}}},
        {kFCAStrippedRArrow, 2.0f, true, {{1, 750, 250, 156, 1000, 0, 499, 0, 0}}},
        {kFCACalloutDArrow,
         0.6666667f,
         false,
         {{1, 375, 833, 0, 499, 0, 1000, 0, 0},
          {1, 250, 1125, 0, 499, 1125, 1125, 0, 1},
          {1, -125, 666, -125, -125, 0, 1000, 1, 0}}},
        {kFCAZipArrow, 0.5f, false, {{1, 1000, 250, 0, 1000, 0, 1000, 0, 0}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<FCAShapeGen> shape = makeShape(c.type);
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->type, c.type);
        EXPECT_EQ(shape->isComplexShape(), c.complex);
        EXPECT_EQ(shape->getDefaultAspectRatio(), c.ratio);
        std::vector<std::vector<int>> anchors;
        for (int i = 0; i < shape->anchors.count; ++i)
            anchors.push_back(fieldsOf(shape->anchors.data[i]));
        EXPECT_EQ(anchors, c.anchors);
    }
    // The callout's ratio is the float nearest 2/3.
    EXPECT_EQ(makeShape(kFCACalloutDArrow)->getDefaultAspectRatio(), float(2.0 / 3.0));
}

TEST(AnnotArrows, Outlines)
{
    struct Case {
        int32_t type;
        int32_t w, h;
        std::vector<int> handle; // anchor 0's x and y, or empty: the default
        Points points;
    };
    Case const cases[] = {
        {kFCABlockRArrow,
         2000,
         1000,
         {},
         {{0, 250}, {1500, 250}, {1500, 0}, {2000, 500}, {1500, 1000}, {1500, 750}, {0, 750}, {0, 250}}},
        // A shaft inset stored beyond 499 is drawn as 499.
        {kFCABlockRArrow,
         2000,
         1000,
         {750, 600},
         {{0, 499}, {1500, 499}, {1500, 0}, {2000, 500}, {1500, 1000}, {1500, 501}, {0, 501}, {0, 499}}},
        {kFCABlockLArrow,
         2000,
         1000,
         {},
         {{2000, 250}, {2000, 750}, {500, 750}, {500, 1000}, {0, 500}, {500, 0}, {500, 250}, {2000, 250}}},
        {kFCABlockUArrow,
         500,
         1000,
         {},
         {{125, 1000}, {125, 250}, {0, 250}, {250, 0}, {500, 250}, {375, 250}, {375, 1000}, {125, 1000}}},
        {kFCABlockUArrow,
         500,
         1000,
         {700, 250},
         {{249, 1000}, {249, 250}, {0, 250}, {250, 0}, {500, 250}, {251, 250}, {251, 1000}, {249, 1000}}},
        {kFCABlockDArrow,
         500,
         1000,
         {},
         {{125, 0}, {375, 0}, {375, 750}, {500, 750}, {250, 1000}, {0, 750}, {125, 750}, {125, 0}}},
        {kFCABlockDHArrow,
         2500,
         1000,
         {},
         {{500, 250},
          {2000, 250},
          {2000, 0},
          {2500, 500},
          {2000, 1000},
          {2000, 750},
          {500, 750},
          {500, 1000},
          {0, 500},
          {500, 0},
          {500, 250}}},
        {kFCABlockDVArrow,
         400,
         1000,
         {},
         {{100, 200},
          {0, 200},
          {200, 0},
          {400, 200},
          {300, 200},
          {300, 800},
          {400, 800},
          {200, 1000},
          {0, 800},
          {100, 800},
          {100, 200}}},
        {kFCANotchedRArrow,
         2000,
         1000,
         {},
         {{0, 250}, {1500, 250}, {1500, 0}, {2000, 500}, {1500, 1000}, {1500, 750}, {0, 750}, {250, 500}, {0, 250}}},
        {kFCAChevronRArrow,
         2000,
         1000,
         {},
         {{0, 0}, {1500, 0}, {2000, 500}, {1500, 1000}, {0, 1000}, {500, 500}, {0, 0}}},
        {kFCAPentagonRArrow, 2000, 1000, {}, {{0, 0}, {1500, 0}, {2000, 500}, {1500, 1000}, {0, 1000}, {0, 0}}},
        {kFCACalloutDArrow,
         600,
         900,
         {},
         {{0, 0},
          {600, 0},
          {600, 599},
          {375, 599},
          {375, 749},
          {450, 749},
          {300, 900},
          {150, 749},
          {225, 749},
          {225, 599},
          {0, 599},
          {0, 0}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.w << "x" << c.h);
        std::unique_ptr<FCAShapeGen> shape = makeShape(c.type);
        if (!c.handle.empty())
            setHandle(*shape, 0, c.handle[0], c.handle[1]);
        EXPECT_EQ(outlineOf(*shape, c.w, c.h), c.points);
    }

    // The striped arrow: the arrow from 5/32 of the width, stripes at 2/32
    // to 4/32 and 0 to 1/32, all three filled.
    std::unique_ptr<FCAShapeGen> striped = makeShape(kFCAStrippedRArrow);
    std::vector<std::pair<Points, bool>> expected = {
        {{{500, 250}, {2400, 250}, {2400, 0}, {3200, 500}, {2400, 1000}, {2400, 750}, {500, 750}, {500, 250}}, true},
        {{{200, 250}, {400, 250}, {400, 750}, {200, 750}, {200, 250}}, true},
        {{{0, 250}, {100, 250}, {100, 750}, {0, 750}, {0, 250}}, true}};
    EXPECT_EQ(outlinesOf(*striped, 3200, 1000), expected);
}

TEST(AnnotArrows, TextRectangles)
{
    struct Case {
        int32_t type;
        int32_t w, h;
        std::vector<int> handle; // anchor 0's x and y, or empty: the default
        FGRect box;              // before the inset, box coordinates
    };
    Case const cases[] = {
        {kFCABlockRArrow, 2000, 1000, {}, FGRect(0, 1750, 250, 750)},
        // The text uses a stored handle beyond 499 as it stands; the head's
        // crossing is held to the box.
        {kFCABlockRArrow, 2000, 1000, {750, 600}, FGRect(0, 2000, 600, 400)},
        {kFCABlockLArrow, 2000, 1000, {}, FGRect(250, 2000, 250, 750)},
        {kFCABlockLArrow, 2000, 1000, {0, 499}, FGRect(0, 2000, 499, 501)},
        {kFCABlockUArrow, 500, 1000, {}, FGRect(125, 375, 125, 1000)},
        {kFCABlockUArrow, 500, 1000, {600, 250}, FGRect(300, 200, 0, 1000)},
        {kFCABlockDArrow, 500, 1000, {}, FGRect(125, 375, 0, 875)},
        {kFCABlockDHArrow, 2500, 1000, {}, FGRect(250, 2250, 250, 750)},
        {kFCABlockDVArrow, 400, 1000, {}, FGRect(100, 300, 100, 900)},
        {kFCANotchedRArrow, 2000, 1000, {}, FGRect(250, 1750, 250, 750)},
        // With the handle at (0, 0) the right edge falls left of the left
        // one and is put just beside it.
        {kFCANotchedRArrow, 2000, 1000, {0, 0}, FGRect(2000, 2020, 0, 1000)},
        {kFCAChevronRArrow, 2000, 1000, {}, FGRect(500, 1500, 0, 1000)},
        {kFCAChevronRArrow, 2000, 1000, {300, -125}, FGRect(1400, 1420, 0, 1000)},
        {kFCAChevronRArrow, 2000, 1000, {500, -125}, FGRect(1000, 1000, 0, 1000)},
        {kFCAPentagonRArrow, 2000, 1000, {}, FGRect(0, 1500, 0, 1000)},
        {kFCAStrippedRArrow, 3200, 1000, {}, FGRect(500, 2800, 250, 750)},
        {kFCACalloutDArrow, 600, 900, {}, FGRect(0, 600, 0, 599)},
        {kFCAZipArrow, 1000, 2000, {}, FGRect(0, 1000, 0, 2000)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.w << "x" << c.h);
        std::unique_ptr<FCAShapeGen> shape = makeShape(c.type);
        if (!c.handle.empty())
            setHandle(*shape, 0, c.handle[0], c.handle[1]);
        EXPECT_EQ(boxTextRect(*shape, c.w, c.h), c.box);
    }
    // The inset and the centred frame.
    EXPECT_EQ(textRectOf(*makeShape(kFCABlockDArrow), 500, 1000, 20), FGRect(-115, 115, -490, 365));
}

TEST(AnnotArrows, CalloutHandlesStayConsistent)
{
    struct Case {
        int i;
        int32_t x, y;
        std::vector<int> others; // anchor 1's x, anchor 2's y, anchor 0's x, y before the call; empty: defaults
        std::pair<int, int> stored;
    };
    Case const cases[] = {
        // The shaft no wider than the head, the head below the box.
        {0, 100, 500, {}, {250, 666}},
        {0, 300, 700, {}, {300, 700}},
        {0, 600, 1200, {}, {499, 1000}},
        // The head's inset up to the shaft's; its y stays on its line.
        {1, 400, 0, {}, {375, 1125}},
        {1, -5, 2000, {}, {0, 1125}},
        // The box's bottom up to the head's top; x stays on its line.
        {2, 7, 900, {}, {-125, 833}},
        {2, 7, -1, {}, {-125, 0}},
        // A minimum above the maximum: below it gives the minimum, at or
        // above it the maximum.
        {0, 550, 700, {600, 666, 375, 833}, {600, 700}},
        {0, 700, 700, {600, 666, 375, 833}, {499, 700}},
        {2, 0, -10, {250, 666, 375, -50}, {-125, 0}},
        {2, 0, 5, {250, 666, 375, -50}, {-125, -50}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.i << " (" << c.x << ", " << c.y << ")");
        std::unique_ptr<FCAShapeGen> shape = makeShape(kFCACalloutDArrow);
        if (!c.others.empty()) {
            shape->anchors.data[1].x = c.others[0];
            shape->anchors.data[2].y = c.others[1];
            setHandle(*shape, 0, c.others[2], c.others[3]);
        }
        shape->setAnchor(c.i, c.x, c.y);
        FCAnnotAnchor const& a = shape->anchors.data[c.i];
        EXPECT_EQ(std::make_pair(a.x, a.y), c.stored);
    }

    // An index beyond the anchors changes nothing; a record that held only
    // anchor 0 limits it by the other handles' defaults.
    std::unique_ptr<FCAShapeGen> shape = makeShape(kFCACalloutDArrow);
    shape->setAnchor(3, 1, 1);
    shape->setAnchor(-1, 1, 1);
    EXPECT_EQ(shape->anchors.count, 3);
    shape->anchors.setSize(1);
    shape->setAnchor(0, 100, 500);
    EXPECT_EQ(std::make_pair(shape->anchors.data[0].x, shape->anchors.data[0].y), std::make_pair(250, 666));
    shape->setAnchor(1, 0, 0);
    EXPECT_EQ(shape->anchors.count, 1);
}

TEST(AnnotArrows, CurvedArrow)
{
    // Expected points from Python in single precision with libm's sinf,
    // cosf, atan2f and powf (ctypes).
    std::unique_ptr<FCAShapeGen> zip = makeShape(kFCAZipArrow);
    Points points = outlineOf(*zip, 1000, 2000);
    ASSERT_EQ(points.size(), 35u);
    EXPECT_EQ(Points(points.begin(), points.begin() + 4), Points({{0, 2000}, {78, 1987}, {155, 1964}, {229, 1929}}));
    EXPECT_EQ(Points(points.begin() + 16, points.begin() + 19), Points({{779, 707}, {970, 485}, {1079, 766}}));
    EXPECT_EQ(Points(points.end() - 3, points.end()), Points({{161, 1985}, {80, 2000}, {0, 2000}}));

    // The handle at the top-right corner: thickness 100, the tip on the
    // corner.
    setHandle(*zip, 0, 1000, 0);
    EXPECT_EQ(outlineOf(*zip, 1000, 2000),
              Points({{0, 2000},   {92, 1983},   {183, 1953}, {270, 1905}, {354, 1842}, {434, 1762}, {509, 1668},
                      {579, 1559}, {644, 1436},  {702, 1301}, {753, 1155}, {798, 999},  {835, 835},  {864, 663},
                      {885, 486},  {899, 305},   {811, 298},  {1000, 0},   {1164, 326}, {1076, 319}, {1051, 508},
                      {1017, 691}, {974, 867},   {923, 1036}, {864, 1195}, {797, 1343}, {724, 1479}, {645, 1601},
                      {561, 1709}, {473, 1801},  {381, 1876}, {287, 1935}, {191, 1976}, {95, 1998},  {0, 2000}}));

    // Stubs that fill nothing: no handle, a handle on the left edge or
    // turned back, and a box without size.
    struct Stub {
        int32_t ax, ay, w, h;
    };
    for (Stub s : {Stub{0, 0, 1000, 2000}, Stub{0, 500, 1000, 2000}, Stub{-10, 500, 1000, 2000},
                   Stub{-10, -500, 1000, 600}, Stub{1000, 250, 0, 0}}) {
        SCOPED_TRACE(::testing::Message() << s.ax << ", " << s.ay << " at " << s.w << "x" << s.h);
        setHandle(*zip, 0, s.ax, s.ay);
        EXPECT_EQ(outlineOf(*zip, s.w, s.h), Points({{0, s.h}, {10, s.h}}));
    }
    // Only one side without size still makes the arrow.
    setHandle(*zip, 0, 1000, 250);
    EXPECT_EQ(outlineOf(*zip, 0, 600).size(), 35u);
}

TEST(AnnotArrows, HostileHandlesAndSizes)
{
    // Saturated points, no overflow (UBSan), every outline closed or the
    // curved arrow's stub; a record without anchors takes the defaults.
    int32_t const handles[] = {-1000, -500, 0, 499, INT32_MAX, INT32_MIN + 1, -INT32_MAX, INT32_MIN};
    for (int32_t type : kArrowTypes) {
        for (int32_t hx : handles) {
            for (int32_t hy : {INT32_MIN, -1000, 0, INT32_MAX}) {
                for (int32_t size : {0, 1, INT32_MAX, INT32_MIN}) {
                    SCOPED_TRACE(::testing::Message() << type << " (" << hx << ", " << hy << ") " << size);
                    std::unique_ptr<FCAShapeGen> shape = makeShape(type);
                    for (int i = 0; i < shape->anchors.count; ++i)
                        setHandle(*shape, i, hx, hy);
                    for (auto const& outline : outlinesOf(*shape, size, size / 3)) {
                        ASSERT_GE(outline.first.size(), 2u);
                        if (type != kFCAZipArrow) {
                            EXPECT_EQ(outline.first.front(), outline.first.back());
                        }
                    }
                    textRectOf(*shape, size, size, size);
                    shape->setAnchor(0, hx, hy);
                }
            }
        }
        std::unique_ptr<FCAShapeGen> plain = makeShape(type), bare = makeShape(type);
        bare->anchors.clear();
        EXPECT_EQ(outlinesOf(*bare, 1000, 600), outlinesOf(*plain, 1000, 600));
        EXPECT_EQ(textRectOf(*bare, 1000, 600, 20), textRectOf(*plain, 1000, 600, 20));
    }
}

TEST(AnnotArrows, Records)
{
    // Every class reads back what it wrote through the factory, handles
    // included; shape versions 0 and 2 are refused.
    for (int32_t type : kArrowTypes) {
        SCOPED_TRACE(type);
        std::unique_ptr<FCAShapeGen> shape = makeShape(type);
        shape->size = FGPoint(321, 123);
        for (int i = 0; i < shape->anchors.count; ++i)
            setHandle(*shape, i, 77 + i, 88 - i);
        std::vector<unsigned char> bytes = typedEntryOf(*shape);
        // Type, id, the shape's version 1, then the base record.
        ASSERT_GT(bytes.size(), 12u);
        EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 8, bytes.begin() + 16),
                  std::vector<unsigned char>({1, 0, 0, 0, 1, 0, 0, 0}));
        expectRecordRoundTrip(*shape);
    }
}
