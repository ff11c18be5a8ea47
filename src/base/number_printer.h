// ZBNumberPrinter: turns one chart value into the text of a value label or an
// axis label: a general number, fixed notation with decimals, grouping,
// prefix and suffix, a percentage, scientific notation, or a date or a time
// by a pattern. It prints with the shared parameters of its chart, which
// supply the separators and the date printers.
#ifndef KLV_BASE_NUMBER_PRINTER_H
#define KLV_BASE_NUMBER_PRINTER_H

#include <cstddef>
#include <cstdint>

#include "base/wide_string.h"
#include "base/zbx.h"

class ZBInStreamBase;
class ZBOutStreamBase;
class ZBNumberPrinterParams;

// What ZBNumberPrinter::print makes; kinds above 6 behave as kZbPrintNone.
constexpr int32_t kZbPrintNone = 0;       // the out string is left as it was
constexpr int32_t kZbPrintGeneral = 1;    // "%lG"
constexpr int32_t kZbPrintFixed = 2;      // "%.*lf", separators, grouping, prefix, suffix
constexpr int32_t kZbPrintDate = 3;       // the date pattern
constexpr int32_t kZbPrintTime = 4;       // the time pattern
constexpr int32_t kZbPrintPercent = 5;    // "%.*lf%%", the value unscaled
constexpr int32_t kZbPrintScientific = 6; // "%.*lE"

class ZBNumberPrinter {
public:
    int32_t kind;                // what print makes; 1 after construction
    int32_t decimals;            // decimals of kinds 2, 5 and 6; 2 after construction
    bool useGrouping;            // thousands grouping for kind 2; true after construction
    bool showPrefix;             // kind 2 puts the prefix in front
    ZBStringW prefix;
    bool showSuffix;             // kind 2 puts the suffix behind
    ZBStringW suffix;
    ZBStringW datePattern;       // pattern of kind 3; "MM/dd/yyyy" after construction
    ZBStringW timePattern;       // pattern of kind 4; "HH:mm:ss" after construction
    int32_t lcid;                // locale whose date printer kinds 3 and 4 use; 1033
    wchar_t decimalSeparator;    // this printer's own; 0 = the parameters'
    wchar_t thousandsSeparator;  // this printer's own; 0 = the parameters'

    ZBNumberPrinter();
    virtual ~ZBNumberPrinter() {}

    ZBNumberPrinter(ZBNumberPrinter const&) = delete;
    // Copies everything but the two separators; texts are shared.
    ZBNumberPrinter& operator=(ZBNumberPrinter const& other);
    // Everything but the two separators equal (texts by their characters).
    bool operator==(ZBNumberPrinter const& other) const;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // LCID 1033 and the short date and time patterns of the parameters'
    // date printer for 1033 (with the English table "M/d/yyyy" and
    // "h:mm:ss tt").
    void useDefaultLocale(ZBNumberPrinterParams& params);
    // Kind 1, decimals 2, grouping on, no prefix or suffix; patterns, LCID
    // and separators stay.
    void reset();
    void setFormat(int32_t newKind) { kind = newKind; }

    // Makes the text of value in out by the kind.
    void print(ZBNumberPrinterParams& params, double value, ZBStringW& out) const;
    // The percent text of kind 5, whatever the kind.
    void printPercent(ZBNumberPrinterParams const& params, double value, ZBStringW& out) const;
    // Inserts the thousands separator t into a number text in front of every
    // third digit left of the decimal separator d (left of the first '.'
    // when d is 0; the end when there is none). Nothing for t 0, or when the grouped text would be longer
    // than 98 characters.
    static void groupDigits(ZBStringW& text, wchar_t d, wchar_t t);
    // The text of value as a user would type it back in.
    void printEditText(double value, int32_t digits, ZBStringW& out) const;

    // The record, version 4. Defined in klv_io (io/number_format_records.cpp).
    void write(ZBOutStreamBase& out) const;
    // Reads versions 1 to 4; another version sets -1001 (first error sticks)
    // and changes nothing. Nothing is read from a stream that is not good.
    void read(ZBInStreamBase& in);

private:
    wchar_t decimalSeparatorOf(ZBNumberPrinterParams const& params) const;
    wchar_t thousandsSeparatorOf(ZBNumberPrinterParams const& params) const;
};

#endif
