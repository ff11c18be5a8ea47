// Every failure road of the batch protocol in each of its three modes, as
// the program runs them: a failure recorded before an export, a chart that
// the disk has no room for (written directly, through the cache, or whose
// entry does not fit the cache's index), and a cache directory that cannot
// be made. Each answers what the README says its mode answers, and leaves
// the files it says: the normal mode the failure and the batch's end, the
// quiet mode 0 with no bytes, an empty file or an empty line, the debug
// mode the error chart where it can deliver one and the failure where it
// cannot, the batch going on. Then the error chart itself: in every format
// the message in its yellow box, an outside text it quotes bounded.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/cli/program_fixtures.h"
#include "batch_fixtures.h"
#include "support/as_other_user.h"
#include "support/render_compare.h"

namespace {

char const kIndexName[] = "KelvoChartGenerator.cache";

// Writes and reads back no file beyond 1024 bytes: a disk that has no room
// for a chart of 600 x 300 pixels, nor for its error chart.
char const kFullDisk[] = "trap '' XFSZ; ulimit -f 1";

// The batch's modes by their SetDebugMode numbers.
char const* const kModes[] = {"1", "0", "2"};

class FailureRoads : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.ok());
        ASSERT_TRUE(dir_.mkdir("www"));
    }

    // Runs a batch of lines, each followed by a line feed, under the shell
    // commands limits.
    ZBCommandResult batch(std::vector<std::string> const& lines, std::string const& limits = "")
    {
        return zbRunBatch(home_.path(), lines, limits);
    }

    // The lines that set the mode, the document root, a chart of
    // width x height pixels of three values and its format.
    std::vector<std::string> setUp(std::string const& mode, std::string const& format, int width = 600,
                                   int height = 300) const
    {
        return {"68", mode, "57", dir_.file("www"), "4", std::to_string(width), "6", std::to_string(height),
                "27", "A;B;C", "41", "0", "1;2;3", "52", format};
    }

    TestInstall home_;
    ZBTempDir dir_;
};

// Whether answer is what pattern says: its text as it stands, but for "*",
// which stands for any text up to the end of its line, and "#", which
// stands for an ExportAsBinary's count line and that many bytes (given to
// bytes, when not null, in order).
bool answers(std::string const& answer, std::string const& pattern, std::vector<std::string>* bytes = nullptr)
{
    size_t a = 0;
    for (size_t p = 0; p < pattern.size(); ++p) {
        char c = pattern[p];
        if (c == '*') {
            while (a < answer.size() && answer[a] != '\n')
                ++a;
        } else if (c == '#') {
            size_t end = answer.find('\n', a);
            if (end == std::string::npos || end == a || answer.find_first_not_of("0123456789", a) != end)
                return false;
            size_t count = std::stoul(answer.substr(a, end - a));
            if (count == 0 || answer.size() - (end + 1) < count)
                return false;
            if (bytes)
                bytes->push_back(answer.substr(end + 1, count));
            a = end + 1 + count;
        } else if (a < answer.size() && answer[a] == c) {
            ++a;
        } else {
            return false;
        }
    }
    return a == answer.size();
}


} // namespace

// The roads without the cache's index: a failure recorded before the
// exports (a style not found), and a chart the disk has no room for,
// written directly or through the cache. An older file at the export's
// name stays only where the answer is a failure.
TEST_F(FailureRoads, ExportsAnswerAsTheirModeSays)
{
    std::string const disk = "23\nThe Disk is Full\n";
    struct Road {
        char const* what;
        std::string format;
        std::vector<std::string> requests; // after the set-up; "OUT" is the export's file
        std::string limits;
        // By mode (normal, quiet, debug): the answers after the set-up's,
        // and what the file at OUT holds afterwards ("older" where it
        // stays, "" for an empty file, "error chart" for the debug mode's).
        std::string answer[3];
        std::string file[3];
    } const roads[] = {
        {"a failure recorded before",
         "svg",
         {"2", "nosuch", "56", "OUT", "55", "58", "0"},
         "",
         {"6\nFile not found: nosuch.kcs\n", "0\n0\n0\n0\n\n0\n0\n", "0\n0\n#0\n<!-- Kelvo Chart HTML tag -->*\n0\n0\n"},
         {"older", "", "error chart"}},
        {"a full disk, direct",
         "png",
         {"56", "OUT", "0"},
         kFullDisk,
         {disk, "0\n0\n", disk + "0\n"},
         {"older", "", "older"}},
        {"a full disk, through the cache",
         "png",
         {"65", "1", "56", "OUT", "0"},
         kFullDisk,
         {"0\n" + disk, "0\n0\n0\n", "0\n" + disk + "0\n"},
         {"older", "", "older"}},
    };
    for (Road const& road : roads) {
        for (int m = 0; m < 3; ++m) {
            SCOPED_TRACE(testing::Message() << road.what << ", mode " << kModes[m]);
            std::string const out = "out" + std::to_string(m) + "." + road.format;
            ASSERT_TRUE(dir_.write(out, "older"));
            std::vector<std::string> lines = setUp(kModes[m], road.format);
            for (std::string const& request : road.requests)
                lines.push_back(request == "OUT" ? dir_.file(out) : request);
            ZBCommandResult result = batch(lines, road.limits);
            ASSERT_TRUE(result.ran);
            EXPECT_EQ(result.status, 0);
            std::vector<std::string> bytes;
            EXPECT_TRUE(answers(result.out, zbZeroLines(7) + road.answer[m], &bytes)) << result.out.substr(0, 400);
            std::string const file = dir_.read(out);
            if (road.file[m] == "error chart") {
                // The bytes of ExportAsBinary, and those of the chart the
                // tag names in the cache, are the file's.
                EXPECT_TRUE(zbReadsAs(file, road.format));
                ASSERT_EQ(bytes.size(), 1u);
                EXPECT_EQ(bytes[0], file);
                size_t name = result.out.find("/charts_cache/");
                ASSERT_NE(name, std::string::npos);
                size_t end = result.out.find('"', name);
                EXPECT_EQ(dir_.read("www" + result.out.substr(name, end - name)), file);
            } else {
                EXPECT_EQ(file, road.file[m]);
            }
            // No temporary file is left beside it.
            for (std::string const& name : dir_.names())
                EXPECT_NE(name[0], '.') << name;
        }
    }
}

// A cache directory that cannot be made (a file stands where a directory
// of its name is needed): the normal mode answers 28, the quiet mode empty
// lines and an empty file, the debug mode the failure where nothing can
// be named (the location and the tag) and the error chart where it is
// delivered by itself (ExportAsFile and ExportAsBinary through the cache).
TEST_F(FailureRoads, ACacheDirectoryThatCannotBeMade)
{
    ASSERT_TRUE(dir_.write("www/blocked", "a file"));
    std::string const failure = "28\nCannot create directory: *\n";
    std::string const answer[3] = {
        "0\n\n" + failure,
        "0\n\n0\n\n0\n0\n0\n0\n0\n0\n",
        "0\n\n" + failure + "\n" + failure + "0\n0\n#0\n0\n",
    };
    for (int m = 0; m < 3; ++m) {
        SCOPED_TRACE(testing::Message() << "mode " << kModes[m]);
        std::string const out = "c" + std::to_string(m) + ".png";
        std::vector<std::string> lines = setUp(kModes[m], "png");
        std::vector<std::string> const requests = {"62", "/blocked/charts", "59", "58", "65", "1", "56",
                                                   dir_.file(out), "55", "0"};
        lines.insert(lines.end(), requests.begin(), requests.end());
        ZBCommandResult result = batch(lines);
        ASSERT_TRUE(result.ran);
        std::vector<std::string> bytes;
        EXPECT_TRUE(answers(result.out, zbZeroLines(7) + answer[m], &bytes)) << result.out.substr(0, 400);
        if (m == 0) {
            EXPECT_FALSE(dir_.exists(out));
        } else if (m == 1) {
            EXPECT_EQ(dir_.read(out), "");
        } else {
            EXPECT_TRUE(zbReadsAs(dir_.read(out), "png"));
            ASSERT_EQ(bytes.size(), 1u);
            EXPECT_EQ(bytes[0], dir_.read(out));
        }
        EXPECT_EQ(dir_.read("www/blocked"), "a file");
    }
}

// A chart that passes its budget, its error chart within it, answers alike
// with and without the cache in each mode: the normal mode the failure and
// the batch's end, the quiet mode an empty file and no bytes, the debug
// mode the error chart in the file and in the bytes (which the cache does
// not keep), the older file gone in both.
TEST_F(FailureRoads, AChartPastItsBudgetAnswersAlikeThroughTheCache)
{
    ASSERT_TRUE(home_.writeConfig("MemoryBudget=48\n"));
    std::string table;
    for (int i = 0; i < 20000; ++i)
        table += std::to_string(i % 7 + 1) + ";" + std::to_string(i % 97) + ";" + std::to_string(i % 5) + "\n";
    ASSERT_TRUE(dir_.write("d.txt", table));
    std::string const failure = "11\nInternal Error while generating the picture: the chart passed its budget of 48 MB "
                                "of memory*\n";
    std::string const answer[3] = {failure, "0\n0\n0\n0\n", "0\n#0\n0\n"};
    for (int m = 0; m < 3; ++m) {
        std::string bytesSeen[2];
        std::string filesSeen[2];
        for (int cached = 0; cached < 2; ++cached) {
            SCOPED_TRACE(testing::Message() << "mode " << kModes[m] << (cached ? ", through the cache" : ""));
            std::string const out = "c" + std::to_string(m) + std::to_string(cached) + ".png";
            ASSERT_TRUE(dir_.write(out, "older"));
            std::vector<std::string> lines = {"68", kModes[m], "57", dir_.file("www"), "26", dir_.file("d.txt"), "0",
                                              "0", "0", "52", "png"};
            if (cached)
                lines.insert(lines.end(), {"65", "1"});
            lines.insert(lines.end(), {"56", dir_.file(out), "55", "0"});
            ZBCommandResult result = batch(lines);
            ASSERT_TRUE(result.ran);
            std::vector<std::string> bytes;
            EXPECT_TRUE(answers(result.out, zbZeroLines(cached ? 5 : 4) + answer[m], &bytes))
                << result.out.substr(0, 400);
            filesSeen[cached] = dir_.read(out);
            if (m == 0) {
                EXPECT_EQ(filesSeen[cached], "older");
            } else if (m == 1) {
                EXPECT_EQ(filesSeen[cached], "");
            } else {
                EXPECT_TRUE(zbReadsAs(filesSeen[cached], "png"));
                ASSERT_EQ(bytes.size(), 1u);
                EXPECT_EQ(bytes[0], filesSeen[cached]);
                bytesSeen[cached] = bytes[0];
            }
        }
        EXPECT_EQ(filesSeen[0], filesSeen[1]);
        EXPECT_EQ(bytesSeen[0], bytesSeen[1]);
    }
    // Nothing of the failed chart, nor its error chart, was cached.
    for (std::string const& name : dir_.names("www/charts_cache"))
        EXPECT_EQ(name.find(".png"), std::string::npos) << name;
}

// The quiet mode's export to a name in a directory this process may not
// write: a file it may write takes the chart where it stands, answered 0;
// one it may not write can be neither emptied nor removed, and a 0 would
// pass the older file off as this request's chart: that export is answered
// with the failure as in the normal mode, the file left as it was, and the
// batch goes on; the next export to the first name empties it in place.
TEST_F(FailureRoads, TheQuietModeAnswersAFileItCanNeitherEmptyNorRemove)
{
    ASSERT_TRUE(dir_.mkdir("shut"));
    ASSERT_TRUE(dir_.write("shut/open.png", "older"));
    ASSERT_TRUE(dir_.write("shut/kept.png", "older"));
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir_.file("shut").c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir_.file("shut/open.png").c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir_.file("shut/kept.png").c_str(), 0644), 0);
    std::string const requests = "68\n0\n41\n0\n1;2;3\n52\npng\n56\n" + dir_.file("shut/open.png") + "\n56\n"
                                 + dir_.file("shut/kept.png") + "\n56\n" + dir_.file("shut/open.png") + "\n1\n0\n";
    // Where the child hands its answer to the parent.
    ZBTempDir drop;
    ASSERT_EQ(chmod(drop.path().c_str(), 0777), 0);
    ZB_SKIP_WHERE_NOBODY_CANNOT_REACH(dir_.path());
    int ran = zbRunAsNobody([&] {
        std::pair<int, std::string> run = runOverPipes(requests);
        // Handed to the parent for its checks.
        FILE* file = fopen(drop.file("answer").c_str(), "wb");
        return run.first == 0 && file && fwrite(run.second.data(), 1, run.second.size(), file) == run.second.size()
               && fclose(file) == 0;
    });
    if (ran < 0)
        GTEST_SKIP() << "cannot run as another user here";
    chmod(dir_.path().c_str(), 0700);
    EXPECT_EQ(ran, 1);
    std::string const answer = drop.read("answer");
    EXPECT_TRUE(answers(answer, zbZeroLines(4) + "10\nInvalid Filename: *\n0\n4.1.0.0\n0\n0\n")) << answer;
    // After the failure the quiet mode's empty file stands where the chart
    // stood.
    EXPECT_EQ(dir_.read("shut/open.png"), "");
    EXPECT_EQ(dir_.read("shut/kept.png"), "older");
}

// A full disk while a new chart's entry is appended to the cache's index
// (an index past the file-size limit, the chart and its parameter file
// within it): every mode and the command line answer the full disk as the
// README says, and the cache stays as it was, its index byte for byte and
// every chart in it, nothing of the new chart left.
TEST_F(FailureRoads, AnIndexEntryThatDoesNotFitCostsOnlyItsChart)
{
    // 45 charts of 16 x 16 pixels: an index of 1088 bytes, each chart and
    // parameter file far below 1024.
    std::vector<std::string> fill = setUp("1", "png", 16, 16);
    for (int i = 0; i < 45; ++i) {
        fill.push_back("18");
        fill.push_back("chart " + std::to_string(i));
        fill.push_back("59");
    }
    ZBCommandResult filled = batch(fill);
    ASSERT_TRUE(filled.ran);
    std::string located = zbZeroLines(7);
    for (int i = 0; i < 45; ++i)
        located += "0\n/charts_cache/*\n0\n";
    ASSERT_TRUE(answers(filled.out, located)) << filled.out.substr(0, 400);
    std::string const cache = "www/charts_cache";
    std::set<std::string> const names = dir_.names(cache);
    std::string const index = dir_.read(cache + "/" + kIndexName);
    ASSERT_EQ(index.size(), 8u + 45 * 24);
    for (std::string const& name : names) {
        struct stat status;
        ASSERT_EQ(stat(dir_.file(cache + "/" + name).c_str(), &status), 0);
        if (name != kIndexName) {
            ASSERT_LT(status.st_size, 1024) << name;
        }
    }

    std::string const disk = "\n23\nThe Disk is Full\n";
    std::string const answer[3] = {disk, "\n0\n\n0\n0\n", disk + disk + "0\n"};
    for (int m = 0; m < 3; ++m) {
        SCOPED_TRACE(testing::Message() << "mode " << kModes[m]);
        std::vector<std::string> lines = setUp(kModes[m], "png", 16, 16);
        std::vector<std::string> const requests = {"18", "new", "59", "58", "0"};
        lines.insert(lines.end(), requests.begin(), requests.end());
        ZBCommandResult result = batch(lines, kFullDisk);
        ASSERT_TRUE(result.ran);
        EXPECT_EQ(result.out, zbZeroLines(8) + answer[m]);
        EXPECT_EQ(dir_.names(cache), names);
        EXPECT_EQ(dir_.read(cache + "/" + kIndexName), index);
    }

    ProgramRun run;
    run.home = home_.path();
    run.args = {"--doc-root", dir_.file("www"), "--output-loc", "-f", "png", "--width", "16", "--height", "16",
                "-n", "A;1;2"};
    run.limits = kFullDisk;
    ZBCommandResult commandLine = zbRunProgram(run);
    ASSERT_TRUE(commandLine.ran);
    EXPECT_EQ(commandLine.status, 146);
    EXPECT_NE(commandLine.err.find("ERR146: The Disk is Full"), std::string::npos) << commandLine.err;
    EXPECT_EQ(dir_.names(cache), names);
    EXPECT_EQ(dir_.read(cache + "/" + kIndexName), index);

    // Every chart cached before still hits: the same locations, no new file.
    ZBCommandResult again = batch(fill);
    ASSERT_TRUE(again.ran);
    EXPECT_EQ(again.out, filled.out);
    EXPECT_EQ(dir_.names(cache), names);
}

// The debug mode's error chart of one failure in every format: the yellow
// box with the message, the SVG document drawn by rsvg-convert and the PDF
// by pdftoppm as our own picture of it is (never the chart made before
// it), the SVG compressed exactly as SetCompressed asks.
TEST_F(FailureRoads, TheErrorChartShowsTheMessageInEveryFormat)
{
    std::vector<std::string> lines = setUp("2", "svg");
    std::vector<std::string> const requests = {
        "56", dir_.file("chart.svg"), "2", "nosuch", "56", dir_.file("e.svg"), "8", "1", "56",
        dir_.file("ez.svg"), "52", "png", "56", dir_.file("e.png"), "52", "pdf", "56", dir_.file("e.pdf"), "0"};
    lines.insert(lines.end(), requests.begin(), requests.end());
    ZBCommandResult result = batch(lines);
    ASSERT_TRUE(result.ran);
    ASSERT_EQ(result.out, zbZeroLines(7 + 10));

    std::string const svg = dir_.read("e.svg");
    EXPECT_NE(svg, dir_.read("chart.svg"));
    EXPECT_EQ(svg.compare(0, 5, "<?xml"), 0);
    SvgChecked checked = svgCheck(svg);
    EXPECT_EQ(checked.problems, "ok");
    EXPECT_EQ(checked.smil, 0);
    // The compressed one is the same document in a zlib stream.
    std::string const compressed = dir_.read("ez.svg");
    ASSERT_FALSE(compressed.empty());
    EXPECT_EQ(uint8_t(compressed[0]), 0x78);
    EXPECT_EQ(svgCheck(compressed).problems, "ok");

    RgbPicture ours = zbReadPngFile(dir_.file("e.png"));
    ASSERT_TRUE(ours.ok()) << ours.error;
    ASSERT_EQ(ours.width, 600);
    ASSERT_EQ(ours.height, 300);
    // The message: dark glyph pixels inside the box, none outside it.
    int inside = 0, outside = 0;
    for (int y = 0; y < ours.height; ++y) {
        for (int x = 0; x < ours.width; ++x) {
            unsigned char const* p = ours.at(x, y);
            bool dark = p[0] < 128 && p[1] < 128 && p[2] < 128;
            bool inBox = x > 30 && x < 570 && y > 15 && y < 285;
            (inBox ? inside : outside) += dark ? 1 : 0;
        }
    }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
    for (char const* other : {"e.svg", "e.pdf"}) {
        SCOPED_TRACE(other);
        bool isSvg = std::string(other) == "e.svg";
        RgbPicture drawn = isSvg ? zbRenderSvg(dir_.file(other), 600, 300) : zbRenderPdf(dir_.file(other), 600, 300);
        PixelDifference d = zbComparePictures(ours, drawn, 64);
        EXPECT_LE(d.share(), 0.01) << d.report();
    }
}

// A failure whose message quotes an outside text of any length (here a
// style name of 200000 characters) gets the error chart of a name of 41
// characters with the same beginning, byte for byte, in every format: the
// chart shows 40 characters and "…", and costs what that costs.
TEST_F(FailureRoads, AnErrorChartQuotesABoundedText)
{
    std::string const formats[] = {"swf", "png", "jpg", "bmp", "svg", "pdf"};
    auto errorCharts = [&](std::string const& name) {
        std::vector<std::string> lines = setUp("2", "png", 300, 200);
        lines.push_back("2");
        lines.push_back(name);
        for (std::string const& format : formats) {
            lines.push_back("52");
            lines.push_back(format);
            lines.push_back("55");
        }
        lines.push_back("0");
        ZBCommandResult result = batch(lines);
        std::vector<std::string> bytes;
        std::string pattern = zbZeroLines(8);
        for (size_t i = 0; i < sizeof formats / sizeof formats[0]; ++i)
            pattern += "0\n#0\n";
        EXPECT_TRUE(result.ran && answers(result.out, pattern + "0\n", &bytes)) << result.out.substr(0, 300);
        return bytes;
    };
    std::vector<std::string> const shortName = errorCharts(std::string(41, 's'));
    std::vector<std::string> const longName = errorCharts(std::string(200000, 's'));
    ASSERT_EQ(shortName.size(), 6u);
    ASSERT_EQ(longName.size(), 6u);
    // A PDF document names the second it was made in, and an identifier
    // made from it: those two lines aside.
    auto timeless = [](std::string bytes) {
        for (char const* line : {"<</CreationDate (", "/ID ["}) {
            size_t at = bytes.find(line);
            if (at != std::string::npos)
                bytes.erase(at, bytes.find('\n', at) - at);
        }
        return bytes;
    };
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(formats[i]);
        EXPECT_TRUE(zbReadsAs(shortName[i], formats[i]));
        EXPECT_TRUE(timeless(shortName[i]) == timeless(longName[i]))
            << shortName[i].size() << " and " << longName[i].size() << " bytes";
    }
}

// Where -o names the file of the location or the tag, the command line
// gives no warning on its extension, which names no chart; where it names
// the chart, it does.
TEST_F(FailureRoads, TheExtensionWarningIsOnlyForTheChartsName)
{
    struct Case {
        char const* option;
        char const* output;
        bool warns;
    } const cases[] = {
        {"--output-loc", "loc.txt", false},
        {"--html-tag", "tag.html", false},
        {"--use-cache", "chart.txt", true},
        {nullptr, "chart.svgz", true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.output);
        ProgramRun run;
        run.home = home_.path();
        run.args = {"--doc-root", dir_.file("www"), "-n", "A;1;2", "-o", dir_.file(c.output)};
        if (c.option)
            run.args.push_back(c.option);
        ZBCommandResult result = zbRunProgram(run);
        ASSERT_TRUE(result.ran);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err.compare(0, 19, "klvchart: warning: ") == 0, c.warns) << result.err;
        EXPECT_EQ(!result.err.empty(), c.warns) << result.err;
        // No advice makes a file that its name's readers cannot open: a
        // .svgz name is read as gzip, not as the zlib stream of --compress.
        EXPECT_EQ(result.err.find("--compress"), std::string::npos) << result.err;
        EXPECT_FALSE(dir_.read(c.output).empty());
    }
}
