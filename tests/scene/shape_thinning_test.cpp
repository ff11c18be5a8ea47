#include "scene/shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scene/morph.h"
#include "shape_pen.h"
#include "support/shape_winding.h"
#include "support/test_sequence.h"

namespace {

// The upper edge of a dense area: count values across columns twip columns
// from x0, several values to a column, heights from top to top + range.
std::vector<FGPoint> denseEdge(int32_t x0, int columns, int count, int32_t top, int32_t range, uint32_t seed)
{
    Sequence random{seed};
    std::vector<FGPoint> points;
    for (int i = 0; i < count; ++i)
        points.push_back(FGPoint(x0 + int32_t(int64_t(i) * columns / count), top + random.next(range)));
    return points;
}

// An area of the edge over a base line at y = base: the edge, then back
// along the base.
std::vector<FGPoint> areaOver(std::vector<FGPoint> edge, int32_t base)
{
    FGPoint first = edge.front();
    FGPoint last = edge.back();
    edge.push_back(FGPoint(last.x, base));
    edge.push_back(FGPoint(first.x, base));
    return edge;
}

// The band between two edges of the same x: the upper one, then the lower
// one back (a stacked area on the one below).
std::vector<FGPoint> band(std::vector<FGPoint> upper, std::vector<FGPoint> const& lower)
{
    upper.insert(upper.end(), lower.rbegin(), lower.rend());
    return upper;
}

// A square with a square hole drawn as one contour: in along a seam from
// its top side to the hole, round the hole the other way, and out along the
// seam again. The seam both ways and the hole's west side are dense runs up
// and down one line.
std::vector<FGPoint> holeBehindASeam()
{
    Sequence random{17};
    std::vector<FGPoint> p = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, {500, 0}};
    for (int i = 0; i < 40; ++i)
        p.push_back(FGPoint(500, random.next(300)));
    p.insert(p.end(), {{500, 300}, {700, 300}, {700, 700}, {300, 700}});
    for (int i = 0; i < 40; ++i)
        p.push_back(FGPoint(300, 300 + random.next(400)));
    p.push_back(FGPoint(300, 300));
    p.push_back(FGPoint(500, 300));
    for (int i = 0; i < 40; ++i)
        p.push_back(FGPoint(500, random.next(300)));
    p.push_back(FGPoint(500, 0));
    return p;
}

// The first sample point of the box, on a grid of twips off the whole ones
// (the middle of every twip column), where the two shapes wind round the
// point differently; "" when they agree everywhere.
std::string windingDifference(FGShape const& a, FGShape const& b, FGRect const& box)
{
    for (double x = box.xmin - 2 + 0.5; x < box.xmax + 2; x += 1.0) {
        for (double y = box.ymin - 2 + 0.375; y < box.ymax + 2; y += 1.0) {
            int wa = shapeWindingAt(a, x, y);
            int wb = shapeWindingAt(b, x, y);
            if (wa != wb)
                return "at (" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(wa) + " against "
                       + std::to_string(wb);
        }
    }
    return "";
}

// The most points of one filled chain that lie in one twip column in a
// row; 0 without filled edges.
int longestColumnRun(FGShape const& shape)
{
    int longest = 0;
    int run = 0;
    for (int i = 0; i < shape.edges.count; ++i) {
        FGShapeEdge const& e = shape.edges.data[i];
        bool continues = i > 0 && !e.newPath && e.from == shape.edges.data[i - 1].to;
        if (!continues)
            run = 1;
        run = e.from.x == e.to.x ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    return longest;
}

FGRect boundsOf(FGShape& shape)
{
    shape.updateBounds();
    return shape.bounds;
}

std::string boxText(FGRect const& r)
{
    return std::to_string(r.xmin) + ".." + std::to_string(r.xmax) + " x " + std::to_string(r.ymin) + ".."
           + std::to_string(r.ymax);
}

// Dense outlines, thinned: they wind round every point as before, keep
// their box and at most four points of a run in a column, and once settled
// their fills lie where the outline as drawn winds round the points.
TEST(FGShapeThinning, ADenseOutlineThinnedEnclosesWhatItDid)
{
    std::vector<FGPoint> const upper = denseEdge(100, 20, 200, 1000, 300, 7);
    std::vector<FGPoint> const lower = denseEdge(100, 20, 200, 1150, 300, 11);
    struct Case {
        char const* name;
        std::vector<FGPoint> polygon;
        int32_t fill0, fill1;
    } const cases[] = {
        {"an area over its base line", areaOver(upper, 1500), 1, 0},
        {"the same, its fill in fill 1", areaOver(upper, 1500), 0, 1},
        {"an area crossing its base line", areaOver(upper, 1150), 1, 0},
        {"a stacked area crossing the one below", band(upper, lower), 1, 0},
        {"the same drawn the other way round", band(lower, upper), 0, 2},
        {"a hole behind a dense seam, one contour", holeBehindASeam(), 1, 0},
        {"ten values to a column, one column",
         areaOver(denseEdge(50, 1, 10, 300, 400, 3), 900), 1, 0},
    };
    for (Case const& c : cases) {
        FGShape drawn;
        FGShape thinned;
        for (FGShape* s : {&drawn, &thinned}) {
            pen(*s, c.fill0, c.fill1);
            polygon(*s, c.polygon);
        }
        FGRect box = boundsOf(drawn);
        thinned.thinOutlines();
        EXPECT_LT(thinned.edges.count, drawn.edges.count) << c.name;
        EXPECT_LE(longestColumnRun(thinned), 4) << c.name;
        EXPECT_EQ(boxText(boundsOf(thinned)), boxText(box)) << c.name;
        EXPECT_EQ(windingDifference(thinned, drawn, box), "") << c.name;
        int count = thinned.edges.count;
        thinned.thinOutlines();
        EXPECT_EQ(thinned.edges.count, count) << c.name << ": a second thinning changes nothing";

        // Settled, the fills lie where the outline winds round the points.
        thinned.orientFills();
        EXPECT_EQ(sidesAgainstWinding(thinned), "") << c.name;
    }
}

// What is left as it is: short runs (a closed box of no width among them),
// edges with a line, curves, and chains of another fill.
TEST(FGShapeThinning, ShortRunsStrokesAndCurvesStay)
{
    std::vector<FGPoint> const column = denseEdge(100, 1, 12, 300, 400, 5);
    struct Case {
        char const* name;
        std::function<void(FGShape&)> draw;
    } const cases[] = {
        {"a closed box of no width", [](FGShape& s) { s.addQuad({50, 0}, {50, 100}, {50, 100}, {50, 0}, 1); }},
        {"a box", [](FGShape& s) { s.addQuad({50, 0}, {60, 0}, {60, 100}, {50, 100}, 1); }},
        {"five points in a column",
         [](FGShape& s) {
             pen(s, 1, 0);
             polygon(s, {{0, 0}, {10, 50}, {10, 20}, {10, 80}, {10, 10}, {10, 60}, {20, 0}});
         }},
        {"a dense area with a line",
         [&column](FGShape& s) {
             pen(s, 1, 0, 1);
             polygon(s, areaOver(column, 900));
         }},
        {"a dense line alone",
         [&column](FGShape& s) {
             pen(s, 0, 0, 1);
             polygon(s, column);
         }},
        {"a column of curves",
         [](FGShape& s) {
             pen(s, 1, 0);
             s.penNewPath = true;
             for (int k = 0; k < 8; ++k)
                 s.addCurve({10, 100 * k}, {10, 100 * k + 50}, {10, 100 * k + 100});
             s.addLine({10, 800}, {10, 0});
         }},
        {"fills changing along the column",
         [](FGShape& s) {
             s.penNewPath = true;
             for (int k = 0; k < 8; ++k) {
                 pen(s, 1 + k % 2, 0);
                 s.addLine({10, (k % 2) * 100 + k}, {10, ((k + 1) % 2) * 100 + k + 1});
             }
         }},
    };
    for (Case const& c : cases) {
        FGShape shape;
        c.draw(shape);
        std::vector<FGShapeEdge> before(shape.edges.data, shape.edges.data + shape.edges.count);
        shape.dirty = false;
        shape.thinOutlines();
        ASSERT_EQ(shape.edges.count, int(before.size())) << c.name;
        for (int i = 0; i < shape.edges.count; ++i) {
            FGShapeEdge const& e = shape.edges.data[i];
            EXPECT_TRUE(e.from == before[size_t(i)].from && e.to == before[size_t(i)].to) << c.name << " edge " << i;
        }
        EXPECT_FALSE(shape.dirty) << c.name;
    }
}

// A run is thinned once it passes more than five points in one column (a
// morph's shapes: six), wherever it lies in its chain; a run broken by a
// point in another column is two runs.
TEST(FGShapeThinning, RunsLongerThanShortAreThinnedWhereverTheyLie)
{
    // Heights of a run in column 10, its extremes inside it.
    auto run = [](int points) {
        int32_t const ys[] = {50, 20, 80, 10, 60, 30, 70, 40};
        std::vector<FGPoint> out;
        for (int i = 0; i < points; ++i)
            out.push_back({10, ys[i]});
        return out;
    };
    auto join = [](std::vector<FGPoint> a, std::vector<FGPoint> const& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    std::vector<FGPoint> const before = {{0, 0}};
    std::vector<FGPoint> const after = {{20, 0}};
    struct Case {
        char const* name;
        std::vector<FGPoint> points; // a polygon of fill 1
        int fewer;                   // edges the thinning removes
    } const cases[] = {
        {"five points after a slanted edge", join(join(before, run(5)), after), 0},
        {"six points after a slanted edge", join(join(before, run(6)), after), 2},
        {"six points at the chain's start", join(run(6), after), 2},
        {"eight points at the chain's end", join(before, run(8)), 4},
        {"two runs of four, another column between", join(join(run(4), {{15, 5}}), run(4)), 0},
    };
    for (Case const& c : cases) {
        FGShape shape;
        pen(shape, 1, 0);
        polygon(shape, c.points);
        int drawn = shape.edges.count;
        FGRect box = boundsOf(shape);
        FGShape original;
        pen(original, 1, 0);
        polygon(original, c.points);
        shape.thinOutlines();
        EXPECT_EQ(drawn - shape.edges.count, c.fewer) << c.name;
        EXPECT_EQ(windingDifference(shape, original, box), "") << c.name;
    }
}

// A chain of many points on one vertical line (a box of no width drawn
// point by point) keeps its first, topmost, bottommost and last point, so
// the shape keeps its bounds and stays drawn.
TEST(FGShapeThinning, AChainOnOneLineKeepsItsEnds)
{
    FGShape shape;
    pen(shape, 1, 0);
    shape.penNewPath = true;
    int32_t const ys[] = {500, 400, 300, 200, 300, 700, 900, 800, 600, 500};
    for (size_t i = 0; i + 1 < sizeof ys / sizeof ys[0]; ++i)
        shape.addLine({70, ys[i]}, {70, ys[i + 1]});
    shape.thinOutlines();
    std::string points;
    for (int i = 0; i < shape.edges.count; ++i)
        points += std::to_string(shape.edges.data[i].from.y) + " ";
    if (shape.edges.count > 0)
        points += std::to_string(shape.edges.data[shape.edges.count - 1].to.y);
    EXPECT_EQ(points, "500 200 900 500");
    EXPECT_TRUE(shape.edges.data[0].newPath);
    EXPECT_EQ(boxText(boundsOf(shape)), "70..70 x 200..900");
}

// A morph's shapes are thinned alike, only where the points of a run share
// one x in both, and keep pairing edge for edge; every frame between them
// winds round the points as before.
TEST(FGShapeThinning, AMorphIsThinnedWhereBothShapesRunAlongOneLine)
{
    std::vector<FGPoint> const end = areaOver(denseEdge(100, 15, 150, 1000, 300, 13), 1500);
    std::vector<FGPoint> flat, spread, line;
    for (size_t i = 0; i < end.size(); ++i) {
        flat.push_back(FGPoint(end[i].x, 1500));
        // Apart in x wherever the end shape's points share one.
        spread.push_back(FGPoint(int32_t(i) * 3, end[i].y));
        line.push_back(FGPoint(250, end[i].y));
    }
    struct Case {
        char const* name;
        std::vector<FGPoint> start;
        bool thinned;
    } const cases[] = {
        {"growing from its base line", flat, true},
        {"growing out of a vertical line", line, true},
        {"from points apart in x", spread, false},
    };
    for (Case const& c : cases) {
        FGMorph drawn, morph;
        for (FGMorph* m : {&drawn, &morph}) {
            pen(*m->start, 1, 0);
            polygon(*m->start, c.start);
            pen(*m->end, 1, 0);
            polygon(*m->end, end);
        }
        FGShape::thinOutlines(morph.start, morph.end);
        ASSERT_EQ(morph.start->edges.count, morph.end->edges.count) << c.name;
        EXPECT_EQ(morph.end->edges.count < drawn.end->edges.count, c.thinned) << c.name;
        for (FGShape* s : {morph.start, morph.end}) {
            FGShape* d = s == morph.start ? drawn.start : drawn.end;
            EXPECT_EQ(boxText(boundsOf(*s)), boxText(boundsOf(*d))) << c.name;
        }
        // The frames at a quarter, half and three quarters.
        for (int q = 1; q < 4; ++q) {
            auto frame = [q](FGMorph const& m, FGShape& out) {
                pen(out, 1, 0);
                out.keepDegenerate = true;
                for (int i = 0; i < m.start->edges.count; ++i) {
                    FGShapeEdge const& a = m.start->edges.data[i];
                    FGShapeEdge const& b = m.end->edges.data[i];
                    auto mix = [q](FGPoint const& s, FGPoint const& e) {
                        return FGPoint(s.x + (e.x - s.x) * q / 4, s.y + (e.y - s.y) * q / 4);
                    };
                    out.penNewPath = a.newPath;
                    out.addLine(mix(a.from, b.from), mix(a.to, b.to));
                }
            };
            FGShape thinFrame, drawnFrame;
            frame(morph, thinFrame);
            frame(drawn, drawnFrame);
            EXPECT_EQ(windingDifference(thinFrame, drawnFrame, boundsOf(drawnFrame)), "")
                << c.name << ", frame " << q << "/4";
        }
    }
}

// Where a contour turns back along the line it came on (a dense column
// that the thinning left at four points), the two edges enclose nothing
// between them and fold into one. Other edges along one line are cut at
// each other's ends like any that run along each other, so that every
// piece has one winding number on each side and each pass takes its own.
TEST(FGShapeThinning, TurnsBackAlongALineFoldAndOverlapsAreCut)
{
    struct Case {
        char const* name;
        std::vector<FGPoint> polygon;
        int edges; // after settling
    } const cases[] = {
        // Down, up, down past the turn: four points in the column, left as
        // they are by the thinning, the first and last the extremes. The
        // turn at 600 folds: down to 300, then on down to 800.
        {"a run up and down one line", {{0, 200}, {100, 200}, {100, 600}, {100, 300}, {100, 800}, {0, 800}}, 5},
        // The contour passes x = 100 twice, down from 200 to 600 going
        // right and down from 300 to 500 going left: the two passes cross
        // there and the outline falls into two loops turning opposite ways.
        {"two passes crossing on one line", {{0, 100}, {100, 200}, {100, 600}, {200, 700}, {200, 100}, {100, 300},
                                             {100, 500}, {0, 700}}, 10},
        // Two passes down x = 100, from 100 to 500 and from 0 to 300, the
        // second inside a loop of the first: cut at 100 and 300.
        {"two passes overlapping along one line", {{0, 100}, {100, 100}, {100, 500}, {200, 500}, {200, 0}, {100, 0},
                                                   {100, 300}, {0, 300}}, 10},
    };
    for (Case const& c : cases) {
        for (bool fillRight : {false, true}) {
            FGShape drawn, shape;
            for (FGShape* s : {&drawn, &shape}) {
                pen(*s, fillRight ? 0 : 1, fillRight ? 1 : 0);
                polygon(*s, c.polygon);
            }
            shape.orientFills();
            EXPECT_EQ(shape.edges.count, c.edges) << c.name;
            EXPECT_EQ(windingDifference(shape, drawn, boundsOf(drawn)), "") << c.name;
            EXPECT_EQ(sidesAgainstWinding(shape), "") << c.name << (fillRight ? ", fill 1" : "");
        }
    }
}

} // namespace
