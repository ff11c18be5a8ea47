// Test fixtures of the command line: runs of the built klvchart in a fresh
// process with a temporary installation, the program in batch mode over
// pipes that the test drives, parses of argument lists in the
// test's own process, and the readers the tests trust for the files the
// program writes. The test program defines KLV_PROGRAM_PATH as the
// path of the built program.
#ifndef KLV_TESTS_APP_CLI_PROGRAM_FIXTURES_H
#define KLV_TESTS_APP_CLI_PROGRAM_FIXTURES_H

#include <gtest/gtest.h>
#include <png.h>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/api/gen.h"
#include "app/cli/chart_output.h"
#include "app/cli/cmd_line.h"
#include "app/cli/gen_run.h"
#include "base/zbx.h"
#include "base/clock.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_data.h"
#include "chart/document/style_file.h"
#include "chart/layout/title.h"
#include "chart/layout/title_style.h"
#include "export/svg/svg_check.h"
#include "media/font_dirs.h"
#include "media/font_system.h"
#include "media/picture_fixtures.h"
#include "support/as_other_user.h"
#include "support/run_command.h"
#include "support/swf_walker.h"
#include "support/temp_dir.h"

// The directory part of a path ("." without one).
inline std::string zbDirectoryOf(std::string const& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The fallback font the build puts beside the program.
inline std::string zbFallbackFontPath()
{
    return zbDirectoryOf(KLV_PROGRAM_PATH) + "/ttf/ReplFontSans.ttf";
}

// Makes "ttf" in dir hold the fallback font the build puts beside the
// program (linked); true when it does.
inline bool zbLinkFallbackFont(ZBTempDir const& dir)
{
    dir.mkdir("ttf");
    return symlink(zbFallbackFontPath().c_str(), dir.file("ttf/ReplFontSans.ttf").c_str()) == 0;
}

// Copies the file at from to name in dir with the given mode; true when
// all of it was written.
inline bool zbCopyTestFile(std::string const& from, ZBTempDir const& dir, std::string const& name, mode_t mode)
{
    std::string bytes = zbReadTestFile(from);
    return bytes != "<missing>" && dir.write(name, bytes) && chmod(dir.file(name).c_str(), mode) == 0;
}

// Copies the built program into dir under name, executable by every user;
// true when it does.
inline bool zbCopyProgram(ZBTempDir const& dir, std::string const& name)
{
    return zbCopyTestFile(KLV_PROGRAM_PATH, dir, name, 0755);
}

// A temporary installation directory: "ttf" with the fallback font,
// "styles", and a configuration file when a test writes one.
class TestInstall {
public:
    TestInstall() : TestInstall(false) {}
    bool ok() const { return m_dir.ok() && m_fontPlaced; }
    std::string const& path() const { return m_dir.path(); }
    ZBTempDir const& dir() const { return m_dir; }
    // Writes "klvchart.ini" with the given lines.
    bool writeConfig(std::string const& lines) const { return m_dir.write("klvchart.ini", lines); }

protected:
    // With copied, the font is a copy readable by every user, not a link.
    explicit TestInstall(bool copied)
    {
        if (copied)
            m_fontPlaced =
                m_dir.mkdir("ttf") && zbCopyTestFile(zbFallbackFontPath(), m_dir, "ttf/ReplFontSans.ttf", 0644);
        else
            m_fontPlaced = zbLinkFallbackFont(m_dir);
        m_dir.mkdir("styles");
    }

private:
    ZBTempDir m_dir;
    bool m_fontPlaced = false;
};

// An installation that the user "nobody" may use, for a test that runs the
// program as that user: the program ("klvchart") and the fallback font are
// copies in it, and its directories are open to every user. Links into the
// build tree would not do: the checkout may stand under a directory that
// other users cannot enter.
class NobodyInstall : public TestInstall {
public:
    NobodyInstall() : TestInstall(true)
    {
        m_copied = TestInstall::ok() && zbCopyProgram(dir(), "klvchart");
        for (std::string const& name : {std::string(), std::string("ttf"), std::string("styles")})
            chmod(dir().file(name).c_str(), 0755);
        m_words = zbAsNobodyWords();
        if (m_words.empty()) {
            m_problem = "needs the super-user, the user nobody and setpriv";
            return;
        }
        m_words.push_back(program());
        m_problem = zbNobodyCannotUse(program(), X_OK);
        if (m_problem.empty())
            m_problem = zbNobodyCannotUse(dir().file("ttf/ReplFontSans.ttf"), R_OK);
    }
    // True when the installation, the program's copy with it, was made.
    bool ok() const { return TestInstall::ok() && m_copied; }
    // "" when nobody may run program() with this installation; else why
    // not, for the test's skip.
    std::string const& problem() const { return m_problem; }
    // The installation's copy of the program.
    std::string program() const { return dir().file("klvchart"); }
    // The words that start program() as nobody; arguments follow them.
    std::vector<std::string> const& words() const { return m_words; }

private:
    bool m_copied = false;
    std::vector<std::string> m_words;
    std::string m_problem;
};

// How a test starts the program.
struct ProgramRun {
    std::vector<std::string> args;   // arguments after the program path
    std::string home;                // KELVO_CHART_HOME; unset when unsetHome
    bool unsetHome = false;          // run without KELVO_CHART_HOME
    std::string input = "/dev/null"; // file on standard input
    std::string directory;           // current directory; the test's when empty
    std::string program = KLV_PROGRAM_PATH; // the program as the shell is told to start it
    std::string path;                // PATH for the run; the test's when empty
    std::string limits;              // shell commands run before the program (ulimit, trap)
};

// Runs the program as described and collects what it printed and its exit
// status.
inline ZBCommandResult zbRunProgram(ProgramRun const& run)
{
    std::string command;
    if (!run.directory.empty())
        command += "cd " + zbShellQuote(run.directory) + " && ";
    if (run.unsetHome)
        command += "unset KELVO_CHART_HOME; ";
    else
        command += "KELVO_CHART_HOME=" + zbShellQuote(run.home) + " && export KELVO_CHART_HOME && ";
    if (!run.path.empty())
        command += "PATH=" + zbShellQuote(run.path) + " && export PATH && ";
    if (!run.limits.empty())
        command += run.limits + "; ";
    command += zbShellQuote(run.program);
    for (std::string const& arg : run.args)
        command += " " + zbShellQuote(arg);
    command += " <" + zbShellQuote(run.input);
    return zbRunCommand(command);
}

// The built program in batch mode, started as a calling process starts it:
// a fresh process with a pipe on its standard input, which the test keeps
// open, and one on its standard output, which the test reads. With a home,
// the program runs with KELVO_CHART_HOME set to it.
class ProgramBatch {
public:
    explicit ProgramBatch(std::string const& home = "")
    {
        // The test's ends must not reach another program started later:
        // one that held this one's requests open would keep it waiting.
        int in[2];
        int out[2];
        if (pipe2(in, O_CLOEXEC) != 0)
            return;
        if (pipe2(out, O_CLOEXEC) != 0) {
            close(in[0]);
            close(in[1]);
            return;
        }
        m_child = fork();
        if (m_child == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            for (int fd : {in[0], in[1], out[0], out[1]})
                close(fd);
            if (!home.empty())
                setenv("KELVO_CHART_HOME", home.c_str(), 1);
            execl(KLV_PROGRAM_PATH, "klvchart", "-int", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        m_requests = in[1];
        m_answers = out[0];
    }
    ~ProgramBatch()
    {
        closeRequests();
        if (m_answers >= 0)
            close(m_answers);
        if (m_child > 0) {
            kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
        }
    }
    ProgramBatch(ProgramBatch const&) = delete;
    ProgramBatch& operator=(ProgramBatch const&) = delete;

    bool started() const { return m_child > 0 && m_requests >= 0; }
    // False when not all bytes went out (a program that ended takes none;
    // the test process is not ended by the broken pipe).
    bool send(std::string const& bytes)
    {
        struct sigaction ignore = {}, before = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &before);
        bool sent = m_requests >= 0
                    && ::write(m_requests, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        sigaction(SIGPIPE, &before, nullptr);
        return sent;
    }
    // One answer line with its line feed, as far as it arrived within the
    // given seconds.
    std::string readLine(double seconds)
    {
        std::string line;
        double deadline = zbGetTimeSeconds() + seconds;
        while (line.empty() || line.back() != '\n') {
            int left = static_cast<int>((deadline - zbGetTimeSeconds()) * 1000);
            pollfd ready = {m_answers, POLLIN, 0};
            if (left <= 0 || poll(&ready, 1, left) != 1)
                break;
            char c;
            if (::read(m_answers, &c, 1) != 1)
                break;
            line += c;
        }
        return line;
    }
    // Ends the program's input, as a caller that is done does.
    void closeRequests()
    {
        if (m_requests >= 0)
            close(m_requests);
        m_requests = -1;
    }
    // The program's exit status once it ended; -1 when it did not exit.
    int wait()
    {
        int status = 0;
        pid_t child = m_child;
        m_child = -1;
        return waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_child = -1;
    int m_requests = -1;
    int m_answers = -1;
};

// Runs the program in batch mode with home as its installation: lines, each
// followed by a line feed, on its standard input, under the shell commands
// limits (ulimit, trap), in directory (the test's when empty).
inline ZBCommandResult zbRunBatch(std::string const& home, std::vector<std::string> const& lines,
                                  std::string const& limits = "", std::string const& directory = "")
{
    std::string input;
    for (std::string const& line : lines)
        input += line + "\n";
    ZBTempDir in;
    if (!in.write("in.txt", input))
        return ZBCommandResult();
    ProgramRun run;
    run.home = home;
    run.args = {"-int"};
    run.input = in.file("in.txt");
    run.limits = limits;
    run.directory = directory;
    return zbRunProgram(run);
}

// The status lines "0" of n requests that succeeded.
inline std::string zbZeroLines(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "0\n";
    return text;
}

// Runs the program with a home and arguments; standard input is empty.
inline ZBCommandResult zbRunProgram(std::string const& home, std::vector<std::string> const& args)
{
    ProgramRun run;
    run.home = home;
    run.args = args;
    return zbRunProgram(run);
}

// Fills record's argument list with the program path "klvchart" and args,
// then parses them without printing or exiting.
inline FCGenParseResult zbParseArgs(FCGenCmdLine& record, std::vector<std::wstring> const& args)
{
    std::vector<wchar_t const*> argv{L"klvchart"};
    for (std::wstring const& arg : args)
        argv.push_back(arg.c_str());
    record.setArguments(static_cast<int>(argv.size()), argv.data());
    return record.parseArguments();
}

// args as wide arguments, each decoded from UTF-8 as the program decodes
// its own.
inline std::vector<std::wstring> zbWideArgs(std::vector<std::string> const& args)
{
    std::vector<std::wstring> out;
    for (std::string const& a : args) {
        int n = static_cast<int>(a.size());
        std::wstring wide(static_cast<size_t>(zbx_utf8_count(a.data(), n)), L'\0');
        if (!wide.empty())
            zbx_utf8_to_wcs(a.data(), n, &wide[0], static_cast<int>(wide.size()));
        out.push_back(wide);
    }
    return out;
}

// Makes the chart of args in the test's own process as the command line
// does, with home as its installation and standard input empty, and writes
// it to file in the format the options or the file's extension name. The
// chart made, owned by the caller (data holds its data), or null when the
// options are not taken.
inline FCChartArea* zbMakeCommandLineChart(std::string const& home, std::vector<std::string> args,
                                           std::string const& file, FCData& data)
{
    args.push_back("-o");
    args.push_back(file);
    FCGenCmdLine record;
    if (zbParseArgs(record, zbWideArgs(args)).stop != kFCGenParseDone)
        return nullptr;
    FILE* input = fopen("/dev/null", "rb");
    if (!input)
        return nullptr;
    FCChartArea* area = fcGenMakeChart(record, ZBStringW(home.c_str()), input, data);
    fclose(input);
    if (area)
        fcGenOutputChart(record, *area, data, record.outputFile);
    return area;
}

// Makes the chart of args in the test's own process as the command line
// does, with home as its installation and no standard input, and builds
// its scene, writing nothing: by default in the end state of its
// animation, as the pictures and documents read it; animated (noAnimation
// false) and with chart-event buttons (interactive) as a movie reads it.
// The chart made, owned by the caller (data holds its data), or null when
// the options are not taken.
inline FCChartArea* zbBuildCommandLineScene(std::string const& home, std::vector<std::string> const& args,
                                            FCData& data, bool noAnimation = true, bool interactive = false)
{
    FCGenCmdLine record;
    if (zbParseArgs(record, zbWideArgs(args)).stop != kFCGenParseDone)
        return nullptr;
    FCChartArea* area = fcGenMakeChart(record, ZBStringW(home.c_str()), nullptr, data);
    if (area)
        fcGenBuildScene(area, &data, noAnimation, interactive);
    return area;
}

// The title block's alignments, by name.
struct TitleAlignment {
    char const* name;
    int32_t code; // a kFCTitle alignment
};
inline TitleAlignment const kTitleAlignments[] = {
    {"left", kFCTitleLeft}, {"centred", kFCTitleCentered}, {"right", kFCTitleRight}};

// The style file at path (the default style where path is empty) with its
// title block aligned (a kFCTitle code), saved in work as name.kcs; its
// path, empty when it cannot be loaded or saved.
inline std::string zbAlignedStyle(ZBTempDir const& work, std::string const& path, std::string const& name,
                                  int32_t alignment)
{
    FCChartArea* styled = nullptr;
    bool loaded = path.empty() ? fcLoadDefaultStyle(&styled) == kFCStyleRead
                               : fcGenLoadStyle(ZBStringW(path.c_str()), ZBStringW(), &styled) == 0;
    if (!loaded)
        return std::string();
    styled->title->style->alignment = alignment;
    std::string style = work.file(name + ".kcs");
    bool saved = fcSaveStyleFile(ZBStringW(style.c_str()), styled, nullptr, nullptr, nullptr, false, nullptr);
    delete styled;
    return saved ? style : std::string();
}

// The base of the tests that lay charts out in their own process: the
// font system as the program has it, the fallback family in the "ttf"
// directory beside the built program serving every face.
class ProgramFontsTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_ready = ZBFontSystem::init();
        if (s_ready) {
            std::string ttf = zbDirectoryOf(KLV_PROGRAM_PATH) + "/ttf";
            ZBFontSystem::instance()->dirs->addDirectory(ZBStringW(ttf.c_str()), true);
        }
    }
    static void TearDownTestSuite() { ZBFontSystem::done(); }
    void SetUp() override { ASSERT_TRUE(s_ready); }
    static inline bool s_ready = false;
};

// The text of a wide string for test messages.
inline std::wstring zbWide(ZBStringW const& text)
{
    return std::wstring(text.getChars(), static_cast<size_t>(text.getLength()));
}

// What a file of the format ("swf", "png", "jpg", "bmp", "svg", "pdf")
// begins with; an SVG document may be a zlib stream.
inline bool zbHasFormatMagic(std::string const& bytes, std::string const& format)
{
    auto begins = [&bytes](char const* magic) { return bytes.compare(0, strlen(magic), magic) == 0; };
    if (format == "swf")
        return begins("FWS") || begins("CWS");
    if (format == "png")
        return begins("\x89PNG\r\n\x1a\n");
    if (format == "jpg")
        return begins("\xFF\xD8\xFF");
    if (format == "bmp")
        return begins("BM");
    if (format == "svg")
        return begins("<?xml") || begins("<svg") || begins("\x78");
    if (format == "pdf")
        return begins("%PDF-");
    return false;
}

// A chart file as two runs of one request make it alike: what a PDF
// document tells of when it was made, its creation date and the random
// identifier of its trailer, left out.
inline std::string zbTimelessChart(std::string bytes)
{
    for (std::string const open : {"/CreationDate (", "/ID ["}) {
        size_t at = bytes.find(open);
        if (at == std::string::npos)
            continue;
        at += open.size();
        size_t end = bytes.find(open.back() == '(' ? ')' : ']', at);
        if (end != std::string::npos)
            bytes.erase(at, end - at);
    }
    return bytes;
}

// Whether bytes are a whole file of the format, read by the format's own
// reader: libpng and libjpeg for pictures, the tests' tag walker for
// movies, the SVG check for documents; a BMP by its signature, a PDF by the
// header the program writes and the end of its trailer.
inline bool zbReadsAs(std::string const& bytes, std::string const& format)
{
    ByteVec data(bytes.begin(), bytes.end());
    if (format == "png") {
        ByteVec pixels;
        int width = 0, height = 0;
        return libpngRead(data, PNG_FORMAT_RGB, &pixels, &width, &height);
    }
    if (format == "jpg") {
        JpegImage image;
        return libjpegRead(data, &image);
    }
    if (format == "swf")
        return zbHasFormatMagic(bytes, "swf") && swfWalk(bytes.data(), bytes.size()).ok();
    if (format == "svg")
        return zbHasFormatMagic(bytes, "svg") && svgCheck(bytes).problems == "ok";
    if (format == "pdf") {
        std::string const end = "%%EOF";
        return bytes.compare(0, 9, "%PDF-1.4\n") == 0 && bytes.size() >= end.size()
               && bytes.compare(bytes.size() - end.size(), end.size(), end) == 0;
    }
    return zbHasFormatMagic(bytes, format);
}

#endif
