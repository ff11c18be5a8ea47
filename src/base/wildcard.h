// Shell-style wildcard matching of a NUL-terminated text against a pattern,
// for 8-bit and for wide text. Every comparison is exact and case-sensitive;
// characters compare as signed values (bytes as signed 8-bit). The narrow
// matcher knows nothing of UTF-8: a multi-byte sequence is several characters.
//
// Pattern syntax:
//   *      any run of characters, the empty run included
//   ?      exactly one character
//   [...]  one character of the set: single characters and ranges a-z
//          (inclusive; a range whose first end is above its last matches
//          nothing); a backslash makes the next character a plain element;
//          no negation; "[]" is an empty set, which matches nothing
//   \c     the character c itself
//   {a,b}  the first literal alternative that equals the text at this point,
//          then the rest of the pattern; no equal alternative fails the match;
//          when the text is used up a group is skipped
// A null or empty pattern matches every text; an empty text matches no other
// pattern, not even "*". Stars are settled one after another without
// recursion (see wildcard.cpp): the cost grows with the text length times
// the pattern length, never exponentially.
#ifndef KLV_BASE_WILDCARD_H
#define KLV_BASE_WILDCARD_H

bool zbWildcardMatch(char const* text, char const* pattern);
bool zbWildcardMatchW(wchar_t const* text, wchar_t const* pattern);

#endif
