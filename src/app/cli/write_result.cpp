// Writing a produced chart to its output.
#include "app/cli/write_result.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/cli/chart_budget.h"
#include "app/cli/cmd_line.h"
#include "app/cli/program_entry.h"
#include "base/narrow_string.h"
#include "io/cs_file.h"
#include "io/file_streams.h"
#include "io/memory_streams.h"
#include "io/signal_cleanup.h"
#include "base/zbx.h"

namespace {

// The longest part of the target's name that goes into the temporary
// file's name, in bytes, so that the temporary name stays within the
// file system's limit on one name.
const size_t kTempNameBytes = 100;

// A block from the C library, freed with the holder.
class CBlock {
public:
    explicit CBlock(char* block = nullptr) : m_block(block) {}
    ~CBlock() { free(m_block); }
    CBlock(CBlock const&) = delete;
    CBlock& operator=(CBlock const&) = delete;
    char* get() const { return m_block; }
    void reset(char* block)
    {
        free(m_block);
        m_block = block;
    }

private:
    char* m_block;
};

// The reason of the system call that just failed: errno, EIO when the
// call left none.
int lastCause()
{
    return errno != 0 ? errno : EIO;
}

// Writes the bytes, flushes and, when close is set, closes the file; 0
// when every step succeeded, else the reason of the first that failed. The
// file is closed whatever happened.
int writeAll(FILE* file, void const* bytes, size_t count, bool close)
{
    int cause = 0;
    errno = 0;
    if (count != 0 && fwrite(bytes, 1, count, file) != count)
        cause = lastCause();
    errno = 0;
    if (fflush(file) != 0 && cause == 0)
        cause = lastCause();
    errno = 0;
    if (close && fclose(file) != 0 && cause == 0)
        cause = lastCause();
    return cause;
}

// Makes the temporary file beside target (io/signal_cleanup.h: its
// directory, "." + its name + "." + this host's tag and six letters or
// digits; what processes killed outright while they wrote in that
// directory left there goes first) and opens it for writing with the given
// rights (mode < 0: those of a new file, 0666 less the umask). Null, with
// no temporary held, when it cannot be made.
FILE* openTemporary(ZBTemporaryBeside& temporary, char const* target, int mode)
{
    if (mode < 0)
        return temporary.createStream(target, 0666, kZBTemporaryLessUmask, kTempNameBytes);
    return temporary.createStream(target, static_cast<mode_t>(mode), kZBTemporaryExactly, kTempNameBytes);
}

// Removes the regular file that path leads to, through its links: a
// partly written chart must not be taken for a whole one.
void removeRegular(char const* path)
{
    CBlock resolved(realpath(path, nullptr));
    struct stat status;
    if (resolved.get() && stat(resolved.get(), &status) == 0 && S_ISREG(status.st_mode))
        unlink(resolved.get());
}

// Writes the bytes over the regular file open as fd, of older bytes before:
// 0, or the reason of the failure. Every failure that can be told before a
// byte of the older file changes is met first, and leaves the older file
// as it was (*touched false): a size beyond the file size limit, a disk
// without room for the bytes beyond the older end (written there first)
// or for those over it (reserved); only then are the older bytes written
// over and the file cut to the new size, with the terminating signals (and
// the file size limit's) held back so that a run is not ended half way.
// A failure after that (an input/output error) leaves *touched true.
int overwriteKeeping(int fd, off64_t older, void const* bytes, size_t count, bool* touched)
{
    *touched = false;
    unsigned char const* from = static_cast<unsigned char const*>(bytes);
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && count > limit.rlim_cur)
        return EFBIG;
    size_t over = static_cast<uint64_t>(older) < count ? static_cast<size_t>(older) : count;
    // Room under the older bytes: a file with holes, or one that its file
    // system copies as it is written over, takes new blocks there.
    errno = 0;
    if (over > 0 && fallocate64(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off64_t>(over)) != 0
        && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
        return lastCause();
    ZBSignalHold hold(SIGXFSZ);
    errno = 0;
    if (count > over
        && (lseek64(fd, older, SEEK_SET) != older || !zbWriteFully(fd, from + over, count - over))) {
        int cause = lastCause();
        if (ftruncate64(fd, older) != 0)
            *touched = true;
        return cause;
    }
    *touched = true;
    errno = 0;
    if (over > 0 && (lseek64(fd, 0, SEEK_SET) != 0 || !zbWriteFully(fd, from, over)))
        return lastCause();
    errno = 0;
    if (static_cast<uint64_t>(older) > count && ftruncate64(fd, static_cast<off64_t>(count)) != 0)
        return lastCause();
    return 0;
}

// Writes the bytes in place: into the file the name leads to, made where
// there is none. A regular file keeps its older bytes where the failure
// comes before they are written over (overwriteKeeping), and is emptied
// and removed (where its directory allows) where it comes after, as is a
// file made here; devices and pipes are written as they are and never
// removed. The reason of a failure goes to *cause.
int writeInPlace(char const* path, void const* bytes, size_t count, int* cause)
{
    errno = 0;
    bool made = false;
    int fd = open(path, O_WRONLY | O_CLOEXEC | O_LARGEFILE);
    if (fd < 0 && errno == ENOENT) {
        errno = 0;
        fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_LARGEFILE, 0666);
        made = fd >= 0;
    }
    if (fd < 0) {
        *cause = lastCause();
        return kFCGenErrCreateFile.code;
    }
    struct stat status;
    bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    bool touched = true;
    errno = 0;
    if (regular)
        *cause = overwriteKeeping(fd, status.st_size, bytes, count, &touched);
    else
        *cause = count == 0 || zbWriteFully(fd, bytes, count) ? 0 : lastCause();
    // What was written over can no longer be the older chart: nothing of
    // it stays under the name, even where the name cannot be removed.
    bool emptied = *cause != 0 && regular && (touched || made) && ftruncate64(fd, 0) == 0;
    (void)emptied;
    errno = 0;
    if (close(fd) != 0 && *cause == 0) {
        *cause = lastCause();
        touched = true;
    }
    if (*cause == 0)
        return 0;
    if (regular && (touched || made))
        removeRegular(path);
    return kFCGenErrWriteFile.code;
}

} // namespace

namespace {

// Where a result for a named output goes: the resolved target and the
// rights its temporary file gets, when it is replaced through a temporary
// file; null otherwise (then it is written in place).
void replaceableTarget(char const* path, CBlock* target, int* mode)
{
    *mode = -1;
    // Decide where a temporary file may go: only a writable regular file, or
    // a name not yet taken, is replaced; anything else is written in place.
    struct stat status;
    if (stat(path, &status) == 0) {
        if (S_ISREG(status.st_mode) && access(path, W_OK) == 0) {
            target->reset(realpath(path, nullptr));
            *mode = static_cast<int>(status.st_mode & 07777);
        }
    } else if (errno == ENOENT && lstat(path, &status) != 0) {
        target->reset(strdup(path));
    }
}

// Renames a complete temporary file (written: 0) over the target; removes
// it when the file was not complete (written: the reason) or the rename
// failed. The reason of a failure goes to *cause.
int finishTemporary(int written, ZBTemporaryBeside& temporary, CBlock const& target, int* cause)
{
    *cause = written;
    if (written == 0) {
        errno = 0;
        if (temporary.replace(target.get()))
            return 0;
        *cause = lastCause();
    }
    temporary.remove();
    return kFCGenErrWriteFile.code;
}

// The way of a produced chart into its temporary file. A chart arrives in
// millions of writes of a few bytes, and each call into the C library's
// stream costs more than copying them: the writes gather in a block of the
// stream's own, which reaches the file stream whole. Without memory for the
// block every write goes straight on.
class GatheringStream : public ZBOutStreamBase {
public:
    explicit GatheringStream(ZBOutFileStream& file)
        : m_file(file), m_block(static_cast<unsigned char*>(zbx_malloc_hook(kBlock))),
          m_room(m_block ? kBlock : 0), m_used(0), m_sent(0)
    {
    }
    ~GatheringStream() override { zbx_free_hook(m_block); }
    GatheringStream(GatheringStream const&) = delete;
    GatheringStream& operator=(GatheringStream const&) = delete;

    bool reset() override
    {
        m_used = 0;
        m_sent = 0;
        return m_file.reset();
    }
    bool flush() override { return drain() && pass(m_file.flush()); }
    // The file stays open: its holder closes it.
    bool close() override { return drain(); }
    bool write(const void* data, int length) override
    {
        if (!isOK())
            return false;
        if (length < 1)
            return true;
        m_sent = static_cast<int>(static_cast<uint32_t>(m_sent) + static_cast<uint32_t>(length));
        if (length > m_room - m_used) {
            if (!drain())
                return false;
            if (length >= m_room)
                return pass(m_file.write(data, length));
        }
        memcpy(m_block + m_used, data, static_cast<size_t>(length));
        m_used += length;
        return true;
    }
    int getSentBytes() const override { return m_sent; }
    // Bytes still gathered are patched where they lie; others in the file.
    bool writeAt(int offset, const void* source, int length) override
    {
        if (!isOK() || offset < 0 || length < 0 || static_cast<long long>(offset) + length > m_sent)
            return false;
        long long gatheredFrom = static_cast<long long>(m_sent) - m_used;
        if (offset >= gatheredFrom) {
            memmove(m_block + (offset - gatheredFrom), source, static_cast<size_t>(length));
            return true;
        }
        return drain() && pass(m_file.writeAt(offset, source, length));
    }

private:
    static constexpr int kBlock = 1 << 16;

    // Hands the gathered bytes to the file stream.
    bool drain()
    {
        if (!isOK())
            return false;
        int used = m_used;
        m_used = 0;
        return used == 0 || pass(m_file.write(m_block, used));
    }
    // The file stream's result, its failure kept as this stream's.
    bool pass(bool ok)
    {
        if (!ok && !m_file.isOK())
            setError(m_file.getError());
        return ok;
    }

    ZBOutFileStream& m_file;
    unsigned char* m_block; // hook memory; null when none could be had
    int m_room;             // bytes m_block holds
    int m_used;             // bytes gathered in m_block
    int m_sent;             // bytes accepted so far, wrapping as the file stream counts
};

} // namespace

int fcGenSaveResult(ZBStringW const& name, void const* bytes, size_t count, int* cause)
{
    int ignored;
    if (!cause)
        cause = &ignored;
    *cause = 0;
    if (name.isEmpty()) {
        *cause = writeAll(stdout, bytes, count, false);
        return *cause == 0 ? 0 : kFCGenErrWriteFile.code;
    }

    ZBStringA narrow(name);
    char const* path = narrow.getChars();
    if (narrow.isEmpty()) {
        // The name could not be copied.
        *cause = ENOMEM;
        return kFCGenErrCreateFile.code;
    }

    CBlock target;
    int mode;
    replaceableTarget(path, &target, &mode);
    if (!target.get())
        return writeInPlace(path, bytes, count, cause);

    ZBTemporaryBeside temporary;
    FILE* file = openTemporary(temporary, target.get(), mode);
    if (!file)
        return writeInPlace(path, bytes, count, cause);
    return finishTemporary(writeAll(file, bytes, count, true), temporary, target, cause);
}

int fcGenProduceResult(ZBStringW const& name, bool (*produce)(ZBOutStreamBase& out, void* context), void* context,
                       int* cause)
{
    int ignored;
    if (!cause)
        cause = &ignored;
    *cause = 0;
    ZBStringA narrow(name);
    CBlock target;
    int mode = -1;
    if (!name.isEmpty() && !narrow.isEmpty())
        replaceableTarget(narrow.getChars(), &target, &mode);
    ZBTemporaryBeside temporary;
    FILE* file = target.get() ? openTemporary(temporary, target.get(), mode) : nullptr;
    if (!file) {
        ZBOutMemStream memory;
        if (!produce(memory, context))
            return -1;
        return fcGenSaveResult(name, memory.data, size_t(memory.size), cause);
    }
    // Larger pieces than the library's default buffer: the chart arrives
    // in many short writes.
    setvbuf(file, nullptr, _IOFBF, 1 << 16);
    bool made;
    int written = 0;
    {
        ZBOutFileStream out(file);
        GatheringStream gathering(out);
        made = produce(gathering, context);
        // A stream the file did not fail was failed by the producer, which
        // marks its output so when the chart finds no memory: the chart was
        // not made, whatever produce answered. The file stream's status is
        // minus the reason it failed with.
        if (!gathering.flush()) {
            written = out.isOK() ? 0 : -out.getError();
            if (written == 0)
                made = false;
        }
    }
    errno = 0;
    if (fclose(file) != 0 && written == 0)
        written = lastCause();
    if (!made) {
        // A chart that failed because the file did not take it is a write
        // failure; otherwise it could not be made.
        temporary.remove();
        *cause = written;
        return written == 0 ? -1 : kFCGenErrWriteFile.code;
    }
    return finishTemporary(written, temporary, target, cause);
}

wchar_t const* fcGenSystemCause(int error)
{
    switch (error) {
    case ENOENT:
        return L"no such directory";
    case ENOTDIR:
        return L"a part of the path is not a directory";
    case EACCES:
    case EPERM:
        return L"permission denied";
    case EROFS:
        return L"read-only file system";
    case EISDIR:
        return L"it is a directory";
    case EFBIG:
        return L"file size limit reached";
    case ENOSPC:
        return L"no space left on the device";
    case EDQUOT:
        return L"disk quota exceeded";
    case ENAMETOOLONG:
        return L"name too long";
    case ELOOP:
        return L"too many symbolic links";
    case EMFILE:
    case ENFILE:
        return L"too many open files";
    case ENOMEM:
        return L"out of memory";
    case EIO:
        return L"input/output error";
    case EPIPE:
        return L"the reader has gone (broken pipe)";
    case ETXTBSY:
        return L"the file is busy";
    default: {
        // Written where no memory is needed: the run may be ending for
        // the lack of it. The process ends right after the message.
        static wchar_t text[32] = L"system error ";
        zbx_itow(error, text + 13);
        return text;
    }
    }
}

void fcGenOutputFailed(FCGenCmdLine const& record, int result, ZBStringW const& name, int cause, bool imageFile)
{
    fcGenEndForPassedBudget(record, name);
    bool create = result == kFCGenErrCreateFile.code;
    FCGenError const& error = !create   ? kFCGenErrWriteFileBecause
                              : imageFile ? kFCGenErrCreateImageFileBecause
                                          : kFCGenErrCreateFileBecause;
    fcGenFatal(&record, error, name.getChars(), fcGenSystemCause(cause));
}

bool fcGenWriteResult(FCGenCmdLine const& record, ZBStringW const& name, void const* bytes, size_t count)
{
    int cause = 0;
    int result = fcGenSaveResult(name, bytes, count, &cause);
    if (result != 0)
        fcGenOutputFailed(record, result, name, cause);
    return true;
}
