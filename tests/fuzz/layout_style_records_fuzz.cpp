// Fuzz target of the legend and title style records, every version: the
// first byte picks the record, the rest is read as it. A record that reads
// without error writes a record that reads back and, from the second
// writing on, stays the same bytes (a font name may change once: the
// record keeps 16 bits of each character). The style read is then copied,
// scaled, recoloured and searched for fonts and pictures.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "chart/layout/legend_style.h"
#include "chart/layout/title_style.h"
#include "chart/styles/color_xform.h"
#include "io/memory_streams.h"

namespace {

template <class Style>
bool readWhole(Style& style, ZBOutMemStream const& record)
{
    ZBInMemStream in(record.data, record.size);
    style.read(in);
    return in.isOK() && in.tell() == record.size;
}

template <class Style>
void checkStable(Style const& style)
{
    ZBOutMemStream first, second, third;
    style.write(first);
    Style a, b;
    if (!readWhole(a, first))
        __builtin_trap();
    a.write(second);
    if (!readWhole(b, second))
        __builtin_trap();
    b.write(third);
    if (second.size != third.size || memcmp(second.data, third.data, size_t(second.size)) != 0)
        __builtin_trap();
}

template <class Style>
void exercise(Style& style)
{
    style.prepare(nullptr);
    float start = 0.0f, end = 0.0f;
    if (style.getAnimTimes(&start, &end) && start > end)
        __builtin_trap();
    Style copy(style);
    Style look;
    look.copyStyle(style);
    look = copy;
    FCFontList fonts;
    style.collectFonts(fonts);
    ZBTArray<int> ids;
    style.collectBitmaps(ids);
    FCHSVColorXForm hsv;
    hsv.hueOffset = 0.4f;
    style.applyColorXForm(hsv);
    for (float factor : {0.5f, 3.0e9f, -1.0f, 0.0f})
        copy.scale(factor);
}

template <class Style>
void run(ZBInMemStream& in)
{
    Style style;
    style.read(in);
    if (!in.isOK())
        return;
    checkStable(style);
    exercise(style);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > INT_MAX)
        return 0;
    ZBInMemStream in(data + 1, static_cast<int>(size - 1));
    if (data[0] % 2 == 0)
        run<FCLegendStyle>(in);
    else
        run<FCTitleStyle>(in);
    return 0;
}
