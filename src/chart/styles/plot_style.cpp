#include "chart/styles/plot_style.h"

#include <cstring>

#include "chart/document/chart_data.h"
#include "io/stream.h"

// Base record, all words little-endian:
//
//   version      4          2 (1: without the overlap)
//   count        4          number of series indices
//   indices      4 x count  int32 each
//   secondary    1          0 or 1
//   start time   4          animStart, IEEE single
//   end time     4          animEnd, IEEE single
//   overlap      4          int32, version 2 only

namespace {

constexpr int32_t kBaseRecordVersion = 2;

// The overlap of every stored style before the value became a setting;
// reading maps it to the overlap those charts were drawn with.
constexpr int32_t kOldDefaultOverlap = 75;
constexpr int32_t kOldDrawnOverlap = 66;

uint32_t floatBits(float v)
{
    uint32_t bits;
    memcpy(&bits, &v, sizeof bits);
    return bits;
}

float bitsFloat(int32_t bits)
{
    float v;
    memcpy(&v, &bits, sizeof v);
    return v;
}

} // namespace

FCPlotStyle::FCPlotStyle(FCPlotAreaStyle* owner, int32_t plotType)
    : plotType(plotType),
      owner(owner),
      secondaryAxis(false),
      legendBox(true),
      legendBoxEffect(false),
      valuesVertical(true),
      numericHorizontal(false),
      usesHorizontalAxis(false),
      usesVerticalAxis(false),
      inLegend(true),
      legendByValue(false),
      usesXValues(false),
      usesSizeValues(false),
      generated(false),
      animStart(1.0f),
      animEnd(3.0f),
      overlap(kOldDefaultOverlap),
      anim(kFCAnimNone)
{
}

FCPlotStyle::~FCPlotStyle() {}

void FCPlotStyle::copyFrom(FCPlotStyle const& other)
{
    if (this == &other)
        return;
    secondaryAxis = other.secondaryAxis;
    // The base's own copy, not a kind's override: a kind copies its own
    // members itself after calling this.
    FCPlotStyle::copyStyle(other);
    seriesIndices.setSize(other.seriesIndices.count);
    if (seriesIndices.count == other.seriesIndices.count && seriesIndices.count > 0)
        memcpy(seriesIndices.data, other.seriesIndices.data, size_t(seriesIndices.count) * sizeof(int));
}

void FCPlotStyle::copyStyle(FCPlotStyle const& other)
{
    animStart = other.animStart;
    animEnd = other.animEnd;
    overlap = other.overlap;
}

void FCPlotStyle::copyLook(FCPlotStyle const&) {}

void FCPlotStyle::prepare(FGLib*) {}

void FCPlotStyle::getStacked(bool* stacked, bool* percent) const
{
    if (stacked)
        *stacked = false;
    if (percent)
        *percent = false;
}

void FCPlotStyle::applyColorXForm(FCColorXForm*) {}

void FCPlotStyle::scale(float) {}

void FCPlotStyle::collectFonts(FCFontList*) {}

void FCPlotStyle::collectBitmaps(ZBTArray<int>*) {}

void FCPlotStyle::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kBaseRecordVersion);
    zbWriteLE32(out, static_cast<uint32_t>(seriesIndices.count));
    for (int i = 0; i < seriesIndices.count; ++i)
        zbWriteLE32(out, static_cast<uint32_t>(seriesIndices.data[i]));
    out.writeUByte(secondaryAxis ? 1 : 0);
    zbWriteLE32(out, floatBits(animStart));
    zbWriteLE32(out, floatBits(animEnd));
    zbWriteLE32(out, static_cast<uint32_t>(overlap));
}

void FCPlotStyle::read(ZBInStreamBase& in)
{
    if (!in.isOK())
        return;
    int32_t version = 0;
    if (!zbReadLE32(in, &version))
        return;
    if (version != 1 && version != 2) {
        in.setError(kZBOSMalformed);
        return;
    }

    int32_t n = 0;
    if (!zbReadLE32(in, &n))
        return;
    seriesIndices.clear();
    if (n > 0) {
        // A count the rest of the stream cannot hold is a broken record;
        // refusing it here keeps a hostile count from allocating gigabytes.
        if (!zbCheckRecordLength(in, int64_t(n) * 4, int64_t(INT32_MAX) * 4))
            return;
        // Where the bytes left are known the list is sized at once;
        // elsewhere it grows as indices arrive. When memory runs out the
        // indices are still consumed and the list stays empty.
        bool sized = zbBytesLeft(in) >= 0;
        if (sized)
            seriesIndices.setSize(n);
        bool failed = sized && seriesIndices.count != n;
        for (int32_t k = 0; k < n; ++k) {
            int32_t index = 0;
            if (!zbReadLE32(in, &index)) {
                seriesIndices.clear();
                return;
            }
            if (failed)
                continue;
            if (sized) {
                seriesIndices.data[k] = index;
            } else if (!seriesIndices.append(index)) {
                seriesIndices.clear();
                failed = true;
            }
        }
    }

    unsigned char secondary = 0;
    int32_t start = 0, end = 0;
    if (!in.readUByte(&secondary))
        return;
    secondaryAxis = secondary != 0;
    if (!zbReadLE32(in, &start) || !zbReadLE32(in, &end))
        return;
    animStart = bitsFloat(start);
    animEnd = bitsFloat(end);
    if (animStart > animEnd) {
        float t = animStart;
        animStart = animEnd;
        animEnd = t;
    }
    if (version >= 2) {
        int32_t stored = 0;
        if (!zbReadLE32(in, &stored))
            return;
        overlap = stored;
    }
    if (overlap == kOldDefaultOverlap)
        overlap = kOldDrawnOverlap;
}

void FCPlotStyle::setSeries(int index)
{
    seriesIndices.count = 0;
    seriesIndices.append(index);
}

void FCPlotStyle::addSeries(int index)
{
    seriesIndices.append(index);
}

void FCPlotStyle::removeSeries(int index)
{
    seriesIndices.remove(index);
}

FCDataSeries* FCPlotStyle::getSeries(FCData* data, int i) const
{
    if (!data || i < 0 || i >= seriesIndices.count)
        return nullptr;
    int index = seriesIndices.data[i];
    if (index < 0 || index >= data->series.count)
        return nullptr;
    return data->series.data[index];
}

void FCPlotStyle::getSeriesList(FCData* data, ZBTArray<FCDataSeries*>* list) const
{
    if (!list)
        return;
    list->count = 0;
    for (int i = 0; i < seriesIndices.count; ++i) {
        FCDataSeries* s = getSeries(data, i);
        if (s)
            list->append(s);
    }
}

bool FCPlotStyle::getAnimTimes(float* start, float* end) const
{
    if (!hasAnim())
        return false;
    if (start)
        *start = animStart;
    if (end)
        *end = animEnd;
    return true;
}

void FCPlotStyle::writeWithType(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, static_cast<uint32_t>(plotType));
    write(out);
}

int fcIsPiePlotType(int32_t plotType)
{
    return plotType == kFCPlotPie ? 1 : 0;
}
