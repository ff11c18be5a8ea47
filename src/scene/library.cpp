// FGLib: factories, font sharing, registration and id numbering.
#include "scene/library.h"

#include "base/zbx.h"
#include "media/font.h"
#include "scene/button.h"
#include "scene/morph.h"
#include "scene/movie_font.h"
#include "scene/shape.h"
#include "scene/text.h"

#include <cstring>

// A null from the hook makes the new expression yield null without running the constructor,
// because this operator is noexcept.
void* FGLib::operator new(size_t size) noexcept
{
    return zbx_malloc_hook(size);
}

void FGLib::operator delete(void* block) noexcept
{
    zbx_free_hook(block);
}

FGLib::FGLib() : nextId(1), m_idsExhausted(false), m_idsOverflow(false) {}

FGLib::~FGLib()
{
    for (int i = 0; i < chars.count; ++i) {
        FGChar* c = chars.data[i];
        // The slot is emptied before the release, so the array never holds a pointer to a
        // character that unref may have deleted.
        chars.data[i] = nullptr;
        if (c)
            c->unref();
    }
    chars.clear();
}

// Takes over c whatever the outcome: it is either listed with one reference or deleted, so a
// factory must not touch it after false. A null from a failed new is passed in as it is and
// rejected here.
bool FGLib::registerNew(FGChar* c)
{
    if (!c)
        return false;
    // A character the library cannot list would never be released: it is
    // not handed out at all.
    if (!chars.append(c)) {
        // Deleted directly, since no reference has been taken yet.
        delete c;
        return false;
    }
    c->addRef();
    return true;
}

FGShape* FGLib::newShape()
{
    FGShape* shape = new FGShape();
    return registerNew(shape) ? shape : nullptr;
}

FGMorph* FGLib::newMorph()
{
    FGMorph* morph = new FGMorph();
    // A morph needs both of its shapes. This is checked before registration, while nothing else
    // points to the morph and it can still be deleted outright.
    if (morph && (!morph->start || !morph->end)) {
        delete morph;
        return nullptr;
    }
    return registerNew(morph) ? morph : nullptr;
}

FGFont* FGLib::newFont()
{
    FGFont* font = new FGFont();
    return registerNew(font) ? font : nullptr;
}

FGText* FGLib::newText()
{
    FGText* text = new FGText();
    return registerNew(text) ? text : nullptr;
}

FGButton* FGLib::newButton()
{
    FGButton* button = new FGButton();
    return registerNew(button) ? button : nullptr;
}

FGBitmap* FGLib::newBitmap(int pictureIndex)
{
    FGBitmap* bitmap = new FGBitmap(pictureIndex);
    return registerNew(bitmap) ? bitmap : nullptr;
}

FGFont* FGLib::getFont(ZBFont const& font)
{
    // The scan runs in registration order, so the earliest matching font wins and later texts in
    // the same face share its glyphs.
    for (int i = 0; i < chars.count; ++i) {
        FGChar* c = chars.data[i];
        if (c && c->kind == FGChar::kFont && static_cast<FGFont*>(c)->font.isEqual(font, true))
            return static_cast<FGFont*>(c);
    }
    FGFont* created = newFont();
    if (created)
        created->setFont(font);
    return created;
}

FGFont* FGLib::getFontAt(int i) const
{
    if (i < 0 || i >= chars.count)
        return nullptr;
    FGChar* c = chars.data[i];
    return c && c->kind == FGChar::kFont ? static_cast<FGFont*>(c) : nullptr;
}

// The reference is taken only once the entry exists, which keeps one reference per entry. Adding a
// character twice makes two entries and two references.
void FGLib::addChar(FGChar* c)
{
    if (c && chars.append(c))
        c->addRef();
}

void FGLib::removeChar(FGChar* c)
{
    for (int i = 0; i < chars.count; ++i) {
        if (chars.data[i] == c) {
            --chars.count;
            // The count has already been lowered, so count - i is the number of entries behind the
            // gap: removing entry 1 of 5 moves 3.
            memmove(chars.data + i, chars.data + i + 1, size_t(chars.count - i) * sizeof(FGChar*));
            // Released last, when the array is consistent again, because this may delete the
            // character.
            if (c)
                c->unref();
            return;
        }
    }
}

void FGLib::clearKeepFonts()
{
    // The fonts move up in their order; everything else is released (and
    // deleted unless a node still shows it).
    int kept = 0;
    for (int i = 0; i < chars.count; ++i) {
        FGChar* c = chars.data[i];
        chars.data[i] = nullptr;
        if (!c)
            continue;
        // Compacts in place: kept never exceeds i, so a font is written only to a slot that has
        // already been read.
        if (c->kind == FGChar::kFont)
            chars.data[kept++] = c;
        else
            c->unref();
    }
    chars.count = kept;
    // Slot 0 of the picture table is reserved, so bitmaps start at slot 1.
    for (int slot = 1; slot < pictures.slots.count; ++slot) {
        FGPicture* picture = pictures.slots.data[slot];
        if (!picture)
            continue;
        FGBitmap* bitmap = newBitmap(slot);
        // A new character is appended at the end, hence count - 1. The -1 for a failed bitmap is
        // rejected by getBitmapForPicture.
        picture->bitmapIndex = bitmap ? chars.count - 1 : -1;
    }
}

FGBitmap* FGLib::getBitmapForPicture(int pictureIndex) const
{
    FGPicture const* picture = pictures.getPicture(pictureIndex);
    if (!picture || picture->bitmapIndex < 0 || picture->bitmapIndex >= chars.count)
        return nullptr;
    // A picture added after the last clearKeepFonts still has the index 0
    // it was made with, which names some other character: only that
    // picture's own bitmap counts.
    FGChar* c = chars.data[picture->bitmapIndex];
    if (!c || c->kind != FGChar::kBitmap || static_cast<FGBitmap*>(c)->pictureIndex != pictureIndex)
        return nullptr;
    return static_cast<FGBitmap*>(c);
}

// Marking the characters in use belongs between this call and assignIds, which resets the ids
// itself but only reads used.
void FGLib::clearMarks()
{
    for (int i = 0; i < chars.count; ++i) {
        if (chars.data[i]) {
            chars.data[i]->id = 0;
            chars.data[i]->used = false;
        }
    }
}

// Ids are handed out in call order. After 65535 a further increment would wrap nextId to 0, the
// value that means no id, so a flag records that the last id is gone and nextId stays put.
bool FGLib::giveId(FGChar* c)
{
    if (m_idsExhausted) {
        m_idsOverflow = true;
        return false;
    }
    c->id = nextId;
    if (nextId == 0xFFFF)
        m_idsExhausted = true;
    else
        ++nextId;
    return true;
}

// Works in passes whose order matters: reset, number the used characters with the fonts of their
// texts, number the bitmaps, number and load the font glyphs, and finally encode. Running out of
// ids does not stop the passes; it is reported by the result at the end.
bool FGLib::assignIds()
{
    m_idsExhausted = false;
    m_idsOverflow = false;
    if (chars.count == 0) {
        nextId = 1;
        return true;
    }
    for (int i = 0; i < chars.count; ++i) {
        FGChar* c = chars.data[i];
        if (!c)
            continue;
        // The later passes read id 0 as not numbered, so ids from an earlier run must go first.
        // The fonts' glyph marks are cleared too, because the texts below add to them.
        c->id = 0;
        if (c->kind == FGChar::kFont)
            static_cast<FGFont*>(c)->clearUsed();
    }
    nextId = 1;

    bool anyBitmap = false;
    for (int i = 0; i < chars.count; ++i) {
        FGChar* c = chars.data[i];
        if (!c)
            continue;
        switch (c->kind) {
        case FGChar::kShape:
        case FGChar::kMorph:
        case FGChar::kButton:
            if (c->used)
                giveId(c);
            break;
        case FGChar::kText: {
            if (!c->used)
                break;
            giveId(c);
            FGText* text = static_cast<FGText*>(c);
            for (int e = 0; e < text->elements.count; ++e) {
                FGText::Element* element = text->elements.data[e];
                if (!element || !element->font)
                    continue;
                FGFont* font = element->font;
                // Several texts can share a font; it is numbered at the first of them and only
                // collects glyphs from the others.
                if (font->id == 0)
                    giveId(font);
                font->addGlyphRecords(element->text.getChars());
                // Every glyph that the outputs draw is written, the
                // characters after a zero one among them.
                for (FGText::GlyphWalk walk(*element); walk.next();) {
                    if (walk.glyph)
                        walk.glyph->used = true;
                }
            }
            break;
        }
        case FGChar::kBitmap:
            anyBitmap = true;
            break;
        // Fonts end up here: they get their ids from the texts that use them, not from their own
        // used flag.
        default:
            break;
        }
    }

    // Starts after the first pass has ended, so bitmap ids follow those of all other characters. A
    // bitmap numbered during this loop may be visited as well, which does nothing.
    if (anyBitmap) {
        for (int i = 0; i < chars.count; ++i) {
            FGChar* c = chars.data[i];
            if (c && c->id != 0)
                assignBitmapIdsOf(c);
        }
    }

    for (int i = 0; i < chars.count; ++i) {
        FGChar* c = chars.data[i];
        if (c && c->id != 0 && c->kind == FGChar::kFont) {
            FGFont* font = static_cast<FGFont*>(c);
            // Glyph numbering waits until every text has been walked, since each text can mark
            // more glyphs of a shared font.
            font->numberUsed();
            font->loadAllGlyphs();
        }
    }

    // Encoding comes last, so shape records are compiled when all bitmap ids are settled and fonts
    // are encoded after their glyphs are numbered and loaded.
    for (int i = 0; i < chars.count; ++i) {
        FGChar* c = chars.data[i];
        if (!c || c->id == 0)
            continue;
        switch (c->kind) {
        case FGChar::kFont:
            static_cast<FGFont*>(c)->encodeUsedGlyphs(*this);
            break;
        case FGChar::kText:
            static_cast<FGText*>(c)->updateBounds();
            break;
        case FGChar::kShape:
            static_cast<FGShape*>(c)->compileRecords(this, true, false);
            break;
        default:
            break;
        }
    }
    return !m_idsOverflow;
}

uint16_t FGLib::getMaxId() const
{
    uint16_t most = 1;
    for (int i = 0; i < chars.count; ++i) {
        if (chars.data[i] && chars.data[i]->id > most)
            most = chars.data[i]->id;
    }
    return most;
}

void FGLib::assignBitmapIds(ZBTArray<FGFillStyle> const& fills)
{
    for (int i = 0; i < fills.count; ++i) {
        FGFillStyle const& fill = fills.data[i];
        if (fill.type != FGFillStyle::kRepeatedBitmap && fill.type != FGFillStyle::kClippedBitmap)
            continue;
        FGBitmap* bitmap = getBitmapForPicture(fill.bitmap);
        // A picture used by several fills is numbered and encoded once, at the first fill that
        // reaches it.
        if (!bitmap || bitmap->id != 0)
            continue;
        // A bitmap that gets no id is not encoded either; giveId has already noted the overflow
        // for the result of assignIds.
        if (!giveId(bitmap))
            continue;
        FGPicture* picture = pictures.getPicture(fill.bitmap);
        if (picture)
            picture->encode();
    }
}

// Recurses through the records of a button, so the fills of its characters, nested buttons
// included, are reached whether or not those characters have ids themselves.
void FGLib::assignBitmapIdsOf(FGChar* c)
{
    if (!c)
        return;
    switch (c->kind) {
    case FGChar::kShape:
        assignBitmapIds(static_cast<FGShape*>(c)->fillStyles);
        break;
    case FGChar::kMorph: {
        FGMorph* morph = static_cast<FGMorph*>(c);
        if (morph->start)
            assignBitmapIds(morph->start->fillStyles);
        if (morph->end)
            assignBitmapIds(morph->end->fillStyles);
        break;
    }
    case FGChar::kButton: {
        FGButton* button = static_cast<FGButton*>(c);
        for (int i = 0; i < button->records.count; ++i) {
            if (button->records.data[i])
                assignBitmapIdsOf(button->records.data[i]->character);
        }
        break;
    }
    default:
        break;
    }
}
