# The package in an R that attaches no package but base: each function it
# takes from another package must be imported, a default argument's value
# among them (predict's na.action = na.pass), or it is not found there.

test_that("a fit, its summary and its predictions at new data need no attached package", {
  data <- data.frame(t = c(0, 1, 2, 3, 4, 5), g = c("a", "b", "a", "b", "a", "b"),
                     y = c(1, 3, 4, 8, 9, 12), o = c(0, 0.5, 0, 0.5, 0, 0.5))
  new <- data.frame(t = c(6, NA), g = c("b", "a"), o = c(0.5, 0))
  path <- tempfile(fileext = ".rds")
  script <- tempfile(fileext = ".R")
  # Every function of stats by its namespace, which the child loads but does
  # not attach; search() shows what it attached: the package alone.
  writeLines(c(
    sprintf("data <- %s", paste(deparse(data), collapse = "")),
    sprintf("new <- %s", paste(deparse(new), collapse = "")),
    "library(regfit)",
    "fit <- regfit(y ~ t + g, data, constraints = 't + gb = 3', offset = o)",
    "saveRDS(list(search = search(), fit = stats::coef(fit),",
    "             summary = utils::capture.output(print(summary(fit), signif.stars = FALSE)),",
    "             predict = stats::predict(fit, new, se.fit = TRUE, interval = 'prediction'),",
    "             residuals = stats::residuals(fit, 'partial'), sigma = stats::sigma(fit),",
    "             confint = stats::confint(fit)),",
    sprintf("        %s)", deparse(path))), script)
  # The library the package was loaded from first.
  libs <- unique(c(dirname(find.package("regfit")), .libPaths()))
  out <- system2(file.path(R.home("bin"), "Rscript"), shQuote(script), stdout = TRUE,
                 stderr = TRUE, env = c("R_DEFAULT_PACKAGES=NULL", "R_TESTS=",
                                        paste0("R_LIBS=", paste(shQuote(libs),
                                                                collapse = .Platform$path.sep))))
  expect_null(attr(out, "status"))
  expect_identical(out, character())
  got <- readRDS(path)
  expect_identical(got$search, c(".GlobalEnv", "package:regfit", "Autoloads", "package:base"))
  fit <- regfit(y ~ t + g, data, constraints = "t + gb = 3", offset = o)
  expect_identical(got$fit, coef(fit))
  # (No stars, whose legend's quotes are the locale's.)
  expect_identical(got$summary, capture.output(print(summary(fit), signif.stars = FALSE)))
  expect_identical(got$predict, predict(fit, new, se.fit = TRUE, interval = "prediction"))
  expect_true(is.na(got$predict$fit[2, "fit"]))
  expect_identical(got$residuals, residuals(fit, "partial"))
  expect_identical(got$sigma, sigma(fit))
  expect_identical(got$confint, confint(fit))
})
