// The pie's layout pass and animation builders: the radius (fitted so that
// outside labels of a single pie keep within the plot width), the values
// and slices, every node placed at the pie centre, and the builders that
// run the slices in one after another.
#include <cmath>

#include "chart/document/chart_data.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plots/plot_pie.h"
#include "chart/styles/effect_style.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/frame_style.h"
#include "chart/styles/label_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"
#include "scene/node.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;

// Radius passes of the fitting loop, at most.
constexpr int kFitPasses = 10;

// The smallest radius, twips, before the explosion room is taken off.
constexpr int32_t kMinRadius = 100;

// The animation kinds of the pie.
constexpr int32_t kAnimAppear = 2;
constexpr int32_t kAnimSlide = 3;
constexpr int32_t kAnimSlideFast = 4;
constexpr int32_t kAnimRotate = 5;
constexpr int32_t kAnimRotateFast = 6;
constexpr int32_t kAnimFan = 7;
constexpr int32_t kAnimScale = 8;

// An explosion percent as a fraction within 0 .. 0.99.
float explodeFraction(int32_t percent)
{
    // The same clamp as in buildSlices, so that fitRadius measures a label at the distance at
    // which it will be built.
    float e = float(percent) / 100.0f;
    if (e < 0.0f)
        e = 0.0f;
    if (!(e < 0.99f))
        e = 0.99f;
    return e;
}

// The largest radius the plot rectangle holds, twips.
int32_t largestRadius(FGRect const& rect)
{
    // The edges are inclusive, hence the +1, and the width is worked out in 64 bits because the
    // difference of two 32-bit edges can overflow. Edges 0 and 4000 give a width of 4001 and a
    // radius of 2000.
    int64_t W = int64_t(rect.xmax) - rect.xmin + 1;
    int64_t H = int64_t(rect.ymax) - rect.ymin + 1;
    int64_t r0 = ((W < H ? W : H) - 1) / 2;
    return r0 > INT32_MAX ? INT32_MAX : r0 < INT32_MIN ? INT32_MIN : int32_t(r0);
}

void placeAt(FGNode* node, float x, float y)
{
    // A slice without a label passes null here.
    if (!node)
        return;
    node->position.setConstant();
    node->position.value = ZBVector2T<float>(x, y);
}

// The display depths a drawn slice of the look takes (buildSlices): its
// fill, its shadow, and the strokes of its outline, which runs from the
// inner to the outer circle unless only its arcs are drawn (whose points a
// thin slice may merge into one).
int64_t sliceDepths(FCPieValueStyle const& look)
{
    bool filled = look.fill.type != kFCFillNone;
    int64_t count = filled ? 1 : 0;
    // A shadow is built for a filled slice alone, so an unfilled one with a shadow effect adds
    // nothing.
    if (filled && (look.effect.kind == kFCEffectShadow || look.effect.kind == kFCEffectHardShadow))
        ++count;
    if (look.outlineMode != 1)
        count += look.strokeNodeCount(look.line);
    return count;
}

} // namespace

// Without animation this is a plain layout. Otherwise the style's kind picks a builder, and each
// builder runs layout first and then puts the motion on the finished nodes. An unlisted kind, or
// no style, still lays out with animate set, which delays the label buttons to the animation's
// start.
void FCPlotPie::build(FCData* data, FGScene* scene, bool animate, bool interactive)
{
    if (!animate) {
        layout(data, scene, false, interactive);
        return;
    }
    switch (pieStyle ? pieStyle->getAnim() : 0) {
    case kAnimAppear:
        buildAppear(data, scene, interactive);
        break;
    case kAnimSlide:
        buildSlide(data, scene, false, false, false, interactive);
        break;
    case kAnimSlideFast:
        buildSlide(data, scene, true, false, false, interactive);
        break;
    case kAnimRotate:
        // Both rotating kinds ask for full turns, so they spin twice and differ in the fast flag
        // alone.
        buildSlide(data, scene, false, true, true, interactive);
        break;
    case kAnimRotateFast:
        buildSlide(data, scene, true, true, true, interactive);
        break;
    case kAnimFan:
        buildFan(data, scene, interactive);
        break;
    case kAnimScale:
        buildScale(data, scene, interactive);
        break;
    default:
        layout(data, scene, true, interactive);
        break;
    }
}

// The steps depend on each other: the values give the angles, the outermost ring gives the
// explosion room, these give the radius, and buildSlices then draws around the origin. The last
// loop moves the results to the pie centre.
void FCPlotPie::layout(FCData* data, FGScene* scene, bool animate, bool interactive)
{
    clearValues();
    ZBTArray<FCDataSeries*> list;
    getSeriesList(data, list);
    if (list.count == 0 || !plotArea)
        return;
    collectValues(list);
    // collectValues can leave fewer series in the list, so it is tested again before its last
    // entry is read.
    if (list.count == 0)
        return;

    // The last series is the outermost ring, the one ring whose slices buildSlices moves outward,
    // so its largest explosion decides the room. Negative percentages count as 0.
    FCDataSeries* lastSeries = list.data[list.count - 1];
    FCSeriesStyle* ss = getSeriesStyle(lastSeries->index);
    int32_t most = 0;
    for (int j = 0; ss && j < lastSeries->y.values.count; ++j) {
        int32_t e = ss->getValueStyle(j)->pie.explodePercent;
        if (e > most)
            most = e;
    }
    // Holds ex to 0.99, the limit that the slices' own explosion has.
    if (most > 99)
        most = 99;
    float ex = float(most) / 100.0f;

    FGRect const rect = plotArea->inner;
    int32_t R0 = largestRadius(rect);

    int radius;
    // Fitting matters just for one ring with outside labels, since buildLabel puts the labels of
    // several rings inside.
    if (ss && !ss->labelsInside && list.count == 1)
        radius = fitRadius(data, lastSeries, ss, R0, ex);
    else
        radius = R0 > kMinRadius ? R0 : kMinRadius;

    buildSlices(scene, data, list, radius, ex, animate, interactive);

    // The sum is taken in 64 bits to avoid overflow. buildSlices and animateSlices compute the
    // same centre, and the three must agree or selection, buttons and motion would part from the
    // slices.
    float cx = float(int32_t((int64_t(rect.xmin) + rect.xmax) / 2));
    float cy = float(int32_t((int64_t(rect.ymin) + rect.ymax) / 2));
    for (int s = 0; s < sliceSeries.count; ++s) {
        SeriesNodes* series = sliceSeries.data[s];
        for (int i = 0; series && i < series->slices.count; ++i) {
            SliceNodes* slice = series->slices.data[i];
            if (!slice)
                continue;
            for (int k = 0; k < slice->nodes.count; ++k)
                placeAt(slice->nodes.data[k], cx, cy);
            // The label is not among slice->nodes and has to be placed separately.
            placeAt(slice->label, cx, cy);
        }
    }
}

// Works out a lower bound of the display depths the pie will take, without building a node.
// Whatever might not be drawn is left out, and counting stops once kFCDepthsPastLimit is reached.
int64_t FCPlotPie::leastMovieDepths(FCData* data, bool animate)
{
    ZBTArray<FCDataSeries*> list;
    getSeriesList(data, list);
    if (list.count == 0 || !plotArea || !pieStyle)
        return 0;
    // The series collectValues keeps: the rings.
    int rings = 0;
    for (int s = 0; s < list.count; ++s) {
        if (getSeriesStyle(list.data[s]->index) && list.data[s]->y.values.count > 0)
            ++rings;
    }
    if (rings == 0)
        return 0;
    // The outer radius is at least the radius before the explosion room
    // (a fitted one never below kMinRadius) over 1.99, the largest room,
    // and never below kFCPieMinOuterRadius; each ring takes its share of
    // what the hole leaves.
    int64_t radius = kMinRadius;
    // A single ring may be shrunk by fitRadius down to kMinRadius, so the larger radius is assumed
    // for several rings alone.
    if (rings > 1 && largestRadius(plotArea->inner) > radius)
        radius = largestRadius(plotArea->inner);
    // Halving stays just below a division by 1.99. A radius of 3000 gives 1500, and with a 50%
    // hole and three rings each ring is 250 wide.
    int64_t outer = radius / 2 > kFCPieMinOuterRadius ? radius / 2 : kFCPieMinOuterRadius;
    double ring = double(outer) * double(100 - holePercent()) / 100.0 / double(rings);
    // If the rings might be thinner than this width, no slice is counted, only labels and buttons.
    bool slices = ring >= double(kFCPieLeastRingWidth);

    int kind = animate ? pieStyle->getAnim() : 0;
    bool timed = kind >= kAnimAppear && kind <= kAnimScale;
    // A timed build whose animation has no length leaves labels and buttons out of the count.
    bool labels = !timed || pieStyle->animEnd - pieStyle->animStart > 0.0f;
    // In an animated build without a timed kind, buildLabel makes the button appear at animStart.
    // Such a button counts only if the style has an animation of positive length.
    bool waits = animate && !timed && !(pieStyle->hasAnim() && pieStyle->animStart < pieStyle->animEnd);
    ZBStringW first;
    ZBStringW second;
    int64_t count = 0;
    for (int s = 0; s < list.count && count < kFCDepthsPastLimit; ++s) {
        FCDataSeries* series = list.data[s];
        FCSeriesStyle* seriesStyle = getSeriesStyle(series->index);
        if (!seriesStyle)
            continue;
        int n = series->y.values.count;
        // The shares as collectValues works them out.
        double total = 0;
        for (int k = 0; k < n; ++k)
            total += shareOf(series->y.values.data[k]);
        // Avoids a division by zero when all shares are 0. Otherwise values 30 and 10 give the
        // fractions 0.75 and 0.25.
        if (total == 0)
            total = 1;
        bool buttons = seriesStyle->chartEvents != 0;
        for (int k = 0; k < n && count < kFCDepthsPastLimit; ++k) {
            FCPieValueStyle const& look = seriesStyle->getValueStyle(k)->pie;
            if (slices)
                count += sliceDepths(look);
            FCLabelStyle* label = seriesStyle->getLabelStyle(k);
            if (!labels
                || !makePieLabelTexts(data, series, seriesStyle, k, shareOf(series->y.values.data[k]) / total, label,
                                      &first, &second))
                continue;
            if (buttons) {
                // The button alone shows the label.
                count += waits ? 0 : 1;
                continue;
            }
            // The text, and the box of a frame that shows (drawn whenever
            // the box is more than a point: its height is enough to tell).
            int64_t lines = first.isEmpty() || second.isEmpty() ? 1 : 2;
            // A second line adds one font size, as the box height in buildLabel does.
            int64_t height = int64_t(label->frame.getTextBoxHeight(label->font.size)) + (lines - 1) * label->font.size;
            // The box is tested with zero width and its real height, so no text has to be
            // measured.
            count += 1 + (label->frame.marksBox(0, 0, 0, fcSaturate(height - 1)) ? 1 : 0);
        }
    }
    return count;
}

// Returns the radius before the explosion room is taken off; buildSlices divides by 1 + ex itself.
// Each pass tries a radius, measures how far the labels reach from the centre, and shrinks R0 when
// they pass half the plot width. With no values the first pass already fits.
int FCPlotPie::fitRadius(FCData* data, FCDataSeries* series, FCSeriesStyle* seriesStyle, int r0, float ex)
{
    // Called for a single ring, so the first list holds all the values.
    ZBTArray<PieValue>* values = pieValues.count > 0 ? pieValues.data[0] : nullptr;
    int count = values ? values->count : 0;

    // The room above and below for the label lines.
    int32_t reserve = 0;
    int lines = 0;
    for (int j = 0; j < count; ++j) {
        FCLabelStyle* label =
            seriesStyle->getLabelStyle(values->data[j].index);
        int32_t c = label->contents;
        bool names = (c & (kFCLabelCaption | kFCLabelCategory)) != 0;
        // Names and a value or share make two lines, either alone makes one. lines carries over
        // from value to value and does not fall, so after a two-line label a one-line label also
        // reserves two.
        if (c & (kFCLabelY | kFCLabelPercent))
            lines = names ? (lines > 2 ? lines : 2) : (lines > 1 ? lines : 1);
        else if (names)
            lines = lines > 1 ? lines : 1;
        if (lines == 0)
            continue;
        // Two lines at size 200 reserve 2 * 200 + 100 = 500.
        int64_t t = int64_t(label->font.size) * lines + label->font.size / 2;
        if (t > reserve)
            reserve = t > INT32_MAX ? INT32_MAX : int32_t(t);
    }

    FGRect const rect = plotArea->inner;
    int64_t half = (int64_t(rect.xmax) - rect.xmin + 1) / 2;
    ZBStringW first;
    ZBStringW second;
    float R0 = float(r0);
    for (int pass = 0; pass < kFitPasses; ++pass) {
        // Dividing by 1.05 leaves room for the twentieth of the radius between slice and label. R0
        // 2600 and reserve 500 give 2000.
        int32_t r1 = fcPieNear((R0 - float(reserve)) / 1.05f);
        if (r1 < kMinRadius)
            r1 = kMinRadius;
        // The outer radius as buildSlices will compute it from r1, with the same lower limit.
        int32_t rr = fcPieNear(float(r1) / (1.0f + ex));
        if (rr < kFCPieMinOuterRadius)
            rr = kFCPieMinOuterRadius;
        int64_t minLeft = 0;
        int64_t maxRight = 0;
        for (int j = 0; j < count; ++j) {
            PieValue const& v = values->data[j];
            FCLabelStyle* label = seriesStyle->getLabelStyle(v.index);
            if (!makePieLabelTexts(data, series, seriesStyle, v.index, v.fraction, label, &first, &second))
                continue;
            if (first.isEmpty() && second.isEmpty())
                continue;
            int32_t size = label->font.size;
            float e = explodeFraction(seriesStyle->getValueStyle(v.index)->pie.explodePercent);
            float c = std::cos(v.midAngle);
            // The label's anchor: explosion, gap, radius and half the font size along the slice's
            // middle, matching the distance in buildLabel.
            int64_t X = fcPieNear(float(fcPieNear(e * float(rr)) + fcPieNear(float(rr) / 20.0f) + rr + size / 2) * c);
            FCFrameStyle const& frame = label->frame;
            int64_t w = frame.getTextBoxWidth(label->font, size, first.getChars());
            if (!second.isEmpty()) {
                int64_t w2 = frame.getTextBoxWidth(label->font, size, second.getChars());
                if (w2 > w)
                    w = w2;
            }
            // The whole width is counted on the side the slice points to, even near the top and
            // bottom, where blendOffset slides the box across. X = -1150 and w = 600 reach from
            // -1750 to -1150.
            int64_t l = c >= 0.0f ? X : X - w;
            int64_t r = c >= 0.0f ? X + w : X;
            minLeft = l < minLeft ? l : minLeft;
            maxRight = r > maxRight ? r : maxRight;
        }
        // The pie stays centred, so the longer reach of the two sides decides.
        int64_t E = maxRight > -minLeft ? maxRight : -minLeft;
        if (E <= half)
            return r1;
        // Shrinks in proportion to the overrun and by 20 more, which keeps the passes moving when
        // the overrun is tiny. R0 2000, E 2500 and half 2000 give 1580.
        R0 = float(fcPieNear(R0 / (float(E) / float(half))) - 20);
    }
    // After the last pass the shrunken R0 is used without measuring again, so a label may still
    // reach past the plot width.
    int32_t r = fcPieNear((R0 - float(reserve)) / 1.05f);
    return r > kMinRadius ? r : kMinRadius;
}

// As in the other builders, layout has to come first, because it fills the slice records that
// animateSlices walks.
void FCPlotPie::buildAppear(FCData* data, FGScene* scene, bool interactive)
{
    layout(data, scene, true, interactive);
    animateSlices(Motion::Appear, false, false, false, interactive);
}

// fast selects the exponents of the fade and the movement, rotate adds a spin, and fullTurns makes
// that spin two turns instead of one.
void FCPlotPie::buildSlide(FCData* data, FGScene* scene, bool fast, bool rotate, bool fullTurns, bool interactive)
{
    layout(data, scene, true, interactive);
    animateSlices(Motion::Slide, fast, rotate, fullTurns, interactive);
}

void FCPlotPie::buildFan(FCData* data, FGScene* scene, bool interactive)
{
    layout(data, scene, true, interactive);
    animateSlices(Motion::Fan, false, false, false, interactive);
}

void FCPlotPie::buildScale(FCData* data, FGScene* scene, bool interactive)
{
    layout(data, scene, true, interactive);
    animateSlices(Motion::Scale, false, false, false, interactive);
}

// Gives each slice its own time window, one after another through all rings, and sets the keys for
// the chosen motion on its nodes and its label. It relies on the nodes already standing at the pie
// centre.
void FCPlotPie::animateSlices(Motion motion, bool fast, bool rotate, bool fullTurns, bool interactive)
{
    if (!style || !plotArea)
        return;
    int N = 0;
    // Slices are counted over all rings, so the stagger runs on from one ring to the next.
    for (int s = 0; s < sliceSeries.count; ++s) {
        if (sliceSeries.data[s])
            N += sliceSeries.data[s]->slices.count;
    }
    if (N == 0)
        return;
    float step = 0.0f;
    float dur = 0.0f;
    fgStaggerTiming(style->animStart, style->animEnd, N, style->overlap, &step, &dur);

    FGRect const rect = plotArea->inner;
    int64_t W = int64_t(rect.xmax) - rect.xmin + 1;
    int64_t H = int64_t(rect.ymax) - rect.ymin + 1;
    // Half the shorter plot side, not the fitted radius, sets how far away a sliding slice starts.
    float Rp = float(((W < H ? W : H) - 1) / 2);
    float pcx = float(int32_t((int64_t(rect.xmin) + rect.xmax) / 2));
    float pcy = float(int32_t((int64_t(rect.ymin) + rect.ymax) / 2));

    int i = 0;
    for (int s = 0; s < sliceSeries.count; ++s) {
        SeriesNodes* series = sliceSeries.data[s];
        if (!series)
            continue;
        // buildSlices fills sliceSeries in the order of pieValues, so s and j find the slice's
        // middle angle here.
        ZBTArray<PieValue>* values = s < pieValues.count ? pieValues.data[s] : nullptr;
        FCSeriesStyle* seriesStyle = getSeriesStyle(series->seriesIndex);
        bool buttons = interactive && seriesStyle && seriesStyle->chartEvents;
        for (int j = 0; j < series->slices.count; ++j, ++i) {
            SliceNodes* slice = series->slices.data[j];
            if (!slice)
                continue;
            float mid = values && j < values->count ? values->data[j].midAngle : 0.0f;
            // With a start of 1, a step of 0.2 and a duration of 0.5, the third slice runs from
            // 1.4 to 1.9.
            float t0 = style->animStart + float(i) * step;
            float t1 = t0 + dur;
            for (int k = 0; k < slice->nodes.count; ++k) {
                FGNode* node = slice->nodes.data[k];
                if (!node)
                    continue;
                node->resetVisible();
                node->showFrom(t0);
                switch (motion) {
                case Motion::Appear:
                    node->animateAlpha(t0, 0.0f, t1, 1.0f);
                    break;
                case Motion::Slide: {
                    node->animateAlphaPow(t0, 0.0f, t1, 1.0f, fast ? 5.0f : 2.0f);
                    // Clears the centre that layout stored, as the position keys below carry it
                    // themselves.
                    placeAt(node, 0.0f, 0.0f);
                    // Starts one and a half plot radii out along the slice's middle: Rp 2000 and
                    // mid 0 start 3000 to the right of the centre.
                    ZBVector2T<float> from(pcx + float(fcPieNear(1.5f * Rp * std::cos(mid))),
                                           pcy + float(fcPieNear(1.5f * Rp * std::sin(mid))));
                    node->animatePositionPow(t0, from, t1, ZBVector2T<float>(pcx, pcy),
                                             fast ? 3.0f : 1.0f / 3.0f);
                    if (rotate)
                        node->animateRotationPow(t0, fullTurns ? 2.0f * kTwoPi : kTwoPi, t1, 0.0f, 1.0f / 3.0f);
                    break;
                }
                case Motion::Fan:
                    node->animateAlphaPow(t0, 0.0f, t1, 1.0f, 0.5f);
                    // Added to mid, this rotation gives -pi/2, the top. The slices therefore start
                    // stacked there and fan out to their places.
                    node->animateRotationPow(t0, -mid - kHalfPi, t1, 0.0f, 0.5f);
                    break;
                case Motion::Scale:
                    node->animateAlphaPow(t0, 0.0f, t1, 1.0f, 5.0f);
                    node->animateScalePow(t0, ZBVector2T<float>(0.001f, 0.001f), t1, ZBVector2T<float>(1.0f, 1.0f),
                                          3.0f);
                    break;
                }
            }
            // A label shown by its button was hidden in buildLabel, and resetVisible would bring
            // it out permanently.
            if (!slice->label || buttons)
                continue;
            slice->label->resetVisible();
            if (motion == Motion::Appear) {
                slice->label->showFrom(t0);
                slice->label->animateAlpha(t0, 0.0f, t1, 1.0f);
            } else {
                // Except in the appear motion, the label fades in during the last eighth of its
                // slice's window, when the slice is nearly in place. With dur 0.8 and t1 2.0 it
                // starts at 1.9.
                float from = t1 - dur * 0.125f;
                slice->label->showFrom(from);
                slice->label->animateAlpha(from, 0.0f, t1, 1.0f);
            }
        }
    }
}
