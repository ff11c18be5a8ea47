/*
 * Keeps counted references to runs of cells in a raw sheet and turns them into category titles,
 * series titles and values on request. A source gets its references in two ways: buildRefs lays
 * them over a sheet by the chart's plot styles, and read restores them from a stored record whose
 * order write defines. Both start with clear, so earlier references are released first. The source
 * holds one count for each reference stored in categories or in a series record, and the add,
 * remove and clear methods keep that balance. Cells are looked up only when text or value is
 * called with the sheet as data.
 */
#include "chart/document/data_source.h"

#include "chart/document/chart_area_style.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/trend_style.h"
#include "chart/styles/trend_style_list.h"
#include "io/stream.h"

namespace {

constexpr int32_t kDataSourceVersion = 1;

// The smallest stored series: four absent references and the two flags.
constexpr long long kMinSeriesBytes = 6;

// Takes the pointer by reference so that the field itself becomes null; releasing the same field
// twice therefore drops only one count.
void release(FCSDSRef*& ref)
{
    if (ref) {
        ref->unref();
        ref = nullptr;
    }
}

void hold(FCSDSRef* ref)
{
    if (ref)
        ref->addRef();
}

// In a source over a sheet every reference is a sheet run.
FCRS_SDSRef const* sheetRef(FCSDSRef const* ref)
{
    // The cast has no run-time check, so a reference of another kind put into such a source would
    // have its row, column and count misread.
    return static_cast<FCRS_SDSRef const*>(ref);
}

void writeRef(ZBOutStreamBase& out, FCSDSRef const* ref)
{
    if (!ref) {
        out.writeUByte(0);
        return;
    }
    FCRS_SDSRef const* run = sheetRef(ref);
    out.writeUByte(1);
    zbWriteLE32(out, static_cast<uint32_t>(run->row));
    zbWriteLE32(out, static_cast<uint32_t>(run->column));
    zbWriteLE32(out, static_cast<uint32_t>(run->count));
    out.writeUByte(run->alongRow ? 1 : 0);
}

// A reference record: null for an absent one. A present one must lie where
// the sheet can have it: no negative position or count, and no more cells
// than the sheet has along its direction, so that a stored count cannot make
// the data import allocate beyond the data. A refused one sets
// kZBOSMalformed and *refused.
FCSDSRef* readRef(ZBInStreamBase& in, FCRawSheet const* sheet, bool* refused)
{
    // Preset to 0, so a read that stores nothing yields an absent reference instead of a run with
    // made-up positions.
    unsigned char present = 0;
    in.readUByte(&present);
    if (!present)
        return nullptr;
    int32_t row = 0, column = 0, count = 0;
    zbReadLE32(in, &row);
    zbReadLE32(in, &column);
    zbReadLE32(in, &count);
    unsigned char along = 0;
    in.readUByte(&along);
    int32_t limit = 0;
    // Without a sheet the limit stays 0 and only runs of count 0 pass. The start is not added to
    // the count: in a sheet of 5 columns, a run along a row from column 1 with count 5 is
    // accepted, and cell later returns null for its index 4, which would be column 5.
    if (sheet)
        limit = along ? sheet->columnCount : sheet->rowCount;
    if (row < 0 || column < 0 || count < 0 || count > limit) {
        in.setError(kZBOSMalformed);
        *refused = true;
        return nullptr;
    }
    return new FCRS_SDSRef(row, column, count, along != 0);
}

} // namespace

// --- FCRS_SDSRef ------------------------------------------------------------

int FCRS_SDSRef::length(FCDataSource*, void*) const
{
    return count;
}

FCRawSheet::Cell const* FCRS_SDSRef::cell(FCRawSheet const* sheet, int index) const
{
    if (!sheet || index < 0 || index >= count)
        return nullptr;
    // The sum is made in 64 bits because row and column may come from a record with any
    // non-negative 32-bit value, and adding index could overflow an int.
    int64_t r = row, c = column;
    if (alongRow)
        c += index;
    else
        r += index;
    // A run may reach past the sheet, for example after setValueCount with a large n, so the
    // sheet's bounds are tested apart from the run's own count.
    if (r < 0 || c < 0 || r >= sheet->rowCount || c >= sheet->columnCount)
        return nullptr;
    return sheet->cellAt(static_cast<int>(r), static_cast<int>(c));
}

wchar_t const* FCRS_SDSRef::text(FCDataSource*, void* data, int index, FCRawSheet::Cell::ShortChars buffer)
{
    FCRawSheet::Cell const* found = cell(static_cast<FCRawSheet const*>(data), index);
    return found ? found->textChars(buffer) : nullptr;
}

int FCRS_SDSRef::value(FCDataSource*, void* data, int index, double* out)
{
    FCRawSheet::Cell const* found = cell(static_cast<FCRawSheet const*>(data), index);
    if (!found)
        return kFCRefValueMissing;
    FCRawSheet::Cell::ShortChars buffer;
    // The characters are fetched only for a text cell, where isGap needs them to tell a missing
    // value's mark from an ordinary word. Both early returns leave out untouched, so callers must
    // test the status before using the number.
    if (FCRawSheetParser::isGap(found->kind, found->value,
                                found->kind == kFCCellText ? found->textChars(buffer) : nullptr))
        return kFCRefValueEmpty;
    *out = found->value;
    return found->kind == kFCCellDate ? kFCRefValueDate : kFCRefValueOk;
}

// --- FCDataSource -----------------------------------------------------------

FCDataSource::FCDataSource() : categories(nullptr) {}

FCDataSource::~FCDataSource()
{
    clear();
}

void FCDataSource::clear()
{
    release(categories);
    for (int i = 0; i < series.count; ++i) {
        Series& s = series.data[i];
        release(s.title);
        release(s.y);
        release(s.x);
        release(s.size);
    }
    series.clear();
}

void FCDataSource::setCategories(FCSDSRef* ref)
{
    // The new one is held first: it may be the one being replaced.
    hold(ref);
    release(categories);
    categories = ref;
}

int FCDataSource::addSeries(Series const& record)
{
    // The append comes before any count is taken, so a failed one leaves the references exactly as
    // the caller passed them.
    if (!series.append(record))
        return -1;
    hold(record.title);
    hold(record.y);
    hold(record.x);
    hold(record.size);
    return series.count - 1;
}

void FCDataSource::removeSeries(int index)
{
    Series& s = series.data[index];
    release(s.title);
    release(s.y);
    release(s.x);
    release(s.size);
    // Records are moved as raw bytes, which carries their counts along without touching them. With
    // 4 series and index 1, two records move down; the stale copy left in the last slot is cut off
    // by the smaller count and must not be released.
    memmove(series.data + index, series.data + index + 1, size_t(series.count - index - 1) * sizeof(Series));
    --series.count;
}

void FCDataSource::releaseX(int index)
{
    // Only the reference goes; hasX keeps its value, so a series can have hasX set and x null.
    // releaseSize treats hasSize the same way.
    release(series.data[index].x);
}

void FCDataSource::releaseSize(int index)
{
    release(series.data[index].size);
}

void FCDataSource::collectRefs(ZBTArray<FCSDSRef*>& refs) const
{
    // The pointers handed out carry no count, so they are good only as long as the source, or
    // another holder, keeps its own.
    if (categories)
        refs.append(categories);
    for (int i = 0; i < series.count; ++i) {
        Series const& s = series.data[i];
        FCSDSRef* parts[4] = {s.title, s.y, s.x, s.size};
        for (FCSDSRef* part : parts) {
            if (part)
                refs.append(part);
        }
    }
}

void FCDataSource::removeSeriesWithStyles(int index, FCChartAreaStyle* chartStyle)
{
    removeSeries(index);
    FCPlotAreaStyle* area = chartStyle ? chartStyle->plotAreaStyle : nullptr;
    if (!area)
        return;
    FCPlotStyle* holder = area->findPlotStyleBySeries(index);
    if (holder) {
        holder->removeSeries(index);
        if (holder->seriesIndices.count == 0) {
            // Detached before the delete, so that the loop over plotStyles below does not meet a
            // deleted style.
            area->detachPlotStyle(holder);
            delete holder;
        }
    }
    area->removeSeriesStyle(index);
    for (int p = 0; p < area->plotStyles.count; ++p) {
        ZBTArray<int>& listed = area->plotStyles.data[p]->seriesIndices;
        for (int k = 0; k < listed.count; ++k) {
            // Closes the gap in the numbering: after series 1 is removed, a list of 0, 2, 3
            // becomes 0, 1, 2 and matches the shifted series array again.
            if (listed.data[k] >= index)
                --listed.data[k];
        }
    }
    FCTrendStyleList* trends = area->trends;
    if (!trends)
        return;
    // Walks from the end so that removeAt does not move entries that are still to be visited. With
    // index 1, trends on series 0, 1 and 2 end as trends on 0 and 1.
    for (int t = trends->trends.count - 1; t >= 0; --t) {
        FCTrendStyle* trend = trends->trends.data[t];
        if (trend->seriesIndex == index)
            trends->removeAt(t);
        else if (trend->seriesIndex > index)
            --trend->seriesIndex;
    }
}

// --- FCRSDataSource ---------------------------------------------------------

void FCRSDataSource::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kDataSourceVersion);
    // The order of writes from here on is the record's layout; read takes the fields in the same
    // order, so a change in one needs the same change in the other and a new version number.
    writeRef(out, categories);
    zbWriteLE32(out, static_cast<uint32_t>(series.count));
    for (int i = 0; i < series.count; ++i) {
        Series const& s = series.data[i];
        writeRef(out, s.title);
        writeRef(out, s.y);
        writeRef(out, s.x);
        writeRef(out, s.size);
        out.writeUByte(s.hasX ? 1 : 0);
        out.writeUByte(s.hasSize ? 1 : 0);
    }
}

void FCRSDataSource::read(ZBInStreamBase& in, void const* data)
{
    clear();
    if (!in.isOK())
        return;
    FCRawSheet const* sheet = static_cast<FCRawSheet const*>(data);
    int32_t version = 0;
    zbReadLE32(in, &version);
    if (!in.isOK())
        return;
    if (version != kDataSourceVersion) {
        in.setError(kZBOSMalformed);
        return;
    }
    bool refused = false;
    setCategories(readRef(in, sheet, &refused));
    if (refused)
        return;
    int32_t n = 0;
    zbReadLE32(in, &n);
    // A count of zero ends the read here, with the categories kept.
    if (n <= 0 || !in.isOK())
        return;
    long long left = zbBytesLeft(in);
    // Checked before setSize so that a false count cannot demand a huge block. With 20 bytes left
    // at most 3 series fit, so a count of 4 is refused. A negative left skips the test.
    if (left >= 0 && n > left / kMinSeriesBytes) {
        clear();
        in.setError(kZBOSMalformed);
        return;
    }
    // Used only to get the storage: a count still at 0 means there was none to be had, otherwise
    // the count is set back to 0 and the loop appends into the room.
    series.setSize(n);
    if (series.count == 0)
        return;
    series.count = 0;
    for (int i = 0; i < n; ++i) {
        Series s;
        FCSDSRef** parts[4] = {&s.title, &s.y, &s.x, &s.size};
        for (FCSDSRef** part : parts) {
            *part = readRef(in, sheet, &refused);
            hold(*part);
        }
        unsigned char flag = 0;
        in.readUByte(&flag);
        s.hasX = flag != 0;
        // Reset so that hasSize cannot inherit the hasX byte when the second read stores nothing.
        flag = 0;
        in.readUByte(&flag);
        s.hasSize = flag != 0;
        // The storage holds n records: this append cannot fail.
        series.append(s);
        // Tested only after the append, because clear can release the references just held only
        // once they are in the array.
        if (refused) {
            clear();
            return;
        }
    }
}

FCRSDataSource* FCRSDataSource::create(ZBInStreamBase& in, FCRawSheet const* sheet)
{
    FCRSDataSource* source = new FCRSDataSource();
    // The class's operator new is noexcept and may return null, in which case the constructor is
    // skipped and there is nothing to read into.
    if (source)
        source->read(in, sheet);
    return source;
}

bool FCRSDataSource::isRowUsed(int row, int excluded) const
{
    for (int i = 0; i < series.count; ++i) {
        if (i == excluded)
            continue;
        Series const& s = series.data[i];
        FCSDSRef* parts[4] = {s.title, s.y, s.x, s.size};
        for (FCSDSRef* part : parts) {
            // Compares only the first cell's row, whatever the run's direction, so a run down a
            // column from row 1 does not count as using row 2. The categories are not looked at.
            if (part && sheetRef(part)->row == row)
                return true;
        }
    }
    return false;
}

bool FCRSDataSource::isColumnUsed(int column, int excluded) const
{
    for (int i = 0; i < series.count; ++i) {
        if (i == excluded)
            continue;
        Series const& s = series.data[i];
        FCSDSRef* parts[4] = {s.title, s.y, s.x, s.size};
        for (FCSDSRef* part : parts) {
            if (part && sheetRef(part)->column == column)
                return true;
        }
    }
    return false;
}

void FCRSDataSource::setValueCount(int n)
{
    // Changes the reference objects in place, so everyone sharing them through collectRefs sees
    // the new count too. n is not checked against the sheet; cell returns null for the excess.
    if (categories)
        static_cast<FCRS_SDSRef*>(categories)->count = n;
    for (int i = 0; i < series.count; ++i) {
        Series const& s = series.data[i];
        FCSDSRef* parts[3] = {s.y, s.x, s.size};
        for (FCSDSRef* part : parts) {
            if (part)
                static_cast<FCRS_SDSRef*>(part)->count = n;
        }
    }
}

namespace {

// The lines of one series as buildRefs lays them: a line is a row with
// series in rows, else a column; -1 for none.
struct SeriesLines {
    int title;
    int x;
    int y;
    int size;
    bool hasX;
    bool hasSize;
};

// Calls visit(lines) for every series over lines 1 .. lastLine of a sheet,
// in order, with the plot style of each series by its index: the count of
// series visit reported as made (it returns true for one made).
template <class Visit>
void forEachSeriesLines(int64_t lastLine, FCChartAreaStyle const* chartStyle, Visit visit)
{
    FCPlotAreaStyle* area = chartStyle ? chartStyle->plotAreaStyle : nullptr;
    FCPlotStyle const* remembered = nullptr;
    int made = 0;
    // Kept in 64 bits so that stepping past a last line near the int limit cannot overflow.
    int64_t line = 1;
    while (line <= lastLine) {
        FCPlotStyle const* plot = area ? area->findPlotStyleBySeries(made) : nullptr;
        SeriesLines s = {static_cast<int>(line), -1, static_cast<int>(line), -1, false, false};
        // A series that no plot style lists borrows the last style found before it; with none
        // found yet, it takes a single line of Y values.
        if (plot)
            remembered = plot;
        else
            plot = remembered;
        if (plot)
            fcGetPlotValueKinds(plot->plotType, &s.hasX, &s.hasSize);
        int64_t next = line + 1;
        // A series that wants X values on the last line gets none and uses that line for Y. For
        // example, with 5 lines and a plot wanting both kinds, the first series takes X 1, Y 2,
        // size 3, and the second X 4, Y 5 and no size. The title stays on the series' first line.
        if (s.hasX && line + 1 <= lastLine) {
            s.x = static_cast<int>(line);
            s.y = static_cast<int>(line + 1);
            next = line + 2;
        }
        if (s.hasSize && next <= lastLine) {
            s.size = static_cast<int>(next);
            ++next;
        }
        // A series that could not be made leaves its index to the next one, while its lines are
        // passed over all the same.
        if (visit(s))
            ++made;
        line = next;
    }
}

} // namespace

void FCRSDataSource::buildRefs(FCRawSheet const* sheet, FCChartAreaStyle const* chartStyle)
{
    clear();
    if (!sheet)
        return;
    bool inRows = sheet->seriesInRows;
    int valueCount = inRows ? sheet->columnCount - 1 : sheet->rowCount - 1;

    // A run of a line from its cell first, or the title cell of a line.
    auto lineRef = [inRows](int line, int first, int cells) -> FCSDSRef* {
        return inRows ? new FCRS_SDSRef(line, first, cells, true) : new FCRS_SDSRef(first, line, cells, false);
    };

    if (sheet->rowCount >= 2 && sheet->columnCount >= 2)
        setCategories(lineRef(0, 1, valueCount));
    int lastLine = sheet->rowCount < 2 || sheet->columnCount < 2 ? 0
                   : inRows                                      ? sheet->rowCount - 1
                                                                 : sheet->columnCount - 1;
    forEachSeriesLines(lastLine, chartStyle, [&](SeriesLines const& lines) {
        Series s;
        s.hasX = lines.hasX;
        s.hasSize = lines.hasSize;
        s.title = lineRef(lines.title, 0, 1);
        s.y = lineRef(lines.y, 1, valueCount);
        if (lines.x >= 0)
            s.x = lineRef(lines.x, 1, valueCount);
        if (lines.size >= 0)
            s.size = lineRef(lines.size, 1, valueCount);
        // The record takes the counts; references of a series that could
        // not be added are held by nobody and go at once.
        if (addSeries(s) >= 0)
            return true;
        FCSDSRef* made[4] = {s.title, s.y, s.x, s.size};
        for (FCSDSRef* ref : made) {
            if (ref)
                ref->unref();
        }
        return false;
    });
}
