// The parameter text file: reading its logical lines and keeping its entries.
#include "io/param_file.h"

#include <cstring>
#include <cwchar>

#include "base/zbx.h"
#include "io/file_streams.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The text with white space (iswspace) removed at both ends.
ZBStringW trimmed(ZBStringW text)
{
    text.trimLeft();
    text.trimRight();
    return text;
}

} // namespace

ZBParamTextFile::~ZBParamTextFile()
{
    zbDestroyTArray(m_entries);
}

bool ZBParamTextFile::readLogicalLine(FILE* file, ZBStringW& line)
{
    if (!file)
        return false;
    // Each physical line is read whole, so a long line (a comment above
    // all) ends at its own line feed and never lends its tail to the next
    // line. Continuation lines are joined in a loop, so a long chain of them
    // needs no deeper stack.
    ZBInFileStream in(file);
    ZBTArray<char> bytes;
    // The joined text grows by half its size at a time: a string resized
    // exactly at every piece made long chains quadratic.
    ZBTArray<wchar_t> text;
    bool started = false;
    for (;;) {
        bytes.count = 0;
        if (!zbReadWholeLine(in, bytes).arrived)
            break;
        // A zero byte ends the line's text.
        size_t n = bytes.count > 0 ? strnlen(bytes.data, size_t(bytes.count)) : 0;
        char const* start = bytes.data;
        while (n > 0 && isBlank(*start)) {
            ++start;
            --n;
        }
        if (n > 0 && *start == '#')
            continue;
        while (n > 0 && isBlank(start[n - 1]))
            --n;
        if (n == 0)
            continue;
        bool continues = start[n - 1] == '\\';
        if (continues)
            --n;
        ZBStringW piece;
        piece.setUTF8(start, static_cast<int>(n));
        wchar_t const* chars = piece.getChars();
        for (int i = 0, count = piece.getLength(); i < count && text.append(chars[i]); ++i) {
        }
        started = true;
        if (!continues)
            break;
    }
    if (started) {
        line = ZBStringW();
        line.append(text.data, text.count);
    }
    return started;
}

bool ZBParamTextFile::load(ZBStringW const& path)
{
    ZBStringW native(path);
    native.replace(L'\\', L'/');
    FILE* file = zbx_fopen(native.getChars(), L"rt");
    if (!file)
        return false;
    ZBStringW line;
    while (readLogicalLine(file, line)) {
        wchar_t const* chars = line.getChars();
        wchar_t const* equals = wcschr(chars, L'=');
        if (!equals)
            continue;
        int at = static_cast<int>(equals - chars);
        ZBStringW key = trimmed(line.substring(0, at));
        ZBStringW value = trimmed(line.substring(at + 1, line.getLength() - at - 1));
        if (!key.isEmpty())
            putEntry(key, value);
    }
    fclose(file);
    return true;
}

ZBParamTextFile::Entry* ZBParamTextFile::findEntry(ZBStringW const& key) const
{
    for (int i = 0; i < m_entries.count; ++i) {
        if (zbx_wcsicmp(m_entries.data[i]->key.getChars(), key.getChars()) == 0)
            return m_entries.data[i];
    }
    return nullptr;
}

bool ZBParamTextFile::getValue(ZBStringW const& key, ZBStringW& value) const
{
    Entry* entry = findEntry(key);
    if (!entry)
        return false;
    value = entry->value;
    return true;
}

void ZBParamTextFile::setValue(ZBStringW const& key, ZBStringW const& value)
{
    if (!key.isEmpty())
        putEntry(key, value);
}

void ZBParamTextFile::putEntry(ZBStringW const& key, ZBStringW const& value)
{
    Entry* entry = findEntry(key);
    if (entry) {
        entry->value = value;
        return;
    }
    entry = new Entry;
    if (!entry)
        return;
    entry->key = key;
    entry->value = value;
    if (!m_entries.append(entry))
        delete entry;
}
