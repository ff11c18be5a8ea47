// Test helper: runs a check in a forked copy of the test process (which
// shares the test's directories and memory hooks as they are) and gives its
// exit status, for code that ends the process or changes process-wide state.
#ifndef KLV_TESTS_SUPPORT_CHILD_STATUS_H
#define KLV_TESTS_SUPPORT_CHILD_STATUS_H

#include <cstdio>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>

// The exit status of body run in a forked copy of this process; -1 when it
// did not exit normally. A body that returns an int exits with it; one that
// returns nothing exits with 0 when it comes back.
template <class Body>
int zbStatusInChild(Body body)
{
    fflush(nullptr);
    pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if constexpr (std::is_void<decltype(body())>::value) {
            body();
            _exit(0);
        } else {
            _exit(body());
        }
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

#endif
