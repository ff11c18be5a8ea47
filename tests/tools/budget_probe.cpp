// Runs the chart budget over the allocator the program is built with, as
// the program sets it up, without the sanitizers (whose allocator keeps
// and copies blocks its own way): the budget's hooks, its readings of the
// resident memory and the C library's allocator, nothing else.
//
//     klv_budget_probe grow BUDGET_MB FINAL_MB
//         grows one block as an output stream grows its buffer (a quarter
//         more each time, from 16 MB), writing every byte it adds, until it
//         holds FINAL_MB, under a budget of BUDGET_MB;
//     klv_budget_probe reuse BUDGET_MB KEPT_MB
//         runs a budget of little work, takes KEPT_MB in heap blocks and
//         frees all but every eighth (the memory the allocator keeps of a
//         chart drawn before), then, under
//         a budget of BUDGET_MB, takes blocks past the hooks (a library's
//         own), each written whole, until a step of the budget says no.
//
// Prints the megabytes it took under the budget (grow: the block's final
// size; reuse: the library's blocks) and exits 0 where the budget held out
// to the end, 3 where it stopped the work, 2 on a usage error. The tests
// run it through klv_peak_rss.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/run_budget.h"
#include "base/zbx.h"

namespace {

constexpr size_t kMegabyte = size_t(1) << 20;

int grow(uint64_t budget, size_t final)
{
    zbBudgetBegin(ZBBudget{budget, 0});
    size_t size = 16 * kMegabyte;
    unsigned char* block = static_cast<unsigned char*>(zbx_malloc_hook(size));
    size_t written = 0;
    bool held = block != nullptr;
    while (held) {
        while (written < size) {
            if (!zbBudgetStep()) {
                held = false;
                break;
            }
            size_t piece = size - written < kMegabyte ? size - written : kMegabyte;
            memset(block + written, int(written / kMegabyte), piece);
            written += piece;
        }
        if (!held || size >= final)
            break;
        size_t larger = size + size / 4;
        larger = larger > final ? final : larger;
        unsigned char* grown = static_cast<unsigned char*>(zbx_realloc_hook(block, larger));
        if (!grown) {
            held = false;
            break;
        }
        block = grown;
        size = larger;
    }
    zbBudgetEnd();
    printf("%zu\n", written / kMegabyte);
    zbx_free_hook(block);
    return held ? 0 : 3;
}

int reuse(uint64_t budget, size_t kept)
{
    // A worker's first command, before it drew anything.
    zbBudgetBegin(ZBBudget{budget, 0});
    zbBudgetEnd();
    size_t const count = kept / kMegabyte;
    void** blocks = static_cast<void**>(calloc(count, sizeof(void*)));
    if (!blocks)
        return 2;
    for (size_t i = 0; i < count; ++i) {
        blocks[i] = zbx_malloc_hook(kMegabyte - 64);
        if (blocks[i])
            memset(blocks[i], 1, kMegabyte - 64);
    }
    for (size_t i = 0; i < count; ++i)
        if (i % 8 != 7) {
            zbx_free_hook(blocks[i]);
            blocks[i] = nullptr;
        }
    zbBudgetBegin(ZBBudget{budget, 0});
    size_t taken = 0;
    bool held = true;
    for (;;) {
        if (!zbBudgetStep()) {
            held = false;
            break;
        }
        void* library = malloc(kMegabyte - 64);
        if (!library)
            break;
        memset(library, 2, kMegabyte - 64);
        ++taken;
        if (taken > 4 * (budget / kMegabyte + count))
            break;
    }
    zbBudgetEnd();
    printf("%zu\n", taken);
    return held ? 0 : 3;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    // As the program sets itself up.
    zbx_mem_keep_large_blocks();
    uint64_t memory = zbx_process_memory();
    zbx_mem_prefer_large_pages(memory);
    zbx_set_memory_limit(memory - memory / 8);
    uint64_t budget = strtoull(argv[2], nullptr, 10) * 1000000;
    size_t megabytes = size_t(strtoull(argv[3], nullptr, 10)) * kMegabyte;
    if (strcmp(argv[1], "grow") == 0)
        return grow(budget, megabytes);
    if (strcmp(argv[1], "reuse") == 0)
        return reuse(budget, megabytes);
    return 2;
}
