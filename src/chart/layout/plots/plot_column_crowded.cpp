// Crowded columns, bars and candles: the exact extents of the boxes
// across, and their drawing pixel by pixel.
//
// Within one pixel column of the category axis, the boxes that reach into
// it are summed along the value axis: at each height, the width each box
// covers of the pixel column, weighted by its colour and opacity. Each
// pixel row then takes the mean of those sums over its height, and
// stretches of rows where no box starts or ends take them as they are, so
// that a pixel's colour is the mix of the colours by the area they cover
// in it, whatever the boxes' number and widths; the sums are integers, so
// nothing is lost or gained however many boxes add to them. The rows lie
// on the pixel grid of the chart's own size: every box drawn covers its
// pixels whole, and renderers of any kind show them alike.
//
// Across whole columns (candles), a box counts in the one pixel column
// that holds its middle, weighed by its own width, and the count of boxes
// along the value axis gives the share of each row's height they reach,
// which makes the row's opacity instead of the share of its area.
#include "chart/layout/plots/plot_column_crowded.h"

#include <algorithm>
#include <cmath>

#include "chart/layout/layout_math.h"
#include "chart/layout/plots/plot_column.h"
#include "chart/styles/frame_style.h"
#include "scene/morph.h"
#include "scene/node.h"
#include "scene/shape.h"

namespace {

// a / b rounded toward minus infinity (b > 0).
int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The exact positions of series position p's box in category d, from the
// run's start edge (1/1024 twip), before they are held to the run.
void unheldExtent(FCBoxRun const& r, int64_t d, int64_t p, int64_t* from, int64_t* to)
{
    int64_t span = fcMulHeld(r.span, kFCRunUnit);
    int64_t s = fcMulDivHeld(span, d, 1, r.divisions);
    int64_t e = fcMulDivHeld(span, d + 1, 1, r.divisions);
    int64_t width = e - s;
    if (r.onTicks)
        s -= width / 2;
    int64_t n = r.series;
    int64_t col = fcMulDivHeld(width, 100, 1, fcAddHeld(fcMulHeld(n, 100), r.gap));
    int64_t rest = width - fcMulHeld(col, n);
    int64_t groupStart = s + rest / 2;
    int64_t G = width - rest;
    int64_t ov = fcMulDivHeld(G, r.spacing, 1, fcAddHeld(fcMulHeld(n, 100), fcMulHeld(r.spacing, n - 1)));
    int64_t slot = G + ov;
    if (r.stacked) {
        *from = groupStart + (r.spacingNear ? ov : 0);
        *to = *from + G;
        return;
    }
    *from = groupStart + fcMulDivHeld(p, slot, 1, n);
    *to = groupStart + fcMulDivHeld(p + 1, slot, 1, n);
    if (r.spacingNear)
        *from += ov;
    else
        *to -= ov;
}

} // namespace

void FCBoxRun::runAlong(int64_t low, int64_t high, bool fromHigh)
{
    origin = fromHigh ? high + 1 : low;
    direction = fromHigh ? -1 : 1;
    span = high - low + 1 > 0 ? high - low + 1 : 1;
}

double FCBoxRun::boxWidth() const
{
    // A category away from the run's ends, whose box no end cuts.
    int64_t from = 0;
    int64_t to = 0;
    unheldExtent(*this, divisions / 2, 0, &from, &to);
    return double(to - from) / double(kFCRunUnit);
}

void FCBoxRun::extent(int64_t d, int64_t p, int64_t* low, int64_t* high) const
{
    int64_t from = 0;
    int64_t to = 0;
    unheldExtent(*this, d, p, &from, &to);
    int64_t end = fcMulHeld(span, kFCRunUnit);
    from = from < 0 ? 0 : from > end ? end : from;
    to = to < from ? from : to > end ? end : to;
    int64_t start = fcMulHeld(origin, kFCRunUnit);
    if (direction > 0) {
        *low = start + from;
        *high = start + to;
    } else {
        *low = start - to;
        *high = start - from;
    }
}

void FCBoxRun::extentInTwips(int64_t d, int64_t p, int64_t* low, int64_t* high, int64_t* start, int64_t* end) const
{
    extent(d, p, low, high);
    int64_t lowTwips = (*low + kFCRunUnit / 2) / kFCRunUnit;
    int64_t highTwips = (*high + kFCRunUnit / 2) / kFCRunUnit;
    *start = direction > 0 ? lowTwips : highTwips;
    *end = direction > 0 ? highTwips : lowTwips;
}

FCCrowdedBoxes::FCCrowdedBoxes(bool bar_, Cover cover_) : bar(bar_), cover(cover_), sorted(true) {}

FCCrowdedBoxes::~FCCrowdedBoxes() {}

bool FCCrowdedBoxes::add(int64_t low, int64_t high, int32_t base, int32_t end, FCFrameStyle const& frame,
                         int seriesIndex, int valueIndex, FCNodesArray* owner)
{
    if (!frame.shows())
        return true;
    FCColor colour;
    if (!frame.getAverageColor(colour) && !frame.getBorderColor(colour))
        return true;
    return add(low, high, base, end, colour, seriesIndex, valueIndex, owner);
}

bool FCCrowdedBoxes::add(int64_t low, int64_t high, int32_t base, int32_t end, FCColor const& colour,
                         int seriesIndex, int valueIndex, FCNodesArray* owner)
{
    if (high <= low || base == end || !owner || colour.alpha == 0)
        return true;
    Box box;
    box.low = low;
    box.high = high;
    if (cover == kAcrossColumn) {
        // The pixel column that holds the box's middle takes the box, which
        // keeps its width (a crowded box is narrower than a pixel) to
        // weigh its colour there.
        int64_t const pixelUnits = kFCPixelTwips * kFCRunUnit;
        box.low = floorDiv(low + (high - low) / 2, pixelUnits) * pixelUnits;
        box.high = box.low + std::min(high - low, pixelUnits);
    }
    box.from = base < end ? base : end;
    box.to = base < end ? end : base;
    box.rgba[0] = colour.red;
    box.rgba[1] = colour.green;
    box.rgba[2] = colour.blue;
    box.rgba[3] = colour.alpha;
    box.series = seriesIndex;
    box.value = valueIndex;
    box.owner = owner;
    if (boxes.count > 0 && boxes.data[boxes.count - 1].low > box.low)
        sorted = false;
    return boxes.append(box);
}

bool FCCrowdedBoxes::draw(FGScene* scene, int grow, int32_t baseline, Bounds const& plot,
                          ZBTArray<FGNode*>* drawn)
{
    int n = boxes.count;
    if (n == 0 || !scene || plot.across1 <= plot.across0 || plot.along1 <= plot.along0)
        return true;
    if (!sorted)
        std::sort(boxes.data, boxes.data + n, [](Box const& a, Box const& b) { return a.low < b.low; });
    int64_t const pixelUnits = kFCPixelTwips * kFCRunUnit;
    bool ok = true;
    int first = 0;
    int last = 0;
    int64_t pixel = floorDiv(boxes.data[0].low, pixelUnits);
    while (first < n) {
        int64_t low = pixel * pixelUnits;
        // The boxes are narrower than a pixel: those that start before
        // this pixel column's end are all that can reach into it, and those
        // that end before its start reach no further one.
        while (last < n && boxes.data[last].low < low + pixelUnits)
            ++last;
        while (first < last && boxes.data[first].high <= low)
            ++first;
        if (first < last) {
            int32_t from = fcSaturate(std::max<int64_t>(pixel * kFCPixelTwips, plot.across0));
            int32_t to = fcSaturate(std::min<int64_t>((pixel + 1) * kFCPixelTwips, plot.across1));
            if (from < to)
                ok = drawColumn(scene, grow, baseline, first, last, from, to, plot, drawn) && ok;
        }
        ++pixel;
        if (first == last && last < n)
            pixel = std::max(pixel, floorDiv(boxes.data[last].low, pixelUnits));
    }
    return ok;
}

bool FCCrowdedBoxes::drawColumn(FGScene* scene, int grow, int32_t baseline, int first, int last, int32_t across0,
                                int32_t across1, Bounds const& plot, ZBTArray<FGNode*>* drawn)
{
    int64_t const low = int64_t(across0) * kFCRunUnit;
    int64_t const high = int64_t(across1) * kFCRunUnit;
    // The width of the pixel column, 1/1024 twip, and where the whole
    // column starts.
    int64_t const room = high - low;
    int64_t const column = floorDiv(low, kFCPixelTwips * kFCRunUnit) * kFCPixelTwips * kFCRunUnit;

    // Each box's steps, and the record that takes the pixel column.
    steps.count = 0;
    Box const* owner = nullptr;
    for (int i = first; i < last; ++i) {
        Box const& box = boxes.data[i];
        int64_t width = std::min(box.high, high) - std::max(box.low, low);
        // Across whole columns a box counts whole in its own column, which
        // the plot's edge may cut.
        if (cover == kAcrossColumn)
            width = box.low == column ? box.high - box.low : 0;
        if (width <= 0)
            continue;
        if (!owner || box.value < owner->value || (box.value == owner->value && box.series < owner->series))
            owner = &box;
        int64_t covered = width * box.rgba[3];
        Step start = {box.from,
                      {covered * box.rgba[0], covered * box.rgba[1], covered * box.rgba[2], covered, width, 1}};
        Step end = {box.to, {0, 0, 0, 0, 0, 0}};
        for (int c = 0; c < kChannels; ++c)
            end.change[c] = -start.change[c];
        if (!steps.append(start) || !steps.append(end))
            return false;
    }
    if (!owner)
        return true;
    std::sort(steps.data, steps.data + steps.count, [](Step const& a, Step const& b) { return a.at < b.at; });

    // The bands: the sums over each stretch of rows, per twip of its
    // height, as a colour over the pixel column.
    bands.count = 0;
    auto addBand = [&](int32_t from, int32_t to, int64_t const sum[kChannels]) -> bool {
        int64_t height = int64_t(to) - from;
        if (height <= 0 || sum[3] <= 0 || sum[5] <= 0)
            return true;
        Band band;
        band.from = from;
        band.to = to;
        for (int c = 0; c < 3; ++c)
            band.rgba[c] = uint8_t(std::min<int64_t>(255, (2 * sum[c] + sum[3]) / (2 * sum[3])));
        __int128 alpha = 0;
        if (cover == kAcrossColumn) {
            // The share of the rows' height that boxes reach, by the mean
            // opacity of what they cover.
            __int128 whole = static_cast<__int128>(height) * sum[4];
            alpha = (2 * static_cast<__int128>(sum[5]) * sum[3] + whole) / (2 * whole);
        } else {
            // Boxes that overlap one another (a series spacing below 0)
            // may add up to more than the pixel.
            alpha = (2 * sum[3] + height * room) / (2 * height * room);
        }
        band.rgba[3] = uint8_t(alpha > 255 ? 255 : alpha);
        if (band.rgba[3] == 0)
            return true;
        if (bands.count > 0) {
            Band& before = bands.data[bands.count - 1];
            if (before.to == from && std::equal(before.rgba, before.rgba + 4, band.rgba)) {
                before.to = to;
                return true;
            }
        }
        return bands.append(band);
    };
    // Rows on the pixel grid, held to the plot: a box's end inside the plot
    // takes its share of a whole row.
    auto rowOf = [&](int64_t at) {
        return std::max<int64_t>(floorDiv(at, kFCPixelTwips) * kFCPixelTwips, plot.along0);
    };
    // The running sums over a stretch of length twips: the count of boxes
    // gives the length that any box reaches.
    int64_t running[kChannels] = {0, 0, 0, 0, 0, 0};
    auto accumulate = [&running](int64_t sum[kChannels], int64_t length) {
        for (int c = 0; c < kChannels - 1; ++c)
            sum[c] += running[c] * length;
        sum[kChannels - 1] += running[kChannels - 1] > 0 ? length : 0;
    };
    int const S = steps.count;
    int64_t at = rowOf(steps.data[0].at);
    int i = 0;
    while (i < S) {
        int64_t row = rowOf(steps.data[i].at);
        if (row > at) {
            // No box starts or ends in these rows: the sums hold.
            int64_t sum[kChannels] = {0, 0, 0, 0, 0, 0};
            accumulate(sum, row - at);
            if (!addBand(int32_t(at), int32_t(row), sum))
                return false;
            at = row;
        }
        int64_t rowEnd = std::min<int64_t>(floorDiv(row, kFCPixelTwips) * kFCPixelTwips + kFCPixelTwips,
                                           plot.along1);
        int64_t sum[kChannels] = {0, 0, 0, 0, 0, 0};
        int64_t previous = at;
        while (i < S && (steps.data[i].at < rowEnd || rowEnd == plot.along1)) {
            Step const& s = steps.data[i];
            accumulate(sum, s.at - previous);
            for (int c = 0; c < kChannels; ++c)
                running[c] += s.change[c];
            previous = s.at;
            ++i;
        }
        accumulate(sum, rowEnd - previous);
        if (!addBand(int32_t(at), int32_t(rowEnd), sum))
            return false;
        at = rowEnd;
    }
    if (bands.count == 0)
        return true;

    // A value's own array (a column's bodies) takes exact room for its node,
    // not the arrays' first block of eight slots; a shared one grows as
    // arrays do.
    FCNodesArray* into = owner->owner;
    if (into->capacity == 0)
        into->reserve(1);
    FGNode* node = grow == kFCGrowNone ? into->addShapeNode(scene) : into->addMorphNode(scene);
    if (!node || (drawn && !drawn->append(node)))
        return false;
    // The far ends of the bands before and after the base line, which a
    // morph growing from the end starts from.
    int64_t least = bands.data[0].from;
    int64_t most = bands.data[bands.count - 1].to;
    auto drawInto = [&](FGShape* shape, bool start) {
        if (!shape)
            return;
        shape->reserve(4 * bands.count, nullptr, 0);
        if (!shape->fillStyles.reserve(shape->fillStyles.count + bands.count))
            shape->incomplete = true;
        for (int b = 0; b < bands.count; ++b) {
            Band const& band = bands.data[b];
            FGFillStyle fill;
            fill.type = FGFillStyle::kSolid;
            fill.red = band.rgba[0];
            fill.green = band.rgba[1];
            fill.blue = band.rgba[2];
            fill.alpha = band.rgba[3];
            if (!shape->fillStyles.append(fill))
                shape->incomplete = true;
            shape->dirty = true;
            int64_t a0 = across0, a1 = across1, from = band.from, to = band.to;
            if (start && grow == kFCGrowFromBase) {
                from = std::min(std::max(from, int64_t(baseline) - 1), int64_t(baseline) + 1);
                to = std::min(std::max(to, int64_t(baseline) - 1), int64_t(baseline) + 1);
            } else if (start && grow == kFCGrowFromEnd) {
                bool beforeBase = int64_t(band.from) + band.to < 2 * int64_t(baseline);
                from = beforeBase ? std::min(from, least + 1) : std::max(from, most - 1);
                to = beforeBase ? std::min(to, least + 1) : std::max(to, most - 1);
            } else if (start) {
                a1 = std::min(a1, a0 + 1);
            }
            addBox(shape, shape->fillStyles.count, a0, a1, from, to);
        }
    };
    if (grow == kFCGrowNone) {
        drawInto(node->getShape(scene), false);
    } else {
        FGMorph* morph = node->getMorph(scene);
        drawInto(morph ? morph->start : nullptr, true);
        drawInto(morph ? morph->end : nullptr, false);
    }
    return true;
}

void FCCrowdedBoxes::addBox(FGShape* shape, int fill, int64_t across0, int64_t across1, int64_t from,
                            int64_t to) const
{
    auto point = [&](int64_t across, int64_t along) {
        return bar ? fcPointAt(along, across) : fcPointAt(across, along);
    };
    shape->penFill1 = 0;
    shape->penLine = 0;
    shape->addQuad(point(across0, from), point(across0, to), point(across1, to), point(across1, from), fill);
}
