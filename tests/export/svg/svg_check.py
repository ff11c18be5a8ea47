#!/usr/bin/python3
# Checks SVG documents with tools that share no code with the system: the XML
# parser of Python's standard library and rsvg-convert, which renders each
# document to a PNG that this program decodes with zlib.
#
# Input (standard input), one record per document: a line
# "DOC <byte count> <pixel list> <moment>" and then the bytes; the pixel list
# is "-" or x:y pairs joined by commas, in pixels of the view box; the moment
# is "start" (the document as written, which is what rsvg-convert draws: it
# plays no SMIL), "end" (the document once every animation has ended,
# drawn as end_state makes it) or "marks" (the document as written, checked
# but not drawn: its marks are reported instead).
# Output, one line per document: "doc <n> <problems>" where the problems are
# "ok" when there are none, then "smil=<count of SMIL elements>", and
# "pixels=" with the RGBA of each listed pixel as eight hex digits; for
# "marks", then "marks=" with every use and path drawn (outside defs and
# clip paths) whose transform, composed from the root down with every form
# a transform attribute takes (matrix, translate, scale, rotate, skewX,
# skewY), scales otherwise than the root's: its six numbers a,b,c,d,e,f
# joined by ";", in document order. A glyph's mark tells the size and the
# angle it is drawn at, however the writer split its transform.
import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib
import xml.etree.ElementTree as ET

SVG = '{http://www.w3.org/2000/svg}'
XLINK = '{http://www.w3.org/1999/xlink}href'
PATH_TEXT = re.compile(r'^[MmLlHhVvQq0-9+-]+$')
ID_TEXT = re.compile(r'^kc[0-9a-zA-Z]{1,5}$')
CLOCK = re.compile(r'^(0|[0-9]+m?s)$')
SMIL = ('set', 'animate', 'animateTransform')


def png_size(data):
    """Width and height from the IHDR chunk of a PNG."""
    if data[:8] != b'\x89PNG\r\n\x1a\n' or data[12:16] != b'IHDR':
        raise ValueError('not a PNG')
    return struct.unpack('>II', data[16:24])


def png_pixels(data):
    """Width, height and RGBA rows of an 8-bit RGBA or RGB PNG (rsvg-convert
    writes RGB when every pixel is opaque; its rows gain an alpha of 255)."""
    width, height = png_size(data)
    if data[24] != 8 or data[25] not in (2, 6) or data[28] != 0:
        raise ValueError('PNG is not 8-bit RGBA or RGB without interlace: %s' % data[24:29].hex())
    channels = 4 if data[25] == 6 else 3
    pos = 8
    idat = b''
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        if kind == b'IDAT':
            idat += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    # Each filter undone by a loop of its own over the row; Up, the most
    # common, as one addition of the rows taken as integers, each byte's
    # low seven bits added apart from its top bit so that no carry crosses
    # into the next byte.
    top = int.from_bytes(b'\x80' * stride, 'big')
    low = int.from_bytes(b'\x7f' * stride, 'big')
    rows = []
    previous = bytearray(stride)
    at = 0
    c = channels
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        if kind == 1:
            for i in range(c, stride):
                line[i] = (line[i] + line[i - c]) & 255
        elif kind == 2:
            a = int.from_bytes(line, 'big')
            b = int.from_bytes(previous, 'big')
            line = bytearray((((a & low) + (b & low)) ^ ((a ^ b) & top)).to_bytes(stride, 'big'))
        elif kind == 3:
            for i in range(min(c, stride)):
                line[i] = (line[i] + previous[i] // 2) & 255
            for i in range(c, stride):
                line[i] = (line[i] + (line[i - c] + previous[i]) // 2) & 255
        elif kind == 4:
            # Left and corner are 0 in the first pixel: the predictor is up.
            for i in range(min(c, stride)):
                line[i] = (line[i] + previous[i]) & 255
            for i in range(c, stride):
                left = line[i - c]
                up = previous[i]
                corner = previous[i - c]
                pa = up - corner if up >= corner else corner - up
                pb = left - corner if left >= corner else corner - left
                pc = left + up - 2 * corner
                if pc < 0:
                    pc = -pc
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 255
        previous = line
        if channels == 3:
            rgba = bytearray(b'\xff' * (4 * width))
            rgba[0::4] = line[0::3]
            rgba[1::4] = line[1::3]
            rgba[2::4] = line[2::3]
            line = rgba
        rows.append(line)
    return width, height, rows


def end_state(root):
    """The document as it stands once its animations have ended: each SMIL
    element that freezes leaves its last value on the element it animates,
    one that does not freeze leaves nothing (none adds to the base value,
    none repeats: the checks above hold them to that); the SMIL elements
    then go. Later elements win over earlier ones on the same attribute."""
    parents = {child: parent for parent in root.iter() for child in parent}
    for el in list(root.iter()):
        name = el.tag[len(SVG):] if el.tag.startswith(SVG) else el.tag
        if name not in SMIL:
            continue
        parent = parents[el]
        if el.get('fill') == 'freeze':
            value = el.get('to') if name == 'set' else (el.get('values') or el.get('to') or '').split(';')[-1]
            if name == 'animateTransform':
                value = '%s(%s)' % (el.get('type'), value)
            parent.set(el.get('attributeName'), value)
        parent.remove(el)
    return ET.tostring(root)


TRANSFORM = re.compile(r'(matrix|translate|scale|rotate|skewX|skewY)\s*\(([^)]*)\)')


def multiply(m, n):
    """The transform m after n: points go through n first."""
    a, b, c, d, e, f = m
    p, q, r, s, t, u = n
    return (a * p + c * q, b * p + d * q, a * r + c * s, b * r + d * s, a * t + c * u + e, b * t + d * u + f)


def parse_transform(text):
    """The matrix of a transform attribute, its parts applied right to left."""
    m = (1.0, 0.0, 0.0, 1.0, 0.0, 0.0)
    for name, args in TRANSFORM.findall(text or ''):
        v = [float(x) for x in re.split(r'[\s,]+', args.strip()) if x]
        if name == 'matrix':
            n = tuple(v)
        elif name == 'translate':
            n = (1.0, 0.0, 0.0, 1.0, v[0], v[1] if len(v) > 1 else 0.0)
        elif name == 'scale':
            n = (v[0], 0.0, 0.0, v[1] if len(v) > 1 else v[0], 0.0, 0.0)
        elif name == 'rotate':
            r = math.radians(v[0])
            n = (math.cos(r), math.sin(r), -math.sin(r), math.cos(r), 0.0, 0.0)
            if len(v) > 2:
                n = multiply(multiply((1.0, 0.0, 0.0, 1.0, v[1], v[2]), n), (1.0, 0.0, 0.0, 1.0, -v[1], -v[2]))
        elif name == 'skewX':
            n = (1.0, 0.0, math.tan(math.radians(v[0])), 1.0, 0.0, 0.0)
        else:
            n = (1.0, math.tan(math.radians(v[0])), 0.0, 1.0, 0.0, 0.0)
        m = multiply(m, n)
    return m


def marks(root):
    """The composed transforms of the uses and paths drawn whose linear part
    is other than the drawing's: the scale of the root's first group, at
    which the writer draws its shapes."""
    out = []
    unit = None
    for child in root:
        if child.tag == SVG + 'g':
            unit = parse_transform(child.get('transform'))[:4]
            break

    def walk(el, m):
        name = el.tag[len(SVG):] if el.tag.startswith(SVG) else el.tag
        if name in ('defs', 'clipPath', 'mask', 'symbol', 'pattern', 'linearGradient', 'radialGradient'):
            return
        m = multiply(m, parse_transform(el.get('transform')))
        if name in ('use', 'path') and (unit is None or any(abs(m[i] - unit[i]) > 1e-9 for i in range(4))):
            out.append(','.join('%.9g' % v for v in m))
        for child in el:
            walk(child, m)

    walk(root, (1.0, 0.0, 0.0, 1.0, 0.0, 0.0))
    return out


def check(data, pixels, work, moment='start'):
    problems = []
    smil = 0
    # A zlib stream of any level: deflate with a 32 KB window, and the
    # header's check bits.
    if len(data) >= 2 and data[0] == 0x78 and (data[0] * 256 + data[1]) % 31 == 0:
        try:
            text = zlib.decompress(data)
        except zlib.error:
            return ['bad zlib stream'], 0, []
        if b'\n' in text or b'\t' in text:
            problems.append('compressed text has line breaks or tabs')
    else:
        text = data
    try:
        root = ET.fromstring(text)
    except ET.ParseError as e:
        return ['parse: %s' % e], 0, []
    view = (root.get('viewBox') or '').split()
    if root.tag != SVG + 'svg' or len(view) != 4:
        return ['no svg root with a view box'], 0, []
    ids = {}
    refs = []
    for el in root.iter():
        name = el.tag[len(SVG):] if el.tag.startswith(SVG) else el.tag
        if el.get('id') is not None:
            ids[el.get('id')] = ids.get(el.get('id'), 0) + 1
            if not ID_TEXT.match(el.get('id')):
                problems.append('id %s' % el.get('id'))
        for key, value in el.attrib.items():
            refs += re.findall(r'url\(#([^)]*)\)', value)
            if key == XLINK and value.startswith('#'):
                refs.append(value[1:])
        if el.get('d') is not None and not PATH_TEXT.match(el.get('d')):
            problems.append('d %s' % el.get('d')[:40])
        if name in SMIL:
            smil += 1
            for key in ('begin', 'dur'):
                if not CLOCK.match(el.get(key) or ''):
                    problems.append('%s %s=%s' % (name, key, el.get(key)))
            if name != 'set' and el.get('fill') != 'freeze':
                problems.append('%s without fill freeze' % name)
            for key in ('repeatCount', 'repeatDur', 'additive', 'accumulate'):
                if el.get(key) is not None:
                    problems.append('%s %s' % (name, key))
            if el.get('attributeName') == 'd':
                for part in (el.get('values') or '').split(';'):
                    if not PATH_TEXT.match(part):
                        problems.append('animated d %s' % part[:40])
    problems += ['id %s defined %d times' % (i, n) for i, n in ids.items() if n != 1]
    problems += ['reference %s unresolved' % r for r in refs if r not in ids]
    if moment == 'marks':
        return problems, smil, marks(root)

    source = os.path.join(work, 'in.svg')
    picture = os.path.join(work, 'out.png')
    with open(source, 'wb') as f:
        f.write(end_state(root) if moment == 'end' else text)
    run = subprocess.run(['rsvg-convert', '-o', picture, source], capture_output=True)
    if run.returncode != 0 or run.stdout or run.stderr:
        problems.append('rsvg-convert: status %d %s' % (run.returncode, run.stderr.decode(errors='replace')[:200]))
        return problems, smil, []
    with open(picture, 'rb') as f:
        png = f.read()
    width, height = png_size(png)
    if (width, height) != (int(view[2]), int(view[3])):
        problems.append('png %dx%d for view box %s' % (width, height, ' '.join(view)))
    if not pixels:
        return problems, smil, []
    width, height, rows = png_pixels(png)
    colours = []
    for x, y in pixels:
        if 0 <= x < width and 0 <= y < height:
            colours.append(rows[y][4 * x:4 * x + 4].hex().upper())
        else:
            colours.append('outside')
    return problems, smil, colours


def main():
    data = sys.stdin.buffer.read()
    pos = 0
    n = 0
    out = []
    with tempfile.TemporaryDirectory() as work:
        while pos < len(data):
            end = data.index(b'\n', pos)
            _, size, wanted, moment = data[pos:end].decode().split(' ')
            document = data[end + 1:end + 1 + int(size)]
            pos = end + 1 + int(size)
            pixels = [] if wanted == '-' else [tuple(int(v) for v in p.split(':')) for p in wanted.split(',')]
            problems, smil, colours = check(document, pixels, work, moment)
            found = ' '.join('; '.join(problems).split()) if problems else 'ok'
            if moment == 'marks':
                out.append('doc %d %s smil=%d pixels= marks=%s' % (n, found, smil, ';'.join(colours)))
            else:
                out.append('doc %d %s smil=%d pixels=%s' % (n, found, smil, ','.join(colours)))
            n += 1
    print('\n'.join(out))


main()
