// Test helper: makes font files with the font-making script under
// tests/support (fontTools' FontBuilder, run with Debian's /usr/bin/python3).
// The test program defines KLV_TEST_FONT_SCRIPT as the script's path.
#ifndef KLV_TESTS_SUPPORT_TEST_FONTS_H
#define KLV_TESTS_SUPPORT_TEST_FONTS_H

#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

// Runs the script to write the files that json describes (see the script)
// into directory; true when it ran and succeeded.
inline bool zbMakeTestFonts(std::string const& directory, std::string const& json)
{
    std::string python = "/usr/bin/python3";
    std::string script = KLV_TEST_FONT_SCRIPT;
    char* argv[] = {&python[0], &script[0], const_cast<char*>(directory.c_str()), const_cast<char*>(json.c_str()),
                    nullptr};
    pid_t child;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The description of one font file holding one face of the family in the
// style ("Regular", "Bold", "Italic" or "Bold Italic").
inline std::string zbFontFile(std::string const& file, std::string const& family,
                              std::string const& style = "Regular")
{
    return R"({"file":")" + file + R"(","faces":[{"family":")" + family + R"(","style":")" + style + R"("}]})";
}

// The description of a file of bytes that are no font.
inline std::string zbBrokenFontFile(std::string const& file)
{
    return R"({"file":")" + file + R"(","broken":true})";
}

// The list of file descriptions that zbMakeTestFonts takes.
inline std::string zbFontFiles(std::vector<std::string> const& files)
{
    std::string text = "[";
    for (size_t i = 0; i < files.size(); ++i)
        text += (i ? "," : "") + files[i];
    return text + "]";
}

#endif
