// Test helper: one batch over a memory input and an output double that keeps
// every write and counts flushes.
#ifndef KLV_TESTS_APP_API_BATCH_FIXTURES_H
#define KLV_TESTS_APP_API_BATCH_FIXTURES_H

#include <string>

#include "app/api/batch_commands.h"
#include "app/api/gen_failures.h"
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

// A request wrapping a nested batch: BatchCommands with bytes as its blob.
inline std::string nestedBatch(std::string const& bytes)
{
    return "67\n" + std::to_string(bytes.size()) + "\n" + bytes;
}

#endif
