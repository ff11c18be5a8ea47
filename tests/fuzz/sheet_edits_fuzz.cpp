// Fuzz target of the sheet edits that carry a data source along. The first
// bytes give a sheet (rows, columns, orientation), then a data-source record
// is read over it (references as a style file may store them), then every
// three bytes are one edit or query: a code, an index and a count (index
// bytes 254 and 255 stand for the ends of the 32-bit range). After each
// step the sheet must be whole and every reference must read its cells
// without touching memory outside the sheet.
#include <climits>
#include <cstddef>
#include <cstdint>

#include "chart/document/data_source.h"
#include "chart/document/raw_sheet.h"
#include "support/raw_sheet_shape.h"
#include "io/memory_streams.h"

namespace {

void checkSheet(FCRawSheet const& sheet)
{
    if (!rawSheetShapeOK(sheet))
        __builtin_trap();
}

void readAll(FCSDSRef* ref, FCRawSheet& sheet)
{
    if (!ref)
        return;
    int n = ref->length(nullptr, &sheet);
    for (int i = -1; i <= n && i < 2000; ++i) {
        double value = 0;
        FCRawSheet::Cell::ShortChars buffer;
        ref->text(nullptr, &sheet, i, buffer);
        ref->value(nullptr, &sheet, i, &value);
    }
}

void checkRefs(FCRSDataSource& source, FCRawSheet& sheet)
{
    readAll(source.categories, sheet);
    for (int i = 0; i < source.series.count; ++i) {
        FCDataSource::Series const& s = source.series.data[i];
        readAll(s.title, sheet);
        readAll(s.y, sheet);
        readAll(s.x, sheet);
        readAll(s.size, sheet);
    }
}

int indexOf(uint8_t byte)
{
    return byte == 255 ? INT_MAX : byte == 254 ? INT_MIN : int(byte) - 2;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > (1u << 16))
        return 0;
    FCRawSheet sheet;
    sheet.resize(data[0] % 16, data[1] % 16);
    sheet.seriesInRows = (data[2] & 1) != 0;
    FCRSDataSource source;
    ZBInMemStream in(data + 3, static_cast<int>(size - 3));
    source.read(in, &sheet);
    long long at = 3 + (in.isOK() ? in.tell() : static_cast<long long>(size - 3));
    checkRefs(source, sheet);

    for (int steps = 0; at + 3 <= static_cast<long long>(size) && steps < 64; ++steps, at += 3) {
        uint8_t code = data[at];
        int index = indexOf(data[at + 1]);
        int count = data[at + 2] % 6 - 1;
        bool small = sheet.rowCount < 200 && sheet.columnCount < 200;
        switch (code % 9) {
        case 0:
            sheet.deleteRowWithRefs(&source, index);
            break;
        case 1:
            sheet.deleteColumnWithRefs(&source, index);
            break;
        case 2:
            if (small)
                sheet.insertRowsWithRefs(&source, index, count);
            break;
        case 3:
            if (small)
                sheet.insertColumnsWithRefs(&source, index, count);
            break;
        case 4:
            sheet.transposeWithRefs(&source);
            break;
        case 5: {
            ZBTArray<bool> used;
            sheet.markUsedLines(&source, used);
            int lines = sheet.seriesInRows ? sheet.rowCount : sheet.columnCount;
            if (used.count != lines)
                __builtin_trap();
            break;
        }
        case 6:
            sheet.isLineUsed(&source, index);
            break;
        case 7: {
            ZBTArray<int> found;
            sheet.findSeriesOnLine(&source, index, found, count & 1);
            for (int k = 0; k < found.count; ++k) {
                if (found.data[k] < 0 || found.data[k] >= source.series.count)
                    __builtin_trap();
            }
            break;
        }
        default:
            sheet.deleteSeries(&source, index);
            break;
        }
        checkSheet(sheet);
        checkRefs(source, sheet);
    }
    return 0;
}
