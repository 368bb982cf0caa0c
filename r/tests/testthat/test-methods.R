# The methods against the formulas they stand for: variances without and
# under the constraints, t and p values with the documented degrees of
# freedom, intervals, and the printed summary.

fit <- regfit(mpg ~ wt + hp + qsec, mtcars, weights = rep(1:2, 16),
              constraints = c("wt + qsec = -2", "(Intercept) = 20"))
X <- model.matrix(fit)
w <- rep(1:2, 16)
C <- fit$constraints$C
M <- crossprod(X, w * X)
K <- rbind(cbind(M, t(C)), cbind(C, matrix(0, 2, 2)))
G <- solve(K)[1:4, 1:4]

test_that("the estimates solve the bordered normal equations", {
  sol <- unname(solve(K, c(crossprod(X, w * mtcars$mpg), fit$constraints$d)))
  expect_equal(unname(coef(fit)), sol[1:4], tolerance = 1e-9)
  expect_equal(unname(fit$multipliers), sol[5:6], tolerance = 1e-7)
  expect_equal(unname(drop(C %*% coef(fit))), c(-2, 20), tolerance = 1e-12)
  r <- residuals(fit)
  expect_equal(fit$s2, sum(w * r^2) / (sum(w) - 4 + 2), tolerance = 1e-12)
  expect_identical(fit$df.residual, sum(w) - 4 + 2)
})

test_that("vcov gives s2 (X'WX)^-1 and, under the constraints, s2 G", {
  expect_equal(vcov(fit, type = "unconstrained"), fit$s2 * solve(M), tolerance = 1e-8)
  expect_equal(vcov(fit, type = "constrained"), fit$s2 * G, tolerance = 1e-6)
  expect_identical(dimnames(vcov(fit)), list(names(coef(fit)), names(coef(fit))))
})

test_that("summary gives both standard errors, t and p with sumw - npr + nc degrees", {
  s <- summary(fit)
  df <- sum(w) - 4 + 2
  expect_identical(colnames(s$coefficients), c("Estimate", "Std. Error", "t value", "Pr(>|t|)"))
  expect_identical(s$coefficients[, "Estimate"], coef(fit))
  expect_identical(s$unconstrained[, "Std. Error"], sqrt(diag(vcov(fit, "unconstrained"))))
  expect_equal(s$constrained[, "Std. Error"], sqrt(pmax(diag(fit$s2 * G), 0)), tolerance = 1e-6)
  # Under the constraints by default; the intercept, which they fix, has
  # the standard error 0 and no test.
  expect_identical(s$coefficients, s$constrained)
  expect_identical(unname(s$fixed), c(TRUE, FALSE, FALSE, FALSE))
  expect_identical(unname(s$constrained[1L, -1L]), c(0, NA, NA))
  for (table in list(s$unconstrained, s$constrained[-1L, ])) {
    expect_identical(table[, "t value"], table[, "Estimate"] / table[, "Std. Error"])
    expect_identical(table[, "Pr(>|t|)"], 2 * pt(abs(table[, "t value"]), df,
                                                 lower.tail = FALSE))
  }
  expect_identical(s$df[["residual"]], df)
  expect_identical(s$s2, fit$s2)
  ss <- sum(w * mtcars$mpg^2)
  R <- (sum(w) - 4) * fit$s2
  expect_equal(s$r.squared.uncentred, 1 - R / ss, tolerance = 1e-14)
  expect_equal(s$fstatistic.uncentred[["value"]], (ss - R) / (4 * fit$s2), tolerance = 1e-12)
  out <- capture.output(print(s))
  expect_true(any(grepl("^  wt \\+ qsec = -2$", out)))
  expect_true(any(grepl("^  \\(Intercept\\) = 20$", out)))
  expect_true(any(grepl("^Without the constraints \\(the library's standard errors\\):$", out)))
  expect_true(any(grepl(sprintf("^Residual standard error: %s on %s degrees of freedom",
                                format(signif(sqrt(fit$s2), 4)), df), out)))
  out <- capture.output(print(fit))
  expect_true(any(grepl("^Coefficients:$", out)))
  expect_false(any(grepl("constraints", capture.output(print(summary(
    regfit(mpg ~ wt, mtcars)))))))
})

test_that("confint and predict intervals use the variance of the type asked for", {
  q <- qt(0.975, fit$df.residual)
  for (type in c("unconstrained", "constrained")) {
    v <- diag(vcov(fit, type = type))
    ci <- confint(fit, type = type)
    expect_equal(ci[, 2] - ci[, 1], 2 * q * sqrt(pmax(v, 0)), tolerance = 1e-6)
    new <- mtcars[c(1, 9), ]
    x0 <- model.matrix(~ wt + hp + qsec, new)
    p <- predict(fit, new, se.fit = TRUE, interval = "prediction", variance = type,
                 weights = 2)
    vf <- if (type == "constrained") diag(x0 %*% G %*% t(x0)) * fit$s2
          else diag(x0 %*% solve(M) %*% t(x0)) * fit$s2
    expect_equal(unname(p$se.fit), unname(sqrt(vf)), tolerance = 1e-6)
    expect_equal(unname(p$fit[, "upr"] - p$fit[, "fit"]),
                 unname(q * sqrt(p$se.fit^2 + fit$s2 / 2)), tolerance = 1e-10)
    expect_equal(p$fit[, "fit"], drop(x0 %*% coef(fit)), tolerance = 1e-12)
  }
  expect_identical(confint(fit, "wt", level = 0.9),
                   confint(fit, level = 0.9)["wt", , drop = FALSE])
  expect_identical(colnames(confint(fit, level = 0.9)), c("5 %", "95 %"))
})

test_that("a fit on matrices predicts at a matrix, its columns matched by name", {
  m <- regfit.fit(cbind(a = 1, b = 0:3), c(1, 3, 4, 8), C = "a + b = 3")
  expect_identical(predict(m, cbind(b = 2, a = 1)), predict(m, cbind(a = 1, b = 2)))
  expect_equal(unname(predict(m, c(1, 2))), sum(coef(m) * c(1, 2)), tolerance = 1e-15)
  expect_identical(unname(predict(m)), unname(fitted(m)))
})

test_that("residuals have lm's types, with the weights of the fit", {
  w <- rep(1:3, length.out = 32)
  fit <- regfit(mpg ~ wt + factor(cyl) + hp, mtcars, weights = w, constraints = "wt + hp = -3")
  r <- fit$residuals
  cases <- list(working = r, response = r, deviance = sqrt(w) * r, pearson = sqrt(w) * r)
  for (type in names(cases))
    expect_identical(residuals(fit, type = type), cases[[type]], label = type)
  expect_identical(residuals(fit), r)
  expect_identical(residuals(fit, "pearson"), residuals(fit, "pe"))
  expect_identical(residuals(regfit(mpg ~ wt, mtcars), "deviance"),
                   residuals(regfit(mpg ~ wt, mtcars)))
  expect_error(residuals(fit, "studentized"), "'arg' should be one of")
  # Partial: the residuals plus each term's contribution to the fitted
  # values, its columns centred by their means over the rows (the model has
  # an intercept); the contributions and the centred intercept sum to the
  # fitted values.
  X <- model.matrix(fit)
  b <- coef(fit)
  p <- residuals(fit, "partial")
  expect_identical(colnames(p), c("wt", "factor(cyl)", "hp"))
  centred <- sweep(X, 2L, colMeans(X))
  expect_equal(p[, "wt"], r + centred[, "wt"] * b[["wt"]], tolerance = 1e-14)
  expect_equal(p[, "factor(cyl)"], r + centred[, 3:4] %*% b[3:4], tolerance = 1e-14,
               ignore_attr = TRUE)
  expect_equal(unname(rowSums(p - r) + sum(colMeans(X) * b)), unname(fitted(fit)),
               tolerance = 1e-12)
  # Without an intercept nothing is centred; an aliased coefficient counts 0.
  fit <- regfit(mpg ~ 0 + wt + I(2 * wt) + hp, mtcars)
  p <- residuals(fit, "partial")
  expect_identical(p[, "I(2 * wt)"], fit$residuals)
  expect_identical(p[, "hp"], fit$residuals + mtcars$hp * coef(fit)[["hp"]])
  expect_error(residuals(regfit.fit(X, mtcars$mpg), "partial"), "need the terms of a formula")
  # na.exclude pads every type.
  data <- mtcars
  data$wt[3] <- NA
  fit <- regfit(mpg ~ wt, data, weights = w, na.action = na.exclude)
  expect_identical(dim(residuals(fit, "partial")), c(32L, 1L))
  expect_true(is.na(residuals(fit, "pearson")[3]))
})

test_that("sigma, deviance and df.residual have lm's meanings", {
  for (f in list(fit, regfit(mpg ~ wt, mtcars), regfit(mpg ~ wt + I(2 * wt), mtcars))) {
    r <- f$residuals
    wt <- if (is.null(f$weights)) 1 else f$weights
    expect_identical(df.residual(f), f$sumw - f$npr + f$nc)
    expect_equal(deviance(f), sum(wt * r^2), tolerance = 1e-14)
    # The sum that s2 is made of: the library's s2 is it over the degrees of freedom.
    expect_identical(deviance(f) / df.residual(f), f$s2)
    expect_identical(sigma(f), sqrt(f$s2))
    expect_identical(summary(f)$sigma, sigma(f))
    expect_identical(predict(f, se.fit = TRUE)$residual.scale, sigma(f))
  }
  # Under constraints the statistics' R = (W - npr) s2 is not the weighted
  # residual sum of squares, which is (W - npr + nc) s2.
  expect_equal(deviance(fit), (sum(w) - 4 + 2) * fit$s2, tolerance = 1e-14)
})

test_that("without residual degrees of freedom standard errors are NaN, with a warning", {
  x <- cbind(1, 1:18)
  y <- c(3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3)
  # Each case: the fit and its degrees of freedom, the weight total less
  # the coefficients, zero to the rounding of the weight total or below.
  cases <- list(
    "1/9 eighteen times, W above 2 by rounding" = list(
      quote(regfit.fit(x, y, w = rep(1 / 9, 18))), 2^-51),
    "1/3 six times, W below 2 by rounding" = list(
      quote(regfit.fit(x[1:6, ], y[1:6], w = rep(1 / 3, 6))), -2^-52),
    "0.2 fifteen times with a constraint, W - npr + nc above 0 by rounding" = list(
      quote(regfit.fit(cbind(x[1:15, ], (1:15)^2, (1:15)^3), y[1:15], w = rep(0.2, 15),
                       C = "x1 + x2 + x3 = 1")), 2^-51),
    "weights exactly 2 in all" = list(quote(regfit.fit(x[1:4, ], y[1:4], w = rep(0.5, 4))), 0),
    "lm's inverse-variance weights, not scaled" = list(
      quote(regfit(stack.loss ~ ., stackloss, weights = 1 / Air.Flow)),
      sum(1 / stackloss$Air.Flow) - 4))
  for (name in names(cases)) {
    expect_warning(fit <- eval(cases[[name]][[1]]), "are not positive",
                   class = "regfit_nonpositive_df", label = name)
    expect_equal(df.residual(fit), cases[[name]][[2]], tolerance = 1e-9, label = name)
    expect_lte(df.residual(fit), length(fit$residuals) * 2^-53 * fit$sumw)
    s <- summary(fit)
    expect_true(all(is.nan(s$coefficients[, -1])), label = name)
    expect_true(is.nan(s$sigma) && is.nan(sigma(fit)) &&
                is.nan(s$fstatistic.uncentred[["value"]]),
                label = name)
    expect_true(all(is.nan(vcov(fit))) && all(is.nan(vcov(fit, "constrained"))), label = name)
    expect_true(all(is.nan(confint(fit))), label = name)
    p <- predict(fit, se.fit = TRUE, interval = "prediction")
    expect_true(all(is.nan(p$se.fit)) && all(is.nan(p$fit[, c("lwr", "upr")])), label = name)
    expect_identical(unname(p$fit[, "fit"]), unname(fitted(fit)), label = name)
    expect_identical(deviance(fit), .Call(regfit:::C_regfit_r_deviance, fit$residuals,
                                          fit$weights))
    out <- capture.output(print(s))
    expect_true(any(grepl("^Residual standard error: NaN on ", out)), label = name)
  }
  # Degrees of freedom just beyond the rounding are degrees of freedom.
  expect_warning(fit <- regfit.fit(x, y, w = rep(1 / 9, 18) * (1 + 2^-40)), NA)
  expect_true(all(is.finite(summary(fit)$coefficients)))
})
