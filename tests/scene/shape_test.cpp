/*
 * Builds small shapes through the pen and the shape builders and compares the stored edges, exact
 * integers included, with lists written out by hand. Edges are copied out of the shape into plain
 * values that can be compared and printed, and the expected lists are put together from closed
 * paths in drawing order. Order, direction, fill sides and the new path flag therefore all count,
 * not just the outline. The remaining tests cover bounds, style lookup and what a shape reports
 * when an edge could not be stored. Pen settings stay in a shape between calls, so the order of
 * calls within a test matters.
 */
#include "scene/shape.h"

#include "support/alloc_failure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct E {
    bool straight;
    FGPoint from, control, to;
    int fill0, fill1, line;
    bool newPath;
};

// The control point counts for curves only, so the expected straight edges can carry a default
// point there whatever the shape stored.
bool operator==(E const& a, E const& b)
{
    return a.straight == b.straight && a.from == b.from && a.to == b.to && (a.straight || a.control == b.control)
        && a.fill0 == b.fill0 && a.fill1 == b.fill1 && a.line == b.line && a.newPath == b.newPath;
}

// GoogleTest prints values through this operator, so a failed comparison of edge lists shows
// readable edges instead of raw bytes.
std::ostream& operator<<(std::ostream& os, E const& e)
{
    os << (e.straight ? "line " : "curve ") << "(" << e.from.x << "," << e.from.y << ")";
    if (!e.straight)
        os << " c(" << e.control.x << "," << e.control.y << ")";
    return os << " -> (" << e.to.x << "," << e.to.y << ") styles " << e.fill0 << "/" << e.fill1 << "/" << e.line
              << (e.newPath ? " new path" : "");
}

std::vector<E> edgesOf(FGShape const& s)
{
    std::vector<E> out;
    for (int i = 0; i < s.edges.count; ++i) {
        FGShapeEdge const& e = s.edges.data[i];
        out.push_back({e.isStraight, e.from, e.control, e.to, e.fill0, e.fill1, e.line, e.newPath});
    }
    return out;
}

// Straight edges around a closed path of points, the first starting a path.
std::vector<E> path(std::vector<FGPoint> const& p, int fill0, int fill1, int line, bool newPath = true)
{
    std::vector<E> out;
    // The modulo closes the path: with four points the last edge runs from p[3] back to p[0]. With
    // newPath false no edge carries the flag, which describes a second contour that continues the
    // path before it.
    for (size_t i = 0; i < p.size(); ++i)
        out.push_back({true, p[i], FGPoint(), p[(i + 1) % p.size()], fill0, fill1, line, newPath && i == 0});
    return out;
}

// The left list is taken by value, so appending leaves the caller's list alone and several paths
// can be chained in one expression.
std::vector<E> operator+(std::vector<E> a, std::vector<E> const& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

FGFillStyle solid(unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255)
{
    FGFillStyle f;
    f.type = FGFillStyle::kSolid;
    f.red = r;
    f.green = g;
    f.blue = b;
    f.alpha = a;
    return f;
}

// Later tests lean on these defaults: penNewPath is set from the start, so a first edge is flagged
// without the test asking for it, and keepDegenerate is off until a test turns it on.
TEST(FGShape, NewShape)
{
    FGShape s;
    EXPECT_EQ(s.kind, FGChar::kShape);
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(s.penNewPath);
    EXPECT_TRUE(s.dirty);
    EXPECT_FALSE(s.keepDegenerate);
    EXPECT_EQ(s.records, nullptr);
    EXPECT_TRUE(s.used);
    EXPECT_EQ(s.refCount(), 0);
}

TEST(FGShape, AddRect)
{
    FGShape s;
    s.penFill0 = 2;
    s.penLine = 1;
    // The corners are given far one first, and the outline still starts at the smaller one. The
    // far sides lie one unit further out, so 100 x 50 gives edges at 101 and 51.
    s.addRect(FGPoint(100, 50), FGPoint(0, 0));
    EXPECT_EQ(edgesOf(s), path({{0, 0}, {0, 51}, {101, 51}, {101, 0}}, 2, 0, 1));
    s.updateBounds();
    EXPECT_TRUE(s.bounds == FGRect(0, 101, 0, 51));
    EXPECT_FALSE(s.empty());
}

TEST(FGShape, DegenerateEdges)
{
    FGShape s;
    s.addEdge(FGPoint(5, 5), FGPoint(5, 5));
    EXPECT_EQ(s.edges.count, 0);
    // Unlike addEdge, addLine stores an edge without length even while keepDegenerate is off.
    s.addLine(FGPoint(5, 5), FGPoint(5, 5));
    EXPECT_EQ(s.edges.count, 1);
    s.keepDegenerate = true;
    s.addEdge(FGPoint(5, 5), FGPoint(5, 5));
    EXPECT_EQ(s.edges.count, 2);

    // A band whose inner path shrinks to a point keeps only the outer one.
    FGShape band;
    // Half of the width goes each way: the outer path runs from -10 to 30, while the inner one has
    // both sides at 10, since 0 + 10 = 20 - 10.
    band.addRectBand(FGPoint(0, 0), FGPoint(20, 20), 20);
    EXPECT_EQ(band.edges.count, 4);
    FGShape kept;
    kept.keepDegenerate = true;
    kept.addRectBand(FGPoint(0, 0), FGPoint(20, 20), 20);
    EXPECT_EQ(kept.edges.count, 8);
}

TEST(FGShape, RectangleBuilders)
{
    const FGPoint p0(0, 0), p1(100, 50);
    // A width of 10 moves each side by 5 out and in. The outer and inner paths run in opposite
    // directions; innerBack has the inner corners in the direction of the outer path.
    const auto outer = std::vector<FGPoint>{{-5, -5}, {-5, 55}, {105, 55}, {105, -5}};
    const auto inner = std::vector<FGPoint>{{5, 5}, {95, 5}, {95, 45}, {5, 45}};
    const auto innerBack = std::vector<FGPoint>{{5, 5}, {5, 45}, {95, 45}, {95, 5}};

    FGShape band;
    band.penFill0 = 3;
    band.addRectBand(p1, p0, 10);
    // A width of zero adds no edges, so the list below holds the first band alone.
    band.addRectBand(p0, p1, 0);
    EXPECT_EQ(edgesOf(band), path(outer, 3, 0, 0) + path(inner, 3, 0, 0, false));

    FGShape frame;
    frame.penFill1 = 4;
    frame.addRectFrame(p0, p1, 10, solid(1, 2, 3));
    // Without width neither edges nor a fill style are added, and the pen keeps the style of the
    // first frame.
    frame.addRectFrame(p0, p1, 0, solid(9, 9, 9));
    ASSERT_EQ(frame.fillStyles.count, 1);
    EXPECT_EQ(frame.fillStyles.data[0].red, 1);
    // Style indices start at 1, so the first appended style is 1. The builder leaves the pen on it
    // and clears the fill 1 set above.
    EXPECT_EQ(frame.penFill0, 1);
    EXPECT_EQ(frame.penFill1, 0);
    EXPECT_EQ(edgesOf(frame), path(outer, 1, 0, 0) + path(inner, 1, 0, 0, false));

    FGShape bordered;
    bordered.penFill0 = 1;
    bordered.penFill1 = 2;
    bordered.addBorderedRect(p0, p1, 10);
    EXPECT_EQ(edgesOf(bordered),
              path(innerBack, 1, 2, 0) + path({{-5, -5}, {105, -5}, {105, 55}, {-5, 55}}, 0, 2, 0, false));

    FGShape plain;
    plain.penFill0 = 1;
    plain.penFill1 = 2;
    // Without a border only the interior is drawn, and its edges carry fill 0 alone although the
    // pen has a fill 1.
    plain.addBorderedRect(p0, p1, 0);
    EXPECT_EQ(edgesOf(plain), path({{0, 0}, {0, 50}, {100, 50}, {100, 0}}, 1, 0, 0));
    FGShape nothing;
    nothing.addBorderedRect(p0, p1, 0);
    EXPECT_EQ(nothing.edges.count, 0);

    FGShape framed;
    framed.addFramedRect(p0, p1, 10, solid(7, 7, 7), solid(1, 1, 1));
    ASSERT_EQ(framed.fillStyles.count, 2);
    EXPECT_EQ(framed.fillStyles.data[0].red, 1); // frame first
    EXPECT_EQ(framed.fillStyles.data[1].red, 7);
    EXPECT_EQ(edgesOf(framed), path(outer, 1, 0, 0) + path(inner, 1, 0, 0, false) + path(innerBack, 2, 0, 0));

    FGShape interiorOnly;
    interiorOnly.addFramedRect(p0, p1, 0, solid(7, 7, 7), solid(1, 1, 1));
    ASSERT_EQ(interiorOnly.fillStyles.count, 1);
    EXPECT_EQ(interiorOnly.fillStyles.data[0].red, 7);
    EXPECT_EQ(edgesOf(interiorOnly), path({{0, 0}, {0, 50}, {100, 50}, {100, 0}}, 1, 0, 0));

    FGShape quad;
    quad.penFill1 = 5;
    // The second and third corners coincide, so that side has no length and is dropped, leaving
    // three edges. Fill 0 comes from the argument, fill 1 from the pen.
    quad.addQuad(FGPoint(0, 0), FGPoint(10, 0), FGPoint(10, 0), FGPoint(0, 10), 3);
    EXPECT_EQ(edgesOf(quad), (std::vector<E>{{true, {0, 0}, {}, {10, 0}, 3, 5, 0, true},
                                             {true, {10, 0}, {}, {0, 10}, 3, 5, 0, false},
                                             {true, {0, 10}, {}, {0, 0}, 3, 5, 0, false}}));
}

TEST(FGShape, FramedRectTakesItsOwnStyles)
{
    // The styles passed in live in the array the builder appends to; the
    // first append moves it.
    FGShape s;
    for (int i = 0; i < 8; ++i)
        s.fillStyles.append(solid(static_cast<unsigned char>(i), 0, 0));
    // The test means something only if the next append has to grow the array; this stops it should
    // the growth steps change.
    ASSERT_EQ(s.fillStyles.count, s.fillStyles.capacity);
    s.addFramedRect(FGPoint(0, 0), FGPoint(100, 50), 10, s.fillStyles.data[6], s.fillStyles.data[5]);
    ASSERT_EQ(s.fillStyles.count, 10);
    EXPECT_EQ(s.fillStyles.data[8].red, 5);
    EXPECT_EQ(s.fillStyles.data[9].red, 6);
}

TEST(FGShape, Ellipse)
{
    FGShape flat;
    flat.addEllipse(FGPoint(5, 0), FGPoint(5, 100));
    flat.addEllipse(FGPoint(0, 7), FGPoint(100, 7));
    EXPECT_EQ(flat.edges.count, 0);

    FGShape s;
    s.addEllipse(FGPoint(0, 0), FGPoint(100, 100));
    std::vector<E> e = edgesOf(s);
    ASSERT_EQ(e.size(), 8u);
    // With radius 50 the point at 45 degrees is 35.36 from the centre on each axis, giving (85,
    // 15). The control point lies 50 * tan(22.5 degrees) = 20.71 above the centre, giving y = 29.
    EXPECT_EQ(e[0], (E{false, {100, 50}, {100, 29}, {85, 15}, 0, 0, 0, true}));
    EXPECT_EQ(e[1], (E{false, {85, 15}, {71, 0}, {50, 0}, 0, 0, 0, false}));
    for (size_t i = 0; i < e.size(); ++i) {
        EXPECT_FALSE(e[i].straight);
        EXPECT_EQ(e[i].to, e[(i + 1) % e.size()].from);
    }
    s.updateBounds();
    EXPECT_TRUE(s.bounds == FGRect(0, 100, 0, 100));

    // A circle of radius 1 has no room for curves.
    FGShape small;
    small.addCircle(FGPoint(0, 0), 1);
    EXPECT_EQ(edgesOf(small), path({{1, 0}, {0, 0}, {0, 1}, {1, 1}}, 0, 0, 0));
    FGShape kept;
    kept.keepDegenerate = true;
    kept.addCircle(FGPoint(0, 0), 1);
    EXPECT_EQ(kept.edges.count, 8);
}

TEST(FGShape, HalfCircles)
{
    FGShape s;
    // Equal end points still give a half circle, here one of radius 10 that ends 20 further along
    // x.
    s.addHalfCircle(FGPoint(100, 100), FGPoint(100, 100));
    std::vector<E> e = edgesOf(s);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].from, FGPoint(100, 100));
    EXPECT_EQ(e[1].to, FGPoint(110, 110)); // bulges toward +y
    EXPECT_EQ(e[3].to, FGPoint(120, 100));
    EXPECT_TRUE(s.penHasPoint);
    EXPECT_EQ(s.penPoint, FGPoint(120, 100));
    EXPECT_TRUE(e[0].newPath); // the pen's flag, not the half circle's

    // Half circles that meet need no joining edge; others get one.
    FGShape joined;
    joined.addHalfCircle(FGPoint(0, 0), FGPoint(100, 0));
    joined.addHalfCircle(FGPoint(100, 0), FGPoint(100, 100));
    EXPECT_EQ(joined.edges.count, 8);
    for (int i = 0; i < joined.edges.count; ++i)
        EXPECT_FALSE(joined.edges.data[i].isStraight);
    joined.addHalfCircle(FGPoint(200, 100), FGPoint(300, 100));
    // Eight curves, one joining line and four more curves; the line is therefore at index 8.
    ASSERT_EQ(joined.edges.count, 13);
    EXPECT_EQ(edgesOf(joined)[8], (E{true, {100, 100}, {}, {200, 100}, 0, 0, 0, false}));
}

TEST(FGShape, Bounds)
{
    FGShape empty;
    FGLineStyle thick;
    thick.width = 20;
    empty.lineStyles.append(thick);
    empty.updateBounds();
    EXPECT_TRUE(empty.bounds == FGRect(0, 0, 0, 0));
    // Starts with other values so that the reset to an empty box shows.
    FGRect box(1, 2, 3, 4);
    EXPECT_FALSE(empty.getTransformedBounds(FGMatrix(), box));
    EXPECT_TRUE(box == FGRect());

    FGShape line;
    line.lineStyles.append(thick);
    line.penLine = 1;
    line.addLine(FGPoint(0, 0), FGPoint(100, 0));
    line.updateBounds();
    EXPECT_TRUE(line.bounds == FGRect(-10, 110, -10, 10));
    FGLineStyle odd;
    odd.width = 5;
    line.lineStyles.data[0] = odd; // (5 + 1) / 2
    line.updateBounds();
    EXPECT_TRUE(line.bounds == FGRect(-3, 103, -3, 3));

    FGShape curve;
    curve.addCurve(FGPoint(0, 0), FGPoint(50, -40), FGPoint(100, 0));
    curve.updateBounds();
    // The control point counts in full: the curve itself rises only to -20, but the box reaches
    // -40.
    EXPECT_TRUE(curve.bounds == FGRect(0, 100, -40, 0));
    EXPECT_TRUE(curve.getTransformedBounds(FGMatrix(2, 2, 0, 0, 10, 10.6f), box));
    // Every mapped coordinate gets 0.5 and is truncated toward zero, so a
    // negative one moves up: -69.4 becomes -68, and -40 becomes -39.
    EXPECT_TRUE(box == FGRect(10, 210, -68, 11));
    EXPECT_TRUE(curve.getTransformedBounds(FGMatrix(), box));
    EXPECT_TRUE(box == FGRect(0, 100, -39, 0));
    curve.lineStyles.append(thick);
    EXPECT_TRUE(curve.getTransformedBounds(FGMatrix(), box));
    // The style widens the box although no edge uses it, and after the rounding: -39 - 10 = -49.
    // Widening first would have turned the left side, -10 + 0.5, into -9.
    EXPECT_TRUE(box == FGRect(-10, 110, -49, 10));
}

TEST(FGShape, FindStyles)
{
    FGShape s;
    // Zero means not found; a found style gives its index counted from 1, and of equal styles the
    // first.
    EXPECT_EQ(s.findFillStyle(solid(1, 2, 3)), 0);
    s.fillStyles.append(solid(1, 2, 3));
    s.fillStyles.append(solid(1, 2, 3));
    s.fillStyles.append(solid(1, 2, 3, 4));
    EXPECT_EQ(s.findFillStyle(solid(1, 2, 3)), 1);
    EXPECT_EQ(s.findFillStyle(solid(1, 2, 3, 4)), 3);
    EXPECT_EQ(s.findFillStyle(solid(1, 2, 4)), 0);

    FGFillStyle grad;
    grad.type = FGFillStyle::kLinearGradient;
    grad.gradient.count = 2;
    grad.gradient.stops[0] = {0, 0, 0, 255, 0};
    grad.gradient.stops[1] = {9, 9, 9, 255, 255};
    grad.gradient.stops[5] = {1, 1, 1, 1, 1};
    s.fillStyles.append(grad);
    FGFillStyle same = grad;
    same.gradient.stops[5] = {7, 7, 7, 7, 7}; // beyond the count
    same.red = 99;                             // not part of a gradient
    EXPECT_EQ(s.findFillStyle(same), 4);
    // Negative zero equals zero as a float but differs in its bits, so the styles count as
    // different.
    same.matrix.tx = -0.0f; // bit for bit
    EXPECT_EQ(s.findFillStyle(same), 0);
    same = grad;
    same.gradient.stops[1].ratio = 254;
    EXPECT_EQ(s.findFillStyle(same), 0);
    same = grad;
    same.type = FGFillStyle::kRadialGradient;
    EXPECT_EQ(s.findFillStyle(same), 0);

    FGFillStyle bitmap;
    bitmap.type = FGFillStyle::kClippedBitmap;
    bitmap.bitmap = 3;
    s.fillStyles.append(bitmap);
    EXPECT_EQ(s.findFillStyle(bitmap), 5);
    bitmap.bitmap = 4;
    EXPECT_EQ(s.findFillStyle(bitmap), 0);

    FGFillStyle unknown;
    unknown.type = 7;
    s.fillStyles.append(unknown);
    // A fill of an unknown type is never matched, not even by an identical copy.
    EXPECT_EQ(s.findFillStyle(unknown), 0);

    FGLineStyle a, b;
    a.width = 20;
    a.alpha = 255;
    b = a;
    b.blue = 1;
    s.lineStyles.append(a);
    s.lineStyles.append(b);
    EXPECT_EQ(s.findLineStyle(b), 2);
    b.width = 21;
    EXPECT_EQ(s.findLineStyle(b), 0);
}

TEST(FGShape, LostEdgeMarksTheShapeIncomplete)
{
    FGShape s;
    for (int i = 0; i < 8; ++i)
        s.addLine(FGPoint(i, 0), FGPoint(i + 1, 0));
    {
        // Allocations fail until the end of this block. The eight edges before it fill the array,
        // so the ninth needs memory and is lost.
        ZBAllocFailure noMemory;
        s.addLine(FGPoint(8, 0), FGPoint(9, 0));
    }
    EXPECT_EQ(s.edges.count, 8);
    EXPECT_TRUE(s.incomplete);
    // Memory is available again here, so the failure comes from the lost edge. The records object
    // still exists, marked as failed.
    EXPECT_FALSE(s.compileRecords(nullptr, true, false));
    ASSERT_NE(s.records, nullptr);
    EXPECT_TRUE(s.records->failed);
}

TEST(FGShape, PenIndicesBeyondTheEdgeFieldsMarkTheShapeIncomplete)
{
    struct Case {
        int32_t fill0, fill1, line;
        bool stored;
    };
    int32_t const top = FGShape::kMaxStyleIndex;
    Case const cases[] = {
        {top, top, top, true},
        {top + 1, 0, 0, false},
        {0, top + 1, 0, false},
        {0, 0, top + 1, false},
        {65536 + 1, 0, 0, false}, // would wrap to index 1
        {0, 0, INT32_MAX, false},
        {INT16_MIN - 1, 0, 0, false},
    };
    for (Case const& c : cases) {
        FGShape s;
        s.penFill0 = c.fill0;
        s.penFill1 = c.fill1;
        s.penLine = c.line;
        s.addLine(FGPoint(0, 0), FGPoint(1, 0));
        SCOPED_TRACE(::testing::Message() << c.fill0 << "/" << c.fill1 << "/" << c.line);
        EXPECT_EQ(s.incomplete, !c.stored);
        // Ends the test on a mismatch, since the checks below read the first edge.
        ASSERT_EQ(s.edges.count, c.stored ? 1 : 0);
        if (c.stored) {
            EXPECT_EQ(s.edges.data[0].fill0, c.fill0);
            EXPECT_EQ(s.edges.data[0].fill1, c.fill1);
            EXPECT_EQ(s.edges.data[0].line, c.line);
        }
    }
}

} // namespace
