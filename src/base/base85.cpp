// Base-85: one encoder and one decoder body serve every codec and both
// character widths; the public members only pick the codec and the width.
#include "base/base85.h"

#include "base/zbx.h"

// The built-in order: digits, capitals, small letters, then 23 signs, with
// "." where the pad character "_" would otherwise stand. None of them is a
// space, a quote or a backslash, so a style text passes through command
// lines and protocol lines unchanged.
constexpr char kZBBase85Alphabet[86] =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!#$%&()*+-;<=>?@^.`{|}~";

constexpr signed char kZBBase85DecodeTable[256] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, 62, -1, 63, 64, 65, 66, -1, 67, 68, 69, 70, -1, 71, 79, -1,
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  -1, 72, 73, 74, 75, 76,
    77, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, -1, -1, -1, 78, -1,
    80, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50,
    51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 81, 82, 83, 84, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};

namespace {

// The table and the alphabet describe one code: each alphabet character
// maps to its index, exactly 85 codes are known, and the pad is not one.
constexpr bool builtInCodecAgrees()
{
    int known = 0;
    for (int code = 0; code < 256; ++code)
        known += kZBBase85DecodeTable[code] >= 0 ? 1 : 0;
    if (known != 85 || kZBBase85DecodeTable[static_cast<unsigned char>(kZBBase85Pad)] != -1)
        return false;
    for (int i = 0; i < 85; ++i) {
        if (kZBBase85DecodeTable[static_cast<unsigned char>(kZBBase85Alphabet[i])] != i)
            return false;
    }
    return true;
}

static_assert(builtInCodecAgrees(), "the built-in alphabet and decode table differ");

// The encoded size of length bytes, in 64 bits so that no length overflows.
inline int64_t encodedSize(int length, bool pad)
{
    if (length < 1)
        return 0;
    int64_t n = length;
    int64_t rest = n % 4;
    if (pad)
        return (n + 3) / 4 * 5;
    return n / 4 * 5 + (rest ? rest + 1 : 0);
}

// Writes count digits of v, least significant first.
template <class C>
C* putDigits(const char* alphabet, uint32_t v, int count, C* p)
{
    for (int i = 0; i < count; ++i) {
        *p++ = static_cast<C>(static_cast<unsigned char>(alphabet[v % 85]));
        v /= 85;
    }
    return p;
}

template <class C>
int encodeText(const char* alphabet, char padChar, const unsigned char* bytes, int length, C* out, bool pad)
{
    if (!alphabet || !bytes || !out || encodedSize(length, pad) > INT_MAX)
        return 0;
    C* p = out;
    int i = 0;
    for (; length - i >= 4; i += 4) {
        uint32_t v = uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16
                     | uint32_t(bytes[i + 3]) << 24;
        p = putDigits(alphabet, v, 5, p);
    }
    int rest = length - i;
    if (rest > 0) {
        uint32_t v = 0;
        for (int k = 0; k < rest; ++k)
            v |= uint32_t(bytes[i + k]) << (8 * k);
        p = putDigits(alphabet, v, rest + 1, p);
        if (pad) {
            for (int k = rest + 1; k < 5; ++k)
                *p++ = static_cast<C>(static_cast<unsigned char>(padChar));
        }
    }
    return static_cast<int>(p - out);
}

// Character codes as the table indexes them: 8-bit text unsigned, 32-bit
// text by its full value.
inline uint32_t codeOf(char c)
{
    return static_cast<unsigned char>(c);
}

inline uint32_t codeOf(wchar_t c)
{
    return static_cast<uint32_t>(c);
}

// The digit of a character, -1 when the table does not know it.
template <class C>
inline int digitOf(const signed char* table, C c)
{
    uint32_t code = codeOf(c);
    return code > 255 ? -1 : table[code];
}

template <class C>
int decodeText(char padChar, const signed char* table, const C* text, int length, unsigned char* out)
{
    if (!table || !text || !out || length < 1)
        return 0;
    uint32_t padCode = static_cast<unsigned char>(padChar);
    int n = 0;
    int i = 0;
    // Every group but the last: five known digits, the value modulo 2^32.
    for (; length - i > 5; i += 5) {
        uint32_t v = 0;
        for (int k = 4; k >= 0; --k) {
            int d = digitOf(table, text[i + k]);
            if (d < 0)
                return 0;
            v = v * 85 + uint32_t(d);
        }
        for (int k = 0; k < 4; ++k)
            out[n++] = static_cast<unsigned char>(v >> (8 * k));
    }
    int rest = length - i;
    if (rest < 2)
        return 0;
    // Positions past the end are pads, so k only looks at the characters
    // present.
    int k = rest;
    while (k > 0 && codeOf(text[i + k - 1]) == padCode)
        --k;
    if (k < 2)
        return 0;
    uint32_t v = 0;
    for (int j = k - 1; j >= 0; --j) {
        int d = codeOf(text[i + j]) == padCode ? -1 : digitOf(table, text[i + j]);
        if (d < 0)
            return 0;
        v = v * 85 + uint32_t(d);
    }
    for (int j = 0; j < k - 1; ++j)
        out[n++] = static_cast<unsigned char>(v >> (8 * j));
    return n;
}

template <class C>
void encodeToArray(const unsigned char* bytes, int length, ZBTArray<C>& out, bool pad)
{
    int64_t size = encodedSize(length, pad);
    if (!bytes || size > INT_MAX) {
        out.clear();
        return;
    }
    out.setSize(static_cast<int>(size));
    if (!out.data)
        return;
    int n = encodeText(kZBBase85Alphabet, kZBBase85Pad, bytes, length, out.data, pad);
    if (n < 1)
        out.clear();
    else
        out.count = n;
}

template <class C>
bool decodeToArray(const C* text, int length, ZBTArray<unsigned char>& out)
{
    if (length < 0)
        length = 0;
    // Never more than 4 bytes per 5 characters; the 3 spare bytes keep the
    // size above 0 for the shortest texts.
    out.setSize(static_cast<int>(int64_t(length) * 4 / 5 + 3));
    int n = out.data ? decodeText(kZBBase85Pad, kZBBase85DecodeTable, text, length, out.data) : 0;
    if (n > 0) {
        out.count = n;
        return true;
    }
    out.clear();
    return length <= 1;
}

} // namespace

int zbBase85EncodeCore(const char* alphabet, char padChar, const unsigned char* bytes, int length, char* out,
                       bool pad)
{
    return encodeText(alphabet, padChar, bytes, length, out, pad);
}

int zbBase85EncodeCoreW(const char* alphabet, char padChar, const unsigned char* bytes, int length, wchar_t* out,
                        bool pad)
{
    return encodeText(alphabet, padChar, bytes, length, out, pad);
}

int zbBase85EncodeWith(const char* alphabet, char padChar, const signed char*, const unsigned char* bytes,
                       int length, char* out, bool pad)
{
    return encodeText(alphabet, padChar, bytes, length, out, pad);
}

int zbBase85EncodeWithW(const char* alphabet, char padChar, const signed char*, const unsigned char* bytes,
                        int length, wchar_t* out, bool pad)
{
    return encodeText(alphabet, padChar, bytes, length, out, pad);
}

int zbBase85Encode(const unsigned char* bytes, int length, char* out, bool pad)
{
    return encodeText(kZBBase85Alphabet, kZBBase85Pad, bytes, length, out, pad);
}

int zbBase85EncodeW(const unsigned char* bytes, int length, wchar_t* out, bool pad)
{
    return encodeText(kZBBase85Alphabet, kZBBase85Pad, bytes, length, out, pad);
}

void zbBase85EncodeToArray(const unsigned char* bytes, int length, ZBTArray<char>& out, bool pad)
{
    encodeToArray(bytes, length, out, pad);
}

void zbBase85EncodeToArrayW(const unsigned char* bytes, int length, ZBTArray<wchar_t>& out, bool pad)
{
    encodeToArray(bytes, length, out, pad);
}

ZBStringW zbBase85EncodeToStringW(const unsigned char* bytes, int length, bool pad)
{
    ZBStringW text;
    int64_t size = encodedSize(length, pad);
    size_t blockBytes;
    if (!bytes || size < 1 || size >= INT_MAX || !zbBlockSize(size + 1, sizeof(wchar_t), 0, &blockBytes))
        return text;
    wchar_t* block = static_cast<wchar_t*>(zbx_realloc_hook(nullptr, blockBytes));
    if (!block)
        return text;
    int n = encodeText(kZBBase85Alphabet, kZBBase85Pad, bytes, length, block, pad);
    // Appending to the empty string makes a buffer of exactly n characters.
    if (n > 0)
        text.append(block, n);
    zbx_free_hook(block);
    return text;
}

int zbBase85DecodeCore(char padChar, const signed char* table, const char* text, int length, unsigned char* out)
{
    return decodeText(padChar, table, text, length, out);
}

int zbBase85DecodeCoreW(char padChar, const signed char* table, const wchar_t* text, int length,
                        unsigned char* out)
{
    return decodeText(padChar, table, text, length, out);
}

int zbBase85DecodeWith(const char*, char padChar, const signed char* table, const char* text, int length,
                       unsigned char* out)
{
    return decodeText(padChar, table, text, length, out);
}

int zbBase85DecodeWithW(const char*, char padChar, const signed char* table, const wchar_t* text, int length,
                        unsigned char* out)
{
    return decodeText(padChar, table, text, length, out);
}

int zbBase85Decode(const char* text, int length, unsigned char* out)
{
    return decodeText(kZBBase85Pad, kZBBase85DecodeTable, text, length, out);
}

int zbBase85DecodeW(const wchar_t* text, int length, unsigned char* out)
{
    return decodeText(kZBBase85Pad, kZBBase85DecodeTable, text, length, out);
}

bool zbBase85DecodeToArray(const char* text, int length, ZBTArray<unsigned char>& out)
{
    return decodeToArray(text, length, out);
}

bool zbBase85DecodeToArrayW(const wchar_t* text, int length, ZBTArray<unsigned char>& out)
{
    return decodeToArray(text, length, out);
}

bool zbBase85DecodeStringToArray(const ZBStringW& text, ZBTArray<unsigned char>& out)
{
    return decodeToArray(text.getChars(), text.getLength(), out);
}
