// Whole-file operations over the C library's buffered files.
#include "io/whole_file.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

#include "base/checked_size.h"
#include "io/file_ops.h"
#include "io/path_functions.h"

namespace {

const size_t kCopyPiece = 32768;
const size_t kComparePiece = 32384;

// The name the program was started under, as recorded at start-up; a block
// from zbx_strdup, or null.
char* g_invocationName = nullptr;

// Opens a copy of the path with every backslash turned into '/'.
FILE* openFile(ZBStringW const& path, wchar_t const* mode)
{
    ZBStringW native(path);
    native.replace(L'\\', L'/');
    return zbx_fopen(native.getChars(), mode);
}

// The size of an open file (its end position), or -1; the position is left
// at the end.
int64_t sizeOf(FILE* file)
{
    if (fseeko64(file, 0, SEEK_END) != 0)
        return -1;
    return static_cast<int64_t>(ftello64(file));
}

// Appends the rest of source to destination in pieces of kCopyPiece bytes,
// after the first n bytes already read into piece. False when the
// destination takes fewer bytes than offered (what was written stays) or the
// source fails before its end: a read error is a failure, not a short copy.
bool copyRest(FILE* source, unsigned char* piece, int n, FILE* destination)
{
    while (n > 0) {
        if (zbx_fwrite(piece, static_cast<size_t>(n), destination) != n)
            return false;
        n = zbx_fread(piece, kCopyPiece, source);
    }
    return !ferror(source);
}

bool copyAll(FILE* source, FILE* destination)
{
    unsigned char piece[kCopyPiece];
    return copyRest(source, piece, zbx_fread(piece, kCopyPiece, source), destination);
}

} // namespace

int zbGetFileSize(ZBStringW const& path)
{
    int64_t size = zbGetFileSize64(path);
    return size > INT_MAX ? -1 : static_cast<int>(size);
}

int64_t zbGetFileSize64(ZBStringW const& path)
{
    if (path.isEmpty())
        return -1;
    FILE* file = openFile(path, L"rb");
    if (!file)
        return -1;
    int64_t size = sizeOf(file);
    fclose(file);
    return size;
}

bool zbReadFile(ZBStringW const& path, ZBTArray<unsigned char>& buffer)
{
    buffer.clear();
    FILE* file = openFile(path, L"rb");
    if (!file)
        return false;
    // The array counts in 32 bits: files of 2 GiB and more are refused
    // rather than read short.
    int64_t size = sizeOf(file);
    size_t bytes;
    if (size < 0 || size > INT_MAX || !zbBlockSize(size, 1, 0, &bytes)) {
        fclose(file);
        return false;
    }
    if (size > 0) {
        unsigned char* data = static_cast<unsigned char*>(zbx_realloc_hook(buffer.data, bytes));
        if (!data) {
            fclose(file);
            return false;
        }
        buffer.data = data;
        buffer.count = buffer.capacity = static_cast<int>(size);
    }
    bool complete = fseeko64(file, 0, SEEK_SET) == 0 && (size == 0 || fread(buffer.data, 1, bytes, file) == bytes);
    fclose(file);
    if (!complete)
        buffer.clear();
    return complete;
}

bool zbReadFileInto(ZBStringW const& path, void* buffer, unsigned capacity)
{
    FILE* file = openFile(path, L"rb");
    if (!file)
        return false;
    int64_t size = sizeOf(file);
    if (size <= 0) {
        fclose(file);
        return size == 0;
    }
    size_t wanted = static_cast<uint64_t>(size) < capacity ? static_cast<size_t>(size) : capacity;
    bool complete = wanted == 0
                    || (buffer && fseeko64(file, 0, SEEK_SET) == 0 && fread(buffer, 1, wanted, file) == wanted);
    fclose(file);
    return complete;
}

bool zbFileWriteAll(FILE* file, const void* data, int length)
{
    if (!data || length < 0 || !file)
        return false;
    if (length == 0)
        return true;
    return fwrite(data, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
}

bool zbWriteFile(ZBStringW const& path, const void* data, int length)
{
    if (length < 0 || (!data && length > 0))
        return false;
    FILE* file = openFile(path, L"wb");
    if (!file)
        return false;
    bool complete = length == 0 || fwrite(data, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
    // A full disk may only show when the buffered rest is flushed at close.
    if (fclose(file) != 0)
        complete = false;
    if (!complete)
        zbx_unlink(path);
    return complete;
}

bool zbWriteFileArray(ZBStringW const& path, ZBTArray<unsigned char> const& buffer)
{
    return zbWriteFile(path, buffer.data, buffer.count);
}

bool zbCopyFileTo(ZBStringW const& path, FILE* destination)
{
    if (!destination)
        return false;
    FILE* source = openFile(path, L"rb");
    if (!source)
        return false;
    bool complete = copyAll(source, destination);
    fclose(source);
    return complete;
}

bool zbx_fcopy(ZBStringW const& path, FILE* destination)
{
    if (!destination)
        return false;
    FILE* source = zbx_fopen_rb(path.getChars());
    if (!source)
        return false;
    bool complete = copyAll(source, destination);
    zbx_fclose(source);
    return complete;
}

bool zbCopyFile(ZBStringW const& source, ZBStringW const& destination)
{
    // Opening the destination would truncate the source before it is read.
    if (zbIsSameFile(source, destination))
        return false;
    // The source is opened and its first piece read before the destination
    // is touched: a source that is missing or cannot be read (a directory)
    // leaves an existing destination as it was.
    FILE* input = openFile(source, L"rb");
    if (!input)
        return false;
    unsigned char piece[kCopyPiece];
    int n = zbx_fread(piece, kCopyPiece, input);
    FILE* file = n < 0 || ferror(input) ? nullptr : openFile(destination, L"wb");
    if (!file) {
        fclose(input);
        return false;
    }
    bool complete = copyRest(input, piece, n, file);
    fclose(input);
    if (fclose(file) != 0)
        complete = false;
    if (!complete)
        zbx_unlink(destination);
    return complete;
}

bool zbFilesEqual(ZBStringW const& a, ZBStringW const& b)
{
    if (a == b)
        return true;
    FILE* first = openFile(a, L"rb");
    FILE* second = openFile(b, L"rb");
    bool equal = first && second;
    int64_t size = -1;
    if (equal) {
        size = sizeOf(first);
        equal = size >= 0 && size == sizeOf(second) && fseeko64(first, 0, SEEK_SET) == 0
                && fseeko64(second, 0, SEEK_SET) == 0;
    }
    unsigned char pieceA[kComparePiece];
    unsigned char pieceB[kComparePiece];
    for (int64_t left = size; equal && left > 0;) {
        size_t n = left < static_cast<int64_t>(kComparePiece) ? static_cast<size_t>(left) : kComparePiece;
        // A file that cannot deliver the bytes its size promises is not
        // known to be equal.
        equal = fread(pieceA, 1, n, first) == n && fread(pieceB, 1, n, second) == n
                && memcmp(pieceA, pieceB, n) == 0;
        left -= static_cast<int64_t>(n);
    }
    if (first)
        fclose(first);
    if (second)
        fclose(second);
    return equal;
}

ZBStringW zbGetTempDirectory()
{
    return ZBStringW(L"/tmp/");
}

ZBStringW zbGetTempSubdirectory(ZBStringW const& name)
{
    ZBStringW directory = zbGetTempDirectory() + name;
    int n = name.getLength();
    if (n > 0 && name.getChars()[n - 1] != L'/')
        directory.append(L"/", 1);
    return directory;
}

ZBStringW zbMakeTempFile()
{
    char name[] = "/tmp/zbxXXXXXX";
    int fd = mkstemp64(name);
    if (fd < 0)
        return ZBStringW();
    // Only the name is wanted; the file stays to reserve it.
    close(fd);
    return ZBStringW(name);
}

ZBStringW zbMakeTempFileWithExtension(ZBStringW const& extension)
{
    ZBStringW name = zbMakeTempFile();
    if (name.isEmpty())
        return name;
    return zbChangePathExtension(name, extension);
}

void zbSetProgramInvocationName(char const* name)
{
    if (g_invocationName)
        zbx_free_hook(g_invocationName);
    g_invocationName = name ? zbx_strdup(name) : nullptr;
}

ZBStringW zbGetProgramPath()
{
    ZBStringW name(g_invocationName);
    // Without a name there is nothing to look for: a PATH directory alone
    // is not the program.
    if (name.isEmpty())
        return ZBStringW();
    ZBStringW directory = zbGetPathDirectory(name);
    if (!directory.isEmpty())
        return zbIsRelativePath(directory) ? zbGetCurrentDirectory() + name : name;

    ZBStringW search(getenv("PATH"));
    ZBStringW fileName = zbGetPathFileName(name);
    ZBTOArray<ZBStringW> fields;
    search.split(fields, L":", 0);
    for (int i = 0; i < fields.count; ++i) {
        ZBStringW candidate(fields.data[i]);
        if (candidate.isEmpty())
            continue;
        zbNormalizeDirPath(candidate);
        candidate = candidate + fileName;
        int access = zbx_access(candidate, F_OK);
        // Anything but a missing file means the program is there, even when
        // this process may not look at it.
        if (access != 2)
            return candidate;
    }
    return ZBStringW();
}

ZBStringW zbGetProgramDirectory()
{
    ZBStringW path = zbGetProgramPath();
    if (path.isEmpty())
        return path;
    return zbGetPathDirectory(path);
}

ZBStringW zbMakeProgramPath(ZBStringW const& name)
{
    return zbGetProgramDirectory() + name;
}
