// The date-parser record, then texts parsed with the settings it carried:
// the bytes after the record are the text.
#include "base/date_parser.h"
#include "io/memory_streams.h"

#include <initializer_list>

#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    ZBInMemStream in(data, static_cast<int>(size));
    ZBDateParser parser;
    parser.read(in);
    size_t at = static_cast<size_t>(in.tell() > 0 ? in.tell() : 0);
    std::wstring text = fuzzWide(data + at, size - at);
    uint32_t y, m, d, h, mi, s;
    parser.parseDateTime(text.c_str(), &y, &m, &d, &h, &mi, &s);
    double value;
    parser.parseOADate(text.c_str(), &value);
    // The designators themselves, as texts after a time.
    for (ZBStringW const* designator : {&parser.amDesignator, &parser.pmDesignator}) {
        std::wstring timed = L"10:30 " + std::wstring(designator->getChars());
        parser.parseDateTime(timed.c_str(), &y, &m, &d, &h, &mi, &s);
    }
    return 0;
}
