// Streams over memory and the blob record.
//
// ZBInMemStream reads a block of memory in place, owned by the caller or by
// the stream. ZBOutMemStream collects bytes in a growable buffer of its own or
// in a fixed buffer of the caller's. A blob is a memory stream that travels
// as one record inside another stream:
//
//   offset 0  4 bytes   kind, chosen by the writer, handed back to the reader
//   offset 4  4 bytes   length in bytes, signed; negative is malformed
//   offset 8  length    the bytes
//
// (integers little-endian). ZBOutBlob writes its collected bytes as such a
// record; ZBInBlob reads one back and then serves its bytes.
#ifndef KLV_IO_MEMORY_STREAMS_H
#define KLV_IO_MEMORY_STREAMS_H

#include "io/stream.h"

class ZBDecodeBudget;

// Input stream over a block of memory. Status codes: kZBOSNoData when made
// over no data and when a read finds nothing left; seeking out of range is
// refused without a status.
class ZBInMemStream : public ZBInStreamBase {
public:
    // No data, status 0.
    ZBInMemStream();
    // Reads the caller's size bytes in place (not copied, not owned); status
    // kZBOSNoData when size is below 1 or data is null.
    ZBInMemStream(const void* data, int size);
    // Reads the array's elements in place; status kZBOSNoData when it is
    // empty. The array must not change while the stream reads it.
    explicit ZBInMemStream(const ZBTArray<unsigned char>& array);
    // As above, but the stream releases data through zbx_free_hook when owned
    // is true; the status stays 0 even for no data.
    ZBInMemStream(const void* data, int size, bool owned);
    ~ZBInMemStream() override;

    // Closes, then reads the new bytes in place from position 0: status 0, or
    // kZBOSNoData when size is below 1 or data is null.
    void attach(const void* data, int size);
    // Closes, then takes the new bytes (released by the stream when owned)
    // from position 0 with status 0 whatever the size.
    void attach(void* data, int size, bool owned);

    // Forgets the data, releasing owned bytes; keeps the status; true.
    bool close() override;
    // Copies min(length, bytes left); at the end sets kZBOSNoData, zero-fills
    // length bytes and returns -1.
    int read(void* buffer, int length) override;
    // All or nothing: at the end they set kZBOSNoData, zero the width and do
    // not move.
    bool readUByte(void* out) override;
    bool read2Bytes(void* out) override;
    bool read4Bytes(void* out) override;
    bool read8Bytes(void* out) override;
    bool read16Bytes(void* out) override;
    // Advances by count, or to the end when fewer bytes remain: the distance
    // moved. (skip64 is the base's, through seek: past the end it gives -1
    // and does not move.)
    int skip(int count) override;
    // The position, in bytes.
    int getSentBytes() const override;
    // Moves when 0 <= position <= size; otherwise false, nothing changes.
    bool seek(int position) override;
    bool cantell() const override;
    int tell() const override;
    long long tell64() const override;
    // The size in bytes.
    int length() const override;
    long long length64() const override;
    // Up to limit bytes, ending after the first line feed; -1 when no byte
    // is left (no status change).
    int readLinePart(void* buffer, int limit) override;

protected:
    // Makes the stream read size bytes at data from position 0; owned is the
    // block to release later, or null.
    void take(const void* data, int size, void* owned);
    bool readWidth(void* out, int width);

    const unsigned char* data; // first byte; null when there is no data
    int size;                  // bytes at data
    void* ownedData;           // block released on close, or null
    int position;              // offset of the next byte, 0 <= position <= size

    friend class ZBInBlob;
};

// A memory input stream filled from a blob record.
class ZBInBlob : public ZBInMemStream {
public:
    // No data, status kZBOSNoData.
    ZBInBlob();
    ~ZBInBlob() override;

    // Reads one blob record from source, copying its bytes into a block of
    // the blob's own. The kind goes to *kind (0 on failure; kind may be
    // null). A negative length, or one beyond the bytes left in a source that
    // can tell, sets kZBOSMalformed on the blob; no memory sets kZBOSNoMemory;
    // other failures give the blob the source's code (kZBOSNoData when the
    // source kept 0 after a short read), and a short read leaves the blob
    // holding the bytes that did arrive.
    bool readFrom(ZBInStreamBase& source, int* kind);
    // readFrom within a load's budget (null: none): the record's length
    // comes off the budget before its block is made; a length the budget
    // cannot take sets kZBOSOverBudget on the blob and reads nothing more.
    bool readFrom(ZBInStreamBase& source, int* kind, ZBDecodeBudget* budget);
    // Reads one blob record from a memory stream without copying: the blob
    // reads the bytes inside the source's buffer, which must outlive it, and
    // the source moves past them. A record running past the source's end sets
    // kZBOSNoData on both and does not move the source.
    bool readFromMem(ZBInMemStream& source, int* kind);
    // Skips one blob record: its total size (length + 8), or 0 on failure.
    static int skipRecord(ZBInStreamBase& source);
    static int skipRecord(ZBInMemStream& source);
};

// Output stream into memory. The fields are public: once writing is done,
// callers read data and size directly. Writes do not look at the status: a
// stream that once failed keeps its code but accepts later writes that fit.
class ZBOutMemStream : public ZBOutStreamBase {
public:
    // Empty and growable.
    ZBOutMemStream();
    // Growable, with capacity bytes allocated up front when capacity is 1 or
    // more (none when that allocation fails).
    explicit ZBOutMemStream(int capacity);
    // Writes into the caller's fixed buffer of capacity bytes, which is never
    // grown or released; a null buffer or a capacity below 1 leaves no room.
    ZBOutMemStream(void* buffer, int capacity);
    ~ZBOutMemStream() override;

    // Grows the buffer to hold at least needed bytes: the capacity plus a
    // quarter, else needed but at least 32. A fixed stream sets kZBOSNoRoom,
    // a failed reallocation kZBOSNoMemory (the old buffer stays); false then.
    bool reserve(int needed);
    // Growable: releases the buffer. Fixed: keeps it. size 0, status kept;
    // true.
    bool reset() override;
    // Nothing to do; true.
    bool flush() override;
    bool close() override;
    // Copies the bytes at size, growing the buffer when they do not fit; a
    // length of 0 or below succeeds without effect. The bytes may come from
    // this stream's own buffer.
    bool write(const void* data, int length) override;
    bool writeUByte(unsigned char value) override;
    bool write2Bytes(const void* data) override;
    bool write4Bytes(const void* data) override;
    bool write8Bytes(const void* data) override;
    bool write16Bytes(const void* data) override;
    // size.
    int getSentBytes() const override;

    // Copies length bytes over the buffer at offset (to patch a length field
    // once the body is known). The range must lie inside the bytes already
    // written; a range outside them is refused (false) and nothing changes.
    // The source may lie in this buffer, overlapping the range.
    bool writeAt(int offset, const void* source, int length) override;
    // Appends count bytes read from in, growing as write does: true when all
    // arrived. Bytes that arrived before a short read stay appended. The
    // input may read this stream's own buffer: the buffer held on entry
    // stays allocated until the call returns.
    bool appendFrom(ZBInStreamBase& in, int count);
    // Releases spare room: a growable stream with nothing written drops its
    // buffer; one with 32 or more bytes spare shrinks it to size.
    void shrinkToFit();

    unsigned char* data; // the buffer; null while nothing was allocated
    int size;            // bytes written so far
    int capacity;        // bytes the buffer holds
    bool growable;       // true: the stream's own buffer, grown and released by it

protected:
    // Grows (when needed) for extra more bytes beyond size.
    bool makeRoom(long long extra);
    // As reserve for needed bytes (a growable stream only), but the bytes go
    // into a new block and the old one is left to the caller to release.
    bool moveToNewBlock(long long needed);
    bool put(const void* source, int length);
};

// A growable memory stream whose content is written out as one blob record.
class ZBOutBlob : public ZBOutMemStream {
public:
    ZBOutBlob();
    ~ZBOutBlob() override;
    // Flushes target, then writes kind, size and the bytes as one blob
    // record. False when the flush fails, when this stream or the target
    // already holds a status code (nothing is written then), or when a write
    // fails.
    bool writeTo(ZBOutStreamBase& target, int kind);
};

#endif
