// The output cache's own file access. The cache and private directories may
// be shared with other processes and other users, so a name there is never
// followed through a symbolic link in its last component, and only a regular
// file counts as a cache file: a link or any other kind of file is missing
// when a chart or parameter file is wanted, and damaged when it is the index
// (a directory there, or a file this process may not write, is no damage:
// it may be another user's). Files the cache replaces (the index) are
// written to a temporary file beside them and renamed over them once
// complete, so that a process ended at any moment leaves the old file or the
// new one, never a part of either; the lock is written to a file without a
// name where the file system allows it, else to one, and linked to its
// name. A terminating signal removes the temporaries
// (io/signal_cleanup.h).
//
// Paths are wide ('\' read as '/'), handed to the system as UTF-8.
#ifndef KLV_APP_CACHE_CACHE_FILES_H
#define KLV_APP_CACHE_CACHE_FILES_H

#include <cstdint>
#include <cstdio>
#include <sys/types.h>

#include "base/narrow_string.h"
#include "base/tarray.h"
#include "base/wide_string.h"
#include "io/signal_cleanup.h"

// A temporary of a cache file is named as every temporary beside a file
// (io/signal_cleanup.h), "." + the file's name + "." + a host's tag and six
// letters or digits, in the file's directory; clearing and eviction remove
// those whose last change lies this many seconds or more in the past, and
// eviction the chart and parameter files of that age that no entry lists. A
// temporary lives only while its bytes, already made, are written, and a
// chart only until its request indexes it: one that stays this long belongs
// to a process that ended on the way.
constexpr int64_t kFCGenCacheStaleSeconds = 600;

// Opens the regular file at path with flags (O_RDONLY, O_RDWR, or O_WRONLY
// with O_CREAT and O_TRUNC, which create with 0666 less the umask), never
// through a symbolic link and without waiting on a pipe. The descriptor, or
// -1 when the name is a link, names anything but a regular file, or cannot
// be opened. The caller closes it.
int fcGenCacheOpenFile(ZBStringW const& path, int flags);
// fcGenCacheOpenFile as a C stream with mode ("rb", "r+b"); null as above.
FILE* fcGenCacheOpenStream(ZBStringW const& path, int flags, char const* mode);

// Replaces the buffer's content by the whole regular file at path, as
// zbReadFile does (count = capacity = size). False, with the buffer empty,
// when the name is missing, a link or no regular file, the file cannot be
// read completely, is 2 GiB or larger, or memory runs out.
bool fcGenCacheReadFile(ZBStringW const& path, ZBTArray<unsigned char>& buffer);
// Writes count bytes as the whole content of the regular file at path,
// created when missing, never through a link. False, and the file deleted
// again, when it cannot be opened or the bytes cannot all be written and
// closed.
bool fcGenCacheWriteFile(ZBStringW const& path, void const* bytes, int count);

// The size in bytes of the regular file at path, not following a link; -1
// when the name is missing or is anything but a regular file.
int64_t fcGenCacheFileSize(ZBStringW const& path);
// The last modification of whatever the name is (a link itself, not what it
// leads to), in seconds since 1970; -1 when nothing has the name.
int64_t fcGenCacheModTime(ZBStringW const& path);
// True when nothing at all has the name, not even a dangling link.
bool fcGenCacheNameIsFree(ZBStringW const& path);

// True when name (without directory) has the form of a temporary
// (zbTemporaryTargetLength); target then receives the name of the file it
// was to replace.
bool fcGenCacheTemporaryTarget(ZBStringW const& name, ZBStringW& target);

// What has a name, not following a link.
enum FCGenCacheNameKind {
    kFCGenCacheNameFree,      // nothing has it
    kFCGenCacheNameFile,      // a regular file
    kFCGenCacheNameDirectory, // a directory
    kFCGenCacheNameOther,     // a symbolic link, a pipe, a socket or a device
    kFCGenCacheNameUnknown,   // it cannot be examined
};
FCGenCacheNameKind fcGenCacheNameKind(ZBStringW const& path);

// What has a name, not following a link, in words for an error report: "a
// symbolic link", "a directory", "a pipe", "a socket", "a device", "a file
// of user id 1001 (mode 0644)"; "nothing" when nothing has it; "a name that
// cannot be examined (Permission denied)" when it cannot be examined.
ZBStringW fcGenCacheDescribe(ZBStringW const& path);
// The system's text for an error number, as a wide string.
ZBStringW fcGenCacheErrorText(int error);

// Why a directory of the cache cannot be used, in words for an error report
// (a clause after its path, starting in lower case; the path's final
// separators do not count):
// - the document root at path is not a directory: "nothing stands there,
//   where the document root must be a directory", or what stands there;
//   "it is a name that cannot be examined (...)" when it cannot be examined;
ZBStringW fcGenCacheDocRootCause(ZBStringW const& path);
// - the directory at path could not be made, mkdir failing with error:
//   what stands at its name for EEXIST, else "it cannot be made (" and the
//   system's text ")";
ZBStringW fcGenCacheMakeDirCause(ZBStringW const& path, int error);
// - the directory at path is one whose write bit for this process's class
//   of user is not set (zbIsDirectoryWritable): "it is a directory of user
//   id 0, group id 0 (mode 0555) that this process (user id 33, group id
//   33) may not write".
ZBStringW fcGenCacheReadOnlyDirCause(ZBStringW const& path);

// A temporary file that replaces a cache file once it is complete.
class FCGenCacheTemporary {
public:
    FILE* file; // the temporary, open for writing; null when it could not be made or is closed
    int error;  // the system's error number when it could not be made; 0 otherwise

    // Creates the temporary beside target, its name holding the target's
    // whole name (so that fcGenCacheTemporaryTarget reads it back), with the
    // rights a new file gets (0666 less the umask).
    explicit FCGenCacheTemporary(ZBStringW const& target);
    // Removes the temporary unless it has replaced the target.
    ~FCGenCacheTemporary();
    FCGenCacheTemporary(FCGenCacheTemporary const&) = delete;
    FCGenCacheTemporary& operator=(FCGenCacheTemporary const&) = delete;

    // Flushes and closes the file: true when every byte written so far
    // reached it (a full disk shows here).
    bool finish();
    // Renames the temporary, once finished, over the target, which a link or any
    // other file of that name does not survive (a directory does: the rename
    // fails). True when it did.
    bool replace();

private:
    ZBStringA m_target;            // the target's native path
    bool m_finished;               // finish succeeded
    ZBTemporaryBeside m_temporary; // the temporary, until it has replaced the target
};

#endif
