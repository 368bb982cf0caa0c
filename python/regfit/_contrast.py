"""Tests of linear hypotheses R b = q, in statsmodels' calling conventions
and with its ContrastResults' names: each row's t test, or the F test of
all rows together, with the fit's covariance (under its constraints).

Every variance is the library's (regfit_predict at the rows of R, and at
their sums and differences for the covariances between them), and the F
statistic's quadratic form is solved here by a Cholesky factorization in
plain floating point: the same bits on every machine.
"""
import math

import numpy as np

from . import _constraints, _native
from ._summary import _cell, _table, equation


class ContrastResults:
    """The result of t_test or f_test.

    t_test:  effect (q,) R b; sd (q,) its standard errors; tvalue (q,)
             (R b - q) / sd; pvalue (q,) two-sided; df_denom; conf_int(alpha)
             (q, 2) intervals of R b; summary() the table.
    f_test:  fvalue, pvalue, df_num (the rows), df_denom.
    Both:    distribution ("t" or "F"), statistic (tvalue or fvalue),
             r_matrix and q, and fixed (q,), the rows the constraints fix,
             which have no test (NaN).
    """

    def __init__(self, distribution, r_matrix, q, names, **figures):
        self.distribution = distribution
        self.r_matrix, self.q, self._names = r_matrix, q, names
        self.tvalue = self.fvalue = None
        for name, value in figures.items():
            setattr(self, name, value)
        self.statistic = self.tvalue if distribution == "t" else self.fvalue

    def conf_int(self, alpha=0.05):
        """(q, 2) intervals effect -/+ t(1 - alpha/2, df_denom) sd (t tests;
        needs SciPy)."""
        if self.distribution != "t":
            raise ValueError("an F test has no intervals: they are a t test's")
        from ._summary import t_distribution
        quantile = t_distribution().ppf(1 - alpha / 2, self.df_denom)
        return np.column_stack((self.effect - quantile * self.sd,
                                self.effect + quantile * self.sd))

    def summary(self, alpha=0.05):
        """The table of a t test, one row a hypothesis; an F test's line."""
        if self.distribution == "F":
            return repr(self)
        lower, upper = f"[{alpha / 2:g}", f"{1 - alpha / 2:g}]"
        intervals = self.conf_int(alpha)
        rows = []
        for i in range(self.effect.shape[0]):
            row = [equation(self.r_matrix[i], float(self.q[i]), self._names)]
            row += [_cell(v) for v in (self.effect[i], self.sd[i], self.tvalue[i],
                                       self.pvalue[i], *intervals[i])]
            if self.fixed[i]:
                row[3] = row[4] = "fixed"
            rows.append(row)
        table = _table(["", "effect", "std err", "t", "P>|t|", lower, upper], rows)
        rule = "-" * max(len(line) for line in table)
        lines = ["Test for constraints", rule, table[0], rule, *table[1:], rule,
                 f"t distribution with {self.df_denom:g} degrees of freedom"]
        if any(self.fixed):
            lines.append("fixed: the fit's constraints fix the combination: no test")
        return "\n".join(lines)

    def __repr__(self):
        if self.distribution == "F":
            return (f"<F test: F={self.fvalue!r}, p={self.pvalue!r}, df_denom={self.df_denom:g},"
                    f" df_num={self.df_num:g}>")
        return "\n".join(["<t test:"] + [f"  {equation(r, float(v), self._names)}: t={t!r},"
                                         f" p={p!r}" for r, v, t, p in
                                         zip(self.r_matrix, self.q, self.tvalue, self.pvalue)]
                         + [">"])


def _kind_of(kind):
    if kind is None:
        return _native.CONSTRAINED
    from ._fit import _kind
    return _kind(kind)


def _hypotheses(result, r_matrix):
    R, q = _constraints.hypotheses(r_matrix, list(result.param_names))
    return np.ascontiguousarray(R), q


def _scale_nan(result, kind):
    """Whether the variances are NaN: the fit's without residual degrees of
    freedom."""
    return kind is None and not result.df_positive


def t_test(result, r_matrix, kind):
    R, q = _hypotheses(result, r_matrix)
    rows = R.shape[0]
    code = _kind_of(kind)
    effect, variances, sd = result._predict(R, _native.ROW_MAJOR, R.shape[1], code)
    fixed = result._rounding_zero(R) if kind is None else np.zeros(rows, dtype=bool)
    df = result._df_t(kind)
    if _scale_nan(result, kind):
        sd = np.full(rows, math.nan)
    with np.errstate(divide="ignore", invalid="ignore"):
        tvalue = (effect - q) / sd
    tvalue[fixed] = math.nan
    sd = np.where(fixed, 0.0, sd)
    from ._summary import t_distribution
    try:
        with np.errstate(invalid="ignore"):
            pvalue = 2 * t_distribution().sf(np.abs(tvalue), df)
    except ImportError:
        pvalue = np.full(rows, math.nan)
    return ContrastResults("t", R, q, list(result.param_names), effect=effect, sd=sd,
                           tvalue=tvalue, pvalue=pvalue, df_denom=df, df_num=float(rows),
                           fixed=fixed)


def _covariance(result, R, code):
    """R V R' through the library's variances: v(r_i) on the diagonal,
    (v(r_i + r_j) - v(r_i - r_j)) / 4 off it, as regfit_covariance defines
    a covariance."""
    rows, npr = R.shape
    variances = result._predict(R, _native.ROW_MAJOR, npr, code).variances
    cov = [[0.0] * rows for _ in range(rows)]
    for i in range(rows):
        cov[i][i] = float(variances[i])
        if i + 1 < rows:
            others = R[i + 1:]
            sums = np.ascontiguousarray(R[i] + others)
            differences = np.ascontiguousarray(R[i] - others)
            plus = result._predict(sums, _native.ROW_MAJOR, npr, code).variances
            minus = result._predict(differences, _native.ROW_MAJOR, npr, code).variances
            for k, j in enumerate(range(i + 1, rows)):
                cov[i][j] = cov[j][i] = (float(plus[k]) - float(minus[k])) / 4
    return cov


def _quadratic_form(cov, z):
    """z' cov^-1 z by the Cholesky factorization of cov, in plain floating
    point; ValueError where cov is not positive definite."""
    n = len(z)
    low = [[0.0] * n for _ in range(n)]
    for j in range(n):
        s = cov[j][j]
        for k in range(j):
            s -= low[j][k] * low[j][k]
        if not s > 0:
            raise ValueError(f"the hypotheses are not independent: row {j} is, to rounding, a"
                             " combination of the rows before it in the covariance")
        low[j][j] = math.sqrt(s)
        for i in range(j + 1, n):
            s = cov[i][j]
            for k in range(j):
                s -= low[i][k] * low[j][k]
            low[i][j] = s / low[j][j]
    # Forward substitution: L u = z, and z' cov^-1 z = u'u.
    u = [0.0] * n
    for i in range(n):
        s = z[i]
        for k in range(i):
            s -= low[i][k] * u[k]
        u[i] = s / low[i][i]
    return math.fsum(v * v for v in u)


def f_test(result, r_matrix, kind):
    R, q = _hypotheses(result, r_matrix)
    rows = R.shape[0]
    code = _kind_of(kind)
    effect = result._values(R, _native.ROW_MAJOR, R.shape[1])
    fixed = result._rounding_zero(R) if kind is None else np.zeros(rows, dtype=bool)
    df = result._df_t(kind)
    if fixed.any() or _scale_nan(result, kind):
        fvalue = math.nan
    else:
        z = (effect - q).tolist()
        fvalue = _quadratic_form(_covariance(result, R, code), z) / rows
    from ._summary import f_distribution
    try:
        pvalue = float(f_distribution().sf(fvalue, rows, df))
    except ImportError:
        pvalue = math.nan
    return ContrastResults("F", R, q, list(result.param_names), effect=effect, fvalue=fvalue,
                           pvalue=pvalue, df_denom=df, df_num=float(rows), fixed=fixed,
                           tvalue=None)

