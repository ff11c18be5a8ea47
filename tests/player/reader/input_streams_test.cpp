#include "player/reader/input_streams.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/alloc_failure.h"
#include "support/temp_dir.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Bytes that compress well and are not all alike.
Bytes sampleText(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t("chart movie reader "[i % 19] + (i / 997) % 3);
    return b;
}

// zlib's own compression of the bytes (zlib format).
Bytes zlibOf(Bytes const& plain)
{
    uLongf size = compressBound(uLong(plain.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, plain.data(), uLong(plain.size()), 6), Z_OK);
    out.resize(size);
    return out;
}

// zlib's own inflation: the zlib format, or raw deflate data (window bits
// -15). Empty when the data is not one complete stream.
Bytes inflated(Bytes const& packed, bool raw)
{
    z_stream z = {};
    EXPECT_EQ(inflateInit2(&z, raw ? -15 : 15), Z_OK);
    z.next_in = const_cast<Bytef*>(packed.data());
    z.avail_in = uInt(packed.size());
    Bytes out;
    uint8_t chunk[4096];
    int result;
    do {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        result = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    } while (result == Z_OK);
    inflateEnd(&z);
    return result == Z_STREAM_END ? out : Bytes();
}

// A source that delivers at most piece bytes per read, then -1 (or 0 when
// endsWithZero) at its end.
class PieceStream : public ZFInStream {
public:
    PieceStream(Bytes data, int piece, bool endsWithZero = false)
        : m_data(std::move(data)), m_piece(piece), m_zero(endsWithZero)
    {
    }
    int read(void* destination, int length) override
    {
        ++reads;
        if (m_at >= m_data.size())
            return m_zero ? 0 : -1;
        size_t n = std::min({size_t(length), size_t(m_piece), m_data.size() - m_at});
        memcpy(destination, m_data.data() + m_at, n);
        m_at += n;
        return int(n);
    }
    int close() override { return 0; }
    int reads = 0;

private:
    Bytes m_data;
    int m_piece;
    bool m_zero;
    size_t m_at = 0;
};

// Reads everything a stream gives, in reads of the size, until it reports
// 0 or -1; the last report through *last.
Bytes drain(ZFInStream& in, int size, int* last)
{
    Bytes out;
    Bytes chunk(size_t(size) + 1);
    for (;;) {
        int n = in.read(chunk.data(), size);
        if (n < 1) {
            *last = n;
            return out;
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + n);
    }
}

TEST(ZFInMemStream, ReadsUpToTheEndThenReportsIt)
{
    Bytes data = {1, 2, 3, 4, 5, 6};
    ZFInMemStream in;
    in.setData(data.data(), 6);
    uint8_t out[10] = {};
    EXPECT_EQ(in.read(out, 2), 2);
    EXPECT_EQ(in.read(out, 0), 0); // a zero length before the end
    EXPECT_EQ(in.read(out, -3), 0);
    EXPECT_EQ(in.read(out, 10), 4); // 10 asked, 4 left
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{3, 4, 5, 6}));
    EXPECT_EQ(in.read(out, 10), -1);
    EXPECT_EQ(in.read(out, 0), -1);
    EXPECT_EQ(in.close(), 0);
    EXPECT_EQ(in.data, nullptr);
    EXPECT_EQ(in.read(out, 1), -1);
}

TEST(ZFInMemStream, OwnedDataIsReleased)
{
    // Run under the sanitizer: a block not released shows as a leak.
    uint8_t* block = static_cast<uint8_t*>(zbx_malloc_hook(4));
    memcpy(block, "abcd", 4);
    {
        ZFInMemStream in(block, 4, true);
        uint8_t out[4];
        EXPECT_EQ(in.read(out, 4), 4);
    }
    uint8_t* second = static_cast<uint8_t*>(zbx_malloc_hook(4));
    ZFInMemStream in(second, 4, true);
    EXPECT_EQ(in.close(), 0);
    EXPECT_EQ(in.data, nullptr);
}

TEST(ZFInFileStream, OpensReadsAndCloses)
{
    ZBTempDir dir;
    std::string path = dir.path() + "/movie.bin";
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite("0123456789", 1, 10, f);
    fclose(f);
    std::wstring wide(path.begin(), path.end());

    ZFInFileStream in;
    uint8_t out[16];
    EXPECT_EQ(in.read(out, 4), -1); // no file yet
    EXPECT_FALSE(in.open(L""));
    EXPECT_FALSE(in.open(nullptr));
    EXPECT_EQ(in.file, nullptr);
    EXPECT_FALSE(in.open((wide + L".missing").c_str()));
    ASSERT_TRUE(in.open(wide.c_str()));
    EXPECT_EQ(in.ownsFile, 1);
    EXPECT_EQ(in.read(out, 4), 4);
    EXPECT_EQ(in.read(out, 16), 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 6), "456789");
    EXPECT_EQ(in.read(out, 16), 0);
    EXPECT_EQ(in.close(), 0);
    EXPECT_EQ(in.file, nullptr);
    EXPECT_EQ(in.close(), 0);
}

TEST(ZFInFileStream, NeverClosesTheCallersHandle)
{
    ZBTempDir dir;
    std::string path = dir.path() + "/movie.bin";
    FILE* f = fopen(path.c_str(), "wb+");
    ASSERT_NE(f, nullptr);
    fwrite("abcdef", 1, 6, f);
    rewind(f);
    {
        ZFInFileStream in(f);
        EXPECT_EQ(in.ownsFile, 0);
        uint8_t out[3];
        EXPECT_EQ(in.read(out, 3), 3);
        EXPECT_EQ(in.close(), 0);
        EXPECT_EQ(in.file, nullptr);
    }
    {
        ZFInFileStream in(f);
    }
    // Still open and where the stream left it.
    char rest[4] = {};
    EXPECT_EQ(fread(rest, 1, 3, f), 3u);
    EXPECT_STREQ(rest, "def");
    EXPECT_EQ(fclose(f), 0);
}

TEST(ZFInZStream, InflatesWhateverTheSourcePieces)
{
    Bytes plain = sampleText(100000);
    Bytes packed = zlibOf(plain);
    struct Case {
        int piece;  // the source's largest delivery
        int reads;  // the reader's read size
        bool zero;  // the source ends with 0 rather than -1
    } const cases[] = {
        {1, 7, false}, {100, 65536, false}, {1 << 20, 1, false}, {16384, 16384, true}, {3, 100000, true},
    };
    for (Case const& c : cases) {
        PieceStream source(packed, c.piece, c.zero);
        ZFInZStream in(&source);
        int last = 99;
        EXPECT_EQ(drain(in, c.reads, &last), plain) << c.piece << " " << c.reads;
        // After the end of the compressed data: 0, again and again.
        EXPECT_EQ(last, 0);
        uint8_t out[4];
        EXPECT_EQ(in.read(out, 4), 0);
        EXPECT_EQ(in.status, Z_STREAM_END);
    }
}

TEST(ZFInZStream, CorruptDataReportsErrorsForGood)
{
    Bytes packed = zlibOf(sampleText(5000));
    packed[packed.size() / 2] ^= 0x55;
    packed[packed.size() / 2 + 1] ^= 0xAA;
    PieceStream source(packed, 1 << 20);
    ZFInZStream in(&source);
    uint8_t out[100000];
    int first = in.read(out, sizeof out);
    EXPECT_LT(first, 5000);
    EXPECT_EQ(in.read(out, 10), -1);
    EXPECT_EQ(in.read(out, 10), -1);
    // A header that is not zlib's fails at once.
    Bytes garbage = {0x12, 0x34, 0x56};
    PieceStream bad(garbage, 10);
    ZFInZStream in2(&bad);
    EXPECT_EQ(in2.read(out, 10), 0);
    EXPECT_EQ(in2.read(out, 10), -1);
}

TEST(ZFInZStream, SourceErrorsAndCutData)
{
    Bytes plain = sampleText(3000);
    Bytes packed = zlibOf(plain);
    // Cut short, the source then reports -1: the bytes that could be
    // inflated, then -1 for good.
    Bytes cut(packed.begin(), packed.begin() + long(packed.size() / 2));
    PieceStream source(cut, 1 << 20);
    ZFInZStream in(&source);
    int last = 0;
    Bytes got = drain(in, 100000, &last);
    EXPECT_EQ(last, -1);
    ASSERT_LE(got.size(), plain.size());
    EXPECT_EQ(got, Bytes(plain.begin(), plain.begin() + long(got.size())));
    uint8_t out[4];
    EXPECT_EQ(in.read(out, 4), -1);
    // Closed: the source is forgotten and reads fail.
    PieceStream again(packed, 10);
    ZFInZStream closed(&again);
    EXPECT_EQ(closed.close(), 0);
    EXPECT_EQ(closed.read(out, 4), -1);
}

TEST(ZFInZStream, WithoutMemoryEveryReadFails)
{
    Bytes packed = zlibOf(sampleText(100));
    for (int allowed = 0; allowed < 4; ++allowed) {
        PieceStream source(packed, 1 << 20);
        ZBAllocFailure failing(allowed);
        ZFInZStream in(&source);
        uint8_t out[200];
        int n = in.read(out, sizeof out);
        if (!in.inflater) {
            EXPECT_EQ(n, -1) << allowed;
            EXPECT_EQ(in.source, nullptr);
        }
    }
}

TEST(ZFInflate, WholeBuffers)
{
    Bytes plain = sampleText(4000);
    Bytes packed = zlibOf(plain);
    Bytes out(plain.size());
    EXPECT_TRUE(zfInflate(packed.data(), int(packed.size()), out.data(), int(out.size())));
    EXPECT_EQ(out, plain);
    // A destination one byte short does not hold it.
    Bytes small(plain.size() - 1);
    EXPECT_FALSE(zfInflate(packed.data(), int(packed.size()), small.data(), int(small.size())));
    // Cut or damaged data is not a complete stream.
    EXPECT_FALSE(zfInflate(packed.data(), int(packed.size()) - 5, out.data(), int(out.size())));
    Bytes damaged = packed;
    damaged[damaged.size() - 1] ^= 1; // the checksum
    EXPECT_FALSE(zfInflate(damaged.data(), int(damaged.size()), out.data(), int(out.size())));
    EXPECT_FALSE(zfInflate(packed.data(), -1, out.data(), int(out.size())));
    // A stream that ends short of the destination: whole, but not exact.
    Bytes large(plain.size() + 1);
    EXPECT_TRUE(zfInflate(packed.data(), int(packed.size()), large.data(), int(large.size())));
    EXPECT_FALSE(zfInflateExact(packed.data(), int(packed.size()), large.data(), int(large.size())));
    EXPECT_TRUE(zfInflateExact(packed.data(), int(packed.size()), out.data(), int(out.size())));
    EXPECT_FALSE(zfInflateExact(packed.data(), int(packed.size()), small.data(), int(small.size())));
}

TEST(ZFDeflate, BothFormatsInflateBackThroughZlib)
{
    struct Case {
        size_t size;
        int level;
        bool raw;
    } const cases[] = {
        {0, 6, false}, {1, 9, false}, {3000, 6, false}, {3000, 1, true}, {0, 6, true}, {20000, 9, true},
    };
    for (Case const& c : cases) {
        Bytes plain = sampleText(c.size);
        Bytes out(c.size + c.size / 10 + 64);
        int length = -1;
        ASSERT_TRUE(zfDeflate(plain.data(), int(plain.size()), out.data(), int(out.size()), &length, c.level, c.raw))
            << c.size << (c.raw ? " raw" : "");
        ASSERT_GT(length, 0);
        out.resize(size_t(length));
        EXPECT_EQ(inflated(out, c.raw), plain) << c.size << (c.raw ? " raw" : "");
        if (!c.raw) {
            EXPECT_EQ(out[0] & 0x0F, 8); // zlib header: deflate method
            EXPECT_EQ((out[0] * 256 + out[1]) % 31, 0);
        }
    }
}

TEST(ZFDeflate, AResultThatDoesNotFitFails)
{
    Bytes plain = sampleText(3000);
    Bytes out(4000);
    int length = 0;
    ASSERT_TRUE(zfDeflate(plain.data(), int(plain.size()), out.data(), int(out.size()), &length, 6, false));
    // One byte less than it needs, and far less: false, nothing past the end.
    for (int capacity : {length - 1, 10, 0}) {
        Bytes small(size_t(capacity) + 8, 0xEE);
        int got = -7;
        EXPECT_FALSE(zfDeflate(plain.data(), int(plain.size()), small.data(), capacity, &got, 6, false)) << capacity;
        EXPECT_EQ(got, -7);
        for (size_t i = size_t(capacity); i < small.size(); ++i)
            EXPECT_EQ(small[i], 0xEE) << capacity;
    }
    EXPECT_FALSE(zfDeflate(plain.data(), int(plain.size()), out.data(), int(out.size()), &length, 42, false));
}

} // namespace
