// Test helper: remembers the current directory when it is made, so that a
// test that changes directory can go back to it. Going back is left to the
// test (restore()), which can then check that it worked.
#ifndef KLV_TESTS_SUPPORT_SAVED_CWD_H
#define KLV_TESTS_SUPPORT_SAVED_CWD_H

#include <climits>
#include <string>
#include <unistd.h>

class ZBSavedCwd {
public:
    ZBSavedCwd()
    {
        char buffer[PATH_MAX];
        if (getcwd(buffer, sizeof buffer))
            m_path = buffer;
    }

    // False when the current directory could not be read.
    bool ok() const { return !m_path.empty(); }
    // Makes the remembered directory current again; false when that fails.
    bool restore() const { return chdir(m_path.c_str()) == 0; }

private:
    std::string m_path;
};

#endif
