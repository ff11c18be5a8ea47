// Test entry: the system's case mapping and space tests follow C.UTF-8, as
// the program entry sets it.
#include <clocale>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    setlocale(LC_CTYPE, "C.UTF-8");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
