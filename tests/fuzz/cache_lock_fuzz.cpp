// Cache lock files of any content, judged by a waiter. No process holds
// the file's advisory lock, so it has no live holder: it must be taken over
// unless its whole holder line names another host, and the waiter reports
// a takeover exactly when the file is gone. The lock is this process's own,
// so it is never stuck. The input's "%H" is replaced by this host's name, so
// that lines of this host are judged as this host's.
//
// Every input runs on one lock file in a directory under /tmp.
#include "app/cache/cache_engine.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "fuzz_input.h"

namespace {

char g_root[] = "/tmp/klv_lock_fuzz_XXXXXX";

void removeRoot()
{
    std::string root = g_root;
    unlink((root + "/lock").c_str());
    rmdir(root.c_str());
}

std::string makeRoot()
{
    if (!mkdtemp(g_root))
        abort();
    atexit(removeRoot);
    return g_root;
}

// Whether the text starts with a whole holder line: digits, a space, a
// host name and a line feed, within the bytes a waiter reads. The host
// name goes to *host.
bool startsWithWholeLine(std::string const& text, std::string* host)
{
    std::string head = text.substr(0, 319);
    size_t zero = head.find('\0');
    if (zero != std::string::npos)
        head.resize(zero);
    size_t digits = 0;
    while (digits < head.size() && head[digits] >= '0' && head[digits] <= '9')
        ++digits;
    if (digits == 0 || digits >= head.size() || head[digits] != ' ')
        return false;
    size_t end = head.find('\n', digits + 1);
    if (end == std::string::npos || end == digits + 1)
        return false;
    *host = head.substr(digits + 1, end - digits - 1);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    static std::string const root = makeRoot();
    std::string const lock = root + "/lock";
    char host[256] = {0};
    gethostname(host, sizeof host - 1);
    std::string text = fuzzNarrow(data, size);
    for (size_t at = text.find("%H"); at != std::string::npos; at = text.find("%H", at))
        text.replace(at, 2, host);

    FILE* file = fopen(lock.c_str(), "wb");
    if (!file || fwrite(text.data(), 1, text.size(), file) != text.size() || fclose(file) != 0)
        abort();
    FCGenCacheLock waiter(ZBStringW(lock.c_str()));
    FCGenCacheLock::Judgement judgement = waiter.takeOver();
    bool taken = judgement == FCGenCacheLock::kTakenOver;
    struct stat status;
    bool gone = lstat(lock.c_str(), &status) != 0;
    if (taken != gone || waiter.held || judgement == FCGenCacheLock::kStuck)
        abort();
    std::string named;
    bool other = startsWithWholeLine(text, &named) && named != host;
    if (taken == other)
        abort();
    unlink(lock.c_str());
    return 0;
}
