// The output cache engine: one chart request answered from the index or
// generated, indexed and the cache trimmed; and the lock file.
//
// Processes share a cache only through the lock file of the private
// directory. The index is opened after the lock is taken and closed before
// it is released, and the lock is never held while the client generates a
// chart or is asked for a report, so no client (which may end the process)
// leaves it behind. A terminating signal removes it (io/signal_cleanup.h);
// a process killed outright while it holds the lock does leave it, but
// without the advisory lock every live holder keeps on it, and a waiter
// takes it over at once. A process that cannot get the lock within 4 to 5
// seconds carries on without it; one that finds the lock's name taken by
// something this program never makes (a link, a directory, a pipe), or a
// lock without a live holder that it may not delete (another user's, in a
// directory with the sticky bit), says so at once. A holder whose lock was
// taken over all the same leaves its index work undone rather than writing
// over the new holder's.
//
// A new chart and its parameter file stay registered for removal by a
// terminating signal until their index entry is written, so that a request
// ended on the way leaves no unindexed files.
//
// The index is only ever replaced whole (a temporary file renamed over it)
// or changed by single writes of whole entries and of the header, so a
// process killed at any moment leaves an index that can be read. A user who
// may write the index but not rename over it (another user's, in a
// directory with the sticky bit, shared through a common group) rewrites it
// in place instead, entries first and header last, with the terminating
// signals held: killed outright on the way, it leaves an index that can
// still be read, with entries twice or of deleted charts that lookups skip
// and evictions remove. The header's total is only a hint: every reading of
// the index counts the entries' sizes anew, so a process killed between an
// entry and the header, or in the middle of a rewrite, never leaves the
// cache above its limit beyond the next request, which evicts from the
// true total (a hit sparing the chart it answers with). An entry and the header that counts it are written under one
// hold of the terminating signals. Only an
// index that was read and found damaged, or a link or special file in its
// place, clears the cache; one that is there but that this process may not
// write (another user's) is reported and nothing is deleted. A full disk
// costs the request its own chart alone: an entry that cannot be appended
// is cut off again, the index back at its length before it, and the
// request's chart and parameter file go. The files a killed request
// leaves, unindexed, go at an eviction once they are stale.
//
// File modes: the files and directories the cache makes get the modes the
// process's umask gives (0666 and 0777 less the umask), but for the lock
// file: 0644 less the umask, as the other processes only read it (to see
// whether its holder lives) and delete it, which takes the directory's
// rights, not the file's. Directories that exist keep theirs. A cache
// shared by processes of different users is set up with a matching umask
// or group, not by making the web server's directories writable for
// everyone.
#include "app/cache/cache_engine.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include "app/cache/cache_files.h"
#include "app/cache/cache_settings.h"
#include "base/clock.h"
#include "base/crc32.h"
#include "io/dir_listing.h"
#include "io/cs_file.h"
#include "io/file_ops.h"
#include "io/memory_streams.h"
#include "io/path_functions.h"
#include "io/whole_file.h"

namespace {

const uint32_t kStampMask = 0x48659465;
// The stored totals are 32-bit and saturate at 0xFFFFFFFF; the largest
// limit stays below that, so a saturated total always exceeds it.
const uint64_t kLargestLimit = 0xFFFFFFFE;
// An eviction stops after this much work, in seconds.
const double kEvictionSeconds = 0.5;

uint32_t diskUsage32(ZBStringW const& path)
{
    int64_t usage = zbGetFileDiskUsage(path);
    return usage <= 0 ? 0 : fcGenCacheStoredSize(static_cast<uint64_t>(usage));
}

// "%08X-%08X" of the two numbers, then the extension.
ZBStringW cacheFileName(uint32_t created, uint32_t stamp, wchar_t const* extension)
{
    return zbFormatW(L"%08X-%08X%s", static_cast<unsigned>(created), static_cast<unsigned>(stamp), extension);
}

bool fileHolds(ZBStringW const& path, unsigned char const* bytes, int count)
{
    ZBTArray<unsigned char> content;
    if (!fcGenCacheReadFile(path, content) || content.count != count)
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

// Nothing has the name any more, not even a link.
bool isGone(ZBStringW const& path)
{
    return fcGenCacheNameIsFree(path);
}

// One request's working values.
class CacheRequest {
public:
    CacheRequest(FCGenCacheSettings& settings, FCGenCacheClient* client, ZBStringW const& cacheDirectory,
                 ZBStringW const& privateDirectory, uint32_t now)
        : m_settings(settings), m_client(client), m_cacheDir(cacheDirectory), m_privateDir(privateDirectory),
          m_indexPath(privateDirectory + kZBCacheIndexName), m_lock(privateDirectory + kZBCacheLockName),
          m_now(now), m_key(0), m_chartDropped(false)
    {
    }

    // Packs, mixes and hashes the client's parameter record.
    void makeKey()
    {
        m_client->packChartParams(m_record);
        fcGenMixChartParams(m_record.data, m_record.size);
        m_key = zbCrc32(m_record.data, m_record.size, 0);
    }

    // True when the lookup answers the request: a hit (result 0, name the
    // chart's name) or a report (result the report's result, whatever its
    // value: a quiet client's report returns 0). False on a miss.
    bool lookup(int format, ZBStringW& name, int& result);
    int addChart(int format, ZBStringW& name);
    // Whether addChart deleted the chart it made (a failed export, a report).
    bool chartDropped() const { return m_chartDropped; }

private:
    ZBStringW paramsPath(uint32_t created, uint32_t stamp) const
    {
        return m_privateDir + cacheFileName(created, stamp, kZBCacheParamsExtension);
    }
    int appendEntry(ZBCacheEntry const& entry, ZBStringW const& chartPath, ZBStringW const& params);
    int appendToIndex(FILE* index, ZBCacheIndexHeader header, ZBCacheEntry const& entry, ZBStringW const& chartPath,
                      ZBStringW const& params);
    int createIndex(ZBCacheEntry const& entry, ZBStringW const& chartPath, ZBStringW const& params);
    // Puts the finished temporary in the index's place; where the rename is
    // refused, writes header and entries into the index itself. Called
    // with the terminating signals held. False, with cause (for
    // report_CannotWriteToDir) saying why, when neither could be done.
    bool installIndex(FCGenCacheTemporary& temporary, ZBCacheIndexHeader const& header,
                      ZBCacheEntry const* entries, int count, ZBStringW& cause);
    // Evicts down to nine tenths of limit, never the entry spared (the
    // chart this request just added or found). False, with cause, when the
    // index that lists the survivors could not be put in place.
    bool evict(uint32_t limit, ZBCacheEntry const& spared, ZBStringW& cause);
    // The limit evictions keep the cache to, in bytes.
    uint64_t limit() const
    {
        return m_settings.maxCacheBytes < kLargestLimit ? m_settings.maxCacheBytes : kLargestLimit;
    }
    // Whether the lock this request made has been taken over or deleted by
    // another process: its index work is then left undone rather than
    // written over the new holder's. Without the lock (not obtained in
    // time) the request carries on unlocked.
    bool lockLost() const { return m_lock.held && !m_lock.stillHeld(); }
    // Registers this request's chart file (params false) or parameter file
    // (true) for removal by a terminating signal, before the file is made:
    // until its entry is written, a request ended by a signal leaves neither.
    void watchFile(ZBStringW const& path, bool params)
    {
        ZBStringA& native = params ? m_paramsNative : m_chartNative;
        native = zbPathToUTF8(path);
        (params ? m_paramsCleanup : m_chartCleanup).watch(native.getChars());
    }
    // The entry is written: the chart and parameter files stay.
    void keepFiles()
    {
        m_chartCleanup.drop();
        m_paramsCleanup.drop();
    }
    // Deletes this request's own chart file and, when given, its parameter
    // file: the request then has no chart to name. Through the names made
    // as the files were registered: a chart that passed its budget is
    // refused every allocation from then on, a name made anew among them,
    // and its files must go all the same.
    void dropFiles(ZBStringW const& chartPath, ZBStringW const* params)
    {
        if (params)
            unlinkWatched(*params, m_paramsNative);
        unlinkWatched(chartPath, m_chartNative);
        keepFiles();
        m_chartDropped = true;
    }
    // Deletes the file at path, native being its name as registered (empty
    // where none could be made: the name is then made anew).
    static void unlinkWatched(ZBStringW const& path, ZBStringA const& native)
    {
        if (native.isEmpty())
            zbx_unlink(path);
        else
            unlink(native.getChars());
    }
    // Releases the lock when held, then lets the client report.
    int reportDiskFull()
    {
        m_lock.release();
        return m_client->report_DiskFull();
    }
    // The same for a file or directory that stands there but cannot be used
    // (cause as for report_CannotWriteToDir).
    int reportCannotWrite(ZBStringW const& path, ZBStringW const& cause)
    {
        m_lock.release();
        return m_client->report_CannotWriteToDir(path, cause);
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
    bool m_chartDropped; // dropFiles deleted the chart this request made
    ZBStringA m_chartNative;         // this request's chart file and parameter file, in the system's form, while
    ZBStringA m_paramsNative;        //   registered for removal by a terminating signal
    ZBSignalCleanup m_chartCleanup;  // their registrations
    ZBSignalCleanup m_paramsCleanup;
};

bool CacheRequest::lookup(int format, ZBStringW& name, int& result)
{
    if (!m_lock.acquire() && m_lock.blocked) {
        result = m_client->report_CannotWriteToDir(m_lock.path, m_lock.cause);
        return true;
    }
    bool failed;
    ZBTArray<ZBCacheEntry> entries;
    ZBCacheIndexHeader header;
    FILE* index = FCGenCacheSettings::openIndex(m_indexPath, failed, &entries, header);
    // An index that is there but that this process may not write is no
    // damage: it may be another user's, whose charts stay.
    ZBStringW cause;
    if (!index && fcGenCacheUnopenedIndex(m_indexPath, &cause) == kFCGenCacheIndexDenied) {
        result = reportCannotWrite(m_indexPath, cause);
        return true;
    }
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
            if (fcGenCacheFileSize(m_cacheDir + candidate) <= 0)
                continue;
            entry.lastUsed = m_now;
            unsigned char bytes[kZBCacheEntryBytes];
            zbEncodeCacheEntry(entry, bytes);
            if (!lockLost())
                writeAt(index, entryOffset(i), bytes, sizeof bytes);
            fclose(index);
            // The total, counted anew from the entries, is over the limit
            // only when a request was killed after its entry and before
            // its eviction: this request evicts in its place, sparing the
            // chart it answers with. A failure here is left to the next
            // chart added, which reports it; this answer stands.
            ZBStringW ignored;
            if (header.totalSize > limit() && !lockLost())
                evict(static_cast<uint32_t>(limit()), entry, ignored);
            m_lock.release();
            name = candidate;
            result = 0;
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

    // Generated without the lock: this is the slow part. The chart is
    // registered for removal before it exists: the client's writer drops
    // its own temporary's registration as it renames it to this name.
    watchFile(chartPath, false);
    int result = m_client->exportAsFile(chartPath);
    if (result < 0) {
        dropFiles(chartPath, nullptr);
        return result;
    }
    ZBStringW params = paramsPath(entry.created, entry.stamp);
    watchFile(params, true);
    if (!fcGenCacheWriteFile(params, m_record.data, m_record.size)) {
        // The file may stand in part where its own removal found no memory.
        dropFiles(chartPath, &params);
        return m_client->report_DiskFull();
    }
    entry.diskSize = fcGenCacheStoredSize(uint64_t(diskUsage32(chartPath)) + diskUsage32(params));

    if (!m_lock.acquire() && m_lock.blocked) {
        dropFiles(chartPath, &params);
        return m_client->report_CannotWriteToDir(m_lock.path, m_lock.cause);
    }
    return appendEntry(entry, chartPath, params);
}

int CacheRequest::appendEntry(ZBCacheEntry const& entry, ZBStringW const& chartPath, ZBStringW const& params)
{
    bool failed;
    ZBCacheIndexHeader header;
    FILE* index = FCGenCacheSettings::openIndex(m_indexPath, failed, nullptr, header);
    if (!index) {
        ZBStringW cause;
        switch (fcGenCacheUnopenedIndex(m_indexPath, &cause)) {
        case kFCGenCacheIndexDenied:
            // Nothing of the cache is deleted: only this request's own
            // files, which no index lists.
            dropFiles(chartPath, &params);
            return reportCannotWrite(m_indexPath, cause);
        case kFCGenCacheIndexMissing:
            // Simply created: on a new or just-cleared cache other
            // processes may have made and named charts they have not
            // indexed yet.
            return createIndex(entry, chartPath, params);
        case kFCGenCacheIndexForeign:
            break;
        }
    } else if (!failed) {
        return appendToIndex(index, header, entry, chartPath, params);
    } else {
        fclose(index);
    }
    // Only a damaged index clears the directories: one read and found
    // damaged, or something else put in its place.
    if (lockLost()) {
        m_lock.release();
        return 0;
    }
    m_settings.clearCache(entry.created, entry.stamp);
    return createIndex(entry, chartPath, params);
}

int CacheRequest::appendToIndex(FILE* index, ZBCacheIndexHeader header, ZBCacheEntry const& entry,
                                ZBStringW const& chartPath, ZBStringW const& params)
{
    if (lockLost()) {
        // The chart stays, unindexed: the next request for it makes it
        // again, and eviction clears it once it is stale.
        fclose(index);
        m_lock.release();
        return 0;
    }
    // The header's total was recounted from the entries as the index was
    // read, so that one left short by a process ended after its entry is
    // set right here.
    header.totalSize = fcGenCacheStoredSize(uint64_t(header.totalSize) + entry.diskSize);
    unsigned char bytes[kZBCacheEntryBytes];
    zbEncodeCacheEntry(entry, bytes);
    unsigned char headerBytes[kZBCacheHeaderBytes];
    zbEncodeCacheHeader(header, headerBytes);
    // Flushed at once, so that a full disk shows here and not at the close.
    // A terminating signal finds the entry unwritten and the files
    // registered, or the entry and the header's total written and the files
    // kept.
    bool appended;
    {
        ZBSignalHold hold;
        off_t end = fseeko(index, 0, SEEK_END) == 0 ? ftello(index) : -1;
        appended = end >= 0 && fwrite(bytes, 1, sizeof bytes, index) == sizeof bytes && fflush(index) == 0;
        if (appended) {
            keepFiles();
            writeAt(index, 0, headerBytes, sizeof headerBytes);
            fflush(index);
        } else {
            // A full disk (or a file-size limit) costs this chart alone:
            // what the stream still holds of the entry is dropped, so that
            // the close writes nothing more, and the index goes back to its
            // length before the entry; every other entry and chart stays.
            __fpurge(index);
            if (end >= 0 && ftruncate(fileno(index), end) != 0) {
                // Left longer than its entries: the next request finds the
                // index damaged and makes it anew.
            }
        }
    }
    if (!appended) {
        fclose(index);
        dropFiles(chartPath, &params);
        return reportDiskFull();
    }
    fclose(index);

    ZBStringW cause;
    // The chart is indexed either way; an index that cannot be shrunk
    // would grow with every chart added, so it is reported.
    if (header.totalSize > limit() && !evict(static_cast<uint32_t>(limit()), entry, cause))
        return reportCannotWrite(m_indexPath, cause);
    m_lock.release();
    return 0;
}

bool CacheRequest::installIndex(FCGenCacheTemporary& temporary, ZBCacheIndexHeader const& header,
                                ZBCacheEntry const* entries, int count, ZBStringW& cause)
{
    if (temporary.replace())
        return true;
    int renameError = errno;
    // In a directory with the sticky bit another user's index cannot be
    // renamed over, though a common group may let this user write it: it
    // is then written in place, under the lock like every append.
    int writeError = 0;
    bool refused = (renameError == EPERM || renameError == EACCES)
                   && fcGenCacheNameKind(m_indexPath) == kFCGenCacheNameFile;
    if (refused && fcGenCacheRewriteIndexInPlace(m_indexPath, header, entries, count, &writeError))
        return true;
    cause = ZBStringW(L"the index is ") + fcGenCacheDescribe(m_indexPath) + L" that this user may not replace ("
            + fcGenCacheErrorText(renameError) + L")";
    if (refused)
        cause = cause + L" nor write (" + fcGenCacheErrorText(writeError) + L")";
    return false;
}

int CacheRequest::createIndex(ZBCacheEntry const& entry, ZBStringW const& chartPath, ZBStringW const& params)
{
    // Written beside the index and renamed over whatever has its name: a
    // link there is replaced, not followed.
    FCGenCacheTemporary index(m_indexPath);
    if (!index.file) {
        dropFiles(chartPath, &params);
        return reportCannotWrite(m_privateDir, L"the index cannot be made in it (" + fcGenCacheErrorText(index.error)
                                                   + L")");
    }
    ZBCacheIndexHeader header;
    header.version = 1;
    header.totalSize = entry.diskSize;
    bool written = fcGenCacheWriteIndex(index.file, header, &entry, 1);
    // The bytes wait in the stream's buffer; a full disk shows at the close.
    written = index.finish() && written;
    if (!written) {
        dropFiles(chartPath, &params);
        return reportDiskFull();
    }
    if (lockLost()) {
        m_lock.release();
        return 0;
    }
    bool replaced;
    ZBStringW cause;
    {
        ZBSignalHold hold;
        replaced = installIndex(index, header, &entry, 1, cause);
        if (replaced)
            keepFiles();
    }
    if (!replaced) {
        // The index's name is taken by something this process may neither
        // replace nor write: a directory, or another user's link or file in
        // a directory with the sticky bit.
        dropFiles(chartPath, &params);
        return reportCannotWrite(m_indexPath, cause);
    }
    m_lock.release();
    return 0;
}

bool CacheRequest::evict(uint32_t limit, ZBCacheEntry const& spared, ZBStringW& cause)
{
    bool failed;
    ZBTArray<ZBCacheEntry> entries;
    ZBCacheIndexHeader header;
    FILE* index = FCGenCacheSettings::openIndex(m_indexPath, failed, &entries, header);
    if (index)
        fclose(index);
    // An index that cannot be read whole is left as it is.
    if (failed || entries.count < 2)
        return true;

    // The victims in the order they are chosen: among all entries but the
    // one spared, the smallest lastUsed first (dead entries, 0, lead), the
    // lower index on equal values; entries marked 1 are never chosen.
    // Deleting or marking a victim does not change the order of the rest,
    // so it is sorted once.
    auto isSpared = [&spared](ZBCacheEntry const& e) {
        return e.created == spared.created && e.stamp == spared.stamp;
    };
    ZBTArray<int> order;
    ZBTArray<unsigned char> removed;
    removed.setSize(entries.count);
    for (int i = 0; i < entries.count; ++i) {
        if (entries.data[i].lastUsed != 1 && !isSpared(entries.data[i]) && !order.append(i))
            return true;
    }
    if (removed.count != entries.count)
        return true;
    memset(removed.data, 0, static_cast<size_t>(removed.count));
    ZBCacheEntry const* all = entries.data;
    std::sort(order.data, order.data + order.count, [all](int a, int b) {
        return all[a].lastUsed != all[b].lastUsed ? all[a].lastUsed < all[b].lastUsed : a < b;
    });

    // Counted exactly: a saturated total less its victims would fall short
    // of the entries that stay.
    uint64_t total = fcGenCacheEntriesSize(entries.data, entries.count);
    uint32_t target = limit - limit / 10;
    double start = zbGetTimeSeconds();
    for (int k = 0; k < order.count && total > target; ++k) {
        ZBCacheEntry& victim = entries.data[order.data[k]];
        ZBStringW params = paramsPath(victim.created, victim.stamp);
        ZBStringW chart = m_cacheDir + cacheFileName(victim.created, victim.stamp,
                                                     fcGenCacheExtension(static_cast<int>(victim.format)));
        zbx_unlink(params);
        zbx_unlink(chart);
        if (isGone(params) && isGone(chart)) {
            total -= victim.diskSize;
            removed.data[order.data[k]] = 1;
        } else {
            victim.lastUsed = 1;
        }
        if (zbGetTimeSeconds() - start > kEvictionSeconds)
            break;
    }
    // What requests ended on the way left, which no entry counts: with
    // time left over, and before the entries of the victims go (their
    // files are gone already).
    if (zbGetTimeSeconds() - start <= kEvictionSeconds)
        m_settings.sweepCache(entries);

    // Survivors keep their order; an entry whose files would not go becomes
    // dead (lastUsed 0): lookups skip it and the next eviction tries it
    // first. Its size stays counted.
    int kept = 0;
    for (int i = 0; i < entries.count; ++i) {
        if (removed.data[i])
            continue;
        ZBCacheEntry entry = entries.data[i];
        if (!isSpared(entry) && entry.lastUsed == 1)
            entry.lastUsed = 0;
        entries.data[kept++] = entry;
    }
    header.totalSize = fcGenCacheStoredSize(total);

    // The new index replaces the old one only once it is whole: a process
    // ended on the way leaves the old one, whose entries of deleted files
    // no lookup takes and the next eviction removes.
    FCGenCacheTemporary rewrite(m_indexPath);
    if (!rewrite.file)
        return true;
    bool written = fcGenCacheWriteIndex(rewrite.file, header, entries.data, kept);
    if (!rewrite.finish() || !written || lockLost())
        return true;
    ZBSignalHold hold;
    return installIndex(rewrite, header, entries.data, kept, cause);
}

// The lock: how long a waiter waits; room for the holder line
// "<process id> <host name>\n".
const int64_t kLockWaitSeconds = 4;
const int kLockLineBytes = 320;
const int kHostNameBytes = 256;

// This host's name, terminated; false when it cannot be read whole.
bool hostName(char* name)
{
    if (gethostname(name, kHostNameBytes) != 0)
        return false;
    name[kHostNameBytes - 1] = 0;
    return name[0] != 0;
}

// The holder line of this process; its length, 0 when the host name cannot
// be read.
int holderLine(char* line)
{
    char host[kHostNameBytes];
    if (!hostName(host))
        return 0;
    int length = zbx_snprintf(line, kLockLineBytes, "%d %s\n", static_cast<int>(getpid()), host);
    return length > 0 && length < kLockLineBytes ? length : 0;
}

// Whether a lock file's text (terminated) is a whole holder line, "<process
// id> <host name>\n", whose host is not this one. Only such a lock may have a
// live holder that this host cannot see: every other lock whose advisory
// lock is free has none.
bool namesAnotherHost(char const* text)
{
    char const* p = text;
    while (*p >= '0' && *p <= '9')
        ++p;
    char const* host = p + 1;
    char const* end = p != text && *p == ' ' ? strchr(host, '\n') : nullptr;
    if (!end || end == host)
        return false;
    char own[kHostNameBytes];
    size_t hostLength = static_cast<size_t>(end - host);
    return hostName(own) && !(strlen(own) == hostLength && memcmp(own, host, hostLength) == 0);
}

// Whether the lock's name leads to the file of device and inode (not
// following a link).
bool namesFile(char const* path, dev_t device, ino_t inode)
{
    struct stat status;
    return lstat(path, &status) == 0 && status.st_dev == device && status.st_ino == inode;
}

// The file that becomes the lock: its holder line written and its advisory
// lock taken before it is linked to the lock's name, so that the lock never
// has a name without both. Where the file system allows it the file has no
// name at all until that link (O_TMPFILE), and a waiter killed meanwhile
// leaves nothing; elsewhere it is a temporary beside the lock, made for one
// attempt to link and removed right after it, so that it exists only around
// the link.
class LockFile {
public:
    LockFile(ZBStringA const& lockPath, char const* line, int length)
        : m_lockPath(lockPath.getChars()), m_line(line), m_length(length), m_fd(-1),
          m_unnamed(false), m_unnamedFails(false)
    {
    }
    ~LockFile()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    LockFile(LockFile const&) = delete;
    LockFile& operator=(LockFile const&) = delete;

    // Links the file, made first when needed, to the lock's name, and on
    // success registers the lock for removal by a terminating signal: 0, or
    // the error number of the failure (EEXIST while the lock is taken).
    int link(ZBSignalCleanup& cleanup)
    {
        int error = attempt(cleanup);
        // A file system or a process without what an unnamed file needs
        // (O_TMPFILE, or /proc to link it by): a named temporary instead.
        if (error != 0 && error != EEXIST && m_unnamed) {
            m_unnamedFails = true;
            discard();
            error = attempt(cleanup);
        }
        return error;
    }
    // Hands the linked file's descriptor over, with its identity.
    int take(struct stat& made)
    {
        made = m_made;
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int attempt(ZBSignalCleanup& cleanup)
    {
        if (m_fd < 0 && !make())
            return errno != 0 ? errno : EIO;
        if (m_unnamed)
            return zbLinkUnnamed(m_fd, m_lockPath, m_made, cleanup);
        int error = 0;
        {
            ZBSignalHold hold;
            if (::link(m_temporary.path(), m_lockPath) == 0)
                cleanup.watchFile(m_lockPath, m_made.st_dev, m_made.st_ino);
            else
                error = errno != 0 ? errno : EIO;
        }
        // The named temporary lives only around its link; the next attempt
        // makes another.
        m_temporary.remove();
        if (error != 0)
            discard();
        return error;
    }
    bool make()
    {
        errno = 0;
        m_unnamed = !m_unnamedFails && makeUnnamed();
        if (!m_unnamed) {
            m_unnamedFails = true;
            m_fd = m_temporary.create(m_lockPath, 0644, kZBTemporaryLessUmask, kZBTemporaryWholeName);
        }
        if (m_fd < 0)
            return false;
        if (zbWriteFully(m_fd, m_line, static_cast<size_t>(m_length)) && flock(m_fd, LOCK_EX | LOCK_NB) == 0
            && fstat(m_fd, &m_made) == 0)
            return true;
        int error = errno;
        discard();
        errno = error;
        return false;
    }
    bool makeUnnamed()
    {
        char const* slash = strrchr(m_lockPath, '/');
        m_fd = zbOpenUnnamed(m_lockPath, slash ? static_cast<size_t>(slash - m_lockPath) + 1 : 0, 0644);
        return m_fd >= 0;
    }
    void discard()
    {
        m_temporary.remove();
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }

    char const* m_lockPath;        // the lock's native path, owned by the caller
    char const* m_line;            // the holder line and its length
    int m_length;
    int m_fd;                      // the file, open with its advisory lock; -1 while none is made
    struct stat m_made;            // its identity, once made
    bool m_unnamed;                // the file has no name (O_TMPFILE)
    bool m_unnamedFails;           // an unnamed file could not be made or linked: named temporaries from now on
    ZBTemporaryBeside m_temporary; // the named temporary, around its link
};

// Makes sure a cache directory exists and is writable. False, with the
// client's report in result, when it does not. Processes meeting a new cache
// create its directories at the same moment: when the creation fails because
// another process made the directory in between, the directory is there and
// nothing failed.
bool prepareDirectory(FCGenCacheClient* client, ZBStringW const& directory, int& result)
{
    if (!zbIsDirectory(directory)) {
        bool made = zbx_mkdir(directory, 0777);
        int error = errno;
        if (!made && !zbIsDirectory(directory)) {
            result = client->report_CannotMakeDir(directory, fcGenCacheMakeDirCause(directory, error));
            return false;
        }
    }
    if (!zbIsDirectoryWritable(directory)) {
        result = client->report_CannotWriteToDir(directory, fcGenCacheReadOnlyDirCause(directory));
        return false;
    }
    // What killed requests leave in it goes by its age, at an eviction or a
    // clearing: the charts written into it hold no mark there.
    ZBTemporaryBeside::leaveToItsOwner(zbPathToUTF8(directory).getChars());
    return true;
}

} // namespace

// --- The lock file --------------------------------------------------------------------------

FCGenCacheLock::FCGenCacheLock(ZBStringW const& lockPath)
    : path(lockPath), held(false), blocked(false), m_native(zbPathToUTF8(lockPath)), m_descriptor(-1),
      m_device(0), m_inode(0)
{
}

FCGenCacheLock::~FCGenCacheLock()
{
    if (held)
        release();
}

bool FCGenCacheLock::acquire()
{
    if (held)
        return true;
    blocked = false;
    cause = ZBStringW();
    char line[kLockLineBytes];
    int length = holderLine(line);
    if (length == 0 || m_native.isEmpty())
        return false;
    LockFile file(m_native, line, length);
    int64_t start = zbGetTime();
    for (;;) {
        int error = file.link(m_cleanup);
        if (error == 0) {
            held = true;
            break;
        }
        if (error != EEXIST)
            break;
        FCGenCacheNameKind kind = fcGenCacheNameKind(path);
        if (kind == kFCGenCacheNameDirectory || kind == kFCGenCacheNameOther) {
            blocked = true;
            cause = fcGenCacheDescribe(path)
                    + L" stands at the lock's name, where the cache makes its lock as a regular file only: remove it";
            break;
        }
        // Only a lock that is there and has no live holder goes, so this
        // does not spin.
        if (kind == kFCGenCacheNameFree)
            continue;
        Judgement judged = takeOver();
        if (judged == kTakenOver)
            continue;
        if (judged == kStuck || zbGetTime() - start > kLockWaitSeconds)
            break;
        timespec pause = {0, 10000000};
        nanosleep(&pause, nullptr);
    }
    if (!held)
        return false;
    struct stat made;
    m_descriptor = file.take(made);
    m_device = made.st_dev;
    m_inode = made.st_ino;
    return true;
}

FCGenCacheLock::Judgement FCGenCacheLock::takeOver()
{
    if (m_native.isEmpty())
        return kKept;
    int fd = open(m_native.getChars(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return kTakenOver;
        // A lock that may not be read cannot be judged, and so is never
        // taken over: waiting for it would be waiting in silence.
        if (errno == EACCES && fcGenCacheNameKind(path) == kFCGenCacheNameFile) {
            blocked = true;
            cause = ZBStringW(L"the lock is ") + fcGenCacheDescribe(path)
                    + L" that this user may not open to see whether a running process holds it ("
                    + fcGenCacheErrorText(EACCES) + L")";
            return kStuck;
        }
        return kKept;
    }
    // The advisory lock lets one waiter at a time judge and delete this
    // file, and none while its holder lives: the holder keeps it from
    // before the file had the lock's name. It goes with the descriptor,
    // also when its owner is killed. The name must still lead to the file
    // once the advisory lock is held: a waiter before may have deleted it
    // and another process made a new lock since. The open descriptor keeps
    // the file's inode number from being reused meanwhile.
    Judgement judged = kKept;
    struct stat opened;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)
        && namesFile(m_native.getChars(), opened.st_dev, opened.st_ino)) {
        char line[kLockLineBytes];
        ssize_t length = read(fd, line, sizeof line - 1);
        line[length > 0 ? length : 0] = 0;
        // No live holder, and no other waiter can act on it now: nothing
        // else deletes or changes it.
        if (!namesAnotherHost(line)) {
            if (unlink(m_native.getChars()) == 0 || errno == ENOENT) {
                judged = kTakenOver;
            } else {
                int error = errno;
                blocked = true;
                cause = ZBStringW(L"the lock is ") + fcGenCacheDescribe(path)
                        + L" that no running process holds and this user may not delete ("
                        + fcGenCacheErrorText(error) + L"): its owner must remove it";
                judged = kStuck;
            }
        }
    }
    close(fd);
    return judged;
}

bool FCGenCacheLock::stillHeld() const
{
    return held && namesFile(m_native.getChars(), m_device, m_inode);
}

void FCGenCacheLock::release()
{
    if (!held)
        return;
    {
        // The advisory lock, held all along, keeps waiters from judging the
        // file between the look and the deletion; a name that leads to
        // another file now belongs to the process that took the lock over.
        ZBSignalHold hold;
        if (namesFile(m_native.getChars(), m_device, m_inode))
            unlink(m_native.getChars());
        m_cleanup.drop();
    }
    close(m_descriptor);
    m_descriptor = -1;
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
        return cacheClient->report_InvalidDocRootDir(
            documentRoot, documentRoot.isEmpty() ? ZBStringW() : fcGenCacheDocRootCause(documentRoot));

    ZBStringW cacheDirectory, privateDirectory;
    getCacheDirs(cacheDirectory, privateDirectory);
    int result = 0;
    if (!prepareDirectory(cacheClient, cacheDirectory, result))
        return result;
    if (!(privateDirectory == cacheDirectory) && !prepareDirectory(cacheClient, privateDirectory, result))
        return result;

    CacheRequest request(*this, cacheClient, cacheDirectory, privateDirectory, now);
    request.makeKey();
    if (request.lookup(format, name, result))
        return result;
    result = request.addChart(format, name);
    // A chart that went has no name to answer with: with one, a report that
    // returns 0 (a quiet or debugging client's) would read as success.
    if (request.chartDropped())
        name = ZBStringW();
    return result;
}
