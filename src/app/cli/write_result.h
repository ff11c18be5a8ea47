// Delivering a produced chart: its bytes go to the named output file, or to
// standard output when the name is empty.
//
// A name that is, or through symbolic links resolves to, a writable regular
// file, or that does not exist yet, is written to a new temporary file
// beside the resolved target and renamed over it only after the bytes were
// written, flushed and closed without error; on failure the temporary file
// is removed and an older file stays as it was. The temporary file gets the
// rights of the file it replaces, or those a new file would get (0666 less
// the umask). Devices, pipes and standard output are written in place with
// the same checks and are never removed; so is a name that leads through a
// dangling symbolic link. Where no temporary file can be made, the file is
// written in place and removed again when writing fails.
#ifndef KLV_APP_CLI_WRITE_RESULT_H
#define KLV_APP_CLI_WRITE_RESULT_H

#include <cstddef>

#include "base/wide_string.h"

class FCGenCmdLine;

// Writes count bytes to the output named name (UTF-8 on disk, used as
// given: backslashes are not turned into slashes) or to standard output for
// the empty name. 0 on success; 121 when the output cannot be created; 122
// when the bytes could not all be written, flushed and closed.
int fcGenSaveResult(ZBStringW const& name, void const* bytes, size_t count);

// fcGenSaveResult, ending the process on failure through the fatal exit
// with record: 121 "Unable to create file %s" or 122 "An error occurred
// while writting to file %s" with the name. Returns true otherwise.
bool fcGenWriteResult(FCGenCmdLine const& record, ZBStringW const& name, void const* bytes, size_t count);

#endif
