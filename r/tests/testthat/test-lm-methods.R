# lm's methods of the package beside lm's own: the summary's print under
# constraints, predict's type and variance, the weights' kinds, the plots,
# and the methods for broom, lmtest and car (installed with the tests, as
# CI installs them).

fixed_fit <- regfit(mpg ~ wt + hp + qsec, mtcars,
                    constraints = c("wt + qsec = -2", "(Intercept) = 20"))

test_that("a coefficient the constraints fix has no test, and says so", {
  out <- capture.output(print(summary(fixed_fit)))
  row <- out[startsWith(out, "(Intercept)")][1L]
  expect_match(row, "^\\(Intercept\\) +20\\.0+ +0\\.0+ +NA +NA *$")
  expect_true("((Intercept): fixed by the constraints, no test)" %in% out)
  # The constraints hold for no model of the intercept alone (wt + qsec
  # would be 0): no R-squared and F, and the print says why.
  s <- summary(fixed_fit)
  expect_true(is.na(s$r.squared) && is.na(s$adj.r.squared) && is.na(s$fstatistic[["value"]]))
  expect_true(any(startsWith(out, "R-squared and F: none, the constraints allow no model")))
  expect_identical(unname(confint(fixed_fit)["(Intercept)", ]), rep(coef(fixed_fit)[[1]], 2))
  expect_identical(unname(vcov(fixed_fit)[1L, ]), c(0, 0, 0, 0))
  expect_true(all(vcov(fixed_fit, "unconstrained")[1L, ] != 0))
  # Where it is one, lm's figures: "(Intercept) = 0" leaves no intercept.
  origin <- regfit(dist ~ speed, cars, constraints = "(Intercept) = 0")
  ref <- lm(dist ~ 0 + speed, cars)
  expect_false(summary(origin)$intercept)
  expect_equal(summary(origin)$r.squared, summary(ref)$r.squared, tolerance = 1e-12)
  expect_equal(summary(origin)$fstatistic, summary(ref)$fstatistic, tolerance = 1e-12)
})

test_that("lm's rule for an intercept of a fit on matrices", {
  X <- model.matrix(~ wt + factor(cyl), mtcars)
  dummies <- model.matrix(~ 0 + factor(cyl) + wt, mtcars)
  cases <- list(list(X, TRUE), list(X[, -1L], FALSE), list(dummies, TRUE),
                list(cbind(two = 2, X[, -1L]), TRUE))
  for (case in cases) {
    fit <- regfit.fit(case[[1]], mtcars$mpg)
    expect_identical(summary(fit)$intercept, case[[2]])
    ref <- if (case[[2]]) lm(mtcars$mpg ~ case[[1]][, -1L]) else lm(mtcars$mpg ~ 0 + case[[1]])
    expect_equal(summary(fit)$r.squared, summary(ref)$r.squared, tolerance = 1e-12)
  }
})

test_that("predict's type is lm's, and the variance kind has its own argument", {
  new <- mtcars[c(1, 9), ]
  for (kind in c("constrained", "unconstrained")) {
    expect_warning(old <- predict(fixed_fit, new, interval = "confidence", type = kind),
                   "is deprecated", class = "regfit_deprecated")
    expect_identical(old, predict(fixed_fit, new, interval = "confidence", variance = kind))
  }
  expect_identical(predict(fixed_fit, new, type = "response", interval = "confidence"),
                   predict(fixed_fit, new, interval = "confidence", variance = "constrained"))
  expect_false(identical(predict(fixed_fit, new, interval = "confidence"),
                         predict(fixed_fit, new, interval = "confidence",
                                 variance = "unconstrained")))
  expect_error(predict(fixed_fit, new, type = "terms"), "residuals\\(fit, \"partial\"\\)",
               class = "regfit_argument_error")
  expect_error(suppressWarnings(predict(fixed_fit, type = "constrained",
                                        variance = "unconstrained")), "disagree")
})

test_that("the kind of the weights is checked, and inverse-variance ones need one above 0", {
  expect_error(regfit(mpg ~ wt, mtcars, weight_type = "analytic"), "'weight_type' must be")
  expect_error(regfit.fit(cbind(1, 1:3), c(1, 2, 4), w = c(0, 0, 0),
                          weight_type = "inverse_variance"), "are all 0")
  # Their scale is no matter to any figure but the library's s2.
  a <- regfit(mpg ~ wt, mtcars, weights = hp, weight_type = "inverse_variance")
  b <- regfit(mpg ~ wt, mtcars, weights = hp / 1000, weight_type = "inverse_variance")
  for (f in list(coef, vcov, df.residual, nobs, hatvalues, rstudent, logLik))
    expect_equal(f(a), f(b), tolerance = 1e-12, ignore_attr = TRUE)
  # sigma is that of an observation of weight 1, in the weights' units.
  expect_equal(sigma(b), sigma(a) / sqrt(1000), tolerance = 1e-12)
  expect_equal(a$s2 * sum(mtcars$hp) / 32, sigma(a)^2, tolerance = 1e-12)
})

test_that("plot draws lm's panels of lm's diagnostics", {
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  fit <- regfit(mpg ~ wt + hp, mtcars, weights = rep(1:2, 16))
  panels <- plot(fit, which = 1:6)
  expect_length(panels, 6L)
  expect_identical(panels[[1]], list(x = fitted(fit), y = residuals(fit)))
  expect_equal(panels[[2]]$y, rstandard(fit), tolerance = 1e-14)
  expect_equal(sort(panels[[2]]$x), qnorm(ppoints(32)), tolerance = 1e-14)
  expect_equal(panels[[4]]$y, unname(cooks.distance(fit)), tolerance = 1e-12,
               ignore_attr = TRUE)
  expect_equal(panels[[5]]$x, hatvalues(fit), tolerance = 1e-14, ignore_attr = TRUE)
  expect_error(plot(fit, which = 7), "'which' must be")
})

test_that("broom's tidy, glance and augment are lm's", {
  expect_true(requireNamespace("broom", quietly = TRUE))
  fit <- regfit(mpg ~ wt + hp, mtcars)
  ref <- lm(mpg ~ wt + hp, mtcars)
  expect_equal(broom::tidy(fit, conf.int = TRUE), broom::tidy(ref, conf.int = TRUE),
               tolerance = 1e-10)
  # (lm's carry names and attributes of their making.)
  expect_equal(broom::glance(fit), broom::glance(ref), tolerance = 1e-10, ignore_attr = TRUE)
  expect_equal(broom::augment(fit), broom::augment(ref), tolerance = 1e-10, ignore_attr = TRUE)
  new <- mtcars[1:3, ]
  expect_equal(broom::augment(fit, newdata = new, interval = "prediction"),
               broom::augment(ref, newdata = new, interval = "prediction"), tolerance = 1e-10,
               ignore_attr = TRUE)
  expect_identical(names(broom::augment(fit)), names(broom::augment(ref)))
  t <- broom::tidy(fixed_fit)
  expect_true(is.na(t$statistic[1]) && is.na(t$p.value[1]))
  expect_identical(t$std.error[1], 0)
  expect_identical(t$std.error, unname(sqrt(diag(vcov(fixed_fit)))))
})

test_that("lmtest's coeftest and car's linearHypothesis test under the constraints", {
  expect_true(requireNamespace("lmtest", quietly = TRUE))
  expect_true(requireNamespace("car", quietly = TRUE))
  ref <- lm(mpg ~ wt + hp + qsec, mtcars)
  free <- regfit(mpg ~ wt + hp + qsec, mtcars)
  expect_equal(unclass(lmtest::coeftest(free)), unclass(lmtest::coeftest(ref)),
               tolerance = 1e-10, ignore_attr = TRUE)
  ct <- lmtest::coeftest(fixed_fit)
  expect_true(all(is.na(ct[1L, 3:4])))
  expect_identical(unname(ct[-1L, 2L]), unname(sqrt(diag(vcov(fixed_fit)))[-1L]))
  # The Wald F of a hypothesis under the constraints is the F of the fit
  # under them and it against the fit under the constraints alone.
  cases <- list(list(free, "hp = 0", ref), list(fixed_fit, "hp = 0", NULL),
                list(fixed_fit, "wt - 2*hp = 1", NULL))
  for (case in cases) {
    h <- car::linearHypothesis(case[[1]], case[[2]])
    nested <- update(case[[1]], constraints = c(rownames(case[[1]]$constraints$C), case[[2]]))
    a <- anova(nested, case[[1]])
    expect_equal(h[2L, "F"], a[2L, "F"], tolerance = 1e-8, label = case[[2]])
    expect_equal(h[2L, "Pr(>F)"], a[2L, "Pr(>F)"], tolerance = 1e-8, label = case[[2]])
    if (!is.null(case[[3]]))
      expect_equal(h[2L, "F"], car::linearHypothesis(case[[3]], case[[2]])[2L, "F"],
                   tolerance = 1e-10)
  }
})

test_that("anova and drop1 count the constraints, and say where a model cannot be", {
  # The sequence's first model, the intercept alone (wt 0), is none the
  # constraint wt = -3 allows; the intercept and wt (wt = -3, hp 0) is.
  fit <- regfit(mpg ~ wt + hp, mtcars, constraints = "wt = -3")
  a <- anova(fit)
  expect_identical(rownames(a), c("wt", "hp", "Residuals"))
  expect_true(all(is.na(unlist(a["wt", ]))))
  ref <- lm(mpg ~ hp, mtcars, offset = -3 * wt)
  expect_equal(a["hp", "Sum Sq"], deviance(lm(mpg ~ 1, mtcars, offset = -3 * wt)) -
                 deviance(ref), tolerance = 1e-10)
  expect_identical(a["hp", "Df"], 1)
  d <- drop1(fit, test = "F")
  expect_true(all(is.na(unlist(d["wt", c("Df", "Sum of Sq", "RSS", "AIC")]))))
  expect_equal(d["hp", "RSS"], deviance(lm(mpg ~ 1, mtcars, offset = -3 * wt)),
               tolerance = 1e-10)
  expect_error(anova(fit, lm(mpg ~ wt, mtcars)), "fits of regfit")
  expect_error(anova(fit, regfit(mpg ~ wt, mtcars[-1, ])), "not of the same observations")
  expect_error(effects(fit), "no orthogonal effects", class = "regfit_argument_error")
  expect_error(logLik(fit, REML = TRUE), "REML = TRUE is not available")
})
