#include "chart/layout/h_axis.h"

#include <cmath>
#include <initializer_list>

#include "base/double_convert.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/text_fit.h"
#include "chart/layout/v_axis.h"
#include "chart/styles/axis_style.h"

namespace {

// The least slant at which labels are turned: below it they read as level
// text out of line.
constexpr int32_t kLeastSlant = 8;
// The steepest slant; a quarter turn stands the labels upright.
constexpr int32_t kSteepestSlant = 89;

// The least whole angle in degrees at which labels textHeight high, pitch
// apart along the axis, clear their neighbours (1.11 x textHeight across
// them), at least kLeastSlant; 90 where no slant does.
int32_t clearingSlant(double textHeight, double pitch)
{
    double v = pitch > 0 ? 1.11 * textHeight / pitch : 2.0;
    if (!(v < 1.0))
        return 90;
    int32_t a = zbDoubleToInt(std::ceil(std::asin(v) / fcRadians(1.0)), 90);
    return a < kLeastSlant ? kLeastSlant : a;
}

// judge() in the plot the labels as measured would leave (the plot area's
// inSettledPlot); without a plot area, as it is.
template <class Judge>
bool judged(FCPlotArea* area, Judge judge)
{
    return area ? area->inSettledPlot(judge) : judge();
}

} // namespace

FCHAxis::FCHAxis(bool primary_)
    : FCAxis(true, primary_), position(0), start(0), end(0), marginTop(0), marginBottom(0), marginLeft(0),
      marginRight(0), stagger(false), clearance(0)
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
    clearance = 0;
    fitAsStyled();
    if (!categoryAxis || !fitsLabels())
        return;
    // fitsRoom first: it sets the clearance of the labels as fitted. Names
    // the fitting made smaller give way too: every way is tried at their
    // own size before a smaller one.
    if (!fitsRoom() || labelsCrowded() || labelFontSize < style->labelFont.size)
        giveWay();
}

bool FCHAxis::fitsRoom()
{
    clearance = 0;
    if (!endsWithin())
        return false;
    clearance = fcSaturate(crossingClearance());
    return rowsDepth() + clearance <= labelBand();
}

bool FCHAxis::endsWithin() const
{
    int64_t before = 0, after = 0;
    endOverhangs(plotRect(), &before, &after);
    return before <= roomBefore && after <= roomAfter;
}

int64_t FCHAxis::rowsDepth() const
{
    return stagger ? 2 * int64_t(largestBoxHeight()) + 40 : largestBoxHeight();
}

void FCHAxis::fitAsStyled()
{
    FCAxisStyle& s = *style;
    int32_t size = s.labelFont.size;
    stagger = false;
    labelFontSize = size;
    if (!fitsLabels()) {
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
    float sp = float(labelSpace(size));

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
    return rowsDepth() + style->labelGap + clearance;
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
    placeLabelsAt(crossing, start, end, position);
}

FGRect FCHAxis::labelRect(int i, FCAxis* crossing, int64_t first, int64_t last, int64_t line) const
{
    return labelRectOut(i, crossing, first, last, line, clearance, nullptr);
}

int64_t FCHAxis::labelCentre(int i, int64_t first, int64_t last) const
{
    FCAxisStyle const& s = *style;
    int64_t n = s.tickCount > 1 ? s.tickCount - 1 : 1;
    int64_t span = s.reversed ? first - last : last - first;
    int64_t base = s.reversed ? last : first;
    int64_t x;
    if (categoryAxis) {
        x = base + fcMulDivHeld(span, labelStep(), i, n);
    } else {
        double v = s.minimum + double(i) * s.majorStep;
        x = base + fcRoundHalf(double(span) * ((v - s.minimum) / (s.maximum - s.minimum)));
    }
    if (categoryAxis && !onTicks)
        x += span / n / 2;
    return x;
}

FGRect FCHAxis::labelRectOut(int i, FCAxis* crossing, int64_t first, int64_t last, int64_t line, int64_t out,
                             bool* above) const
{
    FCAxisStyle const& s = *style;
    AxisLabel const* label = labels.data[i];
    FGRect rect = plotRect();
    CrossInfo cross = crossInfo(crossing);
    bool crossingReversed = crossing && crossing->style && crossing->style->reversed;
    int64_t t = outsideTickExtent();
    int64_t gap = s.labelGap;
    int64_t x = labelCentre(i, first, last);

    int64_t top;
    bool up;
    switch (s.labelPosition) {
    case kFCAxisLabelsHigh:
        if (!crossingReversed) {
            int64_t tt = cross.atMax && farSide ? t : 0;
            top = int64_t(rect.ymin) - (tt + gap + label->boxHeight);
            up = true;
        } else {
            int64_t tt = cross.atMax && !farSide ? t : 0;
            top = int64_t(rect.ymax) + tt + gap;
            up = false;
        }
        break;
    case kFCAxisLabelsLow:
        if (!crossingReversed) {
            int64_t tt = cross.atMin && !farSide ? t : 0;
            top = int64_t(rect.ymax) + tt + gap;
            up = false;
        } else {
            int64_t tt = cross.atMin && farSide ? t : 0;
            top = int64_t(rect.ymin) - (tt + gap + label->boxHeight);
            up = true;
        }
        break;
    default:
        // Next to the axis; any other stored position is placed alike.
        // Labels moved outside stand at the plot's edge, the ticks staying
        // at the line.
        if (farSide) {
            int64_t from = labelsOutside ? int64_t(rect.ymin) : line - t;
            top = from - (gap + label->boxHeight);
            up = true;
        } else {
            top = (labelsOutside ? int64_t(rect.ymax) : line + t) + gap;
            up = false;
        }
        break;
    }
    top += up ? -out : out;
    if (s.labelAngle != 0) {
        int64_t m = label->boxWidth / 2 + label->heightDx / 2;
        bool right = (s.labelAngle > 0) == up;
        x += right ? m : -m;
    }
    if (stagger && i % 2 == 1) {
        int64_t row = int64_t(label->boxHeight) + 40;
        top += up ? -row : row;
    }
    if (above)
        *above = up;
    int64_t left = x - label->boxWidth / 2;
    return FGRect(fcSaturate(left), fcSaturate(left + label->boxWidth - 1), fcSaturate(top),
                  fcSaturate(top + label->boxHeight - 1));
}

namespace {

// How near to the line across at y line a label's turned frame, the
// corners xs, ys in order round it, comes within the columns xa .. xb: its
// least y there (labels below the line, up false) or its greatest (above);
// false when it has no point in those columns.
bool nearestWithin(float const xs[4], float const ys[4], double xa, double xb, bool up, double* nearest)
{
    bool found = false;
    double best = 0;
    auto take = [&](double y) {
        if (!found || (up ? y > best : y < best))
            best = y;
        found = true;
    };
    for (int k = 0; k < 4; ++k) {
        int l = (k + 1) % 4;
        if (xs[k] >= xa && xs[k] <= xb)
            take(ys[k]);
        for (double edge : {xa, xb}) {
            // An edge of the frame crossing the column's side.
            if ((xs[k] - edge) * (xs[l] - edge) < 0)
                take(ys[k] + (edge - xs[k]) / (double(xs[l]) - xs[k]) * (double(ys[l]) - ys[k]));
        }
    }
    *nearest = best;
    return found;
}

} // namespace

int64_t FCHAxis::crossingClearance() const
{
    int first = firstShownLabel();
    if (!style || !plotArea || first < 0)
        return 0;
    FGRect rect = plotRect();
    FCAxis* crossing = plotArea->crossingOf(this);
    int64_t line = getCrossPosition(static_cast<FCVAxis*>(crossing));
    bool up = false;
    FGRect firstRow = labelRectOut(first, crossing, rect.xmin, rect.xmax, line, 0, &up);
    // The edge of the labels' row next to the plot: a label across must
    // reach past it to meet one of them.
    int64_t edge = up ? firstRow.ymax : firstRow.ymin;
    // A label's box lies within its width of its centre.
    int64_t widest = largestBoxWidth();
    int64_t need = 0;
    for (FCVAxis* across : {&plotArea->vAxis1, &plotArea->vAxis2}) {
        if (across->plots.count == 0 || !across->style || !across->shown
            || across->style->labelPosition == kFCAxisLabelsNone)
            continue;
        FCAxis* itsCrossing = plotArea->crossingOf(across);
        int64_t itsLine = across->getCrossPosition(static_cast<FCHAxis*>(itsCrossing));
        for (int j = 0; j < across->labels.count; ++j) {
            AxisLabel const* other = across->labels.data[j];
            if (!other || other->hidden || other->boxWidth <= 0 || other->boxHeight <= 0)
                continue;
            FGRect box = across->labelRect(j, itsCrossing, rect.ymin, rect.ymax, itsLine);
            if (up ? box.ymin > edge : box.ymax < edge)
                continue;
            for (int i = first; i < labels.count; ++i) {
                AxisLabel const* label = labels.data[i];
                if (!label || label->hidden)
                    continue;
                int64_t centre = labelCentre(i, rect.xmin, rect.xmax);
                if (centre + widest < box.xmin || centre - widest > box.xmax)
                    continue;
                FGRect r = labelRectOut(i, crossing, rect.xmin, rect.xmax, line, 0, nullptr);
                if (r.xmax < box.xmin || r.xmin > box.xmax)
                    continue;
                // The label's frame as drawn, turned with its text.
                FGRect frame;
                FGMatrix turn;
                int32_t shift = 0;
                labelTurn(*label, &frame, &turn, &shift);
                float const fx[4] = {float(frame.xmin), float(frame.xmax + 1), float(frame.xmax + 1),
                                     float(frame.xmin)};
                float const fy[4] = {float(frame.ymin), float(frame.ymin), float(frame.ymax + 1),
                                     float(frame.ymax + 1)};
                float xs[4], ys[4];
                for (int k = 0; k < 4; ++k) {
                    turn.map(fx[k], fy[k], &xs[k], &ys[k]);
                    xs[k] += float(r.xmin);
                    ys[k] += float(r.ymin);
                }
                double nearest = 0;
                if (!nearestWithin(xs, ys, box.xmin, double(box.xmax) + 1, up, &nearest))
                    continue;
                // Moved out until its nearest point there passes the box.
                double short_ = up ? nearest - box.ymin : double(box.ymax) + 1 - nearest;
                if (short_ > 0) {
                    int64_t n = zbDoubleToInt64(std::ceil(short_));
                    need = n > need ? n : need;
                }
            }
        }
    }
    return need;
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
    double sine = std::fabs(std::sin(fcRadians(double(s.labelAngle))));
    double space = labelSpace(labelFontSize);
    return anyNeighbours(stagger, [&](AxisLabel const* label, AxisLabel const* before, double apart) {
        if (s.labelAngle == 0) {
            // Labels of a row closer than a space read as one text; two
            // rows of labels read as one block of text where the labels of
            // a row come closer than a font size.
            double clearance = stagger ? double(labelFontSize) : space;
            return (double(label->textWidth) + before->textWidth) / 2 + clearance > apart;
        }
        return apart * sine < double(label->textHeight);
    });
}

bool FCHAxis::namesApart() const
{
    FCAxisStyle const& s = *style;
    double sine = std::fabs(std::sin(fcRadians(double(s.labelAngle))));
    bool upright = s.labelAngle == 90 || s.labelAngle == -90;
    double space = labelSpace(labelFontSize);
    return !anyNeighbours(stagger, [&](AxisLabel const* label, AxisLabel const* before, double apart) {
        double need;
        if (s.labelAngle == 0) {
            // A space between the names of a row; a font size between two
            // rows' names, which would read as one block of text closer.
            need = (double(label->textWidth) + before->textWidth) / 2 + (stagger ? double(labelFontSize) : space);
        } else if (upright) {
            need = double(label->textHeight) + 80;
        } else {
            need = 1.11 * label->textHeight / sine;
        }
        return need > apart;
    });
}

bool FCHAxis::layWhole(bool twoRows, int32_t from, int32_t to)
{
    stagger = twoRows;
    if (from > to)
        return false;
    // Each angle is judged in the plot its labels would leave: the further
    // they reach past the plot's ends, the narrower it grows.
    auto apartWithin = [this](int32_t angle) {
        style->labelAngle = angle;
        turnLabelBoxes();
        return judged(plotArea, [this] { return namesApart() && endsWithin(); });
    };
    // Steeper, the labels stand further apart and reach less far past the
    // ends: the least angle at which they keep apart within the ends is
    // found by halving.
    int32_t least = from;
    if (!apartWithin(from)) {
        if (from == to || !apartWithin(to))
            return false;
        least = fcHalve(to, from, apartWithin);
    }
    // From there up, the first angle whose rows and clearance the band
    // holds; rows that pass the band and grow with the angle end the
    // search.
    int64_t before = -1;
    for (int32_t angle = least; angle <= to; ++angle) {
        if (!apartWithin(angle))
            continue;
        if (judged(plotArea, [this] { return fitsRoom(); }))
            return true;
        int64_t rows = rowsDepth();
        if (rows > labelBand() && rows >= before)
            return false;
        before = rows;
    }
    return false;
}

int64_t FCHAxis::thinningAt(int32_t fontSize, int32_t own)
{
    FCAxisStyle& s = *style;
    // The pitch in the plot the names leave at the style's angle, or
    // upright, where they reach least far past the plot's ends.
    labelFontSize = fontSize;
    measureLabelTexts();
    s.labelAngle = s.automaticAngle ? 90 : own;
    turnLabelBoxes();
    double d = 0;
    judged(plotArea, [&] {
        d = labelPitch();
        return true;
    });
    int64_t e = s.labelFrame.getTextBoxHeight(fontSize);
    if (!s.automaticAngle) {
        // The style's own angle: upright, level with room for about four
        // characters (level names are cut rather than left out), or its
        // slant.
        double need;
        if (own == 90 || own == -90) {
            need = double(e + 80);
        } else if (own == 0) {
            need = 3.0 * fontSize + labelSpace(fontSize);
        } else {
            double sine = std::fabs(std::sin(fcRadians(double(own))));
            need = 1.11 * double(e) / sine;
        }
        return labelsApart(need, d);
    }
    // Upright, or slanted as steep as a slant goes, whichever keeps the
    // names apart at the lesser distance (namesApart's measures).
    double steepest = 1.11 * double(e) / std::sin(fcRadians(double(kSteepestSlant)));
    double upright = double(e + 80);
    int64_t k = labelsApart(steepest < upright ? steepest : upright, d);
    if (k <= 1)
        return 1;
    // Short names may keep apart level, in one row or (every name shown)
    // in two, at a lesser distance still: each thinning below k is tried,
    // every shown name against the one shown before it in its row.
    double space = labelSpace(fontSize);
    auto levelApart = [&](int64_t every, int64_t rows) {
        double apart = double(every * rows) * d;
        double clearance = rows > 1 ? double(fontSize) : space;
        for (int64_t i = every * rows; i < labels.count; i += every) {
            AxisLabel const* label = labels.data[i];
            AxisLabel const* before = labels.data[i - every * rows];
            if (!label || !before)
                continue;
            if ((double(label->textWidth) + before->textWidth) / 2 + clearance > apart)
                return false;
        }
        return true;
    };
    if (s.staggerLabels && levelApart(1, 2))
        return 1;
    for (int64_t every = 1; every < k && every < labels.count; ++every) {
        if (levelApart(every, 1))
            return every;
    }
    return k;
}

void FCHAxis::giveWay()
{
    FCAxisStyle& s = *style;
    givingWay = true;
    // The style's own angle, where it is not automatic.
    int32_t own = s.labelAngle;
    bool automatic = s.automaticAngle;
    int32_t size = s.labelFont.size;
    int32_t least = fcLeastTextSize(size);

    // Every k-th name only where even at the least size no way the style
    // allows keeps every name apart.
    int64_t k = thinningAt(least, own);
    thinLabels(k);

    // Every name shown whole, in the first way the style allows that holds
    // them at fontSize.
    auto wholeAt = [&](int32_t fontSize) {
        labelFontSize = fontSize;
        measureLabelTexts();
        if (!automatic)
            return layWhole(false, own, own);
        return layWhole(false, 0, 0) || (s.staggerLabels && k == 1 && layWhole(true, 0, 0))
               || layWhole(false, kLeastSlant, kSteepestSlant) || layWhole(false, 90, 90);
    };
    if (wholeAt(size))
        return;
    if (least < size && wholeAt(least)) {
        // The largest size between that holds them.
        wholeAt(fcHalve(least, size, wholeAt));
        return;
    }

    // Cut last: the names stand further out where they would meet the
    // labels across, and are cut anew to the room that leaves.
    int64_t band = labelBand();
    cutNames(band);
    clearance = fcSaturate(crossingClearance());
    if (clearance > 0 && int64_t(largestBoxHeight()) + clearance > band) {
        cutNames(band - clearance);
        clearance = fcSaturate(crossingClearance());
    }
}

void FCHAxis::cutNames(int64_t band)
{
    FCAxisStyle& s = *style;
    restoreLabels();
    givingWay = true;
    stagger = false;
    int32_t own = s.labelAngle;
    int32_t size = s.labelFont.size;
    int32_t least = fcLeastTextSize(size);
    FGRect rect = plotRect();
    // Unrounded: where the categories outnumber the twips the labels stand
    // less than a twip apart, and a pitch rounded up to 1 would show labels
    // that still meet.
    double d = labelPitch();
    // Names that show whole at no size down to the least are cut at the
    // least, where the most of them shows.
    int64_t e = s.labelFrame.getTextBoxHeight(least);
    // The longest label at the style's size; each way shows it at most
    // this wide, scaled to its own size.
    int64_t longest = 0;
    for (int i = 0; i < labels.count; ++i) {
        int64_t w = s.labelFrame.getTextBoxWidth(s.labelFont, size, labels.data[i]->full.getChars());
        longest = w > longest ? w : longest;
    }
    // A label is worth drawing with room for about four characters.
    auto leastRoom = [](int64_t f) { return 3 * f; };
    auto every = [d](double need) { return labelsApart(need, d); };

    struct Way {
        bool possible = false;
        int32_t angle = 0;
        int32_t fontSize = 0;
        int64_t k = 1;                   // every k-th label shown
        int64_t room = 0;  // the text box width each label may take
        double shows = 0;  // how much of the longest label shows, in font sizes
    };
    // Level, in one row, where the band holds their height (a text that
    // needs no height, a frame of no or negative height, fits whatever the
    // room); the end labels reach no further past the ends than allowed.
    Way level;
    level.fontSize = least;
    if (least > 0 && (e <= band || e <= 0)) {
        int64_t sp = labelSpace(level.fontSize);
        level.k = every(double(leastRoom(level.fontSize) + sp));
        level.room = pitchRoom(level.k, d, sp);
        level.possible = true;
    }
    // Upright: the label's length runs across the axis, into the band.
    Way upright;
    upright.angle = 90;
    if (s.automaticAngle || own == 90 || own == -90) {
        upright.angle = s.automaticAngle ? 90 : own;
        upright.fontSize = least;
        upright.k = every(double(e) + 80);
        upright.room = band;
        upright.possible = least > 0 && band >= leastRoom(least);
    }
    // Slanted: every label, at the angle from the least that clears the
    // neighbours that gives the text the most room within the band and past
    // the end the labels lean towards. The style's own slant: that angle,
    // the text along it as long as the band allows.
    Way slanted;
    bool ownSlant = !s.automaticAngle && own != 0 && own != 90 && own != -90;
    if (s.automaticAngle || ownSlant) {
        slanted.fontSize = least;
        double h = double(e);
        int32_t from = ownSlant ? own : clearingSlant(h, d);
        int32_t to = ownSlant ? own : kSteepestSlant;
        int64_t s0 = 0, t0 = 0;
        endDistances(rect, &s0, &t0);
        for (int32_t angle = from; angle <= to; ++angle) {
            double a = fcRadians(double(angle));
            double sine = std::fabs(std::sin(a));
            double cosine = std::fabs(std::cos(a));
            // Near a half turn the sine is nearly 0: the quotients are held
            // within range.
            double room = (double(band) - h * cosine) / sine;
            if (!ownSlant) {
                bool leftwards = int64_t(angle) * overhangFactor() > 0;
                double end = leftwards ? double(roomBefore) + double(s0) : double(roomAfter) + double(t0);
                double along = (end - h * sine / 2) / cosine;
                room = along < room ? along : room;
            }
            int64_t r = zbDoubleToInt64(room);
            if (angle == from || r > slanted.room) {
                slanted.angle = angle;
                slanted.room = r;
            }
        }
        if (ownSlant) {
            double across = h / std::fabs(std::sin(fcRadians(double(own))));
            slanted.k = every(double(fcAddHeld(zbDoubleToInt64(across), 80)));
        }
        slanted.possible = from <= to && slanted.room >= leastRoom(slanted.fontSize);
    }
    for (Way* way : {&level, &upright, &slanted}) {
        if (way->possible) {
            int64_t w = longest * way->fontSize / (size > 0 ? size : 1);
            way->shows = double(w < way->room ? w : way->room) / double(way->fontSize);
        }
    }
    Way chosen;
    if (ownSlant) {
        chosen = slanted;
    } else if (!s.automaticAngle) {
        chosen = own == 0 ? level : upright;
    } else {
        // The fewest left out, then the most of the longest shown; level
        // before slanted before upright where they show as much.
        chosen = level;
        for (Way const* way : {&slanted, &upright}) {
            if (!way->possible)
                continue;
            if (!chosen.possible || way->k < chosen.k || (way->k == chosen.k && way->shows > chosen.shows))
                chosen = *way;
        }
    }

    if (s.automaticAngle || ownSlant)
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
