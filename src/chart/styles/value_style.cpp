/*
 * Holds six member styles side by side and routes each request either to the one member that a
 * plot type draws with or to all six in turn. The lookups switch on the plot type and hand out
 * pointers into this object or a colour. Copying, comparing, recolouring, scaling, collecting
 * bitmaps and storing go through the whole set. setColor joins the two ways: it measures one
 * member's colour against the wanted one, then sends the difference through applyColorXForm to all
 * members. write and read must keep the same member order.
 */
#include "chart/styles/value_style.h"

#include "base/hsv.h"
#include "chart/styles/color_xform.h"
#include "chart/styles/plot_style.h"
#include "io/stream.h"

namespace {

constexpr int32_t kRecordVersion = 1;

// A line counts as hidden when either its kind or its width is 0, so a style with a colour but no
// width draws nothing.
bool lineShows(FCLineStyle const& line)
{
    return line.kind != 0 && line.width != 0;
}

// Scales the channels from 0-255 to 0-1 for the conversion. Alpha is left out, so setColor has to
// work out its offset separately.
void toHSV(FCColor const& c, float hsv[3])
{
    float rgb[3] = {float(c.red) / 255.0f, float(c.green) / 255.0f, float(c.blue) / 255.0f};
    zbRGBToHSV(rgb, hsv);
}

} // namespace

FCValueStyle::FCValueStyle(FCPlotAreaStyle* owner_) : owner(owner_) {}

// The owner is set here because the assignment leaves it alone. The other members start with their
// defaults and are then overwritten, so a member added to the class but not to operator= would
// keep its defaults in copies.
FCValueStyle::FCValueStyle(FCValueStyle const& other) : owner(other.owner)
{
    *this = other;
}

FCValueStyle& FCValueStyle::operator=(FCValueStyle const& other)
{
    frame = other.frame;
    line = other.line;
    area = other.area;
    bubble = other.bubble;
    pie = other.pie;
    marker = other.marker;
    return *this;
}

void FCValueStyle::copyStyle(FCValueStyle const& other, int withExplode)
{
    frame.copyStyle(other.frame);
    line.copyStyle(other.line);
    area.copyStyle(other.area);
    bubble.copyStyle(other.bubble);
    pie.copyStyle(other.pie, withExplode);
    marker.copyStyle(other.marker);
}

// The owner takes no part, so styles from different plot areas can be equal. Comparison stops at
// the first member that differs.
int FCValueStyle::isEqual(FCValueStyle const& other) const
{
    return frame.isEqual(other.frame) && line.isEqual(other.line) && area.isEqual(other.area)
                   && bubble.isEqual(other.bubble) && pie.isEqual(other.pie) && marker.isEqual(other.marker)
               ? 1
               : 0;
}

void FCValueStyle::prepare(FGLib* lib)
{
    frame.prepare(lib);
    line.prepare(lib);
    area.prepare(lib);
    bubble.prepare(lib);
    pie.prepare(lib);
    // A marker of kind none is passed over, so its outline and fill stay unprepared if the kind is
    // changed afterwards without another call.
    if (marker.kind != kFCMarkerNone) {
        marker.outline.prepare(lib);
        marker.fill.prepare(lib);
    }
}

// The pointer leads into this style: writing through it changes the style, and it is valid only as
// long as the style lives. Line and XY types get null, so callers must test for it.
FCFillStyle* FCValueStyle::getFill(int32_t plotType)
{
    switch (plotType) {
    case kFCPlotColumn:
    case kFCPlotBar:
        return &frame.fill;
    case kFCPlotPie:
        return &pie.fill;
    case kFCPlotArea:
        return &area.fill;
    case kFCPlotBubble:
        return &bubble.fill;
    default:
        return nullptr;
    }
}

// Columns and bars get null because their borders are kept in the frame, one per side, and not as
// a single line style.
FCLineStyle* FCValueStyle::getLine(int32_t plotType)
{
    switch (plotType) {
    case kFCPlotLine:
    case kFCPlotXY:
        return &line.line;
    case kFCPlotPie:
        return &pie.line;
    case kFCPlotArea:
        return &area.line;
    case kFCPlotBubble:
        return &bubble.line;
    default:
        return nullptr;
    }
}

bool FCValueStyle::memberVisible(int32_t plotType) const
{
    switch (plotType) {
    case kFCPlotColumn:
    case kFCPlotBar: {
        if (frame.fill.type != kFCFillNone)
            return true;
        // With allSides set, the first border stands for all four, so the other three entries are
        // not looked at.
        int sides = frame.allSides ? 1 : 4;
        for (int i = 0; i < sides; ++i) {
            if (frame.borders[i].fill.type != kFCFillNone && frame.borders[i].width != 0)
                return true;
        }
        return false;
    }
    case kFCPlotLine:
    case kFCPlotXY:
        return lineShows(line.line);
    case kFCPlotPie:
        return pie.fill.type != kFCFillNone || lineShows(pie.line);
    case kFCPlotArea:
        return area.fill.type != kFCFillNone || lineShows(area.line);
    case kFCPlotBubble:
        return bubble.fill.type != kFCFillNone || lineShows(bubble.line);
    default:
        return false;
    }
}

void FCValueStyle::getEffect(int32_t plotType, bool* drawn, int32_t** distance, int32_t** size)
{
    FCEffectStyle* effect = nullptr;
    switch (plotType) {
    case kFCPlotColumn:
    case kFCPlotBar:
        effect = &frame.effect;
        break;
    case kFCPlotLine:
    case kFCPlotXY:
        effect = &line.effect;
        break;
    case kFCPlotPie:
        effect = &pie.effect;
        break;
    case kFCPlotArea:
        effect = &area.effect;
        break;
    case kFCPlotBubble:
        effect = &bubble.effect;
        break;
    default:
        // An unknown type leaves through here with drawn untouched, so a caller should set it to
        // false beforehand.
        return;
    }
    // The distance and size pointers are written only in this branch; callers must not use them
    // when drawn comes back false.
    if (memberVisible(plotType) && effect->kind != kFCEffectNone) {
        if (drawn)
            *drawn = true;
        if (distance)
            *distance = &effect->distance;
        if (size)
            *size = &effect->size;
    } else if (drawn) {
        *drawn = false;
    }
}

int FCValueStyle::getAverageColor(int32_t plotType, FCColor& out) const
{
    switch (plotType) {
    case kFCPlotColumn:
    case kFCPlotBar:
        return frame.getAverageColor(out);
    case kFCPlotPie:
        return pie.getAverageColor(out);
    case kFCPlotLine:
    case kFCPlotXY:
        return line.getAverageColor(out) ? 1 : marker.getAverageColor(out);
    case kFCPlotArea:
        return area.getAverageColor(out) ? 1 : marker.getAverageColor(out);
    case kFCPlotBubble:
        return bubble.getAverageColor(out) ? 1 : marker.getAverageColor(out);
    default:
        return 0;
    }
}

void FCValueStyle::setColor(int32_t plotType, FCColor const& color)
{
    float target[3];
    toHSV(color, target);
    FCColor current;
    if (!getAverageColor(plotType, current))
        current = FCColor(0xC0, 0xC0, 0xC0, 255);
    float now[3];
    toHSV(current, now);
    // Offsets, not a fixed colour: a gradient, a border or a marker that
    // differs from the member's colour keeps its distance from it.
    FCHSVColorXForm xform;
    xform.hueOffset = target[0] - now[0];
    xform.saturationOffset = target[1] - now[1];
    xform.valueOffset = target[2] - now[2];
    // Going from alpha 255 to 128 gives -127 / 255, about -0.5.
    xform.alphaOffset = float(int(color.alpha) - int(current.alpha)) / 255.0f;
    // A grey, white or black current colour has no hue for the offsets to
    // turn: left as greys are, the member would keep its grey whatever
    // colour is asked. From such a colour every colour takes every step
    // (a grey from hue 0), so that the member reaches the colour asked and
    // the others keep their distance from it.
    xform.shiftGreys = now[1] < 0.01f || now[2] < 0.01f;
    applyColorXForm(xform);
}

void FCValueStyle::applyColorXForm(FCColorXForm& xform)
{
    frame.applyColorXForm(xform);
    line.applyColorXForm(xform);
    area.applyColorXForm(xform);
    bubble.applyColorXForm(xform);
    pie.applyColorXForm(xform);
    marker.applyColorXForm(xform);
}

void FCValueStyle::scale(float factor)
{
    frame.scale(factor);
    line.scale(factor);
    area.scale(factor);
    bubble.scale(factor);
    pie.scale(factor);
    marker.scale(factor);
}

void FCValueStyle::collectBitmaps(ZBTArray<int>& bitmaps) const
{
    frame.collectBitmaps(bitmaps);
    line.collectBitmaps(bitmaps);
    area.collectBitmaps(bitmaps);
    bubble.collectBitmaps(bitmaps);
    pie.collectBitmaps(bitmaps);
    marker.collectBitmaps(bitmaps);
}

void FCValueStyle::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kRecordVersion);
    frame.write(out);
    line.write(out);
    area.write(out);
    bubble.write(out);
    pie.write(out);
    marker.write(out);
}

void FCValueStyle::read(ZBInStreamBase& in)
{
    // Returning here leaves all six members as they were before the call.
    if (!fcReadVersion1(in))
        return;
    frame.read(in);
    line.read(in);
    area.read(in);
    bubble.read(in);
    pie.read(in);
    marker.read(in);
}
