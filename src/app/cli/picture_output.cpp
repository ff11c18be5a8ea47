// The command line's picture road and the picture encoder.
#include "app/cli/picture_output.h"

#include "app/api/gen.h"
#include "app/cli/chart_budget.h"
#include "app/cli/cmd_line.h"
#include "app/cli/error_codes.h"
#include "app/cli/program_entry.h"
#include "app/cli/write_result.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "media/picture.h"
#include "player/model/player_setup.h"
#include "player/render/scene_render.h"

// Turns a chart into JPEG, PNG or BMP bytes and writes them for the command line.
// fcGenWritePicture builds the scene, fcGenRenderAndEncode draws it into pixels, and
// fcGenEncodePixels picks the encoder by format code. The encoded block passes up through the data
// and size outputs to fcGenWritePicture, which frees it after the write.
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
        // Empty rather than null, so the result can always be inserted into a message as text.
        return L"";
    }
}

bool fcGenEncodePixels(unsigned char const* pixels, int width, int height, int format, int jpgQuality, int pngLevel,
                       unsigned char** data, int* size)
{
    *data = nullptr;
    *size = 0;
    // jpgQuality reaches the JPEG encoder alone and pngLevel the PNG encoder alone; BMP uses
    // neither.
    switch (format) {
    case kFCGenFormatPng:
        return zbEncodePNGFromBGRX(width, height, pixels, pngLevel, data, size);
    case kFCGenFormatBmp:
        return zbEncodeBMPFromBGRX(width, height, pixels, data, size);
    case kFCGenFormatJpeg:
        return zbEncodeJPEGFromBGRX(width, height, pixels, jpgQuality, data, size);
    default:
        return false;
    }
}

bool fcGenRenderAndEncode(FGScene* scene, int width, int height, int format, int jpgQuality, int pngLevel,
                          unsigned char** data, int* size, bool* rendered)
{
    *data = nullptr;
    *size = 0;
    // The encoder reads the renderer's own rows: no picture is made of them.
    FCRenderZlash* renderer = new FCRenderZlash();
    uint8_t* pixels = renderer ? renderer->render(scene, width, height) : nullptr;
    // Set before encoding starts, so a caller that gets false can tell a failed render from a
    // failed encoding.
    if (rendered)
        *rendered = pixels != nullptr;
    // The size comes from the renderer, not from the width and height asked for, so it describes
    // the rows actually being read.
    bool ok = pixels && fcGenEncodePixels(pixels, renderer->renderedWidth(), renderer->renderedHeight(), format,
                                          jpgQuality, pngLevel, data, size);
    // Must follow the encoding, which still reads the renderer's rows; the encoded block is
    // separate and outlives it.
    delete renderer;
    return ok;
}

void fcGenWritePicture(FCGenCmdLine const& record, FCChartArea& area, FCData* data, ZBStringW const& name)
{
    // Read before the scene is built, so allocations refused during the build, the render or the
    // encoding all count after this value.
    uint64_t refused = zbx_alloc_failures();
    zfInitialize();
    // Pictures show the end state of every animation and have no use for
    // chart-event buttons.
    fcGenBuildScene(&area, data, true, false);

    unsigned char* bytes = nullptr;
    int count = 0;
    bool rendered = false;
    // The style's size is in twips, 20 to a pixel, and the division drops any remainder: 12019
    // twips give 600 pixels. Without a style nothing is rendered, and rendered stays false.
    bool encoded = area.style && fcGenRenderAndEncode(area.scene, area.style->width / 20, area.style->height / 20,
                                                      record.format, record.jpgQuality, record.pngCompLevel, &bytes,
                                                      &count, &rendered);
    // Tested before encoded, because a failed render leaves both false and would otherwise be
    // reported as an encoding failure.
    if (!rendered)
        fcGenFailure(record, kFCGenErrPicture, kFCGenErrPictureNoMemory, refused);
    if (!encoded)
        fcGenFailure(record, kFCGenErrPictureFormat, kFCGenErrPictureFormatNoMemory, refused,
                     fcGenPictureName(record.format));

    // The block is the process's until it ends: a failed write ends it.
    fcGenWriteResult(record, name, bytes, static_cast<size_t>(count));
    zbx_free_hook(bytes);
}
