/*
 * Builds, copies and frees the category texts and series of a chart. FCDataSeries hands
 * whole-series operations on to its value sets, and FCData repeats them over its series array,
 * passing over null entries. An entry stays null where a gap was made or a series could not be
 * allocated, so that later series keep their positions. Both copying methods empty the target
 * first, reserve the array once for the full count and then fill it in place.
 */
#include "chart/document/chart_data.h"

#include <climits>

#include "base/checked_size.h"

// ---------------------------------------------------------------------------
// FCDataSeries
// ---------------------------------------------------------------------------

FCDataSeries::FCDataSeries() : index(-1) {}

FCDataSeries::~FCDataSeries() {}

FCDataSeries& FCDataSeries::operator=(FCDataSeries const& other)
{
    index = other.index;
    caption = other.caption;
    y = other.y;
    x = other.x;
    z = other.z;
    return *this;
}

void FCDataSeries::clearYXValues()
{
    y.clear();
    x.clear();
}

void FCDataSeries::resizeYClearX(int n)
{
    y.resize(n);
    x.clear();
}

void FCDataSeries::resizeYX(int n)
{
    y.resize(n);
    x.resize(n);
}

void FCDataSeries::updateStatistics()
{
    y.updateStatistics();
    x.updateStatistics();
    z.updateStatistics();
}

void FCDataSeries::restoreValues()
{
    y.restore();
    x.restore();
    z.restore();
}

void FCDataSeries::ensureXValues()
{
    // One present X value keeps the whole list as it is, gaps included. An empty list and one with
    // only missing values both pass through the loop and get the sequence.
    for (int i = 0; i < x.values.count; ++i) {
        if (!x.values.data[i].missing)
            return;
    }
    if (y.values.count > 0)
        x.setSequence(y.values.count);
}

void FCDataSeries::copyReduced(FCDataSeries const& other, int n)
{
    index = other.index;
    caption = other.caption;
    y.copyReduced(other.y, n);
    x.copyReduced(other.x, n);
    z.copyReduced(other.z, n);
}

// ---------------------------------------------------------------------------
// FCData
// ---------------------------------------------------------------------------

namespace {

// Makes the storage of the series array exactly n entries when it holds
// fewer; entries and count stay. False (nothing changed) when the block
// cannot be had.
bool reserveSeries(ZBTArray<FCDataSeries*>& series, int64_t n)
{
    // Also returns here for n = 0, so the block is never resized to zero bytes.
    if (n <= series.capacity)
        return true;
    size_t bytes;
    if (n > INT_MAX || !zbBlockSize(n, sizeof(FCDataSeries*), 0, &bytes))
        return false;
    void* block = zbx_realloc_hook(series.data, bytes);
    if (!block)
        return false;
    // The array takes the new block only after success. Entries from count up to capacity are
    // uninitialised, so a caller must write them before raising count.
    series.data = static_cast<FCDataSeries**>(block);
    series.capacity = static_cast<int>(n);
    return true;
}

// Source entry of result entry i when m entries are cut down to n < m.
int reducedIndex(int i, int m, int n)
{
    // Spreads the n picks evenly and keeps both ends: m = 10, n = 5 gives entries 0, 2, 4, 6 and
    // 9. The case n = 1 avoids dividing by zero, and the 64-bit product cannot overflow for large
    // lists.
    return n == 1 ? 0 : static_cast<int>(int64_t(m - 1) * i / (n - 1));
}

} // namespace

FCData::FCData() {}

FCData::~FCData()
{
    deleteSeries();
}

void FCData::deleteSeries()
{
    zbDestroyTArray(series);
}

void FCData::clear()
{
    categories.Clear();
    deleteSeries();
}

void FCData::clearCategories()
{
    categories.Clear();
}

void FCData::setCategories(wchar_t const* const* texts, int n)
{
    categories.Clear();
    if (n <= 0)
        return;
    categories.SetCapacity(n);
    // A null array counts as n null texts, so n alone decides how many categories there are.
    for (int i = 0; i < n; ++i)
        categories.Add(texts && texts[i] ? ZBStringW(texts[i]) : ZBStringW());
}

FCDataSeries* FCData::newSeries()
{
    FCDataSeries* s = new FCDataSeries();
    // The class's operator new is noexcept, so a failed allocation gives null here instead of
    // throwing.
    if (!s)
        return nullptr;
    s->index = series.count;
    series.append(s);
    return s;
}

bool FCData::addSeries(FCDataSeries* s)
{
    if (!s)
        return false;
    // Set before the append, while count is still the position the series will take; a failed
    // append leaves the index changed.
    s->index = series.count;
    return series.append(s);
}

FCDataSeries* FCData::getOrCreateSeries(int i)
{
    if (i < 0)
        return nullptr;
    if (i < series.count && series.data[i])
        return series.data[i];
    FCDataSeries* s = new FCDataSeries();
    if (!s)
        return nullptr;
    s->index = i;
    if (i >= series.count) {
        if (!reserveSeries(series, int64_t(i) + 1))
            return s;
        // With 2 entries and i = 5, entries 2 to 4 become null here and count becomes 6. They must
        // be written because the grown storage holds no valid pointers.
        for (int k = series.count; k < i; ++k)
            series.data[k] = nullptr;
        series.count = i + 1;
    }
    series.data[i] = s;
    return s;
}

void FCData::removeLastSeries(int n)
{
    if (n <= 0)
        return;
    // Asking for more than there are removes them all.
    if (n > series.count)
        n = series.count;
    int first = series.count - n;
    for (int k = series.count - 1; k >= first; --k) {
        FCDataSeries* s = series.data[k];
        series.data[k] = nullptr;
        delete s;
    }
    if (first > 0)
        series.count = first;
    else
        series.clear();
}

void FCData::updateStatistics()
{
    for (int i = 0; i < series.count; ++i) {
        if (series.data[i])
            series.data[i]->updateStatistics();
    }
}

void FCData::restoreValues()
{
    for (int i = 0; i < series.count; ++i) {
        if (series.data[i])
            series.data[i]->restoreValues();
    }
}

FCData& FCData::operator=(FCData const& other)
{
    if (this == &other)
        return *this;
    deleteSeries();
    categories.Clear();
    int n = other.categories.Count();
    categories.SetCapacity(n);
    for (int i = 0; i < n; ++i)
        categories.Add(other.categories[i]);
    // Without the block the result keeps its categories but has no series.
    if (!reserveSeries(series, other.series.count))
        return *this;
    for (int i = 0; i < other.series.count; ++i) {
        FCDataSeries* from = other.series.data[i];
        FCDataSeries* copy = nullptr;
        if (from) {
            copy = new FCDataSeries();
            if (copy)
                *copy = *from;
        }
        // A null copy is stored too, so each series stays at its source position.
        series.data[series.count++] = copy;
    }
    return *this;
}

void FCData::copyReduced(FCData const& other, int n)
{
    // Emptying this object would destroy the source, so the reduction goes into a temporary that
    // is then copied back.
    if (this == &other) {
        FCData reduced;
        reduced.copyReduced(other, n);
        *this = reduced;
        return;
    }
    deleteSeries();
    categories.Clear();
    int m = other.categories.Count();
    // Lists that already fit are copied whole; a longer list with n of 0 or less leaves no
    // categories.
    if (m <= n) {
        categories.SetCapacity(m);
        for (int i = 0; i < m; ++i)
            categories.Add(other.categories[i]);
    } else if (n > 0) {
        categories.SetCapacity(n);
        for (int i = 0; i < n; ++i)
            categories.Add(other.categories[reducedIndex(i, m, n)]);
    }
    if (!reserveSeries(series, other.series.count))
        return;
    for (int i = 0; i < other.series.count; ++i) {
        FCDataSeries* from = other.series.data[i];
        FCDataSeries* copy = nullptr;
        if (from) {
            copy = new FCDataSeries();
            if (copy)
                copy->copyReduced(*from, n);
        }
        series.data[series.count++] = copy;
    }
}
