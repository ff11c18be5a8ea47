// Where value labels go. Each label moves along its value axis only (up or
// down for columns, lines, areas and points, left or right for bars), so
// it keeps its place across the axis, over its column or at its category.
// What a label must keep clear of along that axis is a set of open
// intervals of its position: the boxes that stand across from it (other
// labels, other series' markers, its own marker or column). A label takes
// the free position nearest to where its plot put it.
//
// The labels that meet nothing stay and are placed first. The others fall
// into groups that stand apart across their axes, and each group is placed
// label by label in three orders, the best outcome kept: from the values
// outward (the labels above their values from the lowest up, those below
// from the highest down), which moves each label only as far as the labels
// nearer its value push it; and down and up the values, which keep a crowd
// of values at one category in order where some labels go above it and
// some below. Each label is placed below the placed labels of higher
// values and above those of lower ones, and on its value's side of every
// other series' marker; where that leaves no place, the sides give way,
// then the order; where the plot has no place at all, the label is hidden.
// Last, the labels of one category are dealt the places they took in the
// order of their values, where no label then meets anything.
//
// The boxes are found through indexes of the span across the axis, and the
// markers of one category come merged into one sorted column, so that a
// crowd of series costs a search per label, not a look at every other.
#include "chart/layout/value_label_places.h"

#include <algorithm>

#include "base/run_budget.h"
#include "chart/layout/box_index.h"

namespace {

// An open interval of positions, twips.
struct Gap {
    int64_t from;
    int64_t to;
};

bool boxesMeet(FGRect const& a, FGRect const& b)
{
    return a.xmin < b.xmax && b.xmin < a.xmax && a.ymin < b.ymax && b.ymin < a.ymax;
}

bool isBox(FGRect const& r)
{
    return r.xmin <= r.xmax && r.ymin <= r.ymax;
}

int64_t alongMin(FGRect const& r, bool across)
{
    return across ? r.xmin : r.ymin;
}
int64_t alongMax(FGRect const& r, bool across)
{
    return across ? r.xmax : r.ymax;
}
int64_t crossMin(FGRect const& r, bool across)
{
    return across ? r.ymin : r.xmin;
}
int64_t crossMax(FGRect const& r, bool across)
{
    return across ? r.ymax : r.xmax;
}
double alongMiddle(FGRect const& r, bool across)
{
    return (double(alongMin(r, across)) + double(alongMax(r, across))) / 2;
}

FGRect shifted(FGRect r, bool across, int64_t by)
{
    if (across) {
        r.xmin = int32_t(r.xmin + by);
        r.xmax = int32_t(r.xmax + by);
    } else {
        r.ymin = int32_t(r.ymin + by);
        r.ymax = int32_t(r.ymax + by);
    }
    return r;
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

// The position in lo..hi outside every gap nearest to natural, into *at;
// of two as near, the one toward outward (+1 or -1). False when every
// position is in a gap. gaps is sorted here.
bool nearestFree(ZBTArray<Gap>& gaps, int64_t lo, int64_t hi, int64_t natural, int outward, int64_t* at)
{
    if (lo > hi)
        return false;
    std::sort(gaps.data, gaps.data + gaps.count, [](Gap const& a, Gap const& b) { return a.from < b.from; });
    bool found = false;
    int64_t best = 0;
    auto consider = [&](int64_t a, int64_t b) {
        if (a > b)
            return;
        int64_t c = natural < a ? a : natural > b ? b : natural;
        int64_t d = c > natural ? c - natural : natural - c;
        int64_t e = best > natural ? best - natural : natural - best;
        if (!found || d < e || (d == e && (c - natural) * outward > 0)) {
            best = c;
            found = true;
        }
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
    *at = best;
    return found;
}

// The markers of one orientation in columns: the markers of one span
// across the axis (a category's markers in a line chart) sorted along it,
// with the union of their boxes, so that a label among a crowd of series'
// markers reads their gaps and its nearest neighbours at once.
class MarkColumns {
public:
    struct Column {
        int64_t c0, c1;  // the span across the axis
        int first;       // its first entry
        int count;       // its entries
        int mergedFirst; // its first merged gap
        int mergedCount; // its merged gaps
    };
    struct Entry {
        int64_t min, max; // along the axis
        double middle;
        int32_t series;
    };
    ZBTArray<Column> columns;
    ZBTArray<Entry> entries;       // by column, each sorted by middle
    ZBTArray<int64_t> greatestMax; // per entry the greatest max of its column's entries up to it
    ZBTArray<int64_t> leastMin;    // per entry the least min of its column's entries from it on
    ZBTArray<Gap> merged;          // by column, the union of its boxes along the axis

    // The columns of marks for labels that move along x (across) or y;
    // false when memory runs out.
    bool build(ZBTArray<FCMarkBox> const& marks, bool across, FGRect const& span, int64_t unit)
    {
        ZBTArray<int> order;
        for (int i = 0; i < marks.count; ++i) {
            if (!order.append(i))
                return false;
        }
        auto less = [&](int a, int b) {
            FGRect const& p = marks.data[a].box;
            FGRect const& q = marks.data[b].box;
            if (crossMin(p, across) != crossMin(q, across))
                return crossMin(p, across) < crossMin(q, across);
            if (crossMax(p, across) != crossMax(q, across))
                return crossMax(p, across) < crossMax(q, across);
            return alongMiddle(p, across) < alongMiddle(q, across);
        };
        std::sort(order.data, order.data + order.count, less);
        ZBTArray<Gap> sorted;
        for (int g = 0; g < order.count;) {
            FGRect const& head = marks.data[order.data[g]].box;
            int e = g + 1;
            while (e < order.count && crossMin(marks.data[order.data[e]].box, across) == crossMin(head, across)
                   && crossMax(marks.data[order.data[e]].box, across) == crossMax(head, across))
                ++e;
            Column column{crossMin(head, across), crossMax(head, across), entries.count, e - g, merged.count, 0};
            sorted.clear();
            for (int m = g; m < e; ++m) {
                FCMarkBox const& mark = marks.data[order.data[m]];
                FGRect const& box = mark.box;
                if (!entries.append(Entry{alongMin(box, across), alongMax(box, across), alongMiddle(box, across),
                                          mark.series})
                    || !sorted.append(Gap{alongMin(box, across), alongMax(box, across)}))
                    return false;
            }
            std::sort(sorted.data, sorted.data + sorted.count,
                      [](Gap const& a, Gap const& b) { return a.from < b.from; });
            for (int m = 0; m < sorted.count; ++m) {
                Gap const& box = sorted.data[m];
                if (column.mergedCount > 0 && box.from <= merged.data[merged.count - 1].to) {
                    merged.data[merged.count - 1].to = std::max(merged.data[merged.count - 1].to, box.to);
                } else {
                    if (!merged.append(box))
                        return false;
                    ++column.mergedCount;
                }
            }
            if (!columns.append(column))
                return false;
            g = e;
        }
        greatestMax.setSize(entries.count);
        leastMin.setSize(entries.count);
        if (greatestMax.count != entries.count || leastMin.count != entries.count)
            return false;
        for (int c = 0; c < columns.count; ++c) {
            int first = columns.data[c].first;
            int end = first + columns.data[c].count;
            for (int m = first; m < end; ++m)
                greatestMax.data[m] = std::max(m > first ? greatestMax.data[m - 1] : entries.data[m].max,
                                               entries.data[m].max);
            for (int m = end - 1; m >= first; --m)
                leastMin.data[m] = std::min(m + 1 < end ? leastMin.data[m + 1] : entries.data[m].min,
                                            entries.data[m].min);
        }
        seen.setSize(columns.count);
        if (seen.count != columns.count
            || !index.start(across ? span.ymin : span.xmin, across ? span.ymax : span.xmax, columns.count, unit))
            return false;
        for (int c = 0; c < columns.count; ++c) {
            seen.data[c] = -1;
            if (!index.add(c, columns.data[c].c0, columns.data[c].c1))
                return false;
        }
        return true;
    }

    // Calls visit(column) for every column whose span meets c0..c1.
    template <typename Visit>
    void find(int64_t c0, int64_t c1, Visit visit)
    {
        index.find(c0, c1, seen, stamp++, [&](int c) {
            Column const& column = columns.data[c];
            if (column.c0 < c1 && c0 < column.c1)
                visit(column);
        });
    }

    // The bounds a label of series whose value stands at anchor, size
    // long along the axis, keeps to stay on its value's side of every
    // other series' marker of the column: below those before the anchor
    // (*lo), before those beyond it (*hi).
    void sides(Column const& column, double anchor, int32_t series, int64_t size, int64_t* lo, int64_t* hi) const
    {
        Entry const* first = entries.data + column.first;
        Entry const* end = first + column.count;
        // The last entry before the anchor and the first beyond it, of
        // another series.
        int before = int(std::lower_bound(first, end, anchor, [](Entry const& e, double v) { return e.middle < v; })
                         - entries.data)
                     - 1;
        while (before >= column.first && entries.data[before].series == series)
            --before;
        if (before >= column.first)
            *lo = std::max(*lo, greatestMax.data[before]);
        int beyond = int(std::upper_bound(first, end, anchor, [](double v, Entry const& e) { return v < e.middle; })
                         - entries.data);
        while (beyond < column.first + column.count && entries.data[beyond].series == series)
            ++beyond;
        if (beyond < column.first + column.count)
            *hi = std::min(*hi, leastMin.data[beyond] - size);
    }

private:
    FCSpanIndex index;
    ZBTArray<int> seen;
    int stamp = 0;
};

// A label as the placing works it.
struct Work {
    bool fixed;    // it meets nothing and stays
    double middle; // the middle of its box along its axis where its plot put it
    double anchor; // the middle of its own box along its axis (its value's place)
    int outward;   // -1 when it stands before its value along the axis (above, or left of), else 1
};

// What one order of placing a group of moving labels comes to, by the
// labels' positions in the order.
struct Outcome {
    ZBTArray<int64_t> shift; // the label's move along its axis, twips
    ZBTArray<char> hidden;   // no place was left for the label
    int64_t hiddenCount = 0;
    int64_t unordered = 0;   // labels of a category left out of the order of their values
    int64_t astray = 0;      // labels placed with another series' value between them and their own
    int64_t moved = 0;       // the moves, summed, twips

    // Fewer labels hidden, then fewer out of order, then fewer astray,
    // then less moving.
    bool betterThan(Outcome const& other) const
    {
        if (hiddenCount != other.hiddenCount)
            return hiddenCount < other.hiddenCount;
        if (unordered != other.unordered)
            return unordered < other.unordered;
        if (astray != other.astray)
            return astray < other.astray;
        return moved < other.moved;
    }
};

// Places groups of moving labels, each in a given order, among the fixed
// labels and the markers.
class Placer {
public:
    Placer(ZBTArray<FCLabelBox> const& labels_, ZBTArray<Work> const& work_, FGRect const& plot_,
           FGRect const& span_, int64_t unitX_, int64_t unitY_, MarkColumns& upright_, MarkColumns& sideways_)
        : labels(labels_), work(work_), plot(plot_), span(span_), unitX(unitX_), unitY(unitY_), upright(upright_),
          sideways(sideways_)
    {
    }

    // Places the fixed labels; false when memory runs out.
    bool start()
    {
        int const n = labels.count;
        boxes.setSize(n);
        seen.setSize(n);
        positionOf.setSize(n);
        if (boxes.count != n || seen.count != n || positionOf.count != n)
            return false;
        if (!baseX.start(span.xmin, span.xmax, n, unitX) || !baseY.start(span.ymin, span.ymax, n, unitY))
            return false;
        for (int i = 0; i < n; ++i) {
            boxes.data[i] = labels.data[i].page;
            seen.data[i] = -1;
            FGRect const& box = boxes.data[i];
            if (work.data[i].fixed && !(baseX.add(i, box.xmin, box.xmax) && baseY.add(i, box.ymin, box.ymax)))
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
        out->unordered = 0;
        out->astray = 0;
        out->moved = 0;
        if (!runX.start(span.xmin, span.xmax, n, unitX) || !runY.start(span.ymin, span.ymax, n, unitY))
            return false;
        for (int m = 0; m < n; ++m) {
            positionOf.data[order.data[m]] = m;
            out->shift.data[m] = 0;
            out->hidden.data[m] = 1;
        }
        for (int m = 0; m < n; ++m) {
            if (!zbBudgetStep())
                return false;
            int const i = order.data[m];
            int64_t at = 0;
            int stage = search(i, &at);
            if (stage < 0) {
                ++out->hiddenCount;
                continue;
            }
            int64_t const shift = at - alongMin(labels.data[i].page, labels.data[i].across);
            if (!place(i, shift))
                return false;
            out->shift.data[m] = shift;
            out->hidden.data[m] = 0;
            out->astray += stage == 1 || stage == 3 ? 1 : 0;
            out->moved += shift < 0 ? -shift : shift;
        }
        return reorder(order, out);
    }

private:
    ZBTArray<FCLabelBox> const& labels;
    ZBTArray<Work> const& work;
    FGRect const plot;
    FGRect const span; // every box lies inside
    int64_t const unitX;
    int64_t const unitY;
    MarkColumns& upright;  // the markers for labels that move along y
    MarkColumns& sideways; // and along x
    ZBTArray<FGRect> boxes;   // per label where it stands: where the run placed it
    FCSpanIndex baseX;          // the fixed labels by their x spans
    FCSpanIndex baseY;          // and by their y spans
    FCSpanIndex runX;           // the labels the run placed, by their x spans
    FCSpanIndex runY;           // and by their y spans
    ZBTArray<int> seen;       // per label the last query that found it
    int stamp = 0;
    ZBTArray<int> positionOf; // per label of the run its position in the run's order
    ZBTArray<Gap> gaps;
    ZBTArray<FGRect> dealt;   // the boxes reorder deals a category's labels

    // Places label i moved by shift along its axis.
    bool place(int i, int64_t shift)
    {
        FGRect const box = shifted(labels.data[i].page, labels.data[i].across, shift);
        boxes.data[i] = box;
        return runX.add(i, box.xmin, box.xmax) && runY.add(i, box.ymin, box.ymax);
    }

    // Calls visit(k) once for every label placed whose span across the
    // axis (across: along y) may meet c0..c1.
    template <typename Visit>
    void findLabels(bool across, int64_t c0, int64_t c1, Visit visit)
    {
        int now = stamp++;
        (across ? baseY : baseX).find(c0, c1, seen, now, visit);
        (across ? runY : runX).find(c0, c1, seen, now, visit);
    }

    // Whether label a comes before label b in the order of the values
    // along their axis (of labels at one value, the order they stood in).
    bool before(int a, int b) const
    {
        Work const& x = work.data[a];
        Work const& y = work.data[b];
        if (x.anchor != y.anchor)
            return x.anchor < y.anchor;
        if (x.middle != y.middle)
            return x.middle < y.middle;
        return a < b;
    }

    // The position along its axis that label i takes, into *at: 0 when it
    // keeps the order of the values and no other series' value stands
    // between it and its own, 1 to 3 when it gives up the sides, the order
    // or both, -1 when no place is left.
    int search(int i, int64_t* at)
    {
        FCLabelBox const& label = labels.data[i];
        Work const& w = work.data[i];
        bool const across = label.across;
        FGRect const& box = label.page;
        int64_t const start = alongMin(box, across);
        int64_t const size = alongMax(box, across) - start;
        int64_t const c0 = crossMin(box, across);
        int64_t const c1 = crossMax(box, across);
        // Inside the plot, or no farther out than where the label stood.
        int64_t lo = std::min<int64_t>(alongMin(plot, across), start);
        int64_t hi = std::max<int64_t>(alongMax(plot, across) - size, start);
        // Beside its column or bar, never past it.
        if (label.body && !boxesMeet(box, label.own) && crossMin(label.own, across) < c1
            && c0 < crossMax(label.own, across)) {
            if (alongMax(box, across) <= alongMin(label.own, across))
                hi = std::min(hi, alongMin(label.own, across) - size);
            else
                lo = std::max(lo, alongMax(label.own, across));
        }
        int64_t orderLo = lo;
        int64_t orderHi = hi;
        int64_t sideLo = lo;
        int64_t sideHi = hi;
        gaps.clear();
        auto keepOff = [&](int64_t from, int64_t to) { gaps.append(Gap{from - size, to}); };
        // Its own marker or column, unless it stood on it from the start.
        if (isBox(label.own) && !boxesMeet(box, label.own) && crossMin(label.own, across) <= c1
            && c0 <= crossMax(label.own, across)) {
            FGRect const own = keptOwn(label.own);
            keepOff(alongMin(own, across), alongMax(own, across));
        }
        findLabels(across, c0, c1, [&](int j) {
            FGRect const& other = boxes.data[j];
            if (j == i || !(crossMin(other, across) < c1 && c0 < crossMax(other, across)))
                return;
            keepOff(alongMin(other, across), alongMax(other, across));
            if (labels.data[j].across != across)
                return;
            // The labels keep the order of their values along the axis.
            if (before(j, i))
                orderLo = std::max<int64_t>(orderLo, alongMax(other, across));
            else
                orderHi = std::min<int64_t>(orderHi, alongMin(other, across) - size);
        });
        // The markers of the other series; the label's own marker it keeps
        // clear of through own.
        (across ? sideways : upright).find(c0, c1, [&](MarkColumns::Column const& column) {
            MarkColumns const& marks = across ? sideways : upright;
            for (int g = 0; g < column.mergedCount; ++g) {
                Gap const& merged = marks.merged.data[column.mergedFirst + g];
                keepOff(merged.from, merged.to);
            }
            marks.sides(column, w.anchor, label.series, size, &sideLo, &sideHi);
        });
        // Where the order and the sides leave no place, the sides give way
        // first, then the order.
        if (nearestFree(gaps, std::max(orderLo, sideLo), std::min(orderHi, sideHi), start, w.outward, at))
            return 0;
        if (nearestFree(gaps, orderLo, orderHi, start, w.outward, at))
            return 1;
        if (nearestFree(gaps, sideLo, sideHi, start, w.outward, at))
            return 2;
        if (nearestFree(gaps, lo, hi, start, w.outward, at))
            return 3;
        return -1;
    }

    // Whether label i, its box at b, meets its own marker or column (unless
    // it stood on it from the start), a label placed but those of group
    // (sorted), or a marker.
    bool meetsAny(int i, FGRect const& b, ZBTArray<int> const& group)
    {
        FCLabelBox const& label = labels.data[i];
        bool const across = label.across;
        if (isBox(label.own) && !boxesMeet(label.page, label.own) && boxesMeet(b, keptOwn(label.own)))
            return true;
        bool meets = false;
        findLabels(across, crossMin(b, across), crossMax(b, across), [&](int j) {
            meets = meets
                    || (!std::binary_search(group.data, group.data + group.count, j) && boxesMeet(b, boxes.data[j]));
        });
        (across ? sideways : upright).find(crossMin(b, across), crossMax(b, across), [&](MarkColumns::Column const& c) {
            MarkColumns const& marks = across ? sideways : upright;
            for (int g = 0; g < c.mergedCount && !meets; ++g) {
                Gap const& merged = marks.merged.data[c.mergedFirst + g];
                meets = merged.from < alongMax(b, across) && alongMin(b, across) < merged.to;
            }
        });
        return meets;
    }

    // The labels of one category (one value place across the axis, one
    // size along it) stand in the order of their values where their places
    // allow: the places they took are dealt out again in that order when
    // no label then meets anything. out->unordered counts the labels of
    // the categories left out of order.
    bool reorder(ZBTArray<int> const& order, Outcome* out)
    {
        ZBTArray<int> placed;
        for (int m = 0; m < order.count; ++m) {
            if (!out->hidden.data[m] && isBox(labels.data[order.data[m]].own) && !placed.append(order.data[m]))
                return false;
        }
        auto extent = [&](int i) {
            FGRect const& page = labels.data[i].page;
            return alongMax(page, labels.data[i].across) - alongMin(page, labels.data[i].across);
        };
        auto place = [&](int i) {
            FGRect const& own = labels.data[i].own;
            return (crossMin(own, labels.data[i].across) + crossMax(own, labels.data[i].across)) / 2;
        };
        auto sameCategory = [&](int a, int b) {
            return labels.data[a].across == labels.data[b].across && place(a) == place(b) && extent(a) == extent(b);
        };
        std::sort(placed.data, placed.data + placed.count, [&](int a, int b) {
            if (labels.data[a].across != labels.data[b].across)
                return labels.data[a].across < labels.data[b].across;
            if (place(a) != place(b))
                return place(a) < place(b);
            if (extent(a) != extent(b))
                return extent(a) < extent(b);
            return before(a, b);
        });
        ZBTArray<int64_t> starts;
        ZBTArray<int> group;
        for (int g = 0; g < placed.count;) {
            int e = g + 1;
            while (e < placed.count && sameCategory(placed.data[g], placed.data[e]))
                ++e;
            // Where the labels stand now, in the order of their values.
            starts.clear();
            group.clear();
            bool inOrder = true;
            for (int m = g; m < e; ++m) {
                int i = placed.data[m];
                int64_t at = alongMin(labels.data[i].page, labels.data[i].across)
                             + out->shift.data[positionOf.data[i]];
                if (!starts.append(at) || !group.append(i))
                    return false;
                inOrder = inOrder && (m == g || starts.data[m - g - 1] <= at);
            }
            if (!inOrder) {
                std::sort(starts.data, starts.data + starts.count);
                std::sort(group.data, group.data + group.count);
                // The labels of a category may stand at different places
                // across the axis (beside their markers, above them): the
                // places dealt out must keep them apart too.
                dealt.clear();
                bool clear = true;
                for (int m = g; m < e && clear; ++m) {
                    int i = placed.data[m];
                    FGRect const& page = labels.data[i].page;
                    bool across = labels.data[i].across;
                    FGRect const b = shifted(page, across, starts.data[m - g] - alongMin(page, across));
                    clear = !meetsAny(i, b, group) && dealt.append(b);
                    for (int k = 0; k + 1 < dealt.count && clear; ++k)
                        clear = !boxesMeet(b, dealt.data[k]);
                }
                for (int m = g; m < e && clear; ++m) {
                    int i = placed.data[m];
                    int64_t shift = starts.data[m - g] - alongMin(labels.data[i].page, labels.data[i].across);
                    int64_t& kept = out->shift.data[positionOf.data[i]];
                    out->moved += (shift < 0 ? -shift : shift) - (kept < 0 ? -kept : kept);
                    kept = shift;
                    if (!this->place(i, shift))
                        return false;
                }
                out->unordered += clear ? 0 : e - g;
            }
            g = e;
        }
        return true;
    }
};

} // namespace

bool fcPlaceValueLabels(ZBTArray<FCLabelBox> const& labels, ZBTArray<FCMarkBox> const& marks, FGRect const& plot,
                        ZBTArray<int64_t>* shift, ZBTArray<char>* hidden)
{
    int const n = labels.count;
    shift->setSize(n);
    hidden->setSize(n);
    ZBTArray<Work> work;
    work.setSize(n);
    if (shift->count != n || hidden->count != n || work.count != n)
        return false;
    // The span that holds every box, and the labels' usual size.
    FGRect span = plot;
    int64_t widths = 0;
    int64_t heights = 0;
    bool anyAcross = false;
    for (int i = 0; i < n; ++i) {
        FCLabelBox const& label = labels.data[i];
        shift->data[i] = 0;
        hidden->data[i] = 0;
        Work& w = work.data[i];
        w.fixed = true;
        w.middle = alongMiddle(label.page, label.across);
        w.anchor = isBox(label.own) ? alongMiddle(label.own, label.across) : w.middle;
        w.outward = w.middle < w.anchor ? -1 : 1;
        span.unite(label.page);
        widths += int64_t(label.page.xmax) - label.page.xmin;
        heights += int64_t(label.page.ymax) - label.page.ymin;
    }
    for (int i = 0; i < marks.count; ++i)
        span.unite(marks.data[i].box);
    int64_t const unitX = n > 0 ? widths / n + 1 : 1;
    int64_t const unitY = n > 0 ? heights / n + 1 : 1;

    // Which labels meet another label or another series' marker: boxes 0
    // to n - 1 are the labels, the markers follow.
    FCCellIndex all;
    ZBTArray<int> seen;
    seen.setSize(n + marks.count);
    if (seen.count != n + marks.count || !all.start(span, seen.count, unitX, unitY))
        return false;
    for (int k = 0; k < seen.count; ++k) {
        seen.data[k] = -1;
        if (!all.add(k, k < n ? labels.data[k].page : marks.data[k - n].box))
            return false;
    }
    ZBTArray<int> moving;
    for (int i = 0; i < n; ++i) {
        if (!zbBudgetStep())
            return false;
        FCLabelBox const& label = labels.data[i];
        bool meets = all.any(label.page, seen, i, [&](int k) {
            if (k == i)
                return false;
            if (k < n)
                return boxesMeet(label.page, labels.data[k].page);
            return marks.data[k - n].series != label.series && boxesMeet(label.page, marks.data[k - n].box);
        });
        work.data[i].fixed = !meets;
        anyAcross = anyAcross || (meets && label.across);
        if (meets && !moving.append(i))
            return false;
    }
    if (moving.count == 0)
        return true;

    MarkColumns upright;
    MarkColumns sideways;
    ZBTArray<FCMarkBox> none;
    if (!upright.build(marks, false, span, unitX) || !sideways.build(anyAcross ? marks : none, true, span, unitY))
        return false;
    Placer placer(labels, work, plot, span, unitX, unitY, upright, sideways);
    if (!placer.start())
        return false;

    // The groups: labels of two groups never meet wherever they move along
    // their axes. (Labels moving along both axes make one group.)
    bool bothAxes = false;
    for (int m = 1; m < moving.count; ++m)
        bothAxes = bothAxes || labels.data[moving.data[m]].across != labels.data[moving.data[0]].across;
    std::sort(moving.data, moving.data + moving.count, [&](int a, int b) {
        bool across = labels.data[a].across;
        if (across != labels.data[b].across)
            return !across;
        if (crossMin(labels.data[a].page, across) != crossMin(labels.data[b].page, across))
            return crossMin(labels.data[a].page, across) < crossMin(labels.data[b].page, across);
        return a < b;
    });
    ZBTArray<int> group;
    Outcome outcomes[2];
    for (int g = 0; g < moving.count;) {
        bool across = labels.data[moving.data[g]].across;
        int64_t reach = crossMax(labels.data[moving.data[g]].page, across);
        int e = g + 1;
        for (; e < moving.count; ++e) {
            FGRect const& page = labels.data[moving.data[e]].page;
            if (!bothAxes && (labels.data[moving.data[e]].across != across || crossMin(page, across) >= reach))
                break;
            reach = std::max(reach, crossMax(page, across));
        }
        group.clear();
        for (int m = g; m < e; ++m) {
            if (!group.append(moving.data[m]))
                return false;
        }
        int best = -1;
        for (int way = 0; way < (group.count > 1 ? 3 : 1); ++way) {
            auto key = [&](int i) {
                Work const& w = work.data[i];
                return way == 0 ? w.outward * w.middle : way == 1 ? w.anchor : -w.anchor;
            };
            std::stable_sort(group.data, group.data + group.count, [&](int a, int b) { return key(a) < key(b); });
            int slot = best == 0 ? 1 : 0;
            if (!placer.run(group, &outcomes[slot]))
                return false;
            if (best >= 0 && !outcomes[slot].betterThan(outcomes[best]))
                continue;
            best = slot;
            for (int m = 0; m < group.count; ++m) {
                shift->data[group.data[m]] = outcomes[slot].shift.data[m];
                hidden->data[group.data[m]] = outcomes[slot].hidden.data[m];
            }
        }
        g = e;
    }
    return true;
}
