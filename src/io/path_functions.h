// Path functions: wide paths taken apart, put together, normalised and given
// the native form that the C library's file calls take. Pure string work:
// nothing here touches the file system.
//
// Both the slash and the backslash separate. zbSplitPath also recognises a
// drive prefix: everything up to and including the first ':'. A path splits
// into four parts that concatenate back to it:
//   drive      up to and including the first ':'; empty without a ':'
//   directory  after the drive, up to and including the last separator
//   name       the file name after the directory, without its extension
//   extension  from the last '.' of the file name, dot included; empty when
//              the file name has no '.' or its only '.' is its first character
// Every result is a new string (or a shared copy of an argument).
#ifndef KLV_IO_PATH_FUNCTIONS_H
#define KLV_IO_PATH_FUNCTIONS_H

#include "base/narrow_string.h"
#include "base/tarray.h"
#include "base/wide_string.h"

// True for the slash and the backslash.
inline bool zbIsPathSeparator(wchar_t c)
{
    return c == L'/' || c == L'\\';
}

// --- Conversion --------------------------------------------------------------

// The native form: every backslash turned into '/', encoded as UTF-8. Empty
// for an empty path (and when memory runs out).
ZBStringA zbPathToUTF8(ZBStringW const& path);

// --- Splitting and rebuilding ------------------------------------------------

// Fills the four parts (each emptied first). True when the drive is empty or
// one character and ':', and the name or the extension is not empty; the
// parts are filled either way.
bool zbSplitPath(ZBStringW const& path, ZBStringW& drive, ZBStringW& directory, ZBStringW& name,
                 ZBStringW& extension);
// The name without extension; empty when zbSplitPath fails.
ZBStringW zbGetPathFileTitle(ZBStringW const& path);
// The extension with its dot; empty when zbSplitPath fails.
ZBStringW zbGetPathExtension(ZBStringW const& path);
// Name and extension, whatever zbSplitPath answers.
ZBStringW zbGetPathFileName(ZBStringW const& path);
// Drive and directory (trailing separator kept), whatever zbSplitPath answers.
ZBStringW zbGetPathDirectory(ZBStringW const& path);
// Drive, directory, name and the given extension (which carries its own dot);
// the path unchanged when zbSplitPath fails.
ZBStringW zbChangePathExtension(ZBStringW const& path, ZBStringW const& extension);
// Gives a path that splits and has no extension the given one; any other
// path stays as it is.
void zbSetDefaultExtension(ZBStringW& path, ZBStringW const& extension);
// The four strings concatenated, then every backslash turned into '/'.
ZBStringW zbMakePath(ZBStringW const& drive, ZBStringW const& directory, ZBStringW const& name,
                     ZBStringW const& extension);
// The path itself (a shared copy).
ZBStringW zbCopyPath(ZBStringW const& path);

// --- Tests and trimming ------------------------------------------------------

// True when the path has no drive and its directory is empty or does not
// begin with a separator. The empty path is relative.
bool zbIsRelativePath(ZBStringW const& path);
// Removes every separator at the end; true when one was removed.
bool zbStripTrailingSeparators(ZBStringW& path);

// --- Normalising -------------------------------------------------------------

// The canonical form of a directory path: backslashes become '/', "//"
// becomes '/' in one left-to-right pass, and a '/' is appended when missing.
// Two directories are the same when these forms are equal. True when the
// path changed; an empty path stays empty (false).
bool zbNormalizeDirPath(ZBStringW& path);
// Appends the components between separators to parts (not emptied first):
// a leading separator gives an empty first component, a trailing run of
// separators one empty last component, inner runs separate like one.
void zbSplitPathParts(ZBStringW const& path, ZBTOArray<ZBStringW>& parts);
// The same; with dropEmpty the empty components are left out.
void zbSplitPathPartsEx(ZBStringW const& path, ZBTOArray<ZBStringW>& parts, bool dropEmpty);
// Resolves "." and ".." components into result: '/a/./b/../c/' gives '/a/c/',
// '/../x' gives '/x', 'a/b/..' gives 'a', './a' gives 'a'; the empty path
// gives "/". Always true.
bool zbNormalizePath(ZBStringW const& path, ZBStringW& result);
// The relative path leading from the directory of from to to (both
// normalised first): '/a/b/' to '/a/c/d.txt' gives '../c/d.txt'. False with
// an empty result when one path is absolute and the other relative, or
// either normalises to nothing.
bool zbGetRelativePath(ZBStringW const& from, ZBStringW const& to, ZBStringW& result);

#endif
