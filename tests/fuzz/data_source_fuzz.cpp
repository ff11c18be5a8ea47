// Fuzz target of the data-source record, read over a sheet whose size the
// first two bytes give (up to 15 x 15). Whatever the record holds, no
// reference may lie outside what the sheet allows, every cell lookup stays
// in bounds, and a record that reads without error writes one that reads
// back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "chart/document/data_source.h"
#include "io/memory_streams.h"

namespace {

void checkRef(FCSDSRef* ref, FCRawSheet* sheet)
{
    if (!ref)
        return;
    FCRS_SDSRef* run = static_cast<FCRS_SDSRef*>(ref);
    int limit = run->alongRow ? sheet->columnCount : sheet->rowCount;
    if (run->row < 0 || run->column < 0 || run->count < 0 || run->count > limit)
        __builtin_trap();
    for (int i = -1; i <= run->count; ++i) {
        double value = 0;
        ref->value(nullptr, sheet, i, &value);
        FCRawSheet::Cell::ShortChars buffer;
        ref->text(nullptr, sheet, i, buffer);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 20))
        return 0;
    FCRawSheet sheet;
    sheet.resize(data[0] & 15, data[1] & 15);
    for (int r = 0; r < sheet.rowCount; ++r) {
        for (int c = 0; c < sheet.columnCount; ++c)
            sheet.setCellText(sheet.getCell(r, c), ZBStringW(r + c ? L"12" : L"x"));
    }
    ZBInMemStream in(data + 2, static_cast<int>(size - 2));
    FCRSDataSource* source = FCRSDataSource::create(in, &sheet);
    if (!source)
        return 0;
    checkRef(source->categories, &sheet);
    for (int i = 0; i < source->series.count; ++i) {
        FCDataSource::Series const& s = source->series.data[i];
        checkRef(s.title, &sheet);
        checkRef(s.y, &sheet);
        checkRef(s.x, &sheet);
        checkRef(s.size, &sheet);
    }
    if (in.isOK()) {
        ZBOutMemStream first, second;
        source->write(first);
        FCRSDataSource back;
        ZBInMemStream again(first.data, first.size);
        back.read(again, &sheet);
        back.write(second);
        if (!again.isOK() || first.size != second.size || memcmp(first.data, second.data, size_t(first.size)) != 0)
            __builtin_trap();
    }
    delete source;
    return 0;
}
