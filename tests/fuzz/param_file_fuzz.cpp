// Parameter text files of any content: loaded by path and read line by line,
// then every key looked up again.
#include "io/param_file.h"

#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    int fd = memfd_create("params", 0);
    if (fd < 0)
        return 0;
    if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
        close(fd);
        return 0;
    }
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    std::wstring widePath(path.begin(), path.end());

    ZBParamTextFile params;
    params.load(ZBStringW(widePath.c_str()));
    ZBStringW value;
    for (int i = 0; i < params.entries().count; ++i)
        params.getValue(params.entries().data[i]->key, value);
    params.setValue(ZBStringW(L"key"), ZBStringW(L"value"));
    params.putEntry(ZBStringW(L"KEY"), ZBStringW(L"other"));

    lseek(fd, 0, SEEK_SET);
    FILE* file = fdopen(dup(fd), "rb");
    if (file) {
        ZBStringW line;
        while (ZBParamTextFile::readLogicalLine(file, line)) {
        }
        fclose(file);
    }
    close(fd);
    return 0;
}
