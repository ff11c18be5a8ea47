// The program entry, the installation directory and the fatal exit, mostly
// through runs of the built program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/cli/install_path.h"
#include "app/cli/program_entry.h"
#include "program_fixtures.h"
#include "support/alloc_failure.h"

namespace {

std::string const kBanner = "Kelvo Chart Generator 4.1 (32-bit)\n";

} // namespace

// --- Texts and statuses of the requests that end the run during parsing ---------

TEST(ProgramTexts, RawVersionPrintsTheFourPartsWithoutLineEnd)
{
    TestInstall home;
    for (char const* option : {"--rawversion", "-rawversion", "--RawVersion"}) {
        ZBCommandResult run = zbRunProgram(home.path(), {option});
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.status, 0) << option;
        EXPECT_EQ(run.out, "4.1.0.0") << option;
        EXPECT_EQ(run.err, "") << option;
    }
}

TEST(ProgramTexts, VersionPrintsTheBannerOnStandardErrorWithStatusOne)
{
    TestInstall home;
    for (char const* option : {"-v", "--version", "-V"}) {
        ZBCommandResult run = zbRunProgram(home.path(), {option});
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.status, 1) << option;
        EXPECT_EQ(run.out, "") << option;
        ASSERT_GE(run.err.size(), kBanner.size());
        EXPECT_EQ(run.err.substr(0, kBanner.size()), kBanner) << option;
        // Two lines in all, the second one ended too.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << option;
        EXPECT_EQ(run.err.back(), '\n') << option;
    }
}

TEST(ProgramTexts, HelpPrintsBannerEmptyLineAndUsage)
{
    TestInstall home;
    for (char const* option : {"--help", "-h", "-?", "--HELP", "-H"}) {
        ZBCommandResult run = zbRunProgram(home.path(), {option});
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.status, 1) << option;
        EXPECT_EQ(run.out, "") << option;
        size_t usage = run.err.find("\n\nUsage: ");
        ASSERT_NE(usage, std::string::npos) << run.err;
        EXPECT_EQ(run.err.substr(0, kBanner.size()), kBanner);
        // The banner's two lines, then the empty line.
        EXPECT_EQ(std::count(run.err.begin(), run.err.begin() + static_cast<long>(usage), '\n'), 1);
        std::string text = run.err.substr(usage + 2);
        EXPECT_EQ(text.rfind("Usage: " KLV_PROGRAM_PATH " [options] [data_filename|-]\n\nOptions:\n"
                             "  -s  <style_filename>    --style <style_filename>\n",
                             0),
                  0u)
            << text;
        EXPECT_NE(text.find("\n  -v                    --version\n"), std::string::npos);
        // What the program does: every format, the use-cache option's copy
        // from the cache, the installation directory it takes, and the
        // options with one name.
        for (char const* line :
             {"\n  Specify the output format: svg, jpg, png, bmp, swf, pdf (if not specified, filename extension "
              "used)\n",
              "\n  --use-cache\n  Write the chart from the cache, made there first when missing (requires a\n"
              "  document root; ForceCache=1 in klvchart.ini sets it for every run)\n",
              "\n  --install-dir <directory>\n  Specify the installation directory (default: KELVO_CHART_HOME "
              "when it is\n  set, else the directory of the program file)\n",
              "\n  -int\n  Run the batch protocol: commands on standard input, answers on standard output\n",
              "\n  -utf8\n  The arguments after it are percent-encoded UTF-8 (with -int: the batch starts\n"
              "  in its UTF-8 text mode)\n",
              "\n  --rawversion\n  Print the bare version number on standard output\n"})
            EXPECT_NE(text.find(line), std::string::npos) << line;
        // The text options say how their values are decoded.
        EXPECT_NE(text.find("\n  --subtitle <subtitle_string>\n"), std::string::npos);
        EXPECT_NE(text.find("percent-decoded:\n  %XX is the character of hexadecimal code XX (after -utf8 a byte "
                            "of UTF-8\n  text), %% and %25 are a percent sign, a % before two characters that are\n"
                            "  not both hexadecimal digits is dropped, and a % with fewer than two\n  characters "
                            "after it ends the value (write 5%% for 5%).\n"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find('~'), std::string::npos);
        std::string last = "  Display version information";
        ASSERT_GE(text.size(), last.size());
        EXPECT_EQ(text.substr(text.size() - last.size()), last) << "no line end after the last line";
    }
}

TEST(ProgramTexts, UsageKeepsTheProgramPathAsGiven)
{
    ZBStringW usage = FCGenCmdLine::getUsage(L"/opt/~me/100%/klvchart");
    EXPECT_EQ(zbWide(usage).rfind(L"Usage: /opt/~me/100%/klvchart [options]", 0), 0u);
}

// --- The fatal exit ------------------------------------------------------------

struct FatalCase {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
};

namespace {

std::string repeated(std::string const& text, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

} // namespace

TEST(FatalExit, PrintsCodeAndMessageOnStandardErrorOrFramedForHtml)
{
    TestInstall home;
    std::vector<FatalCase> const cases = {
        {{"-f", "gif"}, 138, "", "ERR138: Incorrect usage: invalid format name (swf,jpg,png,bmp,svg,pdf)\n"},
        {{"-o"}, 103, "", "ERR103: Incorrect usage: Output filename is required (swf,jpg,png format)\n"},
        {{"--axis-max", "7", "1"}, 134, "", "ERR134: Incorrect usage: axis-max number is incorrect\n"},
        {{"--subtitle"}, 112, "", "ERR112: Incorrect usage: title string is required\n"},
        // With the HTML tag asked for before the failing option, the error
        // goes to standard output between two "<br>" lines; asked for after
        // it, the option is never reached.
        {{"--html-tag", "-s"}, 101, "<br>\nERR101: Incorrect usage: style filename is required\n<br>\n", ""},
        {{"-f", "gif", "--html-tag"},
         138,
         "",
         "ERR138: Incorrect usage: invalid format name (swf,jpg,png,bmp,svg,pdf)\n"},
        {{"a.txt", "b.txt"}, 100, "", "ERR100: Incorrect usage: more that one data file specified\n"},
        {{"-html-tag", "--install-dir"}, 149,
         "<br>\nERR149: Incorrect usage: installation directory is required\n<br>\n", ""},
        // For the page, the texts a message inserts are escaped; on standard
        // error they stay as given.
        {{"--html-tag", "--doc-root", home.path(), "-o", "/nonexistent/<img src=x onerror='a(1)'>&\"", "-n", "a;1"},
         121,
         "<br>\nERR121: Unable to create file /nonexistent/&lt;img src=x onerror=&#39;a(1)&#39;&gt;&amp;&quot;: no such "
         "directory\n<br>\n",
         ""},
        // A message longer than the stack buffer.
        {{"--html-tag", "--doc-root", home.path(), "-o", "/nonexistent/" + std::string(600, '<'), "-n", "a;1"}, 121,
         "<br>\nERR121: Unable to create file /nonexistent/" + repeated("&lt;", 600) + ": no such directory\n<br>\n",
         ""},
        {{"-o", "/nonexistent/<b>", "-n", "a;1"},
         121,
         "",
         "ERR121: Unable to create file /nonexistent/<b>: no such directory\n"},
    };
    for (FatalCase const& c : cases) {
        ZBCommandResult run = zbRunProgram(home.path(), c.args);
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.status, c.status) << c.args[0];
        EXPECT_EQ(run.out, c.out) << c.args[0];
        EXPECT_EQ(run.err, c.err) << c.args[0];
    }
}

TEST(FatalExit, CodeZeroPrintsThreeDigitsAndExitsWithZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(fcGenFatal(nullptr, kFCGenErrUnknown), testing::ExitedWithCode(0), "^ERR000: Unknown error\n$");
    EXPECT_EXIT(fcGenFatal(nullptr, kFCGenErrPictureFormat, L"PNG"), testing::ExitedWithCode(139),
                "^ERR139: Error: Cannot generate PNG picture from chart\n$");
}

// Runs the wide main with every allocation failing, so that the font
// system cannot start.
void runWithoutMemory()
{
    setenv("KELVO_CHART_HOME", "/nonexistent", 1);
    wchar_t program[] = L"klvchart";
    wchar_t* argv[] = {program, nullptr};
    ZBAllocFailure noMemory;
    fcGenMain(1, argv);
}

TEST(FatalExit, FontSystemThatCannotStartEndsWith115)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runWithoutMemory(), testing::ExitedWithCode(115), "ERR115: Unable to initialize fonts\n");
}

// --- Arguments -----------------------------------------------------------------------

TEST(WideMain, DecodesEveryArgumentFromUtf8)
{
    static std::vector<std::wstring> seen;
    static int seenCount;
    auto capture = [](int argc, wchar_t** argv) {
        seenCount = argc;
        seen.clear();
        for (int i = 0; i < argc; ++i)
            seen.push_back(argv[i]);
        return 7;
    };
    char program[] = "klvchart";
    char accented[] = "\xC3\xA9t\xC3\xA9";
    char malformed[] = "a\xFF" "b";
    char wide[] = "\xF0\x9F\x98\x80";
    char empty[] = "";
    char latin1[] = "R;A\\nCaf\xE9;10"; // the data string keeps every field
    char* argv[] = {program, accented, malformed, wide, empty, latin1, nullptr};
    EXPECT_EQ(zbRunWideMain(6, argv, capture), 7);
    ASSERT_EQ(seenCount, 6);
    EXPECT_EQ(seen[0], L"klvchart");
    EXPECT_EQ(seen[1], L"\u00E9t\u00E9");
    EXPECT_EQ(seen[2], L"a?b");
    EXPECT_EQ(seen[3], std::wstring(1, static_cast<wchar_t>(0x1F600)));
    EXPECT_EQ(seen[4], L"");
    EXPECT_EQ(seen[5], L"R;A\\nCaf?;10");

    EXPECT_EQ(zbRunWideMain(0, argv, capture), 7);
    EXPECT_EQ(seenCount, 0);
}

// --- The installation directory -------------------------------------------------

// With ForceCache on in a configuration file, the run takes the cache road,
// which ends at once without a document root: that tells which
// configuration file the program read and so which installation directory
// it settled on.
std::string const kCacheRoad = "ERR140: Incorrect usage: Document root pathname is required\n";

TEST(InstallDir, ComesFromTheEnvironmentVariable)
{
    TestInstall home;
    ASSERT_TRUE(home.writeConfig("ForceCache=1\n"));
    ZBCommandResult run = zbRunProgram(home.path(), {"-n", "1;2"});
    EXPECT_EQ(run.err, kCacheRoad);
    // Without it the movie is made.
    TestInstall plain;
    ZBCommandResult movie = zbRunProgram(plain.path(), {"-n", "1;2"});
    EXPECT_EQ(movie.status, 0);
    EXPECT_EQ(movie.err, "");
}

TEST(InstallDir, EmptyVariableMeansTheCurrentDirectory)
{
    ZBTempDir work;
    ASSERT_TRUE(work.write("klvchart.ini", "ForceCache=1\n"));
    ASSERT_TRUE(zbLinkFallbackFont(work));
    ProgramRun run;
    run.home = "";
    run.directory = work.path();
    run.args = {"-n", "1"};
    EXPECT_EQ(zbRunProgram(run).err, kCacheRoad);
}

TEST(InstallDir, InstallDirOptionReplacesIt)
{
    TestInstall home;
    TestInstall other;
    ASSERT_TRUE(other.writeConfig("ForceCache=1\n"));
    EXPECT_EQ(zbRunProgram(home.path(), {"--install-dir", other.path(), "-n", "1"}).err, kCacheRoad);
    // Backslashes and doubled separators are normalised.
    std::string messy = other.path() + "\\\\";
    EXPECT_EQ(zbRunProgram(home.path(), {"-install-dir", messy, "-n", "1"}).err, kCacheRoad);
}

TEST(InstallDir, ProgramDirectoryWithoutTheVariable)
{
    ZBTempDir bin;
    ZBTempDir links;
    ZBTempDir work;
    ASSERT_TRUE(zbCopyProgram(bin, "klvchart"));
    ASSERT_TRUE(bin.write("klvchart.ini", "ForceCache=1\n"));
    ASSERT_TRUE(zbLinkFallbackFont(bin));
    // Links elsewhere, one through another; their directory holds no
    // installation.
    ASSERT_EQ(symlink(bin.file("klvchart").c_str(), links.file("klvchart").c_str()), 0);
    ASSERT_EQ(symlink(links.file("klvchart").c_str(), links.file("chart").c_str()), 0);
    ProgramRun run;
    run.unsetHome = true;
    run.directory = work.path();
    run.args = {"-n", "1"};

    // By its path, through a link by its full path, and through PATH: a
    // name without a directory would otherwise make the current directory
    // the installation, a link's path the link's directory.
    struct Case {
        std::string program;
        std::string path;
    } const cases[] = {
        {bin.file("klvchart"), ""},
        {links.file("klvchart"), ""},
        {links.file("chart"), ""},
        {"klvchart", bin.path() + ":/usr/bin:/bin"},
        {"klvchart", links.path() + ":/usr/bin:/bin"},
    };
    for (Case const& c : cases) {
        run.program = c.program;
        run.path = c.path;
        ZBCommandResult found = zbRunProgram(run);
        ASSERT_TRUE(found.ran) << c.program;
        EXPECT_EQ(found.err, kCacheRoad) << c.program << " " << c.path;
    }

    // The variable and the option still name another installation.
    TestInstall other;
    run.program = links.file("klvchart");
    run.path = "";
    run.args = {"--install-dir", other.path(), "-n", "1"};
    ZBCommandResult option = zbRunProgram(run);
    EXPECT_EQ(option.status, 0) << option.err;
    EXPECT_EQ(option.err, "");
    run.unsetHome = false;
    run.home = other.path();
    run.args = {"-n", "1"};
    ZBCommandResult variable = zbRunProgram(run);
    EXPECT_EQ(variable.status, 0) << variable.err;
    EXPECT_EQ(variable.err, "");
}

TEST(InstallDir, FindsTheProgramFile)
{
    unsetenv("KELVO_CHART_HOME");
    // The test program itself is the running program file here, whatever
    // name it is given.
    char* self = realpath("/proc/self/exe", nullptr);
    ASSERT_NE(self, nullptr);
    std::string directory(self);
    free(self);
    directory.erase(directory.rfind('/'));
    for (wchar_t const* name : {L"klvchart", L"bin/klvchart", L"/opt/kc/klvchart"})
        EXPECT_EQ(fcGenFindInstallDir(name), ZBStringW(directory.c_str())) << name;

    // Without the kernel's link: the program path, its links resolved.
    ZBTempDir bin;
    ZBTempDir links;
    ASSERT_TRUE(bin.write("klvchart", "program"));
    ASSERT_EQ(symlink(bin.file("klvchart").c_str(), links.file("klvchart").c_str()), 0);
    char const* noLink = "/nonexistent/exe";
    struct Case {
        std::string programPath;
        std::string directory;
    } const cases[] = {
        {links.file("klvchart"), bin.resolved()},
        {bin.file("klvchart"), bin.resolved()},
        // A path that cannot be resolved keeps its directory as given.
        {"/opt/kc/klvchart", "/opt/kc"},
        {"bin/klvchart", "bin"},
        // Found through PATH, the program file is nowhere known.
        {"klvchart", ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(fcGenFindInstallDir(ZBStringW(c.programPath.c_str()).getChars(), noLink),
                  ZBStringW(c.directory.c_str()))
            << c.programPath;

    setenv("KELVO_CHART_HOME", "", 1);
    EXPECT_EQ(fcGenFindInstallDir(L"/opt/kc/klvchart"), ZBStringW());
    setenv("KELVO_CHART_HOME", "/srv/h\xC3\xA9", 1);
    EXPECT_EQ(fcGenFindInstallDir(L"/opt/kc/klvchart"), ZBStringW(L"/srv/h\u00E9"));
    unsetenv("KELVO_CHART_HOME");
}

TEST(InstallDir, LongDirectoryIsCutTo1024Characters)
{
    wchar_t* buffer = KCGenInstallPathBuffer::_Get();
    fcGenSetInstallDir(ZBStringW(L'a', 1500));
    EXPECT_EQ(std::wstring(buffer), std::wstring(1024, L'a'));
    EXPECT_EQ(buffer[1024], 0);
    // A shorter value leaves nothing of the longer one behind it.
    fcGenSetInstallDir(ZBStringW(L"/opt/kc"));
    EXPECT_EQ(std::wstring(buffer), L"/opt/kc");
    for (int i = 7; i < KCGenInstallPathBuffer::kCapacity; ++i)
        ASSERT_EQ(buffer[i], 0) << i;
    fcGenSetInstallDir(ZBStringW());
}
