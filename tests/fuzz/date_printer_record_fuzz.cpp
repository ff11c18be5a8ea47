// The date-printer record, then dates printed with the names and patterns
// it carried; the bytes after the record choose a date and a pattern.
#include "base/date_printer.h"
#include "io/memory_streams.h"

#include <initializer_list>

#include "fuzz/fuzz_input.h"

#include <cstring>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    ZBInMemStream in(data, static_cast<int>(size));
    ZBDatePrinter printer;
    printer.read(in);
    size_t at = static_cast<size_t>(in.tell() > 0 ? in.tell() : 0);
    double date = 45000.75;
    if (size - at >= sizeof date) {
        memcpy(&date, data + at, sizeof date);
        at += sizeof date;
    }
    ZBStringW own(fuzzWide(data + at, size - at).c_str());
    ZBStringW out;
    for (double value : {date, 0.0, -693593.0, 2958465.99999, std::numeric_limits<double>::quiet_NaN(), 1e300}) {
        for (ZBStringW const* pattern : {&printer.shortDatePattern, &printer.longDatePattern, &printer.timePattern, &own})
            printer.format(value, *pattern, out);
    }
    // The pattern replaced by its own output.
    ZBStringW same(printer.longDatePattern);
    printer.format(date, same, same);
    return 0;
}
