# The fit on matrices: the arguments checked, the library called, the
# result as an object of class "regfit".

regfit.fit <- function(x, y, w = NULL, C = NULL, d = NULL) {
  call <- match.call()
  x <- design_matrix(x, call)
  names <- colnames(x)
  if (is.null(names))
    names <- if (ncol(x)) paste0("x", seq_len(ncol(x))) else character()
  y <- observations(y, nrow(x), call)
  w <- frequency_weights(w, nrow(x), call)
  system <- constraint_system(C, d, names, call)
  fit <- fit_system(x, y, w, system, names, call)
  fit$call <- call
  fit
}

# The design as a double matrix.  Its values are checked by the fit, in a
# pass it makes anyway, or by finite_design.
design_matrix <- function(x, call) {
  if (!is.matrix(x) || !(is.numeric(x) || is.logical(x)))
    stop_argument("'x' must be a numeric matrix, not ",
                  if (is.matrix(x)) paste(typeof(x), "matrix") else class(x)[1L], call = call)
  if (!is.double(x))
    storage.mode(x) <- "double"
  x
}

# Stops, naming the first row with a value that is not finite, unless every
# value of the design is finite.
finite_design <- function(x, call) {
  if (.Call(C_regfit_r_first_bad, x, FALSE) == 0)
    return(invisible(x))
  bad <- which(!is.finite(x), arr.ind = TRUE)
  at <- bad[which.min(bad[, 1L]), ]
  column <- if (is.null(colnames(x))) at[[2L]] else sprintf('"%s"', colnames(x)[at[[2L]]])
  stop_argument("the regressor ", column, " is ", x[at[[1L]], at[[2L]]], " in ",
                row_label(x, at[[1L]]), ": regressors must be finite", call = call)
}

# "row K", with its name where the rows have names other than their numbers.
row_label <- function(x, k) {
  name <- if (is.matrix(x)) rownames(x)[k] else names(x)[k]
  if (is.null(name) || identical(name, as.character(k))) sprintf("row %d", k)
  else sprintf('row %d ("%s")', k, name)
}

observations <- function(y, npt, call) {
  if (is.matrix(y) && ncol(y) == 1L)
    y <- drop(y)
  if (!(is.numeric(y) || is.logical(y)) || !is.null(dim(y)))
    stop_argument("'y' must be a numeric vector", call = call)
  if (length(y) != npt)
    stop_argument("'y' has ", length(y), " values for ", npt, " rows of 'x'", call = call)
  if (!is.double(y))
    y <- as.double(y)
  k <- .Call(C_regfit_r_first_bad, y, FALSE)
  if (k > 0) {
    stop_argument("the observation is ", y[k], " in ", row_label(y, k),
                  ": observations must be finite", call = call)
  }
  y
}

# Frequency weights: NULL (all 1) or npt finite values, none negative.
frequency_weights <- function(w, npt, call) {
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
  k <- .Call(C_regfit_r_first_bad, w, TRUE)
  if (k > 0)
    stop_argument("the weight is ", w[k], " in ", row_label(w, k), ": weights must ",
                  if (is.finite(w[k])) "not be negative" else "be finite", call = call)
  w
}

# The fit of y on x with the weights w (NULL for all 1) under the
# constraints system: the library's results with the coefficient names.
fit_system <- function(x, y, w, system, names, call) {
  npt <- nrow(x)
  npr <- ncol(x)
  nc <- nrow(system$C)
  if (as.double(npr) + nc > .Machine$integer.max)
    stop_result(10L, call = call)
  r <- .Call(C_regfit_r_fit, x, c(npt, npr, nc), y, w, system$C, system$d)
  if (!r$finite)
    finite_design(x, call)
  check_result(r$code, call)
  coefficients <- setNames(r$par[seq_len(npr)], names)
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
    residuals = residuals,
    fitted.values = fitted,
    weights = w,
    s2 = r$s2,
    sumw = r$sumw,
    df.residual = r$sumw - npr + nc,
    multipliers = multipliers,
    constraints = system,
    statistics = setNames(stats$stats, c("ss", "rsq", "reg.ms", "F", "res.ms", "res.stdev")),
    npr = npr,
    nc = nc,
    par = r$par,
    factors = r$factors,
    x = x,
    y = y))
}
