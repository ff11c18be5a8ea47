// Test helper: one chart drawn by independent renderers, and the
// comparison of their pixels with ours. rsvg-convert draws our SVG,
// pdftoppm our PDF (scripts/setup.sh installs both); libpng's own reader
// reads the PNGs they write and ours. Pictures are packed RGB rows, top
// row first.
//
//   RgbPicture ours = zbReadPngFile(dir.file("c.png"));
//   RgbPicture svg = zbRenderSvg(dir.file("c.svg"), ours.width, ours.height);
//   PixelDifference d = zbComparePictures(ours, svg);
//   EXPECT_LE(d.share(), 0.02) << d.report();
//
// Link the test with tests/media/picture_fixtures.cpp and libpng.
#ifndef KLV_TESTS_SUPPORT_RENDER_COMPARE_H
#define KLV_TESTS_SUPPORT_RENDER_COMPARE_H

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "media/picture_fixtures.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb; // width x height x 3 bytes, top row first
    std::string error;              // why there is no picture; empty when there is one

    bool ok() const { return error.empty() && width > 0 && height > 0; }
    // The pixel's red, green and blue.
    unsigned char const* at(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

// The text quoted for the shell: in single quotes, a single quote written
// as '\''.
inline std::string zbQuoteForShell(std::string const& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A PNG's bytes as RGB through libpng (transparent parts over white, as a
// page shows them).
inline RgbPicture zbReadPngBytes(std::string const& bytes)
{
    RgbPicture picture;
    ByteVec rgba;
    if (!libpngRead(ByteVec(bytes.begin(), bytes.end()), PNG_FORMAT_RGBA, &rgba, &picture.width, &picture.height)) {
        picture.error = "libpng cannot read it";
        return picture;
    }
    picture.rgb.resize(size_t(picture.width) * size_t(picture.height) * 3);
    for (size_t i = 0, j = 0; i + 3 < rgba.size(); i += 4, j += 3) {
        unsigned a = rgba[i + 3];
        for (int k = 0; k < 3; ++k)
            picture.rgb[j + size_t(k)] = static_cast<unsigned char>((rgba[i + size_t(k)] * a + 255 * (255 - a) + 127) / 255);
    }
    return picture;
}

inline RgbPicture zbReadPngFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RgbPicture picture = zbReadPngBytes(bytes);
    if (!picture.error.empty())
        picture.error = path + ": " + picture.error;
    return picture;
}

// The SVG file drawn by rsvg-convert at width x height pixels over white.
// The renderer must stay silent.
inline RgbPicture zbRenderSvg(std::string const& svgPath, int width, int height)
{
    ZBTempDir dir;
    std::string out = dir.file("svg.png");
    ZBCommandResult run = zbRunCommand("rsvg-convert -b white -w " + std::to_string(width) + " -h "
                                       + std::to_string(height) + " -o " + zbQuoteForShell(out) + " "
                                       + zbQuoteForShell(svgPath));
    if (!run.ran || run.status != 0 || !run.err.empty()) {
        RgbPicture failed;
        failed.error = "rsvg-convert: status " + std::to_string(run.status) + " " + run.err;
        return failed;
    }
    return zbReadPngFile(out);
}

// Page 1 of the PDF file drawn by pdftoppm, scaled to width x height
// pixels. The renderer must stay silent.
inline RgbPicture zbRenderPdf(std::string const& pdfPath, int width, int height)
{
    ZBTempDir dir;
    std::string stem = dir.file("page");
    ZBCommandResult run = zbRunCommand("pdftoppm -png -f 1 -l 1 -singlefile -scale-to-x " + std::to_string(width)
                                       + " -scale-to-y " + std::to_string(height) + " " + zbQuoteForShell(pdfPath)
                                       + " " + zbQuoteForShell(stem));
    if (!run.ran || run.status != 0 || !run.err.empty()) {
        RgbPicture failed;
        failed.error = "pdftoppm: status " + std::to_string(run.status) + " " + run.err;
        return failed;
    }
    return zbReadPngFile(stem + ".png");
}

// How two pictures of one size differ: the pixels where any channel
// differs by more than the threshold.
struct PixelDifference {
    size_t differing = 0;
    size_t total = 0;
    std::string first; // the first differing pixel, or why nothing was compared

    double share() const { return total ? double(differing) / double(total) : 1.0; }
    std::string report() const
    {
        return std::to_string(differing) + " of " + std::to_string(total) + " pixels differ; " + first;
    }
};

inline PixelDifference zbComparePictures(RgbPicture const& a, RgbPicture const& b, int threshold = 32)
{
    PixelDifference d;
    if (!a.ok() || !b.ok()) {
        d.first = "no picture: " + a.error + " " + b.error;
        return d;
    }
    if (a.width != b.width || a.height != b.height) {
        d.first = "sizes " + std::to_string(a.width) + "x" + std::to_string(a.height) + " and "
                  + std::to_string(b.width) + "x" + std::to_string(b.height);
        return d;
    }
    d.total = size_t(a.width) * size_t(a.height);
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            unsigned char const* p = a.at(x, y);
            unsigned char const* q = b.at(x, y);
            bool differs = false;
            for (int k = 0; k < 3; ++k)
                differs = differs || std::abs(int(p[k]) - int(q[k])) > threshold;
            if (!differs)
                continue;
            if (d.differing++ == 0)
                d.first = "first at (" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(p[0])
                          + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + " against "
                          + std::to_string(q[0]) + "," + std::to_string(q[1]) + "," + std::to_string(q[2]);
        }
    }
    return d;
}

// The pixels within tolerance of the colour in every channel.
inline size_t zbCountColour(RgbPicture const& picture, int red, int green, int blue, int tolerance = 8)
{
    size_t n = 0;
    for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3) {
        if (std::abs(int(picture.rgb[i]) - red) <= tolerance && std::abs(int(picture.rgb[i + 1]) - green) <= tolerance
            && std::abs(int(picture.rgb[i + 2]) - blue) <= tolerance)
            ++n;
    }
    return n;
}

// Writes the pictures as PNG files "<name>.png" into a new directory under
// TMPDIR (or /tmp) that outlives the test, for a failing comparison to be
// looked at; the directory, or why it could not be made.
inline std::string zbKeepPictures(std::vector<std::pair<std::string, RgbPicture const*>> const& pictures)
{
    char const* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/klv_pictures_XXXXXX";
    if (!mkdtemp(&pattern[0]))
        return "(no directory for the pictures)";
    for (auto const& named : pictures) {
        RgbPicture const* p = named.second;
        if (!p || !p->ok())
            continue;
        png_image image;
        memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(p->width);
        image.height = png_uint_32(p->height);
        image.format = PNG_FORMAT_RGB;
        std::string path = pattern + "/" + named.first + ".png";
        png_image_write_to_file(&image, path.c_str(), 0, p->rgb.data(), 0, nullptr);
        png_image_free(&image);
    }
    return pattern;
}

#endif
