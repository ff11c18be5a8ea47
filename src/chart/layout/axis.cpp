/*
 * Does the work that horizontal and vertical chart axes share: making, thinning, cutting and
 * measuring labels and titles, turning scale values into positions, and handing finished nodes to
 * the scene. The label makers read the scale from the axis style, so it must be ready first; the
 * fitting helpers then hide or shorten labels in the same list, and measuring refreshes the boxes
 * that placement uses. The plot area's inner rectangle is read afresh on each call, so a position
 * or pitch holds until that rectangle changes. What depends on direction goes through virtual
 * methods such as labelRect, labelDepth and labelsMeet.
 */
#include "chart/layout/axis.h"

#include <cmath>

#include "base/double_convert.h"
#include "base/number_printer.h"
#include "base/number_printer_params.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/text_fit.h"
#include "chart/styles/axis_style.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace {

// The first tag of an axis' line and ticks; its title takes tag + 4.
int32_t lineTag(bool horizontal, bool primary)
{
    // Lines and ticks take 13 to 16, so titles at tag + 4 take 17 to 20 and stay clear of the
    // label tags, which start at 21.
    return (horizontal ? 15 : 13) + (primary ? 0 : 1);
}

// The chart-area style behind a plot area, or null.
FCChartAreaStyle* chartStyleOf(FCPlotArea const* area)
{
    return area && area->chartArea ? area->chartArea->style : nullptr;
}

} // namespace

// --- Records -----------------------------------------------------------------

FCAxis::AxisLabel::AxisLabel()
    : hidden(false), left(0), right(0), top(0), bottom(0), textWidth(0), textHeight(0), boxWidth(0), boxHeight(0),
      heightDx(0), heightDy(0), node(nullptr)
{
}

FCAxis::AxisLabel::~AxisLabel()
{
    delete node;
}

// The class's operator new is noexcept and may give a null tick, and the node may be null too, so
// code that walks the ticks checks both.
FCAxis::AxisTick::AxisTick() : node(new FGNode()), x(0), y(0) {}

FCAxis::AxisTick::~AxisTick()
{
    delete node;
}

// --- FCAxis ------------------------------------------------------------------

FCAxis::FCAxis(bool horizontal_, bool primary_)
    : plotArea(nullptr), style(nullptr), horizontal(horizontal_), primary(primary_), categoryAxis(false),
      xValuesAxis(false), shown(true), noData(true), labelFontSize(160), titleFontSize(160), onTicks(false),
      axisNode(nullptr), titleWidth(0), titleHeight(0), titleNode(nullptr), farSide(false), labelRoom(INT32_MAX),
      roomBefore(INT32_MAX), roomAfter(INT32_MAX), givingWay(false), labelsOutside(false)
{
}

FCAxis::~FCAxis()
{
    deleteLabels();
    delete axisNode;
    axisNode = nullptr;
    delete titleNode;
    titleNode = nullptr;
    zbDestroyTArray(ticks);
}

void FCAxis::deleteLabels()
{
    zbDestroyTArray(labels);
}

void FCAxis::setCategoryAxis(bool category)
{
    // Calling again with the same value leaves the style alone, so intervals set since the last
    // change survive.
    if (category == categoryAxis)
        return;
    categoryAxis = category;
    // Going back to a value axis does not restore the intervals or the logarithmic flag that were
    // overwritten here.
    if (category && style) {
        style->labelInterval = 1;
        style->tickInterval = 1;
        style->logarithmic = false;
    }
}

void FCAxis::setXValuesAxis(bool xValues)
{
    if (xValues != xValuesAxis)
        xValuesAxis = xValues;
}

ZBNumberPrinterParams* FCAxis::getNumberParams() const
{
    return plotArea ? plotArea->getNumberParams() : nullptr;
}

// --- Labels ------------------------------------------------------------------

void FCAxis::makeValueLabels()
{
    // The old labels go before the checks, so an axis that shows none ends with an empty list and
    // not with stale labels.
    deleteLabels();
    if (!style || style->labelPosition == kFCAxisLabelsNone || noData || !shown || style->tickCount <= 0)
        return;
    int n = style->tickCount;
    labels.setSize(n);
    // A count other than n means the list could not grow, and filling it would write past its end.
    if (labels.count != n)
        return;
    // Printing needs parameters; an axis outside a chart prints with the
    // defaults.
    ZBNumberPrinterParams* params = getNumberParams();
    ZBNumberPrinterParams fallback;
    if (!params)
        params = &fallback;
    for (int i = 0; i < n; ++i) {
        AxisLabel* label = new AxisLabel();
        labels.data[i] = label;
        // The label's operator new is noexcept, so running out of memory shows as null; the count
        // is cut back so that the list ends at the last label made.
        if (!label) {
            labels.count = i;
            return;
        }
        // Each value is computed from its index and not by adding up steps, so rounding errors do
        // not build up. With minimum 0 and step 1 the values are 0, 1, 2, which a logarithmic axis
        // prints as 1, 10, 100.
        double v = double(i) * style->majorStep + style->minimum;
        if (style->logarithmic)
            v = std::pow(10.0, v);
        style->numberFormat.print(*params, v, label->text);
    }
}

void FCAxis::makeCategoryLabels(FCData* data)
{
    deleteLabels();
    if (!style || style->labelPosition == kFCAxisLabelsNone || noData || style->tickCount == 0 || !shown)
        return;
    // Without data there are no names, but labels are still made for the tick positions, with
    // empty texts.
    int categories = data ? data->categories.Count() : 0;
    // Between ticks the tick positions are one more than the categories.
    int64_t candidates = style->tickCount == int64_t(categories) + 1 ? categories : style->tickCount;
    int64_t interval = labelStep();
    // With 5 categories between 6 ticks there are 5 candidates; an interval of 2 makes labels for
    // categories 0, 2 and 4. The 64-bit counter cannot overflow when a huge interval is added to
    // it.
    for (int64_t d = 0; d < candidates; d += interval) {
        AxisLabel* label = new AxisLabel();
        if (!label)
            return;
        if (!labels.append(label)) {
            delete label;
            return;
        }
        // Positions past the last category keep an empty label, so that label i still belongs to
        // position i times the interval.
        if (d < categories) {
            label->full = data->categories[int(d)];
            label->text = label->full;
        }
    }
}

void FCAxis::restoreLabels()
{
    givingWay = false;
    // Value labels have no whole text kept in full, so restoring them from it would blank them.
    if (!categoryAxis)
        return;
    for (int i = 0; i < labels.count; ++i) {
        AxisLabel* label = labels.data[i];
        if (label) {
            label->text = label->full;
            label->hidden = false;
        }
    }
}

int32_t FCAxis::labelWidth(wchar_t const* text) const
{
    return style ? style->labelFrame.getTextBoxWidth(style->labelFont, labelFontSize, text) : 0;
}

int32_t FCAxis::labelSpace(int32_t fontSize) const
{
    return style ? style->labelFont.getTextAdvanceAt(L" ", fontSize) : 0;
}

namespace {

int32_t measureLabel(void const* axis, wchar_t const* text)
{
    return static_cast<FCAxis const*>(axis)->labelWidth(text);
}

} // namespace

void FCAxis::cutLabels(int64_t room, int64_t firstRoom, int64_t lastRoom)
{
    if (!style)
        return;
    // The ends are looked up before the loop because the loop itself may hide labels. Where a
    // single label is shown it is both first and last and gets the smallest room: 600 for rooms of
    // 1000, 600 and 800.
    ZBStringW ellipsis = fcEllipsis(style->labelFont);
    // The end rooms go to the labels shown at the ends, as thinned.
    int first = firstShownLabel();
    int last = lastShownLabel();
    for (int i = 0; i < labels.count; ++i) {
        AxisLabel* label = labels.data[i];
        if (!label || label->hidden)
            continue;
        int64_t r = room;
        if (i == first && firstRoom < r)
            r = firstRoom;
        if (i == last && lastRoom < r)
            r = lastRoom;
        // The cut starts from the whole name and not from the text of an earlier cut, so a second
        // fitting with more room can show more of it.
        label->text = fcCutText(label->full, r, ellipsis, measureLabel, this);
        // A label whose name is empty to begin with is not hidden, since nothing was lost by
        // cutting.
        if (label->text.getLength() == 0 && label->full.getLength() != 0)
            label->hidden = true;
    }
    measureLabelBoxes();
}

int FCAxis::firstShownLabel() const
{
    for (int i = 0; i < labels.count; ++i) {
        if (labels.data[i] && !labels.data[i]->hidden)
            return i;
    }
    return -1;
}

int FCAxis::lastShownLabel() const
{
    for (int i = labels.count - 1; i >= 0; --i) {
        if (labels.data[i] && !labels.data[i]->hidden)
            return i;
    }
    return -1;
}

// With every at 3, labels 0, 3, 6 and so on stay. The boxes keep their old sizes until the labels
// are measured again, which cutLabels does at its end.
void FCAxis::thinLabels(int64_t every)
{
    if (every <= 1)
        return;
    for (int i = 0; i < labels.count; ++i) {
        AxisLabel* label = labels.data[i];
        if (label && i % every != 0) {
            label->hidden = true;
            label->text = ZBStringW();
        }
    }
}

void FCAxis::hideLabels()
{
    for (int i = 0; i < labels.count; ++i) {
        if (labels.data[i]) {
            labels.data[i]->hidden = true;
            labels.data[i]->text = ZBStringW();
        }
    }
    measureLabelBoxes();
}

bool FCAxis::labelsCrowded() const
{
    // fitsLabels comes first because it establishes that there is a style, which the font size
    // test reads, and more than one tick, without which labelPitch is 0.
    return fitsLabels() && (labelFontSize < fcLeastTextSize(style->labelFont.size) || labelsMeet());
}

bool FCAxis::fitsLabels() const
{
    return style && style->labelPosition != kFCAxisLabelsNone && shown && labels.count > 0 && style->tickCount > 1;
}

int64_t FCAxis::labelBand() const
{
    if (!style)
        return 0;
    // Room of 1000 with ticks reaching 80 and a gap of 60 leaves 860 for the labels. The sum is
    // made in 64 bits so that extreme lengths do not wrap.
    return int64_t(labelRoom) - outsideTickExtent() - style->labelGap;
}

int64_t FCAxis::labelReach() const
{
    return int64_t(outsideTickExtent()) + labelDepth();
}

bool FCAxis::labelsAtLine(FCAxis const* crossing) const
{
    if (!style || !shown || style->labelPosition == kFCAxisLabelsNone || style->labelPosition == kFCAxisLabelsHigh
        || style->labelPosition == kFCAxisLabelsLow)
        return false;
    if (!crossing || !crossing->style)
        return false;
    CrossInfo cross = crossInfo(crossing);
    // farSide moves the labels to the far side, so the edge that matters changes with it. An axis
    // crossing at 0 on a scale from -10 to 10 meets neither edge, and the result is true.
    return !(farSide ? cross.farEdge : cross.nearEdge);
}

int64_t FCAxis::shownCharacters() const
{
    if (!style)
        return 0;
    int64_t ellipsis = fcEllipsis(style->labelFont).getLength();
    int64_t shown = 0;
    for (int i = 0; i < labels.count; ++i) {
        AxisLabel const* label = labels.data[i];
        if (!label || label->hidden)
            continue;
        int64_t length = label->text.getLength();
        // A cut text ends in the ellipsis, which shows nothing of the name.
        bool cut = categoryAxis && !(label->text == label->full);
        shown += cut && length >= ellipsis ? length - ellipsis : length;
    }
    return shown;
}

// Meant for category labels, as value labels never fill full; an empty list counts as whole.
bool FCAxis::namesWhole() const
{
    for (int i = 0; i < labels.count; ++i) {
        AxisLabel const* label = labels.data[i];
        if (label && (label->hidden || !(label->text == label->full)))
            return false;
    }
    return true;
}

// The order matters: the turned boxes are worked out from the text sizes just measured.
void FCAxis::measureLabelBoxes()
{
    measureLabelTexts();
    turnLabelBoxes();
}

void FCAxis::measureLabelTexts()
{
    if (!style)
        return;
    for (int i = 0; i < labels.count; ++i) {
        AxisLabel* label = labels.data[i];
        if (!label)
            continue;
        label->textWidth = style->labelFrame.getTextBoxWidth(style->labelFont, labelFontSize, label->text.getChars());
        label->textHeight = style->labelFrame.getTextBoxHeight(labelFontSize);
    }
}

// A text box of 1000 by 200 turned so that the sine is 0.5 and the cosine 0.866 gets a bounding
// box of 966 by 673, with heightDx -100 and heightDy -173. Absolute values of sine and cosine make
// the size the same for either direction of turn.
void FCAxis::turnLabelBoxes()
{
    if (!style)
        return;
    int32_t angle = style->labelAngle;
    float radians = fcRadiansF(-float(angle));
    float c = std::fabs(std::cos(radians));
    float s = std::fabs(std::sin(radians));
    for (int i = 0; i < labels.count; ++i) {
        AxisLabel* label = labels.data[i];
        if (!label)
            continue;
        // Unturned labels need their own case: the general formula would give heightDy as minus
        // the text height instead of the 0 that stands for no turn.
        if (angle == 0) {
            label->boxWidth = label->textWidth;
            label->boxHeight = label->textHeight;
            label->heightDx = 0;
            label->heightDy = 0;
            continue;
        }
        float w = float(label->textWidth);
        float h = float(label->textHeight);
        label->boxWidth = fcTruncFloat(w * c + h * s + 0.5f);
        label->boxHeight = fcTruncFloat(w * s + h * c + 0.5f);
        label->heightDx = fcSaturate(-int64_t(fcTruncFloat(h * s + 0.5f)));
        label->heightDy = fcSaturate(-int64_t(fcTruncFloat(h * c + 0.5f)));
    }
}

void FCAxis::measureTitle()
{
    if (!style)
        return;
    // The title is fetched whole each time, which undoes an earlier cut, so cutTitle has to follow
    // this call. The style's title indexes are 0 and 1 for the primary and secondary vertical
    // axis, 2 and 3 for the horizontal ones.
    FCChartAreaStyle* chartStyle = chartStyleOf(plotArea);
    if (chartStyle)
        title = chartStyle->getAxisTitle((horizontal ? 2 : 0) + (primary ? 0 : 1));
    else
        title = ZBStringW();
    titleFontSize = style->titleFont.size;
    int32_t w = style->titleFrame.getTextBoxWidth(style->titleFont, titleFontSize, title.getChars());
    int32_t h = style->titleFrame.getTextBoxHeight(titleFontSize);
    // A vertical axis' title is turned a quarter: its width is the text's
    // height.
    titleWidth = horizontal ? w : h;
    titleHeight = horizontal ? h : w;
}

namespace {

int32_t measureTitleText(void const* axis, wchar_t const* text)
{
    FCAxis const* a = static_cast<FCAxis const*>(axis);
    // The width includes the title frame, so the room given to fcCutText is room for the whole
    // box. The style is read unchecked because cutTitle has already returned without one.
    return a->style->titleFrame.getTextBoxWidth(a->style->titleFont, a->titleFontSize, text);
}

} // namespace

void FCAxis::cutTitle(int64_t room)
{
    // The extent along the axis is compared: the width of a horizontal title, the height of a
    // turned one. The other extent depends on the font size alone, so cutting leaves it as
    // measured.
    if (!style || (horizontal ? titleWidth : titleHeight) <= room)
        return;
    title = fcCutText(title, room, fcEllipsis(style->titleFont), measureTitleText, this);
    int32_t w = measureTitleText(this, title.getChars());
    if (horizontal)
        titleWidth = w;
    else
        titleHeight = w;
}

// --- Scene -------------------------------------------------------------------

void FCAxis::addToScene(FGScene* scene)
{
    if (!scene)
        return;
    int32_t tag = lineTag(horizontal, primary);
    if (axisNode) {
        // The value only: the position keys of a sliding entrance stay.
        FGPoint origin = getAxisOrigin();
        axisNode->position.value = ZBVector2T<float>(float(origin.x), float(origin.y));
        axisNode->tag = tag;
        scene->addChild(axisNode);
    }
    if (titleNode) {
        titleNode->tag = tag + 4;
        scene->addChild(titleNode);
    }
    for (int i = 0; i < ticks.count; ++i) {
        AxisTick* tick = ticks.data[i];
        if (tick && tick->node) {
            tick->node->tag = tag;
            scene->addChild(tick->node);
        }
    }
}

void FCAxis::addLabelsToScene(FGScene* scene)
{
    if (!scene)
        return;
    // Labels take 21 to 24, above the line and title tags. Hidden labels have no node and are
    // passed over.
    int32_t tag = (horizontal ? 23 : 21) + (primary ? 0 : 1);
    for (int i = 0; i < labels.count; ++i) {
        AxisLabel* label = labels.data[i];
        if (label && label->node) {
            label->node->tag = tag;
            scene->addChild(label->node);
        }
    }
}

// --- Shared layout helpers ---------------------------------------------------

FCAxis::CrossInfo FCAxis::crossInfo(FCAxis const* crossing) const
{
    // Without a crossing style the axis counts as standing at neither edge.
    CrossInfo info = {0.0, false, false, false, false};
    FCAxisStyle const* s = crossing ? crossing->style : nullptr;
    if (!s)
        return info;
    // The value comes from the other axis' style, but which of its two crossings is read depends
    // on the role of this axis.
    info.value = primary ? s->primaryCrossing : s->secondaryCrossing;
    // The tolerance absorbs rounding in the aligned bounds: with a step of 10, a crossing at 0.05
    // still counts as lying at a minimum of 0.
    double tolerance = s->majorStep / 100;
    info.atMin = std::fabs(s->minimum - info.value) < tolerance;
    info.atMax = std::fabs(s->maximum - info.value) < tolerance;
    // Reversing the crossing scale puts its maximum at the near end, so the edges swap while atMin
    // and atMax keep their meaning.
    info.nearEdge = s->reversed ? info.atMax : info.atMin;
    info.farEdge = s->reversed ? info.atMin : info.atMax;
    return info;
}

int64_t FCAxis::valuePosition(double v) const
{
    FGRect rect = plotRect();
    // A horizontal axis runs from its left end, a vertical one from its
    // bottom; a reversed one from the other end.
    int64_t a = horizontal ? rect.xmin : rect.ymin;
    int64_t b = horizontal ? rect.xmax : rect.ymax;
    if (style && style->reversed) {
        int64_t t = a;
        a = b;
        b = t;
    }
    // Over a plot from 1000 to 5000 and a scale of 0 to 100, the value 25 stands at x 2000, or at
    // y 4000 since y grows downwards; reversed, these become 4000 and 2000. The division needs
    // maximum and minimum to differ, which fitScale ensures.
    double fraction = 0;
    if (style)
        fraction = (v - style->minimum) / (style->maximum - style->minimum);
    return horizontal ? a + fcRoundHalf(fraction * double(b - a)) : b - fcRoundHalf(fraction * double(b - a));
}

FGRect FCAxis::plotRect() const
{
    return plotArea ? plotArea->inner : FGRect();
}

int32_t FCAxis::labelStep() const
{
    // An interval of 0 or less counts as 1, which also keeps the loop in makeCategoryLabels moving
    // forward.
    return style && style->labelInterval > 1 ? style->labelInterval : 1;
}

double FCAxis::labelPitch() const
{
    if (!style || style->tickCount <= 1)
        return 0;
    FGRect rect = plotRect();
    // The rectangle's bounds are inclusive, hence the 1 added. A span of 4800 with 13 ticks and a
    // category interval of 2 gives a pitch of 800. Value axes leave the interval out because they
    // label each tick.
    int64_t span = horizontal ? int64_t(rect.xmax) - rect.xmin + 1 : int64_t(rect.ymax) - rect.ymin + 1;
    int64_t interval = categoryAxis ? labelStep() : 1;
    return double(span) * double(interval) / double(int64_t(style->tickCount) - 1);
}

int64_t FCAxis::labelsApart(double need, double pitch)
{
    // A need of 900 at a pitch of 400 gives 2.25, so one label in 3 is shown.
    if (need <= pitch)
        return 1;
    // Written as a negation so that a pitch that is not a number is caught too. Passed to
    // thinLabels, the huge result leaves just label 0.
    if (!(pitch > 0))
        return INT64_MAX;
    // Near a three-quarter turn a slanted label's need is huge: the
    // quotient is held within range.
    return zbDoubleToInt64(std::ceil(need / pitch), INT64_MAX);
}

int64_t FCAxis::pitchRoom(int64_t k, double pitch, int64_t clear)
{
    // Three pitches of 400 less a clearance of 60 leave 1140; the sum is held at the limits of its
    // type instead of wrapping.
    return fcAddHeld(zbDoubleToInt64(double(k) * pitch), -clear);
}

int32_t FCAxis::outsideTickExtent() const
{
    // Ticks are drawn with the axis line, so a line without fill or width leaves them no extent.
    if (!style || style->axisLine.fill.type == kFCFillNone || style->axisLine.width == 0)
        return 0;
    int32_t t = 0;
    if (style->majorTickKind == kFCTickOutside)
        t = style->majorTickLength;
    else if (style->majorTickKind == kFCTickCross)
        t = style->majorTickLength / 2;
    // The longer of the two kinds counts, and a crossing tick reaches out by half its length: a
    // major crossing tick of 100 and a minor outside one of 60 give 60.
    if (style->minorTickKind == kFCTickOutside && style->minorTickLength > t)
        t = style->minorTickLength;
    else if (style->minorTickKind == kFCTickCross && style->minorTickLength / 2 > t)
        t = style->minorTickLength / 2;
    return t;
}

// The outside extent follows the same rules as outsideTickExtent, and the two must stay in step or
// margins and label places would disagree. A major crossing tick of 100 with a minor inside one of
// 60 gives 60 inside and 50 outside.
void FCAxis::tickExtents(int32_t* inside, int32_t* outside) const
{
    int32_t fi = 0;
    int32_t fo = 0;
    if (style && style->axisLine.fill.type != kFCFillNone && style->axisLine.width != 0) {
        int32_t major = style->majorTickLength;
        int32_t minor = style->minorTickLength;
        switch (style->majorTickKind) {
        case kFCTickOutside:
            fo = major;
            break;
        case kFCTickInside:
            fi = major;
            break;
        case kFCTickCross:
            fi = fo = major / 2;
            break;
        default:
            break;
        }
        switch (style->minorTickKind) {
        case kFCTickOutside:
            fo = fo > minor ? fo : minor;
            break;
        case kFCTickInside:
            fi = fi > minor ? fi : minor;
            break;
        case kFCTickCross:
            fi = fi > minor / 2 ? fi : minor / 2;
            fo = fo > minor / 2 ? fo : minor / 2;
            break;
        default:
            break;
        }
    }
    *inside = fi;
    *outside = fo;
}

// Hidden labels count too, with the box last measured for them, so the labels must be measured
// after any change of text, font size or angle.
int32_t FCAxis::largestBoxHeight() const
{
    int32_t h = 0;
    for (int i = 0; i < labels.count; ++i) {
        if (labels.data[i] && labels.data[i]->boxHeight > h)
            h = labels.data[i]->boxHeight;
    }
    return h;
}

int32_t FCAxis::largestBoxWidth() const
{
    int32_t w = 0;
    for (int i = 0; i < labels.count; ++i) {
        if (labels.data[i] && labels.data[i]->boxWidth > w)
            w = labels.data[i]->boxWidth;
    }
    return w;
}

int FCAxis::overhangFactor() const
{
    // Rotated labels lean towards one end of the axis; which end depends on
    // the side they stand on.
    int g = style && (style->labelPosition == kFCAxisLabelsHigh
                      || (style->labelPosition == kFCAxisLabelsNextTo && !primary))
                ? 1
                : -1;
    // On the near side the result is 1 for low labels and for a primary axis' labels next to the
    // line, and -1 for high ones and a secondary axis' next to it; farSide flips each sign.
    return farSide ? g : -g;
}

void FCAxis::placeLabelsAt(FCAxis* crossing, int64_t first, int64_t last, int64_t line)
{
    if (!style)
        return;
    FCAxisStyle& s = *style;
    if (!shown || s.labelPosition == kFCAxisLabelsNone || labels.count == 0 || s.tickCount == 0)
        return;
    for (int i = 0; i < labels.count; ++i) {
        // Both label makers leave no null entry in the list, which is what allows the label to be
        // used here without a check.
        AxisLabel* label = labels.data[i];
        FGRect r = labelRect(i, crossing, first, last, line);
        label->left = r.xmin;
        label->top = r.ymin;
        label->right = r.xmax;
        label->bottom = r.ymax;
    }
}
