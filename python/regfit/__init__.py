"""regfit: weighted least squares under linear equality constraints, the
same bits on every machine.

    import numpy as np, regfit
    result = regfit.fit(X, y, weights=w, C=C, d=d)
    result.params, result.bse, result.bse_unconstrained, result.predict(X_new)
    result = regfit.from_formula("y ~ x1 + C(g)", data, constraints="x1 = 2")
    print(result.summary()); result.get_prediction(new_data).summary_frame()

The numerical work is the C library's (libregfit_c, through ctypes, without
the global interpreter lock): every figure equals the C++ library's and the
fitreport program's to the last bit, and results that are not a fit (data
that are not finite, a column or constraint that depends on those before
it, a constraint not met) raise an exception that says where.  Beside the
library's figures, the result has statsmodels' (rsquared, tvalues,
t_test, get_prediction, ... with statsmodels' meanings, under the
constraints where there are any); pandas objects go in and come out, and
from_formula fits formulas through patsy (both optional).  fit_chunks
fits observations given in chunks, in two passes through a
regfit.Accumulator (the bits of fit on their concatenation, or with
sums="exact" the same bits in any order and any chunks), and regfit.dask
fits Dask arrays where their blocks lie (imported only when asked for).  See
help(regfit.fit), help(regfit.FitResult), regfit.read_problem and
regfit.write_problem for fitreport's data files, and ``python3 -m regfit
FILE`` for the report's figures as JSON or CSV.
"""
from ._accumulate import Accumulator, fit_chunks
from ._contrast import ContrastResults
from ._fit import FitResult, Prediction, fit
from ._formula import from_formula
from ._native import LIBRARY as library_path
from ._native import LIBRARY_VERSION as library_version
from .errors import (AccumulatorError, ArgumentError, ArithmeticOverflowError, BadArgumentError,
                     BadBytesError, BadEquationError, BadFileError, BadLayoutError,
                     BadLeadingDimensionError, CannotOpenError, ConstraintError,
                     ConstraintNotMetError, CountError, DependentColumnError,
                     DependentConstraintError, MismatchError, NegativeNcError, NoMemoryError,
                     NonpositiveDfWarning, NonpositiveNprError, NotFiniteError, NullArrayError,
                     OutOfOrderError, RegfitError, RegfitWarning, SingularError,
                     TooFewObservationsError, TooLargeError, TooManyConstraintsError)
from ._prediction import PredictionResults
from .problem import DataLeftWarning, Problem, read_problem, read_problem_text, write_problem

# The project's version, that of regfit_c.h (setup.py and the tests hold it so).
__version__ = "1.2.0"

__all__ = [
    "fit", "fit_chunks", "Accumulator", "from_formula", "FitResult", "Prediction", "PredictionResults", "ContrastResults",
    "read_problem", "read_problem_text", "write_problem",
    "Problem", "library_path", "library_version", "RegfitError", "SingularError",
    "CountError", "NegativeNcError", "NonpositiveNprError", "TooFewObservationsError",
    "TooManyConstraintsError", "ArgumentError", "BadLayoutError", "BadLeadingDimensionError",
    "BadArgumentError", "NullArrayError", "TooLargeError", "NoMemoryError", "CannotOpenError",
    "BadFileError", "NotFiniteError", "DependentColumnError", "ConstraintError",
    "DependentConstraintError", "ConstraintNotMetError", "ArithmeticOverflowError",
    "BadEquationError", "AccumulatorError", "OutOfOrderError", "MismatchError",
    "BadBytesError",
    "RegfitWarning", "DataLeftWarning", "NonpositiveDfWarning",
]
