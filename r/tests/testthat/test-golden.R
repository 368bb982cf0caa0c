# Every figure of a fit equal to the C++ library's to the last bit, on the
# problems of the project's test suite (the golden files of the bindings).

# The fit of a golden problem as R poses it: regfit.fit on what
# read_fitreport reads.
fit_problem <- function(p) regfit.fit(p$x, p$y, p$w, p$C, p$d)

# A problem with a non-finite weight, observation or regressor, which R
# refuses where the library would take it.
not_finite <- function(p) !all(is.finite(c(p$w, p$y, p$x)))

cases <- golden_names()
test_that("the golden files are there", {
  expect_gt(length(cases), 40L)
})

for (name in cases) {
  golden <- read_golden(name)
  # A negative count of constraints R cannot pose: a matrix has no
  # negative number of rows.
  if (golden$counts[["nc"]] < 0L)
    next
  test_that(paste("the fit of", name, "has the library's bits"), {
    p <- golden_problem(name)
    expect_identical(c(p$npt, p$npr, p$nc, as.integer(p$data_left)),
                     unname(golden$counts[c("npt", "npr", "nc", "data_left")]))
    if (not_finite(p)) {
      expect_error(fit_problem(p), "must be finite", class = "regfit_argument_error")
    } else if (golden$counts[["result"]] != 0L) {
      e <- expect_error(fit_problem(p), class = "regfit_error")
      expect_identical(e$code, golden$counts[["result"]])
      expect_s3_class(e, regfit:::result_classes[golden$counts[["result"]]])
    } else {
      expect_same_bits(fit_values(fit_problem(p)), golden$values)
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
    se <- predict(fit, se.fit = TRUE, type = type)$se.fit
    expect_identical(hex_of(se), hex_of(sqrt(pmax(var, 0))))
  }
})
