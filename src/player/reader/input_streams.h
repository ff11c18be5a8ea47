// The movie reader's own input streams: a small interface (read, close)
// with a file stream, a memory stream and a stream that inflates the zlib
// body of a compressed movie from another stream; beside them the two
// whole-buffer zlib functions. zlib allocates through the allocation hooks.
#ifndef KLV_PLAYER_READER_INPUT_STREAMS_H
#define KLV_PLAYER_READER_INPUT_STREAMS_H

#include "base/zbx.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

typedef struct z_stream_s z_stream;

class ZFInStream {
public:
    ZFInStream() {}
    virtual ~ZFInStream() {}

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Copies up to length bytes into destination: the number delivered (0
    // to length), or -1 on an error or at the end where the stream says so.
    virtual int read(void* destination, int length) = 0;
    // Gives the stream's resource up; 0, or -1 when that fails.
    virtual int close() = 0;

private:
    ZFInStream(ZFInStream const&) = delete;
    ZFInStream& operator=(ZFInStream const&) = delete;
};

class ZFInFileStream : public ZFInStream {
public:
    FILE* file;       // the open file, or null
    uint8_t ownsFile; // close the file on close and on destruction

    // Over the caller's handle (never closed here), or without one: then a
    // file opened later is owned.
    explicit ZFInFileStream(FILE* file = nullptr);
    // Closes an owned open file.
    ~ZFInFileStream() override;

    // Closes the current file as close does, then opens the path for
    // reading (owned). False, with no file, for a null or empty path or
    // when it cannot be opened.
    bool open(wchar_t const* path);
    // zbx_fread's result: bytes read, or -1; -1 without a file, 0 for a
    // length below 1.
    int read(void* destination, int length) override;
    // Forgets the file, closing it when owned: zbx_fclose's result then,
    // else 0.
    int close() override;
};

class ZFInMemStream : public ZFInStream {
public:
    uint8_t const* data; // the bytes; released through the hooks when owned
    int32_t size;        // bytes of data
    uint8_t ownsData;    // release data on close and on destruction
    int32_t position;    // offset of the next byte

    // No data.
    ZFInMemStream();
    // Over size bytes at data, owned when owns is set (a block from the
    // allocation hooks then); position 0.
    ZFInMemStream(uint8_t const* data, int32_t size, bool owns);
    // Releases owned data.
    ~ZFInMemStream() override;

    // Over the caller's bytes (not owned), position 0.
    void setData(uint8_t const* data, int32_t size);
    // -1 once the position reaches the size, 0 for a length below 1,
    // otherwise the bytes left up to length, copied.
    int read(void* destination, int length) override;
    // Position and size 0; the data released when owned and forgotten. 0.
    int close() override;
};

class ZFInZStream : public ZFInStream {
public:
    // The size of the block the compressed bytes are read in.
    static constexpr int kBufferSize = 16384;

    ZFInStream* source;  // the compressed bytes; not owned; null when set-up failed or after close
    z_stream* inflater;  // owned (hooks), or null when set-up failed
    int32_t status;      // the last inflate result, or -1 after a source error
    uint8_t* buffer;     // kBufferSize bytes of input; owned (hooks)
    int32_t sourceEnded; // the source delivered its last byte

    // Prepares to inflate one zlib stream (header and checksum) from the
    // source. When a block or the inflater cannot be had, nothing is kept
    // and every read gives -1.
    explicit ZFInZStream(ZFInStream* source);
    // Ends the inflater, releases the block and the state.
    ~ZFInZStream() override;

    // Inflated bytes, up to length: 0 once the zlib stream has ended, -1
    // after corrupt data or a source error (and on every read after them).
    // A short count means one of these three happened or the source ran
    // dry; the next read tells which.
    int read(void* destination, int length) override;
    // Forgets the source. 0.
    int close() override;
};

// Inflates one complete zlib stream (header and checksum) of sourceLength
// bytes into the destinationLength bytes at destination. False when the
// data is not a complete stream, does not fit, or zlib fails. A stream
// that ends before filling the destination succeeds.
bool zfInflate(uint8_t const* source, int sourceLength, uint8_t* destination, int destinationLength);
// As zfInflate, but the stream must fill the destination exactly: one that
// ends short of it fails too.
bool zfInflateExact(uint8_t const* source, int sourceLength, uint8_t* destination, int destinationLength);

// Deflates sourceLength bytes at the level into at most capacity bytes at
// destination, as a zlib stream, or as raw deflate data when raw is set;
// *outLength receives the bytes written. False when zlib fails or the
// result does not fit (nothing is written past the capacity).
bool zfDeflate(uint8_t const* source, int sourceLength, uint8_t* destination, int capacity, int* outLength, int level,
               bool raw);

#endif
