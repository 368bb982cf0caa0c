# The methods R users expect of a fit: its coefficients, variances,
# residuals of lm's types and fitted values, counts, residual scale,
# design and formula.

print.regfit <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  cat("\nCall:\n", paste(deparse(x$call), sep = "\n", collapse = "\n"), "\n\n", sep = "")
  if (x$nc > 0L) {
    cat("Constraints:\n")
    print_constraints(x$constraints, digits)
    cat("\n")
  }
  cat("Coefficients:\n")
  print.default(format(x$coefficients, digits = digits), print.gap = 2L, quote = FALSE)
  cat("\n")
  invisible(x)
}

# Each constraint as an equation, its coefficients and value in the digits
# given: "x1 - 2*x2 = 3".
print_constraints <- function(system, digits) {
  C <- system$C
  lines <- vapply(seq_len(nrow(C)), function(q) {
    row <- C[q, ]
    used <- which(row != 0)
    size <- abs(row[used])
    terms <- ifelse(size == 1, colnames(C)[used],
                    paste0(format(size, digits = digits, trim = TRUE), "*", colnames(C)[used]))
    signs <- ifelse(row[used] < 0, "- ", "+ ")
    signs[1L] <- if (row[used[1L]] < 0) "-" else ""
    paste(paste0(signs, terms, collapse = " "), "=", format(system$d[q], digits = digits))
  }, "")
  cat(paste0("  ", lines, collapse = "\n"), "\n", sep = "")
}

coef.regfit <- function(object, ...) object$coefficients

# The variance kinds of the C interface: REGFIT_CONSTRAINED under the
# constraints, REGFIT_UNCONSTRAINED the library's own (without them).
# Without constraints the two are one, and the library's own is asked for.
variance_kind <- function(type, nc = 1L) {
  if (nc == 0L) REGFIT_UNCONSTRAINED
  else c(unconstrained = REGFIT_UNCONSTRAINED, constrained = REGFIT_CONSTRAINED)[[type]]
}

# The covariance of the estimates fitted, as the library gives it, with
# the scale s2 given (the fit's by default).
library_covariance <- function(object, type, s2 = variance_scale(object)) {
  r <- .Call(C_regfit_r_covariance, c(object$npr, object$nc),
             variance_kind(type, object$nc), object$par, object$factors, s2)
  check_result(r$code)
  names <- names(object$coefficients)[!object$aliased]
  dimnames(r$cov) <- list(names, names)
  r$cov
}

# Under the constraints by default, as every test and interval is: a
# coefficient the constraints fix has the variance and covariances 0 (the
# library leaves rounding there, of either sign).
vcov.regfit <- function(object, type = c("constrained", "unconstrained"), complete = TRUE,
                        ...) {
  type <- match.arg(type)
  v <- library_covariance(object, type)
  if (type == "constrained") {
    fixed <- fixed_coefficients(object)[!object$aliased]
    v[fixed, ] <- 0
    v[, fixed] <- 0
  }
  names <- names(object$coefficients)
  fitted <- !object$aliased
  if (!complete || all(fitted))
    return(v)
  # With the aliased coefficients, NA, as coef has them.
  full <- matrix(NA_real_, length(names), length(names), dimnames = list(names, names))
  full[fitted, fitted] <- v
  full
}

# The variances of the estimates fitted (not those aliased): the library's
# predictions at the unit vectors, the diagonal of vcov bit for bit at npr
# predictions; under the constraints a fixed coefficient's is 0.
coefficient_variances <- function(object, type) {
  fitted <- !object$aliased
  v <- prediction(object, diag(length(fitted))[fitted, , drop = FALSE], type)$var
  if (type == "constrained" && object$nc > 0L) {
    v[!is.na(v) & v <= 0] <- 0  # rounding leaves a fixed direction's 0 of either sign
    v[fixed_coefficients(object)[fitted] & !is.na(v)] <- 0
  }
  setNames(v, names(object$coefficients)[fitted])
}

confint.regfit <- function(object, parm, level = 0.95,
                           type = c("constrained", "unconstrained"), ...) {
  type <- match.arg(type)
  cf <- coef(object)
  pnames <- names(cf)
  if (missing(parm))
    parm <- pnames
  else if (is.numeric(parm))
    parm <- pnames[parm]
  if (anyNA(parm) || !all(parm %in% pnames))
    stop_argument("'parm' names no coefficient of the fit")
  if (!is.numeric(level) || length(level) != 1L || !(level > 0 && level < 1))
    stop_argument("'level' must be one number between 0 and 1")
  a <- (1 - level) / 2
  a <- c(a, 1 - a)
  pct <- paste(format(100 * a, trim = TRUE, scientific = FALSE, digits = 3L), "%")
  fac <- t_quantile(a, inference_df(object))
  se <- setNames(rep(NA_real_, length(cf)), pnames)
  v <- coefficient_variances(object, type)
  se[names(v)] <- root(v)
  ci <- array(NA_real_, dim = c(length(parm), 2L), dimnames = list(parm, pct))
  ci[] <- cf[parm] + se[parm] %o% fac
  ci
}

# lm's types: working and response residuals are y - fitted, deviance and
# pearson ones sqrt(w) (y - fitted), partial ones a matrix, the working
# residuals plus each term's contribution to the fitted values
# (partial_terms).
residuals.regfit <- function(object, type = c("working", "response", "deviance", "pearson",
                                              "partial"), ...) {
  type <- match.arg(type)
  r <- object$residuals
  r <- switch(type,
              working = , response = r,
              deviance = , pearson = if (is.null(object$weights)) r
                                     else sqrt(object$weights) * r,
              partial = r + partial_terms(object))
  naresid(object$na.action, r)
}

# Each term's contribution to the fitted values, a matrix with a column for
# each term of the formula: the sum of x_j b_j over its columns (an aliased
# coefficient counting 0), each column first centred by its mean over the
# rows of the fit where the model has an intercept, as lm's terms are.
# The offset belongs to no term.
partial_terms <- function(object) {
  if (is.null(object$terms))
    stop_argument("partial residuals need the terms of a formula: the fit was made by ",
                  "regfit.fit")
  x <- object$x
  assign <- attr(x, "assign")
  labels <- attr(object$terms, "term.labels")
  b <- object$coefficients
  b[object$aliased] <- 0
  centre <- attr(object$terms, "intercept") == 1L
  means <- if (centre) .Call(C_regfit_r_column_means, x)
  parts <- matrix(0, nrow(x), length(labels), dimnames = list(rownames(x), labels))
  for (j in which(assign > 0L)) {
    column <- if (centre) x[, j] - means[j] else x[, j]
    parts[, assign[j]] <- parts[, assign[j]] + column * b[[j]]
  }
  parts
}

fitted.regfit <- function(object, ...) napredict(object$na.action, object$fitted.values)

# Frequency weights count as observations: the weight total.
# The observations, as lm counts them: frequency weights their total (the
# rows repeated), inverse-variance weights the rows of a weight above 0.
nobs.regfit <- function(object, ...) {
  if (is.null(object$nobs)) object$sumw else object$nobs
}

# The residual degrees of freedom: the observations less the free
# parameters, W - npr + nc with frequency weights (npr the coefficients
# fitted, nc the constraints), n - npr + nc with inverse-variance ones.
df.residual.regfit <- function(object, ...) object$df.residual

# The weighted residual sum of squares, the sum of w r^2 with the weights
# given, as reg_fit sums it for s2: with frequency weights the sum that s2
# is over the degrees of freedom.
deviance.regfit <- function(object, ...) {
  .Call(C_regfit_r_deviance, object$residuals, object$weights)
}

# The residual standard error of an observation of weight 1: with
# frequency weights the library's square root of s2, with inverse-variance
# ones sqrt(deviance / df.residual) (the library's s2 times W / n, under its
# root); NaN without residual degrees of freedom.
sigma.regfit <- function(object, ...) {
  if (!df_positive(object))
    NaN
  else if (object$weight_type == "inverse_variance")
    sqrt(deviance(object) / object$df.residual)
  else object$statistics[["res.stdev"]]
}

# The variance of a new observation of weight 1 (sigma squared; NaN
# without residual degrees of freedom).
unit_variance <- function(object) {
  if (object$weight_type == "inverse_variance") sigma(object)^2 else variance_scale(object)
}

# lm's log-likelihood of the normal model, whose degrees of freedom count
# sigma: with frequency weights that of lm on the rows repeated,
# -N/2 (log(2 pi) + 1 - log N + log RSS), N the weight total; with
# inverse-variance ones lm's with its weights, which adds the sum of
# log w / 2 over the N rows of a weight above 0.  RSS is the deviance.
logLik.regfit <- function(object, REML = FALSE, ...) {
  if (!isFALSE(REML))
    stop_argument("REML = TRUE is not available: the log-likelihood is the maximum likelihood's")
  n <- nobs(object)
  w <- object$weights
  logw <- if (object$weight_type == "inverse_variance") sum(log(w[w > 0])) else 0
  value <- 0.5 * (logw - n * (log(2 * pi) + 1 - log(n) + log(deviance(object))))
  structure(value, nall = n, nobs = n, df = object$npr - object$nc + 1,
            class = "logLik")
}

weights.regfit <- function(object, ...) {
  if (is.null(object$weights)) NULL else naresid(object$na.action, object$weights)
}

model.matrix.regfit <- function(object, ...) object$x

model.frame.regfit <- function(formula, ...) {
  if (is.null(formula$model))
    stop_argument("the fit keeps no model frame: it was made by regfit.fit, by ",
                  "regfit_chunks or with model = FALSE")
  formula$model
}

formula.regfit <- function(x, ...) {
  if (is.null(x$terms))
    stop_argument("the fit has no formula: it was made by regfit.fit")
  formula(x$terms)
}

terms.regfit <- function(x, ...) {
  if (is.null(x$terms))
    stop_argument("the fit has no terms: it was made by regfit.fit")
  x$terms
}

# Square roots of variances, NaN without a warning where a variance is
# negative (a weight total below the number of free parameters, or
# rounding in a nearly singular fit), as the library's square roots are.
root <- function(v) {
  r <- v
  r[] <- NaN
  ok <- !is.na(v) & v >= 0
  r[ok] <- sqrt(v[ok])
  r
}
