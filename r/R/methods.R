# The methods R users expect of a fit: its coefficients, variances,
# residuals and fitted values, counts, design and formula.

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

# The variance kinds of the C interface: 0 the library's own (without the
# constraints), 1 under the constraints.
variance_kind <- function(type) {
  c(unconstrained = 0L, constrained = 1L)[[type]]
}

vcov.regfit <- function(object, type = c("unconstrained", "constrained"), ...) {
  type <- match.arg(type)
  r <- .Call(C_regfit_r_covariance, c(object$npr, object$nc), variance_kind(type),
             object$par, object$factors, object$s2)
  check_result(r$code)
  names <- names(object$coefficients)
  dimnames(r$cov) <- list(names, names)
  r$cov
}

# The variances of the estimates alone: the library's predictions at the
# unit vectors, the diagonal of vcov bit for bit at npr predictions.
coefficient_variances <- function(object, type) {
  v <- prediction(object, diag(object$npr), type)$var
  if (type == "constrained")
    v[!is.na(v) & v <= 0] <- 0  # rounding leaves a fixed direction's 0 of either sign
  setNames(v, names(object$coefficients))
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
  fac <- t_quantile(a, object$df.residual)
  se <- root(coefficient_variances(object, type))[parm]
  ci <- array(NA_real_, dim = c(length(parm), 2L), dimnames = list(parm, pct))
  ci[] <- cf[parm] + se %o% fac
  ci
}

residuals.regfit <- function(object, ...) naresid(object$na.action, object$residuals)

fitted.regfit <- function(object, ...) napredict(object$na.action, object$fitted.values)

# Frequency weights count as observations: the weight total.
nobs.regfit <- function(object, ...) object$sumw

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
