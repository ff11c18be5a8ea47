// The chart settings commands: size, frame rate, movie flags, titles, axis
// ranges and titles, output settings, the version text and the failure
// mode. Most only store an override that prepareChart applies; the getters
// report the override when one is set, else the value of the style as
// loaded.
#include "app/api/gen.h"

#include <cwchar>

#include "app/api/gen_failures.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"

namespace {

// Turns caller arguments into fields of the shared request, or into flags of failures, and reads
// them back. Setters that can refuse an argument test it before they store, so a refused call
// returns what the failures object gives and leaves the earlier setting standing. Whether an
// override is set shows in the field itself: a negative size or frame rate and a looping of -1
// mean unset, while texts and axis values have a flag beside them. Axis commands first pass the
// caller's axis number through axisSlot, and the slot it gives indexes the request's arrays.
struct FormatName {
    wchar_t const* name;
    int32_t code;
};

// Names must be in lower case here, because SetOutputFormat lowers the caller's text and then
// wants an exact match. Two names may share a code, as jpg and jpeg do.
FormatName const kFormatNames[] = {
    {L"swf", kFCGenFormatSWF}, {L"flash", kFCGenFormatSWF}, {L"jpg", kFCGenFormatJPEG},
    {L"jpeg", kFCGenFormatJPEG}, {L"png", kFCGenFormatPNG}, {L"svg", kFCGenFormatSVG},
    {L"pdf", kFCGenFormatPDF}, {L"bmp", kFCGenFormatBMP},
};

int clampInt(int value, int low, int high)
{
    if (value > high)
        value = high;
    if (value < low)
        value = low;
    return value;
}

} // namespace

// Maps the caller's axis numbers 0, 1, 2, 3 to slots 2, 0, 3, 1, and any other number to -1, which
// callers must test before indexing.
int FCGen1::axisSlot(int axis)
{
    static int const kSlots[4] = {2, 0, 3, 1};
    // The unsigned cast lets one comparison refuse both ends: -1 becomes a huge number and fails
    // the test just as 4 does.
    return static_cast<unsigned>(axis) < 4u ? kSlots[axis] : -1;
}

int FCGen1::GetVersion(ZBStringW& text)
{
    text = version;
    return 0;
}

int FCGen1::SetOutputFormat(wchar_t const* name)
{
    // A name that found no memory must not be taken for another one.
    ZBStringW lowered;
    if (!fcGenCopyText(name, lowered))
        return failures->setSettingOutOfMemory(L"output format");
    lowered.makeLower();
    for (FormatName const& format : kFormatNames)
        if (wcscmp(lowered.getChars(), format.name) == 0) {
            setOutputFormatCode(format.code);
            return 0;
        }
    // The message gets the name as the caller spelled it, since only the copy was lowered.
    return failures->setErrorText(26, ZBStringW(name));
}

int FCGen1::SetJPGQuality(int quality)
{
    // A value out of range is no failure here: 150 is stored as 100 and -5 as 0.
    request.jpgQuality = clampInt(quality, 0, 100);
    return 0;
}

int FCGen1::SetPNGCompLevel(int level)
{
    request.pngCompLevel = clampInt(level, 0, 9);
    return 0;
}

int FCGen1::SetDebugMode(int mode)
{
    // Mode 0 sets quiet alone and mode 2 debug alone; 1 or any other number clears both.
    failures->quiet = mode == 0;
    failures->debug = mode == 2;
    return 0;
}

int FCGen1::SetWidth(int pixels)
{
    if (pixels <= 0)
        return failures->setErrorNumber(15, pixels);
    request.width = pixels;
    return 0;
}

int FCGen1::GetWidth(int& pixels)
{
    // The style counts 20 units to a pixel, and the integer division drops the rest: 8010 gives
    // 400.
    pixels = request.width >= 0 ? request.width : reportedStyle()->width / 20;
    return 0;
}

int FCGen1::SetHeight(int pixels)
{
    if (pixels <= 0)
        return failures->setErrorNumber(16, pixels);
    request.height = pixels;
    return 0;
}

int FCGen1::GetHeight(int& pixels)
{
    pixels = request.height >= 0 ? request.height : reportedStyle()->height / 20;
    return 0;
}

int FCGen1::SetFrameRate(int rate)
{
    // Unlike a width or height, 0 is accepted, and GetFrameRate then reports it as a set override.
    if (rate < 0)
        return failures->setErrorNumber(17, rate);
    request.frameRate = rate;
    return 0;
}

int FCGen1::GetFrameRate(int& rate)
{
    rate = request.frameRate >= 0 ? request.frameRate : static_cast<int>(reportedStyle()->frameRate);
    return 0;
}

int FCGen1::SetCompressed(bool on)
{
    request.compress = on;
    return 0;
}

int FCGen1::IsCompressed(bool& on)
{
    // There is no unset state for this flag, so the style is not consulted.
    on = request.compress;
    return 0;
}

int FCGen1::AnimateChart(bool on)
{
    request.animate = on;
    return 0;
}

int FCGen1::IsAnimated(bool& on)
{
    on = request.animate;
    return 0;
}

int FCGen1::SetLooping(bool on)
{
    // The one override written into the style at once.
    request.looping = on ? 1 : 0;
    // Needs a chart area with a style. takeChartArea later replaces that style but leaves
    // request.looping alone, so the override outlives it.
    chartArea->style->looping = on;
    return 0;
}

int FCGen1::IsLooping(bool& on)
{
    on = request.looping == -1 ? reportedStyle()->looping : request.looping != 0;
    return 0;
}

int FCGen1::ProtectSWF(bool on)
{
    request.protect = on;
    return 0;
}

int FCGen1::IsSWFProtected(bool& on)
{
    on = request.protect;
    return 0;
}

int FCGen1::SetTitle(wchar_t const* text)
{
    // Copied into a local first, so that running out of memory leaves the earlier title and its
    // flag as they were.
    ZBStringW copy;
    if (!fcGenCopyText(text, copy))
        return failures->setSettingOutOfMemory(L"title");
    request.titleSet = true;
    request.title = copy;
    return 0;
}

int FCGen1::GetTitle(ZBStringW& text)
{
    // The flag decides, not the text: a title set to empty is reported as empty, not as the
    // style's.
    text = request.titleSet ? request.title : reportedStyle()->title;
    return 0;
}

int FCGen1::SetSubtitle(wchar_t const* text)
{
    ZBStringW copy;
    if (!fcGenCopyText(text, copy))
        return failures->setSettingOutOfMemory(L"subtitle");
    request.subtitleSet = true;
    request.subtitle = copy;
    return 0;
}

int FCGen1::GetSubtitle(ZBStringW& text)
{
    text = request.subtitleSet ? request.subtitle : reportedStyle()->subtitle;
    return 0;
}

int FCGen1::SetAxisMinValue(int axis, double value)
{
    int slot = axisSlot(axis);
    if (slot < 0)
        return failures->setErrorNumber(19, axis);
    // A flag is needed because any double, 0 and negatives included, may be a wanted bound.
    request.axisMinSet[slot] = true;
    request.axisMin[slot] = value;
    return 0;
}

int FCGen1::SetAxisMaxValue(int axis, double value)
{
    int slot = axisSlot(axis);
    if (slot < 0)
        return failures->setErrorNumber(19, axis);
    request.axisMaxSet[slot] = true;
    request.axisMax[slot] = value;
    return 0;
}

int FCGen1::SetAxisCrossValue(int axis, double value)
{
    int slot = axisSlot(axis);
    if (slot < 0)
        return failures->setErrorNumber(19, axis);
    request.axisCrossSet[slot] = true;
    request.axisCross[slot] = value;
    return 0;
}

int FCGen1::ResetAxisBounds(int axis)
{
    int slot = axisSlot(axis);
    if (slot < 0)
        return failures->setErrorNumber(19, axis);
    // Only the flags are cleared. The old numbers stay in their arrays, so these may be read only
    // where the flag is set; the axis title is not touched.
    request.axisMinSet[slot] = request.axisMaxSet[slot] = request.axisCrossSet[slot] = false;
    return 0;
}

int FCGen1::SetAxisTitle(int axis, wchar_t const* text)
{
    // The axis is judged before the text is copied, so a bad axis gives error 19 whatever the
    // text.
    int slot = axisSlot(axis);
    if (slot < 0)
        return failures->setErrorNumber(19, axis);
    ZBStringW copy;
    if (!fcGenCopyText(text, copy))
        return failures->setSettingOutOfMemory(L"axis title");
    request.axisTitleSet[slot] = true;
    request.axisTitle[slot] = copy;
    return 0;
}

int FCGen1::GetAxisTitle(int axis, ZBStringW& text)
{
    int slot = axisSlot(axis);
    if (slot < 0)
        return failures->setErrorNumber(19, axis);
    // The style is asked by slot too, not by the caller's number: axis 1 reads slot 0 in both
    // places.
    text = request.axisTitleSet[slot] ? request.axisTitle[slot] : reportedStyle()->getAxisTitle(slot);
    return 0;
}
