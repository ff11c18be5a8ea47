// Program entry of klvchart: case mapping and space tests follow C.UTF-8,
// then the arguments are decoded and the wide main runs the command line.
#include <clocale>

#include "app/cli/program_entry.h"
#include "base/zbx.h"

int main(int argc, char** argv)
{
    setlocale(LC_CTYPE, "C.UTF-8");
    zbx_mem_init();
    return zbRunWideMain(argc, argv, fcGenMain);
}
