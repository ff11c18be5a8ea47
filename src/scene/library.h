// FGLib: the character library of a scene. It creates the characters
// (shapes, morphs, fonts, texts, buttons, bitmaps), holds one reference to
// each in registration order, keeps the picture table from which bitmap
// characters are made, shares one font character per font description, and
// when a movie is compiled numbers the characters the movie needs with
// 16-bit SWF character ids.
//
// Registration order is definition order: the movie writer defines the
// numbered characters in that order (texts after all others), and
// clearKeepFonts puts the fonts and the bitmaps first, so every character is
// defined after the characters it uses.
#ifndef KLV_SCENE_LIBRARY_H
#define KLV_SCENE_LIBRARY_H

#include "base/tarray.h"
#include "scene/bitmap.h"
#include "scene/character.h"
#include "scene/shape_styles.h"

#include <cstddef>
#include <cstdint>

class FGBitmap;
class FGButton;
class FGFont;
class FGMorph;
class FGShape;
class FGText;
class ZBFont;

class FGLib {
public:
    FGPictureTable pictures; // the scene's pictures, de-duplicated; slot 0 reserved
    ZBTArray<FGChar*> chars; // every registered character in registration order; one reference each
    uint16_t nextId;         // the next character id to hand out; 1 after construction

    // Empty picture table, no characters, nextId 1.
    FGLib();
    // Releases every character, then destroys the picture table.
    virtual ~FGLib();
    FGLib(FGLib const&) = delete;
    FGLib& operator=(FGLib const&) = delete;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Factories: each registers a new character, takes the library's
    // reference and returns it (a caller that keeps it takes a reference of
    // its own). Null, nothing registered, when memory runs out.
    FGShape* newShape();
    FGMorph* newMorph();
    FGFont* newFont();
    FGText* newText();
    FGButton* newButton();
    // A bitmap of the picture in that slot of pictures.
    FGBitmap* newBitmap(int pictureIndex);

    // The first registered font whose description equals font apart from
    // height, width, precision and quality (one font character serves every
    // size of a face); otherwise a new registered font given the
    // description. No reference is added for the caller. Null when memory
    // runs out.
    FGFont* getFont(ZBFont const& font);
    // chars entry i when it is a font, else null.
    FGFont* getFontAt(int i) const;

    // Appends c and takes a reference (nothing for null or when the array
    // cannot grow).
    void addChar(FGChar* c);
    // Removes the first entry holding c and releases it; nothing when c is
    // not registered.
    void removeChar(FGChar* c);
    // Releases every character but the fonts, then registers one new bitmap
    // per picture of the table in slot order: chars becomes the fonts in
    // their order followed by the bitmaps, and each picture records its
    // bitmap's index.
    void clearKeepFonts();
    // The bitmap registered for a picture slot by clearKeepFonts; null when
    // the slot is out of range or empty, or the picture's recorded index
    // does not hold that picture's bitmap.
    FGBitmap* getBitmapForPicture(int pictureIndex) const;

    // Numbering, driven by the movie compiler:
    // every character gets id 0 and used false.
    void clearMarks();
    // Numbers the used characters and what they depend on (the fonts of
    // texts right after their first text, bitmaps after all others), has the
    // fonts number and encode their used glyphs, the texts update their
    // bounds and the shapes encode their records. False when the movie
    // would need more than 65535 ids; the characters beyond keep id 0.
    bool assignIds();
    // The largest id among the characters, at least 1.
    uint16_t getMaxId() const;
    // Numbers the bitmap of every bitmap fill (types 64 and 65) whose
    // picture has a registered bitmap without an id, and has its picture
    // encode its body.
    void assignBitmapIds(ZBTArray<FGFillStyle> const& fills);
    // assignBitmapIds of a shape's fills, of both shapes of a morph, of the
    // characters of a button's records; nothing for other kinds.
    void assignBitmapIdsOf(FGChar* c);

private:
    // Registers a new character; false (the character deleted) when the
    // array cannot grow.
    bool registerNew(FGChar* c);
    // Gives c the next id; false, id 0, when the ids ran out.
    bool giveId(FGChar* c);

    bool m_idsExhausted; // the last id (65535) was handed out in this numbering
    bool m_idsOverflow;  // a character went without an id in this numbering
};

#endif
