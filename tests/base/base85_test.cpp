/*
 * Checks the Base85 encoders and decoders for narrow and wide text, with the built-in alphabet and
 * with one supplied by the caller. A group of up to four bytes is taken as a little-endian number
 * and written as base-85 digits, least significant first; k bytes need k + 1 digits, and padding
 * can fill the group to five characters. Helpers convert between bytes, digit values and text, so
 * most tables need not name the alphabet's characters. A Python script supplies reference texts,
 * while fixed tables cover limits and malformed input.
 */
#include "base/base85.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "support/alloc_failure.h"
#include "support/hook_guard.h"
#include "support/python_run.h"
#include "support/string_probe.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The Ascii85 alphabet ("!" to "u"), passed in as a caller's codec with
// "z" as its pad character.
struct Ascii85Codec {
    char alphabet[86];
    signed char table[256];
    // The alphabet ends at '!' + 84, which is 'u', so 'z' lies outside it and keeps the table
    // entry -1. A pad can therefore not be mistaken for a digit.
    char pad = 'z';

    Ascii85Codec()
    {
        for (int i = 0; i < 85; ++i)
            alphabet[i] = static_cast<char>('!' + i);
        alphabet[85] = '\0';
        // Characters outside the alphabet must be negative, so this fill has to come before the
        // loop that stores the digits. The element type is signed char because plain char may be
        // unsigned.
        for (signed char& d : table)
            d = -1;
        for (int i = 0; i < 85; ++i)
            table['!' + i] = static_cast<signed char>(i);
    }
};

size_t encodedSize(size_t n, bool pad)
{
    // Six bytes give (6 + 3) / 4 * 5 = 10 characters with padding, and 5 + (2 + 1) = 8 without.
    return pad ? (n + 3) / 4 * 5 : n / 4 * 5 + (n % 4 ? n % 4 + 1 : 0);
}

std::string encode(Bytes const& bytes, bool pad)
{
    // The extra character is a guard behind the text. These encoders add no terminator, so the
    // guard must survive and the length comes only from the returned count.
    std::string out(encodedSize(bytes.size(), pad) + 1, '#');
    int n = zbBase85Encode(bytes.data(), static_cast<int>(bytes.size()), &out[0], pad);
    EXPECT_EQ(out.back(), '#'); // nothing written past the encoded size
    out.resize(static_cast<size_t>(n));
    return out;
}

std::wstring encodeW(Bytes const& bytes, bool pad)
{
    std::wstring out(encodedSize(bytes.size(), pad) + 1, L'#');
    int n = zbBase85EncodeW(bytes.data(), static_cast<int>(bytes.size()), &out[0], pad);
    EXPECT_EQ(out.back(), L'#');
    out.resize(static_cast<size_t>(n));
    return out;
}

// Decodes into exactly 4 bytes per started group of five characters; -1
// for the count 0 (failure).
Bytes decode(std::string const& text, int* count = nullptr)
{
    // Seven characters start two groups, so the decoder may use (7 + 4) / 5 * 4 = 8 bytes. The
    // ninth holds the 0xEE guard that is checked after the call.
    Bytes out((text.size() + 4) / 5 * 4 + 1, 0xEE);
    int n = zbBase85Decode(text.data(), static_cast<int>(text.size()), out.data());
    if (count)
        *count = n;
    EXPECT_EQ(out.back(), 0xEE);
    // A count of 0 leaves an empty vector, which is how failure shows to callers that pass no
    // count pointer.
    out.resize(static_cast<size_t>(n));
    return out;
}

Bytes decodeW(std::wstring const& text)
{
    Bytes out((text.size() + 4) / 5 * 4 + 1, 0xEE);
    int n = zbBase85DecodeW(text.data(), static_cast<int>(text.size()), out.data());
    out.resize(static_cast<size_t>(n));
    return out;
}

// The digit values of a text in the built-in alphabet; the pad is -1.
std::vector<int> digitsOf(std::string const& text)
{
    std::vector<int> digits;
    // The cast to unsigned char keeps the table index in 0 to 255, also where char is signed.
    for (char c : text)
        digits.push_back(c == kZBBase85Pad ? -1 : kZBBase85DecodeTable[static_cast<unsigned char>(c)]);
    return digits;
}

// The text of the digit values, -1 being the pad.
std::string textOf(std::vector<int> const& digits)
{
    // Digits must be below 85, since they index the alphabet directly; a negative value stands for
    // the pad.
    std::string text;
    for (int d : digits)
        text.push_back(d < 0 ? kZBBase85Pad : kZBBase85Alphabet[d]);
    return text;
}

std::string hexOf(Bytes const& bytes)
{
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    // High half first, the order in which Python's bytes.fromhex reads the digits.
    for (unsigned char b : bytes) {
        hex.push_back(kHex[b >> 4]);
        hex.push_back(kHex[b & 15]);
    }
    return hex;
}

// Byte strings of every length from 1 to 41 with varied contents, runs of 00
// and of FF (the extreme digit values), and a long mixed run.
std::vector<Bytes> sampleInputs()
{
    std::vector<Bytes> all;
    for (size_t length = 1; length <= 41; ++length) {
        Bytes b;
        // Both the position and the length enter the value, so inputs of neighbouring lengths also
        // differ in content and not just at the end. For length 1 the byte is 29 + 0xA5 = 0xC2.
        for (size_t i = 0; i < length; ++i)
            b.push_back(static_cast<unsigned char>(i * 73 + length * 29 + 0xA5));
        all.push_back(b);
    }
    // Lengths 1 to 9 take in each size of partial group, whole groups, and a partial group after
    // whole ones.
    for (size_t length = 1; length <= 9; ++length) {
        all.push_back(Bytes(length, 0x00));
        all.push_back(Bytes(length, 0xFF));
    }
    Bytes mixed;
    // The fixed start value makes the sequence the same on each run, and the unsigned arithmetic
    // wraps without undefined behaviour. Bits 16 to 23 are taken because the lowest bits of such a
    // generator repeat after short periods. The 1000 bytes make 250 full groups.
    uint32_t state = 12345;
    for (int i = 0; i < 1000; ++i) {
        state = state * 1103515245u + 12345u;
        mixed.push_back(static_cast<unsigned char>(state >> 16));
    }
    all.push_back(mixed);
    return all;
}

} // namespace

TEST(Base85, BuiltInCodecIsConsistent)
{
    EXPECT_EQ(std::strlen(kZBBase85Alphabet), 85u);
    int known = 0;
    for (int code = 0; code < 256; ++code) {
        int d = kZBBase85DecodeTable[code];
        if (d < 0)
            continue;
        ++known;
        // Looking a character up and back must return the same character, so two characters cannot
        // share a digit. With the count of 85 below, table and alphabet match one to one.
        EXPECT_EQ(static_cast<unsigned char>(kZBBase85Alphabet[d]), code);
        // Printable, and nothing that a command or protocol line would
        // split, quote or escape.
        EXPECT_GT(code, ' ');
        EXPECT_LT(code, 127);
        EXPECT_EQ(std::strchr("\"'\\", code), nullptr) << code;
    }
    EXPECT_EQ(known, 85);
    // The pad must not be a digit, or padding could not be told from data.
    EXPECT_EQ(kZBBase85DecodeTable[static_cast<unsigned char>(kZBBase85Pad)], -1);
}

// Python's base-85 encoders read each group big-endian and write the most
// significant digit first; reversing the group's bytes and then its digits
// turns their output into ours. The built-in alphabet is Python's b85
// order with "." for "_"; the caller's codec is Python's a85 alphabet.
TEST(Base85, EncodingAgreesWithPython)
{
    // The script reads one input per line and prints four fields: built-in plain, built-in padded,
    // Ascii85 plain, Ascii85 padded. The single byte 02 is filled to 02 00 00 00 and reversed,
    // Python writes the digits 0 0 0 0 2, and reversing them and keeping the first 1 + 1 leaves 2
    // 0. Encoding group by group also keeps a85's short form of a zero group recognisable.
    static const char kProgram[] = R"(
import base64, sys
B85 = b"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!#$%&()*+-;<=>?@^_`{|}~"
OURS = bytes.maketrans(B85, B85.replace(b"_", b"."))

def ours(data, encode):
    out = b""
    for i in range(0, len(data), 4):
        group = data[i:i + 4]
        digits = encode((group + bytes(4 - len(group)))[::-1])
        if digits == b"z":  # a85's short form of a zero group
            digits = b"!!!!!"
        out += digits[::-1][:len(group) + 1]
    return out

def padded(text, pad):
    return text + pad * (-len(text) % 5)

for line in sys.stdin.read().split("\n"):
    if line == "":
        continue
    data = bytes.fromhex(line[1:])
    b = ours(data, base64.b85encode).translate(OURS)
    a = ours(data, lambda g: base64.a85encode(g))
    print((b"%s %s %s %s" % (b, padded(b, b"_"), a, padded(a, b"z"))).decode())
)";
    std::vector<Bytes> inputs = sampleInputs();
    // Each line is an "x" followed by the hex digits; the script cuts the first character off
    // again with line[1:].
    std::string input;
    for (Bytes const& b : inputs)
        input += "x" + hexOf(b) + "\n";
    std::string output;
    ASSERT_TRUE(zbRunPython(kProgram, input, &output));
    std::istringstream lines(output);
    Ascii85Codec a85;
    for (Bytes const& bytes : inputs) {
        std::string plain, padded, a85Plain, a85Padded;
        // Reading with >> splits at white space. This works because neither alphabet contains any
        // and no sample is empty, so no field can be missing.
        ASSERT_TRUE(lines >> plain >> padded >> a85Plain >> a85Padded);
        SCOPED_TRACE(hexOf(bytes));
        int length = static_cast<int>(bytes.size());
        EXPECT_EQ(encode(bytes, false), plain);
        EXPECT_EQ(encode(bytes, true), padded);
        EXPECT_EQ(encodeW(bytes, false), zbWiden(plain));
        EXPECT_EQ(encodeW(bytes, true), zbWiden(padded));

        // Padded texts are equally long in both alphabets, so this size also fits the Ascii85
        // text. The unpadded call comes first and may fill only the front, hence the substr in the
        // comparison.
        std::string out(padded.size(), '#');
        EXPECT_EQ(zbBase85EncodeCore(a85.alphabet, a85.pad, bytes.data(), length, &out[0], false),
                  static_cast<int>(a85Plain.size()));
        EXPECT_EQ(out.substr(0, a85Plain.size()), a85Plain);
        // The codec is passed as alphabet, pad and table. Encoding gets null in place of the table
        // and decoding below gets null in place of the alphabet, so neither may depend on the part
        // it does not need.
        EXPECT_EQ(zbBase85EncodeWith(a85.alphabet, a85.pad, nullptr, bytes.data(), length, &out[0], true),
                  static_cast<int>(a85Padded.size()));
        EXPECT_EQ(out, a85Padded);
        std::wstring wide(padded.size(), L'#');
        EXPECT_EQ(zbBase85EncodeWithW(a85.alphabet, a85.pad, nullptr, bytes.data(), length, &wide[0], true),
                  static_cast<int>(a85Padded.size()));
        EXPECT_EQ(wide, zbWiden(a85Padded));
        EXPECT_EQ(zbBase85EncodeCoreW(a85.alphabet, a85.pad, bytes.data(), length, &wide[0], false),
                  static_cast<int>(a85Plain.size()));

        // Python's texts decode back to the bytes, padded or not.
        EXPECT_EQ(decode(plain), bytes);
        EXPECT_EQ(decode(padded), bytes);
        EXPECT_EQ(decodeW(zbWiden(padded)), bytes);
        // Five bytes per group is more than the four a group can decode to. The comparisons
        // therefore run over the length of the original bytes and ignore the tail.
        Bytes back(padded.size(), 0);
        EXPECT_EQ(zbBase85DecodeCore(a85.pad, a85.table, a85Plain.data(), static_cast<int>(a85Plain.size()),
                                     back.data()),
                  length);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), back.begin()));
        std::wstring wideA85 = zbWiden(a85Padded);
        EXPECT_EQ(zbBase85DecodeWithW(nullptr, a85.pad, a85.table, wideA85.data(),
                                      static_cast<int>(wideA85.size()), back.data()),
                  length);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), back.begin()));
        EXPECT_EQ(zbBase85DecodeWith(nullptr, a85.pad, a85.table, a85Padded.data(),
                                     static_cast<int>(a85Padded.size()), back.data()),
                  length);
        EXPECT_EQ(zbBase85DecodeCoreW(a85.pad, a85.table, wideA85.data(), static_cast<int>(wideA85.size()),
                                      back.data()),
                  length);
    }
}

TEST(Base85, DigitsOfTheExamples)
{
    // FF FF FF FF is 4294967295 = 0 + 12 * 85 + 54 * 85^2 + 23 * 85^3 + 82 * 85^4. The short forms
    // lose nothing: FF FF is 65535 = 6 * 85 + 9 * 85^2, so its fourth and fifth digits are zero
    // and can be left out.
    struct Case {
        Bytes bytes;
        bool pad;
        std::vector<int> digits; // -1: the pad character
    } cases[] = {
        {{0x01, 0x00, 0x00, 0x00}, false, {1, 0, 0, 0, 0}},
        {{0xFF, 0xFF, 0xFF, 0xFF}, false, {0, 12, 54, 23, 82}},
        {{0xFF, 0xFF, 0xFF, 0xFF}, true, {0, 12, 54, 23, 82}},
        {{0xFF}, false, {0, 3}},
        {{0xFF}, true, {0, 3, -1, -1, -1}},
        {{0xFF, 0xFF}, false, {0, 6, 9}},
        {{0xFF, 0xFF, 0xFF}, true, {0, 9, 27, 27, -1}},
        {{0x01, 0x00, 0x00, 0x00, 0x02}, false, {1, 0, 0, 0, 0, 2, 0}},
        {{}, true, {}},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(digitsOf(encode(c.bytes, c.pad)), c.digits) << hexOf(c.bytes) << " pad " << c.pad;
    }
}

TEST(Base85, DecodingRules)
{
    std::string full = textOf({0, 12, 54, 23, 82});  // FF FF FF FF
    std::string two = textOf({0, 6, 9});              // FF FF
    std::string pads = std::string(2, kZBBase85Pad);
    // Unlike the Base64 decoder, this one keeps no partial result: a fault in a later group makes
    // the count 0 even if a full group came before it. In the wrapping rows 85^5 - 1 = 4437053124
    // loses 2^32 and becomes 142085828, or 0x08780EC4, stored low byte first. Two digits of 84
    // make 7224, or 0x1C38, of which only 0x38 is kept.
    struct Case {
        const char* name;
        std::string text;
        int count; // 0: failure
        Bytes bytes;
    } cases[] = {
        {"empty", "", 0, {}},
        {"one character", textOf({3}), 0, {}},
        {"six characters: a last group of one", full + textOf({3}), 0, {}},
        {"a cut short group", two, 2, {0xFF, 0xFF}},
        {"the same group padded", two + pads, 2, {0xFF, 0xFF}},
        {"a full group, then a padded one", full + two + pads, 6, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"a pad before a digit in the last group", textOf({0, -1, 9}), 0, {}},
        {"a pad in an earlier group", textOf({0, 3, -1, -1, -1, 0, 3}), 0, {}},
        {"a last group of pads only", pads + pads, 0, {}},
        {"one digit and pads", textOf({3, -1, -1, -1, -1}), 0, {}},
        {"an unknown character in an earlier group", "0 000" + full, 0, {}},
        {"an unknown character in the last group", "00\"", 0, {}},
        {"an 8-bit character above 127", std::string("00\xB0"), 0, {}},
        // 85^5 - 1 taken modulo 2^32, in a middle group and as the last one.
        {"the largest value wraps", textOf({84, 84, 84, 84, 84}), 4, {0xC4, 0x0E, 0x78, 0x08}},
        {"the largest value wraps inside", textOf({84, 84, 84, 84, 84, 0, 1}), 5, {0xC4, 0x0E, 0x78, 0x08, 85}},
        // k digits give k - 1 bytes, the higher ones dropped.
        {"two digits keep the low byte", textOf({84, 84}), 1, {0x38}},
    };
    for (Case const& c : cases) {
        int count = -1;
        Bytes got = decode(c.text, &count);
        EXPECT_EQ(count, c.count) << c.name;
        // After a failure only the count is compared for the narrow decoder; the wide one below
        // must return no bytes.
        if (c.count > 0) {
            EXPECT_EQ(got, c.bytes) << c.name;
        }
        EXPECT_EQ(decodeW(zbWiden(c.text)), c.count > 0 ? c.bytes : Bytes()) << c.name;
    }
}

TEST(Base85, WideTextIsLookedUpByItsFullValue)
{
    std::wstring two = zbWiden(textOf({0, 6, 9}));
    EXPECT_EQ(decodeW(two), (Bytes{0xFF, 0xFF}));
    // 0x130 would land on "0" if only the low byte were looked at, and
    // 0x15F on the pad.
    for (wchar_t c : {wchar_t(0x130), wchar_t(0x15F), wchar_t(-1)}) {
        std::wstring changed = two;
        // Three characters form the last, unfinished group, so this puts the bad character there.
        // Appending it with three zeros makes seven characters, which moves it into the full group
        // before the last one.
        changed[1] = c;
        EXPECT_TRUE(decodeW(changed).empty()) << int(c);
        EXPECT_TRUE(decodeW(two + std::wstring(1, c) + std::wstring(L"000")).empty()) << int(c);
    }
    EXPECT_EQ(decodeW(two + std::wstring{wchar_t(kZBBase85Pad), wchar_t(kZBBase85Pad)}), (Bytes{0xFF, 0xFF}));
    // The final character is a genuine pad, so only the one before it, with the pad's low byte,
    // can cause the failure.
    EXPECT_TRUE(decodeW(two + std::wstring{wchar_t(0x100 + kZBBase85Pad), wchar_t(kZBBase85Pad)}).empty());
}

TEST(Base85, NegativeLengthsAndNullCountAsEmpty)
{
    unsigned char bytes[4] = {1, 2, 3, 4};
    char text[8] = "#######";
    EXPECT_EQ(zbBase85Encode(bytes, -4, text, true), 0);
    EXPECT_EQ(zbBase85Encode(nullptr, 4, text, true), 0);
    EXPECT_EQ(zbBase85Encode(bytes, 4, nullptr, true), 0);
    // Nothing is stored for refused input, not even a terminator, in contrast to the Base64
    // encoder.
    EXPECT_EQ(text[0], '#');
    unsigned char out[8] = {};
    EXPECT_EQ(zbBase85Decode("00000", -5, out), 0);
    EXPECT_EQ(zbBase85Decode(nullptr, 5, out), 0);
    EXPECT_EQ(zbBase85Decode("00000", 5, nullptr), 0);
    ZBTArray<unsigned char> array;
    // A negative length counts as empty text, which the array decoder reports as success without
    // storage.
    EXPECT_TRUE(zbBase85DecodeToArray("00000", -5, array));
    EXPECT_EQ(array.data, nullptr);
}

// A length whose text would not fit an int count encodes as nothing; the
// bytes are not even read (the buffer here holds four).
TEST(Base85, LengthsBeyondTheIntRangeEncodeNothing)
{
    unsigned char bytes[4] = {1, 2, 3, 4};
    char text[8] = "#######";
    for (bool pad : {false, true}) {
        // INT_MAX is 4 * 536870911 + 3, so even the unpadded text would need 2684354559
        // characters, more than an int can hold. The check has to come before any read, since the
        // buffer ends after four bytes.
        EXPECT_EQ(zbBase85Encode(bytes, INT_MAX, text, pad), 0);
        EXPECT_EQ(text[0], '#');
        ZBTArray<char> array;
        zbBase85EncodeToArray(bytes, INT_MAX, array, pad);
        EXPECT_EQ(array.data, nullptr);
        EXPECT_TRUE(zbBase85EncodeToStringW(bytes, INT_MAX, pad).isEmpty());
    }
}

TEST(Base85, ArrayEncoders)
{
    Bytes bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (bool pad : {false, true}) {
        ZBTArray<char> narrow;
        zbBase85EncodeToArray(bytes.data(), 5, narrow, pad);
        // Five bytes are one full group and one byte: 5 + 2 characters plain, or two groups of
        // five when padded.
        ASSERT_EQ(narrow.count, pad ? 10 : 7);
        // There is no room for a terminator, so the text must be read with its count.
        EXPECT_EQ(narrow.capacity, narrow.count);
        EXPECT_EQ(std::string(narrow.data, size_t(narrow.count)), encode(bytes, pad));
        ZBTArray<wchar_t> wide;
        zbBase85EncodeToArrayW(bytes.data(), 5, wide, pad);
        ASSERT_EQ(wide.count, narrow.count);
        EXPECT_EQ(std::wstring(wide.data, size_t(wide.count)), encodeW(bytes, pad));

        // No bytes: no storage.
        zbBase85EncodeToArray(bytes.data(), 0, narrow, pad);
        EXPECT_EQ(narrow.data, nullptr);
        EXPECT_EQ(narrow.count, 0);
        zbBase85EncodeToArrayW(bytes.data(), 0, wide, pad);
        EXPECT_EQ(wide.data, nullptr);
    }

    ZBTArray<char> narrow;
    // The failing hook goes in only after the loop, whose arrays need working allocations.
    HookGuard guard;
    zbx_realloc_hook = zbFailingRealloc;
    zbBase85EncodeToArray(bytes.data(), 5, narrow, true);
    EXPECT_EQ(narrow.data, nullptr);
    EXPECT_EQ(narrow.count, 0);
}

TEST(Base85, ArrayDecoders)
{
    std::string text = encode({1, 2, 3, 4, 5, 6}, true);
    ZBTArray<unsigned char> bytes;
    EXPECT_TRUE(zbBase85DecodeToArray(text.data(), 10, bytes));
    ASSERT_EQ(bytes.count, 6);
    // Ten characters reserve 8 + 3 = 11 bytes, although the padded last group leaves just 6
    // decoded.
    EXPECT_EQ(bytes.capacity, 10 * 4 / 5 + 3);
    EXPECT_EQ(Bytes(bytes.data, bytes.data + 6), (Bytes{1, 2, 3, 4, 5, 6}));

    // Cutting the two pads leaves 5 + 3 characters, which must decode to the same six bytes.
    std::wstring wide = zbWiden(text.substr(0, 8));
    EXPECT_TRUE(zbBase85DecodeToArrayW(wide.data(), 8, bytes));
    ASSERT_EQ(bytes.count, 6);
    EXPECT_TRUE(zbBase85DecodeStringToArray(ZBStringW(wide.c_str()), bytes));
    ASSERT_EQ(bytes.count, 6);
    EXPECT_EQ(Bytes(bytes.data, bytes.data + 6), (Bytes{1, 2, 3, 4, 5, 6}));

    // Nothing decoded: true for at most one character, false beyond; the
    // array always ends without storage.
    struct Case {
        std::string text;
        bool result;
    } cases[] = {{"", true}, {"0", true}, {"_", true}, {"0_", false}, {"000000", false}, {"0\"", false}};
    for (Case const& c : cases) {
        // Storage is filled before the failing call, so the checks prove that the old contents are
        // released. The wide calls afterwards start from an array that is already empty.
        EXPECT_TRUE(zbBase85DecodeToArray(text.data(), 10, bytes));
        EXPECT_EQ(zbBase85DecodeToArray(c.text.data(), int(c.text.size()), bytes), c.result) << c.text;
        EXPECT_EQ(bytes.data, nullptr) << c.text;
        EXPECT_EQ(bytes.count, 0);
        EXPECT_EQ(bytes.capacity, 0);
        std::wstring w = zbWiden(c.text);
        EXPECT_EQ(zbBase85DecodeToArrayW(w.data(), int(w.size()), bytes), c.result) << c.text;
        EXPECT_EQ(zbBase85DecodeStringToArray(ZBStringW(w.c_str()), bytes), c.result) << c.text;
        EXPECT_EQ(bytes.data, nullptr);
    }

    HookGuard guard;
    zbx_realloc_hook = zbFailingRealloc;
    // A valid text also gives false when no memory can be had, so false does not always mean
    // malformed input.
    EXPECT_FALSE(zbBase85DecodeToArray(text.data(), 10, bytes));
    EXPECT_EQ(bytes.data, nullptr);
    EXPECT_EQ(bytes.count, 0);
}

TEST(Base85, StringEncoder)
{
    Bytes bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (bool pad : {false, true}) {
        ZBStringW text = zbBase85EncodeToStringW(bytes.data(), 6, pad);
        EXPECT_EQ(zbText(text), encodeW(bytes, pad));
        // The block fits the text exactly, with one more character for the terminator: 9 for the
        // plain text of six bytes, 11 for the padded one.
        EXPECT_EQ(text.getCapacity(), text.getLength() + 1);
        EXPECT_EQ(zbRefsOf(text), 1);
        // Without bytes the result shares the common empty string, whether the length is zero or
        // negative.
        EXPECT_TRUE(zbIsSharedEmpty(zbBase85EncodeToStringW(bytes.data(), 0, pad)));
        EXPECT_TRUE(zbIsSharedEmpty(zbBase85EncodeToStringW(bytes.data(), -1, pad)));
    }
    // Without memory for the temporary block or for the string.
    for (int allowed : {0, 1}) {
        ZBAllocFailure failure(allowed);
        EXPECT_TRUE(zbBase85EncodeToStringW(bytes.data(), 6, true).isEmpty());
    }
}
