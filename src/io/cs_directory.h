// CSDirectory: the static class of directory operations on wide paths, with
// the method names of a managed runtime's directory class: times, existence,
// moving, removing, creating a directory with all its missing parents, and
// listing a directory's entries (as absolute paths or as records with size
// and times), optionally recursively and with a cancellation callback; a text
// listing builds on the records.
//
// Paths are made absolute with CSPath::GetFullPath first (a rejected path is
// used as given where an operation does not say otherwise); InternalExists,
// InternalDelete and GetDirectoryRoot take the caller's path as it is. They
// reach the system as UTF-8. "Is a directory" means: CSFile::FillAttributeInfo
// in strict mode succeeds (symbolic links followed) with the directory bit set.
#ifndef KLV_IO_CS_DIRECTORY_H
#define KLV_IO_CS_DIRECTORY_H

#include <cstdint>

#include "base/cs_list.h"
#include "base/date_time.h"
#include "base/ref_class.h"
#include "base/wide_string.h"

class CSDirectory {
public:
    // One entry of a record listing. File times as in io/file_info.h; size
    // and times stay 0 when the entry cannot be examined.
    class GetFileEntry : public ZBMTRefClass {
    public:
        GetFileEntry(ZBStringW const& entryPath, bool directory)
            : path(entryPath), isDirectory(directory), size(0), creationTime(0), lastAccessTime(0),
              lastWriteTime(0)
        {
        }

        ZBStringW path;           // the entry's absolute path
        bool isDirectory;         // the entry is a directory (links followed)
        int64_t size;             // bytes; 0 for a directory
        int64_t creationTime;     // file time of the modification time
        int64_t lastAccessTime;   // file time of the access time
        int64_t lastWriteTime;    // file time of the modification time
    };

    // Called with the caller's user value between reads of a listing;
    // nonzero stops the listing of the current directory.
    typedef int (*CancelCallback)(int user);

    // --- Times ---------------------------------------------------------------------

    // CSFile's UTC times of the path (directories and files alike), converted
    // to local time unless already of a local kind.
    static CSDateTime GetCreationTime(ZBStringW const& path);
    static CSDateTime GetLastAccessTime(ZBStringW const& path);
    static CSDateTime GetLastWriteTime(ZBStringW const& path);
    static CSDateTime GetCreationTimeUtc(ZBStringW const& path);
    static CSDateTime GetLastAccessTimeUtc(ZBStringW const& path);
    static CSDateTime GetLastWriteTimeUtc(ZBStringW const& path);
    // Change nothing and return false.
    static bool SetCreationTime(ZBStringW const& path, CSDateTime time);
    static bool SetLastAccessTime(ZBStringW const& path, CSDateTime time);
    static bool SetLastWriteTime(ZBStringW const& path, CSDateTime time);

    // --- Existence, moving, removing ---------------------------------------------------

    // The absolute path is a directory; false for the empty path and a
    // rejected one.
    static bool Exists(ZBStringW const& path);
    // The caller's path, not made absolute, is a directory.
    static bool InternalExists(ZBStringW const& path);
    // rename of the absolute source to the absolute destination; false when
    // either path is empty.
    static bool Move(ZBStringW const& source, ZBStringW const& destination);
    // Removes an existing, empty directory (nothing recursively); false for a
    // non-empty directory, a file or a missing path.
    static bool Delete(ZBStringW const& path);
    // rmdir of the caller's path, without any test.
    static bool InternalDelete(ZBStringW const& path);
    // The first CSPath::GetRootLength characters of the caller's path.
    static ZBStringW GetDirectoryRoot(ZBStringW const& path);

    // Creates the directory and every missing parent, shallowest first, with
    // mode 0777 (before the umask); a trailing separator is ignored. True when
    // the directory exists afterwards (also when it did before); false when
    // its last part could not be made, or a name to create is longer than
    // 1024 characters (directories made so far stay).
    static bool CreateDirectory(ZBStringW const& path);

    // --- Listings ----------------------------------------------------------------------

    // Appends the absolute paths of the directory's entries ("." and ".."
    // left out) to list, in the order the system reads them: files when
    // includeFiles, directories when includeDirectories; with recursive, then
    // the entries of each subdirectory, depth first. A subdirectory that is
    // already being listed further up (reached again through a link) is
    // listed but not entered. Before each read while the count of entries
    // this directory appended is a multiple of 32, callback (may be null)
    // gets user; nonzero ends this directory's listing with false. False also
    // when the path is rejected, the directory cannot be opened or the list
    // cannot grow; a subdirectory's result is not looked at.
    static bool GetFileSystemEntries(CSList<ZBStringW>& list, ZBStringW const& path, bool includeFiles,
                                     bool includeDirectories, bool recursive, CancelCallback callback, int user);
    // The worker of GetFileSystemEntries.
    static bool InternalGetFileSystemEntries(CSList<ZBStringW>& list, ZBStringW const& path, bool includeFiles,
                                             bool includeDirectories, bool recursive, CancelCallback callback,
                                             int user);
    // The same listing as records with size and times. The recursion enters
    // only the directory records this listing appended, so without
    // includeDirectories no subdirectory is visited.
    static bool GetFileEntries(CSList<ZBRef<GetFileEntry> >& list, ZBStringW const& path, bool includeFiles,
                               bool includeDirectories, bool recursive, CancelCallback callback, int user);
    static bool InternalGetFileEntries(CSList<ZBRef<GetFileEntry> >& list, ZBStringW const& path,
                                       bool includeFiles, bool includeDirectories, bool recursive,
                                       CancelCallback callback, int user);

    // A text listing of the directory tree: the line "Listing \"<absolute
    // path>\" :", then "Directory does not exist" when it is none, else one
    // line per entry, recursively: the local last write time
    // ("%04d-%02d-%02d %02d:%02d:%02d"), the size with ',' between groups of
    // three digits right-aligned in 13 columns (blank for a directory), three
    // spaces, and the path relative to the directory ('/' after a directory).
    // The empty string for a rejected path.
    static ZBStringW GetListing(ZBStringW const& path);
};

#endif
