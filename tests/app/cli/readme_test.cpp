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
// A statement is checked against what it claims: the values it gives (a
// number, a code, a name, an example's requests and answers) are read out of
// the README's text (readmeClaims) and compared with what the program does,
// so that a README edit that contradicts the program fails here, not only
// one that drops the words looked for.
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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <png.h>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/api/batch_commands.h"
#include "app/api/batch_fixtures.h"
#include "app/api/gen.h"
#include "app/api/gen_failures.h"
#include "app/api/shown_text.h"
#include "app/api/gen_budget.h"
#include "app/cli/error_codes.h"
#include "app/cli/gen_run.h"
#include "app/cli/run_warnings.h"
#include "app/cache/cache_fixtures.h"
#include "app/cache/cache_settings.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/data_source.h"
#include "chart/document/raw_sheet.h"
#include "chart/document/style_file.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/title_style.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/series_style.h"
#include "chart/layout/plots/plot_line.h"
#include "chart/styles/plot_style_kinds.h"
#include "export/svg/svg_check.h"
#include "media/picture_fixtures.h"
#include "name_crossings.h"
#include "player/model/player_setup.h"
#include "program_fixtures.h"
#include "seen_labels.h"
#include "scene/node.h"
#include "scene/shape.h"
#include "support/as_other_user.h"
#include "support/peak_memory.h"
#include "support/render_compare.h"
#include "support/string_probe.h"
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

// The texts that stand in the README where pattern has "{}": the other
// parts of pattern are looked up as EXPECT_README_SAYS looks up a phrase,
// and each "{}" takes the text up to the next part (at most 300
// characters). A pattern neither begins nor ends with "{}". When the
// README says no such thing, the test fails naming the pattern, and the
// texts are empty.
std::vector<std::string> readmeClaims(std::string const& pattern)
{
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        size_t hole = pattern.find("{}", start);
        parts.push_back(pattern.substr(start, hole == std::string::npos ? std::string::npos : hole - start));
        if (hole == std::string::npos)
            break;
        start = hole + 2;
    }
    std::string const flat = flatReadme();
    for (size_t at = flat.find(parts[0]); at != std::string::npos; at = flat.find(parts[0], at + 1)) {
        std::vector<std::string> texts;
        size_t from = at + parts[0].size();
        for (size_t i = 1; i < parts.size(); ++i) {
            size_t next = flat.find(parts[i], from);
            if (next == std::string::npos || next - from > 300)
                break;
            texts.push_back(flat.substr(from, next - from));
            from = next + parts[i].size();
        }
        if (texts.size() + 1 == parts.size())
            return texts;
    }
    ADD_FAILURE() << "README.md no longer says \"" << pattern << "\" ({} standing for what the test reads): "
                  << "change this test with it";
    return std::vector<std::string>(parts.size() - 1);
}

std::string trimmed(std::string const& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The pieces of text between the separators.
std::vector<std::string> splitAt(std::string const& text, std::string const& separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// The names of a list such as "A, B, C and D".
std::vector<std::string> listedNames(std::string const& list)
{
    std::vector<std::string> names;
    for (std::string const& piece : splitAt(list, ", "))
        for (std::string const& name : splitAt(piece, " and "))
            names.push_back(trimmed(name));
    return names;
}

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

// A PNG's width and height from its header; (0, 0) when it has none.
std::pair<int, int> pngSize(std::string const& bytes)
{
    if (bytes.size() < 24 || !zbHasFormatMagic(bytes, "png"))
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
        EXPECT_TRUE(zbHasFormatMagic(bytes, format)) << output << " is no " << format << " file";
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

// --help and -v write on standard error and end with the status the
// README gives, --rawversion the version it shows on standard output with
// its status.
TEST(ReadmeOptions, HelpAndVersionStreamsAndStatuses)
{
    std::vector<std::string> claim =
        readmeClaims("`klvchart --help` lists the options (the table under \"Options\" below) and `klvchart -v` "
                     "prints the version banner, both on standard error and with exit status {}; `klvchart "
                     "--rawversion` prints the bare version number (`{}`, no line feed after it) on standard "
                     "output with status {}.");
    TestInstall home;
    for (char const* option : {"--help", "-v"}) {
        ZBCommandResult run = zbRunProgram(home.path(), {option});
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.status, atoi(claim[0].c_str())) << option;
        EXPECT_EQ(run.out, "") << option;
        EXPECT_NE(run.err, "") << option;
    }
    ZBCommandResult raw = zbRunProgram(home.path(), {"--rawversion"});
    EXPECT_EQ(raw.status, atoi(claim[2].c_str()));
    EXPECT_EQ(raw.out, claim[1]);
    EXPECT_EQ(raw.err, "");
}

namespace {

std::string upperCase(std::string text)
{
    for (char& c : text)
        c = char(toupper(static_cast<unsigned char>(c)));
    return text;
}

// What the command line makes of args; the parse must end well.
std::unique_ptr<FCGenCmdLine> parsed(std::vector<std::string> const& args)
{
    std::unique_ptr<FCGenCmdLine> record(new FCGenCmdLine());
    std::vector<std::wstring> wide;
    for (std::string const& arg : args)
        wide.push_back(zbWiden(arg));
    EXPECT_EQ(zbParseArgs(*record, wide).stop, kFCGenParseDone) << testing::PrintToString(args);
    return record;
}

} // namespace

// An option's names as the README shows them, in any case; the names that
// are no options and the value joined to its name are passed over; a
// misspelt option's value stands alone as the README says.
TEST(ReadmeOptions, OptionNamesAsTheReadmeShowsThem)
{
    std::vector<std::string> names =
        readmeClaims("An option is a short name after one dash or a long name after two, in any case (`{}`, `{}`, "
                     "`{}`); `{}` and `{}` are no options.");
    // Names that are no options are passed over: the value stands alone as
    // the data file.
    for (size_t i = 0; i < names.size(); ++i) {
        std::unique_ptr<FCGenCmdLine> record = parsed(i < 3 ? std::vector<std::string>{names[i], "s.kcs", "-n", "A;1"}
                                                             : std::vector<std::string>{names[i], "s.kcs"});
        EXPECT_EQ(zbWide(record->styleFile), i < 3 ? L"s.kcs" : L"") << names[i];
        EXPECT_EQ(zbWide(record->dataFile), i < 3 ? L"" : L"s.kcs") << names[i];
    }
    std::string joined = readmeClaims("A value is always the next argument: `--width 300`. `{}` is an unknown "
                                      "option.")[0];
    EXPECT_EQ(parsed({joined, "-n", "A;1"})->width, parsed({"-n", "A;1"})->width) << joined;

    std::vector<std::string> misspelt =
        readmeClaims("a misspelt `{}` before the data file ends the run with \"{}\", and without a data file reads "
                     "the data file \"{}\".");
    std::vector<std::string> words = splitAt(misspelt[0], " ");
    ASSERT_EQ(words.size(), 2u);
    TestInstall home;
    ZBTempDir work;
    work.write("data.txt", "A;1\n");
    ZBCommandResult before = zbRunProgram(home.path(), {words[0], words[1], work.file("data.txt")});
    EXPECT_EQ(before.err, misspelt[1] + "\n");
    EXPECT_EQ(before.status, atoi(misspelt[1].c_str() + 3));
    ProgramRun alone;
    alone.home = home.path();
    alone.directory = work.path();
    alone.args = {words[0], words[1], "-o", "c.png"};
    ZBCommandResult without = zbRunProgram(alone);
    EXPECT_NE(without.err.find("data file " + misspelt[2] + ":"), std::string::npos) << without.err;
}

// The words a flag reads as false, in any case, and an empty value; any
// other value is true. A number that does not read is the value the README
// gives, and the chart keeps the style's size.
TEST(ReadmeOptions, FlagsAndNumbersReadAsTheReadmeSays)
{
    std::vector<std::string> flags = readmeClaims("- Flags take `true` or `false`: {} and an empty value (any case) "
                                                  "are false, any other value is true.");
    std::vector<std::string> falseWords = backticked(flags[0]);
    ASSERT_FALSE(falseWords.empty()) << flags[0];
    for (std::string const& word : falseWords) {
        EXPECT_FALSE(parsed({"--animate", word, "-n", "A;1"})->animate) << word;
        EXPECT_FALSE(parsed({"--animate", upperCase(word), "-n", "A;1"})->animate) << word;
    }
    EXPECT_FALSE(parsed({"--animate", "", "-n", "A;1"})->animate);
    for (char const* word : {"true", "TRUE", "yes", "on", "1", "2", "x"})
        EXPECT_TRUE(parsed({"--animate", word, "-n", "A;1"})->animate) << word;

    std::vector<std::string> number =
        readmeClaims("A number that does not read (`--width {}`) is {}, which keeps the style's size.");
    EXPECT_EQ(parsed({"--width", number[0]})->width, atoi(number[1].c_str()));
    TestInstall home;
    ZBTempDir work;
    ZBCommandResult bad = zbRunProgram(home.path(), {"--width", number[0], "-n", "A;1", "-o", work.file("a.png")});
    ZBCommandResult none = zbRunProgram(home.path(), {"-n", "A;1", "-o", work.file("b.png")});
    EXPECT_EQ(bad.status, 0) << bad.err;
    EXPECT_EQ(none.status, 0) << none.err;
    std::string a = work.read("a.png");
    std::string b = work.read("b.png");
    ByteVec pixels;
    int width = 0, height = 0;
    EXPECT_TRUE(libpngRead(ByteVec(a.begin(), a.end()), PNG_FORMAT_RGB, &pixels, &width, &height));
    EXPECT_EQ(pngSize(a), pngSize(b));
}

// The README's examples of percent-decoded titles: every `-t "X"` of the
// paragraph and the title it says is drawn; the written form of a percent
// sign; which options lose enclosing double quotes, and that the others
// keep them.
TEST(ReadmeOptions, OptionValuesDecodeAsTheReadmeShows)
{
    std::string flat = flatReadme();
    size_t begin = flat.find("Option values are percent-decoded before use");
    size_t end = flat.find("lose a pair of enclosing double quotes first.", begin);
    ASSERT_NE(end, std::string::npos);
    std::string paragraph = flat.substr(begin, end - begin);
    // Each `-t "X"` waits for the "draw(s) "Y"" after it, others with it
    // ("`-t "A"` and `-t "B"` draw "C"").
    std::string const open = "`-t \"";
    std::vector<std::string> pending;
    int examples = 0;
    for (size_t at = paragraph.find(open); at != std::string::npos; at = paragraph.find(open, at)) {
        size_t close = paragraph.find("\"`", at + open.size());
        ASSERT_NE(close, std::string::npos);
        pending.push_back(paragraph.substr(at + open.size(), close - at - open.size()));
        at = close + 2;
        for (std::string const verb : {" draws \"", " draw \""}) {
            if (paragraph.compare(at, verb.size(), verb) != 0)
                continue;
            size_t quote = paragraph.find('"', at + verb.size());
            std::string drawn = paragraph.substr(at + verb.size(), quote - at - verb.size());
            for (std::string const& value : pending) {
                EXPECT_EQ(zbWide(parsed({"-t", value})->title), zbWiden(drawn)) << value;
                ++examples;
            }
            pending.clear();
        }
        if (paragraph.compare(at, 5, " and ") != 0)
            pending.clear();
    }
    EXPECT_GE(examples, 4);
    // "`%XX` (two hexadecimal digits) is the character of that code (with
    // `-utf8`, a byte of UTF-8 text; `%00` is a space), `%%` and `%25` are a
    // `%`".
    EXPECT_NE(paragraph.find("`%XX` (two hexadecimal digits) is the character of that code (with `-utf8`, a byte of "
                             "UTF-8 text; `%00` is a space), `%%` and `%25` are a `%`"),
              std::string::npos);
    EXPECT_EQ(zbWide(parsed({"-t", "%41%E9%%%25"})->title), L"A\u00E9%%");
    EXPECT_EQ(zbWide(parsed({"-utf8", "-t", "%41%C3%A9%%%25"})->title), L"A\u00E9%%");
    EXPECT_EQ(zbWide(parsed({"-t", "a%00b"})->title), L"a b");
    EXPECT_EQ(zbWide(parsed({"-utf8", "-t", "a%00b"})->title), L"a b");
    std::string written = readmeClaims("A title with a percent sign is therefore written `-t \"{}\"`;")[0];
    std::string meant = written;
    meant.replace(meant.find("%%"), 2, "%");
    EXPECT_EQ(zbWide(parsed({"-t", written})->title), zbWiden(meant));

    // The options whose values lose enclosing quotes: the ones named, and
    // "the axis titles".
    std::vector<std::string> named = backticked(readmeClaims("The values of {} lose a pair of enclosing double "
                                                             "quotes first.")[0]);
    EXPECT_NE(flat.find("The values of `-t`, `--subtitle`, the axis titles,"), std::string::npos);
    named.insert(named.end(), {"--haxis-title", "--vaxis-title"});
    std::map<std::string, std::function<ZBStringW const&(FCGenCmdLine const&)>> const fields = {
        {"-t", [](FCGenCmdLine const& r) -> ZBStringW const& { return r.title; }},
        {"--subtitle", [](FCGenCmdLine const& r) -> ZBStringW const& { return r.subtitle; }},
        {"--haxis-title", [](FCGenCmdLine const& r) -> ZBStringW const& { return r.axisTitles[kFCGenHAxisTitle]; }},
        {"--vaxis-title", [](FCGenCmdLine const& r) -> ZBStringW const& { return r.axisTitles[kFCGenVAxisTitle]; }},
        {"-n", [](FCGenCmdLine const& r) -> ZBStringW const& { return r.dataString; }},
        {"-c", [](FCGenCmdLine const& r) -> ZBStringW const& { return r.categories; }},
        {"-i", [](FCGenCmdLine const& r) -> ZBStringW const& { return r.seriesTitles; }},
        {"-d", [](FCGenCmdLine const& r) -> ZBStringW const& { return r.delimiters; }},
        {"-s", [](FCGenCmdLine const& r) -> ZBStringW const& { return r.styleFile; }},
        {"-o", [](FCGenCmdLine const& r) -> ZBStringW const& { return r.outputFile; }},
    };
    std::set<std::string> unquoted(named.begin(), named.end());
    for (std::string const& option : named)
        EXPECT_EQ(fields.count(option), 1u) << "an option the test does not know: " << option;
    for (auto const& field : fields) {
        std::unique_ptr<FCGenCmdLine> record = parsed({field.first, "\"x;y\"", "-n", "A;1"});
        if (field.first == "-n")
            record = parsed({"-n", "\"x;y\""});
        EXPECT_EQ(zbWide(field.second(*record)), unquoted.count(field.first) ? L"x;y" : L"\"x;y\"") << field.first;
    }
}

// The format names and output file extensions as the README lists them, in
// any case, choose the format that the program then writes; other
// extensions, no extension and standard output choose a movie; a name the
// README does not list ends the run with the error it gives; --compress
// compresses the outputs the README names whatever the name says, and no
// other.
TEST(ReadmeOptions, OutputFormatsAsTheReadmeNamesThem)
{
    std::vector<std::string> claim =
        readmeClaims("`-f NAME` names the format: {} in any case (another name ends the run with error {}). "
                     "Without `-f` the output file's extension chooses, in any case: {}. Any other extension ({}), "
                     "a name without one and standard output write a movie.");
    std::vector<std::string> names = backticked(claim[0]);
    std::vector<std::string> extensions = backticked(claim[2]);
    std::vector<std::string> others = backticked(claim[3]);
    ASSERT_GE(names.size(), 6u);
    ASSERT_EQ(extensions.size(), names.size());
    ASSERT_FALSE(others.empty());
    // The format each chooses, as the command line decides it.
    int const movie = parsed({"-f", "swf"})->format;
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(extensions[i], "." + names[i]) << "the lists name the formats in one order";
        int format = parsed({"-f", upperCase(names[i])})->format;
        EXPECT_EQ(parsed({"-f", names[i]})->format, format);
        EXPECT_EQ(parsed({"-o", "c" + upperCase(extensions[i])})->format, format);
        EXPECT_EQ(parsed({"-o", "c" + extensions[i]})->format, format);
    }
    for (std::string const& other : others)
        EXPECT_EQ(parsed({"-o", "c" + other})->format, movie) << other;
    EXPECT_EQ(parsed({"-o", "c"})->format, movie);
    EXPECT_EQ(parsed({})->format, movie);

    // What the program writes in each format.
    TestInstall home;
    ZBTempDir work;
    std::vector<std::string> const chart = {"-n", "A;1;2", "--width", "80", "--height", "60"};
    auto made = [&](std::vector<std::string> args, std::string const& output) {
        args.insert(args.end(), chart.begin(), chart.end());
        args.insert(args.end(), {"-o", work.file(output)});
        ZBCommandResult run = zbRunProgram(home.path(), args);
        EXPECT_EQ(run.status, 0) << run.err;
        return work.read(output);
    };
    std::map<std::string, std::string> written;
    for (std::string const& name : names) {
        written[name] = made({"-f", name}, "c." + name);
        EXPECT_TRUE(zbReadsAs(written[name], name)) << name;
    }
    ZBCommandResult unknown = zbRunProgram(home.path(), {"-f", "gif", "-n", "A;1", "-o", work.file("x.gif")});
    EXPECT_EQ(unknown.status, atoi(claim[1].c_str())) << unknown.err;

    // What --compress compresses, by the README's words for the outputs:
    // a movie then begins with "CWS", an SVG document is a zlib stream (its
    // first byte 0x78), a picture is as without it.
    std::string compressed = readmeClaims("`--compress true` compresses {} with zlib whatever the name says.")[0];
    std::map<std::string, std::string> const outputs = {{"movies", "swf"}, {"SVG documents", "svg"}, {"pictures", "png"}};
    std::set<std::string> listed;
    for (std::string const& kind : listedNames(compressed)) {
        EXPECT_EQ(outputs.count(kind), 1u) << "no output the test knows: " << kind;
        listed.insert(kind);
    }
    for (auto const& output : outputs) {
        SCOPED_TRACE(output.first);
        // Written to a name of another format's extension.
        std::string bytes = made({"--compress", "true", "-f", output.second}, "z" + output.second + ".bmp");
        bool zlib = !bytes.empty() && uint8_t(bytes[0]) == 0x78;
        EXPECT_EQ(zlib || startsWith(bytes, "CWS"), listed.count(output.first) == 1);
        if (!listed.count(output.first)) {
            EXPECT_TRUE(bytes == written[output.second]);
        }
    }
}

// An output name whose extension names no format: the program's warning,
// one line on standard error, holds the README's advice for that extension,
// the movie is written and the exit status is the README's; the six
// extensions and a name without one go without a word.
TEST(ReadmeOptions, AnExtensionThatNamesNoFormatWarnsAsTheReadmeSays)
{
    std::vector<std::string> claim =
        readmeClaims("Any other extension ({}), a name without one and standard output write a movie. Such an "
                     "extension gets its movie with a warning on standard error that names the movie and what "
                     "makes the format meant ({}), and the exit status stays {}.");
    std::vector<std::string> others = backticked(claim[0]);
    ASSERT_FALSE(others.empty());
    // "`.jpg` or `-f jpg` for `.jpeg`": the advice for one extension;
    // "... for another": for the rest.
    std::map<std::string, std::vector<std::string>> advice;
    std::vector<std::string> forAnother;
    for (std::string const& item : splitAt(claim[1], ", ")) {
        size_t at = item.rfind(" for ");
        ASSERT_NE(at, std::string::npos) << item;
        std::vector<std::string> said = backticked(item.substr(0, at));
        std::vector<std::string> named = backticked(item.substr(at));
        EXPECT_FALSE(said.empty()) << item;
        if (named.empty())
            forAnother = said;
        else
            advice[named[0]] = said;
    }
    ASSERT_FALSE(forAnother.empty());

    TestInstall home;
    ZBTempDir work;
    auto run = [&](std::string const& name) {
        return zbRunProgram(home.path(), {"-n", "A;1;2", "--width", "80", "--height", "60", "-o", work.file(name)});
    };
    for (std::string const& extension : others) {
        SCOPED_TRACE(extension);
        ZBCommandResult result = run("c" + extension);
        EXPECT_EQ(result.status, atoi(claim[2].c_str()));
        EXPECT_TRUE(zbReadsAs(work.read("c" + extension), "swf"));
        std::vector<std::string> lines = splitLines(result.err);
        ASSERT_EQ(lines.size(), 1u) << result.err;
        EXPECT_TRUE(startsWith(lines[0], "klvchart: warning: ")) << lines[0];
        EXPECT_NE(lines[0].find("movie"), std::string::npos) << lines[0];
        for (std::string const& piece : advice.count(extension) ? advice[extension] : forAnother)
            EXPECT_NE(lines[0].find(piece), std::string::npos) << piece << " in " << lines[0];
    }
    for (char const* name : {"c", "c.png", "c.SVG"}) {
        ZBCommandResult result = run(name);
        EXPECT_EQ(result.status, 0) << name;
        EXPECT_EQ(result.err, "") << name;
    }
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
    return zbRunBatch(home.path(), lines, "", directory);
}

std::string joinedLines(std::vector<std::string> const& lines)
{
    std::string text;
    for (std::string const& line : lines)
        text += line + "\n";
    return text;
}

// The most memory a batch of requests held at once beyond what the process
// held before, as the allocation hooks count it; its answer to answer.
uint64_t batchPeak(std::string const& requests, std::string* answer = nullptr)
{
    MemoryBatch batch(requests);
    uint64_t before = zbx_memory_in_use();
    ZBPeakMemory measuring;
    batch.run();
    if (answer)
        *answer = batch.out();
    return ZBPeakMemory::peak() - before;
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

// What the README's list of failure codes says beside the codes, by the
// program: a series that does not exist is no failure of the value getters
// and setters; a negative index fails a getter too; an empty data file's
// message says so. The codes themselves, and the messages of the other
// failures, are FailureCodesAreTheOnesTheReadmeLists'.
TEST(ReadmeBatch, FailureCodesAreTheOnesListed)
{
    EXPECT_README_SAYS("3 a negative series index, one past 10000 the data does not hold, or in GetSeriesCaption "
                       "the index of no series (the value getters answer `0` for a series that does not exist, and "
                       "the setters make it)");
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
        {{"45", "-1", "0"}, "0\n3\nInvalid Series index: -1\n"},
        {{"26", "/dev/null", "0", "1", "1"}, "18\nData Import from text file failed: /dev/null: it is empty\n"},
    };
    for (Case const& c : cases) {
        ZBCommandResult run = runBatch(home, work.path(), c.sent);
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.out, c.answer) << c.sent[0];
    }
}

namespace {

// A row of the README's table of batch commands.
struct ReadmeCommand {
    int number = -1;
    std::string name;
    std::string argumentText;           // the Arguments cell as written
    std::vector<std::string> arguments; // the kind of each argument, in order
    std::string value;                  // the Value cell as written
};

// The kinds of argument the README's list of formats names, a kind that
// begins another one after it.
std::vector<std::string> const kArgumentKinds = {"text array", "raw text", "double", "bool", "blob", "text", "int"};

std::vector<ReadmeCommand> readmeCommands()
{
    std::vector<ReadmeCommand> commands;
    for (auto const& row : readmeTable("| # | Command | Arguments | Value |")) {
        if (row.size() < 4) {
            ADD_FAILURE() << "a row of the command table with " << row.size() << " cells";
            continue;
        }
        ReadmeCommand command;
        command.number = atoi(trimmed(row[0]).c_str());
        command.name = trimmed(row[1]);
        command.argumentText = trimmed(row[2]);
        // A cell in brackets says what the command does and has no argument.
        if (!command.argumentText.empty() && command.argumentText[0] != '(') {
            for (std::string const& item : splitAt(command.argumentText, "; ")) {
                std::string kind;
                for (std::string const& known : kArgumentKinds)
                    if (kind.empty() && startsWith(item, known))
                        kind = known;
                EXPECT_FALSE(kind.empty()) << command.name << ": an argument of no kind the README lists: " << item;
                command.arguments.push_back(kind);
            }
        }
        command.value = trimmed(row[3]);
        commands.push_back(command);
    }
    return commands;
}

ReadmeCommand commandNamed(std::vector<ReadmeCommand> const& commands, std::string const& name)
{
    for (ReadmeCommand const& command : commands)
        if (command.name == name)
            return command;
    ADD_FAILURE() << "the README's command table has no " << name;
    return ReadmeCommand();
}

// The version GetVersion answers, as its row shows it.
std::string readmeVersion(std::vector<ReadmeCommand> const& commands)
{
    std::vector<std::string> shown = backticked(commandNamed(commands, "GetVersion").value);
    return shown.empty() ? std::string("(no version shown)") : shown[0];
}

// Argument lines of a kind that every command reads without ending a
// quiet batch: zeros for numbers and flags (SetDebugMode 0 stays quiet,
// UseUtf8 0 stays plain), a short text, an array of two texts, and a blob
// of the two bytes "1\n" (GetVersion, which a nested batch runs without
// writing).
std::vector<std::string> sampleArgument(std::string const& kind)
{
    if (kind == "text array")
        return {"2", "a", "b"};
    if (kind == "blob")
        return {"2", "1"};
    if (kind == "double")
        return {"1.5"};
    if (kind == "int" || kind == "bool")
        return {"0"};
    return {"x"};
}

// The argument lines of a request, the kinds of the README's table with
// sample lines, ints in order from ints.
std::vector<std::string> requestLines(ReadmeCommand const& command, std::vector<std::string> const& ints = {})
{
    std::vector<std::string> lines = {std::to_string(command.number)};
    size_t intsUsed = 0;
    for (std::string const& kind : command.arguments) {
        std::vector<std::string> sample = sampleArgument(kind);
        if (kind == "int" && intsUsed < ints.size())
            sample = {ints[intsUsed++]};
        lines.insert(lines.end(), sample.begin(), sample.end());
    }
    return lines;
}

// An answer read a line at a time.
class AnswerReader {
public:
    explicit AnswerReader(std::string text) : m_text(std::move(text)) {}
    bool line(std::string& out)
    {
        size_t end = m_text.find('\n', m_at);
        if (end == std::string::npos)
            return false;
        out = m_text.substr(m_at, end - m_at);
        m_at = end + 1;
        return true;
    }
    bool skip(size_t count)
    {
        if (m_text.size() - m_at < count)
            return false;
        m_at += count;
        return true;
    }
    bool atEnd() const { return m_at == m_text.size(); }

private:
    std::string m_text;
    size_t m_at = 0;
};

// Whether line is a value of the kind a Value cell names.
bool isValueOf(std::string const& value, std::string const& line)
{
    if (startsWith(value, "int"))
        return !line.empty() && line.find_first_not_of("-0123456789") == std::string::npos;
    if (startsWith(value, "bool"))
        return line == "0" || line == "1";
    if (startsWith(value, "double")) {
        char* end = nullptr;
        strtod(line.c_str(), &end);
        return !line.empty() && *end == 0;
    }
    return startsWith(value, "text");
}

// What a batch answers to lines, run by the batch code in this process:
// the program answers the same but for what needs its installation.
std::string answerOf(std::vector<std::string> const& lines)
{
    MemoryBatch batch(joinedLines(lines));
    batch.run();
    return batch.out();
}

// The status line of the failure a normal-mode batch ended with: the line
// before its last.
std::string failureCode(std::string const& out)
{
    std::vector<std::string> lines = splitLines(out);
    return lines.size() >= 2 ? lines[lines.size() - 2] : "(no failure)";
}

} // namespace

// The command table as the program has it: each number and name, and each
// command reads exactly the argument lines its row lists and answers the
// value lines its row names, so that the request after it is answered as
// itself; Quit ends the batch after its status.
TEST(ReadmeBatch, CommandTableIsWhatTheProgramReadsAndAnswers)
{
    std::vector<ReadmeCommand> commands = readmeCommands();
    std::string last = readmeClaims("A request line is a command number from 0 to {} (the table below)")[0];
    EXPECT_EQ(atoi(last.c_str()), FCGCommands::kCommandCount - 1);
    ASSERT_EQ(commands.size(), size_t(FCGCommands::kCommandCount));
    for (size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(commands[i].number, int(i));
        std::wstring name = FCGCommands::commands[i].name;
        EXPECT_EQ(commands[i].name, std::string(name.begin(), name.end())) << "command " << i;
    }
    std::string const version = readmeVersion(commands);

    // In the quiet mode, so that a command failing for its sample
    // arguments ends nothing; each is followed by GetVersion.
    std::vector<std::string> sent = {"68", "0"};
    for (ReadmeCommand const& command : commands) {
        if (command.number == 0)
            continue;
        std::vector<std::string> lines = requestLines(command);
        sent.insert(sent.end(), lines.begin(), lines.end());
        sent.push_back("1");
    }
    sent.insert(sent.end(), {"0", "1"});
    BundledInstall home;
    ZBTempDir work;
    ZBCommandResult run = runBatch(home, work.path(), sent);
    ASSERT_TRUE(run.ran);
    AnswerReader answer(run.out);
    std::string line;
    ASSERT_TRUE(answer.line(line));
    EXPECT_EQ(line, "0");
    for (ReadmeCommand const& command : commands) {
        if (command.number == 0)
            continue;
        SCOPED_TRACE(std::to_string(command.number) + " " + command.name + " (" + command.argumentText + ")");
        if (command.value.find("chart file") != std::string::npos) {
            ASSERT_TRUE(answer.line(line));
            ASSERT_TRUE(isValueOf("int", line)) << line;
            ASSERT_TRUE(answer.skip(size_t(atoll(line.c_str()))));
        } else if (!command.value.empty()) {
            ASSERT_TRUE(answer.line(line));
            EXPECT_TRUE(isValueOf(command.value, line)) << "a " << command.value << " value: " << line;
        }
        ASSERT_TRUE(answer.line(line));
        EXPECT_EQ(line, "0") << "its status";
        ASSERT_TRUE(answer.line(line));
        ASSERT_EQ(line, version) << "the request after it was not answered as itself";
        ASSERT_TRUE(answer.line(line));
        EXPECT_EQ(line, "0");
    }
    ReadmeCommand quit = commandNamed(commands, "Quit");
    EXPECT_EQ(quit.value, "(ends the batch after its status)");
    ASSERT_TRUE(answer.line(line));
    EXPECT_EQ(line, "0");
    EXPECT_TRUE(answer.atEnd()) << "the batch went on after Quit";
}

// The argument lines' formats: how many bits an int holds and the text
// after a number, the longest boolean line and what is false, and the
// code of a malformed argument, each as the README gives them.
TEST(ReadmeBatch, ArgumentLinesReadAsTheReadmeSays)
{
    std::vector<std::string> numbers =
        readmeClaims("- int: a decimal number, optionally signed, that fits {} bits; double: a decimal number with "
                     "an optional point and exponent (text after either is ignored: `{}` reads {}). An empty line "
                     "or one that is not a number fails the command with code {}.");
    std::vector<std::string> flags =
        readmeClaims("- bool: false when the line starts with `{}`, true otherwise (an empty line included). A "
                     "boolean line has at most {} characters; a longer one is a malformed value and fails the "
                     "command with code {}.");
    int bits = atoi(numbers[0].c_str());
    ASSERT_GT(bits, 1);
    ASSERT_LT(bits, 63);
    std::string largest = std::to_string((1LL << (bits - 1)) - 1);
    std::string beyond = std::to_string(1LL << (bits - 1));
    std::string smallest = std::to_string(-(1LL << (bits - 1)));
    size_t longest = size_t(atoi(flags[1].c_str()));
    ASSERT_GT(longest, 0u);
    std::string const malformed = numbers[3] + "\nUnknown error (" + numbers[3] + ")\n";
    EXPECT_EQ(flags[2], numbers[3]);

    struct Case {
        std::vector<std::string> sent;
        std::string answer; // the whole answer
    };
    std::vector<Case> const cases = {
        // SetWidth and GetWidth; SetAxisMinValue, whose value getter there
        // is none of, fails or not.
        {{"4", largest, "5"}, "0\n" + largest + "\n0\n"},
        {{"4", beyond, "5"}, malformed},
        {{"24", smallest, "x"}, "25\nInvalid locale information type: " + smallest + "\n"},
        {{"4", numbers[1], "5"}, "0\n" + numbers[2] + "\n0\n"},
        {{"4", "", "5"}, malformed},
        {{"4", "abc", "5"}, malformed},
        {{"46", "1", "2.5e1abc", "1"}, "0\n4.1.0.0\n0\n"},
        {{"46", "1", "abc", "1"}, malformed},
        {{"46", "1", "", "1"}, malformed},
        // SetCompressed and IsCompressed.
        {{"8", flags[0] + "1", "9"}, "0\n0\n0\n"},
        {{"8", "", "9"}, "0\n1\n0\n"},
        {{"8", "false", "9"}, "0\n1\n0\n"},
        {{"8", std::string(longest, '1'), "9"}, "0\n1\n0\n"},
        {{"8", std::string(longest + 1, '1'), "9"}, malformed},
    };
    for (Case const& c : cases)
        EXPECT_EQ(answerOf(c.sent), c.answer) << testing::PrintToString(c.sent);
}

// A blob is exactly its count of bytes: the program reads the next request
// right after them, so that a line feed the client did not count ends the
// batch without a reply, with the status the README gives; a blob that
// counts its own last line feed goes on with the next request.
TEST(ReadmeBatch, ABlobIsItsCountOfBytesAndNothingMore)
{
    std::string status =
        readmeClaims("The count ends the blob: the byte after the last one counted begins the next request, so a "
                     "line feed that a client sends after the bytes (one it did not count) is read as an empty "
                     "request line, which ends the batch without a reply: the answers stop after BatchCommands' "
                     "status line, and the program exits with status {}.")[0];
    EXPECT_README_SAYS("Any other request line ends the batch without a reply.");
    EXPECT_README_SAYS("| 67 | BatchCommands | blob: a batch run inside this one, its count line and exactly that "
                       "many bytes (at most 2147483647, nested at most 32 deep), no line feed after them | |");
    BundledInstall home;
    ZBTempDir work;
    std::string const version = "4.1.0.0";
    struct Case {
        std::vector<std::string> sent; // lines, each sent with its line feed
        std::string answer;
    } const cases[] = {
        // The blob "1\n" (GetVersion, which a nested batch answers with
        // nothing), then GetVersion.
        {{"67", "2", "1", "1"}, "0\n" + version + "\n0\n"},
        // The blob "1": its line feed, not counted, is an empty request.
        {{"67", "1", "1", "1"}, "0\n"},
        // A line feed added after the counted bytes.
        {{"67", "2", "1", "", "1"}, "0\n"},
        {{"67", "2", "1", "\r", "1"}, "0\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.sent));
        ZBCommandResult run = runBatch(home, work.path(), c.sent);
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.out, c.answer);
        EXPECT_EQ(run.status, atoi(status.c_str()));
        EXPECT_EQ(run.err, "");
    }
}

// The blob's two limits as the README gives them: the largest count is read
// (and a blob that then ends early fails otherwise), one beyond it answers
// the README's code and message, and so does the blob one level deeper than
// the README's depth, while that depth itself runs.
TEST(ReadmeBatch, BlobLimitsAnswerTheReadmesMessages)
{
    std::vector<std::string> claim =
        readmeClaims("A count holds at most {} bytes: a larger one fails with code {}, \"{}\", and blobs run inside "
                     "one another at most {} deep: the 33rd fails with code {}, \"{}\".");
    long long largest = atoll(claim[0].c_str());
    int depth = atoi(claim[3].c_str());
    ASSERT_GT(largest, 0);
    ASSERT_GT(depth, 0);
    EXPECT_README_SAYS("(at most " + claim[0] + ", nested at most " + claim[3] + " deep)");
    std::string const version = "4.1.0.0\n";
    auto failure = [](std::string const& code, std::string const& message) { return code + "\n" + message + "\n"; };
    auto nested = [](int levels) {
        std::string bytes = "1\n";
        for (int i = 0; i < levels; ++i)
            bytes = "67\n" + std::to_string(bytes.size()) + "\n" + bytes;
        return bytes;
    };
    std::string const deepest = nested(depth);
    struct Case {
        std::vector<std::string> sent;
        std::string answer;
    } const cases[] = {
        {{"67", std::to_string(largest), "1"}, "1\nUnknown error (1)\n"},
        {{"67", std::to_string(largest + 1), "1"}, failure(claim[1], claim[2])},
        {{"67", "9000000000000000000", "1"}, failure(claim[1], claim[2])},
        {{deepest + "1"}, "0\n" + version + "0\n"},
        {{nested(depth + 1) + "1"}, failure(claim[4], claim[5])},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.sent).substr(0, 80));
        EXPECT_EQ(answerOf(c.sent), c.answer);
    }
}

// A failure in the i form: only the placeholder of its value, no code or
// message; the batch ends in the mode the README names, and goes on in
// those it names as going on. The README's example is what the program
// answers.
TEST(ReadmeBatch, AFailureInTheIFormEndsTheBatchOnlyInTheModesNamed)
{
    std::vector<std::string> ends =
        readmeClaims("In the {} mode a failure in the i form still ends the batch, as every failure does: the "
                     "program exits with status {} and reads no further request");
    std::vector<std::string> example =
        readmeClaims("so a client learns of it only by the end of the output ({} on a batch without categories "
                     "answers one empty line, GetCategory's placeholder, and nothing more: GetVersion does not "
                     "run)");
    std::vector<std::string> goesOn = readmeClaims("In the {} modes (below) it ends nothing and the batch goes on.");
    // The modes by SetDebugMode's row ("int: 0 quiet, 2 debug, other
    // normal"): "other" is 1.
    std::vector<ReadmeCommand> commands = readmeCommands();
    std::map<std::string, std::string> modeNumber;
    std::string modes = commandNamed(commands, "SetDebugMode").argumentText;
    for (std::string const& item : splitAt(modes.substr(modes.find(':') + 1), ", ")) {
        std::vector<std::string> words = splitAt(trimmed(item), " ");
        ASSERT_EQ(words.size(), 2u) << item;
        modeNumber[words[1]] = words[0] == "other" ? "1" : words[0];
    }
    BundledInstall home;
    ZBTempDir work;

    // The example, and the same requests in the normal form: the i form
    // answers what the normal form does but for the code and the message.
    std::vector<std::string> sent = backticked(example[0]);
    ASSERT_GE(sent.size(), 2u);
    ASSERT_EQ(sent[0][0], 'i');
    ZBCommandResult shown = runBatch(home, work.path(), sent);
    ASSERT_TRUE(shown.ran);
    EXPECT_EQ(shown.out, "\n");
    EXPECT_EQ(shown.status, atoi(ends[1].c_str()));
    sent[0] = sent[0].substr(1);
    std::string normal = answerOf(sent);
    std::vector<std::string> lines = splitLines(normal);
    ASSERT_EQ(lines.size(), 3u) << normal;
    EXPECT_EQ(joinedLines({lines[0]}), shown.out);

    struct Case {
        std::vector<std::string> sent; // a failing request in the i form
        std::string placeholder;       // its value lines
    };
    std::vector<Case> const cases = {
        {{"i2", "nosuch"}, ""},      // LoadStyle: no value
        {{"i30", "9"}, "\n"},        // GetCategory of no category
        {{"i36", "5"}, "\n"},        // GetSeriesCaption of no series
        {{"i4", "abc"}, ""},         // SetWidth, a malformed argument
        {{"i44", "x", "0"}, "0\n"},  // GetSeriesXValue, a malformed argument
    };
    std::vector<std::pair<std::string, bool>> named = {{ends[0], true}};
    for (std::string const& mode : listedNames(goesOn[0]))
        named.push_back({mode, false});
    ASSERT_EQ(named.size(), modeNumber.size()) << "every mode of SetDebugMode is named";
    for (auto const& mode : named) {
        ASSERT_EQ(modeNumber.count(mode.first), 1u) << mode.first;
        for (Case const& c : cases) {
            SCOPED_TRACE(mode.first + " mode, " + testing::PrintToString(c.sent));
            std::vector<std::string> lines = {"68", modeNumber[mode.first]};
            lines.insert(lines.end(), c.sent.begin(), c.sent.end());
            // Then GetVersion in the i form, and in the normal one.
            lines.insert(lines.end(), {"i1", "1"});
            EXPECT_EQ(answerOf(lines), "0\n" + c.placeholder + (mode.second ? "" : "4.1.0.0\n4.1.0.0\n0\n"));
        }
    }
}

// Every failure code the README lists for what a case does is the code the
// program answers, its number read from the list: the entry that holds the
// case's words begins with it (or with a range that holds it). A failure
// ends the batch with the status the README gives. Where a case's message
// is known, the whole answer is checked.
TEST(ReadmeBatch, FailureCodesAreTheOnesTheReadmeLists)
{
    std::string flat = flatReadme();
    size_t begin = flat.find("The failure codes: ");
    ASSERT_NE(begin, std::string::npos);
    size_t end = flat.find(". ", flat.find("28 a directory", begin));
    ASSERT_NE(end, std::string::npos);
    std::string list = flat.substr(begin, end - begin);
    // The entries: each begins with a number, or "A to B", after ", ".
    struct Entry {
        int low = 0;
        int high = 0;
        std::string text;
    };
    std::vector<Entry> entries;
    for (size_t at = list.find(": ") + 2; at < list.size();) {
        Entry entry;
        char* after = nullptr;
        entry.low = entry.high = int(strtol(list.c_str() + at, &after, 10));
        size_t next = size_t(after - list.c_str());
        if (list.compare(next, 4, " to ") == 0)
            entry.high = int(strtol(list.c_str() + next + 4, &after, 10));
        size_t stop = next;
        for (stop = list.find(", ", stop); stop != std::string::npos && !isdigit(uint8_t(list[stop + 2]));
             stop = list.find(", ", stop + 1)) {
        }
        entry.text = list.substr(at, (stop == std::string::npos ? list.size() : stop) - at);
        entries.push_back(entry);
        at = stop == std::string::npos ? list.size() : stop + 2;
    }
    ASSERT_GE(entries.size(), 15u) << list;
    auto claimed = [&](std::string const& words) {
        for (Entry const& entry : entries)
            if (entry.text.find(words) != std::string::npos)
                return entry;
        ADD_FAILURE() << "no failure code of the README is for \"" << words << "\"";
        return Entry();
    };

    BundledInstall home;
    ZBTempDir work;
    work.mkdir("www");
    std::string status = readmeClaims("and the batch ends: the program exits with status {}.")[0];
    struct Case {
        std::vector<std::string> sent;
        std::string words;  // of the README's entry
        std::string limits; // shell limits of the run
    };
    std::vector<Case> const cases = {
        {{"4", "abc"}, "a malformed argument", ""},
        {{"36", "5"}, "in GetSeriesCaption the index of no series", ""},
        {{"72", "-1", "red"}, "a negative series index", ""},
        {{"41", "10001", "1;2"}, "one past 10000 the data does not hold", ""},
        {{"41", "0", "1;2", "45", "0", "5"}, "a value index out of bounds", ""},
        {{"30", "9"}, "a category index out of bounds", ""},
        {{"2", "nosuch"}, "a style of LoadStyle not found", ""},
        {{"56", ""}, "invalid or empty file name", ""},
        {{"4", "0"}, "invalid width", ""},
        {{"6", "0"}, "height", ""},
        {{"12", "-1"}, "frame rate", ""},
        {{"26", "nosuch.txt", "0", "1", "1"}, "data import failed", ""},
        {{"46", "4", "1"}, "invalid axis", ""},
        {{"57", work.file("none"), "58"}, "invalid document root", ""},
        {{"57", work.file("www"), "63", work.file("none/private"), "58"}, "a directory that cannot be made", ""},
        {{"52", "bmp", "56", "big.bmp"}, "disk full", "ulimit -f 1"},
        {{"3", "!!"}, "invalid style", ""},
        {{"24", "3", "x"}, "invalid locale information type", ""},
        {{"24", "1", ""}, "an empty character", ""},
        {{"52", "gif"}, "invalid output format", ""},
    };
    // The whole answers where the message is checked too, by the case's
    // words.
    std::map<std::string, std::string> const answers = {
        {"in GetSeriesCaption the index of no series", "\n3\nInvalid Series index: 5\n"},
        {"a negative series index", "3\nInvalid Series index: -1\n"},
        {"one past 10000 the data does not hold", "3\nInvalid Series index: 10001\n"},
        {"a style of LoadStyle not found", "6\nFile not found: nosuch.kcs\n"},
        {"data import failed", "18\nData Import from text file failed: nosuch.txt: no such file\n"},
    };
    size_t answersChecked = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.words);
        Entry entry = claimed(c.words);
        std::string answer;
        if (c.limits.empty()) {
            answer = answerOf(c.sent);
        } else {
            // The program under the limits, and the status it ends with.
            ProgramRun run;
            run.home = home.path();
            run.args = {"-int"};
            run.directory = work.path();
            run.limits = c.limits;
            work.write("in.txt", joinedLines(c.sent));
            run.input = work.file("in.txt");
            ZBCommandResult result = zbRunProgram(run);
            ASSERT_TRUE(result.ran);
            EXPECT_EQ(result.status, atoi(status.c_str()));
            answer = result.out;
        }
        int code = atoi(failureCode(answer).c_str());
        EXPECT_TRUE(code >= entry.low && code <= entry.high)
            << "the program answers " << code << ", the README says " << entry.text << "\n" << answer;
        if (answers.count(c.words)) {
            EXPECT_EQ(answer, answers.at(c.words));
            ++answersChecked;
        }
    }
    EXPECT_EQ(answersChecked, answers.size());
}

// SetStyleData with the line that the README's program makes of a style
// file loads that style: in either text mode the chart is the one LoadStyle
// draws with the file. A line that is no style is the failure the README
// gives.
TEST(ReadmeBatch, StyleTextMadeAsTheReadmeShowsLoadsTheStyle)
{
    std::string text = readmeText();
    size_t at = text.find("**Styles as text.**");
    ASSERT_NE(at, std::string::npos);
    int line = int(std::count(text.begin(), text.begin() + long(at), '\n')) + 1;
    CodeBlock program;
    for (CodeBlock const& block : codeBlocks(text))
        if (program.line == 0 && block.line > line)
            program = block;
    ASSERT_GT(program.line, 0) << "no program after \"Styles as text\"";
    ZBTempDir work;
    ASSERT_TRUE(work.write("style_text.py", joinedLines(program.lines)));
    BundledInstall home;
    for (char const* style : {"pie", "line-events", "annotations"}) {
        SCOPED_TRACE(style);
        ZBCommandResult made = zbRunCommand("/usr/bin/python3 " + zbShellQuote(work.file("style_text.py")) + " "
                                            + zbShellQuote(KLV_SOURCE_DIR "/samples/" + std::string(style) + ".kcs"));
        ASSERT_EQ(made.status, 0) << made.err;
        ASSERT_TRUE(endsWith(made.out, "\n"));
        std::string styleText = made.out.substr(0, made.out.size() - 1);
        ASSERT_EQ(styleText.find('\n'), std::string::npos);
        for (char const* mode : {"0", "1"}) {
            std::vector<std::string> const sent = {"76", mode, "4", "320", "6", "240", "27", "a;b;c", "41", "0",
                                                   "1;2;3", "52", "png", "3", styleText, "56", "text.png",
                                                   "2", style, "56", "file.png"};
            ZBCommandResult run = runBatch(home, work.path(), sent);
            ASSERT_TRUE(run.ran);
            EXPECT_EQ(run.out, "0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n");
            std::string fromText = work.read("text.png");
            EXPECT_TRUE(fromText == work.read("file.png")) << "the charts differ in text mode " << mode;
            ByteVec pixels;
            int width = 0, height = 0;
            EXPECT_TRUE(libpngRead(ByteVec(fromText.begin(), fromText.end()), PNG_FORMAT_RGB, &pixels, &width,
                                   &height));
            EXPECT_EQ(std::make_pair(width, height), std::make_pair(320, 240));
        }
    }
    // The style's line ends at its line feed, as the README says: the
    // requests after it were answered above.
    EXPECT_README_SAYS("Like every argument it ends at its line feed, with no count line before it: it is no blob.");
    std::string code = readmeClaims("a line that does not decode to a style is failure {}.")[0];
    ZBCommandResult bad = runBatch(home, work.path(), {"3", "!!"});
    EXPECT_EQ(failureCode(bad.out), code) << bad.out;
}

// The text replies of both modes, the README's examples among them: the
// plain mode keeps the low bits of a character beyond 255 that the README
// says, the UTF-8 mode every byte.
TEST(ReadmeBatch, TextRepliesAreEncodedAsTheReadmeShows)
{
    std::vector<std::string> plain =
        readmeClaims("other characters up to 255 as `%XX` (a line feed is `{}`, \"{}\" `{}`) and those above as "
                     "`@XXXX`, the low {} bits of the code");
    std::vector<std::string> utf8 =
        readmeClaims("written `_XX` in upper-case hexadecimal: \"{}\" is `{}` and \"{}\" is `{}`.");
    int bits = atoi(plain[3].c_str());
    ASSERT_GT(bits, 8);
    ASSERT_LT(bits, 32);
    // U+1F600 as UTF-8, and the character the plain mode answers for it.
    std::string const emoji = "\xF0\x9F\x98\x80";
    char low[16];
    snprintf(low, sizeof low, "@%04X", 0x1F600u & ((1u << bits) - 1));
    struct Case {
        bool utf8;
        std::string title; // the argument line, raw
        std::string reply; // GetTitle's value line
    };
    std::vector<Case> const cases = {
        {false, "@000A", plain[0]},     // a line feed, sent by its 16-bit code
        {false, plain[1], plain[2]},    // "é" as UTF-8 bytes
        {false, emoji, low},
        {true, emoji, "_F0_9F_98_80"},
        {true, utf8[0], utf8[1]},       // "Sales 100%": a space and a "%" stand as they are
        {true, utf8[2], utf8[3]},
    };
    for (Case const& c : cases)
        EXPECT_EQ(answerOf({"76", c.utf8 ? "1" : "0", "18", c.title, "19"}), "0\n0\n" + c.reply + "\n0\n") << c.title;

    // A blob runs in the plain mode whatever the mode of the batch around
    // it, and writes nothing: its "+" stays, its GetVersion answers nothing.
    EXPECT_README_SAYS("run as a batch of their own on the same generator (in the plain text mode, writing nothing)");
    EXPECT_README_SAYS("The plain mode, in which a batch starts without `-utf8` (and a blob's always)");
    std::string const blob = "18\nA+B\n1\n";
    EXPECT_EQ(answerOf({"76", "1", "67", std::to_string(blob.size()), "18", "A+B", "1", "19"}), "0\n0\nA_2BB\n0\n");
}

// An argument line is read whole: a title of megabytes comes back whole,
// and the memory it takes while it is read is the README's bytes per byte
// (the peak of the bytes the allocation hooks hold, within a quarter). A
// line that finds no memory fails its command with the README's failure and
// is still read to its end, so the next request is answered.
TEST(ReadmeBatch, ArgumentsAreReadWholeAtTheCostTheReadmeGives)
{
    std::vector<std::string> claim =
        readmeClaims("a text takes some {} bytes of memory per byte of its line while it is read and decoded (a "
                     "title of {} MB took {} GB)");
    double perByte = atof(claim[0].c_str());
    ASSERT_GT(perByte, 0.0);
    EXPECT_NEAR(atof(claim[2].c_str()) * 1000 / atof(claim[1].c_str()), perByte, perByte / 10)
        << "the example and the bytes per byte disagree";
    std::string const title(4 << 20, 'a');
    {
        MemoryBatch batch("18\n" + title + "\n");
        uint64_t before = zbx_memory_in_use();
        uint64_t peak = 0;
        {
            ZBPeakMemory measuring;
            batch.run();
            peak = ZBPeakMemory::peak();
        }
        EXPECT_EQ(batch.out(), "0\n");
        double measured = double(peak - before) / double(title.size());
        EXPECT_GT(measured, perByte * 0.75);
        EXPECT_LT(measured, perByte * 1.25);
    }
    {
        MemoryBatch batch("18\n" + title + "\n19\n");
        batch.run();
        EXPECT_TRUE(batch.out() == "0\n" + title + "\n0\n") << "the title did not come back whole";
    }
    {
        // Room for the line's bytes but not for its characters.
        MemoryBatch batch("68\n0\n18\n" + title + "\n1\n");
        uint64_t limit = zbx_memory_limit();
        zbx_set_memory_limit(zbx_memory_in_use() + 2 * title.size());
        batch.run();
        zbx_set_memory_limit(limit);
        std::vector<std::string> failure =
            readmeClaims("A line that finds no memory fails its command with failure {}, \"{}\", and it is still "
                         "read to its line feed.");
        EXPECT_EQ(batch.failures().code, atoi(failure[0].c_str())) << "the title found memory";
        EXPECT_EQ(zbText(batch.failures().message), zbWiden(failure[1]));
        EXPECT_EQ(batch.out(), "0\n0\n4.1.0.0\n0\n");
    }
}

// A setter whose argument line was read but finds no memory to be kept
// whole keeps the value it had and fails with the README's code and
// message: the normal mode ends the batch there, the quiet mode goes on
// with the old value. Every setter under many limits in every mode is
// BatchOutOfMemory's (out_of_memory_test.cpp); each allocation of each
// setter refused in turn GenSetters' (gen_setters_test.cpp).
TEST(ReadmeBatch, SettersWithoutMemoryKeepTheirValueAsTheReadmeSays)
{
    std::vector<std::string> claim =
        readmeClaims("keeps the value it had and fails with failure {}, its message naming what was being set: "
                     "\"{}\" (the ");
    EXPECT_README_SAYS("A value is never kept in part; the normal mode ends the batch there, and the quiet and debug "
                       "modes go on as after any failure.");
    std::string const title(1 << 20, 'a');
    std::string const requests = "18\nold\n18\n" + title + "\n19\n";
    std::string answered;
    uint64_t const taken = batchPeak(requests, &answered);
    EXPECT_EQ(answered, "0\n0\n" + title + "\n0\n");
    // Room for the line's bytes and characters, not for the title's copy
    // beside them.
    struct Case {
        char const* mode;
        std::string answer;
    } const cases[] = {
        {"1", "0\n0\n" + claim[0] + "\n" + claim[1] + "\n"},
        {"0", "0\n0\n0\nold\n0\n"},
    };
    for (Case const& c : cases) {
        MemoryBatch batch(std::string("68\n") + c.mode + "\n" + requests);
        uint64_t limit = zbx_memory_limit();
        zbx_set_memory_limit(zbx_memory_in_use() + taken * 4 / 5);
        batch.run();
        zbx_set_memory_limit(limit);
        EXPECT_EQ(batch.out(), c.answer) << "mode " << c.mode;
        EXPECT_EQ(zbText(batch.failures().message), zbWiden(claim[1])) << "mode " << c.mode;
    }
}

// The README's statements on the failure roads of the batch and the cache,
// against the codes and bounds they name; the roads themselves run, in
// every mode, in failure_roads_test.cpp.
TEST(ReadmeBatch, FailureRoadsAsTheReadmeSays)
{
    std::vector<std::string> shown = readmeClaims("a text the message quotes (a file name, a format name, a "
                                                  "directory) shows as a warning of the command line shows one: at "
                                                  "most {} characters, then \"…\";");
    EXPECT_EQ(atoi(shown[0].c_str()), kFCGenShownChars);
    EXPECT_README_SAYS("an SVG error chart is a still document, compressed when SetCompressed asks for a compressed "
                       "chart.");
    EXPECT_README_SAYS("GetHTMLTag and GetOutputLocation whose error chart cannot be cached (a cache directory that "
                       "cannot be made, a full disk) have nothing to name, and are answered with the failure's code "
                       "and message as in the normal mode too.");
    EXPECT_README_SAYS("The quiet mode's empty file stands also in place of a chart that ExportAsFile could not "
                       "write, so that a `0` never leaves an older file under the name as this request's chart: it "
                       "is written in place where the directory takes no new file, and where not even the empty "
                       "file can be written, the name is removed. Where the name can be neither emptied nor removed "
                       "(a file and a directory that the process may not write), the export is answered with the "
                       "failure's code and message as in the normal mode, and the batch goes on.");
    EXPECT_README_SAYS("and under UseCache both exports also where the cache answered the failure (a chart that "
                       "found no memory, whose error chart the cache does not keep; a cache directory that cannot be "
                       "made)");
    EXPECT_README_SAYS("the status `23` in the normal and debug modes");
    // FailureRoads.AChartThatCannotBeWrittenWholeLeavesNothingUnderItsName,
    // FailureRoads.ABlobAnswersAsItsCommandsWouldAlone and
    // BlobAnswers.ABlobAnswersItsFirstFailedCommandAsThatCommandAlone run
    // these.
    EXPECT_README_SAYS("An error chart is cached only for a failure recorded before the request, under a name of its "
                       "own that no request finds;");
    EXPECT_README_SAYS("makes the blob answer that failure's code and message, after the blob's other commands ran, "
                       "whatever they did (the first such failure is answered, also where a ClearAll after it forgot "
                       "it or another failure was recorded after that), and the batch goes on in the mode the blob "
                       "leaves;");
    // ProgramSignals.WhatAKilledRunLeftGoesWithTheNextRunBeside,
    // TemporaryBeside.WhatKilledWritersOfThisHostLeftGoesWithTheNextTemporary
    // and TemporaryBeside.OnlyAMarkLeftMakesTheDirectoryListed.
    EXPECT_README_SAYS("removes every such temporary that no running process holds locked, for any output of that "
                       "directory, and never one that another run is still writing");
    EXPECT_README_SAYS("A directory is looked through only where such a mark was left");
    // TemporaryBeside.SweepsBesideAWriterTakeNoneOfItsFiles runs this.
    EXPECT_README_SAYS("which its run keeps locked (`flock`) from before it has that name");
    // WriteResult.InPlaceWriteKeepsTheOlderFileUntilTheNewOneIsWhole and
    // ProgramSignals.ChartWrittenInPlaceBeyondTheSizeLimitLeavesTheOlderChart
    // run these.
    EXPECT_README_SAYS("ends the run with error 122 and the older file as it was (so does the batch's ExportAsFile, "
                       "answering 23, and the copy of a cached chart)");
    EXPECT_README_SAYS("a failure then (an input/output error) leaves the file empty (removed, where its directory "
                       "lets it go)");
    std::vector<std::string> disk = readmeClaims("the run ends with error {} (\"{}\"), the chart and its parameter "
                                                 "file are removed, and the index is left as it was");
    EXPECT_EQ(atoi(disk[0].c_str()), kFCGenErrDiskFull.code);
    std::wstring message = kFCGenErrDiskFull.message;
    EXPECT_EQ(disk[1], std::string(message.begin(), message.end()));
    EXPECT_README_SAYS("as `image/svg+xml` with the header `Content-Encoding: deflate`");
    // CacheClients.ACopyPastItsBudgetFailsAsTheCopyAndTheChartStaysCached
    // runs this.
    std::vector<std::string> copy = readmeClaims("where it passes the budget (or finds no memory) the run ends with "
                                                 "error {}, \"{} out.svg: the chart passed its budget of ...\"");
    EXPECT_EQ(atoi(copy[0].c_str()), kFCGenErrCopyCached.code);
    std::wstring copyMessage = kFCGenErrCopyCached.message;
    EXPECT_EQ(copy[1] + " %s", std::string(copyMessage.begin(), copyMessage.end()));
    EXPECT_README_SAYS("the batch answers failure 11, \"Internal Error while copying the cached SVG document: the "
                       "chart passed its budget of ...\"");
    EXPECT_README_SAYS("the chart stays in the cache whole, with its parameter file and its index entry, and a "
                       "request under a larger budget copies it without making it again.");
}

// In the quiet mode after a failure, the getters of data that the README
// names (and the value getters) answer placeholders where a batch without
// the failure answers values, the getters of the cache's chart it names
// answer empty lines, and every other getter of the command table answers
// what it answers without the failure.
TEST(ReadmeBatch, QuietModeGettersAfterAFailure)
{
    std::vector<std::string> named =
        readmeClaims("the getters of data ({}) answer `0` or an empty line, while the getters of settings ({} and "
                     "the others) answer the real values");
    std::vector<std::string> cache =
        readmeClaims("in the quiet mode ExportAsBinary delivers 0 bytes, ExportAsFile an empty file, and {} and {} "
                     "an empty line.");
    std::vector<ReadmeCommand> commands = readmeCommands();
    std::set<std::string> data, settings, cached(cache.begin(), cache.end());
    for (std::string const& name : listedNames(named[0])) {
        if (name != "the value getters") {
            data.insert(name);
            continue;
        }
        for (ReadmeCommand const& command : commands)
            if (startsWith(command.name, "GetSeries") && endsWith(command.name, "Value"))
                data.insert(command.name);
    }
    for (std::string const& name : listedNames(named[1]))
        settings.insert(name);
    // The getters: commands with a value line.
    std::vector<ReadmeCommand> getters;
    for (ReadmeCommand const& command : commands)
        if (!command.value.empty() && command.value[0] != '(' && command.value.find("chart file") == std::string::npos)
            getters.push_back(command);
    for (std::string const& name : data)
        EXPECT_TRUE(std::any_of(getters.begin(), getters.end(), [&](ReadmeCommand const& g) { return g.name == name; }))
            << name << " is no getter of the command table";

    BundledInstall home;
    ZBTempDir work;
    work.mkdir("www");
    std::vector<std::string> const setUp = {"57", work.file("www"), "18", "Hello", "27", "a;b", "35", "0", "North",
                                            "39", "0", "3;4", "41", "0", "1;2", "69", "0", "5;6", "68", "0"};
    // Each getter asks for series 0 and then value or category 1.
    auto answers = [&](std::vector<std::string> const& failure) {
        std::vector<std::string> sent = setUp;
        sent.insert(sent.end(), failure.begin(), failure.end());
        for (ReadmeCommand const& getter : getters) {
            std::vector<std::string> lines = requestLines(getter, {"0", "1"});
            if (getter.name == "GetCategory")
                lines = requestLines(getter, {"1"});
            sent.insert(sent.end(), lines.begin(), lines.end());
        }
        ZBCommandResult run = runBatch(home, work.path(), sent);
        EXPECT_TRUE(run.ran);
        std::vector<std::string> lines = splitLines(run.out);
        // The status lines of the set-up's eight requests and the failure's.
        size_t first = 8 + (failure.empty() ? 0 : 1);
        std::map<std::string, std::string> byName;
        for (size_t i = 0; i < getters.size(); ++i) {
            size_t at = first + 2 * i;
            byName[getters[i].name] = at + 1 < lines.size() && lines[at + 1] == "0" ? lines[at] : "(no answer)";
        }
        return byName;
    };
    std::map<std::string, std::string> plainAnswers = answers({});
    std::map<std::string, std::string> failedAnswers = answers({"2", "nosuch"});
    for (ReadmeCommand const& getter : getters) {
        SCOPED_TRACE(getter.name);
        std::string before = plainAnswers[getter.name];
        std::string after = failedAnswers[getter.name];
        EXPECT_NE(before, "(no answer)");
        if (data.count(getter.name) || cached.count(getter.name)) {
            EXPECT_TRUE(after == "0" || after == "") << after;
            if (cached.count(getter.name)) {
                EXPECT_EQ(after, "");
            }
            EXPECT_NE(before, after) << "the set-up gives it a value to lose";
        } else {
            EXPECT_EQ(after, before);
        }
    }
    for (std::string const& name : settings)
        EXPECT_FALSE(data.count(name) || cached.count(name)) << name;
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

// What the batch answers when a chart finds no memory, in each mode: the
// codes and messages the README gives, read out of its text, against
// batches run in this process under a memory limit that holds the data but
// not its chart; the command line's codes and endings against the
// program's errors. The runs of every format and export in every mode, and
// of the command line, are BatchOutOfMemory's and CommandLineOutOfMemory's
// (out_of_memory_test.cpp).
TEST(ReadmeBatch, MemoryFailuresAsTheReadmeSays)
{
    std::vector<std::string> claim =
        readmeClaims("the movie ends with error {}, a picture with {}, an SVG or PDF document with {}, each "
                     "message ending in \"{}\", and the batch protocol answers failure {} with a message that "
                     "names what was being made: \"{}\" (or the {}, the {}, the {}).");
    std::string const ending = claim[3];
    ASSERT_FALSE(ending.empty());
    struct CommandLine {
        std::string code;
        FCGenError const& error;
    } const commandLine[] = {{claim[0], kFCGenErrSwfNoMemory},
                             {claim[1], kFCGenErrPictureNoMemory},
                             {claim[1], kFCGenErrPictureFormatNoMemory},
                             {claim[2], kFCGenErrWriteFileNoMemory}};
    for (CommandLine const& c : commandLine) {
        std::wstring wide = c.error.message;
        std::string message(wide.begin(), wide.end());
        EXPECT_EQ(atoi(c.code.c_str()), c.error.code) << message;
        EXPECT_TRUE(endsWith(message, ending)) << message;
    }
    EXPECT_README_SAYS("In the debug mode ExportAsBinary and ExportAsFile deliver instead the error chart that shows "
                       "this message where there is memory for it, and no such error chart is ever cached; without "
                       "one the failure is answered as in the normal mode and the batch goes on.");
    EXPECT_README_SAYS("an export that cannot deliver one either (no memory for it, see \"What the system does not "
                       "do\", no room for it either, or a file name that cannot be created) is answered with the "
                       "failure's code and message as in the normal mode, writes no file, and the batch goes on;");
    EXPECT_README_SAYS("The quiet mode answers `0` as for any failure (ExportAsFile writing its empty file).");

    // The picture's message names the picture; the others name what they
    // make in its place.
    std::string const picture = claim[5];
    size_t named = picture.find("picture");
    ASSERT_NE(named, std::string::npos) << picture;
    auto failure = [&](std::string const& made) {
        return claim[4] + "\n" + std::string(picture).replace(named, 7, made) + "\n";
    };
    // 40 series of 300 values: the data fits the margin, no chart of it does.
    ZBTempDir work;
    std::string data;
    for (int row = 0; row < 300; ++row) {
        for (int column = 0; column < 40; ++column)
            data += (column ? ";" : "") + std::to_string((row * 7 + column * 13) % 97 + 1);
        data += "\n";
    }
    ASSERT_TRUE(work.write("d.txt", data));
    std::string const version = "4.1.0.0\n0\n";
    struct Case {
        char const* mode; // SetDebugMode's argument
        char const* format;
        std::string answer; // what ExportAsBinary, GetVersion and Quit answer
        bool errorChart;    // ExportAsBinary delivers a picture before version
    } const cases[] = {
        {"1", "png", "0\n" + failure("picture"), false},
        {"1", "swf", "0\n" + failure(claim[6]), false},
        {"1", "svg", "0\n" + failure(claim[7]), false},
        {"1", "pdf", "0\n" + failure(claim[8]), false},
        {"2", "svg", "0\n" + version + "0\n", true},
        {"2", "png", "0\n" + version + "0\n", true},
        {"0", "png", "0\n0\n" + version + "0\n", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string("mode ") + c.mode + " " + c.format);
        MemoryBatch batch(std::string("68\n") + c.mode + "\n26\n" + work.file("d.txt") + "\n1\n0\n0\n52\n" + c.format +
                          "\n55\n1\n0\n");
        uint64_t limit = zbx_memory_limit();
        zbx_set_memory_limit(zbx_memory_in_use() + (size_t(4) << 20));
        batch.run();
        zbx_set_memory_limit(limit);
        std::string out = batch.out();
        ASSERT_TRUE(startsWith(out, "0\n0\n0\n")) << out.substr(0, 200);
        std::string reply = out.substr(6);
        if (c.errorChart) {
            // The error chart's bytes after their count.
            size_t line = reply.find('\n');
            ASSERT_NE(line, std::string::npos);
            size_t size = size_t(atol(reply.substr(0, line).c_str()));
            ASSERT_GT(size, 0u) << reply.substr(0, 200);
            ASSERT_GE(reply.size(), line + 1 + size);
            EXPECT_TRUE(zbReadsAs(reply.substr(line + 1, size), c.format));
            reply = reply.substr(line + 1 + size);
        }
        EXPECT_EQ(reply, c.answer);
    }
}

// A movie that ExportAsFile cannot write for a file-size limit (a disk that
// is full), in each mode as the README gives it: the debug mode writes the
// error chart in its place where the limit leaves room for it and answers
// 0, else answers the failure and goes on, as for a name that cannot be
// created; the normal mode answers the failure and ends.
TEST(ReadmeBatch, AChartThatCannotBeWrittenAsTheReadmeSays)
{
    EXPECT_README_SAYS("ExportAsFile also in place of a chart it could not write (a full disk: the error chart is "
                       "small)");
    BundledInstall home;
    ZBTempDir work;
    std::vector<std::string> const chart = {"27", "a;b;c", "41", "0", "1;2;3", "4", "2000", "6", "1500"};
    auto run = [&](std::string const& mode, std::string const& limit, std::string const& name) {
        std::vector<std::string> lines = {"68", mode};
        lines.insert(lines.end(), chart.begin(), chart.end());
        lines.insert(lines.end(), {"56", work.file(name), "1", "0"});
        ZBTempDir in;
        in.write("in.txt", joinedLines(lines));
        ProgramRun program;
        program.home = home.path();
        program.args = {"-int"};
        program.input = in.file("in.txt");
        program.directory = work.path();
        program.limits = limit.empty() ? "" : "trap '' XFSZ; ulimit -f " + limit;
        return zbRunProgram(program);
    };
    // Without a limit, a movie larger than the 4 KB of the limit below.
    ZBCommandResult whole = run("2", "", "whole.swf");
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_GT(work.read("whole.swf").size(), 4096u);
    std::string const set = joinedLines(std::vector<std::string>(5, "0"));
    std::string const version = "4.1.0.0\n0\n";
    std::string const missing = "missing/c.swf";
    struct Case {
        char const* mode;
        char const* limit; // kilobytes
        std::string name;
        std::string answer;
        bool file; // the error chart, a movie within the limit
    } const cases[] = {
        {"2", "4", "c2-4.swf", set + "0\n" + version + "0\n", true},
        {"2", "1", "c2-1.swf", set + "23\nThe Disk is Full\n" + version + "0\n", false},
        {"1", "4", "c1-4.swf", set + "23\nThe Disk is Full\n", false},
        {"2", "", missing, set + "10\nInvalid Filename: " + work.file(missing) + "\n" + version + "0\n", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string("mode ") + c.mode + ", " + c.limit + " KB, " + c.name);
        std::string const& name = c.name;
        ZBCommandResult result = run(c.mode, c.limit, name);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.answer);
        EXPECT_EQ(work.exists(name), c.file);
        if (c.file) {
            std::string errorChart = work.read(name);
            EXPECT_LE(errorChart.size(), 4096u);
            SwfMovie movie = swfWalk(std::vector<uint8_t>(errorChart.begin(), errorChart.end()));
            EXPECT_TRUE(movie.ok()) << movie.report();
        }
    }
}

// --- The command line's statements -----------------------------------------------------------

// The cache knows a chart by the bytes its style was loaded from, its
// values whole and the settings its format reads: a style file replaced at
// its old time makes a new chart, its old bytes put back find the old one,
// a batch run that loaded the old bytes keeps their chart; times a second
// apart are two names, a PNG asked with a JPEG quality one, and a change of
// font directories serves the chart made before.
TEST(ReadmeClaims, CacheKnowsTheStyleByTheBytesLoaded)
{
    EXPECT_README_SAYS("The cache knows a chart by its texts, its data (every value whole: times a second apart are "
                       "two charts) and the settings its format reads (a movie its flags, frame rate and looping; "
                       "an SVG document `--animate` and `--compress`, and looping too where the style keeps the "
                       "finished chart a negative time before a loop; a JPEG its quality; a PNG its level; a PDF and "
                       "a bitmap only their size), so that one chart has one name");
    EXPECT_README_SAYS("and by its style as it was loaded: the style file's path and the digest of the bytes read "
                       "from it when it was loaded");
    EXPECT_README_SAYS("A style file replaced, whatever its time, makes new charts for every run that loads it "
                       "afterwards, a file put back with its old bytes finds the charts made from them, and a batch "
                       "run that loaded the style before keeps getting the charts of the style it loaded.");
    EXPECT_README_SAYS("The fonts and font directories do not count: a change of fonts serves the chart made "
                       "before. Clear the cache (`--clear-cache`, or ClearCache in the batch protocol) after "
                       "changing a font.");
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    work.mkdir("www");
    work.mkdir("fonts");
    // Every copy at one time: only the bytes tell the styles apart.
    auto setStyle = [&](char const* sample) {
        ASSERT_TRUE(work.write("s.kcs", zbReadTestFile(std::string(KLV_SOURCE_DIR "/samples/") + sample)));
        struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, work.file("s.kcs").c_str(), times, 0), 0);
    };
    auto location = [&](std::vector<std::string> extra, std::string const& data = "Region;a;b\\nNorth;1;2") {
        std::vector<std::string> args = {"--doc-root", work.file("www"), "--output-loc", "-s", work.file("s.kcs"),
                                         "-f", "png", "-n", data};
        args.insert(args.end(), extra.begin(), extra.end());
        ZBCommandResult run = zbRunProgram(home.path(), args);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    };
    auto chartAt = [&](std::string const& located) {
        return work.read("www" + located.substr(0, located.size() - 1));
    };
    setStyle("column.kcs");
    std::string first = location({});
    ASSERT_FALSE(first.empty());
    std::string chart = chartAt(first);
    EXPECT_EQ(location({"--jpg-quality", "50", "--protect", "false", "--fps", "7"}), first);
    EXPECT_EQ(location({"--fonts", work.file("fonts")}), first);
    EXPECT_NE(location({}, "S;a;b\\nX;1/2/2020 10:00:00;1/2/2020 10:00:00"),
              location({}, "S;a;b\\nX;1/2/2020 10:00:00;1/2/2020 10:00:01"));

    // A batch run loads the column style; the file becomes the pie style.
    ProgramBatch worker(home.path());
    ASSERT_TRUE(worker.started());
    ASSERT_TRUE(worker.send("57\n" + work.file("www") + "\n2\n" + work.file("s.kcs") + "\n52\npng\n"));
    for (int answer = 0; answer < 3; ++answer)
        ASSERT_EQ(worker.readLine(60), "0\n");
    setStyle("pie.kcs");
    std::string pie = location({});
    EXPECT_NE(pie, first);
    EXPECT_NE(chartAt(pie), chart);
    auto batchLocation = [&](ProgramBatch& batch) {
        EXPECT_TRUE(batch.send("59\n"));
        std::string located = batch.readLine(60);
        EXPECT_EQ(batch.readLine(60), "0\n");
        return located;
    };
    std::string column = batchLocation(worker);
    ProgramBatch fresh(home.path());
    ASSERT_TRUE(fresh.send("57\n" + work.file("www") + "\n2\n" + work.file("s.kcs") + "\n52\npng\n"));
    for (int answer = 0; answer < 3; ++answer)
        ASSERT_EQ(fresh.readLine(60), "0\n");
    EXPECT_NE(batchLocation(fresh), column);

    // The column style's bytes put back: its charts, on both roads.
    setStyle("column.kcs");
    EXPECT_EQ(location({}), first);
    EXPECT_TRUE(chartAt(first) == chart);
    EXPECT_TRUE(fresh.send("2\n" + work.file("s.kcs") + "\n"));
    EXPECT_EQ(fresh.readLine(60), "0\n");
    EXPECT_EQ(batchLocation(fresh), column);
}

// One chart, one name, whichever road asked for it: requests of many
// settings (styles, formats, sizes, movie and document flags, qualities,
// titles) made through the command line's print road and then asked of a
// batch with the same settings are named once, the batch finding the
// command line's file, whose bytes are the batch's own chart; a movie the
// two roads draw at different sizes is named by each for itself.
TEST(ReadmeClaims, OneChartHasOneNameWhicheverRoadAskedForIt)
{
    EXPECT_README_SAYS("so that one chart has one name, whichever road asked for it: the command line's cache roads "
                       "and the batch protocol find each other's charts, but for a movie that the two draw at "
                       "different sizes");
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    ASSERT_TRUE(work.mkdir("www"));
    ASSERT_TRUE(work.write("d.txt", ";Jan;Feb;Mar\nNorth;12;15;9\nSouth;7;11;14\n"));
    struct Setting {
        char const* option;   // the command line's option and value
        char const* value;
        char const* command;  // the batch's command and argument
        char const* argument;
    };
    std::vector<Setting> const settings = {
        {"--width", "300", "4", "300"},          {"--height", "200", "6", "200"},
        {"-a", "false", "10", "0"},              {"--compress", "true", "8", "1"},
        {"--looping", "true", "14", "1"},        {"--fps", "7", "12", "7"},
        {"--jpg-quality", "40", "53", "40"},     {"--png-comp-level", "9", "54", "9"},
        {"--protect", "false", "16", "0"},       {"-t", "Units", "18", "Units"},
        {"--haxis-title", "Month", "50", "0\nMonth"},
    };
    char const* const styles[] = {"column", "pie", "line-events", "area", "column-appear"};
    char const* const formats[] = {"png", "jpg", "bmp", "svg", "swf"};
    std::mt19937 random(111);
    struct Case {
        std::string style, format;
        std::vector<Setting> chosen;
        bool apart; // the roads draw it at different sizes
    };
    std::vector<Case> cases;
    for (int i = 0; i < 6; ++i) {
        Case c{styles[random() % 5], formats[random() % 5], {}, false};
        for (Setting const& setting : settings)
            if (random() % 3 == 0)
                c.chosen.push_back(setting);
        cases.push_back(c);
    }
    // A movie set beyond the movie's limits, and one within them.
    cases.push_back({"column", "swf", {{"--width", "3000", "4", "3000"}}, true});
    cases.push_back({"column", "swf", {{"--width", "2000", "4", "2000"}, {"--height", "900", "6", "900"}}, false});
    for (Case const& c : cases) {
        std::string const style = std::string(KLV_SOURCE_DIR "/samples/") + c.style + ".kcs";
        std::vector<std::string> args = {"--doc-root", work.file("www"), "--output-loc", "-s", style, "-f", c.format};
        std::string batch = "57\n" + work.file("www") + "\n2\n" + style + "\n26\n" + work.file("d.txt") + "\n0\n1\n1\n52\n"
                            + c.format + "\n";
        std::string traced = c.style + " " + c.format;
        for (Setting const& setting : c.chosen) {
            args.insert(args.end(), {setting.option, setting.value});
            batch += std::string(setting.command) + "\n" + setting.argument + "\n";
            traced += std::string(" ") + setting.option + " " + setting.value;
        }
        SCOPED_TRACE(traced);
        args.push_back(work.file("d.txt"));
        ZBCommandResult made = zbRunProgram(home.path(), args);
        ASSERT_EQ(made.status, 0) << made.err;
        std::string const located = made.out.substr(0, made.out.size() - 1);
        // The batch's location, then its own chart made without the cache.
        ZBCommandResult asked = zbRunBatch(home.path(), {batch + "59\n65\n0\n55\n0"});
        ASSERT_TRUE(asked.ran);
        size_t from = asked.out.find("/charts_cache/");
        ASSERT_NE(from, std::string::npos) << asked.out.substr(0, 300);
        std::string const batchLocated = asked.out.substr(from, asked.out.find('\n', from) - from);
        EXPECT_EQ(batchLocated != located, c.apart) << located << " " << batchLocated;
        size_t count = from + batchLocated.size();
        ASSERT_EQ(asked.out.compare(count, 5, "\n0\n0\n"), 0) << asked.out.substr(count, 40);
        count += 5;
        size_t countEnd = asked.out.find('\n', count);
        ASSERT_NE(countEnd, std::string::npos);
        size_t bytes = std::stoul(asked.out.substr(count, countEnd - count));
        std::string const own = asked.out.substr(countEnd + 1, bytes);
        EXPECT_TRUE(own == work.read("www" + batchLocated)) << "the batch's chart differs from the file it names";
        if (!c.apart) {
            EXPECT_TRUE(own == work.read("www" + located)) << "the batch's chart differs from the command line's";
        }
    }
}

// An upgrade makes every chart anew: the cache holds a chart of the
// program before (the same request's record with another build's identity,
// put there by the engine); the program makes its own chart beside it, and
// the old one stays, in the cache's index too, until the cache is cleared.
TEST(ReadmeClaims, AnUpgradeMakesEveryChartAnew)
{
    EXPECT_README_SAYS("The cache knows a chart by the build of the program that drew it too: a digest of the "
                       "program's sources, its fallback font and how they were built, made by the build itself.");
    EXPECT_README_SAYS("An upgrade (or any build from other sources) therefore never serves a chart that the program "
                       "before it drew: each chart is made anew when it is first asked for, and the old program's "
                       "charts stay in the cache, unused, until the size limit evicts them or the cache is cleared.");
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    work.mkdir("now");
    work.mkdir("www");
    auto run = [&](std::string const& root, std::vector<std::string> const& extra) {
        std::vector<std::string> args = {"--doc-root", work.file(root), "-f", "png", "-n", "A;B\\n1;2"};
        args.insert(args.end(), extra.begin(), extra.end());
        ZBCommandResult result = zbRunProgram(home.path(), args);
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    };
    // This build's record of the request.
    ASSERT_FALSE(run("now", {"--output-loc"}).empty());
    std::string record = entryRecord(work.file("now/charts_cache"));
    ASSERT_FALSE(record.empty());

    // The program before this one made the chart into the cache.
    FCGenCacheSettings settings;
    settings.setDocumentRoot(ZBStringW(work.file("www").c_str()));
    TestCacheClient before;
    before.record = anotherBuildsRecord(record);
    before.chart = "the chart of the program before";
    ZBStringW name;
    ASSERT_EQ(settings.getCachedFile(&before, 3, name), 0);
    std::string old = "/charts_cache/" + zbText(ZBStringA(name));

    std::string located = run("www", {"--output-loc"});
    ASSERT_EQ(located.empty() ? "" : located.substr(located.size() - 1), "\n");
    located.pop_back();
    EXPECT_NE(located, old);
    std::string made = work.read("www" + located);
    EXPECT_EQ(made.substr(0, 4), "\x89PNG");
    EXPECT_EQ(work.read("www" + old), before.chart);
    EXPECT_EQ(parseIndex(work.read("www/charts_cache/KelvoChartGenerator.cache")).entries.size(), 2u);
    // The new chart is the one served from now on.
    EXPECT_EQ(run("www", {"--output-loc"}), located + "\n");
    run("www", {"--clear-cache"});
    EXPECT_FALSE(work.exists("www" + old));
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

// The tag's size is the size drawn: the sizes the README gives for
// `--width 9000` (a picture and a movie) and for 5 x 5 are the command
// line's tags, GetHTMLTag answers the same for the picture, and for a
// movie set 9000 wide the picture's size, the movie's limit not taken.
TEST(ReadmeClaims, TagsStateTheSizeDrawnAsTheReadmeSays)
{
    std::vector<std::string> sizes = readmeClaims("(`--width 9000` gives a tag of {} x {}, and of {} x {} for a "
                                                  "movie; `--width 5 --height 5` one of {} x {})");
    EXPECT_README_SAYS("GetHTMLTag in the batch protocol answers the same texts, each line feed written `%0A`, but "
                       "for a movie whose SetWidth or SetHeight passes 2880 pixels: the batch draws that movie at "
                       "the size set, held to a chart's limits only, and its tag says so.");
    ASSERT_EQ(sizes.size(), 6u);
    auto sizeText = [](std::string const& w, std::string const& h) {
        return "width=\"" + w + "\" height=\"" + h + "\"";
    };
    // The width and height attributes of a tag, in the order of the
    // picture tag's (a document's tag has them after its location).
    auto stated = [](std::string const& tag) {
        size_t w = tag.find(" width=\"");
        size_t h = tag.find(" height=\"");
        if (w == std::string::npos || h == std::string::npos)
            return std::string("none in ") + tag;
        std::string width = tag.substr(w + 8, tag.find('"', w + 8) - w - 8);
        std::string height = tag.substr(h + 9, tag.find('"', h + 9) - h - 9);
        return "width=\"" + width + "\" height=\"" + height + "\"";
    };
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    work.mkdir("www");
    struct Case {
        std::string format;
        std::vector<std::string> size; // the command line's options
        std::string cli;                // what the README says its tag states
        bool batchSame;                 // the batch's tag is the command line's
    } const cases[] = {
        {"png", {"--width", "9000"}, sizeText(sizes[0], sizes[1]), true},
        {"swf", {"--width", "9000"}, sizeText(sizes[2], sizes[3]), false},
        {"png", {"--width", "5", "--height", "5"}, sizeText(sizes[4], sizes[5]), true},
        {"swf", {"--width", "5", "--height", "5"}, sizeText(sizes[4], sizes[5]), true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.format + " " + c.size[1]);
        std::vector<std::string> args = {"--doc-root", work.file("www"), "--html-tag", "-f", c.format, "-n", "A;1"};
        args.insert(args.end(), c.size.begin(), c.size.end());
        ZBCommandResult run = zbRunProgram(home.path(), args);
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(stated(run.out), c.cli);

        std::string lines = "57\n" + work.file("www") + "\n52\n" + c.format + "\n27\nA\n41\n0\n1\n";
        for (size_t i = 0; i < c.size.size(); i += 2)
            lines += std::string(c.size[i] == "--width" ? "4" : "6") + "\n" + c.size[i + 1] + "\n";
        ProgramRun batchRun;
        batchRun.home = home.path();
        batchRun.args = {"-int"};
        ASSERT_TRUE(work.write("lines", lines + "58\n"));
        batchRun.input = work.file("lines");
        ZBCommandResult batch = zbRunProgram(batchRun);
        ASSERT_TRUE(batch.ran);
        std::vector<std::string> answers = splitLines(batch.out);
        ASSERT_GE(answers.size(), 2u) << batch.out;
        std::string tag = answers[answers.size() - 2];
        EXPECT_EQ(answers.back(), "0");
        if (c.batchSame)
            EXPECT_EQ(stated(tag), c.cli);
        else
            EXPECT_EQ(stated(tag), sizeText(sizes[0], sizes[1]));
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

    // The data of args read for the chart of styled (the built-in chart's
    // when null).
    bool import(std::vector<std::wstring> const& args, FCChartArea* styled = nullptr)
    {
        FCChartAreaStyle* style = styled ? styled->style : area.style;
        FCGenCmdLine record;
        if (zbParseArgs(record, args).stop != kFCGenParseDone)
            return false;
        if (!fcGenImportData(record, sheet, style->plotAreaStyle, nullptr))
            return false;
        source.buildRefs(&sheet, style);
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
                       "options that read it");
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
    // The judge of the reading, and the tables read wrong: one line each,
    // and where it names options, the run with them is silent.
    EXPECT_README_SAYS("Each reading a warning names is checked before it is given: the whole text is edited as its "
                       "words say, read through the reader a run uses with its options, and judged again; only a "
                       "reading whose run is silent and names every series and category it draws is given");
    EXPECT_README_SAYS("for the run's own reading and for every other reading the options could make");
    EXPECT_README_SAYS("Counting them costs no second pass");
    EXPECT_README_SAYS("The cells and lines decide, the title cells included.");
    EXPECT_README_SAYS("Magnitudes and the other likenesses below never rule a reading out: they order the readings a "
                       "warning names, and where they speak against the run's own number format and neither `-ds` nor "
                       "`-ts` was given, the warning names it beside the reading they prefer.");
    EXPECT_README_SAYS("Where the run's own reading is left, it stands and nothing is said. Where it is not and one "
                       "reading is left, that reading is advised; where several are left that draw other values, the "
                       "warning names each of them.");
    EXPECT_README_SAYS("The warning says what is wrong, and names each reading's options with what each changes");
    EXPECT_README_SAYS("the warning names both readings, each with its flag (`-tr false` or `-tr true`, `-tc false` or "
                       "`-tc true`), and either given is silent");
    EXPECT_README_SAYS("A mark before exactly three digits (`1,200`, `1.085`) is like a thousands separator where, in "
                       "the lines of one quantity, the numbers it marks stand apart from the whole numbers without a "
                       "mark when read as decimals and beside them when read as thousands (`1,200` beside `450`), and "
                       "like the decimal separator where the reverse holds (`1.085` beside `2`).");
    EXPECT_README_SAYS("a row of small counts beside a column of sales says nothing of the sales.");
    EXPECT_README_SAYS("So a table whose marks only magnitudes tell apart is named both ways (`-ds ,` and `-ts ,` for "
                       "`1,250` read without either), and read silently with the format given.");
    EXPECT_README_SAYS("A warned run reads its text once more for each edited text it checks, at most six times: "
                       "another number format, orientation or title flag of a text it has read, and a text saved with "
                       "tabs, are checked on the counts already made.");
    EXPECT_README_SAYS("A first row of names over columns of numbers alone is a table of records: read without `-sc`, "
                       "whatever its number of rows, the warning names `-sc`.");
    EXPECT_README_SAYS("is named with its line and what to write");
    EXPECT_README_SAYS("A reading advised alone draws every number of the text as a value: where it reads a first "
                       "row or column of numbers alone (periods aside) as names outside an XY or bubble chart, and "
                       "reading them as values is left too, the warning names both.");
    EXPECT_README_SAYS("a second table is moved to a file of its own");
    // What it does: DataWarnings.ASecondTableIsMovedWholeAndNoLineOfTheFirstGoesWithIt.
    EXPECT_README_SAYS("A second table (an empty line, a line of titles, a line of numbers) is seen wherever it "
                       "starts, and is moved only where no line of values after its titles is wider than they are: "
                       "lines of the table above it never go with it.");
    EXPECT_README_SAYS("(`North,1,200` under `Region,Total`) with \"quote the numbers or write them without ','\": no "
                       "option reads them.");
    EXPECT_README_SAYS("A line of one cell of words with spaces, brackets or colons among them after the table's last "
                       "line of two cells or more (a rule between them aside) is a note below the table, whatever it "
                       "reads as (`(60 rows)`, which reads as the number 60).");
    EXPECT_README_SAYS("A table read right is never warned of, and the warning never changes what is drawn.");
    EXPECT_README_SAYS("So is a line of white space or of delimiters alone (`;;`), and the warning says which it "
                       "holds.");
    // What the pie draws: DataWarnings.APieDrawsANegativeValueBySize.
    EXPECT_README_SAYS("A negative value is drawn as a slice of its size (`-5` as 5), with a warning.");
    EXPECT_README_SAYS("Where the lines across are four, the warning names the option that reads them "
                       "(`samples/stock.txt` read without `-sc` names `-sc`).");
    EXPECT_README_SAYS("An empty line before or inside the table is a row of empty cells: before it, the table's first "
                       "row; inside it, an empty series (an empty category with `-sc`); a warning names it, and no "
                       "option reads it.");
    std::string const samples = KLV_SOURCE_DIR "/samples/";
    struct Table {
        char const* text;
        std::vector<std::string> options;
        std::vector<std::string> reading; // the options that read it; empty for none
        char const* words;                // what the warning names
    } const tables[] = {
        {"Region;Jan;Feb;\nNorth;3;5;\n", {}, {}, "end with the delimiter ';'"},
        {"Name,a,b\n\"North, Inc\",3,5\n", {"-d", ","}, {}, "save the table with tabs as a spreadsheet saves it"},
        {"Region;a;b\nNorth;x;y\n", {}, {}, "words where its values stand"},
        {"Year;North;South\n2023;3;5\n2024;4;6\n", {"-sc"}, {"-sc", "-tc", "true"}, "reads both ways"},
        {"Year;North;South\n2023;3;5\n2024;4;6\n", {"-sc"}, {"-sc", "-tc", "false"}, "with -tc false it is values"},
        {"Region;2023;2024\nNorth;3;5\n", {}, {"-tr", "true"}, "reads both ways"},
        {"2021;2022;2023\n10;20;30\n", {}, {"-tr", "true"}, "with -tr true the categories' names"},
        {"Region;2023 Q1;2023 Q2\nNorth;3;5\n", {}, {"-tr", "true"}, "(such as '2023 Q1')"},
        {"1.5 1500 2.75\n95 101 99\n", {}, {"-d", " ", "-m", "true"}, "though each holds spaces"},
        {"Region;Jan\nNorth;3\n\nSouth;5\n", {}, {}, "line 3 of the data file"},
        {"x;A;B\n10;2;3\n20;4;6\n", {"-sc", "-s", samples + "xy.kcs"}, {}, "drawn as Y values at X = 1, 2, 3"},
        {"X;Y;S;X2\n10;3;5;7\n20;4;6;8\n", {"-sc", "-s", samples + "bubble.kcs"}, {},
         "takes X values or sizes 1, 2, 3"},
        {"Age;0-17;18-64;65+\nNorth;10;20;30\n", {}, {"-tr", "true"}, "names the columns below it"},
        {"Range;<5;5-10;>10\nNorth;10;20;30\n", {}, {"-tr", "true"}, "names the columns below it"},
        {"Score;10-20%;20-30%;30-40%\nNorth;10;20;30\n", {}, {"-tr", "true"}, "names the columns below it"},
        {"Region;Jan;Feb;Mar\nNorth;10;20;30;40\n", {}, {}, "holds a cell fewer than the rows below it"},
        {"2019;2020;2021\n1200;1350;1280\n", {}, {"-tr", "true"}, "reads both ways"},
        {"1008;12.5\n1010;13.0\n1013;14.2\n1017;15.1\n", {"-sc", "-s", samples + "line.kcs"},
         {"-sc", "-tc", "false", "-s", samples + "line.kcs"}, "reads both ways"},
        {"Region Sales\nNorth 1 500\nSouth 2 250\n", {"-sc"}, {}, "remove the spaces inside the numbers"},
        {"Item;Cost\nRent;1,200\nFood;450\n", {"-sc"}, {"-sc", "-ts", ","}, "read it with -ts ,"},
        {"Month Sales\n1 120\n2 250\n3 310\n", {"-sc"}, {"-sc", "-d", " ", "-m", "true", "-tc", "true"},
         "though each holds spaces"},
        {"Region;Jan\nNorth;3\n;\nSouth;5\n", {}, {}, "line 3 of the data file"},
        {"Region;Jan\nNorth;3\n;\nSouth;5\n", {}, {}, "holds only empty fields"},
        {"Region;Jan;Feb\nNorth;3;4\nSouth;5;6\n(2 rows)\n", {}, {}, "'(2 rows)', is no row of the table (a note"},
        {"Date,Open,High,Low,Close,Adj Close,Volume\n2024-01-02,100,105,99,104,103.5,1000000\n",
         {"-sc", "-d", ",", "-s", samples + "stock.kcs"}, {}, "has 6 series"},
        // A price download of several days: no option reads it, and none is
        // named (runs of spaces once read each day as one glued cell); the
        // columns to remove are named beside the chart as drawn, not
        // advised: they hold numbers.
        {"Date,Open,High,Low,Close,Adj Close,Volume\n2024-02-01,100.00,102.63,99.70,102.17,101.14,4883235\n"
         "2024-02-02,102.17,103.50,101.20,103.10,102.06,5123400\n2024-02-05,103.10,104.00,102.00,102.50,101.47,"
         "4011200\n2024-02-06,102.50,103.20,100.90,101.30,100.28,3990100\n2024-02-07,101.30,102.00,100.10,101.90,"
         "100.88,3870000\n",
         {"-sc", "-d", ",", "-s", samples + "stock.kcs"}, {},
         "has 6 series: drawn as read (6 series of 5 categories); a mend moves values under other titles or takes "
         "numbers away, so none is advised alone: remove columns 6 and 7 of every line ('Adj Close' and 'Volume')\n"},
        {"Day;Open;High;Low;Close\nMon;1;3;0;2\nTue;2;4;1;3\n", {"-s", samples + "stock.kcs"},
         {"-sc", "-s", samples + "stock.kcs"}, "-sc reads each column as a series"},
        {"Product;A;B;C\nUnits;10;-5;20\n", {"-s", samples + "pie.kcs"}, {}, "drawn as slices of their size"},
        {"Product;A;B;C\nUnits;10;-5;20\n", {"-s", samples + "ring.kcs"}, {}, "drawn as slices of their size"},
        {"x;A;y;B\n1;2;1;3\n2;3;2;4\n3;1;3;2\n", {"-s", samples + "xy.kcs"}, {"-s", samples + "xy.kcs", "-sc"},
         "-sc reads each column as a series"},
        // Records of an XY chart of an even number of rows, and a line of a
        // field too many.
        {"Temp;Sales\n14.2;215\n16.4;325\n11.9;185\n15.2;332\n", {"-s", samples + "xy.kcs"},
         {"-s", samples + "xy.kcs", "-sc"}, "as a table of records does"},
        {"Region,Jan,Feb,Mar\nNorth,120,132,141\nSouth,1,500,101,99\nEast,80,85,90\n", {"-d", ","}, {},
         "(no option reads it: quote the numbers or write them without ','"},
        // The magnitudes of one quantity: German thousands in a column of
        // sales beside a column of small counts.
        {"Monat;Umsatz;Kunden\nJan;980;3\nFeb;1.019;4\nMar;1.050;5\nApr;1.210;6\n", {"-sc"},
         {"-sc", "-ds", ",", "-ts", "."}, "read it with -ds , -ts ."},
        // A second decimal separator rules a reading out: '0.125' shows the
        // point as the decimal one, so the comma separates thousands.
        {"Item;Price\nA;0.125\nB;43,250\nC;1,200\nD;9.875\n", {"-sc"}, {"-sc", "-ts", ","},
         "read it with -ts , (-ts , reads '43,250' as 43250)"},
    };
    // The README quotes the price download's warning as the program gives it.
    EXPECT_README_SAYS("(\"remove columns 6 and 7 of every line ('Adj Close' and 'Volume')\")");
    EXPECT_README_SAYS("or a whole number of four digits or more without a mark (`1428` beside `5.474`), says nothing "
                       "of thousands");
    EXPECT_README_SAYS("(`0.125` read with `-ds ,`)");
    // The run of a table's text as a data file with options.
    auto runTable = [&](char const* text, std::vector<std::string> args) {
        work.write("table.txt", text);
        for (std::string const& arg : {std::string("-o"), work.file("t.svg"), work.file("table.txt")})
            args.push_back(arg);
        return zbRunProgram(home.path(), args);
    };
    for (Table const& table : tables) {
        ZBCommandResult run = runTable(table.text, table.options);
        EXPECT_EQ(run.status, 0) << table.text;
        EXPECT_EQ(run.err.rfind("klvchart: warning: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(table.words), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        if (table.reading.empty())
            continue;
        ZBCommandResult read = runTable(table.text, table.reading);
        EXPECT_EQ(read.status, 0) << table.text;
        EXPECT_EQ(read.err, "") << table.text;
    }
    // The bundled stock data read without -sc names -sc, which reads it.
    for (bool columns : {false, true}) {
        std::vector<std::string> args = {"-s", samples + "stock.kcs", "-o", work.file("t.svg"), samples + "stock.txt"};
        if (columns)
            args.insert(args.begin(), "-sc");
        ZBCommandResult run = zbRunProgram(home.path(), args);
        EXPECT_EQ(run.status, 0);
        if (columns) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(run.err.rfind("klvchart: warning: ", 0), 0u) << run.err;
            EXPECT_NE(run.err.find("-sc reads each column as a series"), std::string::npos) << run.err;
        }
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
    // The shapes the README names as read right give no warning.
    struct Quiet {
        char const* text;
        std::vector<std::string> options;
    } const quietTables[] = {
        {"Age;18-24;25-34;35-44\nNorth;10;20;30\n", {}},
        {"Region;Q1 2023;Q2 2023\nNorth;1;2\n", {}},
        {"Product;Route 66 mug;Area 51 cap\nUnits;120;80\n", {}},
        {"Day;Open\n2024-01-02;10\n2024-01-03;11\n", {"-sc"}},
        {"Amount;a\n1 500;1\n2 300;2\n", {"-sc"}},
        {"x;1e3;2e3\nNorth;1;2\n", {}},
        {"Day;Open;High;Low;Close\nMon;1;3;0;2\nTue;2;4;1;3\n", {"-sc", "-s", samples + "stock.kcs"}},
        {"North;North sales;North stores;South;South sales;South stores\n12;180;8;9;120;5\n18;260;14;15;205;9\n",
         {"-sc", "-s", samples + "bubble.kcs"}},
        // One quantity beside another: yields of three decimals beside
        // volumes; the hours of a day under an empty corner.
        {"Date;Yield %;Volume\n2024-01-02;4.125;1520\n2024-01-03;4.250;1610\n2024-01-04;4.375;1490\n", {"-sc"}},
        {";Visitors;Signups\n0;10;0\n1;17;1\n2;24;2\n3;31;3\n", {"-sc"}},
        // Whole numbers of four digits without a mark beside marked ones:
        // the mark is no thousands separator.
        {"Country;Population (m)\nIndia;1428\nChina;1412\nNorway;5.474\nJapan;1.234\n", {"-sc"}},
    };
    for (Quiet const& table : quietTables) {
        ZBCommandResult run = runTable(table.text, table.options);
        EXPECT_EQ(run.status, 0) << table.text;
        EXPECT_EQ(run.err, "") << table.text;
    }
    ZBCommandResult noDir = zbRunProgram(home.path(), {"-o", work.file("none/c.svg"), work.file("plain.txt")});
    EXPECT_EQ(noDir.status, 121);
    EXPECT_EQ(noDir.err, "ERR121: Unable to create file " + work.file("none/c.svg") + ": no such directory\n");
    ZBCommandResult format = zbRunProgram(home.path(), {"-f", "gif", "-o", work.file("d.gif"), work.file("plain.txt")});
    EXPECT_EQ(format.status, 138);
    EXPECT_EQ(format.err, "ERR138: Incorrect usage: invalid format name (swf,jpg,png,bmp,svg,pdf)\n");
}

// What stands before a number is passed over unless it holds a letter; a
// title keeps its quotes.
// A byte-order mark before the data is passed over on every road the
// README names: the command line's data file, standard input and -n give
// the same picture and the same warning as without it, a file of the mark
// alone is empty, and the batch's SetDataFromTxtFile and data setters set
// the same data.
TEST(ReadmeClaims, AByteOrderMarkIsPassedOverAsTheReadmeSays)
{
    EXPECT_README_SAYS("A byte-order mark before the first line, as spreadsheet tools save \"UTF-8\" text, is passed "
                       "over wherever text enters (a data file, standard input, `-n`, `-c` and `-i`, `klvchart.ini`, "
                       "and in the batch protocol every line it reads: requests, the texts of every setter, style "
                       "texts, and the file of SetDataFromTxtFile): the chart and the warnings are those of the text "
                       "without it, and a file of the mark alone is empty.");
    EXPECT_README_SAYS("Text is UTF-8: a byte-order mark before the first line is passed over");
    TestInstall home;
    ZBTempDir work;
    std::string const mark = "\xEF\xBB\xBF";
    // A first row of years, warned of, and a first row of month names.
    for (std::string const table : {"2021;2022;2023\n10;20;30\n", "Jan;Feb;Mar\n1;2;3\n"}) {
        SCOPED_TRACE(table);
        work.write("plain.txt", table);
        work.write("marked.txt", mark + table);
        std::string option;
        for (char c : table)
            option += c == '\n' ? std::string("\\n") : std::string(1, c);
        std::vector<std::vector<std::string>> roads[2];
        for (int marked = 0; marked < 2; ++marked) {
            std::string const prefix = marked ? mark : "";
            ProgramRun file;
            file.home = home.path();
            file.directory = work.path();
            file.args = {"--animate", "false", "-o", "file.png", marked ? "marked.txt" : "plain.txt"};
            ProgramRun input = file;
            input.args = {"--animate", "false", "-o", "input.png"};
            input.input = work.file(marked ? "marked.txt" : "plain.txt");
            ProgramRun given = file;
            given.args = {"--animate", "false", "-o", "given.png", "-n", prefix + option};
            for (ProgramRun const* run : {&file, &input, &given}) {
                ZBCommandResult result = zbRunProgram(*run);
                EXPECT_EQ(result.status, 0) << result.err;
                // The warning names the file: the marked one by its own name.
                std::string err = result.err;
                size_t named = err.find("marked.txt");
                if (named != std::string::npos)
                    err.replace(named, 10, "plain.txt");
                roads[marked].push_back({err, work.read(run->args[3])});
            }
        }
        EXPECT_EQ(roads[1], roads[0]);
        EXPECT_NE(roads[0][0][1], "");
    }
    // The categories and series titles given as options.
    std::string pictures[2];
    for (int marked = 0; marked < 2; ++marked) {
        std::string const prefix = marked ? mark : "";
        ZBCommandResult titled = zbRunProgram(home.path(), {"--animate", "false", "-o", work.file("titled.png"), "-c",
                                                            prefix + "Jan;Feb", "-i", prefix + "North", "-n", "1;2"});
        EXPECT_EQ(titled.status, 0) << titled.err;
        EXPECT_EQ(titled.err, "");
        pictures[marked] = work.read("titled.png");
    }
    EXPECT_EQ(pictures[1], pictures[0]);
    EXPECT_NE(pictures[0], "");
    work.write("mark.txt", mark);
    ZBCommandResult alone = zbRunProgram(home.path(), {"-o", work.file("a.png"), work.file("mark.txt")});
    EXPECT_EQ(alone.status, 110);
    EXPECT_NE(alone.err.find("it is empty"), std::string::npos) << alone.err;

    // The batch: a data file, and the categories of SetCategoriesFromString
    // asked back with GetCategory.
    work.write("data.txt", "Sales;Q1;Q2\nA;1;2\nB;3;4\n");
    work.write("marked.txt", mark + "Sales;Q1;Q2\nA;1;2\nB;3;4\n");
    auto batch = [&](std::string const& file, std::string const& categories) {
        return answerOf({"26", file, "0", "1", "1", "30", "0", "36", "1", "45", "1", "1", "27", categories, "30",
                         "0", "30", "1"});
    };
    std::string const plain = batch(work.file("data.txt"), "Jan;Feb");
    EXPECT_EQ(batch(work.file("marked.txt"), mark + "Jan;Feb"), plain);
    EXPECT_EQ(batch(work.file("marked.txt"), "@FEFFJan;Feb"), plain);
    EXPECT_NE(plain.find("\nJan\n"), std::string::npos) << plain;
}

// Two saved texts joined with `cat`: the second one's mark at the start of
// a line is passed over, so the program says and draws what it does for
// the text without it. A text saved as Windows-1252 is warned of wherever
// its bytes of that encoding stand, by the first one's line and byte, with
// the numbers read up to one, and asked to be saved as UTF-8; saved so, it
// is read silently.
TEST(ReadmeClaims, MarksInsideTheTextAndBytesOfAnotherEncodingAsTheReadmeSays)
{
    EXPECT_README_SAYS("and so are the marks at the start of any other line (two saved texts joined with `cat`)");
    EXPECT_README_SAYS("A byte that is not part of a UTF-8 character (a letter or a no-break space of a text saved as "
                       "Latin-1 or Windows-1252) reads as `?`, so a number with a digit after one is read up to it "
                       "(`1?500,5` reads 1). The command line warns of such bytes over the whole text: the first one "
                       "by its line and its byte in the line, how many there are, and the first number read up to "
                       "one; no option reads such a text, and the warning asks to save it as UTF-8.");
    TestInstall home;
    ZBTempDir work;
    ASSERT_TRUE(home.ok() && work.ok());
    std::string const mark = "\xEF\xBB\xBF";
    auto run = [&](std::string const& name, std::string const& text, std::vector<std::string> options) {
        work.write(name, text);
        options.insert(options.end(), {"--animate", "false", "-o", work.file("c.svg"), work.file(name)});
        ZBCommandResult result = zbRunProgram(home.path(), options);
        EXPECT_EQ(result.status, 0) << result.err;
        std::string err = result.err;
        size_t named = err.find(work.file(name));
        if (named != std::string::npos)
            err.replace(named, work.file(name).size(), "X");
        return std::make_pair(err, work.read("c.svg"));
    };
    std::string const joined = "Name;A;B\nr1;1;2\nr2;3;4\n" + mark + "Name;A;B\nr3;5;6\n";
    auto plain = run("plain.txt", "Name;A;B\nr1;1;2\nr2;3;4\nName;A;B\nr3;5;6\n", {});
    EXPECT_NE(plain.first.find("line 4 of the data file X, 'Name;A;B', is no row of the table"), std::string::npos)
        << plain.first;
    EXPECT_EQ(run("joined.txt", mark + joined, {}), plain);

    // The bytes anywhere in a text of 2,000 lines: in its title, or only in
    // its last line.
    for (bool last : {false, true}) {
        std::string text = last ? "Mois;Ventes;Couts\n" : "Mois;Ventes;Co\xFBts\n";
        for (int i = 1; i <= 2000; ++i) {
            bool thousands = last && i == 2000;
            text += "M" + std::to_string(i) + ";" + (thousands ? "1\xA0" "500,5" : std::to_string(100 + i % 700) + ",5") +
                    ";" + std::to_string(300 + i % 50) + "\n";
        }
        auto warned = run("latin.txt", text, {"-s", KLV_SOURCE_DIR "/samples/line.kcs", "-sc", "-ds", ","});
        SCOPED_TRACE(warned.first);
        EXPECT_NE(warned.first.find(last ? "(line 2001, byte 8: 0xa0 is no part of a UTF-8 character)"
                                         : "(line 1, byte 15: 0xfb is no part of a UTF-8 character)"),
                  std::string::npos);
        EXPECT_EQ(warned.first.find("(line 2001, column 2: '1?500,5' is read as 1)") != std::string::npos, last);
        EXPECT_NE(warned.first.find("(no option reads it: save the text as UTF-8)"), std::string::npos);
        // Standard input is read as the file is.
        ProgramRun input;
        input.home = home.path();
        input.args = {"-s", KLV_SOURCE_DIR "/samples/line.kcs", "-sc", "-ds", ",", "--animate", "false", "-o",
                      work.file("c.svg")};
        input.input = work.file("latin.txt");
        std::string fromInput = zbRunProgram(input).err;
        std::string fromFile = warned.first;
        fromFile.replace(fromFile.find("the data file X"), 15, "standard input");
        EXPECT_EQ(fromInput, fromFile);
        // Saved as UTF-8: the no-break space of the number is passed over.
        std::string saved;
        for (unsigned char c : text)
            saved += c < 0x80 ? std::string(1, char(c)) : std::string{char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        EXPECT_EQ(run("saved.txt", saved, {"-s", KLV_SOURCE_DIR "/samples/line.kcs", "-sc", "-ds", ","}).first, "");
    }
}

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

// The marks of a missing value, the minus signs and the spaces of the
// Numbers rule read as the README lists them, and the cells it names as
// read with a character passed over read so, with the warning.
TEST(ReadmeClaims, MissingMarksMinusSignsAndPassedOverCharactersAsTheReadmeSays)
{
    // The cells of one series (a plain 1 after each), read by the command
    // line: the values, a gap as NaN, and the warning on the cells read
    // other than written.
    auto read = [](std::vector<std::string> const& cells, std::string* warning) {
        std::string head = "R", line = "S";
        for (size_t i = 0; i < cells.size(); ++i) {
            head += ";a" + std::to_string(i) + ";b" + std::to_string(i);
            line += ";" + cells[i] + ";1";
        }
        ZBTempDir work;
        work.write("d.txt", head + "\n" + line + "\n");
        std::vector<double> values;
        FCGenCmdLine record;
        FCChartArea area;
        FCRawSheet sheet;
        FCPassedOver passed;
        std::string const file = work.file("d.txt");
        std::vector<std::wstring> args = {std::wstring(file.begin(), file.end())};
        if (zbParseArgs(record, args).stop != kFCGenParseDone
            || !fcGenImportData(record, sheet, area.style->plotAreaStyle, nullptr, nullptr, nullptr, &passed))
            return values;
        if (warning)
            *warning = ZBStringA(fcGenPassedOverWarning(record, passed)).getChars();
        FCRSDataSource source;
        source.buildRefs(&sheet, area.style);
        FCData data;
        data.setFromDataSource(&source, &sheet, false);
        FCDataValues const& y = data.series.data[0]->y;
        for (int i = 0; i < y.values.count; i += 2)
            values.push_back(y.values.data[i].missing ? std::nan("") : y.values.data[i].value);
        return values;
    };

    std::vector<std::string> marks =
        backticked(readmeClaims("data tools write one ({}: every spreadsheet error, a run of `#`, a dash alone, in "
                                "any case and with or without double quotes)")[0]);
    std::vector<std::string> beyond = backticked(readmeClaims("and a number beyond the largest double ({}).")[0]);
    ASSERT_GE(marks.size(), 20u);
    ASSERT_EQ(beyond.size(), 3u);
    marks.insert(marks.end(), beyond.begin(), beyond.end());
    std::string warning;
    std::vector<double> gaps = read(marks, &warning);
    ASSERT_EQ(gaps.size(), marks.size());
    for (size_t i = 0; i < marks.size(); ++i)
        EXPECT_TRUE(std::isnan(gaps[i])) << marks[i] << " reads " << gaps[i];
    EXPECT_EQ(warning, "");

    // A minus sign, and thousands between no-break spaces.
    std::vector<std::string> minus = readmeClaims("reads as `-` (`{}` reads {}), `1e3` reads 1000");
    std::vector<std::string> spaced = readmeClaims("so `{}` written with a no-break space, as French spreadsheets "
                                                   "write it, reads {}.");
    ASSERT_EQ(minus.size(), 2u);
    ASSERT_EQ(spaced.size(), 2u);
    std::string noBreak = spaced[0];
    size_t space = noBreak.find(' ');
    ASSERT_NE(space, std::string::npos);
    noBreak.replace(space, 1, "\xC2\xA0");
    std::vector<double> signs = read({minus[0], noBreak}, &warning);
    EXPECT_EQ(signs, (std::vector<double>{atof(minus[1].c_str()), atof(spaced[1].c_str())}));
    EXPECT_EQ(warning, "");

    // The cells read with a character passed over, each warned of.
    std::vector<std::string> passed = readmeClaims(
        "a dash that is no minus before the number (`{}` reads {}), a minus after it as some ledgers write it "
        "(`{}` reads {}), digits other than 0 to 9 or a fraction sign (`{}` counts as 0, `{}` reads {}), reads so all "
        "the same, and the command line warns once");
    ASSERT_EQ(passed.size(), 7u);
    struct Named {
        std::string cell;
        double value;
    } const named[] = {{passed[0], atof(passed[1].c_str())},
                       {passed[2], atof(passed[3].c_str())},
                       {passed[4], 0},
                       {passed[5], atof(passed[6].c_str())}};
    for (Named const& n : named) {
        std::vector<double> value = read({n.cell}, &warning);
        EXPECT_EQ(value, std::vector<double>{n.value}) << n.cell;
        EXPECT_NE(warning.find("the cell '" + n.cell + "' (line 2, column 2)"), std::string::npos) << warning;
    }
}

// Titles in the first row and column: recognised by the last cells and an
// empty corner; a line recognised as data gets the numbered title line the
// README shows; with -tr or -tc every title line added stays empty.
TEST(ReadmeClaims, TitleLinesAsTheReadmeSays)
{
    std::vector<std::string> numbered = readmeClaims("categories are then numbered {}, {}, ... and series named "
                                                     "\"{}\", \"{}\", ....");
    EXPECT_README_SAYS("the first row holds titles when its last cell is a text or a date, the first column when its "
                       "last cell is a text or a date, and both do when the top-left cell is empty.");
    EXPECT_README_SAYS("with either of them every title line that is added stays empty, one added for the line still "
                       "recognised too (the categories are then numbered, the series untitled)");
    std::wstring const years = L"2020;2021\\n1;2";
    struct Case {
        std::vector<std::wstring> args;
        std::vector<std::string> series;     // the series' titles
        std::vector<std::string> categories; // the category names the data holds
    };
    std::vector<Case> const cases = {
        // A first row of numbers and a first column of numbers: both data.
        {{L"-n", years}, {numbered[2], numbered[3]}, {numbered[0], numbered[1]}},
        // Its last cell a text, its first column's a date; an empty corner.
        {{L"-n", L"A;B\\n1/2/2020;5"}, {"1/2/2020"}, {"B"}},
        {{L"-n", L";1;2\\n3;4;5"}, {"3"}, {"1", "2"}},
        // The flags: the line still recognised gets an empty title line.
        {{L"-tr", L"true", L"-n", years}, {""}, {"2020", "2021"}},
        {{L"-tc", L"false", L"-n", L"A;B\\nx;1"}, {""}, {"A", "B"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        ImportedData imported;
        ASSERT_TRUE(imported.import(c.args));
        std::vector<std::string> series, categories;
        for (int i = 0; i < imported.data.series.count; ++i) {
            std::wstring title = zbWide(imported.data.series.data[i]->caption);
            series.push_back(std::string(title.begin(), title.end()));
        }
        for (int i = 0; i < imported.data.categories.Count(); ++i) {
            std::wstring name = zbWide(imported.data.categories[i]);
            categories.push_back(std::string(name.begin(), name.end()));
        }
        EXPECT_EQ(series, c.series);
        EXPECT_EQ(categories, c.categories);
    }
}

// The titles of -i in the charts whose series take several lines: each
// names the series whose X line it stands on.
TEST(ReadmeClaims, SeriesTitlesNameTheXLineOfEachSeries)
{
    EXPECT_README_SAYS("in an XY or bubble chart each title goes to the first line of its series (its X line).");
    struct Case {
        char const* style;
        std::wstring data; // two series
    };
    Case const cases[] = {
        {"xy", L"1;2;3\\n4;5;6\\n1;2;3\\n7;8;9"},
        {"bubble", L"1;2;3\\n4;5;6\\n7;8;9\\n2;3;4\\n5;6;7\\n1;1;1"},
    };
    for (Case const& c : cases) {
        for (bool columns : {false, true}) {
            SCOPED_TRACE(std::string(c.style) + (columns ? " -sc" : ""));
            FCChartArea* area = nullptr;
            ZBStringW path((std::wstring(KLV_SOURCE_DIR L"/samples/") + zbWiden(c.style) + L".kcs").c_str());
            ASSERT_EQ(kFCStyleRead, fcLoadStyleFile(path, &area, nullptr, nullptr, nullptr, nullptr, nullptr));
            std::unique_ptr<FCChartArea> owned(area);
            std::vector<std::wstring> args = {L"-tr", L"false", L"-tc", L"false", L"-n", c.data, L"-i", L"First;Second"};
            if (columns)
                args.push_back(L"-sc");
            ImportedData imported;
            ASSERT_TRUE(imported.import(args, area));
            std::vector<std::wstring> titles;
            for (int i = 0; i < imported.data.series.count; ++i)
                if (imported.data.series.data[i])
                    titles.push_back(zbWide(imported.data.series.data[i]->caption));
            EXPECT_EQ(titles, (std::vector<std::wstring>{L"First", L"Second"}));
        }
    }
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

namespace {

// The fonts of a movie: for each font definition, whether it carries a name
// and character codes, and the characters its codes name.
struct MovieFonts {
    int fonts = 0;
    int named = 0;    // fonts with a name
    int coded = 0;    // fonts with character codes
    std::set<int> characters;
    int protectTags = 0; // Protect (24)
};

MovieFonts movieFonts(std::string const& bytes)
{
    MovieFonts found;
    SwfMovie movie = swfWalk(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_TRUE(movie.ok()) << movie.report();
    for (int code : {10, 48, 75}) {
        for (SwfCharacter const* font : movie.definitions(code)) {
            ++found.fonts;
            found.named += !font->fontName.empty();
            found.coded += !font->codes.empty();
            found.characters.insert(font->codes.begin(), font->codes.end());
        }
    }
    found.protectTags = movie.countTags(24);
    return found;
}

} // namespace

// --protect (and ProtectSWF) as the option table says: a protected movie
// carries its fonts as outlines only, without names and character codes,
// the other one with them, naming the characters of the texts drawn; no
// movie carries any other protection (a Protect tag), and the default is
// the value the table names, byte for byte.
TEST(ReadmeClaims, ProtectLeavesTheFontsNamesAndCodesOut)
{
    std::vector<std::string> claim =
        readmeClaims("| `--protect` | `<bool>` | the movie's fonts as glyph outlines only, without their names and "
                     "character codes ({}, the default), or with them ({}); the movie has no other protection |");
    EXPECT_README_SAYS("| 16 | ProtectSWF | bool: the movie's fonts without their names and character codes, as "
                       "`--protect` | |");
    EXPECT_NE(helpText().find("fonts as outlines only, without names and character codes"), std::string::npos)
        << "--help says otherwise:\n" << helpText();
    BundledInstall home;
    ZBTempDir work;
    std::string const title = "Quarterly units";
    auto movie = [&](std::vector<std::string> const& options, std::string const& name) {
        std::vector<std::string> args = {"-s", "column", "-t", title, "-o", work.file(name)};
        args.insert(args.begin(), options.begin(), options.end());
        args.push_back(KLV_SOURCE_DIR "/samples/quarters.txt");
        ZBCommandResult run = zbRunProgram(home.path(), args);
        EXPECT_EQ(run.status, 0) << run.err;
        return work.read(name);
    };
    std::string const byDefault = movie({}, "default.swf");
    std::string const on = movie({"--protect", claim[0]}, "on.swf");
    std::string const off = movie({"--protect", claim[1]}, "off.swf");
    EXPECT_TRUE(byDefault == on) << "the default is not --protect " << claim[0];
    // The batch's ProtectSWF, with 1 and 0.
    std::vector<std::string> batch = {"2", "column", "26", KLV_SOURCE_DIR "/samples/quarters.txt", "0", "1", "1",
                                      "18", title, "52", "swf"};
    batch.insert(batch.end(), {"16", "1", "56", "batch-on.swf", "16", "0", "56", "batch-off.swf"});
    ZBCommandResult run = runBatch(home, work.path(), batch);
    ASSERT_EQ(run.out, joinedLines(std::vector<std::string>(8, "0")));

    struct Case {
        std::string name;
        std::string bytes;
        bool protect;
    } const cases[] = {
        {"default", byDefault, true},
        {"--protect " + claim[1], off, false},
        {"ProtectSWF 1", work.read("batch-on.swf"), true},
        {"ProtectSWF 0", work.read("batch-off.swf"), false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        MovieFonts fonts = movieFonts(c.bytes);
        ASSERT_GT(fonts.fonts, 0) << "no font to look at";
        EXPECT_EQ(fonts.protectTags, 0);
        EXPECT_EQ(fonts.named, c.protect ? 0 : fonts.fonts);
        EXPECT_EQ(fonts.coded, c.protect ? 0 : fonts.fonts);
        if (!c.protect) {
            for (char letter : title)
                EXPECT_EQ(fonts.characters.count(letter), 1u) << "no code of '" << letter << "'";
        }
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

// The bundled styles that label values give every series' labels a backing
// of the plot's grey: a solid grey between the plot's two band greys,
// which the chart draws over the lines and columns (the chart tests check
// the pictures).
TEST(ReadmeClaims, ValueLabelsStandOnABackingOfThePlotsGrey)
{
    EXPECT_README_SAYS("Every value's number above its column, on a backing of the plot's grey");
    EXPECT_README_SAYS("each on a backing of the plot's grey, so that a line passing where a label stands runs behind it, "
                       "not through its digits");
    for (std::string const style : {"column-labels", "line-events"}) {
        SCOPED_TRACE(style);
        std::string path = KLV_SOURCE_DIR "/samples/" + style + ".kcs";
        FCChartArea* area = nullptr;
        ASSERT_EQ(fcLoadStyleFile(ZBStringW(path.c_str()), &area, nullptr, nullptr, nullptr, nullptr, nullptr),
                  kFCStyleRead);
        FCPlotAreaStyle const* plot = area->style->plotAreaStyle;
        FCColor const& a = plot->gridLines[0].bandFill1.color;
        FCColor const& b = plot->gridLines[0].bandFill2.color;
        ASSERT_GE(plot->seriesStyles.count, 3);
        for (int i = 0; i < plot->seriesStyles.count; ++i) {
            FCLabelStyle const& label = plot->seriesStyles.data[i]->defaultLabelStyle;
            FCColor const& backing = label.frame.fill.color;
            EXPECT_NE(label.contents, 0) << i;
            EXPECT_EQ(label.frame.fill.type, kFCFillSolid) << i;
            EXPECT_EQ(backing.alpha, 255) << i;
            EXPECT_TRUE(backing.red == backing.green && backing.green == backing.blue) << i;
            EXPECT_GE(backing.red, std::min(a.red, b.red)) << i;
            EXPECT_LE(backing.red, std::max(a.red, b.red)) << i;
        }
        delete area;
    }
}

namespace {

// The kind of the README's memory table that a bundled style draws: the
// kind of its one plot (a stock chart's plot being lines with high-low
// lines or up-down boxes); "" for a style of several plots, "?" for no
// style read.
std::string sampleKind(std::string const& style)
{
    std::string path = KLV_SOURCE_DIR "/samples/" + style + ".kcs";
    FCChartArea* area = nullptr;
    if (fcLoadStyleFile(ZBStringW(path.c_str()), &area, nullptr, nullptr, nullptr, nullptr, nullptr) != kFCStyleRead
        || !area) {
        delete area;
        return "?";
    }
    std::map<int32_t, std::string> const names = {{kFCPlotColumn, "column"}, {kFCPlotBar, "bar"},
                                                  {kFCPlotLine, "line"},     {kFCPlotPie, "pie"},
                                                  {kFCPlotXY, "XY scatter"}, {kFCPlotArea, "area"},
                                                  {kFCPlotBubble, "bubble"}};
    std::set<std::string> kinds;
    FCPlotAreaStyle const* plots = area->style->plotAreaStyle;
    for (int p = 0; p < plots->plotStyles.count; ++p) {
        FCPlotStyle const* plot = plots->plotStyles.data[p];
        auto named = names.find(plot->plotType);
        std::string kind = named != names.end() ? named->second : "?";
        if (plot->plotType == kFCPlotLine) {
            FCPlotLineStyle const* line = static_cast<FCPlotLineStyle const*>(plot);
            if (line->highLowLines || line->upDownBoxes)
                kind = "stock";
        }
        kinds.insert(kind);
    }
    delete area;
    return kinds.size() == 1 ? *kinds.begin() : "";
}

} // namespace

// "Memory per value" has a row for every kind and lists the bundled styles
// whose cost differs from their kind's; every other bundled style must then
// be of one kind that has a row, so that a new style of a new kind or of
// several plots cannot go unlisted. (The figures themselves need an
// optimised build: scripts/measure_memory.py --styles all.)
TEST(ReadmeClaims, MemoryTablesCoverEveryBundledStyle)
{
    EXPECT_README_SAYS("Every other bundled style costs what its kind's row says");
    std::set<std::string> kinds;
    for (auto const& row : readmeTable("| Kind (data) |"))
        kinds.insert(trimmed(row[0].substr(0, row[0].find(','))));
    EXPECT_EQ(kinds.size(), 8u) << "column, bar, line, area, pie, XY scatter, bubble, stock";

    std::set<std::string> listed;
    for (auto const& row : readmeTable("| Bundled style (data) |")) {
        std::vector<std::string> names = backticked(row[0]);
        size_t open = row[0].find('(');
        size_t close = row[0].find(')', open);
        ASSERT_TRUE(names.size() == 1 && close != std::string::npos) << row[0];
        std::string const& name = names[0];
        std::string kind = row[0].substr(open + 1, close - open - 1);
        listed.insert(name);
        std::string drawn = sampleKind(name);
        EXPECT_NE(drawn, "?") << name << " is no bundled style";
        EXPECT_EQ(kinds.count(kind), 1u) << name << ": no row for " << kind;
        if (!drawn.empty() && drawn != "?") {
            EXPECT_EQ(drawn, kind) << name;
        }
    }
    EXPECT_FALSE(listed.empty());

    for (std::string const& file : directoryNames(KLV_SOURCE_DIR "/samples")) {
        if (!endsWith(file, ".kcs"))
            continue;
        std::string name = file.substr(0, file.size() - 4);
        if (listed.count(name))
            continue;
        std::string drawn = sampleKind(name);
        EXPECT_EQ(kinds.count(drawn), 1u)
            << name << " draws " << (drawn.empty() ? "several kinds" : drawn)
            << ", which no row of \"Memory per value\" gives: measure it (scripts/measure_memory.py --styles "
            << name << ") and list it";
    }
}

// The budget's defaults, settings and words are the program's.
TEST(ReadmeClaims, TheBudgetIsWhatTheReadmeSays)
{
    EXPECT_README_SAYS("every chart is held to a budget of memory and CPU time, "
                       + std::to_string(kFCGenDefaultMemoryBudgetMB) + " MB and "
                       + std::to_string(kFCGenDefaultTimeBudgetSeconds) + " s unless `klvchart.ini` sets another");
    ZBBudget defaults = fcGenBudget(0, 0);
    EXPECT_EQ(defaults.memoryBytes, uint64_t(kFCGenDefaultMemoryBudgetMB) * 1000000);
    EXPECT_EQ(defaults.cpuMicros, uint64_t(kFCGenDefaultTimeBudgetSeconds) * 1000000);
    std::string readme = flatReadme();
    for (ZBBudgetPassed what : {kZBBudgetMemory, kZBBudgetTime}) {
        std::wstring wide = zbWide(fcGenBudgetWords(what, defaults));
        std::string words(wide.begin(), wide.end());
        EXPECT_NE(readme.find(words), std::string::npos) << words;
    }
    EXPECT_NE(readme.find("ERR139: Error: Cannot generate picture from chart: the chart passed its budget of 500 "
                          "MB of memory"),
              std::string::npos);
    // The advice on a long table read with each line a series, on both
    // roads, in the program's words.
    for (wchar_t const* columns : {L"-sc", L"SetDataFromTxtFile with its second argument 1"}) {
        std::wstring wide = zbWide(fcGenSeriesInColumnsAdvice(true, 150000, 2, columns));
        std::string words = "; " + std::string(wide.begin(), wide.end());
        EXPECT_NE(readme.find(words), std::string::npos) << words;
    }
    std::string help = helpText();
    for (char const* option : {"--memory-budget <megabytes>", "--time-budget <seconds>"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    std::string ini = zbReadTestFile(KLV_SOURCE_DIR "/install/klvchart.ini");
    EXPECT_NE(ini.find("\n#MemoryBudget=" + std::to_string(kFCGenDefaultMemoryBudgetMB) + "\n"), std::string::npos);
    EXPECT_NE(ini.find("\n#TimeBudget=" + std::to_string(kFCGenDefaultTimeBudgetSeconds) + "\n"),
              std::string::npos);
}

// What the budget counts from: klvchart.ini's values as its reading takes
// them, without the blanks around them (the same value as written with no
// blanks); memory the allocator kept of the work before stays kept where
// a command begins and is given back only where a reading would pass the
// budget (RunBudgetTest.MemoryKeptForReuseIsGivenBackOnlyWhereItWouldPassTheBudget,
// and scripts/measure_worker.py for what it costs); what a
// worker holds and an export leaves (ChartBudget's sweep of every output,
// option and order measures it); the set-up's budget
// (ChartBudget.TheConfigurationFileCountsAgainstTheBudget).
TEST(ReadmeClaims, WhatTheBudgetCountsFrom)
{
    EXPECT_README_SAYS("whose reading takes away the blanks around every key's value, as a file laid out `key = "
                       "value` needs (`MemoryBudget = 500` and `MemoryBudget= 500 ` read 500)");
    TestInstall home;
    ASSERT_TRUE(home.ok());
    for (char const* line : {"MemoryBudget = 500\n", "MemoryBudget= 500 \n", "MemoryBudget=\t500\t\n"}) {
        ASSERT_TRUE(home.writeConfig(line));
        FCGenConfig config;
        config.setInstallDir(ZBStringW(home.path().c_str()));
        config.load();
        EXPECT_EQ(config.memoryBudgetBytes, uint64_t(500) * 1000000) << line;
        EXPECT_EQ(config.warnings.count, 0) << line;
    }
    EXPECT_README_SAYS("`klvchart.ini` is read under the option's budget or the default one, as its own is known "
                       "only once it is read, and its font list is taken under the option's or its own");
    EXPECT_README_SAYS("An export leaves nothing of its chart behind, and memory that the allocator keeps of the "
                       "commands before for reuse is no part of what the process holds: it stays with the "
                       "allocator, and the next command takes it again without faulting its pages in anew");
    EXPECT_README_SAYS("it is given back to the system only where a reading of the resident memory would otherwise "
                       "pass that budget");
    EXPECT_README_SAYS("and the running command's budget, and some 8 MB more, whatever it exported before");
    // GenBudget.APassedBudgetIsTheAnswerAndLeavesNothing and
    // CommandLineOutOfMemory.APassedBudgetEndsTheRunAsTheBudgetAndLeavesNothing
    // pass the budget at every step of an export.
    EXPECT_README_SAYS("is answered as the budget, in each mode of the batch as above, and what the chart began to "
                       "write is removed, as after a full disk");
    EXPECT_README_SAYS("within its budget and some 8 MB more (the program as it starts, some 5 MB, and the growth "
                       "between two readings), whatever the output and its options");
}

// In the batch each command has a budget of its own, the commands of a blob
// too: series of values that each fit the budget with room to spare (some
// 15 MB each as the program is built for use, three times that in the
// checked build) are all kept, though together they hold well over it
// (some 200 MB and 500 MB). The blob itself, 9.6 MB of lines, is read
// within the budget of the command that carries it.
TEST(ReadmeClaims, EachCommandOfABlobHasABudgetOfItsOwn)
{
    EXPECT_README_SAYS("each command of a BatchCommands blob too, as if it came alone");
    TestInstall home;
    ZBTempDir work;
    std::string values;
    for (int i = 0; i < 300000; ++i)
        values += "1;";
    std::string blob;
    for (int series = 0; series < 16; ++series)
        blob += "41\n" + std::to_string(series) + "\n" + values + "\n";
    ASSERT_TRUE(work.write("in.txt", "67\n" + std::to_string(blob.size()) + "\n" + blob + "37\n"));
    ProgramRun run;
    run.home = home.path();
    run.args = {"-int", "--memory-budget", "128"};
    run.input = work.file("in.txt");
    ZBCommandResult result = zbRunProgram(run);
    EXPECT_EQ(result.out, "0\n16\n0\n") << result.out.substr(0, 200);
}

namespace {

// The CPU time of a chart at a load of twice the machine's cores, as a
// multiple of its time with its cores to itself: the README's margin on the
// rows of "Time and memory of large pictures", which covers every factor
// its load table gives at that load.
double const kLoadFactorAtTwiceTheCores = 2.0;

// A figure of seconds as the README writes it ("4.73" of "4.73-7.88 s").
double secondsOf(std::string const& text)
{
    return std::stod(trimmed(text));
}

} // namespace

// "Time and memory of large pictures" gives, for a chart of each kind, its
// least and most seconds with no load on its cores and at loads of one, two
// and four times their cores, and the factor of each load: the larger of
// the ratios of the least and of the most seconds. At twice the cores no
// factor is above the margin the rows keep.
TEST(ReadmeClaims, LoadFactorsAreTheirSecondsRatiosAndWithinTheMargin)
{
    int rows = 0;
    for (auto const& row : readmeTable("| Kind, values, size | No load |")) {
        ASSERT_EQ(row.size(), 5u);
        SCOPED_TRACE(row[0]);
        ++rows;
        auto range = [](std::string const& cell) {
            size_t dash = cell.find('-');
            size_t unit = cell.find(" s");
            EXPECT_NE(dash, std::string::npos) << cell;
            EXPECT_NE(unit, std::string::npos) << cell;
            return std::make_pair(secondsOf(cell.substr(0, dash)), secondsOf(cell.substr(dash + 1, unit - dash - 1)));
        };
        std::pair<double, double> const alone = range(row[1]);
        for (size_t load = 2; load < 5; ++load) {
            // "least-most s, factor".
            std::pair<double, double> const loaded = range(row[load]);
            size_t comma = row[load].find(", ");
            ASSERT_NE(comma, std::string::npos) << row[load];
            double factor = secondsOf(row[load].substr(comma + 2));
            EXPECT_NEAR(factor, std::max(loaded.first / alone.first, loaded.second / alone.second), 0.006)
                << row[load];
            if (load == 3) {
                EXPECT_LE(factor, kLoadFactorAtTwiceTheCores) << row[load];
            }
        }
    }
    EXPECT_GE(rows, 10);
}

// "Time and memory of large pictures" names, for each row, every size whose
// chart passes the default budget's memory or would pass its time at the
// load factor measured at twice the cores (its slowest run here times that
// factor), with a budget at least its memory and its time at that factor,
// and no other.
TEST(ReadmeClaims, LargePictureRowsNameTheBudgetTheyNeed)
{
    double const seconds = kFCGenDefaultTimeBudgetSeconds / kLoadFactorAtTwiceTheCores;
    char margin[64];
    snprintf(margin, sizeof margin, "more than %g s (its %d s divided by %g)", seconds, kFCGenDefaultTimeBudgetSeconds,
             kLoadFactorAtTwiceTheCores);
    EXPECT_README_SAYS(std::string("or takes ") + margin + " in its slowest run here");
    char const* const sizes[] = {"640 x 480", "2000 x 1500", "4000 x 3000", "8000 x 6000"};
    int rows = 0;
    for (auto const& row : readmeTable("| Kind, values |")) {
        ASSERT_EQ(row.size(), 6u);
        SCOPED_TRACE(row[0]);
        ++rows;
        std::string const named = trimmed(row[5]);
        std::string expected;
        for (size_t k = 0; k < 4; ++k) {
            // "least-most s, memory MB" or "seconds s, memory MB".
            std::string cell = trimmed(row[k + 1]);
            size_t dash = cell.find('-');
            size_t unit = cell.find(" s, ");
            ASSERT_NE(unit, std::string::npos) << cell;
            double most = std::stod(cell.substr(dash != std::string::npos && dash < unit ? dash + 1 : 0));
            int megabytes = std::stoi(cell.substr(unit + 4));
            bool memory = megabytes > kFCGenDefaultMemoryBudgetMB;
            bool time = most > seconds;
            size_t at = named.find(std::string(sizes[k]) + ": `");
            EXPECT_EQ(at != std::string::npos, memory || time) << sizes[k];
            if (at == std::string::npos)
                continue;
            size_t end = named.find('`', at + strlen(sizes[k]) + 3);
            std::string options = named.substr(at + strlen(sizes[k]) + 3, end - at - strlen(sizes[k]) - 3);
            size_t m = options.find("--memory-budget ");
            size_t t = options.find("--time-budget ");
            EXPECT_EQ(m != std::string::npos, memory) << options;
            EXPECT_EQ(t != std::string::npos, time) << options;
            if (m != std::string::npos) {
                EXPECT_GE(std::stoi(options.substr(m + 16)), megabytes) << options;
            }
            if (t != std::string::npos) {
                EXPECT_GE(std::stod(options.substr(t + 14)), most * kLoadFactorAtTwiceTheCores) << options;
            }
            expected += (expected.empty() ? "" : "; ") + std::string(sizes[k]) + ": `" + options + "`";
        }
        EXPECT_EQ(named, expected.empty() ? "none" : expected);
    }
    EXPECT_GE(rows, 10);
}

// "Memory per value" names the rows whose chart of the 100,000 values
// measured passes the default budget (some 15 MB and 100 MB per KB of the
// figure), with that chart's memory: the pies' SVG documents; the movies
// of the kinds that are refused for their objects aside.
TEST(ReadmeClaims, MemoryRowsNameTheChartsBeyondTheBudget)
{
    auto figure = [](std::string const& cell) { return std::stod(trimmed(cell)); };
    auto megabytes = [](double kilobytes) { return 15.0 + kilobytes * 100.0; };
    // Movies measured with 12,000 values: a shape or a button per value.
    std::set<std::string> const refusedMovies = {"pie", "XY scatter", "bubble", "`line-events`", "`pie-fan`",
                                                 "`pie-rotate`"};
    std::map<std::string, double> beyond; // by name, the most of its outputs
    for (char const* header : {"| Kind (data) |", "| Bundled style (data) |"}) {
        for (auto const& row : readmeTable(header)) {
            if (row.size() != 5)
                continue;
            std::string name = trimmed(row[0].substr(0, row[0].find_first_of(",(")));
            for (size_t k = 1; k < 5; ++k) {
                if (k == 4 && refusedMovies.count(name))
                    continue;
                double mb = megabytes(figure(row[k]));
                if (mb > kFCGenDefaultMemoryBudgetMB)
                    beyond[name] = std::max(beyond[name], mb);
            }
        }
    }
    ASSERT_FALSE(beyond.empty());
    for (auto const& [name, mb] : beyond) {
        SCOPED_TRACE(name);
        std::string display = name[0] == '`' ? name : "`" + name + "`";
        char number[32];
        snprintf(number, sizeof number, "%.0f", mb);
        std::string text = number;
        if (text.size() > 3)
            text.insert(text.size() - 3, ",");
        EXPECT_README_SAYS(display + " (" + text + " MB)");
    }
    EXPECT_README_SAYS("the default budget of 500 MB holds the rows of at most 4.85 KB per value");
}

// Documents and movies hold the same shapes at every size but for columns
// narrower than a pixel, drawn pixel column by pixel column: those hold
// more boxes the larger the chart (the time they take is the README's
// table, measured on an optimised build).
TEST(ReadmeClaims, CrowdedColumnsGrowWithTheSizeOtherChartsDoNot)
{
    EXPECT_README_SAYS("SVG and PDF documents and movies take the same time at every size, but for columns, bars and "
                       "stock days narrower than a pixel, which every output draws pixel column by pixel column");
    EXPECT_README_SAYS("A document or movie of many such columns thus holds more boxes the larger it is");
    TestInstall home;
    ZBTempDir work;
    // Three series of 3000 values, narrower than a pixel at both sizes, and
    // of 12 values, wider.
    for (int count : {3000, 12}) {
        std::string table = "Category;North;South;West\n";
        for (int i = 0; i < count; ++i)
            table += "c" + std::to_string(i) + ";" + std::to_string(1 + i * 37 % 1000) + ";"
                     + std::to_string(1 + i * 61 % 1000) + ";" + std::to_string(1 + i * 89 % 1000) + "\n";
        work.write("data" + std::to_string(count) + ".txt", table);
    }
    // What each chart holds, the crowded ones at 160 and 640 pixels wide,
    // then the wide ones.
    struct Drawn {
        size_t svgShapes = 0; // path and use elements of the SVG document
        int movieEdges = 0;   // edge records of the movie's shapes (crowded columns only)
    };
    std::vector<Drawn> drawn;
    std::vector<SvgToCheck> documents;
    for (int count : {3000, 12}) {
        for (int width : {160, 640}) {
            Drawn d;
            std::string const name = std::to_string(count) + "-" + std::to_string(width);
            // The movie of the crowded columns only: the wide ones are the
            // SVG document's shapes again.
            for (std::string const format : {"svg", "swf"}) {
                if (format == "swf" && count != 3000)
                    continue;
                ZBCommandResult run = zbRunProgram(
                    home.path(), {"-s", KLV_SOURCE_DIR "/samples/column.kcs", "--width", std::to_string(width),
                                  "--height", std::to_string(width * 3 / 4), "-sc", "--animate", "false", "-o",
                                  work.file(name + "." + format), work.file("data" + std::to_string(count) + ".txt")});
                ASSERT_EQ(run.status, 0) << run.err;
            }
            std::string const svg = work.read(name + ".svg");
            for (char const* element : {"<path", "<use"})
                for (size_t at = svg.find(element); at != std::string::npos; at = svg.find(element, at + 1))
                    ++d.svgShapes;
            documents.push_back({svg, {}, false});
            if (count == 3000) {
                std::string const swf = work.read(name + ".swf");
                SwfMovie movie = swfWalk(std::vector<uint8_t>(swf.begin(), swf.end()));
                EXPECT_TRUE(movie.ok()) << movie.report();
                for (int code : {2, 22, 32, 83})
                    for (SwfCharacter const* shape : movie.definitions(code))
                        d.movieEdges += shape->edges;
            }
            drawn.push_back(d);
        }
    }
    for (SvgChecked const& checked : svgCheckAll(documents))
        EXPECT_EQ(checked.problems, "ok");
    ASSERT_EQ(drawn.size(), 4u);
    // The crowded columns: at least half as many again at four times the
    // width and height.
    EXPECT_GT(drawn[1].svgShapes * 2, drawn[0].svgShapes * 3) << drawn[0].svgShapes << " to " << drawn[1].svgShapes;
    EXPECT_GT(drawn[1].movieEdges * 2, drawn[0].movieEdges * 3) << drawn[0].movieEdges << " to " << drawn[1].movieEdges;
    // The wide ones: the same within a twentieth (labels that give way).
    EXPECT_LT(std::abs(double(drawn[3].svgShapes) - double(drawn[2].svgShapes)), drawn[2].svgShapes / 20.0)
        << drawn[2].svgShapes << " to " << drawn[3].svgShapes;

    // Stock days narrower than a pixel likewise: 3000 days of the bundled
    // style, rising and falling in turn.
    std::string days = "Day;Open;High;Low;Close\n";
    for (int i = 0; i < 3000; ++i) {
        int open = 100 + i * 37 % 50, close = i % 2 ? open + 5 : open - 5;
        days += "d" + std::to_string(i) + ";" + std::to_string(open) + ";" + std::to_string(open + 9) + ";"
                + std::to_string(open - 9) + ";" + std::to_string(close) + "\n";
    }
    work.write("days.txt", days);
    size_t stockShapes[2] = {0, 0};
    std::vector<SvgToCheck> stockDocuments;
    for (int k = 0; k < 2; ++k) {
        int width = k ? 640 : 160;
        std::string const name = "stock-" + std::to_string(width) + ".svg";
        ZBCommandResult run =
            zbRunProgram(home.path(), {"-s", KLV_SOURCE_DIR "/samples/stock.kcs", "--width", std::to_string(width),
                                       "--height", std::to_string(width * 3 / 4), "-sc", "--animate", "false", "-o",
                                       work.file(name), work.file("days.txt")});
        ASSERT_EQ(run.status, 0) << run.err;
        std::string const svg = work.read(name);
        for (char const* element : {"<path", "<use"})
            for (size_t at = svg.find(element); at != std::string::npos; at = svg.find(element, at + 1))
                ++stockShapes[k];
        stockDocuments.push_back({svg, {}, false});
    }
    for (SvgChecked const& checked : svgCheckAll(stockDocuments))
        EXPECT_EQ(checked.problems, "ok");
    EXPECT_GT(stockShapes[1] * 2, stockShapes[0] * 3) << stockShapes[0] << " to " << stockShapes[1];
}

namespace {

// A stock chart of the bundled style as the command line of the
// installation home makes it from days (a title row, then a row per day),
// built for a picture; null when the options are not taken.
FCChartArea* stockChart(TestInstall const& home, std::string const& days, int width, int height, FCData& data)
{
    FCGenCmdLine record;
    std::vector<std::wstring> args = {L"-s", KLV_SOURCE_DIR L"/samples/stock.kcs", L"--width",
                                      std::to_wstring(width), L"--height", std::to_wstring(height), L"-sc", L"-n",
                                      std::wstring(days.begin(), days.end())};
    if (zbParseArgs(record, args).stop != kFCGenParseDone)
        return nullptr;
    FCChartArea* area = fcGenMakeChart(record, ZBStringW(home.path().c_str()), nullptr, data);
    if (area)
        area->buildScene(&data, true);
    return area;
}

// The stock plot of a chart.
FCPlotLine const* stockPlot(FCChartArea const* area)
{
    return area && area->plotArea && area->plotArea->plots.count == 1
               ? static_cast<FCPlotLine const*>(area->plotArea->plots.data[0])
               : nullptr;
}

// n days, rising and falling in turn but for those from first to last,
// which rise; each opens at the close before, its high and low 3 beyond.
std::string stockDays(int n, int first, int last)
{
    std::string days = "Day;Open;High;Low;Close";
    int price = 500;
    for (int i = 0; i < n; ++i) {
        int close = (i >= first && i <= last) || i % 2 ? price + 2 : price - 2;
        days += "\\nd" + std::to_string(i) + ";" + std::to_string(price) + ";"
                + std::to_string(std::max(price, close) + 3) + ";" + std::to_string(std::min(price, close) - 3) + ";"
                + std::to_string(close);
        price = close;
    }
    return days;
}

} // namespace

// Stock days as the README draws them, through the command line and the
// bundled style: a year of days at 1600 x 1000, whose lines take at most a
// third of their box's width and no less than a pixel; 1,000 days at 640 x
// 480, narrower than a pixel, among them a run of 300 rising days that
// reads in the rising colour; and days that closed where they opened or
// did not move, each a dash at its price. The charts are laid out in this
// process too, with the program's fonts, for where their days stand.
class ReadmeStock : public ProgramFontsTest {};

TEST_F(ReadmeStock, DaysAsTheReadmeSays)
{
    EXPECT_README_SAYS("As the days narrow, a day's line takes at most a third of its box's width, but no less "
                       "than a pixel");
    EXPECT_README_SAYS("Days narrower than a pixel are drawn pixel column by pixel column");
    EXPECT_README_SAYS("so that a run of rising days reads in the rising colour and a run of falling days in the "
                       "falling colour however many days share a column");
    EXPECT_README_SAYS("A day that closed where it opened, or did not move at all, is a dash a pixel high at its "
                       "price, as wide as its box.");
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;

    // A year: each day's line against its box.
    FCData year;
    std::unique_ptr<FCChartArea> chart(stockChart(home, stockDays(250, 0, -1), 1600, 1000, year));
    FCPlotLine const* plot = stockPlot(chart.get());
    ASSERT_NE(plot, nullptr);
    ASSERT_EQ(plot->highLowNodes.count, 250);
    ASSERT_EQ(plot->boxNodes.count, 250);
    for (int k = 0; k < 250; ++k) {
        FCNodesArray const* lines = plot->highLowNodes.data[k];
        FGNode const* box = plot->boxNodes.data[k];
        ASSERT_TRUE(lines && lines->count > 0 && box && box->children.count == 2) << k;
        FGShape const* stroke = static_cast<FGShape const*>(lines->data[lines->count - 1]->content);
        FGShape const* body = static_cast<FGShape const*>(box->children.data[1]->content);
        ASSERT_TRUE(stroke && stroke->lineStyles.count > 0 && body && body->edges.count > 0) << k;
        int32_t left = INT32_MAX, right = INT32_MIN;
        for (int e = 0; e < body->edges.count; ++e) {
            left = std::min(left, body->edges.data[e].from.x);
            right = std::max(right, body->edges.data[e].from.x);
        }
        int32_t const width = stroke->lineStyles.data[0].width;
        EXPECT_GE(width, 20) << k;
        EXPECT_LE(width, std::max(20, (right - left + 3) / 3)) << k;
    }

    // 1,000 days: in the pixel columns of the rising run, the rising colour.
    FCData many;
    std::string const days = stockDays(1000, 300, 599);
    std::unique_ptr<FCChartArea> crowded(stockChart(home, days, 640, 480, many));
    ASSERT_TRUE(crowded && crowded->plotArea);
    FGRect const inner = crowded->plotArea->inner;
    FCPlotLineStyle const* prices =
        static_cast<FCPlotLineStyle const*>(crowded->style->plotAreaStyle->plotStyles.data[0]);
    FCColor const rising = prices->upBox.fill.color, falling = prices->downBox.fill.color;
    ZBCommandResult run = zbRunProgram(home.path(), {"-s", KLV_SOURCE_DIR "/samples/stock.kcs", "--width", "640",
                                                     "--height", "480", "-sc", "--animate", "false", "-n", days, "-o",
                                                     work.file("many.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    ByteVec pixels;
    int width = 0, height = 0;
    std::string const png = work.read("many.png");
    ASSERT_TRUE(libpngRead(ByteVec(png.begin(), png.end()), PNG_FORMAT_RGB, &pixels, &width, &height));
    auto near = [&](int x, int y, FCColor const& c) {
        uint8_t const* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return std::abs(p[0] - c.red) < 64 && std::abs(p[1] - c.green) < 64 && std::abs(p[2] - c.blue) < 64;
    };
    double const slot = (double(inner.xmax) - inner.xmin + 1) / 1000;
    int const from = int((inner.xmin + slot * 300) / 20) + 1, to = int((inner.xmin + slot * 600) / 20) - 1;
    size_t risingPixels = 0, fallingPixels = 0;
    for (int y = inner.ymin / 20 + 1; y < inner.ymax / 20; ++y) {
        for (int x = from; x < to; ++x) {
            risingPixels += near(x, y, rising) ? 1 : 0;
            fallingPixels += near(x, y, falling) ? 1 : 0;
        }
    }
    EXPECT_GT(risingPixels, size_t(to - from)) << fallingPixels;
    EXPECT_GT(risingPixels, 3 * fallingPixels);

    // Days that did not move: a dash at their price, beside the line.
    std::string const flat = "Day;Open;High;Low;Close\\nd1;100;102;98;100.01\\nd2;100;102;98;100\\n"
                             "d3;100;100;100;100.01\\nd4;100;100;100;100";
    FCData four;
    std::unique_ptr<FCChartArea> dashes(stockChart(home, flat, 640, 480, four));
    ASSERT_TRUE(dashes && dashes->plotArea);
    FGRect const plotted = dashes->plotArea->inner;
    FCAxisStyle const& values = dashes->style->plotAreaStyle->vAxis1Style;
    ASSERT_LT(values.minimum, 100);
    ASSERT_GT(values.maximum, 100);
    run = zbRunProgram(home.path(), {"-s", KLV_SOURCE_DIR "/samples/stock.kcs", "--width", "640", "--height", "480",
                                     "-sc", "--animate", "false", "-n", flat, "-o", work.file("flat.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string const flatPng = work.read("flat.png");
    ASSERT_TRUE(libpngRead(ByteVec(flatPng.begin(), flatPng.end()), PNG_FORMAT_RGB, &pixels, &width, &height));
    double const y = plotted.ymax - (100 - values.minimum) / (values.maximum - values.minimum)
                                        * (double(plotted.ymax) - plotted.ymin);
    double const daySlot = (double(plotted.xmax) - plotted.xmin + 1) / 4;
    for (int j = 0; j < 4; ++j) {
        // A quarter of the box left of the day's middle (the box 40 % of
        // the slot).
        int const x = int((plotted.xmin + daySlot * (j + 0.5) - daySlot * 0.1) / 20);
        int darkest = 255;
        for (int row = int(y / 20) - 1; row <= int(y / 20) + 1; ++row) {
            uint8_t const* p = &pixels[(size_t(row) * size_t(width) + size_t(x)) * 3];
            darkest = std::min({darkest, int(p[0]), int(p[1]), int(p[2])});
        }
        EXPECT_LT(darkest, 160) << "d" << j + 1;
    }
}

namespace {

// The paint that fills each path of an SVG document, by its path text: the
// path's own fill, else that of the innermost group around it that sets one
// ("" for none).
std::map<std::string, std::string> fillsByPath(std::string const& svg)
{
    auto attribute = [](std::string const& tag, std::string const& name) {
        std::string const lead = " " + name + "=\"";
        size_t at = tag.find(lead);
        if (at == std::string::npos)
            return std::string();
        at += lead.size();
        return tag.substr(at, tag.find('"', at) - at);
    };
    std::map<std::string, std::string> fills;
    std::vector<std::string> groups;
    for (size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
        size_t end = svg.find('>', at);
        if (end == std::string::npos)
            break;
        std::string tag = svg.substr(at, end - at + 1);
        if (startsWith(tag, "<g")) {
            std::string fill = attribute(tag, "fill");
            groups.push_back(fill.empty() && !groups.empty() ? groups.back() : fill);
        } else if (startsWith(tag, "</g") && !groups.empty()) {
            groups.pop_back();
        } else if (startsWith(tag, "<path")) {
            std::string fill = attribute(tag, "fill");
            fills[attribute(tag, "d")] = fill.empty() && !groups.empty() ? groups.back() : fill;
        }
    }
    return fills;
}

// A paint as six upper-case hexadecimal digits ("#RGB" widened).
std::string paintHex(std::string paint)
{
    if (!paint.empty() && paint[0] == '#')
        paint = paint.substr(1);
    for (char& c : paint)
        c = char(toupper(static_cast<unsigned char>(c)));
    if (paint.size() == 3)
        paint = std::string{paint[0], paint[0], paint[1], paint[1], paint[2], paint[2]};
    return paint;
}

} // namespace

// SetSeriesColor and SetSeriesValueColor colour the kinds of chart the
// README names and leave the others byte for byte as they were, answering 0
// either way: each kind's bundled style drawn without a colour, with series
// 0 coloured and with its value 1 coloured.
TEST(ReadmeClaims, ColourCommandsColourTheKindsNamed)
{
    std::vector<std::string> wholeSeries =
        listedNames(readmeClaims("SetSeriesColor colours a whole series in {} charts (")[0]);
    std::vector<std::string> oneValue =
        listedNames(readmeClaims("and SetSeriesValueColor one value of a series in {} charts (")[0]);
    EXPECT_README_SAYS("Each answers `0` also where it colours nothing: SetSeriesColor on pie and ring slices, "
                       "which keep the style's colours, SetSeriesValueColor on areas (a series' area is one shape), "
                       "and both on stock charts");
    std::set<std::string> const seriesKinds(wholeSeries.begin(), wholeSeries.end());
    std::set<std::string> const valueKinds(oneValue.begin(), oneValue.end());
    std::string const navy = "#000080";

    // A style of each kind, and the data of its kind: X values, sizes, the
    // four prices of a stock day.
    std::vector<std::string> const styles = {"column", "bar", "line", "area", "pie", "ring", "xy", "bubble", "stock"};
    std::vector<std::string> sent = {"4", "300", "6", "200", "52", "svg"};
    for (std::string const& style : styles) {
        std::string kind = sampleKind(style);
        std::vector<std::string> data = {"31", "27", "a;b;c;d", "41", "0", "3;5;4;6", "41", "1", "2;3;4;5"};
        if (kind == "XY scatter" || kind == "bubble")
            data = {"31", "39", "0", "1;2;3;4", "41", "0", "3;5;4;6"};
        if (kind == "bubble")
            data.insert(data.end(), {"69", "0", "1;2;3;4"});
        if (kind == "stock")
            data.insert(data.end(), {"41", "2", "1;2;1;3", "41", "3", "5;3;6;4"});
        sent.insert(sent.end(), {"2", style});
        sent.insert(sent.end(), data.begin(), data.end());
        sent.insert(sent.end(), {"56", style + "-plain.svg", "72", "0", navy, "56", style + "-series.svg", "72", "0",
                                 "", "73", "0", "1", navy, "56", style + "-value.svg", "73", "0", "1", ""});
    }
    BundledInstall home;
    ZBTempDir work;
    ZBCommandResult run = runBatch(home, work.path(), sent);
    ASSERT_TRUE(run.ran);
    // Every request is answered 0, where it colours nothing too.
    std::vector<std::string> answers = splitLines(run.out);
    EXPECT_FALSE(answers.empty());
    for (std::string const& answer : answers)
        EXPECT_EQ(answer, "0");

    std::map<std::string, int> documents;
    for (std::string const& style : styles) {
        SCOPED_TRACE(style);
        std::string kind = sampleKind(style);
        std::string const plain = work.read(style + "-plain.svg");
        ASSERT_FALSE(plain.empty());
        EXPECT_EQ(plain.find(navy), std::string::npos);
        for (bool value : {false, true}) {
            std::string const coloured = work.read(style + (value ? "-value.svg" : "-series.svg"));
            bool named = (value ? valueKinds : seriesKinds).count(kind) == 1;
            if (named)
                EXPECT_NE(coloured.find(navy), std::string::npos) << (value ? "value" : "series") << " not coloured";
            else
                EXPECT_TRUE(coloured == plain) << (value ? "value" : "series") << " coloured, though not named";
            documents[coloured];
        }
        documents[plain];
    }
    std::vector<SvgToCheck> toCheck;
    for (auto const& document : documents)
        toCheck.push_back({document.first, {}, false});
    for (SvgChecked const& checked : svgCheckAll(toCheck))
        EXPECT_EQ(checked.problems, "ok");
}

// The indexes the colour commands take are the ones the README gives, from
// the first to the last, whether the data has the series or not; the next
// ones fail with the codes it names, the value index's message naming the
// values a series can hold; -1 and -2 set the overrides of SetSeriesColor
// and SetSeriesTrendlineColor, which the empty text of those removes.
TEST(ReadmeBatch, ColourCommandsTakeTheIndexesGiven)
{
    std::vector<std::string> series = readmeClaims("The three colour commands take a series index from {} to {}, "
                                                   "whether the data has that series or not yet (failure {} otherwise)");
    std::vector<std::string> values = readmeClaims("and SetSeriesValueColor a value index up to {}, the last of the {} "
                                                   "values a series can hold (failure {} past it or below -2)");
    ASSERT_EQ(series.size(), 3u);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_README_SAYS("its value index -1 is the whole series and -2 the trend line, the overrides that "
                       "SetSeriesColor and SetSeriesTrendlineColor set.");
    std::string const past = std::to_string(atol(values[0].c_str()) + 1);
    std::string const below = std::to_string(atol(series[0].c_str()) - 1);
    std::string const above = std::to_string(atol(series[1].c_str()) + 1);
    struct Case {
        std::vector<std::string> sent;
        std::string failure; // the code, empty when every command answers 0
        std::string message;
    } const cases[] = {
        {{"72", series[0], "red", "72", series[1], "red", "74", series[1], "red", "73", series[1], values[0], "red"},
         "", ""},
        {{"73", "0", past, "red"}, values[2],
         "Value index out of bounds: Series index= 0, Value index= " + past + ", nb Values= " + values[1]},
        {{"73", "0", "-3", "red"}, values[2],
         "Value index out of bounds: Series index= 0, Value index= -3, nb Values= " + values[1]},
        {{"73", "0", "-5", "red"}, values[2],
         "Value index out of bounds: Series index= 0, Value index= -5, nb Values= " + values[1]},
        {{"72", above, "red"}, series[2], "Invalid Series index: " + above},
        {{"74", below, "red"}, series[2], "Invalid Series index: " + below},
        {{"73", above, "0", "red"}, series[2], "Invalid Series index: " + above},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.sent));
        std::string answer = answerOf(c.sent);
        if (c.failure.empty())
            EXPECT_EQ(answer, "0\n0\n0\n0\n");
        else
            EXPECT_EQ(answer, c.failure + "\n" + c.message + "\n");
    }
    // -1 and -2 are the other two commands' overrides: their empty texts
    // remove them.
    MemoryBatch batch(joinedLines({"73", "0", "-1", "red", "73", "0", "-2", "red", "72", "0", "", "74", "0", ""}));
    EXPECT_EQ(batch.run(), 0);
    EXPECT_EQ(batch.commands.generator->request.seriesValueColors.count(), 0);
}

// The colour names are the ones listed, in any case, each drawn in the
// colour that rsvg-convert gives the SVG keyword of its name; the keywords
// the README names as unknown draw black: the values of one column chart,
// coloured by name, each found by its path in the same chart coloured by
// a number of its own.
TEST(ReadmeClaims, ColourNamesAreTheListedKeywords)
{
    std::string const flat = flatReadme();
    std::string const lead = "The colour names, each with the value of the SVG and CSS colour keyword of its name: ";
    size_t begin = flat.find(lead);
    ASSERT_NE(begin, std::string::npos) << "README.md no longer says \"" << lead << "\"";
    size_t end = flat.find(". Any other name draws opaque black", begin);
    ASSERT_NE(end, std::string::npos);
    std::vector<std::string> const listed = backticked(flat.substr(begin, end - begin));
    std::string count = readmeClaims("or one of the {} colour names listed below, in any case;")[0];
    EXPECT_EQ(listed.size(), size_t(atoi(count.c_str())));
    std::vector<std::string> const unknown = backticked(
        readmeClaims("and no failure is answered; among the SVG colour keywords these are {} (of the greys only")[0]);
    ASSERT_FALSE(unknown.empty());
    for (std::string const& name : unknown)
        EXPECT_EQ(std::count(listed.begin(), listed.end(), name), 0) << name << " is listed and said unknown";

    // The names as the client sends them, in mixed case.
    std::vector<std::string> names = listed;
    names.insert(names.end(), unknown.begin(), unknown.end());
    int const n = int(names.size());
    auto chart = [&](std::function<std::string(int)> colour, std::string const& file) {
        std::string categories, values;
        for (int i = 0; i < n; ++i) {
            categories += (i ? ";c" : "c") + std::to_string(i);
            values += (i ? ";" : "") + std::to_string(i + 1);
        }
        std::vector<std::string> sent = {"2", "column", "10", "0", "4", "3200", "6", "400", "52", "svg", "27",
                                         categories, "41", "0", values};
        for (int i = 0; i < n; ++i)
            sent.insert(sent.end(), {"73", "0", std::to_string(i), colour(i)});
        sent.insert(sent.end(), {"56", file});
        return sent;
    };
    auto numbered = [](int i) {
        char text[8];
        snprintf(text, sizeof text, "#0a%04x", i);
        return std::string(text);
    };
    std::vector<std::string> sent = chart(
        [&](int i) {
            std::string name = names[i];
            for (size_t k = 0; k < name.size(); k += 2)
                name[k] = char(toupper(static_cast<unsigned char>(name[k])));
            return name;
        },
        "names.svg");
    std::vector<std::string> second = chart(numbered, "numbers.svg");
    sent.insert(sent.end(), second.begin(), second.end());
    BundledInstall home;
    ZBTempDir work;
    ZBCommandResult run = runBatch(home, work.path(), sent);
    ASSERT_TRUE(run.ran);
    for (std::string const& answer : splitLines(run.out))
        ASSERT_EQ(answer, "0");
    std::string const byName = work.read("names.svg");
    std::string const byNumber = work.read("numbers.svg");

    // The keywords drawn by rsvg-convert: a pixel each.
    std::string keywords = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(n)
                           + "\" height=\"1\" viewBox=\"0 0 " + std::to_string(n) + " 1\">\n";
    std::vector<std::pair<int, int>> pixels;
    for (int i = 0; i < int(listed.size()); ++i) {
        keywords += "<rect x=\"" + std::to_string(i) + "\" y=\"0\" width=\"1\" height=\"1\" fill=\"" + listed[i]
                    + "\"/>\n";
        pixels.push_back({i, 0});
    }
    keywords += "</svg>\n";
    std::vector<SvgChecked> checked = svgCheckAll({{byName, {}, false}, {byNumber, {}, false}, {keywords, pixels, false}});
    ASSERT_EQ(checked.size(), 3u);
    EXPECT_EQ(checked[0].problems, "ok");
    EXPECT_EQ(checked[1].problems, "ok");
    EXPECT_EQ(checked[2].problems, "ok");
    ASSERT_EQ(checked[2].pixels.size(), listed.size());

    std::map<std::string, std::string> paths;
    for (auto const& path : fillsByPath(byNumber))
        paths[paintHex(path.second)] = path.first;
    std::map<std::string, std::string> const drawn = fillsByPath(byName);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(names[i]);
        auto path = paths.find(paintHex(numbered(i)));
        ASSERT_NE(path, paths.end()) << "value " << i << " was not drawn in its number";
        auto fill = drawn.find(path->second);
        ASSERT_NE(fill, drawn.end()) << "value " << i << " is not where its number drew it";
        std::string want = i < int(listed.size()) ? checked[2].pixels[size_t(i)].substr(0, 6) : "000000";
        EXPECT_EQ(paintHex(fill->second), want);
    }
}

class ReadmeCharts : public ProgramFontsTest {};

// Value labels move apart rather than stand on each other, and where the
// plot has no room left a label is left out: forty series whose first
// values stand at the top of the value axis, in a small chart, more labels
// than the plot holds, in the bundled label styles.
TEST_F(ReadmeCharts, ValueLabelsMoveApartOrAreLeftOut)
{
    EXPECT_README_SAYS("labels that would meet, or that would cover another series' marker, move apart along the "
                       "value axis, each by the least distance that clears it, inside the plot and beside its value; "
                       "a label that meets nothing and stands beside its value stays where it is.");
    EXPECT_README_SAYS("Where the plot has no room left for a label, that label is left out, so that every label "
                       "shown shows its whole number: left out of every output, the pictures, the documents and the "
                       "movie at every frame alike.");
    zfInitialize();
    std::string rows = "Region;Q1;Q2";
    for (int i = 0; i < 40; ++i)
        rows += "\\nS" + std::to_string(i) + ";9990.5;" + std::to_string(9000 + 10 * i);
    for (char const* style : {"column-labels.kcs", "line-events.kcs"}) {
        SCOPED_TRACE(style);
        FCData data;
        FCChartArea* area = zbBuildCommandLineScene(
            std::string(), {"-s", KLV_SOURCE_DIR "/samples/" + std::string(style), "--width", "240", "--height", "180",
                            "--axis-max", "1", "10000", "-n", rows},
            data);
        ASSERT_NE(area, nullptr);
        SeenChart chart = zbSeenAt(*area->scene, 0.0f);
        ASSERT_EQ(chart.labels.size(), 80u);
        int shown = zbExpectLabelsApart(chart);
        EXPECT_GT(shown, 0);
        EXPECT_LT(shown, 80);
        delete area;
    }
}

// Category names at a zero line inside the plot: outside the plot along
// its edge wherever a plot draws past the line on their side; beside the
// line, within its ends, where nothing does, unless they show more at the
// edge, or as much in a way named earlier; crossing nothing the plots draw,
// no axis label and no other name.
TEST_F(ReadmeCharts, NamesStandBesideTheZeroLineOrOutsideThePlot)
{
    EXPECT_README_SAYS("Where negative values put the zero line inside the plot and a column, bar, line or area "
                       "reaches past that line on the category names' side, the names stand outside the plot along "
                       "its edge, as they do without negative values: a name crosses nothing the plots draw, no axis "
                       "label and no other name.");
    EXPECT_README_SAYS("Where nothing the plots draw reaches past the line on their side (positive columns above "
                       "`--axis-min 1 -100`), the names stand beside that line, within its ends, and give way as "
                       "above to the room from the line to the chart's edge; where they show more of the names at "
                       "the plot's edge, or as much in a way named earlier, less steeply slanted or larger, they "
                       "stand outside the plot along that edge instead.");
    TestInstall home;
    ASSERT_TRUE(home.ok());
    // Long names of twelve categories, their values of one sign but every
    // fourth, a small one of the other (of none with other 0).
    auto names = [](int sign, int other) {
        std::wstring row = L"Region";
        std::wstring values = L"\\nProfit";
        for (int i = 0; i < 12; ++i) {
            row += L";Area " + std::to_wstring(i) + L" with the neighbouring islands and the coasts of the sea";
            values += L";" + std::to_wstring(i % 4 == 1 ? other * 10 : sign * (60 + 10 * i));
        }
        return row + values;
    };
    std::wstring const few = L"Region;North;South;East;West\\nProfit;120;80;60;140";
    struct Case {
        std::wstring style;
        std::wstring data;
        std::vector<std::wstring> options;
        bool outside; // the names stand outside the plot, not at the line
    };
    std::vector<Case> const cases = {
        // The line near the left edge of the bars (the README's bar chart
        // with -8), near the bottom of columns, near the top of mostly
        // negative columns and the right end of mostly negative bars; a line
        // and areas through it: the names outside.
        {L"bar",
         L"Region;Northern Europe and Scandinavia;Southern Europe and the Balkans;North America and "
         L"Canada;South America and Caribbean\\nProfit;120;-8;60;140\\nCosts;60;90;110;70",
         {},
         true},
        {L"column", names(1, -1), {}, true},
        {L"column", names(-1, 1), {}, true},
        {L"bar", names(-1, 1), {}, true},
        {L"line", names(1, -1), {}, true},
        {L"area", names(-1, 1), {}, true},
        // Nothing past the line: short names beside it; long ones show more
        // at the edge.
        {L"column", few, {L"--axis-min", L"1", L"-100"}, false},
        {L"bar", few, {L"--axis-min", L"0", L"-100"}, false},
        {L"column", names(1, 1), {L"--axis-min", L"1", L"-100"}, true},
        // Whole beside the line only slanted steeply, whole in two level
        // rows at the edge: at the edge.
        {L"column",
         L"Region;Northern Europe and Scandinavia;Southern Europe and the Balkans;North America and Canada;South "
         L"America and Caribbean;Alpha Centauri region;Gamma ray region\\nProfit;120;80;60;140;50;30",
         {L"--axis-min", L"1", L"-100"},
         true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.style.begin(), c.style.end()) + (c.options.empty() ? "" : " --axis-min")
                     + (c.outside ? " outside" : " at the line"));
        FCGenCmdLine record;
        std::wstring style = KLV_SOURCE_DIR L"/samples/" + c.style + L".kcs";
        std::vector<std::wstring> args = {L"-s", style, L"-n", c.data};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(zbParseArgs(record, args).stop, kFCGenParseDone);
        FCData data;
        FCChartArea* area = fcGenMakeChart(record, ZBStringW(home.path().c_str()), nullptr, data);
        ASSERT_NE(area, nullptr);
        // The layout the outputs draw: the scene in its end state.
        fcGenBuildScene(area, &data, true, false);
        FCPlotArea const& plot = *area->plotArea;
        FGRect const& inner = plot.inner;
        bool bars = c.style == L"bar";
        FCAxis const& axis = bars ? static_cast<FCAxis const&>(plot.vAxis1) : plot.hAxis1;
        FCAxis const* crossing = bars ? static_cast<FCAxis const*>(&plot.hAxis1) : &plot.vAxis1;
        ASSERT_TRUE(axis.labelsAtLine(crossing)) << "the zero line is not inside the plot";
        // The zero line: the vertical axis of bars, the horizontal of columns.
        int32_t line = bars ? plot.vAxis1.position : plot.hAxis1.position;
        int shown = 0;
        for (int i = 0; i < axis.labels.count; ++i) {
            FCAxis::AxisLabel const& label = *axis.labels.data[i];
            if (label.hidden)
                continue;
            ++shown;
            if (bars)
                EXPECT_EQ(label.right < inner.xmin, c.outside) << i << ": " << label.left << ".." << label.right;
            else
                EXPECT_EQ(label.top > inner.ymax, c.outside) << i << ": " << label.top << ".." << label.bottom;
            if (c.outside)
                continue;
            // Beside the line, on the names' side, within its ends.
            if (bars) {
                EXPECT_LT(label.right, line) << i;
                EXPECT_GE(label.top, inner.ymin) << i;
                EXPECT_LE(label.bottom, inner.ymax) << i;
            } else {
                EXPECT_GT(label.top, line) << i;
                EXPECT_GE(label.left, inner.xmin) << i;
                EXPECT_LE(label.right, inner.xmax) << i;
            }
        }
        EXPECT_GT(shown, 0) << "no name is shown";
        int drawn = 0;
        EXPECT_EQ(zbNamesCrossing(*area, &drawn), "");
        EXPECT_EQ(drawn, shown);
        delete area;
    }
}

// Category names give way in the ways the README names, and in no other:
// in one row, in two rows, slanted up to upright along the bottom of the
// plot (with values below 0 too), one below the other along a bar chart's
// upright axis, at the angle a style sets; and only every second, third,
// ... one where no way keeps them apart even at 6 pixels.
TEST_F(ReadmeCharts, CategoryNamesStandInTheWaysNamed)
{
    std::string const oneRow = "category names stand in one row";
    std::string const twoRows = "in two rows with every second name lower (where the style staggers them)";
    std::string const slanted = "slanted as steep as it takes to clear their neighbours, up to upright,";
    std::string const belowEachOther = "and along the upright axis of a bar chart level, one below the other";
    std::string const styled = "unless the style sets their angle";
    std::string const thinned = "Only where no way keeps the names apart even at 6 pixels is every second, third, ... "
                                "one shown (as few left out as that takes).";
    for (std::string const& way : {oneRow, twoRows, slanted, belowEachOther, styled, thinned})
        EXPECT_README_SAYS(way);
    EXPECT_README_SAYS("Every way is tried at the names' size (which grows with the chart, as its other texts do) "
                       "before any smaller size: the first of these ways that shows every name whole at the names' "
                       "size is taken, and where none does, the first that does at the largest smaller size down to "
                       "6 pixels.");
    TestInstall home;
    ASSERT_TRUE(home.ok());
    // n categories named "Month i sales"; with negative values every third
    // one below 0, which puts the zero line inside the plot.
    auto table = [](int n, bool negative) {
        std::wstring names = L"Region";
        std::wstring values = L"\\nNorth";
        for (int i = 0; i < n; ++i) {
            names += L";Month " + std::to_wstring(i) + L" sales";
            values += L";" + std::to_wstring(negative && i % 3 == 1 ? -5 : 10 + i);
        }
        return names + values;
    };
    std::set<std::string> seen;
    bool thinnedSeen = false;
    // A style's own angle, which the names keep whatever their number.
    int const styleAngle = 30;
    for (std::wstring const style : {L"column", L"line", L"area", L"stock", L"bar"}) {
        for (int n : {4, 8, 16, 40, 150, 600}) {
            for (int variant : {0, 1, 2}) {
                bool negative = variant == 1;
                bool angled = variant == 2;
                SCOPED_TRACE(std::string(style.begin(), style.end()) + ", " + std::to_string(n) + " names"
                             + (negative ? ", some values below 0" : "") + (angled ? ", the style's angle" : ""));
                FCGenCmdLine record;
                std::wstring path = KLV_SOURCE_DIR L"/samples/" + style + L".kcs";
                ASSERT_EQ(zbParseArgs(record, {L"-s", path, L"-n", table(n, negative)}).stop, kFCGenParseDone);
                FCData data;
                FCChartArea* area = fcGenMakeChart(record, ZBStringW(home.path().c_str()), nullptr, data);
                ASSERT_NE(area, nullptr);
                if (angled) {
                    for (FCAxisStyle* axisStyle :
                         {&area->style->plotAreaStyle->hAxis1Style, &area->style->plotAreaStyle->vAxis1Style}) {
                        axisStyle->automaticAngle = false;
                        axisStyle->labelAngle = styleAngle;
                    }
                }
                fcGenBuildScene(area, &data, true, false);
                FCPlotArea const& plot = *area->plotArea;
                bool bars = style == L"bar";
                FCAxis const& axis = bars ? static_cast<FCAxis const&>(plot.vAxis1) : plot.hAxis1;
                ASSERT_TRUE(axis.categoryAxis);
                int angle = axis.style->labelAngle;
                std::string way;
                if (angled)
                    way = angle == styleAngle ? styled : "another angle than the style's";
                else if (bars)
                    way = angle == 0 ? belowEachOther : "turned along a bar chart's axis";
                else if (plot.hAxis1.stagger)
                    way = angle == 0 ? twoRows : "in two rows and turned";
                else if (angle == 0)
                    way = oneRow;
                else if (angle > 0 && angle <= 90)
                    way = slanted;
                else
                    way = "turned the other way";
                seen.insert(way);
                // Names this short show whole in one of the ways, at 6
                // pixels or more.
                int shown = 0;
                for (int i = 0; i < axis.labels.count; ++i) {
                    FCAxis::AxisLabel const& label = *axis.labels.data[i];
                    shown += !label.hidden;
                    EXPECT_TRUE(label.hidden || label.text == label.full) << i;
                }
                EXPECT_GE(axis.labelFontSize, 120);
                EXPECT_GT(shown, 0);
                thinnedSeen = thinnedSeen || shown < n;
                delete area;
            }
        }
    }
    EXPECT_EQ(seen, (std::set<std::string>{oneRow, twoRows, slanted, belowEachOther, styled}));
    EXPECT_TRUE(thinnedSeen);
}

// The names beside the bars of a bar chart keep their size in a taller
// chart: twelve names of 40 to 70 characters without spaces in a bar
// chart 1200 pixels wide, from 700 to 1200 high, each drawn whole and no
// smaller than in a shorter chart; where they would come out smaller, the
// chart's other texts are drawn smaller than their own size too (the
// title, in the scene as the outputs draw it).
TEST_F(ReadmeCharts, BarNamesKeepTheirSizeInATallerChart)
{
    EXPECT_README_SAYS("The names beside the bars of a bar chart share the chart's width with the texts beside the "
                       "plot, which grow with the chart: where they would come out smaller than their size, cut or "
                       "left out, the chart's texts, gaps and lines are all drawn as much smaller as it takes (not so "
                       "far that the names' own size is below 6 pixels) to show every name whole at its size, or as "
                       "many whole as any smaller size of the texts shows.");
    TestInstall home;
    ASSERT_TRUE(home.ok());
    std::string names = "Region";
    std::string values = "\\nProfit";
    for (int i = 0; i < 12; ++i) {
        std::string name = "Segment" + std::to_string(i) + "_";
        while (name.size() < size_t(40 + 3 * i % 31))
            name += "NorthEasternRegionSubtotal";
        name.resize(size_t(40 + 3 * i % 31));
        names += ";" + name;
        values += ";" + std::to_string(20 + 7 * i % 50);
    }
    int32_t before = 0;
    for (int height : {700, 800, 900, 1000, 1200}) {
        SCOPED_TRACE(std::to_string(height) + " pixels high");
        FCData data;
        FCChartArea* area =
            zbBuildCommandLineScene(home.path(),
                                    {"-s", KLV_SOURCE_DIR "/samples/bar.kcs", "--width", "1200", "--height",
                                     std::to_string(height), "-t", "Profit by segment", "-n", names + values},
                                    data);
        ASSERT_NE(area, nullptr);
        std::vector<SceneDrawn> drawn;
        zbCollectDrawn(area->scene->root, FGMatrix(), 0, drawn);
        int32_t least = INT32_MAX, title = 0, whole = 0;
        for (SceneDrawn const& d : drawn) {
            if (d.tag == 21 && !d.text.empty()) {
                least = d.size < least ? d.size : least;
                whole += d.text.back() != 0x2026 ? 1 : 0;
            }
            if (d.tag == 5 && !d.text.empty())
                title = d.size;
        }
        EXPECT_EQ(whole, 12);
        EXPECT_GE(least, before);
        if (least < area->style->plotAreaStyle->vAxis1Style.labelFont.size) {
            EXPECT_LT(title, area->style->titleStyle->titleFont.size);
        }
        before = least;
        delete area;
    }
}

// An axis names at most 31 categories: past 30 (31 where the names stand at
// the ticks, as in an area chart) every second, third, ... one from the
// first, the least step that leaves no more than 30 steps of it.
TEST_F(ReadmeCharts, AnAxisNamesAtMostThirtyOneCategories)
{
    EXPECT_README_SAYS("An axis names at most 31 categories: of 31 to 61 categories it names every second one, from "
                       "the first, of 62 to 92 every third, and so on (where the names stand at the ticks, as in an "
                       "area chart, of 32 to 62 every second, of 63 to 93 every third, ...).");
    TestInstall home;
    ASSERT_TRUE(home.ok());
    for (std::string const style : {"column", "line", "area", "bar", "stock", "combination"}) {
        for (int n : {30, 31, 32, 61, 62, 63, 92, 93, 94}) {
            SCOPED_TRACE(style + ", " + std::to_string(n) + " categories");
            std::string names = "Region";
            std::string values;
            for (int series = 0; series < (style == "stock" ? 4 : 1); ++series) {
                values += "\\nS" + std::to_string(series);
                for (int i = 0; i < n; ++i)
                    values += ";" + std::to_string(20 + i % 7 + series);
            }
            for (int i = 0; i < n; ++i)
                names += ";N" + std::to_string(i);
            FCData data;
            FCChartArea* area = zbBuildCommandLineScene(home.path(),
                                                        {"-s", KLV_SOURCE_DIR "/samples/" + style + ".kcs", "--width",
                                                         "1600", "--height", "1000", "-n", names + values},
                                                        data);
            ASSERT_NE(area, nullptr);
            FCPlotArea const& plot = *area->plotArea;
            FCAxis const& axis = style == "bar" ? static_cast<FCAxis const&>(plot.vAxis1) : plot.hAxis1;
            ASSERT_TRUE(axis.categoryAxis);
            // The area chart alone places its names at the ticks.
            EXPECT_EQ(axis.onTicks, style == "area");
            int first = axis.onTicks ? 32 : 31;
            int step = n < first ? 1 : (n - first) / 31 + 2;
            std::string named, expected;
            for (int i = 0; i < n; i += step)
                expected += " N" + std::to_string(i);
            for (int i = 0; i < axis.labels.count; ++i) {
                FCAxis::AxisLabel const& label = *axis.labels.data[i];
                std::wstring text(label.text.getChars(), size_t(label.text.getLength()));
                if (!label.hidden)
                    named += " " + std::string(text.begin(), text.end());
            }
            EXPECT_EQ(named, expected);
            delete area;
        }
    }
}

// An axis title longer than the side of the plot it names is cut with the
// ellipsis to that side: with a title of 99 characters as the chart's
// title and the vertical axis title of the sales chart, the axis title
// ends in the ellipsis within the plot's height, crossing no other text.
TEST_F(ReadmeCharts, AxisTitlesAreCutToThePlot)
{
    EXPECT_README_SAYS("An axis title longer than the side of the plot it names is cut with the ellipsis to that "
                       "side; the chart's title and subtitle and the value labels are not cut.");
    TestInstall home;
    ASSERT_TRUE(home.ok());
    std::string const title =
        "Sales of the northern region in thousands of units, adjusted for returns and the seasonal effects S";
    FCData data;
    FCChartArea* area = zbBuildCommandLineScene(home.path(),
                                                {"-s", KLV_SOURCE_DIR "/samples/column.kcs", "-t", title,
                                                 "--vaxis-title", title, KLV_SOURCE_DIR "/samples/sales.txt"},
                                                data);
    ASSERT_NE(area, nullptr);
    FCPlotArea const& plot = *area->plotArea;
    std::wstring shown(plot.vAxis1.title.getChars(), size_t(plot.vAxis1.title.getLength()));
    ASSERT_GT(shown.size(), 20u);
    EXPECT_EQ(shown.back(), wchar_t(0x2026));
    EXPECT_EQ(std::wstring(title.begin(), title.end()).compare(0, shown.size() - 1, shown, 0, shown.size() - 1), 0);
    std::vector<SceneDrawn> drawn;
    zbCollectDrawn(area->scene->root, FGMatrix(), 0, drawn);
    std::vector<SceneDrawn> texts;
    for (SceneDrawn const& d : drawn) {
        if (!d.text.empty())
            texts.push_back(d);
        // The vertical axis title (tag 17) within the plot's height.
        if (d.tag == 17) {
            for (int k = 0; k < 4; ++k) {
                EXPECT_GE(d.quad.y[k], plot.inner.ymin - 1);
                EXPECT_LE(d.quad.y[k], plot.inner.ymax + 1);
            }
        }
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        for (size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(zbQuadsMeet(texts[i].quad, texts[j].quad)) << zbQuadText(texts[i].quad) << " and "
                                                                    << zbQuadText(texts[j].quad);
    }
    delete area;
}

namespace {

// The texts the README quotes in its prose: between double quotes (a
// quote never running past its paragraph; code blocks and `code` spans
// left out), and the `code` spans that hold a message's ": ". Each once,
// white space runs as one space. The error texts its code blocks show are
// ErrorTextsAreThePrograms'.
std::vector<std::string> quotedTexts()
{
    std::string const text = readmeText();
    std::vector<std::string> lines = splitLines(text);
    std::vector<bool> code(lines.size(), false);
    for (CodeBlock const& block : codeBlocks(text))
        for (size_t i = 0; i < block.lines.size() && block.line - 1 + i < code.size(); ++i)
            code[block.line - 1 + i] = true;
    std::vector<std::string> quotes;
    auto keep = [&](std::string const& quote) {
        if (std::find(quotes.begin(), quotes.end(), quote) == quotes.end())
            quotes.push_back(quote);
    };
    std::string paragraph;
    auto take = [&]() {
        std::string plain;
        bool inCode = false;
        std::string span;
        for (char c : paragraph) {
            if (c == '`') {
                if (inCode && span.find(": ") != std::string::npos)
                    keep(span);
                inCode = !inCode;
                span.clear();
                plain += ' ';
                continue;
            }
            (inCode ? span : plain) += c;
        }
        for (size_t at = 0;;) {
            size_t open = plain.find('"', at);
            size_t close = open == std::string::npos ? open : plain.find('"', open + 1);
            if (close == std::string::npos)
                break;
            keep(plain.substr(open + 1, close - open - 1));
            at = close + 1;
        }
        paragraph.clear();
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        size_t start = lines[i].find_first_not_of(" \t");
        if (code[i] || start == std::string::npos) {
            take();
            continue;
        }
        if (!paragraph.empty())
            paragraph += ' ';
        paragraph += lines[i].substr(start);
    }
    take();
    return quotes;
}

// Whether a line of output says quote: its pieces between "..." and "…"
// (which stand for any text) in order on one line, after the README's
// words in stands.first are read as stands.second.
bool saysQuote(std::string const& output, std::string quote, std::pair<std::string, std::string> const& stands)
{
    if (!stands.first.empty()) {
        size_t at = quote.find(stands.first);
        if (at == std::string::npos)
            return false;
        quote.replace(at, stands.first.size(), stands.second);
    }
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < quote.size();) {
        if (quote.compare(i, 3, "...") == 0 || quote.compare(i, 3, "\xE2\x80\xA6") == 0) {
            pieces.emplace_back();
            i += 3;
        } else {
            pieces.back() += quote[i++];
        }
    }
    for (std::string const& line : splitLines(output)) {
        size_t at = 0;
        bool all = true;
        for (std::string const& piece : pieces) {
            if (piece.empty())
                continue;
            at = line.find(piece, at);
            if (at == std::string::npos) {
                all = false;
                break;
            }
            at += piece.size();
        }
        if (all)
            return true;
    }
    return false;
}

} // namespace

// Every message the README quotes is what the program prints, for a run
// that makes it: each quoted text of its prose is either such a message,
// made here by the command line, the batch protocol, a batch that finds no
// memory, or the debug mode's error chart, or one of the names, titles and
// values its examples quote. A quote the README gains fails here until it
// is made or named.
TEST(ReadmeMessages, EveryQuotedMessageIsWhatTheProgramPrints)
{
    enum Road { kCommandLine, kBatch, kNoMemory, kErrorChart };
    struct Message {
        std::string quote;
        Road road;
        std::vector<std::string> lines; // the arguments, or the batch's requests; {W} the work directory
        std::string config = "";        // klvchart.ini
        std::string limits = "";        // shell commands before the program
        std::pair<std::string, std::string> stands = {}; // the README's words and the run's in their place
        double share = 0.8;             // kNoMemory: the share of the run's peak memory it is left
        bool asNobody = false;          // the command line as another user
        std::vector<std::string> before = {}; // a run on the same road first, without the configuration
                                              //   (the chart it caches)
    };
    std::string const samples = KLV_SOURCE_DIR "/samples/";
    std::string directories = "TTFontsDir=";
    for (int i = 0; i < 20000; ++i)
        directories += (i ? ":" : "") + std::string("/nonexistent/fonts/dir") + std::to_string(i);
    directories += "\n";
    std::string const fullDisk = "trap '' XFSZ; ulimit -f 1";
    std::string nested = "1\n";
    for (int depth = 0; depth < 33; ++depth)
        nested = "67\n" + std::to_string(nested.size()) + "\n" + nested;
    std::vector<std::string> const picture = {"26", "{W}/m.txt", "1", "0", "0", "52", "png", "55"};
    // A table whose thousands first stand on line 44, in 23 cells.
    std::string thousands = "Month;Sales";
    for (int i = 2; i <= 66; ++i)
        thousands += "\\nM" + std::to_string(i) + ";"
                     + (i < 44 ? std::to_string(200 + i * 7) : "1," + std::to_string(1019 + i - 44).substr(1));
    std::vector<Message> const messages = {
        {"Unable to initialize fonts: the chart passed its budget of ...", kCommandLine,
         {"--memory-budget", "1", "-n", "A;1", "-o", "{W}/c.png"}, directories},
        {"Internal Error while setting the font directories: the chart passed its budget of ...", kBatch,
         {"2", samples + "column.kcs"}, directories + "MemoryBudget=1\n"},
        {"; the key is passed over", kCommandLine, {"-n", "A;1", "-o", "{W}/c.png"}, "MemoryBudget=abc\n"},
        {"out of memory", kNoMemory, picture},
        {": out of memory", kNoMemory, picture},
        {"Internal Error while generating the picture: out of memory", kNoMemory, picture},
        {"ERR139: Error: Cannot generate picture from chart: the chart passed its budget of 500 MB of memory (a "
         "larger one is set with --memory-budget or MemoryBudget in klvchart.ini)",
         kCommandLine,
         {"--memory-budget", "8", "--width", "4000", "--height", "3000", "-n", "A;1", "-o", "{W}/c.png"}, "", "",
         {"500 MB", "8 MB"}},
        {"... the chart passed its budget of 10 s of CPU time (a longer one is set with --time-budget or TimeBudget "
         "in klvchart.ini)",
         kCommandLine, {"--time-budget", "0.000001", "-n", "A;1", "-o", "{W}/c.png"}, "", "",
         {"10 s", "0.000001 s"}},
        {"An error occurred while reading data file big.txt: the chart passed its budget of ...", kCommandLine,
         {"--memory-budget", "8", "big.txt", "-o", "c.png"}},
        {"The style file ... could not be loaded: the chart passed its budget of ...", kCommandLine,
         {"--memory-budget", "0.1", "-s", samples + "column.kcs", "-n", "A;1", "-o", "{W}/c.png"}},
        {"; each of the table's 150000 series is one line: -sc reads its columns as series", kCommandLine,
         {"--memory-budget", "16", "{W}/pairs.txt", "-o", "{W}/c.png"}, "", "", {"150000", "20000"}},
        {"Internal Error while generating the picture: the chart passed its budget of ...", kBatch,
         {"41", "0", "1;2;3", "52", "png", "55"}, "MemoryBudget=1\n"},
        {"Internal Error while setting the style: ...", kBatch, {"2", samples + "column.kcs"},
         "MemoryBudget=0.1\n"},
        {"; each of the table's 150000 series is one line: SetDataFromTxtFile with its second argument 1 reads its "
         "columns as series",
         kBatch, {"26", "{W}/pairs.txt", "0", "1", "1", "52", "png", "55"}, "MemoryBudget=16\n", "",
         {"150000", "20000"}},
        {"Bad style file format", kCommandLine, {"-s", "{W}/bad.kcs", "-n", "A;1", "-o", "{W}/c.png"}},
        {"Internal Error while reading the request: out of memory", kNoMemory,
         {"18", std::string(2 << 20, 'a')}, "", "", {}, 0.05},
        {"Internal Error while setting the title: out of memory", kNoMemory,
         {"18", "old", "18", std::string(1 << 20, 'a'), "19"}},
        {"no such directory", kCommandLine, {"-n", "A;1", "-o", "{W}/none/c.png"}},
        {"permission denied", kCommandLine, {"-n", "A;1", "-o", "{W}/shut/c.png"}, "", "", {}, 0.8, true},
        {"file size limit reached", kCommandLine, {"-n", "A;1", "-o", "{W}/c.png"}, "", fullDisk},
        {"The Disk is Full", kBatch, {"41", "0", "1;2;3", "52", "png", "56", "{W}/d.png"}, "", fullDisk},
        {"-sc reads each column as a series: 1 series of 4 categories", kCommandLine,
         {"-s", samples + "line.kcs", "-n", "Jan;1\\nFeb;2\\nMar;3\\nApr;4", "-o", "{W}/c.png"}},
        {"drawn as read (3 series of 4 categories)", kCommandLine,
         {"-sc", "-n", "Region;Q1;Q2\\nNorth;10;12;22\\nSouth;11;13;24\\nEast;9;14;23", "-o", "{W}/c.png"}},
        {"a title is missing at the start or at the end of the first line", kCommandLine,
         {"-sc", "-n", "Region;Q1;Q2\\nNorth;10;12;22\\nSouth;11;13;24\\nEast;9;14;23", "-o", "{W}/c.png"}},
        {"remove columns 6 and 7 of every line ('Adj Close' and 'Volume')", kCommandLine,
         {"-s", samples + "stock.kcs", "-sc", "-d", ",", "-n",
          "Date,Open,High,Low,Close,Adj Close,Volume\\n2024-01-02,10,12,9,11,11,1000\\n"
          "2024-01-03,11,13,10,12,12,1200",
          "-o", "{W}/c.png"}},
        {"quote the numbers or write them without ','", kCommandLine,
         {"-s", samples + "column.kcs", "-d", ",", "-n", "Region,Total\\nNorth,1,200\\nSouth,950\\nEast,2,450", "-o",
          "{W}/c.png"}},
        {"write every cell on one line", kCommandLine,
         {"-d", ",", "-n", "Region,Note,Sales\\nNorth,\"new\\nstore\",120\\nSouth,old,95", "-o", "{W}/c.png"}},
        {"remove lines 2 and 5", kCommandLine,
         {"-n", "Region;Jan;Feb\\n---;---;---\\nNorth;12;15\\nSouth;9;14\\n---;---;---\\nEast;3;4", "-o",
          "{W}/c.png"}},
        {"write the first line as 'Region;Jan;Feb'", kCommandLine,
         {"-n", "Region,Jan,Feb\\nNorth;12;15\\nSouth;9;14", "-o", "{W}/c.png"}},
        {"remove column 1 of every line", kCommandLine,
         {"-d", ",", "-n", ",Region,Jan,Feb\\n0,North,12,15\\n1,South,9,14", "-o", "{W}/c.png"}},
        {"line 44, column 2: '1,019' is read as 1; 22 more cells like it", kCommandLine,
         {"-sc", "-n", thousands, "-o", "{W}/c.png"}},
        {"remove every ';' at the end of every line", kCommandLine,
         {"-n", "Region;Jan;Feb;;\\nNorth;12;15;;\\nSouth;9;14;;", "-o", "{W}/c.png"}},
        {"remove '# ' at the start of the first line", kCommandLine,
         {"-n", "# x y\\n1 2.5\\n2 4.1\\n3 6.3", "-o", "{W}/c.png"}},
        {"ERR100: Incorrect usage: more that one data file specified", kCommandLine,
         {"--widht", "300", "{W}/pairs.txt"}},
        {"Blob count out of range: a blob holds at most 2147483647 bytes", kBatch, {"67", "2147483648"}},
        {"BatchCommands nested more than 32 deep", kBatch, {nested}},
        {"Error generating chart:", kErrorChart, {"68", "2", "2", "nosuch", "52", "png", "56", "{W}/e.png"}},
        {"no such file", kBatch, {"26", "{W}/none.txt", "0", "1", "1"}},
        {"it is empty", kBatch, {"26", "{W}/empty.txt", "0", "1", "1"}},
        {"klvchart: warning: ", kCommandLine, {"-n", "Region,Jan,Feb\\nNorth,1,2", "-o", "{W}/c.png"}},
        {"File not found: nosuch.kcs", kBatch, {"2", "nosuch"}},
        // A bitmap of 9 MB cached, then copied under a budget of 8 MB.
        {"An error occurred while copying the cached chart to file out.svg: the chart passed its budget of ...",
         kCommandLine,
         {"--doc-root", "{W}/www", "--use-cache", "--memory-budget", "8", "-f", "bmp", "--width", "2000", "--height",
          "1500", "-n", "A;1", "-o", "out.bmp"},
         "", "", {"out.svg", "out.bmp"}, 0.8, false,
         {"--doc-root", "{W}/www", "--use-cache", "-f", "bmp", "--width", "2000", "--height", "1500", "-n", "A;1",
          "-o", "made.bmp"}},
        {"Internal Error while copying the cached SVG document: the chart passed its budget of ...", kBatch,
         {"57", "{W}/www", "52", "bmp", "4", "2000", "6", "1500", "41", "0", "1", "65", "1", "56", "{W}/out.bmp"},
         "MemoryBudget=8\n", "", {"SVG document", "picture"}, 0.8, false,
         {"57", "{W}/www", "52", "bmp", "4", "2000", "6", "1500", "41", "0", "1", "65", "1", "56", "{W}/made.bmp"}},
    };
    // Quoted texts that are no messages: names of fonts, styles,
    // animation kinds and README sections, titles and values of examples,
    // and the shape of a message rather than one.
    std::set<std::string> const names = {
        "Arial", "DejaVu Sans", "Linear (North)", "Grow", "Horizontal Scale", "Slide", "Slide From Left", "From Top",
        "Slide Fast", "Rotate Fast", "madvise", "always", "Budget", "What the system does not do", "UTF-8", "azzb",
        "ab", "Growth 5 in 2024", "Up 5", "Series 1", "Series 2", "Titles in the first row and column", "line",
        "Beach kiosk", "Park kiosk", "\xE2\x80\xA6", "...", "300", "-", "Batch mode", "Styles as text",
        "\xC3\xA9", "Sales 100%", "Units sold 100%", "Memory per value", "Time and memory of large pictures", "Options", "Data",
        "Set-up", "Command line", "Output format", "Content-Encoding: deflate", "ERRnnn: ",
    };

    ZBTempDir work;
    ASSERT_TRUE(work.ok());
    ASSERT_EQ(chmod(work.path().c_str(), 0755), 0);
    std::string table, pairs = "Product;Units\n", big;
    for (int row = 0; row < 300; ++row) {
        for (int column = 0; column < 40; ++column)
            table += (column ? ";" : "") + std::to_string((row * 7 + column * 13) % 97 + 1);
        table += "\n";
    }
    for (int i = 0; i < 20000; ++i)
        pairs += "P" + std::to_string(i) + ";" + std::to_string(i % 97 + 1) + "\n";
    for (int i = 0; i < 100000; ++i)
        big += std::to_string(i) + ";" + std::to_string(i % 7) + "\n";
    ASSERT_TRUE(work.write("m.txt", table) && work.write("pairs.txt", pairs) && work.write("big.txt", big)
                && work.write("empty.txt", "") && work.mkdir("shut") && work.mkdir("www"));
    ASSERT_TRUE(work.write("bad.kcs", zbReadTestFile(samples + "column.kcs").substr(0, 3000)));
    // A wrapper that starts the program as another user, with an
    // installation that user may read, where that can be.
    NobodyInstall nobody;
    ASSERT_TRUE(nobody.ok());
    std::string wrapper = "#!/bin/sh\nexec";
    for (std::string const& word : nobody.words())
        wrapper += " " + zbShellQuote(word);
    wrapper += " \"$@\"\n";
    ASSERT_TRUE(work.write("as-nobody", wrapper));
    ASSERT_EQ(chmod(work.file("as-nobody").c_str(), 0755), 0);

    auto filled = [&](std::string line) {
        for (size_t at; (at = line.find("{W}")) != std::string::npos;)
            line.replace(at, 3, work.path());
        return line;
    };
    std::set<std::string> made;
    // The output of each run, for the quotes that one run makes.
    std::map<std::string, std::string> outputs;
    for (Message const& m : messages) {
        SCOPED_TRACE(m.quote.substr(0, 80));
        made.insert(m.quote);
        std::string const key = std::to_string(m.road) + joinedLines(m.lines) + m.config + m.limits;
        if (outputs.count(key)) {
            EXPECT_TRUE(saysQuote(outputs[key], m.quote, m.stands)) << outputs[key].substr(0, 600);
            continue;
        }
        TestInstall home;
        ASSERT_TRUE(home.ok());
        if (!m.before.empty()) {
            std::vector<std::string> before;
            for (std::string const& line : m.before)
                before.push_back(filled(line));
            ZBCommandResult first;
            if (m.road == kCommandLine) {
                ProgramRun run;
                run.home = home.path();
                run.args = before;
                run.directory = work.path();
                first = zbRunProgram(run);
            } else {
                first = zbRunBatch(home.path(), before, "", work.path());
            }
            ASSERT_TRUE(first.ran);
            ASSERT_EQ(first.status, 0) << first.err;
            if (m.road == kBatch) {
                ASSERT_EQ(first.out.find_first_not_of("0\n"), std::string::npos) << first.out;
            }
        }
        ASSERT_TRUE(home.writeConfig(m.config));
        std::vector<std::string> lines;
        for (std::string const& line : m.lines)
            lines.push_back(filled(line));
        std::string output;
        if (m.road == kCommandLine) {
            if (m.asNobody && !nobody.problem().empty()) {
                printf("The case \"%s\" is left out: %s\n", m.quote.c_str(), nobody.problem().c_str());
                continue;
            }
            ProgramRun run;
            run.home = home.path();
            // The other user reads its own installation.
            if (m.asNobody) {
                ASSERT_TRUE(nobody.writeConfig(m.config));
                run.home = nobody.path();
            }
            run.args = lines;
            run.directory = work.path();
            run.limits = m.limits;
            if (m.asNobody)
                run.program = work.file("as-nobody");
            ZBCommandResult result = zbRunProgram(run);
            ASSERT_TRUE(result.ran);
            output = result.err;
        } else if (m.road == kBatch) {
            ZBCommandResult result = zbRunBatch(home.path(), lines, m.limits, work.path());
            ASSERT_TRUE(result.ran);
            output = result.out;
        } else if (m.road == kNoMemory) {
            // Run once to learn what the requests take, then with a share
            // of that left.
            std::string const requests = joinedLines(lines);
            uint64_t const taken = batchPeak(requests);
            MemoryBatch batch(requests);
            uint64_t limit = zbx_memory_limit();
            zbx_set_memory_limit(zbx_memory_in_use() + uint64_t(double(taken) * m.share));
            batch.run();
            zbx_set_memory_limit(limit);
            output = batch.out();
        } else {
            // The debug mode's error chart of a failure, against the chart
            // of the quoted words and the failure's message, and of other
            // words.
            ZBCommandResult result = zbRunBatch(home.path(), lines, "", work.path());
            ASSERT_TRUE(result.ran);
            RgbPicture drawn = zbReadPngFile(work.file("e.png"));
            ASSERT_TRUE(drawn.ok()) << drawn.error << " " << result.out;
            // The program's fonts: the fallback family it finds beside it.
            bool started = ZBFontSystem::instance() == nullptr;
            ASSERT_TRUE(ZBFontSystem::init());
            ZBFontSystem::instance()->dirs->addDirectory(
                ZBStringW((zbDirectoryOf(KLV_PROGRAM_PATH) + "/ttf").c_str()), true);
            auto errorChart = [&](std::string const& lead) {
                FCGCmdsFailures failures;
                FCGen1 gen(&failures);
                gen.SetOutputFormat(L"png");
                unsigned char* bytes = nullptr;
                int size = 0;
                EXPECT_TRUE(gen.exportErrorChart(ZBStringW((lead + "\nFile not found: nosuch.kcs").c_str()), &bytes,
                                                 &size, kFCGenFormatPNG));
                std::string png(reinterpret_cast<char*>(bytes), size_t(size));
                zbx_free_hook(bytes);
                return zbReadPngBytes(png);
            };
            PixelDifference quoted = zbComparePictures(drawn, errorChart(m.quote));
            PixelDifference other = zbComparePictures(drawn, errorChart("Error drawing chart:"));
            EXPECT_LE(quoted.share(), 0.001) << quoted.report();
            EXPECT_GT(other.differing, quoted.differing + 20) << other.report();
            if (started)
                ZBFontSystem::done();
            continue;
        }
        outputs[key] = output;
        EXPECT_TRUE(saysQuote(output, m.quote, m.stands)) << output.substr(0, 600);
    }
    for (std::string const& quote : quotedTexts()) {
        if (names.count(quote))
            continue;
        EXPECT_TRUE(made.count(quote)) << "the README quotes \"" << quote
                                       << "\": give this test a run that makes it, or name it as no message";
    }
}
