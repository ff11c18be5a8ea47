/*
 * Checks how generation failures are recorded: each recording yields a numeric code, a status
 * equal to it, a full message and a bounded message for display. Table rows pass through
 * recordInto or a stored callable into a new FCGCmdsFailures, whose fields are then compared with
 * the expected ones. The first failure stored holds until clear, so a case that expects its own
 * failure needs a new or cleared object. The last tests refuse allocations, for the object itself
 * and then for the texts of a recording.
 */
#include "app/api/gen_failures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/alloc_failure.h"
#include "support/string_probe.h"

namespace {

// Which recording operation a case uses, and its arguments.
enum class Kind {
    // The first three kinds pass the code on from the case. From ValueIndex on the recorder
    // chooses the code itself: 4 and 5 for the two index errors, 11 for the four memory failures,
    // 1 for the two batch limits.
    Code,
    Text,
    Number,
    ValueIndex,
    CategoryIndex,
    OutOfMemory,
    CopyOutOfMemory,
    Request,
    Setting,
    BlobCount,
    Nesting
};

// An aggregate, so that a table row can fill it in braces. Fields that the kind does not read are
// given as 0 or an empty text, and recordInto ignores them.
struct Recording {
    Kind kind;
    int code;
    std::wstring text;
    // What these hold depends on the kind. ValueIndex reads series, value and number of values, so
    // 2, 7, 5 gives "Series index= 2, Value index= 7, nb Values= 5". CategoryIndex reads the index
    // and the number of categories. Number, BlobCount and Nesting read a alone, as the number to
    // show or the limit.
    int a, b, c;
};

// Makes exactly one recording and returns what the recorder returned. The object must hold no
// failure yet, or the call returns the older code and stores nothing.
int recordInto(FCGenFailures& failures, Recording const& r)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a kind is added without its call.
    switch (r.kind) {
    case Kind::Code:
        return failures.setError(r.code);
    case Kind::Text:
        return failures.setErrorText(r.code, ZBStringW(r.text.c_str()));
    case Kind::Number:
        return failures.setErrorNumber(r.code, r.a);
    case Kind::ValueIndex:
        return failures.setValueIndexError(r.a, r.b, r.c);
    case Kind::CategoryIndex:
        return failures.setCategoryIndexError(r.a, r.b);
    case Kind::OutOfMemory:
        return failures.setOutOfMemory(r.text.c_str());
    case Kind::CopyOutOfMemory:
        // As an export records it while it copies the cached chart.
        failures.copying = true;
        // The same call as for OutOfMemory; only the copying flag differs. It turns "generating
        // the SVG document" into "copying the cached SVG document", while the code stays 11.
        return failures.setOutOfMemory(r.text.c_str());
    case Kind::Request:
        return failures.setRequestOutOfMemory();
    case Kind::Setting:
        return failures.setSettingOutOfMemory(r.text.c_str());
    case Kind::BlobCount:
        return failures.setBlobCountError(r.a);
    case Kind::Nesting:
        return failures.setNestingError(r.a);
    }
    // Reached only by a value outside the enumerators. No row expects -1 (the one negative code is
    // -2), so such a case fails its comparison.
    return -1;
}

} // namespace

TEST(GenFailures, MessagesByBuilderAndCode)
{
    struct Case {
        Recording recording;
        // Kept apart from recording.code because many kinds take no code: the ValueIndex row
        // passes 0 there and expects 4.
        int code;
        std::wstring message;
    } const cases[] = {
        {{Kind::Number, 3, L"", 7, 0, 0}, 3, L"Invalid Series index: 7"},
        {{Kind::ValueIndex, 0, L"", 2, 7, 5}, 4,
         L"Value index out of bounds: Series index= 2, Value index= 7, nb Values= 5"},
        {{Kind::CategoryIndex, 0, L"", -1, 3, 0}, 5,
         L"Category index out of bounds: Category index= -1, nb Categories= 3"},
        {{Kind::Text, 6, L"/styles/pie.kcs", 0, 0, 0}, 6, L"File not found: /styles/pie.kcs"},
        {{Kind::Text, 7, L"a.kcs", 0, 0, 0}, 7, L"File not recognized: a.kcs"},
        {{Kind::Text, 8, L"a.kcs", 0, 0, 0}, 8, L"File Version not supported: a.kcs"},
        {{Kind::Text, 9, L"a.kcs", 0, 0, 0}, 9, L"Invalid format: a.kcs"},
        {{Kind::Text, 10, L"a/b", 0, 0, 0}, 10, L"Invalid Filename: a/b"},
        {{Kind::Text, 10, L"", 0, 0, 0}, 10, L"Empty Filename"},
        {{Kind::Code, 11, L"", 0, 0, 0}, 11, L"Internal Error while generating the movie"},
        {{Kind::OutOfMemory, 0, L"SVG document", 0, 0, 0}, 11,
         L"Internal Error while generating the SVG document: out of memory"},
        {{Kind::CopyOutOfMemory, 0, L"SVG document", 0, 0, 0}, 11,
         L"Internal Error while copying the cached SVG document: out of memory"},
        {{Kind::Request, 0, L"", 0, 0, 0}, 11, L"Internal Error while reading the request: out of memory"},
        {{Kind::Setting, 0, L"Y values", 0, 0, 0}, 11, L"Internal Error while setting the Y values: out of memory"},
        // The batch's limits: code 1 with a message that names the limit.
        {{Kind::BlobCount, 0, L"", 2147483647, 0, 0}, 1,
         L"Blob count out of range: a blob holds at most 2147483647 bytes"},
        {{Kind::Nesting, 0, L"", 32, 0, 0}, 1, L"BatchCommands nested more than 32 deep"},
        {{Kind::Code, 12, L"", 0, 0, 0}, 12, L"Unsupported Values Array"},
        {{Kind::Code, 13, L"", 0, 0, 0}, 13, L"Unsupported Categories Array"},
        {{Kind::Code, 14, L"", 0, 0, 0}, 14, L"Unsupported Captions Array"},
        {{Kind::Number, 15, L"", -3, 0, 0}, 15, L"Invalid Width: -3"},
        {{Kind::Number, 16, L"", 0, 0, 0}, 16, L"Invalid Height: 0"},
        {{Kind::Number, 17, L"", 0, 0, 0}, 17, L"Invalid Frame Rate: 0"},
        {{Kind::Text, 18, L"d.txt", 0, 0, 0}, 18, L"Data Import from text file failed: d.txt"},
        {{Kind::Number, 19, L"", 4, 0, 0}, 19, L"Invalid Axis: 4"},
        {{Kind::Text, 20, L"/x", 0, 0, 0}, 20, L"Invalid directory: '/x'"},
        {{Kind::Text, 21, L"/x", 0, 0, 0}, 21, L"Invalid Document Root directory: '/x'"},
        {{Kind::Text, 22, L"/x", 0, 0, 0}, 22,
         L"Cannot write to directory: \"/x\"\n Please make this directory writable by the web server"},
        {{Kind::Code, 23, L"", 0, 0, 0}, 23, L"The Disk is Full"},
        {{Kind::Code, 24, L"", 0, 0, 0}, 24, L"Invalid Style Format"},
        {{Kind::Number, 25, L"", 3, 0, 0}, 25, L"Invalid locale information type: 3"},
        {{Kind::Text, 26, L" png", 0, 0, 0}, 26, L"Invalid output format: \" png\""},
        {{Kind::Text, 28, L"/x", 0, 0, 0}, 28,
         L"Cannot create directory: \"/x\"\n Please create this directory and make it writable by the web server"},
        // A code its builder does not list: the code fills the unknown text
        // and the argument is ignored.
        {{Kind::Code, 1, L"", 0, 0, 0}, 1, L"Unknown error (1)"},
        {{Kind::Text, 3, L"name", 0, 0, 0}, 3, L"Unknown error (3)"},
        {{Kind::Number, 6, L"", 9, 0, 0}, 6, L"Unknown error (6)"},
        {{Kind::Code, 6, L"", 0, 0, 0}, 6, L"Unknown error (6)"},
        {{Kind::Text, 27, L"x", 0, 0, 0}, 27, L"Unknown error (27)"},
        {{Kind::Number, -2, L"", 1, 0, 0}, -2, L"Unknown error (-2)"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.message);
        // A new object for each row: with a shared one, every row after the first would get the
        // first row's code, 3, and its message.
        FCGCmdsFailures failures;
        // The code comes back as the result only because quiet and debug are both off in a new
        // object; with either on, the call that stores the failure returns 0.
        EXPECT_EQ(recordInto(failures, c.recording), c.code);
        EXPECT_EQ(failures.code, c.code);
        EXPECT_EQ(failures.status, c.code);
        EXPECT_EQ(zbText(failures.message), c.message);
        // A short printable text is shown as it is.
        EXPECT_EQ(zbText(failures.shown), c.message);
        // The failures of memory running out are marked as such.
        bool noMemory = c.recording.kind == Kind::OutOfMemory || c.recording.kind == Kind::CopyOutOfMemory
                        || c.recording.kind == Kind::Request || c.recording.kind == Kind::Setting;
        // Code 11 alone does not mean that memory ran out: setError(11) gives the same code with
        // outOfMemory false, so the flag has to be checked by kind.
        EXPECT_EQ(failures.outOfMemory, noMemory);
    }
}

// The message keeps an outside text whole, for the reply; the message as
// shown (by the error chart) quotes it as every message shows such a text:
// 40 characters and an ellipsis at most, controls escaped, the message's
// own line feeds and causes untouched.
TEST(GenFailures, TheShownMessageBoundsTheTextItQuotes)
{
    // Far past the 40 characters shown, so that a message cut at any moderate length would differ
    // from the whole text expected in message.
    std::wstring const huge(200000, L's');
    std::wstring const forty(40, L's');
    // 41 characters in all: the ellipsis comes after the 40 kept, not in place of the last one. In
    // the style name case the cut also drops the ".kcs" at the end.
    std::wstring const cut = forty + L"\u2026";
    struct Case {
        char const* what;
        // A std::function and not a plain function pointer, since some of the lambdas capture
        // huge.
        std::function<int(FCGenFailures&)> record;
        std::wstring message;
        std::wstring shown;
    } const cases[] = {
        {"a style name", [&](FCGenFailures& f) { return f.setErrorText(6, ZBStringW((huge + L".kcs").c_str())); },
         L"File not found: " + huge + L".kcs", L"File not found: " + cut},
        {"a format name with controls", [](FCGenFailures& f) { return f.setErrorText(26, ZBStringW(L"p\tn\x01g")); },
         L"Invalid output format: \"p\tn\x01g\"", L"Invalid output format: \"p\\tn\\x01g\""},
        {"a directory and its cause",
         [&](FCGenFailures& f) {
             // The cause is passed with a small first letter and expected as "It cannot be made":
             // it starts its own line in the message, so its first letter is raised. The import
             // error puts its reason after a colon and leaves the letter as it is.
             return f.setErrorCause(28, ZBStringW(huge.c_str()), ZBStringW(L"it cannot be made (Not a directory)"));
         },
         L"Cannot create directory: \"" + huge + L"\"\n It cannot be made (Not a directory)",
         L"Cannot create directory: \"" + cut + L"\"\n It cannot be made (Not a directory)"},
        {"a data file and why",
         [&](FCGenFailures& f) { return f.setImportError(ZBStringW(huge.c_str()), ZBStringW(L"no such file")); },
         L"Data Import from text file failed: " + huge + L": no such file",
         L"Data Import from text file failed: " + cut + L": no such file"},
        {"a short data file", [](FCGenFailures& f) { return f.setImportError(ZBStringW(L"d.txt"), ZBStringW(L"it is empty")); },
         L"Data Import from text file failed: d.txt: it is empty", L"Data Import from text file failed: d.txt: it is empty"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        FCGCmdsFailures failures;
        c.record(failures);
        EXPECT_EQ(zbText(failures.message), c.message);
        EXPECT_EQ(zbText(failures.shown), c.shown);
        failures.clear();
        // The shown text is stored beside the message, so clear has to empty both; a leftover
        // would still be there to draw after the failure is gone.
        EXPECT_TRUE(failures.shown.isEmpty());
    }
}

TEST(GenFailures, FirstFailureWinsUnderEveryMode)
{
    // With both flags off the storing call returns the code, 19. With quiet, debug or both on it
    // returns 0 though the failure is stored, so a result of 0 does not prove success; the code
    // field does.
    struct Mode {
        bool quiet, debug;
        int firstResult; // what the recording that stores the failure returns
    } const modes[] = {{false, false, 19}, {true, false, 0}, {false, true, 0}, {true, true, 0}};
    for (Mode const& m : modes) {
        SCOPED_TRACE(testing::Message() << m.quiet << m.debug);
        FCGCmdsFailures failures;
        // The flags are set before the first recording because they affect the result of the call
        // that stores the failure.
        failures.quiet = m.quiet;
        failures.debug = m.debug;
        EXPECT_EQ(failures.setErrorNumber(19, 4), m.firstResult);
        // Every later recording, of any kind, keeps the first and returns its
        // code, flags or not.
        EXPECT_EQ(failures.setError(23), 19);
        // Each call from here on would store a code or message of its own on an empty object, for
        // example 6 here and 15 in the next, so a result of 19 shows that it was turned away.
        EXPECT_EQ(failures.setErrorText(6, ZBStringW(L"a")), 19);
        EXPECT_EQ(failures.setErrorNumber(15, 0), 19);
        EXPECT_EQ(failures.setValueIndexError(0, 9, 3), 19);
        EXPECT_EQ(failures.setCategoryIndexError(2, 1), 19);
        EXPECT_EQ(failures.setOutOfMemory(L"movie"), 19);
        EXPECT_EQ(failures.setRequestOutOfMemory(), 19);
        EXPECT_EQ(failures.setSettingOutOfMemory(L"title"), 19);
        EXPECT_EQ(failures.setBlobCountError(5), 19);
        EXPECT_EQ(failures.setNestingError(5), 19);
        EXPECT_EQ(failures.setImportError(ZBStringW(L"d.txt"), ZBStringW(L"no such file")), 19);
        EXPECT_EQ(failures.setErrorCause(28, ZBStringW(L"/c"), ZBStringW(L"it is a file")), 19);
        // Memory is not taken for the cause of the first failure.
        EXPECT_FALSE(failures.outOfMemory);
        EXPECT_EQ(failures.code, 19);
        EXPECT_EQ(failures.status, 19);
        EXPECT_EQ(zbText(failures.message), L"Invalid Axis: 4");
        EXPECT_EQ(zbText(failures.shown), L"Invalid Axis: 4");
    }
}

TEST(GenFailures, ClearReopensAndKeepsTheFlags)
{
    FCGCmdsFailures failures;
    EXPECT_FALSE(failures.quiet);
    EXPECT_FALSE(failures.debug);
    EXPECT_EQ(failures.code, 0);
    EXPECT_EQ(failures.status, 0);
    EXPECT_TRUE(failures.message.isEmpty());

    failures.debug = true;
    // Returns 0 because debug is on; the failure is stored all the same, as the outOfMemory flag
    // shows.
    EXPECT_EQ(failures.setOutOfMemory(L"picture"), 0);
    EXPECT_TRUE(failures.outOfMemory);
    // Set by hand, since no call in this test raises it, to prove that clear resets it along with
    // the failure.
    failures.undelivered = true;
    failures.clear();
    EXPECT_EQ(failures.code, 0);
    EXPECT_EQ(failures.status, 0);
    EXPECT_TRUE(failures.message.isEmpty());
    EXPECT_FALSE(failures.outOfMemory);
    EXPECT_FALSE(failures.undelivered);
    // The flags are settings of the caller and not part of a failure, so clear leaves them alone.
    EXPECT_TRUE(failures.debug);
    EXPECT_FALSE(failures.quiet);

    failures.debug = false;
    // Debug is off again, so the result is the code. Had clear left the earlier failure in place,
    // this would return 11 instead of 10.
    EXPECT_EQ(failures.setErrorText(10, ZBStringW()), 10);
    EXPECT_EQ(zbText(failures.message), L"Empty Filename");
}

TEST(GenFailures, MadeThroughTheHooks)
{
    {
        // Allocations are refused as long as this object lives; the inner braces end that before
        // the second new.
        ZBAllocFailure refuse;
        // A new expression gives null, and skips the constructor, only where the operator new it
        // uses is declared not to throw. Callers can therefore test the pointer instead of
        // catching an exception.
        FCGenFailures* failures = new FCGCmdsFailures();
        EXPECT_EQ(failures, nullptr);
    }
    FCGenFailures* failures = new FCGCmdsFailures();
    // An assertion that ends the test, because the next line goes through the pointer.
    ASSERT_NE(failures, nullptr);
    EXPECT_EQ(failures->setErrorText(6, ZBStringW(L"x")), 6);
    // The object is deleted through its base type, which needs a virtual destructor in
    // FCGenFailures.
    delete failures;
}

TEST(GenFailures, RecordingWithoutMemoryStillRecordsTheCode)
{
    // Made before allocations are refused, so that only the recording runs without memory.
    FCGCmdsFailures failures;
    {
        ZBAllocFailure refuse;
        // The argument string is also built while memory is refused, so both the quoted text and
        // the message may be lost. The result is still 6, the code asked for, and not the 11 of a
        // memory failure.
        EXPECT_EQ(failures.setErrorText(6, ZBStringW(L"nosuch.kcs")), 6);
    }
    // The code and status are what callers act on; the message could not be
    // made.
    EXPECT_EQ(failures.code, 6);
    EXPECT_EQ(failures.status, 6);
}
