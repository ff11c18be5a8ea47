// The generator's failure record and its message texts.
//
// The generator API object does not stop at its first error: it records the
// error here and hands a status back to its caller. One failure is kept, the
// first since the object was made or last cleared; later recordings change
// nothing and return the first code. FCGenFailures holds the state and
// declares the recording operations; FCGCmdsFailures supplies the messages.
// The batch interface makes the one FCGCmdsFailures of a batch run and owns
// it; the generator and nested batches only point at it.
#ifndef KLV_APP_API_GEN_FAILURES_H
#define KLV_APP_API_GEN_FAILURES_H

#include <cstddef>
#include <cstdint>

#include "base/wide_string.h"
#include "base/zbx.h"

class FCGenFailures {
public:
    bool quiet;        // failures are recorded but reported as success; exports deliver no data
    bool debug;        // failures are reported as success; exports deliver an error chart
    int32_t code;      // code of the recorded failure; 0 while none is recorded
    ZBStringW message; // message of the recorded failure; empty while none is recorded
    ZBStringW shown;   // the message as the error chart shows it: every outside text it quotes (a file
                       //   name, a format name, a directory) cut and escaped by fcGenShownText, so that
                       //   its length is bounded; empty while none is recorded
    int32_t status;    // copy of code, returned by callers while a failure is recorded; 0 after clear
    bool outOfMemory;  // the recorded failure is memory running out for an output, a request's lines or a
                       //   command's argument (the three out-of-memory recordings); false after clear
    bool undelivered;  // the last export delivered nothing its mode stands for (debug: the error chart
                       //   could not be made or written; quiet: the file could be neither emptied nor
                       //   removed): the batch answers that export with the recorded failure; cleared by
                       //   the batch before each command and by clear
    int32_t blobCode;      // the failure the BatchCommands blob that just ran answers: the first one a
                           //   command of it answered (in the normal mode, or in the quiet or debug mode
                           //   where it delivered nothing), whatever the blob's later commands did to the
                           //   record (a ClearAll, a failure recorded after that one); 0 for none; set by
                           //   the blob's batch as it ends, cleared by the batch before each command and
                           //   by clear
    ZBStringW blobMessage; // the message of that failure; empty with blobCode 0
    wchar_t const* making; // what the running command makes ("picture", "SVG document"...), as a
                           //   failure for its budget names it; static text; null while it makes no
                           //   chart; set by the exports, cleared by the batch before each command
    bool copying;          // the running command copies the cached chart (of making) to its file or its
                           //   answer: a failure for memory or the budget is the copy's, not the
                           //   chart's; set by the exports, cleared with making

    // Both flags off, nothing recorded.
    FCGenFailures();
    virtual ~FCGenFailures();
    FCGenFailures(FCGenFailures const&) = delete;
    FCGenFailures& operator=(FCGenFailures const&) = delete;

    // Made and released through the allocation hooks; a failed allocation
    // makes the new-expression give null.
    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // The recording operations. Each records its code with its message unless
    // a failure is already recorded, and returns what the failing generator
    // operation returns to its own caller: the first recorded code, except
    // that the recording that stores it returns 0 while quiet or debug is set.
    // Once the command's budget has passed, every failure that follows is
    // the budget's (the work after it fails for want of memory, whatever a
    // writer or a lookup then reports): those below that name no memory
    // record code 11 as setOutOfMemory does for what is being made
    // (making), or as setRequestOutOfMemory where nothing is.
    //
    // code with a message chosen by the code alone.
    virtual int setError(int code) = 0;
    // code with a message carrying text (a file name, a directory, a format
    // name).
    virtual int setErrorText(int code, ZBStringW const& text) = 0;
    // code with a message carrying text, its advice replaced by cause (what
    // stands at a path and why); as setErrorText when cause is empty.
    virtual int setErrorCause(int code, ZBStringW const& text, ZBStringW const& cause) = 0;
    // code with a message carrying number.
    virtual int setErrorNumber(int code, int number) = 0;
    // Code 18: the data file could not be imported; the message names the
    // file and says why (cause, a text of the program's own).
    virtual int setImportError(ZBStringW const& file, ZBStringW const& cause) = 0;
    // Code 4: a value index out of range.
    virtual int setValueIndexError(int series, int value, int count) = 0;
    // Code 5: a category index out of range.
    virtual int setCategoryIndexError(int category, int count) = 0;
    // Code 11 for an output that could not be made for want of memory:
    // the message names what was being made (made: "movie", "picture",
    // "SVG document", "PDF document") and ends in ": out of memory"; while
    // copying is set, it names the copy of the cached one.
    virtual int setOutOfMemory(wchar_t const* made) = 0;
    // Code 11 for a request whose argument lines found no memory: "Internal
    // Error while reading the request: out of memory".
    virtual int setRequestOutOfMemory() = 0;
    // Code 11 for a command that found no memory to keep its whole argument
    // (and so kept the value it had): the message names what was being set
    // (set: "title", "categories", "Y values", ...) and ends in ": out of
    // memory".
    virtual int setSettingOutOfMemory(wchar_t const* set) = 0;
    // Code 1 for a BatchCommands blob whose count line is a number beyond
    // what a count holds (at most maxBytes): "Blob count out of range: a
    // blob holds at most maxBytes bytes".
    virtual int setBlobCountError(int maxBytes) = 0;
    // Code 1 for a batch that would run nested deeper than maxDepth:
    // "BatchCommands nested more than maxDepth deep".
    virtual int setNestingError(int maxDepth) = 0;

    // Forgets the recorded failure; the flags stay.
    void clear();

protected:
    // The common body of the recording operations: stores code, the
    // message and the message as shown (the message itself when it quotes
    // no outside text), unless a failure is already recorded, and returns
    // as above.
    int record(int code, ZBStringW const& message, ZBStringW const& shownMessage);
    int record(int code, ZBStringW const& message) { return record(code, message, message); }
    // record of code 11 with the message, marking the failure as memory
    // running out (outOfMemory).
    int recordOutOfMemory(ZBStringW const& message);
};

// The failure record of the batch interface, with the system's messages.
class FCGCmdsFailures : public FCGenFailures {
public:
    FCGCmdsFailures() {}
    ~FCGCmdsFailures() override;

    int setError(int code) override;
    int setErrorText(int code, ZBStringW const& text) override;
    int setErrorCause(int code, ZBStringW const& text, ZBStringW const& cause) override;
    int setErrorNumber(int code, int number) override;
    int setImportError(ZBStringW const& file, ZBStringW const& cause) override;
    int setValueIndexError(int series, int value, int count) override;
    int setCategoryIndexError(int category, int count) override;
    int setOutOfMemory(wchar_t const* made) override;
    int setRequestOutOfMemory() override;
    int setSettingOutOfMemory(wchar_t const* set) override;
    int setBlobCountError(int maxBytes) override;
    int setNestingError(int maxDepth) override;

    // Whether a failure is yet to be recorded (none is). When so, the chart
    // budget that runs ends first: the failure ends the work it bounded,
    // and the message is built in memory the budget would refuse.
    bool takesFailure();
    // Whether the running command's budget, or the last one that ran, has
    // passed: the failure then is the budget's.
    static bool budgetPassed();
    // Records code 11 for the passed budget: what is being made (making),
    // or copied from the cache (copying), with the budget's words, else
    // the request's.
    int recordBudget();

    // The message builders. A code that a builder does not list gets
    // "Unknown error (code)", the argument being ignored.
    //
    // Codes with a fixed text: 11, 12, 13, 14, 23, 24.
    static ZBStringW messageFor(int code);
    // Codes whose text carries a name: 6, 7, 8, 9, 10 ("Empty Filename" for
    // an empty text), 18 (the data file's name, ": " and why it could not
    // be imported, as the generator gives it), 20, 21, 22, 26, 28.
    static ZBStringW messageForText(int code, ZBStringW const& text);
    // The code-18 text: "Data Import from text file failed: ", the file's
    // name, ": " and cause.
    static ZBStringW importMessage(ZBStringW const& file, ZBStringW const& cause);
    // The code-11 text for an output that found no memory: "Internal Error
    // while generating the " made ": out of memory", or ": " and the words
    // of the chart budget that ran out (fcGenMemoryCause) in its place; the
    // two texts below end the same way.
    static ZBStringW outOfMemoryMessage(wchar_t const* made);
    // The code-11 text for a cached chart that could not be copied to its
    // file or answer: "Internal Error while copying the cached " made ": "
    // and the cause as above.
    static ZBStringW copyOutOfMemoryMessage(wchar_t const* made);
    // The code-11 text for a request whose arguments found no memory.
    static ZBStringW requestOutOfMemoryMessage();
    // The code-11 text for a command that could not keep its argument:
    // "Internal Error while setting the " set ": out of memory".
    static ZBStringW settingOutOfMemoryMessage(wchar_t const* set);
    // The code-1 texts of the batch's limits: a blob's count, the depth of
    // nested batches.
    static ZBStringW blobCountMessage(int maxBytes);
    static ZBStringW nestingMessage(int maxDepth);
    // The first line of messageForText, then, when cause is not empty, a
    // line feed, a space and cause with its first letter in upper case in
    // place of the text's advice: "Cannot write to directory: \"/c/lock\"\n
    // A symbolic link stands at ...".
    static ZBStringW messageForCause(int code, ZBStringW const& text, ZBStringW const& cause);
    // Codes whose text carries a number: 3, 15, 16, 17, 19, 25.
    static ZBStringW messageForNumber(int code, int number);
    // The code-4 text with the series index, value index and value count.
    static ZBStringW valueIndexMessage(int series, int value, int count);
    // The code-5 text with the category index and category count.
    static ZBStringW categoryIndexMessage(int category, int count);
};

#endif
