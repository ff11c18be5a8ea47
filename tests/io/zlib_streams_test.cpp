/*
 * Tests the compressing output stream, the decompressing input stream and the functions that
 * inflate a whole buffer. Data made by two generators is packed into a collecting target and then
 * unpacked by one of the readers, so the writer and the readers check each other. A negative level
 * selects a raw stream, which the buffer functions are told about through their last argument.
 * Other tests force refusing targets, damaged or shortened input and allocation failures through
 * the global hooks, and check the status code, zeroed buffers and emptied arrays that must follow.
 */
#include "io/zlib_streams.h"

#include "base/tarray.h"
#include "base/zbx.h"
#include "io/memory_streams.h"
#include "support/hook_guard.h"
#include "support/stream_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <vector>

#include <zlib.h>

namespace {

// Bytes that deflate cannot shrink, from a fixed generator.
std::vector<unsigned char> noise(size_t n, uint32_t seed = 12345)
{
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; ++i) {
        // The unsigned arithmetic wraps at 32 bits by definition, so a seed gives the same bytes
        // on each run and a test can generate its data again for comparison. Bits 16 to 23 are
        // taken because the low bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        v[i] = static_cast<unsigned char>(seed >> 16);
    }
    return v;
}

// Highly compressible data: a phrase of 20 characters repeated, with the literal's terminating
// zero at index 20 left out by the remainder.
std::vector<unsigned char> text(size_t n)
{
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<unsigned char>("the quick brown fox "[i % 20]);
    return v;
}

// Packs data in one write and returns what reached the target. The stream has to be closed before
// the bytes are taken, since that is when the last output and the end of the stream are sent. An
// EXPECT that fails here marks the test as failed but still returns the bytes.
std::vector<unsigned char> compress(const std::vector<unsigned char>& data, int level)
{
    CollectingOutStream target;
    ZBOutZStream z(&target, level);
    EXPECT_TRUE(z.write(data.data(), static_cast<int>(data.size())));
    EXPECT_TRUE(z.close());
    return target.bytes;
}

// Reads until a call gives 0 or -1 and does not say which it was, so a caller has to compare the
// data or check the status to notice an error.
std::vector<unsigned char> readAll(ZBInStreamBase& in, int chunk = 1000)
{
    std::vector<unsigned char> out;
    std::vector<unsigned char> buffer(static_cast<size_t>(chunk));
    for (;;) {
        int n = in.read(buffer.data(), chunk);
        if (n <= 0)
            break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    }
    return out;
}

int g_hookCalls = 0;
void* countingMalloc(size_t size)
{
    ++g_hookCalls;
    return malloc(size);
}

int g_allowed = 0;
// Lets the first g_allowed allocations through, then fails.
void* runOutMalloc(size_t size)
{
    // With g_allowed at 2, two calls succeed and the third returns null, as does each one after it
    // until a test sets the number again.
    if (g_allowed <= 0)
        return nullptr;
    --g_allowed;
    return malloc(size);
}

} // namespace

TEST(OutZStream, WithoutTarget)
{
    ZBOutZStream z(nullptr, 6);
    EXPECT_EQ(z.getError(), kZBOSNoTarget);
    EXPECT_FALSE(z.write("abc", 3));
    EXPECT_FALSE(z.close());
    // The reset itself succeeds, but there is still nothing to write to, so the status stays the
    // same.
    EXPECT_TRUE(z.reset());
    EXPECT_EQ(z.getError(), kZBOSNoTarget);
}

TEST(OutZStream, EmptyStreams)
{
    CollectingOutStream zlib;
    {
        ZBOutZStream z(&zlib, 9);
        EXPECT_TRUE(z.close());
        EXPECT_FALSE(z.close()); // the target is gone
    }
    // The zlib form puts two header bytes before the two-byte body and a four-byte checksum after
    // it. The raw stream below consists of that body alone.
    EXPECT_EQ(zlib.bytes, (std::vector<unsigned char>{0x78, 0xDA, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
    // One flush, although close was called twice and the destructor ran after that.
    EXPECT_EQ(zlib.flushes, 1);

    CollectingOutStream raw;
    ZBOutZStream z(&raw, -6);
    EXPECT_TRUE(z.close());
    EXPECT_EQ(raw.bytes, (std::vector<unsigned char>{0x03, 0x00}));
}

TEST(OutZStream, RoundTripThroughTheInputStream)
{
    for (size_t size : {size_t(0), size_t(1), size_t(4096), size_t(10000), size_t(200000)}) {
        std::vector<unsigned char> data = text(size);
        std::vector<unsigned char> packed = compress(data, 6);
        ZBInMemStream source(packed.data(), static_cast<int>(packed.size()));
        ZBInZStream in(&source);
        EXPECT_EQ(readAll(in), data) << size;
        EXPECT_EQ(in.getSentBytes(), static_cast<int>(size));
        // Filled with ones so that the zeroing done by the failed read is visible.
        unsigned char buffer[4] = {1, 1, 1, 1};
        EXPECT_EQ(in.read(buffer, 4), -1) << size; // past the end
        EXPECT_EQ(memcmp(buffer, "\0\0\0\0", 4), 0);
        EXPECT_EQ(in.getError(), kZBOSNoData);
    }
}

TEST(OutZStream, SmallWritesAreStagedAndLongOnesBlocked)
{
    CollectingOutStream target;
    ZBOutZStream z(&target, 1);
    // Noise keeps its size when compressed, so 100,000 bytes are sure to fill several output
    // buffers.
    std::vector<unsigned char> data = noise(100000);
    EXPECT_TRUE(z.write(data.data(), 10000));
    EXPECT_EQ(z.getSentBytes(), 10000);
    // Single bytes take the staged path; they must come out in order between the two long writes,
    // which the comparison at the end confirms.
    for (size_t i = 10000; i < 20000; ++i)
        ASSERT_TRUE(z.writeUByte(data[i]));
    EXPECT_TRUE(z.write(data.data() + 20000, 80000));
    EXPECT_EQ(z.getSentBytes(), 100000);
    // While streaming only whole 16 KB output buffers reach the target.
    ASSERT_FALSE(target.writeSizes.empty());
    for (int size : target.writeSizes)
        EXPECT_EQ(size, 16384);
    EXPECT_EQ(z.deliveredBytes(), static_cast<int>(target.bytes.size()));
    ASSERT_TRUE(z.close());
    // The final piece holds whatever remained at close, so it may be shorter than a full buffer
    // but not longer.
    EXPECT_LT(target.writeSizes.back(), 16384 + 1);
    ZBTArray<unsigned char> back;
    ASSERT_TRUE(zbZUncompress(target.bytes.data(), static_cast<int>(target.bytes.size()), back, false));
    ASSERT_EQ(back.count, 100000);
    EXPECT_EQ(memcmp(back.data, data.data(), 100000), 0);
}

TEST(OutZStream, RawStreamRoundTrip)
{
    std::vector<unsigned char> data = text(50000);
    std::vector<unsigned char> packed = compress(data, -9);
    EXPECT_NE(packed[0], 0x78); // no zlib header
    std::vector<unsigned char> back(data.size());
    int produced = -1;
    ASSERT_TRUE(zbZUncompressTo(packed.data(), static_cast<int>(packed.size()), back.data(),
                                static_cast<int>(back.size()), &produced, true));
    EXPECT_EQ(produced, 50000);
    EXPECT_EQ(back, data);
}

TEST(OutZStream, TargetRefusingAFullBuffer)
{
    // A limit of 0 makes the target refuse any byte. Level 0 stores data without shrinking it, so
    // 40,000 bytes overflow a 16,384-byte output buffer while write is still running.
    CollectingOutStream target(0);
    ZBOutZStream z(&target, 0);
    std::vector<unsigned char> data = noise(40000);
    EXPECT_FALSE(z.write(data.data(), 40000));
    EXPECT_EQ(z.getError(), kZBOSStreamFailed);
    // The unchanged count after the next write shows that a failed stream does not turn to its
    // target again.
    int writes = target.writes;
    EXPECT_FALSE(z.write("x", 1)); // at once
    EXPECT_EQ(target.writes, writes);
    EXPECT_FALSE(z.close());
}

TEST(OutZStream, AWriteNearTwoGigabytesAfterStagedBytes)
{
    // A staged byte and a write of INT_MAX bytes: their sum passes what an
    // int holds. The long write goes through in blocks until the target,
    // which takes nothing, stops it.
    size_t bytes = size_t(INT_MAX) + 1;
    // An anonymous private mapping reads as zeros, and with MAP_NORESERVE and no writes it takes
    // up next to no memory, though it spans 2 GB. The size is computed as size_t because INT_MAX +
    // 1 overflows an int.
    void* zeros = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(zeros, MAP_FAILED);
    CollectingOutStream target(0);
    ZBOutZStream z(&target, 1);
    EXPECT_TRUE(z.write("s", 1));
    EXPECT_FALSE(z.write(zeros, INT_MAX));
    EXPECT_EQ(z.getError(), kZBOSStreamFailed);
    munmap(zeros, bytes);
}

TEST(OutZStream, TargetRefusingOnlyTheFinalBytes)
{
    CollectingOutStream target;
    ZBOutZStream z(&target, 0);
    // At level 0 these 98,304 bytes give output slightly larger than that, so some buffers have
    // already been delivered while a remainder still waits for close.
    std::vector<unsigned char> data = noise(24 * 4096); // nothing left staged
    EXPECT_TRUE(z.write(data.data(), 24 * 4096));
    ASSERT_GT(target.bytes.size(), 0u);
    // Setting the limit to what has already arrived lets the earlier writes stand and refuses the
    // next byte, so the failure can only appear in close.
    target.limit = static_cast<long long>(target.bytes.size()); // nothing more
    EXPECT_FALSE(z.close());
    EXPECT_TRUE(z.isOK()); // only the result tells
}

TEST(OutZStream, TargetFlushFailingFailsClose)
{
    CollectingOutStream target;
    target.failFlush = true;
    ZBOutZStream z(&target, 6);
    z.write("abc", 3);
    EXPECT_FALSE(z.close());
}

TEST(OutZStream, DestructionFinishesTheStream)
{
    CollectingOutStream target;
    {
        // There is no call to close: leaving the block must finish the stream, or the target would
        // hold data that cannot be inflated.
        ZBOutZStream z(&target, 6);
        z.write("hello", 5);
    }
    ZBTArray<unsigned char> back;
    ASSERT_TRUE(zbZUncompress(target.bytes.data(), static_cast<int>(target.bytes.size()), back, false));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back.data), static_cast<size_t>(back.count)), "hello");
}

TEST(OutZStream, ResetAfterCloseLeavesNoCompressor)
{
    CollectingOutStream target;
    ZBOutZStream z(&target, 6);
    z.write("abc", 3);
    ASSERT_TRUE(z.close());
    // Closing let go of the target, so reset can clear the count but has nothing to build a
    // compressor for, and later writes fail.
    EXPECT_TRUE(z.reset());
    EXPECT_EQ(z.getError(), kZBOSNoTarget);
    EXPECT_EQ(z.getSentBytes(), 0);
    EXPECT_FALSE(z.write("x", 1));
}

TEST(OutZStream, ReleaseFinishesAndLetsGo)
{
    CollectingOutStream target;
    ZBOutZStream z(&target, 6);
    z.write("abc", 3);
    // The output must be complete after this, as it is after close, and from then on the stream
    // may not touch the target.
    z.release();
    ZBTArray<unsigned char> back;
    ASSERT_TRUE(zbZUncompress(target.bytes.data(), static_cast<int>(target.bytes.size()), back, false));
    EXPECT_EQ(back.count, 3);
    size_t before = target.bytes.size();
    EXPECT_FALSE(z.write("more", 4));
    EXPECT_FALSE(z.close());
    EXPECT_EQ(target.bytes.size(), before);
}

TEST(OutZStream, CreateCompressorStartsAFreshStream)
{
    CollectingOutStream target;
    ZBOutZStream z(&target, 6);
    z.write("discarded", 9);
    // The nine bytes were still held inside the stream. Had any of them reached the target, it
    // would contain the start of one stream followed by another, and inflating it would not give
    // "kept".
    z.createCompressor(); // the unfinished compressor goes
    EXPECT_EQ(z.getSentBytes(), 0);
    z.write("kept", 4);
    ASSERT_TRUE(z.close());
    ZBTArray<unsigned char> back;
    ASSERT_TRUE(zbZUncompress(target.bytes.data(), static_cast<int>(target.bytes.size()), back, false));
    ASSERT_EQ(back.count, 4);
    EXPECT_EQ(memcmp(back.data, "kept", 4), 0);
}

TEST(OutZStream, WriteAfterCloseFails)
{
    CollectingOutStream target;
    ZBOutZStream z(&target, 6);
    ASSERT_TRUE(z.close());
    size_t before = target.bytes.size();
    EXPECT_FALSE(z.write("more", 4));
    EXPECT_EQ(target.bytes.size(), before);
}

TEST(OutZStream, SetUpFailures)
{
    CollectingOutStream target;
    HookGuard guard;
    // The three rounds make the first, second and third allocation of the set-up fail in turn; all
    // must end in the same status.
    for (int allowed : {0, 1, 2}) {
        g_allowed = allowed; // the record, its buffer, zlib's own state
        // Installed after the target exists, so that the allowance is spent on the compressor's
        // set-up.
        zbx_malloc_hook = runOutMalloc;
        ZBOutZStream z(&target, 6);
        EXPECT_EQ(z.getError(), kZBOSNoMemory) << allowed;
        EXPECT_FALSE(z.write("abc", 3));
        // A reset with the target still attached builds a compressor again
        // but keeps the earlier code.
        zbx_malloc_hook = malloc;
        EXPECT_TRUE(z.reset());
        EXPECT_EQ(z.getError(), kZBOSNoMemory);
        EXPECT_FALSE(z.write("abc", 3));
    }
    zbx_malloc_hook = malloc;
    // zlib accepts levels up to 9. Its refusal of 10 is reported with the same code as a lack of
    // memory, so the code does not tell the two causes apart.
    ZBOutZStream badLevel(&target, 10);
    EXPECT_EQ(badLevel.getError(), kZBOSNoMemory);
}

TEST(OutZStream, ZlibMemoryGoesThroughTheHooks)
{
    HookGuard guard;
    g_hookCalls = 0;
    zbx_malloc_hook = countingMalloc;
    CollectingOutStream target;
    {
        ZBOutZStream z(&target, 6);
        // A lower bound, because zlib makes several allocations of its own and their number is not
        // fixed by its interface.
        EXPECT_GE(g_hookCalls, 3); // record, buffer and zlib's state
    }
    g_hookCalls = 0;
    ZBInMemStream source("x", 1);
    ZBInZStream in(&source);
    EXPECT_GE(g_hookCalls, 3);
}

TEST(InZStream, TruncatedSourceFailsTheRead)
{
    // Noise hardly shrinks, so half of the packed bytes still decode to a good part of the data
    // before the source runs out.
    std::vector<unsigned char> packed = compress(noise(50000), 6);
    packed.resize(packed.size() / 2);
    ZBInMemStream source(packed.data(), static_cast<int>(packed.size()));
    ZBInZStream in(&source);
    std::vector<unsigned char> buffer(100000, 0x55);
    EXPECT_EQ(in.read(buffer.data(), 100000), -1);
    EXPECT_EQ(in.getError(), kZBOSStreamFailed);
    // Although some bytes could be decoded, the failed read hands over none of them: the whole
    // buffer is zeros, with no trace of the 0x55 filling.
    for (unsigned char b : buffer)
        ASSERT_EQ(b, 0);
    // The failure lasts: a request for 10 bytes, far fewer than the source held, is refused as
    // well.
    EXPECT_EQ(in.read(buffer.data(), 10), -1);
    EXPECT_EQ(in.getError(), kZBOSStreamFailed);
}

TEST(InZStream, CorruptDataSetsTheStatus)
{
    const char garbage[] = "this is not a zlib stream at all";
    ZBInMemStream source(garbage, sizeof garbage);
    ZBInZStream in(&source);
    unsigned char buffer[16];
    memset(buffer, 0x55, sizeof buffer);
    EXPECT_EQ(in.read(buffer, 16), -1);
    EXPECT_EQ(in.getError(), kZBOSCorruptData);
    for (unsigned char b : buffer)
        EXPECT_EQ(b, 0);
    // A record reader's fixed-width read gets zeros and a failure.
    unsigned char four[4] = {7, 7, 7, 7};
    EXPECT_FALSE(in.read4Bytes(four));
    EXPECT_EQ(memcmp(four, "\0\0\0\0", 4), 0);
    EXPECT_EQ(in.getError(), kZBOSCorruptData);

    // Corruption after good data: what came before the fault was delivered
    // by earlier reads, the failing read delivers nothing.
    std::vector<unsigned char> packed = compress(noise(60000), 0);
    // A zlib stream ends in four checksum bytes, and this is the second of them. Flipping all its
    // bits is certain to change it, while the data before it stays valid.
    packed[packed.size() - 3] ^= 0xFF; // the checksum
    ZBInMemStream source2(packed.data(), static_cast<int>(packed.size()));
    ZBInZStream late(&source2);
    std::vector<unsigned char> big(1000);
    std::vector<unsigned char> delivered;
    int n;
    while ((n = late.read(big.data(), 1000)) > 0)
        delivered.insert(delivered.end(), big.begin(), big.begin() + n);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(late.getError(), kZBOSCorruptData);
    // The read that met the bad checksum decoded the last 1,000 bytes and
    // delivered none of them; the earlier reads delivered the data intact.
    std::vector<unsigned char> original = noise(60000);
    EXPECT_EQ(delivered.size(), 59000u);
    EXPECT_TRUE(std::equal(delivered.begin(), delivered.end(), original.begin()));
}

TEST(InZStream, SourceInSmallPiecesAndFixedWidthReads)
{
    std::vector<unsigned char> data = text(30000);
    std::vector<unsigned char> packed = compress(data, 6);
    // The source hands out its bytes in pieces of 7, so even the 16-byte header read depends on
    // the stream refilling its input as often as needed.
    TrickleInStream source(packed, 7);
    ZBInZStream in(&source);
    unsigned char head[16];
    ASSERT_TRUE(in.read16Bytes(head));
    EXPECT_EQ(memcmp(head, data.data(), 16), 0);
    EXPECT_EQ(in.skip(100), 100); // read and discarded
    std::vector<unsigned char> rest = readAll(in, 333);
    // 16 bytes were read and 100 skipped, so the rest starts at offset 116 of the original.
    ASSERT_EQ(rest.size(), data.size() - 116);
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), data.begin() + 116));
    // Decompressed data has no known length and cannot be entered at an arbitrary position. Such
    // questions are answered with false or -1, while skip works by reading ahead.
    EXPECT_FALSE(in.cantell());
    EXPECT_FALSE(in.seek(0));
    EXPECT_FALSE(in.seek64(0));
    EXPECT_EQ(in.tell(), -1);
    EXPECT_EQ(in.tell64(), -1);
    EXPECT_EQ(in.length(), -1);
    EXPECT_EQ(in.length64(), -1);
}

TEST(InZStream, FixedWidthReadCutByTheEndOfData)
{
    std::vector<unsigned char> packed = compress({1, 2}, 6);
    ZBInMemStream source(packed.data(), static_cast<int>(packed.size()));
    ZBInZStream in(&source);
    unsigned char four[4] = {9, 9, 9, 9};
    EXPECT_FALSE(in.read4Bytes(four)); // two bytes were all there was
    // Even the two bytes that did exist are withheld, so a caller that ignores the result sees
    // zeros and not half a value.
    EXPECT_EQ(memcmp(four, "\0\0\0\0", 4), 0);
    EXPECT_EQ(in.getError(), kZBOSNoData);
}

TEST(InZStream, CloseAndMissingState)
{
    std::vector<unsigned char> packed = compress(text(100), 6);
    ZBInMemStream source(packed.data(), static_cast<int>(packed.size()));
    ZBInZStream in(&source);
    unsigned char buffer[8];
    EXPECT_EQ(in.read(buffer, 8), 8);
    // Asking for nothing is no error and returns 0, which differs from the -1 of a failed read.
    EXPECT_EQ(in.read(buffer, 0), 0);
    EXPECT_TRUE(in.close());
    EXPECT_EQ(in.read(buffer, 8), -1);
    // A closed stream has no decompressor, and that is reported with the same code as one that
    // could not be allocated, as for the stream made below.
    EXPECT_EQ(in.getError(), kZBOSNoMemory);
    EXPECT_EQ(source.tell() > 0, true); // the source itself stays usable
    EXPECT_TRUE(source.isOK());

    HookGuard guard;
    // Installed after the packed data and the source are ready, so that it affects the new stream
    // and not the preparation.
    zbx_malloc_hook = zbFailingMalloc;
    ZBInZStream starved(&source);
    EXPECT_EQ(starved.getError(), kZBOSNoMemory);
    EXPECT_EQ(starved.read(buffer, 8), -1);
}

TEST(ZUncompress, WholeBuffers)
{
    std::vector<unsigned char> data = text(100000);
    std::vector<unsigned char> packed = compress(data, 6);
    ZBTArray<unsigned char> out;
    ASSERT_TRUE(zbZUncompress(packed.data(), static_cast<int>(packed.size()), out, false));
    ASSERT_EQ(out.count, 100000);
    EXPECT_EQ(memcmp(out.data, data.data(), data.size()), 0);

    ZBTArray<unsigned char> source;
    source.setSize(static_cast<int>(packed.size()));
    memcpy(source.data, packed.data(), packed.size());
    ZBTArray<unsigned char> viaArray;
    ASSERT_TRUE(zbZUncompressArray(source, viaArray, false));
    EXPECT_EQ(viaArray.count, 100000);
    // Source and destination are one array. The packed bytes must remain readable until inflation
    // ends, so the result cannot replace them any earlier.
    ASSERT_TRUE(zbZUncompressArray(source, source, false)); // into itself
    ASSERT_EQ(source.count, 100000);
    EXPECT_EQ(memcmp(source.data, data.data(), data.size()), 0);
}

TEST(ZUncompress, EmptyAndTruncatedSources)
{
    ZBTArray<unsigned char> out;
    // No input at all counts as an empty raw stream, but a zlib stream needs at least its header
    // and checksum, so the same input fails there. A negative length is refused too.
    EXPECT_TRUE(zbZUncompress(nullptr, 0, out, true));
    EXPECT_EQ(out.count, 0);
    EXPECT_EQ(out.data, nullptr);
    EXPECT_FALSE(zbZUncompress("", 0, out, false));
    EXPECT_FALSE(zbZUncompress(nullptr, -4, out, false));

    // A stream cut short, raw or not, is a failure, never a short success.
    std::vector<unsigned char> data = text(20000);
    for (bool raw : {true, false}) {
        SCOPED_TRACE(raw ? "raw" : "zlib");
        std::vector<unsigned char> packed = compress(data, raw ? -6 : 6);
        // Cutting a single byte is the harder case: in the zlib form all the data is still present
        // and just the checksum is incomplete, yet the call must fail.
        for (size_t cut : {packed.size() / 2, packed.size() - 1}) {
            EXPECT_FALSE(zbZUncompress(packed.data(), static_cast<int>(cut), out, raw));
            EXPECT_EQ(out.count, 0);
            EXPECT_EQ(out.data, nullptr);
        }
    }

    // An empty zlib stream inflates to nothing, without storage.
    std::vector<unsigned char> empty = compress({}, 6);
    EXPECT_TRUE(zbZUncompress(empty.data(), static_cast<int>(empty.size()), out, false));
    EXPECT_EQ(out.count, 0);
    EXPECT_EQ(out.data, nullptr);
}

TEST(ZUncompress, EveryByteAroundTheOutputSteps)
{
    // Output arrives in steps of 8,192 bytes; a stream whose input is all
    // taken while a step is full (zeros of 8,195 to 8,199 bytes end so)
    // still has bytes to give.
    for (bool raw : {true, false}) {
        for (size_t size : {size_t(1), size_t(8191), size_t(8192), size_t(8193), size_t(8195), size_t(8197),
                            size_t(8199), size_t(16384), size_t(16385), size_t(100001)}) {
            SCOPED_TRACE(testing::Message() << (raw ? "raw " : "zlib ") << size);
            // Kind 0 is noise at level 1, kind 1 the repeated phrase and kind 2 zeros, both at
            // level 6. They differ widely in how much input one output step uses up.
            for (int kind = 0; kind < 3; ++kind) {
                SCOPED_TRACE(kind);
                int level = kind == 0 ? 1 : 6;
                std::vector<unsigned char> data =
                    kind == 0 ? noise(size) : kind == 1 ? text(size) : std::vector<unsigned char>(size, 0);
                // The sign of the level selects raw or zlib form and has to agree with the flag
                // passed to zbZUncompress.
                std::vector<unsigned char> packed = compress(data, raw ? -level : level);
                ZBTArray<unsigned char> out;
                ASSERT_TRUE(zbZUncompress(packed.data(), static_cast<int>(packed.size()), out, raw));
                ASSERT_EQ(out.count, static_cast<int>(size));
                EXPECT_EQ(memcmp(out.data, data.data(), size), 0);
            }
        }
    }
}

TEST(ZUncompress, NoMemoryLeavesAnEmptyArray)
{
    std::vector<unsigned char> packed = compress(text(100000), 6);
    ZBTArray<unsigned char> out;
    HookGuard guard;
    // Small blocks are still granted, so inflation gets under way and fails when the array has to
    // grow past 50,000 bytes. The output already produced must then be given up.
    zbx_realloc_hook = [](void* block, size_t size) -> void* {
        return size > 50000 ? nullptr : realloc(block, size);
    };
    EXPECT_FALSE(zbZUncompress(packed.data(), static_cast<int>(packed.size()), out, false));
    EXPECT_EQ(out.count, 0);
    EXPECT_EQ(out.data, nullptr);
}

TEST(ZUncompress, IntoAFixedBuffer)
{
    std::vector<unsigned char> data = text(5000);
    std::vector<unsigned char> packed = compress(data, 6);
    std::vector<unsigned char> out(5000);
    int produced = -1;
    // The buffer has exactly the size of the data, so filling the last byte must not be mistaken
    // for a lack of room.
    ASSERT_TRUE(zbZUncompressTo(packed.data(), static_cast<int>(packed.size()), out.data(), 5000, &produced, false));
    EXPECT_EQ(produced, 5000);
    EXPECT_EQ(out, data);
    produced = -1;
    // One byte too few is a failure and not a shortened success. The count is written as 0 in that
    // case, which the -1 set just before makes visible.
    EXPECT_FALSE(zbZUncompressTo(packed.data(), static_cast<int>(packed.size()), out.data(), 4999, &produced, false));
    EXPECT_EQ(produced, 0);
    EXPECT_TRUE(zbZUncompressTo(nullptr, 0, out.data(), 10, &produced, true));
    EXPECT_FALSE(zbZUncompressTo(nullptr, 0, out.data(), 10, &produced, false));
    // A null destination is refused even with a size of 5000, and the count pointer may be null as
    // well.
    EXPECT_FALSE(zbZUncompressTo(packed.data(), static_cast<int>(packed.size()), nullptr, 5000, nullptr, false));
}
