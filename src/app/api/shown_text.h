// How a message shows a text that came from outside (a cell of the data, a
// file name, an argument of the batch): a bounded sample, so that a message
// is short whatever the text's length, and escaped, so that no character of
// it reaches a terminal as a command. The command line's warnings and the
// generator's failure messages, as its error chart draws them, show texts
// this one way.
#ifndef KLV_APP_API_SHOWN_TEXT_H
#define KLV_APP_API_SHOWN_TEXT_H

#include "base/wide_string.h"

// Characters of a text a message shows at most.
constexpr int kFCGenShownChars = 40;

// characters as a message shows them, between quote characters when quote
// is not 0: at most kFCGenShownChars of them, then "…" where there are more;
// a tab, a line feed and a carriage return as \t, \n and \r, every other
// control character as \xHH (two lower-case digits). At most
// 4 · kFCGenShownChars + 3 characters, whatever the length of the text.
ZBStringW fcGenShownText(ZBStringW const& characters, wchar_t quote = 0);

// Characters of a text a warning asks the user to type at most (a line to
// write in place of others): the judge of a reading asks for no longer one.
constexpr int kFCGenTypedChars = 1000;

// characters as a warning asks to type them: whole (at most
// kFCGenTypedChars of them, then "…"), escaped as fcGenShownText escapes
// them.
ZBStringW fcGenTypedText(ZBStringW const& characters, wchar_t quote);

#endif
