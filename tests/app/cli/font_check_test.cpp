// The driver's font check: a chart whose texts would be drawn without any
// font ends the run with error 115, naming the font directories searched,
// and writes nothing; a chart whose texts find their own faces (in a font
// directory or embedded in its style) is made without the fallback font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/document/chart_area.h"
#include "chart/document/style_file.h"
#include "io/memory_streams.h"
#include "program_fixtures.h"
#include "support/swf_walker.h"
#include "support/temp_dir.h"
#include "support/test_fonts.h"

namespace {

std::string const kFallbackFont = zbDirectoryOf(KLV_PROGRAM_PATH) + "/ttf/ReplFontSans.ttf";

// The built-in chart's style file with a font section holding the font
// file's bytes: the writer's file with the header's font flag (byte 14) set
// and the section (kind 4, its length, section version 1, the count, then
// each font's length and bytes) appended.
std::string styleWithFont(std::string const& font)
{
    FCChartArea chart;
    ZBOutMemStream out;
    EXPECT_TRUE(fcWriteStyle(out, &chart, nullptr, nullptr, nullptr, false, nullptr));
    std::string file(reinterpret_cast<char const*>(out.data), size_t(out.size));
    EXPECT_EQ(file[14], 0);
    file[14] = 1;
    auto le32 = [](size_t value) {
        std::string bytes;
        for (int i = 0; i < 4; ++i)
            bytes += char((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    std::string body = le32(1) + le32(1) + le32(font.size()) + font;
    return file + le32(4) + le32(body.size()) + body;
}

// The movie's font definitions (DefineFont, DefineFont2).
int fontsOf(std::string const& movie)
{
    SwfMovie walked = swfWalk(std::vector<uint8_t>(movie.begin(), movie.end()));
    EXPECT_TRUE(walked.ok()) << walked.report();
    return walked.countTags(10) + walked.countTags(48);
}

class FontCheck : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fonts_.ok());
        // Families of their own in one directory, the built-in chart's
        // face (Arial) in another.
        ASSERT_TRUE(fonts_.mkdir("other"));
        ASSERT_TRUE(fonts_.mkdir("arial"));
        ASSERT_TRUE(zbMakeTestFonts(fonts_.file("other"),
                                    zbFontFiles({zbFontFile("Other.ttf", "Other"), zbFontFile("Sans.ttf", "Sans")})));
        ASSERT_TRUE(zbMakeTestFonts(fonts_.file("arial"), zbFontFiles({zbFontFile("Arial.ttf", "Arial")})));
    }

    ZBTempDir fonts_;
};

} // namespace

TEST_F(FontCheck, TextsWithoutAnyFontEndWith115)
{
    std::string const font = zbReadTestFile(kFallbackFont);
    ASSERT_GT(font.size(), 2000u);
    struct Case {
        char const* name;
        std::string fallback;          // the bytes of ttf/ReplFontSans.ttf; none when empty
        bool homeElsewhere;            // KELVO_CHART_HOME names a directory without anything
        std::string config;            // klvchart.ini
        std::vector<std::string> args; // before the data and the output
        std::string searched;          // the directories the message names, the home's ttf last
    };
    std::string other = fonts_.file("other") + "/";
    std::vector<Case> const cases = {
        {"empty ttf", "", false, "", {}, ""},
        {"fallback cut short", font.substr(0, 2000), false, "", {}, ""},
        {"home elsewhere", "", true, "", {}, ""},
        {"fonts of other families", "", false, "", {"--fonts", fonts_.file("other")}, other},
        {"configured fonts of other families", "", false, "TTFontsDir=" + fonts_.file("other") + "\n", {}, other},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ZBTempDir home;
        ASSERT_TRUE(home.mkdir("ttf"));
        if (!c.fallback.empty()) {
            ASSERT_TRUE(home.write("ttf/ReplFontSans.ttf", c.fallback));
        }
        if (!c.config.empty()) {
            ASSERT_TRUE(home.write("klvchart.ini", c.config));
        }
        std::string homePath = c.homeElsewhere ? home.file("nowhere") : home.path();
        ZBTempDir work;
        ProgramRun run;
        run.home = homePath;
        run.args = c.args;
        run.args.insert(run.args.end(), {"-t", "A title", "-n", "North;1;2\\nSouth;3;4", "-o", work.file("c.swf")});
        ZBCommandResult result = zbRunProgram(run);
        EXPECT_EQ(result.status, 115);
        EXPECT_EQ(result.err, "ERR115: Unable to initialize fonts (font directories searched: " + c.searched
                                  + (c.searched.empty() ? "" : ", ") + homePath + "/ttf/)\n");
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(work.exists("c.swf"));
    }
}

TEST_F(FontCheck, TextsThatFindTheirOwnFacesNeedNoFallback)
{
    ZBTempDir home;
    ASSERT_TRUE(home.mkdir("ttf"));
    ASSERT_TRUE(home.write("embedded.kcs", styleWithFont(fonts_.read("arial/Arial.ttf"))));
    struct Case {
        char const* name;
        std::vector<std::string> args;
    };
    std::vector<Case> const cases = {
        {"face in a font directory", {"--fonts", fonts_.file("other") + ":" + fonts_.file("arial")}},
        {"face embedded in the style", {"-s", home.file("embedded.kcs")}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ZBTempDir work;
        ProgramRun run;
        run.home = home.path();
        run.args = c.args;
        run.args.insert(run.args.end(), {"-t", "AB", "-n", "A;1;2\\nB;3;4", "-o", work.file("c.swf")});
        ZBCommandResult result = zbRunProgram(run);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_GE(fontsOf(work.read("c.swf")), 1);
    }
}

TEST_F(FontCheck, TheCheckLeavesTheChartAsItIs)
{
    // The chart's face found in a font directory: with the fallback at hand
    // nothing is checked; without it the chart is built once for the check
    // before it is made. Both runs make the same movie.
    TestInstall withFallback;
    ASSERT_TRUE(withFallback.ok());
    ZBTempDir without;
    ASSERT_TRUE(without.mkdir("ttf"));
    ZBTempDir work;
    for (std::string const& home : {withFallback.path(), without.path()}) {
        ProgramRun run;
        run.home = home;
        run.args = {"--fonts", fonts_.file("arial"), "-t", "AB", "-n", "A;1;2\\nB;3;4", "-o",
                    work.file(home == without.path() ? "checked.swf" : "plain.swf")};
        ZBCommandResult result = zbRunProgram(run);
        ASSERT_EQ(result.status, 0) << result.err;
    }
    EXPECT_GE(fontsOf(work.read("plain.swf")), 1);
    EXPECT_TRUE(work.read("plain.swf") == work.read("checked.swf"));
}
