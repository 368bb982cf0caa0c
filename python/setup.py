# The Python package's build: its one shared library, compiled from the C++ sources of the tree.
"""Builds the package regfit with its own copy of the C interface's library.

The library (regfit/_libregfit_c.so in the package) is compiled from the
sources that CMake compiles into libregfit_c: the library's (regfit/), the
program's reader (fitreport/) and the C interface's own (regfit_c/), read
from the lists in their CMakeLists.txt, so that there is one list.  It is
built as CMake builds every target: -ffp-contract=off, no fast math (and
SSE2 arithmetic on 32-bit x86), hidden visibility, and only the regfit_
names of the C interface exported.  It does not link against Python, so
the wheel is tagged py3-none-PLATFORM: one wheel for every Python 3.

In a source tree the sources are the tree's, above this folder; a source
distribution carries a copy of them in cxx/.  CXX, CXXFLAGS and LDFLAGS are
honoured; value-changing math flags stop the build.

With REGFIT_PYTHON_SYSTEM_LIBRARY=1 nothing is compiled: the package is
pure Python and loads the system's libregfit_c.so.1 (the Debian package
python3-regfit is built so).
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from setuptools import Command, setup
from setuptools.command.build_py import build_py
from setuptools.command.sdist import sdist
from setuptools.dist import Distribution

try:
    from setuptools.command.bdist_wheel import bdist_wheel
except ImportError:
    try:
        from wheel.bdist_wheel import bdist_wheel
    except ImportError:  # no wheel to build: sdist, build and install still work
        bdist_wheel = None

HERE = Path(__file__).resolve().parent
COPY = HERE / "cxx"
TREE = COPY if (COPY / "regfit_c" / "regfit_c.h").exists() else HERE.parent
SYSTEM_LIBRARY = os.environ.get("REGFIT_PYTHON_SYSTEM_LIBRARY", "") not in ("", "0")
LIBRARY = "_libregfit_c.so"
# The linker's list of what libregfit_c exports: its regfit_ names.
EXPORTS = "regfit_c/exports.map"
# The folder of the headers that the library and the program share, which
# holds no sources of its own.
SHARED_HEADERS = "common"

# The folders whose sources make libregfit_c, each whole: the library, the
# data-file and number library, the C interface.
SOURCE_FOLDERS = ("regfit", "datafile", "regfit_c")


def sources(tree=TREE):
    """The C++ sources of libregfit_c, relative to the tree: every .cpp of
    each folder, in the order of the folders and of the names."""
    found = []
    for folder in SOURCE_FOLDERS:
        names = sorted(p.name for p in (tree / folder).glob("*.cpp"))
        if not names:
            sys.exit(f"setup.py: {tree / folder} holds no sources")
        found += [f"{folder}/{name}" for name in names]
    return found


def version():
    """The package's version, which must be the C interface's."""
    package = re.search(r'^__version__ = "([^"]+)"$',
                        (HERE / "regfit" / "__init__.py").read_text(), re.M).group(1)
    header = (TREE / "regfit_c" / "regfit_c.h").read_text()
    parts = [re.search(rf"^#define REGFIT_C_VERSION_{p} ([0-9]+)$", header, re.M)
             for p in ("MAJOR", "MINOR", "PATCH")]
    interface = ".".join(p.group(1) for p in parts if p)
    if package != interface:
        sys.exit(f"setup.py: regfit/__init__.py says version {package}, regfit_c.h {interface}")
    return package


def _run(command, what):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        sys.exit(f"setup.py: {what} failed:\n{shlex.join(command)}\n{done.stdout}")
    return done.stdout


_CHECK = """
#if !defined(__FLT_EVAL_METHOD__) || (__FLT_EVAL_METHOD__ != 0 && __FLT_EVAL_METHOD__ != 1)
#error doubles are not evaluated as doubles
#endif
#if __DBL_MANT_DIG__ != 53 || defined(__FAST_MATH__)
#error double is not IEEE binary64 with exact operations
#endif
"""


def arithmetic_flags(cxx, cxxflags, scratch):
    """The flags of cmake/exact_arithmetic.cmake, checked as it checks them:
    each operation one IEEE double operation, rounded on its own."""
    joined = " ".join(cxxflags).lower()
    if re.search(r"fast-math|-ofast|unsafe-math|associative-math", joined):
        sys.exit("setup.py: regfit must not be built with value-changing math flags"
                 f" (CXXFLAGS: {' '.join(cxxflags)})")
    flags = ["-ffp-contract=off", "-fno-fast-math"]
    macros = _run(cxx + cxxflags + flags + ["-dM", "-E", "-x", "c++", os.devnull],
                  "asking the compiler for its target")
    if re.search(r"^#define __i386__ ", macros, re.M):
        flags += ["-msse2", "-mfpmath=sse"]
    check = Path(scratch) / "exact_arithmetic.cpp"
    check.write_text(_CHECK)
    _run(cxx + cxxflags + flags + ["-fsyntax-only", str(check)],
         "checking for plain double arithmetic (on 32-bit x86 the compiler must do SSE2)")
    return flags


def build_library(target, tree=TREE, temp=None):
    """Compiles and links the library into the file target."""
    cxx = shlex.split(os.environ.get("CXX", "c++"))
    cxxflags = shlex.split(os.environ.get("CXXFLAGS", ""))
    ldflags = shlex.split(os.environ.get("LDFLAGS", ""))
    temp = Path(temp or tempfile.mkdtemp(prefix="regfit-build-"))
    temp.mkdir(parents=True, exist_ok=True)
    flags = (["-std=c++17", "-O3", "-DNDEBUG", "-fPIC", "-fvisibility=hidden",
              "-fvisibility-inlines-hidden", "-DREGFIT_BUILDING_LIBRARY",
              "-DREGFIT_C_BUILDING_LIBRARY", f"-I{tree}"] + cxxflags
             + arithmetic_flags(cxx, cxxflags, temp))
    names = sources(tree)

    def compile_one(name):
        obj = temp / (name.replace("/", "_") + ".o")
        _run(cxx + flags + ["-c", str(tree / name), "-o", str(obj)], f"compiling {name}")
        return str(obj)

    print(f"setup.py: compiling {len(names)} sources of libregfit_c with"
          f" {shlex.join(cxx + flags)}", flush=True)
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
        objects = list(pool.map(compile_one, names))
    exports = tree / EXPORTS
    Path(target).parent.mkdir(parents=True, exist_ok=True)
    _run(cxx + flags + ["-shared", "-o", str(target)] + objects + ldflags
         + [f"-Wl,--version-script={exports}", "-Wl,--as-needed", "-Wl,-z,defs"],
         f"linking {target}")


class build_library_command(Command):
    """setup.py build_library: the package's shared library, into build_lib."""
    description = "compile the C interface's library into the package"
    user_options = []

    def initialize_options(self):
        self.build_lib = self.build_temp = None

    def finalize_options(self):
        self.set_undefined_options("build", ("build_lib", "build_lib"),
                                   ("build_temp", "build_temp"))

    def run(self):
        build_library(Path(self.build_lib) / "regfit" / LIBRARY,
                      temp=Path(self.build_temp) / "regfit_c")

    def get_outputs(self):
        return [str(Path(self.build_lib) / "regfit" / LIBRARY)]


class build_py_with_library(build_py):
    def run(self):
        super().run()
        if not SYSTEM_LIBRARY:
            self.run_command("build_library")

    def get_outputs(self, include_bytecode=1):
        outputs = super().get_outputs(include_bytecode)
        if not SYSTEM_LIBRARY:
            outputs += self.get_finalized_command("build_library").get_outputs()
        return outputs


class sdist_with_sources(sdist):
    """The source distribution carries the C++ sources it compiles, their
    headers (and those of common/) and the CMake lists that name them, in
    cxx/."""

    def make_release_tree(self, base_dir, files):
        super().make_release_tree(base_dir, files)
        copy = Path(base_dir) / "cxx"
        wanted = set(sources()) | {EXPORTS, "LICENSE"}
        for folder in {Path(name).parent for name in sources()} | {Path(SHARED_HEADERS)}:
            wanted |= {p.relative_to(TREE).as_posix() for p in (TREE / folder).glob("*.h")}
        for name in sorted(wanted):
            (copy / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(TREE / name, copy / name)


class binary_distribution(Distribution):
    def has_ext_modules(self):
        return not SYSTEM_LIBRARY


if bdist_wheel is not None:
    class bdist_wheel_any_python(bdist_wheel):
        """The library does not link against Python: py3-none-PLATFORM."""

        def finalize_options(self):
            super().finalize_options()
            self.root_is_pure = SYSTEM_LIBRARY

        def get_tag(self):
            python, abi, platform = super().get_tag()
            return ("py3", "none", platform) if not SYSTEM_LIBRARY else (python, abi, platform)


def commands():
    classes = {"build_library": build_library_command, "build_py": build_py_with_library,
               "sdist": sdist_with_sources}
    if bdist_wheel is not None:
        classes["bdist_wheel"] = bdist_wheel_any_python
    return classes


if __name__ == "__main__":
    setup(
        version=version(),
        distclass=binary_distribution,
        cmdclass=commands(),
    )
