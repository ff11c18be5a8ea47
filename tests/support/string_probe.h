// Test helper: reads the block header behind a string (ZBStringW, ZBStringA,
// ZBStringU8) to check sharing, counts and capacities, and gives strings'
// texts as standard strings.
#ifndef KLV_TESTS_SUPPORT_STRING_PROBE_H
#define KLV_TESTS_SUPPORT_STRING_PROBE_H

#include <string>
#include <type_traits>
#include <vector>

#include "base/narrow_string.h"
#include "base/string_core.h"
#include "base/tarray.h"
#include "base/wide_string.h"

template <class S>
auto zbBlockOf(S const& s)
{
    typedef std::remove_const_t<std::remove_pointer_t<decltype(s.getChars())>> T;
    return _ZBStringData<T>::fromChars(s.getChars());
}

// The reference count of the string's block.
template <class S>
int zbRefsOf(S const& s)
{
    return __atomic_load_n(&zbBlockOf(s)->refs, __ATOMIC_SEQ_CST);
}

// True when the string points at the one shared empty block.
template <class S>
bool zbIsSharedEmpty(S const& s)
{
    return zbBlockOf(s)->isSharedEmpty();
}

// The text as a standard string, for readable test failures.
inline std::wstring zbText(ZBStringBase<wchar_t> const& s)
{
    return std::wstring(s.getChars(), static_cast<size_t>(s.getLength()));
}
inline std::string zbText(ZBStringBase<char> const& s)
{
    return std::string(s.getChars(), static_cast<size_t>(s.getLength()));
}

// Each byte of s as the character of the same number (0 to 255).
inline std::wstring zbWiden(std::string const& s)
{
    std::wstring w;
    for (unsigned char c : s)
        w.push_back(static_cast<wchar_t>(c));
    return w;
}

// The texts of an array's strings, in order.
template <class S>
auto zbTexts(ZBTOArray<S> const& strings)
{
    std::vector<decltype(zbText(strings.data[0]))> texts;
    for (int i = 0; i < strings.count; ++i)
        texts.push_back(zbText(strings.data[i]));
    return texts;
}

// A private wide string holding text in a block of the given capacity.
inline ZBStringW zbWideWithCapacity(wchar_t const* text, int capacity)
{
    ZBStringW s(L'#', capacity - 1);
    s.erase(0, capacity);
    s.append(text, static_cast<int>(wcslen(text)));
    return s;
}

// A private narrow string holding text in a block of the given capacity: the
// text is written into a block of that size and its length set in the header.
inline ZBStringA zbNarrowWithCapacity(char const* text, int capacity)
{
    ZBStringA result('#', capacity - 1);
    size_t n = strlen(text);
    memcpy(const_cast<char*>(result.getChars()), text, n + 1);
    zbBlockOf(result)->length = static_cast<int32_t>(n);
    return result;
}

#endif
