#!/usr/bin/python3
"""Measures the memory a klvchart run takes per value, by chart kind and format.

    scripts/measure_memory.py [--program PATH] [--values N] [--movie-values N]
                              [--kinds KIND,...] [--formats FORMAT,...]

Each kind is drawn with its bundled style (samples/<kind>.kcs) at 640 x 480
from generated data, twice: with the full number of values and with a fifth
of them. The peak resident memory of each run comes from the kernel's count
for the finished child process (wait4, ru_maxrss), so it holds everything
the run touched: the data, the chart's scene and the output being made. The
cost of one value is the difference of the two peaks divided by the
difference of the value counts; the fixed cost of a run (the program, its
fonts, the style, the picture's pixels) drops out. A line is "n/a" when a
run failed, most often a movie past its 65535 objects, with the program's
message.

The data, all read with -sc (series in columns):
  column, bar, line, area  three series of values/3 categories each: a value
                           is one cell;
  column-rows              the same file without -sc: every line of three
                           values becomes a series of its own (legend entry
                           and series style included);
  pie                      one series of values slices;
  xy                       one series of values x;y points;
  bubble                   one series of values x;y;size bubbles;
  stock                    values days of open, high, low and close.

Movies hold at most 65535 objects, so the movies of the kinds that draw an
object per value (all but line, area, column and bar) are measured with
--movie-values values (default 12000); line and area movies, whose lines
are a few paths however many values they pass through, column and bar
movies, whose boxes narrower than a pixel are drawn pixel by pixel, and
all pictures and documents are measured with --values (default 100000). Run it again with --values 1000000
--kinds line,area for the sizes that lines and areas grow to.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KINDS = ["column", "column-rows", "bar", "line", "area", "pie", "xy", "bubble", "stock"]
FORMATS = ["png", "svg", "pdf", "swf"]
# Kinds whose movies draw each series as a few shapes, or each pixel column
# of crowded boxes as one, not an object per value.
FEW_OBJECT_KINDS = ["line", "area", "column", "column-rows", "bar"]


def steady_value(i, j):
    """Value j of record i as the memory runs draw it: climbs of a few dozen
    steps that start again, so that neighbours lie close (see write_data)."""
    return (i % 97 + 1, i % 89 + 2, i % 83 + 3, (i * 37) % 101, i % 97 + 1, i % 50)[j]


def write_data(path, kind, count, value=steady_value):
    """A data file of count values for kind; returns the extra options.

    value(i, j) gives value j of record i: j 0 to 2 the three series of
    column, bar, line and area data, 3 the y of an XY point or bubble, 4 the
    units of a pie slice, 5 a stock day's open price above 100."""
    with open(path, "w") as out:
        if kind == "pie":
            out.write("Product;Units\n")
            for i in range(count):
                out.write("p%d;%d\n" % (i, value(i, 4)))
        elif kind == "xy":
            out.write("Series X;Series\n")
            for i in range(count):
                out.write("%d;%d\n" % (i, value(i, 3)))
        elif kind == "bubble":
            out.write("Series X;Series;Size\n")
            for i in range(count):
                out.write("%d;%d;%d\n" % (i, value(i, 3), i % 7 + 1))
        elif kind == "stock":
            out.write("Day;Open;High;Low;Close\n")
            for i in range(count):
                base = 100 + value(i, 5)
                out.write("d%d;%d;%d;%d;%d\n" % (i, base, base + 4, base - 3, base + (i % 5) - 2))
        else:
            out.write("Category;North;South;West\n")
            for i in range(max(1, count // 3)):
                out.write("c%d;%d;%d;%d\n" % (i, value(i, 0), value(i, 1), value(i, 2)))
    return [] if kind == "column-rows" else ["-sc"]


def style_of(kind):
    return os.path.join(TOP, "samples", ("column" if kind == "column-rows" else kind) + ".kcs")


def run_once(program, args):
    """One run: its resource usage (None when it failed), its seconds of
    wall time and its error text."""
    start = time.monotonic()
    child = subprocess.Popen([program] + args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    message = child.stderr.read().decode("utf-8", "replace").strip()
    child.stderr.close()
    seconds = time.monotonic() - start
    if status != 0:
        return None, seconds, message or "exit status %d" % (status >> 8)
    return usage, seconds, ""


def peak_kb(program, args):
    """The peak resident memory of one run in KiB, its seconds and its error text."""
    usage, seconds, message = run_once(program, args)
    return (usage.ru_maxrss if usage else None), seconds, message


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", default=os.path.join(TOP, "build/release/src/app/klvchart"))
    parser.add_argument("--values", type=int, default=100000)
    parser.add_argument("--movie-values", type=int, default=12000)
    parser.add_argument("--kinds", default=",".join(KINDS))
    parser.add_argument("--formats", default=",".join(FORMATS))
    options = parser.parse_args()
    program = os.path.abspath(options.program)
    if not os.access(program, os.X_OK):
        sys.exit("measure_memory: no program at %s (make builds it)" % program)
    env_home = os.path.dirname(program)

    print("%-12s %-4s %8s %10s %10s %9s" % ("kind", "fmt", "values", "peak MiB", "KB/value", "seconds"))
    with tempfile.TemporaryDirectory() as scratch:
        for kind in options.kinds.split(","):
            for fmt in options.formats.split(","):
                large = options.movie_values if fmt == "swf" and kind not in FEW_OBJECT_KINDS else options.values
                small = large // 5
                peaks = []
                seconds = 0.0
                problem = ""
                for count in (small, large):
                    data = os.path.join(scratch, "data.txt")
                    extra = write_data(data, kind, count)
                    args = ["--install-dir", env_home, "-s", style_of(kind), "--width", "640", "--height", "480",
                            "-o", os.path.join(scratch, "chart." + fmt)] + extra + [data]
                    peak, took, problem = peak_kb(program, args)
                    seconds = took
                    if peak is None:
                        break
                    peaks.append(peak)
                if len(peaks) < 2:
                    print("%-12s %-4s %8d %10s %10s %9s  %s" % (kind, fmt, large, "n/a", "n/a", "", problem[:90]))
                    continue
                # ru_maxrss is in KiB; a kilobyte here is 1000 bytes.
                per_value = (peaks[1] - peaks[0]) * 1024.0 / (large - small) / 1000.0
                print("%-12s %-4s %8d %10.0f %10.2f %9.1f" % (kind, fmt, large, peaks[1] / 1024.0, per_value, seconds))
                sys.stdout.flush()


if __name__ == "__main__":
    main()
