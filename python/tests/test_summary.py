"""The summary table, the t-based figures with and without SciPy, and how a
result reads."""
import sys

import numpy as np
import pytest

import regfit
from conftest import line_problem


@pytest.fixture
def constrained():
    X, y, C, d = line_problem()
    return regfit.fit(X, y, C=C, d=d)


@pytest.fixture
def no_scipy(monkeypatch):
    """SciPy as if it were not installed."""
    for name in [m for m in sys.modules if m == "scipy" or m.startswith("scipy.")]:
        monkeypatch.delitem(sys.modules, name)
    monkeypatch.setitem(sys.modules, "scipy", None)
    monkeypatch.setitem(sys.modules, "scipy.stats", None)


def test_with_scipy_the_table_has_p_values_and_confidence_intervals(constrained):
    stats = pytest.importorskip("scipy.stats", reason="SciPy is not installed")
    r = constrained
    t = r.params / r.bse
    assert r.tvalues.tolist() == t.tolist()
    assert r.pvalues.tolist() == (2 * stats.t.sf(np.abs(t), r.df_resid)).tolist()
    q = stats.t.ppf(0.95, 3.0)
    assert r.conf_int(0.1).tolist() == np.column_stack((r.params - q * r.bse,
                                                        r.params + q * r.bse)).tolist()
    lines = str(r.summary(names=["b0", "b1"])).splitlines()
    header = lines[lines.index(next(l for l in lines if l.lstrip().startswith("coef")))]
    assert header.split() == ["coef", "std", "err", "t", "P>|t|", "[0.025", "0.975]", "std",
                              "err", "(unconstr.)"]
    b1 = next(l for l in lines if l.startswith("b1 "))
    assert b1.split() == ["b1"] + [f"{v:.6g}" for v in (r.params[1], r.bse[1], t[1],
                                                        r.pvalues[1], *r.conf_int()[1],
                                                        r.bse_unconstrained[1])]
    assert "npt = 4, npr = 2, nc = 1; weight total = 4, df resid = 3" in lines
    assert ("std err: under the constraints, as statsmodels' fit_constrained gives them"
            in lines)
    assert "constraints: b0 + b1 = 3" in lines
    assert lines[-1] == "t distribution with df resid = 3 degrees of freedom"
    # The library's standard errors, asked for, and the other kind beside.
    library = str(r.summary(names=["b0", "b1"], kind="unconstrained")).splitlines()
    b1 = next(l for l in library if l.startswith("b1 "))
    assert b1.split()[2:4] == [f"{r.bse_unconstrained[1]:.6g}",
                               f"{r.tvalues_unconstrained[1]:.6g}"]
    assert b1.split()[-1] == f"{r.bse_constrained[1]:.6g}"
    assert "std err: the library's without the constraints, as fitreport prints them" in library


def test_without_scipy_the_table_says_what_is_missing(constrained, no_scipy):
    text = str(constrained.summary())
    header = next(l for l in text.splitlines() if l.lstrip().startswith("coef"))
    assert header.split()[:4] == ["coef", "std", "err", "t"] and "P>|t|" not in header
    assert "Prob (F)" not in text
    assert text.splitlines()[-1] == ("P>|t| and the confidence intervals need SciPy, which is"
                                     " not installed (pip install scipy, or apt install"
                                     " python3-scipy)")
    with pytest.raises(ImportError, match="need SciPy"):
        constrained.pvalues
    with pytest.raises(ImportError, match="need SciPy"):
        constrained.conf_int()
    with pytest.raises(ImportError, match="p-values of F need SciPy"):
        constrained.f_pvalue


def test_without_constraints_there_is_one_column_of_standard_errors():
    X, y, _, _ = line_problem()
    text = str(regfit.fit(X, y).summary())
    assert "constr." not in text and text.startswith("regfit: weighted least squares\n")
    with pytest.raises(ValueError, match="names must give npr = 2 names, not 1"):
        regfit.fit(X, y).summary(names=["b0"])


def test_a_result_reads_well(constrained):
    assert repr(constrained) == (
        "<regfit.FitResult npt=4 npr=2 nc=1 params=[0.8333333333333329, 2.166666666666667]"
        " s2=0.6111111111111112 sumw=4.0>")
    wide = regfit.fit(np.eye(8), np.arange(8.0))
    assert repr(wide).startswith("<regfit.FitResult npt=8 npr=8 nc=0 params=[0.0, 1.0, 2.0,"
                                 " 3.0, 4.0, 5.0, ...] s2=")
    p = constrained.predict([[1.0, 1.0]])
    assert repr(p).startswith("Prediction(values=array([3.]), variances=array([")
    assert repr(constrained.summary()) == str(constrained.summary())


def test_statistics_and_degrees_of_freedom_are_the_reports(constrained):
    r = constrained
    assert (r.nobs, r.npr, r.nc, r.sumw, r.df_resid) == (4, 2, 1, 4.0, 3.0)
    assert r.scale == r.s2 == r.mse_resid == r.res_ms and r.res_stdev == np.sqrt(r.s2)
    assert r.ss == 90.0
    rss = (r.sumw - r.npr) * r.s2
    assert (r.rsquared_uncentered == 1 - rss / r.ss
            and r.fvalue_uncentered == (r.ss - rss) / (r.npr * r.s2))
    assert r.mse_model_uncentered == (r.ss - rss) / r.npr
    assert r.fittedvalues.tolist() == r.predict().values.tolist()
