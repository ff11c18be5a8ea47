/*
 * Owns the date printers that a chart's number printers share, and creates them on demand.
 * getDatePrinter tries the last one found, then searches the array, then makes a new one. A
 * printer the array could not take is held in m_unkept, outside the search, and must be deleted
 * separately.
 */
#include "base/number_printer_params.h"

ZBNumberPrinterParams::ZBNumberPrinterParams()
    : lcid(kZbLcidInvariant), lastUsed(-1), decimalSeparator(L'.'), thousandsSeparator(L','), m_unkept(nullptr)
{
}

ZBNumberPrinterParams::~ZBNumberPrinterParams()
{
    dropUnkept();
    zbDestroyTArray(datePrinters);
}

void ZBNumberPrinterParams::dropUnkept()
{
    delete m_unkept;
    m_unkept = nullptr;
}

ZBDatePrinter* ZBNumberPrinterParams::getDatePrinter(int32_t requested)
{
    if (requested == kZbLcidInvariant)
        requested = lcid == kZbLcidInvariant ? kZbLcidEnglishUS : lcid;
    // The index and the LCID are both checked before the remembered entry is used.
    if (lastUsed >= 0 && lastUsed < datePrinters.count && datePrinters.data[lastUsed]->lcid == requested)
        return datePrinters.data[lastUsed];
    for (int i = 0; i < datePrinters.count; ++i) {
        if (datePrinters.data[i]->lcid == requested) {
            lastUsed = i;
            return datePrinters.data[i];
        }
    }
    ZBDatePrinter* printer = new ZBDatePrinter;
    if (!printer)
        return nullptr;
    printer->setLCID(requested);
    // Only one printer is kept aside, so the earlier one goes before m_unkept can be overwritten.
    dropUnkept();
    if (!datePrinters.append(printer))
        m_unkept = printer;
    return printer;
}

void ZBNumberPrinterParams::retainLCIDs(ZBTArray<int> const& lcids)
{
    // Compaction moves entries, so the remembered index would no longer be reliable.
    lastUsed = -1;
    dropUnkept();
    int kept = 0;
    for (int i = 0; i < datePrinters.count; ++i) {
        ZBDatePrinter* printer = datePrinters.data[i];
        bool listed = false;
        for (int j = 0; j < lcids.count && !listed; ++j)
            listed = lcids.data[j] == printer->lcid;
        // kept never exceeds i, so no unread entry is overwritten. Keeping 1033 and 1036 out of
        // 1033, 1031, 1036 moves 1036 to index 1.
        if (listed)
            datePrinters.data[kept++] = printer;
        else
            delete printer;
    }
    datePrinters.count = kept;
}

int32_t ZBNumberPrinterParams::getLCID() const
{
    return lcid == kZbLcidInvariant ? kZbLcidEnglishUS : lcid;
}

bool ZBNumberPrinterParams::resetSeparators()
{
    bool changed = decimalSeparator != L'.' || thousandsSeparator != L',';
    decimalSeparator = L'.';
    thousandsSeparator = L',';
    return changed;
}
