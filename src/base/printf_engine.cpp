// The system's own printf engines, narrow (bytes) and wide (32-bit
// characters). Every number a chart prints comes out of here, so the digit
// generator and its rounding are fixed digit for digit and never delegated to
// the C library. One template body serves both character widths; the public
// names are thin entry points.
//
// Output is staged in the caller's buffer and handed to the flush callback
// whenever it is full; pieces at least as long as the buffer go to the
// callback straight from where they lie. The engines allocate nothing and
// keep no state between calls.
#include "base/zbx.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "base/double_convert.h"

namespace {

// Precisions above this count as this.
const int kMaxPrecision = 510;
// Digits the digit generator can hold.
const int kDigitArea = 512;
// Text of one directive: at most 517 characters ('%+.510e'); integers need
// at most a sign, a prefix and 511 digits.
const int kTextArea = 520;

enum LengthModifier { kLengthNone, kLengthHH, kLengthH, kLengthLL };

// What differs between the two character widths: the searches of the main
// loop and the fixed texts in the engine's own character type.
template <class C>
struct EngineChars;

template <>
struct EngineChars<char> {
    typedef zbx_flush_fn Flush;
    static const char* percentOrEnd(const char* s)
    {
        const char* p = strchr(s, '%');
        return p ? p : s + strlen(s);
    }
    static size_t length(const char* s) { return strlen(s); }
    static size_t boundedLength(const char* s, size_t most) { return strnlen(s, most); }
    static const char* lowerDigits() { return "0123456789abcdef"; }
    static const char* upperDigits() { return "0123456789ABCDEF"; }
    static const char* nullText() { return "(null)"; }
    static const char* nanText(bool upper) { return upper ? "NAN" : "nan"; }
    static const char* infText(bool upper) { return upper ? "INF" : "inf"; }
    // '%c' of the narrow engine keeps the low 8 bits.
    static char character(int value) { return static_cast<char>(value & 0xFF); }
};

template <>
struct EngineChars<wchar_t> {
    typedef zbx_wflush_fn Flush;
    static const wchar_t* percentOrEnd(const wchar_t* s)
    {
        const wchar_t* p = wcschr(s, L'%');
        return p ? p : s + wcslen(s);
    }
    static size_t length(const wchar_t* s) { return wcslen(s); }
    static size_t boundedLength(const wchar_t* s, size_t most) { return wcsnlen(s, most); }
    static const wchar_t* lowerDigits() { return L"0123456789abcdef"; }
    static const wchar_t* upperDigits() { return L"0123456789ABCDEF"; }
    static const wchar_t* nullText() { return L"(null)"; }
    static const wchar_t* nanText(bool upper) { return upper ? L"NAN" : L"nan"; }
    static const wchar_t* infText(bool upper) { return upper ? L"INF" : L"inf"; }
    // '%c' of the wide engine emits the whole 32-bit value.
    static wchar_t character(int value) { return static_cast<wchar_t>(value); }
};

// The staging buffer and the flush protocol. Counts every character
// produced, whether it was stored, flushed or dropped.
template <class C>
class Sink {
public:
    typedef typename EngineChars<C>::Flush Flush;

    Sink(Flush flush, void* user, C* buffer, int capacity)
        : flush_(flush), user_(user)
    {
        // Without a usable buffer the engine only counts and never calls back.
        if (buffer && capacity > 0) {
            buffer_ = buffer;
            capacity_ = static_cast<size_t>(capacity);
        }
    }

    int64_t total() const { return total_; }

    // A piece of n characters that lie together. False when a flush stopped.
    bool piece(const C* text, size_t n)
    {
        total_ += static_cast<int64_t>(n);
        if (!buffer_)
            return true;
        if (pending_ + n <= capacity_) {
            copy(text, n);
            return true;
        }
        if (!flush_) {
            copy(text, capacity_ - pending_);
            return true;
        }
        if (pending_ > 0) {
            if (!hand(buffer_, pending_))
                return false;
            pending_ = 0;
        }
        if (n < capacity_) {
            copy(text, n);
            return true;
        }
        return hand(text, n);
    }

    // count copies of one character, each emitted as a single character:
    // a full buffer goes to the callback before the next one is stored.
    bool repeat(C ch, int64_t count)
    {
        if (count <= 0)
            return true;
        total_ += count;
        if (!buffer_)
            return true;
        while (count > 0) {
            if (pending_ == capacity_) {
                if (!flush_)
                    return true; // the rest is dropped
                if (!hand(buffer_, pending_))
                    return false;
                pending_ = 0;
            }
            size_t room = capacity_ - pending_;
            size_t n = static_cast<uint64_t>(count) < room ? static_cast<size_t>(count) : room;
            for (size_t i = 0; i < n; ++i)
                buffer_[pending_ + i] = ch;
            pending_ += n;
            count -= static_cast<int64_t>(n);
        }
        return true;
    }

    // The last flush of what is pending. False when it stopped.
    bool finish()
    {
        if (flush_ && buffer_ && pending_ > 0)
            return hand(buffer_, pending_);
        return true;
    }

private:
    void copy(const C* text, size_t n)
    {
        if (n > 0)
            memcpy(buffer_ + pending_, text, n * sizeof(C));
        pending_ += n;
    }

    // Passes text to the callback; a piece beyond the callback's signed
    // 32-bit count goes in several calls.
    bool hand(const C* text, size_t n)
    {
        while (n > 0) {
            size_t part = n < static_cast<size_t>(INT_MAX) ? n : static_cast<size_t>(INT_MAX);
            if (flush_(user_, text, static_cast<int>(part)) == 0)
                return false;
            text += part;
            n -= part;
        }
        return true;
    }

    Flush flush_;
    void* user_;
    C* buffer_ = nullptr;
    size_t capacity_ = 0;
    size_t pending_ = 0;
    int64_t total_ = 0;
};

struct Directive {
    bool left = false;  // "-", or a negative "*" width
    bool plus = false;  // "+"
    bool space = false; // " "
    bool alt = false;   // "#"
    bool zero = false;  // "0"
    int64_t width = 0;  // characters, saturating at INT_MAX
    bool hasPrecision = false;
    int precision = 0;  // 0 to kMaxPrecision
    LengthModifier length = kLengthNone;
};

// Emits a directive's text t of n characters padded to the width. With zero
// padding the sign and the "0x" prefix come before the zeros, one by one.
template <class C>
bool emitField(Sink<C>& out, const Directive& d, const C* t, size_t n, bool zeroPad, int signLength,
               int prefixLength)
{
    int64_t pad = d.width - static_cast<int64_t>(n);
    if (pad <= 0)
        return out.piece(t, n);
    if (d.left)
        return out.piece(t, n) && out.repeat(C(' '), pad);
    if (!zeroPad)
        return out.repeat(C(' '), pad) && out.piece(t, n);
    size_t head = static_cast<size_t>(signLength + prefixLength);
    for (size_t i = 0; i < head; ++i) {
        if (!out.repeat(t[i], 1))
            return false;
    }
    return out.repeat(C('0'), pad) && out.piece(t + head, n - head);
}

// Digits of an integer magnitude, built backwards so that they end at end.
// 32-bit values use 32-bit division; only "ll" values take 64-bit division.
template <class C, class U>
C* integerDigits(U value, unsigned base, const C* set, C* end)
{
    C* p = end;
    do {
        *--p = set[value % base];
        value /= base;
    } while (value != 0);
    return p;
}

// The text of d, i, o, u, x, X. Returns its start; it ends at end.
template <class C, class U>
C* integerText(U magnitude, bool negative, C conversion, const Directive& d, C* end, int* signLength,
               int* prefixLength)
{
    unsigned base = 10;
    const C* set = EngineChars<C>::lowerDigits();
    if (conversion == C('o')) {
        base = 8;
    } else if (conversion == C('x')) {
        base = 16;
    } else if (conversion == C('X')) {
        base = 16;
        set = EngineChars<C>::upperDigits();
    }
    C* p = end;
    if (!(d.hasPrecision && d.precision == 0 && magnitude == 0))
        p = integerDigits(magnitude, base, set, end);
    if (d.hasPrecision) {
        while (end - p < d.precision)
            *--p = C('0');
    }
    *signLength = 0;
    *prefixLength = 0;
    if (d.alt && conversion == C('o') && (p == end || *p != C('0')))
        *--p = C('0');
    if (d.alt && base == 16 && magnitude != 0) {
        *--p = conversion;
        *--p = C('0');
        *prefixLength = 2;
    }
    if (conversion == C('d') || conversion == C('i')) {
        C sign = negative ? C('-') : d.plus ? C('+') : d.space ? C(' ') : C(0);
        if (sign != C(0)) {
            *--p = sign;
            *signLength = 1;
        }
    }
    return p;
}

template <class C>
inline C digitChar(int value)
{
    return static_cast<C>(C('0') + value);
}

// The digit generator: digits d1 d2 ... and decpt with x ~ 0.d1d2... x 10^decpt.
// Works in double arithmetic throughout (integer digits by repeated division,
// fraction digits by repeated multiplication) and rounds half up on the
// generated digits, so only the first 15 to 17 digits are exact. digits holds
// kDigitArea characters; returns how many it produced.
template <class C>
int generateDigits(double x, int count, bool fixedMode, int* decpt, int* negative, C* digits)
{
    if (count > kMaxPrecision)
        count = kMaxPrecision;
    *negative = x < 0 ? 1 : 0;
    if (x < 0)
        x = -x;
    double whole;
    double fraction = modf(x, &whole);
    int point = 0;
    int length = 0;
    if (whole != 0) {
        // Integer digits, last to first, written backwards from the end of
        // the area and then moved to its start.
        int start = kDigitArea;
        while (whole != 0 && start > 0) {
            double quotient;
            double part = modf(whole / 10, &quotient);
            digits[--start] = digitChar<C>(zbDoubleToInt(part * 10 + 0.5));
            whole = quotient;
            ++point;
        }
        length = kDigitArea - start;
        memmove(digits, digits + start, static_cast<size_t>(length) * sizeof(C));
    } else if (fraction > 0) {
        while (fraction * 10 < 1) {
            fraction *= 10;
            --point;
        }
    }
    int64_t last = fixedMode ? static_cast<int64_t>(count) + point : count;
    *decpt = point;
    if (last < 0)
        return 0;
    while (length < last + 1 && length < kDigitArea) {
        double digit;
        fraction = modf(fraction * 10, &digit);
        digits[length++] = digitChar<C>(zbDoubleToInt(digit));
    }
    if (last >= kDigitArea)
        return kDigitArea - 1; // cut without rounding
    int result = static_cast<int>(last);
    int pos = result;
    digits[pos] = static_cast<C>(digits[pos] + 5);
    while (digits[pos] > C('9')) {
        digits[pos] = C('0');
        if (pos == 0) {
            // The carry passed the first digit: 9.99 became 10.0.
            digits[0] = C('1');
            *decpt = point + 1;
            if (fixedMode)
                ++result;
            break;
        }
        --pos;
        digits[pos] = static_cast<C>(digits[pos] + 1);
    }
    return result;
}

// Appends "e+05" style exponents: sign and at least two digits.
template <class C>
C* putExponent(C* p, C letter, int exponent)
{
    *p++ = letter;
    *p++ = exponent < 0 ? C('-') : C('+');
    unsigned magnitude = exponent < 0 ? 0u - static_cast<unsigned>(exponent) : static_cast<unsigned>(exponent);
    C tmp[12];
    C* end = tmp + 12;
    C* q = integerDigits(magnitude, 10, EngineChars<C>::lowerDigits(), end);
    if (end - q < 2)
        *--q = C('0');
    while (q < end)
        *p++ = *q++;
    return p;
}

template <class C>
C* putRun(C* p, const C* from, int count)
{
    for (int i = 0; i < count; ++i)
        *p++ = from[i];
    return p;
}

template <class C>
C* putZeros(C* p, int count)
{
    for (int i = 0; i < count; ++i)
        *p++ = C('0');
    return p;
}

// The text of e, E, f, F, g, G into text (kTextArea characters). Returns its
// length; *signLength tells whether it starts with a sign.
template <class C>
size_t doubleText(double x, C conversion, const Directive& d, C* text, int* signLength)
{
    *signLength = 0;
    if (std::isnan(x) || std::isinf(x)) {
        // Special values never carry a sign, not even with "+".
        const C* word = std::isnan(x) ? EngineChars<C>::nanText(conversion == C('F'))
                                      : EngineChars<C>::infText(conversion == C('F'));
        for (int i = 0; i < 3; ++i)
            text[i] = word[i];
        return 3;
    }
    C* p = text;
    C sign = x < 0 ? C('-') : d.plus ? C('+') : d.space ? C(' ') : C(0);
    if (sign != C(0)) {
        *p++ = sign;
        *signLength = 1;
    }
    C digits[kDigitArea];
    int decpt = 0;
    int negative = 0;
    int precision = d.hasPrecision ? d.precision : 6;

    if (conversion == C('f') || conversion == C('F')) {
        int n = generateDigits(x, precision, true, &decpt, &negative, digits);
        int fractionDigits;
        if (decpt > 0) {
            p = putRun(p, digits, decpt);
            fractionDigits = n - decpt;
        } else {
            *p++ = C('0');
            fractionDigits = 0;
        }
        if (precision > 0 || d.alt)
            *p++ = C('.');
        if (decpt > 0) {
            p = putRun(p, digits + decpt, fractionDigits);
        } else {
            int zeros = -decpt < precision ? -decpt : precision;
            p = putZeros(p, zeros);
            p = putRun(p, digits, n);
        }
        return static_cast<size_t>(p - text);
    }

    C letter = (conversion == C('E') || conversion == C('G')) ? C('E') : C('e');
    if (conversion == C('e') || conversion == C('E')) {
        int n = generateDigits(x, precision + 1, false, &decpt, &negative, digits);
        *p++ = digits[0];
        if (precision > 0 || d.alt)
            *p++ = C('.');
        p = putRun(p, digits + 1, n - 1);
        p = putExponent(p, letter, decpt - 1);
        return static_cast<size_t>(p - text);
    }

    // g, G
    if (precision == 0)
        precision = 1;
    if (x == 0) {
        *p++ = C('0');
        if (d.alt) {
            *p++ = C('.');
            p = putZeros(p, precision - 1);
        }
        return static_cast<size_t>(p - text);
    }
    int n = generateDigits(x, precision, false, &decpt, &negative, digits);
    int exponent = decpt - 1;
    int kept = n;
    if (!d.alt) {
        while (kept > 1 && digits[kept - 1] == C('0'))
            --kept;
    }
    if (exponent < -4 || exponent >= precision) {
        *p++ = digits[0];
        if (kept > 1 || d.alt)
            *p++ = C('.');
        p = putRun(p, digits + 1, kept - 1);
        p = putExponent(p, letter, exponent);
    } else if (decpt > 0) {
        p = putRun(p, digits, decpt);
        if (kept > decpt || d.alt)
            *p++ = C('.');
        if (kept > decpt)
            p = putRun(p, digits + decpt, kept - decpt);
    } else {
        *p++ = C('0');
        *p++ = C('.');
        p = putZeros(p, -decpt);
        p = putRun(p, digits, kept);
    }
    return static_cast<size_t>(p - text);
}

inline bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

// Adds a decimal digit to a count, saturating instead of overflowing.
inline int64_t accumulate(int64_t value, int digit, int64_t limit)
{
    value = value * 10 + digit;
    return value > limit ? limit : value;
}

// Stores the count of '%n' in the width its length modifier names.
void storeCount(void* target, LengthModifier length, int64_t count)
{
    if (!target)
        return;
    switch (length) {
    case kLengthHH:
        *static_cast<signed char*>(target) = static_cast<signed char>(count);
        break;
    case kLengthH:
        *static_cast<short*>(target) = static_cast<short>(count);
        break;
    case kLengthLL:
        *static_cast<long long*>(target) = static_cast<long long>(static_cast<int>(count));
        break;
    default:
        *static_cast<int*>(target) = static_cast<int>(count);
        break;
    }
}

template <class C>
int runEngine(typename EngineChars<C>::Flush flush, void* user, C* buffer, int capacity, const C* format,
              va_list* args)
{
    Sink<C> out(flush, user, buffer, capacity);
    C text[kTextArea];
    C* textEnd = text + kTextArea;
    const C* p = format;
    for (;;) {
        const C* percent = EngineChars<C>::percentOrEnd(p);
        if (percent != p && !out.piece(p, static_cast<size_t>(percent - p)))
            return -1;
        if (*percent == C(0))
            break;
        p = percent + 1;

        Directive d;
        // A lower-case letter right after "%" is a modifier or a conversion:
        // no flags, width or precision to scan.
        if (!(*p >= C('a') && *p <= C('z'))) {
            for (;; ++p) {
                if (*p == C('-'))
                    d.left = true;
                else if (*p == C('+'))
                    d.plus = true;
                else if (*p == C(' '))
                    d.space = true;
                else if (*p == C('#'))
                    d.alt = true;
                else if (*p == C('0'))
                    d.zero = true;
                else
                    break;
            }
            if (*p == C('*')) {
                int w = va_arg(*args, int);
                if (w < 0) {
                    d.left = true;
                    d.width = -static_cast<int64_t>(w);
                    if (d.width > INT_MAX)
                        d.width = INT_MAX;
                } else {
                    d.width = w;
                }
                ++p;
            } else {
                while (isDigit(static_cast<int>(*p))) {
                    d.width = accumulate(d.width, static_cast<int>(*p - C('0')), INT_MAX);
                    ++p;
                }
            }
            if (*p == C('.')) {
                ++p;
                d.hasPrecision = true;
                int64_t precision = 0;
                if (*p == C('*')) {
                    int given = va_arg(*args, int);
                    precision = given < 0 ? 0 : given;
                    ++p;
                } else {
                    while (isDigit(static_cast<int>(*p))) {
                        precision = accumulate(precision, static_cast<int>(*p - C('0')), kMaxPrecision + 1);
                        ++p;
                    }
                }
                d.precision = precision > kMaxPrecision ? kMaxPrecision : static_cast<int>(precision);
            }
        }
        if (*p == C('h')) {
            ++p;
            d.length = kLengthH;
            if (*p == C('h')) {
                ++p;
                d.length = kLengthHH;
            }
        } else if (*p == C('l')) {
            ++p;
            if (*p == C('l')) {
                ++p;
                d.length = kLengthLL;
            }
        } else if (*p == C('t') || *p == C('z')) {
            ++p;
        }

        C conversion = *p;
        if (conversion == C(0))
            break; // the format ends inside the directive
        ++p;
        // A left-justified field always pads with spaces.
        bool zeroPad = d.zero && !d.left;
        bool ok = true;
        switch (static_cast<int>(conversion)) {
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X': {
            bool isSigned = conversion == C('d') || conversion == C('i');
            int signLength = 0;
            int prefixLength = 0;
            C* start;
            if (d.length == kLengthLL) {
                uint64_t magnitude;
                bool negative = false;
                if (isSigned) {
                    long long v = va_arg(*args, long long);
                    negative = v < 0;
                    magnitude = negative ? 0ull - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
                } else {
                    magnitude = va_arg(*args, unsigned long long);
                }
                start = integerText(magnitude, negative, conversion, d, textEnd, &signLength, &prefixLength);
            } else {
                uint32_t magnitude;
                bool negative = false;
                if (isSigned) {
                    int32_t v = va_arg(*args, int);
                    if (d.length == kLengthHH)
                        v = static_cast<int8_t>(v);
                    else if (d.length == kLengthH)
                        v = static_cast<int16_t>(v);
                    negative = v < 0;
                    magnitude = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
                } else {
                    magnitude = va_arg(*args, unsigned int);
                    if (d.length == kLengthHH)
                        magnitude &= 0xFFu;
                    else if (d.length == kLengthH)
                        magnitude &= 0xFFFFu;
                }
                start = integerText(magnitude, negative, conversion, d, textEnd, &signLength, &prefixLength);
            }
            ok = emitField(out, d, start, static_cast<size_t>(textEnd - start), zeroPad && !d.hasPrecision,
                           signLength, prefixLength);
            break;
        }
        case 'c':
            text[0] = EngineChars<C>::character(va_arg(*args, int));
            ok = emitField(out, d, text, 1, false, 0, 0);
            break;
        case 's': {
            const C* s = va_arg(*args, const C*);
            size_t n;
            if (!s) {
                s = EngineChars<C>::nullText();
                n = 6;
            } else if (d.hasPrecision) {
                n = EngineChars<C>::boundedLength(s, static_cast<size_t>(d.precision));
            } else {
                n = EngineChars<C>::length(s);
            }
            ok = emitField(out, d, s, n, false, 0, 0);
            break;
        }
        case 'p': {
            // The address in full at the platform's pointer width.
            uintptr_t address = reinterpret_cast<uintptr_t>(va_arg(*args, void*));
            C* start = integerDigits(static_cast<uint64_t>(address), 16, EngineChars<C>::lowerDigits(), textEnd);
            ok = emitField(out, d, start, static_cast<size_t>(textEnd - start), zeroPad, 0, 0);
            break;
        }
        case 'n':
            storeCount(va_arg(*args, void*), d.length, out.total());
            ok = emitField(out, d, text, 0, zeroPad, 0, 0);
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G': {
            int signLength = 0;
            size_t n = doubleText(va_arg(*args, double), conversion, d, text, &signLength);
            ok = emitField(out, d, text, n, zeroPad, signLength, 0);
            break;
        }
        case '%':
            text[0] = C('%');
            ok = emitField(out, d, text, 1, false, 0, 0);
            break;
        default:
            text[0] = C('%');
            text[1] = conversion;
            ok = emitField(out, d, text, 2, false, 0, 0);
            break;
        }
        if (!ok)
            return -1;
    }
    if (!out.finish())
        return -1;
    // A count beyond the signed 32-bit result cannot be reported.
    return out.total() > INT_MAX ? -1 : static_cast<int>(out.total());
}

template <class C>
int cvtEntry(double value, int count, int fixedMode, int* decpt, int* negative, C* digits)
{
    int point = 0;
    int sign = 0;
    int n = generateDigits(value, count, fixedMode != 0, &point, &sign, digits);
    digits[n] = C(0);
    if (decpt)
        *decpt = point;
    if (negative)
        *negative = sign;
    return n;
}

} // namespace

int zbx_vcbprintf(zbx_flush_fn flush, void* user, char* buffer, int capacity, const char* format, va_list args)
{
    va_list walk;
    va_copy(walk, args);
    int result = runEngine<char>(flush, user, buffer, capacity, format, &walk);
    va_end(walk);
    return result;
}

int zbx_vcbwprintf(zbx_wflush_fn flush, void* user, wchar_t* buffer, int capacity, const wchar_t* format,
                   va_list args)
{
    va_list walk;
    va_copy(walk, args);
    int result = runEngine<wchar_t>(flush, user, buffer, capacity, format, &walk);
    va_end(walk);
    return result;
}

int zbx_cvt(double value, int count, int fixedMode, int* decpt, int* negative, char* digits)
{
    return cvtEntry(value, count, fixedMode, decpt, negative, digits);
}

int zbx_wcvt(double value, int count, int fixedMode, int* decpt, int* negative, wchar_t* digits)
{
    return cvtEntry(value, count, fixedMode, decpt, negative, digits);
}
