// String records.
#include "io/string_records.h"

#include <climits>
#include <cstring>

#include "base/tarray.h"
#include "base/zbx.h"

namespace {

// Payloads up to this many bytes are read onto the stack.
constexpr int kLocalPayload = 1024;

// ---------------------------------------------------------------------------
// Keystream of the masked records: a linear congruential generator with a
// 48-bit state (multiplier = 1 mod 4 and an odd addend: full period), seeded
// from the record's count and advanced once before each unit or byte. Units
// take bits 32 to 47 of the state, bytes bits 40 to 47: the high bits of such
// a generator are the well-mixed ones.
// ---------------------------------------------------------------------------

class Keystream {
public:
    // Seed rule of the 16-bit payload.
    static Keystream forUnits(uint32_t count) { return Keystream(uint64_t(count) * 0x5851F42DULL + 0x4B1DULL); }
    // Seed rule of the UTF-8 payload (marker 0).
    static Keystream forBytes(uint32_t count)
    {
        return Keystream((uint64_t(count) ^ 0xA5A5A5A5ULL) * 0x2545F491ULL + 0x3C6EULL);
    }

    uint16_t nextUnit() { return static_cast<uint16_t>(advance() >> 32); }
    uint8_t nextByte() { return static_cast<uint8_t>(advance() >> 40); }

private:
    static constexpr uint64_t kMask = (uint64_t(1) << 48) - 1;
    static constexpr uint64_t kMultiplier = 0x2B8F3A1E6C5DULL;
    static constexpr uint64_t kAddend = 0x9E37ULL;

    explicit Keystream(uint64_t seed) : state_(seed & kMask) {}
    uint64_t advance()
    {
        // Wrapping in 64 bits leaves the low 48 bits exact.
        state_ = (state_ * kMultiplier + kAddend) & kMask;
        return state_;
    }

    uint64_t state_;
};

// ---------------------------------------------------------------------------
// Shared pieces
// ---------------------------------------------------------------------------

// The bytes of a record payload: small ones on the stack, larger ones in an
// array that follows the bytes as they arrive.
class Payload {
public:
    Payload() : data_(nullptr), count_(0) {}
    Payload(const Payload&) = delete;
    Payload& operator=(const Payload&) = delete;

    // Reads count (>= 1) bytes. False when count exceeds limit or the bytes
    // left, when memory runs out or when the bytes do not all arrive; the
    // stream's status then says which.
    bool read(ZBInStreamBase& in, int count, int limit)
    {
        if (count > kLocalPayload) {
            if (!zbReadRecordPayload(in, count, limit, heap_))
                return false;
            data_ = reinterpret_cast<char*>(heap_.data);
        } else {
            if (!zbCheckRecordLength(in, count, limit))
                return false;
            if (in.read(local_, count) != count) {
                in.setError(kZBOSNoData);
                return false;
            }
            data_ = local_;
        }
        count_ = count;
        return true;
    }

    char* data() { return data_; }
    int count() const { return count_; }

private:
    char local_[kLocalPayload];
    ZBTArray<unsigned char> heap_;
    char* data_;
    int count_;
};

// Writes a 4-byte count; the write's result.
bool writeCount(ZBOutStreamBase& out, int32_t count)
{
    return zbWriteLE32(out, static_cast<uint32_t>(count));
}

// Writes the base-128 count of the variable-count records.
bool writeVarCount(ZBOutStreamBase& out, uint32_t count)
{
    while (count >= 0x80) {
        if (!out.writeUByte(static_cast<unsigned char>((count & 0x7F) | 0x80)))
            return false;
        count >>= 7;
    }
    return out.writeUByte(static_cast<unsigned char>(count));
}

// Reads a base-128 count of at most 5 bytes; the fifth contributes its bits
// from bit 28 up (what does not fit 32 bits is dropped).
int32_t readVarCount(ZBInStreamBase& in)
{
    uint32_t count = 0;
    for (int i = 0; i < 5; ++i) {
        unsigned char byte;
        if (!in.readUByte(&byte))
            return 0;
        count |= uint32_t(byte & 0x7F) << (7 * i);
        if (!(byte & 0x80))
            break;
    }
    return static_cast<int32_t>(count);
}

// Encodes count characters for a writer; false (with kZBOSNoMemory on the
// target, where the caller looks for reasons) when a long text's buffer
// cannot be had.
bool encodeUtf8(ZBOutStreamBase& out, const wchar_t* chars, int count, zbx_utf8buf* buf)
{
    if (count > 0 && zbx_wcs_to_utf8buf(chars, count, buf) < 1) {
        out.setError(kZBOSNoMemory);
        return false;
    }
    return true;
}

// The byte-payload records: a count (4 bytes or base-128), then the bytes.
enum class CountForm { Fixed, Var };

bool writeBytesRecord(ZBOutStreamBase& out, CountForm form, const char* bytes, int count)
{
    bool ok = form == CountForm::Fixed ? writeCount(out, count) : writeVarCount(out, static_cast<uint32_t>(count));
    return ok && (count <= 0 || out.write(bytes, count));
}

bool writeUtf8Record(ZBOutStreamBase& out, CountForm form, ZBStringW const& text)
{
    zbx_utf8buf utf8;
    if (!encodeUtf8(out, text.getChars(), text.getLength(), &utf8))
        return false;
    return writeBytesRecord(out, form, utf8.data, utf8.length);
}

// Reads the count and payload of a byte-payload record. False for the empty
// record (status untouched) and for every rejected one (status set).
bool readBytesRecord(ZBInStreamBase& in, CountForm form, Payload& payload)
{
    int32_t count = 0;
    if (form == CountForm::Fixed)
        zbReadLE32(in, &count);
    else
        count = readVarCount(in);
    if (count == 0 || !in.isOK())
        return false;
    if (count < 0) {
        in.setError(kZBOSMalformed);
        return false;
    }
    return payload.read(in, count, INT_MAX);
}

ZBStringW decodeUtf8(ZBInStreamBase& in, const char* bytes, int count)
{
    ZBStringW text;
    text.setUTF8(bytes, count);
    // Bytes that decode to characters but leave the string empty: the
    // decoded text could not be held.
    if (text.isEmpty() && zbx_utf8_count(bytes, count) > 0)
        in.setError(kZBOSNoMemory);
    return text;
}

ZBStringA bytesToNarrow(ZBInStreamBase& in, const char* bytes, int count)
{
    ZBStringA text;
    text.append(bytes, count);
    if (text.getLength() != count) {
        in.setError(kZBOSNoMemory);
        return ZBStringA();
    }
    return text;
}

// ---------------------------------------------------------------------------
// The wide record and its masked twin
// ---------------------------------------------------------------------------

// Writes the record of a text of at most limit characters; a longer one
// writes nothing: its reader would reject the record.
bool writeWide(ZBOutStreamBase& out, ZBStringW const& text, bool masked, int limit)
{
    int count = text.getLength();
    if (count > limit) {
        out.setError(kZBOSMalformed);
        return false;
    }
    if (!writeCount(out, count))
        return false;
    if (count == 0)
        return true;
    if (!out.writeUByte(1))
        return false;
    Keystream key = Keystream::forUnits(static_cast<uint32_t>(count));
    const wchar_t* chars = text.getChars();
    for (int i = 0; i < count; ++i) {
        // Characters above U+FFFF keep only their low 16 bits.
        uint16_t unit = static_cast<uint16_t>(chars[i]);
        if (masked)
            unit ^= key.nextUnit();
        if (!zbWriteLE16(out, unit))
            return false;
    }
    return true;
}

// Units' bytes are read in pieces of this size.
constexpr int kUnitPiece = 1 << 20;

// Reads the count bytes of a units payload into the array. Storage follows
// the bytes that arrive, a piece at a time: a count from a stream that
// cannot tell its length costs nothing until its bytes are there. A stream
// may deliver a piece in several reads. False, with the status set, when the
// stream knows it is too short (kZBOSMalformed), the bytes stop early
// (kZBOSNoData) or memory runs out (kZBOSNoMemory): a cut payload is no text.
bool readUnitBytes(ZBInStreamBase& in, int count, ZBTArray<unsigned char>& units)
{
    if (!zbCheckRecordLength(in, count, INT_MAX))
        return false;
    while (units.count < count) {
        int done = units.count;
        int piece = count - done < kUnitPiece ? count - done : kUnitPiece;
        if (done + piece > units.capacity) {
            // Doubled, but never beyond twice the bytes that arrived.
            int grown = done < count - done ? 2 * done : count;
            units.setSize(grown > done + piece ? grown : done + piece);
            if (!units.data) {
                in.setError(kZBOSNoMemory);
                return false;
            }
        }
        units.count = done + piece;
        if (!zbReadFully(in, units.data + done, piece)) {
            in.setError(kZBOSNoData);
            return false;
        }
    }
    return true;
}

ZBStringW readWide(ZBInStreamBase& in, int limit, bool masked)
{
    int32_t count = 0;
    zbReadLE32(in, &count);
    if (count == 0 || !in.isOK())
        return ZBStringW();
    // Negative counts are rejected with the too large ones, before the
    // marker is read.
    if (!zbCheckRecordLength(in, count, limit))
        return ZBStringW();
    unsigned char marker = 0;
    in.readUByte(&marker);
    if (marker == 0) {
        Payload payload;
        if (!payload.read(in, count, limit))
            return ZBStringW();
        char* bytes = payload.data();
        if (masked) {
            Keystream key = Keystream::forBytes(static_cast<uint32_t>(count));
            for (int i = 0; i < count; ++i)
                bytes[i] = static_cast<char>(bytes[i] ^ key.nextByte());
        }
        // The text ends at its first zero character.
        int length = static_cast<int>(strnlen(bytes, static_cast<size_t>(count)));
        return decodeUtf8(in, bytes, length);
    }
    ZBTArray<unsigned char> units;
    if (!readUnitBytes(in, 2 * count, units))
        return ZBStringW();
    size_t size;
    wchar_t* chars = nullptr;
    if (zbBlockSize(count, sizeof(wchar_t), 0, &size))
        chars = static_cast<wchar_t*>(zbx_malloc_hook(size));
    if (!chars) {
        in.setError(kZBOSNoMemory);
        return ZBStringW();
    }
    const unsigned char* bytes = units.data;
    Keystream key = Keystream::forUnits(static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        uint16_t unit = zbGetLE16(bytes + 2 * i);
        if (masked)
            unit ^= key.nextUnit();
        chars[i] = unit;
    }
    ZBStringW text;
    text.append(chars, count);
    zbx_free_hook(chars);
    if (text.getLength() != count)
        in.setError(kZBOSNoMemory);
    return text;
}

} // namespace

bool zbWriteStringW(ZBOutStreamBase& out, ZBStringW const& text)
{
    return writeWide(out, text, false, kZbMaxStringWCount);
}

bool zbWriteStringWMasked(ZBOutStreamBase& out, ZBStringW const& text)
{
    return writeWide(out, text, true, kZbMaxStringWMaskedCount);
}

bool zbWriteStringWWhole(ZBOutStreamBase& out, ZBStringW const& text)
{
    return writeWide(out, text, false, INT_MAX);
}

ZBStringW zbReadStringW(ZBInStreamBase& in)
{
    return readWide(in, kZbMaxStringWCount, false);
}

ZBStringW zbReadStringWMasked(ZBInStreamBase& in)
{
    return readWide(in, kZbMaxStringWMaskedCount, true);
}

// ---------------------------------------------------------------------------
// UTF-8, narrow and variable-count records
// ---------------------------------------------------------------------------

bool zbWriteStringUTF8(ZBOutStreamBase& out, ZBStringW const& text)
{
    return writeUtf8Record(out, CountForm::Fixed, text);
}

bool zbWriteStringUTF8Var(ZBOutStreamBase& out, ZBStringW const& text)
{
    return writeUtf8Record(out, CountForm::Var, text);
}

bool zbWriteStringA(ZBOutStreamBase& out, ZBStringA const& text)
{
    return writeBytesRecord(out, CountForm::Fixed, text.getChars(), text.getLength());
}

bool zbWriteStringAVar(ZBOutStreamBase& out, ZBStringA const& text)
{
    return writeBytesRecord(out, CountForm::Var, text.getChars(), text.getLength());
}

ZBStringW zbReadStringUTF8(ZBInStreamBase& in)
{
    Payload payload;
    if (!readBytesRecord(in, CountForm::Fixed, payload))
        return ZBStringW();
    return decodeUtf8(in, payload.data(), payload.count());
}

ZBStringW zbReadStringUTF8Var(ZBInStreamBase& in)
{
    Payload payload;
    if (!readBytesRecord(in, CountForm::Var, payload))
        return ZBStringW();
    return decodeUtf8(in, payload.data(), payload.count());
}

ZBStringA zbReadStringA(ZBInStreamBase& in)
{
    Payload payload;
    if (!readBytesRecord(in, CountForm::Fixed, payload))
        return ZBStringA();
    return bytesToNarrow(in, payload.data(), payload.count());
}

ZBStringA zbReadStringAVar(ZBInStreamBase& in)
{
    Payload payload;
    if (!readBytesRecord(in, CountForm::Var, payload))
        return ZBStringA();
    return bytesToNarrow(in, payload.data(), payload.count());
}

// ---------------------------------------------------------------------------
// Character-buffer record
// ---------------------------------------------------------------------------

bool zbWriteCharsUTF8(ZBOutStreamBase& out, const wchar_t* chars, int count)
{
    if (!chars || count < 0)
        return writeCount(out, -1);
    if (count == 0)
        return writeCount(out, 0);
    zbx_utf8buf utf8;
    if (!encodeUtf8(out, chars, count, &utf8))
        return false;
    return writeBytesRecord(out, CountForm::Fixed, utf8.data, utf8.length);
}

bool zbReadCharsUTF8(ZBInStreamBase& in, ZBTArray<wchar_t>& chars)
{
    chars.clear();
    int32_t count;
    // A count that cannot be read is no empty record.
    if (!zbReadLE32(in, &count))
        return false;
    if (count < 0) {
        if (count != -1) // -1 is the null buffer; other negatives mean nothing
            in.setError(kZBOSMalformed);
        return false;
    }
    if (count == 0)
        return true;
    Payload payload;
    if (!payload.read(in, count, INT_MAX))
        return false;
    int characters = zbx_utf8_count(payload.data(), payload.count());
    if (characters < 1)
        return false;
    // One slot more than the characters: the decoder then drops a cut last
    // sequence instead of failing.
    chars.setSize(characters + 1);
    if (chars.count != characters + 1) {
        in.setError(kZBOSNoMemory);
        return false;
    }
    chars.count = zbx_utf8_to_wcs(payload.data(), payload.count(), chars.data, characters + 1);
    return true;
}
