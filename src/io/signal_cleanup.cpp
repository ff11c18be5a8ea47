// Files removed when a terminating signal ends the process.
#include "io/signal_cleanup.h"

#include <atomic>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/checked_size.h"
#include "base/crc32.h"
#include "base/zbx.h"
#include "io/file_ops.h"

namespace {

// A run has at most its output's temporary and its mark, the cache index's
// temporary, the cache lock, the lock's temporary, and a new chart with its
// parameter file at once; the rest is room for the generator API's nested
// requests.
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

namespace {

// The letters and digits that end a temporary's name, and the digits of a
// host's tag before them.
const size_t kSuffixBytes = 6;
const size_t kTagBytes = 8;
// Attempts at a locked temporary where each new one is found locked by a
// sweep that judges it the moment it is made.
const int kLockAttempts = 8;
// The marks that runs of one host hold in a directory at once; a run
// beyond them writes without one.
const int kMarks = 16;
// A mark's name: "." + this + "." + the host's tag + five zeros and the
// mark's number as a hexadecimal digit: the form of a temporary.
char const kMarkName[] = "klvchart-writing";

// This host's tag: the CRC-32 of its name as eight lower-case hexadecimal
// digits, terminated; that of the empty name where the name cannot be read.
char const* hostTag()
{
    static char tag[kTagBytes + 1];
    if (tag[0] == 0) {
        char host[256] = {0};
        if (gethostname(host, sizeof host - 1) != 0)
            host[0] = 0;
        uint32_t crc = zbCrc32(reinterpret_cast<unsigned char const*>(host), static_cast<int>(strlen(host)), 0);
        static char const kDigits[] = "0123456789abcdef";
        for (size_t i = 0; i < kTagBytes; ++i)
            tag[i] = kDigits[(crc >> (28 - 4 * i)) & 0xF];
    }
    return tag;
}

bool isSuffixByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isTagByte(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Takes the maker's lock on a file just made, held by a descriptor of its
// own (*held) that stays open once the caller has closed its own, until
// the file is renamed or removed: 0, EWOULDBLOCK where a sweep holds the
// lock to judge the file, or the error of a file system without locks (or
// of a process without a descriptor to spare).
int lockMade(int fd, int* held)
{
    *held = -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? EWOULDBLOCK : (errno != 0 ? errno : ENOLCK);
    *held = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return *held >= 0 ? 0 : (errno != 0 ? errno : EMFILE);
}

// The directories left to their owner's rule in this process (device and
// inode); the oldest gives way to a new one. The program's work runs on
// one thread.
struct LeftDirectory {
    dev_t device;
    ino_t inode;
};
const int kLeftRows = 8;
LeftDirectory g_left[kLeftRows];
int g_leftRows = 0; // rows in use
int g_leftNext = 0; // the row the next directory takes

bool isLeftToItsOwner(struct stat const& status)
{
    for (int i = 0; i < g_leftRows; ++i) {
        if (g_left[i].device == status.st_dev && g_left[i].inode == status.st_ino)
            return true;
    }
    return false;
}

// The length of the directory part of a native path, its last '/'
// included (0 for a bare name).
size_t directoryLength(char const* path)
{
    char const* slash = strrchr(path, '/');
    return slash ? static_cast<size_t>(slash - path) + 1 : 0;
}

// What removeUnlocked found.
enum Judged { kAbsent, kKept, kRemoved };

// Removes the file named name (in the directory open as dirFd, or a path
// with AT_FDCWD) when it is a regular file whose lock no process holds, and
// the name still leads to it once this process holds that lock.
Judged removeUnlocked(int dirFd, char const* name)
{
    int fd = openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? kAbsent : kKept;
    Judged judged = kKept;
    struct stat opened, named;
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0
        && fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev
        && named.st_ino == opened.st_ino && unlinkat(dirFd, name, 0) == 0)
        judged = kRemoved;
    close(fd);
    return judged;
}

// Removes, from the directory of the path whose directory part is length
// bytes long (the current one for 0), every regular file named as a
// temporary of this host whose lock no process holds.
void sweepDirectory(char const* path, size_t length)
{
    char directory[kZBMarkPathBytes];
    if (length >= sizeof directory)
        return;
    memcpy(directory, path, length);
    directory[length] = 0;
    DIR* listing = opendir(length > 0 ? directory : ".");
    if (!listing)
        return;
    int dirFd = dirfd(listing);
    while (dirent* entry = readdir(listing)) {
        bool ours = false;
        if (zbTemporaryTargetLength(entry->d_name, strlen(entry->d_name), &ours) != 0 && ours)
            removeUnlocked(dirFd, entry->d_name);
    }
    closedir(listing);
}

// Writes into path (kZBMarkPathBytes) the path of mark number k in the
// directory whose part of directory is length bytes long: false where it
// does not fit.
bool markPath(char* path, char const* directory, size_t length, int k)
{
    if (length + 1 + sizeof kMarkName + kTagBytes + kSuffixBytes + 1 > kZBMarkPathBytes)
        return false;
    memcpy(path, directory, length);
    zbx_snprintf(path + length, static_cast<int>(kZBMarkPathBytes - length), ".%s.%s00000%x", kMarkName, hostTag(),
                 k);
    return true;
}

} // namespace

size_t zbTemporaryTargetLength(char const* name, size_t length, bool* thisHost)
{
    if (thisHost)
        *thisHost = false;
    if (length < kSuffixBytes + 3 || name[0] != '.')
        return 0;
    for (size_t i = length - kSuffixBytes; i < length; ++i) {
        if (!isSuffixByte(name[i]))
            return 0;
    }
    size_t tagged = length - kSuffixBytes - kTagBytes;
    if (length >= kSuffixBytes + kTagBytes + 3 && name[tagged - 1] == '.') {
        bool tag = true;
        for (size_t i = tagged; i < tagged + kTagBytes && tag; ++i)
            tag = isTagByte(name[i]);
        if (tag) {
            if (thisHost)
                *thisHost = memcmp(name + tagged, hostTag(), kTagBytes) == 0;
            return tagged - 2;
        }
    }
    return name[length - kSuffixBytes - 1] == '.' ? length - kSuffixBytes - 2 : 0;
}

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
    // The directory, ".", the name, ".", the tag, "XXXXXX" and the
    // terminator.
    size_t bytes = 0;
    if (!zbBlockSize(static_cast<int64_t>(directory + name + kTagBytes + kSuffixBytes) + 3, 1, 0, &bytes))
        return -1;
    takeMark(target);
    bool tagged = true;
    for (int attempt = 0;; ++attempt) {
        char* path = static_cast<char*>(zbx_malloc_hook(bytes));
        if (!path) {
            remove();
            return -1;
        }
        char* end = path;
        memcpy(end, target, directory);
        end += directory;
        *end++ = '.';
        memcpy(end, target + directory, name);
        end += name;
        *end++ = '.';
        if (tagged) {
            memcpy(end, hostTag(), kTagBytes);
            end += kTagBytes;
        }
        memcpy(end, "XXXXXX", kSuffixBytes + 1);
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
            remove();
            errno = error;
            return -1;
        }
        int locked = tagged ? lockMade(fd, &m_lock) : 0;
        if (locked != 0) {
            // Found locked, a sweep judges it (and removes it): another
            // one. Where the file system has no locks, a temporary of the
            // form that no sweep judges.
            close(fd);
            dropTemporary();
            if (locked != EWOULDBLOCK || attempt + 1 >= kLockAttempts)
                tagged = false;
            continue;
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
}

void ZBTemporaryBeside::takeMark(char const* target)
{
    // Made without memory of the hooks: a mark is not the chart's work.
    size_t length = directoryLength(target);
    char directory[kZBMarkPathBytes];
    if (length >= sizeof directory)
        return;
    memcpy(directory, target, length);
    directory[length] = 0;
    struct stat status;
    if (stat(length > 0 ? directory : ".", &status) != 0 || !S_ISDIR(status.st_mode) || isLeftToItsOwner(status))
        return;
    // A mark without its lock is what a run killed outright left: its
    // temporary, and any other run's, are somewhere in the directory.
    bool killed = false;
    int free = -1;
    for (int k = 0; k < kMarks; ++k) {
        if (!markPath(m_mark, target, length, k))
            return;
        Judged judged = removeUnlocked(AT_FDCWD, m_mark);
        killed = killed || judged == kRemoved;
        if (judged != kKept && free < 0)
            free = k;
    }
    if (killed)
        sweepDirectory(target, length);
    if (free < 0 || !markPath(m_mark, target, length, free))
        return;
    int fd;
    {
        ZBSignalHold hold;
        fd = open(m_mark, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        struct stat made;
        if (fd >= 0 && fstat(fd, &made) == 0) {
            m_markDevice = made.st_dev;
            m_markInode = made.st_ino;
            m_markCleanup.watchFile(m_mark, made.st_dev, made.st_ino);
            m_markLock = fd;
        } else if (fd >= 0) {
            unlink(m_mark);
            close(fd);
        }
    }
    // Judged the moment it was made by another run, which removes it: this
    // run writes without one.
    if (m_markLock >= 0 && flock(m_markLock, LOCK_EX | LOCK_NB) != 0)
        releaseMark();
}

void ZBTemporaryBeside::releaseMark()
{
    if (m_markLock < 0)
        return;
    {
        ZBSignalHold hold;
        struct stat named;
        if (lstat(m_mark, &named) == 0 && named.st_dev == m_markDevice && named.st_ino == m_markInode)
            unlink(m_mark);
        m_markCleanup.drop();
    }
    close(m_markLock);
    m_markLock = -1;
}

void ZBTemporaryBeside::leaveToItsOwner(char const* directory)
{
    struct stat status;
    if (!directory || stat(directory, &status) != 0 || !S_ISDIR(status.st_mode) || isLeftToItsOwner(status))
        return;
    g_left[g_leftNext] = LeftDirectory{status.st_dev, status.st_ino};
    g_leftNext = (g_leftNext + 1) % kLeftRows;
    g_leftRows = g_leftRows < kLeftRows ? g_leftRows + 1 : kLeftRows;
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
    releaseLock();
    releaseMark();
    return true;
}

void ZBTemporaryBeside::remove()
{
    dropTemporary();
    releaseMark();
}

void ZBTemporaryBeside::dropTemporary()
{
    if (m_path) {
        {
            ZBSignalHold hold;
            unlink(m_path);
            m_cleanup.drop();
        }
        zbx_free_hook(m_path);
        m_path = nullptr;
    }
    releaseLock();
}

void ZBTemporaryBeside::releaseLock()
{
    if (m_lock >= 0)
        close(m_lock);
    m_lock = -1;
}
