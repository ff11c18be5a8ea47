/*
 * Checks the formatting functions in their narrow and wide forms: bounded ones that cut the text
 * to fit, unbounded ones, and ones that allocate the result. Small variadic wrappers let the tests
 * reach the va_list versions. For the allocating forms, replaced memory hooks record each
 * requested size and can fail on demand, so the tests can check the growth steps and the error
 * paths. Texts returned by those forms are released through the free hook.
 */
#include "base/zbx.h"

#include "support/hook_guard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The va_list functions cannot be called directly with arguments, so this and the four wrappers
// below start and end the list around the call.
int vsnprintfOf(char* buffer, int size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = zbx_vsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

int vsnwprintfOf(wchar_t* buffer, int size, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = zbx_vsnwprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

int vsprintfOf(char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = zbx_vsprintf(buffer, format, args);
    va_end(args);
    return n;
}

int vasprintfOf(char** out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = zbx_vasprintf(out, format, args);
    va_end(args);
    return n;
}

int vaswprintfOf(wchar_t** out, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = zbx_vaswprintf(out, format, args);
    va_end(args);
    return n;
}

// Records the sizes the allocating forms ask for and can be told to fail.
struct HookRecord {
    std::vector<size_t> mallocs;
    std::vector<size_t> reallocs;
    bool failMalloc = false;
    // Counted from 0 among the entries now in reallocs, so clearing that list starts the count
    // again; -1 lets them all succeed.
    int failReallocAt = -1; // index of the reallocation that fails
};
// The hooks are plain functions with no context argument, so they find their record here. It must
// be set while they can be called.
HookRecord* g_record = nullptr;

void* recordingMalloc(size_t size)
{
    g_record->mallocs.push_back(size);
    return g_record->failMalloc ? nullptr : malloc(size);
}

void* recordingRealloc(void* block, size_t size)
{
    // Taken before the size is added, so the first reallocation has index 0.
    int index = static_cast<int>(g_record->reallocs.size());
    g_record->reallocs.push_back(size);
    // A refused call leaves the old block allocated, as realloc does, so the code under test still
    // has to release it.
    return index == g_record->failReallocAt ? nullptr : realloc(block, size);
}

// Installs the recording hooks; the HookGuard it holds puts the old ones back.
class RecordingHooks {
public:
    explicit RecordingHooks(HookRecord* record)
    {
        // saved_ is built before this body runs, so it sees the old hooks before they are
        // replaced.
        g_record = record;
        zbx_malloc_hook = recordingMalloc;
        zbx_realloc_hook = recordingRealloc;
    }
    ~RecordingHooks() { g_record = nullptr; }

private:
    HookGuard saved_;
};

} // namespace

TEST(BoundedFormat, TruncatesAtTheExactBoundary)
{
    struct Case {
        int size;
        const char* stored; // null: nothing written at all
    } cases[] = {
        {-1, nullptr}, {0, nullptr}, {1, ""}, {3, "he"}, {5, "hell"}, {6, "hello"}, {7, "hello"},
    };
    for (const Case& c : cases) {
        char buffer[16];
        memset(buffer, '#', sizeof buffer);
        // The result is the full length, 5, whatever the size: size 5 stores "hell" and a
        // terminator, and size 6 is the first that holds it all.
        EXPECT_EQ(vsnprintfOf(buffer, c.size, "%s", "hello"), 5) << c.size;
        if (!c.stored) {
            EXPECT_EQ(std::string(buffer, 16), std::string(16, '#')) << c.size;
            continue;
        }
        EXPECT_STREQ(buffer, c.stored) << c.size;
        size_t used = strlen(c.stored) + 1;
        // What follows the terminator must still be '#', so neither an overrun nor padding goes
        // unnoticed.
        EXPECT_EQ(std::string(buffer + used, 16 - used), std::string(16 - used, '#')) << c.size;
    }
}

TEST(BoundedFormat, WideTruncatesAtTheExactBoundary)
{
    struct Case {
        int size;
        const wchar_t* stored;
    } cases[] = {
        {0, nullptr}, {1, L""}, {3, L"\xE9h"}, {6, L"\xE9hllo"}, {8, L"\xE9hllo"},
    };
    for (const Case& c : cases) {
        wchar_t buffer[16];
        // memset would fill single bytes, not wide characters, so the marker is set one element at
        // a time.
        for (wchar_t& w : buffer)
            w = L'#';
        // In the wide form %s takes a wide string.
        EXPECT_EQ(vsnwprintfOf(buffer, c.size, L"%c%s", 0xE9, L"hllo"), 5) << c.size;
        if (!c.stored) {
            EXPECT_EQ(buffer[0], L'#');
            continue;
        }
        EXPECT_TRUE(std::wstring(buffer) == c.stored) << c.size;
        size_t used = wcslen(c.stored) + 1;
        for (size_t i = used; i < 16; ++i)
            EXPECT_EQ(buffer[i], L'#') << c.size << " at " << i;
    }
}

TEST(BoundedFormat, VariadicFormsAndRetry)
{
    char small[4];
    int n = zbx_snprintf(small, sizeof small, "%d-%d", 1234, 5678);
    EXPECT_EQ(n, 9);
    EXPECT_STREQ(small, "123");
    // The first result does not count the terminator, so the retry needs 9 + 1 characters.
    std::vector<char> big(static_cast<size_t>(n) + 1);
    EXPECT_EQ(zbx_snprintf(big.data(), n + 1, "%d-%d", 1234, 5678), 9);
    EXPECT_STREQ(big.data(), "1234-5678");

    wchar_t wide[8];
    EXPECT_EQ(zbx_snwprintf(wide, 8, L"%.2f%%", 12.345), 6);
    EXPECT_TRUE(std::wstring(wide) == L"12.35%");
}

TEST(UnboundedFormat, StoresTextAndTerminator)
{
    char buffer[16];
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(vsprintfOf(buffer, "ab%dcd", 7), 5);
    EXPECT_STREQ(buffer, "ab7cd");
    // Five characters and the terminator take indexes 0 to 5, so index 6 must be untouched.
    EXPECT_EQ(buffer[6], '#');

    EXPECT_EQ(zbx_sprintf(buffer, "%s", ""), 0);
    EXPECT_STREQ(buffer, "");

    wchar_t wide[16];
    EXPECT_EQ(zbx_swprintf(wide, L"%ls=%g", L"\x20AC", 0.5), 5);
    EXPECT_TRUE(std::wstring(wide) == L"\x20AC=0.5");
}

TEST(AllocatingFormat, EmptyAndSmallTexts)
{
    HookRecord record;
    RecordingHooks guard(&record);

    // An address no allocation returns, so a pointer that was never set would not pass for a
    // result.
    char* text = reinterpret_cast<char*>(1);
    EXPECT_EQ(vasprintfOf(&text, ""), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    // The first block holds 32 characters, even for an empty text.
    EXPECT_EQ(record.mallocs, std::vector<size_t>{32});
    EXPECT_TRUE(record.reallocs.empty());
    zbx_free_hook(text);

    EXPECT_EQ(vasprintfOf(&text, "%s", std::string(31, 'x').c_str()), 31);
    EXPECT_TRUE(record.reallocs.empty()); // 31 characters and the NUL fit
    EXPECT_EQ(std::string(text), std::string(31, 'x'));
    zbx_free_hook(text);

    EXPECT_EQ(vasprintfOf(&text, std::string(32, 'x').c_str()), 32);
    // 32 characters and a terminator need 33, one more than the block has, so it grows by half: 32
    // + 16 = 48.
    EXPECT_EQ(record.reallocs, std::vector<size_t>{48});
    EXPECT_EQ(std::string(text), std::string(32, 'x'));
    zbx_free_hook(text);
}

TEST(AllocatingFormat, GrowthFollowsTheRule)
{
    HookRecord record;
    RecordingHooks guard(&record);
    char* text = nullptr;

    // A long literal reaches the callback in one piece.
    std::string literal(100, 'L');
    EXPECT_EQ(zbx_asprintf(&text, literal.c_str()), 100);
    // The new capacity is the larger of one and a half times the old one and what is needed now:
    // 48 against 101 gives 101.
    EXPECT_EQ(record.reallocs, std::vector<size_t>{101});
    EXPECT_EQ(std::string(text), literal);
    zbx_free_hook(text);

    // Padding arrives in pieces of 63.
    record.reallocs.clear();
    EXPECT_EQ(zbx_asprintf(&text, "%201s", ""), 201);
    // 201 blanks come as 63 + 63 + 63 + 12. The first three pieces need 64, 127 and 190, at least
    // as much as half again the old size; the last needs only 202, so 190 * 3 / 2 = 285 wins.
    EXPECT_EQ(record.reallocs, (std::vector<size_t>{64, 127, 190, 285}));
    EXPECT_EQ(std::string(text), std::string(201, ' '));
    zbx_free_hook(text);

    // The wide form counts in characters and sizes blocks in 4-byte units.
    record.mallocs.clear();
    record.reallocs.clear();
    wchar_t* wide = nullptr;
    EXPECT_EQ(vaswprintfOf(&wide, L"%201s", L""), 201);
    EXPECT_EQ(record.mallocs, std::vector<size_t>{128});
    // The same steps as in the narrow form, times 4: 64, 127, 190 and 285 characters.
    EXPECT_EQ(record.reallocs, (std::vector<size_t>{256, 508, 760, 1140}));
    EXPECT_EQ(std::wstring(wide), std::wstring(201, L' '));
    zbx_free_hook(wide);
}

TEST(AllocatingFormat, LongMixedText)
{
    char* text = nullptr;
    std::string big(5000, 'q');
    // The length is 5000 + 6 + 9 characters for the fields and 4 for the brackets and bars. 1234.5
    // lies exactly halfway between 1.234e+03 and 1.235e+03, and the expected text takes the upper
    // one.
    EXPECT_EQ(zbx_asprintf(&text, "[%s|%-6d|%.3e]", big.c_str(), 42, 1234.5), 5019);
    EXPECT_EQ(std::string(text), "[" + big + "|42    |1.235e+03]");
    zbx_free_hook(text);

    wchar_t* wide = nullptr;
    std::wstring wideBig(3000, L'\x20AC');
    EXPECT_EQ(zbx_aswprintf(&wide, L"%s%c", wideBig.c_str(), L'!'), 3001);
    EXPECT_TRUE(std::wstring(wide) == wideBig + L"!");
    zbx_free_hook(wide);
}

TEST(AllocatingFormat, FailuresReleaseAndReportNegative)
{
    HookRecord record;
    RecordingHooks guard(&record);

    record.failMalloc = true;
    char* text = reinterpret_cast<char*>(1);
    EXPECT_LT(zbx_asprintf(&text, "abc"), 0);
    // On failure the output must be set to null, so a caller that frees it anyway does no harm.
    EXPECT_EQ(text, nullptr);

    record.failMalloc = false;
    // The first block is granted and the first growth refused; a width of 100 cannot fit in 32
    // characters.
    record.failReallocAt = 0;
    text = reinterpret_cast<char*>(1);
    EXPECT_LT(zbx_asprintf(&text, "%100d", 1), 0);
    EXPECT_EQ(text, nullptr); // the first block was released (checked by the leak sanitizer)

    record.reallocs.clear();
    // Two growths succeed before the third fails, so the block to release is one that has already
    // been resized.
    record.failReallocAt = 2;
    wchar_t* wide = reinterpret_cast<wchar_t*>(1);
    EXPECT_LT(zbx_aswprintf(&wide, L"%300d", 1), 0);
    EXPECT_EQ(wide, nullptr);
}

TEST(AllocatingFormat, AppendCallbackKeepsRoomForTheTerminator)
{
    zbx_asprintf_record record;
    record.data = static_cast<char*>(zbx_malloc_hook(32));
    record.length = 0;
    record.capacity = 32;
    // 31 characters and the terminator fill the block exactly, so it must not grow. A result of 1
    // tells the engine to go on, 0 to stop.
    EXPECT_EQ(zbx_asprintf_append(&record, "0123456789012345678901234567890", 31), 1);
    EXPECT_EQ(record.capacity, 32);
    EXPECT_EQ(zbx_asprintf_append(&record, "x", 1), 1);
    EXPECT_EQ(record.capacity, 48);
    EXPECT_EQ(record.length, 32);
    // Compared by length, so the check does not depend on a terminator being stored yet.
    EXPECT_EQ(std::string(record.data, 32), "0123456789012345678901234567890x");
    zbx_free_hook(record.data);

    // A length that would leave the signed 32-bit range stops the engine.
    zbx_asprintf_record full;
    full.data = nullptr;
    // 0x7ffffff0 + 16 is 0x80000000, one past the largest signed 32-bit value. With no data behind
    // the record, the append must refuse before it touches the block.
    full.length = 0x7ffffff0;
    full.capacity = 0x7ffffff8;
    EXPECT_EQ(zbx_asprintf_append(&full, "0123456789abcdef", 16), 0);
    EXPECT_EQ(full.length, 0x7ffffff0);
}

TEST(AllocatingFormat, NullOutPointerOnlyMeasures)
{
    // With no place to store the text, the call still returns its length, which a caller can use
    // to size a buffer.
    EXPECT_EQ(zbx_asprintf(nullptr, "%s", "abc"), 3);
}
