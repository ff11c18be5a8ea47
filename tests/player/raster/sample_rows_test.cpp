#include "player/raster/sw_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "player/raster/raster_fixture.h"
#include "support/alloc_failure.h"

using namespace rastertest;

namespace {

// ---------------------------------------------------------------------------
// A scan that fails in a sampled row
// ---------------------------------------------------------------------------

// Three parts that start in one row, apart from one another: two squares
// and a comb of 33 teeth, whose 66 crossings make the sub-row crossings
// grow while the two squares' samples are started.
void threeParts(ShapeMaker& s)
{
    s.rect(4, 10, 20, 38, s.solid(0, zfColor(0, 0, 255, 255)));
    s.rect(40, 10, 56, 38, s.solid(1, zfColor(0, 255, 0, 128)));
    ZFFillStyle* comb = s.solid(2, zfColor(255, 0, 0, 255));
    for (int i = 0; i < 33; ++i)
        s.rect(72 + 2 * i, 10, 73 + 2 * i, 38, comb);
}

TEST(SampleRows, AFailedScanLeavesNothingToTheNextShape)
{
    // The shape drawn with 0, 1, 2, ... allocations allowed, until it is
    // drawn whole; each time on a new drawer, so that every working array
    // grows under the refusals. Then an opaque cover over the whole
    // picture, its edges above, below and beside it: its rows are analytic
    // from the first on, and every pixel must come out in its colour.
    // The second cover also has a seam of its own colour through each
    // column, an edge pixel in every column of every row: a list of
    // pixels that a failed scan left would run past its end.
    ZFColor const cover = zfColor(30, 60, 90, 255);
    int const width = 40;
    int const height = 12;
    struct Case {
        char const* name;
        bool seams;
    } const cases[] = {
        {"a plain cover", false},
        {"a cover with a seam in every column", true},
    };
    for (Case const& c : cases) {
        bool drawn = false;
        int leftInARow = 0;
        for (int allowed = 0; !drawn; ++allowed) {
            ASSERT_LT(allowed, 200) << c.name << ": the shape never drew";
            Canvas canvas(width, height);
            ShapeMaker s(3, 0);
            threeParts(s);
            ZFShape* shape = s.finish();
            // The comb's teeth are one part: only its first edge starts one.
            for (int i = 9; i < shape->edges.count; ++i)
                shape->edges.data[i].startsOutline = 0;
            {
                ZBAllocFailure failing(allowed);
                drawn = canvas.draw->drawShape(quarterPixels(), nullptr, shape);
            }
            // A refusal inside a sampled row leaves the row's ranges listed.
            leftInARow += !drawn && canvas.draw->edgePixelCount > 0 ? 1 : 0;

            ShapeMaker over(1, 0);
            ZFFillStyle* f = over.solid(0, cover);
            over.rect(-8, -8, 4 * width + 8, 4 * height + 8, f);
            if (c.seams) {
                for (int x = 0; x < width; ++x) {
                    over.moveTo(4 * x + 2, -8);
                    over.lineTo(4 * x + 2, 4 * height + 8, f, f);
                }
            }
            ZFShape* covering = over.finish();
            for (int i = 1; i < covering->edges.count; ++i)
                covering->edges.data[i].startsOutline = 0;
            ASSERT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, covering)) << c.name;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    ASSERT_EQ(canvas.rgb(x, y), (Bytes{30, 60, 90}))
                        << c.name << ", " << allowed << " allocations allowed: pixel " << x << ", " << y;
                }
            }
        }
        // The refusals reached the sampled rows: that of the first square's
        // sub-row crossings and that of the comb's.
        EXPECT_GE(leftInARow, 2) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Sampled rows paint as the analytic rows do
// ---------------------------------------------------------------------------

TEST(SampleRows, PaintTheirRunsAsTheRowsBelowThem)
{
    // An opaque part and a second part over its middle, both from row 2
    // down to row 7, every edge on a pixel boundary: row 2, where the edges
    // start, is sampled, row 3 below it analytic, and the two must come
    // out alike, byte for byte, whatever the second part's alpha.
    struct Case {
        char const* name;
        int alpha;
    } const cases[] = {
        {"opaque", 255},
        {"translucent", 128},
        {"nearly clear", 1},
        {"clear", 0},
    };
    for (Case const& c : cases) {
        Canvas canvas(20, 8, zfColor(10, 100, 200, 255));
        ShapeMaker s(2, 0);
        s.rect(8, 8, 72, 28, s.solid(0, zfColor(0, 0, 255, 255)));
        s.rect(24, 8, 56, 28, s.solid(1, zfColor(250, 40, 90, static_cast<uint8_t>(c.alpha))));
        ASSERT_TRUE(canvas.draw->drawShape(quarterPixels(), nullptr, s.finish())) << c.name;
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(canvas.rgb(x, 2), canvas.rgb(x, 3)) << c.name << ", pixel " << x;
        // The second part's middle shows it over the first.
        int const weight = 256 * c.alpha / 255;
        Bytes const over = {static_cast<uint8_t>((250 * weight + (256 - weight) * 0) >> 8),
                            static_cast<uint8_t>((40 * weight + (256 - weight) * 0) >> 8),
                            static_cast<uint8_t>((90 * weight + (256 - weight) * 255) >> 8)};
        EXPECT_EQ(canvas.rgb(10, 2), over) << c.name;
        EXPECT_EQ(canvas.rgb(1, 2), (Bytes{10, 100, 200})) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Parts thinner than a sub-row
// ---------------------------------------------------------------------------

TEST(SampleRows, PartsThinnerThanASubRowCoverWhatTheyCover)
{
    // Bars across the target, each a part 1 to 4 64ths of a pixel high,
    // as far apart: each row shows the mean of what they cover, however
    // they fall on the sub-rows, which would take each for nothing or for
    // a whole quarter. The bars are parts of one shape, or shapes of their
    // own drawn one after the other (each over what the ones before left).
    std::vector<Strip> bars = irregularStrips(11u, 64, 64 * 7, true);
    for (size_t i = 0; i < bars.size(); ++i)
        bars[i].fill = int(i % 2);
    std::vector<ZFColor> const colours = {kWhite, zfColor(0, 0, 255, 255)};
    int const width = 6;
    int const height = 8;
    for (bool shapeEach : {false, true}) {
        Canvas canvas(width, height);
        std::vector<std::vector<double>> expected(size_t(height), std::vector<double>(3, 0.0));
        if (!shapeEach) {
            // Disjoint parts: each row the mean of their colours over the
            // areas they cover.
            for (int y = 0; y < height; ++y)
                expected[size_t(y)] = coveredMean(bars, colours, y, kBlack);
            ShapeMaker s(2, 0);
            ZFFillStyle* fills[2] = {s.solid(0, colours[0]), s.solid(1, colours[1])};
            for (Strip const& b : bars)
                s.rect(-64, b.from, 64 * (width + 1), b.to, fills[b.fill]);
            ASSERT_TRUE(canvas.draw->drawShape(sixtyFourths(), nullptr, s.finish()));
        } else {
            // Each shape over the pixel as the ones before left it, by the
            // area it covers.
            for (int y = 0; y < height; ++y)
                for (int k = 0; k < 3; ++k)
                    expected[size_t(y)][size_t(k)] = kBlack[k];
            for (Strip const& b : bars) {
                int y = b.from / 64;
                double area = double(b.to - b.from) / 64.0;
                for (int k = 0; k < 3; ++k)
                    expected[size_t(y)][size_t(k)] =
                        expected[size_t(y)][size_t(k)] * (1.0 - area) + colours[size_t(b.fill)][k] * area;
                ShapeMaker s(1, 0);
                s.rect(-64, b.from, 64 * (width + 1), b.to, s.solid(0, colours[size_t(b.fill)]));
                ASSERT_TRUE(canvas.draw->drawShape(sixtyFourths(), nullptr, s.finish()));
            }
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(canvas.channel(x, y, k), expected[size_t(y)][size_t(k)], shapeEach ? 6.0 : 1.5)
                        << (shapeEach ? "a shape each" : "a part each") << ": pixel " << x << ", " << y
                        << ", channel " << k;
            }
        }
    }
}

TEST(SampleRows, RowsOfManyThinPartsCoverWhatTheyCover)
{
    // Black bars 7/1000 of a pixel high across a white target, evenly
    // apart in one row: each bar's top and bottom bound a band, and past
    // 32 bars the row has more bands than it is cut into. However many
    // there are, the row shows the share of it the bars leave white, to
    // two 64ths of the row (evenly spaced bars fall on the 64ths in a
    // pattern of their own), not a pattern of where they fall on the
    // sub-rows.
    ZFMatrix const thousandths = matrixOf(0.001f, 0.001f, 0.0f, 0.0f, 0.0f, 0.0f);
    int const width = 4;
    for (int count : {30, 40, 100}) {
        Canvas canvas(width, 3, kWhite);
        ShapeMaker s(1, 0);
        ZFFillStyle* black = s.solid(0, kBlack);
        int const apart = 1000 / count;
        for (int i = 0; i < count; ++i)
            s.rect(-1000, 1000 + apart * i + 3, 1000 * (width + 1), 1000 + apart * i + 10, black);
        ASSERT_TRUE(canvas.draw->drawShape(thousandths, nullptr, s.finish()));
        double const expected = 255.0 * (1.0 - 0.007 * count);
        for (int x = 0; x < width; ++x) {
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(canvas.channel(x, 1, k), expected, 2 * 255.0 / 64)
                    << count << " bars: pixel " << x << ", channel " << k;
            EXPECT_EQ(canvas.channel(x, 0), 255) << count << " bars: pixel " << x;
            EXPECT_EQ(canvas.channel(x, 2), 255) << count << " bars: pixel " << x;
        }
    }
}

} // namespace
