// The columns that placing value labels asks (value_label_places.cpp):
// boxes that stand at one span across a value axis, kept sorted along it,
// so that a label asks what stands near a position by a search rather than
// by a look at every box of its column.
//
// FCMarkColumns: the markers, a column per span across the axis, each
// sorted along it and merged into blocks where they meet or touch.
// FCLabelShelves: the labels placed, a column per span across the axis,
// each column's labels sorted along it (they never meet each other).
// FCValuePoints: where the labels' values stand, a column per category and
// position across the axis, sorted along it.
//
// Positions are twips on the page; "along" is the labels' value axis (x
// for labels that move across, else y), "across" the other. Storage comes
// from the allocation hooks; a method that cannot grow it answers false.
#ifndef KLV_CHART_LAYOUT_VALUE_LABEL_COLUMNS_H
#define KLV_CHART_LAYOUT_VALUE_LABEL_COLUMNS_H

#include <cstdint>

#include "base/tarray.h"
#include "chart/layout/box_index.h"
#include "chart/layout/value_label_places.h"
#include "scene/geometry.h"

// A box's span along the axis of labels that move along x (across) or y,
// and across it.
inline int64_t fcAlongMin(FGRect const& r, bool across)
{
    return across ? r.xmin : r.ymin;
}
inline int64_t fcAlongMax(FGRect const& r, bool across)
{
    return across ? r.xmax : r.ymax;
}
inline int64_t fcCrossMin(FGRect const& r, bool across)
{
    return across ? r.ymin : r.xmin;
}
inline int64_t fcCrossMax(FGRect const& r, bool across)
{
    return across ? r.ymax : r.xmax;
}

// Fills order with 0 up to n - 1, to be sorted; false when memory runs
// out.
inline bool fcCountUp(int n, ZBTArray<int>* order)
{
    order->setSize(n);
    if (order->count != n)
        return n <= 0;
    for (int i = 0; i < n; ++i)
        order->data[i] = i;
    return true;
}

class FCMarkColumns {
public:
    struct Column {
        int64_t c0, c1;  // the span across the axis
        int first;       // its first entry
        int count;       // its entries
        int firstBlock;  // its first block
        int blocks;      // its blocks
        int64_t longest; // the longest of its entries along the axis
    };
    struct Entry {
        int64_t min, max; // along the axis
        double middle;
        int32_t series;
    };
    // Entries that meet or touch along the axis, united.
    struct Block {
        int64_t min, max; // along the axis
        int count;        // the entries it unites
    };
    ZBTArray<Column> columns;
    ZBTArray<Entry> entries;       // by column, each sorted by middle
    ZBTArray<Block> blocks;        // by column, each sorted along the axis
    ZBTArray<int64_t> greatestMax; // per entry the greatest max of its column's entries up to it
    ZBTArray<int64_t> leastMin;    // per entry the least min of its column's entries from it on

    // The columns of marks for labels that move along x (across) or y,
    // span holding every box and unit the usual size of a label across
    // the axis; false when memory runs out.
    bool build(ZBTArray<FCMarkBox> const& marks, bool across, FGRect const& span, int64_t unit);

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

    // Calls visit(block) for the blocks of column that meet a..b.
    template <typename Visit>
    void blocksWithin(Column const& column, int64_t a, int64_t b, Visit visit) const
    {
        Block const* end = blocks.data + column.firstBlock + column.blocks;
        for (Block const* k = firstBlockAfter(column, a); k < end && k->min < b; ++k)
            visit(*k);
    }

    // The entries of column whose middle lies within block and that may
    // meet a..b: from *first to before *end.
    void entriesOf(Column const& column, Block const& block, int64_t a, int64_t b, int* first, int* end) const;

    // The bounds a label of series whose value stands at anchor, size
    // long along the axis, keeps to stay on its value's side of every
    // other series' marker of the column: below those before the anchor
    // (*lo), before those beyond it (*hi).
    void sides(Column const& column, double anchor, int32_t series, int64_t size, int64_t* lo, int64_t* hi) const;

private:
    FCSpanIndex index;
    ZBTArray<int> seen;
    int stamp = 0;

    // The first block of column whose max lies beyond a.
    Block const* firstBlockAfter(Column const& column, int64_t a) const;
};

class FCLabelShelves {
public:
    // A label placed: its span along the axis and its index.
    struct Slot {
        int64_t from, to;
        int label;
    };

    // Room for the columns' labels: capacities holds per column the labels
    // it may take. False when memory runs out.
    bool start(ZBTArray<int> const& capacities);
    // Places label in column, standing at from..to along the axis. False
    // when the column is full.
    bool place(int column, int64_t from, int64_t to, int label);
    // Takes every label placed away.
    void empty();
    // Calls visit(slot) for the labels of column that meet a..b.
    template <typename Visit>
    void within(int column, int64_t a, int64_t b, Visit visit) const
    {
        Slot const* first = slots.data + firsts.data[column];
        Slot const* end = first + fills.data[column];
        // Labels of a column never meet: sorted by from, they are sorted
        // by to as well.
        int lo = 0, hi = int(end - first);
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (first[mid].to <= a)
                lo = mid + 1;
            else
                hi = mid;
        }
        for (Slot const* s = first + lo; s < end && s->from < b; ++s)
            visit(*s);
    }

private:
    ZBTArray<Slot> slots;  // by column
    ZBTArray<int> firsts;  // per column its first slot
    ZBTArray<int> fills;   // per column its labels placed
    ZBTArray<int> touched; // the columns that hold labels
};

class FCValuePoints {
public:
    // The points of the labels' values: per label its category (dense),
    // orientation, position across the axis and value along it. False when
    // memory runs out.
    bool build(ZBTArray<int> const& categories, ZBTArray<FCLabelBox> const& labels, ZBTArray<int64_t> const& crosses);
    // Whether box (a label of category, moving along x when across, whose
    // own value stands at ownCross, ownAlong) stands nearer to a point of
    // its category than to every point of another, or no more than slack
    // twips farther.
    bool nearestOwn(FGRect const& box, bool across, int category, int64_t ownCross, int64_t ownAlong,
                    int64_t slack) const;

private:
    struct Point {
        int64_t along;
    };
    struct Column {
        int64_t cross; // where its points stand across the axis
        bool across;   // the orientation of their labels
        int category;
        int first;     // its first point
        int count;
    };
    ZBTArray<Point> points; // by column, sorted along the axis
    ZBTArray<Column> columns; // sorted by orientation, then across the axis
};

#endif
