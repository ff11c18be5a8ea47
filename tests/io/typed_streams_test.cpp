/*
 * Checks that two stream wrappers hand their work to the stream behind them. The tests drive the
 * wrapper, then inspect the wrapped stream for bytes, positions and error codes. Closing is tested
 * as detaching: the output side flushes first, and the stream behind stays usable for its owner.
 */
#include "io/typed_streams.h"

#include "io/memory_streams.h"
#include "support/stream_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>


TEST(OutTypedStream, PassesBytesThroughUnchanged)
{
    ZBOutMemStream memory;
    ZBOutTypedStream typed(&memory);
    const unsigned char bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The writes continue one another: 3 bytes, 1 byte, 2 from offset 4 and 4 from offset 6, so
    // the ten bytes sent must match the start of the array.
    EXPECT_TRUE(typed.write(bytes, 3));
    EXPECT_TRUE(typed.writeUByte(4));
    EXPECT_TRUE(typed.write2Bytes(bytes + 4));
    EXPECT_TRUE(typed.write4Bytes(bytes + 6));
    EXPECT_EQ(typed.getSentBytes(), 10);
    EXPECT_EQ(memory.getSentBytes(), 10);
    ASSERT_EQ(memory.size, 10);
    EXPECT_EQ(memcmp(memory.data, bytes, 10), 0);
    EXPECT_TRUE(typed.write8Bytes(bytes));
    EXPECT_TRUE(typed.write16Bytes(bytes));
    EXPECT_EQ(memory.size, 34);
    EXPECT_TRUE(typed.reset());
    EXPECT_EQ(memory.size, 0);
}

TEST(OutTypedStream, CloseFlushesAndDetaches)
{
    CollectingOutStream target;
    ZBOutTypedStream typed(&target);
    typed.write("abc", 3);
    EXPECT_TRUE(typed.close());
    EXPECT_EQ(target.flushes, 1);
    EXPECT_EQ(target.closes, 0); // the stream behind stays open
    EXPECT_TRUE(typed.close());  // at once
    EXPECT_EQ(target.flushes, 1);
    EXPECT_FALSE(typed.flush());
    EXPECT_FALSE(typed.reset());
    EXPECT_TRUE(target.write("d", 1)); // still usable by its owner
}

TEST(OutTypedStream, FailedFlushKeepsItAttached)
{
    CollectingOutStream target;
    target.failFlush = true;
    ZBOutTypedStream typed(&target);
    // A refused flush must not detach, or the write below would have no target and the close could
    // not be tried again.
    EXPECT_FALSE(typed.close());
    target.failFlush = false;
    EXPECT_TRUE(typed.write("x", 1));
    EXPECT_TRUE(typed.close());
}

TEST(OutTypedStream, FailuresAreTheWrappedStreams)
{
    unsigned char buffer[2];
    ZBOutMemStream fixed(buffer, 2);
    ZBOutTypedStream typed(&fixed);
    EXPECT_FALSE(typed.write("abc", 3));
    EXPECT_EQ(fixed.getError(), kZBOSNoRoom);
    EXPECT_TRUE(typed.isOK()); // its own word is untouched
}

TEST(InTypedStream, PassesEverythingOn)
{
    const char text[] = "0123456789abcdefghijklmnopqrstuvwxyz\nline";
    // Leaving out the terminating zero gives 41 characters: 36 before the line break, the break
    // itself and 4 after it.
    ZBInMemStream memory(text, sizeof text - 1);
    ForwardingInStream in(&memory);
    unsigned char out[16];
    ASSERT_TRUE(in.readUByte(out));
    EXPECT_EQ(out[0], '0');
    ASSERT_TRUE(in.read2Bytes(out));
    ASSERT_TRUE(in.read4Bytes(out));
    // Reads of 1 and 2 bytes came before, so these four start at offset 3; with the 8 that follow,
    // the position is 15.
    EXPECT_EQ(memcmp(out, "3456", 4), 0);
    ASSERT_TRUE(in.read8Bytes(out));
    EXPECT_EQ(in.tell(), 15);
    EXPECT_EQ(in.tell64(), 15);
    EXPECT_EQ(in.getSentBytes(), 15);
    EXPECT_EQ(in.length(), static_cast<int>(sizeof text - 1));
    EXPECT_EQ(in.length64(), static_cast<long long>(sizeof text - 1));
    EXPECT_TRUE(in.cantell());
    EXPECT_EQ(in.skip(1), 1);
    EXPECT_EQ(in.skip64(4), 4);
    EXPECT_EQ(memory.tell(), 20);
    EXPECT_TRUE(in.seek(30));
    EXPECT_TRUE(in.seek64(32));
    char line[16];
    ASSERT_EQ(in.readLine(line, sizeof line), line);
    EXPECT_STREQ(line, "wxyz\n");
    // Four characters follow the line break. A plain read returns that short count, while the
    // fixed-width read after it fails for want of 16 bytes.
    EXPECT_EQ(in.read(out, 16), 4);
    EXPECT_FALSE(in.read16Bytes(out));
}

TEST(InTypedStream, StatusIsTheWrappedStreams)
{
    const unsigned char bytes[2] = {1, 2};
    ZBInMemStream memory(bytes, 2);
    // Used up before it is wrapped, so the failure below arises in the source and is seen through
    // the wrapper.
    memory.skip(2);
    ForwardingInStream in(&memory);
    unsigned char out[4];
    EXPECT_FALSE(in.read4Bytes(out));
    EXPECT_EQ(in.getError(), kZBOSNoData);
    EXPECT_FALSE(in.isOK());
    // A record reader's verdict lands where the status is read.
    ZBInMemStream other(bytes, 2);
    ForwardingInStream typed(&other);
    typed.setError(kZBOSMalformed);
    EXPECT_EQ(other.getError(), kZBOSMalformed);
    EXPECT_EQ(typed.getError(), kZBOSMalformed);
}

TEST(InTypedStream, CloseDetachesOnly)
{
    const char text[] = "abc";
    ZBInMemStream memory(text, 3);
    ForwardingInStream in(&memory);
    EXPECT_TRUE(in.close());
    EXPECT_TRUE(in.isOK()); // asking a detached stream is safe
    char c;
    ASSERT_TRUE(memory.readUByte(&c)); // the stream behind can still be read
    EXPECT_EQ(c, 'a');
}
