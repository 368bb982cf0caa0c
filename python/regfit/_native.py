"""The C interface of regfit (regfit_c.h) through ctypes: finding and loading
the library, the prototypes of its functions, and result codes as exceptions.

ctypes releases the global interpreter lock for the length of every call
into the library, so fits and predictions on several threads run at once.

The library is looked for in this order, and the first found is used:

1. the file named by the environment variable REGFIT_C_LIBRARY, and then
   only that (the test suite points it at a build of its own);
2. the copy built into the package (``_libregfit_c.so`` beside this file),
   which pip and wheel installs carry, made from the same sources as the
   package's own version;
3. the system's library under its SONAME (``libregfit_c.so.1``, found by the
   loader in the system's folders), which the Debian package python3-regfit
   relies on: it carries no copy of its own.
"""
import ctypes
import os
import sys

from .errors import error_for

# The interface this package is written against: the major version must be
# the library's, and the library's minor version at least this one.
VERSION_MAJOR = 1
VERSION_MINOR = 2

ROW_MAJOR = 101
COL_MAJOR = 102
UNCONSTRAINED = 0
CONSTRAINED = 1
OK = 0
SINGULAR = 1
NULL_ARRAY = 9
TOO_LARGE = 10
NO_MEMORY = 11
NOT_FINITE = 14
DEPENDENT_COLUMN = 15
DEPENDENT_CONSTRAINT = 16
CONSTRAINT_NOT_MET = 17
ARITHMETIC_OVERFLOW = 18
BAD_EQUATION = 19
OUT_OF_ORDER = 20
MISMATCH = 21
BAD_BYTES = 22
SUMS_ORDERED = 0
SUMS_EXACT = 1
TOTAL_SUMW = 0
TOTAL_WY = 1
TOTAL_SS = 2
TOTAL_RSS = 3
TOTAL_RES_SUMW = 4
TOTAL_CTSS = 5
NTOTALS = 6
ACC_MAX_NPR = 2048
ACC_MAX_EXACT_NPR = 256
ARG_X = 1
ARG_Y = 2
ARG_W = 3
ARG_C = 4
ARG_D = 5
STAT_SS = 0
STAT_RSQ = 1
STAT_REG_MS = 2
STAT_F = 3
STAT_RES_MS = 4
STAT_RES_STDEV = 5
NSTATS = 6
INT_MAX = 2**31 - 1

# The codes of a fit that regfit_diagnose tells more of.
DIAGNOSED = frozenset((SINGULAR, NOT_FINITE, DEPENDENT_COLUMN, DEPENDENT_CONSTRAINT,
                       CONSTRAINT_NOT_MET, ARITHMETIC_OVERFLOW))

_BUNDLED = "_regfit_c.dll" if sys.platform == "win32" else "_libregfit_c.so"
_SYSTEM = {"win32": "regfit_c.dll", "darwin": "libregfit_c.1.dylib"}.get(sys.platform,
                                                                         "libregfit_c.so.1")


class Problem(ctypes.Structure):
    """struct regfit_problem."""
    _fields_ = [("npt", ctypes.c_int), ("npr", ctypes.c_int), ("nc", ctypes.c_int),
                ("w", ctypes.POINTER(ctypes.c_double)), ("y", ctypes.POINTER(ctypes.c_double)),
                ("x", ctypes.POINTER(ctypes.c_double)), ("c", ctypes.POINTER(ctypes.c_double)),
                ("d", ctypes.POINTER(ctypes.c_double)), ("ss", ctypes.c_double),
                ("data_left", ctypes.c_int)]


class Diagnosis(ctypes.Structure):
    """struct regfit_diagnosis."""
    _fields_ = [("code", ctypes.c_int), ("factored", ctypes.c_int), ("argument", ctypes.c_int),
                ("row", ctypes.c_int64), ("column", ctypes.c_int), ("value", ctypes.c_double),
                ("bound", ctypes.c_double)]


def _candidates():
    named = os.environ.get("REGFIT_C_LIBRARY")
    if named:
        return [named]
    bundled = os.path.join(os.path.dirname(os.path.abspath(__file__)), _BUNDLED)
    return ([bundled] if os.path.exists(bundled) else []) + [_SYSTEM]


def _load():
    tried = []
    for name in _candidates():
        try:
            return ctypes.CDLL(name), name
        except OSError as e:
            tried.append(f"{name} ({e})")
    raise ImportError("regfit: the C library of regfit could not be loaded; tried "
                      + "; ".join(tried) + ". Install the package with pip (which builds its"
                      " own copy), or the system's libregfit_c.so.1 (Debian: libregfit-c1).")


_lib, LIBRARY = _load()

_int, _dbl, _ptr, _size = ctypes.c_int, ctypes.c_double, ctypes.c_void_p, ctypes.c_size_t
_int64 = ctypes.c_int64
_problem_ptr = ctypes.POINTER(Problem)


def _declare(name, restype, *argtypes):
    function = getattr(_lib, name)
    function.restype, function.argtypes = restype, list(argtypes)
    return function


# Arrays pass as addresses (c_void_p): an int, or None for a null pointer.
version = _declare("regfit_version", ctypes.c_char_p)
strerror = _declare("regfit_strerror", ctypes.c_char_p, _int)
fit = _declare("regfit_fit", _int, _int, _int, _int, _int, _ptr, _int, _ptr, _ptr, _ptr, _int,
               _ptr, _ptr, _ptr, _int, _ptr, _ptr, _ptr)
fit_work = _declare("regfit_fit_work", _int, _int, _int, _int, _int, _ptr, _int, _ptr, _ptr, _ptr,
                    _int, _ptr, _ptr, _ptr, _int, _ptr, _ptr, _ptr, _ptr,
                    ctypes.POINTER(_size))
diagnose = _declare("regfit_diagnose", _int, _int, _int, _int, _int, _ptr, _int, _ptr, _ptr, _ptr,
                    _int, _ptr, _ptr, _ptr, _int, _dbl, _dbl, ctypes.POINTER(Diagnosis))
predict = _declare("regfit_predict", _int, _int, _int, _int, _int, _int, _ptr, _int, _ptr, _ptr,
                   _int, _dbl, _ptr, _ptr)
covariance = _declare("regfit_covariance", _int, _int, _int, _int, _ptr, _ptr, _int, _dbl, _ptr,
                      _int)
statistics = _declare("regfit_statistics", _int, _int, _int, _ptr, _ptr, _dbl, _dbl, _ptr)
report_is_result = _declare("regfit_report_is_result", _int, _int, _int, _ptr, _ptr, _ptr, _ptr,
                            _ptr, _ptr, ctypes.POINTER(_int))
read_problem = _declare("regfit_read_problem", _int, ctypes.c_char_p, _problem_ptr,
                        ctypes.c_char_p, _size)
read_problem_text = _declare("regfit_read_problem_text", _int, ctypes.c_char_p, _size,
                             _problem_ptr, ctypes.c_char_p, _size)
free_problem = _declare("regfit_free_problem", None, _problem_ptr)
fixed_parameters = _declare("regfit_fixed_parameters", _int, _int, _int, _ptr, _ptr, _int, _ptr)
# names: the address of an array of npr char pointers.
parse_constraint = _declare("regfit_parse_constraint", _int, ctypes.c_char_p, _int, _ptr, _ptr,
                            _ptr, ctypes.c_char_p, _size)

# The accumulators: a regfit_accumulator* passes as an address (c_void_p),
# regfit_accumulator** as the address of a c_void_p.
acc_new = _declare("regfit_acc_new", _int, _int, _int, _ptr)
acc_free = _declare("regfit_acc_free", None, _ptr)
acc_add = _declare("regfit_acc_add", _int, _ptr, _int64, _int, _int, _ptr, _int, _ptr, _ptr)
acc_merge = _declare("regfit_acc_merge", _int, _ptr, _ptr)
acc_info = _declare("regfit_acc_info", _int, _ptr, _ptr, _ptr, _ptr, _ptr)
acc_solve = _declare("regfit_acc_solve", _int, _ptr, _int, _int, _ptr, _int, _ptr, _ptr, _ptr,
                     _int, ctypes.POINTER(Diagnosis))
acc_add_residuals = _declare("regfit_acc_add_residuals", _int, _ptr, _int64, _int, _int, _ptr,
                             _int, _ptr, _ptr, _ptr, _dbl, _ptr)
acc_totals = _declare("regfit_acc_totals", _int, _ptr, _ptr)
acc_finish = _declare("regfit_acc_finish", _int, _ptr, _int, _ptr, _ptr, _ptr)
acc_save = _declare("regfit_acc_save", _int, _ptr, _ptr, ctypes.POINTER(_size))
acc_load = _declare("regfit_acc_load", _int, _ptr, _size, _ptr)

LIBRARY_VERSION = version().decode("ascii")


def _check_version():
    try:
        major, minor = (int(part) for part in LIBRARY_VERSION.split(".")[:2])
    except ValueError:
        major, minor = -1, -1
    if major != VERSION_MAJOR or minor < VERSION_MINOR:
        raise ImportError(f"regfit: {LIBRARY} is version {LIBRARY_VERSION}; this package needs"
                          f" {VERSION_MAJOR}.{VERSION_MINOR} or a later {VERSION_MAJOR}.x")


_check_version()


def message(code):
    """regfit_strerror's sentence for a result code."""
    return strerror(code).decode("ascii", "replace")


def raise_for(code, context):
    """Raises the exception of a result code other than REGFIT_OK, its
    message the library's sentence and then the context (the call)."""
    if code != OK:
        raise error_for(code, f"{message(code)} ({context})")
