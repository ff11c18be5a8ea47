// Test helpers for stream code: a byte builder for records and streams whose
// behaviour a test controls (an output that keeps what it accepts and can
// refuse bytes, an input that cannot tell its position and delivers in small
// pieces, an input that can tell and may be positioned past its end).
//
// The stream classes derive from the system's stream interfaces, which are
// built without run-time type information; so are these (stream_fixtures.cpp
// builds with the system's flags), which is why their virtual functions are
// defined there and not inline.
#ifndef KLV_TESTS_SUPPORT_STREAM_FIXTURES_H
#define KLV_TESTS_SUPPORT_STREAM_FIXTURES_H

#include "io/stream.h"
#include "io/typed_streams.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Builds record bytes: fields are appended little-endian.
class Bytes {
public:
    Bytes& u8(int v)
    {
        data.push_back(static_cast<unsigned char>(v));
        return *this;
    }
    Bytes& le16(uint32_t v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    Bytes& le32(uint32_t v) { return le16(v & 0xFFFF).le16(v >> 16); }
    Bytes& text(const std::string& s)
    {
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& fill(size_t n, unsigned char v)
    {
        data.insert(data.end(), n, v);
        return *this;
    }
    Bytes& raw(const std::vector<unsigned char>& v)
    {
        data.insert(data.end(), v.begin(), v.end());
        return *this;
    }
    int size() const { return static_cast<int>(data.size()); }
    const unsigned char* ptr() const { return data.data(); }

    std::vector<unsigned char> data;
};

// Output stream that keeps what it accepts. Once limit bytes are held it
// refuses every write that would cross the limit (whole), without a status
// of its own unless setStatusOnFailure is set (then -5). Its flush fails
// when failFlush is set.
class CollectingOutStream : public ZBOutStreamBase {
public:
    explicit CollectingOutStream(long long limit = -1);
    ~CollectingOutStream() override;

    bool reset() override;
    bool flush() override;
    bool close() override;
    bool write(const void* data, int length) override;
    int getSentBytes() const override;

    std::vector<unsigned char> bytes; // everything accepted
    std::vector<int> writeSizes;      // the length of each accepted write
    long long limit;                  // -1: no limit
    bool failFlush = false;
    bool setStatusOnFailure = false;
    int flushes = 0;
    int closes = 0;
    int writes = 0;
};

// Input stream over a copy of some bytes that cannot tell, seek or measure,
// and delivers at most piece bytes per read. At the end a read sets -1 and
// zero-fills, like the memory stream.
class TrickleInStream : public ZBInStreamBase {
public:
    explicit TrickleInStream(std::vector<unsigned char> data, int piece = 1 << 30);
    ~TrickleInStream() override;

    bool close() override;
    int read(void* buffer, int length) override;
    int getSentBytes() const override;
    bool seek(int position) override;
    bool cantell() const override;
    int tell() const override;
    int length() const override;

    std::vector<unsigned char> data;
    size_t position = 0; // offset of the next byte
    int piece;           // largest delivery per read
    int reads = 0;       // calls of read
};

// Input stream of size bytes 'x' that can tell and keeps the base's skip:
// like a file it may be positioned past its end.
class SeekableInStream : public ZBInStreamBase {
public:
    explicit SeekableInStream(int size);
    ~SeekableInStream() override;

    bool close() override;
    int read(void* buffer, int length) override;
    int getSentBytes() const override;
    bool seek(int to) override;
    bool cantell() const override;
    int tell() const override;
    int length() const override;

    int size;
    int position = 0;
    int seeks = 0; // calls of seek
};

// The plainest instance of ZBInTypedStream, which only derived classes
// instantiate.
class ForwardingInStream : public ZBInTypedStream {
public:
    explicit ForwardingInStream(ZBInStreamBase* wrapped);
    ~ForwardingInStream() override;
};

#endif
