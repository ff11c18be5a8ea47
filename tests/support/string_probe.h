// Test helper: reads the block header behind a string (ZBStringW, ZBStringA,
// ZBStringU8) to check sharing, counts and capacities.
#ifndef KLV_TESTS_SUPPORT_STRING_PROBE_H
#define KLV_TESTS_SUPPORT_STRING_PROBE_H

#include <string>
#include <type_traits>

#include "base/string_core.h"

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

#endif
