// The colour overrides of series, values and trend lines, and the colour
// texts they take: hexadecimal notations and 138 colour names.
#include "app/api/gen.h"

#include <cwchar>

#include "app/api/gen_failures.h"

// Each value is 0xRRGGBB without alpha. fcFindNamedColor compares names exactly, and
// setColorCommand lowers its text first, so a new name must be in lower case. Keep
// kFCNamedColorCount equal to the number of entries: an entry left unfilled would have a null
// name, which the search hands to wcscmp. Some colours stand under two names, such as cyan and
// aqua.
FCNamedColor const fcNamedColors[kFCNamedColorCount] = {
    {L"red", 0xff0000}, {L"yellow", 0xffff00}, {L"lime", 0x00ff00}, {L"cyan", 0x00ffff},
    {L"blue", 0x0000ff}, {L"magenta", 0xff00ff}, {L"white", 0xffffff}, {L"whitesmoke", 0xf5f5f5},
    {L"gainsboro", 0xdcdcdc}, {L"lightgrey", 0xd3d3d3}, {L"silver", 0xc0c0c0}, {L"darkgray", 0xa9a9a9},
    {L"gray", 0x808080}, {L"dimgray", 0x696969}, {L"black", 0x000000}, {L"darkslategray", 0x2f4f4f},
    {L"slategray", 0x708090}, {L"lightslategray", 0x778899}, {L"steelblue", 0x4682b4},
    {L"royalblue", 0x4169e1}, {L"cornflowerblue", 0x6495ed}, {L"lightsteelblue", 0xb0c4de},
    {L"mediumslateblue", 0x7b68ee}, {L"slateblue", 0x6a5acd}, {L"darkslateblue", 0x483d8b},
    {L"midnightblue", 0x191970}, {L"navy", 0x000080}, {L"darkblue", 0x00008b}, {L"mediumblue", 0x0000cd},
    {L"dodgerblue", 0x1e90ff}, {L"deepskyblue", 0x00bfff}, {L"lightskyblue", 0x87cefa},
    {L"skyblue", 0x87ceeb}, {L"lightblue", 0xadd8e6}, {L"powderblue", 0xb0e0e6}, {L"azure", 0xf0ffff},
    {L"lightcyan", 0xe0ffff}, {L"paleturquoise", 0xafeeee}, {L"darkturquoise", 0x00ced1},
    {L"cadetblue", 0x5f9ea0}, {L"mediumturquoise", 0x48d1cc}, {L"aqua", 0x00ffff},
    {L"turquoise", 0x40e0d0}, {L"lightseagreen", 0x20b2aa}, {L"darkcyan", 0x008b8b}, {L"teal", 0x008080},
    {L"aquamarine", 0x7fffd4}, {L"mediumaquamarine", 0x66cdaa}, {L"darkseagreen", 0x8fbc8f},
    {L"mediumseagreen", 0x3cb371}, {L"seagreen", 0x2e8b57}, {L"darkgreen", 0x006400}, {L"green", 0x008000},
    {L"forestgreen", 0x228b22}, {L"limegreen", 0x32cd32}, {L"chartreuse", 0x7fff00},
    {L"lawngreen", 0x7cfc00}, {L"greenyellow", 0xadff2f}, {L"palegreen", 0x98fb98},
    {L"lightgreen", 0x90ee90}, {L"springgreen", 0x00ff7f}, {L"mediumspringgreen", 0x00fa9a},
    {L"darkolivegreen", 0x556b2f}, {L"olivedrab", 0x6b8e23}, {L"olive", 0x808000},
    {L"darkkhaki", 0xbdb76b}, {L"darkgoldenrod", 0xb8860b}, {L"goldenrod", 0xdaa520}, {L"gold", 0xffd700},
    {L"khaki", 0xf0e68c}, {L"palegoldenrod", 0xeee8aa}, {L"blanchedalmond", 0xffebcd},
    {L"moccasin", 0xffe4b5}, {L"wheat", 0xf5deb3}, {L"navajowhite", 0xffdead}, {L"burlywood", 0xdeb887},
    {L"tan", 0xd2b48c}, {L"rosybrown", 0xbc8f8f}, {L"sienna", 0xa0522d}, {L"saddlebrown", 0x8b4513},
    {L"chocolate", 0xd2691e}, {L"peru", 0xcd853f}, {L"sandybrown", 0xf4a460}, {L"darkred", 0x8b0000},
    {L"maroon", 0x800000}, {L"brown", 0xa52a2a}, {L"firebrick", 0xb22222}, {L"indianred", 0xcd5c5c},
    {L"lightcoral", 0xf08080}, {L"salmon", 0xfa8072}, {L"darksalmon", 0xe9967a},
    {L"lightsalmon", 0xffa07a}, {L"coral", 0xff7f50}, {L"tomato", 0xff6347}, {L"darkorange", 0xff8c00},
    {L"orange", 0xffa500}, {L"orangered", 0xff4500}, {L"crimson", 0xdc143c}, {L"deeppink", 0xff1493},
    {L"fuchsia", 0xff00ff}, {L"hotpink", 0xff69b4}, {L"lightpink", 0xffb6c1}, {L"pink", 0xffc0cb},
    {L"palevioletred", 0xdb7093}, {L"mediumvioletred", 0xc71585}, {L"purple", 0x800080},
    {L"darkmagenta", 0x8b008b}, {L"mediumpurple", 0x9370db}, {L"blueviolet", 0x8a2be2},
    {L"indigo", 0x4b0082}, {L"darkviolet", 0x9400d3}, {L"darkorchid", 0x9932cc},
    {L"mediumorchid", 0xba55d3}, {L"orchid", 0xda70d6}, {L"violet", 0xee82ee}, {L"plum", 0xdda0dd},
    {L"thistle", 0xd8bfd8}, {L"lavender", 0xe6e6fa}, {L"ghostwhite", 0xf8f8ff}, {L"aliceblue", 0xf0f8ff},
    {L"mintcream", 0xf5fffa}, {L"honeydew", 0xf0fff0}, {L"lightgoldenrodyellow", 0xfafad2},
    {L"lemonchiffon", 0xfffacd}, {L"cornsilk", 0xfff8dc}, {L"lightyellow", 0xffffe0}, {L"ivory", 0xfffff0},
    {L"floralwhite", 0xfffaf0}, {L"linen", 0xfaf0e6}, {L"oldlace", 0xfdf5e6}, {L"antiquewhite", 0xfaebd7},
    {L"bisque", 0xffe4c4}, {L"peachpuff", 0xffdab9}, {L"papayawhip", 0xffefd5}, {L"seashell", 0xfff5ee},
    {L"lavenderblush", 0xfff0f5}, {L"mistyrose", 0xffe4e1}, {L"snow", 0xfffafa},
};

namespace {

// Takes lower case only and answers -1 for "A" to "F", so a text must be lowered before it comes
// to fcParseHexColor, as setColorCommand does.
int hexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return -1;
}

} // namespace

// Reads red, green, blue and an optional alpha, with or without a leading "#", as one digit each
// (3 or 4 digits) or two (6 or 8). "#f80" gives 255, 136, 0 with alpha 255; "ff880080" gives the
// same colour with alpha 128. When a digit is refused midway, color keeps the bytes read so far,
// so a caller must not use it after false.
bool fcParseHexColor(wchar_t const* text, FCColor& color)
{
    // The alpha of 255 set here stays when the text has only 3 or 6 digits.
    color = FCColor(0, 0, 0, 255);
    if (!text)
        return false;
    if (*text == L'#')
        ++text;
    size_t n = wcslen(text);
    // These lengths also keep the loop in bounds: with two digits a byte n is even, so text[i + 1]
    // is a digit of the text, and i / step is at most 3.
    if (n != 3 && n != 4 && n != 6 && n != 8)
        return false;
    uint8_t* bytes[4] = {&color.red, &color.green, &color.blue, &color.alpha};
    int step = n <= 4 ? 1 : 2;
    for (size_t i = 0; i < n; i += step) {
        int high = hexDigit(text[i]);
        // A single digit stands for a doubled one: "f" gives 15 * 16 + 15 = 255, as "ff" does.
        int low = step == 2 ? hexDigit(text[i + 1]) : high;
        if (high < 0 || low < 0)
            return false;
        *bytes[i / step] = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
}

// Leaves color as it was when the name is not found; both callers set it to opaque black
// beforehand and ignore the result, so an unknown name gives black.
bool fcFindNamedColor(wchar_t const* text, FCColor& color)
{
    if (!text)
        return false;
    for (FCNamedColor const& named : fcNamedColors)
        if (wcscmp(named.name, text) == 0) {
            // Each cast keeps the low byte of the shifted value: 0x4682b4 gives 0x46, 0x82 and
            // 0xb4.
            color = FCColor(static_cast<uint8_t>(named.rgb >> 16), static_cast<uint8_t>(named.rgb >> 8),
                            static_cast<uint8_t>(named.rgb), 255);
            return true;
        }
    return false;
}

// Tells a refusal by its result and not by status, which holds whatever the failure object
// answered. Callers return status as it is and must leave the colours untouched.
bool FCGen1::colorPairRefused(int series, int value, int& status)
{
    // The unsigned comparison refuses negative indexes too, as -1 becomes the largest unsigned
    // value; kFCGenMaxSeriesIndex itself is accepted.
    if (static_cast<unsigned>(series) > static_cast<unsigned>(kFCGenMaxSeriesIndex)) {
        status = failures->setErrorNumber(3, series);
        return true;
    }
    // An index past every value a series can hold, or below the two that
    // name the whole series and its trend line, would colour nothing in
    // any chart (or the whole series a second time), yet be held, recorded
    // in the cache's parameters and walked by every export.
    if (value > kFCGenMaxValueIndex || value < kFCGenColorTrend) {
        status = failures->setValueIndexError(series, value, kFCMaxListValues);
        return true;
    }
    return false;
}

// The common path of the three colour commands, where value -1 means the whole series and -2 its
// trend line. The gate and the index pair are checked before the text is copied, so a refused
// command changes no colour. The text is then tried as hexadecimal and after that as a name.
int FCGen1::setColorCommand(int series, int value, wchar_t const* text)
{
    if (gateClosed())
        return gateStatus();
    int refusal = 0;
    if (colorPairRefused(series, value, refusal))
        return refusal;
    // A colour text that found no memory would read as another colour, or
    // as the empty text that removes the colour.
    wchar_t const* set = value == -1 ? L"series colour" : value == -2 ? L"trend line colour" : L"value colour";
    ZBStringW colorText;
    if (!fcGenCopyText(text, colorText))
        return failures->setSettingOutOfMemory(set);
    colorText.trimLeft();
    colorText.trimRight();
    colorText.makeLower();
    // Tested after trimming, so a text of blanks removes the colour just as an empty one does.
    if (colorText.isEmpty()) {
        request.seriesValueColors.remove(series, value);
        return 0;
    }
    FCColor color;
    // Hexadecimal comes first, so a name of 3, 4, 6 or 8 letters all from a to f could never be
    // found; the table has none.
    if (!fcParseHexColor(colorText.getChars(), color)) {
        // Drops what the failed reading left behind: "ff00zz" would otherwise come out as red.
        color = FCColor(0, 0, 0, 255);
        wchar_t first = colorText.getChars()[0];
        // The table's names all start with a letter, so a text such as "#12345" stays black
        // without a search.
        if (first >= L'a' && first <= L'z')
            fcFindNamedColor(colorText.getChars(), color);
    }
    if (!request.seriesValueColors.set(series, value, color))
        return failures->setSettingOutOfMemory(set);
    return 0;
}

int FCGen1::SetSeriesColor(int series, wchar_t const* color)
{
    return setColorCommand(series, -1, color);
}

int FCGen1::SetSeriesValueColor(int series, int value, wchar_t const* color)
{
    // value goes on unchanged, so -1 and -2 given here set the series or trend line colour.
    return setColorCommand(series, value, color);
}

int FCGen1::SetSeriesTrendlineColor(int series, wchar_t const* color)
{
    return setColorCommand(series, -2, color);
}

// Stricter about its text than setColorCommand: it neither trims nor lowers it and knows names
// only, so "#ff0000" or "Red" gives opaque black. It does not ask the gate either, but refuses the
// same index pairs, and an empty name removes the colour.
int FCGen1::setColorRecord(int series, int value, wchar_t const* name)
{
    int refusal = 0;
    if (colorPairRefused(series, value, refusal))
        return refusal;
    ZBStringW colorText(name);
    if (colorText.isEmpty()) {
        request.seriesValueColors.remove(series, value);
        return 0;
    }
    FCColor color(0, 0, 0, 255);
    fcFindNamedColor(colorText.getChars(), color);
    request.seriesValueColors.set(series, value, color);
    return 0;
}
