// Every string record reader over any bytes: the first byte picks the reader
// order, the rest is read as records until the stream fails, once over a
// memory stream (whose length is known) and once through a zlib stream of
// the same bytes (whose length is not).
#include "base/tarray.h"
#include "io/memory_streams.h"
#include "io/string_records.h"
#include "io/zlib_streams.h"

namespace {

void readRecords(ZBInStreamBase& in, uint8_t order)
{
    ZBTArray<wchar_t> chars;
    for (int i = 0; i < 64 && in.isOK(); ++i) {
        switch ((order + i) % 8) {
        case 0: zbReadStringW(in); break;
        case 1: zbReadStringWMasked(in); break;
        case 2: zbReadStringUTF8(in); break;
        case 3: zbReadStringA(in); break;
        case 4: zbReadStringAVar(in); break;
        case 5: zbReadStringUTF8Var(in); break;
        case 6: zbReadCharsUTF8(in, chars); break;
        default: zbReadStringW(in); break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16))
        return 0;
    uint8_t order = data[0];
    ZBInMemStream memory(data + 1, static_cast<int>(size - 1));
    readRecords(memory, order);

    ZBOutMemStream packed;
    {
        ZBOutZStream z(&packed, 1);
        z.write(data + 1, static_cast<int>(size - 1));
        z.close();
    }
    ZBInMemStream source(packed.data, packed.size);
    ZBInZStream unpacked(&source);
    readRecords(unpacked, order);
    return 0;
}
