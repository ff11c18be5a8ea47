// The records of the style packs (chart_packs.h): nested blob records, the
// chart pack's body deflated. Every level reads its nested records from
// blobs of its own, so a failure inside one is handed up to the stream the
// caller gave: the caller sees one status for the whole pack.
#include "chart/layout/chart_packs.h"

#include <climits>

#include "base/tarray.h"
#include "chart/document/chart_area_style.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "io/memory_streams.h"
#include "io/stream.h"
#include "io/string_records.h"
#include "io/zlib_streams.h"

namespace {

constexpr int32_t kBlobKind = 1;
constexpr int32_t kSeriesPackVersion = 1;
constexpr int32_t kPlotPackVersion = 1;
constexpr int32_t kChartPackVersion = 2;
constexpr int kChartPackLevel = 9;

// The least bytes a listed plot pack takes in the plot-pack list: its type
// and its blob's kind and length.
constexpr int kMinPlotPackBytes = 12;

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

// Inflates the zlib stream that fills the rest of in into body. A stream
// that can tell its length hands over all its remaining bytes first; one
// that cannot is inflated as it delivers. False, with in's status set, when
// the bytes do not arrive or do not inflate.
bool inflateRest(ZBInStreamBase& in, ZBTArray<unsigned char>& body)
{
    long long left = zbBytesLeft(in);
    if (left >= 0) {
        if (left > INT_MAX) {
            in.setError(kZBOSMalformed);
            return false;
        }
        ZBTArray<unsigned char> packed;
        if (!zbReadRecordPayload(in, int(left), INT_MAX, packed))
            return false;
        if (!zbZUncompressArray(packed, body, false)) {
            in.setError(kZBOSCorruptData);
            return false;
        }
        return true;
    }
    ZBInZStream z(&in);
    unsigned char piece[4096];
    int got = 0;
    while ((got = z.read(piece, int(sizeof piece))) >= 0) {
        for (int i = 0; i < got; ++i) {
            if (!body.append(piece[i])) {
                in.setError(kZBOSNoMemory);
                return false;
            }
        }
    }
    // Only a read past the stream's end stops it cleanly.
    if (z.getError() != kZBOSNoData) {
        in.setError(z.getError());
        return false;
    }
    return true;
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

// --- Chart packs ---

void FCChartPack::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kChartPackVersion);
    out.writeUByte(1);
    ZBOutZStream body(&out, kChartPackLevel);
    zbWriteStringW(body, name);
    fcWriteGuid(body, id);

    ZBOutBlob look;
    if (chartStyle) {
        chartStyle->write(look);
    } else {
        FCChartAreaStyle fresh;
        fresh.write(look);
    }
    writeBlob(body, look);

    ZBOutBlob list;
    int count = 0;
    for (int i = 0; i < plotPacks.count; ++i) {
        if (plotPacks.data[i]->plotStyle)
            ++count;
    }
    zbWriteLE32(list, static_cast<uint32_t>(count));
    for (int i = 0; i < plotPacks.count; ++i) {
        FCPlotPack const* pack = plotPacks.data[i];
        if (!pack->plotStyle)
            continue;
        zbWriteLE32(list, static_cast<uint32_t>(pack->getPlotType()));
        ZBOutBlob blob;
        pack->write(blob);
        writeBlob(list, blob);
    }
    writeBlob(body, list);
    body.close();
    if (!body.isOK())
        out.setError(body.getError());
}

void FCChartPack::read(ZBInStreamBase& in)
{
    if (!in.isOK())
        return;
    int32_t version = 0;
    if (!zbReadLE32(in, &version))
        return;
    if (version != 1 && version != kChartPackVersion) {
        in.setError(kZBOSMalformed);
        return;
    }
    unsigned char compressed = 0;
    if (version >= 2 && !in.readUByte(&compressed))
        return;
    ZBTArray<unsigned char> inflated;
    ZBInMemStream unpacked;
    ZBInStreamBase* source = &in;
    if (compressed != 0) {
        if (!inflateRest(in, inflated))
            return;
        unpacked.attach(inflated.data, inflated.count);
        source = &unpacked;
    }
    readBody(*source);
    if (source != &in)
        passOn(in, unpacked);
}

void FCChartPack::readBody(ZBInStreamBase& in)
{
    ZBStringW newName = zbReadStringW(in);
    FCGuid newId;
    if (!in.isOK() || !fcReadGuid(in, &newId))
        return;
    name = newName;
    id = newId;

    ZBInBlob lookBlob;
    if (!readBlob(in, lookBlob))
        return;
    FCChartAreaStyle* look = new FCChartAreaStyle();
    if (!look || !look->isComplete()) {
        delete look;
        in.setError(kZBOSNoMemory);
        return;
    }
    look->read(lookBlob);
    // The old plot packs' looks belong to the old chart style: they go
    // with it.
    zbDestroyTArray(plotPacks);
    delete chartStyle;
    chartStyle = look;
    if (!passOn(in, lookBlob))
        return;

    ZBInBlob list;
    if (!readBlob(in, list))
        return;
    int32_t count = 0;
    if (zbReadLE32(list, &count) && count > 0
        && zbCheckRecordLength(list, int64_t(count) * kMinPlotPackBytes, int64_t(INT32_MAX) * kMinPlotPackBytes)) {
        for (int32_t k = 0; k < count && list.isOK(); ++k) {
            int32_t type = 0;
            if (!zbReadLE32(list, &type))
                break;
            FCPlotPack* pack = new FCPlotPack(this, type);
            if (!pack) {
                list.setError(kZBOSNoMemory);
                break;
            }
            ZBInBlob blob;
            if (blob.readFromMem(list, nullptr))
                pack->read(blob);
            passOn(list, blob);
            // A plot pack is listed only with a plot style.
            if (list.isOK() && !pack->plotStyle)
                list.setError(kZBOSMalformed);
            if (list.isOK() && !plotPacks.append(pack))
                list.setError(kZBOSNoMemory);
            if (!list.isOK())
                delete pack;
        }
    }
    passOn(in, list);
}
