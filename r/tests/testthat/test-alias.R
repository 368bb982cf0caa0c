# Aliased columns: a column that is, to rounding, a combination of the
# columns before it has the coefficient NA, as in lm, and the rest is the
# fit of the columns left, bit for bit.

x_stack <- cbind("(Intercept)" = 1, as.matrix(stackloss[, 1:3]))
tens <- data.frame(t = 1:9, y = c(3, 1, 4, 1, 5, 9, 2, 6, 5))

# Each case: the fit with an aliased column, the fit of the design without
# it, and the name of the coefficient aliased.
cases <- list(
  "stackloss, a copy of a column last" = list(
    fit = quote(regfit.fit(cbind(x_stack, copy = stackloss$Air.Flow), stackloss$stack.loss)),
    reduced = quote(regfit.fit(x_stack, stackloss$stack.loss)), aliased = "copy"),
  "stackloss, a column of ones after the predictors" = list(
    fit = quote(regfit(stack.loss ~ . + I(rep(1, 21)), stackloss)),
    reduced = quote(regfit(stack.loss ~ ., stackloss)), aliased = "I(rep(1, 21))"),
  "stackloss, ones last through the matrices" = list(
    fit = quote(regfit.fit(cbind(x_stack, ones = 1), stackloss$stack.loss)),
    reduced = quote(regfit.fit(x_stack, stackloss$stack.loss)), aliased = "ones"),
  "mtcars, a multiple of a column" = list(
    fit = quote(regfit(mpg ~ wt + I(3 * wt), mtcars)),
    reduced = quote(regfit(mpg ~ wt, mtcars)), aliased = "I(3 * wt)"),
  "t/10 beside 0.1*t, equal only to rounding" = list(
    fit = quote(regfit(y ~ I(t/10) + I(0.1 * t), tens)),
    reduced = quote(regfit(y ~ I(t/10), tens)), aliased = "I(0.1 * t)"),
  "t, then t/10 and 0.1*t, both aliased" = list(
    fit = quote(regfit(y ~ t + I(t/10) + I(0.1 * t), tens)),
    reduced = quote(regfit(y ~ t, tens)), aliased = c("I(t/10)", "I(0.1 * t)")),
  "two identical columns, an exact zero pivot, with weights" = list(
    fit = quote(regfit(mpg ~ wt + hp + I(hp), mtcars, weights = carb)),
    reduced = quote(regfit(mpg ~ wt + hp, mtcars, weights = carb)), aliased = "I(hp)"),
  "a constraint on the columns kept" = list(
    fit = quote(regfit(mpg ~ wt + hp + I(2 * hp) + qsec, mtcars, constraints = "wt + qsec = -2")),
    reduced = quote(regfit(mpg ~ wt + hp + qsec, mtcars, constraints = "wt + qsec = -2")),
    aliased = "I(2 * hp)"))

test_that("an aliased column has an NA coefficient and the rest the bits of the fit without it", {
  for (name in names(cases)) {
    case <- cases[[name]]
    fit <- eval(case$fit)
    reduced <- eval(case$reduced)
    kept <- names(coef(reduced))
    expect_identical(names(coef(fit))[fit$aliased], case$aliased, label = name)
    expect_true(all(is.na(coef(fit)[case$aliased])), label = name)
    expect_identical(coef(fit)[kept], coef(reduced), label = name)
    expect_same_bits(fit_values(fit), fit_values(reduced))
    expect_identical(vcov(fit, complete = FALSE), vcov(reduced), label = name)
    expect_identical(summary(fit)$coefficients, summary(reduced)$coefficients, label = name)
    expect_identical(summary(fit)$constrained, summary(reduced)$constrained, label = name)
    for (f in c(residuals, fitted, sigma, deviance, df.residual, nobs))
      expect_identical(f(fit), f(reduced), label = name)
    expect_identical(fit$x[, kept, drop = FALSE], reduced$x[, kept, drop = FALSE])
  }
})

test_that("vcov, confint and summary show the aliased coefficients as lm does", {
  fit <- regfit(mpg ~ wt + I(3 * wt) + hp, mtcars)
  reduced <- regfit(mpg ~ wt + hp, mtcars)
  names <- c("(Intercept)", "wt", "I(3 * wt)", "hp")
  v <- vcov(fit)
  expect_identical(dimnames(v), list(names, names))
  expect_true(all(is.na(v[3, ])) && all(is.na(v[, 3])))
  expect_identical(v[-3, -3], vcov(reduced))
  expect_identical(vcov(fit, "constrained")[-3, -3], vcov(reduced, "constrained"))
  ci <- confint(fit)
  expect_identical(rownames(ci), names)
  expect_true(all(is.na(ci["I(3 * wt)", ])))
  expect_identical(ci[-3, ], confint(reduced))
  expect_identical(confint(fit, "hp"), confint(reduced, "hp"))
  s <- summary(fit)
  expect_identical(s$aliased, setNames(c(FALSE, FALSE, TRUE, FALSE), names))
  expect_identical(rownames(s$coefficients), names[-3])
  out <- capture.output(print(s))
  expect_true("Coefficients: (1 not defined because of singularities)" %in% out)
  expect_match(out[startsWith(out, "I(3 * wt)")], "^I\\(3 \\* wt\\) +NA +NA +NA +NA *$")
  # The rest of the print is the reduced fit's, the call and the NA row aside.
  strip <- function(lines) lines[!grepl("^(regfit|I\\(3|Coefficients)", lines)]
  expect_identical(strip(out), strip(capture.output(print(summary(reduced)))))
  out <- capture.output(print(summary(regfit(mpg ~ wt + I(3 * wt) + hp + I(hp), mtcars,
                                             constraints = "wt + hp = -3"))))
  expect_true(paste("Coefficients, standard errors under the constraints:",
                    "(2 not defined because of singularities)") %in% out)
  expect_identical(sum(grepl("^I\\(.* NA +NA +NA +NA *$", out)), 4L)
})

test_that("predictions of a rank-deficient fit are the reduced fit's, with lm's warning", {
  fit <- regfit(mpg ~ wt + I(3 * wt) + hp, mtcars)
  reduced <- regfit(mpg ~ wt + hp, mtcars)
  expect_identical(predict(fit, se.fit = TRUE, interval = "confidence"),
                   predict(reduced, se.fit = TRUE, interval = "confidence"))
  new <- mtcars[c(3, 20), ]
  expect_warning(p <- predict(fit, new, se.fit = TRUE, interval = "prediction"),
                 "prediction from a rank-deficient fit may be misleading")
  expect_identical(p, predict(reduced, new, se.fit = TRUE, interval = "prediction"))
  m <- regfit.fit(cbind(x_stack, copy = stackloss$Air.Flow), stackloss$stack.loss)
  expect_warning(p <- predict(m, cbind(x_stack, copy = 0)[1:2, ]), "rank-deficient")
  expect_identical(p, predict(regfit.fit(x_stack, stackloss$stack.loss), x_stack[1:2, ]))
})

test_that("a constraint on an aliased coefficient is an error naming both", {
  cases <- list(
    list(quote(regfit(mpg ~ wt + I(3 * wt), mtcars, constraints = "I(3 * wt) = 1")), 1L,
         'constraint 1 \\("I\\(3 \\* wt\\) = 1"\\) has the coefficient 1 for "I\\(3 \\* wt\\)"',
         3L),
    list(quote(regfit(mpg ~ wt + hp + I(hp), mtcars,
                      constraints = c("wt = -3", "hp - 2*I(hp) = 0"))), 2L,
         'constraint 2 \\("hp - 2\\*I\\(hp\\) = 0"\\) has the coefficient -2 for "I\\(hp\\)"',
         4L),
    list(quote(regfit.fit(cbind(a = 1, b = 1:4, c = 2:5 - 1), c(1, 3, 4, 8),
                          C = rbind(c(0, 1, 1)), d = 0)), 1L,
         'constraint 1 has the coefficient 1 for "c"', 3L))
  for (case in cases) {
    e <- expect_error(eval(case[[1]]), case[[3]], class = "regfit_aliased_constraint",
                      label = deparse(case[[1]]))
    expect_s3_class(e, "regfit_constraint_error")
    expect_s3_class(e, "regfit_dependent_column")
    expect_identical(e$code, 15L)
    expect_identical(e$row, case[[2]])
    expect_identical(e$column, case[[4]])
  }
})

test_that("a design of which no column is left is an error", {
  for (x in list(cbind(z = c(0, 0, 0)), cbind(z = c(1e-300, 0, 0)))) {
    e <- expect_error(regfit.fit(x, c(1, 2, 3)), 'every column of the design is aliased: .*"z"',
                      class = "regfit_dependent_column")
    expect_identical(e[c("code", "column")], list(code = 15L, column = 1L))
  }
  # A column of weight 0 throughout is zero in the weighted design.
  fit <- regfit.fit(cbind(a = 1, b = c(0, 0, 5)), c(1, 2, 3), w = c(1, 1, 0))
  expect_identical(unname(fit$aliased), c(FALSE, TRUE))
})
