/*
 * Records a failure in three steps. A setter first asks takesFailure, which turns it away if one
 * is already stored and otherwise ends the running budget; then a passed budget can replace the
 * setter's own code with 11; then record or recordOutOfMemory stores the code with its message.
 * The order matters, because the messages are built between the first step and the last, in memory
 * the budget would have refused. The static builders at the end only compose text and touch no
 * state.
 */
#include "app/api/gen_failures.h"

#include <cwchar>

#include "app/api/gen_budget.h"
#include "app/api/shown_text.h"

FCGenFailures::FCGenFailures()
    : quiet(false), debug(false), code(0), status(0), outOfMemory(false), undelivered(false), blobCode(0),
      making(nullptr), copying(false)
{
}

FCGenFailures::~FCGenFailures() {}

// Reopens the record, as code 0 is what record and takesFailure test for. making and copying stay
// as they are: they describe the command that is running, not the failure, so a failure recorded
// after a clear still names the right output.
void FCGenFailures::clear()
{
    code = 0;
    message = ZBStringW();
    shown = ZBStringW();
    status = 0;
    outOfMemory = false;
    undelivered = false;
    blobCode = 0;
    blobMessage = ZBStringW();
}

// In the normal mode record(23, ...) returns 23. Under quiet or debug it returns 0, yet status
// still becomes 23, so a second failure, say code 11, is answered with 23 in every mode. Only the
// call that stores the failure is reported as success.
int FCGenFailures::record(int newCode, ZBStringW const& newMessage, ZBStringW const& shownMessage)
{
    // The first failure wins: later ones report it again.
    if (code != 0)
        return status;
    code = newCode;
    message = newMessage;
    shown = shownMessage;
    status = newCode;
    return quiet || debug ? 0 : newCode;
}

// Tests code itself although record does so too: without that, memory running out after a stored
// code 10 would set outOfMemory on a failure that has nothing to do with memory.
int FCGenFailures::recordOutOfMemory(ZBStringW const& newMessage)
{
    if (code != 0)
        return status;
    int result = record(11, newMessage);
    outOfMemory = true;
    return result;
}

FCGCmdsFailures::~FCGCmdsFailures() {}

// A question with an effect: a true answer has already ended the budget, so call it only where a
// recording follows, and before any message is built.
bool FCGCmdsFailures::takesFailure()
{
    if (code != 0)
        return false;
    // A chart that passed its budget is refused every allocation until the
    // budget ends; the failure ends the chart's work.
    zbBudgetEnd();
    return true;
}

// The setters ask this after takesFailure has ended the budget, so it depends on zbBudgetPassed
// still answering for a budget that has ended.
bool FCGCmdsFailures::budgetPassed()
{
    return zbBudgetPassed() != kZBBudgetWithin;
}

// The code the setter was given is dropped here: setError(23) after a passed budget stores 11.
// With making "picture" and copying set, the message begins "Internal Error while copying the
// cached picture: ".
int FCGCmdsFailures::recordBudget()
{
    // Also keeps a null making out of the two builders below, which format it as a string. copying
    // therefore counts only while making is set.
    if (!making)
        return recordOutOfMemory(requestOutOfMemoryMessage());
    return recordOutOfMemory(copying ? copyOutOfMemoryMessage(making) : outOfMemoryMessage(making));
}

// Each recording builds its message only when it will be stored; one that
// quotes an outside text builds it twice, the text whole for the reply and
// as a message shows it (fcGenShownText) for the error chart.

int FCGCmdsFailures::setError(int newCode)
{
    if (!takesFailure())
        return status;
    return budgetPassed() ? recordBudget() : record(newCode, messageFor(newCode));
}

int FCGCmdsFailures::setErrorText(int newCode, ZBStringW const& text)
{
    if (!takesFailure())
        return status;
    if (budgetPassed())
        return recordBudget();
    return record(newCode, messageForText(newCode, text), messageForText(newCode, fcGenShownText(text)));
}

// Only text goes through fcGenShownText. cause enters both messages as given, so it should be
// wording of the program's own, not text from outside.
int FCGCmdsFailures::setErrorCause(int newCode, ZBStringW const& text, ZBStringW const& cause)
{
    if (!takesFailure())
        return status;
    if (budgetPassed())
        return recordBudget();
    return record(newCode, messageForCause(newCode, text, cause),
                  messageForCause(newCode, fcGenShownText(text), cause));
}

int FCGCmdsFailures::setErrorNumber(int newCode, int number)
{
    if (!takesFailure())
        return status;
    return budgetPassed() ? recordBudget() : record(newCode, messageForNumber(newCode, number));
}

int FCGCmdsFailures::setImportError(ZBStringW const& file, ZBStringW const& cause)
{
    if (!takesFailure())
        return status;
    return record(18, importMessage(file, cause), importMessage(fcGenShownText(file), cause));
}

int FCGCmdsFailures::setValueIndexError(int series, int value, int count)
{
    if (!takesFailure())
        return status;
    return budgetPassed() ? recordBudget() : record(4, valueIndexMessage(series, value, count));
}

int FCGCmdsFailures::setCategoryIndexError(int category, int count)
{
    if (!takesFailure())
        return status;
    return budgetPassed() ? recordBudget() : record(5, categoryIndexMessage(category, count));
}

// Names the output from made, not from making, so the caller chooses the word; copying alone
// decides which sentence it goes into. The budget need not be asked about, since the code is 11
// either way and fcGenMemoryCause supplies the reason.
int FCGCmdsFailures::setOutOfMemory(wchar_t const* made)
{
    if (!takesFailure())
        return status;
    return recordOutOfMemory(copying ? copyOutOfMemoryMessage(made) : outOfMemoryMessage(made));
}

int FCGCmdsFailures::setRequestOutOfMemory()
{
    return !takesFailure() ? status : recordOutOfMemory(requestOutOfMemoryMessage());
}

int FCGCmdsFailures::setSettingOutOfMemory(wchar_t const* set)
{
    return !takesFailure() ? status : recordOutOfMemory(settingOutOfMemoryMessage(set));
}

int FCGCmdsFailures::setBlobCountError(int maxBytes)
{
    if (!takesFailure())
        return status;
    return budgetPassed() ? recordBudget() : record(1, blobCountMessage(maxBytes));
}

int FCGCmdsFailures::setNestingError(int maxDepth)
{
    if (!takesFailure())
        return status;
    return budgetPassed() ? recordBudget() : record(1, nestingMessage(maxDepth));
}

namespace {

// An unlisted code is still recorded under its own number; only its text is generic. Code 10 given
// to setError, for example, reads "Unknown error (10)", because its text is listed in
// messageForText.
ZBStringW unknownError(int code)
{
    return zbFormatW(L"Unknown error (%d)", code);
}

} // namespace

ZBStringW FCGCmdsFailures::messageFor(int code)
{
    wchar_t const* text = nullptr;
    switch (code) {
    // This text gives no cause. Code 11 is also what recordOutOfMemory stores, so the outOfMemory
    // flag, not the code, tells the two apart.
    case 11:
        text = L"Internal Error while generating the movie";
        break;
    case 12:
        text = L"Unsupported Values Array";
        break;
    case 13:
        text = L"Unsupported Categories Array";
        break;
    case 14:
        text = L"Unsupported Captions Array";
        break;
    case 23:
        text = L"The Disk is Full";
        break;
    case 24:
        text = L"Invalid Style Format";
        break;
    default:
        return unknownError(code);
    }
    return ZBStringW(text);
}

// text is passed as an argument and never as the format, so a percent sign in a file name prints
// as it stands. The formats give %s wide characters, as zbFormatW is used throughout; a standard
// wprintf would want %ls for them.
ZBStringW FCGCmdsFailures::messageForText(int code, ZBStringW const& text)
{
    wchar_t const* format = nullptr;
    switch (code) {
    case 6:
        format = L"File not found: %s";
        break;
    case 7:
        format = L"File not recognized: %s";
        break;
    case 8:
        format = L"File Version not supported: %s";
        break;
    case 9:
        format = L"Invalid format: %s";
        break;
    case 10:
        if (text.getLength() == 0)
            return ZBStringW(L"Empty Filename");
        format = L"Invalid Filename: %s";
        break;
    case 18:
        format = L"Data Import from text file failed: %s";
        break;
    case 20:
        format = L"Invalid directory: '%s'";
        break;
    case 21:
        format = L"Invalid Document Root directory: '%s'";
        break;
    // The line feed here and in code 28 separates the failure from the advice. messageForCause
    // cuts the message at it, so a reworded text must keep it in that place.
    case 22:
        format = L"Cannot write to directory: \"%s\"\n Please make this directory writable by the web server";
        break;
    case 26:
        format = L"Invalid output format: \"%s\"";
        break;
    case 28:
        format = L"Cannot create directory: \"%s\"\n Please create this directory and make it writable by the web "
                 L"server";
        break;
    default:
        return unknownError(code);
    }
    return zbFormatW(format, text.getChars());
}

// Joins the two parts first, so that the wording of code 18 stays in one place: "a.csv" and "no
// data" give "Data Import from text file failed: a.csv: no data".
ZBStringW FCGCmdsFailures::importMessage(ZBStringW const& file, ZBStringW const& cause)
{
    return messageForText(18, file + L": " + cause);
}

// made must not be null. The characters of the cause need to last only for this call, and a
// temporary string lives until the full expression ends.
ZBStringW FCGCmdsFailures::outOfMemoryMessage(wchar_t const* made)
{
    return zbFormatW(L"Internal Error while generating the %s: %s", made, fcGenMemoryCause().getChars());
}

ZBStringW FCGCmdsFailures::copyOutOfMemoryMessage(wchar_t const* made)
{
    return zbFormatW(L"Internal Error while copying the cached %s: %s", made, fcGenMemoryCause().getChars());
}

ZBStringW FCGCmdsFailures::requestOutOfMemoryMessage()
{
    return ZBStringW(L"Internal Error while reading the request: ") + fcGenMemoryCause();
}

ZBStringW FCGCmdsFailures::settingOutOfMemoryMessage(wchar_t const* set)
{
    return zbFormatW(L"Internal Error while setting the %s: %s", set, fcGenMemoryCause().getChars());
}

ZBStringW FCGCmdsFailures::blobCountMessage(int maxBytes)
{
    return zbFormatW(L"Blob count out of range: a blob holds at most %d bytes", maxBytes);
}

ZBStringW FCGCmdsFailures::nestingMessage(int maxDepth)
{
    return zbFormatW(L"BatchCommands nested more than %d deep", maxDepth);
}

// With an empty cause the text keeps its advice; otherwise the advice gives way to the cause.
ZBStringW FCGCmdsFailures::messageForCause(int code, ZBStringW const& text, ZBStringW const& cause)
{
    ZBStringW message = messageForText(code, text);
    if (cause.isEmpty())
        return message;
    // The advice of the text, on its second line, is for a directory that
    // may not be written; the cause says what fits instead.
    wchar_t const* chars = message.getChars();
    // Both pointers reach into message, so the length is taken from them before message is
    // assigned anew, and neither may be used afterwards. A text without a line feed, such as that
    // of code 20, stays whole and gains the cause as a second line.
    wchar_t const* end = wcschr(chars, L'\n');
    if (end)
        message = message.substring(0, static_cast<int>(end - chars));
    ZBStringW sentence = cause;
    // Reading the first character is fine because an empty cause has already returned. Only a to z
    // are raised, by their distance from a: "cannot" becomes "Cannot", while a cause opening with
    // a quote, a digit or an accented letter stays unchanged.
    wchar_t first = sentence.getChars()[0];
    if (first >= L'a' && first <= L'z')
        sentence = ZBStringW(static_cast<wchar_t>(first - L'a' + L'A'), 1)
                   + sentence.substring(1, sentence.getLength() - 1);
    return message + L"\n " + sentence;
}

// The number is printed as given, sign included: code 15 with -5 reads "Invalid Width: -5". As no
// outside text is quoted, one message serves both the reply and the error chart.
ZBStringW FCGCmdsFailures::messageForNumber(int code, int number)
{
    wchar_t const* format = nullptr;
    switch (code) {
    case 3:
        format = L"Invalid Series index: %d";
        break;
    case 15:
        format = L"Invalid Width: %d";
        break;
    case 16:
        format = L"Invalid Height: %d";
        break;
    case 17:
        format = L"Invalid Frame Rate: %d";
        break;
    case 19:
        format = L"Invalid Axis: %d";
        break;
    case 25:
        format = L"Invalid locale information type: %d";
        break;
    default:
        return unknownError(code);
    }
    return zbFormatW(format, number);
}

// Only words the failure; the range is tested before the recording. All three arguments are plain
// ints, so the compiler will not notice a swapped pair: series 0, value 12, count 12 must end in
// "Series index= 0, Value index= 12, nb Values= 12".
ZBStringW FCGCmdsFailures::valueIndexMessage(int series, int value, int count)
{
    return zbFormatW(L"Value index out of bounds: Series index= %d, Value index= %d, nb Values= %d", series, value,
                     count);
}

ZBStringW FCGCmdsFailures::categoryIndexMessage(int category, int count)
{
    return zbFormatW(L"Category index out of bounds: Category index= %d, nb Categories= %d", category, count);
}
