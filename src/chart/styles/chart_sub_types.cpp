// Chart sub-types applied to a plot style and read back from it. A sub-type
// sets the style's stacking flags and the look of its series' value styles
// (markers, lines, smoothing, exploded slices) and the pie's hole; reading
// back tells from what the style and its series show which sub-type they
// make. A series style's value styles here are its own per-value entries
// followed by its default; the colour cycle is not touched.
#include "chart/layout/plot_area_style.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"

namespace {

// The width a line gets when a sub-type turns it on without one.
constexpr int32_t kShownLineWidth = 20;
// The explode percent of an exploded sub-type, and the hole of a doughnut.
constexpr int32_t kExplodePercent = 20;
constexpr int32_t kHoleSize = 50;

// The series style of series index, or null when the owner has none there.
FCSeriesStyle const* seriesStyleOf(FCPlotAreaStyle const* owner, int index)
{
    if (!owner || index < 0 || index >= owner->seriesStyles.count)
        return nullptr;
    return owner->seriesStyles.data[index];
}

// The same, made that series' own to be changed.
FCSeriesStyle* ownSeriesStyleOf(FCPlotAreaStyle* owner, int index)
{
    return owner ? owner->ownSeriesStyle(index) : nullptr;
}

template <class Style, class Fn>
void forEachValueStyle(Style& series, Fn fn)
{
    for (int i = 0; i < series.valueStyles.count; ++i) {
        if (series.valueStyles.data[i])
            fn(*series.valueStyles.data[i]);
    }
    fn(series.defaultValueStyle);
}

// Markers on: a circle, restyled by the next conversion to a line, area
// or bubble look. Off: no marker.
void setMarkers(FCSeriesStyle& series, bool on)
{
    forEachValueStyle(series, [on](FCValueStyle& v) {
        if (on) {
            v.marker.kind = kFCMarkerCircle;
            v.marker.restyle = true;
        } else {
            v.marker.kind = kFCMarkerNone;
        }
    });
}

void setLines(FCSeriesStyle& series, bool on)
{
    forEachValueStyle(series, [on](FCValueStyle& v) {
        FCLineStyle& line = v.line.line;
        if (!on) {
            line.kind = 0;
            return;
        }
        line.kind = 1;
        if (line.width == 0)
            line.width = kShownLineWidth;
    });
}

void setSmoothing(FCSeriesStyle& series, bool on)
{
    if (on)
        series.lineKind = kFCLineSmooth;
    else if (series.lineKind == kFCLineSmooth)
        series.lineKind = kFCLineStraight; // stepped kinds stay
}

void setExplode(FCSeriesStyle& series, bool exploded)
{
    forEachValueStyle(series, [exploded](FCValueStyle& v) {
        if (!exploded)
            v.pie.explodePercent = 0;
        else if (v.pie.explodePercent == 0)
            v.pie.explodePercent = kExplodePercent;
    });
}

// The stacking flags of the kinds that stack; other kinds have none.
void setStacking(FCPlotStyle& style, bool stacked, bool percent)
{
    switch (style.plotType) {
    case kFCPlotColumn:
    case kFCPlotBar: {
        auto& s = static_cast<FCPlotColumnStyle&>(style);
        s.stacked = stacked;
        s.percentStacked = percent;
        break;
    }
    case kFCPlotLine: {
        auto& s = static_cast<FCPlotLineStyle&>(style);
        s.stacked = stacked;
        s.percentStacked = percent;
        break;
    }
    case kFCPlotArea: {
        auto& s = static_cast<FCPlotZoneStyle&>(style);
        s.stacked = stacked;
        s.percentStacked = percent;
        break;
    }
    default:
        break;
    }
}

// Sub-types first, first + 1 and first + 2 of a triple: plain, stacked,
// 100 % stacked. False for a sub-type outside the triple.
bool applyTriple(FCPlotStyle& style, int32_t subType, int32_t first)
{
    if (subType < first || subType > first + 2)
        return false;
    setStacking(style, subType > first, subType == first + 2);
    return true;
}

bool showsMarker(FCValueStyle const& v)
{
    return v.marker.kind != kFCMarkerNone && (v.marker.outlineShown() || v.marker.fillShown());
}

bool anyShowsMarker(FCSeriesStyle const& series)
{
    bool found = false;
    forEachValueStyle(series, [&found](FCValueStyle const& v) { found = found || showsMarker(v); });
    return found;
}

bool anyExploded(FCSeriesStyle const& series)
{
    bool found = false;
    forEachValueStyle(series, [&found](FCValueStyle const& v) { found = found || v.pie.explodePercent >= 1; });
    return found;
}

// The sub-type of a stacking triple from the style's flags.
int32_t stackedSubType(FCPlotStyle const& style, int32_t first)
{
    bool stacked = false, percent = false;
    style.getStacked(&stacked, &percent);
    return percent ? first + 2 : stacked ? first + 1 : first;
}

} // namespace

void FCPlotStyle::applyChartSubType(int32_t chartType, int32_t subType, int seriesIndex)
{
    if (chartType < kFCChartColumn || chartType > kFCChartBubble)
        return;
    // The series the sub-type applies to.
    int single = seriesIndex;
    int const* listed = seriesIndex >= 0 ? &single : seriesIndices.data;
    int count = seriesIndex >= 0 ? 1 : seriesIndices.count;

    bool markersKnown = false;
    bool markersOn = false;
    switch (chartType) {
    case kFCChartColumn:
        applyTriple(*this, subType, 0);
        return;
    case kFCChartBar:
        applyTriple(*this, subType, 3);
        return;
    case kFCChartLine:
        if (applyTriple(*this, subType, 6)) {
            markersKnown = true;
            markersOn = false;
        } else if (applyTriple(*this, subType, 9)) {
            markersKnown = true;
            markersOn = true;
        }
        break;
    case kFCChartArea:
        if (applyTriple(*this, subType, 19)) {
            markersKnown = true;
            markersOn = false;
        } else if (applyTriple(*this, subType, 22)) {
            markersKnown = true;
            markersOn = true;
        }
        break;
    case kFCChartBubble:
        markersKnown = true;
        markersOn = false;
        break;
    case kFCChartXY: {
        // Smoothing, lines and markers per sub-type; any other sub-type
        // draws straight lines and leaves the markers.
        bool smooth = subType == 15 || subType == 16;
        bool lines = subType != 14;
        markersKnown = subType >= 14 && subType <= 18;
        markersOn = subType == 14 || subType == 15 || subType == 17;
        for (int k = 0; k < count; ++k) {
            FCSeriesStyle* series = ownSeriesStyleOf(owner, listed[k]);
            if (!series)
                continue;
            setSmoothing(*series, smooth);
            setLines(*series, lines);
            if (markersKnown)
                setMarkers(*series, markersOn);
        }
        return;
    }
    case kFCChartPie:
    case kFCChartDoughnut: {
        // A pie draws one series: the last listed.
        FCSeriesStyle* series = count > 0 ? ownSeriesStyleOf(owner, listed[count - 1]) : nullptr;
        if (series)
            setExplode(*series, subType == 13 || subType == 26);
        if (plotType == kFCPlotPie) {
            auto& pie = static_cast<FCPlotPieStyle&>(*this);
            if (subType == 25 || subType == 26) {
                if (pie.holeSize == 0)
                    pie.holeSize = kHoleSize;
            } else {
                pie.holeSize = 0;
            }
        }
        return;
    }
    default:
        return;
    }

    if (!markersKnown)
        return;
    for (int k = 0; k < count; ++k) {
        FCSeriesStyle* series = ownSeriesStyleOf(owner, listed[k]);
        if (series)
            setMarkers(*series, markersOn);
    }
}

bool FCPlotStyle::getSeriesChartSubType(int seriesIndex, int32_t* chartType, int32_t* subType) const
{
    int32_t ct = -1, st = -1;
    FCSeriesStyle const* series = seriesStyleOf(owner, seriesIndex);
    if (series) {
        switch (plotType) {
        case kFCPlotColumn:
            ct = kFCChartColumn;
            st = stackedSubType(*this, 0);
            break;
        case kFCPlotBar:
            ct = kFCChartBar;
            st = stackedSubType(*this, 3);
            break;
        case kFCPlotLine:
            ct = kFCChartLine;
            st = stackedSubType(*this, anyShowsMarker(*series) ? 9 : 6);
            break;
        case kFCPlotArea:
            ct = kFCChartArea;
            st = stackedSubType(*this, anyShowsMarker(*series) ? 22 : 19);
            break;
        case kFCPlotXY: {
            ct = kFCChartXY;
            FCLineStyle const& line = series->defaultValueStyle.line.line;
            bool markers = anyShowsMarker(*series);
            if (line.kind != 0 && line.width != 0) {
                if (series->lineKind == kFCLineSmooth)
                    st = markers ? 15 : 16;
                else
                    st = markers ? 17 : 18;
            } else {
                st = markers ? 14 : -1;
            }
            break;
        }
        case kFCPlotPie: {
            bool hole = static_cast<FCPlotPieStyle const&>(*this).holeSize != 0;
            ct = hole ? kFCChartDoughnut : kFCChartPie;
            bool exploded = anyExploded(*series);
            st = hole ? (exploded ? 26 : 25) : (exploded ? 13 : 12);
            break;
        }
        case kFCPlotBubble:
            ct = kFCChartBubble;
            st = 27;
            break;
        default:
            series = nullptr;
            break;
        }
    }
    if (chartType)
        *chartType = ct;
    if (subType)
        *subType = st;
    return series != nullptr;
}

void FCPlotStyle::getChartSubType(int32_t* chartType, int32_t* subType) const
{
    int32_t ct = -1, st = -1;
    bool answered = false;
    for (int k = 0; k < seriesIndices.count; ++k) {
        int32_t c = -1, s = -1;
        if (!getSeriesChartSubType(seriesIndices.data[k], &c, &s))
            continue;
        if (!answered) {
            ct = c;
            st = s;
            answered = true;
        } else if (s != st) {
            st = -1;
        }
    }
    if (chartType)
        *chartType = ct;
    if (subType)
        *subType = st;
}
