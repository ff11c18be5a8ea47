/*
 * Pins the byte encoding of the ActionScript records that a buffer can append, and what happens
 * when a record cannot be written. A table pairs one writer call with its exact bytes; later cases
 * cover size limits, a buffer passed as its own argument, patching in place and lack of memory.
 * Records with a payload are a code byte, a 16-bit little-endian length and then the payload. Two
 * outcomes are kept apart throughout: an oversized record is skipped and leaves the failed flag
 * clear, while a failed allocation sets it.
 */
#include "scene/swf_buffer.h"

#include "support/alloc_failure.h"
#include "support/swf_bits.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Gives the characters without a closing 0. A literal passed here also ends at its first 0 byte,
// so rows with several strings splice in Bytes{0} between the parts.
Bytes text(std::string const& s)
{
    return Bytes(s.begin(), s.end());
}

// Takes the left side by value and appends to that copy, so chained sums leave their operands
// unchanged.
Bytes operator+(Bytes a, Bytes const& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Case {
    const char* what;
    // Writes one record into an empty buffer; the whole buffer is then compared, so stray bytes
    // before or after the record also fail.
    std::function<void(FGSWFBuffer&)> write;
    Bytes bytes;
};

TEST(FGSWFActions, RecordBytes)
{
    const Case cases[] = {
        {"pushInt", [](FGSWFBuffer& b) { b.pushInt(1); }, {0x96, 0x05, 0x00, 0x07, 0x01, 0x00, 0x00, 0x00}},
        {"pushInt negative", [](FGSWFBuffer& b) { b.pushInt(-2); }, {0x96, 0x05, 0x00, 0x07, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"gotoLabel", [](FGSWFBuffer& b) { b.gotoLabel(ZBStringW(L"L1")); }, {0x8C, 0x03, 0x00, 'L', '1', 0x00}},
        {"printRoot", [](FGSWFBuffer& b) { b.printRoot(); },
         Bytes{0x83, 0x0C, 0x00} + text("print:") + Bytes{0} + text("root") + Bytes{0}},
        {"printTarget", [](FGSWFBuffer& b) { b.printTarget(ZBStringW(L"_level0")); },
         Bytes{0x83, 0x0F, 0x00} + text("print:") + Bytes{0} + text("_level0") + Bytes{0}},
        {"fsCommand", [](FGSWFBuffer& b) { b.fsCommand(ZBStringW(L"quit"), ZBStringW(L"x")); },
         Bytes{0x83, 0x11, 0x00} + text("FSCommand:quit") + Bytes{0, 'x', 0}},
        {"getURL", [](FGSWFBuffer& b) { b.getURL(ZBStringW(L"a"), ZBStringW(L"b")); },
         {0x83, 0x04, 0x00, 'a', 0, 'b', 0}},
        {"getURL non-ASCII", [](FGSWFBuffer& b) { b.getURL(ZBStringW(L"\u00e9"), ZBStringW(L"\u20ac")); },
         {0x83, 0x07, 0x00, 0xC3, 0xA9, 0, 0xE2, 0x82, 0xAC, 0}},
        {"nextFrame", [](FGSWFBuffer& b) { b.nextFrame(); }, {0x04}},
        {"previousFrame", [](FGSWFBuffer& b) { b.previousFrame(); }, {0x05}},
        {"play", [](FGSWFBuffer& b) { b.play(); }, {0x06}},
        {"stop", [](FGSWFBuffer& b) { b.stop(); }, {0x07}},
        {"toggleQuality", [](FGSWFBuffer& b) { b.toggleQuality(); }, {0x08}},
        {"stopSounds", [](FGSWFBuffer& b) { b.stopSounds(); }, {0x09}},
        {"gotoFrame", [](FGSWFBuffer& b) { b.gotoFrame(0x1234); }, {0x81, 0x02, 0x00, 0x34, 0x12}},
        {"waitForFrame", [](FGSWFBuffer& b) { b.waitForFrame(3, 2); }, {0x8A, 0x03, 0x00, 0x03, 0x00, 0x02}},
        {"setTarget", [](FGSWFBuffer& b) { b.setTarget(ZBStringW(L"t")); }, {0x8B, 0x02, 0x00, 't', 0}},
        {"setTarget empty", [](FGSWFBuffer& b) { b.setTarget(ZBStringW()); }, {0x8B, 0x01, 0x00, 0}},
        {"getURL2", [](FGSWFBuffer& b) { b.getURL2(2); }, {0x9A, 0x01, 0x00, 0x02}},
        {"gotoFrame2", [](FGSWFBuffer& b) { b.gotoFrame2(1); }, {0x9F, 0x01, 0x00, 0x01}},
        {"waitForFrame2", [](FGSWFBuffer& b) { b.waitForFrame2(4); }, {0x8D, 0x01, 0x00, 0x04}},
        {"jump", [](FGSWFBuffer& b) { b.jump(-5); }, {0x99, 0x02, 0x00, 0xFB, 0xFF}},
        {"branchIf", [](FGSWFBuffer& b) { b.branchIf(10); }, {0x9D, 0x02, 0x00, 0x0A, 0x00}},
        {"pushString empty", [](FGSWFBuffer& b) { b.pushString(ZBStringW()); }, {0x96, 0x02, 0x00, 0x00, 0x00}},
        {"pushString", [](FGSWFBuffer& b) { b.pushString(ZBStringW(L"this")); },
         Bytes{0x96, 0x06, 0x00, 0x00} + text("this") + Bytes{0}},
        {"pushFloat", [](FGSWFBuffer& b) { b.pushFloat(1.0f); }, {0x96, 0x05, 0x00, 0x01, 0x00, 0x00, 0x80, 0x3F}},
        {"pushNull", [](FGSWFBuffer& b) { b.pushNull(); }, {0x96, 0x01, 0x00, 0x02}},
        {"pushUndefined", [](FGSWFBuffer& b) { b.pushUndefined(); }, {0x96, 0x01, 0x00, 0x03}},
        {"pushRegister", [](FGSWFBuffer& b) { b.pushRegister(3); }, {0x96, 0x02, 0x00, 0x04, 0x03}},
        {"pushBool", [](FGSWFBuffer& b) { b.pushBool(true); }, {0x96, 0x02, 0x00, 0x05, 0x01}},
        {"pushBool false", [](FGSWFBuffer& b) { b.pushBool(false); }, {0x96, 0x02, 0x00, 0x05, 0x00}},
        {"pushDouble", [](FGSWFBuffer& b) { b.pushDouble(1.0); },
         {0x96, 0x09, 0x00, 0x06, 0x00, 0x00, 0xF0, 0x3F, 0x00, 0x00, 0x00, 0x00}},
        {"pushDouble both words", [](FGSWFBuffer& b) { b.pushDouble(-0.1); },
         // -0.1 is 0xBFB999999999999A: high word first, each little-endian.
         {0x96, 0x09, 0x00, 0x06, 0x99, 0x99, 0xB9, 0xBF, 0x9A, 0x99, 0x99, 0x99}},
        {"pushConstant8", [](FGSWFBuffer& b) { b.pushConstant8(7); }, {0x96, 0x02, 0x00, 0x08, 0x07}},
        {"pushConstant16", [](FGSWFBuffer& b) { b.pushConstant16(300); }, {0x96, 0x03, 0x00, 0x09, 0x2C, 0x01}},
        {"constantPool",
         [](FGSWFBuffer& b) {
             // The payload is the 16-bit count followed by the terminated strings: 2 + 2 + 3 = 7
             // bytes.
             FGSWFConstantPool pool;
             pool.strings.writeString(L"a", 1);
             pool.strings.writeString(L"bc", 2);
             pool.count = 2;
             b.constantPool(pool);
         },
         {0x88, 0x07, 0x00, 0x02, 0x00, 'a', 0, 'b', 'c', 0}},
        {"defineFunction",
         [](FGSWFBuffer& b) {
             // The record length covers the header and the 16-bit body size but not the body: 4 +
             // 2 = 6, though seven bytes follow. The body's single 0x07 comes after the record,
             // announced by the size 1.
             FGSWFBuffer header, body;
             header.writeString(L"f", 1);
             header.appendU16(0);
             body.appendByte(0x07);
             b.defineFunction(header, body);
         },
         {0x9B, 0x06, 0x00, 'f', 0, 0, 0, 0x01, 0x00, 0x07}},
        {"defineFunction2",
         [](FGSWFBuffer& b) {
             // An empty body still gets its size field, so the length is 1 + 2 = 3 and the last
             // two bytes are that zero size.
             FGSWFBuffer header, body;
             header.appendByte(0);
             b.defineFunction2(header, body);
         },
         {0x8E, 0x03, 0x00, 0x00, 0x00, 0x00}},
        {"pushValues",
         [](FGSWFBuffer& b) {
             // One push record can carry several values, each led by its type byte: 7 for the
             // integer, 5 for the boolean. The caller lays them out and pushValues only adds the
             // code and the length, here 5 + 2 = 7. With no values it writes nothing, not even an
             // empty record.
             FGSWFBuffer values;
             values.appendByte(7);
             values.appendU32(1);
             values.appendByte(5);
             values.appendByte(1);
             b.pushValues(values);
         },
         {0x96, 0x07, 0x00, 0x07, 0x01, 0x00, 0x00, 0x00, 0x05, 0x01}},
        {"pushValues empty", [](FGSWFBuffer& b) { FGSWFBuffer none; b.pushValues(none); }, {}},
    };
    for (Case const& c : cases) {
        FGSWFBuffer b;
        c.write(b);
        EXPECT_EQ(swfBytes(b), c.bytes) << c.what;
        // Checked for the empty push as well: writing no bytes is not a failure.
        EXPECT_FALSE(b.failed) << c.what;
    }
}

TEST(FGSWFActions, PushStringLimit)
{
    FGSWFBuffer fits;
    // The payload is the type byte, 65528 characters and the terminator, 65530 bytes. One more
    // character is refused, although 65531 would still fit the 16-bit length; this limit is
    // tighter than that of the other records.
    fits.pushString(ZBStringW(L'a', 65528));
    ASSERT_EQ(fits.size, 3 + 65530);
    SwfBitReader r(swfBytes(fits));
    EXPECT_EQ(r.u8(), 0x96u);
    EXPECT_EQ(r.u16(), 65530u);

    FGSWFBuffer tooLong;
    // The earlier byte shows that a refused string leaves the existing contents as they were,
    // without a stray code or length.
    tooLong.appendByte(0x42);
    tooLong.pushString(ZBStringW(L'a', 65529));
    EXPECT_EQ(swfBytes(tooLong), Bytes{0x42});
    EXPECT_FALSE(tooLong.failed);

    // The limit counts bytes, not characters.
    FGSWFBuffer wide;
    // Each of these characters takes two bytes in UTF-8, so 32765 of them make 65530 bytes, over
    // the 65528 limit, while the character count is far below it.
    wide.pushString(ZBStringW(L'\u00e9', 32765));
    EXPECT_EQ(wide.size, 0);
}

TEST(FGSWFActions, PayloadsBeyondTheLengthFieldAreNotWritten)
{
    ZBStringW huge(L'u', 70000);
    // One buffer takes all the oversized calls, so a single leftover byte from any of them shows
    // up in the final size check.
    FGSWFBuffer b;
    b.getURL(huge, ZBStringW(L"t"));
    b.gotoLabel(huge);
    b.setTarget(huge);
    b.fsCommand(huge, ZBStringW());
    FGSWFBuffer bigValues;
    std::vector<unsigned char> block(70000, 1);
    bigValues.appendBytes(block.data(), 70000);
    b.pushValues(bigValues);
    FGSWFBuffer small;
    // Header and body are limited separately: the first call has an oversized header, the second
    // an oversized body. Either one drops the whole function, including the part that would have
    // fitted.
    b.defineFunction(bigValues, small);
    b.defineFunction(small, bigValues);
    FGSWFConstantPool pool;
    pool.strings.appendBytes(block.data(), 70000);
    // The string bytes are not a real pool; what counts here is that they are too long for the
    // length field.
    pool.count = 1;
    b.constantPool(pool);
    EXPECT_EQ(b.size, 0);
    EXPECT_FALSE(b.failed);

    // The largest payload that fits is written.
    FGSWFBuffer edge;
    // 65534 characters plus the terminator make 65535, the highest value a 16-bit length can hold.
    edge.gotoLabel(ZBStringW(L'u', 65534));
    EXPECT_EQ(edge.size, 3 + 65535);
}

TEST(FGSWFActions, ItsOwnBytesAsArgument)
{
    FGSWFBuffer b;
    b.appendByte(7);
    b.appendU32(1);
    // The source is the buffer being written, so its size must be taken before the record's own
    // bytes go in. The payload is the five bytes present at the call, not the code and length
    // added since.
    b.pushValues(b);
    EXPECT_EQ(swfBytes(b), (Bytes{7, 1, 0, 0, 0, 0x96, 0x05, 0x00, 7, 1, 0, 0, 0}));

    FGSWFConstantPool pool;
    pool.strings.writeString(L"x", 1);
    pool.count = 1;
    // Here the pool's string buffer is also the destination. The length is 2 for the count plus
    // the 2 original bytes, and the copy must not take in the record header just appended.
    pool.strings.constantPool(pool);
    EXPECT_EQ(swfBytes(pool.strings), (Bytes{'x', 0, 0x88, 0x04, 0x00, 0x01, 0x00, 'x', 0}));

    // Across growth out of the inline storage.
    FGSWFBuffer f;
    std::vector<unsigned char> block(1000, 3);
    f.appendBytes(block.data(), 1000);
    // Header and body are both the buffer itself, and writing them outgrows the 1024 inline bytes,
    // so the data pointer moves during the call. The layout is the code at 1000, length 1000 + 2
    // at 1001, header from 1003, body size at 2003 and body from 2005 to 3004.
    f.defineFunction(f, f);
    ASSERT_EQ(f.size, 1000 + 3 + 1000 + 2 + 1000);
    EXPECT_EQ(f.data[1000], 0x9B);
    EXPECT_EQ(f.data[1001] | (f.data[1002] << 8), 1002);
    EXPECT_EQ(f.data[2003] | (f.data[2004] << 8), 1000);
    EXPECT_EQ(f.data[2004 + 1000], 3);
}

TEST(FGSWFActions, SetU16At)
{
    FGSWFBuffer b;
    b.appendU32(0);
    b.setU16At(1, 0x1234);
    EXPECT_EQ(swfBytes(b), (Bytes{0, 0x34, 0x12, 0}));
    // Both bytes must lie within the four already written: offset 3 would put the high byte at 4.
    // The refused writes neither grow the buffer nor store the half that fits.
    b.setU16At(3, 0xFFFF);
    b.setU16At(-1, 0xFFFF);
    b.setU16At(4, 0xFFFF);
    EXPECT_EQ(swfBytes(b), (Bytes{0, 0x34, 0x12, 0}));
}

TEST(FGSWFActions, RecordIsWholeOrAbsentWithoutMemory)
{
    FGSWFBuffer b;
    std::vector<unsigned char> block(1020, 1);
    b.appendBytes(block.data(), 1020);
    // Comes after the vector and the first append, so that only the growth needed by pushInt meets
    // the failure.
    ZBAllocFailure noMemory;
    b.pushInt(5); // needs 8 bytes, 4 left
    EXPECT_TRUE(b.failed);
    // The size stays at 1020, so the four bytes that would have fitted were not used for a partial
    // record.
    EXPECT_EQ(b.size, 1020);
}

} // namespace
