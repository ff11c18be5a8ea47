// Directory listing and disk usage over the system's directory reading.
#include "io/dir_listing.h"

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

#include "io/file_ops.h"
#include "io/path_functions.h"

namespace {

// The directory path ending in '/', so that an entry's path is the directory
// followed by its name.
ZBStringW normalizedDirectory(ZBStringW const& directory)
{
    ZBStringW copy(directory);
    if (!copy.isEmpty())
        zbNormalizeDirPath(copy);
    return copy;
}

// Runs add(name) for every entry of the directory; false when it cannot be
// opened or add fails, in which case the walk stops at once.
template <class Add>
bool forEachEntry(ZBStringA const& native, Add add)
{
    DIR* dir = opendir(native.getChars());
    if (!dir)
        return false;
    bool complete = true;
    while (struct dirent64* entry = readdir64(dir)) {
        if (!add(entry->d_name)) {
            complete = false;
            break;
        }
    }
    closedir(dir);
    return complete;
}

} // namespace

bool zbListDirectory(ZBStringW const& directory, ZBTOArray<ZBStringW>& entries, bool includeDirectories)
{
    entries.clear();
    ZBStringW base = normalizedDirectory(directory);
    bool listed = forEachEntry(zbPathToUTF8(base), [&](char const* bytes) {
        // Names are never empty: an empty one means memory ran out.
        ZBStringW name(bytes);
        if (name.isEmpty())
            return false;
        if (!includeDirectories && zbIsDirectory(base + name))
            return true;
        return entries.append(name);
    });
    if (!listed)
        entries.clear();
    return listed;
}

bool zbListDirectoryUTF8(ZBStringW const& directory, ZBTOArray<ZBStringA>& entries, bool includeDirectories)
{
    entries.clear();
    ZBStringA base = zbPathToUTF8(normalizedDirectory(directory));
    bool listed = forEachEntry(base, [&](char const* bytes) {
        ZBStringA name;
        name.append(bytes, static_cast<int>(strlen(bytes)));
        if (name.isEmpty())
            return false;
        if (!includeDirectories) {
            ZBStringA full(base);
            full.append(name.getChars(), name.getLength());
            if (full.getLength() != base.getLength() + name.getLength())
                return false;
            struct stat64 status;
            if (stat64(full.getChars(), &status) != 0 || S_ISDIR(status.st_mode))
                return true;
        }
        return entries.append(name);
    });
    if (!listed)
        entries.clear();
    return listed;
}

int64_t zbGetFileDiskUsage(ZBStringW const& path)
{
    if (path.isEmpty())
        return 0;
    struct stat64 status;
    if (stat64(zbPathToUTF8(path).getChars(), &status) != 0)
        return 0;
    return static_cast<int64_t>(status.st_blocks) * 512;
}
