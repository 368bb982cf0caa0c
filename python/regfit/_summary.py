"""The summary table of a fit, and SciPy's t distribution for its p-values
and confidence intervals (SciPy is optional: without it the table says what
is missing)."""
_NO_SCIPY = ("P>|t| and the confidence intervals need SciPy, which is not installed"
             " (pip install scipy, or apt install python3-scipy)")


def t_distribution():
    """scipy.stats.t, or ImportError saying what is missing."""
    try:
        from scipy.stats import t
    except ImportError:
        raise ImportError(_NO_SCIPY) from None
    return t


def _cell(v):
    return f"{v:.6g}"


def _table(header, rows):
    """Columns right-aligned (the first left-aligned), two spaces apart."""
    cells = [header] + rows
    widths = [max(len(r[i]) for r in cells) for i in range(len(header))]
    lines = []
    for r in cells:
        first = r[0].ljust(widths[0])
        lines.append("  ".join([first] + [c.rjust(w) for c, w in zip(r[1:], widths[1:])]))
    return lines


class Summary:
    """The summary of a FitResult; str() or print() gives the table."""

    def __init__(self, result, names, alpha):
        r = result
        if names is None:
            names = [f"par({j})" for j in range(r.npr)]
        names = [str(n) for n in names]
        if len(names) != r.npr:
            raise ValueError(f"names must give npr = {r.npr} names, not {len(names)}")
        header = ["", "coef", "std err", "t"]
        columns = [r.params, r.bse, r.tvalues]
        try:
            t = t_distribution()
        except ImportError:
            t = None
        if t is not None:
            lower, upper = f"[{alpha / 2:g}", f"{1 - alpha / 2:g}]"
            header += ["P>|t|", lower, upper]
            columns += [r.pvalues, *r.conf_int(alpha).T]
        if r.nc > 0:
            header.append("std err (constr.)")
            columns.append(r.bse_constrained)
        rows = [[names[j]] + [_cell(c[j]) for c in columns] for j in range(r.npr)]
        table = _table(header, rows)
        rule = "-" * max(len(line) for line in table)
        self.lines = [
            "regfit: weighted least squares" + (" under linear equality constraints"
                                                if r.nc else ""),
            f"npt = {r.nobs}, npr = {r.npr}, nc = {r.nc}; weight total = {r.sumw:g},"
            f" df resid = {r.df_resid:g}",
            f"Res. MS = {r.s2:.9g}  Res.Stdev. = {r.res_stdev:.9g}",
            f"R-sq (uncentred) = {r.rsquared:.6g}  Reg. MS = {r.mse_model:.6g}"
            f"  F = {r.fvalue:.6g}",
            rule, table[0], rule, *table[1:], rule,
            "std err: without the constraints, the library's (as fitreport prints it)"
            + ("; std err (constr.): under the constraints" if r.nc else ""),
        ]
        if t is None:
            self.lines.append(_NO_SCIPY)
        else:
            self.lines.append(f"t distribution with df resid = {r.df_resid:g} degrees of freedom")

    def __str__(self):
        return "\n".join(self.lines)

    __repr__ = __str__
