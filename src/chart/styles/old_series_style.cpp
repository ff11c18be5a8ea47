/*
 * Reads the series style record of older charts, versions 1 to 10, and carries it over into an
 * FCSeriesStyle. fcReadOldSeriesStyle fills a freshly built old record with the fields its version
 * has and leaves or sets defaults for the rest. convertFromOld then copies that record into the
 * value style member the plot type uses, turning the old shadow into an effect and the per-value
 * fills into the colour cycle. flipOldColumnStyle works on the converted frame, so it belongs
 * after the conversion.
 */
#include "chart/styles/old_series_style.h"

#include <cmath>

#include "base/double_convert.h"
#include "chart/layout/element_style_records.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/effect_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_entries.h"
#include "chart/styles/style_fields.h"
#include "io/stream.h"

using OldSeriesStyle = FCSeriesStyle::KelvoChart2_OldSeriesStyle;

namespace {

constexpr int32_t kLastVersion = 10;

// The smallest stored fill, line and explode, for bounding the counts.
constexpr int kMinFillBytes = 12;
constexpr int kMinLineBytes = 16;
constexpr int kExplodeBytes = 4;

bool readInt(ZBInStreamBase& in, int32_t* value)
{
    int32_t v = 0;
    if (!zbReadLE32(in, &v))
        return false;
    *value = v;
    return true;
}

// A stored count: below 1 counts as 1; beyond what the bytes left can hold
// after the first entry (storedFirst: whether entry 0 is stored) it sets
// kZBOSMalformed.
bool readCount(ZBInStreamBase& in, int entryBytes, bool storedFirst, int32_t* count)
{
    int32_t n = 0;
    if (!zbReadLE32(in, &n))
        return false;
    if (n < 1)
        n = 1;
    // Entry 0 of the fills and lines is not in the stream, so a count of 5 needs at least 4 x 12 =
    // 48 bytes of fills, while 5 explodes need 5 x 4 = 20. Checking this first keeps a damaged
    // count from starting a huge run of allocations.
    int64_t stored = storedFirst ? n : n - 1;
    if (stored > 0 && !zbCheckRecordLength(in, stored * entryBytes, int64_t(INT32_MAX) * entryBytes))
        return false;
    *count = n;
    return true;
}

// Fills list with n entries: entry 0 a copy of first, the others read from
// the stream. False when the stream failed or memory ran out (status set).
template <class T>
bool readEntries(ZBInStreamBase& in, int32_t n, T const& first, ZBTArray<T*>& list)
{
    fcDestroyEntries(list);
    for (int32_t i = 0; i < n; ++i) {
        T* entry = new T();
        if (!entry) {
            in.setError(kZBOSNoMemory);
            return false;
        }
        // Entry 0 is the series' own fill or line, which was read further up in the record;
        // reading it here would take the bytes of entry 1.
        if (i == 0)
            *entry = first;
        else
            entry->read(in);
        // The list owns the entry once append succeeds; until then it has to be deleted here.
        if (!list.append(entry)) {
            delete entry;
            in.setError(kZBOSNoMemory);
            return false;
        }
        if (!in.isOK())
            return false;
    }
    return true;
}

// The explode of the old fraction as a whole percent, rounded half up.
int32_t explodePercent(float fraction)
{
    return zbDoubleToInt(static_cast<double>(fraction * 100.0f) + 0.5);
}

// How the effect of a converted member is chosen.
enum class ShadowRule { kFrame, kLine };

// The old shadow as an effect. memberLine is the member's own line (null
// for frames), whose width the glow of lines and slices leaves out.
void convertShadow(OldSeriesStyle const& old, ShadowRule rule, FCLineStyle const* memberLine,
                   FCEffectStyle& effect)
{
    int64_t w = old.shadow.width;
    // Without a shadow the kind alone is set; colour, angle, distance and size keep what the
    // effect had.
    if (old.shadow.kind == 0 || w == 0) {
        effect.kind = kFCEffectNone;
        return;
    }
    effect.color = old.shadow.color;
    int64_t size = w;
    int32_t s = old.shadowStyle;
    int64_t dx = old.shadowOffsetX, dy = old.shadowOffsetY;
    int32_t kind = kFCEffectNone;
    if (dx != 0 || dy != 0) {
        // Degrees in single precision, as the older files were drawn.
        const float degreesPerRadian = 57.29577951308232f;
        // atan2 gives -180 to 180 degrees; adding 360 keeps the value positive, so that the 0.5
        // rounds it to the nearest degree. An offset of (80, 80) gives 405.5, so 405, and 45 after
        // the step below.
        float turned = std::atan2(float(dy), float(dx)) * degreesPerRadian + 360.0f + 0.5f;
        int32_t angle = zbDoubleToInt(turned);
        if (angle > 359)
            angle -= 360;
        effect.angle = angle;
        int64_t length = zbDoubleToInt64(std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)) + 0.5);
        // Rounded to a multiple of ten: the offset (80, 80) is 113 long, and (113 + 5) / 10 * 10 =
        // 110.
        effect.distance = fcClampInt((length + 5) / 10 * 10);
        if (rule == ShadowRule::kFrame) {
            kind = s < 2 ? kFCEffectHardShadow : kFCEffectShadow;
        } else {
            int32_t candidate = kFCEffectHardShadow;
            if (s >= 2) {
                // From style 2 up a line's shadow takes a third of the width, 120 giving 40. A
                // size under 2 gives no effect, as with w = 5, where 5 / 3 = 1.
                size = w / 3;
                candidate = kFCEffectShadow;
            }
            kind = size >= 2 ? candidate : kFCEffectNone;
        }
    } else {
        // Without an offset the old shadow becomes a glow; for a frame with width 120 and style 10
        // its size is 2 * 120 / 3 = 80.
        effect.angle = 45;
        if (rule == ShadowRule::kFrame) {
            effect.distance = fcClampInt(w);
            int32_t candidate = kFCEffectHardGlow;
            if (s >= 2) {
                size = 2 * w / 3;
                candidate = kFCEffectGlow;
            }
            kind = size >= 2 ? candidate : kFCEffectNone;
        } else {
            effect.distance = fcClampInt(w / 2);
            int64_t b = w;
            if (memberLine && memberLine->kind != 0)
                b = w - memberLine->width;
            if (s >= 2) {
                size = b / 6;
                kind = size > 1 ? kFCEffectGlow : kFCEffectNone;
            } else {
                size = b / 2;
                kind = size > 1 ? kFCEffectHardGlow : kFCEffectNone;
            }
        }
    }
    effect.size = fcClampInt(size);
    effect.kind = kind;
}

// The pie member of value l of the old record.
void takePieValue(OldSeriesStyle const& old, int l, FCPieValueStyle& pie)
{
    // The getters fall back to the series' line and fill and to an explode of 0, so l may lie past
    // the end of a list and the three lists can differ in length.
    pie.line = old.valueLine(l);
    pie.fill = old.valueFill(l);
    pie.explodePercent = explodePercent(old.valueExplode(l));
}

bool isVerticalGradient(FCFillStyle const& fill)
{
    return fill.type == kFCFillLinear && fill.direction == 1;
}

} // namespace

// These values also serve for older versions, because the reader skips fields a record lacks: a
// version 1 record keeps shadow kind 0 and so converts to no effect. For that the reader needs a
// newly built object.
OldSeriesStyle::KelvoChart2_OldSeriesStyle(FCPlotAreaStyle* owner)
    : allSides(true),
      shadowStyle(10),
      shadowOffsetX(80),
      shadowOffsetY(80),
      labelMode(1),
      fitLabels(false),
      labelsOutside(false),
      labelOrientation(0),
      labelContent(0),
      varyColors(false),
      entryCount(1),
      interleaveSlices(false),
      lineKind(0),
      seriesOption(1)
{
    fill.type = kFCFillSolid;
    fill.color = FCColor(0xE0, 0, 0, 255);
    for (FCLineStyle2& border : borders)
        border.width = 10;
    shadow.kind = 0;
    shadow.color = FCColor(0, 0, 0, 255);
    shadow.width = 120;
    labelFont.size = 160;
    ZBNumberPrinterParams* params = owner ? owner->getNumberFormat() : nullptr;
    if (params)
        numberPrinter.useDefaultLocale(*params);
}

OldSeriesStyle::~KelvoChart2_OldSeriesStyle()
{
    fcDestroyEntries(valueFills);
    fcDestroyEntries(valueLines);
}

FCFillStyle const& OldSeriesStyle::valueFill(int i) const
{
    return i >= 0 && i < valueFills.count && valueFills.data[i] ? *valueFills.data[i] : fill;
}

FCLineStyle const& OldSeriesStyle::valueLine(int i) const
{
    return i >= 0 && i < valueLines.count && valueLines.data[i] ? *valueLines.data[i] : line;
}

float OldSeriesStyle::valueExplode(int i) const
{
    return i >= 0 && i < valueExplodes.count ? valueExplodes.data[i] : 0.0f;
}

int fcReadOldSeriesStyle(ZBInStreamBase& in, OldSeriesStyle& old)
{
    int32_t v = 0;
    if (!fcReadVersion(in, 1, kLastVersion, &v))
        return 0;
    old.fill.read(in);
    old.line.read(in);
    if (!in.isOK() || !fcReadFlag(in, &old.allSides))
        return 0;
    for (FCLineStyle2& border : old.borders)
        border.read(in);
    if (!in.isOK())
        return 0;
    if (v >= 2) {
        old.shadow.read(in);
        if (!in.isOK() || !readInt(in, &old.shadowStyle) || !readInt(in, &old.shadowOffsetX)
            || !readInt(in, &old.shadowOffsetY))
            return 0;
    }
    old.numberPrinter.read(in);
    if (!in.isOK())
        return 0;
    if (v >= 3) {
        if (!readInt(in, &old.labelMode))
            return 0;
        old.labelFont.read(in);
        if (!in.isOK())
            return 0;
    }
    if (v >= 4
        && (!fcReadFlag(in, &old.fitLabels) || !fcReadFlag(in, &old.labelsOutside)
            || !readInt(in, &old.labelOrientation)))
        return 0;
    old.entryCount = 1;
    if (v >= 5) {
        if (!readInt(in, &old.labelContent) || !fcReadFlag(in, &old.varyColors))
            return 0;
        if (v == 10 && !fcReadFlag(in, &old.interleaveSlices))
            return 0;
        int32_t n = 0, m = 0, k = 0;
        if (!readCount(in, kMinFillBytes, false, &n) || !readEntries(in, n, old.fill, old.valueFills))
            return 0;
        old.entryCount = n;
        if (!readCount(in, kMinLineBytes, false, &m) || !readEntries(in, m, old.line, old.valueLines))
            return 0;
        // There is no series-wide explode to stand in for entry 0, so that entry is stored too.
        if (!readCount(in, kExplodeBytes, true, &k))
            return 0;
        old.valueExplodes.clear();
        for (int32_t i = 0; i < k; ++i) {
            float explode = 0.0f;
            if (!fcReadFloat(in, &explode))
                return 0;
            if (!old.valueExplodes.append(explode)) {
                in.setError(kZBOSNoMemory);
                return 0;
            }
        }
    } else {
        old.varyColors = false;
    }
    if (old.valueFills.count == 0)
        old.varyColors = false;
    if (v >= 6) {
        // Versions 6 to 8 hold the kind in one byte, 9 and 10 in four; taking the wrong width
        // would shift the option and the marker that follow.
        if (v <= 8) {
            unsigned char kind = 0;
            if (!in.readUByte(&kind))
                return 0;
            old.lineKind = kind;
        } else if (!readInt(in, &old.lineKind)) {
            return 0;
        }
    } else {
        old.lineKind = 0;
    }
    if (v >= 7) {
        if (!readInt(in, &old.seriesOption))
            return 0;
    } else {
        // Differs from the constructor's 1: a 0 makes convertFromOld turn the labels off for line
        // and XY plots and store 2 as the option.
        old.seriesOption = 0;
    }
    if (v >= 8) {
        old.marker.read(in);
        if (!in.isOK())
            return 0;
    } else {
        // A new marker is a circle, so without this, series whose record holds no marker would
        // gain one.
        old.marker.kind = kFCMarkerNone;
    }
    return 1;
}

void FCSeriesStyle::convertFromOld(KelvoChart2_OldSeriesStyle const& old, int32_t plotType)
{
    // Cleared before the plot type is checked, so an unknown type still drops the value and label
    // styles while the other fields stay as they were.
    clearValueStyles();
    clearLabelStyles();
    if (plotType <= 0 || plotType > kFCPlotXY)
        return;

    int32_t oldLabelMode = old.labelMode;
    int32_t oldSeriesOption = old.seriesOption;
    switch (plotType) {
    case kFCPlotColumn:
    case kFCPlotBar: {
        FCFrameStyle& frame = defaultValueStyle.frame;
        frame.fill = old.fill;
        for (int i = 0; i < 4; ++i)
            frame.borders[i] = old.borders[i];
        frame.allSides = old.allSides;
        convertShadow(old, ShadowRule::kFrame, nullptr, frame.effect);
        break;
    }
    case kFCPlotLine:
    case kFCPlotXY: {
        FCLineValueStyle& member = defaultValueStyle.line;
        member.line = old.line;
        convertShadow(old, ShadowRule::kLine, &member.line, member.effect);
        // Older line series without the option showed no labels.
        if (oldSeriesOption == 0) {
            oldLabelMode = 0;
            oldSeriesOption = 2;
        }
        break;
    }
    default: { // pie
        FCPieValueStyle& pie = defaultValueStyle.pie;
        // Value 0 gives the default look. Its line has to be in place before convertShadow, which
        // takes the line's width off the glow; the line case above keeps the same order.
        takePieValue(old, 0, pie);
        pie.outlineMode = 0;
        convertShadow(old, ShadowRule::kLine, &pie.line, pie.effect);
        break;
    }
    }

    defaultNumberPrinter = old.numberPrinter;
    defaultLabelStyle.font = old.labelFont;
    defaultLabelStyle.contents = old.labelContent;
    labelMode = oldLabelMode;
    // The old record has nothing for the events, the intervals and the marker mode, so they get
    // fixed values.
    chartEvents = 0;
    fixedLabelInterval = false;
    labelInterval = 1;
    markerMode = kFCShowEveryNth;
    fixedMarkerInterval = false;
    markerInterval = 1;
    fitLabels = old.fitLabels;
    labelPosition = old.labelsOutside ? 1 : 0;
    labelOrientation = old.labelOrientation;
    labelsInside = old.labelsOutside;
    interleaveSlices = old.interleaveSlices;
    varyColors = old.varyColors;

    fcDestroyEntries(colorCycle);
    if (varyColors) {
        // Whatever the plot type, the colours go into the pie member of a copy of the default
        // style as converted so far. Running out of memory ends the cycle early, and the
        // conversion goes on with the entries made.
        for (int l = 0; l < old.valueFills.count; ++l) {
            FCValueStyle* entry = fcNewValueStyle(owner, defaultValueStyle);
            if (!entry)
                break;
            takePieValue(old, l, entry->pie);
            if (!colorCycle.append(entry)) {
                delete entry;
                break;
            }
        }
    }

    lineKind = old.lineKind;
    seriesOption = oldSeriesOption != 0 ? oldSeriesOption : 2;
    defaultValueStyle.marker = old.marker;
    id = FCGuid();
    name = ZBStringW();
}

// Turns a column's vertical gradients upside down, borders included; when the frame's fill is not
// such a gradient, nothing changes, whatever the borders hold.
void FCSeriesStyle::flipOldColumnStyle()
{
    FCFrameStyle& frame = defaultValueStyle.frame;
    if (!isVerticalGradient(frame.fill))
        return;
    frame.fill.reverseGradient();
    if (frame.allSides) {
        if (isVerticalGradient(frame.borders[0].fill))
            frame.borders[0].fill.reverseGradient();
        return;
    }
    // Turning the frame over also exchanges borders 0 and 1; the copy is needed because the next
    // line overwrites border 0.
    FCLineStyle2 first(frame.borders[0]);
    frame.borders[0] = frame.borders[1];
    frame.borders[1] = first;
    for (FCLineStyle2& border : frame.borders) {
        if (isVerticalGradient(border.fill))
            border.fill.reverseGradient();
    }
}
