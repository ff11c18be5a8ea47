// Integers to decimal and hexadecimal text, and integers and doubles back from
// text, for narrow and wide characters. Each narrow/wide pair shares one
// template body. Nothing here allocates or consults the locale's number
// rules; only the space test follows the character tables.
#include "base/zbx.h"

#include <cctype>
#include <climits>
#include <cwctype>
#include <limits>
#include <type_traits>

namespace {

const char kHexDigits[] = "0123456789abcdef";

bool isSpaceChar(char c)
{
    return isspace(static_cast<unsigned char>(c)) != 0;
}
bool isSpaceChar(wchar_t c)
{
    return iswspace(static_cast<wint_t>(c)) != 0;
}

template <class Ch>
bool isDigit(Ch c)
{
    return c >= Ch('0') && c <= Ch('9');
}

// Value of a hexadecimal digit of either case, or -1.
template <class Ch>
int hexValue(Ch c)
{
    if (c >= Ch('0') && c <= Ch('9'))
        return int(c - Ch('0'));
    if (c >= Ch('a') && c <= Ch('f'))
        return int(c - Ch('a')) + 10;
    if (c >= Ch('A') && c <= Ch('F'))
        return int(c - Ch('A')) + 10;
    return -1;
}

// ----- formatting -----------------------------------------------------------

// The digit count is found first so the digits can be written straight into
// place from the last one.
template <class Ch>
int formatU32(uint32_t v, Ch* out)
{
    int digits = 1;
    for (uint32_t limit = 10; digits < 10 && v >= limit; limit *= 10)
        ++digits;
    out[digits] = Ch(0);
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = Ch('0' + v % 10);
        v /= 10;
    }
    return digits;
}

template <class Ch>
int formatI32(int32_t v, Ch* out)
{
    if (v >= 0)
        return formatU32(static_cast<uint32_t>(v), out);
    *out = Ch('-');
    // The magnitude is taken as unsigned so that INT_MIN needs no special case.
    return 1 + formatU32(0u - static_cast<uint32_t>(v), out + 1);
}

template <class Ch>
int formatU64(uint64_t v, Ch* out)
{
    int n = 0;
    do {
        out[n++] = Ch('0' + v % 10);
        v /= 10;
    } while (v != 0);
    out[n] = Ch(0);
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        Ch t = out[i];
        out[i] = out[j];
        out[j] = t;
    }
    return n;
}

template <class Ch>
int formatI64(int64_t v, Ch* out)
{
    if (v >= 0)
        return formatU64(static_cast<uint64_t>(v), out);
    *out = Ch('-');
    return 1 + formatU64(0u - static_cast<uint64_t>(v), out + 1);
}

template <class Ch, class U>
int formatHex(U v, Ch* out)
{
    int digits = 1;
    while (digits < int(sizeof(U) * 2) && (v >> (4 * digits)) != 0)
        ++digits;
    out[digits] = Ch(0);
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = Ch(kHexDigits[v & 0xF]);
        v >>= 4;
    }
    return digits;
}

// ----- parsing --------------------------------------------------------------

// Positions are returned as int; a number whose text runs past INT_MAX
// characters cannot be reported and counts as no number.
inline bool positionFits(size_t pos)
{
    return pos <= static_cast<size_t>(INT_MAX);
}

// Reads white space, a sign and decimal digits into a magnitude no larger than
// maxPositive (or maxPositive + 1 after a minus sign). Returns the characters
// consumed, or 0 on failure.
template <class Ch>
int parseMagnitude(const Ch* text, bool allowMinus, uint64_t maxPositive, uint64_t* magnitude,
                   bool* negative)
{
    *magnitude = 0;
    *negative = false;
    if (!text)
        return 0;
    size_t pos = 0;
    while (isSpaceChar(text[pos]))
        ++pos;
    if (text[pos] == Ch('+')) {
        ++pos;
    } else if (allowMinus && text[pos] == Ch('-')) {
        *negative = true;
        ++pos;
    }
    if (!isDigit(text[pos]))
        return 0;
    // The limit check runs before a digit is added, so the value never passes
    // the range: below limit / 10, or equal to it with a last digit that fits.
    uint64_t limit = *negative ? maxPositive + 1 : maxPositive;
    uint64_t head = limit / 10;
    unsigned lastDigit = static_cast<unsigned>(limit % 10);
    uint64_t value = 0;
    for (; isDigit(text[pos]); ++pos) {
        unsigned d = static_cast<unsigned>(text[pos] - Ch('0'));
        if (value > head || (value == head && d > lastDigit))
            return 0;
        value = value * 10 + d;
    }
    if (!positionFits(pos))
        return 0;
    *magnitude = value;
    return static_cast<int>(pos);
}

template <class Ch, class S>
int parseSigned(const Ch* text, S* out)
{
    typedef typename std::make_unsigned<S>::type U;
    uint64_t magnitude;
    bool negative;
    int n = parseMagnitude(text, true, static_cast<uint64_t>(std::numeric_limits<S>::max()),
                           &magnitude, &negative);
    S value = 0;
    if (n != 0) {
        // Negation through the unsigned type keeps the most negative value exact.
        U bits = static_cast<U>(magnitude);
        value = static_cast<S>(negative ? U(0) - bits : bits);
    }
    if (out)
        *out = value;
    return n;
}

template <class Ch, class U>
int parseUnsigned(const Ch* text, U* out)
{
    uint64_t magnitude;
    bool negative;
    int n = parseMagnitude(text, false, static_cast<uint64_t>(std::numeric_limits<U>::max()),
                           &magnitude, &negative);
    if (out)
        *out = n != 0 ? static_cast<U>(magnitude) : U(0);
    return n;
}

template <class Ch>
int parseHex(const Ch* text, unsigned int* out)
{
    unsigned int value = 0;
    int result = 0;
    if (text) {
        size_t pos = 0;
        while (isSpaceChar(text[pos]))
            ++pos;
        size_t start = pos;
        for (int d; pos - start < 8 && (d = hexValue(text[pos])) >= 0; ++pos)
            value = (value << 4) | static_cast<unsigned int>(d);
        // No digit, or a ninth one: no number.
        if (pos == start || hexValue(text[pos]) >= 0 || !positionFits(pos))
            value = 0;
        else
            result = static_cast<int>(pos);
    }
    if (out)
        *out = value;
    return result;
}

// Decimal scaling of the mantissa. The powers 1e100 and 1e10 are applied
// stepwise and the rest from the table, so the product is the same for every
// caller; once the mantissa is zero or infinite further steps cannot change
// it, which keeps a huge exponent from looping for long.
double scaleByPowerOfTen(double m, int x)
{
    static const double kPowers[19] = {1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,
                                       1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9};
    const double kInfinity = __builtin_inf();
    if (x > 0) {
        while (x > 99 && m != 0 && m != kInfinity && m != -kInfinity) {
            m *= 1e100;
            x -= 100;
        }
        if (x > 99)
            return m;
        while (x > 9) {
            m *= 1e10;
            x -= 10;
        }
    } else {
        while (x < -99 && m != 0 && m != kInfinity && m != -kInfinity) {
            m *= 1e-100;
            x += 100;
        }
        if (x < -99)
            return m;
        while (x < -9) {
            m *= 1e-10;
            x += 10;
        }
    }
    return m * kPowers[x + 9];
}

template <class Ch>
int parseDouble(const Ch* text, double* out)
{
    double value = 0;
    int result = 0;
    if (text) {
        size_t pos = 0;
        while (isSpaceChar(text[pos]))
            ++pos;
        bool negative = false;
        if (text[pos] == Ch('+')) {
            ++pos;
        } else if (text[pos] == Ch('-')) {
            negative = true;
            ++pos;
        }
        // Digits accumulate in double precision: the fraction adds each digit
        // times a factor that shrinks tenfold, which is why 0.3 reads as
        // 0.1 * 3 and not as the nearest double to 0.3.
        double m = 0;
        double f = 0;
        bool inFraction = false;
        bool sawDigit = false;
        for (;; ++pos) {
            Ch c = text[pos];
            if (isDigit(c)) {
                double v = double(c - Ch('0'));
                if (inFraction) {
                    m = m + f * v;
                    f = f / 10;
                } else {
                    m = m * 10 + v;
                }
                sawDigit = true;
            } else if (c == Ch('.') && !inFraction) {
                inFraction = true;
                f = 0.1;
            } else {
                break;
            }
        }
        if (sawDigit) {
            if (negative)
                m = -m;
            int x = 0;
            if (text[pos] == Ch('e') || text[pos] == Ch('E')) {
                size_t e = pos + 1;
                bool negativeExponent = false;
                if (text[e] == Ch('+')) {
                    ++e;
                } else if (text[e] == Ch('-')) {
                    negativeExponent = true;
                    ++e;
                }
                if (isDigit(text[e])) {
                    // All digits are consumed; the exponent saturates, which
                    // leaves infinity or zero as the result.
                    for (; isDigit(text[e]); ++e) {
                        int d = int(text[e] - Ch('0'));
                        x = x > (INT_MAX - d) / 10 ? INT_MAX : x * 10 + d;
                    }
                    if (negativeExponent)
                        x = -x;
                    pos = e;
                }
            }
            if (positionFits(pos)) {
                value = scaleByPowerOfTen(m, x);
                result = static_cast<int>(pos);
            }
        }
    }
    if (out)
        *out = value;
    return result;
}

} // namespace

int zbx_itoa(int value, char* out) { return formatI32(value, out); }
int zbx_itow(int value, wchar_t* out) { return formatI32(value, out); }
int zbx_utoa(unsigned int value, char* out) { return formatU32(value, out); }
int zbx_utow(unsigned int value, wchar_t* out) { return formatU32(value, out); }
int zbx_i64toa(int64_t value, char* out) { return formatI64(value, out); }
int zbx_i64tow(int64_t value, wchar_t* out) { return formatI64(value, out); }
int zbx_u64toa(uint64_t value, char* out) { return formatU64(value, out); }
int zbx_u64tow(uint64_t value, wchar_t* out) { return formatU64(value, out); }
int zbx_utoa_hex(unsigned int value, char* out) { return formatHex(value, out); }
int zbx_utow_hex(unsigned int value, wchar_t* out) { return formatHex(value, out); }
int zbx_u64toa_hex(uint64_t value, char* out) { return formatHex(value, out); }
int zbx_u64tow_hex(uint64_t value, wchar_t* out) { return formatHex(value, out); }

int zbx_parse_int(const char* text, int* value) { return parseSigned(text, value); }
int zbx_wparse_int(const wchar_t* text, int* value) { return parseSigned(text, value); }
int zbx_parse_uint(const char* text, unsigned int* value) { return parseUnsigned(text, value); }
int zbx_wparse_uint(const wchar_t* text, unsigned int* value) { return parseUnsigned(text, value); }
int zbx_parse_int64(const char* text, int64_t* value) { return parseSigned(text, value); }
int zbx_wparse_int64(const wchar_t* text, int64_t* value) { return parseSigned(text, value); }
int zbx_parse_uint64(const char* text, uint64_t* value) { return parseUnsigned(text, value); }
int zbx_wparse_uint64(const wchar_t* text, uint64_t* value) { return parseUnsigned(text, value); }
int zbx_parse_hex(const char* text, unsigned int* value) { return parseHex(text, value); }
int zbx_wparse_hex(const wchar_t* text, unsigned int* value) { return parseHex(text, value); }
int zbx_parse_double(const char* text, double* value) { return parseDouble(text, value); }
int zbx_wparse_double(const wchar_t* text, double* value) { return parseDouble(text, value); }
