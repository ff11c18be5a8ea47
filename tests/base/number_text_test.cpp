/*
 * Checks the conversions between numbers and text, in both directions, mostly by running a narrow
 * function and its wide twin on the same case. Formatter cases compare the text written and the
 * returned length. Parser cases compare the number of characters consumed and the value stored; a
 * count of 0 means that no number was accepted, and the value expected with it is 0. Many inputs
 * sit directly on or one step past the limits of a type, because the parsers reject an integer
 * that does not fit and do not clamp it.
 */
#include "base/zbx.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "support/string_probe.h"

namespace {

// Runs a narrow formatter and its wide twin; both must write the same text.
template <class V>
std::string formatBoth(int (*narrow)(V, char*), int (*wide)(V, wchar_t*), V value)
{
    char a[32];
    wchar_t w[32];
    // With the array filled, a formatter that forgot its terminator would make strlen run past n
    // instead of stopping at a stray zero byte.
    memset(a, 'x', sizeof a);
    int n = narrow(value, a);
    int nw = wide(value, w);
    EXPECT_EQ(n, nw);
    EXPECT_EQ(static_cast<int>(strlen(a)), n); // terminated right behind the text
    EXPECT_EQ(zbWiden(a), std::wstring(w));
    return a;
}

// Runs a narrow parser and its wide twin over the same ASCII text; both must
// agree on the count and the value. Returns the count, the value in *value.
template <class V>
int parseBoth(int (*narrow)(const char*, V*), int (*wide)(const wchar_t*, V*), const char* text,
              V* value)
{
    // Both start at 123 so that a parser which leaves its output untouched on failure is noticed:
    // the callers expect 0 there.
    V a = V(123), w = V(123);
    int n = narrow(text, &a);
    // A null text goes to the wide parser as null, since there is nothing to widen. The temporary
    // wide string lives until the call has returned.
    int nw = text ? wide(zbWiden(text).c_str(), &w) : wide(nullptr, &w);
    EXPECT_EQ(n, nw) << text;
    EXPECT_EQ(memcmp(&a, &w, sizeof(V)), 0) << text; // bit for bit, sign of zero included
    EXPECT_EQ(narrow(text, nullptr), n); // a null out-pointer only drops the value
    *value = a;
    return n;
}

} // namespace

TEST(NumberText, DecimalFormatting)
{
    EXPECT_EQ(formatBoth(zbx_itoa, zbx_itow, 0), "0");
    EXPECT_EQ(formatBoth(zbx_itoa, zbx_itow, 7), "7");
    EXPECT_EQ(formatBoth(zbx_itoa, zbx_itow, -42), "-42");
    EXPECT_EQ(formatBoth(zbx_itoa, zbx_itow, 1000000000), "1000000000");
    EXPECT_EQ(formatBoth(zbx_itoa, zbx_itow, INT_MAX), "2147483647");
    // INT_MIN has no positive counterpart in int, so negating it as an int before taking the
    // digits would overflow.
    EXPECT_EQ(formatBoth(zbx_itoa, zbx_itow, INT_MIN), "-2147483648");
    char buffer[12];
    // The sign and ten digits make 11 characters; with the terminator they fill the 12 elements
    // exactly.
    EXPECT_EQ(zbx_itoa(INT_MIN, buffer), 11);

    EXPECT_EQ(formatBoth(zbx_utoa, zbx_utow, 0u), "0");
    EXPECT_EQ(formatBoth(zbx_utoa, zbx_utow, 999999999u), "999999999");
    EXPECT_EQ(formatBoth(zbx_utoa, zbx_utow, UINT_MAX), "4294967295");

    EXPECT_EQ(formatBoth(zbx_i64toa, zbx_i64tow, int64_t(0)), "0");
    EXPECT_EQ(formatBoth(zbx_i64toa, zbx_i64tow, int64_t(-10)), "-10");
    EXPECT_EQ(formatBoth(zbx_i64toa, zbx_i64tow, INT64_MAX), "9223372036854775807");
    EXPECT_EQ(formatBoth(zbx_i64toa, zbx_i64tow, INT64_MIN), "-9223372036854775808");
    char buffer64[21];
    // The sign and 19 digits make 20 characters, which leaves one of the 21 elements for the
    // terminator.
    EXPECT_EQ(zbx_i64toa(INT64_MIN, buffer64), 20);
    EXPECT_EQ(formatBoth(zbx_u64toa, zbx_u64tow, UINT64_MAX), "18446744073709551615");
    EXPECT_EQ(formatBoth(zbx_u64toa, zbx_u64tow, uint64_t(100)), "100");
}

TEST(NumberText, HexFormatting)
{
    EXPECT_EQ(formatBoth(zbx_utoa_hex, zbx_utow_hex, 0u), "0");
    EXPECT_EQ(formatBoth(zbx_utoa_hex, zbx_utow_hex, 255u), "ff");
    EXPECT_EQ(formatBoth(zbx_utoa_hex, zbx_utow_hex, 0x10u), "10");
    EXPECT_EQ(formatBoth(zbx_utoa_hex, zbx_utow_hex, 0xDEADBEEFu), "deadbeef");
    // The lowest 32 bits of this value are all zero, so a formatter that dropped the upper half
    // would print "0".
    EXPECT_EQ(formatBoth(zbx_u64toa_hex, zbx_u64tow_hex, uint64_t(1) << 32), "100000000");
    EXPECT_EQ(formatBoth(zbx_u64toa_hex, zbx_u64tow_hex, UINT64_MAX), "ffffffffffffffff");
    EXPECT_EQ(formatBoth(zbx_u64toa_hex, zbx_u64tow_hex, uint64_t(0)), "0");
}

TEST(NumberText, ParseInt)
{
    struct Case {
        const char* text;
        // The count includes leading white space, the sign and leading zeros. "  -42ab" gives 2 +
        // 1 + 2 = 5, and "0009x" gives 4.
        int consumed;
        int value;
    } cases[] = {
        {"  -42ab", 5, -42},   {"+-1", 0, 0},           {"2147483647", 10, INT_MAX},
        {"2147483648", 0, 0},  {"-2147483648", 11, INT_MIN}, {"-2147483649", 0, 0},
        {"21474836470", 0, 0}, {"", 0, 0},              {nullptr, 0, 0},
        {"-", 0, 0},           {" \t\n\v\f\r+7", 8, 7}, {"0009x", 4, 9},
        {"12 34", 2, 12},      {"x1", 0, 0},
    };
    for (const Case& c : cases) {
        int value;
        EXPECT_EQ(parseBoth(zbx_parse_int, zbx_wparse_int, c.text, &value), c.consumed) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(NumberText, ParseUnsignedAndSixtyFourBit)
{
    unsigned int u;
    // A minus sign is refused by the unsigned parsers and not wrapped round to a large value; even
    // "-0" is refused further down.
    EXPECT_EQ(parseBoth(zbx_parse_uint, zbx_wparse_uint, "-1", &u), 0);
    EXPECT_EQ(u, 0u);
    EXPECT_EQ(parseBoth(zbx_parse_uint, zbx_wparse_uint, "4294967295", &u), 10);
    EXPECT_EQ(u, UINT_MAX);
    EXPECT_EQ(parseBoth(zbx_parse_uint, zbx_wparse_uint, "4294967296", &u), 0);
    EXPECT_EQ(u, 0u);
    EXPECT_EQ(parseBoth(zbx_parse_uint, zbx_wparse_uint, " +12", &u), 4);
    EXPECT_EQ(u, 12u);

    int64_t s;
    EXPECT_EQ(parseBoth(zbx_parse_int64, zbx_wparse_int64, "9223372036854775807", &s), 19);
    EXPECT_EQ(s, INT64_MAX);
    EXPECT_EQ(parseBoth(zbx_parse_int64, zbx_wparse_int64, "9223372036854775808", &s), 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(parseBoth(zbx_parse_int64, zbx_wparse_int64, "-9223372036854775808", &s), 20);
    EXPECT_EQ(s, INT64_MIN);
    EXPECT_EQ(parseBoth(zbx_parse_int64, zbx_wparse_int64, "-9223372036854775809", &s), 0);
    EXPECT_EQ(s, 0);

    uint64_t v;
    EXPECT_EQ(parseBoth(zbx_parse_uint64, zbx_wparse_uint64, "18446744073709551615", &v), 20);
    EXPECT_EQ(v, UINT64_MAX);
    EXPECT_EQ(parseBoth(zbx_parse_uint64, zbx_wparse_uint64, "18446744073709551616", &v), 0);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(parseBoth(zbx_parse_uint64, zbx_wparse_uint64, "-0", &v), 0);
}

TEST(NumberText, ParseHex)
{
    struct Case {
        const char* text;
        // No 0x prefix is recognised: "0x1F" yields the single digit 0 and stops at the x, so the
        // count is 1. Nine digits exceed 32 bits and give 0.
        int consumed;
        unsigned int value;
    } cases[] = {
        {"ffffffff", 8, 0xFFFFFFFFu}, {"123456789", 0, 0}, {"0x1F", 1, 0},
        {" 1aB", 4, 0x1ABu},          {"DeadBeef!", 8, 0xDEADBEEFu}, {"g", 0, 0},
        {"", 0, 0},                   {nullptr, 0, 0},    {"-1", 0, 0},
    };
    for (const Case& c : cases) {
        unsigned int value;
        EXPECT_EQ(parseBoth(zbx_parse_hex, zbx_wparse_hex, c.text, &value), c.consumed) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(NumberText, WideSpaceFollowsTheWideTable)
{
    // U+3000 (ideographic space) is white space for iswspace under C.UTF-8.
    int value;
    // The literal is split because a hex escape takes in every hex digit that follows it; unsplit,
    // the 5 would become part of the escape. The count of 2 covers the space and the digit.
    EXPECT_EQ(zbx_wparse_int(L"\x3000" L"5", &value), 2);
    EXPECT_EQ(value, 5);
    // A lone byte above 0x7F is not space in the narrow table.
    EXPECT_EQ(zbx_parse_int("\xA0" "5", &value), 0);
}

TEST(NumberText, ParseDoubleAccumulatesDigitByDigit)
{
    struct Case {
        const char* text;
        // An exponent without digits is given back, so "1e+" consumes 1. A complete one counts
        // even when the result overflows: "1e309" consumes 5 and yields infinity, unlike the
        // integer parsers, which return 0.
        int consumed;
        // These are the results of the parser's own arithmetic, not the nearest doubles: 3 * 0.1
        // is 0.30000000000000004. A more exact parser would fail these rows.
        double value;
    } cases[] = {
        {"0.3", 3, 0.30000000000000004},
        {"0.7", 3, 0.7000000000000001},
        {"3.14159", 7, 3.1415900000000003},
        {"1.25", 4, 1.25},
        {"1e5", 3, 100000},
        {"1e", 1, 1},
        {"1e+", 1, 1},
        {"1E-x", 1, 1},
        {"1.5.3", 3, 1.5},
        {"  -12.5e-3x", 10, -0.0125},
        {".5", 2, 0.5},
        {"5.", 2, 5},
        {"+2", 2, 2},
        {"1e-400", 6, 0},
        {"-0", 2, -0.0},
        {"1e4294967297", 12, HUGE_VAL},   // the exponent saturates, never wraps
        {"1e-4294967297", 13, 0},
        {"-1e99999999999999999999", 23, -HUGE_VAL},
        {"1e309", 5, HUGE_VAL},
        {".", 0, 0},
        {"-", 0, 0},
        {"e5", 0, 0},
        {"", 0, 0},
        {nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        double value;
        EXPECT_EQ(parseBoth(zbx_parse_double, zbx_wparse_double, c.text, &value), c.consumed) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        // Needed for "-0", because -0.0 and 0.0 compare equal.
        EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
    }
}

TEST(NumberText, ParseDoubleHugeMantissaAndScaling)
{
    // Four hundred digits overflow the mantissa; a negative exponent cannot
    // bring it back.
    std::string digits(400, '9');
    double value;
    // 400 digits and the five characters of "e-500" are all consumed, although the value has
    // already become infinite.
    EXPECT_EQ(zbx_parse_double((digits + "e-500").c_str(), &value), 405);
    EXPECT_EQ(value, HUGE_VAL);
    // The exponent steps by 1e100, 1e10 and the table, in that order.
    EXPECT_EQ(zbx_parse_double("1e123", &value), 5);
    // 123 is split as 100 + 10 + 10 + 3. The comparison is exact and each multiplication may
    // round, so another order of steps could change the last bit.
    EXPECT_EQ(value, 1.0 * 1e100 * 1e10 * 1e10 * 1e3);
    EXPECT_EQ(zbx_parse_double("7e-215", &value), 6);
    EXPECT_EQ(value, 7.0 * 1e-100 * 1e-100 * 1e-10 * 1e-5);
}
