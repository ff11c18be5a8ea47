// The start of the process and its one way of ending on an error.
//
// The program's main hands its narrow arguments to zbRunWideMain, which
// decodes them from UTF-8 and runs fcGenMain; fcGenMain records the main
// thread and the program path, settles the installation directory, starts
// the font system and runs the command-line driver, which ends the process.
// Every command-line failure ends it through fcGenFatal, which prints
// "ERR%03d: " with the code and the message and exits with the code.
#ifndef KLV_APP_CLI_PROGRAM_ENTRY_H
#define KLV_APP_CLI_PROGRAM_ENTRY_H

#include <cstdarg>

#include "app/cli/error_codes.h"
#include "base/wide_string.h"

class FCGenCmdLine;

// A wide main: the argument count and the wide arguments, program path first.
typedef int (*zbWideMainFn)(int argc, wchar_t** argv);

// Decodes every argument from UTF-8 (malformed sequences become '?') into a
// terminated wide string and runs main with them; a count below 1 runs it
// with an empty array. The array and the strings come from the C library's
// allocator and are freed before the result of main is returned.
int zbRunWideMain(int argc, char** argv, zbWideMainFn main);

// The wide main of klvchart: start-up, then the driver. It never returns in
// practice: the driver and the fatal exit end the process.
int fcGenMain(int argc, wchar_t** argv);

// The program path as the caller gave it (the first argument), for the
// usage text; "" before fcGenMain has run or without arguments. Borrowed
// from the argument array.
wchar_t const* fcGenGetProgramPath();
void fcGenSetProgramPath(wchar_t const* path);

// The installation directory that start-up settles: the value of
// KELVO_CHART_HOME when it is set (also when empty), decoded from UTF-8;
// else the directory of the program file itself, as the kernel names it
// through programLink (every symbolic link resolved), so that a link to the
// program, started by its path or through PATH, finds the installation.
// When programLink cannot be read: the directory of programPath with its
// links resolved (realpath), the directory part as given when that fails,
// and the empty directory for a program path without a directory.
ZBStringW fcGenFindInstallDir(wchar_t const* programPath, char const* programLink = "/proc/self/exe");

// Copies the first 1024 characters of directory into the process-wide
// installation directory buffer (KCGenInstallPathBuffer), terminated.
void fcGenSetInstallDir(ZBStringW const& directory);

// Prints the error and exits with code as the process status. When record
// is given and its HTML-tag flag is set, standard output receives "<br>\n",
// "ERR%03d: ", the message with every '<', '>', '&', '"' and '\'' written as
// "&lt;", "&gt;", "&amp;", "&quot;" and "&#39;" (the message is text of a
// page, and the texts it inserts come from the caller), "\n" and "<br>\n";
// otherwise standard error receives "ERR%03d: ", the message and "\n". format is a wide printf format
// of the system's engine ("%s" takes a wide string); all text is written as
// UTF-8.
[[noreturn]] void fcGenFatal(FCGenCmdLine const* record, int code, wchar_t const* format, ...);
[[noreturn]] void fcGenVFatal(FCGenCmdLine const* record, int code, wchar_t const* format, va_list args);

// fcGenFatal with an error of the catalogue; args are the message's wide
// string arguments.
template <class... Args>
[[noreturn]] inline void fcGenFatal(FCGenCmdLine const* record, FCGenError const& error, Args... args)
{
    fcGenFatal(record, error.code, error.message, args...);
}

#endif
