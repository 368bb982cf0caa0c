"""Each result code of the C interface is an exception class of its own,
raised with the library's sentence and the call; NaN and infinities go
through the arithmetic as the library documents."""
import pickle
import re
import textwrap

import numpy as np
import pytest

import regfit
from regfit import _native
from regfit.errors import ERRORS, error_for
from conftest import TREE, line_problem, run_python

# Every code of regfit_c.h but REGFIT_OK: its class and the built-in
# exception it is also.
CLASSES = [
    (1, regfit.SingularError, np.linalg.LinAlgError),
    (2, regfit.NegativeNcError, regfit.CountError),
    (3, regfit.NonpositiveNprError, regfit.CountError),
    (4, regfit.TooFewObservationsError, regfit.CountError),
    (5, regfit.TooManyConstraintsError, regfit.CountError),
    (6, regfit.BadLayoutError, regfit.ArgumentError),
    (7, regfit.BadLeadingDimensionError, regfit.ArgumentError),
    (8, regfit.BadArgumentError, regfit.ArgumentError),
    (9, regfit.NullArrayError, regfit.ArgumentError),
    (10, regfit.TooLargeError, OverflowError),
    (11, regfit.NoMemoryError, MemoryError),
    (12, regfit.CannotOpenError, OSError),
    (13, regfit.BadFileError, ValueError),
]


def test_every_code_of_the_header_has_its_own_class():
    """The codes are the result codes regfit_strerror knows, each with the
    class named for its macro in regfit_c.h."""
    text = (TREE / "regfit_c" / "regfit_c.h").read_text()
    macros = dict(re.findall(r"^#define REGFIT_([A-Z_]+) ([0-9]+) +/\*", text, re.M))
    codes = {int(v): name for name, v in macros.items() if name not in ("ROW_MAJOR", "COL_MAJOR")
             and not name.startswith(("STAT_", "NSTATS", "UNCONSTRAINED", "CONSTRAINED", "C_"))}
    del codes[0]
    assert set(codes) == set(ERRORS) == {code for code, _, _ in CLASSES}
    for code, name in codes.items():
        camel = "".join(part.capitalize() for part in name.split("_")) + "Error"
        assert ERRORS[code].__name__ == camel and getattr(regfit, camel) is ERRORS[code]
        assert _native.message(code) != _native.message(99)


@pytest.mark.parametrize("code, cls, builtin", CLASSES)
def test_a_code_becomes_its_class_with_the_librarys_sentence(code, cls, builtin):
    error = error_for(code, "text")
    assert type(error) is cls and error.code == code
    assert isinstance(error, regfit.RegfitError) and isinstance(error, builtin)
    with pytest.raises(cls, match=r"^" + _native.message(code) + r" \(the call\)$"):
        _native.raise_for(code, "the call")
    again = pickle.loads(pickle.dumps(error))
    assert type(again) is cls and str(again) == "text"


def test_a_code_unknown_to_the_package_is_a_regfit_error_keeping_it():
    error = error_for(99, "unknown result code")
    assert type(error) is regfit.RegfitError and error.code == 99
    _native.raise_for(_native.OK, "nothing")


def test_the_interface_checks_what_the_binding_never_passes_wrongly():
    """Codes 6 to 9 from the library itself, for arguments only a direct
    call can get wrong."""
    x, y = np.eye(2), np.ones(2)
    out = np.empty(16)
    args = [2, 2, 0, x.ctypes.data, 2, y.ctypes.data, None, None, 1, None,
            out.ctypes.data, out[2:].ctypes.data, 2, out[6:].ctypes.data, out[8:].ctypes.data,
            out[9:].ctypes.data]
    assert _native.fit(_native.ROW_MAJOR, *args) == _native.OK
    assert _native.fit(0, *args) == regfit.BadLayoutError.code
    short = list(args)
    short[4] = 1
    assert _native.fit(_native.ROW_MAJOR, *short) == regfit.BadLeadingDimensionError.code
    no_y = list(args)
    no_y[5] = None
    assert _native.fit(_native.ROW_MAJOR, *no_y) == regfit.NullArrayError.code
    assert _native.predict(_native.ROW_MAJOR, 1, 2, 0, 7, x.ctypes.data, 2, out.ctypes.data,
                           out[2:].ctypes.data, 2, 1.0, out[10:].ctypes.data,
                           out[11:].ctypes.data) == regfit.BadArgumentError.code


def test_counts_the_library_refuses_are_count_errors_with_the_counts_named():
    X, y, C, d = line_problem()
    with pytest.raises(regfit.TooManyConstraintsError,
                       match=r"^there are more constraints than parameters \(regfit.fit with"
                             r" npt = 4, npr = 2, nc = 3\)$"):
        regfit.fit(X, y, C=np.vstack([C, C, C]), d=np.repeat(d, 3))
    with pytest.raises(regfit.NegativeNcError):
        regfit.read_problem_text("2 1 -1  1 1 1  1 2 1").fit()
    with pytest.raises(regfit.CountError):
        regfit.fit(X[:1], y[:1])


def test_singular_systems():
    X, y, C, d = line_problem()
    twice = np.column_stack([X[:, 1], X[:, 1]])
    with pytest.raises(regfit.SingularError, match=r"exact zero pivot"):
        regfit.fit(twice, y, C=[[1.0, -1.0]], d=[0.0])
    with pytest.raises(regfit.SingularError):
        regfit.fit(X, y, C=np.vstack([C, C]), d=np.repeat(d, 2))
    nan_x = X.copy()
    nan_x[2, 1] = np.nan
    with pytest.raises(regfit.SingularError):
        regfit.fit(nan_x, y)


def test_nan_and_infinity_go_through_the_arithmetic_unfiltered():
    X, y, C, d = line_problem()
    nan_y = y.copy()
    nan_y[1] = np.nan
    for weights in (None, [1.0, 0.0, 1.0, 1.0]):
        result = regfit.fit(X, nan_y, weights)
        assert np.isnan(result.params).all() and np.isnan(result.s2)
        assert np.isnan(result.bse).all()
    assert np.isnan(regfit.fit(X, y, C=C, d=[np.nan]).params).all()
    # An infinite weight is used as it is: X'WX holds infinities, and its
    # factorization meets a NaN pivot.
    with pytest.raises(regfit.SingularError):
        regfit.fit(X, y, [1.0, np.inf, 1.0, 1.0])
    # A weight total of npr - nc: s2 divides by zero.
    exact = regfit.fit(X[:2], y[:2])
    assert exact.df_resid == 0 and not np.isfinite(exact.s2)


def test_files_that_cannot_be_read_give_the_programs_own_messages(tmp_path):
    missing = tmp_path / "missing.dat"
    with pytest.raises(regfit.CannotOpenError) as opening:
        regfit.read_problem(missing)
    assert str(opening.value) == f"Error in opening {missing}"
    assert isinstance(opening.value, OSError)
    with pytest.raises(regfit.BadFileError) as reading:
        regfit.read_problem_text("2 1 0\n1 2 3\n1 1.5x 2\n")
    assert str(reading.value) == ('Error in reading y of observation 1 on line 3:'
                                  ' not a number: "1.5x"')
    with pytest.raises(regfit.BadFileError, match=r"end of file after 7 of the 8 values"):
        regfit.read_problem_text("2 1 1  1 2 3  1 1 2  5")
    with pytest.raises(regfit.NoMemoryError) as storage:
        regfit.read_problem_text("2000000000 2000000000 0")
    assert str(storage.value) == ("Error in allocating storage for npt = 2000000000,"
                                  " npr = 2000000000, nc = 0")
    with pytest.raises(ValueError, match="embedded null byte"):
        regfit.read_problem("a\0b")


def test_storage_the_binding_cannot_have_is_no_memory_error():
    """Under an address-space limit, in a process of its own: copies of
    matrices that cannot pass as they lie (zero strides), for a fit and for
    a prediction.  The limit is the address space the process holds once
    numpy and the package are loaded, plus 256 MiB: what those hold before
    (a BLAS's buffers, one set a thread, as many threads as cores) depends
    on the machine, the room left for the test does not.  The copies ask
    for 7.2 GB and 8 GB."""
    script = textwrap.dedent("""
        import resource, numpy as np, regfit
        with open("/proc/self/status") as status:
            held = next(int(line.split()[1]) * 1024 for line in status
                        if line.startswith("VmSize:"))
        limit = held + (256 << 20)
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        wide = np.broadcast_to(np.ones(1), (30000, 30000))
        for call in (lambda: regfit.fit(wide, np.ones(30000)),
                     lambda: regfit.fit(np.eye(1), [1.0]).predict(np.broadcast_to(1.0, (10**9, 1)))):
            try:
                call()
            except regfit.NoMemoryError as e:
                assert isinstance(e, MemoryError) and e.code == 11, e
                print("NoMemoryError:", e)
            else:
                raise SystemExit("no NoMemoryError")
    """)
    done = run_python("-c", script, capture_output=True, text=True)
    assert done.returncode == 0, done.stdout + done.stderr
    assert done.stdout.count("NoMemoryError: storage could not be obtained") == 2, done.stdout
