// Base-85 decoding of any text, narrow and wide, with the built-in codec
// and with a caller's codec, into exactly the room the header promises; and
// the round trip of any bytes, padded and not.
#include "base/base85.h"
#include "base/tarray.h"
#include "base/zbx.h"

#include "fuzz/fuzz_input.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// 4 bytes for every started group of five characters; an exactly sized
// heap block, so a write past it is caught.
size_t roomFor(size_t characters)
{
    return (characters + 4) / 5 * 4;
}

void same(int count, const unsigned char* a, const unsigned char* b)
{
    if (count > 0 && memcmp(a, b, size_t(count)) != 0)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    int length = static_cast<int>(size);
    const char* text = reinterpret_cast<const char*>(data);

    std::vector<unsigned char> out(roomFor(size) + (size == 0 ? 1 : 0));
    int got = zbBase85Decode(text, length, out.data());
    if (got < 0 || size_t(got) > roomFor(size))
        abort();
    ZBTArray<unsigned char> array;
    bool ok = zbBase85DecodeToArray(text, length, array);
    if (array.count != got || ok != (got > 0 || length <= 1))
        abort();
    same(got, array.data, out.data());

    // The same text as wide characters decodes alike.
    std::wstring wide;
    for (size_t i = 0; i < size; ++i)
        wide.push_back(static_cast<wchar_t>(data[i]));
    std::vector<unsigned char> wideOut(out.size());
    if (zbBase85DecodeW(wide.data(), length, wideOut.data()) != got)
        abort();
    same(got, wideOut.data(), out.data());
    std::wstring huge = fuzzWide(data, size);
    std::vector<unsigned char> hugeOut(roomFor(huge.size()) + 1);
    zbBase85DecodeCoreW(kZBBase85Pad, kZBBase85DecodeTable, huge.data(), static_cast<int>(huge.size()),
                        hugeOut.data());
    zbBase85DecodeToArrayW(huge.data(), static_cast<int>(huge.size()), array);

    // A caller's codec: the table maps every code to a digit taken from the
    // input's first bytes (so unknown and known codes mix), the pad is the
    // first byte.
    if (size > 0) {
        signed char table[256];
        for (int code = 0; code < 256; ++code)
            table[code] = static_cast<signed char>(int(data[code % size]) % 86 - 1);
        zbBase85DecodeWith(nullptr, static_cast<char>(data[0]), table, text, length, out.data());
    }

    // Decoded bytes encode to a canonical text that decodes to them again.
    if (got > 0) {
        ZBTArray<char> encoded;
        zbBase85EncodeToArray(out.data(), got, encoded, true);
        ZBTArray<unsigned char> back;
        if (!zbBase85DecodeToArray(encoded.data, encoded.count, back) || back.count != got)
            abort();
        same(got, back.data, out.data());
    }

    // Any bytes round-trip, padded and not, narrow and wide.
    for (bool pad : {false, true}) {
        ZBTArray<char> encoded;
        zbBase85EncodeToArray(data, length, encoded, pad);
        ZBTArray<unsigned char> back;
        zbBase85DecodeToArray(encoded.data, encoded.count, back);
        if (back.count != length)
            abort();
        same(length, back.data, data);
        ZBStringW wideText = zbBase85EncodeToStringW(data, length, pad);
        zbBase85DecodeStringToArray(wideText, back);
        if (back.count != length)
            abort();
        same(length, back.data, data);
    }
    return 0;
}
