"""Fits, predictions and covariances on many threads at once give the bits
of the same calls made one at a time."""
import ctypes
from concurrent.futures import ThreadPoolExecutor

import numpy as np

import regfit
from regfit import _native
from conftest import figures


def problems():
    rng = np.random.default_rng(11)
    out = []
    for npt, npr, nc in ((8000, 10, 2), (1500, 30, 5), (500, 4, 0), (60, 3, 3)):
        X = np.column_stack([np.ones(npt), rng.uniform(-100, 100, (npt, npr - 1))])
        C = rng.integers(-3, 4, (nc, npr)).astype(float)
        out.append((X if npt % 2 else np.asfortranarray(X), rng.standard_normal(npt) * 10,
                    rng.uniform(0.5, 2, npt), C, rng.standard_normal(nc)))
    return out


def everything(problem):
    return figures(regfit.fit(*problem))


def test_concurrent_fits_give_the_bits_of_sequential_ones():
    work = problems() * 3
    alone = [everything(p) for p in work]
    with ThreadPoolExecutor(max_workers=8) as pool:
        together = list(pool.map(everything, work))
    assert together == alone


def test_concurrent_predictions_on_one_fit_give_the_bits_of_sequential_ones():
    X, y, w, C, d = problems()[0]
    result = regfit.fit(X, y, w, C, d)
    rng = np.random.default_rng(3)
    points = [rng.uniform(-100, 100, (5000, X.shape[1])) for _ in range(16)]

    def predict(i):
        kind = ("unconstrained", "constrained")[i % 2]
        p = result.predict(points[i], kind=kind)
        return [a.tobytes() for a in p] + [result.cov_params(kind).tobytes()]

    alone = [predict(i) for i in range(16)]
    with ThreadPoolExecutor(max_workers=8) as pool:
        assert list(pool.map(predict, range(16))) == alone


def test_calls_into_the_library_release_the_interpreter_lock():
    """ctypes holds the lock only for functions of a PyDLL, whose flag this
    is: the library is a CDLL, and each of its functions runs without it."""
    assert type(_native._lib) is ctypes.CDLL
    for function in (_native.fit, _native.fit_work, _native.predict, _native.covariance,
                     _native.statistics, _native.report_is_result, _native.read_problem):
        assert not function._flags_ & ctypes._FUNCFLAG_PYTHONAPI
