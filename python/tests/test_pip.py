"""pip builds the package from a copy of the source tree through the project's
CMake build: `pip wheel` makes a wheel with the module, the library, the data
file and the stubs, and `pip install .` into a fresh virtual environment gives
a package that runs the example from anywhere."""

import json
import os
import pathlib
import shutil
import subprocess
import sys
import zipfile

import pytest

import kelvra
from conftest import INSTALLED_PROBE, SOURCE_DIR


def copy_of_the_tree(target):
    """The source tree without builds, version control or caches (what a clean clone holds)."""
    skip = {".git", "out", "__pycache__", "node_modules"}

    def ignore(folder, names):
        top = pathlib.Path(folder) == SOURCE_DIR
        return [n for n in names if n in skip or n.endswith(".egg-info") or (top and n.startswith("build"))]

    shutil.copytree(SOURCE_DIR, target, ignore=ignore)
    return target


def test_pip_wheel_and_install_from_a_clean_tree(tmp_path):
    if not os.environ.get("KELVRA_CMAKE"):
        pytest.fail("KELVRA_CMAKE is unset (run the tests through ctest)")
    src = copy_of_the_tree(tmp_path / "src")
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
    for name in ("kelvra/__init__.py", "kelvra/_core.pyi", "kelvra/_datafile.pyi", "kelvra/py.typed",
                 "kelvra/_locations.py", "kelvra/libkelvra.so.1", "kelvra/share/kelvra/kelvra.dat"):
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
    here = kelvra.Client(age_months=600, frequencies=[500, 1000, 2000, 4000], thresholds=[30, 40, 50, 60]).fit()
    assert got["targets"] == here.signals[1].targets.levels.tolist() and got["targets"]

    out = subprocess.run([str(python), str(src / "docs" / "python_example.py"), "--plot", "s.png"], check=True,
                         capture_output=True, text=True, cwd=away, env={**env, "MPLBACKEND": "Agg"})
    assert "10 audiograms" in out.stdout and "S3" in out.stdout
