% The package's overview, with a worked example against lm.
\name{regfit-package}
\alias{regfit-package}
\docType{package}
\title{regfit: Weighted Least Squares under Linear Equality Constraints}
\description{
  Linear models fitted by weighted least squares with frequency weights
  under linear equality constraints on their coefficients, through the
  \pkg{regfit} library, which the package compiles from its own sources:
  every estimate, standard error, variance, residual and statistic is the
  library's, the same to the last bit on every machine and compiler (the
  package is built so that no multiplication and addition are fused).
}
\details{
  \code{\link{regfit}} fits a formula, \code{\link{regfit.fit}} matrices,
  \code{\link{regfit_chunks}} either over data read in chunks;
  constraints are equations such as \code{"x1 + x2 = 3"} or matrices.  The
  methods are those of \code{lm}: \code{\link[=summary.regfit]{summary}},
  \code{\link[=vcov.regfit]{vcov}}, \code{\link[=vcov.regfit]{confint}},
  \code{\link[=predict.regfit]{predict}} and the
  \link[=regfit-methods]{smaller ones}, each variance both as the library
  defines it (without the constraints, as the report program
  \command{fitreport} prints it) and under the constraints.  The library
  diagnoses every fit: a column that is, to rounding, a combination of the
  columns before it is aliased (its coefficient \code{NA}, as in
  \code{lm}), and dependent or unmet constraints and values that are not
  numbers are errors that say where they are.
  \code{\link{read_fitreport}} and \code{\link{write_fitreport}} read and
  write the program's data files.
}
\examples{
# Cars with six and eight cylinders alike: one constraint, and the same fit
# as lm's with the two levels merged.
fit <- regfit(mpg ~ wt + factor(cyl), mtcars,
              constraints = "factor(cyl)6 = factor(cyl)8")
summary(fit)
ref <- lm(mpg ~ wt + I(cyl > 4), mtcars)
all.equal(unname(fitted(fit)), unname(fitted(ref)))
all.equal(sqrt(fit$s2), sigma(ref))
all.equal(unname(coef(fit)[c("wt", "factor(cyl)6")]), unname(coef(ref)[2:3]))

# Frequency weights: lm's fit of the rows repeated.
fit <- regfit(stack.loss ~ ., stackloss, weights = rep(1:3, 7))
ref <- lm(stack.loss ~ ., stackloss[rep(1:21, rep(1:3, 7)), ])
all.equal(coef(fit), coef(ref))
all.equal(vcov(fit), vcov(ref))

# Inverse-variance weights, as lm takes them: scaled to sum to n.
v <- 1 / stackloss$Air.Flow
fit <- regfit(stack.loss ~ ., stackloss, weights = 21 * v / sum(v))
all.equal(vcov(fit), vcov(lm(stack.loss ~ ., stackloss, weights = v)))
}
\keyword{package}
