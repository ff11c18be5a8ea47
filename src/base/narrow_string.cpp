// ZBStringA and ZBStringU8: construction from wide text, appending and the
// substring family, over the shared string core.
#include "base/narrow_string.h"

#include <cwchar>

#include "base/wide_string.h"
#include "base/wildcard.h"

namespace {

// Most members here hand m_chars to the shared core, which manages the block; the wide-text
// conversions and the fill constructor write the bytes themselves. A conversion first measures the
// UTF-8 size, then encodes into room made for exactly that many bytes. New strings come from the
// core as a raw pointer carrying one reference, which the ZBStringOwned constructors take over.
// The variadic functions all end in a vformat member.
typedef ZBStringCore<char> Core;

int narrowBounded(char* buffer, int size, char const* format, va_list args)
{
    return zbx_vsnprintf(buffer, size, format, args);
}

} // namespace

ZBStringA::ZBStringA(ZBStringW const& text)
{
    int count = text.getLength();
    if (count == 0)
        return;
    int size = zbx_wcs_to_utf8(text.getChars(), count, nullptr, 0);
    // The extra slot is for the terminator; the sum is taken in 64 bits so that a size of INT_MAX
    // cannot overflow.
    char* bytes = Core::create(size, static_cast<int64_t>(size) + 1);
    if (!bytes)
        return;
    zbx_wcs_to_utf8(text.getChars(), count, bytes, size);
    m_chars = bytes;
}

ZBStringA::ZBStringA(char c, int count)
{
    // Must precede the cast for memset, where a negative count would become a huge size.
    if (count < 1)
        return;
    char* bytes = Core::create(count, static_cast<int64_t>(count) + 1);
    if (!bytes)
        return;
    memset(bytes, c, static_cast<size_t>(count));
    m_chars = bytes;
}

// Defined here because ZBStringU8 is still an incomplete type where the header declares this
// constructor.
ZBStringA::ZBStringA(ZBStringU8 const& other) : ZBStringBase<char>(other) {}

void ZBStringA::append(char const* bytes, int count)
{
    Core::append(m_chars, bytes, count);
}

ZBStringA ZBStringA::substring(int start, int count) const
{
    return ZBStringA(ZBStringOwned(), Core::substring(m_chars, start, count));
}

ZBStringA ZBStringA::left(int n) const
{
    return ZBStringA(ZBStringOwned(), Core::left(m_chars, n));
}

ZBStringA ZBStringA::right(int n) const
{
    return ZBStringA(ZBStringOwned(), Core::right(m_chars, n));
}

void ZBStringA::vformat(char const* format, va_list args)
{
    Core::vformat(m_chars, format, args, narrowBounded);
}

ZBStringA& ZBStringA::format(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    vformat(format, args);
    va_end(args);
    return *this;
}

ZBStringA& ZBStringA::format(wchar_t const* format, ...)
{
    char* utf8 = nullptr;
    if (format && format[0]) {
        size_t count = wcslen(format);
        // A format too long for an int count asks for INT_MAX bytes instead of passing a truncated
        // count to the measuring pass.
        int size = count < INT_MAX ? zbx_wcs_to_utf8(format, static_cast<int>(count), nullptr, 0) : INT_MAX;
        utf8 = Core::create(size, static_cast<int64_t>(size) + 1);
        // Leaves before va_start, so no va_end is owed and the old text stays.
        if (!utf8)
            return *this;
        zbx_wcs_to_utf8(format, static_cast<int>(count), utf8, size);
    }
    va_list args;
    va_start(args, format);
    vformat(utf8 ? utf8 : "", args);
    va_end(args);
    // Released only now, since vformat reads the converted format until it returns.
    if (utf8)
        Core::release(utf8);
    return *this;
}

ZBStringA zbFormatA(char const* format, ...)
{
    ZBStringA text;
    va_list args;
    va_start(args, format);
    text.vformat(format, args);
    va_end(args);
    return text;
}

bool ZBStringA::match(char const* pattern) const
{
    return zbWildcardMatch(m_chars, pattern);
}

// The same append as ZBStringA's: a source inside this string's own block
// goes to a new block, so it cannot be moved away under the copy.
ZBStringU8& ZBStringU8::append(char const* bytes, int count)
{
    Core::append(m_chars, bytes, count);
    return *this;
}

ZBStringU8& ZBStringU8::appendWide(wchar_t const* text, int count)
{
    if (!text || count < 1)
        return *this;
    int n = getLength();
    int bytes = zbx_utf8_length(text, count);
    // Growing may move the block, so the write position is taken from m_chars afterwards.
    // Appending one two-byte character to "abc" has n = 3 and bytes = 2: it fills slots 3 and 4,
    // and the terminator goes to 5.
    if (!Core::grow(m_chars, static_cast<int64_t>(n) + bytes))
        return *this;
    zbx_wcs_to_utf8(text, count, m_chars + n, bytes);
    m_chars[n + bytes] = 0;
    return *this;
}

ZBStringU8 ZBStringU8::substring(int start, int count) const
{
    return ZBStringU8(ZBStringOwned(), Core::substring(m_chars, start, count));
}

ZBStringU8 ZBStringU8::left(int n) const
{
    return ZBStringU8(ZBStringOwned(), Core::left(m_chars, n));
}

ZBStringU8 ZBStringU8::right(int n) const
{
    return ZBStringU8(ZBStringOwned(), Core::right(m_chars, n));
}

void ZBStringU8::vformat(char const* format, va_list args)
{
    Core::vformat(m_chars, format, args, narrowBounded);
}

ZBStringU8& ZBStringU8::format(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    vformat(format, args);
    va_end(args);
    return *this;
}

ZBStringU8 zbFormatU8(char const* format, ...)
{
    ZBStringU8 text;
    va_list args;
    va_start(args, format);
    // If memory runs out here, text is still the empty string and is returned as such.
    text.vformat(format, args);
    va_end(args);
    return text;
}
