// File and directory operations on wide paths: status tests, the writable-
// directory test, time stamps, creating directory trees, the current
// directory. Each gives its path to the system in the native form
// (zbPathToUTF8: every backslash a slash, UTF-8), makes one system call per
// path and reduces the outcome to a small result; nothing is printed and
// errno stays as the failed call left it. The zbx_ members of this family
// (access, unlink, rename, mkdir, rmdir, chmod, utime) are declared in
// base/zbx.h.
//
// Path preparation, as each operation states:
//   drop one  the empty path fails at once; otherwise one trailing separator
//             is removed, except from a path that is that separator alone
//             (the root stays "/")
//   drop all  every trailing separator is removed; a path made only of
//             separators is the root "/"
// Times are whole seconds since 1970.
#ifndef KLV_IO_FILE_OPS_H
#define KLV_IO_FILE_OPS_H

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

#include "base/wide_string.h"
#include "base/zbx.h"

// True when the path (drop one) is a directory. Block devices, sockets and
// other non-directories give false; so does a path that cannot be examined.
bool zbIsDirectory(ZBStringW const& path);
// As zbIsDirectory; statFailed becomes true exactly when the path could not
// be examined (missing, unreachable), false otherwise (also for the empty
// path), so a missing directory can be told from a path that is not one.
bool zbIsDirectoryEx(ZBStringW const& path, bool& statFailed);
// True when the path (drop one) is a directory whose write bit for the
// caller's class is set: owner when the caller's real user id owns it, else
// group when its group is the caller's real or a supplementary group, else
// others. Only that class counts; the super-user is no exception.
bool zbIsDirectoryWritable(ZBStringW const& path);
// True when the path as given is itself a symbolic link (not followed).
bool zbIsSymbolicLink(ZBStringW const& path);
// Modification / access time of the path (drop one); 0 when it cannot be
// examined or is empty.
int64_t zbGetFileModTime(ZBStringW const& path);
int64_t zbGetFileAccessTime(ZBStringW const& path);
// True when the two paths (drop all) are equal character for character, or
// name the same file (same device and inode). Equal texts answer true
// without examining anything.
bool zbIsSameFile(ZBStringW const& a, ZBStringW const& b);
// Creates every missing directory along the path (drop all; mode 0777
// before the umask), from the outermost level inwards. True when the whole
// path is a directory afterwards; false for an empty path or when a level
// cannot be made (one that exists as a file, for instance); levels made
// before the failure stay.
bool zbMakeDirectories(ZBStringW const& path);
// Sets the access time to now and the modification time to now, on the path
// as given.
bool zbTouchFile(ZBStringW const& path);
// Sets both the access and the modification time of the path (drop one) to
// modTime; otherTime is not consulted.
bool zbSetFileTimes(ZBStringW const& path, int64_t otherTime, int64_t modTime);
// The current directory with a trailing '/'; empty when it cannot be read or
// its UTF-8 text needs more than 510 bytes.
ZBStringW zbGetCurrentDirectory();
// Changes the process's current directory to the path (drop all); false for
// the empty path or when the system refuses. Affects every thread.
bool zbSetCurrentDirectory(ZBStringW const& path);
// result = the path when it is not relative, else the current directory
// followed by the path (the path alone when the current directory cannot be
// read). Always true.
bool zbGetAbsolutePath(ZBStringW const& path, ZBStringW& result);
// Reads the start of one of the system's small text files (under /proc) at
// the native path into text: what one read gives, at most size - 1 bytes,
// terminated. Its length; -1, with text empty, when it cannot be read.
int zbReadSystemText(char const* path, char* text, size_t size);
// The process's file mode creation mask, read without changing it: from
// "Umask:" in /proc/self/status, else as it was when the program started.
mode_t zbProcessUmask();

#endif
