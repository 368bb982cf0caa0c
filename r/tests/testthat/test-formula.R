# The formula interface: the design as lm builds it (factors, interactions,
# no intercept), weights, subsets and missing values as lm handles them.

test_that("without constraints the fit is lm's, on factors and interactions", {
  for (f in list(mpg ~ wt * factor(cyl), mpg ~ poly(hp, 2) + am - 1, log(mpg) ~ qsec:wt)) {
    fit <- regfit(f, mtcars)
    ref <- lm(f, mtcars)
    expect_equal(coef(fit), coef(ref), tolerance = 1e-10)
    expect_equal(vcov(fit), vcov(ref), tolerance = 1e-8)
    expect_equal(residuals(fit), residuals(ref), tolerance = 1e-8)
    expect_equal(fitted(fit), fitted(ref), tolerance = 1e-10)
    expect_identical(model.matrix(fit), model.matrix(ref))
    expect_identical(fit$df.residual, as.double(ref$df.residual))
    expect_equal(summary(fit)$coefficients, summary(ref)$coefficients, tolerance = 1e-7)
    expect_equal(confint(fit), confint(ref), tolerance = 1e-8)
    expect_identical(formula(fit), formula(ref))
  }
})

test_that("frequency weights count as observations, as repeated rows do in lm", {
  w <- rep(1:4, length.out = nrow(mtcars))
  fit <- regfit(mpg ~ wt + hp, mtcars, weights = w)
  ref <- lm(mpg ~ wt + hp, mtcars[rep(seq_len(nrow(mtcars)), w), ])
  expect_equal(coef(fit), coef(ref), tolerance = 1e-10)
  expect_equal(vcov(fit), vcov(ref), tolerance = 1e-8)
  expect_identical(fit$df.residual, as.double(ref$df.residual))
  expect_identical(nobs(fit), as.double(sum(w)))
  expect_identical(weights(fit), setNames(as.double(w), NULL))
  # Inverse-variance weights scaled to sum to the number of observations
  # give lm's weighted fit.
  v <- seq(0.5, 2, length.out = nrow(mtcars))
  fit <- regfit(mpg ~ wt + hp, mtcars, weights = nrow(mtcars) * v / sum(v))
  ref <- lm(mpg ~ wt + hp, mtcars, weights = v)
  expect_equal(vcov(fit), vcov(ref), tolerance = 1e-8)
  expect_equal(predict(fit, mtcars[1:3, ], interval = "confidence"),
               predict(ref, mtcars[1:3, ], interval = "confidence"), tolerance = 1e-8)
})

test_that("missing values are left out as na.action says, and na.exclude pads", {
  data <- mtcars
  data$wt[c(3, 10)] <- NA
  data$mpg[5] <- NA
  for (action in c("na.omit", "na.exclude")) {
    fit <- regfit(mpg ~ wt, data, na.action = action)
    ref <- lm(mpg ~ wt, data, na.action = action)
    expect_identical(nobs(fit), 29)
    expect_identical(names(residuals(fit)), names(residuals(ref)))
    expect_equal(residuals(fit), residuals(ref), tolerance = 1e-8)
    expect_equal(fitted(fit), fitted(ref), tolerance = 1e-10)
    expect_equal(predict(fit), predict(ref), tolerance = 1e-10)
    expect_equal(unname(predict(fit, se.fit = TRUE)$se.fit),
                 unname(predict(ref, se.fit = TRUE)$se.fit), tolerance = 1e-8)
  }
  expect_length(residuals(regfit(mpg ~ wt, data, na.action = na.exclude)), 32L)
  expect_identical(weights(regfit(mpg ~ wt, data, weights = carb, na.action = na.exclude)),
                   weights(lm(mpg ~ wt, data, weights = carb, na.action = na.exclude)))
  expect_error(regfit(mpg ~ wt, data, na.action = na.fail), "missing values")
})

test_that("subset, update and the model frame work as with lm", {
  fit <- regfit(mpg ~ wt, mtcars, subset = cyl == 4, constraints = "wt = -5")
  expect_identical(nobs(fit), 11)
  expect_identical(coef(fit)[["wt"]], -5)
  up <- update(fit, . ~ . + hp, constraints = "wt + hp = -5")
  expect_identical(formula(up), mpg ~ wt + hp)
  expect_identical(nobs(up), 11)
  expect_equal(sum(coef(up)[c("wt", "hp")]), -5, tolerance = 1e-12)
  expect_identical(dim(model.frame(up)), c(11L, 3L))
  expect_s3_class(terms(up), "terms")
})

test_that("constraints name the coefficients of factors and interactions", {
  fit <- regfit(mpg ~ factor(cyl) * wt, mtcars,
                constraints = c("factor(cyl)6 = factor(cyl)8", "wt + factor(cyl)6:wt = -4"))
  b <- coef(fit)
  expect_equal(b[["factor(cyl)6"]], b[["factor(cyl)8"]], tolerance = 1e-10)
  expect_equal(b[["wt"]] + b[["factor(cyl)6:wt"]], -4, tolerance = 1e-10)
  expect_error(regfit(mpg ~ factor(cyl), mtcars, constraints = "cyl6 = 0"),
               'unknown coefficient name "cyl6".*"factor\\(cyl\\)6"')
})

test_that("non-finite regressors and bad weights are errors that name the row", {
  data <- mtcars
  data$wt[7] <- Inf
  expect_error(regfit(mpg ~ wt, data), 'the regressor "wt" is Inf in row 7 \\("Duster 360"\\)',
               class = "regfit_argument_error")
  expect_error(regfit(mpg ~ wt, mtcars, weights = ifelse(seq_len(32) == 4, -1, 1)),
               'the weight is -1 in row 4: weights must not be negative')
  expect_error(regfit(mpg ~ wt, mtcars, weights = ifelse(seq_len(32) == 4, Inf, 1)),
               'the weight is Inf in row 4: weights must be finite')
  expect_error(regfit(~ wt, mtcars), "no response")
  expect_error(regfit(cbind(mpg, hp) ~ wt, mtcars), "one numeric vector")
})

test_that("an offset is left out of the fit and is in the fitted values and predictions", {
  data <- transform(mtcars, o = hp / 100, p = log(disp))
  X <- model.matrix(~ wt, data)
  cases <- list(
    list(quote(regfit(mpg ~ wt + offset(o), data)), data$o),
    list(quote(regfit(mpg ~ wt, data, offset = o)), data$o),
    # Summed as model.offset sums them: the argument, then the terms in turn.
    list(quote(regfit(mpg ~ offset(p) + wt + offset(o), data, offset = 2 * o)),
         2 * data$o + data$p + data$o))
  for (case in cases) {
    fit <- eval(case[[1]])
    offset <- case[[2]]
    ref <- regfit.fit(X, data$mpg - offset)
    label <- deparse(case[[1]])
    expect_identical(coef(fit), coef(ref), label = label)
    expect_identical(vcov(fit), vcov(ref), label = label)
    expect_identical(unname(residuals(fit)), unname(residuals(ref)), label = label)
    expect_identical(unname(fitted(fit)), unname(fitted(ref)) + offset, label = label)
    expect_identical(fit$offset, offset, label = label)
    expect_identical(predict(fit), fitted(fit), label = label)
    new <- data[c(5, 1, 30), ]
    p <- predict(fit, new, interval = "confidence")
    pref <- predict(ref, X[c(5, 1, 30), ], interval = "confidence")
    expect_identical(unname(p[, "fit"]), unname(pref[, "fit"]) + offset[c(5, 1, 30)],
                     label = label)
    expect_equal(unname(p - p[, "fit"]), unname(pref - pref[, "fit"]), tolerance = 1e-12)
    expect_identical(rownames(p), rownames(new))
    expect_identical(coef(update(fit, . ~ .)), coef(fit), label = label)
  }
  # The problem written for the program is the one fitted: y less the offset.
  path <- tempfile(fileext = ".dat")
  write_fitreport(path, regfit(mpg ~ wt + offset(o), data))
  expect_identical(read_fitreport(path)$y, data$mpg - data$o)
  # As in lm, a missing offset leaves its row out, in the fit and at new data.
  data$o[4] <- NA
  fit <- regfit(mpg ~ wt + offset(o), data, na.action = na.exclude)
  expect_identical(coef(fit), coef(regfit.fit(X[-4, ], data$mpg[-4] - data$o[-4])))
  expect_identical(unname(is.na(predict(fit, data[3:5, ]))), c(FALSE, TRUE, FALSE))
})
