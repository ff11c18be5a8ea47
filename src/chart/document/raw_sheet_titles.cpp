// The title rules of the raw sheet: whether row 0 and column 0 hold titles,
// adding them where missing, and naming empty series titles by role.
#include "chart/document/raw_sheet.h"

#include "chart/styles/chart_types.h"

namespace {

// Gives a new title cell of the sheet its numbered label: a series "Series
// n", a category the bare number. A sheet of many categories labels one per
// line, so a category's digits are read as the cell rule reads a plain
// number, where they lie, and kept in the cell without a string made for
// them (the cell is new, so the rule would store them whatever it held).
void labelCell(FCRawSheet& sheet, FCRawSheet::Cell* cell, bool series, int n)
{
    if (series) {
        sheet.setCellText(cell, zbFormatW(L"Series %d", n));
        return;
    }
    char digits[12];
    int length = zbx_itoa(n, digits);
    double number;
    if (length <= FCRawSheet::Cell::kShortChars && sheet.parser.parsePlainNumber(digits, digits + length, &number)) {
        cell->setShortText(digits, length);
        cell->value = number;
        cell->kind = kFCCellNumber;
        return;
    }
    wchar_t wide[12];
    zbx_itow(n, wide);
    sheet.setCellText(cell, ZBStringW(wide));
}

bool isTitleKind(int32_t kind)
{
    return kind == kFCCellText || kind == kFCCellDate;
}

} // namespace

void FCRawSheet::detectTitles(bool ensure)
{
    if (rowCount == 0 || columnCount == 0) {
        titlesInFirstRow = false;
        titlesInFirstColumn = false;
        return;
    }
    recognisedTitles(cellAt(0, 0)->kind, cellAt(0, columnCount - 1)->kind, cellAt(rowCount - 1, 0)->kind,
                     &titlesInFirstRow, &titlesInFirstColumn);
    if (ensure)
        ensureTitles(true);
}

void FCRawSheet::recognisedTitles(int32_t corner, int32_t rowEnd, int32_t lastRowStart, bool* row, bool* column)
{
    // An empty corner is the mark of a sheet laid out with both title
    // lines, whatever the lines hold.
    *row = corner == kFCCellEmpty || isTitleKind(rowEnd);
    *column = corner == kFCCellEmpty || isTitleKind(lastRowStart);
}

void FCRawSheet::clearCorner()
{
    // A corner the row does not store is empty already.
    if (rowCount >= 1 && columnCount >= 1 && storedCells(0) > 0) {
        Cell* corner = getCell(0, 0);
        corner->setText(ZBStringW());
        corner->value = 0;
        corner->kind = kFCCellEmpty;
    }
}

void FCRawSheet::ensureTitles(bool labels)
{
    // Row 0 titles the lines across it: categories when series are in
    // rows.
    bool rowSeries = !seriesInRows;
    bool columnSeries = seriesInRows;

    if (titlesInFirstRow && titlesInFirstColumn) {
        clearCorner();
        return;
    }
    if (titlesInFirstRow) {
        if (!insertColumnsCore(0, 1))
            return;
        titlesInFirstColumn = true;
        if (!labels)
            return;
    } else {
        if (!insertRowsCore(0, 1))
            return;
        titlesInFirstRow = true;
        if (!labels) {
            if (!titlesInFirstColumn && insertColumnsCore(0, 1))
                titlesInFirstColumn = true;
            return;
        }
        // The new row 0 is labelled whole: its cells are made at once.
        if (columnCount > 0 && !storeCells(0, columnCount))
            return;
        if (titlesInFirstColumn) {
            for (int j = 1; j < columnCount; ++j)
                labelCell(*this, getCell(0, j), rowSeries, j);
            return;
        }
        for (int j = 0; j < columnCount; ++j)
            labelCell(*this, getCell(0, j), rowSeries, j + 1);
        if (!insertColumnsCore(0, 1))
            return;
        titlesInFirstColumn = true;
    }
    for (int i = 1; i < rowCount; ++i) {
        Cell* title = getCell(i, 0);
        if (!title)
            return;
        labelCell(*this, title, columnSeries, i);
    }
}

bool FCRawSheet::makeTitleLines()
{
    if (titlesInFirstRow && titlesInFirstColumn) {
        clearCorner();
        return true;
    }
    if (!titlesInFirstRow) {
        if (!insertRowsCore(0, 1))
            return false;
        titlesInFirstRow = true;
    }
    if (!titlesInFirstColumn) {
        if (!insertColumnsCore(0, 1))
            return false;
        titlesInFirstColumn = true;
    }
    return true;
}

void FCRawSheet::ensureRoleTitles(int32_t chartType, int32_t subType)
{
    if (!makeTitleLines())
        return;
    int n = seriesInRows ? rowCount - 1 : columnCount - 1;
    if (n <= 0)
        return;
    // A chart type without roles still makes one role per line.
    int r = fcGetSeriesRoleCount(chartType, subType);
    if (r < 1)
        r = 1;
    int groups = n / r;
    if (groups < 1)
        groups = 1;

    auto nameLine = [&](int line, int role, int group) {
        int row = seriesInRows ? line : 0;
        int column = seriesInRows ? 0 : line;
        if (!cellAt(row, column)->textIsEmpty())
            return;
        Cell* title = getCell(row, column);
        if (title)
            setCellText(title, fcGetSeriesRoleName(chartType, subType, groups == 1 ? -1 : group, role, false));
    };

    if (n >= r) {
        for (int role = 0; role < r; ++role) {
            for (int group = 1; group <= groups; ++group) {
                int line = role + 1 + (group - 1) * r;
                if (line > n)
                    break;
                nameLine(line, role, group);
            }
        }
    } else {
        // Fewer lines than roles: the lines take the roles after the first,
        // in order, while they last (High, Low, Close of a stock chart with
        // a volume role).
        for (int i = 0; i < n; ++i)
            nameLine(i + 1, i + 1, 1);
    }
}
