// Fuzz target of the font record reader: any bytes read as a font record
// must neither crash nor leak. A font that was read writes a record that
// reads back with the same fields; its name may change once, because the
// record keeps 16 bits of each character (a character whose low 16 bits are 0
// ends the name), and after that the record is stable.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "io/memory_streams.h"
#include "media/font.h"

namespace {

// Writes font, reads the record into copy; false when that read fails.
bool cycle(ZBFont const& font, ZBFont& copy, ZBOutMemStream& record)
{
    font.write(record);
    ZBInMemStream in(record.data, record.size);
    return copy.read(in) && in.isOK() && in.tell() == record.size;
}

bool sameNumbers(ZBFont const& a, ZBFont const& b)
{
    return a.height == b.height && a.width == b.width && a.escapement == b.escapement
           && a.orientation == b.orientation && a.weight == b.weight && a.italic == b.italic
           && a.underline == b.underline && a.strikeOut == b.strikeOut && a.charSet == b.charSet
           && a.outPrecision == b.outPrecision && a.clipPrecision == b.clipPrecision && a.quality == b.quality
           && a.pitchAndFamily == b.pitchAndFamily;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    ZBInMemStream in(data, static_cast<int>(size));
    ZBFont font;
    if (!font.read(in))
        return 0;
    font.getFullName();

    ZBFont first;
    ZBFont second;
    ZBOutMemStream firstRecord;
    ZBOutMemStream secondRecord;
    ZBOutMemStream thirdRecord;
    ZBFont third;
    if (!cycle(font, first, firstRecord) || !sameNumbers(first, font))
        __builtin_trap();
    if (!cycle(first, second, secondRecord) || !cycle(second, third, thirdRecord))
        __builtin_trap();
    if (thirdRecord.size != secondRecord.size
        || memcmp(thirdRecord.data, secondRecord.data, static_cast<size_t>(secondRecord.size)) != 0
        || !second.isEqual(third, false))
        __builtin_trap();
    return 0;
}
