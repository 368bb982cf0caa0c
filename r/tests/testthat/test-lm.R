# Every figure of a fit against lm's on R's datasets mtcars, stackloss,
# swiss and warpbreaks, each without weights, with frequency weights (lm
# on the rows repeated), inverse-variance weights (lm's weights), weights
# of 0 and constraints (lm on the design with the constraints solved for
# some coefficients), to a tolerance of the design's conditioning: 64
# kappa^2 u relative, kappa the condition number of the weighted design.

models <- list(
  mtcars = list(formula = mpg ~ wt + hp + factor(am), data = mtcars,
                constraint = "wt = 100*hp", fixed = "wt = -3"),
  stackloss = list(formula = stack.loss ~ Air.Flow + Water.Temp + Acid.Conc., data = stackloss,
                   constraint = "Air.Flow = Water.Temp", fixed = "Acid.Conc. = -0.1"),
  swiss = list(formula = Fertility ~ Agriculture + Education + Catholic + Infant.Mortality,
               data = swiss, constraint = "Agriculture + Catholic = 0",
               fixed = "Infant.Mortality = 1"),
  warpbreaks = list(formula = breaks ~ wool * tension, data = warpbreaks,
                    constraint = "tensionM = tensionH", fixed = "woolB = -16"))

# The weights of each case: NULL, or a vector with its kind.
weight_cases <- function(n) list(
  none = NULL,
  frequency = list(w = rep(1:3, length.out = n), kind = "frequency"),
  "frequency with zeros" = list(w = rep(c(2, 0, 1, 3), length.out = n), kind = "frequency"),
  inverse = list(w = seq(0.5, 2, length.out = n)^2, kind = "inverse_variance"),
  "inverse with zeros" = list(w = rep(c(0.5, 0, 2, 1.5), length.out = n),
                              kind = "inverse_variance"))

# lm's fit of a case: the rows repeated for frequency weights, lm's
# weights for inverse-variance ones; under constraints the design with
# them solved for some coefficients, their values an offset.  Result:
# list(ref, rows (the fit's rows of each of ref's), offset, map (the
# coefficients of the fit from ref's: b = map %*% g + shift)).
reference <- function(fit, weights) {
  X <- model.matrix(fit)
  y <- fit$y
  n <- nrow(X)
  rows <- seq_len(n)
  w <- NULL
  if (!is.null(weights)) {
    if (weights$kind == "frequency") rows <- rep(rows, weights$w)
    else w <- weights$w
  }
  p <- ncol(X)
  map <- diag(p)
  shift <- numeric(p)
  offset <- numeric(n)
  Z <- X
  if (fit$nc > 0L) {
    C <- fit$constraints$C
    d <- fit$constraints$d
    # Solve for the last coefficient each constraint names.
    S <- vapply(seq_len(nrow(C)), function(q) max(which(C[q, ] != 0)), 0L)
    F <- setdiff(seq_len(p), S)
    K <- solve(C[, S, drop = FALSE])
    map <- matrix(0, p, length(F))
    map[F, ] <- diag(length(F))
    map[S, ] <- -K %*% C[, F, drop = FALSE]
    shift[S] <- K %*% d
    Z <- X %*% map
    colnames(Z) <- colnames(X)[F]
    offset <- drop(X %*% shift)
  }
  # The intercept (first, and free of the constraints here) as lm's own.
  frame <- data.frame(y = y[rows], o = offset[rows])
  frame$Z <- Z[rows, -1L, drop = FALSE]
  if (!is.null(w)) frame$w <- w
  ref <- if (is.null(w)) lm(y ~ Z, frame, offset = o)
         else lm(y ~ Z, frame, offset = o, weights = w)
  list(ref = ref, rows = rows, offset = offset[rows], map = map, shift = shift,
       keep = if (is.null(weights)) rep(TRUE, n) else weights$w > 0)
}

# 64 kappa^2 u, kappa that of the weighted design the fit solves.
tolerance_of <- function(fit) {
  X <- model.matrix(fit)
  w <- if (is.null(fit$weights)) rep(1, nrow(X)) else fit$weights
  k <- kappa(sqrt(w[w > 0]) * X[w > 0, , drop = FALSE], exact = TRUE)
  max(64 * k^2 * 2^-53, 1e-13)
}

# The R-squared of a fit of lm against its null model, the intercept (a
# column of ones) and the offset: 1 - RSS / the weighted sum of squares of
# y - offset about its mean (lm's own summary, which measures the fitted
# values with the offset, says otherwise where the offset is not 0).
null_r_squared <- function(ref, offset, intercept) {
  w <- if (is.null(weights(ref))) rep(1, length(offset)) else weights(ref)
  z <- model.response(model.frame(ref)) - offset
  centre <- if (intercept) sum(w * z) / sum(w) else 0
  1 - deviance(ref) / sum(w * (z - centre)^2)
}

for (dataset in names(models)) {
  m <- models[[dataset]]
  for (weighting in names(weight_cases(nrow(m$data)))) {
    for (constraints in list(NULL, m$constraint, m$fixed)) {
      name <- paste0(dataset, ", ", weighting, ", ",
                     if (is.null(constraints)) "no constraints" else constraints)
      test_that(paste("every figure is lm's:", name), {
        weights <- weight_cases(nrow(m$data))[[weighting]]
        data <- m$data
        data$.w <- if (is.null(weights)) 1 else weights$w
        fit <- if (is.null(weights)) regfit(m$formula, data, constraints = constraints)
               else regfit(m$formula, data, weights = .w, constraints = constraints,
                           weight_type = weights$kind)
        r <- reference(fit, weights)
        ref <- r$ref
        tol <- tolerance_of(fit)
        expect_lt(tol, 1e-6)
        close <- function(a, b, what) expect_equal(a, b, tolerance = tol, ignore_attr = TRUE,
                                                   label = paste(name, what))
        keep <- r$keep
        copies <- r$rows[keep[r$rows]]  # the fit's row of each of lm's observations
        # A figure of the observations that count (the rows of weight 0
        # left out), at each of lm's observations.
        obs <- function(v) {
          v <- as.matrix(v)
          full <- matrix(NA_real_, length(keep), ncol(v), dimnames = list(NULL, colnames(v)))
          full[keep, ] <- v
          full[copies, , drop = TRUE]
        }
        # Estimates, covariances under the constraints, the residual scale.
        close(coef(fit), r$map %*% coef(ref) + r$shift, "coef")
        close(vcov(fit), r$map %*% vcov(ref) %*% t(r$map), "vcov")
        close(sigma(fit), sigma(ref), "sigma")
        expect_equal(df.residual(fit), df.residual(ref), tolerance = 1e-13)
        expect_equal(nobs(fit), nobs(ref), tolerance = 1e-13)
        close(deviance(fit), deviance(ref), "deviance")
        close(as.numeric(logLik(fit)), as.numeric(logLik(ref)), "logLik")
        expect_identical(attr(logLik(fit), "df"), attr(logLik(ref), "df"))
        close(AIC(fit), AIC(ref), "AIC")
        close(BIC(fit), BIC(ref), "BIC")
        close(residuals(fit)[r$rows], residuals(ref), "residuals")
        close(fitted(fit)[r$rows], fitted(ref), "fitted")
        # lm's statistics, from the null model of the intercept (free of
        # the constraints in every case here) and the fixed coefficients.
        s <- summary(fit)
        sr <- summary(ref)
        expect_true(s$intercept)
        r2 <- null_r_squared(ref, r$offset, TRUE)
        close(s$r.squared, r2, "r.squared")
        df.int <- 1
        n <- nobs(ref)
        close(s$adj.r.squared, 1 - (1 - r2) * (n - df.int) / df.residual(ref), "adj.r.squared")
        numdf <- ncol(model.matrix(ref)) - df.int
        close(s$fstatistic, c(r2 / (1 - r2) * df.residual(ref) / numdf, numdf,
                              df.residual(ref)), "fstatistic")
        if (all(r$offset == 0) || is.null(constraints))
          close(c(s$r.squared, s$adj.r.squared, s$fstatistic),
                c(sr$r.squared, sr$adj.r.squared, sr$fstatistic), "lm's own statistics")
        # Tests and intervals of the coefficients that are free.
        free <- !s$fixed
        se <- sqrt(diag(r$map %*% vcov(ref) %*% t(r$map)))
        close(s$coefficients[free, "Std. Error"], se[free], "standard errors")
        if (is.null(constraints)) {
          close(coef(s), coef(sr), "coef(summary)")
          close(confint(fit), confint(ref), "confint")
        } else {
          expect_identical(s$fixed, fixed_expected <- setNames(
            names(coef(fit)) == sub(" =.*", "", m$fixed) & identical(constraints, m$fixed),
            names(coef(fit))))
          expect_true(all(is.na(s$coefficients[fixed_expected, 3:4])))
        }
        new <- m$data[c(2, 5, 9), ]
        X0 <- model.matrix(delete.response(terms(fit)), new, xlev = fit$xlevels)
        frame0 <- data.frame(o = drop(X0 %*% r$shift))
        frame0$Z <- (X0 %*% r$map)[, -1L, drop = FALSE]
        for (interval in c("confidence", "prediction"))
          close(suppressWarnings(predict(fit, new, interval = interval)),
                suppressWarnings(predict(ref, frame0, interval = interval)),
                paste("predict", interval))
        # Leverages and residuals of each observation (a copy of a row with
        # frequency weights; a row of weight 0 is none).
        close(obs(hatvalues(fit)), hatvalues(ref), "hatvalues")
        close(obs(rstandard(fit)), rstandard(ref), "rstandard")
        close(obs(rstudent(fit)), rstudent(ref), "rstudent")
        close(obs(cooks.distance(fit)), cooks.distance(ref), "cooks.distance")
        im <- influence_measures(fit)
        imr <- influence.measures(ref)
        columns <- c("dffit", "cov.r", "cook.d", "hat")
        close(obs(im$infmat[, columns]), imr$infmat[, columns], "infmat")
        expect_identical(unname(obs(im$is.inf[, columns]) == 1), unname(imr$is.inf[, columns]))
        if (is.null(constraints)) {
          close(obs(im$infmat), imr$infmat, "dfbetas")
        }
        # Heteroscedasticity-consistent covariances: lm's where no weight is
        # 0 (sandwich's HC3 takes hatvalues, which leave such rows out, as
        # its bread of lm counts them: lm's own figures are off there), and
        # HC0 G (sum of psi_i psi_i') G wherever, psi_i = sqrt(w_i) r_i x_i of
        # frequency weights (w_i copies), w_i r_i x_i of inverse-variance ones.
        if (all(keep)) {
          close(sandwich::vcovHC(fit, "HC0"),
                r$map %*% sandwich::vcovHC(ref, "HC0") %*% t(r$map), "HC0")
          close(sandwich::vcovHC(fit, "HC3"),
                r$map %*% sandwich::vcovHC(ref, "HC3") %*% t(r$map), "HC3")
        }
        X <- model.matrix(fit)
        A <- vcov(fit) / sigma(fit)^2
        omega <- if (fit$weight_type == "inverse_variance") data$.w^2 else data$.w
        meat <- crossprod(X * (omega * residuals(fit)^2), X)
        close(sandwich::vcovHC(fit, "HC0"), A %*% meat %*% A, "HC0 by its formula")
        # The comparison with the fit without the constraints.
        if (!is.null(constraints)) {
          full <- update(fit, constraints = NULL)
          a <- anova(fit, full)
          b <- anova(r$ref, lm(y ~ 0 + X, transform(data.frame(y = fit$y[r$rows]),
                                                     X = I(model.matrix(fit)[r$rows, ])),
                               weights = if (!is.null(weights(ref))) weights(ref)))
          close(unlist(a), unlist(b), "anova of the fits")
        }
      })
    }
  }
}

test_that("the sequential table, drop1 and the effects are lm's", {
  for (dataset in names(models)) {
    m <- models[[dataset]]
    for (w in list(NULL, rep(1:3, length.out = nrow(m$data)))) {
      data <- m$data
      data$.w <- if (is.null(w)) 1 else w
      fit <- regfit(m$formula, data, weights = .w)
      rows <- if (is.null(w)) seq_len(nrow(data)) else rep(seq_len(nrow(data)), w)
      ref <- lm(m$formula, data[rows, ])
      tol <- tolerance_of(fit)
      expect_equal(anova(fit), anova(ref), tolerance = tol, ignore_attr = TRUE,
                   label = dataset)
      expect_identical(rownames(anova(fit)), rownames(anova(ref)))
      expect_equal(drop1(fit, test = "F"), drop1(ref, test = "F"), tolerance = tol,
                   ignore_attr = TRUE, label = dataset)
      expect_equal(extractAIC(fit), extractAIC(ref), tolerance = tol)
      if (is.null(w))
        expect_equal(effects(fit), effects(ref), tolerance = tol, ignore_attr = TRUE)
      else  # the weighted rows': those of lm with the weights, not repeated
        expect_equal(effects(fit), effects(lm(m$formula, data, weights = .w)),
                     tolerance = tol, ignore_attr = TRUE)
    }
  }
})
