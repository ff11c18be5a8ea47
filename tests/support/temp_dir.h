// Test helper: a fresh directory under $TMPDIR (else /tmp) made with mkdtemp
// and removed with everything in it when the helper goes out of scope. Files
// are named by their UTF-8 bytes relative to it.
#ifndef KLV_TESTS_SUPPORT_TEMP_DIR_H
#define KLV_TESTS_SUPPORT_TEMP_DIR_H

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <ftw.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/wide_string.h"

// Writes bytes as the whole file at path; true when all were written and
// the file closed.
inline bool zbWriteTestFile(std::string const& path, std::string const& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

// The bytes of the file at path; "<missing>" when it cannot be opened.
inline std::string zbReadTestFile(std::string const& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return "<missing>";
    std::string bytes;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, n);
    fclose(f);
    return bytes;
}

// The names in a directory, "." and ".." left out; none when it cannot be
// read.
inline std::set<std::string> directoryNames(std::string const& directory)
{
    std::set<std::string> found;
    DIR* listing = opendir(directory.c_str());
    if (!listing)
        return found;
    while (dirent* entry = readdir(listing)) {
        std::string one = entry->d_name;
        if (one != "." && one != "..")
            found.insert(one);
    }
    closedir(listing);
    return found;
}

class ZBTempDir {
public:
    ZBTempDir()
    {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/klv_test_XXXXXX";
        if (mkdtemp(&pattern[0]))
            m_path = pattern;
    }
    ~ZBTempDir() { remove(); }
    ZBTempDir(ZBTempDir const&) = delete;
    ZBTempDir& operator=(ZBTempDir const&) = delete;

    // Removes the directory with everything in it now, for a test that checks
    // the removal; true when nothing of it is left (or it was never made).
    // Afterwards the helper holds no directory.
    bool remove()
    {
        if (m_path.empty())
            return true;
        // Directories a test made unreadable are opened up first, so that the
        // removal also works without the super-user's rights.
        nftw(m_path.c_str(), openUp, 16, FTW_PHYS);
        nftw(m_path.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS);
        struct stat status;
        bool gone = lstat(m_path.c_str(), &status) != 0;
        m_path.clear();
        return gone;
    }

    bool ok() const { return !m_path.empty(); }
    // The directory, without a trailing slash.
    std::string const& path() const { return m_path; }
    // The directory as getcwd reports it, symbolic links resolved; "" when it
    // cannot be resolved.
    std::string resolved() const
    {
        char* real = realpath(m_path.c_str(), nullptr);
        std::string text = real ? real : "";
        free(real);
        return text;
    }
    // The directory followed by '/' and name (the directory alone for "").
    std::string file(std::string const& name) const { return name.empty() ? m_path : m_path + "/" + name; }
    // file(name) as a wide string.
    ZBStringW wide(std::string const& name = std::string()) const { return ZBStringW(file(name).c_str()); }

    bool write(std::string const& name, std::string const& bytes) const { return zbWriteTestFile(file(name), bytes); }
    // The file's bytes; "<missing>" when it cannot be opened.
    std::string read(std::string const& name) const { return zbReadTestFile(file(name)); }
    bool exists(std::string const& name) const
    {
        struct stat status;
        return lstat(file(name).c_str(), &status) == 0;
    }
    bool mkdir(std::string const& name) const { return ::mkdir(file(name).c_str(), 0777) == 0; }
    // The names in the directory file(name), "." and ".." left out; none
    // when it cannot be read.
    std::set<std::string> names(std::string const& name = std::string()) const { return directoryNames(file(name)); }

private:
    static int openUp(const char* path, const struct stat* status, int type, struct FTW*)
    {
        if (type == FTW_D || type == FTW_DNR)
            chmod(path, (status->st_mode & 07777) | S_IRWXU);
        return 0;
    }
    static int removeOne(const char* path, const struct stat*, int, struct FTW*)
    {
        ::remove(path);
        return 0;
    }

    std::string m_path;
};

#endif
