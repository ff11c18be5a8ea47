// Outside texts as a message quotes them, bounded.
#include "app/api/shown_text.h"

namespace {

// The first most characters of a text, escaped, into a string made in one
// buffer whatever the length of the text (a cell may be a line of
// megabytes): four characters at most for each shown one, the ellipsis,
// two quotes and the terminator.
template <int kMost>
ZBStringW shownChars(ZBStringW const& characters, wchar_t quote)
{
    wchar_t buffer[kMost * 4 + 4];
    int n = 0;
    if (quote)
        buffer[n++] = quote;
    wchar_t const* chars = characters.getChars();
    int length = characters.getLength();
    int shown = length < kMost ? length : kMost;
    static wchar_t const digits[] = L"0123456789abcdef";
    for (int i = 0; i < shown; ++i) {
        wchar_t c = chars[i];
        // The escapes the command line's delimiter option reads.
        wchar_t escape = c == L'\t' ? L't' : c == L'\n' ? L'n' : c == L'\r' ? L'r' : 0;
        if (escape) {
            buffer[n++] = L'\\';
            buffer[n++] = escape;
        } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            buffer[n++] = L'\\';
            buffer[n++] = L'x';
            buffer[n++] = digits[(c >> 4) & 0xF];
            buffer[n++] = digits[c & 0xF];
        } else {
            buffer[n++] = c;
        }
    }
    if (length > shown)
        buffer[n++] = L'\u2026';
    if (quote)
        buffer[n++] = quote;
    buffer[n] = 0;
    return ZBStringW(buffer);
}

} // namespace

ZBStringW fcGenShownText(ZBStringW const& characters, wchar_t quote)
{
    return shownChars<kFCGenShownChars>(characters, quote);
}

ZBStringW fcGenTypedText(ZBStringW const& characters, wchar_t quote)
{
    return shownChars<kFCGenTypedChars>(characters, quote);
}
