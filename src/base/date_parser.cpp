/*
 * Scans a line of text number by number, and what follows a number, together with what came
 * before, decides whether it joins the date fields or the time fields. The lists get their meaning
 * once the whole text is read: the field order assigns year, month and day, short years are
 * widened and the ranges are checked. One helper fills the settings that steer this from either of
 * two name tables. The conversion to an OLE automation date builds on the field parser and uses
 * the fields after a successful result.
 */
#include "base/date_parser.h"

#include <cstdint>
#include <cwchar>
#include <cwctype>

#include "base/date_printer.h"
#include "base/date_time.h"

ZBDateParser::ZBDateParser() : allowMonthYear(true)
{
    // Sets all the remaining members; allowMonthYear is set apart because the fill functions leave
    // it as it is.
    fillNameTables();
}

// A setting added to the class must be added here, in equals and in fillNames, or copies and
// comparisons will miss it.
ZBDateParser& ZBDateParser::operator=(ZBDateParser const& other)
{
    dateOrder = other.dateOrder;
    nameSet = other.nameSet;
    for (int i = 0; i < 5; ++i)
        dateSeparators[i] = other.dateSeparators[i];
    twoDigitYearMax = other.twoDigitYearMax;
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
    timeSeparators = other.timeSeparators;
    return *this;
}

bool ZBDateParser::equals(ZBDateParser const& other) const
{
    if (dateOrder != other.dateOrder || nameSet != other.nameSet || twoDigitYearMax != other.twoDigitYearMax)
        return false;
    // Parsing tests these four slots only, so the fifth cannot make two parsers behave
    // differently.
    for (int i = 0; i < 4; ++i) {
        if (dateSeparators[i] != other.dateSeparators[i])
            return false;
    }
    for (int i = 0; i < 12; ++i) {
        if (!(monthAbbrevs[i] == other.monthAbbrevs[i]) || !(monthNames[i] == other.monthNames[i]))
            return false;
    }
    for (int i = 0; i < 7; ++i) {
        if (!(dayAbbrevs[i] == other.dayAbbrevs[i]) || !(dayNames[i] == other.dayNames[i]))
            return false;
    }
    return amDesignator == other.amDesignator && pmDesignator == other.pmDesignator
           && timeSeparators == other.timeSeparators;
}

namespace {

// The one number order serves as both field order and name set, which works because 0 and 1 pair
// up in both: English with month-day-year, French with day-month-year.
void fillNames(ZBDateParser& parser, ZBDateNameTable const& names, int32_t order)
{
    parser.dateOrder = order;
    parser.nameSet = order;
    parser.dateSeparators[0] = L'/';
    parser.dateSeparators[1] = L'-';
    parser.dateSeparators[2] = 0;
    parser.dateSeparators[3] = 0;
    parser.dateSeparators[4] = 0;
    // Years 0 to 29 become 2000 to 2029, and 30 to 99 become 1930 to 1999.
    parser.twoDigitYearMax = 2029;
    for (int i = 0; i < 12; ++i) {
        parser.monthAbbrevs[i] = ZBStringW(names.monthAbbrevs[i]);
        parser.monthNames[i] = ZBStringW(names.monthNames[i]);
    }
    for (int i = 0; i < 7; ++i) {
        parser.dayAbbrevs[i] = ZBStringW(names.dayAbbrevs[i]);
        parser.dayNames[i] = ZBStringW(names.dayNames[i]);
    }
    parser.amDesignator = ZBStringW(L"AM");
    parser.pmDesignator = ZBStringW(L"PM");
    parser.timeSeparators = ZBStringW(L":");
}

} // namespace

// The English settings use month-day-year and name set 0, the French ones
// day-month-year and name set 1.
void ZBDateParser::fillNameTables()
{
    fillNames(*this, kZbEnglishDateNames, 0);
}

void ZBDateParser::fillFrenchNameTables()
{
    fillNames(*this, kZbFrenchDateNames, 1);
}

void ZBDateParser::resetNames()
{
    fillNameTables();
}

// With the slots '/', '-', removing '/' leaves '-' alone, and removing '-' as well brings '/'
// back, so a removal cannot leave the parser without a date separator. A character that is not
// found changes nothing.
void ZBDateParser::removeDateSeparator(wchar_t ch)
{
    for (int i = 0; i < 4; ++i) {
        if (dateSeparators[i] != ch)
            continue;
        // The fifth slot is always empty, so the fourth ends up empty.
        for (int j = i; j < 4; ++j)
            dateSeparators[j] = dateSeparators[j + 1];
        if (dateSeparators[0] == 0)
            dateSeparators[0] = L'/';
        return;
    }
}

namespace {

// The kind of the last separator read. It tells which list takes a number that has no separator of
// its own behind it.
enum class Mode { None, Date, Time };

// Up to three fields; a fourth makes the text no date.
struct Fields {
    // The zeros matter for times: minutes and seconds missing from the text are read as 0, and a
    // date without a time means midnight.
    uint32_t value[3] = {0, 0, 0};
    int count = 0;

    bool add(uint32_t v)
    {
        if (count == 3)
            return false;
        value[count++] = v;
        return true;
    }
};

// Accepts ASCII digits only, so that subtracting L'0' gives the digit's value.
bool isDecimalDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// The terminating zero is not white space, so the loops that skip spaces stop at the end of the
// text.
bool isSpace(wchar_t c)
{
    return iswspace(static_cast<wint_t>(c)) != 0;
}

bool contains(ZBStringW const& set, wchar_t c)
{
    for (wchar_t const* p = set.getChars(); *p; ++p) {
        if (*p == c)
            return true;
    }
    return false;
}

} // namespace

int ZBDateParser::parseDateTime(wchar_t const* text, uint32_t* year, uint32_t* month, uint32_t* day,
                                uint32_t* hour, uint32_t* minute, uint32_t* second) const
{
    if (year)
        *year = 2000;
    if (month)
        *month = 1;
    if (day)
        *day = 1;
    if (!text)
        return kZbDateNotADate;

    Fields dates, times;
    Mode mode = Mode::None;
    bool am = false, pm = false;
    wchar_t const* p = text;
    // One pass reads one number and looks at the character behind it. "3/4/2024 10:30" gives the
    // dates 3, 4, 2024 and the times 10, 30.
    for (;;) {
        while (isSpace(*p))
            ++p;
        if (*p == 0)
            break;
        if (!isDecimalDigit(*p))
            return kZbDateNotADate;
        // A run of digits beyond 32 bits saturates: it fails every range
        // check instead of wrapping into a plausible field.
        uint64_t wide = 0;
        while (isDecimalDigit(*p)) {
            wide = wide * 10 + static_cast<uint64_t>(*p - L'0');
            // Capping after every digit keeps the next multiplication by ten far from the 64-bit
            // limit, however long the run is.
            if (wide > UINT32_MAX)
                wide = uint64_t(UINT32_MAX) + 1;
            ++p;
        }
        uint32_t v = wide > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(wide);

        wchar_t const* afterNumber = p;
        while (isSpace(*p))
            ++p;
        bool spaced = p != afterNumber;
        wchar_t c = *p;

        // Must come before the separator test, because empty separator slots hold 0 and would
        // match the terminator. A lone "5" has no mode, joins neither list and ends as no date.
        if (c == 0) {
            if (mode == Mode::Date && !dates.add(v))
                return kZbDateNotADate;
            if (mode == Mode::Time && !times.add(v))
                return kZbDateNotADate;
            break;
        }
        if (c == dateSeparators[0] || c == dateSeparators[1] || c == dateSeparators[2] || c == dateSeparators[3]) {
            if (!dates.add(v))
                return kZbDateNotADate;
            mode = Mode::Date;
            ++p;
            continue;
        }
        if (mode == Mode::Date && spaced) {
            // A space ends a date field, as between a date and its time.
            if (!dates.add(v))
                return kZbDateNotADate;
            // The mode stays Date, so in "3/4/2024 5" the 5 becomes a fourth date field and the
            // text is rejected.
            continue;
        }
        // A dot separates time fields only once another separator has started the time, as in
        // "10:30.15".
        bool sep = contains(timeSeparators, c) || (mode == Mode::Time && c == L'.');
        if (mode != Mode::Time && !sep) {
            // A number that stands alone before a date is dropped.
            if (spaced)
                continue;
            return kZbDateNotADate;
        }
        if (!times.add(v))
            return kZbDateNotADate;
        // A designator needs white space before it: "10:30 AM" passes here, "10:30AM" is rejected.
        if (!spaced) {
            if (!sep)
                return kZbDateNotADate;
            mode = Mode::Time;
            ++p;
            continue;
        }
        mode = Mode::Time;
        // A designator must be the whole rest of the text. The comparison
        // ends at the designator's first zero character (a stored one may
        // hold more), so the text advances by the characters matched.
        if (!amDesignator.isEmpty() && zbx_wcsicmp(p, amDesignator.getChars()) == 0) {
            if (am || pm)
                return kZbDateNotADate;
            am = true;
            sep = true;
            // Stops on the designator's last character, which the step for separators below then
            // passes.
            p += wcslen(amDesignator.getChars()) - 1;
        }
        if (!pmDesignator.isEmpty() && zbx_wcsicmp(p, pmDesignator.getChars()) == 0) {
            if (am || pm)
                return kZbDateNotADate;
            pm = true;
            am = false;
            p += wcslen(pmDesignator.getChars());
            continue;
        }
        // In "10 : 30" the colon follows a space and is still unread here; left in place, it would
        // fail the digit test of the next pass.
        if (sep)
            ++p;
    }

    uint32_t y, m, d;
    int nd = dates.count;
    bool knownOrder = dateOrder >= 0 && dateOrder <= 2;
    if (nd == 0) {
        if (times.count == 0 || !knownOrder)
            return kZbDateNotADate;
        // 1899-12-30 is day 0 of OLE automation dates, so "18:00" alone becomes 0.75.
        y = 1899;
        m = 12;
        d = 30;
    } else if (nd == 1) {
        return kZbDateNotADate;
    } else if (nd == 2) {
        // "3/2024", or "2024/3" when the year comes first, means the first day of that month.
        if (!allowMonthYear || !knownOrder)
            return kZbDateNotADate;
        if (dateOrder == 2) {
            y = dates.value[0];
            m = dates.value[1];
        } else {
            m = dates.value[0];
            y = dates.value[1];
        }
        d = 1;
    } else if (dateOrder == 0) {
        m = dates.value[0];
        d = dates.value[1];
        y = dates.value[2];
    } else if (dateOrder == 1) {
        d = dates.value[0];
        m = dates.value[1];
        y = dates.value[2];
    } else if (dateOrder == 2) {
        y = dates.value[0];
        m = dates.value[1];
        d = dates.value[2];
    } else {
        y = 2000;
        m = 1;
        d = 1;
    }

    if (nd >= 2 && knownOrder && y <= 99) {
        // Years 0-99 go into the hundred years that end with twoDigitYearMax;
        // a window reaching below year 0 makes such a year out of range.
        int64_t full = int64_t(y) + int64_t(twoDigitYearMax / 100) * 100;
        // With 2029 as the last year, 29 gives 2029, while 30 first gives 2030 and then 1930. With
        // 50 as the last year, 60 would give -40 and is out of range.
        if (int64_t(y) > twoDigitYearMax % 100)
            full -= 100;
        if (full < 0 || full > 9999)
            return kZbDateOutOfRange;
        y = static_cast<uint32_t>(full);
    }
    // The month is checked before it is converted and used to look up the length of the month, so
    // "2/30/2024" fails against 29 days.
    if (y > 9999 || m < 1 || m > 12 || d < 1 || d > static_cast<uint32_t>(zbDaysInMonth(y, static_cast<int32_t>(m))))
        return kZbDateOutOfRange;

    uint32_t h = times.value[0];
    // With a designator, 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15; an hour above 12 is
    // refused.
    if (am || pm) {
        if (h > 12)
            return kZbDateOutOfRange;
        if (am && h == 12)
            h = 0;
        else if (pm && h != 12)
            h += 12;
    } else if (h > 23) {
        return kZbDateOutOfRange;
    }
    if (times.value[1] > 59 || times.value[2] > 59)
        return kZbDateOutOfRange;

    // Written after the last check, so a failed parse leaves hour, minute and second untouched.
    if (year)
        *year = y;
    if (month)
        *month = m;
    if (day)
        *day = d;
    if (hour)
        *hour = h;
    if (minute)
        *minute = times.value[1];
    if (second)
        *second = times.value[2];
    return kZbDateParsed;
}

int ZBDateParser::parseOADate(wchar_t const* text, double* result) const
{
    uint32_t y, m, d, h, mi, s;
    int code = parseDateTime(text, &y, &m, &d, &h, &mi, &s);
    double value = 36526.0;
    // The fields are read on success only, since hour, minute and second are not set otherwise.
    // "1/2/2000 6:00" in month-day-year order gives 36527 + 0.25.
    if (code == kZbDateParsed)
        value = zbOADateFromYMD(static_cast<int32_t>(y), static_cast<int32_t>(m), static_cast<int32_t>(d))
                + (h + mi / 60.0 + s / 3600.0) / 24.0;
    if (result)
        *result = value;
    return code;
}
