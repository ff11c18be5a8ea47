// Test helper: runs a program with the system's Python (/usr/bin/python3,
// the interpreter that Debian's Python packages serve), for checks against
// an implementation the system does not share code with. The program reads
// its input from standard input; what it prints comes back as one text.
#ifndef KLV_TESTS_SUPPORT_PYTHON_RUN_H
#define KLV_TESTS_SUPPORT_PYTHON_RUN_H

#include <cstdio>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

// True when the program ran and exited with status 0; *output then holds
// everything it wrote to standard output.
inline bool zbRunPython(std::string const& program, std::string const& input, std::string* output)
{
    ZBTempDir dir;
    if (!dir.ok())
        return false;
    std::ofstream(dir.file("program.py"), std::ios::binary) << program;
    std::ofstream(dir.file("input.txt"), std::ios::binary) << input;
    std::string command = "/usr/bin/python3 '" + dir.file("program.py") + "' < '" + dir.file("input.txt") + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    output->clear();
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output->append(chunk, n);
    return pclose(pipe) == 0;
}

#endif
