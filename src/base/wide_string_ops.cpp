// ZBStringW's operations: in-place editing and trimming, extraction,
// searching, formatting, lists of strings and number text. The algorithms
// live in string_edit.h and string_core.h; these are the wide entry points.
#include "base/wide_string.h"

#include <cwchar>
#include <cwctype>
#include <utility>

#include "base/string_edit.h"
#include "base/tarray.h"
#include "base/wildcard.h"

namespace {

typedef ZBStringCore<wchar_t> Core;
typedef ZBStringEdit<wchar_t> Edit;

// Adapter that gives the bounded wide formatter the shape Core::vformat takes as its last
// argument; vformat below hands it over by name.
int wideBounded(wchar_t* buffer, int size, wchar_t const* format, va_list args)
{
    return zbx_vsnwprintf(buffer, size, format, args);
}

// Removes the zeros that end the decimals and then a point left bare; a text
// without a point ("100", "inf") stays as it is.
ZBStringW withoutTrailingZeros(ZBStringW text)
{
    wchar_t const* chars = text.getChars();
    int n = text.getLength();
    if (n == 0 || !wcschr(chars, L'.'))
        return text;
    // end is the length to keep. The loop has no lower bound because the wcschr test above proved
    // there is a point, which stops it at the latest.
    int end = n;
    while (chars[end - 1] == L'0')
        --end;
    // "2.500" keeps "2.5" and skips this step; "3.00" is down to "3." here and becomes "3". A sign
    // is not looked at, so "-0.00" gives "-0".
    if (chars[end - 1] == L'.')
        --end;
    // chars must not be read after this call, since erasing may move a shared text to a private
    // block.
    text.erase(end, n - end);
    return text;
}

} // namespace

// The core works on m_chars itself and may put another block there, a private copy or a longer
// one. A pointer taken from getChars() before this or another editing call may therefore be stale
// afterwards.
void ZBStringW::append(wchar_t const* text, int count)
{
    Core::append(m_chars, text, count);
}

int ZBStringW::insert(int pos, wchar_t ch)
{
    return Edit::insert(m_chars, pos, ch);
}

int ZBStringW::insert(int pos, wchar_t const* text)
{
    return Edit::insert(m_chars, pos, text);
}

int ZBStringW::erase(int start, int count)
{
    return Edit::erase(m_chars, start, count);
}

int ZBStringW::remove(wchar_t ch)
{
    return Edit::remove(m_chars, ch);
}

void ZBStringW::replace(wchar_t from, wchar_t to)
{
    Edit::replace(m_chars, from, to);
}

int ZBStringW::replace(wchar_t const* from, wchar_t const* to)
{
    return Edit::replace(m_chars, from, to);
}

void ZBStringW::makeUpper()
{
    // The mapping is one character to one character, so the length stays the same, and it follows
    // the C library's current locale.
    Edit::mapCase(m_chars, [](wchar_t c) { return static_cast<wchar_t>(towupper(static_cast<wint_t>(c))); });
}

void ZBStringW::makeLower()
{
    Edit::mapCase(m_chars, [](wchar_t c) { return static_cast<wchar_t>(towlower(static_cast<wint_t>(c))); });
}

void ZBStringW::reverse()
{
    Edit::reverse(m_chars);
}

void ZBStringW::trimRight()
{
    Edit::trimRight(m_chars, [](wchar_t c) { return ZBCharText<wchar_t>::isSpace(c); });
}

void ZBStringW::trimRight(wchar_t ch)
{
    Edit::trimRight(m_chars, [ch](wchar_t c) { return c == ch; });
}

void ZBStringW::trimRight(wchar_t const* chars)
{
    if (!chars || chars[0] == 0)
        return;
    Edit::trimRight(m_chars, [chars](wchar_t c) { return Edit::inSet(chars, c); });
}

void ZBStringW::trimLeft()
{
    Edit::trimLeft(m_chars, [](wchar_t c) { return ZBCharText<wchar_t>::isSpace(c); });
}

void ZBStringW::trimLeft(wchar_t ch)
{
    // With 0 turned away, the test below can never match the terminator.
    if (ch == 0)
        return;
    Edit::trimLeft(m_chars, [ch](wchar_t c) { return c == ch; });
}

void ZBStringW::trimLeft(wchar_t const* chars)
{
    if (!chars || chars[0] == 0)
        return;
    Edit::trimLeft(m_chars, [chars](wchar_t c) { return Edit::inSet(chars, c); });
}

ZBStringW ZBStringW::substring(int start, int count) const
{
    // The core returns a block carrying one reference, and the ZBStringOwned constructor adopts it
    // without raising the count. left, right, indent and join work the same way.
    return ZBStringW(ZBStringOwned(), Core::substring(m_chars, start, count));
}

ZBStringW ZBStringW::left(int n) const
{
    return ZBStringW(ZBStringOwned(), Core::left(m_chars, n));
}

ZBStringW ZBStringW::right(int n) const
{
    return ZBStringW(ZBStringOwned(), Core::right(m_chars, n));
}

ZBStringW ZBStringW::indent(int n) const
{
    return ZBStringW(ZBStringOwned(), Edit::indent(m_chars, n));
}

int ZBStringW::findLast(wchar_t ch) const
{
    return Edit::findLast(m_chars, ch);
}

int ZBStringW::findLast(wchar_t ch, int pos) const
{
    return Edit::findLast(m_chars, ch, pos);
}

int ZBStringW::findLast(wchar_t const* text, int pos) const
{
    return Edit::findLast(m_chars, text, pos);
}

int ZBStringW::findOneOf(wchar_t const* chars, int start) const
{
    return Edit::findOneOf(m_chars, chars, start);
}

int ZBStringW::countOf(wchar_t ch, int start) const
{
    return Edit::countOf(m_chars, ch, start);
}

bool ZBStringW::match(wchar_t const* pattern) const
{
    return zbWildcardMatchW(m_chars, pattern);
}

// The caller still has to call va_end, and must not read further arguments from args after this
// returns.
void ZBStringW::vformat(wchar_t const* format, va_list args)
{
    Core::vformat(m_chars, format, args, wideBounded);
}

void ZBStringW::format(wchar_t const* format, ...)
{
    va_list args;
    va_start(args, format);
    vformat(format, args);
    va_end(args);
}

void ZBStringW::format(char const* format, ...)
{
    if (!format || format[0] == 0) {
        Core::assignEmpty(m_chars);
        return;
    }
    ZBStringW wide(format);
    // An empty result has several causes. Text too long to convert or a failed allocation leaves
    // this string as it was; bytes that count as no characters go on as an empty format, which
    // empties it.
    if (wide.isEmpty()) {
        size_t bytes = strlen(format);
        // Bytes that decode to characters but gave none: no memory.
        if (bytes >= INT_MAX || zbx_utf8_count(format, static_cast<int>(bytes)) > 0)
            return;
    }
    va_list args;
    va_start(args, format);
    vformat(wide.getChars(), args);
    va_end(args);
}

ZBStringW zbFormatW(wchar_t const* format, ...)
{
    ZBStringW text;
    va_list args;
    va_start(args, format);
    // When this fails for lack of memory, text remains the empty string it started as.
    text.vformat(format, args);
    va_end(args);
    return text;
}

ZBStringW zbFloatTextW(float value, int decimals)
{
    // Widening keeps the float's exact value, so its rounding shows at high counts: 0.1f gives
    // "0.1" with 3 decimals but "0.1000000015" with 10.
    return withoutTrailingZeros(zbFormatW(L"%.*f", decimals, static_cast<double>(value)));
}

ZBStringW zbDoubleTextW(double value, int decimals)
{
    return withoutTrailingZeros(zbFormatW(L"%.*lf", decimals, value));
}

int ZBStringW::parseFirstInt() const
{
    return Edit::parseFirstInt(m_chars);
}

void ZBStringW::split(ZBTOArray<ZBStringW>& parts, wchar_t const* separators, int collapse) const
{
    Edit::splitApart(m_chars, separators, collapse, parts,
                     [](ZBTOArray<ZBStringW>& gathered, wchar_t const* first, int count) {
                         // A null piece or a failed append makes the callback return false, which
                         // reports the failure to splitApart. The temporary string owns the piece,
                         // so its reference is released even when append fails.
                         wchar_t* piece = Core::copyOf(first, count);
                         return piece && gathered.append(ZBStringW(ZBStringOwned(), piece));
                     });
}

ZBStringW ZBStringW::join(ZBStringW const* items, int itemCount, int start, int count) const
{
    return ZBStringW(ZBStringOwned(), Edit::join(m_chars, items, itemCount, start, count));
}

ZBStringW zbHexTextW(uint32_t value)
{
    // Eight digits for 32 bits, as in "ffffffff", and the terminator.
    wchar_t digits[9];
    zbx_utow_hex(value, digits);
    return ZBStringW(digits);
}

ZBStringW zbGroupDigits(wchar_t const* digits, int count, wchar_t separator)
{
    // For example, "-1234567" with ',' gives "-1,234,567".
    return ZBStringW(ZBStringOwned(), Edit::groupDigits(digits, count, separator));
}

int zbCopyToBufferW(wchar_t const* text, char* buffer, int size)
{
    if (!buffer || size < 1 || !text)
        return 0;
    size_t length = wcslen(text);
    // Keeps the cast and the added 1 within int.
    if (length < INT_MAX) {
        int count = static_cast<int>(length) + 1; // the terminator too
        if (zbx_utf8_length(text, count) <= size) {
            zbx_wcs_encode_utf8(text, count, buffer, size);
            return 1;
        }
    }
    // Too small: whole characters only, then the terminator.
    int used = 0;
    // Each character is encoded aside first, so a sequence that does not fit leaves no partial
    // bytes. "aé" needs 4 bytes with its terminator: at size 3, 'a' is stored, then 1 + 2 exceeds
    // 2 and the loop ends. Stopping there, not skipping, keeps the output a prefix of the text.
    for (size_t i = 0; i < length; ++i) {
        char sequence[6];
        int bytes = zbx_utf8_encode_char(text[i], sequence);
        if (used + bytes > size - 1)
            break;
        memcpy(buffer + used, sequence, static_cast<size_t>(bytes));
        used += bytes;
    }
    // used is at most size - 1, so this stays in bounds; with size 1 only the terminator is
    // written.
    buffer[used] = 0;
    return 0;
}
