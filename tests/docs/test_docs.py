"""The docs run as written: every fenced sh, python and json block of
README.md and docs/*.md, each in a fresh folder that holds the checkout's
examples, docs and data and the build as build/default. A block right after a
line `<!-- docs-test: skip (reason) -->` is left out; the reason is required.
A block after `<!-- docs-test: needs build/PATH -->` runs when the checkout
holds that file of a build, and is skipped saying so otherwise (CI runs the
docs test again after the Windows build, so its block runs there).
json blocks that describe a client are fitted by kelvra-fit. The man pages
describe every option the programs' --help lists."""

import json
import os
import pathlib
import re
import subprocess
import sys

import pytest

SOURCE_DIR = pathlib.Path(os.environ.get("KELVRA_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
BUILD_DIR = pathlib.Path(os.environ.get("KELVRA_BUILD_DIR", SOURCE_DIR / "build" / "default"))
RUN = {"sh": "sh", "bash": "sh", "shell": "sh", "python": "python", "json": "json"}
SKIP = re.compile(r"<!-- docs-test: skip \((?P<reason>[^)]+)\) -->\s*$")
NEEDS = re.compile(r"<!-- docs-test: needs (?P<path>build/[\w./-]+) -->\s*$")
FENCE = re.compile(r"^(?P<indent> *)```(?P<lang>[A-Za-z0-9_+-]*)[^\n]*\n(?P<body>.*?)^(?P=indent)```[ \t]*$",
                   re.M | re.S)


def blocks():
    """(file, line, language, text, skip reason or None) of every runnable block."""
    found = []
    for doc in [SOURCE_DIR / "README.md", *sorted((SOURCE_DIR / "docs").glob("*.md"))]:
        text = doc.read_text(encoding="utf-8")
        for m in FENCE.finditer(text):
            lang = RUN.get(m["lang"].lower())
            if lang is None:
                continue
            line = text.count("\n", 0, m.start()) + 1
            before = text[:m.start()].rstrip("\n").rsplit("\n", 1)[-1]
            skip, needs = SKIP.search(before), NEEDS.search(before)
            reason = skip["reason"] if skip else None
            if needs and not (SOURCE_DIR / needs["path"]).exists():
                reason = f"needs {needs['path']}, which this checkout has not built"
            indent = len(m["indent"])
            body = "".join(l[indent:] if l[:indent].isspace() else l for l in m["body"].splitlines(True))
            found.append((doc.relative_to(SOURCE_DIR).as_posix(), line, lang, body, reason))
    return found


BLOCKS = blocks()


@pytest.fixture
def folder(tmp_path):
    """A working folder laid out as the checkout, with the build as build/default."""
    for name in ("examples", "docs", "data", "bench"):
        (tmp_path / name).symlink_to(SOURCE_DIR / name)
    (tmp_path / "build").mkdir()
    (tmp_path / "build" / "default").symlink_to(BUILD_DIR)
    for other in (SOURCE_DIR / "build").glob("*"):
        if other.name != "default" and other.is_dir():
            (tmp_path / "build" / other.name).symlink_to(other)
    return tmp_path


def environment():
    env = {k: v for k, v in os.environ.items() if k != "PYTHONDONTWRITEBYTECODE"}
    env["PYTHONPATH"] = str(BUILD_DIR / "python")
    env["MPLBACKEND"] = "Agg"
    return env


def kelvra_fit():
    return os.environ.get("KELVRA_FIT") or str(BUILD_DIR / "bin" / "kelvra-fit")


@pytest.mark.parametrize("where, line, lang, body, skip", BLOCKS,
                         ids=[f"{f}:{n}:{lang}" for f, n, lang, _, _ in BLOCKS])
def test_block_runs_as_written(folder, where, line, lang, body, skip):
    if skip:
        pytest.skip(skip)
    if lang == "json":
        doc = json.loads(body)
        if "age_months" not in doc:
            return
        (folder / "client.json").write_text(body)
        r = subprocess.run([kelvra_fit(), "client.json"], cwd=folder, capture_output=True, text=True)
    elif lang == "python":
        (folder / "snippet.py").write_text(body)
        r = subprocess.run([sys.executable, "snippet.py"], cwd=folder, capture_output=True, text=True,
                           env=environment(), timeout=600)
    else:
        r = subprocess.run(["bash", "-euo", "pipefail", "-c", body], cwd=folder, capture_output=True, text=True,
                           env=environment(), timeout=600)
    assert r.returncode == 0, f"{where}:{line}: exit {r.returncode}\n{r.stdout[-2000:]}\n{r.stderr[-4000:]}"


def test_the_docs_hold_blocks_of_every_kind_and_each_skip_names_a_reason():
    langs = {lang for _, _, lang, _, skip in BLOCKS if not skip}
    assert langs == {"sh", "python", "json"}
    for doc in [SOURCE_DIR / "README.md", *(SOURCE_DIR / "docs").glob("*.md")]:
        for n, text in enumerate(doc.read_text(encoding="utf-8").splitlines(), 1):
            if text.lstrip().startswith("<!-- docs-test"):
                assert SKIP.search(text) or NEEDS.search(text), \
                    f"{doc.name}:{n}: a marker is <!-- docs-test: skip (reason) --> or <!-- docs-test: needs build/PATH -->"


def options_of(help_text):
    return set(re.findall(r"(?<![\w-])(--[a-z][a-z-]*|-[A-Za-z])\b", help_text))


@pytest.mark.parametrize("tool, helps", [
    ("kelvra-fit", [["--help"], ["batch", "--help"]]),
    ("kelvra-pack", [["--help"]]),
])
def test_man_page_describes_every_option_of_help(tool, helps):
    exe = os.environ.get("KELVRA_PACK") if tool == "kelvra-pack" else kelvra_fit()
    if not exe:
        pytest.fail("KELVRA_PACK names no kelvra-pack executable (run the tests through ctest)")
    page = re.sub(r"\\f[BIRP]", " ", (SOURCE_DIR / "docs" / "man" / f"{tool}.1").read_text()).replace("\\-", "-")
    listed = set()
    for args in helps:
        listed |= options_of(subprocess.run([str(exe), *args], capture_output=True, text=True, check=True).stdout)
    assert "--version" in listed
    missing = sorted(o for o in listed if not re.search(rf"(?<![\w-]){re.escape(o)}(?![\w-])", page))
    assert not missing, f"{tool}.1 lacks {missing}"


def test_unit_table_is_the_unit_of_every_quantity_kelvra_fit_writes():
    """docs/client-format.md's table of units against kelvra-fit's JSON of
    every example client: each documented name has its row's unit, and every
    quantity written is documented (targets by format, measured as targets)."""
    text = (SOURCE_DIR / "docs" / "client-format.md").read_text(encoding="utf-8")
    text = text[text.index("| unit | quantities |"):text.index("`measured` is in the unit of the targets")]
    documented = {}
    for unit, names in re.findall(r"^\| `([^`]+)` \| (.*) \|$", text, re.M):
        for name in re.findall(r"`([a-z0-9_]+)`", names):
            if name != "targets":
                documented[name] = unit
    assert documented.get("compression_ratio") == "ratio"
    written = {}
    for client in sorted((SOURCE_DIR / "examples").glob("*.json")):
        doc = json.loads(subprocess.run([kelvra_fit(), str(client), "--format", "json"], check=True,
                                        capture_output=True, text=True).stdout)
        fits = [doc] if "signals" in doc else [e for e in doc.get("ears", {}).values()]
        for fit in fits:
            for name, q in fit["assessment"].items():
                written.setdefault(name, set()).add(q["unit"])
            for signal in fit["signals"]:
                for name, q in signal["reports"].items():
                    written.setdefault((name, fit["format"]) if name in ("targets", "measured") else name,
                                       set()).add(q["unit"])
    assert len(written) > 25
    for name, units in written.items():
        if isinstance(name, tuple):
            want = {"real-ear-spl": "dB SPL", "coupler-spl": "dB SPL (2cc coupler)"}.get(name[1], "dB")
            assert units == {want}, name
        else:
            assert units == {documented.get(name)}, name


def test_level_range_table_is_the_library_s():
    """docs/client-format.md's table of level ranges against the constants of
    tarvik/level_ranges.h, which the client checks and the C interface read:
    each row's numbers are its fields' bounds in order, "above" where the
    lower bound itself is outside."""
    header = (SOURCE_DIR / "include" / "tarvik" / "level_ranges.h").read_text(encoding="utf-8")
    ranges = {name: (float(low), float(high), above == "true") for name, low, high, above in re.findall(
        r"constexpr Level_Range (\w+)\{(-?[\d.]+), (-?[\d.]+), (true|false)\};", header)}
    text = (SOURCE_DIR / "docs" / "client-format.md").read_text(encoding="utf-8")
    text = text[text.index("| field | range |"):text.index("Two signals may not share a label")]
    rows = dict(re.findall(r"^\| (.+?) \| (.+) \|$", text, re.M)[1:])
    fields = {
        "`thresholds`": ["THRESHOLD_RANGE", "THRESHOLD_SPL_RANGE"],
        "`ucl`": ["UCL_RANGE"],
        "`bone_conduction`": ["BONE_CONDUCTION_RANGE"],
        "`abr_correction`": ["ABR_CORRECTION_RANGE"],
        "transform `values`": ["TRANSFORM_RANGE"],
        "vent `levels`": ["VENT_RANGE"],
        "`overrides` (number or levels)": ["OVERRIDE_RANGE"],
        "speech `level`": ["SPEECH_LEVEL_RANGE"],
        "composite `level`": ["COMPOSITE_LEVEL_RANGE"],
        "pure-tone `level`": ["TONE_LEVEL_RANGE"],
        "signal `levels` (band levels)": ["BAND_LEVEL_RANGE"],
        "`measured` levels": ["MEASURED_SPL_RANGE", "MEASURED_GAIN_RANGE"],
    }
    assert sorted(rows) == sorted(fields)
    assert sorted(n for names in fields.values() for n in names) == sorted(set(ranges) - {"ANY_LEVEL_RANGE"})
    for row, names in fields.items():
        numbers = [float(n) for n in re.findall(r"(?<![\w.])-?\d+(?:\.\d+)?(?![\w.])", rows[row])]
        assert numbers == [b for n in names for b in ranges[n][:2]], row
        assert ("above" in rows[row]) == any(ranges[n][2] for n in names), row
