# The methods of other packages' generics, registered when those packages
# are loaded (NAMESPACE's S3method(pkg::generic, regfit)): broom's tidy,
# glance and augment, sandwich's estfun and bread, lmtest's coeftest and
# car's linearHypothesis.

# A data frame of broom's kind (a tibble).
as_tidy <- function(frame) {
  rownames(frame) <- NULL
  tibble::as_tibble(frame)
}

# broom's tidy of lm's fit: a row for each coefficient fitted, with its
# standard error, t and p value under the constraints (or without them,
# variance = "unconstrained"), and with conf.int its interval; a
# coefficient the constraints fix has NA statistic and p value.
tidy.regfit <- function(x, conf.int = FALSE, conf.level = 0.95,
                        variance = c("constrained", "unconstrained"), ...) {
  variance <- match.arg(variance)
  s <- summary(x)
  table <- if (variance == "constrained") s$coefficients else s$unconstrained
  frame <- data.frame(term = rownames(table), estimate = table[, 1L],
                      std.error = table[, 2L], statistic = table[, 3L],
                      p.value = table[, 4L], stringsAsFactors = FALSE)
  if (conf.int) {
    ci <- confint(x, rownames(table), level = conf.level, type = variance)
    frame$conf.low <- ci[, 1L]
    frame$conf.high <- ci[, 2L]
  }
  as_tidy(frame)
}

# broom's glance of lm's fit: one row of lm's statistics (R-squared, F and
# its p value, the numerator degrees of freedom as df, the
# log-likelihood's criteria, deviance, residual degrees of freedom and
# observations).
glance.regfit <- function(x, ...) {
  s <- summary(x)
  f <- s$fstatistic
  value <- if (is.null(f)) NA_real_ else f[["value"]]
  numdf <- if (is.null(f)) NA_real_ else f[["numdf"]]
  ll <- logLik(x)
  as_tidy(data.frame(
    r.squared = s$r.squared, adj.r.squared = s$adj.r.squared, sigma = s$sigma,
    statistic = value, p.value = pf(value, numdf, x$df.residual, lower.tail = FALSE),
    df = numdf, logLik = as.numeric(ll), AIC = AIC(x), BIC = BIC(x),
    deviance = deviance(x), df.residual = x$df.residual, nobs = nobs(x)))
}

# broom's augment of lm's fit: the data (the model frame by default) with
# the fitted values, residuals, leverages, sigma without each
# observation, Cook's distances and standardized residuals (NA at a row
# of weight 0, which is no observation); at newdata the fitted values (and
# the residuals where it holds the response); with se_fit the standard
# errors, with interval its limits.
augment.regfit <- function(x, data = NULL, newdata = NULL, se_fit = FALSE,
                           interval = c("none", "confidence", "prediction"),
                           conf.level = 0.95, ...) {
  interval <- match.arg(interval)
  if (!is.null(newdata)) {
    frame <- as.data.frame(newdata)
    p <- predict(x, newdata, se.fit = TRUE, interval = interval, level = conf.level)
  } else {
    frame <- if (!is.null(data)) as.data.frame(data) else if (!is.null(x$model))
               as.data.frame(x$model) else as.data.frame(x$x)
    p <- predict(x, se.fit = TRUE, interval = interval, level = conf.level)
  }
  fit <- if (is.matrix(p$fit)) p$fit[, "fit"] else p$fit
  # Row names of their own go into a column .rownames first, as broom puts them.
  names <- attr(frame, "row.names")
  if (is.character(names))
    frame <- cbind(data.frame(.rownames = names, stringsAsFactors = FALSE), frame)
  frame$.fitted <- unname(fit)
  if (interval != "none") {
    frame$.lower <- unname(p$fit[, "lwr"])
    frame$.upper <- unname(p$fit[, "upr"])
  }
  if (se_fit)
    frame$.se.fit <- unname(p$se.fit)
  if (is.null(newdata)) {
    parts <- influence_parts(x)
    at <- function(v) {
      full <- rep(NA_real_, length(parts$keep))
      full[parts$keep] <- v
      naresid(x$na.action, full)
    }
    frame$.resid <- unname(residuals(x))
    frame$.hat <- at(parts$h)
    frame$.sigma <- at(parts$s_i)
    frame$.cooksd <- at((parts$e / (parts$s * (1 - parts$h)))^2 * parts$h / parts$p)
    frame$.std.resid <- at(parts$e / (parts$s * sqrt(1 - parts$h)))
  } else if (!is.null(x$terms)) {
    response <- deparse(x$terms[[2L]])
    if (response %in% names(frame))
      frame$.resid <- frame[[response]] - frame$.fitted
  }
  as_tidy(frame)
}

# sandwich's estimating functions: a row for each row of the fit (0 at a
# row of weight 0), a column for each coefficient fitted, the residual of
# weight 1 times the regressors and the root of the weight (sqrt(w) r x_i
# with frequency weights, so that vcovHC counts each of a row's copies as
# lm on the rows repeated does; w r x_i, lm's, with inverse-variance
# ones).
estfun.regfit <- function(x, ...) {
  X <- x$x[, !x$aliased, drop = FALSE]
  w <- if (is.null(x$weights)) 1 else x$weights
  inverse <- x$weight_type == "inverse_variance"
  X * (if (inverse) w else sqrt(w)) * x$residuals
}

# sandwich's bread: the rows of estfun times (X'WX)^-1 (lm's scale of the
# weights), G under the constraints (the fixed coefficients' rows and
# columns 0), so that sandwich's covariance is G (sum of the estimating
# functions' products) G.
bread.regfit <- function(x, ...) {
  nrow(x$x) * influence_parts(x, coefficients = TRUE)$A
}

# lmtest's coeftest, its default method's, with a coefficient the
# constraints fix left without a test (NA t and p values) whatever the
# covariance.
coeftest.regfit <- function(x, vcov. = NULL, df = NULL, ...) {
  table <- NextMethod()
  fixed <- fixed_coefficients(x)[rownames(table)]
  table[fixed, 3:4] <- NA
  table
}

# car's linearHypothesis, its default method's Wald test with the
# covariance under the constraints, by default the F test on the residual
# degrees of freedom, as for lm (whose F it is without constraints).
linearHypothesis.regfit <- function(model, hypothesis.matrix, rhs = NULL,
                                    test = c("F", "Chisq"), ...) {
  test <- match.arg(test)
  NextMethod(test = test)
}
