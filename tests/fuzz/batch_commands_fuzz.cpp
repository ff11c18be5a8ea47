// Batch protocol bytes of any content, run by a fresh batch over memory
// streams: request lines, argument lines of every kind, both text modes,
// replies and nested batches. Rows that would touch files, the output cache
// or rendering end the batch (nested ones too) through the dispatcher hook.
#include "app/api/batch_commands.h"
#include "io/memory_streams.h"

#include <climits>
#include <cstddef>
#include <cstdint>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    fcGCmdsDispatchHook = keepInMemory;
    ZBInMemStream input(data, static_cast<int>(size));
    ZBOutMemStream output;
    FCGCommands commands(ZBStringW(), &input, &output);
    commands.run();
    return 0;
}
