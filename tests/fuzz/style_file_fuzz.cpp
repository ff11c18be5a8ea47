// Fuzz target of the style file reader and the style texts. The first byte
// picks the road: 0 a style stream with every output asked for, 1 a plain
// style text, 2 a digest style text, 3 a style stream read through the
// digesting stream that names a loaded style; the rest is the input. A
// chart read from a style stream is written again with its sheet, source
// and extra bytes: the write succeeds, and that file reads back and writes
// the same bytes. A chart read from a style text makes a text again, which
// reads back. Read through the digest, the reader gives what it gives on
// the bytes themselves, and the digest is the MD5 of the bytes it took.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "chart/document/chart_area.h"
#include "chart/document/data_source.h"
#include "chart/document/raw_sheet.h"
#include "chart/document/style_file.h"
#include "base/md5.h"
#include "io/digest_stream.h"
#include "io/memory_streams.h"
#include "media/font_system.h"

namespace {

struct Read {
    FCChartArea* area = nullptr;
    FCRawSheet* sheet = nullptr;
    FCRSDataSource* source = nullptr;
    ZBTArray<unsigned char> extra;

    ~Read()
    {
        delete area;
        delete sheet;
        delete source;
    }
    int from(ZBInStreamBase& in)
    {
        bool areaFlag = false, dataFlag = false;
        return fcReadStyle(in, &area, &sheet, &source, &areaFlag, &dataFlag, &extra);
    }
    int from(const void* bytes, int size)
    {
        ZBInMemStream in(bytes, size);
        return from(in);
    }
    bool write(ZBOutMemStream& out)
    {
        return fcWriteStyle(out, area, sheet, source, area ? &extra : nullptr, false, nullptr);
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Fonts in the input are opened, as in the program.
    ZBFontSystem::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    int length = static_cast<int>(size - 1);
    FCChartArea* area = nullptr;
    switch (data[0]) {
    case 1:
    case 2: {
        int code = data[0] == 1 ? fcLoadStyleFromPlainText(text, length, &area)
                                : fcLoadStyleFromDigestText(text, length, &area);
        if (code == kFCStyleRead) {
            ZBTArray<char> again;
            if (!fcStyleToText(area, again))
                __builtin_trap();
            FCChartArea* back = nullptr;
            if (fcLoadStyleFromPlainText(again.data, again.count, &back) != kFCStyleRead)
                __builtin_trap();
            delete back;
        }
        delete area;
        return 0;
    }
    case 3: {
        Read plain;
        int expected = plain.from(text, length);
        ZBInMemStream memory(text, length);
        ZBInDigestStream digested(memory);
        Read through;
        if (through.from(digested) != expected || digested.digestedBytes() > uint64_t(length))
            __builtin_trap();
        ZBMD5Context context;
        zbMD5Init(&context);
        zbMD5Update(&context, text, static_cast<uint32_t>(digested.digestedBytes()));
        zbMD5Final(&context);
        unsigned char direct[16], streamed[16];
        zbMD5GetDigest(&context, direct);
        digested.getDigest(streamed);
        if (memcmp(direct, streamed, 16) != 0)
            __builtin_trap();
        return 0;
    }
    default:
        break;
    }
    Read first;
    int code = first.from(data + 1, length);
    if (code != kFCStyleRead)
        return 0;
    if (!first.area && !first.sheet)
        __builtin_trap();
    ZBOutMemStream written;
    if (!first.write(written))
        __builtin_trap();
    Read second;
    if (second.from(written.data, written.size) != kFCStyleRead)
        __builtin_trap();
    ZBOutMemStream again;
    second.write(again);
    if (written.size != again.size || memcmp(written.data, again.data, size_t(written.size)) != 0)
        __builtin_trap();
    return 0;
}
