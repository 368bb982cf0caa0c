"""fitreport's data files: read_problem reads one with the program's own
reader (regfit_read_problem), write_problem writes arrays as a file that the
program reads back to the same bits."""
import ctypes
import math
import os
import warnings
from typing import NamedTuple

import numpy as np

from . import _arrays, _native
from ._fit import fit_counts
from .errors import RegfitWarning, error_for

# The program's messages name a path and quote at most 64 bytes of a token.
_MESSAGE_SIZE = 16384


class DataLeftWarning(RegfitWarning):
    """The file holds data beyond what its header's counts call for
    (fitreport's exit status 3): the counts may be wrong."""


class Problem(NamedTuple):
    """A problem as fitreport reads it.

    npt, npr, nc  the counts of the header, as written (a count of 0 or
                  below gives no values along its dimension).
    X             (npt, npr) design rows; y, weights (npt,), the weights
                  below 0 or NaN replaced by 0, as the program fits them.
    C             (nc, npr) constraint rows; d (nc,) their values.
    ss            the sum of w y^2 (the echo's ss line), summed as the
                  program sums it while reading: it needs no fit.
    data_left     whether the file holds data beyond the counts.
    """
    npt: int
    npr: int
    nc: int
    X: np.ndarray
    y: np.ndarray
    weights: np.ndarray
    C: np.ndarray
    d: np.ndarray
    ss: float
    data_left: bool

    def fit(self):
        """The fit fitreport makes of the problem, with the header's counts:
        a FitResult, or the RegfitError of the program's failure (its result
        code; CountError for the counts it refuses) or of the diagnosis of
        its results, as regfit.fit raises them (where the program prints
        the report of results that are not a fit, with exit status 4)."""
        result, error = fit_counts(self.npt, self.npr, self.nc, self.X, self.y, self.weights,
                                   self.C, self.d)
        if error is not None:
            raise error
        return result


def read_problem(path):
    """Reads a fitreport data file: a Problem with exactly the values the
    program reads.  A file that cannot be opened raises CannotOpenError, a
    missing or malformed value BadFileError, counts beyond the storage to be
    had NoMemoryError, each with the program's own message ("Error in
    reading x(1) of observation 2 on line 4: not a number: \\"1.5x\\"").
    Data beyond the counts is a DataLeftWarning."""
    path = os.fspath(path)
    name = os.fsencode(path)
    if b"\0" in name:
        raise ValueError("embedded null byte in the path")
    problem = _native.Problem()
    message = ctypes.create_string_buffer(_MESSAGE_SIZE)
    code = _native.read_problem(name, ctypes.byref(problem), message, _MESSAGE_SIZE)
    return _taken(problem, code, message, os.fsdecode(path))


def read_problem_text(text):
    """Reads a data file's contents (bytes, or str encoded as UTF-8) as
    read_problem reads the file."""
    data = text.encode("utf-8") if isinstance(text, str) else bytes(text)
    problem = _native.Problem()
    message = ctypes.create_string_buffer(_MESSAGE_SIZE)
    code = _native.read_problem_text(data, len(data), ctypes.byref(problem), message,
                                     _MESSAGE_SIZE)
    return _taken(problem, code, message, "the text")


def _taken(problem, code, message, source):
    """The Problem read into the C structure, copied into numpy arrays and
    released; or the exception of the code, with the program's message."""
    if code != _native.OK:
        raise error_for(code, os.fsdecode(message.value))
    try:
        npt, npr, nc = problem.npt, problem.npr, problem.nc
        rows, cols, constraints = max(npt, 0), max(npr, 0), max(nc, 0)
        result = Problem(npt, npr, nc,
                         _copied(problem.x, (rows, cols), "x"),
                         _copied(problem.y, (rows,), "y"),
                         _copied(problem.w, (rows,), "w"),
                         _copied(problem.c, (constraints, cols), "c"),
                         _copied(problem.d, (constraints,), "d"),
                         float(problem.ss), bool(problem.data_left))
    finally:
        _native.free_problem(ctypes.byref(problem))
    if result.data_left:
        warnings.warn(f"{source} holds data beyond what its header's counts call for"
                      f" (npt = {npt}, npr = {npr}, nc = {nc}): the counts may be wrong",
                      DataLeftWarning, stacklevel=3)
    return result


def _copied(pointer, shape, name):
    a = _arrays.empty(shape, f"the problem's {name}")
    if a.size:
        if not pointer:
            raise RuntimeError(f"regfit_read_problem gave no array {name} of shape {shape}")
        ctypes.memmove(a.ctypes.data, pointer, a.nbytes)
    return a


def _number(v):
    """v as the program reads it back to the same double: the shortest
    decimal that rounds to it, and inf, -inf, nan (a NaN's sign and payload
    are not kept: the program reads the default NaN)."""
    return repr(v) if math.isfinite(v) else ("nan" if v != v else ("inf" if v > 0 else "-inf"))


def write_problem(path, X, y, weights=None, C=None, d=None):
    """Writes a fitreport data file of the arrays (shapes as for regfit.fit:
    X (npt, npr), y and weights (npt,), C (nc, npr) and d (nc,); weights None
    for all 1), every value in the shortest decimal that reads back to the
    same double, one record a line.  The program, and read_problem, replace
    a weight below 0 or NaN by 0 as they read it, where regfit.fit uses the
    weight as it is: such a weight is a RegfitWarning."""
    x, _, _, y, w, c, _, d = _arrays.problem(X, y, weights, C, d)
    npt, npr = x.shape
    if w is None:
        w = np.ones(npt)
    if c is None:
        c, d = np.empty((0, npr)), np.empty(0)
    replaced = np.count_nonzero(~(w >= 0))
    if replaced:
        warnings.warn(f"{replaced} of the weights are below 0 or NaN: fitreport and"
                      " read_problem read them as 0, regfit.fit uses them as they are",
                      RegfitWarning, stacklevel=2)
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(f"{npt} {npr} {c.shape[0]}\n")
        for first, second, row in zip(w.tolist(), y.tolist(), x.tolist()):
            f.write(" ".join(map(_number, [first, second, *row])) + "\n")
        for first, row in zip(d.tolist(), c.tolist()):
            f.write(" ".join(map(_number, [first, *row])) + "\n")
