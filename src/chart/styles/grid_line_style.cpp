/*
 * Holds the look of a chart's grid: flags for major and minor lines, one line style for both, a
 * dash kind and two band fills. write stores a single current layout, while read also takes two
 * older ones and translates their mode value into the two flags. After a complete read, a grid
 * with nothing visible has both flags cleared.
 */
#include "chart/styles/grid_line_style.h"

#include "chart/styles/color_xform.h"
#include "io/stream.h"

namespace {

// read compares with a literal 3, so raising this number alone would send new records down the
// branch for the older layouts.
constexpr int32_t kRecordVersion = 3;
constexpr int32_t kDashKind = 4;

// Grid modes of the older records: which flags the shown value sets.
constexpr int32_t kModeMajor = 0;
constexpr int32_t kModeBoth = 1;
constexpr int32_t kModeMinor = 2;

} // namespace

FCGridLineStyle::FCGridLineStyle() : majorLines(true), minorLines(false), dashKind(kDashKind)
{
    bandFill1.type = kFCFillSolid;
    bandFill1.color = FCColor(0xC0, 0xC0, 0xC0, 255);
    bandFill2.type = kFCFillSolid;
    bandFill2.color = FCColor(0xD0, 0xD0, 0xD0, 255);
}

FCGridLineStyle::FCGridLineStyle(FCGridLineStyle const& other) : FCGridLineStyle()
{
    *this = other;
}

FCGridLineStyle::~FCGridLineStyle() {}

FCGridLineStyle& FCGridLineStyle::operator=(FCGridLineStyle const& other)
{
    copyStyle(other);
    return *this;
}

void FCGridLineStyle::copyStyle(FCGridLineStyle const& other)
{
    majorLines = other.majorLines;
    minorLines = other.minorLines;
    line = other.line;
    bandFill1 = other.bandFill1;
    bandFill2 = other.bandFill2;
    dashKind = other.dashKind;
}

void FCGridLineStyle::prepare(FGLib* lib)
{
    // The line is prepared only when it has a fill; the bands are prepared whatever their type.
    if (line.fill.type != kFCFillNone)
        line.prepare(lib);
    bandFill1.prepare(lib);
    bandFill2.prepare(lib);
}

void FCGridLineStyle::applyColorXForm(FCColorXForm& xform)
{
    xform.applyToLine2(line);
    xform.applyToFill(bandFill1);
    xform.applyToFill(bandFill2);
}

void FCGridLineStyle::scale(float factor)
{
    // Only the line is scaled; the dash kind and the bands keep their values.
    line.scale(factor);
}

void FCGridLineStyle::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kRecordVersion);
    out.writeUByte(majorLines ? 1 : 0);
    out.writeUByte(minorLines ? 1 : 0);
    line.write(out);
    zbWriteLE32(out, uint32_t(dashKind));
    bandFill1.write(out);
    bandFill2.write(out);
}

void FCGridLineStyle::read(ZBInStreamBase& in)
{
    int32_t version = 0;
    if (!fcReadVersion(in, 1, kRecordVersion, &version))
        return;
    if (version == 3) {
        uint8_t major = 0, minor = 0;
        if (!in.readUByte(&major))
            return;
        majorLines = major != 0;
        if (!in.readUByte(&minor))
            return;
        minorLines = minor != 0;
    } else {
        // Version 1 has no visibility byte, so its mode always switches lines on. In version 2 a
        // byte of 0 with mode 1 clears both flags, while a byte of 1 with mode 2 sets minorLines
        // and leaves majorLines alone.
        bool shown = true;
        if (version == 2) {
            uint8_t byte = 0;
            if (!in.readUByte(&byte))
                return;
            shown = byte != 0;
        }
        int32_t mode = 0;
        if (!zbReadLE32(in, &mode))
            return;
        // A flag the mode does not name keeps its value.
        if (mode == kModeMajor || mode == kModeBoth)
            majorLines = shown;
        if (mode == kModeMinor || mode == kModeBoth)
            minorLines = shown;
    }
    // From here on all three versions share one layout.
    line.read(in);
    if (!in.isOK())
        return;
    int32_t newDash = 0;
    if (!zbReadLE32(in, &newDash))
        return;
    dashKind = newDash;
    bandFill1.read(in);
    bandFill2.read(in);
    if (!in.isOK())
        return;
    // Needs the line and both bands, so it runs last; a read that fails earlier keeps the flags as
    // read.
    bool lineVisible = line.fill.type != kFCFillNone && line.width != 0;
    if (!lineVisible && bandFill1.type == kFCFillNone && bandFill2.type == kFCFillNone) {
        majorLines = false;
        minorLines = false;
    }
}
