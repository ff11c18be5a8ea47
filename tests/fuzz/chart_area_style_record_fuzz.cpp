// Fuzz target of the chart-area style record: the first byte picks the
// versioned record (even) or the look record (odd); the rest is read as it.
// A versioned record that reads without error holds a size and frame rate
// within the chart's limits and writes a record that reads back whole and
// writes the same bytes again; the style then survives a copy, a resize
// and the chart-type set-ups.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "chart/document/chart_area_style.h"
#include "io/memory_streams.h"

namespace {

bool sameBytes(ZBOutMemStream const& a, ZBOutMemStream const& b)
{
    return a.size == b.size && (a.size == 0 || memcmp(a.data, b.data, size_t(a.size)) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    bool look = data[0] & 1;
    ZBInMemStream in(data + 1, static_cast<int>(size - 1));
    FCChartAreaStyle style;
    if (look) {
        style.readLook(in);
        if (in.isOK()) {
            ZBOutMemStream first, second;
            style.writeLook(first);
            FCChartAreaStyle back;
            ZBInMemStream again(first.data, first.size);
            back.readLook(again);
            back.writeLook(second);
            if (!again.isOK() || !sameBytes(first, second))
                __builtin_trap();
        }
        return 0;
    }
    style.read(in);
    if (!in.isOK())
        return 0;
    if (style.width < kFCMinChartSide || style.width > kFCMaxChartSide || style.height < kFCMinChartSide
        || style.height > kFCMaxChartSide || !(style.frameRate >= kFCMinFrameRate)
        || !(style.frameRate <= kFCMaxFrameRate))
        __builtin_trap();
    ZBOutMemStream first, second;
    style.write(first);
    FCChartAreaStyle back;
    ZBInMemStream again(first.data, first.size);
    back.read(again);
    if (!again.isOK() || again.tell() != first.size)
        __builtin_trap();
    back.write(second);
    if (!sameBytes(first, second))
        __builtin_trap();

    FCChartAreaStyle copy;
    copy = style;
    copy.setSize(style.width * 2, style.height / 3, true);
    FCChartAreaStyle* saved = copy.clampToMaxMovieSize();
    delete saved;
    copy.applyChartType(data[0] >> 4, data[size - 1] % 40, 0, 3);
    return 0;
}
