// Memory streams and blob records.
#include "io/memory_streams.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "base/checked_size.h"
#include "base/decode_budget.h"
#include "base/tarray.h"
#include "base/zbx.h"

namespace {

// Payloads read from a stream that cannot tell its length are taken in
// pieces of this size, so storage follows the bytes that really arrive.
constexpr int kPiece = 1 << 20;

// The smallest buffer a growable output stream allocates.
constexpr int kMinCapacity = 32;

// The capacity a growing output buffer takes: a quarter more, else the need
// but at least kMinCapacity; never above INT_MAX.
long long grownCapacity(int capacity, long long needed)
{
    long long grown = static_cast<long long>(capacity) + capacity / 4;
    if (grown < needed)
        grown = needed < kMinCapacity ? kMinCapacity : needed;
    return grown > INT_MAX ? INT_MAX : grown;
}

} // namespace

// ---------------------------------------------------------------------------
// ZBInMemStream
// ---------------------------------------------------------------------------

ZBInMemStream::ZBInMemStream() : data(nullptr), size(0), ownedData(nullptr), position(0) {}

ZBInMemStream::ZBInMemStream(const void* bytes, int count) : ZBInMemStream()
{
    take(bytes, count, nullptr);
    if (!bytes || count < 1)
        status = kZBOSNoData;
}

ZBInMemStream::ZBInMemStream(const ZBTArray<unsigned char>& array) : ZBInMemStream(array.data, array.count) {}

ZBInMemStream::ZBInMemStream(const void* bytes, int count, bool owned) : ZBInMemStream()
{
    take(bytes, count, owned ? const_cast<void*>(bytes) : nullptr);
}

ZBInMemStream::~ZBInMemStream()
{
    if (ownedData)
        zbx_free_hook(ownedData);
}

void ZBInMemStream::take(const void* bytes, int count, void* owned)
{
    data = static_cast<const unsigned char*>(bytes);
    // Without a block there is nothing to read, whatever size was claimed.
    size = bytes && count > 0 ? count : 0;
    ownedData = owned;
    position = 0;
}

void ZBInMemStream::attach(const void* bytes, int count)
{
    close();
    take(bytes, count, nullptr);
    status = bytes && count >= 1 ? kZBOSOk : kZBOSNoData;
}

void ZBInMemStream::attach(void* bytes, int count, bool owned)
{
    close();
    take(bytes, count, owned ? bytes : nullptr);
    status = kZBOSOk;
}

bool ZBInMemStream::close()
{
    if (ownedData)
        zbx_free_hook(ownedData);
    ownedData = nullptr;
    data = nullptr;
    size = 0;
    position = 0;
    return true;
}

int ZBInMemStream::read(void* buffer, int length)
{
    if (length < 1)
        return 0;
    int remaining = size - position;
    if (remaining <= 0) {
        setError(kZBOSNoData);
        memset(buffer, 0, static_cast<size_t>(length));
        return -1;
    }
    int n = length < remaining ? length : remaining;
    memcpy(buffer, data + position, static_cast<size_t>(n));
    position += n;
    return n;
}

bool ZBInMemStream::readWidth(void* out, int width)
{
    if (size - position < width) {
        setError(kZBOSNoData);
        memset(out, 0, static_cast<size_t>(width));
        return false;
    }
    memcpy(out, data + position, static_cast<size_t>(width));
    position += width;
    return true;
}

bool ZBInMemStream::readUByte(void* out)
{
    return readWidth(out, 1);
}

bool ZBInMemStream::read2Bytes(void* out)
{
    return readWidth(out, 2);
}

bool ZBInMemStream::read4Bytes(void* out)
{
    return readWidth(out, 4);
}

bool ZBInMemStream::read8Bytes(void* out)
{
    return readWidth(out, 8);
}

bool ZBInMemStream::read16Bytes(void* out)
{
    return readWidth(out, 16);
}

int ZBInMemStream::skip(int count)
{
    if (count < 1)
        return 0;
    int remaining = size - position;
    int n = count < remaining ? count : remaining;
    position += n;
    return n;
}

int ZBInMemStream::getSentBytes() const
{
    return position;
}

bool ZBInMemStream::seek(int to)
{
    if (to < 0 || to > size)
        return false;
    position = to;
    return true;
}

bool ZBInMemStream::cantell() const
{
    return true;
}

int ZBInMemStream::tell() const
{
    return position;
}

long long ZBInMemStream::tell64() const
{
    return position;
}

int ZBInMemStream::length() const
{
    return size;
}

long long ZBInMemStream::length64() const
{
    return size;
}

int ZBInMemStream::readLinePart(void* buffer, int limit)
{
    if (position >= size)
        return -1;
    if (limit < 1)
        return 0;
    int remaining = size - position;
    int n = remaining < limit ? remaining : limit;
    const void* feed = memchr(data + position, '\n', static_cast<size_t>(n));
    if (feed)
        n = static_cast<int>(static_cast<const unsigned char*>(feed) - (data + position)) + 1;
    memcpy(buffer, data + position, static_cast<size_t>(n));
    position += n;
    return n;
}

// ---------------------------------------------------------------------------
// ZBInBlob
// ---------------------------------------------------------------------------

ZBInBlob::ZBInBlob()
{
    status = kZBOSNoData;
}

ZBInBlob::~ZBInBlob() {}

namespace {

// The code a reader passes on when its source failed: the source's own, or
// "no data" when the source failed without naming a cause.
ZBOSError failureOf(const ZBInStreamBase& source)
{
    ZBOSError code = source.getError();
    return code != kZBOSOk ? code : kZBOSNoData;
}

} // namespace

bool ZBInBlob::readFrom(ZBInStreamBase& source, int* kind)
{
    return readFrom(source, kind, nullptr);
}

bool ZBInBlob::readFrom(ZBInStreamBase& source, int* kind, ZBDecodeBudget* budget)
{
    if (kind)
        *kind = 0;
    int32_t recordKind;
    int32_t length;
    if (!source.isOK() || !zbReadLE32(source, &recordKind) || !zbReadLE32(source, &length)) {
        setError(failureOf(source));
        return false;
    }
    // A record the blob rejects replaces whatever the blob said before: the
    // status describes this record.
    long long left = zbBytesLeft(source);
    if (length < 0 || (left >= 0 && length > left)) {
        status = kZBOSMalformed;
        return false;
    }
    if (budget && !budget->take(uint64_t(length))) {
        status = kZBOSOverBudget;
        return false;
    }
    // A source that cannot tell its length gets no block larger than one
    // piece before the bytes show up.
    int held = left < 0 && length > kPiece ? kPiece : length;
    unsigned char* block = static_cast<unsigned char*>(zbx_malloc_hook(held > 0 ? size_t(held) : 1));
    if (!block) {
        status = kZBOSNoMemory;
        return false;
    }
    int filled = 0;
    ZBOSError failure = kZBOSOk;
    while (filled < length) {
        if (filled == held) {
            int grown = length - held > kPiece ? held + kPiece : length;
            void* larger = zbx_realloc_hook(block, static_cast<size_t>(grown));
            if (!larger) {
                failure = kZBOSNoMemory;
                break;
            }
            block = static_cast<unsigned char*>(larger);
            held = grown;
        }
        int want = held - filled;
        int got = source.read(block + filled, want);
        if (got > 0)
            filled += got;
        if (got != want) {
            failure = failureOf(source);
            break;
        }
    }
    // A short record leaves the blob with the bytes that did arrive, never
    // with a tail of uninitialised memory.
    attach(block, filled, true);
    if (failure != kZBOSOk) {
        status = failure;
        return false;
    }
    if (kind)
        *kind = recordKind;
    return true;
}

bool ZBInBlob::readFromMem(ZBInMemStream& source, int* kind)
{
    int32_t recordKind;
    if (!source.isOK() || !zbReadLE32(source, &recordKind)) {
        setError(failureOf(source));
        return false;
    }
    if (kind)
        *kind = recordKind;
    int32_t length;
    if (!zbReadLE32(source, &length)) {
        setError(failureOf(source));
        return false;
    }
    if (length < 0) {
        status = kZBOSMalformed;
        return false;
    }
    if (static_cast<long long>(source.position) + length > source.size) {
        source.setError(kZBOSNoData);
        setError(kZBOSNoData);
        return false;
    }
    const unsigned char* bytes = source.data + source.position;
    source.position += length;
    close();
    take(bytes, length, nullptr);
    status = kZBOSOk;
    return true;
}

int ZBInBlob::skipRecord(ZBInStreamBase& source)
{
    int32_t kind;
    int32_t length;
    if (!source.isOK() || !zbReadLE32(source, &kind) || !zbReadLE32(source, &length))
        return 0;
    if (length < 0 || length > INT_MAX - 8)
        return 0;
    if (source.skip(length) != length)
        return 0;
    return length + 8;
}

int ZBInBlob::skipRecord(ZBInMemStream& source)
{
    return skipRecord(static_cast<ZBInStreamBase&>(source));
}

// ---------------------------------------------------------------------------
// ZBOutMemStream
// ---------------------------------------------------------------------------

ZBOutMemStream::ZBOutMemStream() : data(nullptr), size(0), capacity(0), growable(true) {}

ZBOutMemStream::ZBOutMemStream(int initialCapacity) : ZBOutMemStream()
{
    if (initialCapacity >= 1) {
        data = static_cast<unsigned char*>(zbx_malloc_hook(static_cast<size_t>(initialCapacity)));
        if (data)
            capacity = initialCapacity;
    }
}

ZBOutMemStream::ZBOutMemStream(void* buffer, int bufferCapacity)
    : data(nullptr), size(0), capacity(0), growable(false)
{
    if (buffer && bufferCapacity >= 1) {
        data = static_cast<unsigned char*>(buffer);
        capacity = bufferCapacity;
    }
}

ZBOutMemStream::~ZBOutMemStream()
{
    if (growable && data)
        zbx_free_hook(data);
}

bool ZBOutMemStream::reserve(int needed)
{
    if (!growable) {
        setError(kZBOSNoRoom);
        return false;
    }
    long long grown = grownCapacity(capacity, needed);
    if (grown < 1)
        return true; // nothing asked for
    size_t bytes;
    void* block = nullptr;
    if (zbBlockSize(grown, 1, 0, &bytes))
        block = zbx_realloc_hook(data, bytes);
    if (!block) {
        setError(kZBOSNoMemory);
        return false;
    }
    data = static_cast<unsigned char*>(block);
    capacity = static_cast<int>(grown);
    return true;
}

bool ZBOutMemStream::makeRoom(long long extra)
{
    long long needed = static_cast<long long>(size) + extra;
    if (needed <= capacity)
        return true;
    if (needed > INT_MAX) {
        // Beyond what size can count: no fixed buffer is that large, and no
        // growable one may become so.
        setError(growable ? kZBOSNoMemory : kZBOSNoRoom);
        return false;
    }
    return reserve(static_cast<int>(needed));
}

bool ZBOutMemStream::put(const void* source, int length)
{
    // Bytes taken from this stream's own buffer move with it when it grows.
    uintptr_t at = reinterpret_cast<uintptr_t>(source);
    uintptr_t first = reinterpret_cast<uintptr_t>(data);
    bool own = data && at >= first && at < first + static_cast<uintptr_t>(capacity);
    if (!makeRoom(length))
        return false;
    if (own)
        source = data + (at - first);
    memmove(data + size, source, static_cast<size_t>(length));
    size += length;
    return true;
}

bool ZBOutMemStream::reset()
{
    if (growable) {
        if (data)
            zbx_free_hook(data);
        data = nullptr;
        capacity = 0;
    }
    size = 0;
    return true;
}

bool ZBOutMemStream::flush()
{
    return true;
}

bool ZBOutMemStream::close()
{
    return true;
}

bool ZBOutMemStream::write(const void* bytes, int length)
{
    if (length <= 0)
        return true;
    return put(bytes, length);
}

bool ZBOutMemStream::writeUByte(unsigned char value)
{
    return put(&value, 1);
}

bool ZBOutMemStream::write2Bytes(const void* bytes)
{
    return put(bytes, 2);
}

bool ZBOutMemStream::write4Bytes(const void* bytes)
{
    return put(bytes, 4);
}

bool ZBOutMemStream::write8Bytes(const void* bytes)
{
    return put(bytes, 8);
}

bool ZBOutMemStream::write16Bytes(const void* bytes)
{
    return put(bytes, 16);
}

int ZBOutMemStream::getSentBytes() const
{
    return size;
}

bool ZBOutMemStream::writeAt(int offset, const void* source, int length)
{
    // A patch outside the written bytes would land in spare capacity or
    // beyond the buffer; it is refused instead.
    if (offset < 0 || length < 0 || static_cast<long long>(offset) + length > size)
        return false;
    // The source may be another range of this buffer, overlapping the one
    // patched.
    if (length > 0)
        memmove(data + offset, source, static_cast<size_t>(length));
    return true;
}

bool ZBOutMemStream::appendFrom(ZBInStreamBase& in, int count)
{
    // The input may read this stream's own buffer: the buffer held on entry
    // is kept until the call ends, and the first growth moves the bytes into
    // a new block instead of reallocating it.
    unsigned char* entryBlock = growable ? data : nullptr;
    bool complete = true;
    // Large counts go in pieces, so a count that the input cannot supply
    // costs at most one piece of storage beyond the bytes that arrived.
    for (int done = 0; done < count;) {
        int piece = count - done < kPiece ? count - done : kPiece;
        if (data == entryBlock && entryBlock && static_cast<long long>(size) + piece > capacity) {
            if (!moveToNewBlock(static_cast<long long>(size) + piece)) {
                complete = false;
                break;
            }
        } else if (!makeRoom(piece)) {
            complete = false;
            break;
        }
        int got = in.read(data + size, piece);
        if (got < 0) {
            complete = false;
            break;
        }
        size += got;
        done += got;
        if (got < piece) {
            complete = false;
            break;
        }
    }
    if (entryBlock && data != entryBlock)
        zbx_free_hook(entryBlock);
    return complete;
}

bool ZBOutMemStream::moveToNewBlock(long long needed)
{
    if (needed > INT_MAX) {
        setError(kZBOSNoMemory);
        return false;
    }
    long long grown = grownCapacity(capacity, needed);
    size_t bytes;
    void* block = nullptr;
    if (zbBlockSize(grown, 1, 0, &bytes))
        block = zbx_malloc_hook(bytes);
    if (!block) {
        setError(kZBOSNoMemory);
        return false;
    }
    if (size > 0)
        memcpy(block, data, static_cast<size_t>(size));
    data = static_cast<unsigned char*>(block);
    capacity = static_cast<int>(grown);
    return true;
}

void ZBOutMemStream::shrinkToFit()
{
    if (!growable || capacity <= 0)
        return;
    if (size < 1) {
        zbx_free_hook(data);
        data = nullptr;
        size = 0;
        capacity = 0;
        return;
    }
    if (capacity - size < kMinCapacity)
        return;
    void* block = zbx_realloc_hook(data, static_cast<size_t>(size));
    if (!block)
        return;
    data = static_cast<unsigned char*>(block);
    capacity = size;
}

// ---------------------------------------------------------------------------
// ZBOutBlob
// ---------------------------------------------------------------------------

ZBOutBlob::ZBOutBlob() {}

ZBOutBlob::~ZBOutBlob() {}

bool ZBOutBlob::writeTo(ZBOutStreamBase& target, int kind)
{
    if (!target.flush())
        return false;
    if (!isOK() || !target.isOK())
        return false;
    if (!zbWriteLE32(target, static_cast<uint32_t>(kind)) || !zbWriteLE32(target, static_cast<uint32_t>(size)))
        return false;
    // A target that refuses the bytes without a status of its own (a
    // forwarding stream) must not turn into a reported success.
    if (!target.write(data, size))
        return false;
    return target.isOK();
}
