// The output cache's own file access: no links followed, only regular files
// taken, replacements through temporary files.
#include "app/cache/cache_files.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/checked_size.h"
#include "base/zbx.h"
#include "io/cs_file.h"
#include "io/path_functions.h"

namespace {

// False covers both an empty converted path and a failed lstat, so callers that must tell a
// missing name from one that cannot be examined call lstat themselves and read errno.
bool lstatPath(ZBStringW const& path, struct stat& status)
{
    ZBStringA native = zbPathToUTF8(path);
    return !native.isEmpty() && lstat(native.getChars(), &status) == 0;
}

} // namespace

int fcGenCacheOpenFile(ZBStringW const& path, int flags)
{
    ZBStringA native = zbPathToUTF8(path);
    if (native.isEmpty())
        return -1;
    // O_NONBLOCK: opening a pipe someone put in the file's place must not
    // wait for a writer or a reader; it has no effect on a regular file.
    int fd = open(native.getChars(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    // The check is made on the open descriptor, not on the name, so a file swapped in after the
    // open cannot change the answer. A refusal for the file's kind sets no error number of its
    // own, so a caller that reports errno zeroes it first, as fcGenCacheRewriteIndexInPlace does.
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

FILE* fcGenCacheOpenStream(ZBStringW const& path, int flags, char const* mode)
{
    int fd = fcGenCacheOpenFile(path, flags);
    if (fd < 0)
        return nullptr;
    // A successful fdopen takes over the descriptor, which fclose then closes; after a failed one
    // it is still ours to close.
    FILE* file = fdopen(fd, mode);
    if (!file)
        close(fd);
    return file;
}

bool fcGenCacheReadFile(ZBStringW const& path, ZBTArray<unsigned char>& buffer)
{
    buffer.clear();
    int fd = fcGenCacheOpenFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    // The array counts in 32 bits: files of 2 GiB and more are refused
    // rather than read short.
    struct stat status;
    size_t bytes = 0;
    bool complete = fstat(fd, &status) == 0 && status.st_size <= INT_MAX
                    && zbBlockSize(static_cast<int64_t>(status.st_size), 1, 0, &bytes);
    // An empty file skips the allocation and succeeds with an empty buffer.
    if (complete && bytes > 0) {
        unsigned char* data = static_cast<unsigned char*>(zbx_malloc_hook(bytes));
        complete = data != nullptr;
        if (data) {
            // The buffer gets the block before the read, so the one clear below also covers a read
            // that fails.
            buffer.data = data;
            buffer.count = buffer.capacity = static_cast<int>(bytes);
            complete = zbReadFully(fd, data, bytes);
        }
    }
    close(fd);
    if (!complete)
        buffer.clear();
    return complete;
}

bool fcGenCacheWriteFile(ZBStringW const& path, void const* bytes, int count)
{
    // A null pointer is accepted only with a count of 0, which leaves an empty file.
    if (count < 0 || (!bytes && count > 0))
        return false;
    int fd = fcGenCacheOpenFile(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0)
        return false;
    bool complete = zbWriteFully(fd, bytes, static_cast<size_t>(count));
    // close stands first so that it runs even after a failed write; its own error also makes the
    // result false.
    complete = close(fd) == 0 && complete;
    // Opening has already truncated the old content, so what is left is a fragment that a later
    // reader could take for the whole file.
    if (!complete)
        zbx_unlink(path);
    return complete;
}

int64_t fcGenCacheFileSize(ZBStringW const& path)
{
    struct stat status;
    if (!lstatPath(path, status) || !S_ISREG(status.st_mode))
        return -1;
    return static_cast<int64_t>(status.st_size);
}

// Any kind of file has a time here, so isStale can also age a link; it takes -1 as not stale.
int64_t fcGenCacheModTime(ZBStringW const& path)
{
    struct stat status;
    if (!lstatPath(path, status))
        return -1;
    return static_cast<int64_t>(status.st_mtime);
}

bool fcGenCacheNameIsFree(ZBStringW const& path)
{
    ZBStringA native = zbPathToUTF8(path);
    struct stat status;
    // Only ENOENT proves the name free: after any other error, such as a directory that may not be
    // searched, something may stand there.
    return !native.isEmpty() && lstat(native.getChars(), &status) != 0 && errno == ENOENT;
}

bool fcGenCacheTemporaryTarget(ZBStringW const& name, ZBStringW& target)
{
    ZBStringA native(name);
    // The length is in bytes of the narrow name. On 0 target stays untouched, and deleteCacheFiles
    // relies on that, having set it to the name itself.
    size_t length = zbTemporaryTargetLength(native.getChars(), static_cast<size_t>(native.getLength()));
    if (length == 0)
        return false;
    // What follows the target is ASCII, a byte to a character.
    int after = native.getLength() - 1 - static_cast<int>(length);
    // Counting from the end keeps wide characters right: 21 bytes with a target of 5 give after =
    // 15, and if one target character took two bytes, the name has 20 characters and the target is
    // the 4 from index 1.
    target = name.substring(1, name.getLength() - 1 - after);
    return true;
}

FCGenCacheNameKind fcGenCacheNameKind(ZBStringW const& path)
{
    ZBStringA native = zbPathToUTF8(path);
    struct stat status;
    if (native.isEmpty())
        return kFCGenCacheNameUnknown;
    if (lstat(native.getChars(), &status) != 0)
        return errno == ENOENT ? kFCGenCacheNameFree : kFCGenCacheNameUnknown;
    if (S_ISREG(status.st_mode))
        return kFCGenCacheNameFile;
    return S_ISDIR(status.st_mode) ? kFCGenCacheNameDirectory : kFCGenCacheNameOther;
}

ZBStringW fcGenCacheDescribe(ZBStringW const& path)
{
    ZBStringA native = zbPathToUTF8(path);
    struct stat status;
    if (native.isEmpty() || lstat(native.getChars(), &status) != 0) {
        // With an empty path lstat never ran and errno is left over from something else, hence the
        // test here and EINVAL below.
        if (!native.isEmpty() && errno == ENOENT)
            return ZBStringW(L"nothing");
        return ZBStringW(L"a name that cannot be examined (") + fcGenCacheErrorText(native.isEmpty() ? EINVAL : errno)
               + L")";
    }
    switch (status.st_mode & S_IFMT) {
    case S_IFREG:
        // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100644
        // is shown as 0644.
        return zbFormatW(L"a file of user id %u (mode %04o)", static_cast<unsigned>(status.st_uid),
                         static_cast<unsigned>(status.st_mode & 07777));
    case S_IFLNK:
        return ZBStringW(L"a symbolic link");
    case S_IFDIR:
        return ZBStringW(L"a directory");
    case S_IFIFO:
        return ZBStringW(L"a pipe");
    case S_IFSOCK:
        return ZBStringW(L"a socket");
    default:
        return ZBStringW(L"a device");
    }
}

ZBStringW fcGenCacheErrorText(int error)
{
    return ZBStringW(strerror(error));
}

namespace {

// The path without its final separators, so that what stands at the name is
// described, not what a link there leads to.
ZBStringW withoutFinalSeparators(ZBStringW const& path)
{
    ZBStringW name = path;
    // A path of separators alone strips to nothing, yet it means the root.
    if (zbStripTrailingSeparators(name) && name.isEmpty())
        return ZBStringW(L"/");
    return name;
}

} // namespace

ZBStringW fcGenCacheDocRootCause(ZBStringW const& path)
{
    ZBStringW name = withoutFinalSeparators(path);
    ZBStringW what = fcGenCacheDescribe(name);
    if (fcGenCacheNameKind(name) == kFCGenCacheNameUnknown)
        return ZBStringW(L"it is ") + what;
    return what + L" stands there, where the document root must be a directory";
}

ZBStringW fcGenCacheMakeDirCause(ZBStringW const& path, int error)
{
    // mkdir gives EEXIST for whatever holds the name, even a dangling link, so naming the thing
    // says more than the error text.
    if (error == EEXIST)
        return fcGenCacheDescribe(withoutFinalSeparators(path)) + L" stands at its name";
    return ZBStringW(L"it cannot be made (") + fcGenCacheErrorText(error) + L")";
}

ZBStringW fcGenCacheReadOnlyDirCause(ZBStringW const& path)
{
    struct stat status;
    ZBStringW name = withoutFinalSeparators(path);
    ZBStringA native = zbPathToUTF8(name);
    // Unlike the other checks this one follows a link, since the rights of the directory it leads
    // to decide.
    if (native.isEmpty() || stat(native.getChars(), &status) != 0)
        return ZBStringW(L"it is ") + fcGenCacheDescribe(name);
    return zbFormatW(L"it is a directory of user id %u, group id %u (mode %04o) that this process (user id %u, group"
                     L" id %u) may not write",
                     static_cast<unsigned>(status.st_uid), static_cast<unsigned>(status.st_gid),
                     static_cast<unsigned>(status.st_mode & 07777), static_cast<unsigned>(getuid()),
                     static_cast<unsigned>(getgid()));
}

// --- Temporaries ----------------------------------------------------------------------------------

FCGenCacheTemporary::FCGenCacheTemporary(ZBStringW const& target)
    : file(nullptr), error(0), m_target(zbPathToUTF8(target)), m_finished(false)
{
    // Zeroed so that an older error is not reported as this one's; a failure that sets none
    // becomes EINVAL.
    errno = 0;
    if (!m_target.isEmpty())
        file = m_temporary.createStream(m_target.getChars(), 0666, kZBTemporaryLessUmask, kZBTemporaryWholeName);
    if (!file)
        error = errno != 0 ? errno : EINVAL;
}

FCGenCacheTemporary::~FCGenCacheTemporary()
{
    if (file)
        fclose(file);
}

bool FCGenCacheTemporary::finish()
{
    if (!file)
        return false;
    // ferror catches an earlier failed write that a later successful flush would hide.
    bool written = fflush(file) == 0 && !ferror(file);
    written = fclose(file) == 0 && written;
    // Null keeps the destructor from closing the stream a second time.
    file = nullptr;
    m_finished = written;
    return written;
}

bool FCGenCacheTemporary::replace()
{
    // Without a successful finish the target is left alone, so an incomplete file never takes its
    // place.
    return m_finished && m_temporary.replace(m_target.getChars());
}
