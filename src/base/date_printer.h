// ZBDatePrinter: turns an OLE automation date into text by a pattern such as
// "M/d/yyyy" or "h:mm:ss tt", with the names and default patterns of one
// culture. Whatever LCID it is given, the printer fills its texts from the
// English (United States) table; the French (France) table is reached only
// through useFrench.
//
// Also the culture name tables, which the date parser shares.
#ifndef KLV_BASE_DATE_PRINTER_H
#define KLV_BASE_DATE_PRINTER_H

#include <cstddef>
#include <cstdint>

#include "base/wide_string.h"
#include "base/zbx.h"

class ZBInStreamBase;
class ZBOutStreamBase;

// Month and weekday names of one culture as UTF-8 texts (accented letters
// become single characters when decoded). Weekdays begin with Monday.
struct ZBDateNameTable {
    char const* monthAbbrevs[12]; // January first
    char const* dayAbbrevs[7];    // Monday first
    char const* monthNames[12];
    char const* dayNames[7];
};
extern const ZBDateNameTable kZbEnglishDateNames; // English (United States)
extern const ZBDateNameTable kZbFrenchDateNames;  // French (France)

// LCIDs of the two culture tables.
constexpr int32_t kZbLcidEnglishUS = 1033;
constexpr int32_t kZbLcidFrench = 1036;

class ZBDatePrinter {
public:
    int32_t lcid;                // locale the printer was made for; 1033 after construction
    ZBStringW monthAbbrevs[12];  // abbreviated month names, January first
    ZBStringW dayAbbrevs[7];     // abbreviated day names, Monday first
    ZBStringW monthNames[12];    // month names, January first
    ZBStringW dayNames[7];       // day names, Monday first
    ZBStringW amDesignator;      // shown for hours below 12
    ZBStringW pmDesignator;      // shown for the other hours
    ZBStringW shortDatePattern;
    ZBStringW longDatePattern;
    ZBStringW timePattern;

    // LCID 1033 and the English table.
    ZBDatePrinter();
    virtual ~ZBDatePrinter() {}

    ZBDatePrinter(ZBDatePrinter const&) = delete;
    // Copies the LCID and shares all 43 texts.
    ZBDatePrinter& operator=(ZBDatePrinter const& other);
    // Same LCID and the same 43 texts.
    bool operator==(ZBDatePrinter const& other) const;

    // Heap printers live in hook memory; a failed allocation makes the
    // new-expression yield null.
    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Stores a different LCID and refills every text from the English table;
    // the same LCID changes nothing.
    void setLCID(int32_t newLcid);
    // Refills every text from the English table; the LCID stays.
    void resetNames();
    // LCID 1033 and the English table.
    void useEnglish();
    // LCID 1036 and the French table.
    void useFrench();
    // Sets the 43 texts from the English / French table; the LCID stays.
    void fillTables();
    void fillFrenchTables();

    // Replaces out by the text of date by pattern; out may be pattern itself.
    void format(double date, ZBStringW const& pattern, ZBStringW& out) const;

    // The record: version 1, the LCID and the 43 texts. Defined in klv_io
    // (io/number_format_records.cpp).
    void write(ZBOutStreamBase& out) const;
    // Reads a record; a version other than 1 sets -1001 (first error sticks)
    // and changes nothing. Nothing is read from a stream that is not good.
    void read(ZBInStreamBase& in);

private:
    void fill(ZBDateNameTable const& names, char const* am, char const* pm, char const* shortDate,
              char const* longDate, char const* time);
};

#endif
