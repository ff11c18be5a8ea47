// The records of the style packs (chart_packs.h): nested blob records, the
// chart pack's body deflated. Every level reads its nested records from
// blobs of its own, so a failure inside one is handed up to the stream the
// caller gave: the caller sees one status for the whole pack.
#include "chart/layout/chart_packs.h"

#include "chart/layout/plot_area_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "io/memory_streams.h"
#include "io/stream.h"
#include "io/string_records.h"

namespace {

constexpr int32_t kBlobKind = 1;
constexpr int32_t kSeriesPackVersion = 1;
constexpr int32_t kPlotPackVersion = 1;

// The least bytes a listed series pack takes in a plot pack record: its
// blob's kind and length.
constexpr int kMinSeriesPackBytes = 8;

// Writes blob as a kind-1 blob record; a blob that failed (or could not be
// written) leaves its status in out.
void writeBlob(ZBOutStreamBase& out, ZBOutBlob& blob)
{
    if (!blob.writeTo(out, kBlobKind))
        out.setError(blob.isOK() ? kZBOSNoMemory : blob.getError());
}

// Hands a nested stream's failure to its parent (the first error sticks).
bool passOn(ZBInStreamBase& parent, ZBInStreamBase const& nested)
{
    if (nested.isOK())
        return true;
    parent.setError(nested.getError());
    return false;
}

// Reads one blob record from in into blob.
bool readBlob(ZBInStreamBase& in, ZBInBlob& blob)
{
    if (blob.readFrom(in, nullptr))
        return true;
    passOn(in, blob);
    return false;
}

// The plot-area style that owns a plot pack's looks.
FCPlotAreaStyle* packArea(FCPlotPack const* pack)
{
    return pack && pack->owner ? pack->owner->getPlotAreaStyle() : nullptr;
}

} // namespace

// --- Series packs ---

void FCSeriesPack::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kSeriesPackVersion);
    zbWriteStringW(out, name);
    fcWriteGuid(out, id);
    ZBOutBlob blob;
    // A pack without a look stores the default one: the record stays
    // readable.
    if (seriesStyle)
        seriesStyle->write(blob);
    else
        FCSeriesStyle(packArea(owner)).write(blob);
    writeBlob(out, blob);
}

void FCSeriesPack::read(ZBInStreamBase& in)
{
    clear();
    if (!fcReadVersion1(in))
        return;
    name = zbReadStringW(in);
    if (!in.isOK() || !fcReadGuid(in, &id))
        return;
    ZBInBlob blob;
    if (!readBlob(in, blob))
        return;
    seriesStyle = new FCSeriesStyle(packArea(owner));
    if (!seriesStyle) {
        in.setError(kZBOSNoMemory);
        return;
    }
    seriesStyle->read(blob);
    passOn(in, blob);
}

// --- Plot packs ---

void FCPlotPack::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kPlotPackVersion);
    ZBOutBlob style;
    if (plotStyle)
        plotStyle->writeWithType(style);
    writeBlob(out, style);
    zbWriteLE32(out, static_cast<uint32_t>(seriesPacks.count));
    for (int i = 0; i < seriesPacks.count; ++i) {
        ZBOutBlob blob;
        seriesPacks.data[i]->write(blob);
        writeBlob(out, blob);
    }
}

void FCPlotPack::read(ZBInStreamBase& in)
{
    clear();
    if (!fcReadVersion1(in))
        return;
    ZBInBlob styleBlob;
    bool haveBlob = readBlob(in, styleBlob);
    delete plotStyle;
    plotStyle = haveBlob ? fcReadPlotStyle(packArea(this), styleBlob) : nullptr;
    // A style that could not be read has left its status in the blob.
    if (!passOn(in, styleBlob))
        return;
    if (!plotStyle) {
        in.setError(kZBOSMalformed);
        return;
    }

    int32_t count = 0;
    if (!zbReadLE32(in, &count) || count <= 0)
        return;
    if (!zbCheckRecordLength(in, int64_t(count) * kMinSeriesPackBytes, int64_t(INT32_MAX) * kMinSeriesPackBytes))
        return;
    for (int32_t k = 0; k < count; ++k) {
        FCSeriesPack* pack = new FCSeriesPack(this);
        if (!pack) {
            in.setError(kZBOSNoMemory);
            return;
        }
        ZBInBlob blob;
        if (readBlob(in, blob)) {
            pack->read(blob);
            passOn(in, blob);
        }
        if (in.isOK() && !seriesPacks.append(pack))
            in.setError(kZBOSNoMemory);
        if (!in.isOK()) {
            delete pack;
            return;
        }
    }
}
