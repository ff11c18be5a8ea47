// The project's charts made both ways and compared: the command line's
// movie of a chart, read back by the renderer's movie entries, shows at its
// last frame what the command line's PNG of the same chart shows.
//
// The two roads differ where a movie is exact only to its own units: matrix
// terms are rounded to 1/65536 and translations to whole twips (half a twip
// is 1/40 pixel at 20 twips per pixel), and the rasteriser measures the
// coverage of an edge pixel in eighths or quarter-pixel samples, each off by
// up to 1/8 of the edge's contrast. So a channel may differ by
//   - 2 where the PNG's 3 x 3 neighbourhood of the pixel spans at most 8
//     levels in that channel (flat colour: rounding only), and
//   - 72 elsewhere: (1/8 + 1/8 + 1/40) x 255 = 70.1, plus 2 for rounding.
//
// The table of chart kinds and the table of looks are crossed: a new chart
// kind is one row of chartKinds, a new look one function and one row of
// chartLooks.
#include "app/cli/picture_output.h"
#include "app/cli/swf_output.h"

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/cli/cmd_line.h"
#include "app/cli/program_fixtures.h"
#include "app/cli/test_chart.h"
#include "chart/annotations/annot.h"
#include "chart/annotations/annot_box.h"
#include "chart/annotations/annot_callout.h"
#include "chart/annotations/annot_connector.h"
#include "chart/annotations/annot_shape.h"
#include "chart/annotations/annot_text.h"
#include "chart/annotations/annots_list.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/layout/legend_style.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/plots/test_plot.h"
#include "chart/layout/title_style.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/frame_style.h"
#include "chart/styles/label_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"
#include "media/picture.h"
#include "media/picture_fixtures.h"
#include "player/render/scene_render.h"
#include "scene/bitmap.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "support/scene_checks.h"
#include "support/swf_walker.h"
#include "support/temp_dir.h"

namespace {

// The demo data: monthly sales of three regions.
struct DemoData {
    FCData data;

    DemoData()
    {
        wchar_t const* months[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                   L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
        data.setCategories(months, 12);
        struct Row {
            wchar_t const* region;
            std::vector<double> values;
        } const rows[] = {
            {L"North", {120, 132, 141, 150, 163, 171, 168, 175, 182, 190, 204, 221}},
            {L"South", {95, 101, 99, 112, 118, 125, 131, 129, 137, 142, 150, 166}},
            {L"West", {60, 72, 85, 91, 98, 110, 121, 127, 133, 139, 148, 160}},
        };
        for (Row const& row : rows) {
            FCDataSeries* series = data.newSeries();
            series->caption = ZBStringW(row.region);
            fillValues(series->y, row.values);
        }
    }
};

// A chart kind of the chart gallery, applied to every series; a negative
// type keeps the built-in style (a column chart) as it is.
struct ChartKind {
    char const* name;
    int32_t chartType;
    int32_t subType;
};

ChartKind const chartKinds[] = {
    {"column", -1, 0},
    {"stacked column", kFCChartColumn, 1},
    {"100% stacked column", kFCChartColumn, 2},
    {"bar", kFCChartBar, 3},
    {"line with markers", kFCChartLine, 9},
    {"pie", kFCChartPie, 12},
    {"area", kFCChartArea, 19},
    {"stacked area with markers", kFCChartArea, 23},
    {"xy with lines", kFCChartXY, 15},
    {"bubble", kFCChartBubble, 27},
};

FCColor rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0xFF)
{
    return FCColor(r, g, b, a);
}

// The series styles of the chart's series, made for the data.
FCSeriesStyle& seriesStyle(FCChartArea& area, FCData& data, int i)
{
    area.assignSeriesToPlots(data.series.count, &data);
    FCPlotAreaStyle& plots = *area.style->plotAreaStyle;
    plots.ensureSeriesStyles(data.series.count);
    return *plots.ownSeriesStyle(i);
}

// A look: settings on the chart's style, made before the build.
struct ChartLook {
    char const* name;
    void (*apply)(FCChartArea& area, FCData& data);
    int32_t width; // chart size, twips
    int32_t height;
};

void builtInLook(FCChartArea&, FCData&) {}

// Linear and radial gradients on the background, the plot area and the
// series.
void gradientLook(FCChartArea& area, FCData& data)
{
    setGradient(area.style->fill, kFCFillRadial, 0, rgba(255, 255, 255), rgba(120, 160, 220));
    setGradient(area.style->plotAreaStyle->fill, kFCFillLinear, 1, rgba(250, 250, 210), rgba(200, 200, 255));
    FCColor const ends[3][2] = {{rgba(255, 0, 0), rgba(90, 0, 0)},
                                {rgba(0, 200, 0), rgba(0, 60, 0)},
                                {rgba(0, 0, 255), rgba(0, 0, 80)}};
    for (int i = 0; i < 3; ++i)
        setGradient(seriesStyle(area, data, i).defaultValueStyle.frame.fill, kFCFillLinear, i * 2, ends[i][0],
                    ends[i][1]);
}

// Translucent series over a coloured background.
void translucentLook(FCChartArea& area, FCData& data)
{
    area.style->fill.type = kFCFillSolid;
    area.style->fill.color = rgba(230, 240, 200);
    FCColor const colours[3] = {rgba(255, 0, 0, 0x80), rgba(0, 160, 0, 0x60), rgba(0, 0, 255, 0xC0)};
    for (int i = 0; i < 3; ++i) {
        FCFillStyle& fill = seriesStyle(area, data, i).defaultValueStyle.frame.fill;
        fill.type = kFCFillSolid;
        fill.color = colours[i];
    }
}

// Value labels on every column; category labels turned by 45 degrees,
// value labels upright.
void labelLook(FCChartArea& area, FCData& data)
{
    for (int i = 0; i < 3; ++i)
        seriesStyle(area, data, i).defaultLabelStyle.contents = 0x04;
    area.style->plotAreaStyle->hAxis1Style.labelAngle = 45;
    area.style->plotAreaStyle->vAxis1Style.labelAngle = 90;
}

// Title, subtitle, axis titles (the vertical one turned) and a framed
// legend at the bottom.
void titleLook(FCChartArea& area, FCData&)
{
    FCChartAreaStyle& style = *area.style;
    style.title = ZBStringW(L"Sales by region");
    style.subtitle = ZBStringW(L"Units sold per month");
    style.setAxisTitle(0, ZBStringW(L"Units"));
    style.setAxisTitle(2, ZBStringW(L"Month"));
    style.setLegendVisible(true);
    style.legendStyle->position = kFCLegendBottom;
    style.legendStyle->horizontal = true;
    style.legendStyle->frame.fill.type = kFCFillSolid;
    style.legendStyle->frame.fill.color = rgba(240, 240, 240);
}

// Annotations of several kinds: a box with a text, an oval, a turned star,
// a line with an arrow head and a callout with its arrow.
void annotationLook(FCChartArea& area, FCData&)
{
    FCAnnotsList& list = *area.style->annotations;
    FCABox* box = static_cast<FCABox*>(list.create(kFCABox));
    box->setPosition(FGPoint(2400, 1400));
    box->size = FGPoint(2000, 800);
    box->frame.fill.color = rgba(255, 255, 180);
    box->getOrCreateText()->text = ZBStringW(L"Best month");
    FCAShape* oval = static_cast<FCAShape*>(list.create(kFCAOval));
    oval->setPosition(FGPoint(6000, 2000));
    FCAShape* star = static_cast<FCAShape*>(list.create(kFCA5PStar));
    star->setPosition(FGPoint(8000, 3000));
    star->angle = 20;
    FCAConnector* line = static_cast<FCAConnector*>(list.create(kFCALine));
    line->setPosition(FGPoint(3000, 3000));
    line->end = FGPoint(2500, 1300);
    FCACallout* callout = static_cast<FCACallout*>(list.create(kFCATextBoxArrow));
    callout->setPosition(FGPoint(9000, 1200));
    callout->getOrCreateText()->text = ZBStringW(L"Peak");
}

// A lossless picture fill on the plot area and on the first series: a
// 16 x 12 pattern of colour steps. Movies hold such a picture without loss
// only when it is not made a JPEG.
void bitmapLook(FCChartArea& area, FCData& data)
{
    ZBPicture* picture = ZBPicture::create(kZBPictureRGB, 16, 12);
    if (!picture)
        return;
    for (int y = 0; y < 12; ++y) {
        unsigned char* row = picture->bits() + y * picture->stride;
        for (int x = 0; x < 16; ++x) {
            row[x * 3] = static_cast<unsigned char>(x * 16);
            row[x * 3 + 1] = static_cast<unsigned char>(y * 20);
            row[x * 3 + 2] = static_cast<unsigned char>((x + y) % 2 ? 200 : 60);
        }
    }
    int index = fillPlotWithPicture(area, picture);
    ASSERT_GE(index, 0);
    FCFillStyle& series = seriesStyle(area, data, 0).defaultValueStyle.frame.fill;
    series.type = kFCFillBitmap;
    series.bitmapId = index;
}

ChartLook const chartLooks[] = {
    {"built-in", builtInLook, 12000, 6000},
    {"gradients", gradientLook, 12000, 6000},
    {"translucent", translucentLook, 12000, 6000},
    {"labels", labelLook, 12000, 6000},
    {"titles and legend", titleLook, 12000, 6000},
    {"annotations", annotationLook, 12000, 6000},
    {"lossless picture fills", bitmapLook, 12000, 6000},
    // The widest movie the command line makes (wider ones are reduced to
    // this width): 2,880 pixels, text positions past 32,767 twips.
    {"wide", titleLook, kFCMaxMovieSide, 2000},
};

// Compares the movie's pixels with the picture's under the tolerance
// above; the first pixel out of it as text, "" when all agree.
std::string outOfTolerance(ByteVec const& movie, ByteVec const& picture, int width, int height)
{
    if (movie.size() != picture.size() || picture.size() != size_t(width) * size_t(height) * 3)
        return "sizes " + std::to_string(movie.size()) + " and " + std::to_string(picture.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int k = 0; k < 3; ++k) {
                size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(k);
                int difference = std::abs(int(movie[at]) - int(picture[at]));
                if (difference <= 2)
                    continue;
                int low = 255, high = 0;
                for (int ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny) {
                    for (int nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx) {
                        int v = picture[(size_t(ny) * size_t(width) + size_t(nx)) * 3 + size_t(k)];
                        low = std::min(low, v);
                        high = std::max(high, v);
                    }
                }
                int allowed = high - low <= 8 ? 2 : 72;
                if (difference > allowed)
                    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") channel "
                           + std::to_string(k) + ": movie " + std::to_string(movie[at]) + ", picture "
                           + std::to_string(picture[at]) + ", neighbourhood " + std::to_string(low) + ".."
                           + std::to_string(high);
            }
        }
    }
    return "";
}

// Colours in the pixels, up to limit.
size_t colourCount(ByteVec const& pixels, size_t limit)
{
    std::vector<uint32_t> seen;
    for (size_t i = 0; i + 2 < pixels.size() && seen.size() < limit; i += 3) {
        uint32_t c = uint32_t(pixels[i]) << 16 | uint32_t(pixels[i + 1]) << 8 | pixels[i + 2];
        if (std::find(seen.begin(), seen.end(), c) == seen.end())
            seen.push_back(c);
    }
    return seen.size();
}

} // namespace

class MovieReadback : public ProgramFontsTest {};

// Every kind in every look, static and animated: the command line's PNG,
// and the last frame of its movie read back at the PNG's size.
TEST_F(MovieReadback, ChartMoviesMatchTheirPictures)
{
    for (ChartKind const& kind : chartKinds) {
        for (ChartLook const& look : chartLooks) {
            for (bool animated : {false, true}) {
                std::string name = std::string(kind.name) + ", " + look.name + (animated ? ", animated" : "");
                SCOPED_TRACE(name);
                ZBTempDir dir;
                FCChartArea area;
                DemoData demo;
                area.style->setSize(look.width, look.height, false);
                if (kind.chartType >= 0)
                    area.style->applyChartType(kind.chartType, kind.subType, 0, demo.data.series.count);
                look.apply(area, demo.data);
                FCGenCmdLine record;
                record.format = kFCGenFormatPng;
                record.pngCompLevel = 1;
                fcGenWritePicture(record, area, &demo.data, dir.wide("c.png"));
                EXPECT_EQ(visibleUnderHidden(area.scene->root, false), "");
                std::string png = dir.read("c.png");
                ByteVec picture;
                int width = 0, height = 0;
                ASSERT_TRUE(libpngRead(ByteVec(png.begin(), png.end()), PNG_FORMAT_RGB, &picture, &width, &height));
                ASSERT_EQ(width, look.width / 20);
                ASSERT_EQ(height, look.height / 20);
                // A chart, not a blank page.
                EXPECT_GT(colourCount(picture, 8), 4u);

                record.format = kFCGenFormatSwf;
                record.animate = animated;
                fcGenWriteSwf(record, area, demo.data, dir.wide("c.swf"));
                // An animated scene's nodes start hidden and show at their
                // start times, so only the still scene is checked; the
                // animated one is compared through its last frame.
                if (!animated) {
                    EXPECT_EQ(visibleUnderHidden(area.scene->root, false), "");
                }
                std::string swf = dir.read("c.swf");
                SwfMovie walked = swfWalk(ByteVec(swf.begin(), swf.end()));
                ASSERT_TRUE(walked.ok()) << walked.report();
                if (animated) {
                    EXPECT_GT(walked.frameCount, 2);
                } else {
                    // One frame, and the closing one that holds it unless
                    // the movie loops.
                    EXPECT_EQ(walked.frameCount, area.style->looping ? 1 : 2);
                }

                // The movie's last frame shows the scene at the end of its
                // duration: a movie that does not loop ends on a frame that
                // holds the end state.
                ZBPicture* frame =
                    FCRenderZlash::renderMovieFile(dir.wide("c.swf"), width, height, walked.showFrames - 1);
                ASSERT_NE(frame, nullptr);
                ByteVec movie = picturePixels(frame);
                delete frame;
                EXPECT_EQ(outOfTolerance(movie, picture, width, height), "");
                if (animated) {
                    // The movie does animate: its first frame is not the
                    // end state.
                    ZBPicture* first = FCRenderZlash::renderMovieFile(dir.wide("c.swf"), width, height, 0);
                    ASSERT_NE(first, nullptr);
                    ByteVec start = picturePixels(first);
                    delete first;
                    EXPECT_NE(outOfTolerance(start, picture, width, height), "");
                }
            }
        }
    }
}
