// UTF-8 conversion into caller-owned growable arrays.
#include "base/utf8_buffer.h"

#include <climits>

namespace {

const wchar_t kEmptyWide[1] = {0};
const char kEmptyNarrow[1] = {0};

// Sizes the array to n units plus a terminator; false when it could not.
template <class T>
bool sizeFor(ZBTArray<T>& buffer, int n)
{
    if (n >= INT_MAX) {
        buffer.clear();
        return false;
    }
    buffer.setSize(n + 1);
    return buffer.data != nullptr;
}

} // namespace

wchar_t const* zbUTF8ToWide(char const* bytes, int length, ZBTArray<wchar_t>& buffer)
{
    int n = zbx_utf8_to_wcs(bytes, length, nullptr, 0);
    if (n == 0)
        return kEmptyWide;
    if (!sizeFor(buffer, n))
        return kEmptyWide;
    zbx_utf8_to_wcs(bytes, length, buffer.data, n);
    buffer.data[n] = 0;
    return buffer.data;
}

char const* zbWideToUTF8(wchar_t const* text, int count, ZBTArray<unsigned char>& buffer)
{
    int n = zbx_wcs_to_utf8(text, count, nullptr, 0);
    if (n == 0)
        return kEmptyNarrow;
    if (!sizeFor(buffer, n))
        return kEmptyNarrow;
    char* out = reinterpret_cast<char*>(buffer.data);
    zbx_wcs_to_utf8(text, count, out, n);
    out[n] = 0;
    return out;
}

void zbWideToUTF8Buffer(wchar_t const* text, int count, ZBTArray<unsigned char>& buffer)
{
    int n = zbx_utf8_length(text, count);
    if (n < 1) {
        if (sizeFor(buffer, 0))
            buffer.data[0] = 0;
        return;
    }
    if (!sizeFor(buffer, n))
        return;
    if (n == count) {
        // Every character takes one byte: its low 8 bits.
        for (int i = 0; i < count; ++i)
            buffer.data[i] = static_cast<unsigned char>(text[i]);
    } else {
        zbx_wcs_to_utf8(text, count, reinterpret_cast<char*>(buffer.data), n);
    }
    buffer.data[n] = 0;
}

void zbUTF8CleanBuffer(char const* bytes, int length, ZBTArray<unsigned char>& buffer)
{
    int k = zbx_utf8_to_wcs(bytes, length, nullptr, 0);
    if (k >= INT_MAX) {
        buffer.clear();
        return;
    }
    if (k < 1) {
        zbWideToUTF8Buffer(nullptr, 0, buffer);
        return;
    }
    // One slot more than the count: with exactly k the decoder fails on a
    // cut last sequence instead of dropping it.
    const int kInline = 129;
    wchar_t inlineArea[kInline];
    wchar_t* wide = inlineArea;
    if (k + 1 > kInline) {
        size_t size;
        if (!zbBlockSize(static_cast<int64_t>(k) + 1, sizeof(wchar_t), 0, &size)
            || !(wide = static_cast<wchar_t*>(zbx_malloc_hook(size)))) {
            buffer.clear();
            return;
        }
    }
    int decoded = zbx_utf8_to_wcs(bytes, length, wide, k + 1);
    zbWideToUTF8Buffer(wide, decoded > 0 ? decoded : 0, buffer);
    if (wide != inlineArea)
        zbx_free_hook(wide);
}
