"""regfit.fit and its result: estimates, standard errors of both kinds,
covariances, predictions and the report's statistics, every figure the C
library's own to the last bit; beside them the figures under statsmodels'
names, with statsmodels' meanings (docs/statistics.md maps the one to the
other), and pandas in and out."""
import ctypes
import math
import warnings
from functools import cached_property
from typing import NamedTuple

import numpy as np

from . import _arrays, _constraints, _native, _pandas
from .errors import (ArithmeticOverflowError, ConstraintNotMetError, DependentColumnError,
                     DependentConstraintError, NonpositiveDfWarning, NotFiniteError,
                     SingularError, error_for)

KINDS = {"unconstrained": _native.UNCONSTRAINED, "constrained": _native.CONSTRAINED}
WEIGHT_TYPES = ("frequency", "inverse_variance")
# The unit roundoff of double, u = 2^-53.
UNIT_ROUNDOFF = 2.0**-53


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


def _inference_kind(kind):
    """None (the fit's inference) or the library's kind, checked."""
    return None if kind is None else _kind(kind)


def fit(X, y, weights=None, C=None, d=None, *, missing="none", names=None,
        weight_type="frequency", hasconst=None, sums="ordered"):
    """Fits y ~ X b by weighted least squares subject to C b = d.

    X       (npt, npr) design matrix: row k holds the regressors of
            observation k; or a pandas DataFrame of numbers, whose columns
            name the coefficients and whose index the rows.  There is no
            implied intercept: include a column of ones for one.
    y       (npt,) observations, or a pandas Series (its index must be X's
            where X is a DataFrame: ValueError where they are not aligned).
    weights (npt,) weights, or None for all 1 (a Series: as y).
    weight_type
            "frequency" (the default, the library's): a weight of 2 counts
            as two observations, used as it is (none is tested; fitreport
            alone replaces a weight below 0 or NaN by 0);
            "inverse_variance": weights proportional to 1/variance, as
            statsmodels' WLS and R's lm take them: scaled to sum to npt,
            w npt / sum(w), before the fit, so that every figure is WLS's.
            They must be finite and 0 or above, with a positive total.
    C, d    (nc, npr) constraint rows and (nc,) values, both or neither; or
            C alone as equations over the names, "x1 + x2 = 3" or a list of
            them (without names, the coefficients are x1 to x{npr}).
    missing "none" (the default) or "raise": a value of X, y or weights
            that is NaN or infinite (None is NaN) raises NotFiniteError;
            "drop": the rows that hold one are left out before the fit
            (FitResult.dropped lists them).  A value of C or d that is not
            finite always raises NotFiniteError.
    names   npr names of the columns of X (a DataFrame's columns by
            default), for the equations, the messages and summary(); or
            None.
    hasconst
            None (the default): whether the model has a constant is found
            from the design, as statsmodels finds it (FitResult.k_constant);
            True or False say so instead.
    sums    "ordered" (the default): the sums of the normal equations in
            observation order, reg_fit's, the bits of the C library's
            regfit_fit and of fitreport; "exact": through an accumulator of
            exact sums (regfit.Accumulator), each sum of the normal
            equations and of the statistics exact and rounded once, so that
            the rows in any order, and regfit.fit_chunks over them in any
            chunks, give the same bits.  Takes frequency weights.

    Any real array-like serves (lists, integers, float32, read-only,
    strided, C or Fortran order): arrays the C interface can take as they
    lie pass without a copy, the others are converted or copied once, and
    none is written.  Categorical and object columns of a DataFrame are a
    TypeError: regfit.from_formula codes them.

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
    overflow.  A fit without residual degrees of freedom (W - npr + nc not
    above the rounding of the weight total W) is a NonpositiveDfWarning,
    and its standard errors, tests and intervals are NaN.

    Returns a FitResult.  Raises a RegfitError subclass for each result
    code of the library (CountError for counts reg_fit refuses, the classes
    of the diagnosis above, NoMemoryError, BadEquationError for an equation
    that is none, ...), ValueError and TypeError for arrays of the wrong
    shape or kind.
    """
    model = {"pandas_out": False}
    index = None
    if _pandas.is_pandas(X):
        X, columns, index = _pandas.design(X)
        model["pandas_out"] = True
        if names is None:
            names = columns
    y, model["endog_name"] = _pandas.column(y, "y", index)
    if weights is not None:
        weights, _ = _pandas.column(weights, "weights", index)
    return fit_arrays(X, y, weights, C, d, missing=missing, names=names,
                      weight_type=weight_type, hasconst=hasconst, index=index, sums=sums,
                      **model)


MISSING = ("none", "drop", "raise")


def _missing(missing):
    if not isinstance(missing, str) or missing not in MISSING:
        raise ValueError(f"missing must be one of {', '.join(map(repr, MISSING))}, not"
                         f" {missing!r}")
    return missing


def _weight_type(weight_type):
    if not isinstance(weight_type, str) or weight_type not in WEIGHT_TYPES:
        raise ValueError(f"weight_type must be one of {', '.join(map(repr, WEIGHT_TYPES))},"
                         f" not {weight_type!r}")
    return weight_type


def _names(names, npr):
    """The names of the columns as a tuple of str, or None."""
    if names is None:
        return None
    names = tuple(str(n) for n in names)
    if len(names) != npr:
        raise ValueError(f"names must give npr = {npr} names, not {len(names)}")
    return names


def _is_equations(C):
    return isinstance(C, str) or (isinstance(C, (list, tuple)) and len(C) > 0
                                  and all(isinstance(e, str) for e in C))


def fit_arrays(X, y, weights, C, d, *, missing, names, weight_type, hasconst, index=None,
               sums="ordered", **model):
    """fit, its pandas objects already taken apart: index the rows' labels
    (or None), model what the result keeps of them."""
    _missing(missing)
    _weight_type(weight_type)
    if hasconst not in (None, True, False):
        raise ValueError(f"hasconst must be None, True or False, not {hasconst!r}")
    if _is_equations(C):
        if d is not None:
            raise ValueError("d goes with a matrix C: equations carry their own values")
        shape = np.shape(X)
        if len(shape) == 2:
            npr = shape[1]
            given = _names(names, npr)
            C, d = _constraints.equations(C, given or _constraints.default_names(npr),
                                          "the constraints")
    x, layout, ldx, y, w, c, ldc, d = _arrays.problem(X, y, weights, C, d)
    dropped = None
    if _missing(missing) == "drop":
        x, ldx, y, w, dropped = _finite_rows(x, layout, ldx, y, w)
        if index is not None and dropped.size:
            index = index.delete(dropped)
    npt, npr = x.shape
    nc = 0 if c is None else c.shape[0]
    names = _names(names, npr)
    if sums != "ordered":
        from ._accumulate import fit_exact, sums_code
        sums_code(sums)
        if weight_type != "frequency":
            raise ValueError("sums='exact' takes frequency weights: scale inverse-variance"
                             " weights to sum to npt first")
        return fit_exact(x, layout, ldx, y, w, c, d, names, dropped, hasconst, index, **model)
    user_weights = w
    if weight_type == "inverse_variance" and w is not None:
        w = _scaled_to_npt(w)
    result, error = _fit(layout, npt, npr, nc, x, ldx, y, w, c, ldc, d, names, dropped,
                         constraint_rows=c, constraint_ld=ldc, constraint_values=d,
                         user_weights=user_weights, weight_type=weight_type, hasconst=hasconst,
                         index=index, **model)
    if error is not None:
        raise error
    warn_df(result, 4)
    return result


def warn_df(result, stacklevel):
    """The NonpositiveDfWarning of a fit without residual degrees of freedom."""
    nc = result.nc
    if not result.df_positive:
        warnings.warn(f"the residual degrees of freedom, the weight total less the free"
                      f" parameters ({'W - npr + nc' if nc else 'W - npr'} ="
                      f" {result._df_of_s2!r}), are not positive, to the rounding of the"
                      f" weight total: standard errors, intervals and tests are NaN",
                      NonpositiveDfWarning, stacklevel=stacklevel)


def weighted_squares(v, w):
    """The sum of (v_k w_k) v_k over k in order, as the C library sums the
    report's ss (regfit_statistics): the same bits on every machine.  w None
    is all 1."""
    v = np.ascontiguousarray(v, dtype=np.float64)
    stats = _arrays.empty(_native.NSTATS, "the sums")
    code = _native.statistics(v.shape[0], 1, v.ctypes.data, _arrays.address(w), 1.0, 1.0,
                              stats.ctypes.data)
    _native.raise_for(code, f"a weighted sum of {v.shape[0]} squares")
    return float(stats[_native.STAT_SS])


def weighted_sum(v, w):
    """The sum of w_k v_k in order (w None: of v), as weighted_squares sums."""
    terms = v if w is None else w * v
    return weighted_squares(np.ones(terms.shape[0]), terms)


def _scaled_to_npt(w):
    """Inverse-variance weights as the library's: w npt / sum(w), the sum in
    order.  Weights that are not finite, below 0, or of no positive total
    are refused."""
    bad = np.flatnonzero(~np.isfinite(w))
    if bad.size:
        row = int(bad[0])
        raise NotFiniteError(f"weights is {float(w[row])!r} in row {row}: the data must be"
                             f" finite (missing='drop' leaves out the rows of X, y and weights"
                             f" that are not)", argument="weights", row=row, column=None,
                             value=float(w[row]))
    negative = np.flatnonzero(w < 0)
    if negative.size:
        row = int(negative[0])
        raise ValueError(f"inverse-variance weights must be 0 or above: weights is"
                         f" {float(w[row])!r} in row {row}")
    total = weighted_sum(np.ones(w.shape[0]), w)
    if not total > 0:
        raise ValueError("inverse-variance weights must have a positive total: every weight"
                         " is 0")
    return (w * w.shape[0]) / total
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
    return _fit(_native.ROW_MAJOR, npt, npr, nc, X, ld, y, w, C, ld, d,
                constraint_rows=C if nc > 0 else None, constraint_ld=ld, constraint_values=d)


def _fit(layout, npt, npr, nc, x, ldx, y, w, c, ldc, d, names=None, dropped=None, **model):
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
                           names, dropped, **model)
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




def _ratio(a, b):
    """a / b in IEEE arithmetic (x/0 is an infinity or NaN, not an exception)."""
    with np.errstate(divide="ignore", invalid="ignore"):
        return float(np.float64(a) / np.float64(b))


class FitResult:
    """The result of regfit.fit.

    The library's figures, each bit for bit the C library's and fitreport's
    (arrays of float64; par and the factors are read-only, since every
    prediction rests on them):

    params            (npr,) the estimates b.
    multipliers       (nc,) the Lagrange multipliers of the constraints.
    bse_unconstrained (npr,) standard errors as the library defines them and
                      fitreport prints them: sqrt(diag(s2 (X'WX)^-1)),
                      without the constraints.
    bse_constrained   (npr,) standard errors under the constraints, as
                      computed (0 for a variance of 0 or below).
    cov_params(kind)  with kind "unconstrained" (s2 (X'WX)^-1) or
                      "constrained": the library's (npr, npr) covariance.
    resid             (npt,) residuals y - X b, not weighted.
    fittedvalues      (npt,) X b at the rows of X (without their variances).
    predict(X, kind)  predictions with their variances (a Prediction).
    s2                the residual mean square, sum w r^2 / (W - npr + nc),
                      with the weights the library fits (inverse-variance
                      weights scaled to sum to npt).
    sumw              W, the weight total of the library's weights.
    ss, rsquared_uncentered, mse_model_uncentered, fvalue_uncentered,
    res_ms, res_stdev the report's figures: the sum of w y^2 about zero,
                      R-sq (uncentred), Reg. MS, F, Res. MS (s2), Res.Stdev.
    nobs, npr, nc     the counts (nobs the rows fitted).
    dropped           (k,) the rows of X, from 0, that missing="drop" left
                      out: resid, fittedvalues and predict() are those of
                      the nobs rows used, in their order; empty where none
                      was left out.
    names             the names of the columns given to fit, or None.
    sums              the kind of sums of the fit: "ordered" (reg_fit's), or
                      "exact" (fit(..., sums="exact"), regfit.fit_chunks and
                      regfit.dask.fit with exact sums).

    Under statsmodels' names, with statsmodels' meanings (docs/statistics.md
    maps them): the inference of the fit, under the constraints where there
    are any (as statsmodels' fit_constrained), NaN without residual degrees
    of freedom (df_positive false):

    bse, tvalues, pvalues, conf_int(alpha), cov_params()
                      standard errors under the constraints (0 for an
                      estimate they fix, whose t and p are NaN: fixed),
                      params / bse, two-sided p-values and intervals of the
                      t distribution with df_resid degrees of freedom.
    tvalues_unconstrained, pvalues_unconstrained, conf_int(kind=...)
                      the same of the library's standard errors.
    t_test(r), f_test(r)  tests of linear hypotheses R b = q.
    get_prediction(exog) predictions with se_mean, se_obs and intervals.
    df_resid          the residual degrees of freedom: W - npr + nc
                      (frequency weights), npt - npr + nc (inverse-variance).
    df_model, k_constant  the free parameters less the constant, and
                      whether the model holds a constant (1 or 0).
    ssr, ess, centered_tss, uncentered_tss, rsquared, rsquared_adj,
    mse_model, mse_resid, mse_total, fvalue, f_pvalue, scale, llf, aic,
    bic, wresid, wnobs, condition_number
                      as statsmodels' (frequency weights: as statsmodels'
                      on the rows repeated as often as their weights say).

    Where X was a pandas DataFrame (or the fit was from_formula's), params,
    the standard errors, t and p values are Series indexed by the names,
    conf_int() and cov_params() DataFrames, and resid, fittedvalues and
    wresid Series indexed by the rows.

    The fit itself computes the estimates, the residuals, s2 and sumw.
    What needs the data again (fittedvalues, predict(), the statistics) is
    computed when first asked for, from the arrays passed to fit as they
    are then, as statsmodels does: change them in place only once done
    with the result (rows left out by missing="drop" leave copies of the
    rows used, which are the result's own).
    """

    sums = "ordered"

    def __init__(self, x, layout, ldx, y, w, npt, npr, nc, par, a, lda, resid, s2, sumw,
                 names=None, dropped=None, constraint_rows=None, constraint_ld=1,
                 constraint_values=None,
                 user_weights=None, weight_type="frequency", hasconst=None, index=None,
                 endog_name=None, pandas_out=False, design_info=None):
        par.flags.writeable = False
        a.flags.writeable = False
        self._x, self._layout, self._ldx = x, layout, ldx
        self._y, self._w = y, w
        # The weights of statsmodels' figures: the caller's.
        self._wu = user_weights if weight_type == "inverse_variance" else w
        self._par, self._a, self._lda = par, a, lda
        self._c, self._ldc, self._d = constraint_rows, constraint_ld, constraint_values
        self._predictions = {}
        self._covariances = {}
        self.nobs, self.npr, self.nc = npt, npr, nc
        self._resid = resid
        self.s2 = s2
        self.sumw = sumw
        self._df_of_s2 = (sumw - npr) + nc
        self.df_resid = (self._df_of_s2 if weight_type == "frequency"
                         else float((npt - npr) + nc))
        self.names = names
        self.weight_type = weight_type
        self._hasconst = hasconst
        self._index = index
        self.endog_name = endog_name
        self._pandas_out = pandas_out
        self.design_info = design_info
        if dropped is None:
            dropped = np.empty(0, dtype=np.intp)
            dropped.flags.writeable = False
        self.dropped = dropped
        self.params = self._by_param(par[:npr])
        self.multipliers = par[npr:]
        self.resid = self._by_row(resid)

    # --- pandas out --------------------------------------------------------------

    @property
    def param_names(self):
        """The names of the coefficients: those given, else x1 to x{npr}."""
        return self.names if self.names is not None else _constraints.default_names(self.npr)

    def _by_param(self, values):
        return (_pandas.series(values, list(self.param_names)) if self._pandas_out
                else values)

    def _by_row(self, values):
        return _pandas.series(values, self._index) if self._pandas_out else values

    def _by_params(self, matrix):
        names = list(self.param_names)
        return _pandas.frame(matrix, names, names) if self._pandas_out else matrix

    # --- The report's statistics ---------------------------------------------------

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
    rsquared_uncentered = _statistic(
        _native.STAT_RSQ, "R-sq, the report's, uncentred: 1 - R/ss with R = (sumw - npr) s2"
        " (under constraints not the weighted residual sum of squares, (sumw - npr + nc) s2).")
    mse_model_uncentered = _statistic(_native.STAT_REG_MS, "Reg. MS, the report's: (ss - R)/npr.")
    fvalue_uncentered = _statistic(_native.STAT_F, "F, the report's: (ss - R)/(npr s2).")
    res_ms = _statistic(_native.STAT_RES_MS, "Res. MS, the report's: s2.")
    res_stdev = _statistic(_native.STAT_RES_STDEV, "Res.Stdev.: the square root of s2.")
    del _statistic

    # --- statsmodels' statistics ---------------------------------------------------

    @property
    def df_positive(self):
        """Whether the residual degrees of freedom W - npr + nc are positive
        beyond the rounding of the weight total W: a sum of npt weights is
        within (npt - 1) 2^-53 W of the sum of their exact values, so that
        degrees of freedom within npt 2^-53 W of zero count as none (the R
        package's rule)."""
        return bool(self._df_of_s2 > self.nobs * UNIT_ROUNDOFF * self.sumw)

    @property
    def scale(self):
        """statsmodels' scale, ssr / df_resid: s2 itself with frequency
        weights; with inverse-variance weights the variance of an
        observation of weight 1 in the caller's weights, s2 sum(w) / npt."""
        return self.s2 if self.weight_type == "frequency" else _ratio(self.ssr, self.df_resid)

    @property
    def mse_resid(self):
        """ssr / df_resid: scale."""
        return self.scale

    @property
    def wnobs(self):
        """The observations the weights count: W with frequency weights,
        npt with inverse-variance ones (GLM's wnobs; the nobs of the rows
        repeated)."""
        return self.sumw if self.weight_type == "frequency" else float(self.nobs)

    @cached_property
    def ssr(self):
        """The weighted sum of squared residuals, sum w r^2, in the caller's
        weights (under constraints, (W - npr + nc) s2 to rounding)."""
        return weighted_squares(self._resid, self._wu)

    @cached_property
    def _response(self):
        """The response of the model's sums of squares: y less X b_f, b_f
        the estimates the constraints fix at their values and 0 for the
        others (the response of statsmodels on the design with the
        constraints solved for the fixed coefficients); y itself where
        nothing is fixed away from 0; None where the constraints do not
        hold at b_f (x1 + x2 = 3, say), which leaves the totals undefined:
        the peer's would depend on the coefficient solved for."""
        fixed = self._fixed_away()
        if fixed is None:
            return None
        b = self._par[:self.npr]
        response = self._y
        for j in fixed:
            response = response - self._x[:, j] * b[j]
        return response

    def _fixed_away(self):
        """The estimates the constraints fix away from 0, [j, ...], of the
        response y - X b_f; None where the constraints do not hold at b_f."""
        b = self._par[:self.npr]
        fixed = [j for j in range(self.npr) if self._fixed[j] and b[j] != 0]
        if self.nc:
            # C b_f = d where C b = d: where the others, b - b_f, meet C b = 0
            # (to within 2^-26 of the size of each row's terms).
            others = np.where(self._fixed, 0.0, b)
            missed = np.abs(self._c @ others)
            if (missed > 2.0**-26 * (np.abs(self._c) @ np.abs(others))).any():
                return None
        return fixed

    def _total(self, centred):
        response = self._response
        if response is None:
            return math.nan
        if not centred:
            return weighted_squares(response, self._wu)
        total = weighted_sum(np.ones(self.nobs), self._wu)
        mean = weighted_sum(response, self._wu) / total
        return weighted_squares(response - mean, self._wu)

    @cached_property
    def uncentered_tss(self):
        """sum w y^2, in the caller's weights (ss with frequency weights);
        under constraints that fix estimates away from 0, of y less their
        part of the fit, and NaN where the constraints hold at no point
        that leaves the other estimates 0."""
        return self._total(False)

    @cached_property
    def centered_tss(self):
        """sum w (y - ybar)^2 about the weighted mean ybar, in the caller's
        weights; of y less the part of the fit the constraints fix, as
        uncentered_tss."""
        return self._total(True)

    @cached_property
    def k_constant(self):
        """1 where the model holds a constant, else 0: hasconst where fit was
        given it; else 1 where the ones vector lies in the span that the
        constraints leave free (a column that is constant, nonzero and in no
        constraint; or ones fitted on X under C b = 0 with the fit's weights
        leaving a root mean square residual of 2^-26 or less)."""
        if self._hasconst is not None:
            return int(self._hasconst)
        return int(self._constant_in_span())

    def _constant_in_span(self):
        x = self._x
        for j in range(self.npr):
            column = x[:, j]
            if (column[0] != 0 and (column == column[0]).all()
                    and (self._c is None or not self._c[:, j].any())):
                return True
        ones = np.ones(self.nobs)
        zeros = None if self.nc == 0 else np.zeros(self.nc)
        result, error = _fit(self._layout, self.nobs, self.npr, self.nc, x, self._ldx, ones,
                             self._w, self._c, self._ldc, zeros)
        if error is not None or result is None:
            return False
        rss = weighted_squares(result._resid, self._w)
        return bool(rss <= 2.0**-52 * result.sumw)

    @property
    def df_model(self):
        """The free parameters (npr - nc) less the constant (k_constant)."""
        return float((self.npr - self.nc) - self.k_constant)

    @property
    def _tss(self):
        return self.centered_tss if self.k_constant else self.uncentered_tss

    @property
    def ess(self):
        """The explained sum of squares: centered_tss - ssr with a constant,
        uncentered_tss - ssr without."""
        return self._tss - self.ssr

    @property
    def rsquared(self):
        """1 - ssr / centered_tss with a constant (k_constant 1), 1 - ssr /
        uncentered_tss without, as statsmodels defines it."""
        return 1 - _ratio(self.ssr, self._tss)

    @property
    def rsquared_adj(self):
        """1 - (wnobs - k_constant) / df_resid (1 - rsquared)."""
        return 1 - _ratio(self.wnobs - self.k_constant, self.df_resid) * (1 - self.rsquared)

    @property
    def mse_model(self):
        """ess / df_model."""
        return _ratio(self.ess, self.df_model)

    @property
    def mse_total(self):
        """The total sum of squares (centred with a constant) over
        df_resid + df_model."""
        return _ratio(self._tss, self.df_resid + self.df_model)

    @property
    def fvalue(self):
        """mse_model / mse_resid, the F statistic of the terms but the
        constant (NaN without residual degrees of freedom)."""
        return _ratio(self.mse_model, self.mse_resid) if self.df_positive else math.nan

    @property
    def f_pvalue(self):
        """The p-value of fvalue, F distribution with df_model and df_resid
        degrees of freedom (needs SciPy)."""
        from ._summary import f_distribution
        return float(f_distribution().sf(self.fvalue, self.df_model, self.df_resid))

    @property
    def llf(self):
        """The Gaussian log-likelihood at the estimates, with the scale
        ssr / wnobs: -n/2 (log(2 pi) + log(ssr/n) + 1), n = wnobs, plus
        sum(log w) / 2 with inverse-variance weights (-inf where one is 0),
        as statsmodels' WLS."""
        n = self.wnobs
        half = n / 2
        with np.errstate(divide="ignore", invalid="ignore"):
            value = float(-half * np.log(2 * np.pi) - half * np.log(np.float64(self.ssr) / n)
                          - half)
        if self.weight_type == "inverse_variance" and self._wu is not None:
            value += _sum_of_logs(self._wu) / 2
        return value

    @property
    def aic(self):
        """-2 llf + 2 (df_model + k_constant)."""
        return -2 * self.llf + 2 * (self.df_model + self.k_constant)

    @property
    def bic(self):
        """-2 llf + log(wnobs) (df_model + k_constant)."""
        with np.errstate(divide="ignore", invalid="ignore"):
            log_n = float(np.log(np.float64(self.wnobs)))
        return -2 * self.llf + log_n * (self.df_model + self.k_constant)

    @cached_property
    def _wresid(self):
        if self._wu is None:
            return self._resid.copy()
        with np.errstate(invalid="ignore"):
            return np.sqrt(self._wu) * self._resid

    @property
    def wresid(self):
        """sqrt(w) r, the weighted residuals, whose squares sum to ssr."""
        return self._by_row(self._wresid)

    @cached_property
    def condition_number(self):
        """The ratio of the largest to the smallest singular value of the
        weighted design sqrt(w) X, as statsmodels computes it (numpy's SVD:
        to rounding, not a figure of the library; the constraints are not
        taken into account)."""
        x = np.array(self._x, dtype=np.float64)
        if self._wu is not None:
            with np.errstate(invalid="ignore"):
                x = np.sqrt(self._wu)[:, None] * x
        values = np.linalg.svd(x, compute_uv=False)
        return _ratio(values[0], values[-1])

    # --- Predictions ---------------------------------------------------------------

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
        the report.  get_prediction gives statsmodels' figures.
        """
        code_kind = _kind(kind)
        if X is None:
            cached = self._predictions.get(code_kind)
            if cached is None:
                cached = self._predict(self._x, self._layout, self._ldx, code_kind)
                self._predictions[code_kind] = cached
            return cached
        x, layout, ldx = self._rows(X)
        return self._predict(x, layout, ldx, code_kind)

    def _rows(self, X):
        """Regressor rows for a prediction, checked: (x, layout, ldx)."""
        if _pandas.is_pandas(X):
            X = _pandas.design(X)[0]
        x, layout, ldx = _arrays.matrix(X, "X", f"(m, npr = {self.npr})")
        if x.shape[1] != self.npr:
            raise ValueError(f"X must have npr = {self.npr} columns, as in the fit; it has shape"
                             f" {x.shape}")
        return x, layout, ldx

    def _predict(self, x, layout, ldx, kind, s2=None):
        m = x.shape[0]
        values = _arrays.empty(m, "the predicted values")
        variances = _arrays.empty(m, "their variances")
        code = _native.predict(layout, m, self.npr, self.nc, kind, _arrays.address(x), ldx,
                               self._par.ctypes.data, self._a.ctypes.data, self._lda,
                               self.s2 if s2 is None else s2, values.ctypes.data,
                               variances.ctypes.data)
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
    def _fitted(self):
        cached = self._predictions.get(_native.UNCONSTRAINED)
        if cached is not None:
            return cached.values
        return self._values(self._x, self._layout, self._ldx)

    @property
    def fittedvalues(self):
        """X b at the rows of the fit's design, computed when first asked for:
        the values of predict() bit for bit, without their variances (the
        solve that each variance takes, which is nearly all of predict()'s
        time)."""
        return self._by_row(self._fitted)

    def _values(self, x, layout, ldx):
        """regfit_predict's values alone at the rows of x."""
        m = x.shape[0]
        values = _arrays.empty(m, "the predicted values")
        code = _native.predict(layout, m, self.npr, self.nc, _native.UNCONSTRAINED,
                               _arrays.address(x), ldx, self._par.ctypes.data,
                               self._a.ctypes.data, self._lda, self.s2, values.ctypes.data, None)
        _native.raise_for(code, f"fittedvalues with m = {m}, npr = {self.npr}, nc = {self.nc}")
        return values

    def get_prediction(self, exog=None, transform=True, weights=None, row_labels=None,
                       kind=None):
        """Predictions at the rows of exog (the fit's design rows where None)
        as statsmodels' get_prediction gives them: a PredictionResults with
        predicted_mean, se_mean, se_obs, conf_int(obs, alpha) and
        summary_frame(alpha).

        transform   for a fit of from_formula, exog is data that the formula
                    turns into design rows (a DataFrame or a dict of columns);
                    False: exog is design rows.
        weights     inverse-variance weights of the new observations, for
                    the variance of each, scale / weights: by default 1, and
                    at the fit's rows (exog None) with inverse-variance
                    weights the fit's own.
        kind        None: the variance of the fit, under its constraints
                    (NaN without residual degrees of freedom);
                    "unconstrained" or "constrained": the library's.
        """
        from ._prediction import prediction
        return prediction(self, exog, transform, weights, row_labels, kind)

    # --- Covariances and standard errors -------------------------------------------

    def cov_params(self, kind=None):
        """The (npr, npr) covariance of the estimates (a new array).  None:
        the fit's, under its constraints (with rows and columns of 0 for the
        estimates they fix; NaN without residual degrees of freedom), which
        statsmodels' fit_constrained gives; "unconstrained": the library's
        s2 (X'WX)^-1, whose diagonal holds bse_unconstrained**2;
        "constrained": the library's under the constraints, as computed."""
        if kind is None:
            cov = self._covariance(_native.CONSTRAINED).copy()
            cov[self._fixed, :] = 0.0
            cov[:, self._fixed] = 0.0
            if not self.df_positive:
                cov[...] = np.nan
        else:
            cov = self._covariance(_kind(kind)).copy()
        return self._by_params(cov)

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
    def _bse_unconstrained(self):
        return self._estimate_se(_native.UNCONSTRAINED)

    @cached_property
    def _bse_constrained(self):
        return self._estimate_se(_native.CONSTRAINED)

    @cached_property
    def _fixed(self):
        """regfit_fixed_parameters: the estimates the constraints fix."""
        fixed = np.zeros(self.npr, dtype=np.intc)
        if self.nc:
            code = _native.fixed_parameters(self.npr, self.nc, self._par.ctypes.data,
                                            self._a.ctypes.data, self._lda, fixed.ctypes.data)
            _native.raise_for(code, f"the fixed parameters with npr = {self.npr},"
                                    f" nc = {self.nc}")
        fixed = fixed.astype(bool)
        fixed.flags.writeable = False
        return fixed

    @cached_property
    def _bse(self):
        se = self._bse_constrained.copy()
        se[self._fixed] = 0.0
        if not self.df_positive:
            se[...] = np.nan
        se.flags.writeable = False
        return se

    def _se_of(self, kind):
        """The standard errors of kind None (the fit's), "unconstrained" or
        "constrained"."""
        if kind is None:
            return self._bse
        return self._bse_unconstrained if _kind(kind) == _native.UNCONSTRAINED \
            else self._bse_constrained

    @property
    def bse(self):
        """The standard errors of the fit: under its constraints (as
        statsmodels' fit_constrained), 0 for an estimate they fix; NaN
        without residual degrees of freedom."""
        return self._by_param(self._bse)

    @property
    def bse_unconstrained(self):
        """The library's standard errors, sqrt(diag(s2 (X'WX)^-1)), without
        the constraints: fitreport's."""
        return self._by_param(self._bse_unconstrained)

    @property
    def bse_constrained(self):
        """The library's standard errors under the constraints, as computed
        (0 for a variance of 0 or below)."""
        return self._by_param(self._bse_constrained)

    @property
    def fixed(self):
        """Whether the constraints fix each estimate (regfit_fixed_parameters:
        its variance under them zero to within its rounding bound): such an
        estimate has no test, and its t and p are NaN."""
        return self._by_param(self._fixed)

    def _t(self, kind):
        se = self._se_of(kind)
        with np.errstate(divide="ignore", invalid="ignore"):
            t = self._par[:self.npr] / se
        if kind is None:
            t[self._fixed] = np.nan
        return t

    def _p(self, kind):
        from ._summary import t_distribution
        with np.errstate(invalid="ignore"):
            return 2 * t_distribution().sf(np.abs(self._t(kind)), self._df_t(kind))

    def _df_t(self, kind):
        """The degrees of freedom of the t distribution of kind."""
        return self.df_resid if kind is not None or self.df_positive else math.nan

    @property
    def tvalues(self):
        """params / bse; NaN for an estimate the constraints fix."""
        return self._by_param(self._t(None))

    @property
    def tvalues_unconstrained(self):
        """params / bse_unconstrained: the library's t-values."""
        return self._by_param(self._t("unconstrained"))

    @property
    def pvalues(self):
        """Two-sided p-values of tvalues, t distribution with df_resid degrees
        of freedom (needs SciPy)."""
        return self._by_param(self._p(None))

    @property
    def pvalues_unconstrained(self):
        """Two-sided p-values of tvalues_unconstrained (needs SciPy)."""
        return self._by_param(self._p("unconstrained"))

    def conf_int(self, alpha=0.05, cols=None, kind=None):
        """(npr, 2) confidence intervals params -/+ t(1 - alpha/2, df_resid)
        bse (needs SciPy): of the fit's standard errors (an estimate the
        constraints fix is its own interval), or with kind "unconstrained"
        or "constrained" of the library's.  cols: the indices (or names) of
        the rows to give, as statsmodels takes them."""
        from ._summary import t_distribution
        q = t_distribution().ppf(1 - alpha / 2, self._df_t(kind))
        se = self._se_of(kind)
        b = self._par[:self.npr]
        intervals = np.column_stack((b - q * se, b + q * se))
        rows = self._columns(cols)
        if self._pandas_out:
            return _pandas.frame(intervals[rows], [self.param_names[j] for j in rows], [0, 1])
        return intervals[rows]

    def _columns(self, cols):
        if cols is None:
            return list(range(self.npr))
        names = list(self.param_names)
        return [names.index(c) if isinstance(c, str) else int(c) for c in cols]

    # --- Tests -----------------------------------------------------------------------

    def t_test(self, r_matrix, kind=None):
        """t tests of linear hypotheses R b = q, one a row, in statsmodels'
        forms: equations over the names ("x1 = x2", "x1 + x2 = 3", commas
        between several, or a list), a matrix R (q = 0) or a tuple (R, q).
        The covariance is the fit's (kind None: under its constraints) or
        the library's of kind.  A row that the constraints fix (its variance
        under them zero to rounding) has no test: NaN t and p.  Returns a
        ContrastResults (effect, sd, tvalue, pvalue, df_denom, conf_int(),
        summary())."""
        from ._contrast import t_test
        return t_test(self, r_matrix, kind)

    def f_test(self, r_matrix, kind=None):
        """The F test of the linear hypotheses R b = q together (forms as
        t_test): a ContrastResults (fvalue, pvalue, df_num, df_denom); NaN
        where the constraints fix a row."""
        from ._contrast import f_test
        return f_test(self, r_matrix, kind)

    def _rounding_zero(self, rows):
        """Which rows r of a matrix have a variance of r'b under the
        constraints that is zero to within the rounding bound of
        regfit_fixed_parameters: at most 2 gamma_{4N+4} times the variance
        without them, both with s2 = 1."""
        if self.nc == 0:
            return np.zeros(rows.shape[0], dtype=bool)
        x, layout, ldx = _arrays.matrix(rows, "R", "(q, npr)")
        constrained = self._predict(x, layout, ldx, _native.CONSTRAINED, 1.0).variances
        free = self._predict(x, layout, ldx, _native.UNCONSTRAINED, 1.0).variances
        m = 4 * (self.npr + self.nc) + 4
        gamma = m * UNIT_ROUNDOFF / (1 - m * UNIT_ROUNDOFF)
        return constrained <= 2 * gamma * free

    # --- Reading -----------------------------------------------------------------------

    def summary(self, names=None, alpha=0.05, kind=None):
        """A table of the estimates with their standard errors, t-values and,
        with SciPy, p-values and confidence intervals, and the fit's
        statistics; ``print`` it.  The standard errors are the fit's (kind
        None: under its constraints, the library's without them beside) or
        the library's of kind; the table says which.  The names default to
        those given to fit (x1 to x{npr} where none were)."""
        from ._summary import Summary
        return Summary(self, self.param_names if names is None else names, alpha, kind)

    def __repr__(self):
        params = ", ".join(repr(float(v)) for v in self._par[:min(self.npr, 6)])
        more = ", ..." if self.npr > 6 else ""
        return (f"<regfit.FitResult npt={self.nobs} npr={self.npr} nc={self.nc}"
                f" params=[{params}{more}] s2={self.s2!r} sumw={self.sumw!r}>")


def _sum_of_logs(w):
    """The sum of log w_k, correctly rounded (math.fsum); -inf where a weight
    is 0."""
    values = w.tolist()
    if any(v == 0 for v in values):
        return -math.inf
    return math.fsum(math.log(v) for v in values)
