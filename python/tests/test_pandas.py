"""pandas in and out, and formulas through patsy: names and indexes carried
to the results, indexes held to one another, categories refused outside
formulas and coded by them, and both packages imported only when used."""
import numpy as np
import pytest

import regfit
from conftest import run_python

pd = pytest.importorskip("pandas", reason="pandas is not installed (Debian: python3-pandas)")


@pytest.fixture
def data():
    rng = np.random.default_rng(11)
    n = 12
    frame = pd.DataFrame({"x1": rng.uniform(0, 4, n), "x2": rng.uniform(0, 2, n),
                          "g": list("abc") * 4},
                         index=[f"r{k}" for k in range(n)])
    frame["y"] = (1 + 2 * frame.x1 - frame.x2 + (frame.g == "b") * 0.5
                  + rng.standard_normal(n) * 0.3)
    return frame


def design(frame):
    X = frame[["x1", "x2"]].copy()
    X.insert(0, "const", 1.0)
    return X


def test_a_dataframe_names_the_results_and_its_index_their_rows(data):
    X = design(data)
    r = regfit.fit(X, data.y, C="x1 + x2 = 1")
    plain = regfit.fit(X.to_numpy(), data.y.to_numpy(), C=[[0, 1, 1]], d=[1.0])
    names = ["const", "x1", "x2"]
    for figure in ("params", "bse", "tvalues", "pvalues", "bse_unconstrained",
                   "bse_constrained", "tvalues_unconstrained", "fixed"):
        value = getattr(r, figure)
        assert isinstance(value, pd.Series) and list(value.index) == names, figure
        assert value.to_numpy().tobytes() == np.asarray(getattr(plain, figure)).tobytes(), figure
    for figure in ("resid", "fittedvalues", "wresid"):
        value = getattr(r, figure)
        assert isinstance(value, pd.Series) and value.index.equals(data.index), figure
        assert value.to_numpy().tobytes() == np.asarray(getattr(plain, figure)).tobytes(), figure
    interval = r.conf_int()
    assert isinstance(interval, pd.DataFrame) and list(interval.columns) == [0, 1]
    assert list(interval.index) == names
    assert interval.to_numpy().tolist() == plain.conf_int().tolist()
    cov = r.cov_params("unconstrained")
    assert list(cov.index) == list(cov.columns) == names
    assert r.conf_int(cols=["x2"]).index.tolist() == ["x2"]
    assert r.names == tuple(names) and r.endog_name == "y"
    assert "Dep. variable: y" in str(r.summary()) and "\nx1 " in str(r.summary())


@pytest.mark.parametrize("argument", ["y", "weights"])
def test_an_index_that_is_not_xs_is_refused(data, argument):
    X = design(data)
    shuffled = data.sample(frac=1.0, random_state=1)
    y, w = data.y, pd.Series(np.ones(len(data)), index=data.index)
    if argument == "y":
        y = shuffled.y
    else:
        w = w.loc[shuffled.index]
    with pytest.raises(ValueError, match=f"the indices of {argument} and X are not aligned"):
        regfit.fit(X, y, w)
    # By position, with arrays, as the caller says.
    regfit.fit(X, np.asarray(y), np.asarray(w))


@pytest.mark.parametrize("column, message", [
    (pd.Categorical(list("abc") * 4), "is categorical: its codes are no numbers"),
    (pd.Categorical([1, 2, 3] * 4), "is categorical: its codes are no numbers"),
    (np.array(list("abc") * 4, dtype=object), "holds object values, not numbers"),
])
def test_categories_are_refused_outside_formulas(data, column, message):
    X = design(data)
    X["g"] = column
    with pytest.raises(TypeError, match=message + ".*regfit.from_formula"):
        regfit.fit(X, data.y)


def test_missing_values_of_pandas_drop_with_their_labels(data):
    X = design(data)
    X["x2"] = X["x2"].astype("Float64")
    X.loc["r3", "x2"] = pd.NA
    r = regfit.fit(X, data.y, missing="drop")
    assert r.dropped.tolist() == [3] and "r3" not in r.resid.index and len(r.resid) == 11
    with pytest.raises(regfit.NotFiniteError, match="X is nan in row 3, column 2"):
        regfit.fit(X, data.y)


def test_a_formula_fits_patsys_design_with_its_names(data):
    pytest.importorskip("patsy", reason="patsy is not installed (Debian: python3-patsy)")
    r = regfit.from_formula("y ~ x1 + x2 + C(g)", data, constraints="x1 + x2 = 1")
    names = ["Intercept", "C(g)[T.b]", "C(g)[T.c]", "x1", "x2"]
    assert list(r.params.index) == names and r.endog_name == "y"
    X = np.column_stack([np.ones(12), data.g == "b", data.g == "c", data.x1, data.x2])
    plain = regfit.fit(X, data.y.to_numpy(), C=[[0, 0, 0, 1, 1]], d=[1.0])
    assert r.params.to_numpy().tobytes() == plain.params.tobytes()
    assert r.bse.to_numpy().tobytes() == plain.bse.tobytes()
    assert r.resid.index.equals(data.index) and r.k_constant == 1
    named = regfit.from_formula("y ~ x1 + x2 + C(g)", data, constraints=["C(g)[T.b] = 0.5"])
    assert named.fixed["C(g)[T.b]"] and abs(named.params["C(g)[T.b]"] - 0.5) <= 2**-50
    # Without an intercept the dummies hold the constant.
    dummies = regfit.from_formula("y ~ C(g) + x1 - 1", data)
    assert dummies.k_constant == 1 and list(dummies.params.index)[:3] == [
        "C(g)[a]", "C(g)[b]", "C(g)[c]"]


def test_patsys_matrices_fit_as_they_come(data):
    patsy = pytest.importorskip("patsy", reason="patsy is not installed (Debian: python3-patsy)")
    # dmatrices gives y as a matrix of one column, as statsmodels takes it;
    # a matrix of two columns is still refused.
    y, X = patsy.dmatrices("y ~ x1 + x2", data)
    assert np.asarray(y).shape == (12, 1)
    r = regfit.fit(X, y)
    plain = regfit.fit(np.asarray(X), data.y.to_numpy())
    assert r.params.tobytes() == plain.params.tobytes()
    with pytest.raises(ValueError, match=r"y must be a 1-D array of shape \(12,\)"):
        regfit.fit(X, np.column_stack([data.y, data.y]))


def test_a_formula_predicts_new_data_through_itself(data):
    pytest.importorskip("patsy", reason="patsy is not installed (Debian: python3-patsy)")
    pytest.importorskip("scipy.stats", reason="SciPy is not installed")
    r = regfit.from_formula("y ~ np.log(x1 + 1) + C(g)", data)
    new = pd.DataFrame({"x1": [1.0, np.nan], "g": ["c", "a"]}, index=["p", "q"])
    p = r.get_prediction(new)
    X = np.array([[1.0, 0.0, 1.0, np.log(2.0)], [1.0, 0.0, 0.0, np.nan]])
    assert p.predicted_mean[0] == r.predict(X[:1]).values[0] and np.isnan(p.predicted_mean[1])
    frame = p.summary_frame()
    assert list(frame.index) == ["p", "q"]
    assert r.get_prediction(X[:1], transform=False).predicted_mean.tolist() == \
        p.predicted_mean[:1].tolist()


def test_a_formula_leaves_out_the_rows_it_cannot_use(data):
    pytest.importorskip("patsy", reason="patsy is not installed (Debian: python3-patsy)")
    data.loc["r4", "x2"] = np.nan
    weights = pd.Series(np.ones(12), index=data.index)
    weights["r7"] = np.nan
    r = regfit.from_formula("y ~ x1 + x2", data, weights=weights)
    assert list(r.resid.index) == [f"r{k}" for k in range(12) if k not in (4, 7)]
    assert r.nobs == 10
    by_name = regfit.from_formula("y ~ x1 + x2", data.assign(w=weights), weights="w")
    assert by_name.params.tolist() == r.params.tolist()
    with pytest.raises(regfit.NotFiniteError):
        regfit.from_formula("y ~ x1 + x2", data, missing="none")
    with pytest.raises(ValueError, match="weights and data are not aligned"):
        regfit.from_formula("y ~ x1", data, weights=weights.iloc[::-1])
    with pytest.raises(ValueError, match="missing must be one of"):
        regfit.from_formula("y ~ x1", data, missing="ignore")


def test_pandas_and_patsy_are_imported_only_when_used():
    code = ("import sys, numpy as np, regfit\n"
            "r = regfit.fit(np.eye(3), [1.0, 2.0, 3.0])\n"
            "r.rsquared, r.bse, r.summary(), r.t_test('x1 = x2')\n"
            "print(sorted(m for m in ('pandas', 'patsy') if m in sys.modules))\n")
    done = run_python("-c", code, capture_output=True, text=True)
    assert done.returncode == 0 and done.stdout == "[]\n", done.stderr


def test_without_patsy_a_formula_says_what_is_missing(monkeypatch, data):
    monkeypatch.setitem(__import__("sys").modules, "patsy", None)
    with pytest.raises(ImportError, match="from_formula needs patsy, which is not installed"):
        regfit.from_formula("y ~ x1", data)
