// Fuzz target of the wrapped text layout. The first eight bytes pick the
// alignments, the box's width and height, the size, the line gap and the
// glyph advances; the rest is the text (fuzzWide: one character a byte, or
// full 32-bit characters). The font needs no face: glyphs 0 to 255 get
// outlines and advances up front, every other code has none. The layout
// must add as many elements as it says, put no zero character into a text,
// keep the lines in order, and keep the text's words in their order, only
// ever dropping a tail.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "scene/text.h"

namespace {

void check(bool condition)
{
    if (!condition)
        abort();
}

bool isBlank(wchar_t c)
{
    return c == 0 || c == L' ' || c == L'\t' || c == L'\n' || c == L'\r';
}

std::wstring wordCharacters(wchar_t const* chars, size_t length)
{
    std::wstring kept;
    for (size_t i = 0; i < length; ++i) {
        if (!isBlank(chars[i]))
            kept.push_back(chars[i]);
    }
    return kept;
}

// One font for every run; its glyphs 0 to 255 have an outline of one edge
// (a box in the em) so that element boxes see them.
FGFont* sharedFont()
{
    static FGFont* font = nullptr;
    if (!font) {
        font = new FGFont();
        font->addRef();
        font->ascent = 800;
        for (int code = 1; code < 256; ++code) {
            FGFont::Glyph* glyph = font->getGlyphRecord(code);
            glyph->outline = new FGShape();
            glyph->outline->addRect(FGPoint(0, -700), FGPoint(400, 0));
            glyph->outline->updateBounds();
            glyph->bounds = glyph->outline->bounds;
        }
    }
    return font;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 8 || size > 8 + 4096)
        return 0;
    FGFont* font = sharedFont();
    // Advances from 0 to about 2000 em units, with a share of zero widths.
    for (int code = 1; code < 256; ++code)
        font->getGlyphRecord(code)->advance = int32_t((uint32_t(code) * (data[7] | 1u) * 7919u) % 2048u) - 48;
    int hAlign = data[0] & 3;
    int vAlign = (data[0] >> 2) & 3;
    int width = data[1] | data[2] << 8;
    int height = data[3] | data[4] << 8;
    int textSize = int(data[5]) * 40 - (data[0] & 0x80 ? 2000 : 0);
    int lineGap = int8_t(data[6]) * 10;
    std::wstring chars = fuzzWide(data + 8, size - 8);

    ZBStringW text;
    text.append(chars.data(), int(chars.size()));
    FGText layout;
    FGRect box(100, 100 + width * 10, 300, 300 + height * 10);
    if (data[0] & 0x40)
        box = FGRect(box.xmax, box.xmin, box.ymax, box.ymin);
    unsigned char color[4] = {1, 2, 3, 4};
    int added = layout.addWrappedText(font, textSize, lineGap, color, hAlign, vAlign, text, box);
    check(added == layout.elements.count);
    check(added <= int(chars.size()) + 1);

    std::wstring emitted;
    int64_t previousY = INT64_MIN;
    for (int i = 0; i < layout.elements.count; ++i) {
        FGText::Element const* e = layout.elements.data[i];
        check(e->font == font);
        wchar_t const* c = e->text.getChars();
        int n = e->text.getLength();
        for (int k = 0; k < n; ++k)
            check(c[k] != 0);
        emitted += wordCharacters(c, size_t(n));
        // Lines run downwards when they are apart at all.
        if (int64_t(textSize) + lineGap > 0)
            check(e->y >= previousY);
        previousY = e->y;
    }
    std::wstring all = wordCharacters(chars.data(), chars.size());
    check(emitted.size() <= all.size() && all.compare(0, emitted.size(), emitted) == 0);
    if (chars.empty())
        check(added == 0);

    layout.updateBounds();
    FGRect bounds;
    layout.getBounds(FGMatrix(), bounds);
    return 0;
}
