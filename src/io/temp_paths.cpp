// CSPath's temporary paths: the process's temporary directory, looked up
// once, and fresh random names in it.
#include "io/cs_path.h"

#include <cstdlib>
#include <pthread.h>

#include "base/random_bytes.h"
#include "io/cs_directory.h"

namespace {

// The longest temporary directory kept, in characters.
const int kMaxTempPath = 1024;
const int kPrefixChars = 8;
const int kRandomChars = 16;
wchar_t const kNameAlphabet[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
const int kNameAlphabetSize = 36;

// The temporary directory and its length (-1 until the first lookup); the
// text never changes once the length is set.
wchar_t g_tempPath[kMaxTempPath + 1];
int g_tempPathLength = -1;
pthread_mutex_t g_tempMutex;
pthread_once_t g_tempOnce = PTHREAD_ONCE_INIT;

void destroyTempMutex()
{
    pthread_mutex_destroy(&g_tempMutex);
}

void createTempMutex()
{
    pthread_mutex_init(&g_tempMutex, nullptr);
    atexit(destroyTempMutex);
}

int copyText(wchar_t const* text, int length)
{
    for (int i = 0; i < length; ++i)
        g_tempPath[i] = text[i];
    g_tempPath[length] = 0;
    return length;
}

// A value of TMPDIR is taken whole or not at all: cut to the buffer, it
// would name another directory.
void findTempPath()
{
    int length = 0;
    if (char const* value = getenv("TMPDIR")) {
        ZBStringW full = CSPath::GetFullPath(ZBStringW(value), nullptr);
        if (full.getLength() <= kMaxTempPath && CSDirectory::Exists(full))
            length = copyText(full.getChars(), full.getLength());
    }
    if (length == 0)
        length = copyText(L"/tmp", 4);
    wchar_t last = g_tempPath[length - 1];
    if (length > 3 && (last == L'/' || last == L'\\'))
        g_tempPath[--length] = 0;
    g_tempPathLength = length;
}

} // namespace

wchar_t const* CSPath::GetTempPath(int* length)
{
    pthread_once(&g_tempOnce, createTempMutex);
    pthread_mutex_lock(&g_tempMutex);
    if (g_tempPathLength < 0)
        findTempPath();
    int found = g_tempPathLength;
    pthread_mutex_unlock(&g_tempMutex);
    if (length)
        *length = found;
    return g_tempPath;
}

ZBStringW CSPath::GetTempFileName(wchar_t const* prefix)
{
    int directoryLength;
    wchar_t const* directory = GetTempPath(&directoryLength);
    wchar_t name[kMaxTempPath + 1 + kPrefixChars + kRandomChars + 1];
    int n = 0;
    for (int i = 0; i < directoryLength && i < kMaxTempPath; ++i)
        name[n++] = directory[i];
    name[n++] = L'/';
    for (int i = 0; prefix && i < kPrefixChars && prefix[i]; ++i)
        name[n++] = prefix[i];
    unsigned char random[kRandomChars];
    zbRandomBytes(random, kRandomChars);
    for (int i = 0; i < kRandomChars; ++i)
        name[n++] = kNameAlphabet[random[i] % kNameAlphabetSize];
    name[n] = 0;
    return ZBStringW(name);
}
