# Every figure of a fit equal to the C++ library's to the last bit, on the
# problems of the project's test suite (the golden files of the bindings),
# and each finding of the library's diagnosis what R makes of it: an
# aliased column, or an error with the library's row, column and bounds.

# The fit of a golden problem as R poses it: regfit.fit on what
# read_fitreport reads.
fit_problem <- function(p) regfit.fit(p$x, p$y, p$w, p$C, p$d)

# The fit, with the warning of a fit without residual degrees of freedom
# expected where the golden figures have none.
fit_golden <- function(p, golden) {
  if (no_residual_df(golden))
    expect_warning(fit <- fit_problem(p), "are not positive", class = "regfit_nonpositive_df")
  else
    expect_warning(fit <- fit_problem(p), NA)
  fit
}

# What the diagnosis found where it is the column a fit aliases: a
# dependent column, or an exact zero pivot of the design.
aliasing <- function(golden) {
  g <- golden$diagnosis
  code <- golden$counts[["code"]]
  code == 15L || code == 1L && g$column >= 0L && g$value %in% c("0000000000000000",
                                                                   "8000000000000000")
}

# The library's results and what the user gets of them, for a problem that
# the library fits (whatever the diagnosis says of the results).
check_golden_fit <- function(p, golden) {
  code <- golden$counts[["code"]]
  # The library's results as the package has them, whatever the
  # diagnosis: its code, what it found, and where the factorization
  # completed every figure that fitreport prints.
  low <- library_problem_fit(p)
  expect_identical(low$r$code, code)
  g <- golden$diagnosis
  if (!is.null(g)) {
    d <- low$r$diagnosis
    expect_identical(d[c("argument", "row", "column")], g[c("argument", "row", "column")])
    expect_identical(hex_of(c(d$value, d$bound)), c(g$value, g$bound))
  }
  if (golden$counts[["result"]] == 0L)
    expect_same_bits(fit_values(low$fit), expected_values(golden))

  # What the user gets.
  if (code == 0L) {
    expect_same_bits(fit_values(fit_golden(p, golden)), expected_values(golden))
  } else if (aliasing(golden)) {
    j <- g$column + 1L
    if (any(p$C[, j] != 0)) {
      e <- expect_error(fit_problem(p), class = "regfit_aliased_constraint")
      expect_identical(e$column, j)
    } else {
      fit <- fit_problem(p)
      expect_true(fit$aliased[[j]])
      expect_true(is.na(coef(fit)[[j]]))
      kept <- !fit$aliased
      reduced <- regfit.fit(p$x[, kept, drop = FALSE], p$y, p$w, p$C[, kept, drop = FALSE],
                            p$d)
      expect_false(any(reduced$aliased))
      expect_same_bits(fit_values(fit), fit_values(reduced))
    }
  } else {
    e <- expect_error(fit_problem(p), class = regfit:::result_classes[code])
    expect_identical(e$code, code)
    expect_identical(hex_of(c(e$value, e$bound)), c(g$value, g$bound))
    if (code == 14L) {
      expect_s3_class(e, "regfit_argument_error")
      expect_identical(e$argument, c("x", "y", "w", "C", "d")[g$argument])
      expect_identical(e$row, g$row + 1L)
      expect_identical(e$column, if (g$column >= 0L) g$column + 1L else NA_integer_)
      expect_match(conditionMessage(e), sprintf("in row %d: .* must be finite", g$row + 1L))
    } else if (code == 18L) {
      # Products that overflow, at a column of the design or a constraint.
      expect_identical(e$column, if (g$column >= 0L) g$column + 1L else NA_integer_)
      expect_identical(e$row, if (g$row >= 0L) g$row + 1L else NA_integer_)
      expect_match(conditionMessage(e), "overflowed")
    } else {
      # The constraints: 16 and 17, or an exact zero pivot of theirs.
      expect_s3_class(e, "regfit_constraint_error")
      expect_identical(e$row, g$row + 1L)
      expect_match(conditionMessage(e), sprintf("constraint %d", g$row + 1L))
    }
  }
}

cases <- golden_names()
test_that("the golden files are there, with every finding of the diagnosis", {
  expect_gt(length(cases), 40L)
  codes <- vapply(cases, function(name) read_golden(name)$counts[["code"]], 0L)
  expect_true(all(c(0L, 1L, 14L, 15L, 16L, 17L, 18L) %in% codes))
})

for (name in cases) {
  golden <- read_golden(name)
  # A negative count of constraints R cannot pose: a matrix has no
  # negative number of rows.
  if (golden$counts[["nc"]] < 0L)
    next
  code <- golden$counts[["code"]]
  test_that(paste("the fit of", name, "has the library's bits and its diagnosis"), {
    p <- golden_problem(name)
    expect_identical(c(p$npt, p$npr, p$nc, as.integer(p$data_left)),
                     unname(golden$counts[c("npt", "npr", "nc", "data_left")]))
    if (is.null(golden$diagnosis) && code != 0L) {
      # Counts the library refuses before any fit.
      e <- expect_error(fit_problem(p), class = regfit:::result_classes[code])
      expect_s3_class(e, "regfit_error")
      expect_identical(e$code, code)
    } else {
      check_golden_fit(p, golden)
    }
  })
}

test_that("the formula interface passes the same doubles as the matrices", {
  for (name in c("example-line-constrained", "nist-Longley", "gen-60-4-2-7")) {
    p <- golden_problem(name)
    data <- data.frame(y = p$y, w = p$w, p$x)
    C <- p$C
    colnames(C) <- names(data)[-(1:2)]
    fit <- regfit(y ~ . - w - 1, data, weights = w, constraints = structure(C, d = p$d))
    expect_same_bits(fit_values(fit), read_golden(name)$values)
  }
})

test_that("standard errors of predictions are the square roots of the library's variances", {
  p <- golden_problem("gen-60-4-2-7")
  golden <- read_golden("gen-60-4-2-7")$values
  fit <- fit_problem(p)
  for (type in c("unconstrained", "constrained")) {
    var <- double_of_hex(golden[sprintf(if (type == "constrained") "var_constrained[%d]"
                                        else "var[%d]", seq_len(p$npt) - 1L)])
    se <- predict(fit, se.fit = TRUE, variance = type)$se.fit
    expect_identical(hex_of(se), hex_of(sqrt(pmax(var, 0))))
  }
})
