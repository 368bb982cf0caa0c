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

test_that("finite data whose products overflow are an overflow, never values not finite", {
  for (big in list(list(cbind(1, c(1e308, -1e308, 1, 2)), y),
                   list(cbind(1e300, c(1e308, 1, 2, 3)), y),
                   list(cbind(1, c(0, 1, 2, 3)), c(1.7e308, -1.7e308, 1.7e308, 0)))) {
    e <- expect_error(regfit.fit(big[[1]], big[[2]]), class = "regfit_arithmetic_overflow")
    expect_false(inherits(e, "regfit_argument_error"))
    expect_identical(e$code, 18L)
  }
})

test_that("the library's result codes are errors with the code in their class", {
  cases <- list(
    list(quote(regfit.fit(cbind(1e300, c(1e308, 1, 2, 3)), y)), 18L,
         "regfit_arithmetic_overflow"),
    list(quote(regfit.fit(cbind(1, c(1e308, -1e308, 1, 2)), y)), 18L,
         "regfit_arithmetic_overflow"),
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

test_that("a value that is not a number is the library's code 14, with its argument and row", {
  xn <- `colnames<-`(x, c("a", "b"))
  cases <- list(
    list(quote(regfit.fit(x, c(1, NaN, 4, 8))), "y", 2L, NA, "the observation is NaN in row 2"),
    list(quote(regfit.fit(x, c(1, 3, 4, -Inf))), "y", 4L, NA, "the observation is -Inf in row 4"),
    list(quote(regfit.fit(`[<-`(xn, 4, 1, Inf), y)), "x", 4L, 1L,
         'the regressor "a" is Inf in row 4'),
    list(quote(regfit.fit(`[<-`(x, 2, 2, NA), `names<-`(y, letters[1:4]))), "x", 2L, 2L,
         'the regressor 2 is NA in row 2 \\("b"\\)'),
    list(quote(regfit.fit(x, y, w = c(1, 1, 1, NaN))), "w", 4L, NA, "the weight is NaN in row 4"),
    # The weight of a row before its regressors, and every row before the
    # observations, as the library's diagnosis looks.
    list(quote(regfit.fit(`[<-`(x, 3, 2, NaN), y, w = c(1, 1, Inf, 1))), "w", 3L, NA,
         "the weight is Inf in row 3"),
    list(quote(regfit.fit(`[<-`(x, 3, 2, NaN), c(NaN, 3, 4, 8))), "x", 3L, 2L,
         "the regressor 2 is NaN in row 3"),
    list(quote(regfit.fit(x, y, C = rbind(c(1, NaN)))), "C", 1L, 2L,
         "constraint 1 has the coefficient NaN for x2"),
    list(quote(regfit.fit(x, y, C = c(x1 = 1), d = Inf)), "d", 1L, NA,
         "constraint 1 has the value Inf"),
    list(quote(regfit(mpg ~ wt, mtcars, offset = ifelse(seq_len(32) == 5, -Inf, 0))), "offset",
         5L, NA, 'the offset is -Inf in row 5 \\("Hornet Sportabout"\\)'),
    list(quote(regfit(mpg ~ wt, transform(mtcars, mpg = ifelse(seq_len(32) == 9, Inf, mpg)))),
         "y", 9L, NA, 'the observation is Inf in row 9 \\("Merc 230"\\)'))
  for (case in cases) {
    e <- expect_error(eval(case[[1]]), case[[5]], class = "regfit_not_finite",
                      label = deparse(case[[1]]))
    expect_s3_class(e, "regfit_argument_error")
    expect_s3_class(e, "regfit_error")
    expect_identical(e$code, 14L)
    expect_identical(e[c("argument", "row", "column")],
                     list(argument = case[[2]], row = case[[3]], column = as.integer(case[[4]])),
                     label = deparse(case[[1]]))
  }
})

test_that("missing values in the formula's variables are na.action's; infinities reach the fit", {
  data <- mtcars
  data$hp[c(2, 6)] <- c(NA, NaN)
  fit <- regfit(mpg ~ wt + hp, data)
  expect_identical(coef(fit), coef(regfit(mpg ~ wt + hp, mtcars[-c(2, 6), ])))
  expect_identical(length(fit$na.action), 2L)
  data$hp[10] <- -Inf
  e <- expect_error(regfit(mpg ~ wt + hp, data), class = "regfit_not_finite")
  # Row 8 of the design, which na.omit left without rows 2 and 6.
  expect_identical(e[c("argument", "row", "column")], list(argument = "x", row = 8L, column = 3L))
  expect_match(conditionMessage(e), 'the regressor "hp" is -Inf in row 8 \\("Merc 280"\\)')
})
