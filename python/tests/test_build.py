"""The package's build agrees with CMake's: one version, and setup.py
compiles the sources that CMake compiles into libregfit_c."""
import os
import re
import runpy
import types
from pathlib import Path

import pytest

import regfit
from conftest import TREE


def setup_module_of_the_tree():
    # Run as a module of another name, so that its setup() call does not run.
    return types.SimpleNamespace(**runpy.run_path(str(TREE / "python" / "setup.py"),
                                                  run_name="regfit_setup"))


def test_one_version_for_the_package_the_header_and_the_library():
    header = (TREE / "regfit_c" / "regfit_c.h").read_text()
    version = ".".join(re.search(rf"^#define REGFIT_C_VERSION_{p} ([0-9]+)$", header, re.M)
                       .group(1) for p in ("MAJOR", "MINOR", "PATCH"))
    assert regfit.__version__ == version == regfit.library_version
    assert setup_module_of_the_tree().version() == version


def test_setup_compiles_what_cmake_compiles_into_libregfit_c():
    build = os.environ.get("REGFIT_BUILD_DIR")
    if not build:
        pytest.skip("REGFIT_BUILD_DIR does not name a CMake build (the ctest case sets it)")
    compiled = []
    for target in ("regfit/CMakeFiles/regfit_objects.dir", "datafile/CMakeFiles/datafile.dir",
                   "regfit_c/CMakeFiles/regfit_c.dir"):
        folder = Path(build) / target
        assert folder.is_dir(), folder
        compiled += [f"{target.split('/')[0]}/{o.name[:-len('.o')]}"
                     for o in folder.glob("*.cpp.o")]
    assert sorted(setup_module_of_the_tree().sources()) == sorted(compiled)
