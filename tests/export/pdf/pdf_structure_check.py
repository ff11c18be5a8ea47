#!/usr/bin/python3
# Reads a PDF file from standard input and checks its frame from the public
# file format alone: the header, the cross-reference table reached through
# startxref, every in-use entry pointing at "N 0 obj", the trailer and the
# end marker. Prints one summary line per fact, or "error: ..." and exits 1.
import re
import sys


def fail(message):
    print("error: " + message)
    sys.exit(1)


data = sys.stdin.buffer.read()

header = data[:15]
if not re.fullmatch(rb"%PDF-\d\.\d\n%[\x80-\xff]{4}\n", header):
    fail("header %r" % header)
print("version " + data[5:8].decode())

if not data.endswith(b"%%EOF"):
    fail("file does not end with %%EOF")
tail = re.search(rb"\nstartxref\n(\d+)\n%%EOF$", data)
if not tail:
    fail("no startxref before the end")
xref = int(tail.group(1))
if data[xref:xref + 5] != b"xref\n":
    fail("startxref %d does not point at the table" % xref)

at = xref + 5
subsections = []
entries = {}
while True:
    line = re.match(rb"(\d+) (\d+)\n", data[at:])
    if not line:
        break
    first, count = int(line.group(1)), int(line.group(2))
    subsections.append("%d %d" % (first, count))
    at += len(line.group(0))
    for number in range(first, first + count):
        entry = data[at:at + 20]
        match = re.fullmatch(rb"(\d{10}) (\d{5}) ([nf]) \n", entry)
        if not match:
            fail("entry %d is not 20 bytes of the entry form: %r" % (number, entry))
        entries[number] = (int(match.group(1)), int(match.group(2)), match.group(3))
        at += 20
print("subsections " + ", ".join(subsections))

if entries.get(0) != (0, 65535, b"f"):
    fail("object 0 is not the free head")
for number, (offset, generation, kind) in sorted(entries.items()):
    if kind != b"n":
        continue
    if generation != 0:
        fail("object %d has generation %d" % (number, generation))
    marker = b"%d 0 obj\n" % number
    if data[offset:offset + len(marker)] != marker:
        fail("entry %d points at %r" % (number, data[offset:offset + 12]))
# Every object in the file is in the table: each "endobj" closes one entry.
written = sum(1 for (_, _, kind) in entries.values() if kind == b"n")
if data.count(b"\nendobj\n") != written:
    fail("%d objects in the file, %d in the table" % (data.count(b"\nendobj\n"), written))
print("objects " + " ".join(str(n) for n in sorted(entries) if entries[n][2] == b"n"))

if data[at:at + 10] != b"trailer\n<<":
    fail("no trailer after the table")
trailer = data[at + 8:tail.start()]
size = re.search(rb"/Size (\d+)\n", trailer)
if not size:
    fail("no /Size")
largest = max(entries)
if int(size.group(1)) <= largest:
    fail("/Size %s not above object %d" % (size.group(1).decode(), largest))
print("size " + size.group(1).decode())
if not re.search(rb"/Root 1 0 R\n", trailer):
    fail("no /Root 1 0 R")
info = re.search(rb"/Info (\d+) 0 R\n", trailer)
print("info " + (info.group(1).decode() if info else "none"))
ident = re.search(rb"/ID \[\(([0-9A-F]{16,32})\) \(([0-9A-F]{16,32})\)\]\n", trailer)
if not ident or ident.group(1) != ident.group(2):
    fail("no /ID of two equal identifiers")
print("ok")
