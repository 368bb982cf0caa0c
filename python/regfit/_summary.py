"""The summary table of a fit, and SciPy's t and F distributions for its
p-values and confidence intervals (SciPy is optional: without it the table
says what is missing)."""
import math

_NO_SCIPY = ("P>|t| and the confidence intervals need SciPy, which is not installed"
             " (pip install scipy, or apt install python3-scipy)")


def t_distribution():
    """scipy.stats.t, or ImportError saying what is missing."""
    try:
        from scipy.stats import t
    except ImportError:
        raise ImportError(_NO_SCIPY) from None
    return t


def f_distribution():
    """scipy.stats.f, or ImportError saying what is missing."""
    try:
        from scipy.stats import f
    except ImportError:
        raise ImportError(_NO_SCIPY.replace("P>|t| and the confidence intervals",
                                            "p-values of F")) from None
    return f


def _cell(v):
    return f"{v:.6g}"


def _table(header, rows):
    """Columns right-aligned (the first left-aligned), two spaces apart."""
    cells = [header] + rows
    widths = [max(len(r[i]) for r in cells) for i in range(len(header))]
    lines = []
    for r in cells:
        first = r[0].ljust(widths[0])
        lines.append("  ".join([first] + [c.rjust(w) for c, w in zip(r[1:], widths[1:])])
                     .rstrip())
    return lines


def _term(coefficient, name, first):
    sign = "-" if coefficient < 0 else ("" if first else "+")
    size = abs(coefficient)
    text = name if size == 1 else f"{size:g}*{name}"
    return f"{sign}{text}" if first else f"{sign} {text}"


def equation(row, value, names):
    """A constraint or hypothesis as an equation over the names
    ("x1 - x2 = 0")."""
    terms = [_term(c, n, i == 0) for i, (c, n) in enumerate(
        (c, n) for c, n in zip(row.tolist(), names) if c != 0)]
    return f"{' '.join(terms) or '0'} = {value:g}"


_KINDS = {None: "under the constraints, as statsmodels' fit_constrained gives them",
          "constrained": "the library's under the constraints, as computed",
          "unconstrained": "the library's without the constraints, as fitreport prints them"}


class Summary:
    """The summary of a FitResult; str() or print() gives the table."""

    def __init__(self, result, names, alpha, kind):
        r = result
        names = [str(n) for n in names]
        if len(names) != r.npr:
            raise ValueError(f"names must give npr = {r.npr} names, not {len(names)}")
        if kind not in _KINDS:
            raise ValueError(f"kind must be None, 'unconstrained' or 'constrained', not"
                             f" {kind!r}")
        try:
            t = t_distribution()
        except ImportError:
            t = None
        fixed = r._fixed if kind is None else [False] * r.npr
        header = ["", "coef", "std err", "t"]
        columns = [r._par[:r.npr], r._se_of(kind), r._t(kind)]
        if t is not None:
            lower, upper = f"[{alpha / 2:g}", f"{1 - alpha / 2:g}]"
            header += ["P>|t|", lower, upper]
            intervals = r.conf_int(alpha, kind=kind)
            intervals = getattr(intervals, "values", intervals)
            columns += [r._p(kind), intervals[:, 0], intervals[:, 1]]
        if r.nc > 0:
            other = "unconstrained" if kind != "unconstrained" else "constrained"
            header.append({"unconstrained": "std err (unconstr.)",
                           "constrained": "std err (constr.)"}[other])
            columns.append(r._se_of(other))
        rows = []
        for j in range(r.npr):
            row = [names[j]] + [_cell(c[j]) for c in columns]
            if fixed[j]:
                row[3] = "fixed"
                if t is not None:
                    row[4] = "fixed"
            rows.append(row)
        table = _table(header, rows)
        rule = "-" * max(len(line) for line in table)
        weights = ("frequency weights" if r.weight_type == "frequency" else
                   "inverse-variance weights, fitted scaled to sum to npt")
        constant = ("centred: a constant in the span" if r.k_constant
                    else "uncentred: no constant in the span")
        if t is None:
            prob = ""
        else:
            prob = f"  Prob (F) = {r.f_pvalue:.4g}"
        self.lines = [
            "regfit: weighted least squares" + (" under linear equality constraints"
                                                if r.nc else ""),
        ]
        if r.endog_name is not None:
            self.lines.append(f"Dep. variable: {r.endog_name}")
        self.lines += [
            f"npt = {r.nobs}, npr = {r.npr}, nc = {r.nc}; weight total = {r.sumw:g},"
            f" df resid = {r.df_resid:g}",
            f"Res. MS = {r.s2:.9g}  Res.Stdev. = {r.res_stdev:.9g}",
            f"R-sq (uncentred) = {r.rsquared_uncentered:.6g}"
            f"  Reg. MS = {r.mse_model_uncentered:.6g}  F = {r.fvalue_uncentered:.6g}",
            f"R-squared = {r.rsquared:.6g}  Adj. R-squared = {r.rsquared_adj:.6g}  ({constant})",
            f"F = {r.fvalue:.6g}{prob}  df model = {r.df_model:g}; {weights}",
            f"Log-likelihood = {r.llf:.6g}  AIC = {r.aic:.6g}  BIC = {r.bic:.6g}",
            rule, table[0], rule, *table[1:], rule,
            f"std err: {_KINDS[kind]}" if r.nc else
            "std err: the library's, as fitreport prints them",
        ]
        if r.nc:
            equations = [equation(r._c[q], float(r._d[q]), names) for q in range(r.nc)]
            self.lines.append("constraints: " + "; ".join(equations))
        if any(fixed):
            self.lines.append("fixed: the constraints fix the estimate (its variance under"
                              " them is zero to rounding): no test")
        if not r.df_positive:
            self.lines.append("no residual degrees of freedom: standard errors, tests and"
                              " intervals are NaN")
        if t is None:
            self.lines.append(_NO_SCIPY)
        else:
            df = r._df_t(kind)
            self.lines.append(f"t distribution with df resid = "
                              f"{df if math.isnan(df) else format(df, 'g')} degrees of freedom")

    def __str__(self):
        return "\n".join(self.lines)

    __repr__ = __str__
