// Test helper: runs a shell command (an outside checker such as a PDF
// reader) and collects its standard output, its standard error and its exit
// status.
#ifndef KLV_TESTS_SUPPORT_RUN_COMMAND_H
#define KLV_TESTS_SUPPORT_RUN_COMMAND_H

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include "support/temp_dir.h"

struct ZBCommandResult {
    bool ran = false;   // the shell started and ended normally
    int status = -1;    // the command's exit status
    std::string out;    // standard output
    std::string err;    // standard error
};

// The text quoted for the shell: in single quotes, a single quote written
// as '\''.
inline std::string zbShellQuote(std::string const& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

inline ZBCommandResult zbRunCommand(std::string const& command)
{
    ZBCommandResult result;
    ZBTempDir dir;
    if (!dir.ok())
        return result;
    std::string errFile = dir.file("stderr.txt");
    std::string full = "(" + command + ") 2>'" + errFile + "'";
    FILE* pipe = popen(full.c_str(), "r");
    if (!pipe)
        return result;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        result.out.append(chunk, n);
    int code = pclose(pipe);
    if (code != -1 && WIFEXITED(code)) {
        result.ran = true;
        result.status = WEXITSTATUS(code);
    }
    std::ifstream err(errFile, std::ios::binary);
    result.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return result;
}

#endif
