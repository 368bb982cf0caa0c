# The golden files of the bindings, made from the C++ library by the
# project's tools/golden_hex and copied here with each problem's data file
# (r/copy-sources): NAME.hex holds one named value a line, NAME.dat the
# problem.

golden_dir <- function() test_path("golden")

golden_names <- function() {
  sub("[.]hex$", "", list.files(golden_dir(), pattern = "[.]hex$"))
}

# list(counts = c(npt, npr, nc, data_left, result, code) as integers,
# diagnosis = NULL or list(argument, row, column as integers, value and
# bound as hex strings) where the code is 1 or one of the diagnosis,
# values = the named hex strings of the fit's figures).
read_golden <- function(name) {
  lines <- readLines(file.path(golden_dir(), paste0(name, ".hex")))
  fields <- regmatches(lines, regexpr(" ", lines), invert = TRUE)
  key <- vapply(fields, `[`, "", 1L)
  value <- setNames(vapply(fields, `[`, "", 2L), key)
  counts <- c("npt", "npr", "nc", "data_left", "result", "code")
  found <- c("argument", "row", "column", "value", "bound")
  list(counts = setNames(as.integer(value[counts]), counts),
       diagnosis = if ("argument" %in% key)
                     c(lapply(value[found[1:3]], as.integer), as.list(value[found[4:5]])),
       values = value[!key %in% c("source", counts, found)])
}

# Whether a golden fit has no residual degrees of freedom, as the package
# documents it: W - npr + nc within npt 2^-53 W of zero, or below it.
no_residual_df <- function(golden) {
  n <- golden$counts
  sumw <- double_of_hex(golden$values[["sumw"]])
  !isTRUE(sumw - n[["npr"]] + n[["nc"]] > n[["npt"]] * 2^-53 * sumw)
}

# The golden values as R gives them: where the fit has no residual degrees
# of freedom, every figure scaled by s is NaN.
expected_values <- function(golden) {
  values <- golden$values
  if (no_residual_df(golden))
    values[grepl("^(se|se_constrained|cov|cov_constrained|var|var_constrained)\\[|^(f|res_stdev)$",
                 names(values))] <- "nan"
  values
}

golden_problem <- function(name) {
  path <- file.path(golden_dir(), paste0(name, ".dat"))
  withCallingHandlers(read_fitreport(path), warning = function(w) {
    if (grepl("beyond what its counts call for", conditionMessage(w)))
      invokeRestart("muffleWarning")
  })
}

# NAME[i] for i from 0, as the golden files number them.
indexed <- function(name, v) setNames(hex_of(v), sprintf("%s[%d]", name, seq_along(v) - 1L))

entries <- function(name, m) {
  i <- rep(seq_len(nrow(m)) - 1L, ncol(m))
  j <- rep(seq_len(ncol(m)) - 1L, each = nrow(m))
  setNames(hex_of(m), sprintf("%s[%d][%d]", name, i, j))
}

# Every figure the golden files hold, of a fit, through the package's own
# functions: the named hex strings.  Of a fit with aliased coefficients,
# those of the coefficients fitted, which are then the figures of the fit
# of the columns left.
fit_values <- function(fit) {
  s <- summary(fit)
  # The library's standard errors under the constraints, as it gives them
  # (a fixed coefficient's rounding left, where the summary shows 0).
  units <- diag(length(fit$aliased))[!fit$aliased, , drop = FALSE]
  se_constrained <- sqrt(pmax(regfit:::prediction(fit, units, "constrained")$var, 0))
  rows <- regfit:::prediction(fit, fit$x, "unconstrained")
  rows_constrained <- regfit:::prediction(fit, fit$x, "constrained")
  c(indexed("estimate", coef(fit)[!fit$aliased]), indexed("multiplier", fit$multipliers),
    s2 = hex_of(fit$s2), sumw = hex_of(fit$sumw),
    indexed("se", s$unconstrained[, "Std. Error"]), indexed("se_constrained", se_constrained),
    entries("cov", vcov(fit, "unconstrained", complete = FALSE)),
    entries("cov_constrained", regfit:::library_covariance(fit, "constrained")),
    ss = hex_of(s$ss), rsq = hex_of(s$r.squared.uncentred), reg_ms = hex_of(s$reg.ms),
    f = hex_of(s$fstatistic.uncentred[["value"]]), res_ms = hex_of(s$s2), res_stdev = hex_of(s$sigma),
    indexed("resid", residuals(fit)), indexed("fitted", fitted(fit)),
    indexed("var", rows$var), indexed("var_constrained", rows_constrained$var))
}

# The library's fit of a problem as the package passes it, whatever its
# diagnosis says: list(r, the C interface's results with the diagnosis;
# fit, the object of class "regfit" made of them), the figures that
# fitreport prints for the problem, also where R refuses the fit.
library_problem_fit <- function(p) {
  system <- list(C = p$C, d = p$d)
  r <- regfit:::library_fit(p$x, p$y, p$w, system)
  list(r = r, fit = regfit:::fit_object(r, p$x, p$y, p$w, system,
                                         paste0("x", seq_len(ncol(p$x)))))
}
