// C-level file access: the system names files by wide path and the C library
// opens them by bytes, so wide paths are encoded as UTF-8 for the call. The
// wrappers narrow the C library's sizes and positions to the int-based results
// that the readers above this layer expect.
#include "base/zbx.h"

#include <climits>
#include <cstdio>
#include <sys/types.h>

namespace {

FILE* openNarrow(const char* path, const char* mode)
{
    if (!path)
        return nullptr;
    return fopen64(path, mode);
}

FILE* openWide(const wchar_t* path, const char* mode)
{
    // The copy holds the whole encoding, so non-ASCII names reach the C
    // library intact; separators and case are left as they are.
    char* bytes = zbx_wcs_to_utf8_alloc(path, nullptr);
    if (!bytes)
        return nullptr;
    FILE* stream = fopen64(bytes, mode);
    zbx_free_hook(bytes);
    return stream;
}

int countResult(size_t count)
{
    return count > static_cast<size_t>(INT_MAX) ? -1 : static_cast<int>(count);
}

// Seeks to the end of an open stream and returns the position there, or -1.
// The stream is closed either way.
int sizeOfOpenStream(FILE* stream)
{
    if (!stream)
        return -1;
    int size = zbx_fseek(stream, 0, 2) == 0 ? zbx_ftell(stream) : -1;
    fclose(stream);
    return size;
}

} // namespace

void zbx_init()
{
}

FILE* zbx_fopen_rb(const wchar_t* path)
{
    return openWide(path, "rb");
}

FILE* zbx_fopen_wb(const wchar_t* path)
{
    return openWide(path, "wb");
}

FILE* zbx_fopen_rb_a(const char* path)
{
    return openNarrow(path, "rb");
}

FILE* zbx_fopen_wb_a(const char* path)
{
    return openNarrow(path, "wb");
}

int zbx_fclose(FILE* stream)
{
    return fclose(stream) == 0 ? 0 : -1;
}

int zbx_fread(void* buffer, size_t length, FILE* stream)
{
    return countResult(fread(buffer, 1, length, stream));
}

int zbx_fwrite(const void* data, size_t length, FILE* stream)
{
    return countResult(fwrite(data, 1, length, stream));
}

int zbx_fflush(FILE* stream)
{
    return fflush(stream);
}

int zbx_fseek(FILE* stream, int offset, int origin)
{
    int whence;
    switch (origin) {
    case 0:
        whence = SEEK_SET;
        break;
    case 1:
        whence = SEEK_CUR;
        break;
    case 2:
        whence = SEEK_END;
        break;
    default:
        return -1;
    }
    return fseeko64(stream, offset, whence) == 0 ? 0 : -1;
}

int zbx_ftell(FILE* stream)
{
    off64_t position = ftello64(stream);
    if (position < 0 || position > INT_MAX)
        return -1;
    return static_cast<int>(position);
}

int zbx_file_size(const wchar_t* path)
{
    return sizeOfOpenStream(openWide(path, "rb"));
}

int zbx_file_size_a(const char* path)
{
    return sizeOfOpenStream(openNarrow(path, "rb"));
}
