// ZBFontDirs: finds TrueType faces in font directories on disk. It keeps the
// ordered list of directories, scans them for .ttf and .ttc files and answers
// requests for the face of a family in a given style. Faces are opened only
// when a lookup needs them and then stay open; every answer, found or not, is
// remembered until the directory list changes. The font system makes exactly
// one and lends it its mutex and its FreeType library.
//
// ZBPredefFontDir: an optional precomputed index of one directory, mapping
// lookup keys to file names so that a lookup opens the right file first. Its
// data is a raw deflate stream (no zlib header) of UTF-8 text: fields
// separated by '|', the directory path first, then pairs of a file name and
// the lookup key it answers.
//
// A lookup key is the family upper-cased character by character, '*', then
// '1' or '0' for italic, then '1' or '0' for bold ("ARIAL*01": Arial bold).
#ifndef KLV_MEDIA_FONT_DIRS_H
#define KLV_MEDIA_FONT_DIRS_H

#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/string_table.h"
#include "base/tarray.h"
#include "base/wide_string.h"
#include "base/zbx.h"

class ZBFont;
class ZBFontSystem;

class ZBPredefFontDir {
public:
    ZBStringW name;      // the path of the directory it indexes
    ZBStringTable table; // lookup key -> file name (a ZBStringW in hook memory, owned by the table)

    ZBPredefFontDir() {}
    // Deletes every stored file name.
    virtual ~ZBPredefFontDir();
    ZBPredefFontDir(ZBPredefFontDir const&) = delete;
    ZBPredefFontDir& operator=(ZBPredefFontDir const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Replaces the index by the one in size bytes of data. False for no data,
    // data that does not inflate, or text without any field; the old entries
    // are gone once the data is there, the name stays until the text gives a
    // new one. A key given twice keeps its first file name; a last file name
    // without its key is ignored.
    bool load(const void* data, int size);
    // The file name stored under the key, or the empty string.
    ZBStringW lookup(ZBStringTable::Key const& key) const;
    // Removes the key and deletes its file name; nothing when it is absent.
    void remove(ZBStringTable::Key const& key);
};

class ZBFontDirs {
public:
    // A font directory.
    struct DirEntry {
        ZBStringW path;         // normalised, ending in '/'
        ZBPredefFontDir* index; // precomputed index, or null; owned

        DirEntry(ZBStringW const& dirPath, ZBPredefFontDir* dirIndex) : path(dirPath), index(dirIndex) {}
        ~DirEntry() { delete index; }
        DirEntry(DirEntry const&) = delete;
        DirEntry& operator=(DirEntry const&) = delete;
        static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
        static void operator delete(void* block) noexcept { zbx_free_hook(block); }
    };

    // A font file found by a scan.
    struct FontEntry {
        DirEntry* dir;      // the directory it was found in; borrowed
        ZBStringW path;     // directory path followed directly by fileName
        ZBStringW fileName; // the name as listed, extension included
        FT_Face face;       // null until opened; owned, closed with the entry

        FontEntry(DirEntry* entryDir, ZBStringW const& filePath, ZBStringW const& name)
            : dir(entryDir), path(filePath), fileName(name), face(nullptr)
        {
        }
        ~FontEntry();
        FontEntry(FontEntry const&) = delete;
        FontEntry& operator=(FontEntry const&) = delete;
        static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
        static void operator delete(void* block) noexcept { zbx_free_hook(block); }

        // Opens face 0 of the file (the first face of a collection) with its
        // own family name (zbOpenFontFile) and keeps it; false when the
        // library cannot open it.
        bool open(FT_Library library);
        // True at once for an open face; false without a library; else open.
        bool openIfNeeded(FT_Library library);
        // The open face has exactly the italic and bold style flags asked for,
        // and its family name, or one of its naming-table family records
        // (name ID 1), equals family ignoring case. The typographic family
        // (name ID 16) does not count: "DejaVu Sans" is not its ExtraLight
        // face, which calls itself "DejaVu Sans Light".
        bool matches(ZBStringW const& family, bool italic, bool bold) const;
        // The face's family name, " Italic" when italic, then " Bold" when
        // bold; empty while the face is not open.
        ZBStringW getDisplayName() const;
    };

    ZBFontSystem* owner;               // supplies the mutex and the library; borrowed
    ZBTArray<DirEntry*> directories;   // search order; owned
    ZBStringTable listedPaths;         // the path of every directory -> its DirEntry (borrowed), so that a
                                       //   path is found listed in constant time
    bool dirty;                        // entries must be rebuilt before the next lookup
    ZBTArray<FontEntry*> entries;      // files of the last scan, in scan order; owned
    ZBStringTable pathTable;           // full file path -> its FontEntry (borrowed)
    ZBStringTable* cache;              // lookup key -> answering FontEntry or null; owned; null until
                                       // the first lookup after construction or a scan

    explicit ZBFontDirs(ZBFontSystem* system);
    // Clears the entries (closing every open face) and deletes the directories.
    virtual ~ZBFontDirs();
    ZBFontDirs(ZBFontDirs const&) = delete;
    ZBFontDirs& operator=(ZBFontDirs const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Adds the normalised directory at the end (atEnd) or the front and marks
    // the list dirty. False for an empty path or one already listed, and
    // when memory ran out (the list then as it was).
    bool addDirectory(ZBStringW const& path, bool atEnd);
    // Adds every non-empty piece of a list separated by ';' or ':',
    // normalised, unless it is listed already (before, or earlier in the
    // list): at the end (atEnd) or at the front, in the list's order either
    // way; dirty when at least one was added. Time linear in the list. All
    // or nothing: false, the directories as they were, when memory ran out
    // on the way; true otherwise, also when nothing was new.
    bool addDirectories(ZBStringW const& list, bool atEnd = true);
    // Adds a directory with the precomputed index loaded from data. False
    // when the index does not load, names no directory or names one already
    // listed.
    bool addPredefinedDirectory(const void* data, int size, bool atEnd);
    // addDirectory without taking the mutex, storing index in the new entry,
    // which then owns it; on false the index stays with the caller.
    bool addDirectoryEntry(ZBStringW const& path, ZBPredefFontDir* index, bool atEnd);

    // The face of the family in the style, or null. The face stays owned by
    // its entry; the caller does not close it. Scans first when dirty.
    FT_Face findFace(ZBStringW const& family, bool italic, bool bold);
    // findFace with the font's face name, italic flag and bold weight.
    FT_Face findFace(ZBFont const& font);

    // Rebuilds the entries from the directories: in directory order, the
    // .ttf and .ttc files of each sorted by the code points of their names.
    void rescan();
    // Deletes the cache and every entry (closing open faces) and empties the
    // path table.
    void clearEntries();
    // Removes and deletes entry index (later entries move down); nothing for
    // an index outside the list. Meant for entries that failed to open.
    void removeFontEntry(int index);
    // The lookup key of a request.
    static ZBStringW makeKey(ZBStringW const& family, bool italic, bool bold);
    // A naming-table record's text: UTF-16 big-endian for platforms 0 and 2
    // and for platform 3 with encoding 0, 1 or 10 (an odd last byte dropped,
    // surrogates not combined); otherwise one character per byte, '?' for
    // bytes outside 0x20 to 0x7F.
    static ZBStringW decodeName(int platform, int encoding, const unsigned char* bytes, int length);

private:
    // addDirectoryEntry for a path already normalised.
    bool addNormalized(ZBStringW const& path, ZBPredefFontDir* index, bool atEnd);
    bool isListed(ZBStringW const& normalizedPath) const;
    // Gathers a normalised path that is neither empty nor listed: a new
    // entry holding index, appended to fresh and listed in listedPaths. 1
    // when gathered, 0 when there was nothing to gather, -1 when memory
    // ran out (the entry not made; index stays the caller's).
    int gather(ZBTArray<DirEntry*>& fresh, ZBStringW const& normalizedPath, ZBPredefFontDir* index);
    // Puts the gathered entries into directories, at the end or the front
    // in their order, dirty when there are any; or, when memory runs out
    // for that, forgets them (false). fresh is empty afterwards.
    bool place(ZBTArray<DirEntry*>& fresh, bool atEnd);
    // Unlists and deletes gathered entries, leaving their indexes to the
    // callers; fresh is empty afterwards.
    void forget(ZBTArray<DirEntry*>& fresh);
    // Opens the entry when needed and tests it; an entry that fails to open
    // is removed. *removed tells the caller that index now holds the next one.
    bool tryEntry(int index, ZBStringW const& family, bool italic, bool bold, bool* removed);
    FontEntry* searchIndexes(ZBStringTable::Key const& hashed, ZBStringW const& family, bool italic, bool bold);
    FontEntry* search(ZBStringW const& family, bool italic, bool bold);
};

#endif
