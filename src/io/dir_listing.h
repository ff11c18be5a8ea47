// Directory listing and disk usage. A listing reports the names (no
// directory part) of one directory's entries in the order the system's
// directory reading returns them: not sorted, not recursive, hidden names
// included. Every name is kept exactly as the directory holds it.
#ifndef KLV_IO_DIR_LISTING_H
#define KLV_IO_DIR_LISTING_H

#include <cstdint>

#include "base/narrow_string.h"
#include "base/tarray.h"
#include "base/wide_string.h"

// Empties entries, then lists the directory into it, each name decoded from
// UTF-8 (malformed sequences become '?'). Without includeDirectories the
// entries that are directories are left out ("." and ".." among them); an
// entry that cannot be examined (a dangling symbolic link) is not a directory
// and stays. True when the directory was listed, also when it has nothing to
// report; false, with entries empty, when it cannot be opened or memory runs
// out.
bool zbListDirectory(ZBStringW const& directory, ZBTOArray<ZBStringW>& entries, bool includeDirectories);
// The same with each name as the system's bytes. Without includeDirectories
// an entry that cannot be examined is left out as well.
bool zbListDirectoryUTF8(ZBStringW const& directory, ZBTOArray<ZBStringA>& entries, bool includeDirectories);
// The bytes the file occupies on disk: its allocated 512-byte blocks times
// 512 (more than its size for a small file, less for a sparse one). 0 for the
// empty path or when the path (taken as given, a trailing separator included)
// cannot be examined.
int64_t zbGetFileDiskUsage(ZBStringW const& path);

#endif
