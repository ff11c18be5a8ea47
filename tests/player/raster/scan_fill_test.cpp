#include "player/raster/sw_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "player/raster/gradient_texture.h"
#include "player/raster/raster_fixture.h"
#include "player/runtime/button.h"
#include "support/alloc_failure.h"

using namespace rastertest;

namespace {

// ---------------------------------------------------------------------------
// Analytic rows: coverage from the tables
// ---------------------------------------------------------------------------

TEST(ScanFill, VerticalEdgesCoverByTheirFraction)
{
    // A white band from x to 30 over every row of a 40 x 8 black target;
    // its left edge is vertical at x: pixel floor(x) gets 256 - B[f][0] of
    // white on its right, f the fraction in eighths.
    struct Case {
        int quarters; // x in quarter pixels
        int pixel;
        int value;    // 255 x coverage >> 8
    } const cases[] = {
        {40, 10, 255}, // on the pixel boundary: all right of it
        {41, 10, 191}, // 10.25: 256 - B[2][0] = 192
        {42, 10, 127}, // 10.5: 256 - B[4][0] = 128, an even blend
        {43, 10, 63},  // 10.75: 256 - B[6][0] = 64
    };
    for (Case const& c : cases) {
        Canvas canvas(40, 8);
        ShapeMaker s(1, 0);
        s.rect(c.quarters, -8, 120, 40, s.solid(0, kWhite));
        ASSERT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, s.finish()));
        for (int y = 0; y < 8; ++y) {
            EXPECT_EQ(canvas.channel(c.pixel - 1, y), 0) << c.quarters;
            EXPECT_EQ(canvas.channel(c.pixel, y), c.value) << c.quarters << " row " << y;
            EXPECT_EQ(canvas.channel(c.pixel + 1, y), 255) << c.quarters;
        }
    }
}

TEST(ScanFill, AnEdgeAtAHalfBlendsBothSidesEvenly)
{
    // Two fills meeting on one edge at x = 10.5, grey 200 on its left and
    // 100 on its right: (200 x 128 + 100 x 128) >> 8.
    Canvas canvas(20, 4);
    ShapeMaker s(2, 0);
    ZFFillStyle* left = s.solid(0, zfColor(200, 200, 200, 255));
    ZFFillStyle* right = s.solid(1, zfColor(100, 100, 100, 255));
    s.moveTo(0, -4);
    s.lineTo(42, -4, nullptr, left);
    s.lineTo(42, 20, right, left);
    s.lineTo(0, 20, nullptr, left);
    s.lineTo(0, -4, nullptr, left);
    s.moveTo(42, -4);
    s.lineTo(80, -4, nullptr, right);
    s.lineTo(80, 20, nullptr, right);
    s.lineTo(42, 20, nullptr, right);
    ZFShape* shape = s.finish();
    // One outline part: the right one is closed by the shared edge.
    shape->edges.data[4].startsOutline = 0;
    ASSERT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, shape));
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(canvas.rgb(9, y), (Bytes{200, 200, 200}));
        EXPECT_EQ(canvas.rgb(10, y), (Bytes{150, 150, 150})) << y;
        EXPECT_EQ(canvas.rgb(11, y), (Bytes{100, 100, 100}));
    }
}

TEST(ScanFill, SlopedEdgesTakeTheTables)
{
    // White above-right of an edge, black below-left; rows 2 to 7 are
    // analytic (the edge starts in row 0 and ends on the bottom of row 9).
    struct Case {
        char const* name;
        int x0, y0, x1, y1; // pixels
        int row;
        int firstPixel;
        std::vector<int> coverage; // from the tables, from firstPixel on
    } const cases[] = {
        // Steep, going right 1/4 pixel per row: s = 2.
        // Row 4: x 11 to 11.25: 256 - B[0][2].
        {"steep, top on a boundary", 10, 0, 15, 20, 4, 10, {0, 224, 256}},
        // Row 5: x 11.25 to 11.5: 256 - B[2][2].
        {"steep, inside one pixel", 10, 0, 15, 20, 5, 10, {0, 160, 256}},
        // Row 7: x 11.75 to 12: 256 - B[6][2], then B[8][2] in pixel 12.
        {"steep, reaching the next pixel", 10, 0, 15, 20, 7, 10, {0, 32, 256, 256}},
        // Shallow, 4 pixels per row: s = 2. Row 2: x 8 to 12: 256 - A[0][2]
        // in pixel 8, then B[2][2], B[4][2], B[6][2], B[8][2].
        {"shallow", 0, 0, 40, 10, 2, 7, {0, 32, 96, 160, 224, 256}},
        // Going left: pixel 32 (the current point on its left side) gets
        // A[8][2], then leftwards 256 - B[0][2], 256 - B[2][2], ...
        {"shallow, going left", 40, 0, 0, 10, 2, 27, {0, 256 - 224, 256 - 160, 256 - 96, 256 - 32, 256}},
    };
    for (Case const& c : cases) {
        Canvas canvas(50, 12);
        ShapeMaker s(1, 0);
        ZFFillStyle* white = s.solid(0, kWhite);
        // The edge runs downward with white on its +x side (above it going
        // right, below it going left), closed far away on that side.
        int farX = c.x1 > c.x0 ? 200 : 240;
        s.moveTo(c.x0 * 4, c.y0 * 4);
        s.lineTo(c.x1 * 4, c.y1 * 4, white, nullptr);
        s.lineTo(farX, c.y1 * 4, white, nullptr);
        s.lineTo(farX, -40, white, nullptr);
        s.lineTo(c.x0 * 4, -40, white, nullptr);
        s.lineTo(c.x0 * 4, c.y0 * 4, white, nullptr);
        ASSERT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, s.finish()));
        for (size_t i = 0; i < c.coverage.size(); ++i) {
            int expect = (255 * c.coverage[i]) >> 8;
            EXPECT_EQ(canvas.channel(c.firstPixel + int(i), c.row), expect) << c.name << " pixel " << i;
        }
    }
}

// ---------------------------------------------------------------------------
// Analytic rows: pixels crowded with parts
// ---------------------------------------------------------------------------

TEST(ScanFill, PartsNarrowerThanAnEighthCoverWhatTheyCover)
{
    // Many columns narrower than the tables' eighths in each pixel: each
    // pixel takes the mean of what they cover, however they fall on the
    // eighths; at their regular spacing the eighths would draw a pattern
    // of their phases instead (nothing for one, an eighth for another).
    // The columns are one part each or all one part, one shape.
    // Columns from above the target to below it, in 64ths: every row is
    // analytic.
    ZFColor const white = kWhite;
    ZFColor const red = zfColor(0, 0, 255, 255);
    ZFColor const green = zfColor(0, 200, 0, 255);
    auto regular = [](int first, int width, int period, int end, int fills) {
        std::vector<Strip> columns;
        for (int i = 0, x = first; x + width <= end; ++i, x += period)
            columns.push_back(Strip{x, x + width, i % fills});
        return columns;
    };
    struct Case {
        char const* name;
        std::vector<Strip> columns;
        std::vector<ZFColor> fills;
    } const cases[] = {
        {"columns of a 32nd, 3 32nds apart", regular(64, 2, 6, 64 * 23, 1), {white}},
        {"gaps of a 64th between columns of 5", regular(64, 5, 6, 64 * 23, 1), {white}},
        {"columns of 1 to 4 64ths, as far apart", irregularStrips(7u, 64, 64 * 23, false), {white}},
        {"red and green columns of 3 64ths that meet", regular(64, 3, 3, 64 * 23, 2), {red, green}},
    };
    int const width = 24;
    for (Case const& c : cases) {
        for (bool onePart : {false, true}) {
            Canvas canvas(width, 4);
            ShapeMaker s(int(c.fills.size()), 0);
            std::vector<ZFFillStyle*> fills;
            for (size_t i = 0; i < c.fills.size(); ++i)
                fills.push_back(s.solid(int(i), c.fills[i]));
            for (Strip const& column : c.columns)
                s.rect(column.from, -64, column.to, 6 * 64, fills[size_t(column.fill)]);
            ZFShape* shape = s.finish();
            for (int i = 1; onePart && i < shape->edges.count; ++i)
                shape->edges.data[i].startsOutline = 0;
            ASSERT_TRUE(canvas.draw->drawShape(sixtyFourths(), nullptr, shape)) << c.name;
            for (int x = 0; x < width; ++x) {
                std::vector<double> mean = coveredMean(c.columns, c.fills, x, kBlack);
                for (int y = 0; y < 4; ++y) {
                    for (int k = 0; k < 3; ++k) {
                        EXPECT_NEAR(canvas.channel(x, y, k), mean[size_t(k)], 1.5)
                            << c.name << (onePart ? ", one part" : ", a part each") << ": pixel " << x << ", " << y
                            << ", channel " << k;
                    }
                }
            }
        }
    }
}

TEST(ScanFill, PartsAsWideAsAnEighthKeepTheTables)
{
    // A white column from 10 + 5/64 to 10 + 55/64 inside one pixel, and one
    // that meets another at one place: their crossings lie an eighth apart
    // or more, or at one place, and the tables place them: 256 - B[0][0]
    // less 256 - B[6][0] of white, 192 (of an exact 200).
    Canvas canvas(20, 4);
    ShapeMaker s(2, 0);
    s.rect(64 * 10 + 5, -64, 64 * 10 + 55, 6 * 64, s.solid(0, kWhite));
    s.rect(64 * 14 + 5, -64, 64 * 14 + 30, 6 * 64, s.solid(1, zfColor(0, 0, 255, 255)));
    s.rect(64 * 14 + 30, -64, 64 * 14 + 55, 6 * 64, s.fill(0));
    ASSERT_TRUE(canvas.draw->drawShape(sixtyFourths(), nullptr, s.finish()));
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(canvas.rgb(10, y), (Bytes{191, 191, 191})) << y;
        // Red from the place the tables give 5/64 (256) to that of 30/64
        // (256 - B[3][0] = 161), then white to that of 55/64 (64): 95 and
        // 97 of an exact 100 each.
        EXPECT_EQ(canvas.rgb(14, y), (Bytes{(255 * 97) >> 8, (255 * 97) >> 8, (255 * 192) >> 8})) << y;
    }
}

// ---------------------------------------------------------------------------
// Supersampled rows
// ---------------------------------------------------------------------------

TEST(ScanFill, RectangleOnFractionalPixels)
{
    // White x 10.25-30.75, y 5.5-20.25 on black.
    Canvas canvas(40, 25);
    ShapeMaker s(1, 0);
    s.rect(41, 22, 123, 81, s.solid(0, kWhite));
    ASSERT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, s.finish()));
    // Full rows: the side pixels are 3/4 white: 255 x 192 >> 8.
    for (int y = 6; y < 20; ++y) {
        EXPECT_EQ(canvas.channel(10, y), 191) << y;
        EXPECT_EQ(canvas.channel(30, y), 191) << y;
        EXPECT_EQ(canvas.channel(20, y), 255) << y;
    }
    // The top row is sampled 4 x 4: the corner holds 2 sub-rows of 3
    // white samples, (6 x 255 + 8) >> 4; inside, 8 of 16.
    EXPECT_EQ(canvas.channel(10, 5), 96);
    EXPECT_EQ(canvas.channel(20, 5), 128);
    EXPECT_EQ(canvas.channel(30, 5), 96);
    // The bottom row: one sub-row.
    EXPECT_EQ(canvas.channel(10, 20), 48);
    EXPECT_EQ(canvas.channel(20, 20), 64);
    // Every row sums to its area of white within one level per pixel.
    for (int y = 0; y < 25; ++y) {
        double top = std::fmax(y, 5.5), bottom = std::fmin(y + 1, 20.25);
        double area = bottom > top ? (bottom - top) * 20.5 : 0.0;
        int sum = 0;
        for (int x = 0; x < 40; ++x)
            sum += canvas.channel(x, y);
        EXPECT_LE(std::fabs(sum - area * 255), 22.0) << y;
    }
}

TEST(ScanFill, ApexRowIsSampled)
{
    // A triangle whose apex (10, 2.5) lies in row 2: pixel 10 of that row
    // holds 2 sub-rows, each with the samples right of the edges' crossings.
    Canvas canvas(20, 8);
    ShapeMaker s(1, 0);
    s.polygon({40, 10, 8, 26, 72, 26}, s.solid(0, kWhite));
    ASSERT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, s.finish()));
    // Sub-rows 2 and 3 cover the apex: sub-row 2 crossings at 10 (both
    // edges: nothing between), sub-row 3 at 9.5 and 10.5, samples 38 to 41
    // (sub-pixels 40, 41 in pixel 10).
    EXPECT_EQ(canvas.channel(10, 2), (2 * 255 + 8) >> 4);
    EXPECT_EQ(canvas.channel(9, 2), (2 * 255 + 8) >> 4);
    EXPECT_EQ(canvas.channel(5, 2), 0);
    EXPECT_EQ(canvas.channel(10, 5), 255);
}

// ---------------------------------------------------------------------------
// Fill rules
// ---------------------------------------------------------------------------

TEST(ScanFill, TwoSidedNeighboursShareTheirEdge)
{
    // Two rectangles meeting at x = 10, each drawn on its own; at x = 10
    // two coincident edges name the two fills. Whichever comes first in the
    // row, the fill pairs are exchanged so the left fill ends and the right
    // one begins there.
    for (int order = 0; order < 2; ++order) {
        Canvas canvas(20, 4);
        ShapeMaker s(2, 0);
        ZFFillStyle* a = s.solid(0, zfColor(10, 20, 30, 255));
        ZFFillStyle* b = s.solid(1, zfColor(40, 50, 60, 255));
        if (order == 0) {
            s.rect(0, -4, 40, 20, a);
            s.rect(40, -4, 80, 20, b);
        } else {
            s.rect(40, -4, 80, 20, b);
            s.rect(0, -4, 40, 20, a);
        }
        ZFShape* shape = s.finish();
        // One outline part for both: only the first edge starts an outline.
        for (int i = 1; i < shape->edges.count; ++i)
            shape->edges.data[i].startsOutline = 0;
        ASSERT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, shape));
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(canvas.rgb(x, y), (Bytes{10, 20, 30})) << order << " " << x;
            for (int x = 10; x < 20; ++x)
                ASSERT_EQ(canvas.rgb(x, y), (Bytes{40, 50, 60})) << order << " " << x;
        }
    }
}

TEST(ScanFill, FillsThatMeetInsideAPixelShareItBetweenThem)
{
    // Two rectangles of one shape meeting at a fraction of pixel 10, each
    // drawn on its own over black, in one outline part or in two (which are
    // filled as two layers of one scan): the pixel is the two fills
    // weighted by their areas, with nothing of the black under them.
    ZFColor const left = zfColor(200, 200, 200, 255);
    ZFColor const right = zfColor(100, 100, 100, 255);
    struct Case {
        int quarters; // the seam's x in quarter pixels
        int value;    // (200 x (256 - c) + 100 x c) >> 8, c the area right of the seam
    } const cases[] = {
        {41, 125}, // c = 192
        {42, 150}, // c = 128
        {43, 175}, // c = 64
    };
    for (Case const& c : cases) {
        for (int order = 0; order < 2; ++order) {
            for (bool onePart : {true, false}) {
                Canvas canvas(20, 4);
                ShapeMaker s(2, 0);
                ZFFillStyle* a = s.solid(0, left);
                ZFFillStyle* b = s.solid(1, right);
                if (order == 0) {
                    s.rect(0, -4, c.quarters, 20, a);
                    s.rect(c.quarters, -4, 80, 20, b);
                } else {
                    s.rect(c.quarters, -4, 80, 20, b);
                    s.rect(0, -4, c.quarters, 20, a);
                }
                ZFShape* shape = s.finish();
                for (int i = 1; i < shape->edges.count && onePart; ++i)
                    shape->edges.data[i].startsOutline = 0;
                ASSERT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, shape));
                for (int y = 0; y < 4; ++y) {
                    EXPECT_EQ(canvas.rgb(9, y), (Bytes{200, 200, 200}));
                    EXPECT_EQ(canvas.channel(10, y), c.value)
                        << c.quarters << " order " << order << " one part " << onePart << " row " << y;
                    EXPECT_EQ(canvas.rgb(11, y), (Bytes{100, 100, 100}));
                }
            }
        }
    }
}

TEST(ScanFill, ATranslucentAndAnOpaqueFillShareAPixel)
{
    // A half-transparent fill (painted into a scratch row) and an opaque one
    // (whose colour the pixel takes directly) meeting at a fraction of pixel
    // 10, on either side, over black: the pixel is the two weighted by their
    // areas, the translucent one as it shows beside the seam.
    ZFColor const clear = zfColor(200, 200, 200, 128);
    ZFColor const opaque = zfColor(100, 100, 100, 255);
    int const covers[] = {192, 128, 64}; // the area right of the seam at 10.25, 10.5, 10.75
    for (int q = 0; q < 3; ++q) {
        for (bool clearLeft : {true, false}) {
            Canvas canvas(20, 4);
            ShapeMaker s(2, 0);
            ZFFillStyle* a = s.solid(0, clearLeft ? clear : opaque);
            ZFFillStyle* b = s.solid(1, clearLeft ? opaque : clear);
            s.rect(0, -4, 41 + q, 20, a);
            s.rect(41 + q, -4, 80, 20, b);
            ZFShape* shape = s.finish();
            for (int i = 1; i < shape->edges.count; ++i)
                shape->edges.data[i].startsOutline = 0;
            ASSERT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, shape));
            for (int y = 0; y < 4; ++y) {
                int l = canvas.channel(9, y);
                int r = canvas.channel(11, y);
                EXPECT_EQ(clearLeft ? r : l, 100);
                EXPECT_GT(clearLeft ? l : r, 0);
                EXPECT_LT(clearLeft ? l : r, 200);
                EXPECT_EQ(canvas.channel(10, y), (l * (256 - covers[q]) + r * covers[q]) >> 8)
                    << covers[q] << " translucent left " << clearLeft << " row " << y;
            }
        }
    }
}

TEST(ScanFill, PartsOfAShapeKeepTheirOrderWhereTheyOverlap)
{
    // Three parts over black: grey from 0.5 to 15.5, white from 10 to 20
    // over it, and dark grey from 12.5 to 17.5 over that. Where a later
    // part's run covers an earlier part's edge pixel (15), the later part
    // shows; where a later part's edge lies on an earlier part's run (12,
    // 17), the pixel blends the two in their order.
    Canvas canvas(24, 4);
    ShapeMaker s(3, 0);
    ZFFillStyle* grey = s.solid(0, zfColor(100, 100, 100, 255));
    ZFFillStyle* white = s.solid(1, kWhite);
    ZFFillStyle* band = s.solid(2, zfColor(50, 50, 50, 255));
    s.rect(2, -4, 62, 20, grey);
    s.rect(40, -4, 80, 20, white);
    s.rect(50, -4, 70, 20, band);
    ASSERT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, s.finish()));
    struct Expected {
        int x;
        int value;
    } const expected[] = {
        {0, 50}, {1, 100}, {9, 100}, {10, 255}, {11, 255}, {12, 152}, {13, 50},
        {15, 50}, {17, 152}, {19, 255}, {20, 0}, {23, 0},
    };
    for (int y = 0; y < 4; ++y) {
        for (Expected const& e : expected)
            EXPECT_EQ(canvas.channel(e.x, y), e.value) << e.x << " row " << y;
    }

    // A sloped seam from (4, -1) to (12, 9) between two parts: a triangle
    // and the rest of a rectangle. Every pixel of the analytic rows lies
    // between the two greys.
    Canvas sloped(20, 8);
    ShapeMaker t(2, 0);
    ZFFillStyle* a = t.solid(0, zfColor(200, 200, 200, 255));
    ZFFillStyle* b = t.solid(1, zfColor(100, 100, 100, 255));
    t.polygon({0, -4, 16, -4, 48, 36, 0, 36}, nullptr, a);
    t.polygon({16, -4, 80, -4, 80, 36, 48, 36}, nullptr, b);
    ASSERT_TRUE(sloped.draw->drawShape(quarterPixels(), nullptr, t.finish()));
    for (int y = 1; y < 7; ++y) {
        for (int x = 0; x < 20; ++x) {
            EXPECT_GE(sloped.channel(x, y), 99) << x << " " << y;
            EXPECT_LE(sloped.channel(x, y), 200) << x << " " << y;
        }
    }
}

TEST(ScanFill, PartsThatMeetOnAHorizontalSeamShareItsRow)
{
    // Parts of one shape over black, as a bar's body and the strips of its
    // border lie: a part above and a part below a horizontal seam inside
    // row 10, drawn in either order, with a tall part on their left whose
    // vertical edge meets them inside pixel 4, so that the still edges of
    // a layer are sampled with the others. Row 10 is sampled 4 x 4 into one
    // set of samples for every part: each pixel of it holds the fills in
    // their share of the sub-rows, and nothing of the black.
    ZFColor const upper = zfColor(200, 200, 200, 255);
    ZFColor const lower = zfColor(100, 100, 100, 255);
    ZFColor const side = zfColor(40, 40, 40, 255);
    for (int quarters = 1; quarters < 4; ++quarters) {
        for (bool upperFirst : {true, false}) {
            Canvas canvas(12, 20);
            ShapeMaker s(3, 0);
            ZFFillStyle* u = s.solid(0, upper);
            ZFFillStyle* l = s.solid(1, lower);
            int seam = 40 + quarters;
            s.rect(-4, -4, 18, 84, s.solid(2, side));
            if (upperFirst) {
                s.rect(18, 8, 40, seam, u);
                s.rect(18, seam, 40, 72, l);
            } else {
                s.rect(18, seam, 40, 72, l);
                s.rect(18, 8, 40, seam, u);
            }
            ASSERT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, s.finish()));
            int want = (4 * quarters * 200 + 4 * (4 - quarters) * 100 + 8) >> 4;
            for (int x = 5; x < 10; ++x)
                EXPECT_EQ(canvas.channel(x, 10), want) << quarters << " upper first " << upperFirst << " x " << x;
            // Pixel 4: half the side part's, half the seam's.
            int mixed = (8 * 40 + 2 * quarters * 200 + 2 * (4 - quarters) * 100 + 8) >> 4;
            EXPECT_EQ(canvas.channel(4, 10), mixed) << quarters << " upper first " << upperFirst;
            EXPECT_EQ(canvas.channel(6, 9), 200);
            EXPECT_EQ(canvas.channel(6, 11), 100);
            EXPECT_EQ(canvas.channel(10, 10), 0);
        }
    }
}

TEST(ScanFill, ATranslucentPartOverAHorizontalSeamShowsThePartUnderIt)
{
    // An opaque grey part down to y = 10.5 and a half-transparent black one
    // from y = 10.25 over black, painted as a colour and as a ramp (which
    // its painter blends): in row 10 the second part lies over the first
    // sample by sample. Of its 4 sub-rows, one is grey, one grey under the
    // black (100 as a colour, 99 as a ramp), two black: 75.
    for (bool ramp : {false, true}) {
        Canvas canvas(12, 20);
        // The list outlives the shape, whose fill styles hold its texture.
        ZFGradTexList list(0);
        ShapeMaker s(2, 0);
        ZFFillStyle* grey = s.solid(0, zfColor(200, 200, 200, 255));
        ZFFillStyle* shade = s.solid(1, zfColor(0, 0, 0, 128));
        if (ramp) {
            shade->type = ZFFillStyle::kLinearGradient;
            shade->gradient.count = 2;
            shade->gradient.ratios[0] = 0;
            shade->gradient.ratios[1] = 255;
            shade->gradient.colors[0] = shade->gradient.colors[1] = zfColor(0, 0, 0, 128);
            shade->gradient.opaque = 0;
            ASSERT_TRUE(zfAttachGradTex(&shade->gradient, &list, true));
        }
        s.rect(8, 8, 40, 42, grey);
        s.rect(8, 41, 40, 72, shade);
        ASSERT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, s.finish()));
        for (int x = 3; x < 9; ++x)
            EXPECT_EQ(canvas.channel(x, 10), 75) << "ramp " << ramp << " x " << x;
        EXPECT_EQ(canvas.channel(5, 9), 200);
        EXPECT_EQ(canvas.channel(5, 11), 0);
    }
}

TEST(ScanFill, StillRowsRepeatOnlyOverWhatTheyRepeatedOver)
{
    // Horizontal bands of grey drawn first, then a shape of two parts
    // whose vertical edges stand still over the rows: a white part from x =
    // 2.5 and a dark one from 6.25 to 9.5. Rows that the parts repeat may
    // take the pixels of the row above only where the bands are the same:
    // every edge pixel blends its fills with the band under it.
    int const bands[4] = {0, 60, 60, 180};
    Canvas canvas(12, 16);
    ShapeMaker under(4, 0);
    for (int b = 0; b < 4; ++b)
        under.rect(-4, 16 * b, 60, 16 * b + 16, under.solid(b, zfColor(uint8_t(bands[b]), 0, 0, 255)));
    ASSERT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, under.finish()));
    ShapeMaker s(2, 0);
    ZFFillStyle* white = s.solid(0, kWhite);
    ZFFillStyle* dark = s.solid(1, zfColor(20, 20, 20, 255));
    s.rect(10, -4, 25, 80, white);
    s.rect(25, -4, 38, 80, dark);
    ASSERT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, s.finish()));
    for (int y = 0; y < 16; ++y) {
        int band = bands[y / 4];
        // Pixel 2: half band, half white; 6: a quarter white, three
        // quarters dark; 9: half dark, half band.
        EXPECT_EQ(canvas.channel(2, y), (band * 128 + 255 * 128) >> 8) << y;
        EXPECT_EQ(canvas.channel(6, y), (255 * 64 + 20 * 192) >> 8) << y;
        EXPECT_EQ(canvas.channel(9, y), (20 * 128 + band * 128) >> 8) << y;
        EXPECT_EQ(canvas.channel(10, y), band) << y;
    }
}

TEST(ScanFill, AShapeOfManyPartsHasNoSeamBetweenThem)
{
    // 150 parts side by side from x = 0.5 on, each 1.25 pixels wide,
    // alternating two greys over black: most parts meet the next inside a
    // pixel, and that pixel is the two fills in their shares, with nothing
    // of the black, wherever the part stands in the shape.
    int const parts = 150;
    int const width = (2 + 5 * parts) / 4 + 2;
    int const greys[2] = {200, 100};
    Canvas canvas(width, 3);
    ShapeMaker s(2, 0);
    ZFFillStyle* fills[2] = {s.solid(0, zfColor(200, 200, 200, 255)), s.solid(1, zfColor(100, 100, 100, 255))};
    for (int i = 0; i < parts; ++i)
        s.rect(2 + 5 * i, -4, 7 + 5 * i, 16, fills[i % 2]);
    ASSERT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, s.finish()));
    for (int i = 1; i < parts; ++i) {
        // The seam before part i, in quarter pixels; the area right of it
        // in its pixel, in 256ths.
        int seam = 2 + 5 * i;
        int cover = 256 - 64 * (seam % 4);
        int want = (greys[(i - 1) % 2] * (256 - cover) + greys[i % 2] * cover) >> 8;
        ASSERT_EQ(canvas.channel(seam / 4, 1), want) << "seam before part " << i;
    }
}

TEST(ScanFill, PartsThatOverlapInsideAPixelShowInTheirOrder)
{
    // Red from 2 to 10.5 and green from 10.25 to 18, two parts of one shape
    // over white, in either order: pixel 10 shows each where it was painted
    // last and nothing of the white. Red first: a quarter red, three
    // quarters green; green first: red over the left half.
    struct Case {
        bool redFirst;
        int red, green; // pixel 10 (255 x area >> 8)
    } const cases[] = {
        {true, 63, 191},
        {false, 127, 127},
    };
    for (Case const& c : cases) {
        Canvas canvas(20, 4, kWhite);
        ShapeMaker s(2, 0);
        ZFFillStyle* red = s.solid(0, zfColor(255, 0, 0, 255));
        ZFFillStyle* green = s.solid(1, zfColor(0, 255, 0, 255));
        if (c.redFirst) {
            s.rect(8, -4, 42, 20, red);
            s.rect(41, -4, 72, 20, green);
        } else {
            s.rect(41, -4, 72, 20, green);
            s.rect(8, -4, 42, 20, red);
        }
        ASSERT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, s.finish()));
        for (int y = 0; y < 4; ++y) {
            EXPECT_EQ(canvas.rgb(10, y), (Bytes{uint8_t(c.red), uint8_t(c.green), 0}))
                << "red first " << c.redFirst << " row " << y;
            EXPECT_EQ(canvas.rgb(9, y), (Bytes{255, 0, 0}));
            EXPECT_EQ(canvas.rgb(11, y), (Bytes{0, 255, 0}));
        }
    }
}

TEST(ScanFill, LayersOpenAndCloseAlongTheRows)
{
    // Three parts of one scan: the first two rectangles far apart, rows 1-2
    // and 10-11 (one part with a gap), the second rows 5-6, the third rows
    // 9-12 beside the first's lower rectangle. Every row shows its parts
    // and nothing else.
    Canvas canvas(20, 14);
    ShapeMaker s(3, 0);
    ZFFillStyle* a = s.solid(0, zfColor(10, 20, 30, 255));
    ZFFillStyle* b = s.solid(1, zfColor(40, 50, 60, 255));
    ZFFillStyle* c = s.solid(2, zfColor(70, 80, 90, 255));
    s.rect(0, 4, 40, 12, a);
    s.rect(0, 40, 40, 48, a);
    s.rect(8, 20, 60, 28, b);
    s.rect(40, 36, 80, 52, c);
    ZFShape* shape = s.finish();
    // The second rectangle continues the first part.
    shape->edges.data[4].startsOutline = 0;
    ASSERT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, shape));
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 20; ++x) {
            Bytes want = {0, 0, 0};
            if (x < 10 && ((y >= 1 && y < 3) || (y >= 10 && y < 12)))
                want = {10, 20, 30};
            else if (x >= 2 && x < 15 && y >= 5 && y < 7)
                want = {40, 50, 60};
            else if (x >= 10 && y >= 9 && y < 13)
                want = {70, 80, 90};
            ASSERT_EQ(canvas.rgb(x, y), want) << x << " " << y;
        }
    }
}

TEST(ScanFill, StillEdgesStandOnlyUntilAnEdgeStartsOrEnds)
{
    // White boxes (whole pixels across, quarter pixels down) on black, the
    // boxes of a case one part unless they start a part: a layer of
    // vertical edges is not gathered again until an edge of it starts or
    // ends. Every pixel is its share of white sub-rows: 4 per row.
    struct Box {
        int x0, x1; // pixels
        int q0, q1; // quarter pixels
        bool startsPart;
    };
    struct Case {
        char const* name;
        std::vector<Box> boxes;
    } const cases[] = {
        {"ends inside a row", {{0, 10, 8, 49, true}}},
        {"ends on a row boundary", {{4, 8, 4, 40, true}}},
        {"a box of the part starts inside a row below", {{0, 10, 8, 48, true}, {20, 30, 26, 37, false}}},
        {"a box of the part starts on a row boundary below", {{0, 10, 8, 60, true}, {12, 16, 28, 44, false}}},
        {"a later part overlaps", {{0, 10, 8, 60, true}, {5, 15, 20, 40, true}}},
    };
    int const width = 32;
    int const height = 18;
    for (Case const& c : cases) {
        Canvas canvas(width, height);
        ShapeMaker s(1, 0);
        ZFFillStyle* white = s.solid(0, kWhite);
        for (Box const& b : c.boxes)
            s.rect(4 * b.x0, b.q0, 4 * b.x1, b.q1, white);
        ZFShape* shape = s.finish();
        for (size_t i = 0; i < c.boxes.size(); ++i)
            shape->edges.data[4 * i].startsOutline = c.boxes[i].startsPart ? 1 : 0;
        ASSERT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, shape)) << c.name;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int subRows = 0;
                for (int q = 4 * y; q < 4 * y + 4; ++q) {
                    bool white = false;
                    for (Box const& b : c.boxes)
                        white = white || (x >= b.x0 && x < b.x1 && q >= b.q0 && q < b.q1);
                    subRows += white ? 1 : 0;
                }
                ASSERT_EQ(canvas.channel(x, y), (subRows * 4 * 255 + 8) >> 4) << c.name << ": " << x << " " << y;
            }
        }
    }
}

TEST(ScanFill, AnEdgeBesideAStillOneMovesOnEveryRow)
{
    // A vertical left side and a right side one pixel further right per
    // row: the right side's pixel follows it down the rows.
    Canvas canvas(40, 24);
    ShapeMaker s(1, 0);
    s.polygon({0, 0, 40, 0, 120, 80, 0, 80}, nullptr, s.solid(0, kWhite));
    ASSERT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, s.finish()));
    for (int y = 1; y < 19; ++y) {
        EXPECT_EQ(canvas.channel(0, y), 255) << y;
        EXPECT_EQ(canvas.channel(9 + y, y), 255) << y;
        EXPECT_EQ(canvas.channel(12 + y, y), 0) << y;
    }
}

TEST(ScanFill, TwoSidedFillsThatNeverAgreeStillEnd)
{
    // Three edges in a row whose side fills match nothing: the crossings
    // change places once per position and the row is painted.
    Canvas canvas(20, 4);
    ShapeMaker s(3, 0);
    ZFFillStyle* f[3] = {s.solid(0, kWhite), s.solid(1, zfColor(1, 2, 3, 255)), s.solid(2, zfColor(7, 8, 9, 255))};
    s.moveTo(8, -4);
    s.lineTo(8, 20, f[0], f[1]);
    s.moveTo(28, -4);
    s.lineTo(28, 20, f[1], f[2]);
    s.moveTo(48, -4);
    s.lineTo(48, 20, f[2], f[0]);
    ZFShape* shape = s.finish();
    for (int i = 1; i < shape->edges.count; ++i)
        shape->edges.data[i].startsOutline = 0;
    EXPECT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, shape));
}

TEST(ScanFill, OneSidedUnionAndHoles)
{
    // Half-transparent black over white: painted once, 127; twice, 63.
    ZFColor const grey = zfColor(0, 0, 0, 128);
    struct Case {
        char const* name;
        bool innerReversed; // the second outline runs the other way round
        bool innerInside;   // it lies inside the first, else overlapping it
        int overlapValue;   // at (12, 12)
    } const cases[] = {
        {"same winding, overlapping: union", false, false, 127},
        {"same winding, inside: union", false, true, 127},
        {"counter-wound inside: a hole", true, true, 255},
    };
    for (Case const& c : cases) {
        Canvas canvas(30, 30, kWhite);
        ShapeMaker s(1, 0);
        ZFFillStyle* f = s.solid(0, grey);
        s.rect(0, 0, 80, 80, f);
        int x0 = c.innerInside ? 24 : 40, x1 = c.innerInside ? 56 : 100;
        if (c.innerReversed) {
            s.moveTo(x0, x0);
            s.lineTo(x0, x1, nullptr, f);
            s.lineTo(x1, x1, nullptr, f);
            s.lineTo(x1, x0, nullptr, f);
            s.lineTo(x0, x0, nullptr, f);
        } else {
            s.rect(x0, x0, x1, x1, f);
        }
        ZFShape* shape = s.finish();
        shape->edges.data[4].startsOutline = 0;
        canvas.draw->drawingText = 1;
        ASSERT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, shape));
        EXPECT_EQ(canvas.channel(12, 12), c.overlapValue) << c.name;
        EXPECT_EQ(canvas.channel(3, 3), 127) << c.name;
        EXPECT_EQ(canvas.channel(22, 22), c.innerInside ? 255 : 127) << c.name;
    }
}

TEST(ScanFill, EdgesThatCrossBetweenRowsArePaintedWhereTheyLie)
{
    // Many triangles wound one way, one-sided (their union) in white on
    // black: each row sorts its crossings from the order of the row before,
    // in which crossings whose edges crossed in between stand out of order,
    // some rows so many that the sort gives up moving them one by one. The
    // picture against a reference sampled 16 x 16 per pixel: a crossing out
    // of place would paint a run on the wrong side of it.
    enum Kind { kSmall, kTall, kFan };
    struct Case {
        char const* name;
        Kind kind;
        int triangles;
    } const cases[] = {
        {"small triangles, every row sampled", kSmall, 60},
        {"tall triangles crossing every row whole", kTall, 40},
        // 88 edges that all cross one another within rows 2 and 3, which
        // are sampled (a small triangle starts in row 3): edges that cross
        // inside a row are drawn as they lie only in sampled rows.
        {"a fan turning over within two rows", kFan, 44},
    };
    int const size = 48;
    for (Case const& c : cases) {
        uint32_t seed = 12345;
        auto next = [&seed](int low, int high) {
            seed = seed * 1103515245u + 12345u;
            return low + int((seed >> 8) % uint32_t(high - low + 1));
        };
        std::vector<std::vector<int>> triangles;
        for (int t = 0; t < c.triangles; ++t) {
            std::vector<int> p;
            if (c.kind == kFan)
                p = {4 * t, 8, 4 * t + 3, 8, 4 * (c.triangles - 1 - t) + 1, 16};
            for (int k = 0; k < 3 && c.kind != kFan; ++k) {
                p.push_back(next(-8, 4 * size + 8));
                p.push_back(c.kind == kTall ? (k == 2 ? 240 : -40) : next(-8, 200));
            }
            // Clockwise on the target (y down).
            long turn = long(p[2] - p[0]) * (p[5] - p[1]) - long(p[3] - p[1]) * (p[4] - p[0]);
            if (turn == 0)
                continue;
            if (turn < 0) {
                std::swap(p[2], p[4]);
                std::swap(p[3], p[5]);
            }
            triangles.push_back(p);
        }
        if (c.kind == kFan)
            triangles.push_back({0, 13, 8, 13, 4, 15});
        Canvas canvas(size, size);
        ShapeMaker s(1, 0);
        ZFFillStyle* white = s.solid(0, kWhite);
        for (auto const& p : triangles)
            s.polygon(p, nullptr, white);
        ZFShape* shape = s.finish();
        for (int i = 1; i < shape->edges.count; ++i)
            shape->edges.data[i].startsOutline = 0;
        canvas.draw->drawingText = 1;
        ASSERT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, shape));
        auto inside = [&triangles](double x, double y) {
            for (auto const& p : triangles) {
                bool in = true;
                for (int k = 0; k < 3 && in; ++k) {
                    double ax = p[2 * k] / 4.0, ay = p[2 * k + 1] / 4.0;
                    double bx = p[(2 * k + 2) % 6] / 4.0, by = p[(2 * k + 3) % 6] / 4.0;
                    in = (bx - ax) * (y - ay) - (by - ay) * (x - ax) >= 0;
                }
                if (in)
                    return true;
            }
            return false;
        };
        int far = 0;
        double error = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                int covered = 0;
                for (int j = 0; j < 16; ++j)
                    for (int i = 0; i < 16; ++i)
                        covered += inside(x + (i + 0.5) / 16, y + (j + 0.5) / 16) ? 1 : 0;
                int want = covered * 255 / 256;
                int got = canvas.channel(x, y);
                far += std::abs(got - want) > 100 ? 1 : 0;
                error += std::abs(got - want);
            }
        }
        EXPECT_EQ(far, 0) << c.name;
        EXPECT_LT(error / (size * size), 4.0) << c.name;
    }
}

TEST(ScanFill, MirroredShapeKeepsItsSides)
{
    // A triangle of one fill and the region right of it of another, sharing
    // an edge; drawn as it is and mirrored left to right (sx x sy < 0).
    ZFColor const a = zfColor(200, 0, 0, 255);
    ZFColor const b = zfColor(0, 200, 0, 255);
    struct Case {
        char const* name;
        ZFMatrix m;
        int ax, bx, outsideX; // a pixel of row 3 inside each region and outside both
    } const cases[] = {
        {"as drawn", quarterPixels(), 7, 15, 1},
        {"mirrored", matrixOf(-0.25f, 0.25f, 0, 0, 20.0f, 0), 12, 4, 18},
    };
    for (Case const& c : cases) {
        Canvas canvas(20, 10);
        ShapeMaker s(2, 0);
        ZFFillStyle* fa = s.solid(0, a);
        ZFFillStyle* fb = s.solid(1, b);
        s.moveTo(10, 0);
        s.lineTo(50, 0, nullptr, fa);
        s.lineTo(30, 40, fb, fa);
        s.lineTo(10, 0, nullptr, fa);
        s.moveTo(50, 0);
        s.lineTo(70, 0, nullptr, fb);
        s.lineTo(70, 40, nullptr, fb);
        s.lineTo(30, 40, nullptr, fb);
        ZFShape* shape = s.finish();
        shape->edges.data[3].startsOutline = 0;
        ASSERT_TRUE(canvas.draw->drawShape(c.m, nullptr, shape));
        EXPECT_EQ(canvas.rgb(c.ax, 3), (Bytes{200, 0, 0})) << c.name;
        EXPECT_EQ(canvas.rgb(c.bx, 3), (Bytes{0, 200, 0})) << c.name;
        EXPECT_EQ(canvas.rgb(c.outsideX, 3), (Bytes{0, 0, 0})) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Fill edges
// ---------------------------------------------------------------------------

TEST(FillEdges, WhatIsBuilt)
{
    struct Case {
        char const* name;
        std::vector<int> xy; // a closed polygon, quarter pixels
        int count;
    } const cases[] = {
        // Horizontal edges cross no row: a rectangle is its two sides.
        {"rectangle", {0, 0, 40, 0, 40, 40, 0, 40}, 2},
        // Equal after clearing the 8 low bits (1/256 pixel): horizontal.
        {"nearly horizontal", {0, 0, 40, 0, 0, 40}, 2},
        {"above the clip", {0, -80, 40, -80, 40, -40, 0, -40}, 0},
        // Its lower end on the clip top is not above it.
        {"ending on the clip top", {0, -80, 40, -80, 40, 0, 0, 0}, 2},
        {"at the clip bottom", {0, 40, 40, 40, 40, 80, 0, 80}, 0},
        {"reaching into the clip", {0, -80, 40, -80, 40, 1, 0, 1}, 2},
    };
    for (Case const& c : cases) {
        Canvas canvas(20, 10);
        ShapeMaker s(1, 0);
        s.polygon(c.xy, s.solid(0, kWhite));
        ZFShape* shape = s.finish();
        ZFRasterEdge* list = nullptr;
        int count = -1;
        ZFShapeEdge* next = shape->firstEdge;
        ASSERT_TRUE(canvas.draw->buildFillEdges(quarterPixels(), shape->firstEdge, &list, &count, &next));
        EXPECT_EQ(count, c.count) << c.name;
        EXPECT_EQ(list == nullptr, c.count == 0) << c.name;
        EXPECT_EQ(next, nullptr);
    }
}

TEST(FillEdges, FinishedEdgesRunDownwardInOrder)
{
    Canvas canvas(20, 10);
    ShapeMaker s(2, 0);
    ZFFillStyle* a = s.solid(0, kWhite);
    ZFFillStyle* b = s.solid(1, kBlack);
    // An upward edge from (4, 8.5) to (2, 1) and a downward one from (6, 1)
    // to (7, 3); a second outline follows.
    s.moveTo(16, 34);
    s.lineTo(8, 4, a, b);
    s.moveTo(24, 4);
    s.lineTo(28, 12, a, b);
    ZFShape* shape = s.finish();
    shape->edges.data[1].startsOutline = 0;
    ZFRasterEdge* list = nullptr;
    int count = 0;
    ZFShapeEdge* next = nullptr;
    ASSERT_TRUE(canvas.draw->buildFillEdges(quarterPixels(), shape->firstEdge, &list, &count, &next));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(next, nullptr);
    // Sorted by start y, then x: both start at y 1; x 2 first.
    ZFRasterEdge* e = list;
    EXPECT_EQ(e->x0, 2 << 16);
    EXPECT_EQ(e->y0, 1 << 16);
    EXPECT_EQ(e->x1, 4 << 16);
    EXPECT_EQ(e->y1, (8 << 16) + 0x8000);
    // Turned over: its fills changed sides.
    EXPECT_EQ(e->fill0, b);
    EXPECT_EQ(e->fill1, a);
    EXPECT_EQ(e->x, e->x0);
    EXPECT_EQ(e->y, e->y0);
    // 2 pixels over 7.5 rows, truncated; 7.5 rows over 2 pixels.
    EXPECT_EQ(e->dxdy, (int64_t(2) << 32) / (int64_t(15) << 15));
    EXPECT_EQ(e->dydx, (int64_t(15) << 31) / (int64_t(2) << 16));
    e = e->next;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->x0, 6 << 16);
    EXPECT_EQ(e->fill0, a);
    EXPECT_EQ(e->dxdy, 0x8000);
    EXPECT_EQ(e->next, nullptr);
}

TEST(FillEdges, OutlineParts)
{
    Canvas canvas(20, 10);
    ShapeMaker s(1, 0);
    ZFFillStyle* f = s.solid(0, kWhite);
    s.rect(0, 0, 8, 8, f);
    s.rect(20, 0, 28, 8, f);
    s.rect(40, 0, 48, 8, f);
    ZFShape* shape = s.finish();
    ZFRasterEdge* list;
    int count;
    ZFShapeEdge* next;
    ZFShapeEdge* part = shape->firstEdge;
    int parts = 0;
    while (part) {
        ASSERT_TRUE(canvas.draw->buildFillEdges(quarterPixels(), part, &list, &count, &next));
        EXPECT_EQ(count, 2);
        EXPECT_EQ(list->x0, (5 * parts) << 16);
        part = next;
        ++parts;
    }
    EXPECT_EQ(parts, 3);
}

TEST(FillEdges, CurvesFlatten)
{
    struct Case {
        char const* name;
        int x0, y0, cx, cy, x1, y1; // quarter pixels
        int pieces;
    } const cases[] = {
        // Spanning less than 4 pixels, the control point within a quarter
        // pixel of an end: one piece.
        {"short, control at an end", 0, 0, 1, 1, 6, 6, 1},
        {"a straight curve", 0, 0, 40, 40, 80, 80, 1},
        // Far from flat: halved until each half is.
        {"a deep curve", 0, 0, 400, 0, 400, 400, 16},
    };
    for (Case const& c : cases) {
        Canvas canvas(200, 200);
        ShapeMaker s(1, 0);
        s.moveTo(c.x0, c.y0);
        s.curveTo(c.cx, c.cy, c.x1, c.y1, s.solid(0, kWhite), nullptr);
        ZFShape* shape = s.finish();
        ZFRasterEdge* list;
        int count;
        ZFShapeEdge* next;
        ASSERT_TRUE(canvas.draw->buildFillEdges(quarterPixels(), shape->firstEdge, &list, &count, &next));
        EXPECT_EQ(count, c.pieces) << c.name;
        // The pieces join up from one end to the other.
        int64_t minY = INT64_MAX, maxY = INT64_MIN;
        for (ZFRasterEdge* e = list; e; e = e->next) {
            minY = std::min<int64_t>(minY, e->y0);
            maxY = std::max<int64_t>(maxY, e->y1);
        }
        EXPECT_EQ(minY, int64_t(c.y0) << 14) << c.name;
        EXPECT_EQ(maxY, int64_t(c.y1) << 14) << c.name;
    }
}

TEST(FillEdges, SortByStartThenX)
{
    // Keys (y0, x0) and a tag; equal keys take the second half's edge first.
    struct Case {
        std::vector<std::pair<int, int>> keys;
        std::vector<int> order;
    } const cases[] = {
        {{{3, 0}, {1, 5}, {1, 2}, {0, 9}}, {3, 2, 1, 0}},
        {{{1, 1}, {1, 1}}, {1, 0}},
        {{{1, 1}, {1, 1}, {1, 1}}, {2, 1, 0}},
        {{{-1, 0}}, {0}},
        {{{2, -3}, {2, -4}, {-5, 7}, {2, -3}, {0, 0}}, {2, 4, 1, 3, 0}},
    };
    for (Case const& c : cases) {
        std::vector<ZFRasterEdge> edges(c.keys.size());
        for (size_t i = 0; i < edges.size(); ++i) {
            edges[i].y0 = c.keys[i].first;
            edges[i].x0 = c.keys[i].second;
            edges[i].next = i + 1 < edges.size() ? &edges[i + 1] : nullptr;
        }
        ZFRasterEdge* e = zfSortEdges(&edges[0], int(edges.size()));
        std::vector<int> order;
        for (; e; e = e->next)
            order.push_back(int(e - &edges[0]));
        EXPECT_EQ(order, c.order);
    }
}

// ---------------------------------------------------------------------------
// Beyond 16.16 and far slopes
// ---------------------------------------------------------------------------

TEST(FillEdges, PointsFarOutsideKeepTheVisibleSlope)
{
    // The same visible triangle, once with its far corner on the target's
    // edge and once millions of pixels away along the same line: the
    // pixels agree.
    ZFMatrix const units = matrixOf(1, 1, 0, 0, 0, 0);
    auto draw = [&](std::vector<int> const& xy) {
        Canvas* canvas = new Canvas(40, 10, kWhite);
        ShapeMaker s(1, 0);
        s.polygon(xy, nullptr, s.solid(0, zfColor(0, 0, 0, 255)));
        EXPECT_TRUE(canvas->draw->drawShape(units, nullptr, s.finish()));
        return canvas;
    };
    Canvas* near = draw({0, 0, 80, 20, 0, 20});
    Canvas* far = draw({0, 0, 8000000, 2000000, 0, 2000000});
    Canvas* farLeft = draw({-8000000, -2000000, 80, 20, -8000000, 20});
    EXPECT_EQ(far->colours(), near->colours());
    // Moved onto the band's left side, the far-left corner's edges start
    // above the target: row 0 is analytic there. The rows below agree.
    Bytes farRows = farLeft->colours();
    Bytes nearRows = near->colours();
    EXPECT_EQ(Bytes(farRows.begin() + 40 * 3, farRows.end()), Bytes(nearRows.begin() + 40 * 3, nearRows.end()));
    // Something was drawn: the line runs through (20, 5).
    EXPECT_EQ(near->channel(2, 9), 0);
    EXPECT_EQ(near->channel(38, 1), 255);
    delete near;
    delete far;
    delete farLeft;
}

TEST(FillEdges, WideRectangleBeyondTheRange)
{
    // A rectangle from -100000 to 20.5 pixels across, -50000 to 10 down.
    Canvas canvas(30, 12);
    ShapeMaker s(1, 0);
    s.rect(-400000, -200000, 82, 40, s.solid(0, kWhite));
    ASSERT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, s.finish()));
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 30; ++x) {
            int expect = y >= 10 ? 0 : (x < 20 ? 255 : (x == 20 ? 127 : 0));
            ASSERT_EQ(canvas.channel(x, y), expect) << x << " " << y;
        }
    }
}

TEST(FillEdges, NearlyHorizontalEdgeSlopesPass32Bits)
{
    // 200 pixels across while rising 1/256 pixel: x changes by 200 x 256
    // pixels per pixel of y, beyond a 32-bit 16.16 value.
    Canvas canvas(210, 10);
    ShapeMaker s(1, 0);
    ZFMatrix m = matrixOf(1.0f / 256, 1.0f / 256, 0, 0, 0, 0);
    s.polygon({0, 5 * 256, 200 * 256, 5 * 256 + 1, 200 * 256, 8 * 256, 0, 8 * 256}, nullptr, s.solid(0, kWhite));
    ASSERT_TRUE(canvas.draw->drawShape(m, nullptr, s.finish()));
    for (int x = 0; x < 200; x += 17) {
        EXPECT_EQ(canvas.channel(x, 6), 255) << x;
        EXPECT_EQ(canvas.channel(x, 4), 0) << x;
        EXPECT_GE(canvas.channel(x, 5), 250) << x;
    }
}

// ---------------------------------------------------------------------------
// Pools and failures
// ---------------------------------------------------------------------------

TEST(FillEdges, ManyEdgesTakeFurtherPools)
{
    // A comb of 1500 teeth: 3000 vertical edges, past pool 0's 2000.
    Canvas canvas(3000, 4);
    ShapeMaker s(1, 0);
    ZFFillStyle* f = s.solid(0, kWhite);
    for (int i = 0; i < 1500; ++i)
        s.rect(2 * i, -4, 2 * i + 1, 20, f);
    ZFShape* shape = s.finish();
    for (int i = 1; i < shape->edges.count; ++i)
        shape->edges.data[i].startsOutline = 0;
    ASSERT_TRUE(canvas.draw->drawShape(matrixOf(1.0f, 0.25f, 0, 0, 0, 0), nullptr, shape));
    EXPECT_NE(canvas.draw->pools[1].block, nullptr);
    EXPECT_EQ(canvas.draw->pools[1].capacity, 2500);
    for (int x = 0; x < 3000; ++x)
        ASSERT_EQ(canvas.channel(x, 1), x % 2 ? 0 : 255) << x;
}

TEST(FillEdges, ShapeFailsWhenMemoryRunsOut)
{
    // No pool, no active array yet: nothing can be had.
    ZFPlayer player;
    ASSERT_TRUE(player.init());
    player.frameXMax = 400;
    player.frameYMax = 400;
    ZFSWDraw draw(&player);
    ASSERT_TRUE(draw.render(20, 20, -1, -1));
    ShapeMaker s(1, 0);
    s.rect(0, 0, 40, 40, s.solid(0, kWhite));
    s.rect(40, 0, 60, 40, s.fill(0));
    ZFShape* shape = s.finish();
    {
        ZBAllocFailure failing(0);
        EXPECT_FALSE(draw.drawShape(quarterPixels(), nullptr, shape));
    }
    // With memory it draws.
    EXPECT_TRUE(draw.drawShape(quarterPixels(), nullptr, shape));
    EXPECT_EQ(draw.pixels[4 * (5 * 20 + 5)], 255);
}

// ---------------------------------------------------------------------------
// Hit tests
// ---------------------------------------------------------------------------

TEST(ScanFill, HitPass)
{
    struct Case {
        char const* name;
        int hx, hy;
        bool hit;
    } const cases[] = {
        {"inside, analytic row", 6, 5, true},
        {"inside, on the left edge's pixel", 2, 5, true},
        {"left of the first crossing", 1, 5, false},
        {"in the gap", 10, 5, false},
        {"inside the second run", 14, 5, true},
        {"right of everything", 19, 5, false},
        {"inside, sampled top row", 5, 1, true},
        {"left, sampled top row", 1, 1, false},
        {"inside, sampled bottom row", 5, 10, true},
        {"below", 6, 12, false},
    };
    for (Case const& c : cases) {
        Canvas canvas(20, 15);
        ASSERT_TRUE(canvas.draw->render(20, 15, c.hx, c.hy));
        ShapeMaker s(1, 0);
        ZFFillStyle* f = s.solid(0, kWhite);
        s.rect(10, 4, 36, 42, f);
        s.rect(48, 4, 64, 42, f);
        ZFShape* shape = s.finish();
        shape->edges.data[4].startsOutline = 0;
        // The drawer takes a reference on the button it finds.
        ZFButtonClip* button = new ZFButtonClip(&canvas.player, nullptr);
        button->addRef();
        canvas.draw->hitButton = button;
        canvas.draw->hitPass = 1;
        ASSERT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, shape));
        EXPECT_EQ(canvas.draw->buttonUnderPoint, c.hit ? button : nullptr) << c.name;
        EXPECT_EQ(button->refCount(), c.hit ? 2 : 1) << c.name;
        button->unref();
        // Nothing is painted in a hit pass.
        EXPECT_EQ(canvas.channel(6, 5), 0) << c.name;
    }
}

// ---------------------------------------------------------------------------
// drawShape
// ---------------------------------------------------------------------------

TEST(DrawShape, TransparentTransformSkipsTheShape)
{
    ZFCXForm const none = {{0, 0, 0, 0}, {256, 256, 256, 0}};
    ZFCXForm const addOnly = {{0, 0, 0, 128}, {256, 256, 256, 0}};
    ZFCXForm const mulOnly = {{0, 0, 0, 0}, {256, 256, 256, 128}};
    struct Case {
        char const* name;
        ZFCXForm const* cx;
        uint8_t hitPass;
        int painted;
        bool hit;
    } const cases[] = {
        {"no transform", nullptr, 0, 255, false},
        {"alpha add and multiplier 0", &none, 0, 0, false},
        {"alpha add only", &addOnly, 0, 127, false},
        // Alpha (255 x 128) >> 8 = 127: a' = 127, (127 x 255) >> 8.
        {"alpha multiplier only", &mulOnly, 0, 126, false},
        // A hit pass still finds a hidden shape.
        {"hidden, hit pass", &none, 1, 0, true},
    };
    for (Case const& c : cases) {
        Canvas canvas(10, 10);
        ASSERT_TRUE(canvas.draw->render(10, 10, 5, 5));
        ShapeMaker s(1, 0);
        s.rect(0, 0, 40, 40, s.solid(0, kWhite));
        ZFButtonClip* button = new ZFButtonClip(&canvas.player, nullptr);
        button->addRef();
        canvas.draw->hitPass = c.hitPass;
        canvas.draw->hitButton = button;
        EXPECT_TRUE(canvas.draw->drawShape(quarterPixels(), c.cx, s.finish())) << c.name;
        EXPECT_EQ(canvas.channel(5, 5), c.painted) << c.name;
        EXPECT_EQ(canvas.draw->buttonUnderPoint, c.hit ? button : nullptr) << c.name;
        button->unref();
    }
}

TEST(DrawShape, StrokesLieBetweenTheirPartAndTheNext)
{
    // Part 1: a red square with a blue outline; part 2: a green square over
    // the outline's right side.
    Canvas canvas(40, 40, kWhite);
    ShapeMaker s(2, 1);
    ZFFillStyle* red = s.solid(0, zfColor(0, 0, 255, 255));
    ZFFillStyle* green = s.solid(1, zfColor(0, 255, 0, 255));
    ZFLineStyle* blue = s.stroke(0, 40, zfColor(255, 0, 0, 255)); // 2 pixels under the scale 1/20 below
    s.rect(200, 200, 600, 600, red, blue);
    s.rect(560, 300, 720, 500, green);
    ZFMatrix m = matrixOf(1.0f / 20, 1.0f / 20, 0, 0, 0, 0);
    ASSERT_TRUE(canvas.draw->drawShape(m, nullptr, s.finish()));
    EXPECT_EQ(canvas.rgb(20, 20), (Bytes{0, 0, 255}));  // the red fill
    EXPECT_EQ(canvas.rgb(20, 10), (Bytes{255, 0, 0}));  // the outline, on top of it
    EXPECT_EQ(canvas.rgb(10, 20), (Bytes{255, 0, 0}));
    EXPECT_EQ(canvas.rgb(30, 20), (Bytes{0, 255, 0})); // the later part, over the outline
    EXPECT_EQ(canvas.rgb(35, 20), (Bytes{0, 255, 0}));
    EXPECT_EQ(canvas.rgb(5, 5), (Bytes{255, 255, 255}));
}

} // namespace
