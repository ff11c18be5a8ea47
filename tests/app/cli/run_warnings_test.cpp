// The warnings on data the command line reads into a wrong chart, tested
// against mistakes generated from correct tables: every correct table of a
// set of every chart kind, read with the options it is meant to be read
// with, gives its chart silently; every mistake a transformation models
// (a title line above, the table transposed, a header of numbers, a cell
// short or long, European numbers, spaces aligned left and right, a '#'
// header, tabs, commas, a byte-order mark, CR LF, stock prices in another
// order) gives the chart meant, or exactly one warning whose advice (its
// options, and the edit where it says no option reads the table), applied,
// gives the chart meant with no warning. Charts are compared by the names
// and values they hold. The tables are read in process as the command line
// reads them, and through the batch's data file import with the settings
// the options map to; a sample of them runs the program itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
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
#include "chart/document/reading_judge.h"
#include "chart/layout/plot_area_style.h"
#include "advice_follower.h"
#include "program_fixtures.h"
#include "support/temp_dir.h"

using namespace advice;

namespace {

// --- The correct tables -------------------------------------------------------

// A table as a grid of cells and the options that read it as meant.
struct Table {
    std::string name;
    std::string style; // a bundled style, or "" for the default chart
    std::vector<std::vector<std::string>> cells;
    std::vector<std::string> options;
    // How the table is laid: a title column and a corner cell in the first
    // row (header), values that hold spaces, commas or other marks that
    // some transformations cannot keep apart.
    bool header = true;
    bool spaced = false;
    bool commas = false;
    bool singleSeries = false;
    bool stock = false;
    bool paired = false; // XY or bubble
    bool seriesInColumns = false;
    bool titleFlagsGiven = false;
};

std::string joined(Table const& table, std::string const& delimiter, std::string const& end = "\n")
{
    std::string out;
    for (auto const& row : table.cells) {
        for (size_t c = 0; c < row.size(); ++c)
            out += (c ? delimiter : "") + row[c];
        out += end;
    }
    return out;
}

std::string number(double value, int decimals)
{
    char text[32];
    snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A number that follows no step from one argument to the next.
int scrambled(int n)
{
    unsigned x = static_cast<unsigned>(n) * 2654435761u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return static_cast<int>(x % 100000u);
}

// A table of series over categories, series in rows: the corner, category
// names across, a title and values down each row.
Table seriesTable(std::string const& name, std::string const& style, std::vector<std::string> const& categories,
                  std::vector<std::string> const& series, int seed, int decimals = 0, double scale = 100)
{
    Table table;
    table.name = name;
    table.style = style;
    std::vector<std::string> head{"Region"};
    head.insert(head.end(), categories.begin(), categories.end());
    table.cells.push_back(head);
    for (size_t s = 0; s < series.size(); ++s) {
        std::vector<std::string> row{series[s]};
        for (size_t k = 0; k < categories.size(); ++k)
            row.push_back(number(scale + scrambled(seed * 131 + static_cast<int>(s * 37 + k * 11)) % 1000 * scale / 400,
                                 decimals));
        table.cells.push_back(row);
    }
    table.singleSeries = series.size() == 1;
    return table;
}

// The table with rows and columns exchanged, read with -sc.
Table inColumns(Table table)
{
    std::vector<std::vector<std::string>> cells;
    for (size_t c = 0; c < table.cells[0].size(); ++c) {
        std::vector<std::string> row;
        for (auto const& r : table.cells)
            row.push_back(c < r.size() ? r[c] : "");
        cells.push_back(row);
    }
    table.cells = cells;
    table.options.push_back("-sc");
    table.seriesInColumns = true;
    return table;
}

std::vector<std::string> const kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun"};
std::vector<std::string> const kRegions{"North", "South", "East"};

std::vector<Table> correctTables()
{
    std::vector<Table> tables;
    char const* seriesStyles[] = {"", "column", "column-stacked", "bar", "line", "area", "combination", "column-labels"};
    int seed = 1;
    for (char const* style : seriesStyles) {
        tables.push_back(seriesTable(std::string("months, ") + style, style, kMonths, kRegions, seed++));
        tables.push_back(inColumns(seriesTable(std::string("months in columns, ") + style, style, kMonths, kRegions,
                                               seed++)));
    }
    for (char const* style : {"line", "area", "pie", "ring"}) {
        Table t = seriesTable(std::string("one series, ") + style, style, kMonths, {"Sales"}, seed++);
        tables.push_back(t);
        tables.push_back(inColumns(t));
        tables.back().name = std::string("one series in a column, ") + style;
    }
    for (char const* style : {"pie", "ring"}) {
        tables.push_back(seriesTable(std::string("two rings, ") + style, style, {"Laptops", "Phones", "Tablets"},
                                     {"2023", "2024"}, seed++));
        tables.back().cells[1][0] = "Year 2023";
        tables.back().cells[2][0] = "Year 2024";
    }
    // Categories of every kind of name.
    tables.push_back(seriesTable("ISO dates", "line", {"2024-01-02", "2024-01-03", "2024-01-04", "2024-01-05"},
                                 kRegions, seed++));
    tables.push_back(seriesTable("quarters", "", {"Q1 2023", "Q2 2023", "Q3 2023", "Q4 2023"}, kRegions, seed++));
    tables.back().spaced = true;
    tables.push_back(seriesTable("age bands", "", {"0-17", "18-64", "65+"}, kRegions, seed++));
    tables.back().options = {"-tr", "true"};
    tables.back().titleFlagsGiven = true;
    tables.push_back(seriesTable("decimals", "line", kMonths, kRegions, seed++, 2, 1));
    tables.push_back(seriesTable("thousands with spaces", "", kMonths, kRegions, seed++, 0, 4000));
    for (auto& row : tables.back().cells)
        for (size_t c = 1; c < row.size(); ++c)
            if (row[c].size() > 3 && row[0] != "Region")
                row[c].insert(row[c].size() - 3, " ");
    tables.back().spaced = true;
    // Units in the titles: a cell of a number and a unit is read in part.
    tables.push_back(seriesTable("units", "", {"Small (kg)", "Medium (kg)", "Large (kg)"}, kRegions, seed++));
    tables.back().spaced = true;
    // Years as categories, read with -tc true down the first column.
    {
        Table t = inColumns(seriesTable("years down the first column", "line", {"2019", "2020", "2021", "2022", "2023"},
                                        kRegions, seed++));
        t.cells[0][0] = "Year";
        t.options.insert(t.options.end(), {"-tc", "true"});
        t.titleFlagsGiven = true;
        tables.push_back(t);
        Table rows = seriesTable("years across the first row", "column", {"2019", "2020", "2021", "2022"}, kRegions,
                                 seed++);
        rows.options = {"-tr", "true"};
        rows.titleFlagsGiven = true;
        tables.push_back(rows);
    }
    // IDs, and measurements with uneven steps, as values.
    {
        Table ids;
        ids.name = "IDs as category names";
        ids.style = "column";
        ids.cells = {{"ID", "Score", "Time"}, {"1042", "55", "12.5"}, {"2210", "61", "11.9"}, {"3375", "58", "13.2"},
                     {"4120", "70", "10.4"}};
        ids.options = {"-sc", "-tc", "true"};
        ids.seriesInColumns = true;
        ids.titleFlagsGiven = true;
        tables.push_back(ids);
        Table uneven;
        uneven.name = "measurements with uneven steps";
        uneven.style = "line";
        uneven.cells = {{"Depth", "Temperature", "Salinity"}, {"Site A", "12.5", "35.1"}, {"Site B", "11.8", "34.9"},
                        {"Site C", "13.1", "35.4"}};
        tables.push_back(uneven);
        Table visitors;
        visitors.name = "a series of numbers of year size";
        visitors.style = "line";
        visitors.cells = {{"Visitors", "1020", "1100", "1180", "1350"}};
        visitors.header = false;
        tables.push_back(visitors);
        Table percent;
        percent.name = "a first series in percent";
        percent.style = "column";
        percent.cells = {{"Share", "12%", "30%", "58%"}, {"Units", "120", "300", "580"}};
        percent.header = false;
        tables.push_back(percent);
        Table total;
        total.name = "totals with thousands spaces";
        total.style = "";
        total.cells = {{"Total sales"}, {"1 500"}, {"2 750"}, {"1 250"}, {"3 100"}};
        total.header = false;
        total.spaced = true;
        tables.push_back(total);
    }
    // XY, bubble and stock tables as the bundled samples lay them.
    {
        Table xy;
        xy.name = "xy";
        xy.style = "xy";
        xy.cells = {{"x", "Beach kiosk X", "Beach kiosk Y", "Park kiosk X", "Park kiosk Y"}};
        for (int i = 0; i < 5; ++i)
            xy.cells.push_back({std::to_string(i + 1), std::to_string(14 + 3 * i), std::to_string(310 + 57 * i % 90),
                                std::to_string(12 + 4 * i), std::to_string(180 + 31 * i % 70)});
        xy.options = {"-sc", "-tc", "true"};
        xy.seriesInColumns = true;
        xy.paired = true;
        xy.titleFlagsGiven = true;
        tables.push_back(xy);
        Table bubble = xy;
        bubble.name = "bubble";
        bubble.style = "bubble";
        bubble.cells = {{"", "Stores X", "Stores Y", "Stores size"}};
        for (int i = 0; i < 5; ++i)
            bubble.cells.push_back({"P" + std::to_string(i + 1), std::to_string(10 + 3 * i),
                                    std::to_string(40 + 17 * i % 30), std::to_string(5 + i)});
        bubble.options = {"-sc"};
        bubble.titleFlagsGiven = false;
        tables.push_back(bubble);
        Table stock;
        stock.name = "stock";
        stock.style = "stock";
        stock.cells = {{"Date", "Open", "High", "Low", "Close"}};
        for (int i = 0; i < 6; ++i) {
            int open = 100 + (i * 37) % 11;
            int close = 100 + (i * 53) % 13;
            stock.cells.push_back({"2024-03-0" + std::to_string(i + 1), std::to_string(open),
                                   std::to_string((open > close ? open : close) + 3 + i % 2),
                                   std::to_string((open < close ? open : close) - 2 - i % 3), std::to_string(close)});
        }
        stock.options = {"-sc"};
        stock.seriesInColumns = true;
        stock.stock = true;
        tables.push_back(stock);
    }
    // Tables of other sizes: one category, many series; two categories.
    tables.push_back(seriesTable("one category of columns", "column", {"2024"}, kRegions, seed++));
    tables.back().cells[0][1] = "Total";
    tables.push_back(seriesTable("two categories", "bar", {"Before", "After"}, kRegions, seed++));
    tables.push_back(seriesTable("long", "line", {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep",
                                                  "Oct", "Nov", "Dec"},
                                 {"North", "South"}, seed++));
    tables.push_back(inColumns(seriesTable("negative values", "column", kMonths, kRegions, seed++)));
    for (auto& row : tables.back().cells)
        for (size_t c = 1; c < row.size(); ++c)
            if (row[0] != "Region" && (row[c][0] != '-'))
                row[c] = "-" + row[c];
    return tables;
}

// --- The mistakes ---------------------------------------------------------------

// A mistake made from a correct table: the text a user writes, the options
// the user gives, and the options that read it as meant (the correct
// table's, with the title flags that its header now needs).
struct Mistake {
    std::string text;
    std::vector<std::string> options;
    std::vector<std::string> meantOptions; // empty: the correct table's
    std::string meantText;                 // empty: the correct table's text
    bool applies = true;
};

// No mistake: the table cannot hold it.
Mistake notMade()
{
    return Mistake{{}, {}, {}, {}, false};
}

// The table rewritten with the table's own options: before it, then its
// cells joined by delimiter, each line ended by end.
Mistake rewritten(Table const& t, std::string const& before, std::string const& delimiter,
                  std::string const& end = "\n")
{
    Mistake m;
    m.text = before + joined(t, delimiter, end);
    m.options = t.options;
    return m;
}

// The header's category names replaced by names written as numbers: the
// meant chart takes them as titles.
Mistake numberHeader(Table const& t, std::vector<std::string> const& names)
{
    Mistake m;
    if (!t.header || t.paired || t.stock || t.titleFlagsGiven)
        return notMade();
    Table changed = t;
    bool columns = t.seriesInColumns;
    size_t count = columns ? changed.cells.size() - 1 : changed.cells[0].size() - 1;
    // Two numbers always make a step: only years tell two categories from
    // two values.
    if (count > names.size() || count < 2 || (count < 3 && names[0] != "2015"))
        return notMade();
    for (size_t k = 0; k < count; ++k) {
        if (columns)
            changed.cells[k + 1][0] = names[k];
        else
            changed.cells[0][k + 1] = names[k];
    }
    m.text = joined(changed, ";");
    m.options = t.options;
    m.meantText = m.text;
    m.meantOptions = t.options;
    m.meantOptions.insert(m.meantOptions.end(), {columns ? "-tc" : "-tr", "true"});
    return m;
}

// Spaces between the fields, each padded to its column's width: on the
// left of the fields (right) or after them.
std::string padded(Table const& t, bool right, std::string const& before = "")
{
    std::vector<size_t> widths(t.cells[0].size(), 0);
    for (auto const& row : t.cells)
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    std::string out;
    for (size_t r = 0; r < t.cells.size(); ++r) {
        auto const& row = t.cells[r];
        std::string line = r == 0 ? before : "";
        for (size_t c = 0; c < row.size(); ++c) {
            std::string cell = row[c].empty() ? "-" : row[c];
            std::string pad(widths[c] + 2 - cell.size(), ' ');
            if (right)
                line += pad + cell;
            else
                line += (c ? " " : "") + cell + (c + 1 < row.size() ? pad.substr(1) : "");
        }
        out += line + "\n";
    }
    return out;
}

bool anyCell(Table const& t, char c)
{
    for (auto const& row : t.cells)
        for (auto const& cell : row)
            if (cell.find(c) != std::string::npos)
                return true;
    return false;
}

// The table written with spaces between its fields (padded(), the first
// line after before), its empty cells written "-": the meant chart is that
// of the table with those cells. None for a table whose cells hold spaces,
// and no '#' header for a table of one line.
Mistake spacedMistake(Table const& t, bool right, std::string const& before)
{
    if (t.spaced || anyCell(t, ' ') || (!before.empty() && t.cells.size() < 2))
        return notMade();
    Mistake m;
    m.text = padded(t, right, before);
    m.options = t.options;
    Table meant = t;
    for (auto& row : meant.cells)
        for (auto& cell : row)
            if (cell.empty())
                cell = "-";
    m.meantText = joined(meant, ";");
    return m;
}

struct Transformation {
    char const* name;
    Mistake (*make)(Table const&);
};

std::vector<std::string> const kYears{"2015", "2016", "2017", "2018", "2019", "2020", "2021", "2022",
                                      "2023", "2024", "2025", "2026"};
std::vector<std::string> const kCounts{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
std::vector<std::string> const kSigned{"-2", "-1", "0", "+1", "+2", "+3"};
std::vector<std::string> const kRanges{"0-9", "10-19", "20-29", "30-39", "40-49", "50+"};
std::vector<std::string> const kPercents{"10%", "20%", "30%", "40%", "50%", "60%"};


Transformation const kTransformations[] = {
    {"a title line above", [](Table const& t) { return rewritten(t, "Sales report 2024\n", ";"); }},
    {"a title line of delimiters above", [](Table const& t) { return rewritten(t, "Sales report;;;\n", ";"); }},
    {"transposed", [](Table const& t) {
         // Another correct table where the chart kind draws both ways:
         // only tables of one series, and XY, bubble and stock tables. The
         // user keeps the options of the table as first written.
         if (!t.singleSeries && !t.paired && !t.stock)
             return notMade();
         Mistake m;
         Table flipped = inColumns(t);
         m.text = joined(flipped, ";");
         m.options = t.options;
         return m;
     }},
    {"years as the header", [](Table const& t) { return numberHeader(t, kYears); }},
    {"months as numbers in the header", [](Table const& t) { return numberHeader(t, kCounts); }},
    {"signed numbers in the header", [](Table const& t) { return numberHeader(t, kSigned); }},
    {"ranges in the header", [](Table const& t) { return numberHeader(t, kRanges); }},
    {"percents in the header", [](Table const& t) { return numberHeader(t, kPercents); }},
    {"a header a cell short", [](Table const& t) {
         Mistake m;
         // One category under a title of its own is a title line above.
         if (!t.header || t.cells[0][0].empty() || t.seriesInColumns || t.paired || t.cells[0].size() < 3)
             return notMade();
         Table changed = t;
         changed.cells[0].erase(changed.cells[0].begin());
         m.text = joined(changed, ";");
         m.options = t.options;
         return m;
     }},
    {"a header a cell long over untitled rows", [](Table const& t) {
         // The rows lost their titles, the first row kept its corner.
         Mistake m;
         if (!t.header || t.paired || t.stock || t.seriesInColumns || t.cells[0][0].empty())
             return notMade();
         Table changed = t;
         Table meant = t;
         for (size_t r = 1; r < changed.cells.size(); ++r) {
             changed.cells[r].erase(changed.cells[r].begin());
             meant.cells[r].erase(meant.cells[r].begin());
         }
         meant.cells[0].erase(meant.cells[0].begin());
         m.text = joined(changed, ";");
         m.options = t.options;
         m.meantText = joined(meant, ";");
         m.meantOptions = t.options;
         return m;
     }},
    {"European numbers", [](Table const& t) {
         Mistake m;
         if (t.spaced || !anyCell(t, '.'))
             return notMade();
         Table changed = t;
         for (auto& row : changed.cells)
             for (auto& cell : row)
                 for (char& c : cell)
                     if (c == '.')
                         c = ',';
         m.text = joined(changed, ";");
         m.options = t.options;
         m.meantText = joined(t, ";");
         return m;
     }},
    {"European thousands", [](Table const& t) {
         Mistake m;
         // Tables of integers only: a table that mixes the two forms is no
         // table of one number format.
         if (t.spaced || t.paired || anyCell(t, '.'))
             return notMade();
         Table changed = t;
         Table meant = t;
         for (size_t r = 0; r < changed.cells.size(); ++r)
             for (size_t c = 0; c < changed.cells[r].size(); ++c) {
                 std::string& cell = changed.cells[r][c];
                 bool digits = !cell.empty() && cell.find_first_not_of("-0123456789") == std::string::npos
                               && cell.size() <= 4 && (r > 0 || !t.header);
                 if (!digits || (t.header && c == 0))
                     continue;
                 std::string whole = std::to_string(std::stoi(cell) * 1000 + 500 + (int)(r * 7 + c));
                 meant.cells[r][c] = whole + ".25";
                 std::string dotted = whole;
                 for (size_t at = dotted.size(); at > 3; at -= 3)
                     dotted.insert(at - 3, ".");
                 cell = dotted + ",25";
             }
         m.text = joined(changed, ";");
         m.options = t.options;
         m.meantText = joined(meant, ";");
         return m;
     }},
    {"spaces aligned left", [](Table const& t) { return spacedMistake(t, false, ""); }},
    {"spaces aligned right", [](Table const& t) { return spacedMistake(t, true, ""); }},
    {"a '#' header over spaces", [](Table const& t) { return spacedMistake(t, false, "# "); }},
    {"tabs", [](Table const& t) { return rewritten(t, "", "\t"); }},
    {"commas", [](Table const& t) { return anyCell(t, ',') ? notMade() : rewritten(t, "", ","); }},
    {"an Excel sep line", [](Table const& t) { return anyCell(t, ',') ? notMade() : rewritten(t, "sep=,\n", ","); }},
    {"a byte-order mark", [](Table const& t) { return rewritten(t, "\xEF\xBB\xBF", ";"); }},
    {"CR LF", [](Table const& t) { return rewritten(t, "", ";", "\r\n"); }},
    {"a delimiter at the end of every line", [](Table const& t) { return rewritten(t, "", ";", ";\n"); }},
    {"a delimiter at the start of every line", [](Table const& t) {
         // Every line but the first begins after the end of the one before.
         Mistake m = rewritten(t, ";", ";", "\n;");
         m.text.pop_back();
         return m;
     }},
    {"stock prices in another order", [](Table const& t) {
         Mistake m;
         if (!t.stock)
             return notMade();
         Table changed = t;
         for (auto& row : changed.cells)
             std::swap(row[2], row[4]), std::swap(row[3], row[4]);
         m.text = joined(changed, ";");
         m.options = t.options;
         return m;
     }},
};

} // namespace

// Every correct table gives its chart without a warning, on the command
// line and through the batch; every mistake made of it gives the chart
// meant, or one warning whose advice gives it, on both roads.
TEST(DataWarnings, MistakesMadeFromCorrectTablesAreReadRightOrWarnedWithAdviceThatReadsThem)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    std::string file = dir.path() + "/table.txt";
    std::vector<Table> tables = correctTables();
    Outcomes outcomes;
    int notApplied = 0;
    std::map<std::string, int> perTransformation;
    for (Table const& table : tables) {
        std::string text = joined(table, ";");
        Read meant = readCommandLine(table.style, text, table.options, file);
        ASSERT_TRUE(meant.ok) << table.name;
        EXPECT_EQ(meant.warning, "") << table.name << "\n" << text;
        EXPECT_EQ(readBatch(table.style, file, table.options), meant.chart) << table.name << ": the batch";
        for (Transformation const& transformation : kTransformations) {
            Mistake mistake = transformation.make(table);
            if (!mistake.applies) {
                ++notApplied;
                continue;
            }
            std::string label = table.name + " / " + transformation.name;
            std::string wanted = meant.chart;
            if (!mistake.meantText.empty() || !mistake.meantOptions.empty()) {
                Read m = readCommandLine(table.style, mistake.meantText.empty() ? text : mistake.meantText,
                                         mistake.meantOptions.empty() ? table.options : mistake.meantOptions, file);
                wanted = m.chart;
            }
            Outcome outcome = followWarning(label, table.style, mistake.text, mistake.options, wanted, file);
            EXPECT_NE(outcome, kNoAdvice) << label;
            outcomes.add(outcome);
            ++perTransformation[transformation.name];
        }
    }
    EXPECT_GE(perTransformation.size(), 15u);
    printf("correct tables %zu; mistakes: %s (%d not made: the table cannot hold them)\n", tables.size(),
           outcomes.text().c_str(), notApplied);
}

// Tables as users write them that were once read wrong, or warned with
// advice that, followed, drew another wrong chart: each gives the chart
// meant, or one warning whose every named reading, followed as worded,
// runs silent and one of which gives it. Rows that read both ways are
// silent or named as both.
TEST(DataWarnings, TablesAsUsersWriteThemGiveTheChartMeantOrCheckedAdvice)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    std::string file = dir.path() + "/table.txt";
    std::string const prices = "2024-02-01,100.00,102.63,99.70,102.17,101.14,4883235\n"
                               "2024-02-02,102.17,103.50,101.20,103.10,102.06,5123400\n"
                               "2024-02-05,103.10,104.00,102.00,102.50,101.47,4011200\n";
    std::string const meantPrices = "Date;Open;High;Low;Close\n2024-02-01;100.00;102.63;99.70;102.17\n"
                                    "2024-02-02;102.17;103.50;101.20;103.10\n2024-02-05;103.10;104.00;102.00;102.50\n";
    std::string const regions = "region;jan;feb\nnorth;12;15\nsouth;9;14\n";
    std::string const table = "Region;Jan;Feb\nNorth;12;15\nSouth;9;14\n";
    // A table longer than the judge's head: its end is judged in its tail.
    std::string longTable = "Region;Jan;Feb\n";
    for (int i = 0; i < 60; ++i)
        longTable += "R" + std::to_string(i) + ";" + std::to_string(10 + i % 7) + ";" + std::to_string(20 + i % 5) + "\n";
    struct Case {
        char const* name;
        std::string style;
        std::string text;
        std::vector<std::string> options;
        std::string meantText; // read with meantOptions, the chart meant
        std::vector<std::string> meantOptions;
        // 1: the warning names -ts , first (whole numbers beside the marked
        // ones make them thousands), and -ds , after it, as no cell tells;
        // 2: it names both; 0: either.
        int thousands;
    } const cases[] = {
        {"US thousands", "pie", "Item;Cost\nRent;1,200\nFood;450\nTravel;1,050\n", {"-sc"},
         "Item;Cost\nRent;1200\nFood;450\nTravel;1050\n", {"-sc"}, 1},
        {"US thousands with a dollar", "pie", "Item;Cost\nRent;$1,200\nFood;$450\nTravel;$1,050\n", {"-sc"},
         "Item;Cost\nRent;1200\nFood;450\nTravel;1050\n", {"-sc"}, 1},
        {"thousands of thousands", "pie", "Item;Cost\nRent;12,000\nFood;4,500\n", {"-sc"},
         "Item;Cost\nRent;12000\nFood;4500\n", {"-sc"}, 2},
        {"a tab file from a US spreadsheet", "pie", "Item\tCost\nRent\t1,200\nFood\t450\nTravel\t1,050\n", {"-sc"},
         "Item;Cost\nRent;1200\nFood;450\nTravel;1050\n", {"-sc"}, 1},
        {"every mark before three digits", "column", "Region;Q1;Q2;Q3;Q4\nNorth;1,200;1,350;1,100;12,500\n", {},
         "Region;Q1;Q2;Q3;Q4\nNorth;1200;1350;1100;12500\n", {}, 2},
        {"German thousands without decimals", "pie", "Item;Cost\nRent;\xE2\x82\xAC" "1.200\nFood;\xE2\x82\xAC" "450\n"
         "Travel;\xE2\x82\xAC" "1.050\n", {"-sc"}, "Item;Cost\nRent;1200\nFood;450\nTravel;1050\n", {"-sc"}, 0},
        {"Swiss thousands", "pie", "Item;Cost\nRent;1'553'423\nFood;45'000\n", {"-sc"},
         "Item;Cost\nRent;1553423\nFood;45000\n", {"-sc"}, 0},
        {"the README's spaced table", "column", "Region Sales\nNorth 1 500\nSouth 2 250\n", {"-sc"},
         "Region;Sales\nNorth;1500\nSouth;2250\n", {"-sc"}, 0},
        {"an XY table sharing one X column", "xy", "x;A;B\n1;2;3\n2;4;5\n3;6;7\n", {"-sc"},
         "A;A;B;B\n1;2;1;3\n2;4;2;5\n3;6;3;7\n", {"-sc"}, 0},
        {"a database client's text", "column", " region | jan | feb \n--------+-----+-----\n north  |  12 |  15\n"
         " south  |   9 |  14\n(2 rows)\n\n", {}, regions, {}, 0},
        {"a box table", "column", "+--------+-----+-----+\n| region | jan | feb |\n+--------+-----+-----+\n"
         "| north  |  12 |  15 |\n| south  |   9 |  14 |\n+--------+-----+-----+\n2 rows in set (0.00 sec)\n", {},
         regions, {}, 0},
        {"markdown", "column", "| region | jan | feb |\n|---|---|---|\n| north | 12 | 15 |\n| south | 9 | 14 |\n", {},
         regions, {}, 0},
        {"a notes line under an empty line", "column", table + "\nSource: company data 2024\n", {}, table, {}, 0},
        {"a notes line below the table", "column", table + "Source: company data 2024\n", {}, table, {}, 0},
        {"a notes line below a long table", "column", longTable + "\nSource: company data 2024\n", {}, longTable, {},
         false},
        {"two tables one under the other", "column", table + "\nRegion;Mar;Apr\nNorth;13;16\nSouth;10;12\n", {},
         table, {}, 0},
        {"a comma header over rows of semicolons", "column", "Region,Jan,Feb\nNorth;12;15\nSouth;9;14\n", {}, table,
         {}, 0},
        {"a price download of seven columns", "stock", "Date,Open,High,Low,Close,Adj Close,Volume\n" + prices,
         {"-sc", "-d", ","}, meantPrices, {"-sc"}, 0},
        {"months and profits in spaced columns", "line", "Month Profit\n1 -120\n2 -340\n3 -650\n4 -200\n", {"-sc"},
         "Month;Profit\n1;-120\n2;-340\n3;-650\n4;-200\n", {"-sc", "-tc", "true"}, 0},
        {"a right-aligned space table", "column", "   Region   Jan   Feb\n    North    12    15\n    South     9    14\n",
         {}, table, {}, 0},
        {"two delimiters at every line's end", "column", "Region;Jan;Feb;;\nNorth;12;15;;\nSouth;9;14;;\n", {}, table,
         {}, 0},
        {"a units row", "column", "City;Temp;Rain\n;\xC2\xB0" "C;mm\nOslo;5;60\nRome;15;70\n", {"-sc"},
         "City;Temp \xC2\xB0" "C;Rain mm\nOslo;5;60\nRome;15;70\n", {"-sc"}, 0},
        {"two header rows", "column", ";2023;2023;2024;2024\nRegion;H1;H2;H1;H2\nNorth;1;2;3;4\nSouth;5;6;7;8\n", {},
         "Region;2023 H1;2023 H2;2024 H1;2024 H2\nNorth;1;2;3;4\nSouth;5;6;7;8\n", {"-tr", "true"}, 0},
        {"a repeated header", "column", table + "Region;Jan;Feb\nEast;3;4\n", {},
         "Region;Jan;Feb\nNorth;12;15\nSouth;9;14\nEast;3;4\n", {}, 0},
        {"a data frame's index column", "column", ",Region,Jan,Feb\n0,North,12,15\n1,South,9,14\n2,East,3,4\n",
         {"-d", ","}, "Region;Jan;Feb\nNorth;12;15\nSouth;9;14\nEast;3;4\n", {}, 0},
        {"an empty spreadsheet column", "column", "Region;Jan;;Feb\nNorth;12;;15\nSouth;9;;14\n", {}, table, {}, 0},
        {"a minus sign of a word processor", "column", "Item;Change\nA;5\nB;\xE2\x88\x92" "3\nC;2\n", {"-sc"},
         "Item;Change\nA;5\nB;-3\nC;2\n", {"-sc"}, 0},
        {"no-break spaces between thousands", "pie", "Item;Cost\nRent;1\xC2\xA0" "234\nFood;450\n", {"-sc"},
         "Item;Cost\nRent;1234\nFood;450\n", {"-sc"}, 0},
        {"missing values as #N/A, - and n/a", "column", "Region;Jan;Feb;Mar\nNorth;12;#N/A;11\nSouth;9;-;n/a\n", {},
         "Region;Jan;Feb;Mar\nNorth;12;;11\nSouth;9;;\n", {}, 0},
        // Rows that read both ways: silent, or both named; values meant.
        {"income over tax", "bar", "Income;1900\nTax;120\n", {}, "Income;1900\nTax;120\n", {}, 0},
        {"defects over hours", "column", "Defects;0;1;2;3\nHours;8;7;9;8\n", {}, "Defects;0;1;2;3\nHours;8;7;9;8\n",
         {"-tr", "false"}, 0},
        {"deltas over levels", "line", "Delta;-1;0;1;2\nLevel;50;48;52;51\n", {}, "Delta;-1;0;1;2\nLevel;50;48;52;51\n",
         {"-tr", "false"}, 0},
        {"rents over heating", "column", "Rent;1850;1860;1870;1880\nHeating;120;130;125;140\n", {},
         "Rent;1850;1860;1870;1880\nHeating;120;130;125;140\n", {"-tr", "false"}, 0},
        {"changes over levels", "line", "Change;+1;+2;+3;+4\nLevel;50;48;52;51\n", {},
         "Change;+1;+2;+3;+4\nLevel;50;48;52;51\n", {"-tr", "false"}, 0},
        {"years of step 3", "column", "S;2000;2003;2006;2009\nA;5;6;7;8\n", {}, "S;2000;2003;2006;2009\nA;5;6;7;8\n",
         {"-tr", "true"}, 0},
        {"a year column with gaps", "line", "Year;Sales\n2016;120\n2018;135\n2019;128\n2022;150\n", {"-sc"},
         "Year;Sales\n2016;120\n2018;135\n2019;128\n2022;150\n", {"-sc", "-tc", "true"}, 0},
    };
    Outcomes outcomes;
    for (Case const& c : cases) {
        Read meant = readCommandLine(c.style, c.meantText, c.meantOptions, file);
        ASSERT_TRUE(meant.ok) << c.name;
        ASSERT_EQ(meant.warning, "") << c.name;
        Outcome outcome = followWarning(c.name, c.style, c.text, c.options, meant.chart, file);
        EXPECT_NE(outcome, kNoAdvice) << c.name;
        outcomes.add(outcome);
        if (c.thousands != 0) {
            Read read = readCommandLine(c.style, c.text, c.options, file);
            size_t thousands = read.warning.find("-ts ,"), decimals = read.warning.find("-ds ,");
            EXPECT_NE(thousands, std::string::npos) << c.name << ": " << read.warning;
            EXPECT_NE(decimals, std::string::npos) << c.name << ": " << read.warning;
            if (c.thousands == 1) {
                EXPECT_LT(thousands, decimals) << c.name << ": " << read.warning;
            }
        }
    }
    printf("%s\n", outcomes.text().c_str());
    // A bubble table without its sizes: no option and no edit reads it, and
    // none is named; what to give it is.
    Read bubble = readCommandLine("bubble", "X;Y\n1;2\n2;3\n3;5\n", {"-sc"}, file);
    EXPECT_EQ(bubble.warning.find("read it with"), std::string::npos) << bubble.warning;
    EXPECT_NE(bubble.warning.find("no option reads it: give every series its 3 columns"), std::string::npos)
        << bubble.warning;
}

namespace {

// A column of monthly values from 200 that passes 1000 at the line given
// (from 1, its first line the titles), each number written by write.
std::string monthlyTable(int lines, int thousandsFrom, std::string (*write)(int), char delimiter = ';')
{
    std::string text = std::string("Month") + delimiter + "Sales\n";
    for (int i = 2; i <= lines; ++i) {
        int month = i + 2;
        char date[16];
        snprintf(date, sizeof date, "%d-%02d", 2020 + month / 12, month % 12 + 1);
        int value = i < thousandsFrom ? 200 + (i * 19) % 780 : 1000 + (i * 23) % 900;
        text += date + std::string(1, delimiter) + write(value) + "\n";
    }
    return text;
}

std::string plainNumber(int value)
{
    return std::to_string(value);
}

std::string usNumber(int value)
{
    return value < 1000 ? std::to_string(value)
                        : std::to_string(value / 1000) + "," + std::string(3 - std::to_string(value % 1000).size(), '0')
                              + std::to_string(value % 1000);
}

std::string germanNumber(int value)
{
    std::string us = usNumber(value);
    for (char& c : us)
        if (c == ',')
            c = '.';
    return us;
}

} // namespace

// Tables whose fault first stands past the lines the judge reads of their
// head (past line 40, past 8 KB, in the last lines), and tables of the
// shapes data tools write: one warning names the first cell or line that
// shows the fault, and its advice, followed as worded on the whole text,
// gives the chart meant, silently. Correct tables are silent, or name two
// readings of their first line, and are never told to read otherwise.
TEST(DataWarnings, FactsOfTheWholeTextAreWarnedOfAndCorrectTablesKeepTheirReading)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    std::string file = dir.path() + "/table.txt";
    std::string us61 = monthlyTable(62, 44, usNumber);
    std::string plain61 = monthlyTable(62, 44, plainNumber);
    std::string tabs = monthlyTable(62, 44, usNumber, '\t');
    // Rates with a decimal comma first written at line 52.
    std::string rates = "Month;Rate\n";
    std::string meantRates = rates;
    for (int i = 0; i < 60; ++i) {
        std::string whole = std::to_string(5 + i % 3);
        std::string tenth = i >= 50 ? std::to_string(i % 9 + 1) : "";
        rates += "M" + std::to_string(i) + ";" + whole + (tenth.empty() ? "" : "," + tenth) + "\n";
        meantRates += "M" + std::to_string(i) + ";" + whole + (tenth.empty() ? "" : "." + tenth) + "\n";
    }
    // One row whose thousands start past 8 KB.
    std::string wide = "Sales", meantWide = "Sales";
    for (int i = 0; i < 2200; ++i) {
        int value = i < 2100 ? 100 + (i * 37) % 899 : 1000 + (i * 37) % 999;
        wide += ";" + usNumber(value);
        meantWide += ";" + std::to_string(value);
    }
    wide += "\n";
    meantWide += "\n";
    // Tables of 100 lines whose last lines hold thousands.
    auto lastLines = [](int marked, std::string (*write)(int)) {
        std::string text = "Day;Visitors\n";
        for (int i = 1; i < 100; ++i)
            text += "D" + std::to_string(i) + ";" + write(i >= 100 - marked ? 1200 + i : 300 + i * 5) + "\n";
        return text;
    };
    // A long table with notes below it after an empty line.
    std::string noted = "Region;Jan;Feb\n";
    for (int i = 0; i < 2000; ++i)
        noted += "R" + std::to_string(i) + ";" + std::to_string(10 + i % 7) + ";" + std::to_string(20 + i % 5) + "\n";
    std::string meantNoted = noted;
    noted += "\n";
    for (int i = 0; i < 8; ++i)
        noted += "Note " + std::to_string(i + 1) + ": from the sales system, figures in units\n";
    std::string const quotedPrices = "Date,Open,High,Low,Close\n2024-03-04,\"1,175.50\",\"1,190.25\",\"1,168.00\",\"1,185.75\"\n"
                                     "2024-03-05,\"1,185.75\",\"1,199.00\",\"1,180.10\",\"1,190.00\"\n"
                                     "2024-03-06,\"1,190.00\",\"1,195.50\",\"1,170.25\",\"1,172.40\"\n";
    std::string const meantPrices = "Date;Open;High;Low;Close\n2024-03-04;1175.50;1190.25;1168.00;1185.75\n"
                                    "2024-03-05;1185.75;1199.00;1180.10;1190.00\n"
                                    "2024-03-06;1190.00;1195.50;1170.25;1172.40\n";
    std::string const mark = "\xEF\xBB\xBF";
    struct Case {
        char const* name;
        std::string style;
        std::string text;
        std::vector<std::string> options;
        std::string meantText; // read with meantOptions, the chart meant
        std::vector<std::string> meantOptions;
        std::string words; // words the warning holds
    } const cases[] = {
        {"US thousands first past line 40", "line", us61, {"-sc"}, plain61, {"-sc"},
         "line 44, column 2: '" + usNumber(1000 + (44 * 23) % 900) + "' is read as 1; 18 more cells like it"},
        {"US thousands with tabs", "line", tabs, {"-sc", "-d", "\\t"}, plain61, {"-sc"}, "read it with -ts ,"},
        {"German thousands under a head of whole numbers", "line", monthlyTable(62, 44, germanNumber), {"-sc"},
         plain61, {"-sc"}, "read it with -ds , -ts ."},
        {"a decimal comma first written late", "line", rates, {"-sc"}, meantRates, {"-sc"}, "read it with -ds ,"},
        {"one row whose thousands start past 8 KB", "line", wide, {}, meantWide, {}, "column 2102"},
        {"thousands in the last 8 lines of 100", "column", lastLines(8, usNumber), {"-sc"},
         lastLines(8, plainNumber), {"-sc"}, "read it with -ts ,"},
        {"thousands in the last 12 lines of 100", "column", lastLines(12, usNumber), {"-sc"},
         lastLines(12, plainNumber), {"-sc"}, "read it with -ts ,"},
        {"thousands in the last 20 lines of 100", "column", lastLines(20, usNumber), {"-sc"},
         lastLines(20, plainNumber), {"-sc"}, "read it with -ts ,"},
        {"eight notes below a table of 2000 lines after an empty line", "column", noted, {"-sc"}, meantNoted,
         {"-sc"}, "remove every line from line 2002 on"},
        {"a price download with quoted thousands", "stock", quotedPrices, {}, meantPrices, {"-sc"},
         "save the table with tabs"},
        {"a price download with quoted thousands read at commas", "stock", quotedPrices, {"-sc", "-d", ","},
         meantPrices, {"-sc"}, "then read it with -d '\\t' -ts ,"},
        {"quoted thousands as spreadsheets save them", "column", "Region,Q1,Q2\nNorth,\"1,234\",\"2,345\"\n"
         "South,\"3,456\",\"4,567\"\n", {"-d", ","}, "Region;Q1;Q2\nNorth;1234;2345\nSouth;3456;4567\n", {},
         "every ',' outside them made a tab"},
        {"R's printed data frame", "column", "  year value\n1 2019   5.5\n2 2020   6.1\n3 2021   6.8\n4 2022   7.2\n",
         {"-sc"}, "year;value\n2019;5.5\n2020;6.1\n2021;6.8\n2022;7.2\n", {"-sc", "-tc", "true"},
         "remove column 1 of every line"},
        {"pandas' printed data frame", "line", "   year  value\n0  2019    5.5\n1  2020    6.1\n2  2021    6.8\n",
         {"-sc"}, "year;value\n2019;5.5\n2020;6.1\n2021;6.8\n", {"-sc", "-tc", "true"},
         "remove column 1 of every line"},
        {"a pandas CSV of one row with its index", "column", ",Region,Jan,Feb,Mar\n0,North,1120.50,1130.25,1099.75\n",
         {"-d", ","}, "Region;Jan;Feb;Mar\nNorth;1120.50;1130.25;1099.75\n", {}, "remove column 1 of every line"},
        {"R's write.csv with quoted names", "column",
         "\"Product\",\"2021\",\"2022\",\"2023\"\n\"Laptop\",1099.99,1149.50,1199.00\n\"Phone\",799.00,829.50,849.99\n",
         {"-d", ","},
         "\"Product\",\"2021\",\"2022\",\"2023\"\n\"Laptop\",1099.99,1149.50,1199.00\n\"Phone\",799.00,829.50,849.99\n",
         {"-d", ",", "-tr", "true"}, "reads both ways"},
        {"R's XY export", "xy", "\"\",\"x\",\"y\"\n\"1\",1.2,3.4\n\"2\",2.1,4.4\n\"3\",3.3,5.1\n\"4\",4.0,6.2\n",
         {"-sc", "-d", ","}, "\"x\";\"y\"\n1.2;3.4\n2.1;4.4\n3.3;5.1\n4.0;6.2\n", {"-sc"},
         "remove column 1 of every line"},
        {"a units row under long names", "column",
         "Region;January sales;February sales;March sales;April sales\n;units;units;units;units\nNorth;1;2;3;4\n"
         "South;2;3;4;5\n",
         {}, "Region;January sales units;February sales units;March sales units;April sales units\nNorth;1;2;3;4\n"
         "South;2;3;4;5\n",
         {}, "'Region;January sales units;February sales units;March sales units;April sales units'"},
        {"two delimiters at every line's end", "column", "Region;Jan;Feb;;\nNorth;12;15;;\nSouth;9;14;;\n", {},
         "Region;Jan;Feb\nNorth;12;15\nSouth;9;14\n", {}, "remove every ';' at the end of every line"},
        {"a '#' header", "line", "# x y\n1 2.5\n2 4.1\n3 6.3\n", {},
         "x;y\n1;2.5\n2;4.1\n3;6.3\n", {"-sc", "-tc", "true"}, "remove '# ' at the start of the first line"},
        {"a markdown table behind two byte-order marks", "column",
         mark + mark + "| region | jan | feb |\n|---|---|---|\n| north | 12 | 15 |\n| south | 9 | 14 |\n", {},
         "region;jan;feb\nnorth;12;15\nsouth;9;14\n", {}, "-d '|'"},
        {"a date per row", "line", "Date;Visitors;Signups\n2024-01-01;1523;87\n2024-01-02;1610;92\n"
         "2024-01-03;1580;90\n2024-01-04;1700;101\n", {},
         "Date;Visitors;Signups\n2024-01-01;1523;87\n2024-01-02;1610;92\n2024-01-03;1580;90\n2024-01-04;1700;101\n",
         {"-sc"}, "read it with -sc"},
        {"an XY table sharing one X column", "xy", "x;A;B\n1;2;3\n2;4;5\n3;6;8\n", {"-sc"},
         "A;A;B;B\n1;2;1;3\n2;4;2;5\n3;6;3;8\n", {"-sc"}, "own copy of the X values"},
        {"years over a slowly moving series", "column", "Year;2019;2020;2021;2022\n"
         "Population (thousands);8120;8205;8290;8340\n", {},
         "Year;2019;2020;2021;2022\nPopulation (thousands);8120;8205;8290;8340\n", {"-tr", "true"},
         "reads both ways"},
        {"years down a column beside sales", "column", "Year;Sales\n2019;2100\n2020;2150\n2021;2200\n", {"-sc"},
         "Year;Sales\n2019;2100\n2020;2150\n2021;2200\n", {"-sc", "-tc", "true"}, "reads both ways"},
        {"a pie's year over its slices", "pie", "Product;2023\nLaptops;420\nPhones;380\n", {"-sc"},
         "Product;2023\nLaptops;420\nPhones;380\n", {"-sc", "-tr", "true"}, "reads both ways"},
    };
    Outcomes outcomes;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Read meant = readCommandLine(c.style, c.meantText, c.meantOptions, file);
        ASSERT_TRUE(meant.ok);
        ASSERT_EQ(meant.warning, "");
        Read read = readCommandLine(c.style, c.text, c.options, file);
        EXPECT_NE(read.warning.find(c.words), std::string::npos) << read.warning;
        Outcome outcome = followWarning(c.name, c.style, c.text, c.options, meant.chart, file);
        EXPECT_NE(outcome, kNoAdvice);
        EXPECT_NE(outcome, kSilentRight) << read.warning;
        outcomes.add(outcome);
    }
    printf("%s\n", outcomes.text().c_str());

    // Correct tables: the run's own reading stands, silently, or their first
    // line is named as reading both ways.
    std::string rates900 = "Day;EUR/USD\n";
    for (int i = 0; i < 1200; ++i)
        rates900 += "D" + std::to_string(i) + (i < 900 ? ";1.085\n" : ";1.56\n");
    struct Correct {
        char const* name;
        std::string style;
        std::string text;
        std::vector<std::string> options;
    } const correct[] = {
        {"exchange rates of three decimals", "line", "Day;EUR/USD\nMon;1.085\nTue;1.092\nWed;1.079\nThu;1.101\n",
         {"-sc"}},
        {"exchange rates beside a whole number", "line", "Day;EUR/USD\nMon;1.085\nTue;1.092\nWed;2\nThu;1.101\n",
         {"-sc"}},
        {"900 rates of three decimals and 300 of two", "line", rates900, {"-sc"}},
        {"lap times", "column", "Driver;Lap\nAnna;1.234\nBen;1.198\nCleo;1.305\n", {"-sc"}},
        {"weights", "column", "Item;Weight\nBox;2.250\nCrate;3.125\nBag;1.500\n", {"-sc"}},
        {"bolts and nuts", "column", "Part;Length;Width\nBolt;1.250;2.375\nNut;4.125;3.500\n", {}},
        {"bolts and nuts with a decimal comma given", "column", "Part;Length;Width\nBolt;1,250;2,375\nNut;4,125;3,500\n",
         {"-ds", ","}},
        {"thousands set apart by spaces", "column", "Mois;Ventes\nJan;1 500\nFev;2 300\nMar;3 100\n", {"-sc"}},
        {"a French bubble table", "bubble",
         "Ville;X;Y;Taille\nA;1\xE2\x80\xAF" "200,0;3\xE2\x80\xAF" "400,5;12,0\nB;2\xE2\x80\xAF" "100,5;1\xE2\x80\xAF"
         "900,0;8,5\nC;1\xE2\x80\xAF" "800,0;2\xE2\x80\xAF" "700,0;10,0\n",
         {"-ds", ",", "-sc"}},
        {"income over tax", "bar", "Income;1900\nTax;120\n", {}},
    };
    for (Correct const& c : correct) {
        SCOPED_TRACE(c.name);
        Read read = readCommandLine(c.style, c.text, c.options, file);
        ASSERT_TRUE(read.ok);
        bool both = read.judgement.found.fault == kFCFaultNone && read.judgement.rivalLine != 0;
        EXPECT_TRUE(read.warning.empty() || both) << read.warning;
        if (!read.warning.empty()) {
            EXPECT_EQ(followWarning(c.name, c.style, c.text, c.options, read.chart, file), kBothWays);
        }
    }
}

// Each warning names the reading it describes: a line past the head is
// quoted by its own text wherever it stands; a fault that stays in the
// advised reading is worded with that reading's separators; the lines to
// remove are named by number, whatever the head shows of them; bytes of
// another encoding are named by line and byte with the way to mend them.
TEST(DataWarnings, EachWarningNamesTheReadingItDescribes)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    std::string file = dir.path() + "/table.txt";
    // A table of 2,000 rows, its first line repeated as line `at`.
    auto repeated = [](int at) {
        std::string text = "Region;Jan;Feb\n";
        for (int line = 2; line <= 2001; ++line)
            text += line == at ? std::string("Region;Jan;Feb\n")
                               : "R" + std::to_string(line) + ";" + std::to_string(10 + line % 7) + ";"
                                     + std::to_string(20 + line % 5) + "\n";
        return text;
    };
    // A table of 60 rows with the lines given (from 1) holding `held`.
    auto valueless = [](std::vector<int> const& lines, std::string const& held) {
        std::string text = "Region;Jan;Feb\n";
        for (int line = 2; line <= 61 + int(lines.size()); ++line)
            text += std::find(lines.begin(), lines.end(), line) != lines.end()
                        ? held + "\n"
                        : "R" + std::to_string(line) + ";" + std::to_string(10 + line % 7) + ";"
                              + std::to_string(20 + line % 5) + "\n";
        return text;
    };
    struct Case {
        char const* name;
        std::string style;
        std::string text;
        std::vector<std::string> options;
        std::vector<std::string> words;  // each stands in the warning
        std::vector<std::string> absent; // none does
    } const cases[] = {
        {"the first line repeated in the head", "column", repeated(3), {},
         {"line 3 of the data file " + file + ", 'Region;Jan;Feb', is no row of the table"}, {"''"}},
        {"the first line repeated past line 40", "column", repeated(46), {},
         {"line 46 of the data file " + file + ", 'Region;Jan;Feb', is no row of the table"}, {"''"}},
        {"the first line repeated past the head near the end", "column", repeated(1999), {},
         {"line 1999 of the data file " + file + ", 'Region;Jan;Feb', is no row of the table"}, {"''"}},
        {"a cut number kept by the advised tabs and German separators", "line",
         "Month\tSales\nJan\t1.234,5\nFeb\t2.345,25\nMar\t3,4,5\nApr\t1.100,75\n", {"-sc"},
         {"'3,4,5' is read as 3.4): the decimal separator is ',' and the thousands separator '.'",
          "then read it with -d '\\t' -ds , -ts ."},
         {"the decimal separator is '.'"}},
        {"a loose mark kept by the advised German separators", "line",
         "Month;Sales\nJan;1.234,5\nFeb;2.345,25\nMar;3.4567\nApr;1.100,75\n", {"-sc"},
         {"hold the thousands separator '.' where no group of three digits follows it",
          "then read it with -ds , -ts ."},
         {"hold the thousands separator ' '"}},
        {"lines of white space and delimiters past the head", "column", valueless({51, 57}, " ;; "), {},
         {"(no option reads it: remove lines 51 and 57)"}, {"those lines"}},
        {"empty lines past the head", "column", valueless({51, 52, 53, 60}, ""), {},
         {"(no option reads it: remove lines 51 to 53 and 60)"}, {"those lines"}},
        // Advice never drops a value: a line wider than the first is given
        // a title for its column, a second table a file of its own.
        {"a line a cell wider than the first", "column", "Region;Jan;Feb\nNorth;12;15\nSouth;9;14;7\nEast;8;9\n", {},
         {"(no option reads it: write a title in the first line for every column of line 3 past column 3)"},
         {"with 3 cells"}},
        {"lines a cell wider than the first", "column", valueless({30, 45}, "R;1;2;3"), {},
         {"(no option reads it: write a title in the first line for every column past column 3)"}, {"cells)"}},
        {"a second table below an empty line", "column",
         "Month;Sales\nJan;100\nFeb;120\nMar;130\n\nRegion;Units\nNorth;5\nSouth;7\n", {"-sc"},
         {"(a second table, such as 'Region;Units')",
          "none is advised alone: move every line from line 5 on, a second table, to a file of its own"},
         {"remove every line"}},
        // A line of numbers an advice reads as names is named both ways.
        {"store numbers before their months", "column", "Store,Jan,Feb\n101,12,15\n102,9,14\n103,8,9\n", {},
         {"read it with -d , (-d , splits the fields at commas); its first column, '101, 102, 103', then reads both "
          "ways, as values or as names: with -tc false it is values"},
         {"-tc true (-d"}},
        {"a text saved as Windows-1252", "line", "Mois;Ventes;Co\xFBts\nJanv;1\xA0" "500,5;300\nF\xE9v;2\xA0" "300,25;310\n",
         {"-sc", "-ds", ","},
         {"the data file " + file + " is not UTF-8 text (line 1, byte 15: 0xfb is no part of a UTF-8 character; 3 "
          "more bytes like it): such a byte is read as '?', and a number with a digit after one is read up to it "
          "(line 2, column 2: '1?500,5' is read as 1; 1 more cell like it) (no option reads it: save the text as "
          "UTF-8)"},
         {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Read read = readCommandLine(c.style, c.text, c.options, file);
        ASSERT_TRUE(read.ok);
        for (std::string const& words : c.words)
            EXPECT_NE(read.warning.find(words), std::string::npos) << read.warning;
        for (std::string const& words : c.absent)
            EXPECT_EQ(read.warning.find(words), std::string::npos) << read.warning;
    }
}

namespace {

// The options a warning names after "read it with ", as a shell splits
// them: words, and values in single quotes; for a first line that reads
// both ways, the flag that reads it as names.
std::vector<std::string> namedOptions(std::string const& warning)
{
    std::vector<std::string> options;
    for (char const* names : {"with -tr true", "with -tc true"}) {
        if (warning.find("reads both ways") != std::string::npos && warning.find(names) != std::string::npos)
            options = {std::string(names).substr(5, 3), "true"};
    }
    size_t at = warning.find("read it with ");
    if (at == std::string::npos)
        return options;
    at += 13;
    size_t end = warning.find(" (", at);
    std::string text = warning.substr(at, end - at);
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        std::string word;
        if (text[i] == '\'') {
            size_t close = text.find('\'', i + 1);
            word = text.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            size_t space = text.find(' ', i);
            word = text.substr(i, space == std::string::npos ? std::string::npos : space - i);
            i = space == std::string::npos ? text.size() : space;
        }
        options.push_back(word);
    }
    return options;
}

} // namespace

// A sample of the mistakes through the program itself: its one warning
// names options that, given as the shell reads them, draw the picture of
// the table as meant, without a warning.
// A second table below the table, at every length and wherever the head
// ends: named, and moved to a file of its own from the empty line before
// it, which followed draws the first table alone. A table of other lines
// set inside the first one (lines of the first table after it) is named by
// its own lines, and no edit that would take the first table's lines with
// it is.
TEST(DataWarnings, ASecondTableIsMovedWholeAndNoLineOfTheFirstGoesWithIt)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    std::string file = dir.path() + "/table.txt";
    auto row = [](int i) {
        return "M" + std::to_string(i) + ";" + std::to_string(100 + i * 37 % 900) + ";" + std::to_string(10 + i % 89)
               + "\n";
    };
    std::string const narrower = "\nRegion;Stores\nNorth;12\nSouth;15\n";
    std::string const asWide = "\nRegion;Stores;Staff\nNorth;12;5\nSouth;15;7\n";
    for (int rows : {5, 38, 45, 2000}) {
        std::string first = "Month;Sales;Costs\n";
        for (int i = 0; i < rows; ++i)
            first += row(i);
        std::string const wanted = readCommandLine("column", first, {}, file).chart;
        for (std::string const& second : {narrower, asWide}) {
            std::string label = std::to_string(rows) + " rows, a second table of "
                                + (second == narrower ? "two" : "three") + " columns";
            Outcome outcome = followWarning(label + " below", "column", first + second, {}, wanted, file);
            EXPECT_EQ(outcome, kNamedMends) << label;
            // Inside the table: after its second row, about the head's end
            // and in its middle. The first line repeated there after an
            // empty line (a page's top) is no second table: it is named as
            // the first line again, and no row after it is moved.
            for (int at : {2, 38, 43, rows / 2}) {
                if (at < rows && second == narrower) {
                    std::string paged = "Month;Sales;Costs\n";
                    for (int i = 0; i < rows; ++i)
                        paged += (i == at ? std::string("\nMonth;Sales;Costs\n") : "") + row(i);
                    SCOPED_TRACE(label + ", the first line repeated before row " + std::to_string(at));
                    Read read = readCommandLine("column", paged, {}, file);
                    EXPECT_NE(read.warning.find("(the first line again)"), std::string::npos) << read.warning;
                    EXPECT_EQ(read.warning.find("second table"), std::string::npos) << read.warning;
                    EXPECT_EQ(read.warning.find("every line from"), std::string::npos) << read.warning;
                }
                if (at >= rows || (second == asWide))
                    continue;
                // Of two rows or seven: the lines named are its own (the
                // empty line, its titles, its rows), not the first table's
                // after it.
                for (int own : {2, 7}) {
                    std::string inner = "\nRegion;Stores\n";
                    for (int i = 0; i < own; ++i)
                        inner += "Area " + std::to_string(i) + ";" + std::to_string(10 + i) + "\n";
                    std::string text = "Month;Sales;Costs\n";
                    for (int i = 0; i < rows; ++i)
                        text += (i == at ? inner : "") + row(i);
                    SCOPED_TRACE(label + " inside, of " + std::to_string(own) + " rows, before row "
                                 + std::to_string(at));
                    Read read = readCommandLine("column", text, {}, file);
                    EXPECT_NE(read.warning.find("(a second table, such as 'Region;Stores')"), std::string::npos)
                        << read.warning;
                    EXPECT_EQ(read.warning.rfind(std::to_string(own + 2) + " lines of the data file", 0), 0u)
                        << read.warning;
                    EXPECT_EQ(read.warning.find("every line from"), std::string::npos) << read.warning;
                    EXPECT_FALSE(read.judgement.advises()) << read.warning;
                }
            }
        }
    }
}

// A first line a title short, where the title may be missing at either
// end (a total column without a title, decimal commas in a comma text):
// the fact is named with both mends and the chart as drawn, and nothing
// is advised, since either mend moves every title over other values.
TEST(DataWarnings, ATitleShortAtEitherEndIsNamedWithBothMendsAndNoAdvice)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    std::string file = dir.path() + "/table.txt";
    struct Case {
        char const* name;
        std::string text;
        char const* drawn;
    } const cases[] = {
        {"a total column without a title", "Region,Q1,Q2\nNorth,10,12,22\nSouth,11,13,24\nEast,9,14,23\n",
         "drawn as read (3 series of 4 categories)"},
        {"decimal commas in a comma text", "Item,Price\nTea,3,50\nCoffee,4,20\nCake,2,80\n",
         "drawn as read (2 series of 4 categories)"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Read read = readCommandLine("column", c.text, {"-sc", "-d", ","}, file);
        ASSERT_TRUE(read.ok);
        EXPECT_NE(read.warning.find("holds a cell fewer than the rows below it"), std::string::npos) << read.warning;
        EXPECT_NE(read.warning.find(c.drawn), std::string::npos) << read.warning;
        EXPECT_NE(read.warning.find("none is advised alone: a title is missing at the start or at the end of the "
                                    "first line: put a delimiter before its first cell, or write the missing title "
                                    "after its last"),
                  std::string::npos)
            << read.warning;
        EXPECT_EQ(read.warning.find("no option reads it"), std::string::npos) << read.warning;
        EXPECT_FALSE(read.judgement.advises());
        // The chart is the one read: nothing is changed before it is drawn.
        EXPECT_EQ(read.chart, readCommandLine("column", c.text, {"-sc", "-d", ","}, file).chart);
    }
}

// Every cell where values stand that its number reads in part (a word, a
// further number or a quoted field after it) is named with its line, its
// text and what it reads as, the count of such cells over the whole text,
// whether or not an advice reads it, and every line where values stand of
// words and no number by its line; the chart drawn is the one read. A
// bank's block of keys above the table and a source below it are lines
// the advice removes, and, followed, the table is read silently.
TEST(DataWarnings, CellsReadInPartAndLinesOfWordsAreNamed)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    std::string file = dir.path() + "/table.txt";
    auto daysOf = [](int n) {
        std::string text = "Day;Rent;Food\n";
        for (int i = 1; i <= n; ++i)
            text += std::to_string(i) + ";" + std::to_string(500 + i % 7) + ";" + std::to_string(20 + i % 9) + "\n";
        return text;
    };
    std::string const days = daysOf(60);
    std::string const fewDays = daysOf(12);
    struct Case {
        char const* name;
        std::string text;
        std::vector<std::string> options;
        std::string words;       // words the warning holds
        std::string meantText;   // where not empty: its advice, followed, reads it silently
        std::vector<std::string> meantOptions;
    } const cases[] = {
        {"units after the numbers", "Region;Small;Medium\nNorth;161 kg;314 kg\nSouth;309 kg;146 kg\n", {},
         "(line 2, column 2: '161 kg' is read as 161; 3 more cells like it)", "", {}},
        {"a range past line 40", days + "61;1.5-2.5;7\n", {"-sc"},
         "(line 62, column 2: '1.5-2.5' is read as 1.5)", "", {}},
        {"a mark the reader does not know", "Item;Cost\nRent;1\xC2\xB7" "200\nFood;450\n", {"-sc"},
         "'1\xC2\xB7" "200' is read as 1", "", {}},
        {"a line of words among lines of values", "Region;Jan;Feb\nNorth;12;15\nSouth;none;n/a\nEast;3;4\n", {},
         "line 3 of the data file X, 'South;none;n/a', holds words and no number where values stand", "", {}},
        {"a source below", fewDays + "Source;Eurostat\nUpdated;2024-01-15\n", {"-sc"},
         "(no option reads it: remove every line from line 14 on)", fewDays, {"-sc", "-tc", "true"}},
        {"a source below a long table", days + "Source;Eurostat\nUpdated;2024-01-15\n", {"-sc"},
         "2 lines of the data file X hold words and no number where values stand, the first line 62, "
         "'Source;Eurostat': they are read as categories of no value (no option reads it: remove lines 62 and 63)",
         "", {}},
        {"a bank's block above", "Account;DE44 5001\nOwner;John Smith\nPeriod;2024\n\n" + days, {"-sc"},
         "drawn as read (3 series of 65 categories); a mend moves values under other titles or takes numbers away, "
         "so none is advised alone: remove the first 4 lines",
         days, {"-sc", "-tc", "true"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Read read = readCommandLine("line", c.text, c.options, file);
        ASSERT_TRUE(read.ok);
        std::string warning = read.warning;
        size_t at = warning.find(file);
        if (at != std::string::npos)
            warning.replace(at, file.size(), "X");
        EXPECT_NE(warning.find(c.words), std::string::npos) << warning;
        if (c.meantText.empty())
            continue;
        Read meant = readCommandLine("line", c.meantText, c.meantOptions, file);
        ASSERT_EQ(meant.warning, "");
        EXPECT_NE(followWarning(c.name, "line", c.text, c.options, meant.chart, file), kNoAdvice);
    }
}

// Lines of several kinds that are no rows of the table (a rule, the first
// line repeated, a note below it), in the head, past it or near the end of
// tables of every length: the warning names each kind among them and no
// other, and its advice, followed, draws the table alone.
TEST(DataWarnings, LinesOfSeveralKindsThatAreNoRowsAreEachNamed)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    std::string file = dir.path() + "/table.txt";
    std::string const header = "Month;Sales;Costs\n";
    auto row = [](int i) {
        return "M" + std::to_string(i) + ";" + std::to_string(100 + i * 37 % 900) + ";" + std::to_string(10 + i % 89)
               + "\n";
    };
    struct Kind {
        char const* words; // as the warning names it
        std::string line;  // the line set into the table (the note's at its end)
    } const kinds[] = {
        {"a rule", "-----;-----;-----\n"},
        {"the first line again", header},
        {"a note below the table", "\nSource: shop system\n"},
    };
    for (int rows : {5, 45, 2000}) {
        std::string table = header;
        for (int i = 0; i < rows; ++i)
            table += row(i);
        std::string const wanted = readCommandLine("column", table, {}, file).chart;
        for (int kindSet = 1; kindSet < 8; ++kindSet) {
            for (int at : {2, 38, 43, rows - 1}) {
                if (at >= rows)
                    continue;
                // The rule before row at, the repeated line half the table
                // further on.
                int repeatAt = (at + rows / 2) % rows;
                std::string text = header;
                for (int i = 0; i < rows; ++i) {
                    if (i == at && (kindSet & 1))
                        text += kinds[0].line;
                    if (i == repeatAt && (kindSet & 2))
                        text += kinds[1].line;
                    text += row(i);
                }
                if (kindSet & 4)
                    text += kinds[2].line;
                std::string label = std::to_string(rows) + " rows, kinds " + std::to_string(kindSet) + ", at "
                                    + std::to_string(at);
                SCOPED_TRACE(label);
                Read read = readCommandLine("column", text, {}, file);
                std::string::size_type open = read.warning.find("of the table (");
                ASSERT_NE(open, std::string::npos) << read.warning;
                std::string named = read.warning.substr(open, read.warning.find("):", open) - open);
                for (int k = 0; k < 3; ++k) {
                    bool among = (kindSet >> k) & 1;
                    EXPECT_EQ(named.find(kinds[k].words) != std::string::npos, among) << kinds[k].words << ": "
                                                                                      << read.warning;
                }
                EXPECT_EQ(followWarning(label, "column", text, {}, wanted, file), kClosedByEdit);
            }
        }
    }
}

TEST(DataWarnings, TheProgramsWarningNamesOptionsThatDrawTheChartMeant)
{
    TestInstall home;
    ZBTempDir work;
    ASSERT_TRUE(home.ok() && work.ok());
    std::string const samples = KLV_SOURCE_DIR "/samples/";
    struct Case {
        char const* name;
        std::string text;
        std::vector<std::string> options;
        std::string meantText;
        std::vector<std::string> meantOptions;
    } const cases[] = {
        {"a comma table for a pie", "Product,Units\nLaptops,420\nPhones,380\nTablets,210\n",
         {"-s", samples + "pie.kcs"}, "Product;Laptops;Phones;Tablets\nUnits;420;380;210\n",
         {"-s", samples + "pie.kcs"}},
        {"European numbers", "Month;Sales\nJan;1.234,5\nFeb;2.100,25\nMar;1.980,75\n",
         {"-sc", "-s", samples + "line.kcs"}, "Month;Sales\nJan;1234.5\nFeb;2100.25\nMar;1980.75\n",
         {"-sc", "-s", samples + "line.kcs"}},
        {"years as the header", "Region;2019;2020;2021\nNorth;12;15;11\nSouth;9;14;20\n", {},
         "Region;2019;2020;2021\nNorth;12;15;11\nSouth;9;14;20\n", {"-tr", "true"}},
        {"a spaced table", "Month  Sales\n1      120\n2      135\n3      128\n4      141\n",
         {"-sc", "-s", samples + "line.kcs"}, "Month;Sales\n1;120\n2;135\n3;128\n4;141\n",
         {"-sc", "-tc", "true", "-s", samples + "line.kcs"}},
    };
    for (Case const& c : cases) {
        auto run = [&](std::string const& text, std::vector<std::string> args, std::string const& out) {
            work.write("table.txt", text);
            for (std::string const& arg : {std::string("--animate"), std::string("false"), std::string("-o"),
                                           work.file(out), work.file("table.txt")})
                args.push_back(arg);
            return zbRunProgram(home.path(), args);
        };
        ZBCommandResult meant = run(c.meantText, c.meantOptions, "meant.svg");
        ASSERT_EQ(meant.status, 0) << c.name;
        ASSERT_EQ(meant.err, "") << c.name;
        ZBCommandResult warned = run(c.text, c.options, "warned.svg");
        EXPECT_EQ(warned.status, 0) << c.name;
        ASSERT_EQ(warned.err.rfind("klvchart: warning: ", 0), 0u) << c.name << ": " << warned.err;
        EXPECT_EQ(std::count(warned.err.begin(), warned.err.end(), '\n'), 1) << warned.err;
        std::vector<std::string> options = c.options;
        for (std::string const& option : namedOptions(warned.err))
            options.push_back(option);
        ZBCommandResult advised = run(c.text, options, "advised.svg");
        EXPECT_EQ(advised.status, 0) << c.name;
        EXPECT_EQ(advised.err, "") << c.name << ": " << warned.err;
        EXPECT_EQ(work.read("advised.svg"), work.read("meant.svg")) << c.name << ": " << warned.err;
    }
}

// A batch whose input starts with a byte-order mark answers its first
// request as without the mark.
TEST(DataWarnings, ABatchInputThatStartsWithAByteOrderMarkIsAnswered)
{
    TestInstall home;
    ZBTempDir work;
    ASSERT_TRUE(home.ok() && work.ok());
    ASSERT_TRUE(work.write("batch.txt", "\xEF\xBB\xBF" "1\n0\n"));
    ProgramRun run;
    run.home = home.path();
    run.args = {"-int"};
    run.input = work.file("batch.txt");
    ZBCommandResult result = zbRunProgram(run);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "4.1.0.0\n0\n0\n");
}
