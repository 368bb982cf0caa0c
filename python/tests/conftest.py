"""What the tests of the Python package share: the source tree, the golden
files that the C++ library writes (tests/bindings/golden/*.hex, see
tests/bindings/README.md), and the figures of a fit named as they name them.

The tests run against the package that Python imports: in the source tree
(PYTHONPATH=python) with REGFIT_C_LIBRARY naming a CMake build's library, as
the ctest case python.pytest runs them, or an installed package with its own
copy.  FITREPORT names the program for the tests that run it; without it
they are skipped, saying so.  REGFIT_LAUNCHER, its words separated by "|",
is the command that runs the programs and the Python of the tests: an
emulator in a cross build, or nothing.
"""
import os
import struct
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

import regfit
from regfit import _native

TREE = Path(__file__).resolve().parents[2]
GOLDEN = TREE / "tests" / "bindings" / "golden"
LAUNCHER = [word for word in os.environ.get("REGFIT_LAUNCHER", "").split("|") if word]


def pytest_configure(config):
    # Several problems of the test suite have no residual degrees of freedom
    # (exact fits, weights that sum to npr), whose NonpositiveDfWarning
    # test_inference.py records and checks; elsewhere it is expected.
    config.addinivalue_line("filterwarnings", "ignore::regfit.NonpositiveDfWarning")


def run(program, *args, **options):
    """subprocess.run of a program of the tests' machine, under the launcher."""
    return subprocess.run(LAUNCHER + [str(program), *map(str, args)], **options)


def run_python(*args, **options):
    """This Python, with this process's module path, on args."""
    env = dict(options.pop("env", os.environ), PYTHONPATH=os.pathsep.join(p for p in sys.path if p))
    return run(sys.executable, *args, env=env, **options)


def bits(v):
    """A double as the golden files write it: its 64 bits in hex, every NaN
    "nan" (its sign and payload are the machine's)."""
    v = float(v)
    return "nan" if v != v else struct.pack(">d", v).hex()


def read_golden(path):
    """The lines of a golden file as a dict, name -> value text."""
    values = {}
    for line in Path(path).read_text().splitlines():
        name, value = line.split(" ", 1)
        values[name] = value
    return values


def golden_files():
    files = sorted(GOLDEN.glob("*.hex"))
    assert files, f"no golden files in {GOLDEN}"
    return files


def golden_params(select=None):
    """The golden files as pytest parameters, each named for its problem;
    select(values) picks some."""
    chosen = []
    for path in golden_files():
        values = read_golden(path)
        if select is None or select(values):
            chosen.append(pytest.param(values, id=path.stem))
    return chosen


def figures(result):
    """Every figure of a fit under the golden files' names, as bits."""
    out = {}
    npr, nc, npt = result.npr, result.nc, result.nobs
    for j in range(npr):
        out[f"estimate[{j}]"] = bits(result.params[j])
    for q in range(nc):
        out[f"multiplier[{q}]"] = bits(result.multipliers[q])
    out["s2"], out["sumw"] = bits(result.s2), bits(result.sumw)
    for j in range(npr):
        out[f"se[{j}]"] = bits(result.bse_unconstrained[j])
    for j in range(npr):
        out[f"se_constrained[{j}]"] = bits(result.bse_constrained[j])
    for name, kind in (("cov", "unconstrained"), ("cov_constrained", "constrained")):
        cov = result.cov_params(kind)
        for i in range(npr):
            for j in range(npr):
                out[f"{name}[{i}][{j}]"] = bits(cov[i, j])
    for name in ("ss", "rsq", "reg_ms", "f", "res_ms", "res_stdev"):
        attribute = {"rsq": "rsquared_uncentered", "reg_ms": "mse_model_uncentered",
                     "f": "fvalue_uncentered"}.get(name, name)
        out[name] = bits(getattr(result, attribute))
    values = result.fittedvalues  # the values alone, asked for before predict()
    fitted = result.predict()
    constrained = result.predict(kind="constrained")
    assert list(map(bits, fitted.values)) == list(map(bits, values)), "fittedvalues"
    for k in range(npt):
        out[f"resid[{k}]"] = bits(result.resid[k])
        out[f"fitted[{k}]"] = bits(values[k])
        out[f"var[{k}]"] = bits(fitted.variances[k])
        out[f"var_constrained[{k}]"] = bits(constrained.variances[k])
    return out


# The lines of a golden file before its figures: the problem, the fit's
# result and code, and what the diagnosis found.
HEADER = ("source", "npt", "npr", "nc", "data_left", "result", "code")
FOUND = ("argument", "row", "column", "value", "bound")


def expected_figures(golden):
    """The figures of a golden file, without its header lines."""
    return {name: value for name, value in golden.items() if name not in HEADER + FOUND}


def expected_found(golden):
    """What the diagnosis found, as the golden file gives it."""
    return {name: golden[name] for name in FOUND}


def found(error):
    """What an exception of the diagnosis says, as the golden files write
    regfit_diagnose's findings: argument, row and column as integers (-1
    where they do not apply), value and bound as bits (a value that is not
    finite, and an overflow, have the bound 0)."""
    arrays = {"X": _native.ARG_X, "y": _native.ARG_Y, "weights": _native.ARG_W,
              "C": _native.ARG_C, "d": _native.ARG_D}
    if isinstance(error, regfit.NotFiniteError):
        where = arrays[error.argument], error.row, error.column, error.value, 0.0
    elif isinstance(error, regfit.ConstraintNotMetError):
        where = 0, error.constraint, None, error.residual, error.bound
    elif isinstance(error, regfit.ArithmeticOverflowError):
        where = 0, error.constraint, error.column, error.value, 0.0
    else:
        where = 0, error.constraint, error.column, error.pivot, error.bound
    argument, row, column, value, bound = where
    return {"argument": str(argument), "row": str(-1 if row is None else row),
            "column": str(-1 if column is None else column), "value": bits(value),
            "bound": bits(bound)}


def assert_same_bits(actual, expected):
    wrong = [f"{name}: {actual.get(name)} where the C++ library gives {value}"
             for name, value in expected.items() if actual.get(name) != value]
    extra = sorted(set(actual) - set(expected))
    assert not wrong and not extra, "\n".join(wrong[:12] + [f"not in the golden file: {extra}"])


@pytest.fixture
def fitreport():
    """The fitreport program of the build, from FITREPORT."""
    program = os.environ.get("FITREPORT")
    if not program:
        pytest.skip("FITREPORT does not name the fitreport program (the ctest case sets it)")
    return program


def line_problem():
    """The README's straight line through four points, with b0 + b1 = 3."""
    X = np.array([[1.0, 0.0], [1.0, 1.0], [1.0, 2.0], [1.0, 3.0]])
    return X, np.array([1.0, 3.0, 4.0, 8.0]), np.array([[1.0, 1.0]]), np.array([3.0])
