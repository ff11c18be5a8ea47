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
#include "base/random_bytes.h"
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

ZBSignalHold::ZBSignalHold(int also)
{
    sigset_t set;
    terminatingSet(&set);
    if (also != 0)
        sigaddset(&set, also);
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
// Attempts at a name not yet taken.
const int kNameAttempts = 1000;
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

// Writes six random letters or digits and the terminator at end.
void randomSuffix(char* end)
{
    static char const kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[kSuffixBytes];
    zbRandomBytes(random, kSuffixBytes);
    for (size_t i = 0; i < kSuffixBytes; ++i)
        end[i] = kLetters[random[i] % (sizeof kLetters - 1)];
    end[kSuffixBytes] = 0;
}

bool isTagByte(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Removes the file at path while the name still leads to the file made
// (not following a link), and drops its registration: the name may have
// been judged and removed by a sweep, and taken since by another file.
void unlinkMade(char const* path, struct stat const& made, ZBSignalCleanup& cleanup)
{
    ZBSignalHold hold;
    struct stat named;
    if (lstat(path, &named) == 0 && named.st_dev == made.st_dev && named.st_ino == made.st_ino)
        unlink(path);
    cleanup.drop();
}

// What makeLocked made, or why not.
enum Making {
    kMade,      // the file, locked where asked, under its name
    kNameTaken, // the name leads to another file: another name may do
    kJudged,    // a sweep judged the named file before its lock was taken: made again, it may do
    kNoLocks,   // the file system (or the process, short of a descriptor) holds no lock: nothing made
    kRefused,   // no file can be made there: errno tells why
};

// Makes the file path names, exclusively, open for reading and writing and
// closed on exec, with the rights createMode gives less the umask (or
// exactly exactRights, when not negative), and registers it in cleanup by
// its identity (*made). With lock, it holds its maker's lock (flock) before
// any other process can open it by that name, so that a sweep that judges
// it at any moment finds it locked: made without a name in its directory
// (whose part of path is directoryLength bytes long; the current one for
// 0), locked, and linked to its name. Where the system makes no unnamed
// file there (an older kernel, a file system without them, no /proc to
// link it by), it is made under its name and locked, and kept only where
// the name still leads to it once the lock is held: a sweep may have found
// it unlocked in between and removed it. Nothing is left under the name
// but on kMade.
Making makeLocked(char const* path, size_t directoryLength, mode_t createMode, int exactRights, bool lock,
                  ZBSignalCleanup& cleanup, int* fd, struct stat* made)
{
    *fd = -1;
    {
        int unnamed = zbOpenUnnamed(path, directoryLength, createMode);
        if (unnamed >= 0) {
            int error = 0;
            if (lock && flock(unnamed, LOCK_EX | LOCK_NB) != 0) {
                close(unnamed);
                return kNoLocks;
            }
            if ((exactRights >= 0 && fchmod(unnamed, static_cast<mode_t>(exactRights)) != 0)
                || fstat(unnamed, made) != 0) {
                error = errno;
                close(unnamed);
                errno = error;
                return kRefused;
            }
            error = zbLinkUnnamed(unnamed, path, *made, cleanup);
            if (error == 0) {
                *fd = unnamed;
                return kMade;
            }
            close(unnamed);
            if (error == EEXIST)
                return kNameTaken;
            // Linking refused (no /proc): a named file instead.
        }
    }
    int named;
    {
        ZBSignalHold hold;
        named = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
        if (named >= 0 && fstat(named, made) == 0) {
            cleanup.watchFile(path, made->st_dev, made->st_ino);
        } else if (named >= 0) {
            int error = errno;
            unlink(path);
            close(named);
            errno = error;
            return kRefused;
        }
    }
    if (named < 0)
        return errno == EEXIST ? kNameTaken : kRefused;
    Making result = kMade;
    int error = 0;
    if (lock && flock(named, LOCK_EX | LOCK_NB) != 0) {
        result = errno == EWOULDBLOCK ? kJudged : kNoLocks;
    } else if (lock) {
        struct stat now;
        if (lstat(path, &now) != 0 || now.st_dev != made->st_dev || now.st_ino != made->st_ino)
            result = kJudged;
    }
    if (result == kMade && exactRights >= 0 && fchmod(named, static_cast<mode_t>(exactRights)) != 0) {
        error = errno;
        result = kRefused;
    }
    if (result == kMade) {
        *fd = named;
        return kMade;
    }
    unlinkMade(path, *made, cleanup);
    close(named);
    errno = error;
    return result;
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

int zbOpenUnnamed(char const* path, size_t directoryLength, mode_t mode)
{
    char directory[kZBMarkPathBytes];
    if (directoryLength >= sizeof directory) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(directory, path, directoryLength);
    directory[directoryLength] = 0;
    return open(directoryLength > 0 ? directory : ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
}

int zbLinkUnnamed(int fd, char const* path, struct stat const& made, ZBSignalCleanup& cleanup)
{
    char self[40];
    zbx_snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    ZBSignalHold hold;
    if (linkat(AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW) != 0)
        return errno != 0 ? errno : EIO;
    cleanup.watchFile(path, made.st_dev, made.st_ino);
    return 0;
}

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
    // The directory, ".", the name, ".", the tag, six letters or digits
    // and the terminator.
    size_t bytes = 0;
    if (!zbBlockSize(static_cast<int64_t>(directory + name + kTagBytes + kSuffixBytes) + 3, 1, 0, &bytes))
        return -1;
    takeMark(target);
    if (rights == kZBTemporaryLessUmask)
        mode &= ~zbProcessUmask();
    bool tagged = true;
    int judged = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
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
        randomSuffix(end);
        int fd;
        struct stat made;
        Making making = makeLocked(path, directory, 0600, static_cast<int>(mode), tagged, m_cleanup, &fd, &made);
        if (making == kMade) {
            m_path = path;
            // The lock stays with a descriptor of this object's own once the
            // caller has closed its own; without one to spare, the
            // temporary takes the form that no sweep judges.
            m_lock = tagged ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
            if (!tagged || m_lock >= 0)
                return fd;
            close(fd);
            dropTemporary();
            tagged = false;
            continue;
        }
        int error = errno;
        zbx_free_hook(path);
        // Found locked or removed by a sweep that judged it the moment it
        // was made: another one. Where the file system has no locks, a
        // temporary of the form that no sweep judges.
        if (making == kNoLocks || (making == kJudged && ++judged >= kLockAttempts))
            tagged = false;
        if (making == kRefused) {
            remove();
            errno = error;
            return -1;
        }
    }
    remove();
    errno = EEXIST;
    return -1;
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
    // Judged the moment it was made by another run, which removes it, or
    // taken by another: this run writes without one.
    int fd;
    struct stat made;
    if (makeLocked(m_mark, length, 0600, -1, true, m_markCleanup, &fd, &made) == kMade) {
        m_markDevice = made.st_dev;
        m_markInode = made.st_ino;
        m_markLock = fd;
    }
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
