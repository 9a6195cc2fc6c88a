#!/usr/bin/env python3
"""Prints the ratios that matter from a kelvra_bench JSON output.

usage: ratios.py BENCH.json
"""
import json
import re
import sys


def load(path):
    """Every benchmark's repetitions: name -> (median run, times in ns)."""
    with open(path) as f:
        doc = json.load(f)
    times, first, order = {}, {}, {}
    for b in doc["benchmarks"]:
        if b.get("error_occurred") or b.get("run_type") == "aggregate":
            continue
        name = b.get("run_name", b["name"])
        times.setdefault(name, []).append(ns(b))
        first.setdefault(name, []).append(b)
    runs = {}
    for name, ts in times.items():
        by_time = sorted(range(len(ts)), key=lambda i: ts[i])
        runs[name] = (first[name][by_time[len(by_time) // 2]], sorted(ts))
        RUN_ORDER[name] = ts
    return doc.get("context", {}), runs


# Each benchmark's times in the order they ran (for ratios of repetition pairs).
RUN_ORDER = {}


def median(ts):
    n = len(ts)
    return ts[n // 2] if n % 2 else (ts[n // 2 - 1] + ts[n // 2]) / 2


def spread(ts):
    """The repetitions' range around their median, in per cent."""
    m = median(ts)
    if len(ts) < 2 or m == 0:
        return ""
    return "-%.0f%%/+%.0f%%" % (100 * (m - ts[0]) / m, 100 * (ts[-1] - m) / m)


def ns(b):
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
    return b["real_time"] * scale


def find(runs, pattern):
    rx = re.compile(pattern)
    return [(n, r) for n, r in runs.items() if rx.fullmatch(n)]


def one(runs, pattern):
    """The times of the benchmark matching `pattern`, in the order they ran."""
    found = find(runs, pattern)
    return RUN_ORDER[found[0][0]] if found else None


def counter(runs, pattern, name):
    found = find(runs, pattern)
    return found[0][1][0].get(name) if found else None


def human(t):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if t >= scale:
            return "%.3g %s" % (t / scale, unit)
    return "%.3g ns" % t


def row(label, value, note=""):
    print("  %-44s %14s   %s" % (label, value, note))


def timed(label, ts, note=""):
    ts = sorted(ts)
    row(label, human(median(ts)), ("spread " + spread(ts) + "  " + note).strip())


def ratio(label, a, b, goal=""):
    """The median and range of the ratios of the repetitions taken in turn
    (with random interleaving the k-th runs of two benchmarks ran close
    together, so the pair shares the machine's load)."""
    if a and b:
        rs = sorted(x / y for x, y in zip(a, b))
        rng = " (%.2f-%.2fx)" % (rs[0], rs[-1]) if len(rs) > 1 else ""
        row(label, "%.2fx" % median(rs), (rng.strip() + "  " + goal).strip())


def main():
    context, runs = load(sys.argv[1])
    reps = max((len(ts) for _, ts in runs.values()), default=0)
    print("kelvra_bench: kelvra built as %s; %s CPUs; medians of %d repetition%s "
          "(the benchmark library itself is a %s build)" %
          (context.get("kelvra_build_type", "?"), context.get("num_cpus", "?"), reps,
           "" if reps == 1 else "s", context.get("library_build_type", "?")))
    load_avg = context.get("load_avg")
    if load_avg:
        print("load average at the start: %s (times and ratios need an idle machine to mean "
              "much on their own; instruction counts do not)" %
              " ".join("%.1f" % x for x in load_avg))
    load_run, read_run = one(runs, r"BM_SetTarvikPath"), one(runs, r"BM_PlainRead")
    ratio("load / plain read of kelvra.dat", load_run, read_run, "goal <= 5x")
    if load_run:
        timed("  set_tarvik_path", load_run)
    if read_run:
        timed("  plain read", read_run)
    cold = one(runs, r"BM_ColdStart")
    if cold:
        timed("cold start (load + first complete fitting)", cold)
    fitting = one(runs, r"BM_CompleteFitting/single")
    if fitting:
        timed("complete fitting, single thread", fitting, "needs an idle machine")
    floor = one(runs, r"BM_BatchIoFloor.*")
    disk = one(runs, r"BM_BatchDiskFloor.*")
    for label, pattern, goal in (("1 worker", r"BM_Batch/threads:1/.*", "goal <= 1.5x"),
                                 ("2 workers", r"BM_Batch/threads:2/.*", ""),
                                 ("all cores", r"BM_Batch/threads:0/.*", "")):
        batch = one(runs, pattern)
        if batch:
            timed("batch (%s)" % label, batch)
            ratio("batch (%s) / parse-and-format floor" % label, batch, floor, goal)
    if floor:
        timed("  parse-and-format floor (split, parse, format, write)", floor)
    all_cores = one(runs, r"BM_Batch/threads:0/.*")
    ratio("batch (all cores) / disk floor", all_cores, disk, "goal: near 1x (disk-bound)")
    if disk:
        timed("  disk floor (the same bytes written)", disk)
    tidy = counter(runs, r"BM_Batch/threads:0/.*", "output_bytes")
    wide = counter(runs, r"BM_BatchWide/.*", "output_bytes")
    if tidy and wide:
        row("tidy / wide output size", "%.2fx" % (tidy / wide),
            "%.1f MB / %.1f MB" % (tidy / 1e6, wide / 1e6))
    threaded = []
    for name, (b, ts) in find(runs, r"BM_CompleteFitting/.*threads:(\d+).*"):
        threaded.append((int(re.search(r"threads:(\d+)", name).group(1)), b))
    threaded.sort(key=lambda x: x[0])
    if threaded and threaded[0][0] == 1:
        base = threaded[0][1]["items_per_second"]
        for t, b in threaded:
            row("threads speed-up, %d thread%s" % (t, "" if t == 1 else "s"),
                "%.2fx" % (b["items_per_second"] / base),
                "%.0f fittings/s (ideal %dx)" % (b["items_per_second"], t))


if __name__ == "__main__":
    main()
