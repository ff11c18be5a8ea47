// The two text modes of the batch protocol: how argument bytes become wide
// texts and how reply texts become bytes that hold no line feed.
#include "app/api/batch_commands.h"

#include <climits>
#include <cstdint>

#include "base/checked_size.h"

namespace {

char const kHexDigits[] = "0123456789ABCDEF";

// The value of an ASCII hex digit of either case, or -1. Wide characters
// that only look like digits are no digits here.
int hexValue(uint32_t c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A' + 10);
    return -1;
}

// The value of count hex digits at p, or -1 when one of them is none.
template <class T>
int hexRun(T const* p, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        int digit = hexValue(static_cast<uint32_t>(p[i]));
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// A block of count elements of size bytes from the allocation hooks, or null.
void* allocBlock(int count, size_t size)
{
    size_t bytes;
    if (count < 1 || !zbBlockSize(count, size, 0, &bytes))
        return nullptr;
    return zbx_malloc_hook(bytes);
}

} // namespace

bool FCGCommands::decodePlain(unsigned char const* bytes, int count, ZBStringW& text)
{
    char const* utf8 = reinterpret_cast<char const*>(bytes);
    ZBStringW decoded;
    int length = count > 0 ? zbx_utf8_count(utf8, count) : 0;
    decoded.setUTF8(utf8, count);
    if (decoded.getLength() != length)
        return false;
    wchar_t const* in = decoded.getChars();
    bool escaped = false;
    for (int i = 0; i < length && !escaped; ++i)
        escaped = in[i] == L'%' || in[i] == L'@';
    if (!escaped) {
        text = decoded;
        return true;
    }

    // Each escape shortens the text, so the result fits the decoded length.
    wchar_t* out = static_cast<wchar_t*>(allocBlock(length, sizeof(wchar_t)));
    if (!out)
        return false;
    int n = 0;
    for (int i = 0; i < length;) {
        wchar_t c = in[i];
        int code = -1;
        int taken = 1;
        if (c == L'%' && i + 1 < length && in[i + 1] == L'%') {
            code = L'%';
            taken = 2;
        } else if (c == L'%' && i + 2 < length && (code = hexRun(in + i + 1, 2)) >= 0) {
            taken = 3;
        } else if (c == L'@' && i + 1 < length && in[i + 1] == L'@') {
            code = L'@';
            taken = 2;
        } else if (c == L'@' && i + 4 < length && (code = hexRun(in + i + 1, 4)) >= 0) {
            taken = 5;
        }
        out[n++] = code >= 0 ? static_cast<wchar_t>(code) : c;
        i += taken;
    }
    ZBStringW result;
    result.append(out, n);
    zbx_free_hook(out);
    if (result.getLength() != n)
        return false;
    text = result;
    return true;
}

bool FCGCommands::decodeUTF8(unsigned char const* bytes, int count, ZBStringW& text)
{
    if (count < 1) {
        text = ZBStringW();
        return true;
    }
    // Every escape shortens the bytes, so the result fits count bytes.
    unsigned char* out = static_cast<unsigned char*>(allocBlock(count, 1));
    if (!out)
        return false;
    int n = 0;
    for (int i = 0; i < count;) {
        unsigned char b = bytes[i];
        if (b == '+') {
            out[n++] = ' ';
            ++i;
        } else if (b != '_') {
            out[n++] = b;
            ++i;
        } else if (i + 2 >= count) {
            break; // too short for an escape: it and the rest are dropped
        } else {
            int value = hexRun(bytes + i + 1, 2);
            if (value < 0) {
                ++i; // no escape: the "_" alone is dropped
            } else {
                out[n++] = value == 0 ? ' ' : static_cast<unsigned char>(value);
                i += 3;
            }
        }
    }
    char const* utf8 = reinterpret_cast<char const*>(out);
    int length = zbx_utf8_count(utf8, n);
    ZBStringW result;
    result.setUTF8(utf8, n);
    zbx_free_hook(out);
    if (result.getLength() != length)
        return false;
    text = result;
    return true;
}

bool FCGCommands::encodePlain(wchar_t const* text, int length, ZBTArray<unsigned char>& out)
{
    long long size = 0;
    for (int i = 0; i < length; ++i) {
        uint32_t c = static_cast<uint32_t>(text[i]);
        size += c >= 32 && c <= 126 && c != '%' && c != '@' ? 1 : c <= 255 ? 3 : 5;
    }
    if (!reserveBytes(out, out.count + size))
        return false;
    unsigned char* p = out.data + out.count;
    for (int i = 0; i < length; ++i) {
        uint32_t c = static_cast<uint32_t>(text[i]);
        if (c >= 32 && c <= 126 && c != '%' && c != '@') {
            *p++ = static_cast<unsigned char>(c);
        } else if (c <= 255) {
            *p++ = '%';
            *p++ = kHexDigits[c >> 4];
            *p++ = kHexDigits[c & 15];
        } else {
            *p++ = '@';
            *p++ = kHexDigits[(c >> 12) & 15];
            *p++ = kHexDigits[(c >> 8) & 15];
            *p++ = kHexDigits[(c >> 4) & 15];
            *p++ = kHexDigits[c & 15];
        }
    }
    out.count += static_cast<int>(size);
    return true;
}

bool FCGCommands::encodeUTF8(wchar_t const* text, int length, ZBTArray<unsigned char>& out)
{
    if (length < 1)
        return true;
    zbx_utf8buf buf;
    int n = zbx_wcs_to_utf8buf(text, length, &buf);
    if (n < 1)
        return false;
    unsigned char const* in = reinterpret_cast<unsigned char const*>(buf.data);
    long long size = 0;
    for (int i = 0; i < n; ++i) {
        unsigned char b = in[i];
        bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.';
        size += plain ? 1 : 3;
    }
    if (!reserveBytes(out, out.count + size))
        return false;
    unsigned char* p = out.data + out.count;
    for (int i = 0; i < n; ++i) {
        unsigned char b = in[i];
        bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.';
        if (plain) {
            *p++ = b;
        } else {
            *p++ = '_';
            *p++ = kHexDigits[b >> 4];
            *p++ = kHexDigits[b & 15];
        }
    }
    out.count += static_cast<int>(size);
    return true;
}
