// The columns of markers, placed labels and value points. A crowd of
// series puts hundreds of boxes in one column; kept sorted (and the
// markers merged where they meet), a label's question reads the few that
// stand near the place it asks about.
#include "chart/layout/value_label_columns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Groups the marks into columns of equal cross extent, each with its entries sorted by middle, its
// merged blocks and its running extremes. The arrays grow as it goes, so a false return, when an
// array or the index cannot be set up, leaves them partly filled and not fit for questions.
bool FCMarkColumns::build(ZBTArray<FCMarkBox> const& marks, bool across, FGRect const& span, int64_t unit)
{
    ZBTArray<int> order;
    if (!fcCountUp(marks.count, &order))
        return false;
    // Each edge becomes a double before the sum, so large coordinates do not overflow and halves
    // are kept: 3 to 4 has its middle at 3.5.
    auto middleOf = [&](FGRect const& r) { return (double(fcAlongMin(r, across)) + double(fcAlongMax(r, across))) / 2; };
    // Cross extent comes first, so that equal columns lie side by side for the grouping below. The
    // middle comes last, which gives each column the order that entriesOf and sides search by.
    std::sort(order.data, order.data + order.count, [&](int a, int b) {
        FGRect const& p = marks.data[a].box;
        FGRect const& q = marks.data[b].box;
        if (fcCrossMin(p, across) != fcCrossMin(q, across))
            return fcCrossMin(p, across) < fcCrossMin(q, across);
        if (fcCrossMax(p, across) != fcCrossMax(q, across))
            return fcCrossMax(p, across) < fcCrossMax(q, across);
        return middleOf(p) < middleOf(q);
    });
    ZBTArray<Entry> byMin;
    for (int g = 0; g < order.count;) {
        FGRect const& head = marks.data[order.data[g]].box;
        int e = g + 1;
        while (e < order.count && fcCrossMin(marks.data[order.data[e]].box, across) == fcCrossMin(head, across)
               && fcCrossMax(marks.data[order.data[e]].box, across) == fcCrossMax(head, across))
            ++e;
        Column column{fcCrossMin(head, across), fcCrossMax(head, across), entries.count, e - g, blocks.count, 0, 0};
        for (int m = g; m < e; ++m) {
            FCMarkBox const& mark = marks.data[order.data[m]];
            FGRect const& box = mark.box;
            if (!entries.append(Entry{fcAlongMin(box, across), fcAlongMax(box, across), middleOf(box), mark.series}))
                return false;
            // The longest entry bounds how far an entry's middle can lie from a place it touches;
            // entriesOf depends on it.
            column.longest = std::max(column.longest, fcAlongMax(box, across) - fcAlongMin(box, across));
        }
        // The blocks: the column's entries by their start, united where
        // one starts before the last ends.
        byMin.count = 0;
        for (int m = column.first; m < entries.count; ++m) {
            if (!byMin.append(entries.data[m]))
                return false;
        }
        // A copy is sorted, because the entries themselves must stay in order of their middles.
        std::sort(byMin.data, byMin.data + byMin.count, [](Entry const& a, Entry const& b) { return a.min < b.min; });
        for (int m = 0; m < byMin.count; ++m) {
            Entry const& entry = byMin.data[m];
            // Touching entries unite too: 0 to 10, 10 to 20 and 25 to 30 make the blocks 0 to 20
            // and 25 to 30. The count test keeps the first entry of a column from joining the last
            // block of the column before.
            if (column.blocks > 0 && entry.min <= blocks.data[blocks.count - 1].max) {
                Block& last = blocks.data[blocks.count - 1];
                // An entry may lie wholly inside the block, so the end only moves outwards.
                last.max = std::max(last.max, entry.max);
                ++last.count;
                continue;
            }
            if (!blocks.append(Block{entry.min, entry.max, 1}))
                return false;
            ++column.blocks;
        }
        if (!columns.append(column))
            return false;
        g = e;
    }
    greatestMax.setSize(entries.count);
    leastMin.setSize(entries.count);
    // A size that was not reached means the memory was not there.
    if (greatestMax.count != entries.count || leastMin.count != entries.count)
        return false;
    // Order by middle is not order by edge, since a long entry can reach past later ones. So each
    // entry also holds the greatest end up to it and the least start from it on, within its
    // column. For 0 to 100 followed by 55 to 57, the greatest end is 100 at both.
    for (int c = 0; c < columns.count; ++c) {
        int first = columns.data[c].first;
        int end = first + columns.data[c].count;
        for (int m = first; m < end; ++m)
            greatestMax.data[m] =
                std::max(m > first ? greatestMax.data[m - 1] : entries.data[m].max, entries.data[m].max);
        for (int m = end - 1; m >= first; --m)
            leastMin.data[m] = std::min(m + 1 < end ? leastMin.data[m + 1] : entries.data[m].min, entries.data[m].min);
    }
    seen.setSize(columns.count);
    // The index covers the cross direction, which is y when across is set and x otherwise, and
    // holds each column under its cross extent.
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

// A binary search on the block ends, which rise because the blocks of a column are sorted and
// apart. A block ending exactly at a is passed over: with ends 20 and 30, a = 20 gives the second.
// When none is left the result points just past the column's blocks, so it must be compared before
// it is read.
FCMarkColumns::Block const* FCMarkColumns::firstBlockAfter(Column const& column, int64_t a) const
{
    Block const* first = blocks.data + column.firstBlock;
    return std::upper_bound(first, first + column.blocks, a, [](int64_t v, Block const& b) { return v < b.max; });
}

void FCMarkColumns::entriesOf(Column const& column, Block const& block, int64_t a, int64_t b, int* first,
                              int* end) const
{
    // Blocks are apart, so the entries whose middle lies within one are
    // its own; one that meets a..b has its middle no farther from it than
    // half the longest entry.
    double const lo = std::max(double(block.min), double(a) - double(column.longest) / 2 - 1);
    // With a block from 0 to 200, a longest entry of 40 and a..b from 100 to 120, middles from 79
    // to 141 are taken. That may include entries that miss a..b, such as 70 to 90, so each still
    // has to be tested. The indices given back count from the start of entries, not of the column.
    double const hi = std::min(double(block.max), double(b) + double(column.longest) / 2 + 1);
    Entry const* from = entries.data + column.first;
    Entry const* to = from + column.count;
    *first = int(std::lower_bound(from, to, lo, [](Entry const& e, double v) { return e.middle < v; }) - entries.data);
    *end = int(std::upper_bound(from, to, hi, [](double v, Entry const& e) { return v < e.middle; }) - entries.data);
    // Where a..b lies far from the block, lo can pass hi and the two searches cross; the range is
    // then made empty.
    if (*end < *first)
        *end = *first;
}

// Narrows the range of starts open to a box of the given size, so lo and hi must hold limits on
// entry. With the anchor at 50, size 10, a neighbour ending at 40 and one starting at 70, the
// range becomes 40 to 60. An entry whose middle is exactly the anchor counts on neither side. lo
// may end above hi, when there is no room.
void FCMarkColumns::sides(Column const& column, double anchor, int32_t series, int64_t size, int64_t* lo,
                          int64_t* hi) const
{
    Entry const* first = entries.data + column.first;
    Entry const* end = first + column.count;
    // The last entry before the anchor and the first beyond it, of
    // another series.
    int before =
        int(std::lower_bound(first, end, anchor, [](Entry const& e, double v) { return e.middle < v; }) - entries.data)
        - 1;
    while (before >= column.first && entries.data[before].series == series)
        --before;
    if (before >= column.first)
        *lo = std::max(*lo, greatestMax.data[before]);
    // Skips the run of own entries next to the anchor in the same way. The limit is then the least
    // start from there on, as a later entry may begin earlier; size is taken off because hi bounds
    // the box's start, not its end.
    int beyond =
        int(std::upper_bound(first, end, anchor, [](double v, Entry const& e) { return v < e.middle; }) - entries.data);
    while (beyond < column.first + column.count && entries.data[beyond].series == series)
        ++beyond;
    if (beyond < column.first + column.count)
        *hi = std::min(*hi, leastMin.data[beyond] - size);
}

// Gives each column a fixed stretch of one shared array: capacities 2, 0 and 3 start at 0, 2 and
// 2, with 5 slots in all. It must succeed before place is called.
bool FCLabelShelves::start(ZBTArray<int> const& capacities)
{
    int const n = capacities.count;
    firsts.setSize(n);
    fills.setSize(n);
    if (firsts.count != n || fills.count != n)
        return false;
    int total = 0;
    for (int c = 0; c < n; ++c) {
        firsts.data[c] = total;
        fills.data[c] = 0;
        total += capacities.data[c];
    }
    slots.setSize(total);
    touched.count = 0;
    // Reserving one place per column lets place add to touched without a check, since a column is
    // added only when its first label arrives.
    return slots.count == total && touched.reserve(n);
}

// Keeps the labels of a column sorted by their start; equal starts keep the order they came in. A
// full column returns false and is left unchanged.
bool FCLabelShelves::place(int column, int64_t from, int64_t to, int label)
{
    int const next = column + 1 < firsts.count ? firsts.data[column + 1] : slots.count;
    int const fill = fills.data[column];
    Slot* first = slots.data + firsts.data[column];
    if (firsts.data[column] + fill >= next)
        return false;
    Slot* at = std::upper_bound(first, first + fill, from, [](int64_t v, Slot const& s) { return v < s.from; });
    // The test above left at least one free slot, so the shift stays within the column's stretch.
    // Slots are moved as raw bytes and must stay plain data.
    memmove(at + 1, at, size_t(first + fill - at) * sizeof(Slot));
    *at = Slot{from, to, label};
    if (fill == 0)
        touched.data[touched.count++] = column;
    fills.data[column] = fill + 1;
    return true;
}

// Resets only the columns that were used, so the cost follows the labels placed and not the number
// of columns. The capacities stay, and place can be called again without start.
void FCLabelShelves::empty()
{
    for (int k = 0; k < touched.count; ++k)
        fills.data[touched.data[k]] = 0;
    touched.count = 0;
}

// The three arrays run in parallel, one item for each label, so categories and crosses must be at
// least as long as labels. Points that share direction, cross position and category form one
// column.
bool FCValuePoints::build(ZBTArray<int> const& categories, ZBTArray<FCLabelBox> const& labels,
                          ZBTArray<int64_t> const& crosses)
{
    int const n = labels.count;
    ZBTArray<int> order;
    if (!fcCountUp(n, &order))
        return false;
    // nearestOwn searches the columns by across and then cross, and the points of a column by
    // value, so this order must match its comparisons.
    std::sort(order.data, order.data + n, [&](int a, int b) {
        if (labels.data[a].across != labels.data[b].across)
            return labels.data[a].across < labels.data[b].across;
        if (crosses.data[a] != crosses.data[b])
            return crosses.data[a] < crosses.data[b];
        if (categories.data[a] != categories.data[b])
            return categories.data[a] < categories.data[b];
        return labels.data[a].value < labels.data[b].value;
    });
    for (int m = 0; m < n; ++m) {
        int const i = order.data[m];
        bool const same = m > 0 && columns.count > 0 && columns.data[columns.count - 1].across == labels.data[i].across
                          && columns.data[columns.count - 1].cross == crosses.data[i]
                          && columns.data[columns.count - 1].category == categories.data[i];
        if (!same && !columns.append(Column{crosses.data[i], labels.data[i].across, categories.data[i], points.count, 0}))
            return false;
        if (!points.append(Point{labels.data[i].value}))
            return false;
        // The column was appended with a count of 0, so a new and a continued column are counted
        // alike.
        ++columns.data[columns.count - 1].count;
    }
    return true;
}

// Tells whether the nearest point of the label's own category is no farther from the box than the
// nearest of another category, give or take slack. Distances run to the box's edge and are 0
// inside it.
bool FCValuePoints::nearestOwn(FGRect const& box, bool across, int category, int64_t ownCross, int64_t ownAlong,
                               int64_t slack) const
{
    int64_t const c0 = fcCrossMin(box, across);
    int64_t const c1 = fcCrossMax(box, across);
    int64_t const a0 = fcAlongMin(box, across);
    int64_t const a1 = fcAlongMax(box, across);
    auto squared = [&](int64_t cross, int64_t along) {
        double dx = double(cross < c0 ? c0 - cross : cross > c1 ? cross - c1 : 0);
        double dy = double(along < a0 ? a0 - along : along > a1 ? along - a1 : 0);
        return dx * dx + dy * dy;
    };
    // Its own point bounds the search: a point farther across than it
    // cannot be nearer.
    double own = squared(ownCross, ownAlong);
    // With a box from 100 to 140 across and its own point 30 beyond it at 170, the reach is 31 and
    // columns from 69 to 171 are looked at.
    double const reach = std::sqrt(own) + 1;
    // Starts just beyond the own distance, so that with no other category in reach the answer is
    // yes for a slack of 0 or more.
    double other = own + 1;
    Column const* first = columns.data;
    Column const* end = first + columns.count;
    Column const* from = std::lower_bound(first, end, Column{int64_t(double(c0) - reach), across, 0, 0, 0},
                                          [](Column const& a, Column const& b) {
                                              return a.across != b.across ? a.across < b.across : a.cross < b.cross;
                                          });
    for (Column const* c = from; c < end && c->across == across && double(c->cross) <= double(c1) + reach; ++c) {
        Point const* p0 = points.data + c->first;
        Point const* p1 = p0 + c->count;
        // The point nearest along the box: the first at or past its start,
        // and the one before.
        Point const* at = std::lower_bound(p0, p1, a0, [](Point const& p, int64_t v) { return p.along < v; });
        double nearest = own + 1;
        if (at < p1)
            nearest = squared(c->cross, at->along);
        if (at > p0)
            nearest = std::min(nearest, squared(c->cross, (at - 1)->along));
        if (c->category == category)
            own = std::min(own, nearest);
        else
            other = std::min(other, nearest);
    }
    // The roots are taken before slack is added, as slack is a length: own 5 and other 4 pass with
    // a slack of 1 and fail with 0.
    return std::sqrt(own) <= std::sqrt(other) + double(slack);
}
