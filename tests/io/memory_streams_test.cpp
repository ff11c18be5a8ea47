/*
 * Checks the in-memory input and output streams and the blob records built on them, through return
 * values, status codes, positions and bytes. A stream's status is sticky: a failure sets it, later
 * successful reads or writes leave it, and attaching bytes clears it, so the order of calls within
 * a test matters. Bytes written to an output stream are often read back through an input stream or
 * blob that borrows the same buffer, which must therefore outlive the reader. Memory limits are
 * imposed by swapping the global allocation hooks, which share two counters in the unnamed
 * namespace.
 */
#include "io/memory_streams.h"

#include "base/tarray.h"
#include "base/zbx.h"
#include "support/hook_guard.h"
#include "support/stream_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Refused sizes count as well, so a test can tell that a huge block was not even asked for.
size_t g_largestRequest = 0;
// The limit itself is still granted: with 16, a request for 16 bytes succeeds and one for 17 gets
// null.
size_t g_failAbove = 0;

void* limitedMalloc(size_t size)
{
    if (size > g_largestRequest)
        g_largestRequest = size;
    return size > g_failAbove ? nullptr : malloc(size);
}

void* limitedRealloc(void* block, size_t size)
{
    if (size > g_largestRequest)
        g_largestRequest = size;
    // A refusal leaves the old block allocated and unchanged, as a failing realloc does.
    // FailedGrowthKeepsTheBytes depends on that.
    return size > g_failAbove ? nullptr : realloc(block, size);
}

// Installs hooks that refuse blocks above a size and record the largest
// block asked for; the guard restores the real ones.
struct LimitedHooks {
    // Members are constructed before this body runs, so the guard exists before the hooks are
    // replaced. The counters are global: a second instance alive at the same time would overwrite
    // the first one's limit.
    explicit LimitedHooks(size_t failAbove)
    {
        g_largestRequest = 0;
        g_failAbove = failAbove;
        zbx_malloc_hook = limitedMalloc;
        zbx_realloc_hook = limitedRealloc;
    }
    HookGuard guard;
};

// Allocates through the library's hook because the stream that takes ownership releases the block
// itself. The result must go to an owning stream, or it leaks; no terminator is copied.
void* ownedCopy(const std::string& s)
{
    void* block = zbx_malloc_hook(s.size());
    memcpy(block, s.data(), s.size());
    return block;
}

std::string contentOf(const ZBOutMemStream& out)
{
    return std::string(reinterpret_cast<const char*>(out.data), static_cast<size_t>(out.size));
}

// Drains the stream in pieces of up to 64 bytes until a read returns 0 or less. That last read
// runs into the end, so a memory stream that was OK is left with kZBOSNoData; AttachAndClose
// checks for it.
std::string readAll(ZBInStreamBase& in)
{
    std::string s;
    char buffer[64];
    int n;
    while ((n = in.read(buffer, sizeof buffer)) > 0)
        s.append(buffer, static_cast<size_t>(n));
    return s;
}

} // namespace

TEST(InMemStream, ConstructionStatus)
{
    const char text[] = "abc";
    struct Case {
        const void* data;
        int size;
        ZBOSError status;
        int length;
    } cases[] = {
        {text, 3, kZBOSOk, 3},
        {text, 0, kZBOSNoData, 0},
        {text, -4, kZBOSNoData, 0},
        {nullptr, 3, kZBOSNoData, 0}, // no block: nothing to read whatever the size
    };
    for (const Case& c : cases) {
        ZBInMemStream in(c.data, c.size);
        EXPECT_EQ(in.getError(), c.status) << c.size;
        EXPECT_EQ(in.length(), c.length) << c.size;
        EXPECT_TRUE(in.cantell());
    }
    ZBInMemStream none;
    EXPECT_TRUE(none.isOK());
    EXPECT_EQ(none.length(), 0);
    // The owning form stays OK even for no data, and releases what it owns
    // (the leak checker holds it to that).
    ZBInMemStream ownsNothing(nullptr, 0, true);
    EXPECT_TRUE(ownsNothing.isOK());
    ZBInMemStream owns(ownedCopy("hello"), 5, true);
    EXPECT_EQ(readAll(owns), "hello");
}

TEST(InMemStream, OverAnArray)
{
    ZBTArray<unsigned char> array;
    ZBInMemStream none(array);
    EXPECT_EQ(none.getError(), kZBOSNoData);
    for (unsigned char c : std::string("bytes"))
        array.append(c);
    ZBInMemStream in(array);
    EXPECT_TRUE(in.isOK());
    EXPECT_EQ(readAll(in), "bytes");
}

// Fixed-width reads are all or nothing. Three bytes cannot fill four, so the output is cleared
// (the 9s make that visible) and the position stays at 0, which lets the plain read below still
// fetch all three.
TEST(InMemStream, ShortFixedReadZeroesAndDoesNotMove)
{
    const unsigned char bytes[] = {1, 2, 3};
    ZBInMemStream in(bytes, 3);
    unsigned char out[4] = {9, 9, 9, 9};
    EXPECT_FALSE(in.read4Bytes(out));
    EXPECT_EQ(memcmp(out, "\0\0\0\0", 4), 0);
    EXPECT_EQ(in.getError(), kZBOSNoData);
    EXPECT_EQ(in.tell(), 0);
    unsigned char buffer[10];
    EXPECT_EQ(in.read(buffer, 10), 3); // a partial read is fine
    EXPECT_EQ(memcmp(buffer, bytes, 3), 0);
    EXPECT_EQ(in.getError(), kZBOSNoData); // still the earlier code
}

// Each byte holds its own offset, so the last byte of a read shows where it ended. The widths 1,
// 2, 4, 8 and 16 end at offsets 0, 2, 6, 14 and 30, and together use up exactly 31 bytes.
TEST(InMemStream, FixedWidthReads)
{
    Bytes b;
    for (int i = 0; i < 31; ++i)
        b.u8(i);
    ZBInMemStream in(b.ptr(), b.size());
    unsigned char out[16];
    ASSERT_TRUE(in.readUByte(out));
    EXPECT_EQ(out[0], 0);
    ASSERT_TRUE(in.read2Bytes(out));
    EXPECT_EQ(out[1], 2);
    ASSERT_TRUE(in.read4Bytes(out));
    EXPECT_EQ(out[3], 6);
    ASSERT_TRUE(in.read8Bytes(out));
    EXPECT_EQ(out[7], 14);
    ASSERT_TRUE(in.read16Bytes(out));
    EXPECT_EQ(out[15], 30);
    EXPECT_EQ(in.getSentBytes(), 31);
    EXPECT_TRUE(in.isOK());
}

TEST(InMemStream, ReadAtTheEnd)
{
    const char text[] = "ab";
    ZBInMemStream in(text, 2);
    char buffer[8];
    EXPECT_EQ(in.read(buffer, 0), 0);
    EXPECT_EQ(in.read(buffer, -3), 0);
    EXPECT_TRUE(in.isOK());
    EXPECT_EQ(in.read(buffer, 8), 2);
    // Filled with 'x' so that the zeros below can only come from the failing read, which clears
    // the whole requested count and not just part of it.
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(in.read(buffer, 8), -1);
    for (char c : buffer)
        EXPECT_EQ(c, 0);
    EXPECT_EQ(in.getError(), kZBOSNoData);
}

TEST(InMemStream, SeekAndSkip)
{
    std::vector<unsigned char> data(10, 1);
    ZBInMemStream in(data.data(), 10);
    // The end is a legal position: with 10 bytes, 0 to 10 are accepted, while 11 and -1 are
    // refused and leave the position alone.
    EXPECT_TRUE(in.seek(10));
    EXPECT_FALSE(in.seek(11));
    EXPECT_FALSE(in.seek(-1));
    EXPECT_EQ(in.tell(), 10);
    EXPECT_TRUE(in.isOK()); // refusals set no status
    EXPECT_TRUE(in.seek(0));
    // skip and skip64 treat a count past the end differently: for 100, skip moves over the 10
    // bytes there are and returns 10, skip64 moves nothing and returns -1.
    EXPECT_EQ(in.skip(0), 0);
    EXPECT_EQ(in.skip(-5), 0);
    EXPECT_EQ(in.skip64(100), -1); // past the end: refused, not moved
    EXPECT_EQ(in.tell64(), 0);
    EXPECT_EQ(in.skip(100), 10);   // to the end
    EXPECT_EQ(in.tell(), 10);
    EXPECT_TRUE(in.seek(4));
    EXPECT_EQ(in.skip64(6), 6);
    EXPECT_EQ(in.length64(), 10);
    EXPECT_TRUE(in.isOK());
}

// Lines come out as with fgets: the newline is kept and one byte of the buffer goes to the
// terminator. Size 1 gives an empty string and consumes nothing, size 4 takes "fir", and the next
// call continues with "st\n". A last line without a newline is still returned before the null that
// ends the loop.
TEST(InMemStream, ReadLine)
{
    std::string text = "first\nsecond";
    ZBInMemStream in(text.data(), static_cast<int>(text.size()));
    char buffer[32];
    EXPECT_EQ(in.readLine(buffer, 0), nullptr);
    ASSERT_EQ(in.readLine(buffer, 1), buffer);
    EXPECT_STREQ(buffer, "");
    ASSERT_EQ(in.readLine(buffer, 4), buffer); // cut by the buffer
    EXPECT_STREQ(buffer, "fir");
    ASSERT_EQ(in.readLine(buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, "st\n");
    ASSERT_EQ(in.readLine(buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, "second");
    EXPECT_EQ(in.readLine(buffer, sizeof buffer), nullptr);
    EXPECT_TRUE(in.isOK()); // the end of the lines is not an error here
}

TEST(InMemStream, AttachAndClose)
{
    ZBInMemStream in;
    unsigned char byte;
    EXPECT_FALSE(in.readUByte(&byte));
    in.attach("xyz", 3);
    EXPECT_TRUE(in.isOK()); // new data clears the status
    EXPECT_EQ(readAll(in), "xyz");
    in.attach(nullptr, 3);
    EXPECT_EQ(in.getError(), kZBOSNoData);
    EXPECT_EQ(in.length(), 0);
    in.attach(ownedCopy("owned"), 5, true);
    EXPECT_TRUE(in.isOK());
    EXPECT_EQ(readAll(in), "owned");
    EXPECT_EQ(in.getError(), kZBOSNoData);
    EXPECT_TRUE(in.close()); // releases the owned bytes, keeps the status
    EXPECT_EQ(in.getError(), kZBOSNoData);
    EXPECT_EQ(in.length(), 0);
    EXPECT_EQ(in.tell(), 0);
    // A real address with size 0 is accepted here, although the constructor reports kZBOSNoData
    // for the same input. The byte lives on the stack, so it is lent with false; the next attach
    // must drop it without releasing it.
    char empty = 0;
    in.attach(&empty, 0, false);
    EXPECT_TRUE(in.isOK()); // taking bytes resets the status whatever the size
    in.attach(ownedCopy("again"), 5, true);
    // Destruction releases the last owned block.
}

// Growth adds a quarter of the capacity, rounded down: 32+8=40, 40+10=50, 50+12=62, 62+15=77,
// 77+19=96. The 78th byte causes the last step, so 80 bytes end in a buffer of 96.
TEST(OutMemStream, GrowsByAQuarterFromThirtyTwo)
{
    ZBOutMemStream out;
    EXPECT_EQ(out.data, nullptr);
    EXPECT_TRUE(out.writeUByte('a'));
    EXPECT_EQ(out.capacity, 32);
    std::vector<int> seen;
    for (int i = 1; i < 80; ++i) {
        int before = out.capacity;
        ASSERT_TRUE(out.writeUByte(static_cast<unsigned char>(i)));
        if (out.capacity != before)
            seen.push_back(out.capacity);
    }
    EXPECT_EQ(seen, (std::vector<int>{40, 50, 62, 77, 96}));
    EXPECT_EQ(out.size, 80);

    ZBOutMemStream big;
    std::vector<unsigned char> hundred(100, 5);
    // A first write larger than 32 gets exactly the room it needs. Counts of zero or less succeed
    // without looking at the pointer, hence the null.
    EXPECT_TRUE(big.write(hundred.data(), 100));
    EXPECT_EQ(big.capacity, 100);
    EXPECT_TRUE(big.write(hundred.data(), 0));
    EXPECT_TRUE(big.write(nullptr, -1));
    EXPECT_EQ(big.getSentBytes(), 100);
}

// The widths add up to 2+4+8+16=30, which puts the 16-byte block at offset 14. writeAt patches
// written bytes and does not extend the stream: 28+2=30 still fits, 29+2=31 is refused.
TEST(OutMemStream, FixedWidthWritesAndPatching)
{
    ZBOutMemStream out;
    const unsigned char sixteen[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    EXPECT_TRUE(out.write2Bytes(sixteen));
    EXPECT_TRUE(out.write4Bytes(sixteen));
    EXPECT_TRUE(out.write8Bytes(sixteen));
    EXPECT_TRUE(out.write16Bytes(sixteen));
    EXPECT_EQ(out.size, 30);
    EXPECT_EQ(memcmp(out.data + 14, sixteen, 16), 0);

    const unsigned char patch[2] = {0xEE, 0xFF};
    EXPECT_TRUE(out.writeAt(28, patch, 2));
    EXPECT_EQ(out.data[29], 0xFF);
    EXPECT_FALSE(out.writeAt(29, patch, 2)); // past the written bytes
    EXPECT_FALSE(out.writeAt(-1, patch, 1));
    EXPECT_EQ(out.data[28], 0xEE);
    EXPECT_EQ(out.size, 30);
}

// A stream over the caller's buffer cannot grow, so running out gives kZBOSNoRoom rather than
// kZBOSNoMemory. Here reset only rewinds the size; it keeps both the buffer and the status.
TEST(OutMemStream, FixedBufferRunsOutOfRoom)
{
    unsigned char buffer[8];
    ZBOutMemStream out(buffer, 8);
    EXPECT_TRUE(out.write("12345678", 8));
    EXPECT_FALSE(out.writeUByte('9'));
    EXPECT_EQ(out.getError(), kZBOSNoRoom);
    EXPECT_EQ(out.data, buffer); // never replaced
    EXPECT_TRUE(out.reset());
    EXPECT_EQ(out.size, 0);
    EXPECT_EQ(out.data, buffer);
    EXPECT_TRUE(out.write("abcdefgh", 8)); // writes do not look at the status
    EXPECT_EQ(out.getError(), kZBOSNoRoom);
    EXPECT_EQ(memcmp(buffer, "abcdefgh", 8), 0);

    ZBOutMemStream none(nullptr, 8);
    EXPECT_FALSE(none.writeUByte(1));
    EXPECT_EQ(none.getError(), kZBOSNoRoom);
}

TEST(OutMemStream, FailedGrowthKeepsTheBytes)
{
    ZBOutMemStream out;
    ASSERT_TRUE(out.write("0123456789", 10));
    {
        // The write needs 10+40=50 bytes, more than the capacity of 32, so the buffer must grow
        // and the hook refuses. None of the 40 bytes may be stored, and the old block must stay in
        // use. The block scope brings the real hooks back before the stream is used again.
        LimitedHooks hooks(16);
        EXPECT_FALSE(out.write(std::string(40, 'x').data(), 40));
        EXPECT_EQ(out.getError(), kZBOSNoMemory);
        EXPECT_EQ(out.capacity, 32);
        EXPECT_EQ(contentOf(out), "0123456789");
    }
    EXPECT_TRUE(out.write("ab", 2)); // fits: accepted, the code stays
    EXPECT_EQ(out.getError(), kZBOSNoMemory);
    EXPECT_EQ(contentOf(out), "0123456789ab");

    LimitedHooks hooks(16);
    // A reservation that fails leaves an empty stream that may still grow later, not a fixed one
    // without room.
    ZBOutMemStream reserved(100);
    EXPECT_EQ(reserved.capacity, 0);
    EXPECT_EQ(reserved.data, nullptr);
    EXPECT_TRUE(reserved.growable);
}

TEST(OutMemStream, ResetReleasesAndShrinkToFit)
{
    ZBOutMemStream out(64);
    EXPECT_EQ(out.capacity, 64);
    out.write("abc", 3);
    out.shrinkToFit(); // 61 spare: shrink to the bytes written
    EXPECT_EQ(out.capacity, 3);
    EXPECT_EQ(contentOf(out), "abc");
    out.write(std::string(30, 'y').data(), 30);
    int capacity = out.capacity;
    out.shrinkToFit(); // fewer than 32 spare: kept
    EXPECT_EQ(out.capacity, capacity);
    EXPECT_TRUE(out.reset());
    EXPECT_EQ(out.data, nullptr);
    EXPECT_EQ(out.capacity, 0);
    EXPECT_EQ(out.size, 0);

    ZBOutMemStream empty(50);
    empty.shrinkToFit(); // nothing written: the buffer goes
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.capacity, 0);
}

// A count larger than the source holds is copied as far as it goes and then reported as false:
// after 5 of the 18 bytes, the request for 100 appends the other 13.
TEST(OutMemStream, AppendFrom)
{
    std::string text = "some bytes to copy";
    ZBInMemStream in(text.data(), static_cast<int>(text.size()));
    ZBOutMemStream out;
    EXPECT_TRUE(out.appendFrom(in, 0));
    EXPECT_TRUE(out.appendFrom(in, 5));
    EXPECT_FALSE(out.appendFrom(in, 100)); // what arrived stays appended
    EXPECT_EQ(contentOf(out), text);

    ZBInMemStream again(text.data(), static_cast<int>(text.size()));
    unsigned char buffer[4];
    ZBOutMemStream fixed(buffer, 4);
    // The fixed buffer's room is checked before the source is touched. Otherwise four bytes would
    // be lost from the source although the call failed.
    EXPECT_FALSE(fixed.appendFrom(again, 5));
    EXPECT_EQ(fixed.getError(), kZBOSNoRoom);
    EXPECT_EQ(again.tell(), 0);

    // A large count from a stream that cannot tell grows a piece at a time.
    TrickleInStream trickle(std::vector<unsigned char>(10, 'z'));
    ZBOutMemStream grown;
    // Asking for 500 MB at once would be refused by this 4 MB limit and leave kZBOSNoMemory. The
    // output status stays OK because the shortage is the source's, and the ten bytes that arrived
    // are kept.
    LimitedHooks hooks(size_t(4) << 20);
    EXPECT_FALSE(grown.appendFrom(trickle, 500 << 20));
    EXPECT_EQ(contentOf(grown), std::string(10, 'z'));
    EXPECT_LE(g_largestRequest, size_t(1) << 20);
    EXPECT_EQ(grown.getError(), kZBOSOk);
}

TEST(OutMemStream, ItsOwnBytesMayBeWrittenBack)
{
    // Bytes taken from the stream's own buffer, written while the buffer
    // grows, patched over an overlapping range, or read back through an
    // input stream over the buffer.
    enum class How { Write, WriteAt, AppendFrom };
    // The two WriteAt rows overlap in opposite directions. Moving bytes 0-9 to offset 4 with a
    // plain forward copy would read positions 4 and up after overwriting them, repeating "0123"
    // instead of giving "0123456789"; moving 4-13 down to 0 catches a copy that runs backward.
    struct Case {
        How how;
        int from, length, offset; // source range in the buffer; offset of writeAt
        std::string expected;
    } const cases[] = {
        {How::Write, 0, 32, 0, "0123456789abcdefghijklmnopqrstuv0123456789abcdefghijklmnopqrstuv"},
        {How::Write, 30, 2, 0, "0123456789abcdefghijklmnopqrstuvuv"},
        {How::WriteAt, 0, 10, 4, "01230123456789efghijklmnopqrstuv"},
        {How::WriteAt, 4, 10, 0, "456789abcdabcdefghijklmnopqrstuv"},
        {How::AppendFrom, 0, 32, 0, "0123456789abcdefghijklmnopqrstuv0123456789abcdefghijklmnopqrstuv"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.expected);
        ZBOutMemStream out;
        ASSERT_TRUE(out.write("0123456789abcdefghijklmnopqrstuv", 32));
        ASSERT_EQ(out.capacity, 32); // full: the next write grows the buffer
        bool ok = false;
        if (c.how == How::Write) {
            // out.data is evaluated before the call, so the source pointer refers to the old block
            // while write moves the bytes to a larger one.
            ok = out.write(out.data + c.from, c.length);
        } else if (c.how == How::WriteAt) {
            ok = out.writeAt(c.offset, out.data + c.from, c.length);
        } else {
            ZBInMemStream in(out.data + c.from, c.length);
            ok = out.appendFrom(in, c.length);
        }
        EXPECT_TRUE(ok);
        EXPECT_EQ(contentOf(out), c.expected);
    }

    // Appending the stream's own bytes in several pieces, the buffer growing
    // between them.
    std::string big(3 << 20, 'b');
    // Digits at a step that does not divide a megabyte make pieces differ, so one copied from the
    // wrong offset shows up in the final comparison.
    for (size_t i = 0; i < big.size(); i += 4093)
        big[i] = static_cast<char>('0' + i % 10);
    ZBOutMemStream out;
    ASSERT_TRUE(out.write(big.data(), static_cast<int>(big.size())));
    // Leaves fewer than 32 spare bytes, so appending 3 MB has to grow the very buffer that the
    // input stream borrows.
    out.shrinkToFit();
    ZBInMemStream in(out.data, out.size);
    EXPECT_TRUE(out.appendFrom(in, static_cast<int>(big.size())));
    EXPECT_EQ(contentOf(out), big + big);
}

// A record is the kind and the payload length, both 32-bit little-endian, then the payload. An
// empty one is therefore 8 bytes, and reading it must end in OK with length 0, which differs from
// the kZBOSNoData of a blob that has read nothing.
TEST(Blob, EmptyRecordSurvivesWritingAndReading)
{
    ZBOutMemStream target;
    {
        ZBOutBlob blob;
        EXPECT_TRUE(blob.writeTo(target, 7));
    }
    ASSERT_EQ(target.size, 8);
    EXPECT_EQ(memcmp(target.data, "\x07\0\0\0\0\0\0\0", 8), 0);

    ZBInMemStream source(target.data, target.size);
    ZBInBlob blob;
    EXPECT_EQ(blob.getError(), kZBOSNoData); // a fresh blob has nothing
    int kind = -1;
    EXPECT_TRUE(blob.readFrom(source, &kind));
    EXPECT_EQ(kind, 7);
    EXPECT_TRUE(blob.isOK());
    EXPECT_EQ(blob.length(), 0);

    ZBInMemStream source2(target.data, target.size);
    ZBInBlob inPlace;
    EXPECT_TRUE(inPlace.readFromMem(source2, &kind));
    EXPECT_TRUE(inPlace.isOK());
    EXPECT_EQ(inPlace.length(), 0);
    EXPECT_EQ(source2.tell(), 8);
}

// "head" and "tail" show that a record starts at the target's current position and that readers
// stop right behind the payload. The kind -3 is stored as FD FF FF FF, the length as 07 00 00 00.
TEST(Blob, RoundTrip)
{
    ZBOutMemStream target;
    target.write("head", 4);
    ZBOutBlob blob;
    blob.write("payload", 7);
    ASSERT_TRUE(blob.writeTo(target, -3));
    target.write("tail", 4);
    Bytes expected;
    expected.text("head").le32(static_cast<uint32_t>(-3)).le32(7).text("payload").text("tail");
    ASSERT_EQ(target.size, expected.size());
    EXPECT_EQ(memcmp(target.data, expected.ptr(), static_cast<size_t>(expected.size())), 0);

    // Copying reader, from a stream that cannot tell.
    TrickleInStream trickle(expected.data);
    trickle.position = 4;
    ZBInBlob copied;
    int kind = 0;
    ASSERT_TRUE(copied.readFrom(trickle, &kind));
    EXPECT_EQ(kind, -3);
    EXPECT_EQ(readAll(copied), "payload");

    // In-place reader: the blob reads inside the source's buffer.
    ZBInMemStream source(target.data, target.size);
    source.skip(4);
    ZBInBlob inPlace;
    // The source moves past the payload at once, and the two streams then keep separate positions:
    // reading the blob does not disturb "tail". A null kind pointer is accepted.
    ASSERT_TRUE(inPlace.readFromMem(source, nullptr));
    char first;
    inPlace.readUByte(&first);
    EXPECT_EQ(first, 'p');
    EXPECT_EQ(readAll(inPlace), "ayload");
    EXPECT_EQ(readAll(source), "tail");

    ZBInMemStream skipping(target.data, target.size);
    skipping.skip(4);
    // The result is the whole record, 8 header bytes plus 7 of payload; 0 stands for failure in
    // the tests below.
    EXPECT_EQ(ZBInBlob::skipRecord(skipping), 15);
    EXPECT_EQ(readAll(skipping), "tail");
}

// Five payload bytes are present, so the sign of the length is the sole reason to refuse. The
// copying reader also resets the caller's kind to 0.
TEST(Blob, NegativeLengthIsMalformed)
{
    Bytes record;
    record.le32(1).le32(static_cast<uint32_t>(-5)).text("xxxxx");
    ZBInMemStream source(record.ptr(), record.size());
    ZBInBlob blob;
    int kind = 9;
    EXPECT_FALSE(blob.readFrom(source, &kind));
    EXPECT_EQ(blob.getError(), kZBOSMalformed);
    EXPECT_EQ(kind, 0);

    ZBInMemStream source2(record.ptr(), record.size());
    ZBInBlob inPlace;
    EXPECT_FALSE(inPlace.readFromMem(source2, &kind));
    EXPECT_EQ(inPlace.getError(), kZBOSMalformed);

    ZBInMemStream source3(record.ptr(), record.size());
    EXPECT_EQ(ZBInBlob::skipRecord(source3), 0);
}

// The length is positive but only five bytes follow. The copying reader compares it with what the
// source has left and reports kZBOSMalformed before allocating; the in-place reader needs no
// storage and reports kZBOSNoData on both streams.
TEST(Blob, LengthBeyondTheSourceAllocatesNothing)
{
    Bytes record;
    record.le32(1).le32(0x7FFFFFF0).text("short");
    // Blocks above 1 MB fail: a reader that allocated first would show -12.
    LimitedHooks hooks(size_t(1) << 20);
    ZBInMemStream source(record.ptr(), record.size());
    ZBInBlob blob;
    int kind = 9;
    EXPECT_FALSE(blob.readFrom(source, &kind));
    EXPECT_EQ(blob.getError(), kZBOSMalformed);
    EXPECT_EQ(kind, 0);
    EXPECT_LT(g_largestRequest, size_t(1) << 20);

    ZBInMemStream source2(record.ptr(), record.size());
    ZBInBlob inPlace;
    EXPECT_FALSE(inPlace.readFromMem(source2, &kind));
    EXPECT_EQ(inPlace.getError(), kZBOSNoData);
    EXPECT_EQ(source2.getError(), kZBOSNoData);
    EXPECT_EQ(source2.tell(), 8); // the source did not move past the bytes
    EXPECT_EQ(kind, 1);           // the in-place reader keeps the kind it read

    ZBInMemStream source3(record.ptr(), record.size());
    EXPECT_EQ(ZBInBlob::skipRecord(source3), 0);
}

// With a source that cannot tell its length, the claimed 100 MB cannot be checked up front.
// Storage has to grow as bytes arrive, and the failure then reads as kZBOSNoData, not
// kZBOSMalformed.
TEST(Blob, ShortRecordFromAStreamThatCannotTell)
{
    Bytes record;
    record.le32(2).le32(100u << 20).text("only these");
    LimitedHooks hooks(size_t(4) << 20);
    TrickleInStream source(record.data);
    ZBInBlob blob;
    int kind = 9;
    EXPECT_FALSE(blob.readFrom(source, &kind));
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(blob.getError(), kZBOSNoData);
    EXPECT_LE(g_largestRequest, size_t(1) << 20); // storage followed the bytes
    EXPECT_EQ(blob.length(), 10);                 // only what arrived
}

TEST(Blob, LargeRecordFromAStreamThatCannotTell)
{
    // 2.5 MB is well above the 1 MB request allowed in the previous test, so the storage must grow
    // while reading and the bytes already stored must survive each move.
    const int length = (5 << 20) / 2;
    std::vector<unsigned char> payload(static_cast<size_t>(length));
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<unsigned char>(i * 7);
    Bytes record;
    record.le32(4).le32(static_cast<uint32_t>(length)).raw(payload);
    TrickleInStream source(record.data);
    ZBInBlob blob;
    ASSERT_TRUE(blob.readFrom(source, nullptr));
    ASSERT_EQ(blob.length(), length);
    std::vector<unsigned char> back(payload.size());
    ASSERT_EQ(blob.read(back.data(), length), length);
    EXPECT_EQ(back, payload);
}

TEST(Blob, SourceFailuresPassTheirCode)
{
    Bytes record;
    record.le32(1).le32(3).text("abc");

    // A source in error hands its own code to a blob whose status was 0.
    for (ZBOSError code : {kZBOSMalformed, kZBOSNoMemory}) {
        SCOPED_TRACE(code);
        ZBInMemStream good(record.ptr(), record.size());
        // A fresh blob starts with kZBOSNoData, which would hide the code handed over. One good
        // read brings its status to 0 first.
        ZBInBlob blob;
        ASSERT_TRUE(blob.readFrom(good, nullptr));
        ASSERT_EQ(blob.getError(), kZBOSOk);
        ZBInMemStream failed(record.ptr(), record.size());
        failed.setError(code);
        int kind = 5;
        EXPECT_FALSE(blob.readFrom(failed, &kind));
        EXPECT_EQ(blob.getError(), code);
        EXPECT_EQ(kind, 0);
    }

    // A source that only ran dry names no cause: "no data".
    ZBInMemStream good(record.ptr(), record.size());
    ZBInBlob blob;
    ASSERT_TRUE(blob.readFrom(good, nullptr));
    int kind = 5;
    EXPECT_FALSE(blob.readFrom(good, &kind)); // nothing left for a header
    EXPECT_EQ(blob.getError(), kZBOSNoData);
    EXPECT_EQ(kind, 0);

    // Six bytes hold the kind but only half of the length, so the header itself is cut.
    ZBInMemStream cut(record.ptr(), 6);
    ZBInBlob inPlace;
    EXPECT_FALSE(inPlace.readFromMem(cut, &kind));
    EXPECT_EQ(cut.getError(), kZBOSNoData);
}

// The source holds all 64 bytes, so the length passes the check and the refused allocation is what
// fails.
TEST(Blob, NoMemoryForThePayload)
{
    Bytes record;
    record.le32(1).le32(64).fill(64, 'q');
    ZBInMemStream source(record.ptr(), record.size());
    ZBInBlob blob;
    {
        LimitedHooks hooks(16);
        EXPECT_FALSE(blob.readFrom(source, nullptr));
    }
    EXPECT_EQ(blob.getError(), kZBOSNoMemory);
}

// writeTo looks at the target's status, at its flush and at the blob's own status before the first
// byte goes out, so these refusals leave no half-written header behind.
TEST(Blob, WriteToRefusesFailedStreams)
{
    ZBOutBlob blob;
    blob.write("abc", 3);

    ZBOutMemStream failed;
    failed.setError(kZBOSNoMemory);
    EXPECT_FALSE(blob.writeTo(failed, 1));
    EXPECT_EQ(failed.size, 0);

    CollectingOutStream noFlush;
    noFlush.failFlush = true;
    EXPECT_FALSE(blob.writeTo(noFlush, 1));
    EXPECT_TRUE(noFlush.bytes.empty());

    // A target that drops the payload without a status of its own.
    CollectingOutStream refusing(8);
    EXPECT_FALSE(blob.writeTo(refusing, 1));
    EXPECT_TRUE(refusing.isOK());

    ZBOutBlob broken;
    broken.setError(kZBOSNoMemory);
    CollectingOutStream fine;
    EXPECT_FALSE(broken.writeTo(fine, 1));
    EXPECT_TRUE(fine.bytes.empty());
}
