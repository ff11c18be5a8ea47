#!/usr/bin/python3
"""Measures a long-lived batch worker's repeated exports: CPU time and page faults per export.

    scripts/measure_worker.py [--program PATH] [--compare PATH] [--runs N] [--batches NAME,...]

Each batch loads the bundled column style, sets its data and size, then
exports the same chart again and again in one `klvchart -int` process:

  svg60k     the default budget: 10 column SVG documents of 60,000 values at
             640 x 480, each written with ExportAsFile;
  svg200k    the default budget: 20 SVG documents of 200,000 values;
  swf200k    the default budget: 10 movies of 200,000 values;
  png1500    --memory-budget 40: 200 PNG pictures of the sales sample at
             1500 x 1000 through the output cache (UseCache), the title one
             of 100, so that half the exports find their chart cached;
  pic3000    --memory-budget 200: 60 pictures of the sales sample at
             3000 x 2000, PNG and JPEG in turn.

Each batch runs with no export, with one and with all of them, each --runs
times (default 3); a run's CPU time (user and system) and page faults (minor
and major) come from the kernel's count for the finished child (wait4). The
first export's cost is the run with one less the run with none; a later
export's is the run with all less the run with one, divided by the exports
after the first. The medians of the runs are printed, for the program and,
with --compare, for another build of it on the same batches (an earlier
commit built elsewhere), with the ratio of the whole batches' CPU times.

Then what a worker holds (the batch "held"), the peak of its resident
memory as the kernel counts it for the finished child (wait4's maxrss, in
megabytes of 1,000,000 bytes), the median of the runs:

  values     10 MB of SetSeriesYValuesFromString: 10,000,000 bytes of
             values from 1 to 999 set as one series, at the default budget;
  export     the same, then a PNG of those values exported with
             ExportAsFile, which needs more than the default budget and
             ends with its error.
"""
import argparse
import os
import random
import shutil
import statistics
import sys
import tempfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_PROGRAM = os.path.join(SOURCE, "build", "release", "src", "app", "klvchart")


def write_values(path, count):
    """Two lines: the categories 0 .. count-1 after "x", and count values from 1 to 999 after "S"."""
    rng = random.Random(count)
    with open(path, "w") as f:
        f.write("x;" + ";".join(str(i) for i in range(count)) + "\n")
        f.write("S;" + ";".join(str(rng.randint(1, 999)) for _ in range(count)) + "\n")


def batches(work):
    column = os.path.join(SOURCE, "samples", "column.kcs")
    sales = os.path.join(SOURCE, "samples", "sales.txt")
    out = os.path.join(work, "out")

    def large(values, fmt, exports):
        data = os.path.join(work, "t%d.txt" % values)
        if not os.path.exists(data):
            write_values(data, values)
        setup = ["2", column, "4", "640", "6", "480", "52", fmt, "26", data, "0", "1", "1"]
        return [], setup, [["56", out + "." + fmt] for _ in range(exports)]

    def cached():
        setup = ["57", os.path.join(work, "www"), "65", "1", "2", column, "26", sales, "1", "1", "1",
                 "4", "1500", "6", "1000", "52", "png"]
        return (["--memory-budget", "40"], setup,
                [["18", "T%d" % (k % 100), "56", out + ".png"] for k in range(200)])

    def pictures():
        setup = ["2", column, "26", sales, "1", "1", "1", "4", "3000", "6", "2000"]
        exports = []
        for k in range(60):
            fmt = "png" if k % 2 == 0 else "jpg"
            exports.append(["52", fmt, "56", out + "." + fmt])
        return ["--memory-budget", "200"], setup, exports

    return {
        "svg60k": lambda: large(60000, "svg", 10),
        "svg200k": lambda: large(200000, "svg", 20),
        "swf200k": lambda: large(200000, "swf", 10),
        "png1500": cached,
        "pic3000": pictures,
    }


def write_series(path, size):
    """The requests of SetSeriesYValuesFromString for series 0: size bytes of values from 1 to 999."""
    rng = random.Random(size)
    values = []
    length = 0
    while length < size:
        value = str(rng.randint(1, 999))
        values.append(value)
        length += len(value) + 1
    text = ";".join(values)[:size]
    with open(path, "w") as f:
        f.write("41\n0\n" + text.rstrip(";") + "\n")


def held_lines(work, export):
    """The batch of the held figures: the values, then, when export, a PNG of them."""
    path = os.path.join(work, "held10m.txt")
    if not os.path.exists(path):
        write_series(path, 10 * 1000 * 1000)
    with open(path) as f:
        lines = f.read().split("\n")[:3]
    if export:
        lines += ["52", "png", "56", os.path.join(work, "out.png")]
    return lines


def run_counted(program, options, lines, work, answers=None):
    """The CPU seconds and page faults of one batch, from wait4, and whether every command answered 0.

    With answers (a list), the run's peak resident memory in megabytes and its answer lines are appended to it."""
    www = os.path.join(work, "www")
    shutil.rmtree(www, ignore_errors=True)
    os.makedirs(www)
    env = dict(os.environ, KELVO_CHART_HOME=os.path.dirname(program) + "/")
    text = ("\n".join(lines + ["0"]) + "\n").encode()
    with tempfile.TemporaryFile() as stdin, tempfile.TemporaryFile() as stdout:
        stdin.write(text)
        stdin.seek(0)
        pid = os.posix_spawn(program, [program, "-int"] + options, env,
                             file_actions=[(os.POSIX_SPAWN_DUP2, stdin.fileno(), 0),
                                           (os.POSIX_SPAWN_DUP2, stdout.fileno(), 1),
                                           (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
        _, status, usage = os.wait4(pid, 0)
        stdout.seek(0)
        answer = stdout.read()
    ok = status == 0 and all(line in (b"0", b"") or line.startswith(b"/") for line in answer.split(b"\n"))
    if answers is not None:
        answers.append((usage.ru_maxrss * 1024 / 1e6, answer.decode(errors="replace").split("\n")))
    return usage.ru_utime + usage.ru_stime, usage.ru_minflt + usage.ru_majflt, ok


def measure(program, name, make, runs, work):
    options, setup, exports = make()
    figures = {}
    for count in (0, 1, len(exports)):
        lines = list(setup)
        for export in exports[:count]:
            lines += export
        cpu, faults, oks = [], [], True
        for _ in range(runs):
            c, f, ok = run_counted(program, options, lines, work)
            cpu.append(c)
            faults.append(f)
            oks = oks and ok
        figures[count] = (statistics.median(cpu), statistics.median(faults), oks)
    n = len(exports)
    none, one, all_ = figures[0], figures[1], figures[n]
    return {
        "exports": n,
        "batch_cpu": all_[0],
        "batch_faults": all_[1],
        "first_cpu": one[0] - none[0],
        "first_faults": one[1] - none[1],
        "later_cpu": (all_[0] - one[0]) / (n - 1),
        "later_faults": (all_[1] - one[1]) / (n - 1),
        "ok": none[2] and one[2] and all_[2],
    }


def failure_of(lines):
    """The first failure the answer lines hold, its code and message, else "0"."""
    for i, line in enumerate(lines[:-1]):
        if line.isdigit() and line != "0":
            return line + " " + lines[i + 1]
    return "0"


def measure_held(program, runs, work):
    """The held figures, for the values and for the export after them: the median peak and the answer."""
    rows = []
    for name, export in (("values", False), ("export", True)):
        seen = []
        for _ in range(runs):
            run_counted(program, [], held_lines(work, export), work, seen)
        rows.append((name, statistics.median(peak for peak, _ in seen), failure_of(seen[-1][1])))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", default=DEFAULT_PROGRAM)
    parser.add_argument("--compare", default=None)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--batches", default=None)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="klv_worker_")
    table = batches(work)
    names = args.batches.split(",") if args.batches else list(table) + ["held"]
    programs = [args.program] + ([args.compare] if args.compare else [])
    try:
        if any(name != "held" for name in names):
            print("| batch | program | batch CPU s | faults | first export: CPU ms, faults "
                  "| later export: CPU ms, faults |")
            print("|---|---|---|---|---|---|")
        for name in names:
            if name == "held":
                continue
            results = []
            for program in programs:
                r = measure(program, name, table[name], args.runs, work)
                results.append(r)
                print("| %s x %d | %s | %.2f | %d | %.0f, %d | %.0f, %d |%s" % (
                    name, r["exports"], program, r["batch_cpu"], r["batch_faults"], r["first_cpu"] * 1000,
                    r["first_faults"], r["later_cpu"] * 1000, r["later_faults"],
                    "" if r["ok"] else " (a command failed)"), flush=True)
            if len(results) == 2 and results[1]["batch_cpu"] > 0:
                print("| %s | ratio | %.2f | | | |" % (name, results[0]["batch_cpu"] / results[1]["batch_cpu"]),
                      flush=True)
        if "held" in names:
            print()
            print("| held | program | peak MB | answer |")
            print("|---|---|---|---|")
            for program in programs:
                for name, peak, answer in measure_held(program, args.runs, work):
                    what = ("10 MB of SetSeriesYValuesFromString" if name == "values"
                            else "then a PNG past the default budget")
                    print("| %s | %s | %.1f | %s |" % (what, program, peak, answer), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
