// Files that a terminating signal removes before it ends the process: the
// temporary file a run writes its output into, the cache's lock and its
// temporaries; and the temporary file beside a target that all of these are
// written through. A web server ends a slow request with SIGTERM, a user with
// SIGINT, a closed terminal with SIGHUP; without this each leaves a
// temporary file beside its output, and a cache lock that others must then
// judge. SIGKILL cannot be caught: what it leaves, the cache clears by age.
//
// The handler makes only async-signal-safe calls (lstat, unlink, sigaction,
// raise, sigprocmask) and reads a fixed table of slots; it holds all three
// signals back while it works and stays installed until every file is
// gone, so that a second signal (GNU timeout sends SIGTERM to the process,
// then to its group) does not end the process before then. A file is registered in a free slot by
// a pointer to its path, which the registering code keeps unchanged until it
// drops the registration. A file is made and registered, or renamed or
// removed and dropped, while ZBSignalHold holds the signals back, so that a
// signal never finds a file made but not registered, nor a registered name
// that has since been given to another file.
#ifndef KLV_IO_SIGNAL_CLEANUP_H
#define KLV_IO_SIGNAL_CLEANUP_H

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

// Catches SIGTERM, SIGINT and SIGHUP, each unless the process was started
// with it ignored (as nohup does): the handler removes the registered files,
// then restores the signal's default action and raises it again, so that
// the process ends with the status that signal gives. Ignores SIGXFSZ: a write beyond
// the file size limit then fails with EFBIG and is reported as a write
// failure, like a full disk, instead of ending the run without a word.
// Called once by the program's entry; a program that embeds the generator
// keeps its own signal handling.
void zbInstallSignalCleanup();

// Holds SIGTERM, SIGINT and SIGHUP back while it lives, and also, when
// given, one more signal (SIGXFSZ, say); one that arrives meanwhile is
// delivered when the outermost hold ends.
class ZBSignalHold {
public:
    explicit ZBSignalHold(int also = 0);
    ~ZBSignalHold();
    ZBSignalHold(ZBSignalHold const&) = delete;
    ZBSignalHold& operator=(ZBSignalHold const&) = delete;

private:
    sigset_t m_before; // the signal mask before the hold
};

// One file that a terminating signal removes while this object registers
// it. Registering and dropping belong inside a ZBSignalHold together with
// the file's creation or its rename or removal.
class ZBSignalCleanup {
public:
    ZBSignalCleanup() : m_slot(-1) {}
    // Drops the registration.
    ~ZBSignalCleanup() { drop(); }
    ZBSignalCleanup(ZBSignalCleanup const&) = delete;
    ZBSignalCleanup& operator=(ZBSignalCleanup const&) = delete;

    // Registers the file at path (native, terminated; not copied: the
    // caller keeps it unchanged until drop). False when every slot is taken;
    // the file is then left to the clearing by age.
    bool watch(char const* path);
    // Registers the file at path to be removed only while that name still
    // leads to the file of this device and inode number (not following a
    // link): a name another process has taken over is left alone.
    bool watchFile(char const* path, dev_t device, ino_t inode);
    // Ends the registration; nothing is removed.
    void drop();
    // Whether a file is registered.
    bool watching() const { return m_slot >= 0; }

private:
    bool take(char const* path, bool identified, dev_t device, ino_t inode);

    int m_slot; // the slot taken, -1 for none
};

// How the mode given to ZBTemporaryBeside::create becomes the temporary's
// rights.
enum ZBTemporaryRights {
    kZBTemporaryLessUmask, // the mode less the process's umask, as a new file gets it
    kZBTemporaryExactly,   // the mode as given, as the file it replaces had it
};

// For ZBTemporaryBeside::create: the temporary's name holds the target's
// whole name.
constexpr size_t kZBTemporaryWholeName = SIZE_MAX;

// A temporary file beside a target, which a terminating signal removes
// while it exists: in the target's directory, named "." + the target's name
// (its first nameBytes bytes) + "." + this host's tag (eight lower-case
// hexadecimal digits of the CRC-32 of its host name) + six letters or
// digits. Written completely, it is renamed over its target, so that a
// process ended at any moment leaves the old file or the new one;
// otherwise it is removed, at the latest when the holder goes.
//
// Its maker holds an advisory lock (flock) on it from before it has that
// name until it is renamed or removed, and the kernel lets go of that lock
// when the maker ends, however it ends: it is made without a name
// (O_TMPFILE), locked, and linked to its name; where the system makes no
// unnamed file, it is made under its name, locked, and kept only where
// that name still leads to it once the lock is held (else made again).
// Meanwhile the maker also holds, made and locked in the same way, one of 16 marks of its host in that directory, empty files
// named ".klvchart-writing." + the tag + five zeros and a hexadecimal
// digit, and removes it with the temporary. A mark found without its lock
// was thus left by a process killed outright (SIGKILL, the kernel's
// out-of-memory killer): the next temporary made in that directory removes
// it and lists the directory, removing every temporary of this host
// (marks included) that no process holds locked. A temporary that a
// running process writes keeps its lock and stays, as does its mark, from
// the moment either has its name; so do the names other programs give their own temporaries in
// the form "." + a name + "." + six letters or digits, another host's, and
// anything but a regular file. A directory is listed only after such a
// mark was found, so that writing costs the same in a directory of many
// files. Where a file system has no locks, the temporary is named without
// the tag and holds no mark, and is never swept; so is the seventeenth of
// a host's runs writing there at once, which holds no mark. The output
// cache's directories are left to its own rule (leaveToItsOwner).
// The room for a mark's path: a directory the system can open, and the
// mark's name.
constexpr size_t kZBMarkPathBytes = PATH_MAX + 64;

class ZBTemporaryBeside {
public:
    ZBTemporaryBeside() : m_path(nullptr), m_lock(-1), m_markLock(-1), m_markDevice(0), m_markInode(0) {}
    // Removes the temporary unless it has replaced its target.
    ~ZBTemporaryBeside() { remove(); }
    ZBTemporaryBeside(ZBTemporaryBeside const&) = delete;
    ZBTemporaryBeside& operator=(ZBTemporaryBeside const&) = delete;

    // Creates the temporary beside target (native, terminated), exclusively,
    // with the rights mode gives as rights says, locked and marked as above
    // (what killed processes left in the directory going first), and
    // registers it and its mark for removal by a terminating signal; a
    // temporary held before is removed first. At most nameBytes bytes of
    // the target's name (the part after its last '/') go into the
    // temporary's name: a cut keeps a long name within the file system's
    // limit on one name, the whole name lets the target be read back from
    // the temporary's name. The descriptor, open for writing and closed on
    // exec, which the caller closes (the lock stays held by a descriptor of
    // this object's own); -1, with no temporary left and errno telling why,
    // when it cannot be made.
    int create(char const* target, mode_t mode, ZBTemporaryRights rights, size_t nameBytes);
    // create, with the descriptor as a C stream opened "wb", which the
    // caller closes; null, with no temporary left and errno telling why,
    // when it cannot be made.
    FILE* createStream(char const* target, mode_t mode, ZBTemporaryRights rights, size_t nameBytes);
    // Renames the temporary over target (native, terminated); true when it
    // did, and the temporary is then no longer held (nor its mark). It stays
    // otherwise, with errno telling why.
    bool replace(char const* target);
    // Removes the temporary and its mark, if there are.
    void remove();
    // The temporary's native path, owned by this object; null while none
    // exists.
    char const* path() const { return m_path; }

    // Lets the temporaries of directory (native, terminated) be judged by
    // their own rule (the output cache's, by their age): no temporary made
    // there in this process holds a mark or sweeps it. The last eight
    // directories given are kept.
    static void leaveToItsOwner(char const* directory);

private:
    // Holds a mark in target's directory, removing first the marks that
    // killed processes left and then, where there was one, what they left.
    void takeMark(char const* target);
    // Removes the mark held, if any.
    void releaseMark();
    // Removes the temporary, keeping the mark.
    void dropTemporary();
    // Closes the descriptor that holds the temporary's lock.
    void releaseLock();

    char* m_path;                  // the temporary's path, from the allocation hooks; null while none exists
    int m_lock;                    // a descriptor of the temporary that holds its lock until it is renamed or
                                   //   removed; -1 for none (an untagged temporary, or none)
    ZBSignalCleanup m_cleanup;     // its registration for removal by a signal
    char m_mark[kZBMarkPathBytes]; // the mark's path while one is held (m_markLock not -1)
    int m_markLock;                // the mark's descriptor, which holds its lock; -1 while none is held
    dev_t m_markDevice;            // the mark's identity: its name is removed only while it leads to it
    ino_t m_markInode;
    ZBSignalCleanup m_markCleanup; // the mark's registration for removal by a signal
};

// Opens a new file without a name (O_TMPFILE) in the directory of path,
// whose part of path is directoryLength bytes long (the current directory
// for 0), for reading and writing and closed on exec, with the rights mode
// less the umask: its descriptor, which the caller closes; -1 with errno
// where the system makes no such file there (an older kernel or a file
// system without them: EOPNOTSUPP, EISDIR, EINVAL) or none at all.
int zbOpenUnnamed(char const* path, size_t directoryLength, mode_t mode);

// Gives the file without a name open as fd (zbOpenUnnamed), of identity
// made, the name path (native, terminated; kept unchanged by the caller
// while registered), exclusively, and registers it in cleanup by that
// identity, with the terminating signals held meanwhile: 0, or the link's
// error (EEXIST where the name is taken; ENOENT without /proc to link it
// by).
int zbLinkUnnamed(int fd, char const* path, struct stat const& made, ZBSignalCleanup& cleanup);

// The length of the target's name within name, a file's name without its
// directory, when name has the form of a temporary's: "." + at least one
// byte + "." + a host's tag and six letters or digits, or six letters or
// digits alone; 0 otherwise. thisHost, when given, tells whether the tag
// is this host's (false for the untagged form).
size_t zbTemporaryTargetLength(char const* name, size_t length, bool* thisHost = nullptr);

#endif
