"""Data files: read_problem reads the program's values, write_problem writes
files that the program and read_problem read back to the same bits."""
import warnings

import numpy as np
import pytest

import regfit
from conftest import TREE, bits, golden_params, run


def read_quietly(path):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", regfit.DataLeftWarning)
        return regfit.read_problem(path)


def same_bits(a, b):
    return np.shape(a) == np.shape(b) and list(map(bits, np.ravel(a))) == list(
        map(bits, np.ravel(b)))


def rewritten(problem, path):
    regfit.write_problem(path, problem.X, problem.y, problem.weights, problem.C, problem.d)
    return regfit.read_problem(path)


def counts_as_shapes(g):
    """Problems whose counts the arrays' shapes say: none below 0, and npr
    positive where there are records to hold regressors."""
    npt, npr, nc = (int(g[n]) for n in ("npt", "npr", "nc"))
    return min(npt, npr, nc) >= 0 and (npr > 0 or npt == nc == 0)


@pytest.mark.parametrize("golden", golden_params(counts_as_shapes))
def test_a_problem_written_reads_back_to_the_same_bits_and_the_same_report(
        golden, tmp_path, fitreport):
    source = TREE / golden["source"]
    problem = read_quietly(source)
    again = rewritten(problem, tmp_path / "written.dat")
    for name in ("X", "y", "weights", "C", "d"):
        assert same_bits(getattr(again, name), getattr(problem, name)), name
    assert (again.npt, again.npr, again.nc) == (problem.npt, problem.npr, problem.nc)
    original = run(fitreport, source, capture_output=True)
    written = run(fitreport, tmp_path / "written.dat", capture_output=True)
    assert written.stdout == original.stdout
    # Data beyond the counts is not the problem's, and is not written: the
    # status is then the report's own, a result (0) or not (4).
    expected = (0, 4) if original.returncode == 3 else (original.returncode,)
    assert written.returncode in expected


def test_every_double_reads_back_to_its_bits(tmp_path, fitreport):
    rng = np.random.default_rng(5)
    special = [0.0, -0.0, 5e-324, -5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
               -1.7976931348623157e308, np.inf, -np.inf, 0.1, 1 / 3, 2.0**-1074 * 3, 1e23,
               9007199254740993.0, 123456789012345678.0]
    random_bits = rng.integers(0, 2**64, 400, dtype=np.uint64).view(np.float64)
    values = np.concatenate([special, random_bits[np.isfinite(random_bits)]])
    values = values[: (values.size // 4) * 4]
    X = values.reshape(-1, 2)
    npt = X.shape[0]
    y = np.roll(values, 1)[:npt]
    w = np.abs(np.roll(values, 2)[:npt])
    C, d = X[:1] * 0.5, np.array([np.nan])
    path = tmp_path / "doubles.dat"
    regfit.write_problem(path, X, y, w, C, d)
    back = regfit.read_problem(path)
    assert same_bits(back.X, X) and same_bits(back.y, y) and same_bits(back.weights, w)
    assert same_bits(back.C, C) and np.isnan(back.d[0])
    done = run(fitreport, path, capture_output=True)
    assert done.returncode in (0, 1) and done.stdout.startswith(b"npt = %d, npr = 2, nc = 1\n"
                                                                % npt)


def test_weights_the_program_replaces_are_a_warning(tmp_path):
    X = np.eye(3)
    with pytest.warns(regfit.RegfitWarning, match="2 of the weights are below 0 or NaN"):
        regfit.write_problem(tmp_path / "w.dat", X, [1, 2, 3], [-1.0, np.nan, -0.0])
    back = regfit.read_problem(tmp_path / "w.dat")
    assert list(map(bits, back.weights)) == [bits(0.0), bits(0.0), bits(-0.0)]


def test_the_files_layout(tmp_path):
    regfit.write_problem(tmp_path / "line.dat", [[1, 0], [1, 1.5]], [1, -2e-7],
                         C=[[1, 1]], d=[3])
    assert (tmp_path / "line.dat").read_bytes() == (b"2 2 1\n1.0 1.0 1.0 0.0\n"
                                                    b"1.0 -2e-07 1.0 1.5\n3.0 1.0 1.0\n")


def test_data_beyond_the_counts_is_a_warning():
    with pytest.warns(regfit.DataLeftWarning, match=r"the text holds data beyond what its"
                                                    r" header's counts call for"):
        problem = regfit.read_problem_text("2 1 0  1 2 1  1 3 1  7")
    assert problem.data_left and problem.y.tolist() == [2.0, 3.0]


def test_counts_of_zero_and_below_give_arrays_of_no_length():
    problem = regfit.read_problem_text("2 -2 3  1 5  1 6  7 8 9")
    assert problem.X.shape == (2, 0) and problem.C.shape == (3, 0)
    assert problem.d.tolist() == [7.0, 8.0, 9.0] and problem.y.tolist() == [5.0, 6.0]
    with pytest.raises(regfit.NonpositiveNprError):
        problem.fit()
