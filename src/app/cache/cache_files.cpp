// The output cache's own file access: no links followed, only regular files
// taken, replacements through temporary files.
#include "app/cache/cache_files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/checked_size.h"
#include "base/zbx.h"
#include "io/cs_file.h"
#include "io/file_ops.h"
#include "io/path_functions.h"

namespace {

// The letters and digits mkostemp puts in place of "XXXXXX".
const int kTemporarySuffix = 6;

bool isTemplateCharacter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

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
    if (complete && bytes > 0) {
        unsigned char* data = static_cast<unsigned char*>(zbx_malloc_hook(bytes));
        complete = data != nullptr;
        if (data) {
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
    if (count < 0 || (!bytes && count > 0))
        return false;
    int fd = fcGenCacheOpenFile(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0)
        return false;
    bool complete = zbWriteFully(fd, bytes, static_cast<size_t>(count));
    complete = close(fd) == 0 && complete;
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
    return !native.isEmpty() && lstat(native.getChars(), &status) != 0 && errno == ENOENT;
}

bool fcGenCacheTemporaryTarget(ZBStringW const& name, ZBStringW& target)
{
    int length = name.getLength();
    wchar_t const* text = name.getChars();
    if (length < kTemporarySuffix + 3 || text[0] != L'.' || text[length - kTemporarySuffix - 1] != L'.')
        return false;
    for (int i = length - kTemporarySuffix; i < length; ++i) {
        if (!isTemplateCharacter(text[i]))
            return false;
    }
    target = name.substring(1, length - kTemporarySuffix - 2);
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

// --- Temporaries ----------------------------------------------------------------------------------

int fcGenCacheCreateTemporary(char const* target, mode_t mode, ZBSignalCleanup& cleanup, char** path)
{
    *path = nullptr;
    size_t length = strlen(target);
    if (length == 0)
        return -1;
    char const* slash = strrchr(target, '/');
    size_t directory = slash ? static_cast<size_t>(slash - target) + 1 : 0;
    size_t bytes = 0;
    // The directory, ".", the name, ".XXXXXX" and the terminator.
    if (!zbBlockSize(static_cast<int64_t>(length) + kTemporarySuffix + 3, 1, 0, &bytes))
        return -1;
    char* name = static_cast<char*>(zbx_malloc_hook(bytes));
    if (!name)
        return -1;
    memcpy(name, target, directory);
    name[directory] = '.';
    memcpy(name + directory + 1, target + directory, length - directory);
    strcpy(name + length + 1, ".XXXXXX");
    int fd;
    {
        ZBSignalHold hold;
        fd = mkostemp(name, O_CLOEXEC);
        if (fd >= 0)
            cleanup.watch(name);
    }
    if (fd < 0) {
        zbx_free_hook(name);
        return -1;
    }
    *path = name;
    // mkostemp makes the file for its owner only.
    if (fchmod(fd, mode & ~zbProcessUmask()) != 0) {
        close(fd);
        fcGenCacheRemoveTemporary(*path, cleanup);
        return -1;
    }
    return fd;
}

void fcGenCacheRemoveTemporary(char*& path, ZBSignalCleanup& cleanup)
{
    if (!path)
        return;
    {
        ZBSignalHold hold;
        unlink(path);
        cleanup.drop();
    }
    zbx_free_hook(path);
    path = nullptr;
}

FCGenCacheTemporary::FCGenCacheTemporary(ZBStringW const& target)
    : file(nullptr), m_target(zbPathToUTF8(target)), m_path(nullptr), m_finished(false)
{
    if (m_target.isEmpty())
        return;
    int fd = fcGenCacheCreateTemporary(m_target.getChars(), 0666, m_cleanup, &m_path);
    if (fd < 0)
        return;
    file = fdopen(fd, "wb");
    if (!file)
        close(fd);
}

FCGenCacheTemporary::~FCGenCacheTemporary()
{
    if (file)
        fclose(file);
    fcGenCacheRemoveTemporary(m_path, m_cleanup);
}

bool FCGenCacheTemporary::finish()
{
    if (!file)
        return false;
    bool written = fflush(file) == 0 && !ferror(file);
    written = fclose(file) == 0 && written;
    file = nullptr;
    m_finished = written;
    return written;
}

bool FCGenCacheTemporary::replace()
{
    if (!m_finished || !m_path)
        return false;
    {
        ZBSignalHold hold;
        if (rename(m_path, m_target.getChars()) != 0)
            return false;
        m_cleanup.drop();
    }
    zbx_free_hook(m_path);
    m_path = nullptr;
    return true;
}
