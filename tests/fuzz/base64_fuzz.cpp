// Base64 decoding of any text, narrow and wide, and the round trip of any
// bytes.
#include "base/base64.h"
#include "base/tarray.h"
#include "base/zbx.h"

#include "fuzz/fuzz_input.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    int length = static_cast<int>(size);
    const char* text = reinterpret_cast<const char*>(data);

    // Decoding into the room the header promises; every decoder gives the
    // same bytes.
    std::vector<unsigned char> out(static_cast<size_t>(3 * length) / 4 + 1);
    int got = zbBase64Decode(text, length, out.data());
    int count = -1;
    unsigned char* block = zbBase64DecodeAlloc(text, length, &count);
    if (block && (count != got || memcmp(block, out.data(), static_cast<size_t>(got)) != 0))
        abort();
    if (block)
        zbx_free_hook(block);
    ZBTArray<unsigned char> array;
    zbBase64DecodeToArray(text, length, array);
    if (array.count != got || (got > 0 && memcmp(array.data, out.data(), static_cast<size_t>(got)) != 0))
        abort();
    std::wstring wide = fuzzWide(data, size);
    std::vector<unsigned char> wideOut(3 * wide.size() / 4 + 1);
    zbBase64DecodeW(wide.data(), static_cast<int>(wide.size()), wideOut.data());
    zbBase64DecodeToArrayW(wide.data(), static_cast<int>(wide.size()), array);

    // Encoding any bytes and decoding the text gives the bytes back.
    ZBStringA encoded;
    zbBase64EncodeToString(data, length, encoded);
    ZBTArray<unsigned char> back;
    zbBase64DecodeToArray(encoded.getChars(), encoded.getLength(), back);
    if (back.count != length || (length > 0 && memcmp(back.data, data, size) != 0))
        abort();
    return 0;
}
