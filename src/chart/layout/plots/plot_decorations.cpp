// What every plot kind draws at one value besides its body: the texts of
// value labels and pie-slice labels, error bars with their end caps and
// selection lines, and the chart-event actions of a value's button, which
// call the method "_chart_event" of "this" in the hosting page.
#include "chart/layout/plots/plot.h"

#include <cwchar>
#include <optional>

#include "base/number_printer.h"
#include "base/number_printer_params.h"
#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/document/chart_data.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/err_bar_style.h"
#include "chart/styles/label_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "scene/button.h"
#include "scene/swf_buffer.h"

namespace {

// The SWF button condition of each chart event, by event number.
constexpr int kEventConditions[8] = {0,
                                     FGButton::kPress,
                                     FGButton::kRelease,
                                     FGButton::kReleaseOutside,
                                     FGButton::kRollOver,
                                     FGButton::kRollOut,
                                     FGButton::kDragOver,
                                     FGButton::kDragOut};

constexpr unsigned kActionGetVariable = 0x1C;
constexpr unsigned kActionCallMethod = 0x52;
constexpr unsigned kActionReturn = 0x3E;

void appendText(ZBStringW* text, ZBStringW const& part)
{
    text->append(part.getChars(), part.getLength());
}

// The separator, unless the text is still empty.
void appendSeparator(ZBStringW* text, FCLabelStyle const& labelStyle)
{
    if (!text->isEmpty())
        appendText(text, labelStyle.separator);
}

// Prints numbers with the value's printer and the chart's parameters (the
// defaults for a plot outside a chart).
class LabelPrinter {
public:
    LabelPrinter(FCPlotStyle const* plotStyle, FCSeriesStyle* seriesStyle, int value)
        : printer(FCPlot::valuePrinter(seriesStyle, value)), params(nullptr)
    {
        FCPlotAreaStyle* owner = plotStyle ? plotStyle->owner : nullptr;
        params = owner ? owner->getNumberFormat() : nullptr;
        // The defaults are made only when needed: they allocate.
        if (!printer)
            printer = &ownPrinter.emplace();
        if (!params)
            params = &ownParams.emplace();
    }

    void print(double v, ZBStringW* text)
    {
        ZBStringW part;
        printer->print(*params, v, part);
        appendText(text, part);
    }

    void printPercent(double v, ZBStringW* text)
    {
        ZBStringW part;
        printer->printPercent(*params, v, part);
        appendText(text, part);
    }

private:
    ZBNumberPrinter* printer;
    ZBNumberPrinterParams* params;
    std::optional<ZBNumberPrinter> ownPrinter;
    std::optional<ZBNumberPrinterParams> ownParams;
};

// The value as set of position value of a list, when it is present as set.
bool presentValue(FCDataValues const& list, int value, double* out)
{
    if (value < 0 || value >= list.values.count || list.values.data[value].missing)
        return false;
    *out = list.values.data[value].value;
    return true;
}

} // namespace

ZBNumberPrinter* FCPlot::valuePrinter(FCSeriesStyle* seriesStyle, int value)
{
    if (!seriesStyle)
        return nullptr;
    if (value >= 0 && value < seriesStyle->numberPrinters.count && seriesStyle->numberPrinters.data[value])
        return seriesStyle->numberPrinters.data[value];
    return &seriesStyle->defaultNumberPrinter;
}

bool FCPlot::makeValueLabelText(FCData* data, FCDataSeries* series, FCSeriesStyle* seriesStyle, int value,
                                FCLabelStyle* labelStyle, ZBStringW* text)
{
    if (!labelStyle || !text || labelStyle->contents == 0)
        return false;
    *text = ZBStringW();
    int32_t contents = labelStyle->contents;
    LabelPrinter printer(style, seriesStyle, value);
    if ((contents & kFCLabelCaption) && series)
        appendText(text, series->caption);
    if (contents & kFCLabelCategory) {
        appendSeparator(text, *labelStyle);
        if (data && value >= 0 && value < data->categories.Count())
            appendText(text, data->categories[value]);
    }
    // The X, Y and Z values as set; a separator even before a missing one.
    struct Part {
        int32_t bit;
        FCDataValues const* list;
    } const parts[3] = {{kFCLabelX, series ? &series->x : nullptr},
                        {kFCLabelY, series ? &series->y : nullptr},
                        {kFCLabelZ, series ? &series->z : nullptr}};
    for (Part const& part : parts) {
        if (!(contents & part.bit))
            continue;
        appendSeparator(text, *labelStyle);
        double v = 0;
        if (part.list && presentValue(*part.list, value, &v))
            printer.print(v, text);
    }
    return !text->isEmpty();
}

bool FCPlot::makePieLabelTexts(FCData* data, FCDataSeries* series, FCSeriesStyle* seriesStyle, int value,
                               double fraction, FCLabelStyle* labelStyle, ZBStringW* first, ZBStringW* second)
{
    if (!labelStyle || !first || !second || labelStyle->contents == 0)
        return false;
    *first = ZBStringW();
    *second = ZBStringW();
    int32_t contents = labelStyle->contents;
    LabelPrinter printer(style, seriesStyle, value);
    if ((contents & kFCLabelCaption) && series)
        appendText(first, series->caption);
    if (contents & kFCLabelCategory) {
        appendSeparator(first, *labelStyle);
        if (data && value >= 0 && value < data->categories.Count())
            appendText(first, data->categories[value]);
    }
    if (contents & kFCLabelY) {
        appendSeparator(second, *labelStyle);
        double v = 0;
        if (series && presentValue(series->y, value, &v))
            printer.print(v, second);
    }
    if (contents & kFCLabelPercent) {
        appendSeparator(second, *labelStyle);
        printer.printPercent(fraction * 100, second);
    }
    return !first->isEmpty() || !second->isEmpty();
}

void FCPlot::drawErrorBar(FGScene* scene, FCDataSeries* series, FCErrBarStyle* bar, FCChartSelRep* selection,
                          FCNodesArray* nodesA, FCNodesArray* nodesC, FCNodesArray* nodesB, int cross, int value,
                          int minusEnd, int plusEnd, bool secondOutline, bool vertical)
{
    if (!bar || bar->display == kFCErrBarNone || bar->line.line.kind == 0 || bar->line.line.width == 0)
        return;
    // Trend-line series draw no error bars.
    if (style && style->generated)
        return;
    int64_t width = bar->line.line.width;
    // Half the length of an end cap: three and a half line widths.
    int64_t cap = fcSaturate(3 * width + width / 2);
    bool caps = bar->endStyle == 1;
    // (along, across) turned into (x, y).
    auto at = [&](int64_t along, int64_t across) {
        int32_t a = fcSaturate(along);
        int32_t b = fcSaturate(across);
        return vertical ? FGPoint(b, a) : FGPoint(a, b);
    };
    ZBTArray<FGPoint> points;
    auto segment = [&](int64_t from, int64_t to) {
        points.append(at(from, cross));
        points.append(at(to, cross));
    };
    auto capAt = [&](int64_t end) {
        points.append(at(end, int64_t(cross) - cap));
        points.append(at(end, int64_t(cross) + cap));
    };
    int lineFrom;
    int lineTo;
    switch (bar->display) {
    case kFCErrBarPlus:
        segment(value, plusEnd);
        if (caps)
            capAt(plusEnd);
        lineFrom = value;
        lineTo = plusEnd;
        break;
    case kFCErrBarMinus:
        segment(value, minusEnd);
        if (caps)
            capAt(minusEnd);
        lineFrom = minusEnd;
        lineTo = value;
        break;
    case kFCErrBarBoth:
        segment(plusEnd, minusEnd);
        if (caps) {
            capAt(plusEnd);
            capAt(minusEnd);
        }
        lineFrom = minusEnd;
        lineTo = plusEnd;
        break;
    default:
        // No other direction draws anything.
        return;
    }
    if (selection && series) {
        FCSeriesSelRep* rep = selection->getSeriesRep(series->index);
        if (rep)
            rep->errorBarReps[secondOutline ? 1 : 0].addLine(at(lineFrom, cross), at(lineTo, cross),
                                                             bar->line.line.width, 3);
    }
    bar->line.drawLine(scene, points, nodesA, nodesB, nodesC);
}

bool FCPlot::errorBarMarks(FCErrBarStyle const& bar, int value, int minusEnd, int plusEnd) const
{
    if (bar.display == kFCErrBarNone || bar.line.line.kind == 0 || bar.line.line.width == 0
        || (style && style->generated))
        return false;
    // An end cap is at least six twips long; without caps the bar's one
    // segment must have a length.
    bool caps = bar.endStyle == 1;
    switch (bar.display) {
    case kFCErrBarPlus:
        return caps || value != plusEnd;
    case kFCErrBarMinus:
        return caps || value != minusEnd;
    case kFCErrBarBoth:
        return caps || plusEnd != minusEnd;
    default:
        return false;
    }
}

void FCPlot::addChartEvents(FGButton* button, int i, int j)
{
    if (!button)
        return;
    button->trackAsMenu = false;
    for (int event = kFCEventPress; event <= kFCEventDragOut; ++event) {
        FGSWFBuffer* actions = button->addCondActions(kEventConditions[event]);
        if (actions)
            fcAddChartEventAction(event, actions, i, j);
    }
}

void fcAddChartEventAction(int event, FGSWFBuffer* actions, int i, int j)
{
    if (!actions)
        return;
    actions->pushInt(j);
    actions->pushInt(i);
    actions->pushInt(event);
    actions->pushInt(3); // the argument count
    // Constants pushed as they stand: a string object made once, on a call
    // while memory ran out, would stay empty for the process.
    static wchar_t const self[] = L"this";
    static wchar_t const method[] = L"_chart_event";
    actions->pushString(self, int(wcslen(self)));
    actions->flushBits();
    actions->appendByte(kActionGetVariable);
    actions->pushString(method, int(wcslen(method)));
    actions->flushBits();
    actions->appendByte(kActionCallMethod);
    actions->flushBits();
    actions->appendByte(kActionReturn);
}
