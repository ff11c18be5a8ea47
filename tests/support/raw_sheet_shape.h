// The raw sheet's shape rule, for the tests and the fuzz targets: the row
// list holds rowCount rows, and each row is null or stores at most
// columnCount cells, each of a known kind.
#ifndef KLV_TESTS_SUPPORT_RAW_SHEET_SHAPE_H
#define KLV_TESTS_SUPPORT_RAW_SHEET_SHAPE_H

#include "chart/document/raw_sheet.h"

inline bool rawSheetShapeOK(FCRawSheet const& sheet)
{
    if (sheet.rowCount < 0 || sheet.columnCount < 0 || sheet.rows.count != sheet.rowCount
        || (sheet.rowCount == 0) != (sheet.rows.data == nullptr))
        return false;
    for (int r = 0; r < sheet.rowCount; ++r) {
        FCRawSheet::CellRow const* row = sheet.rows.data[r];
        if (!row)
            continue;
        if (row->count > sheet.columnCount || row->capacity < row->count)
            return false;
        for (int c = 0; c < row->count; ++c) {
            if (row->cells()[c].kind < kFCCellEmpty || row->cells()[c].kind > kFCCellDate)
                return false;
        }
    }
    return true;
}

#endif
