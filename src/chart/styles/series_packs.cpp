// The conversions that change a whole series style at once: taking the
// look of a series pack, building or dropping the colour cycle, adapting
// the value styles to another plot type, and spreading pie settings over
// every value style.
#include "chart/styles/series_style.h"

#include "chart/layout/chart_packs.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_entries.h"

namespace {

// A plot type the value styles know, else 0 (no plot).
int32_t knownType(int32_t type)
{
    return type >= kFCPlotColumn && type <= kFCPlotBubble ? type : 0;
}

bool horizontal(int32_t type)
{
    return type == kFCPlotBar;
}

// The label contents each plot type can show, by plot type 0-7.
constexpr int32_t kContentsShown[8] = {0, 0x64, 0x64, 0x74, 0x64, 0x26, 0x64, 0x2E};

// The direction a linear gradient takes when its box turns between upright
// and lying, by old direction; a negative entry -(d + 1) means direction d
// with the stops reversed first.
constexpr int32_t kToHorizontal[8] = {1, -1, 3, 2, 5, 7, 4, 6};
constexpr int32_t kToVertical[8] = {-2, 0, 3, 2, 6, 4, 7, 5};

void turnGradient(FCFillStyle& fill, bool toHorizontal)
{
    // Other fill kinds and directions outside the table keep their place.
    if (fill.type != kFCFillLinear || fill.direction < 0 || fill.direction > 7)
        return;
    int32_t turned = (toHorizontal ? kToHorizontal : kToVertical)[fill.direction];
    if (turned < 0) {
        fill.reverseGradient();
        turned = -turned - 1;
    }
    fill.direction = turned;
}

// The eight fills of a value style that a box's orientation lays out.
void turnValueStyle(FCValueStyle& style, bool toHorizontal)
{
    FCFrameStyle& frame = style.frame;
    turnGradient(frame.fill, toHorizontal);
    for (FCLineStyle2& border : frame.borders)
        turnGradient(border.fill, toHorizontal);
    turnGradient(style.area.fill, toHorizontal);
    turnGradient(style.bubble.fill, toHorizontal);
    turnGradient(style.pie.fill, toHorizontal);
    if (!frame.allSides) {
        FCLineStyle2 first = frame.borders[0];
        frame.borders[0] = frame.borders[1];
        frame.borders[1] = first;
    }
}

// The member of toType takes the look of the member fromType used.
void convertMember(FCValueStyle& style, int32_t fromType, int32_t toType)
{
    switch (toType) {
    case kFCPlotColumn:
    case kFCPlotBar:
        style.frame.setFromValueStyle(fromType, style);
        break;
    case kFCPlotLine:
    case kFCPlotXY:
        style.line.setFromValueStyle(fromType, toType, style);
        break;
    case kFCPlotPie:
        style.pie.setFromValueStyle(fromType, toType, style);
        break;
    case kFCPlotArea:
        style.area.setFromValueStyle(fromType, toType, style);
        break;
    case kFCPlotBubble:
        style.bubble.setFromValueStyle(fromType, toType, style);
        break;
    default:
        break;
    }
}

void maskContents(FCLabelStyle& label, int32_t fromType, int32_t toType)
{
    // A pie's percentage has no meaning elsewhere: the value stands in.
    if (fromType == kFCPlotPie && (label.contents & 0x10) != 0)
        label.contents |= 0x04;
    label.contents &= kContentsShown[toType];
}

void copyPieSettings(FCPieValueStyle& to, FCPieValueStyle const& from, int32_t mask)
{
    if (mask & kFCPieLineKind)
        to.line.kind = from.line.kind;
    if (mask & kFCPieLineWidth)
        to.line.width = from.line.width;
    if (mask & kFCPieLineColor)
        to.line.color = from.line.color;
    if (mask & kFCPieFill)
        to.fill = from.fill;
    if (mask & kFCPieExplode)
        to.explodePercent = from.explodePercent;
    if (mask & kFCPieOutlineMode)
        to.outlineMode = from.outlineMode;
    if (mask & kFCPieEffect)
        to.effect = from.effect;
}

// Fills the cycle with one entry per series pack of the plot pack, each
// the look of that pack's default value style, scaled when factor is not
// 1. Packs without a series style and entries that cannot be made are left
// out: cycle entries are never null.
void fillCycle(FCSeriesStyle& style, FCPlotPack const* plotPack, float factor)
{
    fcDestroyEntries(style.colorCycle);
    if (!plotPack)
        return;
    for (int i = 0; i < plotPack->seriesPacks.count; ++i) {
        FCSeriesPack const* pack = plotPack->seriesPacks.data[i];
        if (!pack || !pack->seriesStyle)
            continue;
        FCValueStyle* entry = new FCValueStyle(style.owner);
        if (!entry)
            continue;
        entry->copyStyle(pack->seriesStyle->defaultValueStyle, 1);
        if (factor != 1.0f)
            entry->scale(factor);
        if (!style.colorCycle.append(entry))
            delete entry;
    }
}

} // namespace

void FCSeriesStyle::applyPack(FCSeriesPack const* seriesPack, FCPlotPack const* plotPack)
{
    if (!seriesPack || !seriesPack->seriesStyle)
        return;
    FCSeriesStyle const& from = *seriesPack->seriesStyle;
    id = seriesPack->id;
    name = seriesPack->name;
    labelsInside = from.labelsInside;

    float factor = fcPackSizeRatio(owner, plotPack);
    bool scaled = factor != 1.0f;

    fillCycle(*this, varyColors ? plotPack : nullptr, factor);
    // An empty cycle leaves the default look as it is.
    if (varyColors && colorCycle.count > 0)
        defaultValueStyle.copyStyle(*colorCycle.data[0], 1);

    fcDestroyEntries(valueStyles);
    // Only the cycle of a varying series carries explode values: a single
    // look keeps the series' own.
    if (!varyColors) {
        defaultValueStyle.copyStyle(from.defaultValueStyle, 0);
        if (scaled)
            defaultValueStyle.scale(factor);
    }

    fcDestroyEntries(labelStyles);
    defaultLabelStyle.copyStyle(from.defaultLabelStyle);
    if (scaled)
        defaultLabelStyle.scale(factor);

    fcDestroyEntries(labelOffsets);
    defaultLabelOffset = FGPoint(0, 0);
    fcDestroyEntries(numberPrinters);

    showZoneLine = from.showZoneLine;
    lineStyle = from.lineStyle;
    xErrorBars.copyStyle(from.xErrorBars);
    valueErrorBars.copyStyle(from.valueErrorBars);
    if (scaled) {
        lineStyle.scale(factor);
        xErrorBars.scale(factor);
        valueErrorBars.scale(factor);
    }
}

void FCSeriesStyle::applyPackVaryColors(FCSeriesPack const* seriesPack, FCPlotPack const* plotPack)
{
    varyColors = true;
    applyPack(seriesPack, plotPack);
}

void FCSeriesStyle::buildColorCycle(FCPlotPack const* plotPack)
{
    if (!plotPack) {
        clearVaryColors();
        return;
    }
    varyColors = true;
    fillCycle(*this, plotPack, 1.0f);
    if (colorCycle.count > 0)
        defaultValueStyle.copyStyle(*colorCycle.data[0], 1);
}

void FCSeriesStyle::clearVaryColors()
{
    if (!varyColors)
        return;
    if (colorCycle.count > 0 && colorCycle.data[0])
        defaultValueStyle = *colorCycle.data[0];
    fcDestroyEntries(colorCycle);
    varyColors = false;
}

void FCSeriesStyle::convertPlotType(int32_t fromType, int32_t toType, FCPlotPack const* plotPack)
{
    fromType = knownType(fromType);
    toType = knownType(toType);
    if (fromType == toType)
        return;
    if (toType == kFCPlotPie && plotPack)
        buildColorCycle(plotPack);
    else
        clearVaryColors();

    // The cycle keeps its looks: only the own value styles and the default
    // change.
    bool turn = horizontal(fromType) != horizontal(toType);
    auto convert = [&](FCValueStyle& style) {
        convertMember(style, fromType, toType);
        if (turn)
            turnValueStyle(style, horizontal(toType));
    };
    for (int i = 0; i < valueStyles.count; ++i) {
        if (valueStyles.data[i])
            convert(*valueStyles.data[i]);
    }
    convert(defaultValueStyle);

    maskContents(defaultLabelStyle, fromType, toType);
    for (int i = 0; i < labelStyles.count; ++i) {
        if (labelStyles.data[i])
            maskContents(*labelStyles.data[i], fromType, toType);
    }
}

void FCSeriesStyle::setPieValueStyle(FCPieValueStyle const& source, int32_t mask)
{
    // The source may be one of this style's own pie members: copy it first.
    FCPieValueStyle const from(source);
    for (int i = 0; i < valueStyles.count; ++i) {
        if (valueStyles.data[i])
            copyPieSettings(valueStyles.data[i]->pie, from, mask);
    }
    copyPieSettings(defaultValueStyle.pie, from, mask);
    for (int i = 0; i < colorCycle.count; ++i) {
        if (colorCycle.data[i])
            copyPieSettings(colorCycle.data[i]->pie, from, mask);
    }
}
