// The generator's chart parameter record and its nested batches.
//
// The record is what the output cache compares: its key is computed over
// the bytes and a stored record must equal a new one byte for byte, so the
// layout below is a stored format (version 3, little-endian):
//
//   version 3 (4), program version 00 00 01 04 (4), uniqueness low and high
//   (4 each; 0, or the clock while a failure is recorded), reserved 0 (1),
//   animate, protect, compress (1 each), looping, width, height, frame
//   rate, JPEG quality, PNG level, output format (4 each), style file
//   (string), its modification time (4), style data length (4) and bytes,
//   per axis slot 0-3 the minimum, maximum and crossing flags (1 each),
//   each followed by its double when set, the effective title, subtitle and
//   axis titles of slots 3, 1, 2, 0 (strings), the category count (4) and
//   categories (strings), the series slot count (4) and per slot 0 (null)
//   or 1, the caption (string) and the X, Y and Z values (count (4), then
//   per value 1 missing, 0 and a double, or 2 and a single for a date),
//   the colour override count (4) and per override series, value (4 each)
//   and red, green, blue, alpha.
//
// Strings are wide records (zbWriteStringW).
#include "app/api/gen.h"

#include "app/api/batch_commands.h"
#include "app/api/gen_failures.h"
#include "base/clock.h"
#include "chart/annotations/annot_records.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/styles/style_fields.h"
#include "io/file_ops.h"
#include "io/stream.h"
#include "io/string_records.h"
#include "io/typed_streams.h"

namespace {

const uint32_t kRecordVersion = 3;
// 4.1.0.0, one byte per part, the first part in the most significant byte.
const uint32_t kProgramVersion = 0x04010000;

void putByte(ZBOutStreamBase& out, bool value)
{
    out.writeUByte(value ? 1 : 0);
}

void putInt(ZBOutStreamBase& out, int32_t value)
{
    zbWriteLE32(out, static_cast<uint32_t>(value));
}

// One optional axis value: its flag, then the value when set.
void putOptional(ZBOutStreamBase& out, bool set, double value)
{
    putByte(out, set);
    if (set)
        fcWriteDouble(out, value);
}

void putValues(ZBOutStreamBase& out, FCDataValues const& values)
{
    putInt(out, values.values.count);
    for (int i = 0; i < values.values.count; ++i) {
        FCDataValues::Value const& v = values.values.data[i];
        if (v.missing) {
            out.writeUByte(1);
        } else if (v.isDate) {
            out.writeUByte(2);
            fcWriteFloat(out, static_cast<float>(v.value));
        } else {
            out.writeUByte(0);
            fcWriteDouble(out, v.value);
        }
    }
}

} // namespace

void FCGen1::packChartParams(ZBOutStreamBase& target)
{
    ZBOutTypedStream out(&target);
    FCChartAreaStyle* style = reportedStyle();

    putInt(out, kRecordVersion);
    putInt(out, static_cast<int32_t>(kProgramVersion));
    // While a failure is recorded the record must match no stored one: the
    // clock makes it unique.
    uint64_t unique = gateClosed() ? static_cast<uint64_t>(zbHighResTime()) : 0;
    putInt(out, static_cast<int32_t>(unique));
    putInt(out, static_cast<int32_t>(unique >> 32));
    out.writeUByte(0);
    putByte(out, animate);
    putByte(out, protect);
    putByte(out, compress);
    putInt(out, looping);
    putInt(out, width);
    putInt(out, height);
    putInt(out, frameRate);
    putInt(out, jpgQuality);
    putInt(out, pngCompLevel);
    putInt(out, outputFormat);

    zbWriteStringW(out, styleFile);
    putInt(out, static_cast<int32_t>(zbGetFileModTime(styleFile)));
    putInt(out, styleData.count);
    out.write(styleData.data, styleData.count);

    for (int slot = 0; slot < 4; ++slot) {
        putOptional(out, axisMinSet[slot], axisMin[slot]);
        putOptional(out, axisMaxSet[slot], axisMax[slot]);
        putOptional(out, axisCrossSet[slot], axisCross[slot]);
    }

    // The texts the chart will show: the overrides, else the style's.
    ZBStringW empty;
    zbWriteStringW(out, titleSet ? title : style ? style->title : empty);
    zbWriteStringW(out, subtitleSet ? subtitle : style ? style->subtitle : empty);
    int const titleSlots[4] = {3, 1, 2, 0};
    for (int slot : titleSlots)
        zbWriteStringW(out, axisTitleSet[slot] ? axisTitle[slot] : style ? style->getAxisTitle(slot) : empty);

    int categories = data ? data->categories.Count() : 0;
    putInt(out, categories);
    for (int i = 0; i < categories; ++i)
        zbWriteStringW(out, data->categories[i]);
    int slots = data ? data->series.count : 0;
    putInt(out, slots);
    for (int i = 0; i < slots; ++i) {
        FCDataSeries const* series = data->series.data[i];
        if (!series) {
            out.writeUByte(0);
            continue;
        }
        out.writeUByte(1);
        zbWriteStringW(out, series->caption);
        putValues(out, series->x);
        putValues(out, series->y);
        putValues(out, series->z);
    }

    putInt(out, seriesValueColors.count);
    for (int i = 0; i < seriesValueColors.count; ++i) {
        SeriesValueColor const* record = seriesValueColors.data[i];
        putInt(out, record->series);
        putInt(out, record->value);
        unsigned char const color[4] = {record->color.red, record->color.green, record->color.blue,
                                        record->color.alpha};
        out.write(color, 4);
    }
    out.close();
}

int FCGen1::BatchCommands(unsigned char const* bytes, int count)
{
    return FCGCommands::runNested(bytes, count, this, failures);
}
