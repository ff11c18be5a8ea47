#include "io/digest_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "io/memory_streams.h"
#include "support/hex_text.h"
#include "support/stream_fixtures.h"

namespace {

std::string digestOf(ZBInDigestStream const& stream)
{
    unsigned char digest[16];
    stream.getDigest(digest);
    return zbHexOf(digest, 16);
}

// RFC 1321's digests of two messages.
const char kFox[] = "The quick brown fox jumps over the lazy dog";
const char kFoxDigest[] = "9e107d9d372bb6826bd81d3542a419d6";
const char kEmptyDigest[] = "d41d8cd98f00b204e9800998ecf8427e";

} // namespace

// Every way of reading delivers the bytes in order into the digest: reads
// of any length, the fixed widths and skips; position and length are the
// source's.
TEST(DigestStream, DigestsEveryByteDeliveredInOrder)
{
    ZBInMemStream memory(kFox, static_cast<int>(strlen(kFox)));
    ZBInDigestStream in(memory);
    EXPECT_EQ(digestOf(in), kEmptyDigest);
    EXPECT_TRUE(in.cantell());
    EXPECT_EQ(in.length(), 43);

    unsigned char out[16];
    ASSERT_TRUE(in.readUByte(out));
    ASSERT_TRUE(in.read2Bytes(out));
    ASSERT_TRUE(in.read4Bytes(out));
    EXPECT_EQ(memcmp(out, " qui", 4), 0);
    ASSERT_TRUE(in.read8Bytes(out));
    ASSERT_TRUE(in.read16Bytes(out));
    EXPECT_EQ(in.tell(), 31);
    EXPECT_EQ(in.skip(3), 3);
    EXPECT_EQ(in.skip64(2), 2);
    char rest[64];
    EXPECT_EQ(in.read(rest, 64), 7);
    EXPECT_EQ(std::string(rest, 7), "azy dog");
    EXPECT_EQ(in.digestedBytes(), 43u);
    EXPECT_EQ(digestOf(in), kFoxDigest);

    // At the end nothing more joins the digest, and the status is the
    // source's.
    EXPECT_EQ(in.read(rest, 4), -1);
    EXPECT_FALSE(in.isOK());
    EXPECT_EQ(in.getError(), memory.getError());
    EXPECT_EQ(digestOf(in), kFoxDigest);
}

// A stream that delivers a byte at a time digests the same.
TEST(DigestStream, PiecesOfAnySizeGiveOneDigest)
{
    TrickleInStream trickle(std::vector<unsigned char>(kFox, kFox + strlen(kFox)), 1);
    ZBInDigestStream in(trickle);
    char whole[64];
    int got = 0;
    int n;
    while ((n = in.read(whole + got, 10)) > 0)
        got += n;
    EXPECT_EQ(got, 43);
    EXPECT_EQ(digestOf(in), kFoxDigest);
}

// A fixed-width read cut short at the end fails as on the source and adds
// nothing; a seek moves nothing, since the digest follows the reading order.
TEST(DigestStream, ShortFixedReadAndSeeksAddNothing)
{
    ZBInMemStream memory("abcdef", 6);
    ZBInDigestStream in(memory);
    unsigned char out[8];
    ASSERT_TRUE(in.read4Bytes(out));
    EXPECT_FALSE(in.seek(0));
    EXPECT_FALSE(in.seek64(1));
    EXPECT_EQ(in.tell(), 4);
    EXPECT_FALSE(in.read4Bytes(out));
    EXPECT_EQ(in.getError(), kZBOSNoData);
    EXPECT_EQ(in.digestedBytes(), 4u);

    ZBInMemStream abcd("abcd", 4);
    ZBInDigestStream same(abcd);
    char all[4];
    ASSERT_EQ(same.read(all, 4), 4);
    EXPECT_EQ(digestOf(in), digestOf(same));
}
