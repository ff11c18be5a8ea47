// Where value labels go. Each label moves along its value axis (up or
// down for columns, lines, areas and points, left or right for bars), so
// it keeps its place across the axis, over its column or at its category;
// across it moves only to come inside the plot, by at most half its width,
// so that it still stands over its value. What a label must keep clear of
// along its axis is a set of open intervals of its position: the boxes
// that stand across from it (other labels, other series' markers, its own
// marker or column). A label takes the free position nearest to where its
// plot put it.
//
// A label stands beside its value as a reader pairs them, or not at all:
// inside the plot, on its side of its column, nearer to a value of its
// category than to any value of another, and along its axis no farther
// from its value than its gap plus the labels shown between them: no more
// of the way from its value to it is free of labels than its gap. Its
// reach on either side is found from the labels placed across from it
// near its value, so that the labels left out never widen it. The labels
// of one category that stand across from each other stand in the order of
// their values.
//
// The labels that stand inside the plot and meet nothing (no other label,
// no other series' marker, no label of their category out of order, no
// nearer value of another category) stay and are placed first. The others
// fall into groups that stand apart across their axes, and each group is
// placed label by label in three orders, the best outcome kept: from the
// values outward (the labels above their values from the lowest up, those
// below from the highest down), which moves each label only as far as the
// labels nearer its value push it; and down and up the page. Each label is
// placed after the placed labels of its category whose values come before
// its own and before those whose values come after, and where it can on
// its value's side of every other series' marker; where the sides leave no
// place it gives them up; where its bounds leave no place, it is hidden.
//
// The labels placed, the markers and the values stand in sorted columns
// (value_label_columns.h), found through an index of their spans across
// the axis, so that a crowd of series costs a search per label, not a look
// at every other.
#include "chart/layout/value_label_places.h"

#include <algorithm>

#include "base/run_budget.h"
#include "chart/layout/box_index.h"
#include "chart/layout/value_label_columns.h"

namespace {

// How far past half its width a label may move across into the plot,
// twips: a pixel, the rounding of the boxes read from the scene.
constexpr int64_t kOverItsValue = 20;

// How far apart two boxes stand at least for a label to stay where its
// plot put it, and by how much two distances differ at least to count as
// different, twips: more than the rounding of positions on the page, so
// that a chart's labels are read alike at every size of it (boxes that
// touch at one size and meet by a twip at another both move; of two
// places as near, or a value of its category and another's as near, the
// same is taken).
constexpr int64_t kApart = 3;

// An open interval of positions, twips.
struct Gap {
    int64_t from;
    int64_t to;
};

bool boxesMeet(FGRect const& a, FGRect const& b)
{
    return a.xmin < b.xmax && b.xmin < a.xmax && a.ymin < b.ymax && b.ymin < a.ymax;
}

// Whether a and b stand nearer than kApart to each other.
bool boxesNear(FGRect const& a, FGRect const& b)
{
    return a.xmin < b.xmax + kApart && b.xmin < a.xmax + kApart && a.ymin < b.ymax + kApart
           && b.ymin < a.ymax + kApart;
}

bool isBox(FGRect const& r)
{
    return r.xmin <= r.xmax && r.ymin <= r.ymax;
}

double alongMiddle(FGRect const& r, bool across)
{
    return (double(fcAlongMin(r, across)) + double(fcAlongMax(r, across))) / 2;
}

// Whether the spans of a and b across the axis overlap.
bool crossMeet(FGRect const& a, FGRect const& b, bool across)
{
    return fcCrossMin(a, across) < fcCrossMax(b, across) && fcCrossMin(b, across) < fcCrossMax(a, across);
}

// r moved by along its axis (across: along x), or across it when sideways.
FGRect shifted(FGRect r, bool across, int64_t by, bool sideways = false)
{
    if (across != sideways) {
        r.xmin = int32_t(r.xmin + by);
        r.xmax = int32_t(r.xmax + by);
    } else {
        r.ymin = int32_t(r.ymin + by);
        r.ymax = int32_t(r.ymax + by);
    }
    return r;
}

// How far the box lies from position v along the axis: 0 where its span
// holds v.
int64_t distanceTo(FGRect const& r, bool across, int64_t v)
{
    if (v < fcAlongMin(r, across))
        return fcAlongMin(r, across) - v;
    if (v > fcAlongMax(r, across))
        return v - fcAlongMax(r, across);
    return 0;
}

// What a label keeps clear of for its own value's marker or column, own:
// a point is a box of no size, grown by a twip each way so that the label
// cannot stand across it.
FGRect keptOwn(FGRect own)
{
    if (own.xmin == own.xmax) {
        --own.xmin;
        ++own.xmax;
    }
    if (own.ymin == own.ymax) {
        --own.ymin;
        ++own.ymax;
    }
    return own;
}

// The positions in lo..hi outside every gap, nearest to natural first; of
// two as near, the one toward outward (+1 or -1) first: the first that
// accept(position) takes, into *at. False when none is taken. gaps is
// sorted here, candidates is the caller's room.
template <typename Accept>
bool nearestFree(ZBTArray<Gap>& gaps, ZBTArray<int64_t>& candidates, int64_t lo, int64_t hi, int64_t natural,
                 int outward, int64_t* at, Accept accept)
{
    if (lo > hi)
        return false;
    std::sort(gaps.data, gaps.data + gaps.count, [](Gap const& a, Gap const& b) { return a.from < b.from; });
    candidates.count = 0;
    bool whole = true;
    // Each free stretch offers its position nearest to natural.
    auto consider = [&](int64_t a, int64_t b) {
        if (a <= b)
            whole = candidates.append(natural < a ? a : natural > b ? b : natural) && whole;
    };
    // The ends of an open gap are free: boxes that only touch do not meet.
    int64_t cursor = lo;
    int i = 0;
    while (i < gaps.count && cursor <= hi) {
        int64_t from = gaps.data[i].from;
        int64_t to = gaps.data[i].to;
        for (++i; i < gaps.count && gaps.data[i].from < to; ++i)
            to = std::max(to, gaps.data[i].to);
        if (to <= from)
            continue;
        consider(cursor, std::min(from, hi));
        cursor = std::max(cursor, to);
    }
    consider(cursor, hi);
    auto distance = [&](int64_t a) { return a > natural ? a - natural : natural - a; };
    std::sort(candidates.data, candidates.data + candidates.count, [&](int64_t a, int64_t b) {
        if (distance(a) != distance(b))
            return distance(a) < distance(b);
        return (a - natural) * outward > (b - natural) * outward;
    });
    // Distances that differ by no more than the rounding of positions
    // count as the same: of those, the one toward outward first.
    for (int k = 0; k < candidates.count && whole;) {
        int end = k + 1;
        while (end < candidates.count && distance(candidates.data[end]) <= distance(candidates.data[k]) + 2 * kApart)
            ++end;
        std::sort(candidates.data + k, candidates.data + end,
                  [&](int64_t a, int64_t b) { return (a - natural) * outward > (b - natural) * outward; });
        for (int m = k; m < end; ++m) {
            if (accept(candidates.data[m])) {
                *at = candidates.data[m];
                return true;
            }
        }
        k = end;
    }
    return false;
}

// A label as the placing works it.
struct Work {
    FGRect box;    // where its plot put it, moved across into the plot
    int64_t lo;    // the least start of its box along its axis it may take
    int64_t hi;    // and the greatest
    int64_t gap;   // how far from its value it may stand along the axis with no label between: as far as
                   //   its plot put it, or as long as its value's marker, which a label beside it may slide by
    int64_t cross; // where its value stands across the axis
    int category;  // its category among all the labels' (dense)
    int column;    // its column: the labels of one orientation and one span across the axis
    int outward;   // -1 when it stands before its value along the axis (above, or left of), else 1
    bool out;      // it cannot stand inside the plot beside its value: hidden before anything is placed
    bool fixed;    // it meets nothing and stays
};

// What one order of placing a group of moving labels comes to, by the
// labels' positions in the order.
struct Outcome {
    ZBTArray<int64_t> shift; // the label's move along its axis, twips
    ZBTArray<char> hidden;   // no place was left for the label
    int64_t hiddenCount = 0;
    int64_t astray = 0;      // labels placed with another series' value between them and their own
    int64_t moved = 0;       // the moves, summed, twips

    // Fewer labels hidden, then fewer astray, then less moving.
    bool betterThan(Outcome const& other) const
    {
        if (hiddenCount != other.hiddenCount)
            return hiddenCount < other.hiddenCount;
        if (astray != other.astray)
            return astray < other.astray;
        return moved < other.moved;
    }
};

// How far from value a label may stand on either side along the axis
// (*before, *after, twips) when no more of the stretch between them than
// gap is free of the labels placed there: near holds those labels' spans
// sorted by their starts, byEnd is the caller's room.
bool reaches(ZBTArray<Gap> const& near, ZBTArray<Gap>& byEnd, int64_t value, int64_t gap, int64_t* before,
             int64_t* after)
{
    int64_t edge = value;
    int64_t left = gap;
    for (int k = 0; k < near.count; ++k) {
        Gap const& g = near.data[k];
        if (g.from <= edge) {
            edge = std::max(edge, g.to);
            continue;
        }
        if (g.from - edge > left)
            break;
        left -= g.from - edge;
        edge = g.to;
    }
    *after = edge + left - value;
    // Before it the same way, the spans by their ends, the last first.
    byEnd.count = 0;
    for (int k = 0; k < near.count; ++k) {
        if (!byEnd.append(near.data[k]))
            return false;
    }
    std::sort(byEnd.data, byEnd.data + byEnd.count, [](Gap const& a, Gap const& b) { return a.to > b.to; });
    edge = value;
    left = gap;
    for (int k = 0; k < byEnd.count; ++k) {
        Gap const& g = byEnd.data[k];
        if (g.to >= edge) {
            edge = std::min(edge, g.from);
            continue;
        }
        if (edge - g.to > left)
            break;
        left -= edge - g.to;
        edge = g.from;
    }
    *before = value - (edge - left);
    return true;
}

// Places groups of moving labels, each in a given order, among the fixed
// labels and the markers.
class Placer {
public:
    Placer(ZBTArray<FCLabelBox> const& labels_, ZBTArray<Work> const& work_, FGRect const& span_, FGRect const& plot_,
           int64_t unitX_, int64_t unitY_, FCMarkColumns& upright_, FCMarkColumns& sideways_,
           FCValuePoints const& points_, bool bothAxes_)
        : labels(labels_), work(work_), span(span_), plot(plot_), unitX(unitX_), unitY(unitY_), upright(upright_),
          sideways(sideways_), points(points_), bothAxes(bothAxes_)
    {
    }

    // Places the fixed labels; false when memory runs out.
    bool start(ZBTArray<int> const& capacities, ZBTArray<int64_t> const& columnsFrom,
               ZBTArray<int64_t> const& columnsTo, ZBTArray<char> const& columnsAcross)
    {
        int const n = labels.count;
        boxes.setSize(n);
        seen.setSize(n);
        columnSeen.setSize(capacities.count);
        if (boxes.count != n || seen.count != n || columnSeen.count != capacities.count)
            return false;
        if (!base.start(capacities) || !placed.start(capacities))
            return false;
        if (!columnsX.start(span.xmin, span.xmax, capacities.count, unitX)
            || !columnsY.start(span.ymin, span.ymax, capacities.count, unitY))
            return false;
        for (int c = 0; c < capacities.count; ++c) {
            columnSeen.data[c] = -1;
            if (!(columnsAcross.data[c] ? columnsY : columnsX).add(c, columnsFrom.data[c], columnsTo.data[c]))
                return false;
        }
        across.setSize(capacities.count);
        if (across.count != capacities.count)
            return false;
        for (int c = 0; c < capacities.count; ++c)
            across.data[c] = columnsAcross.data[c];
        if (!baseX.start(span.xmin, span.xmax, n, unitX) || !baseY.start(span.ymin, span.ymax, n, unitY))
            return false;
        for (int i = 0; i < n; ++i) {
            boxes.data[i] = work.data[i].box;
            seen.data[i] = -1;
            if (!work.data[i].fixed)
                continue;
            FGRect const& box = boxes.data[i];
            bool const a = labels.data[i].across;
            if (!base.place(work.data[i].column, fcAlongMin(box, a), fcAlongMax(box, a), i))
                return false;
            if (bothAxes && !(baseX.add(i, box.xmin, box.xmax) && baseY.add(i, box.ymin, box.ymax)))
                return false;
        }
        return true;
    }

    // Places the labels of order, a group that meets no other moving label
    // wherever they go, one after another; the labels a run before placed
    // are forgotten. False when memory or the budget runs out.
    bool run(ZBTArray<int> const& order, Outcome* out)
    {
        int const n = order.count;
        out->shift.setSize(n);
        out->hidden.setSize(n);
        if (out->shift.count != n || out->hidden.count != n)
            return false;
        out->hiddenCount = 0;
        out->astray = 0;
        out->moved = 0;
        placed.empty();
        if (bothAxes && (!runX.start(span.xmin, span.xmax, n, unitX) || !runY.start(span.ymin, span.ymax, n, unitY)))
            return false;
        for (int m = 0; m < n; ++m) {
            out->shift.data[m] = 0;
            out->hidden.data[m] = 1;
        }
        for (int m = 0; m < n; ++m) {
            if (!zbBudgetStep())
                return false;
            int const i = order.data[m];
            int64_t at = 0;
            int stage = search(i, &at);
            if (stage == -2)
                return false;
            if (stage < 0) {
                ++out->hiddenCount;
                continue;
            }
            Work const& w = work.data[i];
            bool const a = labels.data[i].across;
            int64_t const shift = at - fcAlongMin(w.box, a);
            FGRect const box = shifted(w.box, a, shift);
            boxes.data[i] = box;
            if (!placed.place(w.column, fcAlongMin(box, a), fcAlongMax(box, a), i))
                return false;
            if (bothAxes && !(runX.add(i, box.xmin, box.xmax) && runY.add(i, box.ymin, box.ymax)))
                return false;
            out->shift.data[m] = shift;
            out->hidden.data[m] = 0;
            out->astray += stage == 1 ? 1 : 0;
            out->moved += shift < 0 ? -shift : shift;
        }
        return true;
    }

    // Whether label i standing at box stands nearer to its category's
    // values than to another category's.
    bool nearItsCategory(int i, FGRect const& box) const
    {
        Work const& w = work.data[i];
        return points.nearestOwn(box, labels.data[i].across, w.category, w.cross, labels.data[i].value, kApart);
    }

private:
    ZBTArray<FCLabelBox> const& labels;
    ZBTArray<Work> const& work;
    FGRect const span; // every box lies inside
    FGRect const plot;
    int64_t const unitX;
    int64_t const unitY;
    FCMarkColumns& upright;  // the markers for labels that move along y
    FCMarkColumns& sideways; // and along x
    FCValuePoints const& points;
    bool const bothAxes;     // labels move along both axes: each orientation looks at the other's boxes
    ZBTArray<FGRect> boxes;  // per label where it stands: where the run placed it
    FCLabelShelves base;     // the fixed labels by column
    FCLabelShelves placed;   // the labels the run placed by column
    FCSpanIndex columnsX;    // the columns of labels that move along y, by their x spans
    FCSpanIndex columnsY;    // and those of labels that move along x, by their y spans
    ZBTArray<char> across;   // per column: its labels move along x
    ZBTArray<int> columnSeen;
    FCSpanIndex baseX;       // with labels along both axes, the fixed labels by their x spans
    FCSpanIndex baseY;       // and by their y spans
    FCSpanIndex runX;        // the labels the run placed, by their x spans
    FCSpanIndex runY;        // and by their y spans
    ZBTArray<int> seen;      // per label the last query that found it
    int stamp = 0;
    ZBTArray<Gap> gaps;
    ZBTArray<Gap> near;           // the spans of the labels placed across from the one placed
    ZBTArray<Gap> byEnd;
    ZBTArray<int> nearLabels;     // and the labels
    ZBTArray<int64_t> candidates;

    // Gathers into near (sorted by start) and nearLabels the labels placed
    // whose span across the axis meets c0..c1 and whose span along it
    // meets a..b. False when memory runs out.
    bool gather(int i, bool a, int64_t c0, int64_t c1, int64_t from, int64_t to)
    {
        near.count = 0;
        nearLabels.count = 0;
        bool whole = true;
        auto take = [&](int j, int64_t s, int64_t e) {
            whole = whole && near.append(Gap{s, e}) && nearLabels.append(j);
        };
        (a ? columnsY : columnsX).find(c0, c1, columnSeen, stamp++, [&](int c) {
            if (across.data[c] != a)
                return;
            auto visit = [&](FCLabelShelves::Slot const& slot) {
                FGRect const& other = boxes.data[slot.label];
                if (slot.label != i && fcCrossMin(other, a) < c1 && c0 < fcCrossMax(other, a))
                    take(slot.label, slot.from, slot.to);
            };
            base.within(c, from, to, visit);
            placed.within(c, from, to, visit);
        });
        if (bothAxes) {
            int now = stamp++;
            auto visit = [&](int j) {
                FGRect const& other = boxes.data[j];
                if (j != i && labels.data[j].across != a && fcCrossMin(other, a) < c1 && c0 < fcCrossMax(other, a)
                    && fcAlongMin(other, a) < to && from < fcAlongMax(other, a))
                    take(j, fcAlongMin(other, a), fcAlongMax(other, a));
            };
            (a ? baseY : baseX).find(c0, c1, seen, now, visit);
            (a ? runY : runX).find(c0, c1, seen, now, visit);
        }
        if (!whole)
            return false;
        // near and nearLabels sorted together by start.
        for (int k = 1; k < near.count; ++k) {
            Gap g = near.data[k];
            int l = nearLabels.data[k];
            int m = k - 1;
            for (; m >= 0 && near.data[m].from > g.from; --m) {
                near.data[m + 1] = near.data[m];
                nearLabels.data[m + 1] = nearLabels.data[m];
            }
            near.data[m + 1] = g;
            nearLabels.data[m + 1] = l;
        }
        return true;
    }

    // The position along its axis that label i takes, into *at: 0 when no
    // other series' value stands between it and its own, 1 when it gives
    // that up, -1 when no place is left, -2 when memory runs out.
    int search(int i, int64_t* at)
    {
        FCLabelBox const& label = labels.data[i];
        Work const& w = work.data[i];
        bool const across = label.across;
        FGRect const& box = w.box;
        int64_t const start = fcAlongMin(box, across);
        int64_t const size = fcAlongMax(box, across) - start;
        int64_t const c0 = fcCrossMin(box, across);
        int64_t const c1 = fcCrossMax(box, across);
        int64_t const value = label.value;
        // The labels placed across from it near its value, read over a
        // stretch that grows until it holds all the label may reach: no
        // more of the way from its value to it free of labels than its
        // gap.
        int64_t before = 0;
        int64_t after = 0;
        int64_t const low = fcAlongMin(plot, across);
        int64_t const high = fcAlongMax(plot, across);
        for (int64_t stretch = 4 * size + w.gap + 1;; stretch *= 2) {
            int64_t const from = value - stretch;
            int64_t const to = value + stretch;
            if (!gather(i, across, c0, c1, from, to))
                return -2;
            if (!reaches(near, byEnd, value, w.gap, &before, &after))
                return -2;
            bool const whole = from <= low && to >= high;
            if (whole || (value - before - 2 * size >= from && value + after + 2 * size <= to))
                break;
        }
        int64_t orderLo = std::max(w.lo, value - before - size);
        int64_t orderHi = std::min(w.hi, value + after);
        gaps.count = 0;
        bool whole = true;
        auto keepOff = [&](int64_t from, int64_t to) { whole = gaps.append(Gap{from - size, to}) && whole; };
        // Its own marker or column, unless it stood on it from the start.
        if (isBox(label.own) && !boxesMeet(box, label.own) && fcCrossMin(label.own, across) <= c1
            && c0 <= fcCrossMax(label.own, across)) {
            FGRect const own = keptOwn(label.own);
            keepOff(fcAlongMin(own, across), fcAlongMax(own, across));
        }
        for (int k = 0; k < near.count; ++k) {
            int const j = nearLabels.data[k];
            keepOff(near.data[k].from, near.data[k].to);
            // The labels of a category keep the order of their values.
            if (labels.data[j].across != across || work.data[j].category != w.category
                || labels.data[j].value == label.value)
                continue;
            if (labels.data[j].value < label.value)
                orderLo = std::max<int64_t>(orderLo, near.data[k].to);
            else
                orderHi = std::min<int64_t>(orderHi, near.data[k].from - size);
        }
        int64_t sideLo = orderLo;
        int64_t sideHi = orderHi;
        // The markers; its own value's marker (the one of its series around
        // its value) too, unless it stood on it from the start, as a label
        // beside its marker may by a stroke's width.
        bool const hasOwn = isBox(label.own);
        double const ownAlong = hasOwn ? alongMiddle(label.own, across) : 0.0;
        double const ownCross = hasOwn ? (double(fcCrossMin(label.own, across)) + fcCrossMax(label.own, across)) / 2 : 0.0;
        bool const standsOnOwn =
            hasOwn && start < fcAlongMax(label.own, across) && fcAlongMin(label.own, across) < start + size;
        FCMarkColumns& marks = across ? sideways : upright;
        marks.find(c0, c1, [&](FCMarkColumns::Column const& column) {
            bool const ownColumn = hasOwn && column.c0 <= ownCross && ownCross <= column.c1;
            marks.blocksWithin(column, orderLo, orderHi + size, [&](FCMarkColumns::Block const& block) {
                bool const mayHoldMine = standsOnOwn && ownColumn && block.min <= ownAlong && ownAlong <= block.max;
                if (!mayHoldMine) {
                    keepOff(block.min, block.max);
                    return;
                }
                int first = 0, end = 0;
                marks.entriesOf(column, block, orderLo, orderHi + size, &first, &end);
                for (int m = first; m < end; ++m) {
                    FCMarkColumns::Entry const& mark = marks.entries.data[m];
                    bool const mine = mark.series == label.series && mark.min <= ownAlong && ownAlong <= mark.max;
                    if (!mine || !(start < mark.max && mark.min < start + size))
                        keepOff(mark.min, mark.max);
                }
            });
            marks.sides(column, double(label.value), label.series, size, &sideLo, &sideHi);
        });
        if (!whole)
            return -2;
        auto beside = [&](int64_t position) { return nearItsCategory(i, shifted(box, across, position - start)); };
        // Where the sides leave no place, they give way.
        if (nearestFree(gaps, candidates, sideLo, sideHi, start, w.outward, at, beside))
            return 0;
        if (nearestFree(gaps, candidates, orderLo, orderHi, start, w.outward, at, beside))
            return 1;
        return -1;
    }
};

// Numbers the labels' categories densely into work: a category of a kind
// with categories by its index (and axis), those of labels without one by
// runs of labels that stand across from each other. count receives the
// number of categories. False when memory runs out.
bool numberCategories(ZBTArray<FCLabelBox> const& labels, ZBTArray<Work>& work, int* count)
{
    int const n = labels.count;
    ZBTArray<int> order;
    if (!fcCountUp(n, &order))
        return false;
    std::sort(order.data, order.data + n, [&](int a, int b) {
        FCLabelBox const& p = labels.data[a];
        FCLabelBox const& q = labels.data[b];
        if (p.across != q.across)
            return p.across < q.across;
        if (p.category != q.category)
            return p.category < q.category;
        if (fcCrossMin(work.data[a].box, p.across) != fcCrossMin(work.data[b].box, q.across))
            return fcCrossMin(work.data[a].box, p.across) < fcCrossMin(work.data[b].box, q.across);
        return a < b;
    });
    int next = -1;
    int64_t reach = 0;
    for (int m = 0; m < n; ++m) {
        int const i = order.data[m];
        FCLabelBox const& label = labels.data[i];
        FGRect const& box = work.data[i].box;
        bool same = false;
        if (m > 0) {
            FCLabelBox const& before = labels.data[order.data[m - 1]];
            same = before.across == label.across && before.category == label.category
                   && (label.category >= 0 || fcCrossMin(box, label.across) < reach);
        }
        if (!same) {
            ++next;
            reach = fcCrossMax(box, label.across);
        }
        reach = std::max(reach, fcCrossMax(box, label.across));
        work.data[i].category = next;
    }
    *count = next + 1;
    return true;
}

} // namespace

bool fcPlaceValueLabels(ZBTArray<FCLabelBox> const& labels, ZBTArray<FCMarkBox> const& marks, FGRect const& plot,
                        ZBTArray<FCLabelMove>* moves)
{
    int const n = labels.count;
    moves->setSize(n);
    ZBTArray<Work> work;
    work.setSize(n);
    if (moves->count != n || work.count != n)
        return false;
    // The span that holds every box, and the labels' usual size.
    FGRect span = plot;
    int64_t widths = 0;
    int64_t heights = 0;
    for (int i = 0; i < n; ++i) {
        FCLabelBox const& label = labels.data[i];
        moves->data[i] = FCLabelMove{0, 0, false};
        Work& w = work.data[i];
        w.box = label.page;
        w.fixed = false;
        w.out = false;
        bool const across = label.across;
        // Where its value stands across the axis: the middle of its marker,
        // point or column, else of the label as its plot put it.
        FGRect const& at = isBox(label.own) ? label.own : label.page;
        w.cross = (int64_t(fcCrossMin(at, across)) + fcCrossMax(at, across)) / 2;
        // Across, into the plot, by at most half its width (to a pixel, the
        // rounding of the boxes read from the scene), so that it still
        // stands over its value.
        int64_t into = 0;
        if (fcCrossMin(label.page, across) < fcCrossMin(plot, across))
            into = fcCrossMin(plot, across) - fcCrossMin(label.page, across);
        else if (fcCrossMax(label.page, across) > fcCrossMax(plot, across))
            into = fcCrossMax(plot, across) - fcCrossMax(label.page, across);
        int64_t const width = fcCrossMax(label.page, across) - fcCrossMin(label.page, across);
        if (width > fcCrossMax(plot, across) - fcCrossMin(plot, across)
            || 2 * (into < 0 ? -into : into) > width + 2 * kOverItsValue) {
            w.out = true;
        } else if (into != 0) {
            w.box = shifted(label.page, across, into, true);
            moves->data[i].across = into;
        }
        double const middle = alongMiddle(w.box, across);
        w.outward = middle < double(label.value) ? -1 : 1;
        w.gap = distanceTo(w.box, across, label.value);
        span.unite(w.box);
        span.unite(label.page);
        widths += int64_t(label.page.xmax) - label.page.xmin;
        heights += int64_t(label.page.ymax) - label.page.ymin;
    }
    for (int i = 0; i < marks.count; ++i)
        span.unite(marks.data[i].box);
    int64_t const unitX = n > 0 ? widths / n + 1 : 1;
    int64_t const unitY = n > 0 ? heights / n + 1 : 1;

    int categories = 0;
    if (!numberCategories(labels, work, &categories))
        return false;

    // Where each label may stand along its axis: inside the plot, beside
    // its column.
    for (int i = 0; i < n; ++i) {
        FCLabelBox const& label = labels.data[i];
        Work& w = work.data[i];
        bool const across = label.across;
        int64_t const start = fcAlongMin(w.box, across);
        int64_t const size = fcAlongMax(w.box, across) - start;
        w.lo = fcAlongMin(plot, across);
        w.hi = fcAlongMax(plot, across) - size;
        if (label.body && isBox(label.own) && !boxesMeet(w.box, label.own) && crossMeet(w.box, label.own, across)) {
            if (fcAlongMax(w.box, across) <= fcAlongMin(label.own, across))
                w.hi = std::min(w.hi, fcAlongMin(label.own, across) - size);
            else
                w.lo = std::max(w.lo, fcAlongMax(label.own, across));
        }
        w.out = w.out || w.lo > w.hi;
    }

    // Where the values stand, for the labels to keep nearer their own
    // category's than another's.
    FCValuePoints points;
    {
        ZBTArray<int> ofCategory;
        ZBTArray<int64_t> crosses;
        ofCategory.setSize(n);
        crosses.setSize(n);
        if (ofCategory.count != n || crosses.count != n)
            return false;
        for (int i = 0; i < n; ++i) {
            ofCategory.data[i] = work.data[i].category;
            crosses.data[i] = work.data[i].cross;
        }
        if (!points.build(ofCategory, labels, crosses))
            return false;
    }

    // Which labels meet another label or another series' marker, or stand
    // nearer another category's values: boxes 0 to n - 1 are the labels,
    // the markers follow.
    FCCellIndex all;
    ZBTArray<int> seen;
    seen.setSize(n + marks.count);
    if (seen.count != n + marks.count || !all.start(span, seen.count, unitX, unitY))
        return false;
    for (int k = 0; k < seen.count; ++k) {
        seen.data[k] = -1;
        if (!all.add(k, k < n ? work.data[k].box : marks.data[k - n].box))
            return false;
    }
    ZBTArray<int> calm;
    for (int i = 0; i < n; ++i) {
        if (!zbBudgetStep())
            return false;
        FCLabelBox const& label = labels.data[i];
        Work& w = work.data[i];
        if (w.out)
            continue;
        int64_t const start = fcAlongMin(w.box, label.across);
        bool meets = start < w.lo || start > w.hi;
        meets = meets || all.any(w.box, seen, i, [&](int k) {
            if (k == i)
                return false;
            if (k < n)
                return !work.data[k].out && boxesNear(w.box, work.data[k].box);
            return marks.data[k - n].series != label.series && boxesNear(w.box, marks.data[k - n].box);
        });
        meets = meets || !points.nearestOwn(w.box, label.across, w.category, w.cross, label.value, kApart);
        // Its value's marker: the one of its series around the middle of
        // its own box.
        if (isBox(label.own)) {
            int64_t const x = (int64_t(label.own.xmin) + label.own.xmax) / 2;
            int64_t const y = (int64_t(label.own.ymin) + label.own.ymax) / 2;
            all.any(label.own, seen, n + i, [&](int k) {
                if (k < n || marks.data[k - n].series != label.series)
                    return false;
                FGRect const& m = marks.data[k - n].box;
                if (x < m.xmin || x > m.xmax || y < m.ymin || y > m.ymax)
                    return false;
                w.gap = std::max<int64_t>(w.gap, fcAlongMax(m, label.across) - fcAlongMin(m, label.across));
                return true;
            });
        }
        if (!meets && !calm.append(i))
            return false;
    }
    // Of the labels that meet nothing, those that stand out of the order of
    // their category's values move too (calm labels do not meet, so that
    // few of one category stand across from each other).
    std::sort(calm.data, calm.data + calm.count, [&](int a, int b) {
        int const p = work.data[a].category;
        int const q = work.data[b].category;
        return p < q || (p == q && a < b);
    });
    for (int g = 0; g < calm.count;) {
        int e = g + 1;
        while (e < calm.count && work.data[calm.data[e]].category == work.data[calm.data[g]].category)
            ++e;
        for (int m = g; m < e; ++m) {
            int const i = calm.data[m];
            FCLabelBox const& a = labels.data[i];
            bool ordered = true;
            for (int k = g; k < e && ordered; ++k) {
                int const j = calm.data[k];
                FCLabelBox const& b = labels.data[j];
                if (j == i || b.value == a.value || !crossMeet(work.data[i].box, work.data[j].box, a.across))
                    continue;
                bool const before = fcAlongMin(work.data[j].box, a.across) < fcAlongMin(work.data[i].box, a.across);
                ordered = before == (b.value < a.value);
            }
            work.data[i].fixed = ordered;
        }
        g = e;
    }

    ZBTArray<int> moving;
    bool anyAcross = false;
    for (int i = 0; i < n; ++i) {
        Work const& w = work.data[i];
        if (w.out) {
            moves->data[i].hidden = true;
            continue;
        }
        if (w.fixed)
            continue;
        anyAcross = anyAcross || labels.data[i].across;
        if (!moving.append(i))
            return false;
    }
    if (moving.count == 0)
        return true;

    // The labels' columns: those of one orientation and one span across
    // their axis.
    ZBTArray<int> capacities;
    ZBTArray<int64_t> columnsFrom;
    ZBTArray<int64_t> columnsTo;
    ZBTArray<char> columnsAcross;
    {
        ZBTArray<int> order;
        if (!fcCountUp(n, &order))
            return false;
        auto key = [&](int i, int part) {
            bool const a = labels.data[i].across;
            return part == 0 ? int64_t(a) : part == 1 ? fcCrossMin(work.data[i].box, a) : fcCrossMax(work.data[i].box, a);
        };
        std::sort(order.data, order.data + n, [&](int a, int b) {
            for (int part = 0; part < 3; ++part) {
                if (key(a, part) != key(b, part))
                    return key(a, part) < key(b, part);
            }
            return a < b;
        });
        for (int m = 0; m < n; ++m) {
            int const i = order.data[m];
            bool const same = m > 0 && key(order.data[m - 1], 0) == key(i, 0)
                              && key(order.data[m - 1], 1) == key(i, 1) && key(order.data[m - 1], 2) == key(i, 2);
            if (!same
                && !(capacities.append(0) && columnsFrom.append(key(i, 1)) && columnsTo.append(key(i, 2))
                     && columnsAcross.append(char(labels.data[i].across))))
                return false;
            ++capacities.data[capacities.count - 1];
            work.data[i].column = capacities.count - 1;
        }
    }

    // The groups: labels of two groups never meet wherever they move along
    // their axes. (Labels moving along both axes make one group.)
    bool bothAxes = false;
    for (int m = 1; m < moving.count; ++m)
        bothAxes = bothAxes || labels.data[moving.data[m]].across != labels.data[moving.data[0]].across;
    bool anyFixedAcross = false;
    bool anyFixedUpright = false;
    for (int i = 0; i < n; ++i) {
        if (work.data[i].fixed) {
            anyFixedAcross = anyFixedAcross || labels.data[i].across;
            anyFixedUpright = anyFixedUpright || !labels.data[i].across;
        }
    }
    bool const lookAcross = bothAxes || (anyAcross && anyFixedUpright) || (!anyAcross && anyFixedAcross);

    FCMarkColumns upright;
    FCMarkColumns sideways;
    ZBTArray<FCMarkBox> none;
    if (!upright.build(marks, false, span, unitX) || !sideways.build(anyAcross ? marks : none, true, span, unitY))
        return false;
    Placer placer(labels, work, span, plot, unitX, unitY, upright, sideways, points, lookAcross);
    if (!placer.start(capacities, columnsFrom, columnsTo, columnsAcross))
        return false;

    std::sort(moving.data, moving.data + moving.count, [&](int a, int b) {
        bool across = labels.data[a].across;
        if (across != labels.data[b].across)
            return !across;
        if (fcCrossMin(work.data[a].box, across) != fcCrossMin(work.data[b].box, across))
            return fcCrossMin(work.data[a].box, across) < fcCrossMin(work.data[b].box, across);
        return a < b;
    });
    ZBTArray<int> group;
    Outcome outcomes[2];
    for (int g = 0; g < moving.count;) {
        bool across = labels.data[moving.data[g]].across;
        int64_t reach = fcCrossMax(work.data[moving.data[g]].box, across);
        int e = g + 1;
        for (; e < moving.count; ++e) {
            int const i = moving.data[e];
            if (!bothAxes && (labels.data[i].across != across || fcCrossMin(work.data[i].box, across) >= reach))
                break;
            reach = std::max(reach, fcCrossMax(work.data[i].box, across));
        }
        group.count = 0;
        for (int m = g; m < e; ++m) {
            if (!group.append(moving.data[m]))
                return false;
        }
        int best = -1;
        for (int way = 0; way < (group.count > 1 ? 3 : 1); ++way) {
            auto key = [&](int i) {
                Work const& w = work.data[i];
                double const middle = alongMiddle(w.box, labels.data[i].across);
                double const value = labels.data[i].value;
                return way == 0 ? w.outward * middle : way == 1 ? value : -value;
            };
            std::stable_sort(group.data, group.data + group.count, [&](int a, int b) { return key(a) < key(b); });
            int slot = best == 0 ? 1 : 0;
            if (!placer.run(group, &outcomes[slot]))
                return false;
            if (best >= 0 && !outcomes[slot].betterThan(outcomes[best]))
                continue;
            best = slot;
            for (int m = 0; m < group.count; ++m) {
                moves->data[group.data[m]].along = outcomes[slot].shift.data[m];
                moves->data[group.data[m]].hidden = outcomes[slot].hidden.data[m] != 0;
            }
        }
        g = e;
    }
    return true;
}
