/*
 * Writes charts through the command line's picture output and checks the result from outside: the
 * PNG and JPEG files are read back by libpng and libjpeg, the BMP by its byte offsets. Most cases
 * fill a command line record with a format, hand it over with a chart area and its data, and read
 * the file from a temporary directory of their own. Failing runs end the process, so they take
 * place in a child whose exit status is compared. The last case calls the encoder directly on a
 * small pixel buffer.
 */
#include "app/cli/picture_output.h"

#include <gtest/gtest.h>

#include <png.h>

#include <string>
#include <vector>

#include "app/cli/cmd_line.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/data_values.h"
#include "chart/document/style_file.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/series_style.h"
#include "chart/styles/fill_style.h"
#include "media/picture.h"
#include "media/picture_fixtures.h"
#include "support/child_status.h"
#include "scene/scene.h"
#include "support/temp_dir.h"

namespace {

// A 400 x 300 pixel chart without data whose background is solid C0 30 10
// without border: the build paints the whole picture in that colour.
struct HandChart {
    FCChartArea area;
    FCData data;

    HandChart()
    {
        // Style sizes are in twentieths of a pixel: 8000 / 20 = 400 wide and 6000 / 20 = 300 high.
        area.style->setSize(8000, 6000, false);
        area.style->fill.type = kFCFillSolid;
        area.style->fill.color = FCColor(0xC0, 0x30, 0x10, 0xFF);
        area.style->border.width = 0;
    }
};

ByteVec fileBytes(ZBTempDir const& dir, std::string const& name)
{
    std::string bytes = dir.read(name);
    return ByteVec(bytes.begin(), bytes.end());
}

// Reads four bytes, lowest first, whatever the byte order of the machine: 90 01 00 00 gives 0x190
// = 400. The caller makes sure that at + 3 lies inside b.
uint32_t le32(ByteVec const& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Fails allocations above 400000 bytes, counting each refusal as the
// system's hooks do: the render target of a 400 x 300 chart (480000 bytes)
// cannot be had. The others go to the system's own hooks, which count the
// memory in use.
void* noLargeBlocks(size_t size)
{
    // The limit relies on four bytes a pixel: 400 * 300 * 4 = 480000 is refused, while a buffer of
    // three bytes a pixel, 360000, would still be granted.
    if (size > 400000) {
        zbx_count_alloc_failure();
        return nullptr;
    }
    return zbx_c_malloc(size);
}
void* noLargeResize(void* block, size_t size)
{
    // A refused resize leaves the old block untouched and still owned by the caller, as realloc
    // does.
    if (size > 400000) {
        zbx_count_alloc_failure();
        return nullptr;
    }
    return zbx_c_realloc(block, size);
}

} // namespace

TEST(PictureOutput, PngReadByLibpngShowsTheSceneAtTheStyleSize)
{
    ZBTempDir dir;
    HandChart chart;
    FCGenCmdLine record;
    record.format = kFCGenFormatPng;
    fcGenWritePicture(record, chart.area, &chart.data, dir.wide("c.png"));

    ByteVec pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(libpngRead(fileBytes(dir, "c.png"), PNG_FORMAT_RGB, &pixels, &width, &height));
    // The size must hold before pixels are indexed: the last byte read below is (290 * 400 + 390)
    // * 3 + 2 = 349172, inside the 360000 of a picture this large.
    ASSERT_EQ(400, width);
    ASSERT_EQ(300, height);
    // The pixels were asked for as RGB, so they do not tell how the file stores them; the header
    // does.
    PngHeader header;
    ASSERT_TRUE(pngHeader(fileBytes(dir, "c.png"), &header));
    EXPECT_EQ(8, header.bitDepth);
    EXPECT_EQ(PNG_COLOR_TYPE_RGB, header.colorType);
    // The margins, top left and bottom right.
    for (size_t at : {(size_t(10) * 400 + 10) * 3, (size_t(290) * 400 + 390) * 3}) {
        EXPECT_EQ(0xC0, pixels[at]) << at;
        EXPECT_EQ(0x30, pixels[at + 1]) << at;
        EXPECT_EQ(0x10, pixels[at + 2]) << at;
    }
}

TEST(PictureOutput, BmpAndJpegOfTheSameChart)
{
    ZBTempDir dir;
    HandChart chart;
    FCGenCmdLine record;
    record.format = kFCGenFormatBmp;
    fcGenWritePicture(record, chart.area, &chart.data, dir.wide("c.bmp"));
    ByteVec bmp = fileBytes(dir, "c.bmp");
    // 14 bytes of file header and 40 of picture header come before the pixels, so the fixed
    // offsets read below exist.
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ('B', bmp[0]);
    EXPECT_EQ('M', bmp[1]);
    EXPECT_EQ(40u, le32(bmp, 14));
    EXPECT_EQ(400u, le32(bmp, 18));
    // A positive height is what marks the rows as stored bottom first, which the pixel offset
    // below depends on.
    EXPECT_EQ(300u, le32(bmp, 22));
    EXPECT_EQ(24, bmp[28] | bmp[29] << 8);
    // Rows bottom first, blue green red: pixel (10, 10) from the top.
    size_t rowBytes = 400 * 3;
    // Rows are padded to multiples of four bytes, and 1200 needs no padding. The pixel lies 289 *
    // 1200 + 30 = 346830 bytes after the start of the pixel data, which the header gives at offset
    // 10.
    size_t at = le32(bmp, 10) + (300 - 1 - 10) * rowBytes + 10 * 3;
    EXPECT_EQ(0x10, bmp[at]);
    EXPECT_EQ(0x30, bmp[at + 1]);
    EXPECT_EQ(0xC0, bmp[at + 2]);

    record.format = kFCGenFormatJpeg;
    record.jpgQuality = 95;
    fcGenWritePicture(record, chart.area, &chart.data, dir.wide("c.jpg"));
    JpegImage image;
    ASSERT_TRUE(libjpegRead(fileBytes(dir, "c.jpg"), &image));
    EXPECT_EQ(400, image.width);
    EXPECT_EQ(300, image.height);
    EXPECT_EQ(3, image.components);
    size_t corner = (size_t(10) * 400 + 10) * 3;
    // JPEG is lossy, so even a solid colour may come back slightly changed.
    EXPECT_NEAR(0xC0, image.pixels[corner], 6);
    EXPECT_NEAR(0x30, image.pixels[corner + 1], 6);
    EXPECT_NEAR(0x10, image.pixels[corner + 2], 6);
}

TEST(PictureOutput, LargeStyleRendersAtItsFullSize)
{
    // The movie-size limit is for movies only.
    ZBTempDir dir;
    HandChart chart;
    // Replaces the size HandChart set: 80000 / 20 = 4000 pixels by 2000 / 20 = 100.
    chart.area.style->setSize(80000, 2000, false);
    FCGenCmdLine record;
    record.format = kFCGenFormatPng;
    record.pngCompLevel = 1;
    fcGenWritePicture(record, chart.area, &chart.data, dir.wide("c.png"));
    PngHeader header;
    ASSERT_TRUE(pngHeader(fileBytes(dir, "c.png"), &header));
    EXPECT_EQ(4000u, header.width);
    EXPECT_EQ(100u, header.height);
}

TEST(PictureOutput, DefaultStyleDrawsEverySeriesInItsOwnColour)
{
    // Three series of two categories as columns in the built-in style:
    // each series' fill colour covers the inside of its columns, and the
    // three colours differ.
    FCChartArea* area = nullptr;
    ASSERT_EQ(fcLoadDefaultStyle(&area), kFCStyleRead);
    ASSERT_NE(area, nullptr);
    FCData data;
    wchar_t const* categories[] = {L"A", L"B"};
    data.setCategories(categories, 2);
    for (int s = 0; s < 3; ++s) {
        FCDataSeries* series = data.newSeries();
        ASSERT_NE(series, nullptr);
        series->y.resize(2);
        // The series get 40 and 70, 50 and 60, 60 and 50, so no column is empty. The statistics
        // are updated once both points are in place.
        series->y.values.data[0].setPresent(40.0 + 10 * s, false);
        series->y.values.data[1].setPresent(70.0 - 10 * s, false);
        series->y.updateStatistics();
    }
    ZBTempDir dir;
    FCGenCmdLine record;
    record.format = kFCGenFormatPng;
    fcGenWritePicture(record, *area, &data, dir.wide("c.png"));
    ByteVec pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(libpngRead(fileBytes(dir, "c.png"), PNG_FORMAT_RGB, &pixels, &width, &height));
    // No size is set in this test, so 600 x 300 is the built-in style's own.
    ASSERT_EQ(600, width);
    ASSERT_EQ(300, height);

    FCPlotAreaStyle const& plot = *area->style->plotAreaStyle;
    ASSERT_GE(plot.seriesStyles.count, 3);
    FCColor colors[3];
    for (int s = 0; s < 3; ++s) {
        colors[s] = plot.seriesStyles.data[s]->defaultValueStyle.frame.fill.color;
        // Compares each colour with the earlier ones, which covers the pairs 0-1, 0-2 and 1-2.
        // Were two equal, the same pixels would count for both series below.
        for (int k = 0; k < s; ++k)
            EXPECT_NE(colors[k], colors[s]) << k << " " << s;
    }
    // Every column is at least 15 pixels wide and 40 high: each colour
    // covers two of them, well over 600 pixels.
    int counts[3] = {0, 0, 0};
    // Three bytes a pixel. Adding to the index instead of subtracting from the size keeps the test
    // right for an empty vector, where an unsigned size minus two would wrap round.
    for (size_t at = 0; at + 2 < pixels.size(); at += 3) {
        for (int s = 0; s < 3; ++s) {
            // Only exact matches count, so pixels blended at a column's edge are left out.
            if (pixels[at] == colors[s].red && pixels[at + 1] == colors[s].green && pixels[at + 2] == colors[s].blue)
                ++counts[s];
        }
    }
    // One column of 15 x 40 already makes 600 pixels and two make 1200, which leaves room for
    // edges and anything drawn over them.
    for (int s = 0; s < 3; ++s)
        EXPECT_GT(counts[s], 600) << s;
    // The test owns the loaded style, and plot refers into it, so it goes last.
    delete area;
}

TEST(PictureOutput, FailuresEndTheRunWithTheirCodes)
{
    ZBTempDir dir;
    HandChart chart;
    FCGenCmdLine record;
    record.format = kFCGenFormatPng;
    // No render target: 139, a message that names the cause, and no file.
    std::string errors = dir.file("errors.txt");
    EXPECT_EQ(139, zbStatusInChild([&] {
                  if (!freopen(errors.c_str(), "w", stderr))
                      return;
                  // Both hooks are replaced, or a large block could still be had by growing a
                  // small one. This happens in the child, so the test process keeps its own hooks
                  // and standard error.
                  zbx_malloc_hook = noLargeBlocks;
                  zbx_realloc_hook = noLargeResize;
                  fcGenWritePicture(record, chart.area, &chart.data, dir.wide("c.png"));
              }));
    EXPECT_FALSE(dir.exists("c.png"));
    std::string message = dir.read("errors.txt");
    // Position 0, not merely found: nothing may be printed before the code.
    EXPECT_EQ(0u, message.find("ERR139: ")) << message;
    EXPECT_NE(std::string::npos, message.find(": out of memory\n")) << message;
    // A name that cannot be created: 121.
    EXPECT_EQ(121, zbStatusInChild([&] { fcGenWritePicture(record, chart.area, &chart.data, dir.wide("no/c.png")); }));
}

TEST(PictureOutput, EncoderNamesAndFormats)
{
    struct Case {
        int format;
        wchar_t const* name;
        bool picture;
    } const cases[] = {
        {kFCGenFormatJpeg, L"JPG", true}, {kFCGenFormatPng, L"PNG", true}, {kFCGenFormatBmp, L"BMP", true},
        {kFCGenFormatSwf, L"", false},    {kFCGenFormatSvg, L"", false},   {6, L"", false},
    };
    std::vector<unsigned char> pixels(4 * 4 * 4, 0x80);
    for (Case const& c : cases) {
        EXPECT_EQ(c.picture, fcGenIsPictureFormat(c.format)) << c.format;
        EXPECT_EQ(std::wstring(c.name), fcGenPictureName(c.format));
        // Starts as a non-null value that is no real address, so a refused format passes only if
        // the call itself sets the pointer to null. The size is checked less strictly: -1 left as
        // it is or 0 both pass.
        unsigned char* data = reinterpret_cast<unsigned char*>(1);
        int size = -1;
        EXPECT_EQ(c.picture, fcGenEncodePixels(pixels.data(), 4, 4, c.format, 85, 3, &data, &size)) << c.format;
        EXPECT_EQ(c.picture, data != nullptr);
        EXPECT_EQ(c.picture, size > 0);
        // For the refused formats the hook is handed the null pointer checked above.
        zbx_free_hook(data);
    }
}
