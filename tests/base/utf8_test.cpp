/*
 * Checks the UTF-8 encoder, decoder, cleaner and their buffer holder against fixed byte sequences.
 * The conversions take a capacity: 0 asks for the size alone, and a buffer that is too small gives
 * 0 instead of a partial count. The decoder turns malformed input into question marks but drops a
 * sequence cut off by the end of input, and the tests keep those two cases apart. Allocation goes
 * through replaceable hooks, which some tests swap for a failing one to see what a failed call
 * leaves behind.
 */
#include "base/zbx.h"

#include "support/hook_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// Takes ints so that values above 0x7F can be listed without narrowing errors, and keeps zero
// bytes, which a string literal would end at.
std::string bytesOf(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// Encodes in two passes: the first call measures with no buffer, the second must fill a buffer of
// exactly that size and report the same number.
std::string encode(std::vector<wchar_t> text)
{
    int size = zbx_wcs_to_utf8(text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::string out(static_cast<size_t>(size), '\0');
    EXPECT_EQ(zbx_wcs_to_utf8(text.data(), static_cast<int>(text.size()), &out[0], size), size);
    return out;
}

std::vector<wchar_t> decode(const std::string& bytes)
{
    int length = static_cast<int>(bytes.size());
    // A character takes at least one byte, so the byte count is always enough room. The extra
    // element keeps the capacity above 0 for empty input, since 0 would only count.
    std::vector<wchar_t> out(bytes.size() + 1);
    int n = zbx_utf8_to_wcs(bytes.data(), length, out.data(), static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

} // namespace

TEST(Utf8Encode, KnownSequences)
{
    // The codes sit on the edges where the encoding grows by a byte, such as 0x7F and 0x80. As an
    // example, 0x20AC splits into the bit groups 0010, 000010 and 101100, which give E2, 82 and
    // AC.
    struct Case {
        wchar_t code;
        std::string bytes;
    } cases[] = {
        {L'A', "A"},
        {0x7F, bytesOf({0x7F})},
        {0x80, bytesOf({0xC2, 0x80})},
        {0xE9, bytesOf({0xC3, 0xA9})},
        {0x7FF, bytesOf({0xDF, 0xBF})},
        {0x20AC, bytesOf({0xE2, 0x82, 0xAC})},
        {0xD800, bytesOf({0xED, 0xA0, 0x80})}, // surrogates are written, not rejected
        {0x10348, bytesOf({0xF0, 0x90, 0x8D, 0x88})},
        {0x110000, bytesOf({0xF4, 0x90, 0x80, 0x80})},
        {0x200000, bytesOf({0xF8, 0x88, 0x80, 0x80, 0x80})},
        {0x7FFFFFFF, bytesOf({0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF})},
        {static_cast<wchar_t>(0xFFFFFFFF), bytesOf({0xFF})}, // negative: low 8 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encode({c.code}), c.bytes) << std::hex << c.code;
        // Six bytes hold the longest form in the table, that of 0x7FFFFFFF.
        char out[6];
        EXPECT_EQ(zbx_utf8_encode_char(c.code, out), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(std::string(out, c.bytes.size()), c.bytes);
        EXPECT_EQ(zbx_utf8_length(&c.code, 1), static_cast<int>(c.bytes.size()));
    }
}

TEST(Utf8Encode, BufferSizeIsExact)
{
    const wchar_t text[] = L"\u00e9"; // with its terminator: 3 bytes
    char out[3];
    // The count of 2 takes in the terminator, so the size is 2 bytes for the character and 1 for
    // the zero.
    EXPECT_EQ(zbx_wcs_to_utf8(text, 2, nullptr, 0), 3);
    EXPECT_EQ(zbx_wcs_to_utf8(text, 2, out, 0), 3);
    EXPECT_EQ(zbx_wcs_to_utf8(text, 2, out, 3), 3);
    EXPECT_EQ(std::string(out, 3), bytesOf({0xC3, 0xA9, 0x00}));
    // One byte short gives 0, not the 2 bytes that would fit.
    EXPECT_EQ(zbx_wcs_to_utf8(text, 2, out, 2), 0);
    EXPECT_EQ(zbx_wcs_to_utf8(text, 0, out, 3), 0);
    EXPECT_EQ(zbx_wcs_encode_utf8(text, -1, out, 3), 0);
    EXPECT_EQ(zbx_utf8_length(text, -4), 0);
}

TEST(Utf8Decode, MalformedAndCutSequences)
{
    // A broken sequence gives one question mark for its lead byte and the continuation bytes that
    // did follow: E2 82 41 becomes '?' and 'A'. Stray continuation bytes give one each. The byte
    // that breaks a sequence is decoded afresh, which is why a terminator or a new lead byte is
    // not swallowed.
    struct Case {
        std::string bytes;
        std::vector<wchar_t> text;
    } cases[] = {
        {bytesOf({0xC3, 0xA9}), {0xE9}},
        {bytesOf({0xC0, 0x80}), {L'?'}},                   // overlong NUL
        {bytesOf({0xED, 0xA0, 0x80}), {L'?'}},             // surrogate
        {bytesOf({0xEF, 0xBF, 0xBF}), {L'?'}},             // U+FFFF
        {bytesOf({0xEF, 0xBF, 0xBE}), {L'?'}},             // U+FFFE
        {bytesOf({0xF4, 0x90, 0x80, 0x80}), {0x110000}},   // no upper limit
        {bytesOf({0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF}), {0x7FFFFFFF}},
        {bytesOf({0x41, 0xC3}), {L'A'}},                   // cut last sequence dropped
        {bytesOf({0x41, 0xF0, 0x90, 0x8D}), {L'A'}},
        {bytesOf({0xC3, 0x41}), {L'?', L'A'}},             // ends at the byte that does not continue it
        {bytesOf({0xE2, 0x82, 0x41}), {L'?', L'A'}},
        {bytesOf({0xE2, 0x41}), {L'?', L'A'}},             // not cut: a byte that does not continue
        {bytesOf({0xC3, 0xC3, 0xA9}), {L'?', 0xE9}},       // a lead byte starts the next character
        {bytesOf({0xC3, 0xA9, 0x80, 0x80}), {0xE9, L'?', L'?'}},
        {bytesOf({0x80, 0x41}), {L'?', L'A'}},             // stray continuation
        {bytesOf({0xFE, 0xFF}), {L'?', L'?'}},
        {bytesOf({0x41, 0xC3, 0x00}), {L'A', L'?', 0}},    // the terminator survives
        {"Caf\xE9;10;20", {L'C', L'a', L'f', L'?', L';', L'1', L'0', L';', L'2', L'0'}}, // Latin-1
        {"M\xE9xico", {L'M', L'?', L'x', L'i', L'c', L'o'}},
        {"Z\xFCrich", {L'Z', L'?', L'r', L'i', L'c', L'h'}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode(c.bytes), c.text);
        // The count has to follow the same rules as the decoder, including the dropped tail, or a
        // buffer sized by it would not match.
        EXPECT_EQ(zbx_utf8_count(c.bytes.data(), static_cast<int>(c.bytes.size())),
                  static_cast<int>(c.text.size()));
    }
}

TEST(Utf8Decode, CutTail)
{
    // The tail is the number of bytes at the end that belong to an unfinished last sequence. FC
    // announces six bytes, so FC with four continuations has a tail of 5.
    struct Case {
        std::string bytes;
        int tail;
    } cases[] = {
        {"", 0},
        {"ab", 0},
        {bytesOf({0x41, 0xC3}), 1},
        {bytesOf({0x41, 0xE2, 0x82}), 2},
        {bytesOf({0xFC, 0x80, 0x80, 0x80, 0x80}), 5},
        {bytesOf({0xC3, 0xA9}), 0},              // whole
        {bytesOf({0xE2, 0x82, 0xAC, 0x80}), 0},  // a stray continuation ends it
        {bytesOf({0xE2, 0x41}), 0},              // malformed, not cut
        {bytesOf({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}), 0},
    };
    for (const Case& c : cases) {
        int length = static_cast<int>(c.bytes.size());
        // PrintToString shows the bytes escaped, as they are not valid text to print.
        EXPECT_EQ(zbx_utf8_cut_tail(c.bytes.data(), length), c.tail) << testing::PrintToString(c.bytes);
        // What the decoder makes of the bytes before the tail is what it
        // makes of the whole.
        EXPECT_EQ(decode(c.bytes.substr(0, size_t(length - c.tail))), decode(c.bytes));
    }
}

TEST(Utf8Decode, CapacityRules)
{
    wchar_t out[4];
    EXPECT_EQ(zbx_utf8_to_wcs("abc", 3, out, 2), 0); // full while input is left
    EXPECT_EQ(zbx_utf8_to_wcs("abc", 3, out, 3), 3);
    EXPECT_EQ(zbx_utf8_to_wcs("abc", 3, nullptr, 0), 3);
    EXPECT_EQ(zbx_utf8_to_wcs("abc", 3, out, 0), 3);
    EXPECT_EQ(zbx_utf8_to_wcs("abc", 3, out, -1), 0);
    EXPECT_EQ(zbx_utf8_to_wcs("abc", 0, out, 3), 0);
    const std::string cut = bytesOf({0x41, 0xC3});
    // The character takes one slot and the cut byte needs none, so 1 is returned with a slot to
    // spare.
    EXPECT_EQ(zbx_utf8_to_wcs(cut.data(), 2, out, 2), 1);
    // With one slot the buffer is full while the cut byte is still unread, and that counts as too
    // small even though the byte would have produced nothing.
    EXPECT_EQ(zbx_utf8_to_wcs(cut.data(), 2, out, 1), 0);
    EXPECT_EQ(out[0], L'A');
}

TEST(Utf8Decode, SingleCharacter)
{
    wchar_t code = 7;
    // The result is the number of characters decoded, 0 or 1, not the number of bytes used: three
    // bytes give 1.
    EXPECT_EQ(zbx_utf8_decode_char("\xE2\x82\xAC", 3, &code), 1);
    EXPECT_EQ(code, 0x20AC);
    EXPECT_EQ(zbx_utf8_decode_char("\xE2\x82\xAC", 2, &code), 0);
    // A failed decode clears the code, which still held 0x20AC from the call before.
    EXPECT_EQ(code, 0);
    EXPECT_EQ(zbx_utf8_decode_char("\x80", 1, &code), 0);
    EXPECT_EQ(zbx_utf8_decode_char("\xC0\x80", 2, &code), 0);
    EXPECT_EQ(zbx_utf8_decode_char("z", 1, &code), 1);
    EXPECT_EQ(code, L'z');
}

// The same holder is filled three times, so each call also has to replace what the last one left.
// The data pointer refers either to the inline storage or to the heap block, and readers go
// through it without caring which.
TEST(Utf8Buf, InlineHeapAndEmpty)
{
    zbx_utf8buf buf;
    std::wstring ascii(10, L'x');
    EXPECT_EQ(zbx_wcs_to_utf8buf(ascii.data(), 10, &buf), 10);
    EXPECT_EQ(buf.data, buf.storage);
    EXPECT_EQ(std::string(buf.data, 10), std::string(10, 'x'));

    std::wstring wide(400, 0xE9); // 800 bytes: on the heap
    EXPECT_EQ(zbx_wcs_to_utf8buf(wide.data(), 400, &buf), 800);
    EXPECT_NE(buf.heap, nullptr);
    EXPECT_EQ(buf.data, buf.heap);
    EXPECT_EQ(static_cast<unsigned char>(buf.data[798]), 0xC3);
    EXPECT_EQ(static_cast<unsigned char>(buf.data[799]), 0xA9);

    // An empty text drops the heap block of the previous call and resets every field, so no stale
    // pointer or length remains.
    EXPECT_EQ(zbx_wcs_to_utf8buf(wide.data(), 0, &buf), 0);
    EXPECT_EQ(buf.heap, nullptr);
    EXPECT_EQ(buf.data, nullptr);
    EXPECT_EQ(buf.length, 0);
}

TEST(Utf8Buf, NoMemoryLeavesTheHolderEmpty)
{
    zbx_utf8buf buf;
    // 600 one-byte characters do not fit inline, so the call has to ask the failing hook for
    // memory.
    std::wstring wide(600, L'y');
    // Declared outside the inner scope because it is checked after the guard is gone.
    int n;
    {
        HookGuard guard;
        zbx_malloc_hook = zbFailingMalloc;
        n = zbx_wcs_to_utf8buf(wide.data(), 600, &buf);
    }
    EXPECT_EQ(n, 0);
    EXPECT_EQ(buf.data, nullptr);
    EXPECT_EQ(buf.length, 0);
}

namespace {

// A wide text of count copies of one character that costs little memory: a
// one-megabyte piece mapped again and again into one address range.
class RepeatedWideText {
public:
    // Fills a one-megabyte memory file through a temporary writable mapping, reserves one
    // contiguous address range, then maps the file over it piece by piece. text_ is set only after
    // every piece is in place, so a null text() tells the caller that some step failed.
    RepeatedWideText(wchar_t ch, size_t count)
    {
        const size_t piece = size_t(1) << 20;
        // Rounds up to whole pieces. With a four-byte wchar_t, 357913942 characters take
        // 1431655768 bytes, a little over 1365 pieces, so 1366 are mapped.
        size_t bytes = (count * sizeof(wchar_t) + piece - 1) / piece * piece;
        int fd = memfd_create("text", 0);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(piece)) != 0)
            return;
        void* area = mmap(nullptr, piece, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (area == MAP_FAILED)
            return;
        std::fill_n(static_cast<wchar_t*>(area), piece / sizeof(wchar_t), ch);
        munmap(area, piece);
        // Reserving the whole range first makes the MAP_FIXED calls below replace only addresses
        // that belong to this object; MAP_FIXED silently replaces whatever is mapped at its
        // address.
        void* range = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range == MAP_FAILED)
            return;
        for (size_t at = 0; at < bytes; at += piece) {
            if (mmap(static_cast<char*>(range) + at, piece, PROT_READ, MAP_SHARED | MAP_FIXED, fd, 0) == MAP_FAILED) {
                // One call removes both the pieces mapped so far and the rest of the reservation.
                munmap(range, bytes);
                close(fd);
                return;
            }
        }
        // The mappings keep the memory file alive, so its descriptor is not needed any more.
        close(fd);
        text_ = static_cast<const wchar_t*>(range);
        bytes_ = bytes;
    }
    // A single munmap over the full range releases all the pieces; nothing is done when the
    // constructor gave up.
    ~RepeatedWideText()
    {
        if (text_)
            munmap(const_cast<wchar_t*>(text_), bytes_);
    }
    const wchar_t* text() const { return text_; }

private:
    const wchar_t* text_ = nullptr;
    size_t bytes_ = 0;
};

} // namespace

TEST(Utf8Buf, AnEncodingPastTwoGibibytesFails)
{
    // Six bytes for each character: just over INT_MAX bytes in all. No cut
    // encoding may be reported as the whole.
    const int count = INT_MAX / 6 + 1;
    RepeatedWideText text(wchar_t(0x7FFFFFFF), static_cast<size_t>(count));
    // Stops here if the mapping failed, since the encoder would otherwise be given a null text
    // with a huge count.
    ASSERT_NE(text.text(), nullptr);
    zbx_utf8buf buf;
    EXPECT_EQ(zbx_wcs_to_utf8buf(text.text(), count, &buf), 0);
    EXPECT_EQ(buf.data, nullptr);
    EXPECT_EQ(buf.length, 0);
}

TEST(Utf8Clean, MalformedBecomesQuestionMarks)
{
    // Seven bytes become six: the overlong pair C0 80 turns into a single question mark, the
    // three-byte character is copied and FF turns into another.
    const std::string dirty = bytesOf({0x61, 0xC0, 0x80, 0xE2, 0x82, 0xAC, 0xFF});
    const std::string clean = bytesOf({0x61, 0x3F, 0xE2, 0x82, 0xAC, 0x3F});
    int n = static_cast<int>(dirty.size());
    EXPECT_EQ(zbx_utf8_clean(dirty.data(), n, nullptr, 0), 6);
    char out[6];
    EXPECT_EQ(zbx_utf8_clean(dirty.data(), n, out, 6), 6);
    EXPECT_EQ(std::string(out, 6), clean);
    EXPECT_EQ(zbx_utf8_clean(dirty.data(), n, out, 5), 0);

    zbx_utf8buf buf;
    EXPECT_EQ(zbx_utf8_clean_buf(dirty.data(), n, &buf), 6);
    EXPECT_EQ(std::string(buf.data, 6), clean);

    // Longer than the inline wide scratch, ending in a cut sequence.
    std::string longText(300, 'q');
    longText += bytesOf({0xE2, 0x82});
    // The two bytes of the cut sequence vanish without a question mark, so 300 remain.
    EXPECT_EQ(zbx_utf8_clean_buf(longText.data(), static_cast<int>(longText.size()), &buf), 300);
}

TEST(Utf8Alloc, TerminatedCopyOfTheWholeEncoding)
{
    char* copy = nullptr;
    char* result = zbx_wcs_to_utf8_alloc(L"\u00e9", &copy);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result, copy);
    // Reads three bytes rather than a C string, so that the terminator itself is checked.
    EXPECT_EQ(std::string(result, 3), bytesOf({0xC3, 0xA9, 0x00}));
    // The caller owns the result and releases it through the free hook. The pointer stored in copy
    // is the same block, so it is released once.
    zbx_free_hook(result);

    result = zbx_wcs_to_utf8_alloc(L"/tmp/\u20ac.txt", nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result, "/tmp/\xE2\x82\xAC.txt");
    zbx_free_hook(result);

    // A non-null start value shows that the failed call clears the pointer instead of leaving it
    // alone.
    copy = reinterpret_cast<char*>(1);
    {
        HookGuard guard;
        zbx_malloc_hook = zbFailingMalloc;
        result = zbx_wcs_to_utf8_alloc(L"abc", &copy);
    }
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(copy, nullptr);
}
