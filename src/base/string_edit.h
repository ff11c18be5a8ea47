// The editing, trimming, searching and list algorithms of the strings, one
// body per algorithm for every character type; the string classes' members
// are thin entry points. Positions follow the strings' rules (negative start
// counts as 0, past the end is cut, "not found" is -1). The texts hold no NUL
// before their terminator, so the C library's NUL-terminated searches apply.
#ifndef KLV_BASE_STRING_EDIT_H
#define KLV_BASE_STRING_EDIT_H

#include <cwchar>
#include <cwctype>
#include <utility>

#include "base/string_core.h"

// The C library's NUL-terminated text functions for one character type.
template <class T>
struct ZBCharText;

template <>
struct ZBCharText<wchar_t> {
    static size_t length(wchar_t const* s) { return wcslen(s); }
    static wchar_t const* find(wchar_t const* s, wchar_t c) { return wcschr(s, c); }
    static wchar_t const* findText(wchar_t const* s, wchar_t const* t) { return wcsstr(s, t); }
    static wchar_t const* findLast(wchar_t const* s, wchar_t c) { return wcsrchr(s, c); }
    static wchar_t const* findAny(wchar_t const* s, wchar_t const* set) { return wcspbrk(s, set); }
    static bool isSpace(wchar_t c) { return iswspace(static_cast<wint_t>(c)) != 0; }
    static bool isDigit(wchar_t c) { return iswdigit(static_cast<wint_t>(c)) != 0; }
    static int parseInt(wchar_t const* s, int* value) { return zbx_wparse_int(s, value); }
};

// Narrow text is bytes: white space and digits are what the wide tests say
// of the byte taken as a signed value, so bytes from 0x80 up are neither.
template <>
struct ZBCharText<char> {
    static size_t length(char const* s) { return strlen(s); }
    static char const* find(char const* s, char c) { return strchr(s, c); }
    static char const* findText(char const* s, char const* t) { return strstr(s, t); }
    static char const* findLast(char const* s, char c) { return strrchr(s, c); }
    static char const* findAny(char const* s, char const* set) { return strpbrk(s, set); }
    static bool isSpace(char c) { return c >= 0 && iswspace(static_cast<wint_t>(c)) != 0; }
    static bool isDigit(char c) { return c >= 0 && iswdigit(static_cast<wint_t>(c)) != 0; }
    static int parseInt(char const* s, int* value) { return zbx_parse_int(s, value); }
};

template <class T>
struct ZBStringEdit {
    typedef ZBStringCore<T> Core;
    typedef ZBCharText<T> Text;

    static int length(T const* chars) { return Core::length(chars); }
    static void setLength(T* chars, int n)
    {
        Core::data(chars)->length = n;
        chars[n] = 0;
    }

    // Length of a NUL-terminated argument, or -1 when it passes 32 bits.
    static int64_t argumentLength(T const* text)
    {
        size_t n = Text::length(text);
        return n >= INT_MAX ? -1 : static_cast<int64_t>(n);
    }

    static int insert(T*& chars, int pos, T ch)
    {
        int n = length(chars);
        if (ch == 0)
            return n;
        pos = pos < 0 ? 0 : (pos > n ? n : pos);
        if (!Core::grow(chars, static_cast<int64_t>(n) + 1))
            return n;
        memmove(chars + pos + 1, chars + pos, (static_cast<size_t>(n - pos) + 1) * sizeof(T));
        chars[pos] = ch;
        return n + 1;
    }

    // A text inside the string's own block is copied into a new block, so a
    // moving reallocation cannot pull it away under the copy.
    static int insert(T*& chars, int pos, T const* text)
    {
        int n = length(chars);
        if (!text || text[0] == 0)
            return n;
        int64_t k = argumentLength(text);
        if (k < 0)
            return n;
        int64_t m = n + k;
        pos = pos < 0 ? 0 : (pos > n ? n : pos);
        if (Core::inside(chars, text)) {
            T* fresh = Core::create(m, m + 1);
            if (!fresh)
                return n;
            memcpy(fresh, chars, static_cast<size_t>(pos) * sizeof(T));
            memcpy(fresh + pos, text, static_cast<size_t>(k) * sizeof(T));
            memcpy(fresh + pos + k, chars + pos, static_cast<size_t>(n - pos) * sizeof(T));
            Core::replaceBlock(chars, fresh);
            return static_cast<int>(m);
        }
        if (!Core::grow(chars, m))
            return n;
        memmove(chars + pos + k, chars + pos, (static_cast<size_t>(n - pos) + 1) * sizeof(T));
        memcpy(chars + pos, text, static_cast<size_t>(k) * sizeof(T));
        return static_cast<int>(m);
    }

    static int erase(T*& chars, int start, int count)
    {
        int n = length(chars);
        if (start < 0)
            start = 0;
        if (start >= n)
            return n;
        if (static_cast<int64_t>(start) + count > n)
            count = n - start;
        else if (count < 1)
            return n;
        if (!Core::makePrivate(chars))
            return n;
        memmove(chars + start, chars + start + count, (static_cast<size_t>(n - start - count) + 1) * sizeof(T));
        Core::data(chars)->length = n - count;
        return n - count;
    }

    static int remove(T*& chars, T ch)
    {
        int n = length(chars);
        if (ch == 0 || n == 0 || !Core::makePrivate(chars))
            return 0;
        int kept = 0;
        for (int i = 0; i < n; ++i) {
            if (chars[i] != ch)
                chars[kept++] = chars[i];
        }
        setLength(chars, kept);
        return n - kept;
    }

    static void replace(T*& chars, T from, T to)
    {
        if (from == 0 || to == 0 || length(chars) == 0)
            return;
        T const* first = Text::find(chars, from);
        if (!first)
            return;
        int i = static_cast<int>(first - chars);
        if (!Core::makePrivate(chars))
            return;
        for (int n = length(chars); i < n; ++i) {
            if (chars[i] == from)
                chars[i] = to;
        }
    }

    static T const* search(T const* text, T const* from, int64_t m)
    {
        return m == 1 ? Text::find(text, from[0]) : Text::findText(text, from);
    }

    // Occurrences are found left to right and never overlap: the search
    // resumes behind each replacement. The occurrences are counted first so
    // that the block is sized once to the final length (exactly final + 1
    // slots, as step-by-step growth would end) and a failure to get it leaves
    // the text untouched.
    static int replace(T*& chars, T const* from, T const* to)
    {
        int n = length(chars);
        if (!from || from[0] == 0 || n == 0)
            return 0;
        // Arguments inside this string's block would move with it.
        T* ownFrom = nullptr;
        T* ownTo = nullptr;
        if (Core::inside(chars, from)) {
            ownFrom = Core::copyOf(from, argumentLength(from));
            if (!ownFrom)
                return 0;
            from = ownFrom;
        }
        if (to && Core::inside(chars, to)) {
            ownTo = Core::copyOf(to, argumentLength(to));
            if (!ownTo) {
                if (ownFrom)
                    Core::release(ownFrom);
                return 0;
            }
            to = ownTo;
        }
        int replaced = replaceOccurrences(chars, n, from, to);
        if (ownFrom)
            Core::release(ownFrom);
        if (ownTo)
            Core::release(ownTo);
        return replaced;
    }

    static int replaceOccurrences(T*& chars, int n, T const* from, T const* to)
    {
        int64_t m = argumentLength(from);
        int64_t r = to ? argumentLength(to) : 0;
        if (m < 1 || r < 0)
            return 0;
        int64_t found = 0;
        for (T const* p = search(chars, from, m); p; p = search(p + m, from, m))
            ++found;
        if (found == 0)
            return 0;
        int64_t d = r - m;
        int64_t total = n + found * d;
        if (total >= INT_MAX)
            return 0;
        if (!(d <= 0 ? Core::makePrivate(chars) : Core::grow(chars, total)))
            return 0;
        int64_t current = n;
        int64_t at = 0;
        for (int64_t k = 0; k < found; ++k) {
            int64_t i = search(chars + at, from, m) - chars;
            if (d != 0) {
                memmove(chars + i + r, chars + i + m, static_cast<size_t>(current - i - m + 1) * sizeof(T));
                current += d;
            }
            if (r > 0)
                memcpy(chars + i, to, static_cast<size_t>(r) * sizeof(T));
            at = i + r;
        }
        Core::data(chars)->length = static_cast<int32_t>(total);
        return static_cast<int>(found);
    }

    // The private copy is taken at the first character that changes.
    template <class Map>
    static void mapCase(T*& chars, Map map)
    {
        int n = length(chars);
        bool own = false;
        for (int i = 0; i < n; ++i) {
            T mapped = map(chars[i]);
            if (mapped == chars[i])
                continue;
            if (!own) {
                if (!Core::makePrivate(chars))
                    return;
                own = true;
            }
            chars[i] = mapped;
        }
    }

    static void reverse(T*& chars)
    {
        int n = length(chars);
        if (n == 0 || !Core::makePrivate(chars))
            return;
        for (int i = 0, j = n - 1; i < j; ++i, --j) {
            T c = chars[i];
            chars[i] = chars[j];
            chars[j] = c;
        }
    }

    // Removes the trailing run of characters for which removable holds.
    template <class Pred>
    static void trimRight(T*& chars, Pred removable)
    {
        int n = length(chars);
        int run = -1;
        for (int i = 0; i < n; ++i) {
            if (!removable(chars[i]))
                run = -1;
            else if (run < 0)
                run = i;
        }
        if (run < 0 || !Core::makePrivate(chars))
            return;
        setLength(chars, run);
    }

    // Removes the leading run of characters for which removable holds.
    template <class Pred>
    static void trimLeft(T*& chars, Pred removable)
    {
        int n = length(chars);
        int k = 0;
        while (k < n && removable(chars[k]))
            ++k;
        if (k == 0 || !Core::makePrivate(chars))
            return;
        memmove(chars, chars + k, (static_cast<size_t>(n - k) + 1) * sizeof(T));
        Core::data(chars)->length = n - k;
    }

    static bool inSet(T const* set, T c) { return c != 0 && Text::find(set, c) != nullptr; }

    static int findLast(T const* chars, T ch)
    {
        if (ch == 0)
            return -1;
        T const* p = Text::findLast(chars, ch);
        return p ? static_cast<int>(p - chars) : -1;
    }

    static int findLast(T const* chars, T ch, int pos)
    {
        int n = length(chars);
        if (ch == 0)
            return -1;
        int start = pos >= n ? n - 1 : pos;
        for (int i = start; i >= 0; --i) {
            if (chars[i] == ch)
                return i;
        }
        return -1;
    }

    static int findLast(T const* chars, T const* text, int pos)
    {
        if (!text || text[0] == 0)
            return -1;
        int64_t k = argumentLength(text);
        if (k < 0)
            return -1;
        int64_t start = length(chars) - k;
        if (pos < start)
            start = pos;
        for (int64_t i = start; i >= 0; --i) {
            if (memcmp(chars + i, text, static_cast<size_t>(k) * sizeof(T)) == 0)
                return static_cast<int>(i);
        }
        return -1;
    }

    static int findOneOf(T const* chars, T const* set, int start)
    {
        if (!set || set[0] == 0)
            return -1;
        if (start < 0)
            start = 0;
        if (start >= length(chars))
            return -1;
        T const* p = Text::findAny(chars + start, set);
        return p ? static_cast<int>(p - chars) : -1;
    }

    static int countOf(T const* chars, T ch, int start)
    {
        int n = length(chars);
        if (ch == 0)
            return 0;
        if (start < 0)
            start = 0;
        int count = 0;
        for (int i = start; i < n; ++i) {
            if (chars[i] == ch)
                ++count;
        }
        return count;
    }

    // Every line (up to and including a line feed, or a non-empty rest)
    // preceded by n spaces, in one block of exactly the result's length + 1.
    static T* indent(T* chars, int n)
    {
        int length = ZBStringEdit::length(chars);
        if (n < 1) {
            Core::share(chars);
            return chars;
        }
        if (length == 0)
            return Core::empty();
        int64_t lines = 0;
        for (int i = 0; i < length; ++i) {
            if (chars[i] == '\n')
                ++lines;
        }
        if (chars[length - 1] != '\n')
            ++lines;
        int64_t total = length + lines * n;
        if (total >= INT_MAX)
            return Core::empty();
        T* result = Core::create(total, total + 1);
        if (!result)
            return Core::empty();
        T* out = result;
        for (int i = 0; i < length;) {
            for (int s = 0; s < n; ++s)
                *out++ = ' ';
            do
                *out++ = chars[i];
            while (chars[i++] != '\n' && i < length);
        }
        return result;
    }

    // The items from start on, count of them, with sep between neighbours;
    // S is the string class (getChars, getLength).
    template <class S>
    static T* join(T const* sep, S const* items, int itemCount, int start, int count)
    {
        if (start < 0)
            start = 0;
        if (count < 0 || !items || start >= itemCount)
            return Core::empty();
        if (static_cast<int64_t>(start) + count > itemCount)
            count = itemCount - start;
        if (count == 0)
            return Core::empty();
        int sepLength = length(sep);
        int64_t total = static_cast<int64_t>(count - 1) * sepLength;
        for (int i = start; i < start + count; ++i)
            total += items[i].getLength();
        if (total == 0 || total >= INT_MAX)
            return Core::empty();
        T* result = Core::create(total, total + 1);
        if (!result)
            return Core::empty();
        T* out = result;
        for (int i = start; i < start + count; ++i) {
            if (i > start) {
                memcpy(out, sep, static_cast<size_t>(sepLength) * sizeof(T));
                out += sepLength;
            }
            int itemLength = items[i].getLength();
            memcpy(out, items[i].getChars(), static_cast<size_t>(itemLength) * sizeof(T));
            out += itemLength;
        }
        return result;
    }

    // The first count characters of digits grouped by threes from the right
    // with separator between the groups; a leading sign stays in front.
    static T* groupDigits(T const* digits, int count, T separator)
    {
        if (count < 1 || !digits)
            return Core::empty();
        if (count > 100)
            return orEmpty(Core::copyOf(digits, count));
        T sign = 0;
        if (digits[0] == '+' || digits[0] == '-') {
            if (count == 1)
                return orEmpty(Core::copyOf(digits, 1));
            sign = digits[0];
            ++digits;
            --count;
        }
        const int kStage = 202;
        T stage[kStage];
        int pos = kStage;
        for (int i = count - 1, inGroup = 0; i >= 0; --i) {
            if (inGroup == 3) {
                stage[--pos] = separator;
                inGroup = 0;
            }
            stage[--pos] = digits[i];
            ++inGroup;
        }
        if (sign)
            stage[--pos] = sign;
        return orEmpty(Core::copyOf(stage + pos, kStage - pos));
    }

    static T* orEmpty(T* chars) { return chars ? chars : Core::empty(); }

    // The value of the first run of decimal digits (a sign in front is not
    // part of it); 0 when there is none or it does not parse.
    static int parseFirstInt(T const* chars)
    {
        int n = length(chars);
        for (int i = 0; i < n; ++i) {
            if (Text::isDigit(chars[i])) {
                int value = 0;
                return Text::parseInt(chars + i, &value) ? value : 0;
            }
        }
        return 0;
    }

    // Cuts the text at every character of separators (null or empty: ";")
    // and hands each part to emit(first character, count); stops with false
    // as soon as emit returns false. A trailing separator gives an empty last
    // part; with collapse, a run of separators after the start counts as one.
    template <class Emit>
    static bool split(T const* chars, T const* separators, int collapse, Emit emit)
    {
        static const T kDefault[2] = {';', 0};
        if (!separators || separators[0] == 0)
            separators = kDefault;
        int n = length(chars);
        for (int pos = 0; pos <= n;) {
            if (pos == n)
                return n == 0 || emit(chars + n, 0);
            if (collapse && pos > 0) {
                while (pos < n && inSet(separators, chars[pos]))
                    ++pos;
            }
            T const* sep = Text::findAny(chars + pos, separators);
            int end = sep ? static_cast<int>(sep - chars) : n;
            if (!emit(chars + pos, end - pos))
                return false;
            pos = end + 1;
        }
        return true;
    }

    // split into an array of strings (data, count and capacity fields):
    // the pieces are gathered in an array of their own that takes parts'
    // place at the end, because the text or the separators may be held by
    // elements of parts, which must stay alive while they are read.
    // add(gathered, first, count) appends one piece and is false when
    // memory runs out, which leaves parts empty.
    template <class Array, class Add>
    static void splitApart(T const* chars, T const* separators, int collapse, Array& parts, Add add)
    {
        Array gathered;
        bool complete = split(chars, separators, collapse,
                              [&gathered, &add](T const* first, int count) { return add(gathered, first, count); });
        if (!complete)
            gathered.clear();
        std::swap(parts.data, gathered.data);
        std::swap(parts.count, gathered.count);
        std::swap(parts.capacity, gathered.capacity);
    }
};

#endif
