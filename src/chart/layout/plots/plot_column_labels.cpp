// Value labels and chart-event buttons of the column and bar plots (the bar
// plot uses the preparation, the label choice and the button as they are,
// and places its labels with the axes exchanged): which
// values get a label, where a label goes against its column, and how a
// label becomes a button that shows it while the pointer is over the value.
#include "chart/layout/plots/plot_column.h"

#include "chart/layout/plots/plot_bar.h"

#include "chart/document/chart_data.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/frame_style.h"
#include "chart/styles/label_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "scene/button.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/text.h"

namespace {

constexpr float kQuarterTurn = 1.5707964f; // pi / 2 in single precision

// The hit rectangle's colour: white, alpha 92 of 255.
constexpr unsigned char kHitColor[4] = {0xFF, 0xFF, 0xFF, 0x5C};

// An index past the end of the value list counts as missing, so a series shorter than the others
// needs no padding. A negative index is not checked for.
bool presentAt(FCDataSeries const& series, int i)
{
    return i < series.y.values.count && !series.y.values.data[i].curMissing;
}

// The callers widen to 64 bits before subtracting, so the difference of two 32-bit coordinates
// cannot overflow on its way in.
int64_t absolute(int64_t v)
{
    return v < 0 ? -v : v;
}

// The integer part of a size scaled in single precision.
int64_t scaled(int64_t size, float s)
{
    // The product is taken in single precision and widened afterwards; multiplying in double could
    // give a different whole twip.
    return zbDoubleToInt64(double(float(size) * s));
}

} // namespace

// Fills first and last in step with list, one entry per series, and stores the interval that
// fcValueHasLabel reads later, so it has to run before labels are chosen. When memory runs out
// both arrays come back empty, so a caller must check their count before indexing them.
void fcPrepareValueLabels(ZBTArray<FCDataSeries*> const& list, int count, FCPlotAreaStyle* style,
                          ZBTArray<int>& first, ZBTArray<int>& last)
{
    first.setSize(list.count);
    last.setSize(list.count);
    if (first.count != list.count || last.count != list.count) {
        first.setSize(0);
        last.setSize(0);
        return;
    }
    for (int i = 0; i < list.count; ++i) {
        // A null series keeps 0 and 0, so its entries are still defined.
        first.data[i] = 0;
        last.data[i] = 0;
        FCDataSeries const* series = list.data[i];
        if (!series)
            continue;
        // The smaller of the two counts: with 12 categories and 8 values the search stops at 8.
        int limit = count < series->y.values.count ? count : series->y.values.count;
        fcDrawnRange(limit, [&](int j) { return presentAt(*series, j); }, &first.data[i], &last.data[i]);
        // The range is already stored at this point, so a series without a usable style still gets
        // its first and last; it just gets no interval.
        if (!style || series->index < 0 || series->index >= style->seriesStyles.count)
            continue;
        FCSeriesStyle* seriesStyle = style->seriesStyles.data[series->index];
        if (!seriesStyle || seriesStyle->labelMode != kFCShowEveryNth)
            continue;
        // The marker interval is handed back as it was, so this call changes the label interval
        // alone.
        FCPlotAreaStyle::storeIntervals(seriesStyle, series->index,
                                        fcValueLabelInterval(*seriesStyle, first.data[i], last.data[i]),
                                        seriesStyle->markerInterval);
    }
}

// A fixed interval is used as set but raised to at least 1. An automatic one follows from the
// number of values in first..last, both ends included: 3..12 gives 10 values, to be held against
// kFCMaxAutoLabels.
int32_t fcValueLabelInterval(FCSeriesStyle const& series, int first, int last)
{
    int32_t interval = series.labelInterval;
    if (!series.fixedLabelInterval)
        interval = fcAutoInterval(int64_t(last) - first + 1, kFCMaxAutoLabels);
    else if (interval < 1)
        interval = 1;
    return interval;
}

bool fcValueHasLabel(FCSeriesStyle const& series, int value, int first, int last, bool isMin, bool isMax)
{
    return fcValueSelected(series.labelMode, series.labelInterval, value, first, last, isMin, isMax);
}

namespace {

// The label's content under label: the text, with the box and its effect
// behind it when the box shows; the box rectangle (left, right, top,
// bottom) into box when given.
void makeLabelContent(FGScene* scene, FGNode* label, ZBStringW const& text, FCLabelStyle* labelStyle, int32_t box[4])
{
    FCFrameStyle const& frame = labelStyle->frame;
    FCFontStyle const& font = labelStyle->font;
    int64_t size = font.size;

    bool shows = frame.shows();
    int64_t hIn = 0;
    int64_t vIn = 0;
    if (shows) {
        // Margins are percentages of the font size, with the border's width added: size 200 and a
        // margin of 10 give 20 twips plus the border. Without a visible frame both insets stay 0.
        hIn = size * frame.horizontalMargin / 100 + frame.sideWidth(kFCBorderLeft);
        vIn = size * frame.verticalMargin / 100 + frame.sideWidth(kFCBorderTop);
    }
    // fcPlaceValueLabel measures with these same two calls. Change them together, or the label is
    // placed for a box of another size than the one drawn.
    int64_t W = frame.getTextBoxWidth(font, font.size, text.getChars());
    int64_t H = frame.getTextBoxHeight(font.size);

    FGNode* textNode = new FGNode();
    if (textNode) {
        FGText* character = textNode->getText(scene);
        if (character) {
            unsigned char color[4] = {font.color.red, font.color.green, font.color.blue, font.color.alpha};
            // The vertical position is the baseline, hence the ascent added to the top inset.
            character->addElement(fcClampInt(hIn), fcClampInt(vIn + font.getAscent(font.size)), font.movieFont,
                                  font.size, color, text, true);
        }
    }
    int64_t boxRect[4];
    if (shows) {
        FGNode* boxNode = new FGNode();
        FGNode* effectNode = new FGNode();
        // The frame takes inclusive edges, so W - 1 and H - 1 draw a box W by H twips large.
        frame.draw(scene, boxNode, effectNode, 0, fcClampInt(W - 1), 0, fcClampInt(H - 1), false);
        // Effect, box, text: this order of adoption keeps the text in front of its box and the box
        // in front of its effect.
        label->adoptChild(effectNode);
        label->adoptChild(boxNode);
        boxRect[0] = 0;
        boxRect[1] = W;
        boxRect[2] = 0;
        boxRect[3] = H;
    } else {
        boxRect[0] = hIn;
        boxRect[1] = hIn + W;
        boxRect[2] = vIn;
        boxRect[3] = vIn + H;
    }
    label->adoptChild(textNode);
    if (box) {
        for (int i = 0; i < 4; ++i)
            box[i] = fcSaturate(boxRect[i]);
    }
}

} // namespace

// Works out the scale, rotation and node position for a label of the given text. base and end run
// along the value axis, x0 and x1 across it, so for a bar x0 and x1 are vertical coordinates.
// Without a style the scale is 1, the rotation 0, and position is left unset.
void fcPlaceValueLabel(bool bar, ZBStringW const& text, FCSeriesStyle* series, FCLabelStyle* labelStyle,
                       FGPoint const* offset, int32_t base, int32_t end, int32_t x0, int32_t x1,
                       int32_t const rect[4], float* scale, float* rotation, int32_t position[2])
{
    *scale = 1.0f;
    *rotation = 0.0f;
    if (!labelStyle || !series)
        return;
    FCFrameStyle const& frame = labelStyle->frame;
    FCFontStyle const& font = labelStyle->font;
    int64_t W = frame.getTextBoxWidth(font, font.size, text.getChars());
    int64_t H = frame.getTextBoxHeight(font.size);

    // From here W and H are the extents on the page.
    int32_t turn = series->labelOrientation;
    if (turn == 1 || turn == 2) {
        *rotation = turn == 1 ? -kQuarterTurn : kQuarterTurn;
        // A quarter turn exchanges the extents: a text of 600 by 200 takes up 200 by 600 on the
        // page.
        int64_t t = W;
        W = H;
        H = t;
    }
    // The gap is a fifth of the vertical extent for bars too.
    int64_t gap = H / 5;
    int32_t placement = series->labelPosition;
    // Along the value: H for a column, W for a bar; across it the other.
    int64_t& along = bar ? W : H;
    int64_t& across = bar ? H : W;

    if (series->fitLabels) {
        // Both edges belong to the box: 100..139 is 40 thick. The floor of 2 keeps the scale above
        // 0.
        int64_t thick = absolute(int64_t(x1) - x0) + 1;
        if (thick < 2)
            thick = 2;
        int64_t room;
        if (placement != 0) {
            // Every placement but 0 is measured against the length of the column or bar itself,
            // less the gap.
            room = absolute(int64_t(base) - end) - gap;
        } else if (bar) {
            // Outside the end: the room up to the plot's edge on the
            // label's side.
            int64_t pageLeft = rect[0] < rect[1] ? rect[0] : rect[1];
            int64_t pageRight = rect[0] < rect[1] ? rect[1] : rect[0];
            room = end < base ? int64_t(end) - pageLeft : pageRight - end;
        } else {
            int64_t pageTop = rect[2] < rect[3] ? rect[2] : rect[3];
            int64_t pageBottom = rect[2] < rect[3] ? rect[3] : rect[2];
            room = end <= base ? int64_t(end) - pageTop : pageBottom - end;
        }
        // The room turns negative when the end lies beyond the plot's edge; the floor keeps the
        // scale positive then too.
        if (room < 2)
            room = 2;
        // Labels shrink but never grow, and the tighter direction decides: 100 across into 40
        // gives 0.4, 200 along into 50 gives 0.25, so the scale is 0.25.
        float s = 1.0f;
        if (across > thick)
            s = float(thick) / float(across);
        if (along > room) {
            float t = float(room) / float(along);
            if (t < s)
                s = t;
        }
        *scale = s;
        // Placement below must use the shrunken extents, and the gap shrinks with them.
        W = scaled(W, s);
        H = scaled(H, s);
        gap = H / 5;
    }

    // The rotated box's corner lies at the node position moved by (dx, dy).
    int64_t dx = 0;
    int64_t dy = 0;
    int64_t half = 0;
    // Turn 1 makes the box extend upward from its node and turn 2 leftward, so dy or dx moves the
    // node to the opposite edge. half is the distance from the node back to the box's middle,
    // negative where the box extends backward.
    if (turn == 0) {
        half = bar ? W / 2 : H / 2;
    } else if (turn == 1) {
        dy = H;
        half = bar ? W / 2 : -H / 2;
    } else if (turn == 2) {
        dx = W;
        half = bar ? -W / 2 : H / 2;
    }

    int64_t x;
    int64_t y;
    if (bar) {
        y = (int64_t(x0) + x1) / 2 - H / 2 + dy;
        bool leftward = end < base;
        switch (placement) {
        case 0:
            // Outside the end. With end 500, W 200, gap 20 and no turn, a leftward bar gets x =
            // 280, so the label covers 280..480.
            x = leftward ? end + dx - W - gap : end + dx + gap;
            break;
        case 2:
            x = (int64_t(base) + end) / 2 - half;
            break;
        case 3:
            x = leftward ? base - dx - gap - W : base - dx + gap;
            // dx was subtracted above; adding 2 * W turns that into + dx. Leftward with base 1000,
            // W 200 and gap 20, x becomes 980 and the turned box covers 780..980.
            if (turn == 2)
                x += 2 * W;
            break;
        default:
            x = leftward ? end + dx + gap : end + dx - W - gap;
            break;
        }
    } else {
        x = (int64_t(x0) + x1) / 2 - W / 2 + dx;
        // A column of no height counts as upward, while a bar of no length counts as rightward.
        // The room computed for fitting uses the same comparisons, so both must change together.
        bool upward = end <= base;
        switch (placement) {
        case 0:
            y = upward ? end + dy - H - gap : end + dy + gap;
            break;
        case 2:
            y = (int64_t(base) + end) / 2 - half;
            break;
        case 3:
            y = upward ? base - dy - gap - H : base - dy + gap;
            // The counterpart of the bar's correction for turn 2: dy equals H here, so - dy + 2 *
            // H comes to + dy.
            if (turn == 1)
                y += 2 * H;
            break;
        default:
            y = upward ? end + dy + gap : end + dy - H - gap;
            break;
        }
    }
    int64_t ox = offset ? offset->x : 0;
    int64_t oy = offset ? offset->y : 0;
    // The sums are kept in 64 bits and saturated once at the end, so extreme coordinates stop at
    // the limit instead of wrapping.
    position[0] = fcSaturate(x + ox);
    position[1] = fcSaturate(y + oy);
}

// The content is built at full size; the fit comes back through scale for the caller to apply. If
// label or a style is null, position and box are not written.
void FCPlotColumn::placeLabel(FGScene* scene, FGNode* label, ZBStringW const& text, FCSeriesStyle* series,
                              FCLabelStyle* labelStyle, FGPoint const* offset, int32_t base, int32_t end,
                              int32_t x0, int32_t x1, int32_t const rect[4], float* scale, float* rotation,
                              int32_t position[2], int32_t box[4])
{
    *scale = 1.0f;
    *rotation = 0.0f;
    if (!label || !labelStyle || !series)
        return;
    makeLabelContent(scene, label, text, labelStyle, box);
    fcPlaceValueLabel(false, text, series, labelStyle, offset, base, end, x0, x1, rect, scale, rotation, position);
}

// Differs from the column's version in the flag alone, which exchanges the axes in
// fcPlaceValueLabel.
void FCPlotBar::placeLabel(FGScene* scene, FGNode* label, ZBStringW const& text, FCSeriesStyle* series,
                           FCLabelStyle* labelStyle, FGPoint const* offset, int32_t base, int32_t end, int32_t x0,
                           int32_t x1, int32_t const rect[4], float* scale, float* rotation, int32_t position[2],
                           int32_t box[4])
{
    *scale = 1.0f;
    *rotation = 0.0f;
    if (!label || !labelStyle || !series)
        return;
    makeLabelContent(scene, label, text, labelStyle, box);
    fcPlaceValueLabel(true, text, series, labelStyle, offset, base, end, x0, x1, rect, scale, rotation, position);
}

void fcMakeValueButton(FCPlot* plot, FCPlot::NDValue* value, FCPlotStyle* style, FGScene* scene,
                       FCSeriesStyle* series, FGNode* label, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                       bool appear, int seriesIndex, int valueIndex)
{
    (void)series;
    if (!value || !label || !scene || !scene->lib)
        return;
    // The label shows only through the button.
    label->visible.setConstant();
    label->visible.value = false;

    FGShape* hit = fcNewHitShape(scene, kHitColor[0], kHitColor[1], kHitColor[2], kHitColor[3]);
    if (hit)
        hit->addRect(FGPoint(x0, y0), FGPoint(x1, y1));

    // The value holds a single button, so one from an earlier layout is deleted before its
    // replacement is made.
    delete value->button;
    value->button = new FGNode();
    FGButton* button = value->button ? value->button->getButton(scene) : nullptr;
    if (!button)
        return;
    // The rectangle is already in the button's coordinates, hence the identity matrix.
    fcAddHitRecord(button, hit, FGMatrix(), true);
    if (plot)
        plot->addChartEvents(button, seriesIndex, valueIndex);

    FGMatrix m;
    // The label's matrix is read once, at time 0, so its position, scale and rotation must be set
    // before this function is called.
    label->getMatrixAt(0.0f, m);
    fcAddLabelRecords(button, label, m, 2);
    if (appear && style)
        value->button->appearAt(style->animStart);
}
