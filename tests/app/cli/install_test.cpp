// The installation that `make install` (cmake --install) lays out: the
// program, klvchart.ini with every key commented out at its default, the
// bundled styles and the fallback font; the installed program runs from any
// directory, also through PATH, and finds its styles by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <png.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "media/picture_fixtures.h"
#include "program_fixtures.h"
#include "support/temp_dir.h"

namespace {

// The names of the files in a directory with the extension, sorted.
std::vector<std::string> filesWithExtension(std::string const& directory, std::string const& extension)
{
    std::vector<std::string> names;
    for (std::string const& name : directoryNames(directory)) {
        if (name.size() > extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            names.push_back(name);
    }
    return names;
}

// The build tree installed into a new directory below a temporary one,
// once for the suite.
class Installation : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_root = new ZBTempDir();
        s_prefix = s_root->file("opt/klvchart");
        s_install = zbRunCommand(zbShellQuote(KLV_CMAKE_COMMAND) + " --install " + zbShellQuote(KLV_BUILD_DIR)
                                 + " --prefix " + zbShellQuote(s_prefix));
    }
    static void TearDownTestSuite()
    {
        delete s_root;
        s_root = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_install.ran);
        ASSERT_EQ(s_install.status, 0) << s_install.out << s_install.err;
    }

    static ZBTempDir* s_root;
    static std::string s_prefix;
    static ZBCommandResult s_install;
};

ZBTempDir* Installation::s_root = nullptr;
std::string Installation::s_prefix;
ZBCommandResult Installation::s_install;

} // namespace

TEST_F(Installation, LaysOutProgramStylesFontAndConfiguration)
{
    struct stat program;
    ASSERT_EQ(stat((s_prefix + "/klvchart").c_str(), &program), 0);
    EXPECT_TRUE(S_ISREG(program.st_mode));
    EXPECT_NE(program.st_mode & S_IXUSR, 0u);
    EXPECT_EQ(zbReadTestFile(s_prefix + "/ttf/ReplFontSans.ttf"),
              zbReadTestFile(zbDirectoryOf(KLV_PROGRAM_PATH) + "/ttf/ReplFontSans.ttf"));
    EXPECT_NE(zbReadTestFile(s_prefix + "/ttf/ReplFontSans-LICENSE.txt"), "");

    // Every bundled style, as it is in the source tree.
    std::vector<std::string> styles = filesWithExtension(KLV_SOURCE_DIR "/samples", ".kcs");
    EXPECT_GE(styles.size(), 16u);
    EXPECT_EQ(filesWithExtension(s_prefix + "/styles", ".kcs"), styles);
    for (std::string const& name : styles)
        EXPECT_TRUE(zbReadTestFile(s_prefix + "/styles/" + name) == zbReadTestFile(KLV_SOURCE_DIR "/samples/" + name))
            << name;
}

TEST_F(Installation, ConfigurationNamesEveryKeyAtItsDefault)
{
    std::string ini = zbReadTestFile(s_prefix + "/klvchart.ini");
    for (char const* line : {"\n#MaxCacheSize=4096\n", "\n#CacheName=/charts_cache\n", "\n#PrivateCache=\n",
                             "\n#ForceCache=0\n", "\n#TTFontsDir=\n", "\n#MemoryBudget=500\n", "\n#TimeBudget=10\n"})
        EXPECT_NE(ini.find(line), std::string::npos) << line;
    // Nothing but comments: the program runs with the built-in defaults.
    size_t start = 0;
    while (start < ini.size()) {
        size_t end = ini.find('\n', start);
        std::string line = ini.substr(start, end == std::string::npos ? std::string::npos : end - start);
        EXPECT_TRUE(line.empty() || line[0] == '#') << line;
        start = end == std::string::npos ? ini.size() : end + 1;
    }
}

TEST_F(Installation, ProgramRunsFromAnyDirectoryAndThroughPath)
{
    struct Case {
        char const* name;
        std::string program;
        std::string path;
    };
    std::vector<Case> const cases = {
        {"by its path", s_prefix + "/klvchart", ""},
        {"through PATH", "klvchart", s_prefix + ":/usr/bin:/bin"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ZBTempDir work;
        ProgramRun run;
        run.unsetHome = true;
        run.directory = work.path();
        run.program = c.program;
        run.path = c.path;
        // The style by its name, from the installation's styles directory;
        // the texts from the installation's fallback font.
        run.args = {"-s", "pie", "--width", "320", "--height", "240", "-t", "Units", "-o", "pie.png",
                    KLV_SOURCE_DIR "/samples/pie.txt"};
        ZBCommandResult result = zbRunProgram(run);
        ASSERT_TRUE(result.ran);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        std::string png = work.read("pie.png");
        ByteVec pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(libpngRead(ByteVec(png.begin(), png.end()), PNG_FORMAT_RGB, &pixels, &width, &height));
        EXPECT_EQ(width, 320);
        EXPECT_EQ(height, 240);
    }
}
