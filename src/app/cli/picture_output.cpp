// The command line's picture road and the picture encoder.
#include "app/cli/picture_output.h"

#include "app/api/gen.h"
#include "app/cli/cmd_line.h"
#include "app/cli/error_codes.h"
#include "app/cli/program_entry.h"
#include "app/cli/write_result.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "media/picture.h"
#include "player/model/player_setup.h"
#include "player/render/scene_render.h"

bool fcGenIsPictureFormat(int format)
{
    return format == kFCGenFormatJpeg || format == kFCGenFormatPng || format == kFCGenFormatBmp;
}

wchar_t const* fcGenPictureName(int format)
{
    switch (format) {
    case kFCGenFormatJpeg:
        return L"JPG";
    case kFCGenFormatPng:
        return L"PNG";
    case kFCGenFormatBmp:
        return L"BMP";
    default:
        return L"";
    }
}

bool fcGenEncodePicture(ZBPicture const& picture, int format, int jpgQuality, int pngLevel, unsigned char** data,
                        int* size)
{
    *data = nullptr;
    *size = 0;
    bool ok = false;
    switch (format) {
    case kFCGenFormatPng:
        ok = picture.savePNGToMemory(data, size, pngLevel);
        break;
    case kFCGenFormatBmp:
        ok = picture.saveBMPToMemory(data, size);
        break;
    case kFCGenFormatJpeg:
        ok = picture.saveJPEGToMemory(data, size, jpgQuality, false, false, nullptr, nullptr);
        break;
    default:
        break;
    }
    if (!ok) {
        zbx_free_hook(*data);
        *data = nullptr;
        *size = 0;
    }
    return ok;
}

void fcGenWritePicture(FCGenCmdLine const& record, FCChartArea& area, FCData* data, ZBStringW const& name)
{
    zfInitialize();
    // Pictures show the end state of every animation and have no use for
    // chart-event buttons.
    fcGenBuildScene(&area, data, true, false);

    ZBPicture* picture = nullptr;
    FCRenderZlash* renderer = new FCRenderZlash();
    if (renderer && area.style)
        picture = renderer->renderPicture(area.scene, area.style->width / 20, area.style->height / 20);
    delete renderer;
    if (!picture)
        fcGenFatal(&record, kFCGenErrPicture);

    unsigned char* bytes = nullptr;
    int count = 0;
    bool encoded = fcGenEncodePicture(*picture, record.format, record.jpgQuality, record.pngCompLevel, &bytes, &count);
    delete picture;
    if (!encoded)
        fcGenFatal(&record, kFCGenErrPictureFormat, fcGenPictureName(record.format));

    // The block is the process's until it ends: a failed write ends it.
    fcGenWriteResult(record, name, bytes, static_cast<size_t>(count));
    zbx_free_hook(bytes);
}
