// ZBFontSystem: the process-wide font service. It owns the FreeType library
// of the process, the font directory scanner and the sets of fonts that
// loaded style files carry, and the one mutex that guards them and the glyph
// extraction of the movie fonts. Its main operation turns a font description
// into an open TrueType face: first among the embedded fonts, then in the
// font directories, over a fixed order of style variants and finally the
// family "ReplFontSans", which the installation's "ttf" directory provides.
//
// ZBEmbeddedFonts: the font files stored inside one style file, their bytes
// and the faces opened from them. The style-file reader makes a set,
// registers it, then adds each font (addFont, copy the bytes, loadFont) and
// removes again at once a font whose bytes are short or do not open.
//
// Every allocation of the library goes through the allocation hooks: each
// library gets its own FreeType memory record, made from the hooks and
// released by the library when it is destroyed.
#ifndef KLV_MEDIA_FONT_SYSTEM_H
#define KLV_MEDIA_FONT_SYSTEM_H

#include <pthread.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/tarray.h"
#include "base/wide_string.h"
#include "base/zbx.h"

class ZBFont;
class ZBFontDirs;
class ZBFontSystem;

class ZBEmbeddedFonts {
public:
    // One embedded font file.
    struct EFont {
        ZBTArray<unsigned char> data; // the file's bytes; count and capacity the file size; owned
        FT_Face face;                 // opened from data, or null; owned, closed before data goes

        EFont() : face(nullptr) {}
        ~EFont();
        EFont(EFont const&) = delete;
        EFont& operator=(EFont const&) = delete;
        static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
        static void operator delete(void* block) noexcept { zbx_free_hook(block); }
    };

    ZBFontSystem* owner;    // set by registration, never cleared by unregistering; borrowed
    ZBTArray<EFont*> fonts; // in the order of the style file; owned

    ZBEmbeddedFonts() : owner(nullptr) {}
    // Unregisters every registration of the set, then closes each face and
    // frees its bytes.
    virtual ~ZBEmbeddedFonts();
    ZBEmbeddedFonts(ZBEmbeddedFonts const&) = delete;
    ZBEmbeddedFonts& operator=(ZBEmbeddedFonts const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Appends a font with a buffer of size bytes, which buffer receives for
    // the caller to fill; the new index, or -1 for a size below 1 or when
    // memory runs out.
    int addFont(int size, void*& buffer);
    // Opens the face of font index from its bytes with the owner's library.
    // True when it is open (also when it already was). False for a bad index,
    // a set without an owner, or bytes that do not open, which are freed at
    // once (the font stays in the list without bytes).
    bool loadFont(int index);
    // Closes and deletes font index; later fonts move down. Always 0.
    int removeFont(int index);
};

class ZBFontSystem {
public:
    pthread_mutex_t mutex;                   // default attributes, not recursive
    FT_Library library;                      // opens every face; owned; null until initLibrary
    ZBTArray<ZBEmbeddedFonts*> embeddedSets; // registration order, possibly twice the same set; borrowed
    ZBFontDirs* dirs;                        // the directory scanner; owned; null until initLibrary
    int32_t missedFaces;                     // getFace requests that no try answered (their texts
                                             //   stay empty); 0

    // Creates the process-wide system with its library and scanner. False
    // when that fails; there is then no system. When one exists already it
    // stays and the result is true.
    static bool init();
    // Deletes the process-wide system.
    static void done();
    // The process-wide system, or null.
    static ZBFontSystem* instance() { return s_instance; }

    // Empty lists, no library, no scanner, the mutex ready.
    ZBFontSystem();
    // Deletes every registered set, the scanner, the library, the mutex.
    virtual ~ZBFontSystem();
    ZBFontSystem(ZBFontSystem const&) = delete;
    ZBFontSystem& operator=(ZBFontSystem const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Creates the library (default modules) and the scanner. False when the
    // library cannot be made.
    bool initLibrary();

    // Registers a set (nothing for null): its owner becomes this system.
    void addEmbeddedFonts(ZBEmbeddedFonts* set);
    // Removes the first registration of the set; false only for null.
    bool removeEmbeddedFonts(ZBEmbeddedFonts* set);

    // The face of the family in the exact style: the embedded fonts first
    // (registration order, then font order, matched on the family name),
    // then the directories. Null when none matches. The face stays owned by
    // its set or its directory entry.
    FT_Face findFace(ZBStringW const& family, bool italic, bool bold);
    // findFace over the tries: the font's style, then not italic, then not
    // bold, then neither, then "ReplFontSans" regular. Null when all fail,
    // which missedFaces counts.
    FT_Face getFace(ZBFont const& font);
    // Gives back a face from getFace; faces belong to their sets and
    // entries, so nothing happens.
    void releaseFace(FT_Face face);

    // The font service's lock, for the glyph extraction.
    void lock() { pthread_mutex_lock(&mutex); }
    void unlock() { pthread_mutex_unlock(&mutex); }

    // Holds a system's lock for a scope; nothing for a null system.
    class Lock {
    public:
        explicit Lock(ZBFontSystem* system) : m_system(system)
        {
            if (m_system)
                m_system->lock();
        }
        ~Lock()
        {
            if (m_system)
                m_system->unlock();
        }
        Lock(Lock const&) = delete;
        Lock& operator=(Lock const&) = delete;

    private:
        ZBFontSystem* m_system;
    };

private:
    friend class ZBEmbeddedFonts;
    // Removes every registration of the set.
    void forgetEmbeddedFonts(ZBEmbeddedFonts* set);

    static ZBFontSystem* s_instance;
};

// A FreeType library over the allocation hooks with the default modules, or
// null.
FT_Library zbNewFontLibrary();
// Face 0 of a font file (UTF-8 path) or of size bytes at data (which must
// stay allocated while the face is open), or null. The face's family name is
// the family the font names for itself (naming-table name ID 1): the
// typographic family (name ID 16), which one family shares with its light,
// condensed and other widths and weights, is never reported.
FT_Face zbOpenFontFile(FT_Library library, char const* path);
FT_Face zbOpenFontMemory(FT_Library library, unsigned char const* data, long size);
// Destroys a library from zbNewFontLibrary, with its memory record; nothing
// for null.
void zbDoneFontLibrary(FT_Library library);

#endif
