// Test helper: runs a check in a forked child that has given up the
// super-user's rights and become the user "nobody", so that permission cases
// hold although the suite runs as root. The parent waits for the child. And
// the words that run a program as that user, and whether that user may use
// a file at all: the checkout, and with it the build tree, may stand under
// a directory that other users cannot enter (a clone under /root, or in a
// directory made by mktemp -d), and so may $TMPDIR.
#ifndef KLV_TESTS_SUPPORT_AS_OTHER_USER_H
#define KLV_TESTS_SUPPORT_AS_OTHER_USER_H

#include <grp.h>
#include <pwd.h>
#include <string>
#include <vector>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// The ids of "nobody"; false when the process is not the super-user or the
// user does not exist, in which case a test cannot switch.
inline bool zbNobodyIds(uid_t* uid, gid_t* gid)
{
    if (geteuid() != 0)
        return false;
    struct passwd* entry = getpwnam("nobody");
    if (!entry)
        return false;
    *uid = entry->pw_uid;
    *gid = entry->pw_gid;
    return true;
}

// The words that start a program as "nobody", without supplementary groups
// (setpriv, of util-linux); empty when switching users is not possible here.
inline std::vector<std::string> zbAsNobodyWords()
{
    uid_t uid;
    gid_t gid;
    if (!zbNobodyIds(&uid, &gid) || access("/usr/bin/setpriv", X_OK) != 0)
        return {};
    return {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(gid), "--clear-groups"};
}

// 1 when check() held in the child running as "nobody", 0 when it did not,
// -1 when switching users is not possible here. With a non-null extraGroup
// the child also holds that supplementary group.
template <class Check>
int zbRunAsNobody(Check check, gid_t const* extraGroup = nullptr)
{
    uid_t uid;
    gid_t gid;
    if (!zbNobodyIds(&uid, &gid))
        return -1;
    pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (setgroups(extraGroup ? 1 : 0, extraGroup) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            _exit(2);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 2)
        return -1;
    return WEXITSTATUS(status) == 0 ? 1 : 0;
}

// Why the user "nobody" may not use path as mode asks (F_OK: reach it;
// R_OK, W_OK, X_OK, as access(2) takes them), for the skip of a test that
// needs it to: "" when that user may, or when switching users is not
// possible here (which the test learns from zbRunAsNobody or
// zbAsNobodyWords).
inline std::string zbNobodyCannotUse(std::string const& path, int mode)
{
    if (zbRunAsNobody([&] { return access(path.c_str(), mode) == 0; }) != 0)
        return "";
    return "the user nobody " + std::string(mode == F_OK ? "cannot reach " : "may not use ") + path
           + " (a directory on its way may be closed to other users)";
}

// Skips the test, saying why, where the user "nobody" cannot reach path: a
// test that checks what that user sees of its temporary directory needs
// one in a place every user may enter, which $TMPDIR need not be.
#define ZB_SKIP_WHERE_NOBODY_CANNOT_REACH(path)                                                                    \
    do {                                                                                                           \
        std::string const zbNobodyBlocked = zbNobodyCannotUse((path), F_OK);                                       \
        if (!zbNobodyBlocked.empty())                                                                              \
            GTEST_SKIP() << zbNobodyBlocked;                                                                       \
    } while (0)

#endif
