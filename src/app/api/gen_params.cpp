// The generator's chart parameter record and its nested batches.
//
// The record is the generator's request written by the one request record
// writer (gen_request.h, where its layout is), with the style as loaded for
// the texts the chart shows and the colours that colour something, and the
// data as the commands set it.
#include "app/api/gen.h"

#include "app/api/batch_commands.h"
#include "app/api/gen_failures.h"
#include "base/clock.h"

void FCGen1::packChartParams(ZBOutStreamBase& out)
{
    // While a failure is recorded the record must match no stored one: the
    // clock makes it unique.
    uint64_t unique = gateClosed() ? static_cast<uint64_t>(zbHighResTime()) : 0;
    fcGenWriteRequestRecord(out, request, reportedStyle(), data, unique);
}

int FCGen1::BatchCommands(unsigned char const* bytes, int count)
{
    return FCGCommands::runNested(bytes, count, this, failures);
}
