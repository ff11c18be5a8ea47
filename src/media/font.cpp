// The font description and its record.
#include "media/font.h"

#include <cwchar>

#include "io/string_records.h"

namespace {

constexpr int32_t kFontRecordVersion = 1;
// Characters a face name keeps; the last array slot is the terminator's.
constexpr int kFaceNameChars = ZBFont::kFaceNameSize - 1;

// Copies the first 31 characters of name into slots 0 to 30 and zeros the
// rest of them; slot 31 is left to the caller.
void copyFaceName(wchar_t* slots, ZBStringW const& name)
{
    int n = name.getLength();
    if (n > kFaceNameChars)
        n = kFaceNameChars;
    wmemcpy(slots, name.getChars(), static_cast<size_t>(n));
    wmemset(slots + n, 0, static_cast<size_t>(kFaceNameChars - n));
}

// Reads the fields of a record in order and stores each one that arrives.
// After the first read that fails nothing more is taken: a stream that did
// not move (a memory stream at its end) must not hand the bytes of one field
// to the next.
class FieldReader {
public:
    explicit FieldReader(ZBInStreamBase& stream) : m_stream(stream), m_whole(true) {}

    void take(int32_t& field)
    {
        int32_t value;
        if (m_whole && (m_whole = zbReadLE32(m_stream, &value)))
            field = value;
    }
    void take(uint8_t& field)
    {
        uint8_t value = 0;
        if (m_whole && (m_whole = m_stream.readUByte(&value)))
            field = value;
    }
    // Every field so far arrived.
    bool whole() const { return m_whole; }

private:
    ZBInStreamBase& m_stream;
    bool m_whole;
};

} // namespace

ZBFont::ZBFont()
    : height(-10), width(0), escapement(0), orientation(0), weight(400), italic(0), underline(0), strikeOut(0),
      charSet(0), outPrecision(7), clipPrecision(0), quality(2), pitchAndFamily(0x22)
{
    wmemset(faceName, 0, kFaceNameSize);
    wmemcpy(faceName, L"Arial", 5);
}

ZBStringW ZBFont::getFaceName() const
{
    // A caller may have filled every slot: the name never runs past the array.
    ZBStringW name;
    name.append(faceName, static_cast<int>(wcsnlen(faceName, kFaceNameSize)));
    return name;
}

void ZBFont::write(ZBOutStreamBase& stream) const
{
    const int32_t words[] = {kFontRecordVersion, height, width, escapement, orientation, weight};
    for (int32_t word : words) {
        if (!zbWriteLE32(stream, static_cast<uint32_t>(word)))
            return;
    }
    const uint8_t bytes[] = {italic, underline, strikeOut, charSet, outPrecision, clipPrecision, quality,
                             pitchAndFamily};
    for (uint8_t byte : bytes) {
        if (!stream.writeUByte(byte))
            return;
    }
    zbWriteStringW(stream, getFaceName());
}

bool ZBFont::read(ZBInStreamBase& stream)
{
    int32_t version;
    if (!zbReadLE32(stream, &version) || version != kFontRecordVersion)
        return false;
    FieldReader fields(stream);
    fields.take(height);
    fields.take(width);
    fields.take(escapement);
    fields.take(orientation);
    fields.take(weight);
    fields.take(italic);
    fields.take(underline);
    fields.take(strikeOut);
    fields.take(charSet);
    fields.take(outPrecision);
    fields.take(clipPrecision);
    fields.take(quality);
    fields.take(pitchAndFamily);
    if (!fields.whole())
        return true;
    // The string reader gives the empty string for a record it rejects; only
    // a record that arrived whole replaces the name.
    ZBStringW name = zbReadStringW(stream);
    if (stream.isOK())
        copyFaceName(faceName, name);
    return true;
}

bool ZBFont::isEqual(ZBFont const& other, bool ignoreSize) const
{
    if (this == &other)
        return true;
    if (!ignoreSize
        && (height != other.height || width != other.width || outPrecision != other.outPrecision
            || clipPrecision != other.clipPrecision || quality != other.quality))
        return false;
    return escapement == other.escapement && orientation == other.orientation && weight == other.weight
           && italic == other.italic && underline == other.underline && strikeOut == other.strikeOut
           && charSet == other.charSet && pitchAndFamily == other.pitchAndFamily
           && zbx_wcsnicmp(faceName, other.faceName, kFaceNameSize) == 0;
}

ZBStringW ZBFont::getFullName() const
{
    ZBStringW name = getFaceName();
    if (isBold())
        name = name + L" Bold";
    if (isItalic())
        name = name + L" Italic";
    return name;
}

bool zbGetFontFileData(ZBFont const&, ZBTArray<unsigned char>& data)
{
    data.clear();
    return false;
}

void zbGetFontsForFace(ZBStringW const& faceName, ZBTArray<ZBFont*>& fonts)
{
    zbDestroyTArray(fonts);
    ZBFont* font = new ZBFont;
    if (!font)
        return;
    if (!faceName.isEmpty()) {
        copyFaceName(font->faceName, faceName);
        font->faceName[kFaceNameChars] = 0;
    }
    if (!fonts.append(font))
        delete font;
}

void zbGetFontForFace(ZBStringW const& faceName, ZBFont& font)
{
    ZBTArray<ZBFont*> fonts;
    zbGetFontsForFace(faceName, fonts);
    if (fonts.count > 0)
        font = *fonts.data[0];
    zbDestroyTArray(fonts);
}
