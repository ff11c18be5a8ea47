// FGText::addWrappedText: a text broken into lines inside a box and aligned.
//
// The text is read as words (runs of characters that are no separator)
// between separator runs. Separators are space, tab, LF and CR; a zero
// character is read like CR: skipped without adding a space. It has to be
// skipped: it ends a word, and as neither word nor separator the layout
// would never move past it (a text from a style file may hold one).
#include "scene/text.h"

#include <climits>

namespace {

int32_t clampInt(int64_t v)
{
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : int32_t(v);
}

int64_t scaled(int size, int64_t q)
{
    return int64_t(size) * q / 1024;
}

// The separators that the first character of a text may be kept as.
bool isSeparator(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r';
}

// Everything that ends a word.
bool endsWord(wchar_t c)
{
    return c == 0 || isSeparator(c);
}

// Glyphs for the whole text: a zero character ends a list of codes, so each
// run between zeros is added on its own.
void addTextRuns(FGFont& font, wchar_t const* chars, int length)
{
    int i = 0;
    while (i < length) {
        if (chars[i] == 0) {
            ++i;
            continue;
        }
        font.addText(chars + i);
        while (i < length && chars[i] != 0)
            ++i;
    }
}

} // namespace

int FGText::addWrappedText(FGFont* font, int size, int lineGap, unsigned char const* color, int hAlign, int vAlign,
                           ZBStringW const& text, FGRect const& box)
{
    if (!font)
        return 0;
    int64_t left = box.xmin < box.xmax ? box.xmin : box.xmax;
    int64_t right = box.xmin < box.xmax ? box.xmax : box.xmin;
    int64_t top = box.ymin < box.ymax ? box.ymin : box.ymax;
    int64_t bottom = box.ymin < box.ymax ? box.ymax : box.ymin;
    int64_t width = right - left + 1;
    int64_t height = bottom - top + 1;
    int64_t pitch = int64_t(size) + lineGap;

    wchar_t const* chars = text.getChars();
    int length = text.getLength();
    addTextRuns(*font, chars, length);
    int64_t ascent = scaled(size, font->ascent);
    FGFont::Glyph const* space = font->findGlyph(L' ');
    if (!space || !space->outline) {
        font->addGlyphs(L" ");
        space = font->findGlyph(L' ');
    }
    int64_t spaceWidth = space ? scaled(size, space->advance) : 0;
    if (length == 0)
        return 0;

    auto advance = [&](wchar_t c) -> int64_t {
        FGFont::Glyph const* glyph = font->findGlyph(int(uint32_t(c)));
        return glyph ? scaled(size, glyph->advance) : 0;
    };

    int firstAdded = elements.count;
    int pos = 0;
    int64_t lines = 0;          // lines completed
    int64_t lineTop = 0;        // top of the current line below the box's top
    int64_t lineBottom = pitch; // its bottom
    int64_t lineWidth = 0;      // width taken on the current line
    Element* current = nullptr; // the element the current line appends to
    int pendingSpaces = 0;      // spaces waiting to join the current element
    auto newLine = [&]() {
        ++lines;
        lineTop = lineBottom;
        lineBottom = lineTop + pitch;
        current = nullptr;
    };

    for (;;) {
        // One segment: a word, the part of it that fits, or the first
        // character of the text when it is a separator.
        int start = pos;
        int end;
        int64_t lineStart = lineWidth;
        bool breakAfter = false;
        if (pos == 0 && isSeparator(chars[0])) {
            end = 1;
        } else {
            int i = pos;
            while (i < length && !endsWord(chars[i])) {
                int64_t a = advance(chars[i]);
                if (lineWidth + a <= width) {
                    lineWidth += a;
                } else if (lineWidth - lineStart + a <= width) {
                    // The word so far fits on a line of its own.
                    int64_t word = lineWidth - lineStart + a;
                    newLine();
                    lineStart = 0;
                    lineWidth = word;
                } else {
                    // Wider than the box: cut here; an empty line takes at
                    // least one character.
                    if (i == start && lineStart == 0)
                        ++i;
                    breakAfter = true;
                    break;
                }
                ++i;
            }
            end = i;
        }
        if (lineBottom > height && lines > 0)
            break;

        if (!current) {
            int index = addElement(clampInt(left + lineStart), clampInt(top + lineTop + ascent), font, size, color,
                                   text.substring(start, end - start), false);
            current = index >= 0 ? elements.data[index] : nullptr;
        } else {
            if (pendingSpaces > 0) {
                ZBStringW spaces(L' ', pendingSpaces);
                current->text.append(spaces.getChars(), spaces.getLength());
            }
            current->text.append(chars + start, end - start);
        }
        pendingSpaces = 0;
        if (breakAfter) {
            newLine();
            lineWidth = 0;
        }

        // The separator run after the segment. Spaces after a line break
        // stay pending: the next new element drops them, so they become
        // its x offset, not text.
        int i = end;
        for (; i < length && endsWord(chars[i]); ++i) {
            wchar_t c = chars[i];
            if (c == L' ' || c == L'\t') {
                ++pendingSpaces;
                lineWidth += spaceWidth;
            } else if (c == L'\n') {
                newLine();
                lineWidth = 0;
            }
        }
        if (lineBottom > height && lines > 0)
            break;
        if (i >= length) {
            if (lineBottom <= height)
                ++lines;
            break;
        }
        pos = i;
    }

    if (lines < 1)
        lines = 1;
    int64_t total = lines * pitch;
    int64_t shift = vAlign == kAlignEnd ? height - total : vAlign == kAlignCentre ? (height - total) / 2 : 0;
    for (int k = firstAdded; k < elements.count; ++k) {
        Element* element = elements.data[k];
        element->y = clampInt(element->y + shift);
        if (hAlign == kAlignCentre || hAlign == kAlignEnd) {
            int64_t w = font->getTextWidth(size, element->text.getChars());
            element->x = clampInt(hAlign == kAlignCentre ? left + (width - w) / 2 : right - w);
        }
        updateElementBounds(element);
    }
    return elements.count - firstAdded;
}
