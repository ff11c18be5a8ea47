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
#include "program_fixtures.h"
#include "support/temp_dir.h"

namespace {

std::string narrow(ZBStringW const& text)
{
    return ZBStringA(text).getChars();
}

std::string shownValue(FCDataValues::Value const& value)
{
    if (value.missing)
        return "-";
    char text[32];
    snprintf(text, sizeof text, "%.12g", value.value);
    return text;
}

// The chart data as a text that two readings of one table share: the
// category names, each series' title and values. Names a reading makes up
// ("1", "2", ... for categories, "Series 1", ... for series) count as none.
std::string describe(FCData const& data)
{
    std::string out;
    bool numbered = true;
    for (int i = 0; i < data.categories.Count(); ++i)
        numbered = numbered && narrow(data.categories[i]) == std::to_string(i + 1);
    for (int i = 0; i < data.categories.Count(); ++i)
        out += (i ? "," : "") + (numbered ? std::string() : narrow(data.categories[i]));
    for (int s = 0; s < data.series.count; ++s) {
        FCDataSeries const* series = data.series.data[s];
        if (!series)
            continue;
        std::string caption = narrow(series->caption);
        if (caption == "Series " + std::to_string(s + 1))
            caption.clear();
        out += " | " + caption + ":";
        for (int i = 0; i < series->y.values.count; ++i) {
            out += i ? "," : " ";
            if (i < series->x.values.count)
                out += shownValue(series->x.values.data[i]) + ":";
            out += shownValue(series->y.values.data[i]);
            if (i < series->z.values.count)
                out += ":" + shownValue(series->z.values.data[i]);
        }
    }
    return out;
}

// The bundled styles, each loaded once for the test's tables and deleted
// at the end.
class BundledStyles {
public:
    ~BundledStyles()
    {
        for (auto& loaded : m_areas)
            delete loaded.second;
    }
    FCChartArea* get(std::string const& name)
    {
        auto found = m_areas.find(name);
        if (found != m_areas.end())
            return found->second;
        FCChartArea* area = nullptr;
        if (name.empty()) {
            area = new FCChartArea();
        } else {
            std::string path = KLV_SOURCE_DIR "/samples/" + name + ".kcs";
            if (fcGenLoadStyle(ZBStringW(path.c_str()), ZBStringW(), &area) != 0)
                area = nullptr;
        }
        m_areas[name] = area;
        return area;
    }

private:
    std::map<std::string, FCChartArea*> m_areas;
};

FCChartArea* bundledStyle(std::string const& name)
{
    static BundledStyles styles;
    return styles.get(name);
}

// A run of the command line in process: its warning, the judgement, and
// the chart it reads.
struct Read {
    bool ok = false;
    std::string warning;
    FCJudgement judgement;
    std::string chart;
    bool titleRow = false;    // the title flags the run read with
    bool titleColumn = false;
};

std::wstring wide(std::string const& text)
{
    ZBStringW w;
    w.setUTF8(text.data(), static_cast<int>(text.size()));
    return std::wstring(w.getChars(), size_t(w.getLength()));
}

Read readCommandLine(std::string const& style, std::string const& text, std::vector<std::string> const& options,
                     std::string const& file)
{
    Read read;
    FCChartArea* area = bundledStyle(style);
    if (!area)
        return read;
    FILE* out = fopen(file.c_str(), "wb");
    if (!out)
        return read;
    fwrite(text.data(), 1, text.size(), out);
    fclose(out);
    std::vector<std::wstring> args;
    for (std::string const& option : options)
        args.push_back(wide(option));
    args.push_back(wide(file));
    FCGenCmdLine record;
    FCRawSheet sheet;
    if (zbParseArgs(record, args).stop != kFCGenParseDone
        || !fcGenImportData(record, sheet, area->style->plotAreaStyle, nullptr, nullptr, &read.judgement))
        return read;
    read.warning = narrow(fcGenDataWarning(record, read.judgement, fcGenChartTakes(area->style->plotAreaStyle),
                                           *area->style));
    FCRSDataSource source;
    source.buildRefs(&sheet, area->style);
    FCData data;
    data.setFromDataSource(&source, &sheet, false);
    read.chart = describe(data);
    read.ok = true;
    return read;
}

// The same table through the batch's data file import, with the settings
// the options map to: delimiters, separators, orientation, and both title
// flags as the command line decided them.
std::string readBatch(std::string const& style, std::string const& file, std::vector<std::string> const& options)
{
    FCGCmdsFailures failures;
    FCGen1 gen(&failures);
    if (!style.empty() && gen.LoadStyle(wide(KLV_SOURCE_DIR "/samples/" + style + ".kcs").c_str()) != 0)
        return "style not loaded";
    std::wstring delimiters = L";";
    bool merge = false;
    bool columns = false;
    wchar_t decimal = L'.';
    wchar_t thousands = L' ';
    for (size_t i = 0; i < options.size(); ++i) {
        std::string const& o = options[i];
        std::string value = i + 1 < options.size() ? options[i + 1] : std::string();
        if (o == "-d")
            delimiters = value == "\\t" ? L"\t" : wide(value);
        else if (o == "-m")
            merge = value == "true";
        else if (o == "-sc")
            columns = true;
        else if (o == "-sr")
            columns = false;
        else if (o == "-ds")
            decimal = wide(value)[0];
        else if (o == "-ts")
            thousands = wide(value)[0];
    }
    // The title flags as the command line decides them.
    FCRawSheet probe;
    probe.parser.setSeparators(decimal, thousands);
    if (!probe.loadTextFile(ZBStringW(wide(file).c_str()), ZBStringW(delimiters.c_str()), merge, false, false))
        return "not read";
    probe.detectTitles(false);
    bool titleRow = probe.titlesInFirstRow;
    bool titleColumn = probe.titlesInFirstColumn;
    for (size_t i = 0; i + 1 < options.size(); ++i) {
        if (options[i] == "-tr")
            titleRow = options[i + 1] == "true";
        if (options[i] == "-tc")
            titleColumn = options[i + 1] == "true";
    }
    gen.SetSeparators(delimiters.c_str(), merge);
    wchar_t text[2] = {decimal, 0};
    gen.SetLocaleInfo(1, text);
    text[0] = thousands;
    gen.SetLocaleInfo(2, text);
    if (gen.SetDataFromTxtFile(wide(file).c_str(), columns, titleRow, titleColumn) != 0)
        return "not imported";
    return describe(*gen.data);
}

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
    tables.push_back(seriesTable("units", "", {"Small", "Medium", "Large"}, kRegions, seed++));
    for (auto& row : tables.back().cells)
        for (size_t c = 1; c < row.size(); ++c)
            if (row[0] != "Region")
                row[c] += " kg";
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

// The text of a table of stock prices in columns with its columns put in
// the order open, high, low, close, as the warning names the columns of the
// highs and lows (from 1, after the title column).
std::string reorderedPrices(std::string const& text, FCJudgement const& j)
{
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t feed = text.find('\n', at);
        std::string line = text.substr(at, feed - at);
        at = feed + 1;
        std::vector<std::string> cells;
        size_t from = 0;
        for (size_t cut; (cut = line.find(';', from)) != std::string::npos; from = cut + 1)
            cells.push_back(line.substr(from, cut - from));
        cells.push_back(line.substr(from));
        std::vector<std::string> prices(cells.begin() + 1, cells.end());
        std::vector<std::string> others;
        for (int i = 0; i < static_cast<int>(prices.size()); ++i)
            if (i != j.highLine && i != j.lowLine)
                others.push_back(prices[size_t(i)]);
        out += cells[0] + ";" + others[0] + ";" + prices[size_t(j.highLine)] + ";" + prices[size_t(j.lowLine)] + ";" +
               others[1] + "\n";
    }
    return out;
}

// The options of a run with the advice's in place of the ones they change.
std::vector<std::string> applyAdvice(std::vector<std::string> options, FCJudgement const& j)
{
    auto drop = [&](std::string const& name, int values) {
        for (size_t i = 0; i < options.size();) {
            if (options[i] == name)
                options.erase(options.begin() + static_cast<long>(i),
                              options.begin() + static_cast<long>(std::min(options.size(), i + 1 + values)));
            else
                ++i;
        }
    };
    if (j.delimitersChanged) {
        bool merged = false;
        for (size_t i = 0; i + 1 < options.size(); ++i)
            merged |= options[i] == "-m" && options[i + 1] == "true";
        drop("-d", 1);
        drop("-m", 1);
        wchar_t c = j.advice.delimiters.getChars()[0];
        options.insert(options.end(), {"-d", c == L'\t' ? "\\t" : std::string(1, static_cast<char>(c))});
        if (j.advice.merge || merged)
            options.insert(options.end(), {"-m", j.advice.merge ? "true" : "false"});
    }
    if (j.decimalChanged) {
        drop("-ds", 1);
        options.insert(options.end(), {"-ds", std::string(1, static_cast<char>(j.advice.decimalSeparator))});
    }
    if (j.thousandsChanged) {
        drop("-ts", 1);
        options.insert(options.end(), {"-ts", std::string(1, static_cast<char>(j.advice.thousandsSeparator))});
    }
    if (j.orientationChanged) {
        drop("-sc", 0);
        drop("-sr", 0);
        options.push_back(j.advice.seriesInRows ? "-sr" : "-sc");
    }
    if (j.advice.titlesInFirstRow >= 0) {
        drop("-tr", 1);
        options.insert(options.end(), {"-tr", j.advice.titlesInFirstRow ? "true" : "false"});
    }
    if (j.advice.titlesInFirstColumn >= 0) {
        drop("-tc", 1);
        options.insert(options.end(), {"-tc", j.advice.titlesInFirstColumn ? "true" : "false"});
    }
    return options;
}

// The text with the judgement's edit made: lines removed, the delimiters
// at the start or end of every line, the '#' of the first line, or a
// delimiter put before the first line's first cell.
std::string applyEdit(std::string const& text, FCJudgement const& j, std::string const& delimiter, bool merge)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t feed = text.find('\n', at);
        if (feed == std::string::npos)
            feed = text.size();
        lines.push_back(text.substr(at, feed - at));
        at = feed + 1;
    }
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        switch (j.edit) {
        case kFCEditDropLines:
            if (static_cast<int>(i) < j.editLines)
                continue;
            break;
        // One delimiter at the start or the end of every line, a run of
        // them where runs are one.
        case kFCEditDropFirstField:
            line.erase(0, std::min(merge ? line.find_first_not_of(delimiter) : delimiter.size(), line.size()));
            break;
        case kFCEditDropLastField:
            line.erase(merge ? std::min(line.find_last_not_of(delimiter) + 1, line.size())
                             : line.size() - std::min(delimiter.size(), line.size()));
            break;
        case kFCEditDropHeaderCell:
            if (i == 0) {
                size_t end = std::min(line.find_first_of(delimiter), line.size());
                line.erase(0, std::min(line.find_first_not_of(delimiter, end), line.size()));
            }
            break;
        case kFCEditShiftHeader:
            if (i == 0)
                line = delimiter + line;
            break;
        }
        out += line + "\n";
    }
    return out;
}

// Whether the options read a run of delimiters as one.
bool merges(std::vector<std::string> const& options)
{
    for (size_t i = 0; i + 1 < options.size(); ++i)
        if (options[i] == "-m")
            return options[i + 1] == "true";
    return false;
}

std::string delimiterOf(std::vector<std::string> const& options)
{
    for (size_t i = 0; i + 1 < options.size(); ++i)
        if (options[i] == "-d")
            return options[i + 1] == "\\t" ? "\t" : options[i + 1];
    return ";";
}

// Every option of the advice stands in the warning as the user types it.
bool namesOptions(std::string const& warning, std::vector<std::string> const& before,
                  std::vector<std::string> const& after)
{
    for (size_t i = 0; i < after.size(); ++i) {
        std::string option = after[i];
        if (option[0] != '-')
            continue;
        std::string value = i + 1 < after.size() && after[i + 1][0] != '-' ? after[i + 1] : "";
        bool had = false;
        for (size_t k = 0; k < before.size(); ++k)
            had |= before[k] == option && (value.empty() || (k + 1 < before.size() && before[k + 1] == value));
        if (had)
            continue;
        std::string shown = option;
        if (!value.empty())
            shown += " " + (value == " " ? std::string("' '") : value == "\\t" ? std::string("'\\t'")
                                                          : value == ";" || value == "|" ? "'" + value + "'"
                                                                                           : value);
        if (warning.find(shown) == std::string::npos)
            return false;
    }
    return true;
}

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
    int silentRight = 0, fixedByOptions = 0, fixedByEdit = 0, notApplied = 0;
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
            Read read = readCommandLine(table.style, mistake.text, mistake.options, file);
            ASSERT_TRUE(read.ok) << label;
            if (read.warning.empty()) {
                EXPECT_EQ(read.chart, wanted) << label << ": silent and wrong\n" << mistake.text;
                EXPECT_EQ(readBatch(table.style, file, mistake.options), wanted) << label << ": the batch";
                ++silentRight;
                ++perTransformation[transformation.name];
                continue;
            }
            EXPECT_EQ(read.warning.find('\n'), std::string::npos) << label;
            std::vector<std::string> options = applyAdvice(mistake.options, read.judgement);
            EXPECT_TRUE(namesOptions(read.warning, mistake.options, options))
                << label << ": " << read.warning;
            std::string fixed = mistake.text;
            bool noOption = read.judgement.edit != kFCEditNone || read.judgement.stays.fault != kFCFaultNone;
            if (noOption) {
                EXPECT_NE(read.warning.find("no option reads it"), std::string::npos) << label << ": " << read.warning;
            }
            if (read.judgement.edit != kFCEditNone)
                fixed = applyEdit(mistake.text, read.judgement, delimiterOf(options), merges(options));
            else if (read.judgement.stays.fault == kFCFaultStockOrder && read.judgement.highLine >= 0)
                fixed = reorderedPrices(mistake.text, read.judgement);
            Read after = readCommandLine(table.style, fixed, options, file);
            EXPECT_EQ(after.warning, "") << label << ": the advice gives another warning\n"
                                         << read.warning << "\n" << fixed;
            EXPECT_EQ(after.chart, wanted) << label << ": the advice gives another chart\n"
                                           << read.warning << "\n" << fixed;
            // The batch reads the fixed table with the settings the advice's
            // options map to as the command line does.
            EXPECT_EQ(readBatch(table.style, file, options), wanted) << label << ": the batch with the advice\n"
                                                                     << read.warning << "\n" << fixed;
            ++(noOption ? fixedByEdit : fixedByOptions);
            ++perTransformation[transformation.name];
        }
    }
    EXPECT_GE(perTransformation.size(), 15u);
    printf("correct tables %zu; mistakes read right silently %d, warned and read right by the options %d, warned "
           "that no option reads them and read right by the edit %d (%d not made: the table cannot hold them)\n",
           tables.size(), silentRight, fixedByOptions, fixedByEdit, notApplied);
}

namespace {

// The options a warning names after "read it with ", as a shell splits
// them: words, and values in single quotes.
std::vector<std::string> namedOptions(std::string const& warning)
{
    std::vector<std::string> options;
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
