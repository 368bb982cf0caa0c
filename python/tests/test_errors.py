"""Each result code of the C interface is an exception class of its own,
raised with the library's sentence and the call; the package's constants
and structures are the header's."""
import ctypes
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
    (14, regfit.NotFiniteError, ValueError),
    (15, regfit.DependentColumnError, regfit.SingularError),
    (16, regfit.DependentConstraintError, regfit.ConstraintError),
    (17, regfit.ConstraintNotMetError, regfit.ConstraintError),
    (18, regfit.ArithmeticOverflowError, ArithmeticError),
    (19, regfit.BadEquationError, ValueError),
    (20, regfit.OutOfOrderError, regfit.AccumulatorError),
    (21, regfit.MismatchError, regfit.AccumulatorError),
    (22, regfit.BadBytesError, regfit.AccumulatorError),
]
HEADER = (TREE / "regfit_c" / "regfit_c.h").read_text()


def test_every_code_of_the_header_has_its_own_class():
    """The codes are the result codes regfit_strerror knows, each with the
    class named for its macro in regfit_c.h."""
    macros = dict(re.findall(r"^#define REGFIT_([A-Z_]+) ([0-9]+) +/\*", HEADER, re.M))
    codes = {int(v): name for name, v in macros.items() if name not in ("ROW_MAJOR", "COL_MAJOR")
             and not name.startswith(("STAT_", "NSTATS", "UNCONSTRAINED", "CONSTRAINED", "C_",
                                                     "SUMS_", "TOTAL_", "NTOTALS", "ACC_"))}
    del codes[0]
    assert set(codes) == set(ERRORS) == {code for code, _, _ in CLASSES}
    for code, name in codes.items():
        camel = "".join(part.capitalize() for part in name.split("_")) + "Error"
        assert ERRORS[code].__name__ == camel and getattr(regfit, camel) is ERRORS[code]
        assert _native.message(code) != _native.message(99)


def test_every_constant_of_the_package_is_the_headers():
    """Each number _native copies from regfit_c.h is the macro's value,
    and the codes the binding asks regfit_diagnose about are those the
    header says it diagnoses."""
    macros = {name: int(v) for name, v in re.findall(r"^#define REGFIT_(\w+) (-?[0-9]+)\b",
                                                     HEADER, re.M)}
    # The interface the package is written against, which may be older than
    # the header's; and C's own INT_MAX.
    own = {"VERSION_MAJOR", "VERSION_MINOR", "INT_MAX"}
    constants = {name: v for name, v in vars(_native).items()
                 if name.isupper() and type(v) is int and name not in own}
    assert {"NOT_FINITE", "DEPENDENT_COLUMN", "ARG_X", "ARG_D"} <= set(constants)
    assert {name: macros.get(name) for name in constants} == constants
    assert _native.DIAGNOSED == {macros["SINGULAR"]} | set(
        range(macros["NOT_FINITE"], macros["ARITHMETIC_OVERFLOW"] + 1))


def struct_fields(name):
    """The fields of the typedef struct name of regfit_c.h, in order, as
    (field, ctypes type)."""
    body = re.search(r"typedef struct %s \{(.*?)\} %s;" % (name, name), HEADER, re.S).group(1)
    body = re.sub(r"/\*.*?\*/", "", body, flags=re.S)
    types = {"int": ctypes.c_int, "int64_t": ctypes.c_int64, "double": ctypes.c_double,
             "double*": ctypes.POINTER(ctypes.c_double)}
    fields = []
    for declaration in filter(None, (d.strip() for d in body.split(";"))):
        kind, names = re.match(r"(\w+\*?)\s+(.*)", declaration).groups()
        fields += [(n.strip(), types[kind]) for n in names.split(",")]
    return fields


@pytest.mark.parametrize("structure, name", [(_native.Diagnosis, "regfit_diagnosis"),
                                             (_native.Problem, "regfit_problem")])
def test_the_structures_are_the_headers(structure, name):
    assert structure._fields_ == struct_fields(name)


@pytest.mark.parametrize("cls, bases", [
    (regfit.DependentColumnError, (regfit.SingularError, np.linalg.LinAlgError)),
    (regfit.DependentConstraintError, (regfit.ConstraintError, regfit.SingularError,
                                       np.linalg.LinAlgError)),
    (regfit.ConstraintNotMetError, (regfit.ConstraintError, np.linalg.LinAlgError)),
    (regfit.NotFiniteError, (ValueError,)),
])
def test_the_classes_of_the_diagnosis_are_what_a_caller_catches(cls, bases):
    assert issubclass(cls, regfit.RegfitError)
    assert all(issubclass(cls, base) for base in bases)
    assert not issubclass(regfit.ConstraintNotMetError, regfit.SingularError)


@pytest.mark.parametrize("code, cls, builtin", CLASSES)
def test_a_code_becomes_its_class_with_the_librarys_sentence(code, cls, builtin):
    error = error_for(code, "text")
    assert type(error) is cls and error.code == code
    assert isinstance(error, regfit.RegfitError) and isinstance(error, builtin)
    with pytest.raises(cls, match=r"^" + _native.message(code) + r" \(the call\)$"):
        _native.raise_for(code, "the call")
    again = pickle.loads(pickle.dumps(error))
    assert type(again) is cls and str(again) == "text"
    assert all(getattr(again, name) is None for name in cls.fields)


def test_where_the_diagnosis_found_it_survives_pickling():
    error = error_for(15, "column 3", column=3, name="x3", pivot=-1e-30, bound=5e-14)
    again = pickle.loads(pickle.dumps(error))
    assert type(again) is regfit.DependentColumnError and str(again) == "column 3"
    assert [getattr(again, n) for n in again.fields] == [3, "x3", None, -1e-30, 5e-14]
    with pytest.raises(TypeError, match="DependentColumnError has no attribute 'row'"):
        error_for(15, "column 3", row=3)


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


@pytest.mark.parametrize("change, where", [
    (lambda X, y, C, d: (np.column_stack([X[:, 1], X[:, 1]]), y, [[1.0, -1.0]], [0.0]),
     {"column": 1, "constraint": None, "pivot": 0.0}),
    (lambda X, y, C, d: (X, y, np.vstack([C, C]), np.repeat(d, 2)),
     {"column": None, "constraint": 1, "pivot": 0.0}),
    (lambda X, y, C, d: (np.column_stack([X, np.zeros(4)]), y, None, None),
     {"column": 2, "constraint": None, "pivot": 0.0}),
])
def test_an_exact_zero_pivot_is_a_singular_error_naming_its_column_or_constraint(change,
                                                                                 where):
    """A copy of a column, a constraint twice, a column of zeros."""
    X, y, C, d = change(*line_problem())
    with pytest.raises(regfit.SingularError, match=r"an exact zero pivot: no solution") as e:
        regfit.fit(X, y, C=C, d=d)
    assert type(e.value) is regfit.SingularError
    assert {name: getattr(e.value, name) for name in where} == where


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
