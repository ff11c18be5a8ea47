// Program entry of klvchart: case mapping and space tests follow C.UTF-8,
// the allocator keeps large blocks for reuse, takes its heap in large pages
// where the kernel gives them and holds the chart to the memory the process
// can have, then the arguments are decoded and the wide main runs the
// command line.
#include <clocale>

#include "app/cli/program_entry.h"
#include "base/zbx.h"

int main(int argc, char** argv)
{
    setlocale(LC_CTYPE, "C.UTF-8");
    zbx_mem_init();
    zbx_mem_keep_large_blocks();
    // A chart too large for the process fails as memory running out, and
    // no output is made of it; an eighth stays for what the hooks do not
    // count (the program, its stacks, the libraries' own blocks).
    uint64_t memory = zbx_process_memory();
    zbx_mem_prefer_large_pages(memory);
    zbx_set_memory_limit(memory - memory / 8);
    return zbRunWideMain(argc, argv, fcGenMain);
}
