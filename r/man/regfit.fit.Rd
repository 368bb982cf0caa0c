% The matrix interface of the package: regfit.fit().
\name{regfit.fit}
\alias{regfit.fit}
\title{Constrained Weighted Least Squares on Matrices}
\description{
  Fits \eqn{y} on the columns of the matrix \eqn{X} with frequency weights
  \eqn{w}, subject to \eqn{C b = d}, as \code{\link{regfit}} does for a
  formula.
}
\usage{
regfit.fit(x, y, w = NULL, C = NULL, d = NULL,
           weight_type = c("frequency", "inverse_variance"))
}
\arguments{
  \item{x}{the design: a numeric matrix, one row for each observation and
    one column for each coefficient, every value finite.  No column of ones
    is added: an intercept needs one.  Its column names name the
    coefficients (\code{x1}, \code{x2}, ... where it has none).}
  \item{y}{the observations, one for each row of \code{x}, finite.}
  \item{w}{the frequency weights, one for each row, finite and not
    negative; \code{NULL} for all 1.}
  \item{C}{the constraints: \code{NULL}, a character vector of equations
    in the coefficient names, or a numeric matrix with one row for each
    constraint and its columns named like the coefficients (or unnamed, one
    for each coefficient in order); a named numeric vector is one
    constraint.  See \code{\link{regfit}}.}
  \item{weight_type}{the kind of the weights, as for \code{\link{regfit}}.}
  \item{d}{the values of the constraints of a matrix \code{C}, one for each
    row; by default \code{attr(C, "d")}, and 0 where that is absent too.}
}
\value{
  An object of class \code{"regfit"}, as \code{\link{regfit}} gives, without
  a formula (\code{formula}, \code{model.frame}, \code{update} and partial
  residuals need one); \code{predict} takes a matrix as its new data.  A
  column that is, to rounding, a combination of the columns before it is
  aliased, as by \code{regfit} (and \code{\link[stats]{lm.fit}}): its
  coefficient is \code{NA}, the rest the fit of the other columns.  There
  is no offset: subtract it from \code{y}.
}
\seealso{\code{\link{regfit}}.}
\examples{
x <- cbind(1, 0:3)
y <- c(1, 3, 4, 8)
fit <- regfit.fit(x, y, C = "x1 + x2 = 3")
coef(fit)
fit$s2
predict(fit, cbind(1, 4), se.fit = TRUE)

# The same with the constraint as a matrix and d.
coef(regfit.fit(x, y, C = rbind(c(1, 1)), d = 3))

# A copy of a column is aliased.
coef(regfit.fit(cbind(x, x[, 2]), y))

# The library's result codes are errors with the code in their class.
tryCatch(regfit.fit(x, y, C = c("x1 + x2 = 3", "x1 + x2 = 4")),
         regfit_constraint_error = function(e) conditionMessage(e))
}
\keyword{regression}
