# The data files of the report program fitreport: read with the program's
# own reader (its values and its messages), written with every value in
# enough digits to read back the same.

read_fitreport <- function(path) {
  if (is.raw(path)) {
    source <- path
  } else {
    if (!is.character(path) || length(path) != 1L || is.na(path))
      stop_argument("'path' must be one file name (or a raw vector of the file's bytes)")
    source <- path.expand(path)
  }
  r <- .Call(C_regfit_r_read_problem, source)
  if (r$code != REGFIT_OK)
    stop_result(r$code, r$message)
  if (r$data_left)
    warning("the file holds data beyond what its counts call for: ",
            "the counts of its header may be wrong", call. = FALSE)
  structure(class = "fitreport_problem",
            r[c("npt", "npr", "nc", "w", "y", "x", "C", "d", "data_left")])
}

print.fitreport_problem <- function(x, ...) {
  cat("fitreport problem: npt = ", x$npt, ", npr = ", x$npr, ", nc = ", x$nc,
      if (x$data_left) " (the file holds more data)", "\n", sep = "")
  invisible(x)
}

write_fitreport <- function(path, x, y, w = NULL, C = NULL, d = NULL) {
  if (!is.character(path) || length(path) != 1L || is.na(path))
    stop_argument("'path' must be one file name")
  if (inherits(x, "regfit")) {
    if (!missing(y) || !is.null(w) || !is.null(C) || !is.null(d))
      stop_argument("a fit holds its own problem: give no 'y', 'w', 'C' or 'd' with it")
    # The problem the library fitted: the columns not aliased, the
    # observations less their offset.
    fitted <- !x$aliased
    problem <- list(x = x$x[, fitted, drop = FALSE],
                    y = if (is.null(x$offset)) x$y else x$y - x$offset, w = x$weights,
                    C = x$constraints$C[, fitted, drop = FALSE], d = x$constraints$d)
  } else if (inherits(x, "fitreport_problem")) {
    if (!missing(y) || !is.null(w) || !is.null(C) || !is.null(d))
      stop_argument("a problem holds its own data: give no 'y', 'w', 'C' or 'd' with it")
    problem <- unclass(x)[c("x", "y", "w", "C", "d")]
  } else {
    call <- sys.call()
    x <- design_matrix(x, call)
    names <- colnames(x)
    if (is.null(names))
      names <- if (ncol(x)) paste0("x", seq_len(ncol(x))) else character()
    if (missing(y))
      stop_argument("'y' is missing")
    problem <- list(x = x, y = observations(y, nrow(x), call),
                    w = frequency_weights(w, nrow(x), call))
    finite_problem(problem$x, problem$y, problem$w, call)
    problem[c("C", "d")] <- constraint_system(C, d, names, call)
  }
  lines <- problem_lines(problem$x, problem$y, problem$w, problem$C, problem$d)
  con <- file(path, "wb")
  on.exit(close(con))
  writeLines(lines, con, sep = "\n", useBytes = TRUE)
  invisible(path)
}

# Stops, as a fit would, at the first value of the design, observations or
# weights that is not finite, looked for in the diagnosis's order: the
# first row whose weight or regressors hold one, the weight first; then the
# first observation.  (A fit needs no such scan: the library's diagnosis
# makes it only where the results are not finite.)
finite_problem <- function(x, y, w, call) {
  bad <- !is.finite(x)
  if (!is.null(w))
    bad <- cbind(!is.finite(w), bad)
  rows <- which(rowSums(bad) > 0L)
  g <- list(code = REGFIT_NOT_FINITE, factored = FALSE, argument = 0L, row = -1L,
            column = -1L, value = 0, bound = 0)
  if (length(rows)) {
    k <- rows[1L]
    j <- which(bad[k, ])[1L] - !is.null(w)
    g[c("argument", "row", "column", "value")] <-
      if (j == 0L) list(REGFIT_ARG_W, k - 1L, -1L, w[k])
      else list(REGFIT_ARG_X, k - 1L, j - 1L, x[k, j])
  } else if (length(k <- which(!is.finite(y)))) {
    g[c("argument", "row", "value")] <- list(REGFIT_ARG_Y, k[1L] - 1L, y[k[1L]])
  } else {
    return(invisible())
  }
  stop_diagnosis(list(code = REGFIT_NOT_FINITE, diagnosis = g), x, y, y, w, NULL,
                 seq_len(ncol(x)), call)
}

# The lines of a data file: the header, one line per observation (w, y, the
# regressors) and per constraint (d, the coefficients).  Every value is
# written in 17 significant digits, which read back as the same double.
problem_lines <- function(x, y, w, C, d) {
  npt <- nrow(x)
  if (is.null(w))
    w <- rep(1, npt)
  number <- function(v) {
    if (anyNA(v) && any(is.na(v) & !is.nan(v)))
      stop_argument("a value to write is NA, which the program cannot read")
    s <- sprintf("%.17g", v)
    s[is.nan(v)] <- "nan"
    s[v == Inf & !is.na(v)] <- "inf"
    s[v == -Inf & !is.na(v)] <- "-inf"
    s
  }
  rows <- function(m) {  # one line per row of m
    if (!nrow(m)) return(character())
    cells <- matrix(number(m), nrow(m))
    do.call(paste, c(lapply(seq_len(ncol(cells)), function(j) cells[, j]), sep = " "))
  }
  c(paste(npt, ncol(x), nrow(C)), rows(cbind(w, y, x)), rows(cbind(d, C)))
}
