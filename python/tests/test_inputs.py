"""Inputs of every layout, stride, order and dtype give the golden bits, the
binding copies only what the interface cannot take as it lies, and never
writes an input."""
import threading
import tracemalloc
import warnings

import numpy as np
import pytest

import regfit
from regfit import _arrays, _native
from conftest import TREE, assert_same_bits, expected_figures, figures, golden_params


def problem_of(name):
    goldens = golden_params(lambda g: g["source"].endswith(name))
    golden = goldens[0].values[0]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", regfit.DataLeftWarning)
        return regfit.read_problem(TREE / golden["source"]), expected_figures(golden)


def embedded(a, order, step, margin=3):
    """a as a view into a larger array of the given order, every step-th
    row and column of it (with rows or columns of other values between)."""
    rows, cols = a.shape
    big = np.full((rows * step + margin, cols * step + margin), np.nan, order=order)
    view = big[margin:margin + rows * step:step, margin:margin + cols * step:step]
    view[...] = a
    return view


def spaced(v, step=3):
    big = np.full(v.shape[0] * step + 1, np.nan)
    big[1::step] = v
    return big[1::step]


def variants(a):
    """Matrices equal to a in every layout the binding meets: (name, matrix,
    whether it passes without a copy)."""
    rows, cols = a.shape
    readonly = a.copy()
    readonly.flags.writeable = False
    reversed_ = a[::-1].copy()[::-1]
    yield "C order", np.ascontiguousarray(a), True
    yield "Fortran order", np.asfortranarray(a), True
    yield "rows of a wider C array", embedded(a, "C", 1), True
    yield "every other row of a C array", np.ascontiguousarray(
        np.repeat(a, 2, axis=0))[::2], True
    yield "columns of a taller Fortran array", embedded(a, "F", 1), True
    yield "every other column of a Fortran array", np.asfortranarray(
        np.repeat(a, 2, axis=1))[:, ::2], True
    yield "read-only", readonly, True
    yield "strided in both dimensions", embedded(a, "C", 2), rows == 1 or cols == 1
    yield "negative strides", reversed_, rows == 1
    yield "big-endian", a.astype(">f8"), False
    yield "lists", a.tolist(), False


@pytest.mark.parametrize("name", ["gen-60-4-2-7.dat", "line-constrained.dat", "Longley.dat"])
def test_every_layout_of_x_c_y_and_weights_gives_the_same_bits(name):
    problem, expected = problem_of(name)
    C = problem.C if problem.nc else None
    d = problem.d if problem.nc else None
    for what, X, _ in variants(problem.X):
        result = regfit.fit(X, spaced(problem.y), spaced(problem.weights), C, d)
        assert_same_bits(figures(result), expected), what
        if C is not None:
            for how, Cv, _ in variants(problem.C):
                result = regfit.fit(X, problem.y, problem.weights, Cv, d)
                assert result.params.tobytes() == regfit.fit(
                    problem.X, problem.y, problem.weights, C, d).params.tobytes(), (what, how)


def test_predictions_at_any_layout_are_the_fitted_values():
    problem, expected = problem_of("gen-60-4-2-7.dat")
    result = problem.fit()
    for what, X, _ in variants(problem.X):
        p = result.predict(X)
        assert [x.tobytes() for x in p] == [x.tobytes() for x in result.predict()], what


def test_integers_booleans_and_float32_are_converted():
    problem, expected = problem_of("line-weights-two.dat")
    X, y, w = problem.X, problem.y, problem.weights
    exact = {"int64": lambda a: a.astype(np.int64), "int8": lambda a: a.astype(np.int8),
             "uint16": lambda a: a.astype(np.uint16), "float32": lambda a: a.astype(np.float32),
             "longdouble": lambda a: a.astype(np.longdouble)}
    for what, convert in exact.items():
        result = regfit.fit(convert(X), convert(y), convert(w))
        assert_same_bits(figures(result), expected), what
    ones = regfit.fit(np.ones((3, 1), dtype=bool), [1, 2, 3])
    assert ones.params.tolist() == [2.0]


@pytest.mark.parametrize("values, error", [
    (np.ones((4, 2), dtype=complex), "complex"),
    (np.array([["1", "2"], ["3", "4"]] * 2), "real numbers"),
    (np.ma.masked_array(np.ones((4, 2)), mask=False), "masked"),
    (np.array([[object(), 1.0]] * 4, dtype=object), "cannot be converted"),
])
def test_what_is_no_real_number_is_a_type_error(values, error):
    with pytest.raises(TypeError, match=error):
        regfit.fit(values, np.ones(4))


def test_the_binding_copies_no_array_the_interface_takes(monkeypatch):
    """The peak of numpy's storage during a fit, less the workspace the
    interface asks for (the row pointers, and its own row-major copy of a
    column-major design), stays far below the size of the design: the
    residuals, the factors and nothing like a copy of the binding's."""
    rng = np.random.default_rng(7)
    base = rng.standard_normal((20000, 8))
    y = rng.standard_normal(20000)
    asked = []
    workspace = _arrays.workspace
    monkeypatch.setattr(_arrays, "workspace", lambda n: asked.append(n) or workspace(n))
    for what, X, passes in variants(base):
        if what in ("lists", "big-endian"):
            continue
        asked.clear()
        monkeypatch.setattr(_arrays, "_kept", threading.local())  # a new workspace, traced
        tracemalloc.start()
        regfit.fit(X, y)
        peak = tracemalloc.get_traced_memory()[1]
        tracemalloc.stop()
        assert len(asked) == 1, what
        assert (peak - asked[0] < base.nbytes / 4) == passes, (what, peak, asked[0])


def test_a_thread_keeps_one_workspace_up_to_its_bound(monkeypatch):
    """The workspace of a fit serves the thread's next fits while it is large
    enough; one beyond the bound is new for each fit, and another thread
    has its own."""
    monkeypatch.setattr(_arrays, "KEPT_WORKSPACE_BYTES", 1 << 20)
    monkeypatch.setattr(_arrays, "_kept", threading.local())
    small = _arrays.workspace(1000)
    assert small.nbytes >= 1000 and small.ctypes.data % 8 == 0
    assert _arrays.workspace(800) is small
    big = _arrays.workspace(2 << 20)
    assert big.nbytes >= 2 << 20 and _arrays.workspace(2 << 20) is not big
    assert _arrays.workspace(1000) is small
    other = []
    thread = threading.Thread(target=lambda: other.append(_arrays.workspace(1000)))
    thread.start()
    thread.join()
    assert other[0] is not small


def test_no_input_is_written():
    problem, _ = problem_of("gen-60-4-2-7.dat")
    arrays = [problem.X, problem.y, problem.weights, problem.C, problem.d]
    before = [a.copy() for a in arrays]
    for a in arrays:
        a.flags.writeable = False
    result = regfit.fit(*arrays)
    result.predict(problem.X)
    result.cov_params("constrained")
    assert all(a.tobytes() == b.tobytes() for a, b in zip(arrays, before))


def test_results_that_predictions_rest_on_are_read_only():
    X, y, C, d = (np.asarray(a) for a in
                  ([[1.0, 0], [1, 1], [1, 2]], [1.0, 2, 4], [[1.0, 1]], [1.0]))
    result = regfit.fit(X, y, C=C, d=d)
    for a in (result.params, result.multipliers, result._a, result._covariance(0)):
        with pytest.raises(ValueError):
            a[0] = 0


@pytest.mark.parametrize("call, message", [
    (lambda: regfit.fit(np.ones(4), np.ones(4)), r"X must be a 2-D array of shape \(npt, npr\),"
                                                 r" not one of shape \(4,\)"),
    (lambda: regfit.fit(np.ones((4, 2)), np.ones(3)), r"y must be a 1-D array of shape \(4,\)"
                                                      r" \(npt = 4, the rows of X\)"),
    (lambda: regfit.fit(np.ones((4, 2)), np.ones((4, 2))), r"y must be a 1-D array"),
    (lambda: regfit.fit(np.ones((4, 2)), np.ones(4), np.ones(5)), r"weights must be a 1-D"
                                                                  r" array of shape \(4,\)"),
    (lambda: regfit.fit(np.ones((4, 2)), np.ones(4), C=np.ones((1, 2))), r"C and d go together"),
    (lambda: regfit.fit(np.ones((4, 2)), np.ones(4), d=[1.0]), r"C and d go together"),
    (lambda: regfit.fit(np.ones((4, 2)), np.ones(4), C=np.ones((1, 3)), d=[1.0]),
     r"C must have npr = 2 columns, as X has; it has shape \(1, 3\)"),
    (lambda: regfit.fit(np.ones((4, 2)), np.ones(4), C=np.ones(2), d=[1.0]),
     r"C must be a 2-D array of shape \(nc, npr = 2\)"),
    (lambda: regfit.fit(np.ones((4, 2)), np.ones(4), C=np.ones((1, 2)), d=[1.0, 2.0]),
     r"d must be a 1-D array of shape \(1,\) \(nc = 1, the rows of C\)"),
    (lambda: regfit.fit(np.eye(2), [1, 2]).predict(np.ones((3, 3))),
     r"X must have npr = 2 columns, as in the fit; it has shape \(3, 3\)"),
    (lambda: regfit.fit(np.eye(2), [1, 2]).predict(np.ones(2)),
     r"X must be a 2-D array of shape \(m, npr = 2\)"),
    (lambda: regfit.fit(np.eye(2), [1, 2]).predict(kind="both"),
     r"kind must be one of 'unconstrained', 'constrained', not 'both'"),
])
def test_shapes_are_checked_with_the_argument_and_the_shape_named(call, message):
    with pytest.raises(ValueError, match=message):
        call()


@pytest.mark.parametrize("X, y, error", [
    (np.empty((0, 0)), np.empty(0), regfit.NonpositiveNprError),
    (np.empty((3, 0)), np.ones(3), regfit.NonpositiveNprError),
    (np.empty((0, 2)), np.empty(0), regfit.TooFewObservationsError),
    (np.ones((1, 2)), np.ones(1), regfit.TooFewObservationsError),
])
def test_empty_and_too_small_designs_are_the_librarys_count_errors(X, y, error):
    with pytest.raises(error):
        regfit.fit(X, y)


def test_an_empty_prediction_is_empty():
    result = regfit.fit(np.eye(2), [1.0, 2.0])
    for kind in ("unconstrained", "constrained"):
        p = result.predict(np.empty((0, 2)), kind=kind)
        assert [a.shape for a in p] == [(0,)] * 3


def test_counts_beyond_the_c_int_are_too_large_before_anything_is_copied():
    rows = np.broadcast_to(np.ones(1), (2**31, 1))
    with pytest.raises(regfit.TooLargeError, match=r"X has shape \(2147483648, 1\)"):
        regfit.fit(rows, rows[:, 0])
    result = regfit.fit(np.eye(1), [1.0])
    with pytest.raises(regfit.TooLargeError):
        result.predict(rows)


def test_leading_dimensions_beyond_the_c_int_are_copied():
    # A view whose rows lie 2**31 doubles apart: the stride is no int.
    a = np.lib.stride_tricks.as_strided(np.ones(2), shape=(2, 1), strides=(8 * 2**31, 8))
    assert _arrays._leading_dimension(a, _native.ROW_MAJOR) is None
    assert _arrays._leading_dimension(a, _native.COL_MAJOR) is None
