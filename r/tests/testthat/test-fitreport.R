# The program's data files: read with its values and its messages, written
# so that the program reads back the same problem.

test_that("a data file reads as the program reads it", {
  text <- "4 2 1\n-2 1 1 0\nnan 3 1 1\n-0 4 1 2.5e-1\n1 8 1 0x3\n3 1 1\n"
  expect_error(read_fitreport(charToRaw(text)), 'not a number: "0x3"', class = "regfit_bad_file")
  p <- read_fitreport(charToRaw(sub("0x3", "3", text)))
  expect_identical(p$w, c(0, 0, -0, 1))  # below 0 and NaN replaced by 0, -0 kept
  expect_identical(hex_of(p$w[3]), "8000000000000000")
  expect_identical(p$x, cbind(c(1, 1, 1, 1), c(0, 1, 0.25, 3)))
  expect_identical(p$C, cbind(1, 1))
  expect_identical(p$d, 3)
  expect_false(p$data_left)
  expect_warning(q <- read_fitreport(charToRaw(paste(sub("0x3", "3", text), "7"))),
                 "beyond what its counts")
  expect_true(q$data_left)
  path <- tempfile(fileext = ".dat")
  writeBin(charToRaw(sub("0x3", "3", text)), path)
  expect_identical(read_fitreport(path), p)
  expect_output(print(p), "fitreport problem: npt = 4, npr = 2, nc = 1")
})

test_that("a file the program cannot read gives the program's message", {
  cases <- sub("[.]in$", "", list.files(test_path("cli"), pattern = "[.]in$"))
  expect_gt(length(cases), 20L)
  for (name in cases) {
    out <- readLines(test_path("cli", paste0(name, ".out")), warn = FALSE)
    e <- expect_error(read_fitreport(test_path("cli", paste0(name, ".in"))), class = "regfit_error",
                      label = name)
    expect_identical(conditionMessage(e), out[length(out)], label = name)
  }
  missing <- file.path(tempdir(), "no such file.dat")
  expect_error(read_fitreport(missing), paste("Error in opening", missing), fixed = TRUE,
               class = "regfit_cannot_open")
})

test_that("every golden problem written and read back is the same bits", {
  for (name in golden_names()) {
    p <- golden_problem(name)
    if (min(p$npt, p$npr, p$nc) < 0L)
      next  # counts a matrix cannot hold
    path <- tempfile(fileext = ".dat")
    write_fitreport(path, p)
    q <- read_fitreport(path)
    for (v in c("w", "y", "x", "C", "d"))
      expect_identical(hex_of(q[[v]]), hex_of(p[[v]]), label = paste(name, v))
    expect_identical(dim(q$x), dim(p$x))
    expect_identical(dim(q$C), dim(p$C))
  }
})

test_that("a problem written from R, and a fit, read back the same", {
  path <- tempfile(fileext = ".dat")
  x <- cbind(1, c(0.1, 1 / 3, -0, 1e-300), c(5e-324, .Machine$double.xmax, 2, pi))
  write_fitreport(path, x, c(1, 2, 3, 4), w = c(1, 2, 0, 1.5), C = "x2 + x3 = 0.7")
  p <- read_fitreport(path)
  expect_identical(hex_of(p$x), hex_of(x))
  expect_identical(hex_of(p$d), hex_of(0.7))
  expect_identical(p$w, c(1, 2, 0, 1.5))
  fit <- regfit(mpg ~ wt + factor(am), mtcars, weights = carb, constraints = "wt = -3")
  write_fitreport(path, fit)
  p <- read_fitreport(path)
  refit <- regfit.fit(p$x, p$y, p$w, p$C, p$d)
  expect_identical(hex_of(coef(refit)), hex_of(coef(fit)))
  expect_identical(hex_of(vcov(refit)), hex_of(vcov(fit)))
  expect_error(write_fitreport(path, cbind(1, 2), 1, C = "x1 = NA"), "unknown coefficient")
})

# The program itself, where the build of the project gives it (the CI of
# the package sets REGFIT_FITREPORT to the program of a CMake build).
fitreport <- Sys.getenv("REGFIT_FITREPORT")

run_fitreport <- function(path) {
  out <- suppressWarnings(system2(fitreport, shQuote(path), stdout = TRUE, stderr = TRUE))
  list(out = out, status = if (is.null(attr(out, "status"))) 0L else attr(out, "status"))
}

test_that("the program reports a written problem as it reports the original", {
  skip_if(fitreport == "", "REGFIT_FITREPORT names no fitreport program")
  for (name in golden_names()) {
    p <- golden_problem(name)
    if (min(p$npt, p$npr, p$nc) < 0L || p$data_left)
      next  # counts a matrix cannot hold; data beyond the counts not written
    path <- tempfile(fileext = ".dat")
    write_fitreport(path, p)
    expect_identical(run_fitreport(path),
                     run_fitreport(file.path(golden_dir(), paste0(name, ".dat"))), label = name)
  }
})

test_that("the program prints the estimates and standard errors of the R fit", {
  skip_if(fitreport == "", "REGFIT_FITREPORT names no fitreport program")
  fit <- regfit(mpg ~ wt + hp, mtcars, weights = carb, constraints = "wt + hp = -3")
  path <- tempfile(fileext = ".dat")
  write_fitreport(path, fit)
  r <- run_fitreport(path)
  expect_identical(r$status, 0L)
  s <- summary(fit)
  expect_identical(grep("^  par", r$out, value = TRUE),
                   sprintf("  par(%d) = %.9f %.9f", 0:2, coef(fit), s$unconstrained[, 2]))
  expect_identical(grep("^R-sq", r$out, value = TRUE), sprintf("R-sq = %f", s$r.squared.uncentred))
  expect_identical(grep("^Res. MS", r$out, value = TRUE),
                   sprintf("Res. MS = %.9f  Res.Stdev. = %.9f", fit$s2, s$sigma))
  rows <- grep("^[0-9]+: y = ", r$out, value = TRUE)
  p <- predict(fit, se.fit = TRUE, variance = "unconstrained")
  var <- regfit:::prediction(fit, model.matrix(fit), "unconstrained")$var
  expect_identical(rows, sprintf("%d: y = %f %f %f %f", seq_along(p$fit) - 1L, residuals(fit),
                                 p$fit, var, p$se.fit))
})
