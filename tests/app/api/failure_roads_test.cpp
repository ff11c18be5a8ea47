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

#include "app/cache/cache_index.h"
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

namespace {

// An index of count dead entries (charts deleted, which lookups pass over
// and which count no size): a cache whose next entry lies past a file-size
// limit while its charts and parameter files stay within it.
std::string deadIndex(int count)
{
    std::string bytes(kZBCacheHeaderBytes + size_t(count) * kZBCacheEntryBytes, '\0');
    ZBCacheIndexHeader header;
    header.version = 1;
    header.totalSize = 0;
    zbEncodeCacheHeader(header, reinterpret_cast<unsigned char*>(&bytes[0]));
    for (int i = 0; i < count; ++i) {
        ZBCacheEntry entry = {uint32_t(0x9E3779B9u * uint32_t(i + 1)), 0x100, uint32_t(i), 0, 2, 0};
        size_t at = kZBCacheHeaderBytes + size_t(i) * kZBCacheEntryBytes;
        zbEncodeCacheEntry(entry, reinterpret_cast<unsigned char*>(&bytes[at]));
    }
    return bytes;
}

// What a cache holds: the names in its directory and its index's bytes.
struct CacheHeld {
    std::set<std::string> names;
    std::string index;
    bool operator==(CacheHeld const& other) const { return names == other.names && index == other.index; }
};

} // namespace

// A chart that cannot be written whole, the file-size limit falling at its
// chart file, at its parameter file or at its index entry, in every format
// the cache keeps: in each mode of the batch (a location asked, the chart
// exported through the cache, the same inside a blob) and on the command
// line's --output-loc, the request is answered as the README says and leaves the
// cache as it was, nothing under the chart's name, so that no error chart
// is ever served for it. The same request then, without the limit, in each
// mode and on the command line, is one chart made anew: one name for all of
// them, whose file is the chart itself.
TEST_F(FailureRoads, AChartThatCannotBeWrittenWholeLeavesNothingUnderItsName)
{
    // 24 KiB: the chart of 200 values at 800 x 600 is larger in every
    // format, its error chart smaller but for a bitmap; a chart of 16 x 16
    // pixels is smaller, its parameter file larger where the title has
    // 20,000 characters; an index of 1,100 entries is larger.
    std::string const limit = "trap '' XFSZ; ulimit -f 48"; // in the shell's 512-byte blocks
    std::string many = "", values = "S";
    for (int i = 0; i < 200; ++i) {
        many += ";c" + std::to_string(i);
        values += ";" + std::to_string((i * 37) % 97 + 1);
    }
    ASSERT_TRUE(dir_.write("many.txt", many + "\n" + values + "\n"));
    ASSERT_TRUE(dir_.write("few.txt", ";a;b;c\nS;1;2;3\n"));
    struct Place {
        char const* what;
        char const* data;
        int width, height;
        std::string title;
        int deadEntries;
    } const places[] = {
        {"at the chart file", "many.txt", 800, 600, "", 0},
        {"at the parameter file", "few.txt", 16, 16, std::string(20000, 'T'), 0},
        {"at the index", "few.txt", 16, 16, "", 1100},
    };
    std::string const disk = "23\nThe Disk is Full\n";
    int cases = 0;
    for (Place const& place : places) {
        for (std::string const format : {"swf", "png", "jpg", "bmp", "svg", "pdf"}) {
            SCOPED_TRACE(testing::Message() << format << " " << place.what);
            std::string const www = "www" + std::to_string(cases++);
            std::string const cache = www + "/charts_cache";
            ASSERT_TRUE(dir_.mkdir(www));
            ASSERT_TRUE(dir_.mkdir(cache));
            if (place.deadEntries > 0) {
                ASSERT_TRUE(dir_.write(cache + "/" + kIndexName, deadIndex(place.deadEntries)));
            }
            auto held = [&] { return CacheHeld{dir_.names(cache), dir_.read(cache + "/" + kIndexName)}; };
            CacheHeld const before = held();

            std::vector<std::string> request = {"57", dir_.file(www), "4", std::to_string(place.width), "6",
                                                std::to_string(place.height)};
            if (!place.title.empty())
                request.insert(request.end(), {"18", place.title});
            request.insert(request.end(), {"26", dir_.file(place.data), "0", "1", "1", "52", format});
            std::vector<std::string> cli = {"--doc-root", dir_.file(www), "--output-loc", "-f", format,
                                            "--width", std::to_string(place.width), "--height",
                                            std::to_string(place.height), dir_.file(place.data)};
            if (!place.title.empty())
                cli.insert(cli.end(), {"-t", place.title});

            // Failed: quiet, debug, then the normal mode, which ends the
            // batch. In the quiet and debug modes the location is asked,
            // then the chart exported through the cache (the failure
            // recorded by then), and after ClearAll, which forgets the
            // failure, the chart is exported through the cache inside a
            // blob.
            std::vector<std::string> lines;
            std::string expected;
            std::string const outName = "out-" + www + "." + format;
            std::string const blobOutName = "blob-" + www + "." + format;
            std::string const blob = "65\n1\n56\n" + dir_.file(blobOutName) + "\n65\n0";
            bool errorChartFits = !(place.deadEntries == 0 && place.title.empty() && format == "bmp");
            for (char const* mode : {"0", "2", "1"}) {
                lines.insert(lines.end(), {"68", mode});
                lines.insert(lines.end(), request.begin(), request.end());
                lines.insert(lines.end(), {"59", "65", "1", "56", dir_.file(outName), "65", "0", "31"});
                lines.insert(lines.end(), request.begin(), request.end());
                lines.insert(lines.end(), {"67", std::to_string(blob.size() + 1), blob, "31"});
            }
            // The mode and the request's commands.
            int const set = place.title.empty() ? 6 : 7;
            std::string const delivered = errorChartFits ? "0\n" : disk;
            expected = zbZeroLines(set) + "\n0\n" + zbZeroLines(4) + zbZeroLines(set - 1) + zbZeroLines(2);
            expected += zbZeroLines(set) + "\n" + disk + "0\n" + delivered + zbZeroLines(2) + zbZeroLines(set - 1)
                        + delivered + "0\n";
            expected += zbZeroLines(set) + "\n" + disk;
            ZBCommandResult failed = batch(lines, limit);
            ASSERT_TRUE(failed.ran);
            EXPECT_EQ(failed.out, expected);
            EXPECT_TRUE(held() == before);
            // The debug mode's files are its error charts; where they do
            // not fit either, the quiet mode's empty files stay, the
            // answers being the failure.
            for (std::string const& name : {outName, blobOutName}) {
                if (errorChartFits) {
                    EXPECT_TRUE(zbReadsAs(dir_.read(name), format)) << name;
                } else {
                    EXPECT_EQ(dir_.read(name), "") << name;
                }
            }

            ProgramRun run;
            run.home = home_.path();
            run.args = cli;
            run.limits = limit;
            ZBCommandResult commandLine = zbRunProgram(run);
            ASSERT_TRUE(commandLine.ran);
            EXPECT_EQ(commandLine.status, place.title.empty() && place.deadEntries == 0 ? 122 : 146)
                << commandLine.err;
            EXPECT_TRUE(held() == before);

            // Without the limit: the normal, quiet and debug modes, then
            // the chart made directly, without the cache.
            lines.clear();
            for (char const* mode : {"1", "0", "2"}) {
                lines.insert(lines.end(), {"68", mode});
                lines.insert(lines.end(), request.begin(), request.end());
                lines.push_back("59");
            }
            lines.insert(lines.end(), {"55", "0"});
            ZBCommandResult again = batch(lines);
            ASSERT_TRUE(again.ran);
            std::vector<std::string> answers;
            size_t at = 0;
            for (int i = 0; i < 3; ++i) {
                at = again.out.find("/charts_cache/", at);
                ASSERT_NE(at, std::string::npos) << again.out.substr(0, 400);
                answers.push_back(again.out.substr(at, again.out.find('\n', at) - at));
                at += answers.back().size();
            }
            EXPECT_EQ(answers[1], answers[0]);
            EXPECT_EQ(answers[2], answers[0]);
            EXPECT_EQ(before.names.count(answers[0].substr(14)), 0u) << answers[0];
            // The third location's status, then ExportAsBinary's count
            // line, its bytes and two status lines.
            ASSERT_EQ(again.out.compare(at, 3, "\n0\n"), 0);
            size_t const countEnd = again.out.find('\n', at + 3);
            ASSERT_NE(countEnd, std::string::npos);
            std::string const chart = again.out.substr(countEnd + 1, std::stoul(again.out.substr(at + 3)));
            EXPECT_EQ(again.out.substr(countEnd + 1 + chart.size()), "0\n0\n");
            EXPECT_TRUE(zbReadsAs(chart, format));
            EXPECT_TRUE(zbTimelessChart(dir_.read(www + answers[0])) == zbTimelessChart(chart));

            run.limits.clear();
            commandLine = zbRunProgram(run);
            EXPECT_EQ(commandLine.status, 0) << commandLine.err;
            EXPECT_EQ(commandLine.out, answers[0] + "\n");
        }
    }
}

namespace {

// The answer a blob of commands gets, from the answers of those commands
// sent alone: the first failure one of them answered (its code and
// message), else 0.
std::string blobAnswerOf(std::string const& alone)
{
    size_t at = 0;
    while (at < alone.size()) {
        size_t end = alone.find('\n', at);
        if (end == std::string::npos)
            break;
        std::string const line = alone.substr(at, end - at);
        size_t next = alone.find('\n', end + 1);
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos && line != "0"
            && next != std::string::npos)
            return alone.substr(at, next + 1 - at);
        at = end + 1;
    }
    return "0\n";
}

} // namespace

// A BatchCommands blob answers as its commands would alone, in each mode:
// where one of them delivers nothing its mode stands for (no room for the
// debug mode's error chart, in memory or on the disk), the blob answers
// that failure, never 0 over an older file; and it leaves the files they
// leave. The chart past its budget, on the disk and through the cache.
TEST_F(FailureRoads, ABlobAnswersAsItsCommandsWouldAlone)
{
    std::string const sales = std::string(KLV_SOURCE_DIR) + "/samples/sales.txt";
    std::string const out = dir_.file("out.png");
    struct Case {
        char const* what;
        std::vector<std::string> options; // the program's, after -int
        std::string limits;
        std::vector<std::string> setUp;    // its commands each answered 0
        int setUpCommands;
        std::vector<std::string> commands; // sent alone, then as a blob
    } const cases[] = {
        {"a chart past its budget, its error chart too",
         {"--memory-budget", "20"},
         "",
         {"26", sales, "1", "1", "1", "4", "3000", "6", "2000", "52", "png"},
         4,
         {"56", out}},
        {"a full disk, its error chart too large",
         {},
         kFullDisk,
         {"4", "600", "6", "300", "27", "A;B;C", "41", "0", "1;2;3", "52", "png"},
         5,
         {"56", out}},
        {"a failure recorded before",
         {},
         "",
         {"4", "600", "6", "300", "27", "A;B;C", "41", "0", "1;2;3", "52", "png"},
         5,
         {"2", "nosuch", "56", out, "4", "300"}},
        {"the cache on a full disk",
         {},
         kFullDisk,
         {"57", dir_.file("www"), "4", "600", "6", "300", "27", "A;B;C", "41", "0", "1;2;3", "52", "png"},
         6,
         {"59", "65", "1", "56", out}},
    };
    auto run = [&](Case const& c, std::vector<std::string> const& lines) {
        ProgramRun program;
        program.home = home_.path();
        program.args = {"-int"};
        program.args.insert(program.args.end(), c.options.begin(), c.options.end());
        program.limits = c.limits;
        std::string input;
        for (std::string const& line : lines)
            input += line + "\n";
        EXPECT_TRUE(dir_.write("in.txt", input));
        program.input = dir_.file("in.txt");
        return zbRunProgram(program);
    };
    for (Case const& c : cases) {
        for (char const* mode : kModes) {
            SCOPED_TRACE(testing::Message() << c.what << ", mode " << mode);
            std::vector<std::string> lines = {"68", mode};
            lines.insert(lines.end(), c.setUp.begin(), c.setUp.end());
            std::string const setUp = zbZeroLines(c.setUpCommands + 1);
            ASSERT_TRUE(dir_.write("out.png", "older"));
            std::vector<std::string> alone = lines;
            alone.insert(alone.end(), c.commands.begin(), c.commands.end());
            alone.push_back("0");
            ZBCommandResult byThemselves = run(c, alone);
            ASSERT_TRUE(byThemselves.ran);
            ASSERT_EQ(byThemselves.out.compare(0, setUp.size(), setUp), 0) << byThemselves.out;
            std::string const file = dir_.read("out.png");

            ASSERT_TRUE(dir_.write("out.png", "older"));
            std::string blob;
            for (std::string const& line : c.commands)
                blob += line + "\n";
            std::vector<std::string> blobbed = lines;
            blobbed.insert(blobbed.end(), {"67", std::to_string(blob.size()), blob.substr(0, blob.size() - 1), "0"});
            ZBCommandResult inABlob = run(c, blobbed);
            ASSERT_TRUE(inABlob.ran);
            std::string const answer = blobAnswerOf(byThemselves.out.substr(setUp.size()));
            bool ends = std::string(mode) == "1" && answer != "0\n";
            EXPECT_EQ(inABlob.out, setUp + answer + (ends ? "" : "0\n")) << byThemselves.out;
            EXPECT_TRUE(dir_.read("out.png") == file) << "alone " << file.size() << " bytes";
            // A 0 answered for the export leaves no older file.
            if (answer == "0\n") {
                EXPECT_NE(file, "older");
            }
        }
    }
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
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(formats[i]);
        EXPECT_TRUE(zbReadsAs(shortName[i], formats[i]));
        EXPECT_TRUE(zbTimelessChart(shortName[i]) == zbTimelessChart(longName[i]))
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
