// Outside texts as a message quotes them, bounded.
#include "app/api/shown_text.h"

ZBStringW fcGenShownText(ZBStringW const& characters, wchar_t quote)
{
    // Made in one buffer, whatever the length of the text (a cell may be a
    // line of megabytes): four characters at most for each shown one, the
    // ellipsis, two quotes and the terminator.
    wchar_t buffer[kFCGenShownChars * 4 + 4];
    int n = 0;
    if (quote)
        buffer[n++] = quote;
    wchar_t const* chars = characters.getChars();
    int length = characters.getLength();
    int shown = length < kFCGenShownChars ? length : kFCGenShownChars;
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
