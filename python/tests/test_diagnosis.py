"""Results that are not a fit raise the exception of the library's
diagnosis, naming the column, the constraint or the value and saying what
helps; missing="drop" leaves out the rows that are not finite, and the
result says which."""
import warnings

import numpy as np
import pytest

import regfit
from conftest import (TREE, assert_same_bits, expected_figures, figures, golden_params,
                      line_problem)


def read(source):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", regfit.DataLeftWarning)
        return regfit.read_problem(TREE / source)


def fit_arrays(problem, **options):
    """regfit.fit of a problem's arrays, its columns named x0, x1, ..."""
    constrained = problem.nc > 0
    return regfit.fit(problem.X, problem.y, problem.weights, problem.C if constrained else None,
                      problem.d if constrained else None,
                      names=[f"x{j}" for j in range(problem.npr)], **options)


@pytest.mark.parametrize("source, cls, where, words", [
    # A copy of column 1 two columns after it.
    ("tests/cli/copy-of-a-column.in", regfit.DependentColumnError,
     {"column": 3, "name": "x3", "constraint": None},
     "column 3 ('x3') is, to rounding, a combination of the columns before it: its pivot"),
    ("tests/cli/sum-of-two-columns.in", regfit.DependentColumnError,
     {"column": 2, "name": "x2"}, "column 2 ('x2') is, to rounding, a combination"),
    # A polynomial of degree 10 in raw powers: D_9 comes out negative.
    ("tests/nist/Filip.dat", regfit.DependentColumnError, {"column": 9, "name": "x9"},
     "column 9 ('x9') is, to rounding, a combination of the columns before it: its pivot"
     " -"),
    # 0.3 (b1 - b2) = 1 against 0.1 (b1 - b2) = 0.
    ("tests/cli/inconsistent-constraints.in", regfit.DependentConstraintError,
     {"constraint": 1, "column": None},
     "constraint 1 is, to rounding, a combination of the constraints before it"),
    ("tests/cli/constraint-three-times-another.in", regfit.DependentConstraintError,
     {"constraint": 1}, "constraint 1 is, to rounding, a combination"),
    # b0 + b1 = 3 in units of 1e-160.
    ("tests/cli/constraint-in-tiny-units.in", regfit.ConstraintNotMetError, {"constraint": 0},
     "the estimates miss constraint 0 by"),
    ("examples/singular-design.dat", regfit.SingularError, {"column": 1, "name": "x1"},
     "column 1 ('x1') is exactly a combination of the columns before it"),
    ("tests/cli/identical-constraints.in", regfit.SingularError, {"constraint": 1, "column": None},
     "constraint 1 is exactly a combination of the constraints before it"),
    # Regressors of 1e200, whose squares overflow.
    ("tests/cli/products-that-overflow.in", regfit.ArithmeticOverflowError,
     {"column": 1, "name": "x1", "constraint": None},
     "the arithmetic of the fit overflowed at column 1 ('x1'): inf from data that are all"
     " finite"),
])
def test_results_that_are_not_a_fit_raise_naming_where(source, cls, where, words):
    problem = read(source)
    with pytest.raises(regfit.RegfitError) as refused:
        fit_arrays(problem)
    error = refused.value
    assert type(error) is cls
    assert {name: getattr(error, name) for name in where} == where
    assert words in str(error)
    assert str(error).endswith(f"(regfit.fit with npt = {problem.npt}, npr = {problem.npr},"
                               f" nc = {problem.nc})")
    if cls is regfit.ConstraintNotMetError:
        assert abs(error.residual) > error.bound > 0
        assert "scale its row of C and its d" in str(error)
    elif cls is regfit.ArithmeticOverflowError:
        assert isinstance(error, ArithmeticError) and not np.isfinite(error.value)
    elif cls is not regfit.SingularError:
        assert error.pivot <= error.bound and error.bound > 0
        negative = error.pivot < -error.bound
        assert ("is negative, which X'WX cannot have" in str(error)) == negative
        assert ("is within the rounding bound" in str(error)) != negative
    if cls is regfit.DependentColumnError:
        assert "centre and scale the columns" in str(error) and "legvander" in str(error)
    if cls is regfit.DependentConstraintError:
        assert "drop it" in str(error)


T = np.arange(1.0, 7.0)
X_TENTH = 0.1 * np.arange(1.0, 5.0)


@pytest.mark.parametrize("X", [
    np.column_stack([np.ones(6), T / 10, 0.1 * T]),  # equal to rounding
    np.column_stack([np.ones(4), X_TENTH, 3 * X_TENTH]),  # three times another, four rows
], ids=["t/10 beside 0.1*t", "x beside 3*x"])
def test_columns_that_differ_by_rounding_are_a_dependent_column(X):
    """Not an exact zero pivot, which a test of equality would find, but
    one within its rounding bound."""
    assert np.count_nonzero(X[:, 2] != X[:, 1]) > 0
    with pytest.raises(regfit.DependentColumnError) as refused:
        regfit.fit(X, np.arange(X.shape[0], dtype=float) ** 2)
    assert refused.value.column == 2 and refused.value.pivot != 0
    assert abs(refused.value.pivot) <= refused.value.bound
    assert isinstance(refused.value, np.linalg.LinAlgError)


def with_value(argument, row, column, value):
    """The line problem's arrays (X, y, weights, C, d) with one value
    replaced; y as a list, so that it may hold None."""
    X, y, C, d = (a.copy() for a in line_problem())
    arrays = {"X": X, "y": y, "weights": np.ones(4), "C": C, "d": d}
    target = arrays[argument]
    if argument == "y":
        target = arrays["y"] = y.tolist()
    if column is None:
        target[row] = value
    else:
        target[row][column] = value
    return arrays


@pytest.mark.parametrize("argument, row, column, value, shown", [
    ("y", 3, None, np.nan, "nan"),
    ("y", 1, None, np.inf, "inf"),
    ("y", 2, None, None, "nan"),
    ("X", 2, 1, np.nan, "nan"),
    ("X", 0, 0, -np.inf, "-inf"),
    ("weights", 1, None, np.inf, "inf"),
    ("weights", 0, None, np.nan, "nan"),
    ("C", 0, 1, np.nan, "nan"),
    ("d", 0, None, np.inf, "inf"),
])
def test_a_value_that_is_not_finite_is_a_value_error_naming_it(argument, row, column, value,
                                                                shown):
    arrays = with_value(argument, row, column, value)
    with pytest.raises(ValueError) as refused:
        regfit.fit(**arrays)
    error = refused.value
    assert type(error) is regfit.NotFiniteError
    assert (error.argument, error.row, error.column) == (argument, row, column)
    assert repr(error.value) == shown
    place = f"row {row}" + ("" if column is None else f", column {column}")
    assert str(error).startswith(f"{argument} is {shown} in {place}: ")


def test_the_first_value_that_is_not_finite_is_named():
    """C and d first, then the weights and the regressors row by row (the
    weight first within a row), and only where all of those are finite the
    observations."""
    X, y, C, d = (a.copy() for a in line_problem())
    w = np.ones(4)
    y[[1, 3]] = np.nan
    named = []
    for change in (lambda: None, lambda: X.__setitem__((2, 1), np.inf),
                   lambda: w.__setitem__(2, np.nan), lambda: X.__setitem__((0, 1), np.nan),
                   lambda: d.__setitem__(0, np.inf)):
        change()
        with pytest.raises(regfit.NotFiniteError) as refused:
            regfit.fit(X, y, w, C, d)
        named.append((refused.value.argument, refused.value.row, refused.value.column))
    assert named == [("y", 1, None), ("X", 2, 1), ("weights", 2, None), ("X", 0, 1),
                     ("d", 0, None)]


def test_figures_the_arithmetic_leaves_undefined_are_still_a_fit():
    """A weight total of npr - nc: s2 divides by zero, from finite data."""
    X, y, _, _ = line_problem()
    exact = regfit.fit(X[:2], y[:2])
    assert exact.df_resid == 0 and not np.isfinite(exact.s2)


@pytest.mark.parametrize("order", ["C", "F"])
def test_missing_drop_fits_the_rows_that_are_finite_to_the_golden_bits(order):
    """Rows that are not finite, put among a problem's own, are left out:
    the fit is the problem's, bit for bit, and dropped names them."""
    golden = golden_params(lambda g: g["source"].endswith("gen-60-4-2-7.dat"))[0].values[0]
    problem = read(golden["source"])
    at = [0, 17, 18, 45]
    X = np.insert(problem.X, at, 1.0, axis=0)
    y = np.insert(problem.y, at, 2.0).astype(object)
    w = np.insert(problem.weights, at, 1.0)
    rows = np.array(at) + np.arange(len(at))  # where the rows inserted lie
    X[rows[0], 3] = np.nan
    y[rows[1]] = None
    w[rows[2]] = np.inf
    y[rows[3]] = -np.inf
    result = regfit.fit(np.asarray(X, order=order), y, w, problem.C, problem.d, missing="drop")
    assert result.dropped.tolist() == rows.tolist() and result.nobs == problem.npt
    assert_same_bits(figures(result), expected_figures(golden))
    assert result.resid.shape == result.fittedvalues.shape == (problem.npt,)


def test_missing_drop_leaves_every_row_where_all_are_finite():
    X, y, C, d = line_problem()
    kept = regfit.fit(X, y, C=C, d=d, missing="drop")
    assert kept.dropped.size == 0 and kept.nobs == 4
    assert kept.params.tobytes() == regfit.fit(X, y, C=C, d=d).params.tobytes()


def test_missing_drop_cannot_drop_constraints_or_rows_below_the_counts():
    with pytest.raises(regfit.NotFiniteError, match=r"^d is nan in row 0: the constraints"):
        regfit.fit(**with_value("d", 0, None, np.nan), missing="drop")
    X, y, _, _ = line_problem()
    y = y.copy()
    y[1:] = np.nan
    with pytest.raises(regfit.TooFewObservationsError,
                       match=r"npt = 1, npr = 2, nc = 0, after missing='drop' left out 3 of 4"
                             r" rows\)$"):
        regfit.fit(X, y, missing="drop")


@pytest.mark.parametrize("missing", ["none", "raise"])
def test_missing_none_and_raise_raise(missing):
    with pytest.raises(regfit.NotFiniteError, match=r"missing='drop' leaves out the rows"):
        regfit.fit(**with_value("y", 0, None, np.nan), missing=missing)


@pytest.mark.parametrize("call, message", [
    (lambda X, y: regfit.fit(X, y, missing="ignore"),
     r"missing must be one of 'none', 'drop', 'raise', not 'ignore'"),
    (lambda X, y: regfit.fit(X, y, missing=None), r"missing must be one of .*, not None"),
    (lambda X, y: regfit.fit(X, y, names=["b0"]), r"names must give npr = 2 names, not 1"),
])
def test_options_are_checked(call, message):
    X, y, _, _ = line_problem()
    with pytest.raises(ValueError, match=message):
        call(X, y)


def test_the_names_given_to_fit_are_the_summarys():
    X, y, _, _ = line_problem()
    result = regfit.fit(X, y, names=["intercept", "slope"])
    assert result.names == ("intercept", "slope")
    lines = str(result.summary()).splitlines()
    assert any(line.startswith("slope ") for line in lines)
    assert any(line.startswith("b ") for line in str(result.summary(["a", "b"])).splitlines())
