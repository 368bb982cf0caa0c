"""The exceptions of regfit: one class for each result code of the C interface.

Every class derives from RegfitError and keeps its code as the class
attribute ``code`` (the value of the REGFIT_* macro of regfit_c.h), and from
the built-in exception a Python user would catch for it: a bad count is a
ValueError, a singular system a numpy.linalg.LinAlgError, storage that
cannot be had a MemoryError, a file that cannot be opened an OSError.

Mistakes the binding sees before it calls the library (an array of the
wrong shape, complex numbers) are plain ValueError and TypeError.
"""
import numpy as np


class RegfitError(Exception):
    """A result code of the C interface other than REGFIT_OK.

    ``code`` is the result code; the message is regfit_strerror's sentence
    for it, followed by the call and the counts it failed on.
    """

    code = None


class SingularError(RegfitError, np.linalg.LinAlgError):
    """REGFIT_SINGULAR: an exact zero (or NaN) pivot, no solution.

    Two identical regressor columns or constraint rows, or a NaN among the
    regressors or the constraint coefficients."""

    code = 1


class CountError(RegfitError, ValueError):
    """The counts of a fit, as reg_fit checks them (codes 2 to 5)."""


class NegativeNcError(CountError):
    """REGFIT_NEGATIVE_NC: nc < 0."""

    code = 2


class NonpositiveNprError(CountError):
    """REGFIT_NONPOSITIVE_NPR: npr <= 0 (X has no columns)."""

    code = 3


class TooFewObservationsError(CountError):
    """REGFIT_TOO_FEW_OBSERVATIONS: npt < npr (fewer rows than columns)."""

    code = 4


class TooManyConstraintsError(CountError):
    """REGFIT_TOO_MANY_CONSTRAINTS: nc > npr."""

    code = 5


class ArgumentError(RegfitError, ValueError):
    """Arguments the C interface refuses (codes 6 to 9).

    The binding passes only arguments it has checked, so from Python one of
    these means a fault of the binding itself: please report it."""


class BadLayoutError(ArgumentError):
    """REGFIT_BAD_LAYOUT."""

    code = 6


class BadLeadingDimensionError(ArgumentError):
    """REGFIT_BAD_LEADING_DIMENSION."""

    code = 7


class BadArgumentError(ArgumentError):
    """REGFIT_BAD_ARGUMENT."""

    code = 8


class NullArrayError(ArgumentError):
    """REGFIT_NULL_ARRAY."""

    code = 9


class TooLargeError(RegfitError, OverflowError):
    """REGFIT_TOO_LARGE: a count beyond the C int, or a size beyond what the
    machine can address."""

    code = 10


class NoMemoryError(RegfitError, MemoryError):
    """REGFIT_NO_MEMORY: storage for the results or the scratch arrays
    could not be obtained."""

    code = 11


class CannotOpenError(RegfitError, OSError):
    """REGFIT_CANNOT_OPEN: the data file cannot be opened."""

    code = 12


class BadFileError(RegfitError, ValueError):
    """REGFIT_BAD_FILE: a value of the data file is missing or malformed, or
    the file cannot be read.  The message is the program's own."""

    code = 13


class RegfitWarning(UserWarning):
    """A warning of regfit's: something that works, but may not be what was
    meant."""


ERRORS = {cls.code: cls for cls in (
    SingularError, NegativeNcError, NonpositiveNprError, TooFewObservationsError,
    TooManyConstraintsError, BadLayoutError, BadLeadingDimensionError, BadArgumentError,
    NullArrayError, TooLargeError, NoMemoryError, CannotOpenError, BadFileError)}


def error_for(code, message):
    """The exception for result code ``code`` with ``message``; a code this
    module does not know (a newer library) is a RegfitError carrying it."""
    cls = ERRORS.get(code)
    if cls is not None:
        return cls(message)
    error = RegfitError(message)
    error.code = code
    return error
