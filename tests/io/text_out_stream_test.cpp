/*
 * Checks ZBOutASCIIStream, which formats text and hands it to a target stream, narrow text byte
 * for byte and wide text as UTF-8. CollectingOutStream records the size of each write and counts
 * flushes and closes, so the tests also see how the text arrives. The target is borrowed: its
 * write errors stay with it, a failed allocation is recorded on the formatting stream, and close
 * lets go of the target without closing it.
 */
#include "io/text_out_stream.h"

#include "base/zbx.h"
#include "io/memory_streams.h"
#include "support/alloc_failure.h"
#include "support/stream_fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string bytesOf(const CollectingOutStream& out)
{
    return std::string(out.bytes.begin(), out.bytes.end());
}

} // namespace

TEST(OutASCIIStream, NarrowTextAroundTheLocalBuffer)
{
    // The length includes the final 7. With a terminating zero, 511 and 512 characters need 512
    // and 513 bytes.
    for (int length : {1, 511, 512, 5000}) {
        CollectingOutStream target;
        ZBOutASCIIStream out(&target);
        std::string text(static_cast<size_t>(length - 1), 'a');
        EXPECT_TRUE(out.printf("%s%d", text.c_str(), 7)) << length;
        EXPECT_EQ(bytesOf(target), text + "7") << length;
        EXPECT_EQ(target.writeSizes, std::vector<int>{length}) << length; // one write
    }
}

TEST(OutASCIIStream, WideTextBecomesUtf8)
{
    CollectingOutStream target;
    ZBOutASCIIStream out(&target);
    EXPECT_TRUE(out.printfW(L"%lc", 0xE9));
    EXPECT_EQ(bytesOf(target), "\xC3\xA9");
    std::wstring longText(600, L'\x20AC');
    EXPECT_TRUE(out.printfW(L"<%ls>", longText.c_str()));
    std::string euro3;
    for (int i = 0; i < 600; ++i)
        euro3 += "\xE2\x82\xAC";
    EXPECT_EQ(bytesOf(target), "\xC3\xA9<" + euro3 + ">");
    // Each call makes one write: 2 bytes, then 600 * 3 + 2 = 1802.
    EXPECT_EQ(target.writeSizes, (std::vector<int>{2, 1802}));
}

TEST(OutASCIIStream, EmptyTextWritesNothing)
{
    CollectingOutStream target;
    ZBOutASCIIStream out(&target);
    EXPECT_TRUE(out.printf("%s", ""));
    EXPECT_TRUE(out.printfW(L"%ls", L""));
    EXPECT_EQ(target.writes, 0);
    EXPECT_TRUE(out.printf("a\n"));
    EXPECT_EQ(bytesOf(target), "a\n"); // no line ending added or translated
}

TEST(OutASCIIStream, WriteFailureIsTheTargets)
{
    unsigned char buffer[4];
    ZBOutMemStream fixed(buffer, 4);
    ZBOutASCIIStream out(&fixed);
    EXPECT_TRUE(out.printf("abc"));
    // One byte of the four is left and two are needed. The formatting stream itself stays good, so
    // a caller must check the result or the target.
    EXPECT_FALSE(out.printf("de"));
    EXPECT_EQ(fixed.getError(), kZBOSNoRoom);
    EXPECT_TRUE(out.isOK());
}

TEST(OutASCIIStream, NoMemoryForALongTextIsAFailure)
{
    CollectingOutStream target;
    ZBOutASCIIStream out(&target);
    std::string text(2000, 'x');
    // Starts after the text is built, so that the failure hits the formatting alone.
    ZBAllocFailure noMemory;
    EXPECT_FALSE(out.printf("%s", text.c_str()));
    EXPECT_EQ(out.getError(), kZBOSNoMemory);
    EXPECT_TRUE(target.bytes.empty());
}

TEST(OutASCIIStream, PassThroughAndClose)
{
    CollectingOutStream target;
    ZBOutASCIIStream out(&target);
    EXPECT_TRUE(out.write("raw", 3));
    EXPECT_TRUE(out.writeUByte('!'));
    EXPECT_EQ(out.getSentBytes(), 4);
    EXPECT_TRUE(out.flush());
    EXPECT_TRUE(out.close());
    // One flush comes from the call to flush, the other from close.
    EXPECT_EQ(target.flushes, 2);
    EXPECT_EQ(target.closes, 0); // stays open for its owner
    EXPECT_TRUE(out.close());    // without touching it
    EXPECT_EQ(target.flushes, 2);
    EXPECT_FALSE(out.flush());
    EXPECT_FALSE(out.reset());

    CollectingOutStream stuck;
    stuck.failFlush = true;
    ZBOutASCIIStream attached(&stuck);
    // A close whose flush fails keeps the target attached, so it can be tried again.
    EXPECT_FALSE(attached.close());
    stuck.failFlush = false;
    EXPECT_TRUE(attached.printf("%d", 42)); // still attached
    EXPECT_EQ(bytesOf(stuck), "42");
    EXPECT_TRUE(attached.reset());
    EXPECT_TRUE(stuck.bytes.empty());
}
