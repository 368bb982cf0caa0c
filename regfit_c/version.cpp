// regfit_version and regfit_strerror: the library's version and the
// sentence of each result code.
#include "regfit_c/regfit_c.h"

#include "regfit/regfit.h"

// One version for the project: the C interface's is the library's.
static_assert(REGFIT_C_VERSION_MAJOR == REGFIT_VERSION_MAJOR &&
                  REGFIT_C_VERSION_MINOR == REGFIT_VERSION_MINOR &&
                  REGFIT_C_VERSION_PATCH == REGFIT_VERSION_PATCH,
              "regfit_c.h and regfit.h give one version");

// The # operator turns its operand into text unexpanded, so REGFIT_C_TEXT(REGFIT_C_VERSION_MAJOR)
// used directly would give the macro's name, not its number.
#define REGFIT_C_TEXT(n) #n
// This outer step is what expands the arguments: they are not operands of # here, so they become
// numbers before REGFIT_C_TEXT sees them. With 1, 2 and 3 the pieces "1" "." "2" "." "3" are
// joined by the compiler into "1.2.3".
#define REGFIT_C_VERSION_TEXT(major, minor, patch) \
    REGFIT_C_TEXT(major) "." REGFIT_C_TEXT(minor) "." REGFIT_C_TEXT(patch)

// The result is a string literal with static storage: it stays valid for the whole run and the
// caller must not free it.
extern "C" const char* regfit_version(void)
{
    return REGFIT_C_VERSION_TEXT(REGFIT_C_VERSION_MAJOR, REGFIT_C_VERSION_MINOR,
                                 REGFIT_C_VERSION_PATCH);
}

// Takes any int and never returns null; each sentence is a literal, so nothing is allocated and
// the caller frees nothing.
extern "C" const char* regfit_strerror(int code)
{
    switch (code) {
    case REGFIT_OK: return "success";
    case REGFIT_SINGULAR: return "the bordered normal equations have an exact zero pivot: no solution";
    case REGFIT_NEGATIVE_NC: return "the number of constraints is negative";
    case REGFIT_NONPOSITIVE_NPR: return "the number of parameters is not positive";
    case REGFIT_TOO_FEW_OBSERVATIONS: return "there are fewer observations than parameters";
    case REGFIT_TOO_MANY_CONSTRAINTS: return "there are more constraints than parameters";
    // The layout names are plain text here, so renaming the constants would not change this
    // sentence.
    case REGFIT_BAD_LAYOUT: return "the layout is neither REGFIT_ROW_MAJOR nor REGFIT_COL_MAJOR";
    case REGFIT_BAD_LEADING_DIMENSION: return "a leading dimension is below the least allowed";
    // Shared by several checks, such as a negative npt in regfit_statistics and
    // regfit_report_is_result.
    case REGFIT_BAD_ARGUMENT: return "an argument is out of its range";
    case REGFIT_NULL_ARRAY: return "a required pointer is null";
    case REGFIT_TOO_LARGE: return "an array or the scratch storage is beyond the address space";
    case REGFIT_NO_MEMORY: return "storage could not be obtained";
    case REGFIT_CANNOT_OPEN: return "the file cannot be opened";
    case REGFIT_BAD_FILE: return "the file holds a missing or malformed value, or cannot be read";
    case REGFIT_NOT_FINITE: return "a value of the data is NaN or infinite";
    case REGFIT_DEPENDENT_COLUMN:
        return "a column of the design is, to rounding, a combination of the columns before it";
    case REGFIT_DEPENDENT_CONSTRAINT:
        return "a constraint is, to rounding, a combination of the constraints before it";
    case REGFIT_CONSTRAINT_NOT_MET:
        return "the estimates miss a constraint by more than rounding explains";
    case REGFIT_ARITHMETIC_OVERFLOW:
        return "the arithmetic of the fit overflowed: the data are too large for doubles";
    case REGFIT_BAD_EQUATION:
        return "the equation is not a constraint over the coefficients' names";
    case REGFIT_OUT_OF_ORDER:
        return "the rows of ordered sums are not given in order, or ordered sums were merged";
    case REGFIT_MISMATCH:
        return "the accumulators or passes do not match: other npr, other rows or other weights";
    case REGFIT_BAD_BYTES: return "the bytes are not a saved accumulator, or are damaged";
    // Since code is a plain int, a new result code without its own case compiles and ends up here.
    default: return "unknown result code";
    }
}
