#!/usr/bin/env python3
"""Python package benchmarks, against the same build's kelvra-fit.

usage: python_bench.py BUILD overhead [N]     per-client time of fit_many / fit_frame
                                               against kelvra-fit batch, one run
       python_bench.py BUILD memory [N...]    peak RSS of fit_many by population size

BUILD is a build folder with the Python package (build/default). Each memory
size runs in a process of its own, so its peak RSS (getrusage) is its own.
"""
import os
import pathlib
import resource
import subprocess
import sys
import tempfile
import time

FREQUENCIES = [250, 500, 1000, 2000, 3000, 4000, 6000]
SHARED = dict(age_months=600, style="bte", channels=4, vent="2mm")


def audiograms(n, seed=1):
    import numpy as np
    rng = np.random.default_rng(seed)
    base = rng.uniform(0, 60, size=(n, 1))
    slope = rng.uniform(0, 10, size=(n, 1))
    return np.minimum(110, np.round(base + slope * np.arange(len(FREQUENCIES)), 1))


def best(runs, call):
    """The fastest of `runs` timed calls (the machine is shared: the fastest is the least disturbed)."""
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return min(times), sorted(times)[len(times) // 2]


def overhead(build, n):
    import numpy as np
    import pandas as pd
    import kelvra
    fit = build / "bin" / "kelvra-fit"
    th = audiograms(n)
    with tempfile.TemporaryDirectory() as tmp:
        src = pathlib.Path(tmp) / "clients.csv"
        frame = pd.DataFrame({"age_months": 600, "style": "bte", "channels": 4, "vent": "2mm",
                              **{f"hl_{f}": th[:, j] for j, f in enumerate(FREQUENCIES)}})
        frame.to_csv(src, index=False)
        kelvra.fit_many(FREQUENCIES, th[:10], **SHARED)  # loads the data
        print(f"{n} clients, main reports (as the batch writes them); best and median of 5 runs\n")
        print(f"{'':34}{'1 thread':>22}{'all cores':>22}")
        rows = {}
        for threads in (1, os.cpu_count()):
            def batch():
                subprocess.run([str(fit), "batch", str(src), "-o", str(src) + ".out", "--threads", str(threads)],
                               check=True, capture_output=True)
            rows.setdefault("kelvra-fit batch (file in, file out)", []).append(best(5, batch))
            rows.setdefault("fit_many(reports=\"main\")", []).append(
                best(5, lambda: kelvra.fit_many(FREQUENCIES, th, reports="main", threads=threads, **SHARED)))
            rows.setdefault("fit_many() (default reports)", []).append(
                best(5, lambda: kelvra.fit_many(FREQUENCIES, th, threads=threads, **SHARED)))
            rows.setdefault("fit_frame(df) (tidy frame out)", []).append(
                best(5, lambda: kelvra.fit_frame(frame, threads=threads)))
        reference = rows["kelvra-fit batch (file in, file out)"]
        for name, cells in rows.items():
            text = ""
            for (low, median), (ref, _) in zip(cells, reference):
                text += f"{low / n * 1e6:9.1f} µs ({low / ref:4.2f}x)".rjust(22)
            print(f"{name:34}{text}")


MEMORY_CHILD = r"""
import resource, sys, time
import numpy as np
sys.path.insert(0, sys.argv[1])
import kelvra
from python_bench import audiograms, FREQUENCIES, SHARED
n, reports, dtype = int(sys.argv[2]), sys.argv[3], sys.argv[4]
th = audiograms(n)
kelvra.fit_many(FREQUENCIES, th[:10], **SHARED)
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
start = time.perf_counter()
many = kelvra.fit_many(FREQUENCIES, th, dtype=dtype, reports=None if reports == "default" else reports, **SHARED)
took = time.perf_counter() - start
arrays = sum(r.levels.nbytes + r.unit_codes.nbytes for r in [*many.reports.values(), *many.assessment.values()])
arrays += many.format_codes.nbytes + many.fitted.nbytes
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
print(n, arrays, before * 1024, peak * 1024, took)
"""


def memory(build, sizes, reports="default", dtype="float64"):
    here = str(pathlib.Path(__file__).resolve().parent)
    print(f"fit_many, reports {reports}, {dtype}; peak RSS by getrusage in a process of its own\n")
    print(f"{'clients':>9}{'arrays':>11}{'RSS before':>12}{'peak RSS':>11}{'growth':>11}"
          f"{'growth/arrays':>15}{'seconds':>9}")
    for n in sizes:
        out = subprocess.run([sys.executable, "-c", MEMORY_CHILD, here, str(n), reports, dtype], check=True,
                             capture_output=True, text=True, env={**os.environ, "PYTHONPATH": str(build / "python")})
        n, arrays, before, peak, took = out.stdout.split()
        arrays, before, peak = int(arrays), int(before), int(peak)
        mb = 1 << 20
        print(f"{int(n):>9}{arrays / mb:>9.1f}MB{before / mb:>10.1f}MB{peak / mb:>9.1f}MB"
              f"{(peak - before) / mb:>9.1f}MB{(peak - before) / arrays:>15.2f}{float(took):>9.2f}")


def main():
    if len(sys.argv) < 3 or sys.argv[2] not in ("overhead", "memory"):
        sys.exit(__doc__)
    build = pathlib.Path(sys.argv[1]).resolve()
    sys.path.insert(0, str(build / "python"))
    if sys.argv[2] == "overhead":
        overhead(build, int(sys.argv[3]) if len(sys.argv) > 3 else 20000)
    else:
        memory(build, [int(a) for a in sys.argv[3:]] or [10 ** 4, 10 ** 5, 10 ** 6])


if __name__ == "__main__":
    main()
