// ZBStringA's editing, searching, list, UTF-8 and number-text operations and
// the nine of them that ZBStringU8 shares. The algorithms live in
// string_edit.h and string_core.h, one body for both character types; these
// are the narrow entry points, with the narrow rules: case mapping and white
// space stop below 0x80, so a UTF-8 sequence is never changed by them.
#include "base/narrow_string.h"

#include <cctype>
#include <cwchar>

#include "base/cs_list.h"
#include "base/string_edit.h"
#include "base/tarray.h"

namespace {

typedef ZBStringCore<char> Core;
typedef ZBStringEdit<char> Edit;
typedef ZBCharText<char> Text;

char upperByte(char c)
{
    return c >= 0 ? static_cast<char>(toupper(c)) : c;
}

char lowerByte(char c)
{
    return c >= 0 ? static_cast<char>(tolower(c)) : c;
}

// The trims behind both narrow classes.
void trimRightSet(char*& chars, char const* set)
{
    if (set && set[0])
        Edit::trimRight(chars, [set](char c) { return Edit::inSet(set, c); });
}

void trimRightByte(char*& chars, char ch)
{
    if (ch != 0)
        Edit::trimRight(chars, [ch](char c) { return c == ch; });
}

void trimRightSpace(char*& chars)
{
    Edit::trimRight(chars, [](char c) { return Text::isSpace(c); });
}

void trimLeftSet(char*& chars, char const* set)
{
    if (set && set[0])
        Edit::trimLeft(chars, [set](char c) { return Edit::inSet(set, c); });
}

void trimLeftByte(char*& chars, char ch)
{
    if (ch != 0)
        Edit::trimLeft(chars, [ch](char c) { return c == ch; });
}

void trimLeftSpace(char*& chars)
{
    Edit::trimLeft(chars, [](char c) { return Text::isSpace(c); });
}

// Removes the zeros that end the decimals and then a point left bare, in one
// cut; a text without a point ("100", "inf") stays as it is.
ZBStringA withoutTrailingZeros(ZBStringA const& text)
{
    char const* chars = text.getChars();
    int n = text.getLength();
    if (n == 0 || !strchr(chars, '.'))
        return text;
    int end = n;
    while (chars[end - 1] == '0')
        --end;
    if (chars[end - 1] == '.')
        --end;
    return text.left(end);
}

// Length of the UTF-8 sequence that starts at text[0], as far as its bytes
// are there: a lead byte and the continuation bytes that follow it, up to
// the length the lead byte announces. A stray continuation byte or an
// invalid lead byte stands alone.
int sequenceLength(unsigned char const* text)
{
    unsigned char lead = text[0];
    int announced = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : lead < 0xFC ? 5 : lead < 0xFE ? 6 : 1;
    int k = 1;
    while (k < announced && (text[k] & 0xC0) == 0x80)
        ++k;
    return k;
}

} // namespace

// --- ZBStringA: editing in place ------------------------------------------------

ZBStringA& ZBStringA::makeUpper()
{
    Edit::mapCase(m_chars, upperByte);
    return *this;
}

ZBStringA& ZBStringA::makeLower()
{
    Edit::mapCase(m_chars, lowerByte);
    return *this;
}

int ZBStringA::replace(char from, char to)
{
    Edit::replace(m_chars, from, to);
    return 0;
}

int ZBStringA::replace(char const* find, char const* with)
{
    return Edit::replace(m_chars, find, with);
}

int ZBStringA::remove(char c)
{
    return Edit::remove(m_chars, c);
}

int ZBStringA::insert(int position, char c)
{
    return Edit::insert(m_chars, position, c);
}

int ZBStringA::insert(int position, char const* text)
{
    return Edit::insert(m_chars, position, text);
}

int ZBStringA::erase(int start, int count)
{
    return Edit::erase(m_chars, start, count);
}

ZBStringA& ZBStringA::reverse()
{
    Edit::reverse(m_chars);
    return *this;
}

ZBStringA& ZBStringA::trimRight(char const* set)
{
    trimRightSet(m_chars, set);
    return *this;
}

ZBStringA& ZBStringA::trimRight(char c)
{
    trimRightByte(m_chars, c);
    return *this;
}

ZBStringA& ZBStringA::trimRight()
{
    trimRightSpace(m_chars);
    return *this;
}

ZBStringA& ZBStringA::trimLeft(char const* set)
{
    trimLeftSet(m_chars, set);
    return *this;
}

ZBStringA& ZBStringA::trimLeft(char c)
{
    trimLeftByte(m_chars, c);
    return *this;
}

ZBStringA& ZBStringA::trimLeft()
{
    trimLeftSpace(m_chars);
    return *this;
}

// --- ZBStringA: searching ---------------------------------------------------------

int ZBStringA::findLast(char c) const
{
    return Edit::findLast(m_chars, c);
}

int ZBStringA::findLast(char c, int position) const
{
    return Edit::findLast(m_chars, c, position);
}

int ZBStringA::findLast(char const* text, int position) const
{
    return Edit::findLast(m_chars, text, position);
}

int ZBStringA::findOneOf(char const* set, int start) const
{
    return Edit::findOneOf(m_chars, set, start);
}

int ZBStringA::countOf(char c, int start) const
{
    return Edit::countOf(m_chars, c, start);
}

// --- ZBStringA: lists of strings ----------------------------------------------------

void ZBStringA::split(ZBTOArray<ZBStringA>& parts, char const* separators, int collapse) const
{
    Edit::splitApart(m_chars, separators, collapse, parts,
                     [](ZBTOArray<ZBStringA>& gathered, char const* first, int count) {
                         char* piece = Core::copyOf(first, count);
                         return piece && gathered.append(ZBStringA(ZBStringOwned(), piece));
                     });
}

void ZBStringA::split(CSList<ZBStringA>& parts, char const* separators, int collapse) const
{
    // Gathered apart, as the array form is: this string or the separators
    // may be items of the list, which Clear would release before they are
    // read. The list keeps its capacity.
    CSList<ZBStringA> gathered;
    bool complete = Edit::split(m_chars, separators, collapse, [&gathered](char const* first, int count) {
        char* piece = Core::copyOf(first, count);
        return piece && gathered.Add(ZBStringA(ZBStringOwned(), piece));
    });
    parts.Clear();
    if (complete && !parts.InsertRange(0, gathered))
        parts.Clear();
}

ZBStringA ZBStringA::join(ZBStringA const* items, int itemCount, int start, int count) const
{
    return ZBStringA(ZBStringOwned(), Edit::join(m_chars, items, itemCount, start, count));
}

ZBStringA ZBStringA::indent(int n) const
{
    return ZBStringA(ZBStringOwned(), Edit::indent(m_chars, n));
}

// --- ZBStringA: UTF-8 normalising -----------------------------------------------------

// The bytes are decoded into a temporary block of characters first, so the
// source may be this string's own text while its block is reused or replaced.
ZBStringA& ZBStringA::setUTF8(char const* bytes, int length)
{
    int count = bytes && length > 0 ? zbx_utf8_count(bytes, length) : 0;
    size_t blockBytes = 0;
    wchar_t* decoded = nullptr;
    if (count > 0 && zbBlockSize(count, sizeof(wchar_t), 0, &blockBytes))
        decoded = static_cast<wchar_t*>(zbx_realloc_hook(nullptr, blockBytes));
    if (!decoded) {
        Core::replaceBlock(m_chars, Core::empty());
        return *this;
    }
    zbx_utf8_to_wcs(bytes, length, decoded, count);
    int n = zbx_wcs_to_utf8(decoded, count, nullptr, 0);
    char* target = m_chars;
    bool reuse = Core::isPrivate(m_chars) && getCapacity() >= static_cast<int64_t>(n) + 1;
    if (!reuse)
        target = Core::create(n, static_cast<int64_t>(n) + 1);
    if (target) {
        zbx_wcs_to_utf8(decoded, count, target, n);
        Core::data(target)->length = n;
        target[n] = 0;
        if (!reuse)
            Core::replaceBlock(m_chars, target);
    } else {
        Core::replaceBlock(m_chars, Core::empty());
    }
    zbx_free_hook(decoded);
    return *this;
}

ZBStringA& ZBStringA::setUTF8(ZBStringA const& other)
{
    return setUTF8(other.getChars(), other.getLength());
}

int ZBStringA::parseFirstInt() const
{
    return Edit::parseFirstInt(m_chars);
}

// --- Narrow number text ----------------------------------------------------------------

ZBStringA zbFloatTextA(float value, int decimals)
{
    ZBStringA text;
    text.format(L"%.*f", decimals, static_cast<double>(value));
    return withoutTrailingZeros(text);
}

ZBStringA zbDoubleTextA(double value, int decimals)
{
    ZBStringA text;
    text.format(L"%.*lf", decimals, value);
    return withoutTrailingZeros(text);
}

ZBStringA zbHexTextA(uint32_t value)
{
    char digits[9];
    int n = zbx_utoa_hex(value, digits);
    return ZBStringA(ZBStringOwned(), Edit::orEmpty(Core::copyOf(digits, n)));
}

ZBStringA zbGroupDigitsA(char const* digits, int length, char separator)
{
    return ZBStringA(ZBStringOwned(), Edit::groupDigits(digits, length, separator));
}

bool zbCopyToBuffer(char const* text, char* buffer, int size)
{
    if (!text || !buffer || size < 1)
        return false;
    size_t length = strnlen(text, static_cast<size_t>(size));
    if (length < static_cast<size_t>(size)) {
        memcpy(buffer, text, length + 1);
        return true;
    }
    // Too small: whole sequences only, then the terminator.
    unsigned char const* bytes = reinterpret_cast<unsigned char const*>(text);
    int used = 0;
    for (;;) {
        int k = sequenceLength(bytes + used);
        if (used + k > size - 1)
            break;
        used += k;
    }
    memcpy(buffer, text, static_cast<size_t>(used));
    buffer[used] = 0;
    return false;
}

// --- ZBStringU8: the shared members --------------------------------------------------

ZBStringU8& ZBStringU8::trimRight(char const* set)
{
    trimRightSet(m_chars, set);
    return *this;
}

ZBStringU8& ZBStringU8::trimRight(char c)
{
    trimRightByte(m_chars, c);
    return *this;
}

ZBStringU8& ZBStringU8::trimRight()
{
    trimRightSpace(m_chars);
    return *this;
}

ZBStringU8& ZBStringU8::trimLeft(char const* set)
{
    trimLeftSet(m_chars, set);
    return *this;
}

ZBStringU8& ZBStringU8::trimLeft(char c)
{
    trimLeftByte(m_chars, c);
    return *this;
}

ZBStringU8& ZBStringU8::trimLeft()
{
    trimLeftSpace(m_chars);
    return *this;
}

int ZBStringU8::findLast(char const* text, int position) const
{
    return Edit::findLast(m_chars, text, position);
}

int ZBStringU8::replace(char from, char to)
{
    Edit::replace(m_chars, from, to);
    return 0;
}

int ZBStringU8::replace(char const* find, char const* with)
{
    return Edit::replace(m_chars, find, with);
}
