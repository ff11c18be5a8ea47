// The number-printer parameters record (separators and date printers), then
// numbers and dates printed through it.
#include "base/number_printer.h"
#include "base/number_printer_params.h"
#include "io/memory_streams.h"

#include <initializer_list>

// Reads one parameters record from the input, then makes sixty prints through it: five kinds, four
// locale ids and three values, all sharing one output string.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    ZBInMemStream in(data, static_cast<int>(size));
    ZBNumberPrinterParams params;
    // The stream's state is not checked afterwards, so printing also runs on whatever a truncated
    // record left in params.
    params.read(in);
    ZBStringW out;
    for (int32_t kind : {kZbPrintFixed, kZbPrintPercent, kZbPrintGeneral, kZbPrintDate, kZbPrintTime}) {
        for (int32_t lcid : {1033, 1036, 0, 2057}) {
            ZBNumberPrinter printer;
            printer.kind = kind;
            printer.lcid = lcid;
            for (double value : {1234567.5, -0.25, 45000.75})
                printer.print(params, value, out);
        }
    }
    return 0;
}
