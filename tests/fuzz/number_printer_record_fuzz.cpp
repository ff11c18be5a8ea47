// The number-printer record, then values printed with the settings it
// carried; the bytes after the record are a value.
#include "base/number_printer.h"
#include "base/number_printer_params.h"
#include "io/memory_streams.h"

#include <initializer_list>

#include <cstring>
#include <limits>

// Splits the input in two: the printer's settings come first, and the eight bytes after them
// become the first of ten values, each printed in three ways with default parameters.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    ZBInMemStream in(data, static_cast<int>(size));
    ZBNumberPrinter printer;
    printer.read(in);
    // A negative position counts as 0, because the unsigned subtraction below would otherwise
    // wrap.
    size_t at = static_cast<size_t>(in.tell() > 0 ? in.tell() : 0);
    double own = 1234567.891;
    // With fewer than eight bytes left the preset value stays; memcpy is used since the position
    // may be unaligned for a double.
    if (size - at >= sizeof own)
        memcpy(&own, data + at, sizeof own);
    ZBNumberPrinterParams params;
    ZBStringW out;
    const double inf = std::numeric_limits<double>::infinity();
    for (double value : {own, 0.0, -0.0, -1234.5, 1e300, -1e-300, inf, -inf,
                         std::numeric_limits<double>::quiet_NaN(), 45000.5}) {
        printer.print(params, value, out);
        printer.printPercent(params, value, out);
        printer.printEditText(value, 15, out);
    }
    return 0;
}
