# Regression diagnostics with lm's meanings: leverages, standardized and
# studentized residuals, Cook's distances, influence measures, the
# orthogonal effects and lm's four diagnostic plots.

# The parts of every diagnostic of a fit, for each observation that counts
# (a row of weight 0 is none, and is left out, as lm leaves it out):
# h the leverage, e the residual scaled to weight 1, s and s_i sigma and
# sigma without the observation, p the free parameters, n the
# observations, and A x_i (the columns of ax), A = (X'WX)^-1 (G under the
# constraints, in lm's scale of the weights).  With frequency weights a
# row's figures are those of each of its copies in lm's fit of the rows
# repeated (each of weight 1); with inverse-variance weights lm's with its
# weights.  Under constraints the hat matrix is X G X'W, whose leverages
# are those of lm on the design with the constraints solved for some of
# the coefficients.  The leverages are the library's variances (with
# s2 = 1) at the rows; the rest is computed in R from them.
influence_parts <- function(object, coefficients = FALSE) {
  type <- if (object$nc > 0L) "constrained" else "unconstrained"
  x <- object$x[, !object$aliased, drop = FALSE]
  w <- object$weights
  inverse <- object$weight_type == "inverse_variance"
  # The weight of one observation of each row: a copy (1), or the weight.
  omega <- if (inverse) w else rep(1, nrow(x))
  # The library's variances are in its scale of the weights, which is lm's
  # times c = n / W for inverse-variance weights.
  c <- if (inverse) nobs(object) / sum(w) else 1
  v <- prediction(object, x, type, s2 = 1)$var
  if (type == "constrained")
    v[!is.na(v) & v < 0] <- 0
  h <- omega * c * v
  keep <- if (is.null(w)) rep(TRUE, nrow(x)) else w > 0
  e <- sqrt(omega) * object$residuals
  s <- sigma(object)
  df <- object$df.residual
  s_i <- sqrt(pmax(df * s^2 - e^2 / (1 - h), 0) / (df - 1))
  parts <- list(h = h[keep], e = e[keep], s = s, s_i = s_i[keep],
                p = object$npr - object$nc, n = nobs(object), keep = keep)
  if (coefficients) {
    A <- c * library_covariance(object, type, s2 = 1)
    if (type == "constrained") {
      fixed <- fixed_coefficients(object)[!object$aliased]
      A[fixed, ] <- 0
      A[, fixed] <- 0
    }
    parts$ax <- A %*% t(x[keep, , drop = FALSE])
    parts$A <- A
    parts$omega <- omega[keep]
    parts$r <- object$residuals[keep]
  }
  parts
}

# Pads a diagnostic of the rows that count, as residuals are padded: the
# names of the rows, and NA at the rows that na.exclude left out.
diagnostic <- function(object, value, keep) {
  names(value) <- names(object$residuals)[keep]
  if (all(keep)) naresid(object$na.action, value) else value
}

# lm.influence's list, stats' influence of a fit: the leverages, the
# change in each coefficient fitted when an observation is left out (a
# copy, with frequency weights), sigma without it, and the residuals of
# weight 1.  (stats' influence.measures, which is no generic, reads lm's
# QR decomposition besides, which the library has not: the package's
# influence_measures gives lm's table.)
influence.regfit <- function(model, do.coef = TRUE, ...) {
  p <- influence_parts(model, coefficients = do.coef)
  out <- list(hat = diagnostic(model, p$h, p$keep))
  if (do.coef) {
    change <- t(p$ax) * (p$omega * p$r / (1 - p$h))
    rownames(change) <- names(out$hat)
    out$coefficients <- change
  }
  out$sigma <- diagnostic(model, p$s_i, p$keep)
  out$wt.res <- diagnostic(model, p$e, p$keep)
  out
}

hatvalues.regfit <- function(model, ...) {
  p <- influence_parts(model)
  diagnostic(model, p$h, p$keep)
}

rstandard.regfit <- function(model, ...) {
  p <- influence_parts(model)
  diagnostic(model, p$e / (p$s * sqrt(1 - p$h)), p$keep)
}

rstudent.regfit <- function(model, ...) {
  p <- influence_parts(model)
  diagnostic(model, p$e / (p$s_i * sqrt(1 - p$h)), p$keep)
}

cooks.distance.regfit <- function(model, ...) {
  p <- influence_parts(model)
  diagnostic(model, (p$e / (p$s * (1 - p$h)))^2 * p$h / p$p, p$keep)
}

# lm's influence measures, an object of class "infl" (stats prints and
# summarizes it), as stats' influence.measures gives them for lm: the DFBETAS of each coefficient fitted, DFFITS, the
# covariance ratio, Cook's distance and the leverage, and which
# observations each calls influential by lm's rules (|DFBETAS| > 1,
# |DFFITS| > 3 sqrt(p / (n - p)), |1 - COVRATIO| > 3 p / (n - p), Cook's
# distance beyond the median of F(p, n - p), leverage above 3 p / n), p
# the free parameters and n the observations.  Under constraints a
# coefficient they fix does not move when an observation is left out: its
# DFBETAS are NA (0 over a standard error of 0).
influence_measures <- function(model) {
  p <- influence_parts(model, coefficients = TRUE)
  h <- p$h
  k <- p$p
  n <- p$n
  change <- t(p$ax) * (p$omega * p$r / (1 - h))
  se <- sqrt(diag(p$A))
  dfbetas <- change / outer(p$s_i, se)
  dfbetas[, se == 0] <- NA
  names <- names(model$coefficients)[!model$aliased]
  names[names == "(Intercept)"] <- "1_"
  colnames(dfbetas) <- paste0("dfb.", abbreviate(names))
  dffit <- p$e * sqrt(h) / (p$s_i * (1 - h))
  cov.r <- (p$s_i / p$s)^(2 * k) / (1 - h)
  cook.d <- (p$e / (p$s * (1 - h)))^2 * h / k
  infmat <- cbind(dfbetas, dffit = dffit, cov.r = cov.r, cook.d = cook.d, hat = h)
  rownames(infmat) <- names(model$residuals)[p$keep]
  is.inf <- cbind(!is.na(dfbetas) & abs(dfbetas) > 1,
                  abs(dffit) > 3 * sqrt(k / (n - k)),
                  abs(1 - cov.r) > 3 * k / (n - k),
                  pf(cook.d, k, n - k) > 0.5,
                  h > 3 * k / n)
  dimnames(is.inf) <- dimnames(infmat)
  structure(list(infmat = infmat, is.inf = is.inf, call = model$call), class = "infl")
}

# lm's orthogonal effects: Q'(W^1/2 z), Q of the QR decomposition (R's qr,
# as lm's, not the library's) of the weighted design W^1/2 X, z the
# observations less the offset, over the rows of a weight above 0; the
# first npr named by the coefficients fitted.  The effects of a fit under
# constraints are none: no decomposition of its columns is its fit.
effects.regfit <- function(object, ...) {
  if (object$nc > 0L)
    stop_argument("a fit under constraints has no orthogonal effects: they are those of ",
                  "the least squares fit of the columns, which the constraints change")
  x <- object$x[, !object$aliased, drop = FALSE]
  w <- object$weights
  keep <- if (is.null(w)) rep(TRUE, nrow(x)) else w > 0
  root_w <- if (is.null(w)) 1 else sqrt(w[keep])
  z <- object$y[keep] - if (is.null(object$offset)) 0 else object$offset[keep]
  effects <- qr.qty(qr(root_w * x[keep, , drop = FALSE]), root_w * z)
  names(effects) <- c(colnames(x), rep("", length(effects) - ncol(x)))
  structure(effects, assign = attr(object$x, "assign")[!object$aliased],
            class = "coef")
}

# lm's diagnostic plots: 1 residuals against fitted values, 2 a normal Q-Q
# plot of the standardized residuals, 3 the root of their absolute values
# against fitted values (scale-location), 4 Cook's distances, 5
# standardized residuals against leverage with Cook's distances of 0.5 and
# 1 as contours, 6 Cook's distances against leverage / (1 - leverage);
# 1, 2, 3 and 5 by default, as plot.lm shows them.  The residuals are
# those of an observation of weight 1 (the Pearson residuals of
# inverse-variance weights); the rows of a weight of 0 are left out.
# Result, invisibly: for each panel drawn, the points it plots,
# list(x, y).
plot.regfit <- function(x, which = c(1L, 2L, 3L, 5L), ask = FALSE,
                        caption = c("Residuals vs Fitted", "Normal Q-Q", "Scale-Location",
                                    "Cook's distance", "Residuals vs Leverage",
                                    "Cook's dist vs Leverage"), ...) {
  if (!is.numeric(which) || any(!which %in% 1:6))
    stop_argument("'which' must be panels among 1 to 6")
  p <- influence_parts(x)
  fitted <- x$fitted.values[p$keep]
  e <- p$e
  rs <- e / (p$s * sqrt(1 - p$h))
  cook <- rs^2 * p$h / ((1 - p$h) * p$p)
  panels <- list(
    list(x = fitted, y = e, xlab = "Fitted values", ylab = "Residuals"),
    list(x = qnorm(ppoints(length(rs)))[order(order(rs))], y = rs,
         xlab = "Theoretical Quantiles", ylab = "Standardized residuals"),
    list(x = fitted, y = sqrt(abs(rs)), xlab = "Fitted values",
         ylab = expression(sqrt(abs("Standardized residuals")))),
    list(x = seq_along(cook), y = cook, xlab = "Obs. number", ylab = "Cook's distance"),
    list(x = p$h, y = rs, xlab = "Leverage", ylab = "Standardized residuals"),
    list(x = p$h / (1 - p$h), y = cook, xlab = "Leverage h/(1-h)", ylab = "Cook's distance"))
  if (ask) {
    old <- grDevices::devAskNewPage(TRUE)
    on.exit(grDevices::devAskNewPage(old))
  }
  for (k in which) {
    panel <- panels[[k]]
    if (k == 4L)
      graphics::plot(panel$x, panel$y, type = "h", xlab = panel$xlab, ylab = panel$ylab,
                     main = caption[k], ...)
    else
      graphics::plot(panel$x, panel$y, xlab = panel$xlab, ylab = panel$ylab,
                     main = caption[k], ...)
    if (k %in% c(1L, 3L))
      graphics::panel.smooth(panel$x, panel$y)
    if (k == 1L || k == 5L)
      graphics::abline(h = 0, lty = 3, col = "gray")
    if (k == 2L)
      stats::qqline(rs, lty = 3, col = "gray50")
    if (k == 5L) {
      h <- seq(min(p$h[p$h > 0], 0.01), max(p$h, 0.02), length.out = 101L)
      for (level in c(0.5, 1)) {
        bound <- sqrt(level * p$p * (1 - h) / h)
        graphics::lines(h, bound, lty = 2, col = "red")
        graphics::lines(h, -bound, lty = 2, col = "red")
      }
    }
  }
  invisible(lapply(panels[which], `[`, c("x", "y")))
}
