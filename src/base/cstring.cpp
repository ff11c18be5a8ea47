// C-level functions on NUL-terminated narrow and wide strings: comparison
// without regard to case, in-place case conversion and copies. Narrow and
// wide twins share one template body; the character traits say how a
// character becomes the signed value that is mapped and compared.
#include "base/zbx.h"

#include <cstring>
#include <cwchar>
#include <cwctype>

#include "base/checked_size.h"

namespace {

template <class C>
struct CaseChars;

// Narrow characters are signed bytes: sign-extended before mapping and the
// mapped value cut back to a signed byte, so bytes from 0x80 up map to
// themselves and order before all ASCII characters.
template <>
struct CaseChars<char> {
    static int32_t value(char c) { return static_cast<signed char>(c); }
    static int32_t upper(int32_t v) { return static_cast<signed char>(towupper(static_cast<wint_t>(v))); }
    static int32_t lower(int32_t v) { return static_cast<signed char>(towlower(static_cast<wint_t>(v))); }
    static char store(int32_t v) { return static_cast<char>(v); }
};

template <>
struct CaseChars<wchar_t> {
    static int32_t value(wchar_t c) { return static_cast<int32_t>(c); }
    static int32_t upper(int32_t v) { return static_cast<int32_t>(towupper(static_cast<wint_t>(v))); }
    static int32_t lower(int32_t v) { return static_cast<int32_t>(towlower(static_cast<wint_t>(v))); }
    static wchar_t store(int32_t v) { return static_cast<wchar_t>(v); }
};

// Compares at most limit characters (bounded) or up to the terminator.
template <class C>
int caseCompare(const C* a, const C* b, size_t limit, bool bounded)
{
    typedef CaseChars<C> T;
    for (size_t i = 0; !bounded || i < limit; ++i) {
        int32_t x = T::value(a[i]);
        int32_t y = T::value(b[i]);
        if (x == 0 || y == 0) {
            if (x == y)
                return 0;
            return x != 0 ? 1 : -1;
        }
        if (x == y)
            continue;
        x = T::upper(x);
        y = T::upper(y);
        if (x == y)
            continue;
        x = T::lower(x);
        y = T::lower(y);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

template <class C>
C* mapCase(C* text, bool toUpper)
{
    typedef CaseChars<C> T;
    for (C* p = text; *p != C(0); ++p) {
        int32_t v = T::value(*p);
        *p = T::store(toUpper ? T::upper(v) : T::lower(v));
    }
    return text;
}

template <class C>
C* duplicate(const C* text, size_t length)
{
    if (!text)
        return nullptr;
    size_t bytes;
    if (length >= static_cast<size_t>(INT64_MAX) || !zbBlockSize(static_cast<int64_t>(length) + 1, sizeof(C), 0, &bytes))
        return nullptr;
    C* copy = static_cast<C*>(zbx_malloc_hook(bytes));
    if (copy)
        memcpy(copy, text, bytes);
    return copy;
}

} // namespace

int zbx_wcsicmp(const wchar_t* a, const wchar_t* b)
{
    return caseCompare(a, b, 0, false);
}

int zbx_wcsnicmp(const wchar_t* a, const wchar_t* b, size_t n)
{
    return caseCompare(a, b, n, true);
}

int zbx_stricmp(const char* a, const char* b)
{
    return caseCompare(a, b, 0, false);
}

int zbx_strnicmp(const char* a, const char* b, size_t n)
{
    return caseCompare(a, b, n, true);
}

wchar_t* zbx_wcslwr(wchar_t* text)
{
    return mapCase(text, false);
}

wchar_t* zbx_wcsupr(wchar_t* text)
{
    return mapCase(text, true);
}

char* zbx_strlwr(char* text)
{
    return mapCase(text, false);
}

char* zbx_strupr(char* text)
{
    return mapCase(text, true);
}

char* zbx_strdup(const char* text)
{
    return duplicate(text, text ? strlen(text) : 0);
}

wchar_t* zbx_wcsdup(const wchar_t* text)
{
    return duplicate(text, text ? wcslen(text) : 0);
}
