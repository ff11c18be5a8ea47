// Program entry, installation directory and the fatal error exit.
#include "app/cli/program_entry.h"

#include "base/run_budget.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <pthread.h>
#include <unistd.h>

#include "app/cli/cmd_line.h"
#include "app/cli/gen_run.h"
#include "app/cli/install_path.h"
#include "base/checked_size.h"
#include "base/narrow_string.h"
#include "base/zbx.h"
#include "io/cs_path.h"
#include "io/signal_cleanup.h"
#include "media/font_system.h"
#include "player/model/player_setup.h"

namespace {

wchar_t const* s_programPath = nullptr;

// The directory of the file that link points to (the running program file
// for /proc/self/exe, with every symbolic link on its way resolved); empty
// when the link cannot be read.
ZBStringW linkTargetDirectory(char const* link)
{
    size_t size = 1024;
    for (;;) {
        char* buffer = static_cast<char*>(malloc(size));
        if (!buffer)
            return ZBStringW();
        ssize_t n = readlink(link, buffer, size);
        if (n < 0) {
            free(buffer);
            return ZBStringW();
        }
        if (static_cast<size_t>(n) < size) {
            ZBStringW path;
            path.setUTF8(buffer, static_cast<int>(n));
            free(buffer);
            return CSPath::GetDirectoryName(path);
        }
        // The name filled the buffer and may be cut: try a larger one.
        free(buffer);
        if (size >= (1u << 20))
            return ZBStringW();
        size *= 2;
    }
}

// The directory of the program file that programPath names, its links
// resolved; the directory part as given when the path cannot be resolved.
// A name without a directory was found through PATH, not in the current
// directory, so it gives the empty directory.
ZBStringW resolvedProgramDirectory(wchar_t const* programPath)
{
    ZBStringW given(programPath);
    ZBStringW directory = CSPath::GetDirectoryName(given);
    if (directory.isEmpty())
        return directory;
    ZBStringA narrow(given);
    char* real = realpath(narrow.getChars(), nullptr);
    if (!real)
        return directory;
    ZBStringW path;
    path.setUTF8(real, static_cast<int>(strlen(real)));
    free(real);
    return CSPath::GetDirectoryName(path);
}

// Formats into a buffer on the stack when the text fits, so that an error
// caused by memory running out can still be told; a longer text is
// formatted into a block from the hooks.
void printFormatted(FILE* stream, wchar_t const* format, va_list args)
{
    wchar_t stage[512];
    va_list copy;
    va_copy(copy, args);
    int n = zbx_vsnwprintf(stage, 512, format, copy);
    va_end(copy);
    if (n >= 0 && n < 512)
        zbx_fputws(stage, stream);
    else
        zbx_vfwprintf(stream, format, args);
}

// The character reference HTML reads as c, for the characters that a page
// would take for markup or for the end of an attribute; null for others.
wchar_t const* htmlReference(wchar_t c)
{
    switch (c) {
    case L'<':
        return L"&lt;";
    case L'>':
        return L"&gt;";
    case L'&':
        return L"&amp;";
    case L'"':
        return L"&quot;";
    case L'\'':
        return L"&#39;";
    default:
        return nullptr;
    }
}

// Writes text with those characters as their references, in pieces of a
// buffer on the stack.
void printEscaped(FILE* stream, wchar_t const* text)
{
    const int kPiece = 256;
    wchar_t piece[kPiece];
    int used = 0;
    for (; *text; ++text) {
        wchar_t const* reference = htmlReference(*text);
        int length = reference ? static_cast<int>(wcslen(reference)) : 1;
        if (used + length >= kPiece) {
            piece[used] = 0;
            zbx_fputws(piece, stream);
            used = 0;
        }
        if (reference) {
            wmemcpy(piece + used, reference, static_cast<size_t>(length));
            used += length;
        } else {
            piece[used++] = *text;
        }
    }
    piece[used] = 0;
    zbx_fputws(piece, stream);
}

// printFormatted for a page: the message is text of the page, so the names
// and arguments it inserts (the caller's file names, server paths) cannot
// add markup to it. The catalogue's own texts hold none of the escaped
// characters. A text longer than the stack buffer is formatted into a block
// of its size; without memory for one its first 511 characters are written.
void printFormattedForHtml(FILE* stream, wchar_t const* format, va_list args)
{
    wchar_t stage[512];
    va_list copy;
    va_copy(copy, args);
    int n = zbx_vsnwprintf(stage, 512, format, copy);
    va_end(copy);
    if (n < 0)
        return;
    if (n < 512) {
        printEscaped(stream, stage);
        return;
    }
    size_t bytes = 0;
    wchar_t* whole = zbBlockSize(int64_t(n) + 1, sizeof(wchar_t), 0, &bytes)
                         ? static_cast<wchar_t*>(zbx_malloc_hook(bytes))
                         : nullptr;
    if (whole && zbx_vsnwprintf(whole, n + 1, format, args) == n)
        printEscaped(stream, whole);
    else
        printEscaped(stream, stage);
    zbx_free_hook(whole);
}

void printErrorCode(FILE* stream, int code)
{
    wchar_t text[32];
    zbx_snwprintf(text, 32, L"ERR%03d: ", code);
    zbx_fputws(text, stream);
}

} // namespace

int zbRunWideMain(int argc, char** argv, zbWideMainFn main)
{
    int count = argc > 0 ? argc : 0;
    wchar_t** wide = static_cast<wchar_t**>(calloc(count > 0 ? static_cast<size_t>(count) : 1, sizeof(wchar_t*)));
    if (!wide)
        return 1;
    for (int i = 0; i < count; ++i) {
        char const* bytes = argv[i] ? argv[i] : "";
        size_t length = strlen(bytes);
        // One argument is far below this on any system; a longer one is read
        // up to it rather than wrapping the count.
        int n = length > 0x7FFFFFF0u ? 0x7FFFFFF0 : static_cast<int>(length);
        int characters = zbx_utf8_count(bytes, n);
        // Zero-filled, so the text is terminated whatever the decoder writes.
        wide[i] = static_cast<wchar_t*>(calloc(static_cast<size_t>(characters) + 1, sizeof(wchar_t)));
        if (wide[i] && characters > 0)
            zbx_utf8_to_wcs(bytes, n, wide[i], characters);
    }
    // An argument that could not be held arrives as the empty string.
    static wchar_t emptyText[1] = {0};
    for (int i = 0; i < count; ++i)
        if (!wide[i])
            wide[i] = emptyText;
    int result = main(count, wide);
    for (int i = 0; i < count; ++i)
        if (wide[i] != emptyText)
            free(wide[i]);
    free(wide);
    return result;
}

wchar_t const* fcGenGetProgramPath()
{
    return s_programPath ? s_programPath : L"";
}

void fcGenSetProgramPath(wchar_t const* path)
{
    s_programPath = path;
}

ZBStringW fcGenFindInstallDir(wchar_t const* programPath, char const* programLink)
{
    char const* home = getenv("KELVO_CHART_HOME");
    if (home)
        return ZBStringW(home);
    // The program file itself, not the name it was started by: a symbolic
    // link to it elsewhere (by its path or through PATH) would otherwise
    // make the link's directory, or the current one, the installation, and
    // styles and fonts would be looked up where they are not.
    ZBStringW directory = linkTargetDirectory(programLink);
    if (directory.isEmpty())
        directory = resolvedProgramDirectory(programPath);
    return directory;
}

void fcGenSetInstallDir(ZBStringW const& directory)
{
    wchar_t* buffer = KCGenInstallPathBuffer::_Get();
    int n = directory.getLength();
    if (n > KCGenInstallPathBuffer::kCapacity - 1)
        n = KCGenInstallPathBuffer::kCapacity - 1;
    memcpy(buffer, directory.getChars(), static_cast<size_t>(n) * sizeof(wchar_t));
    memset(buffer + n, 0, static_cast<size_t>(KCGenInstallPathBuffer::kCapacity - n) * sizeof(wchar_t));
}

int fcGenMain(int argc, wchar_t** argv)
{
    zbx_init();
    zbInstallSignalCleanup();
    zfMainThread = pthread_self();
    fcGenSetProgramPath(argc > 0 ? argv[0] : nullptr);
    fcGenSetInstallDir(fcGenFindInstallDir(fcGenGetProgramPath()));
    if (!ZBFontSystem::init())
        fcGenFatal(nullptr, kFCGenErrFonts);
    fcGenRun(argc, argv);
    return 0;
}

void fcGenVFatal(FCGenCmdLine const* record, int code, wchar_t const* format, va_list args)
{
    // A chart that passed its budget is refused every allocation while the
    // budget runs; the message is written in memory of its own.
    zbBudgetEnd();
    if (record && record->htmlTag) {
        zbx_fputws(L"<br>\n", stdout);
        printErrorCode(stdout, code);
        printFormattedForHtml(stdout, format, args);
        zbx_fputws(L"\n", stdout);
        zbx_fputws(L"<br>\n", stdout);
    } else {
        printErrorCode(stderr, code);
        printFormatted(stderr, format, args);
        zbx_fputws(L"\n", stderr);
    }
    exit(code);
}

void fcGenFatal(FCGenCmdLine const* record, int code, wchar_t const* format, ...)
{
    va_list args;
    va_start(args, format);
    fcGenVFatal(record, code, format, args);
}
