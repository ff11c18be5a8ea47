// The action record writers of FGSWFBuffer. A record with a code below 0x80
// is the code byte alone; from 0x80 on it is the code, a 16-bit length and
// that many payload bytes. Room for a whole record is taken before its first
// byte, so a record is written completely or (out of memory, or a payload
// too long for its length field) not at all.
#include "scene/swf_buffer.h"

#include "base/zbx.h"

#include <cstring>
#include <cwchar>

namespace {

constexpr int64_t kMaxRecordPayload = 0xFFFF;
// A Push value must leave room in its record: the limit the players accept.
constexpr int64_t kMaxPushValue = 65530;

int64_t utf8Length(ZBStringW const& text)
{
    return zbx_utf8_length(text.getChars(), text.getLength());
}

// Starts a record of code with a payload of length bytes, after taking room
// for extra bytes more; false when nothing may be written.
bool beginRecord(FGSWFBuffer& out, int code, int64_t length, int64_t extra = 0)
{
    out.flushBits();
    if (length > kMaxRecordPayload)
        return false;
    if (!out.grow(3 + length + extra))
        return false;
    out.appendByte(unsigned(code));
    out.appendU16(unsigned(length));
    return true;
}

// The string of a literal; false when it could not be made (a string
// without memory is empty, and the record would name the wrong thing).
bool literal(wchar_t const* text, ZBStringW& out)
{
    out = ZBStringW(text);
    return out.getLength() == int(wcslen(text));
}

} // namespace

void FGSWFBuffer::actionWithValue(int code, int length, uint32_t value)
{
    if (!beginRecord(*this, code, length))
        return;
    if (length == 1)
        appendByte(value & 0xFF);
    else
        appendU16(value & 0xFFFF);
}

void FGSWFBuffer::actionWithStrings(int code, ZBStringW const* first, ZBStringW const* second)
{
    int64_t length = utf8Length(*first) + 1;
    if (second)
        length += utf8Length(*second) + 1;
    if (!beginRecord(*this, code, length))
        return;
    writeString(first->getChars(), first->getLength());
    if (second)
        writeString(second->getChars(), second->getLength());
}

void FGSWFBuffer::actionFunction(int code, FGSWFBuffer const& header, FGSWFBuffer const& body)
{
    // Sizes are taken first: either buffer may be this one, whose bytes
    // from 0 to those sizes stay in place while the record is appended.
    int64_t headerSize = header.size;
    int64_t bodySize = body.size;
    if (bodySize > kMaxRecordPayload)
        return;
    if (!beginRecord(*this, code, headerSize + 2, bodySize))
        return;
    appendBytes(header.data, headerSize);
    appendU16(unsigned(bodySize));
    appendBytes(body.data, bodySize);
}

void FGSWFBuffer::gotoFrame(int frame)
{
    actionWithValue(0x81, 2, uint32_t(frame));
}

void FGSWFBuffer::getURL(ZBStringW const& url, ZBStringW const& target)
{
    actionWithStrings(0x83, &url, &target);
}

void FGSWFBuffer::nextFrame()
{
    appendByte(0x04);
}

void FGSWFBuffer::previousFrame()
{
    appendByte(0x05);
}

void FGSWFBuffer::play()
{
    appendByte(0x06);
}

void FGSWFBuffer::stop()
{
    appendByte(0x07);
}

void FGSWFBuffer::toggleQuality()
{
    appendByte(0x08);
}

void FGSWFBuffer::stopSounds()
{
    appendByte(0x09);
}

void FGSWFBuffer::waitForFrame(int frame, int skip)
{
    if (!beginRecord(*this, 0x8A, 3))
        return;
    appendU16(unsigned(frame) & 0xFFFF);
    appendByte(unsigned(skip) & 0xFF);
}

void FGSWFBuffer::setTarget(ZBStringW const& target)
{
    actionWithStrings(0x8B, &target, nullptr);
}

void FGSWFBuffer::gotoLabel(ZBStringW const& label)
{
    actionWithStrings(0x8C, &label, nullptr);
}

void FGSWFBuffer::getURL2(int method)
{
    actionWithValue(0x9A, 1, uint32_t(method));
}

void FGSWFBuffer::gotoFrame2(int flags)
{
    actionWithValue(0x9F, 1, uint32_t(flags));
}

void FGSWFBuffer::waitForFrame2(int skip)
{
    actionWithValue(0x8D, 1, uint32_t(skip));
}

void FGSWFBuffer::jump(int offset)
{
    actionWithValue(0x99, 2, uint32_t(offset));
}

void FGSWFBuffer::branchIf(int offset)
{
    actionWithValue(0x9D, 2, uint32_t(offset));
}

void FGSWFBuffer::constantPool(FGSWFConstantPool const& pool)
{
    int64_t bytes = pool.strings.size;
    if (!beginRecord(*this, 0x88, bytes + 2))
        return;
    appendU16(unsigned(pool.count) & 0xFFFF);
    appendBytes(pool.strings.data, bytes);
}

void FGSWFBuffer::defineFunction(FGSWFBuffer const& header, FGSWFBuffer const& body)
{
    actionFunction(0x9B, header, body);
}

void FGSWFBuffer::defineFunction2(FGSWFBuffer const& header, FGSWFBuffer const& body)
{
    actionFunction(0x8E, header, body);
}

void FGSWFBuffer::printTarget(ZBStringW const& target)
{
    ZBStringW url;
    if (!literal(L"print:", url)) {
        failed = true;
        return;
    }
    getURL(url, target);
}

void FGSWFBuffer::printRoot()
{
    ZBStringW url;
    ZBStringW target;
    if (!literal(L"print:", url) || !literal(L"root", target)) {
        failed = true;
        return;
    }
    getURL(url, target);
}

void FGSWFBuffer::fsCommand(ZBStringW const& command, ZBStringW const& arguments)
{
    ZBStringW prefix;
    ZBStringW url;
    if (literal(L"FSCommand:", prefix))
        url = prefix + command;
    if (url.getLength() != prefix.getLength() + command.getLength() || prefix.isEmpty()) {
        failed = true;
        return;
    }
    getURL(url, arguments);
}

void FGSWFBuffer::pushString(ZBStringW const& text)
{
    pushString(text.getChars(), text.getLength());
}

void FGSWFBuffer::pushString(wchar_t const* text, int length)
{
    int64_t value = 1 + int64_t(zbx_utf8_length(text, length)) + 1;
    if (value > kMaxPushValue)
        return;
    if (!beginRecord(*this, 0x96, value))
        return;
    appendByte(0);
    writeString(text, length);
}

void FGSWFBuffer::pushFloat(float value)
{
    uint32_t pattern;
    memcpy(&pattern, &value, sizeof pattern);
    if (!beginRecord(*this, 0x96, 5))
        return;
    appendByte(1);
    appendU32(pattern);
}

void FGSWFBuffer::pushNull()
{
    if (beginRecord(*this, 0x96, 1))
        appendByte(2);
}

void FGSWFBuffer::pushUndefined()
{
    if (beginRecord(*this, 0x96, 1))
        appendByte(3);
}

void FGSWFBuffer::pushRegister(int number)
{
    if (!beginRecord(*this, 0x96, 2))
        return;
    appendByte(4);
    appendByte(unsigned(number) & 0xFF);
}

void FGSWFBuffer::pushBool(bool value)
{
    if (!beginRecord(*this, 0x96, 2))
        return;
    appendByte(5);
    appendByte(value ? 1 : 0);
}

void FGSWFBuffer::pushDouble(double value)
{
    uint64_t pattern;
    memcpy(&pattern, &value, sizeof pattern);
    if (!beginRecord(*this, 0x96, 9))
        return;
    appendByte(6);
    // The high word comes first, each word little-endian.
    appendU32(uint32_t(pattern >> 32));
    appendU32(uint32_t(pattern));
}

void FGSWFBuffer::pushInt(int value)
{
    if (!beginRecord(*this, 0x96, 5))
        return;
    appendByte(7);
    appendU32(uint32_t(value));
}

void FGSWFBuffer::pushConstant8(int index)
{
    if (!beginRecord(*this, 0x96, 2))
        return;
    appendByte(8);
    appendByte(unsigned(index) & 0xFF);
}

void FGSWFBuffer::pushConstant16(int index)
{
    if (!beginRecord(*this, 0x96, 3))
        return;
    appendByte(9);
    appendU16(unsigned(index) & 0xFFFF);
}

void FGSWFBuffer::pushValues(FGSWFBuffer const& values)
{
    int64_t bytes = values.size;
    if (bytes == 0)
        return;
    if (!beginRecord(*this, 0x96, bytes))
        return;
    appendBytes(values.data, bytes);
}

void FGSWFBuffer::setU16At(int position, int value)
{
    if (failed || position < 0 || int64_t(position) + 2 > size)
        return;
    data[position] = static_cast<unsigned char>(value);
    data[position + 1] = static_cast<unsigned char>(value >> 8);
}
