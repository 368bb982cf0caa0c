# Constraints as equations and as matrices, checked against the coefficient
# names.

names <- c("(Intercept)", "x1", "x2", "x1:x2", "groupb c", "x")

test_that("equations give the rows of C and the values d", {
  cases <- list(
    list("x1 + x2 = 3", c(0, 1, 1, 0, 0, 0), 3),
    list("2*x1 - x2 = 0", c(0, 2, -1, 0, 0, 0), 0),
    list("(Intercept) = 0", c(1, 0, 0, 0, 0, 0), 0),
    list("x1 = x2", c(0, 1, -1, 0, 0, 0), 0),
    list("x1*0.5 + 1 = 2 - x2", c(0, 0.5, 1, 0, 0, 0), 1),
    list("-x1:x2 + 1e-3 * x = -.5", c(0, 0, 0, -1, 0, 0.001), -0.5),
    list("groupb c + `x1` + x1 = 2", c(0, 2, 0, 0, 1, 0), 2),
    list("  x   -   - x2=+4", c(0, 0, 1, 0, 0, 1), 4))
  for (case in cases) {
    s <- regfit:::constraint_system(case[[1]], NULL, names)
    expect_identical(unname(s$C[1, ]), case[[2]], label = case[[1]])
    expect_identical(s$d, case[[3]], label = case[[1]])
    expect_identical(dimnames(s$C), list(case[[1]], names))
  }
})

test_that("a bad equation is an error that says what is wrong", {
  cases <- c("x1 + x3 = 1" = 'unknown coefficient name "x3"',
             "x + x12 = 1" = 'unknown coefficient name "x12"',
             "(intercept) = 0" = 'unknown coefficient name "\\(intercept\\)"',
             "x1 + x2" = 'no "="',
             "x1 = x2 = 0" = 'more than one "="',
             "x1 + = 2" = "a term is missing",
             "2 x1 = 0" = '"\\+", "-" or "=" expected',
             "x1 * x2 = 0" = 'a number must follow "x1 \\*"',
             "2 * = 0" = 'a coefficient name must follow "\\*"',
             "`x9` = 0" = 'unknown coefficient name "x9"',
             "x1 - x1 = 0" = "has no coefficient that is not zero")
  for (eq in names(cases))
    expect_error(regfit:::constraint_system(eq, NULL, names), cases[[eq]],
                 class = "regfit_argument_error", label = eq)
})

test_that("a constraint matrix is matched to the coefficients by its column names", {
  C <- rbind(c(x2 = 1, "(Intercept)" = 2), c(x2 = 0, "(Intercept)" = 1))
  s <- regfit:::constraint_system(structure(C, d = c(5, 6)), NULL, names)
  expected <- rbind(c(2, 0, 1, 0, 0, 0), c(1, 0, 0, 0, 0, 0))
  dimnames(expected) <- list(NULL, names)
  expect_identical(s$C, expected)
  expect_identical(s$d, c(5, 6))
  # d as an argument wins over the attribute, and is 0 without either.
  expect_identical(regfit:::constraint_system(structure(C, d = 1:2), c(7, 8), names)$d, c(7, 8))
  expect_identical(regfit:::constraint_system(C, NULL, names)$d, c(0, 0))
  # A named vector is one constraint; an unnamed matrix goes by position.
  expect_identical(unname(regfit:::constraint_system(c(x = 1), 2, names)$C[1, ]),
                   c(0, 0, 0, 0, 0, 1))
  expect_identical(unname(regfit:::constraint_system(matrix(1:6, 1), 2, names)$C[1, ]),
                   as.double(1:6))
})

test_that("a bad constraint matrix is an error", {
  expect_error(regfit:::constraint_system(cbind(x3 = 1), 0, names),
               'unknown coefficient name "x3" in the constraints; the coefficients are',
               class = "regfit_argument_error")
  expect_error(regfit:::constraint_system(matrix(1, 1, 2), 0, names), "2 unnamed columns for 6")
  expect_error(regfit:::constraint_system(cbind(x1 = 1, x1 = 2), 0, names), "names a coefficient twice")
  expect_error(regfit:::constraint_system(cbind(x1 = NaN), 0, names), "must be finite")
  expect_error(regfit:::constraint_system(cbind(x1 = 1), Inf, names), "the value Inf")
  expect_error(regfit:::constraint_system(cbind(x1 = 1), c(1, 2), names), "1 values")
  expect_error(regfit:::constraint_system(cbind(x1 = 1), "a", names), "numeric vector")
  expect_error(regfit:::constraint_system(list(1), 0, names), "not list")
  expect_error(regfit:::constraint_system("x1 = 1", 1, names), "'d' is given with constraints as equations")
  expect_error(regfit:::constraint_system(NULL, 1, names), "'d' is given without constraints")
})

test_that("an unnamed matrix without a \"d\" attribute has the values 0, not its dimensions", {
  C <- rbind(c(0, 1, 0), c(0, 0, 1))
  expect_identical(regfit:::constraint_system(C, NULL, names[1:3])$d, c(0, 0))
  data <- data.frame(y = c(1, 2, 3, 5), a = c(0, 1, 0, 1), b = c(0, 0, 1, 1))
  fit <- regfit(y ~ a + b, data, constraints = C)
  expect_identical(unname(coef(fit)[c("a", "b")]), c(0, 0))
  expect_identical(fit$constraints$d, c(0, 0))
  # "d" exactly: an attribute "dx" is not it either.
  expect_identical(regfit:::constraint_system(structure(C, dx = 1:2), NULL, names[1:3])$d,
                   c(0, 0))
})

# Constraints the library cannot keep: dependent ones (a pivot of the
# constraint rows within its rounding bound, or an exact zero one) and ones
# the estimates miss beyond the rounding of the solve.
test_that("dependent and unmet constraints are errors naming the constraint", {
  data <- data.frame(y = c(1, 2, 3, 5), a = c(0, 1, 0, 1), b = c(0, 0, 1, 1))
  cases <- list(
    list(quote(regfit(y ~ a + b, data, constraints = structure(
           rbind(c(0, 0.1, -0.1), c(0, 0.3, -0.3)), d = c(0, 1)))),
         "regfit_dependent_constraint", 2L,
         "^constraint 2 is, to rounding, a combination of constraint 1 \\(its pivot"),
    list(quote(regfit(mpg ~ wt + hp, mtcars, constraints = c("wt + hp = 1", "3*wt + 3*hp = 2"))),
         "regfit_dependent_constraint", 2L,
         '^constraint 2 \\("3\\*wt \\+ 3\\*hp = 2"\\) is, to rounding, a combination'),
    list(quote(regfit(mpg ~ wt + hp, mtcars,
                      constraints = c(one = "wt = 1", two = "hp = 1", three = "wt + hp = 3"))),
         "regfit_dependent_constraint", 3L, 'constraints 1 to 2'),
    list(quote(regfit.fit(cbind(1, 0:3), c(1, 3, 4, 8),
                          C = structure(rbind(c(1e-160, 1e-160)), dimnames = list("tiny", NULL)),
                          d = 3e-160)),
         "regfit_constraint_not_met", 1L,
         '^the estimates miss constraint 1 \\("tiny"\\) by [-0-9.e]+ \\(C b - d\\), beyond'),
    list(quote(regfit(mpg ~ wt + hp, mtcars, constraints = c("wt + hp = 1", "wt + hp = 1"))),
         "regfit_singular", 2L, '^constraint 2 \\("wt \\+ hp = 1"\\) gives an exact zero pivot'))
  for (case in cases) {
    e <- expect_error(eval(case[[1]]), case[[4]], class = case[[2]], label = deparse(case[[1]]))
    expect_s3_class(e, "regfit_constraint_error")
    expect_s3_class(e, "regfit_error")
    expect_identical(e$row, case[[3]])
    expect_identical(e$code, match(case[[2]], regfit:::result_classes))
    if (case[[2]] == "regfit_constraint_not_met")
      expect_gt(abs(e$value), e$bound)
    else if (case[[2]] == "regfit_dependent_constraint")
      expect_lte(abs(e$value), e$bound)
  }
})
