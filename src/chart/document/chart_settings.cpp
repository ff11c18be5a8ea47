#include "chart/document/chart_settings.h"

#include <cstdint>

#include "base/double_convert.h"
#include "base/number_printer.h"
#include "base/number_printer_params.h"
#include "base/wide_string.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/property_streams.h"
#include "chart/layout/legend_style.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "chart/styles/style_fields.h"
#include "io/stream.h"
#include "io/string_records.h"

namespace {

constexpr int32_t kSettingsVersion = 1;

constexpr uint32_t kMaxSidePixels = 100000;
constexpr int32_t kTwipsPerPixel = 20;
constexpr uint32_t kMaxMinorDivisions = 10000;

// The smallest series block: seven bytes of flags, mode and colour byte
// (optional interval absent), contents, an empty separator and the
// smallest number format (four integers, a byte, six empty texts).
constexpr long long kMinSeriesBlockBytes = 52;

// Legend positions 0 to 12 as (column, row).
struct LegendCell {
    uint32_t column;
    uint32_t row;
};
constexpr LegendCell kLegendCells[13] = {{0, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {0, 2},
                                         {1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}};

LegendCell legendCellOf(int32_t position)
{
    return position >= 0 && position <= 12 ? kLegendCells[position] : kLegendCells[0];
}

// (0, 0) is position 1, and so is every pair outside the table.
int32_t legendPositionOf(uint32_t column, uint32_t row)
{
    for (int32_t position = 1; position <= 12; ++position) {
        if (kLegendCells[position].column == column && kLegendCells[position].row == row)
            return position;
    }
    return kFCLegendRight;
}

// Label modes 2 to 7 travel as they are; none and unknown modes as every
// n-th.
int32_t storedLabelMode(int64_t mode)
{
    return mode >= kFCShowFirst && mode <= kFCShowMinMax ? static_cast<int32_t>(mode) : kFCShowEveryNth;
}

// A separator as its text: the character's UTF-8, nothing for 0.
ZBStringW separatorText(wchar_t separator)
{
    return separator == 0 ? ZBStringW() : zbFormatW(L"%c", separator);
}

// --- Writing ----------------------------------------------------------------

void writeFlag(FCSPOutStream& out, bool flag)
{
    out.writeUByte(flag ? 1 : 0);
}

void writeOptionalDouble(FCSPOutStream& out, bool present, double value)
{
    writeFlag(out, present);
    if (present)
        fcWriteDouble(out, value);
}

void writeAxis(FCSPOutStream& out, FCAxisStyle const& axis)
{
    writeFlag(out, axis.logarithmic);
    writeFlag(out, axis.reversed);
    writeOptionalDouble(out, axis.fixedMinimum, axis.minimum);
    writeOptionalDouble(out, axis.fixedMaximum, axis.maximum);
    writeOptionalDouble(out, axis.fixedCrossing, axis.crossingValue);
    writeFlag(out, axis.crossAtMaximum);
    writeOptionalDouble(out, axis.fixedMajorStep, axis.majorStep);
    zbWriteLE32(out, static_cast<uint32_t>(axis.minorDivisions));
    out.writeNumberPrinter(axis.numberFormat);
}

void writeSeries(FCSPOutStream& out, FCSeriesStyle const& series)
{
    writeFlag(out, series.showInLegend);
    writeFlag(out, series.fixedLabelInterval);
    if (series.fixedLabelInterval)
        zbWriteLE32(out, static_cast<uint32_t>(series.labelInterval));
    zbWriteLE32(out, static_cast<uint32_t>(storedLabelMode(series.labelMode)));
    // A series' colours are its value styles'; the record carries none.
    out.writeUByte(0);
    zbWriteLE32(out, static_cast<uint32_t>((series.defaultLabelStyle.contents >> 1) & 0x3F));
    zbWriteStringUTF8(out, series.defaultLabelStyle.separator);
    out.writeNumberPrinter(series.defaultNumberPrinter);
}

// --- Reading ----------------------------------------------------------------
// Every field is read in turn; a field is applied only when the stream is
// still good after it. Reads from a failed stream deliver zeros, which
// would otherwise shrink the chart to its smallest size, hide the legend
// and take away every series.

bool readWord(FCSPInStream& in, uint32_t* value)
{
    int32_t word = 0;
    zbReadLE32(in, &word);
    if (!in.isOK())
        return false;
    *value = static_cast<uint32_t>(word);
    return true;
}

bool readFlag(FCSPInStream& in, bool* value)
{
    unsigned char byte = 0;
    in.readUByte(&byte);
    if (!in.isOK())
        return false;
    *value = byte != 0;
    return true;
}

bool readText(FCSPInStream& in, ZBStringW* value)
{
    ZBStringW text = zbReadStringUTF8(in);
    if (!in.isOK())
        return false;
    *value = text;
    return true;
}

// An optional double: its flag is stored, its value only when present.
void readOptionalDouble(FCSPInStream& in, bool* present, double* value)
{
    if (readFlag(in, present) && *present) {
        double read = 0;
        if (fcReadDouble(in, &read) && in.isOK())
            *value = read;
    }
}

uint32_t clampWord(uint32_t value, uint32_t low, uint32_t high)
{
    return value < low ? low : value > high ? high : value;
}

void readAxis(FCSPInStream& in, FCAxisStyle& axis)
{
    readFlag(in, &axis.logarithmic);
    readFlag(in, &axis.reversed);
    readOptionalDouble(in, &axis.fixedMinimum, &axis.minimum);
    readOptionalDouble(in, &axis.fixedMaximum, &axis.maximum);
    readOptionalDouble(in, &axis.fixedCrossing, &axis.crossingValue);
    readFlag(in, &axis.crossAtMaximum);
    readOptionalDouble(in, &axis.fixedMajorStep, &axis.majorStep);
    uint32_t divisions = 0;
    if (readWord(in, &divisions))
        axis.minorDivisions = static_cast<int32_t>(clampWord(divisions, 1, kMaxMinorDivisions));
    in.readNumberPrinter(axis.numberFormat);
}

// One series block as read, with what of it arrived.
struct SeriesBlock {
    bool hasShowInLegend = false;
    bool showInLegend = false;
    bool hasFixedInterval = false;
    bool fixedLabelInterval = false;
    bool hasLabelInterval = false;
    int32_t labelInterval = 0;
    bool hasLabelMode = false;
    int32_t labelMode = 0;
    bool hasColor = false;
    FCColor color;
    bool hasContents = false;
    int32_t contents = 0;
    bool hasSeparator = false;
    ZBStringW separator;
    bool hasNumberFormat = false;
    ZBNumberPrinter numberFormat;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }
};

void readSeriesBlock(FCSPInStream& in, SeriesBlock& block)
{
    block.hasShowInLegend = readFlag(in, &block.showInLegend);
    block.hasFixedInterval = readFlag(in, &block.fixedLabelInterval);
    if (block.hasFixedInterval && block.fixedLabelInterval) {
        uint32_t interval = 0;
        block.hasLabelInterval = readWord(in, &interval);
        block.labelInterval = static_cast<int32_t>(interval);
    }
    uint32_t mode = 0;
    block.hasLabelMode = readWord(in, &mode);
    block.labelMode = storedLabelMode(mode);
    bool colored = false;
    if (readFlag(in, &colored) && colored)
        block.hasColor = in.readColor(&block.color);
    uint32_t contents = 0;
    block.hasContents = readWord(in, &contents);
    block.contents = static_cast<int32_t>((contents & 0x3F) << 1);
    block.hasSeparator = readText(in, &block.separator);
    block.hasNumberFormat = in.readNumberPrinter(block.numberFormat);
}

void applySeriesBlock(SeriesBlock const& block, FCSeriesStyle& series, int32_t plotType)
{
    if (block.hasShowInLegend)
        series.showInLegend = block.showInLegend;
    if (block.hasFixedInterval)
        series.fixedLabelInterval = block.fixedLabelInterval;
    if (block.hasLabelInterval)
        series.labelInterval = block.labelInterval;
    if (block.hasLabelMode)
        series.labelMode = block.labelMode;
    if (block.hasColor)
        series.setColor(plotType, block.color, -1);
    if (block.hasContents)
        series.defaultLabelStyle.contents = block.contents;
    if (block.hasSeparator)
        series.defaultLabelStyle.separator = block.separator;
    if (block.hasNumberFormat) {
        // The printer's assignment leaves the separators; the record has
        // them too.
        series.defaultNumberPrinter = block.numberFormat;
        series.defaultNumberPrinter.decimalSeparator = block.numberFormat.decimalSeparator;
        series.defaultNumberPrinter.thousandsSeparator = block.numberFormat.thousandsSeparator;
    }
}

// The blocks read, owned.
class SeriesBlocks {
public:
    ~SeriesBlocks()
    {
        for (int i = 0; i < blocks.count; ++i)
            delete blocks.data[i];
    }

    ZBTArray<SeriesBlock*> blocks;
};

// The series count and blocks. The count is checked against the bytes left
// before anything is made for it; the blocks are read before they are
// applied, so that on a stream that cannot tell its length the storage
// follows the blocks that really arrive.
void readSeries(FCSPInStream& in, FCChartArea* chart)
{
    uint32_t count = 0;
    if (!readWord(in, &count))
        return;
    long long left = zbBytesLeft(in);
    if ((left >= 0 && count > left / kMinSeriesBlockBytes) || count > INT32_MAX) {
        in.setError(kZBOSMalformed);
        return;
    }
    int n = static_cast<int>(count);
    SeriesBlocks read;
    while (read.blocks.count < n && in.isOK()) {
        SeriesBlock* block = new SeriesBlock();
        if (!block || !read.blocks.append(block)) {
            delete block;
            in.setError(kZBOSNoMemory);
            break;
        }
        readSeriesBlock(in, *block);
    }
    // A count that the stream cannot vouch for by its length counts only
    // when its blocks are there. A record without series (written for a
    // chart without data) has nothing to assign: the chart keeps its plots
    // and series looks.
    if ((left < 0 && !in.isOK()) || n == 0)
        return;

    FCPlotAreaStyle& area = *chart->style->plotAreaStyle;
    area.ensureSeriesStyles(n);
    chart->assignSeriesToPlots(n, nullptr);
    int applied = read.blocks.count < area.seriesStyles.count ? read.blocks.count : area.seriesStyles.count;
    ZBTArray<FCPlotStyle*> holders;
    if (!area.mapSeriesToPlotStyles(applied, holders)) {
        in.setError(kZBOSNoMemory);
        return;
    }
    for (int i = 0; i < applied; ++i) {
        FCSeriesStyle* series = area.ownSeriesStyle(i);
        if (!series)
            continue;
        FCPlotStyle const* holder = holders.data[i];
        applySeriesBlock(*read.blocks.data[i], *series, holder ? holder->plotType : kFCPlotColumn);
    }
}

} // namespace

int fcWriteChartSettings(FCChartArea* area, FCSPOutStream* out, FCData* data)
{
    FCChartAreaStyle* style = area ? area->style : nullptr;
    if (!out || !style || !style->isComplete())
        return 0;
    ZBNumberPrinterParams const& params = *style->numberFormat;
    FCLegendStyle const& legend = *style->legendStyle;
    FCPlotAreaStyle& plotArea = *style->plotAreaStyle;

    zbWriteLE32(*out, kSettingsVersion);
    zbWriteLE32(*out, static_cast<uint32_t>(style->width / kTwipsPerPixel));
    zbWriteLE32(*out, static_cast<uint32_t>(style->height / kTwipsPerPixel));
    writeFlag(*out, style->animate);
    zbWriteLE32(*out, zbDoubleTo<uint32_t>(style->frameRate));
    writeFlag(*out, style->looping);
    writeFlag(*out, style->compress);
    zbWriteLE32(*out, static_cast<uint32_t>(params.lcid));
    zbWriteStringUTF8(*out, separatorText(params.decimalSeparator));
    zbWriteStringUTF8(*out, separatorText(params.thousandsSeparator));

    writeFlag(*out, legend.visible);
    writeFlag(*out, legend.reverseOrder);
    writeFlag(*out, legend.horizontal);
    LegendCell cell = legendCellOf(legend.position);
    zbWriteLE32(*out, cell.column);
    zbWriteLE32(*out, cell.row);

    writeAxis(*out, plotArea.hAxis1Style);
    writeAxis(*out, plotArea.vAxis1Style);
    writeAxis(*out, plotArea.hAxis2Style);
    writeAxis(*out, plotArea.vAxis2Style);

    int n = data ? data->series.count : 0;
    zbWriteLE32(*out, static_cast<uint32_t>(n));
    FCSeriesStyle* fresh = nullptr;
    for (int i = 0; i < n; ++i) {
        FCSeriesStyle* series = i < plotArea.seriesStyles.count ? plotArea.seriesStyles.data[i] : nullptr;
        if (!series) {
            // A series the style has no look for yet gets the look a new
            // series style starts with.
            if (!fresh)
                fresh = new FCSeriesStyle(&plotArea);
            if (!fresh) {
                out->setError(kZBOSNoMemory);
                break;
            }
            series = fresh;
        }
        writeSeries(*out, *series);
    }
    delete fresh;
    return n;
}

bool fcReadChartSettings(FCChartArea* area, FCSPInStream* in)
{
    FCChartAreaStyle* style = area ? area->style : nullptr;
    if (!in || !style || !style->isComplete() || !in->isOK())
        return false;
    uint32_t version = 0;
    if (!readWord(*in, &version))
        return false;
    if (version != kSettingsVersion) {
        in->setError(kZBOSMalformed);
        return false;
    }

    uint32_t width = 0, height = 0;
    if (readWord(*in, &width)) {
        width = clampWord(width, 1, kMaxSidePixels);
        if (readWord(*in, &height)) {
            height = clampWord(height, 1, kMaxSidePixels);
            style->setSize(static_cast<int32_t>(width) * kTwipsPerPixel,
                           static_cast<int32_t>(height) * kTwipsPerPixel, true);
        }
    }
    readFlag(*in, &style->animate);
    uint32_t rate = 0;
    if (readWord(*in, &rate))
        style->setFrameRate(static_cast<float>(rate));
    readFlag(*in, &style->looping);
    if (readFlag(*in, &style->compress))
        style->protect = false;

    ZBNumberPrinterParams& params = *style->numberFormat;
    uint32_t lcid = 0;
    if (readWord(*in, &lcid))
        params.lcid = static_cast<int32_t>(lcid);
    ZBStringW separator;
    if (readText(*in, &separator))
        params.decimalSeparator = separator.isEmpty() ? L'.' : separator.getChars()[0];
    if (readText(*in, &separator)) {
        wchar_t thousands = separator.isEmpty() ? L',' : separator.getChars()[0];
        // A no-break space groups digits as a space does.
        params.thousandsSeparator = thousands == 0x00A0 ? L' ' : thousands;
    }

    FCLegendStyle& legend = *style->legendStyle;
    bool shown = false;
    if (readFlag(*in, &shown))
        style->setLegendVisible(shown);
    readFlag(*in, &legend.reverseOrder);
    readFlag(*in, &legend.horizontal);
    uint32_t column = 0, row = 0;
    if (readWord(*in, &column) && readWord(*in, &row)) {
        int32_t position = legendPositionOf(column, row);
        if (position != legend.position) {
            legend.position = position;
            legend.offsetX = 0;
            legend.offsetY = 0;
        }
    }

    FCPlotAreaStyle& plotArea = *style->plotAreaStyle;
    readAxis(*in, plotArea.hAxis1Style);
    readAxis(*in, plotArea.vAxis1Style);
    readAxis(*in, plotArea.hAxis2Style);
    readAxis(*in, plotArea.vAxis2Style);

    readSeries(*in, area);
    return true;
}

bool fcApplyChartSettings(FCChartArea* area, FCSPInStream* in, void*, void*, void*, void*)
{
    return fcReadChartSettings(area, in);
}
