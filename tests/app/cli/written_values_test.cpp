// Values written the ways the tools users copy from write them
// (spreadsheets of the US, Germany, France and Switzerland, word
// processors and web pages, database clients and data tools) read as they
// say on both roads: the command line's import, and the batch's data file
// import and data commands, in either orientation. A missing value's mark
// is a gap; what a reading passes over that changes a value is warned of
// once on the command line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/api/gen.h"
#include "app/api/gen_failures.h"
#include "app/cli/cmd_line.h"
#include "app/cli/gen_run.h"
#include "app/cli/run_warnings.h"
#include "base/narrow_string.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/data_source.h"
#include "chart/document/data_values.h"
#include "chart/document/raw_sheet.h"
#include "program_fixtures.h"
#include "support/temp_dir.h"

namespace {

// A gap where a value is read: no value.
double const kGap = std::nan("");

std::wstring wide(std::string const& text)
{
    ZBStringW w;
    w.setUTF8(text.data(), static_cast<int>(text.size()));
    return std::wstring(w.getChars(), size_t(w.getLength()));
}

// The Y values of every series of the data, a missing one as kGap.
std::vector<std::vector<double>> valuesOf(FCData const& data)
{
    std::vector<std::vector<double>> out;
    for (int s = 0; s < data.series.count; ++s) {
        std::vector<double> line;
        FCDataSeries const* series = data.series.data[s];
        for (int i = 0; series && i < series->y.values.count; ++i) {
            FCDataValues::Value const& v = series->y.values.data[i];
            line.push_back(v.missing ? kGap : v.value);
        }
        out.push_back(line);
    }
    return out;
}

// The values as a text for a failure's message.
std::string shown(std::vector<std::vector<double>> const& values)
{
    std::string out;
    for (auto const& line : values) {
        out += "|";
        for (double v : line) {
            char text[32];
            snprintf(text, sizeof text, " %.17g", v);
            out += std::isnan(v) ? std::string(" gap") : std::string(text);
        }
    }
    return out;
}

// Whether two readings hold the same values, gaps in the same places.
bool same(std::vector<std::vector<double>> const& a, std::vector<std::vector<double>> const& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t s = 0; s < a.size(); ++s) {
        if (a[s].size() != b[s].size())
            return false;
        for (size_t i = 0; i < a[s].size(); ++i) {
            bool gap = std::isnan(a[s][i]);
            if (gap != std::isnan(b[s][i]) || (!gap && a[s][i] != b[s][i]))
                return false;
        }
    }
    return true;
}

// How a table is read: the delimiter and the separators of its numbers,
// and its orientation.
struct Reading {
    std::string delimiter = ";";
    wchar_t decimal = L'.';
    wchar_t thousands = L' ';
    bool seriesInColumns = false;
};

// The command line's options for a reading.
std::vector<std::string> optionsOf(Reading const& reading)
{
    ZBStringW decimal(reading.decimal, 1);
    ZBStringW thousands(reading.thousands, 1);
    std::vector<std::string> options = {"-d", reading.delimiter == "\t" ? "\\t" : reading.delimiter, "-ds",
                                        ZBStringA(decimal).getChars(), "-ts", ZBStringA(thousands).getChars()};
    if (reading.seriesInColumns)
        options.push_back("-sc");
    return options;
}

// What the command line reads from a data file: the values, and the cells
// its warning would name.
struct CommandLineRead {
    bool ok = false;
    std::vector<std::vector<double>> values;
    FCPassedOver passed;
    std::string warning;
};

CommandLineRead readCommandLine(std::string const& file, std::vector<std::string> const& options)
{
    CommandLineRead read;
    std::vector<std::wstring> args;
    for (std::string const& option : options)
        args.push_back(wide(option));
    args.push_back(wide(file));
    FCGenCmdLine record;
    FCRawSheet sheet;
    FCChartArea area;
    if (zbParseArgs(record, args).stop != kFCGenParseDone
        || !fcGenImportData(record, sheet, area.style->plotAreaStyle, nullptr, nullptr, nullptr, &read.passed))
        return read;
    read.warning = ZBStringA(fcGenPassedOverWarning(record, read.passed)).getChars();
    FCRSDataSource source;
    source.buildRefs(&sheet, area.style);
    FCData data;
    data.setFromDataSource(&source, &sheet, false);
    read.values = valuesOf(data);
    read.ok = true;
    return read;
}

// A batch generator set to a reading's separators.
void setReading(FCGen1& gen, Reading const& reading)
{
    gen.SetSeparators(wide(reading.delimiter).c_str(), false);
    wchar_t text[2] = {reading.decimal, 0};
    gen.SetLocaleInfo(1, text);
    text[0] = reading.thousands;
    gen.SetLocaleInfo(2, text);
}

// What the batch reads from the same file (both title flags set).
std::vector<std::vector<double>> readBatchFile(std::string const& file, Reading const& reading)
{
    FCGCmdsFailures failures;
    FCGen1 gen(&failures);
    setReading(gen, reading);
    if (gen.SetDataFromTxtFile(wide(file).c_str(), reading.seriesInColumns, true, true) != 0)
        return {{-1}};
    return valuesOf(*gen.data);
}

// What the batch's data commands read from the cells of each series, given
// as an array and as one text split at the delimiter.
std::vector<std::vector<double>> readBatchCommands(std::vector<std::vector<std::string>> const& series,
                                                   Reading const& reading, bool asArray)
{
    FCGCmdsFailures failures;
    FCGen1 gen(&failures);
    setReading(gen, reading);
    for (size_t s = 0; s < series.size(); ++s) {
        std::vector<std::wstring> cells;
        std::wstring joined;
        for (std::string const& cell : series[s]) {
            joined += (cells.empty() ? L"" : wide(reading.delimiter)) + wide(cell);
            cells.push_back(wide(cell));
        }
        std::vector<wchar_t const*> texts;
        for (std::wstring const& cell : cells)
            texts.push_back(cell.c_str());
        int status = asArray ? gen.SetSeriesYValuesFromArray(int(s), texts.data(), int(texts.size()))
                             : gen.SetSeriesYValuesFromString(int(s), joined.c_str());
        if (status != 0)
            return {{-1}};
    }
    return valuesOf(*gen.data);
}

// A table of cells: a title row and column around the values, written
// with the delimiter, one line per series or (seriesInColumns) per
// category.
std::string tableText(std::vector<std::vector<std::string>> const& series, Reading const& reading)
{
    size_t categories = series.empty() ? 0 : series[0].size();
    std::vector<std::vector<std::string>> grid;
    std::vector<std::string> head = {"Item"};
    for (size_t i = 0; i < categories; ++i)
        head.push_back("C" + std::to_string(i + 1));
    grid.push_back(head);
    for (size_t s = 0; s < series.size(); ++s) {
        std::vector<std::string> line = {"S" + std::to_string(s + 1)};
        line.insert(line.end(), series[s].begin(), series[s].end());
        grid.push_back(line);
    }
    if (reading.seriesInColumns) {
        std::vector<std::vector<std::string>> turned(grid[0].size(), std::vector<std::string>(grid.size()));
        for (size_t r = 0; r < grid.size(); ++r)
            for (size_t c = 0; c < grid[r].size(); ++c)
                turned[c][r] = grid[r][c];
        grid = turned;
    }
    std::string text;
    for (auto const& line : grid) {
        for (size_t c = 0; c < line.size(); ++c)
            text += (c ? reading.delimiter : "") + line[c];
        text += "\n";
    }
    return text;
}

// Reads the cells on every road in both orientations and checks them
// against the values meant; every road is silent.
void expectEveryRoadReads(ZBTempDir const& work, std::vector<std::vector<std::string>> const& series,
                          std::vector<std::vector<double>> const& meant, Reading reading, std::string const& label)
{
    for (bool columns : {false, true}) {
        reading.seriesInColumns = columns;
        std::string file = work.file("t.txt");
        std::string text = tableText(series, reading);
        ASSERT_TRUE(work.write("t.txt", text));
        SCOPED_TRACE(label + (columns ? ", series in columns:\n" : ":\n") + text);
        CommandLineRead line = readCommandLine(file, optionsOf(reading));
        ASSERT_TRUE(line.ok);
        EXPECT_TRUE(same(line.values, meant)) << "command line" << shown(line.values) << "\nmeant" << shown(meant);
        EXPECT_EQ(line.passed.cells, 0) << line.warning;
        std::vector<std::vector<double>> batch = readBatchFile(file, reading);
        EXPECT_TRUE(same(batch, meant)) << "batch file" << shown(batch) << "\nmeant" << shown(meant);
    }
    for (bool asArray : {true, false}) {
        std::vector<std::vector<double>> commands = readBatchCommands(series, reading, asArray);
        EXPECT_TRUE(same(commands, meant)) << label << (asArray ? ": batch array" : ": batch text")
                                           << shown(commands) << "\nmeant" << shown(meant);
    }
}

// --- A number written by the tools ----------------------------------------------

// A way a tool writes numbers: its separators, its minus, the delimiter of
// its files.
struct Writer {
    char const* name;
    Reading reading;
    std::string thousands; // the mark between groups of three digits (UTF-8), "" for none
    std::string decimal;   // the decimal mark (UTF-8)
    std::string minus;     // the minus sign (UTF-8)
};

// value written by a writer: the canonical text's digits (an optional '-',
// digits, an optional '.' and digits) grouped and marked as it writes
// them.
std::string written(std::string const& canonical, Writer const& writer)
{
    bool negative = canonical[0] == '-';
    std::string digits = canonical.substr(negative ? 1 : 0);
    size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : digits.substr(point + 1);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += writer.thousands;
        grouped += whole[i];
    }
    return (negative ? writer.minus : std::string()) + grouped
           + (fraction.empty() ? std::string() : writer.decimal + fraction);
}

// The marks of a missing value as the tools write them.
char const* const kMissingMarks[] = {
    "#N/A", "-", "n/a", "N/A", "NA", "NaN", "NULL", "(null)", "\\N", "#DIV/0!", "#VALUE!", "",
    "\xE2\x80\x94", "\xE2\x80\x93", "..", "\"\"",
};

} // namespace

// Single cells as tools write them, between plain ones: the value or the
// gap each gives, the same on every road and in both orientations.
TEST(WrittenValues, CellsAsToolsWriteThemReadAsTheySay)
{
    ZBTempDir work;
    struct Case {
        char const* bytes;
        double value; // kGap for a gap
    } const cases[] = {
        {"\xE2\x88\x92" "3", -3},                              // U+2212, as web pages write it
        {"\xE2\x80\x93" "3.5", -3.5},                          // an en dash for the minus
        {"\xEF\xBC\x8D" "7", -7},                              // a fullwidth minus
        {"1\xC2\xA0" "234", 1234},                             // a no-break space between thousands
        {"1\xE2\x80\xAF" "234\xE2\x80\xAF" "567", 1234567},    // narrow no-break spaces
        {"1\xE2\x80\x89" "234.5", 1234.5},                     // a thin space
        {"\xE2\x88\x92\xE2\x80\xAF" "2\xE2\x80\xAF" "500", -2500},
        {"1 234", 1234},
        {"#N/A", kGap},
        {"#DIV/0!", kGap},
        {"-", kGap},
        {"\xE2\x80\x94", kGap},
        {"n/a", kGap},
        {"N/A", kGap},
        {"NA", kGap},
        {"NaN", kGap},
        {"NULL", kGap},
        {"(null)", kGap},
        {"\\N", kGap},
        {"..", kGap},
        {"\"\"", kGap},
        {"inf", kGap},
        {"", kGap},
        {"12%", 12},
        {"$5", 5},
        {"word", 0},
    };
    std::vector<std::string> cells;
    std::vector<double> meant;
    for (Case const& c : cases) {
        cells.push_back(c.bytes);
        meant.push_back(c.value);
        // A plain value after each, so that no line ends in a gap.
        cells.push_back("1");
        meant.push_back(1);
    }
    expectEveryRoadReads(work, {cells}, {meant}, Reading(), "cells");
}

// Generated tables of values written as each tool writes them, with
// missing values' marks among them: every road reads the values the
// plain numbers give, and gaps for the marks, silently.
TEST(WrittenValues, TablesAsToolsWriteThemReadTheValuesMeant)
{
    std::string const nbsp = "\xC2\xA0";
    std::string const narrowNbsp = "\xE2\x80\xAF";
    std::string const minus = "\xE2\x88\x92";
    Writer const writers[] = {
        {"US spreadsheet", {"\t", L'.', L',', false}, ",", ".", "-"},
        {"US web page", {";", L'.', L',', false}, ",", ".", minus},
        {"German spreadsheet", {";", L',', L'.', false}, ".", ",", "-"},
        {"French spreadsheet", {";", L',', L' ', false}, narrowNbsp, ",", "-"},
        {"French, older", {";", L',', L' ', false}, nbsp, ",", "-"},
        {"French typeset", {";", L',', L' ', false}, nbsp, ",", minus},
        {"Swiss spreadsheet", {";", L'.', L'\'', false}, "'", ".", "-"},
        {"ungrouped, en dash", {";", L'.', L' ', false}, "", ".", "\xE2\x80\x93"},
    };
    ZBTempDir work;
    std::mt19937 random(109);
    for (Writer const& writer : writers) {
        for (int round = 0; round < 6; ++round) {
            int seriesCount = 1 + int(random() % 3);
            int categories = 2 + int(random() % 5);
            bool decimals = round % 2 == 1;
            std::vector<std::vector<std::string>> cells(seriesCount);
            std::vector<std::vector<double>> meant(seriesCount);
            for (int s = 0; s < seriesCount; ++s) {
                for (int i = 0; i < categories; ++i) {
                    // The last value stays present: a line never ends in a
                    // gap, which the batch's text command would drop.
                    if (i + 1 < categories && random() % 5 == 0) {
                        cells[s].push_back(kMissingMarks[random() % (sizeof kMissingMarks / sizeof kMissingMarks[0])]);
                        meant[s].push_back(kGap);
                        continue;
                    }
                    // Magnitudes from units to tens of millions.
                    int64_t whole = int64_t(random() % 100000000) / int64_t(1 + random() % 100000);
                    char canonical[48];
                    if (decimals)
                        snprintf(canonical, sizeof canonical, "%s%lld.%02u", random() % 3 == 0 ? "-" : "",
                                 static_cast<long long>(whole), unsigned(random() % 100));
                    else
                        snprintf(canonical, sizeof canonical, "%s%lld", random() % 3 == 0 ? "-" : "",
                                 static_cast<long long>(whole));
                    double value = 0;
                    ASSERT_GT(zbx_parse_double(canonical, &value), 0);
                    cells[s].push_back(written(canonical, writer));
                    meant[s].push_back(value);
                }
            }
            expectEveryRoadReads(work, cells, meant, writer.reading,
                                 std::string(writer.name) + ", round " + std::to_string(round));
        }
    }
}

// Cells whose reading passes over a sign, brackets or digits are named in
// one warning with their count, in either orientation; cells of the title
// lines are not. The chart is the same as without the warning.
TEST(WrittenValues, CellsReadOtherThanWrittenAreWarnedOfOnce)
{
    ZBTempDir work;
    std::string const file = work.file("d.txt");
    struct Case {
        char const* name;
        std::string bytes;
        std::vector<std::string> options;
        std::string warning;
    } const cases[] = {
        {"an em dash", "Item;a;b\nS;1;\xE2\x80\x94" "5\n", {},
         "the cell '\xE2\x80\x94" "5' (line 2, column 3) of the data file " + file
             + " reads as 5: the dash before its number is not read as a minus (write a minus as '-')"},
        {"minus signs after the numbers, in columns", "Item;S;T\na;5-;1\nb;2;7-\nc;3;4\n", {"-sc"},
         "2 cells of the data file " + file + " read other than they are written, the first '5-' (line 2, column "
             "2), which reads as 5: the minus after its number is not read (write the minus before the number)"},
        {"fullwidth digits", "Item;a;b\nS;1;\xEF\xBC\x91\xEF\xBC\x92\n", {},
         "the cell '\xEF\xBC\x91\xEF\xBC\x92' (line 2, column 3) of the data file " + file
             + " counts as 0: its digits other than 0 to 9 or its fraction sign are not read (write the number "
               "with the digits 0 to 9)"},
        {"a ledger's negatives in brackets", "Item;Amount\nRent;(1,200.50)\nSales;450\nFees;(35)\n", {"-sc", "-ts", ","},
         "2 cells of the data file " + file + " read other than they are written, the first '(1,200.50)' (line 2, "
             "column 2), which reads as 1200.5: the brackets around its number, a ledger's negative, are not read as "
             "a minus (write a negative number with '-' before it)"},
        {"titles", "Item;\xE2\x80\x94" "5;b\n5-;1;2\nT;3;4\n", {}, ""},
        {"marks and minus signs read as written", "Item;a;b;c\nS;\xE2\x88\x92" "5;#N/A;1\xC2\xA0" "234\n", {}, ""},
    };
    for (Case const& c : cases) {
        ASSERT_TRUE(work.write("d.txt", c.bytes));
        CommandLineRead read = readCommandLine(file, c.options);
        ASSERT_TRUE(read.ok) << c.name;
        EXPECT_EQ(read.warning, c.warning) << c.name;
    }

    // The program's own run: one line on standard error, the chart as
    // without it; the batch reads the file without a word.
    TestInstall home;
    ASSERT_TRUE(work.write("d.txt", "Item;a;b;c\nS;4;\xE2\x80\x94" "5;6\nT;1;2-;3\n"));
    ZBCommandResult run = zbRunProgram(home.path(), {"-o", work.file("c.png"), file});
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "klvchart: warning: 2 cells of the data file " + file
                           + " read other than they are written, the first '\xE2\x80\x94" "5' (line 2, column 3), "
                             "which reads as 5: the dash before its number is not read as a minus (write a minus "
                             "as '-')\n");
    EXPECT_EQ(work.read("c.png").substr(0, 4), "\x89PNG");
    // Marks of missing values alone are gaps: no warning calls them words
    // that count as 0.
    ASSERT_TRUE(work.write("d.txt", "Region;Jan;Feb\nNorth;n/a;#N/A\nSouth;-;NaN\n"));
    ZBCommandResult marks = zbRunProgram(home.path(), {"-o", work.file("c.png"), file});
    EXPECT_EQ(marks.status, 0);
    EXPECT_EQ(marks.err.find("count as 0"), std::string::npos) << marks.err;
    ASSERT_TRUE(work.write("d.txt", "Item;a;b;c\nS;4;\xE2\x80\x94" "5;6\nT;1;2-;3\n"));
    ZBCommandResult batched = zbRunBatch(home.path(), {"26", file, "0", "1", "1"});
    EXPECT_EQ(batched.status, 0);
    EXPECT_EQ(batched.out, "0\n");
    EXPECT_EQ(batched.err, "");
}
