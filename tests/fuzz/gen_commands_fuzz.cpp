// The generator object's commands on outside texts: list texts split into
// categories, captions and values, locale separators, colour texts, then a
// chart preparation with the overrides collected. The first byte holds the
// flags (bit 0 ignore repeated separators, bits 1-2 the locale type, bits
// 3-7 a series index); the rest is lines, each byte one character.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/api/gen.h"
#include "app/api/gen_failures.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 1 || size > 65536)
        return 0;
    int flags = data[0];
    std::vector<std::wstring> lines(1);
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == '\n')
            lines.emplace_back();
        else if (data[i] != 0)
            lines.back().push_back(static_cast<wchar_t>(data[i]));
    }
    while (lines.size() < 8)
        lines.emplace_back();

    FCGCmdsFailures failures;
    failures.quiet = true;
    FCGen1* gen = new FCGen1(&failures);
    if (!gen)
        return 0;
    int series = flags >> 3;
    gen->SetSeparators(lines[0].c_str(), flags & 1);
    gen->SetLocaleInfo((flags >> 1) & 3, lines[1].c_str());
    gen->SetCategoriesFromString(lines[2].c_str());
    gen->SetSeriesCaptionsFromString(lines[3].c_str());
    gen->SetSeriesXYValuesFromString(series, lines[4].c_str());
    gen->SetSeriesZValuesFromString(series + 1, lines[4].c_str());
    gen->SetSeriesColor(series, lines[5].c_str());
    gen->SetSeriesValueColor(series, static_cast<int>(lines[6].size()) - 2, lines[6].c_str());
    gen->SetSeriesTrendlineColor(series, lines[7].c_str());
    gen->SetOutputFormat(lines[7].c_str());
    int count = 0;
    gen->GetValuesCount(count);
    double value = 0;
    gen->GetSeriesYValue(series, count - 1, value);
    gen->SetWidth(static_cast<int>(lines[2].size()) * 1000);
    gen->prepareChart(flags & 1);
    delete gen;
    return 0;
}
