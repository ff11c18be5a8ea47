/*
 * Checks two kinds of line: a stroke with a colour and width, and a band, which is a filled
 * rectangle as wide as the line. For strokes, a list of points taken in pairs, one pair per
 * segment, is rewritten in place by dashing or extended by an arrow head. For bands, rectangles of
 * four edges each are added to a shape and measured through their corners. Both kinds must be
 * prepared before their drawing values are current, and the band tests do so before drawing.
 * Coordinates are whole twips, so many expected values depend on rounding and on ends that count
 * as part of the line.
 */
#include "chart/styles/line_style.h"

#include <gtest/gtest.h>

#include <vector>

#include "chart/styles/style_records.h"
#include "scene/shape.h"

namespace {

std::vector<FGPoint> pointsOf(ZBTArray<FGPoint> const& a)
{
    // A copy in a standard vector, so the result no longer depends on the array.
    return std::vector<FGPoint>(a.data, a.data + a.count);
}

void setPoints(ZBTArray<FGPoint>& a, std::vector<FGPoint> const& points)
{
    // Resetting the count replaces earlier points instead of adding to them.
    a.count = 0;
    for (FGPoint const& p : points)
        a.append(p);
}

std::string describe(std::vector<FGPoint> const& points)
{
    // Points are compared as text, so that a failed check prints both complete lists.
    std::string s;
    for (FGPoint const& p : points)
        s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s;
}

// The corners (first and third point) of the k-th four-edge rectangle.
std::pair<FGPoint, FGPoint> rectAt(FGShape const& shape, int k)
{
    // Each rectangle takes four consecutive edges. The first edge starts at corner 0 and the
    // second ends at corner 2, the opposite one.
    return {shape.edges.data[4 * k].from, shape.edges.data[4 * k + 1].to};
}

// A visible rectangle that holds every band of the tests.
FGRect const kEverywhere(INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX);

} // namespace

TEST(FCLineStyle, DefaultsAndRecord)
{
    FCLineStyle line;
    EXPECT_EQ(line.kind, 1);
    EXPECT_EQ(line.color, FCColor(0, 0, 0, 255));
    EXPECT_EQ(line.width, 20);
    // Four little-endian groups: version 1, kind 1, the colour with its alpha last, and the width,
    // 20 being 0x14.
    EXPECT_EQ(recordOf(line), (RecordBytes{1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0xFF, 0x14, 0, 0, 0}));
}

TEST(FCLineStyle, IsEqual)
{
    auto line = [](int32_t kind, FCColor c, int32_t width) {
        FCLineStyle l;
        l.kind = kind;
        l.color = c;
        l.width = width;
        return l;
    };
    FCColor red(255, 0, 0, 255);
    // Colour and width count for kind 1 only. Kind 0 and kind 3 are equal on the kind alone,
    // whatever else differs.
    struct Case {
        const char* name;
        FCLineStyle a, b;
        int equal;
    } cases[] = {
        {"kind 0 whatever colour and width", line(0, red, 5), line(0, FCColor(), 90), 1},
        {"kinds differ", line(0, red, 5), line(1, red, 5), 0},
        {"colours differ", line(1, red, 5), line(1, FCColor(255, 0, 0, 254), 5), 0},
        {"widths differ", line(1, red, 5), line(1, red, 6), 0},
        {"same", line(1, red, 5), line(1, red, 5), 1},
        {"other kinds on the kind alone", line(3, red, 5), line(3, FCColor(), 6), 1},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.a.isEqual(c.b), c.equal) << c.name;
}

TEST(FCLineStyle, ScaleKeepsNonzeroWidths)
{
    // The results fit adding 0.5 and cutting toward zero: 15 x 0.5 gives 7.5, then 8, and -20 x
    // 0.5 gives -10, then -9.5, then -9. Where that would turn a nonzero width into 0, it is held
    // at 1 or -1, so a thin line does not vanish; 1 x 0.1 gives 0.6, cut to 0, held at 1.
    struct Case {
        int32_t width;
        float factor;
        int32_t scaled;
    } cases[] = {
        {1, 0.1f, 1}, {0, 5.0f, 0}, {-1, 0.1f, -1}, {20, 1.5f, 30}, {15, 0.5f, 8}, {-20, 0.5f, -9},
    };
    for (Case const& c : cases) {
        FCLineStyle line;
        line.width = c.width;
        line.scale(c.factor);
        EXPECT_EQ(line.width, c.scaled) << c.width << " x " << c.factor;
        FCLineStyle2 band;
        band.width = c.width;
        band.scale(c.factor);
        EXPECT_EQ(band.width, c.scaled) << c.width << " x " << c.factor;
    }
}

TEST(FCLineStyle, Prepare)
{
    FCLineStyle line;
    line.color = FCColor(1, 2, 3, 4);
    line.width = 33;
    // One call fills both the stroke and the fill values from the same colour.
    line.prepare(nullptr);
    EXPECT_EQ(line.movieLine.width, 33);
    EXPECT_EQ(line.movieLine.red, 1);
    EXPECT_EQ(line.movieLine.alpha, 4);
    EXPECT_EQ(line.movieFill.type, FGFillStyle::kSolid);
    EXPECT_EQ(line.movieFill.green, 2);
    EXPECT_EQ(line.movieFill.alpha, 4);

    FCLineStyle off;
    // Kind 0 prepares to nothing visible although colour and width are still set: the stroke gets
    // width 0 and the fill alpha 0.
    off.kind = 0;
    off.prepare(nullptr);
    EXPECT_EQ(off.movieLine.width, 0);
    EXPECT_EQ(off.movieFill.alpha, 0);

    FCLineStyle copy;
    // Assignment carries the prepared values along, so the copy needs no prepare of its own.
    copy = line;
    EXPECT_EQ(copy.movieLine.width, 33);
    EXPECT_EQ(copy.movieFill.blue, 3);
}

TEST(FCLineStyle, DashPatterns)
{
    // Each pair is the period, then the dash within it, counted in units that the drawing code
    // multiplies by the line width.
    int expected[8][2] = {{8, 4}, {4, 2}, {2, 1}, {4, 1}, {6, 1}, {8, 1}, {8, 6}, {4, 3}};
    for (int kind = 1; kind <= 8; ++kind) {
        int period = -1, dash = -1;
        fcGetDashPattern(kind, &period, &dash);
        EXPECT_EQ(period, expected[kind - 1][0]) << kind;
        EXPECT_EQ(dash, expected[kind - 1][1]) << kind;
    }
    // A kind outside 1 to 8 leaves both outputs alone, so a caller must set them beforehand to
    // have usable values.
    for (int kind : {0, 9, -1}) {
        int period = 77, dash = 88;
        fcGetDashPattern(kind, &period, &dash);
        EXPECT_EQ(period, 77);
        EXPECT_EQ(dash, 88);
    }
}

// Width 20: kind 1 dashes 70 and gaps 90 twips, kind 3 dashes 10 and gaps 30.
TEST(FCLineStyle, DashPolyline)
{
    using P = FGPoint;
    // Kind 1 has period 8 and dash 4, which at width 20 is 160 and 80 twips. The dash is then
    // shortened by half a width, 80 - 10 = 70, and the gap grows to 90. The switches thus fall at
    // 70, 160, 230, 320 and 390. On the diagonal of length 500 a twip moves by (0.6, 0.8), so 70
    // lands on (42, 56). The pattern runs on only where a segment starts at the end of the one
    // before, and a dash still open at the end of the input is closed there.
    struct Case {
        const char* name;
        int kind;
        int32_t width;
        std::vector<P> in;
        std::vector<P> out;
    } cases[] = {
        {"one segment", 1, 20, {P(0, 0), P(400, 0)}, {P(0, 0), P(70, 0), P(160, 0), P(230, 0), P(320, 0), P(390, 0)}},
        {"kind 3", 3, 20, {P(0, 0), P(100, 0)}, {P(0, 0), P(10, 0), P(40, 0), P(50, 0), P(80, 0), P(90, 0)}},
        {"upward ends in a dash", 1, 20, {P(0, 0), P(0, -200)}, {P(0, 0), P(0, -70), P(0, -160), P(0, -200)}},
        {"diagonal", 1, 20, {P(0, 0), P(300, 400)},
         {P(0, 0), P(42, 56), P(96, 128), P(138, 184), P(192, 256), P(234, 312), P(288, 384), P(300, 400)}},
        {"joined segments carry the pattern", 1, 20, {P(0, 0), P(100, 0), P(100, 0), P(300, 0)},
         {P(0, 0), P(70, 0), P(160, 0), P(230, 0)}},
        {"a gap between segments restarts it", 1, 20, {P(0, 0), P(100, 0), P(200, 0), P(400, 0)},
         {P(0, 0), P(70, 0), P(200, 0), P(270, 0), P(360, 0), P(400, 0)}},
        {"a zero-length segment is skipped", 1, 20, {P(0, 0), P(100, 0), P(5, 5), P(5, 5), P(100, 0), P(300, 0)},
         {P(0, 0), P(70, 0), P(160, 0), P(230, 0)}},
        // The switch at 70 falls at the very end of the first segment: it is
        // carried into the next one, where it happens at once.
        {"a switch at the end is carried", 1, 20, {P(0, 0), P(70, 0), P(70, 0), P(200, 0)},
         {P(0, 0), P(70, 0), P(70, 0), P(70, 0), P(160, 0), P(200, 0)}},
        {"kind 0 leaves the segments", 0, 20, {P(0, 0), P(400, 0)}, {P(0, 0), P(400, 0)}},
        {"a kind without a pattern", 9, 20, {P(0, 0), P(400, 0)}, {P(0, 0), P(400, 0)}},
        {"a negative kind", -2, 20, {P(0, 0), P(400, 0)}, {P(0, 0), P(400, 0)}},
        {"width 0", 1, 0, {P(0, 0), P(400, 0)}, {P(0, 0), P(400, 0)}},
        {"negative width", 1, -20, {P(0, 0), P(400, 0)}, {P(0, 0), P(400, 0)}},
    };
    for (Case const& c : cases) {
        FCLineStyle line;
        line.width = c.width;
        ZBTArray<FGPoint> segments;
        setPoints(segments, c.in);
        // The array is both input and output: afterwards it holds one pair of points per dash.
        line.dashPolyline(segments, c.kind);
        EXPECT_EQ(describe(pointsOf(segments)), describe(c.out)) << c.name;
    }
}

// A segment so long that a one-twip dash no longer changes its length in
// single precision ends instead of looping.
TEST(FCLineStyle, DashingAHugeSegmentEnds)
{
    FCLineStyle line;
    line.width = 1;
    ZBTArray<FGPoint> segments;
    // The first segment is 4000000000 twips long, where neighbouring single-precision values are
    // 256 apart, so taking one twip off leaves the length as it was. A loop that waits for the
    // length to shrink would never finish.
    setPoints(segments, {FGPoint(-2000000000, 0), FGPoint(2000000000, 0), FGPoint(2000000000, 0), FGPoint(2000000000, 50)});
    line.dashPolyline(segments, 3);
    // Points must still come in pairs, and the upper bound shows that the long segment was not cut
    // into dashes one by one.
    EXPECT_EQ(segments.count % 2, 0);
    EXPECT_LE(segments.count, 200);
    EXPECT_GT(segments.count, 2);
}

TEST(FCLineStyle, ArrowHead)
{
    using P = FGPoint;
    // At width 20 and scale 100, index 0 puts the ends of the head 60 twips back and 30 to each
    // side; index 2 doubles both. The head is two segments that both start at the tip. In the row
    // that walks back, the last segment is about 4 twips long, too short for a head of 60, so the
    // direction comes from (1000, 500) to the tip (1000, 0). In the next row the second pair
    // starts only 32 twips away and is used all the same.
    struct Case {
        const char* name;
        int32_t width;
        int scale, lengthIndex, widthIndex;
        std::vector<P> in;
        std::vector<P> added;
    } cases[] = {
        {"smallest head", 20, 100, 0, 0, {P(0, 0), P(1000, 0)}, {P(1000, 0), P(940, -30), P(1000, 0), P(940, 30)}},
        {"largest head", 20, 100, 2, 2, {P(0, 0), P(1000, 0)}, {P(1000, 0), P(880, -60), P(1000, 0), P(880, 60)}},
        {"indices held to 0-2", 20, 100, -1, 7, {P(0, 0), P(1000, 0)},
         {P(1000, 0), P(940, -60), P(1000, 0), P(940, 60)}},
        {"width and scale", 40, 100, 0, 0, {P(0, 0), P(1000, 0)}, {P(1000, 0), P(880, -60), P(1000, 0), P(880, 60)}},
        // The last segment is too short: the walk takes its direction from
        // the end back to the start of the second pair, never the first.
        {"walks back to a long segment", 20, 100, 0, 0,
         {P(0, 0), P(1000, 500), P(1000, 500), P(1003, 3), P(1003, 3), P(1000, 0)},
         {P(1000, 0), P(970, 60), P(1000, 0), P(1030, 60)}},
        {"stops at the second pair", 20, 100, 0, 0,
         {P(0, 0), P(1000, 32), P(1000, 32), P(1003, 3), P(1003, 3), P(1000, 0)},
         {P(1000, 0), P(970, 60), P(1000, 0), P(1030, 60)}},
        {"a lone short pair serves itself", 20, 100, 0, 0, {P(0, 0), P(10, 0)},
         {P(10, 0), P(-50, -30), P(10, 0), P(-50, 30)}},
        {"no direction", 20, 100, 0, 0, {P(5, 5), P(5, 5)}, {}},
        {"no segments", 20, 100, 0, 0, {}, {}},
    };
    for (Case const& c : cases) {
        FCLineStyle line;
        line.width = c.width;
        ZBTArray<FGPoint> segments;
        setPoints(segments, c.in);
        line.addArrowHead(segments, 999, c.scale, c.lengthIndex, c.widthIndex);
        // The head is added behind the given points, which must stay unchanged. Without a
        // direction or without segments nothing is added.
        std::vector<P> expected = c.in;
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(describe(pointsOf(segments)), describe(expected)) << c.name;
    }
}

TEST(FCLineStyle2, DefaultsRecordAndCopies)
{
    FCLineStyle2 band;
    EXPECT_EQ(band.width, 20);
    EXPECT_EQ(band.fill.type, kFCFillSolid);
    EXPECT_EQ(band.fill.color, FCColor(0, 0, 0, 255));
    EXPECT_EQ(recordOf(band),
              cat({le32(1), le32(20), le32(1), le32(1), le32(1), RecordBytes{0, 0, 0, 0xFF}}));

    FCFillStyle red;
    red.type = kFCFillSolid;
    red.color = FCColor(255, 0, 0, 255);
    // A marker in the prepared stroke: set changes width and fill but leaves 77 in place, so
    // prepare has to run again before the new values are drawn.
    band.movieLine.width = 77;
    band.set(red, 45);
    EXPECT_EQ(band.width, 45);
    EXPECT_EQ(band.fill.color, red.color);
    EXPECT_EQ(band.movieLine.width, 77);

    FCLineStyle2 copy;
    copy = band;
    EXPECT_EQ(copy.isEqual(band), 1);
    EXPECT_EQ(copy.movieLine.width, 77);
    copy.width = 46;
    EXPECT_EQ(copy.isEqual(band), 0);
    copy.width = 45;
    copy.fill.color.blue = 1;
    EXPECT_EQ(copy.isEqual(band), 0);
}

TEST(FCLineStyle2, PrepareTakesTheLeadingColour)
{
    FCLineStyle2 band;
    band.width = 30;
    band.fill.color = FCColor(1, 2, 3, 4);
    band.prepare(nullptr);
    EXPECT_EQ(band.movieLine.width, 30);
    EXPECT_EQ(band.movieLine.red, 1);
    EXPECT_EQ(band.movieLine.alpha, 4);
    EXPECT_EQ(band.fill.movieFill.red, 1);

    band.fill.type = kFCFillRadial;
    // A gradient has no single colour, so the stroke takes the first stop. The plain colour (1, 2,
    // 3, 4) is still stored and must not be used.
    band.fill.stopColors[0] = FCColor(9, 8, 7, 6);
    band.prepare(nullptr);
    EXPECT_EQ(band.movieLine.red, 9);
    EXPECT_EQ(band.movieLine.alpha, 6);
    EXPECT_EQ(band.fill.movieFill.type, FGFillStyle::kRadialGradient);
}

// Band width 20: half a width (10) on one side, 9 on the other.
TEST(FCLineStyle2, FreeBands)
{
    FCLineStyle2 band;
    band.prepare(nullptr);
    // The length counts twips with both ends included: from 100 with length 100 the last twip is
    // 199. Horizontally the band then reaches 9 before and 10 beyond, 91 to 209, and the far
    // corner lies one past that, at 210. Vertically the halves are swapped: 50 - 10 = 40, and 149
    // + 9 + 1 = 159. A negative length runs the other way, so 199 with -100 covers the same twips.
    struct Case {
        const char* name;
        bool vertical;
        FGPoint at;
        int32_t length;
        FGPoint corner0, corner2;
    } cases[] = {
        {"horizontal", false, FGPoint(100, 50), 100, FGPoint(91, 41), FGPoint(210, 61)},
        {"horizontal leftward", false, FGPoint(199, 50), -100, FGPoint(91, 41), FGPoint(210, 61)},
        {"vertical", true, FGPoint(100, 50), 100, FGPoint(90, 40), FGPoint(110, 159)},
        {"vertical upward", true, FGPoint(100, 149), -100, FGPoint(90, 40), FGPoint(110, 159)},
    };
    for (Case const& c : cases) {
        FGShape shape;
        if (c.vertical)
            fcDrawVLine(shape, c.at, c.length, band);
        else
            fcDrawHLine(shape, c.at, c.length, band);
        ASSERT_EQ(shape.edges.count, 4) << c.name;
        EXPECT_EQ(shape.fillStyles.count, 1) << c.name;
        EXPECT_EQ(shape.edges.data[0].from, c.corner0) << c.name;
        EXPECT_EQ(shape.edges.data[1].to, c.corner2) << c.name;
    }
    FGShape shape;
    // Length 0 adds neither edges nor a fill style.
    fcDrawHLine(shape, FGPoint(0, 0), 0, band);
    fcDrawVLine(shape, FGPoint(0, 0), 0, band);
    EXPECT_EQ(shape.edges.count, 0);
    EXPECT_EQ(shape.fillStyles.count, 0);
}

TEST(FCLineStyle2, DashedBands)
{
    // Bands use twice the pattern of a stroke and do not shorten the dash: kind 3 at width 20
    // repeats every 2 x 2 x 20 = 80 twips with dashes of 40, so 0 to 200 holds dashes at 0, 80 and
    // 160. Kind 1 repeats every 320 with dashes of 160, cut at 101 when the band ends at 100. Kind
    // 12 has no pattern and falls back to 4 and 2 widths, again 80 and 40.
    struct Case {
        const char* name;
        int kind;
        int32_t width;
        int32_t y0, y1;
        int rects;
        int32_t firstEnd; // far y of the first rectangle (one past its last twip)
    } cases[] = {
        {"solid", 0, 20, 0, 200, 1, 201},
        {"kind 3: 80 twips apart, 40 long", 3, 20, 0, 200, 3, 40},
        {"kind 1: one dash of 160", 1, 20, 0, 200, 1, 160},
        {"kind 1 cut at the end", 1, 20, 0, 100, 1, 101},
        {"unknown kind dashes 4 and 2", 12, 20, 0, 200, 3, 40},
        {"dashed without length", 3, 20, 200, 200, 0, 0},
        {"dashed upside down", 3, 20, 200, 0, 0, 0},
        {"no width draws solid", 3, 0, 0, 200, 1, 201},
    };
    for (Case const& c : cases) {
        FCLineStyle2 band;
        band.width = c.width;
        band.prepare(nullptr);
        FGShape vertical, horizontal;
        band.drawVLine(100, c.y0, c.y1, c.kind, kEverywhere, vertical);
        band.drawHLine(100, c.y0, c.y1, c.kind, kEverywhere, horizontal);
        for (FGShape* s : {&vertical, &horizontal}) {
            // The fill is added and chosen even where no dash follows, so a fill without edges is
            // an accepted result.
            EXPECT_EQ(s->fillStyles.count, 1) << c.name;
            EXPECT_EQ(s->penFill0, 1) << c.name;
            EXPECT_EQ(s->edges.count, 4 * c.rects) << c.name;
        }
        if (c.rects > 0) {
            // Across the band: from x - width / 2 to x + width - width / 2 - 1.
            int32_t e = c.width / 2, h0 = c.width - e - 1;
            // For width 20 the sides are 90 and 109. For width 0, h0 is -1 and the sides are 100
            // and 99, so the smaller has to be picked.
            int32_t low = 100 - e < 100 + h0 ? 100 - e : 100 + h0;
            auto v = rectAt(vertical, 0);
            EXPECT_EQ(v.first, FGPoint(low, c.y0 < c.y1 ? c.y0 : c.y1)) << c.name;
            EXPECT_EQ(v.second.y, c.firstEnd) << c.name;
            auto h = rectAt(horizontal, 0);
            EXPECT_EQ(h.first.y, low) << c.name;
            EXPECT_EQ(h.second.x, c.firstEnd) << c.name;
        }
    }
}

// A dashed band is cut only where it runs beside the visible rectangle,
// its pattern still counted from its start: a grid line 2^32 twips long
// (a plot inset of -2147483648) was once cut into millions of dashes.
TEST(FCLineStyle2, DashesOnlyWhereTheyCanBeSeen)
{
    FCLineStyle2 band;
    band.prepare(nullptr);
    // The order is left, right, top, bottom, so a vertical band is limited by 0 to 5999 and a
    // horizontal one by 0 to 7999.
    FGRect chart(0, 7999, 0, 5999);
    // Kind 3 at width 20: a dash of 40 every 80 twips from the start. The
    // first dash cut is the last starting at or before the chart's top,
    // INT32_MIN + 26843545 x 80 = -48; the last starts at 6032 - 80.
    FGShape whole, reference;
    band.drawVLine(100, INT32_MIN, INT32_MAX, 3, chart, whole);
    // The reference starts near the chart but on the same 80-twip grid: -448 + 5 x 80 = -48. Its
    // dash 5 is therefore the first dash of the long band, which explains the shift in the loop
    // below.
    band.drawVLine(100, -448, 6400, 3, kEverywhere, reference);
    int dashes = whole.edges.count / 4;
    ASSERT_EQ(dashes, 76);
    EXPECT_EQ(rectAt(whole, 0).first.y, -48);
    EXPECT_EQ(rectAt(whole, dashes - 1).first.y, 5952);
    for (int k = 0; k < dashes; ++k)
        EXPECT_EQ(rectAt(whole, k), rectAt(reference, 5 + k)) << k;

    // A band beside the chart whose pattern starts off the 80-twip grid
    // keeps its phase: the first dash drawn starts before the chart.
    FGShape shifted;
    ZBTArray<int> lines;
    // One band as three numbers: its y, then its start and end in x. From -1000030, 12500 steps of
    // 80 lead to -30, the last start before the chart.
    for (int v : {300, -1000030, 1000000})
        lines.append(v);
    band.drawHLines(lines, 0, 7999, 3, chart, shifted);
    ASSERT_GT(shifted.edges.count, 0);
    EXPECT_EQ(rectAt(shifted, 0).first.x, -30);
    // The dashes start at -30 + 80k. The last, for k = 100, starts at 7970, and the next would
    // start at 8050, outside the chart.
    EXPECT_EQ(shifted.edges.count / 4, 101);

    // Solid bands stay one rectangle whatever their length.
    FGShape solid;
    band.drawVLine(100, INT32_MIN, INT32_MAX, 0, chart, solid);
    EXPECT_EQ(solid.edges.count, 4);
}

TEST(FCLineStyle2, ManyBandsShareOneFill)
{
    FCLineStyle2 band;
    band.fill.type = kFCFillLinear;
    band.fill.direction = 0;
    band.prepare(nullptr);

    ZBTArray<int> lines;
    // Two bands of three numbers each: the position across, then the two ends. The second runs
    // from 150 back to 50.
    for (int v : {100, 0, 200, 300, 150, 50})
        lines.append(v);
    FGShape shape;
    // The 0 and 300 give the extent along the bands for fitting the shared fill; each band still
    // ends where its own numbers say.
    band.drawVLines(lines, 0, 300, 0, kEverywhere, shape);
    ASSERT_EQ(shape.fillStyles.count, 1);
    // Fitted once to (90, 0)-(309, 300).
    EXPECT_FLOAT_EQ(shape.fillStyles.data[0].matrix.a, 219.0f / 32768.0f);
    // The centre is (90 + 309) / 2 = 199.5, where 90 is 100 - 10 and 309 is 300 + 9. The fill
    // spans both bands, so a gradient runs across them as one.
    EXPECT_FLOAT_EQ(shape.fillStyles.data[0].matrix.tx, 199.5f);
    ASSERT_EQ(shape.edges.count, 8);
    EXPECT_EQ(rectAt(shape, 1).first, FGPoint(290, 50)); // from min(ya, yb)
    EXPECT_EQ(rectAt(shape, 1).second, FGPoint(310, 151));

    FGShape across;
    // For horizontal bands the axes trade places: the width of the fill is now the extent 0 to
    // 300, and the 199.5 moves to ty.
    band.drawHLines(lines, 0, 300, 3, kEverywhere, across);
    ASSERT_EQ(across.fillStyles.count, 1);
    EXPECT_FLOAT_EQ(across.fillStyles.data[0].matrix.a, 300.0f / 32768.0f);
    EXPECT_FLOAT_EQ(across.fillStyles.data[0].matrix.ty, 199.5f);
    // Three dashes start at 0, 80 and 160 in the first band and two at 50 and 130 in the second.
    // The ends are put in order here, unlike in the single-band call, where a dashed band given
    // upside down draws nothing.
    EXPECT_EQ(across.edges.count, 4 * (3 + 2));

    // With no bands there is nothing to fit a fill to, so not even the fill style is added.
    ZBTArray<int> none;
    FGShape empty;
    band.drawVLines(none, 0, 300, 0, kEverywhere, empty);
    band.drawHLines(none, 0, 300, 0, kEverywhere, empty);
    EXPECT_EQ(empty.fillStyles.count, 0);
    EXPECT_EQ(empty.edges.count, 0);
}
