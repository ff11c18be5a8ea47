// File and directory operations on wide paths. Every path reaches the system
// through zbPathToUTF8, so paths written with backslashes work as well.
#include "io/file_ops.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ctime>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utime.h>

#include "base/checked_size.h"
#include "base/narrow_string.h"
#include "base/tarray.h"
#include "io/path_functions.h"

namespace {

// The native form of a path after dropping one trailing separator; false for
// the empty path. A lone separator is the root and keeps its one character,
// so "/" is examined as "/" rather than as the empty path.
bool nativeDropOne(ZBStringW const& path, ZBStringA& native)
{
    int n = path.getLength();
    if (n == 0)
        return false;
    if (n > 1 && zbIsPathSeparator(path.getChars()[n - 1]))
        native = zbPathToUTF8(path.left(n - 1));
    else
        native = zbPathToUTF8(path);
    return true;
}

// The path without any trailing separator; a path of separators only is the
// root, which chdir and stat must see as "/" rather than as the empty path.
ZBStringW dropAll(ZBStringW const& path)
{
    ZBStringW copy(path);
    if (zbStripTrailingSeparators(copy) && copy.isEmpty())
        return ZBStringW(L"/");
    return copy;
}

bool statPath(ZBStringA const& native, struct stat64* status)
{
    return stat64(native.getChars(), status) == 0;
}

// True when gid is one of the caller's supplementary groups. A list that
// cannot be read counts as no match.
bool inSupplementaryGroups(gid_t gid)
{
    int count = getgroups(0, nullptr);
    if (count < 1)
        return false;
    size_t bytes;
    if (!zbBlockSize(count, sizeof(gid_t), 0, &bytes))
        return false;
    gid_t* groups = static_cast<gid_t*>(zbx_malloc_hook(bytes));
    if (!groups)
        return false;
    bool found = false;
    int listed = getgroups(count, groups);
    for (int i = 0; i < listed && !found; ++i)
        found = groups[i] == gid;
    zbx_free_hook(groups);
    return found;
}

bool setTimes(ZBStringA const& native, int64_t accessTime, int64_t modTime)
{
    struct utimbuf times;
    times.actime = static_cast<time_t>(accessTime);
    times.modtime = static_cast<time_t>(modTime);
    return utime(native.getChars(), &times) == 0;
}

} // namespace

int zbx_access(ZBStringW const& path, int mode)
{
    if (access(zbPathToUTF8(path).getChars(), mode) == 0)
        return 0;
    return errno == ENOENT ? 2 : 1;
}

bool zbIsDirectory(ZBStringW const& path)
{
    bool statFailed;
    return zbIsDirectoryEx(path, statFailed);
}

bool zbIsDirectoryEx(ZBStringW const& path, bool& statFailed)
{
    statFailed = false;
    ZBStringA native;
    if (!nativeDropOne(path, native))
        return false;
    struct stat64 status;
    if (!statPath(native, &status)) {
        statFailed = true;
        return false;
    }
    return S_ISDIR(status.st_mode);
}

bool zbIsDirectoryWritable(ZBStringW const& path)
{
    ZBStringA native;
    struct stat64 status;
    if (!nativeDropOne(path, native) || !statPath(native, &status) || !S_ISDIR(status.st_mode))
        return false;
    mode_t bit;
    if (status.st_uid == getuid())
        bit = S_IWUSR;
    else if (status.st_gid == getgid() || inSupplementaryGroups(status.st_gid))
        bit = S_IWGRP;
    else
        bit = S_IWOTH;
    return (status.st_mode & bit) != 0;
}

bool zbIsSymbolicLink(ZBStringW const& path)
{
    struct stat64 status;
    if (lstat64(zbPathToUTF8(path).getChars(), &status) != 0)
        return false;
    return S_ISLNK(status.st_mode);
}

int64_t zbGetFileModTime(ZBStringW const& path)
{
    ZBStringA native;
    struct stat64 status;
    if (!nativeDropOne(path, native) || !statPath(native, &status))
        return 0;
    return static_cast<int64_t>(status.st_mtime);
}

int64_t zbGetFileAccessTime(ZBStringW const& path)
{
    ZBStringA native;
    struct stat64 status;
    if (!nativeDropOne(path, native) || !statPath(native, &status))
        return 0;
    return static_cast<int64_t>(status.st_atime);
}

bool zbIsSameFile(ZBStringW const& a, ZBStringW const& b)
{
    ZBStringW first = dropAll(a);
    ZBStringW second = dropAll(b);
    if (first == second)
        return true;
    struct stat64 statusA, statusB;
    if (!statPath(zbPathToUTF8(first), &statusA) || !statPath(zbPathToUTF8(second), &statusB))
        return false;
    return statusA.st_ino == statusB.st_ino && statusA.st_dev == statusB.st_dev;
}

bool zbx_unlink(ZBStringW const& path)
{
    return unlink(zbPathToUTF8(path).getChars()) == 0;
}

bool zbx_rename(ZBStringW const& from, ZBStringW const& to)
{
    ZBStringA nativeFrom, nativeTo;
    if (!nativeDropOne(from, nativeFrom) || !nativeDropOne(to, nativeTo))
        return false;
    return rename(nativeFrom.getChars(), nativeTo.getChars()) == 0;
}

bool zbx_mkdir(ZBStringW const& path, int)
{
    ZBStringA native;
    if (!nativeDropOne(path, native))
        return false;
    return mkdir(native.getChars(), 0777) == 0;
}

bool zbx_rmdir(ZBStringW const& path)
{
    ZBStringA native;
    if (!nativeDropOne(path, native))
        return false;
    return rmdir(native.getChars()) == 0;
}

bool zbMakeDirectories(ZBStringW const& path)
{
    ZBStringW copy = dropAll(path);
    if (copy.isEmpty())
        return false;
    copy.replace(L'\\', L'/');
    ZBTOArray<ZBStringW> parts;
    zbSplitPathPartsEx(copy, parts, true);

    ZBStringW level;
    bool rooted = copy.getChars()[0] == L'/';
    for (int i = 0; i < parts.count; ++i) {
        if (i > 0 || rooted)
            level.append(L"/", 1);
        level.append(parts.data[i].getChars(), parts.data[i].getLength());
        if (zbIsDirectory(level))
            continue;
        if (mkdir(zbPathToUTF8(level).getChars(), 0777) != 0)
            return false;
    }
    return true;
}

bool zbx_chmod(ZBStringW const& path, int mode)
{
    return chmod(zbPathToUTF8(path).getChars(), static_cast<mode_t>(mode)) == 0;
}

bool zbTouchFile(ZBStringW const& path)
{
    int64_t now = static_cast<int64_t>(time(nullptr));
    return setTimes(zbPathToUTF8(path), now, now);
}

bool zbx_utime(ZBStringW const& path, int64_t accessTime, int64_t modTime)
{
    return setTimes(zbPathToUTF8(path), accessTime, modTime);
}

bool zbSetFileTimes(ZBStringW const& path, int64_t, int64_t modTime)
{
    ZBStringA native;
    if (!nativeDropOne(path, native))
        return false;
    return setTimes(native, modTime, modTime);
}

ZBStringW zbGetCurrentDirectory()
{
    // 511 of the 512 bytes are offered; a deeper directory fails to read
    // rather than giving a cut name.
    char buffer[512];
    if (!getcwd(buffer, 511) || buffer[0] == 0)
        return ZBStringW();
    ZBStringW directory(buffer);
    int n = directory.getLength();
    if (n > 0 && !zbIsPathSeparator(directory.getChars()[n - 1]))
        directory.append(L"/", 1);
    return directory;
}

bool zbSetCurrentDirectory(ZBStringW const& path)
{
    if (path.isEmpty())
        return false;
    return chdir(zbPathToUTF8(dropAll(path)).getChars()) == 0;
}

bool zbGetAbsolutePath(ZBStringW const& path, ZBStringW& result)
{
    if (!zbIsRelativePath(path)) {
        result = path;
        return true;
    }
    result = zbGetCurrentDirectory() + path;
    return true;
}

namespace {

// The mask as the program started, read by setting it: before main, where
// no thread of the program can create a file in between.
mode_t maskAtStartUp()
{
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

const mode_t g_startUpMask = maskAtStartUp();

} // namespace

int zbReadSystemText(char const* path, char* text, size_t size)
{
    if (size == 0)
        return -1;
    text[0] = 0;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    ssize_t length = read(fd, text, size - 1);
    close(fd);
    if (length < 0)
        return -1;
    text[length] = 0;
    return static_cast<int>(length);
}

mode_t zbProcessUmask()
{
    // Setting the mask to read it would hand every file another thread
    // creates meanwhile the rights 0666 or 0777; the kernel reports it in
    // the process's status instead (since Linux 4.7).
    char text[4096];
    if (zbReadSystemText("/proc/self/status", text, sizeof text) <= 0)
        return g_startUpMask;
    char const* line = strstr(text, "\nUmask:");
    if (!line)
        return g_startUpMask;
    char const* p = line + 7;
    while (*p == ' ' || *p == '\t')
        ++p;
    mode_t mask = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '7' && digits < 4; ++p, ++digits)
        mask = static_cast<mode_t>(mask << 3 | static_cast<mode_t>(*p - '0'));
    return digits > 0 && *p == '\n' ? mask & 0777 : g_startUpMask;
}
