// Conversion between the system's 32-bit wide text and UTF-8, in the wide
// form that reaches 31 bits (1 to 6 bytes per character). The decoder never
// fails: each malformed sequence becomes one question mark.
#include "base/zbx.h"

#include <climits>
#include <cstring>
#include <cwchar>

#include "base/checked_size.h"

namespace {

// Bytes of the sequence for a character, compared as a signed value so that
// values with the top bit set take one byte.
inline int encodedLength(wchar_t ch)
{
    int32_t c = static_cast<int32_t>(ch);
    if (c < 0x80)
        return 1;
    if (c < 0x800)
        return 2;
    if (c < 0x10000)
        return 3;
    if (c < 0x200000)
        return 4;
    if (c < 0x4000000)
        return 5;
    return 6;
}

// Sequence length announced by a lead byte; bytes that start no sequence
// count as one byte.
inline int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC0 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    if (lead >= 0xF8 && lead <= 0xFB)
        return 5;
    if (lead == 0xFC || lead == 0xFD)
        return 6;
    return 1;
}

inline void encodeSequence(int32_t c, int length, unsigned char* out)
{
    static const unsigned char kLeadMark[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    if (length == 1) {
        out[0] = static_cast<unsigned char>(c);
        return;
    }
    uint32_t v = static_cast<uint32_t>(c);
    for (int i = length - 1; i > 0; --i) {
        out[i] = static_cast<unsigned char>(0x80 | (v & 0x3F));
        v >>= 6;
    }
    out[0] = static_cast<unsigned char>(kLeadMark[length] | v);
}

// Decodes the sequence of the given length at p, whose continuation bytes
// are known to be there; false when it is malformed.
bool decodeSequence(const unsigned char* p, int length, wchar_t* out)
{
    static const uint32_t kLeadPayload[7] = {0, 0, 0x1F, 0x0F, 0x07, 0x03, 0x01};
    static const uint32_t kSmallest[7] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};
    unsigned char lead = p[0];
    if (lead < 0x80) {
        *out = lead;
        return true;
    }
    if (length == 1) // 0x80..0xBF, 0xFE, 0xFF start no sequence
        return false;
    uint32_t v = lead & kLeadPayload[length];
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return false;
        v = (v << 6) | (p[i] & 0x3F);
    }
    if (v < kSmallest[length])
        return false;
    if (length == 3 && ((v >= 0xD800 && v <= 0xDFFF) || v == 0xFFFE || v == 0xFFFF))
        return false;
    *out = static_cast<wchar_t>(v);
    return true;
}

// The one step of the decoder and the counter: the character of the
// sequence at p, with left bytes of input from p on (at least 1). Returns
// the bytes the character takes, or 0 when the sequence is cut by the end
// of the input. A sequence ends early at the first byte that is not a
// continuation byte: that byte starts the next character, so a Latin-1
// letter costs one question mark and never the delimiter or digits after
// it.
// With kCount, the bytes of a malformed sequence are added to *bad (bytes
// that are no part of a UTF-8 character, read as the '?'); only the
// malformed steps pay for it, so that valid text is read as fast.
template <bool kCount = false>
inline int nextCharacter(const unsigned char* p, int64_t left, wchar_t* ch, int* bad = nullptr)
{
    int n = sequenceLength(p[0]);
    int k = 1;
    while (k < n && k < left && (p[k] & 0xC0) == 0x80)
        ++k;
    if (k == n) {
        if (!decodeSequence(p, n, ch)) {
            *ch = L'?';
            if constexpr (kCount)
                *bad += n;
        }
        return n;
    }
    if (k == left)
        return 0; // every byte up to the end continues the sequence
    *ch = L'?';
    if constexpr (kCount)
        *bad += k;
    return k;
}

} // namespace

int zbx_utf8_cut_tail(const char* bytes, int length)
{
    if (length < 1)
        return 0;
    // A sequence is at most 6 bytes: its lead byte, if the tail is cut, is
    // among the last 6.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    int lead = length - 1;
    while (lead > 0 && length - lead < 6 && (p[lead] & 0xC0) == 0x80)
        --lead;
    wchar_t ch;
    return nextCharacter(p + lead, length - lead, &ch) == 0 ? length - lead : 0;
}

zbx_utf8buf::~zbx_utf8buf()
{
    if (heap)
        zbx_free_hook(heap);
}

int zbx_utf8_length(const wchar_t* text, int count)
{
    // Summed in 64 bits: a huge text saturates instead of wrapping, and the
    // encoder then reports that it does not fit.
    int64_t bytes = 0;
    for (int i = 0; i < count; ++i)
        bytes += encodedLength(text[i]);
    return bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
}

int zbx_wcs_encode_utf8(const wchar_t* text, int count, char* buffer, int size)
{
    if (count <= 0)
        return 0;
    unsigned char* out = reinterpret_cast<unsigned char*>(buffer);
    int64_t pos = 0;
    for (int i = 0; i < count; ++i) {
        int32_t c = static_cast<int32_t>(text[i]);
        int length = encodedLength(c);
        if (pos + length > size)
            return 0;
        encodeSequence(c, length, out + pos);
        pos += length;
    }
    return static_cast<int>(pos);
}

int zbx_wcs_to_utf8(const wchar_t* text, int count, char* buffer, int size)
{
    if (!buffer || size == 0)
        return zbx_utf8_length(text, count);
    return zbx_wcs_encode_utf8(text, count, buffer, size);
}

int zbx_utf8_encode_char(wchar_t code, char* out)
{
    int length = encodedLength(code);
    encodeSequence(static_cast<int32_t>(code), length, reinterpret_cast<unsigned char*>(out));
    return length;
}

int zbx_wcs_to_utf8buf(const wchar_t* text, int count, zbx_utf8buf* buf)
{
    if (buf->heap) {
        zbx_free_hook(buf->heap);
        buf->heap = nullptr;
    }
    buf->data = nullptr;
    buf->length = 0;
    if (count <= 0)
        return 0;
    // The length saturates at INT_MAX: such a text does not fit the holder's
    // count, and a cut encoding is never passed for the whole.
    int length = zbx_utf8_length(text, count);
    if (length >= INT_MAX)
        return 0;
    if (length <= static_cast<int>(sizeof buf->storage)) {
        buf->data = buf->storage;
    } else {
        buf->heap = static_cast<char*>(zbx_malloc_hook(static_cast<size_t>(length)));
        if (!buf->heap)
            return 0; // an empty holder, never a null pointer with a length
        buf->data = buf->heap;
    }
    if (length == count) {
        for (int i = 0; i < count; ++i)
            buf->data[i] = static_cast<char>(text[i]);
    } else {
        zbx_wcs_encode_utf8(text, count, buf->data, length);
    }
    buf->length = length;
    return length;
}

int zbx_utf8_count(const char* bytes, int length)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    int count = 0;
    int64_t pos = 0;
    wchar_t ch;
    while (pos < length) {
        int n = nextCharacter(p + pos, length - pos, &ch);
        if (n == 0)
            break;
        pos += n;
        ++count;
    }
    return count;
}

namespace {

// zbx_utf8_count_bad from the first byte outside ASCII, at pos: the
// characters from the start and the bytes of malformed sequences.
__attribute__((noinline)) int countBadFrom(const unsigned char* p, int length, int64_t pos, int* bad)
{
    int count = static_cast<int>(pos);
    int malformedBytes = 0;
    wchar_t ch;
    while (pos < length) {
        int n = p[pos] < 0x80 ? 1 : nextCharacter<true>(p + pos, length - pos, &ch, &malformedBytes);
        if (n == 0)
            break;
        pos += n;
        ++count;
    }
    *bad = malformedBytes;
    return count;
}

// Where the run of ASCII bytes that starts at p[pos] ends, at most at end:
// eight bytes at a time.
int64_t asciiRun(const unsigned char* p, int64_t pos, int64_t end)
{
    while (end - pos >= 8) {
        uint64_t word;
        memcpy(&word, p + pos, sizeof word);
        if (word & 0x8080808080808080ull)
            break;
        pos += 8;
    }
    while (pos < end && p[pos] < 0x80)
        ++pos;
    return pos;
}

} // namespace

int zbx_utf8_count_bad(const char* bytes, int length, int* bad)
{
    // ASCII, most of a table's text, is counted in a loop of its own.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    int64_t pos = asciiRun(p, 0, length);
    if (pos >= length) {
        *bad = 0;
        return length > 0 ? length : 0;
    }
    return countBadFrom(p, length, pos, bad);
}

int zbx_utf8_to_wcs(const char* bytes, int length, wchar_t* buffer, int capacity)
{
    if (length < 1)
        return 0;
    if (!buffer || capacity == 0)
        return zbx_utf8_count(bytes, length);
    if (capacity < 0)
        return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    int written = 0;
    int64_t pos = 0;
    for (;;) {
        // A run of ASCII is copied as it is, as far as the buffer holds.
        int64_t room = pos + (capacity - written);
        int64_t limit = room < length ? room : length;
        int64_t from = pos;
        pos = asciiRun(p, pos, limit);
        for (int64_t i = from; i < pos; ++i)
            buffer[written++] = p[i];
        if (pos >= length)
            return written;
        if (written >= capacity)
            return 0;
        wchar_t ch;
        int n = nextCharacter(p + pos, length - pos, &ch);
        if (n == 0)
            return written; // a cut last sequence is dropped
        buffer[written++] = ch;
        pos += n;
        if (pos >= length)
            return written;
        if (written >= capacity)
            return 0;
    }
}

int zbx_utf8_next(const char* bytes, int available, bool* malformed)
{
    *malformed = false;
    if (available < 1)
        return 0;
    wchar_t ch;
    int bad = 0;
    int n = nextCharacter<true>(reinterpret_cast<const unsigned char*>(bytes), available, &ch, &bad);
    *malformed = bad > 0;
    return n;
}

int zbx_utf8_decode_char(const char* bytes, int available, wchar_t* code)
{
    *code = 0;
    if (available < 1)
        return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    int n = sequenceLength(p[0]);
    if (available < n)
        return 0;
    wchar_t ch;
    if (!decodeSequence(p, n, &ch))
        return 0;
    *code = ch;
    return 1;
}

namespace {

// Decodes into a wide buffer of 128 characters inline, or a heap block for
// longer texts; the one capacity more than the count lets a cut last sequence
// be dropped instead of failing the decode.
class WideScratch {
public:
    WideScratch(const char* bytes, int length)
    {
        int count = zbx_utf8_count(bytes, length);
        if (count <= 0)
            return;
        wchar_t* target = inline_;
        if (count + 1 > kInline) {
            size_t size;
            if (!zbBlockSize(static_cast<int64_t>(count) + 1, sizeof(wchar_t), 0, &size))
                return;
            heap_ = static_cast<wchar_t*>(zbx_malloc_hook(size));
            if (!heap_)
                return;
            target = heap_;
        }
        count_ = zbx_utf8_to_wcs(bytes, length, target, count + 1);
        text_ = target;
        ok_ = true;
    }
    ~WideScratch()
    {
        if (heap_)
            zbx_free_hook(heap_);
    }
    bool ok() const { return ok_; }
    const wchar_t* text() const { return text_; }
    int count() const { return count_; }

private:
    static const int kInline = 128;
    wchar_t inline_[kInline];
    wchar_t* heap_ = nullptr;
    const wchar_t* text_ = nullptr;
    int count_ = 0;
    bool ok_ = false;
};

} // namespace

int zbx_utf8_clean(const char* bytes, int length, char* buffer, int size)
{
    WideScratch wide(bytes, length);
    if (!wide.ok())
        return 0;
    return zbx_wcs_to_utf8(wide.text(), wide.count(), buffer, size);
}

int zbx_utf8_clean_buf(const char* bytes, int length, zbx_utf8buf* buf)
{
    WideScratch wide(bytes, length);
    if (!wide.ok())
        return zbx_wcs_to_utf8buf(nullptr, 0, buf);
    return zbx_wcs_to_utf8buf(wide.text(), wide.count(), buf);
}

char* zbx_wcs_to_utf8_alloc(const wchar_t* text, char** copy)
{
    static const wchar_t kEmpty[1] = {0};
    if (!text)
        text = kEmpty;
    size_t count = wcslen(text) + 1; // the terminator is converted too
    char* block = nullptr;
    if (count <= static_cast<size_t>(INT_MAX)) {
        int bytes = zbx_utf8_length(text, static_cast<int>(count));
        if (bytes < INT_MAX) {
            block = static_cast<char*>(zbx_malloc_hook(static_cast<size_t>(bytes)));
            if (block)
                zbx_wcs_encode_utf8(text, static_cast<int>(count), block, bytes);
        }
    }
    if (copy)
        *copy = block;
    return block;
}
