// The command line's SVG, PDF and picture roads, run in fresh processes:
// pictures read back by libpng's and libjpeg's own readers, SVG parsed by
// Python's XML parser and rendered by rsvg-convert, PDF checked by qpdf and
// the poppler tools. In this process: the document roads under failing
// allocations, and every road over a chart built in part.
#include "app/cli/document_output.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <png.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/cli/cmd_line.h"
#include "app/cli/picture_output.h"
#include "app/cli/swf_output.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/style_file.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/plots/plot.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/series_style.h"
#include "export/svg/svg_check.h"
#include "io/zlib_streams.h"
#include "media/picture_fixtures.h"
#include "program_fixtures.h"
#include "support/child_status.h"
#include "support/hook_guard.h"
#include "support/python_run.h"
#include "support/refuse_one_alloc.h"
#include "support/swf_walker.h"
#include "support/zlib_header.h"

namespace {

bool startsWith(std::string const& text, std::string const& head)
{
    return text.compare(0, head.size(), head) == 0;
}

ByteVec bytesOf(std::string const& text)
{
    return ByteVec(text.begin(), text.end());
}

// Runs the program in home with args and "-o" work's file name; the run
// must succeed silently.
std::string runTo(TestInstall const& home, ZBTempDir const& work, std::string const& name,
                  std::vector<std::string> args)
{
    args.push_back("-o");
    args.push_back(work.file(name));
    ZBCommandResult run = zbRunProgram(home.path(), args);
    EXPECT_TRUE(run.ran);
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    EXPECT_EQ(run.err, "") << name;
    return work.read(name);
}

std::vector<std::string> const kSmallChart = {"-n", "1;2\\n3;4", "--width", "400", "--height", "300"};

std::vector<std::string> with(std::vector<std::string> args, std::vector<std::string> const& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// What Python's XML parser finds in an SVG document, as one line: SMIL
// elements, path data outside the exporter's letters, ids outside its
// pattern, ids defined twice, references that resolve to no id, begin and
// dur values outside the time pattern, animate and animateTransform
// elements without fill="freeze".
std::string svgFindings(std::string const& svg)
{
    std::string out;
    bool ran = zbRunPython(
        "import re, sys, xml.etree.ElementTree as ET\n"
        "root = ET.fromstring(sys.stdin.buffer.read())\n"
        "ids, refs = [], []\n"
        "smil = badd = badtime = nofreeze = 0\n"
        "for e in root.iter():\n"
        "    tag = e.tag.split('}')[-1]\n"
        "    if tag in ('set', 'animate', 'animateTransform'):\n"
        "        smil += 1\n"
        "        if tag != 'set' and e.get('fill') != 'freeze': nofreeze += 1\n"
        "    for k, v in e.attrib.items():\n"
        "        k = k.split('}')[-1]\n"
        "        if k == 'id': ids.append(v)\n"
        "        if k == 'd' and not re.fullmatch('[MmLlHhVvQq0-9+-]+', v): badd += 1\n"
        "        if k in ('begin', 'dur') and not re.fullmatch('0|[0-9]+m?s', v): badtime += 1\n"
        "        if k == 'href' and v.startswith('#'): refs.append(v[1:])\n"
        "        refs += re.findall(r'url\\(#([^)]*)\\)', v)\n"
        "badid = sum(1 for i in ids if not re.fullmatch('kc[0-9a-zA-Z]{1,5}', i))\n"
        "dup = len(ids) - len(set(ids))\n"
        "unres = sum(1 for r in refs if r not in set(ids))\n"
        "print('smil', smil, 'd', badd, 'id', badid, 'dup', dup, 'unresolved', unres, 'time', badtime,\n"
        "      'nofreeze', nofreeze, 'refs', len(refs) > 0)\n",
        svg, &out);
    return ran ? out : "not parsed";
}

// The size of the PNG that rsvg-convert renders the document to; stderr of
// the renderer must be empty.
bool svgRenders(ZBTempDir const& work, std::string const& name, PngHeader* header, ByteVec* rgb = nullptr)
{
    std::string png = name + ".png";
    ZBCommandResult run = zbRunCommand("rsvg-convert -o " + zbShellQuote(work.file(png)) + " " +
                                       zbShellQuote(work.file(name)));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    if (run.status != 0 || !pngHeader(bytesOf(work.read(png)), header))
        return false;
    int width = 0, height = 0;
    return !rgb || libpngRead(bytesOf(work.read(png)), PNG_FORMAT_RGB, rgb, &width, &height);
}

// The value of pdfinfo's line that starts with key, trimmed.
std::string infoValue(std::string const& info, std::string const& key)
{
    size_t at = info.find("\n" + key + ":");
    if (at == std::string::npos)
        at = info.compare(0, key.size() + 1, key + ":") == 0 ? 0 : std::string::npos;
    else
        ++at;
    if (at == std::string::npos)
        return "(none)";
    size_t start = info.find_first_not_of(' ', at + key.size() + 1);
    size_t end = info.find('\n', at);
    return info.substr(start, end - start);
}

// Renders page 1 of a PDF at 72 dpi (one pixel per point) with pdftoppm;
// the renderer must stay silent.
bool pdfRenders(ZBTempDir const& work, std::string const& name, ByteVec* rgb, int* width, int* height)
{
    ZBCommandResult run = zbRunCommand("pdftoppm -r 72 -png -f 1 -l 1 -singlefile " + zbShellQuote(work.file(name)) +
                                       " " + zbShellQuote(work.file(name + "-page")));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return run.status == 0 && libpngRead(bytesOf(work.read(name + "-page.png")), PNG_FORMAT_RGB, rgb, width, height);
}

ByteVec rgbAt(ByteVec const& pixels, int width, int x, int y)
{
    size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return ByteVec(pixels.begin() + long(at), pixels.begin() + long(at) + 3);
}

// Writes styles/<name>.kcs into home from a chart area that the caller
// shaped.
template <class Shape>
bool writeStyle(TestInstall const& home, std::string const& name, Shape shape)
{
    FCChartArea area;
    shape(area);
    return fcSaveStyleFile(ZBStringW(home.dir().file("styles/" + name + ".kcs").c_str()), &area, nullptr, nullptr,
                           nullptr, false, nullptr);
}

} // namespace

// --- SVG ---------------------------------------------------------------------------------

TEST(SvgOutput, DocumentLinesAnimatedAndStill)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    struct Case {
        char const* name;
        std::vector<std::string> more;
        bool animated;
    } const cases[] = {
        {"animated.svg", {}, true},
        {"still.svg", {"--animate", "false"}, false},
    };
    for (Case const& c : cases) {
        std::string svg = runTo(home, work, c.name, with(kSmallChart, c.more));
        std::vector<std::string> lines;
        for (size_t at = 0; at < svg.size() && lines.size() < 6;) {
            size_t end = svg.find('\n', at);
            lines.push_back(svg.substr(at, end - at));
            at = end == std::string::npos ? svg.size() : end + 1;
        }
        ASSERT_EQ(lines.size(), 6u) << c.name;
        EXPECT_TRUE(startsWith(lines[0], "<?xml ")) << lines[0];
        EXPECT_EQ(lines[1], "<!-- Generator: Kelvo Chart Generator 4.1 -->");
        EXPECT_TRUE(startsWith(lines[2], "<!DOCTYPE svg ")) << lines[2];
        EXPECT_TRUE(startsWith(lines[3], "<svg viewBox=\"0 0 400 300\" ")) << lines[3];
        EXPECT_TRUE(startsWith(lines[4], "<g transform=\"scale(.05)\" ")) << lines[4];
        EXPECT_EQ(lines[5], "<defs>");
        EXPECT_EQ(svg.find('\t'), std::string::npos) << c.name;
        ASSERT_GE(svg.size(), 7u);
        EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n") << c.name;

        std::string findings = svgFindings(svg);
        std::string clean = "d 0 id 0 dup 0 unresolved 0 time 0 nofreeze 0 refs True\n";
        EXPECT_EQ(!startsWith(findings, "smil 0 "), c.animated) << findings;
        EXPECT_NE(findings.find(clean), std::string::npos) << c.name << ": " << findings;

        PngHeader header;
        ASSERT_TRUE(svgRenders(work, c.name, &header)) << c.name;
        EXPECT_EQ(header.width, 400u);
        EXPECT_EQ(header.height, 300u);
    }
}

// An animated SVG plays once: a looping chart gets no cover, which in a
// movie fades the chart out before it starts again and in an SVG, where
// nothing repeats, would leave a blank picture for good. The looping and
// the non-looping documents are the same, and the end, every animation
// frozen on its last value, shows the finished chart as the start does.
TEST(SvgOutput, LoopingChartEndsOnTheFinishedChart)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    std::string looping = runTo(home, work, "loop.svg", with(kSmallChart, {"--looping", "true"}));
    std::string once = runTo(home, work, "once.svg", with(kSmallChart, {"--looping", "false"}));
    EXPECT_TRUE(looping == once) << looping.size() << " and " << once.size() << " bytes";
    std::vector<std::pair<int, int>> grid;
    for (int y = 10; y < 300; y += 20) {
        for (int x = 10; x < 400; x += 20)
            grid.emplace_back(x, y);
    }
    std::vector<SvgChecked> checked = svgCheckAll({SvgToCheck{looping, grid, false}, SvgToCheck{looping, grid, true}});
    EXPECT_EQ(checked[0].problems, "ok");
    EXPECT_EQ(checked[1].problems, "ok");
    EXPECT_GT(checked[0].smil, 0);
    ASSERT_EQ(checked[1].pixels.size(), grid.size());
    EXPECT_EQ(checked[1].pixels, checked[0].pixels);
    int white = 0;
    for (std::string const& pixel : checked[1].pixels)
        white += pixel == "FFFFFFFF";
    EXPECT_LT(white, int(grid.size()) / 2) << "the end is blank";
}

TEST(SvgOutput, CompressedIsOneZlibStreamOfTheSameDocument)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    std::string plain = runTo(home, work, "plain.svg", kSmallChart);
    std::string packed = runTo(home, work, "packed.svg", with(kSmallChart, {"--compress", "true"}));
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(uint8_t(packed[0]), 0x78);
    std::string out;
    ASSERT_TRUE(zbRunPython("import sys, zlib\n"
                            "sys.stdout.buffer.write(zlib.decompress(sys.stdin.buffer.read()))\n",
                            packed, &out));
    // One line: the plain document without its line breaks.
    std::string oneLine;
    for (char c : plain) {
        if (c != '\n')
            oneLine += c;
    }
    EXPECT_TRUE(out == oneLine) << out.size() << " bytes, " << oneLine.size() << " expected";
}

// Every compressed output deflates at the one level named for them all: a
// zlib stream's second byte holds the level's class (fastest, fast,
// default, best), so the compressed SVG document, the compressed movie's
// body and the PDF document's content stream all begin as a stream made at
// that level does.
TEST(SvgOutput, CompressedOutputsShareOneLevel)
{
    std::string const header = zbZlibHeader(kZBOutputZLevel);
    ASSERT_EQ(header.size(), 2u);
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    std::string svg = runTo(home, work, "c.svg", with(kSmallChart, {"--compress", "true"}));
    EXPECT_EQ(svg.substr(0, 2), header);
    std::string movie = runTo(home, work, "c.swf", with(kSmallChart, {"--compress", "true"}));
    ASSERT_EQ(movie.substr(0, 3), "CWS");
    EXPECT_EQ(movie.substr(8, 2), header);
    std::string pdf = runTo(home, work, "c.pdf", kSmallChart);
    size_t filter = pdf.find("/Filter /FlateDecode");
    ASSERT_NE(filter, std::string::npos);
    size_t stream = pdf.find("stream\n", filter);
    ASSERT_NE(stream, std::string::npos);
    EXPECT_EQ(pdf.substr(stream + 7, 2), header);
}

// Chart events have no SVG form: the SVG road builds without their buttons,
// so the value labels they would hide are drawn, animated or still, exactly
// as without chart events; the movie of the same chart keeps its buttons,
// and pictures do not change either.
TEST(SvgOutput, ChartEventLabelsAreDrawnAndTheMovieKeepsItsButtons)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    for (int events = 0; events < 2; ++events) {
        ASSERT_TRUE(writeStyle(home, events ? "events" : "plain", [&](FCChartArea& area) {
            area.style->setSize(8000, 6000, false);
            FCPlotAreaStyle& plots = *area.style->plotAreaStyle;
            plots.ensureSeriesStyles(2);
            for (int i = 0; i < 2; ++i) {
                plots.ownSeriesStyle(i)->defaultLabelStyle.contents = kFCLabelY;
                plots.ownSeriesStyle(i)->chartEvents = events;
            }
        }));
    }
    ASSERT_TRUE(writeStyle(home, "unlabelled", [](FCChartArea& area) { area.style->setSize(8000, 6000, false); }));
    ZBTempDir work;
    std::vector<std::string> data = {"-n", ";a;b\\nS;1;2\\nT;3;4"};
    for (char const* animate : {"true", "false"}) {
        std::vector<std::string> args = with(data, {"--animate", animate, "-s"});
        std::string withEvents = runTo(home, work, "events.svg", with(args, {"events"}));
        std::string plain = runTo(home, work, "plain.svg", with(args, {"plain"}));
        std::string unlabelled = runTo(home, work, "unlabelled.svg", with(args, {"unlabelled"}));
        // Compared whole; the texts are too long to print.
        EXPECT_TRUE(withEvents == plain) << "animate " << animate;
        // The labels are there: the chart without them is smaller.
        EXPECT_GT(plain.size(), unlabelled.size() + 100) << animate;
    }
    EXPECT_TRUE(runTo(home, work, "events.png", with(data, {"-s", "events"})) ==
                runTo(home, work, "plain.png", with(data, {"-s", "plain"})));
    SwfMovie movie = swfWalk(bytesOf(runTo(home, work, "events.swf", with(data, {"-s", "events"}))));
    ASSERT_TRUE(movie.ok()) << movie.report();
    EXPECT_EQ(movie.definitions(34).size(), 4u);
}

// --- PDF ---------------------------------------------------------------------------------

TEST(PdfOutput, OnePageOfOnePointPerPixel)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    struct Case {
        char const* name;
        std::vector<std::string> args;
        char const* pageSize;
    } const cases[] = {
        {"small.pdf", kSmallChart, "400 x 300 pts"},
        {"titled.pdf", with(kSmallChart, {"-t", "Title", "--width", "333"}), "333 x 300 pts"},
        {"default.pdf", {"-n", "1;2\\n3;4"}, "600 x 300 pts"},
    };
    for (Case const& c : cases) {
        std::string pdf = runTo(home, work, c.name, c.args);
        EXPECT_TRUE(startsWith(pdf, "%PDF-1.4")) << c.name;
        ZBCommandResult check = zbRunCommand("qpdf --check " + zbShellQuote(work.file(c.name)));
        EXPECT_EQ(check.status, 0) << c.name << ": " << check.out << check.err;
        ZBCommandResult info = zbRunCommand("pdfinfo " + zbShellQuote(work.file(c.name)));
        ASSERT_EQ(info.status, 0) << info.err;
        EXPECT_EQ(info.err, "");
        EXPECT_EQ(infoValue(info.out, "Page size"), c.pageSize) << c.name;
        EXPECT_EQ(infoValue(info.out, "Pages"), "1") << c.name;
        EXPECT_EQ(infoValue(info.out, "PDF version"), "1.4") << c.name;
        EXPECT_EQ(infoValue(info.out, "Producer"), "Zevrin PDF Exporter") << c.name;
        EXPECT_EQ(infoValue(info.out, "Creator"), "Kelvo Chart Generator 4.1") << c.name;
        // Texts are drawn as glyph outlines: no font.
        ZBCommandResult fonts = zbRunCommand("pdffonts " + zbShellQuote(work.file(c.name)) + " | wc -l");
        EXPECT_EQ(fonts.out, "2\n") << c.name;
        ByteVec rgb;
        int width = 0, height = 0;
        ASSERT_TRUE(pdfRenders(work, c.name, &rgb, &width, &height)) << c.name;
        std::string size = std::to_string(width) + " x " + std::to_string(height) + " pts";
        EXPECT_EQ(size, c.pageSize) << c.name;
    }
}

// --- Pictures ----------------------------------------------------------------------------

TEST(PictureRoads, EachPictureFormatReadByItsLibrary)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    ByteVec png = bytesOf(runTo(home, work, "c.png", kSmallChart));
    ByteVec pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(libpngRead(png, PNG_FORMAT_RGB, &pixels, &width, &height));
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    PngHeader header;
    ASSERT_TRUE(pngHeader(png, &header));
    EXPECT_EQ(header.bitDepth, 8);
    EXPECT_EQ(header.colorType, PNG_COLOR_TYPE_RGB);

    JpegImage jpeg;
    ASSERT_TRUE(libjpegRead(bytesOf(runTo(home, work, "c.JPG", kSmallChart)), &jpeg));
    EXPECT_EQ(jpeg.width, 400);
    EXPECT_EQ(jpeg.height, 300);
    EXPECT_EQ(jpeg.components, 3);

    std::string bmp = runTo(home, work, "c.bmp", kSmallChart);
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    auto le32 = [&](size_t at) {
        return uint32_t(uint8_t(bmp[at])) | uint32_t(uint8_t(bmp[at + 1])) << 8 |
               uint32_t(uint8_t(bmp[at + 2])) << 16 | uint32_t(uint8_t(bmp[at + 3])) << 24;
    };
    EXPECT_EQ(le32(14), 40u);
    EXPECT_EQ(le32(18), 400u);
    EXPECT_EQ(le32(22), 300u);
    EXPECT_EQ(uint8_t(bmp[28]), 24);

    // Pictures are not held to the movie's largest size.
    ASSERT_TRUE(pngHeader(bytesOf(runTo(home, work, "wide.png",
                                        {"-n", "1;2", "--width", "4000", "--height", "60", "--png-comp-level", "1"})),
                          &header));
    EXPECT_EQ(header.width, 4000u);
    EXPECT_EQ(header.height, 60u);
}

// One style with a solid fill and no border: every format paints its
// margin in the fill's colour, the PDF and the SVG as drawn by their
// readers' renderers.
TEST(PictureRoads, EveryFormatAgreesOnTheFillColour)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ASSERT_TRUE(writeStyle(home, "fill", [](FCChartArea& area) {
        area.style->setSize(8000, 6000, false);
        area.style->fill.type = kFCFillSolid;
        area.style->fill.color = FCColor(0x20, 0x80, 0xE0, 0xFF);
        area.style->border.width = 0;
    }));
    ZBTempDir work;
    std::vector<std::string> args = {"-s", "fill", "-n", "1;2\\n3;4"};
    ByteVec const fill = {0x20, 0x80, 0xE0};

    ByteVec rgb;
    int width = 0, height = 0;
    ASSERT_TRUE(libpngRead(bytesOf(runTo(home, work, "c.png", args)), PNG_FORMAT_RGB, &rgb, &width, &height));
    EXPECT_EQ(rgbAt(rgb, width, 10, 10), fill);
    EXPECT_EQ(rgbAt(rgb, width, 390, 290), fill);

    runTo(home, work, "c.pdf", args);
    ASSERT_TRUE(pdfRenders(work, "c.pdf", &rgb, &width, &height));
    ASSERT_EQ(width, 400);
    EXPECT_LE(maxDifference(rgbAt(rgb, width, 10, 10), fill), 1);
    EXPECT_LE(maxDifference(rgbAt(rgb, width, 390, 290), fill), 1);

    for (char const* animate : {"true", "false"}) {
        runTo(home, work, "c.svg", with(args, {"--animate", animate}));
        PngHeader header;
        ASSERT_TRUE(svgRenders(work, "c.svg", &header, &rgb)) << animate;
        EXPECT_LE(maxDifference(rgbAt(rgb, 400, 10, 10), fill), 1) << animate;
        EXPECT_LE(maxDifference(rgbAt(rgb, 400, 390, 290), fill), 1) << animate;
    }
}

// The bundled sample as `make demo` draws it, in the picture and document
// formats.
TEST(PictureRoads, BundledSampleMakesTheDemoFiles)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    std::vector<std::string> args = {"--width",       "640",   "--height",      "480",  "-t", "Sales by region",
                                     "--subtitle",    "Units sold per month", "--haxis-title", "Month",
                                     "--vaxis-title", "Units", KLV_SOURCE_DIR "/samples/sales.txt"};
    PngHeader header;
    ASSERT_TRUE(pngHeader(bytesOf(runTo(home, work, "sales.png", args)), &header));
    EXPECT_EQ(header.width, 640u);
    EXPECT_EQ(header.height, 480u);
    for (char const* name : {"sales.svg", "sales-static.svg"}) {
        std::vector<std::string> svgArgs = args;
        if (name[5] == '-')
            svgArgs = with(args, {"--animate", "false"});
        std::string findings = svgFindings(runTo(home, work, name, svgArgs));
        EXPECT_NE(findings.find("d 0 id 0 dup 0 unresolved 0 time 0 nofreeze 0"), std::string::npos) << findings;
        ASSERT_TRUE(svgRenders(work, name, &header)) << name;
        EXPECT_EQ(header.width, 640u);
    }
    runTo(home, work, "sales.pdf", args);
    ZBCommandResult check = zbRunCommand("qpdf --check " + zbShellQuote(work.file("sales.pdf")));
    EXPECT_EQ(check.status, 0) << check.out;
}

// --- Failures ----------------------------------------------------------------------------

namespace {

// Allocation hooks that count calls and refuse every call from the limit
// on. The calls they let through go to the system's own hooks, so that the
// blocks made here that outlive the test (fonts, tables) are counted in the
// memory in use when they are freed later.
long g_calls = 0;
long g_limit = LONG_MAX;
// Refusals are counted as the system's own hooks count them.
void* countingMalloc(size_t size)
{
    if (++g_calls > g_limit) {
        zbx_count_alloc_failure();
        return nullptr;
    }
    return zbx_c_malloc(size);
}
void* countingRealloc(void* block, size_t size)
{
    if (++g_calls > g_limit) {
        zbx_count_alloc_failure();
        return nullptr;
    }
    return zbx_c_realloc(block, size);
}

// A 400 x 300 chart without data.
struct SmallChart {
    FCChartArea area;
    FCData data;
    SmallChart()
    {
        area.style->setSize(8000, 6000, false);
        area.style->fill.type = kFCFillSolid;
        area.style->fill.color = FCColor(0xC0, 0x30, 0x10, 0xFF);
    }
};

} // namespace

// Memory that runs out inside the exporter ends the run with 122, naming
// memory as the cause, and leaves no file; with enough memory the document
// is whole. An SVG document, written into the output's temporary file as it
// is made, marks that output failed when memory runs out: this once read as
// a failed write, without the cause.
TEST(DocumentRoads, ExporterOutOfMemoryIs122AndNoFile)
{
    typedef void (*Road)(FCGenCmdLine const&, FCChartArea&, FCData&, ZBStringW const&);
    struct Case {
        char const* name;
        Road road;
        bool animated; // the SVG road's build
    } const cases[] = {
        {"c.svg", fcGenWriteSvg, true},
        {"c.pdf", fcGenWritePdf, false},
    };
    HookGuard hooks;
    zbx_malloc_hook = countingMalloc;
    zbx_realloc_hook = countingRealloc;
    for (Case const& c : cases) {
        SmallChart chart;
        FCGenCmdLine record;
        ZBTempDir work;
        // A first run of the road sets up what lasts (fonts, tables); then
        // the allocations of one build and of one whole road are counted.
        c.road(record, chart.area, chart.data, work.wide("first"));
        g_calls = 0;
        chart.area.buildScene(&chart.data, !c.animated, false);
        long build = g_calls;
        g_calls = 0;
        c.road(record, chart.area, chart.data, work.wide("reference"));
        long whole = g_calls;
        ASSERT_GT(whole, build + 8) << c.name;
        std::string reference = work.read("reference");
        long exported = whole - build;
        std::string const expected =
            "ERR122: An error occurred while writting to file " + work.file(c.name) + ": out of memory\n";
        for (long into : {exported / 8, exported / 2, exported - exported / 8}) {
            int status = zbStatusInChild([&] {
                int err = open(work.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (err < 0 || dup2(err, 2) < 0)
                    return;
                g_calls = 0;
                g_limit = build + into;
                c.road(record, chart.area, chart.data, work.wide(c.name));
            });
            EXPECT_EQ(status, 122) << c.name << " " << into << " of " << exported;
            EXPECT_EQ(work.read("err"), expected) << c.name << " " << into << " of " << exported;
            EXPECT_FALSE(work.exists(c.name)) << c.name << " " << into;
        }
        // Refusing only past the end changes nothing.
        EXPECT_EQ(zbStatusInChild([&] {
                      g_calls = 0;
                      g_limit = whole;
                      c.road(record, chart.area, chart.data, work.wide(c.name));
                  }),
                  0);
        if (c.road == fcGenWriteSvg) {
            EXPECT_TRUE(work.read(c.name) == reference);
        } else {
            EXPECT_EQ(work.read(c.name).substr(0, 8), "%PDF-1.4");
        }
    }
}

namespace {

// A 400 x 300 column chart of three series of eight values.
struct ColumnChart {
    FCChartArea area;
    FCData data;
    ColumnChart()
    {
        area.style->setSize(8000, 6000, false);
        wchar_t const* categories[] = {L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"H"};
        data.setCategories(categories, 8);
        for (int s = 0; s < 3; ++s) {
            FCDataSeries* series = data.newSeries();
            series->y.resize(8);
            for (int i = 0; i < 8; ++i)
                series->y.values.data[i].setPresent(10.0 + 7 * s + 3 * i, false);
            series->y.updateStatistics();
        }
    }
};

void writePng(FCGenCmdLine const& record, FCChartArea& area, FCData& data, ZBStringW const& name)
{
    fcGenWritePicture(record, area, &data, name);
}

} // namespace

// A chart whose scene lost a part while it was built (one allocation
// refused: a child a node could not hold, a point an array could not take)
// makes no file on any road: the movie ends with 116, a picture with 139,
// an SVG or PDF document with 122, each message naming memory as the cause.
// Such a build once gave an SVG without its line, a PDF with part of it and
// a movie of an eighth of its size, all with status 0.
TEST(ChartRoads, AChartBuiltInPartMakesNoFile)
{
    typedef void (*Road)(FCGenCmdLine const&, FCChartArea&, FCData&, ZBStringW const&);
    struct Case {
        char const* name;
        Road road;
        int format;
        bool noAnimation;  // the road's build
        bool interactive;
        int status;
        std::string err;   // the message before the output's name, if it names it
        bool named;
    } const cases[] = {
        {"c.swf", fcGenWriteSwf, kFCGenFormatSwf, false, true, 116,
         "ERR116: An error occurred while generating SWF file", false},
        {"c.png", writePng, kFCGenFormatPng, true, false, 139, "ERR139: Error: Cannot generate picture from chart",
         false},
        {"c.svg", fcGenWriteSvg, kFCGenFormatSvg, false, false, 122,
         "ERR122: An error occurred while writting to file ", true},
        {"c.pdf", fcGenWritePdf, kFCGenFormatPdf, true, false, 122,
         "ERR122: An error occurred while writting to file ", true},
    };
    ZBRefuseOneAlloc refusing;
    for (Case const& c : cases) {
        ColumnChart chart;
        FCGenCmdLine record;
        record.format = c.format;
        ZBTempDir work;
        // A first run sets up what lasts (fonts, tables); then the
        // allocations of one build are counted.
        c.road(record, chart.area, chart.data, work.wide("first"));
        ASSERT_TRUE(work.exists("first")) << c.name;
        ZBRefuseOneAlloc::restart(0);
        chart.area.buildScene(&chart.data, c.noAnimation, c.interactive);
        long build = ZBRefuseOneAlloc::calls();
        ASSERT_GT(build, 100) << c.name;
        std::string expected = c.err + (c.named ? work.file(c.name) : "") + ": out of memory\n";
        for (long refused : {build / 4, build / 2, build - build / 4}) {
            int status = zbStatusInChild([&] {
                int err = open(work.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (err < 0 || dup2(err, 2) < 0)
                    return;
                ZBRefuseOneAlloc::restart(refused);
                c.road(record, chart.area, chart.data, work.wide(c.name));
            });
            EXPECT_EQ(status, c.status) << c.name << " call " << refused << " of " << build;
            EXPECT_EQ(work.read("err"), expected) << c.name << " " << refused;
            EXPECT_FALSE(work.exists(c.name)) << c.name << " " << refused;
        }
        ZBRefuseOneAlloc::restart(0);
    }
}
