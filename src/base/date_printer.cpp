/*
 * Expands a date pattern into text: the date is split into calendar and clock fields once, then
 * the pattern is walked from left to right and runs of pattern letters are replaced by numbers,
 * names or designators. The output collects in a growing buffer and reaches the caller's string at
 * the very end. The names and default patterns come from two constant tables through one fill
 * function, which leaves the LCID alone; the callers that change the LCID set it themselves.
 */
#include "base/date_printer.h"

#include <climits>
#include <cstdint>
#include <cwctype>

#include "base/date_time.h"
#include "base/double_convert.h"

// The names are printed as spelled here, so ddd gives "mon" and dddd gives "Monday". Monday must
// stay first, because weekdayIndex counts from it.
const ZBDateNameTable kZbEnglishDateNames = {
    {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"},
    {"mon", "tue", "wed", "thu", "fri", "sat", "sun"},
    {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
     "November", "December"},
    {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
};

// Some literals are split after an escape, as in "\xA9" "c", because a hex escape takes in every
// hex digit that follows and would swallow the c.
const ZBDateNameTable kZbFrenchDateNames = {
    {"janv", "f\xC3\xA9vr", "mars", "avr", "mai", "juin", "juil", "ao\xC3\xBBt", "sept", "oct", "nov",
     "d\xC3\xA9" "c"},
    {"lun", "mar", "mer", "jeu", "ven", "sam", "dim"},
    {"janvier", "f\xC3\xA9vrier", "mars", "avril", "mai", "juin", "juillet", "ao\xC3\xBBt", "septembre", "octobre",
     "novembre", "d\xC3\xA9" "cembre"},
    {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"},
};

ZBDatePrinter::ZBDatePrinter() : lcid(kZbLcidEnglishUS)
{
    fillTables();
}

// A text added to the class must also be added here, in operator== and in fill.
ZBDatePrinter& ZBDatePrinter::operator=(ZBDatePrinter const& other)
{
    lcid = other.lcid;
    for (int i = 0; i < 12; ++i) {
        monthAbbrevs[i] = other.monthAbbrevs[i];
        monthNames[i] = other.monthNames[i];
    }
    for (int i = 0; i < 7; ++i) {
        dayAbbrevs[i] = other.dayAbbrevs[i];
        dayNames[i] = other.dayNames[i];
    }
    amDesignator = other.amDesignator;
    pmDesignator = other.pmDesignator;
    shortDatePattern = other.shortDatePattern;
    longDatePattern = other.longDatePattern;
    timePattern = other.timePattern;
    return *this;
}

bool ZBDatePrinter::operator==(ZBDatePrinter const& other) const
{
    // Printers with equal texts still differ when their LCIDs do, as after setLCID with an LCID
    // other than 1033.
    if (lcid != other.lcid)
        return false;
    for (int i = 0; i < 12; ++i) {
        if (!(monthAbbrevs[i] == other.monthAbbrevs[i]) || !(monthNames[i] == other.monthNames[i]))
            return false;
    }
    for (int i = 0; i < 7; ++i) {
        if (!(dayAbbrevs[i] == other.dayAbbrevs[i]) || !(dayNames[i] == other.dayNames[i]))
            return false;
    }
    return amDesignator == other.amDesignator && pmDesignator == other.pmDesignator
           && shortDatePattern == other.shortDatePattern && longDatePattern == other.longDatePattern
           && timePattern == other.timePattern;
}

void ZBDatePrinter::setLCID(int32_t newLcid)
{
    // Keeps texts that were set by hand or by useFrench: after useFrench, setLCID(1036) leaves the
    // French texts in place, while setLCID(1033) brings the English ones.
    if (newLcid == lcid)
        return;
    lcid = newLcid;
    fillTables();
}

void ZBDatePrinter::resetNames()
{
    fillTables();
}

// Unlike setLCID, refills the texts even when the LCID is already 1033.
void ZBDatePrinter::useEnglish()
{
    lcid = kZbLcidEnglishUS;
    fillTables();
}

void ZBDatePrinter::useFrench()
{
    lcid = kZbLcidFrench;
    fillFrenchTables();
}

void ZBDatePrinter::fillTables()
{
    fill(kZbEnglishDateNames, "AM", "PM", "M/d/yyyy", "dddd, MMMM dd, yyyy", "h:mm:ss tt");
}

void ZBDatePrinter::fillFrenchTables()
{
    // The time pattern uses the 24-hour clock and has no tt, so the designators stay unseen unless
    // a pattern asks for them.
    fill(kZbFrenchDateNames, "AM", "PM", "dd/MM/yyyy", "dddd d MMMM yyyy", "HH:mm:ss");
}

void ZBDatePrinter::fill(ZBDateNameTable const& names, char const* am, char const* pm, char const* shortDate,
                         char const* longDate, char const* time)
{
    for (int i = 0; i < 12; ++i) {
        monthAbbrevs[i] = ZBStringW(names.monthAbbrevs[i]);
        monthNames[i] = ZBStringW(names.monthNames[i]);
    }
    for (int i = 0; i < 7; ++i) {
        dayAbbrevs[i] = ZBStringW(names.dayAbbrevs[i]);
        dayNames[i] = ZBStringW(names.dayNames[i]);
    }
    amDesignator = ZBStringW(am);
    pmDesignator = ZBStringW(pm);
    shortDatePattern = ZBStringW(shortDate);
    longDatePattern = ZBStringW(longDate);
    timePattern = ZBStringW(time);
}

namespace {

// The text being built: a working buffer of 500 characters (499 of text),
// spilled into a string whenever it fills, so a long expansion grows instead
// of overrunning or being cut.
class PatternText {
public:
    PatternText() : m_used(0) {}

    void put(wchar_t const* text, int count)
    {
        for (int i = 0; i < count; ++i) {
            // Testing before the write keeps the index within the buffer and lets a text of any
            // length pass through in pieces.
            if (m_used == kTextSlots)
                spill();
            m_buffer[m_used++] = text[i];
        }
    }
    void put(wchar_t ch) { put(&ch, 1); }
    void put(ZBStringW const& text) { put(text.getChars(), text.getLength()); }
    // A number by a "%d", "%02d" or "%04d" format.
    void putNumber(wchar_t const* format, int value)
    {
        // Sixteen characters hold any 32-bit number with its sign and terminator. A failed
        // conversion, reported as a negative count, adds nothing.
        wchar_t digits[16];
        int n = zbx_snwprintf(digits, 16, format, value);
        if (n > 0)
            put(digits, n < 16 ? n : 15);
    }

    // The text with the white space at both ends removed.
    ZBStringW finish()
    {
        // The rest of the buffer must join the string before trimming, or the end of the text
        // would be missing. The trimming also takes spaces that came from quoted sections.
        spill();
        m_text.trimRight();
        m_text.trimLeft();
        if (m_text.isEmpty())
            return ZBStringW();
        return m_text;
    }

private:
    static const int kTextSlots = 499;

    void spill()
    {
        m_text.append(m_buffer, m_used);
        m_used = 0;
    }

    wchar_t m_buffer[kTextSlots + 1];
    int m_used;
    ZBStringW m_text;
};

// Length of the run of ch that starts at p.
int runLength(wchar_t const* p, wchar_t ch)
{
    int n = 0;
    while (p[n] == ch)
        ++n;
    return n;
}

// 0 = Monday ... 6 = Sunday. The day count is clamped to 64 bits before the
// weekday arithmetic (NaN counts as below the range), and the sum is taken on
// its low 32 bits, unsigned, so no value can give a negative index.
int weekdayIndex(double date)
{
    // The added number is a multiple of 7, so it leaves the weekday unchanged while keeping
    // calendar dates before 1899-12-30 positive. Day 0 gives 2415005, whose remainder by 7 is 5:
    // Saturday.
    int64_t days = zbDoubleTo<int64_t>(date + 2415000.0, INT64_MIN);
    uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(days) + 5u);
    return static_cast<int>(low % 7u);
}

} // namespace

// With the English patterns, 36526.75 gives "1/1/2000" for the short date and "6:00:00 PM" for the
// time.
void ZBDatePrinter::format(double date, ZBStringW const& pattern, ZBStringW& out) const
{
    int32_t year, month, day, hour, minute, second;
    zbOADateToYMDHMS(date, &year, &month, &day, &hour, &minute, &second);
    // Hour 0 shows as 12, 13 to 24 as the hour minus 12.
    int hour12 = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
    ZBStringW const& designator = hour < 12 ? amDesignator : pmDesignator;

    PatternText text;
    wchar_t const* p = pattern.getChars();
    while (*p) {
        wchar_t ch = *p;
        // A g at either end of the pattern leaves no trace, because finish trims the space it
        // gives.
        if (ch == L'g') {
            text.put(L' ');
            ++p;
            continue;
        }
        // The pattern h 'o''clock' gives "3 o'clock" at 15:00.
        if (ch == L'\'') {
            // A quoted section: copied up to the closing quote, two quotes in
            // a row standing for one; an open section runs to the end.
            ++p;
            while (*p) {
                if (*p == L'\'') {
                    if (p[1] == L'\'') {
                        text.put(L'\'');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                text.put(*p++);
            }
            continue;
        }
        int n = 0;
        // Letters with a meaning are taken as a whole run, since its length selects the form;
        // other characters, such as '/' and ':', are copied one at a time.
        switch (ch) {
        case L'd':
        case L'M':
        case L'y':
        case L'h':
        case L'H':
        case L'm':
        case L's':
        case L't':
            n = runLength(p, ch);
            break;
        default:
            text.put(ch);
            ++p;
            continue;
        }
        p += n;
        switch (ch) {
        // On the 5th, d gives 5 and dd gives 05. Only runs of exactly three or four letters give
        // names.
        case L'd':
            if (n == 3)
                text.put(dayAbbrevs[weekdayIndex(date)]);
            else if (n == 4)
                text.put(dayNames[weekdayIndex(date)]);
            else
                text.putNumber(n == 1 ? L"%d" : L"%02d", day);
            break;
        case L'M':
            // The month lies between 1 and 12 even for NaN or a date outside the calendar, because
            // the split clamps such dates, so the index stays within the tables.
            if (n == 3)
                text.put(monthAbbrevs[month - 1]);
            else if (n == 4)
                text.put(monthNames[month - 1]);
            else
                text.putNumber(n == 1 ? L"%d" : L"%02d", month);
            break;
        // For 2005, y gives 5, yy gives 05 and longer runs give 2005; the year 987 is padded to
        // 0987.
        case L'y':
            if (n == 1)
                text.putNumber(L"%d", year % 10);
            else if (n == 2)
                text.putNumber(L"%02d", year % 100);
            else
                text.putNumber(L"%04d", year);
            break;
        case L'h':
            text.putNumber(n == 1 ? L"%d" : L"%02d", hour12);
            break;
        case L'H':
            text.putNumber(n == 1 ? L"%d" : L"%02d", hour);
            break;
        case L'm':
            text.putNumber(n == 1 ? L"%d" : L"%02d", minute);
            break;
        case L's':
            text.putNumber(n == 1 ? L"%d" : L"%02d", second);
            break;
        default: // 't'
            // A single t shows the designator's first character, A or P with the built-in texts;
            // an empty designator adds nothing.
            if (n == 1)
                text.put(designator.getChars(), designator.isEmpty() ? 0 : 1);
            else
                text.put(designator);
            break;
        }
    }
    // Assigned last because out may be the pattern itself, whose characters p is still walking
    // until the loop ends.
    out = text.finish();
}
