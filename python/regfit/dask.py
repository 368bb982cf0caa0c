"""regfit.dask: regfit.fit over Dask arrays, the blocks summed where they
lie.  Needs dask (Debian: python3-dask; python3-distributed for a cluster).

    import dask.array as da, regfit.dask
    result = regfit.dask.fit(X, y, weights=w, C=C, d=d)   # X, y, w Dask arrays
    result.params, result.summary(), result.resid          # resid lazy

Each block of rows is summed by an accumulator of exact sums
(regfit.Accumulator(npr, "exact")) in the worker that holds it, and only
the accumulator's bytes travel: the partial sums are merged in a tree, the
estimates solved on the client, and the residual pass is a second such
map and merge.  Exact sums make every figure the same bits whatever the
blocks, their order, the tree and the number of workers: those of
regfit.fit(X, y, w, C, d, sums="exact") on the same rows in memory.
"""
import numpy as np

try:
    import dask
    import dask.array as da
except ImportError:  # pragma: no cover - what a machine without dask sees
    raise ImportError("regfit.dask needs dask, which is not installed (pip install dask, or"
                      " apt install python3-dask; python3-distributed for a cluster)") from None

from . import _arrays, _native
from ._accumulate import (AccumulatedFitResult, Accumulator, Chunk, _ratio, constraint_arrays,
                          raise_solve)
from ._fit import _names, warn_df

__all__ = ["fit"]

# Partial accumulators merged at once at each node of the tree.
SPLIT_EVERY = 8


def _block(x, y, w):
    """A block's arrays as a Chunk (x row-major or column-major as it lies)."""
    x, layout, ldx = _arrays.matrix(x, "X", "(npt, npr)")
    y = _arrays.vector(y, "y", x.shape[0], "(the rows of the block of X)")
    w = None if w is None else _arrays.vector(w, "weights", x.shape[0],
                                              "(the rows of the block of X)")
    return Chunk(x, layout, ldx, y, w)


def _identity(chunk):
    return chunk.arrays()


def _first_pass(x, y, w, npr, first_row, transform=_identity):
    """The partial of a block's first pass: (bytes, first row, which
    columns are constant), the last two for FitResult.k_constant."""
    chunk = _block(x, y, w)
    acc = Accumulator(npr, "exact")
    acc._add(*transform(chunk), first_row)
    m = chunk.x.shape[0]
    first = np.array(chunk.x[0], dtype=np.float64) if m else None
    constant = (chunk.x == first).all(axis=0) if m else None
    return acc.to_bytes(), first, constant


def _residual_pass(x, y, w, npr, first_row, par, centre, transform=_identity):
    acc = Accumulator(npr, "exact")
    acc._add_residuals(*transform(_block(x, y, w)), par, centre, first_row, keep=False)
    return acc.to_bytes(), None, None


def _merge(*partials):
    """Partials merged: their sums, and the constant columns of them all."""
    acc = Accumulator.from_bytes(partials[0][0])
    first, constant = partials[0][1], partials[0][2]
    for data, other_first, other_constant in partials[1:]:
        acc.merge(Accumulator.from_bytes(data))
        if other_first is None:
            continue
        if first is None:
            first, constant = other_first, other_constant
        else:
            constant = constant & other_constant & (first == other_first)
    return acc.to_bytes(), first, constant


def _tree(partials, split_every):
    """The partials merged in a tree of delayed merges: its root."""
    merge = dask.delayed(_merge, pure=True)
    while len(partials) > 1:
        partials = [merge(*partials[i:i + split_every])
                    for i in range(0, len(partials), split_every)]
    return partials[0]


def _residuals(x, y, w, par):
    """The residuals of a block, as the residual pass computes them."""
    chunk = _block(x, y, w)
    acc = Accumulator(chunk.x.shape[1], "exact")
    return acc._add_residuals(*chunk.arrays(), par, 0.0)


def _fitted(x, npr, nc, par, a, lda):
    """X b at a block's rows, as regfit_predict computes it."""
    x, layout, ldx = _arrays.matrix(x, "X", "(npt, npr)")
    values = _arrays.empty(x.shape[0], "the fitted values")
    code = _native.predict(layout, x.shape[0], npr, nc, _native.UNCONSTRAINED,
                           _arrays.address(x), ldx, par.ctypes.data, a.ctypes.data, lda, 1.0,
                           values.ctypes.data, None)
    _native.raise_for(code, f"fitted values of {x.shape[0]} rows")
    return values


class DaskSource:
    """The blocks of a Dask fit: passes over them as delayed tasks, merged
    in a tree, for the figures of the result that need the rows again."""

    def __init__(self, X, y, w, split_every):
        self.X, self.y, self.w = X, y, w
        self.npr = X.shape[1]
        self.split_every = split_every
        self._blocks = (X.to_delayed().ravel(), y.to_delayed().ravel(),
                        None if w is None else w.to_delayed().ravel())
        self.starts = np.concatenate([[0], np.cumsum(X.chunks[0])[:-1]]).astype(np.int64)

    def _map(self, function, *args):
        xs, ys, ws = self._blocks
        task = dask.delayed(function, pure=True)
        return [task(xs[i], ys[i], None if ws is None else ws[i], *args[:1],
                     int(self.starts[i]), *args[1:]) for i in range(len(xs))]

    def first_partials(self, npr, transform=_identity):
        root = _tree(self._map(_first_pass, npr, transform), self.split_every)
        return dask.compute(root)[0]

    def first_pass(self, npr, sums, transform):
        return Accumulator.from_bytes(self.first_partials(npr, transform)[0])

    def residual_pass(self, acc, par, centre, transform=_identity):
        npr = acc.npr
        root = _tree(self._map(_residual_pass, npr, np.array(par[:npr]), float(centre),
                               transform), self.split_every)
        acc.merge(Accumulator.from_bytes(dask.compute(root)[0][0]))
        return acc

    def __iter__(self):
        """The blocks, each computed on the client in turn (for the figures
        that need them all in memory)."""
        xs, ys, ws = self._blocks
        for i in range(len(xs)):
            x, y, w = dask.compute(xs[i], ys[i], None if ws is None else ws[i])
            yield _block(x, y, w)


def _dask_array(a, name):
    a = da.asarray(a)
    if not np.issubdtype(a.dtype, np.number) or np.issubdtype(a.dtype, np.complexfloating):
        raise TypeError(f"{name} must hold real numbers, not {a.dtype} values")
    return a


def fit(X, y, weights=None, C=None, d=None, *, names=None, hasconst=None,
        split_every=SPLIT_EVERY):
    """Fits y ~ X b subject to C b = d over Dask arrays, as regfit.fit does
    in memory with sums="exact", bit for bit, whatever the blocks.

    X        (npt, npr) Dask array (or one dask.array.asarray takes);
             blocks of rows of any sizes, its columns in one block (it is
             rechunked to be).
    y, weights  (npt,) Dask arrays (weights None for all 1), rechunked to
             the rows of X's blocks.
    C, d     as for regfit.fit (NumPy arrays, or equations over the names).
    names, hasconst  as for regfit.fit.
    split_every  partial accumulators merged at each node of the tree.

    Runs on dask's scheduler (a dask.distributed Client where one is
    active): a task per block makes the partial sums of its rows, whose
    bytes are merged in a tree; the estimates are solved on the client;
    a second map and merge makes the residual sums.  Returns a FitResult
    (the kind of sums "exact") whose resid and fittedvalues are lazy Dask
    arrays of X's blocks; k_constant, where no column is a constant, takes
    two more passes of the kind, and condition_number, wresid,
    predict() and get_prediction() at the design rows compute the blocks on
    the client.  Raises as regfit.fit does.
    """
    X, y = _dask_array(X, "X"), _dask_array(y, "y")
    if X.ndim != 2:
        raise ValueError(f"X must be a 2-D array of shape (npt, npr), not one of shape {X.shape}")
    if np.isnan(X.shape[0]) or any(np.isnan(c) for c in X.chunks[0]):
        raise ValueError("X's blocks must have known sizes (compute_chunk_sizes() first)")
    npt, npr = X.shape
    X = X.rechunk({1: -1})
    if y.shape != (npt,):
        raise ValueError(f"y must be a 1-D array of shape ({npt},) (npt = {npt}, the rows of X),"
                         f" not one of shape {y.shape}")
    y = y.rechunk((X.chunks[0],))
    w = None
    if weights is not None:
        w = _dask_array(weights, "weights")
        if w.shape != (npt,):
            raise ValueError(f"weights must be a 1-D array of shape ({npt},) (npt = {npt}, the"
                             f" rows of X), not one of shape {w.shape}")
        w = w.rechunk((X.chunks[0],))
    if hasconst not in (None, True, False):
        raise ValueError(f"hasconst must be None, True or False, not {hasconst!r}")
    names = _names(names, npr)
    layout, nc, c, ldc, d = constraint_arrays(C, d, npr, names)
    source = DaskSource(X, y, w, split_every)
    data, first, constant = source.first_partials(npr)
    acc = Accumulator.from_bytes(data)
    context = f"regfit.dask.fit with npt = {npt}, npr = {npr}, nc = {nc}"
    status, par, a, lda, found = acc._solve(layout, nc, c, ldc, d)
    raise_solve(status, found, names, context)
    totals = acc.totals()
    source.residual_pass(acc, par, _ratio(totals["wy"], totals["sumw"]))
    s2, sumw, stats = acc.finish(nc)
    b = np.array(par[:npr])
    resid = da.blockwise(_residuals, "i", X, "ij", y, "i", *((w, "i") if w is not None
                                                             else (None, None)),
                         b, None, dtype=np.float64, concatenate=True, meta=np.empty(0))
    constant_column = bool(first is not None and (
        constant & (first != 0) & (np.ones(npr, dtype=bool) if c is None
                                   else ~np.asarray(c != 0).any(axis=0))).any())
    dropped = np.empty(0, dtype=np.intp)
    dropped.flags.writeable = False
    result = DaskFitResult(source, _native.SUMS_EXACT, acc.totals(), stats, constant_column,
                           w is not None, None, _native.ROW_MAJOR, max(npr, 1), None, None,
                           npt, npr, nc, par, a, lda, resid, s2, sumw, names, dropped,
                           constraint_rows=c, constraint_ld=ldc, constraint_values=d,
                           constraint_layout=layout, hasconst=hasconst)
    warn_df(result, 3)
    return result


class DaskFitResult(AccumulatedFitResult):
    """The FitResult of regfit.dask.fit: resid and fittedvalues are lazy Dask
    arrays, of the blocks of X's rows."""

    @property
    def _fitted(self):
        source = self._source
        return da.blockwise(_fitted, "i", source.X, "ij", self.npr, None, self.nc, None,
                            np.array(self._par), None, np.array(self._a), None, self._lda, None,
                            dtype=np.float64, concatenate=True, meta=np.empty(0))

    @property
    def _wresid(self):
        source = self._source
        resid = self.resid
        return resid if source.w is None else da.sqrt(source.w) * resid
