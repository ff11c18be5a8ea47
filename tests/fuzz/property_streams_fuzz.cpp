// Fuzz target of the property streams' readers: the bits of the first byte
// pick, record after record, a number format (1) or a colour (0) to read
// from the rest. Every record read without error is written again, and
// what that reads back must be what was read and write the same bytes.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/number_printer.h"
#include "chart/document/property_streams.h"
#include "chart/styles/style_fields.h"
#include "io/memory_streams.h"

namespace {

bool samePrinter(ZBNumberPrinter const& a, ZBNumberPrinter const& b)
{
    return a == b && a.decimalSeparator == b.decimalSeparator && a.thousandsSeparator == b.thousandsSeparator;
}

void checkPrinter(ZBNumberPrinter const& printer)
{
    ZBOutMemStream first, second;
    FCSPOutStream out1(&first);
    if (!out1.writeNumberPrinter(printer))
        __builtin_trap();
    ZBInMemStream source(first.data, first.size);
    FCSPInStream in(&source);
    ZBNumberPrinter back;
    if (!in.readNumberPrinter(back) || source.tell() != first.size || !samePrinter(back, printer))
        __builtin_trap();
    FCSPOutStream out2(&second);
    out2.writeNumberPrinter(back);
    if (first.size != second.size || memcmp(first.data, second.data, size_t(first.size)) != 0)
        __builtin_trap();
}

void checkColor(FCColor const& color)
{
    ZBOutMemStream bytes;
    FCSPOutStream out(&bytes);
    if (!out.writeColor(color))
        __builtin_trap();
    ZBInMemStream source(bytes.data, bytes.size);
    FCSPInStream in(&source);
    FCColor back(1, 2, 3, 4);
    if (!in.readColor(&back) || back != color)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    ZBInMemStream memory(data + 1, static_cast<int>(size - 1));
    FCSPInStream in(&memory);
    for (int i = 0; i < 8 && in.isOK(); ++i) {
        if (data[0] >> i & 1) {
            ZBNumberPrinter printer;
            if (in.readNumberPrinter(printer))
                checkPrinter(printer);
        } else {
            FCColor color;
            if (in.readColor(&color))
                checkColor(color);
        }
    }
    return 0;
}
