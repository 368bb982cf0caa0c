"""Inference that follows the fit: standard errors, t, p, intervals and
covariances under the constraints by default and the library's of each
kind on request, the estimates the constraints fix, fits without residual
degrees of freedom, the two meanings of weights, whether the model holds a
constant, constraints and hypotheses as equations, t and F tests, and
get_prediction."""
import math
import warnings

import numpy as np
import pytest

import regfit
from conftest import line_problem

X3 = np.column_stack([np.ones(6), np.arange(6.0), np.arange(6.0) ** 2])
Y3 = np.array([1.0, 2.5, 2.9, 4.2, 5.1, 5.8])


def quiet_fit(*args, **kwargs):
    """regfit.fit, with the NonpositiveDfWarning it gives recorded: (result,
    warnings)."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = regfit.fit(*args, **kwargs)
    return result, [w for w in caught if issubclass(w.category, regfit.NonpositiveDfWarning)]


def test_under_constraints_bse_t_p_and_intervals_are_the_constrained_fits():
    stats = pytest.importorskip("scipy.stats", reason="SciPy is not installed")
    X, y, C, d = line_problem()
    r = regfit.fit(X, y, C=C, d=d)
    assert r.bse.tobytes() == r.bse_constrained.tobytes()
    assert r.tvalues.tolist() == (r.params / r.bse).tolist()
    assert r.pvalues.tolist() == (2 * stats.t.sf(np.abs(r.params / r.bse), 3.0)).tolist()
    assert r.cov_params().tobytes() == r.cov_params("constrained").tobytes()
    assert np.sqrt(np.diag(r.cov_params())).tolist() == r.bse.tolist()
    q = stats.t.ppf(0.975, 3.0)
    assert r.conf_int().tolist() == np.column_stack((r.params - q * r.bse,
                                                     r.params + q * r.bse)).tolist()
    # The library's figures without the constraints, as fitreport prints them.
    unit = r.predict(np.eye(2))
    assert r.bse_unconstrained.tobytes() == unit.se.tobytes()
    assert r.tvalues_unconstrained.tolist() == (r.params / unit.se).tolist()
    assert r.pvalues_unconstrained.tolist() == (2 * stats.t.sf(np.abs(r.params / unit.se),
                                                               3.0)).tolist()
    assert r.conf_int(kind="unconstrained").tolist() == np.column_stack(
        (r.params - q * unit.se, r.params + q * unit.se)).tolist()
    assert r.cov_params("unconstrained").tobytes() == r._covariance(0).tobytes()
    assert r.conf_int(cols=[1]).tolist() == r.conf_int()[1:].tolist()
    # Without constraints the kinds agree, bit for bit.
    free = regfit.fit(X, y)
    assert free.bse.tobytes() == free.bse_unconstrained.tobytes() == free.bse_constrained.tobytes()


@pytest.mark.parametrize("C, d, fixed", [
    ([[0, 1, 0]], [2.0], [False, True, False]),
    ([[0, 1, -1], [0, 0, 1]], [0.0, 1.0], [False, True, True]),
    ([[0, 1, -1]], [0.0], [False, False, False]),
    ([[1, 1, 0]], [3.0], [False, False, False]),
], ids=["b1 = 2", "b1 = b2 = 1", "b1 = b2", "b0 + b1 = 3"])
def test_an_estimate_the_constraints_fix_has_no_test(C, d, fixed):
    pytest.importorskip("scipy.stats", reason="SciPy is not installed")
    r = regfit.fit(X3, Y3, C=C, d=d)
    assert r.fixed.tolist() == fixed
    fixed = np.array(fixed)
    assert (r.bse[fixed] == 0).all() and (r.bse[~fixed] > 0).all()
    assert np.isnan(r.tvalues[fixed]).all() and np.isnan(r.pvalues[fixed]).all()
    assert not np.isnan(r.pvalues[~fixed]).any()
    assert r.conf_int()[fixed].tolist() == [[b, b] for b in r.params[fixed]]
    assert (r.cov_params()[fixed] == 0).all() and (r.cov_params()[:, fixed] == 0).all()
    # The rows of a test that the constraints fix, by the same rule.
    assert r.t_test(np.eye(3)).fixed.tolist() == fixed.tolist()
    lines = str(r.summary()).splitlines()
    for j, name in enumerate(["x1", "x2", "x3"]):
        row = next(l for l in lines if l.startswith(name + " ")).split()
        assert (row[3:5] == ["fixed", "fixed"]) == fixed[j]
    assert (("fixed: the constraints fix the estimate (its variance under them is zero to"
             " rounding): no test") in lines) == fixed.any()


@pytest.mark.parametrize("weights, warned", [
    (np.full(6, 1 / 6), True),      # a total of 1, below npr: s2 < 0
    (np.full(6, 0.5), True),        # a total of npr: s2 infinite
    (np.full(6, 1 / 2 + 2**-52), True),   # npr to within the rounding of the total
    (np.full(6, 1 / 2 + 2**-40), False),  # above npr beyond it
    (np.ones(6), False),
], ids=["total 1", "total npr", "npr to rounding", "npr and a little", "unit"])
def test_without_residual_degrees_of_freedom_inference_is_nan_with_a_warning(weights, warned):
    pytest.importorskip("scipy.stats", reason="SciPy is not installed")
    r, caught = quiet_fit(X3, Y3, weights)
    assert bool(caught) == warned and r.df_positive != warned
    if warned:
        assert "are not positive, to the rounding of the weight total" in str(caught[0].message)
    nan = [np.isnan(np.asarray(v)).all() for v in (
        r.bse, r.tvalues, r.pvalues, r.conf_int(), r.cov_params(), r.fvalue,
        r.get_prediction().se_mean, r.t_test("x2 = 0").tvalue)]
    assert nan == [warned] * len(nan)
    # The library's figures stay as computed.
    assert r.s2 == r.res_ms and r.cov_params("unconstrained").tobytes() == \
        r._covariance(0).tobytes()
    if weights[0] == 1 / 6:
        assert r.s2 < 0 and np.isnan(r.bse_unconstrained).all()
    if warned:
        assert "no residual degrees of freedom: standard errors, tests and intervals are NaN" \
            in str(r.summary())


def test_inverse_variance_weights_are_wls_weights_whatever_their_scale():
    rng = np.random.default_rng(3)
    X = np.column_stack([np.ones(30), rng.uniform(1, 5, 30)])
    y = X @ [1.0, 2.0] + rng.standard_normal(30) / X[:, 1]
    w = 1 / X[:, 1] ** 2
    r = regfit.fit(X, y, w, weight_type="inverse_variance")
    tenfold = regfit.fit(X, y, 10 * w, weight_type="inverse_variance")
    # The library fits the weights scaled to sum to npt, (w npt) / sum(w), the
    # sum taken in order.
    scaled = regfit.fit(X, y, w * 30 / regfit._fit.weighted_sum(np.ones(30), w))
    assert r.params.tobytes() == scaled.params.tobytes()
    assert r.bse.tobytes() == scaled.bse.tobytes() and r.s2 == scaled.s2
    assert abs(r.sumw - 30) <= 30 * 2**-50 and r.df_resid == 28.0 and r.wnobs == 30.0
    assert np.allclose(tenfold.bse, r.bse, rtol=1e-14, atol=0)
    # statsmodels' scale is in the caller's weights: ssr / df_resid.
    assert r.scale == r.ssr / r.df_resid and np.isclose(tenfold.scale, 10 * r.scale, rtol=1e-14)
    assert np.isclose(r.scale, r.s2 * w.sum() / 30, rtol=1e-14)
    assert np.isclose(r.ssr, np.sum(w * r.resid ** 2), rtol=1e-14)
    # The same weights taken as frequencies count sum(w) observations: the
    # standard errors of W - p degrees of freedom where WLS has n - p, and
    # none at all where the weights sum to p or less.
    for factor in (100.0, 0.05):
        frequency, caught = quiet_fit(X, y, factor * w)
        W = frequency.sumw
        assert bool(caught) == (W <= 2)
        assert np.allclose(frequency.bse, r.bse * np.sqrt(28 / (W - 2)) if W > 2 else np.nan,
                           rtol=1e-13, equal_nan=True)


@pytest.mark.parametrize("weights, error, message", [
    ([1.0, np.nan, 1.0, 1.0], regfit.NotFiniteError, r"weights is nan in row 1"),
    ([1.0, -1.0, 1.0, 1.0], ValueError, r"must be 0 or above: weights is -1.0 in row 1"),
    ([0.0, 0.0, 0.0, 0.0], ValueError, r"must have a positive total"),
])
def test_inverse_variance_weights_must_be_finite_and_positive(weights, error, message):
    X, y, _, _ = line_problem()
    with pytest.raises(error, match=message):
        regfit.fit(X, y, weights, weight_type="inverse_variance")


def test_a_weight_that_is_not_finite_is_dropped_before_the_scaling():
    X, y, _, _ = line_problem()
    X5, y5 = np.vstack([X, [1.0, 4.0]]), np.append(y, 9.0)
    r = regfit.fit(X5, y5, [1.0, 2.0, 1.0, 2.0, np.nan], missing="drop",
                   weight_type="inverse_variance")
    kept = regfit.fit(X, y, [1.0, 2.0, 1.0, 2.0], weight_type="inverse_variance")
    assert r.dropped.tolist() == [4] and r.bse.tobytes() == kept.bse.tobytes()
    with pytest.raises(ValueError, match="weight_type must be one of 'frequency',"
                                         " 'inverse_variance', not 'analytic'"):
        regfit.fit(X, y, weight_type="analytic")


def _dummies():
    g = np.array([0, 0, 1, 1, 2, 2])
    return (g[:, None] == np.arange(3)).astype(float)


@pytest.mark.parametrize("X, C, d, hasconst, k", [
    (X3, None, None, None, 1),                                   # a column of ones
    (X3[:, 1:], None, None, None, 0),                            # none
    (np.column_stack([2 * np.ones(6), X3[:, 1]]), None, None, None, 1),   # a constant 2
    (np.column_stack([_dummies(), X3[:, 1]]), None, None, None, 1),       # dummies summing to 1
    (X3, [[1, 0, 0]], [0.0], None, 0),                           # the intercept fixed at 0
    (X3, [[1, -1, 0]], [0.0], None, 0),                          # tied to a slope
    (X3, [[0, 1, -1]], [0.0], None, 1),                          # constraints on the slopes
    (X3[:, 1:], None, None, True, 1),                            # said so
    (X3, None, None, False, 0),
], ids=["ones", "none", "constant 2", "dummies", "b0 = 0", "b0 = b1", "b1 = b2",
        "hasconst True", "hasconst False"])
def test_the_constant_is_found_in_the_span_the_constraints_leave_free(X, C, d, hasconst, k):
    r = regfit.fit(X, Y3, C=C, d=d, hasconst=hasconst)
    assert r.k_constant == k
    assert r.df_model == X.shape[1] - r.nc - k
    ybar = Y3.mean()
    tss = np.sum((Y3 - ybar) ** 2) if k else np.sum(Y3 ** 2)
    assert np.isclose(r.rsquared, 1 - np.sum(r.resid ** 2) / tss, rtol=1e-13)
    if C is None:
        assert r.centered_tss == regfit._fit.weighted_squares(Y3 - ybar, None)
        assert r.uncentered_tss == r.ss
    # An intercept fixed at 0 leaves y, to the rounding of its estimate.
    assert np.isclose(r.centered_tss, np.sum((Y3 - ybar) ** 2), rtol=1e-14)
    assert np.isclose(r.uncentered_tss, np.sum(Y3 ** 2), rtol=1e-14)
    assert r.ess == (r.centered_tss if k else r.uncentered_tss) - r.ssr


def test_the_totals_are_of_y_less_what_the_constraints_fix():
    fixed = regfit.fit(X3, Y3, C=[[0, 0, 1]], d=[0.5])
    b2 = fixed.params[2]
    assert fixed.fixed.tolist() == [False, False, True]
    response = Y3 - X3[:, 2] * b2
    assert fixed.uncentered_tss == regfit._fit.weighted_squares(response, None)
    assert np.isclose(fixed.centered_tss, np.sum((response - response.mean()) ** 2), rtol=1e-14)
    assert fixed.rsquared == 1 - fixed.ssr / fixed.centered_tss
    # No point of the constraints leaves the free estimates 0: no totals.
    free = regfit.fit(X3, Y3, C=[[0, 1, 1]], d=[3.0])
    assert not free.fixed.any()
    assert all(math.isnan(v) for v in (free.centered_tss, free.uncentered_tss, free.ess,
                                       free.rsquared, free.rsquared_adj, free.fvalue,
                                       free.mse_model, free.mse_total))
    assert not math.isnan(free.ssr) and not math.isnan(free.llf)


def test_the_statistics_are_defined_from_one_another():
    pytest.importorskip("scipy.stats", reason="SciPy is not installed")
    from scipy import stats
    w = np.array([1.0, 2.0, 1.0, 3.0, 1.0, 2.0])
    r = regfit.fit(X3, Y3, w, C=[[0, 1, -1]], d=[0.0])
    W = w.sum()
    assert r.wnobs == r.sumw == W and r.df_resid == W - 3 + 1 and r.df_model == 1.0
    assert r.ssr == regfit._fit.weighted_squares(np.asarray(r.resid), w)
    assert np.isclose(r.ssr, r.s2 * r.df_resid, rtol=1e-14)
    assert r.mse_model == r.ess / r.df_model and r.fvalue == r.mse_model / r.mse_resid
    assert r.f_pvalue == stats.f.sf(r.fvalue, 1.0, r.df_resid)
    assert r.rsquared_adj == 1 - (W - 1) / r.df_resid * (1 - r.rsquared)
    assert r.mse_total == r.centered_tss / (r.df_resid + r.df_model)
    n = W
    assert r.llf == -n / 2 * np.log(2 * np.pi) - n / 2 * np.log(r.ssr / n) - n / 2
    assert r.aic == -2 * r.llf + 2 * 2 and r.bic == -2 * r.llf + np.log(W) * 2
    assert np.asarray(r.wresid).tolist() == (np.sqrt(w) * r.resid).tolist()
    A = np.sqrt(w)[:, None] * X3
    s = np.linalg.svd(A, compute_uv=False)
    assert r.condition_number == s[0] / s[-1]


def test_constraints_as_equations_are_the_matrix_they_say():
    X, y, C, d = line_problem()
    matrix = regfit.fit(X, y, C=C, d=d)
    for given, names in (("x1 + x2 = 3", None), (["b0 = 3 - b1"], ["b0", "b1"]),
                         ("`b 0` + 1*`b 1` = 3", ["b 0", "b 1"])):
        r = regfit.fit(X, y, C=given, names=names)
        assert r.params.tobytes() == matrix.params.tobytes(), given
    with pytest.raises(regfit.BadEquationError, match='unknown coefficient name "x3"'):
        regfit.fit(X, y, C="x3 = 1")
    with pytest.raises(ValueError, match="d goes with a matrix C"):
        regfit.fit(X, y, C="x1 = 1", d=[1.0])


def test_hypotheses_take_statsmodels_forms():
    pytest.importorskip("scipy.stats", reason="SciPy is not installed")
    r = regfit.fit(X3, Y3)
    R = np.array([[0.0, 1.0, -1.0], [0.0, 0.0, 1.0]])
    q = np.array([0.0, 0.1])
    forms = ["x2 = x3, x3 = 0.1", ["x2 - x3 = 0", "x3 = 0.1"], (R, q), (R.tolist(), q.tolist())]
    tests = [r.t_test(f) for f in forms]
    for t in tests[1:]:
        assert t.tvalue.tolist() == tests[0].tvalue.tolist()
        assert t.r_matrix.tolist() == R.tolist() and t.q.tolist() == q.tolist()
    t = tests[0]
    assert t.effect.tolist() == r.predict(R).values.tolist()
    assert t.sd.tolist() == r.predict(R, kind="constrained").se.tolist()
    assert t.tvalue.tolist() == ((t.effect - q) / t.sd).tolist()
    assert r.t_test(R).tvalue.tolist() == (t.effect / t.sd).tolist()
    assert r.t_test(R[0]).tvalue.tolist() == r.t_test(R[:1]).tvalue.tolist()
    one = r.f_test("x3 = 0.1")
    assert np.isclose(one.fvalue, t.tvalue[1] ** 2, rtol=1e-13)
    assert np.isclose(one.pvalue, t.pvalue[1], rtol=1e-10)
    both = r.f_test(forms[0])
    assert both.df_num == 2.0 and both.df_denom == 3.0 and both.fvalue > 0
    assert repr(both).startswith("<F test: F=") and both.statistic == both.fvalue
    text = t.summary()
    assert "x2 - x3 = 0" in text and "x3 = 0.1" in text
    assert t.conf_int().shape == (2, 2)


@pytest.mark.parametrize("given, error, message", [
    ("x2 == x3", regfit.BadEquationError, ""),
    ("x9 = 0", regfit.BadEquationError, "unknown coefficient name"),
    (np.ones((1, 2)), ValueError, "npr = 3 columns"),
    ((np.ones((2, 3)), [1.0]), ValueError, "one value for each of the 2 rows"),
    ([[0.0, np.nan, 1.0]], ValueError, "must be finite"),
])
def test_hypotheses_that_are_none_are_refused(given, error, message):
    r = regfit.fit(X3, Y3)
    with pytest.raises(error, match=message):
        r.t_test(given)


def test_under_constraints_tests_take_the_constrained_covariance():
    pytest.importorskip("scipy.stats", reason="SciPy is not installed")
    r = regfit.fit(X3, Y3, C=[[0, 1, -1]], d=[0.0])
    t = r.t_test("x1 = 1")
    assert t.sd[0] == r.bse[0] and t.df_denom == r.df_resid == 4.0
    assert r.t_test("x1 = 1", kind="unconstrained").sd[0] == r.bse_unconstrained[0]
    # What the constraints imply has no test.
    implied = r.t_test("x2 = x3")
    assert implied.fixed.tolist() == [True] and math.isnan(implied.tvalue[0])
    assert math.isnan(r.f_test("x2 = x3, x1 = 1").fvalue)
    with pytest.raises(ValueError, match="not independent"):
        r.f_test("x1 = 1, 2*x1 = 2")


def test_get_prediction_gives_statsmodels_names():
    pytest.importorskip("scipy.stats", reason="SciPy is not installed")
    from scipy import stats
    r = regfit.fit(X3, Y3, C=[[0, 1, -1]], d=[0.0])
    p = r.get_prediction()
    constrained = r.predict(kind="constrained")
    assert p.predicted_mean.tolist() == constrained.values.tolist()
    assert p.var_pred_mean.tolist() == constrained.variances.tolist()
    assert p.se_mean.tolist() == constrained.se.tolist()
    assert p.se_obs.tolist() == np.sqrt(p.se_mean ** 2 + r.scale).tolist()
    q = stats.t.ppf(0.95, 4.0)
    assert p.conf_int(alpha=0.1).tolist() == np.column_stack(
        (p.predicted_mean - q * p.se_mean, p.predicted_mean + q * p.se_mean)).tolist()
    assert p.conf_int(obs=True)[:, 0].tolist() == (
        p.predicted_mean - stats.t.ppf(0.975, 4.0) * p.se_obs).tolist()
    new = r.get_prediction([[1.0, 6.0, 36.0]], weights=4.0)
    assert new.var_resid.tolist() == [r.scale / 4]
    library = r.get_prediction([[1.0, 6.0, 36.0]], kind="unconstrained")
    assert library.se_mean.tolist() == r.predict([[1.0, 6.0, 36.0]]).se.tolist()
    iv = regfit.fit(X3, Y3, [1.0, 2.0, 1.0, 2.0, 1.0, 2.0], weight_type="inverse_variance")
    assert iv.get_prediction().var_resid.tolist() == (iv.scale / np.array(
        [1.0, 2.0, 1.0, 2.0, 1.0, 2.0])).tolist()
    pytest.importorskip("pandas", reason="pandas is not installed")
    frame = r.get_prediction(row_labels=list("abcdef")).summary_frame()
    assert list(frame.columns) == ["mean", "mean_se", "mean_ci_lower", "mean_ci_upper",
                                   "obs_ci_lower", "obs_ci_upper"]
    assert list(frame.index) == list("abcdef")
