# The package's conditions: the library's result codes as classed errors,
# and the errors of arguments that R checks itself.

# The class of each result code of the C interface, by code (1 to 13).
result_classes <- c("regfit_singular", "regfit_negative_nc", "regfit_nonpositive_npr",
                    "regfit_too_few_observations", "regfit_too_many_constraints",
                    "regfit_bad_layout", "regfit_bad_leading_dimension",
                    "regfit_bad_argument", "regfit_null_array", "regfit_too_large",
                    "regfit_no_memory", "regfit_cannot_open", "regfit_bad_file")

# Signals the error of a result code: classes c("regfit_<name>",
# "regfit_error", "error", "condition"), the code in $code, the message the
# library's sentence unless one is given.
stop_result <- function(code, message = NULL, call = sys.call(-1L)) {
  if (is.null(message))
    message <- .Call(C_regfit_r_strerror, as.integer(code))
  name <- if (code >= 1L && code <= length(result_classes)) result_classes[code]
  stop(structure(class = c(name, "regfit_error", "error", "condition"),
                 list(message = message, call = call, code = as.integer(code))))
}

# Signals an error in an argument, in the call of the user's function.
stop_argument <- function(..., call = sys.call(-1L)) {
  stop(structure(class = c("regfit_argument_error", "error", "condition"),
                 list(message = paste0(...), call = call)))
}

# Stops unless code is REGFIT_OK (0).
check_result <- function(code, call = sys.call(-1L)) {
  if (code != 0L)
    stop_result(code, call = call)
  invisible()
}

# The version of the library compiled into the package.
regfit_library_version <- function() .Call(C_regfit_r_version)
