// The data sheet record of FCRawSheet. All integers little-endian.
//
// Version 9, the one written:
//   version u32, rows u32, columns u32,
//   orientation, title row, title column   one byte each (any non-zero: set)
//   decimal, thousands separator           u16 each (the character's low 16 bits)
//   date settings                          the date parser's record
//   cells                                  rows x columns wide string records,
//                                          row by row
//
// Older versions store fewer settings before the cells: 1 none, 2 the
// orientation, 3 also the title flags, 4 also the separators, 5 also the date
// settings; 6 to 8 add the chart's texts (6: the subtitle, 7: subtitle and
// the four axis titles, 8: the title too). Versions 1 to 7 kept the chart
// title in the corner cell.
#include "chart/document/raw_sheet.h"

#include "base/date_parser.h"
#include "base/decode_budget.h"
#include "io/stream.h"
#include "io/string_records.h"

namespace {

constexpr int32_t kSheetRecordVersion = 9;

// Most cells a record may announce.
constexpr int64_t kMaxSheetCells = 1000000000;

// The smallest cell: an empty string record is its 4-byte count.
constexpr long long kMinCellBytes = 4;
// What a cell costs in memory before its text: the cell and its slot in
// the row.
constexpr uint64_t kCellBytes = sizeof(FCRawSheet::Cell) + sizeof(FCRawSheet::Cell*);

// A flag byte: true for any non-zero value (false once the stream failed).
bool readFlag(ZBInStreamBase& in)
{
    unsigned char byte = 0;
    in.readUByte(&byte);
    return byte != 0;
}

wchar_t readSeparator(ZBInStreamBase& in)
{
    uint16_t unit = 0;
    zbReadLE16(in, &unit);
    return static_cast<wchar_t>(unit);
}

} // namespace

void FCRawSheet::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kSheetRecordVersion);
    zbWriteLE32(out, static_cast<uint32_t>(rowCount));
    zbWriteLE32(out, static_cast<uint32_t>(columnCount));
    out.writeUByte(seriesInRows ? 1 : 0);
    out.writeUByte(titlesInFirstRow ? 1 : 0);
    out.writeUByte(titlesInFirstColumn ? 1 : 0);
    zbWriteLE16(out, static_cast<uint16_t>(parser.decimalSeparator));
    zbWriteLE16(out, static_cast<uint16_t>(parser.thousandsSeparator));
    if (parser.dateParser) {
        parser.dateParser->write(out);
    } else {
        // The parser could not be made: the record still needs its date
        // settings, and the defaults are what a reader can use.
        ZBDateParser defaults;
        defaults.write(out);
    }
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c)
            zbWriteStringW(out, cellAt(r, c)->text());
    }
}

void FCRawSheet::read(ZBInStreamBase& in, ZBDecodeBudget* budget)
{
    hasLegacyTexts = false;
    if (!in.isOK())
        return;
    int32_t version = 0;
    if (!zbReadLE32(in, &version))
        return;
    if (version < 1 || version > kSheetRecordVersion) {
        in.setError(kZBOSMalformed);
        return;
    }

    // The settings are gathered first and taken only when all of them
    // arrived, so that a record cut short leaves the sheet as it was.
    int32_t newRows = 0, newColumns = 0;
    zbReadLE32(in, &newRows);
    zbReadLE32(in, &newColumns);
    bool inRows = false;
    bool firstRow = titlesInFirstRow, firstColumn = titlesInFirstColumn;
    if (version >= 2)
        inRows = readFlag(in);
    if (version >= 3) {
        firstRow = readFlag(in);
        firstColumn = readFlag(in);
    }
    wchar_t decimal = L'.', thousands = L',';
    if (version >= 4) {
        decimal = readSeparator(in);
        thousands = readSeparator(in);
    }
    // An older date record keeps what it does not store, so it is read over
    // a copy of the current settings.
    ZBDateParser dates;
    if (version >= 5) {
        if (parser.dateParser)
            dates = *parser.dateParser;
        dates.read(in);
    }
    ZBStringW texts[6];
    // The legacy texts the version stores: first to last, none when first
    // is the greater.
    int first = version == 8 ? 0 : 1;
    int last = version == 6 ? 1 : version == 7 || version == 8 ? 5 : 0;
    for (int i = first; i <= last; ++i)
        texts[i] = zbReadStringW(in);
    if (!in.isOK())
        return;

    seriesInRows = inRows;
    titlesInFirstRow = firstRow;
    titlesInFirstColumn = firstColumn;
    parser.setSeparators(decimal, thousands);
    if (parser.dateParser) {
        if (version >= 5)
            parser.setDateParser(dates);
        else
            parser.dateParser->resetNames();
    }
    if (version < kSheetRecordVersion) {
        hasLegacyTexts = true;
        for (int i = 0; i < 6; ++i)
            legacyTexts[i] = texts[i];
    }

    if (newRows < 0 || newColumns < 0 || int64_t(newRows) * newColumns > kMaxSheetCells) {
        clear();
        return;
    }
    // Every cell takes at least 4 bytes, so a stream that can tell its
    // length bounds the grid before anything is allocated.
    int64_t cells = int64_t(newRows) * newColumns;
    long long left = zbBytesLeft(in);
    if (left >= 0 && cells > left / kMinCellBytes) {
        clear();
        in.setError(kZBOSMalformed);
        return;
    }
    // Rows without columns hold no cell yet cost an allocation each, which
    // the bound above does not see: such a grid is read without its rows.
    if (newColumns == 0)
        newRows = 0;
    if (budget && !budget->take(uint64_t(newRows) * uint64_t(newColumns) * kCellBytes)) {
        clear();
        in.setError(kZBOSOverBudget);
        return;
    }
    if (!resizeCore(newRows, newColumns)) {
        clear();
        in.setError(kZBOSNoMemory);
        return;
    }
    // Once the stream fails every further text would read as empty, which
    // the new cells already are.
    // A cell is stored only when its text is not empty: an empty one reads
    // as the cell that is not stored.
    for (int r = 0; r < rowCount && in.isOK(); ++r) {
        for (int c = 0; c < columnCount && in.isOK(); ++c) {
            ZBStringW text = zbReadStringW(in);
            if (text.isEmpty())
                continue;
            Cell* cell = getCell(r, c);
            if (!cell) {
                clear();
                in.setError(kZBOSNoMemory);
                return;
            }
            setCellText(cell, text);
            if (budget && !budget->take(uint64_t(cell->textLength()) * sizeof(wchar_t))) {
                clear();
                in.setError(kZBOSOverBudget);
                return;
            }
        }
    }

    if (version <= 7) {
        if (rowCount > 0 && columnCount > 0) {
            legacyTexts[0] = cellAt(0, 0)->text();
            clearCorner();
        } else {
            legacyTexts[0] = ZBStringW();
        }
    }
}

FCRawSheet* FCRawSheet::create(ZBInStreamBase& in, ZBDecodeBudget* budget)
{
    FCRawSheet* sheet = new FCRawSheet();
    if (sheet)
        sheet->read(in, budget);
    return sheet;
}
