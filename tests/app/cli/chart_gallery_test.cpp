// The chart gallery: a chart of every kind and sub-kind, with negative and
// mixed data, reversed and crossed value axes, axis bounds narrower than the
// data, framed, gradient, translucent and picture fills and the bundled
// annotation style, each made the way the command line makes it (its
// options parsed, its chart made and written by its own functions) as PNG,
// SVG, PDF and SWF.
//
// Our PNG is compared with three drawings: rsvg-convert's of our SVG,
// pdftoppm's of our PDF, and our player's last frame of our movie (which
// reads the movie's own records). A drawing differs when more than
// kMostDifferent of our pixels lie more than kLevels in a channel from
// every value the drawing has around them: antialiasing and the blends the
// other renderers make where two fills of a shape meet stay well below
// that; a shape filled on the wrong side, a lost picture colour or a plot
// drawn otherwise in one format goes above.
//
// What every format may show alike is checked on each drawing as well:
// the plot's own colours stay inside the plot rectangle (and the legend),
// the series of a chart show in colours of their own, and every point of a
// scatter chart shows its marker; and where two fills of a shape meet, our
// PNG is compared pixel by pixel with our player's frame drawn four times
// as large and reduced, which is near exact there, and with an exact
// drawing: rsvg-convert's of our still SVG drawn eight times as large and
// reduced.
//
// The pictures of a case that fails are kept in a folder its failure
// names: ours.png, svg.png, pdf.png and movie.png, and near.png and
// exact.png where a case has the near-exact drawings.
#include "app/cli/chart_output.h"
#include "app/cli/gen_run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/cli/cmd_line.h"
#include "app/cli/program_fixtures.h"
#include "app/cli/test_chart.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/style_file.h"
#include "chart/layout/legend.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/frame_style.h"
#include "chart/styles/grid_line_style.h"
#include "chart/styles/marker_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"
#include "export/svg/svg_check.h"
#include "media/picture.h"
#include "media/picture_fixtures.h"
#include "player/render/scene_render.h"
#include "scene/bitmap.h"
#include "support/render_compare.h"
#include "support/run_command.h"
#include "support/swf_walker.h"
#include "support/temp_dir.h"

namespace {

// A drawing differs from our PNG when more than this share of our pixels
// lie more than kLevels in some channel from it.
constexpr double kMostDifferent = 0.02;
constexpr int kLevels = 32;

// Our PNG differs from the exact drawing when more than this share of its
// pixels lie more than kLevels from it. Our rows where an edge starts or
// ends are sampled 4 x 4, which places a horizontal edge to a quarter
// pixel: a bar's edge and border may come out an eighth of their contrast
// off in a pixel, as the thin bars of a chart of many do in many pixels.
constexpr double kMostOffExact = 0.03;

// Every chart of the gallery is this size, pixels.
constexpr int kWidth = 480;
constexpr int kHeight = 360;

// Data of the command line's data option: rows of categories and series.
char const* const kMixed = "Region;Q1;Q2;Q3;Q4\\nNorth;5;-3;4;-6\\nSouth;-4;2;-5;3\\nWest;3;-6;2;-2";
char const* const kLongNames =
    "Site;International Business Machines Division Quarterly Result North;International Business Machines "
    "Division Quarterly Result South\\nA series with an extremely long descriptive name that will not fit "
    "anywhere;10;20\\nB;12;8";
char const* const kPositive = "Region;Q1;Q2;Q3;Q4\\nNorth;5;3;4;6\\nSouth;4;2;5;3\\nWest;3;6;2;2";
std::string const kSales = KLV_SOURCE_DIR "/samples/sales.txt";
std::string const kSamples = KLV_SOURCE_DIR "/samples/";

// A drawing of the gallery's size.
bool fullSize(RgbPicture const& d)
{
    return d.ok() && d.width == kWidth && d.height == kHeight && d.rgb.size() == size_t(kWidth) * kHeight * 3;
}

// The share of the pixels of a that lie more than kLevels in some channel
// from every value b has in that channel around them (their 3 x 3
// neighbourhood): a region drawn otherwise, not an edge drawn a little
// elsewhere or blended otherwise. The other renderers paint each path on
// its own, so where two fills of a shape meet inside a pixel some of what
// lies under them shows there; our blend of the two fills lies between the
// values around it in their drawing. A thin line that only b draws does not
// count here; where it is a plot's, the inside check counts it.
double differingShare(RgbPicture const& a, RgbPicture const& b)
{
    if (!fullSize(a) || !fullSize(b))
        return 1.0;
    size_t differing = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            uint8_t const* p = a.at(x, y);
            for (int k = 0; k < 3; ++k) {
                int low = b.at(x, y)[k];
                int high = low;
                if (std::abs(int(p[k]) - low) <= kLevels)
                    continue;
                for (int ny = std::max(0, y - 1); ny <= std::min(a.height - 1, y + 1); ++ny) {
                    for (int nx = std::max(0, x - 1); nx <= std::min(a.width - 1, x + 1); ++nx) {
                        low = std::min(low, int(b.at(nx, ny)[k]));
                        high = std::max(high, int(b.at(nx, ny)[k]));
                    }
                }
                if (p[k] < low - kLevels || p[k] > high + kLevels) {
                    ++differing;
                    break;
                }
            }
        }
    }
    return double(differing) / double(a.width) / double(a.height);
}

// A rectangle of pixels, edges included.
struct Box {
    int left, top, right, bottom;

    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    Box grown(int by) const { return Box{left - by, top - by, right + by, bottom + by}; }
};

Box pixelBox(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return Box{left / 20, top / 20, right / 20, bottom / 20};
}

bool near(uint8_t const* p, FCColor const& c, int tolerance)
{
    return std::abs(p[0] - c.red) <= tolerance && std::abs(p[1] - c.green) <= tolerance
           && std::abs(p[2] - c.blue) <= tolerance;
}

constexpr int kMarkerReach = 8;          // pixels a marker on the plot's edge reaches past it
constexpr int kStrayPixels = 12;         // pixels of plot colours allowed outside
constexpr int kSeriesColourPixels = 150; // pixels of a series colour that count

// What a case checks besides the comparison.
struct Checks {
    // The colours only the plot draws (its series); empty for no check.
    // Outside the plot rectangle, grown by reach pixels, and the legend
    // they may show in few pixels only.
    std::vector<FCColor> plotColours;
    int reach = kMarkerReach;
    // The least number of colours of their own the series show in: more
    // than kSeriesColourPixels pixels each, saturated, in areas of one
    // colour; 0 for no check.
    int seriesColours = 0;
    // Our PNG against our player's frame of the movie drawn four times as
    // large and reduced by averaging 4 x 4 pixels, and against rsvg-
    // convert's drawing of the still SVG eight times as large reduced by
    // averaging 8 x 8: coverage near exact, edge by edge, where two fills of
    // a shape meet too (the blend rsvg-convert makes of two paths that meet
    // inside a pixel shrinks with the pixels). The exact drawing takes the
    // place of rsvg-convert's drawing at the gallery's size, whose blends
    // where many fills meet differ from ours by design.
    bool nearExact = false;
    // Points (x, y in axis units, with the axis bounds the case fixes) that
    // show markerColour at their centre.
    std::vector<std::pair<double, double>> points;
    double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
    FCColor markerColour;
};

struct GalleryCase {
    char const* name;                         // also the folder of its pictures: no spaces
    char const* sample;                       // the bundled style file given with -s; null for none
    std::function<void(FCChartArea&)> change; // changes made in code to that style, which the style
                                              //   writer then saves; empty for the file as it is
    std::vector<std::string> args;            // further options, the data among them
    Checks checks;
};

// --- Changes made in code to the bundled styles ---------------------------

typedef std::function<void(FCChartArea&)> Change;

// The colours of the bundled styles' first six series, and of a pie's first
// six slices, in turn (the cases draw no more).
FCColor const kSampleColours[] = {FCColor(0xE0, 0x00, 0x00, 0xFF), FCColor(0xFF, 0x99, 0x00, 0xFF),
                                  FCColor(0x33, 0xCC, 0x33, 0xFF), FCColor(0x33, 0x66, 0xCC, 0xFF),
                                  FCColor(0x99, 0x33, 0xCC, 0xFF), FCColor(0x00, 0xB3, 0xB3, 0xFF)};

FCColor rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0xFF)
{
    return FCColor(r, g, b, a);
}

// Every value look of the chart's first three series: their own, their
// colour cycle's (a pie's slices) and their default.
void forEachLook(FCChartArea& chart, std::function<void(FCValueStyle&, int)> const& change)
{
    FCPlotAreaStyle& plot = *chart.style->plotAreaStyle;
    for (int i = 0; i < 3 && i < plot.seriesStyles.count; ++i) {
        FCSeriesStyle& series = *plot.seriesStyles.data[i];
        for (int k = 0; k < series.valueStyles.count; ++k) {
            if (series.valueStyles.data[k])
                change(*series.valueStyles.data[k], i);
        }
        for (int k = 0; k < series.colorCycle.count; ++k) {
            if (series.colorCycle.data[k])
                change(*series.colorCycle.data[k], i);
        }
        change(series.defaultValueStyle, i);
    }
}

// The chart's first plot style takes another sub-type of its kind.
Change subType(int32_t chartType, int32_t sub)
{
    return [chartType, sub](FCChartArea& chart) {
        chart.style->plotAreaStyle->plotStyles.data[0]->applyChartSubType(chartType, sub, -1);
    };
}

void reversedValues(FCChartArea& chart)
{
    chart.style->plotAreaStyle->vAxis1Style.reversed = true;
}

void gradients(FCChartArea& chart)
{
    setGradient(chart.style->fill, kFCFillRadial, 0, rgba(255, 255, 255), rgba(120, 160, 220));
    setGradient(chart.style->plotAreaStyle->fill, kFCFillLinear, 1, rgba(250, 250, 210), rgba(200, 200, 255));
    forEachLook(chart, [](FCValueStyle& look, int i) {
        setGradient(look.frame.fill, kFCFillLinear, i * 2, kSampleColours[i], rgba(0, 0, 80));
    });
}

void translucent(FCChartArea& chart)
{
    chart.style->fill.type = kFCFillSolid;
    chart.style->fill.color = rgba(230, 240, 200);
    FCColor const colours[3] = {rgba(255, 0, 0, 0x80), rgba(0, 160, 0, 0x60), rgba(0, 0, 255, 0xC0)};
    forEachLook(chart, [&colours](FCValueStyle& look, int i) { look.frame.fill.color = colours[i]; });
}

// A picture fill on the plot area and the first series: pure green over
// half of it, transparent over the other half, through which the chart
// shows. Large areas of one colour, so that a renderer that smooths a
// picture as it scales it differs from our nearest texels at their borders
// only. The movie holds it without loss.
void pictures(FCChartArea& chart)
{
    ZBPicture* picture = ZBPicture::create(kZBPictureRGBA, 16, 16);
    ASSERT_NE(picture, nullptr);
    for (int y = 0; y < 16; ++y) {
        unsigned char* row = picture->bits() + y * picture->stride;
        for (int x = 0; x < 16; ++x) {
            unsigned char* p = row + x * 4;
            p[0] = 0;
            p[1] = 200;
            p[2] = 0;
            p[3] = y < 8 ? 255 : 0;
        }
    }
    int index = fillPlotWithPicture(chart, picture);
    ASSERT_GE(index, 0);
    forEachLook(chart, [index](FCValueStyle& look, int i) {
        if (i == 0) {
            look.frame.fill.type = kFCFillBitmap;
            look.frame.fill.bitmapId = index;
        }
    });
}

// Many thin columns, each framed by a dark border around a body of another
// colour, on white: every column's border meets its body inside pixels.
void framedColumns(FCChartArea& chart)
{
    forEachLook(chart, [](FCValueStyle& look, int) {
        FCFrameStyle& frame = look.frame;
        frame.fill.color = rgba(20, 20, 120);
        frame.allSides = true;
        frame.borders[0].width = 50;
        frame.borders[0].fill.type = kFCFillSolid;
        frame.borders[0].fill.color = rgba(0, 0, 0);
    });
}

// Slices outlined in a wide blue line, which shows wherever the slices
// reach past the plot's edge.
FCColor const kOutlineBlue = rgba(0, 0, 255);

void outlinedSlices(FCChartArea& chart)
{
    forEachLook(chart, [](FCValueStyle& look, int) {
        look.pie.line.kind = 1;
        look.pie.line.width = 160;
        look.pie.line.color = kOutlineBlue;
    });
}

// A scatter chart whose markers show a colour of their own.
void scatter(FCChartArea& chart)
{
    forEachLook(chart, [](FCValueStyle& look, int) {
        look.marker.kind = kFCMarkerSquare;
        look.marker.size = 120;
        look.marker.fill.type = kFCFillSolid;
        look.marker.fill.color = rgba(0, 0, 255);
    });
}

// --- Data built in code ---------------------------------------------------

// XY data of the command line: a row of category texts (texts, so that the
// row is taken for titles), then per series its X row and its Y row.
std::string xyData(std::vector<std::vector<std::pair<double, double>>> const& series)
{
    std::ostringstream out;
    size_t longest = 0;
    for (auto const& s : series)
        longest = std::max(longest, s.size());
    out << "P";
    for (size_t i = 0; i < longest; ++i)
        out << ";p" << i + 1;
    for (size_t k = 0; k < series.size(); ++k) {
        out << "\\nS" << k + 1 << " X";
        for (auto const& p : series[k])
            out << ";" << p.first;
        out << "\\nS" << k + 1;
        for (auto const& p : series[k])
            out << ";" << p.second;
    }
    return out.str();
}

// 150 points on a 15 x 10 grid, one series.
std::vector<std::pair<double, double>> gridPoints()
{
    std::vector<std::pair<double, double>> points;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 15; ++x)
            points.push_back({double(x + 1), double(y + 1)});
    return points;
}

std::vector<FCColor> sampleColours()
{
    return std::vector<FCColor>(std::begin(kSampleColours), std::end(kSampleColours));
}

// Plots with markers: a marker centred on the plot's edge shows whole.
Checks insideCheck()
{
    Checks c;
    c.plotColours = sampleColours();
    return c;
}

// Plots without markers: nothing past the edge.
Checks strictlyInsideCheck()
{
    Checks c = insideCheck();
    c.reach = 0;
    return c;
}

// Pies and rings, their outlines among the plot's colours.
Checks outlinedInsideCheck()
{
    Checks c = strictlyInsideCheck();
    c.plotColours.push_back(kOutlineBlue);
    return c;
}

Checks pointsCheck()
{
    Checks c;
    c.points = gridPoints();
    c.xMin = 0;
    c.xMax = 16;
    c.yMin = 0;
    c.yMax = 11;
    c.markerColour = rgba(0, 0, 255);
    return c;
}

Checks nearExactCheck()
{
    Checks c;
    c.nearExact = true;
    return c;
}

Checks coloursCheck(int n)
{
    Checks c;
    c.seriesColours = n;
    return c;
}

// Both series show in their colours, inside the plot and the legend only.
Checks longNamesCheck()
{
    Checks c = strictlyInsideCheck();
    c.seriesColours = 2;
    return c;
}

std::vector<GalleryCase> galleryCases()
{
    std::string const scatterData = xyData({gridPoints()});
    // Three series of 40 values: stacked bars, each framed, their parts
    // meeting one another: one shape of hundreds of parts.
    std::string manyBars = "P";
    for (int i = 1; i <= 40; ++i)
        manyBars += ";c" + std::to_string(i);
    for (int k = 0; k < 3; ++k) {
        manyBars += "\\nS" + std::to_string(k + 1);
        for (int i = 1; i <= 40; ++i)
            manyBars += ";" + std::to_string(10 + (i * 37 + k * 11) % 50);
    }
    // 50,000 values above and below the base line, several to each twip of
    // the plot's width: a dense outline, thinned before its sides are
    // settled.
    std::string denseArea = "P";
    for (int i = 1; i <= 50000; ++i)
        denseArea += ";c" + std::to_string(i);
    denseArea += "\\nS1";
    uint32_t state = 12345u;
    for (int i = 1; i <= 50000; ++i) {
        state = state * 1664525u + 1013904223u;
        denseArea += ";" + std::to_string(int((state >> 8) % 150u) - 50);
    }
    std::string const bubbleData =
        "P;p1;p2;p3;p4\\nA X;0.3;2;5;12\\nA;0.4;6;3;5\\nA Z;3;1;2;2\\nB X;4;7;0.5;8\\nB;8;2;9;1\\nB Z;1;2;4;1";
    std::string const xyLines = xyData({{{1, 3}, {2, 9}, {3, 4}, {4, 12}, {5, 6}},
                                        {{1, -2}, {2, 5}, {3, 1}, {4, 7}, {5, -4}}});
    return {
        // Columns: negative values, stacked and 100 % parts below the
        // base, a reversed value axis, columns below the crossing.
        {"column_negative", "column.kcs", nullptr, {"-n", kMixed}, strictlyInsideCheck()},
        {"column_stacked_negative", "column-stacked.kcs", nullptr, {"-n", kMixed}, strictlyInsideCheck()},
        {"column_percent_negative", "column-percent.kcs", nullptr, {"-n", kMixed}, strictlyInsideCheck()},
        {"column_reversed_axis", "column.kcs", reversedValues, {"-n", kPositive}, strictlyInsideCheck()},
        {"column_axis_cross", "column.kcs", nullptr, {"-n", kPositive, "--axis-cross", "1", "4"},
         strictlyInsideCheck()},
        // Borders that meet their bodies inside pixels, on the sides of
        // columns and on the tops and bottoms of bars: a shape of a part
        // for each body and each side of its border, hundreds of parts.
        {"column_framed", "column.kcs", framedColumns, {kSales}, nearExactCheck()},
        {"bar", "bar.kcs", nullptr, {kSales}, nearExactCheck()},
        {"bar_stacked_many", "bar-stacked.kcs", nullptr, {"-n", manyBars}, nearExactCheck()},
        {"bar_negative", "bar.kcs", nullptr, {"-n", kMixed}, strictlyInsideCheck()},
        // Lines and areas with value bounds narrower than the data; areas
        // with parts below their base.
        {"line_bounds", "line.kcs", nullptr, {"--axis-min", "1", "80", "--axis-max", "1", "150", kSales},
         insideCheck()},
        {"stock_boxes", "stock.kcs", nullptr, {"-sc", kSamples + "stock.txt"}, Checks()},
        // Pies of three series in rings, which take the whole plot's height.
        {"pie", "pie.kcs", outlinedSlices, {"-n", kPositive}, outlinedInsideCheck()},
        {"ring", "ring.kcs", outlinedSlices, {"-n", kPositive}, outlinedInsideCheck()},
        // A slice that covers its whole ring is one contour round the
        // outside, in along a seam and round the hole the other way: the
        // hole stays open, for one value and for one category of several
        // series.
        {"ring_one_value", "ring.kcs", nullptr, {"-n", "P;Laptops\\nUnits;420"}, strictlyInsideCheck()},
        {"ring_one_category", "ring.kcs", nullptr, {"-n", "P;A\\nS1;5\\nS2;7"}, strictlyInsideCheck()},
        {"area_below_base", "area.kcs", subType(kFCChartArea, 19), {"-n", kMixed}, strictlyInsideCheck()},
        {"area_stacked_below_base", "area.kcs", nullptr, {"-n", kMixed}, strictlyInsideCheck()},
        {"area_stacked_bounds", "area.kcs", nullptr, {"--axis-max", "1", "300", kSales}, strictlyInsideCheck()},
        {"area_dense", "area.kcs", subType(kFCChartArea, 19), {"-n", denseArea}, strictlyInsideCheck()},
        // Points: XY lines past narrow bounds, a scatter of 150 points,
        // bubbles about the origin and one centred outside.
        {"xy_bounds", "xy.kcs", subType(kFCChartXY, 17),
         {"-n", xyLines, "--axis-min", "0", "2", "--axis-max", "0", "4.5", "--axis-min", "1", "0", "--axis-max", "1",
          "8"},
         insideCheck()},
        {"xy_scatter_points", "xy.kcs", scatter,
         {"-n", scatterData, "--axis-min", "0", "0", "--axis-max", "0", "16", "--axis-min", "1", "0", "--axis-max",
          "1", "11"},
         pointsCheck()},
        {"bubble_origin", "bubble.kcs", nullptr,
         {"-n", bubbleData, "--axis-min", "0", "0", "--axis-max", "0", "10", "--axis-min", "1", "0", "--axis-max",
          "1", "10"},
         strictlyInsideCheck()},
        {"combination", "combination.kcs", nullptr, {"-n", kPositive}, insideCheck()},
        // Value labels above the columns; error bars over them and a
        // trend line through them.
        {"column_labels", "column-labels.kcs", nullptr, {kSamples + "quarters.txt"}, Checks()},
        {"column_error_bars", "column-error-bars.kcs", nullptr, {kSamples + "quarters.txt"}, Checks()},
        // Fills.
        {"column_gradients", "column.kcs", gradients, {"-n", kPositive}, Checks()},
        {"column_translucent", "column.kcs", translucent, {"-n", kPositive}, Checks()},
        {"column_pictures", "column.kcs", pictures, {"-n", kPositive}, Checks()},
        // The bundled annotation style: every predefined shape.
        {"annotations", "annotations.kcs", nullptr, {"-n", "1;2"}, Checks()},
        // The command line's own chart, without a style.
        {"no_style", nullptr, nullptr, {kSales}, coloursCheck(3)},
        // Category and series names too long for the chart: the bars keep
        // their plot, the names are cut.
        {"long_names_bar", "bar.kcs", nullptr, {"-n", kLongNames}, longNamesCheck()},
    };
}

// --- Making the drawings ----------------------------------------------------

struct Made {
    std::string dir;          // the case's folder
    RgbPicture ours;          // our PNG
    RgbPicture movie;         // our player's last frame of our movie
    RgbPicture nearExact;     // that frame drawn four times as large and reduced; with nearExact only
    RgbPicture exact;         // rsvg-convert's still SVG eight times as large and reduced; likewise
    Box plot{0, 0, -1, -1};   // the inner plot rectangle of the PNG's chart
    Box legend{0, 0, -1, -1}; // its legend's box; empty when it shows none
    std::string problem;      // what went wrong making them; empty when nothing did
};

// Makes the chart of args as the command line does and writes it to file
// in the format the file's extension names; chart, when given, keeps the
// chart made.
std::string writeChart(TestInstall const& home, std::vector<std::string> args, std::string const& file,
                       FCChartArea** chart = nullptr)
{
    FCData data;
    FCChartArea* area = zbMakeCommandLineChart(home.path(), std::move(args), file, data);
    if (!area)
        return "options not taken";
    if (chart)
        *chart = area;
    else
        delete area;
    return "";
}

// A drawing factor times as large as the size it is reduced to (the
// gallery's when the size is not given): each pixel the rounded mean of its
// factor x factor pixels.
RgbPicture reduced(RgbPicture const& big, int factor, int width = kWidth, int height = kHeight)
{
    RgbPicture d;
    if (big.width != factor * width || big.height != factor * height
        || big.rgb.size() < size_t(big.width) * size_t(big.height) * 3)
        return d;
    int const n = factor * factor;
    d.width = width;
    d.height = height;
    // Row by row through the bytes: the drawings reduced are up to
    // 3840 x 2880, read once each.
    size_t const row = size_t(width) * 3;
    size_t const bigRow = size_t(big.width) * 3;
    d.rgb.assign(row * size_t(height), 0);
    std::vector<int> sums(row);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int j = 0; j < factor; ++j) {
            unsigned char const* p = big.rgb.data() + (size_t(factor) * size_t(y) + size_t(j)) * bigRow;
            int* sum = sums.data();
            for (int x = 0; x < width; ++x, sum += 3) {
                for (int i = 0; i < factor; ++i, p += 3) {
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                }
            }
        }
        unsigned char* out = d.rgb.data() + size_t(y) * row;
        for (size_t k = 0; k < row; ++k)
            out[k] = uint8_t((sums[k] + n / 2) / n);
    }
    return d;
}

Made makeCase(TestInstall const& home, ZBTempDir const& work, GalleryCase const& c)
{
    Made made;
    made.dir = work.file(c.name);
    ::mkdir(made.dir.c_str(), 0777);
    std::vector<std::string> args = {"--width", std::to_string(kWidth), "--height", std::to_string(kHeight)};
    if (c.sample && c.change) {
        FCChartArea* styled = nullptr;
        std::string sample = kSamples + c.sample;
        std::string path = made.dir + "/style.kcs";
        if (fcLoadStyleFile(ZBStringW(sample.c_str()), &styled, nullptr, nullptr, nullptr, nullptr, nullptr)
                != kFCStyleRead
            || !styled) {
            made.problem = "style not read";
            delete styled;
            return made;
        }
        c.change(*styled);
        bool saved = fcSaveStyleFile(ZBStringW(path.c_str()), styled, nullptr, nullptr, nullptr, false, nullptr);
        delete styled;
        if (!saved) {
            made.problem = "style not saved";
            return made;
        }
        args.push_back("-s");
        args.push_back(path);
    } else if (c.sample) {
        args.push_back("-s");
        args.push_back(kSamples + c.sample);
    }
    args.insert(args.end(), c.args.begin(), c.args.end());

    if (c.checks.nearExact) {
        std::vector<std::string> still = args;
        still.push_back("--animate");
        still.push_back("false");
        std::string problem = writeChart(home, still, made.dir + "/still.svg");
        if (!problem.empty()) {
            made.problem = "still svg: " + problem;
            return made;
        }
    }
    FCChartArea* chart = nullptr;
    for (char const* format : {"svg", "pdf", "swf", "png"}) {
        std::string problem =
            writeChart(home, args, made.dir + "/c." + format, std::string(format) == "png" ? &chart : nullptr);
        if (!problem.empty()) {
            made.problem = std::string(format) + ": " + problem;
            delete chart;
            return made;
        }
    }
    FGRect const& inner = chart->plotArea->inner;
    made.plot = pixelBox(inner.xmin, inner.ymin, inner.xmax, inner.ymax);
    FCLegend const* legend = chart->legend;
    if (legend && legend->right > legend->left)
        made.legend = pixelBox(legend->left, legend->top, legend->right, legend->bottom);
    delete chart;

    made.ours = zbReadPngFile(made.dir + "/c.png");
    std::string swf = zbReadTestFile(made.dir + "/c.swf");
    SwfMovie walked = swfWalk(ByteVec(swf.begin(), swf.end()));
    if (!walked.ok()) {
        made.problem = "movie: " + walked.report();
        return made;
    }
    ZBPicture* frame = FCRenderZlash::renderMovieFile(ZBStringW((made.dir + "/c.swf").c_str()), kWidth, kHeight,
                                                      walked.showFrames - 1);
    made.movie.rgb = picturePixels(frame, &made.movie.width, &made.movie.height);
    delete frame;
    if (c.checks.nearExact) {
        ZBPicture* large = FCRenderZlash::renderMovieFile(ZBStringW((made.dir + "/c.swf").c_str()), 4 * kWidth,
                                                          4 * kHeight, walked.showFrames - 1);
        RgbPicture big;
        big.rgb = picturePixels(large, &big.width, &big.height);
        delete large;
        made.nearExact = reduced(big, 4);
    }
    return made;
}

// rsvg-convert and pdftoppm over every case's SVG and PDF, four at a time.
std::string renderDocuments(std::vector<Made> const& made)
{
    std::string list;
    for (Made const& m : made) {
        if (!m.problem.empty())
            continue;
        list += "rsvg-convert --background-color=white -o " + m.dir + "/svg.png " + m.dir + "/c.svg\n";
        list += "pdftoppm -r 72 -png -singlefile " + m.dir + "/c.pdf " + m.dir + "/pdf\n";
        if (m.nearExact.ok())
            list += "rsvg-convert --background-color=white -w " + std::to_string(8 * kWidth) + " -h "
                    + std::to_string(8 * kHeight) + " -o " + m.dir + "/big.png " + m.dir + "/still.svg\n";
    }
    ZBTempDir scratch;
    if (!scratch.write("commands", list))
        return "no command list";
    ZBCommandResult run =
        zbRunCommand("xargs -d '\\n' -P 4 -I CMD sh -c CMD < " + zbShellQuote(scratch.file("commands")));
    if (!run.ran || run.status != 0)
        return "the renderers failed: " + run.err;
    return "";
}

// --- Checks on one drawing ---------------------------------------------------

// The pixels of the plot's colours outside the plot rectangle and legend.
int straysOutside(RgbPicture const& d, Made const& m, std::vector<FCColor> const& colours, int reach)
{
    int strays = 0;
    Box plot = m.plot.grown(reach);
    Box legend = m.legend.grown(2);
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            if (plot.contains(x, y) || legend.contains(x, y))
                continue;
            for (FCColor const& c : colours) {
                if (near(d.at(x, y), c, 24)) {
                    ++strays;
                    break;
                }
            }
        }
    }
    return strays;
}

// The saturated colours (in steps of 32 levels) of the pixels inside areas
// of one colour (the pixel and its eight neighbours alike) that cover more
// than kSeriesColourPixels pixels.
int seriesColoursShown(RgbPicture const& d)
{
    std::vector<int> counts(512, 0);
    for (int y = 1; y + 1 < d.height; ++y) {
        for (int x = 1; x + 1 < d.width; ++x) {
            uint8_t const* p = d.at(x, y);
            if (std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) < 80)
                continue;
            bool uniform = true;
            for (int ny = y - 1; ny <= y + 1 && uniform; ++ny) {
                for (int nx = x - 1; nx <= x + 1 && uniform; ++nx)
                    uniform = std::equal(p, p + 3, d.at(nx, ny));
            }
            if (uniform)
                ++counts[(p[0] >> 5) * 64 + (p[1] >> 5) * 8 + (p[2] >> 5)];
        }
    }
    return int(std::count_if(counts.begin(), counts.end(), [](int n) { return n > kSeriesColourPixels; }));
}

// The points whose centre pixel does not show the marker colour.
int pointsMissing(RgbPicture const& d, Made const& m, Checks const& c)
{
    int missing = 0;
    for (auto const& p : c.points) {
        double fx = (p.first - c.xMin) / (c.xMax - c.xMin);
        double fy = (p.second - c.yMin) / (c.yMax - c.yMin);
        int x = int(m.plot.left + fx * (m.plot.right - m.plot.left) + 0.5);
        int y = int(m.plot.bottom - fy * (m.plot.bottom - m.plot.top) + 0.5);
        if (x < 0 || y < 0 || x >= d.width || y >= d.height || !near(d.at(x, y), c.markerColour, 40))
            ++missing;
    }
    return missing;
}

// Everything wrong with one drawing of a case, "" when nothing is.
std::string drawingFaults(char const* which, RgbPicture const& d, Made const& m, Checks const& c, double difference)
{
    std::ostringstream out;
    if (!fullSize(d)) {
        out << which << ": no drawing of " << kWidth << " x " << kHeight << "; ";
        return out.str();
    }
    if (difference > kMostDifferent)
        out << which << ": " << difference * 100 << " % of the pixels differ from our PNG; ";
    if (!c.plotColours.empty()) {
        int strays = straysOutside(d, m, c.plotColours, c.reach);
        if (strays > kStrayPixels)
            out << which << ": " << strays << " pixels of the plot's colours outside the plot rectangle; ";
    }
    if (c.seriesColours > 0) {
        int shown = seriesColoursShown(d);
        if (shown < c.seriesColours)
            out << which << ": the series show in " << shown << " colours, not " << c.seriesColours << "; ";
    }
    if (!c.points.empty()) {
        int missing = pointsMissing(d, m, c);
        if (missing > 0)
            out << which << ": " << missing << " of " << c.points.size() << " points show no marker; ";
    }
    return out.str();
}

// --- Pixels crowded with parts ------------------------------------------------

// A chart of boxes much narrower than a pixel, or about as wide: the data,
// and what the reference needs to know of how the chart stands them.
struct CrowdedChart {
    char const* name;                       // also the folder of its pictures
    char const* sample;                     // the bundled style
    bool bar;                               // bars lying along x, categories from the bottom up
    bool stacked;                           // each category's values stand on each other, those
                                            //   below 0 apart from those above
    std::vector<std::vector<int>> series;   // the values
    int axisMin, axisMax;                   // the value axis' bounds, given on the command line
};

// count series of n values from low to high, of a fixed sequence.
std::vector<std::vector<int>> crowdedSeries(int count, int n, int low, int high, uint32_t seed)
{
    std::vector<std::vector<int>> series(static_cast<size_t>(count));
    for (auto& values : series) {
        for (int i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            values.push_back(low + int((seed >> 8) % uint32_t(high - low + 1)));
        }
    }
    return series;
}

// The command line's data of the values: a row of category names, then a
// row per series.
std::string crowdedData(std::vector<std::vector<int>> const& series)
{
    std::string data = "P";
    for (size_t i = 1; i <= series[0].size(); ++i)
        data += ";c" + std::to_string(i);
    for (size_t k = 0; k < series.size(); ++k) {
        data += "\\nS" + std::to_string(k + 1);
        for (int v : series[k])
            data += ";" + std::to_string(v);
    }
    return data;
}

// The plot of a crowded chart on plain white, without bands or grid
// lines: what the boxes leave uncovered shows white. The category names
// stand below the plot (or left of it), not at the base line across it.
void plainPlot(FCChartArea& chart)
{
    FCPlotAreaStyle& plot = *chart.style->plotAreaStyle;
    plot.fill.type = kFCFillSolid;
    plot.fill.color = rgba(255, 255, 255);
    plot.hAxis1Style.labelPosition = kFCAxisLabelsLow;
    plot.vAxis1Style.labelPosition = kFCAxisLabelsLow;
    for (FCGridLineStyle& grid : plot.gridLines) {
        grid.majorLines = false;
        grid.minorLines = false;
        grid.bandFill1.type = kFCFillNone;
        grid.bandFill2.type = kFCFillNone;
    }
}

// The picture that exact geometry gives a crowded chart, from its values
// and its plot's box alone: every box where the style's category gap and
// series spacing stand it, in fractions of a twip, from its base to its
// value on the axis from axisMin to axisMax; each pixel of the plot the mix
// of the series' colours by the area their boxes cover in it, and of white
// for the rest. The boxes' borders are not drawn: a box narrower than a
// pixel shows its body only. Outside the plot the picture is black.
RgbPicture crowdedReference(CrowdedChart const& c, FGRect const& plot, int gapWidth, int barSpacing, int width,
                            int height)
{
    RgbPicture picture;
    picture.width = width;
    picture.height = height;
    size_t const pixels = size_t(width) * size_t(height);
    size_t const n = c.series.size();
    std::vector<double> cover(pixels * n, 0.0);
    // Across: the categories' run, from the left or from the bottom; along:
    // the value axis.
    double const acrossLow = c.bar ? plot.ymin : plot.xmin;
    double const acrossHigh = (c.bar ? plot.ymax : plot.xmax) + 1.0;
    size_t const count = c.series[0].size();
    double const band = (acrossHigh - acrossLow) / double(count);
    double const column = band * 100.0 / (double(n) * 100.0 + gapWidth);
    double const group = column * double(n);
    double const spacing = barSpacing;
    double const overlap = group * spacing / (double(n) * 100.0 + spacing * double(n - 1));
    double const slot = group + overlap;
    auto along = [&](double v) {
        double f = (v - c.axisMin) / double(c.axisMax - c.axisMin);
        return c.bar ? plot.xmin + f * (plot.xmax - plot.xmin) : plot.ymax - f * (plot.ymax - plot.ymin);
    };
    // Adds the box across a0..a1, along b0..b1 (twips) of series k.
    auto addBox = [&](double a0, double a1, double b0, double b1, size_t k) {
        if (b1 < b0)
            std::swap(b0, b1);
        double x0 = c.bar ? b0 : a0, x1 = c.bar ? b1 : a1, y0 = c.bar ? a0 : b0, y1 = c.bar ? a1 : b1;
        for (int py = std::max(0, int(y0 / 20)); py <= std::min(height - 1, int(y1 / 20)); ++py) {
            double h = std::min(y1, 20.0 * py + 20) - std::max(y0, 20.0 * py);
            for (int px = std::max(0, int(x0 / 20)); px <= std::min(width - 1, int(x1 / 20)); ++px) {
                double w = std::min(x1, 20.0 * px + 20) - std::max(x0, 20.0 * px);
                if (w > 0 && h > 0)
                    cover[(size_t(py) * size_t(width) + size_t(px)) * n + k] += w * h / 400.0;
            }
        }
    };
    for (size_t d = 0; d < count; ++d) {
        double start = band * double(d) + (band - group) / 2;
        double positive = 0, negative = 0;
        for (size_t k = 0; k < n; ++k) {
            double a0 = start, a1 = start + group;
            if (!c.stacked) {
                a0 = start + double(k) * slot / double(n);
                a1 = start + double(k + 1) * slot / double(n);
                (c.bar ? a0 : a1) += c.bar ? overlap : -overlap;
            }
            // Bars stand from the bottom up.
            double lowEdge = c.bar ? acrossHigh - a1 : acrossLow + a0;
            double highEdge = c.bar ? acrossHigh - a0 : acrossLow + a1;
            double value = c.series[k][d];
            double base = 0;
            if (c.stacked) {
                double& sum = value >= 0 ? positive : negative;
                base = sum;
                sum += value;
                value = sum;
            }
            addBox(lowEdge, highEdge, along(base), along(value), k);
        }
    }
    picture.rgb.assign(pixels * 3, 0);
    for (int y = int(plot.ymin) / 20; y <= int(plot.ymax) / 20 && y < height; ++y) {
        for (int x = int(plot.xmin) / 20; x <= int(plot.xmax) / 20 && x < width; ++x) {
            size_t p = size_t(y) * size_t(width) + size_t(x);
            double mix[3] = {255, 255, 255};
            for (size_t k = 0; k < n; ++k) {
                FCColor const& colour = kSampleColours[k];
                double share = std::min(1.0, cover[p * n + k]);
                mix[0] += share * (colour.red - 255.0);
                mix[1] += share * (colour.green - 255.0);
                mix[2] += share * (colour.blue - 255.0);
            }
            for (int i = 0; i < 3; ++i)
                picture.rgb[p * 3 + size_t(i)] = uint8_t(std::min(255.0, std::max(0.0, mix[i] + 0.5)));
        }
    }
    return picture;
}

// A drawing averaged 2 x 2, as crowdedShare compares it; none where the
// drawing is none.
RgbPicture halved(RgbPicture const& d)
{
    return d.ok() ? reduced(d, 2, d.width / 2, d.height / 2) : RgbPicture();
}

// The share of the 2 x 2 blocks of pixels inside the box (of the drawings
// before they were halved) that differ between a drawing and the
// reference, both averaged 2 x 2 (halved): a block differs when some
// channel lies more than kLevels from the reference's block at its place
// and from each of the eight one block away.
double crowdedShare(RgbPicture const& a, RgbPicture const& b, Box const& inside)
{
    if (!a.ok() || !b.ok() || a.width != b.width || a.height != b.height)
        return 1.0;
    size_t differing = 0;
    size_t blocks = 0;
    for (int y = (inside.top + 1) / 2; 2 * y + 1 <= inside.bottom; ++y) {
        for (int x = (inside.left + 1) / 2; 2 * x + 1 <= inside.right; ++x) {
            bool matched = false;
            for (int dy = -1; dy <= 1 && !matched; ++dy) {
                for (int dx = -1; dx <= 1 && !matched; ++dx) {
                    int nx = std::min(std::max(x + dx, 0), a.width - 1);
                    int ny = std::min(std::max(y + dy, 0), a.height - 1);
                    int most = 0;
                    for (int k = 0; k < 3; ++k)
                        most = std::max(most, std::abs(int(a.at(x, y)[k]) - int(b.at(nx, ny)[k])));
                    matched = most <= kLevels;
                }
            }
            ++blocks;
            differing += matched ? 0 : 1;
        }
    }
    return blocks ? double(differing) / double(blocks) : 1.0;
}

// --- Candles at every density -------------------------------------------------

// A trading day's prices, in cents.
struct TradingDay {
    int open, high, low, close;
};

// n trading days of a random walk from 100: each day opens at the last
// close and closes up to 3 away, its high and low up to 2 beyond; prices
// to the cent (a fixed sequence). With runs, days 300 to 599 are a rally
// (each closes 1 below to 3 above its open: three days in four rise) and
// days 650 to 949 a fall (the other way round).
std::vector<TradingDay> tradingDays(int n, uint32_t seed, bool runs = false)
{
    auto cents = [&seed](int most) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % uint32_t(most + 1));
    };
    std::vector<TradingDay> days;
    int price = 10000;
    for (int i = 0; i < n; ++i) {
        TradingDay d;
        d.open = price;
        if (runs && i >= 300 && i < 600)
            d.close = price - 100 + cents(400);
        else if (runs && i >= 650 && i < 950)
            d.close = price + 100 - cents(400);
        else
            d.close = price - 300 + cents(600);
        d.high = std::max(d.open, d.close) + cents(200);
        d.low = std::min(d.open, d.close) - cents(200);
        price = d.close;
        days.push_back(d);
    }
    return days;
}

// The command line's data of the days: a row of titles, then a row per
// day, read with -sc.
std::string stockData(std::vector<TradingDay> const& days)
{
    auto price = [](int cents) {
        char text[32];
        snprintf(text, sizeof text, "%s%d.%02d", cents < 0 ? "-" : "", std::abs(cents) / 100, std::abs(cents) % 100);
        return std::string(text);
    };
    std::string data = "Day;Open;High;Low;Close";
    for (size_t i = 0; i < days.size(); ++i) {
        TradingDay const& d = days[i];
        data += "\\nd" + std::to_string(i) + ";" + price(d.open) + ";" + price(d.high) + ";" + price(d.low) + ";"
                + price(d.close);
    }
    return data;
}

// A stock chart as the reference needs it: its days, the value axis' bounds
// given on the command line, the plot rectangle (twips) and the open-close
// boxes' gap and border width as the chart draws them.
struct StockChart {
    std::vector<TradingDay> days;
    int axisMin = 0, axisMax = 0;
    FGRect plot;
    int gap = 0, border = 0;
};

// The rising and the falling colour of each pixel column of a plot: the
// area of each, in pixels, summed over the column's rows.
struct CandleColours {
    std::vector<double> rising, falling; // by pixel column from the left of the box measured
};

// Where a stock chart's days stand: slot j of n across the plot, its box
// 100 / (100 + gap) of it in the middle, and on the value axis y of a price
// (twips); a box's ends at least a pixel apart about their middle.
struct DayPlace {
    double slot, box;
    FGRect plot;
    int axisMin, axisMax;

    explicit DayPlace(StockChart const& c)
        : slot((double(c.plot.xmax) - c.plot.xmin + 1) / double(c.days.size())), box(slot * 100 / (100.0 + c.gap)),
          plot(c.plot), axisMin(c.axisMin), axisMax(c.axisMax)
    {
    }
    double middle(size_t j) const { return plot.xmin + slot * (double(j) + 0.5); }
    double y(int cents) const
    {
        return plot.ymax - (cents / 100.0 - axisMin) / double(axisMax - axisMin) * (plot.ymax - plot.ymin);
    }
    // Narrower than a pixel: drawn pixel column by pixel column.
    bool crowded() const { return box < 20; }
    // The box's top and bottom (twips) of prices a and b.
    void ends(int a, int b, double* top, double* bottom) const
    {
        *top = y(std::max(a, b));
        *bottom = y(std::min(a, b));
        if (*bottom - *top < 20) {
            double grow = (20 - (*bottom - *top)) / 2;
            *top -= grow;
            *bottom += grow;
        }
    }
};

// What the boxes of a stock chart narrower than a pixel give each pixel of
// inside: every day fills the pixel column that holds its middle; a row
// shows the mix of the days whose bodies (at least a pixel long) reach it,
// by the height each covers there, as opaque as the share of the row that
// any of them reaches.
struct CrowdedCandles {
    size_t columns = 0, rows = 0;
    std::vector<double> rising, falling; // the colours' shares per pixel, row by row from inside's top left
};

CrowdedCandles crowdedCandles(StockChart const& c, Box const& inside)
{
    CrowdedCandles out;
    out.columns = size_t(inside.right - inside.left + 1);
    out.rows = size_t(inside.bottom - inside.top + 1);
    DayPlace const place(c);
    // Per pixel: the rising and falling heights and the twips of its row
    // that any body reaches.
    std::vector<double> rising(out.columns * out.rows, 0.0), falling = rising;
    std::vector<uint32_t> reached(out.columns * out.rows, 0);
    for (size_t j = 0; j < c.days.size(); ++j) {
        TradingDay const& d = c.days[j];
        int x = int(std::floor(place.middle(j) / 20)) - inside.left;
        if (x < 0 || x >= int(out.columns))
            continue;
        double y0 = 0, y1 = 0;
        place.ends(d.open, d.close, &y0, &y1);
        for (int y = std::max(inside.top, int(y0 / 20)); y <= inside.bottom && 20.0 * y < y1; ++y) {
            double h = std::min(y1, 20.0 * y + 20) - std::max(y0, 20.0 * y);
            if (h <= 0)
                continue;
            size_t const p = size_t(y - inside.top) * out.columns + size_t(x);
            (d.open < d.close ? rising : falling)[p] += h;
            for (int t = 0; t < 20; ++t)
                reached[p] |= (20.0 * y + t + 0.5 > y0 && 20.0 * y + t + 0.5 < y1 ? 1u : 0u) << t;
        }
    }
    out.rising.assign(rising.size(), 0.0);
    out.falling.assign(rising.size(), 0.0);
    for (size_t p = 0; p < rising.size(); ++p) {
        double const all = rising[p] + falling[p];
        if (all <= 0)
            continue;
        double const share = double(__builtin_popcount(reached[p])) / 20;
        out.rising[p] = share * rising[p] / all;
        out.falling[p] = share * falling[p] / all;
    }
    return out;
}

// What a stock chart's boxes give, over the pixel columns and rows of
// inside: every day in one of n equal slots across the plot, its box
// centred in the slot (100 / (100 + gap) of it), from open to close on the
// value axis (at least a pixel), in the rising colour when the day closes
// above its open, else in the falling colour.
// Boxes a pixel wide or more are exact geometry: each keeps its border at
// its ends as the chart has it, along its sides giving way to its body
// (together at most a third of its width, left out below a quarter pixel),
// each of its sides moved out by shift twips (in for a shift below 0).
// Boxes narrower than a pixel fill the pixel column that holds their
// middle: each row the mix of the days whose bodies reach it, by the
// height they cover there, as opaque as the share of the row they reach.
CandleColours candleReference(StockChart const& c, Box const& inside, double shift)
{
    CandleColours out;
    size_t const columns = size_t(inside.right - inside.left + 1);
    out.rising.assign(columns, 0.0);
    out.falling.assign(columns, 0.0);
    DayPlace const place(c);
    double const top = 20.0 * inside.top, bottom = 20.0 * (inside.bottom + 1);
    if (place.crowded()) {
        CrowdedCandles const pixels = crowdedCandles(c, inside);
        for (size_t r = 0; r < pixels.rows; ++r) {
            for (size_t x = 0; x < columns; ++x) {
                out.rising[x] += pixels.rising[r * columns + x];
                out.falling[x] += pixels.falling[r * columns + x];
            }
        }
        return out;
    }
    for (size_t j = 0; j < c.days.size(); ++j) {
        TradingDay const& d = c.days[j];
        double x0 = place.middle(j) - place.box / 2, x1 = x0 + place.box;
        double y0 = 0, y1 = 0;
        place.ends(d.open, d.close, &y0, &y1);
        double side = 6.0 * c.border > place.box ? place.box / 6 : c.border;
        side = side < 5 ? 0 : side;
        x0 += side - shift;
        x1 -= side - shift;
        y0 = std::max(y0 + c.border, top);
        y1 = std::min(y1 - c.border, bottom);
        if (y1 <= y0 || x1 <= x0)
            continue;
        std::vector<double>& colour = d.open < d.close ? out.rising : out.falling;
        for (int x = std::max(inside.left, int(x0 / 20)); x <= inside.right && 20.0 * x < x1; ++x) {
            double w = std::min(x1, 20.0 * x + 20) - std::max(x0, 20.0 * x);
            if (w > 0)
                colour[size_t(x - inside.left)] += w / 20 * (y1 - y0) / 20;
        }
    }
    return out;
}

// A pixel read as a mix of the rising colour, the falling colour and greys
// (white, the high-low lines, the borders), which the two colours and the
// grey direction span: the shares of the two colours.
class CandleShares {
public:
    CandleShares(FCColor const& rising, FCColor const& falling)
        : a{rising.red - 255.0, rising.green - 255.0, rising.blue - 255.0},
          b{falling.red - 255.0, falling.green - 255.0, falling.blue - 255.0}, whole(det(a, b, kOne))
    {
    }
    // p - white = u (rising - white) + f (falling - white) + t (1, 1, 1),
    // by Cramer's rule.
    void of(uint8_t const* p, double* rising, double* falling) const
    {
        double const q[3] = {p[0] - 255.0, p[1] - 255.0, p[2] - 255.0};
        *rising = det(q, b, kOne) / whole;
        *falling = det(a, q, kOne) / whole;
    }

private:
    static constexpr double kOne[3] = {1, 1, 1};
    static double det(double const* p, double const* q, double const* r)
    {
        return p[0] * (q[1] * r[2] - q[2] * r[1]) - q[0] * (p[1] * r[2] - p[2] * r[1])
               + r[0] * (p[1] * q[2] - p[2] * q[1]);
    }
    double const a[3], b[3], whole;
};

// The rising and the falling colour of each pixel column of a drawing,
// inside the box, summed over the column's rows.
CandleColours candleColours(RgbPicture const& d, Box const& inside, FCColor const& rising, FCColor const& falling)
{
    CandleColours out;
    size_t const columns = size_t(inside.right - inside.left + 1);
    out.rising.assign(columns, 0.0);
    out.falling.assign(columns, 0.0);
    if (!d.ok())
        return out;
    CandleShares const shares(rising, falling);
    for (int y = inside.top; y <= inside.bottom; ++y) {
        for (int x = inside.left; x <= inside.right; ++x) {
            double u = 0, f = 0;
            shares.of(d.at(x, y), &u, &f);
            out.rising[size_t(x - inside.left)] += u;
            out.falling[size_t(x - inside.left)] += f;
        }
    }
    return out;
}

// The share of the pixel columns whose rising or falling colour in the
// drawing lies outside what the chart's boxes may give: the boxes a pixel
// wide or more with their sides a quarter pixel in or out (the layout puts
// them on whole twips, a renderer places an edge to a quarter pixel or
// better), those narrower exactly (drawn on whole pixels), each column
// allowed 2 % of its exact colour and half a pixel more or less, and spread
// of the colour of the column to its left (a renderer that widens each
// fill to its right by a share of a pixel).
double candleColumnsOff(CandleColours const& drawn, StockChart const& c, Box const& inside, double spread)
{
    CandleColours const exact = candleReference(c, inside, 0);
    CandleColours const least = candleReference(c, inside, -5);
    CandleColours const most = candleReference(c, inside, 5);
    size_t const n = exact.rising.size();
    if (drawn.rising.size() != n || n == 0)
        return 1.0;
    auto off = [&](std::vector<double> const& d, std::vector<double> const& e, std::vector<double> const& low,
                   std::vector<double> const& high, size_t x) {
        double slack = 0.02 * e[x] + 0.5;
        double left = x > 0 ? spread * high[x - 1] : 0.0;
        return d[x] < low[x] - slack || d[x] > high[x] + slack + left;
    };
    size_t differing = 0;
    for (size_t x = 0; x < n; ++x) {
        if (off(drawn.rising, exact.rising, least.rising, most.rising, x)
            || off(drawn.falling, exact.falling, least.falling, most.falling, x))
            ++differing;
    }
    return double(differing) / double(n);
}

// --- Trading days readable at every size -------------------------------------

// A 24-bit BMP file as RGB (rows bottom first unless its height is
// negative, each padded to 4 bytes).
RgbPicture readBmpFile(std::string const& path)
{
    RgbPicture picture;
    std::string const bytes = zbReadTestFile(path);
    auto le32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8
               | uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0 || uint8_t(bytes[28]) != 24) {
        picture.error = path + ": not a 24-bit BMP";
        return picture;
    }
    size_t const offset = le32(10);
    int32_t const width = int32_t(le32(18)), height = int32_t(le32(22));
    int const rows = height < 0 ? -height : height;
    size_t const stride = (size_t(width) * 3 + 3) / 4 * 4;
    if (width <= 0 || rows == 0 || bytes.size() < offset + stride * size_t(rows)) {
        picture.error = path + ": short";
        return picture;
    }
    picture.width = width;
    picture.height = rows;
    picture.rgb.resize(size_t(width) * size_t(rows) * 3);
    for (int y = 0; y < rows; ++y) {
        size_t const row = offset + stride * size_t(height < 0 ? y : rows - 1 - y);
        for (int x = 0; x < width; ++x) {
            for (int k = 0; k < 3; ++k)
                picture.rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(k)] =
                    uint8_t(bytes[row + size_t(x) * 3 + size_t(2 - k)]);
        }
    }
    return picture;
}

// A JPEG file decoded by libjpeg as RGB.
RgbPicture readJpegFile(std::string const& path)
{
    RgbPicture picture;
    std::string const bytes = zbReadTestFile(path);
    JpegImage image;
    if (!libjpegRead(ByteVec(bytes.begin(), bytes.end()), &image) || image.components != 3) {
        picture.error = path + ": libjpeg cannot read it as RGB";
        return picture;
    }
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.assign(image.pixels.begin(), image.pixels.end());
    return picture;
}

// A stock chart's drawings: our PNG and rsvg-convert's drawing of our
// still SVG document; with every output also our JPEG and BMP, pdftoppm's
// drawing of our PDF (four times as large, each pixel the mean of its
// 4 x 4: it draws a part thinner than a pixel a pixel wide) and our
// player's last frame of our movie. The plot rectangle is the chart's.
struct StockDrawings {
    FGRect plot;
    int gap = 0, border = 0; // the open-close boxes' gap and border width as the chart draws them
    std::vector<std::pair<std::string, RgbPicture>> drawings;
    std::string problem; // empty when every drawing was made
};

StockDrawings drawStock(TestInstall const& home, std::string const& dir, std::vector<std::string> const& args,
                        int width, int height, bool everyOutput)
{
    StockDrawings out;
    ::mkdir(dir.c_str(), 0777);
    std::vector<std::string> sized = args;
    for (std::string const& a : {std::string("--width"), std::to_string(width), std::string("--height"),
                                 std::to_string(height)})
        sized.push_back(a);
    std::vector<std::string> still = sized;
    still.push_back("--animate");
    still.push_back("false");
    FCChartArea* chart = nullptr;
    out.problem = writeChart(home, still, dir + "/c.png", &chart) + writeChart(home, still, dir + "/c.svg");
    if (!out.problem.empty())
        return out;
    out.plot = chart->plotArea->inner;
    FCPlotLineStyle const* prices =
        static_cast<FCPlotLineStyle const*>(chart->style->plotAreaStyle->plotStyles.data[0]);
    out.gap = prices->boxGapWidth;
    out.border = prices->upBox.borders[0].width;
    delete chart;
    out.drawings.push_back({"png", zbReadPngFile(dir + "/c.png")});
    out.drawings.push_back({"svg", zbRenderSvg(dir + "/c.svg", width, height)});
    if (everyOutput) {
        for (char const* format : {"jpg", "bmp", "pdf"})
            out.problem += writeChart(home, still, dir + "/c." + format);
        out.problem += writeChart(home, sized, dir + "/c.swf");
        if (!out.problem.empty())
            return out;
        out.drawings.push_back({"jpeg", readJpegFile(dir + "/c.jpg")});
        out.drawings.push_back({"bmp", readBmpFile(dir + "/c.bmp")});
        out.drawings.push_back({"pdf", reduced(zbRenderPdf(dir + "/c.pdf", 4 * width, 4 * height), 4, width, height)});
        std::string const swf = zbReadTestFile(dir + "/c.swf");
        SwfMovie walked = swfWalk(ByteVec(swf.begin(), swf.end()));
        RgbPicture movie;
        if (walked.ok()) {
            ZBPicture* frame = FCRenderZlash::renderMovieFile(ZBStringW((dir + "/c.swf").c_str()), width, height,
                                                              walked.showFrames - 1);
            movie.rgb = picturePixels(frame, &movie.width, &movie.height);
            delete frame;
        } else {
            movie.error = "the movie: " + walked.report();
        }
        out.drawings.push_back({"movie", movie});
    }
    for (auto const& d : out.drawings) {
        if (!d.second.ok() || d.second.width != width || d.second.height != height)
            out.problem += d.first + ": no drawing of the chart's size " + d.second.error + "; ";
    }
    return out;
}

// The pixels of a drawing inside a box that read as a candle's colour
// (at least clear of it, and less than a fifth of the other) or as the
// dark grey of the lines and borders (neither colour as much as a quarter,
// darker than mid-grey in every channel).
struct CandlePixels {
    size_t rising = 0, falling = 0, dark = 0;
};

CandlePixels candlePixels(RgbPicture const& d, Box const& inside, CandleShares const& shares, double clear)
{
    CandlePixels out;
    for (int y = inside.top; y <= inside.bottom; ++y) {
        for (int x = inside.left; x <= inside.right; ++x) {
            double u = 0, f = 0;
            uint8_t const* p = d.at(x, y);
            shares.of(p, &u, &f);
            out.rising += u >= clear && f < 0.2 ? 1 : 0;
            out.falling += f >= clear && u < 0.2 ? 1 : 0;
            out.dark += u < 0.25 && f < 0.25 && p[0] < 128 && p[1] < 128 && p[2] < 128 ? 1 : 0;
        }
    }
    return out;
}

// How a drawing keeps the candles' colours: the share of a colour that
// reads as clear, and the share it keeps of the clear pixels that the
// days' bodies give. A JPEG keeps colour at half the resolution (a 2 x 2
// block of pixels shares it), so that a one-pixel line of colour keeps
// about half of it, some less.
struct ColourReading {
    double clear, kept;
};

ColourReading colourReading(std::string const& drawing)
{
    return drawing == "jpeg" ? ColourReading{0.3, 0.75} : ColourReading{0.5, 0.9};
}

// The bundled stock style on a plain plot, written to path, and its boxes'
// colours.
void plainStockStyle(std::string const& path, FCColor* rising, FCColor* falling)
{
    FCChartArea* styled = nullptr;
    ASSERT_EQ(fcLoadStyleFile(ZBStringW((kSamples + "stock.kcs").c_str()), &styled, nullptr, nullptr, nullptr, nullptr,
                              nullptr),
              kFCStyleRead);
    ASSERT_NE(styled, nullptr);
    plainPlot(*styled);
    FCPlotLineStyle const* prices =
        static_cast<FCPlotLineStyle const*>(styled->style->plotAreaStyle->plotStyles.data[0]);
    *rising = prices->upBox.fill.color;
    *falling = prices->downBox.fill.color;
    bool saved = fcSaveStyleFile(ZBStringW(path.c_str()), styled, nullptr, nullptr, nullptr, false, nullptr);
    delete styled;
    ASSERT_TRUE(saved);
}

// The value axis of a stock chart fitted to its days: a unit below the
// lowest low and above the highest high.
void fitAxis(StockChart* c)
{
    int lowest = c->days[0].low, highest = c->days[0].high;
    for (TradingDay const& d : c->days) {
        lowest = std::min(lowest, d.low);
        highest = std::max(highest, d.high);
    }
    c->axisMin = int(std::floor(lowest / 100.0)) - 1;
    c->axisMax = int(std::ceil(highest / 100.0)) + 1;
}

std::vector<std::string> stockArgs(std::string const& style, StockChart const& c)
{
    return {"-s", style, "-sc", "--axis-min", "1", std::to_string(c.axisMin), "--axis-max", "1",
            std::to_string(c.axisMax), "-n", stockData(c.days)};
}

} // namespace

class ChartGallery : public ProgramFontsTest {};

// The tests of trading days: an installation, a working folder and the
// bundled stock style on a plain plot in it, with its boxes' colours.
class CandleGallery : public ChartGallery {
protected:
    void SetUp() override
    {
        ChartGallery::SetUp();
        ASSERT_TRUE(home.ok());
        ASSERT_NO_FATAL_FAILURE(plainStockStyle(style, &rising, &falling));
    }
    // The days of chart drawn at width x height as drawStock draws them,
    // in work's folder name; the chart takes the plot, the gap and the
    // border that the drawings have.
    StockDrawings drawDays(std::string const& name, StockChart* chart, int width, int height, bool everyOutput)
    {
        StockDrawings made = drawStock(home, work.file(name), stockArgs(style, *chart), width, height, everyOutput);
        chart->plot = made.plot;
        chart->gap = made.gap;
        chart->border = made.border;
        return made;
    }
    // Fails the test on the faults found in the drawings of chart name,
    // which it keeps.
    static void failOn(std::string const& name, std::string const& faults, StockDrawings const& made)
    {
        if (faults.empty())
            return;
        std::vector<std::pair<std::string, RgbPicture const*>> keep;
        for (auto const& drawing : made.drawings)
            keep.push_back({drawing.first, &drawing.second});
        ADD_FAILURE() << name << ": " << faults << "pictures in " << zbKeepPictures(keep);
    }

    TestInstall home;
    ZBTempDir work;
    std::string const style = work.file("style.kcs");
    FCColor rising, falling;
};

TEST_F(ChartGallery, EveryFormatDrawsEveryChartAlike)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    std::vector<GalleryCase> const cases = galleryCases();
    std::vector<Made> made;
    for (GalleryCase const& c : cases)
        made.push_back(makeCase(home, work, c));
    ASSERT_EQ(renderDocuments(made), "");
    for (Made& m : made) {
        if (m.nearExact.ok())
            m.exact = reduced(zbReadPngFile(m.dir + "/big.png"), 8);
    }

    for (size_t i = 0; i < cases.size(); ++i) {
        GalleryCase const& c = cases[i];
        Made const& m = made[i];
        std::string faults = m.problem;
        RgbPicture svg, pdf;
        if (faults.empty()) {
            svg = zbReadPngFile(m.dir + "/svg.png");
            pdf = zbReadPngFile(m.dir + "/pdf.png");
            double toSvg = differingShare(m.ours, svg);
            double toPdf = differingShare(m.ours, pdf);
            double toMovie = differingShare(m.ours, m.movie);
            faults = drawingFaults("png", m.ours, m, c.checks, 0.0)
                     + drawingFaults("svg", svg, m, c.checks, c.checks.nearExact ? 0.0 : toSvg)
                     + drawingFaults("pdf", pdf, m, c.checks, toPdf)
                     + drawingFaults("movie", m.movie, m, c.checks, toMovie);
            printf("[ gallery  ] %-26s differing pixels: svg %5.2f %%, pdf %5.2f %%, movie %5.2f %%", c.name,
                   toSvg * 100, toPdf * 100, toMovie * 100);
            if (c.checks.nearExact) {
                PixelDifference toNear = zbComparePictures(m.ours, m.nearExact, kLevels);
                PixelDifference toExact = zbComparePictures(m.ours, m.exact, kLevels);
                printf(", near exact %5.2f %%, exact %5.2f %%", toNear.share() * 100, toExact.share() * 100);
                if (toNear.share() > kMostDifferent)
                    faults += "png: against the movie four times as large, " + toNear.report() + "; ";
                if (toExact.share() > kMostOffExact)
                    faults += "png: against the still SVG eight times as large, " + toExact.report() + "; ";
            }
            printf("\n");
        }
        if (faults.empty())
            continue;
        std::string kept = zbKeepPictures(
            {{"ours", &m.ours}, {"svg", &svg}, {"pdf", &pdf}, {"movie", &m.movie}, {"near", &m.nearExact}, {"exact", &m.exact}});
        ADD_FAILURE() << c.name << ": " << faults << "pictures in " << kept;
    }
}

TEST_F(ChartGallery, PixelsCrowdedWithColumnsShowWhatTheyCover)
{
    // Boxes narrower than a pixel, each pixel holding parts of one to dozens
    // of them: a year of daily values, 5,000 values, three series of 4,000
    // grouped, stacked above and below the base line, and lying as stacked
    // bars; three series stacked of which two are thinner than a quarter
    // pixel. Each pixel of the plot must show the mix of colours the exact
    // boxes give it, in every format: our PNG, rsvg-convert's drawing of our
    // still SVG, pdftoppm's of our PDF (which samples a pixel at points,
    // draws a thin filled box a pixel wide and a partly covered pixel
    // darker than its share), our player's last frame of our movie, and
    // rsvg-convert's drawing of our still SVG four times as large, each
    // pixel the mean of its 4 x 4; against the reference computed from the
    // values, and against our PNG.
    std::vector<CrowdedChart> const charts = {
        {"year", "column.kcs", false, false, crowdedSeries(1, 365, 20, 30, 20240611u), 0, 30},
        {"values_5000", "column.kcs", false, false, crowdedSeries(1, 5000, 20, 30, 20240612u), 0, 30},
        {"grouped", "column.kcs", false, false, crowdedSeries(3, 4000, 0, 40, 20240613u), 0, 40},
        {"stacked_signed", "column-stacked.kcs", false, true, crowdedSeries(3, 4000, -40, 40, 20240614u), -120,
         120},
        {"bars_stacked", "bar-stacked.kcs", true, true, crowdedSeries(3, 4000, 1, 40, 20240615u), 0, 120},
    };
    // Two series of ones on a scale to 3,000 over one up to it: their parts
    // are thinner than a quarter pixel.
    CrowdedChart thin = {"stacked_thin", "column-stacked.kcs", false, true, crowdedSeries(3, 4000, 1, 1, 1u), 0,
                         3100};
    thin.series[0] = crowdedSeries(1, 4000, 1, 3000, 20240616u)[0];
    std::vector<CrowdedChart> cases = charts;
    cases.push_back(thin);

    struct Size {
        int width, height;
    } const sizes[] = {{640, 480}, {1200, 900}};
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    for (CrowdedChart const& c : cases) {
        for (Size const& size : sizes) {
            std::string const name = std::string(c.name) + "_" + std::to_string(size.width);
            std::string const dir = work.file(name);
            ::mkdir(dir.c_str(), 0777);
            // The bundled style on a plain plot.
            FCChartArea* styled = nullptr;
            ASSERT_EQ(fcLoadStyleFile(ZBStringW((kSamples + c.sample).c_str()), &styled, nullptr, nullptr, nullptr,
                                      nullptr, nullptr),
                      kFCStyleRead);
            ASSERT_NE(styled, nullptr);
            plainPlot(*styled);
            FCPlotColumnStyle const* boxes =
                static_cast<FCPlotColumnStyle const*>(styled->style->plotAreaStyle->plotStyles.data[0]);
            int const gapWidth = boxes->gapWidth;
            int const barSpacing = boxes->barSpacing;
            bool saved = fcSaveStyleFile(ZBStringW((dir + "/style.kcs").c_str()), styled, nullptr, nullptr, nullptr,
                                         false, nullptr);
            delete styled;
            ASSERT_TRUE(saved);

            std::string const axis = c.bar ? "0" : "1";
            std::vector<std::string> args = {"--width", std::to_string(size.width), "--height",
                                             std::to_string(size.height), "-s", dir + "/style.kcs", "--axis-min",
                                             axis, std::to_string(c.axisMin), "--axis-max", axis,
                                             std::to_string(c.axisMax), "-n", crowdedData(c.series)};
            std::vector<std::string> still = args;
            still.push_back("--animate");
            still.push_back("false");
            FCChartArea* chart = nullptr;
            ASSERT_EQ(writeChart(home, args, dir + "/c.png", &chart), "") << name;
            FGRect const plot = chart->plotArea->inner;
            delete chart;
            for (char const* format : {"pdf", "swf"})
                ASSERT_EQ(writeChart(home, args, dir + "/c." + format), "") << name;
            ASSERT_EQ(writeChart(home, still, dir + "/still.svg"), "") << name;

            RgbPicture const reference = crowdedReference(c, plot, gapWidth, barSpacing, size.width, size.height);
            RgbPicture const ours = zbReadPngFile(dir + "/c.png");
            RgbPicture const svg = zbRenderSvg(dir + "/still.svg", size.width, size.height);
            RgbPicture const pdf = zbRenderPdf(dir + "/c.pdf", size.width, size.height);
            std::string swf = zbReadTestFile(dir + "/c.swf");
            SwfMovie walked = swfWalk(ByteVec(swf.begin(), swf.end()));
            ASSERT_TRUE(walked.ok()) << name << ": " << walked.report();
            ZBPicture* frame = FCRenderZlash::renderMovieFile(ZBStringW((dir + "/c.swf").c_str()), size.width,
                                                              size.height, walked.showFrames - 1);
            RgbPicture movie;
            movie.rgb = picturePixels(frame, &movie.width, &movie.height);
            delete frame;
            RgbPicture exact;
            if (size.width == 640)
                exact = reduced(zbRenderSvg(dir + "/still.svg", 4 * size.width, 4 * size.height), 4, size.width,
                                size.height);

            // The plot without a pixel at its edges, where its axes and
            // border lie.
            Box const inside = pixelBox(plot.xmin, plot.ymin, plot.xmax, plot.ymax).grown(-2);
            std::string faults;
            printf("[ crowded  ] %-22s differing blocks:", name.c_str());
            std::vector<std::pair<char const*, RgbPicture const*>> const drawings = {
                {"png", &ours}, {"svg", &svg}, {"pdf", &pdf}, {"movie", &movie}, {"exact", &exact}};
            // Each picture halved once for both of its comparisons.
            RgbPicture const referenceHalved = halved(reference);
            RgbPicture const oursHalved = halved(ours);
            for (auto const& drawing : drawings) {
                if (!drawing.second->ok() && std::string(drawing.first) == "exact")
                    continue;
                RgbPicture const drawn = halved(*drawing.second);
                double toReference = crowdedShare(drawn, referenceHalved, inside);
                double toPng = crowdedShare(drawn, oursHalved, inside);
                printf(" %s %.2f %% (png %.2f %%)", drawing.first, toReference * 100, toPng * 100);
                if (toReference > kMostDifferent || toPng > kMostDifferent)
                    faults += std::string(drawing.first) + ": " + std::to_string(toReference * 100)
                              + " % from the reference, " + std::to_string(toPng * 100) + " % from our PNG; ";
            }
            printf("\n");
            if (faults.empty())
                continue;
            std::string kept = zbKeepPictures({{"reference", &reference}, {"ours", &ours}, {"svg", &svg},
                                               {"pdf", &pdf}, {"movie", &movie}, {"exact", &exact}});
            ADD_FAILURE() << name << ": " << faults << "pictures in " << kept;
        }
    }
}

TEST_F(ChartGallery, CandlesShowTheirRisingAndFallingDaysAtEveryDensity)
{
    // A season, half a year, a year and four years of daily prices at two
    // sizes: boxes a few pixels wide, about one, and many to a pixel. Each
    // pixel column of the plot must show the rising and the falling colour
    // that the days' boxes give it, in every format: our PNG, rsvg-convert's
    // drawing of our still SVG, pdftoppm's of our PDF and our player's last
    // frame of our movie. pdftoppm draws a part thinner than a pixel a
    // pixel wide (a candle's side border, which then hides its body) and
    // widens each fill to its right by an eighth of a pixel: it draws the
    // PDF four times as large, each pixel then the mean of its 4 x 4.
    int const dayCounts[] = {60, 120, 250, 1000};
    struct Size {
        int width, height;
    } const sizes[] = {{640, 480}, {1200, 900}};
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    std::string const style = work.file("style.kcs");
    FCColor rising, falling;
    ASSERT_NO_FATAL_FAILURE(plainStockStyle(style, &rising, &falling));

    struct Case {
        std::string name, dir;
        int width, height;
        StockChart chart;
    };
    std::vector<Case> cases;
    std::string renders;
    for (int n : dayCounts) {
        for (Size const& size : sizes) {
            Case c;
            c.name = "days_" + std::to_string(n) + "_" + std::to_string(size.width);
            c.dir = work.file(c.name);
            ::mkdir(c.dir.c_str(), 0777);
            c.width = size.width;
            c.height = size.height;
            StockChart& s = c.chart;
            s.days = tradingDays(n, 20240700u + uint32_t(n));
            int lowest = s.days[0].low, highest = s.days[0].high;
            for (TradingDay const& d : s.days) {
                lowest = std::min(lowest, d.low);
                highest = std::max(highest, d.high);
            }
            s.axisMin = int(std::floor(lowest / 100.0)) - 1;
            s.axisMax = int(std::ceil(highest / 100.0)) + 1;
            std::vector<std::string> args = {"--width", std::to_string(size.width), "--height",
                                             std::to_string(size.height), "-s", style, "-sc", "--axis-min", "1",
                                             std::to_string(s.axisMin), "--axis-max", "1",
                                             std::to_string(s.axisMax), "-n", stockData(s.days)};
            std::vector<std::string> still = args;
            still.push_back("--animate");
            still.push_back("false");
            FCChartArea* chart = nullptr;
            ASSERT_EQ(writeChart(home, args, c.dir + "/c.png", &chart), "") << c.name;
            // The plot, and the boxes as the chart draws them: the style
            // scaled to the chart's size.
            s.plot = chart->plotArea->inner;
            FCPlotLineStyle const* drawn =
                static_cast<FCPlotLineStyle const*>(chart->style->plotAreaStyle->plotStyles.data[0]);
            s.gap = drawn->boxGapWidth;
            s.border = drawn->upBox.borders[0].width;
            bool sameBorders = drawn->upBox.allSides && drawn->downBox.allSides
                               && drawn->downBox.borders[0].width == s.border;
            delete chart;
            ASSERT_TRUE(sameBorders) << c.name;
            for (char const* format : {"pdf", "swf"})
                ASSERT_EQ(writeChart(home, args, c.dir + "/c." + format), "") << c.name;
            ASSERT_EQ(writeChart(home, still, c.dir + "/still.svg"), "") << c.name;
            renders += "rsvg-convert -b white -w " + std::to_string(size.width) + " -h " + std::to_string(size.height)
                       + " -o " + c.dir + "/svg.png " + c.dir + "/still.svg\n";
            renders += "pdftoppm -png -f 1 -l 1 -singlefile -scale-to-x " + std::to_string(4 * size.width)
                       + " -scale-to-y " + std::to_string(4 * size.height) + " " + c.dir + "/c.pdf " + c.dir
                       + "/pdf\n";
            cases.push_back(c);
        }
    }
    ASSERT_TRUE(work.write("renders", renders));
    ZBCommandResult run = zbRunCommand("xargs -d '\\n' -P 4 -I CMD sh -c CMD < " + zbShellQuote(work.file("renders")));
    ASSERT_TRUE(run.ran && run.status == 0) << run.err;
    std::vector<SvgToCheck> documents;
    for (Case const& c : cases)
        documents.push_back({zbReadTestFile(c.dir + "/still.svg"), {}, false});
    std::vector<SvgChecked> checked = svgCheckAll(documents);
    for (size_t k = 0; k < checked.size(); ++k)
        EXPECT_EQ(checked[k].problems, "ok") << cases[k].name;

    for (Case const& c : cases) {
        // The plot without the pixels at its edges, where its axes and
        // border lie.
        FGRect const& plot = c.chart.plot;
        Box const inside = pixelBox(plot.xmin, plot.ymin, plot.xmax, plot.ymax).grown(-2);
        RgbPicture const ours = zbReadPngFile(c.dir + "/c.png");
        RgbPicture const svg = zbReadPngFile(c.dir + "/svg.png");
        RgbPicture const pdf = reduced(zbReadPngFile(c.dir + "/pdf.png"), 4, c.width, c.height);
        std::string swf = zbReadTestFile(c.dir + "/c.swf");
        SwfMovie walked = swfWalk(ByteVec(swf.begin(), swf.end()));
        ASSERT_TRUE(walked.ok()) << c.name << ": " << walked.report();
        ZBPicture* frame = FCRenderZlash::renderMovieFile(ZBStringW((c.dir + "/c.swf").c_str()), c.width, c.height,
                                                          walked.showFrames - 1);
        RgbPicture movie;
        movie.rgb = picturePixels(frame, &movie.width, &movie.height);
        delete frame;

        std::string faults;
        printf("[ candles  ] %-16s pixel columns off:", c.name.c_str());
        // pdftoppm's fills spread an eighth of a pixel of the drawing four
        // times as large.
        struct Drawing {
            char const* name;
            RgbPicture const* picture;
            double spread;
        } const drawings[] = {{"png", &ours, 0}, {"svg", &svg, 0}, {"pdf", &pdf, 1.0 / 32}, {"movie", &movie, 0}};
        for (Drawing const& d : drawings) {
            bool whole = d.picture->ok() && d.picture->width == c.width && d.picture->height == c.height;
            double off =
                whole ? candleColumnsOff(candleColours(*d.picture, inside, rising, falling), c.chart, inside, d.spread)
                      : 1.0;
            printf(" %s %.2f %%", d.name, off * 100);
            if (off > kMostDifferent)
                faults += std::string(d.name) + ": " + std::to_string(off * 100) + " % of the pixel columns off; ";
        }
        printf("\n");
        if (faults.empty())
            continue;
        std::string kept = zbKeepPictures({{"ours", &ours}, {"svg", &svg}, {"pdf", &pdf}, {"movie", &movie}});
        ADD_FAILURE() << c.name << ": " << faults << "pictures in " << kept;
    }
}

TEST_F(CandleGallery, ATradingYearShowsItsColoursAtDashboardSizes)
{
    // A trading year of daily prices at dashboard sizes: days a few pixels
    // wide to narrower than a pixel. Among the pixels the days draw, those
    // that read clearly as the rising or the falling colour are at least
    // half as many as the dark ones of the lines and borders, in our PNG
    // and rsvg-convert's drawing of our SVG; and every day shows its high
    // and its low: the pixel rows of both are drawn where its line stands
    // (the high-low lines standing in the middle of the days' slots).
    struct Size {
        int width, height;
    } const sizes[] = {{1600, 1000}, {1200, 900}, {640, 480}};
    CandleShares const shares(rising, falling);
    StockChart chart;
    chart.days = tradingDays(250, 20240800u);
    fitAxis(&chart);
    for (Size const& size : sizes) {
        std::string const name = std::to_string(size.width) + "x" + std::to_string(size.height);
        StockDrawings made = drawDays(name, &chart, size.width, size.height, false);
        ASSERT_EQ(made.problem, "") << name;
        DayPlace const place(chart);
        FGRect const& plot = made.plot;
        Box const whole = pixelBox(plot.xmin, plot.ymin, plot.xmax, plot.ymax);
        Box const inside = whole.grown(-2);
        std::string faults;
        printf("[ candles  ] a year at %-9s", name.c_str());
        for (auto const& drawing : made.drawings) {
            RgbPicture const& d = drawing.second;
            CandlePixels const kinds = candlePixels(d, inside, shares, colourReading(drawing.first).clear);
            double const ratio = double(kinds.rising + kinds.falling) / double(std::max<size_t>(kinds.dark, 1));
            printf(" %s: %zu rising, %zu falling, %zu dark (%.2f);", drawing.first.c_str(), kinds.rising,
                   kinds.falling, kinds.dark, ratio);
            if (ratio < 0.5)
                faults += drawing.first + ": clear colours " + std::to_string(ratio) + " of the dark pixels; ";
            // A drawn pixel: darker than light grey in some channel.
            auto drawn = [&](int x, int y) {
                uint8_t const* p = d.at(x, y);
                return std::min({p[0], p[1], p[2]}) < 200;
            };
            size_t hidden = 0;
            for (size_t j = 0; j < chart.days.size(); ++j) {
                // The line stands in the middle of the slot, a pixel wide
                // at least, on one pixel column or across two.
                int const x = int(std::floor(place.middle(j) / 20));
                auto seen = [&](double yTwips) {
                    int const y = int(std::floor(yTwips / 20));
                    for (int dx = -1; dx <= 1; ++dx)
                        for (int dy = -1; dy <= 1; ++dy)
                            if (whole.contains(x + dx, y + dy) && drawn(x + dx, y + dy)
                                && (dx == 0 || !place.crowded()))
                                return true;
                    return false;
                };
                TradingDay const& day = chart.days[j];
                if (!seen(place.y(day.high)) || !seen(place.y(day.low))) {
                    if (hidden++ == 0)
                        faults += drawing.first + ": day " + std::to_string(j) + " shows no high or low; ";
                }
            }
            if (hidden > 0)
                faults += drawing.first + ": " + std::to_string(hidden) + " days without their high or low; ";
        }
        printf("\n");
        failOn(name, faults, made);
    }
}

TEST_F(CandleGallery, RalliesReadGreenAndFallsRedAmongManyDays)
{
    // Four and six years of daily prices at 640 x 480, two and three days
    // to a pixel column, with a rally of 300 days (three days in four rise)
    // and a fall of 300 days. In the rally's pixel columns the clearly
    // rising pixels are three times the falling ones, and the other way
    // round in the fall's, in every output; and each keeps nearly all the
    // clearly rising (falling) pixels that the days' bodies give, each day
    // filling the pixel column that holds it, each row in the mix of the
    // days that reach it.
    CandleShares const shares(rising, falling);
    for (int n : {1000, 1500}) {
        std::string const name = "days_" + std::to_string(n);
        StockChart chart;
        chart.days = tradingDays(n, 20240900u + uint32_t(n), true);
        fitAxis(&chart);
        StockDrawings made = drawDays(name, &chart, 640, 480, true);
        ASSERT_EQ(made.problem, "") << name;
        DayPlace const place(chart);
        ASSERT_TRUE(place.crowded()) << name;
        FGRect const& plot = made.plot;
        Box const inside = pixelBox(plot.xmin, plot.ymin, plot.xmax, plot.ymax).grown(-2);
        CrowdedCandles const reference = crowdedCandles(chart, inside);
        struct Run {
            char const* name;
            size_t first, last; // days
            bool rally;
        } const runs[] = {{"rally", 300, 599, true}, {"fall", 650, 949, false}};
        std::string faults;
        printf("[ candles  ] %-9s", name.c_str());
        for (Run const& run : runs) {
            // The pixel columns that hold only days of the run.
            Box columns = inside;
            columns.left = int(std::floor(place.middle(run.first) / 20)) + 1;
            columns.right = int(std::floor(place.middle(run.last) / 20)) - 1;
            size_t expected = 0;
            for (size_t r = 0; r < reference.rows; ++r) {
                for (int x = columns.left; x <= columns.right; ++x) {
                    size_t const p = r * reference.columns + size_t(x - inside.left);
                    double const u = run.rally ? reference.rising[p] : reference.falling[p];
                    double const f = run.rally ? reference.falling[p] : reference.rising[p];
                    expected += u >= 0.5 && f < 0.2 ? 1 : 0;
                }
            }
            printf(" %s (%zu expected):", run.name, expected);
            for (auto const& drawing : made.drawings) {
                ColourReading const reading = colourReading(drawing.first);
                CandlePixels const kinds = candlePixels(drawing.second, columns, shares, reading.clear);
                size_t const own = run.rally ? kinds.rising : kinds.falling;
                size_t const other = run.rally ? kinds.falling : kinds.rising;
                printf(" %s %zu/%zu", drawing.first.c_str(), own, other);
                if (own < 3 * other || double(own) < reading.kept * double(expected))
                    faults += drawing.first + ": the " + run.name + " shows " + std::to_string(own)
                              + " pixels of its colour, " + std::to_string(other) + " of the other; ";
            }
        }
        printf("\n");
        failOn(name, faults, made);
    }
}

TEST_F(CandleGallery, DaysThatDidNotMoveShowAtTheirPriceInEveryOutput)
{
    // Days whose open equals their close (a range of two about it) and days
    // whose four prices are equal, ten days a few pixels wide; and 1,200
    // days that did not move, narrower than a pixel, in six runs of one
    // price each. Every output shows each day's dash at its price: the rows
    // its mark darkens beside its high-low line (of crowded days, in each
    // pixel column) centre on the price's row within a pixel; and prices
    // three higher move every mark with them.
    struct Case {
        int days, runs;
        bool ranges; // every other day has a range
    } const cases[] = {{10, 10, true}, {1200, 6, false}};
    for (Case const& c : cases) {
        for (int shift : {0, 300}) {
            std::string const name = std::to_string(c.days) + "_days_" + std::to_string(shift);
            StockChart chart;
            std::vector<int> price;
            for (int j = 0; j < c.days; ++j) {
                int const p = 5000 + 400 * (j * c.runs / c.days) + shift;
                int const range = c.ranges && j % 2 ? 200 : 0;
                chart.days.push_back({p, p + range, p - range, p});
                price.push_back(p);
            }
            chart.axisMin = 40;
            chart.axisMax = 100;
            StockDrawings made = drawDays(name, &chart, 640, 480, true);
            ASSERT_EQ(made.problem, "") << name;
            DayPlace const place(chart);
            Box const whole = pixelBox(made.plot.xmin, made.plot.ymin, made.plot.xmax, made.plot.ymax);
            Box const inside = whole.grown(-2);
            std::string faults;
            for (auto const& drawing : made.drawings) {
                RgbPicture const& d = drawing.second;
                size_t off = 0;
                std::string first;
                // The pixel columns to read: a quarter of the box left of
                // a wide day's middle, clear of its line; each pixel column
                // of crowded days inside a run.
                std::vector<std::pair<int, int>> columns; // pixel column, price in cents
                for (int j = 0; j < c.days; ++j) {
                    double const at = place.middle(size_t(j)) - (place.crowded() ? 0 : place.box / 4);
                    int const x = int(std::floor(at / 20));
                    if (!inside.contains(x, inside.top))
                        continue;
                    bool const sameRun = j > 0 && j + 1 < c.days && price[size_t(j - 1)] == price[size_t(j)]
                                         && price[size_t(j + 1)] == price[size_t(j)];
                    if (place.crowded() && !sameRun)
                        continue;
                    if (columns.empty() || columns.back().first != x)
                        columns.push_back({x, price[size_t(j)]});
                }
                for (auto const& column : columns) {
                    double weight = 0, sum = 0;
                    for (int y = inside.top; y <= inside.bottom; ++y) {
                        // Darker than a JPEG's ringing about a mark.
                        uint8_t const* p = d.at(column.first, y);
                        double const w = std::max(0, 255 - 32 - std::min({p[0], p[1], p[2]}));
                        weight += w;
                        sum += w * (20.0 * y + 10);
                    }
                    double const want = place.y(column.second);
                    double const minimum = 96;
                    if (weight >= minimum && std::abs(sum / weight - want) <= 20)
                        continue;
                    if (off++ == 0)
                        first = "column " + std::to_string(column.first) + " marks "
                                + (weight >= minimum ? "y " + std::to_string(sum / weight) : std::string("nothing"))
                                + ", the price at " + std::to_string(want);
                }
                if (off > 0 || columns.empty())
                    faults += drawing.first + ": " + std::to_string(off) + " of " + std::to_string(columns.size())
                              + " columns off, " + first + "; ";
            }
            failOn(name, faults, made);
        }
    }
}
