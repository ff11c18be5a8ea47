// Where the output cache lives and how large it may grow.
//
// FCGenConfig holds the values of the configuration file "klvchart.ini" in
// the installation directory; FCGenCacheSettings holds what one cache
// operation uses (document root, private directory, cache name, size limit),
// initialised from an embedded FCGenConfig. The command-line run keeps one
// settings object, the generator API object owns one. Paths are wide
// strings in which '/' and '\' both separate; the directories derived here
// use '/' only.
//
// The settings class also carries the cache's operations, each in the file
// of its family: the index and clearing (cache_index.cpp), the engine
// (cache_engine.cpp) and the HTML tags (html_tags.cpp).
#ifndef KLV_APP_CACHE_CACHE_SETTINGS_H
#define KLV_APP_CACHE_CACHE_SETTINGS_H

#include <cstdint>
#include <cstdio>

#include "app/cache/cache_index.h"
#include "base/tarray.h"
#include "base/wide_string.h"

class FCGenCacheClient;
class ZBParamTextFile;

// The budget of a chart unless the configuration file or the command line
// sets another.
constexpr int32_t kFCGenDefaultMemoryBudgetMB = 500;
constexpr int32_t kFCGenDefaultTimeBudgetSeconds = 10;

// The values of "klvchart.ini".
class FCGenConfig {
public:
    ZBStringW installDir;      // directory searched for "klvchart.ini"; normalised (ends with '/') unless empty
    int32_t maxCacheSizeKB;    // "MaxCacheSize": size limit in kilobytes (1024 bytes); never negative; 4096
    ZBStringW cacheName;       // "CacheName": cache directory below the document root and URL path; "/charts_cache"
    bool hasPrivateCache;      // privateCacheDir is not empty after loading
    ZBStringW privateCacheDir; // "PrivateCache": directory of the index, lock and parameter files; empty
    bool forceCache;           // "ForceCache": default of the use-cache switch; false
    ZBStringW ttFontsDir;      // "TTFontsDir": list of TrueType font directories; empty
    uint64_t memoryBudgetBytes; // "MemoryBudget" (megabytes of 1000000 bytes), in bytes; above 0;
                                //   kFCGenDefaultMemoryBudgetMB megabytes
    uint64_t timeBudgetMicros;  // "TimeBudget" (seconds of CPU time), in microseconds; above 0;
                                //   kFCGenDefaultTimeBudgetSeconds seconds
    ZBTOArray<ZBStringW> warnings; // after load: one text per key whose value was passed over, saying
                                   //   why (a budget that is no number as fcGenReadBudgetSetting reads
                                   //   one); empty

    // installDir from the process's installation directory
    // (KCGenInstallPathBuffer), normalised; every other field its default.
    FCGenConfig();
    FCGenConfig(FCGenConfig const&) = delete;
    FCGenConfig& operator=(FCGenConfig const&) = delete;

    // installDir = directory, normalised with zbNormalizeDirPath.
    void setInstallDir(ZBStringW const& directory);
    // Every field but installDir and ttFontsDir back to its default.
    void reset();
    // Resets, then reads "klvchart.ini" from installDir. A missing or
    // unreadable file, a missing key or a malformed number falls back to
    // the defaults; a budget key whose value fcGenReadBudgetSetting does
    // not read falls back too, with its warning in warnings. Always true.
    bool load();

private:
    // The budget key of file, read into millionths (bytes or microseconds)
    // as fcGenReadBudgetSetting reads it; a value it does not read leaves
    // millionths and adds its warning. setting is an FCGenBudgetSetting.
    void readBudget(ZBParamTextFile const& file, wchar_t const* key, int setting, uint64_t& millionths);
};

// The settings of cache operations, and the operations themselves.
class FCGenCacheSettings {
public:
    FCGenCacheClient* client;  // client of the cache operation in progress, kept afterwards; not owned; null
    FCGenConfig config;        // the configuration file's values
    ZBStringW documentRoot;    // web server document root; ends with a separator once set; empty
    ZBStringW privateCacheDir; // directory of the index, lock and parameter files; empty: the cache directory
    ZBStringW cacheName;       // cache directory below the document root, and URL path; "/charts_cache"
    uint64_t maxCacheBytes;    // size limit in bytes (any limit above 0xFFFFFFFE acts as 0xFFFFFFFE); 4194304

    FCGenCacheSettings();
    FCGenCacheSettings(FCGenCacheSettings const&) = delete;
    FCGenCacheSettings& operator=(FCGenCacheSettings const&) = delete;

    // --- Settings (cache_settings.cpp) ------------------------------------------

    // Loads the configuration file into config and takes its values: the
    // document root emptied, cacheName, privateCacheDir (normalised, or
    // empty without one) and maxCacheBytes from them.
    void loadConfig();
    // documentRoot = directory, with '/' appended when it is not empty and
    // does not end in a separator.
    void setDocumentRoot(ZBStringW const& directory);
    // privateCacheDir by the same rule.
    void setPrivateCacheDir(ZBStringW const& directory);
    // cacheName = name with a separator at both ends: empty stays empty,
    // else '/' appended when the last character is no separator and then '/'
    // put in front when the first is none ("charts" gives "/charts/").
    void setCacheName(ZBStringW const& name);
    // The cache directory (document root + cache name less one leading
    // separator, ending in '/', '\' turned into '/') and the private
    // directory (privateCacheDir normalised, else the cache directory).
    void getCacheDirs(ZBStringW& cacheDirectory, ZBStringW& privateDirectory) const;
    // A size limit of kilobytes in bytes, computed in 64 bits; a negative
    // count gives 0. For the users that write maxCacheBytes from a count of
    // kilobytes (the command line, the API's size command).
    static uint64_t bytesOfKilobytes(int64_t kilobytes);

    // --- Index and clearing (cache_index.cpp) -----------------------------------

    // Opens the index file at path ('\' read as '/') for reading and writing
    // and checks it, reading every entry. failed becomes true when it cannot
    // be opened (a link or anything but a regular file is not opened), is 8
    // bytes or shorter, is not version 1, is not 8 + 24·n bytes long, or a
    // read falls short or entries (when given) cannot hold n entries. Unless
    // failed, header receives the version and, as its total, the sum of the
    // n entries' diskSize (fcGenCacheStoredSize), whatever total the file
    // holds: a process ended between an entry and the header, or in the
    // middle of a rewrite, leaves that one wrong. entries (when given)
    // receive the n entries; without them the entries are read a block at a
    // time, nothing held. Returns the open file, positioned after what was
    // read, whenever it could be opened (also when failed); the caller
    // closes it. Null when it could not.
    static FILE* openIndex(ZBStringW const& path, bool& failed, ZBTArray<ZBCacheEntry>* entries,
                           ZBCacheIndexHeader& header);
    // Clears the cache directory and, when it differs, the private directory
    // (clearDirectory), sparing the chart and parameter files named by
    // keepCreated and keepStamp. The lock file is never touched. Failures
    // are ignored: the engine clears this way before it rebuilds a damaged
    // index.
    void clearCache(uint32_t keepCreated, uint32_t keepStamp) const;
    // Clears the cache as a user asks it to (the clear-cache option, the
    // API's ClearCache), sparing nothing, after the checks a request makes:
    // a cache or private directory that exists but that this process may
    // not write, and an index there that it may not write (another user's,
    // or a directory), are reported through the client's
    // report_CannotWriteToDir and nothing is deleted. After the clearing, the
    // first file that could not be deleted (other than one gone already) is
    // reported the same way, naming it. 0, or the report's result.
    int clearCache(FCGenCacheClient* cacheClient) const;
    // Deletes from one directory (ending with '/') the index file (its name
    // compared without regard to case) and every file named "%08X-%08X" plus
    // a cache extension or ".idx" (hexadecimal digits and extension of either
    // case) other than the pair whose numbers are keepCreated and keepStamp
    // both; and the temporaries of such files and of the lock
    // (cache_files.h) that are stale. Anything else stays; failures are
    // ignored.
    static void clearDirectory(ZBStringW const& directory, uint32_t keepCreated, uint32_t keepStamp);
    // Deletes from the cache directory and the private directory what
    // requests ended on the way left behind: chart and parameter files
    // whose numbers no entry of listed has, and temporaries of the index,
    // of such files and of the lock, each only once it is stale (its last
    // change kFCGenCacheStaleSeconds or more in the past). Failures are
    // ignored.
    void sweepCache(ZBTArray<ZBCacheEntry> const& listed) const;

    // --- Engine (cache_engine.cpp) ----------------------------------------------

    // Answers one chart request through the cache: looks up a chart made
    // from the same parameter record as client's, else has client generate
    // it into a new cache file, indexes it and trims the cache below
    // maxCacheBytes. name receives the chart file's name without directory
    // ("4F1A2B3C-1A2B3C4D.png"), on a miss before the chart is generated;
    // it is emptied again whenever the request deleted the chart it made
    // (a failed export among others: then no parameter file and no entry
    // are written either). 0 on success; else the result of the client's
    // report operation, or the negative result of its exportAsFile. client
    // is not owned.
    int getCachedFile(FCGenCacheClient* cacheClient, int format, ZBStringW& name);

    // --- HTML tags (html_tags.cpp) ----------------------------------------------

    // tag = the HTML markup that embeds the chart at location (URL path,
    // '\' written as '/', '"' as "&quot;") in width × height pixels, by
    // output format code;
    // for codes outside 1 to 7 tag is left as it was. Reads no settings.
    static void getHTMLTag(ZBStringW& tag, ZBStringW const& location, int width, int height, int format);
};

#endif
