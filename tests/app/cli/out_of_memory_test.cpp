// The program's roads when the chart finds no memory: the command line and
// the batch protocol, every format, the normal, debug and quiet modes. The
// program runs in a forked copy of the test process under a limit of the
// allocation hooks (the bytes it holds when it starts and a margin), as
// the program itself holds a chart to the memory the process can have.
#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/api/batch_commands.h"
#include "app/api/batch_fixtures.h"
#include "app/cache/cache_index.h"
#include "app/cli/program_entry.h"
#include "base/zbx.h"
#include "io/file_streams.h"
#include "media/font_system.h"
#include "media/picture_fixtures.h"
#include "program_fixtures.h"
#include "support/budget_pass_at.h"
#include "support/child_status.h"
#include "support/peak_memory.h"
#include "support/render_compare.h"
#include "support/swf_walker.h"

namespace {

// Data that no chart can be made of within the small margin: 40 series of
// 300 values.
std::string bigData()
{
    std::string data;
    for (int row = 0; row < 300; ++row) {
        for (int column = 0; column < 40; ++column)
            data += (column ? ";" : "") + std::to_string((row * 7 + column * 13) % 97 + 1);
        data += "\n";
    }
    return data;
}

// What a run printed and how it ended.
struct ProgramOutcome {
    int status = -1;
    std::string out;
    std::string err;
};

// What a child run does as it exits, after its streams are flushed
// (null: nothing).
void (*g_beforeExit)() = nullptr;

// Runs the program (its entry after main's set-up) with args (after the
// program path) in a forked copy of this process, standard input from the
// file input, prepare run in the copy first (its limit, its hooks).
template <class Prepare>
ProgramOutcome runInChild(ZBTempDir const& work, std::vector<std::string> const& args, std::string const& input,
                          Prepare prepare)
{
    std::vector<ZBStringW> wide{ZBStringW(L"klvchart")};
    for (std::string const& arg : args)
        wide.push_back(ZBStringW(arg.c_str()));
    std::vector<wchar_t*> argv;
    for (ZBStringW& arg : wide)
        argv.push_back(const_cast<wchar_t*>(arg.getChars()));
    ProgramOutcome run;
    run.status = zbStatusInChild([&] {
        int in = open(input.c_str(), O_RDONLY);
        int out = open(work.file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(work.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            return 99;
        // The program ends with exit: its status is kept, but not the leak
        // check and the destructors of the whole test process that this
        // copy inherited, which cost far more than the run.
        on_exit([](int code, void*) {
            fflush(nullptr);
            if (g_beforeExit)
                g_beforeExit();
            _exit(code);
        }, nullptr);
        prepare();
        return fcGenMain(static_cast<int>(argv.size()), argv.data());
    });
    run.out = work.read("stdout");
    run.err = work.read("stderr");
    return run;
}

// runInChild with margin bytes of memory beyond what the process holds
// when it starts.
ProgramOutcome runUnderLimit(ZBTempDir const& work, std::vector<std::string> const& args,
                             std::string const& input, size_t margin)
{
    return runInChild(work, args, input, [margin] { zbx_set_memory_limit(zbx_memory_in_use() + margin); });
}

// Runs each batch in turn as the program's batch road runs one (standard
// input and output become the files "in<i>" and "out<i>" of work), in one
// forked copy of this process whose font system is set up as the
// program's; each batch with margin bytes of memory beyond what the
// process holds when it starts. True when the child ended well.
bool runBatchesUnderLimit(ZBTempDir const& work, std::string const& installDir,
                          std::vector<std::string> const& batches, size_t margin)
{
    for (size_t i = 0; i < batches.size(); ++i)
        if (!work.write("in" + std::to_string(i), batches[i]))
            return false;
    int status = zbStatusInChild([&] {
        if (!ZBFontSystem::init())
            return 98;
        for (size_t i = 0; i < batches.size(); ++i) {
            FILE* in = fopen(work.file("in" + std::to_string(i)).c_str(), "rb");
            FILE* out = fopen(work.file("out" + std::to_string(i)).c_str(), "wb");
            if (!in || !out)
                return 99;
            {
                ZBInFileStream input(in);
                ZBOutFileStream output(out);
                zbx_set_memory_limit(zbx_memory_in_use() + margin);
                FCGCommands commands(ZBStringW(installDir.c_str()), &input, &output);
                commands.run();
                output.flush();
            }
            zbx_set_memory_limit(0);
            fclose(in);
            fclose(out);
        }
        return 0;
    });
    return status == 0;
}

// The bytes of a text as ByteVec.
ByteVec bytesOfText(std::string const& text)
{
    return ByteVec(text.begin(), text.end());
}

// The chart picture of a file in format as RGB rows, top row first: a PNG
// read by libpng, a JPEG by libjpeg, a BMP from its rows, a PDF drawn by
// pdftoppm at width x height; with an error when it cannot be read.
RgbPicture pictureOf(std::string const& file, std::string const& format, int width, int height)
{
    RgbPicture picture;
    if (format == "png")
        return zbReadPngBytes(file);
    if (format == "pdf") {
        ZBTempDir dir;
        if (!dir.write("c.pdf", file)) {
            picture.error = "cannot write the PDF";
            return picture;
        }
        return zbRenderPdf(dir.file("c.pdf"), width, height);
    }
    if (format == "jpg") {
        JpegImage image;
        if (!libjpegRead(bytesOfText(file), &image) || image.components != 3) {
            picture.error = "libjpeg cannot read it";
            return picture;
        }
        picture.width = image.width;
        picture.height = image.height;
        picture.rgb = image.pixels;
        return picture;
    }
    // BMP: 24-bit rows, bottom row first, each padded to four bytes, blue
    // first, after a 54-byte header.
    size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
    if (file.size() != 54 + stride * size_t(height) || file.compare(0, 2, "BM") != 0) {
        picture.error = "not a 24-bit BMP of the size";
        return picture;
    }
    picture.width = width;
    picture.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            size_t at = 54 + size_t(height - 1 - y) * stride + size_t(x) * 3;
            for (int k = 2; k >= 0; --k)
                picture.rgb.push_back(static_cast<unsigned char>(file[at + size_t(k)]));
        }
    return picture;
}

// Whether the pixel (x, y) differs from red, green, blue by at most
// tolerance in each channel.
bool near(RgbPicture const& picture, int x, int y, std::vector<int> const& rgb, int tolerance)
{
    unsigned char const* pixel = picture.at(x, y);
    for (int k = 0; k < 3; ++k)
        if (std::abs(int(pixel[k]) - rgb[size_t(k)]) > tolerance)
            return false;
    return true;
}

// Checks that file is the debug mode's error chart of a 600 x 300 pixel
// chart in format: a picture (a PDF as drawn) white at its edge with the
// pale yellow box about the message, which is centred, so that the box
// shows above it; a movie the tag walker reads whole at that size.
void expectErrorChart(std::string const& file, std::string const& format)
{
    if (format == "swf") {
        SwfMovie movie = swfWalk(bytesOfText(file));
        EXPECT_TRUE(movie.ok()) << movie.report();
        EXPECT_EQ(movie.frameSize.xmax, 12000);
        EXPECT_EQ(movie.frameSize.ymax, 6000);
        return;
    }
    if (format == "svg") {
        // The still document, drawn by rsvg-convert.
        SvgChecked checked = svgCheck(file, {{300, 4}, {10, 150}, {300, 30}, {560, 270}});
        EXPECT_EQ(checked.problems, "ok");
        EXPECT_EQ(checked.smil, 0);
        EXPECT_EQ(checked.pixels, (std::vector<std::string>{"FFFFFFFF", "FFFFFFFF", "FFFFCCFF", "FFFFCCFF"}));
        return;
    }
    RgbPicture picture = pictureOf(file, format, 600, 300);
    ASSERT_TRUE(picture.ok()) << picture.error;
    ASSERT_EQ(picture.width, 600);
    ASSERT_EQ(picture.height, 300);
    int tolerance = format == "jpg" || format == "pdf" ? 8 : 0;
    EXPECT_TRUE(near(picture, 300, 4, {0xFF, 0xFF, 0xFF}, tolerance));
    EXPECT_TRUE(near(picture, 10, 150, {0xFF, 0xFF, 0xFF}, tolerance));
    EXPECT_TRUE(near(picture, 300, 30, {0xFF, 0xFF, 0xCC}, tolerance));
    EXPECT_TRUE(near(picture, 560, 270, {0xFF, 0xFF, 0xCC}, tolerance));
}

// The reply of an ExportAsBinary that delivered bytes: the bytes and what
// follows them; false when the reply is not a byte count and that many
// bytes.
bool splitBinary(std::string const& reply, std::string* bytes, std::string* rest)
{
    size_t line = reply.find('\n');
    if (line == std::string::npos || line == 0 || reply.find_first_not_of("0123456789") != line)
        return false;
    size_t size = std::stoul(reply.substr(0, line));
    if (size == 0 || reply.size() < line + 1 + size)
        return false;
    *bytes = reply.substr(line + 1, size);
    *rest = reply.substr(line + 1 + size);
    return true;
}

// Deletes the files in a directory.
void emptyDirectory(ZBTempDir const& dir, std::string const& name)
{
    for (std::string const& file : dir.names(name))
        unlink(dir.file(name + "/" + file).c_str());
}

// The margins: a little for the run's set-up and data, not nearly enough
// for their chart; and enough for a small chart's scene but not for the
// pixels of an 8000 x 8000 picture.
size_t const kSmallMargin = size_t(4) << 20;
size_t const kPictureMargin = size_t(96) << 20;

} // namespace

// The batch protocol. Whatever was being made, the export that found no
// memory answers failure 11 with a whole message that names it; no file is
// left, empty or in part, and no chart is cached. In the debug mode the
// error chart comes in the chart's place where there is memory for it, and
// the failure otherwise, the batch going on; the quiet mode answers 0 with no bytes and an empty file.
TEST(BatchOutOfMemory, EveryExportAnswersTheFailureInEveryMode)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    ASSERT_TRUE(work.write("d.txt", bigData()));
    ASSERT_TRUE(work.mkdir("www"));

    // The chart: the big data within the small margin, or an 8000 x 8000
    // chart of two values within the larger one, which only a picture
    // cannot be made of.
    struct Chart {
        char const* name;
        std::string requests; // after SetDebugMode, their replies all "0"
        int replies;
        size_t margin;
    } const charts[] = {
        {"big data", "26\n" + work.file("d.txt") + "\n1\n0\n0\n", 1, kSmallMargin},
        {"8000 x 8000", "41\n0\n1;2\n4\n8000\n6\n8000\n", 3, kPictureMargin},
    };
    enum Mode { kQuiet = 0, kNormal = 1, kDebug = 2 };
    // The exports: to a file, in the reply, and through the cache.
    enum Export { kFile, kBinary, kCache };
    Mode const modes[] = {kNormal, kDebug, kQuiet};
    Export const roads[] = {kFile, kBinary, kCache};
    for (Chart const& chart : charts) {
        for (std::string format : {"swf", "png", "jpg", "bmp", "svg", "pdf"}) {
            // Only a picture of the second chart needs more than its margin.
            bool noMemory = chart.margin == kSmallMargin || madeName(format) == "picture";
            // The debug mode's error chart, at the chart's size: no room
            // for one of 8000 x 8000 pixels.
            bool errorChart = chart.margin == kSmallMargin;
            // One batch for each mode and export, each with its own output
            // file and document root.
            std::vector<std::string> batches;
            for (Mode mode : modes) {
                for (Export road : roads) {
                    std::string const id = std::to_string(int(mode)) + "-" + std::to_string(int(road));
                    ASSERT_TRUE(work.mkdir("www" + id));
                    std::string requests = "68\n" + std::to_string(int(mode)) + "\n57\n" + work.file("www" + id) +
                                           "\n" + chart.requests + "52\n" + format + "\n";
                    requests += road == kFile ? "56\n" + work.file("c" + id + "." + format) + "\n"
                                : road == kBinary ? "55\n"
                                                  : "58\n";
                    batches.push_back(requests + "1\n0\n");
                }
            }
            ASSERT_TRUE(runBatchesUnderLimit(work, home.path(), batches, chart.margin)) << chart.name << " " << format;

            int batch = 0;
            for (Mode mode : modes) {
                for (Export road : roads) {
                    SCOPED_TRACE(testing::Message() << chart.name << " " << format << " mode " << mode << " export "
                                                    << road);
                    std::string const id = std::to_string(int(mode)) + "-" + std::to_string(int(road));
                    std::string const answer = work.read("out" + std::to_string(batch++));
                    std::string expected;
                    for (int i = 0; i < 3 + chart.replies; ++i)
                        expected += "0\n";
                    ASSERT_EQ(answer.compare(0, expected.size(), expected), 0) << answer.substr(0, 200);
                    std::string const reply = answer.substr(expected.size());
                    std::string const failure =
                        "11\nInternal Error while generating the " + madeName(format) + ": out of memory\n";
                    std::string const goesOn = "4.1.0.0\n0\n0\n";
                    // The value line of a failed export: none for a file,
                    // a byte count for the bytes, a line for the tag.
                    std::string const placeholder = road == kFile ? "" : road == kBinary ? "0\n" : "\n";
                    std::string const file = "c" + id + "." + format;
                    bool written = work.exists(file);
                    std::set<std::string> const none;
                    // What the cache holds beside its index.
                    std::set<std::string> cached = work.names("www" + id + "/charts_cache");
                    cached.erase("KelvoChartGenerator.cache");
                    std::string bytes, rest;
                    if (!noMemory) {
                        // The chart is made as without a limit.
                        if (road == kFile) {
                            EXPECT_EQ(reply, "0\n" + goesOn);
                            EXPECT_TRUE(written);
                        } else if (road == kBinary) {
                            ASSERT_TRUE(splitBinary(reply, &bytes, &rest)) << reply.substr(0, 100);
                            EXPECT_EQ(rest, "0\n" + goesOn);
                        } else {
                            EXPECT_EQ(reply.compare(0, 29, "<!-- Kelvo Chart HTML tag -->"), 0) << reply;
                            EXPECT_NE(cached, none);
                        }
                        continue;
                    }
                    if (mode == kNormal) {
                        EXPECT_EQ(reply, placeholder + failure);
                        EXPECT_FALSE(written);
                    } else if (mode == kQuiet) {
                        EXPECT_EQ(reply, placeholder + "0\n" + goesOn);
                        // The quiet mode's empty file, as for any failure.
                        EXPECT_EQ(written, road == kFile);
                        if (written) {
                            EXPECT_EQ(work.read(file), "");
                        }
                    } else if (errorChart && road == kFile) {
                        EXPECT_EQ(reply, "0\n" + goesOn);
                        expectErrorChart(work.read(file), format);
                    } else if (errorChart && road == kBinary) {
                        ASSERT_TRUE(splitBinary(reply, &bytes, &rest)) << reply.substr(0, 100);
                        expectErrorChart(bytes, format);
                        EXPECT_EQ(rest, "0\n" + goesOn);
                    } else {
                        // No error chart, or none that may be cached: the
                        // failure, and the batch goes on.
                        EXPECT_EQ(reply, placeholder + failure + goesOn);
                        EXPECT_FALSE(written);
                    }
                    EXPECT_EQ(cached, none);
                }
            }
            // Nothing else is left: no temporary file (".c…") beside an
            // output.
            for (std::string const& name : work.names()) {
                if (name.compare(0, 3, "www") == 0) {
                    emptyDirectory(work, name + "/charts_cache");
                    rmdir(work.file(name + "/charts_cache").c_str());
                    rmdir(work.file(name).c_str());
                } else if (name != "d.txt" && name[0] != '.') {
                    unlink(work.file(name).c_str());
                }
            }
            EXPECT_EQ(work.names(), std::set<std::string>{"d.txt"}) << chart.name << " " << format;
        }
    }
}

// The command line: the run ends with the error of what it was making, its
// message ending in ": out of memory", and leaves no file, written in part
// or empty, at the output or in the cache.
TEST(CommandLineOutOfMemory, EndsWithTheErrorOfWhatItMade)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    ASSERT_TRUE(work.write("d.txt", bigData()));
    ASSERT_TRUE(work.write("in", ""));
    ASSERT_TRUE(work.mkdir("www"));
    struct Chart {
        char const* name;
        std::vector<std::string> args;
        size_t margin;
        std::vector<bool> roads; // straight to the output, through the cache
    } const charts[] = {
        {"big data", {"-sc", work.file("d.txt")}, kSmallMargin, {false, true}},
        {"8000 x 8000", {"--width", "8000", "--height", "8000", "-n", "1;2"}, kPictureMargin, {false}},
    };
    for (Chart const& chart : charts) {
        for (std::string format : {"swf", "png", "jpg", "bmp", "svg", "pdf"}) {
            bool noMemory = chart.margin == kSmallMargin || madeName(format) == "picture";
            for (bool cached : chart.roads) {
                SCOPED_TRACE(testing::Message() << chart.name << " " << format << (cached ? " cached" : ""));
                std::string const output = work.file("c." + format);
                std::vector<std::string> args = {"--install-dir", home.path(), "-f", format, "-o", output};
                if (cached)
                    args.insert(args.end(), {"--doc-root", work.file("www"), "--use-cache"});
                args.insert(args.end(), chart.args.begin(), chart.args.end());
                ProgramOutcome run = runUnderLimit(work, args, work.file("in"), chart.margin);
                std::set<std::string> files = work.names();
                for (char const* known : {"in", "stdout", "stderr", "d.txt", "www"})
                    files.erase(known);
                std::set<std::string> inCache = work.names("www/charts_cache");
                inCache.erase("KelvoChartGenerator.cache");
                if (!noMemory) {
                    EXPECT_EQ(run.status, 0) << run.err;
                    EXPECT_EQ(files, std::set<std::string>{"c." + format});
                } else {
                    // The whole message: a document's names the file it
                    // was made for (the cache's new file on the cache
                    // road).
                    std::string expected, file;
                    int status = 122;
                    if (format == "swf") {
                        status = 116;
                        expected = "ERR116: An error occurred while generating SWF file";
                    } else if (madeName(format) == "picture") {
                        status = 139;
                        expected = "ERR139: Error: Cannot generate picture from chart";
                    } else {
                        expected = "ERR122: An error occurred while writting to file ";
                        file = cached ? work.file("www/charts_cache/") : output;
                    }
                    EXPECT_EQ(run.status, status);
                    std::string const cause = ": out of memory\n";
                    EXPECT_EQ(run.err.compare(0, expected.size() + file.size(), expected + file), 0) << run.err;
                    EXPECT_EQ(run.err.size() >= cause.size() ? run.err.substr(run.err.size() - cause.size()) : "",
                              cause)
                        << run.err;
                    if (file.empty()) {
                        EXPECT_EQ(run.err, expected + cause);
                    }
                    EXPECT_EQ(files, std::set<std::string>{});
                    EXPECT_EQ(inCache, std::set<std::string>{});
                }
                unlink(output.c_str());
                emptyDirectory(work, "www/charts_cache");
            }
        }
    }
}


namespace {

// What a command-line run whose budget passed at a chosen request did:
// how it ended and what it printed, the requests its budget counted, and
// whether the budget passed.
struct PassedRun {
    ProgramOutcome outcome;
    long calls = 0;
    bool passed = false;
};

// Runs the program with args in a forked copy of this process, its budget
// passed at request number at of those it counts (0: never).
PassedRun runPassingBudgetAt(ZBTempDir const& work, std::vector<std::string> const& args, long at)
{
    static std::string counted;
    counted = work.file("counted");
    g_beforeExit = [] {
        FILE* file = fopen(counted.c_str(), "w");
        if (file) {
            fprintf(file, "%ld %d", ZBBudgetPassAt::calls(), ZBBudgetPassAt::passed() ? 1 : 0);
            fclose(file);
        }
    };
    PassedRun run;
    run.outcome = runInChild(work, args, "/dev/null", [at] {
        // Alive until the child exits.
        ZBBudgetPassAt* passAt = new ZBBudgetPassAt();
        (void)passAt;
        ZBBudgetPassAt::arm(-1, at);
    });
    g_beforeExit = nullptr;
    int passed = 0;
    if (sscanf(work.read("counted").c_str(), "%ld %d", &run.calls, &passed) == 2)
        run.passed = passed != 0;
    return run;
}

} // namespace

// The command line's budget passed at any request of the run, from the
// configuration file read to the chart written into its file or into the
// cache (its parameter file and index entry): the run ends with the error
// of what it made and the budget's words (ERR122 for a document, ERR139
// for a picture), whatever fails after the budget passed, and leaves no
// file, temporary or in the cache; or, where nothing failed for it, the
// chart is whole.
TEST(CommandLineOutOfMemory, APassedBudgetEndsTheRunAsTheBudgetAndLeavesNothing)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    ASSERT_TRUE(work.mkdir("www"));
    for (std::string format : {"svg", "png"}) {
        for (bool cached : {false, true}) {
            SCOPED_TRACE(testing::Message() << format << (cached ? " through the cache" : " to a file"));
            std::string const output = work.file("c." + format);
            std::vector<std::string> args = {"--install-dir", home.path(), "-f", format, "-n", "1;2;3"};
            if (cached)
                args.insert(args.end(), {"--doc-root", work.file("www"), "--output-loc"});
            else
                args.insert(args.end(), {"-o", output});
            // Counted the second time: the first makes the cache's
            // directory too.
            runPassingBudgetAt(work, args, 0);
            PassedRun whole = runPassingBudgetAt(work, args, 0);
            ASSERT_EQ(whole.outcome.status, 0) << whole.outcome.err;
            std::string chart;
            if (cached) {
                std::string const name = whole.outcome.out.substr(0, whole.outcome.out.find('\n'));
                ASSERT_EQ(name.compare(0, 14, "/charts_cache/"), 0) << whole.outcome.out;
                chart = work.read("www" + name);
            } else {
                chart = work.read("c." + format);
            }
            ASSERT_TRUE(zbReadsAs(chart, format));
            ASSERT_GT(whole.calls, 100);
            std::vector<long> rounds;
            for (long at = 1; at < whole.calls - 50; at += (whole.calls - 50) / 15 + 1)
                rounds.push_back(at);
            for (long at = whole.calls - 50; at <= whole.calls; ++at)
                rounds.push_back(at);
            int failed = 0;
            for (long at : rounds) {
                SCOPED_TRACE(testing::Message() << "passed at request " << at << " of " << whole.calls);
                unlink(output.c_str());
                emptyDirectory(work, "www/charts_cache");
                PassedRun run = runPassingBudgetAt(work, args, at);
                ASSERT_TRUE(run.passed);
                std::set<std::string> files = work.names();
                for (char const* known : {"stdout", "stderr", "counted", "www"})
                    files.erase(known);
                std::set<std::string> inCache = work.names("www/charts_cache");
                inCache.erase("KelvoChartGenerator.cache");
                if (run.outcome.status == 0) {
                    if (cached) {
                        std::string const name = run.outcome.out.substr(0, run.outcome.out.find('\n'));
                        EXPECT_TRUE(work.read("www" + name) == chart) << "the chart named, whole: " << name;
                        EXPECT_EQ(inCache.size(), 2u);
                    } else {
                        EXPECT_TRUE(work.read("c." + format) == chart) << "the chart, whole";
                    }
                    continue;
                }
                ++failed;
                // Passed as the run reads its fonts, its style or its data,
                // it ends with their errors (115, 119, 110) and the
                // budget's words; from the chart on, with the output's.
                int const made = format == "png" ? 139 : 122;
                std::string const words = "the chart passed its budget of ";
                EXPECT_NE(run.outcome.err.find(words), std::string::npos) << run.outcome.err;
                EXPECT_EQ(run.outcome.err.compare(0, 3, "ERR"), 0) << run.outcome.err;
                if (at > whole.calls - 50) {
                    EXPECT_EQ(run.outcome.status, made) << run.outcome.err;
                } else {
                    EXPECT_TRUE(run.outcome.status == made || run.outcome.status == 115 ||
                                run.outcome.status == 119 || run.outcome.status == 110)
                        << run.outcome.err;
                }
                EXPECT_EQ(files, std::set<std::string>{});
                EXPECT_EQ(inCache, std::set<std::string>{});
                std::string const index = work.exists("www/charts_cache/KelvoChartGenerator.cache")
                                              ? work.read("www/charts_cache/KelvoChartGenerator.cache")
                                              : std::string();
                EXPECT_LE(index.size(), size_t(kZBCacheHeaderBytes)) << "no entry";
            }
            EXPECT_GT(failed, int(rounds.size()) / 2);
            unlink(output.c_str());
            emptyDirectory(work, "www/charts_cache");
        }
    }
}

namespace {

// The texts of count values 0 to 99 over and over: joined with ";" for a
// list text, or one per line after their count for a text array.
std::string valueList(int count)
{
    std::string list;
    for (int i = 0; i < count; ++i)
        list += (i ? ";" : "") + std::to_string(i % 100);
    return list;
}

std::string valueLines(int count)
{
    std::string lines = std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i)
        lines += std::to_string(i % 100) + "\n";
    return lines;
}

// What a batch over the bytes answers, run in this process; with a memory
// limit of margin bytes beyond what the process holds when it starts
// (none for 0).
std::string answerUnder(std::string const& bytes, uint64_t margin)
{
    MemoryBatch batch(bytes);
    uint64_t limit = zbx_memory_limit();
    if (margin > 0)
        zbx_set_memory_limit(zbx_memory_in_use() + margin);
    batch.run();
    zbx_set_memory_limit(limit);
    return batch.out();
}

// The bytes a batch over the bytes takes at most beyond what the process
// holds when it starts.
uint64_t bytesTaken(std::string const& bytes)
{
    MemoryBatch batch(bytes);
    uint64_t before = zbx_memory_in_use();
    ZBPeakMemory measuring;
    batch.run();
    return ZBPeakMemory::peak() - before;
}

// text without its last count lines.
std::string withoutLastLines(std::string const& text, int count)
{
    size_t end = text.size();
    for (int i = 0; i < count && end > 0; ++i) {
        size_t feed = end >= 2 ? text.rfind('\n', end - 2) : std::string::npos;
        end = feed == std::string::npos ? 0 : feed + 1;
    }
    return text.substr(0, end);
}

} // namespace

// The batch protocol's setters with large arguments. Each setter is sent
// after small old values, in each mode, under memory limits from a third of
// what the batch takes to all of it. Every answer is the whole new value
// (which the getters after it read back) or failure 11, its message naming
// the request's lines or what was being set. In the normal mode the failure
// ends the batch; in the quiet and debug modes the batch goes on as after
// any failure: the settings getters answer the old value, the data getters
// wait for ClearAll, and the failure stays recorded (a gated request in the
// normal mode answers it).
TEST(BatchOutOfMemory, EverySetterKeepsItsWholeValueOrTheOldInEveryMode)
{
    int const count = 20000;
    std::string text;
    for (int i = 0; i < 120000; ++i)
        text += char('a' + i % 26);
    std::string const list = valueList(count);
    std::string const lines = valueLines(count);
    std::string const last = std::to_string(count - 1) + "\n";
    std::string const lastPair = std::to_string(count / 2 - 1) + "\n";
    // The old values: eight requests, each answered "0".
    std::string const setUp = "18\nold title\n20\nold subtitle\n50\n1\nold axis\n27\np;q\n33\nS0;S1\n"
                              "39\n0\n3;4\n41\n0\n1;2\n69\n0\n5;6\n";
    int const setUpReplies = 8;
    struct Case {
        char const* set;     // what the setter's failure names
        std::string request; // the setter with its large argument
        std::string getters; // requests that read the value back
    } const cases[] = {
        {"title", "18\n" + text + "\n", "19\n"},
        {"subtitle", "20\n" + text + "\n", "21\n"},
        {"axis title", "50\n1\n" + text + "\n", "51\n1\n51\n0\n"},
        {"separators", "22\n" + text + "\n1\n", "23\n"},
        {"categories", "27\n" + list + "\n", "38\n30\n0\n30\n" + last},
        {"categories", "28\n" + lines, "38\n30\n0\n30\n" + last},
        {"category", "29\n1\n" + text + "\n", "30\n1\n30\n0\n"},
        {"series captions", "33\n" + text + ";" + text + "\n", "37\n36\n0\n36\n1\n"},
        {"series captions", "34\n2\n" + text + "\n" + text + "\n", "37\n36\n0\n36\n1\n"},
        {"series caption", "35\n1\n" + text + "\n", "36\n1\n36\n0\n"},
        {"X values", "39\n0\n" + list + "\n", "38\n44\n0\n" + last},
        {"Y values", "41\n0\n" + list + "\n", "38\n45\n0\n" + last},
        {"Z values", "69\n0\n" + list + "\n", "38\n71\n0\n" + last},
        {"X and Y values", "43\n0\n" + list + "\n", "38\n44\n0\n" + lastPair + "45\n0\n" + lastPair},
        {"X values", "40\n0\n" + lines, "38\n44\n0\n" + last},
        {"Y values", "42\n0\n" + lines, "38\n45\n0\n" + last},
        {"Z values", "70\n0\n" + lines, "38\n71\n0\n" + last},
    };
    // The limits, in parts of what the batch takes without one.
    double const parts[] = {0.3, 0.5, 0.65, 0.8, 0.95, 1.0};
    std::string const readFailure = "11\nInternal Error while reading the request: out of memory\n";
    std::string answered;
    for (int i = 0; i <= setUpReplies; ++i)
        answered += "0\n";
    for (Case const& c : cases) {
        SCOPED_TRACE(c.request.substr(0, 3) + c.set);
        std::string const setFailure = std::string("11\nInternal Error while setting the ") + c.set + ": out of memory\n";
        auto batchOf = [&](char const* mode, std::string const& request) {
            return std::string("68\n") + mode + "\n" + setUp + request + c.getters + "68\n1\n38\n";
        };
        // The whole new value; the getters while a failure is recorded
        // (LoadStyle's in the quiet mode, its status 0, then theirs).
        std::string const whole = answerUnder(batchOf("1", c.request), 0);
        ASSERT_EQ(whole.compare(0, answered.size() + 2, answered + "0\n"), 0) << whole.substr(0, 200);
        std::string const closed = answerUnder(batchOf("0", "2\n/no/such/style\n"), 0);
        ASSERT_EQ(closed.compare(0, answered.size() + 2, answered + "0\n"), 0) << closed.substr(0, 200);
        std::string const closedGetters = withoutLastLines(closed, 4).substr(answered.size() + 2);
        uint64_t const taken = bytesTaken(batchOf("1", c.request));
        int setterFailures = 0;
        for (char const* mode : {"1", "0", "2"}) {
            std::string const batch = batchOf(mode, c.request);
            for (double part : parts) {
                std::string const answer = answerUnder(batch, uint64_t(double(taken) * part));
                SCOPED_TRACE(testing::Message() << "mode " << mode << ", limit " << part);
                if (answer == whole)
                    continue;
                ASSERT_LT(part, 1.0) << "the whole batch did not run within what it takes";
                std::string failure = answer.substr(answered.size());
                if (mode[0] != '1') {
                    // The batch went on with the old value and ended at the
                    // gated request of the normal mode.
                    std::string const goesOn = "0\n" + closedGetters + "0\n0\n";
                    ASSERT_EQ(failure.compare(0, goesOn.size(), goesOn), 0) << answer.substr(0, 300);
                    failure = failure.substr(goesOn.size());
                }
                EXPECT_TRUE(answer.compare(0, answered.size(), answered) == 0
                            && (failure == readFailure || failure == setFailure))
                    << answer.substr(0, 300);
                setterFailures += failure == setFailure;
            }
        }
        // The limits reach the setter itself, past the reading of its lines.
        EXPECT_GT(setterFailures, 0);
    }
}
