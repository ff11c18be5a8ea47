// Lines of many thousand values as the command line draws them. A chart's
// picture with its line thinned before stroking against the picture of
// every point stroked, and against rsvg-convert's drawing of our SVG. The
// path a series builds, thinned to a few points a pixel column: drawn by
// every output as the whole path is, in every plot kind and animation, at
// an output size that follows the chart's pixels rather than its values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/api/gen.h"
#include "app/cli/cmd_line.h"
#include "app/cli/document_output.h"
#include "app/cli/gen_run.h"
#include "app/cli/picture_output.h"
#include "app/cli/program_fixtures.h"
#include "app/cli/scene_every_way.h"
#include "app/cli/test_chart.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/data_source.h"
#include "chart/document/raw_sheet.h"
#include "chart/layout/nodes_array.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/plots/plot_line.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/line_value_style.h"
#include "chart/styles/marker_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"
#include "io/memory_streams.h"
#include "media/picture.h"
#include "player/model/player_setup.h"
#include "player/render/scene_render.h"
#include "scene/compiler.h"
#include "scene/morph.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "support/render_compare.h"
#include "support/temp_dir.h"

namespace {

// The chart: 400 x 250 pixels.
constexpr int32_t kWidth = 8000;
constexpr int32_t kHeight = 5000;
constexpr int kPixelsWide = kWidth / 20;
constexpr int kPixelsHigh = kHeight / 20;

// Sixteen thousand values, some fifty to a pixel of the plot: a slow wave
// with a random step at each value, from a fixed generator; three runs of
// missing values cut the line.
std::wstring denseRows()
{
    int const count = 16000;
    std::wstring titles = L"R";
    std::wstring values = L"Wave";
    unsigned state = 7;
    double y = 50;
    for (int i = 0; i < count; ++i) {
        titles += L";P" + std::to_wstring(i);
        state = state * 1103515245u + 12345u;
        y += double(int((state >> 16) % 41u) - 20) / 4.0 + (i % 4000 < 2000 ? 0.05 : -0.05);
        bool gap = (i >= 3000 && i < 3200) || (i >= 9000 && i < 9010) || i == 12345;
        values += gap ? std::wstring(L";") : L";" + std::to_wstring(y);
    }
    return titles + L"\\n" + values;
}

// A line with markers, the line red and one pixel wide, a green marker
// without outline at every 997th value (and the last); true when the rows
// made one series.
bool makeDenseLine(TestChart& c, std::wstring const& rows)
{
    if (!c.make(kWidth, kHeight, kFCChartLine, 9, 1, rows.c_str()))
        return false;
    FCSeriesStyle& series = c.series(0);
    series.markerMode = kFCShowEveryNth;
    series.fixedMarkerInterval = true;
    series.markerInterval = 997;
    FCValueStyle& value = series.defaultValueStyle;
    value.line.line.kind = 1;
    value.line.line.color = FCColor(220, 0, 0, 0xFF);
    value.line.line.width = 20;
    value.marker.kind = kFCMarkerCircle;
    value.marker.size = 100;
    value.marker.outline.kind = 0;
    value.marker.fill.type = kFCFillSolid;
    value.marker.fill.color = FCColor(0, 170, 0, 0xFF);
    return true;
}

// Our picture of the chart's scene, the line thinned or every point
// stroked.
RgbPicture render(TestChart& c, bool thin)
{
    RgbPicture picture;
    FCRenderZlash renderer;
    renderer.thinLines = thin ? 1 : 0;
    ZBPicture* drawn = renderer.renderPicture(c.area.scene, kPixelsWide, kPixelsHigh);
    if (!drawn) {
        picture.error = "no picture";
        return picture;
    }
    unsigned char* bytes = nullptr;
    int size = 0;
    if (drawn->savePNGToMemory(&bytes, &size, 1))
        picture = zbReadPngBytes(std::string(reinterpret_cast<char*>(bytes), size_t(size)));
    else
        picture.error = "cannot encode";
    zbx_free_hook(bytes);
    delete drawn;
    return picture;
}

// The pixels the red line covers, partly or whole: redder than they are
// green by more than a sixth.
size_t pixelsOfLine(RgbPicture const& p)
{
    size_t n = 0;
    for (size_t i = 0; i + 2 < p.rgb.size(); i += 3)
        n += int(p.rgb[i]) - int(p.rgb[i + 1]) > 40 ? 1 : 0;
    return n;
}

size_t pixelsOfMarkers(RgbPicture const& p)
{
    return zbCountColour(p, 0, 170, 0, 8);
}

} // namespace

class LineThinning : public ProgramFontsTest {};

TEST_F(LineThinning, DenseChartLooksAsEveryPointStrokedAndAsTheSvg)
{
    TestChart c;
    ASSERT_TRUE(makeDenseLine(c, denseRows()));
    zfInitialize();
    fcGenBuildScene(&c.area, &c.data, true, false);
    ASSERT_NE(c.area.scene, nullptr);

    RgbPicture thinned = render(c, true);
    RgbPicture whole = render(c, false);
    ASSERT_TRUE(thinned.ok()) << thinned.error;
    ASSERT_TRUE(whole.ok()) << whole.error;

    // Thinned against every point stroked: the line keeps its place, the
    // two differ only in the partial cover of pixels along the stroke's
    // edge (by at most half a pixel's), and the markers are the same
    // pixels.
    size_t line = pixelsOfLine(whole);
    ASSERT_GT(line, 2000u);
    PixelDifference beyondHalf = zbComparePictures(thinned, whole, 128);
    EXPECT_EQ(beyondHalf.differing, 0u) << beyondHalf.report();
    PixelDifference edges = zbComparePictures(thinned, whole, 32);
    EXPECT_LT(double(edges.differing), 0.08 * double(line)) << edges.report();
    EXPECT_NEAR(double(pixelsOfLine(thinned)), double(line), 0.01 * double(line));
    size_t markers = pixelsOfMarkers(whole);
    EXPECT_GT(markers, 17u * 40u);
    EXPECT_EQ(pixelsOfMarkers(thinned), markers);
    for (int y = 0; y < kPixelsHigh; ++y) {
        for (int x = 0; x < kPixelsWide; ++x) {
            unsigned char const* p = whole.at(x, y);
            if (std::abs(p[0] - 0) > 8 || std::abs(p[1] - 170) > 8 || std::abs(p[2] - 0) > 8)
                continue;
            unsigned char const* q = thinned.at(x, y);
            ASSERT_TRUE(p[0] == q[0] && p[1] == q[1] && p[2] == q[2]) << "marker pixel (" << x << ", " << y << ")";
        }
    }

    // rsvg-convert's drawing of our SVG, its path thinned by the chart: the
    // thinned picture agrees with it as well as the whole one does.
    ZBTempDir dir;
    FCGenCmdLine record;
    record.format = kFCGenFormatSvg;
    record.animate = false;
    fcGenWriteSvg(record, c.area, c.data, dir.wide("c.svg"));
    RgbPicture svg = zbRenderSvg(dir.file("c.svg"), kPixelsWide, kPixelsHigh);
    ASSERT_TRUE(svg.ok()) << svg.error;
    PixelDifference thinnedToSvg = zbComparePictures(thinned, svg);
    PixelDifference wholeToSvg = zbComparePictures(whole, svg);
    EXPECT_LT(thinnedToSvg.share(), 0.02) << thinnedToSvg.report();
    EXPECT_LE(double(thinnedToSvg.differing), double(wholeToSvg.differing) * 1.1 + 50.0)
        << thinnedToSvg.report() << " / every point: " << wholeToSvg.report();
    EXPECT_NEAR(double(pixelsOfLine(svg)), double(line), 0.1 * double(line));
    EXPECT_NEAR(double(pixelsOfMarkers(svg)), double(markers), 0.1 * double(markers));
    if (HasFailure())
        ADD_FAILURE() << "pictures kept in "
                      << zbKeepPictures({{"thinned", &thinned}, {"whole", &whole}, {"svg", &svg}});
}

namespace {

// The hand-made scenes of a stroked path: 400 x 300 pixels.
constexpr int kSceneWide = 400;
constexpr int kSceneHigh = 300;

// count values of a kind from a fixed generator, between 0 and 1: noise
// over the whole range, a random walk, quiet noise with a spike at one
// value in five hundred, a slow wave.
std::vector<double> valuesOf(std::string const& kind, int count)
{
    std::mt19937 random(130);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> values;
    double walk = 0.5;
    for (int i = 0; i < count; ++i) {
        if (kind == "noisy") {
            values.push_back(unit(random));
        } else if (kind == "walk") {
            walk = std::min(1.0, std::max(0.0, walk + (unit(random) - 0.5) * 0.02));
            values.push_back(walk);
        } else if (kind == "spiky") {
            values.push_back(unit(random) < 0.002 ? 0.9 + 0.1 * unit(random) : 0.1 + 0.1 * unit(random));
        } else {
            values.push_back(0.5 + 0.4 * std::sin(12.0 * i / count));
        }
    }
    return values;
}

// One run of segments through the values across the scene: x from 20 to
// 380 pixels, y from 270 (value 0) up to 30 (value 1), in twips.
void pathOf(std::vector<double> const& values, ZBTArray<FGPoint>* segments)
{
    int const n = int(values.size());
    auto point = [&](int i) {
        return FGPoint(400 + int(int64_t(7200) * i / (n - 1)), 5400 - int(std::lround(4800 * values[size_t(i)])));
    };
    for (int i = 1; i < n; ++i) {
        segments->append(point(i - 1));
        segments->append(point(i));
    }
}

// The scene of the segments stroked red as a series line of the width.
void strokedScene(FGScene& scene, ZBTArray<FGPoint> const& segments, int32_t width)
{
    scene.width = kSceneWide * 20;
    scene.height = kSceneHigh * 20;
    FCLineValueStyle style;
    style.line.kind = 1;
    style.line.width = width;
    style.line.color = FCColor(220, 0, 0, 0xFF);
    style.prepare();
    FCNodesArray nodes;
    style.drawLine(&scene, segments, &nodes, nullptr, nullptr);
    ASSERT_GT(nodes.count, 0);
    nodes.addToScene(&scene, 0, 0);
    // The scene owns the nodes now.
    nodes.owns = false;
}

// The scene of the region below the segments down to the bottom of the
// scene, filled red, as an area's fill is drawn.
void filledScene(FGScene& scene, ZBTArray<FGPoint> const& segments)
{
    scene.width = kSceneWide * 20;
    scene.height = kSceneHigh * 20;
    FGShape* shape = scene.newShape();
    ASSERT_NE(shape, nullptr);
    FGFillStyle red;
    red.type = FGFillStyle::kSolid;
    red.red = 220;
    red.alpha = 255;
    ASSERT_TRUE(shape->fillStyles.append(red));
    shape->penFill0 = 1;
    shape->penNewPath = true;
    for (int i = 0; i + 1 < segments.count; i += 2)
        shape->addEdge(segments.data[i], segments.data[i + 1]);
    FGPoint const first = segments.data[0];
    FGPoint const last = segments.data[segments.count - 1];
    shape->addEdge(last, FGPoint(last.x, scene.height));
    shape->addEdge(FGPoint(last.x, scene.height), FGPoint(first.x, scene.height));
    shape->addEdge(FGPoint(first.x, scene.height), first);
    shape->thinOutlines();
    FGNode* node = new FGNode(shape);
    ASSERT_NE(node, nullptr);
    scene.addChild(node);
    scene.settleFills();
}

// The ink of a pixel of the red line over white: 255 less its green.
int inkOf(RgbPicture const& p, int x, int y)
{
    return 255 - p.at(x, y)[1];
}

// How the picture of the thinned path differs from the whole path's.
struct LineDifference {
    int largest = 0;          // the largest difference of a channel
    size_t beyondQuarter = 0; // pixels whose green is apart by more than 64
    size_t linePixels = 0;    // pixels the whole path's line inks by more than a sixth
    double inkShare = 0;      // the thinned picture's ink over the whole one's
    double columnInk = 0;     // the most the ink of a pixel column differs, in pixels of full ink

    std::string report() const
    {
        return "largest difference " + std::to_string(largest) + ", " + std::to_string(beyondQuarter) + " of "
               + std::to_string(linePixels) + " line pixels beyond a quarter, ink " + std::to_string(inkShare)
               + ", a column's ink apart by " + std::to_string(columnInk) + " pixels";
    }
};

LineDifference compareLines(RgbPicture const& whole, RgbPicture const& thinned)
{
    LineDifference d;
    double inkWhole = 0;
    double inkThinned = 0;
    for (int x = 0; x < whole.width; ++x) {
        double column = 0;
        for (int y = 0; y < whole.height; ++y) {
            for (int k = 0; k < 3; ++k)
                d.largest = std::max(d.largest, std::abs(int(whole.at(x, y)[k]) - int(thinned.at(x, y)[k])));
            d.beyondQuarter += std::abs(inkOf(whole, x, y) - inkOf(thinned, x, y)) > 64 ? 1 : 0;
            d.linePixels += inkOf(whole, x, y) > 40 ? 1 : 0;
            inkWhole += inkOf(whole, x, y);
            inkThinned += inkOf(thinned, x, y);
            column += inkOf(thinned, x, y) - inkOf(whole, x, y);
        }
        d.columnInk = std::max(d.columnInk, std::fabs(column) / 255.0);
    }
    d.inkShare = inkWhole > 0 ? inkThinned / inkWhole : 0;
    return d;
}

// The whole path's scene and the thinned path's drawn by every output (our
// picture, our player's drawing of the movie, rsvg-convert's drawing of the
// SVG, the PDF's) and compared, each difference recorded under name and the
// output's; same(output, difference) tells whether the two are alike. The
// first output whose two differ fails, its pictures kept.
template <class Same>
void expectEveryOutputAlike(FGScene& wholeScene, FGScene& thinnedScene, std::string const& name, Same same)
{
    SceneDrawn before, after;
    drawSceneEveryWay(wholeScene, kSceneWide, kSceneHigh, {0}, before);
    drawSceneEveryWay(thinnedScene, kSceneWide, kSceneHigh, {0}, after);
    if (::testing::Test::HasFatalFailure())
        return;
    std::vector<std::pair<char const*, std::pair<RgbPicture const*, RgbPicture const*>>> const outputs = {
        {"png", {&before.png, &after.png}},
        {"movie", {&before.played[0], &after.played[0]}},
        {"svg", {&before.svg, &after.svg}},
        {"pdf", {&before.pdf, &after.pdf}}};
    for (auto const& output : outputs) {
        RgbPicture const& a = *output.second.first;
        RgbPicture const& b = *output.second.second;
        ASSERT_TRUE(a.ok() && b.ok()) << output.first << ": " << a.error << b.error;
        LineDifference d = compareLines(a, b);
        ::testing::Test::RecordProperty(name + "-" + output.first, d.report());
        EXPECT_GT(d.linePixels, 1000u) << output.first;
        if (!same(std::string(output.first), d)) {
            ADD_FAILURE() << output.first << ": " << d.report() << "; pictures kept in "
                          << zbKeepPictures({{"whole", &a}, {"thinned", &b}});
            return;
        }
    }
}

} // namespace

// The path of 5,000 values across 360 pixels (some 14 a pixel column),
// thinned as a series line is, against the whole path as the merge of
// short segments leaves it: stroked as a series line 3 and 1 pixels wide,
// and as an area's edge, filled below and outlined. Our picture and our
// player's drawing of the movie of the lines are the same, pixel for
// pixel: the renderer thins a stroke by the same columns. Every other
// picture differs only in the rounding of edge pixels: none by half its
// ink or more, few by a quarter, the ink within 3 %.
TEST_F(LineThinning, ThinnedPathDrawsAsTheWholePathInEveryOutput)
{
    for (std::string const kind : {"noisy", "walk", "spiky", "smooth"}) {
        for (int32_t width : {60, 20, 0}) {
            SCOPED_TRACE(kind + (width ? ", width " + std::to_string(width) : ", filled and outlined"));
            FGRect const rect(0, kSceneWide * 20 - 1, 0, kSceneHigh * 20 - 1);
            ZBTArray<FGPoint> whole;
            pathOf(valuesOf(kind, 5000), &whole);
            ZBTArray<FGPoint> thinned;
            for (int i = 0; i < whole.count; ++i)
                thinned.append(whole.data[i]);
            FCPlotLine::mergeShortSegments(&whole, rect, nullptr);
            FCPlotLine::finishPath(&thinned, rect, nullptr);
            // Four points a quarter of a pixel column.
            EXPECT_LT(thinned.count, 2 * 16 * 360 + 8);

            FGScene wholeScene;
            FGScene thinnedScene;
            if (width) {
                strokedScene(wholeScene, whole, width);
                strokedScene(thinnedScene, thinned, width);
            } else {
                filledScene(wholeScene, whole);
                strokedScene(wholeScene, whole, 20);
                filledScene(thinnedScene, thinned);
                strokedScene(thinnedScene, thinned, 20);
            }
            if (HasFatalFailure())
                return;
            expectEveryOutputAlike(wholeScene, thinnedScene, kind + "-" + std::to_string(width),
                                   [&](std::string const& output, LineDifference const& d) {
                                       bool const ours = output == "png" || output == "movie";
                                       return ours && width ? d.largest == 0
                                                            : d.largest < 128
                                                                  && double(d.beyondQuarter)
                                                                         <= 0.01 * double(d.linePixels)
                                                                  && std::fabs(d.inkShare - 1.0) <= 0.03;
                                   });
            if (HasFatalFailure())
                return;
        }
    }
}

namespace {

// The stretches of a line through count values of a kind across the scene
// (as pathOf places them) parted by missing values: every 3rd value
// missing, 30 % of them at random, or runs of 500 of each 2,000 (some 90
// pixels); and the gaps that run from one quarter pixel column into
// another, each as the x of the points before and after it.
void gappyPathOf(std::string const& kind, std::string const& gaps, int count, ZBTArray<FGPoint>* segments,
                 std::vector<std::pair<int, int>>* wideGaps)
{
    std::vector<double> const values = valuesOf(kind, count);
    std::mt19937 random(140);
    auto point = [&](int i) {
        return FGPoint(400 + int(int64_t(7200) * i / (count - 1)), 5400 - int(std::lround(4800 * values[size_t(i)])));
    };
    auto column = [](int x) { return x / 5; };
    bool havePrevious = false;
    int lastX = -1; // the x of the last point of a segment, -1 before the first
    for (int i = 0; i < count; ++i) {
        bool missing = gaps == "every 3rd"   ? i % 3 == 2
                       : gaps == "at random" ? std::uniform_int_distribution<int>(0, 99)(random) < 30
                                             : i % 2000 >= 1500;
        if (missing) {
            havePrevious = false;
            continue;
        }
        if (havePrevious) {
            if (!segments->count || !(segments->data[segments->count - 1] == point(i - 1))) {
                if (lastX >= 0 && column(lastX) != column(point(i - 1).x))
                    wideGaps->push_back({lastX, point(i - 1).x});
            }
            segments->append(point(i - 1));
            segments->append(point(i));
            lastX = point(i).x;
        }
        havePrevious = true;
    }
}

} // namespace

// Lines of 20,000 values across 360 pixels (some 14 a quarter pixel
// column) broken by missing values, thinned as a series line is (the
// stretches of a column whose heights meet joined across their gaps),
// against the whole path as the merge of short segments leaves it,
// stroked 3 and 1 pixels wide: a few segments a column, no segment across
// a gap from one column into another, and in every output (our picture,
// our player's drawing of the movie, rsvg-convert's drawing of the SVG,
// the PDF's) the picture of the whole path within the rounding of edge
// pixels: none by half its ink or more, few by a quarter, the ink within
// 3 % or, for a thin smooth line of little ink (whose whole path the PDF
// renderer draws as thousands of specks, a little lighter), no pixel
// column's ink apart by half a pixel's.
TEST_F(LineThinning, GappyPathDrawsAsTheWholePathInEveryOutput)
{
    for (std::string const kind : {"noisy", "walk", "spiky", "smooth"}) {
        for (std::string const gaps : {"every 3rd", "at random", "in wide runs"}) {
            int32_t const width = kind == "noisy" || kind == "spiky" ? 60 : 20;
            SCOPED_TRACE(kind + ", gaps " + gaps + ", width " + std::to_string(width));
            FGRect const rect(0, kSceneWide * 20 - 1, 0, kSceneHigh * 20 - 1);
            ZBTArray<FGPoint> whole;
            std::vector<std::pair<int, int>> wideGaps;
            gappyPathOf(kind, gaps, 20000, &whole, &wideGaps);
            ZBTArray<FGPoint> thinned;
            for (int i = 0; i < whole.count; ++i)
                thinned.append(whole.data[i]);
            FCPlotLine::mergeShortSegments(&whole, rect, nullptr);
            FCPlotLine::finishPath(&thinned, rect, nullptr);
            // Five segments a quarter pixel column (four points and the
            // piece into the column), one band of heights in each.
            EXPECT_LT(thinned.count, 2 * 5 * 4 * 360 + 8);
            if (gaps == "in wide runs") {
                EXPECT_GE(wideGaps.size(), 9u);
            }
            for (int k = 0; k + 1 < thinned.count; k += 2) {
                int x0 = std::min(thinned.data[k].x, thinned.data[k + 1].x);
                int x1 = std::max(thinned.data[k].x, thinned.data[k + 1].x);
                for (auto const& gap : wideGaps)
                    ASSERT_FALSE(x0 <= gap.first && gap.second <= x1) << "a segment across the gap from x " << gap.first
                                                                      << " to " << gap.second;
            }

            FGScene wholeScene;
            FGScene thinnedScene;
            strokedScene(wholeScene, whole, width);
            strokedScene(thinnedScene, thinned, width);
            if (HasFatalFailure())
                return;
            expectEveryOutputAlike(wholeScene, thinnedScene, kind + "-" + gaps,
                                   [](std::string const&, LineDifference const& d) {
                                       return d.largest < 128
                                              && double(d.beyondQuarter) <= 0.01 * double(d.linePixels)
                                              && (std::fabs(d.inkShare - 1.0) <= 0.03 || d.columnInk < 0.5);
                                   });
            if (HasFatalFailure())
                return;
        }
    }
}

namespace {

// The series lines of the plot tests below: this colour, 60 twips wide.
FCColor const kSeriesLine(200, 0, 100, 0xFF);

// Rows of count noisy values a series: each value leaps between the
// upper and the lower part of the range, so that every point of the line
// stands apart from the one before. The XY rows give X in order first.
// With gapEvery, every gapEvery-th value of a series is missing (its cell
// empty).
std::wstring noisyRows(int series, int count, bool xy, int gapEvery = 0)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> part(0, 400);
    std::wstring rows = L"R";
    for (int i = 0; i < count; ++i)
        rows += L";P" + std::to_wstring(i);
    if (xy) {
        rows += L"\\nX";
        for (int i = 0; i < count; ++i)
            rows += L";" + std::to_wstring(i);
    }
    for (int s = 0; s < series; ++s) {
        rows += L"\\nS" + std::to_wstring(s);
        for (int i = 0; i < count; ++i) {
            int const value = 100 * s + (i % 2 ? part(random) : 600 + part(random));
            rows += gapEvery > 0 && i % gapEvery == gapEvery - 1 ? std::wstring(L";") : L";" + std::to_wstring(value);
        }
    }
    return rows;
}

// The most points a run of the scene's straight edges in the series line's
// colour stays in one column a quarter of a pixel wide, over the nodes
// shown at time t (the end shape of a morph) moved by their positions along
// x, and the number of such points.
struct LineStay {
    int most = 0;
    int64_t points = 0;
};

void measureStays(FGNode* node, float t, float dx, LineStay* stay)
{
    if (!node)
        return;
    node->visible._setTime(t);
    if (!node->visible.value)
        return;
    node->position._setTime(t);
    dx += node->position.value.x;
    FGShape const* shape = nullptr;
    if (node->content && node->content->kind == FGChar::kShape)
        shape = static_cast<FGShape const*>(node->content);
    if (node->content && node->content->kind == FGChar::kMorph)
        shape = static_cast<FGMorph const*>(node->content)->end;
    auto column = [&](FGPoint const& p) { return int64_t(std::floor((double(p.x) + dx) / 5.0)); };
    int run = 0;                 // points of the run so far in the column of its last point
    int64_t lastColumn = 0;      // that column
    FGShapeEdge const* previous = nullptr; // the edge before, when it is of the series line
    for (int i = 0; shape && i < shape->edges.count; ++i) {
        FGShapeEdge const& e = shape->edges.data[i];
        FGLineStyle const* line = e.line >= 1 && e.line <= shape->lineStyles.count ? &shape->lineStyles.data[e.line - 1]
                                                                                   : nullptr;
        if (!e.isStraight || !line || line->red != kSeriesLine.red || line->green != kSeriesLine.green
            || line->blue != kSeriesLine.blue) {
            previous = nullptr;
            continue;
        }
        if (!previous || e.newPath || previous->to != e.from || previous->line != e.line) {
            run = 1;
            lastColumn = column(e.from);
            ++stay->points;
        }
        run = column(e.to) == lastColumn ? run + 1 : 1;
        lastColumn = column(e.to);
        stay->most = std::max(stay->most, run);
        ++stay->points;
        previous = &e;
    }
    for (int i = 0; i < node->children.count; ++i)
        measureStays(node->children.data[i], t, dx, stay);
}

} // namespace

// Every plot that draws a series path along its categories, or an XY line
// whose X run in order, holds at most four points a quarter of a pixel
// column, still and at the end of every animation that draws the line:
// 12,000 noisy values of a series (some 23 a pixel column), and a line
// broken by a gap every few values, whose stretches of a column are joined.
TEST_F(LineThinning, EveryPlotKeepsAFewPointsAPixelColumn)
{
    struct Case {
        char const* name;
        int32_t chartType;
        int32_t subType;
        int series;
        int32_t anim; // 0: still
        int gapEvery = 0; // every gapEvery-th value missing; 0: none
    } const cases[] = {
        {"line", kFCChartLine, 9, 2, 0},
        {"line, Draw", kFCChartLine, 9, 2, 3},
        {"line, a gap every 3rd value", kFCChartLine, 9, 2, 0, 3},
        {"line, a gap every 50th value, Draw", kFCChartLine, 9, 2, 3, 50},
        {"xy, a gap every 3rd value", kFCChartXY, 15, 1, 0, 3},
        {"line, Vertical Scale", kFCChartLine, 9, 2, 5},
        {"line, From Bottom", kFCChartLine, 9, 2, 6},
        {"area", kFCChartArea, 20, 2, 0},
        {"area, 100 %", kFCChartArea, 21, 2, 0},
        {"area, Horizontal Scale", kFCChartArea, 20, 2, 3},
        {"area, Slide", kFCChartArea, 20, 2, 5},
        {"xy", kFCChartXY, 15, 1, 0},
        {"xy, Draw", kFCChartXY, 15, 1, 3},
        {"stock", kFCChartStock, 29, 4, 0},
    };
    int const count = 12000;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TestChart chart;
        ASSERT_TRUE(chart.make(12800, 9600, c.chartType, c.subType, c.series,
                               noisyRows(c.series, count, c.chartType == kFCChartXY, c.gapEvery).c_str()));
        FCPlotAreaStyle& plot = *chart.area.style->plotAreaStyle;
        if (c.anim != 0)
            plot.plotStyles.data[0]->setAnim(c.anim);
        for (int s = 0; s < c.series; ++s) {
            FCValueStyle& look = chart.series(s).defaultValueStyle;
            look.marker.kind = kFCMarkerNone;
            look.line.line.kind = 1;
            look.line.line.width = 60;
            look.line.line.color = kSeriesLine;
            look.area.line.kind = 1;
            look.area.line.width = 60;
            look.area.line.color = kSeriesLine;
        }
        fcGenBuildScene(&chart.area, &chart.data, c.anim == 0, false);
        ASSERT_NE(chart.area.scene, nullptr);
        float const end = c.anim != 0 ? plot.plotStyles.data[0]->animEnd : 0.0f;
        LineStay stay;
        measureStays(chart.area.scene->root, end, 0, &stay);
        EXPECT_GT(stay.points, 1000) << "the series lines are drawn";
        EXPECT_LE(stay.most, 4);
        // Four points a quarter of a pixel column of the plot, for each
        // series.
        EXPECT_LT(stay.points, int64_t(c.series) * 16 * 640 + 100);
    }
}

namespace {

// The test below for a line with a gap every gapEvery values (0: none).
void outputSizeFollowsThePixels(int gapEvery)
{
    struct Sizes {
        size_t svg = 0, pdf = 0, movie = 0, drawnSvg = 0, drawnMovie = 0;
    };
    auto sizesOf = [gapEvery](int count, Sizes* sizes) {
        TestChart chart;
        ASSERT_TRUE(chart.make(6400, 4800, kFCChartLine, 9, 1, noisyRows(1, count, false, gapEvery).c_str()));
        FCPlotAreaStyle& plot = *chart.area.style->plotAreaStyle;
        unsigned char* bytes = nullptr;
        int size = 0;
        for (bool animated : {false, true}) {
            plot.plotStyles.data[0]->setAnim(animated ? 3 : 0);
            fcGenBuildScene(&chart.area, &chart.data, !animated, false);
            ASSERT_NE(chart.area.scene, nullptr);
            ASSERT_TRUE(fcGenEncodeSvg(&chart.area, !animated, false, &bytes, &size));
            (animated ? sizes->drawnSvg : sizes->svg) = size_t(size);
            zbx_free_hook(bytes);
            FGCompiler compiler;
            ZBOutMemStream* stream = nullptr;
            ASSERT_TRUE(compiler.compileToMemory(stream, chart.area.scene));
            (animated ? sizes->drawnMovie : sizes->movie) = size_t(stream->size);
            delete stream;
            if (!animated) {
                ASSERT_TRUE(fcGenEncodePdf(chart.area.scene, 320, 240, &bytes, &size));
                sizes->pdf = size_t(size);
                zbx_free_hook(bytes);
            }
        }
    };
    Sizes few, many;
    sizesOf(10000, &few);
    sizesOf(100000, &many);
    if (::testing::Test::HasFatalFailure())
        return;
    std::vector<std::pair<char const*, std::pair<size_t, size_t>>> const outputs = {
        {"svg", {few.svg, many.svg}},
        {"pdf", {few.pdf, many.pdf}},
        {"movie", {few.movie, many.movie}},
        {"drawn svg", {few.drawnSvg, many.drawnSvg}},
        {"drawn movie", {few.drawnMovie, many.drawnMovie}}};
    for (auto const& output : outputs) {
        ::testing::Test::RecordProperty(std::string(output.first) + " gap " + std::to_string(gapEvery),
                                        std::to_string(output.second.first) + " / "
                                            + std::to_string(output.second.second));
        EXPECT_LT(double(output.second.second), 1.2 * double(output.second.first) + 4096.0)
            << output.first << ": " << output.second.first << " bytes of 10,000 values, " << output.second.second
            << " of 100,000";
    }
    for (size_t still : {many.svg, many.pdf, many.movie})
        EXPECT_LT(still, 150000u);
}

} // namespace

// A noisy line chart of 320 x 240 pixels makes documents and movies of the
// same size from 10,000 values as from 100,000: still SVG, PDF and movie
// (each below 150 KB), and the drawing animation's SVG and movie; so does
// the line with a gap every 3rd or 50th value.
TEST_F(LineThinning, OutputSizeFollowsThePixelsNotTheValues)
{
    for (int gapEvery : {0, 3, 50}) {
        SCOPED_TRACE(gapEvery ? "a gap every " + std::to_string(gapEvery) + " values" : std::string("no gaps"));
        outputSizeFollowsThePixels(gapEvery);
        if (HasFatalFailure())
            return;
    }
}