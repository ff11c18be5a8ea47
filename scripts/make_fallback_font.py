#!/usr/bin/python3
"""Makes the fallback font family ReplFontSans that ships with klvchart.

    make_fallback_font.py SOURCE.ttf SOURCE-COPYRIGHT OUTPUT.ttf OUTPUT-LICENSE

SOURCE.ttf is Liberation Sans Regular (Debian package fonts-liberation2),
which has the metrics of the default face "Arial". Its licence reserves the
name "Liberation" and asks that a modified font carry another one, so every
font-name record that carries it (family, unique id, full name, PostScript
name and the typographic and WWS family names, on every platform) is renamed
to ReplFontSans. The copyright notice and every other record stay as they
are. OUTPUT-LICENSE receives the copyright lines and the licence text of the
"Files: *" paragraph of the Debian copyright file SOURCE-COPYRIGHT.

Runs with /usr/bin/python3, where python3-fonttools installs fontTools.
"""

import sys

from fontTools.ttLib import TTFont

FAMILY = "ReplFontSans"
RESERVED = "Liberation"
# Family, unique id, full name, PostScript name, typographic family,
# typographic subfamily, WWS family.
RENAMED_IDS = (1, 3, 4, 6, 16, 17, 21)


def renamed(text):
    # "Liberation Sans" and "LiberationSans" become the new family; any other
    # mention of the reserved name is replaced on its own.
    for old in ("Liberation Sans", "LiberationSans", RESERVED):
        text = text.replace(old, FAMILY)
    return text


def rename_font(source, output):
    font = TTFont(source)
    names = font["name"]
    for record in names.names:
        if record.nameID not in RENAMED_IDS:
            continue
        text = record.toUnicode()
        if RESERVED in text:
            record.string = renamed(text)
    left = [r for r in names.names if r.nameID in RENAMED_IDS and RESERVED in r.toUnicode()]
    if left:
        sys.exit("make_fallback_font: name records still carry the reserved name")
    font.save(output)


def licence_text(copyright_file):
    """The copyright lines and the licence of the 'Files: *' paragraph."""
    with open(copyright_file, encoding="utf-8") as f:
        paragraphs = f.read().split("\n\n")
    for paragraph in paragraphs:
        lines = paragraph.split("\n")
        if lines and lines[0].strip() == "Files: *":
            break
    else:
        sys.exit("make_fallback_font: no 'Files: *' paragraph in " + copyright_file)
    out = []
    for line in lines[1:]:
        if line.startswith("Copyright:"):
            out.append("Copyright:")
            rest = line[len("Copyright:"):].strip()
            if rest:
                out.append(rest)
        elif line.startswith("License:"):
            out.append("")
            out.append("License: " + line[len("License:"):].strip())
        elif line.startswith(" "):
            body = line[1:]
            out.append("" if body == "." else body)
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    source, copyright_file, output, licence = argv[1:]
    rename_font(source, output)
    header = (
        FAMILY + " is Liberation Sans Regular with its font names changed to "
        + FAMILY + ",\nas its licence asks of a modified version. Its copyright "
        "and licence follow.\n\n"
    )
    with open(licence, "w", encoding="utf-8") as f:
        f.write(header + licence_text(copyright_file))


if __name__ == "__main__":
    main(sys.argv)
