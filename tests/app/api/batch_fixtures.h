// Test helpers: one batch over a memory input and an output double that keeps
// every write and counts flushes; a batch whose generator lives across
// several runs of requests; a batch over real pipes, as a calling process
// drives it.
#ifndef KLV_TESTS_APP_API_BATCH_FIXTURES_H
#define KLV_TESTS_APP_API_BATCH_FIXTURES_H

#include <cstdio>
#include <memory>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "app/api/batch_commands.h"
#include "app/api/gen.h"
#include "app/api/gen_failures.h"
#include "io/file_streams.h"
#include "io/memory_streams.h"
#include "support/stream_fixtures.h"

class MemoryBatch {
public:
    explicit MemoryBatch(std::string bytes)
        : m_bytes(std::move(bytes)), input(m_bytes.data(), static_cast<int>(m_bytes.size())),
          commands(ZBStringW(), &input, &output)
    {
    }

    // Runs the batch; the result of run.
    int run() { return commands.run(); }
    // Everything written so far.
    std::string out() const { return std::string(output.bytes.begin(), output.bytes.end()); }
    // The input not read yet.
    std::string rest() const { return m_bytes.substr(static_cast<size_t>(input.tell())); }
    FCGenFailures& failures() { return *commands.failures; }

private:
    std::string m_bytes;

public:
    ZBInMemStream input;
    CollectingOutStream output;
    FCGCommands commands;
};

// A batch whose generator lives across several runs of requests: each run
// reads its own bytes and answers into its own output.
class LongBatch {
public:
    LongBatch() : commands(ZBStringW(), nullptr, &m_output) {}

    // Runs the requests; what they answered.
    std::string run(std::string const& requests)
    {
        m_bytes = requests;
        m_input.reset(new ZBInMemStream(m_bytes.data(), static_cast<int>(m_bytes.size())));
        commands.input = m_input.get();
        m_output.bytes.clear();
        commands.run();
        return std::string(m_output.bytes.begin(), m_output.bytes.end());
    }
    FCGen1& generator() { return *commands.generator; }
    FCGenFailures& failures() { return *commands.failures; }

private:
    std::string m_bytes;
    std::unique_ptr<ZBInMemStream> m_input;
    CollectingOutStream m_output;

public:
    FCGCommands commands;
};

// A request wrapping a nested batch: BatchCommands with bytes as its blob.
inline std::string nestedBatch(std::string const& bytes)
{
    return "67\n" + std::to_string(bytes.size()) + "\n" + bytes;
}

// What the batch calls the output of a format ("png", "swf", ...) in the
// failure of its export.
inline std::string madeName(std::string const& format)
{
    return format == "swf" ? "movie" : format == "svg" ? "SVG document" : format == "pdf" ? "PDF document" : "picture";
}

// Writes bytes into fd from a child process and closes it, so that the
// parent may read more than a pipe holds. The child's id, or -1.
inline pid_t writeFromChild(int fd, std::string const& bytes)
{
    pid_t child = fork();
    if (child == 0) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                _exit(1);
            done += static_cast<size_t>(n);
        }
        _exit(0);
    }
    return child;
}

// Everything left to read from fd.
inline std::string drain(int fd)
{
    std::string bytes;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, static_cast<size_t>(n));
    return bytes;
}

// Runs a batch that reads bytes from a pipe and answers into another (the C
// library's buffered files on both ends): the result of run and the answer.
inline std::pair<int, std::string> runOverPipes(std::string const& bytes)
{
    int in[2];
    int out[2];
    if (pipe(in) != 0)
        return {-1, "<no pipe>"};
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return {-1, "<no pipe>"};
    }
    // Bytes that the pipe holds are written at once; more come from a child
    // process while the batch reads.
    pid_t writer = -1;
    int capacity = fcntl(in[1], F_GETPIPE_SZ);
    if (capacity > 0 && bytes.size() <= static_cast<size_t>(capacity)) {
        if (!bytes.empty() && ::write(in[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            for (int fd : {in[0], in[1], out[0], out[1]})
                close(fd);
            return {-1, "<short write>"};
        }
    } else {
        writer = writeFromChild(in[1], bytes);
    }
    close(in[1]);
    FILE* request = fdopen(in[0], "rb");
    FILE* answer = fdopen(out[1], "wb");
    int result = -1;
    {
        ZBInFileStream input(request);
        ZBOutFileStream output(answer);
        FCGCommands commands(ZBStringW(), &input, &output);
        result = commands.run();
    }
    fclose(request);
    fclose(answer);
    std::string reply = drain(out[0]);
    close(out[0]);
    int status = 0;
    if (writer > 0)
        waitpid(writer, &status, 0);
    return {result, reply};
}

#endif
