# The golden files of the bindings, made from the C++ library by the
# project's tools/golden_hex and copied here with each problem's data file
# (r/copy-sources): NAME.hex holds one named value a line, NAME.dat the
# problem.

golden_dir <- function() test_path("golden")

golden_names <- function() {
  sub("[.]hex$", "", list.files(golden_dir(), pattern = "[.]hex$"))
}

# list(counts = c(npt, npr, nc, data_left, result) as integers, values =
# the named hex strings of the fit).
read_golden <- function(name) {
  lines <- readLines(file.path(golden_dir(), paste0(name, ".hex")))
  fields <- regmatches(lines, regexpr(" ", lines), invert = TRUE)
  key <- vapply(fields, `[`, "", 1L)
  value <- vapply(fields, `[`, "", 2L)
  counts <- c("npt", "npr", "nc", "data_left", "result")
  list(counts = setNames(as.integer(value[match(counts, key)]), counts),
       values = setNames(value, key)[!key %in% c("source", counts)])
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
# functions: the named hex strings.
fit_values <- function(fit) {
  s <- summary(fit)
  se_constrained <- if (fit$nc > 0L) s$constrained[, "Std. Error"]
                    else sqrt(regfit:::coefficient_variances(fit, "constrained"))
  rows <- regfit:::prediction(fit, fit$x, "unconstrained")
  rows_constrained <- regfit:::prediction(fit, fit$x, "constrained")
  c(indexed("estimate", coef(fit)), indexed("multiplier", fit$multipliers),
    s2 = hex_of(fit$s2), sumw = hex_of(fit$sumw),
    indexed("se", s$coefficients[, "Std. Error"]), indexed("se_constrained", se_constrained),
    entries("cov", vcov(fit)), entries("cov_constrained", vcov(fit, "constrained")),
    ss = hex_of(s$ss), rsq = hex_of(s$r.squared), reg_ms = hex_of(s$reg.ms),
    f = hex_of(s$fstatistic[["value"]]), res_ms = hex_of(s$s2), res_stdev = hex_of(s$sigma),
    indexed("resid", residuals(fit)), indexed("fitted", fitted(fit)),
    indexed("var", rows$var), indexed("var_constrained", rows_constrained$var))
}
