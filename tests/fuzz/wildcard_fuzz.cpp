// Wildcard patterns against texts: the input is "pattern\ntext". Narrow and
// wide matchers must agree on the same characters.
#include "base/wildcard.h"

#include "fuzz/fuzz_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    std::string pattern, text;
    fuzzSplit(data, size, '\n', pattern, text);
    bool narrow = zbWildcardMatch(text.c_str(), pattern.c_str());
    std::wstring widePattern, wideText;
    // Bytes as signed values, as the narrow matcher compares them.
    for (char c : pattern)
        widePattern.push_back(static_cast<wchar_t>(static_cast<signed char>(c)));
    for (char c : text)
        wideText.push_back(static_cast<wchar_t>(static_cast<signed char>(c)));
    if (zbWildcardMatchW(wideText.c_str(), widePattern.c_str()) != narrow)
        abort();
    return 0;
}
