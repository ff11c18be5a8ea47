// The output cache engine's collaborators: the abstract client through which
// FCGenCacheSettings::getCachedFile (cache_settings.h) asks its caller for
// the chart parameters, the chart itself and the reports of failures; the
// lock file that processes sharing a cache take around index work; and the
// mixing of the parameter record that gives parameter files and keys.
#ifndef KLV_APP_CACHE_CACHE_ENGINE_H
#define KLV_APP_CACHE_CACHE_ENGINE_H

#include <cstdint>
#include <sys/types.h>

#include "base/narrow_string.h"
#include "base/wide_string.h"
#include "io/signal_cleanup.h"

class ZBOutMemStream;

// What the engine needs of its caller. The engine stops at the first report
// it makes and returns that report's result as its own, so reports return a
// negative value.
class FCGenCacheClient {
public:
    virtual ~FCGenCacheClient() {}
    // Not called by the engine; kept for the clients' common shape.
    virtual int report_InvalidDir(ZBStringW const& directory) = 0;
    // The causes below read as a clause after the path, starting in lower
    // case ("a symbolic link stands at the lock's name, ...").
    //
    // The document root is empty or not a directory; cause says what stands
    // there (empty for the empty document root).
    virtual int report_InvalidDocRootDir(ZBStringW const& directory, ZBStringW const& cause) = 0;
    // The cache or private directory is missing and cannot be created;
    // cause says why.
    virtual int report_CannotMakeDir(ZBStringW const& directory, ZBStringW const& cause) = 0;
    // A file or directory of the cache cannot be written or used by this
    // process: path names it; cause says what stands there and why.
    virtual int report_CannotWriteToDir(ZBStringW const& path, ZBStringW const& cause) = 0;
    // A parameter file or the index file was not written completely.
    virtual int report_DiskFull() = 0;
    // Writes the chart parameter record, which identifies the chart, into
    // the engine's empty growable stream. Called once per request.
    virtual void packChartParams(ZBOutMemStream& stream) = 0;
    // On a miss: generates the chart into the file at path, written into a
    // temporary and renamed to the path once complete, so that no part of
    // a chart ever has the name. The one contract of every client: it
    // returns a negative value whenever no complete chart stands at the
    // path, whatever its own settings make of the failure (a quiet or
    // debugging client still answers 0 to its caller); the engine then
    // deletes what is there and names and indexes nothing. Any other value
    // is success.
    virtual int exportAsFile(ZBStringW const& path) = 0;
};

// The lock file of one request. Its existence is the lock: it holds one
// line naming its holder, "<process id> <host name>\n", and appears at the
// lock's name only with that whole line, linked there from a file made
// beforehand. Its holder keeps it open with an advisory lock (flock) on it
// from before the file has the lock's name until it has deleted it, so a
// lock whose advisory lock is free has no live holder. Only its maker
// deletes it, unless the maker is gone (takeOver), and the maker deletes it
// only while it is still the file it made.
class FCGenCacheLock {
public:
    // What takeOver found.
    enum Judgement {
        kKept,     // a live holder keeps it, it is a lock of another host, or it changed meanwhile: wait
        kTakenOver, // it had no live holder and is deleted (or was gone already)
        kStuck,    // it has no live holder, or cannot be judged, and this process cannot remove it
    };

    ZBStringW path;  // private directory + "lock"
    bool held;       // this object made the lock file and has not deleted it
    bool blocked;    // the last acquire gave up at once: a lock that can neither be waited for nor taken over
    ZBStringW cause; // while blocked: what stands at the lock's name and why, for the report

    explicit FCGenCacheLock(ZBStringW const& lockPath);
    // Releases the lock when held.
    ~FCGenCacheLock();
    FCGenCacheLock(FCGenCacheLock const&) = delete;
    FCGenCacheLock& operator=(FCGenCacheLock const&) = delete;

    // Makes the lock file (mode 0644 less the umask) with its holder line.
    // While another process holds it, takes a lock without a live holder
    // over (takeOver), else retries every 10 milliseconds and gives up once
    // the clock's whole seconds have moved on by more than 4 (after 4 to 5
    // seconds). Gives up at once, setting blocked and cause, when the name
    // is taken by anything but a regular file (nothing this program makes)
    // or by a lock that takeOver finds stuck. Any other failure gives up at
    // once. True when held afterwards; on giving up the caller carries on
    // without the lock (or, when blocked, reports it).
    bool acquire();
    // Deletes the lock file when the name still leads to the file this
    // object made, and clears held. A terminating signal does the same
    // (io/signal_cleanup.h).
    void release();
    // Whether held and the lock's name still leads to the file this object
    // made: false once someone else deleted or replaced it.
    bool stillHeld() const;
    // Judges the regular file at path. Its advisory lock free, it has no
    // live holder: it is deleted unless its whole holder line names another
    // host (a cache on a network file system, whose holders this host cannot
    // see). One waiter at a time judges and deletes it, under its advisory
    // lock, and only while the name still leads to the file judged. A lock
    // without a live holder that this process may not delete (another user's
    // in a directory with the sticky bit), or may not open to judge, is
    // stuck: blocked and cause are set. A link or anything but a regular
    // file is kept (acquire reports it).
    Judgement takeOver();

private:
    ZBStringA m_native;        // path in the system's form
    int m_descriptor;          // the lock file, open with its advisory lock while held; -1 otherwise
    dev_t m_device;            // device and inode number of the lock file made, while held
    ino_t m_inode;
    ZBSignalCleanup m_cleanup; // the lock file's registration for removal by a terminating signal
};

// Mixes count bytes of a chart parameter record in place: x starts as count
// and steps x = x · 214013 + 2531011 (modulo 2^32) before each byte, which is
// xor-ed with bits 16 to 23 of x. Parameter files hold the mixed bytes and
// the key is their CRC-32.
void fcGenMixChartParams(unsigned char* bytes, int count);

#endif
