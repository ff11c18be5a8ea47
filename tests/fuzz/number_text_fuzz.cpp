// Number parsing of narrow and wide texts, and printing back what was read.
#include "base/zbx.h"

#include "fuzz/fuzz_input.h"

#include <cstdlib>

// Runs the same input through six narrow and six wide parsers, aborting if a narrow one reports
// more characters than the text has, then round-trips the 64-bit integer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    std::string narrow = fuzzNarrow(data, size);
    std::wstring wide = fuzzWide(data, size);
    const char* n = narrow.c_str();
    const wchar_t* w = wide.c_str();

    int i;
    unsigned u;
    int64_t i64;
    uint64_t u64;
    unsigned hex;
    double d;
    size_t narrowLength = narrow.size();
    // A negative result becomes a huge size_t in the cast, so it aborts too.
    if (static_cast<size_t>(zbx_parse_int(n, &i)) > narrowLength ||
        static_cast<size_t>(zbx_parse_uint(n, &u)) > narrowLength ||
        static_cast<size_t>(zbx_parse_int64(n, &i64)) > narrowLength ||
        static_cast<size_t>(zbx_parse_uint64(n, &u64)) > narrowLength ||
        static_cast<size_t>(zbx_parse_hex(n, &hex)) > narrowLength ||
        static_cast<size_t>(zbx_parse_double(n, &d)) > narrowLength)
        abort();
    zbx_wparse_int(w, &i);
    zbx_wparse_uint(w, &u);
    zbx_wparse_int64(w, &i64);
    zbx_wparse_uint64(w, &u64);
    zbx_wparse_hex(w, &hex);
    zbx_wparse_double(w, &d);

    // An integer printed and read back is the same integer.
    char text[32];
    // The longest text, -9223372036854775808, takes 20 characters and a terminator, which fits in
    // 32.
    zbx_i64toa(i64, text);
    int64_t back = 0;
    // When i64 is 0, back already matches it, so only the zero return reveals a failed parse.
    if (zbx_parse_int64(text, &back) == 0 || back != i64)
        abort();
    return 0;
}
