// Fuzz target of the data sheet record, every version: the input is read as
// the record. Whatever it holds, the grid must agree with its counts; a
// record that reads without error writes a record that reads back whole and
// writes the same bytes again.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "chart/document/raw_sheet.h"
#include "support/raw_sheet_shape.h"
#include "io/memory_streams.h"

namespace {

void checkShape(FCRawSheet const& sheet)
{
    if (!rawSheetShapeOK(sheet))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    ZBInMemStream in(data, static_cast<int>(size));
    FCRawSheet* sheet = FCRawSheet::create(in);
    if (!sheet)
        return 0;
    checkShape(*sheet);
    if (in.isOK()) {
        ZBOutMemStream first, second;
        sheet->write(first);
        FCRawSheet back;
        ZBInMemStream again(first.data, first.size);
        back.read(again);
        checkShape(back);
        if (!again.isOK() || again.tell() != first.size || back.rowCount != sheet->rowCount ||
            back.columnCount != sheet->columnCount || back.hasLegacyTexts)
            __builtin_trap();
        back.write(second);
        if (first.size != second.size || memcmp(first.data, second.data, size_t(first.size)) != 0)
            __builtin_trap();
    }
    delete sheet;
    return 0;
}
