"""Every figure of fitreport's output for a problem, at full precision: the
echo (counts, records, ss) and the report (estimates with their standard
errors, the statistics, and each observation's residual, fitted value,
variance and standard error), as JSON or as CSV, with what the diagnosis of
the fit found where its results are not a fit.

Numbers are the shortest decimals that read back to the same doubles
(Python's repr).  JSON has no NaN or infinities: they are the strings
"NaN", "Infinity" and "-Infinity", which float() in Python and Number() in
JavaScript read back; CSV spells them the same way.
"""
import csv
import ctypes
import json
import math

import numpy as np

from . import _native
from ._fit import fit_counts
from .errors import (ArithmeticOverflowError, ConstraintNotMetError, NoMemoryError,
                     NotFiniteError, RegfitError, SingularError)

# Exit statuses, as fitreport's.
STATUS_REPORT, STATUS_NO_FIT, STATUS_FAILED, STATUS_DATA_LEFT, STATUS_NOT_A_RESULT = 0, 1, 2, 3, 4

# The statistics lines: their names here, in the report, and of FitResult.
STATISTICS = (("rsq", "R-sq", "rsquared_uncentered"),
              ("reg_ms", "Reg. MS", "mse_model_uncentered"),
              ("f", "F", "fvalue_uncentered"), ("res_ms", "Res. MS", "res_ms"),
              ("res_stdev", "Res.Stdev.", "res_stdev"))


def _value(v):
    v = float(v)
    if math.isfinite(v):
        return v
    return "NaN" if v != v else ("Infinity" if v > 0 else "-Infinity")


def _records(*arrays):
    """The rows of the arrays side by side, each as Python numbers."""
    return zip(*(a.tolist() for a in arrays))


def _is_result(result, unit, fitted):
    """Whether the program calls its report of the fit a result (exit
    status 0) or not (4): its own rule, regfit_report_is_result, on the
    figures of the report."""
    stats = np.array(result._statistics)
    answer = ctypes.c_int(-1)
    code = _native.report_is_result(result.nobs, result.npr, unit.values.ctypes.data,
                                    unit.variances.ctypes.data, stats.ctypes.data,
                                    result.resid.ctypes.data, fitted.values.ctypes.data,
                                    fitted.variances.ctypes.data, ctypes.byref(answer))
    _native.raise_for(code, "the verdict of the report")
    return answer.value == 1


# The arrays of a value that is not finite, as fit names them and as the
# echo and the figures here name them.
ARGUMENTS = {"X": "x", "y": "y", "weights": "w", "C": "c", "d": "d"}


def diagnosis(error):
    """What the diagnosis of a fit found, from its exception, as the figures
    give it: the code and its sentence, then (where they apply) the array
    of a value that is not finite, the row (observation or constraint), the
    column, the value (the value itself, the pivot, or c b - d) and its
    rounding bound."""
    found = {"code": error.code, "cause": _native.message(error.code)}
    if isinstance(error, NotFiniteError):
        if error.argument in ARGUMENTS:
            found["argument"] = ARGUMENTS[error.argument]
        row, column, value, bound = error.row, error.column, error.value, None
    elif isinstance(error, ConstraintNotMetError):
        row, column, value, bound = error.constraint, None, error.residual, error.bound
    elif isinstance(error, ArithmeticOverflowError):
        row, column, value, bound = error.constraint, error.column, error.value, None
    else:
        row, column, value, bound = error.constraint, error.column, error.pivot, error.bound
    for name, v in (("row", row), ("column", column)):
        if v is not None:
            found[name] = v
    for name, v in (("value", value), ("bound", bound)):
        if v is not None:
            found[name] = _value(v)
    return found


def figures(problem):
    """(figures, status): the figures of the program's output for the
    problem, as a dict in the order the program prints them, and the exit
    status the program ends with.  "result" is reg_fit's result, as the
    program tells it (0 where its factorization completed, whatever the
    diagnosis found, which "diagnosis" names)."""
    out = {"npt": problem.npt, "npr": problem.npr, "nc": problem.nc,
           "observations": [{"w": _value(w), "y": _value(y), "x": list(map(_value, x))}
                            for w, y, x in _records(problem.weights, problem.y, problem.X)],
           "ss": _value(problem.ss),
           "constraints": [{"d": _value(d), "c": list(map(_value, c))}
                           for d, c in _records(problem.d, problem.C)]}
    try:
        result, error = fit_counts(problem.npt, problem.npr, problem.nc, problem.X, problem.y,
                                   problem.weights, problem.C, problem.d)
    except NoMemoryError:
        raise
    except RegfitError as e:
        out["result"] = e.code
        out["message"] = _native.message(e.code)
        return out, STATUS_NO_FIT
    if result is None:
        # The factorization stopped at a zero or NaN pivot: reg_fit's result 1.
        out["result"] = SingularError.code
        out["message"] = _native.message(SingularError.code)
        out["diagnosis"] = diagnosis(error)
        return out, STATUS_NO_FIT
    out["result"] = _native.OK
    if error is not None:
        out["diagnosis"] = diagnosis(error)
    # The report's estimates are the predictions at the unit vectors.
    unit = result.predict(np.eye(result.npr))
    out["parameters"] = [{"estimate": _value(b), "se": _value(se)}
                         for b, se in _records(unit.values, unit.se)]
    for name, _, attribute in STATISTICS:
        out[name] = _value(getattr(result, attribute))
    fitted = result.predict()
    out["fits"] = [{"residual": _value(r), "fitted": _value(f), "variance": _value(v),
                    "se": _value(se)}
                   for r, f, v, se in _records(result.resid, *fitted)]
    out["data_left"] = problem.data_left
    if problem.data_left:
        return out, STATUS_DATA_LEFT
    if error is not None or not _is_result(result, unit, fitted):
        return out, STATUS_NOT_A_RESULT
    return out, STATUS_REPORT


def write_json(out, stream):
    json.dump(out, stream, allow_nan=False, separators=(",", ":"))
    stream.write("\n")


def rows(out):
    """The figures as CSV rows: record, index, field, value."""
    yield "header", "", "npt", out["npt"]
    yield "header", "", "npr", out["npr"]
    yield "header", "", "nc", out["nc"]
    for k, o in enumerate(out["observations"]):
        yield "observation", k, "w", o["w"]
        yield "observation", k, "y", o["y"]
        for j, v in enumerate(o["x"]):
            yield "observation", k, f"x({j})", v
    yield "echo", "", "ss", out["ss"]
    for q, c in enumerate(out["constraints"]):
        yield "constraint", q, "d", c["d"]
        for j, v in enumerate(c["c"]):
            yield "constraint", q, f"c({j})", v
    yield "fit", "", "result", out["result"]
    if "message" in out:
        yield "fit", "", "message", out["message"]
    for field, v in out.get("diagnosis", {}).items():
        yield "diagnosis", "", field, v
    if "message" in out:
        return
    for j, p in enumerate(out["parameters"]):
        yield "parameter", j, "estimate", p["estimate"]
        yield "parameter", j, "se", p["se"]
    for name, label, _ in STATISTICS:
        yield "statistic", "", label, out[name]
    for k, f in enumerate(out["fits"]):
        for field in ("residual", "fitted", "variance", "se"):
            yield "fit", k, field, f[field]
    yield "file", "", "data_left", int(out["data_left"])


def write_csv(out, stream):
    writer = csv.writer(stream, lineterminator="\n")
    writer.writerow(("record", "index", "field", "value"))
    writer.writerows((r, i, f, repr(v) if isinstance(v, float) else v)
                     for r, i, f, v in rows(out))
