// CSFile: the static class of whole-file operations on wide paths, with the
// method names of a managed runtime's file class: existence, attributes and
// times, moving and deleting, reading a whole file into memory, and writing
// memory to a file directly or through a temporary file that replaces the
// target only when everything was written.
//
// Paths are made absolute with CSPath::GetFullPath first (a path it rejects is
// used as given), except by the Internal* operations and FillAttributeInfo,
// which take the caller's path as it is; they reach the system as UTF-8.
// Files are written with O_WRONLY | O_CREAT | O_TRUNC and mode 0644 (before
// the umask) and read with O_RDONLY; reads and writes repeat until every byte
// has moved. Nothing keeps state, throws or prints: outcomes are results.
#ifndef KLV_IO_CS_FILE_H
#define KLV_IO_CS_FILE_H

#include "base/date_time.h"
#include "base/narrow_string.h"
#include "base/tarray.h"
#include "base/wide_string.h"
#include "io/file_info.h"

// Reads exactly size bytes from the descriptor, repeating short reads and
// reads a signal broke off; false on an error or an end of file before them.
bool zbReadFully(int fd, void* buffer, size_t size);
// Writes every one of length bytes to the descriptor, repeating short and
// interrupted writes; false on an error.
bool zbWriteFully(int fd, void const* data, size_t length);

// The result of CSFile::GetAttributes.
struct CSFileAttributes {
    int attributes;   // the attribute word; 0 when the path could not be examined
    bool examined;    // the path could be examined
};

class CSFile {
public:
    // --- Queries ---------------------------------------------------------------

    // A regular file exists at the absolute path; false for the empty path and
    // one that GetFullPath rejects.
    static bool Exists(ZBStringW const& path);
    // A regular file exists at the caller's path, not made absolute.
    static bool InternalExists(ZBStringW const& path);
    static CSFileAttributes GetAttributes(ZBStringW const& path);
    // The times of a CSFileInfo on the path (UTC; the zero value for a path
    // that cannot be examined).
    static CSDateTime GetCreationTimeUtc(ZBStringW const& path);
    static CSDateTime GetLastAccessTimeUtc(ZBStringW const& path);
    static CSDateTime GetLastWriteTimeUtc(ZBStringW const& path);
    // CSFileSystemInfo::GetAttributeData on the caller's path. With
    // returnErrorOnNotFound false every failure becomes success with the
    // attributes kCSFileAttributesMissing and the other fields left as they
    // were. The int argument is not used.
    static int FillAttributeInfo(ZBStringW const& path, CSFileAttributeData* data, int unused,
                                 bool returnErrorOnNotFound);

    // --- Moving and deleting -----------------------------------------------------

    // rename of the absolute source to the absolute destination; false when
    // either path is empty.
    static bool Move(ZBStringW const& source, ZBStringW const& destination);
    // The same without the emptiness test.
    static bool InternalMove(ZBStringW const& source, ZBStringW const& destination);
    // unlink of the absolute path: true when the file is gone, also when it
    // was not there; false for a directory.
    static bool Delete(ZBStringW const& path);

    // --- Setting times: nothing changes, the result is false ------------------------

    static bool SetCreationTime(ZBStringW const& path, CSDateTime time);
    static bool SetLastAccessTime(ZBStringW const& path, CSDateTime time);
    static bool SetLastWriteTime(ZBStringW const& path, CSDateTime time);
    // Each time may be null.
    static bool SetFileTimes(ZBStringW const& path, bool isDirectory, CSDateTime const* creation,
                             CSDateTime const* lastAccess, CSDateTime const* lastWrite);

    // --- Reading -------------------------------------------------------------------

    // True when exactly size bytes were read from the start of the file that
    // info names (at once for size 0).
    static bool ReadBytes(CSFileSystemInfo const& info, void* buffer, unsigned size);
    // True when exactly size bytes were read from the start of an existing
    // regular file; asking for more than it holds fails, for less reads its
    // beginning. Size 0 gives true for an existing file without opening it.
    static bool ReadAllBytes(ZBStringW const& path, void* buffer, unsigned size);
    // The whole file into the array (count = the file's size; storage grown to
    // exactly that size when it is too small, kept otherwise). On failure
    // (missing, a directory, 2 GiB or more, no memory, a short read) the array
    // is emptied and its storage released; an empty file also empties it, with
    // the result true.
    static bool ReadAllBytes(ZBStringW const& path, ZBTArray<unsigned char>& bytes);
    // The whole file as a new string of exactly its size; the empty string on
    // failure, and for an empty file (true).
    static bool ReadAllBytes(ZBStringW const& path, ZBStringA& bytes);

    // --- Writing ---------------------------------------------------------------------

    // Creates or truncates the file and writes the count pieces in order as
    // its whole content; zero pieces leave an empty file. False when a write
    // or the close fails (what was written stays), and without opening
    // anything for a negative count or length, or a null piece (or null
    // arrays) with a positive length.
    static bool WriteAllBytes(ZBStringW const& path, void const* const* pieces, int const* lengths, int count);
    static bool WriteAllBytes(ZBStringW const& path, void const* data, int length);
    // Writes the array's count bytes.
    static bool WriteAllBytes(ZBStringW const& path, ZBTArray<unsigned char> const& bytes);
    // As WriteAllBytes, through the temporary file named after the target with
    // ".2" appended: the temporary file is written and closed, then renamed
    // over the target. On any failure the temporary file is removed and the
    // target stays as it was; the empty path gives false at once.
    static bool SafeWriteAllBytes(ZBStringW const& path, void const* const* pieces, int const* lengths, int count);
    static bool SafeWriteAllBytes(ZBStringW const& path, void const* data, int length);
    static bool SafeWriteAllBytes(ZBStringW const& path, ZBTArray<unsigned char> const& bytes);
};

#endif
