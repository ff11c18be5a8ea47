#include "scene/path_layers.h"

#include "scene/shape_pen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

FGFillStyle solid(unsigned char r, unsigned char g, unsigned char b)
{
    FGFillStyle f;
    f.type = FGFillStyle::kSolid;
    f.red = r;
    f.green = g;
    f.blue = b;
    f.alpha = 255;
    return f;
}

std::vector<FGPoint> square(int32_t x, int32_t y, int32_t side)
{
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

// The paths (counted from 0) at which a layer begins, the shape's sides
// settled as a chart's are.
std::vector<int> layerStarts(FGShape& shape)
{
    shape.orientFills();
    ZBTArray<uint8_t> starts;
    EXPECT_TRUE(fgPlanPathLayers(shape.edges.data, shape.edges.count, starts));
    std::vector<int> paths;
    int path = -1;
    for (int i = 0; i < shape.edges.count; ++i) {
        if (i == 0 || shape.edges.data[i].newPath)
            ++path;
        if (starts.count > 0) {
            EXPECT_EQ(starts.count, shape.edges.count);
            if (starts.data[i])
                paths.push_back(path);
            EXPECT_TRUE(!starts.data[i] || i == 0 || shape.edges.data[i].newPath) << "edge " << i;
        }
    }
    return paths;
}

} // namespace

// Only a path whose fill shares area with the fill of a path before it
// begins a layer: paths that touch, frames round their interiors, shapes
// in another's hole and strokes keep the one layer.
TEST(PathLayers, APathBeginsALayerWhereItsFillSharesAreaWithAnEarlierOne)
{
    struct Case {
        char const* what;
        std::function<void(FGShape&)> draw;
        std::vector<int> starts;
    } const cases[] = {
        {"two squares that overlap",
         [](FGShape& s) {
             pen(s, 1, 0);
             polygon(s, square(0, 0, 1000));
             polygon(s, square(500, 500, 1000));
         },
         {1}},
        {"two triangles that cross, corners at the far ends of the coordinates",
         [](FGShape& s) {
             pen(s, 1, 0);
             polygon(s, {{-2000000000, -2000000000}, {2000000000, -2000000000}, {0, 2000000000}});
             polygon(s, {{-2000000000, 2000000000}, {0, -2000000000}, {2000000000, 2000000000}});
         },
         {1}},
        {"a square inside a larger one, another fill",
         [](FGShape& s) {
             pen(s, 1, 0);
             polygon(s, square(0, 0, 1000));
             pen(s, 2, 0);
             polygon(s, square(300, 300, 200));
         },
         {1}},
        {"a circle inside a square",
         [](FGShape& s) {
             pen(s, 1, 0);
             polygon(s, square(0, 0, 1000));
             pen(s, 2, 0);
             s.penNewPath = true;
             s.addCircle(FGPoint(500, 500), 200);
         },
         {1}},
        {"the third path overlaps the first, the second neither",
         [](FGShape& s) {
             pen(s, 1, 0);
             polygon(s, square(0, 0, 1000));
             polygon(s, square(2000, 0, 1000));
             polygon(s, square(900, 900, 50));
         },
         {2}},
        {"squares side by side, sharing a side or a corner",
         [](FGShape& s) {
             pen(s, 1, 0);
             polygon(s, square(0, 0, 1000));
             polygon(s, square(1000, 0, 1000));
             polygon(s, square(2000, 1000, 1000));
         },
         {}},
        {"frames round their interiors, apart",
         [](FGShape& s) {
             s.addFramedRect(FGPoint(0, 0), FGPoint(999, 1999), 40, solid(1, 2, 3), solid(4, 5, 6));
             s.addFramedRect(FGPoint(1100, 0), FGPoint(1999, 999), 40, solid(1, 2, 3), solid(4, 5, 6));
         },
         {}},
        {"a square and a circle in the hole of a frame",
         [](FGShape& s) {
             s.addRectFrame(FGPoint(0, 0), FGPoint(3000, 3000), 100, solid(1, 2, 3));
             pen(s, 1, 0);
             polygon(s, square(500, 500, 1000));
             s.penNewPath = true;
             s.addCircle(FGPoint(2000, 2000), 400);
         },
         {}},
        {"the mitred pieces of a frame and its interior, each a path",
         [](FGShape& s) {
             pen(s, 1, 0);
             polygon(s, {{0, 0}, {0, 1000}, {15, 985}, {15, 15}});
             polygon(s, {{15, 985}, {0, 1000}, {1000, 1000}, {985, 985}});
             polygon(s, {{985, 15}, {985, 985}, {1000, 1000}, {1000, 0}});
             polygon(s, {{0, 0}, {15, 15}, {985, 15}, {1000, 0}});
             pen(s, 2, 0);
             polygon(s, square(15, 15, 970));
         },
         {}},
        {"triangles that cross within their shared box",
         [](FGShape& s) {
             pen(s, 1, 0);
             polygon(s, {{0, 0}, {1000, 0}, {0, 1000}});
             polygon(s, {{500, 0}, {1500, 1000}, {500, 1000}});
         },
         {1}},
        {"triangles whose boxes overlap, apart across a diagonal",
         [](FGShape& s) {
             pen(s, 1, 0);
             polygon(s, {{0, 0}, {1000, 0}, {0, 1000}});
             polygon(s, {{1000, 100}, {1000, 1000}, {100, 1000}});
         },
         {}},
        {"a stroke without fill over a filled square",
         [](FGShape& s) {
             pen(s, 1, 0);
             polygon(s, square(0, 0, 1000));
             pen(s, 0, 0, 1);
             polygon(s, square(200, 200, 1000));
         },
         {}},
        {"one path",
         [](FGShape& s) {
             pen(s, 1, 0);
             polygon(s, square(0, 0, 1000));
         },
         {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        FGShape shape;
        ASSERT_TRUE(shape.fillStyles.append(solid(0, 0, 0)));
        ASSERT_TRUE(shape.fillStyles.append(solid(0, 0, 255)));
        c.draw(shape);
        EXPECT_EQ(layerStarts(shape), c.starts);
    }
}

// A chart's shape of many boxes side by side, every other one with a box
// on top that overlaps it: each top box begins a layer, nothing else.
TEST(PathLayers, ManyPathsSideBySideBeginALayerOnlyWhereTheyOverlap)
{
    FGShape shape;
    ASSERT_TRUE(shape.fillStyles.append(solid(0, 0, 0)));
    pen(shape, 1, 0);
    std::vector<int> expected;
    int path = 0;
    for (int i = 0; i < 20000; ++i) {
        polygon(shape, {{i * 100, 0}, {i * 100 + 100, 0}, {i * 100 + 100, 5000}, {i * 100, 5000}});
        ++path;
        if (i % 2 == 0) {
            polygon(shape, square(i * 100 + 10, 1000, 80));
            expected.push_back(path++);
        }
    }
    EXPECT_EQ(layerStarts(shape), expected);
}

// Boxes in the hole of a frame whose hole is drawn with many edges: each
// pair reads the frame's edges, so past a budget linear in the shape's
// edges the later boxes count as overlapping unread (a layer each) instead
// of every pair reading the long frame again.
TEST(PathLayers, PairsPastTheBudgetCountAsOverlapping)
{
    for (int boxes : {10, 3000}) {
        SCOPED_TRACE(boxes);
        FGShape shape;
        ASSERT_TRUE(shape.fillStyles.append(solid(0, 0, 0)));
        pen(shape, 1, 0);
        // The frame: its outside clockwise, its hole back round the other
        // way in 4,000 short edges, both one path.
        polygon(shape, square(0, 0, 200000));
        std::vector<FGPoint> hole;
        for (int i = 0; i < 1000; ++i)
            hole.push_back(FGPoint(1000, 1000 + i * 198));
        for (int i = 0; i < 1000; ++i)
            hole.push_back(FGPoint(1000 + i * 198, 199000));
        for (int i = 0; i < 1000; ++i)
            hole.push_back(FGPoint(199000, 199000 - i * 198));
        for (int i = 0; i < 1000; ++i)
            hole.push_back(FGPoint(199000 - i * 198, 1000));
        shape.addEdge(FGPoint(0, 0), hole[0]);
        for (size_t i = 0; i + 1 < hole.size(); ++i)
            shape.addEdge(hole[i], hole[i + 1]);
        shape.addEdge(hole.back(), hole[0]);
        shape.addEdge(hole[0], FGPoint(0, 0));
        for (int i = 0; i < boxes; ++i)
            polygon(shape, square(2000 + (i % 60) * 3000, 2000 + (i / 60) * 3000, 1000));
        std::vector<int> starts = layerStarts(shape);
        if (boxes == 10) {
            EXPECT_TRUE(starts.empty());
        } else {
            ASSERT_FALSE(starts.empty());
            EXPECT_GT(starts.front(), 1) << "the first pairs are read";
            EXPECT_EQ(starts.back(), boxes);
        }
    }
}

// Polygons of 4,000 edges just outside the long side of a triangle, inside
// its box: each pair reads the fill beside every polygon edge inside the
// box, which reads every edge of the triangle. A short triangle is read
// exactly (nothing overlaps); one of 60,000 edges would cost the fill of
// 4,000 x 60,000 points per polygon, so past the budget the polygons count
// as overlapping, each beginning a layer.
TEST(PathLayers, PairsWhoseFillIsReadBesideALongOutlineAreChargedToTheBudget)
{
    for (int teeth : {10, 30000}) {
        SCOPED_TRACE(teeth);
        int32_t const side = 2000000;
        int32_t const radius = 2000;
        int const polygons = 8;
        FGShape shape;
        ASSERT_TRUE(shape.fillStyles.append(solid(0, 0, 0)));
        pen(shape, 1, 0);
        // The triangle: along the top, down its long side, then up the left
        // side in teeth of two edges each.
        std::vector<FGPoint> triangle = {{0, 0}, {side, 0}};
        int32_t const step = side / teeth;
        for (int i = 0; i < teeth; ++i) {
            triangle.push_back(FGPoint(0, side - i * step));
            triangle.push_back(FGPoint(5, side - i * step - step / 2));
        }
        polygon(shape, triangle);
        // Each polygon's middle lies 1.2 radii beyond the long side (x + y
        // = side), the corner of its box nearest the triangle inside it.
        for (int k = 0; k < polygons; ++k) {
            double cx = side / 2 + (k - polygons / 2) * 3.0 * radius + 0.85 * radius;
            double cy = side / 2 - (k - polygons / 2) * 3.0 * radius + 0.85 * radius;
            std::vector<FGPoint> round;
            for (int i = 0; i < 4000; ++i) {
                double a = 2.0 * M_PI * i / 4000.0;
                round.push_back(
                    FGPoint(int32_t(std::lround(cx + radius * std::cos(a))), int32_t(std::lround(cy + radius * std::sin(a)))));
            }
            polygon(shape, round);
        }
        std::vector<int> starts = layerStarts(shape);
        if (teeth == 10) {
            EXPECT_TRUE(starts.empty());
        } else {
            std::vector<int> all;
            for (int k = 1; k <= polygons; ++k)
                all.push_back(k);
            EXPECT_EQ(starts, all);
        }
    }
}

// Squares piled on one another, a path each: each later one begins a layer
// as soon as one earlier square is found to share its area, not after it
// has been paired with every earlier square (50,000 squares would make
// over a billion pairs).
TEST(PathLayers, PiledBoxesStopAtTheFirstEarlierOneTheyOverlap)
{
    int const squares = 50000;
    FGShape shape;
    ASSERT_TRUE(shape.fillStyles.append(solid(0, 0, 0)));
    pen(shape, 1, 0);
    for (int i = 0; i < squares; ++i)
        polygon(shape, square(0, 0, 1000));
    std::vector<int> starts = layerStarts(shape);
    ASSERT_EQ(starts.size(), size_t(squares - 1));
    for (int k = 0; k < squares - 1; ++k)
        ASSERT_EQ(starts[size_t(k)], k + 1);
}
