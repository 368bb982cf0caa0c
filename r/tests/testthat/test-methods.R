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
  expect_equal(vcov(fit), fit$s2 * solve(M), tolerance = 1e-8)
  expect_equal(vcov(fit, type = "constrained"), fit$s2 * G, tolerance = 1e-6)
  expect_identical(dimnames(vcov(fit)), list(names(coef(fit)), names(coef(fit))))
})

test_that("summary gives both standard errors, t and p with sumw - npr + nc degrees", {
  s <- summary(fit)
  df <- sum(w) - 4 + 2
  expect_identical(colnames(s$coefficients), c("Estimate", "Std. Error", "t value", "Pr(>|t|)"))
  expect_identical(s$coefficients[, "Estimate"], coef(fit))
  expect_identical(s$coefficients[, "Std. Error"], sqrt(diag(vcov(fit))))
  expect_equal(s$constrained[, "Std. Error"], sqrt(pmax(diag(fit$s2 * G), 0)), tolerance = 1e-6)
  for (table in list(s$coefficients, s$constrained)) {
    expect_identical(table[, "t value"], table[, "Estimate"] / table[, "Std. Error"])
    expect_identical(table[, "Pr(>|t|)"], 2 * pt(abs(table[, "t value"]), df,
                                                 lower.tail = FALSE))
  }
  expect_identical(s$df[["residual"]], df)
  expect_identical(s$s2, fit$s2)
  ss <- sum(w * mtcars$mpg^2)
  R <- (sum(w) - 4) * fit$s2
  expect_equal(s$r.squared, 1 - R / ss, tolerance = 1e-14)
  expect_equal(s$fstatistic[["value"]], (ss - R) / (4 * fit$s2), tolerance = 1e-12)
  out <- capture.output(print(s))
  expect_true(any(grepl("^  wt \\+ qsec = -2$", out)))
  expect_true(any(grepl("^  \\(Intercept\\) = 20$", out)))
  expect_true(any(grepl("^Under the constraints:$", out)))
  expect_true(any(grepl(sprintf("^Residual standard error: %s on %s degrees of freedom",
                                format(signif(sqrt(fit$s2), 4)), df), out)))
  out <- capture.output(print(fit))
  expect_true(any(grepl("^Coefficients:$", out)))
  expect_false(any(grepl("Under the constraints", capture.output(print(summary(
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
    p <- predict(fit, new, se.fit = TRUE, interval = "prediction", type = type, weights = 2)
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
