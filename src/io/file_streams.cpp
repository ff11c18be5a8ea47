// zbx_fopen and the file streams.
#include "io/file_streams.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "base/tarray.h"
#include "base/zbx.h"

namespace {

// Converts a wide text with its terminating zero to UTF-8, into stack (of
// stackSize bytes) when it fits, else into a block from the allocation hook
// stored in *heap for the caller to release. Null when the text converts to
// nothing or the block cannot be had.
const char* toUtf8(const wchar_t* text, char* stack, int stackSize, char** heap)
{
    size_t characters = wcslen(text) + 1;
    if (characters > static_cast<size_t>(INT_MAX))
        return nullptr;
    int count = static_cast<int>(characters);
    int bytes = zbx_wcs_to_utf8(text, count, nullptr, 0);
    if (bytes < 1 || bytes == INT_MAX)
        return nullptr;
    char* target = stack;
    if (bytes > stackSize) {
        *heap = static_cast<char*>(zbx_malloc_hook(static_cast<size_t>(bytes)));
        if (!*heap)
            return nullptr;
        target = *heap;
    }
    if (zbx_wcs_to_utf8(text, count, target, bytes) != bytes)
        return nullptr;
    return target;
}

// Counters of the stream interfaces are 32-bit; a file of more than 2 GB
// makes them wrap instead of overflowing.
inline void addWrapped(int* counter, long long n)
{
    *counter = static_cast<int>(static_cast<uint32_t>(*counter) + static_cast<uint32_t>(n));
}

// Minus errno, never 0: a failure without a cause still has to show.
inline ZBOSError errnoCode()
{
    return errno != 0 ? -errno : -EIO;
}

} // namespace

FILE* zbx_fopen(const wchar_t* path, const wchar_t* mode)
{
    if (!path || !mode)
        return nullptr;
    char pathStack[512];
    char modeStack[16];
    char* pathHeap = nullptr;
    char* modeHeap = nullptr;
    FILE* file = nullptr;
    const char* narrowPath = toUtf8(path, pathStack, sizeof pathStack, &pathHeap);
    const char* narrowMode = narrowPath ? toUtf8(mode, modeStack, sizeof modeStack, &modeHeap) : nullptr;
    if (narrowPath && narrowMode)
        file = fopen64(narrowPath, narrowMode);
    int saved = errno;
    if (pathHeap)
        zbx_free_hook(pathHeap);
    if (modeHeap)
        zbx_free_hook(modeHeap);
    errno = saved;
    return file;
}

// ---------------------------------------------------------------------------
// ZBInFileStream
// ---------------------------------------------------------------------------

ZBInFileStream::ZBInFileStream(FILE* f) : file(f), owned(f == nullptr), consumed(0) {}

ZBInFileStream::~ZBInFileStream()
{
    if (file && owned)
        fclose(file);
}

bool ZBInFileStream::open(ZBStringW const& path)
{
    close();
    file = zbx_fopen(path.getChars(), L"rb");
    owned = true;
    consumed = 0;
    return file != nullptr;
}

bool ZBInFileStream::close()
{
    if (!file)
        return true;
    bool ok = true;
    if (owned)
        ok = fclose(file) == 0;
    file = nullptr;
    return ok;
}

int ZBInFileStream::read(void* buffer, int length)
{
    if (length < 1)
        return 0;
    size_t got = file ? fread(buffer, 1, static_cast<size_t>(length), file) : 0;
    if (got == 0) {
        setError(kZBOSNoData);
        memset(buffer, 0, static_cast<size_t>(length));
        return -1;
    }
    addWrapped(&consumed, static_cast<long long>(got));
    return static_cast<int>(got);
}

bool ZBInFileStream::readWidth(void* out, int width)
{
    size_t got = file ? fread(out, 1, static_cast<size_t>(width), file) : 0;
    if (got != static_cast<size_t>(width)) {
        // The bytes of a partial read have left the file but are not counted:
        // the caller received none of them.
        setError(kZBOSNoData);
        memset(out, 0, static_cast<size_t>(width));
        return false;
    }
    addWrapped(&consumed, width);
    return true;
}

bool ZBInFileStream::readUByte(void* out)
{
    return readWidth(out, 1);
}

bool ZBInFileStream::read2Bytes(void* out)
{
    return readWidth(out, 2);
}

bool ZBInFileStream::read4Bytes(void* out)
{
    return readWidth(out, 4);
}

bool ZBInFileStream::read8Bytes(void* out)
{
    return readWidth(out, 8);
}

bool ZBInFileStream::read16Bytes(void* out)
{
    return readWidth(out, 16);
}

int ZBInFileStream::skip(int count)
{
    int skipped = ZBInStreamBase::skip(count);
    if (skipped > 0)
        addWrapped(&consumed, skipped);
    return skipped;
}

long long ZBInFileStream::skip64(long long count)
{
    long long skipped = ZBInStreamBase::skip64(count);
    if (skipped > 0)
        addWrapped(&consumed, skipped);
    return skipped;
}

int ZBInFileStream::getSentBytes() const
{
    return consumed;
}

bool ZBInFileStream::seek(int position)
{
    return file && fseek(file, position, SEEK_SET) == 0;
}

bool ZBInFileStream::seek64(long long position)
{
    return file && fseeko64(file, position, SEEK_SET) == 0;
}

bool ZBInFileStream::cantell() const
{
    return true;
}

int ZBInFileStream::tell() const
{
    // A position the 32-bit result cannot hold is an error, not its low bits.
    long long position = tell64();
    return position > INT_MAX ? -1 : static_cast<int>(position);
}

long long ZBInFileStream::tell64() const
{
    return file ? ftello64(file) : -1;
}

int ZBInFileStream::length() const
{
    return -1;
}

long long ZBInFileStream::length64() const
{
    return -1;
}

int ZBInFileStream::readLinePart(void* buffer, int size)
{
    if (size < 1)
        return 0;
    if (!file) {
        setError(kZBOSNoData);
        return -1;
    }
    // Byte by byte out of the file's buffer: the count is exactly what was
    // consumed, zero bytes included, on a pipe as on a file.
    unsigned char* out = static_cast<unsigned char*>(buffer);
    int stored = 0;
    flockfile(file);
    while (stored < size) {
        int c = getc_unlocked(file);
        if (c == EOF)
            break;
        out[stored++] = static_cast<unsigned char>(c);
        if (c == '\n')
            break;
    }
    funlockfile(file);
    if (stored == 0) {
        setError(kZBOSNoData);
        return -1;
    }
    addWrapped(&consumed, stored);
    return stored;
}

void ZBInFileStream::readLineBytes(ZBTArray<char>& line)
{
    if (zbReadWholeLine(*this, line).cut)
        setError(kZBOSNoMemory);
}

ZBStringW ZBInFileStream::readLineW()
{
    ZBTArray<char> line;
    readLineBytes(line);
    ZBStringW text;
    if (line.count < 1)
        return text;
    text.setUTF8(line.data, line.count);
    // Bytes that decode to characters but leave the string empty: the text
    // could not be held.
    if (text.isEmpty() && zbx_utf8_count(line.data, line.count) > 0)
        setError(kZBOSNoMemory);
    return text;
}

// ---------------------------------------------------------------------------
// ZBOutFileStream
// ---------------------------------------------------------------------------

ZBOutFileStream::ZBOutFileStream(FILE* f) : file(f), owned(f == nullptr), written(0) {}

ZBOutFileStream::~ZBOutFileStream()
{
    if (file && owned)
        fclose(file);
}

bool ZBOutFileStream::open(ZBStringW const& path)
{
    if (file && owned)
        fclose(file);
    file = nullptr;
    owned = true;
    ZBStringW native(path);
    native.replace(L'\\', L'/');
    if (native.findLast(L'\\') >= 0) {
        // The private copy could not be made: never open the unconverted name.
        setError(-ENOMEM);
        return false;
    }
    errno = 0;
    file = zbx_fopen(native.getChars(), L"wb");
    if (!file) {
        setError(errnoCode());
        return false;
    }
    return true;
}

bool ZBOutFileStream::reset()
{
    written = 0;
    return true;
}

bool ZBOutFileStream::flush()
{
    if (!isOK())
        return false;
    if (!file)
        return true; // nothing buffered anywhere
    errno = 0;
    if (fflush(file) != 0) {
        setError(errnoCode());
        return false;
    }
    return true;
}

bool ZBOutFileStream::close()
{
    if (!file)
        return true;
    FILE* closing = file;
    file = nullptr;
    if (!owned)
        return true;
    errno = 0;
    if (fclose(closing) != 0) {
        setError(errnoCode());
        return false;
    }
    return true;
}

bool ZBOutFileStream::write(const void* data, int length)
{
    if (!isOK())
        return false;
    if (length < 1)
        return true;
    if (!file) {
        // Writing before open (or after close) is a file error, not a
        // silently lost write.
        setError(-EBADF);
        return false;
    }
    addWrapped(&written, length);
    errno = 0;
    if (fwrite(data, 1, static_cast<size_t>(length), file) < static_cast<size_t>(length)) {
        setError(errnoCode());
        return false;
    }
    return true;
}

int ZBOutFileStream::getSentBytes() const
{
    return written;
}

bool ZBOutFileStream::writeAt(int offset, const void* source, int length)
{
    if (!isOK() || !file || written < 0 || offset < 0 || length < 0
        || static_cast<long long>(offset) + length > written)
        return false;
    if (length == 0)
        return true;
    // The stream's first byte lies where the file stood when the stream
    // began writing: a borrowed file may hold bytes before it.
    errno = 0;
    long long end = ftello64(file);
    if (end < written) {
        setError(errnoCode());
        return false;
    }
    bool ok = fseeko64(file, end - written + offset, SEEK_SET) == 0
              && fwrite(source, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
    ok = fseeko64(file, end, SEEK_SET) == 0 && ok;
    if (!ok)
        setError(errnoCode());
    return ok;
}

// ---------------------------------------------------------------------------
// ZBFile
// ---------------------------------------------------------------------------

ZBFile::ZBFile(FILE* f) : file(f), owned(false) {}

ZBFile::~ZBFile()
{
    if (file && owned)
        fclose(file);
}

bool ZBFile::open(ZBStringW const& path, const wchar_t* mode)
{
    if (file && owned)
        fclose(file);
    owned = true;
    file = zbx_fopen(path.getChars(), mode);
    return file != nullptr;
}
