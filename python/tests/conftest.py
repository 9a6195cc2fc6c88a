"""Shared fixtures: the shipped data, the example client files and kelvra-fit."""

import json
import os
import pathlib
import shutil
import subprocess
import sys

import pytest

import kelvra

SOURCE_DIR = pathlib.Path(os.environ.get("KELVRA_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))

# Run by an installed package's interpreter: where the package, its data and
# its shared library come from, and the targets of one fitting.
INSTALLED_PROBE = r"""
import json, kelvra
fit = kelvra.Client(age_months=600, frequencies=[500, 1000, 2000, 4000], thresholds=[30, 40, 50, 60]).fit()
libraries = sorted({line.split()[-1] for line in open("/proc/self/maps") if "libkelvra.so" in line})
print(json.dumps({"package": kelvra.__file__, "data": kelvra.default_data_folder(), "libraries": libraries,
                  "targets": fit.signals[1].targets.levels.tolist(), "doc": kelvra.doc_path("client-format.md")}))
"""

# The example client files: one ear, and sessions (both ears, under "ears").
EXAMPLES = [p for p in sorted((SOURCE_DIR / "examples").glob("*.json")) if "ears" not in json.loads(p.read_text())]
SESSION_EXAMPLES = [p for p in sorted((SOURCE_DIR / "examples").glob("*.json")) if p not in EXAMPLES]


@pytest.fixture(scope="session", autouse=True)
def shipped_data():
    return kelvra.load_data()


def kelvra_fit_json(path):
    """kelvra-fit's --format json document for a client file."""
    return json.loads(kelvra_fit("--format", "json", path).stdout)


def client_from_file(path):
    """The Client of a kelvra-fit client file, through keyword arguments only."""
    return client_from_doc(json.loads(pathlib.Path(path).read_text()), pathlib.Path(path).stem)


def client_from_doc(doc, stem):
    """The Client of a one-ear client document (`stem`: the id when it names none)."""
    kw = {k: doc[k] for k in ("id", "age_months", "client_type", "binaural", "format", "transforms") if k in doc}
    kw.setdefault("id", stem)
    kw.update(doc["assessment"])
    kw.update(doc.get("hearing_aid", {}))
    if "signal" in doc:
        kw["signals"] = doc["signal"]
    kw.update(doc.get("overrides", {}))
    if "measured" in doc:
        kw["measured"] = doc["measured"]
    return kelvra.Client(**kw)


def session_from_file(path):
    """The Session of a kelvra-fit session file: each ear a Client of the
    shared fields and its own, through keyword arguments only."""
    doc = json.loads(pathlib.Path(path).read_text())
    shared = {k: doc[k] for k in ("age_months", "client_type", "format", "signal") if k in doc}
    id = doc.get("id", pathlib.Path(path).stem)
    ears = {ear: client_from_doc({**shared, **fields}, id) for ear, fields in doc["ears"].items()}
    return kelvra.Session(**ears, id=id, binaural=doc.get("binaural"))


def kelvra_fit(*args, check=True):
    """Runs kelvra-fit with these arguments; the finished process."""
    exe = os.environ.get("KELVRA_FIT")
    if not exe:
        pytest.fail("KELVRA_FIT names no kelvra-fit executable (run the tests through ctest)")
    return subprocess.run([exe, *map(str, args)], check=check, capture_output=True, text=True)


def copy_tracked_files(source, target):
    """The files git tracks in `source`, copied to `target` as they are in the
    working tree (what a clean clone holds, with uncommitted edits). Nothing
    else is read: no build folder, virtual environment or Wine prefix, and a
    symbolic link is copied as a link, never followed."""
    source, target = pathlib.Path(source), pathlib.Path(target)
    listed = subprocess.run(["git", "-C", str(source), "ls-files", "-z", "--cached"], capture_output=True)
    if listed.returncode != 0:
        pytest.fail(f"{source} is no git checkout: {listed.stderr.decode(errors='replace').strip()}")
    for name in filter(None, listed.stdout.decode().split("\0")):
        origin, copy = source / name, target / name
        if not os.path.lexists(origin):  # deleted in the working tree
            continue
        copy.parent.mkdir(parents=True, exist_ok=True)
        if origin.is_symlink():
            copy.symlink_to(os.readlink(origin))
        elif origin.is_file():
            shutil.copy2(origin, copy)
    return target


def make_clients(n, path, seed=1):
    """A batch file of n varied clients (bench/make_clients.py)."""
    subprocess.run([sys.executable, str(SOURCE_DIR / "bench" / "make_clients.py"), str(n), str(path),
                    "--seed", str(seed)], check=True)
    return path


def batch_table(path):
    """A tidy table kelvra-fit wrote, read back with the dtypes fit_frame gives."""
    pd = pytest.importorskip("pandas", reason="pandas is not installed (Debian: python3-pandas)")
    return pd.read_csv(path, dtype={"client": str}, keep_default_na=False)
