#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "chart/layout/plots/plot_line.h"

namespace {

typedef std::vector<std::pair<int, int>> Points;

ZBTArray<float>* buffer(std::vector<float> const& values)
{
    ZBTArray<float>* b = new ZBTArray<float>();
    for (float v : values)
        b->append(v);
    return b;
}

// The segment list as points, checking that each segment starts where the
// previous one ended when joined is set.
Points pointsOf(ZBTArray<FGPoint> const& segments)
{
    Points out;
    for (int i = 0; i < segments.count; ++i)
        out.push_back({segments.data[i].x, segments.data[i].y});
    return out;
}

void fill(ZBTArray<FGPoint>& segments, Points const& points)
{
    for (auto const& p : points)
        segments.append(FGPoint(p.first, p.second));
}

} // namespace

// The curve through (0,0), (1000,2000), (2000,0), (4000,1000) at scales 1:
// 14 segments per interval, joined, through every given point, each sample
// within a twip of the cubic Hermite curve evaluated in double precision
// (values worked out with python3). Screen y runs downward from the origin.
TEST(FCPlotLineSegments, CurveFollowsTheHermiteCurve)
{
    static double const expected[43][2] = {
        {0.000, 0.000},       {40.634, 90.743},     {90.379, 215.743},    {148.141, 368.440},
        {212.828, 542.274},   {283.345, 730.685},   {358.601, 927.114},   {437.500, 1125.000},
        {518.950, 1317.784},  {601.859, 1498.907},  {685.131, 1661.808},  {767.675, 1799.927},
        {848.397, 1906.706},  {926.203, 1975.583},  {1000.000, 2000.000}, {1069.060, 1973.214},
        {1134.111, 1897.959}, {1196.246, 1781.888}, {1256.560, 1632.653}, {1316.144, 1457.908},
        {1376.093, 1265.306}, {1437.500, 1062.500}, {1501.458, 857.143},  {1569.060, 656.888},
        {1641.399, 469.388},  {1719.570, 302.296},  {1804.665, 163.265},  {1897.777, 59.949},
        {2000.000, 0.000},    {2116.800, -18.586},  {2250.729, -5.831},   {2398.506, 33.892},
        {2556.851, 96.210},   {2722.485, 176.749},  {2892.128, 271.137},  {3062.500, 375.000},
        {3230.321, 483.965},  {3392.310, 593.659},  {3545.190, 699.708},  {3685.678, 797.741},
        {3810.496, 883.382},  {3916.363, 952.259},  {4000.000, 1000.000},
    };
    ZBTArray<float>* b = buffer({0, 0, 1000, 2000, 2000, 0, 4000, 1000});
    ZBTArray<FGPoint> segments;
    FCPlotLine::addCurveSegments(*b, 4, FGPoint(100, 5000), 1.0f, 1.0f, &segments);
    delete b;
    ASSERT_EQ(segments.count, 84);
    for (int k = 0; k < 42; ++k) {
        FGPoint a = segments.data[2 * k];
        FGPoint e = segments.data[2 * k + 1];
        EXPECT_NEAR(a.x - 100, expected[k][0], 1.0) << k;
        EXPECT_NEAR(5000 - a.y, expected[k][1], 1.0) << k;
        EXPECT_NEAR(e.x - 100, expected[k + 1][0], 1.0) << k;
        EXPECT_NEAR(5000 - e.y, expected[k + 1][1], 1.0) << k;
        if (k > 0) {
            EXPECT_EQ(a.x, segments.data[2 * k - 1].x) << k;
            EXPECT_EQ(a.y, segments.data[2 * k - 1].y) << k;
        }
    }
    // Every given point is a sample exactly.
    for (int s = 0; s <= 3; ++s) {
        FGPoint p = s < 3 ? segments.data[28 * s] : segments.data[83];
        EXPECT_EQ(p.x - 100, int(expected[14 * s][0])) << s;
        EXPECT_EQ(5000 - p.y, int(expected[14 * s][1])) << s;
    }
}

// Degenerate curves: fewer than two points give nothing; a run whose points
// all coincide (mean chord 0) gives 14 segments on the point, never NaN
// coordinates.
TEST(FCPlotLineSegments, DegenerateCurves)
{
    ZBTArray<FGPoint> segments;
    ZBTArray<float>* one = buffer({0.5f, 3});
    FCPlotLine::addCurveSegments(*one, 1, FGPoint(0, 0), 100, 10, &segments);
    EXPECT_EQ(segments.count, 0);
    delete one;
    ZBTArray<float>* same = buffer({0.5f, 3, 0.5f, 3, 0.5f, 3});
    FCPlotLine::addCurveSegments(*same, 3, FGPoint(0, 1000), 100, 10, &segments);
    delete same;
    ASSERT_EQ(segments.count, 2 * 28);
    for (int i = 0; i < segments.count; ++i) {
        EXPECT_EQ(segments.data[i].x, 50);
        EXPECT_EQ(segments.data[i].y, 970);
    }
}

// The step kinds through (0, 0), (0.5, 10), (0.5, 20), (1, 20) at xScale
// 1000, yScale 10 from origin (100, 1000): screen points (100, 1000), (600,
// 900), (600, 800), (1100, 800). Equal x or equal y parts are left out.
TEST(FCPlotLineSegments, StepKinds)
{
    struct Case {
        int kind;
        Points points;
    } const cases[] = {
        {2, {{100, 1000}, {600, 1000}, {600, 1000}, {600, 900}, {600, 900}, {600, 800}, {600, 800}, {1100, 800}}},
        {3, {{100, 1000}, {100, 900}, {100, 900}, {600, 900}, {600, 900}, {600, 800}, {600, 800}, {1100, 800}}},
        {4, {{100, 1000}, {600, 1000}, {600, 800}, {1100, 800}}},
        {5, {{600, 1000}, {600, 900}, {600, 900}, {600, 800}}},
    };
    for (Case const& c : cases) {
        FCSegmentGenerator generator = fcLineSegmentGenerator(c.kind);
        ASSERT_NE(generator, nullptr) << c.kind;
        ZBTArray<float>* b = buffer({0, 0, 0.5f, 10, 0.5f, 20, 1, 20});
        ZBTArray<FGPoint> segments;
        generator(*b, 4, FGPoint(100, 1000), 1000.0f, 10.0f, &segments);
        EXPECT_EQ(pointsOf(segments), c.points) << c.kind;
        // Only the first count points are read.
        ZBTArray<FGPoint> none;
        generator(*b, 1, FGPoint(100, 1000), 1000.0f, 10.0f, &none);
        EXPECT_EQ(none.count, 0) << c.kind;
        delete b;
    }
    EXPECT_EQ(fcLineSegmentGenerator(0), nullptr);
    EXPECT_EQ(fcLineSegmentGenerator(6), nullptr);
    EXPECT_EQ(fcLineSegmentGenerator(-1), nullptr);
    EXPECT_EQ(fcLineSegmentGenerator(1), &FCPlotLine::addCurveSegments);
}

// Points of values far beyond the axis range stay within +-2^28 twips.
TEST(FCPlotLineSegments, FarPointsAreHeld)
{
    ZBTArray<float>* b = buffer({0, 1e30f, 1, -1e30f});
    ZBTArray<FGPoint> segments;
    FCPlotLine::addStepSegmentsAfter(*b, 2, FGPoint(0, 0), 1000.0f, 1e9f, &segments);
    delete b;
    ASSERT_EQ(segments.count, 4);
    EXPECT_EQ(segments.data[0].y, -(1 << 28));
    EXPECT_EQ(segments.data[3].y, 1 << 28);
}

// The merge joins runs of joined segments while their end stays within the
// tolerance of the run's start: 20 twips up to a larger side of 8400, that
// side / 400 beyond.
TEST(FCPlotLineSegments, MergeShortSegments)
{
    struct Case {
        char const* name;
        FGRect rect;
        Points in;
        Points out;
    } const cases[] = {
        {"a run inside 20 twips collapses", FGRect(0, 999, 0, 999),
         {{0, 0}, {5, 0}, {5, 0}, {10, 5}, {10, 5}, {19, 0}},
         {{0, 0}, {19, 0}}},
        {"the end at 20 twips stops the run", FGRect(0, 999, 0, 999),
         {{0, 0}, {20, 0}, {20, 0}, {25, 0}},
         {{0, 0}, {20, 0}, {20, 0}, {25, 0}}},
        {"a run absorbs while its end is inside", FGRect(0, 999, 0, 999),
         {{0, 0}, {19, 0}, {19, 0}, {500, 0}, {500, 0}, {510, 0}},
         {{0, 0}, {500, 0}, {500, 0}, {510, 0}}},
        {"disjoined segments stay", FGRect(0, 999, 0, 999),
         {{0, 0}, {5, 0}, {6, 0}, {10, 0}},
         {{0, 0}, {5, 0}, {6, 0}, {10, 0}}},
        {"side 8399: still 20", FGRect(0, 8398, 0, 99),
         {{0, 0}, {20, 0}, {20, 0}, {30, 0}},
         {{0, 0}, {20, 0}, {20, 0}, {30, 0}}},
        {"side 8400: 21", FGRect(0, 99, 0, 8399),
         {{0, 0}, {20, 0}, {20, 0}, {30, 0}},
         {{0, 0}, {30, 0}}},
        {"side 12000: 30", FGRect(0, 11999, 0, 99),
         {{0, 0}, {29, 0}, {29, 0}, {40, 0}, {40, 0}, {60, 0}},
         {{0, 0}, {40, 0}, {40, 0}, {60, 0}}},
        {"one segment is left alone", FGRect(0, 99, 0, 99), {{0, 0}, {1, 0}}, {{0, 0}, {1, 0}}},
    };
    for (Case const& c : cases) {
        ZBTArray<FGPoint> segments;
        fill(segments, c.in);
        FCPlotLine::mergeShortSegments(&segments, c.rect, nullptr);
        EXPECT_EQ(pointsOf(segments), c.out) << c.name;
    }
}

// Breaks start new runs and are renumbered to the output's segments; the
// total becomes the number written.
TEST(FCPlotLineSegments, MergeKeepsBreaks)
{
    ZBTArray<FGPoint> segments;
    // Six short joined segments; breaks at 0 (ignored), 2 and 5, total 6.
    fill(segments, {{0, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 0}, {3, 0}, {3, 0}, {4, 0}, {4, 0}, {5, 0}, {5, 0}, {6, 0}});
    ZBTArray<int> breaks;
    for (int b : {0, 2, 5, 6})
        breaks.append(b);
    FCPlotLine::mergeShortSegments(&segments, FGRect(0, 999, 0, 999), &breaks);
    EXPECT_EQ(pointsOf(segments), (Points{{0, 0}, {2, 0}, {2, 0}, {5, 0}, {5, 0}, {6, 0}}));
    EXPECT_EQ(std::vector<int>(breaks.data, breaks.data + breaks.count), (std::vector<int>{0, 1, 2, 3}));
}

namespace {

// The segment list of one joined run through the points.
void fillRun(ZBTArray<FGPoint>& segments, Points const& points)
{
    for (size_t i = 1; i < points.size(); ++i) {
        segments.append(FGPoint(points[i - 1].first, points[i - 1].second));
        segments.append(FGPoint(points[i].first, points[i].second));
    }
}

// The joined runs of a segment list, each as its points.
std::vector<Points> runsOf(ZBTArray<FGPoint> const& segments)
{
    std::vector<Points> runs;
    for (int k = 0; 2 * k + 1 < segments.count; ++k) {
        FGPoint const a = segments.data[2 * k];
        FGPoint const b = segments.data[2 * k + 1];
        if (runs.empty() || k == 0 || !(segments.data[2 * k - 1] == a))
            runs.push_back({{a.x, a.y}});
        runs.back().push_back({b.x, b.y});
    }
    return runs;
}

// The column of x: a quarter of a pixel, 5 twips.
int64_t columnOf(int x)
{
    return int64_t(std::floor(double(x) / 5.0));
}

} // namespace

// A run of more than four points in one column keeps its first point, the
// first of its lowest and of its highest points and its last point, in
// their order; a column of four points or fewer is left as it is. Columns
// are a quarter of a pixel wide (5 twips), counted from x 0 both ways.
TEST(FCPlotLineSegments, ThinningKeepsTheFirstExtremeAndLastPointsOfAColumn)
{
    Points const crowded = {{0, 500}, {1, 100}, {2, 900}, {3, 50}, {4, 950}, {4, 400}, {7, 500}};
    struct Case {
        char const* name;
        Points in;
        Points out;
    } const cases[] = {
        {"six points in a column", crowded, {{0, 500}, {3, 50}, {4, 950}, {4, 400}, {7, 500}}},
        {"four points in a column", {{0, 0}, {1, 900}, {2, 100}, {3, 800}, {7, 0}},
         {{0, 0}, {1, 900}, {2, 100}, {3, 800}, {7, 0}}},
        {"a point a column", {{0, 0}, {5, 900}, {10, 100}, {15, 800}, {20, 0}, {25, 5}},
         {{0, 0}, {5, 900}, {10, 100}, {15, 800}, {20, 0}, {25, 5}}},
        {"a column left of x 0", {{-5, 0}, {-4, 300}, {-3, -200}, {-2, 600}, {-1, 100}, {0, 0}},
         {{-5, 0}, {-3, -200}, {-2, 600}, {-1, 100}, {0, 0}}},
        {"the first of equal extremes", {{0, 0}, {1, 300}, {2, -300}, {3, 300}, {4, -300}, {4, 0}, {9, 0}},
         {{0, 0}, {1, 300}, {2, -300}, {4, 0}, {9, 0}}},
        {"extremes at the ends", {{0, 0}, {1, 100}, {2, 200}, {3, 300}, {4, 400}, {5, 500}},
         {{0, 0}, {4, 400}, {5, 500}}},
        {"a column entered twice",
         {{0, 0}, {1, 900}, {2, 100}, {3, 800}, {4, 200}, {30, 500}, {4, 300}, {3, 700}, {2, 50}, {1, 950}, {0, 400}},
         {{0, 0}, {1, 900}, {4, 200}, {30, 500}, {4, 300}, {2, 50}, {1, 950}, {0, 400}}},
    };
    for (Case const& c : cases) {
        ZBTArray<FGPoint> segments;
        fillRun(segments, c.in);
        FCPlotLine::thinByColumns(&segments, nullptr);
        ASSERT_EQ(runsOf(segments).size(), 1u) << c.name;
        EXPECT_EQ(runsOf(segments)[0], c.out) << c.name;
    }

    // Runs that do not join are thinned apart, each keeping its ends.
    ZBTArray<FGPoint> segments;
    fillRun(segments, crowded);
    fillRun(segments, {{1, 600}, {1, 0}, {2, 1000}, {3, 100}, {4, 900}, {40, 0}});
    FCPlotLine::thinByColumns(&segments, nullptr);
    EXPECT_EQ(runsOf(segments), (std::vector<Points>{{{0, 500}, {3, 50}, {4, 950}, {4, 400}, {7, 500}},
                                                     {{1, 600}, {1, 0}, {2, 1000}, {4, 900}, {40, 0}}}));
}

// A break inside a thinned column moves back to the segment that starts at
// the last point kept at or before it; the total becomes the segments
// kept. A run that stays at one place keeps one segment of no length.
TEST(FCPlotLineSegments, ThinningRenumbersBreaks)
{
    ZBTArray<FGPoint> segments;
    fillRun(segments, {{0, 0}, {1, 500}, {1, -500}, {2, 400}, {3, -400}, {4, 300}, {4, 0}, {40, 0}});
    ZBTArray<int> breaks;
    for (int b : {0, 3, 5, 6, 7})
        breaks.append(b);
    FCPlotLine::thinByColumns(&segments, &breaks);
    EXPECT_EQ(pointsOf(segments), (Points{{0, 0}, {1, 500}, {1, 500}, {1, -500}, {1, -500}, {4, 0}, {4, 0}, {40, 0}}));
    EXPECT_EQ(std::vector<int>(breaks.data, breaks.data + breaks.count), (std::vector<int>{0, 2, 2, 3, 4}));

    ZBTArray<FGPoint> still;
    ZBTArray<int> each;
    for (int k = 0; k < 6; ++k) {
        fill(still, {{5, 5}, {5, 5}});
        each.append(k);
    }
    each.append(6);
    FCPlotLine::thinByColumns(&still, &each);
    EXPECT_EQ(pointsOf(still), (Points{{5, 5}, {5, 5}}));
    EXPECT_EQ(std::vector<int>(each.data, each.data + each.count), (std::vector<int>{0, 0, 0, 0, 0, 0, 1}));
}

// A path that stays in no column for more than four points after the merge
// is drawn as the merge leaves it: a smooth line of values some pixels
// apart, a steep one of a point to a column, and smooth lines of many
// values that the merge joins.
TEST(FCPlotLineSegments, SmoothPathIsDrawnAsTheMergeLeavesIt)
{
    FGRect const rect(0, 13999, 0, 9999);
    Points wave;
    for (int i = 0; i < 300; ++i)
        wave.push_back({1000 + 40 * i, 5000 - int(std::lround(3000 * std::sin(i / 15.0)))});
    Points steep;
    for (int i = 0; i < 200; ++i)
        steep.push_back({1000 + 5 * i, 9000 - 40 * i});
    Points denseWave, gentle;
    for (int i = 0; i < 100000; ++i) {
        denseWave.push_back({1000 + i / 10, 5000 - int(std::lround(1000 * std::sin(i / 8000.0)))});
        gentle.push_back({1000 + i / 10, 5000 + i / 50});
    }
    for (Points const* path : {&wave, &steep, &denseWave, &gentle}) {
        SCOPED_TRACE(std::to_string(path->size()) + " points");
        ZBTArray<FGPoint> merged;
        fillRun(merged, *path);
        FCPlotLine::mergeShortSegments(&merged, rect, nullptr);
        ZBTArray<FGPoint> finished;
        fillRun(finished, *path);
        FCPlotLine::finishPath(&finished, rect, nullptr);
        EXPECT_EQ(pointsOf(finished), pointsOf(merged));
        if (path == &wave || path == &steep) {
            EXPECT_TRUE(runsOf(finished)[0] == *path);
        }
    }
}

// Paths of every kind and length: noisy values, noise that leaps between
// two bands, a random walk, a constant, an XY line whose X goes back and
// forth, and the curve and steps through noise. Each run keeps its ends and
// keeps points of its own in their order, stays at most four points in a
// column, and keeps each column's lowest and highest point.
TEST(FCPlotLineSegments, EveryPathKeepsAFewPointsAColumnAndItsExtremes)
{
    std::mt19937 random(130);
    auto noise = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<std::pair<std::string, Points>> paths; // each a segment list as its points
    for (int n : {2, 5, 40, 1000, 30000}) {
        auto along = [&](int i) { return 1000 + int(int64_t(12000) * i / n); };
        Points noisy, leaping, walk, constant, backAndForth;
        int y = 4500;
        for (int i = 0; i < n; ++i) {
            noisy.push_back({along(i), noise(500, 8500)});
            leaping.push_back({along(i), i % 2 ? noise(500, 4000) : noise(5000, 8500)});
            y = std::min(8500, std::max(500, y + noise(-30, 30)));
            walk.push_back({along(i), y});
            constant.push_back({along(i), 3000});
            backAndForth.push_back({noise(1000, 13000), noise(500, 8500)});
        }
        std::string const size = " of " + std::to_string(n);
        for (auto const& p : {std::make_pair("noisy", &noisy), std::make_pair("leaping", &leaping),
                              std::make_pair("walk", &walk), std::make_pair("constant", &constant),
                              std::make_pair("back and forth", &backAndForth)}) {
            ZBTArray<FGPoint> segments;
            fillRun(segments, *p.second);
            paths.push_back({p.first + size, pointsOf(segments)});
        }
        ZBTArray<float> normalised;
        for (int i = 0; i < n; ++i) {
            normalised.append(float(i) / float(n));
            normalised.append(float(noise(0, 8000)));
        }
        for (int kind : {1, 2}) {
            ZBTArray<FGPoint> segments;
            fcLineSegmentGenerator(kind)(normalised, n, FGPoint(1000, 8500), 12000.0f, 1.0f, &segments);
            paths.push_back({(kind == 1 ? "curve" : "steps") + size, pointsOf(segments)});
        }
    }
    for (auto const& path : paths) {
        SCOPED_TRACE(path.first);
        ZBTArray<FGPoint> segments;
        fill(segments, path.second);
        std::vector<Points> const before = runsOf(segments);
        FCPlotLine::thinByColumns(&segments, nullptr);
        std::vector<Points> const after = runsOf(segments);
        ASSERT_EQ(after.size(), before.size());
        for (size_t r = 0; r < after.size(); ++r) {
            Points const& in = before[r];
            Points const& out = after[r];
            ASSERT_GE(out.size(), 2u);
            EXPECT_EQ(out.front(), in.front());
            EXPECT_EQ(out.back(), in.back());
            size_t at = 0;
            for (auto const& p : out) {
                while (at < in.size() && in[at] != p)
                    ++at;
                ASSERT_LT(at, in.size()) << "a point not of the run, or out of order: " << p.first << ","
                                         << p.second;
            }
            for (size_t i = 0, stay = 0; i < out.size(); ++i) {
                stay = i > 0 && columnOf(out[i].first) == columnOf(out[i - 1].first) ? stay + 1 : 1;
                ASSERT_LE(stay, 4u) << "at x " << out[i].first;
            }
            // Every point of the run lies between the lowest and the
            // highest point kept in its column.
            std::map<int64_t, std::pair<int, int>> kept;
            for (auto const& p : out) {
                auto found = kept.find(columnOf(p.first));
                if (found == kept.end())
                    kept[columnOf(p.first)] = {p.second, p.second};
                else
                    found->second = {std::min(found->second.first, p.second), std::max(found->second.second, p.second)};
            }
            for (auto const& p : in) {
                auto found = kept.find(columnOf(p.first));
                ASSERT_TRUE(found != kept.end() && found->second.first <= p.second && p.second <= found->second.second)
                    << "the point " << p.first << "," << p.second << " lies beyond the points kept";
            }
        }
    }
}

namespace {

// The segment list of stretches of joined segments, each through its
// points, with gaps between them.
void fillStretches(ZBTArray<FGPoint>& segments, std::vector<Points> const& stretches)
{
    for (Points const& s : stretches)
        fillRun(segments, s);
}

} // namespace

// Stretches parted by gaps within one quarter pixel column are thinned as
// one run where their heights meet (apart by no more than 5 twips), joined
// across those gaps; stretches that lie apart in height there, and a gap
// from one column into another, stay apart. The run that holds the
// column's first point joins the column before, the one the path goes on
// from comes last.
TEST(FCPlotLineSegments, ThinningJoinsTheStretchesOfAColumnWhoseHeightsMeet)
{
    struct Case {
        char const* name;
        std::vector<Points> in;
        std::vector<Points> out; // the runs of the thinned path
    } const cases[] = {
        {"heights that overlap",
         {{{0, 100}, {1, 500}}, {{2, 300}, {3, 900}}, {{4, 200}, {9, 400}}},
         {{{0, 100}, {3, 900}, {4, 200}, {9, 400}}}},
        {"heights apart by 5 twips",
         {{{0, 100}, {1, 200}}, {{2, 205}, {3, 300}}},
         {{{0, 100}, {1, 200}, {2, 205}, {3, 300}}}},
        {"heights apart by 6 twips",
         {{{0, 100}, {1, 200}}, {{2, 206}, {3, 300}}},
         {{{0, 100}, {1, 200}}, {{2, 206}, {3, 300}}}},
        {"a gap into the next column",
         {{{0, 100}, {4, 500}}, {{5, 300}, {9, 400}}},
         {{{0, 100}, {4, 500}}, {{5, 300}, {9, 400}}}},
        {"two bands, the path going on from the first",
         {{{0, 100}, {1, 200}}, {{2, 800}, {3, 900}}, {{4, 150}, {9, 400}}},
         {{{2, 800}, {3, 900}}, {{0, 100}, {1, 200}, {4, 150}, {9, 400}}}},
        {"a third stretch that fills the hole between two bands",
         {{{0, 100}, {1, 200}}, {{2, 800}, {3, 900}}, {{3, 150}, {4, 850}}},
         {{{0, 100}, {3, 900}, {4, 850}}}},
        {"the column joined to the one before",
         {{{-3, 600}, {1, 100}, {2, 500}}, {{3, 300}, {4, 700}}},
         {{{-3, 600}, {1, 100}, {2, 500}, {3, 300}, {4, 700}}}},
        {"a dot meets a dot at its place only",
         {{{0, 100}, {0, 100}}, {{1, 100}, {1, 100}}, {{2, 100}, {2, 100}}},
         {{{0, 100}, {0, 100}}, {{1, 100}, {1, 100}}, {{2, 100}, {2, 100}}}},
        {"a dot within a stretch's heights", {{{0, 100}, {1, 300}}, {{2, 200}, {2, 200}}},
         {{{0, 100}, {1, 300}, {2, 200}, {2, 200}}}},
    };
    for (Case const& c : cases) {
        ZBTArray<FGPoint> segments;
        fillStretches(segments, c.in);
        FCPlotLine::thinByColumns(&segments, nullptr);
        EXPECT_EQ(runsOf(segments), c.out) << c.name;
    }

    // With breaks, every stretch is thinned alone.
    ZBTArray<FGPoint> segments;
    fillStretches(segments, {{{0, 100}, {1, 500}}, {{2, 300}, {3, 900}}});
    ZBTArray<int> breaks;
    for (int b : {0, 1, 2})
        breaks.append(b);
    FCPlotLine::thinByColumns(&segments, &breaks);
    EXPECT_EQ(runsOf(segments), (std::vector<Points>{{{0, 100}, {1, 500}}, {{2, 300}, {3, 900}}}));
    EXPECT_EQ(std::vector<int>(breaks.data, breaks.data + breaks.count), (std::vector<int>{0, 1, 2}));
}

namespace {

// Height intervals, closed, in twips.
typedef std::vector<std::pair<int64_t, int64_t>> Heights;

// The heights a segment list covers in each quarter pixel column that it
// has a point in: each segment's part in the column (the column's x from
// 5c to 5c + 4), as sorted disjoint intervals.
std::map<int64_t, Heights> coveredHeights(ZBTArray<FGPoint> const& segments)
{
    std::map<int64_t, Heights> parts;
    for (int k = 0; 2 * k + 1 < segments.count; ++k) {
        FGPoint a = segments.data[2 * k];
        FGPoint b = segments.data[2 * k + 1];
        if (b.x < a.x)
            std::swap(a, b);
        for (int64_t c = columnOf(a.x); c <= columnOf(b.x); ++c) {
            auto yAt = [&](double x) {
                return a.x == b.x ? double(a.y) : a.y + (b.y - a.y) * (x - a.x) / double(b.x - a.x);
            };
            double x0 = std::max<double>(a.x, 5.0 * c);
            double x1 = std::min<double>(b.x, 5.0 * c + 4.0);
            if (x1 < x0)
                continue;
            double y0 = a.x == b.x ? std::min(a.y, b.y) : std::min(yAt(x0), yAt(x1));
            double y1 = a.x == b.x ? std::max(a.y, b.y) : std::max(yAt(x0), yAt(x1));
            parts[c].push_back({int64_t(std::floor(y0)), int64_t(std::ceil(y1))});
        }
    }
    for (auto& column : parts) {
        Heights& h = column.second;
        std::sort(h.begin(), h.end());
        Heights merged;
        for (auto const& i : h) {
            if (!merged.empty() && i.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, i.second);
            else
                merged.push_back(i);
        }
        h = merged;
    }
    return parts;
}

// Whether every interval of inner lies within the heights of outer, each
// interval of outer widened by slack on either side.
bool within(Heights const& inner, Heights const& outer, int64_t slack)
{
    Heights widened;
    for (auto const& o : outer) {
        if (!widened.empty() && o.first - slack <= widened.back().second)
            widened.back().second = o.second + slack;
        else
            widened.push_back({o.first - slack, o.second + slack});
    }
    for (auto const& i : inner) {
        bool found = false;
        for (auto const& o : widened)
            found = found || (o.first <= i.first && i.second <= o.second);
        if (!found)
            return false;
    }
    return true;
}

} // namespace

// Lines of 200,000 values across 2,400 quarter pixel columns (some 83 a
// column) broken by gaps: a gap every 2nd, 3rd and 50th value, at random,
// and runs of 300 values missing; the values noisy, walking, constant, and
// two bands that the stretches take in turn. The thinned path keeps a few
// segments a column (five a band, the piece into the column counted), no
// segment spans a gap from one column into another, and each column covers
// the heights that the whole path covers there, and no more than those
// widened by half of the 5 twips across which stretches meet.
TEST(FCPlotLineSegments, GappyPathKeepsAFewPointsABandItsWideGapsAndItsHeights)
{
    std::mt19937 random(140);
    auto noise = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    int const n = 200000;
    auto along = [&](int i) { return 1000 + int(int64_t(12000) * i / n); };
    struct Gaps {
        char const* name;
        int every; // a gap at every value i with i % every == every - 1; 0: none so
        int chance; // percent of values missing at random
        bool runs;  // 300 values missing in each 1,000
    } const gapKinds[] = {{"every 2nd", 2, 0, false}, {"every 3rd", 3, 0, false},
                          {"every 50th", 50, 0, false}, {"at random", 0, 30, false},
                          {"wide", 0, 0, true},         {"wide and every 3rd", 3, 0, true}};
    for (Gaps const& g : gapKinds) {
        for (std::string const kind : {"noisy", "walk", "constant", "two bands"}) {
            SCOPED_TRACE(kind + std::string(", gaps ") + g.name);
            ZBTArray<FGPoint> segments;
            std::vector<std::pair<int, int>> wideGaps; // x of the point before and after a gap across columns
            int y = 4500;
            bool havePrevious = false;
            FGPoint previous;
            int bands = kind == "two bands" ? 2 : 1;
            for (int i = 0; i < n; ++i) {
                bool missing = (g.every > 0 && i % g.every == g.every - 1) || (g.chance > 0 && noise(0, 99) < g.chance)
                               || (g.runs && i % 1000 >= 700);
                int v = noise(500, 8500);
                y = std::min(8500, std::max(500, y + noise(-30, 30)));
                if (missing) {
                    havePrevious = false;
                    continue;
                }
                int value = kind == "noisy" ? v
                            : kind == "walk"    ? y
                            : kind == "constant" ? 3000
                                                 : ((i / 3) % 2 ? noise(6000, 8500) : noise(500, 3000));
                FGPoint const point(along(i), value);
                if (havePrevious) {
                    segments.append(previous);
                    segments.append(point);
                } else if (segments.count > 0 && columnOf(segments.data[segments.count - 1].x) != columnOf(point.x)) {
                    wideGaps.push_back({segments.data[segments.count - 1].x, point.x});
                }
                previous = point;
                havePrevious = true;
            }
            std::map<int64_t, Heights> const before = coveredHeights(segments);
            FCPlotLine::thinByColumns(&segments, nullptr);
            std::map<int64_t, Heights> const after = coveredHeights(segments);

            // A walk's stretches of a column lie apart by more than 5
            // twips here and there (its steps are 30 twips): it keeps a few
            // bands a column, at most the 8 that a column holds at once.
            int const mostBands = kind == "walk" ? 8 : bands;
            EXPECT_LE(segments.count / 2, 5 * mostBands * 2400 + 8) << "segments kept";
            for (int k = 0; 2 * k + 1 < segments.count; ++k) {
                int x0 = std::min(segments.data[2 * k].x, segments.data[2 * k + 1].x);
                int x1 = std::max(segments.data[2 * k].x, segments.data[2 * k + 1].x);
                auto gap = std::lower_bound(wideGaps.begin(), wideGaps.end(), std::make_pair(x0, INT32_MIN));
                ASSERT_TRUE(gap == wideGaps.end() || gap->second > x1)
                    << "a segment from x " << x0 << " to " << x1 << " across the gap from " << gap->first << " to "
                    << gap->second;
            }
            ASSERT_EQ(before.size(), after.size()) << "columns drawn";
            for (auto const& column : before) {
                auto found = after.find(column.first);
                ASSERT_TRUE(found != after.end()) << "column " << column.first;
                ASSERT_TRUE(within(column.second, found->second, 0)) << "heights lost in column " << column.first;
                ASSERT_TRUE(within(found->second, column.second, 3)) << "heights gained in column " << column.first;
            }
        }
    }
}
