// Default behaviour of the two stream interfaces and the free read functions.
#include "io/stream.h"

#include <climits>
#include <cstring>

#include "base/byte_order_mark.h"
#include "base/tarray.h"

namespace {

// Reads larger than this go in pieces, so that a wrong length costs at most
// one piece of work before the short read shows.
constexpr int kReadPiece = 1 << 20;

// Skipping by reading goes through a stack buffer of this size.
constexpr int kSkipPiece = 4096;

} // namespace

bool ZBInStreamBase::isOK() const
{
    return status == kZBOSOk;
}

ZBOSError ZBInStreamBase::getError() const
{
    return status;
}

void ZBInStreamBase::setError(ZBOSError code)
{
    if (status == kZBOSOk)
        status = code;
}

bool ZBInStreamBase::readFixed(void* out, int width)
{
    if (read(out, width) == width)
        return true;
    // A short read has consumed what it found; the caller gets zeros and the
    // status says the data ended, so a record reader cannot take the
    // partial field for a value.
    memset(out, 0, static_cast<size_t>(width));
    setError(kZBOSNoData);
    return false;
}

bool ZBInStreamBase::readUByte(void* out)
{
    return readFixed(out, 1);
}

bool ZBInStreamBase::read2Bytes(void* out)
{
    return readFixed(out, 2);
}

bool ZBInStreamBase::read4Bytes(void* out)
{
    return readFixed(out, 4);
}

bool ZBInStreamBase::read8Bytes(void* out)
{
    return readFixed(out, 8);
}

bool ZBInStreamBase::read16Bytes(void* out)
{
    return readFixed(out, 16);
}

int ZBInStreamBase::skip(int count)
{
    long long skipped = skipCore(count);
    return skipped < 0 ? -1 : static_cast<int>(skipped);
}

long long ZBInStreamBase::skip64(long long count)
{
    return skipCore(count);
}

long long ZBInStreamBase::skipCore(long long count)
{
    if (count < 1)
        return 0;
    if (cantell()) {
        // Nothing checks the new position against the length: a file may be
        // positioned past its end, and then reports the full count.
        long long start = tell64();
        if (start < 0 || count > LLONG_MAX - start)
            return -1;
        if (!seek64(start + count))
            return -1;
        long long end = tell64();
        if (end < 0)
            return -1;
        return end - start;
    }
    return skipByReading(count);
}

long long ZBInStreamBase::skipByReading(long long count)
{
    char scratch[kSkipPiece];
    long long total = 0;
    while (total < count) {
        long long remaining = count - total;
        int piece = remaining < kSkipPiece ? static_cast<int>(remaining) : kSkipPiece;
        int got = read(scratch, piece);
        if (got < 0)
            break;
        total += got;
        if (got < piece)
            break;
    }
    return total;
}

bool ZBInStreamBase::seek64(long long position)
{
    // Streams with a 32-bit range refuse positions they cannot reach instead
    // of landing on the low 32 bits.
    if (position < INT_MIN || position > INT_MAX)
        return false;
    return seek(static_cast<int>(position));
}

long long ZBInStreamBase::tell64() const
{
    return tell();
}

long long ZBInStreamBase::length64() const
{
    return length();
}

int ZBInStreamBase::readLinePart(void* buffer, int size)
{
    if (size < 1)
        return 0;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    int stored = 0;
    while (stored < size) {
        unsigned char byte;
        if (!readUByte(&byte))
            break;
        out[stored++] = byte;
        if (byte == '\n')
            break;
    }
    return stored > 0 ? stored : -1;
}

char* ZBInStreamBase::readLine(char* buffer, int size)
{
    if (size < 1)
        return nullptr;
    int stored = readLinePart(buffer, size - 1);
    if (stored < 0)
        return nullptr;
    buffer[stored] = 0;
    return buffer;
}

ZBOSError ZBOutStreamBase::_getError(const ZBOSError* status) const
{
    return *status;
}

void ZBOutStreamBase::_setError(ZBOSError* status, ZBOSError code)
{
    if (*status == kZBOSOk)
        *status = code;
}

bool ZBOutStreamBase::writeUByte(unsigned char value)
{
    return write(&value, 1);
}

bool ZBOutStreamBase::write2Bytes(const void* data)
{
    return write(data, 2);
}

bool ZBOutStreamBase::write4Bytes(const void* data)
{
    return write(data, 4);
}

bool ZBOutStreamBase::write8Bytes(const void* data)
{
    return write(data, 8);
}

bool ZBOutStreamBase::write16Bytes(const void* data)
{
    return write(data, 16);
}

bool ZBOutStreamBase::writeAt(int offset, const void* source, int length)
{
    (void)offset;
    (void)source;
    (void)length;
    return false;
}

long long zbBytesLeft(const ZBInStreamBase& in)
{
    if (!in.cantell())
        return -1;
    long long total = in.length64();
    long long position = in.tell64();
    if (total < 0 || position < 0)
        return -1;
    return position >= total ? 0 : total - position;
}

bool zbCheckRecordLength(ZBInStreamBase& in, long long length, long long limit)
{
    long long left = zbBytesLeft(in);
    if (length < 0 || length > limit || (left >= 0 && length > left)) {
        in.setError(kZBOSMalformed);
        return false;
    }
    return true;
}

bool zbWriteLE32(ZBOutStreamBase& out, uint32_t value)
{
    unsigned char bytes[4];
    zbPutLE32(bytes, value);
    return out.write4Bytes(bytes);
}

bool zbWriteLE16(ZBOutStreamBase& out, uint16_t value)
{
    unsigned char bytes[2];
    zbPutLE16(bytes, value);
    return out.write2Bytes(bytes);
}

bool zbReadLE32(ZBInStreamBase& in, int32_t* value)
{
    unsigned char bytes[4] = {0, 0, 0, 0};
    bool ok = in.read4Bytes(bytes);
    *value = ok ? static_cast<int32_t>(zbGetLE32(bytes)) : 0;
    return ok;
}

bool zbReadLE16(ZBInStreamBase& in, uint16_t* value)
{
    unsigned char bytes[2] = {0, 0};
    bool ok = in.read2Bytes(bytes);
    *value = ok ? zbGetLE16(bytes) : 0;
    return ok;
}

namespace {

// The pieces in which a whole line is read: a line of up to this many bytes
// costs one read of the stream.
constexpr int kLinePiece = 1024;

// The one loop of the whole-line readers: reads the line's pieces through
// its line feed and hands each, line feed excluded, to keep(bytes, count),
// which stores what it can and returns false for a piece it could not store
// whole. Pieces after such a one are still read, so the line is consumed to
// its end.
template <class Keep>
ZBLineRead readWholeLine(ZBInStreamBase& in, Keep keep)
{
    ZBLineRead line = {0, false, false, false};
    char piece[kLinePiece];
    for (;;) {
        int count = in.readLinePart(piece, kLinePiece);
        if (count < 1)
            return line;
        // A byte-order mark before the line's first character is no
        // character of it: every line of text that enters (a batch's
        // requests and arguments, a configuration file) passes it over.
        int mark = line.arrived ? 0 : static_cast<int>(zbByteOrderMarkLength(piece, size_t(count)));
        line.arrived = true;
        line.fed = piece[count - 1] == '\n';
        if (line.fed)
            --count;
        if (!line.cut && !keep(piece + mark, count - mark, line.kept))
            line.cut = true;
        if (line.fed)
            return line;
    }
}

// The array form: appends each piece, growing the storage as the arrays
// grow (by half at least).
template <class T>
ZBLineRead readWholeLineInto(ZBInStreamBase& in, ZBTArray<T>& line)
{
    return readWholeLine(in, [&line](char const* bytes, int count, int& kept) {
        if (count < 1)
            return true;
        if (count > INT_MAX - line.count)
            return false;
        int needed = line.count + count;
        int capacity = line.capacity;
        if (needed > capacity) {
            if (!zbArrayGrowCapacity(capacity, needed - 1, INT_MAX, &capacity) || !line.reserve(capacity))
                return false;
        }
        memcpy(line.data + line.count, bytes, static_cast<size_t>(count));
        line.count = needed;
        kept += count;
        return true;
    });
}

} // namespace

ZBLineRead zbReadWholeLine(ZBInStreamBase& in, char* buffer, int size)
{
    return readWholeLine(in, [buffer, size](char const* bytes, int count, int& kept) {
        int room = size > kept ? size - kept : 0;
        int taken = count < room ? count : room;
        if (taken > 0) {
            memcpy(buffer + kept, bytes, static_cast<size_t>(taken));
            kept += taken;
        }
        return taken == count;
    });
}

ZBLineRead zbReadWholeLine(ZBInStreamBase& in, ZBTArray<char>& line)
{
    return readWholeLineInto(in, line);
}

ZBLineRead zbReadWholeLine(ZBInStreamBase& in, ZBTArray<unsigned char>& line)
{
    return readWholeLineInto(in, line);
}

namespace {

// The one body of the array readers: kZBOSOk, or why it failed
// (kZBOSMalformed: the stream knows it is too short; kZBOSNoMemory;
// kZBOSNoData: a short read). The array ends empty on failure.
ZBOSError readToArray(ZBInStreamBase& in, int count, ZBTArray<unsigned char>& array)
{
    if (count <= kReadPiece) {
        if (count < 0) {
            array.clear();
            return kZBOSMalformed;
        }
        array.setSize(count);
        if (array.count != count)
            return kZBOSNoMemory;
        if (in.read(array.data, count) != count) {
            array.clear();
            return kZBOSNoData;
        }
        return kZBOSOk;
    }
    long long left = zbBytesLeft(in);
    if (left >= 0 && left < count)
        return kZBOSMalformed;
    // Storage follows the bytes that arrive, a piece at a time.
    array.setSize(0);
    while (array.count < count) {
        int done = array.count;
        int piece = count - done < kReadPiece ? count - done : kReadPiece;
        array.setSize(done + piece);
        if (array.count != done + piece)
            return kZBOSNoMemory;
        if (in.read(array.data + done, piece) != piece) {
            array.clear();
            return kZBOSNoData;
        }
    }
    return kZBOSOk;
}

} // namespace

bool zbReadBytesToArray(ZBInStreamBase& in, int count, ZBTArray<unsigned char>& array)
{
    return readToArray(in, count, array) == kZBOSOk;
}

bool zbReadRecordPayload(ZBInStreamBase& in, int count, int limit, ZBTArray<unsigned char>& array)
{
    array.clear();
    if (!zbCheckRecordLength(in, count, limit))
        return false;
    ZBOSError why = readToArray(in, count, array);
    if (why == kZBOSOk)
        return true;
    in.setError(why);
    return false;
}

bool zbReadBytesToNewArray(ZBInStreamBase& in, int count, ZBTArray<unsigned char>& array)
{
    array.clear();
    return zbReadBytesToArray(in, count, array);
}

bool zbReadBytes(ZBInStreamBase& in, int count, void* buffer)
{
    if (count < 0)
        return false;
    if (count == 0)
        return true;
    if (count <= kReadPiece)
        return in.read(buffer, count) == count;
    long long left = zbBytesLeft(in);
    if (left >= 0 && left < count)
        return false;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    for (int done = 0; done < count;) {
        int piece = count - done < kReadPiece ? count - done : kReadPiece;
        if (in.read(out + done, piece) != piece)
            return false;
        done += piece;
    }
    return true;
}

bool zbReadFully(ZBInStreamBase& in, void* buffer, int count)
{
    if (count <= 0)
        return true;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    for (int done = 0; done < count;) {
        int got = in.read(out + done, count - done);
        if (got < 1) {
            memset(buffer, 0, static_cast<size_t>(count));
            return false;
        }
        done += got;
    }
    return true;
}
