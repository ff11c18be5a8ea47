// Whole-file operations: sizes, reading a file into memory, writing a buffer
// as a new file, copying a file into an open output, comparing two files,
// temporary file names and the program's own file. Files are opened with
// zbx_fopen after every backslash of a copy of the path has become '/'
// (zbx_fcopy, declared in base/zbx.h, is the exception: it takes its path as
// given). A file opened here is closed before the operation returns; an
// output handed in by the caller is never closed. Nothing is printed.
#ifndef KLV_IO_WHOLE_FILE_H
#define KLV_IO_WHOLE_FILE_H

#include <cstdint>
#include <cstdio>

#include "base/tarray.h"
#include "base/wide_string.h"
#include "base/zbx.h"

// --- Sizes ---------------------------------------------------------------------

// The file's size in bytes; -1 for the empty path, a file that cannot be
// opened, and (32-bit form) a size beyond INT_MAX.
int zbGetFileSize(ZBStringW const& path);
int64_t zbGetFileSize64(ZBStringW const& path);

// --- Reading ----------------------------------------------------------------------

// Replaces the buffer's content by the whole file, in a block of exactly the
// file's size (count = capacity = size; no block for an empty file). False,
// with the buffer empty and its storage released, when the file cannot be
// opened or read completely, is 2 GiB or larger, or memory runs out.
bool zbReadFile(ZBStringW const& path, ZBTArray<unsigned char>& buffer);
// Reads the first min(size, capacity) bytes of the file into buffer. True
// when they were all read (at once for an empty file); false when the file
// cannot be opened or read.
bool zbReadFileInto(ZBStringW const& path, void* buffer, unsigned capacity);

// --- Writing --------------------------------------------------------------------------

// Writes length bytes to an open file in one call: true when all were
// written, also for length 0; false for null data (whatever the length), a
// negative length or a null file.
bool zbFileWriteAll(FILE* file, const void* data, int length);
// Creates or truncates the file and writes length bytes into it. False, and
// the file deleted again, when fewer were written or closing reports an
// error; false without touching the disk for a negative length or null data
// with a positive length. Null data with length 0 leaves an empty file.
bool zbWriteFile(ZBStringW const& path, const void* data, int length);
// zbWriteFile of the array's count bytes.
bool zbWriteFileArray(ZBStringW const& path, ZBTArray<unsigned char> const& buffer);

// --- Copying and comparing ---------------------------------------------------------

// Appends the file's content to an open output in pieces of 32768 bytes.
// False when the file cannot be opened or read to its end, or the output
// takes fewer bytes than offered (what was written stays).
bool zbCopyFileTo(ZBStringW const& path, FILE* destination);
// Copies source into a new or truncated destination file. False, and the
// destination deleted again, when the copy or closing fails after it began;
// false without touching anything when both paths name the same file or the
// source cannot be opened or read.
bool zbCopyFile(ZBStringW const& source, ZBStringW const& destination);
// True when the two files hold the same bytes, or the two path texts are
// equal. False when either cannot be opened or read completely.
bool zbFilesEqual(ZBStringW const& a, ZBStringW const& b);

// --- Temporary files -----------------------------------------------------------------

// Always "/tmp/".
ZBStringW zbGetTempDirectory();
// "/tmp/" followed by name and a '/' unless name ends in one ("/tmp/" for the
// empty name). Nothing is created.
ZBStringW zbGetTempSubdirectory(ZBStringW const& name);
// Creates a new empty file "/tmp/zbx" + six unique characters, readable and
// writable by its owner only, and returns its name; empty when none could be
// created. The file stays and reserves the name; nothing stays open.
ZBStringW zbMakeTempFile();
// The name of a new zbMakeTempFile followed by extension (which carries its
// own dot). The file on disk is the one without the extension; empty when
// none could be created.
ZBStringW zbMakeTempFileWithExtension(ZBStringW const& extension);

// --- The program's own file ------------------------------------------------------------

// Records the name the program was started under (UTF-8, the first argument)
// for zbGetProgramPath; a copy is kept. Null forgets it. Called at start-up,
// before other threads run.
void zbSetProgramInvocationName(char const* name);
// The full path of the program file: the invocation name itself when it has
// an absolute directory part, the current directory followed by it when its
// directory part is relative, else the first directory along PATH that holds
// a file of that name. Empty when the name is unknown or not found.
ZBStringW zbGetProgramPath();
// The directory of zbGetProgramPath with its trailing separator; empty when
// that is empty.
ZBStringW zbGetProgramDirectory();
// zbGetProgramDirectory followed by name.
ZBStringW zbMakeProgramPath(ZBStringW const& name);

#endif
