// Fuzz target of the whole chart: data text of any content drawn with one
// of the bundled styles (samples/*.kcs, read once at start) the way the
// command line draws it, into every output: the movie plain and
// compressed, the picture as PNG, JPEG and BMP, the SVG document and the
// PDF document. The chart is small, so that every input costs little.
// libFuzzer's limits (tests/fuzz/chart.options) turn a chart whose cost
// runs away from its data into a finding: inputs of 2 KB at most (about
// 1,000 values), 60 s for one (the costliest such chart, an animated pie
// of 1,000 slices with its legend, takes some 10 s of processor time
// under the sanitizers), 2 GB in all and 512 MB in one allocation.
//
// Input: byte 0 picks the style (modulo the number of samples, in name
// order); byte 1 holds the options: bit 0 animation, bit 1 series in
// columns instead of rows, bit 2 compressed SVG, bits 3-4 the size (160 x
// 120, 64 x 48, 240 x 180 or 32 x 24 pixels), bit 5 a transparent
// background for the pictures; the rest is the data text (UTF-8, lines of
// values separated by ';', as the data option gives it).
#include <dirent.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/api/gen.h"
#include "app/api/gen_request.h"
#include "app/cli/cmd_line.h"
#include "app/cli/document_output.h"
#include "app/cli/gen_run.h"
#include "app/cli/picture_output.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/data_source.h"
#include "chart/document/raw_sheet.h"
#include "chart/document/style_file.h"
#include "io/memory_streams.h"
#include "media/font_dirs.h"
#include "media/font_system.h"
#include "player/model/player_setup.h"
#include "player/render/scene_render.h"
#include "scene/scene.h"

namespace {

// The bundled styles' bytes, in name order.
std::vector<std::vector<unsigned char>>& samples()
{
    static std::vector<std::vector<unsigned char>> list;
    return list;
}

bool readFile(std::string const& path, std::vector<unsigned char>& bytes)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    unsigned char block[4096];
    size_t n;
    while ((n = fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + n);
    bool ok = !ferror(file);
    fclose(file);
    return ok;
}

// A movie as the compiler wrote it: its signature, and the length its
// header declares (the uncompressed length for a compressed movie).
void checkMovie(ZBOutMemStream const* movie, bool compressed)
{
    if (!movie || movie->size < 8)
        __builtin_trap();
    unsigned char const* b = movie->data;
    if (b[0] != (compressed ? 'C' : 'F') || b[1] != 'W' || b[2] != 'S')
        __builtin_trap();
    uint32_t declared = uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | uint32_t(b[7]) << 24;
    if (compressed ? declared < 8 : declared != uint32_t(movie->size))
        __builtin_trap();
}

// The movie road: the chart built with the chosen animation and compiled
// plain and compressed. A chart past the movie's object limits may fail,
// as on the command line; any other failure of a complete scene is a
// finding.
void makeMovies(FCChartArea& area, FCData& data, bool animate)
{
    FCChartAreaStyle* style = area.style;
    style->animate = animate;
    FCChartAreaStyle* before = style->clampToMaxMovieSize();
    area.buildScene(&data, false);
    bool complete = area.scene && !area.scene->incomplete;
    for (int compressed = 0; compressed < 2; ++compressed) {
        style->compress = compressed != 0;
        ZBOutMemStream* movie = nullptr;
        bool tooMany = false;
        bool made = area.compileMovie(&data, movie, &tooMany);
        if (made)
            checkMovie(movie, compressed != 0);
        else if (complete && !tooMany)
            __builtin_trap();
        delete movie;
    }
    if (before) {
        *style = *before;
        delete before;
    }
}

// The picture road: one rendering encoded as PNG, JPEG and BMP.
void makePictures(FCChartArea& area, FCData& data, bool transparent)
{
    bool background = area.transparentBackground;
    area.transparentBackground = transparent;
    fcGenBuildScene(&area, &data, true, false);
    area.transparentBackground = background;
    FCRenderZlash renderer;
    uint8_t* pixels = renderer.render(area.scene, area.style->width / 20, area.style->height / 20);
    if (!pixels)
        return;
    int const formats[3] = {kFCGenFormatPng, kFCGenFormatJpeg, kFCGenFormatBmp};
    for (int format : formats) {
        unsigned char* bytes = nullptr;
        int count = 0;
        fcGenEncodePixels(pixels, renderer.renderedWidth(), renderer.renderedHeight(), format, 75, 6, &bytes,
                          &count);
        zbx_free_hook(bytes);
    }
}

// The SVG road (animated or still) and the PDF road.
void makeDocuments(FCChartArea& area, FCData& data, bool animate, bool compress)
{
    FCChartAreaStyle* style = area.style;
    bool animated = style->animate;
    style->animate = animate;
    bool background = area.transparentBackground;
    area.transparentBackground = true;
    fcGenBuildScene(&area, &data, false, false);
    area.transparentBackground = background;
    unsigned char* bytes = nullptr;
    int count = 0;
    fcGenEncodeSvg(&area, !animate, compress, &bytes, &count);
    zbx_free_hook(bytes);
    style->animate = animated;

    fcGenBuildScene(&area, &data, true, false);
    bytes = nullptr;
    count = 0;
    fcGenEncodePdf(area.scene, style->width / 20, style->height / 20, &bytes, &count);
    zbx_free_hook(bytes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zbx_init();
    zfInitialize();
    if (!ZBFontSystem::init()) {
        fprintf(stderr, "chart_fuzz: the font system does not start\n");
        abort();
    }
    // The program's own fallback font, made beside the fuzz build's
    // program: every text of a chart has a face.
    ZBFontSystem* fonts = ZBFontSystem::instance();
    if (fonts && fonts->dirs)
        fonts->dirs->addDirectories(ZBStringW(KLV_FUZZ_FONT_DIR));

    std::string folder = KLV_SOURCE_DIR "/samples/";
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".kcs") == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    for (std::string const& name : names) {
        std::vector<unsigned char> bytes;
        if (readFile(folder + name, bytes))
            samples().push_back(bytes);
    }
    if (samples().empty()) {
        fprintf(stderr, "chart_fuzz: no style in %s\n", folder.c_str());
        abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 2 || size > (1u << 20))
        return 0;
    std::vector<unsigned char> const& style = samples()[input[0] % samples().size()];
    int options = input[1];
    bool animate = options & 1;
    static int const sizes[4][2] = {{160, 120}, {64, 48}, {240, 180}, {32, 24}};
    int const* pixels = sizes[(options >> 3) & 3];

    FCChartArea* area = nullptr;
    ZBInMemStream in(style.data(), static_cast<int>(style.size()));
    if (fcReadStyle(in, &area, nullptr, nullptr, nullptr, nullptr, nullptr) != kFCStyleRead || !area
        || !area->style || !area->style->isComplete()) {
        delete area;
        return 0;
    }
    area->style->clearTexts();

    // The data as the data option brings it, with the size and movie
    // options of the command line.
    FCGenCmdLine record;
    record.width = pixels[0];
    record.height = pixels[1];
    record.animate = animate;
    record.seriesInRows = !(options & 2);
    record.compress = (options & 4) != 0;
    record.dataString.setUTF8(reinterpret_cast<char const*>(input + 2), static_cast<int>(size - 2));
    record.dataStringGiven = true;
    FCGenRequest request;
    fcGenRequestOfCmdLine(record, request);
    fcGenApplyRequest(request, *area->style, nullptr, nullptr);
    FCRawSheet sheet;
    FCData data;
    if (fcGenImportData(record, sheet, area->style->plotAreaStyle, nullptr)) {
        FCRSDataSource source;
        source.buildRefs(&sheet, area->style);
        data.setFromDataSource(&source, &sheet, false);

        makeMovies(*area, data, animate);
        makePictures(*area, data, (options & 32) != 0);
        makeDocuments(*area, data, animate, record.compress);
    }
    delete area;
    return 0;
}
