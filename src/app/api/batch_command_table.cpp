// The batch command table and its handlers. A handler reads its argument
// lines in order, all of them even when one fails (a failed argument never
// leaves the lines after it to be read as requests), runs its operation
// when every argument was read, writes its value lines (a placeholder when
// an argument or the operation fails) and returns true on success; the
// dispatcher writes the status line.
#include "app/api/batch_commands.h"

#include "app/api/gen.h"
#include "app/api/gen_failures.h"
#include "base/run_budget.h"
#include "base/zbx.h"

namespace {

// The status a getter answers by when one of its arguments failed: its
// value line is the placeholder, as for a failed operation, so that the
// client reads as many lines as for any other answer. The dispatcher records
// code 1.
constexpr int kArgumentFailed = 1;

} // namespace

// Maps command numbers to handlers by position: the row's index is the number a request opens
// with, so `73` in a batch reaches SetSeriesValueColor. Inserting, removing or moving a row
// renumbers others and breaks existing clients, so a new command goes at the end, together with
// kCommandCount; a count larger than the rows would leave null handlers at the tail. Most handlers
// only pick an FCGen1 method and pass it to a shared body chosen by argument shape: with... for
// setters, get... for getters. These bodies call the generator and hand its status to a reply...
// function.
FCGCommandRow const FCGCommands::commands[FCGCommands::kCommandCount] = {
    {&FCGCommands::Quit, L"Quit"},                                           // 0
    {&FCGCommands::GetVersion, L"GetVersion"},                               // 1
    {&FCGCommands::LoadStyle, L"LoadStyle"},                                 // 2
    {&FCGCommands::SetStyleData, L"SetStyleData"},                           // 3
    {&FCGCommands::SetWidth, L"SetWidth"},                                   // 4
    {&FCGCommands::GetWidth, L"GetWidth"},                                   // 5
    {&FCGCommands::SetHeight, L"SetHeight"},                                 // 6
    {&FCGCommands::GetHeight, L"GetHeight"},                                 // 7
    {&FCGCommands::SetCompressed, L"SetCompressed"},                         // 8
    {&FCGCommands::IsCompressed, L"IsCompressed"},                           // 9
    {&FCGCommands::AnimateChart, L"AnimateChart"},                           // 10
    {&FCGCommands::IsAnimated, L"IsAnimated"},                               // 11
    {&FCGCommands::SetFrameRate, L"SetFrameRate"},                           // 12
    {&FCGCommands::GetFrameRate, L"GetFrameRate"},                           // 13
    {&FCGCommands::SetLooping, L"SetLooping"},                               // 14
    {&FCGCommands::IsLooping, L"IsLooping"},                                 // 15
    {&FCGCommands::ProtectSWF, L"ProtectSWF"},                               // 16
    {&FCGCommands::IsSWFProtected, L"IsSWFProtected"},                       // 17
    {&FCGCommands::SetTitle, L"SetTitle"},                                   // 18
    {&FCGCommands::GetTitle, L"GetTitle"},                                   // 19
    {&FCGCommands::SetSubtitle, L"SetSubtitle"},                             // 20
    {&FCGCommands::GetSubtitle, L"GetSubtitle"},                             // 21
    {&FCGCommands::SetSeparators, L"SetSeparators"},                         // 22
    {&FCGCommands::GetSeparators, L"GetSeparators"},                         // 23
    {&FCGCommands::SetLocaleInfo, L"SetLocaleInfo"},                         // 24
    {&FCGCommands::SetUnicode, L"SetUnicode"},                               // 25
    {&FCGCommands::SetDataFromTxtFile, L"SetDataFromTxtFile"},               // 26
    {&FCGCommands::SetCategoriesFromString, L"SetCategoriesFromString"},     // 27
    {&FCGCommands::SetCategoriesFromArray, L"SetCategoriesFromArray"},       // 28
    {&FCGCommands::SetCategory, L"SetCategory"},                             // 29
    {&FCGCommands::GetCategory, L"GetCategory"},                             // 30
    {&FCGCommands::ClearAll, L"ClearAll"},                                   // 31
    {&FCGCommands::AddSeries, L"AddSeries"},                                 // 32
    {&FCGCommands::SetSeriesCaptionsFromString, L"SetSeriesCaptionsFromString"},// 33
    {&FCGCommands::SetSeriesCaptionsFromArray, L"SetSeriesCaptionsFromArray"},// 34
    {&FCGCommands::SetSeriesCaption, L"SetSeriesCaption"},                   // 35
    {&FCGCommands::GetSeriesCaption, L"GetSeriesCaption"},                   // 36
    {&FCGCommands::GetSeriesCount, L"GetSeriesCount"},                       // 37
    {&FCGCommands::GetValuesCount, L"GetValuesCount"},                       // 38
    {&FCGCommands::SetSeriesXValuesFromString, L"SetSeriesXValuesFromString"},// 39
    {&FCGCommands::SetSeriesXValuesFromArray, L"SetSeriesXValuesFromArray"}, // 40
    {&FCGCommands::SetSeriesYValuesFromString, L"SetSeriesYValuesFromString"},// 41
    {&FCGCommands::SetSeriesYValuesFromArray, L"SetSeriesYValuesFromArray"}, // 42
    {&FCGCommands::SetSeriesXYValuesFromString, L"SetSeriesXYValuesFromString"},// 43
    {&FCGCommands::GetSeriesXValue, L"GetSeriesXValue"},                     // 44
    {&FCGCommands::GetSeriesYValue, L"GetSeriesYValue"},                     // 45
    {&FCGCommands::SetAxisMinValue, L"SetAxisMinValue"},                     // 46
    {&FCGCommands::SetAxisMaxValue, L"SetAxisMaxValue"},                     // 47
    {&FCGCommands::SetAxisCrossValue, L"SetAxisCrossValue"},                 // 48
    {&FCGCommands::ResetAxisBounds, L"ResetAxisBounds"},                     // 49
    {&FCGCommands::SetAxisTitle, L"SetAxisTitle"},                           // 50
    {&FCGCommands::GetAxisTitle, L"GetAxisTitle"},                           // 51
    {&FCGCommands::SetOutputFormat, L"SetOutputFormat"},                     // 52
    {&FCGCommands::SetJPGQuality, L"SetJPGQuality"},                         // 53
    {&FCGCommands::SetPNGCompLevel, L"SetPNGCompLevel"},                     // 54
    {&FCGCommands::ExportAsBinary, L"ExportAsBinary"},                       // 55
    {&FCGCommands::ExportAsFile, L"ExportAsFile"},                           // 56
    {&FCGCommands::SetDocumentRoot, L"SetDocumentRoot"},                     // 57
    {&FCGCommands::GetHTMLTag, L"GetHTMLTag"},                               // 58
    {&FCGCommands::GetOutputLocation, L"GetOutputLocation"},                 // 59
    {&FCGCommands::GetHTTPContentType, L"GetHTTPContentType"},               // 60
    {&FCGCommands::ClearCache, L"ClearCache"},                               // 61
    {&FCGCommands::SetCacheName, L"SetCacheName"},                           // 62
    {&FCGCommands::SetPrivateCacheDir, L"SetPrivateCacheDir"},               // 63
    {&FCGCommands::SetMaxCacheSize, L"SetMaxCacheSize"},                     // 64
    {&FCGCommands::UseCache, L"UseCache"},                                   // 65
    {&FCGCommands::SetTTFontsDir, L"SetTTFontsDir"},                         // 66
    {&FCGCommands::BatchCommands, L"BatchCommands"},                         // 67
    {&FCGCommands::SetDebugMode, L"SetDebugMode"},                           // 68
    {&FCGCommands::SetSeriesZValuesFromString, L"SetSeriesZValuesFromString"},// 69
    {&FCGCommands::SetSeriesZValuesFromArray, L"SetSeriesZValuesFromArray"}, // 70
    {&FCGCommands::GetSeriesZValue, L"GetSeriesZValue"},                     // 71
    {&FCGCommands::SetSeriesColor, L"SetSeriesColor"},                       // 72
    {&FCGCommands::SetSeriesValueColor, L"SetSeriesValueColor"},             // 73
    {&FCGCommands::SetSeriesTrendlineColor, L"SetSeriesTrendlineColor"},     // 74
    {&FCGCommands::SetAppRootUrl, L"SetAppRootUrl"},                         // 75
    {&FCGCommands::UseUtf8, L"UseUtf8"},                                     // 76
};

// --- The family's bodies ------------------------------------------------------

bool FCGCommands::replyStatus(int status)
{
    // The generator's convention is 0 for success and anything else for failure. Setters have no
    // value line, so nothing is written here.
    return status == 0;
}

// One line is written whatever the status, so the number of lines a client must read does not
// depend on the outcome. A failure and a real 0 give the same value line; only the result returned
// here tells them apart.
bool FCGCommands::replyInt(int status, int value)
{
    writeIntLine(status == 0 ? value : 0);
    return status == 0;
}

bool FCGCommands::replyBool(int status, bool value)
{
    // && binds tighter than ?:, so "1" needs both success and a true value. The length 2 counts
    // the digit and the newline, not the terminating zero.
    write(status == 0 && value ? "1\n" : "0\n", 2);
    return status == 0;
}

bool FCGCommands::replyDouble(int status, double value)
{
    // On failure value may be whatever the operation left in it, so it is not looked at and a
    // literal 0 line goes out instead.
    if (status == 0)
        writeDoubleLine(value);
    else
        write("0\n", 2);
    return status == 0;
}

// The placeholder for a text is an empty line: the newline is still written, or the client would
// take the next line of the answer as this command's value.
bool FCGCommands::replyText(int status, ZBStringW const& text)
{
    if (status == 0)
        writeTextLine(text.getChars(), text.getLength());
    else
        write("\n", 1);
    return status == 0;
}

// op is a pointer to a generator method taking one text, called through ->* on the generator. A
// failed read returns before the call, so the generator keeps its state, and no value line is owed
// because setters have none.
bool FCGCommands::withText(int (FCGen1::*op)(wchar_t const*))
{
    ZBStringW text;
    if (!readString(text))
        return false;
    // The generator is given a pointer into text, which lives until this function returns, so it
    // is valid for the whole call.
    return replyStatus((generator->*op)(text.getChars()));
}

bool FCGCommands::withInt(int (FCGen1::*op)(int))
{
    int value = 0;
    if (!readInt(value))
        return false;
    return replyStatus((generator->*op)(value));
}

bool FCGCommands::withBool(int (FCGen1::*op)(bool))
{
    bool value = false;
    if (!readBool(value))
        return false;
    return replyStatus((generator->*op)(value));
}

// Shared body for an index line followed by a text line, as in `29`, then a category index, then
// its name. The lines have to come in that order.
bool FCGCommands::withIntText(int (FCGen1::*op)(int, wchar_t const*))
{
    int index = 0;
    ZBStringW text;
    bool read = readInt(index);
    // The read stands on the left of && on purpose: written as read && readString(text), a failed
    // index would short-circuit the call and leave the text line in the input, where it would be
    // taken for the next command number. The other bodies with several arguments use the same
    // form.
    read = readString(text) && read;
    if (!read)
        return false;
    return replyStatus((generator->*op)(index, text.getChars()));
}

// Like withIntText, but the second line is a number; the axis commands use it with the axis first
// and the value second.
bool FCGCommands::withIntDouble(int (FCGen1::*op)(int, double))
{
    int axis = 0;
    double value = 0.0;
    bool read = readInt(axis);
    read = readDouble(value) && read;
    if (!read)
        return false;
    return replyStatus((generator->*op)(axis, value));
}

// Both arrays are locals of this body and outlive the generator's call, which receives
// pointers.data itself.
bool FCGCommands::withTextArray(int (FCGen1::*op)(wchar_t const* const*, int))
{
    ZBTOArray<ZBStringW> texts;
    ZBTArray<wchar_t const*> pointers;
    if (!readStringArray(texts, pointers))
        return false;
    // An empty array is passed as a null pointer with count 0, so an operation used here has to
    // accept that pair and must not read the pointer before checking the count.
    return replyStatus((generator->*op)(pointers.count > 0 ? pointers.data : nullptr, pointers.count));
}

// The series line comes before the array. The array is read even after a bad series number, since
// it may span many lines that would otherwise be run as commands.
bool FCGCommands::withIntTextArray(int (FCGen1::*op)(int, wchar_t const* const*, int))
{
    int series = 0;
    ZBTOArray<ZBStringW> texts;
    ZBTArray<wchar_t const*> pointers;
    bool read = readInt(series);
    read = readStringArray(texts, pointers) && read;
    if (!read)
        return false;
    return replyStatus((generator->*op)(series, pointers.count > 0 ? pointers.data : nullptr, pointers.count));
}

// Getters of this kind take no argument lines, so the operation runs at once. Its status goes on
// to replyInt unchanged, and value starts at 0 in case the operation fails without setting it.
bool FCGCommands::getInt(int (FCGen1::*op)(int&))
{
    int value = 0;
    int status = (generator->*op)(value);
    return replyInt(status, value);
}

bool FCGCommands::getBool(int (FCGen1::*op)(bool&))
{
    bool value = false;
    int status = (generator->*op)(value);
    return replyBool(status, value);
}

bool FCGCommands::getText(int (FCGen1::*op)(ZBStringW&))
{
    ZBStringW text;
    int status = (generator->*op)(text);
    return replyText(status, text);
}

// Unlike the setters' bodies, this one cannot return early when the index is unreadable, because a
// value line is still owed.
bool FCGCommands::getIntText(int (FCGen1::*op)(int, ZBStringW&))
{
    int index = 0;
    ZBStringW text;
    // Only one branch of ?: is evaluated, so the generator is not called with an index that was
    // not read. kArgumentFailed then takes the place of its status and makes replyText write the
    // empty line.
    int status = readInt(index) ? (generator->*op)(index, text) : kArgumentFailed;
    return replyText(status, text);
}

// Reads two lines, the series and then the value's index: `45`, `0`, `2` asks for the Y value at
// index 2 of series 0. If either fails, both are still consumed and the answer is the line "0"
// with a false result.
bool FCGCommands::getValue(int (FCGen1::*op)(int, int, double&))
{
    int series = 0;
    int value = 0;
    bool read = readInt(series);
    read = readInt(value) && read;
    double result = 0.0;
    int status = read ? (generator->*op)(series, value, result) : kArgumentFailed;
    return replyDouble(status, result);
}

// --- The rows -----------------------------------------------------------------

bool FCGCommands::Quit()
{
    // Takes no arguments, writes no value line and changes nothing here; this handler does not
    // itself stop the run.
    return true;
}

bool FCGCommands::GetVersion()
{
    return getText(&FCGen1::GetVersion);
}

bool FCGCommands::LoadStyle()
{
    return withText(&FCGen1::LoadStyle);
}

bool FCGCommands::SetStyleData()
{
    // The style's text form travels unchanged: "%", "_" and "+" stay.
    unsigned char const zero = 0;
    // The argument arrives as counted bytes, but SetStyleData is given only a pointer and no
    // length, so a zero has to be appended for the end to be found. If the bytes cannot be read or
    // the zero cannot be added, the generator is not called. The buffer is the object's own
    // argument member, not a local, so its former content is lost.
    if (!readArgument(argument) || !appendBytes(argument, &zero, 1))
        return false;
    return replyStatus(generator->SetStyleData(reinterpret_cast<char const*>(argument.data)));
}

bool FCGCommands::SetWidth()
{
    return withInt(&FCGen1::SetWidth);
}

bool FCGCommands::GetWidth()
{
    return getInt(&FCGen1::GetWidth);
}

bool FCGCommands::SetHeight()
{
    return withInt(&FCGen1::SetHeight);
}

bool FCGCommands::GetHeight()
{
    return getInt(&FCGen1::GetHeight);
}

bool FCGCommands::SetCompressed()
{
    return withBool(&FCGen1::SetCompressed);
}

bool FCGCommands::IsCompressed()
{
    return getBool(&FCGen1::IsCompressed);
}

bool FCGCommands::AnimateChart()
{
    return withBool(&FCGen1::AnimateChart);
}

bool FCGCommands::IsAnimated()
{
    return getBool(&FCGen1::IsAnimated);
}

bool FCGCommands::SetFrameRate()
{
    return withInt(&FCGen1::SetFrameRate);
}

bool FCGCommands::GetFrameRate()
{
    return getInt(&FCGen1::GetFrameRate);
}

bool FCGCommands::SetLooping()
{
    return withBool(&FCGen1::SetLooping);
}

bool FCGCommands::IsLooping()
{
    return getBool(&FCGen1::IsLooping);
}

bool FCGCommands::ProtectSWF()
{
    return withBool(&FCGen1::ProtectSWF);
}

bool FCGCommands::IsSWFProtected()
{
    return getBool(&FCGen1::IsSWFProtected);
}

bool FCGCommands::SetTitle()
{
    return withText(&FCGen1::SetTitle);
}

bool FCGCommands::GetTitle()
{
    return getText(&FCGen1::GetTitle);
}

bool FCGCommands::SetSubtitle()
{
    return withText(&FCGen1::SetSubtitle);
}

bool FCGCommands::GetSubtitle()
{
    return getText(&FCGen1::GetSubtitle);
}

bool FCGCommands::SetSeparators()
{
    // The flag is read only after the text has been read and decoded.
    ZBStringW text;
    bool ignore = false;
    // Cannot use a shared body, as no other command takes a text followed by a switch. Both lines
    // are consumed whichever of them fails.
    bool read = readString(text);
    read = readBool(ignore) && read;
    if (!read)
        return false;
    return replyStatus(generator->SetSeparators(text.getChars(), ignore));
}

bool FCGCommands::GetSeparators()
{
    return getText(&FCGen1::GetSeparators);
}

bool FCGCommands::SetLocaleInfo()
{
    return withIntText(&FCGen1::SetLocaleInfo);
}

bool FCGCommands::SetUnicode()
{
    return withBool(&FCGen1::SetUnicode);
}

// Takes four lines in a fixed order: the path, then the switches for series in columns, titles in
// the first row and titles in the first column. Once read turns false it stays false, yet each
// later line is still read: if the second switch fails, the third is consumed before the function
// returns.
bool FCGCommands::SetDataFromTxtFile()
{
    ZBStringW path;
    bool seriesInColumns = false;
    bool titlesInFirstRow = false;
    bool titlesInFirstColumn = false;
    bool read = readString(path);
    read = readBool(seriesInColumns) && read;
    read = readBool(titlesInFirstRow) && read;
    read = readBool(titlesInFirstColumn) && read;
    if (!read)
        return false;
    return replyStatus(
        generator->SetDataFromTxtFile(path.getChars(), seriesInColumns, titlesInFirstRow, titlesInFirstColumn));
}

// The whole list travels in one text argument, while SetCategoriesFromArray below takes its items
// as separate strings. The captions and the X, Y and Z values have the same pair of commands.
bool FCGCommands::SetCategoriesFromString()
{
    return withText(&FCGen1::SetCategoriesFromString);
}

bool FCGCommands::SetCategoriesFromArray()
{
    return withTextArray(&FCGen1::SetCategoriesFromArray);
}

bool FCGCommands::SetCategory()
{
    return withIntText(&FCGen1::SetCategory);
}

bool FCGCommands::GetCategory()
{
    return getIntText(&FCGen1::GetCategory);
}

bool FCGCommands::ClearAll()
{
    // There are no arguments to read, so the generator is called directly and only its status is
    // answered.
    return replyStatus(generator->ClearAll());
}

bool FCGCommands::AddSeries()
{
    return replyStatus(generator->AddSeries());
}

bool FCGCommands::SetSeriesCaptionsFromString()
{
    return withText(&FCGen1::SetSeriesCaptionsFromString);
}

bool FCGCommands::SetSeriesCaptionsFromArray()
{
    return withTextArray(&FCGen1::SetSeriesCaptionsFromArray);
}

bool FCGCommands::SetSeriesCaption()
{
    return withIntText(&FCGen1::SetSeriesCaption);
}

bool FCGCommands::GetSeriesCaption()
{
    return getIntText(&FCGen1::GetSeriesCaption);
}

bool FCGCommands::GetSeriesCount()
{
    return getInt(&FCGen1::GetSeriesCount);
}

bool FCGCommands::GetValuesCount()
{
    return getInt(&FCGen1::GetValuesCount);
}

bool FCGCommands::SetSeriesXValuesFromString()
{
    return withIntText(&FCGen1::SetSeriesXValuesFromString);
}

bool FCGCommands::SetSeriesXValuesFromArray()
{
    return withIntTextArray(&FCGen1::SetSeriesXValuesFromArray);
}

// The series number comes first, then all its values as one text. The benchmark calls the same
// generator method with series 0 and a text that begins "1;8;15", one value between each two
// semicolons.
bool FCGCommands::SetSeriesYValuesFromString()
{
    return withIntText(&FCGen1::SetSeriesYValuesFromString);
}

bool FCGCommands::SetSeriesYValuesFromArray()
{
    return withIntTextArray(&FCGen1::SetSeriesYValuesFromArray);
}

bool FCGCommands::SetSeriesXYValuesFromString()
{
    return withIntText(&FCGen1::SetSeriesXYValuesFromString);
}

bool FCGCommands::GetSeriesXValue()
{
    return getValue(&FCGen1::GetSeriesXValue);
}

bool FCGCommands::GetSeriesYValue()
{
    return getValue(&FCGen1::GetSeriesYValue);
}

bool FCGCommands::SetAxisMinValue()
{
    return withIntDouble(&FCGen1::SetAxisMinValue);
}

bool FCGCommands::SetAxisMaxValue()
{
    return withIntDouble(&FCGen1::SetAxisMaxValue);
}

bool FCGCommands::SetAxisCrossValue()
{
    return withIntDouble(&FCGen1::SetAxisCrossValue);
}

// Takes only the axis number, unlike the three axis setters above, which also read a value.
bool FCGCommands::ResetAxisBounds()
{
    return withInt(&FCGen1::ResetAxisBounds);
}

bool FCGCommands::SetAxisTitle()
{
    return withIntText(&FCGen1::SetAxisTitle);
}

bool FCGCommands::GetAxisTitle()
{
    return getIntText(&FCGen1::GetAxisTitle);
}

// The format is given as text here, not as a numeric code such as the one the benchmark sets on
// the generator directly.
bool FCGCommands::SetOutputFormat()
{
    return withText(&FCGen1::SetOutputFormat);
}

bool FCGCommands::SetJPGQuality()
{
    return withInt(&FCGen1::SetJPGQuality);
}

bool FCGCommands::SetPNGCompLevel()
{
    return withInt(&FCGen1::SetPNGCompLevel);
}

bool FCGCommands::ExportAsBinary()
{
    // Without direct: the generator's use-cache switch decides whether the
    // bytes come from the cache.
    unsigned char* data = nullptr;
    int size = 0;
    // On return data belongs to this handler, which has to release it on every path; it starts as
    // null so that the release below never sees an uninitialized pointer.
    int status = generator->ExportAsBinary(&data, &size, false);
    bool done = status == 0;
    if (!done) {
        write("0\n", 2);
    } else {
        // The answer is the size on a line of its own, then exactly that many raw bytes with no
        // newline added: a picture of 5120 bytes gives "5120\n" and the 5120 bytes. The client has
        // to count, since the bytes may contain newlines themselves. A failed export answers the
        // line "0" and no bytes.
        writeIntLine(size);
        write(data, size);
    }
    // Released only after the bytes have been written, and on the failure path too, which is why
    // the outcome is kept in done instead of returning early.
    zbx_free_hook(data);
    return done;
}

bool FCGCommands::ExportAsFile()
{
    // Written out instead of using withText because a name that cannot be read has to be marked on
    // the recorder as well as answered with a failure.
    ZBStringW name;
    if (!readString(name)) {
        // No memory for the file's name: the export delivers nothing, not
        // even what the quiet and debug modes stand for at a name never
        // known (an empty file, the error chart), and answers the failure
        // in every mode.
        recorder->undelivered = true;
        return false;
    }
    return replyStatus(generator->ExportAsFile(name.getChars(), false));
}

bool FCGCommands::SetDocumentRoot()
{
    return withText(&FCGen1::SetDocumentRoot);
}

bool FCGCommands::GetHTMLTag()
{
    return getText(&FCGen1::GetHTMLTag);
}

bool FCGCommands::GetOutputLocation()
{
    wchar_t* location = nullptr;
    int status = generator->GetOutputLocation(location);
    // The text is built before the generator's buffer is freed and written out after it, so this
    // order relies on ZBStringW holding its own characters. Freeing first would build the text
    // from released memory.
    ZBStringW text(location);
    zbx_free_hook(location);
    return replyText(status, text);
}

bool FCGCommands::GetHTTPContentType()
{
    // Starts as an empty string and not as null, so that there is a valid text to wrap even if the
    // operation fails without setting it. Unlike the output location, this pointer is const and is
    // not freed here: it remains the generator's.
    wchar_t const* type = L"";
    int status = generator->GetHTTPContentType(type);
    return replyText(status, ZBStringW(type));
}

bool FCGCommands::ClearCache()
{
    return replyStatus(generator->ClearCache());
}

bool FCGCommands::SetCacheName()
{
    return withText(&FCGen1::SetCacheName);
}

bool FCGCommands::SetPrivateCacheDir()
{
    return withText(&FCGen1::SetPrivateCacheDir);
}

bool FCGCommands::SetMaxCacheSize()
{
    return withInt(&FCGen1::SetMaxCacheSize);
}

bool FCGCommands::UseCache()
{
    return withBool(&FCGen1::UseCache);
}

bool FCGCommands::SetTTFontsDir()
{
    return withText(&FCGen1::SetTTFontsDir);
}

// Runs a batch nested in the current one. The commands inside go to the same generator, so what
// they set stays in force for the commands that follow the blob.
bool FCGCommands::BatchCommands()
{
    ZBTArray<unsigned char> bytes;
    if (!readBlob(bytes))
        return false;
    // Each of the blob's commands runs under a budget of its own, counted
    // from what the process holds when it starts (the blob's bytes among
    // it).
    zbBudgetEnd();
    // bytes is a local that lives until the nested run has ended, so the commands can be read from
    // it in place. An empty blob is passed as null with size 0. One status stands for the whole
    // nested batch.
    return generator->BatchCommands(bytes.count > 0 ? bytes.data : nullptr, bytes.count) == 0;
}

bool FCGCommands::SetDebugMode()
{
    return withInt(&FCGen1::SetDebugMode);
}

bool FCGCommands::SetSeriesZValuesFromString()
{
    return withIntText(&FCGen1::SetSeriesZValuesFromString);
}

bool FCGCommands::SetSeriesZValuesFromArray()
{
    return withIntTextArray(&FCGen1::SetSeriesZValuesFromArray);
}

bool FCGCommands::GetSeriesZValue()
{
    return getValue(&FCGen1::GetSeriesZValue);
}

bool FCGCommands::SetSeriesColor()
{
    return withIntText(&FCGen1::SetSeriesColor);
}

// Takes three lines: series, value index and colour, so `73`, `0`, `5`, `red` colours value 5 of
// series 0. To remove an override the colour is sent as an empty line, as the benchmark does; the
// line itself must still be there, or the next command's number would be read as the colour.
bool FCGCommands::SetSeriesValueColor()
{
    int series = 0;
    int value = 0;
    ZBStringW color;
    bool read = readInt(series);
    read = readInt(value) && read;
    read = readString(color) && read;
    if (!read)
        return false;
    return replyStatus(generator->SetSeriesValueColor(series, value, color.getChars()));
}

bool FCGCommands::SetSeriesTrendlineColor()
{
    return withIntText(&FCGen1::SetSeriesTrendlineColor);
}

bool FCGCommands::SetAppRootUrl()
{
    return withText(&FCGen1::SetAppRootUrl);
}

// The one switch kept on this object instead of the generator, so there is no generator status to
// answer.
bool FCGCommands::UseUtf8()
{
    bool on = false;
    // A switch that cannot be read leaves the former setting of utf8 in place, because the value
    // goes through a local first.
    if (!readBool(on))
        return false;
    utf8 = on;
    return true;
}
