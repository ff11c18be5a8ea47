// The batch object, its dispatcher loop, the argument readers and the reply
// writers.
#include "app/api/batch_commands.h"

#include "base/byte_order_mark.h"

#include <climits>
#include <csignal>
#include <cstring>

#include "app/api/gen.h"
#include "app/api/gen_budget.h"
#include "app/api/gen_failures.h"
#include "base/checked_size.h"
#include "io/memory_streams.h"
#include "io/stream.h"

FCGCmdsDispatchHook fcGCmdsDispatchHook = nullptr;

namespace {

// The most bytes a request or boolean line holds before its line feed; a
// longer line is no request and no boolean.
constexpr int kShortLine = 18;
// The most bytes of a blob read in one go; the buffer grows with the bytes
// that arrive, never from the count the caller announced.
constexpr int kBlobPiece = 64 * 1024;

// Nested batches running right now. Batches run on the main thread only, one
// inside another, so one count serves them all.
int g_nesting = 0;

// Counts one nested batch for the life of its run.
class NestingScope {
public:
    explicit NestingScope(bool nested) : m_nested(nested)
    {
        if (m_nested)
            ++g_nesting;
    }
    ~NestingScope()
    {
        if (m_nested)
            --g_nesting;
    }
    NestingScope(NestingScope const&) = delete;
    NestingScope& operator=(NestingScope const&) = delete;

private:
    bool m_nested;
};

// Parses a request line of length bytes (line feed excluded; fed tells
// whether one ended it): the row number, and whether it is in the i form.
// -1 for a line that is no request: nothing consumed, a number beyond the
// table, no line feed, or anything after the number but one carriage return
// right before the line feed.
int parseRequest(char const* line, int length, bool fed, bool& iForm)
{
    int p = 0;
    iForm = length > 0 && line[0] == 'i';
    if (iForm)
        ++p;
    // The number stops growing once it is beyond the table, so that a long
    // run of digits can neither overflow nor wrap onto a row.
    int index = 0;
    int digits = p;
    while (p < length && line[p] >= '0' && line[p] <= '9') {
        if (index < FCGCommands::kCommandCount)
            index = index * 10 + (line[p] - '0');
        ++p;
    }
    if (!iForm && p == digits)
        return -1;
    bool ends = fed && (p == length || (p == length - 1 && line[p] == '\r'));
    if (!ends || index >= FCGCommands::kCommandCount)
        return -1;
    return index;
}

// Whether a line that did not read as a 32-bit integer is a number all the
// same (optional white space, an optional sign and a digit), one beyond
// that range.
bool numberBeyondInt(ZBTArray<unsigned char> const& line)
{
    int p = 0;
    while (p < line.count && (line.data[p] == ' ' || (line.data[p] >= '\t' && line.data[p] <= '\r')))
        ++p;
    if (p < line.count && (line.data[p] == '+' || line.data[p] == '-'))
        ++p;
    return p < line.count && line.data[p] >= '0' && line.data[p] <= '9';
}

} // namespace

FCGCommands::FCGCommands(ZBStringW const& installDir, ZBInStreamBase* in, ZBOutStreamBase* out,
                         ZBBudget const& options)
    : input(in), output(out), failures(nullptr), generator(nullptr), utf8(false), borrowed(false),
      recorder(nullptr), unflushed(false)
{
    failures = new FCGCmdsFailures();
    recorder = failures;
    if (!failures)
        return;
    generator = new FCGen1(failures);
    if (!generator)
        return;
    if (!installDir.isEmpty())
        generator->setInstallDir(installDir);
    generator->loadConfig(options);
}

FCGCommands::FCGCommands(ZBInStreamBase* in, FCGen1* gen, FCGenFailures* shared)
    : input(in), output(nullptr), failures(nullptr), generator(gen), utf8(false), borrowed(true), recorder(shared),
      unflushed(false)
{
}

FCGCommands::~FCGCommands()
{
    if (borrowed)
        return;
    // The generator goes first: it records in the failure object until its
    // end.
    delete generator;
    generator = nullptr;
    delete failures;
    failures = nullptr;
}

int FCGCommands::runNested(unsigned char const* bytes, int count, FCGen1* gen, FCGenFailures* shared)
{
    ZBInMemStream in(bytes, count < 1 ? 0 : count);
    FCGCommands nested(&in, gen, shared);
    return nested.run();
}

bool FCGCommands::setDocumentRoot(wchar_t const* directory)
{
    return generator && generator->SetDocumentRoot(directory) == 0;
}

void FCGCommands::setBudget(uint64_t memoryBytes, uint64_t cpuMicros)
{
    if (!generator)
        return;
    if (memoryBytes)
        generator->budget.memoryBytes = memoryBytes;
    if (cpuMicros)
        generator->budget.cpuMicros = cpuMicros;
}

int FCGCommands::run()
{
    if (!recorder || !generator)
        return 1;
    FCGenFailures& failed = *recorder;
    if (output)
        signal(SIGPIPE, SIG_IGN);
    // The first failure a command answered (the normal mode's, which ends
    // the batch, or one the quiet or debug mode answered as it delivered
    // nothing it stands for): a blob answers it as that command alone
    // would have, whatever its later commands do to the record (a ClearAll
    // forgets it, a failure after that is recorded in its place).
    int32_t answeredCode = 0;
    ZBStringW answeredMessage;

    if (borrowed && g_nesting >= kMaxNesting) {
        // The blob fails as a command of its own: answered in the normal
        // mode, acknowledged in the others.
        failed.setNestingError(kMaxNesting);
        if (!failed.quiet && !failed.debug) {
            answeredCode = failed.code;
            answeredMessage = failed.message;
        }
    } else {
        NestingScope scope(borrowed);
        char line[kShortLine];
        for (;;) {
            ZBLineRead read = zbReadWholeLine(*input, line, kShortLine);
            if (!read.arrived)
                break;
            bool iForm = false;
            int row = read.cut ? -1 : parseRequest(line, read.kept, read.fed, iForm);
            if (row < 0)
                break;
            if (fcGCmdsDispatchHook && !fcGCmdsDispatchHook(row))
                break;
            bool (FCGCommands::*handler)() = commands[row].handler;
            failed.undelivered = false;
            failed.blobCode = 0;
            failed.blobMessage = ZBStringW();
            failed.making = nullptr;
            failed.copying = false;
            // Each command, its argument lines included, runs under a
            // chart's budget of its own: what the process held before (a
            // long-lived worker's data and style) is its starting point.
            // The commands of a blob are commands too: each has a budget
            // of its own, as it would have sent alone (BatchCommands ends
            // its own once the blob is read).
            generator->adviseOnImport();
            zbBudgetBegin(generator->budget);
            uint64_t refused = zbx_alloc_failures();
            bool ok = (this->*handler)();
            zbBudgetEnd();
            if (!ok) {
                // A blob answers its own failure, which its later commands
                // may have taken from the record.
                bool blob = failed.blobCode != 0;
                // A handler fails without recording only when its argument
                // lines do not read; where they found no memory, that is
                // the cause the client gets.
                if (!blob && failed.code == 0 && zbx_alloc_failures() != refused)
                    failed.setRequestOutOfMemory();
                else if (!blob && failed.code == 0)
                    failed.setError(1);
                // The quiet and debug modes answer a failure like a
                // success, but for an export that delivered nothing it
                // stands for (debug: not even the error chart; quiet:
                // neither an empty file nor the name removed): that one is
                // answered as in the normal mode, and the batch goes on.
                bool moded = failed.quiet || failed.debug;
                if (!moded || failed.undelivered) {
                    int32_t code = blob ? failed.blobCode : failed.code;
                    ZBStringW const message = blob ? failed.blobMessage : failed.message;
                    if (answeredCode == 0) {
                        answeredCode = code;
                        answeredMessage = message;
                    }
                    if (!iForm) {
                        writeIntLine(code);
                        writeTextLine(message.getChars(), message.getLength());
                    }
                    deliver();
                    if (!moded)
                        break;
                    continue;
                }
            }
            if (!iForm)
                write("0\n", 2);
            // The i form has no status line on success, but its value lines
            // are an answer all the same: a calling process waits for them
            // before it sends the next request.
            deliver();
            if (row == 0)
                break;
        }
    }
    // A blob has one status line for all its commands: where one of them
    // delivered nothing its mode stands for, the blob answers the first
    // such failure, as the command would have alone (a 0 would stand for
    // what it did not deliver: an error chart, an empty file in place of
    // an older one), and the batch that runs it goes on in its mode.
    // A blob whose commands answered no failure answers 0, also where a
    // failure recorded before it, in the quiet or debug mode, stays
    // recorded.
    if (borrowed) {
        if (answeredCode == 0)
            return 0;
        failed.undelivered = true;
        failed.blobCode = answeredCode;
        failed.blobMessage = answeredMessage;
        return answeredCode;
    }
    if (failed.quiet || failed.debug)
        return 0;
    // The normal mode ended at the failure it answered: a blob's, which
    // its own commands may have taken from the record, or the record's.
    return answeredCode != 0 ? answeredCode : failed.code == 0 ? 0 : failed.status;
}

// --- Buffers ----------------------------------------------------------------

bool FCGCommands::reserveBytes(ZBTArray<unsigned char>& buffer, long long needed)
{
    if (needed <= buffer.capacity)
        return true;
    if (needed > INT_MAX)
        return false;
    long long wanted = static_cast<long long>(buffer.capacity) + buffer.capacity / 2;
    if (wanted < needed)
        wanted = needed;
    if (wanted < 64)
        wanted = 64;
    if (wanted > INT_MAX)
        wanted = INT_MAX;
    size_t bytes;
    if (!zbBlockSize(wanted, 1, 0, &bytes))
        return false;
    void* block = zbx_realloc_hook(buffer.data, bytes);
    if (!block)
        return false;
    buffer.data = static_cast<unsigned char*>(block);
    buffer.capacity = static_cast<int>(wanted);
    return true;
}

bool FCGCommands::appendBytes(ZBTArray<unsigned char>& buffer, void const* bytes, int count)
{
    if (count < 1)
        return true;
    if (!reserveBytes(buffer, static_cast<long long>(buffer.count) + count))
        return false;
    memcpy(buffer.data + buffer.count, bytes, static_cast<size_t>(count));
    buffer.count += count;
    return true;
}

// --- Argument readers ---------------------------------------------------------

bool FCGCommands::readLineBytes(ZBTArray<unsigned char>& line, bool& arrived)
{
    line.count = 0;
    // The line is consumed to its line feed whatever it holds, so that the
    // next line is always the next request or argument.
    ZBLineRead read = zbReadWholeLine(*input, line);
    arrived = read.arrived;
    if (read.cut)
        return false;
    // The value ends at the first zero byte, which no text can hold.
    void const* zero = line.count > 0 ? memchr(line.data, 0, static_cast<size_t>(line.count)) : nullptr;
    if (zero)
        line.count = static_cast<int>(static_cast<unsigned char const*>(zero) - line.data);
    return true;
}

bool FCGCommands::readArgument(ZBTArray<unsigned char>& line)
{
    bool arrived;
    return readLineBytes(line, arrived);
}

bool FCGCommands::readInt(int& value)
{
    value = 0;
    unsigned char const zero = 0;
    if (!readArgument(argument) || argument.count == 0 || !appendBytes(argument, &zero, 1))
        return false;
    return zbx_parse_int(reinterpret_cast<char const*>(argument.data), &value) > 0;
}

bool FCGCommands::readDouble(double& value)
{
    value = 0.0;
    unsigned char const zero = 0;
    if (!readArgument(argument) || argument.count == 0 || !appendBytes(argument, &zero, 1))
        return false;
    return zbx_parse_double(reinterpret_cast<char const*>(argument.data), &value) > 0;
}

bool FCGCommands::readBool(bool& value)
{
    value = false;
    char line[kShortLine];
    ZBLineRead read = zbReadWholeLine(*input, line, kShortLine);
    if (!read.arrived || read.cut)
        return false;
    value = read.kept == 0 || line[0] != '0';
    return true;
}

bool FCGCommands::readString(ZBStringW& text)
{
    if (!readArgument(argument))
        return false;
    return decodeArgument(argument, text);
}

bool FCGCommands::decodeArgument(ZBTArray<unsigned char> const& bytes, ZBStringW& text) const
{
    if (!(utf8 ? decodeUTF8(bytes.data, bytes.count, text) : decodePlain(bytes.data, bytes.count, text)))
        return false;
    size_t mark = zbByteOrderMarkLength(text.getChars(), size_t(text.getLength()));
    if (mark > 0) {
        ZBStringW rest;
        rest.append(text.getChars() + mark, text.getLength() - static_cast<int>(mark));
        if (rest.getLength() != text.getLength() - static_cast<int>(mark))
            return false;
        text = rest;
    }
    return true;
}

bool FCGCommands::readStringArray(ZBTOArray<ZBStringW>& texts, ZBTArray<wchar_t const*>& pointers)
{
    texts.clear();
    pointers.clear();
    int count = 0;
    if (!readInt(count) || count < 0)
        return false;
    // The arrays grow with the lines that arrive: a count that the input
    // does not back costs nothing beyond those lines. Once a text fails,
    // the lines left are still read, so that none of them is taken for a
    // request.
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        bool arrived = false;
        bool read = readLineBytes(argument, arrived);
        if (!arrived)
            return false;
        if (!ok || !read) {
            ok = false;
            continue;
        }
        ZBStringW text;
        bool decoded = decodeArgument(argument, text);
        ok = decoded && texts.append(text);
    }
    if (!ok)
        return false;
    // The strings are complete now; their characters stay where they are
    // while the array of strings lives unchanged.
    for (int i = 0; i < texts.count; ++i) {
        if (!pointers.append(texts.data[i].getChars()))
            return false;
    }
    return true;
}

bool FCGCommands::readBlob(ZBTArray<unsigned char>& bytes)
{
    bytes.clear();
    int count = 0;
    if (!readInt(count)) {
        // A count beyond a signed 32-bit number could never be read: the
        // answer names the limit rather than leave the client to guess.
        if (numberBeyondInt(argument))
            recorder->setBlobCountError(INT_MAX);
        return false;
    }
    if (count < 1)
        return true;
    while (bytes.count < count) {
        int piece = count - bytes.count < kBlobPiece ? count - bytes.count : kBlobPiece;
        if (!reserveBytes(bytes, static_cast<long long>(bytes.count) + piece)) {
            // Out of memory: the bytes announced are passed over all the
            // same, so that none of them is taken for a request.
            skipBytes(count - bytes.count);
            return false;
        }
        int got = input->read(bytes.data + bytes.count, piece);
        if (got < 1)
            return false;
        bytes.count += got;
    }
    return true;
}

void FCGCommands::skipBytes(int count)
{
    unsigned char piece[4096];
    while (count > 0) {
        int got = input->read(piece, count < static_cast<int>(sizeof piece) ? count : static_cast<int>(sizeof piece));
        if (got < 1)
            return;
        count -= got;
    }
}

// --- Replies --------------------------------------------------------------------

void FCGCommands::write(void const* bytes, int count)
{
    if (output && count > 0) {
        output->write(bytes, count);
        unflushed = true;
    }
}

void FCGCommands::flush()
{
    if (output)
        output->flush();
    unflushed = false;
}

void FCGCommands::deliver()
{
    if (unflushed)
        flush();
}

void FCGCommands::writeTextLine(wchar_t const* text, int length)
{
    if (!output)
        return;
    reply.count = 0;
    bool encoded = utf8 ? encodeUTF8(text, length, reply) : encodePlain(text, length, reply);
    if (!encoded)
        reply.count = 0;
    unsigned char const lineFeed = '\n';
    if (!appendBytes(reply, &lineFeed, 1)) {
        write("\n", 1);
        return;
    }
    write(reply.data, reply.count);
}

void FCGCommands::writeIntLine(int value)
{
    char line[16];
    int length = zbx_itoa(value, line);
    line[length++] = '\n';
    write(line, length);
}

void FCGCommands::writeDoubleLine(double value)
{
    char line[64];
    int length = zbx_snprintf(line, static_cast<int>(sizeof line) - 1, "%g", value);
    if (length < 0)
        length = 0;
    if (length > static_cast<int>(sizeof line) - 2)
        length = static_cast<int>(sizeof line) - 2;
    line[length++] = '\n';
    write(line, length);
}
