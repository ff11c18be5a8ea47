// Test helper: makes the kernel refuse one system call of this process (and
// of the children it forks afterwards) with an error, where one of its
// arguments matches, through a seccomp filter: a file system without
// unnamed files (open with O_TMPFILE refused), or a full disk under one
// descriptor (its writes refused with ENOSPC). Meant for a forked child:
// the filter cannot be taken off again.
#ifndef KLV_TESTS_SUPPORT_REFUSED_CALL_H
#define KLV_TESTS_SUPPORT_REFUSED_CALL_H

#include <cstddef>
#include <cstdint>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>

// Refuses the system call numbered call with error wherever the low 32 bits
// of its argument number argument (from 0), masked by mask, equal value;
// every other call goes on. False where the system takes no filter (then
// nothing changed).
inline bool zbRefuseCall(int call, int argument, uint32_t mask, uint32_t value, int error)
{
#if defined(__x86_64__)
    uint32_t const arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    uint32_t const arch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    // The low word of an argument: the arguments are 64-bit words in the
    // machine's order, which both machines above keep little-endian.
    uint32_t const low = static_cast<uint32_t>(offsetof(seccomp_data, args) + 8 * argument);
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(call), 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, low),
        BPF_STMT(BPF_ALU | BPF_AND | BPF_K, mask),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<uint32_t>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter = {static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

#endif
