"""pip builds the package from a copy of the tracked files through the project's
CMake build: `pip wheel` makes a wheel with the module, the library, the data
file and the stubs, and `pip install .` into a fresh virtual environment gives
a package that runs the example from anywhere."""

import json
import os
import pathlib
import subprocess
import sys
import zipfile

import pytest

import kelvra
from conftest import INSTALLED_PROBE, SOURCE_DIR, copy_tracked_files


def test_pip_wheel_and_install_from_a_clean_tree(tmp_path):
    if not os.environ.get("KELVRA_CMAKE"):
        pytest.fail("KELVRA_CMAKE is unset (run the tests through ctest)")
    src = copy_tracked_files(SOURCE_DIR, tmp_path / "src")
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(tmp_path / "v")], check=True)
    python = tmp_path / "v" / "bin" / "python"
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONDONTWRITEBYTECODE")}
    env["CMAKE"] = os.environ["KELVRA_CMAKE"]
    # Unoptimised: the test checks what gets built and packed, and compiles in half the time.
    env["KELVRA_CMAKE_ARGS"] = "-DCMAKE_BUILD_TYPE=None"
    pip = [str(python), "-m", "pip", "--disable-pip-version-check", "--no-input"]
    subprocess.run([*pip, "wheel", "--no-build-isolation", "--no-index", "--no-deps", "-w", str(tmp_path / "dist"),
                    str(src)], check=True, capture_output=True, env=env)
    (wheel,) = (tmp_path / "dist").glob(f"kelvra-{kelvra.__version__}-*.whl")
    names = set(zipfile.ZipFile(wheel).namelist())
    for name in ("kelvra/__init__.py", "kelvra/_core.pyi", "kelvra/py.typed",
                 "kelvra/_locations.py", "kelvra/libkelvra.so.1", "kelvra/share/kelvra/kelvra.dat",
                 "kelvra/docs/client-format.md", "kelvra/docs/batch-format.md", "kelvra/docs/fhir.md"):
        assert name in names
    assert any(n.startswith("kelvra/_core.") and n.endswith(".so") for n in names)
    # The command a user types; it builds on the wheel's build folder in the tree.
    subprocess.run([*pip, "install", "--no-build-isolation", "--no-index", "."], check=True, capture_output=True,
                   cwd=src, env=env)

    away = tmp_path / "elsewhere"
    away.mkdir()
    got = json.loads(subprocess.run([str(python), "-c", INSTALLED_PROBE], check=True, capture_output=True, text=True,
                                    cwd=away, env=env).stdout)
    site = pathlib.Path(got["package"]).parent
    assert site.is_relative_to(tmp_path / "v") and pathlib.Path(got["data"]) == site / "share" / "kelvra"
    assert got["libraries"] == [str(site / "libkelvra.so.1")]
    assert pathlib.Path(got["doc"]) == site / "docs" / "client-format.md"
    here = kelvra.Client(age_months=600, frequencies=[500, 1000, 2000, 4000], thresholds=[30, 40, 50, 60]).fit()
    assert got["targets"] == here.signals[1].targets.levels.tolist() and got["targets"]

    out = subprocess.run([str(python), str(src / "docs" / "python_example.py"), "--plot", "s.png"], check=True,
                         capture_output=True, text=True, cwd=away, env={**env, "MPLBACKEND": "Agg"})
    assert "10 audiograms" in out.stdout and "S3" in out.stdout


def test_an_interpreter_without_the_build_needs_is_told_what_works(tmp_path):
    """A virtual environment without the system's packages stands for a pyenv or
    conda python3: no numpy, no wheel. The build stops before CMake runs and
    names what is missing and the command that works."""
    src = copy_tracked_files(SOURCE_DIR, tmp_path / "src")
    subprocess.run([sys.executable, "-m", "venv", str(tmp_path / "bare")], check=True)
    python = tmp_path / "bare" / "bin" / "python"
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONDONTWRITEBYTECODE")}
    r = subprocess.run([str(python), "-m", "pip", "--disable-pip-version-check", "--no-input", "install",
                        "--no-build-isolation", "--no-index", "."], capture_output=True, text=True, cwd=src, env=env)
    assert r.returncode != 0
    said = r.stdout + r.stderr
    assert f"{python} (Python 3." in said and "cannot build this package" in said
    assert "numpy" in said.split("it lacks", 1)[1].split("\n", 1)[0]
    assert "/usr/bin/python3 -m venv --system-site-packages v" in said
    assert "v/bin/pip install --no-build-isolation --no-index ." in said
    assert not (src / "build").exists()  # nothing was configured
