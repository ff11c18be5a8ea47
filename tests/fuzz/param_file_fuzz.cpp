// Parameter text files of any content: loaded by path and read line by line,
// then every key looked up again; then read as the installation's
// klvchart.ini (its budgets read strictly, their warnings made) and its
// font directory list added to a list of directories, at the end and at
// the front.
#include "io/param_file.h"

#include <cstdlib>

#include "app/cache/cache_settings.h"
#include "media/font_dirs.h"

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

    // The same bytes as klvchart.ini of an installation directory of its
    // own, made once.
    static std::string installDir;
    if (installDir.empty()) {
        char pattern[] = "/tmp/klv_param_fuzz_XXXXXX";
        if (!mkdtemp(pattern))
            return 0;
        installDir = std::string(pattern) + "/";
    }
    FILE* ini = fopen((installDir + "klvchart.ini").c_str(), "wb");
    if (!ini)
        return 0;
    bool written = size == 0 || fwrite(data, 1, size, ini) == size;
    fclose(ini);
    if (!written)
        return 0;
    FCGenConfig config;
    config.setInstallDir(ZBStringW(std::wstring(installDir.begin(), installDir.end()).c_str()));
    config.load();
    ZBFontDirs dirs(nullptr);
    dirs.addDirectories(config.ttFontsDir);
    dirs.addDirectories(config.ttFontsDir, false);
    return 0;
}
