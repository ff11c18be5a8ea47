#include "chart/document/chart_area.h"

#include "base/decode_budget.h"
#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/annotations/selection/selection.h"
#include "chart/annotations/annots_list.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/style_file.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/legend.h"
#include "chart/layout/legend_style.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/title.h"
#include "chart/layout/title_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/trend_style_list.h"
#include "scene/compiler.h"
#include "io/memory_streams.h"
#include "io/stream.h"
#include "io/zlib_streams.h"
#include "media/font_system.h"
#include "media/picture.h"
#include "scene/bitmap.h"
#include "scene/library.h"
#include "scene/node.h"
#include "scene/scene.h"

#include <cfloat>
#include <utility>

namespace {

// The chart rectangle inset by the four sides (a stored inset may hold any
// 32-bit value; the sums run in 64 bits and stay in the int32 range).
FGRect inset(FGRect const& r, int64_t l, int64_t ri, int64_t t, int64_t b)
{
    return FGRect(fcSaturate(r.xmin + l), fcSaturate(r.xmax - ri), fcSaturate(r.ymin + t), fcSaturate(r.ymax - b));
}

// The rectangle inset by the sides of a style, each held to the chart's
// size in its direction (width for left and right, height for top and
// bottom, twips).
FGRect inset(FGRect const& r, FCChartAreaStyle::Sides const& sides, int64_t width, int64_t height)
{
    return inset(r, fcHoldToChart(sides.left, width), fcHoldToChart(sides.right, width),
                 fcHoldToChart(sides.top, height), fcHoldToChart(sides.bottom, height));
}

// A line draws when it is on and has a width.
bool lineDrawn(FCLineStyle const& line)
{
    return line.kind != 0 && line.width != 0;
}

constexpr int32_t kPicturesVersion = 3;
constexpr int kEntryBlobKind = 1;
// Compression of the stored pictures.
constexpr int kPictureZLevel = 3;

FGPictureTable* pictureTable(FGScene* scene)
{
    return scene && scene->lib ? &scene->lib->pictures : nullptr;
}

// Puts entry (one reference taken) into slot index, growing the table with
// empty slots; an entry already there is released first. False when the
// table cannot grow.
bool putPicture(FGPictureTable& table, int index, FGPicture* entry)
{
    while (table.slots.count <= index) {
        if (!table.slots.append(nullptr))
            return false;
    }
    FGPicture* old = table.slots.data[index];
    entry->addRef();
    table.slots.data[index] = entry;
    if (old)
        old->unref();
    return true;
}

// Reads a picture record within the limits; a record cut short gives no
// picture. Null when it cannot be read; *failure then says why:
// kZBOSNoMemory, kZBOSOverBudget, or kZBOSMalformed for anything else.
ZBPicture* readLimitedPicture(ZBInStreamBase& in, ZBPicture::Limits const& limits, ZBOSError* failure)
{
    ZBPicture* picture = ZBPicture::read(in, &limits);
    if (picture && !in.isOK()) {
        delete picture;
        picture = nullptr;
    }
    if (!picture) {
        ZBOSError error = in.getError();
        *failure = error == kZBOSNoMemory || error == kZBOSOverBudget ? error : kZBOSMalformed;
    }
    return picture;
}

// The picture record of an entry: plain, or packed as the version stores
// it. A packed record is inflated only as far as the picture reader reads
// it, so no further than the record states, and the limits bound what it
// may state. The zlib stream must end after the record or carry on
// cleanly: a stream whose data fails right after the record fails the
// picture. Null (with *failure) when it cannot be read.
ZBPicture* readEntryPicture(ZBInBlob& entry, int32_t version, ZBPicture::Limits const& limits, ZBOSError* failure)
{
    *failure = kZBOSMalformed;
    unsigned char packing = 0;
    entry.readUByte(&packing);
    if (!entry.isOK())
        return nullptr;
    if (packing == 0)
        return readLimitedPicture(entry, limits, failure);
    // Version 1 keeps the zlib stream to the blob's end; later versions in
    // a nested blob, read in place.
    ZBInBlob nested;
    ZBInStreamBase* packed = &entry;
    if (version >= 2) {
        if (!nested.readFromMem(entry, nullptr) || !nested.isOK())
            return nullptr;
        packed = &nested;
    }
    ZBInZStream plain(packed);
    ZBPicture* picture = readLimitedPicture(plain, limits, failure);
    if (!picture)
        return nullptr;
    unsigned char after = 0;
    if (plain.read(&after, 1) < 0 && plain.getError() != kZBOSNoData) {
        delete picture;
        return nullptr;
    }
    return picture;
}

} // namespace

FCChartArea::FCChartArea()
    : scene(new FGScene()), style(new FCChartAreaStyle()), plotArea(new FCPlotArea()), title(new FCTitle()),
      legend(new FCLegend()), backgroundNode(nullptr), borderNode(nullptr), loopCoverNode(nullptr),
      embeddedFonts(nullptr), selectionReps(nullptr), wantSelectionReps(false), selection(new FCSelection()),
      transparentBackground(true), spare(false), tooManyObjects(false), leastDepths(0), builtStyle(nullptr)
{
    if (title)
        title->owner = this;
    if (legend)
        legend->owner = this;
    if (plotArea)
        plotArea->setChartArea(this);
    pointElementsAtStyle();
}

FCChartArea::~FCChartArea()
{
    delete backgroundNode;
    delete borderNode;
    delete loopCoverNode;
    if (embeddedFonts) {
        ZBFontSystem* fonts = ZBFontSystem::instance();
        if (fonts)
            fonts->removeEmbeddedFonts(embeddedFonts);
        delete embeddedFonts;
    }
    delete selection;
    delete selectionReps;
    delete style;
    delete builtStyle;
    delete plotArea;
    delete title;
    delete legend;
    delete scene;
}

void FCChartArea::pointElementsAtStyle()
{
    if (title)
        title->style = style ? style->titleStyle : nullptr;
    if (legend)
        legend->style = style ? style->legendStyle : nullptr;
    if (plotArea)
        plotArea->setStyle(style);
}

void FCChartArea::setStyle(FCChartAreaStyle* newStyle)
{
    if (newStyle == style)
        return;
    delete style;
    style = newStyle;
    pointElementsAtStyle();
}

FCAnnotsList* FCChartArea::getAnnotations() const
{
    return style ? style->annotations : nullptr;
}

int FCChartArea::addPicture(ZBPicture* picture)
{
    FGPictureTable* table = pictureTable(scene);
    if (!table) {
        delete picture;
        return 0;
    }
    FGPicture* entry = table->addPicture(picture);
    return entry ? entry->index : 0;
}

FGPicture* FCChartArea::getPicture(int index) const
{
    FGPictureTable* table = pictureTable(scene);
    if (!table || index < 0 || index >= table->slots.count)
        return nullptr;
    return table->slots.data[index];
}

void FCChartArea::writeStyle(ZBOutStreamBase& out)
{
    if (style)
        style->write(out);
    else
        out.setError(kZBOSNoMemory);
}

void FCChartArea::readStyle(ZBInStreamBase& in)
{
    if (style)
        style->read(in);
    else
        in.setError(kZBOSNoMemory);
}

void FCChartArea::writePictures(ZBOutStreamBase& out)
{
    zbWriteLE32(out, kPicturesVersion);
    ZBTArray<int> used;
    if (style)
        style->collectBitmaps(used);
    ZBTArray<int> kept;
    for (int i = 0; i < used.count; ++i) {
        int index = used.data[i];
        bool seen = false;
        for (int k = 0; k < kept.count && !seen; ++k)
            seen = kept.data[k] == index;
        if (!seen && getPicture(index))
            kept.append(index);
    }
    zbWriteLE32(out, static_cast<uint32_t>(kept.count));
    for (int i = 0; i < kept.count; ++i) {
        FGPicture* entry = getPicture(kept.data[i]);
        zbWriteLE32(out, static_cast<uint32_t>(kept.data[i]));
        ZBOutBlob blob;
        blob.writeUByte(entry->useJPEG);
        zbWriteLE32(blob, static_cast<uint32_t>(entry->quality));
        blob.writeUByte(entry->picture ? 1 : 0);
        if (entry->picture) {
            blob.writeUByte(1);
            ZBOutBlob packed;
            {
                ZBOutZStream zip(&packed, kPictureZLevel);
                entry->picture->write(zip);
                zip.close();
                if (!zip.isOK())
                    packed.setError(zip.getError());
            }
            if (!packed.writeTo(blob, kEntryBlobKind) && blob.isOK())
                blob.setError(packed.isOK() ? kZBOSNoMemory : packed.getError());
            int bodySize = entry->body ? entry->body->size : 0;
            zbWriteLE32(blob, static_cast<uint32_t>(bodySize));
            if (bodySize > 0) {
                blob.write(entry->body->data, bodySize);
                blob.writeUByte(entry->tagCode);
            }
        }
        if (!blob.writeTo(out, kEntryBlobKind) && out.isOK())
            out.setError(blob.isOK() ? kZBOSNoMemory : blob.getError());
    }
}

void FCChartArea::readPictures(ZBInStreamBase& in, ZBDecodeBudget* budget)
{
    if (!in.isOK())
        return;
    FGPictureTable* table = pictureTable(scene);
    if (!table) {
        in.setError(kZBOSNoMemory);
        return;
    }
    table->clear();
    int32_t version = 0;
    zbReadLE32(in, &version);
    if (!in.isOK())
        return;
    if (version < 1 || version > kPicturesVersion) {
        in.setError(kZBOSMalformed);
        return;
    }
    int32_t count = 0;
    zbReadLE32(in, &count);
    if (count <= 0 || !in.isOK()) {
        table->pictureCount = 0;
        return;
    }
    // Every entry costs at least its index and blob header, and a slot
    // index beyond the section's bytes could only grow the table for
    // nothing.
    long long sectionBytes = in.length64();
    ZBDecodeBudget ownBudget(kFCStyleLoadBudget);
    ZBPicture::Limits limits = {kFCStylePictureMaxPixels, budget ? budget : &ownBudget};
    for (int i = 0; i < count; ++i) {
        int32_t index = 0;
        zbReadLE32(in, &index);
        ZBInBlob entry;
        if (in.isOK())
            entry.readFrom(in, nullptr);
        bool ok = in.isOK() && entry.isOK() && index >= 1 && index < sectionBytes;
        uint8_t useJPEG = 0, hasPicture = 0;
        int32_t quality = 0;
        ZBPicture* picture = nullptr;
        ZBOutMemStream* body = nullptr;
        uint8_t tagCode = 0;
        // Why an entry failed: a malformed record, or no memory or budget
        // for it, which the load cannot go on without.
        ZBOSError failure = entry.getError() == kZBOSNoMemory ? kZBOSNoMemory : kZBOSMalformed;
        if (ok) {
            entry.readUByte(&useJPEG);
            zbReadLE32(entry, &quality);
            entry.readUByte(&hasPicture);
            ok = entry.isOK();
        }
        if (ok && hasPicture) {
            picture = readEntryPicture(entry, version, limits, &failure);
            ok = picture != nullptr;
            // Version 1 keeps the packed record to the blob's end; the body
            // came with version 3.
            if (ok && version >= 2) {
                int32_t bodySize = 0;
                zbReadLE32(entry, &bodySize);
                ok = entry.isOK() && bodySize >= 0;
                if (ok && version == 3 && bodySize > 0) {
                    ZBTArray<unsigned char> bytes;
                    ok = zbReadRecordPayload(entry, bodySize, bodySize, bytes);
                    if (!ok && entry.getError() == kZBOSNoMemory)
                        failure = kZBOSNoMemory;
                    if (ok)
                        ok = entry.readUByte(&tagCode);
                    if (ok) {
                        body = new ZBOutMemStream();
                        ok = body && body->write(bytes.data, bytes.count);
                        if (!ok)
                            failure = kZBOSNoMemory;
                    }
                }
            }
        }
        FGPicture* made = ok ? new FGPicture(index, picture) : nullptr;
        if (made) {
            picture = nullptr;
            made->useJPEG = useJPEG;
            made->quality = quality;
            if (body) {
                made->body = body;
                made->tagCode = tagCode;
                body = nullptr;
            }
            if (!putPicture(*table, index, made)) {
                delete made;
                made = nullptr;
            }
        }
        delete picture;
        delete body;
        if (!made) {
            table->clear();
            in.setError(ok ? kZBOSNoMemory : failure);
            return;
        }
    }
    table->pictureCount = count;
}

// --- The build ---------------------------------------------------------------

void FCChartArea::assignSeriesToPlots(int seriesCount, FCData* data)
{
    if (!style || !style->plotAreaStyle)
        return;
    FCPlotAreaStyle& area = *style->plotAreaStyle;
    auto emptySlot = [data](int i) {
        return data && (i >= data->series.count || !data->series.data[i]);
    };

    // Indices that name no series go.
    for (int p = 0; p < area.plotStyles.count; ++p) {
        ZBTArray<int>& indices = area.plotStyles.data[p]->seriesIndices;
        int kept = 0;
        for (int k = 0; k < indices.count; ++k) {
            int i = indices.data[k];
            if (i >= 0 && i < seriesCount && !emptySlot(i))
                indices.data[kept++] = i;
        }
        indices.count = kept;
    }

    // Series no plot style holds join the last one. Who holds what is
    // mapped in one walk; without memory for the map each series is looked
    // up alone.
    ZBTArray<FCPlotStyle*> holders;
    bool mapped = area.mapSeriesToPlotStyles(seriesCount, holders);
    for (int i = 0; i < seriesCount; ++i) {
        if (emptySlot(i) || (mapped ? holders.data[i] : area.findPlotStyleBySeries(i)))
            continue;
        if (area.plotStyles.count == 0) {
            FCPlotStyle* made = fcCreatePlotStyle(&area, kFCPlotColumn);
            if (!made)
                return;
            if (!area.plotStyles.append(made)) {
                delete made;
                return;
            }
        }
        area.plotStyles.data[area.plotStyles.count - 1]->addSeries(i);
    }

    while (area.seriesStyles.count > seriesCount && area.seriesStyles.count > 0)
        area.removeSeriesStyle(area.seriesStyles.count - 1);

    int kept = 0;
    for (int p = 0; p < area.plotStyles.count; ++p) {
        FCPlotStyle* plotStyle = area.plotStyles.data[p];
        if (plotStyle->seriesIndices.count == 0)
            delete plotStyle;
        else
            area.plotStyles.data[kept++] = plotStyle;
    }
    area.plotStyles.count = kept;
}

void FCChartArea::buildScene(FCData* data, bool noAnimation, bool interactive)
{
    tooManyObjects = false;
    if (!data || !style || !style->plotAreaStyle || !scene || !plotArea)
        return;
    // Every step that drops what it cannot allocate (a child a node cannot
    // hold, a point an array cannot take) leaves a refused request behind:
    // a build during which one was refused made the scene in part.
    uint64_t refused = zbx_alloc_failures();
    FCPlotAreaStyle& area = *style->plotAreaStyle;
    assignSeriesToPlots(data->series.count, data);
    int n = data->series.count;
    data->prepareForPlots(&area);
    area.ensureSeriesStyles(n);
    int trendSeries = area.trends ? area.trends->buildTrendSeries(data) : 0;
    dropBuiltStyle();
    plotArea->createPlots();
    build(data, noAnimation, interactive);
    area.removeGeneratedPlots();
    data->removeLastSeries(trendSeries);
    // The scene is finished: every output reads its texts and fill sides
    // as they are.
    scene->finish();
    if (zbx_alloc_failures() != refused)
        scene->incomplete = true;
}

void FCChartArea::build(FCData* data, bool noAnimation, bool interactive)
{
    tooManyObjects = false;
    leastDepths = 0;
    if (!data || !style || !style->isComplete() || !scene || !scene->lib || !scene->root || !plotArea || !title ||
        !legend)
        return;
    dropBuiltStyle();
    uint64_t refused = zbx_alloc_failures();
    bool animate = !noAnimation && style->animate;
    bool forMovie = interactive;

    if (wantSelectionReps && noAnimation) {
        if (selectionReps)
            selectionReps->clear();
        else
            selectionReps = new FCChartSelRep();
    } else {
        delete selectionReps;
        selectionReps = nullptr;
    }

    left = 0;
    right = style->width - 1;
    top = 0;
    bottom = style->height - 1;

    style->plotAreaStyle->ensureSeriesStyles(data->series.count);
    style->prepare(scene->lib);
    layout(data);
    FCChartAreaStyle* kept = style;
    holdNamesSize(data, kept);
    buildNodes(data, animate, forMovie, refused);
    if (style != kept) {
        // The elements go back to the style given; the plots and the
        // annotations' nodes keep the scaled copy until the next build.
        std::swap(style->numberFormat, kept->numberFormat);
        style = kept;
        pointElementsAtStyle();
    }
}

void FCChartArea::buildNodes(FCData* data, bool animate, bool forMovie, uint64_t refused)
{
    // A movie holds kFGMaxMovieObjects display depths at most. A chart
    // whose plots certainly need more, as their data and the layout tell,
    // fails here rather than once every node is made and the compiler
    // counts them: the build would cost time and memory for nothing.
    leastDepths = forMovie && data->series.count > 0 ? plotArea->leastMovieDepths(data, animate) : 0;
    if (leastDepths > kFGMaxMovieObjects) {
        scene->detachAll();
        tooManyObjects = true;
        scene->incomplete = true;
        return;
    }

    FCAnnotsList* annotations = style->annotations;
    float duration = 0.0f;
    if (animate) {
        float start = 0.0f, end = 0.0f;
        if (style->titleStyle->getAnimTimes(&start, &end) && end > duration)
            duration = end;
        if (style->legendStyle->getAnimTimes(&start, &end) && end > duration)
            duration = end;
        if (style->plotAreaStyle->getAnimTimes(&start, &end) && end > duration)
            duration = end;
        start = FLT_MAX;
        end = -FLT_MAX;
        if (annotations->getAnimTimes(&start, &end) && end > duration)
            duration = end;
        if (style->looping) {
            duration += style->holdTime;
            if (style->loopKind != FCChartAreaStyle::kLoopNoCover)
                duration += style->fadeTime;
        }
    } else {
        duration = 1.01f / style->frameRate;
    }

    scene->lib->clearKeepFonts();
    scene->duration = duration;
    scene->width = style->width;
    scene->height = style->height;
    float rate = style->frameRate;
    scene->frameRate = rate < 1.0f ? 1.0f : (rate > 100.0f ? 100.0f : rate);
    scene->detachAll();

    FCFillStyle const& fill = style->fill;
    FCColor color(255, 255, 255, 255);
    if (fill.type != kFCFillBitmap && !(fill.type == kFCFillNone && !transparentBackground))
        color = fill.getAverageColor();
    scene->background[0] = color.red;
    scene->background[1] = color.green;
    scene->background[2] = color.blue;
    scene->background[3] = color.alpha;

    buildBackground(animate, forMovie);
    bool hasSeries = data->series.count > 0;
    if (hasSeries) {
        title->build(scene, animate);
        legend->build(data, scene, animate);
        plotArea->build(data, scene, animate, forMovie);
    }
    annotations->build(this, scene, animate);

    int position = 0;
    if (backgroundNode) {
        backgroundNode->tag = 1;
        scene->addChild(backgroundNode);
    }
    if (borderNode) {
        borderNode->tag = 2;
        scene->addChild(borderNode);
    }
    annotations->addToScene(scene, -30, &position);
    if (hasSeries) {
        ZBTArray<FCPlot*> order;
        plotArea->addToScene(scene, order, annotations, &position);
        title->addToScene(scene);
        annotations->addToScene(scene, -24, &position);
        plotArea->addLabelsToScene(scene, order, annotations, &position);
        legend->addToScene(scene);
    }
    // A looping movie fades into a blank chart before it starts again.
    if (animate && loopCoverNode && (hasSeries || annotations->annots.count > 0)) {
        float fade = style->fadeTime;
        loopCoverNode->showFrom(duration - fade);
        loopCoverNode->animateAlphaPow(duration - fade, 0.0f, duration, 1.0f, 0.5f);
    }
    annotations->addToScene(scene, -21, &position);
    if (loopCoverNode) {
        loopCoverNode->tag = 3;
        scene->addChild(loopCoverNode);
    }
    scene->incomplete = zbx_alloc_failures() != refused;
}

void FCChartArea::releaseBuild()
{
    if (!scene)
        return;
    // A chart that ran out of memory holds most of it in its plots' nodes
    // and the library's shapes: given back, the memory serves what
    // follows (the failure's message, an error chart, the next chart).
    scene->detachAll();
    if (plotArea)
        plotArea->releasePlots();
    if (builtStyle) {
        pointElementsAtStyle();
        delete builtStyle;
        builtStyle = nullptr;
    }
    if (scene->lib)
        scene->lib->clearKeepFonts();
    delete selectionReps;
    selectionReps = nullptr;
    scene->incomplete = true;
}

void FCChartArea::buildBackground(bool animate, bool forMovie)
{
    delete backgroundNode;
    backgroundNode = nullptr;
    delete borderNode;
    borderNode = nullptr;
    delete loopCoverNode;
    loopCoverNode = nullptr;
    if (!style || !scene || !scene->lib)
        return;

    // A chart without fill stays unpainted only with a transparent
    // background; otherwise it is painted white.
    FCFillStyle white;
    white.type = kFCFillSolid;
    white.color = FCColor(255, 255, 255, 255);
    white.prepare(scene->lib);
    FCFillStyle const* fill = style->fill.type == kFCFillNone ? &white : &style->fill;

    if (style->fill.type != kFCFillNone || !transparentBackground) {
        backgroundNode = new FGNode();
        FGShape* shape = backgroundNode ? backgroundNode->getShape(scene) : nullptr;
        if (shape) {
            fcDrawRect(*shape, FGPoint(left, top), FGPoint(right, bottom), fill, nullptr);
            backgroundNode->resetTransform();
            backgroundNode->resetVisible();
        }
    }

    if (lineDrawn(style->border)) {
        int64_t h = style->border.width / 2;
        borderNode = new FGNode();
        FGShape* shape = borderNode ? borderNode->getShape(scene) : nullptr;
        if (shape) {
            // The outline reaches 10 twips further out left and right.
            FGPoint p0(fcSaturate(left + h - 10), fcSaturate(top + h));
            FGPoint p1(fcSaturate(right - h + 10), fcSaturate(bottom - h));
            fcDrawRect(*shape, p0, p1, nullptr, &style->border);
            borderNode->resetTransform();
            borderNode->resetVisible();
        }
    }

    // Only a movie starts its animation again after the cover: an animated
    // SVG plays once and must end on the finished chart, not on the cover.
    if (forMovie && animate && style->looping && style->loopKind == FCChartAreaStyle::kLoopFadeCover) {
        loopCoverNode = new FGNode();
        FGShape* shape = loopCoverNode ? loopCoverNode->getShape(scene) : nullptr;
        if (shape)
            fcDrawRect(*shape, FGPoint(0, 0), FGPoint(style->width, style->height), fill, &style->border);
    }
}

void FCChartArea::layout(FCData* data)
{
    if (!style || !style->isComplete() || !title || !legend || !plotArea)
        return;
    FGRect r(left, right, top, bottom);
    FCElementSelRep* chartRep = selectionReps ? selectionReps->getFixedRep(kFCSelChartArea) : nullptr;
    if (chartRep) {
        chartRep->addRect(r, 3);
        chartRep->setBounds(r, true, true);
    }

    FCTitleStyle& titleStyle = *style->titleStyle;
    if (titleStyle.outsideChart) {
        titleStyle.offsetX = 0;
        titleStyle.offsetY = 0;
    } else {
        r = inset(r, style->margins, style->width, style->height);
    }

    if (!title->isEmpty()) {
        title->layout(r, true);
        if (titleStyle.offsetX == 0 && titleStyle.offsetY == 0) {
            style->titleSpace.left = titleStyle.marginLeft;
            style->titleSpace.right = titleStyle.marginRight;
            style->titleSpace.top = titleStyle.marginTop;
            style->titleSpace.bottom = titleStyle.marginBottom;
        }
        r = inset(r, style->titleSpace, style->width, style->height);
    }

    if (titleStyle.outsideChart) {
        left = r.xmin;
        right = r.xmax;
        top = r.ymin;
        bottom = r.ymax;
        r = inset(r, style->margins, style->width, style->height);
    }

    if (lineDrawn(style->border)) {
        int64_t w = style->border.width;
        r = inset(r, w, w, w, w);
    }

    legend->measure(data, r, true);
    legend->place(r);
    if (legend->visible) {
        FCLegendStyle& legendStyle = *style->legendStyle;
        if (legendStyle.offsetX == 0 && legendStyle.offsetY == 0) {
            style->legendSpace.left = legendStyle.marginLeft;
            style->legendSpace.right = legendStyle.marginRight;
            style->legendSpace.top = legendStyle.marginTop;
            style->legendSpace.bottom = legendStyle.marginBottom;
        }
        r = inset(r, style->legendSpace, style->width, style->height);
    }

    r = inset(r, style->plotInsets, style->width, style->height);

    if (int64_t(r.xmax) - r.xmin + 1 <= 199 || int64_t(r.ymax) - r.ymin + 1 <= 199)
        return;
    plotArea->left = r.xmin;
    plotArea->right = r.xmax;
    plotArea->top = r.ymin;
    plotArea->bottom = r.ymax;
    plotArea->layout(data);
    FCElementSelRep* plotRep = selectionReps ? selectionReps->getFixedRep(kFCSelPlotArea) : nullptr;
    if (plotRep) {
        plotRep->addRect(plotArea->inner, 3);
        plotRep->setBounds(plotArea->inner, true, true);
        plotRep->flags[2] = true;
        plotRep->flags[3] = true;
    }
}

// --- The movie ---------------------------------------------------------------

void FCChartArea::getMovieSettings(FCMovieSettings& settings) const
{
    settings = FCMovieSettings();
    if (!style)
        return;
    settings.looping = style->looping;
    settings.protect = style->protect;
    settings.fontInfo = !style->protect;
    settings.compress = style->compress;
    settings.printable = false;
}

namespace {

void applyMovieSettings(FGCompiler& compiler, FCMovieSettings const& settings)
{
    compiler.looping = settings.looping;
    compiler.protect = settings.protect;
    compiler.fontInfo = settings.fontInfo;
    compiler.compress = settings.compress;
    compiler.printable = settings.printable;
}

// Compiles the chart's scene with its movie settings through compile(compiler,
// scene), reporting a failure for want of objects through *tooManyObjects.
template <typename Compile>
bool compileScene(FCChartArea const& area, bool* tooManyObjects, Compile compile)
{
    if (tooManyObjects)
        *tooManyObjects = area.tooManyObjects;
    if (!area.scene || area.tooManyObjects)
        return false;
    FCMovieSettings settings;
    area.getMovieSettings(settings);
    FGCompiler compiler;
    applyMovieSettings(compiler, settings);
    bool ok = compile(compiler, area.scene);
    if (tooManyObjects)
        *tooManyObjects = compiler.tooManyObjects;
    return ok;
}

} // namespace

bool FCChartArea::compileMovie(FCData* data, ZBOutMemStream*& out, bool* tooManyObjects)
{
    (void)data;
    return compileScene(*this, tooManyObjects,
                        [&out](FGCompiler& compiler, FGScene* scene) { return compiler.compileToMemory(out, scene); });
}

bool FCChartArea::compileMovieTo(FCData* data, ZBOutStreamBase& out, bool* tooManyObjects)
{
    (void)data;
    return compileScene(*this, tooManyObjects,
                        [&out](FGCompiler& compiler, FGScene* scene) { return compiler.compileToStream(out, scene); });
}

bool FCChartArea::compileMovieToFile(FCData* data, ZBStringW const& path)
{
    (void)data;
    return compileScene(*this, nullptr,
                        [&path](FGCompiler& compiler, FGScene* scene) { return compiler.compileToFile(path, scene); });
}
