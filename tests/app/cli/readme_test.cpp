// The README against the program. Every example command that its code
// blocks show is run as a reader would run it, after the installation that
// its set-up block makes, and what the README says of it is checked: the
// run ends well, the file it names is written in its format and size, a
// gallery picture is the one kept in docs/gallery, an error text shown is
// the program's own. The option table is checked against --help, and the
// statements that a reader acts on (the batch protocol's failure codes and
// quiet mode, the cache key, the standard streams of --help, the HTML
// tags, the bundled styles' behaviour) against runs of the program.
//
// The README is read when the tests run: an example added to it is run
// without a change here. Examples that need a set-up are handled by name:
// `make install PREFIX=...` installs this build tree there, `/tmp` and
// `/opt/klvchart` stand for directories of the test's own, the gallery's
// KIND commands run for every animation style pictured, and the other make
// targets (the test suite, the demo, fuzzing) are not run. A statement this
// test checks that the README no longer makes fails with the words looked
// for, so that the two are changed together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/cli/chart_output.h"
#include "app/cli/gen_run.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/data_source.h"
#include "chart/document/raw_sheet.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "program_fixtures.h"
#include "export/svg/svg_check.h"
#include "support/swf_walker.h"
#include "support/temp_dir.h"

namespace {

std::string const kReadme = KLV_SOURCE_DIR "/README.md";

std::string readmeText()
{
    return zbReadTestFile(kReadme);
}

// The README's text with every run of white space (line ends included) as
// one space, for phrases that a reflow may break anywhere.
std::string flatReadme()
{
    std::string flat;
    for (char c : readmeText()) {
        bool space = c == ' ' || c == '\n' || c == '\t';
        if (space && !flat.empty() && flat.back() == ' ')
            continue;
        flat += space ? ' ' : c;
    }
    return flat;
}

// Fails the test when the README does not say phrase (white space runs
// compared as one space).
#define EXPECT_README_SAYS(phrase)                                                                            \
    EXPECT_NE(flatReadme().find(phrase), std::string::npos)                                                  \
        << "README.md no longer says \"" << (phrase) << "\": change this test with it"

std::vector<std::string> splitLines(std::string const& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            if (start < text.size())
                lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool startsWith(std::string const& text, std::string const& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(std::string const& text, std::string const& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// --- Code blocks ---------------------------------------------------------------------------

// A code block of the README: its first line's number (1-based) and its
// lines without the indentation.
struct CodeBlock {
    int line = 0;
    std::vector<std::string> lines;
};

// The README's code blocks: fenced ones, and runs of lines indented by four
// spaces that begin after an empty line (a list item's wrapped lines follow
// their item directly and are no code).
std::vector<CodeBlock> codeBlocks(std::string const& text)
{
    std::vector<CodeBlock> blocks;
    std::vector<std::string> lines = splitLines(text);
    bool fenced = false;
    bool open = false;
    bool previousEmpty = true;
    CodeBlock block;
    auto close = [&]() {
        while (!block.lines.empty() && block.lines.back().empty())
            block.lines.pop_back();
        if (!block.lines.empty())
            blocks.push_back(block);
        block = CodeBlock();
        open = false;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string const& line = lines[i];
        if (startsWith(line, "```")) {
            if (fenced)
                close();
            else
                block.line = int(i) + 2;
            fenced = !fenced;
            open = fenced;
            previousEmpty = false;
            continue;
        }
        if (fenced) {
            block.lines.push_back(line);
            continue;
        }
        bool empty = line.find_first_not_of(" \t") == std::string::npos;
        if (startsWith(line, "    ") && (open || previousEmpty)) {
            if (!open)
                block.line = int(i) + 1;
            open = true;
            block.lines.push_back(line.substr(4));
        } else if (empty && open) {
            block.lines.push_back("");
        } else if (open) {
            close();
        }
        previousEmpty = empty;
    }
    close();
    return blocks;
}

// The block's logical lines: a line ending in a backslash goes on in the
// next one. Empty lines are left out.
std::vector<std::string> logicalLines(CodeBlock const& block)
{
    std::vector<std::string> joined;
    std::string current;
    for (std::string const& line : block.lines) {
        if (endsWith(line, "\\")) {
            current += line.substr(0, line.size() - 1);
            continue;
        }
        current += line;
        if (current.find_first_not_of(" \t") != std::string::npos)
            joined.push_back(current);
        current.clear();
    }
    if (!current.empty())
        joined.push_back(current);
    return joined;
}

// --- Shell words, for reading a command (the shell itself runs it) -------------------------

struct ShellWord {
    std::string text;
    bool isOperator = false; // &&, ||, |, ;
};

// The words of a shell line with their quotes removed; variables are left
// as written. A '#' that begins a word starts a comment.
std::vector<ShellWord> shellWords(std::string const& line)
{
    std::vector<ShellWord> words;
    std::string word;
    bool inWord = false;
    auto finish = [&]() {
        if (inWord)
            words.push_back(ShellWord{word, false});
        word.clear();
        inWord = false;
    };
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == ' ' || c == '\t') {
            finish();
        } else if (c == '#' && !inWord) {
            break;
        } else if (c == '\'') {
            size_t end = line.find('\'', i + 1);
            word += line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            inWord = true;
            i = end == std::string::npos ? line.size() : end;
        } else if (c == '"') {
            inWord = true;
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size() && std::string("\"\\$`").find(line[i + 1]) != std::string::npos)
                    ++i;
                word += line[i];
            }
        } else if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
            inWord = true;
        } else if (c == '&' || c == '|' || c == ';') {
            finish();
            std::string op(1, c);
            if ((c == '&' || c == '|') && i + 1 < line.size() && line[i + 1] == c)
                op += line[++i];
            words.push_back(ShellWord{op, true});
        } else {
            word += c;
            inWord = true;
        }
    }
    finish();
    return words;
}

// The simple commands of a line: its words between operators.
std::vector<std::vector<std::string>> simpleCommands(std::string const& line)
{
    std::vector<std::vector<std::string>> commands(1);
    for (ShellWord const& word : shellWords(line)) {
        if (word.isOperator)
            commands.emplace_back();
        else
            commands.back().push_back(word.text);
    }
    return commands;
}

// --- What an example line is ---------------------------------------------------------------

enum class LineKind {
    Program,     // runs klvchart with options
    Install,     // make install PREFIX=...
    OtherMake,   // another make target, or the set-up script
    Environment, // export NAME=...
    Listing,     // a file of the installation and what it is
    Text,        // data, output, configuration lines, the synopsis
};

struct ExampleLine {
    int block = 0;             // the block's first line in the README
    std::string text;          // as the README shows it
    LineKind kind = LineKind::Text;
    std::vector<std::string> args; // Program: the arguments after the program
    std::string directory;     // Program: the directory a "cd DIR &&" before it names
    std::string makeTarget;    // OtherMake
};

bool isProgramWord(std::string const& word)
{
    return word == "klvchart" || endsWith(word, "/klvchart");
}

ExampleLine readLine(int block, std::string const& text)
{
    ExampleLine line;
    line.block = block;
    line.text = text;
    std::vector<std::vector<std::string>> commands = simpleCommands(text);
    std::vector<std::string> const& first = commands.front();
    if (first.empty())
        return line;
    if (first[0] == "make" || first[0] == "sh") {
        bool install = first[0] == "make" && first.size() > 1 && first[1] == "install";
        line.kind = install ? LineKind::Install : LineKind::OtherMake;
        for (auto const& command : commands)
            if (!command.empty() && command[0] == "make")
                line.makeTarget = command.size() > 1 && command[1].find('=') == std::string::npos ? command[1] : "";
        return line;
    }
    if (first[0] == "export") {
        line.kind = LineKind::Environment;
        return line;
    }
    for (auto const& command : commands) {
        if (command.size() >= 2 && command[0] == "cd")
            line.directory = command[1];
        // The program with at least one option: the synopsis has none, the
        // installation's listing names it with words that say what it is.
        if (!command.empty() && isProgramWord(command[0])) {
            bool option = false;
            for (size_t i = 1; i < command.size(); ++i)
                option = option || (command[i].size() > 1 && command[i][0] == '-');
            if (option) {
                line.kind = LineKind::Program;
                line.args.assign(command.begin() + 1, command.end());
                return line;
            }
        }
    }
    if (startsWith(first[0], "$HOME/"))
        line.kind = LineKind::Listing;
    return line;
}

// The value of the option (any of names) in args; "" when it is not given.
std::string optionValue(std::vector<std::string> const& args, std::vector<std::string> const& names)
{
    std::string value;
    for (size_t i = 0; i + 1 < args.size(); ++i)
        for (std::string const& name : names)
            if (args[i] == name)
                value = args[i + 1];
    return value;
}

bool hasArgument(std::vector<std::string> const& args, std::string const& wanted)
{
    return std::find(args.begin(), args.end(), wanted) != args.end();
}

// The gallery pictures the README shows: "docs/gallery/NAME.EXT" of its
// images.
std::vector<std::string> galleryImages(std::string const& text)
{
    std::vector<std::string> images;
    std::string const marker = "](docs/gallery/";
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
        size_t end = text.find(')', at);
        images.push_back(text.substr(at + 2, end - at - 2));
    }
    return images;
}

// The format an output file is written in: the format option's, else its
// extension's, else a movie.
std::string formatOf(std::vector<std::string> const& args, std::string const& output)
{
    std::string named = optionValue(args, {"-f", "--format"});
    std::string format = named;
    if (format.empty()) {
        size_t dot = output.rfind('.');
        size_t slash = output.rfind('/');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            format = output.substr(dot + 1);
    }
    for (char& c : format)
        c = char(tolower(static_cast<unsigned char>(c)));
    std::set<std::string> const known = {"swf", "jpg", "png", "bmp", "svg", "pdf"};
    return known.count(format) ? format : "swf";
}

// What a file of the format begins with.
bool hasFormatMagic(std::string const& bytes, std::string const& format)
{
    if (format == "swf")
        return startsWith(bytes, "FWS") || startsWith(bytes, "CWS");
    if (format == "png")
        return startsWith(bytes, "\x89PNG\r\n\x1a\n");
    if (format == "jpg")
        return startsWith(bytes, "\xFF\xD8\xFF");
    if (format == "bmp")
        return startsWith(bytes, "BM");
    if (format == "svg")
        return startsWith(bytes, "<?xml") || startsWith(bytes, "<svg") || startsWith(bytes, "\x78");
    if (format == "pdf")
        return startsWith(bytes, "%PDF-");
    return false;
}

// A PNG's width and height from its header; (0, 0) when it has none.
std::pair<int, int> pngSize(std::string const& bytes)
{
    if (bytes.size() < 24 || !hasFormatMagic(bytes, "png"))
        return {0, 0};
    auto word = [&](size_t at) {
        return int(uint8_t(bytes[at])) << 24 | int(uint8_t(bytes[at + 1])) << 16 | int(uint8_t(bytes[at + 2])) << 8
               | int(uint8_t(bytes[at + 3]));
    };
    return {word(16), word(20)};
}

// --- The reader's machine ---------------------------------------------------------------------

// A reader's machine in a temporary directory: a home, a working directory
// laid out as the top of the checkout (the samples and an empty
// docs/gallery), and directories that stand for /tmp and /opt/klvchart.
class ReaderMachine {
public:
    ReaderMachine()
    {
        m_root.mkdir("home");
        m_root.mkdir("work");
        m_root.mkdir("tmp");
        m_root.mkdir("opt");
        m_root.mkdir("work/docs");
        m_root.mkdir("work/docs/gallery");
        m_root.mkdir("runs");
        m_ready = symlink(KLV_SOURCE_DIR "/samples", m_root.file("work/samples").c_str()) == 0;
    }
    bool ok() const { return m_root.ok() && m_ready; }
    std::string home() const { return m_root.file("home"); }
    std::string work() const { return m_root.file("work"); }
    std::string file(std::string const& name) const { return m_root.file(name); }

    // The text with the README's machine-wide paths turned into the test's
    // own: /tmp and /opt/klvchart where they begin a path.
    std::string mapped(std::string const& text) const
    {
        std::string out = text;
        for (auto const& pair : {std::make_pair(std::string("/opt/klvchart"), file("opt/klvchart")),
                                 std::make_pair(std::string("/tmp"), file("tmp"))}) {
            std::string result;
            for (size_t i = 0; i < out.size();) {
                bool before = i == 0 || std::string(" \t=:'\"(,").find(out[i - 1]) != std::string::npos;
                size_t after = i + pair.first.size();
                bool ends = after >= out.size() || std::string("/ \t'\"),").find(out[after]) != std::string::npos;
                if (before && ends && out.compare(i, pair.first.size(), pair.first) == 0) {
                    result += pair.second;
                    i = after;
                } else {
                    result += out[i++];
                }
            }
            out = result;
        }
        return out;
    }

    // A shell script that runs each line in the reader's environment (the
    // home, the installation's directory first in PATH, no
    // KELVO_CHART_HOME, the working directory), each in a subshell of its
    // own with its output, errors and status kept under runs/.
    ZBCommandResult run(std::vector<std::string> const& lines, int first) const
    {
        std::string script = "HOME=" + zbShellQuote(home()) + "; export HOME\n"
                             "PATH=\"$HOME/klvchart:/usr/local/bin:/usr/bin:/bin\"; export PATH\n"
                             "unset KELVO_CHART_HOME\n"
                             "make() {\n"
                             "  if [ \"$1\" != install ]; then echo \"make $* is not run here\" >&2; return 99; fi\n"
                             "  shift; prefix=" + zbShellQuote(file("opt/klvchart")) + "\n"
                             "  for a in \"$@\"; do case \"$a\" in PREFIX=*) prefix=${a#PREFIX=};; esac; done\n"
                             "  " + zbShellQuote(KLV_CMAKE_COMMAND) + " --install " + zbShellQuote(KLV_BUILD_DIR)
                             + " --prefix \"$prefix\" >/dev/null\n"
                             "}\n"
                             "cd " + zbShellQuote(work()) + " || exit 1\n";
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string n = std::to_string(first + int(i));
            script += "( " + mapped(lines[i]) + "\n) </dev/null >" + zbShellQuote(file("runs/" + n + ".out")) + " 2>" + zbShellQuote(file("runs/" + n + ".err"))
                      + "\necho $? >" + zbShellQuote(file("runs/" + n + ".status")) + "\n";
        }
        m_root.write("script.sh", script);
        return zbRunCommand("sh " + zbShellQuote(file("script.sh")));
    }

    std::string out(int n) const { return zbReadTestFile(file("runs/" + std::to_string(n) + ".out")); }
    std::string err(int n) const { return zbReadTestFile(file("runs/" + std::to_string(n) + ".err")); }
    int status(int n) const { return atoi(zbReadTestFile(file("runs/" + std::to_string(n) + ".status")).c_str()); }

private:
    ZBTempDir m_root;
    bool m_ready = false;
};

// The make targets the README may show that this test does not run: the
// suite itself, the demo and the gallery (whose commands the README shows
// one by one) and fuzzing.
std::set<std::string> const kTargetsNotRun = {"test", "demo", "gallery", "fuzz"};

// The README's logical example lines in order, a KIND command of the
// gallery once for each animation style it pictures: the pie styles with
// the command that reads the pie data, the others with the other one.
std::vector<ExampleLine> exampleLines()
{
    std::string text = readmeText();
    std::vector<ExampleLine> lines;
    for (CodeBlock const& block : codeBlocks(text))
        for (std::string const& line : logicalLines(block))
            lines.push_back(readLine(block.line, line));

    std::set<std::string> named;
    for (ExampleLine const& line : lines)
        if (line.kind == LineKind::Program && line.text.find("KIND") == std::string::npos)
            named.insert(optionValue(line.args, {"-o", "--output"}));
    std::vector<ExampleLine> expanded;
    for (ExampleLine const& line : lines) {
        if (line.kind != LineKind::Program || line.text.find("KIND") == std::string::npos) {
            expanded.push_back(line);
            continue;
        }
        bool pieData = line.text.find("pie.txt") != std::string::npos;
        for (std::string const& image : galleryImages(text)) {
            if (named.count(image))
                continue;
            std::string name = image.substr(image.rfind('/') + 1);
            name = name.substr(0, name.rfind('.'));
            if (startsWith(name, "pie") != pieData)
                continue;
            std::string one = line.text;
            for (size_t at = one.find("KIND"); at != std::string::npos; at = one.find("KIND"))
                one.replace(at, 4, name);
            expanded.push_back(readLine(line.block, one));
        }
    }
    return expanded;
}

} // namespace

// --- Every example command -----------------------------------------------------------------

// The set-up's installation and every example command, in the README's
// order on one reader's machine: each ends with status 0 and says nothing on
// standard error; the file it names is there in its format (a PNG of the
// size asked for); a gallery picture shows what docs/gallery holds, and
// every picture of the gallery is made by a command shown; the files the
// set-up lists are installed.
TEST(ReadmeExamples, EveryCommandRunsAsTheReadmeSays)
{
    ReaderMachine machine;
    ASSERT_TRUE(machine.ok());
    std::vector<ExampleLine> lines = exampleLines();
    std::vector<std::string> run;
    std::vector<ExampleLine const*> ran;
    int programs = 0;
    for (ExampleLine const& line : lines) {
        if (line.kind == LineKind::OtherMake) {
            EXPECT_TRUE(kTargetsNotRun.count(line.makeTarget))
                << "README line " << line.block << " shows `" << line.text
                << "`: say in this test how to run it, or that it is not run";
            continue;
        }
        if (line.kind != LineKind::Program && line.kind != LineKind::Install && line.kind != LineKind::Environment)
            continue;
        run.push_back(line.text);
        ran.push_back(&line);
        programs += line.kind == LineKind::Program ? 1 : 0;
    }
    ASSERT_GE(programs, 30) << "the README's examples were not found";
    ZBCommandResult script = machine.run(run, 0);
    ASSERT_TRUE(script.ran) << script.err;

    std::set<std::string> made;
    for (size_t i = 0; i < ran.size(); ++i) {
        ExampleLine const& line = *ran[i];
        SCOPED_TRACE("README line " + std::to_string(line.block) + ": " + line.text);
        int n = int(i);
        EXPECT_EQ(machine.status(n), 0) << machine.err(n);
        EXPECT_EQ(machine.err(n), "");
        if (line.kind != LineKind::Program || hasArgument(line.args, "-int"))
            continue;
        std::string output = optionValue(line.args, {"-o", "--output"});
        std::string format = formatOf(line.args, output);
        std::string bytes;
        if (output.empty() || output == "-") {
            bytes = machine.out(n);
        } else {
            std::string directory = line.directory.empty() ? machine.work() : machine.mapped(line.directory);
            std::string path = machine.mapped(output);
            bytes = zbReadTestFile(path[0] == '/' ? path : directory + "/" + path);
            made.insert(output);
        }
        EXPECT_TRUE(hasFormatMagic(bytes, format)) << output << " is no " << format << " file";
        std::string width = optionValue(line.args, {"--width"});
        std::string height = optionValue(line.args, {"--height"});
        if (format == "png" && !width.empty() && !height.empty()) {
            EXPECT_EQ(pngSize(bytes), std::make_pair(atoi(width.c_str()), atoi(height.c_str()))) << output;
        }
        // The gallery's pictures are the ones kept in docs/gallery.
        if (startsWith(output, "docs/gallery/")) {
            std::string kept = KLV_SOURCE_DIR "/" + output;
            std::string madeHere = machine.work() + "/" + output;
            if (format == "png") {
                ZBCommandResult same = zbRunCommand("/usr/bin/python3 " + zbShellQuote(KLV_SOURCE_DIR "/scripts/same_png_pixels.py")
                                                    + " " + zbShellQuote(madeHere) + " " + zbShellQuote(kept));
                EXPECT_EQ(same.status, 0) << output << " shows another picture than the command makes: run make gallery";
            } else {
                EXPECT_TRUE(zbReadTestFile(madeHere) == zbReadTestFile(kept))
                    << output << " is not what the command makes: run make gallery";
            }
        }
    }
    for (std::string const& image : galleryImages(readmeText()))
        EXPECT_TRUE(made.count(image)) << "no command of the README makes " << image;

    // The files the set-up lists are in the installation.
    for (ExampleLine const& line : lines) {
        if (line.kind != LineKind::Listing)
            continue;
        std::string path = shellWords(line.text).front().text;
        path = machine.home() + path.substr(std::string("$HOME").size());
        ZBCommandResult listed = zbRunCommand("ls -d " + zbShellQuote(path.substr(0, path.rfind('/')))
                                              + "/" + path.substr(path.rfind('/') + 1));
        EXPECT_EQ(listed.status, 0) << line.text << ": " << listed.err;
    }
}

// The charts `make demo` writes, the sample data drawn with every bundled
// style and the annotations without data, say nothing on standard error:
// each command as the Makefile gives it, run with the test's installation
// from the source tree, its output written elsewhere. A command that
// differs from another only in its output is run once.
TEST(ReadmeExamples, DemoChartsGiveNoWarning)
{
    ZBCommandResult make = zbRunCommand("make -s -n -C " + zbShellQuote(KLV_SOURCE_DIR) + " demo");
    ASSERT_TRUE(make.ran);
    ASSERT_EQ(make.status, 0) << make.err;
    TestInstall home;
    ZBTempDir work;
    std::set<std::vector<std::string>> ran;
    for (std::string const& line : logicalLines(CodeBlock{0, splitLines(make.out)})) {
        for (auto const& command : simpleCommands(line)) {
            // KELVO_CHART_HOME=... build/release/src/app/klvchart ARGS
            if (command.size() < 2 || !endsWith(command[1], "src/app/klvchart"))
                continue;
            std::vector<std::string> args(command.begin() + 2, command.end());
            std::vector<std::string> key;
            std::string extension;
            for (size_t i = 0; i < args.size(); ++i) {
                if (args[i] == "-o" && i + 1 < args.size()) {
                    extension = args[i + 1].substr(args[i + 1].rfind('.'));
                    args[i + 1] = work.file("chart" + extension);
                    ++i;
                    continue;
                }
                key.push_back(args[i]);
            }
            if (!ran.insert(key).second)
                continue;
            ProgramRun run;
            run.home = home.path();
            run.args = args;
            run.directory = KLV_SOURCE_DIR;
            ZBCommandResult result = zbRunProgram(run);
            EXPECT_EQ(result.status, 0) << line;
            EXPECT_EQ(result.err, "") << line;
            EXPECT_FALSE(work.read("chart" + extension).empty()) << line;
        }
    }
    EXPECT_GE(ran.size(), 20u) << make.out;
}

// The gallery's commands are those `make gallery` runs, word for word but
// for where the picture is written first.
TEST(ReadmeExamples, GalleryCommandsAreTheOnesMakeGalleryRuns)
{
    ZBCommandResult make = zbRunCommand("make -s -n -C " + zbShellQuote(KLV_SOURCE_DIR) + " gallery");
    ASSERT_TRUE(make.ran);
    ASSERT_EQ(make.status, 0) << make.err;
    std::map<std::string, std::vector<std::string>> made; // output -> arguments
    for (std::string const& line : logicalLines(CodeBlock{0, splitLines(make.out)})) {
        for (auto const& command : simpleCommands(line)) {
            if (command.empty() || !endsWith(command[0], "gallery-home/klvchart"))
                continue;
            std::vector<std::string> args(command.begin() + 1, command.end());
            for (size_t i = 0; i + 1 < args.size(); ++i)
                if (args[i] == "-o")
                    args[i + 1] = "docs/gallery/" + args[i + 1].substr(args[i + 1].rfind('/') + 1);
            made[optionValue(args, {"-o"})] = args;
        }
    }
    ASSERT_FALSE(made.empty()) << make.out;
    std::set<std::string> shown;
    for (ExampleLine const& line : exampleLines()) {
        std::string output = optionValue(line.args, {"-o", "--output"});
        if (line.kind != LineKind::Program || !startsWith(output, "docs/gallery/"))
            continue;
        shown.insert(output);
        ASSERT_TRUE(made.count(output)) << "make gallery does not make " << output;
        EXPECT_EQ(line.args, made[output]) << line.text;
    }
    for (auto const& entry : made)
        EXPECT_TRUE(shown.count(entry.first)) << "the README shows no command for " << entry.first;
}

// Every error text the README shows as a block of its own is what the
// program prints, for the run the text stands for.
TEST(ReadmeExamples, ErrorTextsAreThePrograms)
{
    ReaderMachine machine;
    ASSERT_TRUE(machine.ok());
    // The run that shows each error, in the README's machine-wide paths.
    std::map<std::string, std::vector<std::string>> const runs = {
        // No fallback font in the installation, no face of the chart's in
        // the font directories.
        {"ERR115", {"--install-dir", "/opt/klvchart", "--fonts", "/usr/share/fonts/truetype/dejavu", "-t", "Title",
                    "-n", "A;1", "-o", "c.png"}},
        // A style named by a name that is nowhere.
        {"ERR117", {"--install-dir", "/opt/klvchart", "-s", "Pie", "-n", "A;1", "-o", "c.png"}},
    };
    int shown = 0;
    for (CodeBlock const& block : codeBlocks(readmeText())) {
        std::string const& text = block.lines.front();
        if (!(startsWith(text, "ERR") && text.size() > 7 && text[6] == ':'))
            continue;
        ++shown;
        SCOPED_TRACE("README line " + std::to_string(block.line));
        std::string code = text.substr(0, 6);
        auto found = runs.find(code);
        ASSERT_NE(found, runs.end()) << "the README shows " << code << ": give this test the run that shows it";
        ProgramRun run;
        run.unsetHome = true;
        run.directory = machine.work();
        for (std::string const& arg : found->second)
            run.args.push_back(machine.mapped(arg));
        ZBCommandResult result = zbRunProgram(run);
        ASSERT_TRUE(result.ran);
        EXPECT_EQ(result.status, atoi(code.c_str() + 3));
        EXPECT_EQ(result.err, machine.mapped(text) + "\n");
    }
    EXPECT_GE(shown, 2);
}

// The command line's synopsis is the usage line of --help.
TEST(ReadmeExamples, SynopsisIsTheUsageLine)
{
    std::string synopsis;
    for (CodeBlock const& block : codeBlocks(readmeText()))
        if (startsWith(block.lines.front(), "klvchart [options]"))
            synopsis = block.lines.front();
    ASSERT_NE(synopsis, "");
    TestInstall home;
    ZBCommandResult help = zbRunProgram(home.path(), {"--help"});
    ASSERT_TRUE(help.ran);
    std::string usage = "Usage: " KLV_PROGRAM_PATH + synopsis.substr(std::string("klvchart").size()) + "\n";
    EXPECT_NE(help.err.find(usage), std::string::npos) << help.err;
}

// --- The option table ----------------------------------------------------------------------

namespace {

// The `...` pieces of a text, in order.
std::vector<std::string> backticked(std::string const& text)
{
    std::vector<std::string> pieces;
    for (size_t at = text.find('`'); at != std::string::npos;) {
        size_t end = text.find('`', at + 1);
        if (end == std::string::npos)
            break;
        pieces.push_back(text.substr(at + 1, end - at - 1));
        at = text.find('`', end + 1);
    }
    return pieces;
}

// The cells of the rows of the README table whose header row begins with
// header (the separator row left out).
std::vector<std::vector<std::string>> readmeTable(std::string const& header)
{
    std::vector<std::vector<std::string>> rows;
    bool inside = false;
    for (std::string const& line : splitLines(readmeText())) {
        if (!inside) {
            inside = startsWith(line, header);
            continue;
        }
        if (!startsWith(line, "|"))
            break;
        if (startsWith(line, "|---"))
            continue;
        std::vector<std::string> cells;
        size_t start = 1;
        for (size_t bar = line.find('|', start); bar != std::string::npos; bar = line.find('|', start)) {
            // A bar inside `...` belongs to the cell.
            if (std::count(line.begin() + long(start), line.begin() + long(bar), '`') % 2 == 1) {
                bar = line.find('|', line.find('`', bar));
                if (bar == std::string::npos)
                    break;
            }
            cells.push_back(line.substr(start, bar - start));
            start = bar + 1;
        }
        rows.push_back(cells);
    }
    return rows;
}

// The options of a listing as "names -> value": the names joined by
// spaces, the value placeholder ("" for none).
using OptionListing = std::map<std::string, std::string>;

OptionListing helpOptions(std::string const& usage)
{
    OptionListing options;
    for (std::string const& line : splitLines(usage)) {
        if (!startsWith(line, "  -"))
            continue;
        std::vector<std::string> names;
        std::string value;
        for (ShellWord const& word : shellWords(line)) {
            if (word.text[0] == '-') {
                names.push_back(word.text);
                value.clear();
            } else {
                value += (value.empty() ? "" : " ") + word.text;
            }
        }
        options[names.size() > 1 ? names[0] + " " + names[1] : names[0]] = value;
    }
    return options;
}

OptionListing readmeOptions()
{
    OptionListing options;
    for (auto const& row : readmeTable("| Option | Value |")) {
        if (row.size() < 2)
            continue;
        std::vector<std::string> names = backticked(row[0]);
        std::vector<std::string> values = backticked(row[1]);
        std::string key;
        for (std::string const& name : names)
            key += (key.empty() ? "" : " ") + name;
        options[key] = values.empty() ? "" : values[0];
    }
    return options;
}

std::string helpText()
{
    TestInstall home;
    ZBCommandResult help = zbRunProgram(home.path(), {"--help"});
    return help.err;
}

} // namespace

// The README's table lists every option that --help lists, with the same
// names and value, and no other.
TEST(ReadmeOptions, TableListsTheOptionsOfHelp)
{
    OptionListing help = helpOptions(helpText());
    OptionListing readme = readmeOptions();
    ASSERT_GE(help.size(), 40u);
    EXPECT_EQ(readme, help);
    // The options with one name only are listed too.
    for (char const* option : {"-int", "-utf8", "--rawversion"})
        EXPECT_EQ(help.count(option), 1u) << option;
}

// --help and -v write on standard error and end with status 1,
// --rawversion on standard output with status 0, as the README says.
TEST(ReadmeOptions, HelpAndVersionStreamsAndStatuses)
{
    EXPECT_README_SAYS("`klvchart --help` lists the options (the table under \"Options\" below) and `klvchart -v` "
                       "prints the version banner, both on standard error and with exit status 1; `klvchart "
                       "--rawversion` prints the bare version number (`4.1.0.0`, no line feed after it) on "
                       "standard output with status 0.");
    TestInstall home;
    for (char const* option : {"--help", "-v"}) {
        ZBCommandResult run = zbRunProgram(home.path(), {option});
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.status, 1) << option;
        EXPECT_EQ(run.out, "") << option;
        EXPECT_NE(run.err, "") << option;
    }
    ZBCommandResult raw = zbRunProgram(home.path(), {"--rawversion"});
    EXPECT_EQ(raw.status, 0);
    EXPECT_EQ(raw.out, "4.1.0.0");
    EXPECT_EQ(raw.err, "");
}

// --- The batch protocol --------------------------------------------------------------------

namespace {

// An installation whose styles are the bundled ones.
class BundledInstall : public TestInstall {
public:
    BundledInstall()
    {
        for (std::string const& name : directoryNames(KLV_SOURCE_DIR "/samples"))
            if (endsWith(name, ".kcs"))
                symlink((KLV_SOURCE_DIR "/samples/" + name).c_str(), dir().file("styles/" + name).c_str());
    }
};

// The answers of a batch that sends lines, run in directory.
ZBCommandResult runBatch(BundledInstall const& home, std::string const& directory,
                         std::vector<std::string> const& lines)
{
    std::string input;
    for (std::string const& line : lines)
        input += line + "\n";
    ZBTempDir in;
    in.write("in.txt", input);
    ProgramRun run;
    run.home = home.path();
    run.args = {"-int"};
    run.input = in.file("in.txt");
    run.directory = directory;
    return zbRunProgram(run);
}

std::string joinedLines(std::vector<std::string> const& lines)
{
    std::string text;
    for (std::string const& line : lines)
        text += line + "\n";
    return text;
}

} // namespace

// The transcript of the batch section is what the program answers, its
// ExportAsFile writes the picture the README describes, and the answer to
// a style not found is the one shown.
TEST(ReadmeBatch, TranscriptIsWhatTheProgramAnswers)
{
    BundledInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    std::vector<std::string> sent, answered;
    for (auto const& row : readmeTable("| Client sends | Command | Program answers |")) {
        ASSERT_GE(row.size(), 3u);
        for (std::string const& piece : backticked(row[0]))
            sent.push_back(piece);
        for (std::string const& piece : backticked(row[2]))
            answered.push_back(piece);
    }
    ASSERT_GE(sent.size(), 10u) << "the README's transcript was not found";
    ZBCommandResult run = runBatch(home, work.path(), sent);
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, joinedLines(answered));
    EXPECT_EQ(run.err, "");

    EXPECT_README_SAYS("writes `units.png`, a 480 x 360 pie of three slices");
    EXPECT_EQ(pngSize(work.read("units.png")), std::make_pair(480, 360));

    // "Had the style not been found, the answer to `2`, `nosuch` would have
    // been `6`, then `File not found: nosuch.kcs`".
    std::string flat = flatReadme();
    size_t at = flat.find("Had the style not been found");
    ASSERT_NE(at, std::string::npos);
    size_t would = flat.find("would have been", at);
    size_t end = flat.find("and the batch would have ended", at);
    ASSERT_NE(end, std::string::npos);
    std::vector<std::string> request = backticked(flat.substr(at, would - at));
    std::vector<std::string> answer = backticked(flat.substr(would, end - would));
    ZBCommandResult missing = runBatch(home, work.path(), request);
    EXPECT_EQ(missing.out, joinedLines(answer));
}

// Every export draws from the style as loaded: a colour override emptied, an
// axis range reset, leave the chart the one drawn without them.
TEST(ReadmeBatch, AnOverrideRemovedLeavesNothingBehind)
{
    EXPECT_README_SAYS("Every export draws from the style as it was loaded, with the settings and data as they "
                       "stand, so a chart never depends on the ones made before it: an override removed or an "
                       "axis range reset leaves nothing of itself behind.");
    EXPECT_README_SAYS("an empty text removes the override.");
    EXPECT_README_SAYS("| 49 | ResetAxisBounds | int: axis (back to the style's range) | |");
    BundledInstall home;
    ZBTempDir work;
    std::vector<std::string> const setUp = {"2", "column", "27", "a;b", "41", "0", "1;2", "10", "0", "52", "svg"};
    std::vector<std::string> sent = setUp;
    sent.insert(sent.end(), {"56", "plain.svg", "72", "0", "navy", "56", "navy.svg", "72", "0", "", "56",
                             "removed.svg", "47", "1", "10", "56", "ranged.svg", "49", "1", "56", "reset.svg"});
    ZBCommandResult run = runBatch(home, work.path(), sent);
    ASSERT_TRUE(run.ran);
    ASSERT_EQ(run.out, joinedLines(std::vector<std::string>(14, "0")));
    std::string const plain = work.read("plain.svg");
    std::vector<SvgToCheck> documents;
    for (char const* name : {"plain.svg", "navy.svg", "removed.svg", "ranged.svg", "reset.svg"})
        documents.push_back({work.read(name), {}, false});
    for (SvgChecked const& checked : svgCheckAll(documents))
        EXPECT_EQ(checked.problems, "ok");
    // The override and the range were drawn...
    EXPECT_NE(work.read("navy.svg").find("fill=\"#000080\""), std::string::npos);
    EXPECT_EQ(plain.find("fill=\"#000080\""), std::string::npos);
    EXPECT_NE(work.read("ranged.svg"), plain);
    // ...and left nothing behind once removed.
    EXPECT_EQ(work.read("removed.svg"), plain);
    EXPECT_EQ(work.read("reset.svg"), plain);
}

// The failure codes as the README lists them: a series that does not exist
// is no failure of the value getters and setters, only of GetSeriesCaption;
// a negative index fails every one; a style not found is 6, a data file
// not found 18.
TEST(ReadmeBatch, FailureCodesAreTheOnesListed)
{
    EXPECT_README_SAYS("3 a negative series index, or in GetSeriesCaption the index of no series (the value "
                       "getters answer `0` for a series that does not exist, and the setters make it)");
    EXPECT_README_SAYS("6 to 9 a style of LoadStyle not found");
    EXPECT_README_SAYS("18 data import failed (SetDataFromTxtFile, among others for a data file not found; its "
                       "message names the file and says why, such as \"no such file\" or \"it is empty\")");
    BundledInstall home;
    ZBTempDir work;
    struct Case {
        std::vector<std::string> sent;
        std::string answer; // the whole answer
    };
    std::vector<Case> const cases = {
        // Series 5 does not exist: the getters of X, Y and Z values answer 0.
        {{"41", "0", "1;2;3", "45", "5", "0", "44", "5", "0", "71", "5", "0", "0"}, "0\n0\n0\n0\n0\n0\n0\n0\n"},
        // Setters make the series they name.
        {{"35", "7", "x", "69", "4", "1", "37", "0"}, "0\n0\n2\n0\n0\n"},
        {{"36", "5"}, "\n3\nInvalid Series index: 5\n"},
        {{"45", "-1", "0"}, "0\n3\nInvalid Series index: -1\n"},
        {{"72", "-1", "red"}, "3\nInvalid Series index: -1\n"},
        {{"2", "nosuch"}, "6\nFile not found: nosuch.kcs\n"},
        {{"26", "nosuch.txt", "0", "1", "1"}, "18\nData Import from text file failed: nosuch.txt: no such file\n"},
        {{"26", "/dev/null", "0", "1", "1"}, "18\nData Import from text file failed: /dev/null: it is empty\n"},
    };
    for (Case const& c : cases) {
        ZBCommandResult run = runBatch(home, work.path(), c.sent);
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.out, c.answer) << c.sent[0];
    }
}

// In the quiet mode after a failure, the getters of data and of the
// cache's chart answer placeholders, the getters of settings their values.
TEST(ReadmeBatch, QuietModeGettersAfterAFailure)
{
    EXPECT_README_SAYS("the getters of data (GetCategory, GetSeriesCaption, GetSeriesCount, GetValuesCount and "
                       "the value getters) answer `0` or an empty line, while the getters of settings (GetVersion, "
                       "GetTitle, GetWidth, GetSeparators, GetHTTPContentType and the others) answer the real "
                       "values");
    EXPECT_README_SAYS("in the quiet mode ExportAsBinary delivers 0 bytes, ExportAsFile an empty file, and "
                       "GetHTMLTag and GetOutputLocation an empty line.");
    BundledInstall home;
    ZBTempDir work;
    work.mkdir("www");
    std::vector<std::string> const setUp = {"57", work.file("www"), "18", "Hello", "27", "a;b", "35", "0", "North",
                                            "41", "0", "1;2", "68", "0", "2", "nosuch"};
    struct Getter {
        std::vector<std::string> sent;
        std::string answer; // its value line
    };
    std::vector<Getter> const getters = {
        {{"30", "0"}, ""},     {{"36", "0"}, ""}, {{"37"}, "0"}, {{"38"}, "0"}, {{"45", "0", "1"}, "0"},
        {{"58"}, ""},          {{"59"}, ""},      {{"1"}, "4.1.0.0"}, {{"19"}, "Hello"}, {{"5"}, "600"},
        {{"23"}, ";"},         {{"60"}, "application/x-shockwave-flash"},
    };
    std::vector<std::string> sent = setUp;
    std::string expected = "0\n0\n0\n0\n0\n0\n0\n"; // the set-up, the failing LoadStyle answered 0
    for (Getter const& getter : getters) {
        sent.insert(sent.end(), getter.sent.begin(), getter.sent.end());
        expected += getter.answer + "\n0\n";
    }
    ZBCommandResult run = runBatch(home, work.path(), sent);
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.out, expected);
}

// A command whose argument fails reads its other argument lines all the
// same: in the quiet mode none of them runs as a request.
TEST(ReadmeBatch, AFailedArgumentLeavesNoLineForARequest)
{
    EXPECT_README_SAYS("A line is always read to its line feed, and a command reads all its argument lines even "
                       "when one of them fails (an array's texts once its count is a number), so the next line is "
                       "always the next request or argument.");
    BundledInstall home;
    ZBTempDir work;
    // SetSeriesValueColor with a series that is no number, then Quit; its
    // value index and colour would run ExportAsFile if read as requests.
    ZBCommandResult run = runBatch(home, work.path(), {"68", "0", "73", "x", "56", "evil.swf", "1", "0"});
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.out, "0\n0\n4.1.0.0\n0\n0\n");
    EXPECT_FALSE(work.exists("evil.swf"));
}

// What the batch answers when a chart finds no memory, in each mode; the
// runs under a memory limit that hold it, every format and export in every
// mode, are BatchOutOfMemory's and CommandLineOutOfMemory's
// (out_of_memory_test.cpp).
TEST(ReadmeBatch, MemoryFailuresAsTheReadmeSays)
{
    EXPECT_README_SAYS("the movie ends with error 116, a picture with 139, an SVG or PDF document with 122, each "
                       "message ending in \": out of memory\", and the batch protocol answers failure 11 with a "
                       "message that names what was being made: \"Internal Error while generating the picture: out "
                       "of memory\" (or the movie, the SVG document, the PDF document).");
    EXPECT_README_SAYS("In the debug mode ExportAsBinary and ExportAsFile deliver instead the error chart that shows "
                       "this message where there is memory for it (an SVG document's error chart is the chart "
                       "itself, so an SVG gets none), and no such error chart is ever cached; without one the "
                       "failure is answered as in the normal mode and the batch goes on.");
    EXPECT_README_SAYS("an export that cannot deliver one either (no memory for it, see \"What the system does not "
                       "do\") is answered with the failure's code and message as in the normal mode, writes no file, "
                       "and the batch goes on;");
}

// --- The command line's statements -----------------------------------------------------------

// The cache knows a style by its name and the second it was changed: a
// style replaced within the same second, and a change of font
// directories, serve the chart made before; a style changed in another
// second makes a new one.
TEST(ReadmeClaims, CacheKnowsTheStyleByNameAndSecond)
{
    EXPECT_README_SAYS("The cache knows a chart by its options, texts and data and by its style file's name as "
                       "given and modification time in whole seconds, not by the style's content, and the fonts "
                       "and font directories do not count");
    EXPECT_README_SAYS("Clear the cache (`--clear-cache`, or ClearCache in the batch protocol) after changing a "
                       "style or a font.");
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    work.mkdir("www");
    work.mkdir("fonts");
    auto setStyle = [&](char const* sample, long nanoseconds, time_t second) {
        ASSERT_TRUE(work.write("s.kcs", zbReadTestFile(std::string(KLV_SOURCE_DIR "/samples/") + sample)));
        struct timespec times[2] = {{second, nanoseconds}, {second, nanoseconds}};
        ASSERT_EQ(utimensat(AT_FDCWD, work.file("s.kcs").c_str(), times, 0), 0);
    };
    auto location = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"--doc-root", work.file("www"), "--output-loc", "-s", work.file("s.kcs"),
                                         "-f", "png", "-n", "Region;a;b\\nNorth;1;2"};
        args.insert(args.end(), extra.begin(), extra.end());
        ZBCommandResult run = zbRunProgram(home.path(), args);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    };
    setStyle("column.kcs", 100000000, 1700000000);
    std::string first = location({});
    ASSERT_FALSE(first.empty());
    std::string chart = work.read("www" + first.substr(0, first.size() - 1));
    setStyle("pie.kcs", 800000000, 1700000000);
    EXPECT_EQ(location({}), first);
    EXPECT_EQ(location({"--fonts", work.file("fonts")}), first);
    EXPECT_TRUE(work.read("www" + first.substr(0, first.size() - 1)) == chart);
    setStyle("pie.kcs", 0, 1700000001);
    EXPECT_NE(location({}), first);
}

// The HTML tag's lines: the comment, then the element, which ends with a
// line feed for pictures and without one for movies and documents.
TEST(ReadmeClaims, HtmlTagsEndAsTheReadmeSays)
{
    EXPECT_README_SAYS("the line `<!-- Kelvo Chart HTML tag -->`, then an `<img>` for a PNG, JPEG or BMP picture "
                       "that ends with a line feed, or an `<embed>` for a movie or an `<object>` for an SVG or PDF "
                       "document that ends without one");
    TestInstall home;
    ZBTempDir work;
    work.mkdir("www");
    struct Case {
        char const* format;
        char const* element;
        bool lineFeed;
    };
    for (Case const& c : std::vector<Case>{{"png", "<img ", true},
                                           {"jpg", "<img ", true},
                                           {"bmp", "<img ", true},
                                           {"swf", "<embed ", false},
                                           {"svg", "<object ", false},
                                           {"pdf", "<object ", false}}) {
        ZBCommandResult run =
            zbRunProgram(home.path(), {"--doc-root", work.file("www"), "--html-tag", "-f", c.format, "-n", "A;1"});
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.status, 0) << run.err;
        std::string const comment = "<!-- Kelvo Chart HTML tag -->\n";
        EXPECT_EQ(run.out.substr(0, comment.size()), comment) << c.format;
        EXPECT_EQ(run.out.substr(comment.size(), strlen(c.element)), c.element) << c.format;
        EXPECT_EQ(!run.out.empty() && run.out.back() == '\n', c.lineFeed) << c.format;
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), c.lineFeed ? 2 : 1) << c.format;
    }
}

// An empty argument is passed over: an empty data file name reads standard
// input.
TEST(ReadmeClaims, EmptyDataFileNameReadsStandardInput)
{
    EXPECT_README_SAYS("An empty argument is passed over, so an empty data file name (`klvchart -o c.png \"\"`, "
                       "or `\"$FILE\"` with `FILE` unset) reads standard input too.");
    TestInstall home;
    ZBTempDir work;
    work.write("data.txt", "Region;a;b\nNorth;3;5\n");
    ProgramRun fromInput;
    fromInput.home = home.path();
    fromInput.input = work.file("data.txt");
    fromInput.args = {"-o", work.file("a.svg"), ""};
    ZBCommandResult read = zbRunProgram(fromInput);
    EXPECT_EQ(read.status, 0) << read.err;
    ZBCommandResult named = zbRunProgram(home.path(), {"-o", work.file("b.svg"), work.file("data.txt")});
    EXPECT_EQ(named.status, 0) << named.err;
    ZBCommandResult empty = zbRunProgram(home.path(), {"-o", work.file("c.svg"), "-n", ""});
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_TRUE(work.read("a.svg") == work.read("b.svg"));
    EXPECT_FALSE(work.read("a.svg") == work.read("c.svg")) << "the data was not read";
}

namespace {

// The chart data that the command line makes of args.
struct ImportedData {
    FCChartArea area;
    FCRawSheet sheet;
    FCRSDataSource source;
    FCData data;

    bool import(std::vector<std::wstring> const& args)
    {
        FCGenCmdLine record;
        if (zbParseArgs(record, args).stop != kFCGenParseDone)
            return false;
        if (!fcGenImportData(record, sheet, area.style->plotAreaStyle, nullptr))
            return false;
        source.buildRefs(&sheet, area.style);
        data.setFromDataSource(&source, &sheet, false);
        return true;
    }
    std::vector<double> values(int series) const
    {
        std::vector<double> out;
        FCDataValues const& y = data.series.data[series]->y;
        for (int i = 0; i < y.values.count; ++i)
            out.push_back(y.values.data[i].missing ? -999 : y.values.data[i].value);
        return out;
    }
};

} // namespace

// Data that gives a wrong chart is warned of in one line, the chart and
// the status kept; failing outputs and styles name their cause.
TEST(ReadmeClaims, WarningsAndCausesAsTheReadmeSays)
{
    EXPECT_README_SAYS("warned of in one line on standard error, `klvchart: warning: ` and what was seen, with the "
                       "option that reads it");
    EXPECT_README_SAYS("The chart, standard output and the exit status stay as without the warning");
    EXPECT_README_SAYS("Errors 118 and 119 name the style file after the text; 121 and 122 add the system's reason "
                       "after the file name (such as \"no such directory\"");
    EXPECT_README_SAYS("138 lists every format name (swf,jpg,png,bmp,svg,pdf)");
    TestInstall home;
    ZBTempDir work;
    work.write("commas.txt", "Region,a,b\nNorth,3,5\n");
    work.write("plain.txt", "Region;a;b\nNorth;3;5\n");
    ZBCommandResult warned = zbRunProgram(home.path(), {"-o", work.file("a.svg"), work.file("commas.txt")});
    EXPECT_EQ(warned.status, 0);
    EXPECT_EQ(warned.err.rfind("klvchart: warning: ", 0), 0u) << warned.err;
    EXPECT_EQ(std::count(warned.err.begin(), warned.err.end(), '\n'), 1) << warned.err;
    EXPECT_FALSE(work.read("a.svg").empty());
    // A file of blank lines is warned of; an empty one is an error.
    EXPECT_README_SAYS("no data at all (a file of blank lines or empty standard input; an empty file ends the run "
                       "with error 110)");
    work.write("blank.txt", "\n\n");
    work.write("empty.txt", "");
    ZBCommandResult blank = zbRunProgram(home.path(), {"-o", work.file("e.svg"), work.file("blank.txt")});
    EXPECT_EQ(blank.status, 0);
    EXPECT_EQ(blank.err.rfind("klvchart: warning: ", 0), 0u) << blank.err;
    ZBCommandResult empty = zbRunProgram(home.path(), {"-o", work.file("f.svg"), work.file("empty.txt")});
    EXPECT_EQ(empty.status, 110) << empty.err;
    EXPECT_README_SAYS("an `--axis-min` or `--axis-max` that leaves no range between the axis's minimum and maximum "
                       "when both are fixed (the other by the option or the style)");
    ZBCommandResult bounds = zbRunProgram(
        home.path(), {"--axis-min", "1", "5", "--axis-max", "1", "2", "-o", work.file("g.svg"), work.file("plain.txt")});
    EXPECT_EQ(bounds.status, 0);
    EXPECT_NE(bounds.err.find("warning: the bounds of axis 1 leave no range"), std::string::npos) << bounds.err;
    // The common tables read wrong: one line each, none with the option
    // that reads it where there is one.
    EXPECT_README_SAYS("words and no numbers where the values stand, lines ended by a carriage return alone, lines "
                       "that end with a delimiter (which no option reads), cells in double quotes split at a "
                       "delimiter they hold (quotes are not read)");
    EXPECT_README_SAYS("years in the first column or row read as values (`-tc true`, `-tr true`)");
    struct Table {
        char const* text;
        std::vector<std::string> options;
        std::vector<std::string> reading; // the options that read it; empty for none
        char const* words;                // what the warning names
    } const tables[] = {
        {"Region;Jan;Feb;\nNorth;3;5;\n", {}, {}, "end with the delimiter ';'"},
        {"Name,a,b\n\"North, Inc\",3,5\n", {"-d", ","}, {}, "quotes are not read"},
        {"Region;a;b\nNorth;x;y\n", {}, {}, "words and no numbers"},
        {"Year;North;South\n2023;3;5\n2024;4;6\n", {"-sc"}, {"-sc", "-tc", "true"}, "years such as 2023"},
        {"Region;2023;2024\nNorth;3;5\n", {}, {"-tr", "true"}, "years such as 2023"},
    };
    for (Table const& table : tables) {
        work.write("table.txt", table.text);
        std::vector<std::string> args = table.options;
        for (std::string const& arg : {std::string("-o"), work.file("t.svg"), work.file("table.txt")})
            args.push_back(arg);
        ZBCommandResult run = zbRunProgram(home.path(), args);
        EXPECT_EQ(run.status, 0) << table.text;
        EXPECT_EQ(run.err.rfind("klvchart: warning: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(table.words), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        if (table.reading.empty())
            continue;
        args = table.reading;
        for (std::string const& arg : {std::string("-o"), work.file("t.svg"), work.file("table.txt")})
            args.push_back(arg);
        ZBCommandResult read = zbRunProgram(home.path(), args);
        EXPECT_EQ(read.status, 0) << table.text;
        EXPECT_EQ(read.err, "") << table.text;
    }
    EXPECT_README_SAYS("A style that draws something without data, such as the bundled `samples/annotations.kcs` "
                       "with `-n \"\"`, gives no warning for having no data.");
    ZBCommandResult shapes = zbRunProgram(
        home.path(), {"-s", KLV_SOURCE_DIR "/samples/annotations.kcs", "-n", "", "-o", work.file("s.svg")});
    EXPECT_EQ(shapes.status, 0);
    EXPECT_EQ(shapes.err, "");
    ZBCommandResult quiet = zbRunProgram(home.path(), {"-o", work.file("b.svg"), work.file("plain.txt")});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    ZBCommandResult noDir = zbRunProgram(home.path(), {"-o", work.file("none/c.svg"), work.file("plain.txt")});
    EXPECT_EQ(noDir.status, 121);
    EXPECT_EQ(noDir.err, "ERR121: Unable to create file " + work.file("none/c.svg") + ": no such directory\n");
    ZBCommandResult format = zbRunProgram(home.path(), {"-f", "gif", "-o", work.file("d.gif"), work.file("plain.txt")});
    EXPECT_EQ(format.status, 138);
    EXPECT_EQ(format.err, "ERR138: Incorrect usage: invalid format name (swf,jpg,png,bmp,svg,pdf)\n");
}

// What stands before a number is passed over unless it holds a letter; a
// title keeps its quotes.
TEST(ReadmeClaims, NumbersPassOverWhatStandsBeforeThemTitlesKeepQuotes)
{
    EXPECT_README_SAYS("(`\"12\"`, `$5` and `(7)` read 12, 5 and 7, not -7)");
    EXPECT_README_SAYS("A title keeps its quotes: the line `\"North\";12` is the series `\"North\"`.");
    EXPECT_README_SAYS("has the four cells `S`, `\"1`, `5\"` and `3`, which read as `S`, 1, 5 and 3");
    ImportedData quoted;
    ASSERT_TRUE(quoted.import({L"-n", L"Region;a;b;c;d\\n\"North\";\"12\";$5;(7);12abc"}));
    ASSERT_EQ(quoted.data.series.count, 1);
    EXPECT_EQ(zbWide(quoted.data.series.data[0]->caption), L"\"North\"");
    EXPECT_EQ(quoted.values(0), (std::vector<double>{12, 5, 7, 12}));

    ImportedData commas;
    ASSERT_TRUE(commas.import({L"-d", L",", L"-n", L"R,a,b,c\\nS,\"1,5\",3"}));
    ASSERT_EQ(commas.data.series.count, 1);
    EXPECT_EQ(zbWide(commas.data.series.data[0]->caption), L"S");
    EXPECT_EQ(commas.values(0), (std::vector<double>{1, 5, 3}));
}

// The bundled combination style: the first two series columns, every
// other one a line.
TEST(ReadmeClaims, CombinationStyleDrawsTwoColumnsThenLines)
{
    EXPECT_README_SAYS("The bundled combination style draws the first two series as columns and every further "
                       "series as a line, so a chart of one or two series has no line.");
    for (int count : {1, 2, 3, 13}) {
        SCOPED_TRACE(count);
        std::wstring rows = L"Region;a;b";
        for (int i = 0; i < count; ++i)
            rows += L"\\nS" + std::to_wstring(i) + L";" + std::to_wstring(i + 1) + L";" + std::to_wstring(i + 2);
        FCGenCmdLine record;
        ASSERT_EQ(zbParseArgs(record, {L"-s", KLV_SOURCE_DIR L"/samples/combination.kcs", L"-n", rows}).stop,
                  kFCGenParseDone);
        FCData data;
        FCChartArea* area = fcGenMakeChart(record, ZBStringW(), nullptr, data);
        ASSERT_NE(area, nullptr);
        ASSERT_EQ(data.series.count, count);
        area->assignSeriesToPlots(data.series.count, &data);
        FCPlotAreaStyle const* plots = area->style->plotAreaStyle;
        for (int series = 0; series < count; ++series) {
            int type = -1;
            for (int p = 0; p < plots->plotStyles.count; ++p) {
                ZBTArray<int> const& listed = plots->plotStyles.data[p]->seriesIndices;
                if (std::find(listed.data, listed.data + listed.count, series) != listed.data + listed.count)
                    type = plots->plotStyles.data[p]->plotType;
            }
            EXPECT_EQ(type, series < 2 ? kFCPlotColumn : kFCPlotLine) << "series " << series;
        }
        delete area;
    }
}

// line-events: every value's label shows in the movie without a pointer
// over it, and a value's button grows its marker by a fifth while the
// pointer is over it.
TEST(ReadmeClaims, LineEventsLabelsShowAndMarkersGrowUnderThePointer)
{
    EXPECT_README_SAYS("while the pointer is over a value its marker grows by a fifth");
    EXPECT_README_SAYS("The labels show all the time, in the movie as in pictures, SVG and PDF documents");
    TestInstall home;
    ZBTempDir work;
    ZBCommandResult run = zbRunProgram(home.path(), {"-s", KLV_SOURCE_DIR "/samples/line-events.kcs", "-o",
                                                     work.file("c.swf"), KLV_SOURCE_DIR "/samples/quarters.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string bytes = work.read("c.swf");
    SwfMovie movie = swfWalk(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(movie.ok()) << movie.report();

    // The characters placed on a timeline, outside the buttons.
    std::set<int> placed;
    for (SwfPlacement const& placement : movie.placements)
        placed.insert(placement.id);
    std::vector<SwfCharacter const*> buttons = movie.definitions(34);
    EXPECT_EQ(buttons.size(), 12u) << "three series of four quarters";
    int const grown = 78643; // 1.2 in 16.16
    for (SwfCharacter const* button : buttons) {
        int markers = 0;
        int labels = 0;
        for (size_t r = 0; r < button->buttonStates.size(); ++r) {
            SwfCharacter const* shown = movie.character(button->buttonIds[r]);
            // The value's label, which the button shows under the pointer,
            // is on the timeline as well.
            if (shown && (shown->code == 11 || shown->code == 33)) {
                ++labels;
                EXPECT_EQ(placed.count(shown->id), 1u) << "button " << button->id << ": a label shown only under the pointer";
            }
            bool shape = shown && (shown->code == 2 || shown->code == 22 || shown->code == 32 || shown->code == 83);
            bool over = (button->buttonStates[r] & 0x02) != 0 && (button->buttonStates[r] & 0x01) == 0;
            if (shape && over && std::abs(button->buttonMatrices[r].scaleX - grown) <= 1
                && std::abs(button->buttonMatrices[r].scaleY - grown) <= 1)
                ++markers;
        }
        EXPECT_EQ(markers, 1) << "button " << button->id;
        EXPECT_GE(labels, 1) << "button " << button->id;
    }
}

class ReadmeCharts : public ProgramFontsTest {};

// Category names beside a zero line inside the plot: at the line, fitted
// to the room from it to the chart's edge, or outside the plot where the
// line leaves them too little room.
TEST_F(ReadmeCharts, NamesStandBesideTheZeroLineOrOutsideThePlot)
{
    EXPECT_README_SAYS("Where negative values put the zero line inside the plot, the category names stand beside "
                       "that line and give way as above to the room from the line to the chart's edge. Where the "
                       "line leaves them less room than the plot's edge would and they show more of the names "
                       "there, they stand outside the plot along that edge instead");
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    // Long names of twelve categories, their values of one sign but every
    // fourth, a small one of the other.
    auto names = [](int sign) {
        std::wstring row = L"Region";
        std::wstring values = L"\\nProfit";
        for (int i = 0; i < 12; ++i) {
            row += L";Area " + std::to_wstring(i) + L" with the neighbouring islands and the coasts of the sea";
            values += L";" + std::to_wstring(i % 4 == 1 ? -sign * 10 : sign * (60 + 10 * i));
        }
        return row + values;
    };
    struct Case {
        std::wstring style;
        std::wstring data;
        bool outside; // the names stand outside the plot, not at the line
    };
    std::vector<Case> const cases = {
        // The line near the left edge of the bars (the README's bar chart
        // with -8): outside; near the bottom of columns: outside.
        {L"bar", L"Region;Northern Europe and Scandinavia;Southern Europe and the Balkans;North America and "
                 L"Canada;South America and Caribbean\\nProfit;120;-8;60;140\\nCosts;60;90;110;70",
         true},
        {L"column", names(1), true},
        // The line near the top of mostly negative columns, near the right
        // end of mostly negative bars: at the line.
        {L"column", names(-1), false},
        {L"bar", names(-1), false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.style.begin(), c.style.end()) + (c.outside ? " outside" : " at the line"));
        FCGenCmdLine record;
        std::wstring style = KLV_SOURCE_DIR L"/samples/" + c.style + L".kcs";
        ASSERT_EQ(zbParseArgs(record, {L"-s", style, L"-n", c.data}).stop, kFCGenParseDone);
        FCData data;
        FCChartArea* area = fcGenMakeChart(record, ZBStringW(home.path().c_str()), nullptr, data);
        ASSERT_NE(area, nullptr);
        fcGenOutputChart(record, *area, data, ZBStringW(work.file("c.png").c_str()));
        FCPlotArea const& plot = *area->plotArea;
        FGRect const& inner = plot.inner;
        bool bars = c.style == L"bar";
        FCAxis const& axis = bars ? static_cast<FCAxis const&>(plot.vAxis1) : plot.hAxis1;
        // The zero line: the vertical axis of bars, the horizontal of columns.
        int32_t line = bars ? plot.vAxis1.position : plot.hAxis1.position;
        ASSERT_GT(axis.labels.count, 0);
        for (int i = 0; i < axis.labels.count; ++i) {
            FCAxis::AxisLabel const& label = *axis.labels.data[i];
            if (label.hidden)
                continue;
            if (bars)
                EXPECT_EQ(label.right < inner.xmin, c.outside) << i << ": " << label.left << ".." << label.right;
            else
                EXPECT_EQ(label.top > inner.ymax, c.outside) << i << ": " << label.top << ".." << label.bottom;
            if (!c.outside) {
                // Beside the line, on the side of the negative values.
                if (bars)
                    EXPECT_LT(label.right, line) << i;
                else
                    EXPECT_GT(label.top, line) << i;
            }
        }
        delete area;
    }
}
