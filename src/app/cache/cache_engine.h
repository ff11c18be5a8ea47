// The output cache engine's collaborators: the abstract client through which
// FCGenCacheSettings::getCachedFile (cache_settings.h) asks its caller for
// the chart parameters, the chart itself and the reports of failures; the
// lock file that processes sharing a cache take around index work; and the
// mixing of the parameter record that gives parameter files and keys.
#ifndef KLV_APP_CACHE_CACHE_ENGINE_H
#define KLV_APP_CACHE_CACHE_ENGINE_H

#include <cstdint>

#include "base/wide_string.h"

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
    // cannot be created in the private directory.
    virtual int report_CannotWriteToDir(ZBStringW const& directory) = 0;
    // A parameter file or the index file was not written completely.
    virtual int report_DiskFull() = 0;
    // Writes the chart parameter record, which identifies the chart, into
    // the engine's empty growable stream. Called once per request.
    virtual void packChartParams(ZBOutMemStream& stream) = 0;
    // On a miss: generates the chart into the file at path. Negative means
    // failure (the engine deletes the file), any other value success.
    virtual int exportAsFile(ZBStringW const& path) = 0;
};

// The lock file of one request. Its existence is the lock: it is created
// exclusively and holds one line naming its holder, "<process id> <host
// name>\n", written before the lock is used. Only its maker deletes it,
// unless the maker is gone (takeOverStale).
class FCGenCacheLock {
public:
    ZBStringW path; // private directory + "lock"
    bool held;      // this object created the lock file and has not deleted it

    explicit FCGenCacheLock(ZBStringW const& lockPath) : path(lockPath), held(false) {}
    // Releases the lock when held.
    ~FCGenCacheLock();
    FCGenCacheLock(FCGenCacheLock const&) = delete;
    FCGenCacheLock& operator=(FCGenCacheLock const&) = delete;

    // Creates the lock file (mode 0644) exclusively and writes the holder
    // line into it. While another process holds it, takes a stale lock over
    // (takeOverStale), else retries every 10 milliseconds and gives up once
    // the clock's whole seconds have moved on by more than 4 (after 4 to 5
    // seconds); any other failure, the holder line not written included,
    // gives up at once. True when held afterwards; on giving up the caller
    // carries on without the lock.
    bool acquire();
    // Deletes the lock file and clears held.
    void release();
    // Deletes the lock file at path when it is stale: a regular file whose
    // line names a process of this host that no longer exists, or one
    // without a whole holder line (its holder ended before it wrote it, or
    // an earlier version of the program made it) last changed more than 2
    // seconds ago. A holder on another host, a link and anything but a
    // regular file are never stale. Waiters that find the same stale lock
    // take it over one at a time: each one that deletes a lock file holds an
    // advisory lock on it and checks that the name still leads to it, so no
    // waiter deletes the lock another has just made. True when it deleted
    // the file.
    bool takeOverStale();
};

// Mixes count bytes of a chart parameter record in place: x starts as count
// and steps x = x · 214013 + 2531011 (modulo 2^32) before each byte, which is
// xor-ed with bits 16 to 23 of x. Parameter files hold the mixed bytes and
// the key is their CRC-32.
void fcGenMixChartParams(unsigned char* bytes, int count);

#endif
