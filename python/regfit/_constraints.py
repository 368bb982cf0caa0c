"""Equations over the coefficients' names as rows of a matrix: constraints
C b = d and hypotheses R b = q, each equation read by the C interface's one
reader of them, regfit_parse_constraint."""
import ctypes

import numpy as np

from . import _native
from .errors import error_for

_MESSAGE_SIZE = 1024


def default_names(npr):
    """The names of the coefficients where none are given: x1 to x{npr}, as
    the equations and the summary name them."""
    return tuple(f"x{j + 1}" for j in range(npr))


def parse(text, names):
    """One equation as (row, value): the coefficients of the names, moved to
    the left, and the numbers, moved to the right.  BadEquationError (a
    ValueError) says what is wrong with one that is not."""
    if not isinstance(text, str):
        raise TypeError(f"an equation is a str, not a {type(text).__name__}")
    npr = len(names)
    encoded = [n.encode("utf-8") for n in names]
    array = (ctypes.c_char_p * npr)(*encoded)
    row = np.empty(npr)
    value = ctypes.c_double(0.0)
    message = ctypes.create_string_buffer(_MESSAGE_SIZE)
    code = _native.parse_constraint(text.encode("utf-8"), npr, ctypes.addressof(array),
                                    row.ctypes.data, ctypes.addressof(value), message,
                                    _MESSAGE_SIZE)
    if code != _native.OK:
        said = message.value.decode("utf-8", "replace") or _native.message(code)
        raise error_for(code, f"{said} (in {text!r})")
    return row, value.value


def split(text):
    """The equations of a str, separated by commas outside parentheses,
    brackets and backquotes (as statsmodels separates its hypotheses)."""
    parts, depth, quoted, start = [], 0, False, 0
    for i, ch in enumerate(text):
        if ch == "`":
            quoted = not quoted
        elif quoted:
            continue
        elif ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
        elif ch == "," and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return [p.strip() for p in parts]


def equations(given, names, what):
    """A str (equations separated by commas) or a sequence of str as (C, d),
    or None where given is neither."""
    if isinstance(given, str):
        given = split(given)
    elif not (isinstance(given, (list, tuple)) and given
              and all(isinstance(e, str) for e in given)):
        return None
    if not given or any(not e for e in given):
        raise ValueError(f"{what}: an empty equation")
    rows, values = zip(*(parse(e, names) for e in given))
    return np.array(rows, dtype=np.float64).reshape(len(rows), len(names)), np.array(values)


def hypotheses(r_matrix, names):
    """statsmodels' forms of linear hypotheses R b = q as (R, q): equations
    (a str, commas between them, or a list of str), a tuple (R, q), or a
    matrix R (one row a vector) with q = 0."""
    npr = len(names)
    parsed = equations(r_matrix, names, "the hypotheses")
    if parsed is not None:
        return parsed
    q = None
    if isinstance(r_matrix, tuple) and len(r_matrix) == 2:
        r_matrix, q = r_matrix
    R = np.atleast_2d(np.asarray(r_matrix, dtype=np.float64))
    if R.ndim != 2 or R.shape[1] != npr:
        raise ValueError(f"the hypotheses' matrix must have npr = {npr} columns; it has shape"
                         f" {np.shape(r_matrix)}")
    q = np.zeros(R.shape[0]) if q is None else np.atleast_1d(np.asarray(q, dtype=np.float64))
    if q.shape != (R.shape[0],):
        raise ValueError(f"q must give one value for each of the {R.shape[0]} rows of the"
                         f" hypotheses' matrix, not shape {q.shape}")
    if not (np.isfinite(R).all() and np.isfinite(q).all()):
        raise ValueError("the hypotheses must be finite")
    return R, q
