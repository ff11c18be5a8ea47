// The plot-area style record: version 3 written, versions 1 to 3 read, the
// two older ones converted (plot_area_style.h gives the layout).
//
// Version 1 holds the border, the fill, a count and that many older series
// records, the plot styles, the grid lines, the axes and the animation; no
// trend list. Its series records are converted for the plot type of the
// plot style drawing series 0; a pie chart keeps only the first, whose
// slices take the pie style's outline word; its column series are flipped;
// only its primary axes count as configured. The label contents of
// versions 1 and 2 are an older enumeration for pies and a plain on/off
// otherwise; both become today's content bits.
#include "chart/layout/plot_area_style.h"

#include "chart/layout/element_style_records.h"
#include "chart/styles/old_series_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "chart/styles/style_fields.h"
#include "chart/styles/trend_style_list.h"
#include "io/stream.h"

namespace {

constexpr int32_t kRecordVersion = 3;

// The smallest stored series style, old series style and plot style (type
// word and version word), for bounding the counts by the bytes left.
constexpr int kMinSeriesBytes = 4;
constexpr int kMinPlotBytes = 8;

// Content bits of value labels.
constexpr int32_t kContentY = 0x04;
constexpr int32_t kContentPercent = 0x10;
constexpr int32_t kContentCategory = 0x40;

void writeTimes(ZBOutStreamBase& out, float start, float end, int32_t kind)
{
    fcWriteFloat(out, start);
    fcWriteFloat(out, end);
    zbWriteLE32(out, static_cast<uint32_t>(kind));
}

// Start, end and kind, stored once all three arrived; start and end
// swapped when start is the later.
bool readTimes(ZBInStreamBase& in, float* start, float* end, int32_t* kind)
{
    float s = 0.0f, e = 0.0f;
    int32_t k = 0;
    if (!fcReadFloat(in, &s) || !fcReadFloat(in, &e) || !zbReadLE32(in, &k))
        return false;
    *start = s > e ? e : s;
    *end = s > e ? s : e;
    *kind = k;
    return true;
}

// A count of entries of at least entryBytes each; 0 for a count below 1.
// False when it did not arrive or the bytes left cannot hold it.
bool readCount(ZBInStreamBase& in, int entryBytes, int32_t* count)
{
    int32_t n = 0;
    if (!zbReadLE32(in, &n))
        return false;
    if (n < 1) {
        *count = 0;
        return true;
    }
    if (!zbCheckRecordLength(in, int64_t(n) * entryBytes, int64_t(INT32_MAX) * entryBytes))
        return false;
    *count = n;
    return true;
}

// The old pie label enumeration as content bits.
int32_t pieContents(int32_t old)
{
    switch (old) {
    case 0:
        return 0;
    case 1:
        return kContentY;
    case 2:
        return kContentPercent;
    case 3:
        return kContentCategory;
    case 4:
        return kContentCategory | kContentPercent;
    default:
        return old;
    }
}

void convertLabel(FCSeriesStyle& series, bool pie, FCLabelStyle& label)
{
    if (pie) {
        label.contents = pieContents(label.contents);
    } else if (series.labelMode != kFCShowNone) {
        label.contents = kContentY;
    } else {
        label.contents = 0;
        series.labelMode = kFCShowEveryNth;
    }
}

} // namespace

void FCPlotAreaStyle::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kRecordVersion);
    border.write(out);
    fill.write(out);

    int64_t named = 0;
    bool any = false;
    for (int i = 0; i < plotStyles.count; ++i) {
        FCPlotStyle const* plot = plotStyles.data[i];
        for (int k = 0; k < plot->seriesIndices.count; ++k) {
            int64_t s = plot->seriesIndices.data[k];
            if (!any || s > named)
                named = s;
            any = true;
        }
    }
    int64_t limit = any ? named + 1 : 1;
    int32_t n = static_cast<int32_t>(limit < seriesStyles.count ? (limit > 0 ? limit : 0) : seriesStyles.count);
    zbWriteLE32(out, static_cast<uint32_t>(n));
    for (int i = 0; i < n; ++i) {
        if (seriesStyles.data[i]) {
            seriesStyles.data[i]->write(out);
        } else {
            // A series without a style of its own yet is stored as a fresh
            // one, which is what it would get when the chart is built.
            FCSeriesStyle fresh(const_cast<FCPlotAreaStyle*>(this));
            fresh.write(out);
        }
    }

    zbWriteLE32(out, static_cast<uint32_t>(plotStyles.count));
    for (int i = 0; i < plotStyles.count; ++i)
        plotStyles.data[i]->writeWithType(out);
    if (trends) {
        trends->write(out);
    } else {
        FCTrendStyleList empty(const_cast<FCPlotAreaStyle*>(this));
        empty.write(out);
    }
    gridLines[0].write(out);
    gridLines[1].write(out);
    hAxis1Style.write(out);
    hAxis2Style.write(out);
    vAxis1Style.write(out);
    vAxis2Style.write(out);
    writeTimes(out, animStart, animEnd, animKind);
}

void FCPlotAreaStyle::read(ZBInStreamBase& in)
{
    if (!in.isOK())
        return;
    clearSeriesStyles();
    clearPlotStyles();
    int32_t version = 0;
    if (!fcReadVersion(in, 1, kRecordVersion, &version))
        return;
    if (version >= 2)
        readCurrent(in, version);
    else
        readVersion1(in);
}

bool FCPlotAreaStyle::readPlotStyles(ZBInStreamBase& in)
{
    int32_t n = 0;
    if (!readCount(in, kMinPlotBytes, &n))
        return false;
    for (int32_t k = 0; k < n; ++k) {
        // A plot style that cannot be read ends the read: the list never
        // holds a null entry.
        FCPlotStyle* plot = fcReadPlotStyle(this, in);
        if (!plot)
            return false;
        if (!plotStyles.append(plot)) {
            delete plot;
            in.setError(kZBOSNoMemory);
            return false;
        }
    }
    return in.isOK();
}

bool FCPlotAreaStyle::readGridAndAxes(ZBInStreamBase& in)
{
    gridLines[0].read(in);
    if (in.isOK())
        gridLines[1].read(in);
    FCAxisStyle* axes[] = {&hAxis1Style, &hAxis2Style, &vAxis1Style, &vAxis2Style};
    for (FCAxisStyle* axis : axes) {
        if (!in.isOK())
            return false;
        axis->read(*this, in);
    }
    return in.isOK();
}

void FCPlotAreaStyle::readCurrent(ZBInStreamBase& in, int32_t version)
{
    border.read(in);
    if (in.isOK())
        fill.read(in);
    int32_t n = 0;
    if (!in.isOK() || !readCount(in, kMinSeriesBytes, &n))
        return;
    for (int32_t i = 0; i < n; ++i) {
        FCSeriesStyle* style = new FCSeriesStyle(this);
        if (!style) {
            in.setError(kZBOSNoMemory);
            return;
        }
        style->read(in);
        if (!in.isOK()) {
            delete style;
            return;
        }
        if (!seriesStyles.append(style)) {
            delete style;
            in.setError(kZBOSNoMemory);
            return;
        }
    }
    baseSeriesCount = n;
    if (!readPlotStyles(in))
        return;
    if (!trends)
        trends = new FCTrendStyleList(this);
    if (!trends) {
        in.setError(kZBOSNoMemory);
        return;
    }
    trends->read(in);
    if (!in.isOK() || !readGridAndAxes(in))
        return;
    if (!readTimes(in, &animStart, &animEnd, &animKind))
        return;
    if (version == 2)
        convertLabels();
}

void FCPlotAreaStyle::readVersion1(ZBInStreamBase& in)
{
    using OldSeriesStyle = FCSeriesStyle::KelvoChart2_OldSeriesStyle;

    border.read(in);
    if (in.isOK())
        fill.read(in);
    int32_t k = 0;
    if (!in.isOK() || !readCount(in, kMinSeriesBytes, &k))
        return;
    ZBTArray<OldSeriesStyle*> olds;
    bool read = true;
    for (int32_t i = 0; i < k && read; ++i) {
        OldSeriesStyle* old = new OldSeriesStyle(this);
        if (!old) {
            in.setError(kZBOSNoMemory);
            read = false;
        } else if (!fcReadOldSeriesStyle(in, *old)) {
            delete old;
            read = false;
        } else if (!olds.append(old)) {
            delete old;
            in.setError(kZBOSNoMemory);
            read = false;
        }
    }
    read = read && readPlotStyles(in);

    if (read) {
        baseSeriesCount = k;
        FCPlotStyle* first = findPlotStyleBySeries(0);
        int32_t type = first ? first->plotType : kFCPlotColumn;
        for (int i = 0; i < olds.count && read; ++i) {
            FCSeriesStyle* style = new FCSeriesStyle(this);
            if (style)
                style->convertFromOld(*olds.data[i], type);
            if (!style || !seriesStyles.append(style)) {
                delete style;
                in.setError(kZBOSNoMemory);
                read = false;
            }
        }
    }
    zbDestroyTArray(olds);
    if (!read)
        return;

    if (plotStyles.count > 0 && plotStyles.data[0]->plotType == kFCPlotPie) {
        while (seriesStyles.count > 1)
            removeSeriesStyle(seriesStyles.count - 1);
        baseSeriesCount = 1;
        // With no series style read there is nothing to take the outline.
        if (seriesStyles.count == 1 && seriesStyles.data[0]) {
            int32_t outline = static_cast<FCPlotPieStyle*>(plotStyles.data[0])->legacyWord;
            FCSeriesStyle* style = seriesStyles.data[0];
            style->defaultValueStyle.pie.outlineMode = outline;
            for (int i = 0; i < style->valueStyles.count; ++i) {
                if (style->valueStyles.data[i])
                    style->valueStyles.data[i]->pie.outlineMode = outline;
            }
        }
    }

    if (!readGridAndAxes(in))
        return;
    // A secondary axis of these charts takes the primary's look when it is
    // first used.
    hAxis1Style.enabled = true;
    vAxis1Style.enabled = true;
    hAxis2Style.enabled = false;
    vAxis2Style.enabled = false;
    if (!readTimes(in, &animStart, &animEnd, &animKind))
        return;
    if (trends)
        trends->clear();

    FCPlotStyle* columns = findPlotStyleByType(kFCPlotColumn);
    if (columns) {
        for (int i = 0; i < columns->seriesIndices.count; ++i) {
            int s = columns->seriesIndices.data[i];
            if (s >= 0 && s < seriesStyles.count && seriesStyles.data[s])
                seriesStyles.data[s]->flipOldColumnStyle();
        }
    }
    convertLabels();
}

void FCPlotAreaStyle::convertLabels()
{
    int n = seriesStyles.count;
    if (n == 0)
        return;
    // The plot style drawing each series: the first that lists it.
    ZBTArray<FCPlotStyle*> drawnBy;
    drawnBy.setSize(n);
    if (drawnBy.count != n)
        return;
    for (int i = 0; i < n; ++i)
        drawnBy.data[i] = nullptr;
    for (int p = 0; p < plotStyles.count; ++p) {
        FCPlotStyle* plot = plotStyles.data[p];
        for (int k = 0; k < plot->seriesIndices.count; ++k) {
            int s = plot->seriesIndices.data[k];
            if (s >= 0 && s < n && !drawnBy.data[s])
                drawnBy.data[s] = plot;
        }
    }
    for (int i = 0; i < n; ++i) {
        FCSeriesStyle* series = seriesStyles.data[i];
        if (!series || !drawnBy.data[i])
            continue;
        bool pie = drawnBy.data[i]->plotType == kFCPlotPie;
        convertLabel(*series, pie, series->defaultLabelStyle);
        for (int l = 0; l < series->labelStyles.count; ++l) {
            if (series->labelStyles.data[l])
                convertLabel(*series, pie, *series->labelStyles.data[l]);
        }
    }
}

void FCPlotAreaStyle::writeLook(ZBOutStreamBase& out) const
{
    border.write(out);
    fill.write(out);
    writeTimes(out, animStart, animEnd, animKind);
}

void FCPlotAreaStyle::readLook(ZBInStreamBase& in)
{
    if (!in.isOK())
        return;
    border.read(in);
    if (in.isOK())
        fill.read(in);
    if (in.isOK())
        readTimes(in, &animStart, &animEnd, &animKind);
}
