"""`cmake --install` gives an importable package that finds its own library
and the shipped data under the prefix."""

import json
import os
import pathlib
import subprocess
import sys

import pytest

import kelvra
from conftest import INSTALLED_PROBE, SOURCE_DIR


def test_installed_package_uses_the_prefix(tmp_path):
    build = os.environ.get("KELVRA_BUILD_DIR")
    cmake = os.environ.get("KELVRA_CMAKE")
    if not build or not cmake:
        pytest.fail("KELVRA_BUILD_DIR and KELVRA_CMAKE are unset (run the tests through ctest)")
    prefix = tmp_path / "prefix"
    subprocess.run([cmake, "--install", build, "--prefix", str(prefix)], check=True, capture_output=True)
    site = prefix / os.environ["KELVRA_PYTHON_INSTALL_DIR"]
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    env["PYTHONPATH"] = str(site)
    out = subprocess.run([sys.executable, "-c", INSTALLED_PROBE], check=True, capture_output=True, text=True,
                         cwd=tmp_path, env=env)
    got = json.loads(out.stdout)
    assert pathlib.Path(got["package"]).parent == site / "kelvra"
    assert pathlib.Path(got["data"]) == prefix / "share" / "kelvra"
    assert got["libraries"] and all(pathlib.Path(p).is_relative_to(prefix) for p in got["libraries"])
    here = kelvra.Client(age_months=600, frequencies=[500, 1000, 2000, 4000], thresholds=[30, 40, 50, 60]).fit()
    assert got["targets"] == here.signals[1].targets.levels.tolist() and got["targets"]
    assert (site / "kelvra" / "_core.pyi").is_file() and (site / "kelvra" / "py.typed").is_file()
    # The docs the docstrings cite travel with the package.
    assert pathlib.Path(got["doc"]) == site / "kelvra" / "docs" / "client-format.md"
    assert pathlib.Path(got["doc"]).read_bytes() == (SOURCE_DIR / "docs" / "client-format.md").read_bytes()


def test_install_puts_the_docs_and_man_pages_where_help_says(tmp_path):
    """kelvra-fit --help and the docstrings name client-format.md and
    batch-format.md: they are installed, with the man pages."""
    build, cmake = os.environ.get("KELVRA_BUILD_DIR"), os.environ.get("KELVRA_CMAKE")
    if not build or not cmake:
        pytest.fail("KELVRA_BUILD_DIR and KELVRA_CMAKE are unset (run the tests through ctest)")
    prefix = tmp_path / "prefix"
    subprocess.run([cmake, "--install", build, "--prefix", str(prefix), "--component", "kelvra_docs"], check=True,
                   capture_output=True)
    docs = prefix / "share" / "doc" / "kelvra"
    help_text = subprocess.run([os.environ["KELVRA_FIT"], "--help"], check=True, capture_output=True,
                               text=True).stdout
    assert "share/doc/kelvra" in help_text
    for name in ("client-format.md", "batch-format.md"):
        assert name in help_text and (docs / name).is_file()
    for tool in ("kelvra-fit", "kelvra-pack"):
        assert (prefix / "share" / "man" / "man1" / f"{tool}.1").read_text().startswith(f".TH {tool.upper()} 1")
