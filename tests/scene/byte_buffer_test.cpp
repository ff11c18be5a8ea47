// The byte buffer on its own: the storage of method code and trait lists,
// and the byte part of the SWF record buffer.
#include "scene/byte_buffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/alloc_failure.h"

namespace {

typedef std::vector<unsigned char> Bytes;

Bytes bytesOf(FGByteBuffer const& b)
{
    return Bytes(b.data, b.data + b.size);
}

TEST(FGByteBuffer, GrowsByHalfOrToWhatIsNeeded)
{
    // The new capacity is the larger of one and a half times the old and the size needed. From
    // 1024, one more byte gives 1536; 512 more make 1537 bytes, so 2304. A run of 3000 is more
    // than 1536 and gets exactly 3000.
    struct Case {
        std::vector<int> appends; // run lengths appended one after another
        bool inlineStorage;
        int capacity;
    } const cases[] = {
        {{1024}, true, 1024},
        {{1024, 1}, false, 1536},
        {{1024, 1, 512}, false, 2304},
        {{3000}, false, 3000},
        {{3000, 1}, false, 4500},
        {{0, -5}, true, 1024},
    };
    for (Case const& c : cases) {
        FGByteBuffer b;
        Bytes expected;
        for (int n : c.appends) {
            Bytes run;
            // Does not run for 0 or -5, so nothing is expected from such lengths, and appendBytes
            // must ignore them.
            for (int i = 0; i < n; ++i)
                run.push_back(static_cast<unsigned char>(expected.size() + i * 7));
            b.appendBytes(run.data(), n);
            expected.insert(expected.end(), run.begin(), run.end());
        }
        // The data pointer refers to the buffer's own array until the first growth moves it to the
        // heap.
        EXPECT_EQ(b.data == b.inlineData, c.inlineStorage);
        EXPECT_EQ(b.capacity, c.capacity);
        EXPECT_EQ(bytesOf(b), expected);
    }
}

TEST(FGByteBuffer, FieldsLowByteFirstAndItsOwnBytesAcrossGrowth)
{
    FGByteBuffer b;
    // The low eight bits are kept, so 0x1FF is stored as 0xFF.
    b.appendByte(0x1FF);
    b.appendU16(0xABCD);
    b.appendU32(0x01020304);
    EXPECT_EQ(bytesOf(b), (Bytes{0xFF, 0xCD, 0xAB, 0x04, 0x03, 0x02, 0x01}));

    FGByteBuffer own;
    for (int i = 0; i < 1000; ++i)
        own.appendByte(unsigned(i * 3));
    // The source lies in the buffer itself, and 1000 + 990 bytes exceed the inline 1024, so the
    // copy must still find its source after the move.
    own.appendBytes(own.data + 10, 990); // moves into a heap block on the way
    ASSERT_EQ(own.size, 1990);
    for (int i = 0; i < 990; ++i)
        ASSERT_EQ(own.data[1000 + i], own.data[10 + i]);
}

TEST(FGByteBuffer, FailedGrowthSticksUntilReset)
{
    FGByteBuffer b;
    // Fills the inline storage exactly, so that the next byte needs an allocation.
    Bytes full(1024, 5);
    b.appendBytes(full.data(), 1024);
    {
        ZBAllocFailure noMemory;
        b.appendByte(1);
        EXPECT_TRUE(b.failed);
        EXPECT_FALSE(b.grow(1));
    }
    // Memory is available again here, but the failed flag still turns the append away, so no bytes
    // follow a gap.
    b.appendU16(2);
    EXPECT_EQ(b.size, 1024);
    EXPECT_EQ(bytesOf(b), full);
    b.reset();
    b.appendByte(3);
    EXPECT_FALSE(b.failed);
    EXPECT_EQ(bytesOf(b), Bytes{3});
}

} // namespace
