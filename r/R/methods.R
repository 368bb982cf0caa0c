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

# The variance kinds of the C interface: REGFIT_UNCONSTRAINED the library's
# own (without the constraints), REGFIT_CONSTRAINED under the constraints.
variance_kind <- function(type) {
  c(unconstrained = REGFIT_UNCONSTRAINED, constrained = REGFIT_CONSTRAINED)[[type]]
}

vcov.regfit <- function(object, type = c("unconstrained", "constrained"), complete = TRUE,
                        ...) {
  type <- match.arg(type)
  r <- .Call(C_regfit_r_covariance, c(object$npr, object$nc), variance_kind(type),
             object$par, object$factors, variance_scale(object))
  check_result(r$code)
  names <- names(object$coefficients)
  fitted <- !object$aliased
  dimnames(r$cov) <- list(names[fitted], names[fitted])
  if (!complete || all(fitted))
    return(r$cov)
  # With the aliased coefficients, NA, as coef has them.
  v <- matrix(NA_real_, length(names), length(names), dimnames = list(names, names))
  v[fitted, fitted] <- r$cov
  v
}

# The variances of the estimates fitted (not those aliased): the library's
# predictions at the unit vectors, the diagonal of vcov bit for bit at npr
# predictions.
coefficient_variances <- function(object, type) {
  fitted <- !object$aliased
  v <- prediction(object, diag(length(fitted))[fitted, , drop = FALSE], type)$var
  if (type == "constrained")
    v[!is.na(v) & v <= 0] <- 0  # rounding leaves a fixed direction's 0 of either sign
  setNames(v, names(object$coefficients)[fitted])
}

confint.regfit <- function(object, parm, level = 0.95,
                           type = c("unconstrained", "constrained"), ...) {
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
nobs.regfit <- function(object, ...) object$sumw

# The residual degrees of freedom W - npr + nc, the weight total less the
# free parameters (npr the coefficients fitted, nc the constraints).
df.residual.regfit <- function(object, ...) object$df.residual

# The weighted residual sum of squares, the sum of w r^2 as reg_fit sums it
# for s2, which it divides by the degrees of freedom.
deviance.regfit <- function(object, ...) {
  .Call(C_regfit_r_deviance, object$residuals, object$weights)
}

# The residual standard error, the library's square root of s2, that is
# sqrt(deviance / df.residual); NaN without residual degrees of freedom.
sigma.regfit <- function(object, ...) {
  if (df_positive(object)) object$statistics[["res.stdev"]] else NaN
}

weights.regfit <- function(object, ...) {
  if (is.null(object$weights)) NULL else naresid(object$na.action, object$weights)
}

model.matrix.regfit <- function(object, ...) object$x

model.frame.regfit <- function(formula, ...) {
  if (is.null(formula$model))
    stop_argument("the fit keeps no model frame: it was made by regfit.fit or with model = FALSE")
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
