"""Arrays for the C interface: any array-like of real numbers as float64,
passed without a copy where its memory already has a layout the interface
takes, and copied only where it has none.

A matrix passes as it lies when its rows or its columns are evenly spaced
runs of adjacent doubles, with that spacing as its leading dimension: C
order, Fortran order, and views of them that keep one stride at one
element (a block of rows and columns, every k-th row of a C-ordered array,
every k-th column of a Fortran-ordered one).  Anything else (negative or
zero strides, strides of more than an element in both dimensions,
misaligned or byte-swapped data, another dtype) is copied or converted
once.  The caller's array is never written.
"""
import threading

import numpy as np

from . import _native
from .errors import NoMemoryError, TooLargeError

_DOUBLE = np.dtype(np.float64)


def as_float64(obj, name):
    """obj as an ndarray of native float64: the array itself where it is one,
    else converted (integers, booleans, float32, longdouble, lists)."""
    if isinstance(obj, np.ma.MaskedArray):
        raise TypeError(f"{name} is a masked array: its mask would be ignored;"
                        " pass the values to use (compress or fill it first)")
    a = np.asarray(obj)
    if a.dtype == _DOUBLE:
        return a
    if a.dtype.kind == "c":
        raise TypeError(f"{name} holds complex numbers ({a.dtype}); regfit needs real ones")
    if a.dtype.kind not in "biufO":
        raise TypeError(f"{name} must hold real numbers, not {a.dtype} values")
    try:
        return a.astype(_DOUBLE)
    except (TypeError, ValueError) as e:
        raise TypeError(f"{name} cannot be converted to float64: {e}") from None


def _passes(a):
    return a.flags.aligned and a.dtype.isnative


def _leading(stride, least):
    """The leading dimension that a byte stride gives, or None when it gives
    none of at least ``least`` within the C int."""
    if stride <= 0 or stride % 8:
        return None
    ld = stride // 8
    return ld if least <= ld <= _native.INT_MAX else None


def _leading_dimension(a, layout):
    """The leading dimension with which a passes in layout, or None."""
    rows, cols = a.shape
    row_step, col_step = a.strides
    if layout == _native.ROW_MAJOR:
        # Adjacent columns, rows ld apart (any stride for a single row).
        if cols > 1 and col_step != 8:
            return None
        return cols if rows == 1 else _leading(row_step, cols)
    # Adjacent rows, columns ld apart.
    if rows > 1 and row_step != 8:
        return None
    return rows if cols == 1 else _leading(col_step, rows)


def matrix(obj, name, shape, layout=None):
    """obj as a 2-D float64 array with a layout and its leading dimension:
    (array, layout, ld).  The layout is the array's own where it has one
    (row-major first), else row-major by a copy; with ``layout`` given, that
    one.  ``shape`` describes the expected shape for the message of a
    wrong one, as "(npt, npr)"."""
    a = as_float64(obj, name)
    if a.ndim != 2:
        raise ValueError(f"{name} must be a 2-D array of shape {shape}, not one of shape"
                         f" {a.shape}")
    if max(a.shape) > _native.INT_MAX:
        raise TooLargeError(f"{_native.message(_native.TOO_LARGE)} ({name} has shape {a.shape},"
                            f" a dimension beyond the C int of the interface)")
    layouts = (_native.ROW_MAJOR, _native.COL_MAJOR) if layout is None else (layout,)
    if a.size == 0:
        # Nothing is read: any leading dimension the interface accepts.
        least = a.shape[1] if layouts[0] == _native.ROW_MAJOR else a.shape[0]
        return a, layouts[0], max(least, 1)
    if _passes(a):
        for candidate in layouts:
            ld = _leading_dimension(a, candidate)
            if ld is not None:
                return a, candidate, ld
    if layouts[0] == _native.ROW_MAJOR:
        return copy_in_order(a, "C", name), _native.ROW_MAJOR, a.shape[1]
    return copy_in_order(a, "F", name), _native.COL_MAJOR, a.shape[0]


def vector(obj, name, length, why):
    """obj as a 1-D float64 array of adjacent doubles, of the given length;
    ``why`` says where the length comes from, for the message.  A column
    of that length (shape (length, 1), as patsy's design matrix of y is)
    is taken as its values, as statsmodels takes it."""
    a = as_float64(obj, name)
    if a.ndim == 2 and a.shape[1] == 1 and a.shape[0] == length:
        a = a[:, 0]
    if a.ndim != 1 or a.shape[0] != length:
        raise ValueError(f"{name} must be a 1-D array of shape ({length},) {why}, not one of"
                         f" shape {a.shape}")
    if not _passes(a) or (length > 1 and a.strides[0] != 8):
        a = copy_in_order(a, "C", name)
    return a


def problem(X, y, weights, C, d):
    """The arrays of a problem, checked against one another: (x, layout,
    ldx, y, w, c, ldc, d), c in the layout of x (the interface takes one
    layout for both), w None for no weights, c and d None for no
    constraints."""
    x, layout, ldx = matrix(X, "X", "(npt, npr)")
    npt, npr = x.shape
    rows = f"(npt = {npt}, the rows of X)"
    y = vector(y, "y", npt, rows)
    w = None if weights is None else vector(weights, "weights", npt, rows)
    c, _, ldc, d = constraints(C, d, npr, layout)
    return x, layout, ldx, y, w, c, ldc, d


def constraints(C, d, npr, layout=None):
    """C and d of a problem of npr parameters, checked against it and each
    other: (c, layout, ldc, d), c in ``layout`` (its own where None), and
    (None, layout, 1, None) for no constraints."""
    if (C is None) != (d is None):
        raise ValueError("C and d go together: pass both for constraints C b = d, or neither")
    if C is None:
        return None, _native.ROW_MAJOR if layout is None else layout, 1, None
    c, layout, ldc = matrix(C, "C", f"(nc, npr = {npr})", layout)
    if c.shape[1] != npr:
        raise ValueError(f"C must have npr = {npr} columns, as X has; it has shape {c.shape}")
    nc = c.shape[0]
    d = vector(d, "d", nc, f"(nc = {nc}, the rows of C)")
    return c, layout, ldc, d


def copy_in_order(a, order, name):
    try:
        return np.array(a, dtype=_DOUBLE, order=order)
    except MemoryError:
        raise NoMemoryError(f"{_native.message(_native.NO_MEMORY)} (a copy of {name},"
                            f" shape {a.shape})") from None


def empty(shape, what):
    """A new float64 array; storage that cannot be had is NoMemoryError."""
    try:
        return np.empty(shape, dtype=_DOUBLE)
    except (MemoryError, ValueError):
        raise NoMemoryError(f"{_native.message(_native.NO_MEMORY)} ({what}: {shape}"
                            " doubles)") from None


# Each thread keeps the workspace of its last fits, up to this size, for
# its next: a workspace already in memory costs no page faults, and new
# storage, even in numpy's huge pages, costs a good part of a fit of
# 1e6 x 10 (bench/README.md).  A larger one is new for each fit and
# released with it, as its faults cost little beside the copying it holds.
KEPT_WORKSPACE_BYTES = 128 << 20
_kept = threading.local()


def workspace(nbytes):
    """A workspace of at least nbytes for regfit_fit_work, as doubles
    (aligned to 8 bytes at least): the thread's kept one where it is large
    enough, else a new one from numpy, which numpy takes in huge pages where
    it is large (on Linux, madvise) and which the thread keeps in place of
    its last where it is no larger than KEPT_WORKSPACE_BYTES.  Its contents
    are whatever the last fit left.  Storage that cannot be had is
    NoMemoryError."""
    kept = getattr(_kept, "work", None)
    if kept is not None and kept.nbytes >= nbytes:
        return kept
    work = empty(max(1, -(-nbytes // 8)), "the workspace of the fit")
    if work.nbytes <= KEPT_WORKSPACE_BYTES:
        _kept.work = work
    return work


def address(a):
    """The address of a's first element, or None for no array."""
    return None if a is None else a.ctypes.data
