// The build's identity: the script that digests a build's files gives one
// identity for the same files wherever they lie and in whatever order they
// are listed, and another for any change to a byte, a name, the list or the
// settings; and the identity this build holds is the script's digest of the
// files and settings the build lists now.
#include "app/api/build_identity.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/run_command.h"
#include "support/temp_dir.h"

namespace {

// The identity's bytes as the header made by the script at output states
// them; empty when there is no such header.
std::vector<unsigned char> headerBytes(std::string const& header)
{
    std::vector<unsigned char> bytes;
    std::string const key = "#define KLV_BUILD_IDENTITY_BYTES ";
    size_t at = header.find(key);
    if (at == std::string::npos)
        return bytes;
    for (at += key.size(); at + 4 <= header.size() && header.compare(at, 2, "0x") == 0;) {
        bytes.push_back(static_cast<unsigned char>(std::stoul(header.substr(at + 2, 2), nullptr, 16)));
        at += 4;
        if (header.compare(at, 2, ", ") == 0)
            at += 2;
    }
    return bytes;
}

// Runs the script over the list and settings files; the identity, or
// empty when the script failed.
std::vector<unsigned char> identityOf(std::string const& sourceDir, std::string const& list,
                                      std::string const& settings, ZBTempDir const& out)
{
    std::string header = out.file("identity.h");
    unlink(header.c_str());
    ZBCommandResult run = zbRunCommand(zbShellQuote(KLV_CMAKE_COMMAND) + " -D SOURCE_DIR=" + zbShellQuote(sourceDir)
                                       + " -D FILE_LIST=" + zbShellQuote(list) + " -D SETTINGS="
                                       + zbShellQuote(settings) + " -D OUTPUT=" + zbShellQuote(header) + " -P "
                                       + zbShellQuote(KLV_SOURCE_DIR "/scripts/build_identity.cmake"));
    if (!run.ran || run.status != 0)
        return {};
    return headerBytes(zbReadTestFile(header));
}

// A tree of two sources in a directory of its own, a file outside it
// (one for every tree), the list and the settings.
struct Tree {
    ZBTempDir dir;
    ZBTempDir const& outside;

    explicit Tree(ZBTempDir const& outsideDir) : outside(outsideDir)
    {
        dir.mkdir("src");
        dir.write("src/a.cpp", "int a;\n");
        dir.write("src/b.h", "// b\n");
        writeList({"src/a.cpp", "src/b.h", outside.file("font.ttf")});
        dir.write("settings.txt", "compiler X 1\nflags -O2\n");
    }
    void writeList(std::vector<std::string> const& names) const
    {
        std::string text;
        for (std::string const& name : names)
            text += name + "\n";
        dir.write("list.txt", text);
    }
    std::vector<unsigned char> identity() const
    {
        return identityOf(dir.path(), dir.file("list.txt"), dir.file("settings.txt"), dir);
    }
};

} // namespace

// Each case is a tree of its own, in another directory than the first.
TEST(BuildIdentity, SameFilesOneIdentityAnyChangeAnother)
{
    ZBTempDir outside;
    ASSERT_TRUE(outside.write("font.ttf", "glyphs"));
    Tree base(outside);
    std::vector<unsigned char> identity = base.identity();
    ASSERT_EQ(identity.size(), size_t(kFCGenBuildIdentitySize));
    struct Case {
        char const* what;
        bool same;
        std::function<void(Tree&)> change;
    } const cases[] = {
        {"nothing but the directory", true, [](Tree&) {}},
        {"the list in another order", true,
         [](Tree& t) { t.writeList({t.outside.file("font.ttf"), "src/b.h", "src/a.cpp"}); }},
        {"a byte of a source", false, [](Tree& t) { t.dir.write("src/a.cpp", "int b;\n"); }},
        {"a byte of the file outside", false, [](Tree& t) { t.outside.write("font.ttf", "glyphS"); }},
        {"the file outside back as it was", true, [](Tree& t) { t.outside.write("font.ttf", "glyphs"); }},
        {"a byte moved from one file to the next", false,
         [](Tree& t) {
             t.dir.write("src/a.cpp", "int a;\n/");
             t.dir.write("src/b.h", "/ b\n");
         }},
        {"a source renamed", false,
         [](Tree& t) {
             t.dir.write("src/c.h", "// b\n");
             t.writeList({"src/a.cpp", "src/c.h", t.outside.file("font.ttf")});
         }},
        {"a source added", false,
         [](Tree& t) {
             t.dir.write("src/c.h", "");
             t.writeList({"src/a.cpp", "src/b.h", "src/c.h", t.outside.file("font.ttf")});
         }},
        {"a source left out", false, [](Tree& t) { t.writeList({"src/a.cpp", t.outside.file("font.ttf")}); }},
        {"the settings", false, [](Tree& t) { t.dir.write("settings.txt", "compiler X 2\nflags -O2\n"); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree(outside);
        c.change(tree);
        std::vector<unsigned char> changed = tree.identity();
        ASSERT_EQ(changed.size(), size_t(kFCGenBuildIdentitySize));
        EXPECT_EQ(changed == identity, c.same);
    }
    // A file the list names that is not there is no identity at all.
    Tree missing(outside);
    missing.writeList({"src/a.cpp", "src/gone.h"});
    EXPECT_TRUE(missing.identity().empty());
}

// The identity the program holds is the digest of what the build lists
// now: the sources, the fallback font's maker and source, the settings.
TEST(BuildIdentity, TheBuildHoldsTheDigestOfItsFiles)
{
    ZBTempDir out;
    std::vector<unsigned char> made =
        identityOf(KLV_SOURCE_DIR, KLV_BUILD_DIR "/src/app/build_identity_files.txt",
                   KLV_BUILD_DIR "/src/app/build_identity_settings.txt", out);
    ASSERT_EQ(made.size(), size_t(kFCGenBuildIdentitySize));
    EXPECT_EQ(made, std::vector<unsigned char>(fcGenBuildIdentity(), fcGenBuildIdentity() + kFCGenBuildIdentitySize));
    // The list holds the sources of the outputs, the default style, the
    // record and the font's maker.
    std::string list = zbReadTestFile(KLV_BUILD_DIR "/src/app/build_identity_files.txt");
    for (char const* name : {"src/app/api/gen_request.cpp", "src/export/svg/svg_export.cpp",
                             "src/chart/document/default_style.cpp", "scripts/make_fallback_font.py"})
        EXPECT_NE(list.find(std::string(name) + "\n"), std::string::npos) << name;
}
