#!/usr/bin/env python3
"""Runs the Windows build's kelvra-fit and kelvra-pack (under Wine) on files and
folders with Greek, CJK and accented names, given as a person types them
(relative, with a space), and checks each against the Linux build's result for
the same files: the client file read, the id taken from its name, the output
named by -o and by --plot, a batch and its output, a data folder named by
--data, the data found beside a program installed in such a folder, a packed
data file and its listing, and an error that names the file.

usage: check_names.py LINUX_BUILD_DIR WINDOWS_BUILD_DIR
"""
import csv
import io
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

from compare_with_linux import compare

ROOT = pathlib.Path(__file__).resolve().parents[2]
FOLDER = "win dir"
CLIENT = f"{FOLDER}/κλιέντ 日本.json"
NAMELESS = f"{FOLDER}/naïve ß.json"  # no id: the file's name is the id
BATCH = f"{FOLDER}/ομάδα 一括.csv"
DATA = f"{FOLDER}/δεδομένα 資料"
TABLE = f"{FOLDER}/πίνακας 表.table"
MISSING = f"{FOLDER}/λείπει 欠.json"
INSTALLED = f"{FOLDER}/πρόγραμμα 程序"  # bin/ and share/kelvra/, as installed


def run(command, cwd):
    # A UTF-8 locale, so that Wine hands the names on as they are typed.
    env = dict(os.environ, LC_ALL="C.UTF-8")
    return subprocess.run(command, cwd=cwd, capture_output=True, stdin=subprocess.DEVNULL, env=env)


def make_inputs(tmp):
    (tmp / FOLDER).mkdir()
    client = json.loads((ROOT / "examples/adult-sloping-bte.json").read_text())
    (tmp / CLIENT).write_text(json.dumps(client), encoding="utf-8")
    client.pop("id", None)
    (tmp / NAMELESS).write_text(json.dumps(client), encoding="utf-8")
    rows = (ROOT / "examples/batch-clinic.csv").read_text(encoding="utf-8").splitlines()
    # Ids are texts too: a Greek and a CJK one, as UTF-8.
    rows[1] = "Κλιέντ-日本" + rows[1][rows[1].index(","):]
    rows[2] = "naïve-ß" + rows[2][rows[2].index(","):]
    (tmp / BATCH).write_text("\n".join(rows[:3]) + "\n", encoding="utf-8")
    tables = sorted((ROOT / "data/tables").glob("*.table"))
    shutil.copyfile(tables[0], tmp / TABLE)


def checks(linux, windows, installed):
    """(what, Linux command, Windows command, files to compare): each pair of
    commands is run in its own copy of the inputs; their outputs must agree."""
    lfit, wfit = [str(linux / "bin/kelvra-fit")], [str(windows / "wine-run"),
                                                     str(windows / "bin/kelvra-fit.exe")]
    lpack, wpack = [str(linux / "tools/pack/kelvra-pack")], [str(windows / "wine-run"),
                                                        str(windows / "bin/kelvra-pack.exe")]
    out, plot = f"{FOLDER}/έξοδος 出力.json", f"{FOLDER}/σχέδιο 図.svg"
    batch_out, packed = f"{FOLDER}/αποτέλεσμα 結果.csv", f"{FOLDER}/πακέτο 包.dat"
    fit = [CLIENT, "--format", "json", "-o", out, "--plot", plot]
    batch = ["batch", BATCH, "-o", batch_out]
    data = [NAMELESS, "--format", "json", "--data", DATA]
    return [
        ("a client file, -o and --plot", lfit + fit, wfit + fit, [out, plot]),
        ("the id from the file's name", lfit + [NAMELESS, "--format", "json"],
         wfit + [NAMELESS, "--format", "json"], []),
        ("a batch and its output", lfit + batch, wfit + batch, [batch_out]),
        ("a data folder named by --data", lfit + data, wfit + data, []),
        ("its data found beside a program installed there", lfit + [NAMELESS, "--format", "json"],
         [str(windows / "wine-run"), str(installed / "bin/kelvra-fit.exe"), NAMELESS, "--format", "json"], []),
        ("a packed data file", lpack + ["build", TABLE, "-o", packed],
         wpack + ["build", TABLE, "-o", packed], [packed]),
        ("a packed data file's listing", lpack + ["dump", f"{DATA}/kelvra.dat"],
         wpack + ["dump", f"{DATA}/kelvra.dat"], []),
    ]


def same(a, b, name):
    """Errors where the Windows bytes b differ from the Linux bytes a: JSON
    and CSV with every number within the levels' tolerance (the C libraries'
    pow and log may differ in the last bit), anything else byte for byte;
    standard output may end its lines with CR LF."""
    if name.endswith("(standard output)"):
        b = b.replace(b"\r\n", b"\n")
    stats = {"numbers": 0, "differing": 0, "largest": 0.0, "errors": []}
    if name.endswith(".json") or a[:1] == b"{":
        compare(json.loads(a), json.loads(b), name, stats)
    elif name.endswith(".csv"):
        rows = [[[number(cell) for cell in row] for row in csv.reader(io.StringIO(t.decode()))]
                for t in (a, b)]
        compare(rows[0], rows[1], name, stats)
    elif a != b:
        stats["errors"].append(f"{name}: the Windows build's bytes differ from the Linux build's")
    return stats["errors"]


def number(cell):
    try:
        return float(cell)
    except ValueError:
        return cell


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    linux, windows = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve()
    errors = []
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        sides = {}
        for side in ("linux", "windows"):
            sides[side] = tmp / side
            sides[side].mkdir()
            make_inputs(sides[side])
            (sides[side] / DATA).mkdir()
            shutil.copyfile(linux / "share/kelvra/kelvra.dat", sides[side] / DATA / "kelvra.dat")
        installed = sides["windows"] / INSTALLED
        (installed / "bin").mkdir(parents=True)
        (installed / "share/kelvra").mkdir(parents=True)
        for name in ("kelvra-fit.exe", "kelvra.dll"):
            shutil.copyfile(windows / "bin" / name, installed / "bin" / name)
        shutil.copyfile(windows / "share/kelvra/kelvra.dat", installed / "share/kelvra/kelvra.dat")
        cases = checks(linux, windows, installed)
        for what, lcommand, wcommand, files in cases:
            a, b = run(lcommand, sides["linux"]), run(wcommand, sides["windows"])
            if a.returncode != 0:
                sys.exit(f"names: the Linux build failed on {what}:\n{a.stderr.decode()}")
            if b.returncode != 0:
                errors.append(f"{what}: exit {b.returncode}: {b.stderr.decode(errors='replace')}")
                continue
            errors += same(a.stdout, b.stdout, f"{what} (standard output)")
            for name in files:
                if not (sides["windows"] / name).is_file():
                    errors.append(f"{what}: no file {name}")
                    continue
                errors += same((sides["linux"] / name).read_bytes(),
                               (sides["windows"] / name).read_bytes(), f"{what}: {name}")
        fitted = run(cases[1][2], sides["windows"])
        if fitted.returncode == 0 and json.loads(fitted.stdout).get("id") != "naïve ß":
            errors.append(f"the id from the file's name: {json.loads(fitted.stdout).get('id')!r}")
        missing = run([str(windows / "wine-run"), str(windows / "bin/kelvra-fit.exe"), MISSING],
                      sides["windows"])
        message = missing.stderr.decode("utf-8", errors="replace")
        if missing.returncode != 2 or "λείπει 欠.json" not in message:
            errors.append(f"a missing file: exit {missing.returncode}, {message.strip()!r}")
    print(f"names: {len(cases) + 2} checks with Greek and CJK names, "
          f"{len(errors)} failed")
    for error in errors:
        print("  " + error)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
