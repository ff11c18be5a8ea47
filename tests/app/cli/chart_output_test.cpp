// The movie a command-line run makes: read back by the tests' SWF walker,
// the compressed body checked by Python's zlib; where it goes and what
// happens when it cannot be written.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/api/gen.h"
#include "app/cli/gen_run.h"
#include "app/cli/picture_output.h"
#include "chart/annotations/annot_shape_gen.h"
#include "chart/annotations/annots_list.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/style_file.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/frame_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "chart/styles/trend_style.h"
#include "chart/styles/trend_style_list.h"
#include "program_fixtures.h"
#include "export/svg/svg_check.h"
#include "export/svg/svg_export.h"
#include "media/picture_fixtures.h"
#include "support/python_run.h"
#include "support/swf_walker.h"
#include "support/temp_dir.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plots/test_plot.h"
#include "io/memory_streams.h"
#include "player/model/player_setup.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/text.h"
#include "support/render_compare.h"
#include "support/scene_checks.h"

namespace {

std::vector<uint8_t> bytesOf(std::string const& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Runs the program in home with args; the movie is the file c.swf of work,
// which must exist.
SwfMovie movieOf(TestInstall const& home, ZBTempDir const& work, std::vector<std::string> args)
{
    args.push_back("-o");
    args.push_back(work.file("c.swf"));
    ZBCommandResult run = zbRunProgram(home.path(), args);
    EXPECT_TRUE(run.ran);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(work.exists("c.swf"));
    return swfWalk(bytesOf(work.read("c.swf")));
}

} // namespace

TEST(MovieOutput, HeaderAndFrameSize)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    struct Case {
        std::vector<std::string> args;
        bool compressed;
        int32_t width, height; // of the frame, twips
    };
    std::vector<Case> const cases = {
        {{"-n", "1;2\\n3;4", "--width", "400", "--height", "300"}, false, 8000, 6000},
        {{"-n", "1;2\\n3;4", "--width", "400", "--height", "300", "--compress", "true"}, true, 8000, 6000},
        // The default chart's own size.
        {{"-n", "1;2\\n3;4"}, false, 12000, 6000},
        // Reduced to the largest movie with the aspect kept.
        {{"-n", "1;2\\n3;4", "--width", "5000", "--height", "3000"}, false, 57600, 34560},
        {{"-n", "1;2\\n3;4", "--width", "2000000000", "--height", "1000000000"}, false, 57600, 28800},
        // A chart without data is still a movie.
        {{"-n", ""}, false, 12000, 6000},
    };
    for (Case const& c : cases) {
        ZBTempDir work;
        SwfMovie movie = movieOf(home, work, c.args);
        std::string label = c.args.back();
        ASSERT_TRUE(movie.ok()) << label << "\n" << movie.report();
        EXPECT_EQ(movie.compressed, c.compressed) << label;
        EXPECT_EQ(movie.declaredLength, movie.fileLength) << label;
        EXPECT_EQ(movie.frameSize.xmin, 0) << label;
        EXPECT_EQ(movie.frameSize.ymin, 0) << label;
        EXPECT_EQ(movie.frameSize.xmax, c.width) << label;
        EXPECT_EQ(movie.frameSize.ymax, c.height) << label;
        std::string file = work.read("c.swf");
        if (!c.compressed) {
            EXPECT_EQ(file.compare(0, 3, "FWS"), 0) << label;
            EXPECT_EQ(movie.declaredLength, file.size()) << label;
        }
    }
}

TEST(MovieOutput, CompressedBodyIsOneZlibStream)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    SwfMovie movie = movieOf(home, work, {"-n", "1;2\\n3;4", "--compress", "yes"});
    ASSERT_TRUE(movie.ok()) << movie.report();
    std::string file = work.read("c.swf");
    std::string out;
    ASSERT_TRUE(zbRunPython("import sys, zlib\n"
                            "data = sys.stdin.buffer.read()\n"
                            "length = int.from_bytes(data[4:8], 'little')\n"
                            "body = zlib.decompress(data[8:])\n"
                            "print(data[:3].decode(), length, len(body))\n",
                            file, &out));
    EXPECT_EQ(out, "CWS " + std::to_string(movie.fileLength) + " " + std::to_string(movie.fileLength - 8) + "\n");
}

TEST(MovieOutput, StyleFromTheInstallationWithTheOptionsTexts)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    FCChartArea area;
    area.style->setSize(7000, 5000, false);
    area.style->title = L"from the style";
    ASSERT_TRUE(fcSaveStyleFile(ZBStringW(home.dir().file("styles/sales.kcs").c_str()), &area, nullptr, nullptr,
                                nullptr, false, nullptr));
    ZBTempDir work;
    // Run from another directory: the installation's styles directory is
    // where the name is found.
    ProgramRun run;
    run.home = home.path();
    run.directory = work.path();
    run.args = {"-s", "sales", "-n", "1;2\\n3;4", "-o", "c.swf"};
    ZBCommandResult result = zbRunProgram(run);
    ASSERT_EQ(result.status, 0) << result.err;
    SwfMovie movie = swfWalk(bytesOf(work.read("c.swf")));
    ASSERT_TRUE(movie.ok()) << movie.report();
    EXPECT_EQ(movie.frameSize.xmax, 7000);
    EXPECT_EQ(movie.frameSize.ymax, 5000);
}

TEST(MovieOutput, StaticMovieHasFewerFramesThanTheAnimatedOne)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir animatedDir;
    ZBTempDir staticDir;
    std::vector<std::string> args = {"-n", ";a;b;c\\nS;1;2;3\\nT;3;2;1", "-t", "Title"};
    SwfMovie animated = movieOf(home, animatedDir, args);
    args.push_back("--animate");
    args.push_back("false");
    SwfMovie still = movieOf(home, staticDir, args);
    ASSERT_TRUE(animated.ok()) << animated.report();
    ASSERT_TRUE(still.ok()) << still.report();
    EXPECT_GT(animated.showFrames, still.showFrames);
}

TEST(MovieOutput, MovieOnStandardOutputWithoutAnOutputName)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBCommandResult run = zbRunProgram(home.path(), {"-n", "1;2\\n3;4"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    SwfMovie movie = swfWalk(bytesOf(run.out));
    ASSERT_TRUE(movie.ok()) << movie.report();
    EXPECT_EQ(movie.fileLength, run.out.size());
}

TEST(MovieOutput, AMovieWrittenToItsFileIsTheOneMadeInMemory)
{
    // A named file takes the movie as it is compiled, its header written
    // last; standard output gets it from memory. Enough values that the
    // movie passes the file's buffer many times (the legend lists as many
    // of the 150 series as it has room for).
    TestInstall home;
    ASSERT_TRUE(home.ok());
    std::string rows = ";a;b;c;d;e;f";
    for (int i = 0; i < 150; ++i)
        rows += "\\nR" + std::to_string(i) + ";" + std::to_string(i % 17 + 1) + ";" + std::to_string(i % 5 + 2) + ";3;"
                + std::to_string(i % 3 + 1) + ";" + std::to_string(i % 7 + 1) + ";" + std::to_string(i % 4 + 1);
    ZBTempDir work;
    ASSERT_TRUE(work.write("c.swf", "an older movie that is replaced"));
    for (char const* compress : {"false", "true"}) {
        ZBCommandResult toFile =
            zbRunProgram(home.path(), {"-n", rows, "--compress", compress, "-o", work.file("c.swf")});
        ASSERT_EQ(toFile.status, 0) << toFile.err;
        ZBCommandResult toOutput = zbRunProgram(home.path(), {"-n", rows, "--compress", compress});
        ASSERT_EQ(toOutput.status, 0) << toOutput.err;
        std::string file = work.read("c.swf");
        EXPECT_GT(file.size(), std::string(compress) == "true" ? 20000u : 100000u) << compress;
        EXPECT_TRUE(file == toOutput.out) << compress;
        SwfMovie movie = swfWalk(bytesOf(file));
        ASSERT_TRUE(movie.ok()) << compress << "\n" << movie.report();
        EXPECT_EQ(movie.declaredLength, movie.fileLength) << compress;
    }
    ZBCommandResult listing = zbRunCommand("ls -A " + zbShellQuote(work.path()));
    EXPECT_EQ(listing.out, "c.swf\n");
}

TEST(MovieOutput, CharacterAtStandardInputByte998ArrivesWhole)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    // Rows of data padded with spaces (trimmed from the cells) so that the
    // two bytes of a series title's first character are bytes 998 and 999:
    // a reader taking 999-byte pieces would cut it in two.
    std::string head = ";Jan;Feb\nNorth;1;2";
    head += std::string(998 - head.size() - 1, ' ') + "\n";
    ASSERT_EQ(head.size(), 998u);
    std::string const input = head + "\xC3\xA9t\xC3\xA9;3;4\n";
    ZBTempDir work;
    ASSERT_TRUE(work.write("input.txt", input));
    ProgramRun run;
    run.home = home.path();
    run.input = work.file("input.txt");
    run.args = {"-o", work.file("stdin.swf")};
    ZBCommandResult result = zbRunProgram(run);
    ASSERT_EQ(result.status, 0) << result.err;
    std::string fromInput = work.read("stdin.swf");
    ASSERT_TRUE(swfWalk(bytesOf(fromInput)).ok());

    // The same text given whole as the data option makes the same movie;
    // a '?' in place of the character makes another one.
    for (std::string title : {std::string("\xC3\xA9t\xC3\xA9"), std::string("?t\xC3\xA9")}) {
        run.input = "/dev/null";
        run.args = {"-n", head + title + ";3;4\n", "-o", work.file("option.swf")};
        result = zbRunProgram(run);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(work.read("option.swf") == fromInput, title[0] != '?') << title;
    }
}

TEST(MovieOutput, OutputThatCannotBeWrittenIs122AndLeavesTheOldFile)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBCommandResult full = zbRunProgram(home.path(), {"-n", "1;2", "-o", "/dev/full"});
    EXPECT_EQ(full.status, 122);
    EXPECT_EQ(full.err, "ERR122: An error occurred while writting to file /dev/full: no space left on the device\n");

    // A file size limit of one block stops the movie's write; the signal it
    // raises is ignored, so the write fails instead.
    ZBTempDir work;
    ASSERT_TRUE(work.write("c.swf", "older movie"));
    ProgramRun run;
    run.home = home.path();
    run.limits = "trap '' XFSZ; ulimit -f 1";
    run.args = {"-n", ";a;b;c\\nS;1;2;3", "-t", "A title that needs glyphs", "-o", work.file("c.swf")};
    ZBCommandResult limited = zbRunProgram(run);
    EXPECT_EQ(limited.status, 122) << limited.err;
    EXPECT_EQ(limited.err,
              "ERR122: An error occurred while writting to file " + work.file("c.swf") + ": file size limit reached\n");
    EXPECT_EQ(work.read("c.swf"), "older movie");
    // Nothing but the older file is left in the directory.
    ZBCommandResult listing = zbRunCommand("ls -A " + zbShellQuote(work.path()));
    EXPECT_EQ(listing.out, "c.swf\n");

    ZBCommandResult missing = zbRunProgram(home.path(), {"-n", "1;2", "-o", work.file("no/such/c.swf")});
    EXPECT_EQ(missing.status, 121);
    EXPECT_EQ(missing.err, "ERR121: Unable to create file " + work.file("no/such/c.swf") + ": no such directory\n");
}

// A movie of more objects than one holds ends with 116 and says what to
// do instead, with no output file: the bundled columns with error bars
// (one at every value) and pie (a slice at every value). The same data
// makes a picture, and a movie of the columns alone, narrower than a pixel
// and drawn pixel by pixel.
TEST(MovieOutput, PastTheObjectLimitIs116AndNamesTheOtherFormats)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    std::string row = "S";
    for (int i = 0; i < 70000; ++i)
        row += ";" + std::to_string(1 + i % 7);
    ASSERT_TRUE(work.write("data.txt", row + "\n"));
    std::string const message =
        "ERR116: The chart needs more than 65535 objects, more than an SWF movie can hold; choose the PNG, JPEG, "
        "BMP, SVG or PDF format for it\n";
    std::string const errorBars = KLV_SOURCE_DIR "/samples/column-error-bars.kcs";
    std::vector<std::vector<std::string>> const runs = {
        {"-s", errorBars, work.file("data.txt")},
        {"-s", errorBars, "-a", "false", work.file("data.txt")},
        {"-s", KLV_SOURCE_DIR "/samples/pie.kcs", work.file("data.txt")},
    };
    for (std::vector<std::string> args : runs) {
        args.push_back("-o");
        args.push_back(work.file("c.swf"));
        ZBCommandResult run = zbRunProgram(home.path(), args);
        EXPECT_TRUE(run.ran);
        EXPECT_EQ(run.status, 116) << args[1];
        EXPECT_EQ(run.err, message) << args[1];
        EXPECT_FALSE(work.exists("c.swf")) << args[1];
    }
    ZBCommandResult columns = zbRunProgram(home.path(), {work.file("data.txt"), "-o", work.file("c.swf")});
    EXPECT_EQ(columns.status, 0) << columns.err;
    SwfMovie movie = swfWalk(bytesOf(work.read("c.swf")));
    EXPECT_TRUE(movie.ok()) << movie.report();
    ZBCommandResult picture =
        zbRunProgram(home.path(), {"--width", "200", "--height", "150", work.file("data.txt"), "-o", work.file("c.png")});
    EXPECT_EQ(picture.status, 0) << picture.err;
    EXPECT_TRUE(work.exists("c.png"));
}

TEST(MovieOutput, ThroughTheCacheTheSameMovie)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir root;
    ASSERT_TRUE(root.mkdir("charts_cache"));
    ZBTempDir work;
    std::vector<std::string> args = {"-n", "1;2\n3;4", "--width", "400", "--height", "300"};
    SwfMovie direct = movieOf(home, work, args);
    ASSERT_TRUE(direct.ok()) << direct.report();
    std::string expected = work.read("c.swf");
    // A miss makes the movie into the cache, a hit copies it out.
    for (char const* name : {"miss.swf", "hit.swf"}) {
        std::vector<std::string> cached = args;
        cached.insert(cached.end(), {"--doc-root", root.path(), "--use-cache", "-o", work.file(name)});
        ZBCommandResult run = zbRunProgram(home.path(), cached);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(work.read(name), expected) << name;
    }
    ZBCommandResult listing = zbRunCommand("ls " + zbShellQuote(root.file("charts_cache")) + " | grep -c swf");
    EXPECT_EQ(listing.out, "1\n");
}

// An output name whose extension names no format still gets the movie, as
// it would under .swf, on the direct road and through the cache; the run
// says so in one warning line and exits 0. A format named by -f is the one
// meant whatever the name, and goes without a word.
TEST(MovieOutput, AnExtensionThatNamesNoFormatGetsTheMovieWithAWarning)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir root;
    ZBTempDir work;
    std::vector<std::string> const chart = {"-n", "1;2\\n3;4", "--width", "200", "--height", "150"};
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), chart.begin(), chart.end());
        return zbRunProgram(home.path(), args);
    };
    ZBCommandResult plain = run({"-o", work.file("c.swf")});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err, "");
    std::string const movie = work.read("c.swf");
    ASSERT_TRUE(swfWalk(bytesOf(movie)).ok());
    std::string const warning = "klvchart: warning: the output name ends in .jpeg, which names no format klvchart "
                                "writes: the chart is written as a movie (SWF); .jpg or -f jpg makes a JPEG picture\n";
    struct Case {
        char const* what;
        std::vector<std::string> args;
    } const cases[] = {
        {"direct", {"-o", work.file("c.jpeg")}},
        {"through the cache", {"--doc-root", root.path(), "--use-cache", "-o", work.file("cached.jpeg")}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ZBCommandResult result = run(c.args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, warning);
        EXPECT_TRUE(work.read(c.args.back().substr(work.path().size() + 1)) == movie);
    }
    ZBCommandResult named = run({"-f", "jpg", "-o", work.file("named.jpeg")});
    EXPECT_EQ(named.status, 0);
    EXPECT_EQ(named.err, "");
    JpegImage image;
    EXPECT_TRUE(libjpegRead(bytesOf(work.read("named.jpeg")), &image));
}

// An axis bound given on the command line lands on its axis style, and the
// plot area's sharing of looks between a primary and a secondary axis can
// then replace it: a secondary axis that is used but was not enabled
// becomes a copy of the primary (slot 3 loses its bound); a primary that is
// used while only its secondary was enabled becomes a copy of the secondary
// (slots 0 and 2 lose theirs).
TEST(MovieOutput, AxisBoundsAndTheSharingOfAxisLooks)
{
    struct Case {
        char const* axisNumber; // of the option
        bool secondary;         // the bar plot is on its secondary axes
        bool enableSecondary;   // hAxis2's style enabled before the layout
        int slot;               // the slot the option reaches
        bool kept;              // the bound survives the axis assignment
    };
    // A bar plot takes a horizontal axis for its values: hAxis2 on its
    // secondary axes, else hAxis1.
    std::vector<Case> const cases = {
        {"2", true, false, 3, false},
        {"2", true, true, 3, true},
        {"0", false, false, 2, true},
        {"0", false, true, 2, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Case const& c = cases[i];
        FCGenCmdLine record;
        ASSERT_EQ(zbParseArgs(record, {L"--axis-max", ZBStringW(c.axisNumber).getChars(), L"500"}).stop,
                  kFCGenParseDone);
        FCChartArea area;
        ASSERT_NE(area.plotArea, nullptr);
        FCPlotAreaStyle& plots = *area.style->plotAreaStyle;
        FCPlotBarStyle* bar = new FCPlotBarStyle(&plots);
        bar->secondaryAxis = c.secondary;
        plots.plotStyles.append(bar);
        plots.hAxis2Style.enabled = c.enableSecondary;
        FCGenRequest request;
        fcGenRequestOfCmdLine(record, request);
        fcGenApplyRequest(request, *area.style, nullptr, nullptr);
        FCAxisStyle* axis = fcGenAxisStyleOfSlot(plots, c.slot);
        ASSERT_TRUE(axis->fixedMaximum) << i;
        ASSERT_EQ(axis->maximum, 500) << i;

        area.plotArea->setStyle(area.style);
        area.plotArea->plots.append(new TestPlot(area.plotArea, bar));
        area.plotArea->assignAxes();
        EXPECT_EQ(axis->fixedMaximum && axis->maximum == 500, c.kept) << i;
        area.plotArea->deletePlots();
    }
}

// The bundled sample as `make demo` draws it: twelve months of three
// regions, 640 x 480 pixels with titles, animated and still.
TEST(MovieOutput, BundledSampleMakesTheDemoCharts)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    std::vector<std::string> args = {"--width",       "640",   "--height",      "480",  "-t", "Sales by region",
                                     "--subtitle",    "Units sold per month", "--haxis-title", "Month",
                                     "--vaxis-title", "Units", KLV_SOURCE_DIR "/samples/sales.txt"};
    ZBTempDir animatedDir;
    SwfMovie animated = movieOf(home, animatedDir, args);
    args.push_back("--animate");
    args.push_back("false");
    ZBTempDir staticDir;
    SwfMovie still = movieOf(home, staticDir, args);
    // The same chart without its four titles.
    ZBTempDir untitledDir;
    SwfMovie untitled = movieOf(home, untitledDir, {"--width", "640", "--height", "480",
                                                    KLV_SOURCE_DIR "/samples/sales.txt"});
    ASSERT_TRUE(untitled.ok()) << untitled.report();
    for (SwfMovie const* movie : {&animated, &still}) {
        ASSERT_TRUE(movie->ok()) << movie->report();
        EXPECT_FALSE(movie->compressed);
        EXPECT_EQ(movie->frameSize.xmax, 12800);
        EXPECT_EQ(movie->frameSize.ymax, 9600);
        // The titles are drawn: four texts more than without them.
        EXPECT_EQ(movie->countTags(11) + movie->countTags(33), untitled.countTags(11) + untitled.countTags(33) + 4);
        // Twelve months of three regions: a column shape per value at least.
        EXPECT_GE(movie->countTags(2) + movie->countTags(22) + movie->countTags(32), 36);
    }
    EXPECT_GT(animated.showFrames, still.showFrames);
}

namespace {

// The bundled style of `make demo`'s annotations chart.
std::string const kAnnotationsSample = KLV_SOURCE_DIR "/samples/annotations.kcs";

// The colours of the series, and of the slices of a pie, in turn: twelve
// that stay apart on the plot's greys and on white.
FCColor const kSampleColors[] = {
    FCColor(0xE0, 0x00, 0x00, 0xFF), FCColor(0xFF, 0x99, 0x00, 0xFF), FCColor(0x33, 0xCC, 0x33, 0xFF),
    FCColor(0x33, 0x66, 0xCC, 0xFF), FCColor(0x99, 0x33, 0xCC, 0xFF), FCColor(0x00, 0xB3, 0xB3, 0xFF),
    FCColor(0x99, 0x66, 0x33, 0xFF), FCColor(0xFF, 0x66, 0xCC, 0xFF), FCColor(0x00, 0x1A, 0x80, 0xFF),
    FCColor(0xB3, 0xB3, 0x00, 0xFF), FCColor(0x66, 0xCC, 0xFF, 0xFF), FCColor(0x00, 0x66, 0x33, 0xFF)};
constexpr int kSampleColorCount = sizeof(kSampleColors) / sizeof(kSampleColors[0]);

void paintValueStyle(FCValueStyle& v, FCColor const& color)
{
    v.frame.fill.color = color;
    v.line.line.color = color;
    v.area.fill.color = color;
    v.bubble.fill.color = color;
    v.pie.fill.color = color;
    v.marker.outline.color = color;
    v.marker.fill.color = color;
}

// Twelve series styles in the twelve colours, so that a chart of up to
// twelve series repeats no colour (the style file keeps the styles of the
// series its plots list: the series past the listed ones join the last
// plot); with slices, each series' values take the colours in turn.
void paintSampleSeries(FCPlotAreaStyle& plot, int listedSeries, bool slices)
{
    if (!slices && listedSeries < kSampleColorCount) {
        ASSERT_GE(plot.plotStyles.count, 1);
        FCPlotStyle* last = plot.plotStyles.data[plot.plotStyles.count - 1];
        for (int i = listedSeries; i < kSampleColorCount; ++i)
            last->addSeries(i);
        plot.ensureSeriesStyles(kSampleColorCount);
    }
    for (int i = 0; i < plot.seriesStyles.count; ++i) {
        FCSeriesStyle* series = plot.ownSeriesStyle(i);
        ASSERT_NE(series, nullptr);
        paintValueStyle(series->defaultValueStyle, kSampleColors[i % kSampleColorCount]);
        if (!slices)
            continue;
        series->varyColors = true;
        for (FCColor const& color : kSampleColors) {
            FCValueStyle* slice = new FCValueStyle(series->defaultValueStyle);
            ASSERT_NE(slice, nullptr);
            paintValueStyle(*slice, color);
            ASSERT_TRUE(series->colorCycle.append(slice));
        }
    }
}

// The chart of the annotations sample: 640 x 480 pixels holding one
// annotation of every kind, 1000 x 600 twips each, in a grid of seven
// columns and five rows under the title, in kind order, their fills
// cycling through five light colours. Data drawn with it makes the
// built-in kind's column chart, its series in the twelve colours of every
// bundled style.
void buildAnnotationsChart(FCChartArea& chart)
{
    chart.style->setSize(12800, 9600, false);
    chart.style->applyChartType(kFCChartColumn, 0, 0, kSampleColorCount);
    paintSampleSeries(*chart.style->plotAreaStyle, kSampleColorCount, false);
    FCColor const fills[] = {FCColor(0xFF, 0xE0, 0x99, 0xFF), FCColor(0xB3, 0xD9, 0xFF, 0xFF),
                             FCColor(0xC6, 0xEF, 0xB3, 0xFF), FCColor(0xF5, 0xC2, 0xD6, 0xFF),
                             FCColor(0xDD, 0xD0, 0xF5, 0xFF)};
    FCAnnotsList* list = chart.style->annotations;
    for (int32_t type = kFCAnnotFirstType; type <= kFCAnnotLastType; ++type) {
        FCAnnot* annot = list->create(type);
        ASSERT_NE(annot, nullptr) << type;
        int index = type - kFCAnnotFirstType;
        annot->position = FGPoint(914 + 1828 * (index % 7), 1800 + 1680 * (index / 7));
        if (type == kFCALine || !static_cast<FCAShape*>(annot)->isShapeGen())
            continue;
        FCAShapeGen* shape = static_cast<FCAShapeGen*>(annot);
        shape->size = FGPoint(1000, 600);
        shape->fill.color = fills[index % 5];
    }
}

} // namespace

// samples/annotations.kcs is the project's style writer's file of the chart
// above. Run with KLV_WRITE_SAMPLES=1 to write it anew after the records
// change.
TEST(SampleStyles, AnnotationsSampleIsWhatTheWriterMakes)
{
    FCChartArea chart;
    buildAnnotationsChart(chart);
    ZBOutMemStream out;
    ASSERT_TRUE(fcWriteStyle(out, &chart, nullptr, nullptr, nullptr, false, nullptr));
    std::string written(reinterpret_cast<char const*>(out.data), size_t(out.size));
    char const* rewrite = getenv("KLV_WRITE_SAMPLES");
    if (rewrite && *rewrite == '1') {
        ASSERT_TRUE(zbWriteTestFile(kAnnotationsSample, written));
    }
    EXPECT_TRUE(zbReadTestFile(kAnnotationsSample) == written)
        << "samples/annotations.kcs differs from what the writer makes; run this test with KLV_WRITE_SAMPLES=1";

    // It reads back with every kind in order.
    FCChartArea* read = nullptr;
    ASSERT_EQ(fcLoadStyleFile(ZBStringW(kAnnotationsSample.c_str()), &read, nullptr, nullptr, nullptr, nullptr,
                              nullptr),
              kFCStyleRead);
    ASSERT_NE(read, nullptr);
    FCAnnotsList const* back = read->getAnnotations();
    ASSERT_EQ(back->annots.count, kFCAnnotLastType);
    for (int i = 0; i < back->annots.count; ++i)
        EXPECT_EQ(back->annots.data[i]->type, i + kFCAnnotFirstType);
    delete read;
}

namespace {

// The bundled styles of the chart kinds, one per kind and main sub-kind: the
// chart gallery's choice for the kind on a 640 x 480 chart, each of the
// first twelve series in its own colour (fills, series line and marker
// outline); a pie or a ring colours its first twelve slices in turn. Then
// the styles that show what a chart can hold besides its kind's look:
// value labels, chart events, error bars with a trend line, and each
// animation kind that looks unlike the others. Each goes with its sample
// data file, read with the options `make demo` gives.

// What a sample shows besides its kind's look.
enum class SampleLook {
    Plain,
    ValueLabels,    // every value's label above its column
    ChartEvents,    // every value's label; a button per value, its marker growing under the pointer
    ErrorBarsTrend, // error bars of 10 % of each value, a linear trend of the first series
};

struct SampleKind {
    char const* file;
    int32_t chartType;
    int32_t subType;
    int32_t firstPlotType; // of the first plot style
    int32_t series;        // series the chart type lays out; the others of the first twelve go to
                           //   its last plot, where a chart build puts them
    bool slices;           // the values take the colours in turn
    std::vector<std::string> data;
    int32_t anim = 0;      // animation kind of the first plot style; 0 keeps the kind's own
    SampleLook look = SampleLook::Plain;
};

std::string const kSamples = KLV_SOURCE_DIR "/samples/";

std::vector<SampleKind> const kSampleKinds = {
    {"column.kcs", kFCChartColumn, 0, kFCPlotColumn, 12, false, {kSamples + "sales.txt"}},
    {"column-stacked.kcs", kFCChartColumn, 1, kFCPlotColumn, 12, false, {kSamples + "sales.txt"}},
    {"column-percent.kcs", kFCChartColumn, 2, kFCPlotColumn, 12, false, {kSamples + "sales.txt"}},
    {"bar.kcs", kFCChartBar, 3, kFCPlotBar, 12, false, {kSamples + "sales.txt"}},
    {"bar-stacked.kcs", kFCChartBar, 4, kFCPlotBar, 12, false, {kSamples + "sales.txt"}},
    {"bar-percent.kcs", kFCChartBar, 5, kFCPlotBar, 12, false, {kSamples + "sales.txt"}},
    {"line.kcs", kFCChartLine, 9, kFCPlotLine, 12, false, {kSamples + "sales.txt"}},
    {"area.kcs", kFCChartArea, 20, kFCPlotArea, 12, false, {kSamples + "sales.txt"}},
    {"area-percent.kcs", kFCChartArea, 21, kFCPlotArea, 12, false, {kSamples + "sales.txt"}},
    {"combination.kcs", kFCChartCombination, 32, kFCPlotColumn, 3, false, {kSamples + "sales.txt"}},
    {"pie.kcs", kFCChartPie, 12, kFCPlotPie, 1, true, {kSamples + "pie.txt"}},
    {"ring.kcs", kFCChartDoughnut, 25, kFCPlotPie, 1, true, {kSamples + "pie.txt"}},
    {"xy.kcs", kFCChartXY, 14, kFCPlotXY, 12, false, {"-sc", kSamples + "xy.txt"}},
    {"bubble.kcs", kFCChartBubble, 27, kFCPlotBubble, 12, false, {"-sc", kSamples + "bubble.txt"}},
    {"stock.kcs", kFCChartStock, 29, kFCPlotLine, 4, false, {"-sc", kSamples + "stock.txt"}},
    // What a chart holds besides its kind's look.
    {"column-labels.kcs", kFCChartColumn, 0, kFCPlotColumn, 12, false, {kSamples + "quarters.txt"}, 0,
     SampleLook::ValueLabels},
    {"line-events.kcs", kFCChartLine, 9, kFCPlotLine, 12, false, {kSamples + "quarters.txt"}, 0,
     SampleLook::ChartEvents},
    {"column-error-bars.kcs", kFCChartColumn, 0, kFCPlotColumn, 12, false, {kSamples + "quarters.txt"}, 0,
     SampleLook::ErrorBarsTrend},
    // The animation kinds the styles above do not show ("Grow" of columns
    // and bars, "Horizontal Scale" of lines, areas, points and bubbles,
    // "Slide" of pies), one of each pair that only mirror each other or
    // differ in speed.
    {"column-appear.kcs", kFCChartColumn, 0, kFCPlotColumn, 12, false, {kSamples + "sales.txt"}, 2},
    {"column-grow-reversed.kcs", kFCChartColumn, 0, kFCPlotColumn, 12, false, {kSamples + "sales.txt"}, 4},
    {"column-horizontal-grow.kcs", kFCChartColumn, 0, kFCPlotColumn, 12, false, {kSamples + "sales.txt"}, 5},
    {"column-slide.kcs", kFCChartColumn, 0, kFCPlotColumn, 12, false, {kSamples + "sales.txt"}, 6},
    {"line-draw.kcs", kFCChartLine, 9, kFCPlotLine, 12, false, {kSamples + "sales.txt"}, 3},
    {"line-vertical-scale.kcs", kFCChartLine, 9, kFCPlotLine, 12, false, {kSamples + "sales.txt"}, 5},
    {"line-from-bottom.kcs", kFCChartLine, 9, kFCPlotLine, 12, false, {kSamples + "sales.txt"}, 6},
    {"pie-rotate.kcs", kFCChartPie, 12, kFCPlotPie, 1, true, {kSamples + "pie.txt"}, 5},
    {"pie-fan.kcs", kFCChartPie, 12, kFCPlotPie, 1, true, {kSamples + "pie.txt"}, 7},
    {"pie-scale.kcs", kFCChartPie, 12, kFCPlotPie, 1, true, {kSamples + "pie.txt"}, 8},
};

// Stock charts show their prices by high-low lines and boxes: rising days
// green, falling days red, lines and borders dark grey.
FCColor const kStockRising(0x33, 0xCC, 0x33, 0xFF);
FCColor const kStockFalling(0xE0, 0x00, 0x00, 0xFF);
FCColor const kStockLines(0x40, 0x40, 0x40, 0xFF);
// Error bars and the trend line are drawn in dark grey over the series.
FCColor const kOverlayGrey(0x40, 0x40, 0x40, 0xFF);

// The value's own number as its label, on a backing of the plot's fill
// (the mean of its two band colours): a line or a column of another series
// that passes where a label stands runs behind it, not through its digits.
void showValueLabels(FCSeriesStyle& series, FCPlotAreaStyle const& plot)
{
    series.defaultLabelStyle.contents = 0x04;
    series.labelMode = kFCShowEveryNth;
    FCColor const& a = plot.gridLines[0].bandFill1.color;
    FCColor const& b = plot.gridLines[0].bandFill2.color;
    FCFrameStyle& backing = series.defaultLabelStyle.frame;
    backing.setNone();
    backing.fill.type = kFCFillSolid;
    backing.fill.color = FCColor(uint8_t((a.red + b.red + 1) / 2), uint8_t((a.green + b.green + 1) / 2),
                                 uint8_t((a.blue + b.blue + 1) / 2), 0xFF);
}

void applySampleLook(FCPlotAreaStyle& plot, SampleKind const& kind)
{
    for (int i = 0; i < kSampleColorCount && i < plot.seriesStyles.count; ++i) {
        FCSeriesStyle* series = plot.ownSeriesStyle(i);
        ASSERT_NE(series, nullptr);
        switch (kind.look) {
        case SampleLook::Plain:
            break;
        case SampleLook::ValueLabels:
            showValueLabels(*series, plot);
            break;
        case SampleLook::ChartEvents:
            // The labels show all the time, in the movie as in pictures and
            // documents; the pointer over a value grows its marker.
            showValueLabels(*series, plot);
            series->chartEvents = 1;
            break;
        case SampleLook::ErrorBarsTrend:
            series->valueErrorBars.display = kFCErrBarBoth;
            series->valueErrorBars.kind = kFCErrBarFraction;
            series->valueErrorBars.fraction = 0.1;
            series->valueErrorBars.endStyle = 1;
            series->valueErrorBars.line.setColor(kOverlayGrey);
            series->valueErrorBars.line.line.width = 30;
            break;
        }
    }
    // The category names run along the bottom of the plot, where no value
    // label reaches them: next to the axis they would stand among the
    // labels of values near 0 whenever the data has negative values.
    if (kind.look == SampleLook::ChartEvents)
        plot.hAxis1Style.labelPosition = kFCAxisLabelsLow;
    if (kind.look == SampleLook::ErrorBarsTrend) {
        ASSERT_NE(plot.trends, nullptr);
        FCTrendStyle* trend = new FCTrendStyle(&plot);
        ASSERT_NE(trend, nullptr);
        trend->seriesIndex = 0;
        trend->kind = kFCTrendLinear;
        FCValueStyle& look = trend->seriesStyle.defaultValueStyle;
        look.line.setColor(kOverlayGrey);
        look.line.line.width = 40;
        look.line.dashKind = 2;
        look.marker.kind = kFCMarkerNone;
        ASSERT_GE(plot.trends->add(trend), 0);
    }
}

void buildSampleChart(FCChartArea& chart, SampleKind const& kind)
{
    chart.style->setSize(12800, 9600, false);
    chart.style->applyChartType(kind.chartType, kind.subType, 0, kind.series);
    FCPlotAreaStyle* plot = chart.style->plotAreaStyle;
    if (kind.chartType == kFCChartStock) {
        FCPlotLineStyle* prices = static_cast<FCPlotLineStyle*>(plot->findPlotStyleByType(kFCPlotLine));
        ASSERT_NE(prices, nullptr);
        prices->lineStyle.line.color = kStockLines;
        prices->upBox.setColors(kStockLines, kStockRising);
        prices->downBox.setColors(kStockLines, kStockFalling);
    }
    if (kind.anim != 0)
        plot->plotStyles.data[0]->setAnim(kind.anim);
    paintSampleSeries(*plot, kind.series, kind.slices);
    applySampleLook(*plot, kind);
}

uint32_t colorWord(FCColor const& color)
{
    return uint32_t(color.red) << 24 | uint32_t(color.green) << 16 | uint32_t(color.blue) << 8 | color.alpha;
}

// The colours that tell the series of a chart read from a sample apart: its
// slices' for a pie, the rising and falling boxes' for a stock chart, else
// each series' own; 0 for a look without a colour.
std::vector<uint32_t> seriesColors(FCPlotAreaStyle const& plot, SampleKind const& kind)
{
    std::vector<uint32_t> colors;
    if (kind.chartType == kFCChartStock) {
        FCPlotLineStyle const* prices = static_cast<FCPlotLineStyle const*>(plot.plotStyles.data[0]);
        colors.push_back(colorWord(prices->upBox.fill.color));
        colors.push_back(colorWord(prices->downBox.fill.color));
        return colors;
    }
    FCSeriesStyle const* first = plot.seriesStyles.data[0];
    int count = kind.slices ? first->colorCycle.count : plot.seriesStyles.count;
    for (int i = 0; i < count; ++i) {
        FCValueStyle const* v = kind.slices ? first->getValueStyle(i) : &plot.seriesStyles.data[i]->defaultValueStyle;
        FCColor color;
        colors.push_back(v->getAverageColor(kind.firstPlotType, color) ? colorWord(color) : 0);
    }
    return colors;
}

// The chart-event buttons of a movie: DefineButton2 definitions whose
// every condition calls _chart_event.
int chartEventButtons(SwfMovie const& movie)
{
    int buttons = 0;
    for (SwfCharacter const* button : movie.definitions(34)) {
        bool calls = button->conditions.size() == 7 && button->conditionActions.size() == 7;
        for (std::vector<SwfAction> const& actions : button->conditionActions) {
            bool named = false;
            for (SwfPushedValue const& value : swfPushedValues(actions))
                named = named || (value.type == 0 && value.text == "_chart_event");
            calls = calls && named;
        }
        buttons += calls ? 1 : 0;
    }
    return buttons;
}

} // namespace

// samples/*.kcs but annotations.kcs are the style writer's files of the
// charts above (KLV_WRITE_SAMPLES=1 writes them anew); each reads back as
// its kind with what it shows and draws its sample data.
TEST(SampleStyles, ChartKindSamplesAreWhatTheWriterMakes)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    for (SampleKind const& kind : kSampleKinds) {
        SCOPED_TRACE(kind.file);
        std::string path = kSamples + kind.file;
        FCChartArea chart;
        buildSampleChart(chart, kind);
        ZBOutMemStream out;
        ASSERT_TRUE(fcWriteStyle(out, &chart, nullptr, nullptr, nullptr, false, nullptr));
        std::string written(reinterpret_cast<char const*>(out.data), size_t(out.size));
        char const* rewrite = getenv("KLV_WRITE_SAMPLES");
        if (rewrite && *rewrite == '1') {
            ASSERT_TRUE(zbWriteTestFile(path, written));
        }
        EXPECT_TRUE(zbReadTestFile(path) == written)
            << kind.file << " differs from what the writer makes; run this test with KLV_WRITE_SAMPLES=1";

        FCChartArea* read = nullptr;
        ASSERT_EQ(fcLoadStyleFile(ZBStringW(std::wstring(path.begin(), path.end()).c_str()), &read, nullptr,
                                  nullptr, nullptr, nullptr, nullptr),
                  kFCStyleRead);
        ASSERT_NE(read, nullptr);
        FCPlotAreaStyle const* plot = read->style->plotAreaStyle;
        ASSERT_GE(plot->plotStyles.count, 1);
        FCPlotStyle const* firstPlot = plot->plotStyles.data[0];
        EXPECT_EQ(firstPlot->plotType, kind.firstPlotType);
        if (kind.anim != 0) {
            EXPECT_EQ(firstPlot->getAnim(), kind.anim);
        }
        EXPECT_GE(plot->seriesStyles.count, kind.series);
        if (plot->seriesStyles.count >= kind.series) {
            // Every series, or every slice, in a colour of its own: twelve
            // of them but for the stock chart's rising and falling boxes.
            std::vector<uint32_t> colors = seriesColors(*plot, kind);
            std::set<uint32_t> distinct(colors.begin(), colors.end());
            EXPECT_GE(colors.size(), kind.chartType == kFCChartStock ? 2u : size_t(kSampleColorCount));
            EXPECT_EQ(distinct.size(), colors.size());
            EXPECT_EQ(distinct.count(0), 0u);
        }
        FCSeriesStyle const* first = plot->seriesStyles.count > 0 ? plot->seriesStyles.data[0] : nullptr;
        ASSERT_NE(first, nullptr);
        bool labels = kind.look == SampleLook::ValueLabels || kind.look == SampleLook::ChartEvents;
        EXPECT_EQ(first->defaultLabelStyle.contents, labels ? 0x04 : 0);
        // Labels stand on a backing of the plot's fill.
        EXPECT_EQ(first->defaultLabelStyle.frame.shows(), labels);
        EXPECT_EQ(first->chartEvents != 0, kind.look == SampleLook::ChartEvents);
        bool errorBars = kind.look == SampleLook::ErrorBarsTrend;
        EXPECT_EQ(first->valueErrorBars.display, errorBars ? kFCErrBarBoth : kFCErrBarNone);
        ASSERT_NE(plot->trends, nullptr);
        EXPECT_EQ(plot->trends->trends.count, errorBars ? 1 : 0);
        delete read;

        std::vector<std::string> args = {"-s", path};
        args.insert(args.end(), kind.data.begin(), kind.data.end());
        SwfMovie movie = movieOf(home, work, args);
        ASSERT_TRUE(movie.ok()) << movie.report();
        // A button per value where the style asks for chart events (three
        // series of four quarters), none elsewhere.
        EXPECT_EQ(chartEventButtons(movie), kind.look == SampleLook::ChartEvents ? 12 : 0);
        EXPECT_EQ(movie.definitions(34).size(), kind.look == SampleLook::ChartEvents ? 12u : 0u);
    }
}

// Every bundled style draws twelve series, or a pie or ring twelve slices,
// each in a colour of its own: the SVG document of each such chart holds
// every one of the twelve colours. The annotations sample, a column chart
// of the built-in kind under its annotations, among them.
TEST(SampleStyles, TwelveSeriesShowTwelveColours)
{
    SampleKind const annotations = {"annotations.kcs", kFCChartColumn, 0, kFCPlotColumn, 12, false, {}};
    std::vector<SampleKind const*> styles = {&annotations};
    for (SampleKind const& kind : kSampleKinds)
        styles.push_back(&kind);
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    std::string rows = "Series;a;b";
    std::string slices = "Slice;Units";
    std::string pairs;
    std::string pairValues;
    std::string triples;
    std::string tripleValues;
    for (int i = 1; i <= kSampleColorCount; ++i) {
        std::string n = std::to_string(i);
        rows += "\\nS" + n + ";" + std::to_string(i + 2) + ";" + std::to_string(2 * i + 1);
        slices += "\\np" + n + ";" + std::to_string(i + 3);
        pairs += std::string(i > 1 ? ";" : "") + "S" + n + " X;S" + n;
        pairValues += std::string(i > 1 ? ";" : "") + n + ";" + std::to_string(i + 1);
        triples += std::string(i > 1 ? ";" : "") + "S" + n + " X;S" + n + ";S" + n + " size";
        tripleValues += std::string(i > 1 ? ";" : "") + n + ";" + std::to_string(i + 1) + ";" + std::to_string(i % 3 + 1);
    }
    std::vector<SampleKind const*> kinds;
    std::vector<SvgToCheck> documents;
    for (SampleKind const* style : styles) {
        SampleKind const& kind = *style;
        if (kind.chartType == kFCChartStock)
            continue;
        std::vector<std::string> args = {"-s", kSamples + kind.file, "--animate", "false", "--width", "800",
                                         "--height", "600", "-o", work.file("c.svg")};
        if (kind.slices)
            args.insert(args.end(), {"-sc", "-n", slices});
        else if (kind.chartType == kFCChartXY)
            args.insert(args.end(), {"-sc", "-n", pairs + "\\n" + pairValues + "\\n" + pairValues});
        else if (kind.chartType == kFCChartBubble)
            args.insert(args.end(), {"-sc", "-n", triples + "\\n" + tripleValues + "\\n" + tripleValues});
        else
            args.insert(args.end(), {"-n", rows});
        ZBCommandResult run = zbRunProgram(home.path(), args);
        ASSERT_TRUE(run.ran);
        ASSERT_EQ(run.status, 0) << kind.file << ": " << run.err;
        kinds.push_back(&kind);
        documents.push_back(SvgToCheck{work.read("c.svg"), {}, false});
    }
    std::vector<SvgChecked> checked = svgCheckAll(documents);
    for (size_t d = 0; d < documents.size(); ++d) {
        SCOPED_TRACE(kinds[d]->file);
        EXPECT_EQ(checked[d].problems, "ok");
        // The colours the document names, as six upper-case hex digits.
        std::set<std::string> named;
        std::string const& text = documents[d].bytes;
        for (size_t at = text.find('#'); at != std::string::npos; at = text.find('#', at + 1)) {
            size_t end = at + 1;
            while (end < text.size() && isxdigit(static_cast<unsigned char>(text[end])))
                ++end;
            std::string hex = text.substr(at + 1, end - at - 1);
            for (char& c : hex)
                c = char(toupper(static_cast<unsigned char>(c)));
            if (hex.size() == 3)
                hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
            if (hex.size() == 6)
                named.insert(hex);
        }
        for (FCColor const& color : kSampleColors) {
            char hex[8];
            snprintf(hex, sizeof hex, "%02X%02X%02X", color.red, color.green, color.blue);
            EXPECT_EQ(named.count(hex), 1u) << hex;
        }
    }
}

// The annotations chart as `make demo` draws it: every kind's figure in the
// movie, the outline shapes at 1000 x 600 with a line of 20 twips reaching
// 10 twips beyond their boxes but for the curved arrow and the block arc.
TEST(MovieOutput, BundledAnnotationsMakeTheDemoChart)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    SwfMovie movie = movieOf(home, work, {"-s", kAnnotationsSample, "-t", "Annotation shapes", "-n", ""});
    ASSERT_TRUE(movie.ok()) << movie.report();
    EXPECT_EQ(movie.frameSize.xmax, 12800);
    EXPECT_EQ(movie.frameSize.ymax, 9600);
    auto shapesWithin = [&movie](int xmin, int xmax, int ymin, int ymax) {
        int count = 0;
        for (auto const& entry : movie.characters) {
            SwfRect const& r = entry.second.bounds;
            if (r.xmin == xmin && r.xmax == xmax && r.ymin == ymin && r.ymax == ymax)
                ++count;
        }
        return count;
    };
    EXPECT_GE(shapesWithin(-510, 510, -310, 310), 29);
    EXPECT_EQ(shapesWithin(-510, 491, -165, 315), 1);
    EXPECT_EQ(shapesWithin(-510, 510, -309, 10), 1);
}

namespace {

// A text the scene shows at the end of its animation: its characters, its
// box on the stage (twips, the glyph outlines) and the chart element it
// belongs to (its node's tag and sub-tag, or its nearest tagged parent's).
struct ShownText {
    std::wstring text;
    FGRect box;
    int tag = 0;
    int subTag = -1;
};

// Collects the texts of node's subtree shown at the start of a scene built
// without animation, which is its end state; m maps node's parent to the
// stage; tag and subTag are those of the nearest tagged parent.
void collectShownTexts(FGNode* node, FGMatrix const& parent, std::vector<ShownText>& texts, int tag = 0,
                       int subTag = -1)
{
    if (!node)
        return;
    if (node->tag != 0) {
        tag = node->tag;
        subTag = node->subTag;
    }
    bool visible = node->visible.curve ? node->visible.curve->get(0.0f) != 0 : node->visible.value;
    FGMatrix m = parent;
    FGMatrix local;
    if (node->getMatrixAt(0.0f, local))
        m = FGMatrix::compose(parent, local);
    if (visible && node->content && node->content->kind == FGChar::kText) {
        FGText const* text = static_cast<FGText const*>(node->content);
        ShownText shown;
        for (int i = 0; i < text->elements.count; ++i)
            shown.text += zbWide(text->elements.data[i]->text);
        shown.tag = tag;
        shown.subTag = subTag;
        if (text->getBounds(m, shown.box))
            texts.push_back(shown);
    }
    for (int i = 0; i < node->children.count; ++i)
        collectShownTexts(node->children.data[i], m, texts, tag, subTag);
}

bool overlap(FGRect const& a, FGRect const& b)
{
    return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

std::string narrow(std::wstring const& text)
{
    return std::string(text.begin(), text.end());
}

} // namespace

class BundledLineEvents : public ProgramFontsTest {};

namespace {

// The charts the line-events tests draw: the gallery's size and the
// demo's, with the sample data, with data of both signs and with values
// below their neighbours on both sides of 0 (where a low point's label
// above its marker would sit on both its segments).
struct LineEventsCase {
    int width;
    int height;
    std::vector<std::wstring> data;
};

std::vector<LineEventsCase> lineEventsCases()
{
    std::wstring const sample = KLV_SOURCE_DIR L"/samples/quarters.txt";
    std::wstring const signedData = L"Region;Q1;Q2;Q3;Q4\\nNorth;25;40;30;60\\nSouth;10;-5;20;0\\nWest;-30;-20;-40;-15";
    std::wstring const lowPoints =
        L"Region;Q1;Q2;Q3;Q4\\nNorth;393;-184;525;-315\\nSouth;10;-97;20;-236\\nWest;-30;-20;-40;-15";
    std::vector<LineEventsCase> cases;
    for (std::vector<std::wstring> const& data :
         {std::vector<std::wstring>{sample}, {L"-n", signedData}, {L"-n", lowPoints}}) {
        cases.push_back({480, 360, data});
        cases.push_back({640, 480, data});
    }
    return cases;
}

std::string lineEventsName(LineEventsCase const& c)
{
    return std::to_string(c.width) + " x " + std::to_string(c.height) + " " + narrow(c.data.back());
}

// The chart of the case with a bundled style (a file of samples/) and the
// gallery's titles, its still scene built; null when it cannot be made.
FCChartArea* bundledChart(std::wstring const& style, LineEventsCase const& c, FCData& data)
{
    std::vector<std::wstring> args = {L"-s", KLV_SOURCE_DIR L"/samples/" + style, L"--width",
                                      std::to_wstring(c.width), L"--height", std::to_wstring(c.height), L"-t",
                                      L"Sales by region", L"--subtitle", L"Units sold per quarter", L"--haxis-title",
                                      L"Quarter", L"--vaxis-title", L"Units"};
    args.insert(args.end(), c.data.begin(), c.data.end());
    FCGenCmdLine record;
    if (zbParseArgs(record, args).stop != kFCGenParseDone)
        return nullptr;
    FCChartArea* area = fcGenMakeChart(record, ZBStringW(), nullptr, data);
    if (area)
        fcGenBuildScene(area, &data, true, false);
    if (area && !area->scene) {
        delete area;
        area = nullptr;
    }
    return area;
}

FCChartArea* lineEventsChart(LineEventsCase const& c, FCData& data)
{
    return bundledChart(L"line-events.kcs", c, data);
}

} // namespace

// No text the line-events chart shows (value labels, category and value
// axis labels, titles, legend) runs into another.
TEST_F(BundledLineEvents, TextsStandApart)
{
    zfInitialize();
    for (LineEventsCase const& c : lineEventsCases()) {
        SCOPED_TRACE(lineEventsName(c));
        FCData data;
        FCChartArea* area = lineEventsChart(c, data);
        ASSERT_NE(area, nullptr);
        std::vector<ShownText> texts;
        collectShownTexts(area->scene->root, FGMatrix(), texts);
        // Twelve value labels, four categories, the axis numbers, the
        // titles and three legend entries.
        EXPECT_GE(texts.size(), 25u);
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(overlap(texts[i].box, texts[j].box))
                    << "\"" << narrow(texts[i].text) << "\" and \"" << narrow(texts[j].text) << "\"";
        delete area;
    }
}

namespace {

// One series' line as the scene draws it: its segments on the stage and
// its stroke, twips.
struct SceneLine {
    std::vector<std::pair<FGPoint, FGPoint>> segments;
    int32_t width = 0;
};

// One value label as the scene shows it: its series (its text's sub-tag)
// and its text.
struct SceneLabel {
    int series;
    ShownText text;
};

// The series lines (tag 41) of a still scene's subtree, by series (the
// sub-tag); m maps node's parent to the stage. A node without a tag of its
// own takes its parent's.
void collectSceneLines(FGNode* node, FGMatrix const& parent, int tag, int subTag, std::map<int, SceneLine>& lines)
{
    if (!node)
        return;
    if (node->tag != 0) {
        tag = node->tag;
        subTag = node->subTag;
    }
    FGMatrix m = parent;
    FGMatrix local;
    if (node->getMatrixAt(0.0f, local))
        m = FGMatrix::compose(parent, local);
    if (tag == 41 && node->content && node->content->kind == FGChar::kShape) {
        FGShape const* shape = static_cast<FGShape const*>(node->content);
        SceneLine& line = lines[subTag];
        if (shape->lineStyles.count > 0)
            line.width = shape->lineStyles.data[0].width;
        for (int i = 0; i < shape->edges.count; ++i) {
            FGShapeEdge const& e = shape->edges.data[i];
            float ax, ay, bx, by;
            m.map(float(e.from.x), float(e.from.y), &ax, &ay);
            m.map(float(e.to.x), float(e.to.y), &bx, &by);
            line.segments.push_back({FGPoint(int32_t(ax), int32_t(ay)), FGPoint(int32_t(bx), int32_t(by))});
        }
    }
    for (int i = 0; i < node->children.count; ++i)
        collectSceneLines(node->children.data[i], m, tag, subTag, lines);
}

// The value labels (tag 45) of a still scene, by series (the sub-tag).
std::vector<SceneLabel> sceneLabels(FGScene const& scene)
{
    std::vector<ShownText> texts;
    collectShownTexts(scene.root, FGMatrix(), texts);
    std::vector<SceneLabel> labels;
    for (ShownText const& text : texts)
        if (text.tag == 45)
            labels.push_back({text.subTag, text});
    return labels;
}

// Our picture of a still scene, width x height pixels.
RgbPicture ourPicture(FGScene* scene, int width, int height)
{
    unsigned char* png = nullptr;
    int bytes = 0;
    if (!fcGenRenderAndEncode(scene, width, height, kFCGenFormatPng, 85, 1, &png, &bytes, nullptr)) {
        RgbPicture failed;
        failed.error = "no picture";
        return failed;
    }
    RgbPicture picture = zbReadPngBytes(std::string(reinterpret_cast<char*>(png), size_t(bytes)));
    zbx_free_hook(png);
    return picture;
}

// In the picture, no pixel wholly inside a label's glyph box is of the
// colour of any of the first series (their lines, markers and columns),
// and the label's text shows dark in the pixels its box meets: nothing of
// a series runs through its digits. Labels that stand on each other (their
// glyph boxes within three pixels) are left out.
void expectLabelsClearOfSeries(RgbPicture const& drawn, std::vector<SceneLabel> const& labels, int series)
{
    ASSERT_TRUE(drawn.ok()) << drawn.error;
    for (SceneLabel const& label : labels) {
        FGRect const& box = label.text.box;
        FGRect const near(box.xmin - 60, box.xmax + 60, box.ymin - 60, box.ymax + 60);
        bool crowded = false;
        for (SceneLabel const& other : labels)
            crowded = crowded || (&other != &label && overlap(near, other.text.box));
        if (crowded)
            continue;
        std::vector<int> coloured(size_t(series), 0);
        int dark = 0;
        for (int y = box.ymin / 20; y <= (box.ymax - 1) / 20 && y < drawn.height; ++y) {
            for (int x = box.xmin / 20; x <= (box.xmax - 1) / 20 && x < drawn.width; ++x) {
                unsigned char const* p = drawn.at(x, y);
                // An edge pixel blends what lies beside the box.
                bool inside = y * 20 >= box.ymin && (y + 1) * 20 <= box.ymax && x * 20 >= box.xmin
                              && (x + 1) * 20 <= box.xmax;
                for (int i = 0; i < series; ++i) {
                    FCColor const& color = kSampleColors[i];
                    coloured[size_t(i)] += inside && std::abs(int(p[0]) - int(color.red)) <= 48
                                                   && std::abs(int(p[1]) - int(color.green)) <= 48
                                                   && std::abs(int(p[2]) - int(color.blue)) <= 48
                                               ? 1
                                               : 0;
                }
                // Far darker than the plot's greys and the labels' backing.
                dark += p[0] < 140 && p[1] < 140 && p[2] < 140 ? 1 : 0;
            }
        }
        for (int i = 0; i < series; ++i)
            EXPECT_EQ(coloured[size_t(i)], 0)
                << narrow(label.text.text) << " of series " << label.series << ", the colour of series " << i;
        EXPECT_GT(dark, 0) << narrow(label.text.text);
    }
}

} // namespace

class BundledValueLabels : public ProgramFontsTest {};

// The bundled styles that label values, with tables whose three series
// run close together and cross each other, both signs: another series'
// line passes by almost every label of the line chart, and the columns of
// twelve categories stand narrower than their labels, which reach over
// their neighbours. In our picture nothing of a series runs through a
// label's digits.
TEST_F(BundledValueLabels, AmongOtherSeriesStayReadable)
{
    zfInitialize();
    std::mt19937 random(110);
    struct Style {
        wchar_t const* file;
        int categories;
    } const styles[] = {{L"line-events.kcs", 4}, {L"column-labels.kcs", 12}};
    for (Style const& style : styles) {
        for (int round = 0; round < 8; ++round) {
            std::wstring table = L"Region";
            for (int j = 1; j <= style.categories; ++j)
                table += L";C" + std::to_wstring(j);
            std::vector<int> bases(size_t(style.categories));
            for (int& base : bases)
                base = int(random() % 1000) - 350;
            for (wchar_t const* name : {L"North", L"South", L"West"}) {
                table += std::wstring(L"\\n") + name;
                for (int base : bases)
                    table += L";" + std::to_wstring(base + int(random() % 121) - 60);
            }
            LineEventsCase const c = {round % 2 ? 640 : 480, round % 2 ? 480 : 360, {L"-n", table}};
            SCOPED_TRACE(narrow(style.file) + " " + lineEventsName(c));
            FCData data;
            FCChartArea* area = bundledChart(style.file, c, data);
            ASSERT_NE(area, nullptr);
            // Most labels show; where a crowd of labels finds no room
            // inside the plot beside its values, some are left out.
            std::vector<SceneLabel> labels = sceneLabels(*area->scene);
            EXPECT_GE(labels.size(), size_t(2 * style.categories));
            expectLabelsClearOfSeries(ourPicture(area->scene, c.width, c.height), labels, 3);
            delete area;
        }
    }
}

// The glyphs of no value label of the line-events chart meet the stroke of
// their own series' line in the scene, and in our picture and in
// rsvg-convert's drawing of our SVG no pixel inside a label's glyph box is
// of any series line's colour, while its text shows dark there: a label
// that another series' line crosses reads as another value.
TEST_F(BundledLineEvents, ValueLabelsStandClearOfEveryLine)
{
    zfInitialize();
    ZBTempDir work;
    // Every case's SVG document, checked in one run at the end.
    std::vector<SvgToCheck> documents;
    for (LineEventsCase const& c : lineEventsCases()) {
        SCOPED_TRACE(lineEventsName(c));
        FCData data;
        FCChartArea* area = lineEventsChart(c, data);
        ASSERT_NE(area, nullptr);
        std::map<int, SceneLine> lines;
        collectSceneLines(area->scene->root, FGMatrix(), 0, -1, lines);
        std::vector<SceneLabel> labels = sceneLabels(*area->scene);
        // Four values in each of three series.
        ASSERT_EQ(labels.size(), 12u);
        ASSERT_EQ(lines.size(), 3u);
        for (SceneLabel const& label : labels) {
            SceneLine const& line = lines[label.series];
            ASSERT_FALSE(line.segments.empty());
            for (auto const& segment : line.segments)
                EXPECT_FALSE(strokeMeets(segment.first, segment.second, line.width, label.text.box))
                    << narrow(label.text.text);
        }

        FCSVGExport* svgExport = new FCSVGExport();
        ASSERT_NE(svgExport, nullptr);
        ZBOutMemStream svgStream;
        ASSERT_TRUE(svgExport->open(&svgStream));
        ASSERT_TRUE(svgExport->exportScene(area->scene, FCSVGSceneSettings()));
        ASSERT_TRUE(svgExport->close());
        delete svgExport;
        std::string svgText(reinterpret_cast<char const*>(svgStream.data), size_t(svgStream.size));
        documents.push_back({svgText, {}, false});
        ASSERT_TRUE(work.write("c.svg", svgText));
        {
            SCOPED_TRACE("our picture");
            expectLabelsClearOfSeries(ourPicture(area->scene, c.width, c.height), labels, 3);
        }
        {
            SCOPED_TRACE("rsvg-convert's drawing of our SVG");
            expectLabelsClearOfSeries(zbRenderSvg(work.file("c.svg"), c.width, c.height), labels, 3);
        }
        delete area;
    }
    std::vector<SvgChecked> checked = svgCheckAll(documents);
    for (size_t i = 0; i < checked.size(); ++i)
        EXPECT_EQ(checked[i].problems, "ok") << lineEventsName(lineEventsCases()[i]);
}
