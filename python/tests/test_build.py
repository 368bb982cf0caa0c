"""The package's build agrees with CMake's: one version, setup.py compiles
the sources that CMake compiles into libregfit_c, and it refuses the flags
that the arithmetic rule refuses (tests/arithmetic_rule.sh holds each build
to the rest of the rule)."""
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
    for source, target in (("regfit/engine", "regfit_engine"), ("regfit", "regfit_objects"),
                           ("datafile", "datafile"), ("regfit_c", "regfit_c")):
        folder = Path(build) / source / "CMakeFiles" / f"{target}.dir"
        assert folder.is_dir(), folder
        compiled += [f"{source}/{o.name[:-len('.o')]}" for o in folder.glob("*.cpp.o")]
    assert sorted(setup_module_of_the_tree().sources()) == sorted(compiled)


def flags_of_the_tests(key):
    """The flags of tests/arithmetic_flags.txt under key, read as setup.py
    reads the rule."""
    return setup_module_of_the_tree().keys(TREE / "tests" / "arithmetic_flags.txt")[key]


def test_setup_refuses_every_flag_the_rule_refuses_before_compiling(tmp_path):
    setup = setup_module_of_the_tree()
    rule = setup.keys(TREE / setup.RULE)
    refused = flags_of_the_tests("refused")
    assert all(any(text in flag.lower() for flag in refused) for text in rule["refused"])
    for flag in refused:
        # No compiler runs: the refusal comes first.
        for cxx, cxxflags in ((["no-such-c++"], ["-O2", flag]), (["no-such-c++", flag], [])):
            with pytest.raises(SystemExit) as stopped:
                setup.arithmetic_flags(cxx, cxxflags, tmp_path)
            assert f"value-changing math flags: {flag} (in CXX or CXXFLAGS)" in str(stopped.value)


def test_setup_takes_the_flags_that_turn_refused_options_off():
    setup = setup_module_of_the_tree()
    rule = setup.keys(TREE / setup.RULE)
    accepted = flags_of_the_tests("accepted")
    assert setup.refused_flag(accepted + rule["all"], rule) is None
    assert setup.refused_flag(accepted + ["-freciprocal-math"], rule) == ("-freciprocal-math",
                                                                          "reciprocal-math")
