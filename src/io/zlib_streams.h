// Deflate-compressed streams over zlib, and whole-buffer inflation.
//
// ZBOutZStream compresses everything written to it into a target stream;
// ZBInZStream decompresses what it reads from a source stream. zlib's memory
// comes from the allocation hooks. Failures become stream status codes:
//   kZBOSNoMemory       no memory, or zlib could not be set up
//   kZBOSNoTarget       an output stream without a target
//   kZBOSZlibBase + n   the compressor returned the zlib error code n
//   kZBOSStreamFailed   the target refused compressed bytes during write,
//                       or the source ran dry before the compressed data ended
//   kZBOSCorruptData    the decompressor rejected its input
//   kZBOSNoData         a read after the compressed stream ended
#ifndef KLV_IO_ZLIB_STREAMS_H
#define KLV_IO_ZLIB_STREAMS_H

#include "io/stream.h"

struct ZBZCompressor;
struct ZBZDecompressor;

// The zlib level of every compressed output: compressed movies and SVG
// documents, and the Flate streams of PDF documents. Their bytes are tags
// and path text whose numbers repeat, on which the higher levels follow
// match chains many times as long for files a few per cent smaller: the
// SVG document of 900,000 crowded columns at 8000 x 6000 (407 MB of text)
// deflated in 13 s at level 9, 3.9 s at 6 and 2.9 s at 5, to 19.9, 20.5
// and 21.1 MB; its PDF content (132 MB) in 4.5 s at 6 and 2.7 s at 5, 1.6 %
// larger. At 6 the compressed document cost half as much again as the
// plain one, at 5 a third.
constexpr int kZBOutputZLevel = 5;

// Compressing output stream. Small writes are gathered in a 4 KB staging
// buffer and compressed a block at a time; compressed bytes reach the target
// in writes of 16 KB, and only close (finish) writes a partial buffer.
class ZBOutZStream : public ZBOutStreamBase {
public:
    // A negative level means raw deflate (no zlib header or checksum) at the
    // level's absolute value; otherwise the zlib format at that level.
    // Without a target the status is kZBOSNoTarget and there is no
    // compressor.
    ZBOutZStream(ZBOutStreamBase* target, int level);
    // Finishes into the target as close does (when the status is 0 and a
    // target is attached), then releases the compressor.
    ~ZBOutZStream() override;

    // Closes (when there is a compressor), releases the compressor, clears
    // the counters and creates a new compressor when a target is still
    // attached; otherwise the status becomes kZBOSNoTarget. True.
    bool reset() override;
    // Pushes nothing; true.
    bool flush() override;
    // finish(Z_FINISH): the stream is complete in the target, which is then
    // detached (also on failure). False without compressor or target, with a
    // status set, when the target refuses the final bytes or its flush fails,
    // or when zlib does not reach the stream end.
    bool close() override;
    // False once the status is set; otherwise compresses the bytes (through
    // the staging buffer).
    bool write(const void* data, int length) override;
    // Bytes given to write so far.
    int getSentBytes() const override;

    // Compresses what is staged and drives zlib with flushMode until its
    // output is written; close uses Z_FINISH.
    bool finish(int flushMode);
    // Clears both counters and creates a new compressor for the current
    // target and level (no target: kZBOSNoTarget); a compressor the stream
    // had is released first, unfinished.
    void createCompressor();
    // Finishes when a target is attached and detaches it, then ends and
    // releases the compressor.
    void release();

    // Compressed bytes handed to the target so far.
    int deliveredBytes() const { return delivered; }

private:
    static const int kStagingSize = 4096;

    bool compressBlock(const unsigned char* data, int length);
    bool writeOutput(int count);
    void dropCompressor();

    ZBOutStreamBase* target; // receives the compressed bytes; not owned
    int level;               // zlib compression level, never negative
    bool raw;                // raw deflate: no header, no checksum
    ZBZCompressor* compressor; // zlib state, last result, 16 KB output buffer
    unsigned char staging[kStagingSize];
    int staged;    // bytes waiting in staging
    int accepted;  // bytes given to write so far
    int delivered; // compressed bytes handed to the target so far
};

// Decompressing input stream over a zlib-format source. It cannot tell,
// seek or measure; skipping reads and discards.
class ZBInZStream : public ZBInStreamBase {
public:
    // Without memory or a working decompressor the status is kZBOSNoMemory
    // and the source is forgotten.
    explicit ZBInZStream(ZBInStreamBase* source);
    ~ZBInZStream() override;

    // Forgets the source (which is not closed); reads afterwards fail with
    // kZBOSNoMemory. True.
    bool close() override;
    // Up to length decompressed bytes; may deliver fewer, also 0. The read
    // that reaches the end of the compressed stream returns the last bytes;
    // the next sets kZBOSNoData. Whenever a read sets or finds a status code
    // it returns -1 with length zero bytes (bytes decoded during that call
    // are discarded).
    int read(void* buffer, int length) override;
    // Decompressed bytes delivered so far.
    int getSentBytes() const override;
    // False; -1; -1.
    bool seek(int position) override;
    bool cantell() const override;
    int tell() const override;
    int length() const override;

protected:
    // Reads compressed bytes from the source: one read on it.
    virtual int _read(void* buffer, int length);

private:
    ZBInStreamBase* source;      // supplies the compressed bytes; not owned
    ZBZDecompressor* decompressor; // zlib state, last result, 16 KB input buffer
    int produced;                // decompressed bytes delivered so far
};

template <class T>
class ZBTArray;

// Inflates a whole zlib stream (raw deflate when raw) into output, which is
// emptied first and holds exactly the bytes produced on success. The stream
// must reach its end, raw or not (only an empty raw source is an empty
// stream); one that stops early fails. On failure the array is empty.
bool zbZUncompress(const void* source, int length, ZBTArray<unsigned char>& output, bool raw);
// The same with the elements of source (which may be output itself).
bool zbZUncompressArray(const ZBTArray<unsigned char>& source, ZBTArray<unsigned char>& output, bool raw);
// Inflates into a fixed buffer of capacity bytes with one call; *produced
// (when produced is not null) receives the bytes made. True when the whole
// stream ended inside the buffer.
bool zbZUncompressTo(const void* source, int length, void* destination, int capacity, int* produced, bool raw);

#endif
