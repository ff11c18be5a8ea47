// Forwarding input and output streams.
#include "io/typed_streams.h"

// ---------------------------------------------------------------------------
// ZBInTypedStream
// ---------------------------------------------------------------------------

ZBInTypedStream::ZBInTypedStream(ZBInStreamBase* stream) : wrapped(stream) {}

// Status queries fall back to the stream's own (unused) word once it is
// detached, so asking a closed stream for its state is safe.
bool ZBInTypedStream::isOK() const
{
    // The qualified call names the base version outright; an unqualified isOK would dispatch back
    // to this override and recurse without end.
    return wrapped ? wrapped->isOK() : ZBInStreamBase::isOK();
}

ZBOSError ZBInTypedStream::getError() const
{
    return wrapped ? wrapped->getError() : ZBInStreamBase::getError();
}

// A code lands in exactly one place: the wrapped stream while attached, this stream's own word
// afterwards. A code set before close is therefore no longer seen through this stream once it is
// detached.
void ZBInTypedStream::setError(ZBOSError code)
{
    if (wrapped)
        wrapped->setError(code);
    else
        ZBInStreamBase::setError(code);
}

bool ZBInTypedStream::close()
{
    // Only the pointer is dropped, so the wrapped stream keeps its position and its creator can go
    // on reading from there; a second close gives true again.
    wrapped = nullptr;
    return true;
}

int ZBInTypedStream::read(void* buffer, int length)
{
    return wrapped->read(buffer, length);
}

// Fixed-size reads go to the wrapped stream's method of the same width and not through read above,
// so that stream's own handling of the width applies.
bool ZBInTypedStream::readUByte(void* out)
{
    return wrapped->readUByte(out);
}

bool ZBInTypedStream::read2Bytes(void* out)
{
    return wrapped->read2Bytes(out);
}

bool ZBInTypedStream::read4Bytes(void* out)
{
    return wrapped->read4Bytes(out);
}

bool ZBInTypedStream::read8Bytes(void* out)
{
    return wrapped->read8Bytes(out);
}

bool ZBInTypedStream::read16Bytes(void* out)
{
    return wrapped->read16Bytes(out);
}

int ZBInTypedStream::skip(int count)
{
    return wrapped->skip(count);
}

int ZBInTypedStream::getSentBytes() const
{
    return wrapped->getSentBytes();
}

bool ZBInTypedStream::seek(int position)
{
    return wrapped->seek(position);
}

// Positions above 2147483647 need this form, since the int taken by seek cannot hold them; the
// value is passed on without narrowing.
bool ZBInTypedStream::seek64(long long position)
{
    return wrapped->seek64(position);
}

bool ZBInTypedStream::cantell() const
{
    return wrapped->cantell();
}

int ZBInTypedStream::tell() const
{
    return wrapped->tell();
}

long long ZBInTypedStream::tell64() const
{
    return wrapped->tell64();
}

int ZBInTypedStream::length() const
{
    return wrapped->length();
}

long long ZBInTypedStream::length64() const
{
    return wrapped->length64();
}

// ---------------------------------------------------------------------------
// ZBOutTypedStream
// ---------------------------------------------------------------------------

ZBOutTypedStream::ZBOutTypedStream(ZBOutStreamBase* stream) : wrapped(stream) {}

bool ZBOutTypedStream::reset()
{
    return wrapped && wrapped->reset();
}

bool ZBOutTypedStream::flush()
{
    return wrapped && wrapped->flush();
}

bool ZBOutTypedStream::close()
{
    if (!wrapped)
        return true;
    // Detaching has to wait for the flush: after a failure the pointer is still set, so a later
    // close flushes again instead of reporting success.
    if (!flush())
        return false;
    wrapped = nullptr;
    return true;
}

bool ZBOutTypedStream::write(const void* data, int length)
{
    // Nothing is buffered here, so writes through this stream and writes made directly to the
    // wrapped one reach it in call order.
    return wrapped->write(data, length);
}

bool ZBOutTypedStream::writeUByte(unsigned char value)
{
    return wrapped->writeUByte(value);
}

bool ZBOutTypedStream::write2Bytes(const void* data)
{
    return wrapped->write2Bytes(data);
}

bool ZBOutTypedStream::write4Bytes(const void* data)
{
    return wrapped->write4Bytes(data);
}

bool ZBOutTypedStream::write8Bytes(const void* data)
{
    return wrapped->write8Bytes(data);
}

bool ZBOutTypedStream::write16Bytes(const void* data)
{
    return wrapped->write16Bytes(data);
}

int ZBOutTypedStream::getSentBytes() const
{
    return wrapped->getSentBytes();
}
