// Fuzz target of the command-line option parser. The first byte picks the
// settings; the rest is a command line in UTF-8 (given to setCommandLine) and,
// cut at its NUL bytes, an argument vector (given to setArguments). Both are
// parsed and every item is handed out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/get_opt.h"

namespace {

void drain(ZBGetOpt& parser, uint8_t flags)
{
    parser.parse();
    ZBStringW text;
    int index = 0;
    parser.findOption(ZBStringW(L"a"), (flags & 0x20) != 0);
    if (flags & 0x40)
        parser.seekOption(ZBStringW(L"x"), true);
    // Each success consumes an item or moves the cursor on.
    for (;;) {
        if (parser.nextArgument(text, &index))
            continue;
        if (!parser.nextOption(text, &index))
            break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    uint8_t flags = data[0];
    std::string text(reinterpret_cast<char const*>(data + 1), size - 1);

    ZBGetOpt parser;
    parser.dashOptions = (flags & 0x01) == 0;
    parser.slashOptions = (flags & 0x02) != 0;
    parser.splitShortOptions = (flags & 0x04) == 0;
    parser.stripQuotes = (flags & 0x08) == 0;
    parser.consumeOptions = (flags & 0x10) == 0;

    ZBStringW line(text.c_str()); // up to the first NUL
    parser.setCommandLine(line.getChars());
    drain(parser, flags);

    std::vector<std::string> pieces(1);
    for (char c : text) {
        if (c == 0)
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    std::vector<void const*> values;
    for (std::string const& p : pieces)
        values.push_back(p.c_str());
    parser.setArguments(static_cast<int>(values.size()), values.data(), false);
    drain(parser, flags);
    return 0;
}
