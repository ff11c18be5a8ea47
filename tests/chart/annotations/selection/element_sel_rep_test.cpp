/*
 * Checks the outline that hit-tests one chart element: a flat array of three-integer cells, in
 * which a header cell states how many of the cells after it belong to its record. The add
 * operations are judged by the exact cells they leave in an empty outline, and hitTest by points
 * just inside and just outside each shape. Headers that claim too much, or that name an unknown
 * kind, are written cell by cell. Further tests cover growth without memory, the matrix applied to
 * the point, and the return to the new state through clear.
 */
#include "chart/annotations/selection/element_sel_rep.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "support/alloc_failure.h"

namespace {

typedef FCElementSelRep Rep;

// Holds the three integers of a record cell with an equality of its own, so that whole outlines
// can be compared as vectors and printed when they differ.
struct Cell {
    int32_t x, y, z;
    bool operator==(Cell const& o) const { return x == o.x && y == o.y && z == o.z; }
};

std::ostream& operator<<(std::ostream& os, Cell const& c)
{
    return os << "(" << c.x << ", " << c.y << ", " << c.z << ")";
}

typedef std::vector<Cell> Cells;

// Copies the cells in use, up to count and not to capacity. The copy is independent of the
// outline, so it can also serve as a snapshot to compare with after later operations.
Cells cellsOf(Rep const& rep)
{
    Cells cells;
    for (int i = 0; i < rep.records.count; ++i)
        cells.push_back({rep.records.data[i].x, rep.records.data[i].y, rep.records.data[i].z});
    return cells;
}

// Builds an expected header cell: kind and flags packed in x, the number of following cells in y,
// the line width in z. The count leaves out the header itself, so a line record has count 2 but
// takes three cells.
Cell header(int kind, int flags, int32_t count, int32_t width)
{
    return {Rep::headerWord(kind, flags), count, width};
}

// Refills the caller's list and returns its address, so that a call can stand inside an argument.
// Clearing first lets one list serve many cases, but each call overwrites the points of the call
// before.
ZBTArray<FGPoint>* pointList(std::vector<FGPoint> const& points, ZBTArray<FGPoint>& list)
{
    list.clear();
    for (FGPoint const& p : points)
        list.append(p);
    return &list;
}

// Appends a raw cell, for outlines no add operation makes.
void rawCell(Rep& rep, int32_t x, int32_t y, int32_t z)
{
    // The count in an earlier header is not adjusted, so a caller can make it disagree with the
    // cells that really follow.
    rep.records.append(Rep::Point{x, y, z});
}

} // namespace

// The kind sits in the low 16 bits and the flags in the high 16, so 5 and 7 give 0x00070005. With
// -1 and -2 the sign bits of the kind must not spill into the flags, and each half must come back
// sign-extended.
TEST(ElementSelRep, HeaderWordHoldsKindAndFlagsInItsHalves)
{
    EXPECT_EQ(Rep::headerWord(5, 7), 0x00070005);
    EXPECT_EQ(Rep::headerKind(0x00070005), 5);
    EXPECT_EQ(Rep::headerFlags(0x00070005), 7);
    EXPECT_EQ(Rep::headerKind(Rep::headerWord(-1, -2)), -1);
    EXPECT_EQ(Rep::headerFlags(Rep::headerWord(-1, -2)), -2);
}

TEST(ElementSelRep, RecordsOfTheAddOperations)
{
    struct Case {
        char const* name;
        std::function<void(Rep&)> add;
        // The complete array expected after the operation; empty means that the shape must be
        // refused without leaving even a header.
        Cells cells;
    };
    // The polygon cases capture this list by reference and refill it when they run, so the table
    // does not hold their points itself.
    ZBTArray<FGPoint> list;
    // Read in pairs, these are three segments that do not join. Three segments therefore keep each
    // start and the last end: (0, 0), (9, 9), (3, 3), (4, 4). One segment alone becomes a line
    // record.
    FGPoint const segments[] = {FGPoint(0, 0), FGPoint(5, 5), FGPoint(9, 9), FGPoint(7, 1), FGPoint(3, 3),
                                FGPoint(4, 4)};
    // Lines pack x1, y1, x2 into one cell and y2 into the next; rectangles do the same with their
    // ordered edges. FGRect takes both x values before both y values, so FGRect(30, 10, 5, 1)
    // gives 10, 1, 30 and 5. A size that would pass INT32_MAX stops there. addPolygon keeps the
    // first point of each pair, so five points give (1, 1) and (3, 3), and it refuses a single
    // pair; addPolygonAt keeps every point, shifted by the origin, and refuses two.
    Case const cases[] = {
        {"line", [](Rep& r) { r.addLine(FGPoint(1, 2), FGPoint(3, 4), 50, 3); },
         {header(1, 3, 2, 50), {1, 2, 3}, {4, 0, 0}}},
        {"rectangle from points", [](Rep& r) { r.addRectFromPoints(FGPoint(10, 5), FGPoint(0, 20), 1); },
         {header(2, 1, 2, 0), {0, 5, 10}, {20, 0, 0}}},
        {"rectangle from a negative size", [](Rep& r) { r.addRectFromSize(FGPoint(10, 10), -20, 5, 3); },
         {header(2, 3, 2, 0), {-10, 10, 10}, {15, 0, 0}}},
        {"rectangle from a size past the range",
         [](Rep& r) { r.addRectFromSize(FGPoint(INT32_MAX - 1, 0), 10, 1, 3); },
         {header(2, 3, 2, 0), {INT32_MAX - 1, 0, INT32_MAX}, {1, 0, 0}}},
        {"rectangle", [](Rep& r) { r.addRect(FGRect(30, 10, 5, 1), 7); },
         {header(2, 7, 2, 0), {10, 1, 30}, {5, 0, 0}}},
        {"rectangle outline", [](Rep& r) { r.addRectOutline(FGRect(10, 0, 20, 0), 7, 3); },
         {header(4, 3, 5, 7), {0, 0, 0}, {0, 20, 0}, {10, 20, 0}, {10, 0, 0}, {0, 0, 0}}},
        {"circle", [](Rep& r) { r.addCircle(FGPoint(5, 6), 7, 1); }, {header(3, 1, 2, 0), {5, 6, 7}, {0, 0, 0}}},
        {"circle of radius 0", [](Rep& r) { r.addCircle(FGPoint(5, 6), 0, 1); }, {}},
        {"circle of negative radius", [](Rep& r) { r.addCircle(FGPoint(5, 6), -3, 1); }, {}},
        {"no segments", [&](Rep& r) { r.addPolylineFromSegments(segments, 0, 9, 3); }, {}},
        {"one segment", [&](Rep& r) { r.addPolylineFromSegments(segments, 1, 9, 3); },
         {header(1, 3, 2, 9), {0, 0, 5}, {5, 0, 0}}},
        {"three segments", [&](Rep& r) { r.addPolylineFromSegments(segments, 3, 9, 3); },
         {header(4, 3, 4, 9), {0, 0, 0}, {9, 9, 0}, {3, 3, 0}, {4, 4, 0}}},
        {"polygon of two pairs",
         [&](Rep& r) { r.addPolygon(*pointList({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, list), 3); },
         {header(5, 3, 2, 0), {1, 1, 0}, {3, 3, 0}}},
        {"polygon of one pair", [&](Rep& r) { r.addPolygon(*pointList({{1, 1}, {2, 2}, {3, 3}}, list), 3); }, {}},
        {"polygon at an origin",
         [&](Rep& r) { r.addPolygonAt(FGPoint(100, -5), *pointList({{0, 0}, {10, 0}, {0, 10}}, list), 3); },
         {header(5, 3, 3, 0), {100, -5, 0}, {110, -5, 0}, {100, 5, 0}}},
        {"polygon at an origin with two points",
         [&](Rep& r) { r.addPolygonAt(FGPoint(100, -5), *pointList({{0, 0}, {10, 0}}, list), 3); }, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Rep rep;
        c.add(rep);
        EXPECT_EQ(cellsOf(rep), c.cells);
    }
}

TEST(ElementSelRep, JoinedSegmentsBecomePolylinesAndLoneOnesLines)
{
    ZBTArray<FGPoint> list;
    Rep rep;
    // The odd last point is ignored.
    rep.addSegments(*pointList({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {20, 20}, {30, 30}, {99, 99}}, list), 4, 3);
    // The first two segments share (10, 0), which is stored once in a polyline of three points.
    // (20, 20) differs from (10, 10), so a new run starts there, and as a run of one segment it
    // takes the packed form of a line.
    Cells expected = {header(4, 3, 3, 4), {0, 0, 0}, {10, 0, 0}, {10, 10, 0},
                      header(1, 3, 2, 4), {20, 20, 30}, {30, 0, 0}};
    EXPECT_EQ(cellsOf(rep), expected);
}

TEST(ElementSelRep, SimplifiedSegments)
{
    // Bounds 0..1499 x 0..599: S = 1500, joints kept beyond 100, the last
    // kept joint dropped within 50 of the end.
    FGRect bounds(0, 1499, 0, 599);
    struct Case {
        char const* name;
        std::vector<FGPoint> points;
        Cells cells;
    };
    // In the first case (60, 0) is only 60 from the start and goes; (150, 0) is kept at first, but
    // lies 10 from the end (160, 0) and goes too, which leaves a plain line. In the last case (10,
    // 10) and (500, 500) do not join, so each run is simplified on its own, and the short first
    // run survives because its ends are not joints.
    Case const cases[] = {
        {"a near joint dropped, a kept one dropped again at the end",
         {{0, 0}, {60, 0}, {60, 0}, {150, 0}, {150, 0}, {160, 0}},
         {header(1, 3, 2, 6), {0, 0, 160}, {0, 0, 0}}},
        {"a far joint kept",
         {{0, 0}, {150, 0}, {150, 0}, {150, 200}},
         {header(4, 3, 3, 6), {0, 0, 0}, {150, 0, 0}, {150, 200, 0}}},
        {"a joint exactly 100 away is dropped",
         {{0, 0}, {100, 0}, {100, 0}, {300, 0}},
         {header(1, 3, 2, 6), {0, 0, 300}, {0, 0, 0}}},
        {"two runs",
         {{0, 0}, {10, 10}, {500, 500}, {700, 500}, {700, 500}, {700, 700}},
         {header(1, 3, 2, 6), {0, 0, 10}, {10, 0, 0}, header(4, 3, 3, 6), {500, 500, 0}, {700, 500, 0},
          {700, 700, 0}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ZBTArray<FGPoint> list;
        Rep rep;
        rep.addSimplifiedSegments(*pointList(c.points, list), 6, 3, bounds);
        EXPECT_EQ(cellsOf(rep), c.cells);
    }
}

TEST(ElementSelRep, ARecordIsAddedWholeOrNotAtAll)
{
    Rep rep;
    rep.addLine(FGPoint(0, 0), FGPoint(1, 1), 0, 3);
    rep.addLine(FGPoint(0, 0), FGPoint(1, 1), 0, 3);
    // Two lines use six cells, so two are free. The test depends on this: a line added cell by
    // cell would place its first two cells before it needed to grow, and would leave half a
    // record.
    ASSERT_EQ(rep.records.capacity, 8);
    Cells before = cellsOf(rep);

    ZBTArray<FGPoint> list;
    // The list is filled before the allocation failure starts, because filling it needs memory
    // too.
    pointList({{0, 0}, {5, 0}, {5, 0}, {5, 500}, {5, 500}, {900, 900}}, list);
    // Even the smallest record tried below needs three cells, one more than are free, so each
    // operation has to see that it cannot fit before it writes its header.
    ZBAllocFailure noMemory(0);
    rep.addLine(FGPoint(2, 2), FGPoint(3, 3), 0, 3);
    rep.addRectOutline(FGRect(0, 10, 0, 10), 0, 3);
    rep.addSegments(list, 0, 3);
    rep.addSimplifiedSegments(list, 0, 3, FGRect(0, 15, 0, 15));
    EXPECT_EQ(cellsOf(rep), before);
}

TEST(ElementSelRep, LineHitsWithinHalfTheWidthAndAtLeastForty)
{
    struct Case {
        FGPoint a, b;
        int32_t width;
        FGPoint p;
        bool hit;
    };
    // Axis-parallel lines and points are hit within a box, corners included: (40, -340) is 40 off
    // in both directions from the end (0, -300) and still hits. For the sloped line, (118, 224) is
    // offset by (-32, 24) from the midpoint, which is square to the line and 40 long, while (324,
    // 432) lies 540 along a line of length 500.
    Case const cases[] = {
        // Horizontal, width 0: 40 on every side, also beyond the ends.
        {{0, 0}, {200, 0}, 0, {230, 0}, true},
        {{0, 0}, {200, 0}, 0, {-30, 0}, true},
        {{0, 0}, {200, 0}, 0, {250, 0}, false},
        {{0, 0}, {200, 0}, 0, {100, 40}, true},
        {{0, 0}, {200, 0}, 0, {100, -41}, false},
        {{200, 0}, {0, 0}, 0, {240, 0}, true},
        {{200, 0}, {0, 0}, 0, {-41, 0}, false},
        // Width 200: 100 on every side.
        {{0, 0}, {200, 0}, 200, {100, 100}, true},
        {{0, 0}, {200, 0}, 200, {100, 101}, false},
        {{0, 0}, {200, 0}, 200, {300, 0}, true},
        // Vertical.
        {{0, 0}, {0, -300}, 0, {40, -340}, true},
        {{0, 0}, {0, -300}, 0, {0, -341}, false},
        {{0, 0}, {0, -300}, 0, {41, -100}, false},
        // A point.
        {{5, 5}, {5, 5}, 0, {45, -35}, true},
        {{5, 5}, {5, 5}, 0, {46, 5}, false},
        // Sloped, length 500.
        {{0, 0}, {300, 400}, 0, {150, 200}, true},
        {{0, 0}, {300, 400}, 0, {118, 224}, true},  // 40 across
        {{0, 0}, {300, 400}, 0, {117, 225}, false}, // 41.4 across
        {{0, 0}, {300, 400}, 0, {324, 432}, true},  // 40 beyond the end
        {{0, 0}, {300, 400}, 0, {325, 433}, false},
        {{0, 0}, {300, 400}, 0, {-24, -32}, true},  // 40 before the start
        // Ends far apart: the differences do not overflow.
        {{INT32_MIN, 0}, {INT32_MAX, 0}, 0, {0, 40}, true},
        {{0, INT32_MIN}, {0, INT32_MAX}, 0, {INT32_MAX, 0}, false},
        {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, 0, {0, 0}, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << ", " << c.p.y);
        Rep rep;
        rep.addLine(c.a, c.b, c.width, 3);
        EXPECT_EQ(rep.hitTest(c.p.x, c.p.y), c.hit);
        // A polyline of the same two points tests its segment the same way.
        Rep poly;
        // addPolylineFromSegments turns a single segment into a line record, so a polyline of two
        // points has to be laid down by hand. It stores one point per cell and leaves z at 0.
        rawCell(poly, Rep::headerWord(Rep::kPolyline, 1), 2, c.width);
        rawCell(poly, c.a.x, c.a.y, 0);
        rawCell(poly, c.b.x, c.b.y, 0);
        EXPECT_EQ(poly.hitTest(c.p.x, c.p.y), c.hit);
    }
}

TEST(ElementSelRep, RectanglesCirclesAndPolygons)
{
    struct Case {
        char const* name;
        std::function<void(Rep&)> add;
        FGPoint p;
        bool hit;
    };
    ZBTArray<FGPoint> square;
    pointList({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, square);
    // A U: the gap between its arms is outside.
    ZBTArray<FGPoint> u;
    // The base covers y 0 to 100 and the arms rise to 300 at x 0 to 100 and 200 to 300. So (150,
    // 200) is in the gap although it lies within the shape's bounding box.
    pointList({{0, 0}, {300, 0}, {300, 300}, {200, 300}, {200, 100}, {100, 100}, {100, 300}, {0, 300}}, u);
    // Covers x 10 to 20 and y 30 to 40 with both edges included and without the margin that lines
    // have: x = 21 already misses.
    auto rect = [](Rep& r) { r.addRect(FGRect(10, 20, 30, 40), 1); };
    // (70, 70) gives 9800 against the squared radius 10000 and is inside; (71, 71) gives 10082 and
    // is outside, though a test of the enclosing square would accept it.
    auto circle = [](Rep& r) { r.addCircle(FGPoint(0, 0), 100, 1); };
    // The squared radius is 2500000000, above INT32_MAX, and the far point at x = -2000000000 is
    // 4000000000 away, so both the difference and its square need more than 32 bits.
    auto farCircle = [](Rep& r) { r.addCircle(FGPoint(2000000000, 0), 50000, 1); };
    auto squareAt = [&](Rep& r) { r.addPolygonAt(FGPoint(0, 0), square, 1); };
    auto uAt = [&](Rep& r) { r.addPolygonAt(FGPoint(0, 0), u, 1); };
    // A polygon owns its right edge and its edge at the smaller y, but not the opposite two.
    // Squares set side by side therefore never both claim a point on their common edge.
    Case const cases[] = {
        {"rectangle corner", rect, {10, 30}, true},
        {"rectangle far corner", rect, {20, 40}, true},
        {"beside the rectangle", rect, {21, 35}, false},
        {"on the circle", circle, {100, 0}, true},
        {"inside the circle's square", circle, {70, 70}, true},
        {"outside the circle", circle, {71, 71}, false},
        {"on a circle whose squared radius passes 32 bits", farCircle, {2000050000, 0}, true},
        {"far from it", farCircle, {-2000000000, 0}, false},
        {"in the square", squareAt, {50, 50}, true},
        {"on its right edge", squareAt, {100, 50}, true},
        {"on its left edge", squareAt, {0, 50}, false},
        {"on its bottom edge", squareAt, {50, 0}, true},
        {"on its top edge", squareAt, {50, 100}, false},
        {"right of the square", squareAt, {150, 50}, false},
        {"in an arm of the U", uAt, {50, 200}, true},
        {"between the arms", uAt, {150, 200}, false},
        {"in the base of the U", uAt, {150, 50}, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Rep rep;
        c.add(rep);
        EXPECT_EQ(rep.hitTest(c.p.x, c.p.y), c.hit);
    }
}

TEST(ElementSelRep, OnlyRecordsWithFlagBitZeroAreTested)
{
    // The odd values hit and the even ones do not, whatever their other bits are.
    for (int flags : {1, 3, 7, 2, 4, 0}) {
        SCOPED_TRACE(flags);
        Rep rep;
        rep.addRect(FGRect(0, 10, 0, 10), flags);
        EXPECT_EQ(rep.hitTest(5, 5), (flags & 1) != 0);
    }
}

TEST(ElementSelRep, TheFirstContainingRecordDecides)
{
    Rep rep;
    rep.addRect(FGRect(0, 10, 0, 10), 2);
    rep.addCircle(FGPoint(500, 500), 20, 1);
    rep.addRect(FGRect(100, 200, 100, 200), 3);
    // The records do not overlap. (5, 5) lies only in the first, whose flags 2 have bit 0 clear,
    // so there is no hit; the later records must still be reached, as (510, 510) shows at a
    // squared distance of 200 against 400.
    EXPECT_FALSE(rep.hitTest(5, 5));
    EXPECT_TRUE(rep.hitTest(510, 510));
    EXPECT_TRUE(rep.hitTest(150, 150));
    EXPECT_FALSE(rep.hitTest(300, 300));
}

TEST(ElementSelRep, AHeaderClaimingMoreCellsIsTestedWithThoseLeft)
{
    // A polygon header claiming ten cells over a triangle's three.
    Rep polygon;
    // The reader has to limit the count to the cells left in the array, or it would run past the
    // end. With the three that exist, (20, 20) is inside the slanted edge x + y = 100 and (80, 80)
    // is beyond it.
    rawCell(polygon, Rep::headerWord(Rep::kPolygon, 1), 10, 0);
    rawCell(polygon, 0, 0, 0);
    rawCell(polygon, 100, 0, 0);
    rawCell(polygon, 0, 100, 0);
    EXPECT_TRUE(polygon.hitTest(20, 20));
    EXPECT_FALSE(polygon.hitTest(80, 80));

    // A line needs both of its cells; with one left it contains nothing.
    Rep line;
    rawCell(line, Rep::headerWord(Rep::kLine, 1), 2, 0);
    rawCell(line, 0, 0, 0);
    EXPECT_FALSE(line.hitTest(0, 0));

    // Unknown kinds are passed over, and the next record is still found.
    Rep unknown;
    // The count of an unknown kind still tells how far to skip: one cell, after which the
    // rectangle's header follows. Stepping by anything else would read a coordinate cell as a
    // header.
    rawCell(unknown, Rep::headerWord(9, 1), 1, 0);
    rawCell(unknown, 0, 0, 0);
    unknown.addRect(FGRect(0, 5, 0, 5), 1);
    EXPECT_TRUE(unknown.hitTest(1, 1));
}

TEST(ElementSelRep, TheMatrixMapsThePointFirst)
{
    Rep rep;
    rep.addRect(FGRect(0, 100, 0, 50), 3);
    EXPECT_FALSE(rep.hitTest(1050, 20));
    // Chart to local: x' = -y, y' = x - 1000 (a quarter turn about
    // (1000, 0)); the point (1010, -40) lands at (40, 10).
    FGMatrix toWorld(0.0f, 0.0f, -1.0f, 1.0f, 1000.0f, 0.0f);
    // The third argument carries x into y' and the fourth carries y into x'; the last two are the
    // offsets. The two matrices undo each other, and setMatrix takes local to chart first.
    FGMatrix toLocal(0.0f, 0.0f, 1.0f, -1.0f, 0.0f, -1000.0f);
    rep.setMatrix(toWorld, toLocal);
    EXPECT_TRUE(rep.hasMatrix);
    float lx, ly;
    toLocal.map(1010.0f, -40.0f, &lx, &ly);
    EXPECT_EQ(lx, 40.0f);
    EXPECT_EQ(ly, 10.0f);
    // Unmapped, (1010, -40) is outside the rectangle, so this hit proves that the point was
    // mapped. (1010, 40) lands at (-40, 10), left of the rectangle.
    EXPECT_TRUE(rep.hitTest(1010, -40));
    EXPECT_FALSE(rep.hitTest(1010, 40));
}

TEST(ElementSelRep, BoundsAreNormalisedAndClearRestoresTheNewState)
{
    Rep rep;
    rep.setBounds(FGRect(50, 10, 30, -30), true, false);
    EXPECT_TRUE(rep.hasBounds);
    // The reversed x pair 50, 10 and y pair 30, -30 are each put in ascending order. The two
    // booleans go to the first two flags.
    EXPECT_EQ(rep.bounds, FGRect(10, 50, -30, 30));
    EXPECT_TRUE(rep.flags[0]);
    EXPECT_FALSE(rep.flags[1]);

    // These members are not touched by setBounds, so they are given values directly; otherwise
    // clear could miss them unnoticed.
    rep.flags[4] = true;
    rep.ends[1] = FGPoint(3, 3);
    rep.ownerId = 8;
    rep.addRect(FGRect(0, 1, 0, 1), 3);
    rep.setMatrix(FGMatrix(2, 2, 0, 0, 0, 0), FGMatrix(0.5f, 0.5f, 0, 0, 0, 0));
    rep.clear();
    EXPECT_EQ(rep.records.count, 0);
    // clear gives the array up instead of only setting its count to 0.
    EXPECT_EQ(rep.records.data, nullptr);
    EXPECT_FALSE(rep.hasBounds);
    EXPECT_EQ(rep.bounds, FGRect());
    for (bool f : rep.flags)
        EXPECT_FALSE(f);
    EXPECT_EQ(rep.ends[1], FGPoint());
    EXPECT_EQ(rep.ownerId, 0);
    EXPECT_FALSE(rep.hasMatrix);
    EXPECT_EQ(rep.worldToLocal, FGMatrix());
    EXPECT_EQ(rep.localToWorld, FGMatrix());
}
