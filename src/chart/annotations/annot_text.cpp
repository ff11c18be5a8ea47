#include "chart/annotations/annot_text.h"

#include "chart/annotations/annot_shape.h"
#include "chart/styles/color_xform.h"
#include "chart/styles/style_fields.h"
#include "io/stream.h"
#include "io/string_records.h"
#include "scene/float_to_int.h"
#include "scene/node.h"
#include "scene/text.h"

namespace {

constexpr int32_t kTextRecordVersion = 1;
constexpr int32_t kDefaultMargin = 20;
// The narrowest side of the layout box, twips.
constexpr int64_t kMinLayoutSide = 2;

int32_t scaleMargin(int32_t v, float f)
{
    return fgFloatToInt(float(v) * f + 0.5f);
}

// The quarter turn that brings a text on a shape turned by angle degrees
// back to within 45 degrees of upright: 0 none, 1 a quarter, 3 a half,
// 2 three quarters (the codes of the text's fixed matrix below).
int quarterTurnMode(int32_t angle)
{
    int a = angle % 360;
    if (a < 0)
        a += 360;
    if (a >= 46 && a <= 135)
        return 1;
    if (a >= 136 && a <= 225)
        return 3;
    if (a >= 226 && a <= 315)
        return 2;
    return 0;
}

} // namespace

FCAnnotText::FCAnnotText(FCAShape* owner_)
    : owner(owner_),
      marginLeft(kDefaultMargin),
      marginRight(kDefaultMargin),
      marginTop(kDefaultMargin),
      marginBottom(kDefaultMargin),
      lineSpacing(0),
      hAlign(2),
      vAlign(2),
      keepUpright(true)
{
    name.format(L"OBJECT%d", owner ? owner->id : 0);
}

FCAnnotText::~FCAnnotText() {}

void FCAnnotText::setText(ZBStringW const& newText)
{
    text = newText;
}

void FCAnnotText::copyFrom(FCAnnotText const& other)
{
    if (&other == this)
        return;
    marginLeft = other.marginLeft;
    marginRight = other.marginRight;
    marginTop = other.marginTop;
    marginBottom = other.marginBottom;
    font = other.font;
    text = other.text;
    name = other.name;
    hAlign = other.hAlign;
    vAlign = other.vAlign;
}

void FCAnnotText::realize(FGLib* lib)
{
    font.prepare(lib);
}

void FCAnnotText::applyColorXForm(FCColorXForm& xform)
{
    xform.applyToFont(font);
}

void FCAnnotText::scale(float f)
{
    marginLeft = scaleMargin(marginLeft, f);
    marginRight = scaleMargin(marginRight, f);
    marginTop = scaleMargin(marginTop, f);
    marginBottom = scaleMargin(marginBottom, f);
    font.scale(f);
}

void FCAnnotText::collectFonts(FCFontList& fonts, bool onlyUsed) const
{
    if (!onlyUsed || !text.isEmpty())
        fonts.add(font);
}

void FCAnnotText::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kTextRecordVersion);
    zbWriteLE32(out, uint32_t(marginLeft));
    zbWriteLE32(out, uint32_t(marginRight));
    zbWriteLE32(out, uint32_t(marginTop));
    zbWriteLE32(out, uint32_t(marginBottom));
    font.write(out);
    zbWriteStringW(out, text);
    zbWriteStringW(out, name);
    zbWriteLE32(out, uint32_t(hAlign));
    zbWriteLE32(out, uint32_t(vAlign));
    out.writeUByte(keepUpright ? 1 : 0);
}

void FCAnnotText::read(ZBInStreamBase& in)
{
    if (!fcReadVersion1(in))
        return;
    int32_t margins[4] = {0, 0, 0, 0};
    for (int32_t& m : margins) {
        if (!zbReadLE32(in, &m))
            return;
    }
    marginLeft = margins[0];
    marginRight = margins[1];
    marginTop = margins[2];
    marginBottom = margins[3];
    font.read(in);
    if (!in.isOK())
        return;
    ZBStringW newText = zbReadStringW(in);
    if (!in.isOK())
        return;
    ZBStringW newName = zbReadStringW(in);
    if (!in.isOK())
        return;
    text = newText;
    name = newName;
    int32_t h = 0, v = 0;
    unsigned char upright = 0;
    if (!zbReadLE32(in, &h) || !zbReadLE32(in, &v) || !in.readUByte(&upright))
        return;
    hAlign = h;
    vAlign = v;
    keepUpright = upright != 0;
}

FGNode* FCAnnotText::makeTextNode(FCChartArea*, FGScene* scene)
{
    // Without a prepared font the layout has no glyphs to place.
    if (text.isEmpty() || !owner || !font.movieFont || !scene)
        return nullptr;

    FGRect rect;
    owner->getTextRect(rect);
    // Stored margins may hold any value: the box is worked out in 64 bits.
    int64_t left = int64_t(rect.xmin) + marginLeft;
    int64_t right = int64_t(rect.xmax) - marginRight;
    int64_t top = int64_t(rect.ymin) + marginTop;
    int64_t bottom = int64_t(rect.ymax) - marginBottom;
    if (right < left) {
        int64_t t = left;
        left = right;
        right = t;
    }
    if (bottom < top) {
        int64_t t = top;
        top = bottom;
        bottom = t;
    }
    int32_t w = fcClampInt(right - left < kMinLayoutSide ? kMinLayoutSide : right - left);
    int32_t h = fcClampInt(bottom - top < kMinLayoutSide ? kMinLayoutSide : bottom - top);

    int mode = keepUpright ? quarterTurnMode(owner->angle) : 0;
    FGRect layout(0, w, 0, h);
    switch (mode) {
    case 1:
        layout = FGRect(0, h, -w, 0);
        break;
    case 3:
        layout = FGRect(-w, 0, -h, 0);
        break;
    case 2:
        layout = FGRect(-h, 0, 0, w);
        break;
    default:
        break;
    }

    FGNode* textNode = new FGNode();
    if (!textNode)
        return nullptr;
    FGText* laidOut = textNode->getText(scene);
    unsigned char color[4] = {font.color.red, font.color.green, font.color.blue, font.color.alpha};
    if (!laidOut
        || laidOut->addWrappedText(font.movieFont, font.size, lineSpacing, color, hAlign, vAlign, text, layout) == 0) {
        delete textNode;
        return nullptr;
    }

    // The quarter turns as SWF matrix terms (scale x, scale y, rotate-skew
    // 0, rotate-skew 1): mode 1 maps (x, y) to (-y, x), mode 2 to (y, -x),
    // mode 3 to (-x, -y); each brings its layout rectangle onto (0, w) x
    // (0, h) at the box's top-left corner.
    float tx = float(fcClampInt(left));
    float ty = float(fcClampInt(top));
    FGMatrix m(1.0f, 1.0f, 0.0f, 0.0f, tx, ty);
    switch (mode) {
    case 1:
        m = FGMatrix(0.0f, 0.0f, 1.0f, -1.0f, tx, ty);
        break;
    case 2:
        m = FGMatrix(0.0f, 0.0f, -1.0f, 1.0f, tx, ty);
        break;
    case 3:
        m = FGMatrix(-1.0f, -1.0f, 0.0f, 0.0f, tx, ty);
        break;
    default:
        break;
    }
    textNode->setMatrix(m);
    return textNode;
}
