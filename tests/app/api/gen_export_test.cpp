#include "app/api/gen.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <png.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

#include "app/api/gen_failures.h"
#include "base/narrow_string.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "export/svg/svg_check.h"
#include "media/picture.h"
#include "media/picture_fixtures.h"
#include "support/child_status.h"
#include "support/refuse_one_alloc.h"
#include "support/string_probe.h"
#include "support/swf_walker.h"
#include "scene/scene.h"
#include "support/temp_dir.h"

namespace {

struct Gen {
    FCGCmdsFailures failures;
    FCGen1 gen{&failures};
};

// A block from the generator, freed with the holder.
struct Block {
    unsigned char* data = nullptr;
    int size = 0;
    ~Block() { zbx_free_hook(data); }
    ByteVec bytes() const { return data ? ByteVec(data, data + size) : ByteVec(); }
    std::string text() const { return data ? std::string(reinterpret_cast<char*>(data), size) : std::string(); }
};

ByteVec fileBytes(ZBTempDir const& dir, std::string const& name)
{
    std::string bytes = dir.read(name);
    return ByteVec(bytes.begin(), bytes.end());
}

uint32_t le32(ByteVec const& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The RGB bytes of pixel (x, y), rows top first.
ByteVec rgbAt(ByteVec const& pixels, int width, int x, int y)
{
    size_t at = (size_t(y) * width + x) * 3;
    return ByteVec(pixels.begin() + at, pixels.begin() + at + 3);
}

ByteVec const kWhite = {0xFF, 0xFF, 0xFF};
ByteVec const kBoxFill = {0xFF, 0xFF, 0xCC};

} // namespace

// --- The error chart ------------------------------------------------------------

TEST(GenErrorChart, PngShowsTheBoxAtNineTenthsOfTheChart)
{
    // 400 x 300 pixels: the box is 360 x 270 pixels about the centre, so
    // it runs from x 20 to 380 and y 15 to 285.
    Gen g;
    g.gen.SetWidth(400);
    g.gen.SetHeight(300);
    Block png;
    ASSERT_TRUE(g.gen.exportErrorChart(ZBStringW(L"Bad"), &png.data, &png.size, kFCGenFormatPNG));
    ByteVec pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(libpngRead(png.bytes(), PNG_FORMAT_RGB, &pixels, &width, &height));
    ASSERT_EQ(400, width);
    ASSERT_EQ(300, height);
    struct Probe {
        int x, y;
        ByteVec const& rgb;
    } const probes[] = {
        {10, 150, kWhite},    {390, 150, kWhite},   {200, 8, kWhite},     {200, 292, kWhite},
        {30, 150, kBoxFill},  {370, 150, kBoxFill}, {200, 25, kBoxFill},  {200, 275, kBoxFill},
    };
    for (Probe const& p : probes)
        EXPECT_EQ(p.rgb, rgbAt(pixels, width, p.x, p.y)) << p.x << "," << p.y;
    // The thin gold border (FF D7 00) tints the box's edge pixel.
    ByteVec edge = rgbAt(pixels, width, 20, 150);
    EXPECT_EQ(0xFF, edge[0]);
    EXPECT_LT(edge[1], 0xFF);
    EXPECT_LT(edge[2], 0x80);
}

TEST(GenErrorChart, EveryFormatFromTheStyleSize)
{
    // Without a size of the generator's own, the style's 600 x 300 pixels.
    Gen g;
    Block swf, bmp, jpg, pdf, svg, none;
    // An empty message: these tests have no fonts, and the movie writer
    // leaves a font without glyphs out while its text still names it.
    ASSERT_TRUE(g.gen.exportErrorChart(ZBStringW(L""), &swf.data, &swf.size, kFCGenFormatSWF));
    SwfMovie movie = swfWalk(swf.data, swf.size);
    EXPECT_TRUE(movie.ok()) << movie.report();
    EXPECT_FALSE(movie.compressed);
    EXPECT_EQ(12000, movie.frameSize.xmax);
    EXPECT_EQ(6000, movie.frameSize.ymax);
    EXPECT_EQ(12 << 8, movie.rate);

    ASSERT_TRUE(g.gen.exportErrorChart(ZBStringW(L"m"), &bmp.data, &bmp.size, kFCGenFormatBMP));
    ByteVec b = bmp.bytes();
    ASSERT_GT(b.size(), 54u);
    EXPECT_EQ('B', b[0]);
    EXPECT_EQ(600u, le32(b, 18));
    EXPECT_EQ(300u, le32(b, 22));

    ASSERT_TRUE(g.gen.exportErrorChart(ZBStringW(L"m"), &jpg.data, &jpg.size, kFCGenFormatJPEG));
    JpegImage image;
    ASSERT_TRUE(libjpegRead(jpg.bytes(), &image));
    EXPECT_EQ(600, image.width);
    EXPECT_EQ(300, image.height);

    ASSERT_TRUE(g.gen.exportErrorChart(ZBStringW(L"m"), &pdf.data, &pdf.size, kFCGenFormatPDF));
    EXPECT_EQ(0u, pdf.text().find("%PDF-1.4"));
    EXPECT_NE(std::string::npos, pdf.text().find("/MediaBox [0 0 600 300]")) << pdf.text().substr(0, 600);

    // SVG: the error scene as a still document (its pixels are checked
    // below, against the chart it must not be).
    ASSERT_TRUE(g.gen.exportErrorChart(ZBStringW(L"m"), &svg.data, &svg.size, kFCGenFormatSVG));
    SvgChecked checked = svgCheck(svg.text());
    EXPECT_EQ("ok", checked.problems);
    EXPECT_EQ(0, checked.smil);
    EXPECT_NE(std::string::npos, svg.text().find("viewBox=\"0 0 600 300\""));

    EXPECT_FALSE(g.gen.exportErrorChart(ZBStringW(L"m"), &none.data, &none.size, 6));
    EXPECT_FALSE(g.gen.exportErrorChart(ZBStringW(L"m"), &none.data, &none.size, 0));
    EXPECT_EQ(nullptr, none.data);
}

// The SVG error chart is the error scene, as every other format's is:
// never the chart the generator made before (another request's data),
// made also before any chart, and compressed exactly when the request's
// chart would be.
TEST(GenErrorChart, SvgIsTheErrorSceneCompressedAsTheChart)
{
    // Box from 30 to 570 and 15 to 285 pixels; the chart's plot area, its
    // columns and axes, where the box is.
    std::vector<std::pair<int, int>> const probes = {{10, 150}, {300, 8}, {60, 150}, {300, 270}, {540, 40}};
    std::vector<std::string> const box = {"FFFFFFFF", "FFFFFFFF", "FFFFCCFF", "FFFFCCFF", "FFFFCCFF"};
    for (bool chartFirst : {false, true}) {
        for (bool compress : {false, true}) {
            SCOPED_TRACE(testing::Message() << (chartFirst ? "after a chart" : "before any chart")
                                            << (compress ? ", compressed" : ""));
            Gen g;
            g.gen.SetOutputFormat(L"svg");
            ASSERT_EQ(0, g.gen.SetSeriesYValuesFromString(0, L"3;5;2;8"));
            ASSERT_EQ(0, g.gen.SetCompressed(compress));
            Block chart, error;
            if (chartFirst) {
                ASSERT_EQ(0, g.gen.ExportAsBinary(&chart.data, &chart.size, true));
            }
            ASSERT_TRUE(g.gen.exportErrorChart(ZBStringW(L"m"), &error.data, &error.size, kFCGenFormatSVG));
            // A zlib stream begins 0x78; a plain document with its
            // declaration.
            EXPECT_EQ(compress, error.size > 0 && error.data[0] == 0x78);
            EXPECT_EQ(!compress, error.text().compare(0, 5, "<?xml") == 0);
            EXPECT_NE(chart.text(), error.text());
            SvgChecked checked = svgCheck(error.text(), probes);
            EXPECT_EQ("ok", checked.problems);
            EXPECT_EQ(box, checked.pixels);
        }
    }
}

TEST(GenErrorChart, HugeSizesAreHeldToTheChartLimits)
{
    // 2147483647 pixels x 20 passes 32 bits: the size is held as a style's
    // is, the aspect kept: 160000 x 320 twips, an 8000 x 16 pixel picture.
    Gen g;
    g.gen.SetWidth(INT_MAX);
    Block png;
    ASSERT_TRUE(g.gen.exportErrorChart(ZBStringW(L"m"), &png.data, &png.size, kFCGenFormatPNG));
    PngHeader header;
    ASSERT_TRUE(pngHeader(png.bytes(), &header));
    EXPECT_EQ(8000u, header.width);
    EXPECT_EQ(16u, header.height);
}

// The error chart stands where the chart would: it has the size the chart
// is drawn at, whatever the style's own size and the size set, in the
// request's format, a movie's limit included (the style's own size held to
// it, the size set not).
TEST(GenErrorChart, TakesTheSizeOfTheChartItStandsFor)
{
    struct Case {
        char const* what;
        int32_t styleWidth, styleHeight; // twips, as loaded
        int width, height;               // pixels set, -1 none
        std::vector<int32_t> formats;
        std::pair<int, int> chart;       // the chart's pixels
        std::pair<int, int> movie;
    } const cases[] = {
        {"9000 x 300", 12000, 6000, 9000, 300, {kFCGenFormatSWF, kFCGenFormatPNG, kFCGenFormatPDF}, {8000, 266},
         {8000, 266}},
        {"5 x 5", 12000, 6000, 5, 5, {kFCGenFormatSWF, kFCGenFormatPNG, kFCGenFormatPDF}, {16, 16}, {16, 16}},
        {"a style of 3200 x 1600", 64000, 32000, -1, -1, {kFCGenFormatSWF, kFCGenFormatPDF}, {3200, 1600},
         {2880, 1440}},
        {"that style 1000 wide", 64000, 32000, 1000, -1, {kFCGenFormatSWF, kFCGenFormatPDF}, {1000, 1600},
         {1000, 1440}},
    };
    // A picture's size by libpng, a movie's frame by the SWF walker, a
    // PDF's page.
    auto sizeOf = [](Block const& made, int32_t format) {
        if (format == kFCGenFormatSWF) {
            SwfMovie movie = swfWalk(made.data, made.size);
            EXPECT_TRUE(movie.ok()) << movie.report();
            return std::make_pair(movie.frameSize.xmax / 20, movie.frameSize.ymax / 20);
        }
        if (format == kFCGenFormatPNG) {
            ByteVec pixels;
            int w = -1, h = -1;
            EXPECT_TRUE(libpngRead(made.bytes(), PNG_FORMAT_RGB, &pixels, &w, &h));
            return std::make_pair(w, h);
        }
        std::string pdf = made.text();
        size_t box = pdf.find("/MediaBox [0 0 ");
        int w = -1, h = -1;
        if (box != std::string::npos)
            sscanf(pdf.c_str() + box, "/MediaBox [0 0 %d %d]", &w, &h);
        return std::make_pair(w, h);
    };
    for (Case const& c : cases) {
        for (int32_t format : c.formats) {
            SCOPED_TRACE(std::string(c.what) + ", format " + std::to_string(format));
            Gen g;
            g.gen.loadedStyle->setSize(c.styleWidth, c.styleHeight, true);
            if (c.width > 0) {
                ASSERT_EQ(0, g.gen.SetWidth(c.width));
            }
            if (c.height > 0) {
                ASSERT_EQ(0, g.gen.SetHeight(c.height));
            }
            g.gen.setOutputFormatCode(format);
            Block chart, error;
            ASSERT_EQ(0, g.gen.ExportAsBinary(&chart.data, &chart.size, true));
            // An empty message: these tests have no fonts (see above).
            ASSERT_TRUE(g.gen.exportErrorChart(ZBStringW(L""), &error.data, &error.size, format));
            std::pair<int, int> expected = format == kFCGenFormatSWF ? c.movie : c.chart;
            EXPECT_EQ(expected, sizeOf(chart, format));
            EXPECT_EQ(expected, sizeOf(error, format));
        }
    }
}

TEST(GenErrorChart, MessageSize)
{
    // ((W x H) / (tw x s)) x 0.5 x s + 0.5, truncated, at most 400 twips.
    struct Case {
        int32_t w, h, textWidth, fontSize, size;
    } const cases[] = {
        {8000, 6000, 100000, 200, 240}, // 48e6 / 2e7 = 2.4, x 0.5 x 200 = 240
        {8000, 6000, 40000, 200, 400},  // 600 is capped
        {8000, 6000, 0, 200, 400},      // no width (no font): the cap
        {8000, 6000, 1000, 0, 400},     // size 0: the cap
        {8000, 6000, 300000, 200, 80},  // 0.8 x 0.5 x 200 + 0.5 = 80.5
        {16000, 12000, 500000, 300, 192},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.size, fcGenErrorTextSize(c.w, c.h, c.textWidth, c.fontSize)) << c.textWidth << " " << c.fontSize;
}

// --- ExportAsBinary -------------------------------------------------------------

TEST(GenExportBinary, PicturesAtTheGeneratorSize)
{
    Gen g;
    g.gen.SetWidth(400);
    g.gen.SetHeight(300);
    g.gen.SetOutputFormat(L"png");
    Block png;
    ASSERT_EQ(0, g.gen.ExportAsBinary(&png.data, &png.size, false));
    PngHeader header;
    ASSERT_TRUE(pngHeader(png.bytes(), &header));
    EXPECT_EQ(400u, header.width);
    EXPECT_EQ(300u, header.height);
    EXPECT_EQ(8, header.bitDepth);
    EXPECT_EQ(PNG_COLOR_TYPE_RGB, header.colorType);

    g.gen.SetOutputFormat(L"bmp");
    Block bmp;
    ASSERT_EQ(0, g.gen.ExportAsBinary(&bmp.data, &bmp.size, false));
    ByteVec b = bmp.bytes();
    ASSERT_GT(b.size(), 54u);
    EXPECT_EQ(40u, le32(b, 14));
    EXPECT_EQ(400u, le32(b, 18));

    g.gen.SetOutputFormat(L"jpg");
    Block jpg;
    ASSERT_EQ(0, g.gen.ExportAsBinary(&jpg.data, &jpg.size, false));
    JpegImage image;
    ASSERT_TRUE(libjpegRead(jpg.bytes(), &image));
    EXPECT_EQ(400, image.width);
    EXPECT_EQ(300, image.height);
}

TEST(GenExportBinary, DocumentsAndMovie)
{
    Gen g;
    g.gen.SetOutputFormat(L"svg");
    Block svg;
    ASSERT_EQ(0, g.gen.ExportAsBinary(&svg.data, &svg.size, false));
    EXPECT_NE(std::string::npos, svg.text().find("<svg"));
    // The scene-background flag is back as it was.
    EXPECT_TRUE(g.gen.chartArea->transparentBackground);

    g.gen.SetOutputFormat(L"pdf");
    Block pdf;
    ASSERT_EQ(0, g.gen.ExportAsBinary(&pdf.data, &pdf.size, false));
    EXPECT_EQ(0u, pdf.text().find("%PDF-1.4"));

    g.gen.SetOutputFormat(L"swf");
    Block swf;
    ASSERT_EQ(0, g.gen.ExportAsBinary(&swf.data, &swf.size, false));
    SwfMovie movie = swfWalk(swf.data, swf.size);
    EXPECT_TRUE(movie.ok()) << movie.report();
}

TEST(GenExportBinary, MovieSizeLimitAppliesToTheStyleOnly)
{
    // The movie's frame, in twips, as the SWF walker reads it.
    auto movieFrame = [](Gen& g) {
        Block swf;
        EXPECT_EQ(0, g.gen.ExportAsBinary(&swf.data, &swf.size, false));
        SwfMovie movie = swfWalk(swf.data, swf.size);
        EXPECT_TRUE(movie.ok()) << movie.report();
        return std::make_pair(movie.frameSize.xmax, movie.frameSize.ymax);
    };
    // The generator's 5000 x 3000 pixels are not reduced.
    Gen g;
    g.gen.SetWidth(5000);
    g.gen.SetHeight(3000);
    EXPECT_EQ(std::make_pair(100000, 60000), movieFrame(g));

    // A style of its own beyond the limit is limited for the movie (2880 x
    // 1728 pixels), for every movie, and stays as it is for a picture.
    Gen s;
    s.gen.loadedStyle->setSize(100000, 60000, true);
    EXPECT_EQ(std::make_pair(57600, 34560), movieFrame(s));
    EXPECT_EQ(std::make_pair(57600, 34560), movieFrame(s));
    int w = 0;
    EXPECT_EQ(0, s.gen.GetWidth(w));
    EXPECT_EQ(5000, w);
    s.gen.SetOutputFormat(L"pdf");
    Block pdf;
    ASSERT_EQ(0, s.gen.ExportAsBinary(&pdf.data, &pdf.size, false));
    EXPECT_NE(std::string::npos, pdf.text().find("/MediaBox [0 0 5000 3000]"));
}

TEST(GenExportBinary, FailuresAndFlags)
{
    // A format without a writer is failure 11, with no bytes.
    Gen g;
    g.gen.setOutputFormatCode(6);
    Block none;
    EXPECT_EQ(11, g.gen.ExportAsBinary(&none.data, &none.size, false));
    EXPECT_EQ(nullptr, none.data);
    EXPECT_EQ(0, none.size);
    EXPECT_EQ(11, g.failures.code);
    // Later exports return the recorded status.
    g.gen.SetOutputFormat(L"png");
    EXPECT_EQ(11, g.gen.ExportAsBinary(&none.data, &none.size, false));
    EXPECT_EQ(nullptr, none.data);

    // Quiet: no bytes, 0.
    g.failures.quiet = true;
    EXPECT_EQ(0, g.gen.ExportAsBinary(&none.data, &none.size, false));
    EXPECT_EQ(nullptr, none.data);

    // Debug: the error chart in the output format, 0.
    g.failures.quiet = false;
    g.failures.debug = true;
    g.gen.SetWidth(200);
    g.gen.SetHeight(100);
    Block chart;
    EXPECT_EQ(0, g.gen.ExportAsBinary(&chart.data, &chart.size, false));
    PngHeader header;
    ASSERT_TRUE(pngHeader(chart.bytes(), &header));
    EXPECT_EQ(200u, header.width);
    EXPECT_EQ(100u, header.height);

    // A failure recorded by the export itself under debug delivers the
    // error chart too; a format without one answers the failure, marked
    // undelivered for the batch to answer it.
    Gen d;
    d.gen.SetDebugMode(2);
    d.gen.setOutputFormatCode(6);
    Block first;
    EXPECT_EQ(11, d.gen.ExportAsBinary(&first.data, &first.size, false));
    EXPECT_EQ(11, d.failures.code);
    EXPECT_TRUE(d.failures.undelivered);
    EXPECT_EQ(nullptr, first.data);
    d.gen.ClearAll();
    EXPECT_FALSE(d.failures.undelivered);
    d.gen.SetOutputFormat(L"bmp");
    d.gen.setOutputFormatCode(7);
    d.gen.useCache = true; // without a document root the cache fails: 21
    Block second;
    EXPECT_EQ(0, d.gen.ExportAsBinary(&second.data, &second.size, false));
    EXPECT_EQ(21, d.failures.code);
    ASSERT_NE(nullptr, second.data);
    EXPECT_EQ('B', second.data[0]);
}

// A chart whose scene lost a part while it was built is no chart: every
// export answers with failure 11, memory its cause, and no bytes.
TEST(GenExportBinary, AChartBuiltInPartIsAFailure)
{
    struct Case {
        wchar_t const* format;
        bool noAnimation; // the export's build
        bool interactive;
        wchar_t const* made; // as the message names it
    } const cases[] = {{L"swf", false, true, L"movie"},
                       {L"png", true, false, L"picture"},
                       {L"svg", false, false, L"SVG document"},
                       {L"pdf", true, false, L"PDF document"}};
    ZBRefuseOneAlloc refusing;
    for (Case const& c : cases) {
        Gen g;
        g.gen.SetOutputFormat(c.format);
        ASSERT_EQ(0, g.gen.SetSeriesYValuesFromString(0, L"3;5;2;8;6;4"));
        ASSERT_EQ(0, g.gen.SetSeriesYValuesFromString(1, L"1;2;3;4;5;6"));
        Block whole;
        ASSERT_EQ(0, g.gen.ExportAsBinary(&whole.data, &whole.size, false));
        ZBRefuseOneAlloc::restart(0);
        ASSERT_NE(0, g.gen.prepareChart(c.noAnimation, c.interactive));
        long build = ZBRefuseOneAlloc::calls();
        ASSERT_GT(build, 100);
        Gen part;
        part.gen.SetOutputFormat(c.format);
        part.gen.SetSeriesYValuesFromString(0, L"3;5;2;8;6;4");
        part.gen.SetSeriesYValuesFromString(1, L"1;2;3;4;5;6");
        Block none;
        ZBRefuseOneAlloc::restart(build / 2);
        EXPECT_EQ(11, part.gen.ExportAsBinary(&none.data, &none.size, false));
        ZBRefuseOneAlloc::restart(0);
        EXPECT_EQ(nullptr, none.data);
        EXPECT_EQ(11, part.failures.code);
        // What was being made and memory as the cause are named, here and
        // on the error chart that shows the message.
        EXPECT_EQ(std::wstring(part.failures.message.getChars()),
                  std::wstring(L"Internal Error while generating the ") + c.made + L": out of memory")
            << c.format;
        // The chart area gave the build back: no output takes what is left.
        EXPECT_TRUE(part.gen.chartArea->scene->incomplete) << c.format;
        EXPECT_EQ(0, part.gen.chartArea->scene->root->children.count) << c.format;
    }
}

// --- ExportAsFile -----------------------------------------------------------------

TEST(GenExportFile, WritesTheChart)
{
    ZBTempDir dir;
    Gen g;
    g.gen.SetWidth(400);
    g.gen.SetHeight(300);
    g.gen.SetOutputFormat(L"png");
    ASSERT_TRUE(dir.mkdir("sub"));
    // Backslashes read as slashes.
    std::string name = dir.path() + "/sub\\c.png";
    EXPECT_EQ(0, g.gen.ExportAsFile(ZBStringW(name.c_str()).getChars(), false));
    PngHeader header;
    ASSERT_TRUE(pngHeader(fileBytes(dir, "sub/c.png"), &header));
    EXPECT_EQ(400u, header.width);
    EXPECT_EQ(300u, header.height);
}

TEST(GenExportFile, NamesThatCannotBeCreated)
{
    ZBTempDir dir;
    struct Case {
        std::string name;
        wchar_t const* message;
    } const cases[] = {
        {"", L"Empty Filename"},
        {dir.file("missing/c.png"), nullptr},
    };
    for (Case const& c : cases) {
        Gen g;
        g.gen.SetOutputFormat(L"png");
        EXPECT_EQ(10, g.gen.ExportAsFile(ZBStringW(c.name.c_str()).getChars(), false)) << c.name;
        if (c.message)
            EXPECT_EQ(std::wstring(c.message), g.failures.message.getChars());
        else
            EXPECT_NE(std::wstring::npos, std::wstring(g.failures.message.getChars()).find(L"missing/c.png"));
    }
    Gen n;
    EXPECT_EQ(10, n.gen.ExportAsFile(nullptr, false));
    EXPECT_FALSE(dir.exists("missing"));
}

TEST(GenExportFile, RecordedFailures)
{
    ZBTempDir dir;
    // Format 6: 11, nothing written.
    Gen g;
    g.gen.setOutputFormatCode(6);
    EXPECT_EQ(11, g.gen.ExportAsFile(dir.wide("a.png").getChars(), false));
    EXPECT_FALSE(dir.exists("a.png"));
    // Quiet after a failure: an empty file and 0.
    g.failures.quiet = true;
    EXPECT_EQ(0, g.gen.ExportAsFile(dir.wide("q.png").getChars(), false));
    EXPECT_TRUE(dir.exists("q.png"));
    EXPECT_EQ("", dir.read("q.png"));
    // Debug after a failure: the error chart.
    g.failures.quiet = false;
    g.failures.debug = true;
    g.gen.SetOutputFormat(L"png");
    g.gen.SetWidth(200);
    g.gen.SetHeight(100);
    EXPECT_EQ(0, g.gen.ExportAsFile(dir.wide("d.png").getChars(), false));
    PngHeader header;
    ASSERT_TRUE(pngHeader(fileBytes(dir, "d.png"), &header));
    EXPECT_EQ(200u, header.width);

    // A failure the export records itself under quiet: an empty file, 0.
    Gen q;
    q.gen.SetDebugMode(0);
    q.gen.setOutputFormatCode(6);
    EXPECT_EQ(0, q.gen.ExportAsFile(dir.wide("q6.png").getChars(), false));
    EXPECT_EQ(11, q.failures.code);
    EXPECT_TRUE(dir.exists("q6.png"));
    EXPECT_EQ("", dir.read("q6.png"));

    // The cached road without a document root: 21, nothing written.
    Gen c;
    c.gen.useCache = true;
    EXPECT_EQ(21, c.gen.ExportAsFile(dir.wide("c.png").getChars(), false));
    EXPECT_FALSE(dir.exists("c.png"));
}

TEST(GenExportFile, WriteFailureLeavesTheOlderFile)
{
    // A file-size limit below the chart: 23, the older file unchanged and
    // no temporary file left.
    ZBTempDir dir;
    ASSERT_TRUE(dir.write("c.png", "older"));
    int status = zbStatusInChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        Gen g;
        g.gen.SetOutputFormat(L"png");
        return g.gen.ExportAsFile(dir.wide("c.png").getChars(), false);
    });
    EXPECT_EQ(23, status);
    EXPECT_EQ("older", dir.read("c.png"));
    EXPECT_EQ(0, system(("test -z \"$(ls -A " + dir.path() + " | grep -v '^c.png$')\"").c_str()));
}

// In the debug mode a chart that ExportAsFile cannot write is answered as
// every failure of the mode is: with the error chart of that failure in its
// place where the error chart fits, answering 0, or else with the failure
// itself (undelivered, for the batch to answer) and no file; on the direct
// road and through the cache (whose own file is what fails there first),
// for a movie and a picture. A name that cannot be created takes no error
// chart either.
TEST(GenExportFile, DebugModeAnswersAChartThatCannotBeWritten)
{
    ZBTempDir root;
    ZBTempDir dir;
    // The chart, and the error chart of a full disk, as this generator
    // makes them without a limit.
    auto setUp = [&](Gen& g, wchar_t const* format, bool cached) {
        g.gen.SetDebugMode(2);
        g.gen.SetOutputFormat(format);
        g.gen.SetWidth(400);
        g.gen.SetHeight(300);
        g.gen.SetSeriesYValuesFromString(0, L"3;5;2;8;6;4;7;1");
        g.gen.SetSeriesYValuesFromString(1, L"1;2;3;4;5;6;7;8");
        g.gen.SetDocumentRoot(root.wide().getChars());
        g.gen.UseCache(cached);
    };
    // A limit on the size of any file this process writes, its signal
    // ignored so that the write fails instead; the child's status carries
    // the answer, plus 100 when the failure is marked undelivered.
    auto limited = [&](wchar_t const* format, bool cached, size_t limit, std::string const& name) {
        return zbStatusInChild([&] {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit rl = {limit, limit};
            setrlimit(RLIMIT_FSIZE, &rl);
            Gen g;
            setUp(g, format, cached);
            int answer = g.gen.ExportAsFile(dir.wide(name).getChars(), false);
            return answer + (g.failures.undelivered ? 100 : 0);
        });
    };
    struct Format {
        wchar_t const* name;
        char const* extension;
    } const formats[] = {{L"swf", ".swf"}, {L"png", ".png"}};
    for (Format const& f : formats) {
        wchar_t const* format = f.name;
        Gen g;
        setUp(g, format, false);
        Block chart, errorChart;
        ASSERT_EQ(0, g.gen.ExportAsBinary(&chart.data, &chart.size, true));
        ASSERT_TRUE(g.gen.exportErrorChart(ZBStringW(L"Error generating chart:\nThe Disk is Full"), &errorChart.data,
                                           &errorChart.size, g.gen.request.outputFormat));
        ASSERT_LT(errorChart.size + 200, chart.size);
        size_t between = size_t(errorChart.size + chart.size) / 2;
        for (bool cached : {false, true}) {
            SCOPED_TRACE(testing::Message() << format << (cached ? " cached" : " direct"));
            std::string const name = std::string(cached ? "cached" : "direct") + f.extension;
            // The error chart fits where the chart did not.
            EXPECT_EQ(0, limited(format, cached, between, "fits-" + name));
            EXPECT_EQ(fileBytes(dir, "fits-" + name), errorChart.bytes());
            // Nothing fits: the failure is the answer, and no file stays.
            EXPECT_EQ(123, limited(format, cached, size_t(errorChart.size) / 2, "full-" + name));
            EXPECT_FALSE(dir.exists("full-" + name));
            // An older file stays as it was.
            ASSERT_TRUE(dir.write("older-" + name, "older"));
            EXPECT_EQ(123, limited(format, cached, size_t(errorChart.size) / 2, "older-" + name));
            EXPECT_EQ("older", dir.read("older-" + name));
        }
    }
    // A name that cannot be created, on both roads: failure 10, undelivered.
    for (bool cached : {false, true}) {
        Gen g;
        setUp(g, L"png", cached);
        EXPECT_EQ(10, g.gen.ExportAsFile(dir.wide("missing/c.png").getChars(), false));
        EXPECT_TRUE(g.failures.undelivered);
        Gen e;
        setUp(e, L"png", cached);
        EXPECT_EQ(10, e.gen.ExportAsFile(L"", false));
        EXPECT_TRUE(e.failures.undelivered);
        EXPECT_EQ(zbText(e.failures.message), L"Empty Filename");
    }
    EXPECT_FALSE(dir.exists("missing"));
}

// --- Exports through the cache ------------------------------------------------------

// The cached chart of a UseCache export is read without following a link,
// and a cached chart that cannot be read (gone, evicted by another process
// between the engine's answer and the read) is made again, once: the
// export delivers the chart and nothing else, and records no failure.
TEST(GenExportCache, DeliversTheChartWhateverTheCachedFileBecame)
{
    ZBTempDir root;
    ASSERT_TRUE(root.write("secret", "secret bytes"));
    Gen g;
    g.gen.SetOutputFormat(L"png");
    g.gen.SetWidth(120);
    g.gen.SetHeight(80);
    g.gen.SetDocumentRoot(root.wide().getChars());
    Block direct;
    ASSERT_EQ(0, g.gen.ExportAsBinary(&direct.data, &direct.size, true));
    PngHeader header;
    ASSERT_TRUE(pngHeader(direct.bytes(), &header));
    EXPECT_EQ(120u, header.width);
    ASSERT_EQ(0, g.gen.UseCache(true));

    struct Case {
        char const* what;
        void (*change)(std::string const& cached, std::string const& secret);
    } const cases[] = {
        {"a link to another file",
         [](std::string const& cached, std::string const& secret) {
             ASSERT_EQ(unlink(cached.c_str()), 0);
             ASSERT_EQ(symlink(secret.c_str(), cached.c_str()), 0);
         }},
        // Still a hit, but too large to read.
        {"a file that cannot be read whole",
         [](std::string const& cached, std::string const&) { ASSERT_EQ(truncate(cached.c_str(), 3LL << 30), 0); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ZBStringW path;
        ASSERT_EQ(0, g.gen.getCachedFilePath(path));
        c.change(ZBStringA(path).getChars(), root.file("secret"));
        Block cached;
        EXPECT_EQ(0, g.gen.ExportAsBinary(&cached.data, &cached.size, false));
        EXPECT_EQ(cached.bytes(), direct.bytes());
        EXPECT_EQ(0, g.gen.ExportAsFile(root.wide("out.png").getChars(), false));
        EXPECT_EQ(fileBytes(root, "out.png"), direct.bytes());
        EXPECT_EQ(0, g.failures.code);
        ASSERT_EQ(unlink(ZBStringA(path).getChars()), 0);
    }
    EXPECT_EQ(root.read("secret"), "secret bytes");
}
