// UTF-8 decoding and re-encoding: the decoder, the cleaners and the
// conversion buffers, checked against each other.
#include "base/utf8_buffer.h"
#include "base/zbx.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    int length = static_cast<int>(size);

    int count = zbx_utf8_count(bytes, length);
    std::vector<wchar_t> wide(static_cast<size_t>(count) + 1);
    int decoded = zbx_utf8_to_wcs(bytes, length, wide.data(), count + 1);
    if (decoded != count)
        abort();

    // Re-encoding what was decoded gives exactly the cleaned bytes.
    int needed = zbx_wcs_to_utf8(wide.data(), decoded, nullptr, 0);
    std::vector<char> encoded(static_cast<size_t>(needed) + 1);
    int written = zbx_wcs_to_utf8(wide.data(), decoded, encoded.data(), needed + 1);
    if (decoded > 0 && written != needed)
        abort();
    std::vector<char> clean(static_cast<size_t>(needed) + 1);
    int cleaned = zbx_utf8_clean(bytes, length, clean.data(), needed + 1);
    if (cleaned != written || memcmp(clean.data(), encoded.data(), static_cast<size_t>(written)) != 0)
        abort();

    ZBTArray<unsigned char> buffer;
    zbUTF8CleanBuffer(bytes, length, buffer);
    if (buffer.count != written + 1 || memcmp(buffer.data, encoded.data(), static_cast<size_t>(written)) != 0)
        abort();
    zbx_utf8buf holder;
    if (zbx_utf8_clean_buf(bytes, length, &holder) != written)
        abort();

    ZBTArray<wchar_t> wideBuffer;
    const wchar_t* text = zbUTF8ToWide(bytes, length, wideBuffer);
    if (static_cast<int>(wcslen(text)) > decoded)
        abort();

    wchar_t ch;
    for (int at = 0; at < length; ++at)
        zbx_utf8_decode_char(bytes + at, length - at, &ch);

    // The decoder's steps one by one: as many characters as it decodes,
    // each malformed step one of its question marks, a literal one none.
    int steps = 0;
    int malformedBytes = 0;
    for (int at = 0; at < length;) {
        bool malformed = false;
        int n = zbx_utf8_next(bytes + at, length - at, &malformed);
        if (n == 0)
            break;
        if (n < 0 || n > length - at || steps >= decoded || (malformed && wide[size_t(steps)] != L'?')
            || (!malformed && n == 1 && static_cast<unsigned char>(bytes[at]) < 0x80 && wide[size_t(steps)] != bytes[at]))
            abort();
        malformedBytes += malformed ? n : 0;
        at += n;
        ++steps;
    }
    int bad = -1;
    if (steps != decoded || zbx_utf8_count_bad(bytes, length, &bad) != count || bad != malformedBytes)
        abort();
    return 0;
}
