# Every bad argument is an error that says what is wrong, and every result
# code of the library an error of its own class with the code in it.

x <- cbind(1, c(0, 1, 2, 3))
y <- c(1, 3, 4, 8)

test_that("bad arguments of regfit.fit are errors", {
  cases <- list(
    list(quote(regfit.fit(as.data.frame(x), y)), "'x' must be a numeric matrix, not data.frame"),
    list(quote(regfit.fit(c(1, 2), y)), "'x' must be a numeric matrix, not numeric"),
    list(quote(regfit.fit(matrix("a", 4, 2), y)), "not character matrix"),
    list(quote(regfit.fit(x, y[-1])), "'y' has 3 values for 4 rows"),
    list(quote(regfit.fit(x, c(1, NA, 4, 8))), "the observation is NA in row 2"),
    list(quote(regfit.fit(x, as.character(y))), "'y' must be a numeric vector"),
    list(quote(regfit.fit(`[<-`(x, 3, 2, NaN), y)), "the regressor 2 is NaN in row 3"),
    list(quote(regfit.fit(x, y, w = 1:3)), "'weights' has 3 values for 4"),
    list(quote(regfit.fit(x, y, w = c(1, 1, NA, 1))), "the weight is NA in row 3"),
    list(quote(regfit.fit(x, y, w = c(1, -2, 1, 1))), "the weight is -2 in row 2"),
    list(quote(regfit.fit(x, y, w = "a")), "'weights' must be a numeric vector"),
    list(quote(regfit.fit(x, y, C = c(x3 = 1))), 'unknown coefficient name "x3"'),
    list(quote(regfit.fit(x, y, C = rbind(c(1, 1)), d = 1:2)), "2 values, one for each|1 values"),
    list(quote(regfit.fit(x, y, C = "x1 + x2 = NaN")), "unknown coefficient name \"NaN\""))
  for (case in cases)
    expect_error(eval(case[[1]]), case[[2]], class = "regfit_argument_error",
                 label = deparse(case[[1]]))
})

test_that("a finite design is never called not finite, even where its results overflow", {
  for (big in list(cbind(1, c(1e308, -1e308, 1, 2)), cbind(1e300, c(1e308, 1, 2, 3)))) {
    r <- tryCatch(regfit.fit(big, y), error = identity)
    expect_false(inherits(r, "regfit_argument_error"))
  }
  fit <- regfit.fit(cbind(1, c(0, 1, 2, 3)), c(1.7e308, -1.7e308, 1.7e308, 0))
  expect_false(all(is.finite(residuals(fit))))
})

test_that("the library's result codes are errors with the code in their class", {
  cases <- list(
    list(quote(regfit.fit(cbind(x, x[, 2]), y)), 1L, "regfit_singular"),
    list(quote(regfit.fit(x, y, C = rbind(c(1, 1), c(1, 1)), d = c(3, 3))), 1L,
         "regfit_singular"),
    list(quote(regfit(y ~ 0, data.frame(y = y))), 3L, "regfit_nonpositive_npr"),
    list(quote(regfit.fit(x[1, , drop = FALSE], y[1])), 4L, "regfit_too_few_observations"),
    list(quote(regfit.fit(x, y, C = diag(2)[c(1, 2, 1), ] + c(0, 0, 1), d = 1:3)), 5L,
         "regfit_too_many_constraints"),
    list(quote(read_fitreport(tempfile())), 12L, "regfit_cannot_open"),
    list(quote(read_fitreport(charToRaw("2 1 0 1 1 1 1 x"))), 13L, "regfit_bad_file"))
  for (case in cases) {
    e <- expect_error(eval(case[[1]]), class = case[[3]], label = deparse(case[[1]]))
    expect_s3_class(e, "regfit_error")
    expect_identical(e$code, case[[2]])
  }
})

test_that("bad arguments of the methods are errors", {
  fit <- regfit.fit(x, y, C = "x1 + x2 = 3")
  expect_error(predict(fit, matrix(1, 1, 3)), "2 columns")
  expect_error(predict(fit, cbind(a = 1, b = 2)), "not named like the coefficients")
  expect_error(predict(fit, level = 1.5), "'level' must be one number between 0 and 1")
  expect_error(predict(fit, weights = 0, interval = "prediction"), "one positive number")
  expect_error(predict(fit, interval = "bad"), "'arg' should be one of")
  expect_error(confint(fit, "x3"), "'parm' names no coefficient")
  expect_error(confint(fit, level = 0), "'level'")
  expect_error(vcov(fit, type = "other"), "'arg' should be one of")
  expect_error(formula(fit), "made by regfit.fit")
  expect_error(model.frame(fit), "keeps no model frame")
  expect_error(read_fitreport(c("a", "b")), "one file name")
  expect_error(write_fitreport(tempfile(), fit, y), "holds its own problem")
  expect_error(write_fitreport(tempfile(), x), "'y' is missing")
})
