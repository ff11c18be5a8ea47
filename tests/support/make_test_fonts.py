#!/usr/bin/python3
"""Makes the font files the font tests need, with fontTools' FontBuilder.

    make_test_fonts.py DIRECTORY JSON

JSON is a list of files, each an object:
  {"file": "a.ttf", "faces": [FACE]}      a font file; a name ending in .ttc
                                          makes a collection of all the faces
  {"file": "b.ttf", "broken": true}       bytes that are no font
FACE is an object:
  "family"      family name (name ID 1) on the Windows (3, 1) and the
                Macintosh (1, 0) platform
  "style"       "Regular", "Bold", "Italic" or "Bold Italic": the subfamily
                name, OS/2 fsSelection bits 0 and 5 (6 for regular), head
                macStyle bits 0 and 1, and the weight class
  "names"       optional list of [nameID, platformID, encodingID, languageID,
                TEXT] records set after the standard ones (a record with the
                same four numbers is replaced); TEXT is a string, or
                {"hex": "0041 0072"} for raw record bytes
  "zeroHeight"  optional: hhea ascender, descender and line gap and the OS/2
                typo and win metrics all 0
  "unitsPerEm"  optional units per em (1000 when absent)
  "metrics"     optional [ascender, descender, lineGap] for hhea and the OS/2
                typo metrics (800, -200, 0 when absent)
  "glyphs"      optional list of glyphs added to (or replacing) the standard
                ones: {"code": C, "advance": A, "contours": [CONTOUR]} maps
                character code C to a glyph of advance width A whose
                contours are lists of [x, y, onCurve] points, kept exactly as
                given (a contour may hold a single point or control points
                only)

Every face holds the glyphs .notdef, space, A and B. Runs with
/usr/bin/python3, where python3-fonttools installs fontTools.
"""

import io
import json
import logging
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables import ttProgram
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphCoordinates
from fontTools.ttLib import TTFont
from fontTools.ttLib.ttCollection import TTCollection

UNITS_PER_EM = 1000
STYLES = {
    # style: (italic, bold)
    "Regular": (False, False),
    "Bold": (False, True),
    "Italic": (True, False),
    "Bold Italic": (True, True),
}


def box(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def empty():
    return TTGlyphPen(None).glyph()


def exact(contours):
    """A glyph of the points and on-curve flags exactly as listed."""
    if not contours:
        return empty()
    points, flags, ends = [], [], []
    for contour in contours:
        for x, y, on in contour:
            points.append((x, y))
            flags.append(1 if on else 0)
        ends.append(len(points) - 1)
    glyph = Glyph()
    glyph.numberOfContours = len(ends)
    glyph.coordinates = GlyphCoordinates(points)
    glyph.flags = bytearray(flags)
    glyph.endPtsOfContours = ends
    glyph.program = ttProgram.Program()
    glyph.program.fromBytecode(b"")
    return glyph


def record_text(text):
    if isinstance(text, dict):
        return bytes.fromhex(text["hex"])
    return text


def build_face(face):
    family = face["family"]
    style = face.get("style", "Regular")
    italic, bold = STYLES[style]
    zero = face.get("zeroHeight", False)

    fb = FontBuilder(face.get("unitsPerEm", UNITS_PER_EM), isTTF=True)
    order = [".notdef", "space", "A", "B"]
    cmap = {0x20: "space", 0x41: "A", 0x42: "B"}
    glyphs = {
        ".notdef": box(50, 0, 450, 700),
        "space": empty(),
        "A": box(100, 0, 500, 700),
        "B": box(100, 0, 550, 700),
    }
    metrics = {".notdef": (500, 50), "space": (250, 0), "A": (600, 100), "B": (650, 100)}
    for extra in face.get("glyphs", []):
        name = "g%d" % extra["code"]
        contours = extra.get("contours", [])
        order.append(name)
        cmap[extra["code"]] = name
        glyphs[name] = exact(contours)
        xs = [x for contour in contours for x, _, _ in contour]
        metrics[name] = (extra["advance"], min(xs) if xs else 0)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    ascent, descent, line_gap = face.get("metrics", (800, -200, 0))
    if zero:
        ascent, descent, line_gap = 0, 0, 0
    fb.setupHorizontalHeader(ascent=ascent, descent=descent, lineGap=line_gap)
    ps_name = (family + "-" + style).replace(" ", "")
    fb.setupNameTable(
        {
            "familyName": family,
            "styleName": style,
            "uniqueFontIdentifier": ps_name,
            "fullName": family + " " + style,
            "psName": ps_name,
        },
        windows=True,
        mac=True,
    )
    fs_selection = (1 if italic else 0) | (1 << 5 if bold else 0)
    if not italic and not bold:
        fs_selection |= 1 << 6
    fb.setupOS2(
        usWeightClass=700 if bold else 400,
        fsSelection=fs_selection,
        sTypoAscender=ascent,
        sTypoDescender=descent,
        sTypoLineGap=line_gap,
        usWinAscent=ascent,
        usWinDescent=-descent,
    )
    fb.setupPost()
    fb.font["head"].macStyle = (1 if bold else 0) | (2 if italic else 0)
    names = fb.font["name"]
    for name_id, platform, encoding, language, text in face.get("names", []):
        names.removeNames(nameID=name_id, platformID=platform, platEncID=encoding, langID=language)
        names.setName(record_text(text), name_id, platform, encoding, language)
    # Saved and read back: a collection is put together from compiled fonts.
    data = io.BytesIO()
    fb.save(data)
    data.seek(0)
    return TTFont(data)


def make_file(directory, description):
    path = os.path.join(directory, description["file"])
    if description.get("broken"):
        with open(path, "wb") as f:
            f.write(b"this file holds no font at all\n" * 4)
        return
    fonts = [build_face(face) for face in description["faces"]]
    if path.lower().endswith(".ttc"):
        collection = TTCollection()
        collection.fonts = fonts
        collection.save(path)
    else:
        fonts[0].save(path)


def main(argv):
    # Raw record bytes are wanted here; fontTools would warn about each.
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    if len(argv) != 3:
        sys.exit(__doc__)
    directory, text = argv[1], argv[2]
    for description in json.loads(text):
        make_file(directory, description)


if __name__ == "__main__":
    main(sys.argv)
