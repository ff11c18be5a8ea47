// ZBStringW: construction, assignment, concatenation and the in-place,
// extraction and search members, over the shared string core.
#include "base/wide_string.h"

#include <cwchar>
#include <cwctype>

#include "base/narrow_string.h"
#include "base/string_edit.h"
#include "base/tarray.h"
#include "base/wildcard.h"

namespace {

typedef ZBStringCore<wchar_t> Core;
typedef ZBStringEdit<wchar_t> Edit;

// Length of a NUL-terminated text, or -1 when it passes 32 bits.
int64_t textLength(wchar_t const* text)
{
    return Edit::argumentLength(text);
}

// A new block of exactly count + 1 slots holding the characters decoded from
// length UTF-8 bytes; null when there are none or memory runs out.
wchar_t* decodeUTF8(char const* bytes, int length)
{
    int count = zbx_utf8_count(bytes, length);
    if (count < 1)
        return nullptr;
    wchar_t* chars = Core::create(count, static_cast<int64_t>(count) + 1);
    if (!chars)
        return nullptr;
    zbx_utf8_to_wcs(bytes, length, chars, count);
    chars[count] = 0;
    return chars;
}

} // namespace

ZBStringW::ZBStringW(wchar_t const* text)
{
    if (!text || text[0] == 0)
        return;
    wchar_t* copy = Core::copyOf(text, textLength(text));
    if (copy)
        m_chars = copy;
}

ZBStringW::ZBStringW(char const* text)
{
    if (!text || text[0] == 0)
        return;
    size_t bytes = strlen(text);
    if (bytes >= INT_MAX)
        return;
    wchar_t* chars = decodeUTF8(text, static_cast<int>(bytes));
    if (chars)
        m_chars = chars;
}

ZBStringW::ZBStringW(wchar_t ch, int count)
{
    if (count < 1)
        return;
    wchar_t* chars = Core::create(count, static_cast<int64_t>(count) + 1);
    if (!chars)
        return;
    for (int i = 0; i < count; ++i)
        chars[i] = ch;
    m_chars = chars;
}

ZBStringW& ZBStringW::operator=(wchar_t const* text)
{
    if (!text || text[0] == 0) {
        Core::assignEmpty(m_chars);
        return *this;
    }
    int64_t n = textLength(text);
    if (n < 0)
        return *this;
    if (Core::isPrivate(m_chars) && getCapacity() >= n + 1) {
        // The text may lie inside this block: memmove keeps it intact.
        memmove(m_chars, text, (static_cast<size_t>(n) + 1) * sizeof(wchar_t));
        Core::data(m_chars)->length = static_cast<int32_t>(n);
        return *this;
    }
    // The old block goes only after the copy, for a text that lies in it.
    wchar_t* copy = Core::copyOf(text, n);
    if (copy)
        Core::replaceBlock(m_chars, copy);
    return *this;
}

ZBStringW operator+(ZBStringW const& a, ZBStringW const& b)
{
    return ZBStringW(ZBStringOwned(), Core::concat(a.m_chars, b.m_chars));
}

ZBStringW operator+(ZBStringW const& a, wchar_t const* s)
{
    int64_t n = s ? textLength(s) : 0;
    if (n < 0)
        return ZBStringW();
    return ZBStringW(ZBStringOwned(), Core::concatText(a.m_chars, s, static_cast<int>(n)));
}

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

void ZBStringW::setUTF8(char const* bytes, int count)
{
    if (!bytes || count < 1) {
        Core::assignEmpty(m_chars);
        return;
    }
    int n = zbx_utf8_count(bytes, count);
    if (Core::isPrivate(m_chars) && getCapacity() >= static_cast<int64_t>(n) + 1) {
        if (n > 0)
            zbx_utf8_to_wcs(bytes, count, m_chars, n);
        Core::data(m_chars)->length = n;
        m_chars[n] = 0;
        return;
    }
    wchar_t* chars = n > 0 ? decodeUTF8(bytes, count) : Core::create(0, 1);
    if (chars)
        Core::replaceBlock(m_chars, chars);
}

void ZBStringW::setUTF8(ZBStringA const& text)
{
    setUTF8(text.getChars(), text.getLength());
}

void ZBStringW::assign(ZBStringA const& text)
{
    setUTF8(text);
}

int ZBStringW::parseFirstInt() const
{
    return Edit::parseFirstInt(m_chars);
}

void ZBStringW::split(ZBTOArray<ZBStringW>& parts, wchar_t const* separators, int collapse) const
{
    if (parts.data)
        parts.clear();
    bool complete = Edit::split(m_chars, separators, collapse, [&parts](wchar_t const* first, int count) {
        wchar_t* piece = Core::copyOf(first, count);
        return piece && parts.append(ZBStringW(ZBStringOwned(), piece));
    });
    if (!complete)
        parts.clear();
}

ZBStringW ZBStringW::join(ZBStringW const* items, int itemCount, int start, int count) const
{
    return ZBStringW(ZBStringOwned(), Edit::join(m_chars, items, itemCount, start, count));
}

ZBStringW zbHexTextW(uint32_t value)
{
    wchar_t digits[9];
    zbx_utow_hex(value, digits);
    return ZBStringW(digits);
}

ZBStringW zbGroupDigits(wchar_t const* digits, int count, wchar_t separator)
{
    return ZBStringW(ZBStringOwned(), Edit::groupDigits(digits, count, separator));
}

int zbCopyToBufferW(wchar_t const* text, char* buffer, int size)
{
    if (!buffer || size < 1 || !text)
        return 0;
    size_t length = wcslen(text);
    if (length < INT_MAX) {
        int count = static_cast<int>(length) + 1; // the terminator too
        if (zbx_utf8_length(text, count) <= size) {
            zbx_wcs_encode_utf8(text, count, buffer, size);
            return 1;
        }
    }
    // Too small: whole characters only, then the terminator.
    int used = 0;
    for (size_t i = 0; i < length; ++i) {
        char sequence[6];
        int bytes = zbx_utf8_encode_char(text[i], sequence);
        if (used + bytes > size - 1)
            break;
        memcpy(buffer + used, sequence, static_cast<size_t>(bytes));
        used += bytes;
    }
    buffer[used] = 0;
    return 0;
}
