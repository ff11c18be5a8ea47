// Test entry: the system's case mapping and space tests follow C.UTF-8, as
// the program entry sets it; the chart budget of the test's own process
// counts the hooks alone (support/budget_resident.h).
#include <clocale>

#include <gtest/gtest.h>

#include "base/run_budget.h"
#include "support/budget_resident.h"

int main(int argc, char** argv)
{
    setlocale(LC_CTYPE, "C.UTF-8");
    zbBudgetReadResidentWith(zbUnknownResident);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
