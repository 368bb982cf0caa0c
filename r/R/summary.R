# The summary of a fit: each estimate with its standard error, t and p
# values under the constraints (and without them, the library's), lm's
# R-squared and F, and the statistics of the report program, uncentred.

# As summary.lm, the tables hold the coefficients fitted, those aliased left
# out (the print shows them as NA rows); without residual degrees of
# freedom every figure scaled by s, F among them, is NaN.  A coefficient
# the constraints fix has the standard error 0 and no t or p value (NA).
summary.regfit <- function(object, ...) {
  df <- object$df.residual
  est <- object$coefficients[!object$aliased]
  fixed <- fixed_coefficients(object)[!object$aliased]
  table <- function(type) {
    se <- root(coefficient_variances(object, type))
    t <- est / se
    if (type == "constrained")
      t[fixed] <- NA
    cbind(Estimate = est, "Std. Error" = se, "t value" = t,
          "Pr(>|t|)" = 2 * t_tail(abs(t), inference_df(object)))
  }
  s <- object$statistics
  constrained <- table("constrained")
  centred <- centred_statistics(object)
  structure(class = "summary.regfit", list(
    call = object$call,
    coefficients = constrained,
    unconstrained = if (object$nc > 0L) table("unconstrained") else constrained,
    constrained = if (object$nc > 0L) constrained,
    fixed = fixed,
    aliased = object$aliased,
    constraints = object$constraints,
    multipliers = object$multipliers,
    residuals = object$residuals,
    weights = object$weights,
    weight_type = object$weight_type,
    s2 = object$s2,
    sigma = sigma(object),
    df = c(npr = object$npr, nc = object$nc, residual = df),
    sumw = object$sumw,
    r.squared = centred$r.squared,
    adj.r.squared = centred$adj.r.squared,
    fstatistic = centred$fstatistic,
    intercept = centred$intercept,
    null = centred$null,
    r.squared.uncentred = s[["rsq"]],
    fstatistic.uncentred = c(value = if (df_positive(object)) s[["F"]] else NaN,
                             numdf = object$npr, dendf = df),
    reg.ms = s[["reg.ms"]],
    ss = s[["ss"]],
    na.action = object$na.action))
}

# Whether the model has an intercept, by lm's rule: a formula fit's terms
# say so (their attribute "intercept"); a fit on matrices has one where a
# column fitted is constant and not zero, or where the constant lies in
# the space of the columns fitted (dummies of every level, say), to
# rounding.  Under constraints the intercept must also be free of them
# (C e = 0 for the coefficients e whose combination of the columns is the
# constant): a constraint on it makes the model one without, as lm's on the
# design with the constraints solved for some coefficients is.  Result:
# list(intercept, e) (e the coefficients fitted, NULL without).
model_intercept <- function(object) {
  x <- object$x[, !object$aliased, drop = FALSE]
  e <- NULL
  if (!is.null(object$terms)) {
    if (attr(object$terms, "intercept") == 1L && "(Intercept)" %in% colnames(x))
      e <- as.double(colnames(x) == "(Intercept)")
  } else if (nrow(x) > 0L) {
    constant <- which(apply(x, 2L, function(v) v[1L] != 0 && all(v == v[1L])))
    if (length(constant)) {
      e <- numeric(ncol(x))
      e[constant[1L]] <- 1 / x[1L, constant[1L]]
    } else {
      q <- qr(x)
      if (q$rank == ncol(x)) {
        ones <- rep(1, nrow(x))
        if (max(abs(qr.resid(q, ones))) <= 1e-10 * sqrt(nrow(x)))
          e <- qr.coef(q, ones)
      }
    }
  }
  if (!is.null(e) && object$nc > 0L) {
    C <- object$constraints$C[, !object$aliased, drop = FALSE]
    if (any(abs(C %*% e) > 1e-12 * (abs(C) %*% abs(e))))
      e <- NULL
  }
  list(intercept = !is.null(e), e = e)
}

# lm's R-squared, adjusted R-squared and F, measured from the null model:
# the intercept alone where the model has one (model_intercept), else
# nothing, with the coefficients that the constraints fix at their values
# (an offset, as lm has them on the design with the constraints solved
# for them) and the user's offset.  R-squared is mss / (mss + rss), mss
# the weighted sum of squares of the fitted values less the null's and rss
# the deviance; F = (mss / numdf) / sigma^2, numdf the free parameters
# (npr - nc) less the null's (1 with an intercept, else 0), on
# df.residual.  The null must be a model of the fit's: where the
# constraints are not met by the fixed coefficients alone, the others 0
# (C b_fixed = d fails: "x1 + x2 = 3", which holds for no model without
# x1 and x2), the null is none of the models the constraints allow, and
# the three are NA.  Result: list(r.squared, adj.r.squared, fstatistic
# (NULL where numdf is 0, as lm's), intercept, null (the null's fitted
# values, NULL where there is none)).
centred_statistics <- function(object) {
  intercept <- model_intercept(object)
  int <- as.integer(intercept$intercept)
  kept <- !object$aliased
  b <- object$coefficients[kept]
  fixed <- fixed_coefficients(object)[kept]
  b_fixed <- ifelse(fixed, b, 0)
  none <- list(r.squared = NA_real_, adj.r.squared = NA_real_,
               fstatistic = c(value = NA_real_, numdf = NA_real_, dendf = NA_real_),
               intercept = intercept$intercept, null = NULL)
  if (object$nc > 0L) {
    # C b_fixed = d where the constraints on the other coefficients are
    # homogeneous, C_free b_free = 0, which the fit then meets to rounding
    # (it meets C b = d); otherwise they hold for no fit without those.
    C <- object$constraints$C[, kept, drop = FALSE][, !fixed, drop = FALSE]
    b_free <- b[!fixed]
    if (any(abs(drop(C %*% b_free)) > 2^-40 * drop(abs(C) %*% abs(b_free))))
      return(none)
  }
  x <- object$x[, kept, drop = FALSE]
  w <- object$weights
  wt <- if (is.null(w)) rep(1, nrow(x)) else w
  offset <- if (is.null(object$offset)) 0 else object$offset
  base <- offset + drop(x %*% b_fixed)
  if (int == 1L) {
    z <- object$y - base
    base <- base + sum(wt * z) / sum(wt)
  }
  null <- rep_len(base, nrow(x))
  mss <- sum(wt * (object$fitted.values - null)^2)
  rss <- deviance(object)
  numdf <- object$npr - object$nc - int
  n <- nobs(object)
  rdf <- object$df.residual
  if (numdf <= 0)
    return(list(r.squared = 0, adj.r.squared = 0, fstatistic = NULL,
                intercept = intercept$intercept, null = null))
  r2 <- mss / (mss + rss)
  list(r.squared = r2, adj.r.squared = 1 - (1 - r2) * ((n - int) / rdf),
       fstatistic = c(value = if (df_positive(object)) (mss / numdf) / sigma(object)^2 else NaN,
                      numdf = numdf, dendf = rdf),
       intercept = intercept$intercept, null = null)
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
  constrained <- x$df[["nc"]] > 0L
  cat("\nCoefficients", if (constrained) ", standard errors under the constraints",
      ":", if (any(aliased)) sprintf(" (%d not defined because of singularities)",
                                      sum(aliased)),
      "\n", sep = "")
  printCoefmat(with_aliased(x$coefficients, aliased), digits = digits,
               signif.stars = signif.stars, na.print = "NA")
  fixed <- if (is.null(x$fixed)) logical() else x$fixed
  if (any(fixed))
    cat("(", paste(names(fixed)[fixed], collapse = ", "), ": fixed by the constraints, ",
        "no test)\n", sep = "")
  if (constrained) {
    cat("\nWithout the constraints (the library's standard errors):\n")
    printCoefmat(with_aliased(x$unconstrained, aliased), digits = digits,
                 signif.stars = signif.stars, na.print = "NA")
  }
  df <- x$df[["residual"]]
  cat("\nResidual standard error: ", format(signif(x$sigma, digits)), " on ",
      format(signif(df, digits)), " degrees of freedom",
      if (!is.null(x$weights) && !identical(x$weight_type, "inverse_variance"))
        " (the weight total less the free parameters)", "\n", sep = "")
  if (is.na(x$r.squared)) {
    cat("R-squared and F: none, the constraints allow no model of the intercept and the",
        "coefficients they fix alone\n")
  } else {
    cat("Multiple R-squared:  ", formatC(x$r.squared, digits = digits),
        ",\tAdjusted R-squared:  ", formatC(x$adj.r.squared, digits = digits), "\n", sep = "")
    f <- x$fstatistic
    if (!is.null(f)) {
      cat("F-statistic: ", formatC(f[["value"]], digits = digits), " on ", f[["numdf"]],
          " and ", format(signif(df, digits)), " DF,  p-value: ",
          format.pval(if (df > 0 && !is.na(f[["value"]]))
                        pf(f[["value"]], f[["numdf"]], df, lower.tail = FALSE)
                      else NaN, digits = digits), "\n", sep = "")
    }
  }
  f <- x$fstatistic.uncentred
  cat("Uncentred, as fitreport prints them: R-squared ",
      formatC(x$r.squared.uncentred, digits = digits), ", F ",
      formatC(f[["value"]], digits = digits), " on ", f[["numdf"]], " and ",
      format(signif(df, digits)), " DF\n", sep = "")
  cat("\n")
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
