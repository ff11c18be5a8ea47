#include "chart/annotations/annot_curves.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "chart/annotations/annot_fixtures.h"
#include "chart/annotations/predef_shape_fixtures.h"
#include "chart/annotations/shape_outline_math.h"
#include "io/memory_streams.h"

// Expected points come from Python in single precision with libm's sinf,
// cosf and atan2f (ctypes).

namespace {

int32_t const kCurveTypes[] = {kFCAOval, kFCARoundedBox, kFCADonut, kFCABlockArc};

Points slice(Points const& points, size_t from, size_t to)
{
    return Points(points.begin() + from, points.begin() + to);
}

} // namespace

TEST(AnnotCurves, ClassesRatiosAndHandles)
{
    struct Case {
        int32_t type;
        bool complex;
        std::vector<int> anchor; // relative, x, y, minX, maxX, minY, maxY, lockX, lockY; empty: none
    };
    Case const cases[] = {
        {kFCAOval, false, {}},
        {kFCARoundedBox, false, {1, 187, -125, 0, 499, -125, -125, 0, 1}},
        {kFCADonut, true, {1, 250, 500, 5, 495, 500, 500, 0, 1}},
        {kFCABlockArc, false, {1, 250, 500, 5, 995, 0, 1000, 0, 0}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<FCAShapeGen> shape = makeShape(c.type);
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->type, c.type);
        EXPECT_EQ(shape->isComplexShape(), c.complex);
        EXPECT_EQ(shape->getDefaultAspectRatio(), 1.0f);
        ASSERT_EQ(shape->anchors.count, c.anchor.empty() ? 0 : 1);
        if (!c.anchor.empty()) {
            FCAnnotAnchor const& a = shape->anchors.data[0];
            EXPECT_EQ(std::vector<int>({a.relative, a.x, a.y, a.minX, a.maxX, a.minY, a.maxY, a.lockX, a.lockY}),
                      c.anchor);
        }
    }
}

TEST(AnnotCurves, Oval)
{
    std::unique_ptr<FCAShapeGen> oval = makeShape(kFCAOval);
    // 32 samples from the right end through the bottom, then the first
    // again.
    EXPECT_EQ(outlineOf(*oval, 1000, 600),
              Points({{1000, 300}, {990, 358}, {961, 414}, {915, 466}, {853, 512}, {777, 549}, {691, 577},
                      {597, 594},  {500, 600}, {403, 594}, {309, 577}, {223, 549}, {147, 512}, {85, 466},
                      {39, 414},   {10, 358},  {0, 300},   {10, 242},  {39, 186},  {85, 134},  {147, 88},
                      {223, 51},   {309, 23},  {403, 6},   {500, 0},   {597, 6},   {691, 23},  {777, 51},
                      {853, 88},   {915, 134}, {961, 186}, {990, 242}, {1000, 300}}));
    // One sample per 62.5 twips of the larger side, at least 32.
    struct Count {
        int32_t w, h;
        size_t points;
    };
    for (Count c : {Count{4000, 600, 65}, Count{600, 4000, 65}, Count{2000, 100, 33}, Count{2062, 10, 33},
                    Count{2063, 10, 34}, Count{0, 0, 33}, Count{-5000, -5000, 33}}) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        Points points = outlineOf(*oval, c.w, c.h);
        EXPECT_EQ(points.size(), c.points);
        EXPECT_EQ(points.front(), points.back());
    }
    // The text rectangle: the points at 45 degrees, inset, not moved.
    EXPECT_EQ(textRectOf(*oval, 1000, 600, 20), FGRect(-343, 343, -202, 202));
    EXPECT_EQ(textRectOf(*oval, 1001, 601, 0), FGRect(-353, 353, -212, 212));
}

TEST(AnnotCurves, RoundedBox)
{
    std::unique_ptr<FCAShapeGen> box = makeShape(kFCARoundedBox);
    // The default handle: radius 112 on 1000 x 600, four arcs of 16 points.
    Points points = outlineOf(*box, 1000, 600);
    ASSERT_EQ(points.size(), 65u);
    EXPECT_EQ(slice(points, 0, 3), Points({{0, 112}, {1, 101}, {3, 89}}));
    EXPECT_EQ(slice(points, 15, 17), Points({{112, 0}, {888, 0}}));
    EXPECT_EQ(slice(points, 31, 33), Points({{1000, 112}, {1000, 488}}));
    EXPECT_EQ(slice(points, 47, 49), Points({{888, 600}, {112, 600}}));
    EXPECT_EQ(slice(points, 63, 65), Points({{0, 488}, {0, 112}}));
    EXPECT_EQ(boxTextRect(*box, 1000, 600), FGRect(32, 968, 32, 568));

    // Handle 0: the corners' points all on the box's corners; the text
    // takes the whole box.
    box->anchors.data[0].x = 0;
    points = outlineOf(*box, 1000, 600);
    ASSERT_EQ(points.size(), 65u);
    std::pair<int, int> const corners[] = {{0, 0}, {1000, 0}, {1000, 600}, {0, 600}};
    for (size_t i = 0; i < 64; ++i)
        EXPECT_EQ(points[i], corners[i / 16]) << i;
    EXPECT_EQ(points[64], points[0]);
    EXPECT_EQ(boxTextRect(*box, 1000, 600), FGRect(0, 1000, 0, 600));
}

TEST(AnnotCurves, Donut)
{
    std::unique_ptr<FCAShapeGen> donut = makeShape(kFCADonut);
    std::vector<std::pair<Points, bool>> rings = outlinesOf(*donut, 1000, 1000);
    ASSERT_EQ(rings.size(), 2u);
    Points const& outer = rings[0].first;
    Points const& inner = rings[1].first;
    EXPECT_TRUE(rings[0].second);
    EXPECT_FALSE(rings[1].second);
    // Radii 500 and 250, 32 samples each; the hole runs the other way.
    ASSERT_EQ(outer.size(), 33u);
    ASSERT_EQ(inner.size(), 33u);
    EXPECT_EQ(slice(outer, 0, 3), Points({{1000, 500}, {990, 597}, {961, 691}}));
    EXPECT_EQ(outer[8], std::make_pair(500, 1000));
    EXPECT_EQ(slice(inner, 0, 3), Points({{750, 500}, {745, 452}, {730, 405}}));
    EXPECT_EQ(inner[8], std::make_pair(500, 250));
    EXPECT_EQ(outer.back(), outer.front());
    EXPECT_EQ(inner.back(), inner.front());
    EXPECT_EQ(textRectOf(*donut, 1000, 600, 20), FGRect(-343, 343, -202, 202));

    // Without width the rings keep their heights (the formulas' limits):
    // the outer from 0 to 600, the inner from 150 to 450.
    rings = outlinesOf(*donut, 0, 600);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0].first[8], std::make_pair(0, 600));
    EXPECT_EQ(rings[0].first[24], std::make_pair(0, 0));
    EXPECT_EQ(rings[1].first[8], std::make_pair(0, 150));
    EXPECT_EQ(rings[1].first[24], std::make_pair(0, 450));
}

TEST(AnnotCurves, BlockArc)
{
    std::unique_ptr<FCAShapeGen> arc = makeShape(kFCABlockArc);
    // The default handle: the upper half, from (0, h/2) over the top to
    // (w, h/2), the inner radius 250 thousandths.
    Points points = outlineOf(*arc, 1000, 600);
    ASSERT_EQ(points.size(), 65u);
    EXPECT_EQ(slice(points, 0, 3), Points({{0, 300}, {3, 270}, {11, 240}}));
    EXPECT_EQ(slice(points, 30, 35), Points({{997, 270}, {1000, 300}, {750, 300}, {748, 285}, {744, 270}}));
    EXPECT_EQ(points[63], std::make_pair(250, 300));
    EXPECT_EQ(points[64], points[0]);
    for (auto const& p : points)
        EXPECT_LE(p.second, 300);
    EXPECT_EQ(boxTextRect(*arc, 1000, 600), FGRect(0, 1000, 0, 600));

    // The handle right of the centre: the lower half.
    arc->anchors.data[0].x = 750;
    points = outlineOf(*arc, 1000, 1000);
    EXPECT_EQ(slice(points, 0, 2), Points({{1000, 500}, {997, 550}}));
    EXPECT_EQ(slice(points, 31, 33), Points({{0, 500}, {250, 500}}));

    // The handle on the centre: the inner arc collapses, a pie sector.
    arc->anchors.data[0].x = 500;
    points = outlineOf(*arc, 1000, 1000);
    ASSERT_EQ(points.size(), 65u);
    std::set<std::pair<int, int>> inner(points.begin() + 32, points.begin() + 64);
    EXPECT_EQ(inner, (std::set<std::pair<int, int>>{{500, 500}}));

    // Larger boxes take more points per arc: one per 62.5 twips along the
    // larger side's half turn.
    arc->anchors.data[0].x = 250;
    EXPECT_EQ(outlineOf(*arc, 20000, 600).size(), 2u * 160 + 1);
}

TEST(AnnotCurves, HostileHandlesAndSizes)
{
    // Saturated points, no overflow (UBSan), at most kFCMaxShapeSamples
    // samples per curve, every outline closed; a record without anchors
    // takes the defaults.
    int32_t const values[] = {INT32_MIN, -1000, 0, 5, 500, 1000, INT32_MAX};
    for (int32_t type : kCurveTypes) {
        for (int32_t hx : values) {
            for (int32_t hy : values) {
                for (int32_t size : {0, 1, INT32_MAX, INT32_MIN}) {
                    SCOPED_TRACE(::testing::Message() << type << " (" << hx << ", " << hy << ") " << size);
                    std::unique_ptr<FCAShapeGen> shape = makeShape(type);
                    if (shape->anchors.count) {
                        shape->anchors.data[0].x = hx;
                        shape->anchors.data[0].y = hy;
                    }
                    for (auto const& outline : outlinesOf(*shape, size, size == 1 ? 0 : size / 2)) {
                        ASSERT_GE(outline.first.size(), 2u);
                        EXPECT_LE(outline.first.size(), size_t(2 * kFCMaxShapeSamples + 1));
                        EXPECT_EQ(outline.first.front(), outline.first.back());
                    }
                    textRectOf(*shape, size, size, size);
                }
            }
        }
        std::unique_ptr<FCAShapeGen> plain = makeShape(type), bare = makeShape(type);
        bare->anchors.clear();
        EXPECT_EQ(outlinesOf(*bare, 1000, 600), outlinesOf(*plain, 1000, 600));
        EXPECT_EQ(textRectOf(*bare, 1000, 600, 20), textRectOf(*plain, 1000, 600, 20));
    }
    // The largest box samples at the limit.
    std::unique_ptr<FCAShapeGen> oval = makeShape(kFCAOval);
    EXPECT_EQ(outlineOf(*oval, INT32_MAX, INT32_MAX).size(), size_t(kFCMaxShapeSamples + 1));
    std::unique_ptr<FCAShapeGen> arc = makeShape(kFCABlockArc);
    EXPECT_EQ(outlineOf(*arc, INT32_MAX, 10).size(), size_t(2 * kFCMaxShapeSamples + 1));
}

TEST(AnnotCurves, Records)
{
    for (int32_t type : kCurveTypes) {
        SCOPED_TRACE(type);
        std::unique_ptr<FCAShapeGen> shape = makeShape(type);
        shape->size = FGPoint(321, 123);
        if (shape->anchors.count)
            shape->anchors.data[0].x = 77;
        expectRecordRoundTrip(*shape);
    }
}

TEST(AnnotCurves, AtTheSampleLimitBuildWithTheirShadows)
{
    // The largest boxes sample at the limit; beside a translucent fill the
    // shadow is clipped from outlines of that many points (the hole's too).
    FGScene scene;
    for (int32_t type : {kFCADonut, kFCABlockArc}) {
        SCOPED_TRACE(type);
        std::unique_ptr<FCAShapeGen> shape = makeShape(type);
        shape->size = FGPoint(INT32_MAX, INT32_MAX);
        shape->shadow = true;
        shape->fill.color.alpha = 60;
        shape->realize(scene.lib);
        EXPECT_TRUE(shape->createNodeIn(nullptr, &scene));
        ASSERT_NE(shape->node, nullptr);
    }
}
