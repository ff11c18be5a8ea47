// The SMIL texts of the animated SVG export: how the scene's animation curves
// become begin times, durations and sampled value lists.
#include <climits>
#include <cstring>

#include "base/double_convert.h"
#include "base/zbx.h"
#include "export/svg/svg_document.h"
#include "export/svg/svg_export.h"
#include "scene/attributes.h"

namespace {

// Seconds between samples of a value list.
constexpr float kStep = 0.2f;
// Half of kStep, so a rotation list is twice as dense: a 2 s span gives about 20 samples here and
// about 10 with kStep.
constexpr float kRotationStep = 0.1f;
// The most samples one list takes: the span comes from the scene's keys
// and a style's times, which nothing bounds.
constexpr int kMostSamples = 1000;
// The rotation curve is sampled in radians, while rotate in SVG takes degrees.
constexpr float kDegreesPerRadian = 57.2957763671875f;

// Starts with a space because it is appended straight after another attribute. The one spline
// matches the single interval between the two keyTimes.
char const kMorphSplines[] = " keySplines=\".4 0 .68 .06\" keyTimes=\"0;1\" calcMode=\"spline\"";

// Text grown in hook memory, doubling its room; once a step fails it stays
// failed.
class AnimationText {
public:
    // Once failed is set every further add does nothing, so callers build the whole text unchecked
    // and ask take() once at the end. A length of zero or less, such as a formatter's error
    // result, adds nothing.
    void add(char const* text, int length)
    {
        if (failed || length <= 0)
            return;
        // Counted in 64 bits so that neither this sum nor the doubling below can overflow an int.
        int64_t needed = static_cast<int64_t>(bytes.count) + length;
        if (needed > bytes.capacity) {
            int64_t room = static_cast<int64_t>(bytes.capacity) * 2;
            if (room < needed)
                room = needed;
            // The first small add gets 256 bytes; when those are full, an add of 10 bytes needs
            // 266 and gets 512.
            if (room < 256)
                room = 256;
            if (room >= INT_MAX) {
                failed = true;
                return;
            }
            // The count is kept across setSize and put back, because count must go on meaning
            // bytes written, not room reserved; the memcpy below appends at that position.
            int kept = bytes.count;
            bytes.setSize(static_cast<int>(room));
            // A capacity still below the room asked for is how a failed allocation shows here.
            if (bytes.capacity < room) {
                failed = true;
                return;
            }
            bytes.count = kept;
        }
        memcpy(bytes.data + bytes.count, text, static_cast<size_t>(length));
        bytes.count += length;
    }
    void add(char const* text) { add(text, static_cast<int>(strlen(text))); }

    // The text; false (and the empty string) when memory ran out.
    bool take(ZBStringA* out)
    {
        ZBStringA text;
        if (!failed)
            text.append(bytes.data, bytes.count);
        *out = text;
        // The length comparison catches a string that could not take the whole buffer.
        return !failed && text.getLength() == bytes.count;
    }

private:
    ZBTArray<char> bytes;
    bool failed = false;
};

// The sampling of a curve's span: n instants from the first key's time t0
// to the last one's t1.
struct Samples {
    float t0;
    float t1;
    // Between 2 and kMostSamples.
    int n;

    // The curve must have at least one key, as the first and last are read unchecked; the callers
    // test the count beforehand. A single key gives t0 equal to t1 and two samples of the same
    // instant.
    Samples(FGFCurve const* curve, float step)
    {
        t0 = curve->keys.data[0]->time;
        t1 = curve->keys.data[curve->keys.count - 1]->time;
        n = zbDoubleToInt((t1 - t0) / step + 0.5f);
        // Two samples are the least that hold both ends of the span, and they keep the divisor n -
        // 1 in at() from being zero.
        if (n < 2)
            n = 2;
        // A span of 1000 s at a step of 0.2 would ask for 5000 samples; it gets 1000, about a
        // second apart.
        if (n > kMostSamples)
            n = kMostSamples;
    }
    // Both ends are returned exactly, free of rounding. The others are spread evenly over n - 1
    // intervals, so the real distance differs a little from the step: 5 samples over 1 s lie 0.25
    // s apart.
    float at(int i) const
    {
        if (i == 0)
            return t0;
        if (i == n - 1)
            return t1;
        return t0 + static_cast<float>(i) * (t1 - t0) / static_cast<float>(n - 1);
    }
};

// begin="..." dur="..." of the span.
void addSpan(AnimationText& text, float t0, float t1)
{
    char value[FCSVGExport::kTimeTextSize];
    text.add("begin=\"");
    // The buffer is filled while the arguments are evaluated, before add reads it, so one buffer
    // can serve both times.
    text.add(value, FCSVGExport::formatTime(t0, value));
    text.add("\" dur=\"");
    text.add(value, FCSVGExport::formatTime(t1 - t0, value));
    text.add("\"");
}

// Maps 0..1 to 0..255, rounding to nearest: 0.5 gives 128. Nothing is clamped here, so values
// outside the range are the caller's concern.
int opacityByte(float v)
{
    return zbDoubleToInt(v * 255.0f + 0.5f);
}

} // namespace

// A tessellated curve that is still dirty is read through a clone, which leaves the scene's own
// curve alone while samples are taken. Any other curve, or one whose clone came back null, is read
// directly.
FCSVGCurveReader::FCSVGCurveReader(FGFCurveReal* curve_) : curve(curve_), copy(nullptr), complete(true)
{
    if (curve && curve->tessellated && curve->dirty && curve->keys.count >= 2)
        copy = curve->clone();
}

FCSVGCurveReader::~FCSVGCurveReader()
{
    // Only the clone is owned; the curve stays with its attribute.
    delete copy;
}

// Tries the clone first and falls back to the curve itself; without a curve the value is 0.
float FCSVGCurveReader::valueAt(float t)
{
    if (copy) {
        float v = copy->getValueAt(t);
        // A spline copy that found no memory for its spans lost the value;
        // the curve itself gives the value it always gave.
        if (!copy->spansLost())
            return v;
        // Dropping the clone sends this sample and all later ones to the curve, and the null
        // pointer keeps the destructor from deleting it again.
        delete copy;
        copy = nullptr;
    }
    if (!curve)
        return 0.0f;
    float v = curve->getValueAt(t);
    // Never set back to true, so one lost sample marks the whole reading and the caller reports it
    // after its loop.
    if (curve->spansLost())
        complete = false;
    return v;
}

// Rounds to whole milliseconds and returns the text's length: 1.5 gives "1500ms", 2 gives "2s",
// and anything that rounds to no milliseconds gives "0".
int FCSVGExport::formatTime(float seconds, char* buffer)
{
    int64_t ms = zbDoubleToInt64(seconds * 1000.0f + 0.5f);
    if (ms == 0)
        return zbx_sprintf(buffer, "0");
    if (ms % 1000 != 0)
        return zbx_sprintf(buffer, "%lldms", static_cast<long long>(ms));
    return zbx_sprintf(buffer, "%llds", static_cast<long long>(ms / 1000));
}

// Prints with a fixed number of decimals, then shortens: with two decimals 0.5 goes from "0.50" to
// ".5", -0.5 to "-.5" and 12 from "12.00" to "12". Returns the length; buffer needs
// kNumberTextSize bytes.
int FCSVGExport::formatAnimationNumber(float v, int decimals, char* buffer)
{
    if (v == 0.0f)
        return zbx_sprintf(buffer, "0");
    int n = zbx_snprintf(buffer, kNumberTextSize, "%.*f", decimals, static_cast<double>(v));
    // A result that long was cut off by the buffer, and a truncated number would be a wrong one,
    // so "0" is written instead.
    if (n < 1 || n >= kNumberTextSize)
        return zbx_sprintf(buffer, "0");
    int at = buffer[0] == '-' ? 1 : 0;
    if (buffer[at] == '0' && buffer[at + 1] == '.') {
        // The n - at bytes moved include the terminator, so the text stays a valid string one byte
        // shorter.
        memmove(buffer + at, buffer + at + 1, static_cast<size_t>(n - at));
        --n;
    }
    // Zeros are stripped only when there is a point; otherwise "100" would shrink to "1".
    if (strchr(buffer, '.')) {
        // With one decimal -0.04 prints as "-0.0", is cut to "-.0" above and to "-" here; the
        // digit check below then turns it into "0".
        while (n > 0 && buffer[n - 1] == '0')
            --n;
        if (n > 0 && buffer[n - 1] == '.')
            --n;
        buffer[n] = 0;
    }
    // A value whose printed digits were all zeros, or no number at all.
    for (int i = 0; i < n; ++i) {
        if (buffer[i] >= '0' && buffer[i] <= '9')
            return n;
    }
    return zbx_sprintf(buffer, "0");
}

// Each key becomes a set element that lasts until the next key, and the last one freezes its
// state. With fewer than two keys nothing is added.
void FCSVGExport::visibilityAnimation(ZSVGGroup* group, FGABool& attribute)
{
    FGFCurveInteger const* curve = attribute.curve;
    if (!group || !curve || curve->keys.count < 2)
        return;
    int count = curve->keys.count;
    for (int k = 0; k < count; ++k) {
        FGFCKey const* key = curve->keys.data[k];
        // A key of another type counts as 0, which means hidden.
        int value = key->type == FGFCKey::kInteger ? static_cast<FGFCKeyInteger const*>(key)->value : 0;
        // Times before zero are moved to zero: keys at -1 and 0.5 give a first element with begin
        // 0 and a duration of 500ms.
        float start = key->time > 0.0f ? key->time : 0.0f;
        float duration = 1.0f;
        if (k < count - 1) {
            float next = curve->keys.data[k + 1]->time;
            if (!(next > 0.0f))
                next = 0.0f;
            duration = next - start;
            // Drops a key that is over before time zero or shares its time with the next key, so
            // of keys at -2, -1 and 1 the first writes nothing.
            if (!(duration > 0.0f))
                continue;
        }
        char begin[kTimeTextSize];
        char dur[kTimeTextSize];
        formatTime(start, begin);
        formatTime(duration, dur);
        char line[128];
        int length = zbx_sprintf(line, "<set attributeName=\"visibility\" to=\"%s\" begin=\"%s\" dur=\"%s\"%s/>",
                                 value == 0 ? "hidden" : "visible", begin, dur,
                                 k == count - 1 ? " fill=\"freeze\"" : "");
        ZBStringA text;
        text.append(line, length);
        // A failure loses this key's line only; the loop goes on with the next key.
        if (text.getLength() != length || !group->lines.Add(sharedText(text)))
            noMemory();
    }
}

// Samples the curve into an opacity-style value list running from the first key to the last. The
// result is empty for a curve with fewer than two keys.
ZBStringA FCSVGExport::realAnimation(FGAReal& attribute, char const* name)
{
    ZBStringA result;
    FGFCurveReal* curve = attribute.curve;
    if (!curve || curve->keys.count < 2)
        return result;
    Samples samples(curve, kStep);
    FCSVGCurveReader reader(curve);
    AnimationText text;
    text.add("<animate attributeName=\"");
    text.add(name);
    text.add("\" ");
    addSpan(text, samples.t0, samples.t1);
    text.add(" fill=\"freeze\" values=\"");
    for (int i = 0; i < samples.n; ++i) {
        float v = reader.valueAt(samples.at(i));
        // The clamp keeps opacityByte within 0..255, so the cast to unsigned char below loses
        // nothing.
        if (v < 0.0f)
            v = 0.0f;
        if (v > 1.0f)
            v = 1.0f;
        char value[ZSVGDoc::kNumberSize];
        if (i > 0)
            text.add(";", 1);
        text.add(value, ZSVGDoc::formatOpacity(static_cast<unsigned char>(opacityByte(v)), value));
    }
    text.add("\"/>");
    // Two separate failures are reported here: text that did not fit in memory, and samples the
    // reader could not evaluate. In the second case the text is still returned.
    if (!text.take(&result) || !reader.isComplete())
        noMemory();
    return result;
}

// Takes curves with exactly two keys and writes just their values, without sampling; the viewer
// interpolates linearly between them, the default for animate.
ZBStringA FCSVGExport::opacityAnimation(FGAReal& alpha)
{
    ZBStringA result;
    FGFCurveReal const* curve = alpha.curve;
    if (!curve || curve->keys.count != 2)
        return result;
    AnimationText text;
    text.add("<animate attributeName=\"opacity\" ");
    addSpan(text, curve->keys.data[0]->time, curve->keys.data[1]->time);
    text.add(" values=\"");
    for (int i = 0; i < 2; ++i) {
        float v = 0.0f;
        fgKeyRealValue(curve->keys.data[i], &v);
        char value[ZSVGDoc::kNumberSize];
        if (i > 0)
            text.add(";", 1);
        text.add(value, ZSVGDoc::formatOpacity(static_cast<unsigned char>(opacityByte(v) & 0xFF), value));
    }
    text.add("\" fill=\"freeze\"/>");
    if (!text.take(&result))
        noMemory();
    return result;
}

// Works as realAnimation does, but with the finer step, unclamped values and an animateTransform
// element.
ZBStringA FCSVGExport::rotateAnimation(FGAReal& rotation)
{
    ZBStringA result;
    FGFCurveReal* curve = rotation.curve;
    if (!curve || curve->keys.count < 2)
        return result;
    Samples samples(curve, kRotationStep);
    FCSVGCurveReader reader(curve);
    AnimationText text;
    text.add("<animateTransform attributeName=\"transform\" type=\"rotate\" ");
    addSpan(text, samples.t0, samples.t1);
    text.add(" fill=\"freeze\" values=\"");
    for (int i = 0; i < samples.n; ++i) {
        char value[kNumberTextSize];
        if (i > 0)
            text.add(";", 1);
        // Converted to degrees with one decimal: a quarter turn, 1.5708 radians, is written as
        // "90".
        text.add(value, formatAnimationNumber(reader.valueAt(samples.at(i)) * kDegreesPerRadian, 1, value));
    }
    text.add("\"/>");
    if (!text.take(&result) || !reader.isComplete())
        noMemory();
    return result;
}

ZBStringA FCSVGExport::vectorAnimation(FGAVector2& attribute, char const* type, bool integers, bool negate)
{
    ZBStringA result;
    // The span is the x curve's; a vector animated in y alone takes its y
    // curve's.
    FGFCurveReal const* spanCurve = attribute.curves[0] ? attribute.curves[0] : attribute.curves[1];
    // One key is enough here, unlike in the other lists: the span is then empty and both samples
    // fall on the same instant.
    if (!spanCurve || spanCurve->keys.count < 1)
        return result;
    Samples samples(spanCurve, kStep);
    AnimationText text;
    text.add("<animateTransform attributeName=\"transform\" type=\"");
    text.add(type);
    text.add("\" ");
    addSpan(text, samples.t0, samples.t1);
    text.add(" fill=\"freeze\" values=\"");
    for (int i = 0; i < samples.n; ++i) {
        // The attribute's plain value stands in for an axis that has no curve.
        float x = attribute.value.x;
        float y = attribute.value.y;
        if (attribute.curveCount != 0) {
            // Both axes are read at the same converted parameter, so x and y of a pair belong to
            // the same sample.
            float u = attribute.chord_length_to_time(samples.at(i));
            if (attribute.curves[0])
                x = attribute.curves[0]->getValueAt(u);
            if (attribute.curves[1])
                y = attribute.curves[1]->getValueAt(u);
        }
        if (negate) {
            x = -x;
            y = -y;
        }
        char value[2 * kNumberTextSize];
        int length;
        if (integers)
            length = zbx_sprintf(value, "%d,%d", zbDoubleToInt(x), zbDoubleToInt(y));
        else
            length = zbx_snprintf(value, sizeof value, "%.4g,%.4g", static_cast<double>(x), static_cast<double>(y));
        if (i > 0)
            text.add(";", 1);
        text.add(value, length);
    }
    text.add("\"/>");
    if (!text.take(&result))
        noMemory();
    return result;
}

// Gives only the timing attributes, not an element, and an empty text when the ratio is constant
// or has fewer than two keys.
ZBStringA FCSVGExport::morphTiming(FGAReal& ratio)
{
    ZBStringA result;
    FGFCurveReal const* curve = ratio.curve;
    if (!curve || curve->isConstant() || curve->keys.count < 2)
        return result;
    AnimationText text;
    addSpan(text, curve->keys.data[0]->time, curve->keys.data[curve->keys.count - 1]->time);
    text.add(" fill=\"freeze\"");
    // With keys between the first and the last, the span still runs end to end and this fixed
    // easing is added; the times of the inner keys are not written.
    if (curve->keys.count > 2)
        text.add(kMorphSplines);
    if (!text.take(&result))
        noMemory();
    return result;
}
