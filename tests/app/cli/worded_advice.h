// Following a data warning as a user reads it: the readings its words name
// (the options after "read it with", as a shell splits them; the edits of
// the text it asks for; the two readings it names where a line or a number
// format reads both ways), and the text and options that each of them
// leaves once made, as worded, on the whole text. Nothing here looks at
// the judgement behind the words: a phrase this reader does not know is
// advice a user cannot follow, and says so.
#ifndef KLV_TESTS_APP_CLI_WORDED_ADVICE_H
#define KLV_TESTS_APP_CLI_WORDED_ADVICE_H

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "advice_follower.h"

namespace worded {

// An edit of the text as a warning words it.
struct Edit {
    enum Kind {
        kDropLines,       // lines (from 1, as the text is given), and every line from `from` on
        kReplaceLines,    // write lines first .. first + count - 1 as the one line `text`
        kGlueGroups,      // remove the spaces inside the numbers ('1 500' as '1500')
        kDropColumns,     // remove columns (from 1, as the lines stand before) of every line
        kDropAtStart,     // remove `text` ("" the delimiters) at the start of every line; all of them or one
        kDropAtEnd,       // likewise at the end
        kDropHash,        // remove the '#' at the start of the first line
        kDropFirstCell,   // remove the first cell of the first line
        kPutDelimiter,    // put a delimiter before the first cell of the first line
        kShareX,          // give every series its own copy of the X values, as worded
        kDropEmptyLines,  // remove every empty line
        kHeaderDelimiter, // write the first line with the delimiter of the lines below it
        kJoinNameLines,   // write the two lines of names as one
        kSaveWithTabs,    // save the table with tabs, as a spreadsheet saves it (text: the delimiter made tabs)
        kDropStart,       // remove `text` at the start of the first line
        kDropRules,       // remove every line of rules
        kDropRepeats,     // remove every line after the first that repeats the first line
        kSaveAsUtf8,      // save the text as UTF-8: its bytes of another encoding (Windows-1252) as UTF-8
        kDropValueless,   // remove every line without a value before the table's last line of values
    };
    Kind kind = kDropLines;
    std::vector<int> lines;
    int from = 0;
    int first = 0;
    int count = 0;
    std::string text;
    std::vector<int> columns;
    bool all = false;
    bool cut = false; // the text to write ends in "…": the warning shows it cut
};

// One reading a warning names: the options to give (as typed, split as a
// shell splits them) and the edits to make, in their order.
struct Reading {
    std::vector<std::string> options;
    std::vector<Edit> edits;
};

// What a warning asks for.
struct Advice {
    std::vector<Reading> readings; // one, or two where it names both ways
    bool bothWays = false;
    // Why the words cannot be followed as they stand (a phrase not known,
    // one option given two values, no reading named); empty when they can.
    std::string unfollowable;

    bool edits() const
    {
        for (Reading const& r : readings)
            if (!r.edits.empty())
                return true;
        return false;
    }
};

// --- Reading the words ---------------------------------------------------------

// The options that take a value.
inline bool takesValue(std::string const& option)
{
    static char const* const kValued[] = {"-d", "-m", "-ds", "-ts", "-tr", "-tc", "-s", "-o", "-f"};
    for (char const* name : kValued)
        if (option == name)
            return true;
    return false;
}

// A place in the words.
struct Cursor {
    std::string const& s;
    size_t p;

    bool atEnd() const { return p >= s.size(); }
    bool ahead(char const* word) const { return s.compare(p, strlen(word), word) == 0; }
    bool eat(char const* word)
    {
        if (!ahead(word))
            return false;
        p += strlen(word);
        return true;
    }
    bool number(int* value)
    {
        size_t q = p;
        while (q < s.size() && isdigit((unsigned char)s[q]))
            ++q;
        if (q == p)
            return false;
        *value = atoi(s.substr(p, q - p).c_str());
        p = q;
        return true;
    }
    // A text between single quotes, as a message shows it: it ends at the
    // quote after which the sentence goes on (a space, a comma, a bracket,
    // a colon, a semicolon, the end). The escapes \t, \n, \r and \xHH are
    // the characters they stand for; *cut is set where it ends in "…".
    bool quoted(std::string* text, bool* cut = nullptr)
    {
        if (!ahead("'"))
            return false;
        size_t q = p + 1;
        for (;; ++q) {
            if (q >= s.size())
                return false;
            if (s[q] == '\'' && (q + 1 == s.size() || strchr(" ,);:", s[q + 1])))
                break;
        }
        std::string raw = s.substr(p + 1, q - p - 1);
        p = q + 1;
        text->clear();
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size()) {
                char e = raw[i + 1];
                if (e == 't' || e == 'n' || e == 'r') {
                    *text += e == 't' ? '\t' : e == 'n' ? '\n' : '\r';
                    ++i;
                    continue;
                }
                if (e == 'x' && i + 3 < raw.size()) {
                    *text += static_cast<char>(strtol(raw.substr(i + 2, 2).c_str(), nullptr, 16));
                    i += 3;
                    continue;
                }
            }
            *text += raw[i];
        }
        if (cut)
            *cut = text->size() >= 3 && text->compare(text->size() - 3, 3, "\xE2\x80\xA6") == 0;
        return true;
    }
    // A list of numbers as a message writes it: "2", "2 and 5", "1, 3 and
    // 6", "4 to 6".
    bool numberList(std::vector<int>* out)
    {
        size_t start = p;
        for (bool first = true;; first = false) {
            size_t before = p;
            if (!first && !eat(", ") && !eat(" and ")) {
                p = before;
                break;
            }
            int a = 0;
            if (!number(&a)) {
                p = before;
                break;
            }
            int b = a;
            size_t mark = p;
            if (!(eat(" to ") && number(&b))) {
                p = mark;
                b = a;
            }
            for (int k = a; k <= b; ++k)
                out->push_back(k);
        }
        return p > start;
    }
};

// The options named after p (past "read it with " or "or with "), as a
// shell splits them, up to the bracket or sentence that follows.
inline std::vector<std::string> optionsAt(std::string const& s, size_t p)
{
    std::vector<std::string> options;
    bool wantValue = false;
    while (p < s.size()) {
        while (p < s.size() && s[p] == ' ')
            ++p;
        if (p >= s.size() || s[p] == '(' || s[p] == ')' || s[p] == ';')
            break;
        std::string word;
        if (s[p] == '\'' || s[p] == '"') {
            size_t close = s.find(s[p], p + 1);
            if (close == std::string::npos)
                break;
            word = s.substr(p + 1, close - p - 1);
            p = close + 1;
        } else {
            size_t end = s.find_first_of(" );", p);
            if (end == std::string::npos)
                end = s.size();
            word = s.substr(p, end - p);
            // A comma that ends a sentence ("-sc, and ...") is no value.
            if (!wantValue && word.size() > 1 && word.back() == ',') {
                word.pop_back();
                end = p + word.size();
            }
            p = end;
        }
        if (!wantValue && (word.empty() || word[0] != '-'))
            break;
        options.push_back(word);
        wantValue = !wantValue && takesValue(word);
    }
    return options;
}

// The index of the bracket that closes the one open before p.
inline size_t closingBracket(std::string const& s, size_t p)
{
    int depth = 0;
    for (Cursor c{s, p}; !c.atEnd();) {
        char ch = s[c.p];
        if (ch == '\'' && c.p > 0 && strchr(" (", s[c.p - 1])) {
            std::string skipped;
            size_t was = c.p;
            if (c.quoted(&skipped))
                continue;
            c.p = was;
        }
        if (ch == '(')
            ++depth;
        if (ch == ')' && depth-- == 0)
            return c.p;
        ++c.p;
    }
    return s.size();
}

// The number of the line the fault names ("line 12 of", "the first line
// of"), or 0.
inline int faultLine(std::string const& warning)
{
    if (warning.find("the first line of ") != std::string::npos)
        return 1;
    for (size_t at = 0; (at = warning.find("line ", at)) != std::string::npos; at += 5) {
        Cursor c{warning, at + 5};
        int line = 0;
        if ((at == 0 || warning[at - 1] == ' ') && c.number(&line) && c.eat(" of "))
            return line;
    }
    return 0;
}

// The edits of the text worded in s from p to end, appended to out; false
// with *why set where a phrase is not known.
inline bool editsAt(std::string const& warning, size_t p, size_t end, std::vector<Edit>* out, std::string* why)
{
    std::string const s = warning.substr(0, end);
    Cursor c{s, p};
    while (!c.atEnd()) {
        Edit e;
        std::vector<int> list;
        int n = 0;
        std::string text;
        if (c.eat("remove the first cell of the first line")) {
            e.kind = Edit::kDropFirstCell;
            if (c.eat(", "))
                c.quoted(&text);
        } else if (c.eat("remove the first column of every line")) {
            e.kind = Edit::kDropColumns;
            e.columns = {1};
        } else if (c.eat("remove the first line")) {
            e.lines = {1};
        } else if (c.eat("remove the first ") && c.number(&n) && c.eat(" lines")) {
            for (int k = 1; k <= n; ++k)
                e.lines.push_back(k);
        } else if (c.eat("remove the '#' at the start of the first line")) {
            e.kind = Edit::kDropHash;
        } else if (c.eat("remove every line of rules")) {
            e.kind = Edit::kDropRules;
            if (c.eat(" such as "))
                c.quoted(&text);
        } else if (c.eat("remove every line after the first that repeats the first line")) {
            e.kind = Edit::kDropRepeats;
        } else if (c.ahead("remove '") && (c.eat("remove ") && c.quoted(&e.text, &e.cut))
                   && c.eat(" at the start of the first line")) {
            e.kind = Edit::kDropStart;
        } else if (c.eat("save the text as UTF-8")) {
            e.kind = Edit::kSaveAsUtf8;
        } else if (c.eat("remove every line without a value before the table's last line of values")) {
            e.kind = Edit::kDropValueless;
        } else if (c.eat("remove the spaces inside the numbers ('1 500' as '1500')")) {
            e.kind = Edit::kGlueGroups;
        } else if (c.eat("remove the empty lines")) {
            e.kind = Edit::kDropEmptyLines;
        } else if (c.eat("remove the empty line") || c.eat("remove the line")) {
            int line = faultLine(warning);
            if (line == 0) {
                *why = "'remove the line' names no line";
                return false;
            }
            e.lines = {line};
        } else if (c.eat("remove the delimiters at the start of every line")) {
            e.kind = Edit::kDropAtStart;
            e.all = true;
        } else if (c.eat("remove the delimiters at the end of every line")) {
            e.kind = Edit::kDropAtEnd;
            e.all = true;
        } else if (c.ahead("remove the spaces at the") || c.ahead("remove the tabs at the")
                   || c.ahead("remove the '") || c.ahead("remove every '")) {
            // "remove the ';' at the start [and at the end] of every line":
            // one of the character; "every ';'", "the spaces" and "the
            // tabs": all.
            c.eat("remove ");
            if (c.eat("the spaces")) {
                e.text = " ";
                e.all = true;
            } else if (c.eat("the tabs")) {
                e.text = "\t";
                e.all = true;
            } else if (c.eat("every ") && c.quoted(&e.text)) {
                e.all = true;
            } else if (!(c.eat("the ") && c.quoted(&e.text))) {
                *why = "an edit names no character: " + s.substr(p);
                return false;
            }
            if (c.eat(" at the start and at the end of every line")) {
                e.kind = Edit::kDropAtStart;
                out->push_back(e);
                e.kind = Edit::kDropAtEnd;
            } else if (c.eat(" at the start of every line")) {
                e.kind = Edit::kDropAtStart;
            } else if (c.eat(" at the end of every line")) {
                e.kind = Edit::kDropAtEnd;
            } else {
                *why = "not known: " + s.substr(c.p);
                return false;
            }
        } else if (c.eat("remove every line from line ") && c.number(&e.from) && c.eat(" on")) {
        } else if (c.eat("move every line from line ") && c.number(&e.from)
                   && c.eat(" on, a second table, to a file of its own")) {
            // The second table is drawn from its own file: this one loses
            // its lines.
        } else if ((c.eat("remove lines ") || c.eat("remove line ")) && c.numberList(&e.lines)) {
            bool moved = c.eat(" and move every line from line ");
            if ((moved || c.eat(" and every line from line "))
                && !(c.number(&e.from) && c.eat(moved ? " on, a second table, to a file of its own" : " on"))) {
                *why = "not known: " + s.substr(c.p);
                return false;
            }
        } else if ((c.eat("remove columns ") || c.eat("remove column ")) && c.numberList(&e.columns)
                   && c.eat(" of every line")) {
            e.kind = Edit::kDropColumns;
            if (c.ahead(" (")) {
                size_t close = closingBracket(s, c.p + 2);
                c.p = close + 1;
            }
        } else if (c.eat("write the first line as ") && c.quoted(&e.text, &e.cut)) {
            e.kind = Edit::kReplaceLines;
            e.first = 1;
            e.count = 1;
        } else if (c.eat("write the first ") && c.number(&e.count) && c.eat(" lines as the one line ")
                   && c.quoted(&e.text, &e.cut)) {
            e.kind = Edit::kReplaceLines;
            e.first = 1;
        } else if (c.eat("write lines ") && c.number(&e.first) && c.eat(" to ") && c.number(&n)
                   && c.eat(" as the one line ") && c.quoted(&e.text, &e.cut)) {
            e.kind = Edit::kReplaceLines;
            e.count = n - e.first + 1;
        } else if (c.eat("write the first line with the delimiter of the lines below it")) {
            e.kind = Edit::kHeaderDelimiter;
        } else if (c.eat("write the two lines of names as one")) {
            e.kind = Edit::kJoinNameLines;
        } else if (c.eat("put a delimiter before the first cell of the first line")) {
            e.kind = Edit::kPutDelimiter;
        } else if (c.eat("give every series its own copy of the X values: write each line's first cell before "
                         "each of its other cells, and the first line's names after ")
                   && c.quoted(&text) && c.eat(" twice each")) {
            e.kind = Edit::kShareX;
        } else if (c.eat("save the table with tabs as a spreadsheet saves it, the double quotes around cells taken "
                         "off and every ")
                   && c.quoted(&e.text) && c.eat(" outside them made a tab")) {
            e.kind = Edit::kSaveWithTabs;
        } else if (c.eat("quotes are not read: ") || c.ahead("save the table with")) {
            if (!c.eat("save the table with a delimiter that no cell holds, such as tabs")) {
                *why = "not known: " + s.substr(c.p);
                return false;
            }
            e.kind = Edit::kSaveWithTabs;
            // The option it names is read with the other options.
            if (c.ahead(", and read it with ")) {
                c.p += 19;
                while (!c.atEnd() && !c.ahead(", ") && s[c.p] != ';')
                    ++c.p;
            }
        } else {
            *why = "not known: " + s.substr(c.p);
            return false;
        }
        out->push_back(e);
        if (c.atEnd())
            break;
        if (!c.eat(", and ") && !c.eat(", ") && !c.eat(" and ")) {
            *why = "not known: " + s.substr(c.p);
            return false;
        }
    }
    return true;
}

// Every "read it with" of the words between from and to, its options in
// their order.
inline std::vector<std::string> namedOptions(std::string const& s, size_t from, size_t to)
{
    std::vector<std::string> options;
    for (size_t at = from; (at = s.find("read it with ", at)) != std::string::npos && at < to; at += 13)
        for (std::string const& option : optionsAt(s.substr(0, to), at + 13))
            options.push_back(option);
    return options;
}

// Whether the options give one option two values.
inline std::string twiceGiven(std::vector<std::string> const& options)
{
    for (size_t i = 0; i < options.size(); ++i) {
        bool valued = takesValue(options[i]);
        for (size_t k = i + (valued ? 2 : 1); k < options.size(); ++k) {
            if (options[k] != options[i])
                continue;
            std::string a = valued && i + 1 < options.size() ? options[i + 1] : "";
            std::string b = valued && k + 1 < options.size() ? options[k + 1] : "";
            if (a != b)
                return "the advice gives " + options[i] + " twice: '" + a + "' and '" + b + "'";
        }
        if (valued)
            ++i;
    }
    return std::string();
}

// The readings a warning names.
inline Advice adviceOf(std::string const& warning)
{
    Advice advice;
    std::string const& s = warning;
    Reading main;
    // Where the readings named both ways start: a line that reads both
    // ways, or a second number format.
    size_t both = s.find("reads both ways");
    size_t orWith = s.find(", or with ");
    size_t mainEnd = std::min(s.size(), orWith);
    if (both != std::string::npos) {
        // "...; its first row, '2019', then reads both ways": the advice
        // ends at the semicolon; without one the warning is the two
        // readings alone.
        size_t semicolon = s.rfind("; ", both);
        mainEnd = std::min(mainEnd, semicolon == std::string::npos ? 0 : semicolon);
    }
    size_t edits = s.find("no option reads it: ");
    if (edits != std::string::npos && edits < mainEnd) {
        size_t start = edits + 20;
        size_t close = closingBracket(s, start);
        size_t then = s.find("; then read it with ", start);
        size_t end = std::min(close, then);
        std::string why;
        if (!editsAt(s, start, end, &main.edits, &why)) {
            advice.unfollowable = why;
            return advice;
        }
    }
    main.options = namedOptions(s, 0, mainEnd);
    advice.unfollowable = twiceGiven(main.options);
    if (!advice.unfollowable.empty())
        return advice;
    if (both != std::string::npos) {
        // "... with -tr false it is values (...), with -tr true the ... (...)"
        for (char const* flag : {"-tr", "-tc"}) {
            std::string values = std::string("with ") + flag + " false it is values";
            std::string names = std::string("with ") + flag + " true ";
            if (s.find(values, both) == std::string::npos || s.find(names, both) == std::string::npos)
                continue;
            for (char const* value : {"false", "true"}) {
                Reading r = main;
                r.options.insert(r.options.end(), {flag, value});
                advice.readings.push_back(r);
            }
            advice.bothWays = true;
        }
        if (!advice.bothWays)
            advice.unfollowable = "a line reads both ways, and the words name no flag of each reading";
        return advice;
    }
    if (orWith != std::string::npos) {
        // The second reading's options are named whole, in place of the
        // first's; its edits are the same.
        Reading rival = main;
        rival.options = optionsAt(s, orWith + 10);
        advice.readings = {main, rival};
        advice.bothWays = true;
        return advice;
    }
    if (main.options.empty() && main.edits.empty()) {
        advice.unfollowable = "the warning names no reading";
        return advice;
    }
    advice.readings = {main};
    return advice;
}

// --- Following them -------------------------------------------------------------

// The options of a run with each named option in place of the one of the
// same name (-sc and -sr in place of each other).
inline std::vector<std::string> withOptions(std::vector<std::string> given, std::vector<std::string> const& named)
{
    for (size_t i = 0; i < named.size(); ++i) {
        std::string const& name = named[i];
        bool valued = takesValue(name);
        for (size_t k = 0; k < given.size();) {
            bool same = given[k] == name || ((name == "-sc" || name == "-sr") && (given[k] == "-sc" || given[k] == "-sr"));
            size_t width = takesValue(given[k]) ? 2 : 1;
            if (same)
                given.erase(given.begin() + long(k), given.begin() + long(std::min(given.size(), k + width)));
            else
                k += width;
        }
        given.push_back(name);
        if (valued && i + 1 < named.size())
            given.push_back(named[++i]);
    }
    return given;
}

// The delimiters a run's options split fields at, as the program reads
// the value of -d (\t a tab).
inline std::string delimitersOf(std::vector<std::string> const& options)
{
    std::string d = ";";
    for (size_t i = 0; i + 1 < options.size(); ++i) {
        if (options[i] != "-d")
            continue;
        d.clear();
        std::string const& v = options[i + 1];
        for (size_t k = 0; k < v.size(); ++k) {
            if (v[k] == '\\' && k + 1 < v.size() && strchr("tnr", v[k + 1])) {
                d += v[k + 1] == 't' ? '\t' : v[k + 1] == 'n' ? '\n' : '\r';
                ++k;
            } else {
                d += v[k];
            }
        }
    }
    return d;
}

inline bool mergesRuns(std::vector<std::string> const& options)
{
    bool merge = false;
    for (size_t i = 0; i + 1 < options.size(); ++i)
        if (options[i] == "-m")
            merge = options[i + 1] == "true";
    return merge;
}

using advice::Field;
using advice::fieldsOf;
using advice::linesOf;

using advice::savedWithTabs;

// Whether a line is a rule: dashes, pluses, equals signs, colons and bars
// (spaces between them), one dash or equals sign at least.
inline bool isRule(std::string const& line)
{
    bool dash = false;
    for (char c : line) {
        if (!strchr("-+=:| \t\r", c))
            return false;
        dash = dash || c == '-' || c == '=';
    }
    return dash;
}

// The spaces between groups of digits that stand inside a number go: a
// space (or a no-break space) after one to three digits that start a
// number, or after a group it joined, and before a group of three digits
// that ends there.
inline std::string glued(std::string const& line)
{
    auto spaceAt = [&](size_t k) -> size_t {
        if (line[k] == ' ')
            return 1;
        if (line.compare(k, 2, "\xC2\xA0") == 0)
            return 2;
        if (line.compare(k, 3, "\xE2\x80\xAF") == 0)
            return 3;
        return 0;
    };
    auto digit = [&](size_t at) { return at < line.size() && isdigit((unsigned char)line[at]); };
    std::string out;
    bool joined = false;
    size_t run = 0; // digits just written
    for (size_t k = 0; k < line.size();) {
        size_t space = spaceAt(k);
        if (space && run > 0) {
            size_t g = k + space;
            bool group = digit(g) && digit(g + 1) && digit(g + 2) && !digit(g + 3);
            char before = out.size() > run ? out[out.size() - run - 1] : ' ';
            bool lead = run <= 3 && before != '.' && before != ',' && !isalpha((unsigned char)before);
            if (group && (lead || joined)) {
                joined = true;
                k += space;
                run = 0;
                continue;
            }
        }
        if (isdigit((unsigned char)line[k])) {
            ++run;
        } else {
            run = 0;
            joined = false;
        }
        out += line[k++];
    }
    return out;
}

// The text saved as UTF-8 by a user whose editor read it as Windows-1252:
// its UTF-8 characters as they are, every other byte as the character
// Windows-1252 gives it (the bytes it leaves undefined as Latin-1 does).
inline std::string savedAsUtf8(std::string const& text)
{
    static unsigned const k80[32] = {0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021,
                                     0x2C6,  0x2030, 0x160,  0x2039, 0x152,  0x8D,   0x17D,  0x8F,
                                     0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
    auto put = [](std::string& out, unsigned c) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    };
    std::string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char b = (unsigned char)text[i];
        size_t n = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        bool whole = n > 0 && i + n <= text.size();
        for (size_t k = 1; whole && k < n; ++k)
            whole = ((unsigned char)text[i + k] & 0xC0) == 0x80;
        if (whole) {
            out.append(text, i, n);
            i += n;
            continue;
        }
        put(out, b < 0xA0 ? k80[b - 0x80] : b);
        ++i;
    }
    return out;
}

// The text with the reading's edits made as worded, on every line: the
// lines removed or written anew first (numbered as the text is given),
// then the edits of every line's fields in their order, the fields as the
// options (the run's with the reading's) split them. The warning names
// the lines a hint removes.
inline std::string edited(std::string const& text, Reading const& reading, std::vector<std::string> const& options)
{
    std::string const delimiters = delimitersOf(options);
    bool const merge = mergesRuns(options);
    std::string source = text;
    for (Edit const& e : reading.edits) {
        if (e.kind == Edit::kSaveAsUtf8)
            source = savedAsUtf8(source);
    }
    for (Edit const& e : reading.edits) {
        if (e.kind != Edit::kSaveWithTabs)
            continue;
        // The table as the spreadsheet reads it: at the delimiter the run
        // was given, where the text holds it, else at commas.
        char d = ',';
        for (size_t i = 0; i + 1 < options.size(); ++i)
            if (options[i] == "-d" && !options[i + 1].empty() && options[i + 1] != "\\t")
                d = options[i + 1][0];
        if (e.text.size() == 1)
            d = e.text[0];
        source = savedWithTabs(source, d);
    }
    std::vector<std::string> lines = linesOf(source);
    // A line holds a value where a field of it holds more than white space.
    auto valued = [&](std::string const& line) {
        for (Field const& f : fieldsOf(line, delimiters, merge))
            for (size_t k = f.start; k < f.end; ++k)
                if (!isspace((unsigned char)line[k]))
                    return true;
        return false;
    };
    // A line as the user sees it: without the byte-order marks at its
    // start, which no editor shows.
    auto seen = [](std::string const& line) {
        size_t at = 0;
        while (line.compare(at, 3, "\xEF\xBB\xBF") == 0)
            at += 3;
        return line.substr(at);
    };
    size_t lastValued = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (valued(lines[i]))
            lastValued = i;
    std::vector<std::string> kept;
    for (size_t i = 0; i < lines.size(); ++i) {
        int number = int(i) + 1;
        bool keep = true;
        for (Edit const& e : reading.edits) {
            if (e.kind == Edit::kDropLines) {
                keep = keep && std::find(e.lines.begin(), e.lines.end(), number) == e.lines.end()
                       && (e.from == 0 || number < e.from);
            } else if (e.kind == Edit::kReplaceLines && number >= e.first && number < e.first + e.count) {
                if (number == e.first)
                    kept.push_back(e.text);
                keep = false;
            } else if (e.kind == Edit::kDropRules) {
                keep = keep && !isRule(seen(lines[i]));
            } else if (e.kind == Edit::kDropRepeats) {
                keep = keep && !(i > 0 && seen(lines[i]) == seen(lines[0]));
            } else if (e.kind == Edit::kDropValueless) {
                keep = keep && !(i < lastValued && !valued(lines[i]));
            } else if (e.kind == Edit::kDropEmptyLines) {
                std::string bare = lines[i];
                if (!bare.empty() && bare.back() == '\r')
                    bare.pop_back();
                keep = keep && !bare.empty();
            } else if (e.kind == Edit::kJoinNameLines && number == 2 && kept.size() == 1) {
                std::vector<Field> a = fieldsOf(kept[0], delimiters, merge);
                std::vector<Field> b = fieldsOf(lines[i], delimiters, merge);
                std::string line;
                for (size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
                    std::string x = k < a.size() ? kept[0].substr(a[k].start, a[k].end - a[k].start) : "";
                    std::string y = k < b.size() ? lines[i].substr(b[k].start, b[k].end - b[k].start) : "";
                    line += (k ? delimiters.substr(0, 1) : "") + x + (!x.empty() && !y.empty() ? " " : "") + y;
                }
                kept[0] = line;
                keep = false;
            }
        }
        if (keep)
            kept.push_back(lines[i]);
    }
    auto isDelimiter = [&](char c) { return delimiters.find(c) != std::string::npos; };
    for (Edit const& e : reading.edits) {
        for (size_t i = 0; i < kept.size(); ++i) {
            std::string& line = kept[i];
            switch (e.kind) {
            case Edit::kGlueGroups:
                line = glued(line);
                break;
            case Edit::kDropAtStart:
            case Edit::kDropAtEnd: {
                bool start = e.kind == Edit::kDropAtStart;
                auto removable = [&](char c) { return e.text.empty() ? isDelimiter(c) : e.text.find(c) != std::string::npos; };
                // The start as the user sees it: after any byte-order mark,
                // which no editor shows.
                size_t from = 0;
                while (start && line.compare(from, 3, "\xEF\xBB\xBF") == 0)
                    from += 3;
                size_t removed = 0;
                while (line.size() > from && removable(start ? line[from] : line.back()) && (e.all || removed == 0)) {
                    if (start)
                        line.erase(from, 1);
                    else
                        line.pop_back();
                    ++removed;
                }
                break;
            }
            case Edit::kDropColumns: {
                // Named as the lines stand before: the last first.
                std::vector<int> columns = e.columns;
                std::sort(columns.rbegin(), columns.rend());
                for (int column : columns)
                    advice::eraseField(line, size_t(column - 1), delimiters, merge);
                break;
            }
            case Edit::kDropStart:
                // At the start as the user sees it: after any byte-order
                // mark, which no editor shows.
                if (i == 0) {
                    size_t at = 0;
                    while (line.compare(at, 3, "\xEF\xBB\xBF") == 0)
                        at += 3;
                    if (line.compare(at, e.text.size(), e.text) == 0)
                        line.erase(at, e.text.size());
                }
                break;
            case Edit::kDropHash:
                if (i == 0 && line.find('#') != std::string::npos)
                    line.erase(line.find('#'), 1);
                break;
            case Edit::kDropFirstCell:
                if (i == 0) {
                    std::vector<Field> fields = fieldsOf(line, delimiters, merge);
                    line.erase(0, fields[0].next);
                }
                break;
            case Edit::kPutDelimiter:
                if (i == 0)
                    line = delimiters.substr(0, 1) + line;
                break;
            case Edit::kHeaderDelimiter:
                if (i == 0)
                    for (char& c : line)
                        if (strchr(",;\t|", c) && !isDelimiter(c))
                            c = delimiters[0];
                break;
            case Edit::kShareX:
                line = advice::withSharedX(line, i == 0, delimiters, merge);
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

} // namespace worded

#endif
