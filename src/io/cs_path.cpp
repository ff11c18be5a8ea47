// CSPath: path normalisation, absolute paths and the path-splitting helpers.
#include "io/cs_path.h"

#include <climits>
#include <cstring>
#include <cwchar>
#include <unistd.h>

#include "base/tarray.h"

namespace {

bool isSeparator(wchar_t c)
{
    return c == L'/' || c == L'\\';
}

// A separator or a drive letter's colon.
template <class T>
bool isNameBoundary(T c)
{
    return c == '/' || c == '\\' || c == ':';
}

// Index just after the last name boundary of the n characters; 0 for none.
template <class T>
int fileNameIndex(T const* chars, int n)
{
    for (int i = n - 1; i >= 0; --i) {
        if (isNameBoundary(chars[i]))
            return i + 1;
    }
    return 0;
}

// Scans from the end to the first '.' or name boundary: the index of a dot
// found there, or -1.
int lastDotOfName(wchar_t const* chars, int n)
{
    for (int i = n - 1; i >= 0; --i) {
        if (chars[i] == L'.')
            return i;
        if (isNameBoundary(chars[i]))
            return -1;
    }
    return -1;
}

// Index of the extension's dot, or -1 when the path has no extension (a dot
// that ends the path starts none).
int extensionStart(ZBStringW const& path)
{
    int n = path.getLength();
    int dot = lastDotOfName(path.getChars(), n);
    return dot >= 0 && dot < n - 1 ? dot : -1;
}

// The output of the normalising scan: at most CSPath::kMaxPath characters.
class PathOutput {
public:
    PathOutput() : m_length(0) { m_chars[0] = 0; }

    bool put(wchar_t c)
    {
        if (m_length >= CSPath::kMaxPath)
            return false;
        m_chars[m_length++] = c;
        m_chars[m_length] = 0;
        return true;
    }
    bool put(wchar_t const* text, int count)
    {
        for (int i = 0; i < count; ++i) {
            if (!put(text[i]))
                return false;
        }
        return true;
    }
    wchar_t const* chars() const { return m_chars; }
    int length() const { return m_length; }

private:
    wchar_t m_chars[CSPath::kMaxPath + 1];
    int m_length;
};

// Writes a segment made of dots (and possibly spaces after them) that ends
// before a separator or the end of input. The dot count must be covered by
// dots right after the last handled character; "." stays, ".." and longer
// runs become "..". False when the segment is not valid or does not fit.
bool putDotSegment(wchar_t const* text, int lastHandled, int dots, PathOutput& out)
{
    if (text[lastHandled + 1] != L'.')
        return false;
    if (dots == 1)
        return out.put(L'.');
    for (int k = 1; k <= dots; ++k) {
        if (text[lastHandled + k] != L'.')
            return false;
    }
    return out.put(L"..", 2);
}

// The one-pass validating scan of NormalizePath over n characters.
bool scanPath(wchar_t const* text, int n, PathOutput& out)
{
    int lastHandled = -1;     // last character copied or handled as a separator
    int dots = 0;             // dots pending since then
    int spaces = 0;           // spaces pending since then
    int significant = 0;      // significant characters of the current segment
    bool afterSeparator = false; // the last character other than '.' or ' ' was a separator
    bool firstSegment = true;

    for (int i = 0; i < n; ++i) {
        wchar_t c = text[i];
        if (c == L'.') {
            ++dots;
        } else if (c == L' ') {
            ++spaces;
        } else if (!isSeparator(c)) {
            // Dots and spaces inside or in front of a name stay.
            significant += 1 + dots + spaces;
            if (!out.put(text + lastHandled + 1, i - lastHandled - 1) || !out.put(c))
                return false;
            dots = spaces = 0;
            lastHandled = i;
            afterSeparator = false;
        } else {
            // A first segment of spaces right before a second separator
            // keeps a double separator in front.
            bool doubleLead = firstSegment && spaces > 0 && i + 1 < n && isSeparator(text[i + 1]);
            if (significant > 0) {
                // Dots and spaces that end a name are dropped.
                if (!out.put(L'/'))
                    return false;
            } else if (dots == 0) {
                if (doubleLead && !out.put(L'/'))
                    return false;
                if (!afterSeparator && !out.put(L'/'))
                    return false;
            } else {
                if (!putDotSegment(text, lastHandled, dots, out))
                    return false;
                if (doubleLead && !out.put(L'/'))
                    return false;
                if (!out.put(L'/'))
                    return false;
            }
            lastHandled = i;
            dots = spaces = significant = 0;
            afterSeparator = true;
            firstSegment = false;
        }
    }
    if (significant == 0 && dots > 0 && !putDotSegment(text, lastHandled, dots, out))
        return false;
    return out.length() > 0;
}

bool startsWith(wchar_t const* text, wchar_t const* prefix)
{
    return wcsncmp(text, prefix, wcslen(prefix)) == 0;
}

bool endsWith(ZBStringW const& text, wchar_t const* suffix)
{
    int n = text.getLength();
    int k = static_cast<int>(wcslen(suffix));
    return n >= k && wcscmp(text.getChars() + n - k, suffix) == 0;
}

} // namespace

bool CSPath::NormalizePath(ZBStringW const& path, ZBStringW& result, bool fullPath)
{
    ZBStringW work(path);
    if (fullPath) {
        work.trimRight();
        wchar_t const* chars = work.getChars();
        if (work.getLength() >= 2 && chars[0] == L'\\' && chars[1] == L'\\')
            return false;
    }
    if (work.isEmpty())
        return false;

    PathOutput out;
    if (!scanPath(work.getChars(), work.getLength(), out))
        return false;

    if (!fullPath) {
        if (out.length() == path.getLength() && wcscmp(out.chars(), path.getChars()) == 0) {
            result = path;
            return true;
        }
        ZBStringW normal(out.chars());
        if (normal.isEmpty())
            return false;
        result = normal;
        return true;
    }

    if (startsWith(out.chars(), L"http:") || startsWith(out.chars(), L"file:"))
        return false;
    // A text that needs more than this buffer is longer than kMaxPath and
    // is rejected without a second attempt.
    wchar_t absolute[kMaxPath + 2];
    int length = GetFullPathName(out.chars(), kMaxPath + 2, absolute);
    if (length < 1 || length > kMaxPath)
        return false;
    ZBStringW full(absolute);
    if (full.isEmpty())
        return false;
    result = full;
    return true;
}

int CSPath::GetFullPathName(wchar_t const* path, unsigned capacity, wchar_t* buffer)
{
    if (!path)
        return 0;
    ZBStringW text;
    if (isSeparator(path[0])) {
        text = ZBStringW(path);
    } else {
        char directory[512];
        if (!getcwd(directory, sizeof directory))
            return 0;
        ZBStringW current(directory);
        text = current + L"/" + path;
        // A failed allocation would leave a shorter text that names another
        // path.
        if (text.getLength() != static_cast<int64_t>(current.getLength()) + 1 + static_cast<int64_t>(wcslen(path)))
            return 0;
    }

    text.replace(L'\\', L'/');
    // One pass each, resuming after the inserted text: '/a/././b' keeps one
    // "/./". Stored paths were made this way, so the rule stays.
    text.replace(L"//", L"/");
    text.replace(L"/./", L"/");

    for (;;) {
        wchar_t const* chars = text.getChars();
        wchar_t const* hit = wcsstr(chars, L"/../");
        if (text.isEmpty() || !hit)
            break;
        int at = static_cast<int>(hit - chars);
        if (at == 0) {
            text.erase(0, 3);
            continue;
        }
        int slash = text.findLast(L'/', at - 1);
        if (slash < 0)
            break;
        text.erase(slash + 1, at + 4 - (slash + 1));
    }

    if (endsWith(text, L"/..")) {
        int n = text.getLength();
        if (n == 3) {
            text = ZBStringW(L"/");
        } else {
            int slash = text.findLast(L'/', n - 4);
            text = text.left(slash + 1);
        }
    }
    if (endsWith(text, L"/.")) {
        int n = text.getLength();
        if (n == 2)
            text = ZBStringW(L"/");
        else
            text.erase(n - 2, 2);
    }
    int n = text.getLength();
    if (n > 1 && text.getChars()[n - 1] == L'/')
        text.erase(n - 1, 1);

    n = text.getLength();
    if (buffer && capacity >= static_cast<unsigned>(n) + 1) {
        memcpy(buffer, text.getChars(), (static_cast<size_t>(n) + 1) * sizeof(wchar_t));
        return n;
    }
    return n + 1;
}

ZBStringW CSPath::GetFullPath(ZBStringW const& path, bool* ok)
{
    ZBStringW result;
    bool valid = NormalizePath(path, result, true);
    if (ok)
        *ok = valid;
    return valid ? result : path;
}

ZBStringW CSPath::Canonicalize(ZBStringW const& path)
{
    ZBStringW result;
    return NormalizePath(path, result, false) ? result : path;
}

int CSPath::GetRootLength(ZBStringW const& path)
{
    return !path.isEmpty() && isSeparator(path.getChars()[0]) ? 1 : 0;
}

ZBStringW CSPath::GetPathRoot(ZBStringW const& path)
{
    ZBStringW canonical = Canonicalize(path);
    return canonical.left(GetRootLength(canonical));
}

bool CSPath::IsNotUNC(ZBStringW const& path)
{
    wchar_t const* chars = path.getChars();
    return !(path.getLength() > 1 && chars[0] == L'\\' && chars[1] == L'\\');
}

ZBStringW CSPath::GetDirectoryName(ZBStringW const& path)
{
    ZBStringW text = Canonicalize(path);
    int n = text.getLength();
    if (n == 0)
        return ZBStringW();
    wchar_t const* chars = text.getChars();
    int root = GetRootLength(text);
    if (root == n)
        return ZBStringW();
    if (isSeparator(chars[n - 1]))
        return text.left(n - 1);
    int pos = n - 1;
    while (pos > root) {
        --pos;
        if (isSeparator(chars[pos]))
            break;
    }
    return text.left(pos);
}

ZBStringW CSPath::GetFileName(ZBStringW const& path)
{
    int n = path.getLength();
    int start = fileNameIndex(path.getChars(), n);
    return path.substring(start, n - start);
}

ZBStringU8 CSPath::GetFileName(ZBStringU8 const& path)
{
    int n = path.getLength();
    int start = fileNameIndex(path.getChars(), n);
    return path.substring(start, n - start);
}

int CSPath::GetFileNameIndex(ZBStringU8 const& path)
{
    return fileNameIndex(path.getChars(), path.getLength());
}

ZBStringW CSPath::GetExtension(ZBStringW const& path)
{
    int dot = extensionStart(path);
    if (dot < 0)
        return ZBStringW();
    return path.substring(dot, path.getLength() - dot);
}

bool CSPath::HasExtension(ZBStringW const& path)
{
    return extensionStart(path) >= 0;
}

ZBStringW CSPath::GetFileNameWithoutExtension(ZBStringW const& path)
{
    ZBStringW name = GetFileName(path);
    int dot = name.findLast(L'.');
    return dot < 0 ? name : name.left(dot);
}

ZBStringW CSPath::ChangeExtension(ZBStringW const& path, wchar_t const* extension)
{
    int n = path.getLength();
    int dot = lastDotOfName(path.getChars(), n);
    ZBStringW text = dot >= 0 ? path.left(dot) : path;
    if (!extension || n == 0)
        return text;
    if (extension[0] != L'.')
        text.append(L".", 1);
    text.append(extension, static_cast<int>(wcslen(extension)));
    return text;
}

ZBStringW CSPath::Combine(ZBStringW const& first, ZBStringW const& second)
{
    if (second.isEmpty())
        return first;
    if (first.isEmpty() || isSeparator(second.getChars()[0]))
        return second;
    if (isNameBoundary(first.getChars()[first.getLength() - 1]))
        return first + second;
    return first + L"/" + second;
}

ZBStringW CSPath::InternalCombine(ZBStringW const& first, ZBStringW const& second)
{
    if (second.isEmpty() || isSeparator(second.getChars()[0]))
        return ZBStringW();
    return Combine(first, second);
}

ZBStringW CSPath::MakeRelativePath(ZBStringW const& path, ZBStringW const& basePath)
{
    ZBStringW directory = GetDirectoryName(path);
    if (!basePath.isEmpty() && !directory.isEmpty() && isSeparator(basePath.getChars()[0])
        && isSeparator(directory.getChars()[0])
        && zbx_wcsicmp(GetPathRoot(basePath).getChars(), GetPathRoot(directory).getChars()) != 0)
        return ZBStringW();

    ZBTOArray<ZBStringW> base, dir;
    basePath.split(base, L"/\\", 0);
    directory.split(dir, L"/\\", 0);
    if (base.count == 0 || dir.count == 0)
        return ZBStringW();
    int shorter = base.count < dir.count ? base.count : dir.count;
    int common = 0;
    while (common < shorter && zbx_wcsicmp(base.data[common].getChars(), dir.data[common].getChars()) == 0)
        ++common;
    if (common == 0)
        return ZBStringW();

    ZBTOArray<ZBStringW> parts;
    ZBStringW up(L"..");
    for (int i = common; i < base.count; ++i) {
        if (!base.data[i].isEmpty() && !parts.append(up))
            return ZBStringW();
    }
    for (int i = common; i < dir.count; ++i) {
        if (!parts.append(dir.data[i]))
            return ZBStringW();
    }
    ZBStringW relative = ZBStringW(L"/").join(parts.data, parts.count, 0, parts.count);
    return Combine(relative, GetFileName(path));
}
