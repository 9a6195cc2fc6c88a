#!/usr/bin/env python3
"""Fits the same clients with the Linux and the Windows build of kelvra-fit
(the latter under Wine) and compares their JSON output: the example clients,
and the standard audiograms as adult binaural BTE fittings in ear-canal SPL
and in insertion gain. Structure, words and frequencies must be the same and
every level within 1e-9 dB (the C libraries' pow and log may differ in the
last bit); the summary says how many outputs were byte-identical and the
largest difference met.

usage: compare_with_linux.py LINUX_BUILD_DIR WINDOWS_BUILD_DIR
"""
import csv
import json
import pathlib
import subprocess
import sys
import tempfile

TOLERANCE_DB = 1e-9
ROOT = pathlib.Path(__file__).resolve().parents[2]


def audiogram_clients(folder):
    """One client file per standard audiogram and format."""
    audiograms = {}
    with open(ROOT / "tests/fitting/standard-audiograms.csv", newline="") as f:
        for row in csv.DictReader(f):
            audiograms.setdefault(row["audiogram"], []).append(
                {"frequency": int(row["frequency_hz"]), "level": float(row["threshold_db_hl"])})
    files = []
    for name, thresholds in audiograms.items():
        for fmt in ("real-ear-spl", "real-ear-insertion-gain"):
            client = {
                "id": f"{name}-{fmt}", "age_months": 720, "binaural": True,
                "assessment": {"transducer": "insert-foamtip", "unit": "HL",
                               "thresholds": thresholds},
                "hearing_aid": {"style": "bte", "circuit": "compression", "channels": 4},
                "format": fmt,
            }
            path = folder / f"{name}-{fmt}.json"
            path.write_text(json.dumps(client))
            files.append(path)
    return files


def compare(a, b, where, stats):
    """Appends to stats["errors"] every place where b is not a within tolerance."""
    if isinstance(a, bool) or isinstance(b, bool) or isinstance(a, str) or a is None:
        if a != b:
            stats["errors"].append(f"{where}: {a!r} != {b!r}")
    elif isinstance(a, (int, float)) and isinstance(b, (int, float)):
        stats["numbers"] += 1
        difference = abs(a - b)
        if difference != 0:
            stats["differing"] += 1
            stats["largest"] = max(stats["largest"], difference)
        if difference > TOLERANCE_DB:
            stats["errors"].append(f"{where}: {a!r} and {b!r} differ by {difference:g}")
    elif isinstance(a, dict) and isinstance(b, dict):
        if list(a) != list(b):
            stats["errors"].append(f"{where}: keys {list(a)} != {list(b)}")
            return
        for key in a:
            compare(a[key], b[key], f"{where}/{key}", stats)
    elif isinstance(a, list) and isinstance(b, list):
        if len(a) != len(b):
            stats["errors"].append(f"{where}: {len(a)} entries != {len(b)}")
            return
        for i, (x, y) in enumerate(zip(a, b)):
            compare(x, y, f"{where}/{i}", stats)
    else:
        stats["errors"].append(f"{where}: {type(a).__name__} != {type(b).__name__}")


def run(command):
    result = subprocess.run(command, capture_output=True, stdin=subprocess.DEVNULL)
    if result.returncode != 0:
        sys.exit(f"compare: {' '.join(map(str, command))} failed:\n{result.stderr.decode()}")
    return result.stdout


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    linux, windows = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    linux_fit = [str(linux / "bin/kelvra-fit")]
    windows_fit = [str(windows / "wine-run"), str(windows / "bin/kelvra-fit.exe")]
    stats = {"numbers": 0, "differing": 0, "largest": 0.0, "errors": []}
    identical = 0
    with tempfile.TemporaryDirectory() as tmp:
        clients = sorted((ROOT / "examples").glob("*.json")) + audiogram_clients(pathlib.Path(tmp))
        for client in clients:
            a = run(linux_fit + [str(client), "--format", "json"])
            b = run(windows_fit + [str(client), "--format", "json"])
            identical += a == b
            compare(json.loads(a), json.loads(b), client.name, stats)
    print(f"compare: {len(clients)} clients, {identical} outputs byte-identical; "
          f"{stats['differing']} of {stats['numbers']} numbers differ, the largest by "
          f"{stats['largest']:.3g} dB (tolerance {TOLERANCE_DB:g} dB)")
    for error in stats["errors"][:20]:
        print("  " + error)
    return 1 if stats["errors"] else 0


if __name__ == "__main__":
    sys.exit(main())
