// Test helper: every SVG document that a test makes goes through
// svg_check.py, which parses it with Python's XML parser, checks its path
// texts, ids, references and SMIL timing, and renders it with rsvg-convert
// to a PNG of the view box's size, from which it reads the pixels asked for.
// rsvg-convert plays no SMIL: it draws the document as written, the start;
// asked for the end, the check first leaves every animation's frozen last
// value on the element it animates and draws that.
#ifndef KLV_TESTS_EXPORT_SVG_SVG_CHECK_H
#define KLV_TESTS_EXPORT_SVG_SVG_CHECK_H

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/python_run.h"

// One document to check and the pixels (x, y in view-box pixels) to read.
struct SvgToCheck {
    std::string bytes;
    std::vector<std::pair<int, int> > pixels;
    bool atEnd = false; // read the pixels once every animation has ended
    bool marks = false; // not drawn: its marks are read instead of pixels
};

// A use or path the document draws at another scale than its shapes (a
// glyph): its transform composed from the root, every form a transform
// attribute takes read, as SVG's matrix(a b c d e f) of view-box pixels.
struct SvgMark {
    double a, b, c, d, e, f;
};

// What the check found in one document.
struct SvgChecked {
    std::string problems; // "ok" when none
    int smil = 0;                          // set, animate and animateTransform elements
    std::vector<std::string> pixels;       // RGBA as eight hex digits, or "outside"
    std::vector<SvgMark> marks;            // in document order, where asked for
};

inline std::vector<SvgChecked> svgCheckAll(std::vector<SvgToCheck> const& documents)
{
    std::ifstream script(KLV_SVG_CHECK);
    std::string program((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
    std::string input;
    for (SvgToCheck const& d : documents) {
        std::string wanted;
        for (auto const& p : d.pixels)
            wanted += (wanted.empty() ? "" : ",") + std::to_string(p.first) + ":" + std::to_string(p.second);
        input += "DOC " + std::to_string(d.bytes.size()) + " " + (wanted.empty() ? "-" : wanted)
                 + (d.marks ? " marks\n" : d.atEnd ? " end\n" : " start\n") + d.bytes;
    }
    std::string output;
    bool ran = zbRunPython(program, input, &output);
    std::vector<SvgChecked> results(documents.size());
    // A document the report leaves out holds the report's start (the
    // marks make it megabytes long: no copy of it for each document).
    std::string const unreported = (ran ? "no report: " : "check failed: ") + output.substr(0, 2000);
    for (SvgChecked& r : results)
        r.problems = unreported;
    if (!ran)
        return results;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // doc <n> <problems> smil=<k> pixels=<list>[ marks=<list>]
        std::string marks;
        size_t marksAt = line.rfind(" marks=");
        if (marksAt != std::string::npos) {
            marks = line.substr(marksAt + 7);
            line.resize(marksAt);
        }
        size_t smilAt = line.rfind(" smil=");
        size_t pixelsAt = line.rfind(" pixels=");
        size_t numberEnd = line.find(' ', 4);
        if (line.compare(0, 4, "doc ") != 0 || smilAt == std::string::npos || pixelsAt == std::string::npos
            || numberEnd == std::string::npos)
            continue;
        size_t n = std::stoul(line.substr(4, numberEnd - 4));
        if (n >= results.size())
            continue;
        SvgChecked& r = results[n];
        r.problems = line.substr(numberEnd + 1, smilAt - numberEnd - 1);
        r.smil = std::stoi(line.substr(smilAt + 6, pixelsAt - smilAt - 6));
        std::istringstream colours(line.substr(pixelsAt + 8));
        std::string colour;
        while (std::getline(colours, colour, ','))
            r.pixels.push_back(colour);
        // Six numbers a mark, each ended by "," or by ";" after the sixth
        // (read in place: a document draws thousands of glyphs).
        char const* at = marks.c_str();
        while (*at) {
            double v[6];
            int read = 0;
            for (char* end = nullptr; read < 6; ++read, at = *end ? end + 1 : end) {
                v[read] = std::strtod(at, &end);
                if (end == at || (*end && *end != (read == 5 ? ';' : ',')))
                    break;
            }
            if (read < 6)
                break;
            r.marks.push_back(SvgMark{v[0], v[1], v[2], v[3], v[4], v[5]});
        }
    }
    return results;
}

inline SvgChecked svgCheck(std::string const& bytes, std::vector<std::pair<int, int> > const& pixels = {},
                           bool atEnd = false)
{
    return svgCheckAll({SvgToCheck{bytes, pixels, atEnd}})[0];
}

#endif
