/*
 * Fits, measures and places the labels of a vertical axis and works out the room it needs around
 * the plot rectangle. fitLabels settles the angle, the font size and the label boxes;
 * computeMargins and labelRect read those boxes and so come after it. placeAxis stores the line's
 * x and its two ends, which placeLabels then hands to labelRect. Positions are summed in 64 bits
 * and pass through fcSaturate where they become 32-bit results. Coordinates are inclusive and y
 * grows downwards, so the lowest value stands at the bottom unless the style is reversed.
 */
#include "chart/layout/v_axis.h"

#include <cmath>

#include "base/double_convert.h"
#include "chart/layout/h_axis.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/text_fit.h"
#include "chart/styles/axis_style.h"

FCVAxis::FCVAxis(bool primary_)
    : FCAxis(false, primary_), position(0), start(0), end(0), marginLeft(0), marginRight(0), marginTop(0),
      marginBottom(0)
{
}

FCVAxis::~FCVAxis() {}

FGPoint FCVAxis::getAxisOrigin() const
{
    return FGPoint(position, start);
}

int32_t FCVAxis::getAxisLength() const
{
    // Both ends count, so an axis whose start equals its end is 1 long. Widening before the
    // subtraction keeps it from overflowing.
    return fcSaturate(int64_t(end) - start + 1);
}

void FCVAxis::fitLabels()
{
    if (!style)
        return;
    // Comes before any measuring, since an earlier call may have thinned, cut or hidden the labels
    // in giveWay.
    restoreLabels();
    fitAsStyled();
    // On a value axis the styled result stands, crowded or not.
    if (!categoryAxis || !fitsLabels())
        return;
    if (labelsCrowded() || largestBoxWidth() > labelBand())
        giveWay();
}

// Neighbours meet when they need more than the distance between them; an exact fit passes. Level
// labels of size 200 need 200 and at 60 degrees about 400; upright ones with text widths 300 and
// 500 need 400, half of each. The style must be set.
bool FCVAxis::labelsMeet() const
{
    FCAxisStyle const& s = *style;
    bool upright = s.labelAngle == 90 || s.labelAngle == -90;
    double cosine = std::fabs(std::cos(fcRadians(double(s.labelAngle))));
    return anyNeighbours(false, [&](AxisLabel const* label, AxisLabel const* before, double apart) {
        // Upright labels run along the axis; the others stand one above
        // the other, as high as their font (the longer at a slant).
        double need = upright ? (double(label->textWidth) + before->textWidth) / 2
                              : double(labelFontSize) / (cosine > 0 ? cosine : 1.0);
        return need > apart;
    });
}

// Starts from the size and boxes fitAsStyled left. The font size is settled first, then the step
// k, then the cut, because each later stage is computed from the size.
void FCVAxis::giveWay()
{
    FCAxisStyle const& s = *style;
    givingWay = true;
    int32_t least = fcLeastTextSize(s.labelFont.size);
    if (labelFontSize < least) {
        labelFontSize = least;
        measureLabelBoxes();
    }
    int64_t band = labelBand();
    if (s.labelAngle == 0 && largestBoxWidth() > band && labelFontSize > least) {
        // Level names wider than the band: at the largest smaller size, not
        // below the least, that holds them whole; else cut at the least,
        // where the most of them shows.
        auto wholeAt = [&](int32_t fontSize) {
            labelFontSize = fontSize;
            measureLabelBoxes();
            return largestBoxWidth() <= band;
        };
        // The enclosing condition has just found a box wider than the band at this size, so it is
        // the failing end of the search, with least as the end that holds.
        int32_t fails = labelFontSize;
        labelFontSize = wholeAt(least) ? fcHalve(least, fails, wholeAt) : least;
        // The trials leave the boxes of the last size tried, which need not be the size chosen, so
        // they are measured once more.
        measureLabelBoxes();
    }
    // Unrounded: where the categories outnumber the twips the labels stand
    // less than a twip apart.
    double b = labelPitch();
    bool upright = s.labelAngle == 90 || s.labelAngle == -90;
    double a = fcRadians(double(s.labelAngle));
    double sine = std::fabs(std::sin(a));
    double cosine = std::fabs(std::cos(a));
    // Every k-th label, so that the labels shown keep apart; upright
    // labels take at least room for about four characters.
    double need = upright ? 3.0 * labelFontSize + 80 : double(labelFontSize) / (cosine > 0 ? cosine : 1.0);
    // At size 160 upright labels ask for 3 x 160 + 80 = 560 twips, level ones for 160 and those at
    // 60 degrees for about 320.
    int64_t k = labelsApart(need, b);
    thinLabels(k);
    double h = s.labelFrame.getTextBoxHeight(labelFontSize);
    // The text length a label may keep. A slanted text of length w and height h is w x cosine + h
    // x sine wide, and the last case solves that for w: band 1000 and h 200 at 60 degrees give
    // (1000 - 173) / 0.5, about 1654.
    int64_t room;
    if (upright)
        room = pitchRoom(k, b, 80);
    else if (s.labelAngle == 0)
        room = band;
    else
        room = zbDoubleToInt64((double(band) - h * sine) / (cosine > 0 ? cosine : 1.0));
    // The height of upright text lies across the axis and cutting only shortens its length, so no
    // cut could bring it within the band.
    if (upright && h > band) {
        hideLabels();
        return;
    }
    cutLabels(room, INT64_MAX, INT64_MAX);
}

void FCVAxis::fitAsStyled()
{
    // Not const, because an automatic angle is written back into the style. That has to precede
    // the branches below, which choose their rule by labelAngle.
    FCAxisStyle& s = *style;
    int32_t size = s.labelFont.size;
    // Vertical axes are never turned automatically.
    if (s.automaticAngle)
        s.labelAngle = 0;
    if (!fitsLabels()) {
        labelFontSize = size;
        measureLabelBoxes();
        return;
    }
    FGRect rect = plotRect();
    // The room per label along the axis, integer division.
    int64_t interval = categoryAxis ? labelStep() : 1;
    // A rectangle from 0 to 999 with 6 ticks gives 1000 / 5 = 200 for each label, or 400 on a
    // category axis whose labelStep() is 2.
    int64_t room = (int64_t(rect.ymax) - rect.ymin + 1) * interval / (s.tickCount - 1);
    float b = float(room);

    if (s.labelAngle == 90 || s.labelAngle == -90) {
        // Upright labels stand side by side: neighbours share 2b.
        labelFontSize = size;
        measureLabelBoxes();
        // The tightest pair decides for all labels. Two heights of 240 make a pair of 560; with b
        // at 200 the ratio is 400 / 560, and a size of 200 shrinks to 142.
        float r = 1.0f;
        for (int k = 1; k < labels.count; ++k) {
            int64_t pair = int64_t(labels.data[k]->textHeight) + labels.data[k - 1]->textHeight + 80;
            if (pair > 0) {
                float q = 2.0f * b / float(pair);
                if (q < r)
                    r = q;
            }
        }
        if (r < 1.0f) {
            int32_t fitted = fcTruncFloat(float(size) * r);
            fitted = fitted < 1 ? 1 : fitted;
            if (fitted != labelFontSize) {
                labelFontSize = fitted;
                measureLabelBoxes();
            }
        }
        return;
    }

    // Otherwise the label's height along the axis, at a slant the longer.
    float f = float(size);
    if (s.labelAngle != 0)
        f = f / std::fabs(std::cos(fcRadiansF(-float(s.labelAngle))));
    // Size 200 with a room of 150 gives 0.75 and so 150 for level labels. The font only ever
    // shrinks here, and never below 1.
    float r = f > 0 ? b / f : 1.0f;
    if (r < 1.0f) {
        int32_t fitted = fcTruncFloat(float(size) * r);
        labelFontSize = fitted < 1 ? 1 : fitted;
    } else {
        labelFontSize = size;
    }
    measureLabelBoxes();
}

// Reads the label boxes, so fitLabels has to run first. Without a style all four margins stay 0;
// an axis that is not shown takes no room for ticks or labels.
void FCVAxis::computeMargins(FGRect const& rect, FCHAxis* crossing)
{
    marginTop = 0;
    marginBottom = 0;
    marginLeft = 0;
    marginRight = 0;
    if (!style)
        return;
    FCAxisStyle& s = *style;
    // Hides the member position inside this method: this one is the style's label placement, not
    // the x of the line.
    int32_t position = s.labelPosition;
    int32_t fi = 0;
    int32_t fo = 0;
    int64_t d = 0;
    if (!shown) {
        position = kFCAxisLabelsNone;
    } else {
        // Labels at the ends of the axis may reach beyond the rectangle.
        if ((!s.alignEndLabels || s.labelAngle != 0) && position != kFCAxisLabelsNone && labels.count > 0
            && s.tickCount > 0) {
            int64_t slot = (int64_t(rect.ymax) - rect.ymin + 1) / s.tickCount;
            // Labels between ticks stand half a slot in from the end, which leaves them that much
            // more room before they overhang.
            int64_t o = onTicks ? 0 : slot / 2;
            // Where thinning hid the end labels, the ends shown stand as
            // many labels further in.
            int shownFirst = firstShownLabel();
            int shownLast = lastShownLabel();
            int first = shownFirst >= 0 ? shownFirst : 0;
            int last = shownLast >= 0 ? shownLast : labels.count - 1;
            int64_t apart = fcMulHeld(labelStep(), slot);
            AxisLabel const* firstLabel = labels.data[first];
            AxisLabel const* lastLabel = labels.data[last];
            if (s.labelAngle == 0 || s.labelAngle == 90 || s.labelAngle == -90) {
                // Half the box less the distance from the label to the end. With the first label
                // shown, a box 400 high and a slot of 300 between ticks, 200 - 150 leaves a bottom
                // margin of 50.
                int64_t a = firstLabel->boxHeight / 2 - fcAddHeld(o, fcMulHeld(first, apart));
                if (a > 0)
                    marginBottom = fcSaturate(a);
                int64_t b = lastLabel->boxHeight / 2 - fcAddHeld(o, fcMulHeld(labels.count - 1 - last, apart));
                if (b > 0)
                    marginTop = fcSaturate(b);
            } else if (int64_t(s.labelAngle) * overhangFactor() <= 0) {
                // Slanted labels lean upwards: the walk from the top end.
                int64_t largest = INT64_MIN;
                int64_t offset = o;
                for (int i = labels.count - 1; i >= 0; --i) {
                    AxisLabel const* label = labels.data[i];
                    // The same reach that labelRect gives a slanted label: the whole box plus half
                    // of heightDy away from its tick point. A box of 300 with heightDy 100 reaches
                    // 350.
                    int64_t v = label->heightDy / 2 + int64_t(label->boxHeight) - offset;
                    largest = v > largest ? v : largest;
                    offset += slot;
                }
                if (largest > 0)
                    marginTop = fcSaturate(largest);
            } else {
                int64_t largest = INT64_MIN;
                int64_t offset = o;
                for (int i = 0; i < labels.count; ++i) {
                    AxisLabel const* label = labels.data[i];
                    int64_t v = label->heightDy / 2 + int64_t(label->boxHeight) - offset;
                    largest = v > largest ? v : largest;
                    offset += slot;
                }
                if (largest > 0)
                    marginBottom = fcSaturate(largest);
            }
        }
        tickExtents(&fi, &fo);
        d = labelDepth();
    }

    CrossInfo cross = crossInfo(crossing);
    bool crossingReversed = crossing && crossing->style && crossing->style->reversed;
    // f repeats the tick room on the right, or is 0 where the line is not at the far edge. Below,
    // right = d + f therefore adds the label depth to the ticks just as left += d does.
    int64_t f = 0;
    int64_t left = 0;
    int64_t right = 0;
    if (cross.nearEdge)
        left = farSide ? fi : fo;
    if (cross.farEdge) {
        right = farSide ? fo : fi;
        f = right;
    }
    // High labels stand right of the plot and low ones left; a reversed crossing axis swaps the
    // two. labelRect makes the same choice, and the two must agree or the labels land where no
    // room was kept.
    switch (position) {
    case kFCAxisLabelsHigh:
        if (crossingReversed)
            left += d;
        else
            right = d + f;
        break;
    case kFCAxisLabelsLow:
        if (crossingReversed)
            right = d + f;
        else
            left += d;
        break;
    default:
        // Beside the axis line: a margin where the line stands at the
        // plot's edge on the labels' side, or where the labels stand
        // outside the plot instead of at a line inside it.
        if (labelsOutside || (position == kFCAxisLabelsNextTo && (farSide ? cross.farEdge : cross.nearEdge))) {
            if (farSide)
                right = d + f;
            else
                left += d;
        }
        break;
    }
    marginLeft = fcSaturate(left);
    marginRight = fcSaturate(right);
}

int32_t FCVAxis::getCrossPosition(FCHAxis* crossing) const
{
    // Without a crossing axis the line stands at the left edge of the plot rectangle.
    if (!crossing)
        return plotRect().xmin;
    return fcSaturate(crossing->valuePosition(crossInfo(crossing).value));
}

int64_t FCVAxis::lineRoom(FCAxis* crossing, FGRect const& outer) const
{
    return pastLine(crossing, farSide ? outer.xmax : outer.xmin);
}

int64_t FCVAxis::pastLine(FCAxis* crossing, int64_t p) const
{
    // The cast is unchecked, so crossing must be a horizontal axis or null. The result is positive
    // on the labels' side: with the line at 500 and p at 800 it is 300 when farSide, else -300.
    int64_t line = getCrossPosition(static_cast<FCHAxis*>(crossing));
    return farSide ? p - line : line - p;
}

int64_t FCVAxis::labelDepth() const
{
    if (!style || style->labelPosition == kFCAxisLabelsNone)
        return 0;
    return int64_t(largestBoxWidth()) + style->labelGap;
}

// Must run before placeLabels, which works from the start, end and position stored here.
void FCVAxis::placeAxis(FCHAxis* crossing)
{
    FGRect rect = plotRect();
    start = rect.ymin;
    end = rect.ymax;
    position = getCrossPosition(crossing);
}

void FCVAxis::placeLabels(FCAxis* crossing)
{
    placeLabelsAt(crossing, start, end, position);
}

FGRect FCVAxis::labelRect(int i, FCAxis* crossing, int64_t first, int64_t last, int64_t line) const
{
    FCAxisStyle const& s = *style;
    AxisLabel const* label = labels.data[i];
    FGRect rect = plotRect();
    CrossInfo cross = crossInfo(crossing);
    bool crossingReversed = crossing && crossing->style && crossing->style->reversed;
    // At least 1, so that the divisions by n hold with a single tick or none.
    int64_t n = s.tickCount > 1 ? s.tickCount - 1 : 1;
    int64_t span;
    int64_t valueBase;
    int64_t categoryBase;
    // A reversed axis gets a negative span and starts from the opposite end, so the formulas below
    // serve both directions.
    if (!s.reversed) {
        span = last - first;
        valueBase = first;
        categoryBase = last - 1;
    } else {
        span = first - last;
        valueBase = last;
        categoryBase = first - 1;
    }
    int64_t slot = span / n;
    int64_t t = outsideTickExtent();
    int64_t gap = s.labelGap;
    bool rotated = s.labelAngle != 0 && s.labelAngle != 90 && s.labelAngle != -90;

    int64_t y;
    if (categoryAxis) {
        // With first 0, last 1000, 5 ticks and a step of 1, label 1 gets 999 - 250 = 749, and
        // between ticks half a slot less, 624. Reversed, the slot is negative and the same line
        // moves the label down: 249 + 125 = 374.
        y = categoryBase - fcMulDivHeld(span, labelStep(), i, n);
        if (!onTicks)
            y += slot / 2 - slot;
    } else {
        double v = s.minimum + double(i) * s.majorStep;
        double f = (v - s.minimum) / (s.maximum - s.minimum);
        // The fraction is turned round because y grows downwards. For 0 to 100 in steps of 25 on
        // an axis from 0 to 1000, label 1 gets 750; reversed it gets 250.
        y = valueBase + fcRoundHalf((1 - f) * double(span));
    }
    int64_t top = y - label->boxHeight / 2;
    if (s.alignEndLabels) {
        // The end labels stay inside the axis' length.
        int lastLabel = labels.count - 1;
        int bottomEnd = s.reversed ? lastLabel : 0;
        int topEnd = s.reversed ? 0 : lastLabel;
        // A lone label is both ends at once and is treated as the bottom one.
        if (i == bottomEnd)
            top = y - label->boxHeight;
        else if (i == topEnd)
            top = y;
    }

    int64_t left;
    bool rightSide;
    switch (s.labelPosition) {
    case kFCAxisLabelsHigh:
        if (!crossingReversed) {
            // The ticks push the labels out only where the axis line stands at this edge with its
            // labels on this side; elsewhere the gap alone separates them from the plot.
            int64_t tt = cross.atMax && farSide ? t : 0;
            left = int64_t(rect.xmax) + tt + gap;
            rightSide = true;
        } else {
            int64_t tt = cross.atMax && !farSide ? t : 0;
            left = int64_t(rect.xmin) - tt - gap - label->boxWidth;
            rightSide = false;
        }
        break;
    case kFCAxisLabelsLow:
        if (!crossingReversed) {
            int64_t tt = cross.atMin && !farSide ? t : 0;
            left = int64_t(rect.xmin) - tt - gap - label->boxWidth;
            rightSide = false;
        } else {
            int64_t tt = cross.atMin && farSide ? t : 0;
            left = int64_t(rect.xmax) + tt + gap;
            rightSide = true;
        }
        break;
    default:
        // Next to the axis; any other stored position is placed alike.
        // Labels moved outside stand at the plot's edge, the ticks staying
        // at the line.
        if (farSide) {
            left = (labelsOutside ? int64_t(rect.xmax) : line + t) + gap;
            rightSide = true;
        } else {
            int64_t from = labelsOutside ? int64_t(rect.xmin) : line - t;
            left = from - gap - label->boxWidth;
            rightSide = false;
        }
        break;
    }
    if (rotated) {
        // Moves the box wholly above or below its tick point. With a height of 300 and heightDy
        // 100, m is 200: the top goes from y - 150 to y - 350 or y + 50, leaving 50 between box
        // and point either way.
        int64_t m = label->boxHeight / 2 + label->heightDy / 2;
        bool up = (s.labelAngle > 0) == rightSide;
        top += up ? -m : m;
    }
    return FGRect(fcSaturate(left), fcSaturate(left + label->boxWidth - 1), fcSaturate(top),
                  fcSaturate(top + label->boxHeight - 1));
}
