// The output cache engine: one chart request answered from the index or
// generated, indexed and the cache trimmed; and the lock file.
//
// Processes share a cache only through the lock file of the private
// directory. The index is opened after the lock is taken and closed before
// it is released, and the lock is never held while the client generates a
// chart or is asked for a report, so no client (which may end the process)
// leaves it behind. A process that cannot get the lock within 4 to 5
// seconds carries on without it.
//
// File modes: the files and directories the cache makes get the modes the
// process's umask gives (0666 and 0777 less the umask), and directories that
// exist keep theirs. A cache shared by processes of different users is set
// up with a matching umask or group, not by making the web server's
// directories writable for everyone.
#include "app/cache/cache_engine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include "app/cache/cache_settings.h"
#include "base/clock.h"
#include "base/crc32.h"
#include "io/dir_listing.h"
#include "io/file_ops.h"
#include "io/memory_streams.h"
#include "io/whole_file.h"

namespace {

const uint32_t kStampMask = 0x48659465;
const uint32_t kSaturated = 0xFFFFFFFF;
// The engine's totals are 32-bit and saturate at 0xFFFFFFFF; the largest
// limit stays below that, so a saturated total always exceeds it.
const uint64_t kLargestLimit = 0xFFFFFFFE;
// An eviction stops after this much work, in seconds.
const double kEvictionSeconds = 0.5;
// Entries encoded per write when the index is rewritten.
const int kEntriesPerWrite = 128;

uint32_t saturatingAdd(uint32_t a, uint32_t b)
{
    uint64_t sum = uint64_t(a) + b;
    return sum > kSaturated ? kSaturated : static_cast<uint32_t>(sum);
}

uint32_t diskUsage32(ZBStringW const& path)
{
    int64_t usage = zbGetFileDiskUsage(path);
    if (usage <= 0)
        return 0;
    return uint64_t(usage) > kSaturated ? kSaturated : static_cast<uint32_t>(usage);
}

// "%08X-%08X" of the two numbers, then the extension.
ZBStringW cacheFileName(uint32_t created, uint32_t stamp, wchar_t const* extension)
{
    return zbFormatW(L"%08X-%08X%s", static_cast<unsigned>(created), static_cast<unsigned>(stamp), extension);
}

bool fileHolds(ZBStringW const& path, unsigned char const* bytes, int count)
{
    ZBTArray<unsigned char> content;
    if (!zbReadFile(path, content) || content.count != count)
        return false;
    return count == 0 || memcmp(content.data, bytes, static_cast<size_t>(count)) == 0;
}

bool writeAt(FILE* file, off_t offset, unsigned char const* bytes, size_t count)
{
    return fseeko(file, offset, SEEK_SET) == 0 && fwrite(bytes, 1, count, file) == count;
}

off_t entryOffset(int index)
{
    return off_t(kZBCacheHeaderBytes) + off_t(index) * kZBCacheEntryBytes;
}

FILE* createFile(ZBStringW const& path)
{
    ZBStringW native(path);
    native.replace(L'\\', L'/');
    return zbx_fopen(native.getChars(), L"wb");
}

// Missing as far as access can tell (not merely inaccessible).
bool isGone(ZBStringW const& path)
{
    return zbx_access(path, F_OK) == 2;
}

// One request's working values.
class CacheRequest {
public:
    CacheRequest(FCGenCacheSettings& settings, FCGenCacheClient* client, ZBStringW const& cacheDirectory,
                 ZBStringW const& privateDirectory, uint32_t now)
        : m_settings(settings), m_client(client), m_cacheDir(cacheDirectory), m_privateDir(privateDirectory),
          m_indexPath(privateDirectory + kZBCacheIndexName), m_lock(privateDirectory + kZBCacheLockName),
          m_now(now), m_key(0)
    {
    }

    // Packs, mixes and hashes the client's parameter record.
    void makeKey()
    {
        m_client->packChartParams(m_record);
        fcGenMixChartParams(m_record.data, m_record.size);
        m_key = zbCrc32(m_record.data, m_record.size, 0);
    }

    bool lookup(int format, ZBStringW& name);
    int addChart(int format, ZBStringW& name);

private:
    ZBStringW paramsPath(uint32_t created, uint32_t stamp) const
    {
        return m_privateDir + cacheFileName(created, stamp, kZBCacheParamsExtension);
    }
    int appendEntry(ZBCacheEntry const& entry, ZBStringW const& chartPath, ZBStringW const& params);
    int createIndex(ZBCacheEntry const& entry, ZBStringW const& chartPath, ZBStringW const& params);
    void evict(uint32_t limit);
    // Releases the lock when held, then lets the client report.
    int reportDiskFull()
    {
        m_lock.release();
        return m_client->report_DiskFull();
    }

    FCGenCacheSettings& m_settings;
    FCGenCacheClient* m_client;
    ZBStringW m_cacheDir;
    ZBStringW m_privateDir;
    ZBStringW m_indexPath;
    FCGenCacheLock m_lock;
    uint32_t m_now;
    ZBOutMemStream m_record; // the mixed parameter record
    uint32_t m_key;
};

bool CacheRequest::lookup(int format, ZBStringW& name)
{
    m_lock.acquire();
    bool failed;
    ZBTArray<ZBCacheEntry> entries;
    ZBCacheIndexHeader header;
    FILE* index = FCGenCacheSettings::openIndex(m_indexPath, failed, &entries, header);
    if (index && !failed) {
        // The name takes the requested format's extension, whatever format
        // the entry was made for: the parameter record decides the match.
        wchar_t const* extension = fcGenCacheExtension(format);
        for (int i = 0; i < entries.count; ++i) {
            ZBCacheEntry& entry = entries.data[i];
            if (entry.lastUsed == 0 || entry.key != m_key)
                continue;
            if (!fileHolds(paramsPath(entry.created, entry.stamp), m_record.data, m_record.size))
                continue;
            ZBStringW candidate = cacheFileName(entry.created, entry.stamp, extension);
            if (zbGetFileSize64(m_cacheDir + candidate) <= 0)
                continue;
            entry.lastUsed = m_now;
            unsigned char bytes[kZBCacheEntryBytes];
            zbEncodeCacheEntry(entry, bytes);
            writeAt(index, entryOffset(i), bytes, sizeof bytes);
            fclose(index);
            m_lock.release();
            name = candidate;
            return true;
        }
    }
    if (index)
        fclose(index);
    m_lock.release();
    return false;
}

int CacheRequest::addChart(int format, ZBStringW& name)
{
    ZBCacheEntry entry;
    entry.key = m_key;
    entry.created = m_now;
    entry.stamp = static_cast<uint32_t>(zbHighResTime()) ^ kStampMask;
    entry.lastUsed = m_now;
    entry.format = static_cast<uint32_t>(format);
    entry.diskSize = 0;
    name = cacheFileName(entry.created, entry.stamp, fcGenCacheExtension(format));
    ZBStringW chartPath = m_cacheDir + name;

    // Generated without the lock: this is the slow part.
    int result = m_client->exportAsFile(chartPath);
    if (result < 0) {
        zbx_unlink(chartPath);
        return result;
    }
    ZBStringW params = paramsPath(entry.created, entry.stamp);
    if (!zbWriteFile(params, m_record.data, m_record.size)) {
        zbx_unlink(chartPath);
        return m_client->report_DiskFull();
    }
    entry.diskSize = saturatingAdd(diskUsage32(chartPath), diskUsage32(params));

    m_lock.acquire();
    return appendEntry(entry, chartPath, params);
}

int CacheRequest::appendEntry(ZBCacheEntry const& entry, ZBStringW const& chartPath, ZBStringW const& params)
{
    bool failed;
    ZBCacheIndexHeader header;
    FILE* index = FCGenCacheSettings::openIndex(m_indexPath, failed, nullptr, header);
    if (failed) {
        if (index)
            fclose(index);
        // Only a damaged index clears the directories. A missing one is
        // simply created: on a new or just-cleared cache other processes may
        // have made and named charts they have not indexed yet.
        if (!isGone(m_indexPath))
            m_settings.clearCache(entry.created, entry.stamp);
        return createIndex(entry, chartPath, params);
    }

    unsigned char bytes[kZBCacheEntryBytes];
    zbEncodeCacheEntry(entry, bytes);
    // Flushed at once, so that a full disk shows here and not at the close.
    bool appended = fseeko(index, 0, SEEK_END) == 0 && fwrite(bytes, 1, sizeof bytes, index) == sizeof bytes
                    && fflush(index) == 0;
    if (!appended) {
        fclose(index);
        zbx_unlink(m_indexPath);
        zbx_unlink(params);
        zbx_unlink(chartPath);
        // Without its index every other chart has lost its entry too.
        m_settings.clearCache(0, 0);
        return reportDiskFull();
    }
    header.totalSize = saturatingAdd(header.totalSize, entry.diskSize);
    unsigned char headerBytes[kZBCacheHeaderBytes];
    zbEncodeCacheHeader(header, headerBytes);
    writeAt(index, 0, headerBytes, sizeof headerBytes);
    fclose(index);

    uint64_t limit = m_settings.maxCacheBytes < kLargestLimit ? m_settings.maxCacheBytes : kLargestLimit;
    if (header.totalSize > limit)
        evict(static_cast<uint32_t>(limit));
    m_lock.release();
    return 0;
}

int CacheRequest::createIndex(ZBCacheEntry const& entry, ZBStringW const& chartPath, ZBStringW const& params)
{
    FILE* index = createFile(m_indexPath);
    if (!index) {
        zbx_unlink(params);
        zbx_unlink(chartPath);
        m_lock.release();
        return m_client->report_CannotWriteToDir(m_privateDir);
    }
    ZBCacheIndexHeader header;
    header.version = 1;
    header.totalSize = entry.diskSize;
    unsigned char bytes[kZBCacheHeaderBytes + kZBCacheEntryBytes];
    zbEncodeCacheHeader(header, bytes);
    zbEncodeCacheEntry(entry, bytes + kZBCacheHeaderBytes);
    bool written = fwrite(bytes, 1, sizeof bytes, index) == sizeof bytes;
    // The bytes wait in the stream's buffer; a full disk shows at the close.
    written = fclose(index) == 0 && written;
    if (!written) {
        zbx_unlink(m_indexPath);
        zbx_unlink(params);
        zbx_unlink(chartPath);
        return reportDiskFull();
    }
    m_lock.release();
    return 0;
}

void CacheRequest::evict(uint32_t limit)
{
    bool failed;
    ZBTArray<ZBCacheEntry> entries;
    ZBCacheIndexHeader header;
    FILE* index = FCGenCacheSettings::openIndex(m_indexPath, failed, &entries, header);
    if (index)
        fclose(index);
    // An index that cannot be read whole is left as it is.
    if (failed || entries.count < 2)
        return;

    // The victims in the order they are chosen: among all entries but the
    // last (normally the one just added), the smallest lastUsed first (dead
    // entries, 0, lead), the lower index on equal values; entries marked 1
    // are never chosen. Deleting or marking a victim does not change the
    // order of the rest, so it is sorted once.
    int candidates = entries.count - 1;
    ZBTArray<int> order;
    ZBTArray<unsigned char> removed;
    removed.setSize(entries.count);
    for (int i = 0; i < candidates; ++i) {
        if (entries.data[i].lastUsed != 1 && !order.append(i))
            return;
    }
    if (removed.count != entries.count)
        return;
    memset(removed.data, 0, static_cast<size_t>(removed.count));
    ZBCacheEntry const* all = entries.data;
    std::sort(order.data, order.data + order.count, [all](int a, int b) {
        return all[a].lastUsed != all[b].lastUsed ? all[a].lastUsed < all[b].lastUsed : a < b;
    });

    uint32_t target = limit - limit / 10;
    double start = zbGetTimeSeconds();
    for (int k = 0; k < order.count && header.totalSize > target; ++k) {
        ZBCacheEntry& victim = entries.data[order.data[k]];
        ZBStringW params = paramsPath(victim.created, victim.stamp);
        ZBStringW chart = m_cacheDir + cacheFileName(victim.created, victim.stamp,
                                                     fcGenCacheExtension(static_cast<int>(victim.format)));
        zbx_unlink(params);
        zbx_unlink(chart);
        if (isGone(params) && isGone(chart)) {
            // Unsigned, floored at 0: a total above 2 GiB drops by each
            // victim's size.
            header.totalSize = header.totalSize > victim.diskSize ? header.totalSize - victim.diskSize : 0;
            removed.data[order.data[k]] = 1;
        } else {
            victim.lastUsed = 1;
        }
        if (zbGetTimeSeconds() - start > kEvictionSeconds)
            break;
    }

    // Survivors keep their order; an entry whose files would not go becomes
    // dead (lastUsed 0): lookups skip it and the next eviction tries it
    // first. Its size stays counted.
    int last = entries.count - 1;
    int kept = 0;
    for (int i = 0; i < entries.count; ++i) {
        if (removed.data[i])
            continue;
        ZBCacheEntry entry = entries.data[i];
        if (i != last && entry.lastUsed == 1)
            entry.lastUsed = 0;
        entries.data[kept++] = entry;
    }

    FILE* rewrite = createFile(m_indexPath);
    if (!rewrite)
        return;
    unsigned char buffer[kEntriesPerWrite * kZBCacheEntryBytes];
    zbEncodeCacheHeader(header, buffer);
    fwrite(buffer, 1, kZBCacheHeaderBytes, rewrite);
    for (int done = 0; done < kept;) {
        int now = kept - done < kEntriesPerWrite ? kept - done : kEntriesPerWrite;
        for (int i = 0; i < now; ++i)
            zbEncodeCacheEntry(entries.data[done + i], buffer + i * kZBCacheEntryBytes);
        fwrite(buffer, 1, static_cast<size_t>(now) * kZBCacheEntryBytes, rewrite);
        done += now;
    }
    fclose(rewrite);
}

// Makes sure a cache directory exists and is writable. False, with the
// client's report in result, when it does not. Processes meeting a new cache
// create its directories at the same moment: when the creation fails because
// another process made the directory in between, the directory is there and
// nothing failed.
bool prepareDirectory(FCGenCacheClient* client, ZBStringW const& directory, int& result)
{
    if (!zbIsDirectory(directory) && !zbx_mkdir(directory, 0777) && !zbIsDirectory(directory)) {
        result = client->report_CannotMakeDir(directory);
        return false;
    }
    if (!zbIsDirectoryWritable(directory)) {
        result = client->report_CannotWriteToDir(directory);
        return false;
    }
    return true;
}

} // namespace

// --- The lock file --------------------------------------------------------------------------

FCGenCacheLock::~FCGenCacheLock()
{
    if (held)
        release();
}

bool FCGenCacheLock::acquire()
{
    if (held)
        return true;
    int64_t start = zbGetTime();
    for (;;) {
        int fd = zbx_sfopen(path.getChars(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) {
            close(fd);
            held = true;
            return true;
        }
        if (errno != EEXIST)
            return false;
        timespec pause = {0, 10000000};
        nanosleep(&pause, nullptr);
        if (zbGetTime() - start > 4)
            return false;
    }
}

void FCGenCacheLock::release()
{
    if (!held)
        return;
    zbx_unlink(path);
    held = false;
}

// --- The engine ----------------------------------------------------------------------------------

void fcGenMixChartParams(unsigned char* bytes, int count)
{
    uint32_t x = static_cast<uint32_t>(count);
    for (int i = 0; i < count; ++i) {
        x = x * 214013u + 2531011u;
        bytes[i] = static_cast<unsigned char>(bytes[i] ^ (x >> 16));
    }
}

int FCGenCacheSettings::getCachedFile(FCGenCacheClient* cacheClient, int format, ZBStringW& name)
{
    client = cacheClient;
    uint32_t now = static_cast<uint32_t>(zbGetTime());

    bool statFailed;
    if (documentRoot.isEmpty() || !zbIsDirectoryEx(documentRoot, statFailed))
        return cacheClient->report_InvalidDocRootDir(documentRoot);

    ZBStringW cacheDirectory, privateDirectory;
    getCacheDirs(cacheDirectory, privateDirectory);
    int result = 0;
    if (!prepareDirectory(cacheClient, cacheDirectory, result))
        return result;
    if (!(privateDirectory == cacheDirectory) && !prepareDirectory(cacheClient, privateDirectory, result))
        return result;

    CacheRequest request(*this, cacheClient, cacheDirectory, privateDirectory, now);
    request.makeKey();
    if (request.lookup(format, name))
        return 0;
    return request.addChart(format, name);
}
