"""Every figure under statsmodels' names beside statsmodels' own, on the
datasets statsmodels ships (longley, stackloss, ccard), each fitted plain,
with frequency weights (statsmodels on the rows repeated as often as the
weights say, a weight of 0 leaving its row out), with inverse-variance
weights (statsmodels' WLS, a weight of 0 counted as a row), and under a
constraint (statsmodels on the design reparameterised, the constraint
solved for one coefficient), alone and with each kind of weights.

The tolerance of each model follows its conditioning: 8 kappa^2 u relative
(kappa the condition number of the weighted design with its columns scaled
to unit length, u = 2^-53), since the library forms the normal equations,
which square kappa; Longley's plain fit within the digits that
tests/nist/bounds.tsv documents for it (docs/accuracy.md), beside the
peer's own rounding.  statsmodels is a test dependency only: without it
these tests are skipped, saying so (CI installs it).
"""
import math
import warnings

import numpy as np
import pytest

import regfit
from conftest import TREE

with warnings.catch_warnings():
    # Debian's statsmodels warns of armel systems where it cannot tell.
    warnings.simplefilter("ignore")
    sm = pytest.importorskip("statsmodels.api",
                             reason="statsmodels is not installed (Debian: python3-statsmodels)")

U = 2.0**-53

# Each dataset with its constraint (a homogeneous one, so that the
# reparameterised peer fits the same response and its sums of squares are
# the constrained fit's) and the regressor whose inverse gives the
# inverse-variance weights.
DATASETS = {
    "longley": ("UNEMP = ARMED", "GNP"),
    "stackloss": ("AIRFLOW = WATERTEMP", "AIRFLOW"),
    "ccard": ("INCOME + 10*INCOMESQ = 0", "INCOME"),
}
VARIANTS = ("plain", "frequency", "inverse_variance", "constrained", "constrained frequency",
            "constrained inverse_variance")


def dataset(name):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        data = getattr(sm.datasets, name).load_pandas()
    return sm.add_constant(data.exog, prepend=True), data.endog


def frequency_weights(n):
    """Whole weights 1, 2, 3, ..., one of them 0."""
    w = 1.0 + np.arange(n) % 3
    w[2] = 0.0
    return w


def kappa(X, w):
    """The condition number of sqrt(w) X, its columns scaled to unit length."""
    A = np.asarray(X, dtype=float)
    if w is not None:
        A = A * np.sqrt(w)[:, None]
    A = A[:, np.linalg.norm(A, axis=0) > 0]
    A = A / np.linalg.norm(A, axis=0)
    s = np.linalg.svd(A, compute_uv=False)
    return s[0] / s[-1]


def longley_digits():
    """Longley's documented digits as given (the constant first): the
    estimates, their standard errors, the residual SD."""
    for line in (TREE / "tests" / "nist" / "bounds.tsv").read_text().splitlines():
        fields = line.split("\t")
        if fields[:2] == ["longley", "as given"]:
            return tuple(float(v) for v in fields[3:6])
    raise AssertionError("tests/nist/bounds.tsv has no row for Longley as given")


class Reparameterised:
    """The constraints C b = d solved for one coefficient each (a column
    that is not the constant's): b_P = e - G b_F, so that X b = X_F' b_F +
    X_P e with X_F' = X_F - X_P G; the peer fits y - X_P e on X_F'."""

    def __init__(self, C, d, npr):
        C, d = np.array(C, dtype=float), np.array(d, dtype=float)
        pivots = []
        for q in range(C.shape[0]):
            candidates = [j for j in range(1, npr) if j not in pivots]
            p = max(candidates, key=lambda j: abs(C[q, j]))
            C[q], d[q] = C[q] / C[q, p], d[q] / C[q, p]
            for other in range(C.shape[0]):
                if other != q:
                    d[other] -= C[other, p] * d[q]
                    C[other] -= C[other, p] * C[q]
            pivots.append(p)
        self.P = pivots
        self.F = [j for j in range(npr) if j not in pivots]
        self.G = C[:, self.F]
        self.e = d
        # b = T theta + b0.
        self.T = np.zeros((npr, len(self.F)))
        self.T[self.F, range(len(self.F))] = 1.0
        self.T[self.P] = -self.G
        self.b0 = np.zeros(npr)
        self.b0[self.P] = self.e

    def design(self, X):
        X = np.asarray(X, dtype=float)
        return X[:, self.F] - X[:, self.P] @ self.G

    def offset(self, X):
        return np.asarray(X, dtype=float)[:, self.P] @ self.e


def peer(X, y, variant, constraint, weights_of):
    """statsmodels' fit of a variant, and what maps its figures to regfit's:
    (results, the reparameterisation or None, the weights regfit takes, the
    row of regfit's fit that each of the peer's rows is)."""
    n, npr = X.shape
    Xa, ya = np.asarray(X, dtype=float), np.asarray(y, dtype=float)
    w = None
    rows = np.arange(n)
    if "frequency" in variant:
        w = frequency_weights(n)
        rows = np.repeat(np.arange(n), w.astype(int))
    elif "inverse_variance" in variant:
        w = 1.0 / np.asarray(X[weights_of], dtype=float)
        w[2] = 0.0
    reparameterised = None
    design, response = Xa[rows], ya[rows]
    if variant.startswith("constrained"):
        names = list(X.columns)
        C, d = regfit._constraints.equations(constraint, names, "the constraint")
        reparameterised = Reparameterised(C, d, npr)
        response = response - reparameterised.offset(design)
        design = reparameterised.design(design)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        if "inverse_variance" in variant:
            model = sm.WLS(response, design, weights=w)
        else:
            model = sm.OLS(response, design)
        return model.fit(), reparameterised, w, rows


def ours(X, y, variant, constraint, w):
    weight_type = "inverse_variance" if "inverse_variance" in variant else "frequency"
    C = constraint if variant.startswith("constrained") else None
    return regfit.fit(X, y, w, C=C, weight_type=weight_type)


def close(actual, expected, rtol, atol=0.0):
    actual, expected = np.asarray(actual, dtype=float), np.asarray(expected, dtype=float)
    same = (actual == expected) | (np.isnan(actual) & np.isnan(expected))
    with np.errstate(invalid="ignore"):
        near = np.abs(actual - expected) <= atol + rtol * np.abs(expected)
    return bool(np.all(same | near))


CASES = [pytest.param(name, variant, id=f"{name}-{variant.replace(' ', '-')}")
         for name in DATASETS for variant in VARIANTS]


# statsmodels' log-likelihood of WLS with a weight of 0 is -inf, with numpy's
# warning of log(0).
@pytest.mark.filterwarnings("ignore:divide by zero encountered in log:RuntimeWarning")
@pytest.mark.parametrize("name, variant", CASES)
def test_every_figure_is_statsmodels(name, variant):
    X, y = dataset(name)
    constraint, weights_of = DATASETS[name]
    o, rp, w, rows = peer(X, y, variant, constraint, weights_of)
    r = ours(X, y, variant, constraint, w)
    k = kappa(X, w)
    rtol = 8 * k * k * U + 64 * U
    tols = {"params": rtol, "bse": rtol, "scale": rtol}
    if name == "longley" and variant == "plain":
        # The documented digits, beside the peer's own rounding (its solve
        # works on X itself: about kappa u).
        estimates, errors, sd = longley_digits()
        peer_rounding = 100 * k * U
        tols = {"params": 10**-estimates + peer_rounding, "bse": 10**-errors + peer_rounding,
                "scale": 2 * 10**-sd + peer_rounding}
        rtol = max(rtol, *tols.values())
    T = np.eye(X.shape[1]) if rp is None else rp.T
    b0 = np.zeros(X.shape[1]) if rp is None else rp.b0
    params = T @ np.asarray(o.params) + b0
    cov = T @ np.asarray(o.cov_params()) @ T.T
    with np.errstate(invalid="ignore", divide="ignore"):
        bse = np.sqrt(np.maximum(np.diag(cov), 0.0))
        t = params / bse
    from scipy import stats
    p = 2 * stats.t.sf(np.abs(t), o.df_resid)
    q = stats.t.ppf(0.975, o.df_resid)
    wrong = []

    def check(figure, actual, expected, tol=rtol, atol=0.0):
        if not close(actual, expected, tol, atol):
            wrong.append(f"{figure}: {np.asarray(actual)!r} where statsmodels gives"
                         f" {np.asarray(expected)!r}")

    check("params", r.params, params, tols["params"], tols["params"] * np.max(np.abs(params)))
    check("bse", r.bse, bse, tols["bse"])
    check("cov_params", r.cov_params(), cov, tols["bse"] * 2,
          tols["bse"] * 2 * np.max(np.abs(cov)))
    check("tvalues", r.tvalues, t, tols["params"] + tols["bse"])
    check("pvalues", r.pvalues, p, (tols["params"] + tols["bse"]) * (o.df_resid + 2))
    half = q * bse
    check("conf_int", r.conf_int(), np.column_stack((params - half, params + half)), 0.0,
          rtol * (np.abs(params) + half)[:, None])
    scale_of_y = np.max(np.abs(np.asarray(y)))
    # The peer's rows are regfit's, each as often as its frequency weight.
    check("resid", np.asarray(r.resid)[rows], o.resid, 0.0, rtol * scale_of_y)
    fitted = np.asarray(o.fittedvalues) + (0 if rp is None else
                                           rp.offset(np.asarray(X, dtype=float)[rows]))
    check("fittedvalues", np.asarray(r.fittedvalues)[rows], fitted, 0.0, rtol * scale_of_y)
    if "frequency" not in variant:
        # sqrt(w) r; on the rows repeated, the peer's are the residuals.
        largest = 1.0 if w is None else np.sqrt(np.max(w))
        check("wresid", r.wresid, o.wresid, 0.0, rtol * scale_of_y * largest)
    check("nobs", r.wnobs, o.nobs, rtol)
    for figure in ("df_resid", "df_model", "k_constant"):
        check(figure, getattr(r, figure), getattr(o, figure), rtol)
    for figure in ("ssr", "scale", "mse_resid"):
        check(figure, getattr(r, figure), getattr(o, figure), tols["scale"])
    for figure in ("centered_tss", "uncentered_tss", "ess", "rsquared", "rsquared_adj",
                   "mse_model", "mse_total", "fvalue", "llf", "aic", "bic"):
        check(figure, getattr(r, figure), getattr(o, figure), rtol)
    check("f_pvalue", r.f_pvalue, o.f_pvalue, rtol * (o.df_resid + o.df_model + 2))
    if rp is None:
        check("condition_number", r.condition_number, o.condition_number, 1e-12)

    # Predictions at the first rows of the design, of the mean and of a new
    # observation (of weight 1).
    new = X.iloc[:5]
    mine = r.get_prediction(new)
    theirs = o.get_prediction(new.to_numpy(dtype=float) if rp is None else rp.design(new))
    shift = 0.0 if rp is None else rp.offset(new)
    check("predicted_mean", mine.predicted_mean, theirs.predicted_mean + shift, 0.0,
          rtol * scale_of_y)
    check("se_mean", mine.se_mean, theirs.se_mean, rtol)
    check("se_obs", mine.se_obs, theirs.se_obs, rtol)
    for obs in (False, True):
        check(f"conf_int(obs={obs})", mine.conf_int(obs=obs), theirs.conf_int(obs=obs) +
              np.asarray(shift)[..., None], 0.0, rtol * scale_of_y)
    frame = mine.summary_frame()
    check("summary_frame", frame.to_numpy(),
          theirs.summary_frame().to_numpy() + np.array([1, 0, 1, 1, 1, 1]) *
          np.asarray(shift)[..., None], 0.0, rtol * scale_of_y)
    assert list(frame.columns) == list(theirs.summary_frame().columns)

    # A t test of two rows and the F test of both: R b = q in b, R T theta =
    # q - R b0 in the peer's parameters.
    R = np.zeros((2, X.shape[1]))
    R[0, 1], R[0, 2], R[1, 3] = 1.0, -0.5, 1.0
    hyp_q = np.array([0.25, 0.0])
    mine_t, mine_f = r.t_test((R, hyp_q)), r.f_test((R, hyp_q))
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        theirs_t = o.t_test((R @ T, hyp_q - R @ b0))
        theirs_f = o.f_test((R @ T, hyp_q - R @ b0))
    check("t_test effect", mine_t.effect - R @ b0, np.ravel(theirs_t.effect), 0.0,
          4 * tols["params"] * np.max(np.abs(params)))
    check("t_test sd", mine_t.sd, np.ravel(theirs_t.sd), tols["bse"] * 4)
    check("t_test tvalue", mine_t.tvalue, np.ravel(theirs_t.tvalue),
          4 * (tols["params"] + tols["bse"]))
    check("t_test pvalue", mine_t.pvalue, np.ravel(theirs_t.pvalue),
          4 * (tols["params"] + tols["bse"]) * (o.df_resid + 2))
    check("f_test fvalue", mine_f.fvalue, float(theirs_f.fvalue), 8 * rtol)
    check("f_test pvalue", mine_f.pvalue, float(theirs_f.pvalue), 8 * rtol * (o.df_resid + 4))
    assert (mine_t.df_denom, mine_f.df_num) == (o.df_resid, 2.0)
    assert not wrong, f"kappa = {k:.3g}, rtol = {rtol:.3g}:\n" + "\n".join(wrong)


def test_the_comparison_has_every_dataset_with_and_without_weights_and_constraints():
    assert len(CASES) == 3 * 6 and sorted(DATASETS) == ["ccard", "longley", "stackloss"]
    assert {"plain", "frequency", "constrained", "constrained frequency"} <= set(VARIANTS)


def test_stackloss_with_b1_equal_to_b2_has_fit_constraineds_t_of_11_96():
    X, y = dataset("stackloss")
    r = regfit.fit(X, y, C="AIRFLOW = WATERTEMP")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        glm = sm.GLM(y, X).fit_constrained("AIRFLOW - WATERTEMP = 0")
    assert np.allclose(r.tvalues, glm.tvalues, rtol=1e-11)
    assert round(float(r.tvalues["AIRFLOW"]), 2) == 11.96
    assert np.array_equal(r.tvalues, r.params / r.bse)
    # The library's t-values, without the constraint, are another figure.
    assert round(float(r.tvalues_unconstrained["AIRFLOW"]), 2) == 6.26
    assert np.allclose(r.bse, glm.bse, rtol=1e-11) and r.df_resid == glm.df_resid == 18


def test_frequency_weights_under_a_constraint_are_glms_fit_constrained():
    X, y = dataset("stackloss")
    w = frequency_weights(len(y))
    r = regfit.fit(X, y, w, C="AIRFLOW = WATERTEMP")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        glm = sm.GLM(y, X, freq_weights=w).fit_constrained("AIRFLOW - WATERTEMP = 0")
    assert np.allclose(r.params, glm.params, rtol=1e-11)
    assert np.allclose(r.bse, glm.bse, rtol=1e-11)
    assert r.df_resid == glm.df_resid


def test_a_parameter_the_constraints_fix_has_no_test_where_the_peer_has_none():
    X, y = dataset("stackloss")
    r = regfit.fit(X, y, C="ACIDCONC = 2")
    o, rp, _, _ = peer(X, y, "constrained", "ACIDCONC = 2", None)
    assert rp.P == [3] and r.fixed.tolist() == [False, False, False, True]
    assert r.bse["ACIDCONC"] == 0.0 and math.isnan(r.tvalues["ACIDCONC"])
    assert math.isnan(r.pvalues["ACIDCONC"])
    assert np.allclose(r.tvalues[:3], o.tvalues, rtol=1e-11)
    assert np.allclose(r.pvalues[:3], o.pvalues, rtol=1e-9)
    b = r.params["ACIDCONC"]
    assert abs(b - 2.0) <= 4 * U and r.conf_int().loc["ACIDCONC"].tolist() == [b, b]
    # The sums of squares are the peer's, of y less the fixed part of the fit.
    for figure in ("ssr", "centered_tss", "uncentered_tss", "ess", "rsquared", "rsquared_adj",
                   "mse_model", "mse_total", "fvalue", "f_pvalue", "llf", "aic", "bic",
                   "df_model"):
        assert np.isclose(getattr(r, figure), getattr(o, figure), rtol=1e-11), figure
