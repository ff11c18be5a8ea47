// Program entry of klvchart. The command-line driver is not part of the
// program yet: the entry only starts the support layers and reports that.
#include <clocale>
#include <cstdio>

#include "base/zbx.h"

int main()
{
    setlocale(LC_CTYPE, "C.UTF-8");
    zbx_mem_init();
    fputs("klvchart: the command line is not available in this build\n", stderr);
    return 1;
}
