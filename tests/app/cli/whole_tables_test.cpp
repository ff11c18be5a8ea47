// Tables whose fault stands anywhere in them: each writer's table at 5,
// 60 and 2,000 lines, its fault first at the top, past line 40, past 8 KB
// and in the last line, and a writer of each fault that stands in the
// values or below the table at 200,000 lines, the fault in the last line.
// The writers are the exports users copy their data from: spreadsheets of
// the US (semicolons, tabs, quoted CSV and that CSV saved with tabs),
// Germany, Switzerland and France, a row per series as wide as the table
// is long, R's write.csv with and without row names, a data frame saved
// with its index (both with a title that holds a comma, in quotes), R's and a data frame's printed tables (rows numbered
// from 1 and from 0), a database client's text, markdown, a title above
// and notes below the table, and a date per row read without -sc. Beside
// them, correct tables that look like faults:
// numbers of three decimals, thousands set apart by spaces, no-break and
// narrow no-break spaces (running totals among them, whose first groups
// count the lines), French numbers read with their own separators, and
// series moving slowly or in steps beside a column or under a row of
// years. The issue's own tables stand beside the generated ones.
//
// Every instance is read as a run reads it (fcGenMakeChart, its warnings
// taken from standard error). It passes when it is silent and gives the
// chart meant (the names and values of the table written plainly), or when
// it gives one warning whose advice, followed exactly as worded on the
// whole text (worded_advice.h), gives a silent run and the chart meant; a
// warning that names two readings passes when both run silent and one
// gives the chart meant. A correct table passes only silent and right or
// named both ways: it is never advised. The reading that gives the chart
// is read again through the batch's SetDataFromTxtFile, which must read
// the same values. The counts of each outcome are printed by writer,
// length and place of the fault; KLV_WHOLE_TABLES_DIR, when set, names a
// directory where each failing instance is written with the command that
// reads it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "advice_follower.h"
#include "program_fixtures.h"
#include "support/temp_dir.h"
#include "worded_advice.h"

namespace {

// --- Reading as a run reads -----------------------------------------------------

// What a run of the command line gives: the warnings it writes on standard
// error (whole lines, "klvchart: warning: " left out) and its chart's names
// and values.
struct RunResult {
    std::vector<std::string> warnings;
    std::string chart;
};

std::string const kSamples = KLV_SOURCE_DIR "/samples/";

// What the process writes on standard error while it lives, caught in
// memory.
class CaughtErrors {
public:
    CaughtErrors() : m_memory(open_memstream(&m_text, &m_size)), m_saved(stderr) { stderr = m_memory; }
    ~CaughtErrors() { done(); }
    // What was written, standard error given back.
    std::string done()
    {
        if (m_memory) {
            stderr = m_saved;
            fclose(m_memory);
            m_memory = nullptr;
            m_caught.assign(m_text, m_size);
            free(m_text);
        }
        return m_caught;
    }

private:
    char* m_text = nullptr;
    size_t m_size = 0;
    FILE* m_memory;
    FILE* m_saved;
    std::string m_caught;
};

// Reads the file with the options and the bundled style as the program
// does, in the test's own process: the chart the run makes, its warnings
// caught on their way to standard error.
RunResult runCommandLine(std::string const& style, std::string const& file, std::vector<std::string> options,
                         bool unquoted)
{
    RunResult run;
    options.insert(options.end(), {"-s", kSamples + style + ".kcs", file});
    FCGenCmdLine record;
    if (zbParseArgs(record, zbWideArgs(options)).stop != kFCGenParseDone) {
        run.chart = "options not taken";
        return run;
    }
    CaughtErrors errors;
    FCData data;
    FCChartArea* area = fcGenMakeChart(record, ZBStringW(), nullptr, data);
    std::string err = errors.done();
    run.chart = area ? advice::describe(data, unquoted) : "no chart";
    delete area;
    std::string const prefix = "klvchart: warning: ";
    for (std::string const& line : worded::linesOf(err))
        run.warnings.push_back(line.compare(0, prefix.size(), prefix) == 0 ? line.substr(prefix.size()) : line);
    return run;
}

// --- The tables -------------------------------------------------------------------

// Where a table's fault first stands.
enum Place { kTop, kPastLine40, kPast8K, kLastLine, kNowhere, kEveryLine, kPlaces };

char const* const kPlaceNames[kPlaces] = {"top", "past line 40", "past 8 KB", "last line", "nowhere", "every line"};

// What the values of a table are like, and what its fault changes in them.
enum Profile {
    kBig,          // whole numbers under 1000; the fault's from 1000 on (a thousands mark)
    kBigFraction,  // likewise, the fault's with one decimal
    kFraction,     // whole numbers under 100; the fault's with one decimal
    kMissing,      // numbers of two decimals; the fault's last series missing
    kThreeDecimals, // numbers of three decimals; the fault's of two
    kSteps,        // large numbers in steps of 50 and moving slowly, beside a first line of years in steps of one
    kRunning,      // whole numbers under 1000; the fault's running totals from 1000 on, whose first group of
                   // digits counts the lines (1 500, 2 310, 3 170, ...)
    kRateVolume,   // two quantities: a rate of three decimals, and volumes under 1000, the fault's from 1000 on
    kCountsBeside, // whole numbers under 1000, the fault's from 1000 on (a thousands mark), beside small counts
    kSpan,         // sizes across magnitudes: whole numbers from 1000 to 44,999 and three decimals under 10 in
                   // turn; the fault's show the decimal point (one or two decimals, a first group of 0)
    kSmall,        // whole numbers from 3 to 9; the fault's from 1000 on (a thousands mark)
    kLate,         // whole numbers under 1000, the second series missing; the fault's gives it its values
};

// How a table lies: a date per line and a column per series (read with
// -sc), or a line per series and a column per date.
enum Shape { kLong, kWide };

// A table as its values: plain numbers ("1019.50"; "" for a missing one).
struct Grid {
    std::string corner = "Date";
    std::vector<std::string> categories;
    std::vector<std::string> titles{"Sales", "Costs"};
    std::vector<std::array<std::string, 2>> values; // [category][series]
};

unsigned mixed(unsigned a, unsigned b, unsigned c)
{
    unsigned x = a * 2654435761u ^ (b + 0x9e3779b9u) * 40503u ^ c * 0x5bd1e995u;
    x ^= x >> 15;
    x *= 0x2c1b3c6du;
    x ^= x >> 12;
    return x;
}

// The ISO date of a day counted from 2024-01-01.
std::string isoDate(int day)
{
    long z = 19723 + day + 719468; // days from 1970-01-01, shifted to 0000-03-01
    long era = z / 146097;
    long doe = z - era * 146097;
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long y = yoe + era * 400;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long mp = (5 * doy + 2) / 153;
    long d = doy - (153 * mp + 2) / 5 + 1;
    long m = mp < 10 ? mp + 3 : mp - 9;
    char text[80];
    snprintf(text, sizeof text, "%04ld-%02ld-%02ld", y + (m <= 2), m, d);
    return text;
}

// A value of the profile in row r of series s, with the fault or without
// (since: the rows since the fault's first).
std::string plainValue(Profile profile, bool fault, int r, int s, int decimals, int since)
{
    unsigned h = mixed(unsigned(r), unsigned(s), unsigned(profile));
    char text[48];
    switch (profile) {
    case kBig:
    case kMissing: {
        int whole = fault && profile == kBig ? 1000 + int(h % 600) : 200 + int(h % 799);
        if (fault && profile == kMissing && s == 1)
            return "";
        if (decimals == 0 && profile == kBig)
            snprintf(text, sizeof text, "%d", whole);
        else
            snprintf(text, sizeof text, "%d.%02d", whole, int(h / 1000 % 100));
        return text;
    }
    case kBigFraction:
        if (fault)
            snprintf(text, sizeof text, "%d.%d", 1000 + int(h % 600), 1 + int(h / 1000 % 9));
        else
            snprintf(text, sizeof text, "%d", 200 + int(h % 799));
        return text;
    case kFraction:
        if (fault)
            snprintf(text, sizeof text, "%d.%d", 2 + int(h % 97), 1 + int(h / 1000 % 9));
        else
            snprintf(text, sizeof text, "%d", 2 + int(h % 97));
        return text;
    case kThreeDecimals:
        if (fault)
            snprintf(text, sizeof text, "%d.%d%d", 1 + int(h % 3), int(h / 10 % 10), 1 + int(h / 1000 % 9));
        else
            snprintf(text, sizeof text, "%d.%03d", 1 + int(h % 3), int(h / 10 % 1000));
        return text;
    case kSteps:
        snprintf(text, sizeof text, "%d", s ? 1500 + r * 3 + int(h % 5) : 2100 + 50 * r);
        return text;
    case kRateVolume:
        if (s == 0)
            snprintf(text, sizeof text, "%d.%03d", 1 + int(h % 4), int(h / 10 % 1000));
        else
            snprintf(text, sizeof text, "%d", fault ? 1000 + int(h % 900) : 200 + int(h % 799));
        return text;
    case kCountsBeside:
        if (s == 1)
            snprintf(text, sizeof text, "%d", 1 + int(h % 9));
        else
            snprintf(text, sizeof text, "%d", fault ? 1000 + int(h % 600) : 200 + int(h % 799));
        return text;
    case kSpan:
        if (fault && h % 3 == 0)
            snprintf(text, sizeof text, "%d.%d", 10 + int(h / 3 % 900), int(h / 1000 % 10));
        else if (fault && h % 3 == 1)
            snprintf(text, sizeof text, "%d.%02d", 1 + int(h / 3 % 90), int(h / 1000 % 100));
        else if (fault)
            snprintf(text, sizeof text, "0.%03d", 1 + int(h / 3 % 999));
        else if ((r + s) % 2 == 0)
            snprintf(text, sizeof text, "%d", 1000 + int(h % 44000));
        else
            snprintf(text, sizeof text, "%d.%03d", 1 + int(h % 9), int(h / 10 % 1000));
        return text;
    case kSmall:
        snprintf(text, sizeof text, "%d", fault ? 1000 + int(h % 999) : 3 + int(h % 7));
        return text;
    case kLate:
        if (s == 1 && !fault)
            return "";
        snprintf(text, sizeof text, "%d", s == 1 ? 150 + int(h % 800) : 200 + int(h % 799));
        return text;
    case kRunning:
        if (!fault)
            snprintf(text, sizeof text, "%d", 200 + int(h % 799));
        else if (decimals > 0)
            snprintf(text, sizeof text, "%d.%d", 1000 * (since + 1) + int(h % 1000), int(h / 1000 % 10));
        else
            snprintf(text, sizeof text, "%d", 1000 * (since + 1) + int(h % 1000));
        return text;
    }
    return "";
}

// The grid of a profile: count categories (dates, or years for the steps),
// the fault first in category `from` (only in the last with last), then in
// every category after it where the values grow with it (running totals),
// or in about every second one but the next (thousands, decimals, gaps,
// two decimals among three): a table whose fault starts at the top holds
// values without it too, as the tables that tools write do.
Grid gridOf(Profile profile, int count, int from, bool last, int decimals)
{
    Grid g;
    if (profile == kSteps)
        g.corner = "Year";
    g.categories.reserve(size_t(count));
    g.values.reserve(size_t(count));
    for (int r = 0; r < count; ++r) {
        g.categories.push_back(profile == kSteps ? std::to_string((count <= 2000 ? 1000 : 1) + r) : isoDate(r));
        bool every = profile == kSteps || profile == kRunning || profile == kLate;
        bool fault = last ? r == count - 1
                          : from >= 0
                                && (r == from || (every && r > from)
                                    || (r > from + 1 && mixed(unsigned(r), 7, 11) % 2 == 0));
        int since = last ? 0 : r - from;
        g.values.push_back({plainValue(profile, fault, r, 0, decimals, since),
                            plainValue(profile, fault, r, 1, decimals, since)});
    }
    return g;
}

// How a writer writes a number: its decimal mark and the mark between
// groups of thousands (none: empty).
struct NumberStyle {
    std::string decimal = ".";
    std::string thousands;
};

std::string styled(std::string const& plain, NumberStyle const& style)
{
    if (plain.empty())
        return plain;
    size_t point = plain.find('.');
    std::string whole = plain.substr(0, point);
    std::string out;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += style.thousands;
        out += whole[i];
    }
    return point == std::string::npos ? out : out + style.decimal + plain.substr(point + 1);
}

// The grid's cells as rows of text: the titles, then a row per category
// (kLong) or a row per series (kWide), each number as the style writes it.
std::vector<std::vector<std::string>> cellsOf(Grid const& g, Shape shape, NumberStyle const& style,
                                              std::string const& missing = "")
{
    std::vector<std::vector<std::string>> rows;
    auto cell = [&](size_t r, size_t s) {
        std::string const& v = g.values[r][s];
        return v.empty() ? missing : styled(v, style);
    };
    if (shape == kLong) {
        std::vector<std::string> head{g.corner};
        head.insert(head.end(), g.titles.begin(), g.titles.end());
        rows.push_back(head);
        for (size_t r = 0; r < g.categories.size(); ++r) {
            std::vector<std::string> row{g.categories[r]};
            for (size_t s = 0; s < g.titles.size(); ++s)
                row.push_back(cell(r, s));
            rows.push_back(row);
        }
        return rows;
    }
    std::vector<std::string> head{g.corner};
    head.insert(head.end(), g.categories.begin(), g.categories.end());
    rows.push_back(head);
    for (size_t s = 0; s < g.titles.size(); ++s) {
        std::vector<std::string> row{g.titles[s]};
        for (size_t r = 0; r < g.categories.size(); ++r)
            row.push_back(cell(r, s));
        rows.push_back(row);
    }
    return rows;
}

// What a writer writes, and the options the user reads it with.
struct Written {
    std::string text;
    std::vector<std::string> options;
};

std::vector<std::string> columnsOption(Shape shape)
{
    return shape == kLong ? std::vector<std::string>{"-sc"} : std::vector<std::string>{};
}

// The grid's cells joined with a delimiter, each number as the style
// writes it; a cell that holds the delimiter or a double quote in double
// quotes where quote. Written straight into one text: a table of 200,000
// lines is made in a moment.
std::string delimited(Grid const& g, Shape shape, std::string const& delimiter, NumberStyle const& style,
                      bool quote = false)
{
    std::string out;
    out.reserve(g.categories.size() * 32);
    auto cell = [&](std::string const& text) {
        if (quote && (text.find(delimiter) != std::string::npos || text.find('"') != std::string::npos)) {
            out += '"';
            for (char ch : text)
                out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            out += '"';
        } else {
            out += text;
        }
    };
    // Line i, column j of the text: the corner, the titles, the
    // categories' names, the values; a line per category (kLong) or per
    // series (kWide).
    size_t const categories = g.categories.size(), series = g.titles.size();
    size_t const lines = shape == kLong ? categories + 1 : series + 1;
    size_t const columns = shape == kLong ? series + 1 : categories + 1;
    for (size_t i = 0; i < lines; ++i) {
        for (size_t j = 0; j < columns; ++j) {
            size_t r = shape == kLong ? i : j, s = shape == kLong ? j : i;
            if (j > 0)
                out += delimiter;
            cell(r == 0 ? (s == 0 ? g.corner : g.titles[s - 1])
                        : s == 0 ? g.categories[r - 1] : styled(g.values[r - 1][s - 1], style));
        }
        out += '\n';
    }
    return out;
}

// A spreadsheet's export.
Written spreadsheet(Grid const& g, Shape shape, std::string const& delimiter, NumberStyle const& style,
                    std::vector<std::string> const& given)
{
    std::vector<std::string> options = columnsOption(shape);
    options.insert(options.end(), given.begin(), given.end());
    return {delimited(g, shape, delimiter, style, delimiter == ","), options};
}

// R's numbers as write.csv and print write them: no trailing zeros after
// the point.
std::string rNumber(std::string const& plain)
{
    if (plain.find('.') == std::string::npos)
        return plain;
    std::string out = plain;
    while (out.back() == '0')
        out.pop_back();
    if (out.back() == '.')
        out.pop_back();
    return out;
}

// R's write.csv: every text in double quotes, the row names ("1", "2", ...)
// first under an empty title where rowNames, a missing value as NA.
Written rWriteCsv(Grid const& g, bool rowNames)
{
    auto q = [](std::string const& t) { return "\"" + t + "\""; };
    std::string out = rowNames ? "\"\"," : "";
    out += q(g.corner);
    for (auto const& t : g.titles)
        out += "," + q(t);
    out += "\n";
    for (size_t r = 0; r < g.categories.size(); ++r) {
        if (rowNames)
            out += q(std::to_string(r + 1)) + ",";
        out += q(g.categories[r]);
        for (auto const& v : g.values[r])
            out += "," + (v.empty() ? std::string("NA") : rNumber(v));
        out += "\n";
    }
    return {out, {"-sc", "-d", ","}};
}

// A data frame saved with to_csv: its index (0, 1, ...) first under an
// empty title, a title that holds a comma in double quotes, floats as
// Python writes them, a missing value empty.
Written dataFrameCsv(Grid const& g)
{
    std::string out;
    out += "," + g.corner;
    for (auto const& t : g.titles)
        out += "," + (t.find(',') == std::string::npos ? t : "\"" + t + "\"");
    out += "\n";
    for (size_t r = 0; r < g.categories.size(); ++r) {
        out += std::to_string(r) + "," + g.categories[r];
        for (auto const& v : g.values[r]) {
            std::string n = rNumber(v);
            out += "," + (v.empty() ? std::string() : n.find('.') == std::string::npos ? n + ".0" : n);
        }
        out += "\n";
    }
    return {out, {"-sc", "-d", ","}};
}

size_t widthOf(std::string const& text)
{
    size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

std::string padLeft(std::string const& text, size_t width)
{
    return std::string(width > widthOf(text) ? width - widthOf(text) : 0, ' ') + text;
}

std::string padRight(std::string const& text, size_t width)
{
    return text + std::string(width > widthOf(text) ? width - widthOf(text) : 0, ' ');
}

// A printed data frame: the row numbers from `first` on the left, set
// apart by `gap` spaces, every column right-aligned under its title, a
// missing value as `missing` (R: from 1, one space, NA; pandas: from 0,
// two spaces, NaN), numbers with their column's decimals.
Written printedFrame(Grid const& g, int first, size_t gap, std::string const& missing)
{
    std::vector<std::vector<std::string>> columns(g.titles.size() + 1);
    columns[0].push_back(g.corner);
    for (size_t r = 0; r < g.categories.size(); ++r)
        columns[0].push_back(g.categories[r]);
    for (size_t s = 0; s < g.titles.size(); ++s) {
        columns[s + 1].push_back(g.titles[s]);
        for (size_t r = 0; r < g.categories.size(); ++r)
            columns[s + 1].push_back(g.values[r][s].empty() ? missing : g.values[r][s]);
    }
    size_t names = 0;
    for (size_t r = 0; r < g.categories.size(); ++r)
        names = std::max(names, std::to_string(first + int(r)).size());
    std::vector<size_t> widths;
    for (auto const& column : columns) {
        size_t w = 0;
        for (auto const& cell : column)
            w = std::max(w, widthOf(cell));
        widths.push_back(w);
    }
    std::string out;
    for (size_t r = 0; r <= g.categories.size(); ++r) {
        std::string line = padRight(r == 0 ? std::string() : std::to_string(first + int(r) - 1), names);
        for (size_t c = 0; c < columns.size(); ++c)
            line += std::string(gap, ' ') + padLeft(columns[c][r], widths[c]);
        out += line + "\n";
    }
    return {out, {"-sc"}};
}

// A database client's text: cells between " | ", the titles over a rule of
// dashes and pluses, a count of rows below.
Written databaseText(Grid const& g)
{
    auto rows = cellsOf(g, kLong, NumberStyle());
    std::vector<size_t> widths(rows[0].size(), 0);
    for (auto const& row : rows)
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], widthOf(row[c]));
    std::string out;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string line;
        for (size_t c = 0; c < rows[r].size(); ++c)
            line += (c ? " | " : " ") + (r > 0 && c > 0 ? padLeft(rows[r][c], widths[c]) : padRight(rows[r][c], widths[c]));
        out += line + " \n";
        if (r == 0) {
            std::string rule;
            for (size_t c = 0; c < widths.size(); ++c)
                rule += (c ? "-+-" : "-") + std::string(widths[c], '-');
            out += rule + "-\n";
        }
    }
    return {out + "(" + std::to_string(rows.size() - 1) + " rows)\n\n", {"-sc"}};
}

// Markdown: cells between bars, a rule under the titles.
Written markdownText(Grid const& g)
{
    auto rows = cellsOf(g, kLong, NumberStyle());
    std::string out;
    for (size_t r = 0; r < rows.size(); ++r) {
        out += "|";
        for (auto const& cell : rows[r])
            out += " " + cell + " |";
        out += "\n";
        if (r == 0)
            out += "|---|---:|---:|\n";
    }
    return {out, {"-sc"}};
}

NumberStyle const kPlain{".", ""};
NumberStyle const kUs{".", ","};
NumberStyle const kGerman{",", "."};
NumberStyle const kSwiss{".", "'"};
NumberStyle const kFrench{",", "\xE2\x80\xAF"};

// Records of an XY chart (bubble: with a size as a third column), as a
// spreadsheet or a data frame writes them: the series' titles over their
// values, no column of names; read without -sc.
Written xyRecords(Grid const& g, bool bubble)
{
    std::string out = g.titles[0] + ";" + g.titles[1] + (bubble ? ";Size\n" : "\n");
    for (size_t r = 0; r < g.categories.size(); ++r) {
        out += g.values[r][0] + ";" + g.values[r][1];
        if (bubble)
            out += ";" + std::to_string(1 + int(mixed(unsigned(r), 5, 9) % 9));
        out += "\n";
    }
    return {out, {}};
}

// A CSV whose first value of 1000 or more in the first series is written
// with a thousands comma and no quotes: one line of a field too many.
Written strayCsv(Grid const& g)
{
    Grid stray = g;
    for (auto& row : stray.values) {
        if (atoi(row[0].c_str()) >= 1000) {
            row[0] = styled(row[0], kUs);
            break;
        }
    }
    return {delimited(stray, kLong, ",", kPlain), {"-sc", "-d", ","}};
}

// A writer: how it writes a table of its profile, and whether the table it
// writes is correct (read right with the options it names).
struct Writer {
    char const* name;
    Profile profile;
    int decimals;
    Shape shape;
    Written (*write)(Grid const&);
    bool correct = false;
    bool unquoted = false; // titles keep the quotes the writer puts round them
    // Whether the writer's table is read at 200,000 lines too: where its
    // fault is in its values or below the table, not in the layout of every
    // line, which the tables of 2,000 lines show at every place; one writer
    // of each such fault (each thousands mark, a decimal comma, quotes, a
    // line per series, notes; three decimals, thousands set apart by spaces
    // and by narrow no-break spaces read right).
    bool longToo = true;
    // The first series' title where it is not "Sales" (one that holds the
    // delimiter, which the writer puts in double quotes).
    char const* firstTitle = nullptr;
    // The bundled style it is drawn with, and what it is: a table of
    // records of an XY or bubble chart, meant to be read with -sc and a
    // first row of titles; a table with one line of a field too many,
    // named for the user to write anew.
    char const* style = "line";
    bool records = false;
    bool stray = false;
    // The table meant, where it is not the grid written plainly: its text
    // and the options that read it.
    Written (*meant)(Grid const&) = nullptr;
    // What a warning names for the user to write anew, where no option or
    // edit reads the table; null for none.
    char const* named = nullptr;
};

Writer const kWriters[] = {
    {"US export, semicolons, thousands with commas", kBig, 0, kLong,
     [](Grid const& g) { return spreadsheet(g, kLong, ";", kUs, {}); }},
    {"US spreadsheet, tabs, thousands with commas", kBig, 2, kLong,
     [](Grid const& g) { return spreadsheet(g, kLong, "\t", kUs, {"-d", "\\t"}); }, false, false, false},
    {"US spreadsheet CSV, thousands in quotes", kBig, 2, kLong,
     [](Grid const& g) { return spreadsheet(g, kLong, ",", kUs, {"-d", ","}); }},
    {"US spreadsheet CSV saved with tabs", kBig, 2, kLong,
     [](Grid const& g) {
         Written w = spreadsheet(g, kLong, ",", kUs, {});
         w.text = worded::savedWithTabs(w.text, ',');
         w.options.insert(w.options.end(), {"-d", "\\t"});
         return w;
     }, false, false, false},
    {"German export, whole numbers", kBig, 0, kLong, [](Grid const& g) { return spreadsheet(g, kLong, ";", kGerman, {}); }},
    {"German export, decimals where a value has them", kFraction, 0, kLong,
     [](Grid const& g) { return spreadsheet(g, kLong, ";", kGerman, {}); }},
    {"Swiss export, apostrophes", kBig, 0, kLong, [](Grid const& g) { return spreadsheet(g, kLong, ";", kSwiss, {}); }},
    {"French export, decimals where a value has them", kBigFraction, 0, kLong,
     [](Grid const& g) { return spreadsheet(g, kLong, ";", kFrench, {}); }, false, false, false},
    {"US export, a line per series", kBig, 0, kWide, [](Grid const& g) { return spreadsheet(g, kWide, ";", kUs, {}); }},
    {"German export, a line per series", kBig, 0, kWide,
     [](Grid const& g) { return spreadsheet(g, kWide, ";", kGerman, {}); }, false, false, false},
    {"R write.csv", kMissing, 2, kLong, [](Grid const& g) { return rWriteCsv(g, true); }, false, true, false},
    {"R write.csv without row names", kMissing, 2, kLong, [](Grid const& g) { return rWriteCsv(g, false); }, false,
     true, false},
    {"R write.csv, a title that holds a comma", kMissing, 2, kLong, [](Grid const& g) { return rWriteCsv(g, true); },
     false, true, false, "Sales, EUR"},
    {"data frame to_csv with its index", kMissing, 2, kLong, dataFrameCsv, false, false, false},
    {"data frame to_csv, a title that holds a comma", kMissing, 2, kLong, dataFrameCsv, false, false, false,
     "Sales, EUR"},
    {"R print, rows from 1", kMissing, 2, kLong, [](Grid const& g) { return printedFrame(g, 1, 1, "NA"); }, false,
     false, false},
    {"data frame print, rows from 0", kMissing, 2, kLong, [](Grid const& g) { return printedFrame(g, 0, 2, "NaN"); },
     false, false, false},
    {"database client's text", kMissing, 2, kLong, databaseText, false, false, false},
    {"markdown", kMissing, 2, kLong, markdownText, false, false, false},
    {"a title above", kMissing, 2, kLong,
     [](Grid const& g) {
         Written w = spreadsheet(g, kLong, ";", kPlain, {});
         w.text = "Sales and costs by day\n" + w.text;
         return w;
     }, false, false, false},
    {"eight notes below an empty line", kMissing, 2, kLong,
     [](Grid const& g) {
         Written w = spreadsheet(g, kLong, ";", kPlain, {});
         w.text += "\nSource: company ledger\nNote 1: sales net of returns\nNote 2: costs include freight\n"
                   "Note 3: days without trade are left empty\nNote 4: figures in EUR\nNote 5: rounded to cents\n"
                   "Note 6: provisional from March\nNote 7: see the annual report\n";
         return w;
     }},
    {"a second table below an empty line", kMissing, 2, kLong,
     [](Grid const& g) {
         Written w = spreadsheet(g, kLong, ";", kPlain, {});
         w.text += "\nRegion;Stores\nNorth;12\nSouth;15\nEast;9\n";
         return w;
     }},
    {"French export saved as Windows-1252, thousands with no-break spaces", kBig, 2, kLong,
     [](Grid const& g) { return spreadsheet(g, kLong, ";", NumberStyle{",", "\xA0"}, {"-ds", ","}); }},
    {"US spreadsheet CSV, thousands in quotes, read without -d", kBig, 2, kLong,
     [](Grid const& g) { return spreadsheet(g, kLong, ",", kUs, {}); }},
    {"German export, thousands beside small counts", kCountsBeside, 0, kLong,
     [](Grid const& g) { return spreadsheet(g, kLong, ";", kGerman, {}); }, false, false, false},
    {"German export, thousands beside small counts, a line per series", kCountsBeside, 0, kWide,
     [](Grid const& g) { return spreadsheet(g, kWide, ";", kGerman, {}); }, false, false, false},
    {"US export, sizes across magnitudes", kSpan, 0, kLong,
     [](Grid const& g) { return spreadsheet(g, kLong, ";", kUs, {}); }, false, false, false},
    {"a title above a line per series", kMissing, 2, kWide,
     [](Grid const& g) {
         Written w = spreadsheet(g, kWide, ";", kPlain, {});
         w.text = "Sales and costs by day\n\n" + w.text;
         return w;
     }, false, false, false},
    {"notes below a line per series", kMissing, 2, kWide,
     [](Grid const& g) {
         Written w = spreadsheet(g, kWide, ";", kPlain, {});
         w.text += "\nSource: company ledger\nNote 1: sales net of returns\n";
         return w;
     }, false, false, false},
    {"XY records read without -sc", kFraction, 0, kLong, [](Grid const& g) { return xyRecords(g, false); },
     false, false, false, nullptr, "xy", true},
    {"bubble records read without -sc", kFraction, 0, kLong, [](Grid const& g) { return xyRecords(g, true); },
     false, false, false, nullptr, "bubble", true},
    {"CSV of one line of a field too many", kBig, 0, kLong, strayCsv, false, false, true, nullptr, "column", false,
     true},
    {"a date per row, read without -sc", kMissing, 2, kLong,
     [](Grid const& g) {
         Written w = spreadsheet(g, kLong, ";", kPlain, {});
         w.options.clear();
         return w;
     }, false, false, false},
    // Correct tables that look like faults.
    {"three decimals", kThreeDecimals, 0, kLong, [](Grid const& g) { return spreadsheet(g, kLong, ";", kPlain, {}); },
     true},
    {"thousands set apart by spaces", kBig, 0, kLong,
     [](Grid const& g) { return spreadsheet(g, kLong, ";", NumberStyle{".", " "}, {}); }, true},
    {"thousands set apart by no-break spaces", kBig, 0, kLong,
     [](Grid const& g) { return spreadsheet(g, kLong, ";", NumberStyle{".", "\xC2\xA0"}, {}); }, true, false, false},
    {"running totals, thousands set apart by spaces", kRunning, 0, kLong,
     [](Grid const& g) { return spreadsheet(g, kLong, ";", NumberStyle{".", " "}, {}); }, true, false, false},
    {"running totals, thousands set apart by narrow no-break spaces", kRunning, 0, kLong,
     [](Grid const& g) { return spreadsheet(g, kLong, ";", NumberStyle{".", "\xE2\x80\xAF"}, {}); }, true, false,
     false},
    {"French export of running totals read with -ds ,", kRunning, 1, kLong,
     [](Grid const& g) { return spreadsheet(g, kLong, ";", kFrench, {"-ds", ","}); }, true},
    {"rates of three decimals beside volumes", kRateVolume, 0, kLong,
     [](Grid const& g) { return spreadsheet(g, kLong, ";", kPlain, {}); }, true, false, false},
    {"rates of three decimals beside volumes, a line per series", kRateVolume, 0, kWide,
     [](Grid const& g) { return spreadsheet(g, kWide, ";", kPlain, {}); }, true, false, false},
    {"sizes across magnitudes", kSpan, 0, kLong, [](Grid const& g) { return spreadsheet(g, kLong, ";", kPlain, {}); },
     true, false, false},
    {"sizes across magnitudes, a line per series", kSpan, 0, kWide,
     [](Grid const& g) { return spreadsheet(g, kWide, ";", kPlain, {}); }, true, false, false},
    {"slowly moving series beside a column of years", kSteps, 0, kLong,
     [](Grid const& g) { return spreadsheet(g, kLong, ";", kPlain, {}); }, true, false, false},
    {"slowly moving series under a row of years", kSteps, 0, kWide,
     [](Grid const& g) { return spreadsheet(g, kWide, ";", kPlain, {}); }, true, false, false},
};

// --- Writers of facts the cells decide and likenesses only name ------------------

// The grid with its dates written month/day/year, as a US data tool writes
// them.
Grid usDates(Grid const& g)
{
    Grid us = g;
    for (std::string& date : us.categories) {
        if (date.size() != 10 || date[4] != '-')
            continue;
        date = std::to_string(std::stoi(date.substr(5, 2))) + "/" + std::to_string(std::stoi(date.substr(8, 2))) + "/"
               + date.substr(0, 4);
    }
    return us;
}

// The grid's first series alone: the records of a pie.
Grid firstSeries(Grid const& g)
{
    Grid one = g;
    one.titles.resize(1);
    for (auto& row : one.values)
        row[1].clear();
    return one;
}

// A table of one series as its cells, each number as the style writes it.
std::string oneSeries(Grid const& g, std::string const& delimiter, NumberStyle const& style)
{
    std::string out = g.corner + delimiter + g.titles[0] + "\n";
    for (size_t r = 0; r < g.categories.size(); ++r)
        out += g.categories[r] + delimiter + styled(g.values[r][0], style) + "\n";
    return out;
}

// The grid's late series as its middle column, titled (0) or not (1).
template <int untitled>
Written lateMiddle(Grid const& g)
{
    Grid m = g;
    m.titles = {untitled ? "" : "Forecast", g.titles[0]};
    for (auto& row : m.values)
        std::swap(row[0], row[1]);
    return spreadsheet(m, kLong, ";", kPlain, {});
}

// An XY table of one X column (a temperature per line) that the two series
// share.
std::string temperature(size_t r)
{
    return std::to_string(10 + int(mixed(unsigned(r), 3, 5) % 20)) + "." + std::to_string(r % 10);
}

Written sharedX(Grid const& g)
{
    std::string out = "Temp;" + g.titles[0] + ";" + g.titles[1] + "\n";
    for (size_t r = 0; r < g.categories.size(); ++r)
        out += temperature(r) + ";" + g.values[r][0] + ";" + g.values[r][1] + "\n";
    return {out, {"-sc"}};
}

// Its series each with its own copy of the X values, read as records.
Written sharedXCopied(Grid const& g)
{
    std::string out = g.titles[0] + ";" + g.titles[0] + ";" + g.titles[1] + ";" + g.titles[1] + "\n";
    for (size_t r = 0; r < g.categories.size(); ++r)
        out += temperature(r) + ";" + g.values[r][0] + ";" + temperature(r) + ";" + g.values[r][1] + "\n";
    return {out, {"-sc", "-tr", "true", "-tc", "false"}};
}

// A database client's box: cells between bars, rules of dashes and pluses
// above and below the titles and below the rows, a count of rows below.
Written databaseBox(Grid const& g)
{
    auto rows = cellsOf(g, kLong, NumberStyle(), "NULL");
    std::vector<size_t> widths(rows[0].size(), 0);
    for (auto const& row : rows)
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], widthOf(row[c]));
    std::string rule = "+";
    for (size_t w : widths)
        rule += std::string(w + 2, '-') + "+";
    std::string out = rule + "\n";
    for (size_t r = 0; r < rows.size(); ++r) {
        out += "|";
        for (size_t c = 0; c < rows[r].size(); ++c)
            out += " " + (r > 0 && c > 0 ? padLeft(rows[r][c], widths[c]) : padRight(rows[r][c], widths[c])) + " |";
        out += "\n";
        if (r == 0)
            out += rule + "\n";
    }
    return {out + rule + "\n" + std::to_string(rows.size() - 1) + " rows in set (0.01 sec)\n", {"-sc"}};
}

// A CSV whose first cell of a missing value holds a line break in double
// quotes (a comment typed into the cell).
Written quotedBreak(Grid const& g)
{
    std::string out = g.corner + "," + g.titles[0] + "," + g.titles[1] + "\n";
    bool broken = false;
    for (size_t r = 0; r < g.categories.size(); ++r) {
        bool here = !broken && g.values[r][1].empty();
        broken = broken || here;
        out += (here ? "\"" + g.categories[r] + "\nrevised\"" : g.categories[r]) + "," + g.values[r][0] + ","
               + g.values[r][1] + "\n";
    }
    return {out, {"-sc", "-d", ","}};
}

// Tables whose faults only the cells decide, and correct tables whose
// marks only magnitudes could tell: each writer at 5, 45 and 2,000 lines.
Writer const kCellWriters[] = {
    {"US sales beside counts, read with -ts ,", kCountsBeside, 0, kLong,
     [](Grid const& g) { return spreadsheet(g, kLong, ";", kUs, {"-ts", ","}); }, true, false, false},
    {"US sales beside counts", kCountsBeside, 0, kLong, [](Grid const& g) { return spreadsheet(g, kLong, ";", kUs, {}); },
     false, false, false},
    {"tab export, thousands beside small numbers", kSmall, 0, kLong,
     [](Grid const& g) { return spreadsheet(g, kLong, "\t", kUs, {}); }, false, false, false},
    {"quoted CSV, thousands beside small numbers", kSmall, 0, kLong,
     [](Grid const& g) { return spreadsheet(g, kLong, ",", kUs, {}); }},
    {"data frame to_csv with its index and month/day/year dates", kMissing, 2, kLong,
     [](Grid const& g) {
         Written w = dataFrameCsv(usDates(g));
         w.options.clear();
         return w;
     },
     false, false, true, nullptr, "line", false, false,
     [](Grid const& g) { return Written{delimited(usDates(g), kLong, ";", kPlain), {"-sc", "-tr", "true", "-tc", "true"}}; }},
    {"a forecast column empty until late", kLate, 0, kLong,
     [](Grid const& g) { return spreadsheet(g, kLong, ",", kPlain, {"-d", ","}); }, true, false, false},
    {"a middle column empty until late", kLate, 0, kLong, lateMiddle<0>, true, false, false, nullptr, "line", false,
     false, lateMiddle<0>},
    {"an untitled middle column empty until late", kLate, 0, kLong, lateMiddle<1>, true, false, true, nullptr, "line",
     false, false, lateMiddle<1>},
    {"XY temperatures beside two series", kFraction, 0, kLong, sharedX, false, false, false, nullptr, "xy", true, false,
     sharedXCopied},
    {"German pie of records, thousands late", kBig, 0, kLong,
     [](Grid const& g) { return Written{oneSeries(g, ";", kGerman), {}}; }, false, false, false, nullptr, "pie", false,
     false, [](Grid const& g) { return Written{oneSeries(firstSeries(g), ";", kPlain), {"-sc", "-tr", "true", "-tc", "true"}}; }},
    {"database client's box", kMissing, 2, kLong, databaseBox},
    {"data frame's index before a column of years", kSteps, 0, kLong, dataFrameCsv, false, false, false},
    {"CSV of a quoted cell that holds a line break", kMissing, 2, kLong, quotedBreak, false, false, false, nullptr,
     "line", false, false, nullptr, "write every cell on one line"},
};

// The places a writer's fault can stand in: where its values change; in
// every line where the writer's fault is its layout and its values have
// none (the years).
std::vector<Place> placesOf(Writer const& w)
{
    if (w.profile == kSteps)
        return {kEveryLine};
    if (w.records)
        return {kEveryLine};
    if (w.profile == kThreeDecimals || w.profile == kSpan)
        return {kTop, kPastLine40, kPast8K, kLastLine, kNowhere};
    return {kTop, kPastLine40, kPast8K, kLastLine};
}

// One table to read: the writer's text, the options the user gives, and
// the plain table that gives the chart meant (and that chart, where the
// grid gives it without reading the plain table).
struct Instance {
    std::string label;
    std::string style;
    std::string text;
    std::vector<std::string> options;
    std::string meantText;
    std::vector<std::string> meantOptions;
    std::string meantChart;
    bool correct = false;
    bool unquoted = false;
    // A table that holds what neither an option nor an edit of the
    // warning's reads (a line of a field too many, which a user writes
    // anew): it passes warned with no option and these words, naming what
    // to change.
    std::string named;
};

// The chart of a line style that the grid's values make, as
// advice::describe writes it: the categories' names (none where they
// number the categories from 1), each series' title and values.
std::string chartOf(Grid const& g)
{
    std::string out;
    bool numbered = true;
    for (size_t i = 0; i < g.categories.size() && numbered; ++i)
        numbered = g.categories[i] == std::to_string(i + 1);
    for (size_t i = 0; i < g.categories.size(); ++i)
        out += (i ? "," : "") + (numbered ? std::string() : g.categories[i]);
    for (size_t s = 0; s < g.titles.size(); ++s) {
        out += " | " + g.titles[s] + ":";
        for (size_t r = 0; r < g.categories.size(); ++r) {
            out += r ? "," : " ";
            std::string const& v = g.values[r][s];
            char text[32];
            snprintf(text, sizeof text, "%.12g", strtod(v.c_str(), nullptr));
            out += v.empty() ? std::string("-") : std::string(text);
        }
    }
    return out;
}

// Where the first row of the fault stands in the text: the byte its line
// (or, a line per series, its cell of the first series) starts at.
size_t startOf(std::string const& text, Grid const& g, Shape shape, int row)
{
    if (shape == kLong) {
        size_t at = 0;
        for (int r = 0; r <= row; ++r)
            at = text.find(g.categories[size_t(r)], at) + 1;
        return text.rfind('\n', at - 1) + 1;
    }
    size_t line = text.find('\n') + 1;
    std::string const second = text.substr(line, text.find('\n', line) - line);
    char delimiter = text.find('\t') < line ? '\t' : text.find(';') < line ? ';' : ',';
    size_t at = 0;
    for (int k = 0; k <= row; ++k)
        at = second.find(delimiter, at) + 1;
    return line + at;
}

// The writer's table of count categories with its fault at place; false
// where the table is too short to hold it there.
bool makeInstance(Writer const& w, int count, Place place, Instance* out)
{
    int from = -1;
    bool last = place == kLastLine;
    switch (place) {
    case kTop:
    case kEveryLine:
        from = 0;
        break;
    case kPastLine40:
        from = 42;
        break;
    case kLastLine:
    case kNowhere:
        break;
    case kPast8K: {
        // The first row that starts past 8 KB as the writer writes the
        // table without its fault.
        Grid clean = gridOf(w.profile, count, -1, false, w.decimals);
        std::string text = w.write(clean).text;
        if (text.size() < 8192 + 200)
            return false;
        int lo = 0, hi = count - 1;
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (startOf(text, clean, w.shape, mid) > 8192)
                hi = mid;
            else
                lo = mid + 1;
        }
        from = lo;
        break;
    }
    default:
        return false;
    }
    if (from >= count - 1 && !last && place != kTop && place != kEveryLine)
        return false;
    // The last grid made, and its chart, serve the next writer of the same
    // values.
    struct Made {
        Profile profile;
        int count, from, decimals;
        bool last;
        Grid grid;
        std::string chart;
    };
    static Made made{kBig, -1, 0, 0, false, Grid(), std::string()};
    if (made.profile != w.profile || made.count != count || made.from != from || made.decimals != w.decimals
        || made.last != last) {
        made.grid = Grid();
        made.grid = gridOf(w.profile, count, from, last, w.decimals);
        made.chart = chartOf(made.grid);
        made.profile = w.profile;
        made.count = count;
        made.from = from;
        made.decimals = w.decimals;
        made.last = last;
    }
    Grid titled;
    if (w.firstTitle) {
        titled = made.grid;
        titled.titles[0] = w.firstTitle;
    }
    Grid const& g = w.firstTitle ? titled : made.grid;
    Written written = w.write(g);
    if (place == kPast8K && startOf(written.text, g, w.shape, from) <= 8192)
        return false;
    out->label = std::string(w.name) + ", " + std::to_string(count) + (w.shape == kWide ? " dates" : " lines")
                 + ", the fault " + kPlaceNames[place];
    out->style = w.style;
    out->text = written.text;
    out->options = written.options;
    out->meantText = delimited(g, w.shape, ";", kPlain);
    out->meantChart = w.firstTitle ? chartOf(g) : made.chart;
    out->meantOptions = columnsOption(w.shape);
    out->meantOptions.insert(out->meantOptions.end(), {"-tr", "true", "-tc", "true"});
    out->correct = w.correct;
    out->unquoted = w.unquoted;
    if (w.records) {
        // The records written plainly, read as records: their chart.
        out->meantText = written.text;
        out->meantOptions = {"-sc", "-tr", "true", "-tc", "false"};
        out->meantChart.clear();
    }
    if (w.meant) {
        Written meant = w.meant(g);
        out->meantText = meant.text;
        out->meantOptions = meant.options;
        out->meantChart.clear();
    }
    if (w.named)
        out->named = w.named;
    if (w.stray)
        out->named = "line " + std::to_string((last ? count - 1 : from) + 2) + " of the data file";
    return true;
}

// --- Following ---------------------------------------------------------------------

enum Outcome { kSilentRight, kClosedByOptions, kClosedByEdit, kBothWays, kNamed, kFailed, kOutcomes };

char const* const kOutcomeNames[kOutcomes] = {"silent and right", "closed by options", "closed by an edit",
                                              "named both ways", "named for the user to write anew", "failed"};

// The counts of the outcomes of a group of instances.
struct Counts {
    int n[kOutcomes] = {};
    std::string text() const
    {
        std::string out;
        for (int k = 0; k < kOutcomes; ++k)
            out += (k ? ", " : "") + std::string(kOutcomeNames[k]) + " " + std::to_string(n[k]);
        return out;
    }
};

// A shell's quoting of a word, for the commands a failure is shown with.
std::string shellWord(std::string const& word)
{
    if (!word.empty() && word.find_first_of(" '\"\\;|&$`\t") == std::string::npos)
        return word;
    std::string out = "'";
    for (char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string commandOf(Instance const& t, std::vector<std::string> const& options, std::string const& file)
{
    std::string out = "klvchart -s samples/" + t.style + ".kcs";
    for (std::string const& o : options)
        out += " " + shellWord(o);
    return out + " -o chart.svg " + file;
}

// Writes a failing instance of up to a megabyte where KLV_WHOLE_TABLES_DIR
// names a directory: its text as NNN.txt, the plain table as
// NNN.meant.txt, and the commands that read them in NNN.sh.
void keepFailure(Instance const& t, std::string const& why)
{
    static int kept = 0;
    char const* dir = getenv("KLV_WHOLE_TABLES_DIR");
    if (!dir || !*dir || t.text.size() > 1000000)
        return;
    char name[32];
    snprintf(name, sizeof name, "%03d", kept++);
    std::string base = std::string(dir) + "/" + name;
    zbWriteTestFile(base + ".txt", t.text);
    std::string comment = "# " + t.label + "\n";
    for (std::string const& line : worded::linesOf(why))
        comment += "# " + line + "\n";
    zbWriteTestFile(base + ".sh", comment + commandOf(t, t.options, base + ".txt")
                                      + "\n# meant: " + commandOf(t, t.meantOptions, base + ".meant.txt") + "\n");
    zbWriteTestFile(base + ".meant.txt", t.meantText);
}

// The text of a table in a failure message: whole when short.
std::string shownTable(std::string const& text)
{
    return text.size() <= 1500 ? text : text.substr(0, 600) + "[... " + std::to_string(text.size()) + " bytes]";
}

// Where two charts' texts first differ, as a failure shows it.
std::string difference(std::string const& got, std::string const& meant)
{
    size_t at = 0;
    while (at < got.size() && at < meant.size() && got[at] == meant[at])
        ++at;
    size_t from = at > 60 ? at - 60 : 0;
    return "\n  drawn: ..." + got.substr(from, 140) + "\n  meant: ..." + meant.substr(from, 140);
}

// Reads an instance as a run does and follows its warning as worded: what
// became of it. A failure is reported with why.
Outcome follow(Instance const& t, std::string const& file, bool batch = true)
{
    auto fail = [&](std::string const& why) {
        ADD_FAILURE() << t.label << ": " << why << "\n" << shownTable(t.text);
        keepFailure(t, why);
        return kFailed;
    };
    // The chart meant: the plain table's, read; where the grid gives it,
    // and the table is long, the grid's alone (the shorter tables show
    // that they are the same).
    RunResult meant;
    bool long_ = t.text.size() > 1000000;
    if (!long_ || t.meantChart.empty()) {
        zbWriteTestFile(file, t.meantText);
        meant = runCommandLine(t.style, file, t.meantOptions, t.unquoted);
        if (!meant.warnings.empty())
            return fail("the table written plainly is warned of: " + meant.warnings[0]);
        if (!t.meantChart.empty() && meant.chart != t.meantChart)
            return fail("the grid's chart is not the plain table's" + difference(t.meantChart, meant.chart));
    } else {
        meant.chart = t.meantChart;
    }
    // The batch's reading of the file as the options map to it: the same
    // names and values, and no word on standard error.
    auto batchReads = [&](std::vector<std::string> const& options) {
        CaughtErrors errors;
        std::string chart = advice::readBatch(t.style, file, options, t.unquoted);
        std::string printed = errors.done();
        return printed.empty() ? chart : "the batch printed " + printed;
    };
    zbWriteTestFile(file, t.text);
    RunResult read = runCommandLine(t.style, file, t.options, t.unquoted);
    if (read.warnings.empty()) {
        if (read.chart != meant.chart)
            return fail("silent, and the chart is not the one meant" + difference(read.chart, meant.chart));
        if (batch && batchReads(t.options) != meant.chart)
            return fail("silent and right, but the batch reads other values" + difference(batchReads(t.options), meant.chart));
        return kSilentRight;
    }
    if (read.warnings.size() > 1)
        return fail("two warnings: " + read.warnings[0] + " / " + read.warnings[1]);
    std::string const& warning = read.warnings[0];
    if (!t.named.empty()) {
        if (warning.find("(no option reads it") == std::string::npos || warning.find(t.named) == std::string::npos)
            return fail("the warning does not name what to write anew (\"" + t.named + "\"): " + warning);
        return kNamed;
    }
    if (warning.find("none is advised alone") != std::string::npos) {
        // Every mend would move, remove, split, merge or copy values: the
        // fact and the chart as drawn are named, and no option.
        if (warning.find(": drawn as read (") == std::string::npos || warning.find(" -") != std::string::npos)
            return fail("a mend named without the chart as drawn, or beside an option: " + warning);
        return kNamed;
    }
    worded::Advice advice = worded::adviceOf(warning);
    if (!advice.unfollowable.empty())
        return fail("the warning cannot be followed (" + advice.unfollowable + "): " + warning);
    if (t.correct && !advice.bothWays)
        return fail("a correct table is advised to read otherwise: " + warning);
    bool meantFound = false;
    std::string drawn;
    for (worded::Reading const& reading : advice.readings) {
        std::vector<std::string> options = worded::withOptions(t.options, reading.options);
        std::string fixed = worded::edited(t.text, reading, options);
        for (worded::Edit const& e : reading.edits)
            if (e.cut)
                return fail("an edit to type is cut short: " + warning);
        zbWriteTestFile(file, fixed);
        RunResult after = runCommandLine(t.style, file, options, t.unquoted);
        if (!after.warnings.empty())
            return fail("followed as worded, the advice gives another warning: " + warning + "\n  then: "
                        + after.warnings[0] + "\n  text followed:\n" + shownTable(fixed));
        if (after.chart != meant.chart) {
            drawn += difference(after.chart, meant.chart);
            continue;
        }
        meantFound = true;
        if (batch && batchReads(options) != meant.chart)
            return fail("the batch reads the followed table otherwise: " + warning
                        + difference(batchReads(options), meant.chart));
    }
    if (!meantFound)
        return fail("no reading the warning names gives the chart meant: " + warning + drawn);
    return advice.bothWays ? kBothWays : advice.edits() ? kClosedByEdit : kClosedByOptions;
}

// The counts by writer, length and place, as the test prints them, in the
// order the instances were read.
struct Tally {
    std::vector<std::pair<std::string, Counts>> groups;
    Counts total;

    void add(std::string const& writer, int count, Place place, Outcome outcome)
    {
        char group[300];
        snprintf(group, sizeof group, "%-64s %7d  %-12s", writer.c_str(), count, kPlaceNames[place]);
        if (groups.empty() || groups.back().first != group)
            groups.push_back({group, Counts()});
        ++groups.back().second.n[outcome];
        ++total.n[outcome];
    }
    void print(char const* title) const
    {
        printf("%s\n%-64s %7s  %-12s  %s\n", title, "writer", "length", "fault",
               "right/options/edit/both/named/failed");
        for (auto const& g : groups)
            printf("%s  %d/%d/%d/%d/%d/%d\n", g.first.c_str(), g.second.n[kSilentRight], g.second.n[kClosedByOptions],
                   g.second.n[kClosedByEdit], g.second.n[kBothWays], g.second.n[kNamed], g.second.n[kFailed]);
        printf("all: %s\n", total.text().c_str());
    }
};

} // namespace

namespace {

// Every writer's table at each of counts lines (records of an XY or bubble
// chart at one line more too), its fault at every place the length holds,
// read and followed: the counts of the outcomes, printed under title.
template <size_t N>
void followEvery(Writer const (&writers)[N], std::vector<int> const& counts, char const* title)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    Tally tally;
    for (Writer const& w : writers) {
        std::vector<int> lengths;
        for (int count : counts) {
            lengths.push_back(count);
            if (w.records)
                lengths.push_back(count + 1);
        }
        for (int count : lengths) {
            for (Place place : placesOf(w)) {
                Instance t;
                if (!makeInstance(w, count, place, &t))
                    continue;
                tally.add(w.name, count, place, follow(t, dir.file("table.txt")));
            }
        }
    }
    tally.print(title);
}

// The writers whose fault stands in the values or below the table at count
// lines, the fault in the last line only (in every line where it is the
// layout): a fact that no head of the text holds.
template <size_t N>
void followLong(Writer const (&writers)[N], int count, char const* title)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    Tally tally;
    for (Writer const& w : writers) {
        Instance t;
        Place place = placesOf(w).back() == kEveryLine ? kEveryLine : kLastLine;
        if (!w.longToo || !makeInstance(w, count, place, &t))
            continue;
        tally.add(w.name, count, place, follow(t, dir.file("table.txt"), false));
    }
    tally.print(title);
}

} // namespace

// Every writer's table at 5, 60 and 2,000 lines (dates, for a line per
// series), its fault at every place the length holds: silent and right,
// or one warning that, followed as worded, gives the chart meant.
TEST(WholeTables, EveryWritersFaultAnywhereGivesTheChartMeantOrCheckedAdvice)
{
    followEvery(kWriters, {5, 60, 2000}, "tables of 5, 60 and 2,000 lines");
}

// A writer of each fault that stands in the values or below the table,
// at 200,000 lines (dates), the fault in the last line only: a fact that
// no head of the text holds, beside 199,999 lines without it.
TEST(WholeTablesLong, EveryWritersFaultInTheLastOf200000LinesIsSeen)
{
    followLong(kWriters, 200000, "tables of 200,000 lines");
}

// The tables whose faults only the cells decide, and the correct ones whose
// marks only magnitudes could tell, at 5, 45 and 2,000 lines: silent and
// right, or one warning whose every named reading, followed as worded,
// runs silent and one of which gives the chart meant; no correct table is
// advised one reading alone.
TEST(WholeTables, TheCellsDecideAndLikenessesOnlyName)
{
    followEvery(kCellWriters, {5, 45, 2000}, "tables the cells decide, of 5, 45 and 2,000 lines");
}

// Writers of a quoted CSV, a data frame's CSV and a database client's box at
// 100,000 lines, the fault in the last line.
TEST(WholeTablesLong, TheCellsDecideInTheLastOf100000Lines)
{
    followLong(kCellWriters, 100000, "tables the cells decide, of 100,000 lines");
}

namespace {

// The months from January 2020, "2020-01", one per line.
std::string month(int k)
{
    char text[16];
    snprintf(text, sizeof text, "%04d-%02d", 2020 + k / 12, 1 + k % 12);
    return text;
}

// A series that rises slowly across 1000: its value in month k of count,
// first at 1000 or more in month `over`.
int rising(int k, int over)
{
    return k < over ? 600 + k * 398 / std::max(1, over - 1) : 1019 + (k - over) * 20;
}

// Lines of a month column beside a value written by `cell` (the value, its
// month).
std::string monthTable(std::string const& head, int count, std::string const& delimiter,
                       std::string (*cell)(int value, int k), int over)
{
    std::string out = head + "\n";
    for (int k = 0; k < count; ++k)
        out += month(k) + delimiter + cell(rising(k, over), k) + "\n";
    return out;
}

std::string usThousands(int v, int)
{
    return styled(std::to_string(v), kUs);
}

std::string germanThousands(int v, int)
{
    return styled(std::to_string(v), kGerman);
}

std::string plainNumber(int v, int)
{
    return std::to_string(v);
}

// A case of the issue: the text, the user's options, and the plain table
// and options of the chart meant.
struct Case {
    std::string name;
    std::string style;
    std::string text;
    std::vector<std::string> options;
    std::string meantText;
    std::vector<std::string> meantOptions;
    bool correct = false;
    bool unquoted = false;
    std::string named = std::string();
};

std::vector<Case> issueCases()
{
    std::vector<Case> cases;
    std::vector<std::string> const columns{"-sc", "-tr", "true", "-tc", "true"};
    std::vector<std::string> const rows{"-tr", "true", "-tc", "true"};
    // R's write.table with row names and missing values empty: the first
    // line a cell short, shown by the width of the lines only from line 47
    // on, where the second series begins.
    {
        std::string text = "Sales;Costs\n", meant = "Month;Sales;Costs\n";
        for (int k = 0; k < 200; ++k) {
            std::string line = month(k) + ";" + std::to_string(200 + k % 90) + ";"
                               + (k >= 45 ? std::to_string(150 + k % 70) : std::string()) + "\n";
            text += line;
            meant += line;
        }
        cases.push_back({"R write.table, the first line a cell short, the second series from line 47", "line", text,
                         {"-sc"}, meant, columns});
    }
    // Thousands first past line 40.
    std::string const plain61 = monthTable("Month;Sales", 61, ";", plainNumber, 42);
    cases.push_back({"a US export of 61 months that passes 1,000 on line 44", "line",
                     monthTable("Month;Sales", 61, ";", usThousands, 42), {"-sc"}, plain61, columns});
    cases.push_back({"the same as a tab export", "line", monthTable("Month\tSales", 61, "\t", usThousands, 42),
                     {"-sc", "-d", "\\t"}, plain61, columns});
    cases.push_back({"a German 1.019 under a head of whole numbers", "line",
                     monthTable("Month;Sales", 61, ";", germanThousands, 42), {"-sc"}, plain61, columns});
    {
        std::string text = "Month;Rate\n", meant = "Month;Rate\n";
        for (int k = 0; k < 61; ++k) {
            int v = 3 + k % 7;
            bool late = k >= 42 && k % 2 == 0;
            text += month(k) + ";" + std::to_string(v) + (late ? ",1" : "") + "\n";
            meant += month(k) + ";" + std::to_string(v) + (late ? ".1" : "") + "\n";
        }
        cases.push_back({"a decimal comma first seen late", "line", text, {"-sc"}, meant, columns});
    }
    {
        // One row of values whose 1,900 cells start past 8 KB.
        std::string head = "Week", row = "Sales", meantRow = "Sales";
        for (int k = 0; k < 1500; ++k) {
            head += ";W" + std::to_string(k + 1);
            int v = head.size() + row.size() > 8192 + 200 ? 1900 + k % 50 : 500 + k % 400;
            row += ";" + styled(std::to_string(v), kUs);
            meantRow += ";" + std::to_string(v);
        }
        cases.push_back({"a one-row table whose 1,900 cells start past 8 KB", "line", head + "\n" + row + "\n", {},
                         head + "\n" + meantRow + "\n", rows});
    }
    for (int tail : {8, 12, 20}) {
        std::string text = "Month;Sales\n", meant = "Month;Sales\n";
        for (int k = 0; k < 100; ++k) {
            int v = k >= 100 - tail ? 1100 + k : 500 + k;
            text += "M" + std::to_string(k + 1) + ";" + styled(std::to_string(v), kUs) + "\n";
            meant += "M" + std::to_string(k + 1) + ";" + std::to_string(v) + "\n";
        }
        cases.push_back({tail == 8 ? "the last 8 lines of 100 hold thousands" : tail == 12
                                                                                   ? "the last 12 lines of 100 hold thousands"
                                                                                   : "the last 20 lines of 100 hold thousands",
                         "line", text, {"-sc"}, meant, columns});
    }
    // Notes under a long table after an empty line.
    {
        std::string table = "Day;Sales\n";
        for (int k = 0; k < 2000; ++k)
            table += isoDate(k) + ";" + std::to_string(200 + int(mixed(unsigned(k), 1, 2) % 700)) + "\n";
        std::string notes;
        for (int n = 1; n <= 8; ++n) {
            notes += "Note " + std::to_string(n) + ": figures are provisional\n";
            if (n <= 3 || n == 8)
                cases.push_back({n == 1 ? "one note line under a 2,000-line table after an empty line"
                                 : n == 2 ? "two note lines under a 2,000-line table after an empty line"
                                 : n == 3 ? "three note lines under a 2,000-line table after an empty line"
                                          : "eight note lines under a 2,000-line table after an empty line",
                                 "line", table + "\n" + notes, {"-sc"}, table, columns});
        }
    }
    // Correct tables of three decimals.
    {
        std::string text = "Day;Rate\n";
        for (int k = 0; k < 1200; ++k)
            text += "D" + std::to_string(k + 1) + (k < 900 ? ";1.085\n" : ";1.56\n");
        cases.push_back({"900 rows of 1.085 then 300 rows of 1.56", "line", text, {"-sc"}, text, columns, true});
    }
    std::string const rates = "Day;EUR/USD\nMon;1.085\nTue;1.092\nWed;1.078\nThu;1.101\nFri;1.096\n";
    cases.push_back({"exchange rates of three decimals", "line", rates, {"-sc"}, rates, columns, true});
    std::string const laps = "Driver;Lap 1;Lap 2;Lap 3\nAnn;1.234;1.251;1.229\nBen;1.301;1.287;1.295\n";
    cases.push_back({"lap times of three decimals", "line", laps, {}, laps, rows, true});
    std::string const weights = "Parcel;Weight\nA;2.250\nB;1.750\nC;3.125\nD;0.875\n";
    cases.push_back({"weights of three decimals", "column", weights, {"-sc"}, weights, columns, true});
    std::string const parts = "Bolt;1.250;2.375\nNut;4.125;3.500\n";
    std::vector<std::string> const unnamed{"-tr", "false", "-tc", "true"};
    cases.push_back({"parts of three decimals", "column", parts, {}, parts, unnamed, true});
    cases.push_back({"parts of three decimals beside an unmarked 2", "column", "Bolt;1.250;2.375;2\nNut;4.125;3.500;2\n",
                     {}, "Bolt;1.250;2.375;2\nNut;4.125;3.500;2\n", unnamed, true});
    cases.push_back({"parts of three decimals read with -ds ,", "column", "Bolt;1,250;2,375\nNut;4,125;3,500\n",
                     {"-ds", ","}, parts, unnamed, true});
    // Thousands set apart by spaces, read whole.
    cases.push_back({"sales in thousands set apart by spaces", "column", "Mois;Ventes\nJan;1 500\nFev;2 300\nMar;3 100\n",
                     {"-sc"}, "Mois;Ventes\nJan;1500\nFev;2300\nMar;3100\n", columns, true});
    cases.push_back({"sales of 1 500, 2 700 and 2 100", "column", "Mois;Ventes\nJan;1 500\nFev;2 700\nMar;2 100\n",
                     {"-sc"}, "Mois;Ventes\nJan;1500\nFev;2700\nMar;2100\n", columns, true});
    cases.push_back({"sales of 4 500, 5 300 and 6 100", "column", "Mois;Ventes\nJan;4 500\nFev;5 300\nMar;6 100\n",
                     {"-sc"}, "Mois;Ventes\nJan;4500\nFev;5300\nMar;6100\n", columns, true});
    {
        std::string const n = "\xE2\x80\xAF";
        cases.push_back({"a French bubble table read with -ds , -sc", "bubble",
                         ";Magasins X;Magasins Y;Magasins taille\nP1;1" + n + "200,0;3" + n + "400,5;12,0\nP2;2" + n
                             + "100,5;1" + n + "950,0;8,5\nP3;3" + n + "050,0;2" + n + "700,0;15,0\n",
                         {"-ds", ",", "-sc"},
                         ";Magasins X;Magasins Y;Magasins taille\nP1;1200.0;3400.5;12.0\nP2;2100.5;1950.0;8.5\n"
                         "P3;3050.0;2700.0;15.0\n",
                         columns, true});
    }
    // Advice that, followed, drew a wrong chart.
    cases.push_back({"a US price download with quoted thousands", "stock",
                     "Date,Open,High,Low,Close\n2024-03-04,\"1,175.50\",\"1,190.25\",\"1,168.00\",\"1,185.75\"\n"
                     "2024-03-05,\"1,185.75\",\"1,201.00\",\"1,180.50\",\"1,199.25\"\n"
                     "2024-03-06,\"1,199.25\",\"1,204.75\",\"1,187.00\",\"1,190.50\"\n",
                     {},
                     "Date;Open;High;Low;Close\n2024-03-04;1175.50;1190.25;1168.00;1185.75\n"
                     "2024-03-05;1185.75;1201.00;1180.50;1199.25\n2024-03-06;1199.25;1204.75;1187.00;1190.50\n",
                     columns});
    cases.push_back({"quoted CSV as every spreadsheet saves it", "column",
                     "Region,Q1,Q2\nNorth,\"1,234\",\"2,345\"\nSouth,987,\"1,002\"\n", {},
                     "Region;Q1;Q2\nNorth;1234;2345\nSouth;987;1002\n", rows});
    cases.push_back({"R's printed data frame", "column",
                     "  year value\n1 2019   5.5\n2 2020   6.1\n3 2021   5.8\n4 2022   6.4\n", {"-sc"},
                     "year;value\n2019;5.5\n2020;6.1\n2021;5.8\n2022;6.4\n", columns});
    cases.push_back({"a data frame's one-row CSV with its index", "column",
                     ",Region,Jan,Feb,Mar\n0,North,1120.50,1180.25,1210.75\n", {},
                     "Region;Jan;Feb;Mar\nNorth;1120.50;1180.25;1210.75\n", rows});
    cases.push_back({"R's write.csv with quoted names", "column",
                     "\"Product\",\"2021\",\"2022\",\"2023\"\n\"Laptop\",1099.99,1149.50,1199.00\n", {"-d", ","},
                     "Product;2021;2022;2023\nLaptop;1099.99;1149.50;1199.00\n", rows, false, true});
    cases.push_back({"R's XY export", "xy", "\"\",\"x\",\"y\"\n\"1\",1.5,2.3\n\"2\",2.1,3.4\n\"3\",2.9,3.1\n",
                     {"-sc", "-d", ","}, "x;y\n1.5;2.3\n2.1;3.4\n2.9;3.1\n", {"-sc", "-tr", "true", "-tc", "false"},
                     false, true});
    cases.push_back({"names over units, longer than a message shows", "column",
                     "Region;Jan;Feb;Mar;Apr;May;Jun\n;units;units;units;units;units;units\nNorth;1;2;3;4;5;6\n"
                     "South;6;5;4;3;2;1\n",
                     {},
                     "Region;Jan units;Feb units;Mar units;Apr units;May units;Jun units\nNorth;1;2;3;4;5;6\n"
                     "South;6;5;4;3;2;1\n",
                     rows});
    cases.push_back({"two delimiters at every line's end", "column", "Region;Jan;Feb;;\nNorth;12;15;;\nSouth;9;14;;\n",
                     {}, "Region;Jan;Feb\nNorth;12;15\nSouth;9;14\n", rows});
    cases.push_back({"a '# x y' header", "xy", "# x y\n1 2\n2 4\n3 5\n4 7\n", {"-sc"}, "x;y\n1;2\n2;4\n3;5\n4;7\n",
                     {"-sc", "-tr", "true", "-tc", "false"}});
    std::string const bom = "\xEF\xBB\xBF";
    cases.push_back({"two byte-order marks before the first line", "column",
                     bom + bom + "North;12;15\nSouth;9;14\n", {"-tr", "false", "-tc", "true"},
                     "North;12;15\nSouth;9;14\n", {"-tr", "false", "-tc", "true"}});
    cases.push_back({"two byte-order marks before markdown", "column",
                     bom + bom + "| Region | Jan | Feb |\n|---|---:|---:|\n| North | 12 | 15 |\n| South | 9 | 14 |\n", {},
                     "Region;Jan;Feb\nNorth;12;15\nSouth;9;14\n", rows});
    // Lines that read as names.
    cases.push_back({"years over a population", "column",
                     "Year;2019;2020;2021;2022\nPopulation (thousands);8120;8205;8290;8340\n", {},
                     "Year;2019;2020;2021;2022\nPopulation (thousands);8120;8205;8290;8340\n", rows, true});
    cases.push_back({"years beside sales", "column", "Year;Sales\n2019;2100\n2020;2150\n2021;2200\n", {"-sc"},
                     "Year;Sales\n2019;2100\n2020;2150\n2021;2200\n", columns, true});
    cases.push_back({"a date per row", "line",
                     "Date;Visitors;Signups\n2024-01-01;1523;87\n2024-01-02;1610;92\n2024-01-03;1498;79\n"
                     "2024-01-04;1702;101\n",
                     {},
                     "Date;Visitors;Signups\n2024-01-01;1523;87\n2024-01-02;1610;92\n2024-01-03;1498;79\n"
                     "2024-01-04;1702;101\n",
                     columns});
    cases.push_back({"a pie of one year", "pie", "Product;2023\nLaptops;420\nPhones;380\n", {"-sc"},
                     "Product;2023\nLaptops;420\nPhones;380\n", columns, true});
    cases.push_back({"an XY table sharing its X column", "xy", "x;A;B\n1;2;3\n2;4;5\n3;6;8\n", {"-sc"},
                     "A;A;B;B\n1;2;1;3\n2;4;2;5\n3;6;3;8\n", {"-sc", "-tr", "true", "-tc", "false"}});
    // --- One judgement from the whole text --------------------------------------
    // Quoted US thousands that first stand past line 40, read with the
    // default delimiter: the spreadsheet's CSV saved with tabs and -ts ,.
    {
        std::string text = "Month,North,South\n", meant = "Month;North;South\n";
        for (int i = 0; i < 60; ++i) {
            int north = i < 42 ? 200 + i : 1000 + i * 7, south = i < 42 ? 300 + i : 1200 + i * 5;
            std::string m = "M" + std::to_string(i + 1);
            text += m + "," + (i < 42 ? std::to_string(north) : "\"" + usThousands(north, 0) + "\"") + ","
                    + (i < 42 ? std::to_string(south) : "\"" + usThousands(south, 0) + "\"") + "\n";
            meant += m + ";" + std::to_string(north) + ";" + std::to_string(south) + "\n";
        }
        cases.push_back({"US CSV whose quoted thousands first stand on line 44", "line", text, {}, meant, rows});
    }
    // A title above, and notes below, a table of lines too long for the
    // head to hold whole.
    {
        std::string head = "Region", north = "North", south = "South";
        for (int k = 0; k < 600; ++k) {
            head += ";Week " + std::to_string(k + 1);
            north += ";" + std::to_string(100 + k * 37 % 900);
            south += ";" + std::to_string(120 + k * 53 % 870);
        }
        std::string table = head + "\n" + north + "\n" + south + "\n";
        cases.push_back({"a title above a table of 600 weeks", "column", "Report generated 2024-06-30\n\n" + table, {},
                         table, rows});
        cases.push_back({"notes below a table of 600 weeks", "column",
                         table + "\nSource: regional ledger\nNote: provisional figures\n", {}, table, rows});
        std::string frame = "+--------+\n| " + head + " |\n+--------+\n| " + north + " |\n| " + south + " |\n+--------+\n";
        for (char& c : frame)
            c = c == ';' ? '|' : c;
        cases.push_back({"a database client's frame of a table of 600 weeks", "column", frame, {}, table, rows});
        // A first row of long names over an empty corner: a correct table.
        std::string names, first = "", second = "North", third = "South";
        for (int k = 0; k < 5; ++k) {
            names += ";" + std::string(4999, char('A' + k)) + "x";
            second += ";" + std::to_string(10 + k);
            third += ";" + std::to_string(20 + k);
        }
        std::string longNames = names + "\n" + second + "\n" + third + "\n";
        cases.push_back({"a first row of names of 5,000 characters", "column", longNames, {}, longNames, rows, true});
    }
    // Two quantities side by side: magnitudes compare within one alone.
    cases.push_back({"yields beside volumes", "line",
                     "Date;Yield %;Volume\n2024-01-02;4.125;1520\n2024-01-03;4.250;1610\n2024-01-04;4.375;1490\n"
                     "2024-01-05;4.500;1575\n",
                     {"-sc"},
                     "Date;Yield %;Volume\n2024-01-02;4.125;1520\n2024-01-03;4.250;1610\n2024-01-04;4.375;1490\n"
                     "2024-01-05;4.500;1575\n",
                     columns, true});
    cases.push_back({"yields beside volumes, a line per series", "line",
                     "Date;2024-01-02;2024-01-03;2024-01-04;2024-01-05\nYield %;4.125;4.250;4.375;4.500\n"
                     "Volume;1520;1610;1490;1575\n",
                     {},
                     "Date;2024-01-02;2024-01-03;2024-01-04;2024-01-05\nYield %;4.125;4.250;4.375;4.500\n"
                     "Volume;1520;1610;1490;1575\n",
                     rows, true});
    std::string const sold = "Product;Weight kg;Units sold\nBolt;1.125;1200\nNut;0.875;1500\nScrew;1.250;980\n"
                             "Pin;2.25;800\n";
    cases.push_back({"weights beside units sold", "column", sold, {"-sc"}, sold, columns, true});
    std::string const weightsAcross = "Product;Bolt;Nut;Screw;Washer\nWeight kg;1.125;1.375;1.250;1.500\n"
                                      "Units sold;1200;1500;980;1100\n";
    cases.push_back({"weights beside units sold, a line per series", "column", weightsAcross, {}, weightsAcross, rows,
                     true});
    std::string const traded = "Day;EURUSD;Volume\nMon;1.085;1520\nTue;1.092;1610\nWed;1.079;1490\nThu;1.101;1575\n";
    cases.push_back({"a rate beside volumes", "line", traded, {"-sc"}, traded, columns, true});
    cases.push_back({"hours of three thousands beside small counts", "column",
                     "Region;Hours;Overtime\nA;1,769;11\nB;1,463;2\nC;1,001;7\n", {"-sc"},
                     "Region;Hours;Overtime\nA;1769;11\nB;1463;2\nC;1001;7\n", columns});
    cases.push_back({"German sales beside small counts", "line",
                     "Monat;Umsatz;Kunden\nJan;980;3\nFeb;1.019;4\nMar;1.050;5\nApr;1.210;6\n", {"-sc"},
                     "Monat;Umsatz;Kunden\nJan;980;3\nFeb;1019;4\nMar;1050;5\nApr;1210;6\n", columns});
    cases.push_back({"a German pie of one slice in thousands", "pie",
                     "Laptops;581\nPhones;40\nTablets;628\nMonitors;4.411\n", {"-sc"},
                     "Laptops;581\nPhones;40\nTablets;628\nMonitors;4411\n", {"-sc", "-tr", "false", "-tc", "true"}});
    for (char const* small : {"0.387", "331.9", "12.5", "5.25"}) {
        std::string text = std::string("Country;Population (m)\nIndia;1428\nChina;1412\nNorway;5.474\nIceland;") + small
                            + "\n";
        cases.push_back({"populations of large and small countries", "column", text, {"-sc"}, text, columns, true});
    }
    // Records of an XY or bubble chart read without -sc, whatever their
    // rows.
    {
        std::string xy = "Temp;Sales\n14.2;215\n16.4;325\n11.9;185\n15.2;332\n18.5;406\n22.1;522\n";
        cases.push_back({"XY records of six rows read without -sc", "xy", xy, {}, xy,
                         {"-sc", "-tr", "true", "-tc", "false"}});
        std::string bubble = "Ads;Sales;Stores\n12;180;8\n18;260;14\n25;310;11\n31;420;22\n9;120;5\n15;205;9\n";
        cases.push_back({"bubble records of six rows read without -sc", "bubble", bubble, {}, bubble,
                         {"-sc", "-tr", "true", "-tc", "false"}});
        std::string us = "Ads;Sales;Stores\n", usMeant = "Ads;Sales;Stores\n";
        for (int k = 0; k < 60; ++k) {
            int ads = 1200 + k * 41, sales = 300 + k * 7, stores = 10 + k % 13;
            us += usThousands(ads, 0) + ".0;" + std::to_string(sales) + ".9;" + std::to_string(stores) + ".0\n";
            usMeant += std::to_string(ads) + ";" + std::to_string(sales) + ".9;" + std::to_string(stores) + "\n";
        }
        cases.push_back({"a US bubble table of 60 rows", "bubble", us, {"-sc"}, usMeant,
                         {"-sc", "-tr", "true", "-tc", "false"}});
        std::string titled = "Beach sales by temperature\n" + xy;
        cases.push_back({"a title above XY records", "xy", titled, {}, xy, {"-sc", "-tr", "true", "-tc", "false"}});
    }
    // Hours from 0 under an empty corner: the categories' names.
    {
        std::string hours = ";Visitors;Signups\n", one = ";Visitors\n";
        for (int h = 0; h < 24; ++h) {
            hours += std::to_string(h) + ";" + std::to_string(10 + h * 7 % 40) + ";" + std::to_string(h % 5) + "\n";
            one += std::to_string(h) + ";" + std::to_string(10 + h * 7 % 40) + "\n";
        }
        cases.push_back({"hours from 0 under an empty corner", "column", hours, {"-sc"}, hours, columns, true});
        cases.push_back({"hours from 0 under an empty corner, one series", "column", one, {"-sc"}, one, columns, true});
    }
    // A line of a field too many, at the top and at line 1,501 of 2,000.
    cases.push_back({"a line of a field too many", "column",
                     "Region,Jan,Feb,Mar\nNorth,120,132,141\nSouth,1,500,101,99\nEast,80,85,90\n", {"-d", ","},
                     "Region;Jan;Feb;Mar\nNorth;120;132;141\nSouth;1500;101;99\nEast;80;85;90\n", rows, false, false,
                     "quote the numbers or write them without ','"});
    {
        std::string text = "Store,Jan,Feb,Mar\n", meant = "Store;Jan;Feb;Mar\n";
        for (int k = 0; k < 2000; ++k) {
            std::string name = "S" + std::to_string(k);
            text += name + (k == 1500 ? ",1,500,101,99\n" : ",120,132,141\n");
            meant += name + (k == 1500 ? ";1500;101;99\n" : ";120;132;141\n");
        }
        cases.push_back({"a line of a field too many at line 1,502 of 2,001", "column", text, {"-d", ","}, meant, rows,
                         false, false, "line 1502 of the data file"});
    }
    // A wide tab export of US thousands that no number tells from
    // decimals.
    {
        std::string head = "Metric", row = "Sales", meantRow = "Sales";
        for (int k = 0; k < 600; ++k) {
            head += "\t" + isoDate(k);
            row += "\t" + usThousands(1000 + k % 97, 0);
            meantRow += ";" + std::to_string(1000 + k % 97);
        }
        std::string meantHead = head;
        for (char& c : meantHead)
            c = c == '\t' ? ';' : c;
        cases.push_back({"a wide tab export of US thousands alone", "line", head + "\n" + row + "\n", {},
                         meantHead + "\n" + meantRow + "\n", rows});
    }
    // Two exports joined with cat: the second one's mark on a line inside
    // the text, within the head and past it.
    for (int each : {2, 50}) {
        std::string body[2];
        for (int i = 0; i < 2 * each; ++i)
            body[i / each] += "r" + std::to_string(i) + ";" + std::to_string(10 + i % 7) + ";" + std::to_string(20 + i % 5) + "\n";
        cases.push_back({each == 2 ? "two exports joined, the second's mark on line 4"
                                   : "two exports joined, the second's mark on line 52",
                         "column", bom + "Name;A;B\n" + body[0] + bom + "Name;A;B\n" + body[1], {},
                         "Name;A;B\n" + body[0] + body[1], rows});
    }
    cases.push_back({"a rule behind a mark", "column", "Region;Jan;Feb\n" + bom + "---;---;---\nNorth;12;15\nSouth;9;14\n",
                     {}, "Region;Jan;Feb\nNorth;12;15\nSouth;9;14\n", rows});
    cases.push_back({"a row name behind a mark", "column", "Region;Jan;Feb\n" + bom + "North;12;15\nSouth;9;14\n", {},
                     "Region;Jan;Feb\nNorth;12;15\nSouth;9;14\n", rows, true});
    // A French spreadsheet's CSV saved as Windows-1252: its thousands set
    // apart by no-break spaces (the byte 0xA0), its letters Latin-1.
    cases.push_back({"a French CSV saved as Windows-1252", "line",
                     "Mois;Ventes;Co\xFBts\nJanv;1\xA0" "500,5;300\nF\xE9v;2\xA0" "300,25;310\n", {"-sc", "-ds", ","},
                     "Mois;Ventes;Co\xC3\xBBts\nJanv;1500.5;300\nF\xC3\xA9v;2300.25;310\n", columns});
    // --- Advice from the cells, checked by the data it draws -------------------
    // US thousands beside a column of counts: read right with -ts , (a
    // row of counts says nothing of the sales); without it both readings
    // are named.
    std::string const sales = "Region;Sales;Stores\nNorth;1,250;12\nSouth;2,310;15\nEast;1,998;9\n";
    std::string const salesPlain = "Region;Sales;Stores\nNorth;1250;12\nSouth;2310;15\nEast;1998;9\n";
    cases.push_back({"US sales beside counts read with -ts ,", "column", sales, {"-ts", ","}, salesPlain, rows, true});
    cases.push_back({"US sales beside counts", "column", sales, {}, salesPlain, rows});
    // Thousands only in the last line of a tab text and of a quoted CSV,
    // beside small numbers: no cell tells thousands from decimals.
    for (int count : {39, 40, 45}) {
        std::string tabs = "Month\tSales\n", csv = "Month,Sales\n", meant = "Month;Sales\n";
        for (int k = 0; k < count; ++k) {
            std::string m = "M" + std::to_string(k + 1);
            bool last = k == count - 1;
            tabs += m + "\t" + (last ? "5,418" : std::to_string(3 + k % 6)) + "\n";
            csv += m + "," + (last ? "\"5,418\"" : std::to_string(3 + k % 6)) + "\n";
            meant += m + ";" + (last ? "5418" : std::to_string(3 + k % 6)) + "\n";
        }
        cases.push_back({"a tab text whose thousands stand in its last line only, " + std::to_string(count) + " rows",
                         "line", tabs, {"-sc"}, meant, columns});
        cases.push_back({"a CSV whose quoted thousands stand in its last line only, " + std::to_string(count) + " rows",
                         "line", csv, {"-sc"}, meant, columns});
    }
    cases.push_back({"visitors passing 10,000 in the last week", "column",
                     "Week;Visitors\nW1;450\nW2;620\nW3;880\nW4;12,400\n", {"-sc"},
                     "Week;Visitors\nW1;450\nW2;620\nW3;880\nW4;12400\n", columns});
    // A data frame's CSV with its index and month/day/year dates.
    for (int count : {40, 45, 60}) {
        std::string text = ",Date,Sales,Costs\n", meant = "Date;Sales;Costs\n";
        for (int k = 0; k < count; ++k) {
            std::string date = std::to_string(1 + k / 28) + "/" + std::to_string(1 + k % 28) + "/2024";
            std::string a = std::to_string(200 + k * 37 % 700) + "." + std::to_string(k % 10);
            std::string b = std::to_string(100 + k * 53 % 300) + "." + std::to_string((k + 3) % 10);
            text += std::to_string(k) + "," + date + "," + a + "," + b + "\n";
            meant += date + ";" + a + ";" + b + "\n";
        }
        cases.push_back({"a data frame's CSV with its index and month/day/year dates, " + std::to_string(count) + " rows",
                         "line", text, {}, meant, columns});
    }
    {
        // A forecast column empty until row 46: the header names it.
        std::string text = "Month,Actual,Forecast\n", meant = "Month;Actual;Forecast\n";
        for (int k = 0; k < 60; ++k) {
            std::string m = "M" + std::to_string(k + 1), a = std::to_string(100 + k);
            std::string f = k < 45 ? "" : std::to_string(150 + k);
            text += m + "," + a + (f.empty() ? "" : "," + f) + "\n";
            meant += m + ";" + a + ";" + f + "\n";
        }
        cases.push_back({"a forecast column empty until row 46", "line", text, {"-d", ",", "-sc"}, meant, columns,
                         true});
    }
    cases.push_back({"temperatures beside two shops' sales", "xy",
                     "Temp;Shop A;Shop B\n21.5;100;120\n23.0;130;125\n19.5;90;110\n25.5;160;150\n", {"-sc"},
                     "Shop A;Shop A;Shop B;Shop B\n21.5;100;21.5;120\n23.0;130;23.0;125\n19.5;90;19.5;110\n"
                     "25.5;160;25.5;150\n",
                     {"-sc", "-tr", "true", "-tc", "false"}});
    cases.push_back({"US totals unquoted in a CSV", "column", "Region,Total\nNorth,1,200\nSouth,950\nEast,2,450\n",
                     {"-d", ","}, "Region;Total\nNorth;1200\nSouth;950\nEast;2450\n", columns, false, false,
                     "quote the numbers or write them without ','"});
    {
        std::string pie = "Product;Units\n", csv = "Product,Units\n", meant = "Product;Units\n";
        for (int k = 0; k < 4; ++k) {
            std::string units = std::to_string(100 + k * 237 % 800);
            pie += "Product " + std::to_string(k + 1) + ";" + units + "\n";
            csv += "Product " + std::to_string(k + 1) + "," + units + "\n";
            meant += "Product " + std::to_string(k + 1) + ";" + units + "\n";
        }
        pie += "Product 5;2.861\n";
        csv += "Product 5,\"2,861\"\n";
        meant += "Product 5;2861\n";
        cases.push_back({"a German pie of records whose thousands come last", "pie", pie, {}, meant, columns});
        cases.push_back({"a US CSV pie of records whose thousands come last", "pie", csv, {}, meant, columns});
    }
    // A database client's box, its advice done in one.
    for (int count : {20, 40, 45}) {
        std::string text = "+------------+-------+-------+\n| Date       | Sales | Costs |\n"
                           "+------------+-------+-------+\n";
        std::string meant = "Date;Sales;Costs\n";
        for (int k = 0; k < count; ++k) {
            std::string date = isoDate(k), a = std::to_string(100 + k), b = std::to_string(200 + k * 3);
            text += "| " + date + " | " + std::string(5 - a.size(), ' ') + a + " | " + std::string(5 - b.size(), ' ')
                    + b + " |\n";
            meant += date + ";" + a + ";" + b + "\n";
        }
        text += "+------------+-------+-------+\n" + std::to_string(count) + " rows in set (0.00 sec)\n";
        cases.push_back({"a database client's box of " + std::to_string(count) + " rows", "line", text, {"-sc"}, meant,
                         columns});
    }
    cases.push_back({"R's write.csv of one row", "column",
                     "\"\",\"Region\",\"Jan\",\"Feb\",\"Mar\"\n\"1\",\"North\",1120.5,1180.25,1210.75\n", {"-d", ","},
                     "Region;Jan;Feb;Mar\nNorth;1120.5;1180.25;1210.75\n", rows, false, true});
    cases.push_back({"a data frame's index before a column of years", "column",
                     ",Year,Sales\n0,2019,100\n1,2020,110\n2,2021,125\n3,2022,130\n", {"-d", ",", "-sc"},
                     "Year;Sales\n2019;100\n2020;110\n2021;125\n2022;130\n", columns});
    cases.push_back({"a quoted cell that holds a line break", "column",
                     "Region,Note,Sales\nNorth,\"new\nstore\",120\nSouth,old,95\n", {"-d", ","},
                     "Region;Note;Sales\nNorth;new store;120\nSouth;old;95\n", rows, false, false,
                     "write every cell on one line"});
    return cases;
}

// The instance of a case.
Instance instanceOf(Case const& c)
{
    Instance t;
    t.label = c.name;
    t.style = c.style;
    t.text = c.text;
    t.options = c.options;
    t.meantText = c.meantText;
    t.meantOptions = c.meantOptions;
    t.correct = c.correct;
    t.unquoted = c.unquoted;
    t.named = c.named;
    return t;
}

} // namespace

// The issue's tables: each gives the chart meant, silent, or one warning
// whose advice, followed as worded, gives it; no correct one is advised.
TEST(WholeTables, TheIssuesTablesGiveTheChartMeantOrCheckedAdvice)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    Counts counts;
    for (Case const& c : issueCases())
        ++counts.n[follow(instanceOf(c), dir.file("table.txt"))];
    printf("the issue's tables: %s\n", counts.text().c_str());
}

// The follower reads the words as a user does: the options after "read it
// with" as a shell splits them, each edit as worded, the two readings of
// what reads both ways; words that give one option two values, cut an
// edit short or are not known cannot be followed.
TEST(WordedAdvice, WarningsAreReadAsWorded)
{
    struct Case {
        char const* warning;
        std::vector<std::vector<std::string>> options; // of each reading named
        size_t edits;                                   // of the first reading
        bool bothWays;
        bool followable;
    } const cases[] = {
        {"numbers such as '1,200' are read up to a separator they hold (as 1): the decimal separator is '.' and the "
         "thousands separator ' ': read it with -ts , (-ts , reads '1,200' as 1200)",
         {{"-ts", ","}}, 0, false, true},
        {"every line of x is one field, though each holds spaces between its fields: read it with -d ' ' -m true -sc "
         "-tc true (-d ' ' -m true splits the fields at runs of spaces; -sc reads each column as a series: 1 series of "
         "4 categories)",
         {{"-d", " ", "-m", "true", "-sc", "-tc", "true"}}, 0, false, true},
        {"line 5 of x, '(3 rows)', is no row of the table (a note below the table): it is read as a row (no option "
         "reads it: remove lines 2 and 5, and write the first line as 'Region;Jan;Feb'; then read it with -d , -sc "
         "(-d , splits the fields at commas))",
         {{"-d", ",", "-sc"}}, 2, false, true},
        {"the first row of x, '2019', reads both ways, as values or as names: with -tr false it is values (3 series of "
         "4 categories), with -tr true the series' titles (2 series of 4 categories)",
         {{"-tr", "false"}, {"-tr", "true"}}, 0, true, true},
        {"numbers such as '1.250' are read so: read it with -ds , -ts . (-ds , -ts . reads '1.250' as 1250), or with "
         "-ts , (-ts , reads '1.250' as 1.25): no number of the table tells thousands from decimals",
         {{"-ds", ",", "-ts", "."}, {"-ts", ","}}, 0, true, true},
        {"cells in double quotes that hold the delimiter ',' are split at it (as '\"1' and '234\"'), so the cells "
         "after them shift (no option reads it: quotes are not read: save the table with a delimiter that no cell "
         "holds, such as tabs, and read it with -d '\\t'; then read it with -d , -tr true (-tr true reads ...))",
         {}, 0, false, false},
        {"the first 2 lines of x name the columns (no option reads it: write the first 2 lines as the one line "
         "'Region;Jan units;Feb units;Mar units;Apr\xE2\x80\xA6')",
         {{}}, 1, false, true},
        {"the lines of x end with the delimiter ';' (no option reads it: remove the ';' at the end of every line, and "
         "remove columns 3 and 5 of every line ('High' and 'Close'))",
         {{}}, 2, false, true},
        {"x holds something new (no option reads it: turn the table around)", {}, 0, false, false},
        {"x holds words where its values stand (such as 'a'), which count as 0", {}, 0, false, false},
    };
    for (Case const& c : cases) {
        worded::Advice a = worded::adviceOf(c.warning);
        EXPECT_EQ(a.unfollowable.empty(), c.followable) << c.warning << "\n" << a.unfollowable;
        if (!c.followable)
            continue;
        ASSERT_EQ(a.readings.size(), c.options.size()) << c.warning;
        for (size_t i = 0; i < c.options.size(); ++i)
            EXPECT_EQ(a.readings[i].options, c.options[i]) << c.warning;
        EXPECT_EQ(a.readings[0].edits.size(), c.edits) << c.warning;
        EXPECT_EQ(a.bothWays, c.bothWays) << c.warning;
    }
    // An edit to type that the message cut is seen as cut.
    worded::Advice cut = worded::adviceOf(cases[6].warning);
    ASSERT_EQ(cut.readings.size(), 1u);
    EXPECT_TRUE(cut.readings[0].edits[0].cut);

    // The edits made on the whole text as worded.
    struct Edited {
        char const* warning;
        std::vector<std::string> options;
        std::string text;
        std::string expected;
    } const edits[] = {
        // One ';' of two at every line's end: one stays.
        {"(no option reads it: remove the ';' at the end of every line)", {}, "a;1;;\nb;2;;\n", "a;1;\nb;2;\n"},
        {"(no option reads it: remove the delimiters at the end of every line)", {}, "a;1;;\nb;2;;\n", "a;1\nb;2\n"},
        {"(no option reads it: remove line 2 and every line from line 5 on)", {}, "h\nx\na\nb\nn1\nn2\n", "h\na\nb\n"},
        {"(no option reads it: remove line 2 and move every line from line 5 on, a second table, to a file of its own)",
         {}, "h\nx\na\nb\nT\nt1\n", "h\na\nb\n"},
        {"(no option reads it: move every line from line 4 on, a second table, to a file of its own)", {},
         "h\na\nb\nT\nt1\n", "h\na\nb\n"},
        {"(no option reads it: remove column 1 of every line; then read it with -d , (-d , splits the fields at "
         "commas))",
         {}, ",R,J\n0,N,1\n1,S,2\n", "R,J\nN,1\nS,2\n"},
        {"(no option reads it: remove the spaces inside the numbers ('1 500' as '1500'))", {},
         "North 1 500 2\nSouth 12 250 3\n", "North 1500 2\nSouth 12250 3\n"},
        {"(no option reads it: quotes are not read: save the table with a delimiter that no cell holds, such as tabs, "
         "and read it with -d '\\t')",
         {"-d", ","}, "R,Q1\nN,\"1,234\"\nS,\"say \"\"hi\"\"\"\n", "R\tQ1\nN\t1,234\nS\tsay \"hi\"\n"},
        {"(no option reads it: give every series its own copy of the X values: write each line's first cell before "
         "each of its other cells, and the first line's names after 'x' twice each)",
         {}, "x;A;B\n1;2;3\n", "A;A;B;B\n1;2;1;3\n"},
        {"(no option reads it: remove every ';' at the end of every line)", {}, "a;1;;\nb;2;;\n", "a;1\nb;2\n"},
        {"(no option reads it: save the table with tabs as a spreadsheet saves it, the double quotes around cells "
         "taken off and every ',' outside them made a tab)",
         {}, "R,Q1\nN,\"1,234\"\n", "R\tQ1\nN\t1,234\n"},
        {"(no option reads it: remove every line of rules such as '|---|---:|', and remove every line after the first "
         "that repeats the first line)",
         {}, "| a | b |\n|---|---:|\n| 1 | 2 |\n| a | b |\n| 3 | 4 |\n", "| a | b |\n| 1 | 2 |\n| 3 | 4 |\n"},
        {"(no option reads it: remove '# ' at the start of the first line)", {}, "\xEF\xBB\xBF# x y\n1 2\n",
         "\xEF\xBB\xBFx y\n1 2\n"},
    };
    for (Edited const& e : edits) {
        worded::Advice a = worded::adviceOf(e.warning);
        ASSERT_EQ(a.unfollowable, "") << e.warning;
        ASSERT_EQ(a.readings.size(), 1u) << e.warning;
        std::vector<std::string> options = worded::withOptions(e.options, a.readings[0].options);
        EXPECT_EQ(worded::edited(e.text, a.readings[0], options), e.expected) << e.warning;
    }
}

// The program itself on a sample of the tables (writers of every kind of
// text at 60 lines, their fault past line 40, and some of the issue's
// tables): it warns as the test's own reading does, word for word, and the
// warning followed as worded draws the picture of the chart meant, without
// a warning.
TEST(WholeTablesProgram, TheProgramWarnsAsTheReadingDoesAndItsAdviceDrawsTheChartMeant)
{
    TestInstall home;
    ZBTempDir work;
    ASSERT_TRUE(home.ok() && work.ok());
    // A writer of each kind of text: delimited, quoted, printed, between
    // bars, with notes; correct and wrong.
    std::set<std::string> const writers{"US export, semicolons, thousands with commas",
                                        "US spreadsheet CSV, thousands in quotes",
                                        "R write.csv",
                                        "data frame print, rows from 0",
                                        "database client's text",
                                        "eight notes below an empty line",
                                        "slowly moving series beside a column of years"};
    std::set<std::string> const cases{"quoted CSV as every spreadsheet saves it", "R's printed data frame",
                                      "two delimiters at every line's end", "a '# x y' header",
                                      "an XY table sharing its X column"};
    std::vector<Instance> sample;
    for (Writer const& w : kWriters) {
        Instance t;
        if (writers.count(w.name) && makeInstance(w, 60, w.profile == kSteps ? kEveryLine : kPastLine40, &t))
            sample.push_back(t);
    }
    for (Case const& c : issueCases())
        if (cases.count(c.name))
            sample.push_back(instanceOf(c));
    auto program = [&](std::string const& style, std::string const& text, std::vector<std::string> options,
                       std::string const& out) {
        work.write("table.txt", text);
        options.insert(options.end(), {"-s", kSamples + style + ".kcs", "--animate", "false", "-o", work.file(out),
                                       work.file("table.txt")});
        return zbRunProgram(home.path(), options);
    };
    int followed = 0;
    for (Instance const& t : sample) {
        ZBCommandResult meant = program(t.style, t.meantText, t.meantOptions, "meant.svg");
        EXPECT_EQ(meant.status, 0) << t.label;
        EXPECT_EQ(meant.err, "") << t.label;
        if (meant.status != 0 || !meant.err.empty())
            continue;
        ZBCommandResult warned = program(t.style, t.text, t.options, "warned.svg");
        EXPECT_EQ(warned.status, 0) << t.label;
        // The same file, read in the test's own process.
        RunResult read = runCommandLine(t.style, work.file("table.txt"), t.options, t.unquoted);
        std::string said;
        for (std::string const& line : read.warnings)
            said += "klvchart: warning: " + line + "\n";
        EXPECT_EQ(warned.err, said) << t.label;
        if (read.warnings.size() != 1)
            continue;
        worded::Advice advice = worded::adviceOf(read.warnings[0]);
        bool drawn = advice.readings.empty();
        for (worded::Reading const& reading : advice.readings) {
            std::vector<std::string> options = worded::withOptions(t.options, reading.options);
            ZBCommandResult advised = program(t.style, worded::edited(t.text, reading, options), options, "advised.svg");
            EXPECT_EQ(advised.status, 0) << t.label;
            EXPECT_EQ(advised.err, "") << t.label << ": " << read.warnings[0];
            drawn = drawn || t.unquoted || work.read("advised.svg") == work.read("meant.svg");
        }
        EXPECT_TRUE(drawn) << t.label << ": no reading named draws the chart meant: " << read.warnings[0] << "\n"
                           << shownTable(t.text);
        ++followed;
    }
    printf("program runs: %zu tables, %d warnings followed\n", sample.size(), followed);
}
