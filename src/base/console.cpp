// Wide text through C library streams: it leaves the process as UTF-8 and
// enters it from UTF-8. This is how the command line writes its messages to
// standard output and standard error and reads piped data.
#include "base/zbx.h"

#include <climits>
#include <cstring>
#include <cwchar>

#include "base/checked_size.h"

namespace {

// Byte buffer of zbx_fgetws: 512 bytes on the stack, larger ones from the
// hooks.
class LineBytes {
public:
    explicit LineBytes(size_t size)
    {
        if (size <= sizeof inline_) {
            data_ = inline_;
        } else {
            size_t bytes;
            if (zbBlockSize(static_cast<int64_t>(size), 1, 0, &bytes))
                heap_ = static_cast<char*>(zbx_malloc_hook(bytes));
            data_ = heap_;
        }
    }
    ~LineBytes()
    {
        if (heap_)
            zbx_free_hook(heap_);
    }
    LineBytes(const LineBytes&) = delete;
    LineBytes& operator=(const LineBytes&) = delete;
    char* data() const { return data_; }

private:
    char inline_[512];
    char* heap_ = nullptr;
    char* data_ = nullptr;
};

} // namespace

int zbx_fputws(const wchar_t* text, FILE* stream)
{
    size_t count = wcslen(text);
    if (count == 0)
        return 0;
    if (count >= static_cast<size_t>(INT_MAX))
        return -1;
    int length = zbx_utf8_length(text, static_cast<int>(count));
    if (length >= INT_MAX)
        return -1;
    // Up to 512 bytes are encoded on the stack, longer texts into a block of
    // exactly their size.
    zbx_utf8buf bytes;
    if (zbx_wcs_to_utf8buf(text, static_cast<int>(count), &bytes) != length || !bytes.data)
        return -1; // no memory: nothing written
    size_t written = fwrite(bytes.data, 1, static_cast<size_t>(length), stream);
    return written == static_cast<size_t>(length) ? 0 : -1;
}

wchar_t* zbx_fgetws(wchar_t* buffer, int n, FILE* stream)
{
    if (n <= 0)
        return nullptr; // room for nothing, not even the terminator
    LineBytes bytes(static_cast<size_t>(n) + 1);
    if (!bytes.data())
        return nullptr; // no memory: nothing read
    if (!fgets(bytes.data(), n, stream))
        return nullptr;
    // The bytes and their terminator are decoded together. When a long line
    // was cut inside a multi-byte sequence, the terminator ends that
    // sequence as a malformed one (a question mark); the text is terminated
    // after the last character produced in any case.
    size_t length = strlen(bytes.data()) + 1;
    int produced = zbx_utf8_to_wcs(bytes.data(), static_cast<int>(length), buffer, n);
    if (produced <= 0 || buffer[produced - 1] != 0) {
        if (produced >= n)
            produced = n - 1;
        buffer[produced] = 0;
    }
    return buffer;
}

int zbx_vfwprintf(FILE* stream, const wchar_t* format, va_list args)
{
    wchar_t* text = nullptr;
    int result = zbx_vaswprintf(&text, format, args);
    if (result < 0)
        return result;
    zbx_fputws(text, stream);
    zbx_free_hook(text);
    return result;
}

int zbx_fwprintf(FILE* stream, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = zbx_vfwprintf(stream, format, args);
    va_end(args);
    return result;
}

int zbx_wprintf(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = zbx_vfwprintf(stdout, format, args);
    va_end(args);
    return result;
}

int zbx_vfprintf(FILE* stream, const char* format, va_list args)
{
    char* text = nullptr;
    int result = zbx_vasprintf(&text, format, args);
    if (result < 0)
        return result;
    // The bytes as they stand, NULs from '%c' included.
    if (result > 0)
        fwrite(text, 1, static_cast<size_t>(result), stream);
    zbx_free_hook(text);
    return result;
}

int zbx_fprintf(FILE* stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = zbx_vfprintf(stream, format, args);
    va_end(args);
    return result;
}

int zbx_printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = zbx_vfprintf(stdout, format, args);
    va_end(args);
    return result;
}

void zbx_eputws(const wchar_t* text)
{
    if (text)
        zbx_fputws(text, stderr);
}

void zbx_eputs(const char* text)
{
    if (text)
        fwrite(text, 1, strlen(text), stderr);
}
