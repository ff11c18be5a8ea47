// A digesting input stream: it stands in front of another input stream,
// passes every read on unchanged and adds the bytes delivered, in order, to
// an MD5 digest (base/md5.h), so that a reader's caller learns what exactly
// the reader read without reading the source twice or holding it.
//
// The source's status, position and length are passed on as they are, so a
// reader behaves as it does on the source itself. Skips read the skipped
// bytes through the digest; seeks are refused, since the digest follows the
// bytes in the order they were read.
#ifndef KLV_IO_DIGEST_STREAM_H
#define KLV_IO_DIGEST_STREAM_H

#include <cstdint>

#include "base/md5.h"
#include "io/typed_streams.h"

class ZBInDigestStream : public ZBInTypedStream {
public:
    // Digests what is read from source (not owned; it must outlive the
    // reads).
    explicit ZBInDigestStream(ZBInStreamBase& source);

    // The source's reads; what they deliver joins the digest.
    int read(void* buffer, int length) override;
    bool readUByte(void* out) override;
    bool read2Bytes(void* out) override;
    bool read4Bytes(void* out) override;
    bool read8Bytes(void* out) override;
    bool read16Bytes(void* out) override;
    // Read and discarded through the digest: the bytes skipped.
    int skip(int count) override;
    long long skip64(long long count) override;
    // False: nothing moves.
    bool seek(int position) override;
    bool seek64(long long position) override;

    // The bytes delivered so far.
    uint64_t digestedBytes() const { return bytes_; }
    // The MD5 digest of the bytes delivered so far, 16 bytes; reading may go
    // on afterwards.
    void getDigest(unsigned char digest[16]) const;

private:
    // Adds count delivered bytes to the digest.
    void take(void const* bytes, int count);
    // One fixed-width read of the source, digested when it succeeded.
    bool readWidth(bool (ZBInStreamBase::*read)(void*), void* out, int width);

    ZBMD5Context context_;
    uint64_t bytes_;
};

#endif
