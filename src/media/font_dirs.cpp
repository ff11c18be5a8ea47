// Font directories: scanning, the lookup passes and the precomputed index.
#include "media/font_dirs.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <new>

#include FT_SFNT_NAMES_H

#include "base/narrow_string.h"
#include "io/dir_listing.h"
#include "io/path_functions.h"
#include "io/zlib_streams.h"
#include "media/font.h"
#include "media/font_system.h"

namespace {

// Naming-table name ID of the font family.
constexpr FT_UShort kFamilyNameId = 1;

// A file name stored as a table value: a ZBStringW in hook memory, which
// zbDestroyTable<ZBStringW> releases.
ZBStringW* newStoredName(ZBStringW const& text)
{
    void* block = zbx_malloc_hook(sizeof(ZBStringW));
    return block ? new (block) ZBStringW(text) : nullptr;
}

void deleteStoredName(ZBStringW* name)
{
    if (name) {
        name->~ZBStringW();
        zbx_free_hook(name);
    }
}

// A string table made in hook memory, or null.
ZBStringTable* newTable()
{
    void* block = zbx_malloc_hook(sizeof(ZBStringTable));
    return block ? new (block) ZBStringTable() : nullptr;
}

void deleteTable(ZBStringTable* table)
{
    if (table) {
        table->~ZBStringTable();
        zbx_free_hook(table);
    }
}

// Equal ignoring case (the system's case-insensitive comparison), over the
// whole length: a record holding a 0 character does not match a prefix.
bool sameFamily(ZBStringW const& a, ZBStringW const& b)
{
    return a.getLength() == b.getLength() && zbx_wcsicmp(a.getChars(), b.getChars()) == 0;
}

// The face's family name; empty when the face has none.
ZBStringW familyOf(FT_Face face)
{
    return ZBStringW(face->family_name ? face->family_name : "");
}

// Letters a to z as A to Z, every other character unchanged: the third pass
// compares first characters without the locale.
wchar_t asciiUpper(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c;
}

// Puts the elements of more into array, after its elements (atEnd) or
// before them, in their order: one move whatever their counts. The storage
// grows by half at least, so that adding one at a time stays linear. False,
// the array as it was, when it cannot grow.
template <class T>
bool insertAll(ZBTArray<T*>& array, ZBTArray<T*> const& more, bool atEnd)
{
    if (more.count == 0)
        return true;
    if (more.count > INT_MAX - array.count)
        return false;
    int total = array.count + more.count;
    if (total > array.capacity) {
        int64_t grown = int64_t(array.capacity) + array.capacity / 2;
        if (!array.reserve(grown > total && grown <= INT_MAX ? static_cast<int>(grown) : total))
            return false;
    }
    if (!atEnd)
        memmove(array.data + more.count, array.data, size_t(array.count) * sizeof(T*));
    memcpy(array.data + (atEnd ? array.count : 0), more.data, size_t(more.count) * sizeof(T*));
    array.count = total;
    return true;
}

// Removes element index of an array, closing the gap.
template <class T>
void removeAt(ZBTArray<T*>& array, int index)
{
    --array.count;
    memmove(array.data + index, array.data + index + 1, size_t(array.count - index) * sizeof(T*));
}

} // namespace

// ---------------------------------------------------------------------------
// ZBPredefFontDir
// ---------------------------------------------------------------------------

ZBPredefFontDir::~ZBPredefFontDir()
{
    zbDestroyTable<ZBStringW>(table);
}

bool ZBPredefFontDir::load(const void* data, int size)
{
    if (size < 1 || !data)
        return false;
    zbDestroyTable<ZBStringW>(table);
    ZBTArray<unsigned char> text;
    if (!zbZUncompress(data, size, text, true))
        return false;
    ZBStringW wide;
    wide.setUTF8(reinterpret_cast<const char*>(text.data), text.count);
    ZBTOArray<ZBStringW> parts;
    wide.split(parts, L"|", 0);
    if (parts.count == 0)
        return false;
    name = parts.data[0];
    for (int i = 0; 2 * i + 2 < parts.count; ++i) {
        ZBStringW* fileName = newStoredName(parts.data[2 * i + 1]);
        if (!fileName)
            continue;
        // A key already present keeps its first file name.
        if (!table.add(ZBStringTable::Key(parts.data[2 * i + 2]), fileName))
            deleteStoredName(fileName);
    }
    return true;
}

ZBStringW ZBPredefFontDir::lookup(ZBStringTable::Key const& key) const
{
    ZBStringTable::Entry* entry = table.lookup(key);
    if (!entry || !entry->value)
        return ZBStringW();
    return *static_cast<ZBStringW*>(entry->value);
}

void ZBPredefFontDir::remove(ZBStringTable::Key const& key)
{
    deleteStoredName(static_cast<ZBStringW*>(table.removeKey(key)));
}

// ---------------------------------------------------------------------------
// ZBFontDirs::FontEntry
// ---------------------------------------------------------------------------

ZBFontDirs::FontEntry::~FontEntry()
{
    if (face)
        FT_Done_Face(face);
}

bool ZBFontDirs::FontEntry::open(FT_Library library)
{
    if (!library)
        return false;
    // The path as the directory listing and the scan built it, in UTF-8:
    // a backslash in a file name is part of the name here.
    ZBStringA utf8(path);
    if (utf8.isEmpty())
        return false;
    FT_Face opened = zbOpenFontFile(library, utf8.getChars());
    if (!opened)
        return false;
    if (face)
        FT_Done_Face(face);
    face = opened;
    return true;
}

bool ZBFontDirs::FontEntry::openIfNeeded(FT_Library library)
{
    if (face)
        return true;
    if (!library)
        return false;
    return open(library);
}

bool ZBFontDirs::FontEntry::matches(ZBStringW const& family, bool italic, bool bold) const
{
    if (!face)
        return false;
    if (((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0) != italic
        || ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0) != bold)
        return false;
    if (sameFamily(familyOf(face), family))
        return true;
    // The library reports one family record; a face is also known under
    // each of the others (other platforms and languages).
    FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName record;
        if (FT_Get_Sfnt_Name(face, i, &record) != 0 || record.name_id != kFamilyNameId)
            continue;
        ZBStringW text = decodeName(record.platform_id, record.encoding_id, record.string,
                                    static_cast<int>(record.string_len));
        if (sameFamily(text, family))
            return true;
    }
    return false;
}

ZBStringW ZBFontDirs::FontEntry::getDisplayName() const
{
    if (!face)
        return ZBStringW();
    ZBStringW name = familyOf(face);
    if (face->style_flags & FT_STYLE_FLAG_ITALIC)
        name = name + L" Italic";
    if (face->style_flags & FT_STYLE_FLAG_BOLD)
        name = name + L" Bold";
    return name;
}

// ---------------------------------------------------------------------------
// ZBFontDirs
// ---------------------------------------------------------------------------

ZBFontDirs::ZBFontDirs(ZBFontSystem* system) : owner(system), dirty(true), cache(nullptr) {}

ZBFontDirs::~ZBFontDirs()
{
    clearEntries();
    zbDestroyTArray(directories);
}

ZBStringW ZBFontDirs::makeKey(ZBStringW const& family, bool italic, bool bold)
{
    ZBStringW key = family;
    key.makeUpper();
    const wchar_t style[] = {L'*', italic ? L'1' : L'0', bold ? L'1' : L'0', 0};
    return key + style;
}

ZBStringW ZBFontDirs::decodeName(int platform, int encoding, const unsigned char* bytes, int length)
{
    ZBStringW text;
    if (!bytes || length < 1)
        return text;
    bool utf16 = platform == 0 || platform == 2 || (platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10));
    const int kChunk = 128;
    wchar_t chunk[kChunk];
    int filled = 0;
    int step = utf16 ? 2 : 1;
    for (int i = 0; i + step <= length; i += step) {
        wchar_t c;
        if (utf16)
            c = static_cast<wchar_t>((bytes[i] << 8) | bytes[i + 1]);
        else
            c = bytes[i] >= 0x20 && bytes[i] <= 0x7F ? static_cast<wchar_t>(bytes[i]) : L'?';
        chunk[filled++] = c;
        if (filled == kChunk) {
            text.append(chunk, filled);
            filled = 0;
        }
    }
    text.append(chunk, filled);
    return text;
}

bool ZBFontDirs::isListed(ZBStringW const& normalizedPath) const
{
    return listedPaths.lookup(ZBStringTable::Key(normalizedPath)) != nullptr;
}

int ZBFontDirs::gather(ZBTArray<DirEntry*>& fresh, ZBStringW const& normalizedPath, ZBPredefFontDir* index)
{
    if (normalizedPath.isEmpty() || isListed(normalizedPath))
        return 0;
    DirEntry* entry = new DirEntry(normalizedPath, index);
    if (!entry)
        return -1;
    if (fresh.append(entry)) {
        if (listedPaths.add(ZBStringTable::Key(normalizedPath), entry))
            return 1;
        --fresh.count;
    }
    entry->index = nullptr; // stays with the caller
    delete entry;
    return -1;
}

bool ZBFontDirs::place(ZBTArray<DirEntry*>& fresh, bool atEnd)
{
    if (!insertAll(directories, fresh, atEnd)) {
        forget(fresh);
        return false;
    }
    if (fresh.count > 0)
        dirty = true;
    fresh.count = 0; // the list owns them now
    return true;
}

void ZBFontDirs::forget(ZBTArray<DirEntry*>& fresh)
{
    for (int i = 0; i < fresh.count; ++i) {
        DirEntry* entry = fresh.data[i];
        ZBStringTable::Entry* listed = listedPaths.lookup(ZBStringTable::Key(entry->path));
        if (listed && listed->value == entry)
            listedPaths.remove(listed);
        entry->index = nullptr; // stays with the caller
        delete entry;
    }
    fresh.count = 0;
}

bool ZBFontDirs::addNormalized(ZBStringW const& path, ZBPredefFontDir* index, bool atEnd)
{
    ZBTArray<DirEntry*> fresh;
    return gather(fresh, path, index) == 1 && place(fresh, atEnd);
}

bool ZBFontDirs::addDirectoryEntry(ZBStringW const& path, ZBPredefFontDir* index, bool atEnd)
{
    ZBStringW normalized = path;
    zbNormalizeDirPath(normalized);
    return addNormalized(normalized, index, atEnd);
}

bool ZBFontDirs::addDirectory(ZBStringW const& path, bool atEnd)
{
    if (path.isEmpty())
        return false;
    ZBFontSystem::Lock lock(owner);
    return addDirectoryEntry(path, nullptr, atEnd);
}

bool ZBFontDirs::addDirectories(ZBStringW const& list, bool atEnd)
{
    ZBFontSystem::Lock lock(owner);
    // The pieces are gathered first and placed together: a list of many
    // directories costs one pass, whether it goes to the end or the front,
    // and a list that runs out of memory on the way adds none of them.
    ZBTArray<DirEntry*> fresh;
    const wchar_t* chars = list.getChars();
    int length = list.getLength();
    int start = 0;
    uint64_t refused = zbx_alloc_failures();
    while (start < length) {
        int end = start;
        while (end < length && chars[end] != L';' && chars[end] != L':')
            ++end;
        if (end > start) {
            ZBStringW piece = list.substring(start, end - start);
            zbNormalizeDirPath(piece);
            // A piece that found no memory would be listed in part.
            if (zbx_alloc_failures() != refused || gather(fresh, piece, nullptr) < 0) {
                forget(fresh);
                return false;
            }
        }
        start = end + 1;
    }
    return place(fresh, atEnd);
}

bool ZBFontDirs::addPredefinedDirectory(const void* data, int size, bool atEnd)
{
    ZBPredefFontDir* index = new ZBPredefFontDir;
    if (!index)
        return false;
    if (!index->load(data, size)) {
        delete index;
        return false;
    }
    ZBFontSystem::Lock lock(owner);
    ZBStringW name = index->name;
    if (name.isEmpty() || !addDirectoryEntry(name, index, atEnd)) {
        delete index;
        return false;
    }
    return true;
}

void ZBFontDirs::clearEntries()
{
    deleteTable(cache);
    cache = nullptr;
    zbDestroyTArray(entries);
    pathTable.clear();
}

void ZBFontDirs::rescan()
{
    clearEntries();
    dirty = false;
    ZBTOArray<ZBStringW> names;
    for (int d = 0; d < directories.count; ++d) {
        DirEntry* dir = directories.data[d];
        if (!zbListDirectory(dir->path, names, false))
            continue;
        // The file system lists a directory in any order; sorted by code
        // points, the same files give the same face on every machine.
        ZBTArray<int> order;
        for (int i = 0; i < names.count; ++i) {
            ZBStringW extension = zbGetPathExtension(names.data[i]);
            if (zbx_wcsicmp(extension.getChars(), L".ttf") == 0 || zbx_wcsicmp(extension.getChars(), L".ttc") == 0)
                order.append(i);
        }
        std::sort(order.data, order.data + order.count, [&names](int a, int b) {
            return wcscmp(names.data[a].getChars(), names.data[b].getChars()) < 0;
        });
        for (int k = 0; k < order.count; ++k) {
            ZBStringW const& name = names.data[order.data[k]];
            FontEntry* entry = new FontEntry(dir, dir->path + name, name);
            if (!entry)
                continue;
            if (!entries.append(entry)) {
                delete entry;
                continue;
            }
            pathTable.insert(ZBStringTable::Key(entry->path), entry);
        }
    }
}

void ZBFontDirs::removeFontEntry(int index)
{
    if (index < 0 || index >= entries.count)
        return;
    FontEntry* entry = entries.data[index];
    // Only the entry's own mapping goes: the table keeps the first of two
    // entries with one path.
    ZBStringTable::Entry* mapped = pathTable.lookup(ZBStringTable::Key(entry->path));
    if (mapped && mapped->value == entry)
        pathTable.remove(mapped);
    removeAt(entries, index);
    delete entry;
}

bool ZBFontDirs::tryEntry(int index, ZBStringW const& family, bool italic, bool bold, bool* removed)
{
    FontEntry* entry = entries.data[index];
    *removed = false;
    if (!entry->face && !entry->open(owner ? owner->library : nullptr)) {
        removeFontEntry(index);
        *removed = true;
        return false;
    }
    return entry->matches(family, italic, bold);
}

ZBFontDirs::FontEntry* ZBFontDirs::searchIndexes(ZBStringTable::Key const& hashed, ZBStringW const& family,
                                                 bool italic, bool bold)
{
    for (int d = 0; d < directories.count; ++d) {
        DirEntry* dir = directories.data[d];
        if (!dir->index)
            continue;
        ZBStringW fileName = dir->index->lookup(hashed);
        if (fileName.isEmpty())
            continue;
        // The directory's own normalised path: an index whose name lacks the
        // final '/' still finds the files of its directory.
        ZBStringTable::Entry* mapped = pathTable.lookup(ZBStringTable::Key(dir->path + fileName));
        if (!mapped)
            continue;
        FontEntry* entry = static_cast<FontEntry*>(mapped->value);
        int position = 0;
        while (position < entries.count && entries.data[position] != entry)
            ++position;
        if (position == entries.count)
            continue;
        bool removed;
        if (tryEntry(position, family, italic, bold, &removed))
            return entry;
    }
    return nullptr;
}

ZBFontDirs::FontEntry* ZBFontDirs::search(ZBStringW const& family, bool italic, bool bold)
{
    // Faces opened by earlier lookups first: they cost nothing.
    for (int i = 0; i < entries.count; ++i) {
        FontEntry* entry = entries.data[i];
        if (entry->face && entry->matches(family, italic, bold))
            return entry;
    }
    // Then the files that are likely to hold the family: names that begin
    // with it, then names with its first letter, then all the others.
    const wchar_t* name = family.getChars();
    size_t length = static_cast<size_t>(family.getLength());
    wchar_t first = asciiUpper(name[0]);
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 0; i < entries.count;) {
            FontEntry* entry = entries.data[i];
            bool candidate = !entry->face;
            if (candidate && pass == 0)
                candidate = static_cast<size_t>(entry->fileName.getLength()) >= length
                            && zbx_wcsnicmp(entry->fileName.getChars(), name, length) == 0;
            else if (candidate && pass == 1)
                candidate = asciiUpper(entry->fileName.getChars()[0]) == first;
            if (!candidate) {
                ++i;
                continue;
            }
            bool removed;
            if (tryEntry(i, family, italic, bold, &removed))
                return entry;
            if (!removed)
                ++i;
        }
    }
    return nullptr;
}

FT_Face ZBFontDirs::findFace(ZBStringW const& family, bool italic, bool bold)
{
    if (family.isEmpty())
        return nullptr;
    ZBFontSystem::Lock lock(owner);
    if (dirty)
        rescan();
    ZBStringW key = makeKey(family, italic, bold);
    // Hashed once for the lookup and the insertion.
    ZBStringTable::Key cacheKey(key);
    if (cache) {
        ZBStringTable::Entry* remembered = cache->lookup(cacheKey);
        if (remembered)
            return remembered->value ? static_cast<FontEntry*>(remembered->value)->face : nullptr;
    } else {
        cache = newTable();
    }
    FontEntry* answer = searchIndexes(cacheKey, family, italic, bold);
    if (!answer)
        answer = search(family, italic, bold);
    // Found or not, the answer stands until the next scan; a cache that could
    // not be made only costs the next lookup its speed.
    if (cache)
        cache->insert(cacheKey, answer);
    return answer ? answer->face : nullptr;
}

FT_Face ZBFontDirs::findFace(ZBFont const& font)
{
    return findFace(font.getFaceName(), font.isItalic(), font.isBold());
}
