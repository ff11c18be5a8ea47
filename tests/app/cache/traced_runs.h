// Runs of the built program on an output cache, under strace where a test
// stalls or kills it at a chosen system call, and what a test watches
// meanwhile: the lock's holder. Where tracing is refused (a container
// without ptrace) the tests that need it are skipped.
#ifndef KLV_TESTS_APP_CACHE_TRACED_RUNS_H
#define KLV_TESTS_APP_CACHE_TRACED_RUNS_H

#include <cstdlib>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

#include "app/cli/program_fixtures.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

// An installation and a document root with an empty cache directory, for
// runs of the program.
struct CacheRoot {
    TestInstall home;
    ZBTempDir root;
    std::string cache; // root/www/charts_cache

    CacheRoot() : cache(root.file("www/charts_cache")) {}
    bool ok() { return home.ok() && root.mkdir("www") && root.mkdir("www/charts_cache"); }
};

// Whether strace can trace a program here: it may be missing, or tracing
// refused in a container.
inline bool canTrace()
{
    static int can = -1;
    if (can < 0)
        can = zbRunCommand("strace -qq -o /dev/null true").status == 0 ? 1 : 0;
    return can == 1;
}

// A program run that prints the location of the chart of data as a PNG
// through the cache under root/www, under strace with the given options.
inline ZBCommandResult runTraced(TestInstall const& home, std::vector<std::string> const& options,
                                 std::string const& root, std::string const& data)
{
    ProgramRun run;
    run.home = home.path();
    // The leak checker of a sanitized build does not work under a tracer.
    run.limits = "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"";
    run.program = "strace";
    run.args = {"-qq", "-f", "-o", "/dev/null"};
    run.args.insert(run.args.end(), options.begin(), options.end());
    run.args.insert(run.args.end(), {KLV_PROGRAM_PATH, "--output-loc", "--doc-root", root + "/www", "-n", data, "-f",
                                     "png"});
    return zbRunProgram(run);
}

// Waits up to 30 seconds for ready(); its last answer.
template <class Ready>
bool waitFor(Ready ready)
{
    for (int i = 0; i < 3000; ++i) {
        if (ready())
            return true;
        usleep(10000);
    }
    return ready();
}

// The process id a lock file names; 0 when it names none.
inline pid_t lockHolder(std::string const& lock)
{
    return static_cast<pid_t>(atol(zbReadTestFile(lock).c_str()));
}

#endif
