#!/usr/bin/python3
"""Measures the memory a klvchart run takes per value, by chart kind or style and by format.

    scripts/measure_memory.py [--program PATH] [--values N] [--movie-values N]
                              [--kinds KIND,...] [--styles STYLE,...|all]
                              [--formats FORMAT,...]
                              [--series N | --empty N | --categories N]

Each kind is drawn with its bundled style (samples/<kind>.kcs) at 640 x 480
from generated data, twice: with the full number of values and with a fifth
of them. The peak resident memory of each run comes from the kernel's count
for the finished child process (wait4, ru_maxrss), so it holds everything
the run touched: the data, the chart's scene and the output being made. The
cost of one value is the difference of the two peaks divided by the
difference of the value counts; the fixed cost of a run (the program, its
fonts, the style, the picture's pixels) drops out. A line is "n/a" when a
run failed, with the program's message.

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

Two more kinds are measured only when --kinds names them, each a line of
one series drawn with the line style:
  line-column              values lines of one value under a title line
                           (-sc): a row of the table per value;
  line-row                 the same values in one line after the title
                           (without -sc).

With --styles the rows are bundled styles instead (samples/<style>.kcs,
"all" for every one), each drawn from the data of the kind it draws: the
word before its first dash (column-labels: column), a ring from a pie's
data, combination and annotations from a column chart's.

Everything is measured with --values values (default 100000), but a movie
holds at most 65535 objects: a movie that the program refuses for that
(those that draw an object per value: pies, points, bubbles, a button or
an error bar per value) is measured with --movie-values values (default
12000) instead. Line and area movies, whose lines are a few paths however
many values they pass through, and column, bar and stock movies, whose
boxes and days narrower than a pixel are drawn pixel by pixel, take all
the values.
Run it again with --values 1000000 --kinds line,area for the sizes that
lines and areas grow to.

With --series N the cost of a series is measured instead: each kind is
drawn from a table of N series of two values (read without -sc: a line per
series, two for an XY series and three for a bubble series; every series
with its style, its legend entry and its shapes) and of a fifth of them,
and the difference of the peaks and of the CPU seconds (user and system)
are divided by the difference of the series counts (KB/series and
ms/series).

With --empty N the cost of a value that no cell gives (an empty cell, or
one a short line lacks, which the chart holds as a missing value): each
kind is drawn from a table of 100 series (in rows, as above) over some N /
100 categories, each series giving its first value only, and from one of a
fifth of the empty values; the differences are divided by the difference of
the empty values (KB/empty and us/empty, microseconds).

With --categories N the cost of a category that only the program names
(the category title line it numbers when the table has none): each kind is
drawn from one series (in rows, as above) that gives its first value only
over N categories, one line of delimiters, and from one of a fifth of
them; the differences are divided by the difference of the categories
(KB/category and us/category). Each category also holds one empty value.

The program refuses a table whose series and empty values would take the
run past its bounds; such a row is "n/a" with the program's message.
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
# The kinds measured only when --kinds names them, and their styles.
LAYOUT_KINDS = {"line-column": "line", "line-row": "line"}
# Bundled styles whose kind is not the word before their first dash.
STYLE_KINDS = {"ring": "pie", "combination": "column", "annotations": "column"}
# The program's refusal of a movie past its objects.
TOO_MANY_OBJECTS = "more than 65535 objects"


# Options that set the chart budget far beyond what the measured charts
# take, so that the measurements see each chart whole.
UNBOUNDED = ["--memory-budget", "1000000", "--time-budget", "100000"]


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
        elif kind == "line-column":
            out.write("Values\n")
            for i in range(count):
                out.write("%d\n" % value(i, 0))
        elif kind == "line-row":
            out.write("Values")
            for i in range(count):
                out.write(";%d" % value(i, 0))
            out.write("\n")
        elif kind == "stock":
            out.write("Day;Open;High;Low;Close\n")
            for i in range(count):
                base = 100 + value(i, 5)
                out.write("d%d;%d;%d;%d;%d\n" % (i, base, base + 4, base - 3, base + (i % 5) - 2))
        else:
            out.write("Category;North;South;West\n")
            for i in range(max(1, count // 3)):
                out.write("c%d;%d;%d;%d\n" % (i, value(i, 0), value(i, 1), value(i, 2)))
    return [] if kind in ("column-rows", "line-row") else ["-sc"]


# Lines of one series read in rows, by kind (one for the others).
SERIES_LINES = {"xy": 2, "bubble": 3}


def write_series(path, kind, count):
    """A table of count series of two values each, read in rows: a line
    per series, an XY series an X and a Y line, a bubble series an X, a Y
    and a size line."""
    with open(path, "w") as out:
        out.write("s;a;b\n")
        for i in range(count):
            for j in range(SERIES_LINES.get(kind, 1)):
                out.write("S%d;%d;%d\n" % (i, 1 + (i + j) % 97, 1 + (i + 2 * j) % 89))


def write_empty(path, kind, count):
    """A table of 100 series (in rows, as write_series lays them) over
    categories enough for about count empty values, each line giving its
    first value only; returns the empty values."""
    lines = 100 * SERIES_LINES.get(kind, 1)
    empty = count // lines
    with open(path, "w") as out:
        out.write("s;" + ";".join("c%d" % j for j in range(empty + 1)) + "\n")
        for i in range(lines):
            out.write("S%d;%d\n" % (i, 1 + i % 97))
    return lines * empty


def write_categories(path, kind, count):
    """One series (in rows, as write_series lays it) giving its first value
    over count categories, with no category titles; returns the
    categories."""
    with open(path, "w") as out:
        for j in range(SERIES_LINES.get(kind, 1)):
            out.write("S%d;1%s\n" % (j, ";" * (count - 1)))
    return count


def style_of(kind):
    style = "column" if kind == "column-rows" else LAYOUT_KINDS.get(kind, kind)
    return os.path.join(TOP, "samples", style + ".kcs")


def bundled_styles():
    return sorted(name[:-4] for name in os.listdir(os.path.join(TOP, "samples")) if name.endswith(".kcs"))


def kind_of_style(style):
    """The kind whose data a bundled style is drawn from."""
    return STYLE_KINDS.get(style, style.split("-")[0])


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
    """The peak resident memory of one run in KiB (None when it failed), its
    seconds of wall time, its CPU seconds and its error text."""
    usage, seconds, message = run_once(program, args)
    if not usage:
        return None, seconds, 0.0, message
    return usage.ru_maxrss, seconds, usage.ru_utime + usage.ru_stime, message


def measure(program, home, scratch, kind, style, fmt, large, shape="values"):
    """Runs a fifth of large values (series, empty values: shape) and large
    ones; the two peaks in KiB, the two runs' CPU seconds and their counts
    (fewer when a run failed), the last run's seconds and its error text."""
    peaks = []
    cpu = []
    counts = []
    seconds = 0.0
    problem = ""
    for count in (large // 5, large):
        data = os.path.join(scratch, "data.txt")
        extra = []
        if shape == "series":
            write_series(data, kind, count)
        elif shape == "empty":
            count = write_empty(data, kind, count)
        elif shape == "categories":
            count = write_categories(data, kind, count)
        else:
            extra = write_data(data, kind, count)
        # What a chart costs is measured whole: the chart budget is set far
        # beyond it.
        args = ["--install-dir", home, "-s", style, "--width", "640", "--height", "480",
                "-o", os.path.join(scratch, "chart." + fmt)] + UNBOUNDED + extra + [data]
        peak, seconds, used, problem = peak_kb(program, args)
        if peak is None:
            break
        peaks.append(peak)
        cpu.append(used)
        counts.append(count)
    return peaks, cpu, counts, seconds, problem


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", default=os.path.join(TOP, "build/release/src/app/klvchart"))
    parser.add_argument("--values", type=int, default=100000)
    parser.add_argument("--movie-values", type=int, default=12000)
    parser.add_argument("--kinds", default=",".join(KINDS))
    parser.add_argument("--styles", default="")
    parser.add_argument("--formats", default=",".join(FORMATS))
    parser.add_argument("--series", type=int, default=0)
    parser.add_argument("--empty", type=int, default=0)
    parser.add_argument("--categories", type=int, default=0)
    options = parser.parse_args()
    program = os.path.abspath(options.program)
    if not os.access(program, os.X_OK):
        sys.exit("measure_memory: no program at %s (make builds it)" % program)
    env_home = os.path.dirname(program)

    # (label, data kind, style file) of each row.
    rows = []
    if options.styles:
        names = bundled_styles() if options.styles == "all" else options.styles.split(",")
        for name in names:
            path = os.path.join(TOP, "samples", name + ".kcs")
            if not os.path.isfile(path) or kind_of_style(name) not in KINDS:
                sys.exit("measure_memory: %s is no bundled style (samples/*.kcs)" % name)
            rows.append((name, kind_of_style(name), path))
    else:
        rows = [(kind, kind, style_of(kind)) for kind in options.kinds.split(",")]

    label_width = max([12] + [len(row[0]) for row in rows])
    # What is counted, its unit of memory and of CPU time (None: not shown)
    # with the time's factor from seconds.
    shape, counted, unit, time_unit, time_factor = "values", "values", "KB/value", None, 0
    if options.series:
        shape, counted, unit, time_unit, time_factor = "series", "series", "KB/series", "ms/series", 1e3
    elif options.empty:
        shape, counted, unit, time_unit, time_factor = "empty", "empty", "KB/empty", "us/empty", 1e6
    elif options.categories:
        shape, counted, unit, time_unit, time_factor = "categories", "categories", "KB/categ", "us/categ", 1e6
    heading = "%-*s %-4s %8s %10s %10s %9s" % (label_width, "chart", "fmt", counted, "peak MiB", unit, "seconds")
    print(heading + ("  %9s" % time_unit if time_unit else ""))
    with tempfile.TemporaryDirectory() as scratch:
        for label, kind, style in rows:
            for fmt in options.formats.split(","):
                large = options.series or options.empty or options.categories or options.values
                peaks, cpu, counts, seconds, problem = measure(program, env_home, scratch, kind, style, fmt, large,
                                                               shape)
                if len(peaks) < 2 and fmt == "swf" and TOO_MANY_OBJECTS in problem and shape == "values":
                    large = options.movie_values
                    peaks, cpu, counts, seconds, problem = measure(program, env_home, scratch, kind, style, fmt,
                                                                   large)
                if len(peaks) < 2:
                    print("%-*s %-4s %8d %10s %10s %9s  %s" % (label_width, label, fmt, large, "n/a", "n/a", "",
                                                               problem[:90]))
                    continue
                # ru_maxrss is in KiB; a kilobyte here is 1000 bytes.
                per_value = (peaks[1] - peaks[0]) * 1024.0 / (counts[1] - counts[0]) / 1000.0
                row = "%-*s %-4s %8d %10.0f %10.2f %9.1f" % (label_width, label, fmt, counts[1],
                                                              peaks[1] / 1024.0, per_value, seconds)
                if time_unit:
                    row += "  %9.3f" % ((cpu[1] - cpu[0]) * time_factor / (counts[1] - counts[0]))
                print(row)
                sys.stdout.flush()


if __name__ == "__main__":
    main()
