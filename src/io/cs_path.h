// CSPath: the static path class of the managed-runtime-like system classes.
// It normalises paths, makes them absolute, takes them apart and puts them
// together; it touches the file system only to read the current directory,
// except for the temporary-directory lookup, which reads TMPDIR and tests
// that it names a directory.
//
// On input both the slash and the backslash are separators; operations that
// rebuild a path write the slash. The file-name, extension and Combine
// operations also treat ':' (a drive letter's colon) as a name boundary;
// normalisation, directory names and roots do not. Normalised and absolute
// paths are at most 1023 characters long. No operation changes its
// arguments; results are new strings or shared copies of an argument.
#ifndef KLV_IO_CS_PATH_H
#define KLV_IO_CS_PATH_H

#include "base/narrow_string.h"
#include "base/wide_string.h"

class CSPath {
public:
    // The longest normalised or absolute path, in characters.
    static constexpr int kMaxPath = 1023;

    // Validates the path and rewrites it segment by segment: separators
    // become one '/', names lose trailing dots and spaces, segments of spaces
    // vanish, a segment of three or more dots becomes "..". With fullPath the
    // path is first trimmed of trailing white space and then made absolute
    // ("." and ".." resolved, see GetFullPathName). False (result untouched)
    // for the empty path, a segment mixing dots and spaces before a separator,
    // a result of more than 1023 characters, and in full mode a path that
    // begins with two backslashes or normalises to one beginning with "http:"
    // or "file:". In relative mode an unchanged path is shared.
    static bool NormalizePath(ZBStringW const& path, ZBStringW& result, bool fullPath);
    // Makes path absolute against the current directory (a path beginning
    // with a separator is taken as it is), turns backslashes into '/',
    // collapses "//" and "/./" in one left-to-right pass each, resolves
    // "/../" and a final "/.." or "/.", and drops a trailing '/' (not from
    // "/"). When it fits capacity characters with its terminator, the text is
    // copied into buffer and its length returned; otherwise buffer is left
    // alone and length + 1 returned. 0 when the current directory cannot be
    // read (its UTF-8 text needs more than 511 bytes) or path is null.
    static int GetFullPathName(wchar_t const* path, unsigned capacity, wchar_t* buffer);
    // The absolute, normalised path and *ok true; the path unchanged and *ok
    // false when NormalizePath in full mode rejects it. ok may be null.
    static ZBStringW GetFullPath(ZBStringW const& path, bool* ok);
    // NormalizePath in relative mode, or the path unchanged when rejected.
    static ZBStringW Canonicalize(ZBStringW const& path);
    // 1 when the path begins with a separator, else 0.
    static int GetRootLength(ZBStringW const& path);
    // "/" for a path that begins with a separator after Canonicalize, else
    // the empty string.
    static ZBStringW GetPathRoot(ZBStringW const& path);
    // False only when the path begins with two backslashes.
    static bool IsNotUNC(ZBStringW const& path);
    // The canonical path without its last segment: '/usr/bin/prog' gives
    // '/usr/bin', '/prog' gives '/', '/a/b/' gives '/a/b'; 'prog', '/' and the
    // empty path give the empty string.
    static ZBStringW GetDirectoryName(ZBStringW const& path);
    // The text after the last name boundary; the whole path (shared) when
    // there is none.
    static ZBStringW GetFileName(ZBStringW const& path);
    static ZBStringU8 GetFileName(ZBStringU8 const& path);
    // The byte index just after the last name boundary; 0 when there is none.
    static int GetFileNameIndex(ZBStringU8 const& path);
    // The extension with its dot: from the last '.' after the last name
    // boundary, unless that dot ends the path. Empty otherwise.
    static ZBStringW GetExtension(ZBStringW const& path);
    static bool HasExtension(ZBStringW const& path);
    // GetFileName up to its last '.'; the whole file name without a '.'.
    static ZBStringW GetFileNameWithoutExtension(ZBStringW const& path);
    // The path without its extension (a trailing dot counts), followed by
    // '.' and extension ('.' not doubled). A null extension, or the empty
    // path, gives the path without its extension; an empty extension leaves
    // a trailing dot.
    static ZBStringW ChangeExtension(ZBStringW const& path, wchar_t const* extension);
    // first and second joined with '/' unless first ends in a name boundary;
    // second alone when it begins with a separator or first is empty; first
    // alone when second is empty. Nothing is normalised.
    static ZBStringW Combine(ZBStringW const& first, ZBStringW const& second);
    // As Combine, but empty when second is empty or begins with a separator.
    static ZBStringW InternalCombine(ZBStringW const& first, ZBStringW const& second);
    // path (naming a file) relative to the directory basePath, segments
    // compared without regard to case: ('/a/b/c.txt', '/a/x') gives
    // '../b/c.txt'. Empty when the two share no first segment.
    static ZBStringW MakeRelativePath(ZBStringW const& path, ZBStringW const& basePath);

    // --- Temporary paths (temp_paths.cpp) ---------------------------------------

    // The process's temporary directory, found once and kept for the life of
    // the process: $TMPDIR made absolute when it names an existing directory
    // in at most 1024 characters, else "/tmp"; no trailing separator after
    // the first three characters. The text is process-wide and never changes;
    // its length goes to *length (length may be null).
    static wchar_t const* GetTempPath(int* length);
    // A fresh name in the temporary directory: the directory, '/', the first
    // 8 characters of prefix (may be null) and 16 random characters of
    // [a-z0-9]. Nothing is created or checked.
    static ZBStringW GetTempFileName(wchar_t const* prefix);
};

#endif
