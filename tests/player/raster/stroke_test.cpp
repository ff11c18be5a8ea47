#include "player/raster/sw_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "player/raster/raster_fixture.h"

using namespace rastertest;

namespace {

// Shape coordinates in pixels; a line width of n is n pixels.
ZFMatrix const kPixels = matrixOf(1, 1, 0, 0, 0, 0);

TEST(Strokes, HairlineIsOnePixelWideWithRoundEnds)
{
    // Width 0 from (5.5, 5.5) to (15.5, 5.5): the rectangle covers row 5
    // from 5.5 to 15.5, the caps (radius 0x8001) round its ends.
    Canvas canvas(24, 12, kWhite);
    ShapeMaker s(0, 1);
    ZFLineStyle* line = s.stroke(0, 0, kBlack);
    s.moveTo(11, 11);
    s.lineTo(31, 11, nullptr, nullptr, line);
    ASSERT_TRUE(canvas.draw->drawShape(matrixOf(0.5f, 0.5f, 0, 0, 0, 0), nullptr, s.finish()));
    for (int x = 0; x < 24; ++x) {
        EXPECT_EQ(canvas.channel(x, 4), 255) << x;
        EXPECT_EQ(canvas.channel(x, 6), 255) << x;
    }
    EXPECT_EQ(canvas.channel(4, 5), 255);
    for (int x = 6; x <= 14; ++x)
        EXPECT_EQ(canvas.channel(x, 5), 0) << x;
    EXPECT_EQ(canvas.channel(16, 5), 255);
    // The ends: the half pixel the rectangle covers and half a disc.
    for (int x : {5, 15}) {
        EXPECT_GT(canvas.channel(x, 5), 10) << x;
        EXPECT_LT(canvas.channel(x, 5), 100) << x;
    }
}

TEST(Strokes, ThinLinesAreOnePixelWide)
{
    // A line of 1 twip at 1/20 pixel per twip: drawn one pixel wide.
    Canvas canvas(20, 10, kWhite);
    ShapeMaker s(0, 1);
    ZFLineStyle* line = s.stroke(0, 1, kBlack);
    s.moveTo(100, 100); // (5, 5)
    s.lineTo(300, 100, nullptr, nullptr, line);
    ASSERT_TRUE(canvas.draw->drawShape(matrixOf(0.05f, 0.05f, 0, 0, 0, 0), nullptr, s.finish()));
    // From y = 4.5 to 5.5: rows 4 and 5 each hold 2 sub-rows of 4.
    EXPECT_EQ(canvas.channel(10, 4), 128);
    EXPECT_EQ(canvas.channel(10, 5), 128);
    EXPECT_EQ(canvas.channel(10, 3), 255);
    EXPECT_EQ(canvas.channel(10, 6), 255);
}

TEST(Strokes, JoinsBelowAndBeyondFortyDegrees)
{
    // A 200-pixel line turning at (150, 100). Turning by less than 40
    // degrees the two rectangles are joined straight across their outer
    // corners; by more, a circle of the line's radius rounds the corner. A
    // pixel 98 pixels out along the outer bisector lies beyond the straight
    // join but inside the circle.
    struct Case {
        double degrees;
        int px, py;
        int value;
    } const cases[] = {
        {35.0, 179, 6, 255},
        {45.0, 187, 9, 0},
    };
    for (Case const& c : cases) {
        Canvas canvas(300, 300, kWhite);
        ShapeMaker s(0, 1);
        ZFLineStyle* line = s.stroke(0, 200, kBlack);
        double t = c.degrees * 3.14159265358979 / 180.0;
        s.moveTo(20, 100);
        s.lineTo(150, 100, nullptr, nullptr, line);
        s.lineTo(150 + int(std::lround(100 * std::cos(t))), 100 + int(std::lround(100 * std::sin(t))), nullptr,
                 nullptr, line);
        ASSERT_TRUE(canvas.draw->drawShape(kPixels, nullptr, s.finish()));
        EXPECT_EQ(canvas.channel(c.px, c.py), c.value) << c.degrees;
        // The line itself either way.
        EXPECT_EQ(canvas.channel(150, 100), 0);
        EXPECT_EQ(canvas.channel(60, 10), 0);
    }
}

TEST(Strokes, TranslucentOverlapsArePaintedOncePerStyleRun)
{
    // Black at alpha 128 over white: 127 painted once, 63 twice. A cross of
    // two lines of one style, and with something between them.
    ZFColor const grey = zfColor(0, 0, 0, 128);
    enum Between { kNothing, kOtherStyle, kZeroLength, kCorner };
    struct Case {
        char const* name;
        Between between;
        int crossing;
    } const cases[] = {
        {"one style, one after the other", kNothing, 127},
        {"another line style between", kOtherStyle, 63},
        {"a zero-length piece between", kZeroLength, 63},
        {"a corner of one polyline", kCorner, 127},
    };
    for (Case const& c : cases) {
        Canvas canvas(40, 40, kWhite);
        ShapeMaker s(0, 2);
        ZFLineStyle* a = s.stroke(0, 4, grey);
        ZFLineStyle* b = s.stroke(1, 2, zfColor(0, 0, 255, 255));
        if (c.between == kCorner) {
            s.moveTo(4, 20);
            s.lineTo(20, 20, nullptr, nullptr, a);
            s.lineTo(20, 36, nullptr, nullptr, a);
        } else {
            s.moveTo(4, 20);
            s.lineTo(36, 20, nullptr, nullptr, a);
            if (c.between == kOtherStyle) {
                s.moveTo(2, 2);
                s.lineTo(10, 2, nullptr, nullptr, b);
            } else if (c.between == kZeroLength) {
                s.lineTo(36, 20, nullptr, nullptr, a);
            }
            s.moveTo(20, 4);
            s.lineTo(20, 36, nullptr, nullptr, a);
        }
        ZFShape* shape = s.finish();
        // One outline part: the painting is what differs.
        for (int i = 1; i < shape->edges.count; ++i)
            shape->edges.data[i].startsOutline = 0;
        ASSERT_TRUE(canvas.draw->drawShape(kPixels, nullptr, shape));
        EXPECT_EQ(canvas.channel(20, 20), c.crossing) << c.name;
        EXPECT_EQ(canvas.channel(10, 20), 127) << c.name;
        EXPECT_EQ(canvas.channel(20, 30), 127) << c.name;
        EXPECT_EQ(canvas.channel(30, 30), 255) << c.name;
    }
}

TEST(Strokes, ZeroLengthAndOutsidePieces)
{
    struct Case {
        char const* name;
        int x0, y0, x1, y1;
        int px, py;
        int value;
    } const cases[] = {
        {"zero length draws nothing, no caps", 10, 5, 10, 5, 10, 5, 255},
        // Width 10: a line 3 pixels above the target still reaches rows 0
        // and 1.
        {"just above the target", 0, -3, 20, -3, 10, 1, 0},
        {"far above the target", 0, -30, 20, -30, 10, 0, 255},
        {"just left of the target", -4, 0, -4, 10, 0, 5, 0},
    };
    for (Case const& c : cases) {
        Canvas canvas(20, 10, kWhite);
        ShapeMaker s(0, 1);
        ZFLineStyle* line = s.stroke(0, 10, kBlack);
        s.moveTo(c.x0, c.y0);
        s.lineTo(c.x1, c.y1, nullptr, nullptr, line);
        ASSERT_TRUE(canvas.draw->drawShape(kPixels, nullptr, s.finish()));
        EXPECT_EQ(canvas.channel(c.px, c.py), c.value) << c.name;
        if (c.value == 255) {
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 20; ++x)
                    ASSERT_EQ(canvas.channel(x, y), 255) << c.name;
        }
    }
}

TEST(Strokes, CurvedLineIsARibbon)
{
    // A ring of eight curves, 2 pixels wide (32 units at 1/16 pixel),
    // radius 20 around (30, 30).
    Canvas canvas(60, 60, kWhite);
    ShapeMaker s(0, 1);
    ZFLineStyle* line = s.stroke(0, 32, kBlack);
    double const a = 20 * 0.70710678, b = 20 * 0.41421356;
    double const arcs[8][6] = {
        {a, -a, 20, -b, 20, 0}, {20, 0, 20, b, a, a},    {a, a, b, 20, 0, 20},    {0, 20, -b, 20, -a, a},
        {-a, a, -20, b, -20, 0}, {-20, 0, -20, -b, -a, -a}, {-a, -a, -b, -20, 0, -20}, {0, -20, b, -20, a, -a},
    };
    s.moveTo(30 * 16 + int(std::lround(arcs[0][0] * 16)), 30 * 16 + int(std::lround(arcs[0][1] * 16)));
    for (auto const& arc : arcs)
        s.curveTo(30 * 16 + int(std::lround(arc[2] * 16)), 30 * 16 + int(std::lround(arc[3] * 16)),
                  30 * 16 + int(std::lround(arc[4] * 16)), 30 * 16 + int(std::lround(arc[5] * 16)), nullptr,
                  nullptr, line);
    ZFShape* shape = s.finish();
    // The last arc ends where the first began: one run all round.
    shape->edges.data[7].x1 = shape->edges.data[0].x0;
    shape->edges.data[7].y1 = shape->edges.data[0].y0;
    ASSERT_TRUE(canvas.draw->drawShape(matrixOf(1.0f / 16, 1.0f / 16, 0, 0, 0, 0), nullptr, shape));
    EXPECT_EQ(canvas.channel(30, 30), 255);  // the centre
    EXPECT_EQ(canvas.channel(50, 30), 0);    // on the ring at the right
    EXPECT_EQ(canvas.channel(30, 10), 0);    // at the top
    EXPECT_EQ(canvas.channel(44, 44), 0);    // on the diagonal (20 / sqrt 2 = 14.1)
    EXPECT_EQ(canvas.channel(40, 40), 255);  // inside
    EXPECT_EQ(canvas.channel(56, 30), 255);  // outside
}

TEST(Strokes, CapsStayRoundWhenOversampling)
{
    // A dot: a line of width 20 and length 1, drawn on a target three times
    // as wide and reduced. Its extent across and down agree.
    for (bool oversample : {false, true}) {
        Canvas canvas(60, 60, kWhite, oversample);
        ShapeMaker s(0, 1);
        ZFLineStyle* line = s.stroke(0, 20, kBlack);
        s.moveTo(30, 30);
        s.lineTo(30, 31, nullptr, nullptr, line);
        ZFMatrix m = kPixels;
        if (oversample)
            m.sx = 3.0f;
        ASSERT_TRUE(canvas.draw->drawShape(m, nullptr, s.finish()));
        if (oversample)
            zfDownsample3x(60, 60, canvas.draw->pixels);
        auto dark = [&](int x, int y) {
            uint8_t const* p = canvas.draw->pixels + (size_t(y) * 60 + size_t(x)) * 4;
            return p[1] < 128;
        };
        int across = 0, down = 0;
        for (int i = 0; i < 60; ++i) {
            across += dark(i, 30) ? 1 : 0;
            down += dark(30, i) ? 1 : 0;
        }
        EXPECT_NEAR(across, 20, 1) << oversample;
        EXPECT_NEAR(down, 21, 1) << oversample;
    }
}

} // namespace

namespace {

TEST(Strokes, ExtremeGeometryDrawsAndReturns)
{
    // Shapes with points across the whole 32-bit range, curves and lines of
    // every width, under matrices that are huge, tiny, infinite or NaN,
    // filled both ways: every draw returns, inside the target's memory.
    float const inf = std::numeric_limits<float>::infinity();
    float const nan = std::numeric_limits<float>::quiet_NaN();
    ZFMatrix const matrices[] = {
        matrixOf(1, 1, 0, 0, 0, 0),
        matrixOf(1e-3f, 1e-3f, 0, 0, 5, 5),
        matrixOf(1e6f, -1e6f, 3, -2, 0, 0),
        matrixOf(inf, 1, 0, 0, 0, 0),
        matrixOf(nan, nan, 0, 0, 0, 0),
        matrixOf(0, 0, 0, 0, 0, 0),
        matrixOf(0.7f, 0.7f, 0.7f, -0.7f, 10, -10),
    };
    uint32_t seed = 12345;
    auto next = [&]() {
        seed = seed * 1103515245u + 12345u;
        return seed;
    };
    for (ZFMatrix const& m : matrices) {
        for (int mode = 0; mode < 2; ++mode) {
            for (bool oversample : {false, true}) {
                Canvas canvas(50, 40, kWhite, oversample);
                ShapeMaker s(2, 2);
                ZFFillStyle* f0 = s.solid(0, zfColor(10, 20, 30, 200));
                ZFFillStyle* f1 = s.solid(1, kBlack);
                ZFLineStyle* l0 = s.stroke(0, int32_t(next()), zfColor(0, 0, 255, 128));
                ZFLineStyle* l1 = s.stroke(1, 30, kBlack);
                for (int i = 0; i < 60; ++i) {
                    uint32_t r = next();
                    int32_t x = (r & 1) ? int32_t(next()) : int32_t(next() % 200) - 50;
                    int32_t y = (r & 2) ? int32_t(next()) : int32_t(next() % 160) - 40;
                    ZFFillStyle* a = (r & 4) ? f0 : nullptr;
                    ZFFillStyle* b = (r & 8) ? f1 : nullptr;
                    ZFLineStyle* l = (r & 16) ? l0 : ((r & 32) ? l1 : nullptr);
                    if (r & 64)
                        s.moveTo(int32_t(next() % 200), int32_t(next() % 160));
                    if (r & 128)
                        s.curveTo(int32_t(next()), int32_t(next() % 100), x, y, a, b, l);
                    else
                        s.lineTo(x, y, a, b, l);
                }
                canvas.draw->postScriptPaths = uint8_t(mode);
                EXPECT_TRUE(canvas.draw->drawShape(m, nullptr, s.finish()));
            }
        }
    }
}

} // namespace
