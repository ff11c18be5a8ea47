// A line chart of many thousand points, with gaps and markers, as the
// command line draws it: the picture with its line thinned before stroking
// against the picture of every point stroked, and against rsvg-convert's
// drawing of our SVG, which holds every point.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/api/gen.h"
#include "app/cli/cmd_line.h"
#include "app/cli/document_output.h"
#include "app/cli/gen_run.h"
#include "app/cli/picture_output.h"
#include "app/cli/program_fixtures.h"
#include "app/cli/test_chart.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/data_source.h"
#include "chart/document/raw_sheet.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/marker_style.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"
#include "media/picture.h"
#include "player/model/player_setup.h"
#include "player/render/scene_render.h"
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

    // rsvg-convert's drawing of our SVG, every point in its path: the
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
