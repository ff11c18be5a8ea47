// The font system, its FreeType library over the allocation hooks and the
// embedded font sets.
#include "media/font_system.h"

#include <cstdint>
#include <cstring>

#include FT_MODULE_H
#include FT_PARAMETER_TAGS_H

#include "media/font.h"
#include "media/font_dirs.h"

namespace {

// The three functions of a library's memory record: every allocation of
// FreeType goes through the allocation hooks.
void* fontAlloc(FT_Memory, long size)
{
    return size > 0 ? zbx_malloc_hook(static_cast<size_t>(size)) : nullptr;
}

void fontFree(FT_Memory, void* block)
{
    if (block)
        zbx_free_hook(block);
}

void* fontRealloc(FT_Memory, long, long newSize, void* block)
{
    return newSize > 0 ? zbx_realloc_hook(block, static_cast<size_t>(newSize)) : nullptr;
}

// Whether an embedded face answers a request: the family name ignoring case
// and exactly the style flags asked for. Embedded faces are not searched by
// their naming tables.
bool embeddedMatches(FT_Face face, ZBStringW const& family, bool italic, bool bold)
{
    if (((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0) != italic
        || ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0) != bold)
        return false;
    ZBStringW name(face->family_name ? face->family_name : "");
    return name.getLength() == family.getLength() && zbx_wcsicmp(name.getChars(), family.getChars()) == 0;
}

// Opens face 0 of what args names with the typographic family ignored.
FT_Face openFace(FT_Library library, FT_Open_Args& args)
{
    if (!library)
        return nullptr;
    FT_Parameter ignoreTypographicFamily;
    ignoreTypographicFamily.tag = FT_PARAM_TAG_IGNORE_TYPOGRAPHIC_FAMILY;
    ignoreTypographicFamily.data = nullptr;
    args.flags |= FT_OPEN_PARAMS;
    args.num_params = 1;
    args.params = &ignoreTypographicFamily;
    FT_Face face = nullptr;
    if (FT_Open_Face(library, &args, 0, &face) != 0)
        return nullptr;
    return face;
}

} // namespace

FT_Face zbOpenFontFile(FT_Library library, char const* path)
{
    FT_Open_Args args = {};
    args.flags = FT_OPEN_PATHNAME;
    args.pathname = const_cast<char*>(path);
    return openFace(library, args);
}

FT_Face zbOpenFontMemory(FT_Library library, unsigned char const* data, long size)
{
    FT_Open_Args args = {};
    args.flags = FT_OPEN_MEMORY;
    args.memory_base = data;
    args.memory_size = size;
    return openFace(library, args);
}

FT_Library zbNewFontLibrary()
{
    FT_Memory memory = static_cast<FT_Memory>(zbx_malloc_hook(sizeof(*memory)));
    if (!memory)
        return nullptr;
    memory->user = nullptr;
    memory->alloc = fontAlloc;
    memory->free = fontFree;
    memory->realloc = fontRealloc;
    FT_Library library = nullptr;
    if (FT_New_Library(memory, &library) != 0) {
        zbx_free_hook(memory);
        return nullptr;
    }
    FT_Add_Default_Modules(library);
    return library;
}

void zbDoneFontLibrary(FT_Library library)
{
    // Destroying the library also hands its memory record to the record's
    // own release function, that is back to the hooks.
    if (library)
        FT_Done_FreeType(library);
}

// ---------------------------------------------------------------------------
// ZBEmbeddedFonts
// ---------------------------------------------------------------------------

ZBEmbeddedFonts::EFont::~EFont()
{
    // The face reads the bytes until it is closed.
    if (face)
        FT_Done_Face(face);
    face = nullptr;
    data.clear();
}

ZBEmbeddedFonts::~ZBEmbeddedFonts()
{
    // Unregistered first, so that no lookup walks fonts being closed; and
    // every registration goes, so none is left pointing at a deleted set.
    if (owner)
        owner->forgetEmbeddedFonts(this);
    zbDestroyTArray(fonts);
}

int ZBEmbeddedFonts::addFont(int size, void*& buffer)
{
    if (size <= 0)
        return -1;
    EFont* font = new EFont;
    if (!font)
        return -1;
    void* block = zbx_malloc_hook(static_cast<size_t>(size));
    if (!block) {
        delete font;
        return -1;
    }
    font->data.data = static_cast<unsigned char*>(block);
    font->data.count = font->data.capacity = size;
    if (!fonts.append(font)) {
        delete font;
        return -1;
    }
    buffer = block;
    return fonts.count - 1;
}

bool ZBEmbeddedFonts::loadFont(int index)
{
    if (index < 0 || index >= fonts.count)
        return false;
    EFont* font = fonts.data[index];
    // A second load would open a second face over the same bytes and lose
    // the first.
    if (font->face)
        return true;
    if (!owner || !owner->library || font->data.count < 1)
        return false;
    FT_Face face = zbOpenFontMemory(owner->library, font->data.data, font->data.count);
    if (!face) {
        font->data.clear();
        return false;
    }
    font->face = face;
    return true;
}

int ZBEmbeddedFonts::removeFont(int index)
{
    if (index < 0 || index >= fonts.count)
        return 0;
    EFont* font = fonts.data[index];
    --fonts.count;
    memmove(fonts.data + index, fonts.data + index + 1, size_t(fonts.count - index) * sizeof(EFont*));
    delete font;
    return 0;
}

// ---------------------------------------------------------------------------
// ZBFontSystem
// ---------------------------------------------------------------------------

ZBFontSystem* ZBFontSystem::s_instance = nullptr;

ZBFontSystem::ZBFontSystem() : library(nullptr), dirs(nullptr), missedFaces(0)
{
    pthread_mutex_init(&mutex, nullptr);
}

ZBFontSystem::~ZBFontSystem()
{
    // A set registered twice is deleted once: its later slots are cleared.
    for (int i = 0; i < embeddedSets.count; ++i) {
        ZBEmbeddedFonts* set = embeddedSets.data[i];
        if (!set)
            continue;
        for (int j = i; j < embeddedSets.count; ++j) {
            if (embeddedSets.data[j] == set)
                embeddedSets.data[j] = nullptr;
        }
        set->owner = nullptr;
        delete set;
    }
    embeddedSets.clear();
    delete dirs;
    dirs = nullptr;
    zbDoneFontLibrary(library);
    library = nullptr;
    pthread_mutex_destroy(&mutex);
}

bool ZBFontSystem::init()
{
    if (s_instance)
        return true;
    ZBFontSystem* system = new ZBFontSystem;
    if (!system)
        return false;
    s_instance = system;
    if (!system->initLibrary()) {
        s_instance = nullptr;
        delete system;
        return false;
    }
    return true;
}

void ZBFontSystem::done()
{
    ZBFontSystem* system = s_instance;
    s_instance = nullptr;
    delete system;
}

bool ZBFontSystem::initLibrary()
{
    if (library)
        return true;
    library = zbNewFontLibrary();
    if (!library)
        return false;
    dirs = new ZBFontDirs(this);
    if (!dirs) {
        zbDoneFontLibrary(library);
        library = nullptr;
        return false;
    }
    return true;
}

void ZBFontSystem::addEmbeddedFonts(ZBEmbeddedFonts* set)
{
    if (!set)
        return;
    Lock lock(this);
    set->owner = this;
    embeddedSets.append(set);
}

bool ZBFontSystem::removeEmbeddedFonts(ZBEmbeddedFonts* set)
{
    if (!set)
        return false;
    Lock lock(this);
    embeddedSets.remove(set);
    return true;
}

void ZBFontSystem::forgetEmbeddedFonts(ZBEmbeddedFonts* set)
{
    Lock lock(this);
    int kept = 0;
    for (int i = 0; i < embeddedSets.count; ++i) {
        if (embeddedSets.data[i] != set)
            embeddedSets.data[kept++] = embeddedSets.data[i];
    }
    embeddedSets.count = kept;
}

FT_Face ZBFontSystem::findFace(ZBStringW const& family, bool italic, bool bold)
{
    {
        Lock lock(this);
        for (int s = 0; s < embeddedSets.count; ++s) {
            ZBEmbeddedFonts* set = embeddedSets.data[s];
            for (int f = 0; f < set->fonts.count; ++f) {
                FT_Face face = set->fonts.data[f]->face;
                if (face && embeddedMatches(face, family, italic, bold))
                    return face;
            }
        }
    }
    // The scanner takes the lock itself.
    return dirs ? dirs->findFace(family, italic, bold) : nullptr;
}

FT_Face ZBFontSystem::getFace(ZBFont const& font)
{
    bool italic = font.isItalic();
    bool bold = font.isBold();
    ZBStringW family = font.getFaceName();
    struct Try {
        bool italic;
        bool bold;
    };
    const Try tries[] = {{italic, bold}, {!italic, bold}, {italic, !bold}, {!italic, !bold}};
    for (Try const& t : tries) {
        FT_Face face = findFace(family, t.italic, t.bold);
        if (face)
            return face;
    }
    FT_Face fallback = findFace(ZBStringW(L"ReplFontSans"), false, false);
    if (!fallback) {
        Lock lock(this);
        if (missedFaces < INT32_MAX)
            ++missedFaces;
    }
    return fallback;
}

void ZBFontSystem::releaseFace(FT_Face) {}
