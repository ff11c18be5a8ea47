#include "chart/layout/h_axis.h"

#include <cmath>
#include <initializer_list>

#include "base/double_convert.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/text_fit.h"
#include "chart/layout/v_axis.h"
#include "chart/styles/axis_style.h"

FCHAxis::FCHAxis(bool primary_)
    : FCAxis(true, primary_), position(0), start(0), end(0), marginTop(0), marginBottom(0), marginLeft(0),
      marginRight(0), stagger(false)
{
}

FCHAxis::~FCHAxis() {}

FGPoint FCHAxis::getAxisOrigin() const
{
    return FGPoint(start, position);
}

int32_t FCHAxis::getAxisLength() const
{
    return fcSaturate(int64_t(end) - start + 1);
}

void FCHAxis::fitLabels()
{
    if (!style)
        return;
    restoreLabels();
    fitAsStyled();
    if (!categoryAxis || !fitsLabels())
        return;
    int64_t rows = stagger ? 2 * int64_t(largestBoxHeight()) + 40 : largestBoxHeight();
    int64_t before = 0, after = 0;
    endOverhangs(plotRect(), &before, &after);
    if (labelsCrowded() || rows > labelBand() || before > roomBefore || after > roomAfter)
        giveWay();
}

void FCHAxis::fitAsStyled()
{
    FCAxisStyle& s = *style;
    int32_t size = s.labelFont.size;
    stagger = false;
    labelFontSize = size;
    if (s.labelPosition == kFCAxisLabelsNone || !shown || labels.count == 0 || s.tickCount <= 1) {
        if (s.automaticAngle)
            s.labelAngle = 0;
        measureLabelBoxes();
        return;
    }

    // Single precision throughout, as the label sizes have always been
    // fitted.
    FGRect rect = plotRect();
    int64_t interval = categoryAxis ? labelStep() : 1;
    int64_t room = (int64_t(rect.xmax) - rect.xmin + 1) * interval / (s.tickCount - 1);
    float d = float(room < 1 ? 1 : room);
    float e = float(s.labelFrame.getTextBoxHeight(size));
    float sp = float(s.labelFont.getGlyphHeight(' '));

    bool rotate = false;
    if (s.automaticAngle) {
        s.labelAngle = 0;
        bool overlap = false;
        int64_t w1 = 0; // box width of label k - 1
        int64_t w2 = 0; // of label k - 2
        for (int k = 0; k < labels.count && !rotate; ++k) {
            int64_t w = s.labelFrame.getTextBoxWidth(s.labelFont, size, labels.data[k]->text.getChars());
            if (k >= 1 && !overlap && (float(w + w1) + 2.0f * sp) / (2.0f * d) > 1.0f)
                overlap = true;
            // Labels two apart that still meet cannot stand in two rows.
            if (k >= 2 && (float(w + w2) + 2.0f * sp) / (4.0f * d) > 1.0f)
                rotate = true;
            w2 = w1;
            w1 = w;
        }
        if (!rotate && overlap) {
            if (s.staggerLabels)
                stagger = true;
            else
                rotate = true;
        }
    }

    if (rotate) {
        float v = 1.11f * e / d;
        if (v >= 1.0f) {
            s.labelAngle = 90;
        } else {
            int32_t a = fcTruncFloat(std::asin(v) * 57.29578f + 0.5f);
            if (a >= 8) {
                // A slant that clears the neighbours keeps the font.
                s.labelAngle = a;
                measureLabelBoxes();
                return;
            }
            s.labelAngle = 0;
        }
    }

    // Measure, then shrink the font to the room left.
    measureLabelBoxes();
    int32_t angle = s.labelAngle;
    float r = 1.0f;
    if (angle != 0) {
        float sine = std::fabs(std::sin(fcRadiansF(-float(angle))));
        float denominator = float(int64_t(fcTruncFloat(e / sine + 0.5f)) + 80);
        r = denominator > 0 ? d / denominator : 1.0f;
    } else {
        int apart = stagger ? 2 : 1;
        for (int k = apart; k < labels.count; ++k) {
            float pair = float(int64_t(labels.data[k]->textWidth) + labels.data[k - apart]->textWidth) + 2.0f * sp;
            if (pair > 0) {
                float q = 2 * float(apart) * d / pair;
                if (q < r)
                    r = q;
            }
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
}

void FCHAxis::computeMargins(FGRect const& rect, FCVAxis* crossing)
{
    marginLeft = 0;
    marginRight = 0;
    marginTop = 0;
    marginBottom = 0;
    if (!style)
        return;
    FCAxisStyle& s = *style;
    int32_t position = s.labelPosition;
    int32_t fi = 0;
    int32_t fo = 0;
    int64_t d = 0;
    if (!shown) {
        position = kFCAxisLabelsNone;
    } else {
        int64_t before = 0, after = 0;
        endOverhangs(rect, &before, &after);
        marginLeft = fcSaturate(before);
        marginRight = fcSaturate(after);
        tickExtents(&fi, &fo);
        d = labelDepth();
    }

    CrossInfo cross = crossInfo(crossing);
    bool crossingReversed = crossing && crossing->style && crossing->style->reversed;
    int64_t f = 0;
    int64_t top = 0;
    int64_t bottom = 0;
    if (cross.nearEdge)
        bottom = farSide ? fi : fo;
    if (cross.farEdge) {
        top = farSide ? fo : fi;
        f = top;
    }
    switch (position) {
    case kFCAxisLabelsHigh:
        if (crossingReversed)
            bottom += d;
        else
            top = d + f;
        break;
    case kFCAxisLabelsLow:
        if (crossingReversed)
            top = d + f;
        else
            bottom += d;
        break;
    default:
        // Beside the axis line: a margin where the line stands at the
        // plot's edge on the labels' side, or where the labels stand
        // outside the plot instead of at a line inside it.
        if (labelsOutside || (position == kFCAxisLabelsNextTo && (farSide ? cross.farEdge : cross.nearEdge))) {
            if (farSide)
                top = d + f;
            else
                bottom += d;
        }
        break;
    }
    marginTop = fcSaturate(top);
    marginBottom = fcSaturate(bottom);
}

int32_t FCHAxis::getCrossPosition(FCVAxis* crossing) const
{
    if (!crossing)
        return plotRect().ymax;
    return fcSaturate(crossing->valuePosition(crossInfo(crossing).value));
}

int64_t FCHAxis::lineRoom(FCAxis* crossing, FGRect const& outer) const
{
    return pastLine(crossing, farSide ? outer.ymin : outer.ymax);
}

int64_t FCHAxis::pastLine(FCAxis* crossing, int64_t p) const
{
    int64_t line = getCrossPosition(static_cast<FCVAxis*>(crossing));
    return farSide ? line - p : p - line;
}

int64_t FCHAxis::labelDepth() const
{
    if (!style || style->labelPosition == kFCAxisLabelsNone)
        return 0;
    int64_t h = largestBoxHeight();
    return stagger ? 2 * h + style->labelGap + 40 : h + style->labelGap;
}

void FCHAxis::placeAxis(FCVAxis* crossing)
{
    FGRect rect = plotRect();
    start = rect.xmin;
    end = rect.xmax;
    position = getCrossPosition(crossing);
}

void FCHAxis::placeLabels(FCAxis* crossing)
{
    if (!style)
        return;
    FCAxisStyle& s = *style;
    if (!shown || s.labelPosition == kFCAxisLabelsNone || labels.count == 0 || s.tickCount == 0)
        return;
    FGRect rect = plotRect();
    CrossInfo cross = crossInfo(crossing);
    bool crossingReversed = crossing && crossing->style && crossing->style->reversed;
    int64_t n = s.tickCount > 1 ? s.tickCount - 1 : 1;
    int64_t span = s.reversed ? int64_t(start) - end : int64_t(end) - start;
    int64_t base = s.reversed ? end : start;
    int64_t slot = span / n;
    int64_t t = outsideTickExtent();
    int64_t gap = s.labelGap;
    int64_t interval = labelStep();
    bool betweenTicks = categoryAxis && !onTicks;

    for (int i = 0; i < labels.count; ++i) {
        AxisLabel* label = labels.data[i];
        int64_t x;
        if (categoryAxis) {
            x = base + fcMulDivHeld(span, interval, i, n);
        } else {
            double v = s.minimum + double(i) * s.majorStep;
            x = base + fcRoundHalf(double(span) * ((v - s.minimum) / (s.maximum - s.minimum)));
        }
        if (betweenTicks)
            x += slot / 2;

        int64_t top;
        bool above;
        switch (s.labelPosition) {
        case kFCAxisLabelsHigh:
            if (!crossingReversed) {
                int64_t tt = cross.atMax && farSide ? t : 0;
                top = int64_t(rect.ymin) - (tt + gap + label->boxHeight);
                above = true;
            } else {
                int64_t tt = cross.atMax && !farSide ? t : 0;
                top = int64_t(rect.ymax) + tt + gap;
                above = false;
            }
            break;
        case kFCAxisLabelsLow:
            if (!crossingReversed) {
                int64_t tt = cross.atMin && !farSide ? t : 0;
                top = int64_t(rect.ymax) + tt + gap;
                above = false;
            } else {
                int64_t tt = cross.atMin && farSide ? t : 0;
                top = int64_t(rect.ymin) - (tt + gap + label->boxHeight);
                above = true;
            }
            break;
        default:
            // Next to the axis; any other stored position is placed alike.
            // Labels moved outside stand at the plot's edge, the ticks
            // staying at the line.
            if (farSide) {
                int64_t from = labelsOutside ? int64_t(rect.ymin) : int64_t(position) - t;
                top = from - (gap + label->boxHeight);
                above = true;
            } else {
                top = (labelsOutside ? int64_t(rect.ymax) : int64_t(position) + t) + gap;
                above = false;
            }
            break;
        }
        if (s.labelAngle != 0) {
            int64_t m = label->boxWidth / 2 + label->heightDx / 2;
            bool right = (s.labelAngle > 0) == above;
            x += right ? m : -m;
        }
        if (stagger && i % 2 == 1) {
            int64_t row = int64_t(label->boxHeight) + 40;
            top += above ? -row : row;
        }
        int64_t left = x - label->boxWidth / 2;
        label->left = fcSaturate(left);
        label->top = fcSaturate(top);
        label->right = fcSaturate(left + label->boxWidth - 1);
        label->bottom = fcSaturate(top + label->boxHeight - 1);
    }
}

// --- Labels that give way -----------------------------------------------------

void FCHAxis::endDistances(FGRect const& rect, int64_t* first, int64_t* last) const
{
    int64_t n = style->tickCount - 1;
    int64_t interval = labelStep();
    int64_t slot = (int64_t(rect.xmax) - rect.xmin + 1) / n;
    int64_t rem = n % interval;
    if (!onTicks) {
        *first = slot / 2;
        *last = (rem != 0 ? fcMulHeld(rem, slot) : fcMulHeld(interval, slot)) - slot / 2;
    } else {
        *first = 0;
        *last = fcMulHeld(rem, slot);
    }
    // Where thinning hid the end labels, the ends shown stand as many
    // labels further in.
    int64_t apart = fcMulHeld(interval, slot);
    int shownFirst = firstShownLabel();
    int shownLast = lastShownLabel();
    if (shownFirst > 0)
        *first = fcAddHeld(*first, fcMulHeld(shownFirst, apart));
    if (shownLast >= 0)
        *last = fcAddHeld(*last, fcMulHeld(labels.count - 1 - shownLast, apart));
}

void FCHAxis::endOverhangs(FGRect const& rect, int64_t* before, int64_t* after) const
{
    *before = 0;
    *after = 0;
    FCAxisStyle const& s = *style;
    // Labels at the ends of the axis may reach beyond the rectangle.
    if (!shown || (s.alignEndLabels && s.labelAngle == 0) || s.labelPosition == kFCAxisLabelsNone
        || labels.count == 0 || s.tickCount <= 1)
        return;
    int64_t interval = labelStep();
    int64_t slot = (int64_t(rect.xmax) - rect.xmin + 1) / (s.tickCount - 1);
    int64_t s0, t0;
    endDistances(rect, &s0, &t0);
    int shownFirst = firstShownLabel();
    int shownLast = lastShownLabel();
    AxisLabel const* firstLabel = labels.data[shownFirst >= 0 ? shownFirst : 0];
    AxisLabel const* lastLabel = labels.data[shownLast >= 0 ? shownLast : labels.count - 1];
    if (s.labelAngle == 0 || s.labelAngle == 90 || s.labelAngle == -90) {
        int64_t a = firstLabel->boxWidth / 2 - s0;
        if (a > 0)
            *before = a;
        int64_t b = lastLabel->boxWidth / 2 - t0;
        if (b > 0)
            *after = b;
    } else if (int64_t(s.labelAngle) * overhangFactor() > 0) {
        // Slanted labels lean to the left: the walk from the left end.
        int64_t largest = INT64_MIN;
        int64_t offset = s0;
        for (int i = shownFirst >= 0 ? shownFirst : 0; i < labels.count; ++i) {
            AxisLabel const* label = labels.data[i];
            int64_t v = label->heightDx / 2 + int64_t(label->boxWidth) - offset;
            largest = v > largest ? v : largest;
            offset = fcAddHeld(offset, fcMulHeld(interval, slot));
        }
        if (largest != 0)
            *before = largest;
    } else {
        int64_t largest = INT64_MIN;
        int64_t offset = t0;
        for (int i = shownLast >= 0 ? shownLast : labels.count - 1; i >= 0; --i) {
            AxisLabel const* label = labels.data[i];
            int64_t v = label->heightDx / 2 + int64_t(label->boxWidth) - offset;
            largest = v > largest ? v : largest;
            offset = fcAddHeld(offset, fcMulHeld(interval, slot));
        }
        if (largest > 0)
            *after = largest;
    }
}

bool FCHAxis::labelsMeet() const
{
    FCAxisStyle const& s = *style;
    double d = labelPitch();
    double sine = std::fabs(std::sin(fcRadians(double(s.labelAngle))));
    // Each shown label against the shown one before it in its row.
    int previous[2] = {-1, -1};
    for (int i = 0; i < labels.count; ++i) {
        AxisLabel const* label = labels.data[i];
        if (!label || label->hidden)
            continue;
        int row = stagger ? i % 2 : 0;
        int j = previous[row];
        previous[row] = i;
        if (j < 0)
            continue;
        AxisLabel const* before = labels.data[j];
        double apart = d * double(i - j);
        if (s.labelAngle == 0) {
            // Two rows of labels read as one block of text where the labels
            // of a row come closer than a font size.
            double clearance = stagger ? double(labelFontSize) : 0.0;
            if ((double(label->textWidth) + before->textWidth) / 2 + clearance > apart)
                return true;
        } else if (apart * sine < double(label->textHeight)) {
            return true;
        }
    }
    return false;
}

void FCHAxis::giveWay()
{
    FCAxisStyle& s = *style;
    givingWay = true;
    stagger = false;
    int32_t size = s.labelFont.size;
    int32_t least = fcLeastTextSize(size);
    FGRect rect = plotRect();
    // Unrounded: where the categories outnumber the twips the labels stand
    // less than a twip apart, and a pitch rounded up to 1 would show labels
    // that still meet.
    double d = labelPitch();
    int64_t band = labelBand();
    int64_t spaceAtSize = s.labelFont.getGlyphHeight(' ');
    int32_t e = s.labelFrame.getTextBoxHeight(size);
    // The longest label at the style's size; each way shows it at most
    // this wide, scaled to its own size.
    int64_t longest = 0;
    for (int i = 0; i < labels.count; ++i) {
        int64_t w = s.labelFrame.getTextBoxWidth(s.labelFont, size, labels.data[i]->full.getChars());
        longest = w > longest ? w : longest;
    }
    // A label is worth drawing with room for about four characters.
    auto leastRoom = [](int64_t f) { return 3 * f; };
    auto every = [d](int64_t need) { return labelsApart(double(need), d); };
    // A text that needs no height (a frame of no or negative height) fits
    // at the style's size whatever the room.
    auto scaledSize = [size](int64_t room, int64_t need) {
        return need > room && need > 0 ? int32_t(int64_t(size) * (room > 0 ? room : 0) / need) : size;
    };

    // Flat, in one row: the style's size unless the band is lower.
    struct Way {
        bool possible = false;
        int32_t angle = 0;
        int32_t fontSize = 0;
        int64_t k = 1;     // every k-th label shown
        int64_t room = 0;  // the text box width each label may take
        double shows = 0;  // how much of the longest label shows, in font sizes
    };
    Way flat;
    flat.fontSize = scaledSize(band, e);
    if (flat.fontSize >= least && flat.fontSize > 0) {
        int64_t sp = spaceAtSize * flat.fontSize / (size > 0 ? size : 1);
        flat.k = every(leastRoom(flat.fontSize) + sp);
        flat.room = pitchRoom(flat.k, d, sp);
        flat.possible = true;
    }
    // Upright: between the ticks, not below the least size; the label's
    // length runs across the axis, into the band.
    Way upright;
    upright.angle = 90;
    if (s.automaticAngle || s.labelAngle == 90 || s.labelAngle == -90) {
        upright.angle = s.automaticAngle ? 90 : s.labelAngle;
        upright.fontSize = scaledSize(pitchRoom(1, d, 0), int64_t(e) + 80);
        if (upright.fontSize < least)
            upright.fontSize = least;
        upright.k = every(int64_t(s.labelFrame.getTextBoxHeight(upright.fontSize)) + 80);
        upright.room = band;
        upright.possible = upright.fontSize > 0 && band >= leastRoom(upright.fontSize);
    }
    for (Way* way : {&flat, &upright}) {
        if (way->possible) {
            int64_t w = longest * way->fontSize / (size > 0 ? size : 1);
            way->shows = double(w < way->room ? w : way->room) / double(way->fontSize);
        }
    }
    // Flat labels that show the longest whole, or this many font sizes of
    // it (some fifteen characters), need not turn.
    double const flatEnough = longest * flat.fontSize / (size > 0 ? size : 1) <= flat.room
                                   ? 0.0
                                   : 8.0;
    Way chosen;
    if (!s.automaticAngle && s.labelAngle != 0) {
        chosen = upright;
        if (s.labelAngle != 90 && s.labelAngle != -90) {
            // A slant of the style's own: the text along it, as long as the
            // band allows.
            double a = fcRadians(double(s.labelAngle));
            double sine = std::fabs(std::sin(a));
            double cosine = std::fabs(std::cos(a));
            chosen.angle = s.labelAngle;
            chosen.fontSize = labelFontSize < least ? least : labelFontSize;
            double h = s.labelFrame.getTextBoxHeight(chosen.fontSize);
            // Near a half turn the sine is nearly 0: the quotients are
            // held within range.
            chosen.k = every(fcAddHeld(zbDoubleToInt64(h / sine), 80));
            chosen.room = zbDoubleToInt64((double(band) - h * cosine) / sine);
            chosen.possible = chosen.room >= leastRoom(chosen.fontSize);
        }
    } else if (!s.automaticAngle || !upright.possible) {
        chosen = flat;
    } else if (!flat.possible) {
        chosen = upright;
    } else if (flat.k == 1 && flat.shows >= flatEnough) {
        // Flat labels read best: kept while they show enough.
        chosen = flat;
    } else if (flat.k != upright.k) {
        chosen = flat.k < upright.k ? flat : upright;
    } else {
        chosen = flat.shows >= upright.shows ? flat : upright;
    }

    if (s.automaticAngle)
        s.labelAngle = chosen.angle;
    if (!chosen.possible) {
        // No way leaves a label readable: none is drawn.
        hideLabels();
        return;
    }
    labelFontSize = chosen.fontSize;
    thinLabels(chosen.k);
    int64_t firstRoom = INT64_MAX, lastRoom = INT64_MAX;
    if (s.labelAngle == 0) {
        // The end labels reach no further past the ends than allowed.
        int64_t s0, t0;
        endDistances(rect, &s0, &t0);
        firstRoom = 2 * (s0 + roomBefore);
        lastRoom = 2 * (t0 + roomAfter);
    }
    cutLabels(chosen.room, firstRoom, lastRoom);
}
