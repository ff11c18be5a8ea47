#include "io/stream.h"

#include "base/tarray.h"
#include "io/file_streams.h"
#include "io/memory_streams.h"
#include "support/alloc_failure.h"
#include "support/hook_guard.h"
#include "support/stream_fixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<unsigned char> letters(int n)
{
    std::vector<unsigned char> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<unsigned char>('a' + i % 26);
    return v;
}

} // namespace

TEST(StreamBase, ShortFixedWidthReadZeroFillsAndSetsNoData)
{
    struct Case {
        int width;
        bool (ZBInStreamBase::*read)(void*);
    } cases[] = {
        {2, &ZBInStreamBase::read2Bytes},
        {4, &ZBInStreamBase::read4Bytes},
        {8, &ZBInStreamBase::read8Bytes},
        {16, &ZBInStreamBase::read16Bytes},
    };
    for (const Case& c : cases) {
        // One byte is there; the rest of the width is not.
        TrickleInStream in({0xAA});
        unsigned char out[16];
        memset(out, 0x55, sizeof out);
        EXPECT_FALSE((in.*c.read)(out)) << c.width;
        for (int i = 0; i < c.width; ++i)
            EXPECT_EQ(out[i], 0) << c.width;
        EXPECT_EQ(in.getError(), kZBOSNoData);
        EXPECT_FALSE(in.isOK());
    }
    TrickleInStream one({0x7F});
    unsigned char byte = 0;
    EXPECT_TRUE(one.readUByte(&byte));
    EXPECT_EQ(byte, 0x7F);
    EXPECT_FALSE(one.readUByte(&byte));
    EXPECT_EQ(byte, 0);
}

TEST(StreamBase, FirstErrorSticks)
{
    // A piecewise stream cuts a 4-byte read short; the earlier code stays.
    TrickleInStream in({1, 2, 3, 4, 5, 6, 7, 8}, 1);
    in.setError(kZBOSMalformed);
    unsigned char out[4];
    EXPECT_FALSE(in.read4Bytes(out));
    EXPECT_EQ(in.getError(), kZBOSMalformed);

    // After a failure with -1 a later allocation failure keeps -1.
    ZBInMemStream mem;
    unsigned char byte;
    EXPECT_FALSE(mem.readUByte(&byte));
    EXPECT_EQ(mem.getError(), kZBOSNoData);
    mem.setError(kZBOSNoMemory);
    EXPECT_EQ(mem.getError(), kZBOSNoData);

    CollectingOutStream sink;
    sink.setError(kZBOSNoRoom);
    sink.setError(kZBOSNoMemory);
    EXPECT_EQ(sink.getError(), kZBOSNoRoom);
    EXPECT_EQ(sink._getError(&sink.status), kZBOSNoRoom);
}

TEST(StreamBase, SkipOfNothingSkipsNothing)
{
    for (int count : {0, -5}) {
        TrickleInStream trickle(letters(10));
        EXPECT_EQ(trickle.skip(count), 0);
        EXPECT_EQ(trickle.skip64(count), 0);
        EXPECT_EQ(trickle.position, 0u);
        SeekableInStream seekable(10);
        EXPECT_EQ(seekable.skip(count), 0);
        EXPECT_EQ(seekable.skip64(count), 0);
        EXPECT_EQ(seekable.seeks, 0);
    }
}

TEST(StreamBase, SkipWithoutTellReadsAndDiscards)
{
    TrickleInStream in(letters(10000));
    EXPECT_EQ(in.skip(9000), 9000);
    EXPECT_EQ(in.reads, 3); // pieces of at most 4096 bytes
    EXPECT_EQ(in.skip(5000), 1000); // the bytes that were there
    EXPECT_EQ(in.position, 10000u);

    TrickleInStream in64(letters(10000));
    EXPECT_EQ(in64.skip64(6000), 6000);
    EXPECT_EQ(in64.skip64(1LL << 33), 4000);
}

TEST(StreamBase, SkipWithTellSeeksEvenPastTheEnd)
{
    SeekableInStream in(10);
    EXPECT_EQ(in.skip(4), 4);
    EXPECT_EQ(in.position, 4);
    EXPECT_EQ(in.skip(100), 100); // nothing checks the length
    EXPECT_EQ(in.position, 104);
    EXPECT_EQ(in.skip64(6), 6);
    EXPECT_EQ(in.position, 110);
    EXPECT_TRUE(in.isOK());
}

TEST(StreamBase, Seek64OutsideTheStreamsRangeFails)
{
    SeekableInStream in(100);
    EXPECT_TRUE(in.seek64(10));
    EXPECT_EQ(in.position, 10);
    EXPECT_FALSE(in.seek64((1LL << 32) + 20)); // never the low 32 bits
    EXPECT_FALSE(in.seek64(static_cast<long long>(INT_MIN) - 1));
    EXPECT_EQ(in.position, 10);
    EXPECT_EQ(in.tell64(), 10);
    EXPECT_EQ(in.length64(), 100);

    // A skip whose target lies beyond that range fails without moving.
    in.position = INT_MAX - 5;
    EXPECT_EQ(in.skip64(10), -1);
    EXPECT_EQ(in.position, INT_MAX - 5);
}

TEST(StreamBase, DefaultReadLine)
{
    std::string text = "abcdefg\nxy";
    TrickleInStream in(std::vector<unsigned char>(text.begin(), text.end()));
    char buffer[16];
    EXPECT_EQ(in.readLine(buffer, 0), nullptr);
    ASSERT_EQ(in.readLine(buffer, 1), buffer);
    EXPECT_STREQ(buffer, "");
    ASSERT_EQ(in.readLine(buffer, 5), buffer);
    EXPECT_STREQ(buffer, "abcd");
    ASSERT_EQ(in.readLine(buffer, 5), buffer);
    EXPECT_STREQ(buffer, "efg\n");
    ASSERT_EQ(in.readLine(buffer, 16), buffer);
    EXPECT_STREQ(buffer, "xy"); // the last line without its line feed
    EXPECT_EQ(in.readLine(buffer, 16), nullptr);
    ASSERT_EQ(in.readLine(buffer, 1), buffer); // size 1: empty, even at the end
    EXPECT_STREQ(buffer, "");
}

TEST(StreamBase, ReadBytes)
{
    std::vector<unsigned char> data = letters(100);
    ZBInMemStream in(data.data(), 100);
    unsigned char buffer[100];
    EXPECT_FALSE(zbReadBytes(in, -1, buffer));
    EXPECT_TRUE(zbReadBytes(in, 0, buffer));
    EXPECT_TRUE(zbReadBytes(in, 60, buffer));
    EXPECT_EQ(memcmp(buffer, data.data(), 60), 0);
    EXPECT_FALSE(zbReadBytes(in, 41, buffer)); // 40 are left
}

TEST(StreamBase, ReadBytesAboveOneMegabyte)
{
    const int big = 3 << 20;
    // A stream that knows it is too short is not read at all.
    std::vector<unsigned char> two(2 << 20, 7);
    ZBInMemStream known(two.data(), static_cast<int>(two.size()));
    std::vector<unsigned char> buffer(static_cast<size_t>(big));
    EXPECT_FALSE(zbReadBytes(known, big, buffer.data()));
    EXPECT_EQ(known.tell(), 0);

    // Without a length the bytes are read in pieces until one comes short.
    std::vector<unsigned char> source = letters(big);
    TrickleInStream full(source);
    ASSERT_TRUE(zbReadBytes(full, big, buffer.data()));
    EXPECT_EQ(buffer, source);
    TrickleInStream shorter(letters(big - 1));
    EXPECT_FALSE(zbReadBytes(shorter, big, buffer.data()));
}

TEST(StreamBase, ReadFullyGathersPiecesOrZeroesEverything)
{
    std::vector<unsigned char> source = letters(20);
    TrickleInStream in(source, 3);
    unsigned char buffer[20];
    EXPECT_TRUE(zbReadFully(in, buffer, 0));
    ASSERT_TRUE(zbReadFully(in, buffer, 20));
    EXPECT_EQ(memcmp(buffer, source.data(), 20), 0);

    TrickleInStream shorter(letters(10), 3);
    memset(buffer, 0x55, sizeof buffer);
    EXPECT_FALSE(zbReadFully(shorter, buffer, 20));
    for (unsigned char b : buffer)
        EXPECT_EQ(b, 0);
}

TEST(StreamBase, LittleEndianFields)
{
    ZBOutMemStream out;
    EXPECT_TRUE(zbWriteLE32(out, 0x11223344));
    EXPECT_TRUE(zbWriteLE16(out, 0xA1B2));
    ASSERT_EQ(out.size, 6);
    const unsigned char expected[] = {0x44, 0x33, 0x22, 0x11, 0xB2, 0xA1};
    EXPECT_EQ(memcmp(out.data, expected, 6), 0);

    ZBInMemStream in(out.data, out.size);
    int32_t v32 = 0;
    uint16_t v16 = 0;
    EXPECT_TRUE(zbReadLE32(in, &v32));
    EXPECT_EQ(v32, 0x11223344);
    EXPECT_TRUE(zbReadLE16(in, &v16));
    EXPECT_EQ(v16, 0xA1B2);
    v32 = 99;
    EXPECT_FALSE(zbReadLE32(in, &v32));
    EXPECT_EQ(v32, 0);
    EXPECT_EQ(in.getError(), kZBOSNoData);

    Bytes negative;
    negative.le32(0xFFFFFFFE);
    ZBInMemStream neg(negative.ptr(), negative.size());
    EXPECT_TRUE(zbReadLE32(neg, &v32));
    EXPECT_EQ(v32, -2);
}

TEST(StreamBase, RecordLengthIsBoundByLimitAndBytesLeft)
{
    std::vector<unsigned char> data(20);
    struct Case {
        long long length;
        long long limit;
        int position;
        bool ok;
    } cases[] = {
        {0, 100, 0, true},
        {20, 100, 0, true},
        {21, 100, 0, false}, // more than the stream holds
        {16, 100, 4, true},
        {17, 100, 4, false}, // more than is left
        {-1, 100, 0, false},
        {11, 10, 0, false}, // above the limit
    };
    for (const Case& c : cases) {
        ZBInMemStream in(data.data(), 20);
        in.seek(c.position);
        EXPECT_EQ(zbCheckRecordLength(in, c.length, c.limit), c.ok) << c.length;
        EXPECT_EQ(in.getError(), c.ok ? kZBOSOk : kZBOSMalformed) << c.length;
    }
    // Without a length only the limit bounds.
    TrickleInStream trickle(letters(5));
    EXPECT_TRUE(zbCheckRecordLength(trickle, 1000, 1000));
    EXPECT_FALSE(zbCheckRecordLength(trickle, 1001, 1000));
    EXPECT_EQ(zbBytesLeft(trickle), -1);
    // An earlier code stays.
    ZBInMemStream empty;
    unsigned char byte;
    empty.readUByte(&byte);
    EXPECT_FALSE(zbCheckRecordLength(empty, 5, 10));
    EXPECT_EQ(empty.getError(), kZBOSNoData);
}

TEST(StreamBase, ReadBytesToArray)
{
    std::vector<unsigned char> data = letters(50);
    ZBInMemStream in(data.data(), 50);
    ZBTArray<unsigned char> array;
    ASSERT_TRUE(zbReadBytesToArray(in, 20, array));
    ASSERT_EQ(array.count, 20);
    EXPECT_EQ(array.capacity, 20);
    EXPECT_EQ(memcmp(array.data, data.data(), 20), 0);

    ZBTArray<unsigned char> zero;
    EXPECT_TRUE(zbReadBytesToArray(in, 0, zero));
    EXPECT_EQ(zero.count, 0);
    EXPECT_FALSE(zbReadBytesToArray(in, -1, zero));

    ZBTArray<unsigned char> tooMany;
    EXPECT_FALSE(zbReadBytesToArray(in, 31, tooMany)); // 30 are left
    EXPECT_EQ(tooMany.count, 0);
    EXPECT_EQ(tooMany.data, nullptr);

    // The fresh-array form empties what the array held.
    ZBInMemStream again(data.data(), 50);
    ASSERT_TRUE(zbReadBytesToNewArray(again, 5, array));
    EXPECT_EQ(array.count, 5);
    EXPECT_EQ(memcmp(array.data, data.data(), 5), 0);
}

TEST(StreamBase, ReadBytesToArrayAboveOneMegabyte)
{
    const int big = 3 << 20;
    std::vector<unsigned char> two(2 << 20, 7);
    ZBInMemStream known(two.data(), static_cast<int>(two.size()));
    ZBTArray<unsigned char> array;
    EXPECT_FALSE(zbReadBytesToArray(known, big, array));
    EXPECT_EQ(known.tell(), 0); // nothing read
    EXPECT_EQ(array.data, nullptr);

    TrickleInStream shorter(letters((3 << 20) / 2));
    EXPECT_FALSE(zbReadBytesToArray(shorter, big, array));
    EXPECT_EQ(array.count, 0);
    EXPECT_EQ(array.data, nullptr);

    std::vector<unsigned char> source = letters(big);
    TrickleInStream full(source);
    ASSERT_TRUE(zbReadBytesToArray(full, big, array));
    ASSERT_EQ(array.count, big);
    EXPECT_EQ(full.reads, 3); // one read per megabyte
    EXPECT_EQ(memcmp(array.data, source.data(), source.size()), 0);
}

TEST(StreamBase, RecordPayloadNamesTheCause)
{
    std::vector<unsigned char> data = letters(100);
    ZBTArray<unsigned char> array;
    {
        ZBInMemStream in(data.data(), 100);
        ASSERT_TRUE(zbReadRecordPayload(in, 60, 1000, array));
        EXPECT_EQ(array.count, 60);
        EXPECT_FALSE(zbReadRecordPayload(in, 41, 1000, array)); // 40 left
        EXPECT_EQ(in.getError(), kZBOSMalformed);
        EXPECT_EQ(array.count, 0);
    }
    {
        ZBInMemStream in(data.data(), 100);
        EXPECT_FALSE(zbReadRecordPayload(in, 11, 10, array)); // above the limit
        EXPECT_EQ(in.getError(), kZBOSMalformed);
        EXPECT_EQ(in.tell(), 0);
    }
    {
        TrickleInStream in(letters(10));
        EXPECT_FALSE(zbReadRecordPayload(in, 20, 1000, array)); // ran dry
        EXPECT_EQ(in.getError(), kZBOSNoData);
    }
    {
        ZBInMemStream in(data.data(), 100);
        HookGuard guard;
        zbx_realloc_hook = zbFailingRealloc;
        EXPECT_FALSE(zbReadRecordPayload(in, 50, 1000, array));
        EXPECT_EQ(in.getError(), kZBOSNoMemory);
    }
}

// --- Whole lines ----------------------------------------------------------------

namespace {

// One stream of each way of reading line parts: the base's byte by byte
// (delivered in pieces of 3 bytes), the memory stream's, and the file
// stream's over a file and over a pipe, which has no position.
class LineSources {
public:
    explicit LineSources(std::string text) : m_text(std::move(text)) {}
    ~LineSources()
    {
        if (m_file)
            fclose(m_file);
    }
    LineSources(LineSources const&) = delete;
    LineSources& operator=(LineSources const&) = delete;

    static constexpr int kKinds = 4;
    static char const* name(int kind)
    {
        static char const* const names[kKinds] = {"base", "memory", "file", "pipe"};
        return names[kind];
    }

    // A fresh stream of the kind over the text, or null.
    ZBInStreamBase* open(int kind)
    {
        if (m_file)
            fclose(m_file);
        m_file = nullptr;
        switch (kind) {
        case 0:
            m_trickle.reset(new TrickleInStream(std::vector<unsigned char>(m_text.begin(), m_text.end()), 3));
            return m_trickle.get();
        case 1:
            m_memory.reset(new ZBInMemStream(m_text.data(), static_cast<int>(m_text.size())));
            return m_memory.get();
        case 2:
            m_file = tmpfile();
            if (!m_file || fwrite(m_text.data(), 1, m_text.size(), m_file) != m_text.size())
                return nullptr;
            rewind(m_file);
            break;
        default: {
            // The text fits the pipe, so it is written whole before reading.
            int ends[2];
            if (m_text.size() > 60000 || pipe(ends) != 0)
                return nullptr;
            bool written = write(ends[1], m_text.data(), m_text.size()) == static_cast<ssize_t>(m_text.size());
            close(ends[1]);
            m_file = fdopen(ends[0], "rb");
            if (!written)
                return nullptr;
            break;
        }
        }
        m_fileStream.reset(new ZBInFileStream(m_file));
        return m_fileStream.get();
    }

private:
    std::string m_text;
    FILE* m_file = nullptr;
    std::unique_ptr<TrickleInStream> m_trickle;
    std::unique_ptr<ZBInMemStream> m_memory;
    std::unique_ptr<ZBInFileStream> m_fileStream;
};

std::string keptOf(ZBTArray<char> const& line)
{
    return line.count > 0 ? std::string(line.data, static_cast<size_t>(line.count)) : std::string();
}

} // namespace

TEST(StreamBase, WholeLines)
{
    // Lines of every length around a short buffer's size and around the
    // pieces in which lines are read, with carriage returns and zero bytes
    // in every place that matters, each followed by its line feed; the
    // text ends with a line without one.
    constexpr int kShort = 18;
    std::vector<std::string> lines;
    for (int n : {0, 1, 2, 17, 18, 19, 20, 1023, 1024, 1025, 1026, 2047, 2048, 2049}) {
        std::string plain(static_cast<size_t>(n), 'a');
        for (int i = 0; i < n; ++i)
            plain[static_cast<size_t>(i)] = static_cast<char>('a' + i % 26);
        lines.push_back(plain);
        if (n >= 1) {
            std::string cr = plain;
            cr.back() = '\r';
            lines.push_back(cr);
            std::string zeros = plain;
            zeros[0] = '\0';
            zeros[static_cast<size_t>(n / 2)] = '\0';
            zeros.back() = '\0';
            lines.push_back(zeros);
        }
        if (n >= 1025) {
            std::string edge = plain;
            edge[1023] = '\0';
            edge[1024] = '\r';
            lines.push_back(edge);
        }
    }
    std::string const last = "last";
    std::string text;
    for (std::string const& line : lines)
        text += line + "\n";
    text += last;

    LineSources sources(text);
    for (int kind = 0; kind < LineSources::kKinds; ++kind) {
        SCOPED_TRACE(LineSources::name(kind));
        // Into a short buffer: its size kept, the rest consumed.
        ZBInStreamBase* in = sources.open(kind);
        ASSERT_NE(in, nullptr);
        for (std::string const& line : lines) {
            SCOPED_TRACE(line.size());
            char buffer[kShort];
            ZBLineRead read = zbReadWholeLine(*in, buffer, kShort);
            size_t kept = line.size() < kShort ? line.size() : kShort;
            EXPECT_TRUE(read.arrived);
            EXPECT_TRUE(read.fed);
            EXPECT_EQ(read.cut, line.size() > kShort);
            ASSERT_EQ(read.kept, static_cast<int>(kept));
            EXPECT_EQ(std::string(buffer, kept), line.substr(0, kept));
        }
        char buffer[kShort];
        ZBLineRead read = zbReadWholeLine(*in, buffer, kShort);
        EXPECT_TRUE(read.arrived);
        EXPECT_FALSE(read.fed);
        EXPECT_FALSE(read.cut);
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(read.kept)), last);
        read = zbReadWholeLine(*in, buffer, kShort);
        EXPECT_FALSE(read.arrived);
        EXPECT_EQ(read.kept, 0);

        // Into an array: every line whole, appended after what it held.
        in = sources.open(kind);
        ASSERT_NE(in, nullptr);
        for (std::string const& line : lines) {
            SCOPED_TRACE(line.size());
            ZBTArray<char> array;
            array.append('>');
            read = zbReadWholeLine(*in, array);
            EXPECT_TRUE(read.arrived);
            EXPECT_TRUE(read.fed);
            EXPECT_FALSE(read.cut);
            EXPECT_EQ(read.kept, static_cast<int>(line.size()));
            EXPECT_EQ(keptOf(array), ">" + line);
        }
        ZBTArray<char> array;
        read = zbReadWholeLine(*in, array);
        EXPECT_TRUE(read.arrived);
        EXPECT_FALSE(read.fed);
        EXPECT_EQ(keptOf(array), last);
        EXPECT_FALSE(zbReadWholeLine(*in, array).arrived);
        EXPECT_EQ(keptOf(array), last);
    }
}

TEST(StreamBase, AWholeLineWithoutMemoryIsStillConsumed)
{
    // The first piece finds storage, the growth after it does not: the line
    // is cut, its rest consumed, and the next line reads as it should.
    std::string const text = std::string(3000, 'm') + "\nnext\n";
    ZBInMemStream in(text.data(), static_cast<int>(text.size()));
    ZBTArray<unsigned char> line;
    ZBLineRead read;
    {
        ZBAllocFailure refuse(1);
        read = zbReadWholeLine(in, line);
    }
    EXPECT_TRUE(read.cut);
    EXPECT_TRUE(read.fed);
    EXPECT_EQ(read.kept, line.count);
    EXPECT_LT(line.count, 3000);
    EXPECT_EQ(in.tell(), 3001);
    EXPECT_TRUE(in.isOK());
    ZBTArray<unsigned char> next;
    read = zbReadWholeLine(in, next);
    EXPECT_FALSE(read.cut);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(next.data), static_cast<size_t>(next.count)), "next");
}
