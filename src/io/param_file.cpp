// The parameter text file: reading its logical lines and keeping its entries.
#include "io/param_file.h"

#include <cstring>
#include <cwchar>
#include <cwctype>

#include "base/zbx.h"
#include "io/file_streams.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// What reading one physical line gave a logical line.
enum class Piece {
    End,       // the input had ended: nothing was read
    Skipped,   // a blank line or a comment, which adds nothing
    Last,      // text that ends the logical line
    Continues, // text followed by the next line (its backslash removed)
    Lost,      // a line that could not be kept whole: memory ran out
};

// Reads the next physical line onto the end of bytes and leaves there only
// its text: cut at a zero byte, its leading and trailing blanks and a
// continuing backslash removed. A line read whole keeps its comment, however
// long, to itself; a line cut short tells nothing more than whether it
// began as a comment, and ends its logical line.
Piece readPiece(ZBInStreamBase& in, ZBTArray<char>& bytes)
{
    int from = bytes.count;
    ZBLineRead read = zbReadWholeLine(in, bytes);
    if (!read.arrived)
        return Piece::End;
    char* text = bytes.count > from ? bytes.data + from : nullptr;
    int end = text ? static_cast<int>(strnlen(text, static_cast<size_t>(bytes.count - from))) : 0;
    bytes.count = from;
    int begin = 0;
    while (begin < end && isBlank(text[begin]))
        ++begin;
    if (begin < end && text[begin] == '#')
        return Piece::Skipped;
    if (read.cut)
        return Piece::Lost;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    if (end == begin)
        return Piece::Skipped;
    bool continues = text[end - 1] == '\\';
    if (continues)
        --end;
    memmove(text, text + begin, static_cast<size_t>(end - begin));
    bytes.count = from + end - begin;
    return continues ? Piece::Continues : Piece::Last;
}

// The bounds of text[begin, end) without white space (iswspace) at its ends.
void trim(wchar_t const* text, int& begin, int& end)
{
    while (begin < end && iswspace(static_cast<wint_t>(text[begin])))
        ++begin;
    while (end > begin && iswspace(static_cast<wint_t>(text[end - 1])))
        --end;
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
    // The raw bytes of a logical line gather in one array, each physical
    // line read onto the end of those before it and decoded with them once:
    // a long setting costs its bytes, the array's growth by half and its
    // characters. Continuation lines are joined in a loop, so a long chain
    // of them needs no deeper stack. A line that memory did not suffice for
    // is dropped whole rather than taken short: a shortened path or number
    // would be a wrong setting.
    ZBInFileStream in(file);
    ZBTArray<char> bytes;
    for (;;) {
        bytes.count = 0;
        bool started = false;
        Piece piece;
        do {
            piece = readPiece(in, bytes);
            started = started || piece == Piece::Last || piece == Piece::Continues;
        } while (piece == Piece::Skipped || piece == Piece::Continues);
        if (piece == Piece::Lost)
            continue;
        if (!started)
            return false;
        ZBStringW text;
        text.setUTF8(bytes.data, bytes.count);
        if (text.isEmpty() && zbx_utf8_count(bytes.data, bytes.count) > 0)
            continue;
        line = text;
        return true;
    }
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
        int keyBegin = 0, keyEnd = static_cast<int>(equals - chars);
        int valueBegin = keyEnd + 1, valueEnd = line.getLength();
        trim(chars, keyBegin, keyEnd);
        trim(chars, valueBegin, valueEnd);
        if (keyBegin == keyEnd)
            continue;
        ZBStringW key = line.substring(keyBegin, keyEnd - keyBegin);
        ZBStringW value = line.substring(valueBegin, valueEnd - valueBegin);
        // A copy that memory did not suffice for is no setting.
        if (key.getLength() == keyEnd - keyBegin && value.getLength() == valueEnd - valueBegin)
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
