// Base64: one encoder and one decoder body serve the 8-bit and 32-bit forms.
#include "base/base64.h"

#include "base/zbx.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr unsigned char kInvalid = 255;

struct DecodeTable {
    unsigned char value[256];
};

constexpr DecodeTable makeDecodeTable()
{
    DecodeTable table = {};
    for (int i = 0; i < 256; ++i)
        table.value[i] = kInvalid;
    for (int i = 0; i < 64; ++i)
        table.value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
    return table;
}

constexpr DecodeTable kDecode = makeDecodeTable();

// Characters of the encoding of length bytes, without terminator.
inline int64_t encodedLength(int length)
{
    if (length < 0)
        return 0;
    return (static_cast<int64_t>(length) + 2) / 3 * 4;
}

// A length whose text would not fit an int count encodes as empty.
template <class C>
int encodeText(const unsigned char* bytes, int length, C* out)
{
    if (!bytes || length < 0 || encodedLength(length) > INT_MAX)
        length = 0;
    C* p = out;
    int i = 0;
    for (; length - i >= 3; i += 3) {
        unsigned b0 = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2];
        *p++ = static_cast<C>(kAlphabet[b0 >> 2]);
        *p++ = static_cast<C>(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]);
        *p++ = static_cast<C>(kAlphabet[((b1 & 15) << 2) | (b2 >> 6)]);
        *p++ = static_cast<C>(kAlphabet[b2 & 63]);
    }
    if (length - i == 2) {
        unsigned b0 = bytes[i], b1 = bytes[i + 1];
        *p++ = static_cast<C>(kAlphabet[b0 >> 2]);
        *p++ = static_cast<C>(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]);
        *p++ = static_cast<C>(kAlphabet[(b1 & 15) << 2]);
        *p++ = static_cast<C>('=');
    } else if (length - i == 1) {
        unsigned b0 = bytes[i];
        *p++ = static_cast<C>(kAlphabet[b0 >> 2]);
        *p++ = static_cast<C>(kAlphabet[(b0 & 3) << 4]);
        *p++ = static_cast<C>('=');
        *p++ = static_cast<C>('=');
    }
    *p = 0;
    return static_cast<int>(p - out);
}

// The code of a character as the decoding table indexes it: 8-bit text is
// read unsigned, 32-bit text by its full value.
inline uint32_t codeOf(char c)
{
    return static_cast<unsigned char>(c);
}

inline uint32_t codeOf(wchar_t c)
{
    return static_cast<uint32_t>(c);
}

template <class C>
int decodeText(const C* text, int length, unsigned char* out)
{
    if (!text)
        return 0;
    int n = 0;
    for (int i = 0; i < length; ++i) {
        uint32_t code = codeOf(text[i]);
        unsigned v;
        if (code == 0)
            return n;
        if (code == '=')
            return i % 4 >= 2 ? n : 0;
        if (code == ' ') {
            // Form fields turn "+" into a space on the way in.
            v = 62;
        } else {
            if (code > 255 || kDecode.value[code] == kInvalid)
                return n;
            v = kDecode.value[code];
        }
        switch (i % 4) {
        case 0:
            out[n] = static_cast<unsigned char>(v << 2);
            break;
        case 1:
            out[n] = static_cast<unsigned char>(out[n] | (v >> 4));
            out[n + 1] = static_cast<unsigned char>((v << 4) & 255);
            ++n;
            break;
        case 2:
            out[n] = static_cast<unsigned char>(out[n] | (v >> 2));
            out[n + 1] = static_cast<unsigned char>((v << 6) & 255);
            ++n;
            break;
        default:
            out[n] = static_cast<unsigned char>(out[n] | v);
            ++n;
            break;
        }
    }
    return n;
}

// Bytes an allocating decoder reserves: (3 * length) / 4 + 2.
inline int64_t decodeRoom(int length)
{
    if (length < 0)
        length = 0;
    return 3 * static_cast<int64_t>(length) / 4 + 2;
}

template <class C>
unsigned char* decodeAlloc(const C* text, int length, int* count)
{
    if (count)
        *count = 0;
    size_t bytes;
    if (!zbBlockSize(decodeRoom(length), 1, 0, &bytes))
        return nullptr;
    unsigned char* block = static_cast<unsigned char*>(zbx_malloc_hook(bytes));
    if (!block)
        return nullptr;
    int n = decodeText(text, length, block);
    if (count)
        *count = n;
    return block;
}

template <class C>
void decodeToArray(const C* text, int length, ZBTArray<unsigned char>& out)
{
    int64_t room = decodeRoom(length);
    if (room > INT_MAX) {
        out.clear();
        return;
    }
    out.setSize(static_cast<int>(room));
    if (!out.data)
        return;
    int n = decodeText(text, length, out.data);
    if (n < 1)
        out.clear();
    else
        out.count = n;
}

// A block for the encoding of length bytes with its terminator, from
// zbx_realloc_hook; null without memory or beyond int counts.
template <class C>
C* encodeBlock(int length)
{
    size_t bytes;
    if (encodedLength(length) >= INT_MAX || !zbBlockSize(encodedLength(length) + 1, sizeof(C), 0, &bytes))
        return nullptr;
    return static_cast<C*>(zbx_realloc_hook(nullptr, bytes));
}

} // namespace

int zbBase64Encode(const unsigned char* bytes, int length, char* out)
{
    return encodeText(bytes, length, out);
}

int zbBase64EncodeW(const unsigned char* bytes, int length, wchar_t* out)
{
    return encodeText(bytes, length, out);
}

int zbBase64Decode(const char* text, int length, unsigned char* out)
{
    return decodeText(text, length, out);
}

int zbBase64DecodeW(const wchar_t* text, int length, unsigned char* out)
{
    return decodeText(text, length, out);
}

unsigned char* zbBase64DecodeAlloc(const char* text, int length, int* count)
{
    return decodeAlloc(text, length, count);
}

unsigned char* zbBase64DecodeAllocW(const wchar_t* text, int length, int* count)
{
    return decodeAlloc(text, length, count);
}

void zbBase64DecodeToArray(const char* text, int length, ZBTArray<unsigned char>& out)
{
    decodeToArray(text, length, out);
}

void zbBase64DecodeToArrayW(const wchar_t* text, int length, ZBTArray<unsigned char>& out)
{
    decodeToArray(text, length, out);
}

int zbBase64EncodeToString(const unsigned char* bytes, int length, ZBStringA& out)
{
    ZBStringA text;
    if (bytes && length >= 1) {
        if (char* block = encodeBlock<char>(length)) {
            int n = encodeText(bytes, length, block);
            // Appending to the empty string makes a block of exactly n + 1.
            text.append(block, n);
            zbx_free_hook(block);
        }
    }
    out = text;
    return out.getLength();
}

ZBStringW zbBase64EncodeToStringW(const unsigned char* bytes, int length)
{
    ZBStringW text;
    if (bytes && length >= 1) {
        if (wchar_t* block = encodeBlock<wchar_t>(length)) {
            int n = encodeText(bytes, length, block);
            text.append(block, n);
            zbx_free_hook(block);
        }
    }
    return text;
}

void zbBase64DecodeStringToArray(const ZBStringW& text, ZBTArray<unsigned char>& out)
{
    decodeToArray(text.getChars(), text.getLength(), out);
}
