"""docs/python_example.py runs, prints a target row for each standard audiogram
and renders their SPLograms to PNG (matplotlib's Agg backend)."""

import importlib
import os
import subprocess
import sys

from conftest import SOURCE_DIR


def available(module):
    try:
        importlib.import_module(module)
    except ImportError:
        return False
    return True


def test_example_fits_the_ten_standard_audiograms(tmp_path):
    plot = tmp_path / "splogram.png"
    out = subprocess.run([sys.executable, str(SOURCE_DIR / "docs" / "python_example.py"), "--plot", str(plot)],
                         check=True, capture_output=True, text=True, cwd=tmp_path,
                         env={**os.environ, "MPLBACKEND": "Agg"})
    rows = [line.split() for line in out.stdout.splitlines() if line[:1] in ("N", "S") and line[1:2].isdigit()]
    assert [r[0] for r in rows] == [f"N{i}" for i in range(1, 8)] + ["S1", "S2", "S3"]
    assert all(len(r) == 7 for r in rows)
    # Flat losses N1..N7 grow, and so do their targets at 1 kHz.
    at_1k = [float(r[3]) for r in rows[:7]]
    assert at_1k == sorted(at_1k)
    if not available("pandas"):
        assert "pandas is not installed" in out.stdout
    else:
        # The tidy frame's mean over the 21 grid frequencies rises with the flat losses too.
        means = out.stdout.split("mean average-speech target (dB SPL): ")[1].splitlines()[0].split(", ")
        assert [m.split()[0] for m in means] == [r[0] for r in rows]
        assert [float(m.split()[1]) for m in means[:7]] == sorted(float(m.split()[1]) for m in means[:7])
    if not available("matplotlib"):
        assert "matplotlib is not installed" in out.stdout
    else:
        assert plot.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n" and plot.stat().st_size > 50000
