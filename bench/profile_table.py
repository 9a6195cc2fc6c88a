#!/usr/bin/env python3
"""Where the instructions of a complete fitting go: callgrind's inclusive and
self counts per function, for 51 fittings less 1 fitting, divided by 50 (so
start-up, the load and the first fitting's warm-up cancel out).

usage: profile_table.py BUILD [ROWS]
BUILD is a build of the bench preset (it has bench/kelvra_profile).
"""
import os
import re
import subprocess
import sys
import tempfile

LINE = re.compile(r"^\s*([\d,]+)\s+\([^)]*\)\s+(.+?)(?:\s+\[[^]]*\])?$")
# "file:function": the file is ??? or a path with an extension.
FILE = re.compile(r"^(\?\?\?|[^\s:]*\.[A-Za-z]+):(?!:)")


def counts(profile, n, inclusive, work):
    out = os.path.join(work, "cg.%d" % n)
    if not os.path.exists(out):
        subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                        profile, "fitting", str(n)],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    text = subprocess.run(["callgrind_annotate", "--threshold=100",
                           "--inclusive=" + ("yes" if inclusive else "no"), out],
                          check=True, capture_output=True, text=True).stdout
    found = {}
    for line in text.splitlines():
        m = LINE.match(line)
        if m and "PROGRAM TOTALS" not in line:
            name = FILE.sub("", m.group(2)).replace("(anonymous namespace)::", "")
            name = re.sub(r"\(.*", "", name).strip()
            found[name] = found.get(name, 0) + int(m.group(1).replace(",", ""))
    return found


def per_fitting(profile, inclusive, work):
    one = counts(profile, 1, inclusive, work)
    many = counts(profile, 51, inclusive, work)
    return {k: (v - one.get(k, 0)) / 50 for k, v in many.items()}


def main():
    build = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 25
    profile = os.path.join(build, "bench", "kelvra_profile")
    with tempfile.TemporaryDirectory() as work:
        inclusive = per_fitting(profile, True, work)
        self_ = per_fitting(profile, False, work)
    total = inclusive.get("kelvra_bench::complete_fitting", 0)
    print("instructions per complete fitting: %.1f k (goal <= 250 k); where they go:" %
          (total / 1e3))
    for title, table in (("inclusive", inclusive), ("self", self_)):
        print("\n| function (%s) | instructions per fitting | share |" % title)
        print("|---|---|---|")
        shown = 0
        for name, v in sorted(table.items(), key=lambda kv: -kv[1]):
            if not name or name.startswith(("kelvra_bench::", "main", "__libc_start", "0x")) or \
                    v <= 0:
                continue
            print("| `%s` | %.1f k | %.1f %% |" % (name, v / 1e3, 100 * v / total if total else 0))
            shown += 1
            if shown == rows:
                break


if __name__ == "__main__":
    main()
