// Path functions over wide strings. Paths written with either separator, and
// with or without a drive prefix, are taken apart the same way, so style
// files and options written on other systems find their files here too.
#include "io/path_functions.h"

#include <cwchar>

namespace {

// Index of the last separator at or before end - 1 in text, or -1.
int lastSeparator(wchar_t const* text, int end)
{
    for (int i = end - 1; i >= 0; --i) {
        if (zbIsPathSeparator(text[i]))
            return i;
    }
    return -1;
}

// The components of a path (see zbSplitPathParts), each handed to add as a
// start index and a length. Stops early when add returns false.
template <class Add>
void forEachPathPart(wchar_t const* text, int n, Add add)
{
    if (n == 0)
        return;
    int pos = 0;
    while (pos <= n) {
        if (pos == n) {
            // The previous component ended at a separator that was the last
            // character: the path ends in an empty component.
            add(n, 0);
            return;
        }
        if (pos > 0) {
            while (pos < n && zbIsPathSeparator(text[pos]))
                ++pos;
        }
        int end = pos;
        while (end < n && !zbIsPathSeparator(text[end]))
            ++end;
        if (!add(pos, end - pos))
            return;
        if (end == n)
            return;
        pos = end + 1;
    }
}

} // namespace

ZBStringA zbPathToUTF8(ZBStringW const& path)
{
    ZBStringW native(path);
    native.replace(L'\\', L'/');
    return ZBStringA(native);
}

bool zbSplitPath(ZBStringW const& path, ZBStringW& drive, ZBStringW& directory, ZBStringW& name,
                 ZBStringW& extension)
{
    drive = ZBStringW();
    directory = ZBStringW();
    name = ZBStringW();
    extension = ZBStringW();

    wchar_t const* text = path.getChars();
    int n = path.getLength();
    int start = 0;
    if (n > 0) {
        wchar_t const* colon = wcschr(text, L':');
        if (colon) {
            start = static_cast<int>(colon - text) + 1;
            drive = path.substring(0, start);
        }
    }

    int separator = lastSeparator(text + start, n - start);
    int fileStart = start;
    if (separator >= 0) {
        fileStart = start + separator + 1;
        directory = path.substring(start, separator + 1);
    }

    // A dot at the file name's first position starts a hidden name, not an
    // extension.
    int dot = -1;
    for (int i = n - 1; i >= fileStart; --i) {
        if (text[i] == L'.') {
            dot = i;
            break;
        }
    }
    if (dot > fileStart) {
        name = path.substring(fileStart, dot - fileStart);
        extension = path.substring(dot, n - dot);
    } else {
        name = path.substring(fileStart, n - fileStart);
    }

    int driveLength = drive.getLength();
    if (driveLength == 1 || driveLength > 2)
        return false;
    return !name.isEmpty() || !extension.isEmpty();
}

ZBStringW zbGetPathFileTitle(ZBStringW const& path)
{
    ZBStringW drive, directory, name, extension;
    if (!zbSplitPath(path, drive, directory, name, extension))
        return ZBStringW();
    return name;
}

ZBStringW zbGetPathExtension(ZBStringW const& path)
{
    ZBStringW drive, directory, name, extension;
    if (!zbSplitPath(path, drive, directory, name, extension))
        return ZBStringW();
    return extension;
}

ZBStringW zbGetPathFileName(ZBStringW const& path)
{
    ZBStringW drive, directory, name, extension;
    zbSplitPath(path, drive, directory, name, extension);
    return name + extension;
}

ZBStringW zbGetPathDirectory(ZBStringW const& path)
{
    ZBStringW drive, directory, name, extension;
    zbSplitPath(path, drive, directory, name, extension);
    return drive + directory;
}

ZBStringW zbChangePathExtension(ZBStringW const& path, ZBStringW const& newExtension)
{
    ZBStringW drive, directory, name, extension;
    if (!zbSplitPath(path, drive, directory, name, extension))
        return path;
    return drive + directory + name + newExtension;
}

void zbSetDefaultExtension(ZBStringW& path, ZBStringW const& newExtension)
{
    ZBStringW drive, directory, name, extension;
    if (zbSplitPath(path, drive, directory, name, extension) && extension.isEmpty())
        path = drive + directory + name + newExtension;
}

ZBStringW zbMakePath(ZBStringW const& drive, ZBStringW const& directory, ZBStringW const& name,
                     ZBStringW const& extension)
{
    ZBStringW path = drive + directory + name + extension;
    path.replace(L'\\', L'/');
    return path;
}

ZBStringW zbCopyPath(ZBStringW const& path)
{
    return path;
}

bool zbIsRelativePath(ZBStringW const& path)
{
    ZBStringW drive, directory, name, extension;
    zbSplitPath(path, drive, directory, name, extension);
    return drive.isEmpty() && (directory.isEmpty() || !zbIsPathSeparator(directory.getChars()[0]));
}

bool zbStripTrailingSeparators(ZBStringW& path)
{
    wchar_t const* text = path.getChars();
    int n = path.getLength();
    int end = n;
    while (end > 0 && zbIsPathSeparator(text[end - 1]))
        --end;
    if (end == n)
        return false;
    path.erase(end, n - end);
    return true;
}

bool zbNormalizeDirPath(ZBStringW& path)
{
    if (path.isEmpty())
        return false;
    bool changed = false;
    if (wcschr(path.getChars(), L'\\')) {
        path.replace(L'\\', L'/');
        changed = true;
    }
    // One pass that resumes after each replacement: a run of three or four
    // slashes keeps two. Directory lists compare these forms verbatim, so
    // the rule stays exactly this.
    if (path.replace(L"//", L"/") > 0)
        changed = true;
    if (path.getChars()[path.getLength() - 1] != L'/') {
        path.append(L"/", 1);
        changed = true;
    }
    return changed;
}

void zbSplitPathParts(ZBStringW const& path, ZBTOArray<ZBStringW>& parts)
{
    zbSplitPathPartsEx(path, parts, false);
}

void zbSplitPathPartsEx(ZBStringW const& path, ZBTOArray<ZBStringW>& parts, bool dropEmpty)
{
    forEachPathPart(path.getChars(), path.getLength(), [&](int start, int count) {
        if (count == 0 && dropEmpty)
            return true;
        return parts.append(path.substring(start, count));
    });
}

bool zbNormalizePath(ZBStringW const& path, ZBStringW& result)
{
    if (path.isEmpty()) {
        result = ZBStringW(L"/");
        return true;
    }
    ZBTOArray<ZBStringW> parts;
    zbSplitPathPartsEx(path, parts, true);

    // The kept components, as a stack: ".." takes back the one before it.
    ZBTOArray<ZBStringW> kept;
    for (int i = 0; i < parts.count; ++i) {
        ZBStringW const& part = parts.data[i];
        if (wcscmp(part.getChars(), L".") == 0)
            continue;
        if (wcscmp(part.getChars(), L"..") == 0) {
            if (kept.count > 0)
                kept.data[--kept.count] = ZBStringW();
            continue;
        }
        kept.append(part);
    }

    wchar_t const* text = path.getChars();
    int n = path.getLength();
    ZBStringW joined = ZBStringW(L"/").join(kept.data, kept.count, 0, kept.count);
    result = zbIsPathSeparator(text[0]) ? ZBStringW(L"/") + joined : joined;

    // A trailing separator after a real component survives. It is added
    // only after a component, so 'a/../' stays relative and '/a/../' gives
    // '/', not '//'.
    bool otherBefore = false;
    for (int i = 0; i < n - 1 && !otherBefore; ++i)
        otherBefore = !zbIsPathSeparator(text[i]);
    int length = result.getLength();
    if (zbIsPathSeparator(text[n - 1]) && otherBefore && length > 0 && result.getChars()[length - 1] != L'/')
        result.append(L"/", 1);
    return true;
}

bool zbGetRelativePath(ZBStringW const& from, ZBStringW const& to, ZBStringW& result)
{
    result = ZBStringW();
    ZBStringW normalFrom, normalTo;
    zbNormalizePath(from, normalFrom);
    zbNormalizePath(to, normalTo);
    ZBTOArray<ZBStringW> f, t;
    zbSplitPathParts(normalFrom, f);
    zbSplitPathParts(normalTo, t);
    if (f.count == 0 || t.count == 0)
        return false;
    bool fromAbsolute = f.data[0].isEmpty();
    bool toAbsolute = t.data[0].isEmpty();
    if (fromAbsolute != toAbsolute)
        return false;

    // The last component of each list (the file name, or the empty one after
    // a trailing '/') never takes part in the common prefix.
    int prefix = fromAbsolute ? 1 : 0;
    while (prefix + 1 < f.count && prefix + 1 < t.count && f.data[prefix] == t.data[prefix])
        ++prefix;

    ZBStringW text;
    for (int up = f.count - 1 - prefix; up > 0; --up)
        text.append(L"../", 3);
    result = text + ZBStringW(L"/").join(t.data, t.count, prefix, t.count - prefix);
    return true;
}
