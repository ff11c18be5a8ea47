// Program entry of klvchart: case mapping and space tests follow C.UTF-8,
// the allocator keeps large blocks for reuse, then the arguments are
// decoded and the wide main runs the command line.
#include <clocale>

#include "app/cli/program_entry.h"
#include "base/zbx.h"

int main(int argc, char** argv)
{
    setlocale(LC_CTYPE, "C.UTF-8");
    zbx_mem_init();
    zbx_mem_keep_large_blocks();
    return zbRunWideMain(argc, argv, fcGenMain);
}
