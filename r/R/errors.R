# The package's conditions: the library's result codes as classed errors,
# what its diagnosis found in them, the errors of arguments that R checks
# itself, and the warning of a fit without residual degrees of freedom.

# The numbers of the C interface that the R code names, each its macro of
# regfit_c.h (tests/check_interface.py holds them to it): result codes,
# the arrays of a diagnosis, the variance kinds, the accumulators' sums.
REGFIT_OK <- 0L
REGFIT_SINGULAR <- 1L
REGFIT_TOO_LARGE <- 10L
REGFIT_NOT_FINITE <- 14L
REGFIT_DEPENDENT_COLUMN <- 15L
REGFIT_DEPENDENT_CONSTRAINT <- 16L
REGFIT_CONSTRAINT_NOT_MET <- 17L
REGFIT_ARITHMETIC_OVERFLOW <- 18L
REGFIT_BAD_EQUATION <- 19L
REGFIT_OUT_OF_ORDER <- 20L
REGFIT_MISMATCH <- 21L
REGFIT_SUMS_ORDERED <- 0L
REGFIT_ARG_X <- 1L
REGFIT_ARG_Y <- 2L
REGFIT_ARG_W <- 3L
REGFIT_ARG_C <- 4L
REGFIT_ARG_D <- 5L
REGFIT_UNCONSTRAINED <- 0L
REGFIT_CONSTRAINED <- 1L

# The class of each result code of the C interface, by code (1 to 22).
result_classes <- c("regfit_singular", "regfit_negative_nc", "regfit_nonpositive_npr",
                    "regfit_too_few_observations", "regfit_too_many_constraints",
                    "regfit_bad_layout", "regfit_bad_leading_dimension",
                    "regfit_bad_argument", "regfit_null_array", "regfit_too_large",
                    "regfit_no_memory", "regfit_cannot_open", "regfit_bad_file",
                    "regfit_not_finite", "regfit_dependent_column",
                    "regfit_dependent_constraint", "regfit_constraint_not_met",
                    "regfit_arithmetic_overflow", "regfit_bad_equation",
                    "regfit_out_of_order", "regfit_mismatch", "regfit_bad_bytes")

# The arrays of the C interface's REGFIT_ARG_* (1 to 5), by R's names.
argument_names <- c("x", "y", "w", "C", "d")

# Signals the error of a result code: classes c("regfit_<name>", extra,
# "regfit_error", "error", "condition"), the code in $code and the fields
# given (those of a diagnosis: argument, row, column, value, bound), the
# message the library's sentence unless one is given.
stop_result <- function(code, message = NULL, call = sys.call(-1L), extra = NULL,
                        fields = list()) {
  if (is.null(message))
    message <- .Call(C_regfit_r_strerror, as.integer(code))
  name <- if (code %in% seq_along(result_classes)) result_classes[code]
  stop(structure(class = c(name, extra, "regfit_error", "error", "condition"),
                 c(list(message = message, call = call, code = as.integer(code)), fields)))
}

# Signals an error in an argument, in the call of the user's function.
stop_argument <- function(..., call = sys.call(-1L)) {
  stop(structure(class = c("regfit_argument_error", "error", "condition"),
                 list(message = paste0(...), call = call)))
}

# Signals a value that is not a number, as the library's code 14 would:
# classes c("regfit_not_finite", "regfit_argument_error", "regfit_error",
# "error", "condition"), with the argument ("x", "y", "w", "C", "d" or
# "offset"), the row and column (from 1, NA where none) and the value.
stop_not_finite <- function(message, argument, row, column, value, call = sys.call(-1L)) {
  stop_result(REGFIT_NOT_FINITE, message, call, extra = "regfit_argument_error",
              fields = list(argument = argument, row = as.integer(row),
                            column = as.integer(column), value = value, bound = 0))
}

# Stops unless code is REGFIT_OK.
check_result <- function(code, call = sys.call(-1L)) {
  if (code != REGFIT_OK)
    stop_result(code, call = call)
  invisible()
}

# Warns that a fit has no residual degrees of freedom: classes
# c("regfit_nonpositive_df", "regfit_warning", "warning", "condition").
warn_nonpositive_df <- function(df, nc, call) {
  warning(structure(class = c("regfit_nonpositive_df", "regfit_warning", "warning",
                              "condition"),
                    list(message = paste0(
                      "the residual degrees of freedom, the weight total less the free ",
                      "parameters (", if (nc > 0L) "W - npr + nc" else "W - npr", " = ",
                      format(df), "), are not positive, to the rounding of the weight ",
                      "total: standard errors, intervals and tests are NaN"),
                      call = call, df = df)))
}

# The version of the library compiled into the package.
regfit_library_version <- function() .Call(C_regfit_r_version)
