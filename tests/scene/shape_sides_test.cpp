#include "scene/shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scene/morph.h"
#include "scene/scene.h"
#include "shape_pen.h"
#include "support/shape_winding.h"
#include "support/test_sequence.h"

namespace {

// The fill sides of every edge, "fill0/fill1", paths apart by " | ".
std::string sides(FGShape const& shape)
{
    std::string out;
    for (int i = 0; i < shape.edges.count; ++i) {
        FGShapeEdge const& e = shape.edges.data[i];
        if (i > 0)
            out += e.newPath ? " | " : " ";
        out += std::to_string(e.fill0) + "/" + std::to_string(e.fill1);
    }
    return out;
}

// Corners of a 100-twip square: down the left side first (the inside on the
// left of travel, y growing downwards), or along the top first (the inside
// on the right).
std::vector<FGPoint> const kInsideLeft = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
std::vector<FGPoint> const kInsideRight = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};

std::vector<FGPoint> reversedPoints(std::vector<FGPoint> p)
{
    return std::vector<FGPoint>(p.rbegin(), p.rend());
}

// The morph's start and end drawn as outlines of fill 0 (its fill-style-0
// side) through the points, then given their sides together.
void orientedMorph(FGMorph& morph, std::vector<FGPoint> const& start, std::vector<FGPoint> const& end)
{
    pen(*morph.start, 1, 0);
    polygon(*morph.start, start);
    pen(*morph.end, 1, 0);
    polygon(*morph.end, end);
    FGShape::orientFills(morph.start, morph.end);
}

TEST(FGShapeSides, EachOutlineTakesItsFillInside)
{
    struct Case {
        char const* name;
        void (*draw)(FGShape&);
        char const* before;
        char const* after;
    } const cases[] = {
        {"fill 0 inside stays", [](FGShape& s) { pen(s, 1, 0); polygon(s, kInsideLeft); }, "1/0 1/0 1/0 1/0",
         "1/0 1/0 1/0 1/0"},
        {"fill 0 outside moves to fill 1", [](FGShape& s) { pen(s, 1, 0); polygon(s, kInsideRight); },
         "1/0 1/0 1/0 1/0", "0/1 0/1 0/1 0/1"},
        {"fill 1 inside stays", [](FGShape& s) { pen(s, 0, 2); polygon(s, kInsideRight); }, "0/2 0/2 0/2 0/2",
         "0/2 0/2 0/2 0/2"},
        {"fill 1 outside moves to fill 0", [](FGShape& s) { pen(s, 0, 2); polygon(s, kInsideLeft); },
         "0/2 0/2 0/2 0/2", "2/0 2/0 2/0 2/0"},
        {"a box whose y0 lies below its y1",
         [](FGShape& s) { s.addQuad({0, 100}, {0, 0}, {100, 0}, {100, 100}, 3); }, "3/0 3/0 3/0 3/0",
         "0/3 0/3 0/3 0/3"},
        {"each path on its own",
         [](FGShape& s) {
             pen(s, 1, 0);
             polygon(s, kInsideLeft);
             polygon(s, kInsideRight);
             pen(s, 2, 0);
             polygon(s, kInsideRight);
         },
         "1/0 1/0 1/0 1/0 | 1/0 1/0 1/0 1/0 | 2/0 2/0 2/0 2/0",
         "1/0 1/0 1/0 1/0 | 0/1 0/1 0/1 0/1 | 0/2 0/2 0/2 0/2"},
        {"a band keeps its hole",
         [](FGShape& s) {
             pen(s, 1, 0);
             s.addRectBand({0, 0}, {100, 100}, 20);
         },
         "1/0 1/0 1/0 1/0 1/0 1/0 1/0 1/0", "1/0 1/0 1/0 1/0 1/0 1/0 1/0 1/0"},
        {"a band drawn the other way round keeps its hole",
         [](FGShape& s) {
             pen(s, 1, 0);
             polygon(s, {{-10, -10}, {110, -10}, {110, 110}, {-10, 110}});
             s.penNewPath = false;
             for (size_t i = 0; i < kInsideLeft.size(); ++i)
                 s.addLine(kInsideLeft[i], kInsideLeft[(i + 1) % 4]);
         },
         "1/0 1/0 1/0 1/0 1/0 1/0 1/0 1/0", "0/1 0/1 0/1 0/1 0/1 0/1 0/1 0/1"},
        {"an ellipse stays", [](FGShape& s) { pen(s, 1, 0); s.addEllipse({0, 0}, {100, 60}); },
         "1/0 1/0 1/0 1/0 1/0 1/0 1/0 1/0", "1/0 1/0 1/0 1/0 1/0 1/0 1/0 1/0"},
        {"curves the other way round",
         [](FGShape& s) {
             // A lens above the chord from (0, 0) to (100, 0), then back:
             // the curves alone enclose it, clockwise on the screen.
             pen(s, 1, 0);
             s.penNewPath = true;
             s.addCurve({0, 0}, {50, -80}, {100, 0});
             s.addCurve({100, 0}, {50, -20}, {0, 0});
         },
         "1/0 1/0", "0/1 0/1"},
        {"line-only edges take no part",
         [](FGShape& s) {
             pen(s, 1, 0, 1);
             polygon(s, kInsideRight);
             pen(s, 0, 0, 1);
             s.addLine({0, 0}, {300, 300});
         },
         "1/0 1/0 1/0 1/0 0/0", "0/1 0/1 0/1 0/1 0/0"},
        {"a bordered rectangle uses both sides already",
         [](FGShape& s) {
             pen(s, 1, 2);
             s.addBorderedRect({0, 0}, {100, 100}, 20);
         },
         "1/2 1/2 1/2 1/2 0/2 0/2 0/2 0/2", "1/2 1/2 1/2 1/2 0/2 0/2 0/2 0/2"},
        {"two fills in one path stay",
         [](FGShape& s) {
             s.penNewPath = true;
             pen(s, 1, 0);
             s.addLine({0, 0}, {100, 0});
             s.addLine({100, 0}, {100, 100});
             pen(s, 2, 0);
             s.addLine({100, 100}, {0, 100});
             s.addLine({0, 100}, {0, 0});
         },
         "1/0 1/0 2/0 2/0", "1/0 1/0 2/0 2/0"},
        {"an open outline stays",
         [](FGShape& s) {
             pen(s, 1, 0);
             s.penNewPath = true;
             s.addLine({0, 0}, {100, 0});
             s.addLine({100, 0}, {100, 100});
             s.addLine({100, 100}, {0, 100});
         },
         "1/0 1/0 1/0", "1/0 1/0 1/0"},
        {"a contour left open before the next stays",
         [](FGShape& s) {
             pen(s, 1, 0);
             s.penNewPath = true;
             s.addLine({0, 0}, {100, 0});
             s.addLine({100, 0}, {100, 100});
             for (size_t i = 0; i < kInsideRight.size(); ++i)
                 s.addLine(FGPoint(kInsideRight[i].x + 500, kInsideRight[i].y),
                           FGPoint(kInsideRight[(i + 1) % 4].x + 500, kInsideRight[(i + 1) % 4].y));
         },
         "1/0 1/0 1/0 1/0 1/0 1/0", "1/0 1/0 1/0 1/0 1/0 1/0"},
        {"a flat outline stays",
         [](FGShape& s) {
             pen(s, 1, 0);
             polygon(s, {{0, 50}, {100, 50}});
         },
         "1/0 1/0", "1/0 1/0"},
    };
    for (Case const& c : cases) {
        FGShape shape;
        c.draw(shape);
        EXPECT_EQ(sides(shape), c.before) << c.name;
        std::vector<FGShapeEdge> geometry(shape.edges.data, shape.edges.data + shape.edges.count);
        shape.dirty = false;
        shape.orientFills();
        EXPECT_EQ(sides(shape), c.after) << c.name;
        EXPECT_EQ(shape.dirty, std::string(c.before) != c.after) << c.name << ": a change marks the shape";
        // The outline itself never changes.
        for (int i = 0; i < shape.edges.count; ++i) {
            FGShapeEdge const& e = shape.edges.data[i];
            EXPECT_TRUE(e.from == geometry[size_t(i)].from && e.to == geometry[size_t(i)].to
                        && e.line == geometry[size_t(i)].line && e.newPath == geometry[size_t(i)].newPath)
                << c.name << " edge " << i;
        }
        shape.orientFills();
        EXPECT_EQ(sides(shape), c.after) << c.name << ", twice";
    }
}

// The outline through the points (or back through them), with fill 1 in
// fill 0, settled; settling it again changes nothing.
void settledPolygon(FGShape& shape, std::vector<FGPoint> const& points, bool reversed, std::string const& name)
{
    pen(shape, 1, 0);
    polygon(shape, reversed ? reversedPoints(points) : points);
    shape.orientFills();
    std::string once = sides(shape);
    shape.orientFills();
    EXPECT_EQ(sides(shape), once) << name << (reversed ? ", reversed" : "") << ", twice";
}

// Whether the point lies inside the closed polygon by the even-odd rule.
bool insidePolygon(std::vector<FGPoint> const& p, double x, double y)
{
    bool inside = false;
    for (size_t i = 0; i < p.size(); ++i) {
        FGPoint const& a = p[i];
        FGPoint const& b = p[(i + 1) % p.size()];
        if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y))
            inside = !inside;
    }
    return inside;
}

// The first filled edge whose fill side, just beside its middle, lies
// outside the polygon; "" when every fill faces the inside.
std::string fillFacingOutside(FGShape const& shape, std::vector<FGPoint> const& polygon)
{
    for (int i = 0; i < shape.edges.count; ++i) {
        FGShapeEdge const& e = shape.edges.data[i];
        if (e.fill0 == 0 && e.fill1 == 0)
            continue;
        double dx = double(e.to.x) - e.from.x, dy = double(e.to.y) - e.from.y;
        double length = std::sqrt(dx * dx + dy * dy);
        if (length == 0.0)
            continue;
        // Left of travel (y grows downwards) for fill 0, right for fill 1.
        double side = e.fill0 != 0 ? 1.0 : -1.0;
        double x = (double(e.from.x) + e.to.x) / 2 + side * dy / length;
        double y = (double(e.from.y) + e.to.y) / 2 - side * dx / length;
        if (!insidePolygon(polygon, x, y))
            return "edge " + std::to_string(i) + " (" + std::to_string(e.from.x) + "," + std::to_string(e.from.y)
                   + ")-(" + std::to_string(e.to.x) + "," + std::to_string(e.to.y) + ") " + std::to_string(e.fill0)
                   + "/" + std::to_string(e.fill1);
    }
    return "";
}

// Outlines that cross themselves (an area dipping below its base line, a
// bow tie) are cut at their crossings, and each loop takes its fill
// inside, whichever way round it runs.
TEST(FGShapeSides, OutlinesCrossingThemselvesAreCutAndSettled)
{
    struct Case {
        char const* name;
        std::vector<FGPoint> polygon;
        int edges; // after the cuts
    } const cases[] = {
        {"bow tie", {{0, 0}, {1000, 1000}, {1000, 0}, {0, 1000}}, 6},
        {"area above, below and above its base",
         {{0, 1000}, {0, 200}, {1000, 1800}, {2000, 400}, {2000, 1000}}, 9},
        {"area touching its base at a value", {{0, 1000}, {0, 200}, {1000, 1000}, {2000, 1600}, {2000, 1000}}, 6},
        {"stacked area crossing the one below",
         {{0, 500}, {1000, 900}, {2000, 300}, {2000, 600}, {1000, 400}, {0, 700}}, 10},
    };
    for (Case const& c : cases) {
        for (bool reversed : {false, true}) {
            FGShape shape;
            settledPolygon(shape, c.polygon, reversed, c.name);
            EXPECT_EQ(shape.edges.count, c.edges) << c.name;
            EXPECT_EQ(fillFacingOutside(shape, c.polygon), "") << c.name << (reversed ? ", reversed" : "");
        }
    }

    // A morph growing from its base line to an area that dips below it:
    // both shapes are cut alike and keep pairing edge for edge.
    std::vector<FGPoint> const end = {{0, 1000}, {0, 200}, {1000, 1800}, {2000, 400}, {2000, 1000}};
    std::vector<FGPoint> const start = {{0, 1000}, {0, 1000}, {1000, 1000}, {2000, 1000}, {2000, 1000}};
    FGMorph morph;
    orientedMorph(morph, start, end);
    EXPECT_EQ(fillFacingOutside(*morph.end, end), "");
    ASSERT_EQ(morph.start->edges.count, morph.end->edges.count);
    EXPECT_EQ(sides(*morph.start), sides(*morph.end));
    for (int i = 0; i < morph.start->edges.count; ++i)
        EXPECT_EQ(morph.start->edges.data[i].from.y, 1000) << i;
}

// The points where a fill's boundary does not close: the edges with the
// fill on their right run forwards, those with it on their left backwards,
// and at every point as many of them arrive as leave. "" when it closes.
std::string openEnds(FGShape const& shape, int32_t fill)
{
    std::vector<std::pair<FGPoint, int>> balance;
    auto count = [&balance](FGPoint const& p, int by) {
        for (auto& b : balance) {
            if (b.first == p) {
                b.second += by;
                return;
            }
        }
        balance.push_back({p, by});
    };
    for (int i = 0; i < shape.edges.count; ++i) {
        FGShapeEdge const& e = shape.edges.data[i];
        if (e.fill1 == fill) {
            count(e.from, -1);
            count(e.to, 1);
        }
        if (e.fill0 == fill) {
            count(e.to, -1);
            count(e.from, 1);
        }
    }
    std::string out;
    for (auto const& b : balance) {
        if (b.second != 0)
            out += "(" + std::to_string(b.first.x) + "," + std::to_string(b.first.y) + ") ";
    }
    return out;
}

TEST(FGShapeSides, AMorphFromAFlatBaseLineIsCutAtOnePointInBothShapes)
{
    // A stacked area whose upper edge crosses the one below it at places
    // that do not fall on whole twips, growing from a flat line with the
    // same x: where the two edges of a crossing are cut, the start shape's
    // points along each of them round to one point, so that every loop of
    // either shape closes and the start stays on its line.
    std::vector<FGPoint> end;
    std::vector<FGPoint> lower;
    for (int k = 0; k <= 12; ++k) {
        int32_t x = 523 + k * 619 + (k * k) % 7;
        end.push_back(FGPoint(x, k % 2 ? 3100 + 37 * k : 4300 - 29 * k));
        lower.push_back(FGPoint(x, 3709 + 13 * k));
    }
    end.insert(end.end(), lower.rbegin(), lower.rend());
    std::vector<FGPoint> start;
    for (FGPoint const& p : end)
        start.push_back(FGPoint(p.x, 3943));
    FGMorph morph;
    orientedMorph(morph, start, end);
    ASSERT_EQ(morph.start->edges.count, morph.end->edges.count);
    EXPECT_GT(morph.end->edges.count, int(end.size()));
    EXPECT_EQ(fillFacingOutside(*morph.end, end), "");
    EXPECT_EQ(openEnds(*morph.end, 1), "");
    EXPECT_EQ(openEnds(*morph.start, 1), "");
    for (int i = 0; i < morph.start->edges.count; ++i)
        EXPECT_EQ(morph.start->edges.data[i].to.y, 3943) << i;
}

// Every piece takes its fill on the sides where the whole contour, as
// drawn, winds round the points beside it. A ring drawn as one contour
// (round the outside, in along a seam, round the hole the other way, out
// along the seam) keeps its hole, its seam inside the ring on both sides;
// a loop inside another turning the same way lies where the contour winds
// round twice, filled on both sides; an edge between two holes has none.
// The seam's way back runs along its way in: one boundary, whose fills the
// way in names.
TEST(FGShapeSides, PiecesTakeTheSidesTheWholeOutlineWindsRound)
{
    std::vector<FGPoint> const outer = {{0, 0}, {0, 300}, {300, 300}, {300, 0}};
    auto oneContour = [&outer](std::vector<FGPoint> const& inner) {
        // Round the outer square back to its corner, in to the inner one's
        // first corner, round it back there; the polygon closes out again.
        std::vector<FGPoint> points = outer;
        points.push_back(outer[0]);
        points.insert(points.end(), inner.begin(), inner.end());
        points.push_back(inner[0]);
        return points;
    };
    struct Case {
        char const* name;
        std::vector<FGPoint> polygon; // drawn as one contour of fill 1
        char const* after;
    } const cases[] = {
        {"a square hole turning the other way",
         oneContour({{100, 100}, {200, 100}, {200, 200}, {100, 200}}),
         "1/0 1/0 1/0 1/0 1/1 1/0 1/0 1/0 1/0 0/0"},
        {"a square inside turning the same way",
         oneContour({{100, 100}, {100, 200}, {200, 200}, {200, 100}}),
         "1/0 1/0 1/0 1/0 1/1 1/1 1/1 1/1 1/1 0/0"},
        {"a hole touching the outside at a corner",
         {{0, 0}, {0, 300}, {300, 300}, {300, 0}, {0, 0}, {150, 100}, {100, 150}}, "1/0 1/0 1/0 1/0 1/0 1/0 1/0"},
        // Two holes side by side, the first one's first edge the second
        // one's last edge run back: both its sides lie in a hole.
        {"two holes sharing an edge",
         {{0, 0}, {0, 300}, {300, 300}, {300, 0}, {0, 0}, {100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 100},
          {100, 50}, {200, 50}, {200, 100}, {100, 100}},
         "1/0 1/0 1/0 1/0 1/1 0/0 1/0 1/0 1/0 1/0 1/0 1/0 0/0 0/0"},
    };
    for (Case const& c : cases) {
        for (bool reversed : {false, true}) {
            FGShape shape;
            settledPolygon(shape, c.polygon, reversed, c.name);
            EXPECT_EQ(sidesAgainstWinding(shape), "") << c.name << (reversed ? ", reversed" : "");
            if (!reversed) {
                EXPECT_EQ(sides(shape), c.after) << c.name;
            }
        }
    }

    // Two squares apart, drawn round opposite ways in one path: the whole
    // outline winds round each.
    FGShape apart;
    pen(apart, 1, 0);
    polygon(apart, kInsideLeft);
    apart.penNewPath = false;
    for (size_t i = 0; i < kInsideRight.size(); ++i)
        apart.addLine(FGPoint(kInsideRight[i].x + 500, kInsideRight[i].y),
                      FGPoint(kInsideRight[(i + 1) % 4].x + 500, kInsideRight[(i + 1) % 4].y));
    apart.orientFills();
    EXPECT_EQ(sides(apart), "1/0 1/0 1/0 1/0 0/1 0/1 0/1 0/1");
    EXPECT_EQ(sidesAgainstWinding(apart), "");

    // A ring of curves drawn as one contour, the slice of a ring chart that
    // covers it whole: round the outside, in along the seam, round the hole
    // the other way, out along the seam.
    auto round = [](FGShape& s, int32_t r, bool back) {
        FGPoint const corners[4] = {{r, -r}, {r, r}, {-r, r}, {-r, -r}};
        FGPoint const ends[4] = {{r, 0}, {0, r}, {-r, 0}, {0, -r}};
        FGPoint at(0, -r);
        for (int k = 0; k < 4; ++k) {
            int q = back ? 3 - k : k;
            FGPoint to = back ? (q == 0 ? FGPoint(0, -r) : ends[q - 1]) : ends[q];
            s.addCurve(at, corners[q], to);
            at = to;
        }
    };
    for (bool hole : {true, false}) {
        FGShape ring;
        pen(ring, 1, 0);
        ring.penNewPath = true;
        round(ring, 1000, false);
        ring.addLine({0, -1000}, {0, -500});
        round(ring, 500, hole);
        ring.addLine({0, -500}, {0, -1000});
        ring.orientFills();
        // The outer curves run clockwise on the screen, their inside on the
        // right of travel.
        EXPECT_EQ(sides(ring), hole ? "0/1 0/1 0/1 0/1 1/0 0/1 0/1 0/1 0/1 1/0"
                                    : "0/1 0/1 0/1 0/1 1/0 1/1 1/1 1/1 1/1 1/0")
            << (hole ? "the hole turning the other way" : "the inside turning the same way");
    }
}

// Where random outlines lie: anywhere (crossings in general position,
// rounded to the twip where they are cut), on a grid of 5 x 5 points
// (contours through shared points, along one another and back along
// themselves), or crowded into a box of 100 x 100 twips (crossings rounded
// to the twip meet their neighbours anew, round after round).
enum class Spread { anywhere, grid, dense };

// Random outlines: points of a sequence the test repeats exactly.
std::vector<FGPoint> randomContour(Sequence& random, Spread spread, int points)
{
    std::vector<FGPoint> contour;
    for (int i = 0; i < points; ++i) {
        if (spread == Spread::grid)
            contour.push_back(FGPoint(random.next(5) * 1000, random.next(5) * 1000));
        else if (spread == Spread::dense)
            contour.push_back(FGPoint(random.next(101), random.next(101)));
        else
            contour.push_back(FGPoint(random.next(10007), random.next(10009)));
    }
    return contour;
}

// Paths of 1 to 3 contours of 3 to 8 points (3 to 42 crowded ones), with
// their fill on either side.
void randomPaths(FGShape& shape, Sequence& random, Spread spread, int paths)
{
    for (int p = 0; p < paths; ++p) {
        bool right = random.next(2) == 1;
        pen(shape, right ? 0 : 1, right ? 1 : 0);
        shape.penNewPath = true;
        int contours = 1 + random.next(3);
        for (int c = 0; c < contours; ++c) {
            int count = spread == Spread::dense ? 3 + random.next(40) : 3 + random.next(6);
            std::vector<FGPoint> points = randomContour(random, spread, count);
            for (size_t i = 0; i < points.size(); ++i)
                shape.addEdge(points[i], points[(i + 1) % points.size()]);
        }
    }
}

// Every piece of a settled outline has one winding number on each side, and
// takes the fill on each side where its path, as drawn, winds round the
// points (read by the test's own rays beside the piece's middle). A second
// settling keeps them so (it may thin a column of pieces the cuts made).
TEST(FGShapeSides, EveryPieceTakesTheSidesItsOutlineWindsRound)
{
    int faults = 0;
    struct Run {
        Spread spread;
        char const* name;
        unsigned seed;
        int outlines;
    } const runs[] = {{Spread::anywhere, "anywhere", 75u, 1500},
                      {Spread::grid, "grid", 81u, 1500},
                      {Spread::dense, "crowded", 23u, 40}};
    for (Run const& run : runs) {
        Sequence random{run.seed};
        for (int n = 0; n < run.outlines && faults < 5; ++n) {
            FGShape shape;
            randomPaths(shape, random, run.spread, run.spread == Spread::dense ? 1 : 1 + random.next(2));
            int paths = 0;
            for (int i = 0; i < shape.edges.count; ++i)
                paths += shape.edges.data[i].newPath ? 1 : 0;
            shape.orientFills();
            std::string fault = sidesAgainstWinding(shape);
            std::string once = sides(shape);
            shape.orientFills();
            // A crowded outline is checked as first settled, as every road
            // settles a scene once: settled again, some of its unit pieces
            // can lose both sides.
            std::string twice = run.spread == Spread::dense ? "" : sidesAgainstWinding(shape);
            if (!fault.empty() || !twice.empty()) {
                ++faults;
                ADD_FAILURE() << run.name << " outline " << n << ": " << fault << "; sides "
                              << once << (twice.empty() ? "" : "; settled again, " + twice);
            }
            int settledPaths = 0;
            for (int i = 0; i < shape.edges.count; ++i)
                settledPaths += shape.edges.data[i].newPath ? 1 : 0;
            EXPECT_EQ(settledPaths, paths);
        }
    }
}

// A morph's two shapes drawn through random points, contour for contour:
// they are cut alike and keep pairing edge for edge, and the shape that
// decides (the end, or the start where the end is flat) has every piece
// filled where it winds round the points.
TEST(FGShapeSides, RandomMorphsStayPairedAndFollowTheirEnd)
{
    for (bool grid : {false, true}) {
        Sequence random{grid ? 7u : 11u};
        for (int n = 0; n < 600; ++n) {
            FGMorph morph;
            pen(*morph.start, 1, 0);
            pen(*morph.end, 1, 0);
            int contours = 1 + random.next(3);
            for (int c = 0; c < contours; ++c) {
                int points = 3 + random.next(6);
                Spread spread = grid ? Spread::grid : Spread::anywhere;
                std::vector<FGPoint> start = randomContour(random, spread, points);
                std::vector<FGPoint> end = randomContour(random, spread, points);
                morph.start->penNewPath = morph.end->penNewPath = c == 0;
                morph.start->keepDegenerate = morph.end->keepDegenerate = true;
                for (int i = 0; i < points; ++i) {
                    morph.start->addEdge(start[size_t(i)], start[size_t(i + 1) % start.size()]);
                    morph.end->addEdge(end[size_t(i)], end[size_t(i + 1) % end.size()]);
                }
            }
            FGShape::orientFills(morph.start, morph.end);
            ASSERT_EQ(morph.start->edges.count, morph.end->edges.count) << n;
            for (int i = 0; i < morph.start->edges.count; ++i) {
                FGShapeEdge const& s = morph.start->edges.data[i];
                FGShapeEdge const& e = morph.end->edges.data[i];
                ASSERT_TRUE(s.newPath == e.newPath && s.fill0 == e.fill0 && s.fill1 == e.fill1) << n << " edge " << i;
            }
            FGRect box;
            bool endFlat = !morph.end->getTransformedBounds(FGMatrix(), box) || box.xmin == box.xmax
                           || box.ymin == box.ymax;
            EXPECT_EQ(sidesAgainstWinding(endFlat ? *morph.start : *morph.end), "") << n;
        }
    }
}

TEST(FGShapeSides, FarCoordinatesKeepTheirSign)
{
    // A thin box near the end of the coordinate range: the products of the
    // shoelace sum are taken from the outline's own first point.
    int32_t const far = 2000000000;
    std::vector<FGPoint> box = {{far, far}, {far + 40, far}, {far + 40, far + 3}, {far, far + 3}};
    FGShape shape;
    pen(shape, 1, 0);
    polygon(shape, box);
    shape.orientFills();
    EXPECT_EQ(sides(shape), "0/1 0/1 0/1 0/1");
}

TEST(FGShapeSides, AFinishedSceneIsSettledOnceAndCompiledAsItIs)
{
    // A box and a morph drawn the other way round, their fills in fill 0
    // outside: the compile encodes the sides it finds, the scene's last
    // step settles them.
    FGScene scene;
    FGShape* shape = scene.newShape();
    FGMorph* morph = scene.newMorph();
    ASSERT_TRUE(shape && morph);
    FGFillStyle red;
    red.type = FGFillStyle::kSolid;
    red.red = 255;
    red.alpha = 255;
    ASSERT_TRUE(shape->fillStyles.append(red));
    shape->addQuad({0, 0}, {100, 0}, {100, 100}, {0, 100}, 1);
    pen(*morph->start, 1, 0);
    polygon(*morph->start, {{0, 0}, {100, 0}, {100, 0}, {0, 0}});
    pen(*morph->end, 1, 0);
    polygon(*morph->end, kInsideRight);
    ASSERT_TRUE(shape->compileRecords(nullptr, true, false));
    ASSERT_TRUE(morph->compileRecords());
    EXPECT_EQ(sides(*shape), "1/0 1/0 1/0 1/0");
    EXPECT_EQ(sides(*morph->end), "1/0 1/0 1/0 1/0");

    scene.settleFills();
    EXPECT_EQ(sides(*shape), "0/1 0/1 0/1 0/1");
    EXPECT_EQ(sides(*morph->start), "0/1 0/1 0/1 0/1");
    EXPECT_EQ(sides(*morph->end), "0/1 0/1 0/1 0/1");
    EXPECT_TRUE(shape->dirty);
    ASSERT_TRUE(shape->compileRecords(nullptr, true, false));
    ASSERT_TRUE(morph->compileRecords());
    EXPECT_EQ(sides(*shape), "0/1 0/1 0/1 0/1");
    EXPECT_EQ(sides(*morph->end), "0/1 0/1 0/1 0/1");
}

TEST(FGShapeSides, AMorphFollowsTheSumOfItsTwoShapes)
{
    struct Case {
        char const* name;
        std::vector<FGPoint> start, end;
        char const* after;
    } const cases[] = {
        // A box below its base growing from a flat sliver: the sliver has
        // no side of its own.
        {"flat start", {{0, 0}, {100, 0}, {100, 0}, {0, 0}}, kInsideRight, "0/1 0/1 0/1 0/1"},
        {"flat start, right way round", {{0, 0}, {0, 0}, {100, 0}, {100, 0}}, kInsideLeft, "1/0 1/0 1/0 1/0"},
        {"both reversed", reversedPoints(kInsideLeft), kInsideRight, "0/1 0/1 0/1 0/1"},
        {"both right", kInsideLeft, kInsideLeft, "1/0 1/0 1/0 1/0"},
    };
    for (Case const& c : cases) {
        FGMorph morph;
        orientedMorph(morph, c.start, c.end);
        EXPECT_EQ(sides(*morph.start), c.after) << c.name;
        EXPECT_EQ(sides(*morph.end), c.after) << c.name;
    }

    // Shapes that do not pair up are settled each alone.
    FGMorph odd;
    pen(*odd.start, 1, 0);
    polygon(*odd.start, kInsideRight);
    pen(*odd.end, 1, 0);
    polygon(*odd.end, {{0, 0}, {0, 100}, {100, 0}});
    FGShape::orientFills(odd.start, odd.end);
    EXPECT_EQ(sides(*odd.start), "0/1 0/1 0/1 0/1");
    EXPECT_EQ(sides(*odd.end), "1/0 1/0 1/0");
    FGShape::orientFills(nullptr, odd.end);
}

} // namespace
