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
    // The document root is empty or not a directory.
    virtual int report_InvalidDocRootDir(ZBStringW const& directory) = 0;
    // The cache or private directory is missing and cannot be created.
    virtual int report_CannotMakeDir(ZBStringW const& directory) = 0;
    // The cache or private directory is not writable, or the index file
    // cannot be created in the private directory (the directory named);
    // or the index or the lock file stands there but cannot be used by
    // this process: a directory, a file it may not write, a lock name taken
    // by anything but a regular file (that file named).
    virtual int report_CannotWriteToDir(ZBStringW const& directory) = 0;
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
// line naming its holder, "<process id> <host name>\n", written into a
// temporary beside it and linked to the lock's name, so that the lock never
// exists without its whole line. Its holder keeps it open with an advisory
// lock (flock) on it, which the waiters judging a stale lock take too. Only
// its maker deletes it, unless the maker is gone (takeOverStale), and the
// maker deletes it only while it is still the file it made.
class FCGenCacheLock {
public:
    ZBStringW path; // private directory + "lock"
    bool held;      // this object made the lock file and has not deleted it
    bool blocked;   // the last acquire found the name taken by a link, a directory or any other non-regular file

    explicit FCGenCacheLock(ZBStringW const& lockPath);
    // Releases the lock when held.
    ~FCGenCacheLock();
    FCGenCacheLock(FCGenCacheLock const&) = delete;
    FCGenCacheLock& operator=(FCGenCacheLock const&) = delete;

    // Makes the lock file (mode 0644 less the umask) with its holder line.
    // While another process holds it, takes a stale lock over
    // (takeOverStale), else retries every 10 milliseconds and gives up once
    // the clock's whole seconds have moved on by more than 4 (after 4 to 5
    // seconds). A name taken by anything but a regular file is no lock this
    // program made: acquire gives up at once and sets blocked. Any other
    // failure gives up at once. True when held afterwards; on giving up the
    // caller carries on without the lock (or, when blocked, reports it).
    bool acquire();
    // Deletes the lock file when the name still leads to the file this
    // object made, and clears held. A terminating signal does the same
    // (io/signal_cleanup.h).
    void release();
    // Whether held and the lock's name still leads to the file this object
    // made: false once someone else deleted or replaced it.
    bool stillHeld() const;
    // Deletes the lock file at path when it is stale: a regular file
    // without a whole holder line (damage: no maker of this program leaves
    // one), or one whose line names a process of this host that no longer
    // exists or that started after the file was written (its id has been
    // given to another process). A holder on another host, a link and
    // anything but a regular file are never stale. Waiters judge and
    // delete a lock file one at a time under its advisory lock, which a
    // live holder keeps, and check that the name still leads to it. True
    // when it deleted the file.
    bool takeOverStale();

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
