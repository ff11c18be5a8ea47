// Streams over the C library's buffered files, opened by wide path through
// zbx_fopen (declared in base/zbx.h), and ZBFile, a counted holder of a FILE.
//
// A file stream either borrows an open FILE (never closed by the stream) or
// owns the one it opened itself (closed by close or destruction).
#ifndef KLV_IO_FILE_STREAMS_H
#define KLV_IO_FILE_STREAMS_H

#include <cstdio>

#include "base/ref_class.h"
#include "base/wide_string.h"
#include "io/stream.h"

template <class T>
class ZBTArray;

// Input stream over a FILE. Every failed read sets kZBOSNoData and zero-fills
// its destination; end of file and read errors are not told apart.
class ZBInFileStream : public ZBInStreamBase {
public:
    // Reads an open file that it does not own; with null the stream waits for
    // open and owns what it opens. Until then reads find nothing.
    explicit ZBInFileStream(FILE* file = nullptr);
    // Closes an owned file, ignoring the result.
    ~ZBInFileStream() override;

    // Closes the current file (as close), then opens path, unchanged, for
    // binary reading; the stream owns the file and its consumed count starts
    // at 0. True when the file opened; a failure leaves no file and does not
    // touch the status.
    bool open(ZBStringW const& path);

    // Without a file: true. Closes an owned file (false when fclose reports
    // an error), forgets a borrowed one.
    bool close() override;
    // One fread of up to length bytes: the count, or -1 with kZBOSNoData and
    // length zero bytes when nothing came.
    int read(void* buffer, int length) override;
    // One fread of exactly the width; anything less sets kZBOSNoData, zeroes
    // the width and is not counted as consumed.
    bool readUByte(void* out) override;
    bool read2Bytes(void* out) override;
    bool read4Bytes(void* out) override;
    bool read8Bytes(void* out) override;
    bool read16Bytes(void* out) override;
    // Seek forward from the current position (the base's rule, so a file may
    // be positioned past its end); the bytes skipped count as consumed.
    int skip(int count) override;
    long long skip64(long long count) override;
    // Bytes delivered so far.
    int getSentBytes() const override;
    // Absolute positions in bytes; neither changes the consumed count.
    bool seek(int position) override;
    bool seek64(long long position) override;
    // True.
    bool cantell() const override;
    // The file position; tell gives -1 for a position beyond the 32-bit range.
    int tell() const override;
    long long tell64() const override;
    // -1: the stream does not measure its file.
    int length() const override;
    long long length64() const override;
    // Up to size bytes from the file's buffer, ending after the first line
    // feed, all counted as consumed; at end of file or error, with nothing
    // read, sets kZBOSNoData and returns -1.
    int readLinePart(void* buffer, int size) override;

    // Appends one line to the array without its line feed (a carriage return
    // before it stays), read whole by zbReadWholeLine. At end of file the
    // status becomes kZBOSNoData and the array keeps what it holds (the last
    // line of a file without a final line feed arrives so). When the array
    // cannot grow the status becomes kZBOSNoMemory and the rest of the line
    // is consumed without being stored.
    void readLineBytes(ZBTArray<char>& line);
    // One line (as readLineBytes) decoded from UTF-8; the empty string when
    // no byte arrived.
    ZBStringW readLineW();

protected:
    bool readWidth(void* out, int width);

    FILE* file;   // the file read from; null when none
    bool owned;   // true when the stream closes the file
    int consumed; // bytes delivered so far
};

// Output stream over a FILE. Once its status is set every later write and
// flush fails at once. Codes: minus errno (-EIO when the call left none)
// when opening, writing, flushing, closing or writing over fails; -EBADF
// for a write without a file.
class ZBOutFileStream : public ZBOutStreamBase {
public:
    // Writes to an open file that it does not own (standard output, say);
    // with null the stream waits for open and owns what it opens.
    explicit ZBOutFileStream(FILE* file = nullptr);
    // Closes an owned file, ignoring the result.
    ~ZBOutFileStream() override;

    // Opens path for binary writing with every backslash turned into a slash,
    // and owns the file. A failure leaves minus errno in the status (first
    // error sticks) and gives false. Meant to be called once, on a stream
    // made without a file; a file the stream owned before is closed first.
    bool open(ZBStringW const& path);

    // Sets the written count to 0; the file is not touched; true.
    bool reset() override;
    // fflush; false when the status is set or fflush fails (minus errno).
    bool flush() override;
    // Forgets a borrowed file; closes an owned one (minus errno and false
    // when fclose fails). The stream holds no file afterwards.
    bool close() override;
    // One fwrite of length bytes; false when the status is set, when there is
    // no file (-EBADF), or when fwrite writes short (minus errno).
    bool write(const void* data, int length) override;
    // Bytes handed to the file so far, counted before each write.
    int getSentBytes() const override;
    // Seeks back to the bytes at offset, writes over them and returns to
    // the end. A file that cannot seek, or a failed seek or write, sets the
    // status to minus errno and gives false; so does a count of written
    // bytes that has wrapped, which no longer tells where offset lies.
    bool writeAt(int offset, const void* source, int length) override;

protected:
    FILE* file;  // the file written to; null when none
    bool owned;  // true when the stream closes the file
    int written; // bytes handed to the file so far
};

// Reference-counted holder of a FILE: the command-line driver writes a
// finished chart through one to a named file or to standard output. When the
// last reference goes, a file that the holder opened is closed; a borrowed
// one (standard output) stays open. Made with a plain new-expression (hook
// memory, null when it runs out).
class ZBFile : public ZBMTRefClass {
public:
    // Holds file without owning it, or nothing.
    explicit ZBFile(FILE* file = nullptr);
    // Closes the file when owned, ignoring the result.
    ~ZBFile() override;

    // Closes the held file when owned, then opens path, unchanged, with mode
    // (such as L"wb") and owns the result. True when a file opened.
    bool open(ZBStringW const& path, const wchar_t* mode);

    FILE* file; // the file held; null when none
    bool owned; // true when the holder closes the file
};

#endif
