// Picture output: the JPEG, PNG and BMP charts are not made from the movie.
// The chart's scene is built in its end state (no animation), rendered into
// pixels by the scene renderer and encoded by the picture writers. The
// encoder here also serves the generator object's exports and error chart.
#ifndef KLV_APP_CLI_PICTURE_OUTPUT_H
#define KLV_APP_CLI_PICTURE_OUTPUT_H

#include "base/wide_string.h"

class FCChartArea;
class FCData;
class FCGenCmdLine;
class FGScene;

// True for the picture format codes: 2 JPEG, 3 PNG, 7 BMP.
bool fcGenIsPictureFormat(int format);
// The picture's name in messages: "JPG", "PNG", "BMP"; empty for another
// code.
wchar_t const* fcGenPictureName(int format);
// Encodes a rendered buffer (width x height four-byte pixels blue, green,
// red, unused, top row first, as FCRenderZlash::render gives it) in a
// picture format, reading its rows in place: PNG at pngLevel, BMP, or JPEG
// at jpgQuality (baseline, the image's top row first); the picture the
// renderer's renderPicture would make, so encoded (PNG rows filtered as
// for charts, see zbEncodePNGFromBGRX). On success
// *data receives a block from zbx_malloc_hook that the caller frees and
// *size its length; on failure (another format, or the writer failed) both
// are null and 0.
bool fcGenEncodePixels(unsigned char const* pixels, int width, int height, int format, int jpgQuality, int pngLevel,
                       unsigned char** data, int* size);
// Renders scene at width x height pixels and encodes it as
// fcGenEncodePixels does. False, both outputs null and 0, when the render
// or the encoding fails; *rendered (when given) tells whether the render
// gave pixels.
bool fcGenRenderAndEncode(FGScene* scene, int width, int height, int format, int jpgQuality, int pngLevel,
                          unsigned char** data, int* size, bool* rendered);
// The command line's picture road for record's format: builds area's scene
// from data without animation, renders it at the size of area's style in
// whole pixels, encodes it with record's quality or level and writes it
// with fcGenWriteResult to name (standard output when empty). Ends the
// process with 139 "Error: Cannot generate picture from chart" when no
// picture comes out, 139 "Error: Cannot generate %s picture from chart"
// when the encoding fails, and through fcGenWriteResult's 121 and 122.
void fcGenWritePicture(FCGenCmdLine const& record, FCChartArea& area, FCData* data, ZBStringW const& name);

#endif
