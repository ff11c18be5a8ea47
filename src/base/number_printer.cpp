/*
 * Turns a double into label text chosen by kind, and separately into plain text for an edit field.
 * For fixed notation, print formats the number first, then swaps in the decimal separator, groups
 * the integer digits and adds prefix and suffix, each step relying on the one before. Separators
 * come from the printer's own fields or, where those are 0, from the shared parameters. Date and
 * time kinds borrow a date printer from the same parameters. A kind without a case leaves the out
 * string as it was.
 */
#include "base/number_printer.h"

#include <cwctype>

#include "base/date_parser.h"
#include "base/date_time.h"
#include "base/number_printer_params.h"

ZBNumberPrinter::ZBNumberPrinter()
    : kind(kZbPrintGeneral),
      decimals(2),
      useGrouping(true),
      showPrefix(false),
      showSuffix(false),
      datePattern(L"MM/dd/yyyy"),
      timePattern(L"HH:mm:ss"),
      lcid(kZbLcidEnglishUS),
      decimalSeparator(0),
      thousandsSeparator(0)
{
}

ZBNumberPrinter& ZBNumberPrinter::operator=(ZBNumberPrinter const& other)
{
    kind = other.kind;
    decimals = other.decimals;
    useGrouping = other.useGrouping;
    showPrefix = other.showPrefix;
    showSuffix = other.showSuffix;
    prefix = other.prefix;
    suffix = other.suffix;
    datePattern = other.datePattern;
    timePattern = other.timePattern;
    lcid = other.lcid;
    return *this;
}

// Leaves out the same two separators as assignment does, so a printer compares equal to the one it
// was copied from even when their separators differ.
bool ZBNumberPrinter::operator==(ZBNumberPrinter const& other) const
{
    return kind == other.kind && decimals == other.decimals && useGrouping == other.useGrouping
           && showPrefix == other.showPrefix && showSuffix == other.showSuffix && lcid == other.lcid
           && prefix == other.prefix && suffix == other.suffix && datePattern == other.datePattern
           && timePattern == other.timePattern;
}

void ZBNumberPrinter::useDefaultLocale(ZBNumberPrinterParams& params)
{
    lcid = kZbLcidEnglishUS;
    ZBDatePrinter* printer = params.getDatePrinter(kZbLcidEnglishUS);
    // Without a printer the old patterns stay, although lcid has already changed. The pointer is
    // used at once and not stored, since a later getDatePrinter call may delete the printer.
    if (printer) {
        datePattern = printer->shortDatePattern;
        timePattern = printer->timePattern;
    }
}

void ZBNumberPrinter::reset()
{
    kind = kZbPrintGeneral;
    decimals = 2;
    useGrouping = true;
    showPrefix = false;
    showSuffix = false;
    prefix = ZBStringW();
    suffix = ZBStringW();
}

wchar_t ZBNumberPrinter::decimalSeparatorOf(ZBNumberPrinterParams const& params) const
{
    return decimalSeparator ? decimalSeparator : params.decimalSeparator;
}

wchar_t ZBNumberPrinter::thousandsSeparatorOf(ZBNumberPrinterParams const& params) const
{
    return thousandsSeparator ? thousandsSeparator : params.thousandsSeparator;
}

namespace {

// A signed zero ("-0", "+0", "-0%") is shown without its sign; the callers
// test the whole text against these.
bool isText(ZBStringW const& text, wchar_t const* literal)
{
    wchar_t const* p = text.getChars();
    while (*p && *p == *literal) {
        ++p;
        ++literal;
    }
    // Both texts must have ended: "-0.5" against "-0" stops at the '.', so it does not match.
    return *p == 0 && *literal == 0;
}

void useDecimalSeparator(ZBStringW& text, wchar_t separator)
{
    if (separator != L'.')
        text.replace(L'.', separator);
}

} // namespace

void ZBNumberPrinter::print(ZBNumberPrinterParams& params, double value, ZBStringW& out) const
{
    wchar_t point = decimalSeparatorOf(params);
    switch (kind) {
    case kZbPrintGeneral:
    case kZbPrintScientific:
        if (kind == kZbPrintGeneral)
            out.format(L"%lG", value);
        else
            out.format(L"%.*lE", decimals, value);
        if (isText(out, L"-0") || isText(out, L"+0"))
            out = ZBStringW(L"0");
        useDecimalSeparator(out, point);
        break;
    case kZbPrintFixed:
        out.format(L"%.*lf", decimals, value);
        // With 0 decimals, -0.4 is formatted as "-0" and becomes "0" here. The test needs the bare
        // number, so it comes before the prefix and suffix.
        if (isText(out, L"-0") || isText(out, L"+0"))
            out = ZBStringW(L"0");
        useDecimalSeparator(out, point);
        // Grouping looks for the separator just put in, so it follows the replacement. It must
        // precede the prefix and suffix, whose characters would otherwise be counted as places of
        // the number.
        if (useGrouping)
            groupDigits(out, point, thousandsSeparatorOf(params));
        if (showPrefix && !prefix.isEmpty())
            out = prefix + out;
        if (showSuffix && !suffix.isEmpty())
            out = out + suffix;
        break;
    case kZbPrintDate:
    case kZbPrintTime: {
        // May create the printer on first request, which is why params is not const here.
        ZBDatePrinter* printer = params.getDatePrinter(lcid);
        if (printer)
            printer->format(value, kind == kZbPrintDate ? datePattern : timePattern, out);
        else
            out = ZBStringW();
        break;
    }
    case kZbPrintPercent:
        printPercent(params, value, out);
        break;
    default:
        break;
    }
}

// The value is not multiplied by 100: 12.5 with 1 decimal gives "12.5%". Grouping, prefix and
// suffix are not applied.
void ZBNumberPrinter::printPercent(ZBNumberPrinterParams const& params, double value, ZBStringW& out) const
{
    out.format(L"%.*lf%%", decimals, value);
    if (isText(out, L"-0%") || isText(out, L"+0%"))
        out = ZBStringW(L"0%");
    useDecimalSeparator(out, decimalSeparatorOf(params));
}

void ZBNumberPrinter::groupDigits(ZBStringW& text, wchar_t d, wchar_t t)
{
    if (t == 0)
        return;
    // The rebuilt text must fit a working area of 100 characters whose last
    // slot stays unused: at most 98 characters and the terminator.
    const int kRoom = 99;
    wchar_t const* chars = text.getChars();
    int length = text.getLength();
    // Without a decimal separator the digit text keeps its '.', and the
    // integer digits end there.
    wchar_t point = d != 0 ? d : L'.';
    int split = length;
    for (int i = 0; i < length; ++i) {
        if (chars[i] == point) {
            split = i;
            break;
        }
    }
    int tail = length - split;
    if (tail + 1 > kRoom)
        return;
    wchar_t area[kRoom];
    // The text is built from the right end of area. For "1234567.89" split is 7 and tail is 3, so
    // ".89" goes to slots 95 to 97 and the terminator to 98; seven digits and two separators then
    // fill down to slot 86, giving "1,234,567.89".
    int pos = kRoom - tail - 1;
    for (int i = 0; i < tail; ++i)
        area[pos + i] = chars[split + i];
    area[kRoom - 1] = 0;
    for (int k = 1; k <= split; ++k) {
        wchar_t ch = chars[split - k];
        // k counts places leftwards from the split, so separators fall at k = 4, 7, 10 and so on.
        // The digit test keeps a sign from getting one: "-123" has '-' at k = 4 and stays as it
        // is.
        bool separated = k > 3 && (k - 1) % 3 == 0 && iswdigit(static_cast<wint_t>(ch));
        // Returning here leaves text unchanged, because it is assigned only after the whole result
        // has fitted.
        if (pos < (separated ? 2 : 1))
            return;
        if (separated)
            area[--pos] = t;
        area[--pos] = ch;
    }
    text = ZBStringW(area + pos);
}

void ZBNumberPrinter::printEditText(double value, int32_t digits, ZBStringW& out) const
{
    switch (kind) {
    case kZbPrintGeneral:
    case kZbPrintFixed:
    case kZbPrintPercent:
    case kZbPrintScientific:
        // The number kinds share one plain form without grouping, prefix, suffix or percent sign;
        // digits matters only here.
        out = zbDoubleTextW(value, digits);
        break;
    case kZbPrintDate: {
        // Typed back in, a date follows the field order and the separator of
        // a freshly made date parser: month/day/year.
        ZBDateParser parser;
        int32_t year, month, day;
        zbOADateToYMD(value, &year, &month, &day);
        wchar_t sep = parser.dateSeparators[0];
        // The parser's order decides the layout, not datePattern or lcid. An order other than 0, 1
        // or 2 leaves out unchanged.
        if (parser.dateOrder == 0)
            out.format(L"%02d%c%02d%c%04d", month, sep, day, sep, year);
        else if (parser.dateOrder == 1)
            out.format(L"%02d%c%02d%c%04d", day, sep, month, sep, year);
        else if (parser.dateOrder == 2)
            out.format(L"%04d%c%02d%c%02d", year, sep, month, sep, day);
        break;
    }
    case kZbPrintTime: {
        ZBDateParser parser;
        int32_t hour, minute, second;
        // The date parts are not needed, so null is passed for them.
        zbOADateToYMDHMS(value, nullptr, nullptr, nullptr, &hour, &minute, &second);
        wchar_t sep = parser.timeSeparators.getChars()[0];
        out.format(L"%02d%c%02d%c%02d", hour, sep, minute, sep, second);
        break;
    }
    default:
        break;
    }
}
