#include "support/stream_fixtures.h"

#include <cstring>
#include <utility>

CollectingOutStream::CollectingOutStream(long long limit) : limit(limit) {}

CollectingOutStream::~CollectingOutStream() {}

bool CollectingOutStream::reset()
{
    bytes.clear();
    return true;
}

bool CollectingOutStream::flush()
{
    ++flushes;
    return !failFlush;
}

bool CollectingOutStream::close()
{
    ++closes;
    return true;
}

bool CollectingOutStream::write(const void* data, int length)
{
    ++writes;
    if (length <= 0)
        return true;
    if (limit >= 0 && static_cast<long long>(bytes.size()) + length > limit) {
        if (setStatusOnFailure)
            setError(-5);
        return false;
    }
    const unsigned char* p = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), p, p + length);
    writeSizes.push_back(length);
    return true;
}

int CollectingOutStream::getSentBytes() const
{
    return static_cast<int>(bytes.size());
}

TrickleInStream::TrickleInStream(std::vector<unsigned char> bytes, int piece)
    : data(std::move(bytes)), piece(piece)
{
}

TrickleInStream::~TrickleInStream() {}

bool TrickleInStream::close()
{
    return true;
}

int TrickleInStream::read(void* buffer, int length)
{
    ++reads;
    if (length < 1)
        return 0;
    size_t left = data.size() - position;
    if (left == 0) {
        setError(kZBOSNoData);
        memset(buffer, 0, static_cast<size_t>(length));
        return -1;
    }
    size_t n = static_cast<size_t>(length);
    if (n > left)
        n = left;
    if (n > static_cast<size_t>(piece))
        n = static_cast<size_t>(piece);
    memcpy(buffer, data.data() + position, n);
    position += n;
    return static_cast<int>(n);
}

int TrickleInStream::getSentBytes() const
{
    return static_cast<int>(position);
}

bool TrickleInStream::seek(int)
{
    return false;
}

bool TrickleInStream::cantell() const
{
    return false;
}

int TrickleInStream::tell() const
{
    return -1;
}

int TrickleInStream::length() const
{
    return -1;
}

SeekableInStream::SeekableInStream(int size) : size(size) {}

SeekableInStream::~SeekableInStream() {}

bool SeekableInStream::close()
{
    return true;
}

int SeekableInStream::read(void* buffer, int length)
{
    if (length < 1)
        return 0;
    int n = position < size ? (length < size - position ? length : size - position) : 0;
    if (n == 0) {
        setError(kZBOSNoData);
        memset(buffer, 0, static_cast<size_t>(length));
        return -1;
    }
    memset(buffer, 'x', static_cast<size_t>(n));
    position += n;
    return n;
}

int SeekableInStream::getSentBytes() const
{
    return position;
}

bool SeekableInStream::seek(int to)
{
    ++seeks;
    if (to < 0)
        return false;
    position = to;
    return true;
}

bool SeekableInStream::cantell() const
{
    return true;
}

int SeekableInStream::tell() const
{
    return position;
}

int SeekableInStream::length() const
{
    return size;
}

ForwardingInStream::ForwardingInStream(ZBInStreamBase* wrapped) : ZBInTypedStream(wrapped) {}

ForwardingInStream::~ForwardingInStream() {}
