// Path texts: splitting, joining, normalising and relating two paths, and
// the first read as a file's name that may be a temporary's (a directory's
// names are anyone's). The input is "first\nsecond".
#include <cstdlib>

#include "base/tarray.h"
#include "io/path_functions.h"
#include "io/signal_cleanup.h"

#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    std::string a, b;
    fuzzSplit(data, size, '\n', a, b);
    std::wstring wideA = fuzzWide(reinterpret_cast<const uint8_t*>(a.data()), a.size());
    std::wstring wideB = fuzzWide(reinterpret_cast<const uint8_t*>(b.data()), b.size());
    ZBStringW first(wideA.c_str());
    ZBStringW second(wideB.c_str());

    zbPathToUTF8(first);
    ZBStringW drive, directory, name, extension;
    zbSplitPath(first, drive, directory, name, extension);
    zbMakePath(drive, directory, name, extension);
    zbGetPathFileTitle(first);
    zbGetPathExtension(first);
    zbGetPathFileName(first);
    zbGetPathDirectory(first);
    zbChangePathExtension(first, second);
    ZBStringW defaulted(first);
    zbSetDefaultExtension(defaulted, second);
    zbCopyPath(first);
    zbIsRelativePath(first);
    ZBStringW stripped(first);
    zbStripTrailingSeparators(stripped);
    ZBStringW dir(first);
    zbNormalizeDirPath(dir);
    ZBTOArray<ZBStringW> parts;
    zbSplitPathParts(first, parts);
    zbSplitPathPartsEx(first, parts, true);
    ZBStringW normal;
    zbNormalizePath(first, normal);
    ZBStringW same(first);
    zbNormalizePath(same, same); // the result may be the path itself
    ZBStringW relative;
    zbGetRelativePath(first, second, relative);
    // A temporary's target lies between its first dot and the dot before
    // its suffix.
    bool thisHost = false;
    size_t target = zbTemporaryTargetLength(a.data(), a.size(), &thisHost);
    if (target != 0 && (target + 2 + 6 > a.size() || a[0] != '.' || a[target + 1] != '.'))
        abort();
    if (thisHost && target == 0)
        abort();
    return 0;
}
