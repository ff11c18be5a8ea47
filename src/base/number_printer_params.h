// ZBNumberPrinterParams: what all number printers of one chart share: the
// chart's LCID, the decimal and thousands separators, and one date printer
// per LCID that a number printer has asked for.
#ifndef KLV_BASE_NUMBER_PRINTER_PARAMS_H
#define KLV_BASE_NUMBER_PRINTER_PARAMS_H

#include <cstddef>
#include <cstdint>

#include "base/date_printer.h"
#include "base/tarray.h"
#include "base/zbx.h"

class ZBInStreamBase;
class ZBOutStreamBase;

// The invariant locale, which stands for the chart's own LCID.
constexpr int32_t kZbLcidInvariant = 127;

// The most date printers a parameters record may hold; a chart keeps one per
// LCID its printers use.
constexpr int32_t kZbMaxRecordDatePrinters = 4096;

class ZBNumberPrinterParams {
public:
    int32_t lcid;                           // the chart's LCID; 127 after construction and read
    ZBTArray<ZBDatePrinter*> datePrinters;  // owned; one per requested LCID, never null entries
    int32_t lastUsed;                       // index of the printer last found by search; -1 none
    wchar_t decimalSeparator;               // '.' after construction
    wchar_t thousandsSeparator;             // ',' after construction

    ZBNumberPrinterParams();
    // Deletes every date printer.
    virtual ~ZBNumberPrinterParams();

    ZBNumberPrinterParams(ZBNumberPrinterParams const&) = delete;
    ZBNumberPrinterParams& operator=(ZBNumberPrinterParams const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // The date printer for an LCID (127: the chart's, and 1033 when that is
    // 127 too), made on first request. Owned by the parameters. Null when no
    // printer can be made. When the array cannot grow, the new printer is
    // kept aside instead and stays valid until the next call of
    // getDatePrinter, retainLCIDs or read.
    ZBDatePrinter* getDatePrinter(int32_t requested);
    // Deletes the date printers whose LCID is not in the list; the others
    // keep their order.
    void retainLCIDs(ZBTArray<int> const& lcids);
    // The LCID, 127 given as 1033.
    int32_t getLCID() const;
    // Separators back to '.' and ','; true when either changed.
    bool resetSeparators();

    // The record: version 1, the separators (16 bits each), the count and
    // the date-printer records. Defined in klv_io
    // (io/number_format_records.cpp).
    void write(ZBOutStreamBase& out) const;
    // Reads a record; a version other than 1 sets -1001 (first error sticks)
    // and changes nothing. A count above kZbMaxRecordDatePrinters or above
    // what the rest of the stream can hold sets -1001 and leaves no printer;
    // printers are read while the stream stays good.
    void read(ZBInStreamBase& in);

private:
    // Deletes the printer kept aside by getDatePrinter.
    void dropUnkept();

    // A printer made when the array could not grow; owned.
    ZBDatePrinter* m_unkept;
};

#endif
