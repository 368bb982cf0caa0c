"""regfit.fit and its result: estimates, standard errors of both kinds,
covariances, predictions and the report's statistics, every figure the C
library's own to the last bit."""
import ctypes
from functools import cached_property
from typing import NamedTuple

import numpy as np

from . import _arrays, _native
from .errors import (ArithmeticOverflowError, ConstraintNotMetError, DependentColumnError,
                     DependentConstraintError, NotFiniteError, SingularError, error_for)

KINDS = {"unconstrained": _native.UNCONSTRAINED, "constrained": _native.CONSTRAINED}


class Prediction(NamedTuple):
    """Predicted values x_i'b at the rows of a matrix, with their variances
    and standard errors (``values, variances, se = result.predict(X)``)."""
    values: np.ndarray
    variances: np.ndarray
    se: np.ndarray


def _kind(kind):
    try:
        return KINDS[kind]
    except (KeyError, TypeError):
        raise ValueError(f"kind must be one of {', '.join(map(repr, KINDS))}, not {kind!r}") \
            from None


def fit(X, y, weights=None, C=None, d=None, *, missing="none", names=None):
    """Fits y ~ X b by weighted least squares subject to C b = d.

    X       (npt, npr) design matrix: row k holds the regressors of
            observation k.  There is no implied intercept: include a column
            of ones for one.
    y       (npt,) observations.
    weights (npt,) frequency weights, used as they are (none is tested;
            fitreport alone replaces a weight below 0 or NaN by 0), or None
            for all 1.
    C, d    (nc, npr) constraint rows and (nc,) values, both or neither.
    missing "none" (the default) or "raise": a value of X, y or weights
            that is NaN or infinite (None is NaN) raises NotFiniteError;
            "drop": the rows that hold one are left out before the fit
            (FitResult.dropped lists them).  A value of C or d that is not
            finite always raises NotFiniteError.
    names   npr names of the columns of X (list(df.columns) for a pandas
            DataFrame), for the messages and summary(); or None.

    Any real array-like serves (lists, integers, float32, read-only,
    strided, C or Fortran order): arrays the C interface can take as they
    lie pass without a copy, the others are converted or copied once, and
    none is written.

    The library diagnoses every fit, and results that are not a fit raise:
    NotFiniteError (a ValueError) names the array, the row and the column
    of a NaN or an infinity, found from the results (the data are scanned
    only where they show one); SingularError an exact zero pivot, with the
    column or the constraint; DependentColumnError (a SingularError) a
    column that is, to rounding, a combination of the columns before it,
    with its pivot and the rounding bound; DependentConstraintError and
    ConstraintNotMetError (ConstraintError) constraints that repeat or
    contradict one another, or that the estimates miss beyond rounding;
    ArithmeticOverflowError (an ArithmeticError) finite data whose products
    overflow.

    Returns a FitResult.  Raises a RegfitError subclass for each result
    code of the library (CountError for counts reg_fit refuses, the classes
    of the diagnosis above, NoMemoryError, ...), ValueError and TypeError
    for arrays of the wrong shape or kind.
    """
    x, layout, ldx, y, w, c, ldc, d = _arrays.problem(X, y, weights, C, d)
    dropped = None
    if _missing(missing) == "drop":
        x, ldx, y, w, dropped = _finite_rows(x, layout, ldx, y, w)
    npt, npr = x.shape
    nc = 0 if c is None else c.shape[0]
    result, error = _fit(layout, npt, npr, nc, x, ldx, y, w, c, ldc, d, _names(names, npr),
                         dropped)
    if error is not None:
        raise error
    return result


MISSING = ("none", "drop", "raise")


def _missing(missing):
    if not isinstance(missing, str) or missing not in MISSING:
        raise ValueError(f"missing must be one of {', '.join(map(repr, MISSING))}, not"
                         f" {missing!r}")
    return missing


def _names(names, npr):
    """The names of the columns as a tuple of str, or None."""
    if names is None:
        return None
    names = tuple(str(n) for n in names)
    if len(names) != npr:
        raise ValueError(f"names must give npr = {npr} names, not {len(names)}")
    return names


def _finite_rows(x, layout, ldx, y, w):
    """The rows of x, y and w in which every value is finite: (x, ldx, y, w,
    dropped), x in its layout and the arrays as they are where no row is
    left out, dropped the indices of the rows left out."""
    keep = np.isfinite(y)
    keep &= np.isfinite(x).all(axis=1)
    if w is not None:
        keep &= np.isfinite(w)
    dropped = np.flatnonzero(~keep)
    if dropped.size:
        order = "C" if layout == _native.ROW_MAJOR else "F"
        x = _arrays.copy_in_order(x[keep], order, "the rows of X kept")
        ldx = max(x.shape[1] if layout == _native.ROW_MAJOR else x.shape[0], 1)
        y = y[keep]
        w = None if w is None else w[keep]
    dropped.flags.writeable = False
    return x, ldx, y, w, dropped


def fit_counts(npt, npr, nc, X, y, w, C, d):
    """The fit of a problem with the counts of a data file's header, which
    may be any (the library refuses those it must), and the arrays of
    regfit_read_problem: dense, row-major, of no length along a count of 0
    or below.  (result, error) as _fit gives them."""
    ld = max(npr, 1)
    return _fit(_native.ROW_MAJOR, npt, npr, nc, X, ld, y, w, C, ld, d)


def _fit(layout, npt, npr, nc, x, ldx, y, w, c, ldc, d, names=None, dropped=None):
    """regfit_fit_work on arrays ready for it, in a workspace from numpy:
    (result, error).  A fit is (FitResult, None); results the diagnosis
    finds are not a fit give the exception that says so, with the FitResult
    of reg_fit's results where its factorization completed (the figures
    fitreport prints with exit status 4), else None; any other code
    raises."""
    context = f"regfit.fit with npt = {npt}, npr = {npr}, nc = {nc}"
    if dropped is not None and dropped.size:
        context += f", after missing='drop' left out {dropped.size} of {npt + dropped.size} rows"
    n = npr + nc
    lda = max(1, min(n, _native.INT_MAX))
    inputs = (layout, npt, npr, nc, _arrays.address(x), ldx, _arrays.address(y),
              _arrays.address(w), _arrays.address(c), ldc, _arrays.address(d))
    # The interface checks every argument before the outputs, in the order
    # it documents: with none given, any code but REGFIT_NULL_ARRAY is the
    # inputs' own, found before any storage is taken for the results.
    code = _native.fit_work(*inputs, None, None, lda, None, None, None, None, None)
    if code != _native.NULL_ARRAY:
        _native.raise_for(code, context)
    par = _arrays.empty(n, "the estimates and multipliers")
    a = _arrays.empty(n * lda, "the factors")
    resid = _arrays.empty(npt, "the residuals")
    scalars = _arrays.empty(2, "s2 and sumw")
    outputs = (par.ctypes.data, a.ctypes.data, lda, resid.ctypes.data, scalars.ctypes.data,
               scalars.ctypes.data + 8)
    # The size of the workspace, then the fit in it.
    size = ctypes.c_size_t(0)
    _native.raise_for(_native.fit_work(*inputs, *outputs, None, ctypes.byref(size)), context)
    work = _arrays.workspace(size.value)
    code = _native.fit_work(*inputs, *outputs, work.ctypes.data, ctypes.byref(size))
    if code not in _native.DIAGNOSED:
        _native.raise_for(code, context)
    s2, sumw = float(scalars[0]), float(scalars[1])
    error, factored = None, True
    if code != _native.OK:
        found = _native.Diagnosis()
        if _native.diagnose(*inputs, par.ctypes.data, a.ctypes.data, lda, s2, sumw,
                            ctypes.byref(found)) == code:
            error, factored = _diagnosed(found, names, context), found.factored == 1
        else:
            error, factored = error_for(code, f"{_native.message(code)} ({context})"), False
    result = None
    if factored:
        result = FitResult(x, layout, ldx, y, w, npt, npr, nc, par, a, lda, resid, s2, sumw,
                           names, dropped)
    return result, error


# The arrays of a value that is not finite (REGFIT_ARG_*), as fit names them.
ARGUMENTS = {_native.ARG_X: "X", _native.ARG_Y: "y", _native.ARG_W: "weights",
             _native.ARG_C: "C", _native.ARG_D: "d"}

_CONDITIONING = ("centre and scale the columns, take an orthogonal basis for a polynomial"
                 " (numpy.polynomial's legvander or chebvander), or drop the column")


def _diagnosed(found, names, context):
    """The exception of regfit_diagnose's finding, its message saying what
    was found, where, and what helps."""
    code, row, column, value, bound = (found.code, found.row, found.column, found.value,
                                       found.bound)
    where = f"column {column}" + ("" if names is None or column < 0 else f" ({names[column]!r})")
    if code == _native.NOT_FINITE:
        argument = ARGUMENTS.get(found.argument, "the data")
        text = f"{argument} is {value!r} in row {row}" + (f", column {column}" if column >= 0
                                                         else "")
        if found.argument in (_native.ARG_C, _native.ARG_D):
            text += ": the constraints must be finite"
        else:
            text += (": the data must be finite (missing='drop' leaves out the rows of X, y and"
                     " weights that are not)")
        return NotFiniteError(f"{text} ({context})", argument=argument, row=row,
                              column=None if column < 0 else column, value=value)
    if code == _native.CONSTRAINT_NOT_MET:
        return ConstraintNotMetError(
            f"the estimates miss constraint {row} by {value:.3g} (c b - d), beyond the rounding"
            f" bound {bound:.3g} of the solve: scale its row of C and its d to coefficients"
            f" near 1, and see that the constraints agree ({context})",
            constraint=row, residual=value, bound=bound)
    located = dict(column=None if column < 0 else column, constraint=None if row < 0 else row,
                   pivot=value, bound=bound)
    if column >= 0:
        located["name"] = None if names is None else names[column]
    if code == _native.DEPENDENT_COLUMN:
        pivot = (f"its pivot {value:.3g} is negative, which X'WX cannot have"
                 if value < -bound else
                 f"its pivot {value:.3g} is within the rounding bound {bound:.3g}")
        return DependentColumnError(
            f"{where} is, to rounding, a combination of the columns before it: {pivot};"
            f" {_CONDITIONING} ({context})", **located)
    if code == _native.DEPENDENT_CONSTRAINT:
        return DependentConstraintError(
            f"constraint {row} is, to rounding, a combination of the constraints before it:"
            f" its pivot {value:.3g} is within the rounding bound {bound:.3g}; drop it, or where"
            f" it contradicts them, correct C and d ({context})", **located)
    subject = where if column >= 0 else f"constraint {row}"
    before = "columns" if column >= 0 else "constraints"
    if code == _native.ARITHMETIC_OVERFLOW:
        return ArithmeticOverflowError(
            f"the arithmetic of the fit overflowed at {subject}: {value!r} from data that are"
            f" all finite; scale the data, whose products exceed the largest double"
            f" ({context})", column=located["column"], name=located.get("name"),
            constraint=located["constraint"], value=value)
    return SingularError(f"{subject} is exactly a combination of the {before} before it, an"
                         f" exact zero pivot: no solution; drop it ({context})", **located)


class FitResult:
    """The result of regfit.fit.

    Attributes (arrays of float64; par and the factors are read-only, since
    every prediction rests on them):

    params            (npr,) the estimates b.
    multipliers       (nc,) the Lagrange multipliers of the constraints.
    bse               (npr,) standard errors as the library defines them
                      and fitreport prints them: sqrt(diag(s2 (X'WX)^-1)),
                      without the constraints.
    bse_constrained   (npr,) standard errors under the constraints (0 for a
                      parameter they fix).
    cov_params(kind)  the (npr, npr) covariance, "unconstrained" (the
                      library's, s2 (X'WX)^-1) or "constrained".
    tvalues           params / bse.
    resid             (npt,) residuals y - X b, not weighted.
    fittedvalues      (npt,) X b, the predicted values at the rows of X
                      (without their variances).
    s2 (scale)        residual mean square.
    sumw              the weight total.
    df_resid          (sumw - npr) + nc, the degrees of freedom of s2.
    nobs, npr, nc     the counts (nobs the rows fitted).
    dropped           (k,) the rows of X, from 0, that missing="drop" left
                      out: resid, fittedvalues and predict() are those of
                      the nobs rows used, in their order; empty where none
                      was left out.
    names             the names of the columns given to fit, or None.
    ss                sum of w y^2 about zero; rsquared, mse_model, fvalue,
                      mse_resid, res_stdev: the report's uncentred R-sq,
                      Reg. MS, F, Res. MS (s2) and Res.Stdev.

    The fit itself computes the estimates, the residuals, s2 and sumw.
    What needs the data again (fittedvalues, predict(), the statistics) is
    computed when first asked for, from the arrays passed to fit as they
    are then, as statsmodels does: change them in place only once done
    with the result (rows left out by missing="drop" leave copies of the
    rows used, which are the result's own).
    """

    def __init__(self, x, layout, ldx, y, w, npt, npr, nc, par, a, lda, resid, s2, sumw,
                 names=None, dropped=None):
        par.flags.writeable = False
        a.flags.writeable = False
        self._x, self._layout, self._ldx = x, layout, ldx
        self._y, self._w = y, w
        self._par, self._a, self._lda = par, a, lda
        self._predictions = {}
        self._covariances = {}
        self.nobs, self.npr, self.nc = npt, npr, nc
        self.params = par[:npr]
        self.multipliers = par[npr:]
        self.resid = resid
        self.s2 = s2
        self.sumw = sumw
        self.df_resid = (sumw - npr) + nc
        self.names = names
        if dropped is None:
            dropped = np.empty(0, dtype=np.intp)
            dropped.flags.writeable = False
        self.dropped = dropped

    @cached_property
    def _statistics(self):
        """The figures of the report's statistics lines (regfit_statistics),
        from y and the weights of the fit as they are when first asked for."""
        stats = _arrays.empty(_native.NSTATS, "the statistics")
        code = _native.statistics(self.nobs, self.npr, self._y.ctypes.data,
                                  _arrays.address(self._w), self.s2, self.sumw,
                                  stats.ctypes.data)
        _native.raise_for(code, f"the statistics with npt = {self.nobs}, npr = {self.npr}")
        return tuple(float(v) for v in stats)

    def _statistic(index, doc):
        return property(lambda self: self._statistics[index], doc=doc)

    ss = _statistic(_native.STAT_SS, "The sum of w y^2 about zero (the ss line of the echo).")
    rsquared = _statistic(_native.STAT_RSQ, "R-sq, uncentred: 1 - R/ss with R = (sumw - npr) s2"
                          " (under constraints not the weighted residual sum of squares,"
                          " (sumw - npr + nc) s2).")
    mse_model = _statistic(_native.STAT_REG_MS, "Reg. MS: (ss - R)/npr.")
    fvalue = _statistic(_native.STAT_F, "F: (ss - R)/(npr s2).")
    mse_resid = _statistic(_native.STAT_RES_MS, "Res. MS: s2.")
    res_stdev = _statistic(_native.STAT_RES_STDEV, "Res.Stdev.: the square root of s2.")
    del _statistic

    @property
    def scale(self):
        """s2, the residual mean square (statsmodels' name)."""
        return self.s2

    def predict(self, X=None, kind="unconstrained"):
        """Predictions at the rows of X, (m, npr), or at the rows of the fit's
        design when X is None: a Prediction (values, variances, se).

        kind "unconstrained": variance s2 x'(X'WX)^-1 x, the library's and
        the report's (at the design rows, the report's figures bit for bit).
        kind "constrained": s2 x'Gx, the variance under the constraints,
        which is 0 along any x they fix; rounding leaves such a variance a
        tiny value of either sign, so a variance of 0 or below has standard
        error 0 (the variances are given as computed).  Without the
        constraints the standard error of a negative variance is NaN, as in
        the report.
        """
        code_kind = _kind(kind)
        if X is None:
            cached = self._predictions.get(code_kind)
            if cached is None:
                cached = self._predict(self._x, self._layout, self._ldx, code_kind)
                self._predictions[code_kind] = cached
            return cached
        x, layout, ldx = _arrays.matrix(X, "X", f"(m, npr = {self.npr})")
        if x.shape[1] != self.npr:
            raise ValueError(f"X must have npr = {self.npr} columns, as in the fit; it has shape"
                             f" {x.shape}")
        return self._predict(x, layout, ldx, code_kind)

    def _predict(self, x, layout, ldx, kind):
        m = x.shape[0]
        values = _arrays.empty(m, "the predicted values")
        variances = _arrays.empty(m, "their variances")
        code = _native.predict(layout, m, self.npr, self.nc, kind, _arrays.address(x), ldx,
                               self._par.ctypes.data, self._a.ctypes.data, self._lda, self.s2,
                               values.ctypes.data, variances.ctypes.data)
        _native.raise_for(code, f"predict with m = {m}, npr = {self.npr}, nc = {self.nc}")
        return Prediction(values, variances, self._se(variances, kind))

    @staticmethod
    def _se(variances, kind):
        """Standard errors: the square roots of the variances, NaN for a
        negative one; under the constraints a variance of 0 or below is
        taken as 0, as regfit_c.h advises (rounding leaves one of either
        sign along a direction the constraints fix)."""
        if kind == _native.CONSTRAINED:
            variances = np.where(variances <= 0, 0.0, variances)
        with np.errstate(invalid="ignore"):
            return np.sqrt(variances)

    @cached_property
    def fittedvalues(self):
        """X b at the rows of the fit's design, computed when first asked for:
        the values of predict() bit for bit, without their variances (the
        solve that each variance takes, which is nearly all of predict()'s
        time)."""
        cached = self._predictions.get(_native.UNCONSTRAINED)
        if cached is not None:
            return cached.values
        return self._values(self._x, self._layout, self._ldx)

    def _values(self, x, layout, ldx):
        """regfit_predict's values alone at the rows of x."""
        m = x.shape[0]
        values = _arrays.empty(m, "the predicted values")
        code = _native.predict(layout, m, self.npr, self.nc, _native.UNCONSTRAINED,
                               _arrays.address(x), ldx, self._par.ctypes.data,
                               self._a.ctypes.data, self._lda, self.s2, values.ctypes.data, None)
        _native.raise_for(code, f"fittedvalues with m = {m}, npr = {self.npr}, nc = {self.nc}")
        return values

    def cov_params(self, kind="unconstrained"):
        """The (npr, npr) covariance of the estimates (a new array):
        "unconstrained", s2 (X'WX)^-1, whose diagonal holds bse**2, or
        "constrained", under the constraints."""
        return self._covariance(_kind(kind)).copy()

    def _covariance(self, kind):
        cov = self._covariances.get(kind)
        if cov is None:
            npr = self.npr
            cov = _arrays.empty((npr, npr), "the covariance")
            code = _native.covariance(npr, self.nc, kind, self._par.ctypes.data,
                                      self._a.ctypes.data, self._lda, self.s2, cov.ctypes.data,
                                      npr)
            _native.raise_for(code, f"cov_params with npr = {npr}, nc = {self.nc}")
            cov.flags.writeable = False
            self._covariances[kind] = cov
        return cov

    def _estimate_se(self, kind):
        """The standard errors of the estimates: the library's variances at
        the unit vectors, the diagonal of cov_params(kind) bit for bit, in
        npr predictions rather than the npr**2 of the whole matrix."""
        cov = self._covariances.get(kind)
        if cov is not None:
            return self._se(np.diagonal(cov).copy(), kind)
        npr = self.npr
        unit = _arrays.empty((npr, npr), "the unit vectors")
        unit[...] = 0.0
        np.fill_diagonal(unit, 1.0)
        return self._predict(unit, _native.ROW_MAJOR, npr, kind).se

    @cached_property
    def bse(self):
        return self._estimate_se(_native.UNCONSTRAINED)

    @cached_property
    def bse_constrained(self):
        return self._estimate_se(_native.CONSTRAINED)

    @property
    def tvalues(self):
        """params / bse."""
        with np.errstate(divide="ignore", invalid="ignore"):
            return self.params / self.bse

    @property
    def pvalues(self):
        """Two-sided p-values of the t-values, t distribution with df_resid
        degrees of freedom (needs SciPy)."""
        from ._summary import t_distribution
        with np.errstate(invalid="ignore"):
            return 2 * t_distribution().sf(np.abs(self.tvalues), self.df_resid)

    def conf_int(self, alpha=0.05):
        """(npr, 2) confidence intervals params -/+ t(1 - alpha/2, df_resid) bse
        (needs SciPy)."""
        from ._summary import t_distribution
        q = t_distribution().ppf(1 - alpha / 2, self.df_resid)
        return np.column_stack((self.params - q * self.bse, self.params + q * self.bse))

    def summary(self, names=None, alpha=0.05):
        """A table of the estimates with their standard errors, t-values and,
        with SciPy, p-values and confidence intervals; ``print`` it.  The
        names default to those given to fit."""
        from ._summary import Summary
        return Summary(self, self.names if names is None else names, alpha)

    def __repr__(self):
        params = ", ".join(repr(float(v)) for v in self.params[:6])
        more = ", ..." if self.npr > 6 else ""
        return (f"<regfit.FitResult npt={self.nobs} npr={self.npr} nc={self.nc}"
                f" params=[{params}{more}] s2={self.s2!r} sumw={self.sumw!r}>")
