// The output cache on disk: the index file "KelvoChartGenerator.cache" with
// its header and entries, the chart-file extensions of the output formats,
// and (as members of FCGenCacheSettings, cache_settings.h) opening and
// checking the index and clearing the cache directories.
//
// Files of a cache, in the cache directory (C) or the private directory (P):
//   C  chart file      "%08X-%08X" of created and stamp, then the extension
//                      of its format
//   P  parameter file  "%08X-%08X.idx": the mixed chart parameter record
//   P  index file      "KelvoChartGenerator.cache"
//   P  lock file       "lock": its existence is the lock, its one line
//                      names the holder (cache_engine.h)
//   C, P temporaries   "." + the name of the file it replaces (or, for the
//                      lock, makes) + "." + a host's tag and six letters or
//                      digits (cache_files.h)
//
// The index file is an 8-byte header followed by 24-byte entries; every
// field is an unsigned 32-bit integer stored big-endian. A valid index is
// exactly 8 + 24·n bytes long with n >= 1 and version 1. In memory the
// fields are plain host-order integers; the codecs below turn them into the
// file's bytes and back.
#ifndef KLV_APP_CACHE_CACHE_INDEX_H
#define KLV_APP_CACHE_CACHE_INDEX_H

#include <cstdint>
#include <cstdio>

#include "base/wide_string.h"

// One cached chart.
struct ZBCacheEntry {
    uint32_t key;      // CRC-32 of the mixed chart parameter record
    uint32_t created;  // seconds since 1970 at the start of the request that made it; first name number
    uint32_t stamp;    // high-resolution clock reading xor 0x48659465; second name number
    uint32_t lastUsed; // seconds since 1970 of creation or last hit; 0 = dead, 1 = eviction's marker
    uint32_t format;   // output format code; gives the chart file's extension
    uint32_t diskSize; // bytes on disk of the chart and parameter files, saturated at 0xFFFFFFFF
};

// The index file's first 8 bytes.
struct ZBCacheIndexHeader {
    uint32_t version;   // always 1
    uint32_t totalSize; // sum of the entries' diskSize, saturated at 0xFFFFFFFF
};

// The exact sum of the diskSize of count entries, in bytes.
uint64_t fcGenCacheEntriesSize(ZBCacheEntry const* entries, int count);
// A total as the header stores it: saturated at 0xFFFFFFFF.
uint32_t fcGenCacheStoredSize(uint64_t total);

// Sizes of the stored forms, in bytes.
constexpr int kZBCacheHeaderBytes = 8;
constexpr int kZBCacheEntryBytes = 24;

// The index file's name in the private directory.
extern wchar_t const kZBCacheIndexName[];
// The lock file's name in the private directory.
extern wchar_t const kZBCacheLockName[];
// The parameter files' extension.
extern wchar_t const kZBCacheParamsExtension[];

// The stored (big-endian) form of an entry or a header, and back.
void zbEncodeCacheEntry(ZBCacheEntry const& entry, unsigned char* bytes);
ZBCacheEntry zbDecodeCacheEntry(unsigned char const* bytes);
void zbEncodeCacheHeader(ZBCacheIndexHeader const& header, unsigned char* bytes);
ZBCacheIndexHeader zbDecodeCacheHeader(unsigned char const* bytes);

// What stands in the index's place when it could not be opened for reading
// and writing (FCGenCacheSettings::openIndex gave no file).
enum FCGenCacheUnopenedIndex {
    kFCGenCacheIndexMissing, // nothing: it is created
    kFCGenCacheIndexForeign, // a link, a pipe or another special file: damage, replaced
    kFCGenCacheIndexDenied,  // a directory, a file this process may not open for writing, or a name it
                             //   cannot examine: no damage (it may be another user's), reported
};
// Judges the name of an index at path that could not be opened; for a
// denied one, cause (when given) receives what stands there and why, as the
// cause of report_CannotWriteToDir (cache_engine.h).
FCGenCacheUnopenedIndex fcGenCacheUnopenedIndex(ZBStringW const& path, ZBStringW* cause);

// Writes the whole index, header and count entries, into file from its
// current position; false when a write failed. For the temporary that
// replaces the index.
bool fcGenCacheWriteIndex(FILE* file, ZBCacheIndexHeader const& header, ZBCacheEntry const* entries, int count);
// Writes the whole index, header and count entries, into the regular file
// at path itself (never through a link), for a user who may write the index
// but not replace it (another user's, in a directory with the sticky bit,
// writable through a common group): the entries from the first on, each
// write ending at an entry's end, then the file cut to their end, then the
// header. A process killed on the way leaves an index that can be read,
// each entry whole: the new entries up to an entry's end, then the old ones
// from there (entries twice or of deleted charts, which lookups skip and
// the next eviction removes; every entry kept is in it at every moment);
// its total is recounted when it is read (FCGenCacheSettings::openIndex).
// The caller holds the lock and the terminating signals. False, with error
// the system's error number, when it cannot be opened or written.
bool fcGenCacheRewriteIndexInPlace(ZBStringW const& path, ZBCacheIndexHeader const& header,
                                   ZBCacheEntry const* entries, int count, int* error);

// The chart-file extension of an output format code, with its dot: ".swf",
// ".jpg", ".png", ".svg", ".pdf", ".xaml", ".bmp" for 1 to 7, ".swf" for
// every other code. A static text.
wchar_t const* fcGenCacheExtension(int format);

#endif
