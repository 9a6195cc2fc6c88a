"""The build step of `pip install .` / `pip wheel .`: configures the project's
CMake build (the one place that lists sources and flags) for this
interpreter, builds the Python module, installs it with the library and the
data file into a staging folder laid out as the package, and copies that
into the wheel. The module finds the library beside itself ($ORIGIN) and the
data in kelvra/share/kelvra. CMAKE names the cmake to run, KELVRA_CMAKE_ARGS
adds settings to the configure step."""

import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent
# The package version is the project version of CMakeLists.txt, its one source.
VERSION = re.search(r"project\(Kelvra VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text()).group(1)
COMPONENTS = ("kelvra_python", "kelvra_runtime", "kelvra_data")


class CMakeBuild(build_ext):
    def build_extension(self, ext: Extension) -> None:
        cmake = os.environ.get("CMAKE", "cmake")
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        stage = pathlib.Path(self.build_temp).resolve() / "stage"
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))
        subprocess.run([cmake, "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                        "-DKELVRA_BUILD_PYTHON=ON", "-DKELVRA_BUILD_TESTS=OFF",
                        f"-DPython_EXECUTABLE={sys.executable}",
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


setup(version=VERSION, ext_modules=[Extension("kelvra._core", sources=[])], cmdclass={"build_ext": CMakeBuild})
