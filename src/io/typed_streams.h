// Forwarding streams: a typed stream stands in front of another stream and
// passes every operation on to it unchanged. They are the bases of streams
// that add typed operations of their own. The stream behind belongs to its
// creator and must outlive the typed stream's use; closing a typed stream
// only detaches it.
#ifndef KLV_IO_TYPED_STREAMS_H
#define KLV_IO_TYPED_STREAMS_H

#include "io/stream.h"

// Input side: only derived classes are instantiated. Status queries (and
// setError) go to the wrapped stream; every operation but close needs one.
class ZBInTypedStream : public ZBInStreamBase {
public:
    bool isOK() const override;
    ZBOSError getError() const override;
    void setError(ZBOSError code) override;
    // Detaches (the wrapped stream is not closed); true.
    bool close() override;
    int read(void* buffer, int length) override;
    bool readUByte(void* out) override;
    bool read2Bytes(void* out) override;
    bool read4Bytes(void* out) override;
    bool read8Bytes(void* out) override;
    bool read16Bytes(void* out) override;
    int skip(int count) override;
    // skip64 and readLine are the base's, over this stream's own operations.
    int getSentBytes() const override;
    bool seek(int position) override;
    bool seek64(long long position) override;
    bool cantell() const override;
    int tell() const override;
    long long tell64() const override;
    int length() const override;
    long long length64() const override;

protected:
    explicit ZBInTypedStream(ZBInStreamBase* wrapped);

    ZBInStreamBase* wrapped; // the stream behind; not owned; null once closed
};

// Output side. Its own status word stays 0 unless a derived class sets it;
// the wrapped stream holds the reasons of its failures.
class ZBOutTypedStream : public ZBOutStreamBase {
public:
    explicit ZBOutTypedStream(ZBOutStreamBase* wrapped);

    // Passed on; false without a wrapped stream.
    bool reset() override;
    bool flush() override;
    // Without a wrapped stream: true. Otherwise flushes; on success detaches
    // and returns true, else stays attached and returns false.
    bool close() override;
    // Passed on; a wrapped stream is required.
    bool write(const void* data, int length) override;
    bool writeUByte(unsigned char value) override;
    bool write2Bytes(const void* data) override;
    bool write4Bytes(const void* data) override;
    bool write8Bytes(const void* data) override;
    bool write16Bytes(const void* data) override;
    int getSentBytes() const override;

protected:
    ZBOutStreamBase* wrapped; // the stream behind; not owned; null once closed
};

#endif
