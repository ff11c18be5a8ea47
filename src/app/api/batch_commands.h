// The batch command interface: a calling process drives one generator object
// through a line protocol. Each request line names a row of the command
// table by its number (0 to 76), optionally after the letter i (the i form:
// no status line on success, no reply on failure); the command reads all
// its argument lines, even after one that fails, so that the line after them
// is always the next request; it calls the generator and writes its value lines; the
// dispatcher then writes the status line "0", or the failure code and its
// encoded message and ends the batch (unless the failure object's quiet or
// debug flag is set, which answers every failure like a success). Whatever
// a request wrote, in either form, is flushed once the request is done.
//
// Texts travel in one of two text modes: the plain mode ("%" and two hex
// digits for a character up to 255, "@" and four for one above) and the
// UTF-8 mode (the UTF-8 bytes, each one other than a letter, digit, "-" or
// "." written as "_" and two hex digits; "+" reads as a space).
//
// A nested batch (the command BatchCommands) runs bytes given in one blob
// argument against the same generator and failure object, without output.
//
// Every row but Quit and UseUtf8 calls the generator operation of its name.
// A getter writes its value line before the status line; when an argument
// or the operation fails it writes a placeholder instead ("0" for numbers and flags, an empty
// line for texts, the count 0 for a chart file). An operation that reports
// success without delivering a value (a gated one under quiet or debug
// while a failure is recorded) has its value written as that placeholder.
#ifndef KLV_APP_API_BATCH_COMMANDS_H
#define KLV_APP_API_BATCH_COMMANDS_H

#include <cstdint>

#include "base/run_budget.h"
#include "base/tarray.h"
#include "base/wide_string.h"

class FCGen1;
class FCGenFailures;
class FCGCmdsFailures;
class ZBInStreamBase;
class ZBOutStreamBase;
class FCGCommands;

// One row of the command table.
struct FCGCommandRow {
    bool (FCGCommands::*handler)(); // reads the arguments, runs the command, writes its values; true on success
    wchar_t const* name;            // the command's name, a static text
};

// Called by every batch, nested ones included, with the row number of each
// valid request before its handler runs; false ends that batch silently, as
// an invalid request line does. Null (the program's setting): every row
// runs. Lets a test or fuzz driver keep a batch away from rows that touch
// files, the cache or rendering.
typedef bool (*FCGCmdsDispatchHook)(int row);
extern FCGCmdsDispatchHook fcGCmdsDispatchHook;

class FCGCommands {
public:
    // Rows of the command table.
    static constexpr int kCommandCount = 77;
    // Nested batches that may run inside one another; a batch nested deeper
    // fails at once (code 1, its message naming the limit) instead of
    // growing the stack without bound.
    static constexpr int kMaxNesting = 32;
    // The command table, indexed by request number.
    static FCGCommandRow const commands[kCommandCount];

    ZBInStreamBase* input;     // request and argument lines; not owned
    ZBOutStreamBase* output;   // replies; not owned; null in a nested batch, which writes nothing
    FCGCmdsFailures* failures; // the failure object; owned; null in a nested batch
    FCGen1* generator;         // the generator driven by the batch; owned unless borrowed; null when it cannot be made
    bool utf8;                 // text mode: false plain, true UTF-8
    bool borrowed;             // nested: the destructor deletes neither generator nor failure object

    // A batch over input and output that owns its failure object and its
    // generator (made on that object; when either cannot be made run runs
    // nothing and returns 1). A non-empty installation directory becomes the
    // generator's (styles, "ttf" fonts); the generator then loads the
    // configuration file, under options' budget where its sizes are not 0
    // (the command line's, which win over the file's).
    FCGCommands(ZBStringW const& installDir, ZBInStreamBase* input, ZBOutStreamBase* output,
                ZBBudget const& options = ZBBudget());
    // A nested batch over input without output: it drives generator and
    // records in shared, the generator's failure object; it owns neither.
    FCGCommands(ZBInStreamBase* input, FCGen1* generator, FCGenFailures* shared);
    // Unless borrowed, deletes the generator, then the failure object.
    ~FCGCommands();
    FCGCommands(FCGCommands const&) = delete;
    FCGCommands& operator=(FCGCommands const&) = delete;

    // Passes the directory to the generator's SetDocumentRoot: the document
    // root of the output cache, given before run. True when that returned 0.
    bool setDocumentRoot(wchar_t const* directory);
    // The generator's budget takes the bytes and the microseconds of CPU
    // time each command may take (gen_budget.h), each where it is not 0
    // (the command line's options, which win over the configuration file).
    void setBudget(uint64_t memoryBytes, uint64_t cpuMicros);

    // Runs a nested batch of count bytes (none for null or a count below 1)
    // on generator, recording in failures: a memory stream over the bytes
    // (not copied) and a nested batch over it, run to its end. Returns what
    // run returns.
    static int runNested(unsigned char const* bytes, int count, FCGen1* generator, FCGenFailures* failures);

    // The dispatcher loop: reads request lines and runs their commands until
    // the input ends, Quit, an invalid request line or a failure ends the
    // batch. A request line is read whole; it is invalid when it holds more
    // than 18 bytes before its line feed, when its number is beyond the
    // table (no wrapping), or when anything follows the number but one
    // carriage return right before the line feed. Every request that wrote anything is
    // flushed after it. Returns 0 when the quiet or debug flag is set,
    // else the code of the failure it answered, else the failure object's
    // status (0 when none is recorded). A nested batch (a blob) returns
    // the code of the first failure one of its commands answered (the
    // normal mode's, or in the quiet or debug mode one that delivered
    // nothing its mode stands for), with the failure object's undelivered
    // set and that failure in its blobCode and blobMessage, so that the
    // blob is answered as that command alone was, whatever the blob's
    // later commands did to the record; 0 where none answered one. A
    // batch that has an output makes the process ignore SIGPIPE: a
    // calling process that stops reading makes the writes fail, and write
    // failures are ignored.
    int run();

    // --- Argument readers (false fails the command) -------------------------

    // One argument line of any length without its line feed (a carriage
    // return before it stays) into line, which is emptied first; a zero
    // byte ends the value, and the rest of the line up to its line feed is
    // passed over. At the end of the input the argument is what arrived,
    // possibly nothing, and the read succeeds. False only when memory runs
    // out; the line is consumed to its line feed even then.
    bool readArgument(ZBTArray<unsigned char>& line);
    // An argument line holding, after white space, an optional sign and
    // decimal digits that fit 32 bits; text after the number is ignored.
    bool readInt(int& value);
    // An argument line holding a decimal number (sign, digits with at most
    // one point, optional exponent).
    bool readDouble(double& value);
    // One line of at most 18 bytes before its line feed, not decoded: false
    // exactly when its first byte is '0'. Fails at the end of the input, and
    // for a longer line, which is consumed to its line feed: no part of it
    // is ever read as the next line.
    bool readBool(bool& value);
    // An argument line decoded by the current text mode.
    bool readString(ZBStringW& text);
    // A count line (negative fails), then that many argument lines decoded by
    // the current text mode: texts receives the texts and pointers their
    // characters, in order (both empty for a count of 0). The arrays grow
    // line by line; the input ending before the count is reached fails. A
    // text that fails (no memory) fails the array once all count lines have
    // been read; a count that fails reads no line after it.
    bool readStringArray(ZBTOArray<ZBStringW>& texts, ZBTArray<wchar_t const*>& pointers);
    // A count line, then exactly that many raw bytes into bytes, which is
    // emptied first; nothing more is read for a count below 1, or for a
    // count line that fails; a count beyond 2147483647 records its own failure
    // (code 1, naming the largest count). The buffer grows as the bytes
    // arrive; the input ending first, or memory running out, fails (in the
    // latter case once the bytes announced have been read and dropped).
    bool readBlob(ZBTArray<unsigned char>& bytes);

    // --- Replies (nothing happens without an output; failures are ignored) ---

    // count raw bytes, in one write.
    void write(void const* bytes, int count);
    // Pushes the written replies on to the calling process.
    void flush();
    // Flushes when anything was written since the last flush: the
    // dispatcher's step after every request, so that each answer reaches
    // the calling process before it reads on.
    void deliver();
    // A text value line: the text encoded by the current text mode and a line
    // feed. When memory runs out the line is empty.
    void writeTextLine(wchar_t const* text, int length);
    // A decimal line ("-" before a negative value).
    void writeIntLine(int value);
    // A double value line in the "%g" form.
    void writeDoubleLine(double value);

    // --- Text codecs ---------------------------------------------------------

    // Plain mode: the bytes decoded from UTF-8 (a malformed sequence becomes
    // "?"), then "%XX" and "@XXXX" (hex digits of either case) replaced by the
    // character of that code and "%%", "@@" by "%", "@"; anything else stays,
    // and replaced characters are not read again. False when memory runs out.
    static bool decodePlain(unsigned char const* bytes, int count, ZBStringW& text);
    // UTF-8 mode: "+" becomes a space, "_XX" the byte XX (a space for 00); an
    // "_" without two hex digits after it is dropped, and with fewer than two
    // bytes after it the rest is dropped too; then the bytes are decoded from
    // UTF-8. False when memory runs out.
    static bool decodeUTF8(unsigned char const* bytes, int count, ZBStringW& text);
    // An argument's bytes decoded by the text mode in force, a byte-order
    // mark at the start of the decoded text passed over (one the client
    // wrote as an escape, "@FEFF" or "_EF_BB_BF", as one sent as bytes).
    bool decodeArgument(ZBTArray<unsigned char> const& bytes, ZBStringW& text) const;
    // Plain mode, appended to out: codes 32-126 as themselves except "%"
    // ("%25") and "@" ("%40"), other codes up to 255 as "%XX", higher ones as
    // "@XXXX" of their low 16 bits; upper-case digits. False when memory runs
    // out (out keeps what it held).
    static bool encodePlain(wchar_t const* text, int length, ZBTArray<unsigned char>& out);
    // UTF-8 mode, appended to out: the UTF-8 bytes, each one other than an
    // ASCII letter, digit, "-" or "." as "_XX" with upper-case digits. False
    // when memory runs out (out keeps what it held).
    static bool encodeUTF8(wchar_t const* text, int length, ZBTArray<unsigned char>& out);

    // --- Command handlers (rows of the table) --------------------------------
    //
    // Each reads its argument lines in the table's order, all of them even
    // when one fails, calls the generator operation of its name (not when an
    // argument failed) and writes its value lines; true on success.

    // Row 0: reads nothing; the dispatcher ends the batch after its status.
    bool Quit();
    bool GetVersion();              // 1
    bool LoadStyle();               // 2: text
    // Row 3: one raw line, not decoded, passed as 8-bit text.
    bool SetStyleData();
    bool SetWidth();                // 4: int
    bool GetWidth();                // 5
    bool SetHeight();               // 6: int
    bool GetHeight();               // 7
    bool SetCompressed();           // 8: bool
    bool IsCompressed();            // 9
    bool AnimateChart();            // 10: bool
    bool IsAnimated();              // 11
    bool SetFrameRate();            // 12: int
    bool GetFrameRate();            // 13
    bool SetLooping();              // 14: bool
    bool IsLooping();               // 15
    bool ProtectSWF();              // 16: bool
    bool IsSWFProtected();          // 17
    bool SetTitle();                // 18: text
    bool GetTitle();                // 19
    bool SetSubtitle();             // 20: text
    bool GetSubtitle();             // 21
    bool SetSeparators();           // 22: text, bool
    bool GetSeparators();           // 23
    bool SetLocaleInfo();           // 24: int, text
    bool SetUnicode();              // 25: bool
    bool SetDataFromTxtFile();      // 26: text, bool, bool, bool
    bool SetCategoriesFromString(); // 27: text
    bool SetCategoriesFromArray();  // 28: text array
    bool SetCategory();             // 29: int, text
    bool GetCategory();             // 30: int
    bool ClearAll();                // 31
    bool AddSeries();               // 32
    bool SetSeriesCaptionsFromString(); // 33: text
    bool SetSeriesCaptionsFromArray();  // 34: text array
    bool SetSeriesCaption();        // 35: int, text
    bool GetSeriesCaption();        // 36: int
    bool GetSeriesCount();          // 37
    bool GetValuesCount();          // 38
    bool SetSeriesXValuesFromString();  // 39: int, text
    bool SetSeriesXValuesFromArray();   // 40: int, text array
    bool SetSeriesYValuesFromString();  // 41: int, text
    bool SetSeriesYValuesFromArray();   // 42: int, text array
    bool SetSeriesXYValuesFromString(); // 43: int, text
    bool GetSeriesXValue();         // 44: int, int
    bool GetSeriesYValue();         // 45: int, int
    bool SetAxisMinValue();         // 46: int, double
    bool SetAxisMaxValue();         // 47: int, double
    bool SetAxisCrossValue();       // 48: int, double
    bool ResetAxisBounds();         // 49: int
    bool SetAxisTitle();            // 50: int, text
    bool GetAxisTitle();            // 51: int
    bool SetOutputFormat();         // 52: text
    bool SetJPGQuality();           // 53: int
    bool SetPNGCompLevel();         // 54: int
    // Row 55: the chart file: its byte count, then its bytes.
    bool ExportAsBinary();
    // Row 56: text; a name that finds no memory to be read delivers
    // nothing (the failure object's undelivered set), in every mode.
    bool ExportAsFile();
    bool SetDocumentRoot();         // 57: text
    bool GetHTMLTag();              // 58
    bool GetOutputLocation();       // 59
    bool GetHTTPContentType();      // 60
    bool ClearCache();              // 61
    bool SetCacheName();            // 62: text
    bool SetPrivateCacheDir();      // 63: text
    bool SetMaxCacheSize();         // 64: int
    bool UseCache();                // 65: bool
    bool SetTTFontsDir();           // 66: text
    // Row 67: a blob run as a nested batch on this generator; true when that
    // batch answered no failure (run returned 0).
    bool BatchCommands();
    // Row 68: the failure mode: 0 quiet, 2 debug, any other the normal one.
    bool SetDebugMode();
    bool SetSeriesZValuesFromString();  // 69: int, text
    bool SetSeriesZValuesFromArray();   // 70: int, text array
    bool GetSeriesZValue();         // 71: int, int
    bool SetSeriesColor();          // 72: int, text
    bool SetSeriesValueColor();     // 73: int, int, text
    bool SetSeriesTrendlineColor(); // 74: int, text
    bool SetAppRootUrl();           // 75: text
    // Row 76: a bool line choosing the text mode (true UTF-8) from the next
    // argument or reply on.
    bool UseUtf8();

    // Appends count bytes to a working buffer, growing its storage by half
    // at least (as the arrays grow). False when memory runs out or the size
    // passes 32 bits; the buffer then keeps what it held.
    static bool appendBytes(ZBTArray<unsigned char>& buffer, void const* bytes, int count);
    // Makes room for needed bytes in all (held ones included), growing as
    // appendBytes does.
    static bool reserveBytes(ZBTArray<unsigned char>& buffer, long long needed);

private:
    // The handler family's bodies: a reply by the operation's status, with
    // the value (success) or its placeholder (failure); true on success.
    bool replyStatus(int status);
    bool replyInt(int status, int value);
    bool replyBool(int status, bool value);
    bool replyDouble(int status, double value);
    bool replyText(int status, ZBStringW const& text);
    // Handlers by argument kinds: each reads its arguments and calls op.
    bool withText(int (FCGen1::*op)(wchar_t const*));
    bool withInt(int (FCGen1::*op)(int));
    bool withBool(int (FCGen1::*op)(bool));
    bool withIntText(int (FCGen1::*op)(int, wchar_t const*));
    bool withIntDouble(int (FCGen1::*op)(int, double));
    bool withTextArray(int (FCGen1::*op)(wchar_t const* const*, int));
    bool withIntTextArray(int (FCGen1::*op)(int, wchar_t const* const*, int));
    bool getInt(int (FCGen1::*op)(int&));
    bool getBool(int (FCGen1::*op)(bool&));
    bool getText(int (FCGen1::*op)(ZBStringW&));
    bool getIntText(int (FCGen1::*op)(int, ZBStringW&));
    bool getValue(int (FCGen1::*op)(int, int, double&));
    // Reads one argument line whole into line (emptied first), the value
    // ending at its first zero byte: arrived tells whether any of it came
    // before the end of the input. False when memory runs out.
    bool readLineBytes(ZBTArray<unsigned char>& line, bool& arrived);
    // Reads and drops count raw bytes, or what the input holds of them.
    void skipBytes(int count);
    // The failure object this batch records in: its own, or the shared one.
    FCGenFailures* recorder;
    // The argument line being read, and the reply being built.
    ZBTArray<unsigned char> argument;
    ZBTArray<unsigned char> reply;
    // Bytes were written since the last flush.
    bool unflushed;
};

#endif
