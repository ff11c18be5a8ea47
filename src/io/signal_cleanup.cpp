// Files removed when a terminating signal ends the process.
#include "io/signal_cleanup.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/checked_size.h"
#include "base/zbx.h"
#include "io/file_ops.h"

namespace {

// A run has at most its output's temporary, the cache index's temporary,
// the cache lock, the lock's temporary, and a new chart with its parameter
// file at once; the rest is room for the generator API's nested requests.
const int kSlots = 16;

// One registered file. A slot is taken by its owner flag; the path is
// published last and withdrawn first, so that the handler sees either no
// file or a file with its identity complete.
struct Slot {
    std::atomic<bool> taken;
    std::atomic<char const*> path; // the native path; null while none is published
    bool identified;               // removed only while the name leads to device and inode
    dev_t device;
    ino_t inode;
};

static_assert(std::atomic<char const*>::is_always_lock_free, "the handler reads the slots without locks");
static_assert(std::atomic<bool>::is_always_lock_free, "the handler reads the slots without locks");

Slot g_slots[kSlots];

int const kTerminating[] = {SIGTERM, SIGINT, SIGHUP};

void terminatingSet(sigset_t* set)
{
    sigemptyset(set);
    for (int sig : kTerminating)
        sigaddset(set, sig);
}

extern "C" void onTerminatingSignal(int sig)
{
    for (Slot& slot : g_slots) {
        char const* path = slot.path.load(std::memory_order_acquire);
        if (!path)
            continue;
        if (slot.identified) {
            struct stat status;
            if (lstat(path, &status) != 0 || status.st_dev != slot.device || status.st_ino != slot.inode)
                continue;
        }
        unlink(path);
    }
    // Only now, with every file gone, does the default action come back:
    // until here a second signal either waits in the mask or meets this
    // handler again. (Reset as the first one is taken, the default action
    // would let a second one that lands before the mask is set up end the
    // process with the files left.) The signal, held by the mask, is raised
    // again and let through alone: it ends the process here, with the
    // status it gives.
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(sig, &standard, nullptr);
    raise(sig);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    _exit(128 + sig);
}

} // namespace

void zbInstallSignalCleanup()
{
    signal(SIGXFSZ, SIG_IGN);
    for (int sig : kTerminating) {
        struct sigaction before;
        if (sigaction(sig, nullptr, &before) != 0 || before.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = onTerminatingSignal;
        // All three wait while one removes the files, the same one again
        // too. The handler stays installed (no SA_RESETHAND) until it has
        // removed the files.
        terminatingSet(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(sig, &action, nullptr);
    }
}

// --- Holding the signals back ---------------------------------------------------------------------

ZBSignalHold::ZBSignalHold()
{
    sigset_t set;
    terminatingSet(&set);
    pthread_sigmask(SIG_BLOCK, &set, &m_before);
}

ZBSignalHold::~ZBSignalHold()
{
    pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
}

// --- Registrations --------------------------------------------------------------------------------

bool ZBSignalCleanup::watch(char const* path)
{
    return take(path, false, 0, 0);
}

bool ZBSignalCleanup::watchFile(char const* path, dev_t device, ino_t inode)
{
    return take(path, true, device, inode);
}

bool ZBSignalCleanup::take(char const* path, bool identified, dev_t device, ino_t inode)
{
    drop();
    if (!path)
        return false;
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = g_slots[i];
        bool free = false;
        if (!slot.taken.compare_exchange_strong(free, true, std::memory_order_acq_rel))
            continue;
        slot.identified = identified;
        slot.device = device;
        slot.inode = inode;
        slot.path.store(path, std::memory_order_release);
        m_slot = i;
        return true;
    }
    return false;
}

void ZBSignalCleanup::drop()
{
    if (m_slot < 0)
        return;
    Slot& slot = g_slots[m_slot];
    slot.path.store(nullptr, std::memory_order_release);
    slot.taken.store(false, std::memory_order_release);
    m_slot = -1;
}

// --- Temporaries beside a target ------------------------------------------------------------------

int ZBTemporaryBeside::create(char const* target, mode_t mode, ZBTemporaryRights rights, size_t nameBytes)
{
    remove();
    size_t length = target ? strlen(target) : 0;
    if (length == 0)
        return -1;
    char const* slash = strrchr(target, '/');
    size_t directory = slash ? static_cast<size_t>(slash - target) + 1 : 0;
    size_t name = length - directory;
    if (name > nameBytes)
        name = nameBytes;
    // The directory, ".", the name, ".XXXXXX" and the terminator.
    static char const kPattern[] = ".XXXXXX";
    size_t bytes = 0;
    if (!zbBlockSize(static_cast<int64_t>(directory + name) + 1 + static_cast<int64_t>(sizeof kPattern), 1, 0, &bytes))
        return -1;
    char* path = static_cast<char*>(zbx_malloc_hook(bytes));
    if (!path)
        return -1;
    memcpy(path, target, directory);
    path[directory] = '.';
    memcpy(path + directory + 1, target + directory, name);
    memcpy(path + directory + 1 + name, kPattern, sizeof kPattern);
    int fd;
    {
        ZBSignalHold hold;
        fd = mkostemp(path, O_CLOEXEC);
        if (fd >= 0) {
            m_path = path;
            m_cleanup.watch(path);
        }
    }
    if (fd < 0) {
        int error = errno;
        zbx_free_hook(path);
        errno = error;
        return -1;
    }
    // mkostemp makes the file for its owner only.
    if (rights == kZBTemporaryLessUmask)
        mode &= ~zbProcessUmask();
    if (fchmod(fd, mode) != 0) {
        int error = errno;
        close(fd);
        remove();
        errno = error;
        return -1;
    }
    return fd;
}

FILE* ZBTemporaryBeside::createStream(char const* target, mode_t mode, ZBTemporaryRights rights, size_t nameBytes)
{
    int fd = create(target, mode, rights, nameBytes);
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        int error = errno;
        close(fd);
        remove();
        errno = error;
    }
    return file;
}

bool ZBTemporaryBeside::replace(char const* target)
{
    if (!m_path)
        return false;
    int error = 0;
    {
        ZBSignalHold hold;
        if (rename(m_path, target) == 0)
            m_cleanup.drop();
        else
            error = errno;
    }
    if (error != 0) {
        errno = error;
        return false;
    }
    zbx_free_hook(m_path);
    m_path = nullptr;
    return true;
}

void ZBTemporaryBeside::remove()
{
    if (!m_path)
        return;
    {
        ZBSignalHold hold;
        unlink(m_path);
        m_cleanup.drop();
    }
    zbx_free_hook(m_path);
    m_path = nullptr;
}
