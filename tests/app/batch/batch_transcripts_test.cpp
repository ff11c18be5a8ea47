// The batch transcripts (transcripts/*.txt, format in transcripts/README.md):
// each case's input is run through the built program in batch mode in a
// fresh process, and its standard output must be the transcript's exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/api/build_identity.h"
#include "app/cache/cache_fixtures.h"
#include "app/cli/program_fixtures.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/style_file.h"
#include "support/python_run.h"

namespace {

struct TranscriptCase {
    int line;           // of its input in the transcript file
    std::string input;  // bytes sent, placeholders still in
    std::string output; // bytes expected, placeholders still in
    bool noOutput;      // "<" alone: nothing at all
};

// The lines of a transcript side joined by their line feeds, escapes
// resolved.
std::string joinLines(std::string const& spec, bool input)
{
    std::string out;
    bool lastFeed = true;
    for (size_t i = 0; i < spec.size(); ++i) {
        char c = spec[i];
        if (c == '\\' && i + 1 < spec.size()) {
            char next = spec[++i];
            if (next == 'r')
                out += '\r';
            else if (next == '0')
                out += '\0';
            else if (next == 'z' && input && i + 1 == spec.size())
                lastFeed = false;
            else
                out += next;
        } else if (c == '|') {
            out += '\n';
        } else {
            out += c;
        }
    }
    if (lastFeed)
        out += '\n';
    return out;
}

std::vector<TranscriptCase> readTranscript(std::string const& path)
{
    std::vector<TranscriptCase> cases;
    std::ifstream file(path);
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '>') {
            TranscriptCase c;
            c.line = number;
            c.input = joinLines(line.size() > 2 ? line.substr(2) : "", true);
            c.noOutput = false;
            cases.push_back(c);
        } else if (line[0] == '<' && !cases.empty()) {
            if (line.size() < 2)
                cases.back().noOutput = true;
            else
                cases.back().output = joinLines(line.substr(2), false);
        } else {
            ADD_FAILURE() << path << ":" << number << ": not a transcript line";
        }
    }
    return cases;
}

void replaceAll(std::string& text, std::string const& from, std::string const& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool isHexUpper(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// True when a file whose name starts with name lies in the directory or in
// one of its subdirectories.
bool cachedFileExists(std::string const& directory, std::string const& name)
{
    DIR* dir = opendir(directory.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        std::string entryName = entry->d_name;
        if (entryName == "." || entryName == "..")
            continue;
        if (entryName.compare(0, name.size(), name) == 0)
            found = true;
        else if (entry->d_type == DT_DIR && cachedFileExists(directory + "/" + entryName, name))
            found = true;
        if (found)
            break;
    }
    closedir(dir);
    return found;
}

// The signature a chart file of the format starts with.
std::string signatureOf(std::string const& format)
{
    if (format == "swf")
        return "WS"; // after F or C
    if (format == "png")
        return "\x89PNG";
    if (format == "jpg")
        return "\xFF\xD8";
    if (format == "bmp")
        return "BM";
    if (format == "pdf")
        return "%PDF";
    return "<";
}

// Matches actual against the expected text with its output placeholders;
// an empty text when it matches, else what went wrong.
std::string matchOutput(std::string const& expected, std::string const& actual, std::string const& documentRoot)
{
    size_t e = 0;
    size_t a = 0;
    while (e < expected.size()) {
        if (expected.compare(e, 6, "{NAME}") == 0) {
            if (a + 17 > actual.size())
                return "output ends before a cache name";
            std::string name = actual.substr(a, 17);
            for (int i = 0; i < 17; ++i) {
                bool ok = i == 8 ? name[i] == '-' : isHexUpper(name[static_cast<size_t>(i)]);
                if (!ok)
                    return "not a cache name: " + name;
            }
            if (!cachedFileExists(documentRoot, name))
                return "cache file " + name + " not found below the document root";
            e += 6;
            a += 17;
            continue;
        }
        if (expected.compare(e, 7, "{CHART:") == 0) {
            size_t close = expected.find('}', e);
            std::string format = expected.substr(e + 7, close - e - 7);
            size_t feed = actual.find('\n', a);
            if (feed == std::string::npos || feed == a)
                return "no chart count line";
            std::string countText = actual.substr(a, feed - a);
            if (!std::all_of(countText.begin(), countText.end(), ::isdigit))
                return "bad chart count line: " + countText;
            size_t count = std::stoul(countText);
            a = feed + 1;
            if (a + count > actual.size())
                return "chart cut short";
            std::string bytes = actual.substr(a, count);
            std::string signature = signatureOf(format);
            size_t at = format == "swf" ? 1 : 0;
            if (bytes.compare(at, signature.size(), signature) != 0)
                return "chart without the " + format + " signature";
            // The bytes end the reply: no line feed follows them, so the
            // bar after the placeholder stands for none.
            a += count;
            e = close + 1;
            if (e < expected.size() && expected[e] == '\n')
                ++e;
            continue;
        }
        if (a >= actual.size() || actual[a] != expected[e])
            return "differs at byte " + std::to_string(a);
        ++e;
        ++a;
    }
    if (a != actual.size())
        return "more output than expected from byte " + std::to_string(a);
    return "";
}

// A printable form of bytes for failure messages.
std::string shown(std::string const& bytes)
{
    std::string out;
    for (char c : bytes) {
        if (c == '\n')
            out += "|";
        else if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
            out += "\\x" + std::string(1, "0123456789ABCDEF"[(c >> 4) & 15]) + "0123456789ABCDEF"[c & 15];
        else
            out += c;
    }
    return out;
}

// The column chart saved by the project's style writer, and its text form.
void writeColumnStyle(std::string const& path, std::string& text)
{
    FCChartArea* area = new FCChartArea();
    area->style->applyChartType(0, 1, 0, 3);
    area->style->title = ZBStringW(L"Style title");
    ASSERT_TRUE(fcSaveStyleFile(ZBStringW(path.c_str()), area, nullptr, nullptr, nullptr, false, nullptr));
    ZBTArray<char> bytes;
    ASSERT_TRUE(fcStyleToText(area, bytes));
    text.assign(bytes.data, static_cast<size_t>(bytes.count));
    delete area;
}

std::vector<std::string> transcriptFiles()
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(KLV_TRANSCRIPTS_DIR)) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(BatchTranscripts, EveryCaseAnswersExactly)
{
    std::vector<std::string> const files = transcriptFiles();
    ASSERT_FALSE(files.empty());
    for (std::string const& name : files) {
        // One installation, document root and working directory per file.
        TestInstall home;
        ZBTempDir documentRoot;
        ZBTempDir work;
        ASSERT_TRUE(home.ok() && documentRoot.ok() && work.ok());
        ASSERT_TRUE(work.write("data.txt", "x;a;b\n1;2;3\n"));
        std::string styleText;
        writeColumnStyle(home.dir().file("styles/column.kcs"), styleText);
        ASSERT_EQ(styleText.find('\n'), std::string::npos);

        for (TranscriptCase const& c : readTranscript(std::string(KLV_TRANSCRIPTS_DIR) + "/" + name)) {
            SCOPED_TRACE(name + ":" + std::to_string(c.line));
            std::string input = c.input;
            replaceAll(input, "{D}", documentRoot.path());
            replaceAll(input, "{W}", work.path());
            replaceAll(input, "{STYLE}", styleText);
            std::string expected = c.output;
            replaceAll(expected, "{D}", documentRoot.path());
            replaceAll(expected, "{W}", work.path());
            ASSERT_TRUE(work.write("input", input));

            ProgramRun run;
            run.home = home.path();
            run.args = {"-int"};
            run.input = work.file("input");
            run.directory = work.path();
            ZBCommandResult result = zbRunProgram(run);
            ASSERT_TRUE(result.ran);
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(result.err, "");
            if (c.noOutput) {
                EXPECT_EQ(result.out, "");
                continue;
            }
            std::string mismatch = matchOutput(expected, result.out, documentRoot.path());
            EXPECT_EQ(mismatch, "") << "expected: " << shown(expected) << "\n  actual: " << shown(result.out);
        }
    }
}

// --- The cache's state after batches -------------------------------------------------

namespace {

// One batch through the program in the installation, working directory and
// document root of a cache test; its standard output.
class CacheRun {
public:
    TestInstall home;
    ZBTempDir root;
    ZBTempDir work;

    std::string run(std::string input)
    {
        replaceAll(input, "{D}", root.path());
        if (!work.write("input", input))
            return "(no input)";
        ProgramRun program;
        program.home = home.path();
        program.args = {"-int"};
        program.input = work.file("input");
        program.directory = work.path();
        ZBCommandResult result = zbRunProgram(program);
        return result.ran && result.status == 0 ? result.out : "(failed)";
    }

    // The names in the cache directory, sorted.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        if (DIR* dir = opendir(root.file("charts_cache").c_str())) {
            while (dirent* entry = readdir(dir)) {
                std::string name = entry->d_name;
                if (name != "." && name != "..")
                    names.push_back(name);
            }
            closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The cache name in a batch's output: the 17 characters after
// "/charts_cache/" ("" when there is none).
std::string nameIn(std::string const& out)
{
    size_t at = out.find("/charts_cache/");
    return at == std::string::npos || at + 31 > out.size() ? "" : out.substr(at + 14, 17);
}

std::string hexOf(std::string const& bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        out += "0123456789abcdef"[c >> 4];
        out += "0123456789abcdef"[c & 15];
    }
    return out;
}

} // namespace

TEST(BatchCacheState, AChartIsMadeOnceAndFoundByTheNextProcess)
{
    CacheRun cache;
    std::string first = cache.run("57\n{D}\n59\n");
    std::string second = cache.run("57\n{D}\n59\n");
    std::string name = nameIn(first);
    ASSERT_EQ(name.size(), 17u) << first;
    EXPECT_EQ(first, second);

    // The parameter file holds the mixed record; unmixed, it begins with a
    // new generator's fields, and the index key is the CRC-32 of its bytes
    // as zlib computes it.
    std::string mixed = cache.root.read("charts_cache/" + name + ".idx");
    ASSERT_GE(mixed.size(), 60u);
    std::string program = R"(
import sys, zlib
data = bytearray(sys.stdin.buffer.read())
x = len(data)
plain = bytearray(data)
for i in range(len(plain)):
    x = (x * 214013 + 2531011) & 0xFFFFFFFF
    plain[i] ^= (x >> 16) & 0xFF
print(plain.hex())
print('%08x' % zlib.crc32(bytes(data)))
)";
    std::string output;
    ASSERT_TRUE(zbRunPython(program, mixed, &output));
    // Version 6, the program's version, the build's identity, no road
    // (both draw this chart alike), no uniqueness, the movie format, no size, the movie's flags,
    // looping and frame rate, the default style, no axis bounds.
    std::string const identity =
        hexOf(std::string(reinterpret_cast<char const*>(fcGenBuildIdentity()), kFCGenBuildIdentitySize));
    std::string const start = "06000000" "00000104" + identity + "00" "0000000000000000" "01000000" "ffffffff"
                              "ffffffff" "010100" "ffffffff" "ffffffff" "00" "000000000000000000000000";
    EXPECT_EQ(output.compare(0, start.size(), start), 0) << output;
    std::string key = output.substr(output.find('\n') + 1, 8);
    IndexFile index = parseIndex(cache.root.read("charts_cache/KelvoChartGenerator.cache"));
    ASSERT_TRUE(index.valid);
    ASSERT_EQ(index.entries.size(), 1u);
    EXPECT_EQ(hexOf(be32(index.entries[0].key)), key);
}

TEST(BatchCacheState, ACachedExportDeliversTheCachedFile)
{
    CacheRun cache;
    std::string out = cache.run("57\n{D}\n52\npng\n65\n1\n55\n");
    ASSERT_EQ(out.compare(0, 6, "0\n0\n0\n"), 0) << out;
    size_t feed = out.find('\n', 6);
    ASSERT_NE(feed, std::string::npos);
    size_t count = std::stoul(out.substr(6, feed - 6));
    std::string bytes = out.substr(feed + 1, count);
    std::vector<std::string> files = cache.files();
    auto png = std::find_if(files.begin(), files.end(), [](std::string const& n) {
        return n.size() > 4 && n.compare(n.size() - 4, 4, ".png") == 0;
    });
    ASSERT_NE(png, files.end());
    EXPECT_EQ(bytes, cache.root.read("charts_cache/" + *png));
    EXPECT_EQ(out.substr(feed + 1 + count), "0\n");
}

TEST(BatchCacheState, ANegativeSizeLimitKeepsOnlyTheNewestChart)
{
    CacheRun cache;
    std::string older = nameIn(cache.run("57\n{D}\n64\n-5\n59\n"));
    std::string newer = nameIn(cache.run("57\n{D}\n64\n-5\n4\n500\n59\n"));
    ASSERT_EQ(older.size(), 17u);
    ASSERT_EQ(newer.size(), 17u);
    ASSERT_NE(older, newer);
    std::vector<std::string> const expected = {newer + ".idx", newer + ".swf", "KelvoChartGenerator.cache"};
    EXPECT_EQ(cache.files(), expected);
}

TEST(BatchCacheState, ClearCacheKeepsTheLockAndForeignFiles)
{
    CacheRun cache;
    std::string name = nameIn(cache.run("57\n{D}\n59\n"));
    ASSERT_EQ(name.size(), 17u);
    ASSERT_TRUE(cache.root.write("charts_cache/lock", ""));
    ASSERT_TRUE(cache.root.write("charts_cache/readme.txt", "x"));
    // The lock file is another process's: the request waits for it in vain
    // only when it looks the cache up, which clearing does not.
    EXPECT_EQ(cache.run("57\n{D}\n61\n"), "0\n0\n");
    std::vector<std::string> const expected = {"lock", "readme.txt"};
    EXPECT_EQ(cache.files(), expected);
}
