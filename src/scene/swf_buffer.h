// FGSWFBuffer: the byte-and-bit buffer in which every SWF record is
// assembled before a tag writer hands it to an output stream (tag bodies,
// shape records, action records, button condition actions). It mixes
// byte-aligned little-endian fields with the SWF bit fields (packed from the
// most significant bit down) and keeps its first 1024 bytes inside the
// object, so small records need no heap block.
//
// Its bytes, their growth and the sticky `failed` flag are its base
// FGByteBuffer's. Running out of memory: a write that cannot get room (or an
// action writer that cannot make the text it writes) sets `failed` and is
// dropped, and so is every later write; the bytes already held stay as they
// were. Tag writers and the compiler test the flag and report false.
//
// The action record writers (members below, defined in swf_actions.cpp)
// append one action record each; a record whose payload would not fit its
// 16-bit length is not written at all and leaves the buffer unchanged.
#ifndef KLV_SCENE_SWF_BUFFER_H
#define KLV_SCENE_SWF_BUFFER_H

#include "base/wide_string.h"
#include "scene/byte_buffer.h"
#include "scene/geometry.h"

#include <cstddef>
#include <cstdint>

// An SWF MATRIX in integers: scale and rotate/skew terms in 16.16 fixed
// point, translations in twips.
struct FGSWFMatrix {
    int32_t scaleX;
    int32_t scaleY;
    int32_t rotateSkew0;
    int32_t rotateSkew1;
    int32_t translateX;
    int32_t translateY;
};

// An SWF colour transform: multipliers in 8.8 fixed point (256 is a factor
// of 1), additive terms added to the 0..255 channel value.
struct FGSWFCXForm {
    int16_t addRed;
    int16_t addGreen;
    int16_t addBlue;
    int16_t addAlpha;
    int16_t mulRed;
    int16_t mulGreen;
    int16_t mulBlue;
    int16_t mulAlpha;
};

// The integer form of a float matrix: factors times 65536, every term
// rounded half away from zero (NaN gives 0x7FFFFFFF).
FGSWFMatrix fgToSWFMatrix(FGMatrix const& matrix);

class FGSWFConstantPool;

class FGSWFBuffer : public FGByteBuffer {
public:
    uint32_t bits;    // pending bits, packed from the most significant bit down
    int32_t bitCount; // number of pending bits, 0..31

    FGSWFBuffer();

    // Empties the buffer (size, bits and failed cleared); the storage stays.
    void reset();

    // Appends the low n bits (1..32) of value. Inline: shape records are
    // written a few bits at a time, many thousands of fields per chart.
    void writeBits(int n, uint32_t value)
    {
        if (failed || n < 1 || n > 32)
            return;
        if (n < 32)
            value &= (1u << n) - 1;
        int d = bitCount + n;
        if (d < 32) {
            bits |= value << (32 - d);
            bitCount = d;
            return;
        }
        bits |= value >> (d - 32);
        if (!storeAccumulator())
            return;
        size += 4;
        bitCount = d - 32;
        bits = d == 32 ? 0 : value << (64 - d);
    }
    // Appends n bits of a signed value in two's complement.
    void writeSignedBits(int n, int32_t value) { writeBits(n, n >= 32 ? uint32_t(value) : uint32_t(value) & ((1u << n) - 1)); }
    // Writes out pending bits and returns to byte alignment; nothing when
    // aligned.
    void flushBits();
    // The same as flushBits; tag writers call it before taking the bytes.
    void align() { flushBits(); }

    // Byte-aligned fields (each aligns first); integers low byte first.
    void appendByte(unsigned value);
    void appendU16(unsigned value);
    void appendU32(uint32_t value);
    // length bytes from bytes, which may lie inside this buffer.
    void appendBytes(void const* bytes, int64_t length);

    // Records; each starts on a byte boundary and leaves its last bits
    // pending. Signed fields that need more than 31 bits (15 for colour
    // transforms) are clamped to the widest field the width can announce.
    void writeRect(FGRect const& rect);
    void writeMatrix(FGSWFMatrix const& matrix);
    void writeCXForm(FGSWFCXForm const& cx);      // CXFORM, no alpha terms
    void writeCXFormAlpha(FGSWFCXForm const& cx); // CXFORMWITHALPHA
    // CXFORMWITHALPHA that only multiplies alpha by factor (8.8, 256 = 1).
    void writeAlphaCXForm(int factor);

    // Strings of count wide characters; each aligns first.
    // UTF-8 and a terminating 0 byte.
    void writeString(wchar_t const* text, int count);
    // A length byte n = min(255, UTF-8 bytes), then the first n bytes (a
    // long name may be cut inside a character).
    void writeShortString(wchar_t const* text, int count);
    // A length byte, then a zero-padded field of 2·count + 2 bytes holding
    // as many whole UTF-8 characters as fit; the field is cut to 255 bytes
    // so that the length byte always tells its size.
    void writePaddedString(wchar_t const* text, int count);

    // --- Action records (swf_actions.cpp) ------------------------------------

    void gotoFrame(int frame);                                      // 0x81, 16-bit frame
    void getURL(ZBStringW const& url, ZBStringW const& target);     // 0x83
    void nextFrame();                                               // 0x04
    void previousFrame();                                           // 0x05
    void play();                                                    // 0x06
    void stop();                                                    // 0x07
    void toggleQuality();                                           // 0x08
    void stopSounds();                                              // 0x09
    void waitForFrame(int frame, int skip);                         // 0x8A
    void setTarget(ZBStringW const& target);                        // 0x8B
    void gotoLabel(ZBStringW const& label);                         // 0x8C
    void getURL2(int method);                                       // 0x9A
    void gotoFrame2(int flags);                                     // 0x9F
    void waitForFrame2(int skip);                                   // 0x8D
    void jump(int offset);                                          // 0x99, 16-bit branch offset
    void branchIf(int offset);                                      // 0x9D, 16-bit branch offset
    // 0x88: the 16-bit number of strings, then the pool's bytes.
    void constantPool(FGSWFConstantPool const& pool);
    // 0x9B / 0x8E: the header's bytes and the body's 16-bit size inside the
    // record, then the body's bytes after it. Either buffer may be this one.
    void defineFunction(FGSWFBuffer const& header, FGSWFBuffer const& body);
    void defineFunction2(FGSWFBuffer const& header, FGSWFBuffer const& body);

    // GetURL forms: url "print:" with the target; "print:" with "root";
    // "FSCommand:" + command with the arguments as target.
    void printTarget(ZBStringW const& target);
    void printRoot();
    void fsCommand(ZBStringW const& command, ZBStringW const& arguments);

    // Push records (0x96) of one value each: a type byte and the value.
    // A string whose value would pass 65530 bytes writes nothing.
    void pushString(ZBStringW const& text); // type 0: UTF-8, 0
    // The same for the first length characters of text (a string constant
    // of the caller, pushed without making a string object).
    void pushString(wchar_t const* text, int length);
    void pushFloat(float value);            // type 1: 32-bit float
    void pushNull();                        // type 2
    void pushUndefined();                   // type 3
    void pushRegister(int number);          // type 4: 8 bits
    void pushBool(bool value);              // type 5: 0 or 1
    void pushDouble(double value);          // type 6: high word, then low word, each little-endian
    void pushInt(int value);                // type 7: 32 bits
    void pushConstant8(int index);          // type 8: 8-bit pool index
    void pushConstant16(int index);         // type 9: 16-bit pool index
    // One Push record holding the bytes of values (type-and-value entries);
    // nothing when values is empty. values may be this buffer.
    void pushValues(FGSWFBuffer const& values);
    // Overwrites the two bytes at position with value, low byte first;
    // nothing unless both bytes lie inside the buffer.
    void setU16At(int position, int value);

private:
    // Stores the 32-bit accumulator at size, most significant byte first.
    bool storeAccumulator();
    // One action record: code, 16-bit length, then parts of the payload.
    // Nothing when the payload passes 65535 bytes.
    void actionWithStrings(int code, ZBStringW const* first, ZBStringW const* second);
    void actionFunction(int code, FGSWFBuffer const& header, FGSWFBuffer const& body);
    void actionWithValue(int code, int length, uint32_t value);
};

// A constant pool under construction: the strings one after another, each
// UTF-8 with its 0 byte, and their number.
class FGSWFConstantPool {
public:
    FGSWFBuffer strings; // the pool's bytes
    int32_t count;       // number of strings

    FGSWFConstantPool() : count(0) {}
};

#endif
