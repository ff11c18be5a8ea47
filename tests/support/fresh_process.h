// Runs a check in a newly started copy of the test program, so that it meets
// the process-wide state (time-zone cache, random device, pools) as a fresh
// process does, whatever the tests before it did. The check is an expression
// of type bool; the child reports it through its exit status (0 = held), and
// prints its own details to standard error.
#ifndef KLV_TESTS_SUPPORT_FRESH_PROCESS_H
#define KLV_TESTS_SUPPORT_FRESH_PROCESS_H

#include <gtest/gtest.h>

#include <cstdlib>

// The "threadsafe" death-test style forks and re-executes the test program,
// running only the current test up to this statement.
#define KLV_EXPECT_IN_FRESH_PROCESS(check)                                          \
    do {                                                                            \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                             \
        EXPECT_EXIT(::exit((check) ? 0 : 1), ::testing::ExitedWithCode(0), "");    \
    } while (0)

#endif
