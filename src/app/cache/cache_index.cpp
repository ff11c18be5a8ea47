// The index file's stored form, opening and checking the index, and clearing
// the cache directories.
#include "app/cache/cache_index.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include "app/cache/cache_engine.h"
#include "app/cache/cache_files.h"
#include "app/cache/cache_settings.h"
#include "base/clock.h"
#include "io/dir_listing.h"
#include "io/file_ops.h"
#include "io/path_functions.h"

wchar_t const kZBCacheIndexName[] = L"KelvoChartGenerator.cache";
wchar_t const kZBCacheLockName[] = L"lock";
wchar_t const kZBCacheParamsExtension[] = L".idx";

namespace {

// By output format code from 1; a bitmap is a ".bmp", so that a web server
// serves it as the picture it is.
wchar_t const* const kExtensions[] = {L".swf", L".jpg", L".png", L".svg", L".pdf", L".xaml", L".bmp"};
const int kExtensionCount = 7;

// Entries decoded per read while the index is loaded.
const int kEntriesPerRead = 128;

void putBig32(unsigned char* bytes, uint32_t value)
{
    bytes[0] = static_cast<unsigned char>(value >> 24);
    bytes[1] = static_cast<unsigned char>(value >> 16);
    bytes[2] = static_cast<unsigned char>(value >> 8);
    bytes[3] = static_cast<unsigned char>(value);
}

uint32_t getBig32(unsigned char const* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

bool isHexDigit(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

// The two numbers of a cache file name: eight hexadecimal digits at its
// start and eight more from its tenth character, each a whole number of the
// parser (a ninth digit spoils it). The character between them is not
// examined.
bool parseCacheFileName(ZBStringW const& name, uint32_t& first, uint32_t& second)
{
    if (name.getLength() < 17)
        return false;
    wchar_t const* text = name.getChars();
    // The parser would skip leading white space; the name must start with
    // the digits themselves.
    if (!isHexDigit(text[0]) || !isHexDigit(text[9]))
        return false;
    unsigned a = 0, b = 0;
    if (zbx_wparse_hex(text, &a) != 8 || zbx_wparse_hex(text + 9, &b) != 8)
        return false;
    first = a;
    second = b;
    return true;
}

bool isCacheFileExtension(ZBStringW const& extension)
{
    if (extension.isEmpty())
        return false;
    for (int i = 0; i < kExtensionCount; ++i) {
        if (zbx_wcsicmp(extension.getChars(), kExtensions[i]) == 0)
            return true;
    }
    return zbx_wcsicmp(extension.getChars(), kZBCacheParamsExtension) == 0;
}

// What a name in a cache directory is to clearing and sweeping.
enum NameKind {
    kForeignName, // not the cache's
    kIndexName,   // the index file (its name compared without regard to case)
    kPairName,    // a chart or parameter file: its numbers and a cache extension
    kLockName,    // the lock file, which neither touches: only its temporaries
};

NameKind nameKind(ZBStringW const& name, uint32_t& created, uint32_t& stamp)
{
    if (zbx_wcsicmp(name.getChars(), kZBCacheIndexName) == 0)
        return kIndexName;
    if (name == ZBStringW(kZBCacheLockName))
        return kLockName;
    if (parseCacheFileName(name, created, stamp) && isCacheFileExtension(zbGetPathExtension(name)))
        return kPairName;
    return kForeignName;
}

// One file of the cache in a directory, as clearing and sweeping judge it.
struct CacheName {
    ZBStringW path;   // directory + name
    NameKind kind;    // of the name, or for a temporary of the file it was to replace
    bool temporary;   // a temporary (cache_files.h)
    uint32_t created; // the numbers of a chart or parameter file
    uint32_t stamp;
};

// Whether a file's last change lies the stale age or more in the past.
bool isStale(ZBStringW const& path, int64_t now)
{
    int64_t changed = fcGenCacheModTime(path);
    return changed >= 0 && now - changed >= kFCGenCacheStaleSeconds;
}

// The first file that clearing could not delete, for its report.
struct ClearFailure {
    ZBStringW path; // empty while every deletion succeeded
    int error = 0;  // the deletion's error number
};

// Deletes, from one directory, the cache's files that doomed(CacheName)
// picks; names that are not the cache's are never offered. A file gone
// already counts as deleted; the first that could not be deleted goes to
// failure (when given, and still empty).
template <class Doomed>
void deleteCacheFiles(ZBStringW const& directory, Doomed doomed, ClearFailure* failure = nullptr)
{
    ZBTOArray<ZBStringW> names;
    if (!zbListDirectory(directory, names, false))
        return;
    for (int i = 0; i < names.count; ++i) {
        ZBStringW const& name = names.data[i];
        // A temporary is judged by the file it was to replace.
        ZBStringW target = name;
        CacheName file;
        file.temporary = fcGenCacheTemporaryTarget(name, target);
        file.created = file.stamp = 0;
        file.kind = nameKind(target, file.created, file.stamp);
        if (file.kind == kForeignName || (file.kind == kLockName && !file.temporary))
            continue;
        file.path = directory + name;
        if (!doomed(file))
            continue;
        ZBStringA native = zbPathToUTF8(file.path);
        if (unlink(native.getChars()) != 0 && errno != ENOENT && failure && failure->path.isEmpty()) {
            failure->error = errno;
            failure->path = file.path;
        }
    }
}

uint64_t pairKey(uint32_t created, uint32_t stamp)
{
    return uint64_t(created) << 32 | stamp;
}

// Entries encoded per write when the index is written whole.
const int kEntriesPerWrite = 128;

// Encodes entries a block at a time and hands each block's bytes, always
// whole entries, to write(bytes, size): false as soon as it fails.
template <class Write>
bool writeEntries(ZBCacheEntry const* entries, int count, Write write)
{
    unsigned char buffer[kEntriesPerWrite * kZBCacheEntryBytes];
    for (int done = 0; done < count;) {
        int now = count - done < kEntriesPerWrite ? count - done : kEntriesPerWrite;
        for (int i = 0; i < now; ++i)
            zbEncodeCacheEntry(entries[done + i], buffer + i * kZBCacheEntryBytes);
        if (!write(buffer, static_cast<size_t>(now) * kZBCacheEntryBytes))
            return false;
        done += now;
    }
    return true;
}

// Writes every one of size bytes at offset of the descriptor, repeating
// short writes; false on an error.
bool writeFullyAt(int fd, unsigned char const* bytes, size_t size, off_t offset)
{
    while (size > 0) {
        ssize_t n = pwrite(fd, bytes, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

// Reads count entries from the file into entries (already sized), or, when
// entries is null, through a block of its own; total receives the exact sum
// of their diskSize. False when the file delivers fewer bytes.
bool readEntries(FILE* file, ZBCacheEntry* entries, int count, uint64_t& total)
{
    unsigned char buffer[kEntriesPerRead * kZBCacheEntryBytes];
    ZBCacheEntry block[kEntriesPerRead];
    total = 0;
    int done = 0;
    while (done < count) {
        int now = count - done < kEntriesPerRead ? count - done : kEntriesPerRead;
        size_t bytes = static_cast<size_t>(now) * kZBCacheEntryBytes;
        if (fread(buffer, 1, bytes, file) != bytes)
            return false;
        ZBCacheEntry* decoded = entries ? entries + done : block;
        for (int i = 0; i < now; ++i)
            decoded[i] = zbDecodeCacheEntry(buffer + i * kZBCacheEntryBytes);
        total += fcGenCacheEntriesSize(decoded, now);
        done += now;
    }
    return true;
}

} // namespace

// --- Stored form ------------------------------------------------------------------------

void zbEncodeCacheEntry(ZBCacheEntry const& entry, unsigned char* bytes)
{
    putBig32(bytes, entry.key);
    putBig32(bytes + 4, entry.created);
    putBig32(bytes + 8, entry.stamp);
    putBig32(bytes + 12, entry.lastUsed);
    putBig32(bytes + 16, entry.format);
    putBig32(bytes + 20, entry.diskSize);
}

ZBCacheEntry zbDecodeCacheEntry(unsigned char const* bytes)
{
    ZBCacheEntry entry;
    entry.key = getBig32(bytes);
    entry.created = getBig32(bytes + 4);
    entry.stamp = getBig32(bytes + 8);
    entry.lastUsed = getBig32(bytes + 12);
    entry.format = getBig32(bytes + 16);
    entry.diskSize = getBig32(bytes + 20);
    return entry;
}

void zbEncodeCacheHeader(ZBCacheIndexHeader const& header, unsigned char* bytes)
{
    putBig32(bytes, header.version);
    putBig32(bytes + 4, header.totalSize);
}

ZBCacheIndexHeader zbDecodeCacheHeader(unsigned char const* bytes)
{
    ZBCacheIndexHeader header;
    header.version = getBig32(bytes);
    header.totalSize = getBig32(bytes + 4);
    return header;
}

uint64_t fcGenCacheEntriesSize(ZBCacheEntry const* entries, int count)
{
    uint64_t total = 0;
    for (int i = 0; i < count; ++i)
        total += entries[i].diskSize;
    return total;
}

uint32_t fcGenCacheStoredSize(uint64_t total)
{
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
}

wchar_t const* fcGenCacheExtension(int format)
{
    return format >= 1 && format <= kExtensionCount ? kExtensions[format - 1] : kExtensions[0];
}

// --- Writing the index whole ------------------------------------------------------------

bool fcGenCacheWriteIndex(FILE* file, ZBCacheIndexHeader const& header, ZBCacheEntry const* entries, int count)
{
    unsigned char bytes[kZBCacheHeaderBytes];
    zbEncodeCacheHeader(header, bytes);
    return fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes
           && writeEntries(entries, count,
                           [file](unsigned char const* block, size_t size) {
                               return fwrite(block, 1, size, file) == size;
                           });
}

bool fcGenCacheRewriteIndexInPlace(ZBStringW const& path, ZBCacheIndexHeader const& header,
                                   ZBCacheEntry const* entries, int count, int* error)
{
    errno = 0;
    int fd = fcGenCacheOpenFile(path, O_RDWR);
    if (fd < 0) {
        *error = errno != 0 ? errno : EINVAL;
        return false;
    }
    // Written through the descriptor, a block of whole entries per write at
    // its own place: a stream's buffer would end its writes wherever it
    // filled, and a process killed between two of them would leave an entry
    // made of two. The entries go from the first on, so each entry kept is
    // written at its new place before its old place is written over. The
    // header goes last: while the entries change, the old total, that of the
    // whole index before, stands for processes that take the header's total
    // as it is.
    unsigned char bytes[kZBCacheHeaderBytes];
    zbEncodeCacheHeader(header, bytes);
    off_t end = kZBCacheHeaderBytes;
    errno = 0;
    bool written = writeEntries(entries, count,
                                [fd, &end](unsigned char const* block, size_t size) {
                                    bool whole = writeFullyAt(fd, block, size, end);
                                    end += static_cast<off_t>(size);
                                    return whole;
                                })
                   && ftruncate(fd, end) == 0 && writeFullyAt(fd, bytes, sizeof bytes, 0);
    int failure = errno != 0 ? errno : EIO;
    written = close(fd) == 0 && written;
    if (!written)
        *error = failure;
    return written;
}

// --- Opening the index --------------------------------------------------------------------

FILE* FCGenCacheSettings::openIndex(ZBStringW const& path, bool& failed, ZBTArray<ZBCacheEntry>* entries,
                                    ZBCacheIndexHeader& header)
{
    failed = true;
    // A link or anything but a regular file in the index's place is not
    // opened: the index is then damaged, and its name is replaced.
    FILE* file = fcGenCacheOpenStream(path, O_RDWR, "r+b");
    if (!file)
        return nullptr;

    if (fseeko(file, 0, SEEK_END) != 0)
        return file;
    off_t length = ftello(file);
    if (length <= kZBCacheHeaderBytes || fseeko(file, 0, SEEK_SET) != 0)
        return file;
    unsigned char bytes[kZBCacheHeaderBytes];
    if (fread(bytes, 1, sizeof bytes, file) != sizeof bytes)
        return file;
    ZBCacheIndexHeader read = zbDecodeCacheHeader(bytes);
    if (read.version != 1)
        return file;
    uint64_t body = static_cast<uint64_t>(length) - kZBCacheHeaderBytes;
    if (body % kZBCacheEntryBytes != 0)
        return file;

    // Every read is checked: an index that shrank under us, or one too
    // large to hold, counts as damaged rather than as entries of whatever
    // the storage held.
    uint64_t count = body / kZBCacheEntryBytes;
    if (count > static_cast<uint64_t>(INT_MAX)) {
        if (entries)
            entries->clear();
        return file;
    }
    if (entries) {
        entries->setSize(static_cast<int>(count));
        if (static_cast<uint64_t>(entries->count) != count) {
            entries->clear();
            return file;
        }
    }
    // The total is the entries' own sum: the header's may be that of
    // before an entry written by a process ended before its header, or
    // that of before a rewrite in place cut short, and a total that fell
    // short of the entries would be carried on by every append and never
    // trimmed.
    uint64_t total = 0;
    if (!readEntries(file, entries ? entries->data : nullptr, static_cast<int>(count), total)) {
        if (entries)
            entries->clear();
        return file;
    }
    header.version = read.version;
    header.totalSize = fcGenCacheStoredSize(total);
    failed = false;
    return file;
}

// --- Clearing ---------------------------------------------------------------------------------

FCGenCacheUnopenedIndex fcGenCacheUnopenedIndex(ZBStringW const& path, ZBStringW* cause)
{
    FCGenCacheNameKind kind = fcGenCacheNameKind(path);
    if (kind == kFCGenCacheNameFree)
        return kFCGenCacheIndexMissing;
    if (kind == kFCGenCacheNameOther)
        return kFCGenCacheIndexForeign;
    if (cause) {
        ZBStringW what = fcGenCacheDescribe(path);
        if (kind == kFCGenCacheNameDirectory)
            *cause = what + L" stands at the index's name, where the cache keeps its index as a file: remove it";
        else if (kind == kFCGenCacheNameFile)
            *cause = ZBStringW(L"the index is ") + what
                     + L" that this user may not open for writing: the users of one cache need a common group and"
                       L" a umask that lets it write";
        else
            *cause = what;
    }
    return kFCGenCacheIndexDenied;
}

namespace {

// Clears one directory as clearDirectory says, noting the first deletion
// that failed in failure (when given).
void clearOneDirectory(ZBStringW const& directory, uint32_t keepCreated, uint32_t keepStamp, ClearFailure* failure)
{
    int64_t now = zbGetTime();
    deleteCacheFiles(
        directory,
        [=](CacheName const& file) {
            // Only the pair itself: another chart made in the same second,
            // or sharing the stamp by chance, is no part of it.
            if (file.kind == kPairName && file.created == keepCreated && file.stamp == keepStamp)
                return false;
            // A temporary goes only once stale: a process may be writing it
            // right now.
            return !file.temporary || isStale(file.path, now);
        },
        failure);
}

} // namespace

void FCGenCacheSettings::clearCache(uint32_t keepCreated, uint32_t keepStamp) const
{
    ZBStringW cacheDirectory, privateDirectory;
    getCacheDirs(cacheDirectory, privateDirectory);
    clearOneDirectory(cacheDirectory, keepCreated, keepStamp, nullptr);
    if (!(privateDirectory == cacheDirectory))
        clearOneDirectory(privateDirectory, keepCreated, keepStamp, nullptr);
}

int FCGenCacheSettings::clearCache(FCGenCacheClient* cacheClient) const
{
    ZBStringW cacheDirectory, privateDirectory;
    getCacheDirs(cacheDirectory, privateDirectory);
    bool separate = !(privateDirectory == cacheDirectory);
    // What a request of this process would be refused is reported before
    // anything is deleted: a directory it may not write, and an index that
    // is there but that it may not write (another user's cache).
    if (zbIsDirectory(cacheDirectory) && !zbIsDirectoryWritable(cacheDirectory))
        return cacheClient->report_CannotWriteToDir(cacheDirectory, fcGenCacheReadOnlyDirCause(cacheDirectory));
    if (separate && zbIsDirectory(privateDirectory) && !zbIsDirectoryWritable(privateDirectory))
        return cacheClient->report_CannotWriteToDir(privateDirectory, fcGenCacheReadOnlyDirCause(privateDirectory));
    ZBStringW indexPath = privateDirectory + kZBCacheIndexName;
    int fd = fcGenCacheOpenFile(indexPath, O_RDWR);
    ZBStringW cause;
    if (fd >= 0)
        close(fd);
    else if (fcGenCacheUnopenedIndex(indexPath, &cause) == kFCGenCacheIndexDenied)
        return cacheClient->report_CannotWriteToDir(indexPath, cause);

    ClearFailure failure;
    clearOneDirectory(cacheDirectory, 0, 0, &failure);
    if (separate)
        clearOneDirectory(privateDirectory, 0, 0, &failure);
    if (failure.path.isEmpty())
        return 0;
    return cacheClient->report_CannotWriteToDir(failure.path, fcGenCacheDescribe(failure.path)
                                                                  + L" that this user may not delete ("
                                                                  + fcGenCacheErrorText(failure.error) + L")");
}

void FCGenCacheSettings::clearDirectory(ZBStringW const& directory, uint32_t keepCreated, uint32_t keepStamp)
{
    clearOneDirectory(directory, keepCreated, keepStamp, nullptr);
}

// --- Sweeping ---------------------------------------------------------------------------------

void FCGenCacheSettings::sweepCache(ZBTArray<ZBCacheEntry> const& listed) const
{
    ZBTArray<uint64_t> keys;
    keys.setSize(listed.count);
    if (keys.count != listed.count)
        return;
    for (int i = 0; i < listed.count; ++i)
        keys.data[i] = pairKey(listed.data[i].created, listed.data[i].stamp);
    std::sort(keys.data, keys.data + keys.count);

    int64_t now = zbGetTime();
    // Only files past the stale age go: a younger chart may belong to a
    // request that has not indexed it yet.
    auto doomed = [&keys, now](CacheName const& file) {
        if (file.kind == kIndexName && !file.temporary)
            return false;
        if (file.kind == kPairName && !file.temporary
            && std::binary_search(keys.data, keys.data + keys.count, pairKey(file.created, file.stamp)))
            return false;
        return isStale(file.path, now);
    };
    ZBStringW cacheDirectory, privateDirectory;
    getCacheDirs(cacheDirectory, privateDirectory);
    deleteCacheFiles(cacheDirectory, doomed);
    if (!(privateDirectory == cacheDirectory))
        deleteCacheFiles(privateDirectory, doomed);
}
