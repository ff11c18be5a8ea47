// Test helper for raw sheets: fills a sheet from a table of texts and reads
// its texts and kinds back as tables, checking the grid's shape on the way.
#ifndef KLV_TESTS_SUPPORT_RAW_SHEET_PROBE_H
#define KLV_TESTS_SUPPORT_RAW_SHEET_PROBE_H

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chart/document/raw_sheet.h"
#include "support/raw_sheet_shape.h"

typedef std::vector<std::vector<std::wstring>> SheetTexts;
typedef std::vector<std::vector<int>> SheetKinds;

// Resizes the sheet to the table (rows of unequal length padded with empty
// cells) and sets every text through the cell rule.
inline void fillSheet(FCRawSheet& sheet, SheetTexts const& texts)
{
    size_t columns = 0;
    for (auto const& row : texts)
        columns = row.size() > columns ? row.size() : columns;
    sheet.resize(static_cast<int>(texts.size()), static_cast<int>(columns));
    for (size_t r = 0; r < texts.size(); ++r) {
        for (size_t c = 0; c < texts[r].size(); ++c)
            sheet.setCellText(sheet.getCell(int(r), int(c)), ZBStringW(texts[r][c].c_str()));
    }
}

// True when the sheet's arrays agree with its counts.
inline bool sheetShapeOK(FCRawSheet const& sheet)
{
    return rawSheetShapeOK(sheet);
}

inline SheetTexts sheetTexts(FCRawSheet const& sheet)
{
    EXPECT_TRUE(sheetShapeOK(sheet));
    SheetTexts out(size_t(sheet.rowCount));
    for (int r = 0; r < sheet.rowCount; ++r) {
        for (int c = 0; c < sheet.columnCount; ++c) {
            ZBStringW const text = sheet.cellAt(r, c)->text();
            out[size_t(r)].push_back(std::wstring(text.getChars(), size_t(text.getLength())));
        }
    }
    return out;
}

inline SheetKinds sheetKinds(FCRawSheet const& sheet)
{
    EXPECT_TRUE(sheetShapeOK(sheet));
    SheetKinds out(size_t(sheet.rowCount));
    for (int r = 0; r < sheet.rowCount; ++r) {
        for (int c = 0; c < sheet.columnCount; ++c)
            out[size_t(r)].push_back(sheet.cellAt(r, c)->kind);
    }
    return out;
}

#endif
