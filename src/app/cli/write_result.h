// Delivering a produced chart: its bytes go to the named output file, or to
// standard output when the name is empty.
//
// A name that is, or through symbolic links resolves to, a writable regular
// file, or that does not exist yet, is written to a new temporary file
// beside the resolved target and renamed over it only after the bytes were
// written, flushed and closed without error; on failure the temporary file
// is removed and an older file stays as it was. The temporary file gets the
// rights of the file it replaces, or those a new file would get (0666 less
// the umask); a terminating signal removes it (io/signal_cleanup.h), and
// one that a process killed outright left is removed by the next
// temporary made in its directory (io/signal_cleanup.h).
// Devices, pipes and standard output are written in place with
// the same checks and are never removed; so is a name that leads through a
// dangling symbolic link. Where no temporary file can be made (a directory
// that takes no new file), the file is written in place, its older bytes
// kept until the new chart can be whole: a size beyond the file size limit
// or a disk without room fails with the older file as it was; a failure
// once the older bytes are being written over leaves it empty, removed
// where its directory allows (as a file the write made).
#ifndef KLV_APP_CLI_WRITE_RESULT_H
#define KLV_APP_CLI_WRITE_RESULT_H

#include <cstddef>

#include "base/wide_string.h"

class FCGenCmdLine;
class ZBOutStreamBase;

// Writes count bytes to the output named name (UTF-8 on disk, used as
// given: backslashes are not turned into slashes) or to standard output for
// the empty name. 0 on success; 121 when the output cannot be created; 122
// when the bytes could not all be written, flushed and closed. The reason
// of a failure (an errno value) goes to *cause when given; 0 on success.
int fcGenSaveResult(ZBStringW const& name, void const* bytes, size_t count, int* cause = nullptr);

// fcGenSaveResult, ending the process on failure through fcGenOutputFailed.
// Returns true otherwise.
bool fcGenWriteResult(FCGenCmdLine const& record, ZBStringW const& name, void const* bytes, size_t count);

// Ends the run through the fatal exit with record for a result 121 or 122
// of fcGenSaveResult or fcGenProduceResult, whose cause is never 0 then:
// 121 "Unable to create file %s: %s" ("Unable to create image file %s: %s"
// with imageFile) or 122 "An error occurred while writting to file %s: %s",
// with the name and the system's reason (fcGenSystemCause of cause).
[[noreturn]] void fcGenOutputFailed(FCGenCmdLine const& record, int result, ZBStringW const& name, int cause,
                                    bool imageFile = false);

// The reason of a failed system call (an errno value) as the system's own
// stable text: "no such directory" (ENOENT: a directory of the path is
// missing), "permission denied", "file size limit reached", "no space left
// on the device", "out of memory" and others; "system error %d" with the
// number for the rest, in a buffer of its own that the next call for such
// a number overwrites. Static text; made without memory.
wchar_t const* fcGenSystemCause(int error);

// Writes a chart as it is produced: produce(out, context) writes the whole
// chart into out and returns false when it could not be made. Where
// fcGenSaveResult would write a temporary file, produce writes straight
// into it, so that the chart is never held whole in memory; everywhere else
// (standard output, devices, pipes, a name that cannot be replaced, a
// temporary file that cannot be made) produce writes into memory and the
// bytes go to fcGenSaveResult. Returns what fcGenSaveResult returns (122
// also when produce failed because the temporary file did not take the
// chart), or -1 when produce failed otherwise; after a failure nothing was
// written to the output and the temporary file is removed. The reason of a
// 121 or 122 goes to *cause as fcGenSaveResult gives it.
int fcGenProduceResult(ZBStringW const& name, bool (*produce)(ZBOutStreamBase& out, void* context), void* context,
                       int* cause = nullptr);

#endif
