// The two byte-stream interfaces every reader and writer of the system works
// on, the status word they carry and its codes, and the free block-reading
// functions that work on any input stream.
//
// Streams move bytes only: read4Bytes and write4Bytes copy four raw bytes;
// records put their integers into little-endian order themselves.
//
// The status word: 0 while the stream is good, else one of the negative codes
// below. The first error sticks: a code is stored only while the word is 0, so
// a later, secondary failure never hides the first one. Only a re-initialising
// operation (a memory stream given new data, a blob record read successfully)
// clears it.
//
// A failed read delivers zero bytes: the destination of a failed fixed-width
// read (readUByte to read16Bytes) and of a failed read() is filled with zeros,
// so a record reader that tests the status once per record never sees stale
// or uninitialised bytes.
#ifndef KLV_IO_STREAM_H
#define KLV_IO_STREAM_H

#include <cstdint>

// Signed 32-bit stream status: 0 good, negative codes below.
typedef int32_t ZBOSError;

constexpr ZBOSError kZBOSOk = 0;
// No data, or end of data: a read that finds nothing left, a memory stream
// made over no data, a fresh blob, a zlib input stream read after its
// compressed stream ended, a line read at the end of a file.
constexpr ZBOSError kZBOSNoData = -1;
// Out of memory: a failed allocation in a stream or record reader; a zlib
// stream whose compressor or decompressor could not be set up; a zlib input
// stream without state or source.
constexpr ZBOSError kZBOSNoMemory = -12;
// No room: a memory output stream over a fixed buffer that a write would
// overflow.
constexpr ZBOSError kZBOSNoRoom = -28;
// File output errors are minus errno (open, flush, close) or minus the
// file's error indicator (a short fwrite); they have no named constant.
//
// No target: a zlib output stream made or re-created without a target.
constexpr ZBOSError kZBOSNoTarget = -1000;
// Malformed record: a format version the reader does not know, a negative
// length, or a length or count larger than its limit or the bytes left;
// on writing, a text longer than its record's reader accepts.
constexpr ZBOSError kZBOSMalformed = -1001;
// Over budget: a record larger than its reader may decode within the
// budget of the load it belongs to (base/decode_budget.h), or a picture
// larger than the load allows.
constexpr ZBOSError kZBOSOverBudget = -1002;
// zlib failures: this base plus the zlib result code. A compressor error
// gives kZBOSZlibBase + its (negative) code, -1100 when finishing ended
// without the stream end.
constexpr ZBOSError kZBOSZlibBase = -1100;
// Underlying stream failed: the source of a zlib input stream ran dry before
// the compressed data ended, or the target of a zlib output stream refused a
// write (zlib's Z_ERRNO offset by kZBOSZlibBase).
constexpr ZBOSError kZBOSStreamFailed = -1101;
// Corrupt compressed data: the decompressor of a zlib input stream rejected
// its input (zlib's Z_DATA_ERROR offset by kZBOSZlibBase); also used for the
// decompressor's other refusals (a preset dictionary asked for, an internal
// stream error).
constexpr ZBOSError kZBOSCorruptData = -1103;

template <class T>
class ZBTArray;

// Input byte stream. Concrete streams supply the pure operations; the others
// have working defaults built on them.
class ZBInStreamBase {
public:
    ZBInStreamBase() : status(kZBOSOk) {}
    virtual ~ZBInStreamBase() {}

    ZBInStreamBase(const ZBInStreamBase&) = delete;
    ZBInStreamBase& operator=(const ZBInStreamBase&) = delete;

    // True while the status word is 0.
    virtual bool isOK() const;
    // The status word.
    virtual ZBOSError getError() const;
    // Releases what the stream reads from.
    virtual bool close() = 0;
    // Copies up to length bytes: the count delivered (at least 1), 0 when
    // length is below 1, -1 when nothing could be read.
    virtual int read(void* buffer, int length) = 0;
    // Fixed-width reads: true when all bytes arrived; otherwise the width is
    // zero-filled, the status becomes kZBOSNoData unless a code is already
    // there, and the result is false.
    virtual bool readUByte(void* out);
    virtual bool read2Bytes(void* out);
    virtual bool read4Bytes(void* out);
    virtual bool read8Bytes(void* out);
    virtual bool read16Bytes(void* out);
    // Skips count bytes: the bytes skipped, 0 for a count below 1, -1 when a
    // seek fails. Streams that can tell seek forward; others read and discard.
    virtual int skip(int count);
    virtual long long skip64(long long count);
    // Bytes delivered to the caller so far.
    virtual int getSentBytes() const = 0;
    // Moves to an absolute position in bytes; true when it moved.
    virtual bool seek(int position) = 0;
    // seek for 64-bit positions; a position outside the 32-bit range fails.
    virtual bool seek64(long long position);
    // Whether tell, seek and length work.
    virtual bool cantell() const = 0;
    // Current position in bytes.
    virtual int tell() const = 0;
    virtual long long tell64() const;
    // Total length in bytes, -1 when the stream cannot tell.
    virtual int length() const = 0;
    virtual long long length64() const;
    // Reads the bytes of one line up to and including its line feed, at most
    // size of them, into buffer: the count read (a line feed that came is
    // the last of them), 0 when size is below 1, -1 when nothing could be
    // read. Zero bytes are read like any other and no terminator is added,
    // so the count is what the stream consumed. The default reads byte by
    // byte through readUByte.
    virtual int readLinePart(void* buffer, int size);
    // readLinePart of at most size - 1 bytes, terminated; null when size is
    // below 1 or nothing could be read. A size of 1 yields an empty line.
    // A zero byte read with the line looks like its end to a caller that
    // goes by the terminator: zbReadWholeLine says how long a line is.
    char* readLine(char* buffer, int size);
    // Stores code in the status word unless a code is already there. Record
    // readers report a malformed record through it; streams that pass their
    // status queries on pass this on too.
    virtual void setError(ZBOSError code);

protected:
    // Reads exactly width bytes through read(); on a short read zero-fills
    // them and sets kZBOSNoData (first error sticks).
    bool readFixed(void* out, int width);
    // The one body of the default skip and skip64.
    long long skipCore(long long count);
    // Skips count bytes by reading them through read() in pieces: the
    // bytes read, fewer at the end of the data, 0 for a count below 1.
    long long skipByReading(long long count);

    ZBOSError status;
};

// Output byte stream. The status word is public: callers and derived classes
// read it through _getError(&status) and record a failure through
// _setError(&status, code), which a derived class may redirect.
class ZBOutStreamBase {
public:
    ZBOutStreamBase() : status(kZBOSOk) {}
    virtual ~ZBOutStreamBase() {}

    ZBOutStreamBase(const ZBOutStreamBase&) = delete;
    ZBOutStreamBase& operator=(const ZBOutStreamBase&) = delete;

    // Returns *status.
    virtual ZBOSError _getError(const ZBOSError* status) const;
    // Stores code into *status only while *status is 0.
    virtual void _setError(ZBOSError* status, ZBOSError code);
    // Starts over (meaning per stream).
    virtual bool reset() = 0;
    // Pushes buffered bytes on.
    virtual bool flush() = 0;
    // Finishes and releases what the stream writes to.
    virtual bool close() = 0;
    // True when all length bytes were accepted.
    virtual bool write(const void* data, int length) = 0;
    // One write() each of 1, 2, 4, 8 and 16 raw bytes.
    virtual bool writeUByte(unsigned char value);
    virtual bool write2Bytes(const void* data);
    virtual bool write4Bytes(const void* data);
    virtual bool write8Bytes(const void* data);
    virtual bool write16Bytes(const void* data);
    // Bytes accepted so far.
    virtual int getSentBytes() const = 0;
    // Writes length bytes over bytes already accepted, offset counted as
    // getSentBytes counts, leaving later writes where they were going (to
    // patch a length once what it counts is written). False, with nothing
    // changed, for a range outside the bytes accepted and in streams that
    // cannot go back, as this default.
    virtual bool writeAt(int offset, const void* source, int length);

    // Conveniences over the error pair.
    ZBOSError getError() const { return _getError(&status); }
    void setError(ZBOSError code) { _setError(&status, code); }
    bool isOK() const { return getError() == kZBOSOk; }

    ZBOSError status;
};

// Little-endian record fields. Records store their integers little-endian
// whatever the processor's order; these put them together byte by byte.
inline void zbPutLE16(unsigned char* p, uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void zbPutLE32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}
inline uint16_t zbGetLE16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t zbGetLE32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Writes a 32-bit or 16-bit field little-endian with write4Bytes or
// write2Bytes; the write's result.
bool zbWriteLE32(ZBOutStreamBase& out, uint32_t value);
bool zbWriteLE16(ZBOutStreamBase& out, uint16_t value);
// Reads a little-endian field with read4Bytes or read2Bytes into *value
// (0 when the read fails, the stream's status then set); the read's result.
bool zbReadLE32(ZBInStreamBase& in, int32_t* value);
bool zbReadLE16(ZBInStreamBase& in, uint16_t* value);

// The bytes left in a stream that can tell its position and length, or -1
// when it cannot (or reports nonsense). Record readers bound their lengths
// and counts by it before allocating.
long long zbBytesLeft(const ZBInStreamBase& in);

// Checks a length or count read from a record before anything is allocated
// for it: true when 0 <= length <= limit and, in a stream that can tell, the
// length is no more than the bytes left. Otherwise sets kZBOSMalformed on the
// stream (first error sticks) and returns false.
bool zbCheckRecordLength(ZBInStreamBase& in, long long length, long long limit);

// Reads count bytes into array, which is empty on entry and holds exactly
// count elements on success. Counts above 1 MB grow the array 1 MB at a time,
// so storage follows the bytes that arrive, and fail before any allocation
// when the stream can tell that fewer bytes are left. On failure the array
// ends empty without storage. Only the stream sets a status.
bool zbReadBytesToArray(ZBInStreamBase& in, int count, ZBTArray<unsigned char>& array);
// zbReadBytesToArray after emptying the array (its storage released).
bool zbReadBytesToNewArray(ZBInStreamBase& in, int count, ZBTArray<unsigned char>& array);
// The record readers' form of zbReadBytesToArray: a count above limit or the
// bytes left sets kZBOSMalformed before anything is allocated; then the bytes
// are read as zbReadBytesToArray reads them. On failure the stream's status
// names the cause (kZBOSMalformed, kZBOSNoMemory, or kZBOSNoData when a short
// read left no code) unless a code is already there; the array ends empty.
bool zbReadRecordPayload(ZBInStreamBase& in, int count, int limit, ZBTArray<unsigned char>& array);

// How zbReadWholeLine found one line.
struct ZBLineRead {
    int kept;     // bytes of the line kept by the caller's storage, line feed excluded
    bool arrived; // a byte of the line arrived: false when the input had ended before it
    bool fed;     // the line ended with its line feed, not with the input
    bool cut;     // bytes of the line were dropped: it was longer than the storage
                  // allows, or memory ran out for a growing one
};

// Reads one line whole: every byte through its line feed, or to the end of
// the input, is consumed, whatever the line's length and whatever zero bytes
// it holds, so that the next read starts at the next line. The bytes kept
// never include the line feed (a carriage return before it stays), nor a
// byte-order mark before the line's first character (base/byte_order_mark.h).
//
// Into a buffer: at most size bytes of the line are kept, without a
// terminator; a longer line keeps its first size bytes and is cut, its rest
// consumed without being stored.
ZBLineRead zbReadWholeLine(ZBInStreamBase& in, char* buffer, int size);
// Into an array: the line is appended whole, the storage growing by half at
// least as its bytes arrive. When the storage cannot grow, the array keeps
// what it held and what had been appended, and the rest of the line is
// consumed and dropped (cut); nothing sets the stream's status for it.
ZBLineRead zbReadWholeLine(ZBInStreamBase& in, ZBTArray<char>& line);
ZBLineRead zbReadWholeLine(ZBInStreamBase& in, ZBTArray<unsigned char>& line);

// Reads count bytes into a caller buffer: false for a negative count or a
// short read, true for 0.
bool zbReadBytes(ZBInStreamBase& in, int count, void* buffer);
// Reads until count bytes have arrived; when the stream stops delivering, the
// whole buffer is set to zero and the result is false.
bool zbReadFully(ZBInStreamBase& in, void* buffer, int count);

#endif
