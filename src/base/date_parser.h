// ZBDateParser: recognises a date, a time or both in a line of text and turns
// it into an OLE automation date. It reads numbers, the date and time
// separators and the AM/PM designators only; the month and weekday names are
// carried, copied, compared and stored, never consulted by parsing.
#ifndef KLV_BASE_DATE_PARSER_H
#define KLV_BASE_DATE_PARSER_H

#include <cstddef>
#include <cstdint>

#include "base/wide_string.h"
#include "base/zbx.h"

class ZBInStreamBase;
class ZBOutStreamBase;

// Results of ZBDateParser::parseDateTime.
constexpr int kZbDateParsed = 0;      // a valid date or time
constexpr int kZbDateOutOfRange = 1;  // the form of a date or time, a field out of range
constexpr int kZbDateNotADate = 2;    // not a date or time

class ZBDateParser {
public:
    int32_t dateOrder;         // 0 month-day-year, 1 day-month-year, 2 year-month-day
    int32_t nameSet;           // 0 English names, 1 French names; not consulted by parsing
    wchar_t dateSeparators[5]; // separators of date fields; 0 = empty slot; slots 3 and 4 stay 0
    int32_t twoDigitYearMax;   // last year of the window that years 0-99 are placed in
    ZBStringW monthAbbrevs[12]; // January first
    ZBStringW dayAbbrevs[7];    // Monday first
    ZBStringW monthNames[12];   // January first
    ZBStringW dayNames[7];      // Monday first
    ZBStringW amDesignator;     // marks a morning hour
    ZBStringW pmDesignator;     // marks an afternoon hour
    ZBStringW timeSeparators;   // every character separates time fields
    bool allowMonthYear;        // accept two-field dates (month and year)

    // allowMonthYear 1 and the English settings.
    ZBDateParser();
    virtual ~ZBDateParser() {}

    ZBDateParser(ZBDateParser const&) = delete;
    // Copies every setting but allowMonthYear; the strings are shared.
    ZBDateParser& operator=(ZBDateParser const& other);
    // Every setting but allowMonthYear equal (strings by their characters).
    bool equals(ZBDateParser const& other) const;

    // Heap parsers live in hook memory; a failed allocation makes the
    // new-expression yield null.
    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Field order, separators, year window and names: English / French.
    // allowMonthYear keeps its value.
    void fillNameTables();
    void fillFrenchNameTables();
    // fillNameTables.
    void resetNames();
    // Removes the first slot holding ch, the later slots moving up; an empty
    // first slot then becomes '/'.
    void removeDateSeparator(wchar_t ch);

    // Recognises text (NUL-terminated, null allowed). Returns kZbDateParsed,
    // kZbDateOutOfRange or kZbDateNotADate. year, month and day become 2000,
    // 1, 1 first; all six outputs are written on success. Null outputs are
    // skipped.
    int parseDateTime(wchar_t const* text, uint32_t* year, uint32_t* month, uint32_t* day, uint32_t* hour,
                      uint32_t* minute, uint32_t* second) const;
    // parseDateTime's result; *result receives the OLE automation date, or
    // 36526.0 (2000-01-01) when the result is not kZbDateParsed.
    int parseOADate(wchar_t const* text, double* result) const;

    // The settings record, version 3. Defined in klv_io
    // (io/number_format_records.cpp).
    void write(ZBOutStreamBase& out) const;
    // Reads versions 1 to 3; another version sets -1001 (first error sticks)
    // and changes nothing. Nothing is read from a stream that is not good.
    void read(ZBInStreamBase& in);
};

#endif
