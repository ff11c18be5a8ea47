#include "chart/annotations/polygon_clipper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <random>
#include <utility>
#include <vector>

#include "support/alloc_failure.h"

namespace {

typedef std::pair<double, double> Pt;
typedef std::vector<Pt> Ring;

// The result polygons as coordinate lists.
std::vector<Ring> resultsOf(FCIPClipper const& clipper)
{
    std::vector<Ring> rings;
    for (int r = 0; r < clipper.results.count; ++r) {
        Ring ring;
        ZBTArray<int> const& points = clipper.results.data[r]->points;
        for (int i = 0; i < points.count; ++i) {
            FCIPPoint const* p = clipper.getPoint(points.data[i]);
            ring.push_back(p ? Pt(p->x, p->y) : Pt(NAN, NAN));
        }
        rings.push_back(ring);
    }
    return rings;
}

std::vector<double> flat(Ring const& ring)
{
    std::vector<double> xy;
    for (Pt const& p : ring) {
        xy.push_back(p.first);
        xy.push_back(p.second);
    }
    return xy;
}

std::vector<Ring> shifted(Ring const& outline, double dx, double dy, int mode)
{
    FCIPClipper clipper;
    std::vector<double> xy = flat(outline);
    clipper.shiftDifference(xy.data(), int(outline.size()), dx, dy, mode);
    return resultsOf(clipper);
}

std::vector<Ring> operation(Ring const& a, Ring const& b, int op)
{
    FCIPClipper clipper;
    for (Pt const& p : a)
        clipper.addPoint(p.first, p.second, 0);
    for (Pt const& p : b)
        clipper.addPoint(p.first, p.second, 1);
    clipper.computeOperation(op);
    return resultsOf(clipper);
}

// The polygons as text for failure messages.
std::string text(std::vector<Ring> const& rings)
{
    std::ostringstream os;
    os.precision(17);
    for (Ring const& ring : rings) {
        os << "[";
        for (Pt const& p : ring)
            os << " (" << p.first << ", " << p.second << ")";
        os << " ]";
    }
    return os.str();
}

// Equal polygons, point for point, to within 1e-9 twip.
bool sameRings(std::vector<Ring> const& got, std::vector<Ring> const& want)
{
    if (got.size() != want.size())
        return false;
    for (size_t r = 0; r < got.size(); ++r) {
        if (got[r].size() != want[r].size())
            return false;
        for (size_t i = 0; i < got[r].size(); ++i) {
            if (!(std::fabs(got[r][i].first - want[r][i].first) <= 1e-9)
                || !(std::fabs(got[r][i].second - want[r][i].second) <= 1e-9))
                return false;
        }
    }
    return true;
}

#define EXPECT_RINGS(got, ...)                                                                                 \
    do {                                                                                                       \
        std::vector<Ring> got_ = (got);                                                                        \
        std::vector<Ring> want_ = __VA_ARGS__;                                                                 \
        EXPECT_TRUE(sameRings(got_, want_)) << "got " << text(got_) << "\nwant " << text(want_);                            \
    } while (0)

Ring const kSquare = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};

// --- The reference used by the property test: even-odd insideness and the
// distance from a point to an outline's edges.

bool evenOdd(Ring const& ring, double x, double y)
{
    bool inside = false;
    for (size_t i = 0; i < ring.size(); ++i) {
        Pt a = ring[i], b = ring[(i + 1) % ring.size()];
        if ((a.second > y) != (b.second > y)) {
            double cx = a.first + (y - a.second) * (b.first - a.first) / (b.second - a.second);
            if (cx > x)
                inside = !inside;
        }
    }
    return inside;
}

double distanceToEdges(Ring const& ring, double x, double y)
{
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < ring.size(); ++i) {
        Pt a = ring[i], b = ring[(i + 1) % ring.size()];
        double dx = b.first - a.first, dy = b.second - a.second;
        double len = dx * dx + dy * dy;
        double t = len > 0 ? ((x - a.first) * dx + (y - a.second) * dy) / len : 0.0;
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        double ex = a.first + t * dx - x, ey = a.second + t * dy - y;
        best = std::min(best, std::sqrt(ex * ex + ey * ey));
    }
    return best;
}

// Whether segment cd runs along segment ab over more than a point.
bool runsAlong(Pt a, Pt b, Pt c, Pt d)
{
    double ux = b.first - a.first, uy = b.second - a.second;
    auto side = [&](Pt p) { return ux * (p.second - a.second) - uy * (p.first - a.first); };
    if (side(c) != 0 || side(d) != 0)
        return false;
    double len = ux * ux + uy * uy;
    double t1 = ((c.first - a.first) * ux + (c.second - a.second) * uy) / len;
    double t2 = ((d.first - a.first) * ux + (d.second - a.second) * uy) / len;
    return std::max(t1, t2) > 0 && std::min(t1, t2) < 1;
}

} // namespace

TEST(PolygonClipper, SegmentIntersection)
{
    struct Case {
        double s[4];
        double t[4];
        int result;
        double x, y;
    } const cases[] = {
        {{0, 0, 10, 10}, {0, 10, 10, 0}, 1, 5, 5},
        // One vertical, either way round.
        {{0, 0, 10, 10}, {5, -5, 5, 5}, 1, 5, 5},
        {{5, -5, 5, 5}, {0, 0, 10, 10}, 1, 5, 5},
        {{5, 6, 5, 9}, {0, 0, 10, 10}, 0, 0, 0},
        // Boxes apart; lines crossing beyond the segments.
        {{0, 0, 10, 10}, {20, 0, 30, 5}, 0, 0, 0},
        {{0, 0, 10, 10}, {6, 0, 10, 2}, 0, 0, 0},
        // Both vertical on one x; parallel lines starting at one x.
        {{5, 0, 5, 10}, {5, 5, 5, 20}, 2, 0, 0},
        {{0, 0, 10, 10}, {0, 1, 10, 11}, 2, 0, 0},
        {{0, 0, 10, 10}, {1, 2, 11, 12}, 0, 0, 0},
        // The crossing lies on T's end, (983, 231); computed, its x comes out
        // at 982.99999999999989, outside T's range taken exactly.
        {{973, 311, 993, 151}, {1112, 364, 983, 231}, 1, 983, 231},
        {{176, 727, 148, 735}, {109, 586, 162, 731}, 1, 162, 731},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.s[0] << " " << c.s[1] << " " << c.t[0] << " " << c.t[1]);
        FCIPSegment s(c.s[0], c.s[1], c.s[2], c.s[3]);
        FCIPSegment t(c.t[0], c.t[1], c.t[2], c.t[3]);
        double out[2] = {-1, -1};
        EXPECT_EQ(s.intersect(t, out), c.result);
        if (c.result == 1) {
            EXPECT_NEAR(out[0], c.x, 1e-9);
            EXPECT_NEAR(out[1], c.y, 1e-9);
        }
    }

    FCIPSegment vertical(7, 9, 7, 1);
    EXPECT_TRUE(vertical.vertical);
    EXPECT_EQ(vertical.slope, 0.0);
    EXPECT_EQ(vertical.intercept, 7.0);
    EXPECT_EQ(vertical.minY, 1.0);
    EXPECT_EQ(vertical.maxY, 9.0);
    FCIPSegment line(2, 1, 4, 5);
    EXPECT_FALSE(line.vertical);
    EXPECT_EQ(line.slope, 2.0);
    EXPECT_EQ(line.intercept, -3.0);
}

TEST(PolygonClipper, ShiftedSquare)
{
    // The square's corners (100, 0) and (100, 100) fall on the moved
    // square's sides; the sides running along each other are dropped.
    EXPECT_RINGS(shifted(kSquare, 50, 0, 1), {{{100, 0}, {150, 0}, {150, 100}, {100, 100}}});
    EXPECT_RINGS(shifted(kSquare, 60, 40, 1), {{{100, 40}, {160, 40}, {160, 140}, {60, 140}, {60, 100}, {100, 100}}});
    EXPECT_RINGS(shifted(kSquare, 60, 40, 0), {{{0, 0}, {100, 0}, {100, 40}, {60, 40}, {60, 100}, {0, 100}}});
    // Apart: the outline itself (mode 0) or its moved copy (mode 1), from
    // its first point in input order.
    EXPECT_RINGS(shifted(kSquare, 1000, 0, 0), {kSquare});
    EXPECT_RINGS(shifted(kSquare, 0, -500, 1), {{{0, -500}, {100, -500}, {100, -400}, {0, -400}}});

    // No points: no result, and the previous results are gone.
    FCIPClipper clipper;
    std::vector<double> xy = flat(kSquare);
    clipper.shiftDifference(xy.data(), 4, 50, 0, 1);
    EXPECT_EQ(clipper.results.count, 1);
    for (int count : {0, -1}) {
        clipper.shiftDifference(xy.data(), count, 50, 0, 1);
        EXPECT_EQ(clipper.results.count, 0);
        EXPECT_EQ(clipper.points.count, 0);
    }
    clipper.shiftDifference(nullptr, 4, 50, 0, 1);
    EXPECT_EQ(clipper.results.count, 0);
}

TEST(PolygonClipper, Operations)
{
    Ring const other = {{50, 50}, {150, 50}, {150, 150}, {50, 150}};
    EXPECT_RINGS(operation(kSquare, other, kFCIPDifference),
                 {{{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}}});
    EXPECT_RINGS(operation(kSquare, other, kFCIPIntersection), {{{100, 50}, {100, 100}, {50, 100}, {50, 50}}});
    EXPECT_RINGS(operation(kSquare, other, kFCIPUnion),
                 {{{0, 0}, {100, 0}, {100, 50}, {150, 50}, {150, 150}, {50, 150}, {50, 100}, {0, 100}}});

    Ring const around = {{-50, -50}, {200, -50}, {200, 200}, {-50, 200}};
    EXPECT_RINGS(operation(kSquare, around, kFCIPDifference), {});
    EXPECT_RINGS(operation(around, kSquare, kFCIPDifference), {around, kSquare});

    // A band across the square: the band's sides meet each side of the
    // square twice, and each of the band's sides is crossed first at its
    // far end, so the crossings must be kept in order of distance.
    Ring const band = {{40, -50}, {40, 150}, {20, 150}, {20, -50}};
    EXPECT_RINGS(operation(kSquare, band, kFCIPIntersection), {{{20, 0}, {40, 0}, {40, 100}, {20, 100}}});
    EXPECT_RINGS(operation(kSquare, band, kFCIPDifference),
                 {{{0, 0}, {20, 0}, {20, 100}, {0, 100}}, {{40, 0}, {100, 0}, {100, 100}, {40, 100}}});
    EXPECT_RINGS(operation(kSquare, band, kFCIPUnion),
                 {{{0, 0}, {20, 0}, {20, -50}, {40, -50}, {40, 0}, {100, 0}, {100, 100}, {40, 100}, {40, 150},
                   {20, 150}, {20, 100}, {0, 100}}});

    // Other ops select nothing; an outline index other than 0 or 1 adds
    // nothing.
    EXPECT_RINGS(operation(kSquare, other, 6), {});
    FCIPClipper clipper;
    clipper.addPoint(1, 2, 2);
    clipper.addPoint(1, 2, -1);
    EXPECT_EQ(clipper.points.count, 0);
}

TEST(PolygonClipper, CrossingsOnVerticesReuseThem)
{
    // The moved top side passes 0.00005 below the corner (100, 0): the
    // crossing takes the corner instead of a new point, and the second
    // side through that corner adds it to the moved outline only once.
    // With mode 1 the given square is outline 1 (source 0), with mode 0
    // outline 0 (source 1).
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        FCIPClipper clipper;
        std::vector<double> xy = flat(kSquare);
        clipper.shiftDifference(xy.data(), 4, 50, 0.00005, mode);
        EXPECT_EQ(clipper.points.count, 8);
        EXPECT_EQ(clipper.getPoint(2)->kind, kFCIPCrossing);
        EXPECT_EQ(clipper.getPoint(2)->source, mode == 1 ? 0 : 1);
        if (mode == 1)
            EXPECT_RINGS(resultsOf(clipper),
                         {{{100, 0}, {150, 0.00005}, {150, 100.00005}, {50, 100.00005}, {100, 100}}});
        else
            EXPECT_RINGS(resultsOf(clipper), {{{0, 0}, {100, 0}, {50, 0.00005}, {50, 100.00005}, {0, 100}}});
        EXPECT_EQ(clipper.getPoint(-1), nullptr);
        EXPECT_EQ(clipper.getPoint(8), nullptr);

        // The input points come in pairs: the given point, then the moved
        // one, each in its outline's order.
        FCIPPoint const* moved = clipper.getPoint(3);
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(moved->index, 3);
        EXPECT_EQ(moved->x, 150.0);
        EXPECT_EQ(moved->y, 0.00005);
        ASSERT_EQ(clipper.outlines[0].points.count, 4);
        ASSERT_EQ(clipper.outlines[1].points.count, 4);
        EXPECT_EQ(clipper.outlines[mode == 1 ? 1 : 0].points.data[1], 2);
        EXPECT_EQ(clipper.outlines[mode == 1 ? 0 : 1].points.data[1], 3);
    }
}

TEST(PolygonClipper, PointInOutline)
{
    // A U-shaped outline: its notch is outside.
    FCIPClipper clipper;
    Ring const u = {{0, 0}, {30, 0}, {30, 70}, {70, 70}, {70, 0}, {100, 0}, {100, 100}, {0, 100}};
    for (Pt const& p : u)
        clipper.addPoint(p.first, p.second, 0);
    struct Case {
        double x, y;
        int result;
    } const cases[] = {
        {10, 50, 1},          {50, 50, 0},       {50, 85, 1},      {150, 50, 0},  {-5, 50, 0},
        // The ray to the right passes through vertices and along the
        // notch's bottom side.
        {10, 70, 1},          {-10, 70, 0},      {-10, 0, 0},      {50, 0, 0},    {-10, 100, 0},
        // On the boundary, to within 0.0001 on each coordinate.
        {30, 40, 2},          {50, 70, 2},       {0, 0, 2},        {100, 100, 2}, {30.0001, 40, 2},
        {50, 70.00009, 2},    {29.9998, 40, 1},  {50, 70.0002, 1},
    };
    for (Case const& c : cases)
        EXPECT_EQ(clipper.classifyPoint(c.x, c.y, 0), c.result) << c.x << ", " << c.y;
    // Against an outline without points, or one that does not exist.
    EXPECT_EQ(clipper.classifyPoint(10, 50, 1), 0);
    EXPECT_EQ(clipper.classifyPoint(10, 50, 2), 0);
}

TEST(PolygonClipper, CrossingsAtEdgeEndsSurviveRounding)
{
    // The given corner (1, 24) lies on the moved side from (-4, 28) to
    // (21, 8); the crossings there come out a rounding step beyond the
    // sides' ends. Taken exactly, they are lost and the result falls apart
    // into three polygons.
    EXPECT_RINGS(shifted({{4, 28}, {29, 8}, {16, 11}, {1, 24}}, -8, 0, 0),
                 {{{4, 28}, {29, 8}, {17.756756756756761, 10.594594594594597}, {1, 24}}});
}

TEST(PolygonClipper, PointsTestedWithoutATurnedRay)
{
    // A 600 x 1000 right triangle and its copy moved by (42, -42): only
    // the strip beside the hypotenuse remains. A turned ray through
    // (999999, -999999) runs along the moved copy's points and miscounts;
    // the figure itself then comes back as a second polygon.
    EXPECT_RINGS(shifted({{0, 0}, {600, 1000}, {0, 1000}}, 42, -42, 1),
                 {{{42, -42}, {642, 958}, {574.8, 958}, {42, 70}}});

    // A 1000 x 600 diamond moved by (42, 42). The crossing on the far side
    // lies at x = 55.99999999999999, which truncates to 55.
    std::vector<Ring> diamond = shifted({{500, 0}, {1000, 300}, {500, 600}, {0, 300}}, 42, 42, 1);
    EXPECT_RINGS(diamond, {{{986, 308.4}, {1042, 342}, {542, 642}, {42, 342}, {56, 333.6}, {500, 600}}});
    ASSERT_EQ(diamond.size(), 1u);
    EXPECT_LT(diamond[0][4].first, 56.0);
    EXPECT_GT(diamond[0][0].first, 986.0);
}

TEST(PolygonClipper, SharedEndMovesAlongItsEdge)
{
    // The second outline's edge from v ends on the square's corner (100,
    // 100) or (100, 0): its end moves half a twip further from v along the
    // edge, also when the edge is vertical.
    struct Case {
        Ring second;
        double x, y;
    } const cases[] = {
        {{{100, 200}, {100, 100}, {200, 150}}, 100, 99.5},
        {{{100, -100}, {100, 0}, {200, -50}}, 100, 0.5},
        {{{50, -100}, {100, 0}, {200, -50}}, 100.5, 1},
        {{{150, -100}, {100, 0}, {200, -50}}, 99.5, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.second[0].first << ", " << c.second[0].second);
        FCIPClipper clipper;
        for (Pt const& p : kSquare)
            clipper.addPoint(p.first, p.second, 0);
        for (Pt const& p : c.second)
            clipper.addPoint(p.first, p.second, 1);
        clipper.computeDifference();
        FCIPPoint const* end = clipper.getPoint(5);
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->x, c.x);
        EXPECT_EQ(end->y, c.y);
    }
}

TEST(PolygonClipper, WalkStartsFromAPointOffTheOtherOutline)
{
    // The triangle's first corner (6, 4) lies on the other outline's side
    // from (10, 4), whose end was moved off that corner: the point test
    // says "on the boundary", so the walk starts from (1, 0), which is
    // outside. Starting from (6, 4) as inside or as outside loses the part
    // between (1, 4) and (3, 3).
    EXPECT_RINGS(operation({{6, 4}, {1, 0}, {1, 4}}, {{7, 10}, {10, 4}, {6, 4}, {3, 3}}, kFCIPDifference),
                 {{{6, 4}, {1, 0}, {1, 4}, {3.5714285714285716, 4}, {3, 3}}});
}

TEST(PolygonClipper, ChainGoesOnWhereTheOtherOutlineTouches)
{
    // A lightning bolt of 733 x 517 twips moved by (-173, 100), the shadow
    // of distance 200 at 150 degrees: the corner (338, 355) lies on the
    // moved side from (200, 263) to (386, 387), which touches the figure
    // there without entering it. The chain passes the corner along the
    // figure's own sides; ending there would leave the tip (733, 517) out
    // and the rest of the boundary as a second polygon.
    Ring const bolt = {{287, 0},   {434, 145}, {373, 163}, {559, 287}, {498, 308}, {733, 517},
                       {338, 355}, {412, 331}, {171, 231}, {257, 200}, {0, 94}};
    EXPECT_RINGS(shifted(bolt, -173, 100, 0),
                 {{{287, 0},
                   {434, 145},
                   {373, 163},
                   {559, 287},
                   {498, 308},
                   {733, 517},
                   {338, 355},
                   {412, 331},
                   {228.12147921057669, 254.70185859360032},
                   {261, 245},
                   {226.51841193398724, 210.98754918658602},
                   {257, 200},
                   {185.46953834801457, 170.49716367661301},
                   {114, 100},
                   {58.566617808721134, 118.15588127519239},
                   {0, 94}}});
    EXPECT_RINGS(shifted(bolt, -173, 100, 1),
                 {{{185.46953834801457, 170.49716367661301},
                   {226.51841193398724, 210.98754918658602},
                   {171, 231},
                   {228.12147921057669, 254.70185859360032},
                   {200, 263},
                   {338, 355},
                   {386, 387},
                   {325, 408},
                   {560, 617},
                   {165, 455},
                   {239, 431},
                   {-2, 331},
                   {84, 300},
                   {-173, 194},
                   {58.566617808721134, 118.15588127519239}}});
}

TEST(PolygonClipper, ShadowsOfHandMadeOutlines)
{
    // Random points more than 2 twips from every edge lie inside the
    // result (even-odd over all its polygons) exactly when they lie inside
    // the moved outline and outside the outline (mode 1), or the reverse
    // (mode 0). Offsets that lay an edge along another or a vertex on a
    // vertex are left out.
    std::vector<Ring> const outlines = {
        {{500, 0}, {1000, 300}, {500, 600}, {0, 300}},
        {{0, 0}, {600, 1000}, {0, 1000}},
        {{300, 0}, {600, 1000}, {0, 1000}},
        {{250, 0}, {750, 0}, {750, 250}, {1000, 250}, {1000, 750}, {750, 750}, {750, 1000}, {250, 1000},
         {250, 750}, {0, 750}, {0, 250}, {250, 250}},
        {{0, 250}, {1500, 250}, {1500, 0}, {2000, 500}, {1500, 1000}, {1500, 750}, {0, 750}},
        {{0, 0}, {100, 0}, {100, 800}, {300, 800}, {300, 0}, {400, 0}, {400, 800}, {600, 800}, {600, 0},
         {700, 0}, {700, 1000}, {0, 1000}},
        {{364, 0}, {448, 266}, {726, 266}, {500, 430}, {586, 692}, {364, 531}, {144, 692}, {227, 430},
         {0, 266}, {279, 266}},
        // A lightning bolt of 733 x 517 twips; moved by (-16, 48) its
        // corners fall on its own edges.
        {{287, 0}, {434, 145}, {373, 163}, {559, 287}, {498, 308}, {733, 517}, {338, 355}, {412, 331},
         {171, 231}, {257, 200}, {0, 94}},
    };
    std::vector<std::pair<int, int>> offsets = {{-16, 48}, {3, 5}, {-55, 61}};
    for (int distance : {6, 60, 200}) {
        for (int degrees = 0; degrees < 360; degrees += 15) {
            float phi = float(degrees) * 0.017453292f;
            float fx = float(distance) * std::cos(phi), fy = float(distance) * std::sin(phi);
            offsets.push_back({int(fx < 0 ? fx - 0.5f : fx + 0.5f), int(fy < 0 ? fy - 0.5f : fy + 0.5f)});
        }
    }
    std::mt19937 random(43);
    int checked = 0;
    for (size_t k = 0; k < outlines.size(); ++k) {
        Ring const& given = outlines[k];
        for (auto const& offset : offsets) {
            Ring moved;
            for (Pt const& p : given)
                moved.push_back({p.first + offset.first, p.second + offset.second});
            bool usable = true;
            size_t n = given.size();
            for (size_t i = 0; i < n && usable; ++i) {
                for (size_t j = 0; j < n && usable; ++j) {
                    usable = given[i] != moved[j]
                             && !runsAlong(given[i], given[(i + 1) % n], moved[j], moved[(j + 1) % n]);
                }
            }
            if (!usable)
                continue;
            for (int mode : {0, 1}) {
                SCOPED_TRACE(::testing::Message() << "outline " << k << " moved by (" << offset.first << ", "
                                                  << offset.second << ") mode " << mode);
                std::vector<Ring> result = shifted(given, offset.first, offset.second, mode);
                ++checked;
                std::uniform_real_distribution<double> ux(-300, 2300), uy(-300, 1300);
                int wrong = 0;
                for (int s = 0; s < 400; ++s) {
                    double x = ux(random), y = uy(random);
                    if (distanceToEdges(given, x, y) <= 2 || distanceToEdges(moved, x, y) <= 2)
                        continue;
                    bool inGiven = evenOdd(given, x, y), inMoved = evenOdd(moved, x, y);
                    bool want = mode == 1 ? inMoved && !inGiven : inGiven && !inMoved;
                    bool got = false;
                    for (Ring const& ring : result)
                        got = evenOdd(ring, x, y) ? !got : got;
                    wrong += got != want ? 1 : 0;
                }
                EXPECT_EQ(wrong, 0) << text(result);
            }
        }
    }
    EXPECT_GT(checked, 1000);
}

TEST(PolygonClipper, MemoryRunningOut)
{
    // Each allocation in turn fails: nothing crashes or leaks, every result
    // point index names a point, and with enough memory the result is the
    // arrow's two strips.
    std::vector<double> xy =
        flat({{0, 250}, {1500, 250}, {1500, 0}, {2000, 500}, {1500, 1000}, {1500, 750}, {0, 750}});
    for (int allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        FCIPClipper* clipper = nullptr;
        int failures = 0;
        {
            ZBAllocFailure failing(allowed);
            clipper = new FCIPClipper;
            if (clipper) {
                clipper->shiftDifference(xy.data(), 7, 42, -42, 1);
                for (int r = 0; r < clipper->results.count; ++r) {
                    ZBTArray<int> const& points = clipper->results.data[r]->points;
                    for (int i = 0; i < points.count; ++i)
                        EXPECT_NE(clipper->getPoint(points.data[i]), nullptr);
                }
            }
            failures = ZBAllocFailure::failures();
        }
        if (failures == 0) {
            ASSERT_NE(clipper, nullptr);
            EXPECT_RINGS(resultsOf(*clipper), {{{42, 208}, {1500, 208}, {1500, 250}, {42, 250}},
                                               {{1542, 42}, {1542, -42}, {2042, 458}, {2000, 500}}});
            delete clipper;
            break;
        }
        delete clipper;
    }
}

TEST(PolygonClipper, UnusableCoordinates)
{
    // Coordinates no outline of a shape holds still end the computation.
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    std::vector<std::vector<double>> inputs = {
        {0, 0, nan, 0, 100, 100},
        {0, 0, inf, 0, 100, -inf},
        {0, 0, 1e300, 1e-300, -1e300, 1e300, 5, 5},
        {0, 0, 0, 0, 0, 0, 0, 0},
        {7, 7},
        {0, 0, 100, 0},
    };
    for (auto const& xy : inputs) {
        for (double d : {0.0, 42.0, nan, inf}) {
            for (int mode : {0, 1}) {
                FCIPClipper clipper;
                clipper.shiftDifference(xy.data(), int(xy.size() / 2), d, -d, mode);
                for (int r = 0; r < clipper.results.count; ++r) {
                    ZBTArray<int> const& points = clipper.results.data[r]->points;
                    for (int i = 0; i < points.count; ++i)
                        EXPECT_NE(clipper.getPoint(points.data[i]), nullptr);
                }
            }
        }
    }
}
