// Test helper of the ABC tests: runs ABC files through the independent
// reader tests/tools/abc_reader.py (whose path the test program gets as
// KLV_ABC_READER) and hands back its listing of each file.
#ifndef KLV_TESTS_SCENE_ABC_READ_BACK_H
#define KLV_TESTS_SCENE_ABC_READ_BACK_H

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scene/abc_file.h"
#include "scene/swf_buffer.h"
#include "support/python_run.h"

typedef std::vector<uint8_t> ABCBytes;

// The bytes FGABCFile::write appends to an empty buffer.
inline ABCBytes abcBytes(FGABCFile const& file)
{
    FGSWFBuffer out;
    file.write(out);
    EXPECT_FALSE(out.failed);
    return ABCBytes(out.data, out.data + out.size);
}

// The reader's listing of each file, its lines joined by "\n" (each line
// ended by one); empty when the reader could not be run.
inline std::vector<std::string> abcListings(std::vector<ABCBytes> const& files)
{
    std::ifstream script(KLV_ABC_READER);
    EXPECT_TRUE(script.good()) << KLV_ABC_READER;
    std::string program((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
    static char const hex[] = "0123456789abcdef";
    std::string input;
    for (ABCBytes const& file : files) {
        for (uint8_t b : file) {
            input += hex[b >> 4];
            input += hex[b & 15];
        }
        input += '\n';
    }
    std::string output;
    bool ran = zbRunPython(program, input, &output);
    EXPECT_TRUE(ran) << output;
    std::vector<std::string> listings;
    if (!ran)
        return listings;
    std::string current;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        std::string line = output.substr(start, end - start);
        start = end + 1;
        if (line == "end") {
            listings.push_back(current);
            current.clear();
        } else {
            current += line + "\n";
        }
    }
    EXPECT_EQ(listings.size(), files.size()) << output;
    return listings;
}

// Lines joined, each ended by "\n".
inline std::string abcLines(std::vector<std::string> const& lines)
{
    std::string text;
    for (std::string const& line : lines)
        text += line + "\n";
    return text;
}

#endif
