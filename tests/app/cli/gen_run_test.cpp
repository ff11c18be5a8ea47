// The command-line driver: reading standard input, importing the data into
// the raw sheet, the size override, and the roads the program takes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/cli/gen_run.h"
#include "chart/document/raw_sheet.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "program_fixtures.h"
#include "support/alloc_failure.h"
#include "support/saved_cwd.h"

namespace {

// A stream holding bytes, positioned at its start; closed by the caller.
FILE* inputOf(std::string const& bytes)
{
    FILE* file = tmpfile();
    if (file) {
        fwrite(bytes.data(), 1, bytes.size(), file);
        rewind(file);
    }
    return file;
}

std::wstring cellText(FCRawSheet const& sheet, int row, int column)
{
    return zbWide(sheet.getCell(row, column)->text);
}

// Imports with the record parsed from args, standard input holding input.
bool importWith(std::vector<std::wstring> const& args, FCRawSheet& sheet, FCPlotAreaStyle const* plots = nullptr,
                std::string const& input = "")
{
    FCGenCmdLine record;
    if (zbParseArgs(record, args).stop != kFCGenParseDone)
        return false;
    FILE* in = inputOf(input);
    bool ok = in && fcGenImportData(record, sheet, plots, in);
    if (in)
        fclose(in);
    return ok;
}

} // namespace

// --- Standard input ---------------------------------------------------------------

TEST(DataInput, CharacterAcrossAnyReadBoundaryArrivesWhole)
{
    // Byte 998 ends a 999-byte line piece; 65535 ends the reader's first
    // block.
    for (size_t offset : {size_t(998), size_t(65535)}) {
        std::string bytes(offset, 'a');
        bytes += "\xC3\xA9;\xF0\x9F\x98\x80\n1;2\n";
        FILE* in = inputOf(bytes);
        ASSERT_NE(in, nullptr);
        ZBStringW text;
        EXPECT_TRUE(fcGenReadDataInput(in, text));
        fclose(in);
        std::wstring wide = zbWide(text);
        ASSERT_EQ(wide.size(), offset + 8) << offset;
        EXPECT_EQ(wide.substr(offset), std::wstring(L"\u00E9;") + wchar_t(0x1F600) + L"\n1;2\n") << offset;
    }
}

TEST(DataInput, EmptyAndMalformedInput)
{
    FILE* in = inputOf("");
    ZBStringW text(L"old");
    EXPECT_TRUE(fcGenReadDataInput(in, text));
    EXPECT_TRUE(text.isEmpty());
    fclose(in);

    in = inputOf("a\xFF" "b");
    EXPECT_TRUE(fcGenReadDataInput(in, text));
    EXPECT_EQ(zbWide(text), L"a?b");
    fclose(in);
}

TEST(DataInput, InputThatCannotBeHeldFails)
{
    FILE* in = inputOf(std::string(200000, 'x'));
    ZBStringW text;
    {
        ZBAllocFailure noMemory(1);
        EXPECT_FALSE(fcGenReadDataInput(in, text));
    }
    EXPECT_TRUE(text.isEmpty());
    fclose(in);

    // A stream that cannot be read is no input.
    ZBTempDir dir;
    FILE* writeOnly = fopen(dir.file("w").c_str(), "w");
    ASSERT_NE(writeOnly, nullptr);
    EXPECT_FALSE(fcGenReadDataInput(writeOnly, text));
    fclose(writeOnly);
}

// --- Importing the data ----------------------------------------------------------------

TEST(DataImport, DataStringWithEscapedLineEnds)
{
    FCRawSheet sheet;
    ASSERT_TRUE(importWith({L"-n", L"x;A;B\\nC;1;2\\r\\nD;3;4"}, sheet));
    ASSERT_EQ(sheet.rowCount, 3);
    ASSERT_EQ(sheet.columnCount, 3);
    EXPECT_EQ(cellText(sheet, 1, 0), L"C");
    EXPECT_EQ(sheet.getCell(2, 2)->value, 4);
    EXPECT_TRUE(sheet.titlesInFirstRow);
    EXPECT_TRUE(sheet.titlesInFirstColumn);
}

TEST(DataImport, StandardInputWhenNoOtherSource)
{
    FCRawSheet sheet;
    ASSERT_TRUE(importWith({L"-tr", L"no", L"-tc", L"no", L"-d", L","}, sheet, nullptr, "1,2\n3,\xC3\xA9\n"));
    // Both title lines are made; the data keeps its place after them.
    ASSERT_EQ(sheet.rowCount, 3);
    ASSERT_EQ(sheet.columnCount, 3);
    EXPECT_EQ(sheet.getCell(1, 1)->value, 1);
    EXPECT_EQ(cellText(sheet, 2, 2), L"\u00E9");

    FCRawSheet empty;
    EXPECT_TRUE(importWith({}, empty, nullptr, ""));
    EXPECT_EQ(empty.rowCount, 0);
}

TEST(DataImport, DataFileThatCannotBeLoadedFails)
{
    ZBTempDir dir;
    FCRawSheet sheet;
    EXPECT_FALSE(importWith({L"/nonexistent/data.txt"}, sheet));
    ASSERT_TRUE(dir.write("data.txt", "a;b\n1;2\n"));
    std::wstring path = zbWide(dir.wide("data.txt"));
    EXPECT_TRUE(importWith({path}, sheet));
    EXPECT_EQ(sheet.rowCount, 2);
}

TEST(DataImport, DashNamesAFileNotStandardInput)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.write("-", "q;w\n1;2\n3;4\n"));
    ZBSavedCwd saved;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    FCRawSheet sheet;
    bool ok = importWith({L"-tr", L"yes", L"-tc", L"yes", L"-"}, sheet, nullptr, "5;6\n");
    ASSERT_TRUE(saved.restore());
    ASSERT_TRUE(ok);
    EXPECT_EQ(sheet.rowCount, 3);
    EXPECT_EQ(cellText(sheet, 0, 1), L"w");
}

TEST(DataImport, CategoriesCutAtEveryDelimiter)
{
    FCRawSheet rows;
    ASSERT_TRUE(importWith({L"-n", L"1;2", L"-c", L"a;;c;d"}, rows));
    // Series in rows: the titles of row 0 from column 1, the sheet grown to
    // hold the fourth.
    ASSERT_EQ(rows.columnCount, 5);
    EXPECT_EQ(cellText(rows, 0, 1), L"a");
    EXPECT_EQ(cellText(rows, 0, 2), L"");
    EXPECT_EQ(rows.getCell(0, 2)->kind, kFCCellText);
    EXPECT_EQ(cellText(rows, 0, 3), L"c");
    EXPECT_EQ(cellText(rows, 0, 4), L"d");

    FCRawSheet columns;
    ASSERT_TRUE(importWith({L"-sc", L"-n", L"1;2", L"-c", L"7|x", L"-d", L"|;"}, columns));
    ASSERT_GE(columns.rowCount, 3);
    EXPECT_EQ(cellText(columns, 1, 0), L"7");
    EXPECT_EQ(columns.getCell(1, 0)->kind, kFCCellText) << "a category is a text, whatever it reads";
    EXPECT_EQ(columns.getCell(1, 0)->value, 0);
    EXPECT_EQ(cellText(columns, 2, 0), L"x");
}

TEST(DataImport, TitlesNeedALineToGrowAlong)
{
    FCRawSheet sheet;
    ASSERT_TRUE(importWith({L"-c", L"a;b", L"-i", L"s"}, sheet, nullptr, ""));
    EXPECT_EQ(sheet.rowCount, 0);
    EXPECT_EQ(sheet.columnCount, 0);
}

TEST(DataImport, SeriesTitlesTakeEveryOtherLineForXY)
{
    FCPlotAreaStyle xy;
    xy.plotStyles.append(new FCPlotXYStyle(&xy));
    FCPlotAreaStyle column;
    column.plotStyles.append(new FCPlotColumnStyle(&column));
    struct Case {
        FCPlotAreaStyle const* plots;
        bool inRows;
        std::vector<int> lines;
    };
    std::vector<Case> const cases = {
        {&xy, true, {1, 3, 5}},     {&xy, false, {1, 3, 5}}, {&column, true, {1, 2, 3}},
        {&column, false, {1, 2, 3}}, {nullptr, true, {1, 2, 3}},
    };
    for (Case const& c : cases) {
        FCRawSheet sheet;
        std::vector<std::wstring> args = {L"-n", L"1;2", L"-i", L"s1;s2;s3"};
        if (!c.inRows)
            args.push_back(L"-sc");
        ASSERT_TRUE(importWith(args, sheet, c.plots));
        for (size_t k = 0; k < c.lines.size(); ++k) {
            int line = c.lines[k];
            FCRawSheet::Cell* cell = nullptr;
            if (c.inRows) {
                ASSERT_LT(line, sheet.rowCount);
                cell = sheet.getCell(line, 0);
            } else {
                ASSERT_LT(line, sheet.columnCount);
                cell = sheet.getCell(0, line);
            }
            EXPECT_EQ(zbWide(cell->text), L"s" + std::to_wstring(k + 1)) << line;
        }
    }
}

// --- Size override ------------------------------------------------------------------------

TEST(SizeOverride, TwentyTwipsToThePixelScaledDownTogether)
{
    struct Case {
        int width, height;
        int32_t x, y;       // the size before
        int32_t expectX, expectY;
    };
    std::vector<Case> const cases = {
        {400, 300, 11000, 8000, 8000, 6000},
        {5000, 3000, 0, 0, 100000, 60000},
        {500, -1, 11000, 8000, 10000, 8000},
        {0, 0, 11000, 8000, 11000, 8000},
        {2000000000, 1000000000, 0, 0, 2147483647, 1073741823},
        {200000000, 0, 11000, 6000, 2147483647, 3221},
        {107374182, 107374183, 1, 1, 2147483627, 2147483647},
    };
    for (Case const& c : cases) {
        int32_t x = c.x;
        int32_t y = c.y;
        fcGenOverrideSize(c.width, c.height, x, y);
        EXPECT_EQ(x, c.expectX) << c.width << " x " << c.height;
        EXPECT_EQ(y, c.expectY) << c.width << " x " << c.height;
    }
}

// --- Roads of the program ------------------------------------------------------------------

struct RoadCase {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
};

TEST(DriverRoads, EveryRoadNotYetBuiltEndsWith150AndWritesNothing)
{
    TestInstall home;
    ZBTempDir work;
    std::string out = work.file("c");
    std::vector<RoadCase> const cases = {
        {{"-n", "1;2"}, 150, "", "ERR150: SWF output is not built yet\n"},
        {{"-n", "1;2", "-o", out + ".swf"}, 150, "", "ERR150: SWF output is not built yet\n"},
        {{"-n", "1;2", "-o", out + ".jpg"}, 150, "", "ERR150: JPEG output is not built yet\n"},
        {{"-n", "1;2", "-o", out + ".png"}, 150, "", "ERR150: PNG output is not built yet\n"},
        {{"-n", "1;2", "-o", out + ".bmp"}, 150, "", "ERR150: BMP output is not built yet\n"},
        {{"-n", "1;2", "-f", "svg", "-o", out}, 150, "", "ERR150: SVG output is not built yet\n"},
        {{"-n", "1;2", "-f", "pdf", "-o", out}, 150, "", "ERR150: PDF output is not built yet\n"},
        {{"-n", "1;2", "--use-cache", "-o", out}, 150, "", "ERR150: Cached output is not built yet\n"},
        {{"-n", "1;2", "--output-loc"}, 150, "", "ERR150: Output location is not built yet\n"},
        {{"-n", "1;2", "--html-tag"}, 150, "<br>\nERR150: HTML tag output is not built yet\n<br>\n", ""},
    };
    for (RoadCase const& c : cases) {
        ZBCommandResult run = zbRunProgram(home.path(), c.args);
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.status, c.status) << c.args.back();
        EXPECT_EQ(run.out, c.out) << c.args.back();
        EXPECT_EQ(run.err, c.err) << c.args.back();
    }
    for (char const* name : {"c", "c.swf", "c.jpg", "c.png", "c.bmp"})
        EXPECT_FALSE(work.exists(name)) << name;
}

TEST(DriverRoads, BatchModeIsTakenBeforeTheDataAndExitsWith0)
{
    TestInstall home;
    ZBTempDir work;
    ASSERT_TRUE(work.write("in", "29\n\nQ1\n"));
    // The batch ends with a failure; the process still exits with 0, and
    // the data file named after the option is never read.
    for (char const* option : {"-int", "--int"}) {
        ProgramRun run;
        run.home = home.path();
        run.args = {option, "/nonexistent/data.txt"};
        run.input = work.file("in");
        ZBCommandResult result = zbRunProgram(run);
        ASSERT_TRUE(result.ran);
        EXPECT_EQ(result.status, 0) << option;
        EXPECT_EQ(result.out, "1\nUnknown error (1)\n") << option;
        EXPECT_EQ(result.err, "") << option;
    }
}

TEST(DriverRoads, BatchModeTakesTheDocumentRootAndTheTextModeOfTheOptions)
{
    TestInstall home;
    ZBTempDir work;
    ZBTempDir root;
    ASSERT_TRUE(work.write("in", "59\n18\nA+B\n19\n"));
    struct Case {
        std::vector<std::string> args;
        std::string title; // GetTitle's value line
        bool located;      // the document root reached the batch
    } const cases[] = {
        {{"-int", "--doc-root", root.path()}, "A+B", true},
        {{"--doc-root", root.path(), "--utf8", "--int"}, "A_20B", true},
        {{"-int", "--doc-root", ""}, "A+B", false},
    };
    for (Case const& c : cases) {
        ProgramRun run;
        run.home = home.path();
        run.args = c.args;
        run.input = work.file("in");
        ZBCommandResult result = zbRunProgram(run);
        ASSERT_TRUE(result.ran);
        EXPECT_EQ(result.status, 0);
        if (c.located) {
            size_t feed = result.out.find('\n');
            std::string location = result.out.substr(0, feed);
            std::string const prefix = c.title == "A+B" ? "/charts_cache/" : "_2Fcharts_5Fcache_2F";
            EXPECT_EQ(location.compare(0, prefix.size(), prefix), 0) << result.out;
            EXPECT_EQ(result.out.substr(feed + 1), "0\n0\n" + c.title + "\n0\n");
        } else {
            EXPECT_EQ(result.out, "\n21\nInvalid Document Root directory: ''\n");
        }
    }
}

TEST(DriverRoads, DataThatCannotBeLoadedEndsWith110UnlessTheCacheIsCleared)
{
    TestInstall home;
    ZBCommandResult missing = zbRunProgram(home.path(), {"/nonexistent/data.txt"});
    EXPECT_EQ(missing.status, 110);
    EXPECT_EQ(missing.err, "ERR110: An error occurred while parsing data file\n");
    ZBCommandResult cleared = zbRunProgram(home.path(), {"--clear-cache", "/nonexistent/data.txt"});
    EXPECT_EQ(cleared.err, "ERR150: SWF output is not built yet\n");
}

TEST(DriverRoads, ConfigurationForcesTheCacheUnlessTheOptionWasGiven)
{
    TestInstall home;
    ASSERT_TRUE(home.writeConfig("ForceCache=1\n"));
    EXPECT_EQ(zbRunProgram(home.path(), {"-n", "1"}).err, "ERR150: Cached output is not built yet\n");
    TestInstall off;
    ASSERT_TRUE(off.writeConfig("ForceCache=0\n"));
    EXPECT_EQ(zbRunProgram(off.path(), {"-n", "1"}).err, "ERR150: SWF output is not built yet\n");
}
