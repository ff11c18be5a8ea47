// The edits of a data text that the judge of its reading asks for, made as
// a warning words them: on whole lines first (their numbers those of the
// text as given), then on the fields of every line in their order.
#include "chart/document/reading_judge.h"

#include <cwchar>
#include <cwctype>

#include "base/byte_order_mark.h"
#include "chart/document/raw_sheet.h"

namespace {

bool isSpace(wchar_t c)
{
    return iswspace(static_cast<wint_t>(c)) != 0;
}

// Whether c is one of the delimiters.
bool isDelimiter(wchar_t c, ZBStringW const& delimiters)
{
    for (int i = 0; i < delimiters.getLength(); ++i) {
        if (delimiters.getChars()[i] == c)
            return true;
    }
    return false;
}

// The fields of a line as the text loader splits them: each runs to the
// next delimiter; with merge a run of delimiters after the first field
// counts as one; a delimiter at the end leaves one more, empty field.
// Field k is [start[k], end[k]); the delimiters after it end at next[k].
struct Fields {
    static constexpr int kMost = 512;
    int count = 0;
    int start[kMost];
    int end[kMost];
    int next[kMost];
    bool whole = true; // every field of the line is here (false past kMost)
};

void splitFields(wchar_t const* line, int length, ZBStringW const& delimiters, bool merge, Fields& fields)
{
    fields.count = 0;
    fields.whole = true;
    int q = 0;
    for (;;) {
        if (fields.count == Fields::kMost) {
            fields.whole = false;
            return;
        }
        int e = q;
        while (e < length && !isDelimiter(line[e], delimiters))
            ++e;
        int n = e;
        if (n < length) {
            ++n;
            // A run after the first field counts as one.
            while (merge && n < length && isDelimiter(line[n], delimiters))
                ++n;
        }
        int k = fields.count++;
        fields.start[k] = q;
        fields.end[k] = e;
        fields.next[k] = n;
        if (e >= length)
            return;
        q = n;
        if (merge && k == 0 && e == 0) {
            // The empty first field of a line that starts with a run: the
            // loader takes one delimiter, then the run after the first field.
            q = e + 1;
            while (q < length && isDelimiter(line[q], delimiters))
                ++q;
            fields.next[k] = q;
        }
    }
}

// A cell a field edit removed: its characters (null for none).
struct DroppedCell {
    wchar_t const* chars = nullptr;
    int length = 0;
};

// The spaces between a number's groups of digits removed: a space between
// a number's first one to three digits (or a group already joined to
// them) and a group of exactly three digits.
ZBStringW glued(wchar_t const* chars, int length)
{
    ZBStringW out;
    bool joined = false; // the digits before i continue a number whose groups were joined
    for (int i = 0; i < length; ++i) {
        wchar_t c = chars[i];
        if (c == L' ' && i > 0 && fcIsDigit(chars[i - 1]) && i + 3 < length) {
            int run = 0;
            while (i - run > 0 && fcIsDigit(chars[i - run - 1]))
                ++run;
            wchar_t before = i - run > 0 ? chars[i - run - 1] : L' ';
            // The number's first digits: not the digits after a decimal
            // separator, nor digits that go on a word.
            bool lead = run <= 3 && before != L'.' && before != L',' && before != L'\''
                        && !iswalpha(static_cast<wint_t>(before));
            bool group = fcIsDigit(chars[i + 1]) && fcIsDigit(chars[i + 2]) && fcIsDigit(chars[i + 3])
                         && (i + 4 >= length || !fcIsDigit(chars[i + 4]));
            if (group && (lead || joined)) {
                joined = true;
                continue;
            }
        }
        if (!fcIsDigit(c))
            joined = false;
        out.append(&chars[i], 1);
    }
    return out;
}

// The line as a spreadsheet saves it with tabs (FCRawSheet::tabSavedLine).
ZBStringW tabSaved(wchar_t const* chars, int length, wchar_t delimiter)
{
    // The saved line is no longer than the line: written into a block of
    // that length, then made a string at once.
    ZBTArray<wchar_t> saved;
    saved.setSize(length > 0 ? length : 1);
    ZBStringW text;
    if (saved.count >= length)
        text.append(saved.data, FCRawSheet::tabSavedLine(chars, length, delimiter, saved.data));
    return text;
}

// Whether a line is a rule alone: rule characters other than the
// delimiters, three at least, among delimiters and white space only.
bool isRuleLine(wchar_t const* chars, int length, ZBStringW const& delimiters)
{
    // The cells' rule characters: the delimiters are no part of a cell.
    int rules = 0;
    for (int i = 0; i < length; ++i) {
        wchar_t c = chars[i];
        if (isDelimiter(c, delimiters) || isSpace(c))
            continue;
        wchar_t one[2] = {c, 0};
        if (FCRawSheet::ruleCharacters(one) == 0)
            return false;
        ++rules;
    }
    return rules >= 3;
}

// The field edits of one line (the lines' edits are made already): line is
// its number in the edited text, from 1; *dropped the cell a column took.
ZBStringW editedLine(wchar_t const* chars, int length, int line, FCTextEdit const& edit, ZBStringW const& delimiters,
                     bool merge, DroppedCell* dropped)
{
    ZBStringW out;
    switch (edit.kind) {
    case kFCEditGlueGroups:
        return glued(chars, length);
    case kFCEditDropFirstField:
    case kFCEditDropLastField: {
        // The spaces and delimiters at the line's start (or end) go with
        // the field they leave; a line that holds no delimiter among them
        // keeps its first (last) cell.
        bool first = edit.kind == kFCEditDropFirstField;
        int step = first ? 1 : -1;
        int i = first ? 0 : length - 1;
        bool held = false;
        for (; i >= 0 && i < length && (isSpace(chars[i]) || isDelimiter(chars[i], delimiters)); i += step)
            held = held || isDelimiter(chars[i], delimiters);
        int b = held && first ? i : 0;
        int e = held && !first ? i + 1 : length;
        out.append(chars + b, e - b);
        return out;
    }
    case kFCEditDropColumn:
    case kFCEditDropHeaderCell: {
        if (edit.kind == kFCEditDropHeaderCell && line != 1)
            break;
        Fields fields;
        splitFields(chars, length, delimiters, merge, fields);
        int k = edit.kind == kFCEditDropColumn ? edit.column - 1 : 0;
        if (k < 0 || k >= fields.count)
            break;
        if (fields.whole) {
            dropped->chars = chars + fields.start[k];
            dropped->length = fields.end[k] - fields.start[k];
        }
        int from = fields.start[k];
        int to = fields.next[k];
        if (k == fields.count - 1 && k > 0) {
            // The last field goes with the delimiters before it.
            from = fields.end[k - 1];
            to = length;
        }
        out.append(chars, from);
        out.append(chars + to, length - to);
        return out;
    }
    case kFCEditShiftHeader:
        if (line == 1 && !delimiters.isEmpty())
            out.append(delimiters.getChars(), 1);
        break;
    case kFCEditTabSave:
        return tabSaved(chars, length, edit.text.isEmpty() ? L',' : edit.text.getChars()[0]);
    case kFCEditShareX: {
        // The first line: each title after the first twice; every other
        // line: its first cell before each of the others.
        Fields fields;
        splitFields(chars, length, delimiters, merge, fields);
        if (fields.count < 2 || delimiters.isEmpty())
            break;
        wchar_t delimiter = delimiters.getChars()[0];
        for (int k = 1; k < fields.count; ++k) {
            for (int twice = 0; twice < 2; ++twice) {
                if (k > 1 || twice > 0)
                    out.append(&delimiter, 1);
                int from = line == 1 || twice == 1 ? k : 0;
                out.append(chars + fields.start[from], fields.end[from] - fields.start[from]);
            }
        }
        return out;
    }
    default:
        break;
    }
    out.append(chars, length);
    return out;
}

// Whether chars hold a digit.
bool holdsDigit(wchar_t const* chars, int length)
{
    for (int i = 0; i < length; ++i) {
        if (fcIsDigit(chars[i]))
            return true;
    }
    return false;
}

// The whole number a field holds alone (past spaces and double quotes
// round it); -1 for none.
double wholeNumberOf(wchar_t const* chars, int length)
{
    int b = 0, e = length;
    while (b < e && (isSpace(chars[b]) || chars[b] == L'"'))
        ++b;
    while (e > b && (isSpace(chars[e - 1]) || chars[e - 1] == L'"'))
        --e;
    if (b == e || e - b > 15)
        return -1;
    double value = 0;
    for (int i = b; i < e; ++i) {
        if (!fcIsDigit(chars[i]))
            return -1;
        value = value * 10 + (chars[i] - L'0');
    }
    return value;
}

bool isLineEdit(int kind)
{
    return kind == kFCEditDropLines || kind == kFCEditReplaceLines || kind == kFCEditDropRules
           || kind == kFCEditDropRepeats;
}

// Each edit kind, and whether it keeps every value under its title.
struct EditKind {
    int32_t kind;
    bool keepsTitles;
};
EditKind const kEditKinds[] = {
    {kFCEditDropLines, true},      // as its reason says (fcEditKeepsTitles)
    {kFCEditReplaceLines, true},   // a cell or the titles written on one line
    {kFCEditGlueGroups, false},    // merges the pieces of numbers
    {kFCEditDropColumn, true},     // as its reason says
    {kFCEditDropFirstField, true}, // an empty first column
    {kFCEditDropLastField, true},  // an empty last column
    {kFCEditDropHeaderCell, true}, // a title removed moves every title after it (fcEditKeepsTitles)
    {kFCEditShiftHeader, false},   // moves every title to the column after
    {kFCEditShareX, false},        // copies the X values
    {kFCEditTabSave, true},        // the same cells, other delimiters
    {kFCEditDropRules, true},
    {kFCEditDropRepeats, true},
};

// Why lines are removed, and whether removing them keeps every value:
// lines that hold no value of the table do; a second table or a block
// above holds numbers of its own.
EditKind const kStrayKinds[] = {
    // A note of one cell (a count of rows); one of several cells and a
    // number is never removed (FCLineEditor::keepsValues).
    {kFCStrayRule, true},        {kFCStrayNote, true},
    {kFCStrayRepeat, true},      {kFCStraySecondTable, false}, {kFCStrayEmpty, true},
    {kFCStrayAbove, true},       {kFCStrayBlockAbove, false},  {kFCStrayWordsBelow, true},
};

bool keepsOf(EditKind const* kinds, size_t count, int32_t kind)
{
    for (size_t i = 0; i < count; ++i) {
        if (kinds[i].kind == kind)
            return kinds[i].keepsTitles;
    }
    return false;
}

} // namespace

bool fcEditKeepsTitles(FCTextEdit const& edit)
{
    if (!keepsOf(kEditKinds, sizeof kEditKinds / sizeof kEditKinds[0], edit.kind))
        return false;
    if (edit.kind == kFCEditDropColumn)
        return edit.reason != kFCColumnOfNumbers;
    // A first cell of marks alone ('#') is no title: removing it moves
    // none.
    if (edit.kind == kFCEditDropHeaderCell) {
        for (int i = 0; i < edit.text.getLength(); ++i) {
            if (std::iswalnum(static_cast<wint_t>(edit.text.getChars()[i])))
                return false;
        }
        return true;
    }
    if (edit.kind != kFCEditDropLines || edit.reason == 0)
        return true;
    return keepsOf(kStrayKinds, sizeof kStrayKinds / sizeof kStrayKinds[0], edit.reason);
}

int FCRawSheet::tabSavedLine(wchar_t const* chars, int length, wchar_t delimiter, wchar_t* out)
{
    int n = 0;
    int i = 0;
    for (;;) {
        // One cell: quoted where its first character (past spaces) is a
        // quote.
        int start = i;
        while (i < length && chars[i] == L' ')
            ++i;
        if (i < length && chars[i] == L'"') {
            ++i;
            while (i < length) {
                if (chars[i] == L'"') {
                    if (i + 1 < length && chars[i + 1] == L'"') {
                        out[n++] = L'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out[n++] = chars[i++];
            }
            // What stands after the closing quote up to the delimiter.
            while (i < length && chars[i] != delimiter) {
                if (chars[i] != L' ')
                    out[n++] = chars[i];
                ++i;
            }
        } else {
            i = start;
            while (i < length && chars[i] != delimiter)
                out[n++] = chars[i++];
        }
        if (i >= length)
            return n;
        out[n++] = L'\t';
        ++i;
    }
}

FCLineEditor::FCLineEditor(FCTextEdit const* edits, int count, ZBStringW const& delimiters, bool merge)
    : m_edits(edits), m_count(count), m_delimiters(delimiters), m_merge(merge)
{
}

bool FCLineEditor::edit(wchar_t const* chars, int length, ZBStringW* out)
{
    // The line as the loader reads it: its marks are no characters of it.
    wchar_t const* start = zbLineStart(chars, chars + length);
    length -= static_cast<int>(start - chars);
    chars = start;
    int number = ++m_given;
    if (number == 1)
        m_first.append(chars, length);
    // The lines' edits, on the lines as given.
    bool kept = true;
    bool replaced = false;
    ZBStringW line;
    for (int e = 0; e < m_count && kept; ++e) {
        FCTextEdit const& edit = m_edits[e];
        if (!isLineEdit(edit.kind))
            continue;
        if (edit.kind == kFCEditDropRules) {
            kept = !isRuleLine(chars, length, m_delimiters);
            continue;
        }
        if (edit.kind == kFCEditDropRepeats) {
            kept = number == 1 || length != m_first.getLength()
                   || wmemcmp(chars, m_first.getChars(), size_t(length)) != 0;
            continue;
        }
        if (number < edit.line || (edit.count >= 0 && number >= edit.line + edit.count))
            continue; // not among the edit's lines
        kept = false;
        // Lines removed as empty hold no digit; lines removed as notes are
        // no lines of several cells and a number.
        if (edit.kind == kFCEditDropLines && (edit.reason == kFCStrayEmpty || edit.reason == kFCStrayNote)
            && holdsDigit(chars, length))
            m_lost = m_lost || edit.reason == kFCStrayEmpty || heldFields(chars, length) > 1;
        // Lines moved as a second table are one table: none of values is
        // wider than its first line (lines of the table above it would be).
        if (edit.kind == kFCEditDropLines && edit.reason == kFCStraySecondTable) {
            int held = heldFields(chars, length);
            bool wider = m_tableWidth != 0 && held > m_tableWidth && holdsDigit(chars, length);
            if (m_tableWidth == 0)
                m_tableWidth = held;
            m_tableEnded = m_tableEnded || wider;
            m_tableLines += !m_tableEnded;
            m_lost = m_lost || wider;
        }
        if (edit.kind == kFCEditReplaceLines && number == edit.line) {
            line = edit.text;
            replaced = true;
        }
    }
    if (!kept && !replaced)
        return false;
    if (!replaced)
        line.append(chars, length);
    int at = ++m_kept;
    // The fields' edits, in their order.
    for (int e = 0; e < m_count; ++e) {
        if (isLineEdit(m_edits[e].kind) || m_edits[e].kind == kFCEditNone)
            continue;
        DroppedCell dropped;
        ZBStringW edited = editedLine(line.getChars(), line.getLength(), at, m_edits[e], m_delimiters, m_merge,
                                      &dropped);
        if (m_edits[e].kind == kFCEditDropColumn && dropped.chars)
            checkDroppedCell(line, at, m_edits[e], dropped.chars, dropped.length);
        line = edited;
    }
    *out = line;
    return true;
}

int FCLineEditor::heldFields(wchar_t const* chars, int length) const
{
    Fields fields;
    splitFields(chars, length, m_delimiters, m_merge, fields);
    int held = 0;
    for (int k = 0; k < fields.count; ++k)
        held += fields.end[k] > fields.start[k];
    return held;
}

void FCLineEditor::checkDroppedCell(ZBStringW const& line, int at, FCTextEdit const& edit, wchar_t const* cell,
                                    int length)
{
    if (edit.column != 1) {
        // An empty column, or a column of a stock table named by its title.
        m_lost = m_lost || (edit.text.isEmpty() && holdsDigit(cell, length));
        return;
    }
    // An index: below its corner, every line of a value numbers the lines
    // from 0 or 1 in steps of one.
    if (at == 1 || !holdsDigit(line.getChars(), line.getLength()))
        return;
    double number = wholeNumberOf(cell, length);
    bool next = m_index < 0 ? number == 0 || number == 1 : number == m_index + 1;
    m_lost = m_lost || !next;
    m_index = number;
}

ZBStringW fcEditedText(ZBStringW const& text, FCTextEdit const* edits, int count, ZBStringW const& delimiters,
                       bool merge, bool* keepsValues)
{
    FCLineEditor editor(edits, count, delimiters, merge);
    ZBStringW out;
    wchar_t const* chars = text.getChars();
    int length = text.getLength();
    bool ended = true; // the text ends with a line feed
    for (int at = 0; at < length;) {
        int feed = at;
        while (feed < length && chars[feed] != L'\n')
            ++feed;
        int end = feed;
        bool cr = end > at && chars[end - 1] == L'\r';
        if (cr)
            --end;
        ended = feed < length;
        ZBStringW line;
        if (editor.edit(chars + at, end - at, &line)) {
            out.append(line.getChars(), line.getLength());
            if (cr)
                out.append(L"\r", 1);
            out.append(L"\n", 1);
        }
        at = feed + 1;
    }
    // A text that does not end with a line feed keeps its end.
    if (!ended && out.getLength() > 0 && out.getChars()[out.getLength() - 1] == L'\n')
        out.erase(out.getLength() - 1, 1);
    if (keepsValues)
        *keepsValues = editor.keepsValues();
    return out;
}
