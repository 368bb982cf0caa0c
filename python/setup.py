# The Python package's build: its one shared library, compiled from the C++ sources of the tree.
"""Builds the package regfit with its own copy of the C interface's library.

The library (regfit/_libregfit_c.so in the package) is compiled from the
sources that CMake compiles into libregfit_c: every .cpp of each folder of
its line of cmake/sources.txt (the library, the data-file and number
library, the C interface), the list that CMake and the R package read too.
It is built under the arithmetic rule that every build reads,
cmake/arithmetic.txt (-ffp-contract=off, no fast math, and SSE2 arithmetic
on 32-bit x86), proven on the probe cmake/exact_arithmetic.cpp, with hidden
visibility, and only the regfit_ names of the C interface exported.  It
does not link against Python, so the wheel is tagged py3-none-PLATFORM:
one wheel for every Python 3.

In a source tree the sources are the tree's, above this folder; a source
distribution carries a copy of them, of the list and of the rule in cxx/.
CXX, CXXFLAGS and LDFLAGS are honoured; a flag that the rule refuses stops
the build.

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
# The list of the libraries' folders, and the arithmetic rule with its
# probe, which CMake and the R package read too.
SOURCE_LIST = "cmake/sources.txt"
RULE = "cmake/arithmetic.txt"
PROBE = "cmake/exact_arithmetic.cpp"
COPY = HERE / "cxx"
TREE = COPY if (COPY / SOURCE_LIST).exists() else HERE.parent
SYSTEM_LIBRARY = os.environ.get("REGFIT_PYTHON_SYSTEM_LIBRARY", "") not in ("", "0")
LIBRARY = "_libregfit_c.so"
# The linker's list of what libregfit_c exports: its regfit_ names.
EXPORTS = "regfit_c/exports.map"
# The flags of every compilation but those of the rule.
COMPILE_FLAGS = ["-std=c++17", "-O3", "-DNDEBUG"]


def keys(path):
    """The words of each key of a list of lines "KEY: WORD..." (cmake/sources.txt,
    cmake/arithmetic.txt): "#" starts a comment, and a key may have several
    lines, its words those of all of them, in order."""
    found = {}
    for number, line in enumerate(Path(path).read_text().splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        match = re.fullmatch(r"([A-Za-z0-9_]+):(.*)", line)
        if not match:
            sys.exit(f"setup.py: {path}:{number}: a line is \"KEY: WORD...\", not \"{line}\"")
        found.setdefault(match.group(1), []).extend(match.group(2).split())
    return found


def folders(tree=TREE):
    """The folders whose sources make libregfit_c, each whole: those of its
    line of cmake/sources.txt."""
    listed = keys(tree / SOURCE_LIST).get("regfit_c")
    if not listed:
        sys.exit(f"setup.py: {tree / SOURCE_LIST} has no line regfit_c: FOLDER...")
    return listed


def sources(tree=TREE):
    """The C++ sources of libregfit_c, relative to the tree: every .cpp of
    each folder, in the order of the folders and of the names."""
    found = []
    for folder in folders(tree):
        names = sorted(p.name for p in (tree / folder).glob("*.cpp"))
        if not names:
            sys.exit(f"setup.py: {tree / folder} holds no sources, but {SOURCE_LIST} names it")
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


def refused_flag(flags, rule):
    """The first of flags that holds a text of the rule's refused words, in
    any case, and that text, unless it turns an option off (-fno-...); None
    if there is none."""
    for flag in flags:
        lower = flag.lower()
        if lower.startswith("-fno-"):
            continue
        for text in rule.get("refused", []):
            if text in lower:
                return flag, text
    return None


def arithmetic_flags(cxx, cxxflags, scratch, tree=TREE):
    """The flags of the rule cmake/arithmetic.txt, checked as every build
    checks them: no refused flag in CXX or CXXFLAGS, and the probe
    cmake/exact_arithmetic.cpp compiled with all the flags (doubles are
    plain IEEE doubles) and run (no product and sum fused)."""
    rule = keys(tree / RULE)
    refused = refused_flag(cxx[1:] + cxxflags, rule)
    if refused:
        sys.exit(f"setup.py: regfit must not be built with value-changing math flags:"
                 f" {refused[0]} (in CXX or CXXFLAGS) changes the results of floating-point"
                 f" operations, which regfit needs each rounded to double on its own"
                 f" ({RULE} refuses every flag that holds \"{refused[1]}\")")
    flags = list(rule.get("all", []))
    macros = _run(cxx + cxxflags + flags + ["-dM", "-E", "-x", "c++", os.devnull],
                  "asking the compiler for its target")
    for macro, words in rule.items():
        if macro not in ("all", "refused") and re.search(rf"^#define {macro} ", macros, re.M):
            flags += words
    probe = Path(scratch) / "exact_arithmetic"
    compiled = subprocess.run(cxx + COMPILE_FLAGS + cxxflags + flags
                              + [str(tree / PROBE), "-o", str(probe)],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if compiled.returncode != 0:
        errors = [line for line in compiled.stdout.splitlines() if "error" in line]
        sys.exit(f"setup.py: regfit needs IEEE double arithmetic with each operation rounded"
                 f" to double: this compiler, with {' '.join(flags)} and CXXFLAGS, evaluates"
                 f" in a wider precision or with fast math (on 32-bit x86 that means it cannot"
                 f" use SSE2); the probe {PROBE} says:\n"
                 + "\n".join(errors or [compiled.stdout]))
    try:
        ran = subprocess.run([str(probe)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             text=True)
    except OSError as error:  # a cross compiler's program
        print(f"setup.py: the probe {PROBE} cannot run here ({error}): its compilation"
              f" passed, the check that no product and sum is fused is left out", flush=True)
        return flags
    if ran.returncode == 1:
        sys.exit(f"setup.py: regfit needs each operation rounded to double on its own: this"
                 f" compiler, with {' '.join(flags)} and CXXFLAGS, contracts a product and a"
                 f" sum into a fused multiply-add (the probe {PROBE} printed"
                 f" \"{ran.stdout.strip()}\")")
    if ran.returncode != 0 or "rounded twice" not in ran.stdout:
        print(f"setup.py: the probe {PROBE} could not run here (status {ran.returncode}):"
              f" its compilation passed, the check that no product and sum is fused is left"
              f" out", flush=True)
    return flags


def build_library(target, tree=TREE, temp=None):
    """Compiles and links the library into the file target."""
    cxx = shlex.split(os.environ.get("CXX", "c++"))
    cxxflags = shlex.split(os.environ.get("CXXFLAGS", ""))
    ldflags = shlex.split(os.environ.get("LDFLAGS", ""))
    temp = Path(temp or tempfile.mkdtemp(prefix="regfit-build-"))
    temp.mkdir(parents=True, exist_ok=True)
    flags = (COMPILE_FLAGS + ["-fPIC", "-fvisibility=hidden",
                              "-fvisibility-inlines-hidden", "-DREGFIT_BUILDING_LIBRARY",
                              "-DREGFIT_C_BUILDING_LIBRARY", f"-I{tree}"] + cxxflags
             + arithmetic_flags(cxx, cxxflags, temp, tree))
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
    headers (and those of the folders of headers), the list that names them
    and the arithmetic rule with its probe, in cxx/."""

    def make_release_tree(self, base_dir, files):
        super().make_release_tree(base_dir, files)
        copy = Path(base_dir) / "cxx"
        wanted = set(sources()) | {EXPORTS, "LICENSE", SOURCE_LIST, RULE, PROBE}
        for folder in folders() + keys(TREE / SOURCE_LIST).get("headers", []):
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
