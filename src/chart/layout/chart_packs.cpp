#include "chart/layout/chart_packs.h"

#include "base/random_bytes.h"
#include "chart/document/chart_area_style.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"

namespace {

// A random version-4 UUID: 16 random bytes in the order of the textual
// form (the four random words, each most significant byte first), with the
// version nibble (byte 6) 0100 and the variant bits (byte 8) 10.
FCGuid newPackId()
{
    ZBRandomWords128 r = zbRandom128();
    FCGuid id;
    id.data1 = r.words[0];
    id.data2 = uint16_t(r.words[1] >> 16);
    id.data3 = uint16_t((r.words[1] & 0x0FFF) | 0x4000);
    for (int i = 0; i < 4; ++i) {
        id.data4[i] = uint8_t(r.words[2] >> (24 - 8 * i));
        id.data4[4 + i] = uint8_t(r.words[3] >> (24 - 8 * i));
    }
    id.data4[0] = uint8_t((id.data4[0] & 0x3F) | 0x80);
    return id;
}

// The plot-area style that owns the looks of a plot pack.
FCPlotAreaStyle* packArea(FCPlotPack const* pack)
{
    return pack && pack->owner ? pack->owner->getPlotAreaStyle() : nullptr;
}

// Hands every look of a plot pack to a new owning plot-area style: the
// chart style they belonged to is being replaced.
void moveLooks(FCPlotPack& pack, FCPlotAreaStyle* area)
{
    if (pack.plotStyle)
        pack.plotStyle->owner = area;
    for (int i = 0; i < pack.seriesPacks.count; ++i) {
        FCSeriesStyle* style = pack.seriesPacks.data[i]->seriesStyle;
        if (!style)
            continue;
        style->owner = area;
        style->defaultValueStyle.owner = area;
        style->defaultLabelStyle.owner = area;
        for (int k = 0; k < style->valueStyles.count; ++k) {
            if (style->valueStyles.data[k])
                style->valueStyles.data[k]->owner = area;
        }
        for (int k = 0; k < style->colorCycle.count; ++k) {
            if (style->colorCycle.data[k])
                style->colorCycle.data[k]->owner = area;
        }
        for (int k = 0; k < style->labelStyles.count; ++k) {
            if (style->labelStyles.data[k])
                style->labelStyles.data[k]->owner = area;
        }
    }
}

// One side's scale: own / pack, or 1 when a side is missing.
float sideRatio(int32_t own, int32_t pack)
{
    return own > 0 && pack > 0 ? float(own) / float(pack) : 1.0f;
}

} // namespace

// --- Series packs ---

FCSeriesPack::FCSeriesPack(FCPlotPack* owner_) : owner(owner_), seriesStyle(nullptr) {}

FCSeriesPack::~FCSeriesPack()
{
    delete seriesStyle;
}

void FCSeriesPack::clear()
{
    name = ZBStringW();
    id = FCGuid();
    delete seriesStyle;
    seriesStyle = nullptr;
}

void FCSeriesPack::set(ZBStringW const& newName, FCGuid const& newId, FCSeriesStyle const* source)
{
    name = newName;
    id = newId;
    // The new style is made before the old one goes: source may be it.
    FCSeriesStyle* style = new FCSeriesStyle(packArea(owner));
    if (style && source) {
        *style = *source;
        style->reset();
    }
    delete seriesStyle;
    seriesStyle = style;
}

// --- Plot packs ---

FCPlotPack::FCPlotPack(FCChartPack* owner_, int32_t plotType) : owner(owner_), plotStyle(nullptr)
{
    plotStyle = fcCreatePlotStyle(packArea(this), plotType);
}

FCPlotPack::~FCPlotPack()
{
    zbDestroyTArray(seriesPacks);
    delete plotStyle;
}

void FCPlotPack::clear()
{
    zbDestroyTArray(seriesPacks);
}

int32_t FCPlotPack::getPlotType() const
{
    return plotStyle ? plotStyle->plotType : 0;
}

ZBStringW FCPlotPack::getName() const
{
    static wchar_t const* const kNames[] = {L"Column", L"Line", L"Pie", L"Bar", L"XY (Scatter)", L"Area", L"Bubble"};
    int32_t type = getPlotType();
    return type >= kFCPlotColumn && type <= kFCPlotBubble ? ZBStringW(kNames[type - 1]) : ZBStringW();
}

FCSeriesPack* FCPlotPack::addSeriesPack(FCSeriesStyle const* source)
{
    FCSeriesPack* pack = new FCSeriesPack(this);
    if (!pack)
        return nullptr;
    pack->set(zbFormatW(L"Style %d", seriesPacks.count + 1), newPackId(), source);
    seriesPacks.append(pack);
    return pack;
}

void FCPlotPack::removeSeriesPack(int index)
{
    if (index < 0 || index >= seriesPacks.count)
        return;
    FCSeriesPack* pack = seriesPacks.data[index];
    seriesPacks.remove(pack);
    delete pack;
}

// --- Chart packs ---

FCChartPack::FCChartPack() : chartStyle(nullptr) {}

FCChartPack::~FCChartPack()
{
    zbDestroyTArray(plotPacks);
    delete chartStyle;
}

int FCChartPack::findPlotPackIndex(int32_t plotType) const
{
    for (int i = 0; i < plotPacks.count; ++i) {
        FCPlotPack const* pack = plotPacks.data[i];
        if (pack && pack->plotStyle && pack->plotStyle->plotType == plotType)
            return i;
    }
    return -1;
}

FCPlotPack* FCChartPack::findPlotPack(int32_t plotType) const
{
    int i = findPlotPackIndex(plotType);
    return i >= 0 ? plotPacks.data[i] : nullptr;
}

FCPlotPack* FCChartPack::getPlotPack(int32_t plotType)
{
    // Another type would make a column pack beside any column pack there.
    if (plotType < kFCPlotColumn || plotType > kFCPlotBubble)
        return nullptr;
    FCPlotPack* pack = findPlotPack(plotType);
    if (pack)
        return pack;
    pack = new FCPlotPack(this, plotType);
    if (pack && !pack->plotStyle) {
        delete pack;
        return nullptr;
    }
    if (pack)
        plotPacks.append(pack);
    return pack;
}

FCPlotPack* FCChartPack::copyPlotPack(int32_t toType, int32_t fromType)
{
    FCPlotPack* target = getPlotPack(toType);
    FCPlotPack const* source = findPlotPack(fromType);
    if (!target || !source)
        return target;
    // With equal types the source grows while it is copied: only the packs
    // there at the start are copied, each read afresh from the list.
    int count = source->seriesPacks.count;
    for (int i = 0; i < count; ++i) {
        FCSeriesPack const* from = source->seriesPacks.data[i];
        int before = target->seriesPacks.count;
        FCSeriesPack* pack = target->addSeriesPack(nullptr);
        if (!pack)
            break;
        if (target->seriesPacks.count == before) {
            // Unlisted: nobody would own it.
            delete pack;
            break;
        }
        pack->name = from->name;
        if (pack->seriesStyle && from->seriesStyle) {
            *pack->seriesStyle = *from->seriesStyle;
            pack->seriesStyle->convertPlotType(fromType, toType, nullptr);
        }
    }
    return target;
}

void FCChartPack::setFromChartStyle(FCChartAreaStyle const* source, bool keep)
{
    if (!source)
        return;
    // Without a chart look there is nothing to keep: one is made.
    FCChartAreaStyle* replaced = nullptr;
    if (!keep || !chartStyle) {
        FCChartAreaStyle* look = new FCChartAreaStyle();
        if (!look || !look->isComplete()) {
            delete look;
            return;
        }
        *look = *source;
        FCPlotAreaStyle* area = look->plotAreaStyle;
        fcResetPackPlotArea(area);
        look->clearTexts();
        area->clearSeriesStyles();
        area->clearPlotStyles();
        // The old look goes last: source may be it, and the plot packs kept
        // must not point into it.
        replaced = chartStyle;
        chartStyle = look;
        for (int i = 0; i < plotPacks.count; ++i)
            moveLooks(*plotPacks.data[i], area);
    }

    FCPlotAreaStyle const* from = source->plotAreaStyle;
    for (int p = 0; from && p < from->plotStyles.count; ++p) {
        FCPlotStyle const* plot = from->plotStyles.data[p];
        FCPlotPack* pack = findPlotPack(plot->plotType);
        if (!pack) {
            pack = new FCPlotPack(this, plot->plotType);
            if (pack && pack->plotStyle && plotPacks.append(pack)) {
                pack->plotStyle->copyFrom(*plot);
            } else {
                delete pack;
                continue;
            }
        }
        for (int i = 0; i < from->seriesStyles.count; ++i) {
            FCSeriesStyle const* style = from->seriesStyles.data[i];
            if (!style)
                continue;
            int before = pack->seriesPacks.count;
            FCSeriesPack* added = pack->addSeriesPack(style);
            // An unlisted pack would have no owner.
            if (added && pack->seriesPacks.count == before)
                delete added;
        }
    }
    delete replaced;
}

FCPlotAreaStyle* FCChartPack::getPlotAreaStyle() const
{
    return chartStyle ? chartStyle->plotAreaStyle : nullptr;
}

bool FCChartPack::getChartSize(int32_t* width, int32_t* height) const
{
    if (!chartStyle)
        return false;
    *width = chartStyle->width;
    *height = chartStyle->height;
    return true;
}

float fcPackSizeRatio(FCPlotAreaStyle const* owner, FCPlotPack const* plotPack)
{
    int32_t ownWidth = 0, ownHeight = 0, packWidth = 0, packHeight = 0;
    if (!owner || !owner->getChartSize(&ownWidth, &ownHeight))
        return 1.0f;
    if (!plotPack || !plotPack->owner || !plotPack->owner->getChartSize(&packWidth, &packHeight))
        return 1.0f;
    float w = sideRatio(ownWidth, packWidth);
    float h = sideRatio(ownHeight, packHeight);
    return w < h ? w : h;
}

void fcResetPackPlotArea(FCPlotAreaStyle* area)
{
    if (!area)
        return;
    for (int i = 0; i < area->seriesStyles.count; ++i) {
        if (area->seriesStyles.data[i])
            area->seriesStyles.data[i]->reset();
    }
    area->vAxis1Style.numberFormat.reset();
    area->vAxis2Style.numberFormat.reset();
    area->hAxis1Style.numberFormat.reset();
    area->hAxis2Style.numberFormat.reset();
}
