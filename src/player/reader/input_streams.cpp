/*
 * Delivers the bytes of a movie from a file, a block of memory or a zlib stream, and inflates or
 * deflates whole buffers in one call. The three streams share read and close; ZFInZStream pulls
 * its compressed bytes from another stream in blocks, so it can sit on either of the others. It
 * borrows that stream, which has to stay alive while it is read from. Each z_stream passes through
 * useHooks before zlib's init call, so zlib's own memory comes from the allocation hooks and
 * returns to them.
 */
#include "player/reader/input_streams.h"

#include "base/checked_size.h"

#include <cstring>

#include <zlib.h>

namespace {

// The zlib version the stream state is set up for; zlib accepts any 1.x.
char const kZlibVersion[] = "1.2.6";

voidpf zAlloc(voidpf, uInt items, uInt size)
{
    // When zbBlockSize refuses the pair of count and item size, Z_NULL makes zlib report that it
    // is out of memory.
    size_t bytes;
    if (!zbBlockSize(items, size, 0, &bytes))
        return Z_NULL;
    return zbx_malloc_hook(bytes);
}

void zFree(voidpf, voidpf block)
{
    zbx_free_hook(block);
}

void useHooks(z_stream& z)
{
    // The init functions look at the allocator and input fields, so the state is cleared first and
    // given the hooks afterwards.
    memset(&z, 0, sizeof z);
    z.zalloc = zAlloc;
    z.zfree = zFree;
    z.opaque = Z_NULL;
}

} // namespace

// ---------------------------------------------------------------------------
// ZFInFileStream
// ---------------------------------------------------------------------------

ZFInFileStream::ZFInFileStream(FILE* file_) : file(file_), ownsFile(file_ ? 0 : 1) {}

ZFInFileStream::~ZFInFileStream()
{
    if (file && ownsFile)
        zbx_fclose(file);
    file = nullptr;
}

bool ZFInFileStream::open(wchar_t const* path)
{
    // An earlier file goes first, even when the new path is then refused.
    close();
    if (!path || !*path)
        return false;
    file = zbx_fopen_rb(path);
    // Set even when opening failed: close and the destructor test file as well, so nothing is
    // closed then.
    ownsFile = 1;
    return file != nullptr;
}

int ZFInFileStream::read(void* destination, int length)
{
    if (!file)
        return -1;
    if (length < 1)
        return 0;
    return zbx_fread(destination, size_t(length), file);
}

int ZFInFileStream::close()
{
    // The member is cleared before the handle is closed, so a second close or the destructor
    // cannot close it twice.
    FILE* held = file;
    file = nullptr;
    if (!held || !ownsFile)
        return 0;
    return zbx_fclose(held);
}

// ---------------------------------------------------------------------------
// ZFInMemStream
// ---------------------------------------------------------------------------

ZFInMemStream::ZFInMemStream() : data(nullptr), size(0), ownsData(0), position(0) {}

ZFInMemStream::ZFInMemStream(uint8_t const* data_, int32_t size_, bool owns)
    : data(data_), size(size_), ownsData(owns ? 1 : 0), position(0)
{
}

ZFInMemStream::~ZFInMemStream()
{
    close();
}

void ZFInMemStream::setData(uint8_t const* data_, int32_t size_)
{
    // Passing the block already held does not release it; the stream just stops owning it, and
    // freeing it falls to the caller.
    if (ownsData && data && data != data_)
        zbx_free_hook(const_cast<uint8_t*>(data));
    data = data_;
    size = size_;
    ownsData = 0;
    position = 0;
}

int ZFInMemStream::read(void* destination, int length)
{
    // The end is tested before the length, so a read of 0 bytes there gives -1. With size 10 and
    // position 8, a read of 5 copies 2 bytes and the next read gives -1.
    if (position >= size)
        return -1;
    if (length < 1)
        return 0;
    int left = size - position;
    int n = length < left ? length : left;
    memcpy(destination, data + position, size_t(n));
    position += n;
    return n;
}

int ZFInMemStream::close()
{
    position = 0;
    size = 0;
    if (ownsData && data)
        zbx_free_hook(const_cast<uint8_t*>(data));
    data = nullptr;
    ownsData = 0;
    return 0;
}

// ---------------------------------------------------------------------------
// ZFInZStream
// ---------------------------------------------------------------------------

ZFInZStream::ZFInZStream(ZFInStream* source_)
    : source(source_), inflater(nullptr), status(Z_OK), buffer(nullptr), sourceEnded(0)
{
    // Both blocks are requested before either is checked, so the one failure path below covers
    // each mix of what was obtained.
    z_stream* z = static_cast<z_stream*>(zbx_malloc_hook(sizeof(z_stream)));
    uint8_t* block = static_cast<uint8_t*>(zbx_malloc_hook(kBufferSize));
    if (z)
        useHooks(*z);
    status = z && block ? inflateInit_(z, kZlibVersion, int(sizeof(z_stream))) : Z_MEM_ERROR;
    if (status != Z_OK) {
        if (z)
            zbx_free_hook(z);
        if (block)
            zbx_free_hook(block);
        source = nullptr;
        return;
    }
    inflater = z;
    buffer = block;
}

ZFInZStream::~ZFInZStream()
{
    source = nullptr;
    if (inflater) {
        // inflateEnd gives zlib's inner state back through the hooks stored in the z_stream, so it
        // must run before that block is freed.
        inflateEnd(inflater);
        zbx_free_hook(inflater);
        inflater = nullptr;
    }
    if (buffer)
        zbx_free_hook(buffer);
    buffer = nullptr;
}

int ZFInZStream::read(void* destination, int length)
{
    // Failures stick. The call that meets one still returns the bytes it had produced, and -1
    // starts with the next call.
    if (!inflater || !source || status == Z_DATA_ERROR || status == -1)
        return -1;
    if (status == Z_STREAM_END)
        return 0;
    if (length < 0)
        length = 0;
    z_stream& z = *inflater;
    z.next_out = static_cast<Bytef*>(destination);
    z.avail_out = uInt(length);
    while (z.avail_out > 0) {
        // Input left over from an earlier call is used up before the source is asked again;
        // next_in and avail_in carry it between calls.
        if (z.avail_in == 0 && !sourceEnded) {
            int n = source->read(buffer, kBufferSize);
            if (n < 1) {
                sourceEnded = 1;
                if (n < 0) {
                    status = -1;
                    break;
                }
            } else {
                // A source that claims more than it was asked for is not
                // believed beyond the block.
                z.next_in = buffer;
                z.avail_in = uInt(n < kBufferSize ? n : kBufferSize);
            }
        }
        // Once the source has ended, inflate runs one more time without new input to hand out what
        // it still holds; then the loop must stop, as nothing more can arrive.
        bool last = sourceEnded != 0;
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK || last)
            break;
    }
    int produced = length - int(z.avail_out);
    z.next_out = Z_NULL;
    z.avail_out = 0;
    return produced < 0 ? -1 : produced;
}

int ZFInZStream::close()
{
    // The source is not closed, and the inflater and its block stay until destruction; read gives
    // -1 from here on.
    source = nullptr;
    return 0;
}

// ---------------------------------------------------------------------------
// Whole buffers
// ---------------------------------------------------------------------------

namespace {

// Inflates the whole stream; *produced receives the bytes written.
bool inflateWhole(uint8_t const* source, int sourceLength, uint8_t* destination, int destinationLength,
                  size_t* produced)
{
    *produced = 0;
    if (sourceLength < 0 || destinationLength < 0)
        return false;
    z_stream z;
    useHooks(z);
    if (inflateInit_(&z, kZlibVersion, int(sizeof(z_stream))) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(source);
    z.avail_in = uInt(sourceLength);
    z.next_out = destination;
    z.avail_out = uInt(destinationLength);
    int result;
    // Z_OK means progress was made. When input or room runs out, zlib answers Z_BUF_ERROR, which
    // ends the loop as a failure.
    do {
        result = inflate(&z, Z_NO_FLUSH);
    } while (result == Z_OK);
    *produced = size_t(destinationLength) - z.avail_out;
    bool ended = inflateEnd(&z) == Z_OK;
    return result == Z_STREAM_END && ended;
}

} // namespace

bool zfInflate(uint8_t const* source, int sourceLength, uint8_t* destination, int destinationLength)
{
    size_t produced;
    return inflateWhole(source, sourceLength, destination, destinationLength, &produced);
}

bool zfInflateExact(uint8_t const* source, int sourceLength, uint8_t* destination, int destinationLength)
{
    size_t produced;
    // A stream of 90 bytes for a destination of 100 passes zfInflate but fails here.
    return inflateWhole(source, sourceLength, destination, destinationLength, &produced)
           && produced == size_t(destinationLength);
}

bool zfDeflate(uint8_t const* source, int sourceLength, uint8_t* destination, int capacity, int* outLength, int level,
               bool raw)
{
    if (sourceLength < 0 || capacity < 0)
        return false;
    z_stream z;
    useHooks(z);
    // Negative window bits ask zlib for deflate data without header and checksum.
    int init = raw ? deflateInit2_(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY, kZlibVersion, int(sizeof(z_stream)))
                   : deflateInit_(&z, level, kZlibVersion, int(sizeof(z_stream)));
    if (init != Z_OK)
        return false;
    // One byte in and one byte out per call: the deflater never sees a
    // window that could pass the end of either buffer.
    z.next_in = const_cast<Bytef*>(source);
    z.next_out = destination;
    bool ok = true;
    while (z.total_in < uLong(sourceLength) && z.total_out < uLong(capacity)) {
        // Set again even if the deflater took nothing last time: next_in moves only over bytes
        // taken, so none is lost or fed twice.
        z.avail_in = 1;
        z.avail_out = 1;
        int result = deflate(&z, Z_NO_FLUSH);
        if (result != Z_OK) {
            ok = false;
            break;
        }
    }
    z.avail_in = 0;
    bool ended = false;
    // Input that did not fit cannot be finished: the result would lose it.
    if (ok && z.total_in < uLong(sourceLength))
        ok = false;
    while (ok && !ended) {
        // Room is checked before each output byte, so a result of exactly the capacity succeeds
        // and one byte more fails.
        if (z.total_out >= uLong(capacity)) {
            ok = false;
            break;
        }
        z.avail_out = 1;
        int result = deflate(&z, Z_FINISH);
        if (result == Z_STREAM_END)
            ended = true;
        else if (result != Z_OK)
            ok = false;
    }
    uLong total = z.total_out;
    // Runs after a failure too, since the deflater's memory has to go back; outLength is left
    // untouched then.
    bool closed = deflateEnd(&z) == Z_OK;
    if (!ok || !ended || !closed)
        return false;
    if (outLength)
        *outLength = int(total);
    return true;
}
