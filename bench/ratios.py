#!/usr/bin/env python3
"""Prints the ratios that matter from a kelvra_bench JSON output.

usage: ratios.py BENCH.json
"""
import json
import re
import sys


def load(path):
    with open(path) as f:
        doc = json.load(f)
    runs = {}
    for b in doc["benchmarks"]:
        if b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"])
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") != "median":
                continue
        elif name in runs:
            continue  # keep the median aggregate when repetitions were run
        runs[name] = b
    return doc.get("context", {}), runs


def ns(b):
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
    return b["real_time"] * scale


def find(runs, pattern):
    rx = re.compile(pattern)
    return [(n, b) for n, b in runs.items() if rx.fullmatch(n)]


def one(runs, pattern):
    found = find(runs, pattern)
    return found[0][1] if found else None


def human(t):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if t >= scale:
            return "%.3g %s" % (t / scale, unit)
    return "%.3g ns" % t


def row(label, value, goal=""):
    print("  %-44s %14s   %s" % (label, value, goal))


def main():
    context, runs = load(sys.argv[1])
    print("kelvra_bench: %s CPUs reported by the benchmark library, %s" %
          (context.get("num_cpus", "?"), context.get("library_build_type", "")))
    load_run, read_run = one(runs, r"BM_SetTarvikPath"), one(runs, r"BM_PlainRead")
    if load_run and read_run:
        row("load / plain read of kelvra.dat", "%.2fx" % (ns(load_run) / ns(read_run)), "goal <= 5x")
        row("  set_tarvik_path", human(ns(load_run)))
        row("  plain read", human(ns(read_run)))
    fitting = one(runs, r"BM_CompleteFitting/single")
    if fitting:
        row("complete fitting, single thread", human(ns(fitting)))
    floor = one(runs, r"BM_BatchIoFloor.*")
    for label, pattern in (("1 thread", r"BM_Batch/threads:1.*"), ("all cores", r"BM_Batch/threads:0.*")):
        batch = one(runs, pattern)
        if batch and floor:
            row("batch (%s) / its I/O floor" % label, "%.2fx" % (ns(batch) / ns(floor)), "goal <= 2x")
    if floor:
        row("  I/O floor of the batch", human(ns(floor)))
    threaded = []
    for name, b in find(runs, r"BM_CompleteFitting/.*threads:(\d+).*"):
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
