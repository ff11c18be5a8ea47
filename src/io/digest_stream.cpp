// The digesting input stream.
#include "io/digest_stream.h"

ZBInDigestStream::ZBInDigestStream(ZBInStreamBase& source) : ZBInTypedStream(&source), bytes_(0)
{
    zbMD5Init(&context_);
}

void ZBInDigestStream::take(void const* bytes, int count)
{
    if (count <= 0)
        return;
    zbMD5Update(&context_, bytes, static_cast<uint32_t>(count));
    bytes_ += static_cast<uint64_t>(count);
}

int ZBInDigestStream::read(void* buffer, int length)
{
    int got = ZBInTypedStream::read(buffer, length);
    take(buffer, got);
    return got;
}

// The source's own fixed-width read, so that a short one behaves as it does
// there; what a failed one consumed ends the data, and is not digested.
bool ZBInDigestStream::readWidth(bool (ZBInStreamBase::*readFixed)(void*), void* out, int width)
{
    if (!wrapped || !(wrapped->*readFixed)(out))
        return false;
    take(out, width);
    return true;
}

bool ZBInDigestStream::readUByte(void* out)
{
    return readWidth(&ZBInStreamBase::readUByte, out, 1);
}

bool ZBInDigestStream::read2Bytes(void* out)
{
    return readWidth(&ZBInStreamBase::read2Bytes, out, 2);
}

bool ZBInDigestStream::read4Bytes(void* out)
{
    return readWidth(&ZBInStreamBase::read4Bytes, out, 4);
}

bool ZBInDigestStream::read8Bytes(void* out)
{
    return readWidth(&ZBInStreamBase::read8Bytes, out, 8);
}

bool ZBInDigestStream::read16Bytes(void* out)
{
    return readWidth(&ZBInStreamBase::read16Bytes, out, 16);
}

int ZBInDigestStream::skip(int count)
{
    long long skipped = skip64(count);
    return static_cast<int>(skipped);
}

long long ZBInDigestStream::skip64(long long count)
{
    return skipByReading(count);
}

bool ZBInDigestStream::seek(int)
{
    return false;
}

bool ZBInDigestStream::seek64(long long)
{
    return false;
}

void ZBInDigestStream::getDigest(unsigned char digest[16]) const
{
    // Finished on a copy: the running digest goes on with later reads.
    ZBMD5Context finished = context_;
    zbMD5Final(&finished);
    zbMD5GetDigest(&finished, digest);
}
