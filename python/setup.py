"""Builds the extension tavrin._tavrin with the project's CMake (the folder above this one) and
puts it, with the shipped dictionary in tavrin/dic, into the package that pip installs.

CMake builds only the library, the command line (which builds the dictionary) and the extension
(no window, tests or benchmarks), with the Python that runs this script. Set TAVRIN_CMAKE_BUILD_DIR to keep the
CMake build folder somewhere else than setuptools' temporary folder.
"""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parent


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = Path(os.environ.get("TAVRIN_CMAKE_BUILD_DIR") or Path(self.build_temp) / "cmake")
        build = build.resolve()
        package = build / "python-package"
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        subprocess.run(
            ["cmake", "-S", str(SOURCE), "-B", str(build), *generator,
             "-DCMAKE_BUILD_TYPE=Release",
             "-DTAVRIN_PYTHON=ON", "-DTAVRIN_GUI=OFF", "-DTAVRIN_TESTS=OFF",
             "-DTAVRIN_BENCH=OFF", "-DTAVRIN_INSTALL=OFF",
             f"-DPython3_EXECUTABLE={sys.executable}",
             f"-DTAVRIN_PYTHON_PACKAGE_DIR={package}"],
            check=True,
        )
        subprocess.run(
            ["cmake", "--build", str(build), "--target", "tavrin_python",
             "-j", str(os.cpu_count() or 1)],
            check=True,
        )
        built = package / "tavrin"
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(next(built.glob("_tavrin*.so")), target)
        dic = target.parent / "dic"
        dic.mkdir(exist_ok=True)
        for name in ("m.dat", "key.dat", "freq.dat", "lookup.dat", "words.txt", "words.dat",
                     "chars.dat", "dic.txt", "tags.txt", "pos_model.txt", "idf.txt"):
            shutil.copyfile(built / "dic" / name, dic / name)


setup(ext_modules=[CMakeExtension("tavrin._tavrin")], cmdclass={"build_ext": CMakeBuild})
