"""The build step of `pip install .` / `pip wheel .`: configures the project's
CMake build (the one place that lists sources and flags) for this
interpreter, builds the Python module, installs it with the library and the
data file into a staging folder laid out as the package, and copies that
into the wheel. The module finds the library beside itself ($ORIGIN) and the
data in kelvra/share/kelvra. CMAKE names the cmake to run, KELVRA_CMAKE_ARGS
adds settings to the configure step."""

import importlib.util
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import sysconfig

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent
# The package version is the project version of CMakeLists.txt, its one source.
VERSION = re.search(r"project\(Kelvra VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text()).group(1)
COMPONENTS = ("kelvra_python", "kelvra_runtime", "kelvra_data")


def missing_build_needs():
    """What this interpreter lacks to build the package: pip's isolated build
    installs pyproject.toml's build requirements; --no-build-isolation takes
    the interpreter's own (a pyenv or conda python3 has none of Debian's)."""
    def has(module):
        try:
            return importlib.util.find_spec(module) is not None
        except ImportError:
            return False
    missing = []
    if not has("wheel") and not has("setuptools.command.bdist_wheel"):
        missing.append("wheel (pip's bdist_wheel command)")
    for module in ("numpy", "pybind11"):
        if not has(module) and not (module == "pybind11" and pathlib.Path("/usr/lib/cmake/pybind11").is_dir()):
            missing.append(module)
    if not (pathlib.Path(sysconfig.get_paths()["include"]) / "Python.h").is_file():
        missing.append("the Python headers (Python.h)")
    return missing


def stop_unless_buildable():
    missing = missing_build_needs()
    if not missing:
        return
    sys.exit(f"kelvra: {sys.executable} (Python {sysconfig.get_python_version()}) cannot build this package: "
             f"it lacks {', '.join(missing)}.\n"
             "On Debian, use Debian's python3, which has them once scripts/setup.sh test has run:\n"
             "  /usr/bin/python3 -m venv --system-site-packages v\n"
             "  v/bin/pip install --no-build-isolation --no-index .\n"
             "Online, `pip install .` (with build isolation) fetches them itself.")


def pybind11_cmake_args():
    """The pybind11 of this interpreter (an isolated build's), when it has one,
    before any the system has."""
    try:
        import pybind11
    except ImportError:
        return []
    return [f"-Dpybind11_DIR={pybind11.get_cmake_dir()}"]


class CMakeBuild(build_ext):
    def build_extension(self, ext: Extension) -> None:
        cmake = os.environ.get("CMAKE", "cmake")
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        stage = pathlib.Path(self.build_temp).resolve() / "stage"
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))
        subprocess.run([cmake, "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                        "-DKELVRA_BUILD_PYTHON=ON", "-DKELVRA_BUILD_TESTS=OFF",
                        f"-DPython_EXECUTABLE={sys.executable}", *pybind11_cmake_args(),
                        # Everything lands in one package folder: pkg/kelvra.
                        "-DKELVRA_PYTHON_INSTALL_DIR=pkg", "-DCMAKE_INSTALL_LIBDIR=pkg/kelvra",
                        "-DCMAKE_INSTALL_DATADIR=pkg/kelvra/share",
                        # More settings, e.g. KELVRA_CMAKE_ARGS="-DKELVRA_DATA_KEY=..."
                        *shlex.split(os.environ.get("KELVRA_CMAKE_ARGS", ""))], check=True)
        subprocess.run([cmake, "--build", str(build), "--target", "kelvra_python_core", "-j", jobs], check=True)
        shutil.rmtree(stage, ignore_errors=True)
        for component in COMPONENTS:
            subprocess.run([cmake, "--install", str(build), "--prefix", str(stage), "--component", component],
                           check=True, stdout=subprocess.DEVNULL)
        package = pathlib.Path(self.get_ext_fullpath(ext.name)).parent
        shutil.rmtree(package, ignore_errors=True)
        # A wheel holds no symbolic links: the library goes in under the name the module asks for.
        shutil.copytree(stage / "pkg" / "kelvra", package, symlinks=False,
                        ignore=lambda folder, names: [n for n in names if n in ("libkelvra.so", f"libkelvra.so.{VERSION}")])


stop_unless_buildable()
setup(version=VERSION, ext_modules=[Extension("kelvra._core", sources=[])], cmdclass={"build_ext": CMakeBuild})
