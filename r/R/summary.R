# The summary of a fit: each estimate with the library's standard error and
# the one under the constraints, t and p values, and the statistics lines
# of the report program.

# As summary.lm, the tables hold the coefficients fitted, those aliased left
# out (the print shows them as NA rows); without residual degrees of
# freedom every figure scaled by s, F among them, is NaN.
summary.regfit <- function(object, ...) {
  df <- object$df.residual
  est <- object$coefficients[!object$aliased]
  table <- function(type) {
    se <- root(coefficient_variances(object, type))
    t <- est / se
    cbind(Estimate = est, "Std. Error" = se, "t value" = t,
          "Pr(>|t|)" = 2 * t_tail(abs(t), inference_df(object)))
  }
  s <- object$statistics
  structure(class = "summary.regfit", list(
    call = object$call,
    coefficients = table("unconstrained"),
    constrained = if (object$nc > 0L) table("constrained"),
    aliased = object$aliased,
    constraints = object$constraints,
    multipliers = object$multipliers,
    residuals = object$residuals,
    weights = object$weights,
    s2 = object$s2,
    sigma = sigma(object),
    df = c(npr = object$npr, nc = object$nc, residual = df),
    sumw = object$sumw,
    r.squared = s[["rsq"]],
    reg.ms = s[["reg.ms"]],
    fstatistic = c(value = if (df_positive(object)) s[["F"]] else NaN, numdf = object$npr,
                   dendf = df),
    ss = s[["ss"]],
    na.action = object$na.action))
}

# A table of the coefficients fitted with an NA row for each aliased one,
# in the order of the coefficients, for the print.
with_aliased <- function(table, aliased) {
  if (!any(aliased))
    return(table)
  full <- matrix(NA_real_, length(aliased), ncol(table),
                 dimnames = list(names(aliased), colnames(table)))
  full[!aliased, ] <- table
  full
}

print.summary.regfit <- function(x, digits = max(3L, getOption("digits") - 3L),
                                 signif.stars = getOption("show.signif.stars"), ...) {
  cat("\nCall:\n", paste(deparse(x$call), sep = "\n", collapse = "\n"), "\n\n", sep = "")
  r <- x$residuals
  cat(if (!is.null(x$weights)) "Residuals (not weighted):\n" else "Residuals:\n")
  if (length(r) > 5L) {
    q <- setNames(stats::quantile(r), c("Min", "1Q", "Median", "3Q", "Max"))
    print(q, digits = digits)
  } else {
    print(r, digits = digits)
  }
  if (length(x$na.action))
    cat("(", naprint(x$na.action), ")\n", sep = "")
  if (x$df[["nc"]] > 0L) {
    cat("\nConstraints:\n")
    print_constraints(x$constraints, digits)
  }
  aliased <- if (is.null(x$aliased)) logical() else x$aliased
  cat("\nCoefficients", if (x$df[["nc"]] > 0L) ", standard errors without the constraints",
      ":", if (any(aliased)) sprintf(" (%d not defined because of singularities)",
                                      sum(aliased)),
      "\n", sep = "")
  printCoefmat(with_aliased(x$coefficients, aliased), digits = digits,
               signif.stars = signif.stars, na.print = "NA")
  if (!is.null(x$constrained)) {
    cat("\nUnder the constraints:\n")
    printCoefmat(with_aliased(x$constrained, aliased), digits = digits,
                 signif.stars = signif.stars, na.print = "NA")
  }
  df <- x$df[["residual"]]
  cat("\nResidual standard error: ", format(signif(x$sigma, digits)), " on ",
      format(signif(df, digits)), " degrees of freedom",
      if (!is.null(x$weights)) " (the weight total less the free parameters)", "\n", sep = "")
  cat("Uncentred R-squared: ", formatC(x$r.squared, digits = digits), "\n", sep = "")
  f <- x$fstatistic
  cat("Uncentred F: ", formatC(f[["value"]], digits = digits), " on ", f[["numdf"]], " and ",
      format(signif(df, digits)), " DF", sep = "")
  if (x$df[["nc"]] == 0L)
    cat(",  p-value:", format.pval(if (df > 0 && !is.na(f[["value"]]))
                                     pf(f[["value"]], f[["numdf"]], df, lower.tail = FALSE)
                                   else NaN, digits = digits))
  cat("\n\n")
  invisible(x)
}

# The upper tail of the t distribution, and its quantile, with the degrees
# of freedom of a fit, NaN where it has none (inference_df).
t_tail <- function(t, df) {
  if (!is.na(df) && df > 0) pt(t, df, lower.tail = FALSE) else rep(NaN, length(t))
}

t_quantile <- function(p, df) {
  if (!is.na(df) && df > 0) qt(p, df) else rep(NaN, length(p))
}
