// Date and time texts through the date parser: the default settings, and
// settings taken from the first bytes of the input.
#include "base/date_parser.h"

#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    std::wstring text = fuzzWide(data, size);
    ZBDateParser parser;
    uint32_t y, m, d, h, mi, s;
    parser.parseDateTime(text.c_str(), &y, &m, &d, &h, &mi, &s);
    double value;
    parser.parseOADate(text.c_str(), &value);

    if (size >= 4) {
        ZBDateParser other;
        other.dateOrder = static_cast<int32_t>(data[0] % 5) - 1;
        other.allowMonthYear = (data[0] & 0x80) != 0;
        other.dateSeparators[0] = static_cast<wchar_t>(data[1]);
        other.timeSeparators = ZBStringW(std::wstring(1, static_cast<wchar_t>(data[2])).c_str());
        other.twoDigitYearMax = static_cast<int32_t>(data[3]) * 40 - 200;
        std::wstring rest = fuzzWide(data + 4, size - 4);
        other.parseDateTime(rest.c_str(), &y, &m, &d, &h, &mi, &s);
        other.parseOADate(rest.c_str(), &value);
    }
    return 0;
}
