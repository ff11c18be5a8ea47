#!/usr/bin/python3
"""Measures what a klvchart picture costs as its values and its size grow.

    scripts/measure_picture_cost.py [--program PATH] [--kinds KIND,...]
                                    [--values N,...] [--sizes WxH,...]
                                    [--data jumping|steady] [--format FORMAT]
                                    [--compress] [--repeat N] [--load N]

A picture (PNG, JPEG, BMP) is painted row by row, and each row visits the
outlines of every value that reaches it, so its cost grows with the values
times the rows they cross. Each kind (area and line unless --kinds names
others: column, column-rows, bar, pie, xy, bubble, stock) is drawn with its
bundled style (samples/<kind>.kcs) from generated data (the shapes that
scripts/measure_memory.py writes, a value being one cell) at every size
(default 640x480, 2000x1500, 4000x3000 and 8000x6000) and every count of
values (default 10000, 40000 and 160000), --repeat times each (default 3).
A line gives the least and the most CPU seconds (user and system) of the
repeats and the largest peak of resident memory in MB (1,000,000 bytes);
on a busy machine the least seconds are the ones to go by. After the counts
of one size comes what one value costs at that size: the difference of the
least seconds of the most and the fewest values, divided by the difference
of the counts (the fixed cost of a run, the program, its fonts and the
picture's pixels, drops out). The README's "Time and memory of large
pictures" holds its figures.

--data jumping (the default) gives every value at random between 1 and
1000, so that the line from one value to the next spans a third of their
range on average: noisy measurements, the dearest common data. --data
steady gives the memory runs' values, whose neighbours lie close: what
they cost shows how much less outlines that run along the plot take.
Documents (SVG, PDF) and movies cost the same at every size, but for
columns and bars narrower than a pixel, which every output draws pixel
column by pixel column: --format svg, pdf or swf measures those outputs
(the README's rows of 900,000 columns: --kinds column --values 900000),
and --compress has them compressed (--compress true: movies and SVG
documents; PDF streams are compressed either way).

CPU time grows with the machine's load. --load N measures under a load of
N busy processes besides the measured run: each draws another chart with
the same program in a loop (a line of 40,000 values at 4000 x 3000 as a
picture, a fresh process for each, as a server starts one per request)
until the measurements end. To load chosen cores alone, run the script
under taskset, which its runs and the busy processes inherit: on two cores,
`taskset -c 6,7 scripts/measure_picture_cost.py --load 4` is a load of
twice those cores. Each line ends with the machine's one-minute load
average as its runs ended.
"""

import argparse
import os
import shlex
import signal
import subprocess
import sys
import tempfile

import measure_memory

DEFAULT_KINDS = "area,line"
DEFAULT_VALUES = "10000,40000,160000"
DEFAULT_SIZES = "640x480,2000x1500,4000x3000,8000x6000"


def jumping_value(i, j):
    """Value j of record i, at random between 1 and 1000 (a fixed hash of i
    and j, so every run draws the same data)."""
    h = (i * 2654435761 + j * 40503 + 12345) & 0xFFFFFFFF
    h ^= h >> 13
    h = (h * 0x5BD1E995) & 0xFFFFFFFF
    h ^= h >> 15
    return h % 1000 + 1


def size_of(text):
    width, _, height = text.partition("x")
    return int(width), int(height)


def start_load(program, home, scratch, count):
    """Starts count busy processes, each drawing a line of 40,000 values at
    4000 x 3000 as a picture in a loop, a process for each chart, each loop
    in a process group of its own; returns them. They stay in the session
    of the measured runs, so that the scheduler shares the cores among all
    the processes alike, as among the charts of one server, rather than
    among sessions."""
    data = os.path.join(scratch, "load.txt")
    extra = measure_memory.write_data(data, "line", 40000, jumping_value)
    busy = []
    for k in range(count):
        args = [program, "--install-dir", home, "-s", measure_memory.style_of("line"), "--width", "4000", "--height",
                "3000", "-o", os.path.join(scratch, "load-%d.png" % k)] + measure_memory.UNBOUNDED + extra + [data]
        loop = "while :; do %s >/dev/null 2>&1; done" % " ".join(shlex.quote(arg) for arg in args)
        busy.append(subprocess.Popen(["/bin/sh", "-c", loop], process_group=0))
    return busy


def stop_load(busy):
    """Ends the busy processes and the chart each is drawing."""
    for process in busy:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", default=os.path.join(measure_memory.TOP, "build/release/src/app/klvchart"))
    parser.add_argument("--kinds", default=DEFAULT_KINDS)
    parser.add_argument("--values", default=DEFAULT_VALUES)
    parser.add_argument("--sizes", default=DEFAULT_SIZES)
    parser.add_argument("--data", choices=["jumping", "steady"], default="jumping")
    parser.add_argument("--format", default="png")
    parser.add_argument("--compress", action="store_true")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--load", type=int, default=0)
    options = parser.parse_args()
    program = os.path.abspath(options.program)
    if not os.access(program, os.X_OK):
        sys.exit("measure_picture_cost: no program at %s (make builds it)" % program)
    env_home = os.path.dirname(program)
    value = jumping_value if options.data == "jumping" else measure_memory.steady_value
    counts = sorted(int(v) for v in options.values.split(","))

    print("%-11s %-7s %8s %11s %14s %9s %6s" % ("kind", "data", "values", "size", "CPU seconds", "peak MB", "load"))
    with tempfile.TemporaryDirectory() as scratch:
        busy = start_load(program, env_home, scratch, options.load)
        try:
            measure(options, program, env_home, value, counts, scratch)
        finally:
            stop_load(busy)


def measure(options, program, env_home, value, counts, scratch):
    """Measures every kind, size and count of values, printing a line for
    each."""
    for kind in options.kinds.split(","):
        files = {}
        for count in counts:
            files[count] = os.path.join(scratch, "%s-%d.txt" % (kind, count))
            extra = measure_memory.write_data(files[count], kind, count, value)
        for size in options.sizes.split(","):
            width, height = size_of(size)
            least = {}
            for count in counts:
                args = ["--install-dir", env_home, "-s", measure_memory.style_of(kind), "--width", str(width),
                        "--height", str(height), "-o", os.path.join(scratch, "chart." + options.format)]
                args += measure_memory.UNBOUNDED
                if options.compress:
                    args += ["--compress", "true"]
                args += extra + [files[count]]
                seconds = []
                peak = 0
                problem = ""
                for _ in range(options.repeat):
                    usage, _, problem = measure_memory.run_once(program, args)
                    if usage is None:
                        break
                    seconds.append(usage.ru_utime + usage.ru_stime)
                    peak = max(peak, usage.ru_maxrss)
                if problem:
                    print("%-11s %-7s %8d %11s %14s %9s  %s" % (kind, options.data, count, size, "n/a", "n/a",
                                                              problem[:90]))
                    continue
                least[count] = min(seconds)
                print("%-11s %-7s %8d %11s %6.2f-%-7.2f %9.0f %6.1f" % (kind, options.data, count, size,
                                                                      min(seconds), max(seconds),
                                                                      peak * 1024 / 1e6, os.getloadavg()[0]))
                sys.stdout.flush()
            if counts[0] in least and counts[-1] in least and counts[-1] > counts[0]:
                per_value = (least[counts[-1]] - least[counts[0]]) / (counts[-1] - counts[0])
                print("%-11s %-7s %8s %11s %.1f us per value" % (kind, options.data, "", size, per_value * 1e6))
                sys.stdout.flush()


if __name__ == "__main__":
    main()
