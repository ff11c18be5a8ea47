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


def record_text(text):
    if isinstance(text, dict):
        return bytes.fromhex(text["hex"])
    return text


def build_face(face):
    family = face["family"]
    style = face.get("style", "Regular")
    italic, bold = STYLES[style]
    zero = face.get("zeroHeight", False)

    fb = FontBuilder(UNITS_PER_EM, isTTF=True)
    order = [".notdef", "space", "A", "B"]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x20: "space", 0x41: "A", 0x42: "B"})
    fb.setupGlyf({
        ".notdef": box(50, 0, 450, 700),
        "space": empty(),
        "A": box(100, 0, 500, 700),
        "B": box(100, 0, 550, 700),
    })
    fb.setupHorizontalMetrics({".notdef": (500, 50), "space": (250, 0), "A": (600, 100), "B": (650, 100)})
    ascent, descent = (0, 0) if zero else (800, -200)
    fb.setupHorizontalHeader(ascent=ascent, descent=descent, lineGap=0)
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
        sTypoLineGap=0,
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
