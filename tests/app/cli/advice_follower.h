// Following a data warning as a user would: the command line's reading of
// a table in the test's own process (its warning, the judgement and the
// chart's names and values), the batch's reading of the same file with the
// settings the options map to, and every reading a warning names applied
// as it is worded (its options as the shell passes them, its edits made on
// the text), each checked to run silent, one of them to give the chart
// meant.
#ifndef KLV_TESTS_APP_CLI_ADVICE_FOLLOWER_H
#define KLV_TESTS_APP_CLI_ADVICE_FOLLOWER_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

namespace advice {

inline std::string narrow(ZBStringW const& text)
{
    return ZBStringA(text).getChars();
}

inline std::string shownValue(FCDataValues::Value const& value)
{
    if (value.missing)
        return "-";
    char text[32];
    snprintf(text, sizeof text, "%.12g", value.value);
    return text;
}

// A name without the double quotes its writer put round it.
inline std::string unquotedName(std::string const& name)
{
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        return name.substr(1, name.size() - 2);
    return name;
}

// The chart data as a text that two readings of one table share: the
// category names, each series' title and values. Names a reading makes up
// ("1", "2", ... for categories, "Series 1", ... for series) count as none.
// Where unquoted, a name in double quotes counts as the name inside them
// (a title keeps the quotes a writer puts round every text).
inline std::string describe(FCData const& data, bool unquoted = false)
{
    std::string out;
    bool numbered = true;
    for (int i = 0; i < data.categories.Count(); ++i)
        numbered = numbered && narrow(data.categories[i]) == std::to_string(i + 1);
    for (int i = 0; i < data.categories.Count(); ++i) {
        std::string name = numbered ? std::string() : narrow(data.categories[i]);
        out += (i ? "," : "") + (unquoted ? unquotedName(name) : name);
    }
    for (int s = 0; s < data.series.count; ++s) {
        FCDataSeries const* series = data.series.data[s];
        if (!series)
            continue;
        std::string caption = narrow(series->caption);
        if (unquoted)
            caption = unquotedName(caption);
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

inline FCChartArea* bundledStyle(std::string const& name)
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

inline std::wstring wide(std::string const& text)
{
    ZBStringW w;
    w.setUTF8(text.data(), static_cast<int>(text.size()));
    return std::wstring(w.getChars(), size_t(w.getLength()));
}

inline Read readCommandLine(std::string const& style, std::string const& text, std::vector<std::string> const& options,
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
inline std::string readBatch(std::string const& style, std::string const& file, std::vector<std::string> const& options,
                             bool unquoted = false)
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
    return describe(*gen.data, unquoted);
}

// The text of a table of stock prices in columns with its columns put in
// the order open, high, low, close, as the warning names the columns of the
// highs and lows (from 1, after the title column).
inline std::string reorderedPrices(std::string const& text, FCJudgement const& j)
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
inline std::vector<std::string> applyAdvice(std::vector<std::string> options, FCAdvisedReading const& a)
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
    auto character = [](wchar_t c) {
        ZBStringW text(c, 1);
        return narrow(text);
    };
    FCReading const& o = a.options;
    if (a.delimitersChanged) {
        bool merged = false;
        for (size_t i = 0; i + 1 < options.size(); ++i)
            merged |= options[i] == "-m" && options[i + 1] == "true";
        drop("-d", 1);
        drop("-m", 1);
        wchar_t c = o.delimiters.getChars()[0];
        options.insert(options.end(), {"-d", c == L'\t' ? "\\t" : character(c)});
        if (o.merge || merged)
            options.insert(options.end(), {"-m", o.merge ? "true" : "false"});
    }
    if (a.decimalChanged) {
        drop("-ds", 1);
        options.insert(options.end(), {"-ds", character(o.decimalSeparator)});
    }
    if (a.thousandsChanged) {
        drop("-ts", 1);
        options.insert(options.end(), {"-ts", character(o.thousandsSeparator)});
    }
    if (a.orientationChanged) {
        drop("-sc", 0);
        drop("-sr", 0);
        options.push_back(o.seriesInRows ? "-sr" : "-sc");
    }
    if (o.titlesInFirstRow >= 0) {
        drop("-tr", 1);
        options.insert(options.end(), {"-tr", o.titlesInFirstRow ? "true" : "false"});
    }
    if (o.titlesInFirstColumn >= 0) {
        drop("-tc", 1);
        options.insert(options.end(), {"-tc", o.titlesInFirstColumn ? "true" : "false"});
    }
    return options;
}

// The lines of a text, without their ends.
inline std::vector<std::string> linesOf(std::string const& text)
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
    return lines;
}

// A line's fields as the command line splits them at delimiter (runs of it
// after the first field as one where merge): each field's start, end, and
// the end of the delimiters after it.
struct Field {
    size_t start, end, next;
};

inline std::vector<Field> fieldsOf(std::string const& line, std::string const& delimiter, bool merge)
{
    std::vector<Field> fields;
    size_t at = 0;
    for (;;) {
        size_t end = std::min(line.find_first_of(delimiter, at), line.size());
        size_t next = end < line.size() ? end + 1 : end;
        while (merge && next < line.size() && delimiter.find(line[next]) != std::string::npos)
            ++next;
        fields.push_back({at, end, next});
        if (end >= line.size())
            return fields;
        at = next;
    }
}

// The line without its field k (from 0) and the delimiters after it (the
// last field with the delimiters before it); unchanged where it has no
// such field.
inline void eraseField(std::string& line, size_t k, std::string const& delimiter, bool merge)
{
    std::vector<Field> fields = fieldsOf(line, delimiter, merge);
    if (k >= fields.size())
        return;
    if (k + 1 == fields.size() && k > 0)
        line.erase(fields[k - 1].end);
    else
        line.erase(fields[k].start, fields[k].next - fields[k].start);
}

// An XY table's line with its first cell written before each of its other
// cells (the first line: each of its other cells twice), so that every
// series has its own copy of the X values.
inline std::string withSharedX(std::string const& line, bool first, std::string const& delimiter, bool merge)
{
    std::vector<Field> fields = fieldsOf(line, delimiter, merge);
    auto cell = [&](size_t k) { return line.substr(fields[k].start, fields[k].end - fields[k].start); };
    std::string out;
    for (size_t k = 1; k < fields.size(); ++k)
        out += (k > 1 ? delimiter.substr(0, 1) : "") + cell(first ? k : 0) + delimiter.substr(0, 1) + cell(k);
    return out;
}

// A text saved with tabs as a spreadsheet saves it: its cells read as the
// spreadsheet reads a text delimited with delimiter (fields in double
// quotes hold delimiters, line ends and doubled quotes), then written with a
// tab between them and no quotes.
inline std::string savedWithTabs(std::string const& text, char delimiter)
{
    std::string out;
    bool quoted = false;
    bool fieldStart = true;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                out += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                out += c;
            }
            continue;
        }
        if (c == '"' && fieldStart) {
            quoted = true;
            fieldStart = false;
            continue;
        }
        fieldStart = c == delimiter || c == '\n';
        out += c == delimiter ? '\t' : c;
    }
    return out;
}

// The text with the advice's edits made as the warning words them: the
// lines it removes or writes anew (numbered as given), then each edit of
// the fields of every line in its order.
inline std::string applyEdits(std::string const& text, FCAdvisedReading const& a, std::string const& delimiter, bool merge)
{
    // The byte-order marks before the text show in no editor: the edits
    // are made on the text after them.
    size_t marks = 0;
    while (text.compare(marks, 3, "\xEF\xBB\xBF") == 0)
        marks += 3;
    std::vector<std::string> lines = linesOf(text.substr(marks));
    std::vector<std::string> kept;
    auto isDelimiter = [&](char c) { return delimiter.find(c) != std::string::npos; };
    // A line of rules alone: dashes, equals signs, pluses, bars, colons,
    // underscores, tildes and stars (three at least, the delimiters aside)
    // among delimiters and spaces.
    auto ruleLine = [&](std::string const& line) {
        int rules = 0;
        for (char c : line) {
            if (isDelimiter(c) || c == ' ' || c == '\t' || c == '\r')
                continue;
            if (std::string("-=+|:_~*").find(c) == std::string::npos)
                return false;
            ++rules;
        }
        return rules >= 3;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        int number = static_cast<int>(i) + 1;
        bool keep = true;
        for (int e = 0; e < a.editCount; ++e) {
            FCTextEdit const& edit = a.edits[e];
            if (edit.kind == kFCEditDropRules && ruleLine(lines[i]))
                keep = false;
            if (edit.kind == kFCEditDropRepeats && i > 0 && lines[i] == lines[0])
                keep = false;
            bool inside = number >= edit.line && (edit.count < 0 || number < edit.line + edit.count);
            if ((edit.kind != kFCEditDropLines && edit.kind != kFCEditReplaceLines) || !inside)
                continue;
            keep = false;
            if (edit.kind == kFCEditReplaceLines && number == edit.line)
                kept.push_back(narrow(edit.text));
        }
        if (keep)
            kept.push_back(lines[i]);
    }
    for (int e = 0; e < a.editCount; ++e) {
        FCTextEdit const& edit = a.edits[e];
        for (size_t i = 0; i < kept.size(); ++i) {
            std::string& line = kept[i];
            switch (edit.kind) {
            case kFCEditGlueGroups: {
                // A space between a number's first one to three digits (or a
                // group joined to them) and a group of three digits goes.
                std::string out;
                bool joined = false;
                for (size_t k = 0; k < line.size(); ++k) {
                    auto digit = [&](size_t at) { return at < line.size() && isdigit((unsigned char)line[at]); };
                    if (line[k] == ' ' && k > 0 && digit(k - 1)) {
                        size_t run = 0;
                        while (run < k && digit(k - 1 - run))
                            ++run;
                        char before = run < k ? line[k - 1 - run] : ' ';
                        bool lead = run <= 3 && before != '.' && before != ',' && before != '\''
                                    && !isalpha((unsigned char)before);
                        bool group = digit(k + 1) && digit(k + 2) && digit(k + 3) && !digit(k + 4);
                        if (group && (lead || joined)) {
                            joined = true;
                            continue;
                        }
                    }
                    if (!isdigit((unsigned char)line[k]))
                        joined = false;
                    out += line[k];
                }
                line = out;
                break;
            }
            case kFCEditDropFirstField: {
                size_t b = 0;
                bool held = false;
                while (b < line.size() && (isspace((unsigned char)line[b]) || isDelimiter(line[b])))
                    held |= isDelimiter(line[b++]);
                if (held)
                    line.erase(0, b);
                break;
            }
            case kFCEditDropLastField: {
                size_t end = line.size();
                bool held = false;
                while (end > 0 && (isspace((unsigned char)line[end - 1]) || isDelimiter(line[end - 1])))
                    held |= isDelimiter(line[--end]);
                if (held)
                    line.erase(end);
                break;
            }
            case kFCEditDropColumn:
            case kFCEditDropHeaderCell: {
                if (edit.kind == kFCEditDropHeaderCell && i != 0)
                    break;
                eraseField(line, edit.kind == kFCEditDropColumn ? size_t(edit.column - 1) : 0, delimiter, merge);
                break;
            }
            case kFCEditShiftHeader:
                if (i == 0)
                    line = delimiter.substr(0, 1) + line;
                break;
            case kFCEditTabSave:
                line = savedWithTabs(line, narrow(edit.text).empty() ? ',' : narrow(edit.text)[0]);
                break;
            case kFCEditShareX:
                line = withSharedX(line, i == 0, delimiter, merge);
                break;
            default:
                break;
            }
        }
    }
    std::string out;
    for (std::string const& line : kept)
        out += line + "\n";
    return out;
}

// Whether the options read a run of delimiters as one.
inline bool merges(std::vector<std::string> const& options)
{
    for (size_t i = 0; i + 1 < options.size(); ++i)
        if (options[i] == "-m")
            return options[i + 1] == "true";
    return false;
}

inline std::string delimiterOf(std::vector<std::string> const& options)
{
    for (size_t i = 0; i + 1 < options.size(); ++i)
        if (options[i] == "-d")
            return options[i + 1] == "\\t" ? "\t" : options[i + 1];
    return ";";
}

// Every option of the advice stands in the warning as the user types it.
inline bool namesOptions(std::string const& warning, std::vector<std::string> const& before,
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
                                                          : value == "'"                 ? std::string("\"'\"")
                                                                                           : value);
        if (warning.find(shown) == std::string::npos)
            return false;
    }
    return true;
}

// What became of a table written wrong.
enum Outcome {
    kSilentRight,     // no warning, the chart meant
    kClosedByOptions, // one warning whose options give the chart meant, silently
    kClosedByEdit,    // one warning that no option reads it, whose edit and options give it
    kBothWays,        // one warning naming two readings, one of which gives it
    kNoAdvice,        // one warning that says what is wrong and what to change, which no test makes
    kNamedMends,      // one warning that names the fact, the chart as drawn and edits of which none is advised
                      // alone: each moves, removes, splits, merges or copies values
};

// Reads text with options as the command line does and follows its
// warning: every reading the warning names (its options as the shell reads
// them, its edits as worded) gives a silent run, on the command line and
// through the batch, and one of them the chart wanted. What became of it.
inline Outcome followWarning(std::string const& label, std::string const& style, std::string const& text,
                      std::vector<std::string> const& options, std::string const& wanted, std::string const& file)
{
    Read read = readCommandLine(style, text, options, file);
    EXPECT_TRUE(read.ok) << label;
    if (read.warning.empty()) {
        EXPECT_EQ(read.chart, wanted) << label << ": silent and wrong\n" << text;
        EXPECT_EQ(readBatch(style, file, options), wanted) << label << ": the batch";
        return kSilentRight;
    }
    EXPECT_EQ(read.warning.find('\n'), std::string::npos) << label;
    FCJudgement const j = read.judgement;
    if (j.namedCount > 0) {
        // Nothing is advised: the fact and the chart as drawn are named,
        // with mends none of which keeps every value under its title.
        EXPECT_FALSE(j.advises()) << label << ": " << read.warning;
        for (int i = 0; i < j.namedCount; ++i)
            EXPECT_FALSE(fcEditKeepsTitles(j.named[i])) << label << ": " << read.warning;
        EXPECT_NE(read.warning.find("none is advised alone"), std::string::npos) << label << ": " << read.warning;
        EXPECT_EQ(read.warning.find("no option reads it"), std::string::npos) << label << ": " << read.warning;
        EXPECT_EQ(read.chart, readCommandLine(style, text, options, file).chart) << label;
        return kNamedMends;
    }
    if (!j.advises() && j.stays.fault != kFCFaultStockOrder)
        return kNoAdvice;
    std::vector<FCAdvisedReading> readings{j.best};
    if (j.rivalLine != 0)
        readings.push_back(j.rival);
    bool meant = false;
    bool noOption = j.best.editCount > 0 || j.stays.fault != kFCFaultNone;
    for (FCAdvisedReading const& reading : readings) {
        // Only an edit that keeps every value under its title is advised.
        for (int i = 0; i < reading.editCount; ++i)
            EXPECT_TRUE(fcEditKeepsTitles(reading.edits[i])) << label << ": " << read.warning;
        std::vector<std::string> advised = applyAdvice(options, reading);
        EXPECT_TRUE(namesOptions(read.warning, options, advised)) << label << ": " << read.warning;
        if (reading.editCount > 0 || j.stays.fault != kFCFaultNone) {
            EXPECT_NE(read.warning.find("no option reads it"), std::string::npos) << label << ": " << read.warning;
        }
        std::string fixed = text;
        if (reading.editCount > 0)
            fixed = applyEdits(text, reading, delimiterOf(advised), merges(advised));
        else if (j.stays.fault == kFCFaultStockOrder && j.highLine >= 0)
            fixed = reorderedPrices(text, j);
        Read after = readCommandLine(style, fixed, advised, file);
        EXPECT_EQ(after.warning, "") << label << ": the advice gives another warning\n"
                                     << read.warning << "\n" << fixed;
        if (after.chart != wanted)
            continue;
        meant = true;
        // The batch reads the fixed table with the settings the advice's
        // options map to as the command line does.
        EXPECT_EQ(readBatch(style, file, advised), wanted) << label << ": the batch with the advice\n"
                                                          << read.warning << "\n" << fixed;
    }
    EXPECT_TRUE(meant) << label << ": no reading the warning names gives the chart meant\n"
                       << read.warning << "\n" << text << "\nwanted: " << wanted;
    return j.rivalLine != 0 ? kBothWays : noOption ? kClosedByEdit : kClosedByOptions;
}

// The counts of the outcomes, as a test prints them.
struct Outcomes {
    int counts[6] = {};

    void add(Outcome outcome) { ++counts[outcome]; }
    std::string text() const
    {
        return "silent and right " + std::to_string(counts[kSilentRight]) + ", warned and closed by options "
               + std::to_string(counts[kClosedByOptions]) + ", warned with an edit " + std::to_string(counts[kClosedByEdit])
               + ", named both ways " + std::to_string(counts[kBothWays]) + ", left with no advice "
               + std::to_string(counts[kNoAdvice]) + ", named with mends none advised alone "
               + std::to_string(counts[kNamedMends]);
    }
};


} // namespace advice

#endif
