// String records.
#include "io/string_records.h"

#include <climits>
#include <cstring>

#include "base/tarray.h"
#include "base/zbx.h"

namespace {

// Payloads up to this many bytes are read onto the stack.
constexpr int kLocalPayload = 1024;

// The UTF-8 bytes of a record payload: small ones on the stack, larger ones
// in an array that follows the bytes as they arrive.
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
            data_ = reinterpret_cast<const char*>(heap_.data);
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

    const char* data() const { return data_; }
    int count() const { return count_; }

private:
    char local_[kLocalPayload];
    ZBTArray<unsigned char> heap_;
    const char* data_;
    int count_;
};

// Writes count little-endian; the write's result.
bool writeCount(ZBOutStreamBase& out, int32_t count)
{
    return zbWriteLE32(out, static_cast<uint32_t>(count));
}

// Writes the count of a UTF-8 payload and the payload with one write.
bool writeUtf8Payload(ZBOutStreamBase& out, const char* bytes, int count)
{
    if (!writeCount(out, count))
        return false;
    return count <= 0 || out.write(bytes, count);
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

} // namespace

bool zbWriteCharsUTF8(ZBOutStreamBase& out, const wchar_t* chars, int count)
{
    if (!chars || count < 0)
        return writeCount(out, -1);
    if (count == 0)
        return writeCount(out, 0);
    zbx_utf8buf utf8;
    if (!encodeUtf8(out, chars, count, &utf8))
        return false;
    return writeUtf8Payload(out, utf8.data, utf8.length);
}

bool zbReadCharsUTF8(ZBInStreamBase& in, ZBTArray<wchar_t>& chars)
{
    int32_t count;
    // A count that cannot be read is no empty record.
    if (!zbReadLE32(in, &count) || count < 0) {
        chars.clear();
        return false;
    }
    if (count == 0) {
        chars.clear();
        return true;
    }
    Payload payload;
    if (!payload.read(in, count, INT_MAX)) {
        chars.clear();
        return false;
    }
    int characters = zbx_utf8_count(payload.data(), payload.count());
    if (characters < 1) {
        chars.clear();
        return false;
    }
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
