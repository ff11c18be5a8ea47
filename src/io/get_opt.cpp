// ZBGetOpt: splitting a command line, sorting arguments into options and
// plain arguments, and handing them out.
#include "io/get_opt.h"

#include <cstring>
#include <cwchar>

namespace {

// Only space and tab separate tokens, so a line feed in a command line stays part of its token.
bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// The range of a plain argument: without its enclosing double quotes when
// strip is set and it is enclosed (a lone quote is not).
void plainRange(ZBStringW const& argument, bool strip, int* start, int* count)
{
    int n = argument.getLength();
    wchar_t const* chars = argument.getChars();
    *start = 0;
    *count = n;
    // The length test keeps a single quote character from matching as both ends, which would give
    // a count of -1. Two quotes alone give an empty range: start 1, count 0.
    if (strip && n >= 2 && chars[0] == L'"' && chars[n - 1] == L'"') {
        *start = 1;
        *count = n - 2;
    }
}

// A piece of a text as a string; false when memory runs out (an empty piece
// needs none).
bool piece(wchar_t const* first, int count, ZBStringW& out)
{
    out = ZBStringW();
    out.append(first, count);
    return out.getLength() == count || count < 1;
}

// One argument of setArguments: false when memory runs out.
bool decodeArgument(void const* value, bool wide, ZBStringW& out)
{
    out = ZBStringW();
    if (!value)
        return true;
    if (wide) {
        wchar_t const* text = static_cast<wchar_t const*>(value);
        size_t n = wcslen(text);
        if (n >= INT_MAX)
            return false;
        return piece(text, static_cast<int>(n), out);
    }
    char const* bytes = static_cast<char const*>(value);
    size_t n = strlen(bytes);
    if (n >= INT_MAX)
        return false;
    if (n == 0)
        return true;
    // The expected character count is taken first, since a string shorter than that after decoding
    // is the sign that memory ran out.
    int count = zbx_utf8_count(bytes, static_cast<int>(n));
    out.setUTF8(bytes, static_cast<int>(n));
    return out.getLength() == count;
}

} // namespace

// The cursor starts at 1 because item 0 normally comes from the program name, which is not handed
// out.
ZBGetOpt::ZBGetOpt()
    : cursor(1), dashOptions(true), slashOptions(false), splitShortOptions(true), stripQuotes(true),
      consumeOptions(true)
{
}

ZBGetOpt::~ZBGetOpt()
{
    releaseItems();
}

void ZBGetOpt::releaseItems()
{
    zbDestroyTArray(items);
}

// Splits the line at blanks outside quotes. For prog -o "a b" c the arguments are prog, -o, a b
// and c, and argumentLine is -o "a b" c with its quotes kept. An empty or null line still yields
// one argument, the substitute name.
void ZBGetOpt::setCommandLine(wchar_t const* line)
{
    argv.clear();
    argumentLine = ZBStringW();
    if (!line || line[0] == 0)
        line = L"error.exe";
    size_t length = wcslen(line);
    if (length >= INT_MAX)
        return;
    int n = static_cast<int>(length);
    for (int pos = 0;;) {
        while (pos < n && isBlank(line[pos]))
            ++pos;
        if (pos == n)
            return;
        // One token stored means pos is at the start of the second, so everything from here on is
        // the raw argument text.
        if (argv.count == 1) {
            if (!piece(line + pos, n - pos, argumentLine))
                break;
            argumentLine.trimLeft();
            argumentLine.trimRight();
        }
        // A quote switches the inside-quotes state and stays in the token.
        int start = pos;
        // A quote that is never closed makes the token run to the end of the line.
        bool quoted = false;
        for (; pos < n && (quoted || !isBlank(line[pos])); ++pos) {
            if (line[pos] == L'"')
                quoted = !quoted;
        }
        int end = pos;
        // Quotes go only when they are the token's first and last characters: "a b" becomes a b,
        // while x="a b" keeps both.
        if (end - start >= 2 && line[start] == L'"' && line[end - 1] == L'"') {
            ++start;
            --end;
        }
        ZBStringW token;
        if (!piece(line + start, end - start, token) || !argv.append(token))
            break;
    }
    // Reached when memory ran out: no arguments are left rather than a shortened list.
    argv.clear();
    argumentLine = ZBStringW();
}

void ZBGetOpt::setArguments(int count, void const* const* values, bool wide)
{
    argv.clear();
    if (count < 1 || !values)
        return;
    for (int i = 0; i < count; ++i) {
        ZBStringW argument;
        if (!decodeArgument(values[i], wide, argument) || !argv.append(argument)) {
            argv.clear();
            return;
        }
    }
}

// Until the append succeeds the new item belongs to this function, so a failure has to delete it
// here; afterwards items holds it.
bool ZBGetOpt::addItem(int argIndex, ZBStringW const& argument, int start, int count, bool isOption, bool isLong)
{
    Arg* item = new Arg;
    if (!item)
        return false;
    item->argIndex = argIndex;
    item->isOption = isOption;
    item->isLong = isLong;
    bool whole = start == 0 && count == argument.getLength();
    if (whole)
        item->text = argument;
    if ((!whole && !piece(argument.getChars() + start, count, item->text)) || !items.append(item)) {
        delete item;
        return false;
    }
    return true;
}

// Rebuilds items from argv; if memory runs out, items ends up empty. With the default settings -ab
// gives the options a and b, --name gives the long option name, and /x is plain.
void ZBGetOpt::parse()
{
    releaseItems();
    bool isProtected = false;
    for (int i = 0; i < argv.count; ++i) {
        ZBStringW const& argument = argv.data[i];
        wchar_t const* chars = argument.getChars();
        int n = argument.getLength();
        bool added;
        int start, count;
        if (dashOptions && !isProtected && wcscmp(chars, L"--") == 0) {
            // "--" goes; the one argument after it is plain whatever it is.
            isProtected = true;
            continue;
        }
        if (isProtected) {
            isProtected = false;
            plainRange(argument, stripQuotes, &start, &count);
            added = addItem(i, argument, start, count, false, false);
        } else if (n <= 1) {
            added = addItem(i, argument, 0, n, false, false);
        } else if (dashOptions && chars[0] == L'-' && chars[1] == L'-') {
            added = addItem(i, argument, 2, n - 2, true, true);
        } else if ((dashOptions && chars[0] == L'-') || (slashOptions && chars[0] == L'/')) {
            if (!splitShortOptions) {
                added = addItem(i, argument, 1, n - 1, true, false);
            } else {
                added = true;
                for (int k = 1; k < n && added; ++k)
                    added = addItem(k, argument, k, 1, true, false);
            }
        } else {
            plainRange(argument, stripQuotes, &start, &count);
            added = addItem(i, argument, start, count, false, false);
        }
        if (!added) {
            releaseItems();
            return;
        }
    }
}

bool ZBGetOpt::isOptionText(ZBStringW const& text) const
{
    if (text.getLength() < 2)
        return false;
    wchar_t first = text.getChars()[0];
    return (dashOptions && first == L'-') || (slashOptions && first == L'/');
}

// The text is copied before the item is deleted. When consuming, removal moves the next item into
// position i, so the cursor stays; otherwise it has to step past. Consuming two neighbours from
// position 1 therefore reports index 1 twice.
void ZBGetOpt::handOut(int i, ZBStringW& text, int* index)
{
    Arg* item = items.data[i];
    text = item->text;
    if (index)
        *index = i;
    if (consumeOptions) {
        items.remove(item);
        delete item;
    } else {
        cursor = i + 1;
    }
}

// Plain arguments on the way are skipped but stay in items. When no option is left the cursor
// rests at the end, so nextArgument then fails too.
bool ZBGetOpt::nextOption(ZBStringW& name, int* index)
{
    name = ZBStringW();
    if (index)
        *index = -1;
    if (cursor < 0)
        return false;
    while (cursor < items.count && !items.data[cursor]->isOption)
        ++cursor;
    if (cursor >= items.count)
        return false;
    handOut(cursor, name, index);
    return true;
}

// Looks only at the item under the cursor: an option there gives false and is not skipped, which
// lets a caller tell that an option has no value.
bool ZBGetOpt::nextArgument(ZBStringW& value, int* index)
{
    value = ZBStringW();
    if (index)
        *index = -1;
    if (cursor < 0 || cursor >= items.count || items.data[cursor]->isOption)
        return false;
    handOut(cursor, value, index);
    return true;
}

// Names are compared as parse stored them, without dash or slash. Options already consumed are no
// longer found.
int ZBGetOpt::findOption(ZBStringW const& name, bool ignoreCase) const
{
    for (int i = 1; i < items.count; ++i) {
        Arg const* item = items.data[i];
        if (!item->isOption)
            continue;
        if (ignoreCase ? zbx_wcsicmp(item->text.getChars(), name.getChars()) == 0 : item->text == name)
            return i;
    }
    return -1;
}

// Leaves the option in items and sets the cursor just after it, so nextArgument can fetch its
// value. The cursor does not move when the name is not found.
bool ZBGetOpt::seekOption(ZBStringW const& name, bool ignoreCase)
{
    int i = findOption(name, ignoreCase);
    if (i < 0)
        return false;
    cursor = i + 1;
    return true;
}
