#!/usr/bin/env python3
"""Stress of the output cache through the program itself.

Processes ask the program for the location of charts (``--output-loc``)
through one small cache, so that every new chart evicts others, while a
signal ends one running request every interval. Every chart a request names
is read at once, as a web server would serve it, and compared with that
chart's reference: the chart and the parameter file one clean request made
for it in a cache of its own. What it counts:

- requests answered, failed (with their messages), ended by the signal;
- served files that are wrong or corrupt (any bytes but the reference's),
  and names of charts already evicted by the time they were read;
- the longest time a lock file stood with no live process holding it (its
  named holder gone or a zombie), polled every millisecond: the longest a
  request can have waited behind a lock no live process holds;
- the longest request;
- after the run: files no index entry lists, temporaries and a lock left,
  and every indexed chart checked against its reference.

With --users the processes alternate between two users created for it
(useradd), sharing a cache directory with the sticky bit and a common group
(the README's two-user set-up: umask 002, a group that may write).

Run as root from the source tree, after ``make``:

    python3 scripts/cache_stress.py --signal KILL
    python3 scripts/cache_stress.py --signal TERM
    python3 scripts/cache_stress.py --signal KILL --users
"""

import argparse
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

INDEX = "KelvoChartGenerator.cache"
GROUP = "klvstress"
USERS = ("klvstress1", "klvstress2")


def chart_data(i):
    """The data text of chart i: three categories, one series."""
    return "Product;A;B;C\\nUnits;%d;%d;%d" % (100 + i, 200 + 3 * i, 50 + 7 * i)


def run_request(program, docroot, data, limit_kb, user=None, on_start=None):
    """Runs one request, as user (uid, gid) when given, with umask 002;
    (status, stdout, stderr, seconds). status is the negative signal number
    when a signal ended it."""
    args = [program, "--output-loc", "--doc-root", docroot, "--max-cache-size", str(limit_kb),
            "-n", data, "-f", "png"]
    identity = {}
    if user:
        identity = {"user": user[0], "group": user[1], "extra_groups": [user[1]], "umask": 0o002}
    start = time.monotonic()
    proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                            **identity)
    if on_start:
        on_start(proc)
    out, err = proc.communicate()
    return proc.returncode, out.decode(), err.decode(), time.monotonic() - start


def references(program, work, charts):
    """Chart and parameter-file bytes of each chart, each made by one clean
    request in a cache of its own."""
    refs = []
    for i in range(charts):
        root = os.path.join(work, "ref%d" % i)
        os.makedirs(root)
        status, out, err, _ = run_request(program, root, chart_data(i), 4096)
        if status != 0:
            sys.exit("reference %d failed: %s" % (i, err))
        name = out.strip().rsplit("/", 1)[1]
        cache = os.path.join(root, "charts_cache")
        with open(os.path.join(cache, name), "rb") as f:
            chart = f.read()
        with open(os.path.join(cache, name[:-4] + ".idx"), "rb") as f:
            params = f.read()
        refs.append((chart, params))
        shutil.rmtree(root)
    if len({c for c, _ in refs}) != charts:
        sys.exit("the references are not all different")
    return refs


class Tally:
    def __init__(self):
        self.lock = threading.Lock()
        self.answered = 0
        self.failed = 0
        self.signalled = 0
        self.wrong = 0
        self.gone = 0
        self.longest = 0.0
        self.durations = []
        self.messages = {}
        self.running = {}  # pid -> Popen of requests running now


def worker(n, args, docroot, refs, tally, user):
    rng = random.Random(1000 + n)
    cache = os.path.join(docroot, "charts_cache")

    def started(proc):
        with tally.lock:
            tally.running[proc.pid] = proc

    for _ in range(args.requests):
        i = rng.randrange(args.charts)
        status, out, err, seconds = run_request(args.program, docroot, chart_data(i), args.limit_kb, user,
                                                started)
        served = None
        if status == 0:
            name = out.strip().rsplit("/", 1)[-1]
            try:
                with open(os.path.join(cache, name), "rb") as f:
                    served = f.read()
            except OSError:
                served = None
        with tally.lock:
            tally.durations.append(seconds)
            tally.longest = max(tally.longest, seconds)
            if status == 0:
                tally.answered += 1
                if served is None:
                    tally.gone += 1
                elif served != refs[i][0]:
                    tally.wrong += 1
            elif status < 0:
                tally.signalled += 1
            else:
                tally.failed += 1
                key = err.strip().splitlines()[-1] if err.strip() else "status %d" % status
                tally.messages[key] = tally.messages.get(key, 0) + 1
            for pid in [p for p, proc in tally.running.items() if proc.returncode is not None]:
                del tally.running[pid]


def signaller(args, tally, stop):
    rng = random.Random(7)
    sig = getattr(signal, "SIG" + args.signal)
    while not stop.is_set():
        time.sleep(args.interval)
        with tally.lock:
            live = [proc for proc in tally.running.values() if proc.returncode is None]
            if live:
                proc = rng.choice(live)
                try:
                    # Only processes this script started, by their own id.
                    proc.send_signal(sig)
                except ProcessLookupError:
                    pass


def holder_alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        return state not in ("Z", "X")
    except (OSError, IndexError):
        return False


def lock_watch(cache, stop, result):
    """Polls the lock file: the longest time one lock (one file with one
    holder line) stood while the process it names was gone."""
    path = os.path.join(cache, "lock")
    episode = None  # (the lock's identity, when its holder was first seen gone)
    longest = 0.0
    while not stop.is_set():
        try:
            st = os.lstat(path)
            with open(path, "rb") as f:
                line = f.read()
            pid = int(line.split(b" ", 1)[0])
            now = time.monotonic()
            # Inode numbers are reused at once: the holder line and the
            # change time tell two locks apart.
            identity = (st.st_ino, st.st_ctime_ns, line)
            if holder_alive(pid):
                episode = None
            else:
                if episode is None or episode[0] != identity:
                    episode = (identity, now)
                longest = max(longest, now - episode[1])
        except (OSError, ValueError):
            episode = None
        time.sleep(0.001)
    result.append(longest)


def read_index(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) <= 8 or (len(data) - 8) % 24:
        return None
    return [struct.unpack(">6I", data[8 + 24 * k:32 + 24 * k]) for k in range((len(data) - 8) // 24)]


def leftovers(cache, refs):
    """Files the index does not list, temporaries, the lock; indexed charts
    that differ from their reference."""
    names = set(os.listdir(cache))
    entries = read_index(os.path.join(cache, INDEX)) if INDEX in names else []
    listed = set()
    bad = 0
    for key, created, stamp, last_used, fmt, size in entries or []:
        base = "%08X-%08X" % (created, stamp)
        listed.update({base + ".png", base + ".idx"})
        try:
            with open(os.path.join(cache, base + ".idx"), "rb") as f:
                params = f.read()
            with open(os.path.join(cache, base + ".png"), "rb") as f:
                chart = f.read()
        except OSError:
            continue  # evicted files of a dead entry
        match = [c for c, p in refs if p == params]
        if not match or match[0] != chart:
            bad += 1
    left = sorted(n for n in names if n != INDEX and n not in listed)
    return entries is not None, left, bad


def kinds(names):
    """The files left, counted by kind."""
    counts = {}
    for name in names:
        if name == "lock":
            kind = "lock"
        elif name.startswith(".lock."):
            kind = "lock temporary"
        elif name.startswith("." + INDEX):
            kind = "index temporary"
        elif name.startswith("."):
            kind = "chart or parameter temporary"
        elif name.endswith(".idx"):
            kind = "unindexed parameter file"
        else:
            kind = "unindexed chart"
        counts[kind] = counts.get(kind, 0) + 1
    return ", ".join("%d %s" % (n, k) for k, n in sorted(counts.items()))


def ensure_users():
    subprocess.run(["groupadd", "-f", GROUP], check=True)
    ids = []
    for user in USERS:
        if subprocess.run(["id", "-u", user], capture_output=True).returncode != 0:
            subprocess.run(["useradd", "-M", "-N", "-g", GROUP, "-s", "/usr/sbin/nologin", user], check=True)
        uid = int(subprocess.run(["id", "-u", user], capture_output=True, check=True).stdout)
        ids.append(uid)
    gid = int(subprocess.run(["getent", "group", GROUP], capture_output=True, check=True).stdout.split(b":")[2])
    return ids, gid


def main():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=os.path.join(here, "build/release/src/app/klvchart"))
    parser.add_argument("--processes", type=int, default=8)
    parser.add_argument("--requests", type=int, default=2000, help="per process")
    parser.add_argument("--charts", type=int, default=50)
    parser.add_argument("--limit-kb", type=int, default=64, help="the cache's size limit")
    parser.add_argument("--signal", default="KILL", choices=["KILL", "TERM", "INT", "HUP"])
    parser.add_argument("--interval", type=float, default=0.05, help="seconds between signals")
    parser.add_argument("--users", action="store_true", help="two users sharing a sticky directory")
    parser.add_argument("--keep", action="store_true", help="keep the work directory")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="klv-cache-stress-")
    os.chmod(work, 0o755)
    refs = references(args.program, work, args.charts)
    docroot = os.path.join(work, "www")
    cache = os.path.join(docroot, "charts_cache")
    os.makedirs(cache)
    users = [None] * args.processes
    if args.users:
        (uid1, uid2), gid = ensure_users()
        os.chown(cache, 0, gid)
        os.chmod(cache, 0o3775)  # group-writable, setgid, sticky
        users = [(uid1 if n % 2 == 0 else uid2, gid) for n in range(args.processes)]

    tally = Tally()
    stop = threading.Event()
    watched = []
    threads = [threading.Thread(target=worker, args=(n, args, docroot, refs, tally, users[n]))
               for n in range(args.processes)]
    killer = threading.Thread(target=signaller, args=(args, tally, stop))
    watcher = threading.Thread(target=lock_watch, args=(cache, stop, watched))
    start = time.monotonic()
    for t in threads + [killer, watcher]:
        t.start()
    for t in threads:
        t.join()
    stop.set()
    killer.join()
    watcher.join()
    elapsed = time.monotonic() - start

    valid, left, bad = leftovers(cache, refs)
    durations = sorted(tally.durations)
    print("requests %d in %.1f s: answered %d, failed %d, ended by SIG%s %d"
          % (len(durations), elapsed, tally.answered, tally.failed, args.signal, tally.signalled))
    for message, count in sorted(tally.messages.items()):
        print("  %5d x %s" % (count, message))
    print("served: wrong or corrupt %d, evicted before read %d" % (tally.wrong, tally.gone))
    print("longest lock standing with no live holder %.3f s" % watched[0])
    print("requests: median %.3f s, 99th %.3f s, longest %.3f s"
          % (durations[len(durations) // 2], durations[len(durations) * 99 // 100], durations[-1]))
    size = sum(os.lstat(os.path.join(cache, n)).st_size for n in left)
    print("after: index %s, indexed charts differing from their reference %d, files left %d (%d bytes)%s"
          % ("valid" if valid else "damaged", bad, len(left), size, (": " + kinds(left)) if left else ""))
    if args.keep:
        print("work directory", work)
    else:
        shutil.rmtree(work)
    ok = tally.wrong == 0 and bad == 0 and valid and watched[0] < 1.0
    if args.signal != "KILL":
        ok = ok and not left
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
