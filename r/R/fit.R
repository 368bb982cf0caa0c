# The fit on matrices: the arguments checked, the library called (again
# without each column that its diagnosis finds aliased), the result as an
# object of class "regfit".

regfit.fit <- function(x, y, w = NULL, C = NULL, d = NULL,
                       weight_type = c("frequency", "inverse_variance")) {
  call <- match.call()
  weight_type <- weight_kind(weight_type, call)
  x <- design_matrix(x, call)
  names <- colnames(x)
  if (is.null(names))
    names <- if (ncol(x)) paste0("x", seq_len(ncol(x))) else character()
  y <- observations(y, nrow(x), call)
  w <- frequency_weights(w, nrow(x), call)
  system <- constraint_system(C, d, names, call)
  fit <- fit_system(x, y, w, system, names, call, weight_type = weight_type)
  fit$call <- call
  fit
}

# The meaning of the weights: "frequency" (the library's: a weight of 2 is
# two observations) or "inverse_variance" (lm's: the variance of an
# observation is sigma^2 / w).
weight_kind <- function(weight_type, call) {
  kinds <- c("frequency", "inverse_variance")
  if (!is.character(weight_type) || length(weight_type) < 1L || anyNA(weight_type) ||
      !weight_type[1L] %in% kinds || length(weight_type) > 1L && !identical(weight_type, kinds))
    stop_argument("'weight_type' must be \"frequency\" or \"inverse_variance\"", call = call)
  weight_type[1L]
}

# Inverse-variance weights as the library takes them, by the documented
# recipe: scaled to sum to the number of observations, those of weight 0
# left out of the count as lm leaves them out, w n / W; every variance of
# the library is then lm's, and its s2 that of an observation of weight
# W / n, so that an observation of weight 1 has the variance s2 W / n.
# Result: list(w, the library's weights; n, the observations counted).
inverse_variance_weights <- function(w, npt, call) {
  if (is.null(w))
    w <- rep(1, npt)
  n <- sum(w > 0)
  total <- sum(w)
  if (!(n > 0) || !is.finite(total))
    stop_argument(if (!is.finite(total)) "the inverse-variance weights sum to " else
                  "the inverse-variance weights are all 0: nothing is observed",
                  if (!is.finite(total)) paste0(total, ": scale them"), call = call)
  list(w = w * (n / total), n = n)
}

# The design as a double matrix.  Its values are checked by the library's
# diagnosis of the fit, which scans them only where the results are not
# finite.
design_matrix <- function(x, call) {
  if (!is.matrix(x) || !(is.numeric(x) || is.logical(x)))
    stop_argument("'x' must be a numeric matrix, not ",
                  if (is.matrix(x)) paste(typeof(x), "matrix") else class(x)[1L], call = call)
  if (!is.double(x))
    storage.mode(x) <- "double"
  x
}

# "row K", with its name where the rows have names other than their numbers.
row_label <- function(x, k) {
  name <- if (is.matrix(x)) rownames(x)[k] else names(x)[k]
  if (is.null(name) || identical(name, as.character(k))) sprintf("row %d", k)
  else sprintf('row %d ("%s")', k, name)
}

# The observations as a double vector; their values are the diagnosis's to
# check, as the design's are.
observations <- function(y, npt, call) {
  if (is.matrix(y) && ncol(y) == 1L)
    y <- drop(y)
  if (!(is.numeric(y) || is.logical(y)) || !is.null(dim(y)))
    stop_argument("'y' must be a numeric vector", call = call)
  if (length(y) != npt)
    stop_argument("'y' has ", length(y), " values for ", npt, " rows of 'x'", call = call)
  if (!is.double(y))
    y <- as.double(y)
  y
}

# Frequency weights: NULL (all 1) or npt values, none negative.  The
# library uses them as they are, so R looks for a negative one; one that is
# not a number the diagnosis finds.  label(k) names the row k in a message.
frequency_weights <- function(w, npt, call, label = function(k) row_label(w, k)) {
  if (is.null(w))
    return(NULL)
  if (!(is.numeric(w) || is.logical(w)) || !is.null(dim(w)) && length(dim(w)) > 1L &&
      min(dim(w)) > 1L)
    stop_argument("'weights' must be a numeric vector", call = call)
  if (length(w) != npt)
    stop_argument("'weights' has ", length(w), " values for ", npt, " observations",
                  call = call)
  w <- as.vector(w)
  if (!is.double(w))
    w <- as.double(w)
  k <- .Call(C_regfit_r_first_negative, w)
  if (k > 0)
    stop_argument("the weight is ", w[k], " in ", label(k),
                  ": weights must not be negative", call = call)
  w
}

# The fit of y (less the offset, where there is one) on x with the weights
# w (NULL for all 1) under the constraints system, its aliased columns
# left out (fit_columns).
fit_system <- function(x, y, w, system, names, call, offset = NULL,
                       weight_type = "frequency") {
  given <- w
  scaled <- NULL
  if (weight_type == "inverse_variance") {
    scaled <- inverse_variance_weights(w, nrow(x), call)
    w <- scaled$w
  }
  check_order(ncol(x), nrow(system$C), call)
  z <- if (is.null(offset)) y else y - offset
  found <- fit_columns(ncol(x), system, names, call,
                       function(kept) library_fit(x, z, w, system, kept),
                       function(r, kept) stop_diagnosis(r, x, y, z, w, system, kept, call))
  fit <- fit_object(found$r, x, z, w, system, names, found$kept, call)
  finish_fit(fit, y, given, scaled, offset, weight_type, call)
}

# The order npr + nc of the bordered matrix within an int, as the C
# interface counts it.
check_order <- function(npr, nc, call) {
  if (as.double(npr) + nc > .Machine$integer.max)
    stop_result(REGFIT_TOO_LARGE, call = call)
  invisible()
}

# The fit of the columns of the design under the constraints system by
# fit(kept), kept the columns fitted, from 1; its result is the C
# interface's (list(code, diagnosis, par, factors, ...)).  Where the
# diagnosis finds a column that is, to rounding, a combination of the
# columns before it (or an exact zero pivot there), that column is aliased,
# as lm aliases it: its coefficient is NA, and the library fits the columns
# left, again, until the fit passes.  A constraint on an aliased
# coefficient cannot be kept; every other finding is signalled by
# stop_found(r, kept).  Result: list(r, the passing fit; kept).
fit_columns <- function(npr, system, names, call, fit, stop_found) {
  kept <- seq_len(npr)
  repeat {
    r <- fit(kept)
    if (r$code == REGFIT_OK)
      break
    j <- aliased_column(r)
    if (is.na(j))
      stop_found(r, kept)
    column <- kept[j]
    used <- unname(which(system$C[, column] != 0))
    if (length(used))
      stop_aliased_constraint(r, system, used[1L], column, call)
    if (length(kept) == 1L)
      stop_result(REGFIT_DEPENDENT_COLUMN, sprintf(paste0(
        "every column of the design is aliased: the last left, \"%s\", is zero to ",
        "rounding in the weighted design, and nothing is left to fit"), names[column]),
        call = call, fields = diagnosis_fields(r$diagnosis, column = column))
    kept <- kept[-j]
  }
  list(r = r, kept = kept)
}

# The fit object of fit_object completed: its weights' meaning, the
# coefficients the constraints fix, lm's figures of inverse-variance
# weights (given the weights as given, scaled those of
# inverse_variance_weights), the offset, and the warning of a fit without
# residual degrees of freedom.
finish_fit <- function(fit, y, given, scaled, offset, weight_type, call) {
  fit$weight_type <- weight_type
  fit$fixed <- fixed_by_constraints(fit)
  if (weight_type == "inverse_variance") {
    # lm's figures of inverse-variance weights: the weights as given, the
    # observations counted, the residual degrees of freedom of that count.
    fit$library_weights <- scaled$w
    fit$weights <- given
    fit$nobs <- scaled$n
    fit$df.residual <- scaled$n - fit$npr + fit$nc
  }
  if (!is.null(offset)) {
    fit$fitted.values <- fit$fitted.values + offset
    fit$offset <- offset
    fit$y <- y
  }
  if (!df_positive(fit))
    warn_nonpositive_df(fit$df.residual, fit$nc, call)
  fit
}

# The library's fit of the columns kept of x, as the C interface leaves it
# (list(code, diagnosis, par, factors, residuals, fitted, s2, sumw)),
# whatever its diagnosis says.
library_fit <- function(x, y, w, system, kept = seq_len(ncol(x))) {
  if (length(kept) < ncol(x))
    x <- x[, kept, drop = FALSE]
  C <- system$C[, kept, drop = FALSE]
  .Call(C_regfit_r_fit, x, c(nrow(x), ncol(x), nrow(C)), y, w, C, system$d)
}

# The column, among those fitted and from 1, that the diagnosis finds to be
# a combination of the columns before it, or NA: a dependent column, or an
# exact zero pivot of the design.
aliased_column <- function(r) {
  g <- r$diagnosis
  if (is.null(g) || g$column < 0L)
    return(NA_integer_)
  if (g$code %in% c(REGFIT_DEPENDENT_COLUMN, REGFIT_SINGULAR)) g$column + 1L else NA_integer_
}

# The fields of an error from a diagnosis: its row from 1 (NA where none;
# an integer, but a double beyond R's integers, which the rows of a fit in
# chunks may be), the column of the design given (NA where none), its value
# and bound.
diagnosis_fields <- function(g, column = NA_integer_) {
  list(argument = if (g$argument > 0L) argument_names[g$argument] else NA_character_,
       row = row_from_one(g$row), column = as.integer(column),
       value = g$value, bound = g$bound)
}

# An index from 0 of the C interface (-1 for none; a double beyond R's
# integers) from 1.
row_from_one <- function(row) {
  if (row < 0) NA_integer_
  else if (row < .Machine$integer.max) as.integer(row) + 1L
  else row + 1
}

# 'constraint Q', with its equation or row name where it has one.
constraint_label <- function(C, q) {
  if (is.null(rownames(C)) || is.na(rownames(C)[q])) sprintf("constraint %d", q)
  else sprintf('constraint %d ("%s")', q, rownames(C)[q])
}

# The name of column j of x in a message: quoted where the columns have
# names, else its number.
column_label <- function(x, j) {
  if (is.null(colnames(x))) as.character(j) else sprintf('"%s"', colnames(x)[j])
}

# Signals what the diagnosis found where it is no aliased column: a value
# that is not a number (REGFIT_NOT_FINITE), an exact zero pivot of the
# constraints (REGFIT_SINGULAR), a dependent constraint, one not met, or an
# overflow.
stop_diagnosis <- function(r, x, y, z, w, system, kept, call) {
  g <- r$diagnosis
  if (is.null(g))
    stop_result(r$code, call = call)
  column <- if (g$column >= 0L) kept[g$column + 1L] else NA_integer_
  fields <- diagnosis_fields(g, column)
  k <- row_from_one(g$row)
  constraint <- if (g$row >= 0L && g$argument %in% c(0L, REGFIT_ARG_C, REGFIT_ARG_D))
                  constraint_label(system$C, k)
  if (g$code == REGFIT_NOT_FINITE) {
    rows <- if (is.null(rownames(x))) y else x  # the one with the observations' names
    message <- switch(
      argument_names[g$argument],
      x = paste0("the regressor ", column_label(x, column), " is ", x[k, column], " in ",
                 row_label(rows, k), ": regressors must be finite"),
      y = if (is.finite(y[k]))
            paste0("the observation less its offset is ", z[k], " in ", row_label(rows, k),
                   ": it must be finite")
          else paste0("the observation is ", y[k], " in ", row_label(rows, k),
                      ": observations must be finite"),
      w = paste0("the weight is ", w[k], " in ", row_label(w, k),
                 ": weights must be finite"),
      C = paste0(constraint, " has the coefficient ", g$value, " for ",
                 colnames(system$C)[column], ": constraints must be finite"),
      d = paste0(constraint, " has the value ", g$value, ": constraints must be finite"))
    stop_result(REGFIT_NOT_FINITE, message, call, extra = "regfit_argument_error",
                fields = fields)
  }
  if (g$code == REGFIT_ARITHMETIC_OVERFLOW)
    stop_result(REGFIT_ARITHMETIC_OVERFLOW, paste0(
      if (g$column >= 0L) paste0("the regressor ", column_label(x, column))
      else constraint,
      " has a pivot, estimate or multiplier of ", g$value, " from data that are all ",
      "finite: the weighted products overflowed (values near the largest double); ",
      "scale the data"), call, fields = fields)
  message <- if (g$code == REGFIT_SINGULAR)
    paste0(constraint, " gives an exact zero pivot: it is a combination of the ",
           "constraints before it (the same row again, for one), and the constraints ",
           "are redundant or inconsistent")
  else if (g$code == REGFIT_DEPENDENT_CONSTRAINT)
    paste0(constraint, " is, to rounding, a combination of ",
           if (k == 2L) "constraint 1" else sprintf("constraints 1 to %d", k - 1L),
           " (its pivot ", format(g$value), " is within the rounding bound ",
           format(g$bound), "): the constraints are redundant or inconsistent")
  else if (g$code == REGFIT_CONSTRAINT_NOT_MET)
    paste0("the estimates miss ", constraint, " by ", format(g$value),
           " (C b - d), beyond the rounding bound ", format(g$bound),
           " of the solve: the constraints are inconsistent, or too nearly dependent ",
           "to be met")
  if (is.null(message))
    stop_result(g$code, call = call, fields = fields)
  stop_result(g$code, message, call, extra = "regfit_constraint_error", fields = fields)
}

# Signals a constraint q on the coefficient of an aliased column, which
# cannot be kept: classes c("regfit_aliased_constraint",
# "regfit_constraint_error", "regfit_dependent_column", "regfit_error",
# ...), code REGFIT_DEPENDENT_COLUMN whether the column is dependent
# exactly (an exact zero pivot, the library's REGFIT_SINGULAR) or to
# rounding.
stop_aliased_constraint <- function(r, system, q, column, call) {
  C <- system$C
  message <- paste0(constraint_label(C, q), " has the coefficient ", format(C[q, column]),
                    " for \"", colnames(C)[column], "\", which is aliased (its column is, ",
                    "to rounding, a combination of the columns before it): the constraint ",
                    "cannot be kept; leave out the column or the constraint")
  fields <- diagnosis_fields(r$diagnosis, column)
  fields$row <- q
  stop(structure(class = c("regfit_aliased_constraint", "regfit_constraint_error",
                           result_classes[REGFIT_DEPENDENT_COLUMN], "regfit_error", "error",
                           "condition"),
                 c(list(message = message, call = call, code = REGFIT_DEPENDENT_COLUMN),
                   fields)))
}

# The names of the figures of regfit_statistics, by REGFIT_STAT_* (0 to
# REGFIT_NSTATS - 1).
statistic_names <- c("ss", "rsq", "reg.ms", "F", "res.ms", "res.stdev")

# The object of class "regfit" of the library's fit r of the columns kept
# of x, y the observations fitted, the coefficients of the others NA.
fit_object <- function(r, x, y, w, system, names, kept = seq_len(ncol(x)),
                       call = sys.call(-1L)) {
  npr <- length(kept)
  nc <- nrow(system$C)
  coefficients <- setNames(rep(NA_real_, ncol(x)), names)
  coefficients[kept] <- r$par[seq_len(npr)]
  labels <- rownames(system$C)
  multipliers <- r$par[npr + seq_len(nc)]
  if (!is.null(labels))
    names(multipliers) <- labels
  residuals <- r$residuals
  fitted <- r$fitted
  if (!is.null(rownames(x))) {
    names(residuals) <- rownames(x)
    names(fitted) <- rownames(x)
  } else if (!is.null(names(y))) {
    names(residuals) <- names(y)
    names(fitted) <- names(y)
  }
  stats <- .Call(C_regfit_r_statistics, y, w, npr, r$s2, r$sumw)
  check_result(stats$code, call)
  structure(class = "regfit", list(
    coefficients = coefficients,
    aliased = setNames(!seq_len(ncol(x)) %in% kept, names),
    residuals = residuals,
    fitted.values = fitted,
    weights = w,
    s2 = r$s2,
    sumw = r$sumw,
    df.residual = r$sumw - npr + nc,
    multipliers = multipliers,
    constraints = system,
    weight_type = "frequency",
    statistics = setNames(stats$stats, statistic_names),
    npr = npr,
    nc = nc,
    par = r$par,
    factors = r$factors,
    x = x,
    y = y))
}

# Which coefficients the constraints fix (b_j = 2, or b_j = b_k with b_k
# fixed), named like the coefficients, FALSE for an aliased one: the
# library's regfit_fixed_parameters, their variance under the constraints
# within its rounding bound of 0.  Such a coefficient has no test and an
# interval of no width.
fixed_by_constraints <- function(object) {
  fixed <- setNames(logical(length(object$coefficients)), names(object$coefficients))
  if (object$nc == 0L)
    return(fixed)
  r <- .Call(C_regfit_r_fixed_parameters, c(object$npr, object$nc), object$par,
             object$factors)
  check_result(r$code)
  fixed[!object$aliased] <- r$fixed
  fixed
}

# The fixed coefficients of a fit, those of fit_object alone (which has
# not asked) none.
fixed_coefficients <- function(object) {
  if (is.null(object$fixed)) fixed_by_constraints(object) else object$fixed
}

# The weights the library fitted with (the inverse-variance weights
# scaled), NULL for all 1.
library_weights <- function(object) {
  if (is.null(object$library_weights)) object$weights else object$library_weights
}

# Whether the residual degrees of freedom W - npr + nc of a fit are
# positive beyond the rounding of its weight total W: a sum of npt weights,
# none negative, is within (npt - 1) 2^-53 W of the exact sum of their
# values, and the subtractions of npr and nc from a W that near them are
# exact; degrees of freedom within npt 2^-53 W of zero count as none.
df_positive <- function(object) {
  isTRUE(object$df.residual > nrow(object$x) * 2^-53 * object$sumw)
}

# The s2 of the variances: NaN without residual degrees of freedom, so that
# every variance, standard error and interval is NaN.
variance_scale <- function(object) if (df_positive(object)) object$s2 else NaN

# The degrees of freedom of t and F, NaN where there are none.
inference_df <- function(object) if (df_positive(object)) object$df.residual else NaN
