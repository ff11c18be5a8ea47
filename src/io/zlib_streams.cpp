// zlib streams and whole-buffer inflation.
#include "io/zlib_streams.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include <zlib.h>

#include "base/checked_size.h"
#include "base/run_budget.h"
#include "base/tarray.h"
#include "base/zbx.h"

namespace {

// Compressed bytes move in blocks of this size: the compressor's output
// buffer and the decompressor's input buffer.
constexpr int kBufferSize = 16384;

// zlib's memory goes through the allocation hooks; its item count times item
// size is checked like every other block size.
voidpf zAlloc(voidpf, uInt items, uInt size)
{
    size_t bytes;
    if (!zbBlockSize(items, size, 0, &bytes))
        return Z_NULL;
    return zbx_malloc_hook(bytes);
}

void zFree(voidpf, voidpf block)
{
    zbx_free_hook(block);
}

void useHooks(z_stream* z)
{
    z->zalloc = zAlloc;
    z->zfree = zFree;
    z->opaque = Z_NULL;
}

inline void addWrapped(int* counter, int n)
{
    *counter = static_cast<int>(static_cast<uint32_t>(*counter) + static_cast<uint32_t>(n));
}

} // namespace

// zlib's state, the result of the last zlib call and the output buffer.
struct ZBZCompressor {
    z_stream z;
    int last;
    unsigned char* out; // kBufferSize bytes from the allocation hook
};

// zlib's state, the result of the last zlib call, the input buffer and
// whether the source has run dry.
struct ZBZDecompressor {
    z_stream z;
    int last;
    unsigned char* in; // kBufferSize bytes from the allocation hook
    bool exhausted;
};

// ---------------------------------------------------------------------------
// ZBOutZStream
// ---------------------------------------------------------------------------

ZBOutZStream::ZBOutZStream(ZBOutStreamBase* out, int compression)
    : target(out), level(0), raw(false), compressor(nullptr), staged(0), accepted(0), delivered(0)
{
    if (compression < 0) {
        raw = true;
        // The most negative int has no positive twin; zlib refuses it anyway.
        level = compression == INT_MIN ? INT_MAX : -compression;
    } else {
        level = compression;
    }
    createCompressor();
}

ZBOutZStream::~ZBOutZStream()
{
    if (isOK() && target)
        close();
    dropCompressor();
}

void ZBOutZStream::createCompressor()
{
    dropCompressor(); // a compressor made earlier is replaced, not leaked
    staged = 0;       // its pending bytes go with it
    accepted = 0;
    delivered = 0;
    if (!target) {
        setError(kZBOSNoTarget);
        return;
    }
    ZBZCompressor* c = static_cast<ZBZCompressor*>(zbx_malloc_hook(sizeof(ZBZCompressor)));
    if (!c) {
        setError(kZBOSNoMemory);
        return;
    }
    memset(c, 0, sizeof *c);
    c->out = static_cast<unsigned char*>(zbx_malloc_hook(kBufferSize));
    if (!c->out) {
        zbx_free_hook(c);
        setError(kZBOSNoMemory);
        return;
    }
    useHooks(&c->z);
    if (raw)
        c->last = deflateInit2(&c->z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    else
        c->last = deflateInit(&c->z, level);
    if (c->last != Z_OK) {
        zbx_free_hook(c->out);
        zbx_free_hook(c);
        setError(kZBOSNoMemory);
        return;
    }
    c->z.next_out = c->out;
    c->z.avail_out = kBufferSize;
    compressor = c;
}

void ZBOutZStream::dropCompressor()
{
    if (!compressor)
        return;
    deflateEnd(&compressor->z);
    zbx_free_hook(compressor->out);
    zbx_free_hook(compressor);
    compressor = nullptr;
}

bool ZBOutZStream::writeOutput(int count)
{
    if (!target->write(compressor->out, count)) {
        compressor->last = Z_ERRNO;
        return false;
    }
    addWrapped(&delivered, count);
    compressor->z.next_out = compressor->out;
    compressor->z.avail_out = kBufferSize;
    return true;
}

bool ZBOutZStream::compressBlock(const unsigned char* data, int length)
{
    z_stream& z = compressor->z;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(length);
    while (z.avail_in > 0) {
        // A block compressed is a step of the chart's budget; one passed
        // ends the stream as memory running out does.
        if (!zbBudgetStep()) {
            setError(kZBOSNoMemory);
            break;
        }
        // While streaming, only full output buffers go to the target.
        if (z.avail_out == 0 && !writeOutput(kBufferSize)) {
            setError(kZBOSZlibBase + Z_ERRNO);
            break;
        }
        int result = deflate(&z, Z_NO_FLUSH);
        compressor->last = result;
        if (z.avail_in == 0)
            break;
        if (result != Z_OK) {
            setError(kZBOSZlibBase + result);
            break;
        }
    }
    z.next_in = Z_NULL;
    z.avail_in = 0;
    return isOK();
}

bool ZBOutZStream::write(const void* data, int length)
{
    if (!isOK())
        return false;
    if (length <= 0)
        return true;
    if (!compressor || !target) {
        // Closed (or never set up): the bytes could go nowhere.
        setError(kZBOSNoTarget);
        return false;
    }
    addWrapped(&accepted, length);
    const unsigned char* p = static_cast<const unsigned char*>(data);
    // Compared as what fits, not as a sum: staged + length can pass INT_MAX.
    if (length <= kStagingSize - staged) {
        memcpy(staging + staged, p, static_cast<size_t>(length));
        staged += length;
        return true;
    }
    int fill = kStagingSize - staged;
    memcpy(staging + staged, p, static_cast<size_t>(fill));
    p += fill;
    length -= fill;
    staged = 0;
    if (!compressBlock(staging, kStagingSize))
        return false;
    // Long writes skip the staging buffer a block at a time.
    while (length >= kStagingSize) {
        if (!compressBlock(p, kStagingSize))
            return false;
        p += kStagingSize;
        length -= kStagingSize;
    }
    memcpy(staging, p, static_cast<size_t>(length));
    staged = length;
    return true;
}

bool ZBOutZStream::finish(int flushMode)
{
    if (!compressor || !target)
        return false;
    if (!isOK()) {
        target = nullptr;
        return false;
    }
    if (staged > 0) {
        int n = staged;
        staged = 0;
        if (!compressBlock(staging, n)) {
            target = nullptr;
            return false;
        }
    }
    z_stream& z = compressor->z;
    z.avail_in = 0;
    bool done = false;
    for (;;) {
        int pending = kBufferSize - static_cast<int>(z.avail_out);
        // A target that refuses the final bytes makes close fail; the status
        // stays as it was, so only the result tells.
        if (pending > 0 && !writeOutput(pending)) {
            target = nullptr;
            return false;
        }
        if (done)
            break;
        int result = deflate(&z, flushMode);
        if (result == Z_BUF_ERROR)
            result = Z_OK; // no progress possible: not an error by itself
        compressor->last = result;
        if (result != Z_OK && result != Z_STREAM_END)
            break;
        if (result == Z_STREAM_END || z.avail_out != 0)
            done = true;
    }
    bool flushed = target->flush();
    target = nullptr;
    if (!flushed)
        return false;
    if (compressor->last == Z_STREAM_END)
        return true;
    setError(kZBOSZlibBase + compressor->last);
    return false;
}

bool ZBOutZStream::close()
{
    return finish(Z_FINISH);
}

bool ZBOutZStream::reset()
{
    if (compressor) {
        close();
        dropCompressor();
    }
    staged = 0;
    accepted = 0;
    delivered = 0;
    // After a close the target is gone, so only a stream whose set-up failed
    // with its target given gets a new compressor here.
    if (target)
        createCompressor();
    else
        setError(kZBOSNoTarget);
    return true;
}

void ZBOutZStream::release()
{
    if (target) {
        finish(Z_FINISH);
        target = nullptr;
    }
    dropCompressor();
}

bool ZBOutZStream::flush()
{
    return true;
}

int ZBOutZStream::getSentBytes() const
{
    return accepted;
}

// ---------------------------------------------------------------------------
// ZBInZStream
// ---------------------------------------------------------------------------

ZBInZStream::ZBInZStream(ZBInStreamBase* in) : source(in), decompressor(nullptr), produced(0)
{
    ZBZDecompressor* d = static_cast<ZBZDecompressor*>(zbx_malloc_hook(sizeof(ZBZDecompressor)));
    if (d) {
        memset(d, 0, sizeof *d);
        d->in = static_cast<unsigned char*>(zbx_malloc_hook(kBufferSize));
        useHooks(&d->z);
        if (d->in && inflateInit(&d->z) == Z_OK) {
            decompressor = d;
            return;
        }
        if (d->in)
            zbx_free_hook(d->in);
        zbx_free_hook(d);
    }
    source = nullptr;
    setError(kZBOSNoMemory);
}

ZBInZStream::~ZBInZStream()
{
    if (!decompressor)
        return;
    inflateEnd(&decompressor->z);
    zbx_free_hook(decompressor->in);
    zbx_free_hook(decompressor);
}

bool ZBInZStream::close()
{
    source = nullptr;
    return true;
}

int ZBInZStream::_read(void* buffer, int length)
{
    return source->read(buffer, length);
}

int ZBInZStream::read(void* buffer, int length)
{
    if (length < 1)
        return 0;
    if (!decompressor || !source) {
        setError(kZBOSNoMemory);
        memset(buffer, 0, static_cast<size_t>(length));
        return -1;
    }
    ZBZDecompressor& d = *decompressor;
    if (d.last == Z_STREAM_END) {
        setError(kZBOSNoData);
        memset(buffer, 0, static_cast<size_t>(length));
        return -1;
    }
    if (d.last != Z_OK) {
        // An earlier read failed and left its code in the status.
        memset(buffer, 0, static_cast<size_t>(length));
        return -1;
    }
    z_stream& z = d.z;
    z.next_out = static_cast<Bytef*>(buffer);
    z.avail_out = static_cast<uInt>(length);
    for (;;) {
        if (z.avail_in == 0 && !d.exhausted) {
            int got = _read(d.in, kBufferSize);
            if (got < 1) {
                // The source ended before the compressed data did.
                d.exhausted = true;
                d.last = Z_ERRNO;
                setError(kZBOSStreamFailed);
                break;
            }
            z.next_in = d.in;
            z.avail_in = static_cast<uInt>(got);
        }
        int result = inflate(&z, Z_NO_FLUSH);
        if (result == Z_BUF_ERROR)
            result = Z_OK; // no progress this call; more input decides
        d.last = result;
        if (result != Z_OK || d.exhausted || z.avail_out == 0)
            break;
    }
    int made = length - static_cast<int>(z.avail_out);
    z.next_out = Z_NULL;
    z.avail_out = 0;
    // Corrupt input must not read as a clean, short stream: the status
    // carries it, and the bytes decoded before the fault are not delivered.
    if (d.last != Z_OK && d.last != Z_STREAM_END && d.last != Z_ERRNO)
        setError(d.last == Z_MEM_ERROR ? kZBOSNoMemory : kZBOSCorruptData);
    if (!isOK()) {
        memset(buffer, 0, static_cast<size_t>(length));
        return -1;
    }
    addWrapped(&produced, made);
    return made;
}

int ZBInZStream::getSentBytes() const
{
    return produced;
}

bool ZBInZStream::seek(int)
{
    return false;
}

bool ZBInZStream::cantell() const
{
    return false;
}

int ZBInZStream::tell() const
{
    return -1;
}

int ZBInZStream::length() const
{
    return -1;
}

// ---------------------------------------------------------------------------
// Whole-buffer inflation
// ---------------------------------------------------------------------------

bool zbZUncompressTo(const void* source, int length, void* destination, int capacity, int* produced, bool raw)
{
    if (produced)
        *produced = 0;
    if (!source || length <= 0) {
        if (raw)
            return true;
        source = nullptr;
        length = 0;
    }
    z_stream z;
    memset(&z, 0, sizeof z);
    useHooks(&z);
    if ((raw ? inflateInit2(&z, -15) : inflateInit(&z)) != Z_OK)
        return false;
    z.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    z.avail_in = static_cast<uInt>(length);
    z.next_out = static_cast<Bytef*>(destination);
    z.avail_out = destination && capacity > 0 ? static_cast<uInt>(capacity) : 0;
    int result = inflate(&z, Z_FINISH);
    if (result == Z_STREAM_END && produced)
        *produced = static_cast<int>(z.total_out);
    inflateEnd(&z);
    return result == Z_STREAM_END;
}

namespace {

// Output space added per inflate round.
constexpr int kInflateStep = 8192;

// Gives the array kInflateStep more elements, growing its storage as every
// ZBTArray grows (8, then by half, at least to the need). False when the
// count would pass INT_MAX or no memory is left.
bool growForInflate(ZBTArray<unsigned char>& output)
{
    if (output.count > INT_MAX - kInflateStep)
        return false;
    int needed = output.count + kInflateStep;
    if (needed > output.capacity) {
        int capacity;
        if (!zbArrayGrowCapacity(output.capacity, needed - 1, INT_MAX, &capacity))
            return false;
        void* block = zbx_realloc_hook(output.data, static_cast<size_t>(capacity));
        if (!block)
            return false;
        output.data = static_cast<unsigned char*>(block);
        output.capacity = capacity;
    }
    output.count = needed;
    return true;
}

} // namespace

bool zbZUncompress(const void* source, int length, ZBTArray<unsigned char>& output, bool raw)
{
    output.clear();
    if (!source || length < 0)
        length = 0;
    if (length == 0) {
        if (raw)
            return true;
        source = nullptr;
    }
    z_stream z;
    memset(&z, 0, sizeof z);
    useHooks(&z);
    if ((raw ? inflateInit2(&z, -15) : inflateInit(&z)) != Z_OK)
        return false;
    z.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    z.avail_in = static_cast<uInt>(length);
    bool done = false;
    bool failed = false;
    while (!done && !failed) {
        int start = output.count;
        if (!growForInflate(output)) {
            failed = true;
            break;
        }
        z.next_out = output.data + start;
        z.avail_out = kInflateStep;
        // Only the stream's end completes it, raw or not: input that is all
        // taken may still hold output for the next step, and a stream that
        // stops before its end (zlib then makes no progress) is cut short.
        while (z.avail_out > 0) {
            int result = inflate(&z, Z_NO_FLUSH);
            if (result == Z_STREAM_END) {
                done = true;
                break;
            }
            if (result != Z_OK) {
                failed = true;
                break;
            }
        }
    }
    inflateEnd(&z);
    if (failed) {
        output.clear();
        return false;
    }
    output.count -= static_cast<int>(z.avail_out);
    if (output.count == 0)
        output.clear();
    return true;
}

bool zbZUncompressArray(const ZBTArray<unsigned char>& source, ZBTArray<unsigned char>& output, bool raw)
{
    if (&source != &output)
        return zbZUncompress(source.data, source.count, output, raw);
    // Inflating an array into itself: the compressed bytes are taken out of
    // the array first, since emptying the output would release them.
    unsigned char* compressed = output.data;
    int length = output.count;
    output.data = nullptr;
    output.count = 0;
    output.capacity = 0;
    bool ok = zbZUncompress(compressed, length, output, raw);
    zbx_free_hook(compressed);
    return ok;
}
