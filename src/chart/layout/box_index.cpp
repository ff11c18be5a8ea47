// The box indexes: buckets and cells are sized to the boxes they hold, so
// that a box reaches a few of them, but never more of them than the boxes
// need (a few per box), whatever the page's size.
#include "chart/layout/box_index.h"

bool FCSpanIndex::start(int64_t lo, int64_t hi, int count, int64_t unit)
{
    origin = lo;
    int64_t buckets = count < 1 ? 1 : count > kFCMostBuckets ? kFCMostBuckets : count;
    width = (hi - lo + buckets) / buckets;
    if (width < unit)
        width = unit;
    if (width < 1)
        width = 1;
    buckets = (hi - lo) / width + 1;
    heads.setSize(int(buckets < kFCMostBuckets ? buckets : kFCMostBuckets));
    for (int i = 0; i < heads.count; ++i)
        heads.data[i] = -1;
    entries.clear();
    wide.clear();
    return heads.count > 0;
}

bool FCSpanIndex::add(int k, int64_t a, int64_t b)
{
    if (heads.count == 0)
        return false;
    int first = bucket(a);
    int last = bucket(b);
    if (last - first >= kFCMostBoxSpan)
        return wide.append(k);
    for (int i = first; i <= last; ++i) {
        if (!entries.append(Entry{k, heads.data[i]}))
            return false;
        heads.data[i] = entries.count - 1;
    }
    return true;
}

int FCSpanIndex::bucket(int64_t v) const
{
    int64_t i = (v - origin) / width;
    return i < 0 ? 0 : i >= heads.count ? heads.count - 1 : int(i);
}

bool FCCellIndex::start(FGRect const& span_, int count, int64_t unitX, int64_t unitY)
{
    span = span_;
    cellX = unitX < 1 ? 1 : unitX;
    cellY = unitY < 1 ? 1 : unitY;
    // A few cells per box at most: the cells grow where the boxes are small
    // for the page.
    int64_t most = 4 * int64_t(count) + 64;
    while (double(columns()) * double(rows()) > double(most)) {
        if (columns() >= rows())
            cellX *= 2;
        else
            cellY *= 2;
    }
    heads.setSize(int(columns() * rows()));
    for (int i = 0; i < heads.count; ++i)
        heads.data[i] = -1;
    entries.clear();
    wide.clear();
    return heads.count > 0;
}

bool FCCellIndex::add(int k, FGRect const& box)
{
    if (heads.count == 0)
        return false;
    int x0 = column(box.xmin), x1 = column(box.xmax), y0 = row(box.ymin), y1 = row(box.ymax);
    if (int64_t(x1 - x0 + 1) * (y1 - y0 + 1) > kFCMostBoxSpan)
        return wide.append(k);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            int cell = int(y * columns() + x);
            if (!entries.append(Entry{k, heads.data[cell]}))
                return false;
            heads.data[cell] = entries.count - 1;
        }
    }
    return true;
}

int FCCellIndex::column(int64_t x) const
{
    int64_t i = (x - span.xmin) / cellX;
    return i < 0 ? 0 : i >= columns() ? int(columns() - 1) : int(i);
}

int FCCellIndex::row(int64_t y) const
{
    int64_t i = (y - span.ymin) / cellY;
    return i < 0 ? 0 : i >= rows() ? int(rows() - 1) : int(i);
}
