// Delimited text into the raw sheet and back: splitting lines and fields,
// reading whole data files, guessing a delimiter, and writing the grid as
// text.
//
// Narrow text is UTF-8 and is split byte by byte: an ASCII delimiter splits
// at its byte, a delimiter outside ASCII only at its whole UTF-8 sequence.
// (Splitting at each byte of such a sequence would also cut other
// characters: '§' is C2 A7 and would cut 'ç', C3 A7.) Wide text is split by
// characters.
#include "chart/document/raw_sheet.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <sys/stat.h>

#include "base/byte_order_mark.h"
#include "base/checked_size.h"

namespace {

typedef FCRawSheet::Cell Cell;

// Bytes of the UTF-8 sequence a lead byte starts; 1 for ASCII and for
// bytes that start no sequence.
int sequenceLength(unsigned char lead)
{
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    if (lead < 0xF8)
        return 4;
    if (lead < 0xFC)
        return 5;
    return lead < 0xFE ? 6 : 1;
}

// Up to eight bytes as one number, for sorting and searching sequences.
uint64_t sequenceKey(unsigned char const* bytes, int n)
{
    uint64_t key = 0;
    for (int i = 0; i < n; ++i)
        key = (key << 8) | bytes[i];
    return key;
}

// The FNV-1a hash of [begin, end), each item as 32 bits.
template <class T>
uint64_t hashOf(T const* begin, T const* end)
{
    uint64_t hash = 1469598103934665603ull;
    for (T const* p = begin; p < end; ++p)
        hash = (hash ^ static_cast<uint64_t>(static_cast<uint32_t>(*p))) * 1099511628211ull;
    return hash;
}

// The bit of a comma among a reading's own delimiters (Delimiters::own).
constexpr uint8_t kOwnCommas = 8;

// Whether c, in a cell, is a delimiter of another reading than one of own
// delimiters (Delimiters::own): a semicolon, a tab or a bar, or a comma
// that does not stand between two digits (before and after: the
// characters beside it, 0 at the cell's ends).
inline bool heldDelimiter(wchar_t c, wchar_t before, wchar_t after, uint8_t own)
{
    uint8_t bit = fcHeldDelimiterBit(c);
    return bit != 0 && !(own & bit) && !(bit == kOwnCommas && fcIsDigit(before) && fcIsDigit(after));
}

// text without the white space at its ends.
ZBStringW trimmed(ZBStringW text)
{
    text.trimLeft();
    text.trimRight();
    return text;
}

// A cell's text as a fact keeps it (kFCFactTextChars).
ZBStringW keptText(ZBStringW const& text, int32_t kind)
{
    if (kind == kFCCellNumber || text.getLength() <= kFCFactTextChars)
        return text;
    ZBStringW kept;
    kept.append(text.getChars(), kFCFactTextChars);
    return kept;
}

// A cell that shows a fact, read as kind and value, its text as a fact
// keeps it.
FCFactCell factCell(int32_t line, int32_t column, int32_t kind, double value, ZBStringW const& text,
                    int32_t what = 0)
{
    return {line, column, keptText(text, kind), value, kind, what, ZBStringW()};
}

// The class of each ASCII character for the held counts (CellScan): 1 +
// the held count it adds to (';', tab, '|', ','), kNoteMark for a mark of
// a note, 0 for any other.
constexpr uint8_t kNoteMark = 8;

uint8_t const* heldClasses()
{
    static uint8_t const* const classes = [] {
        static uint8_t table[128] = {};
        for (wchar_t c = 0; c < 128; ++c) {
            uint8_t bit = fcHeldDelimiterBit(c);
            table[c] = bit ? static_cast<uint8_t>(__builtin_ctz(bit) + 1) : 0;
        }
        table[' '] = table['('] = table[':'] = kNoteMark;
        return table;
    }();
    return classes;
}

// What a cell's characters tell whatever the reading that reads the cell:
// found once for a line that several readings read as one field.
struct CellScan {
    bool note = false;    // FCRawSheet::isNoteText
    bool period = false;  // FCRawSheet::isPeriod
    bool missing = false; // FCRawSheetParser::isMissingMark
    int rules = 0;        // FCRawSheet::ruleCharacters
    // The characters heldDelimiter knows, each as a reading that holds none
    // of them would count it: ';', tab, '|', and ',' between other than two
    // digits.
    int held[4] = {};
    bool noteMarks = false; // a space, '(' or ':' (isNoteText)
    bool words = false;     // the fields before held are known (scanWords)

    // What the characters tell but the held counts (countHeld, which
    // found whether they hold a mark of a note).
    void scanWords(int32_t kind, double value, wchar_t const* chars)
    {
        note = noteMarks && FCRawSheet::isNoteText(chars);
        period = FCRawSheet::isPeriod(kind, value, chars);
        missing = FCRawSheetParser::isMissingMark(chars);
        rules = FCRawSheet::ruleCharacters(chars);
        words = true;
    }

    // The held counts, of characters or of UTF-8 bytes (every character
    // counted is ASCII).
    template <class T>
    void countHeld(T const* chars, int length)
    {
        uint8_t const* const kClass = heldClasses();
        for (int i = 0; i < 4; ++i)
            held[i] = 0;
        noteMarks = false;
        words = false;
        for (int i = 0; i < length; ++i) {
            wchar_t c = chars[i];
            uint8_t k = static_cast<unsigned>(c) < 128 ? kClass[c] : 0;
            if (k == 0)
                continue;
            if (k == kNoteMark) {
                noteMarks = true;
                continue;
            }
            held[k - 1] += heldDelimiter(c, i > 0 ? chars[i - 1] : 0, i + 1 < length ? chars[i + 1] : 0, 0);
        }
    }

    // heldCharacters of the cell for a reading of own delimiters.
    int heldFor(uint8_t own) const
    {
        int n = 0;
        for (int k = 0; k < 4; ++k)
            n += (own & (1 << k)) ? 0 : held[k];
        return n;
    }
};

// The characters of another reading's delimiters a cell holds
// (heldDelimiter), for a reading of own delimiters.
int heldCharacters(wchar_t const* chars, int length, uint8_t own)
{
    CellScan scan;
    scan.countHeld(chars, length);
    return scan.heldFor(own);
}

// The delimiter set of one load, ready for matching at a position.
class Delimiters {
public:
    // Whether a non-ASCII narrow delimiter or wide delimiter could not be
    // stored for lack of memory.
    bool failed = false;
    // The set's delimiters among those another reading may split at, as
    // bits of fcHeldDelimiterBit (heldDelimiter's own).
    uint8_t own = 0;
    // The one delimiter of a set of one ASCII character, found as a
    // character is (no byte of a longer character is ASCII); 0 otherwise.
    wchar_t single = 0;

    Delimiters(ZBStringW const& set, bool wide)
    {
        if (set.getLength() == 1 && set.getChars()[0] > 0 && set.getChars()[0] < 0x80)
            single = set.getChars()[0];
        for (wchar_t const* p = set.getChars(); *p; ++p) {
            wchar_t c = *p;
            own |= fcHeldDelimiterBit(c);
            if (c > 0 && c < 0x80) {
                m_ascii[c] = true;
            } else if (wide) {
                failed |= !m_wide.append(c);
            } else {
                unsigned char bytes[8];
                int n = zbx_utf8_encode_char(c, reinterpret_cast<char*>(bytes));
                if (n < 2)
                    continue;
                m_leads[bytes[0]] = true;
                failed |= !m_keys.append(sequenceKey(bytes, n));
            }
        }
        std::sort(m_wide.data, m_wide.data + m_wide.count);
        std::sort(m_keys.data, m_keys.data + m_keys.count);
    }

    // Characters of the delimiter at p (before end), 0 when none starts
    // there.
    int match(char const* p, char const* end) const
    {
        unsigned char lead = static_cast<unsigned char>(*p);
        if (lead < 0x80)
            return m_ascii[lead] ? 1 : 0;
        if (!m_leads[lead])
            return 0;
        int n = sequenceLength(lead);
        if (n < 2 || end - p < n)
            return 0;
        uint64_t key = sequenceKey(reinterpret_cast<unsigned char const*>(p), n);
        return std::binary_search(m_keys.data, m_keys.data + m_keys.count, key) ? n : 0;
    }

    int match(wchar_t const* p, wchar_t const*) const
    {
        wchar_t c = *p;
        if (c > 0 && c < 0x80)
            return m_ascii[c] ? 1 : 0;
        return std::binary_search(m_wide.data, m_wide.data + m_wide.count, c) ? 1 : 0;
    }

private:
    bool m_ascii[0x80] = {};        // ASCII delimiters
    bool m_leads[0x100] = {};       // lead bytes of non-ASCII narrow delimiters
    ZBTArray<uint64_t> m_keys;      // their whole sequences, sorted
    ZBTArray<wchar_t> m_wide;       // non-ASCII wide delimiters, sorted
};

// A field's characters as a string: narrow fields are decoded from UTF-8,
// malformed sequences becoming '?'. A sequence cut by the field's end is
// malformed too when the text goes on: the byte after a field (a
// delimiter, a line end, a zero) never continues a sequence, so the field
// reads as it would in the whole text decoded at once. Only the end of the
// text drops a cut sequence. *bad: whether a '?' stands for bytes that are
// no part of a UTF-8 character (counted as the field is decoded, so that
// valid text pays for no second look). False when memory ran out.
bool fieldText(char const* begin, char const* end, bool textGoesOn, ZBStringW& out, bool* bad)
{
    // Emptied first: a decoding that runs out of memory must leave no
    // earlier field's text behind.
    out = ZBStringW();
    int length = static_cast<int>(end - begin);
    int malformed = 0;
    int expected = zbx_utf8_count_bad(begin, length, &malformed);
    // A field of a table is short: decoded here, its characters known, it
    // is not counted again.
    constexpr int kShort = 64;
    if (expected > 0 && expected < kShort) {
        wchar_t chars[kShort];
        out.append(chars, zbx_utf8_to_wcs(begin, length, chars, kShort));
    } else if (expected > 0) {
        out.setUTF8(begin, length);
    }
    if (out.getLength() != expected)
        return false;
    *bad = malformed > 0;
    if (textGoesOn && zbx_utf8_cut_tail(begin, length) > 0) {
        *bad = true;
        out.append(L"?", 1);
        return out.getLength() == expected + 1;
    }
    return true;
}

bool fieldText(wchar_t const* begin, wchar_t const* end, bool, ZBStringW& out, bool* bad)
{
    *bad = false;
    out = ZBStringW();
    out.append(begin, static_cast<int>(end - begin));
    return out.getLength() == end - begin;
}

// The characters of [begin, end) decoded as a field's (fieldText) where
// more of the text follows it (goesOn); what was decoded until memory ran
// out.
template <class C>
ZBStringW decodedText(C const* begin, C const* end, bool goesOn = true)
{
    ZBStringW text;
    bool bad = false;
    fieldText(begin, end, goesOn, text, &bad);
    return text;
}

// The first c in [begin, end), or null.
char const* findChar(char const* begin, char const* end, char c)
{
    return static_cast<char const*>(memchr(begin, c, size_t(end - begin)));
}

wchar_t const* findChar(wchar_t const* begin, wchar_t const* end, wchar_t c)
{
    return wmemchr(begin, c, size_t(end - begin));
}

// The first zero character of [begin, end), or end: a zero ends the text.
template <class C>
C const* findStop(C const* begin, C const* end)
{
    C const* zero = findChar(begin, end, C(0));
    return zero ? zero : end;
}

// What a text [begin, end) shows of its form: a zero character before its
// end with more characters after it (the mark of UTF-16 text read as
// UTF-8: most of it never reaches the loader), and carriage returns inside
// lines (a return right before a line feed, or at the text's end, ends a
// line as the loader reads it) that outnumber the line feeds. Most texts
// hold no return inside a line, and only a search for returns reads them
// whole.
template <class C>
void measureShape(C const* begin, C const* end, FCTextShape* shape)
{
    C const* stop = findStop(begin, end);
    shape->zeroCut = std::find_if(stop, end, [](C c) { return c != 0; }) != end;
    int64_t returns = 0;
    for (C const* p = findChar(begin, stop, C('\r')); p; p = findChar(p + 1, stop, C('\r'))) {
        if (p + 1 < stop && p[1] != C('\n'))
            ++returns;
    }
    if (returns == 0)
        return;
    int64_t feeds = 0;
    for (C const* p = findChar(begin, stop, C('\n')); p && feeds < returns; p = findChar(p + 1, stop, C('\n')))
        ++feeds;
    shape->crLines = returns > feeds;
}

// Where a line cut inside ends: before the field the cut would leave in
// part (back to the last ';', ',', tab, bar or space before the cut,
// where the line holds one), and before the delimiters and spaces there (a
// field the cut ends is no empty one): the fields the head keeps of the
// line are whole. A line keeps its first field that holds something whole
// however long (to lineEnd), with the empty ones before it: a first row of
// long names over an empty corner keeps the corner and a name.
template <class C>
C const* cutLine(C const* begin, C const* end, C const* lineEnd)
{
    auto separates = [](C c) { return c == C(' ') || fcHeldDelimiterBit(c) != 0; };
    C const* first = begin;
    while (first < lineEnd && separates(*first))
        ++first;
    while (first < lineEnd && !separates(*first))
        ++first;
    if (first >= end)
        return first;
    // The character at the cut separates: the field before it is whole.
    C const* field = end;
    while (!separates(*end) && field > begin && !separates(field[-1]))
        --field;
    if (field > begin)
        end = field;
    while (end > begin && separates(end[-1]))
        --end;
    return end;
}

// Appends the characters [begin, end) to text, decoded (a sequence the end
// cuts dropped).
template <class C>
void appendDecoded(C const* begin, C const* end, ZBStringW& text)
{
    ZBStringW piece = decodedText(begin, end, false);
    text.append(piece.getChars(), piece.getLength());
}

// Whole lines from the text's start while they fit in the head: at least
// this many of them (or every line of a shorter text), else the head is
// the table's corner.
constexpr int kFCHeadWholeLines = 8;

// The head of the text into shape: its first kFCHeadLines lines whole, as
// many as fit in kFCHeadChars characters. Where fewer than
// kFCHeadWholeLines of them fit (a table of long lines), the head is the
// table's corner instead: each of the first kFCHeadLines lines cut to an
// equal share of kFCHeadChars (shape->headCut), so that the judge reads the
// first columns of every line rather than one line cut short.
template <class C>
void headText(C const* begin, C const* stop, FCTextShape* shape)
{
    C const* ends[kFCHeadLines];
    int lines = 0;
    for (C const* at = begin; lines < kFCHeadLines && at < stop; ++lines) {
        C const* feed = findChar(at, stop, C('\n'));
        at = feed ? feed + 1 : stop;
        ends[lines] = at;
    }
    int whole = 0;
    while (whole < lines && ends[whole] - begin <= kFCHeadChars)
        ++whole;
    ZBStringW& text = shape->head;
    text = ZBStringW();
    if (whole == lines || whole >= kFCHeadWholeLines) {
        C const* headEnd = whole > 0 ? ends[whole - 1] : begin;
        appendDecoded(begin, headEnd, text);
        shape->headLines = whole;
        return;
    }
    shape->headCut = true;
    shape->headLines = lines;
    ptrdiff_t share = kFCHeadChars / lines;
    C const* start = begin;
    for (int i = 0; i < lines; ++i) {
        C const* end = ends[i];
        if (end - start > share)
            end = cutLine(start, start + share, end);
        appendDecoded(start, end, text);
        if (end != ends[i])
            text.append(L"\n", 1);
        start = ends[i];
    }
}

// Counts for isLikelyDelimiter over a NUL-terminated text: characters (a),
// lines holding more than CRs (k) and occurrences of the delimiter (j).
// Narrow text counts bytes, and the delimiter's occurrences are those of
// its UTF-8 sequence.
template <class C>
void countDelimiter(C const* text, C const* sequence, int sequenceLength, int64_t* a, int64_t* k, int64_t* j)
{
    bool content = false;
    for (C const* p = text; *p; ++p) {
        ++*a;
        if (*p == sequence[0]) {
            int i = 1;
            while (i < sequenceLength && p[i] == sequence[i])
                ++i;
            if (i == sequenceLength)
                ++*j;
        }
        if (*p == C('\n')) {
            if (content)
                ++*k;
            content = false;
        } else if (*p != C('\r')) {
            content = true;
        }
    }
    if (content)
        ++*k;
}

// Bytes asked for at a time from a stream of unknown length, at first.
constexpr size_t kStreamPiece = 65536;

// The fields of one line, in order: each runs to the next delimiter (with
// merge, a run of delimiters after the first field counts as one), and a
// delimiter at the end of the line leaves one more, empty field.
template <class C>
class LineFields {
public:
    LineFields(C const* begin, C const* lineEnd, Delimiters const& delimiters, bool merge)
        : m_q(begin), m_end(lineEnd), m_delimiters(&delimiters), m_merge(merge), m_index(0), m_done(false)
    {
    }

    // The next field as [*begin, *end); false after the last.
    bool next(C const** begin, C const** end)
    {
        if (m_done)
            return false;
        if (m_merge && m_index > 0) {
            int n;
            while (m_q < m_end && (n = m_delimiters->match(m_q, m_end)) > 0)
                m_q += n;
        }
        C const* fieldEnd = m_q;
        int delimiter = 0;
        if (m_delimiters->single != 0) {
            C const* hit = findChar(m_q, m_end, C(m_delimiters->single));
            fieldEnd = hit ? hit : m_end;
            delimiter = hit ? 1 : 0;
        } else {
            while (fieldEnd < m_end && (delimiter = m_delimiters->match(fieldEnd, m_end)) == 0)
                ++fieldEnd;
        }
        *begin = m_q;
        *end = fieldEnd;
        ++m_index;
        if (fieldEnd >= m_end)
            m_done = true;
        else
            m_q = fieldEnd + delimiter;
        return true;
    }

private:
    C const* m_q;
    C const* m_end;
    Delimiters const* m_delimiters;
    bool m_merge;
    int m_index;
    bool m_done;
};

// Whether a field holds a double quote at one end only: half of a quoted
// cell split at a delimiter it holds. It may read as a plain number, but the
// facts read its characters, which open or close the quote.
template <class C>
bool quotedAtOneEnd(C const* begin, C const* end)
{
    return end > begin && (begin[0] == C('"')) != (end[-1] == C('"'));
}

// Stores the field of plain number form [begin, end) as the cell's text; a
// short narrow one goes straight into the cell. False when memory ran out.
template <class C>
bool storePlainText(C const* begin, C const* end, Cell* cell)
{
    if constexpr (sizeof(C) == 1) {
        if (end - begin <= Cell::kShortChars) {
            cell->setShortText(begin, static_cast<int>(end - begin));
            return true;
        }
    }
    ZBStringW text = decodedText(begin, end);
    if (text.getLength() != end - begin)
        return false;
    cell->setText(text);
    return true;
}

// The lines without a value as the loader passes them (FCTextShape,
// FCReadFacts): what the first one holds, and those before or between
// lines with a value.
class ValuelessLines {
public:
    // Line `line` read: whether it held characters, a delimiter and a value.
    void line(int32_t line, bool characters, bool delimiter, bool value, FCTextShape* shape)
    {
        if (value) {
            shape->valuelessText |= m_pending;
            m_pending = false;
            if (m_waiting > 0) {
                FCReadFacts& facts = shape->facts;
                if (facts.firstValueless < 0)
                    facts.firstValueless = m_firstWaiting;
                facts.lastValueless = m_firstWaiting;
                facts.valuelessLines += m_waiting;
                if (facts.valuelessRuns < kFCValuelessRuns) {
                    facts.valuelessFrom[facts.valuelessRuns] = m_firstWaiting;
                    facts.valuelessRun[facts.valuelessRuns] = static_cast<int32_t>(m_waiting);
                }
                ++facts.valuelessRuns;
                m_waiting = 0;
            }
            return;
        }
        int32_t form = delimiter ? kFCLineEmptyFields : characters ? kFCLineBlank : kFCLineEmpty;
        if (!m_seen)
            shape->valuelessForm = form;
        m_seen = true;
        m_pending |= form != kFCLineEmpty;
        if (m_waiting++ == 0)
            m_firstWaiting = line;
    }

private:
    bool m_seen = false;    // a line without a value was read
    bool m_pending = false; // one since the last line with a value held characters
    int64_t m_waiting = 0;  // lines without a value since the last line with one
    int32_t m_firstWaiting = 0;
};

// Whether a number is a year, a period of its own (FCRawSheet::isPeriod):
// a whole one from 1800 to 2200.
inline bool isYear(double value)
{
    return value >= 1800 && value <= 2200 && value == std::floor(value);
}

// The decade at the middle of counts[0 .. n) (the lower middle of an even
// total); -1 for no count.
int middleDecade(uint32_t const* counts, int n)
{
    int64_t total = 0;
    for (int i = 0; i < n; ++i)
        total += counts[i];
    if (total == 0)
        return -1;
    int64_t half = (total + 1) / 2;
    int64_t seen = 0;
    for (int i = 0;; ++i) {
        seen += counts[i];
        if (seen >= half)
            return i;
    }
}

// What a line's magnitudes tell of its marks before three digits, counted
// into *thousands or *decimals: the middle decade of the marked numbers,
// read as decimals, beside the middle decade of the whole numbers without
// a mark (within one decade) only as thousands (three decades up), or
// only as decimals. Nothing for a line without both kinds of numbers: the
// middle of each tells where most of its numbers stand, so that one
// number far from the others does not make the line a quantity of its
// size.
void judgeMagnitudes(FCLineMagnitudes const& m, int64_t* thousands, int64_t* decimals)
{
    // Marks are noted with every marked number: a line without one (most
    // columns of a wide table) has no middle of them.
    if (m.marks == 0)
        return;
    int marked = middleDecade(m.marked, 3);
    int whole = middleDecade(m.whole, kFCMagnitudeDecades);
    // Marked numbers of two marks: one of them separates thousands, the
    // other decimals, and their sizes tell nothing of either.
    if (marked < 0 || whole < 0 || (m.marks & (m.marks - 1)) != 0)
        return;
    // Whole numbers of four digits or more without a mark: a writer that
    // sets thousands apart would have marked them too.
    bool unmarkedThousands = false;
    for (int d = 3; d < kFCMagnitudeDecades; ++d)
        unmarkedThousands |= m.whole[d] > 0;
    bool asDecimals = marked - whole <= 1 && whole - marked <= 1;
    bool asThousands = !unmarkedThousands && marked + 3 - whole <= 1 && whole - (marked + 3) <= 1;
    if (asThousands && !asDecimals)
        ++*thousands;
    else if (asDecimals && !asThousands)
        ++*decimals;
}

// What a FactCounter counts of the line being read, anew for each line.
struct LineCounts {
    int32_t m_line = 0;          // its number, from 0
    int m_cells = 0;             // cells that hold something other than a number
    int m_wordsPast = 0;         // cells past the first that hold words (missing values' marks aside)
    int m_numbers = 0;           // numbers
    int m_ruleCharacters = 0;    // rule characters of its texts
    bool m_notRule = false;      // a date, or a text of other characters
    bool m_note = false;         // its first cell is a note
    int m_open = -1;             // the column of a cell that opens a quote
    enum : int8_t { kQuotesUnknown, kQuotesNone, kQuotesSome };
    int8_t m_quotes = kQuotesUnknown; // quotes(): not looked for yet, none (left), some
    int32_t m_width = 0;         // the column after its last cell that holds something
    uint64_t m_held = 0;         // its columns that hold something (heldBit)
    int32_t m_startKind = kFCCellEmpty; // the kinds of its first cell and of its last that holds something
    int32_t m_endKind = kFCCellEmpty;
    FCLineMagnitudes m_row;
    int32_t m_groupColumn = -2; // the column of its last number of one to three digits, -2 for none
    bool m_split = false;       // it holds a number split at its thousands (groups)
};

// The facts of a reading (FCReadFacts, and its lines without a value) as
// the loader counts them into a shape, cell by cell and line by line;
// nothing where there is no shape.
template <class C>
class FactCounter : private LineCounts {
public:
    // stable: the lines read stay where they are until the text is read
    // (a text loaded whole), so that the first is compared where it lies.
    // own: the reading's delimiters among those another reading may split
    // at (Delimiters::own).
    FactCounter(FCTextShape* shape, bool stable, uint8_t own)
        : m_shape(shape), m_facts(shape ? &shape->facts : nullptr), m_stable(stable), m_own(own)
    {
    }

    bool on() const { return m_facts != nullptr; }

    // Line `line` begins ([begin, end), its characters).
    void beginLine(int32_t line, C const* begin, C const* end)
    {
        static_cast<LineCounts&>(*this) = LineCounts();
        m_line = line;
        m_lineBegin = begin;
        m_lineEnd = end;
    }

    // One cell of the line read, in column `column`, as kind and value,
    // with what its reading passed over and its form; text() gives its text
    // (trimmed). chars: its characters where they are a text the loader
    // decoded (null for a plain number); length: its characters (a plain
    // number's too).
    //
    // Most cells of a table are numbers past its title lines whose reading
    // passed nothing over and whose ends hold no quote or blank: such a
    // cell adds to its counts here, in line; every other cell goes the
    // whole way out of line.
    template <class Text>
    __attribute__((always_inline)) bool cell(int32_t column, int32_t kind, double value, int32_t passed,
                                             FCNumberForm const& form, wchar_t const* chars, int length,
                                             Text const& text, CellScan const* scan = nullptr)
    {
        if (kind == kFCCellNumber && m_line > 0 && column > 0 && passed == kFCPassedNothing
            && (!chars || ((!mayQuote(chars, length) || !quotes()) && !mayHold(chars, length)))) {
            m_width = column + 1;
            m_held |= heldBit(column);
            m_endKind = kFCCellNumber;
            return markedNumber(kFCPlaceInside, column, value, form, length, text);
        }
        return anyCell(column, kind, value, passed, form, chars, length, text, scan);
    }

    // A cell past the first row and column that glues fields of another
    // reading at a ';' (held of their delimiters), whose ends hold no
    // quote or blank: a text, no rule, no mark of a missing value; as
    // anyCell counts it.
    template <class Text>
    __attribute__((always_inline)) void gluedCell(int32_t column, int held, Text const& text)
    {
        m_width = column + 1;
        m_held |= heldBit(column);
        m_endKind = kFCCellText;
        ++m_cells;
        ++m_wordsPast;
        m_notRule = true;
        count(kFCFactWord, kFCPlaceInside, column, kFCCellText, 0, text, 0);
        m_facts->heldCharacters += held;
        count(kFCFactHeld, kFCPlaceInside, column, kFCCellText, 0, text, 0);
    }

    // Line `line` ends ([begin, end), its characters, fields of them); it
    // held a value.
    bool endLine(int32_t line, C const* begin, C const* end, bool value, int fields)
    {
        m_valueless.line(line, end > begin, fields > 1, value, m_shape);
        FCReadFacts& facts = *m_facts;
        facts.lines = line + 1;
        if (value) {
            facts.rows = line + 1;
            facts.lastRowStartKind = m_startKind;
            if (line > 0 && m_startKind == kFCCellEmpty)
                ++facts.untitledLines;
        }
        if (line == 0) {
            facts.firstLineFields = fields;
            facts.firstLineEndKind = m_width == fields ? m_endKind : kFCCellEmpty;
        }
        if (fields > facts.fields)
            facts.fields = fields;
        judgeMagnitudes(m_row, &facts.rowsForThousands, &facts.rowsForDecimals);
        int cells = m_cells + m_numbers;
        if (value && facts.firstFull >= 0 && line > facts.firstFull) {
            ++facts.belowLines;
            facts.numberStartLines += m_startKind == kFCCellNumber;
            facts.textStartLines += m_startKind == kFCCellText;
            facts.widerLines += m_width == facts.firstFullWidth + 1;
            facts.sameWidthLines += m_width == facts.firstFullWidth;
            facts.asWideLines += m_width == facts.firstFullWidth && fields <= facts.firstFullFields;
            facts.narrowerLines += m_width == facts.firstFullWidth - 1;
            facts.indexLines += m_startKind == kFCCellNumber && m_startValue == m_lastStart + 1;
        }
        if (value)
            m_lastStart = m_startKind == kFCCellNumber ? m_startValue : NAN;
        if (cells >= 2) {
            facts.lastFullStartKind = m_startKind;
            if (facts.firstFull < 0) {
                facts.firstFullFields = fields;
                facts.firstFullEndKind = m_width == fields ? m_endKind : kFCCellEmpty;
                facts.firstFullStartKind = m_startKind;
            }
            ++facts.fullLines;
            // Empty fields after its last cell that holds something: the
            // line ends with a delimiter.
            if (fields > m_width)
                ++facts.emptyEndLines;
            if (!countWidth(line, begin, end))
                return false;
            // Wider than the first full line, by a number split at its
            // thousands.
            if (m_split && line > facts.firstFull && m_width > facts.firstFullWidth && facts.splitLines++ == 0) {
                facts.firstSplit = line;
                appendDecoded(begin, shortEnd(begin, end), facts.splitText);
            }
        }
        bool rule = m_numbers == 0 && !m_notRule && m_ruleCharacters >= 3;
        // The columns a line of the table fills: no rule's; a line of one
        // cell in the first column (a title above the table, a note below
        // it) fills none.
        if (!rule && (cells >= 2 || (m_held & ~uint64_t(1)) != 0))
            facts.heldColumns |= m_held;
        if (rule) {
            if (facts.ruleLines++ == 0) {
                facts.firstRule = line;
                appendDecoded(begin, shortEnd(begin, end), facts.ruleText);
            }
        }
        bool repeat = false;
        if (line == 0) {
            m_firstNumber = m_numbers > 0;
            m_firstBegin = begin;
            m_firstLength = end - begin;
            // Lines given one at a time do not stay: the first is known by
            // its hash, not by a copy, so that a line of megabytes costs
            // no second copy of it.
            m_firstHash = m_stable ? 0 : hashOf(begin, end);
        } else if (!m_firstNumber && value && end - begin == m_firstLength
                   && (m_stable ? std::equal(begin, end, m_firstBegin) : hashOf(begin, end) == m_firstHash)) {
            repeat = true;
            if (facts.repeatLines++ == 0) {
                facts.firstRepeat = line;
                appendDecoded(begin, shortEnd(begin, end), facts.repeatText);
            }
        }
        // Words where values stand and no number: a line of no value. A
        // rule and the first line repeated are lines of their own kinds,
        // and so are the titles of a block after a line without a value.
        if (line > 0 && m_numbers == 0 && m_wordsPast > 0 && !rule && !repeat && m_emptyFrom < 0) {
            if (facts.wordLines < kFCWordLinesKept)
                facts.wordLineAt[facts.wordLines] = line;
            if (facts.wordLines++ == 0)
                appendDecoded(begin, shortEnd(begin, end), facts.wordLineText);
        }
        // The first line repeated (a page's top) starts no second table.
        secondTable(line, begin, end, value, cells, rule || repeat);
        m_numbersSeen += m_numbers;
        // The second table's own numbers, up to a line of values wider than
        // its titles (the table it stands in goes on there).
        if (facts.secondTable >= 0 && !facts.secondTableEnds) {
            if (m_numbers > 0 && m_width > m_tableTitlesWidth)
                facts.secondTableEnds = true;
            else
                facts.numbersInTable += m_numbers;
        }
        // The last line of two cells or more, and the notes after it.
        if (cells >= 2) {
            facts.lastFull = line;
            facts.valuelessInTable = facts.valuelessLines;
            facts.valuelessRunsInTable = facts.valuelessRuns;
            facts.notesFrom = -1;
            facts.firstNote = -1;
            facts.notes = 0;
            facts.noteText = ZBStringW();
            m_afterNotes = false;
        } else if (facts.lastFull >= 0 && !m_afterNotes && !rule) {
            // A rule below the table (a frame's last line) stands between
            // the table and its notes, as an empty line does.
            bool note = cells == 1 && m_note;
            if (cells == 0 || note) {
                if (facts.notesFrom < 0)
                    facts.notesFrom = line;
                if (note && facts.notes++ == 0) {
                    facts.firstNote = line;
                    facts.noteText = m_noteText;
                }
            } else {
                // A line of another kind: what follows the table is no
                // note.
                m_afterNotes = true;
                facts.notesFrom = -1;
                facts.notes = 0;
            }
        }
        return true;
    }

    // The facts of the lines read so far, as finish leaves them once the
    // text is read.
    void snapshot(FCReadFacts* out) const
    {
        *out = *m_facts;
        settle(*out);
    }

    // The text is read: the columns' magnitudes.
    void finish() { settle(*m_facts); }

private:
    // What the facts hold once the text is read: the notes' start where
    // notes follow the table, the columns' magnitudes.
    void settle(FCReadFacts& facts) const
    {
        if (facts.notes == 0)
            facts.notesFrom = -1;
        for (int c = 0; c < m_columns.count; ++c) {
            if (m_columns.data[c].marks != 0)
                judgeMagnitudes(m_columns.data[c], &facts.columnsForThousands, &facts.columnsForDecimals);
        }
    }

    // The line `line` ([begin, end)) as the start of a second table
    // (FCReadFacts::secondTable; stray: a rule or the first line repeated,
    // no titles): its titles wait for the line after them, which holds a
    // number where they are a table's.
    void secondTable(int32_t line, C const* begin, C const* end, bool value, int cells, bool stray)
    {
        FCReadFacts& facts = *m_facts;
        if (m_tableTitles >= 0 && m_numbers > 0 && facts.secondTable < 0) {
            // The lines without a value before the titles are counted by
            // now, as their last run.
            facts.secondTable = m_tableTitles;
            facts.secondTableText = m_tableText;
            facts.secondTableTitles = line - 1;
            facts.numbersAboveTable = m_numbersSeen;
            facts.valuelessBeforeTable = facts.valuelessLines - (line - 1 - m_tableTitles);
            facts.valuelessRunsBeforeTable = facts.valuelessRuns - 1;
        }
        m_tableTitles = -1;
        if (!value) {
            if (m_valuesRead && m_emptyFrom < 0)
                m_emptyFrom = line;
            return;
        }
        if (m_emptyFrom >= 0 && cells >= 2 && m_numbers == 0 && !stray && facts.secondTable < 0) {
            m_tableTitles = m_emptyFrom;
            m_tableTitlesWidth = m_width;
            m_tableText = ZBStringW();
            appendDecoded(begin, shortEnd(begin, end), m_tableText);
        }
        m_emptyFrom = -1;
        m_valuesRead = m_valuesRead || (cells >= 2 && m_numbers > 0);
    }

    // A line of two cells or more: the first one's width, the others'
    // counted by width. False when memory ran out.
    bool countWidth(int32_t line, C const* begin, C const* end)
    {
        FCReadFacts& facts = *m_facts;
        if (facts.firstFull < 0) {
            facts.firstFull = line;
            facts.firstFullWidth = m_width;
            return true;
        }
        for (int i = 0; i < facts.widthCount; ++i) {
            if (facts.widths[i].width == m_width) {
                ++facts.widths[i].lines;
                return true;
            }
        }
        if (facts.widthCount == kFCWidthsKept) {
            ++facts.otherWidths;
            return true;
        }
        FCLineWidth& kept = facts.widths[facts.widthCount++];
        kept.width = m_width;
        kept.lines = 1;
        kept.first = line;
        appendDecoded(begin, shortEnd(begin, end), kept.text);
        return true;
    }

    // Whether a double quote may still open or close a split cell in the
    // line: the line holds one (looked for once, at the first cell whose
    // ends may), and no quote was opened and closed in other cells yet. A
    // line without one splits no quoted cell.
    __attribute__((always_inline)) bool quotes()
    {
        if (m_quotes == kQuotesUnknown)
            m_quotes = findChar(m_lineBegin, m_lineEnd, C('"')) ? kQuotesSome : kQuotesNone;
        return m_quotes == kQuotesSome;
    }

    // Whether the characters of a cell (length of them) may open or close
    // a quote: the first or the last is a double quote or a blank before
    // one.
    __attribute__((always_inline)) static bool mayQuote(wchar_t const* chars, int length)
    {
        // The three lie at or below '"': digits, letters and signs are
        // told apart by one comparison.
        auto end = [](wchar_t c) { return c <= L'"' && (c == L'"' || c == L' ' || c == L'\t'); };
        return length > 0 && (end(chars[0]) || end(chars[length - 1]));
    }

    // Whether the characters of a cell (length of them) may hold another
    // reading's delimiter (heldCharacters).
    __attribute__((always_inline)) static bool mayHold(wchar_t const* chars, int length)
    {
        if (length < 3)
            return false;
        for (int i = 0; i < length; ++i) {
            if (fcHeldDelimiterBit(chars[i]))
                return true;
        }
        return false;
    }

    // cell for every cell: what it reads as and where it stands, notes,
    // rules and quotes; scan, where given, what its characters tell.
    template <class Text>
    __attribute__((noinline)) bool anyCell(int32_t column, int32_t kind, double value, int32_t passed,
                                           FCNumberForm const& form, wchar_t const* chars, int length,
                                           Text const& text, CellScan const* scan)
    {
        int32_t line = m_line;
        int place = (line == 0 ? kFCPlaceRow : 0) | (column == 0 ? kFCPlaceColumn : 0);
        if (passed != kFCPassedNothing)
            count(kFCFactPassed, place, column, kind, value, text, passed);
        if (kind == kFCCellEmpty)
            return true;
        m_width = column + 1;
        m_held |= heldBit(column);
        m_endKind = kind;
        if (column == 0) {
            m_startKind = kind;
            m_startValue = value;
        }
        // The first row and column: periods, or other names.
        if ((line == 0) != (column == 0)) {
            bool period = scan && scan->words ? scan->period : FCRawSheet::isPeriod(kind, value, chars);
            bool number = !period && kind == kFCCellNumber && !form.cut && !form.looseMark && !form.looseSpace
                          && !form.partial && passed == kFCPassedNothing;
            if (line == 0) {
                ++(period ? m_facts->rowPeriods : m_facts->rowOthers);
                m_facts->rowNumbers += number;
            } else {
                ++(period ? m_facts->columnPeriods : m_facts->columnOthers);
                m_facts->columnNumbers += number;
            }
        }
        if (kind != kFCCellNumber)
            ++m_cells;
        // A first cell of words may be a note whatever it reads as.
        if (column == 0 && chars && (scan && scan->words ? scan->note : FCRawSheet::isNoteText(chars))) {
            m_note = true;
            // Its text is kept only where the line may be the first note
            // below the table.
            if (m_facts->lastFull >= 0 && !m_afterNotes && m_facts->notes == 0) {
                m_noteText = ZBStringW();
                m_noteText.append(chars, length < kFCFactTextChars ? length : kFCFactTextChars);
            }
        }
        if (kind == kFCCellNumber) {
            bool stored = markedNumber(place, column, value, form, length, text);
            if (!chars || !stored)
                return stored;
        } else if (kind == kFCCellDate) {
            m_notRule = true;
            count(kFCFactDate, place, column, kind, value, text, 0);
        } else if (chars) {
            int rules = scan && scan->words ? scan->rules : FCRawSheet::ruleCharacters(chars);
            m_ruleCharacters += rules;
            m_notRule |= rules == 0;
            if (!(scan && scan->words ? scan->missing : FCRawSheetParser::isMissingMark(chars))) {
                count(kFCFactWord, place, column, kind, value, text, 0);
                m_wordsPast += column > 0;
            }
        }
        if (chars && length >= 3) {
            // Fields of another reading glued into one.
            int held = scan ? scan->heldFor(m_own) : heldCharacters(chars, length, m_own);
            if (held > 0) {
                m_facts->heldCharacters += held;
                count(kFCFactHeld, place, column, kind, value, text, 0);
            }
        }
        // A double quote opened by one cell and closed by a later one: a
        // quoted cell split at a delimiter it holds.
        if (chars && mayQuote(chars, length) && quotes()) {
            wchar_t const* from = chars;
            wchar_t const* to = chars + length;
            while (from < to && (*from == L' ' || *from == L'\t'))
                ++from;
            while (to > from && (to[-1] == L' ' || to[-1] == L'\t'))
                --to;
            bool opens = to > from && *from == L'"' && (to - from == 1 || to[-1] != L'"');
            bool closes = to > from && to[-1] == L'"' && *from != L'"';
            if (m_open >= 0 && closes) {
                // One split cell a line is counted.
                m_quotes = kQuotesNone;
                FCCellFact& fact = m_facts->cells[kFCFactSplitQuote];
                int openPlace = (line == 0 ? kFCPlaceRow : 0) | (m_open == 0 ? kFCPlaceColumn : 0);
                if (fact.count[openPlace]++ == 0) {
                    // Its opening cell, no kind of its own, and the one
                    // that closes it.
                    FCFactCell& first = fact.first[openPlace];
                    first = factCell(line, m_open, kFCCellEmpty, 0, m_openText, column);
                    first.closing = keptText(text(), kFCCellText);
                }
            } else if (m_open < 0 && opens) {
                m_open = column;
                m_openText = text();
            }
        }
        return true;
    }

    // The facts of a number cell at its place: what its reading left of it
    // or passed over, then those of every number.
    template <class Text>
    __attribute__((always_inline)) bool markedNumber(int place, int32_t column, double value,
                                                     FCNumberForm const& form, int length, Text const& text)
    {
        int32_t const kind = kFCCellNumber;
        if (m_own & kOwnCommas)
            groups(column, value, length);
        if (form.apostrophe)
            ++m_facts->apostropheNumbers;
        if (form.cut || form.looseMark || form.looseSpace || form.partial) {
            if (form.dottedDate)
                count(kFCFactDottedDate, place, column, kind, value, text, 0);
            else if (form.cut)
                count(kFCFactCut, place, column, kind, value, text, 0);
            if (form.partial)
                count(kFCFactPartial, place, column, kind, value, text, 0);
            if (form.looseMark)
                count(kFCFactLooseMark, place, column, kind, value, text, 0);
            if (form.looseSpace)
                count(kFCFactLooseSpace, place, column, kind, value, text, 0);
        }
        return number(place, column, value, form, text);
    }

    // A whole number of exactly three digits right after one of one to
    // three (length: the characters of each): a number that a comma text
    // writes with commas between its thousands, split at them.
    __attribute__((always_inline)) void groups(int32_t column, double value, int length)
    {
        bool whole = value >= 0 && value < 1000 && value == std::floor(value);
        if (whole && length == 3 && column == m_groupColumn + 1)
            m_split = true;
        m_groupColumn = whole && value >= 1 && length <= 3 ? column : -2;
    }

    // The facts of every number cell at its place: its sign, its marks and
    // its magnitude. False when memory ran out.
    template <class Text>
    __attribute__((always_inline)) bool number(int place, int32_t column, double value, FCNumberForm const& form,
                                               Text const& text)
    {
        int32_t const kind = kFCCellNumber;
        ++m_numbers;
        count(kFCFactNumber, place, column, kind, value, text, 0);
        if (value < 0)
            count(kFCFactNegative, place, column, kind, value, text, 0);
        if (form.marks == kFCMarksNone) {
            double size = std::fabs(value);
            if (size >= 1 && size < 1e30 && size == std::floor(size))
                return magnitude(column, static_cast<float>(size), false);
        } else if (form.marks == kFCMarksThree) {
            count(kFCFactThree, place, column, kind, value, text, form.mark);
            return magnitude(column, static_cast<float>(form.marked), true, form.mark);
        } else {
            count(kFCFactDecimals, place, column, kind, value, text, 0);
        }
        return true;
    }

    // Counts a cell of a fact at its place; the first one at that place is
    // kept whole.
    template <class Text>
    __attribute__((always_inline)) void count(int fact, int place, int32_t column, int32_t kind, double value,
                                              Text const& text, int32_t what)
    {
        FCCellFact& f = m_facts->cells[fact];
        if (f.count[place]++ == 0)
            keepFirst(f.first[place], column, kind, value, text, what);
    }

    // The first cell of a fact at a place, kept whole.
    template <class Text>
    __attribute__((noinline)) void keepFirst(FCFactCell& first, int32_t column, int32_t kind, double value,
                                             Text const& text, int32_t what)
    {
        first = factCell(m_line, column, kind, value, text(), what);
    }

    // A number of a line's magnitudes: in its row past the first column, in
    // its column past the first row's years (a first row of numbers that
    // are no years is a row of values: a table without titles).
    bool magnitude(int32_t column, float value, bool marked, wchar_t mark = 0)
    {
        // A marked number's value, read as decimals (1 to 999.999), stands
        // by its decade in marked, with its mark (FCLineMagnitudes::marks);
        // a whole number's size (1 and more) by its decade in whole, 0 for
        // 1 to 9, 1 for 10 to 99, ..., the last taking every larger one.
        int decade = 0;
        if (marked)
            decade = value >= 100 ? 2 : value >= 10 ? 1 : 0;
        for (float power = 10; !marked && decade < kFCMagnitudeDecades - 1 && value >= power; power *= 10)
            ++decade;
        uint8_t const bit = !marked ? 0 : mark == L',' ? 1 : mark == L'.' ? 2 : 4;
        auto widen = [decade, bit](FCLineMagnitudes& m) {
            if (bit) {
                ++m.marked[decade];
                m.marks |= bit;
            } else {
                ++m.whole[decade];
            }
        };
        if (column > 0)
            widen(m_row);
        if (m_line == 0 && !marked && isYear(value))
            return true;
        if (column >= m_columns.count && !addColumns(column + 1))
            return false;
        widen(m_columns.data[column]);
        return true;
    }

    // Makes the columns' magnitudes reach `wanted` columns or more, grown
    // by doubling: a line of many fields adds its columns one at a time,
    // which are made ready kAddedColumns at a time (columns past the
    // text's hold nothing and tell nothing). False when memory ran out.
    __attribute__((noinline)) bool addColumns(int wanted)
    {
        constexpr int kAddedColumns = 1024;
        if (wanted > m_columns.capacity) {
            int grown = m_columns.capacity < 16 ? 16 : m_columns.capacity;
            while (grown < wanted)
                grown = grown > INT_MAX / 2 ? wanted : grown * 2;
            if (!m_columns.reserve(grown))
                return false;
        }
        int ready = wanted > m_columns.capacity - kAddedColumns ? m_columns.capacity : wanted + kAddedColumns - 1;
        for (int c = m_columns.count; c < ready; ++c)
            m_columns.data[c] = FCLineMagnitudes();
        m_columns.count = ready;
        return true;
    }

    // The end of the characters of a line a fact keeps: at most
    // kFCWidthTextChars of them.
    static C const* shortEnd(C const* begin, C const* end)
    {
        return end - begin > kFCWidthTextChars ? begin + kFCWidthTextChars : end;
    }

    // The bit of FCReadFacts::heldColumns of a column; none past the
    // columns it keeps.
    static uint64_t heldBit(int32_t column)
    {
        return column < kFCHeldColumns ? uint64_t(1) << column : 0;
    }

    FCTextShape* m_shape;
    FCReadFacts* m_facts; // the shape's
    // The line being read, beyond its counts (LineCounts).
    C const* m_lineBegin = nullptr; // its characters
    C const* m_lineEnd = nullptr;
    ZBStringW m_openText;        // the text of the cell that opens a quote
    double m_startValue = 0;     // its first cell's number, where it holds one
    ZBStringW m_noteText;        // its first cell's text, where it may be the first note
    // Over the lines.
    bool m_stable;
    C const* m_firstBegin = nullptr; // the first line's characters, where lines stay
    ptrdiff_t m_firstLength = 0;     // their count
    uint64_t m_firstHash = 0;    // their hash, where lines do not stay
    bool m_firstNumber = false;  // the first line holds a number
    bool m_afterNotes = false;   // a line that is no note followed the last full one
    ValuelessLines m_valueless;
    // A second table (secondTable): a line of two cells or more and a
    // number was read; the first of the lines without a value since the
    // last line with one (-1: none); the titles of the line before (the
    // first of the lines without a value before them; -1: none) and their
    // text.
    bool m_valuesRead = false;
    int32_t m_emptyFrom = -1;
    int32_t m_tableTitles = -1;
    ZBStringW m_tableText;
    double m_lastStart = NAN;    // the number of the first cell of the last line of a value (NaN: none)
    int64_t m_numbersSeen = 0;   // the numbers of the lines before the line being read
    int32_t m_tableTitlesWidth = 0; // the width of a second table's titles
    ZBTArray<FCLineMagnitudes> m_columns;
    uint8_t m_own;               // the reading's delimiters (Delimiters::own)
};

// --- The survey of the other readings ---------------------------------------


// Whether a field's characters hold a comma, a point or an apostrophe: the
// only characters the number formats a survey counts read otherwise, so
// that a field without one reads alike in every format.
template <class C>
bool holdsMarks(C const* begin, C const* end)
{
    for (C const* p = begin; p < end; ++p) {
        if (fcIsDigitMark(*p))
            return true;
    }
    return false;
}

// The form facts of a cell read in one format, as bits.
enum : uint8_t {
    kFormCut = 1,
    kFormDottedDate = 2,
    kFormLooseMark = 4,
    kFormLooseSpace = 8,
    kFormPartial = 16,
};

// What the reading passed over (kFCPassed*) in the bits past kFormPassedShift.
constexpr int kFormPassedShift = 5;
static_assert((kFCPassedBrackets << kFormPassedShift) <= 0xFF, "the passed bits fit the form's byte");

uint8_t formBits(int32_t kind, FCNumberForm const& form, int32_t passed)
{
    uint8_t bits = static_cast<uint8_t>(passed << kFormPassedShift);
    if (kind != kFCCellNumber)
        return bits;
    if (form.dottedDate)
        bits |= kFormDottedDate;
    else if (form.cut)
        bits |= kFormCut;
    if (form.looseMark)
        bits |= kFormLooseMark;
    if (form.looseSpace)
        bits |= kFormLooseSpace;
    if (form.partial)
        bits |= kFormPartial;
    return bits;
}

// The token of a shape for a run of length digits whose first is first: a
// lone 0 (a first group of 0 is no group of thousands) or the run's length.
inline uint32_t digitRunToken(uint32_t first, ptrdiff_t length)
{
    return length == 1 && first == '0' ? 0x1FF : 0x100 + static_cast<uint32_t>(length < 62 ? length : 62);
}

// The form bits of fields by their shape: a field's characters with every
// run of digits written as its length (a lone 0 apart: a first group of 0
// is no group of thousands), which is all the number rule's form of them
// rests on where they hold no letter and no mark of a date, a time or a
// range ('/', ':', a dash after the first character), no character outside
// ASCII but the no-break spaces and the minus sign, and at most kMostTokens
// such pieces. The bits of a shape are found once, by reading its first
// field in every format; a table's numbers come in few shapes.
class FormCache {
public:
    static constexpr int kMostTokens = 40;
    static constexpr int kEntries = 1024;

    // The shape of [begin, end) into key; false where it is none (the
    // field is read in every format instead).
    template <class C>
    static bool shapeOf(C const* begin, C const* end, uint16_t* key, int* length)
    {
        int n = 0;
        for (C const* p = begin; p < end;) {
            uint32_t c = static_cast<uint32_t>(sizeof(C) == 1 ? static_cast<unsigned char>(*p) : *p);
            uint16_t token;
            int step = 1;
            if (fcIsDigit(*p)) {
                C const* run = p;
                while (p + step < end && fcIsDigit(p[step]))
                    ++step;
                token = static_cast<uint16_t>(digitRunToken(static_cast<uint32_t>(*run), step));
            } else if (c < 0x80) {
                bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
                if (letter || c == '/' || c == ':' || (c == '-' && p != begin) || c == 0)
                    return false;
                token = static_cast<uint16_t>(c);
            } else {
                // The no-break spaces and the minus sign, as UTF-8 or as
                // characters.
                uint32_t wide = c;
                if (sizeof(C) == 1) {
                    unsigned char const* b = reinterpret_cast<unsigned char const*>(p);
                    if (c == 0xC2 && end - p >= 2 && b[1] == 0xA0) {
                        wide = 0xA0;
                        step = 2;
                    } else if (c == 0xE2 && end - p >= 3 && b[1] == 0x80 && b[2] == 0xAF) {
                        wide = 0x202F;
                        step = 3;
                    } else if (c == 0xE2 && end - p >= 3 && b[1] == 0x88 && b[2] == 0x92) {
                        wide = 0x2212;
                        step = 3;
                    } else {
                        return false;
                    }
                }
                if (wide == 0xA0 || wide == 0x202F)
                    token = 0x200;
                else if (wide == 0x2212)
                    token = 0x201;
                else
                    return false;
            }
            if (n == kMostTokens)
                return false;
            key[n++] = token;
            p += step;
        }
        *length = n;
        return true;
    }

    // The bits of a shape in each format; null where it is not cached yet.
    uint8_t const* find(uint16_t const* key, int length, uint64_t* hashOut) const
    {
        uint64_t hash = hashOf(key, key + length);
        *hashOut = hash;
        if (!m_entries.data)
            return nullptr;
        for (int i = 0; i < kEntries; ++i) {
            Entry const& e = m_entries.data[(hash + uint64_t(i)) % kEntries];
            if (!e.used)
                return nullptr;
            if (e.hash == hash && e.length == length && memcmp(e.key, key, size_t(length) * sizeof *key) == 0)
                return e.bits;
        }
        return nullptr;
    }

    // Keeps a shape's bits (nothing where the cache is full or memory ran
    // out: the shape is read anew each time).
    void keep(uint16_t const* key, int length, uint64_t hash, uint8_t const* bits)
    {
        if (m_used == kEntries / 2)
            return;
        if (!m_entries.data) {
            m_entries.setSize(kEntries);
            if (m_entries.count != kEntries)
                return;
            for (int i = 0; i < kEntries; ++i)
                m_entries.data[i].used = false;
        }
        for (int i = 0; i < kEntries; ++i) {
            Entry& e = m_entries.data[(hash + uint64_t(i)) % kEntries];
            if (e.used)
                continue;
            e.used = true;
            e.hash = hash;
            e.length = static_cast<uint8_t>(length);
            memcpy(e.key, key, size_t(length) * sizeof *key);
            memcpy(e.bits, bits, kFCSurveyMostFormats);
            ++m_used;
            return;
        }
    }

private:
    struct Entry {
        bool used;
        uint8_t length;
        uint8_t bits[kFCSurveyMostFormats];
        uint64_t hash;
        uint16_t key[kMostTokens];
    };

    ZBTArray<Entry> m_entries;
    int m_used = 0;
};

// The readings a survey counts beside the run's own: at each of its
// delimiters, every field read as the loader reads it in the run's format
// (a field that holds another reading's delimiter counts as a text: the
// reading glues fields into one, whatever number its start may read as),
// the form of every field that holds a mark in every format. The reading
// of a spreadsheet's CSV reads every line as the judge's edit saves it
// with tabs (FCRawSheet::tabSavedLine), at its tabs.
template <class C>
class Survey {
public:
    // parser: the run's; delimiters, merge: the run's own; stable: the
    // lines read stay where they are; headLines: the lines of the head;
    // present: what the text may hold (FCReadingSurvey::present).
    Survey(FCRawSheetParser const& parser, ZBStringW const& delimiters, bool merge, bool stable, int32_t headLines,
           FCReadingSurvey* out, unsigned present)
        : m_out(out), m_savedOn((present & (1u << kFCSurveyQuotedCommas)) != 0), m_headLines(headLines)
    {
        out->present = present;
        out->parser = parser;
        m_parsers[0] = parser;
        out->decimal[0] = parser.decimalSeparator;
        out->thousands[0] = parser.thousandsSeparator;
        int formats = 1;
        for (FCNumberFormat const& f : kFCNumberFormat) {
            if (f.decimal == parser.decimalSeparator && f.thousands == parser.thousandsSeparator)
                continue;
            out->decimal[formats] = f.decimal;
            out->thousands[formats] = f.thousands;
            m_parsers[formats] = parser;
            m_parsers[formats].setSeparators(f.decimal, f.thousands);
            m_parsers[formats].secondPointLoose = true;
            ++formats;
        }
        out->formatCount = formats;
        m_runCommas = !merge && delimiters.getLength() == 1 && delimiters.getChars()[0] == L',';
        for (int d = 0; d < kFCSurveyDelimiters; ++d) {
            bool spaces = d == kFCSurveySpaces;
            bool same = delimiters.getLength() == 1 && delimiters.getChars()[0] == kFCSurveyCharacters[d]
                        && merge == spaces && d != kFCSurveyQuotedCommas;
            out->counted[d] = d == kFCSurveyQuotedCommas ? m_savedOn : !same && (present & (1u << d));
            if (!out->counted[d] || d == kFCSurveyQuotedCommas)
                continue;
            m_readings[d] = new Reading<C>(ZBStringW(kFCSurveyCharacters[d], 1), spaces, stable);
            m_failed = m_failed || !m_readings[d] || m_readings[d]->delimiters.failed;
        }
        // The lines it reads are made anew for each line.
        m_quoted = new Reading<wchar_t>(ZBStringW(L'\t', 1), false, false);
        m_failed = m_failed || !m_quoted || m_quoted->delimiters.failed;
    }

    ~Survey()
    {
        for (Reading<C>* r : m_readings)
            delete r;
        delete m_quoted;
    }

    Survey(Survey const&) = delete;
    Survey& operator=(Survey const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    bool failed() const { return m_failed; }

    // A line of the run's reading begins ([begin, end)).
    void beginLine(int32_t line, C const* begin, C const* end)
    {
        m_line = line;
        // The run reads commas: a line without a double quote or a tab is
        // the line a spreadsheet saves with tabs, its fields the run's.
        m_shared = m_savedOn && m_runCommas && !findChar(begin, end, C('"')) && !findChar(begin, end, C('\t'));
        if (m_shared) {
            m_failed = m_failed || !charsOf(begin, end, m_wide);
            // The line as the spreadsheet saves it: its commas tabs.
            std::replace(m_wide.block.data, m_wide.block.data + m_wide.count, L',', L'\t');
            m_quoted->begin(line, m_wide.chars(), m_wide.chars() + m_wide.count);
        }
    }

    // A field of the run's reading ([begin, end), its characters), read as
    // kind, value, passed and form, with its decoded characters (chars,
    // null for a plain number) and its text.
    template <class Text>
    bool ownCell(int32_t column, C const* begin, C const* end, int32_t kind, double value, int32_t passed,
                 FCNumberForm const& form, wchar_t const* chars, int length, Text const& text)
    {
        formFacts(kFCSurveyDelimiters, column, begin, end, kind, form, passed, text);
        if (!m_shared)
            return true;
        m_quoted->value |= kind != kFCCellEmpty;
        formFacts(kFCSurveyQuotedCommas, column, begin, end, kind, form, passed, text);
        return m_quoted->counter.cell(column, kind, value, passed, form, chars, length, text);
    }

    // The run's line ends ([begin, end), ownFields fields): every other
    // reading reads it. textGoesOn: more of the text follows the line;
    // own: the run's facts counter (for the head's snapshot). False when
    // memory ran out.
    template <class Counter>
    bool endLine(int32_t line, C const* begin, C const* end, bool textGoesOn, int ownFields, Counter const& own)
    {
        if (m_failed)
            return false;
        m_oneDone = false;
        for (int d = 0; d < kFCSurveyDelimiters; ++d) {
            Reading<C>* r = m_readings[d];
            if (r && !readLine(d, *r, line, begin, end, textGoesOn))
                return fail();
        }
        if (m_shared) {
            // Its cells came with the run's.
            if (!m_quoted->end(line, m_wide.chars(), m_wide.chars() + m_wide.count, ownFields))
                return fail();
        } else if (m_savedOn && !readSaved(line, begin, end, textGoesOn)) {
            return fail();
        }
        m_lines = line + 1;
        if (m_lines == m_headLines)
            snapshot(own);
        return true;
    }

    // The text is read: the counts into the survey.
    template <class Counter>
    void finish(Counter const& own)
    {
        addTallies();
        if (m_lines < m_headLines || m_headLines == 0)
            snapshot(own);
        readingFacts(m_out->whole);
    }

private:
    // One reading: its facts and what its valueless lines hold, their
    // counter, its delimiter.
    template <class T>
    struct Reading {
        FCTextShape shape;
        Delimiters delimiters;
        FactCounter<T> counter;
        bool merge;
        bool value = false; // the line read holds a value

        Reading(ZBStringW const& set, bool merge, bool stable)
            : delimiters(set, sizeof(T) > 1), counter(&shape, stable, delimiters.own), merge(merge)
        {
        }

        // A line [from, to) begins.
        void begin(int32_t line, T const* from, T const* to)
        {
            counter.beginLine(line, from, to);
            value = false;
        }
        // The line ends, fields of its characters. False when memory ran
        // out.
        bool end(int32_t line, T const* from, T const* to, int fields)
        {
            return counter.endLine(line, from, to, value, fields);
        }

        static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
        static void operator delete(void* block) noexcept { zbx_free_hook(block); }
    };

    // A field read: its kind, value, what was passed over, its form, and
    // whether it is a plain number (no characters decoded).
    struct Field {
        int32_t kind = kFCCellEmpty;
        double value = 0;
        int32_t passed = kFCPassedNothing;
        FCNumberForm form;
        bool plain = false;
    };

    bool fail()
    {
        m_failed = true;
        return false;
    }

    // Characters kept from line to line, their block reused: a survey of
    // a text of many lines takes no block of its own for each.
    struct Chars {
        ZBTArray<wchar_t> block;
        int count = 0;

        wchar_t const* chars() const { return block.data ? block.data : L""; }
        // Room for n characters and a terminating zero; false when memory
        // ran out.
        bool room(int n)
        {
            count = 0;
            if (n + 1 > block.count) {
                int wanted = block.count * 2 > n + 1 ? block.count * 2 : n + 1;
                block.setSize(wanted);
                if (block.count < wanted)
                    return false;
            }
            return true;
        }
        void end(int n)
        {
            count = n;
            block.data[n] = 0;
        }
    };

    // The characters of [begin, end) into out, as the loader decodes a
    // field (fieldText: a malformed sequence, and one cut by the end where
    // the text goes on, as '?'). False when memory ran out.
    static bool charsOf(char const* begin, char const* end, Chars& out, bool goesOn = true)
    {
        int length = static_cast<int>(end - begin);
        int malformed = 0;
        int expected = zbx_utf8_count_bad(begin, length, &malformed);
        bool cut = goesOn && zbx_utf8_cut_tail(begin, length) > 0;
        if (!out.room(expected + 1))
            return false;
        int n = expected > 0 ? zbx_utf8_to_wcs(begin, length, out.block.data, expected + 1) : 0;
        if (n != expected)
            return false;
        if (cut)
            out.block.data[n++] = L'?';
        out.end(n);
        return true;
    }

    static bool charsOf(wchar_t const* begin, wchar_t const* end, Chars& out, bool = true)
    {
        int length = static_cast<int>(end - begin);
        if (!out.room(length))
            return false;
        memcpy(out.block.data, begin, size_t(length) * sizeof(wchar_t));
        out.end(length);
        return true;
    }

    // Whether a text that ends at end ends inside a character.
    static bool cutTail(char const* begin, char const* end)
    {
        return zbx_utf8_cut_tail(begin, static_cast<int>(end - begin)) > 0;
    }
    static bool cutTail(wchar_t const*, wchar_t const*) { return false; }

    static bool charsOf(Chars const& from, Chars& to) { return charsOf(from.chars(), from.chars() + from.count, to); }

    // Reads field [begin, end) as the loader reads it, its decoded
    // characters into m_text, the held counts of them into scan; own: the
    // reading's delimiters, whose others glue fields into one
    // (heldCharacters). False where it holds nothing (or memory ran out:
    // m_failed).
    template <class T>
    bool readField(T const* begin, T const* end, bool goesOn, uint8_t own, Field& f, CellScan& scan)
    {
        f = Field();
        if (end <= begin)
            return false;
        // A number with a quote at one end only is read in full: the facts
        // read its characters, which open or close the quote.
        if (!quotedAtOneEnd(begin, end) && m_parsers[0].parsePlainNumber(begin, end, &f.value, &f.form)) {
            f.kind = kFCCellNumber;
            f.plain = true;
            return true;
        }
        if (!charsOf(begin, end, m_text, goesOn))
            return fail();
        if (m_text.count == 0)
            return false;
        wchar_t const* chars = m_text.chars();
        int length = m_text.count;
        scan.countHeld(chars, length);
        // Characters other than the bytes (no longer all ASCII) may read
        // as a plain number where the bytes did not.
        if (sizeof(T) == 1 && length != end - begin
            && m_parsers[0].parsePlainNumber(chars, chars + length, &f.value, &f.form)) {
            f.kind = kFCCellNumber;
            return true;
        }
        if (length >= 3 && scan.heldFor(own) > 0) {
            // Fields of another reading glued into one: a text, whatever
            // its start reads as (no cell read in part of the number
            // formats).
            f.kind = kFCCellText;
            return true;
        }
        m_parsers[0].parseText(chars, &f.value, &f.kind, &f.passed, &f.form);
        return true;
    }

    // The cells of a shape at a place of a reading counted since its
    // first (pending), added to its facts when the tally is taken by
    // another shape or the counts are read.
    struct Tally {
        uint64_t packed = 0;
        int pieces = 0; // 0: none
        uint8_t d = 0;
        uint8_t place = 0;
        int64_t pending = 0;
        uint8_t bits[kFCSurveyMostFormats] = {};

        bool same(uint64_t shape, int n, int reading, int at) const
        {
            return pieces == n && packed == shape && d == reading && place == at;
        }
    };

    // Counts a field of reading d (kFCSurveyDelimiters: the run's own) at
    // column into its form facts: in every format where it holds a mark,
    // else as the run's format reads it.
    //
    // Most cells of a table are numbers of a few short shapes: such a cell
    // without a mark, read without a fault, or of a shape met before at its
    // place, is counted here, in line; every other cell goes the whole way
    // out of line.
    template <class T, class Text>
    __attribute__((always_inline)) void formFacts(int d, int32_t column, T const* begin, T const* end,
                                                  int32_t kind, FCNumberForm const& form, int32_t passed,
                                                  Text const& text)
    {
        uint64_t packed = 0;
        int pieces = kind == kFCCellNumber ? packedShape(begin, end, &packed) : -2;
        if (pieces == 0 && formBits(kind, form, passed) == 0)
            return;
        int place = (m_line == 0 ? kFCPlaceRow : 0) | (column == 0 ? kFCPlaceColumn : 0);
        Tally* tally = nullptr;
        if (pieces > 0) {
            // A short shape met before at this place and reading adds to
            // its tally alone: its bits, and the first cell of each of its
            // facts, are counted already. The last one met is looked at
            // first.
            tally = m_lastTally;
            if (!tally->same(packed, pieces, d, place)) {
                uint64_t key = packed * 0x9E3779B97F4A7C15ull ^ uint64_t(pieces << 8 | d << 2 | place);
                tally = &m_tallies[(key * 0x9E3779B97F4A7C15ull) >> 59];
            }
            if (tally->same(packed, pieces, d, place)) {
                ++tally->pending;
                m_lastTally = tally;
                return;
            }
        }
        anyFormFacts(d, column, begin, end, kind, form, passed, text, pieces, packed, place, tally);
    }

    // formFacts for every cell: pieces and packed its shape (packedShape;
    // -2 for a cell that is no number), tally where to tally it.
    template <class T, class Text>
    __attribute__((noinline)) void anyFormFacts(int d, int32_t column, T const* begin, T const* end, int32_t kind,
                                                FCNumberForm const& form, int32_t passed, Text const& text,
                                                int pieces, uint64_t packed, int place, Tally* tally)
    {
        if (pieces == 0 || pieces == -2 || (pieces < 0 && !holdsMarks(begin, end))) {
            uint8_t bits = formBits(kind, form, passed);
            if (bits)
                countBits(m_out->whole.unmarked[d], bits, place, column, text, 0);
            return;
        }
        if (tally)
            addTally(*tally);
        uint8_t bits[kFCSurveyMostFormats];
        formsOf(begin, end, bits);
        for (int f = 0; f < m_out->formatCount; ++f) {
            if (bits[f])
                countBits(m_out->whole.marked[d][f], bits[f], place, column, text, f);
        }
        if (tally) {
            tally->packed = packed;
            tally->pieces = pieces;
            tally->d = static_cast<uint8_t>(d);
            tally->place = static_cast<uint8_t>(place);
            tally->pending = 0;
            memcpy(tally->bits, bits, kFCSurveyMostFormats);
            m_lastTally = tally;
        }
    }

    // The shape of a number field written in ASCII digits and marks (',',
    // '.', '\'') after at most a sign, of at most six pieces, packed into
    // *packed as FormCache::shapeOf's tokens of ten bits: its pieces; 0
    // where it holds no mark; -1 for a field of other characters or more
    // pieces (read the whole way).
    template <class T>
    __attribute__((always_inline)) static int packedShape(T const* begin, T const* end, uint64_t* packed)
    {
        // Digits alone, as most numbers are, hold no mark.
        T const* p = begin;
        while (p < end && fcIsDigit(*p))
            ++p;
        if (p == end)
            return 0;
        uint64_t key = 0;
        int pieces = 0;
        bool marks = false;
        for (p = begin; p < end;) {
            uint32_t c = sizeof(T) == 1 ? static_cast<unsigned char>(*p) : static_cast<uint32_t>(*p);
            uint32_t token = c;
            if (fcIsDigit(*p)) {
                T const* run = p++;
                while (p < end && fcIsDigit(*p))
                    ++p;
                token = digitRunToken(c, p - run);
            } else if (fcIsDigitMark(*p)) {
                marks = true;
                ++p;
            } else if ((c == '-' || c == '+') && p == begin) {
                ++p;
            } else {
                return -1;
            }
            if (++pieces > 6)
                return -1;
            key = key << 10 | token;
        }
        *packed = key;
        return marks ? pieces : 0;
    }

    void addTally(Tally& t)
    {
        if (t.pending == 0)
            return;
        for (int f = 0; f < m_out->formatCount; ++f) {
            FCReadingSurvey::FormFacts& facts = m_out->whole.marked[t.d][f];
            // As countBits counts: bits 0 to 4 facts 0 to 4, the passed
            // bits together fact 5.
            for (unsigned rest = t.bits[f]; rest != 0;) {
                int low = __builtin_ctz(rest);
                int i = low < kFormPassedShift ? low : kFormPassedShift;
                rest &= low < kFormPassedShift ? rest - 1 : 0u;
                facts.cells[i].count[t.place] += t.pending;
            }
        }
        t.pending = 0;
    }

    // Every tally into the counts, before they are read.
    void addTallies()
    {
        for (Tally& t : m_tallies)
            addTally(t);
    }

    // The form bits of a field with marks in every format.
    template <class T>
    void formsOf(T const* begin, T const* end, uint8_t* bits)
    {
        uint16_t key[FormCache::kMostTokens];
        int length = 0;
        uint64_t hash = 0;
        bool shaped = FormCache::shapeOf(begin, end, key, &length);
        uint8_t const* found = shaped ? m_cache.find(key, length, &hash) : nullptr;
        if (found) {
            memcpy(bits, found, kFCSurveyMostFormats);
            return;
        }
        memset(bits, 0, kFCSurveyMostFormats);
        ZBStringW text;
        bool bad = false;
        if (!fieldText(begin, end, true, text, &bad))
            return;
        for (int f = 0; f < m_out->formatCount; ++f) {
            double value = 0;
            int32_t kind = kFCCellEmpty;
            int32_t passed = kFCPassedNothing;
            FCNumberForm form;
            m_parsers[f].parseText(text.getChars(), &value, &kind, &passed, &form);
            bits[f] = formBits(kind, form, passed);
        }
        if (shaped)
            m_cache.keep(key, length, hash, bits);
    }

    // Counts a cell's form bits into facts at place; the first cell at a
    // place keeps its text and what format f reads it as.
    template <class Text>
    void countBits(FCReadingSurvey::FormFacts& facts, uint8_t bits, int place, int32_t column, Text const& text,
                   int f)
    {
        // The set bits alone, lowest first: bits 0 to 4 are facts 0 to 4,
        // the passed bits together fact 5.
        for (unsigned rest = bits; rest != 0;) {
            int low = __builtin_ctz(rest);
            int i = low < kFormPassedShift ? low : kFormPassedShift;
            rest &= low < kFormPassedShift ? rest - 1 : 0u;
            FCCellFact& fact = facts.cells[i];
            if (fact.count[place] != 0) {
                ++fact.count[place];
                continue;
            }
            ZBStringW shown = text();
            double value = 0;
            int32_t kind = kFCCellEmpty;
            m_parsers[f].parseText(shown.getChars(), &value, &kind);
            ++fact.count[place];
            fact.first[place] = factCell(m_line, column, kind, value, shown,
                                         kFCFormFactKinds[i] == kFCFactPassed ? bits >> kFormPassedShift : 0);
        }
    }

    // Feeds one field [begin, end) of reading d, read as f, to its counter
    // and its form facts.
    template <class R, class T>
    bool feed(int d, R& r, int32_t column, T const* begin, T const* end, Field const& f,
              CellScan const* scan = nullptr)
    {
        r.value |= f.kind != kFCCellEmpty;
        Chars const& decoded = m_text;
        auto text = [&]() {
            if (f.plain)
                return decodedText(begin, end);
            ZBStringW chars;
            chars.append(decoded.chars(), decoded.count);
            return trimmed(chars);
        };
        formFacts(d, column, begin, end, f.kind, f.form, f.passed, text);
        return r.counter.cell(column, f.kind, f.value, f.passed, f.form, f.plain ? nullptr : decoded.chars(),
                              f.plain ? static_cast<int>(end - begin) : decoded.count, text, f.plain ? nullptr : scan);
    }

    // Whether field [begin, end) of a reading of own delimiters glues
    // fields of another at a ';' (neither separator of the run's numbers),
    // of three characters or more, its ends no quote or blank: a text
    // whatever else it holds (readField), whose held count *held is the
    // one its characters give (heldCharacters). Read from its characters
    // as they stand: every character counted is ASCII.
    template <class T>
    bool glued(T const* begin, T const* end, uint8_t own, int* held) const
    {
        if ((own & 1) || m_parsers[0].decimalSeparator == L';' || m_parsers[0].thousandsSeparator == L';'
            || end - begin < 3)
            return false;
        auto blank = [](T c) { return c == T('"') || c == T(' ') || c == T('\t'); };
        if (blank(begin[0]) || blank(end[-1]))
            return false;
        CellScan scan;
        scan.countHeld(begin, static_cast<int>(end - begin));
        *held = scan.heldFor(own);
        int characters = 0; // not the bytes that continue one
        for (T const* p = begin; p < end; ++p)
            characters += sizeof(T) > 1 || (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
        return scan.held[0] > 0 && characters >= 3;
    }

    // The fields of [begin, end) at a reading's delimiter, each read and
    // fed to it; their count into *fields. own: its delimiters.
    template <class R, class T>
    bool readFields(int d, R& r, T const* begin, T const* end, bool textGoesOn, int* fields)
    {
        LineFields<T> split(begin, end, r.delimiters, r.merge);
        T const* q;
        T const* fieldEnd;
        Field f;
        while (split.next(&q, &fieldEnd)) {
            int column = (*fields)++;
            int held = 0;
            if (column > 0 && m_line > 0 && glued(q, fieldEnd, r.delimiters.own, &held)) {
                r.value = true;
                auto text = [&]() { return trimmed(decodedText(q, fieldEnd, textGoesOn || fieldEnd < end)); };
                r.counter.gluedCell(column, held, text);
                continue;
            }
            // The held counts the field's reading finds serve its facts.
            if (!readField(q, fieldEnd, textGoesOn || fieldEnd < end, r.delimiters.own, f, m_fieldScan)) {
                if (m_failed)
                    return false;
                continue;
            }
            if (!feed(d, r, column, q, fieldEnd, f, &m_fieldScan))
                return false;
        }
        return true;
    }

    // Reading d of a line: its fields, each read, then the line's facts.
    bool readLine(int d, Reading<C>& r, int32_t line, C const* begin, C const* end, bool textGoesOn)
    {
        r.begin(line, begin, end);
        int fields = 0;
        if (!findChar(begin, end, C(kFCSurveyCharacters[d]))) {
            // The line is one field: read once for every reading whose
            // delimiter it does not hold (whose own delimiters it holds
            // none of either).
            if (!oneField(begin, end, textGoesOn) || !feedOne(d, r, begin, end))
                return false;
            fields = 1;
        } else if (!readFields(d, r, begin, end, textGoesOn, &fields)) {
            return false;
        }
        return r.end(line, begin, end, fields);
    }

    // The line [begin, end) read as one field, once for every reading
    // that reads it so, with what its characters tell. False when memory
    // ran out.
    bool oneField(C const* begin, C const* end, bool textGoesOn)
    {
        if (!m_oneDone) {
            m_oneDone = true;
            m_oneHolds = readField(begin, end, textGoesOn, 0, m_one, m_oneScan);
            if (m_oneHolds && !m_one.plain) {
                if (!charsOf(m_text, m_oneText))
                    return false;
                m_oneScan.scanWords(m_one.kind, m_one.value, m_oneText.chars());
            }
        }
        return !m_failed;
    }

    // The line read as one field (oneField), where it holds something, fed
    // to reading d as its characters [begin, end). False when memory ran
    // out.
    template <class R, class T>
    bool feedOne(int d, R& r, T const* begin, T const* end)
    {
        if (!m_oneHolds)
            return true;
        if (!m_one.plain && !charsOf(m_oneText, m_text))
            return false;
        return feed(d, r, 0, begin, end, m_one, &m_oneScan);
    }

    // The spreadsheet's reading of a line: the line as a spreadsheet saves
    // it with tabs, read at its tabs.
    bool readSaved(int32_t line, C const* begin, C const* end, bool textGoesOn)
    {
        Reading<wchar_t>& r = *m_quoted;
        if (!findChar(begin, end, C(',')) && !findChar(begin, end, C('"')) && !findChar(begin, end, C('\t'))
            && (textGoesOn || !cutTail(begin, end))) {
            // Saved with tabs, a line of no comma, quote or tab is itself,
            // one field, which the other readings may have read already.
            if (!oneField(begin, end, textGoesOn))
                return false;
            if (m_oneHolds && !m_one.plain ? !charsOf(m_oneText, m_wide) : !charsOf(begin, end, m_wide))
                return fail();
            wchar_t const* from = m_wide.chars();
            wchar_t const* to = from + m_wide.count;
            r.begin(line, from, to);
            return feedOne(kFCSurveyQuotedCommas, r, from, to) && r.end(line, from, to, 1);
        }
        if (!charsOf(begin, end, m_wide) || !m_saved.room(m_wide.count))
            return false;
        m_saved.end(FCRawSheet::tabSavedLine(m_wide.chars(), m_wide.count, L',', m_saved.block.data));
        wchar_t const* from = m_saved.chars();
        wchar_t const* to = from + m_saved.count;
        r.begin(line, from, to);
        int fields = 0;
        return readFields(kFCSurveyQuotedCommas, r, from, to, textGoesOn, &fields)
               && r.end(line, from, to, fields);
    }

    // The counts of the head's lines.
    template <class Counter>
    void snapshot(Counter const& own)
    {
        addTallies();
        FCReadingSurvey::Part& head = m_out->head;
        readingFacts(head);
        for (int d = 0; d <= kFCSurveyDelimiters; ++d) {
            head.unmarked[d] = m_out->whole.unmarked[d];
            for (int f = 0; f < m_out->formatCount; ++f)
                head.marked[d][f] = m_out->whole.marked[d][f];
        }
        own.snapshot(&head.own);
    }

    // The facts of every reading counted, of the lines read so far, into
    // part.
    void readingFacts(FCReadingSurvey::Part& part) const
    {
        for (int d = 0; d < kFCSurveyDelimiters; ++d) {
            if (m_readings[d])
                m_readings[d]->counter.snapshot(&part.base[d]);
        }
        m_quoted->counter.snapshot(&part.base[kFCSurveyQuotedCommas]);
    }

    FCReadingSurvey* m_out;
    bool m_failed = false;
    bool m_savedOn = true;    // the spreadsheet's reading is counted
    bool m_runCommas = false; // the run reads commas alone
    bool m_shared = false;    // the line read is the spreadsheet's as the run reads it
    int32_t m_headLines;      // the lines of the head, whose counts are kept apart
    int32_t m_lines = 0;      // the lines read
    int32_t m_line = 0;
    Reading<C>* m_readings[kFCSurveyDelimiters] = {};
    Reading<wchar_t>* m_quoted = nullptr; // the spreadsheet's reading
    FCRawSheetParser m_parsers[kFCSurveyMostFormats];
    FormCache m_cache;
    Tally m_tallies[32];
    Tally* m_lastTally = m_tallies; // the last one added to
    Chars m_text;  // the field read, as characters
    Chars m_wide;  // the line read, as characters
    Chars m_saved; // the line as a spreadsheet saves it with tabs
    // The line read as one field, for every reading whose delimiter it
    // does not hold.
    bool m_oneDone = false;
    bool m_oneHolds = false;
    Field m_one;
    Chars m_oneText;
    CellScan m_oneScan;
    CellScan m_fieldScan; // of the field read
};

// Reads the lines of a text one by one into a sheet (or, without one, into
// nothing but the counts and facts): splits each into fields, reads every
// field through the parser, and counts what it sees into *shape.
//
// The sheet's columns are the most fields of any line, but a row stores
// only its cells up to its last field that holds something, and a line
// without such a field stores nothing: the rows of empty lines are made
// only when a later line holds something (empty lines after the table make
// none), and then cost the row list's pointer each.
template <class C>
class LineReader {
public:
    // stable: the lines read stay where they are until the text is read;
    // survey: the survey of the other readings that counts beside the
    // reader (null for none; needs shape).
    LineReader(FCRawSheet* sheet, FCRawSheetParser& parser, Delimiters const& delimiters, bool merge, bool invariant,
               FCTextShape* shape, bool stable, Survey<C>* survey = nullptr)
        : m_sheet(sheet), m_parser(parser), m_delimiters(delimiters), m_merge(merge), m_invariant(invariant),
          m_shape(shape), m_facts(shape, stable, delimiters.own), m_survey(shape ? survey : nullptr)
    {
    }

    // Reads the next line, [p, lineEnd) without its end, past the
    // byte-order marks at its start; textGoesOn: more of the text follows
    // the line. False when memory ran out.
    bool line(C const* p, C const* lineEnd, bool textGoesOn)
    {
        p = zbLineStart(p, lineEnd);
        // The fields are counted in a first walk over the line, which keeps
        // nothing of them: a line of empty fields costs no memory.
        C const* q;
        C const* fieldEnd;
        bool value = false;
        int last = -1; // the last field that holds something
        int fieldCount = 0;
        if (m_delimiters.single != 0 && !m_merge) {
            // Fields between single delimiters: one more than the
            // delimiters, the last that holds something the one before
            // the delimiters that end the line.
            C const single = C(m_delimiters.single);
            size_t delimiters = size_t(std::count(p, lineEnd, single));
            if (delimiters >= size_t(INT_MAX - 1))
                return false;
            fieldCount = static_cast<int>(delimiters) + 1;
            C const* end = lineEnd;
            while (end > p && end[-1] == single)
                --end;
            if (end > p)
                last = fieldCount - 1 - static_cast<int>(lineEnd - end);
        } else {
            LineFields<C> counted(p, lineEnd, m_delimiters, m_merge);
            while (counted.next(&q, &fieldEnd)) {
                if (fieldCount == INT_MAX - 1)
                    return false;
                if (fieldEnd > q)
                    last = fieldCount;
                ++fieldCount;
            }
        }
        if (m_sheet) {
            if (fieldCount > m_sheet->columnCount)
                m_sheet->columnCount = fieldCount;
            if (last >= 0) {
                if (m_line >= m_sheet->rowCount) {
                    // The empty lines before this one, and this one: rows
                    // that store nothing yet.
                    int rowsBefore = m_sheet->rowCount;
                    m_sheet->insertRows(rowsBefore, m_line + 1 - rowsBefore);
                    if (m_sheet->rowCount == rowsBefore)
                        return false;
                }
                // The row's cells are made at once, at their number.
                if (!m_sheet->getCell(m_line, last))
                    return false;
            }
        }
        bool facts = m_facts.on();
        if (facts)
            m_facts.beginLine(m_line, p, lineEnd);
        // (Only a load that counts facts, which has a shape, asks.)
        bool quoted = m_shape && findChar(p, lineEnd, C('"'));
        if (quoted)
            quotedBreak(p, lineEnd);
        if (m_survey)
            m_survey->beginLine(m_line, p, lineEnd);

        LineFields<C> fields(p, lineEnd, m_delimiters, m_merge);
        FCNumberForm form;
        FCNumberForm* formRead = facts ? &form : nullptr;
        for (int j = 0; j <= last && fields.next(&q, &fieldEnd); ++j) {
            if (fieldEnd <= q)
                continue;
            double number;
            if (!m_invariant && m_parser.parsePlainNumber(q, fieldEnd, &number, formRead)) {
                // A plain number, read where it lies: the new cell takes
                // the text and the number setCellText would give it,
                // without the text being decoded and parsed again.
                if (m_sheet) {
                    Cell* cell = m_sheet->getCell(m_line, j);
                    if (!storePlainText(q, fieldEnd, cell))
                        return false;
                    cell->value = number;
                    cell->kind = kFCCellNumber;
                }
                value = true;
                if (!facts)
                    continue;
                if (quoted && quotedAtOneEnd(q, fieldEnd)) {
                    if (!quotedHalfFacts(j, q, fieldEnd, number, form))
                        return false;
                    continue;
                }
                // Counted apart from the decoded cells below, with no
                // characters: the compiler then makes the counts of a plain
                // number a road of their own. The field's bounds are copied:
                // the loop keeps its own in registers.
                auto text = [q, fieldEnd]() { return decodedText(q, fieldEnd); };
                int length = static_cast<int>(fieldEnd - q);
                if (!m_facts.cell(j, kFCCellNumber, number, kFCPassedNothing, form, nullptr, length, text)
                    || (m_survey
                        && !m_survey->ownCell(j, q, fieldEnd, kFCCellNumber, number, kFCPassedNothing, form, nullptr,
                                              length, text)))
                    return false;
                continue;
            }
            bool bad;
            if (!fieldText(q, fieldEnd, textGoesOn || fieldEnd < lineEnd, m_text, &bad))
                return false;
            if (m_text.isEmpty())
                continue;
            int32_t passed = kFCPassedNothing;
            int32_t kind;
            Cell* cell = m_sheet ? m_sheet->getCell(m_line, j) : nullptr;
            if (cell) {
                // A narrow field's decoded text may take the shortcut its
                // bytes could not (a minus sign, a no-break space); a wide
                // one, offered to it as it is, fails it again.
                m_sheet->setCellText(cell, m_text, m_invariant, &passed, formRead);
                kind = cell->kind;
                number = cell->value;
            } else {
                ZBStringW parsed = m_text;
                m_parser.parseCell(parsed, &number, &kind, m_invariant, &passed, formRead);
            }
            value |= kind != kFCCellEmpty;
            if (facts) {
                auto text = [this]() { return trimmed(m_text); };
                wchar_t const* chars = m_text.getChars();
                int length = m_text.getLength();
                if (!m_facts.cell(j, kind, number, passed, form, chars, length, text)
                    || (m_survey && !m_survey->ownCell(j, q, fieldEnd, kind, number, passed, form, chars, length, text)))
                    return false;
            }
            // Only a field that holds bytes of another encoding is walked
            // again for them.
            if constexpr (sizeof(C) == 1) {
                if (bad && m_shape)
                    badBytes(p, q, fieldEnd, textGoesOn || fieldEnd < lineEnd, j, kind, number);
            }
        }
        if (m_facts.on() && !m_facts.endLine(m_line, p, lineEnd, value, fieldCount))
            return false;
        if (m_survey && !m_survey->endLine(m_line, p, lineEnd, textGoesOn, fieldCount, m_facts))
            return false;
        if (m_line == INT_MAX - 1)
            return false;
        ++m_line;
        return true;
    }

    // The text is read.
    void finish()
    {
        if (m_facts.on())
            m_facts.finish();
        if (m_survey)
            m_survey->finish(m_facts);
    }

private:
    // The facts of a plain number in field j ([q, fieldEnd)) with a double
    // quote at one end only: they read its characters, which open or close
    // the quote, as they read a text's. Out of line: few fields are such.
    __attribute__((noinline)) bool quotedHalfFacts(int32_t j, C const* q, C const* fieldEnd, double number,
                                                   FCNumberForm const& form)
    {
        // A plain number's characters are ASCII where narrow.
        wchar_t chars[kFCNumberBufferChars + 1];
        *std::copy(q, fieldEnd, chars) = 0;
        int length = static_cast<int>(fieldEnd - q);
        auto text = [q, fieldEnd]() { return decodedText(q, fieldEnd); };
        return m_facts.cell(j, kFCCellNumber, number, kFCPassedNothing, form, chars, length, text)
               && (!m_survey
                   || m_survey->ownCell(j, q, fieldEnd, kFCCellNumber, number, kFCPassedNothing, form, chars, length,
                                        text));
    }

    // A line that holds a double quote: where its quotes are odd, its last
    // one opens a field (at the line's start or after a delimiter) and a
    // later line's first one ends a field (before a delimiter or the
    // line's end), a quoted cell holds the line break between them.
    __attribute__((noinline)) void quotedBreak(C const* begin, C const* end)
    {
        auto delimits = [](C c) { return fcHeldDelimiterBit(c) != 0; };
        int quotes = 0;
        C const* first = nullptr;
        C const* last = nullptr;
        for (C const* q = begin; q < end; ++q) {
            if (*q != C('"'))
                continue;
            ++quotes;
            first = first ? first : q;
            last = q;
        }
        if (quotes % 2 == 0)
            return;
        if (m_breakOpen < 0) {
            C const* before = last;
            while (before > begin && before[-1] == C(' '))
                --before;
            if (before == begin || delimits(before[-1]))
                m_breakOpen = m_line;
            return;
        }
        C const* after = first + 1;
        while (after < end && *after == C(' '))
            ++after;
        if (after < end && !delimits(*after))
            return;
        FCTextShape& shape = *m_shape;
        if (shape.quotedBreaks++ == 0) {
            shape.breakOpens = m_breakOpen;
            shape.breakCloses = m_line;
        }
        m_breakOpen = -1;
    }

    // Counts into *m_shape the bytes of the field [begin, end) of the line
    // that starts at line that are no part of a UTF-8 character (the
    // decoder's malformed sequences, and a sequence the field's end cuts
    // where the text goes on), and the field's cell, read as kind and
    // value from m_text, where a digit stands after such a byte and a digit
    // before it: its number ends at the byte.
    __attribute__((noinline)) void badBytes(char const* line, char const* begin, char const* end, bool goesOn,
                                            int32_t column, int32_t kind, double value)
    {
        int length = static_cast<int>(end - begin);
        int64_t bad = 0;
        int first = -1;
        bool digitBefore = false; // a digit before the byte that may end a number
        bool ends = false;        // a byte after a digit
        bool digitAfter = false;  // a digit after it
        for (int at = 0; at < length;) {
            bool malformed;
            int n = zbx_utf8_next(begin + at, length - at, &malformed);
            if (n == 0) {
                // Cut by the field's end: read as '?' where the text goes on.
                if (goesOn) {
                    bad += length - at;
                    first = first < 0 ? at : first;
                }
                break;
            }
            if (malformed) {
                bad += n;
                first = first < 0 ? at : first;
                ends |= digitBefore;
            } else if (n == 1 && fcIsDigit(begin[at])) {
                digitBefore = true;
                digitAfter |= ends;
            }
            at += n;
        }
        if (bad == 0)
            return;
        FCTextShape& shape = *m_shape;
        if (shape.badBytes == 0) {
            shape.badLine = m_line;
            shape.badByte = static_cast<int32_t>(begin - line) + first;
            shape.badValue = static_cast<unsigned char>(begin[first]);
        }
        shape.badBytes += bad;
        if (kind != kFCCellNumber || !digitAfter)
            return;
        if (shape.badCuts++ == 0) {
            shape.firstBadCut = factCell(m_line, column, kind, value, trimmed(m_text));
        }
    }

    FCRawSheet* m_sheet;
    FCRawSheetParser& m_parser;
    Delimiters const& m_delimiters;
    bool m_merge;
    bool m_invariant;
    FCTextShape* m_shape;
    FactCounter<C> m_facts;
    Survey<C>* m_survey;
    ZBStringW m_text;
    int32_t m_line = 0;
    int32_t m_breakOpen = -1; // the line whose last quote opened a field not closed yet (quotedBreak)
};

// Loads the text [begin, end) into the sheet, past the byte-order marks at
// its start: a mark is no character of the first cell, and a text of marks
// alone loads as the empty text. What was seen of the text goes to *shape
// when given. False when memory ran out.
template <class C>
bool loadWhole(FCRawSheet& sheet, C const* begin, C const* end, Delimiters const& delimiters, ZBStringW const& set,
               bool merge, bool invariant, FCTextShape* shape, bool survey)
{
    begin = zbLineStart(begin, end);
    if (begin == end)
        return true;
    FCTextShape seen;
    C const* stop = findStop(begin, end);
    // The head first: the survey keeps the counts of its lines.
    if (shape)
        headText(begin, stop, &seen);
    ZBRef<FCReadingSurvey> surveyed;
    Survey<C>* counting = nullptr;
    if (shape && survey) {
        surveyed = new FCReadingSurvey;
        unsigned present = 0;
        for (int d = 0; d < kFCSurveyDelimiters; ++d) {
            C c = C(d == kFCSurveyQuotedCommas ? L'"' : kFCSurveyCharacters[d]);
            present |= findChar(begin, end, c) ? 1u << d : 0u;
        }
        counting = surveyed ? new Survey<C>(sheet.parser, set, merge, true, seen.headLines, surveyed, present)
                            : nullptr;
        if (!counting || counting->failed()) {
            delete counting;
            return false;
        }
    }
    LineReader<C> reader(&sheet, sheet.parser, delimiters, merge, invariant, shape ? &seen : nullptr, true, counting);
    bool loaded = true;
    for (C const* p = begin; loaded;) {
        C const* lineFeed = findChar(p, stop, C('\n'));
        C const* lineEnd = lineFeed ? lineFeed : stop;
        if (lineEnd > p && lineEnd[-1] == C('\r'))
            --lineEnd;
        loaded = reader.line(p, lineEnd, lineEnd < end);
        // The end of the range, not the stop: a zero right after a line
        // feed still makes one more (empty) line, as the text would.
        if (!lineFeed || lineFeed + 1 >= end)
            break;
        p = lineFeed + 1;
    }
    if (loaded)
        reader.finish();
    delete counting;
    if (!loaded)
        return false;
    if (shape) {
        measureShape(begin, end, &seen);
        seen.survey = surveyed;
        *shape = seen;
    }
    return true;
}

} // namespace

int FCRawSheet::ruleCharacters(wchar_t const* text)
{
    int n = 0;
    for (wchar_t const* p = text; *p; ++p) {
        // Colons are markdown's alignment; the last three draw boxes.
        wchar_t c = *p;
        if (c == L'-' || c == L'=' || c == L'+' || c == L'|' || c == L':' || c == L'_' || c == L'~' || c == L'*'
            || c == 0x2500 || c == 0x2502 || c == 0x253C)
            ++n;
        else if (!iswspace(static_cast<wint_t>(*p)))
            return 0;
    }
    return n;
}

wchar_t const* FCRawSheet::alignedChars(void const* data, size_t count, ZBTArray<wchar_t>& copy)
{
    if (reinterpret_cast<uintptr_t>(data) % alignof(wchar_t) == 0)
        return static_cast<wchar_t const*>(data);
    // Characters are read in place only where they are aligned.
    if (count > size_t(INT32_MAX))
        return nullptr;
    copy.setSize(static_cast<int>(count));
    if (copy.count != static_cast<int>(count))
        return nullptr;
    memcpy(copy.data, data, count * sizeof(wchar_t));
    return copy.data;
}

namespace {

// The names of months and their first letters as tools write them, in
// English, German, French, Spanish, Italian and Dutch, lower case.
wchar_t const* const kMonthWords[] = {
    L"jan", L"january", L"feb", L"february", L"mar", L"march", L"apr", L"april", L"may", L"jun", L"june", L"jul",
    L"july", L"aug", L"august", L"sep", L"sept", L"september", L"oct", L"october", L"nov", L"november", L"dec",
    L"december", L"j\u00e4n", L"j\u00e4nner", L"januar", L"februar", L"m\u00e4r", L"m\u00e4rz", L"mai", L"juni",
    L"juli", L"okt", L"oktober", L"dez", L"dezember", L"janv", L"janvier", L"f\u00e9v", L"f\u00e9vr", L"f\u00e9vrier",
    L"mars", L"avr", L"avril", L"juin", L"juil", L"juillet", L"ao\u00fbt", L"septembre", L"octobre", L"novembre",
    L"d\u00e9c", L"d\u00e9cembre", L"ene", L"enero", L"febrero", L"marzo", L"abr", L"abril", L"mayo", L"junio",
    L"julio", L"ago", L"agosto", L"septiembre", L"octubre", L"noviembre", L"dic", L"diciembre", L"gen", L"gennaio",
    L"febbraio", L"mag", L"maggio", L"giu", L"giugno", L"lug", L"luglio", L"set", L"settembre", L"ott", L"ottobre",
    L"dicembre", L"mrt", L"maart", L"mei", L"januari", L"februari", L"augustus"};

// The words of periods by their number (a quarter, a half, a fiscal year;
// a day, a week, a month, a period or a year), lower case.
wchar_t const* const kNumberedWords[] = {L"q", L"h",   L"fy",  L"m",  L"mo",   L"month",  L"d", L"day",  L"w",
                                         L"wk", L"kw", L"cw", L"week", L"p", L"period", L"y", L"yr", L"year"};

// What a word of a cell names among the periods' words, found among them
// sorted once: a cell of text costs a few comparisons whatever the number
// of words.
enum PeriodWord { kNoPeriodWord, kMonthWord, kNumberedWord };

PeriodWord periodWord(wchar_t const* word)
{
    struct Entry {
        wchar_t const* word;
        PeriodWord kind;
    };
    constexpr size_t kMonths = sizeof kMonthWords / sizeof *kMonthWords;
    constexpr size_t kNumbered = sizeof kNumberedWords / sizeof *kNumberedWords;
    static std::array<Entry, kMonths + kNumbered> const sorted = [] {
        std::array<Entry, kMonths + kNumbered> entries;
        for (size_t i = 0; i < kMonths; ++i)
            entries[i] = {kMonthWords[i], kMonthWord};
        for (size_t i = 0; i < kNumbered; ++i)
            entries[kMonths + i] = {kNumberedWords[i], kNumberedWord};
        std::sort(entries.begin(), entries.end(),
                  [](Entry const& a, Entry const& b) { return wcscmp(a.word, b.word) < 0; });
        return entries;
    }();
    auto at = std::lower_bound(sorted.begin(), sorted.end(), word,
                               [](Entry const& e, wchar_t const* w) { return wcscmp(e.word, w) < 0; });
    return at != sorted.end() && wcscmp(at->word, word) == 0 ? at->kind : kNoPeriodWord;
}

// The letters of a word from p, in lower case, into word (at most most - 1
// of them); the end of the word, or the letter after the first most - 1
// where it is longer (no period's word is).
wchar_t const* lowerWord(wchar_t const* p, wchar_t* word, int most)
{
    int n = 0;
    for (; *p && iswalpha(static_cast<wint_t>(*p)); ++p) {
        if (n == most - 1)
            return p + 1;
        word[n++] = static_cast<wchar_t>(towlower(static_cast<wint_t>(*p)));
    }
    word[n] = 0;
    return p;
}

// Whether p, past spaces and marks (a dot, a dash, a slash, an apostrophe),
// ends, or holds a number of one to four digits and then ends.
bool endsOrYear(wchar_t const* p)
{
    while (*p == L' ' || *p == L'.' || *p == L'-' || *p == L'/' || *p == L'\'' || *p == L',')
        ++p;
    int digits = 0;
    while (fcIsDigit(*p)) {
        ++digits;
        ++p;
    }
    while (*p == L' ')
        ++p;
    return *p == 0 && digits <= 4;
}

} // namespace

bool FCRawSheet::isPeriod(int32_t kind, double value, wchar_t const* chars)
{
    if (kind == kFCCellDate)
        return true;
    if (kind == kFCCellNumber)
        return isYear(value);
    if (kind != kFCCellText || !chars)
        return false;
    wchar_t const* p = chars;
    while (*p == L' ' || *p == L'"')
        ++p;
    // A year first: "2024-03", "2023 Q1".
    int digits = 0;
    while (fcIsDigit(p[digits]))
        ++digits;
    if (digits == 4) {
        wchar_t const* q = p + 4;
        if ((*q == L'-' || *q == L'/') && fcIsDigit(q[1])) {
            int month = q[1] - L'0';
            if (fcIsDigit(q[2]))
                month = month * 10 + (q[2] - L'0');
            return month >= 1 && month <= 12;
        }
        while (*q == L' ' || *q == L'-' || *q == L'/')
            ++q;
        p = q;
    } else if (digits > 0) {
        return false;
    }
    // A quarter, a half, a fiscal year; a day, a week, a month, a period
    // or a year by its number; or a month by its name.
    wchar_t word[16];
    wchar_t const* after = lowerWord(p, word, 16);
    if (after == p)
        return false;
    PeriodWord found = after - p < 16 ? periodWord(word) : kNoPeriodWord;
    if (found == kNumberedWord) {
        wchar_t const* q = after;
        while (*q == L' ')
            ++q;
        int n = 0;
        int number = 0;
        while (fcIsDigit(q[n]) && n < 5) {
            number = number * 10 + (q[n] - L'0');
            ++n;
        }
        if (n == 0)
            return false;
        bool inRange = word[0] == L'q' ? number >= 1 && number <= 4
                       : word[0] == L'h' ? number >= 1 && number <= 2
                       : word[0] == L'f' ? n == 2 || n == 4
                                         : number >= 0 && n <= 4;
        return inRange && endsOrYear(q + n);
    }
    return found == kMonthWord && endsOrYear(after);
}

int FCRawSheet::heldCharacters(wchar_t const* text, int length)
{
    return ::heldCharacters(text, length, 0);
}

bool FCRawSheet::isNoteText(wchar_t const* text)
{
    bool letters = false;
    bool marks = false;
    for (wchar_t const* p = text; *p && !(letters && marks); ++p) {
        wchar_t c = *p;
        if (static_cast<unsigned>(c) < 0x80)
            letters |= static_cast<unsigned>((c | 0x20) - L'a') < 26;
        else
            letters |= iswalpha(static_cast<wint_t>(c)) != 0;
        marks |= c == L' ' || c == L'(' || c == L':';
    }
    return letters && marks;
}

int32_t FCReadingSurvey::formatOf(wchar_t decimalSeparator, wchar_t thousandsSeparator) const
{
    for (int f = 0; f < formatCount; ++f) {
        if (decimal[f] == decimalSeparator && thousands[f] == thousandsSeparator)
            return f;
    }
    return -1;
}

void FCReadingSurvey::facts(int32_t delimiter, int32_t format, bool headPart, FCReadFacts const& own,
                            FCReadFacts* out) const
{
    Part const& part = headPart ? head : whole;
    *out = delimiter < 0 ? own : part.base[delimiter];
    if (delimiter < 0 && format == 0)
        return;
    int d = delimiter < 0 ? kFCSurveyDelimiters : delimiter;
    if (format != 0) {
        // The first cells as this format reads them.
        FCRawSheetParser reads;
        reads = parser;
        reads.setSeparators(decimal[format], thousands[format]);
        for (int k = 0; k < kFCFactKinds; ++k) {
            for (int place = 0; place < kFCPlaces; ++place) {
                FCFactCell& first = out->cells[k].first[place];
                if (out->cells[k].count[place] > 0 && first.kind == kFCCellNumber)
                    reads.parseText(first.text.getChars(), &first.value, &first.kind);
            }
        }
    }
    FormFacts const& unmarked = part.unmarked[d];
    FormFacts const& marked = part.marked[d][format];
    // The facts of the form: those of the cells without a mark, which read
    // alike in every format, and those of the others in this format.
    for (int i = 0; i < kFCFormFacts; ++i) {
        FCCellFact& fact = out->cells[kFCFormFactKinds[i]];
        FCCellFact const& a = unmarked.cells[i];
        FCCellFact const& b = marked.cells[i];
        for (int place = 0; place < kFCPlaces; ++place) {
            fact.count[place] = a.count[place] + b.count[place];
            FCFactCell const* first = nullptr;
            if (a.count[place] > 0)
                first = &a.first[place];
            if (b.count[place] > 0
                && (!first || b.first[place].line < first->line
                    || (b.first[place].line == first->line && b.first[place].column < first->column)))
                first = &b.first[place];
            fact.first[place] = first ? *first : FCFactCell();
        }
    }
}

int32_t FCReadFacts::tableWidth() const
{
    int32_t width = 0;
    int64_t most = 0;
    for (int i = 0; i < widthCount; ++i) {
        FCLineWidth const& w = widths[i];
        if (w.lines > most || (w.lines == most && w.width > width)) {
            width = w.width;
            most = w.lines;
        }
    }
    // The first full line names the columns: a column it names is the
    // table's though most lines leave it empty.
    int32_t header = firstFull >= 0 ? firstFullWidth : 0;
    return most > 0 && width > header ? width : header;
}

int32_t FCReadFacts::widestLine() const
{
    int32_t widest = firstFull >= 0 ? firstFullWidth : rows > 0 ? 1 : 0;
    for (int i = 0; i < widthCount; ++i)
        widest = widths[i].width > widest ? widths[i].width : widest;
    return widest;
}

int64_t FCReadFacts::wideLines(int32_t* first, int32_t* width, ZBStringW* text) const
{
    int32_t table = tableWidth();
    int64_t lines = 0;
    FCLineWidth const* shown = nullptr;
    for (int i = 0; i < widthCount; ++i) {
        FCLineWidth const& w = widths[i];
        if (w.width <= table)
            continue;
        lines += w.lines;
        if (!shown || w.first < shown->first)
            shown = &w;
    }
    if (shown) {
        *first = shown->first;
        *width = shown->width;
        *text = shown->text;
    }
    return lines;
}

int64_t FCCellFact::cells(bool titleRow, bool titleColumn) const
{
    return count[kFCPlaceInside] + (titleRow ? 0 : count[kFCPlaceRow]) + (titleColumn ? 0 : count[kFCPlaceColumn])
           + (titleRow || titleColumn ? 0 : count[kFCPlaceCorner]);
}

FCFactCell const* FCCellFact::firstCell(bool titleRow, bool titleColumn) const
{
    FCFactCell const* found = nullptr;
    for (int place = 0; place < kFCPlaces; ++place) {
        if (count[place] == 0 || ((place & kFCPlaceRow) && titleRow) || ((place & kFCPlaceColumn) && titleColumn))
            continue;
        FCFactCell const& cell = first[place];
        if (!found || cell.line < found->line || (cell.line == found->line && cell.column < found->column))
            found = &cell;
    }
    return found;
}

struct FCLineScan::Reader {
    FCRawSheetParser parser;
    Delimiters delimiters;
    FCTextShape shape;
    ZBRef<FCReadingSurvey> surveyed;
    Survey<wchar_t>* counting = nullptr;
    LineReader<wchar_t> reader;

    // surveyHead: the head's lines where the scan surveys the other
    // readings; -1 for none; present: what the text may hold.
    Reader(FCRawSheetParser const& settings, ZBStringW const& set, bool merge, int32_t surveyHead, unsigned present)
        : delimiters(set, true),
          surveyed(surveyHead >= 0 ? new FCReadingSurvey : nullptr),
          counting(surveyed ? new Survey<wchar_t>(settings, set, merge, false, surveyHead, surveyed, present) : nullptr),
          reader(nullptr, parser, delimiters, merge, false, &shape, false, counting)
    {
        parser = settings;
    }
    ~Reader() { delete counting; }

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }
};

FCLineScan::FCLineScan(FCRawSheetParser const& parser, ZBStringW const& delimiters, bool merge, int32_t surveyHead,
                       unsigned present)
    : m_reader(new Reader(parser, delimiters, merge, surveyHead, present))
{
    // Memory ran out for the reader or for the survey asked for.
    m_failed = !m_reader || m_reader->delimiters.failed
               || (surveyHead >= 0 && (!m_reader->counting || m_reader->counting->failed()));
}

FCLineScan::~FCLineScan()
{
    delete m_reader;
}

bool FCLineScan::line(wchar_t const* chars, int length)
{
    if (m_failed)
        return false;
    m_failed = !m_reader->reader.line(chars, chars + length, true);
    return !m_failed;
}

bool FCLineScan::finish(FCTextShape* shape, int32_t* rows, int32_t* columns)
{
    if (m_failed)
        return false;
    m_reader->reader.finish();
    m_reader->shape.survey = m_reader->surveyed;
    *shape = m_reader->shape;
    // The scan reads every line's facts: the rows and columns are theirs.
    *rows = shape->facts.rows;
    *columns = shape->facts.fields;
    return true;
}

bool FCRawSheet::loadText(void const* text, size_t size, ZBStringW const& delimiters, bool merge, bool wide,
                          bool invariant, bool detectTitles, FCTextShape* shape, bool survey)
{
    clear();
    FCTextShape seen;
    bool loaded = true;
    if (text && size > size_t(INT32_MAX)) {
        // Sizes are 32-bit counts throughout; a longer text is not split.
        loaded = false;
    } else if (text && (wide ? size >= 4 : size > 0)) {
        Delimiters set(delimiters, wide);
        FCTextShape* into = shape ? &seen : nullptr;
        if (set.failed) {
            loaded = false;
        } else if (wide) {
            size_t n = size / 4;
            ZBTArray<wchar_t> aligned;
            wchar_t const* chars = alignedChars(text, n, aligned);
            loaded = chars && loadWhole(*this, chars, chars + n, set, delimiters, merge, invariant, into, survey);
        } else {
            char const* chars = static_cast<char const*>(text);
            loaded = loadWhole(*this, chars, chars + size, set, delimiters, merge, invariant, into, survey);
        }
    }
    if (shape) {
        *shape = loaded ? seen : FCTextShape();
        if (!loaded) {
            shape->rowsBeforeFailure = rowCount;
            shape->columnsBeforeFailure = columnCount;
        }
    }
    if (!loaded) {
        // Half a table would be charted as if it were the data.
        clear();
        return false;
    }
    removeTrailingEmptyRows();
    trimTexts();
    if (detectTitles)
        this->detectTitles(true);
    return true;
}

bool FCRawSheet::loadTextFile(ZBStringW const& path, ZBStringW const& delimiters, bool merge, bool wide,
                              bool detectTitles, int* status, FCTextShape* shape)
{
    if (shape)
        *shape = FCTextShape();
    ZBTArray<char> buffer;
    int read = readTextFile(path, wide, buffer);
    if (read == kFCTextRead && !loadText(buffer.data, size_t(buffer.count), delimiters, merge, wide, false,
                                         detectTitles, shape))
        read = kFCTextNoMemory;
    if (status)
        *status = read;
    return read == kFCTextRead;
}

wchar_t const* fcTextStatusCause(int status)
{
    // By status (kFCText*), from kFCTextMissing on.
    static wchar_t const* const kCauses[] = {L"no such file",      L"it is a directory", L"it is empty",
                                             L"it cannot be read", L"it is too long",    L"out of memory"};
    return status >= kFCTextMissing && status <= kFCTextNoMemory ? kCauses[status - kFCTextMissing]
                                                                 : L"it cannot be read";
}

int FCRawSheet::readTextFile(ZBStringW const& path, bool wide, ZBTArray<char>& out)
{
    out.clear();
    FILE* file = zbx_fopen_rb(path.getChars());
    if (!file)
        return errno == ENOENT || errno == ENOTDIR ? kFCTextMissing : kFCTextUnreadable;
    int status = readStream(file, wide, out);
    zbx_fclose(file);
    if (status == kFCTextRead) {
        // A file of a byte-order mark alone holds no text, as an empty one.
        size_t unit = wide ? sizeof(wchar_t) : 1;
        size_t units = (size_t(out.count) - unit) / unit;
        size_t mark = wide ? zbByteOrderMarkLength(reinterpret_cast<wchar_t const*>(out.data), units)
                           : zbByteOrderMarkLength(out.data, units);
        if (mark > 0 && mark == units) {
            out.clear();
            status = kFCTextEmpty;
        }
    }
    return status;
}

int FCRawSheet::readStream(FILE* stream, bool wide, ZBTArray<char>& out)
{
    out.clear();
    // The bytes a regular file holds from the position on; -1 when the
    // stream does not tell (a pipe, a terminal, a device).
    int64_t expected = -1;
    struct stat64 info;
    if (fstat64(fileno(stream), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return kFCTextDirectory;
        if (S_ISREG(info.st_mode)) {
            int64_t position = ftello64(stream);
            expected = int64_t(info.st_size) - (position > 0 ? position : 0);
            if (expected < 0)
                expected = 0;
        }
    }
    // Sizes are 32-bit counts: a longer file is refused before anything is
    // read.
    if (expected > kFCMaxTextFileBytes)
        return kFCTextTooLong;

    size_t terminator = wide ? 4 : 1;
    // Room for one byte beyond the limit tells a stream that passes it.
    size_t const largest = size_t(kFCMaxTextFileBytes) + terminator + 1;
    // A regular file fits its first block with a byte to spare, so its end
    // shows without a second block.
    size_t first = expected >= 0 ? size_t(expected) + terminator + 1 : kStreamPiece;
    char* block = nullptr;
    size_t capacity = 0;
    size_t used = 0;
    int status = kFCTextRead;
    for (;;) {
        if (capacity - used <= terminator) {
            size_t wanted = capacity == 0 ? first : capacity * 2;
            if (wanted > largest)
                wanted = largest;
            char* grown = static_cast<char*>(zbx_realloc_hook(block, wanted));
            if (!grown) {
                status = kFCTextNoMemory;
                break;
            }
            block = grown;
            capacity = wanted;
        }
        size_t n = fread(block + used, 1, capacity - used - terminator, stream);
        used += n;
        if (used > size_t(kFCMaxTextFileBytes)) {
            status = kFCTextTooLong;
            break;
        }
        if (n == 0) {
            if (ferror(stream))
                status = kFCTextUnreadable;
            break;
        }
    }
    if (wide)
        used -= used % 4;
    if (status == kFCTextRead && used == 0)
        status = kFCTextEmpty;
    if (status != kFCTextRead) {
        zbx_free_hook(block);
        return status;
    }
    memset(block + used, 0, terminator);
    out.data = block;
    out.count = out.capacity = static_cast<int>(used + terminator);
    return kFCTextRead;
}

bool FCRawSheet::isLikelyDelimiter(void const* text, bool wide, wchar_t ch)
{
    if (!text || ch == 0)
        return false;
    int64_t a = 0, k = 0, j = 0;
    if (wide) {
        countDelimiter(static_cast<wchar_t const*>(text), &ch, 1, &a, &k, &j);
    } else {
        char sequence[8];
        int n = zbx_utf8_encode_char(ch, sequence);
        countDelimiter(static_cast<char const*>(text), sequence, n, &a, &k, &j);
    }
    // Without a line that holds anything but CRs there is nothing to
    // delimit (and nothing to divide by).
    if (j == 0 || j < k || k == 0)
        return false;
    if (k == 1)
        return a / j > 1;
    return j % k == 0 || j / k > 1;
}

int FCRawSheet::toText(bool wide, wchar_t delimiter, bool crlf, ZBTArray<char>& out) const
{
    out.clear();
    char delimiterBytes[8];
    int delimiterLength = wide ? 4 : zbx_utf8_encode_char(delimiter, delimiterBytes);
    int unit = wide ? 4 : 1;
    int64_t lineEnd = (crlf ? 2 : 1) * unit;

    // One pass to measure, one to write: the buffer is allocated once.
    int64_t total = 0;
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            Cell const* cell = cellAt(r, c);
            Cell::ShortChars buffer;
            int length = cell->textLength();
            total += wide ? int64_t(length) * 4 : zbx_utf8_length(cell->textChars(buffer), length);
            total += c + 1 < columnCount ? delimiterLength : lineEnd;
        }
        if (total > INT32_MAX)
            return -1;
    }
    if (total + unit > INT32_MAX)
        return -1;
    out.setSize(static_cast<int>(total + unit));
    if (out.count != total + unit) {
        out.clear();
        return -1;
    }

    char* p = out.data;
    // A delimiter or a line end: a wide character, or its UTF-8 sequence.
    auto putChar = [&](wchar_t c) {
        if (wide) {
            memcpy(p, &c, sizeof c);
            p += sizeof c;
        } else if (c == delimiter) {
            memcpy(p, delimiterBytes, size_t(delimiterLength));
            p += delimiterLength;
        } else {
            *p++ = static_cast<char>(c);
        }
    };
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            Cell const* cell = cellAt(r, c);
            Cell::ShortChars buffer;
            wchar_t const* chars = cell->textChars(buffer);
            int length = cell->textLength();
            if (wide) {
                memcpy(p, chars, size_t(length) * sizeof(wchar_t));
                p += size_t(length) * sizeof(wchar_t);
            } else {
                p += zbx_wcs_encode_utf8(chars, length, p, static_cast<int>(out.data + total - p));
            }
            if (c + 1 < columnCount) {
                putChar(delimiter);
            } else {
                if (crlf)
                    putChar(L'\r');
                putChar(L'\n');
            }
        }
    }
    memset(p, 0, size_t(unit));
    return static_cast<int>(total);
}
