// ZBGetOpt: a general command-line parser. It takes a program's arguments,
// as one command-line string or as an argument vector, sorts them into
// options and plain arguments, and hands them out in order or looks options
// up by name.
//
// Options: "-x" (a short option; "-abc" is a, b and c unless
// splitShortOptions is off), "--name" (a long option), and with slashOptions
// "/x". A "--" of its own protects the one argument after it from being read
// as an option. A plain argument enclosed in double quotes loses them while
// stripQuotes is on.
//
// Running out of memory leaves the lists empty: setCommandLine and
// setArguments leave no arguments, parse leaves no items.
#ifndef KLV_IO_GET_OPT_H
#define KLV_IO_GET_OPT_H

#include <cstddef>

#include "base/tarray.h"
#include "base/wide_string.h"

class ZBGetOpt {
public:
    // One parsed item; the parser owns it.
    struct Arg {
        int argIndex;   // index of its argument in argv; for a letter of a
                        // split short option, the letter's position in its
                        // argument
        ZBStringW text; // the option's name without its prefix, or the plain argument
        bool isOption;  // the item is an option
        bool isLong;    // the option was written with "--"

        static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
        static void operator delete(void* block) noexcept { zbx_free_hook(block); }
    };

    // Empty lists, cursor 1, settings at their defaults.
    ZBGetOpt();
    // Releases the items, the arguments and argumentLine.
    virtual ~ZBGetOpt();
    ZBGetOpt(ZBGetOpt const&) = delete;
    ZBGetOpt& operator=(ZBGetOpt const&) = delete;

    // Replaces argv by the arguments of one command line: tokens separated
    // by spaces and tabs outside double quotes; a token that starts and
    // ends with a double quote loses those two. argumentLine becomes the
    // text after the program name, trimmed. A null or empty line counts as
    // "error.exe".
    void setCommandLine(wchar_t const* line);
    // Replaces argv by count arguments: wide texts when wide is true, else
    // UTF-8 texts, decoded. A null or empty entry is an empty argument; a
    // count below 1 or null values leave no arguments. argumentLine stays.
    void setArguments(int count, void const* const* values, bool wide);
    // Rebuilds items from argv; the cursor stays where it is.
    void parse();

    // True when text has at least two characters and starts with "-" while
    // dashOptions is on, or with "/" while slashOptions is on.
    bool isOptionText(ZBStringW const& text) const;
    // Skips plain arguments from the cursor on and hands out the next
    // option: its text into name and its position in items into *index
    // (index may be null). With consumeOptions the item leaves items and the
    // cursor stays on the item after it; otherwise the cursor moves past it.
    // False, with name empty and *index -1, when no option is left.
    bool nextOption(ZBStringW& name, int* index);
    // Hands out the item at the cursor when it is a plain argument, as
    // nextOption does; false, with value empty and *index -1, when the
    // cursor is past the end or at an option.
    bool nextArgument(ZBStringW& value, int* index);
    // Position of the first option item from position 1 on whose text is
    // name (zbx_wcsicmp when ignoreCase); -1 when there is none. Never 0.
    int findOption(ZBStringW const& name, bool ignoreCase) const;
    // findOption, and when found the cursor moves just past the item.
    bool seekOption(ZBStringW const& name, bool ignoreCase);

    ZBStringW argumentLine;    // the command line after the program name, trimmed;
                               // only setCommandLine sets it
    ZBTOArray<ZBStringW> argv; // the raw arguments, the program name first
    ZBTArray<Arg*> items;      // the parsed items in argument order; owned
    int cursor;                // index in items of the next item to hand out

    bool dashOptions;       // "-" starts an option and "--" a long one (default on)
    bool slashOptions;      // "/" starts an option (default off)
    bool splitShortOptions; // "-abc" gives one option per letter (default on)
    bool stripQuotes;       // a quoted plain argument loses its quotes (default on)
    bool consumeOptions;    // handed-out items leave items (default on)

private:
    // Deletes every item.
    void releaseItems();
    // Appends a new item whose text is count characters of argument from
    // start; false when memory runs out.
    bool addItem(int argIndex, ZBStringW const& argument, int start, int count, bool isOption, bool isLong);
    // Hands out the item at position i (an option or a plain argument).
    void handOut(int i, ZBStringW& text, int* index);
};

#endif
