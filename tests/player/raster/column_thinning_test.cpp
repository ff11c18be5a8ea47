#include "player/raster/column_thinning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "player/raster/raster_fixture.h"
#include "player/raster/sw_draw.h"

using namespace rastertest;

namespace {

// A point of a quarter-pixel column: x in sixteenths of a pixel (so four
// sixteenths make one column), y in pixels.
ZFPoint64 at(int sixteenths, int y)
{
    ZFPoint64 p = {int64_t(sixteenths) * 4096, int64_t(y) * 65536};
    return p;
}

// The points the thinning keeps of a polyline, in order.
std::vector<ZFPoint64> thin(std::vector<ZFPoint64> const& line, int xScale = 1, bool on = true)
{
    ZFColumnThinning thinning(xScale, on);
    std::vector<ZFPoint64> kept;
    ZFPoint64 out[ZFColumnThinning::kMostKept];
    thinning.begin(line[0]);
    for (size_t i = 1; i < line.size(); ++i) {
        EXPECT_TRUE(thinning.open());
        int n = thinning.add(line[i], out);
        kept.insert(kept.end(), out, out + n);
    }
    int n = thinning.finish(out);
    kept.insert(kept.end(), out, out + n);
    EXPECT_FALSE(thinning.open());
    EXPECT_EQ(thinning.finish(out), 0);
    return kept;
}

TEST(ColumnThinning, KeepsFirstExtremesAndLastOfEachColumn)
{
    struct Case {
        char const* name;
        std::vector<ZFPoint64> line;
        std::vector<ZFPoint64> kept;
        int xScale;
    } const cases[] = {
        {"one point", {at(0, 5)}, {at(0, 5)}, 1},
        {"two points in a column", {at(0, 5), at(1, 9)}, {at(0, 5), at(1, 9)}, 1},
        {"two points apart", {at(0, 5), at(9, 1)}, {at(0, 5), at(9, 1)}, 1},
        {"a vertical run up and down",
         {at(2, 5), at(2, 0), at(2, 9), at(2, 3), at(2, 12), at(2, -4), at(2, 6), at(2, 7)},
         {at(2, 5), at(2, 12), at(2, -4), at(2, 7)}, 1},
        {"a vertical run then a step aside", {at(1, 0), at(1, 1), at(1, 2), at(1, 3), at(1, 4), at(5, 4)},
         {at(1, 0), at(1, 4), at(5, 4)}, 1},
        {"four points in a column stay", {at(0, 5), at(1, 9), at(2, 1), at(3, 5)},
         {at(0, 5), at(1, 9), at(2, 1), at(3, 5)}, 1},
        {"first, topmost, bottommost, last", {at(0, 5), at(0, 7), at(1, 2), at(1, 9), at(2, 8), at(3, 6)},
         {at(0, 5), at(1, 2), at(1, 9), at(3, 6)}, 1},
        {"the bottommost before the topmost", {at(0, 5), at(1, 9), at(1, 8), at(2, 2), at(3, 6)},
         {at(0, 5), at(1, 9), at(2, 2), at(3, 6)}, 1},
        {"the first is the topmost", {at(0, 1), at(1, 3), at(1, 9), at(2, 4), at(3, 2)},
         {at(0, 1), at(1, 9), at(3, 2)}, 1},
        {"the last is the bottommost", {at(0, 5), at(1, 3), at(1, 1), at(2, 4), at(3, 9)},
         {at(0, 5), at(1, 1), at(3, 9)}, 1},
        {"of equal heights the first", {at(0, 5), at(1, 2), at(2, 2), at(2, 8), at(3, 8), at(3, 6)},
         {at(0, 5), at(1, 2), at(2, 8), at(3, 6)}, 1},
        {"a flat run keeps its ends", {at(0, 4), at(1, 4), at(1, 4), at(2, 4), at(3, 4)}, {at(0, 4), at(3, 4)}, 1},
        {"repeated points are kept once", {at(0, 4), at(0, 4), at(0, 4), at(0, 4), at(0, 4)}, {at(0, 4)}, 1},
        {"each column apart",
         {at(0, 5), at(1, 1), at(1, 2), at(2, 3), at(3, 9), at(4, 5), at(5, 5), at(6, 0), at(6, 1), at(7, 7)},
         {at(0, 5), at(1, 1), at(3, 9), at(4, 5), at(6, 0), at(7, 7)}, 1},
        {"columns left of zero", {at(-4, 5), at(-3, 1), at(-2, 3), at(-2, 2), at(-1, 9), at(0, 4)},
         {at(-4, 5), at(-3, 1), at(-1, 9), at(0, 4)}, 1},
        {"only consecutive points share a column",
         {at(0, 1), at(1, 2), at(5, 1), at(2, 4), at(1, 5), at(0, 6), at(3, 3)},
         {at(0, 1), at(1, 2), at(5, 1), at(2, 4), at(1, 5), at(0, 6), at(3, 3)}, 1},
        {"oversampled: columns of a twelfth", {at(0, 5), at(1, 1), at(1, 2), at(2, 3), at(3, 9), at(4, 6)},
         {at(0, 5), at(1, 1), at(1, 2), at(2, 3), at(3, 9), at(4, 6)}, 3},
    };
    for (Case const& c : cases) {
        std::vector<ZFPoint64> kept = thin(c.line, c.xScale);
        ASSERT_EQ(kept.size(), c.kept.size()) << c.name;
        for (size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i].x, c.kept[i].x) << c.name << " point " << i;
            EXPECT_EQ(kept[i].y, c.kept[i].y) << c.name << " point " << i;
        }
    }
}

TEST(ColumnThinning, OffHandsOnEveryPoint)
{
    std::vector<ZFPoint64> line;
    for (int i = 0; i < 40; ++i)
        line.push_back(at(i / 10, (i * 7) % 11));
    std::vector<ZFPoint64> kept = thin(line, 1, false);
    ASSERT_EQ(kept.size(), line.size());
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_TRUE(kept[i] == line[i]) << i;
    EXPECT_LT(thin(line).size(), line.size());
}

TEST(ColumnThinning, ThinningPartsFirstKeepsEveryColumnsEnds)
{
    // A dense random polyline, thinned whole, and thinned part by part
    // (cut at fixed places) before the whole: both keep points of the line,
    // in its order, and among them the first, last, topmost and bottommost
    // point of every column (the first of equal heights).
    unsigned state = 99;
    auto next = [&](int range) {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) % unsigned(range));
    };
    std::vector<ZFPoint64> line;
    for (int i = 0; i < 3000; ++i)
        line.push_back(at(i / 23, next(40)));
    std::vector<ZFPoint64> parts;
    size_t const cuts[] = {0, 7, 100, 101, 1500, 2222, line.size() - 1};
    for (size_t k = 0; k + 1 < sizeof cuts / sizeof cuts[0]; ++k) {
        std::vector<ZFPoint64> part(line.begin() + long(cuts[k]), line.begin() + long(cuts[k + 1]) + 1);
        std::vector<ZFPoint64> kept = thin(part);
        parts.insert(parts.end(), kept.begin() + (parts.empty() ? 0 : 1), kept.end());
    }
    for (std::vector<ZFPoint64> const& kept : {thin(line), thin(parts)}) {
        size_t j = 0;
        for (ZFPoint64 const& p : kept) {
            while (j < line.size() && !(line[j] == p))
                ++j;
            ASSERT_LT(j, line.size());
        }
        for (size_t a = 0; a < line.size();) {
            size_t b = a;
            size_t low = a, high = a;
            while (b < line.size() && line[b].x / 16384 == line[a].x / 16384) {
                low = line[b].y < line[low].y ? b : low;
                high = line[b].y > line[high].y ? b : high;
                ++b;
            }
            for (size_t must : {a, low, high, b - 1}) {
                bool found = false;
                for (ZFPoint64 const& p : kept)
                    found = found || p == line[must];
                EXPECT_TRUE(found) << "column " << line[a].x / 16384 << " point " << must;
            }
            a = b;
        }
    }
}

// The drawing matrix of the lines: 1/256 pixel per unit, exact in single
// precision.
ZFMatrix const kFine = matrixOf(1.0f / 256, 1.0f / 256, 0, 0, 0, 0);

// A noisy line of count points across width pixels from left (in units of
// kFine): a slow wave with a random step at each point, from a fixed
// generator so that every run draws the same line. No two points are the
// same: a piece of no length would split the stroke's painting.
void noisyLine(ShapeMaker& s, ZFLineStyle* line, int count, int left, int width, int middle)
{
    unsigned state = 12345;
    auto next = [&]() {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) % 10001) - 5000;
    };
    for (int i = 0; i < count; ++i) {
        int x = left * 256 + int(int64_t(width) * 256 * i / count);
        int y = middle * 256 + (i % 2000 < 1000 ? i % 1000 : 1000 - i % 1000) * 8 + next();
        if (i == 0)
            s.moveTo(x, y);
        else
            s.lineTo(x, y, nullptr, nullptr, line);
    }
}

TEST(ColumnThinning, ThinnedLinesLookTheSameUpToTheirEdgePixels)
{
    // Twelve thousand points over 150 pixels, twenty to a quarter-pixel
    // column, drawn with and without the thinning. The two pictures differ
    // at most in the partial cover of pixels along the stroke's edge, by no
    // more than half a pixel's (128 of 255 from black to white), and only
    // in a few of them.
    struct Case {
        char const* name;
        int width;   // 256ths of a pixel
        ZFColor colour;
        bool oversample;
    } const cases[] = {
        {"hairline", 0, kBlack, false},
        {"three pixels", 3 * 256, kBlack, false},
        {"eight pixels, translucent", 8 * 256, zfColor(0, 0, 0, 128), false},
        {"three pixels, oversampled", 3 * 256, kBlack, true},
    };
    for (Case const& c : cases) {
        Bytes pictures[2];
        for (int thinned = 0; thinned < 2; ++thinned) {
            Canvas canvas(200, 120, kWhite, c.oversample);
            canvas.draw->setThinLines(thinned != 0);
            ShapeMaker s(0, 1);
            ZFLineStyle* line = s.stroke(0, c.width, c.colour);
            noisyLine(s, line, 12000, 20, 150, 40);
            ASSERT_TRUE(canvas.draw->drawShape(kFine, nullptr, s.finish())) << c.name;
            pictures[thinned] = canvas.colours();
        }
        int differing = 0;
        int inked = 0;
        int largest = 0;
        for (size_t i = 0; i < pictures[0].size(); i += 3) {
            int d = 0;
            for (size_t k = i; k < i + 3; ++k)
                d = std::max(d, std::abs(int(pictures[0][k]) - int(pictures[1][k])));
            differing += d > 0 ? 1 : 0;
            inked += pictures[0][i] < 255 ? 1 : 0;
            largest = std::max(largest, d);
        }
        EXPECT_LE(largest, 128) << c.name;
        EXPECT_GT(inked, 2000) << c.name;
        EXPECT_LT(differing, inked / 20) << c.name;
    }
}

TEST(ColumnThinning, SparseLinesAreStrokedExactlyAsBefore)
{
    // Points at least a quarter pixel apart keep at most four to a column:
    // nothing is thinned and both pictures are the same to the byte.
    Bytes pictures[2];
    for (int thinned = 0; thinned < 2; ++thinned) {
        Canvas canvas(120, 80, kWhite);
        canvas.draw->setThinLines(thinned != 0);
        ShapeMaker s(0, 1);
        ZFLineStyle* line = s.stroke(0, 10 * 256, kBlack);
        noisyLine(s, line, 400, 10, 100, 30);
        ASSERT_TRUE(canvas.draw->drawShape(kFine, nullptr, s.finish()));
        pictures[thinned] = canvas.colours();
    }
    EXPECT_TRUE(pictures[0] == pictures[1]);
}

} // namespace
