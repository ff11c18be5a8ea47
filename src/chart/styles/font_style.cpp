/*
 * Describes chart text and measures it, gathers the distinct fonts in use, and builds text nodes
 * for the scene. A font style works in two stages: its description, size and colour can be set,
 * read or scaled at any time, while the metrics and fcMakeTextNode use the movie font that prepare
 * binds to the description. After the description changes, prepare has to run again, or the old
 * movie font stays in use. The list tells fonts apart by a name built from a style and owns its
 * entries.
 */
#include "chart/styles/font_style.h"


#include "io/stream.h"
#include "scene/library.h"
#include "scene/movie_font.h"
#include "scene/node.h"
#include "scene/text.h"

namespace {

constexpr int32_t kRecordVersion = 1;

wchar_t const* orEmpty(wchar_t const* text)
{
    return text ? text : L"";
}

} // namespace

// --- FCFontStyle ------------------------------------------------------------

FCFontStyle::FCFontStyle() : size(200), color(0, 0, 0, 255), movieFont(nullptr) {}

// The delegated constructor sets movieFont to null first; the assignment releases the old pointer
// and must not meet an unset one.
FCFontStyle::FCFontStyle(FCFontStyle const& other) : FCFontStyle()
{
    *this = other;
}

FCFontStyle::~FCFontStyle()
{
    if (movieFont)
        movieFont->unref();
}

FCFontStyle& FCFontStyle::operator=(FCFontStyle const& other)
{
    if (this != &other)
        font = other.font;
    // From here on self-assignment does no harm: the movie font gains one reference and loses one.
    size = other.size;
    color = other.color;
    // The new reference first: the source may share this very font.
    if (other.movieFont)
        other.movieFont->addRef();
    if (movieFont)
        movieFont->unref();
    movieFont = other.movieFont;
    return *this;
}

int FCFontStyle::isEqual(FCFontStyle const& other) const
{
    return size == other.size && color == other.color && font.isEqual(other.font, true) ? 1 : 0;
}

void FCFontStyle::prepare(FGLib* lib)
{
    // The comparison is with the description the movie font was made for, so an unchanged style
    // keeps its reference and skips the library.
    if (movieFont && movieFont->font.isEqual(font, true))
        return;
    if (movieFont)
        movieFont->unref();
    // The library keeps its own reference; this style holds one more for as
    // long as it keeps the font.
    movieFont = lib ? lib->getFont(font) : nullptr;
    if (movieFont)
        movieFont->addRef();
}

void FCFontStyle::scale(float factor)
{
    size = fcScaleSize(size, factor);
}

void FCFontStyle::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kRecordVersion);
    font.write(out);
    zbWriteLE32(out, uint32_t(size));
    fcWriteColor(out, color);
}

void FCFontStyle::read(ZBInStreamBase& in)
{
    if (!fcReadVersion1(in))
        return;
    // The font reader refuses a version it does not know without a status
    // of its own; the style record reports it.
    if (!font.read(in)) {
        in.setError(kZBOSMalformed);
        return;
    }
    if (!in.isOK())
        return;
    // The size passes through a local, so a record that ends here keeps the old size and colour
    // beside the font already read.
    int32_t newSize = 0;
    if (!zbReadLE32(in, &newSize))
        return;
    size = newSize;
    fcReadColor(in, &color);
}

int32_t FCFontStyle::getTextWidth(wchar_t const* text) const
{
    return getTextWidthAt(text, size);
}

int32_t FCFontStyle::getTextWidthAt(wchar_t const* text, int32_t atSize) const
{
    return movieFont ? movieFont->getTextWidth(atSize, orEmpty(text)) : 0;
}

void FCFontStyle::getTextExtent(wchar_t const* text, int32_t atSize, int32_t& width, int32_t& height) const
{
    if (!movieFont) {
        width = 0;
        height = 0;
        return;
    }
    width = getTextWidthAt(text, atSize);
    // The height is the size itself, not a measurement, and text is taken as a single line.
    height = atSize;
}

int32_t FCFontStyle::getTextAdvanceAt(wchar_t const* text, int32_t atSize) const
{
    return movieFont ? movieFont->getTextAdvance(atSize, orEmpty(text)) : 0;
}

int32_t FCFontStyle::getGlyphHeight(int code) const
{
    if (!movieFont)
        return 0;
    // The glyph has to be added before findGlyph can return it. Code 0 would make an empty string,
    // so it is just looked up.
    if (code != 0) {
        wchar_t one[2] = {wchar_t(code), 0};
        movieFont->addGlyphs(one);
    }
    // A glyph whose outline never loaded (no face) has no height.
    FGFont::Glyph const* glyph = movieFont->findGlyph(code);
    if (!glyph || !glyph->outline)
        return 0;
    // Glyph bounds are in 1024ths of the size and include both ends, hence the + 1: ymin 0 and
    // ymax 511 at size 200 give 200 * 512 / 1024 = 100. The product is formed in 64 bits and then
    // held to the 32-bit range.
    return fcClampInt(int64_t(size) * (int64_t(glyph->bounds.ymax) - glyph->bounds.ymin + 1) / 1024);
}

int32_t FCFontStyle::getAscent(int32_t atSize) const
{
    return movieFont ? fcClampInt(int64_t(atSize) * movieFont->ascent / 1024) : 0;
}

int32_t FCFontStyle::getDescent(int32_t atSize) const
{
    return movieFont ? fcClampInt(int64_t(atSize) * movieFont->descent / 1024) : 0;
}

// --- FCFontList -------------------------------------------------------------

FCFontList::FCFontList() : noSizeSuffix(false) {}

FCFontList::FCFontList(FCFontList const& other) : FCFontList()
{
    // The assignment copies the entries but not this flag, so it is taken over here.
    noSizeSuffix = other.noSizeSuffix;
    *this = other;
}

FCFontList::~FCFontList()
{
    clear();
}

ZBStringW FCFontList::getListName(FCFontStyle const& style) const
{
    ZBStringW name = style.font.getFullName();
    // With the suffix, one face at sizes 200 and 240 makes two entries; without it, one. Colour is
    // no part of the name.
    if (!noSizeSuffix)
        name = name + zbFormatW(L" %d", style.size);
    return name;
}

int FCFontList::find(FCFontStyle const& style) const
{
    ZBStringW name = getListName(style);
    for (int i = 0; i < fonts.count; ++i) {
        if (fonts.data[i]->name == name)
            return i;
    }
    return -1;
}

int FCFontList::add(FCFontStyle const& style)
{
    if (find(style) >= 0)
        return 0;
    Font* entry = new Font;
    // The class's operator new is noexcept and may return null, so the result has to be tested.
    if (!entry)
        return 0;
    entry->font = style.font;
    entry->name = getListName(style);
    // The height is stored negative whatever the sign of the size: 200 and -200 both give -200.
    if (!noSizeSuffix)
        entry->font.height = style.size < 0 ? style.size : -style.size;
    // The list owns the entry once the append succeeds; until then it has to be deleted here.
    if (!fonts.append(entry)) {
        delete entry;
        return 0;
    }
    return 1;
}

int FCFontList::isEqual(FCFontList const& other) const
{
    if (fonts.count != other.fonts.count)
        return 0;
    for (int i = 0; i < fonts.count; ++i) {
        if (!(fonts.data[i]->name == other.fonts.data[i]->name))
            return 0;
    }
    return 1;
}

FCFontList& FCFontList::operator=(FCFontList const& other)
{
    // Without this test clear would delete the entries about to be copied.
    if (this == &other)
        return *this;
    clear();
    for (int i = 0; i < other.fonts.count; ++i) {
        Font* entry = new Font;
        if (!entry)
            continue;
        entry->font = other.fonts.data[i]->font;
        entry->name = other.fonts.data[i]->name;
        if (!fonts.append(entry))
            delete entry;
    }
    return *this;
}

void FCFontList::moveFrom(FCFontList& other)
{
    if (this == &other)
        return;
    clear();
    fonts.data = other.fonts.data;
    fonts.count = other.fonts.count;
    fonts.capacity = other.fonts.capacity;
    // The other list must let go of the array, or both destructors would delete the same entries.
    // noSizeSuffix stays as it is on both sides.
    other.fonts.data = nullptr;
    other.fonts.count = 0;
    other.fonts.capacity = 0;
}

void FCFontList::clear()
{
    // The array holds plain pointers, so the entries are deleted before it is emptied.
    for (int i = 0; i < fonts.count; ++i)
        delete fonts.data[i];
    fonts.clear();
}

FGNode* fcMakeTextNode(FGScene* scene, FCFontStyle const& font, int32_t size, ZBStringW const& text, int64_t x,
                       int64_t y)
{
    FGNode* node = new FGNode();
    if (!node)
        return nullptr;
    FGText* character = node->getText(scene);
    if (character) {
        unsigned char color[4] = {font.color.red, font.color.green, font.color.blue, font.color.alpha};
        // The movie font is passed as it stands, so the style should have been prepared. x and y
        // arrive in 64 bits, which lets callers add offsets without overflow before they are held
        // to range here.
        character->addElement(fcClampInt(x), fcClampInt(y), font.movieFont, size, color, text, true);
    }
    return node;
}
