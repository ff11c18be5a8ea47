// Tables written the way the tools users copy their data from write them:
// spreadsheet exports in the number styles of the US, Germany, France and
// Switzerland (with and without decimals, thousands marked with commas,
// points, spaces, no-break spaces and apostrophes), the text of database
// clients (columns aligned between bars and rules, a count of rows below),
// markdown, data frames printed or saved with their index column, R's
// table with a header a cell short, R's write.table with its quoted texts
// and row names, price downloads of five to seven columns, a row of units
// under the titles, notes above and below the table, a bank's block of
// keys and values above it, a source and a date of update below it,
// missing values written as "#N/A" or "-", the minus sign of word
// processors; for every chart kind. Each written table, read as the
// command line reads it with the options a user gives (the style, and -sc
// where the series are columns), is silent and gives the chart meant, or
// gives one warning whose every named reading, followed as worded, runs
// silent on the command line and through the batch, one of them giving the
// chart meant (advice_follower.h). Tables written plainly are silent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "advice_follower.h"
#include "support/temp_dir.h"

using namespace advice;

namespace {

// Whether the number reader reads the marks some writers use: no-break
// and narrow no-break spaces between thousands, the minus sign U+2212,
// "#N/A" and "-" for a missing value. Until it does, the writers that use
// them are left out.
constexpr bool kReaderReadsMarks = true;

// A table as its values: the chart kind (a bundled style), the category
// names, the series' titles and values ([series][category]; NaN for a
// missing value), and whether it is written with its series as columns.
struct Values {
    std::string name;
    std::string style;
    std::string corner;
    std::vector<std::string> categories;
    std::vector<std::string> series;
    std::vector<std::vector<double>> values;
    bool inColumns = false;
    bool stock = false; // open, high, low, close of each day, the days its categories
    bool paired = false; // XY or bubble: the series are X, Y (and size) columns, no category names
};

// How a writer writes a number: its decimal mark, the mark between groups
// of thousands (none: empty), the decimals, the minus sign.
struct NumberStyle {
    std::string decimal = ".";
    std::string thousands;
    int decimals = 0;
    std::string minus = "-";
};

std::string numberText(double value, NumberStyle const& style)
{
    char digits[64];
    snprintf(digits, sizeof digits, "%.*f", style.decimals, std::fabs(value));
    std::string text(digits);
    size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += style.thousands;
        grouped += whole[i];
    }
    return (value < 0 ? style.minus : "") + grouped + (fraction.empty() ? "" : style.decimal + fraction);
}

// The table's cells as written: the first row of titles, then a row per
// series (a column per series where it is written in columns); missing
// values as missing says; a stock or paired table's columns as it lays
// them.
std::vector<std::vector<std::string>> cellsOf(Values const& t, NumberStyle const& style, std::string const& missing)
{
    auto text = [&](double v) { return std::isnan(v) ? missing : numberText(v, style); };
    std::vector<std::vector<std::string>> rows;
    if (t.paired) {
        rows.push_back(t.series);
        for (size_t k = 0; k < t.values[0].size(); ++k) {
            std::vector<std::string> row;
            for (auto const& series : t.values)
                row.push_back(text(series[k]));
            rows.push_back(row);
        }
        return rows;
    }
    std::vector<std::vector<std::string>> grid;
    std::vector<std::string> head{t.corner};
    head.insert(head.end(), t.categories.begin(), t.categories.end());
    grid.push_back(head);
    for (size_t s = 0; s < t.series.size(); ++s) {
        std::vector<std::string> row{t.series[s]};
        for (double v : t.values[s])
            row.push_back(text(v));
        grid.push_back(row);
    }
    if (!t.inColumns)
        return grid;
    for (size_t c = 0; c < grid[0].size(); ++c) {
        std::vector<std::string> row;
        for (auto const& r : grid)
            row.push_back(r[c]);
        rows.push_back(row);
    }
    return rows;
}

std::string joinedCells(std::vector<std::vector<std::string>> const& rows, std::string const& delimiter,
                        std::string const& end = "\n")
{
    std::string out;
    for (auto const& row : rows) {
        for (size_t c = 0; c < row.size(); ++c)
            out += (c ? delimiter : "") + row[c];
        out += end;
    }
    return out;
}

// The options a user gives: the series' orientation.
std::vector<std::string> userOptions(Values const& t)
{
    return t.inColumns ? std::vector<std::string>{"-sc"} : std::vector<std::string>{};
}

// The table written plainly with the decimals given: the text that, read
// with the user's options, gives the chart meant.
std::string plainText(Values const& t, int decimals = 2)
{
    return joinedCells(cellsOf(t, NumberStyle{".", "", decimals}, ""), ";");
}

// The characters a line of cells takes, for aligning columns.
size_t widthOf(std::string const& text)
{
    size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

// Columns aligned: each cell padded to its column's width, numbers on the
// right, texts on the left (as database clients and data frames print
// them).
std::vector<std::string> aligned(std::vector<std::vector<std::string>> const& rows, std::vector<size_t>* widths)
{
    widths->assign(rows[0].size(), 0);
    for (auto const& row : rows)
        for (size_t c = 0; c < row.size(); ++c)
            (*widths)[c] = std::max((*widths)[c], widthOf(row[c]));
    std::vector<std::string> lines;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string line;
        for (size_t c = 0; c < rows[r].size(); ++c) {
            std::string const& cell = rows[r][c];
            std::string pad((*widths)[c] - widthOf(cell), ' ');
            bool number = r > 0 && !cell.empty() && (isdigit((unsigned char)cell[0]) || cell[0] == '-');
            line += (c ? "\x01" : "") + (number ? pad + cell : cell + pad);
        }
        lines.push_back(line);
    }
    return lines;
}

std::string replaced(std::string text, std::string const& from, std::string const& to)
{
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// What a writer writes of a table, and the options the user reads it with;
// empty text: the writer does not write such a table.
struct Written {
    Written(std::string written = std::string(), std::vector<std::string> given = {}, int places = 2)
        : text(written), options(given), decimals(places)
    {
    }

    std::string text;
    std::vector<std::string> options;
    int decimals; // the numbers' decimals, to which the chart meant rounds them
    // The text that gives the chart meant where it is not the table
    // written plainly (the titles a units row joins).
    std::string meantText;
    // Every number of the text holds one mark before three digits and no
    // other mark: a correct table of three decimals reads alike, and no
    // number tells the two apart, so the run's own reading stands,
    // silently.
    bool lookAlike = false;
};

typedef Written (*Writer)(Values const&);

// A spreadsheet's export with delimiter and a number style.
Written spreadsheet(Values const& t, std::string const& delimiter, NumberStyle const& style)
{
    return {joinedCells(cellsOf(t, style, ""), delimiter), userOptions(t), style.decimals};
}

// A spreadsheet's export with points between thousands and no decimals: a
// look-alike of three decimals where no number is below 1000.
Written germanWhole(Values const& t)
{
    Written w = spreadsheet(t, ";", NumberStyle{",", ".", 0});
    bool unmarked = false;
    for (auto const& series : t.values)
        for (double v : series)
            unmarked |= !std::isnan(v) && std::fabs(std::round(v)) < 1000;
    w.lookAlike = !unmarked;
    return w;
}

// The text of a database client: cells between " | ", the titles over a
// rule of dashes and pluses, a count of rows below (psql).
Written databaseText(Values const& t)
{
    std::vector<size_t> widths;
    std::vector<std::string> lines = aligned(cellsOf(t, NumberStyle{".", "", 2}, ""), &widths);
    std::string rule;
    for (size_t c = 0; c < widths.size(); ++c)
        rule += (c ? "-+-" : "-") + std::string(widths[c], '-') + (c + 1 == widths.size() ? "-" : "");
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        out += " " + replaced(lines[i], "\x01", " | ") + " \n";
        if (i == 0)
            out += rule + "\n";
    }
    return {out + "(" + std::to_string(lines.size() - 1) + " rows)\n\n", userOptions(t)};
}

// A box table: rules of "+---+" above, between the titles and the rows
// and below, cells between bars, a count of rows below (mysql).
Written boxText(Values const& t)
{
    std::vector<size_t> widths;
    std::vector<std::string> lines = aligned(cellsOf(t, NumberStyle{".", "", 2}, ""), &widths);
    std::string rule = "+";
    for (size_t w : widths)
        rule += std::string(w + 2, '-') + "+";
    std::string out = rule + "\n";
    for (size_t i = 0; i < lines.size(); ++i) {
        out += "| " + replaced(lines[i], "\x01", " | ") + " |\n";
        if (i == 0)
            out += rule + "\n";
    }
    return {out + rule + "\n" + std::to_string(lines.size() - 1) + " rows in set (0.00 sec)\n", userOptions(t)};
}

// Markdown: cells between bars, a rule of dashes (with colons for numbers
// aligned right) under the titles.
Written markdownText(Values const& t)
{
    auto rows = cellsOf(t, NumberStyle{".", "", 2}, "");
    std::string out;
    for (size_t r = 0; r < rows.size(); ++r) {
        out += "|";
        for (auto const& cell : rows[r])
            out += " " + cell + " |";
        out += "\n";
        if (r == 0) {
            out += "|";
            for (size_t c = 0; c < rows[0].size(); ++c)
                out += c == 0 ? "---|" : "---:|";
            out += "\n";
        }
    }
    return {out, userOptions(t)};
}

// A data frame saved as CSV with its index: an empty first title, the
// rows numbered from 0 (to_csv).
Written dataFrameCsv(Values const& t)
{
    auto rows = cellsOf(t, NumberStyle{".", "", 2}, "");
    std::string out;
    for (size_t r = 0; r < rows.size(); ++r) {
        out += r == 0 ? "" : std::to_string(r - 1);
        for (auto const& cell : rows[r])
            out += "," + cell;
        out += "\n";
    }
    return {out, userOptions(t)};
}

// Whether cells set apart by spaces can write the table: no title holds a
// space, no value is missing (which spaces alone cannot show).
bool spaceable(Values const& t)
{
    for (auto const& row : cellsOf(t, NumberStyle{".", "", 2}, ""))
        for (auto const& cell : row)
            if (cell.empty() || cell.find(' ') != std::string::npos)
                return false;
    return true;
}

// A data frame printed: its index column of numbers from 0, the titles
// right-aligned over their columns, the index's title left empty.
Written dataFramePrinted(Values const& t)
{
    if (!spaceable(t))
        return {};
    auto rows = cellsOf(t, NumberStyle{".", "", 2}, "");
    for (size_t r = 0; r < rows.size(); ++r)
        rows[r].insert(rows[r].begin(), r == 0 ? "" : std::to_string(r - 1));
    std::vector<size_t> widths(rows[0].size(), 0);
    for (auto const& row : rows)
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], widthOf(row[c]));
    std::string out;
    for (auto const& row : rows) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c)
            line += (c ? "  " : "") + std::string(widths[c] - widthOf(row[c]), ' ') + row[c];
        out += line + "\n";
    }
    return {out, userOptions(t)};
}

// R's printed table: no title over the column of row names, cells set
// apart by spaces.
Written rShortHeader(Values const& t)
{
    if (t.corner.empty() || !spaceable(t))
        return {};
    auto rows = cellsOf(t, NumberStyle{".", "", 2}, "");
    rows[0].erase(rows[0].begin());
    std::string out;
    for (auto const& row : rows) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c)
            line += (c ? " " : "") + row[c];
        out += line + "\n";
    }
    return {out, userOptions(t)};
}

// A row of units under the titles of a table whose series are columns.
Written unitsRow(Values const& t)
{
    if (!t.inColumns || t.paired || t.stock)
        return {};
    auto rows = cellsOf(t, NumberStyle{".", "", 2}, "");
    std::vector<std::string> units{""};
    for (size_t c = 1; c < rows[0].size(); ++c)
        units.push_back(c % 2 ? "kg" : "EUR");
    // Meant: each title with its unit.
    auto titled = rows;
    for (size_t c = 1; c < rows[0].size(); ++c)
        titled[0][c] += " " + units[c];
    rows.insert(rows.begin() + 1, units);
    Written w{joinedCells(rows, ";"), userOptions(t)};
    w.meantText = joinedCells(titled, ";");
    return w;
}

// Price downloads: the date, open, high, low and close, then an adjusted
// close and the volume where the download has them.
Written priceDownload(Values const& t, int columns)
{
    if (!t.stock)
        return {};
    std::string out = "Date,Open,High,Low,Close";
    if (columns >= 7)
        out += ",Adj Close";
    if (columns >= 6)
        out += ",Volume";
    out += "\n";
    for (size_t k = 0; k < t.categories.size(); ++k) {
        out += t.categories[k];
        for (size_t s = 0; s < 4; ++s)
            out += "," + numberText(t.values[s][k], NumberStyle{".", "", 2});
        if (columns >= 7)
            out += "," + numberText(t.values[3][k] * 0.99, NumberStyle{".", "", 2});
        if (columns >= 6)
            out += "," + std::to_string(4000000 + 137911 * int(k) % 900000);
        out += "\n";
    }
    return {out, {"-sc", "-d", ","}};
}

// R's write.table: every text in double quotes, the rows named "1", "2",
// ... in a first column that the line of titles gives no title, cells set
// apart by a space, a missing value NA.
Written rWriteTable(Values const& t)
{
    if (t.paired || t.stock)
        return {};
    auto rows = cellsOf(t, NumberStyle{".", "", 2}, "NA");
    std::string out;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string line = r == 0 ? "" : "\"" + std::to_string(r) + "\"";
        for (size_t c = 0; c < rows[r].size(); ++c) {
            std::string const& cell = rows[r][c];
            bool text = r == 0 || c == 0;
            line += (line.empty() ? "" : " ") + (text ? "\"" + cell + "\"" : cell);
        }
        out += line + "\n";
    }
    // Meant: the names as written, in their quotes (a title keeps them),
    // under an empty corner.
    auto meant = rows;
    for (size_t r = 0; r < meant.size(); ++r)
        for (size_t c = 0; c < meant[r].size(); ++c)
            if ((r == 0) != (c == 0))
                meant[r][c] = "\"" + meant[r][c] + "\"";
    meant[0][0].clear();
    Written w{out, userOptions(t)};
    w.meantText = joinedCells(meant, ";");
    return w;
}

// A bank's export: lines of a key and its value above the table, an empty
// line between.
Written bankBlock(Values const& t)
{
    Written w = spreadsheet(t, ";", NumberStyle{".", "", 2});
    w.text = "Account;DE44 5001\nOwner;John Smith\nPeriod;2024\nCurrency;EUR\n\n" + w.text;
    return w;
}

// A statistics office's download: the source and the date of the update
// below the table, each a key and its value.
Written sourceBelow(Values const& t)
{
    Written w = spreadsheet(t, ";", NumberStyle{".", "", 2});
    w.text += "Source;Eurostat\nUpdated;2024-01-15\n";
    return w;
}

struct NamedWriter {
    char const* name;
    Writer write;
    bool needsMarks; // the writer uses the marks the number reader is yet to read
};

NamedWriter const kWriters[] = {
    {"semicolons", [](Values const& t) { return spreadsheet(t, ";", NumberStyle{".", "", 2}); }, false},
    {"US spreadsheet, tabs", [](Values const& t) { return spreadsheet(t, "\t", NumberStyle{".", ",", 2}); }, false},
    {"US spreadsheet, tabs, whole numbers",
     [](Values const& t) { return spreadsheet(t, "\t", NumberStyle{".", ",", 0}); }, false},
    {"US CSV", [](Values const& t) { return spreadsheet(t, ",", NumberStyle{".", "", 2}); }, false},
    {"German spreadsheet", [](Values const& t) { return spreadsheet(t, ";", NumberStyle{",", ".", 2}); }, false},
    {"German spreadsheet, whole numbers", germanWhole, false},
    {"French spreadsheet", [](Values const& t) { return spreadsheet(t, ";", NumberStyle{",", " ", 2}); }, false},
    {"French spreadsheet, no-break spaces",
     [](Values const& t) { return spreadsheet(t, ";", NumberStyle{",", "\xC2\xA0", 2}); }, true},
    {"French spreadsheet, narrow no-break spaces",
     [](Values const& t) { return spreadsheet(t, ";", NumberStyle{",", "\xE2\x80\xAF", 0}); }, true},
    {"Swiss spreadsheet", [](Values const& t) { return spreadsheet(t, ";", NumberStyle{".", "'", 2}); }, false},
    {"Swiss spreadsheet, whole numbers",
     [](Values const& t) { return spreadsheet(t, ";", NumberStyle{".", "'", 0}); }, false},
    {"a database client's text", databaseText, false},
    {"a box table", boxText, false},
    {"markdown", markdownText, false},
    {"a data frame saved with its index", dataFrameCsv, false},
    {"a data frame printed", dataFramePrinted, false},
    {"R's short header", rShortHeader, false},
    {"a units row", unitsRow, false},
    {"a title above", [](Values const& t) {
         Written w = spreadsheet(t, ";", NumberStyle{".", "", 2});
         w.text = "Sales 2024\n" + w.text;
         return w;
     }, false},
    {"a note below", [](Values const& t) {
         Written w = spreadsheet(t, ";", NumberStyle{".", "", 2});
         w.text += "Source: company data 2024\n";
         return w;
     }, false},
    {"a note below an empty line", [](Values const& t) {
         Written w = spreadsheet(t, ";", NumberStyle{".", "", 2});
         w.text += "\nSource: company data 2024\n";
         return w;
     }, false},
    {"missing values as #N/A", [](Values const& t) {
         return Written{joinedCells(cellsOf(t, NumberStyle{".", "", 2}, "#N/A"), ";"), userOptions(t)};
     }, true},
    {"missing values as -", [](Values const& t) {
         return Written{joinedCells(cellsOf(t, NumberStyle{".", "", 2}, "-"), ";"), userOptions(t)};
     }, true},
    {"the minus sign U+2212", [](Values const& t) {
         return spreadsheet(t, ";", NumberStyle{".", "", 2, "\xE2\x88\x92"});
     }, true},
    {"R's write.table", rWriteTable, false},
    {"a bank's block above", bankBlock, false},
    {"a source below", sourceBelow, false},
    {"a price download of 7 columns", [](Values const& t) { return priceDownload(t, 7); }, false},
    {"a price download of 6 columns", [](Values const& t) { return priceDownload(t, 6); }, false},
    {"a price download of 5 columns", [](Values const& t) { return priceDownload(t, 5); }, false},
};

// Values that follow no step, of a size and with a missing one where asked.
std::vector<std::vector<double>> someValues(size_t series, size_t categories, double size, int seed, bool missing,
                                            bool negative = false)
{
    std::vector<std::vector<double>> values(series, std::vector<double>(categories));
    for (size_t s = 0; s < series; ++s)
        for (size_t k = 0; k < categories; ++k) {
            unsigned x = unsigned(seed * 7919 + s * 104729 + k * 1299709) * 2654435761u;
            x ^= x >> 15;
            double v = size * (0.4 + (x % 1000) / 1000.0) + (x % 97) / 4.0;
            values[s][k] = negative && (x % 3 == 0) ? -v : v;
        }
    if (missing && series > 0 && categories > 2)
        values[series - 1][1] = NAN;
    return values;
}

std::vector<std::string> const kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun"};

std::vector<Values> tablesOfEveryKind()
{
    std::vector<Values> tables;
    int seed = 1;
    auto add = [&](char const* name, char const* style, bool columns, size_t series, double size, bool missing,
                   bool negative = false) {
        Values t;
        t.name = name;
        t.style = style;
        t.corner = "Region";
        t.categories = kMonths;
        static char const* const kNames[] = {"North", "South", "East", "West"};
        for (size_t s = 0; s < series; ++s)
            t.series.push_back(kNames[s]);
        t.values = someValues(series, kMonths.size(), size, seed++, missing, negative);
        t.inColumns = columns;
        tables.push_back(t);
    };
    add("columns of thousands", "column", false, 3, 2500, false);
    add("columns of thousands, series in columns", "column", true, 3, 2500, true);
    add("stacked columns", "column-stacked", false, 2, 800, false);
    add("bars", "bar", true, 2, 12000, false);
    add("lines of small values", "line", false, 2, 40, true, true);
    add("lines in columns", "line", true, 3, 1500, false);
    add("areas", "area", false, 2, 3000, false);
    add("a combination", "combination", false, 3, 1800, false);
    add("a pie", "pie", true, 1, 2000, false);
    add("a ring", "ring", false, 2, 900, false);
    Values xy;
    xy.name = "XY pairs";
    xy.style = "xy";
    xy.series = {"Beach X", "Beach Y", "Park X", "Park Y"};
    xy.values = someValues(4, 5, 1500, seed++, false);
    xy.inColumns = true;
    xy.paired = true;
    tables.push_back(xy);
    Values bubble = xy;
    bubble.name = "bubbles";
    bubble.style = "bubble";
    bubble.series = {"Stores X", "Stores Y", "Stores size"};
    bubble.values = someValues(3, 5, 1200, seed++, false);
    tables.push_back(bubble);
    Values stock;
    stock.name = "stock days";
    stock.style = "stock";
    stock.corner = "Date";
    stock.categories = {"2024-03-01", "2024-03-04", "2024-03-05", "2024-03-06", "2024-03-07"};
    stock.series = {"Open", "High", "Low", "Close"};
    stock.values.assign(4, std::vector<double>());
    for (size_t k = 0; k < stock.categories.size(); ++k) {
        double open = 1480 + 37 * double(k % 3), close = 1490 + 29 * double((k + 1) % 4);
        stock.values[0].push_back(open);
        stock.values[1].push_back(std::max(open, close) + 12.5);
        stock.values[2].push_back(std::min(open, close) - 8.25);
        stock.values[3].push_back(close);
    }
    stock.inColumns = true;
    stock.stock = true;
    tables.push_back(stock);
    return tables;
}

} // namespace

// Every table of every chart kind as each writer writes it: silent and the
// chart meant, or one warning whose named readings, followed as worded,
// run silent and give it, on the command line and through the batch. The
// counts of each outcome are printed.
TEST(TableWriters, TablesAsToolsWriteThemGiveTheChartMeantOrCheckedAdvice)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    std::string file = dir.path() + "/table.txt";
    Outcomes outcomes;
    int written = 0;
    int lookAlikes = 0;
    for (Values const& table : tablesOfEveryKind()) {
        std::vector<std::string> meantOptions = userOptions(table);
        std::string meantCharts[3];
        for (int decimals : {0, 2}) {
            Read meant = readCommandLine(table.style, plainText(table, decimals), meantOptions, file);
            ASSERT_TRUE(meant.ok) << table.name;
            ASSERT_EQ(meant.warning, "") << table.name << "\n" << plainText(table, decimals);
            meantCharts[decimals] = meant.chart;
        }
        for (NamedWriter const& writer : kWriters) {
            if (writer.needsMarks && !kReaderReadsMarks)
                continue;
            Written w = writer.write(table);
            if (w.text.empty())
                continue;
            ++written;
            std::string label = table.name + " / " + writer.name;
            if (w.lookAlike) {
                // Read as written, silently: three decimals to anyone.
                Read read = readCommandLine(table.style, w.text, w.options, file);
                EXPECT_EQ(read.warning, "") << label << "\n" << w.text;
                ++lookAlikes;
                continue;
            }
            std::string wanted = meantCharts[w.decimals];
            if (!w.meantText.empty()) {
                Read meant = readCommandLine(table.style, w.meantText, meantOptions, file);
                ASSERT_EQ(meant.warning, "") << label << "\n" << w.meantText;
                wanted = meant.chart;
            }
            Outcome outcome = followWarning(label, table.style, w.text, w.options, wanted, file);
            EXPECT_NE(outcome, kNoAdvice) << label << "\n" << w.text;
            outcomes.add(outcome);
        }
    }
    printf("tables written %d: %s; look-alikes of three decimals read as written, silently %d\n", written,
           outcomes.text().c_str(), lookAlikes);
}
