// CSDirectory: directory operations, listings and the text listing.
#include "io/cs_directory.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "base/string_builder.h"
#include "base/tarray.h"
#include "io/cs_file.h"
#include "io/cs_path.h"
#include "io/file_info.h"

namespace {

// The longest directory name CreateDirectory makes, in characters.
const int kMaxCreatedName = 1024;
// The listing offers the caller a cancellation after every this many entries.
const int kCancelInterval = 32;

bool isSeparator(wchar_t c)
{
    return c == L'/' || c == L'\\';
}

// The strict directory test of the class, on the path as given.
bool isDirectory(ZBStringW const& path)
{
    CSFileAttributeData data;
    return CSFile::FillAttributeInfo(path, &data, 0, true) == kCSFileSuccess
           && data.attributes != kCSFileAttributesMissing && (data.attributes & kCSFileAttributeDirectory) != 0;
}

// CSDirectory's local times: a UTC or unspecified value becomes local time.
CSDateTime toLocal(CSDateTime time)
{
    CSDateTimeKind kind = time.Kind();
    if (kind == CSDateTimeKind::Unspecified || kind == CSDateTimeKind::Utc)
        return time.ToLocalTime();
    return time;
}

// One directory on the way down from the listed one: a directory met again
// with the same device and inode (through a symbolic link or a bind mount)
// would make the recursion endless.
struct Descent {
    dev_t device;
    ino_t inode;
    Descent const* above;   // the directory this one was entered from, or null
};

bool onDescent(Descent const* chain, struct stat64 const& status)
{
    for (; chain; chain = chain->above) {
        if (chain->device == status.st_dev && chain->inode == status.st_ino)
            return true;
    }
    return false;
}

// An entry's path: the directory and the name with one '/' between them.
// Unlike CSPath::Combine, a directory whose own name ends in ':' or '\' still
// gets the '/', since on this system those are ordinary name characters.
ZBStringW entryPath(ZBStringW const& directory, ZBStringW const& name)
{
    int n = directory.getLength();
    if (n > 0 && directory.getChars()[n - 1] == L'/')
        return directory + name;
    return directory + L"/" + name;
}

struct ListingOptions {
    bool includeFiles;
    bool includeDirectories;
    bool recursive;
    CSDirectory::CancelCallback callback;
    int user;
};

// The name listing: every subdirectory is entered, listed or not.
struct NameListing {
    static const bool kEntersUnlisted = true;

    bool add(ZBStringW const& path, bool, struct stat64 const*) { return list.Add(path); }

    CSList<ZBStringW>& list;
};

// The record listing: only the directory records it appended are entered.
struct RecordListing {
    static const bool kEntersUnlisted = false;

    // status is null when the entry could not be examined.
    bool add(ZBStringW const& path, bool directory, struct stat64 const* status)
    {
        CSDirectory::GetFileEntry* entry = new CSDirectory::GetFileEntry(path, directory);
        if (!entry)
            return false;
        if (status) {
            entry->size = directory ? 0 : static_cast<int64_t>(status->st_size);
            entry->creationTime = entry->lastWriteTime = zbFileTimeFromSeconds(status->st_mtime);
            entry->lastAccessTime = zbFileTimeFromSeconds(status->st_atime);
        }
        return list.Add(ZBRef<CSDirectory::GetFileEntry>(entry));
    }

    CSList<ZBRef<CSDirectory::GetFileEntry> >& list;
};

// Lists one directory, given by its absolute path, then (recursive) the
// subdirectories it remembered, depth first. Subdirectories are entered
// under the paths built from their own names: made absolute once more, a
// name ending in dots or spaces would lose them, and "..." would become the
// parent.
template <class Listing>
bool listTree(Listing& listing, ZBStringW const& directory, Descent const* above, ListingOptions const& options)
{
    // The limit that an absolute path has everywhere else.
    if (directory.getLength() > CSPath::kMaxPath)
        return false;
    ZBUtf8Path native(directory);
    if (!native.ok())
        return false;
    DIR* stream = opendir(native.text());
    if (!stream)
        return false;
    struct stat64 own;
    Descent here;
    Descent const* chain = above;
    if (fstat64(dirfd(stream), &own) == 0) {
        here = Descent{own.st_dev, own.st_ino, above};
        chain = &here;
    }

    ZBTOArray<ZBStringW> subdirectories;
    // Counts the entries this directory appended; 8 bits, so it wraps at 256,
    // a multiple of the cancellation interval.
    uint8_t appended = 0;
    bool complete = true;
    for (;;) {
        if (options.callback && appended % kCancelInterval == 0 && options.callback(options.user) != 0) {
            complete = false;
            break;
        }
        struct dirent64* entry = readdir64(stream);
        if (!entry)
            break;
        char const* bytes = entry->d_name;
        if (strcmp(bytes, ".") == 0 || strcmp(bytes, "..") == 0)
            continue;
        ZBStringW name;
        name.setUTF8(bytes, static_cast<int>(strlen(bytes)));
        ZBStringW path = entryPath(directory, name);
        // A name is never empty, and the joined path is longer than the
        // directory: anything else means memory ran out.
        if (name.isEmpty() || path.getLength() <= directory.getLength()) {
            complete = false;
            break;
        }
        ZBUtf8Path entryNative(path);
        struct stat64 status;
        bool examined = entryNative.ok() && stat64(entryNative.text(), &status) == 0;
        bool directoryEntry = examined && S_ISDIR(status.st_mode);
        bool enter = options.recursive && directoryEntry && !onDescent(chain, status);
        bool listed = directoryEntry ? options.includeDirectories : options.includeFiles;
        if (listed) {
            if (!listing.add(path, directoryEntry, examined ? &status : nullptr)) {
                complete = false;
                break;
            }
            ++appended;
        }
        if (enter && (listed || Listing::kEntersUnlisted) && !subdirectories.append(path)) {
            complete = false;
            break;
        }
    }
    closedir(stream);
    if (!complete)
        return false;
    for (int i = 0; i < subdirectories.count; ++i)
        listTree(listing, subdirectories.data[i], chain, options);
    return true;
}

template <class Listing>
bool listFrom(Listing& listing, ZBStringW const& path, ListingOptions const& options)
{
    bool accepted;
    ZBStringW full = CSPath::GetFullPath(path, &accepted);
    if (!accepted)
        return false;
    return listTree(listing, full, nullptr, options);
}

} // namespace

// --- Times ---------------------------------------------------------------------------------

CSDateTime CSDirectory::GetCreationTime(ZBStringW const& path)
{
    return toLocal(GetCreationTimeUtc(path));
}

CSDateTime CSDirectory::GetLastAccessTime(ZBStringW const& path)
{
    return toLocal(GetLastAccessTimeUtc(path));
}

CSDateTime CSDirectory::GetLastWriteTime(ZBStringW const& path)
{
    return toLocal(GetLastWriteTimeUtc(path));
}

CSDateTime CSDirectory::GetCreationTimeUtc(ZBStringW const& path)
{
    return CSFile::GetCreationTimeUtc(path);
}

CSDateTime CSDirectory::GetLastAccessTimeUtc(ZBStringW const& path)
{
    return CSFile::GetLastAccessTimeUtc(path);
}

CSDateTime CSDirectory::GetLastWriteTimeUtc(ZBStringW const& path)
{
    return CSFile::GetLastWriteTimeUtc(path);
}

bool CSDirectory::SetCreationTime(ZBStringW const& path, CSDateTime time)
{
    return CSFile::SetFileTimes(path, true, &time, nullptr, nullptr);
}

bool CSDirectory::SetLastAccessTime(ZBStringW const& path, CSDateTime time)
{
    return CSFile::SetFileTimes(path, true, nullptr, &time, nullptr);
}

bool CSDirectory::SetLastWriteTime(ZBStringW const& path, CSDateTime time)
{
    return CSFile::SetFileTimes(path, true, nullptr, nullptr, &time);
}

// --- Existence, moving, removing ------------------------------------------------------------

bool CSDirectory::Exists(ZBStringW const& path)
{
    if (path.isEmpty())
        return false;
    bool accepted;
    ZBStringW full = CSPath::GetFullPath(path, &accepted);
    return accepted && isDirectory(full);
}

bool CSDirectory::InternalExists(ZBStringW const& path)
{
    return isDirectory(path);
}

bool CSDirectory::Move(ZBStringW const& source, ZBStringW const& destination)
{
    if (source.isEmpty() || destination.isEmpty())
        return false;
    ZBUtf8Path from(CSPath::GetFullPath(source, nullptr));
    ZBUtf8Path to(CSPath::GetFullPath(destination, nullptr));
    return from.ok() && to.ok() && rename(from.text(), to.text()) == 0;
}

bool CSDirectory::Delete(ZBStringW const& path)
{
    ZBStringW full = CSPath::GetFullPath(path, nullptr);
    CSFileAttributeData data;
    if (CSFile::FillAttributeInfo(full, &data, 0, true) != kCSFileSuccess)
        return false;
    return InternalDelete(full);
}

bool CSDirectory::InternalDelete(ZBStringW const& path)
{
    ZBUtf8Path native(path);
    return native.ok() && rmdir(native.text()) == 0;
}

ZBStringW CSDirectory::GetDirectoryRoot(ZBStringW const& path)
{
    return path.left(CSPath::GetRootLength(path));
}

// --- CreateDirectory ---------------------------------------------------------------------------

bool CSDirectory::CreateDirectory(ZBStringW const& path)
{
    ZBStringW full = CSPath::GetFullPath(path, nullptr);
    int n = full.getLength();
    if (n > 1 && isSeparator(full.getChars()[n - 1]))
        full = full.left(--n);
    int root = CSPath::GetRootLength(full);

    // Every prefix that ends before a separator, deepest first; all are
    // examined, so a missing level above an existing one is made too.
    ZBTOArray<ZBStringW> missing;
    bool someExist = false;
    wchar_t const* chars = full.getChars();
    for (int end = n; end > root; --end) {
        if (end < n && !isSeparator(chars[end]))
            continue;
        ZBStringW candidate = full.left(end);
        if (isDirectory(candidate))
            someExist = true;
        else if (!missing.append(candidate))
            return false;
    }
    if (missing.count == 0)
        return someExist || isDirectory(full.left(root));

    int failure = kCSFileSuccess;
    bool lastMade = false;
    for (int i = missing.count - 1; i >= 0; --i) {
        ZBStringW const& name = missing.data[i];
        if (name.getLength() > kMaxCreatedName)
            return false;
        ZBUtf8Path native(name);
        lastMade = native.ok() && mkdir(native.text(), 0777) == 0;
        if (!lastMade && failure == kCSFileSuccess) {
            int code = CSFileSystemInfo::GetLastErrorCode();
            // "Already exists" is no failure when what exists now is a
            // directory (made meanwhile by someone else); a file, a FIFO or a
            // dangling link of that name is one.
            if (code != kCSFileAlreadyExists || !isDirectory(name))
                failure = code;
        }
    }
    return lastMade || failure == kCSFileSuccess;
}

// --- Listings ------------------------------------------------------------------------------------

bool CSDirectory::GetFileSystemEntries(CSList<ZBStringW>& list, ZBStringW const& path, bool includeFiles,
                                       bool includeDirectories, bool recursive, CancelCallback callback, int user)
{
    bool accepted;
    ZBStringW full = CSPath::GetFullPath(path, &accepted);
    if (!accepted)
        return false;
    return InternalGetFileSystemEntries(list, full, includeFiles, includeDirectories, recursive, callback, user);
}

bool CSDirectory::InternalGetFileSystemEntries(CSList<ZBStringW>& list, ZBStringW const& path, bool includeFiles,
                                               bool includeDirectories, bool recursive, CancelCallback callback,
                                               int user)
{
    NameListing listing{list};
    return listFrom(listing, path, ListingOptions{includeFiles, includeDirectories, recursive, callback, user});
}

bool CSDirectory::GetFileEntries(CSList<ZBRef<GetFileEntry> >& list, ZBStringW const& path, bool includeFiles,
                                 bool includeDirectories, bool recursive, CancelCallback callback, int user)
{
    bool accepted;
    ZBStringW full = CSPath::GetFullPath(path, &accepted);
    if (!accepted)
        return false;
    return InternalGetFileEntries(list, full, includeFiles, includeDirectories, recursive, callback, user);
}

bool CSDirectory::InternalGetFileEntries(CSList<ZBRef<GetFileEntry> >& list, ZBStringW const& path,
                                         bool includeFiles, bool includeDirectories, bool recursive,
                                         CancelCallback callback, int user)
{
    RecordListing listing{list};
    return listFrom(listing, path, ListingOptions{includeFiles, includeDirectories, recursive, callback, user});
}

ZBStringW CSDirectory::GetListing(ZBStringW const& path)
{
    bool accepted;
    ZBStringW full = CSPath::GetFullPath(path, &accepted);
    if (!accepted)
        return ZBStringW();
    ZBStringBuilderT<wchar_t> text;
    text.appendf(L"Listing \"%s\" :\n", full.getChars());
    if (!isDirectory(full)) {
        text.appendf(L"Directory does not exist\n");
        return ZBStringW(text.array.data);
    }

    CSList<ZBRef<GetFileEntry> > entries;
    GetFileEntries(entries, full, true, true, true, nullptr, 0);
    // Entry paths are the directory's path, a '/' (which the root already
    // ends in) and the relative part.
    int prefix = full.getLength();
    if (prefix == 0 || full.getChars()[prefix - 1] != L'/')
        ++prefix;
    for (int i = 0; i < entries.Count(); ++i) {
        GetFileEntry const& entry = *entries[i];
        CSDateTime local = zbFileTimeToDateTime(entry.lastWriteTime).ToLocalTime();
        int32_t year, month, day;
        local.GetYearMonthDay(&year, &month, &day, nullptr);
        int seconds = static_cast<int>(local.Ticks() % kCSTicksPerDay / kCSTicksPerSecond);
        ZBStringW size(L" ");
        if (!entry.isDirectory) {
            wchar_t digits[24];
            int count = zbx_i64tow(entry.size, digits);
            size = zbGroupDigits(digits, count, L',');
        }
        ZBStringW relative = entry.path.substring(prefix, entry.path.getLength() - prefix);
        text.appendf(L"%04d-%02d-%02d %02d:%02d:%02d %13s  %c%s%s\n", year, month, day, seconds / 3600,
                     seconds / 60 % 60, seconds % 60, size.getChars(), L' ', relative.getChars(),
                     entry.isDirectory ? L"/" : L"");
    }
    return ZBStringW(text.array.data);
}
