"""The exceptions of regfit: one class for each result code of the C interface.

Every class derives from RegfitError and keeps its code as the class
attribute ``code`` (the value of the REGFIT_* macro of regfit_c.h), and from
the built-in exception a Python user would catch for it: a bad count is a
ValueError, a singular system a numpy.linalg.LinAlgError, storage that
cannot be had a MemoryError, a file that cannot be opened an OSError.

The classes of a fit's diagnosis (codes 1 and 14 to 18) say where, in
attributes of their own (regfit_diagnose's findings): the column, the
constraint or the value, and the rounding bound.  Each attribute is None
where it does not apply.

Mistakes the binding sees before it calls the library (an array of the
wrong shape, complex numbers) are plain ValueError and TypeError.
"""
import numpy as np


class RegfitError(Exception):
    """A result code of the C interface other than REGFIT_OK.

    ``code`` is the result code; the message is regfit_strerror's sentence
    for it, followed by the call and the counts it failed on (for the
    classes of the diagnosis, what was found and where, then the call).
    """

    code = None
    # The attributes that say where, given as keywords and None where not.
    fields = ()

    def __init__(self, message="", **where):
        super().__init__(message)
        unknown = sorted(set(where) - set(self.fields))
        if unknown:
            raise TypeError(f"{type(self).__name__} has no attribute {unknown[0]!r}")
        for name in self.fields:
            setattr(self, name, where.get(name))


class SingularError(RegfitError, np.linalg.LinAlgError):
    """REGFIT_SINGULAR: an exact zero pivot, no solution.

    A column of X (weighted) that is exactly a combination of the columns
    before it, such as a copy of one beside it or a column of zeros, or a
    constraint that is exactly a combination of those before it.  Its
    subclasses are the same to rounding.

    column      the column of X, from 0, or None
    name        its name, where fit was given names, or None
    constraint  the constraint (row of C), from 0, or None
    pivot       the pivot found (0 here)
    bound       its rounding bound (0 here)
    """

    code = 1
    fields = ("column", "name", "constraint", "pivot", "bound")


class DependentColumnError(SingularError):
    """REGFIT_DEPENDENT_COLUMN: a column of X (weighted) is, to rounding, a
    combination of the columns before it: its pivot of X'WX is not above
    its rounding bound (or negative, which X'WX cannot have with weights of
    0 and above).  The estimates have no correct digit to speak of.

    column, name, pivot, bound  as for SingularError; constraint None.
    """

    code = 15


class ConstraintError(RegfitError, np.linalg.LinAlgError):
    """The constraints C b = d as given cannot be met (codes 16 and 17).

    constraint  the constraint (row of C), from 0
    bound       the rounding bound of what was found
    """

    fields = ("constraint", "bound")


class DependentConstraintError(ConstraintError, SingularError):
    """REGFIT_DEPENDENT_CONSTRAINT: a constraint is, to rounding, a
    combination of the constraints before it: either it repeats them or it
    contradicts them.

    constraint, pivot, bound  as for SingularError; column and name None.
    """

    code = 16
    fields = SingularError.fields


class ConstraintNotMetError(ConstraintError):
    """REGFIT_CONSTRAINT_NOT_MET: the estimates miss a constraint by more
    than the rounding of the solve explains.

    constraint  the constraint q, from 0
    residual    c_q b - d_q
    bound       the rounding bound that it exceeds
    """

    code = 17
    fields = ("constraint", "residual", "bound")


class NotFiniteError(RegfitError, ValueError):
    """REGFIT_NOT_FINITE: a value of the data is NaN or infinite (None in a
    list or an object array is NaN).  fit(missing="drop") leaves out the
    rows of X, y and weights that hold one; constraints cannot be left out.

    argument  the array, as fit names it: "X", "y", "weights", "C" or "d"
    row       the row, from 0: the observation, or the constraint
    column    the column of X or C, or None
    value     the value (NaN, or an infinity)
    """

    code = 14
    fields = ("argument", "row", "column", "value")


class ArithmeticOverflowError(RegfitError, ArithmeticError):
    """REGFIT_ARITHMETIC_OVERFLOW: from data that are all finite, a pivot,
    an estimate or a multiplier came out infinite or NaN: values near the
    largest double, whose products overflow.  Scale the data.

    column, name  the column of X whose pivot or estimate it is, or None
    constraint    the constraint whose pivot or multiplier it is, or None
    value         that pivot, estimate or multiplier
    """

    code = 18
    fields = ("column", "name", "constraint", "value")


class BadEquationError(RegfitError, ValueError):
    """REGFIT_BAD_EQUATION: an equation of a constraint is not one over the
    coefficients' names; the message says what is wrong."""

    code = 19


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


class AccumulatorError(RegfitError, ValueError):
    """What an accumulator refuses (codes 20 to 22): rows out of order, sums
    of other kinds, bytes that are not an accumulator's."""


class OutOfOrderError(AccumulatorError):
    """REGFIT_OUT_OF_ORDER: ordered sums given rows out of order (a chunk
    missed or given twice), or merged, which only exact sums allow."""

    code = 20


class MismatchError(AccumulatorError):
    """REGFIT_MISMATCH: accumulators of other kinds of sums or other npr
    merged, or a residual pass that is not over the rows of the first
    (other counts, other weights)."""

    code = 21


class BadBytesError(AccumulatorError):
    """REGFIT_BAD_BYTES: the bytes given to Accumulator.from_bytes are not
    a saved accumulator of this format, or are damaged."""

    code = 22


class RegfitWarning(UserWarning):
    """A warning of regfit's: something that works, but may not be what was
    meant."""


class NonpositiveDfWarning(RegfitWarning):
    """The fit has no residual degrees of freedom: W - npr + nc is zero or
    below, to the rounding of the weight total W (weights that sum to npr,
    or inverse-variance weights passed as frequency weights).  Its
    estimates stand, its standard errors, tests and intervals are NaN."""


ERRORS = {cls.code: cls for cls in (
    SingularError, NegativeNcError, NonpositiveNprError, TooFewObservationsError,
    TooManyConstraintsError, BadLayoutError, BadLeadingDimensionError, BadArgumentError,
    NullArrayError, TooLargeError, NoMemoryError, CannotOpenError, BadFileError, NotFiniteError,
    DependentColumnError, DependentConstraintError, ConstraintNotMetError,
    ArithmeticOverflowError, BadEquationError, OutOfOrderError, MismatchError, BadBytesError)}


def error_for(code, message, **where):
    """The exception for result code ``code`` with ``message`` and the
    attributes ``where`` of its class; a code this module does not know (a
    newer library) is a RegfitError carrying it."""
    cls = ERRORS.get(code)
    if cls is not None:
        return cls(message, **where)
    error = RegfitError(message)
    error.code = code
    return error
