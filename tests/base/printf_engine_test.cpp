/*
 * Checks a printf-style engine in its narrow and wide forms, together with the digit generator for
 * floating-point values. Most cases are rows: row() runs one format with the same arguments
 * through both engines, without a callback, and checkRows() compares the two results with one
 * expected text. Other cases pass a small staging buffer and a flush callback that logs what it
 * receives, to pin down how the output is cut into pieces, counted, truncated and stopped. The
 * expected texts describe this engine's own rules, which differ in places from the standard
 * printf, so they cannot be regenerated with the C library.
 */
#include "base/zbx.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/string_probe.h"

namespace {

// Larger than the texts the two helpers below produce, so the returned count is also the number of
// characters stored. With a smaller buffer the count would still cover the whole text.
const int kBig = 4096;

// Runs the narrow engine into a large buffer without a callback.
std::string narrow(const char* format, ...)
{
    char buffer[kBig];
    va_list args;
    va_start(args, format);
    int n = zbx_vcbprintf(nullptr, nullptr, buffer, kBig, format, args);
    va_end(args);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, kBig);
    // The length comes from the count and not from a terminator, so a zero character written by %c
    // stays in the result. A negative count becomes an empty string instead of a huge size.
    return std::string(buffer, static_cast<size_t>(n < 0 ? 0 : n));
}

// Capacity and count are in wchar_t elements here, not in bytes.
std::wstring wide(const wchar_t* format, ...)
{
    wchar_t buffer[kBig];
    va_list args;
    va_start(args, format);
    int n = zbx_vcbwprintf(nullptr, nullptr, buffer, kBig, format, args);
    va_end(args);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, kBig);
    return std::wstring(buffer, static_cast<size_t>(n < 0 ? 0 : n));
}

// One row: the format run through both engines with the same arguments.
struct Row {
    std::string format;
    std::string expected;
    std::string gotNarrow;
    std::wstring gotWide;
};

// The arguments go through each engine's own variadic call, so both start from a fresh list.
// Directives with a string argument do not belong in a row: %s takes a char pointer in the narrow
// engine and a wchar_t pointer in the wide one.
template <class... A>
Row row(const char* format, const std::string& expected, A... args)
{
    Row r;
    r.format = format;
    r.expected = expected;
    r.gotNarrow = narrow(format, args...);
    std::wstring wideFormat = zbWiden(format);
    r.gotWide = wide(wideFormat.c_str(), args...);
    return r;
}

void checkRows(const std::vector<Row>& rows)
{
    // The format is added to the message because a failure is reported at these lines, not at the
    // row that caused it.
    for (const Row& r : rows) {
        EXPECT_EQ(r.gotNarrow, r.expected) << "narrow format \"" << r.format << "\"";
        EXPECT_TRUE(r.gotWide == zbWiden(r.expected)) << "wide format \"" << r.format << "\"";
    }
}

std::string zeros(size_t n)
{
    return std::string(n, '0');
}

// Records every flush call.
struct FlushLog {
    std::vector<std::string> pieces;
    // The address tells whether a piece came from the format, the staging buffer or elsewhere. It
    // is only compared, since the buffer is reused after the call.
    std::vector<const char*> pointers;
    // The default of -1 matches no index, so such a log never stops the engine.
    int stopAt = -1; // index of the call that returns 0
};

// Returning 0 asks the engine to stop. The index is taken before the piece is added, so stopAt = 0
// means the first call, and the piece of the stopping call is still recorded.
int logFlush(void* user, const char* text, int count)
{
    FlushLog* log = static_cast<FlushLog*>(user);
    // The engine must not call back with an empty piece.
    EXPECT_GE(count, 1);
    int index = static_cast<int>(log->pieces.size());
    log->pieces.push_back(std::string(text, static_cast<size_t>(count)));
    log->pointers.push_back(text);
    return index == log->stopAt ? 0 : 1;
}

struct WideFlushLog {
    std::vector<std::wstring> pieces;
};

int logWideFlush(void* user, const wchar_t* text, int count)
{
    static_cast<WideFlushLog*>(user)->pieces.push_back(std::wstring(text, static_cast<size_t>(count)));
    return 1;
}

int callback(FlushLog* log, char* buffer, int capacity, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = zbx_vcbprintf(logFlush, log, buffer, capacity, format, args);
    va_end(args);
    return n;
}

// Returns the length of the whole text, even when the buffer holds less of it or is null.
int noCallback(char* buffer, int capacity, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = zbx_vcbprintf(nullptr, nullptr, buffer, capacity, format, args);
    va_end(args);
    return n;
}

int wideCallback(WideFlushLog* log, wchar_t* buffer, int capacity, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = zbx_vcbwprintf(logWideFlush, log, buffer, capacity, format, args);
    va_end(args);
    return n;
}

} // namespace

// Length prefixes narrow the argument before it is printed: %hhx turns 0x1ff into ff, and %hd
// reads 65535 as -1. The rows for l, z and t pass plain int values; the 64-bit values go with ll.
TEST(PrintfEngine, IntegerConversions)
{
    // A negative * width means left alignment and cancels zero fill, so -5 with 42 gives "42   ".
    // A precision cancels zero fill as well: %08.5d pads -00042 with spaces. A negative *
    // precision counts as none given. With precision 0 the value 0 has no digits, but its sign and
    // width remain, and %#.0o still prints one 0.
    checkRows({
        row("%d", "0", 0),
        row("%d|%i", "42|-42", 42, -42),
        row("%d", "-2147483648", INT_MIN),
        row("%u", "4294967295", -1),
        row("%o|%x|%X", "10|deadbeef|DEADBEEF", 8, 0xdeadbeefu, 0xdeadbeefu),
        row("%5d|%-5d|", "   42|42   |", 42, 42),
        row("%05d", "-0042", -42),
        row("%+d|% d|%+ d|% +d", "+5| 5|+5|+5", 5, 5, 5, 5),
        row("%+d", "-5", -5),
        row("%0*d", "42   ", -5, 42),
        row("%*d|%-*d|", "   42|42   |", 5, 42, 5, 42),
        row("%-05d", "-42  ", -42),
        row("%0-5d|", "3    |", 3),
        row("%08.5d", "  -00042", -42),
        row("%08.3d", "     007", 7),
        row("%.*d", "0007", 4, 7),
        row("%.*d|", "5|", -1, 5),
        row("%.*d|", "|", -3, 0),
        row("%+05d|% 05d", "+0003| 0003", 3, 3),
        row("%.0d|", "|", 0),
        row("%+.0d", "+", 0),
        row("%5.0d|", "     |", 0),
        row("%#.0o", "0", 0),
        row("%#o|%#o|%#.3o", "010|0|010", 8, 0, 8),
        row("%#x|%#X", "0|0XFF", 0, 255),
        row("%#08x", "0x0000ff", 255),
        row("%#10x|%-#8x|", "      0xff|0xff    |", 255, 255),
        row("%#.5x|%#010.5x", "0x000ff|   0x000ff", 255, 255),
        row("%hhd|%hhu|%hhx", "-1|1|ff", 255, 257, 0x1ff),
        row("%hd|%hu", "-1|65535", 65535, 65535),
        row("%hx", "2345", 0x12345),
        row("%hhd", "-128", 128),
        row("%ld|%zu|%td", "-5|7|8", -5, 7, 8),
        row("%lld", "-9223372036854775808", std::numeric_limits<long long>::min()),
        row("%llu", "18446744073709551615", std::numeric_limits<unsigned long long>::max()),
        row("%llx|%llo", "123456789abcdef0|1777777777777777777777", 0x123456789abcdef0ull, ~0ull),
        row("%lld|%+lld", "-1|+1", -1ll, 1ll),
        row("%#llx", "0x100000000", 0x100000000ull),
        row("%.12lld", "000000000042", 42ll),
        row("%d %d %d", "1 2 3", 1, 2, 3),
    });
}

TEST(PrintfEngine, CharacterStringAndPercent)
{
    // An unknown conversion prints the percent sign and the offending character, padded as one
    // text: %5q gives three spaces and %q. Characters behind it are ordinary text, so in %3$d the
    // $ is the unknown one and d follows plainly. In %llld the first two letters form the prefix
    // and the third is unknown, hence "%ld". A directive cut off by the end of the format prints
    // nothing.
    checkRows({
        row("%c", "A", 'A'),
        row("%5c|%-3c|", "    x|x  |", 'x', 'x'),
        row("%05c|%.0c", "    x|y", 'x', 'y'),
        row("%%", "%"),
        row("%5%|%-5%|%05%", "    %|%    |    %"),
        row("%q", "%q"),
        row("%5q", "   %q"),
        row("%-4q|", "%q  |"),
        row("%Lf", "%Lf"),
        row("%3$d", " %$d"),
        row("%jd|%S|%C", "%jd|%S|%C"),
        row("%llld", "%ld"),
        row("ab%", "ab"),
        row("ab%-5", "ab"),
        row("ab%5.3ll", "ab"),
        row("", ""),
        row("plain text", "plain text"),
    });
    EXPECT_EQ(narrow("%c", 0x141), "A"); // the low 8 bits
    // The length of 3 is given because the string constructor would otherwise stop at the zero in
    // the middle.
    EXPECT_EQ(narrow("a%cb", 0), std::string("a\0b", 3));
}

TEST(PrintfEngine, NarrowStrings)
{
    // Longer than the engine accepts from one string under a precision: with %.600s just 510
    // characters come out.
    std::string long600(600, 's');
    // The results come from the narrow engine alone, as the arguments are char strings. The
    // replacement for a null pointer is not cut by the precision, so %.2s still prints "(null)",
    // while a width does pad it. Zero fill has no effect on strings.
    struct Case {
        std::string got;
        std::string expected;
    } cases[] = {
        {narrow("%s", "abc"), "abc"},
        {narrow("[%s]", ""), "[]"},
        {narrow("%.2s", "abc"), "ab"},
        {narrow("%.0s|", "abc"), "|"},
        {narrow("%08s", "ab"), "      ab"},
        {narrow("%-5s|", "ab"), "ab   |"},
        {narrow("%*s", 4, "ab"), "  ab"},
        {narrow("%s", static_cast<const char*>(nullptr)), "(null)"},
        {narrow("%.2s", static_cast<const char*>(nullptr)), "(null)"},
        {narrow("%8s", static_cast<const char*>(nullptr)), "  (null)"},
        {narrow("%.600s", long600.c_str()), std::string(510, 's')},
        {narrow("%ls|%hs", "x", "y"), "x|y"},
        {narrow("\xC3\xA9%s", "\xE2\x82\xAC"), "\xC3\xA9\xE2\x82\xAC"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);

    // A precision bounds the read: the argument need not be terminated.
    char unterminated[3] = {'x', 'y', 'z'};
    EXPECT_EQ(narrow("%.3s", unterminated), "xyz");
}

TEST(PrintfEngine, WideStringsAndCharacters)
{
    const wchar_t* null = nullptr;
    // In the wide engine every length prefix tried here leaves %s reading a wide string, even h.
    // Likewise %hc keeps 0x141 whole, where the narrow %c keeps the low 8 bits. Width and
    // precision count wchar_t elements, and %S and %C are unknown conversions that print
    // themselves.
    struct Case {
        std::wstring got;
        std::wstring expected;
    } cases[] = {
        {wide(L"%s", L"abc"), L"abc"},
        {wide(L"%ls|%hs|%hhs|%lls|%zs|%ts", L"a", L"b", L"c", L"d", L"e", L"f"), L"a|b|c|d|e|f"},
        {wide(L"%.2s", L"\x20AC\x20AC\x20AC"), L"\x20AC\x20AC"},
        {wide(L"%s|%.1s", null, null), L"(null)|(null)"},
        {wide(L"%5s", L"\xE9"), L"    \xE9"},
        {wide(L"%c", 0x1F600), std::wstring(1, static_cast<wchar_t>(0x1F600))},
        {wide(L"%lc%hc", 0x20AC, 0x141), L"\x20AC\x141"},
        {wide(L"\x20AC%d\x20AC", 5), L"\x20AC" L"5\x20AC"},
        {wide(L"%S|%C", L"x"), L"%S|%C"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.got == c.expected);
}

TEST(PrintfEngine, Pointers)
{
    void* p = reinterpret_cast<void*>(static_cast<uintptr_t>(0x1234));
    // A pointer prints as bare lower-case hex digits, without prefix or leading zeros. Width and
    // zero fill apply, but the #, plus and space flags and the precision change nothing.
    checkRows({
        row("%p", "1234", p),
        row("%p", "0", static_cast<void*>(nullptr)),
        row("%010p", "0000001234", p),
        row("%-6p|", "1234  |", p),
        row("%#p|%+p|% p|%.8p", "1234|1234|1234|1234", p, p, p, p),
    });
    void* high = reinterpret_cast<void*>(static_cast<uintptr_t>(0xffffffffu));
    // The top bit of the lower 32 must not be taken as a sign and spread into the upper half of a
    // wider pointer.
    EXPECT_EQ(narrow("%p", high), "ffffffff");
}

TEST(PrintfEngine, CountDirective)
{
    int count = -1;
    EXPECT_EQ(narrow("abc%n", &count), "abc");
    EXPECT_EQ(count, 3);

    count = -1;
    // The count is stored before the padding is written, so the target gets 3, and the width of 5
    // then adds five spaces.
    EXPECT_EQ(narrow("abc%5n|", &count), "abc     |");
    EXPECT_EQ(count, 3);

    count = -1;
    // Both directives write to the same variable and the later one wins: five zeros and the bar
    // make 6.
    EXPECT_EQ(narrow("%05n|%n", &count, &count), "00000|");
    EXPECT_EQ(count, 6);

    unsigned char bytes[8];
    // The fill pattern shows how many bytes are written; a store wider than the prefix asks for
    // would change the byte behind it.
    memset(bytes, 0xAA, sizeof bytes);
    narrow("abcd%hhn", bytes);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[1], 0xAA);

    memset(bytes, 0xAA, sizeof bytes);
    narrow("abcd%hn", bytes);
    short shortCount;
    memcpy(&shortCount, bytes, 2);
    EXPECT_EQ(shortCount, 4);
    EXPECT_EQ(bytes[2], 0xAA);

    long long wideCount = -7;
    // If just the lower four bytes were stored, the pattern would remain in the upper half and the
    // value would not be 2.
    memset(&wideCount, 0xAA, sizeof wideCount);
    narrow("ab%lln", &wideCount);
    EXPECT_EQ(wideCount, 2);

    // The l prefix stores 32 bits, so the second element has to keep its -1.
    int32_t words[2] = {-1, -1};
    narrow("abc%ln", words);
    EXPECT_EQ(words[0], 3);
    EXPECT_EQ(words[1], -1);

    int wideTarget = -1;
    EXPECT_TRUE(wide(L"\x20AC\x20AC%n", &wideTarget) == L"\x20AC\x20AC");
    EXPECT_EQ(wideTarget, 2);

    // A null target is skipped instead of written through.
    EXPECT_EQ(narrow("ab%n|", static_cast<int*>(nullptr)), "ab|");
}

TEST(PrintfEngine, FixedStyle)
{
    // A half rounds away from zero, so 0.25 becomes 0.3 and 2.5 becomes 3. Rounding works on the
    // generated digits: 0.35 gives 0.4 although its double lies slightly below 0.35. The sign is
    // that of the value before rounding, so -0.4 prints "-0", yet a negative zero prints no sign.
    // Places beyond the generated digits are zeros, as in the 30 decimals of 0.1.
    checkRows({
        row("%f", "0.000000", 0.0),
        row("%f", "0.000000", -0.0),
        row("%f|%f", "1.500000|-1.500000", 1.5, -1.5),
        row("%.1f", "0.3", 0.25),
        row("%.0f|%.0f|%.0f", "3|1|3", 2.5, 0.5, 3.0),
        row("%.0f", "-0", -0.4),
        row("%.1f", "0.4", 0.35),
        row("%.2f", "1.00", 1.005),
        row("%.3f", "2.001", 2.0005),
        row("%f|%f", "0.000001|0.000000", 5e-7, 4e-7),
        row("%.2f", "-0.00", -0.001),
        row("%.30f", "0." + std::string("1") + zeros(29), 0.1),
        row("%#.0f|%#.0F", "3.|3.", 3.0, 3.0),
        row("%+f|% f", "+1.000000| 1.000000", 1.0, 1.0),
        row("%010.2f|%-10.2f|", "-000003.14|3.14      |", -3.14159, 3.14159),
        row("%+08.2f", "+0003.14", 3.14159),
        row("%f", "123456789.000000", 123456789.0),
        row("%.2f", "99.99", 99.99),
        row("%.1f", "10.0", 9.96),
        row("%.3f", "0.001", 0.0005),
        row("%.*f|%.*lf", "3.14|3.1", 2, 3.14159, 1, 3.14159),
        row("%lf|%Lf", "2.000000|%Lf", 2.0),
        row("%F", "1.250000", 1.25),
        row("%.20f", "0.30000000000000000000", 0.3),
    });
}

TEST(PrintfEngine, FixedStyleLongTexts)
{
    std::string big = narrow("%.3f", 1e300);
    ASSERT_GE(big.size(), 17u);
    // The 8 in the seventeenth place comes from the generator's own arithmetic; the double nearest
    // to 1e300 does not have it there.
    EXPECT_EQ(big.substr(0, 17), "1" + zeros(15) + "8");
    // 301 integer digits, then the point and three decimals.
    EXPECT_EQ(big.size(), 301u + 4u);

    // 309 integer digits, the point and 202 decimals: the 511-digit cut.
    std::string max = narrow("%.510f", 1e308);
    EXPECT_EQ(max.size(), 512u);
    EXPECT_EQ(max[309], '.');

    // A precision above 510 is treated as 510, so the three calls that follow must give this same
    // text.
    std::string one = narrow("%.510f", 1.0);
    EXPECT_EQ(one, "1." + zeros(510));
    EXPECT_EQ(narrow("%.511f", 1.0), one);
    EXPECT_EQ(narrow("%.600f", 1.0), one);
    EXPECT_EQ(narrow("%.*f", 100000, 1.0), one);

    std::string longest = narrow("%+.510f", -1e308);
    // The sign comes on top of the 512 characters of digits and point.
    EXPECT_EQ(longest.size(), 513u);
    EXPECT_EQ(longest[0], '-');
}

TEST(PrintfEngine, ExponentStyle)
{
    // The exponent is the decimal point position minus one. Zero has position 0 in the generator,
    // hence the e-01 behind 0.000000. A rounding carry raises the exponent: 9.9996 with three
    // decimals becomes 1.000e+01. At least two exponent digits are printed.
    checkRows({
        row("%e", "0.000000e-01", 0.0),
        row("%+.1e", "+0.0e-01", 0.0),
        row("%e", "1.000000e+00", 1.0),
        row("%.0e", "3e+00", 2.5),
        row("%.3e", "1.000e+01", 9.9996),
        row("%e", "1.000000e+100", 1e100),
        row("%#.0e", "1.e+04", 12345.0),
        row("%e", "-1.234500e+03", -1234.5),
        row("%E", "1.230000E-04", 0.000123),
        row("%.2e", "1.00e-300", 1e-300),
        row("%012.2e", "-0001.50e+00", -1.5),
        row("%-12.2e|", "1.50e+00    |", 1.5),
        row("%.*lE", "1.235E+04", 3, 12345.678),
        row("%le", "5.000000e-01", 0.5),
        row("%.16e|%.20e", "3.0000000000000000e-01|3.33333333333333303727e-01", 0.3, 1.0 / 3),
    });
    // The limit of 510 covers all digits in this style, so one stands before the point and 509
    // behind it.
    EXPECT_EQ(narrow("%.510e", 1.0), "1." + zeros(509) + "e+00");
    std::string longest = narrow("%+.510e", -1.5e308);
    // Sign, digit and point are 3 characters, the decimals 509 and the exponent 5.
    EXPECT_EQ(longest.size(), 517u);
    EXPECT_EQ(longest.substr(longest.size() - 5), "e+308");
    EXPECT_EQ(narrow("%.2e", 4.9406564584124654e-324), "4.94e-324");
}

TEST(PrintfEngine, GeneralStyle)
{
    // The precision counts significant digits, with 0 acting as 1. The style is chosen from the
    // exponent after rounding: fixed from -4 up to below the precision, otherwise exponent style.
    // So 999999.5, rounded to six digits, turns into 1e+06. Trailing zeros and a bare point are
    // dropped unless # is given, as 1.00000 shows.
    checkRows({
        row("%g|%g|%g|%g", "100000|1e+06|0.0001|1e-05", 100000.0, 1e6, 1e-4, 1e-5),
        row("%g", "1e+06", 999999.5),
        row("%.20g", "0.1", 0.1),
        row("%.1g", "3e+01", 25.0),
        row("%.0g", "0.5", 0.5),
        row("%#g|%#g", "1.00000|100000.", 1.0, 100000.0),
        row("%g|%+g|% g", "0|+0| 0", -0.0, 0.0, 0.0),
        row("%08.2g", "01.5e+02", 150.0),
        row("%#g|%#.1g|%.0g", "0.00000|0.|0", 0.0, 0.0, 0.0),
        row("%g|%g|%g", "0.5|1.5|-2.5", 0.5, 1.5, -2.5),
        row("%G|%g", "1E-10|1e-10", 1e-10, 1e-10),
        row("%g|%G", "1.23457e+08|1.23457E+08", 123456789.0, 123456789.0),
        row("%g", "0.000123456", 0.000123456),
        row("%#.3g|%#.1g|%#.1g", "1.00e-05|5.|5.e+01", 1e-5, 5.0, 50.0),
        row("%g|%.3g|%g", "3.14159|3.14|12345.7", 3.14159, 3.14159, 12345.678),
        row("%g|%lG", "1e+15|1.5", 1e15, 1.5),
        row("%.3g|%.3g", "100|1e+03", 100.0, 999.9),
        row("%#.3g", "100.", 100.0),
        row("%g", "0.1", 0.1),
        row("%g", "123456", 123456.0),
        row("%10.3g|%-10.3g|", "      3.14|3.14      |", 3.14159, 3.14159),
        // A carry that shortens the digits before the trailing zeros go, or
        // moves the exponent into the fixed range.
        row("%.4g|%#.4g|%.3g", "10|10.00|0.001", 9.9996, 9.9996, 0.00099996),
        // The generator's own digits, not the correctly rounded ones.
        row("%.17g|%.17g", "0.1|0.66666666666666661", 0.1, 2.0 / 3),
    });
}

TEST(PrintfEngine, SpecialValues)
{
    double inf = std::numeric_limits<double>::infinity();
    double nan = std::numeric_limits<double>::quiet_NaN();
    // Only %F writes capitals; %E and %G stay in lower case. Infinity loses its sign and the plus
    // and space flags have no effect, but zero fill still applies, giving 000inf.
    checkRows({
        row("%F|%f|%E|%G|%e|%g", "NAN|nan|nan|nan|nan|nan", nan, nan, nan, nan, nan, nan),
        row("%f|%F|%e|%g", "inf|INF|inf|inf", inf, inf, inf, inf),
        row("%f|%+f|% e", "inf|inf|inf", -inf, inf, -inf),
        row("%f", "nan", -nan),
        row("%-6f|", "inf   |", inf),
        row("%06f|%6F", "000inf|   NAN", inf, nan),
        row("%+06g", "000nan", nan),
    });
}

TEST(PrintfEngine, DigitGenerator)
{
    struct Case {
        double value;
        // Counts significant digits when fixedMode is 0, and digits behind the decimal point when
        // it is 1.
        int count;
        int fixedMode;
        const char* digits;
        // Place of the decimal point, counted from the start of the digits. "150" with 1 reads
        // 1.50, and "1" with -1 reads 0.01. When rounding carries into a new digit this grows too:
        // 999.5 to three digits is "100" with 4, that is 1000.
        int decpt;
        int negative;
    } cases[] = {
        {1.5, 3, 0, "150", 1, 0},
        {-2.25, 2, 0, "23", 1, 1},
        {-0.0, 2, 0, "00", 0, 0},
        {0.5, 0, 1, "1", 1, 0},
        {1e-7, 2, 1, "", -6, 0},
        {999.5, 3, 0, "100", 4, 0},
        {999.5, 0, 1, "1000", 4, 0},
        {0.0123, 2, 1, "1", -1, 0},
        {12.0, 1, 0, "1", 2, 0},
    };
    for (const Case& c : cases) {
        char digits[513];
        wchar_t wideDigits[513];
        // Neither 99 is an expected result, so an output that is not written fails the checks
        // below.
        int decpt = 99;
        int negative = 99;
        int n = zbx_cvt(c.value, c.count, c.fixedMode, &decpt, &negative, digits);
        EXPECT_STREQ(digits, c.digits) << c.value << " " << c.count;
        EXPECT_EQ(n, static_cast<int>(strlen(c.digits)));
        EXPECT_EQ(decpt, c.decpt) << c.value;
        EXPECT_EQ(negative, c.negative) << c.value;
        // Null pointers are allowed for the position and the sign; the digits must come out the
        // same without them.
        int wn = zbx_wcvt(c.value, c.count, c.fixedMode, nullptr, nullptr, wideDigits);
        EXPECT_EQ(wn, n);
        EXPECT_TRUE(std::wstring(wideDigits) == zbWiden(c.digits));
    }
    // Counts past 510 count as 510; special values stay within the area.
    char digits[513];
    EXPECT_EQ(zbx_cvt(1.0, 100000, 0, nullptr, nullptr, digits), 510);
    EXPECT_LE(zbx_cvt(std::numeric_limits<double>::infinity(), 5, 1, nullptr, nullptr, digits), 511);
    EXPECT_LE(zbx_cvt(std::numeric_limits<double>::quiet_NaN(), 5, 0, nullptr, nullptr, digits), 511);
}

TEST(PrintfEngine, FlushProtocolPieces)
{
    FlushLog log;
    char buffer[4];
    const char* format = "hello %s world %d";
    // With room for four characters, the longer pieces "hello ", " world " and "12345" go to the
    // callback from where they lie. "XYZ" fits, so it waits in the buffer and is flushed before
    // the next direct piece, which keeps the order.
    int n = callback(&log, buffer, 4, format, "XYZ", 12345);
    EXPECT_EQ(n, 21);
    ASSERT_EQ(log.pieces.size(), 4u);
    EXPECT_EQ(log.pieces[0], "hello ");
    EXPECT_EQ(log.pointers[0], format); // straight from the format
    EXPECT_EQ(log.pieces[1], "XYZ");
    EXPECT_EQ(log.pointers[1], buffer); // from the staging buffer
    EXPECT_EQ(log.pieces[2], " world ");
    // The directive ends after the eight characters "hello %s", so the literal text resumes there.
    EXPECT_EQ(log.pointers[2], format + 8);
    EXPECT_EQ(log.pieces[3], "12345");
    EXPECT_NE(log.pointers[3], buffer); // from the scratch area
}

TEST(PrintfEngine, FlushProtocolPadding)
{
    FlushLog log;
    char buffer[4];
    // The bracket and three of the eight padding spaces fill the buffer, four more fill it again,
    // and the last space joins "42]".
    EXPECT_EQ(callback(&log, buffer, 4, "[%10d]", 42), 12);
    ASSERT_EQ(log.pieces.size(), 3u);
    EXPECT_EQ(log.pieces[0], "[   ");
    EXPECT_EQ(log.pieces[1], "    ");
    EXPECT_EQ(log.pieces[2], " 42]");
    for (const char* p : log.pointers)
        EXPECT_EQ(p, buffer);

    // Zero padding: sign, prefix and zeros go one by one through the buffer.
    FlushLog zeroLog;
    EXPECT_EQ(callback(&zeroLog, buffer, 4, "%#010x", 0xab), 10);
    std::string joined;
    for (const std::string& s : zeroLog.pieces)
        joined += s;
    EXPECT_EQ(joined, "0x000000ab");
    // The prefix and the first two of the six zeros fill the four places.
    EXPECT_EQ(zeroLog.pieces[0], "0x00");
}

TEST(PrintfEngine, FlushProtocolEndAndEmpty)
{
    FlushLog log;
    char buffer[16];
    // Empty output makes no callback at all, so the same log can serve the next call.
    EXPECT_EQ(callback(&log, buffer, 16, ""), 0);
    EXPECT_TRUE(log.pieces.empty());

    EXPECT_EQ(callback(&log, buffer, 16, "a%db", 7), 3);
    ASSERT_EQ(log.pieces.size(), 1u); // flushed once at the end
    EXPECT_EQ(log.pieces[0], "a7b");

    // A piece exactly as long as the buffer goes straight to the callback.
    FlushLog exact;
    // The capacity passed is 4, and that alone decides how the pieces are cut, not the size of the
    // array. The pending "ab" is flushed first so that the text stays in order.
    EXPECT_EQ(callback(&exact, buffer, 4, "ab%s", "wxyz"), 6);
    ASSERT_EQ(exact.pieces.size(), 2u);
    EXPECT_EQ(exact.pieces[0], "ab");
    EXPECT_EQ(exact.pieces[1], "wxyz");

    // A piece that still fits joins the pending characters.
    FlushLog fits;
    EXPECT_EQ(callback(&fits, buffer, 4, "ab%s", "cd"), 4);
    ASSERT_EQ(fits.pieces.size(), 1u);
    EXPECT_EQ(fits.pieces[0], "abcd");
}

// Once the callback returns 0, the engine makes no further call and returns -1 instead of a count.
TEST(PrintfEngine, FlushStops)
{
    char buffer[4];
    FlushLog first;
    first.stopAt = 0;
    EXPECT_EQ(callback(&first, buffer, 4, "hello %s world %d", "XYZ", 12345), -1);
    EXPECT_EQ(first.pieces.size(), 1u); // nothing more after the stop

    FlushLog second;
    // The second call is the one that flushes "XYZ", so a stop in the middle of the format is
    // covered too.
    second.stopAt = 1;
    EXPECT_EQ(callback(&second, buffer, 4, "hello %s world %d", "XYZ", 12345), -1);
    EXPECT_EQ(second.pieces.size(), 2u);

    FlushLog atEnd;
    atEnd.stopAt = 0;
    // The text fits the buffer, so the only flush is the one at the end, and its refusal must also
    // turn the result into -1.
    EXPECT_EQ(callback(&atEnd, buffer, 4, "ab"), -1);

    FlushLog inPadding;
    inPadding.stopAt = 0;
    // The padding loop has to stop as well: the first full buffer is refused and the remaining
    // spaces are not sent.
    EXPECT_EQ(callback(&inPadding, buffer, 4, "%20d", 1), -1);
    EXPECT_EQ(inPadding.pieces.size(), 1u);
}

TEST(PrintfEngine, NoCallbackTruncatesAndCounts)
{
    char buffer[8];
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(noCallback(buffer, 4, "hello %s world %d", "XYZ", 12345), 21);
    // The four characters fill the capacity and no terminator is added, neither inside it nor
    // behind it.
    EXPECT_EQ(std::string(buffer, 8), "hell####");

    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(noCallback(buffer, 0, "hello %s world %d", "XYZ", 12345), 21);
    // A zero or negative capacity writes nothing and only measures, as does a null buffer with a
    // positive capacity below.
    EXPECT_EQ(noCallback(buffer, -3, "hello %s world %d", "XYZ", 12345), 21);
    EXPECT_EQ(std::string(buffer, 8), "########");

    EXPECT_EQ(noCallback(nullptr, 100, "%s=%5d", "key", 1), 9);

    // Padding into a full buffer is dropped but counted.
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(noCallback(buffer, 4, "ab%10d", 7), 12);
    EXPECT_EQ(std::string(buffer, 8), "ab  ####");

    // A callback without a buffer is never called.
    FlushLog log;
    EXPECT_EQ(callback(&log, nullptr, 4, "%s", "abcdefgh"), 8);
    EXPECT_EQ(callback(&log, buffer, 0, "%s", "abcdefgh"), 8);
    EXPECT_TRUE(log.pieces.empty());
}

TEST(PrintfEngine, HugeWidthsSaturate)
{
    // Measuring only: the count of the whole text stays exact up to INT_MAX.
    EXPECT_EQ(noCallback(nullptr, 0, "%2147483000d", 1), 2147483000);
    // The magnitude of INT_MIN is one more than an int can hold, so the width is held at INT_MAX.
    EXPECT_EQ(noCallback(nullptr, 0, "%*d", INT_MIN, 1), INT_MAX);
    // Beyond the signed 32-bit result the count cannot be reported.
    EXPECT_EQ(noCallback(nullptr, 0, "%2147483647d%d", 1, 2), -1);
    // A width written in the format with too many digits is held at the same limit instead of
    // wrapping.
    EXPECT_EQ(noCallback(nullptr, 0, "%99999999999999999999d", 1), INT_MAX);
}

TEST(PrintfEngine, WideFlushProtocol)
{
    WideFlushLog log;
    wchar_t buffer[4];
    // Same split as in the narrow padding test, with the capacity counted in wchar_t elements.
    EXPECT_EQ(wideCallback(&log, buffer, 4, L"[%10d]", 42), 12);
    ASSERT_EQ(log.pieces.size(), 3u);
    EXPECT_TRUE(log.pieces[0] == L"[   ");
    EXPECT_TRUE(log.pieces[1] == L"    ");
    EXPECT_TRUE(log.pieces[2] == L" 42]");

    WideFlushLog text;
    // One character, six letters, the bar and "2.50" make 12. Only the joined text is compared, so
    // this case leaves the cuts between the pieces open.
    EXPECT_EQ(wideCallback(&text, buffer, 4, L"\x20AC%s|%.2f", L"abcdef", 2.5), 12);
    std::wstring joined;
    for (const std::wstring& s : text.pieces)
        joined += s;
    EXPECT_TRUE(joined == L"\x20AC" L"abcdef|2.50");
}
