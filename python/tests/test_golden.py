"""Every figure of every problem of the test suite equals the C++ library's
to the last bit: read with read_problem, fitted by Problem.fit (the
header's counts, as the program fits them), and held to the golden files
that the C++ library writes, as is what the diagnosis of each fit finds."""
import warnings

import numpy as np
import pytest

import regfit
from regfit._fit import fit_counts
from regfit.errors import ERRORS
from conftest import (TREE, assert_same_bits, bits, expected_figures, expected_found, figures,
                      found, golden_params)


def read(golden):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        problem = regfit.read_problem(TREE / golden["source"])
    left = [w for w in caught if issubclass(w.category, regfit.DataLeftWarning)]
    assert len(left) == int(golden["data_left"]), [str(w.message) for w in caught]
    assert (problem.npt, problem.npr, problem.nc) == tuple(
        int(golden[n]) for n in ("npt", "npr", "nc"))
    assert problem.data_left == (golden["data_left"] == "1")
    return problem


@pytest.mark.parametrize("golden", golden_params())
def test_every_figure_is_the_cpp_librarys(golden):
    """The fit raises the class of the golden file's code, saying what the
    diagnosis found; where reg_fit's result is 0, whatever the code, its
    results (those the program reports) are the golden file's figures."""
    problem = read(golden)
    code = int(golden["code"])
    if code != 0:
        with pytest.raises(regfit.RegfitError) as failure:
            problem.fit()
        assert failure.value.code == code
        assert type(failure.value) is ERRORS[code]
        if "row" in golden:
            assert found(failure.value) == expected_found(golden)
    if golden["result"] not in ("0", "1"):
        return  # counts the fit refuses
    result, error = fit_counts(problem.npt, problem.npr, problem.nc, problem.X, problem.y,
                               problem.weights, problem.C, problem.d)
    assert (error is None) == (code == 0)
    if golden["result"] == "1":
        assert result is None  # the factorization stopped: there is nothing to report
        return
    assert_same_bits(figures(result), expected_figures(golden))
    # The echo's ss, read with the problem, is the statistics' ss.
    assert bits(problem.ss) == golden["ss"]


@pytest.mark.parametrize("golden", golden_params(
    lambda g: g["code"] == "0" and int(g["nc"]) == 0 and int(g["npt"]) > 0))
def test_fit_of_the_arrays_is_the_fit_of_the_file(golden):
    """regfit.fit on the arrays read gives the program's fit (problems
    without constraints, whose shapes say their counts)."""
    problem = read(golden)
    result = regfit.fit(problem.X, problem.y, problem.weights)
    assert_same_bits(figures(result), expected_figures(golden))


def test_the_golden_files_cover_constraints_weights_and_every_kind_of_result():
    goldens = [g.values[0] for g in golden_params()]
    results = {g["result"] for g in goldens}
    assert {"0", "1", "2", "3", "4", "5"} <= results
    codes = {(g["result"], g["code"]) for g in goldens}
    assert {("1", "1"), ("0", "14"), ("1", "14"), ("0", "15"), ("0", "16"), ("0", "17")} <= codes
    assert any(int(g["nc"]) > 0 and g["result"] == "0" for g in goldens)
    assert any(g["data_left"] == "1" for g in goldens)
    assert any(int(g["npt"]) >= 200 and int(g["npr"]) >= 20 for g in goldens)


def test_predictions_at_the_unit_vectors_are_the_estimates_and_their_standard_errors():
    problem = read(golden_params(lambda g: g["source"].endswith("gen-60-4-2-7.dat"))[0].values[0])
    result = problem.fit()
    unit = result.predict(np.eye(result.npr))
    assert unit.values.tobytes() == result.params.tobytes()
    assert unit.se.tobytes() == result.bse_unconstrained.tobytes()
    constrained = result.predict(np.eye(result.npr), kind="constrained")
    assert constrained.se.tobytes() == result.bse_constrained.tobytes()
