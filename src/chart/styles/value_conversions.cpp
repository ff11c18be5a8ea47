// The conversions of a value style between plot types: each member's
// setFromValueStyle takes the look of the member that the old plot type
// used in the same value style, so a series that changes chart type keeps
// its colours. Old types without a rule leave the target as it is, apart
// from dropping its effect where a rule says so.
//
// The marker's restyle flag, set by the chart sub-types and by the line
// conversion, is consumed by the line, area and bubble conversions: they
// give the marker colours that suit the new look.
#include "chart/styles/value_style.h"

#include "chart/styles/plot_style.h"

namespace {

const FCColor kBlack(0, 0, 0, 255);
const FCColor kWhite(255, 255, 255, 255);

// Line widths the converted looks get, twips.
constexpr int32_t kConvertedLineWidth = 80;
constexpr int32_t kConvertedBubbleLineWidth = 60;
constexpr int32_t kPieLineWidth = 20;
constexpr int32_t kFrameBorderWidth = 20;

// The shadows the converted looks get: size, angle (degrees), distance.
constexpr int32_t kShadowSize = 80;
constexpr int32_t kShadowAngle = 45;
constexpr int32_t kLineShadowDistance = 30;
constexpr int32_t kAreaShadowDistance = 60;

// Marker restyles: outline width and size, twips.
constexpr int32_t kLineMarkerOutline = 30;
constexpr int32_t kLineMarkerSize = 80;
constexpr int32_t kBubbleMarkerOutline = 20;
constexpr int32_t kBubbleMarkerSize = 60;

bool isBox(int32_t type)
{
    return type == kFCPlotColumn || type == kFCPlotBar;
}

bool isLine(int32_t type)
{
    return type == kFCPlotLine || type == kFCPlotXY;
}

void showLine(FCLineStyle& line, FCColor const& color)
{
    line.kind = 1;
    line.color = color;
}

void solidFill(FCFillStyle& fill, FCColor const& color)
{
    fill.type = kFCFillSolid;
    fill.color = color;
}

void setShadow(FCEffectStyle& effect, int32_t distance)
{
    effect.setShadow(kBlack, kShadowSize, kShadowAngle, distance);
}

// The outline colour an area or bubble takes from a column or bar: the
// last stop of a vertical linear gradient (its darker end) when it is not
// transparent, else the frame's border colour. False when there is none.
bool boxOutlineColor(FCFrameStyle const& frame, FCColor* color)
{
    FCFillStyle const& fill = frame.fill;
    if (fill.type == kFCFillLinear && fill.direction == 1 && fill.usedStops() >= 1) {
        FCColor last = fill.stopColors[fill.usedStops() - 1];
        if (last.alpha != 0) {
            *color = last;
            return true;
        }
    }
    return frame.getBorderColor(*color) != 0;
}

// The area and bubble outline taken from a column or bar.
void lineFromBox(FCLineStyle& line, FCFrameStyle const& frame, int32_t width)
{
    FCColor color;
    if (boxOutlineColor(frame, &color))
        showLine(line, color);
    else
        line.kind = 0;
    line.width = width;
}

} // namespace

void FCLineValueStyle::setFromValueStyle(int32_t fromType, int32_t, FCValueStyle& owner)
{
    FCMarkerStyle& marker = owner.marker;
    if (isBox(fromType)) {
        FCColor color = owner.frame.fill.getAverageColor();
        if (color.alpha != 0 || owner.frame.getBorderColor(color))
            showLine(line, color);
        else
            line.kind = 0;
        line.width = kConvertedLineWidth;
        dashKind = 0;
        setShadow(effect, kLineShadowDistance);
        marker.restyle = marker.kind != kFCMarkerNone;
    } else if (isLine(fromType)) {
        // The same member: nothing changes.
    } else if (fromType == kFCPlotPie) {
        FCPieValueStyle const& pie = owner.pie;
        if (pie.fill.type != kFCFillNone) {
            showLine(line, pie.fill.getAverageColor());
            line.width = kConvertedLineWidth;
        } else {
            line = pie.line;
        }
        dashKind = 0;
        effect.setNone();
        marker.restyle = marker.kind != kFCMarkerNone;
    } else if (fromType == kFCPlotArea) {
        FCAreaValueStyle const& area = owner.area;
        // A black outline is the area default, not a chosen colour: the
        // fill says more about the series then.
        if (area.line.kind != 0 && area.line.width != 0 && area.line.color != kBlack) {
            line = area.line;
            effect.copyValidKind(area.effect);
        } else {
            showLine(line, area.fill.getAverageColor());
            line.width = kConvertedLineWidth;
            setShadow(effect, kLineShadowDistance);
        }
        dashKind = 0;
    } else if (fromType == kFCPlotBubble) {
        FCBubbleValueStyle const& bubble = owner.bubble;
        if (bubble.fill.type != kFCFillNone) {
            showLine(line, bubble.fill.getAverageColor());
            line.width = kConvertedLineWidth;
        } else {
            line = bubble.line;
        }
        dashKind = 0;
        effect.setNone();
    } else {
        effect.setNone();
    }

    if (marker.restyle) {
        solidFill(marker.fill, line.color);
        showLine(marker.outline, kWhite);
        marker.outline.width = kLineMarkerOutline;
        marker.size = kLineMarkerSize;
        marker.restyle = false;
    }
}

void FCPieValueStyle::setFromValueStyle(int32_t fromType, int32_t, FCValueStyle& owner)
{
    if (isBox(fromType)) {
        FCFrameStyle const& frame = owner.frame;
        fill = frame.fill;
        FCLineStyle2 const& border = frame.borders[0];
        if (border.fill.type != kFCFillNone && border.width != 0) {
            line.color = border.fill.getAverageColor();
            if (border.width >= 1) {
                line.kind = 1;
                line.width = border.width;
            } else {
                line.kind = 0;
                line.width = 0;
            }
        } else {
            line.kind = 0;
        }
        effect.setNone();
    } else if (isLine(fromType)) {
        solidFill(fill, owner.line.line.color);
        showLine(line, kBlack);
        line.width = kPieLineWidth;
        effect.setNone();
    } else if (fromType == kFCPlotPie) {
        // The same member: nothing changes.
    } else if (fromType == kFCPlotArea) {
        fill = owner.area.fill;
        line = owner.area.line;
        effect.setNone();
    } else if (fromType == kFCPlotBubble) {
        fill = owner.bubble.fill;
        line = owner.bubble.line;
        effect.setNone();
    } else {
        effect.setNone();
    }
}

void FCAreaValueStyle::setFromValueStyle(int32_t fromType, int32_t, FCValueStyle& owner)
{
    if (isBox(fromType)) {
        fill = owner.frame.fill;
        lineFromBox(line, owner.frame, kConvertedLineWidth);
        setShadow(effect, kAreaShadowDistance);
    } else if (isLine(fromType)) {
        FCLineStyle const& from = owner.line.line;
        solidFill(fill, from.color);
        line = from;
        line.width = kConvertedLineWidth;
        setShadow(effect, kAreaShadowDistance);
    } else if (fromType == kFCPlotPie) {
        fill = owner.pie.fill;
        line = owner.pie.line;
        effect.setNone();
    } else if (fromType == kFCPlotArea) {
        // The same member: nothing changes.
    } else if (fromType == kFCPlotBubble) {
        fill = owner.bubble.fill;
        line = owner.bubble.line;
        line.width = kConvertedLineWidth;
        setShadow(effect, kAreaShadowDistance);
    } else {
        effect.setNone();
    }

    FCMarkerStyle& marker = owner.marker;
    if (marker.restyle) {
        solidFill(marker.fill, line.color);
        int32_t outlineWidth = int32_t(3 * int64_t(line.width) / 8);
        marker.outline.color = kWhite;
        if (outlineWidth > 0) {
            marker.outline.kind = 1;
            marker.outline.width = outlineWidth;
        } else {
            marker.outline.kind = 0;
            marker.outline.width = 0;
        }
        marker.size = line.width;
        marker.restyle = false;
    }
}

void FCBubbleValueStyle::setFromValueStyle(int32_t fromType, int32_t, FCValueStyle& owner)
{
    if (isBox(fromType)) {
        fill = owner.frame.fill;
        lineFromBox(line, owner.frame, kConvertedBubbleLineWidth);
        effect.setNone();
    } else if (isLine(fromType)) {
        solidFill(fill, owner.line.line.color);
        line.kind = 0;
        effect.setNone();
    } else if (fromType == kFCPlotPie) {
        fill = owner.pie.fill;
        line = owner.pie.line;
        effect.setNone();
    } else if (fromType == kFCPlotArea) {
        fill = owner.area.fill;
        line = owner.area.line;
        line.width = kConvertedBubbleLineWidth;
        effect.setNone();
    } else if (fromType == kFCPlotBubble) {
        // The same member: nothing changes.
    } else {
        effect.setNone();
    }

    FCMarkerStyle& marker = owner.marker;
    if (marker.restyle) {
        solidFill(marker.fill, fill.getAverageColor());
        showLine(marker.outline, kWhite);
        marker.outline.width = kBubbleMarkerOutline;
        marker.size = kBubbleMarkerSize;
        marker.restyle = false;
    }
}

void FCFrameStyle::setFromValueStyle(int32_t plotType, FCValueStyle const& from)
{
    if (isBox(plotType))
        return;
    if (isLine(plotType)) {
        solidFill(fill, from.line.line.color);
        allSides = true;
        borders[0].fill.type = kFCFillNone;
    } else if (plotType == kFCPlotPie || plotType == kFCPlotArea || plotType == kFCPlotBubble) {
        FCFillStyle const& memberFill = plotType == kFCPlotPie    ? from.pie.fill
                                        : plotType == kFCPlotArea ? from.area.fill
                                                                  : from.bubble.fill;
        FCLineStyle const& memberLine = plotType == kFCPlotPie    ? from.pie.line
                                        : plotType == kFCPlotArea ? from.area.line
                                                                  : from.bubble.line;
        fill = memberFill;
        solidFill(borders[0].fill, memberLine.color);
        borders[0].width = kFrameBorderWidth;
    }
    effect.setNone();
}
