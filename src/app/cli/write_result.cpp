// Writing a produced chart to its output.
#include "app/cli/write_result.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "app/cli/cmd_line.h"
#include "app/cli/program_entry.h"
#include "base/narrow_string.h"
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

// Writes the bytes, flushes and, when close is set, closes the file; true
// when every step succeeded. The file is closed whatever happened.
bool writeAll(FILE* file, void const* bytes, size_t count, bool close)
{
    bool ok = count == 0 || fwrite(bytes, 1, count, file) == count;
    ok = fflush(file) == 0 && ok;
    if (close)
        ok = fclose(file) == 0 && ok;
    return ok;
}

// Makes the temporary file beside target, "<directory>/.<name>.XXXXXX",
// and opens it for writing with the given rights (mode < 0: those of a new
// file, 0666 less the umask). Null, with no temporary held, when it cannot
// be made.
FILE* openTemporary(ZBTemporaryBeside& temporary, char const* target, int mode)
{
    if (mode < 0)
        return temporary.createStream(target, 0666, kZBTemporaryLessUmask, kTempNameBytes);
    return temporary.createStream(target, static_cast<mode_t>(mode), kZBTemporaryExactly, kTempNameBytes);
}

// Writes the bytes in place: the name opened with "wb". A regular file it
// leads to is removed again when writing fails; devices and pipes never are.
int writeInPlace(char const* path, void const* bytes, size_t count)
{
    FILE* file = fopen64(path, "wb");
    if (!file)
        return kFCGenErrCreateFile.code;
    if (writeAll(file, bytes, count, true))
        return 0;
    // A partly written chart must not be taken for a whole one.
    CBlock resolved(realpath(path, nullptr));
    struct stat status;
    if (resolved.get() && stat(resolved.get(), &status) == 0 && S_ISREG(status.st_mode))
        unlink(resolved.get());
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

// Renames a complete temporary file over the target; removes it when the
// file was not complete or the rename failed.
int finishTemporary(bool complete, ZBTemporaryBeside& temporary, CBlock const& target)
{
    if (complete && temporary.replace(target.get()))
        return 0;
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
    bool flush() override { return drain() && m_file.flush(); }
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

int fcGenSaveResult(ZBStringW const& name, void const* bytes, size_t count)
{
    if (name.isEmpty())
        return writeAll(stdout, bytes, count, false) ? 0 : kFCGenErrWriteFile.code;

    ZBStringA narrow(name);
    char const* path = narrow.getChars();
    if (narrow.isEmpty())
        return kFCGenErrCreateFile.code;

    CBlock target;
    int mode;
    replaceableTarget(path, &target, &mode);
    if (!target.get())
        return writeInPlace(path, bytes, count);

    ZBTemporaryBeside temporary;
    FILE* file = openTemporary(temporary, target.get(), mode);
    if (!file)
        return writeInPlace(path, bytes, count);
    return finishTemporary(writeAll(file, bytes, count, true), temporary, target);
}

int fcGenProduceResult(ZBStringW const& name, bool (*produce)(ZBOutStreamBase& out, void* context), void* context)
{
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
        return fcGenSaveResult(name, memory.data, size_t(memory.size));
    }
    // Larger pieces than the library's default buffer: the chart arrives
    // in many short writes.
    setvbuf(file, nullptr, _IOFBF, 1 << 16);
    bool made;
    bool written;
    {
        ZBOutFileStream out(file);
        GatheringStream gathering(out);
        made = produce(gathering, context);
        written = gathering.flush();
    }
    written = fclose(file) == 0 && written;
    if (!made) {
        // A chart that failed because the file did not take it is a write
        // failure; otherwise it could not be made.
        temporary.remove();
        return written ? -1 : kFCGenErrWriteFile.code;
    }
    return finishTemporary(written, temporary, target);
}

bool fcGenWriteResult(FCGenCmdLine const& record, ZBStringW const& name, void const* bytes, size_t count)
{
    int result = fcGenSaveResult(name, bytes, count);
    if (result == kFCGenErrCreateFile.code)
        fcGenFatal(&record, kFCGenErrCreateFile, name.getChars());
    if (result != 0)
        fcGenFatal(&record, kFCGenErrWriteFile, name.getChars());
    return true;
}
