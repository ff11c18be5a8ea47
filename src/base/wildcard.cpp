// The wildcard matchers: one body for bytes and wide characters.
#include "base/wildcard.h"

#include <cstdint>

namespace {

inline int32_t signedValue(char c)
{
    return static_cast<signed char>(c);
}

inline int32_t signedValue(wchar_t c)
{
    return static_cast<int32_t>(c);
}

template <class T>
struct Matcher {
    // Moves p past the ']' that closes a set or a group's '}' (escaped
    // characters skipped); false when the pattern ends first.
    static bool skipTo(T const*& p, T close)
    {
        while (*p != close) {
            if (*p == 0)
                return false;
            if (*p == '\\' && *++p == 0)
                return false;
            ++p;
        }
        ++p;
        return true;
    }

    // Reads one set element at p (a character, or an escaped one) into value.
    static bool element(T const*& p, int32_t* value)
    {
        if (*p == '\\')
            ++p;
        if (*p == 0)
            return false;
        *value = signedValue(*p++);
        return true;
    }

    // p is just behind '['. True when a set element holds c; p then stands
    // behind the set's ']'. False for no hit and for a malformed set.
    static bool inSet(T const*& p, T c)
    {
        int32_t v = signedValue(c);
        if (*p == ']')
            return false; // "[]": an empty set
        for (;;) {
            if (*p == 0 || *p == ']')
                return false;
            int32_t first;
            if (!element(p, &first))
                return false;
            bool hit;
            if (*p == '-') {
                ++p;
                int32_t last;
                if (*p == ']' || !element(p, &last))
                    return false; // "[a-]" or a range cut by the pattern's end
                hit = first <= v && v <= last;
            } else {
                hit = first == v;
            }
            if (hit)
                return skipTo(p, ']');
        }
    }

    // p is just behind '{'. Takes the first alternative that equals the text
    // at t: stores the characters it covers, moves p behind the '}' and
    // returns true. False when none does or the group is malformed.
    static bool group(T const*& p, T const* t, int64_t* covered)
    {
        for (;;) {
            T const* s = t;
            bool equal = true;
            while (*p != ',' && *p != '}') {
                if (*p == 0)
                    return false;
                if (*p == '\\' && *++p == 0)
                    return false;
                if (equal) {
                    if (*s != 0 && *s == *p)
                        ++s;
                    else
                        equal = false;
                }
                ++p;
            }
            if (equal) {
                *covered = s - t;
                return skipTo(p, '}');
            }
            if (*p == '}')
                return false;
            ++p;
        }
    }

    // How a run of the pattern up to its next star ends.
    enum class Outcome { Fail, Match, Star };

    // The pattern after the text is used up: stars and groups match nothing
    // here and are skipped; anything else fails.
    static bool matchesNothing(T const* p)
    {
        for (;;) {
            if (*p == '*') {
                ++p;
            } else if (*p == '{') {
                ++p;
                if (!skipTo(p, '}'))
                    return false;
            } else {
                return *p == 0;
            }
        }
    }

    // Matches the text at t against the pattern at p up to the pattern's
    // next star. Star: t and p stand there, with text left; *grouped tells
    // whether a group was passed. Match and Fail: the whole match's result.
    static Outcome segment(T const*& t, T const*& p, bool* grouped)
    {
        while (*t) {
            T q = *p;
            if (q == '*')
                return Outcome::Star;
            if (q == '[') {
                ++p;
                if (!inSet(p, *t))
                    return Outcome::Fail;
                ++t;
            } else if (q == '{') {
                ++p;
                int64_t covered = 0;
                if (!group(p, t, &covered))
                    return Outcome::Fail;
                t += covered;
                *grouped = true;
            } else {
                if (q == '\\' && *++p == 0)
                    return Outcome::Fail;
                if (q != '?' && *p != *t)
                    return Outcome::Fail;
                ++p;
                ++t;
            }
            if (*p == 0)
                return *t == 0 ? Outcome::Match : Outcome::Fail;
        }
        return matchesNothing(p) ? Outcome::Match : Outcome::Fail;
    }

    // The match of a non-empty text against a non-empty pattern. A star
    // lets the run after it start at any later text position; whether the
    // rest of the pattern matches from the next star on only gets less
    // likely the later that star is reached. So each star is settled for
    // good by the earliest position at which the run after it reaches the
    // next star: without groups every run has a fixed length and the first
    // start that gets through is that one; with groups all starts are tried.
    // No star is ever taken back, and the cost stays polynomial.
    static bool matchFrom(T const* t, T const* p)
    {
        bool grouped = false;
        Outcome outcome = segment(t, p, &grouped);
        while (outcome == Outcome::Star) {
            while (*p == '*')
                ++p;
            // With nothing but stars and groups left, the end of the text
            // matches in any case.
            if (matchesNothing(p))
                return true;
            T const* bestT = nullptr;
            T const* bestP = nullptr;
            for (T const* s = t; *s; ++s) {
                T const* ts = s;
                T const* ps = p;
                grouped = false;
                Outcome o = segment(ts, ps, &grouped);
                if (o == Outcome::Match)
                    return true;
                if (o == Outcome::Star && (!bestT || ts < bestT)) {
                    bestT = ts;
                    bestP = ps;
                    if (!grouped)
                        break;
                }
            }
            if (!bestT)
                return false;
            t = bestT;
            p = bestP;
        }
        return outcome == Outcome::Match;
    }

    static bool match(T const* text, T const* pattern)
    {
        if (!pattern || *pattern == 0)
            return true;
        if (!text || *text == 0)
            return false;
        return matchFrom(text, pattern);
    }
};

} // namespace

bool zbWildcardMatch(char const* text, char const* pattern)
{
    return Matcher<char>::match(text, pattern);
}

bool zbWildcardMatchW(wchar_t const* text, wchar_t const* pattern)
{
    return Matcher<wchar_t>::match(text, pattern);
}
