/*
 * Gives a label its defaults and carries it through copying, comparing, preparing, scaling and
 * storing, mostly by handing each call on to the font and the frame. The contents and the
 * separator have no size, colour or movie data, so scale, applyColorXForm and prepare pass them
 * by.
 */
#include "chart/styles/label_style.h"

#include "chart/styles/color_xform.h"
#include "io/stream.h"
#include "io/string_records.h"

namespace {

constexpr int32_t kRecordVersion = 2;
constexpr int32_t kFontSize = 160;

} // namespace

FCLabelStyle::FCLabelStyle(FCPlotAreaStyle* owner_) : owner(owner_), contents(0), separator(L"; ")
{
    font.size = kFontSize;
    frame.setNone();
}

// The owner has to come in through the delegated constructor, because the assignment that copies
// the rest leaves it alone.
FCLabelStyle::FCLabelStyle(FCLabelStyle const& other) : FCLabelStyle(other.owner)
{
    *this = other;
}

FCLabelStyle::~FCLabelStyle() {}

FCLabelStyle& FCLabelStyle::operator=(FCLabelStyle const& other)
{
    font = other.font;
    frame = other.frame;
    contents = other.contents;
    separator = other.separator;
    return *this;
}

void FCLabelStyle::copyStyle(FCLabelStyle const& other)
{
    font = other.font;
    frame.copyStyle(other.frame);
}

// The owner is not compared, so labels under different plot-area styles can be equal.
int FCLabelStyle::isEqual(FCLabelStyle const& other) const
{
    return font.isEqual(other.font) && frame.isEqual(other.frame) && contents == other.contents
                   && separator == other.separator
               ? 1
               : 0;
}

void FCLabelStyle::prepare(FGLib* lib)
{
    font.prepare(lib);
    frame.prepare(lib);
}

void FCLabelStyle::applyColorXForm(FCColorXForm& xform)
{
    xform.applyToFont(font);
    frame.applyColorXForm(xform);
}

void FCLabelStyle::scale(float factor)
{
    font.scale(factor);
    frame.scale(factor);
}

void FCLabelStyle::collectFonts(FCFontList& fonts) const
{
    fonts.add(font);
}

void FCLabelStyle::collectBitmaps(ZBTArray<int>& bitmaps) const
{
    frame.collectBitmaps(bitmaps);
}

void FCLabelStyle::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kRecordVersion);
    font.write(out);
    frame.write(out);
    zbWriteLE32(out, uint32_t(contents));
    zbWriteStringW(out, separator);
}

void FCLabelStyle::read(ZBInStreamBase& in)
{
    int32_t version = 0;
    if (!fcReadVersion(in, 1, kRecordVersion, &version))
        return;
    font.read(in);
    frame.read(in);
    // The stream's state tells whether font and frame arrived; after a failure contents and
    // separator keep their old values.
    if (!in.isOK())
        return;
    int32_t newContents = 0;
    if (!zbReadLE32(in, &newContents))
        return;
    contents = newContents;
    if (version < 2)
        return;
    // Read into a local first, so a string that fails to arrive leaves the old separator in place.
    ZBStringW text = zbReadStringW(in);
    if (in.isOK())
        separator = text;
}
