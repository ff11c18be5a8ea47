// The chart request: its application to a chart's style, its record and
// the load that names a style file by what it read.
#include "app/api/gen_request.h"

#include <climits>
#include <cstring>

#include "app/api/build_identity.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/data_source.h"
#include "chart/document/raw_sheet.h"
#include "chart/document/style_file.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "io/digest_stream.h"
#include "io/file_streams.h"
#include "io/stream.h"
#include "io/string_records.h"
#include "io/typed_streams.h"

namespace {

// 4.1.0.0, one byte per part, the first part in the most significant byte.
const uint32_t kProgramVersion = 0x04010000;

// Value entry kinds of the record.
const unsigned char kValueNumber = 0;
const unsigned char kValueMissing = 1;
const unsigned char kValueDate = 2;

} // namespace

// --- The style's identity -----------------------------------------------------------------

FCGenStyleIdentity::FCGenStyleIdentity() : kind(kDefault), size(0)
{
    memset(digest, 0, sizeof digest);
}

void FCGenStyleIdentity::setDefault()
{
    kind = kDefault;
    path = ZBStringW();
    size = 0;
    memset(digest, 0, sizeof digest);
    text.clear();
}

bool FCGenStyleIdentity::setText(unsigned char const* bytes, int count)
{
    ZBTArray<unsigned char> copy;
    copy.setSize(count);
    if (count > 0 && copy.count != count)
        return false;
    if (count > 0)
        memcpy(copy.data, bytes, static_cast<size_t>(count));
    setDefault();
    kind = kText;
    zbSwapArrays(copy, text);
    return true;
}

void FCGenStyleIdentity::take(FCGenStyleIdentity& other)
{
    if (&other == this)
        return;
    setDefault();
    kind = other.kind;
    path = other.path;
    size = other.size;
    memcpy(digest, other.digest, sizeof digest);
    zbSwapArrays(other.text, text);
    other.setDefault();
}

// --- The request --------------------------------------------------------------------------

FCGenRequest::FCGenRequest()
    : road(kFCGenRoadBatch), outputFormat(kFCGenFormatSWF), jpgQuality(85), pngCompLevel(3), width(-1), height(-1),
      animate(true), protect(true), compress(false), looping(-1), frameRate(-1), titleSet(false),
      subtitleSet(false)
{
    for (int slot = 0; slot < 4; ++slot) {
        axisTitleSet[slot] = false;
        axisMinSet[slot] = axisMaxSet[slot] = axisCrossSet[slot] = false;
        axisMin[slot] = 0.0;
        axisMax[slot] = 100.0;
        axisCross[slot] = 0.0;
    }
}

// --- Applying it --------------------------------------------------------------------------

void fcGenRequestSize(FCGenRequest const& request, int32_t& twipsX, int32_t& twipsY)
{
    int64_t x = request.width > 0 ? int64_t(request.width) * 20 : twipsX;
    int64_t y = request.height > 0 ? int64_t(request.height) * 20 : twipsY;
    int64_t larger = x > y ? x : y;
    if (larger > INT32_MAX) {
        // The products need more than 64 bits.
        x = static_cast<int64_t>(static_cast<unsigned __int128>(x) * INT32_MAX / static_cast<uint64_t>(larger));
        y = static_cast<int64_t>(static_cast<unsigned __int128>(y) * INT32_MAX / static_cast<uint64_t>(larger));
    }
    twipsX = static_cast<int32_t>(x);
    twipsY = static_cast<int32_t>(y);
}

FGPoint fcGenDrawnSize(FCGenRequest const& request, int32_t w, int32_t h)
{
    return fcGenDrawnSizeOn(request.road, request, w, h);
}

FGPoint fcGenDrawnSizeOn(uint8_t road, FCGenRequest const& request, int32_t w, int32_t h)
{
    bool movie = request.outputFormat == kFCGenFormatSWF;
    FGPoint size(w, h);
    if (movie && road == kFCGenRoadBatch)
        size = fcClampMovieSize(size.x, size.y);
    if (request.width > 0 || request.height > 0) {
        fcGenRequestSize(request, size.x, size.y);
        size = fcClampChartSize(size.x, size.y);
    }
    if (movie && road == kFCGenRoadCommandLine)
        size = fcClampMovieSize(size.x, size.y);
    return size;
}

int fcGenValuesCount(FCData const& data)
{
    int most = data.categories.Count();
    for (int i = 0; i < data.series.count; ++i) {
        FCDataSeries const* s = data.series.data[i];
        if (!s)
            continue;
        int counts[3] = {s->x.values.count, s->y.values.count, s->z.values.count};
        for (int n : counts)
            if (n > most)
                most = n;
    }
    return most;
}

// The record and the applier both ask this, on the style as loaded, so that
// the record holds exactly what is applied: an override of a series the
// data lacks, or of a value past every list, would otherwise name one chart
// twice. The chart's working style agrees with the loaded one here: its
// series styles are copies of the loaded ones, those past them are made
// for every series of the data, and its trend lines are the loaded ones.
int32_t fcGenColorTarget(FCGenColorOverride const& c, FCPlotAreaStyle const& loaded, FCData const& data,
                         int values)
{
    if (c.series < 0 || c.series >= data.series.count || !data.series.data[c.series])
        return kFCGenColorNothing;
    if (c.value == kFCGenColorTrend)
        return loaded.getTrendSeriesStyle(c.series) ? kFCGenColorTrend : kFCGenColorNothing;
    if (c.series < loaded.seriesStyles.count && !loaded.seriesStyles.data[c.series])
        return kFCGenColorNothing;
    if (c.value == kFCGenColorSeries)
        return kFCGenColorSeries;
    // No setter takes another negative index.
    if (c.value < 0)
        return kFCGenColorNothing;
    // A value past every list would only grow the series style's per-value
    // list up to the index.
    return c.value < values ? c.value : kFCGenColorNothing;
}

namespace {

// The colour overrides that colour something, on the working plot-area
// style; false when memory ran out for a series style of its own, or for
// the map of the series' plot styles.
bool applyColors(FCGenRequest const& request, FCPlotAreaStyle& plots, FCPlotAreaStyle const& loaded,
                 FCData const& data)
{
    if (request.seriesValueColors.count() == 0)
        return true;
    int values = fcGenValuesCount(data);
    // The plot style that holds each series, found once: a lookup per
    // override would walk every plot's series for each of them.
    ZBTArray<FCPlotStyle*> holders;
    if (!plots.mapSeriesToPlotStyles(data.series.count, holders))
        return false;
    for (FCGenColorOverride const& c : request.seriesValueColors) {
        int32_t target = fcGenColorTarget(c, loaded, data, values);
        if (target == kFCGenColorNothing)
            continue;
        if (target == kFCGenColorTrend) {
            FCSeriesStyle* trend = plots.getTrendSeriesStyle(c.series);
            if (trend)
                trend->setColor(kFCPlotLine, c.color, -1);
            continue;
        }
        // fcGenColorTarget holds c.series below the data's series count.
        FCPlotStyle* holder = holders.data[c.series];
        if (!holder)
            continue;
        // A series that shares its style gets its own copy here; without
        // memory for it the colour would be lost and another chart made.
        FCSeriesStyle* seriesStyle = plots.ownSeriesStyle(c.series);
        if (!seriesStyle)
            return false;
        seriesStyle->setColor(holder->plotType, c.color, target);
    }
    return true;
}

} // namespace

bool fcGenApplyRequest(FCGenRequest const& request, FCChartAreaStyle& style, FCChartAreaStyle const* loaded,
                       FCData const* data)
{
    if (data && style.plotAreaStyle && loaded && loaded->plotAreaStyle
        && !applyColors(request, *style.plotAreaStyle, *loaded->plotAreaStyle, *data))
        return false;

    if (request.titleSet)
        style.title = request.title;
    if (request.subtitleSet)
        style.subtitle = request.subtitle;
    for (int slot = 0; slot < 4; ++slot) {
        if (request.axisTitleSet[slot])
            style.setAxisTitle(slot, request.axisTitle[slot]);
        if (!style.plotAreaStyle)
            continue;
        FCAxisStyle& axis = *fcGenAxisStyleOfSlot(*style.plotAreaStyle, slot);
        if (request.axisMinSet[slot]) {
            axis.fixedMinimum = true;
            axis.minimum = request.axisMin[slot];
        }
        if (request.axisMaxSet[slot]) {
            axis.fixedMaximum = true;
            axis.maximum = request.axisMax[slot];
        }
        if (request.axisCrossSet[slot]) {
            axis.fixedCrossing = true;
            axis.crossingValue = request.axisCross[slot];
        }
    }

    if (request.width > 0 || request.height > 0) {
        int32_t x = style.width;
        int32_t y = style.height;
        fcGenRequestSize(request, x, y);
        style.setSize(x, y, true);
    }
    if (request.frameRate >= 0)
        style.setFrameRate(static_cast<float>(request.frameRate));
    if (request.looping != -1)
        style.looping = request.looping != 0;
    style.protect = request.protect;
    style.compress = request.compress;
    style.animate = request.animate;
    return true;
}

// --- The record ---------------------------------------------------------------------------

FCGenFormatReads fcGenFormatReads(FCGenRequest const& request, FCChartAreaStyle const* style)
{
    FCGenFormatReads reads = {false, false, false, false, false, false};
    switch (request.outputFormat) {
    case kFCGenFormatSWF:
        reads.movieFlags = true;
        break;
    case kFCGenFormatSVG:
        reads.animate = true;
        reads.compress = true;
        // An animated document shows, as its still values, the chart at the
        // movie's end less the cover's fade: a looping movie ends a hold
        // time after the animations, so looping shows only when that time
        // is below 0 (or not a number).
        reads.looping = request.animate && style && !(style->holdTime >= 0.0f);
        break;
    case kFCGenFormatJPEG:
        reads.jpgQuality = true;
        break;
    case kFCGenFormatPNG:
        reads.pngCompLevel = true;
        break;
    default:
        break; // PDF, BMP: the size alone; other codes make nothing
    }
    return reads;
}

namespace {

void putFlag(ZBOutStreamBase& out, bool value)
{
    out.writeUByte(value ? 1 : 0);
}

void putInt(ZBOutStreamBase& out, int32_t value)
{
    zbWriteLE32(out, static_cast<uint32_t>(value));
}

// A flag, and the value after it only when the flag is set.
void putOptional(ZBOutStreamBase& out, bool set, double value)
{
    putFlag(out, set);
    if (set)
        fcWriteDouble(out, value);
}

// Every value as set, whole: a date as its double, so that dates a second
// apart make two records.
void putValues(ZBOutStreamBase& out, FCDataValues const& values)
{
    putInt(out, values.values.count);
    for (int i = 0; i < values.values.count; ++i) {
        FCDataValues::Value const& v = values.values.data[i];
        if (v.missing) {
            out.writeUByte(kValueMissing);
            continue;
        }
        out.writeUByte(v.isDate ? kValueDate : kValueNumber);
        fcWriteDouble(out, v.value);
    }
}

void putStyle(ZBOutStreamBase& out, FCGenStyleIdentity const& style)
{
    out.writeUByte(style.kind);
    if (style.kind == FCGenStyleIdentity::kFile) {
        zbWriteStringWWhole(out, style.path);
        zbWriteLE32(out, static_cast<uint32_t>(style.size));
        zbWriteLE32(out, static_cast<uint32_t>(style.size >> 32));
        out.write(style.digest, static_cast<int>(sizeof style.digest));
    } else if (style.kind == FCGenStyleIdentity::kText) {
        putInt(out, style.text.count);
        out.write(style.text.data, style.text.count);
    }
}

// The road byte: the request's road where the other road would draw its
// chart at another size (only a movie's limits are taken in another order
// on the two roads), 0 where both draw it alike.
uint8_t recordedRoad(FCGenRequest const& request, FCChartAreaStyle const* style)
{
    FGPoint loaded = request.styleSize;
    if (loaded.x == 0 && loaded.y == 0 && style)
        loaded = FGPoint(style->width, style->height);
    uint8_t other = request.road == kFCGenRoadBatch ? kFCGenRoadCommandLine : kFCGenRoadBatch;
    bool alike = fcGenDrawnSize(request, loaded.x, loaded.y) == fcGenDrawnSizeOn(other, request, loaded.x, loaded.y);
    return alike ? 0 : request.road;
}

// The text the chart shows: the request's when set, else the style's.
ZBStringW const& shownText(bool set, ZBStringW const& given, ZBStringW const* styleText)
{
    static ZBStringW const empty;
    return set ? given : styleText ? *styleText : empty;
}

} // namespace

void fcGenWriteRequestRecord(ZBOutStreamBase& target, FCGenRequest const& request, FCChartAreaStyle const* style,
                             FCData const* data, uint64_t unique)
{
    ZBOutTypedStream out(&target);
    putInt(out, static_cast<int32_t>(kFCGenRequestRecordVersion));
    zbWriteLE32(out, kProgramVersion);
    out.write(fcGenBuildIdentity(), kFCGenBuildIdentitySize);
    out.writeUByte(recordedRoad(request, style));
    zbWriteLE32(out, static_cast<uint32_t>(unique));
    zbWriteLE32(out, static_cast<uint32_t>(unique >> 32));
    putInt(out, request.outputFormat);
    putInt(out, request.width);
    putInt(out, request.height);

    FCGenFormatReads reads = fcGenFormatReads(request, style);
    if (reads.movieFlags) {
        putFlag(out, request.animate);
        putFlag(out, request.protect);
        putFlag(out, request.compress);
        putInt(out, request.looping);
        putInt(out, request.frameRate);
    }
    if (reads.animate)
        putFlag(out, request.animate);
    if (reads.compress)
        putFlag(out, request.compress);
    if (reads.looping)
        putInt(out, request.looping);
    if (reads.jpgQuality)
        putInt(out, request.jpgQuality);
    if (reads.pngCompLevel)
        putInt(out, request.pngCompLevel);

    putStyle(out, request.style);

    for (int slot = 0; slot < 4; ++slot) {
        putOptional(out, request.axisMinSet[slot], request.axisMin[slot]);
        putOptional(out, request.axisMaxSet[slot], request.axisMax[slot]);
        putOptional(out, request.axisCrossSet[slot], request.axisCross[slot]);
    }

    zbWriteStringWWhole(out, shownText(request.titleSet, request.title, style ? &style->title : nullptr));
    zbWriteStringWWhole(out, shownText(request.subtitleSet, request.subtitle, style ? &style->subtitle : nullptr));
    for (int slot = 0; slot < 4; ++slot)
        zbWriteStringWWhole(out, shownText(request.axisTitleSet[slot], request.axisTitle[slot],
                                           style ? &style->axisTitles[slot] : nullptr));

    int categories = data ? data->categories.Count() : 0;
    putInt(out, categories);
    for (int i = 0; i < categories; ++i)
        zbWriteStringWWhole(out, data->categories[i]);
    int slots = data ? data->series.count : 0;
    putInt(out, slots);
    for (int i = 0; i < slots; ++i) {
        FCDataSeries const* series = data->series.data[i];
        putFlag(out, series != nullptr);
        if (!series)
            continue;
        zbWriteStringWWhole(out, series->caption);
        putValues(out, series->x);
        putValues(out, series->y);
        putValues(out, series->z);
    }

    // The overrides as applied: those that colour nothing are left out, and
    // each says what it colours.
    FCPlotAreaStyle const* plots = style ? style->plotAreaStyle : nullptr;
    int values = data ? fcGenValuesCount(*data) : 0;
    int applied = 0;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            putInt(out, applied);
        if (!plots || !data)
            continue;
        for (FCGenColorOverride const& c : request.seriesValueColors) {
            int32_t target = fcGenColorTarget(c, *plots, *data, values);
            if (target == kFCGenColorNothing)
                continue;
            if (pass == 0) {
                ++applied;
                continue;
            }
            putInt(out, c.series);
            putInt(out, target);
            unsigned char const color[4] = {c.color.red, c.color.green, c.color.blue, c.color.alpha};
            out.write(color, 4);
        }
    }
    out.close();
}

// --- The style's load ---------------------------------------------------------------------

int fcGenLoadStyleFile(ZBStringW const& path, FCChartArea** area, FCRawSheet** sheet, FCRSDataSource** source,
                       FCGenStyleIdentity* identity)
{
    if (area)
        *area = nullptr;
    if (sheet)
        *sheet = nullptr;
    if (source)
        *source = nullptr;
    ZBInFileStream file;
    if (!file.open(path))
        return kFCStyleCannotOpen;
    // The bytes are digested as the reader takes them: the file is read
    // once, and what names the style is what was drawn from, whatever
    // becomes of the file afterwards.
    ZBInDigestStream digested(file);
    int result = fcReadStyle(digested, area, sheet, source, nullptr, nullptr, nullptr);
    file.close();
    if (result == kFCStyleRead && identity) {
        identity->setDefault();
        identity->kind = FCGenStyleIdentity::kFile;
        identity->path = path;
        identity->size = digested.digestedBytes();
        digested.getDigest(identity->digest);
    }
    return result;
}

FCAxisStyle const* fcGenAxisStyleOfSlot(FCPlotAreaStyle const& plots, int slot)
{
    return fcGenAxisStyleOfSlot(const_cast<FCPlotAreaStyle&>(plots), slot);
}

FCAxisStyle* fcGenAxisStyleOfSlot(FCPlotAreaStyle& plots, int slot)
{
    switch (slot) {
    case 0:
        return &plots.vAxis1Style;
    case 1:
        return &plots.vAxis2Style;
    case 2:
        return &plots.hAxis1Style;
    case 3:
        return &plots.hAxis2Style;
    default:
        return nullptr;
    }
}
