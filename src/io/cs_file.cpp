// CSFile: whole-file operations over file descriptors.
#include "io/cs_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include "base/checked_size.h"
#include "io/cs_path.h"

namespace {

// The path made absolute, or the path itself when GetFullPath rejects it.
ZBStringW absolute(ZBStringW const& path)
{
    return CSPath::GetFullPath(path, nullptr);
}

// Opens the path read-only and reads exactly size bytes from its start.
bool readStart(ZBStringW const& path, void* buffer, size_t size)
{
    int fd = zbx_sfopen(path.getChars(), O_RDONLY, 0);
    if (fd == -1)
        return false;
    bool complete = zbReadFully(fd, buffer, size);
    close(fd);
    return complete;
}

// A length cast to a size would write the memory behind the piece: such
// arguments are refused before anything is opened.
bool piecesValid(void const* const* pieces, int const* lengths, int count)
{
    if (count < 0 || (count > 0 && (!pieces || !lengths)))
        return false;
    for (int i = 0; i < count; ++i) {
        if (lengths[i] < 0 || (!pieces[i] && lengths[i] > 0))
            return false;
    }
    return true;
}

enum WriteOutcome { kNotOpened, kFailed, kWritten };

// Creates or truncates the file at the absolute path and writes the pieces;
// the close counts, since a deferred write error shows only there.
WriteOutcome writePieces(ZBStringW const& path, void const* const* pieces, int const* lengths, int count)
{
    int fd = zbx_sfopen(absolute(path).getChars(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd == -1)
        return kNotOpened;
    bool complete = true;
    for (int i = 0; i < count && complete; ++i)
        complete = zbWriteFully(fd, pieces[i], static_cast<size_t>(lengths[i]));
    if (close(fd) != 0)
        complete = false;
    return complete ? kWritten : kFailed;
}

} // namespace

// One read or write moves at most about 2 GiB and may move less than asked
// (a pipe, a signal): both loops go on until every byte has moved.
// True when exactly size bytes were read before the end of the file.
bool zbReadFully(int fd, void* buffer, size_t size)
{
    unsigned char* at = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < size) {
        ssize_t n = read(fd, at + done, size - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n == 0 || errno != EINTR)
            return false;
    }
    return true;
}

bool zbWriteFully(int fd, void const* data, size_t length)
{
    unsigned char const* at = static_cast<unsigned char const*>(data);
    size_t done = 0;
    while (done < length) {
        ssize_t n = write(fd, at + done, length - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n == 0 || errno != EINTR)
            return false;
    }
    return true;
}

// --- Queries -------------------------------------------------------------------------

bool CSFile::Exists(ZBStringW const& path)
{
    if (path.isEmpty())
        return false;
    bool accepted;
    ZBStringW full = CSPath::GetFullPath(path, &accepted);
    CSFileAttributeData data;
    return accepted && CSFileSystemInfo::GetAttributeData(full.getChars(), &data) == kCSFileSuccess
           && (data.attributes & kCSFileAttributeDirectory) == 0;
}

bool CSFile::InternalExists(ZBStringW const& path)
{
    CSFileAttributeData data;
    return CSFileSystemInfo::GetAttributeData(path.getChars(), &data) == kCSFileSuccess
           && data.attributes != kCSFileAttributesMissing && (data.attributes & kCSFileAttributeDirectory) == 0;
}

CSFileAttributes CSFile::GetAttributes(ZBStringW const& path)
{
    CSFileAttributeData data;
    if (CSFileSystemInfo::GetAttributeData(absolute(path).getChars(), &data) != kCSFileSuccess)
        return CSFileAttributes{0, false};
    return CSFileAttributes{static_cast<int>(data.attributes), true};
}

CSDateTime CSFile::GetCreationTimeUtc(ZBStringW const& path)
{
    return CSFileInfo(path).GetCreationTimeUtc();
}

CSDateTime CSFile::GetLastAccessTimeUtc(ZBStringW const& path)
{
    return CSFileInfo(path).GetLastAccessTimeUtc();
}

CSDateTime CSFile::GetLastWriteTimeUtc(ZBStringW const& path)
{
    return CSFileInfo(path).GetLastWriteTimeUtc();
}

int CSFile::FillAttributeInfo(ZBStringW const& path, CSFileAttributeData* data, int, bool returnErrorOnNotFound)
{
    int result = CSFileSystemInfo::GetAttributeData(path.getChars(), data);
    if (result != kCSFileSuccess && !returnErrorOnNotFound) {
        data->attributes = kCSFileAttributesMissing;
        return kCSFileSuccess;
    }
    return result;
}

// --- Moving and deleting ---------------------------------------------------------------

bool CSFile::Move(ZBStringW const& source, ZBStringW const& destination)
{
    if (source.isEmpty() || destination.isEmpty())
        return false;
    return InternalMove(source, destination);
}

bool CSFile::InternalMove(ZBStringW const& source, ZBStringW const& destination)
{
    ZBUtf8Path from(absolute(source));
    ZBUtf8Path to(absolute(destination));
    return from.ok() && to.ok() && rename(from.text(), to.text()) == 0;
}

bool CSFile::Delete(ZBStringW const& path)
{
    ZBUtf8Path native(absolute(path));
    if (!native.ok())
        return false;
    if (unlink(native.text()) == 0)
        return true;
    return CSFileSystemInfo::GetLastErrorCode() == kCSFileNotFound;
}

// --- Setting times ----------------------------------------------------------------------

bool CSFile::SetCreationTime(ZBStringW const&, CSDateTime)
{
    return false;
}

bool CSFile::SetLastAccessTime(ZBStringW const&, CSDateTime)
{
    return false;
}

bool CSFile::SetLastWriteTime(ZBStringW const&, CSDateTime)
{
    return false;
}

bool CSFile::SetFileTimes(ZBStringW const&, bool, CSDateTime const*, CSDateTime const*, CSDateTime const*)
{
    return false;
}

// --- Reading -----------------------------------------------------------------------------

bool CSFile::ReadBytes(CSFileSystemInfo const& info, void* buffer, unsigned size)
{
    if (size == 0)
        return true;
    return readStart(info.GetFullName(), buffer, size);
}

bool CSFile::ReadAllBytes(ZBStringW const& path, void* buffer, unsigned size)
{
    CSFileInfo info(path);
    if (info.GetLength() == -1)
        return false;
    if (size == 0)
        return true;
    return readStart(info.GetFullName(), buffer, size);
}

bool CSFile::ReadAllBytes(ZBStringW const& path, ZBTArray<unsigned char>& bytes)
{
    CSFileInfo info(path);
    int64_t length = info.GetLength();
    size_t size;
    // The array counts in 32 bits.
    if (length <= 0 || length > INT_MAX || !zbBlockSize(length, 1, 0, &size)) {
        bytes.clear();
        return length == 0;
    }
    if (bytes.capacity < length) {
        unsigned char* block = static_cast<unsigned char*>(zbx_realloc_hook(bytes.data, size));
        if (!block) {
            bytes.clear();
            return false;
        }
        bytes.data = block;
        bytes.capacity = static_cast<int>(length);
    }
    bytes.count = static_cast<int>(length);
    if (!readStart(info.GetFullName(), bytes.data, size)) {
        bytes.clear();
        return false;
    }
    return true;
}

bool CSFile::ReadAllBytes(ZBStringW const& path, ZBStringA& bytes)
{
    bytes = ZBStringA();
    CSFileInfo info(path);
    int64_t length = info.GetLength();
    if (length <= 0 || length > INT_MAX)
        return length == 0;
    // A new block of exactly length bytes and a terminator, which no other
    // string shares yet: it is filled in place.
    ZBStringA text('\0', static_cast<int>(length));
    if (text.getLength() != length)
        return false;
    if (!readStart(info.GetFullName(), const_cast<char*>(text.getChars()), static_cast<size_t>(length)))
        return false;
    bytes = text;
    return true;
}

// --- Writing -----------------------------------------------------------------------------

bool CSFile::WriteAllBytes(ZBStringW const& path, void const* const* pieces, int const* lengths, int count)
{
    if (!piecesValid(pieces, lengths, count))
        return false;
    return writePieces(path, pieces, lengths, count) == kWritten;
}

bool CSFile::WriteAllBytes(ZBStringW const& path, void const* data, int length)
{
    return WriteAllBytes(path, &data, &length, 1);
}

bool CSFile::WriteAllBytes(ZBStringW const& path, ZBTArray<unsigned char> const& bytes)
{
    return WriteAllBytes(path, bytes.data, bytes.count);
}

// The old content stays under the target's name until the new content is
// complete on disk; the rename then swaps them in one step. A failure at any
// point leaves the target as it was and takes the temporary file away.
bool CSFile::SafeWriteAllBytes(ZBStringW const& path, void const* const* pieces, int const* lengths, int count)
{
    if (path.isEmpty() || !piecesValid(pieces, lengths, count))
        return false;
    ZBStringW temporary = path + L".2";
    if (temporary.getLength() != path.getLength() + 2)
        return false;
    switch (writePieces(temporary, pieces, lengths, count)) {
    case kNotOpened:
        return false;
    case kFailed:
        Delete(temporary);
        return false;
    case kWritten:
        break;
    }
    if (InternalMove(temporary, path))
        return true;
    Delete(temporary);
    return false;
}

bool CSFile::SafeWriteAllBytes(ZBStringW const& path, void const* data, int length)
{
    return SafeWriteAllBytes(path, &data, &length, 1);
}

bool CSFile::SafeWriteAllBytes(ZBStringW const& path, ZBTArray<unsigned char> const& bytes)
{
    return SafeWriteAllBytes(path, bytes.data, bytes.count);
}
