// Batch protocol bytes of any content, run by a fresh batch over memory
// streams: request lines, argument lines of every kind, both text modes,
// replies and nested batches. Rows that would touch files, the output cache
// or rendering end the batch (nested ones too) through the dispatcher hook.
// The same bytes are run again from a C library file, as standard input
// would deliver them: both batches must answer byte for byte alike. Then
// once more with the allocations refused after a number of them that the
// last byte chooses: arguments and operations that find no memory fail
// their commands (whose lines are still read); nothing may crash or leak,
// and a run that was refused nothing answers as the first did. A run that
// was refused something but ended with no failure recorded (and no ClearAll
// to forget one) kept every value whole: its generator holds what the first
// run's holds.
#include "app/api/batch_commands.h"
#include "app/api/gen.h"
#include "app/api/gen_failures.h"
#include "io/file_streams.h"
#include "io/memory_streams.h"
#include "support/alloc_failure.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// LoadStyle, SetDataFromTxtFile, ExportAsBinary, ExportAsFile, GetHTMLTag,
// GetOutputLocation, ClearCache and SetTTFontsDir stay out of reach.
bool keepInMemory(int row)
{
    switch (row) {
    case 2:
    case 26:
    case 55:
    case 56:
    case 58:
    case 59:
    case 61:
    case 66:
        return false;
    default:
        return true;
    }
}

// Whether ClearAll ran since it was last reset.
bool g_clearedAll = false;

bool keepInMemoryNotingClearAll(int row)
{
    if (row == 31)
        g_clearedAll = true;
    return keepInMemory(row);
}

// What the generator holds: its parameter record (settings, overrides,
// style, data, colours) and the settings the record leaves out. Made
// without a failure recorded, so that the record holds no clock.
std::string holdings(FCGen1& gen)
{
    ZBOutMemStream record;
    gen.packChartParams(record);
    std::string held(reinterpret_cast<char const*>(record.data), static_cast<size_t>(record.size));
    ZBStringW const texts[] = {gen.separators, gen.cacheSettings.documentRoot, gen.cacheSettings.cacheName,
                               gen.cacheSettings.privateCacheDir, gen.appRootUrl};
    for (ZBStringW const& text : texts) {
        held += '|';
        for (int i = 0; i < text.getLength(); ++i)
            held += std::to_string(static_cast<unsigned>(text.getChars()[i])) + ",";
    }
    held += gen.ignoreMultDelimiters ? "|1" : "|0";
    return held;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    fcGCmdsDispatchHook = keepInMemory;
    ZBOutMemStream fromMemory;
    std::string held;
    bool failed = false;
    {
        ZBInMemStream input(data, static_cast<int>(size));
        FCGCommands commands(ZBStringW(), &input, &fromMemory);
        commands.run();
        failed = commands.failures->code != 0;
        if (!failed)
            held = holdings(*commands.generator);
    }
    FILE* file = tmpfile();
    if (!file)
        return 0;
    if (fwrite(data, 1, size, file) != size || fseek(file, 0, SEEK_SET) != 0) {
        fclose(file);
        return 0;
    }
    ZBOutMemStream fromFile;
    {
        ZBInFileStream input(file);
        FCGCommands commands(ZBStringW(), &input, &fromFile);
        commands.run();
    }
    fclose(file);
    if (fromFile.size != fromMemory.size ||
        (fromMemory.size > 0 && memcmp(fromMemory.data, fromFile.data, static_cast<size_t>(fromMemory.size)) != 0))
        abort();

    if (size > 0) {
        ZBOutMemStream underLimit;
        bool refused = false;
        {
            ZBInMemStream input(data, static_cast<int>(size));
            FCGCommands commands(ZBStringW(), &input, &underLimit);
            fcGCmdsDispatchHook = keepInMemoryNotingClearAll;
            g_clearedAll = false;
            {
                ZBAllocFailure limit(int(data[size - 1]) * 8);
                commands.run();
                refused = ZBAllocFailure::failures() > 0;
            }
            fcGCmdsDispatchHook = keepInMemory;
            if (refused && commands.failures->code == 0 && !g_clearedAll
                && (failed || holdings(*commands.generator) != held))
                abort();
        }
        if (!refused && (underLimit.size != fromMemory.size
                         || (fromMemory.size > 0
                             && memcmp(fromMemory.data, underLimit.data, static_cast<size_t>(fromMemory.size)) != 0)))
            abort();
    }
    return 0;
}
