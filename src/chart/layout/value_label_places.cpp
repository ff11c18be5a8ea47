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
// Where a label may go is bounded before anything is placed: inside the
// plot, on its side of its column, and no farther from its value than the
// labels of its category take stacked (its distance where its plot put it
// and the sizes of the category's other labels along the axis), so that a
// label stands beside its value or not at all. The labels of one category
// that stand across from each other stand in the order of their values.
//
// The labels that stand inside the plot and meet nothing (no other label,
// no other series' marker, no label of their category out of order) stay
// and are placed first. The others fall into groups that stand apart
// across their axes, and each group is placed label by label in three
// orders, the best outcome kept: from the values outward (the labels
// above their values from the lowest up, those below from the highest
// down), which moves each label only as far as the labels nearer its
// value push it; and down and up the page. Each label is placed after the
// placed labels of its category whose values come before its own and
// before those whose values come after, and where it can on its value's
// side of every other series' marker; where the sides leave no place it
// gives them up; where its bounds leave no place, it is hidden.
//
// The boxes are found through indexes of the span across the axis, and the
// markers of one category come in one sorted column, so that a crowd of
// series costs a search per label, not a look at every other.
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

// Whether the spans of a and b across the axis overlap.
bool crossMeet(FGRect const& a, FGRect const& b, bool across)
{
    return crossMin(a, across) < crossMax(b, across) && crossMin(b, across) < crossMax(a, across);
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
    if (v < alongMin(r, across))
        return alongMin(r, across) - v;
    if (v > alongMax(r, across))
        return v - alongMax(r, across);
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
// so that a label among a crowd of series' markers reads them and its
// nearest neighbours at once.
class MarkColumns {
public:
    struct Column {
        int64_t c0, c1;  // the span across the axis
        int first;       // its first entry
        int count;       // its entries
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
        for (int g = 0; g < order.count;) {
            FGRect const& head = marks.data[order.data[g]].box;
            int e = g + 1;
            while (e < order.count && crossMin(marks.data[order.data[e]].box, across) == crossMin(head, across)
                   && crossMax(marks.data[order.data[e]].box, across) == crossMax(head, across))
                ++e;
            Column column{crossMin(head, across), crossMax(head, across), entries.count, e - g};
            for (int m = g; m < e; ++m) {
                FCMarkBox const& mark = marks.data[order.data[m]];
                FGRect const& box = mark.box;
                if (!entries.append(Entry{alongMin(box, across), alongMax(box, across), alongMiddle(box, across),
                                          mark.series}))
                    return false;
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
    FGRect box;    // where its plot put it, moved across into the plot
    int64_t lo;    // the least start of its box along its axis it may take
    int64_t hi;    // and the greatest
    int category;  // its category among all the labels' (dense)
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

// Places groups of moving labels, each in a given order, among the fixed
// labels and the markers.
class Placer {
public:
    Placer(ZBTArray<FCLabelBox> const& labels_, ZBTArray<Work> const& work_, FGRect const& span_, int64_t unitX_,
           int64_t unitY_, MarkColumns& upright_, MarkColumns& sideways_)
        : labels(labels_), work(work_), span(span_), unitX(unitX_), unitY(unitY_), upright(upright_),
          sideways(sideways_)
    {
    }

    // Places the fixed labels; false when memory runs out.
    bool start()
    {
        int const n = labels.count;
        boxes.setSize(n);
        seen.setSize(n);
        if (boxes.count != n || seen.count != n)
            return false;
        if (!baseX.start(span.xmin, span.xmax, n, unitX) || !baseY.start(span.ymin, span.ymax, n, unitY))
            return false;
        for (int i = 0; i < n; ++i) {
            boxes.data[i] = work.data[i].box;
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
        out->astray = 0;
        out->moved = 0;
        if (!runX.start(span.xmin, span.xmax, n, unitX) || !runY.start(span.ymin, span.ymax, n, unitY))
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
            if (stage < 0) {
                ++out->hiddenCount;
                continue;
            }
            Work const& w = work.data[i];
            int64_t const shift = at - alongMin(w.box, labels.data[i].across);
            FGRect const box = shifted(w.box, labels.data[i].across, shift);
            boxes.data[i] = box;
            if (!runX.add(i, box.xmin, box.xmax) || !runY.add(i, box.ymin, box.ymax))
                return false;
            out->shift.data[m] = shift;
            out->hidden.data[m] = 0;
            out->astray += stage == 1 ? 1 : 0;
            out->moved += shift < 0 ? -shift : shift;
        }
        return true;
    }

private:
    ZBTArray<FCLabelBox> const& labels;
    ZBTArray<Work> const& work;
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
    ZBTArray<Gap> gaps;

    // Calls visit(k) once for every label placed whose span across the
    // axis (across: along y) may meet c0..c1.
    template <typename Visit>
    void findLabels(bool across, int64_t c0, int64_t c1, Visit visit)
    {
        int now = stamp++;
        (across ? baseY : baseX).find(c0, c1, seen, now, visit);
        (across ? runY : runX).find(c0, c1, seen, now, visit);
    }

    // The position along its axis that label i takes, into *at: 0 when no
    // other series' value stands between it and its own, 1 when it gives
    // that up, -1 when no place is left.
    int search(int i, int64_t* at)
    {
        FCLabelBox const& label = labels.data[i];
        Work const& w = work.data[i];
        bool const across = label.across;
        FGRect const& box = w.box;
        int64_t const start = alongMin(box, across);
        int64_t const size = alongMax(box, across) - start;
        int64_t const c0 = crossMin(box, across);
        int64_t const c1 = crossMax(box, across);
        int64_t orderLo = w.lo;
        int64_t orderHi = w.hi;
        int64_t sideLo = w.lo;
        int64_t sideHi = w.hi;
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
            // The labels of a category keep the order of their values.
            if (labels.data[j].across != across || work.data[j].category != w.category
                || labels.data[j].value == label.value)
                return;
            if (labels.data[j].value < label.value)
                orderLo = std::max<int64_t>(orderLo, alongMax(other, across));
            else
                orderHi = std::min<int64_t>(orderHi, alongMin(other, across) - size);
        });
        // The markers; its own value's marker (the one of its series around
        // its value) too, unless it stood on it from the start, as a label
        // beside its marker may by a stroke's width.
        bool const hasOwn = isBox(label.own);
        double const ownAlong = hasOwn ? alongMiddle(label.own, across) : 0.0;
        double const ownCross = hasOwn ? (double(crossMin(label.own, across)) + crossMax(label.own, across)) / 2 : 0.0;
        (across ? sideways : upright).find(c0, c1, [&](MarkColumns::Column const& column) {
            MarkColumns const& marks = across ? sideways : upright;
            bool const ownColumn = hasOwn && column.c0 <= ownCross && ownCross <= column.c1;
            for (int m = column.first; m < column.first + column.count; ++m) {
                MarkColumns::Entry const& mark = marks.entries.data[m];
                bool const mine =
                    ownColumn && mark.series == label.series && mark.min <= ownAlong && ownAlong <= mark.max;
                if (!mine || !(start < mark.max && mark.min < start + size))
                    keepOff(mark.min, mark.max);
            }
            marks.sides(column, double(label.value), label.series, size, &sideLo, &sideHi);
        });
        // Where the sides leave no place, they give way.
        if (nearestFree(gaps, std::max(orderLo, sideLo), std::min(orderHi, sideHi), start, w.outward, at))
            return 0;
        if (nearestFree(gaps, orderLo, orderHi, start, w.outward, at))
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
    for (int i = 0; i < n; ++i) {
        if (!order.append(i))
            return false;
    }
    std::sort(order.data, order.data + n, [&](int a, int b) {
        FCLabelBox const& p = labels.data[a];
        FCLabelBox const& q = labels.data[b];
        if (p.across != q.across)
            return p.across < q.across;
        if (p.category != q.category)
            return p.category < q.category;
        if (crossMin(work.data[a].box, p.across) != crossMin(work.data[b].box, q.across))
            return crossMin(work.data[a].box, p.across) < crossMin(work.data[b].box, q.across);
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
                   && (label.category >= 0 || crossMin(box, label.across) < reach);
        }
        if (!same) {
            ++next;
            reach = crossMax(box, label.across);
        }
        reach = std::max(reach, crossMax(box, label.across));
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
        // Across, into the plot, by at most half its width.
        bool const across = label.across;
        int64_t const width = crossMax(label.page, across) - crossMin(label.page, across);
        int64_t into = 0;
        if (crossMin(label.page, across) < crossMin(plot, across))
            into = crossMin(plot, across) - crossMin(label.page, across);
        else if (crossMax(label.page, across) > crossMax(plot, across))
            into = crossMax(plot, across) - crossMax(label.page, across);
        if (width > crossMax(plot, across) - crossMin(plot, across) || 2 * (into < 0 ? -into : into) > width) {
            w.out = true;
        } else if (into != 0) {
            w.box = shifted(label.page, across, into, true);
            moves->data[i].across = into;
        }
        double const middle = alongMiddle(w.box, across);
        w.outward = middle < double(label.value) ? -1 : 1;
        span.unite(w.box);
        span.unite(label.page);
        widths += int64_t(label.page.xmax) - label.page.xmin;
        heights += int64_t(label.page.ymax) - label.page.ymin;
    }
    for (int i = 0; i < marks.count; ++i)
        span.unite(marks.data[i].box);
    int64_t const unitX = n > 0 ? widths / n + 1 : 1;
    int64_t const unitY = n > 0 ? heights / n + 1 : 1;

    // The labels' categories and the room each category's labels take
    // stacked along their axis.
    int categories = 0;
    if (!numberCategories(labels, work, &categories))
        return false;
    ZBTArray<int64_t> stacked;
    stacked.setSize(categories);
    if (stacked.count != categories)
        return false;
    for (int c = 0; c < categories; ++c)
        stacked.data[c] = 0;
    for (int i = 0; i < n; ++i)
        stacked.data[work.data[i].category] +=
            alongMax(labels.data[i].page, labels.data[i].across) - alongMin(labels.data[i].page, labels.data[i].across);

    // Where each label may stand along its axis: inside the plot, beside
    // its column, no farther from its value than its category's labels
    // take stacked.
    for (int i = 0; i < n; ++i) {
        FCLabelBox const& label = labels.data[i];
        Work& w = work.data[i];
        bool const across = label.across;
        int64_t const start = alongMin(w.box, across);
        int64_t const size = alongMax(w.box, across) - start;
        int64_t const reach = distanceTo(w.box, across, label.value) + stacked.data[w.category] - size;
        w.lo = std::max<int64_t>(alongMin(plot, across), int64_t(label.value) - reach - size);
        w.hi = std::min<int64_t>(alongMax(plot, across) - size, int64_t(label.value) + reach);
        if (label.body && isBox(label.own) && !boxesMeet(w.box, label.own) && crossMeet(w.box, label.own, across)) {
            if (alongMax(w.box, across) <= alongMin(label.own, across))
                w.hi = std::min(w.hi, alongMin(label.own, across) - size);
            else
                w.lo = std::max(w.lo, alongMax(label.own, across));
        }
        w.out = w.out || w.lo > w.hi;
    }

    // Which labels meet another label or another series' marker: boxes 0
    // to n - 1 are the labels, the markers follow.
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
        int64_t const start = alongMin(w.box, label.across);
        bool meets = start < w.lo || start > w.hi;
        meets = meets || all.any(w.box, seen, i, [&](int k) {
            if (k == i)
                return false;
            if (k < n)
                return !work.data[k].out && boxesMeet(w.box, work.data[k].box);
            return marks.data[k - n].series != label.series && boxesMeet(w.box, marks.data[k - n].box);
        });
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
                bool const before = alongMin(work.data[j].box, a.across) < alongMin(work.data[i].box, a.across);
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

    MarkColumns upright;
    MarkColumns sideways;
    ZBTArray<FCMarkBox> none;
    if (!upright.build(marks, false, span, unitX) || !sideways.build(anyAcross ? marks : none, true, span, unitY))
        return false;
    Placer placer(labels, work, span, unitX, unitY, upright, sideways);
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
        if (crossMin(work.data[a].box, across) != crossMin(work.data[b].box, across))
            return crossMin(work.data[a].box, across) < crossMin(work.data[b].box, across);
        return a < b;
    });
    ZBTArray<int> group;
    Outcome outcomes[2];
    for (int g = 0; g < moving.count;) {
        bool across = labels.data[moving.data[g]].across;
        int64_t reach = crossMax(work.data[moving.data[g]].box, across);
        int e = g + 1;
        for (; e < moving.count; ++e) {
            int const i = moving.data[e];
            if (!bothAxes && (labels.data[i].across != across || crossMin(work.data[i].box, across) >= reach))
                break;
            reach = std::max(reach, crossMax(work.data[i].box, across));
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
