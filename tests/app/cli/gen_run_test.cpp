// The command-line driver: reading standard input, importing the data into
// the raw sheet, the size override, and the roads the program takes.
#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/api/gen_budget.h"
#include "app/api/gen_request.h"
#include "app/api/shown_text.h"
#include "app/cache/cache_settings.h"
#include "app/cli/gen_run.h"
#include "app/cli/program_entry.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/raw_sheet.h"
#include "chart/document/style_file.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "media/picture_fixtures.h"
#include "program_fixtures.h"
#include "support/alloc_failure.h"
#include "support/child_status.h"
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
    return zbWide(sheet.cellAt(row, column)->text());
}

// The request of the record applied to style, as the run applies it.
void applyOptions(FCGenCmdLine const& record, FCChartAreaStyle& style)
{
    FCGenRequest request;
    fcGenRequestOfCmdLine(record, request);
    fcGenApplyRequest(request, style, nullptr, nullptr);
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

// Saves a style file of a default chart whose size (twips) tells which file
// was loaded; its title must never survive the load.
bool saveSizedStyle(std::string const& path, int32_t width, int32_t height)
{
    FCChartArea area;
    area.style->setSize(width, height, false);
    area.style->title = L"style title";
    area.style->subtitle = L"style subtitle";
    area.style->setAxisTitle(3, L"style axis");
    return fcSaveStyleFile(ZBStringW(path.c_str()), &area, nullptr, nullptr, nullptr, false, nullptr);
}

// Parses args into record; false when parsing stopped early.
bool parsed(FCGenCmdLine& record, std::vector<std::wstring> const& args)
{
    return zbParseArgs(record, args).stop == kFCGenParseDone;
}

} // namespace

// --- Style loading -----------------------------------------------------------------

TEST(StyleLoading, InstallationStylesFirstForRelativeNames)
{
    TestInstall home;
    ZBTempDir work;
    ASSERT_TRUE(work.mkdir("sub"));
    ASSERT_TRUE(home.dir().mkdir("styles/sub"));
    // Each file's width tells where it came from.
    ASSERT_TRUE(saveSizedStyle(home.dir().file("styles/sales.kcs"), 7000, 5000));
    ASSERT_TRUE(saveSizedStyle(home.dir().file("styles/sub/deep.kcs"), 7100, 5000));
    ASSERT_TRUE(saveSizedStyle(work.file("sales.kcs"), 9000, 5000));
    ASSERT_TRUE(saveSizedStyle(work.file("local.kcs"), 9100, 5000));
    ASSERT_TRUE(saveSizedStyle(work.file("dotted.style"), 9200, 5000));
    ASSERT_TRUE(saveSizedStyle(work.file("broken.kcs"), 9300, 5000));
    ASSERT_TRUE(home.dir().write("styles/broken.kcs", "not a style"));
    std::string const install = home.path();
    std::string const styles = install + "/styles/";
    struct Case {
        std::string name;
        std::string installDir;
        int result;
        int32_t width;     // of the chart loaded
        std::string tried; // the files tried, in order
    };
    std::vector<Case> const cases = {
        {"sales", install, kFCStyleRead, 7000, styles + "sales.kcs"},
        {"sales.kcs", install, kFCStyleRead, 7000, styles + "sales.kcs"},
        {"sub/deep", install, kFCStyleRead, 7100, styles + "sub/deep.kcs"},
        // Not under styles: the current directory.
        {"local", install, kFCStyleRead, 9100, styles + "local.kcs, local.kcs"},
        {"dotted.style", install, kFCStyleRead, 9200, styles + "dotted.style, dotted.style"},
        // An absolute directory is never looked up under styles.
        {work.resolved() + "/sales", install, kFCStyleRead, 9000, work.resolved() + "/sales.kcs"},
        // Without an installation directory: the current directory.
        {"sales", "", kFCStyleRead, 9000, "sales.kcs"},
        // A candidate that does not load gives way to the current directory.
        {"broken", install, kFCStyleRead, 9300, styles + "broken.kcs, broken.kcs"},
        {"nosuch", install, kFCStyleCannotOpen, 0, styles + "nosuch.kcs, nosuch.kcs"},
        {"dotted", install, kFCStyleCannotOpen, 0, styles + "dotted.kcs, dotted.kcs"},
    };
    ZBSavedCwd saved;
    ASSERT_EQ(chdir(work.path().c_str()), 0);
    for (Case const& c : cases) {
        FCChartArea* area = reinterpret_cast<FCChartArea*>(1);
        ZBStringW tried;
        int result = fcGenLoadStyle(ZBStringW(c.name.c_str()), ZBStringW(c.installDir.c_str()), &area, &tried);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(zbWide(tried), zbWide(ZBStringW(c.tried.c_str()))) << c.name;
        if (c.result != kFCStyleRead) {
            EXPECT_EQ(area, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(area, nullptr) << c.name;
        EXPECT_EQ(area->style->width, c.width) << c.name;
        // The texts come from the options only.
        EXPECT_TRUE(area->style->title.isEmpty()) << c.name;
        EXPECT_TRUE(area->style->subtitle.isEmpty()) << c.name;
        EXPECT_TRUE(area->style->getAxisTitle(3).isEmpty()) << c.name;
        delete area;
    }
    ASSERT_TRUE(saved.restore());
}

TEST(StyleLoading, LoadFailuresEndWithTheirCodes)
{
    TestInstall home;
    ZBTempDir work;
    ASSERT_TRUE(work.write("plain.kcs", "just some text, no style"));
    std::string const signature("\x07\x44\xC3\x5F\x96\x5E\xEA\x3A", 8);
    // Version 101, chart-area flag on, no section after the header.
    ASSERT_TRUE(work.write("empty.kcs", signature + std::string("\x65\0\0\0\x01\0\0\0\0", 9)));
    ASSERT_TRUE(work.write("newer.kcs", signature + std::string("\x66\0\0\0\x01\0\0\0\0", 9)));
    ASSERT_TRUE(work.write("cut.kcs", signature));
    struct Case {
        std::string style;
        int status;
        std::string err;
    };
    std::string const notOpened = "ERR117: Unable to open style file ";
    std::vector<Case> const cases = {
        // The name as given and the files tried.
        {"nosuch", 117, notOpened + "nosuch (files tried: " + home.path() + "/styles/nosuch.kcs, nosuch.kcs)\n"},
        {"Pie", 117, notOpened + "Pie (files tried: " + home.path() + "/styles/Pie.kcs, Pie.kcs)\n"},
        {work.file("none"), 117, notOpened + work.file("none") + " (files tried: " + work.file("none.kcs") + ")\n"},
        // The file whose load failed.
        {work.file("plain"), 118, "ERR118: Specified style file is not a style file: " + work.file("plain.kcs") + "\n"},
        {work.file("empty"), 119, "ERR119: Bad style file format: " + work.file("empty.kcs") + "\n"},
        {work.file("cut"), 119, "ERR119: Bad style file format: " + work.file("cut.kcs") + "\n"}, // no version word
        {work.file("newer"), 120, "ERR120: A newer version of the application is needed to read the style file\n"},
    };
    for (Case const& c : cases) {
        ZBCommandResult run = zbRunProgram(home.path(), {"-n", "1;2", "-o", work.file("c.swf"), "-s", c.style});
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.status, c.status) << c.style;
        EXPECT_EQ(run.err, c.err) << c.style;
        EXPECT_FALSE(work.exists("c.swf")) << c.style;
    }

    // A relative name not in the installation's styles is the current
    // directory's file, named as it was loaded.
    ProgramRun relative;
    relative.home = home.path();
    relative.directory = work.path();
    relative.args = {"-n", "1;2", "-o", work.file("c.swf"), "-s", "plain"};
    ZBCommandResult inWork = zbRunProgram(relative);
    EXPECT_EQ(inWork.status, 118);
    EXPECT_EQ(inWork.err, "ERR118: Specified style file is not a style file: plain.kcs\n");

    // An installation without its styles directory, and none at all.
    ZBTempDir bare;
    ASSERT_TRUE(zbLinkFallbackFont(bare));
    ZBCommandResult noStyles = zbRunProgram(bare.path(), {"-n", "1;2", "-s", "pie"});
    EXPECT_EQ(noStyles.status, 117);
    EXPECT_EQ(noStyles.err, notOpened + "pie (files tried: " + bare.path() + "/styles/pie.kcs, pie.kcs)\n");
    ZBCommandResult noInstall = zbRunProgram("", {"-n", "1;2", "-s", "pie"});
    EXPECT_EQ(noInstall.status, 117);
    EXPECT_EQ(noInstall.err, notOpened + "pie (files tried: pie.kcs)\n");
}

// --- Overrides on the chart's style ---------------------------------------------------

TEST(StyleOverrides, SizeFrameRateAndBoundsBySlot)
{
    struct Case {
        std::vector<std::wstring> args;
        int32_t width, height; // twips after the overrides
        float frameRate;
        int32_t margin;        // the left margin, scaled with the size
    };
    // The default style: 12000 x 6000 twips, 40 frames a second, margins of
    // 400.
    std::vector<Case> const cases = {
        {{}, 12000, 6000, 40.0f, 400},
        {{L"--width", L"300", L"--height", L"150"}, 6000, 3000, 40.0f, 200},
        {{L"--width", L"900"}, 18000, 6000, 40.0f, 400},
        {{L"--width", L"0", L"--height", L"-4"}, 12000, 6000, 40.0f, 400},
        {{L"--fps", L"0"}, 12000, 6000, 40.0f, 400},
        {{L"--fps", L"12"}, 12000, 6000, 12.0f, 400},
        {{L"--fps", L"500"}, 12000, 6000, 120.0f, 400},
        // Held to the largest chart, aspect kept.
        {{L"--width", L"2000000000", L"--height", L"1000000000"}, 160000, 80000, 40.0f, 5333},
    };
    for (Case const& c : cases) {
        FCGenCmdLine record;
        ASSERT_TRUE(parsed(record, c.args));
        FCChartAreaStyle style;
        applyOptions(record, style);
        EXPECT_EQ(style.width, c.width) << c.args.size();
        EXPECT_EQ(style.height, c.height) << c.args.size();
        EXPECT_EQ(style.frameRate, c.frameRate) << c.args.size();
        EXPECT_EQ(style.margins.left, c.margin) << c.args.size();
    }
}

TEST(StyleOverrides, AxisNumbersReachTheirSlotsByName)
{
    FCGenCmdLine record;
    ASSERT_TRUE(parsed(record, {L"--axis-min", L"0", L"5", L"--axis-max", L"1", L"50", L"--axis-cross", L"2",
                                L"7", L"--axis-max", L"2", L"2e40"}));
    FCChartAreaStyle style;
    FCPlotAreaStyle& plots = *style.plotAreaStyle;
    // A flag already on stays on.
    plots.vAxis2Style.fixedMinimum = true;
    plots.vAxis2Style.minimum = -3;
    applyOptions(record, style);
    struct Case {
        FCAxisStyle const* axis;
        bool fixedMinimum, fixedMaximum, fixedCrossing;
        double minimum, maximum, crossing;
    };
    FCAxisStyle defaults;
    std::vector<Case> const cases = {
        // Number 0 is the first horizontal axis, 1 the first vertical, 2 the
        // second horizontal; none reaches the second vertical.
        {&plots.hAxis1Style, true, false, false, 5, defaults.maximum, defaults.crossingValue},
        {&plots.vAxis1Style, false, true, false, defaults.minimum, 50, defaults.crossingValue},
        {&plots.hAxis2Style, false, true, true, defaults.minimum, 1e30, 7},
        {&plots.vAxis2Style, true, false, false, -3, defaults.maximum, defaults.crossingValue},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Case const& c = cases[i];
        EXPECT_EQ(c.axis->fixedMinimum, c.fixedMinimum) << i;
        EXPECT_EQ(c.axis->fixedMaximum, c.fixedMaximum) << i;
        EXPECT_EQ(c.axis->fixedCrossing, c.fixedCrossing) << i;
        EXPECT_EQ(c.axis->minimum, c.minimum) << i;
        EXPECT_EQ(c.axis->maximum, c.maximum) << i;
        EXPECT_EQ(c.axis->crossingValue, c.crossing) << i;
    }
}

TEST(StyleOverrides, TextsAndMovieFlags)
{
    FCGenCmdLine given;
    ASSERT_TRUE(parsed(given, {L"-t", L"Sales", L"--subtitle", L"2026", L"--haxis-title", L"Month",
                               L"--vaxis-title", L"Units", L"--protect", L"no", L"--compress", L"yes",
                               L"--looping", L"yes"}));
    FCChartAreaStyle style;
    style.setAxisTitle(1, L"kept");
    applyOptions(given, style);
    EXPECT_EQ(zbWide(style.title), L"Sales");
    EXPECT_EQ(zbWide(style.subtitle), L"2026");
    EXPECT_EQ(zbWide(style.getAxisTitle(2)), L"Month");
    EXPECT_EQ(zbWide(style.getAxisTitle(0)), L"Units");
    EXPECT_EQ(zbWide(style.getAxisTitle(1)), L"kept");
    EXPECT_TRUE(style.getAxisTitle(3).isEmpty());
    EXPECT_FALSE(style.protect);
    EXPECT_TRUE(style.compress);
    EXPECT_TRUE(style.looping);

    // Nothing given: the texts stay; protect and compress take the
    // defaults (on, off); looping stays the style's.
    FCGenCmdLine none;
    ASSERT_TRUE(parsed(none, {}));
    applyOptions(none, style);
    EXPECT_EQ(zbWide(style.title), L"Sales");
    EXPECT_TRUE(style.protect);
    EXPECT_FALSE(style.compress);
    EXPECT_TRUE(style.looping);
    FCGenCmdLine off;
    ASSERT_TRUE(parsed(off, {L"--looping", L"0"}));
    applyOptions(off, style);
    EXPECT_FALSE(style.looping);
}

// --- Standard input ---------------------------------------------------------------

TEST(DataInput, CharacterAcrossAnyReadBoundaryArrivesWhole)
{
    // Byte 998 ends a 999-byte line piece; 65535 ends the reader's first
    // block. The bytes arrive whole, to be read at once.
    for (size_t offset : {size_t(998), size_t(65535)}) {
        std::string bytes(offset, 'a');
        bytes += "\xC3\xA9;\xF0\x9F\x98\x80\n1;2\n";
        FILE* in = inputOf(bytes);
        ASSERT_NE(in, nullptr);
        ZBTArray<char> read;
        EXPECT_TRUE(fcGenReadDataInput(in, read));
        fclose(in);
        ASSERT_EQ(read.count, int(bytes.size()) + 1) << offset;
        EXPECT_EQ(std::string(read.data, bytes.size()), bytes) << offset;
        EXPECT_EQ(read.data[bytes.size()], 0) << offset;
    }
}

TEST(DataInput, EmptyAndMalformedInput)
{
    FILE* in = inputOf("");
    ZBTArray<char> bytes;
    EXPECT_TRUE(fcGenReadDataInput(in, bytes));
    EXPECT_EQ(bytes.count, 0);
    fclose(in);

    // Bytes of another encoding arrive as they are: the loader counts them.
    in = inputOf("a\xFF" "b");
    EXPECT_TRUE(fcGenReadDataInput(in, bytes));
    EXPECT_EQ(std::string(bytes.data, size_t(bytes.count)), std::string("a\xFF" "b", 4));
    fclose(in);
}

TEST(DataInput, InputThatCannotBeHeldFails)
{
    FILE* in = inputOf(std::string(200000, 'x'));
    ZBTArray<char> bytes;
    {
        ZBAllocFailure noMemory;
        EXPECT_FALSE(fcGenReadDataInput(in, bytes));
    }
    EXPECT_EQ(bytes.count, 0);
    fclose(in);

    // A stream that cannot be read is no input.
    ZBTempDir dir;
    FILE* writeOnly = fopen(dir.file("w").c_str(), "w");
    ASSERT_NE(writeOnly, nullptr);
    EXPECT_FALSE(fcGenReadDataInput(writeOnly, bytes));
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
    EXPECT_EQ(sheet.cellAt(2, 2)->value, 4);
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
    EXPECT_EQ(sheet.cellAt(1, 1)->value, 1);
    EXPECT_EQ(cellText(sheet, 2, 2), L"\u00E9");

    FCRawSheet empty;
    EXPECT_TRUE(importWith({}, empty, nullptr, ""));
    EXPECT_EQ(empty.rowCount, 0);
}

TEST(DataImport, LatinOneLetterKeepsEveryValueInItsColumn)
{
    // A byte that is not UTF-8 costs one '?' and never the delimiter or
    // the digits after it, on standard input and from a file alike.
    std::string const data = "R;A;B;C\nCaf\xE9;10;20;30\nM\xE9xico;15;25;35\n";
    ZBTempDir dir;
    ASSERT_TRUE(dir.write("data.txt", data));
    FCRawSheet fromInput, fromFile;
    ASSERT_TRUE(importWith({}, fromInput, nullptr, data));
    ASSERT_TRUE(importWith({zbWide(dir.wide("data.txt"))}, fromFile));
    for (FCRawSheet const* sheet : {&fromInput, &fromFile}) {
        ASSERT_EQ(sheet->rowCount, 3);
        ASSERT_EQ(sheet->columnCount, 4);
        EXPECT_EQ(cellText(*sheet, 1, 0), L"Caf?");
        EXPECT_EQ(cellText(*sheet, 2, 0), L"M?xico");
        for (int column = 1; column < 4; ++column) {
            EXPECT_EQ(sheet->cellAt(1, column)->value, 10 * column);
            EXPECT_EQ(sheet->cellAt(2, column)->value, 10 * column + 5);
        }
    }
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
    EXPECT_EQ(rows.cellAt(0, 2)->kind, kFCCellText);
    EXPECT_EQ(cellText(rows, 0, 3), L"c");
    EXPECT_EQ(cellText(rows, 0, 4), L"d");

    FCRawSheet columns;
    ASSERT_TRUE(importWith({L"-sc", L"-n", L"1;2", L"-c", L"7|x", L"-d", L"|;"}, columns));
    ASSERT_GE(columns.rowCount, 3);
    EXPECT_EQ(cellText(columns, 1, 0), L"7");
    EXPECT_EQ(columns.cellAt(1, 0)->kind, kFCCellText) << "a category is a text, whatever it reads";
    EXPECT_EQ(columns.cellAt(1, 0)->value, 0);
    EXPECT_EQ(cellText(columns, 2, 0), L"x");

    // Delimiters at the ends give empty titles there: the sheet grows to
    // hold the empty last one, which replaces the number it was given.
    FCRawSheet ends;
    ASSERT_TRUE(importWith({L"-n", L"1;2", L"-c", L";a;", L"-i", L"s;"}, ends));
    ASSERT_EQ(ends.columnCount, 4);
    ASSERT_EQ(ends.rowCount, 3);
    for (auto cell : {std::make_pair(0, 1), std::make_pair(0, 3), std::make_pair(2, 0)}) {
        EXPECT_EQ(cellText(ends, cell.first, cell.second), L"") << cell.first << "," << cell.second;
        EXPECT_EQ(ends.cellAt(cell.first, cell.second)->kind, kFCCellText) << cell.first << "," << cell.second;
    }
    EXPECT_EQ(cellText(ends, 0, 2), L"a");
    EXPECT_EQ(cellText(ends, 1, 0), L"s");
}

// Tens of thousands of titles over thousands of lines: every title in its
// cell, the sheet grown to hold the last, each line across keeping only its
// own cells.
TEST(DataImport, ManyTitlesOverManyLines)
{
    std::wstring titles;
    for (int k = 1; k <= 60000; ++k)
        titles += (k > 1 ? L";t" : L"t") + std::to_wstring(k);
    std::string lines;
    for (int i = 0; i < 2000; ++i)
        lines += "S" + std::to_string(i) + ";1\n";
    struct Case {
        char const* name;
        std::vector<std::wstring> args;
        bool alongRows; // the titles go down column 0, else along row 0
    } const cases[] = {
        {"categories, series in rows", {L"-c", titles}, false},
        {"categories, series in columns", {L"-sc", L"-c", titles}, true},
        {"series titles, series in columns", {L"-sc", L"-i", titles}, false},
        {"series titles, series in rows", {L"-i", titles}, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FCRawSheet sheet;
        ASSERT_TRUE(importWith(c.args, sheet, nullptr, lines));
        ASSERT_EQ(c.alongRows ? sheet.rowCount : sheet.columnCount, 60001);
        for (int k : {1, 2, 2001, 59999, 60000}) {
            FCRawSheet::Cell const* cell = c.alongRows ? sheet.cellAt(k, 0) : sheet.cellAt(0, k);
            EXPECT_EQ(zbWide(cell->text()), L"t" + std::to_wstring(k)) << k;
            EXPECT_EQ(cell->kind, kFCCellText);
        }
        // The lines of data keep their two cells.
        for (int line : {1, 2000})
            EXPECT_EQ(sheet.storedCells(line), 2) << line;
    }
}

TEST(DataImport, TitlesNeedALineToGrowAlong)
{
    FCRawSheet sheet;
    ASSERT_TRUE(importWith({L"-c", L"a;b", L"-i", L"s"}, sheet, nullptr, ""));
    EXPECT_EQ(sheet.rowCount, 0);
    EXPECT_EQ(sheet.columnCount, 0);
}

// A series of several lines (X and Y, and a bubble's sizes) takes the
// title of its first line.
TEST(DataImport, SeriesTitlesTakeTheFirstLineOfEachSeries)
{
    FCPlotAreaStyle xy;
    xy.plotStyles.append(new FCPlotXYStyle(&xy));
    FCPlotAreaStyle bubble;
    bubble.plotStyles.append(new FCPlotBubbleStyle(&bubble));
    FCPlotAreaStyle column;
    column.plotStyles.append(new FCPlotColumnStyle(&column));
    struct Case {
        FCPlotAreaStyle const* plots;
        bool inRows;
        std::vector<int> lines;
    };
    std::vector<Case> const cases = {
        {&xy, true, {1, 3, 5}},     {&xy, false, {1, 3, 5}}, {&bubble, true, {1, 4, 7}},
        {&bubble, false, {1, 4, 7}}, {&column, true, {1, 2, 3}},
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
            EXPECT_EQ(zbWide(cell->text()), L"s" + std::to_wstring(k + 1)) << line;
        }
    }
}

// --- Roads of the program ------------------------------------------------------------------

struct RoadCase {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
};

// Every format with a writer makes its file: the name's extension or the
// format option chooses the road, and a cache miss makes the chart through
// the same output.
TEST(DriverRoads, EveryFormatRoadWritesItsFile)
{
    TestInstall home;
    ZBTempDir work;
    ZBTempDir root;
    std::string out = work.file("c");
    struct Case {
        std::vector<std::string> args;
        std::string file;  // in work
        std::string magic; // the file's first bytes
    };
    std::string const png("\x89PNG\r\n\x1a\n", 8);
    std::vector<Case> const cases = {
        {{"-n", "1;2", "-o", out + ".jpg"}, "c.jpg", "\xFF\xD8\xFF"},
        {{"-n", "1;2", "-o", out + ".JPG"}, "c.JPG", "\xFF\xD8\xFF"},
        {{"-n", "1;2", "-o", out + ".png"}, "c.png", png},
        {{"-n", "1;2", "-o", out + ".bmp"}, "c.bmp", "BM"},
        {{"-n", "1;2", "-o", out + ".svg"}, "c.svg", "<?xml"},
        {{"-n", "1;2", "-f", "svg", "-o", out}, "c", "<?xml"},
        {{"-n", "1;2", "-o", out + ".pdf"}, "c.pdf", "%PDF-1.4"},
        {{"-n", "1;2", "-f", "pdf", "-o", out + ".bin"}, "c.bin", "%PDF-1.4"},
        {{"-n", "1;2", "--doc-root", root.path(), "--use-cache", "-o", out + "-cached.png"}, "c-cached.png", png},
    };
    for (Case const& c : cases) {
        ZBCommandResult run = zbRunProgram(home.path(), c.args);
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.status, 0) << c.file << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.file;
        EXPECT_EQ(run.err, "") << c.file;
        EXPECT_EQ(work.read(c.file).substr(0, c.magic.size()), c.magic) << c.file;
    }

    // A miss asked for its location prints it; the chart lies there.
    ZBCommandResult located =
        zbRunProgram(home.path(), {"-n", "1;2", "--doc-root", root.path(), "--output-loc", "-f", "pdf"});
    ASSERT_EQ(located.status, 0) << located.err;
    ASSERT_GT(located.out.size(), 5u);
    EXPECT_EQ(located.out.substr(located.out.size() - 5), ".pdf\n");
    std::string location = located.out.substr(0, located.out.size() - 1);
    EXPECT_EQ(root.read(location.substr(location.find_first_not_of('/'))).substr(0, 8), "%PDF-1.4") << location;
}

// A chart made without a style file gives each series its own colour, the
// built-in style's first ones in order (red, orange, yellow), in its
// columns and in its legend swatches.
TEST(DriverRoads, WithoutAStyleEachSeriesHasItsOwnColour)
{
    TestInstall home;
    ZBTempDir work;
    ZBCommandResult run = zbRunProgram(
        home.path(), {"-n", "R;Q1;Q2\\nNorth;5;4\\nSouth;3;6\\nWest;2;7", "-o", work.file("c.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string png = work.read("c.png");
    ByteVec pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(libpngRead(ByteVec(png.begin(), png.end()), PNG_FORMAT_RGB, &pixels, &width, &height));
    unsigned char const colours[3][3] = {{0xE0, 0x00, 0x00}, {0xFF, 0x99, 0x00}, {0xFF, 0xE0, 0x00}};
    for (auto const& colour : colours) {
        int count = 0;
        for (size_t at = 0; at + 2 < pixels.size(); at += 3)
            count += pixels[at] == colour[0] && pixels[at + 1] == colour[1] && pixels[at + 2] == colour[2];
        // Two columns of at least 20 x 20 pixels each.
        EXPECT_GT(count, 800) << int(colour[0]) << "," << int(colour[1]) << "," << int(colour[2]);
    }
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

// Data that loads but gives an empty or a wrong chart, and axis bounds the
// chart drops, are charted as before (the same exit status, a chart file,
// nothing on standard output) with one line on standard error: what was
// seen and the option that reads it. That option, or ordinary data, gives
// no line.
TEST(DriverRoads, DataThatGivesNothingIsWarnedOfOnStandardError)
{
    TestInstall home;
    ZBTempDir work;
    std::string const data = work.file("d.txt");
    std::string const file = "klvchart: warning: the data file " + data;
    std::string const warning = "klvchart: warning: ";
    struct Case {
        char const* name;
        std::string bytes; // of the data file
        std::vector<std::string> options;
        std::string err;
    } const cases[] = {
        {"commas", "x,a,b\n1,2,3\n", {},
         std::string("klvchart: warning: every line of the data file ") + data + " is one field, though each holds commas: the delimiter is ';': read it with -d , (-d , splits the fields at commas)\n"},
        {"commas read", "x,a,b\n1,2,3\n", {"-d", ","},
         ""},
        {"tabs", "x\ta\tb\n1\t2\t3\n", {},
         std::string("klvchart: warning: every line of the data file ") + data + " is one field, though each holds tabs: the delimiter is ';': read it with -d '\\t' (-d '\\t' splits the fields at tabs)\n"},
        {"tabs read", "x\ta\tb\n1\t2\t3\n", {"-d", "\\t"},
         ""},
        {"a title line", "x;a;b\n", {},
         std::string("klvchart: warning: the data file ") + data + " holds titles and no values: the chart has no values (no option reads it: give the table lines of values below its titles)\n"},
        {"blank lines", "\n \n", {},
         std::string("klvchart: warning: the data file ") + data + " holds no data: the chart has no values\n"},
        {"carriage returns", "x;a;b\r1;2;3\r4;5;6\r", {},
         std::string("klvchart: warning: the lines of the data file ") + data + " end with a carriage return alone, which ends no line: they are read as one line (end them with a line feed)\n"},
        {"decimal commas", "x;a;b\nr;1,5;2,5\n", {},
         std::string("klvchart: warning: numbers of the data file ") + data + " are read up to a separator they hold (line 2, column 2: '1,5' is read as 1; 1 more cell like it): the decimal separator is '.' and the thousands separator ' ': read it with -ds , (-ds , reads '1,5' as 1.5)\n"},
        {"decimal commas read", "x;a;b\nr;1,5;2,5\n", {"-ds", ","},
         ""},
        {"dotted dates", "Day;Open;High;Low;Close\n02.01.2024;10;12;9;11\n03.01.2024;11;13;10;12\n", {"-s", KLV_SOURCE_DIR "/samples/stock.kcs", "-sc"},
         std::string("klvchart: warning: dates of the data file ") + data + " are read as numbers (line 2, column 1: '02.01.2024' is read as 2.01; 1 more cell like it): a date is read with '-' or '/' between its numbers, not with dots: read it with -tc true (-tc true reads the first column as the categories' names, not as values)\n"},
        {"dotted dates read", "Day;Open;High;Low;Close\n02.01.2024;10;12;9;11\n03.01.2024;11;13;10;12\n", {"-s", KLV_SOURCE_DIR "/samples/stock.kcs", "-sc", "-tc", "1"},
         ""},
        {"bounds that leave no range", "x;a;b\nr;1;2\n", {"--axis-min", "1", "60", "--axis-max", "1", "-60"},
         std::string("klvchart: warning: the bounds of axis 1 leave no range to draw (minimum 60, maximum -60): the axis keeps the bounds of its data (--axis-min, --axis-max)\n")},
        {"bounds kept", "x;a;b\nr;1;2\n", {"--axis-min", "1", "0", "--axis-max", "1", "60"},
         ""},
        {"a delimiter ending the lines", "Region;Jan;Feb;\nNorth;1.5;1500;\n", {},
         std::string("klvchart: warning: the lines of the data file ") + data + " end with the delimiter ';', which leaves an empty last column: it is read as an empty category (no option reads it: remove every ';' at the end of every line)\n"},
        {"a delimiter ending the lines, series in columns", "Month;North;South;\nJan;1;2;\n", {"-sc", "-tr", "1"},
         std::string("klvchart: warning: the lines of the data file ") + data + " end with the delimiter ';', which leaves an empty last column: it is read as an empty series (no option reads it: remove every ';' at the end of every line)\n"},
        {"quoted cells", "Name,Jan,Feb,Mar\n\"North, Inc\",1.5,1500,2.75\n", {"-d", ","},
         std::string("klvchart: warning: cells in double quotes that hold the delimiter ',' are split at it (as '\"North' and 'Inc\"', line 2), so the cells after them shift (no option reads it: save the table with tabs as a spreadsheet saves it, the double quotes around cells taken off and every ',' outside them made a tab; then read it with -d '\\t' (-d '\\t' splits the fields at tabs))\n")},
        {"quoted thousands", "R,a,b\nN,\"1,500\",3\n", {"-d", ",;"},
         std::string("klvchart: warning: cells in double quotes that hold one of the delimiters ',;' are split at it (as '\"1' and '500\"', line 2), so the cells after them shift (no option reads it: save the table with tabs as a spreadsheet saves it, the double quotes around cells taken off and every ',' outside them made a tab; then read it with -d '\\t' -ds , (-d '\\t' splits the fields at tabs; -ds , reads '1,500' as 1.5)), or with -d '\\t' -ts , (-d '\\t' splits the fields at tabs; -ts , reads '1,500' as 1500): no number of the table tells thousands from decimals\n")},
        {"words for values", "R;a;b\nN;x;y\n", {},
         std::string("klvchart: warning: the data file ") + data + " holds words where its values stand (line 2, column 2: 'x' counts as 0; 1 more cell like it), which count as 0 (no option reads it: write the values as numbers, the titles in the first row and column)\n"},
        {"years down the first column", "Year;North;South\n2023;10;20\n2024;30;40\n", {"-sc"},
         std::string("klvchart: warning: the first column of the data file ") + data + ", '2023, 2024', reads both ways, as values or as names: with -tc false it is values (3 series of 2 categories), with -tc true the categories' names (2 series of 2 categories)\n"},
        {"years down the first column read", "Year;North;South\n2023;10;20\n2024;30;40\n", {"-sc", "-tc", "true"},
         ""},
        {"a pie of years", "Product;Laptops;Phones\n2023;420;380\n2024;450;410\n", {"-s", KLV_SOURCE_DIR "/samples/pie.kcs"},
         std::string("klvchart: warning: the first column of the data file ") + data + " names the rows beside it (such as '2023'), unlike the columns beside it, but is read as values: read it with -tc true (-tc true reads the first column as the series' titles, not as values)\n"},
        {"a pie of years read", "Product;Laptops;Phones\n2023;420;380\n2024;450;410\n", {"-s", KLV_SOURCE_DIR "/samples/pie.kcs", "-tc", "true"},
         ""},
        {"years along the first row", "Region;2023;2024\nNorth;1;2\n", {},
         std::string("klvchart: warning: the first row of the data file ") + data + ", '2023, 2024', reads both ways, as values or as names: with -tr false it is values (2 series of 2 categories), with -tr true the categories' names (1 series of 2 categories)\n"},
        {"years along the first row read", "Region;2023;2024\nNorth;1;2\n", {"-tr", "true"},
         ""},
        {"years as x values", "Year;Sales\n2019;5\n2020;7\n2021;6\n", {"-sc", "-s", KLV_SOURCE_DIR "/samples/xy.kcs"},
         ""},
        {"a '#' header over spaced numbers", "# x y\n1 2.5\n2 4.1\n3 6.3\n", {"-s", KLV_SOURCE_DIR "/samples/line.kcs"},
         std::string("klvchart: warning: every line of the data file ") + data + " is one field, though each holds spaces between its fields, and a space inside a number is passed over, so '3 6.3' reads as 36.3 (no option reads it: remove '# ' at the start of the first line; then read it with -d ' ' -m true -sc (-d ' ' -m true splits the fields at runs of spaces; -sc reads each column as a series: 2 series of 3 categories)); its first column, '1, 2, 3', then reads both ways, as values or as names: with -tc false it is values (2 series of 3 categories), with -tc true the categories' names (1 series of 3 categories)\n"},
        {"a title line above stock prices in another order", "Prices 2024\nDate;Open;Close;High;Low\n2024-03-01;100;104;106;98\n2024-03-02;104;101;107;99\n2024-03-03;101;103;105;100\n", {"-sc", "-s", KLV_SOURCE_DIR "/samples/stock.kcs"},
         std::string("klvchart: warning: the first line of the data file ") + data + ", 'Prices 2024', holds one cell above a table of several: it is read as the table's first row, and a stock chart takes its four series as the open, high, low and close, and on 3 days of the data file " + data + " the second is not the highest price or the third not the lowest: the prices stand in another order (no option reads it: remove the first line, and put the columns in the order open, high, low, close: the highest prices stand in column 3 and the lowest in column 4)\n"},
        {"a '#' header removed, read as advised", "x y\n1 2.5\n2 4.1\n3 6.3\n", {"-s", KLV_SOURCE_DIR "/samples/line.kcs", "-d", " ", "-m", "true", "-sc", "-tc", "true"},
         ""},

        {"UTF-16", std::string("\xFF\xFEx\0;\0a\0\n\0" "1\0;\0" "2\0\n\0", 18), {},
         file + " holds zero bytes, as UTF-16 text does, and is read only up to the first: convert it to UTF-8\n"},
    };
    for (Case const& c : cases) {
        ASSERT_TRUE(work.write("d.txt", c.bytes));
        std::vector<std::string> args = c.options;
        for (std::string const& arg : {std::string("-o"), work.file("c.png"), data})
            args.push_back(arg);
        ZBCommandResult run = zbRunProgram(home.path(), args);
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_EQ(run.err, c.err) << c.name;
        EXPECT_EQ(work.read("c.png").substr(0, 4), "\x89PNG") << c.name;
        unlink(work.file("c.png").c_str());
    }

    // Standard input and the data option name their source.
    ZBCommandResult empty = zbRunProgram(home.path(), {"-o", work.file("c.png")});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.err, warning + "standard input holds no data: the chart has no values (name a data file, or give "
                                   "the data with -n)\n");
    ZBCommandResult option = zbRunProgram(home.path(), {"-n", "x,a\\n1,2", "-o", work.file("c.png")});
    EXPECT_EQ(option.status, 0);
    EXPECT_EQ(option.err, warning + "every line of the data of -n is one field, though each holds commas: the "
                                    "delimiter is ';': read it with -d , (-d , splits the fields at commas)\n");
    // The default chart asked for without data gives the line (a style that
    // draws without data gives none: ReadmeClaims.WarningsAndCausesAsTheReadmeSays).
    ZBCommandResult nothing = zbRunProgram(home.path(), {"-n", "", "-o", work.file("c.png")});
    EXPECT_EQ(nothing.status, 0);
    EXPECT_EQ(nothing.err, warning + "the data of -n holds no data: the chart has no values\n");

    // The bundled samples, with the options the gallery draws them with,
    // give no line.
    std::string const samples = KLV_SOURCE_DIR "/samples/";
    std::vector<std::string> const sampleRuns[] = {
        {samples + "sales.txt"},
        {samples + "quarters.txt"},
        {"-s", samples + "pie.kcs", samples + "pie.txt"},
        {"-sc", "-s", samples + "xy.kcs", samples + "xy.txt"},
        {"-sc", "-s", samples + "bubble.kcs", samples + "bubble.txt"},
        {"-sc", "-s", samples + "stock.kcs", samples + "stock.txt"},
    };
    for (std::vector<std::string> args : sampleRuns) {
        args.push_back("-o");
        args.push_back(work.file("c.png"));
        ZBCommandResult run = zbRunProgram(home.path(), args);
        EXPECT_EQ(run.status, 0) << args.front();
        EXPECT_EQ(run.err, "") << args.front();
    }

    // The batch interface imports the same file without a word.
    ASSERT_TRUE(work.write("d.txt", "x,a,b\n1,2,3\n"));
    ASSERT_TRUE(work.write("in", "26\n" + data + "\n1\n1\n0\n"));
    ProgramRun batch;
    batch.home = home.path();
    batch.args = {"-int"};
    batch.input = work.file("in");
    ZBCommandResult batched = zbRunProgram(batch);
    EXPECT_EQ(batched.status, 0);
    EXPECT_EQ(batched.out, "0\n");
    EXPECT_EQ(batched.err, "");
}

TEST(DriverRoads, DataThatCannotBeLoadedEndsWith110UnlessTheCacheIsCleared)
{
    TestInstall home;
    ZBTempDir work;
    ASSERT_TRUE(work.write("empty.txt", ""));
    // The message names the file and what is wrong with it.
    struct Case {
        std::string file;
        std::string cause;
    } const cases[] = {
        {"/nonexistent/data.txt", "no such file"},
        {work.path(), "it is a directory"},
        {work.file("empty.txt"), "it is empty"},
        {"/dev/null", "it is empty"},
    };
    for (Case const& c : cases) {
        ZBCommandResult failed = zbRunProgram(home.path(), {c.file});
        EXPECT_EQ(failed.status, 110) << c.file;
        EXPECT_EQ(failed.err, "ERR110: An error occurred while reading data file " + c.file + ": " + c.cause + "\n");
    }
    // Clearing the cache reads no data and makes no chart.
    ZBCommandResult cleared =
        zbRunProgram(home.path(), {"--doc-root", work.path(), "--clear-cache", "/nonexistent/data.txt"});
    EXPECT_EQ(cleared.status, 0);
    EXPECT_EQ(cleared.err, "");
    EXPECT_EQ(cleared.out, "");
}

namespace {

// The status of the program run in a child (its entry after main's set-up)
// on the data work/d.txt into
// work/c.png (or the output named), with the style file named (none: the
// built-in style), the options given and a memory limit of margin bytes
// above what the child holds when it starts; its standard error goes to
// work/err. The child's CPU time, user and system, goes to *seconds when
// given.
int runWithMemoryLimit(ZBTempDir const& work, size_t margin, std::string const& outputName = "c.png",
                       std::string const& style = "", std::vector<std::string> const& options = {},
                       double* seconds = nullptr)
{
    ZBStringW output = work.wide(outputName), file = work.wide("d.txt");
    ZBStringW styleFile(style.c_str());
    std::vector<ZBStringW> given;
    for (std::string const& option : options)
        given.push_back(ZBStringW(option.c_str()));
    rusage before;
    getrusage(RUSAGE_CHILDREN, &before);
    int status = zbStatusInChild([&] {
        int err = open(work.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0 || dup2(err, 2) < 0)
            return 1;
        // The program ends with exit: its status is kept, but not the leak
        // check of the whole test process that this copy inherited, which
        // costs more than the run.
        on_exit([](int code, void*) {
            fflush(nullptr);
            _exit(code);
        }, nullptr);
        std::vector<wchar_t const*> args = {L"klvchart", L"-o", output.getChars(), file.getChars()};
        for (ZBStringW const& option : given)
            args.insert(args.end() - 1, option.getChars());
        if (!style.empty())
            args.insert(args.begin() + 1, {L"-s", styleFile.getChars()});
        zbx_set_memory_limit(zbx_memory_in_use() + margin);
        return fcGenMain(static_cast<int>(args.size()), const_cast<wchar_t**>(args.data()));
    });
    rusage after;
    getrusage(RUSAGE_CHILDREN, &after);
    if (seconds) {
        auto of = [](rusage const& r) {
            return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec)
                   + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
        };
        *seconds = of(after) - of(before);
    }
    return status;
}

} // namespace

// Data that finds no memory on its way into the chart (the sheet, the
// series) is not the file's data: the run ends with 110 and the cause, and
// no chart is made of the part that was read. The memory limit leaves a
// little more than what the process holds, so the data fails at different
// points; a run whose sheet lost cells once crashed here.
TEST(DriverRoads, DataThatFindsNoMemoryEndsWith110AndNoChart)
{
    ZBTempDir work;
    std::string data = "c;a;b;c;d;e;f;g;h\n";
    for (int row = 0; row < 4000; ++row) {
        data += "r" + std::to_string(row);
        for (int column = 0; column < 8; ++column)
            data += ";" + std::to_string(row * 8 + column);
        data += "\n";
    }
    ASSERT_TRUE(work.write("d.txt", data));
    std::string const expected =
        "ERR110: An error occurred while reading data file " + work.file("d.txt") + ": out of memory\n";
    for (size_t margin : {size_t(256) << 10, size_t(1) << 20, size_t(3) << 20}) {
        int status = runWithMemoryLimit(work, margin);
        EXPECT_EQ(status, 110) << margin;
        EXPECT_EQ(work.read("err"), expected) << margin;
        EXPECT_FALSE(work.exists("c.png")) << margin;
    }
}

// The tables that once were refused for their shape before their series
// were made meet the chart's budget instead: each ends with the error of
// the step that passed it (the data's 110, the picture's 139, the
// document's 122), its message naming the budget, and nothing written,
// within the budget: the process's own limit, a little above it, never
// binds. A long table of few columns whose lines are each a series is
// told of -sc. Tables of the same shapes that fit the budget are drawn.
TEST(DriverRoads, TablesTooLargeForTheBudgetEndWithItsError)
{
    TestInstall home;
    ZBTempDir work;
    std::string wide;
    for (int i = 0; i < 1000; ++i)
        wide += std::to_string(i) + (i + 1 < 1000 ? ";" : "\n");
    std::string numbers;
    for (int i = 0; i < 10000; ++i)
        numbers += std::to_string(1000 + i) + "\n";
    std::string rings = "s;a;b\n";
    for (int i = 0; i < 15000; ++i)
        rings += "S" + std::to_string(i) + ";1;2\n";
    // Long enough that its reading alone passes the budget.
    std::string pairs = "s;a\n";
    for (int i = 0; i < 600000; ++i)
        pairs += "S" + std::to_string(i) + ";" + std::to_string(i % 97) + "\n";
    // Three values a line and no title line, read whole within the budget:
    // the run makes the title column, which the advice does not count.
    std::string triples;
    for (int i = 0; i < 20000; ++i)
        triples += std::to_string(i % 7 + 1) + ";" + std::to_string(i % 97) + ";" + std::to_string(i % 5) + "\n";
    std::string const pie = KLV_SOURCE_DIR "/samples/pie.kcs";
    struct Case {
        char const* name;
        std::string data;
        std::string output; // the output file's name
        std::string style;  // empty: the built-in style
        bool passes;        // the budget stops it
        bool advice;        // -sc is named
        std::vector<std::string> options = {};
        int series = 0;     // the series the advice counts, where the whole table was read

    } const cases[] = {
        {"a wide line after empty lines", std::string(50000, '\n') + wide, "c.png", "", true, false},
        {"a wide line over lines of one number", wide + numbers, "c.png", "", true, false},
        {"empty lines inside a table", "x;a\n1;2\n" + std::string(1000000, '\n') + "3;4\n", "c.png", "", true,
         true},
        {"pie rings as a picture", rings, "c.png", pie, true, true, {}, 15000},
        {"a long table of two columns, stopped while it is read", pairs, "c.png", "", true, true},
        {"three values a line, titles recognised", triples, "c.png", "", true, true, {}, 20000},
        {"three values a line, without title lines", triples, "c.png", "", true, true,
         {"-tr", "false", "-tc", "false"}, 20000},
        {"pie rings as an SVG document", rings, "c.svg", pie, true, true, {}, 15000},
        {"3 MB of delimiters over a short line", "a" + std::string(3000000, ';') + "\n1;2\n", "c.png", "", true,
         false},
        {"3 MB of delimiters, series in columns", "a" + std::string(3000000, ';') + "\n1;2\n", "c.png", "", true,
         false, {"-sc"}},
        {"a wide line before empty lines", wide + std::string(50000, '\n'), "c.png", "", false, false},
        {"line feeds only", std::string(1000000, '\n'), "c.png", "", false, false},
    };
    int const budgetMB = 24;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(work.write("d.txt", c.data));
        unlink(work.file(c.output).c_str());
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--install-dir", home.path(), "--memory-budget", std::to_string(budgetMB)});
        int status = runWithMemoryLimit(work, size_t(budgetMB + 16) << 20, c.output, c.style, options);
        std::string err = work.read("err");
        if (!c.passes) {
            EXPECT_EQ(status, 0) << err;
            EXPECT_TRUE(work.exists(c.output));
            continue;
        }
        int const outputCode = c.output == "c.png" ? 139 : 122;
        EXPECT_TRUE(status == 110 || status == outputCode) << status << " " << err;
        EXPECT_NE(err.find(": the chart passed its budget of " + std::to_string(budgetMB)
                           + " MB of memory (a larger one is set with --memory-budget or MemoryBudget in "
                             "klvchart.ini)"),
                  std::string::npos)
            << err;
        EXPECT_EQ(err.find("out of memory"), std::string::npos) << err;
        EXPECT_EQ(err.find("series is one line: -sc reads its columns as series") != std::string::npos, c.advice)
            << err;
        if (c.series > 0) {
            EXPECT_NE(err.find("; each of the table's " + std::to_string(c.series) + " series is one line"),
                      std::string::npos)
                << err;
        }
        EXPECT_FALSE(work.exists(c.output));
    }
}

// The time of the budget: a picture whose rows cost more than the time
// given stops soon after it with the picture's error naming it, and
// nothing is written.
TEST(DriverRoads, APictureBeyondTheTimeBudgetStopsThere)
{
    TestInstall home;
    ZBTempDir work;
    std::string line = "S";
    for (int i = 0; i < 40000; ++i)
        line += ";" + std::to_string((i * 7919) % 1000 + 1);
    ASSERT_TRUE(work.write("d.txt", line + "\n"));
    double seconds = 0;
    int status = runWithMemoryLimit(work, size_t(900) << 20, "c.png", KLV_SOURCE_DIR "/samples/line.kcs",
                                    {"--install-dir", home.path(), "--width", "4000", "--height", "3000",
                                     "--time-budget", "1"},
                                    &seconds);
    std::string err = work.read("err");
    EXPECT_EQ(status, 139) << err;
    EXPECT_EQ(err, "ERR139: Error: Cannot generate picture from chart: the chart passed its budget of 1 s of CPU "
                   "time (a longer one is set with --time-budget or TimeBudget in klvchart.ini)\n");
    EXPECT_FALSE(work.exists("c.png"));
    // The child's time holds its start (the font system) and its end (a
    // copy of the whole test process given back) besides the chart; the
    // whole chart takes several times the budget.
    EXPECT_GE(seconds, 1.0);
    EXPECT_LT(seconds, 2.5);
}

// The budget's values as an operator writes them, one table on both roads:
// the options refuse what does not read as a budget with 152 and 153 and
// their form, klvchart.ini passes such a key over with a warning (its
// reading trims the white space around a value); what reads is taken
// exactly (a fraction of a second as such, never a default or a
// truncation in its place), and the option wins over the file. The table
// is read as each road reads it, then the program runs a few of it.
TEST(DriverRoads, BudgetValuesAreReadStrictlyOnBothRoads)
{
    struct Form {
        char const* text;
        uint64_t millionths; // what it reads as; 0: refused
        bool spaced = false; // white space around it, which the file's reading trims
    } const forms[] = {
        {"500", 500000000},        {"1500.5", 1500500000},     {"0.5", 500000},
        {".5", 500000},            {"5.", 5000000},            {"0007", 7000000},
        {"600.9", 600900000},      {"0.000001", 1},            {"999999999.999999", 999999999999999},
        {"0", 0},                  {"0.0", 0},                 {"0.0000001", 0},
        {"-1", 0},                 {"+5", 0},                  {"abc", 0},
        {"", 0},                   {".", 0},                   {"0x300", 0},
        {"1e30", 0},               {"500MB", 0},               {"10s", 0},
        {" 500", 0, true},         {"500 ", 0, true},          {"1,5", 0},
        {"1.2.3", 0},              {"1000000000", 0},          {"99999999999", 0},
        {"18446744073709551617", 0}, {"1.0000001", 0},
    };
    struct Setting {
        FCGenBudgetSetting setting;
        wchar_t const* option;
        char const* key;
        int code;
        char const* name;
    } const settings[] = {
        {kFCGenMemorySetting, L"--memory-budget", "MemoryBudget", 152, "memory"},
        {kFCGenTimeSetting, L"--time-budget", "TimeBudget", 153, "time"},
    };
    TestInstall home;
    ASSERT_TRUE(home.ok());
    for (Form const& form : forms) {
        SCOPED_TRACE(std::string("\"") + form.text + "\"");
        uint64_t read = 12345;
        EXPECT_EQ(fcGenReadBudgetSetting(ZBStringW(form.text).getChars(), read), form.millionths != 0);
        EXPECT_EQ(read, form.millionths);
        std::wstring shown = zbWide(fcGenShownText(ZBStringW(form.text), L'"'));
        std::wstring wideText(form.text, form.text + strlen(form.text));
        uint64_t inFile = form.spaced ? 500000000 : form.millionths;
        for (Setting const& s : settings) {
            std::wstring must = fcGenBudgetSettingForm(s.setting);
            // The option.
            FCGenCmdLine record;
            FCGenParseResult parsed = zbParseArgs(record, {s.option, wideText});
            uint64_t taken = s.setting == kFCGenMemorySetting ? record.memoryBudgetBytes : record.timeBudgetMicros;
            if (form.millionths) {
                EXPECT_EQ(parsed.stop, kFCGenParseDone);
                EXPECT_EQ(taken, form.millionths);
            } else {
                EXPECT_EQ(parsed.stop, kFCGenParseError);
                EXPECT_EQ(parsed.error.code, s.code);
                EXPECT_EQ(zbWide(zbFormatW(parsed.error.message, parsed.errorArgument.getChars())),
                          L"Incorrect usage: " + std::wstring(s.name, s.name + strlen(s.name)) + L" budget " + shown
                              + L" is not " + must);
            }
            // The file: the same value under the key.
            ASSERT_TRUE(home.writeConfig(std::string(s.key) + " = " + form.text + "\n"));
            FCGenConfig config;
            config.setInstallDir(ZBStringW(home.path().c_str()));
            config.load();
            uint64_t loaded = s.setting == kFCGenMemorySetting ? config.memoryBudgetBytes : config.timeBudgetMicros;
            uint64_t fallback = s.setting == kFCGenMemorySetting ? fcGenBudget(0, 0).memoryBytes
                                                                 : fcGenBudget(0, 0).cpuMicros;
            EXPECT_EQ(loaded, inFile ? inFile : fallback);
            ASSERT_EQ(config.warnings.count, inFile ? 0 : 1);
            if (!inFile) {
                std::wstring key(s.key, s.key + strlen(s.key));
                EXPECT_EQ(zbWide(config.warnings.data[0]),
                          L"klvchart.ini: " + key + L" " + shown + L" is not " + must + L"; the key is passed over");
            }
        }
    }
    // The program: a refusal's status and message, a key passed over with
    // its warning on standard error, on the command line and in the batch;
    // what is read is the budget the chart runs under, in its words; the
    // option wins over the file.
    ZBCommandResult refused = zbRunProgram(home.path(), {"--time-budget", "0.5s", "-n", "A;1"});
    EXPECT_EQ(refused.status, 153);
    EXPECT_EQ(refused.err.find("ERR153: Incorrect usage: time budget \"0.5s\" is not a number of seconds above 0"),
              0u)
        << refused.err;
    ASSERT_TRUE(home.writeConfig("MemoryBudget=500MB\n"));
    std::string const warning = "klvchart: warning: klvchart.ini: MemoryBudget \"500MB\" is not a number of megabytes "
                                "above 0";
    ZBTempDir work;
    ZBCommandResult warned = zbRunProgram(home.path(), {"-n", "A;1", "-o", work.file("w.png")});
    EXPECT_EQ(warned.status, 0);
    EXPECT_EQ(warned.err.find(warning), 0u) << warned.err;
    ZBCommandResult batch = zbRunBatch(home.path(), {"1", "0"});
    EXPECT_EQ(batch.out, "4.1.0.0\n0\n0\n");
    EXPECT_EQ(batch.err.find(warning), 0u) << batch.err;
    struct Run {
        std::string config;
        std::vector<std::string> options;
        std::string words; // the budget's words the failure ends with; empty: drawn
    } const runs[] = {
        {"", {"--time-budget", "0.000001"}, "0.000001 s of CPU time"},
        {"TimeBudget=.000002\n", {}, "0.000002 s of CPU time"},
        {"MemoryBudget=0.5\n", {}, "0.5 MB of memory"},
        {"MemoryBudget=0.5\n", {"--memory-budget", "1.25"}, "1.25 MB of memory"},
        {"MemoryBudget=1500.5\n", {"--memory-budget", ".75"}, "0.75 MB of memory"},
        {"MemoryBudget=0.5MB\nTimeBudget=1e-9\n", {}, ""},
        {"MemoryBudget=0.5\n", {"--memory-budget", "600.9"}, ""},
    };
    for (Run const& run : runs) {
        SCOPED_TRACE(run.config);
        ASSERT_TRUE(home.writeConfig(run.config));
        std::vector<std::string> args = run.options;
        args.insert(args.end(), {"-n", "A;1;2", "-o", work.file("c.png")});
        unlink(work.file("c.png").c_str());
        ZBCommandResult result = zbRunProgram(home.path(), args);
        if (run.words.empty()) {
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_TRUE(work.exists("c.png"));
            continue;
        }
        EXPECT_NE(result.status, 0);
        EXPECT_NE(result.err.find(": the chart passed its budget of " + run.words + " ("), std::string::npos)
            << result.err;
        EXPECT_FALSE(work.exists("c.png"));
    }
}

// A font directory list of 100,000 directories in klvchart.ini is listed
// in time that grows with it: the chart is drawn. Where the list passes
// the budget, the command line ends with the fonts' error and the budget's
// words, with or without a style to load, and the batch answers its first
// gated command with the font directories' failure and the same words,
// after its other answers.
TEST(DriverRoads, AFontListOfManyDirectoriesIsListedOrEndsWithTheBudgetsWords)
{
    std::string list = "TTFontsDir=";
    for (int i = 0; i < 100000; ++i)
        list += (i ? ":" : "") + std::string("/nonexistent/fonts/dir") + std::to_string(i);
    list += "\n";
    std::string const words = "the chart passed its budget of 2 MB of memory (a larger one is set with "
                              "--memory-budget or MemoryBudget in klvchart.ini)";
    TestInstall home;
    ASSERT_TRUE(home.writeConfig(list));
    ZBTempDir work;
    ZBCommandResult drawn = zbRunProgram(home.path(), {"-n", "A;1;2", "-o", work.file("c.png")});
    EXPECT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_TRUE(work.exists("c.png"));
    for (std::vector<std::string> style : {std::vector<std::string>{}, {"-s", KLV_SOURCE_DIR "/samples/pie.kcs"}}) {
        std::vector<std::string> args = {"--memory-budget", "2", "-n", "A;1;2", "-o", work.file("d.png")};
        args.insert(args.end(), style.begin(), style.end());
        ZBCommandResult passed = zbRunProgram(home.path(), args);
        EXPECT_EQ(passed.status, 115);
        EXPECT_EQ(passed.err, "ERR115: Unable to initialize fonts: " + words + "\n");
        EXPECT_FALSE(work.exists("d.png"));
    }
    ASSERT_TRUE(home.writeConfig(list + "MemoryBudget=2\n"));
    ProgramBatch batch(home.path());
    ASSERT_TRUE(batch.started());
    ASSERT_TRUE(batch.send("1\n2\ncolumn\n"));
    batch.closeRequests();
    std::string answers;
    for (std::string line; !(line = batch.readLine(60)).empty();)
        answers += line;
    EXPECT_EQ(answers, "4.1.0.0\n0\n11\nInternal Error while setting the font directories: " + words + "\n");
    EXPECT_EQ(batch.wait(), 0);
}

TEST(DriverRoads, ConfigurationForcesTheCacheUnlessTheOptionWasGiven)
{
    TestInstall home;
    ASSERT_TRUE(home.writeConfig("ForceCache=1\n"));
    EXPECT_EQ(zbRunProgram(home.path(), {"-n", "1"}).err,
              "ERR140: Incorrect usage: Document root pathname is required\n");
    TestInstall off;
    ASSERT_TRUE(off.writeConfig("ForceCache=0\n"));
    ZBCommandResult movie = zbRunProgram(off.path(), {"-n", "1"});
    EXPECT_EQ(movie.status, 0);
    EXPECT_EQ(movie.err, "");
}

TEST(DriverRoads, CacheRoads)
{
    TestInstall home;
    ZBTempDir work;
    ASSERT_TRUE(work.mkdir("charts_cache"));
    ASSERT_TRUE(work.mkdir("private"));
    ASSERT_TRUE(work.write("data.txt", "1;2\n"));
    std::string root = work.path();
    std::string tag = "<!-- Kelvo Chart HTML tag -->\n<img width=\"600\" height=\"300\" src=\"\"/>\n";
    std::string const noRoot = "ERR140: Incorrect usage: Document root pathname is required\n";
    std::vector<RoadCase> const cases = {
        {{"--output-loc", "-n", "1"}, 140, "", noRoot},
        {{"--html-tag", "-n", "1"}, 140, "<br>\n" + noRoot + "<br>\n", ""},
        {{"--use-cache", "-n", "1"}, 140, "", noRoot},
        {{"--doc-root", root + "/none", "--output-loc", "-n", "1"}, 140, "",
         "ERR140: Error: " + root + "/none/: nothing stands there, where the document root must be a directory\n"},
        // Clearing always needs the document root, and makes no chart.
        {{"--clear-cache"}, 140, "", noRoot},
        {{"--clear-cache", "-o", root + "/c.png", root + "/data.txt"}, 140, "", noRoot},
        // Clearing: the empty location, its tag; every other road writes
        // nothing, whatever the output, the format, the style or the data.
        {{"--doc-root", root, "--output-loc", "--clear-cache"}, 0, "\n", ""},
        {{"--doc-root", root, "--html-tag", "--clear-cache", "-f", "png"}, 0, tag, ""},
        {{"--doc-root", root, "--use-cache", "--clear-cache", "-o", root + "/c.png"}, 0, "", ""},
        {{"--doc-root", root, "--clear-cache"}, 0, "", ""},
        {{"--doc-root", root, "--clear-cache", "-o", root + "/c.png", root + "/data.txt"}, 0, "", ""},
        {{"--doc-root", root, "--clear-cache", "-f", "svg", "-s", "nosuch", "-n", "1;2"}, 0, "", ""},
        {{"--doc-root", root, "--clear-cache", "--private-cache-dir", root + "/private", "-o", root + "/c.pdf"},
         0,
         "",
         ""},
    };
    for (RoadCase const& c : cases) {
        // A cache to clear, with a lock and a file of someone else's, and
        // a private directory's index and parameter file.
        for (std::string name : {"00000001-00000002.png", "00000001-00000002.idx", "KelvoChartGenerator.cache",
                                 "lock", "notes.txt"})
            ASSERT_TRUE(work.write("charts_cache/" + name, "x"));
        for (std::string name : {"00000001-00000002.idx", "KelvoChartGenerator.cache"})
            ASSERT_TRUE(work.write("private/" + name, "x"));
        bool privateDir = std::find(c.args.begin(), c.args.end(), "--private-cache-dir") != c.args.end();
        ZBCommandResult run = zbRunProgram(home.path(), c.args);
        ASSERT_TRUE(run.ran);
        std::string label;
        for (std::string const& arg : c.args)
            label += arg + " ";
        EXPECT_EQ(run.status, c.status) << label;
        EXPECT_EQ(run.out, c.out) << label;
        EXPECT_EQ(run.err, c.err) << label;
        bool cleared = c.status == 0;
        for (std::string name : {"00000001-00000002.png", "00000001-00000002.idx", "KelvoChartGenerator.cache"})
            EXPECT_NE(work.exists("charts_cache/" + name), cleared) << label << " " << name;
        for (std::string name : {"00000001-00000002.idx", "KelvoChartGenerator.cache"})
            EXPECT_NE(work.exists("private/" + name), cleared && privateDir) << label << " " << name;
        EXPECT_TRUE(work.exists("charts_cache/lock"));
        EXPECT_TRUE(work.exists("charts_cache/notes.txt"));
        EXPECT_FALSE(work.exists("c.png")) << label;
        EXPECT_FALSE(work.exists("c.pdf")) << label;
    }
}

// With the cache forced on by the configuration, clearing takes the clear
// road too.
TEST(DriverRoads, ClearingWithTheCacheForcedWritesNothing)
{
    TestInstall home;
    ASSERT_TRUE(home.writeConfig("ForceCache=1\n"));
    ZBTempDir work;
    ASSERT_TRUE(work.mkdir("charts_cache"));
    ASSERT_TRUE(work.write("charts_cache/00000001-00000002.swf", "x"));
    ZBCommandResult run = zbRunProgram(home.path(), {"--doc-root", work.path(), "--clear-cache", "-n", "1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(work.exists("charts_cache/00000001-00000002.swf"));
}
