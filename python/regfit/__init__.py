"""regfit: weighted least squares under linear equality constraints, the
same bits on every machine.

    import numpy as np, regfit
    result = regfit.fit(X, y, weights=w, C=C, d=d)
    result.params, result.bse, result.bse_constrained, result.predict(X_new)

The numerical work is the C library's (libregfit_c, through ctypes, without
the global interpreter lock): every figure equals the C++ library's and the
fitreport program's to the last bit, and results that are not a fit (data
that are not finite, a column or constraint that depends on those before
it, a constraint not met) raise an exception that says where.  See help(regfit.fit),
help(regfit.FitResult), regfit.read_problem and regfit.write_problem for
fitreport's data files, and ``python3 -m regfit FILE`` for the report's
figures as JSON or CSV.
"""
from ._fit import FitResult, Prediction, fit
from ._native import LIBRARY as library_path
from ._native import LIBRARY_VERSION as library_version
from .errors import (ArgumentError, ArithmeticOverflowError, BadArgumentError, BadEquationError,
                     BadFileError, BadLayoutError, BadLeadingDimensionError, CannotOpenError,
                     ConstraintError,
                     ConstraintNotMetError, CountError, DependentColumnError,
                     DependentConstraintError, NegativeNcError, NoMemoryError,
                     NonpositiveNprError, NotFiniteError, NullArrayError, RegfitError,
                     RegfitWarning, SingularError, TooFewObservationsError, TooLargeError,
                     TooManyConstraintsError)
from .problem import DataLeftWarning, Problem, read_problem, read_problem_text, write_problem

# The project's version, that of regfit_c.h (setup.py and the tests hold it so).
__version__ = "1.2.0"

__all__ = [
    "fit", "FitResult", "Prediction", "read_problem", "read_problem_text", "write_problem",
    "Problem", "library_path", "library_version", "RegfitError", "SingularError",
    "CountError", "NegativeNcError", "NonpositiveNprError", "TooFewObservationsError",
    "TooManyConstraintsError", "ArgumentError", "BadLayoutError", "BadLeadingDimensionError",
    "BadArgumentError", "NullArrayError", "TooLargeError", "NoMemoryError", "CannotOpenError",
    "BadFileError", "NotFiniteError", "DependentColumnError", "ConstraintError",
    "DependentConstraintError", "ConstraintNotMetError", "ArithmeticOverflowError",
    "BadEquationError",
    "RegfitWarning", "DataLeftWarning",
]
