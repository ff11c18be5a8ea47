#include "chart/document/raw_sheet.h"

#include <climits>
#include <cstring>
#include <cwctype>
#include <new>

#include "base/checked_size.h"
#include "base/string_edit.h"

namespace {

typedef FCRawSheet::Cell Cell;
typedef FCRawSheet::CellRow CellRow;

// The capacity that holds n elements where current are held: exactly n
// when exact is set, else by the arrays' growth rule (at least n), so that
// appending one line or one column at a time stays linear. False beyond
// INT_MAX.
bool grownCapacity(int current, int64_t n, bool exact, int* capacity)
{
    if (n > INT_MAX)
        return false;
    int64_t wanted = n;
    if (!exact) {
        int64_t grown = current == 0 ? 8 : int64_t(current) + current / 2;
        if (grown > wanted)
            wanted = grown > INT_MAX ? INT_MAX : grown;
    }
    *capacity = static_cast<int>(wanted);
    return true;
}

// Grows the storage of a to hold n elements (grownCapacity). Elements and
// count stay; false (nothing changed) when the block cannot be had.
template <class T>
bool reserve(ZBTArray<T>& a, int64_t n, bool exact)
{
    if (n <= a.capacity)
        return true;
    int capacity;
    size_t bytes;
    if (!grownCapacity(a.capacity, n, exact, &capacity) || !zbBlockSize(capacity, sizeof(T), 0, &bytes))
        return false;
    void* block = zbx_realloc_hook(a.data, bytes);
    if (!block)
        return false;
    a.data = static_cast<T*>(block);
    a.capacity = capacity;
    return true;
}

static_assert(sizeof(ZBStringW) == sizeof(void*), "a cell's string is one pointer: cells move as bytes");
static_assert(sizeof(Cell) == sizeof(double) + sizeof(int32_t) + 1 + Cell::kShortChars + sizeof(ZBStringW),
              "a cell's fields leave no padding");
static_assert(sizeof(CellRow) % alignof(Cell) == 0, "a row's cells follow its header aligned");

// The block of row (null: none yet) grown to hold n cells (grownCapacity);
// its header and cells move with it as bytes. Null (row unchanged) when the
// block cannot be had; a new row stores no cell yet.
CellRow* reserveRow(CellRow* row, int64_t n, bool exact)
{
    if (row && n <= row->capacity)
        return row;
    int capacity;
    size_t bytes;
    if (!grownCapacity(row ? row->capacity : 0, n, exact, &capacity)
        || !zbBlockSize(capacity, sizeof(Cell), sizeof(CellRow), &bytes))
        return nullptr;
    void* block = zbx_realloc_hook(row, bytes);
    if (!block)
        return nullptr;
    CellRow* grown = row ? static_cast<CellRow*>(block) : new (block) CellRow{0, 0};
    grown->capacity = capacity;
    return grown;
}

// Destroys the stored cells of a row and frees its block (null: nothing).
void freeRow(CellRow* row)
{
    if (!row)
        return;
    Cell* cells = row->cells();
    for (int i = 0; i < row->count; ++i)
        cells[i].~Cell();
    zbx_free_hook(row);
}

// Frees every row of a row array, then the array.
void freeRows(ZBTArray<CellRow*>& rows)
{
    for (int r = 0; r < rows.count; ++r) {
        freeRow(rows.data[r]);
        rows.data[r] = nullptr;
    }
    rows.clear();
}

// Makes n empty cells at row->cells() + at, in storage the row already has.
void constructCells(CellRow* row, int at, int n)
{
    Cell* cells = row->cells() + at;
    for (int i = 0; i < n; ++i)
        new (cells + i) Cell();
}

// A row holding a copy of every stored cell of from (texts shared), in
// storage of exactly their number. False when memory runs out (*out null).
bool copyRow(CellRow const* from, CellRow** out)
{
    *out = nullptr;
    if (!from || from->count == 0)
        return true;
    CellRow* row = reserveRow(nullptr, from->count, true);
    if (!row)
        return false;
    constructCells(row, 0, from->count);
    row->count = from->count;
    for (int i = 0; i < from->count; ++i)
        row->cells()[i] = from->cells()[i];
    *out = row;
    return true;
}

// Deletes rows [first, first + count) of a row array, without moving the
// others.
void deleteRowRange(ZBTArray<CellRow*>& rows, int first, int count)
{
    for (int r = first; r < first + count; ++r) {
        CellRow* row = rows.data[r];
        rows.data[r] = nullptr;
        freeRow(row);
    }
}

// Destroys the cells [first, end) of a row and closes the gap.
void eraseCells(CellRow* row, int first, int end)
{
    Cell* cells = row->cells();
    for (int c = first; c < end; ++c)
        cells[c].~Cell();
    memmove(static_cast<void*>(cells + first), cells + end, size_t(row->count - end) * sizeof(Cell));
    row->count -= end - first;
}

bool isBlank(Cell const& cell)
{
    Cell::ShortChars buffer;
    for (wchar_t const* p = cell.textChars(buffer); *p; ++p) {
        if (!iswspace(static_cast<wint_t>(*p)))
            return false;
    }
    return true;
}

} // namespace

// --- Cell ------------------------------------------------------------------

ZBStringW FCRawSheet::Cell::text() const
{
    if (m_shortLength == 0)
        return m_long;
    ShortChars buffer;
    ZBStringW text;
    text.append(textChars(buffer), m_shortLength);
    return text;
}

wchar_t const* FCRawSheet::Cell::textChars(ShortChars buffer) const
{
    if (m_shortLength == 0)
        return m_long.getChars();
    for (int i = 0; i < m_shortLength; ++i)
        buffer[i] = static_cast<unsigned char>(m_short[i]);
    buffer[m_shortLength] = 0;
    return buffer;
}

bool FCRawSheet::Cell::textEquals(ZBStringW const& text) const
{
    if (m_shortLength == 0)
        return m_long == text;
    if (text.getLength() != m_shortLength)
        return false;
    wchar_t const* chars = text.getChars();
    for (int i = 0; i < m_shortLength; ++i) {
        if (chars[i] != static_cast<unsigned char>(m_short[i]))
            return false;
    }
    return true;
}

void FCRawSheet::Cell::setText(ZBStringW const& text)
{
    int length = text.getLength();
    wchar_t const* chars = text.getChars();
    bool isShort = length > 0 && length <= kShortChars;
    for (int i = 0; isShort && i < length; ++i)
        isShort = chars[i] > 0 && chars[i] < 0x80;
    if (!isShort) {
        m_long = text;
        m_shortLength = 0;
        return;
    }
    for (int i = 0; i < length; ++i)
        m_short[i] = static_cast<char>(chars[i]);
    m_shortLength = static_cast<uint8_t>(length);
    m_long = ZBStringW();
}

void FCRawSheet::Cell::setShortText(char const* chars, int length)
{
    memcpy(m_short, chars, size_t(length));
    m_shortLength = static_cast<uint8_t>(length);
    m_long = ZBStringW();
}

void FCRawSheet::Cell::trimText()
{
    if (m_shortLength == 0) {
        m_long.trimLeft();
        m_long.trimRight();
        return;
    }
    ShortChars chars;
    textChars(chars);
    int first = 0, last = m_shortLength;
    while (first < last && ZBCharText<wchar_t>::isSpace(chars[first]))
        ++first;
    while (last > first && ZBCharText<wchar_t>::isSpace(chars[last - 1]))
        --last;
    memmove(m_short, m_short + first, size_t(last - first));
    m_shortLength = static_cast<uint8_t>(last - first);
}

// --- Rows --------------------------------------------------------------------

FCRawSheet::FCRawSheet()
    : seriesInRows(false),
      rowCount(0),
      columnCount(0),
      hasLegacyTexts(false),
      titlesInFirstRow(false),
      titlesInFirstColumn(false)
{
}

FCRawSheet::~FCRawSheet()
{
    clear();
}

void FCRawSheet::swapGrid(FCRawSheet& other)
{
    CellRow** data = rows.data;
    int count = rows.count;
    int capacity = rows.capacity;
    rows.data = other.rows.data;
    rows.count = other.rows.count;
    rows.capacity = other.rows.capacity;
    other.rows.data = data;
    other.rows.count = count;
    other.rows.capacity = capacity;
    int32_t r = rowCount, c = columnCount;
    rowCount = other.rowCount;
    columnCount = other.columnCount;
    other.rowCount = r;
    other.columnCount = c;
}

FCRawSheet& FCRawSheet::operator=(FCRawSheet const& other)
{
    if (this == &other)
        return *this;
    // The copy is built aside and swapped in, so that running out of memory
    // leaves this sheet whole.
    FCRawSheet copy;
    if (!reserve(copy.rows, other.rowCount, true))
        return *this;
    for (int r = 0; r < other.rowCount; ++r) {
        CellRow* row;
        if (!copyRow(other.rows.data[r], &row))
            return *this;
        copy.rows.data[copy.rows.count++] = row;
    }
    copy.rowCount = other.rowCount;
    copy.columnCount = other.columnCount;
    swapGrid(copy);
    seriesInRows = other.seriesInRows;
    titlesInFirstRow = other.titlesInFirstRow;
    titlesInFirstColumn = other.titlesInFirstColumn;
    parser = other.parser;
    return *this;
}

FCRawSheet* FCRawSheet::clone() const
{
    FCRawSheet* copy = new FCRawSheet();
    if (!copy)
        return nullptr;
    *copy = *this;
    if (copy->rowCount != rowCount || copy->columnCount != columnCount) {
        delete copy;
        return nullptr;
    }
    return copy;
}

FCRawSheet::Cell const& FCRawSheet::emptyCell()
{
    static Cell const empty;
    return empty;
}

bool FCRawSheet::storeCells(int row, int length)
{
    CellRow* cells = rows.data[row];
    if (cells && cells->count >= length)
        return true;
    // From none exactly what is asked (most rows are written once, whole);
    // a row that keeps growing grows by the growth rule.
    cells = reserveRow(cells, length, cells == nullptr);
    if (!cells)
        return false;
    rows.data[row] = cells;
    constructCells(cells, cells->count, length - cells->count);
    cells->count = length;
    return true;
}

FCRawSheet::Cell* FCRawSheet::getCell(int row, int column)
{
    if (!storeCells(row, column + 1))
        return nullptr;
    return rows.data[row]->cells() + column;
}

void FCRawSheet::setCellText(Cell* cell, ZBStringW const& text, bool invariant, int32_t* passed, FCNumberForm* form)
{
    if (passed)
        *passed = kFCPassedNothing;
    if (cell->textEquals(text)) {
        if (form)
            *form = FCNumberForm();
        return;
    }
    // Both roads below fill *form. A plain number is read where it lies;
    // every other text goes through the parser's whole rule, which reads a
    // plain number the same way.
    wchar_t const* chars = text.getChars();
    if (!invariant && parser.parsePlainNumber(chars, chars + text.getLength(), &cell->value, form)) {
        cell->kind = kFCCellNumber;
        cell->setText(text);
        return;
    }
    // The invariant parse may rewrite the text: the cell keeps what it
    // makes of it.
    ZBStringW parsed = text;
    parser.parseCell(parsed, &cell->value, &cell->kind, invariant, passed, form);
    cell->setText(parsed);
}

// ---------------------------------------------------------------------------
// Grid
// ---------------------------------------------------------------------------

void FCRawSheet::clear()
{
    freeRows(rows);
    rowCount = 0;
    columnCount = 0;
}

bool FCRawSheet::resizeCore(int newRows, int newColumns)
{
    if (newRows < 0)
        newRows = 0;
    if (newColumns < 0)
        newColumns = 0;
    // The rows hold no cells yet: every cell reads empty.
    ZBTArray<CellRow*> fresh;
    if (!reserve(fresh, newRows, true))
        return false;
    for (int r = 0; r < newRows; ++r)
        fresh.data[r] = nullptr;
    fresh.count = newRows;
    clear();
    rows.data = fresh.data;
    rows.count = fresh.count;
    rows.capacity = fresh.capacity;
    fresh.data = nullptr;
    fresh.count = fresh.capacity = 0;
    rowCount = newRows;
    columnCount = newColumns;
    return true;
}

void FCRawSheet::resize(int newRows, int newColumns)
{
    resizeCore(newRows, newColumns);
}

bool FCRawSheet::insertRowsCore(int index, int count)
{
    if (count <= 0)
        return true;
    if (index < 0 || index > rowCount)
        return false;
    int64_t total = int64_t(rowCount) + count;
    if (!reserve(rows, total, false))
        return false;
    // New rows hold no cells: only the row list grows.
    memmove(rows.data + index + count, rows.data + index, size_t(rowCount - index) * sizeof(CellRow*));
    for (int i = 0; i < count; ++i)
        rows.data[index + i] = nullptr;
    rowCount = rows.count = static_cast<int32_t>(total);
    return true;
}

bool FCRawSheet::insertColumnsCore(int index, int count)
{
    if (count <= 0)
        return true;
    if (index < 0 || index > columnCount)
        return false;
    int64_t total = int64_t(columnCount) + count;
    if (total > INT_MAX)
        return false;
    // Only rows that store cells from index on move them; the new cells
    // of the others are beyond what they store, empty already. Room in
    // every such row first; only then is anything moved, so that a failure
    // leaves the grid as it was.
    for (int r = 0; r < rowCount; ++r) {
        CellRow* row = rows.data[r];
        if (!row || row->count <= index)
            continue;
        row = reserveRow(row, int64_t(row->count) + count, false);
        if (!row)
            return false;
        rows.data[r] = row;
    }
    for (int r = 0; r < rowCount; ++r) {
        CellRow* row = rows.data[r];
        if (!row || row->count <= index)
            continue;
        memmove(static_cast<void*>(row->cells() + index + count), row->cells() + index,
                size_t(row->count - index) * sizeof(Cell));
        constructCells(row, index, count);
        row->count += count;
    }
    columnCount = static_cast<int32_t>(total);
    return true;
}

void FCRawSheet::insertRowAtStart()
{
    insertRowsCore(0, 1);
}

void FCRawSheet::insertColumnAtStart()
{
    insertColumnsCore(0, 1);
}

void FCRawSheet::insertRows(int index, int count)
{
    insertRowsCore(index, count);
}

void FCRawSheet::insertColumns(int index, int count)
{
    insertColumnsCore(index, count);
}

void FCRawSheet::addRows(int count)
{
    if (count <= 0)
        return;
    if (columnCount == 0)
        resizeCore(count, 1);
    else
        insertRowsCore(rowCount, count);
}

void FCRawSheet::addColumns(int count)
{
    if (count <= 0)
        return;
    if (rowCount == 0)
        resizeCore(1, count);
    else
        insertColumnsCore(columnCount, count);
}

void FCRawSheet::deleteRows(int index, int count)
{
    if (index < 0 || index >= rowCount || count <= 0)
        return;
    if (count > rowCount - index)
        count = rowCount - index;
    deleteRowRange(rows, index, count);
    memmove(rows.data + index, rows.data + index + count, size_t(rowCount - index - count) * sizeof(CellRow*));
    rowCount -= count;
    rows.count = rowCount;
    if (rowCount == 0)
        rows.clear();
}

void FCRawSheet::deleteColumns(int index, int count)
{
    if (index < 0 || index >= columnCount || count <= 0)
        return;
    if (count > columnCount - index)
        count = columnCount - index;
    for (int r = 0; r < rowCount; ++r) {
        CellRow* row = rows.data[r];
        if (!row || row->count <= index)
            continue;
        eraseCells(row, index, row->count < index + count ? row->count : index + count);
        if (row->count == 0) {
            rows.data[r] = nullptr;
            freeRow(row);
        }
    }
    columnCount -= count;
}

void FCRawSheet::removeLast(int n, int m)
{
    if (n >= rowCount || m >= columnCount) {
        clear();
        return;
    }
    if (n > 0)
        deleteRows(rowCount - n, n);
    if (m > 0)
        deleteColumns(columnCount - m, m);
}

bool FCRawSheet::isRowEmpty(int row) const
{
    CellRow const* cells = rows.data[row];
    for (int c = 0; cells && c < cells->count; ++c) {
        if (cells->cells()[c].kind != kFCCellEmpty)
            return false;
    }
    return true;
}

bool FCRawSheet::isColumnEmpty(int column) const
{
    for (int r = 0; r < rowCount; ++r) {
        CellRow const* cells = rows.data[r];
        if (cells && column < cells->count && cells->cells()[column].kind != kFCCellEmpty)
            return false;
    }
    return true;
}

void FCRawSheet::removeTrailingEmptyRows()
{
    int last = rowCount - 1;
    while (last >= 0 && isRowEmpty(last))
        --last;
    deleteRows(last + 1, rowCount - last - 1);
}

void FCRawSheet::removeTrailingEmptyColumns()
{
    if (rowCount == 0)
        return;
    int last = columnCount - 1;
    while (last >= 0 && isColumnEmpty(last))
        --last;
    deleteColumns(last + 1, columnCount - last - 1);
}

void FCRawSheet::trimEmptyRows()
{
    removeTrailingEmptyRows();
    int first = 0;
    while (first < rowCount && isRowEmpty(first))
        ++first;
    deleteRows(0, first);
}

void FCRawSheet::trimEmptyColumns()
{
    // Unlike removeTrailingEmptyColumns, a sheet without rows loses all its
    // columns here: every one of them is empty.
    int last = columnCount - 1;
    while (last >= 0 && isColumnEmpty(last))
        --last;
    deleteColumns(last + 1, columnCount - last - 1);
    int first = 0;
    while (first < columnCount && isColumnEmpty(first))
        ++first;
    deleteColumns(0, first);
}

void FCRawSheet::trimTexts()
{
    for (int r = 0; r < rowCount; ++r) {
        CellRow* row = rows.data[r];
        for (int c = 0; row && c < row->count; ++c)
            row->cells()[c].trimText();
    }
}

void FCRawSheet::reparse()
{
    for (int r = 0; r < rowCount; ++r) {
        CellRow* row = rows.data[r];
        for (int c = 0; row && c < row->count; ++c) {
            Cell* cell = row->cells() + c;
            Cell::ShortChars buffer;
            if (!cell->textIsEmpty())
                parser.parseText(cell->textChars(buffer), &cell->value, &cell->kind);
        }
    }
}

void FCRawSheet::findPassedOver(FCTextShape const& shape, FCPassedOver& found) const
{
    // The loader counted them by where they stand and kept the first one
    // of each place: the sheet is not read again.
    found = FCPassedOver();
    FCCellFact const& fact = shape.facts.cells[kFCFactPassed];
    FCFactCell const* first = fact.firstCell(titlesInFirstRow, titlesInFirstColumn);
    if (!first)
        return;
    found.cells = fact.cells(titlesInFirstRow, titlesInFirstColumn);
    found.row = first->line;
    found.column = first->column;
    found.what = first->what;
    found.text = first->text;
    found.kind = first->kind;
    found.value = first->value;
}

void FCRawSheet::transpose()
{
    // New row c holds the cells of old column c down to the last old row
    // that stores one there: its length is found first, so that every new
    // row is allocated once, at its size.
    ZBTArray<int> lengths;
    if (columnCount > 0) {
        lengths.setSize(columnCount);
        if (lengths.count != columnCount)
            return;
        for (int c = 0; c < columnCount; ++c)
            lengths.data[c] = 0;
        for (int r = 0; r < rowCount; ++r) {
            for (int c = 0; c < storedCells(r); ++c)
                lengths.data[c] = r + 1;
        }
    }
    ZBTArray<CellRow*> fresh;
    if (!reserve(fresh, columnCount, true))
        return;
    for (int c = 0; c < columnCount; ++c) {
        CellRow* row = nullptr;
        if (lengths.data[c] > 0) {
            row = reserveRow(nullptr, lengths.data[c], true);
            if (!row) {
                freeRows(fresh);
                return;
            }
            constructCells(row, 0, lengths.data[c]);
            row->count = lengths.data[c];
        }
        fresh.data[fresh.count++] = row;
    }
    // The stored cells move as bytes into the places of new empty ones;
    // the old rows give them up before they are deleted.
    for (int r = 0; r < rowCount; ++r) {
        CellRow* old = rows.data[r];
        for (int c = 0; old && c < old->count; ++c) {
            Cell* place = fresh.data[c]->cells() + r;
            place->~Cell();
            memcpy(static_cast<void*>(place), old->cells() + c, sizeof(Cell));
        }
        if (old)
            old->count = 0;
    }
    freeRows(rows);
    rows.data = fresh.data;
    rows.count = fresh.count;
    rows.capacity = fresh.capacity;
    fresh.data = nullptr;
    fresh.count = fresh.capacity = 0;
    int32_t oldRows = rowCount;
    rowCount = columnCount;
    columnCount = oldRows;
    seriesInRows = !seriesInRows;
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

bool FCRawSheet::hasCategoryTitles() const
{
    if (seriesInRows) {
        for (int c = 1; c < columnCount && rowCount > 0; ++c) {
            if (!isBlank(*cellAt(0, c)))
                return true;
        }
    } else {
        for (int r = 1; r < rowCount && columnCount > 0; ++r) {
            if (!isBlank(*cellAt(r, 0)))
                return true;
        }
    }
    return false;
}

void FCRawSheet::getCategories(CSList<ZBStringW>& list) const
{
    list.Clear();
    if (seriesInRows) {
        if (rowCount == 0)
            return;
        list.SetCapacity(columnCount > 1 ? columnCount - 1 : 0);
        for (int c = 1; c < columnCount; ++c)
            list.Add(cellAt(0, c)->text());
    } else {
        if (columnCount == 0)
            return;
        list.SetCapacity(rowCount > 1 ? rowCount - 1 : 0);
        for (int r = 1; r < rowCount; ++r)
            list.Add(cellAt(r, 0)->text());
    }
}
