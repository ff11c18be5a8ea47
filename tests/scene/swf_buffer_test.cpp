/*
 * Checks the buffer beneath the SWF writers: bit packing, byte fields, rectangles, matrices,
 * colour transforms, strings and storage growth. Simple results are compared as literal bytes; the
 * bit-packed structures are also decoded with a reader, so that both the chosen field widths and
 * the values are verified. Bits are packed from the high end, and a partial byte is only complete
 * after align, which is why the cases call it before looking at the bytes. Growth is tried with
 * working and with failing allocation, since a failure stays in the buffer until reset.
 */
#include "scene/swf_buffer.h"

#include "scene/float_to_int.h"
#include "support/alloc_failure.h"
#include "support/swf_bits.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Fields follow each other without gaps, high bit first. Five bits 10101 and then 32 ones give
// 0xAF, three times 0xFF and 0xF8, the last byte being five ones and three zero bits of padding.
TEST(FGSWFBuffer, BitsAndAlignment)
{
    struct Case {
        std::vector<std::pair<int, uint32_t>> fields;
        Bytes bytes;
    };
    const Case cases[] = {
        {{{3, 5}}, {0xA0}},
        {{{9, 0x1FF}}, {0xFF, 0x80}},
        {{{32, 0xDEADBEEF}}, {0xDE, 0xAD, 0xBE, 0xEF}},
        {{{5, 0x15}, {32, 0xFFFFFFFF}}, {0xAF, 0xFF, 0xFF, 0xFF, 0xF8}},
        {{{16, 0x1234}, {16, 0x5678}, {1, 1}}, {0x12, 0x34, 0x56, 0x78, 0x80}},
        {{{4, 0xFF}}, {0xF0}}, // bits above the field are dropped
        {{}, {}},
    };
    for (Case const& c : cases) {
        FGSWFBuffer b;
        for (auto const& f : c.fields)
            b.writeBits(f.first, f.second);
        b.align();
        EXPECT_EQ(swfBytes(b), c.bytes);
        // After align no pending bits may remain, or the next field would start in the middle of a
        // byte.
        EXPECT_EQ(b.bitCount, 0);
        EXPECT_EQ(b.bits, 0u);
    }
}

TEST(FGSWFBuffer, ByteFieldsAlignFirst)
{
    FGSWFBuffer b;
    // The single bit 1 is padded to 0x80 before 0x12 goes in, and the two bits 11 become 0xC0
    // before the 16-bit value. Multi-byte integers are little-endian, unlike the bit fields.
    b.writeBits(1, 1);
    b.appendByte(0x12);
    b.writeBits(2, 3);
    b.appendU16(0x3456);
    b.appendU32(0x789ABCDE);
    unsigned char raw[] = {1, 2};
    b.appendBytes(raw, 2);
    // A zero-length append adds nothing.
    b.appendBytes(raw, 0);
    EXPECT_EQ(swfBytes(b), (Bytes{0x80, 0x12, 0xC0, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78, 1, 2}));
}

TEST(FGSWFBuffer, Rect)
{
    FGSWFBuffer zero;
    // The width does not drop below 2 even when the coordinates are zero: 00010 and four 2-bit
    // zeros are 13 bits, hence two bytes.
    zero.writeRect(FGRect(0, 0, 0, 0));
    zero.align();
    EXPECT_EQ(swfBytes(zero), (Bytes{0x10, 0x00}));

    struct Case {
        FGRect rect;
        int width;
        FGRect read;
    };
    // One width serves the four coordinates: the bits of the largest magnitude plus a sign bit.
    // 8000 takes 13 bits, so the width is 14. Going by magnitude makes -2 take 3 bits, although
    // two would hold it in two's complement, and -1024 take 12. The width field has five bits and
    // ends at 31, so magnitudes are held to 30 bits, 0x3FFFFFFF.
    const Case cases[] = {
        {FGRect(0, 8000, 0, 6000), 14, FGRect(0, 8000, 0, 6000)},
        {FGRect(-1, 1, -1, 1), 2, FGRect(-1, 1, -1, 1)},
        {FGRect(-2, 0, 0, 0), 3, FGRect(-2, 0, 0, 0)},
        {FGRect(0, 1023, -1024, 0), 12, FGRect(0, 1023, -1024, 0)},
        // Beyond 31 bits the width field could not tell the size: clamped.
        {FGRect(INT_MIN, INT_MAX, 0, 0x3FFFFFFF), 31, FGRect(-0x3FFFFFFF, 0x3FFFFFFF, 0, 0x3FFFFFFF)},
    };
    for (Case const& c : cases) {
        FGSWFBuffer b;
        b.writeRect(c.rect);
        b.align();
        SwfBitReader r(swfBytes(b));
        EXPECT_EQ(int(r.ubits(5)), c.width);
        FGRect back;
        // The order in the stream is both x values and then both y values.
        back.xmin = r.sbits(c.width);
        back.xmax = r.sbits(c.width);
        back.ymin = r.sbits(c.width);
        back.ymax = r.sbits(c.width);
        EXPECT_TRUE(back == c.read) << c.rect.xmin << " " << c.rect.xmax;
        EXPECT_TRUE(r.atEnd());
    }
}

TEST(FGSWFBuffer, Matrix)
{
    FGSWFBuffer ident;
    ident.writeMatrix(fgToSWFMatrix(FGMatrix()));
    ident.align();
    EXPECT_EQ(swfBytes(ident), (Bytes{0x04, 0x00}));

    const FGSWFMatrix cases[] = {
        {131072, -65536, 0, 0, 100, -50},
        {65536, 65536, 32768, -16384, 0, 0},
        {0, 65536, 1, 0, INT_MAX, INT_MIN},
    };
    for (FGSWFMatrix const& m : cases) {
        FGSWFBuffer b;
        b.writeMatrix(m);
        b.align();
        SwfBitReader r(swfBytes(b));
        // Starts as the identity because the scale and rotation groups may be absent: a missing
        // scale reads as 65536, which is 1.0, and a missing rotation as 0.
        FGSWFMatrix back = {65536, 65536, 0, 0, 0, 0};
        if (r.ubits(1)) {
            int w = int(r.ubits(5));
            back.scaleX = r.sbits(w);
            back.scaleY = r.sbits(w);
        }
        if (r.ubits(1)) {
            int w = int(r.ubits(5));
            back.rotateSkew0 = r.sbits(w);
            back.rotateSkew1 = r.sbits(w);
        }
        // The translation has no presence bit and is read even when both values are zero.
        int w = int(r.ubits(5));
        EXPECT_LE(w, 31);
        back.translateX = r.sbits(w);
        back.translateY = r.sbits(w);
        EXPECT_EQ(back.scaleX, m.scaleX);
        EXPECT_EQ(back.scaleY, m.scaleY);
        EXPECT_EQ(back.rotateSkew0, m.rotateSkew0);
        EXPECT_EQ(back.rotateSkew1, m.rotateSkew1);
        // The cases overflow X only upwards and Y only downwards, so one bound per axis is enough
        // here. A new case that overflows the other way needs the opposite bound as well.
        EXPECT_EQ(back.translateX, m.translateX > 0x3FFFFFFF ? 0x3FFFFFFF : m.translateX);
        EXPECT_EQ(back.translateY, m.translateY < -0x3FFFFFFF ? -0x3FFFFFFF : m.translateY);
        EXPECT_TRUE(r.atEnd());
    }
}

TEST(FGSWFBuffer, FloatMatrixConversionRoundsHalfAway)
{
    // Scale and rotation are multiplied by 65536, so 1.5 becomes 98304 and -2.25 becomes -147456.
    // Translations are only rounded, with halves going away from zero: 10.5 gives 11 and -10.5
    // gives -11.
    FGSWFMatrix m = fgToSWFMatrix(FGMatrix(1.5f, -2.25f, 0.5f, -0.5f, 10.5f, -10.5f));
    EXPECT_EQ(m.scaleX, 98304);
    EXPECT_EQ(m.scaleY, -147456);
    EXPECT_EQ(m.rotateSkew0, 32768);
    EXPECT_EQ(m.rotateSkew1, -32768);
    EXPECT_EQ(m.translateX, 11);
    EXPECT_EQ(m.translateY, -11);
    // Values beyond the int range stop at its ends, and NaN gives 0x7FFFFFFF rather than 0.
    FGSWFMatrix odd = fgToSWFMatrix(FGMatrix(std::nanf(""), 1e10f, -1e10f, 0, 0.49f, -0.49f));
    EXPECT_EQ(odd.scaleX, 0x7FFFFFFF);
    EXPECT_EQ(odd.scaleY, INT_MAX);
    EXPECT_EQ(odd.rotateSkew0, INT_MIN);
    EXPECT_EQ(odd.translateX, 0);
    EXPECT_EQ(odd.translateY, 0);
    EXPECT_EQ(fgRoundFloat(2.5f), 3);
    EXPECT_EQ(fgRoundFloat(-2.5f), -3);
    // fgFloatToInt drops the fraction, while fgRoundFloat would give -3 for the same value.
    EXPECT_EQ(fgFloatToInt(-2.9f), -2);
}

// Reads a colour transform back: the add and multiply groups as written.
struct CXRead {
    bool hasAdd, hasMult;
    int width;
    std::vector<int> mult, add;
};

// The flag for the additions comes first, but the multipliers are stored before them. One width
// covers both groups. Pass 3 terms for CXFORM and 4 when alpha is included; a wrong count leaves
// data over or reads too far.
CXRead readCX(Bytes const& bytes, int terms)
{
    SwfBitReader r(bytes);
    CXRead x;
    x.hasAdd = r.ubits(1);
    x.hasMult = r.ubits(1);
    x.width = int(r.ubits(4));
    for (int i = 0; x.hasMult && i < terms; ++i)
        x.mult.push_back(r.sbits(x.width));
    for (int i = 0; x.hasAdd && i < terms; ++i)
        x.add.push_back(r.sbits(x.width));
    EXPECT_TRUE(r.atEnd());
    return x;
}

TEST(FGSWFBuffer, ColourTransforms)
{
    FGSWFBuffer plain;
    plain.writeAlphaCXForm(256);
    plain.align();
    EXPECT_EQ(swfBytes(plain), (Bytes{0x08})); // 0, 0, 0010

    struct AlphaCase {
        int factor;
        int width;
        int read;
    };
    // The three colour multipliers are 256, which takes 9 bits plus a sign, so the width is at
    // least 10 whatever the factor. 600 raises it to 11. The 4-bit width field ends at 15, so
    // 100000 is held to the largest 15-bit signed value, 16383.
    const AlphaCase alphas[] = {{128, 10, 128}, {0, 10, 0}, {300, 10, 300}, {600, 11, 600}, {-5, 10, -5},
                                {-700, 11, -700}, {100000, 15, 16383}};
    for (AlphaCase const& a : alphas) {
        FGSWFBuffer b;
        b.writeAlphaCXForm(a.factor);
        b.align();
        CXRead x = readCX(swfBytes(b), 4);
        EXPECT_FALSE(x.hasAdd);
        EXPECT_TRUE(x.hasMult);
        EXPECT_EQ(x.width, a.width) << a.factor;
        EXPECT_EQ(x.mult, (std::vector<int>{256, 256, 256, a.read})) << a.factor;
    }

    // Additions of 0 and multipliers of 256 change nothing, so neither group is written and only
    // the six bits of flags and minimum width remain.
    FGSWFCXForm neutral = {0, 0, 0, 0, 256, 256, 256, 256};
    FGSWFBuffer n3, n4;
    n3.writeCXForm(neutral);
    n4.writeCXFormAlpha(neutral);
    n3.align();
    n4.align();
    EXPECT_EQ(swfBytes(n3), (Bytes{0x08}));
    EXPECT_EQ(swfBytes(n4), (Bytes{0x08}));

    // A group is written whole once one of its terms matters: 512 brings the 256 multipliers along
    // with it. The alpha addition 99 must show up only in the four-term form.
    FGSWFCXForm both = {10, -20, 0, 99, 256, 512, 256, 256};
    FGSWFBuffer b3, b4;
    b3.writeCXForm(both);
    b4.writeCXFormAlpha(both);
    b3.align();
    b4.align();
    CXRead x3 = readCX(swfBytes(b3), 3);
    EXPECT_EQ(x3.width, 11); // 512 takes 10 bits, plus the sign
    EXPECT_EQ(x3.mult, (std::vector<int>{256, 512, 256}));
    EXPECT_EQ(x3.add, (std::vector<int>{10, -20, 0}));
    CXRead x4 = readCX(swfBytes(b4), 4);
    EXPECT_EQ(x4.mult, (std::vector<int>{256, 512, 256, 256}));
    EXPECT_EQ(x4.add, (std::vector<int>{10, -20, 0, 99}));

    // Only the alpha terms differ: CXFORM ignores them.
    FGSWFCXForm alphaOnly = {0, 0, 0, 50, 256, 256, 256, 128};
    FGSWFBuffer a3;
    a3.writeCXForm(alphaOnly);
    a3.align();
    EXPECT_EQ(swfBytes(a3), (Bytes{0x08}));
    FGSWFCXForm addOnly = {1, 0, 0, 0, 256, 256, 256, 256};
    FGSWFBuffer d3;
    d3.writeCXForm(addOnly);
    d3.align();
    CXRead xd = readCX(swfBytes(d3), 3);
    EXPECT_TRUE(xd.hasAdd);
    EXPECT_FALSE(xd.hasMult);
    // The unused multipliers do not count towards the width: the addition 1 takes one bit plus a
    // sign, whereas a 256 would have forced 10.
    EXPECT_EQ(xd.width, 2);
}

TEST(FGSWFBuffer, GrowsOutOfItsInlineStorage)
{
    FGSWFBuffer b;
    EXPECT_EQ(b.data, b.inlineData);
    EXPECT_EQ(b.capacity, 1024);
    for (int i = 0; i < 1025; ++i)
        b.appendByte(unsigned(i));
    EXPECT_NE(b.data, b.inlineData);
    // Growth is by half: 1024 + 512 = 1536, reached when byte 1025 does not fit.
    EXPECT_EQ(b.capacity, 1536);
    EXPECT_EQ(b.size, 1025);
    for (int i = 0; i < 1025; ++i)
        ASSERT_EQ(b.data[i], static_cast<unsigned char>(i));

    FGSWFBuffer big;
    std::vector<unsigned char> block(2000, 7);
    big.appendBytes(block.data(), 2000);
    // Half again of 1024 would be 1536, too little for 2000 bytes, so the capacity becomes exactly
    // what is needed. The next byte then grows it by half to 3000.
    EXPECT_EQ(big.capacity, 2000);
    big.appendByte(1);
    EXPECT_EQ(big.capacity, 3000);
}

TEST(FGSWFBuffer, AppendsItsOwnBytesAcrossGrowth)
{
    FGSWFBuffer b;
    for (int i = 0; i < 1000; ++i)
        b.appendByte(unsigned(i * 7));
    // The source points into the inline storage that this call outgrows: 1000 + 1000 bytes do not
    // fit in 1024. The bytes must be taken from where they were before the move, and the size
    // argument is the old one.
    b.appendBytes(b.data, b.size);
    ASSERT_EQ(b.size, 2000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(b.data[1000 + i], b.data[i]);
}

TEST(FGSWFBuffer, FailedGrowthSticks)
{
    FGSWFBuffer b;
    // Allocated before the failure begins, because the vector needs memory of its own.
    std::vector<unsigned char> block(1020, 1);
    b.appendBytes(block.data(), 1020);
    {
        ZBAllocFailure noMemory;
        // 1020 + 4 fills the inline storage to the last byte without an allocation, so the next
        // byte is the first that has to grow.
        b.appendU32(0x01020304);
        EXPECT_FALSE(b.failed); // 1024 bytes still fit
        b.appendByte(9);
        EXPECT_TRUE(b.failed);
        EXPECT_EQ(b.size, 1024);
        // With the flag set, other kinds of write are dropped too, and a direct call to grow
        // reports false.
        b.writeBits(32, 0xFFFFFFFF);
        b.writeString(L"x", 1);
        EXPECT_EQ(b.size, 1024);
        EXPECT_FALSE(b.grow(1));
    }
    // Later writes are dropped even with memory back, until a reset.
    b.appendByte(9);
    EXPECT_EQ(b.size, 1024);
    // The last byte is the high byte of 0x01020304, stored little-endian, so the contents from
    // before the failure are intact.
    EXPECT_EQ(b.data[1023], 0x01);
    // reset clears both the flag and the contents, so the byte written next stands alone.
    b.reset();
    EXPECT_FALSE(b.failed);
    b.appendByte(9);
    EXPECT_EQ(swfBytes(b), Bytes{9});
}

TEST(FGSWFBuffer, Strings)
{
    struct Case {
        const wchar_t* text;
        Bytes bytes;
    };
    const Case strings[] = {
        {L"AB", {'A', 'B', 0}},
        {L"", {0}},
        {L"\u00e9\u20ac", {0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0}},
    };
    for (Case const& c : strings) {
        FGSWFBuffer b;
        // The length is in characters, while the bytes written are UTF-8 with a closing 0: two
        // characters become five bytes and a terminator in the last case.
        b.writeString(c.text, int(wcslen(c.text)));
        EXPECT_EQ(swfBytes(b), c.bytes);
    }
    FGSWFBuffer pending;
    pending.writeBits(1, 1);
    pending.writeString(L"A", 1);
    EXPECT_EQ(swfBytes(pending), (Bytes{0x80, 'A', 0}));

    FGSWFBuffer shortName;
    // This form starts with a length byte and has no terminator, so it can hold at most 255 bytes
    // of text.
    shortName.writeShortString(L"Arial", 5);
    EXPECT_EQ(swfBytes(shortName), (Bytes{5, 'A', 'r', 'i', 'a', 'l'}));

    std::wstring ascii(300, L'n');
    FGSWFBuffer cut;
    cut.writeShortString(ascii.c_str(), 300);
    ASSERT_EQ(cut.size, 256);
    EXPECT_EQ(cut.data[0], 255);
    EXPECT_EQ(cut.data[255], 'n');

    // A cut inside a character keeps the byte count, not the character.
    std::wstring accents(200, L'\u00e9');
    FGSWFBuffer mid;
    // 200 characters make 400 bytes, cut at 255. That is an odd number of bytes in two-byte
    // characters, so the last one kept is the lead byte 0xC3 without its second half.
    mid.writeShortString(accents.c_str(), 200);
    ASSERT_EQ(mid.size, 256);
    EXPECT_EQ(mid.data[0], 255);
    EXPECT_EQ(mid.data[255], 0xC3);

    FGSWFBuffer padded;
    // The field is twice the character count plus 2, here 12, and is filled up with zeros. The
    // leading byte tells the field's size, not the length of the text.
    padded.writePaddedString(L"Arial", 5);
    EXPECT_EQ(swfBytes(padded), (Bytes{12, 'A', 'r', 'i', 'a', 'l', 0, 0, 0, 0, 0, 0, 0}));

    // Characters that do not fit the field whole are left out.
    FGSWFBuffer wide;
    // Three characters give a field of 8 bytes. Two of them take 6, the third would need 9, so the
    // last two bytes stay zero.
    wide.writePaddedString(L"\u20ac\u20ac\u20ac", 3);
    EXPECT_EQ(swfBytes(wide), (Bytes{8, 0xE2, 0x82, 0xAC, 0xE2, 0x82, 0xAC, 0, 0}));

    // The field stops at 255 bytes, so the length byte tells its size.
    std::wstring longName(300, L'f');
    FGSWFBuffer capped;
    capped.writePaddedString(longName.c_str(), 300);
    ASSERT_EQ(capped.size, 256);
    EXPECT_EQ(capped.data[0], 255);
    EXPECT_EQ(capped.data[255], 'f');
    FGSWFBuffer edge;
    // 126 characters give 2 * 126 + 2 = 254, the largest even size below the cap; 127 would
    // already come to 256. With the length byte the buffer holds 255.
    std::wstring n126(126, L'e');
    edge.writePaddedString(n126.c_str(), 126);
    EXPECT_EQ(edge.data[0], 254);
    EXPECT_EQ(edge.size, 255);
}

} // namespace
