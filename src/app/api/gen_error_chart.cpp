// The error chart: what a generator in debug mode delivers in place of a
// chart once a failure is recorded, so that a web page that expects a
// picture or a movie shows the message instead of a broken image. It is a
// small scene of its own: a white background and a yellow box holding the
// message, written in the requested format; in every format the same
// picture, never the chart of another request.
#include "app/api/gen.h"

#include "app/api/gen_failures.h"
#include "app/cli/document_output.h"
#include "app/cli/picture_output.h"
#include "base/double_convert.h"
#include "chart/annotations/annot_box.h"
#include "chart/annotations/annot_text.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/styles/fill_style.h"
#include "io/memory_streams.h"
#include "media/picture.h"
#include "player/render/scene_render.h"
#include "scene/compiler.h"
#include "scene/scene.h"

namespace {

// The largest font size of the message, twips.
const int32_t kLargestTextSize = 400;

} // namespace

// Single precision in this order, as the sizes of earlier error charts were
// computed. Without a width (no font) or with a font of size 0 the formula
// has no value: the largest size serves.
int32_t fcGenErrorTextSize(int32_t w, int32_t h, int32_t textWidth, int32_t fontSize)
{
    float ink = static_cast<float>(textWidth) * static_cast<float>(fontSize);
    if (!(ink > 0.0f))
        return kLargestTextSize;
    float size = static_cast<float>(w) * static_cast<float>(h) / ink;
    size = size * 0.5f;
    size = size * static_cast<float>(fontSize);
    size = size + 0.5f;
    if (!(size <= static_cast<float>(kLargestTextSize)))
        return kLargestTextSize;
    return zbDoubleToInt(static_cast<double>(size));
}

bool FCGen::exportErrorChart(ZBStringW const& message, unsigned char** data, int* size, int format)
{
    FCChartAreaStyle* style = reportedStyle();
    if (!style)
        return false;

    // The size the chart would have been drawn at, so that the error
    // chart takes its place on the page.
    FGPoint chartSize = fcGenDrawnSize(request, style->width, style->height);
    int32_t W = chartSize.x;
    int32_t H = chartSize.y;

    FGScene* scene = new FGScene();
    if (!scene || !scene->root || !scene->lib) {
        delete scene;
        return false;
    }
    for (unsigned char& byte : scene->background)
        byte = 0xFF;
    scene->frameRate = 12.0f;
    scene->duration = 1.0f;
    scene->width = W;
    scene->height = H;

    FGNode* background = new FGNode();
    FCABox* box = new FCABox(nullptr, 1);
    FCAnnotText* text = box ? box->getOrCreateText() : nullptr;
    bool built = false;
    if (background && text) {
        FGShape* shape = background->getShape(scene);
        if (shape) {
            FCFillStyle fill;
            fill.type = kFCFillSolid;
            fill.color = FCColor(0xFF, 0xFF, 0xFF, 0xFF);
            fill.prepare(scene->lib);
            fcDrawRect(*shape, FGPoint(0, 0), FGPoint(W, H), &fill, nullptr);
            scene->addChild(background);

            box->frame.setColors(FCColor(0xFF, 0xD7, 0x00, 0xFF), FCColor(0xFF, 0xFF, 0xCC, 0xFF));
            box->setSize(FGPoint(W - 2 * (W / 20), H - 2 * (H / 20)));
            box->position = FGPoint(W / 2, H / 2);

            text->font.prepare(scene->lib);
            int32_t textSize = fcGenErrorTextSize(W, H, text->font.getTextWidth(message.getChars()), text->font.size);
            text->font.size = textSize;
            text->hAlign = 1;
            text->lineSpacing = textSize / 4;
            text->marginLeft = text->marginRight = text->marginTop = text->marginBottom = W / 100;
            text->setText(message);

            box->realize(scene->lib);
            bool document = format == kFCGenFormatSVG || format == kFCGenFormatPDF || format == 6;
            built = box->build(document ? chartArea : nullptr, scene, false);
            box->addToScene(0, scene);
            scene->finish();
        }
    }

    bool ok = false;
    if (built) {
        switch (format) {
        case kFCGenFormatSWF: {
            // The flags a style with looping and protect on and compress off
            // gives the movie.
            FGCompiler* compiler = new FGCompiler();
            ZBOutMemStream* stream = nullptr;
            if (compiler) {
                compiler->looping = true;
                compiler->protect = true;
                compiler->fontInfo = false;
                compiler->compress = false;
                ok = compiler->compileToMemory(stream, scene);
            }
            delete compiler;
            if (ok)
                fcGenTakeBytes(*stream, data, size);
            delete stream;
            break;
        }
        case kFCGenFormatJPEG:
        case kFCGenFormatPNG:
        case kFCGenFormatBMP: {
            unsigned char* bytes = nullptr;
            int count = 0;
            ok = fcGenRenderAndEncode(scene, W / 20, H / 20, format, request.jpgQuality, request.pngCompLevel,
                                      &bytes, &count, nullptr);
            if (ok) {
                *data = bytes;
                *size = count;
            }
            break;
        }
        case kFCGenFormatSVG:
            // Still, and compressed as the chart it stands for would be, so
            // that whatever reads that chart reads this one.
            ok = fcGenEncodeSceneSvg(scene, request.compress, data, size);
            break;
        case kFCGenFormatPDF:
            ok = fcGenEncodePdf(scene, W / 20, H / 20, data, size);
            break;
        default:
            break;
        }
    }

    scene->detachAll();
    delete box;
    delete background;
    delete scene;
    return ok;
}

bool FCGen::exportFailureChart(unsigned char** data, int* size, int format)
{
    // The message as shown: a text from outside that it quotes, whatever its
    // length, costs the chart what a short one costs.
    ZBStringW message = ZBStringW(L"Error generating chart:\n") + failures->shown;
    return exportErrorChart(message, data, size, format);
}
