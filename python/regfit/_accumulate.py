"""regfit.Accumulator and regfit.fit_chunks: fits over observations that come
in chunks, in two passes through the C interface's accumulators
(regfit_acc_*), and the result of such a fit, whose figures that need the
data again come from the accumulator's totals or from another pass."""
import ctypes
import threading
from functools import cached_property

import numpy as np

from . import _arrays, _constraints, _native, _pandas
from ._fit import (FitResult, Prediction, _diagnosed, _finite_rows, _is_equations, _missing,
                   _names, warn_df)
from .errors import error_for

SUMS = {"ordered": _native.SUMS_ORDERED, "exact": _native.SUMS_EXACT}
SUMS_NAMES = {v: k for k, v in SUMS.items()}
# The totals of regfit_acc_totals by the names of their REGFIT_TOTAL_*.
TOTALS = {"sumw": _native.TOTAL_SUMW, "wy": _native.TOTAL_WY, "ss": _native.TOTAL_SS,
          "rss": _native.TOTAL_RSS, "res_sumw": _native.TOTAL_RES_SUMW,
          "ctss": _native.TOTAL_CTSS}


def sums_code(sums):
    """The library's kind of sums for "ordered" or "exact"."""
    if not isinstance(sums, str) or sums not in SUMS:
        raise ValueError(f"sums must be one of {', '.join(map(repr, SUMS))}, not {sums!r}")
    return SUMS[sums]


def _ratio(a, b):
    with np.errstate(divide="ignore", invalid="ignore"):
        return float(np.float64(a) / np.float64(b))


class Accumulator:
    """The sums of a fit over observations given in chunks (regfit_acc_*).

    Accumulator(npr, sums="ordered") has no rows.  sums "ordered" sums in
    observation order as regfit.fit does: the chunks given in order give
    regfit.fit's bits on their concatenation, and such an accumulator does
    not merge.  sums "exact" sums each product exactly and rounds each sum
    once: the same bits for the rows in any order, in any chunks, summed in
    any number of accumulators merged in any order, on any machine.

    add(X, y, weights)            the first pass over a chunk
    add_residuals(X, y, weights, params, centre)
                                  the residual pass over it; its residuals
    merge(other)                  other's sums added to these (exact sums)
    solve(C, d)                   the estimates and multipliers of the sums
    totals(), finish(nc)          the totals; s2, sumw and the statistics
    to_bytes(), from_bytes(b)     the sums as bytes that load on any machine
                                  (pickling goes through them)
    sums, npr, rows, residual_rows  what it is and holds

    regfit.fit_chunks runs a whole fit through one.  Calls on one
    accumulator are serialized by a lock of its own; different ones work
    at once on several threads (without the global interpreter lock).
    """

    def __init__(self, npr, sums="ordered"):
        code = sums_code(sums)
        handle = ctypes.c_void_p()
        self._handle = None
        self._lock = threading.Lock()
        _native.raise_for(_native.acc_new(code, int(npr), ctypes.byref(handle)),
                          f"regfit.Accumulator with npr = {npr}, sums = {sums!r}")
        self._handle = handle

    @classmethod
    def from_bytes(cls, data):
        """The accumulator saved as ``data`` (bytes of to_bytes, from any
        machine); BadBytesError where they are not one."""
        data = bytes(data)
        handle = ctypes.c_void_p()
        buffer = ctypes.create_string_buffer(data, len(data)) if data else None
        _native.raise_for(_native.acc_load(buffer, len(data), ctypes.byref(handle)),
                          f"regfit.Accumulator.from_bytes of {len(data)} bytes")
        acc = cls.__new__(cls)
        acc._lock = threading.Lock()
        acc._handle = handle
        return acc

    def to_bytes(self):
        """The sums as bytes, for from_bytes on any machine."""
        with self._lock:
            size = ctypes.c_size_t(0)
            _native.raise_for(_native.acc_save(self._handle, None, ctypes.byref(size)),
                              "regfit.Accumulator.to_bytes")
            buffer = ctypes.create_string_buffer(size.value)
            _native.raise_for(_native.acc_save(self._handle, buffer, ctypes.byref(size)),
                              "regfit.Accumulator.to_bytes")
            return buffer.raw[:size.value]

    def __reduce__(self):
        return (Accumulator.from_bytes, (self.to_bytes(),))

    def copy(self):
        """A new accumulator holding the same sums."""
        return Accumulator.from_bytes(self.to_bytes())

    def __del__(self):
        handle = getattr(self, "_handle", None)
        if handle is not None and handle.value:
            self._handle = None
            try:
                _native.acc_free(handle)
            except (AttributeError, TypeError):
                pass  # the interpreter is shutting down, the library with it

    def _info(self):
        sums, npr = ctypes.c_int(), ctypes.c_int()
        rows, residual_rows = ctypes.c_int64(), ctypes.c_int64()
        with self._lock:
            _native.raise_for(_native.acc_info(self._handle, ctypes.byref(sums),
                                               ctypes.byref(npr), ctypes.byref(rows),
                                               ctypes.byref(residual_rows)),
                              "regfit.Accumulator")
        return SUMS_NAMES[sums.value], npr.value, rows.value, residual_rows.value

    @property
    def sums(self):
        """"ordered" or "exact"."""
        return self._info()[0]

    @property
    def npr(self):
        return self._info()[1]

    @property
    def rows(self):
        """The rows of the first pass so far (add and merges)."""
        return self._info()[2]

    @property
    def residual_rows(self):
        """The rows of the residual pass so far (add_residuals and merges)."""
        return self._info()[3]

    def __repr__(self):
        sums, npr, rows, residual_rows = self._info()
        return (f"<regfit.Accumulator sums={sums!r} npr={npr} rows={rows}"
                f" residual_rows={residual_rows}>")

    def _chunk(self, X, y, weights):
        x, layout, ldx, y, w = chunk_arrays(X, y, weights)[:5]
        npr = self.npr
        if x.shape[1] != npr:
            raise ValueError(f"X must have npr = {npr} columns, as the accumulator; it has"
                             f" shape {x.shape}")
        return x, layout, ldx, y, w

    def add(self, X, y, weights=None, first_row=None):
        """The first pass over a chunk (m, npr), y (m,), weights (m,) or None
        for all 1.  first_row, the index of its first row among all the
        observations: by default the rows added so far, which ordered sums
        require (OutOfOrderError otherwise); with exact sums any index, the
        row the diagnosis names for a value that is not finite."""
        self._add(*self._chunk(X, y, weights), first_row)

    def _add(self, x, layout, ldx, y, w, first_row=None):
        with self._lock:
            if first_row is None:
                first_row = self._rows_unlocked()[0]
            code = _native.acc_add(self._handle, first_row, layout, x.shape[0],
                                   _arrays.address(x), ldx, _arrays.address(y),
                                   _arrays.address(w))
        _native.raise_for(code, f"regfit.Accumulator.add of {x.shape[0]} rows from row"
                                f" {first_row}")

    def _rows_unlocked(self):
        sums, npr = ctypes.c_int(), ctypes.c_int()
        rows, residual_rows = ctypes.c_int64(), ctypes.c_int64()
        _native.acc_info(self._handle, ctypes.byref(sums), ctypes.byref(npr),
                         ctypes.byref(rows), ctypes.byref(residual_rows))
        return rows.value, residual_rows.value

    def add_residuals(self, X, y, weights, params, centre=0.0, first_row=None):
        """The residual pass over a chunk, the rows of the first in the same
        order, with the estimates params (npr,): returns its residuals
        y - X b.  centre is the value about which the total "ctss" sums the
        squares, the weighted mean of y (totals()["wy"] / totals()["sumw"]
        of the first pass) for the centred total sum of squares."""
        x, layout, ldx, y, w = self._chunk(X, y, weights)
        return self._add_residuals(x, layout, ldx, y, w, params, centre, first_row)

    def _add_residuals(self, x, layout, ldx, y, w, params, centre, first_row=None,
                       keep=True):
        par = np.ascontiguousarray(params, dtype=np.float64)
        m = x.shape[0]
        resid = _arrays.empty(m, "the residuals") if keep else None
        with self._lock:
            if par.shape[0] < self._npr_unlocked():
                raise ValueError(f"params must hold npr = {self._npr_unlocked()} estimates,"
                                 f" not {par.shape[0]}")
            if first_row is None:
                first_row = self._rows_unlocked()[1]
            code = _native.acc_add_residuals(self._handle, first_row, layout, m,
                                             _arrays.address(x), ldx, _arrays.address(y),
                                             _arrays.address(w), par.ctypes.data,
                                             float(centre), _arrays.address(resid))
        _native.raise_for(code, f"regfit.Accumulator.add_residuals of {m} rows from row"
                                f" {first_row}")
        return resid

    def _npr_unlocked(self):
        sums, npr = ctypes.c_int(), ctypes.c_int()
        rows, residual_rows = ctypes.c_int64(), ctypes.c_int64()
        _native.acc_info(self._handle, ctypes.byref(sums), ctypes.byref(npr),
                         ctypes.byref(rows), ctypes.byref(residual_rows))
        return npr.value

    def merge(self, other):
        """Adds other's sums, of both passes, to these (other unchanged):
        exact sums alone merge (OutOfOrderError otherwise), of the same npr
        (MismatchError otherwise)."""
        if not isinstance(other, Accumulator):
            raise TypeError(f"merge takes an Accumulator, not a {type(other).__name__}")
        if other is self:
            other = self.copy()
        # Two locks, taken in one order whichever merges into which.
        first, second = sorted((self, other), key=id)
        with first._lock, second._lock:
            code = _native.acc_merge(self._handle, other._handle)
        _native.raise_for(code, "regfit.Accumulator.merge")
        return self

    def totals(self):
        """The totals of both passes so far, by name: sumw (sum of w), wy
        (of w y), ss (of w y^2) over the first pass; rss (of w r^2), res_sumw
        (of w) and ctss (of w (y - centre)^2) over the residual pass."""
        values = _arrays.empty(_native.NTOTALS, "the totals")
        with self._lock:
            _native.raise_for(_native.acc_totals(self._handle, values.ctypes.data),
                              "regfit.Accumulator.totals")
        return {name: float(values[index]) for name, index in TOTALS.items()}

    def finish(self, nc=0):
        """(s2, sumw, statistics) after both passes over the same rows, the
        statistics regfit_statistics's figures by REGFIT_STAT_* index; the
        passes not over the same rows (other counts or weight totals) are
        MismatchError."""
        scalars = _arrays.empty(2, "s2 and sumw")
        stats = _arrays.empty(_native.NSTATS, "the statistics")
        with self._lock:
            code = _native.acc_finish(self._handle, int(nc), scalars.ctypes.data,
                                      scalars.ctypes.data + 8, stats.ctypes.data)
        _native.raise_for(code, f"regfit.Accumulator.finish with nc = {nc}")
        return float(scalars[0]), float(scalars[1]), tuple(float(v) for v in stats)

    def _solve(self, layout, nc, c, ldc, d):
        """regfit_acc_solve: (code, par, a, lda, diagnosis)."""
        npr = self.npr
        n = npr + nc
        lda = max(1, n)
        par = _arrays.empty(n, "the estimates and multipliers")
        a = _arrays.empty(n * lda, "the factors")
        found = _native.Diagnosis()
        with self._lock:
            code = _native.acc_solve(self._handle, layout, nc, _arrays.address(c), ldc,
                                     _arrays.address(d), par.ctypes.data, a.ctypes.data, lda,
                                     ctypes.byref(found))
        return code, par, a, lda, found

    def solve(self, C=None, d=None):
        """The estimates b and the multipliers of the sums so far under
        C b = d: (params, multipliers), diagnosed as regfit.fit diagnoses a
        fit (the same exceptions)."""
        npr = self.npr
        layout, nc, c, ldc, d = constraint_arrays(C, d, npr, None)
        code, par, _, _, found = self._solve(layout, nc, c, ldc, d)
        raise_solve(code, found, None, f"regfit.Accumulator.solve with npr = {npr}, nc = {nc}")
        return par[:npr], par[npr:]


def raise_solve(code, found, names, context):
    """Raises what a code of regfit_acc_solve says, other than REGFIT_OK."""
    if code == _native.OK:
        return
    if code in _native.DIAGNOSED and found.code == code:
        raise _diagnosed(found, names, context)
    raise error_for(code, f"{_native.message(code)} ({context})")


def chunk_arrays(X, y, weights):
    """A chunk's arrays for the interface, pandas objects taken apart:
    (x, layout, ldx, y, w, names, index), names and index None where X is
    no DataFrame."""
    names = index = None
    if _pandas.is_pandas(X):
        X, names, index = _pandas.design(X)
    y, _ = _pandas.column(y, "y", index)
    if weights is not None:
        weights, _ = _pandas.column(weights, "weights", index)
    x, layout, ldx, y, w = _arrays.problem(X, y, weights, None, None)[:5]
    return x, layout, ldx, y, w, names, index


def constraint_arrays(C, d, npr, names):
    """C and d for regfit_acc_solve, in a layout of C's own: (layout, nc, c,
    ldc, d); equations over the names (x1 to x{npr} without names)."""
    if _is_equations(C):
        if d is not None:
            raise ValueError("d goes with a matrix C: equations carry their own values")
        C, d = _constraints.equations(C, names or _constraints.default_names(npr),
                                      "the constraints")
    c, layout, ldc, d = _arrays.constraints(C, d, npr)
    return layout, 0 if c is None else c.shape[0], c, ldc, d


class Chunk:
    """One chunk of a fit's observations, ready for the interface: x in its
    layout, y, w (None: all 1), and what it brought (names, index) and
    left out (dropped, indices among all the rows given)."""

    __slots__ = ("x", "layout", "ldx", "y", "w", "names", "index", "dropped")

    def __init__(self, x, layout, ldx, y, w, names=None, index=None, dropped=None):
        self.x, self.layout, self.ldx, self.y, self.w = x, layout, ldx, y, w
        self.names, self.index, self.dropped = names, index, dropped

    def arrays(self):
        return self.x, self.layout, self.ldx, self.y, self.w


class ChunkSource:
    """The chunks of fit_chunks, a new pass over them at each iteration:
    each checked and taken apart, and with missing="drop" the rows that hold
    a value that is not finite left out."""

    def __init__(self, chunks, missing):
        if not callable(chunks):
            try:
                first = iter(chunks)
            except TypeError:
                raise TypeError(f"chunks must be an iterable of (X, y, weights) tuples or a"
                                f" callable returning an iterator of them, not a"
                                f" {type(chunks).__name__}") from None
            if first is chunks:
                raise TypeError("chunks is an iterator, which gives one pass: the fit takes"
                                " two. Pass a list, or a callable that returns a new iterator"
                                " for each pass (lambda: reader(path))")
        self._chunks = chunks
        self._drop = _missing(missing) == "drop"

    def __iter__(self):
        given = 0
        for item in (self._chunks() if callable(self._chunks) else iter(self._chunks)):
            if not isinstance(item, (tuple, list)) or len(item) not in (2, 3):
                raise TypeError(f"a chunk must be a tuple (X, y) or (X, y, weights), not a"
                                f" {type(item).__name__}")
            X, y, weights = item if len(item) == 3 else (*item, None)
            x, layout, ldx, y, w, names, index = chunk_arrays(X, y, weights)
            m = x.shape[0]
            dropped = None
            if self._drop:
                x, ldx, y, w, local = _finite_rows(x, layout, ldx, y, w)
                if local.size and index is not None:
                    index = index.delete(local)
                dropped = local + given
            yield Chunk(x, layout, ldx, y, w, names, index, dropped)
            given += m

    # The passes a result of fit_chunks takes again, for figures that need
    # the data: each chunk made into (x, layout, ldx, y, w) by ``transform``.

    def first_pass(self, npr, sums, transform):
        acc = Accumulator(npr, sums)
        for chunk in self:
            acc._add(*transform(chunk))
        return acc

    def residual_pass(self, acc, par, centre, transform):
        for chunk in self:
            acc._add_residuals(*transform(chunk), par, centre, keep=False)
        return acc

    def rows(self, function):
        """function(chunk) of each chunk, concatenated."""
        parts = [function(chunk) for chunk in self]
        return np.concatenate(parts) if parts else np.empty(0)


def fit_chunks(chunks, C=None, d=None, sums="ordered", *, missing="none", names=None,
               hasconst=None):
    """Fits y ~ X b subject to C b = d over observations given in chunks,
    never all in memory: two passes over them (the sums of the normal
    equations, then the residuals), through a regfit.Accumulator.

    chunks  the chunks, (X, y) or (X, y, weights) tuples of rows of the
            observations in order (weights None for all 1), as regfit.fit
            takes X, y and weights (numpy arrays and memmaps of any layout,
            pandas DataFrames and Series, ...): any iterable that gives a
            new pass each time it is iterated (a list, a tuple, an object
            whose __iter__ reads a file anew), or a callable that returns a
            new iterator for each pass, such as
            ``lambda: ((f[["x1", "x2"]], f["y"], None)
            for f in pandas.read_csv(path, chunksize=100_000))``.  An
            iterator itself (a generator) gives one pass, and is a
            TypeError.  Both passes must give the same rows.
    C, d    as for regfit.fit (equations over the names too).
    sums    "ordered": every figure is regfit.fit's, bit for bit, on the
            concatenation of the chunks, whatever their sizes;
            "exact": each sum of the normal equations and of the totals
            exact and rounded once, the same bits for the rows in any order
            and in any chunks, those of regfit.fit(..., sums="exact").
    missing "none" or "raise" (a value that is not finite raises
            NotFiniteError, its row counted among all the rows given), or
            "drop" (each chunk's rows that hold one are left out;
            FitResult.dropped lists them among all the rows given).
    names, hasconst  as for regfit.fit; the names default to the columns of
            the chunks where X is a DataFrame.

    Weights are frequency weights (regfit.fit's weight_type "frequency").
    Returns a FitResult as regfit.fit does, and raises as it does.  The
    result keeps the residuals (8 bytes a row) and the chunks: figures that
    need the data again take another pass over them when first asked for
    (fittedvalues and predict() at the design rows one pass; k_constant,
    where no column is a constant, two), and condition_number, wresid and
    get_prediction() at the design rows concatenate them in memory.
    """
    source = ChunkSource(chunks, missing)
    return fit_source(source, C, d, sums, names=names, hasconst=hasconst,
                      call="regfit.fit_chunks", stacklevel=3)


def fit_source(source, C, d, sums, *, names=None, hasconst=None, call, stacklevel, **model):
    """The two passes of a fit over a ChunkSource (or its like), and its
    result."""
    code = sums_code(sums)
    if hasconst not in (None, True, False):
        raise ValueError(f"hasconst must be None, True or False, not {hasconst!r}")
    acc = None
    npr = None
    first = None
    constant = None
    dropped, indexes, columns, any_weights = [], [], None, False
    for chunk in source:
        x = chunk.x
        if acc is None:
            npr = x.shape[1]
            acc = Accumulator(npr, sums)
            columns = chunk.names
        elif x.shape[1] != npr:
            raise ValueError(f"every chunk's X must have npr = {npr} columns, as the first;"
                             f" one has shape {x.shape}")
        acc._add(*chunk.arrays())
        if x.shape[0]:
            if first is None:
                first = np.array(x[0], dtype=np.float64)
                constant = np.ones(npr, dtype=bool)
            constant &= (x == first).all(axis=0)
        if chunk.dropped is not None:
            dropped.append(chunk.dropped)
        indexes.append(chunk.index)
        any_weights |= chunk.w is not None
    if acc is None:
        raise ValueError("chunks gave no chunk: there are no observations to fit")
    if names is None:
        names = columns
    names = _names(names, npr)
    layout, nc, c, ldc, d = constraint_arrays(C, d, npr, names)
    context = f"{call} with npt = {acc.rows}, npr = {npr}, nc = {nc}"
    status, par, a, lda, found = acc._solve(layout, nc, c, ldc, d)
    raise_solve(status, found, names, context)
    totals = acc.totals()
    centre = _ratio(totals["wy"], totals["sumw"])
    b = par[:npr]
    parts = []
    for chunk in source:
        parts.append(acc._add_residuals(*chunk.arrays(), b, centre))
    s2, sumw, stats = acc.finish(nc)
    totals = acc.totals()
    resid = np.concatenate(parts)
    dropped = (np.concatenate(dropped).astype(np.intp) if dropped
               else np.empty(0, dtype=np.intp))
    dropped.flags.writeable = False
    index = None
    if indexes and all(i is not None for i in indexes):
        index = indexes[0].append(list(indexes[1:])) if len(indexes) > 1 else indexes[0]
        model["pandas_out"] = True
    # The constant columns, as FitResult finds them: the same value, not 0,
    # in every row, and in no constraint.
    constant_column = bool(first is not None and (
        constant & (first != 0) & (np.ones(npr, dtype=bool) if c is None
                                   else ~np.asarray(c != 0).any(axis=0))).any())
    result = AccumulatedFitResult(source, code, totals, stats, constant_column, any_weights,
                 None, _native.ROW_MAJOR, max(npr, 1), None, None, acc.rows, npr, nc, par, a,
                 lda, resid, s2, sumw, names, dropped, constraint_rows=c,
                 constraint_ld=ldc, constraint_values=d, constraint_layout=layout,
                 hasconst=hasconst, index=index, **model)
    warn_df(result, stacklevel + 1)
    return result


class ArraySource(ChunkSource):
    """The data of regfit.fit as one chunk."""

    def __init__(self, chunk):
        self._chunk = chunk

    def __iter__(self):
        yield self._chunk


def fit_exact(x, layout, ldx, y, w, C, d, names, dropped, hasconst, index, **model):
    """regfit.fit(..., sums="exact") on its arrays: the same fit through an
    accumulator of exact sums, in one chunk."""
    source = ArraySource(Chunk(x, layout, ldx, y, w))
    result = fit_source(source, C, d, "exact", names=names, hasconst=hasconst,
                        call="regfit.fit(sums='exact')", stacklevel=5, index_given=index,
                        held=(x, layout, ldx, y, w), **model)
    if dropped is not None:
        result.dropped = dropped
    return result


class AccumulatedFitResult(FitResult):
    """The FitResult of a fit through an accumulator (fit_chunks,
    regfit.fit(..., sums="exact"), regfit.dask.fit): the report's
    statistics, ssr and the total sums of squares are the accumulator's
    totals, in its kind of sums; the figures that need the rows again take
    passes over the fit's source of them."""

    def __init__(self, source, sums, totals, stats, constant_column, weighted, *args,
                 constraint_layout=_native.ROW_MAJOR, held=None, index_given=None, **kwargs):
        self._source = source
        self._sums = SUMS_NAMES[sums]
        self._totals = totals
        self._stats = stats
        self._constant_column = constant_column
        self._weighted = weighted
        self._c_layout = constraint_layout
        self._held = held
        if index_given is not None:
            kwargs["index"] = index_given
        super().__init__(*args, **kwargs)

    @property
    def sums(self):
        """The kind of sums of the fit: "ordered" or "exact"."""
        return self._sums

    # The rows, where a figure needs them all in memory: the arrays of
    # regfit.fit, or the chunks concatenated (row-major) when first asked.

    def _rows_held(self):
        if self._held is None:
            parts = list(self._source)
            x = np.concatenate([p.x for p in parts]) if parts else np.empty((0, self.npr))
            x = _arrays.copy_in_order(x, "C", "the rows of the fit")
            y = np.concatenate([p.y for p in parts])
            w = None
            if self._weighted:
                w = np.concatenate([np.ones(p.y.shape[0]) if p.w is None else p.w
                                    for p in parts])
            self._held = (x, _native.ROW_MAJOR, max(self.npr, 1), y, w)
        return self._held

    def _held_part(position):
        def get(self):
            return self._rows_held()[position]

        def set_(self, value):
            pass  # FitResult.__init__ assigns them; they come from _rows_held.

        return property(get, set_)

    _x = _held_part(0)
    _layout = _held_part(1)
    _ldx = _held_part(2)
    _y = _held_part(3)
    _w = _held_part(4)
    _wu = _held_part(4)
    del _held_part

    # The figures of the totals.

    @property
    def _statistics(self):
        return self._stats

    @property
    def ssr(self):
        """The weighted sum of squared residuals, sum w r^2: the total of
        the residual pass, in the fit's kind of sums."""
        return self._totals["rss"]

    def _total(self, centred):
        fixed = self._fixed_away()
        if fixed is None:
            return float("nan")
        totals = self._totals if not fixed else self._response_totals
        return totals["ctss"] if centred else totals["ss"]

    @cached_property
    def _response_totals(self):
        """The totals of the response y - X b_f, b_f the estimates the
        constraints fix away from 0: two passes of one parameter."""
        b = self._par[:self.npr]
        fixed = self._fixed_away()

        def response(chunk):
            r = chunk.y
            for j in fixed:
                r = r - chunk.x[:, j] * b[j]
            ones = np.ones((r.shape[0], 1))
            return ones, _native.ROW_MAJOR, 1, np.ascontiguousarray(r), chunk.w

        acc = self._source.first_pass(1, self._sums, response)
        totals = acc.totals()
        self._source.residual_pass(acc, np.zeros(1), _ratio(totals["wy"], totals["sumw"]),
                                   response)
        return acc.totals()

    def _constant_in_span(self):
        if self._constant_column:
            return True

        def ones(chunk):
            return chunk.x, chunk.layout, chunk.ldx, np.ones(chunk.y.shape[0]), chunk.w

        acc = self._source.first_pass(self.npr, self._sums, ones)
        zeros = None if self.nc == 0 else np.zeros(self.nc)
        code, par, _, _, _ = acc._solve(self._c_layout, self.nc, self._c, self._ldc, zeros)
        if code != _native.OK:
            return False
        self._source.residual_pass(acc, par[:self.npr], 0.0, ones)
        _, sumw, _ = acc.finish(self.nc)
        return bool(acc.totals()["rss"] <= 2.0**-52 * sumw)

    # The figures at the design rows: a pass over the chunks.

    @cached_property
    def _fitted(self):
        if self._held is not None:
            return self._values(self._x, self._layout, self._ldx)
        return self._source.rows(lambda chunk: self._values(chunk.x, chunk.layout, chunk.ldx))

    def predict(self, X=None, kind="unconstrained"):
        if X is not None or self._held is not None:
            return super().predict(X, kind)
        from ._fit import _kind
        code_kind = _kind(kind)
        cached = self._predictions.get(code_kind)
        if cached is None:
            parts = [self._predict(chunk.x, chunk.layout, chunk.ldx, code_kind)
                     for chunk in self._source]
            cached = Prediction(*(np.concatenate([getattr(p, f) for p in parts])
                                  for f in Prediction._fields))
            self._predictions[code_kind] = cached
        return cached

    predict.__doc__ = FitResult.predict.__doc__

    def __repr__(self):
        return super().__repr__()[:-1] + f" sums={self._sums!r}>"
