#include "export/pdf/pdf_filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "io/memory_streams.h"
#include "support/alloc_failure.h"
#include "support/python_run.h"
#include "support/stream_fixtures.h"

namespace {

std::string textOf(const ZBOutMemStream& mem)
{
    return std::string(reinterpret_cast<const char*>(mem.data), static_cast<size_t>(mem.size));
}

// Encodes bytes with a filter of the kind into a memory stream, written in
// pieces of at most piece bytes, and closes it.
std::string encode(int kind, const std::vector<unsigned char>& bytes, size_t piece = 1 << 20)
{
    ZBOutMemStream mem;
    ZPDFFilter* filter = nullptr;
    switch (kind) {
    case kZPDFFilterHex:
        filter = new ZPDFFilterHex(&mem);
        break;
    case kZPDFFilterBase85:
        filter = new ZPDFFilterBase85(&mem);
        break;
    case kZPDFFilterDCT:
        filter = new ZPDFFilterDCT(&mem);
        break;
    default:
        filter = new ZPDFFilterFlate(&mem);
        break;
    }
    for (size_t at = 0; at < bytes.size(); at += piece) {
        size_t n = std::min(piece, bytes.size() - at);
        EXPECT_TRUE(filter->write(bytes.data() + at, static_cast<int>(n)));
    }
    EXPECT_EQ(filter->getSentBytes(), static_cast<int>(bytes.size()));
    EXPECT_TRUE(filter->close());
    EXPECT_TRUE(mem.isOK());
    delete filter;
    return textOf(mem);
}

std::vector<unsigned char> pattern(size_t n, unsigned seed)
{
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<unsigned char>((i * 131 + seed * 17 + (i >> 3) * 7) & 0xFF);
    return v;
}

std::string hexOf(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string hexOf(const std::vector<unsigned char>& bytes)
{
    return hexOf(std::string(bytes.begin(), bytes.end()));
}

} // namespace

TEST(PdfFilters, NamesAndKinds)
{
    ZBOutMemStream mem;
    struct Case {
        ZPDFFilter* filter;
        int kind;
        const char* name;
    } cases[] = {
        {new ZPDFFilterHex(&mem), 1, "ASCIIHexDecode"},
        {new ZPDFFilterBase85(&mem), 2, "ASCII85Decode"},
        {new ZPDFFilterDCT(&mem), 6, "DCTDecode"},
        {new ZPDFFilterFlate(&mem), 7, "FlateDecode"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.filter->kind, c.kind);
        EXPECT_STREQ(c.filter->getName(), c.name);
        EXPECT_EQ(c.filter->target, &mem);
        delete c.filter;
    }
}

TEST(PdfFilters, TextFilterOutputs)
{
    std::string line33; // 33 bytes 5A: one full line of 66 digits
    for (int i = 0; i < 33; ++i)
        line33 += "5A";
    struct Case {
        int kind;
        std::vector<unsigned char> input;
        std::string output;
    } cases[] = {
        {kZPDFFilterHex, {}, ">"},
        {kZPDFFilterHex, {0x00, 0xAB}, "00AB>"},
        {kZPDFFilterHex, std::vector<unsigned char>(33, 0x5A), line33 + "\n>"},
        {kZPDFFilterBase85, {}, "~>"},
        {kZPDFFilterBase85, {0, 0, 0, 0}, "z~>"},
        {kZPDFFilterBase85, {0}, "!!~>"},
        {kZPDFFilterBase85, {0, 0, 0, 0, 0}, "z!!~>"},
        {kZPDFFilterBase85, std::vector<unsigned char>(8, 0xFF), "s8W-!s8W-!~>"},
        {kZPDFFilterBase85, {'M', 'a', 'n', ' '}, "9jqo^~>"},
        {kZPDFFilterBase85, {'M', 'a'}, "9jn~>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encode(c.kind, c.input), c.output) << c.kind << " " << hexOf(c.input);
}

TEST(PdfFilters, Base85LineFeedOnlyBeforeAFurtherCharacter)
{
    // 13 groups make exactly 65 characters: no line feed, the marker follows.
    std::string full = encode(kZPDFFilterBase85, std::vector<unsigned char>(52, 0x41));
    EXPECT_EQ(full.size(), 67u);
    EXPECT_EQ(full.find('\n'), std::string::npos);
    EXPECT_EQ(full.substr(65), "~>");
    // One group more: 65 characters, a line feed, 5 characters and the marker.
    std::string more = encode(kZPDFFilterBase85, std::vector<unsigned char>(56, 0x41));
    ASSERT_EQ(more.size(), 73u);
    EXPECT_EQ(more[65], '\n');
    EXPECT_EQ(more.substr(66, 5), more.substr(0, 5));
    EXPECT_EQ(more.substr(71), "~>");
    // Twelve groups, a zero group and four more: "z" is the 61st character,
    // and the line breaks inside the group after it.
    std::vector<unsigned char> mixed(52, 0x41);
    mixed.insert(mixed.begin() + 48, {0, 0, 0, 0});
    std::string z = encode(kZPDFFilterBase85, mixed);
    EXPECT_EQ(z[60], 'z');
    EXPECT_EQ(z[65], '\n');
}

TEST(PdfFilters, HexLinesHold66Digits)
{
    std::vector<unsigned char> bytes = pattern(100, 1);
    std::string text = encode(kZPDFFilterHex, bytes);
    // 200 digits: three full lines and a last one of 2 digits and the marker.
    ASSERT_EQ(text.size(), 200u + 3 + 1);
    EXPECT_EQ(text[66], '\n');
    EXPECT_EQ(text[133], '\n');
    EXPECT_EQ(text[200], '\n');
    std::string last = hexOf(std::vector<unsigned char>{bytes[99]});
    for (char& c : last)
        c = static_cast<char>(toupper(c));
    EXPECT_EQ(text.substr(201), last + ">");
}

TEST(PdfFilters, DecodersGiveTheInputBack)
{
    // Every length from 0 to 300, through each filter, written whole and in
    // small pieces; Python's own decoders must give the bytes back.
    std::string input;
    for (size_t n = 0; n <= 300; ++n) {
        std::vector<unsigned char> bytes = pattern(n, static_cast<unsigned>(n));
        if (n % 3 == 0 && n >= 8)
            std::fill(bytes.begin() + 4, bytes.begin() + 8, 0); // a zero group
        for (int kind : {kZPDFFilterHex, kZPDFFilterBase85, kZPDFFilterFlate}) {
            std::string whole = encode(kind, bytes);
            EXPECT_EQ(encode(kind, bytes, 7), whole) << kind << " " << n;
            input += std::to_string(kind) + " " + hexOf(bytes) + " " + hexOf(whole) + "\n";
        }
    }
    const char* program = R"PY(
import base64, binascii, sys, zlib
bad = 0
for line in sys.stdin:
    kind, plain, encoded = line.split(" ")
    plain = bytes.fromhex(plain)
    encoded = bytes.fromhex(encoded.strip())
    if kind == "1":
        assert encoded.endswith(b">")
        for part in encoded[:-1].split(b"\n"):
            assert len(part) <= 66, part
        got = binascii.unhexlify(encoded[:-1].replace(b"\n", b""))
    elif kind == "2":
        for part in encoded.split(b"\n"):
            assert len(part) <= 67, part
        got = base64.a85decode(encoded, adobe=True)
    else:
        got = zlib.decompress(encoded)
    if got != plain:
        bad += 1
        print("mismatch", kind, len(plain))
print("bad", bad)
)PY";
    std::string output;
    ASSERT_TRUE(zbRunPython(program, input, &output)) << output;
    EXPECT_EQ(output, "bad 0\n");
}

TEST(PdfFilters, DctPassesBytesUnchanged)
{
    std::vector<unsigned char> jpeg = pattern(5000, 3);
    std::string out = encode(kZPDFFilterDCT, jpeg, 999);
    EXPECT_EQ(out, std::string(jpeg.begin(), jpeg.end()));
}

TEST(PdfFilters, FlateCountsInputAndEndsAnEmptyStream)
{
    ZBOutMemStream mem;
    ZPDFFilterFlate flate(&mem);
    ASSERT_TRUE(flate.hasDeflater());
    std::vector<unsigned char> bytes(1000, 'a');
    EXPECT_TRUE(flate.write(bytes.data(), 1000));
    EXPECT_EQ(flate.getSentBytes(), 1000);
    EXPECT_TRUE(flate.close());
    EXPECT_LT(mem.size, 100);

    // No data: still a complete zlib stream (header, empty block, checksum 1).
    std::string empty = encode(kZPDFFilterFlate, {});
    ASSERT_GE(empty.size(), 6u);
    EXPECT_EQ(static_cast<unsigned char>(empty[0]), 0x78);
    EXPECT_EQ(empty.substr(empty.size() - 4), std::string("\0\0\0\1", 4));
}

TEST(PdfFilters, CloseClosesTheChainBelow)
{
    CollectingOutStream sink;
    ZPDFFilterHex hex(&sink);
    ZPDFFilterBase85 base85(&hex);
    unsigned char bytes[3] = {1, 2, 3};
    base85.write(bytes, 3);
    EXPECT_TRUE(base85.close());
    EXPECT_EQ(sink.closes, 1);
    // ASCII85 of 01 02 03 is "!<N?", hex-encoded below it.
    EXPECT_EQ(std::string(sink.bytes.begin(), sink.bytes.end()), "213C4E3F7E3E>");
    EXPECT_EQ(hex.getSentBytes(), 6);
}

TEST(PdfFilters, ErrorsReachTheTarget)
{
    // A target that refuses bytes: the text filters still answer true, and
    // their close reports the target's close.
    CollectingOutStream refusing(0);
    refusing.setStatusOnFailure = true;
    ZPDFFilterHex hex(&refusing);
    unsigned char byte = 7;
    EXPECT_TRUE(hex.write(&byte, 1));
    EXPECT_TRUE(hex.close());
    EXPECT_EQ(refusing.getError(), -5);

    // The deflate stream's failure reaches the target when the filter closes,
    // so a truncated stream never counts as made.
    CollectingOutStream small(10);
    ZPDFFilterFlate flate(&small);
    std::vector<unsigned char> noise = pattern(20000, 9);
    flate.write(noise.data(), static_cast<int>(noise.size()));
    EXPECT_FALSE(flate.close());
    EXPECT_NE(small.getError(), kZBOSOk);

    // An error set on a filter in the middle of a chain reaches the bottom.
    ZBOutMemStream mem;
    ZPDFFilterHex lower(&mem);
    ZPDFFilterDCT upper(&lower);
    upper.setError(kZBOSNoMemory);
    upper.close();
    EXPECT_EQ(mem.getError(), kZBOSNoMemory);
}

TEST(PdfFilters, FlateWithoutMemoryHasNoDeflater)
{
    ZBOutMemStream mem;
    {
        ZBAllocFailure failure(0);
        EXPECT_EQ(new ZPDFFilterFlate(&mem), nullptr);
    }
    // The filter itself, then the deflate stream, its state, its buffer and
    // zlib's own blocks, each refused in turn.
    for (int allowed : {1, 2, 3, 4}) {
        ZBAllocFailure failure(allowed);
        ZPDFFilterFlate* flate = new ZPDFFilterFlate(&mem);
        ASSERT_NE(flate, nullptr);
        EXPECT_FALSE(flate->hasDeflater()) << allowed;
        EXPECT_FALSE(flate->write("x", 1));
        delete flate;
    }
}
