// File information: the attribute query over stat64, the errno table, the
// information objects, the descriptor holder and zbx_sfopen.
#include "io/file_info.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "io/cs_file.h"
#include "io/cs_path.h"

namespace {

// Seconds since 1970 of 0001-01-01 and of 9999-12-31 23:59:59: the range in
// which a file time still gives a CSDateTime.
constexpr int64_t kFirstSecond = -62135596800;
constexpr int64_t kLastSecond = 253402300799;

CSDateTime timeOf(CSFileTime const& time)
{
    return zbFileTimeToDateTime(time.value());
}

} // namespace

int64_t zbFileTimeFromSeconds(int64_t seconds)
{
    // A 64-bit time_t can hold seconds whose file time overflows; the
    // calendar's ends are as far as a CSDateTime reaches anyway.
    if (seconds < kFirstSecond)
        seconds = kFirstSecond;
    if (seconds > kLastSecond)
        seconds = kLastSecond;
    // Neither end can overflow after the clamp: the first second gives -504911232000000000, which
    // zbFileTimeToDateTime turns into tick 0, and the last gives about 2.65e18, well inside 64
    // bits. Second 0 gives kCSFileTimeOfUnixEpoch itself.
    return seconds * kCSTicksPerSecond + kCSFileTimeOfUnixEpoch;
}

CSDateTime zbFileTimeToDateTime(int64_t fileTime)
{
    int64_t ticks;
    // The limits are shifted by the epoch instead of the input, so the addition runs only when its
    // sum lies between 0 and kCSMaxTicks; adding first could overflow for a file time near the
    // 64-bit maximum. File time 0 becomes 504911232000000000 ticks, 1601-01-01.
    if (fileTime < -kCSFileTimeEpochTicks)
        ticks = 0;
    else if (fileTime > kCSMaxTicks - kCSFileTimeEpochTicks)
        ticks = kCSMaxTicks;
    else
        ticks = fileTime + kCSFileTimeEpochTicks;
    return CSDateTime(ticks, CSDateTimeKind::Utc);
}

// --- ZBUtf8Path ------------------------------------------------------------------------

ZBUtf8Path::ZBUtf8Path(wchar_t const* path) : m_ok(true)
{
    static wchar_t const kEmpty[1] = {0};
    if (!path)
        path = kEmpty;
    // The terminator is encoded with the text, so the bytes end in a NUL.
    size_t count = wcslen(path) + 1;
    // The length is tested first because the converter takes an int count. As the terminator is
    // converted too, even the empty path yields one byte, so a result below 1 means failure.
    if (count > static_cast<size_t>(INT_MAX) || zbx_wcs_to_utf8buf(path, static_cast<int>(count), &m_buffer) < 1) {
        m_ok = false;
        errno = ENOMEM;
    }
}

int zbx_sfopen(wchar_t const* path, int flags, int mode)
{
    ZBUtf8Path native(path);
    if (!native.ok())
        return -1;
    // The descriptor belongs to the caller. flags go through unchanged, so close-on-exec holds
    // only if the caller asks for it, and mode matters only when the flags can create a file.
    return open64(native.text(), flags, mode);
}

// --- CSFileSystemInfo ------------------------------------------------------------------

CSFileSystemInfo::CSFileSystemInfo() : m_isDirectory(false), m_data(), m_state(-1) {}

int CSFileSystemInfo::GetLastErrorCode()
{
    // Must run directly after the failed call, before another library call can change errno. A
    // missing last component gives 2, but a path that runs through a regular file (ENOTDIR) gives
    // 3, so a test for kCSFileNotFound alone does not cover both.
    switch (errno) {
    case ENOENT:
    case ENXIO:
        return kCSFileNotFound;
    case ESPIPE:
        return 1;
    case ENFILE:
    case EMFILE:
        return 4;
    case EPERM:
    case EACCES:
    case EISDIR:
    case EROFS:
        return 5;
    case EBADF:
        return 6;
    case EIO:
        return 21;
    case EAGAIN:
        return 32;
    case ENOTTY:
    case EOPNOTSUPP:
        return 50;
    case EINVAL:
        return kCSFileNotFileOrDirectory;
    case ENOSPC:
        return 112;
    case ENOTEMPTY:
        return 145;
    case EBUSY:
        return 170;
    case EEXIST:
    case ENOEXEC:
        return kCSFileAlreadyExists;
    case EPIPE:
    case ECONNRESET:
        return 233;
    case EFAULT:
        return 998;
    case ENOTDIR:
        return 3;
    default:
        return kCSFileOtherError;
    }
}

int CSFileSystemInfo::GetAttributeData(wchar_t const* path, CSFileAttributeData* data)
{
    // A path that cannot be converted is examined as the empty text, which
    // the system reports as missing.
    ZBUtf8Path native(path);
    struct stat64 status;
    if (stat64(native.text(), &status) != 0)
        return GetLastErrorCode();
    bool directory = S_ISDIR(status.st_mode);
    // Nothing has been written to data up to here, which keeps the caller's record intact on both
    // failure returns. A pipe, socket or device ends here.
    if (!directory && !S_ISREG(status.st_mode))
        return kCSFileNotFileOrDirectory;

    uint64_t size = directory ? 0 : static_cast<uint64_t>(status.st_size);
    data->attributes = directory ? kCSFileAttributeDirectory : kCSFileAttributeNormal;
    // Looks at the mode bits alone, not at what the calling user may do: a file with mode 0444
    // gets 0x21 even for root, and one with mode 0200 is not read-only.
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        data->attributes |= kCSFileAttributeReadOnly;
    // A size of 5368709120 bytes (0x140000000) is stored as high 1 and low 1073741824; GetLength
    // joins the halves again.
    data->sizeHigh = static_cast<uint32_t>(size >> 32);
    data->sizeLow = static_cast<uint32_t>(size);
    int64_t modified = zbFileTimeFromSeconds(static_cast<int64_t>(status.st_mtime));
    data->creationTime.set(modified);
    data->lastWriteTime.set(modified);
    data->lastAccessTime.set(zbFileTimeFromSeconds(static_cast<int64_t>(status.st_atime)));
    return kCSFileSuccess;
}

ZBStringW CSFileSystemInfo::GetFullName() const
{
    return m_fullPath;
}

bool CSFileSystemInfo::Refresh()
{
    m_state = CSFile::FillAttributeInfo(m_fullPath, &m_data, 0, false);
    return m_state == 0;
}

bool CSFileSystemInfo::Load()
{
    // Only -1 causes a load. Any other error code stays cached like a success, so later queries
    // keep failing without touching the disk until Refresh, a time setter or MoveTo intervenes.
    if (m_state == -1)
        Refresh();
    return m_state == 0;
}

bool CSFileSystemInfo::LoadedAndFound()
{
    // State 0 alone does not prove existence, since a lenient load of a missing path also ends in
    // state 0.
    return Load() && m_data.attributes != kCSFileAttributesMissing;
}

// A lenient load of a missing path fills only the attributes: the times of
// such a record are not the file's, so the zero value stands for them.
CSDateTime CSFileSystemInfo::GetCreationTimeUtc()
{
    return LoadedAndFound() ? timeOf(m_data.creationTime) : CSDateTime();
}

CSDateTime CSFileSystemInfo::GetLastAccessTimeUtc()
{
    return LoadedAndFound() ? timeOf(m_data.lastAccessTime) : CSDateTime();
}

CSDateTime CSFileSystemInfo::GetLastWriteTimeUtc()
{
    return LoadedAndFound() ? timeOf(m_data.lastWriteTime) : CSDateTime();
}

bool CSFileSystemInfo::SetCreationTime(CSDateTime time)
{
    m_state = -1;
    return CSFile::SetCreationTime(m_fullPath, time);
}

bool CSFileSystemInfo::SetLastAccessTime(CSDateTime time)
{
    m_state = -1;
    return CSFile::SetLastAccessTime(m_fullPath, time);
}

bool CSFileSystemInfo::SetLastWriteTime(CSDateTime time)
{
    m_state = -1;
    return CSFile::SetLastWriteTime(m_fullPath, time);
}

ZBStringW CSFileSystemInfo::GetExtension() const
{
    wchar_t const* chars = m_fullPath.getChars();
    int n = m_fullPath.getLength();
    // Scanning from the end finds the last dot first and stops at the name's start: "/x/a.tar.gz"
    // gives ".gz", "/x/.profile" gives ".profile", and "/a.b/c" gives the empty string.
    for (int i = n - 1; i >= 0; --i) {
        wchar_t c = chars[i];
        if (c == L'.')
            return m_fullPath.substring(i, n - i);
        if (c == L'/' || c == L'\\' || c == L':')
            break;
    }
    return ZBStringW();
}

bool CSFileSystemInfo::SetAttributes(int)
{
    return false;
}

// --- CSFileInfo ------------------------------------------------------------------------

CSFileInfo::CSFileInfo(ZBStringW const& path)
{
    m_fullPath = CSPath::GetFullPath(path, nullptr);
    m_givenPath = path;
    m_name = CSPath::GetFileName(path);
}

ZBStringW CSFileInfo::GetName() const
{
    return m_name;
}

bool CSFileInfo::Exists()
{
    // One test rules out directories and missing paths alike, because kCSFileAttributesMissing has
    // every bit set, the directory bit included.
    return Load() && (m_data.attributes & kCSFileAttributeDirectory) == 0;
}

bool CSFileInfo::Delete()
{
    ZBUtf8Path native(m_fullPath);
    if (!native.ok())
        return false;
    // errno is consulted only after remove has failed. The cached state is not reset, so Exists
    // and GetLength may still describe the deleted file until Refresh.
    return remove(native.text()) == 0 || errno == ENOENT;
}

int64_t CSFileInfo::GetLength()
{
    if (!Load() || (m_data.attributes & kCSFileAttributeDirectory) != 0)
        return -1;
    // The high half is widened before the shift; shifting a 32-bit value by 32 is undefined.
    return static_cast<int64_t>((static_cast<uint64_t>(m_data.sizeHigh) << 32) | m_data.sizeLow);
}

ZBStringW CSFileInfo::GetDirectoryName() const
{
    return CSPath::GetDirectoryName(m_fullPath);
}

bool CSFileInfo::GetIsReadOnly()
{
    return !Load() || (m_data.attributes & kCSFileAttributeReadOnly) != 0;
}

bool CSFileInfo::SetIsReadOnly(bool readOnly)
{
    // Works on a local copy, so the cached attributes keep matching the last load.
    uint32_t attributes = Load() ? m_data.attributes : kCSFileAttributesMissing;
    if (readOnly)
        attributes |= kCSFileAttributeReadOnly;
    else
        attributes &= ~static_cast<uint32_t>(kCSFileAttributeReadOnly);
    return SetAttributes(static_cast<int>(attributes));
}

bool CSFileInfo::MoveTo(ZBStringW const& destination)
{
    if (destination.isEmpty())
        return false;
    ZBStringW full = CSPath::GetFullPath(destination, nullptr);
    ZBUtf8Path from(m_fullPath);
    ZBUtf8Path to(full);
    // rename replaces an existing file at the destination and fails across file systems. The
    // members change only after it succeeds, so a failed move leaves the object describing the old
    // path.
    if (!from.ok() || !to.ok() || rename(from.text(), to.text()) != 0)
        return false;
    m_fullPath = full;
    m_givenPath = destination;
    m_name = CSPath::GetFileName(full);
    m_state = -1;
    return true;
}

// --- ZBSysFile -------------------------------------------------------------------------

ZBSysFile::~ZBSysFile()
{
    // Compared with -1 because 0 is a valid descriptor.
    if (m_descriptor != -1)
        close(m_descriptor);
}

void* ZBSysFile::operator new(size_t size) noexcept
{
    // Being noexcept, a null result makes the new-expression yield null without running the
    // constructor; the descriptor is then not taken over and remains the caller's to close.
    return zbx_malloc_hook(size);
}

void ZBSysFile::operator delete(void* block) noexcept
{
    zbx_free_hook(block);
}
