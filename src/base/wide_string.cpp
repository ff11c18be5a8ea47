// ZBStringW: construction, assignment, concatenation and the assignment of
// UTF-8 text, over the shared string core.
#include "base/wide_string.h"

#include <cwchar>
#include <cwctype>

#include "base/narrow_string.h"
#include "base/string_edit.h"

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
