// Edits of the raw sheet that carry a data source's references along, so
// that every series keeps reading the same cells, and the queries that tell
// which lines the references use.
//
// References built over a sheet run along their lines: inserting or
// deleting lines moves them, inserting or deleting cross lines lengthens or
// shortens them. A stored reference may start anywhere, far outside the
// sheet too; positions and ends are therefore compared in 64 bits, and a
// move or growth that would pass the 32-bit range stops at its end.
#include "chart/document/raw_sheet.h"

#include <climits>

#include "chart/document/data_source.h"

namespace {

// Every reference of a source over a sheet is a sheet run.
template <class Source, class Visit>
void forEachRef(Source* source, Visit visit)
{
    if (!source)
        return;
    if (source->categories)
        visit(*static_cast<FCRS_SDSRef*>(source->categories));
    for (int i = 0; i < source->series.count; ++i) {
        FCDataSource::Series const& s = source->series.data[i];
        FCSDSRef* parts[4] = {s.title, s.y, s.x, s.size};
        for (FCSDSRef* part : parts) {
            if (part)
                visit(*static_cast<FCRS_SDSRef*>(part));
        }
    }
}

int32_t saturated(int64_t value)
{
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}

// True when the run of count cells from start holds position at.
bool covers(int32_t start, int32_t count, int64_t at)
{
    return start <= at && at < int64_t(start) + count;
}

// The line a reference starts on.
int32_t startLine(FCRS_SDSRef const& ref, bool seriesInRows)
{
    return seriesInRows ? ref.row : ref.column;
}

bool lineUsed(FCDataSource const* source, bool seriesInRows, int line, int excluded)
{
    FCRSDataSource const* sheetSource = static_cast<FCRSDataSource const*>(source);
    return seriesInRows ? sheetSource->isRowUsed(line, excluded) : sheetSource->isColumnUsed(line, excluded);
}

} // namespace

bool FCRawSheet::deleteRowCore(FCDataSource* source, int row)
{
    if (row <= 0 || row >= rowCount || rowCount <= 1)
        return false;
    bool inRows = seriesInRows;
    forEachRef(source, [row, inRows](FCRS_SDSRef& ref) {
        if (ref.row > row)
            --ref.row;
        else if (!inRows && covers(ref.row, ref.count, row))
            --ref.count;
    });
    deleteRows(row, 1);
    return true;
}

bool FCRawSheet::deleteColumnCore(FCDataSource* source, int column)
{
    if (column <= 0 || column >= columnCount || columnCount <= 1)
        return false;
    bool inRows = seriesInRows;
    forEachRef(source, [column, inRows](FCRS_SDSRef& ref) {
        if (ref.column > column)
            --ref.column;
        else if (inRows && covers(ref.column, ref.count, column))
            --ref.count;
    });
    deleteColumns(column, 1);
    return true;
}

void FCRawSheet::deleteRowWithRefs(FCDataSource* source, int row)
{
    deleteRowCore(source, row);
}

void FCRawSheet::deleteColumnWithRefs(FCDataSource* source, int column)
{
    deleteColumnCore(source, column);
}

void FCRawSheet::insertRowsWithRefs(FCDataSource* source, int index, int count)
{
    if (count < 1 || index < 0 || index > rowCount)
        return;
    int32_t oldRows = rowCount;
    // The sheet first: when it cannot grow, the references stay with it.
    if (!insertRowsCore(index, count))
        return;
    bool inRows = seriesInRows;
    forEachRef(source, [index, count, oldRows, inRows](FCRS_SDSRef& ref) {
        if (inRows) {
            if (ref.row >= index)
                ref.row = saturated(int64_t(ref.row) + count);
            return;
        }
        // Rows appended right after a reference that reaches the last row
        // extend its series.
        if (index == oldRows && int64_t(ref.row) + ref.count == oldRows)
            ref.count = saturated(int64_t(ref.count) + count);
        else if (ref.row > index)
            ref.row = saturated(int64_t(ref.row) + count);
        else if (covers(ref.row, ref.count, index))
            ref.count = saturated(int64_t(ref.count) + count);
    });
}

void FCRawSheet::insertColumnsWithRefs(FCDataSource* source, int index, int count)
{
    if (count < 1 || index < 0 || index > columnCount)
        return;
    if (!insertColumnsCore(index, count))
        return;
    bool inRows = seriesInRows;
    forEachRef(source, [index, count, inRows](FCRS_SDSRef& ref) {
        if (!inRows) {
            if (ref.column >= index)
                ref.column = saturated(int64_t(ref.column) + count);
            return;
        }
        // Columns appended after a reference's end do not lengthen it.
        if (ref.column > index)
            ref.column = saturated(int64_t(ref.column) + count);
        else if (covers(ref.column, ref.count, index))
            ref.count = saturated(int64_t(ref.count) + count);
    });
}

void FCRawSheet::transposeWithRefs(FCDataSource* source)
{
    bool before = seriesInRows;
    transpose();
    // A transpose that ran out of memory left the sheet, and so the
    // references, as they were.
    if (seriesInRows == before)
        return;
    bool along = seriesInRows;
    forEachRef(source, [along](FCRS_SDSRef& ref) {
        int32_t row = ref.row;
        ref.row = ref.column;
        ref.column = row;
        ref.alongRow = along;
    });
}

void FCRawSheet::markUsedLines(FCDataSource const* source, ZBTArray<bool>& used) const
{
    int lines = seriesInRows ? rowCount : columnCount;
    used.setSize(lines);
    if (used.count != lines)
        return;
    for (int i = 0; i < lines; ++i)
        used.data[i] = false;
    bool inRows = seriesInRows;
    forEachRef(source, [&used, lines, inRows](FCRS_SDSRef const& ref) {
        int32_t line = startLine(ref, inRows);
        if (line >= 0 && line < lines)
            used.data[line] = true;
    });
}

bool FCRawSheet::isLineUsed(FCDataSource const* source, int line) const
{
    return source && lineUsed(source, seriesInRows, line, -1);
}

void FCRawSheet::findSeriesOnLine(FCDataSource const* source, int line, ZBTArray<int>& found, bool once) const
{
    if (!source)
        return;
    // With series in rows a series may have several references on one line
    // (an X series whose title shares its X row); the flag decides whether
    // it is listed for each.
    bool perReference = seriesInRows && !once;
    for (int i = 0; i < source->series.count; ++i) {
        FCDataSource::Series const& s = source->series.data[i];
        FCSDSRef* parts[4] = {s.title, s.y, s.x, s.size};
        bool listed = false;
        for (FCSDSRef* part : parts) {
            if (!part || startLine(*static_cast<FCRS_SDSRef*>(part), seriesInRows) != line)
                continue;
            if (perReference || !listed)
                found.append(i);
            listed = true;
        }
    }
}

void FCRawSheet::deleteSeries(FCDataSource* source, int index)
{
    if (!source || index < 0 || index >= source->series.count)
        return;
    // The lines of this series that no other series starts on, each once,
    // numbered as before any deletion.
    int32_t lines[4];
    int lineCount = 0;
    FCDataSource::Series const& s = source->series.data[index];
    FCSDSRef* parts[4] = {s.title, s.y, s.x, s.size};
    for (FCSDSRef* part : parts) {
        if (!part)
            continue;
        int32_t line = startLine(*static_cast<FCRS_SDSRef*>(part), seriesInRows);
        bool seen = false;
        for (int k = 0; k < lineCount; ++k)
            seen = seen || lines[k] == line;
        if (!seen && !lineUsed(source, seriesInRows, line, index))
            lines[lineCount++] = line;
    }
    source->removeSeries(index);

    // Every deletion renumbers the lines after it: a collected line moves
    // up by one for each collected line below it that went.
    int32_t gone[4];
    int goneCount = 0;
    for (int k = 0; k < lineCount; ++k) {
        int32_t at = lines[k];
        for (int g = 0; g < goneCount; ++g) {
            if (gone[g] < lines[k])
                --at;
        }
        bool deleted = seriesInRows ? deleteRowCore(source, at) : deleteColumnCore(source, at);
        if (deleted)
            gone[goneCount++] = lines[k];
    }
}
