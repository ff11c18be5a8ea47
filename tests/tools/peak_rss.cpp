// Runs a program and writes the peak of its resident memory, as an operator
// measures it (wait4's ru_maxrss, in KiB), to a file:
//
//     klv_peak_rss RESULT PROGRAM [ARGUMENT...]
//
// RESULT gets one line, the peak in KiB; the exit status is the program's
// (128 and the signal's number where a signal ended it; 127 where it did
// not start). A process's peak counts the memory of the process it was
// forked from as its first value, so the tests start the program through
// this small one rather than from themselves; it is built without the
// sanitizers to stay small.
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: klv_peak_rss RESULT PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    pid_t child = fork();
    if (child < 0)
        return 127;
    if (child == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage = {};
    if (wait4(child, &status, 0, &usage) != child)
        return 127;
    FILE* result = fopen(argv[1], "w");
    if (!result || fprintf(result, "%ld\n", usage.ru_maxrss) < 0 || fclose(result) != 0)
        return 127;
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}
